#pragma once
// Residue and stump forecasts of the fuel tab, as pure computations over the
// data model and the tab's options; the tab only shows what they return.
#include "maps/MapCanvas.h"

#include <QHash>
#include <QString>
#include <array>
#include <utility>
#include <vector>

namespace stemlyx {

struct TMachine;
struct TStem;

// The 20 m raster of the fuel maps and the shapefile exports, from the map
// extent: origin (xMin easting, yMin northing), columns along the easting.
struct TFuelRaster {
    bool valid = false;
    double xMin = 0, yMin = 0;
    int columns = 0, rows = 0;
    // Cell of a position; false when it has none or lies outside.
    bool Cell(double sw99x, double sw99y, int& col, int& row) const;
};
TFuelRaster FuelRaster(const TMachine& m);

// Residue factor of a species index; a missing or negative factor is none (1).
double ResidueFactor(const TMachine& m, int spIndex);

// Cells of a grid, [col][row].
struct TFuelGrid {
    int cols = 0, rows = 0;
    std::vector<QString> cells;
    void Resize(int c, int r);
    QString& at(int c, int r) { return cells[std::size_t(c) * rows + r]; }
    const QString& at(int c, int r) const { return cells[std::size_t(c) * rows + r]; }
};

inline constexpr TMapColor kFuelExcluded = 0x0080FF; // orange
inline constexpr TMapColor kFuelIncluded = 0x00FF00; // green
inline constexpr TMapColor kFuelCellIncluded = 0xC0DCC0;

struct TGrotOptions {
    int urval = 0; // ComboGrotUrval: 0 all, 1 fuel adapted, 2 to forward
    bool procent = false;
    bool perHa = false;
    bool inklFallda = false;
    bool swedish = true;
    double markSize = 1;
};

struct TGrotForecast {
    TFuelGrid uttag;        // sgUttag
    TFuelGrid trslStamredov; // sgTrslStamredov
    TMapBubbleSeries serGrot, serGrotAreal;
    bool arealKnown = false; // false: lblGrotAreal keeps its text
    double grotAreal = 0;    // hectares, for machine.areal.grotAreal
    QString arealLabel;
    // Sums per species index (0 all): the seven residue quantities in table
    // order (index 1, moisture, stays 0), as shown (weighted for "to forward").
    std::vector<std::array<double, 7>> sums;
    std::vector<double> count, volume;
    // The same sums with every value taken at kWideScale (the shares of
    // sums beyond the largest real).
    std::vector<std::array<double, 7>> wideSums;
    std::vector<double> wideVolume;
};

TGrotForecast ComputeGrotForecast(const TMachine& m, const QHash<int, int>& spGrIndexDict, const TGrotOptions& o);

struct TStumpOptions {
    int urval = 1;              // ComboStubbUrval: 0 all, 1 selection, 2 selection + fuel adapted
    std::vector<bool> species;  // clbTrsl checks: 0 all species, k + 1 species group k
    QString minDbhText = QStringLiteral("250"); // edStubbdiam1
    bool perHa = false;
    bool swedish = true;
    double markSize = 1;
};

struct TStumpForecast {
    bool ok = false;
    QString error; // the minimum diameter is not a whole number
    int minDbh = 0;
    TFuelGrid stubbe; // sgStubbe
    TMapBubbleSeries serStubbe, serStubbAreal;
    std::vector<std::pair<double, double>> antal, vikt; // bars (x cm, count / tonnes)
    double markX = 0, antalMax = 0, viktMax = 0;
    bool arealKnown = false;
    double stubbAreal = 0;
    QString arealLabel;
    QString groupCaption;
};

// The stump rule: whether a stem's stump is lifted under the options.
bool StumpIncluded(const TStem& s, int spIndex, const TStumpOptions& o, int minDbh);
// The minimum diameter of the options; false when the text is not a whole number.
bool ParseMinDbh(const QString& text, int& value);

TStumpForecast ComputeStumpForecast(const TMachine& m, const QHash<int, int>& spGrIndexDict, const TStumpOptions& o);

} // namespace stemlyx
