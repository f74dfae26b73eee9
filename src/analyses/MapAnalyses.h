#pragma once
// The map tabs as pure functions over the data model: cell maps, site-index
// map, species, stump-treatment and rot maps, the harvested-area picture and
// the harvest-order map. Each returns what its tab shows (series points,
// cells, colours, legend and grid texts); the tab code only puts that on
// screen.
#include "analyses/AreaCount.h"
#include "analyses/ForestData.h"
#include "common/CellTable.h"
#include "core/TypeDefs.h"
#include "maps/MapCanvas.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace stemlyx {

// ---- cell raster -----------------------------------------------------------------

inline constexpr int kCellSize = 20; // metres

// 20 m cells from the lower-left corner of the map axes.
struct TCellRaster {
    double xMin = 0; // easting of the origin
    double yMin = 0; // northing of the origin
    int columns = 0; // along the easting
    int rows = 0;    // along the northing

    // The cell of a position (easting, northing); false outside the raster.
    bool cellOf(double easting, double northing, int& column, int& row) const;
    QPointF centre(int column, int row) const;
    // Cells of the whole raster, in 64 bits: the maps keep only the occupied ones.
    std::int64_t count() const { return std::int64_t(columns) * std::int64_t(rows); }
};

// The raster over the 10 m cell counts that the map sizing returns.
TCellRaster CellRaster(double xMin, double yMin, int columns10, int rows10);

struct TMapCell {
    int column = 0;
    int row = 0;
    double value = 0;
    TMapColor color = 0xFFFFFF;
    QString label;
};

// Appends a point with its own radius and colour (every per-point vector
// kept as long as the points).
void AddPoint(TMapBubbleSeries& series, double x, double y, double radius, TMapColor color,
              const QString& label = QString());

// Puts cells on a series as square bubbles of half the cell size.
void CellsToSeries(const TCellRaster& raster, const std::vector<TMapCell>& cells, TMapBubbleSeries& series);

// ---- volume, mean-stem and residue cell maps -------------------------------------

struct TCellMapOptions {
    bool inclFelledResidues = false; // "Inkludera grot från fällda stammar"
    int residueChoice = 0;           // ComboGrotUrval: 0 total, 1 fuel adapted, 2 to forward
};

struct TCellMapsResult {
    TCellRaster raster;
    std::vector<TMapCell> volume;
    std::vector<TMapCell> meanStem;
    std::vector<TMapCell> residue;
    double vMax = 0, mMax = 0, gMax = 0;
    QString volumeTop, meanStemTop, residueTop; // legend top texts
};

TCellMapsResult CellMaps(const TMachine& m, const QHash<int, int>& spGrIndexDict, const TCellRaster& raster,
                         const TCellMapOptions& options);

// ---- site-index map --------------------------------------------------------------

struct TSiteIndexResult {
    TCellRaster raster;
    TCellTable<std::array<int, 2>> SIArr;             // occupied cells: {species, value}
    std::vector<TMapCell> cells;                      // labelled with the value
    bool hasObject = false;                           // some cell got a species
    QString SI;                                       // e.g. "T24"; empty when !hasObject
    std::array<bool, 2> hasSpecies{};                 // pine, spruce have cells
    std::array<int, 2> mean{};                        // rounded mean of the cells per species
    std::array<int, 2> maximum{};                     // largest cell value per species
    QString pineTop, spruceTop;                       // legend top texts
};

// age: the age chosen in ComboAlderSI, 0 when none is chosen (100 years used).
TSiteIndexResult SiteIndexMap(const TMachine& m, const TCellRaster& raster, int age);

// Column of sgUttSum for the pine (species 0) or spruce (species 1) group
// found by name; -1 when the file has no such group.
int SiteIndexColumn(const TMachine& m, int species);

// ---- species and stump-treatment maps --------------------------------------------

// Species class of a stem: 0..2 for the first three groups, 3 for any other.
int SpeciesClass(const QHash<int, int>& spGrIndexDict, const TStem& s);

struct TStumpTreatmentResult {
    std::array<TMapBubbleSeries, 4> species;      // serTrsl1..4
    std::array<TMapBubbleSeries, 4> stumpSpecies; // serStumptreatmTrsl1..4
    TMapBubbleSeries treated;                     // serStumpTreatm
    TGridCells table;                             // sgStumpTreatment, 5 x 5
    QStringList speciesLegend;                    // four lines of imTrsl
    QStringList stumpLegend;                      // four lines of IMStumptreatm
};

TStumpTreatmentResult StumpTreatmentMaps(const TMachine& m, const QHash<int, int>& spGrIndexDict, double markSize);

QImage SpeciesLegendPicture(const QStringList& names, bool stumpTreatment);

// ---- rot map ---------------------------------------------------------------------

// The spruce group: the last group named "gran" (any case, blanks around
// ignored), else the last whose name contains "gran"; -1 when none.
int SpruceGroupIndex(const TMachine& m);

struct TRotBox {
    int prodIndex = 0;
    QString caption;
    bool checked = false;
};

// Product boxes of the rot page: products of no species group or of the
// spruce group; checked as the rule's defaults.
std::vector<TRotBox> RotProductBoxes(const TMachine& m, int spruce);

// Butt logs of checked products with tops above 150 mm over 100 cm in all.
bool IsRotDamaged(const TStem& s, TIndexSet rotKeys, const QHash<int, int>& prodIndexDict);

struct TRotResult {
    int spruce = -1;
    TMapBubbleSeries rot;   // serRot
    std::vector<char> rota; // per processed stem
    int spruceStems = 0, timberStems = 0, rotStems = 0, rotTimberStems = 0;
    QString summary; // Label13
};

TRotResult RotSpruce(const TMachine& m, const QHash<int, int>& spGrIndexDict, const QHash<int, int>& prodIndexDict,
                     double markSize);

QImage RotLegendPicture();

// ---- harvested-area picture ------------------------------------------------------

// Longest side of the area picture, pixels (the chart it covers is smaller).
inline constexpr int kMaxAreaPictureSide = 4096;

// A white picture of the geometry's size (RGB32).
QImage NewAreaPicture(const TAreaGeometry& g);
// Clears the picture and draws the strips between neighbouring positions.
void DrawAreaStrips(QImage& picture, const TMachine& m, const TAreaGeometry& g, const TAreaOptions& o);
// Draws the discs and the position squares.
void DrawAreaDiscs(QImage& picture, const TMachine& m, const TAreaGeometry& g, const TAreaOptions& o);
// A new picture with the strips, then the discs and squares over them: the
// same pixels as DrawAreaStrips and DrawAreaDiscs one after the other, the
// two drawn at the same time.
QImage DrawAreaPicture(const TMachine& m, const TAreaGeometry& g, const TAreaOptions& o);

// Scan-line flood fill of the 4-connected region of the seed's colour.
void FloodFill(QImage& picture, QPoint seed, QRgb color);
// Every enclosed white region sky blue, the outside white again.
void MarkEnclosedAreas(QImage& picture);
// The island click cycle: white -> sky blue -> maroon -> yellow -> white.
// True when the picture changed.
bool AreaClick(QImage& picture, QPoint pixel);

struct TAreaCounts {
    std::int64_t harvested = 0, treated = 0, impediment = 0, nature = 0;
};
TAreaCounts CountAreaPixels(const QImage& picture);

struct TAreaResult {
    double harvestedM2 = 0;
    double harvested = 0, treated = 0, impediment = 0, nature = 0; // ha, one decimal
    double total = 0, estimate = 0;
    QString berAreal;     // lblBerAreal
    QString keyFigure;    // lblArealNyckeltal
    QString prognosis;    // lblPrognosAreal
};

// Hectares with one decimal, as written ("0", "1", "2.5").
double AreaHectares(double m2);
QString HectareText(double ha);

// The four legend squares of the area colours.
QImage AreaLegendPicture(int lineSpacing);

// The picture's counts scaled to its extent.
TAreaResult AreaFromCounts(const TAreaCounts& c, QSize picture, const TAreaGeometry& g, bool treatment,
                           bool swedish);
TAreaResult AreaFromSquareMetres(const TAreaSquareMetres& a, bool treatment, bool swedish);

// ---- harvest-order map -----------------------------------------------------------

struct THarvestOrderSeries {
    TMapBubbleSeries serAreal;   // felling order, label = entry
    TMapBubbleSeries serAreal2;  // stem codes
    TMapBubbleSeries serBioFuel; // bio-fuel adapted stems
    std::vector<int> entries;    // entry of every serAreal point
};

THarvestOrderSeries HarvestOrderSeries(const TMachine& m, int coordCategory);
TMapBubbleSeries TrackingSeries(const TMachine& m);

// Ticks of the felling-order slider stay at least this far apart, pixels.
inline constexpr int kMinTickPixels = 6;
// The tick interval (1, 2, 5 times a power of ten) of a slider from 0 to
// maximum that is `pixels` wide.
int SliderTickInterval(int maximum, int pixels);

// Offset (east, north) of a bearing in degrees clockwise from north; any
// bearing is taken modulo 360.
QPointF BearingToOffset(double bearing, double length);

inline constexpr TMapColor kRouteRed = 0x0000FF;
inline constexpr TMapColor kCraneBlue = 0xFF0000;
inline constexpr TMapColor kCraneFuchsia = 0xFF00FF;
inline constexpr TMapColor kFelledOlive = 0x008080;
inline constexpr TMapColor kProcessedYellow = 0x00FFFF;

// The machine and crane arrows of a stem.
std::vector<TMapArrow> CraneArrows(const TStem& s);

struct TRouteResult {
    std::vector<double> radii;      // new radii of serAreal
    std::vector<TMapColor> colors;  // new colours of serAreal
    std::vector<TMapArrow> arrows;  // serRutt
    bool hasStemLabel = false;
    QPointF stemLabelAt;
    QString stemLabel; // stem number beside the current stem
    bool repeatedCoord = false;
};

TRouteResult HarvestRoute(const TMachine& m, const TMapBubbleSeries& serAreal, int position);

// ---- map picture ------------------------------------------------------------------

// World-file values of a map picture.
struct TWorldFile {
    double xScale = 0, yScale = 0;   // metres per pixel (yScale made positive)
    double upperY = 0, upperX = 0;   // easting and northing of the upper-left pixel
};

// The ".jgw" beside a picture: its name cut after the last "." plus "jgw".
QString WorldFileName(const QString& picture);

// A map picture read with its world file, when it covers the extent; error
// empty on success, else the message to show (nothing is kept then).
struct TMapPictureFile {
    QString error;
    QImage picture;
    TWorldFile world;
};
TMapPictureFile LoadMapPictureFile(const QString& path, int minX, int maxX, int minY, int maxY);
// Six numbers, one a line; false when the file cannot be read or holds fewer.
bool ReadWorldFile(const QString& path, TWorldFile& w);
// The picture (width x height pixels) covers the extent, strictly.
bool PictureCovers(const TWorldFile& w, int width, int height, int minX, int maxX, int minY, int maxY);

} // namespace stemlyx
