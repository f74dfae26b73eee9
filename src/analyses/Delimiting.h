#pragma once
// Geographic delimiting of an aggregate: which stems of aggrMachine the user
// keeps. The selection is one flag per felling-order entry of the aggregate
// (aggrMachine.stemNumArr, felled stems included); the colour of each point
// on the delimiting map follows from it (silver = not selected, else the
// colour the point has when selected).
#include "core/TypeDefs.h"

#include <QHash>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

namespace stemlyx {

// Point colours, $00BBGGRR.
inline constexpr std::uint32_t kDelimitLime = 0x00FF00;   // species group 0
inline constexpr std::uint32_t kDelimitRed = 0x0000FF;    // species group 1
inline constexpr std::uint32_t kDelimitBlue = 0xFF0000;   // species group 2
inline constexpr std::uint32_t kDelimitYellow = 0x00FFFF; // any other group
inline constexpr std::uint32_t kDelimitSilver = 0xC0C0C0; // not selected

// The colour of species group index `index` (an index into spGrDef; -1 or
// 3 and above: yellow).
std::uint32_t DelimitSpeciesColor(int index);

// Points of the plane in square cells, so that the points in a rectangle
// are found from the cells it covers rather than by a look at every point.
// Only cells that hold points are kept: the size follows the points, not
// their extent.
class TPointGrid {
public:
    void build(const std::vector<double>& x, const std::vector<double>& y, double cell);
    void clear();
    int size() const { return static_cast<int>(x_.size()); }
    // The indexes of the points strictly inside r (x: left..right, y:
    // top..bottom of the normalized rectangle).
    std::vector<int> strictlyInside(const QRectF& r) const;

private:
    struct TCell {
        std::int64_t cx = 0, cy = 0;
        int from = 0, to = 0; // range of order_
    };
    std::int64_t cellOf(double v) const;
    double cell_ = 1;
    std::vector<double> x_, y_;
    std::vector<int> order_; // point indexes, cell by cell
    std::vector<TCell> cells_; // every cell that holds points
    QHash<std::pair<std::int64_t, std::int64_t>, int> cellIndex_;
};

struct TDelimitSelection {
    // One per entry of aggrMachine.stemNumArr, in that order.
    std::vector<std::uint8_t> selected;
    // The colour point i shows while selected.
    std::vector<std::uint32_t> color;

    int size() const { return static_cast<int>(selected.size()); }
    bool empty() const { return selected.empty(); }
    bool isSelected(int i) const { return i >= 0 && i < size() && selected[static_cast<std::size_t>(i)] != 0; }
    // The point's colour on the map: silver when not selected.
    std::uint32_t pointColor(int i) const
    {
        return isSelected(i) ? color[static_cast<std::size_t>(i)] : kDelimitSilver;
    }
    int selectedCount() const;
    // True when the selection has one flag per felling-order entry of aggr.
    bool matches(const TMachine& aggr) const { return size() == static_cast<int>(aggr.stemNumArr.size()); }
    void clear()
    {
        selected.clear();
        color.clear();
        basePositions.clear();
        indexed = nullptr;
    }
    // The base-machine positions of the entries (easting, northing), for the
    // rectangles; set by InitialDelimitSelection for `indexed`.
    TPointGrid basePositions;
    const TMachine* indexed = nullptr;
};

// The position a stem is drawn at: the crane tip when its latitude is not 0
// and it is a place on the earth, else the base machine; none (all zero) for
// a stem far from the stand.
const TStemCoord& DelimitDrawnPosition(const TStem& s);

// The species-group index of a stem through the window's dictionary (-1 when
// the key is unknown).
int DelimitSpeciesIndex(const TStem& s, const QHash<int, int>& spGrIndexDict);

// The first drawing: every point selected but stems without a position
// while includeMissing is false; stems with a dbh below 1 are yellow.
TDelimitSelection InitialDelimitSelection(const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                                          bool includeMissing);
// Every point from its own stem: species colour when the stem's base-machine
// position is known or includeMissing is true, else not selected.
void ResetDelimitSelection(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                           bool includeMissing);
// Points whose base-machine position lacks a coordinate: selected (species
// colour) when include is true, else not selected. Others keep their state.
void IncludeMissingCoordinates(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                               bool include);
// Deselects every point whose base-machine position lies strictly inside
// world (easting left..right, northing top..bottom of the normalized rect).
// Returns the number of points deselected now.
int DeselectRectangle(TDelimitSelection& sel, const TMachine& aggr, const QRectF& world);
// The stem keys of lines that are whole numbers (64-bit, surrounding blanks
// allowed); other lines name no stem.
QHash<std::int64_t, bool> ParseStemKeyLines(const QStringList& lines);
// Listed stems selected with their species colour, every other point not.
void SelectStemKeys(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                    const QStringList& lines);
// A border ring and a border shape (all rings of one shape, in file order):
// vertex pairs as stored in borderPolygon, x = northing, y = easting.
using TBorderRing = QVector<QPoint>;
using TBorderShape = QVector<TBorderRing>;
// Non-zero winding: true when (x, y) lies inside the ring (compared alike).
bool PointInPolygon(int x, int y, const TBorderRing& ring);
// True when (x, y) lies inside an odd number of the shape's rings, each ring
// closed on itself: a hole takes its part out of the ring around it, an
// island in a hole puts it back, whatever the rings' orientation.
bool PointInPolygon(int x, int y, const TBorderShape& rings);
// A shape's edges sorted into bands across the second coordinate, so that a
// point meets only the edges of its band; the same answers as PointInPolygon.
class TPolygonIndex {
public:
    explicit TPolygonIndex(const TBorderShape& rings);
    bool contains(int x, int y) const;

private:
    struct TEdge {
        QPoint a, b;
        int ring;
    };
    int yMin_ = 0, yMax_ = 0, bands_ = 0;
    bool empty_ = true;
    std::vector<std::vector<TEdge>> edges_; // per band, in ring order
    int bandOf(std::int64_t y) const;
};
// Points tested against a border: inside selected (species colour), outside
// not. Stems without a drawn position keep their state unless includeMissing.
void SelectPolygon(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                   bool includeMissing, const TBorderShape& border);

// What the confirmation took.
struct TDelimitCopy {
    int processed = 0;
    int felled = 0;
};
// Moves the selected stems of aggr into m (stem, felledStem, stemNumArr in
// felling order; extent, missingCoord, refDiamHeight): aggr keeps its
// felling order but no stems. For the confirmation, after which the
// delimiting of aggr cannot be reached again. Takes nothing when the
// selection does not match aggr.
TDelimitCopy TakeDelimitSelection(TMachine& aggr, const TDelimitSelection& sel, TMachine& m);

// Coordinate spread of the drawn positions (degrees) and the keys of stems
// more than one degree from the previous positioned stem.
struct TDelimitSpread {
    float maxLat = 0, maxLong = 0;
    float minLat = 999, minLong = 999;
    double spread = 0; // larger of the two ranges; 0 without positions
    QString suspectKeys; // "key, key, "
};
TDelimitSpread DelimitCoordinateSpread(const TMachine& aggr);
// The lines the spread report adds to a memo (without the leading " ").
QStringList DelimitSpreadLines(const TDelimitSpread& s);

// The StemNumber report over m's processed stems: empty line, the range and,
// when numbers are missing, their count and (at most maxListed of) them.
QStringList StemNumberReport(const TMachine& m, int maxListed = 1000);

} // namespace stemlyx
