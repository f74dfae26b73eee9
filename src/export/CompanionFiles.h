#pragma once
// Companion files of the shapefile sets: the projection file ".prj", the
// ArcPad layer file ".apl" and the StanForD classic pair ".ghd"/".oai".
//
// The window writes them with TChildForm::WritePrjFile(setName, folder),
// TChildForm::WriteAplFile(setName, kind, folder) and
// TChildForm::WriteGhdOaiFiles(setName, kind, folder): setName is the
// shapefile set's name without folder (base name + "_point", "_polygon" or
// "_grot"), kind "bio" or "grot", folder the export folder (empty: the
// current directory, which the export folder rule leaves there). The grid
// is the one of rbRT90 / rbSWEREF99 / rbWGS84; rbSWEREF99 stands for LKS-92
// when that is the per-user grid. Every file goes through a temporary file;
// a file that cannot be written raises ERunError.
//
// The texts themselves are the functions below, for tests and tools.
#include "core/TypeDefs.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace stemlyx {

class TChildForm;

enum class TCompanionGrid { None, RT90, Sweref99, Lks92, Wgs84 };

// The grid chosen on the export sheet (None when no button is checked).
TCompanionGrid CompanionGridOf(const TChildForm& form);

// ESRI well-known text of the grid, one line without line end; empty for None.
QByteArray PrjFileText(TCompanionGrid grid);
// The ArcPad layer text of kind "bio" or "grot"; empty for any other kind.
QByteArray AplFileText(const QString& kind);
// The ".ghd" text of the set; pictureName (file name without folder) empty
// gives the plain variant, else the picture variant.
QByteArray GhdFileText(const QString& setName, const QString& kind, TCompanionGrid grid, const QDateTime& now,
                       const QString& pictureName = QString());
// The ".oai" text of the set from the object information.
QByteArray OaiFileText(const QString& setName, const TOai& oai, const QDateTime& now);

// Per-user setting ("Settings"/"SymbolFontFile"): the path of the symbol
// font that WriteGhdOaiFiles copies into the export folder as "symbol.ttf".
inline constexpr const char* kKeySymbolFontFile = "SymbolFontFile";
QString ReadSymbolFontSetting();
void WriteSymbolFontSetting(const QString& path);

// Copies source to folder/name, replacing an existing file; false on failure.
bool CopyIntoFolder(const QString& source, const QString& folder, const QString& name);

} // namespace stemlyx
