#pragma once
// The point, square and residue shapefile sets, written with shapelib into
// the export folder through temporary files renamed into place.
#include "analyses/FuelForecast.h"
#include "export/TextExport.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace stemlyx {

struct TMachine;
class TChildForm;

struct TShapeExportOptions : TStemAttributeOptions {
    // square set
    bool stamvolKv = false;
    int stamvolKvUnit = 0;
    bool medelstam = false, grotKv = false;
    int grotKvUnit = 0;
    int grotUrval = 0; // ComboGrotUrval of the residue forecast
    bool si = false;
    // residue set
    int grotskotningUnit = 0;
    // which sets
    bool point = false, square = false, residue = false;
    bool apl = false, ghd = false;
    // The square or residue set was asked for but WGS 84 is chosen, where
    // only the point set is written.
    bool skippedInWgs84 = false;
};

// The options as the sheet shows them (the sets it requests included); a
// unit list without a selection gets its first item.
TShapeExportOptions ShapeExportOptionsOf(TChildForm& form);

// Empty when the options can be exported, else the message.
QString CheckShapeExportOptions(const TMachine& m, const TShapeExportOptions& o);
// Empty when every file of the sets asked for (with their projection and
// layer files) can be named in the folder, else the message: the export
// is refused as a whole before any set is written.
QString CheckShapeExportNames(const TShapeExportOptions& o, const QString& folder, const QString& baseName);

struct TShapeSetResult {
    bool ok = false;
    QString error;
    QString setName;    // base name + "_point", "_polygon" or "_grot"
    int records = 0;
};

// Each writes folder/setName.shp, .shx and .dbf, replacing earlier files
// only when the whole set is written.
TShapeSetResult ExportPointShape(const TMachine& m, const QHash<int, int>& spGrIndexDict,
                                 const TShapeExportOptions& o, const QString& folder, const QString& baseName);
TShapeSetResult ExportSquareShape(const TMachine& m, const QHash<int, int>& spGrIndexDict,
                                  const TShapeExportOptions& o, const QString& folder, const QString& baseName);
TShapeSetResult ExportGrotShape(const TMachine& m, const QHash<int, int>& spGrIndexDict,
                                const TShapeExportOptions& o, const QString& folder, const QString& baseName);

// Origin (easting, northing) of the square and residue grids in the chosen grid.
void ShapeGridOrigin(const TMachine& m, const TFuelRaster& r, TExportGrid grid, double& x0, double& y0);

} // namespace stemlyx
