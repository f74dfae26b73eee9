/*
 * Keeps one flag and one colour for each felling-order entry of an aggregate, changes them by
 * rectangle, key list or border polygon, and finally moves the chosen stems into another machine.
 * InitialDelimitSelection comes first: it sizes the arrays and builds the grid of base-machine
 * positions that DeselectRectangle searches. The later editing functions check that the selection
 * still matches the aggregate's entry count and do nothing when it does not. Polygon tests go
 * through TPolygonIndex, which shares its edge rule with PointInPolygon. TakeDelimitSelection ends
 * the work, since it empties the aggregate's stem vectors. The coordinate and stem-number reports
 * at the end leave the selection alone.
 */
#include "analyses/Delimiting.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cmath>

namespace stemlyx {

std::uint32_t DelimitSpeciesColor(int index)
{
    switch (index) {
    case 0:
        return kDelimitLime;
    case 1:
        return kDelimitRed;
    case 2:
        return kDelimitBlue;
    default:
        return kDelimitYellow;
    }
}

int TDelimitSelection::selectedCount() const
{
    return static_cast<int>(std::count_if(selected.begin(), selected.end(), [](std::uint8_t f) { return f != 0; }));
}

namespace {

// The crane tip when it is a place on the earth, else the base machine.
const TStemCoord& recordedPosition(const TStem& s)
{
    const TStemCoord& tip = s.stemCoordCraneTip;
    // A tip with latitude 0 falls back to the base machine whatever its longitude. The result
    // refers into s, so it lives no longer than the stem does.
    return tip.lat != 0 && IsGeodetic(tip.lat, tip.long_) ? tip : s.stemCoord;
}

} // namespace

const TStemCoord& DelimitDrawnPosition(const TStem& s)
{
    // Static because the function returns a reference: the empty position must outlive the call.
    static const TStemCoord none;
    return s.farFromStand ? none : recordedPosition(s);
}

int DelimitSpeciesIndex(const TStem& s, const QHash<int, int>& spGrIndexDict)
{
    return spGrIndexDict.value(s.spGrKey, -1);
}

namespace {

// Flag and colour are set together, so selecting an entry again also refreshes its colour.
// Deselecting elsewhere clears just the flag; the stale colour does not show, because pointColor
// gives silver for an unselected entry.
void selectWithSpecies(TDelimitSelection& sel, std::size_t i, const TStem& s, const QHash<int, int>& dict)
{
    sel.selected[i] = 1;
    sel.color[i] = DelimitSpeciesColor(DelimitSpeciesIndex(s, dict));
}

} // namespace

TDelimitSelection InitialDelimitSelection(const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                                          bool includeMissing)
{
    TDelimitSelection sel;
    const std::size_t n = aggr.stemNumArr.size();
    // One flag per entry, including entries that resolve to no stem, so that index i means the
    // same in selected, color and stemNumArr. This is what matches() relies on later.
    sel.selected.assign(n, 0);
    sel.color.assign(n, kDelimitYellow);
    for (std::size_t i = 0; i < n; ++i) {
        const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]);
        if (!s)
            continue;
        // Looks at the drawn position, so a usable crane tip is enough here, while
        // ResetDelimitSelection asks HasMapPosition instead.
        if (!HasGridPosition(DelimitDrawnPosition(*s)) && !includeMissing)
            continue;
        sel.selected[i] = 1;
        sel.color[i] = s->dbh < 1 ? kDelimitYellow : DelimitSpeciesColor(DelimitSpeciesIndex(*s, spGrIndexDict));
    }
    // Base-machine positions in cells of 20 m for the rectangles.
    std::vector<double> east(n, 0.0), north(n, 0.0);
    // Entries without a stem, and stems far from the stand, keep (0, 0) so that point i of the
    // grid is still entry i of the felling order.
    for (std::size_t i = 0; i < n; ++i)
        if (const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]); s && !s->farFromStand) {
            east[i] = s->stemCoord.SW99Y;
            north[i] = s->stemCoord.SW99X;
        }
    sel.basePositions.build(east, north, 20);
    // Ties the grid to this very aggregate by address; DeselectRectangle uses the grid only for
    // the same object.
    sel.indexed = &aggr;
    return sel;
}

void ResetDelimitSelection(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                           bool includeMissing)
{
    if (!sel.matches(aggr))
        return;
    for (std::size_t i = 0; i < sel.selected.size(); ++i) {
        const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]);
        // The dbh rule of the first drawing is not applied here: a stem with dbh below 1 gets its
        // species colour.
        if (s && (HasMapPosition(*s) || includeMissing))
            selectWithSpecies(sel, i, *s, spGrIndexDict);
        else
            sel.selected[i] = 0;
    }
}

void IncludeMissingCoordinates(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                               bool include)
{
    if (!sel.matches(aggr))
        return;
    for (std::size_t i = 0; i < sel.selected.size(); ++i) {
        const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]);
        // An entry counts as missing when the stem is far from the stand or either base-machine
        // coordinate is 0, so a position such as (6500000, 0) is missing too. The crane tip plays
        // no part in this test.
        if (!s || (!s->farFromStand && s->stemCoord.SW99Y != 0 && s->stemCoord.SW99X != 0))
            continue;
        if (include)
            selectWithSpecies(sel, i, *s, spGrIndexDict);
        else
            sel.selected[i] = 0;
    }
}

void TPointGrid::clear()
{
    x_.clear();
    y_.clear();
    order_.clear();
    cells_.clear();
    cellIndex_.clear();
}

// Rounds down rather than towards zero, so cells are equally wide on both sides of 0: with 20 m
// cells, 45 falls in cell 2 and -5 in cell -1. A non-finite value goes to cell 0. The clamp keeps
// the cast to 64 bits defined, and its limits are exact as doubles.
std::int64_t TPointGrid::cellOf(double v) const
{
    const double c = std::floor(v / cell_);
    // Far-off and odd values share the outermost cells.
    return static_cast<std::int64_t>(std::clamp(std::isfinite(c) ? c : 0.0, -4e15, 4e15));
}

// Sorts the points by cell and then by index, and cuts the sorted run into one TCell per occupied
// cell. Each cell owns the half-open range from..to of order_, and cellIndex_ leads from cell
// coordinates to its place in cells_. Surplus values in the longer of x and y are ignored, and a
// cell size that is not positive becomes 1.
void TPointGrid::build(const std::vector<double>& x, const std::vector<double>& y, double cell)
{
    clear();
    cell_ = cell > 0 ? cell : 1;
    const std::size_t n = std::min(x.size(), y.size());
    x_.assign(x.begin(), x.begin() + std::ptrdiff_t(n));
    y_.assign(y.begin(), y.begin() + std::ptrdiff_t(n));
    std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, int>> keyed;
    keyed.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        keyed.push_back({{cellOf(x_[i]), cellOf(y_[i])}, int(i)});
    std::sort(keyed.begin(), keyed.end());
    order_.reserve(n);
    for (std::size_t k = 0; k < n;) {
        TCell c{keyed[k].first.first, keyed[k].first.second, int(order_.size()), 0};
        // Takes the whole run of equal keys, at least one, so the outer loop advances by a cell
        // each time.
        while (k < n && keyed[k].first == std::make_pair(c.cx, c.cy))
            order_.push_back(keyed[k++].second);
        c.to = int(order_.size());
        cellIndex_.insert({c.cx, c.cy}, int(cells_.size()));
        cells_.push_back(c);
    }
}

// Finds candidates by cell, then compares each point's own coordinates, since cells on the
// rectangle's edge also hold points outside it. Points on the border are left out, and a rectangle
// without width or height holds none.
std::vector<int> TPointGrid::strictlyInside(const QRectF& world) const
{
    std::vector<int> out;
    const QRectF r = world.normalized();
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    if (x_.empty() || !(x1 > x0) || !(y1 > y0))
        return out;
    const std::int64_t cx0 = cellOf(x0), cx1 = cellOf(x1), cy0 = cellOf(y0), cy1 = cellOf(y1);
    auto take = [&](const TCell& c) {
        for (int k = c.from; k < c.to; ++k) {
            const int i = order_[std::size_t(k)];
            const double px = x_[std::size_t(i)], py = y_[std::size_t(i)];
            if (px > x0 && px < x1 && py > y0 && py < y1)
                out.push_back(i);
        }
    };
    // Chooses the cheaper search. A rectangle of 0..50 by 0..30 with 20 m cells covers columns
    // 0..2 and rows 0..1, 6 cells; with 6 or more occupied cells those 6 are looked up, otherwise
    // the occupied cells are scanned. Computed in doubles because the product of two far-reaching
    // spans can exceed 64 bits.
    const double covered = (double(cx1) - double(cx0) + 1) * (double(cy1) - double(cy0) + 1);
    if (covered <= double(cells_.size())) {
        for (std::int64_t cx = cx0; cx <= cx1; ++cx)
            for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
                const auto it = cellIndex_.constFind({cx, cy});
                if (it != cellIndex_.constEnd())
                    take(cells_[std::size_t(*it)]);
            }
    } else {
        // A rectangle over more cells than hold points: those are looked at.
        for (const TCell& c : cells_)
            if (c.cx >= cx0 && c.cx <= cx1 && c.cy >= cy0 && c.cy <= cy1)
                take(c);
    }
    // Points were gathered cell by cell; sorting gives ascending indexes whichever search was
    // used.
    std::sort(out.begin(), out.end());
    return out;
}

int DeselectRectangle(TDelimitSelection& sel, const TMachine& aggr, const QRectF& world)
{
    if (!sel.matches(aggr))
        return 0;
    const QRectF r = world.normalized();
    const double x0 = r.left(), x1 = r.right();  // easting
    const double y0 = r.top(), y1 = r.bottom();  // northing
    int removed = 0;
    // The grid holds positions as they were when it was built, so it is used only for the
    // aggregate it was built from and while it has one point per flag. Otherwise the entries are
    // scanned one by one below.
    if (sel.indexed == &aggr && sel.basePositions.size() == sel.size()) {
        for (int i : sel.basePositions.strictlyInside(r)) {
            if (!StemOfEntry(aggr, aggr.stemNumArr[std::size_t(i)]))
                continue;
            // Counts flags that actually change, so repeating the same rectangle returns 0.
            if (sel.selected[std::size_t(i)])
                ++removed;
            sel.selected[std::size_t(i)] = 0;
        }
        return removed;
    }
    for (std::size_t i = 0; i < sel.selected.size(); ++i) {
        const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]);
        if (!s)
            continue;
        const TStemCoord& c = s->stemCoord;
        if (!s->farFromStand && c.SW99Y > x0 && c.SW99Y < x1 && c.SW99X > y0 && c.SW99X < y1) {
            if (sel.selected[i])
                ++removed;
            sel.selected[i] = 0;
        }
    }
    return removed;
}

// The hash serves as a set: the value is always true and a key listed twice is stored once.
QHash<std::int64_t, bool> ParseStemKeyLines(const QStringList& lines)
{
    QHash<std::int64_t, bool> keys;
    keys.reserve(lines.size());
    for (const QString& line : lines) {
        if (const auto v = TryStrToInt64(line))
            keys.insert(*v, true);
    }
    return keys;
}

// Replaces the selection rather than adding to it: a list without a single valid key leaves
// nothing selected.
void SelectStemKeys(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                    const QStringList& lines)
{
    if (!sel.matches(aggr))
        return;
    const QHash<std::int64_t, bool> keys = ParseStemKeyLines(lines);
    for (std::size_t i = 0; i < sel.selected.size(); ++i) {
        const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]);
        if (s && keys.contains(s->stemKey))
            selectWithSpecies(sel, i, *s, spGrIndexDict);
        else
            sel.selected[i] = 0;
    }
}

namespace {

// The change of the winding number round (x, y) that edge a-b makes; 64-bit
// products so that grid metres never overflow.
int WindingStep(const QPoint& a, const QPoint& b, int x, int y)
{
    // Cross product telling on which side of the edge the point lies. For the edge (0, 0) to (0,
    // 10) and the point (-5, 5) it is 0 * 5 - (-5) * 10 = 50, positive, so this rising edge adds
    // 1. Falling edges need a negative value and subtract 1.
    const auto side = [&] {
        return (std::int64_t(b.x()) - a.x()) * (std::int64_t(y) - a.y()) -
               (std::int64_t(x) - a.x()) * (std::int64_t(b.y()) - a.y());
    };
    // An edge covers y from its lower end up to but not including its upper end. A vertex shared
    // by two edges is therefore not counted twice, and a level edge gives 0.
    if (a.y() <= y)
        return b.y() > y && side() > 0 ? 1 : 0;
    return b.y() <= y && side() < 0 ? -1 : 0;
}

} // namespace

// Sums the steps of the ring's edges. For the square (0, 0), (10, 0), (10, 10), (0, 10) and the
// point (5, 5), the edge at x = 10 gives 1 and the others 0, so the point is inside.
bool PointInPolygon(int x, int y, const TBorderRing& v)
{
    const qsizetype n = v.size();
    if (n == 0)
        return false;
    int winding = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPoint& a = v[i];
        // The modulo joins the last vertex to the first. A ring that already repeats its first
        // vertex merely gains an edge of no length, which adds 0.
        const QPoint& b = v[(i + 1) % n];
        winding += WindingStep(a, b, x, y);
    }
    return winding != 0;
}

bool PointInPolygon(int x, int y, const TBorderShape& rings)
{
    bool inside = false;
    // Each ring that holds the point flips the result: in the outer ring and in its hole gives
    // true, then false.
    for (const TBorderRing& ring : rings)
        inside ^= PointInPolygon(x, y, ring);
    return inside;
}

// Finds the range of y, divides it into bands and files each edge under the bands it touches, so
// an edge spanning several bands is stored several times. Rings are handled one after another,
// which leaves the edges of one ring adjacent within a band; contains() depends on that order.
TPolygonIndex::TPolygonIndex(const TBorderShape& rings)
{
    qsizetype n = 0;
    for (const TBorderRing& ring : rings) {
        for (const QPoint& p : ring) {
            if (empty_) {
                yMin_ = yMax_ = p.y();
                empty_ = false;
            }
            yMin_ = std::min(yMin_, p.y());
            yMax_ = std::max(yMax_, p.y());
        }
        n += ring.size();
    }
    if (empty_)
        return;
    // About one band per two vertices, from 1 to 4096: 100 vertices give 50 bands.
    bands_ = static_cast<int>(std::clamp<qsizetype>(n / 2, 1, 4096));
    edges_.assign(std::size_t(bands_), {});
    for (int r = 0; r < int(rings.size()); ++r) {
        const TBorderRing& v = rings[r];
        const qsizetype m = v.size();
        for (qsizetype i = 0; i < m; ++i) {
            // Each ring closes on its own first vertex.
            const QPoint& a = v[i];
            const QPoint& b = v[(i + 1) % m];
            if (a.y() == b.y())
                continue; // a level edge crosses no line of constant y
            // The edge counts for y in [low, high).
            const int low = std::min(a.y(), b.y()), high = std::max(a.y(), b.y());
            // Uses high - 1 because the edge does not count at its upper end. bandOf never
            // decreases as y grows, so these bands include the band of each y the edge covers.
            for (int band = bandOf(low); band <= bandOf(std::int64_t(high) - 1); ++band)
                edges_[std::size_t(band)].push_back({a, b, r});
        }
    }
}

// Scales y linearly onto the bands: with y from 0 to 99 and 10 bands, y = 25 gives 25 * 10 / 100 =
// 2. The extra 1 in the span keeps it above zero when all vertices share one y. Filing and lookup
// must both use this function, or contains() would miss edges.
int TPolygonIndex::bandOf(std::int64_t y) const
{
    const std::int64_t span = std::int64_t(yMax_) - yMin_ + 1;
    return static_cast<int>(std::clamp<std::int64_t>((y - yMin_) * bands_ / span, 0, bands_ - 1));
}

bool TPolygonIndex::contains(int x, int y) const
{
    // No edge counts at yMax_, its upper end, so that line is already outside.
    if (empty_ || y < yMin_ || y >= yMax_)
        return false;
    // Winding per ring (the band holds each ring's edges together); inside
    // when an odd number of rings wind round the point.
    bool inside = false;
    int ring = -1, winding = 0;
    for (const TEdge& e : edges_[std::size_t(bandOf(y))]) {
        if (e.ring != ring) {
            // A change of ring closes the sum of the one before it. On the first edge the sum is
            // still 0, which changes nothing.
            inside ^= winding != 0;
            ring = e.ring;
            winding = 0;
        }
        winding += WindingStep(e.a, e.b, x, y);
    }
    // The last ring has no successor to close it, so its sum is added to the result here.
    return inside ^ (winding != 0);
}

void SelectPolygon(TDelimitSelection& sel, const TMachine& aggr, const QHash<int, int>& spGrIndexDict,
                   bool includeMissing, const TBorderShape& rings)
{
    if (!sel.matches(aggr))
        return;
    // Built once for the whole pass, so each stem meets the edges of one band instead of the
    // entire border.
    const TPolygonIndex border(rings);
    for (std::size_t i = 0; i < sel.selected.size(); ++i) {
        const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]);
        if (!s)
            continue;
        const TStemCoord& c = DelimitDrawnPosition(*s);
        if (!HasGridPosition(c) && !includeMissing)
            continue;
        // Border points hold northing as x and easting as y, so SW99X goes first. Positions are
        // rounded to whole numbers because the vertices are integers. With includeMissing, a stem
        // without a grid position is tested as well and is deselected unless its stored
        // coordinates fall inside.
        if (border.contains(SaturatedInt(Round(c.SW99X)), SaturatedInt(Round(c.SW99Y))))
            selectWithSpecies(sel, i, *s, spGrIndexDict);
        else
            sel.selected[i] = 0;
    }
}

namespace {

// Minimum and maximum are tested independently, so the first stem can set both. The RT90 minima
// are taken from the stem that set the corresponding SW99 minimum, not worked out separately.
void widenExtent(TMachine& m, const TStemCoord& c)
{
    if (c.SW99X < m.minX) {
        m.minX = SaturatedInt(Round(c.SW99X));
        m.minRT90X = c.RT90X;
    }
    if (c.SW99X > m.maxX)
        m.maxX = SaturatedInt(Round(c.SW99X));
    if (c.SW99Y < m.minY) {
        m.minY = SaturatedInt(Round(c.SW99Y));
        m.minRT90Y = c.RT90Y;
    }
    if (c.SW99Y > m.maxY)
        m.maxY = SaturatedInt(Round(c.SW99Y));
}


// The selected stems of aggr, in felling order, with m's felling order,
// extent and missing counts set from them.
struct TDelimitPick {
    std::vector<const TStem*> processed, felled;
    TDelimitCopy took;
};

// Gathers pointers and moves nothing yet; they point into aggr's vectors and hold until TakeStems
// has used them. m must be a different object from aggr, because its stems and felling order are
// cleared before aggr is read. A selection that does not match leaves m without stems, though
// refDiamHeight is still copied.
TDelimitPick PickDelimitSelection(const TMachine& aggr, const TDelimitSelection& sel, TMachine& m)
{
    TDelimitPick pick;
    TDelimitCopy& took = pick.took;
    std::vector<const TStem*>& processed = pick.processed;
    std::vector<const TStem*>& felled = pick.felled;
    m.stem.clear();
    m.felledStem.clear();
    m.stemNumArr.clear();
    m.minX = TMachine::NoExtentMin;
    m.maxX = 0;
    m.minY = TMachine::NoExtentMin;
    m.maxY = 0;
    m.stand = {};
    m.readParts.clear();
    m.missingCoord = {};
    if (sel.matches(aggr)) {
        const int n = sel.selectedCount();
        m.stemNumArr.reserve(static_cast<std::size_t>(n));
        processed.reserve(std::min<std::size_t>(aggr.stem.size(), static_cast<std::size_t>(n)));
        for (std::size_t i = 0; i < sel.selected.size(); ++i) {
            if (!sel.selected[i])
                continue;
            const int e = aggr.stemNumArr[i];
            const TStem* s = StemOfEntry(aggr, e);
            if (!s)
                continue;
            if (IsFelledEntry(e)) {
                // Entries are renumbered to the place the stem will have in m: choosing processed
                // 4, felled 0 and processed 7 gives 0, FelledEntry(0) and 1. This holds because
                // TakeStems delivers the stems in pick order.
                m.stemNumArr.push_back(FelledEntry(static_cast<int>(felled.size())));
                felled.push_back(s);
                if (HasGridPosition(s->stemCoord))
                    widenExtent(m, s->stemCoord);
                ++took.felled;
            } else {
                m.stemNumArr.push_back(static_cast<int>(processed.size()));
                processed.push_back(s);
                if (HasGridPosition(s->stemCoord))
                    widenExtent(m, s->stemCoord);
                else
                    ++m.missingCoord[s->mth ? 1 : 0];
                ++took.processed;
            }
        }
    }
    m.refDiamHeight = aggr.refDiamHeight;
    return pick;
}

// The picked stems of `from`, in pick order, moved into dst; `from` ends
// empty. Picks in storage order are compacted in place, without new memory.
void TakeStems(std::vector<TStem>& from, const std::vector<const TStem*>& picked, std::vector<TStem>& dst)
{
    // Moving the vector hands over its buffer without relocating the stems, so the picked pointers
    // stay valid and can be turned into indexes by subtracting base.
    std::vector<TStem> taken = std::move(from);
    from.clear();
    const TStem* base = taken.data();
    bool inOrder = true;
    // The order must be strictly ascending, so a stem picked twice also takes the slower way
    // below.
    for (std::size_t k = 1; k < picked.size() && inOrder; ++k)
        inOrder = picked[k - 1] < picked[k];
    if (inOrder) {
        std::size_t k = 0;
        for (const TStem* s : picked) {
            const std::size_t at = static_cast<std::size_t>(s - base);
            // Picks at 0, 2 and 5 end at 0, 1 and 2. As the order is strictly ascending, a target
            // never lies beyond its source and no unread pick is overwritten. The test also avoids
            // moving a stem onto itself.
            if (at != k)
                taken[k] = std::move(taken[at]);
            ++k;
        }
        taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(k), taken.end());
        dst = std::move(taken);
        return;
    }
    // Out of order: each stem moved once, a stem picked again copied.
    dst.clear();
    dst.reserve(picked.size());
    // picked.size() marks a stem not yet placed, as dst is always shorter than that inside the
    // loop. For picks 3, 1, 3 the third finds placed[3] = 0 and copies dst[0], since the original
    // has been moved from.
    std::vector<std::size_t> placed(taken.size(), picked.size());
    for (const TStem* s : picked) {
        const std::size_t at = static_cast<std::size_t>(s - base);
        if (placed[at] < dst.size()) {
            dst.push_back(dst[placed[at]]);
        } else {
            placed[at] = dst.size();
            dst.push_back(std::move(taken[at]));
        }
    }
}

} // namespace

TDelimitCopy TakeDelimitSelection(TMachine& aggr, const TDelimitSelection& sel, TMachine& m)
{
    // Must come before either vector is moved, because it reads the stems through aggr's felling
    // order. Afterwards that order refers to stems no longer there, and both of aggr's stem
    // vectors are empty even if nothing was picked.
    const TDelimitPick pick = PickDelimitSelection(aggr, sel, m);
    TakeStems(aggr.stem, pick.processed, m.stem);
    TakeStems(aggr.felledStem, pick.felled, m.felledStem);
    // The stand is found again over the stems taken.
    for (std::vector<TStem>* stems : {&m.stem, &m.felledStem})
        for (TStem& s : *stems)
            s.farFromStand = false;
    return pick.took;
}

TDelimitSpread DelimitCoordinateSpread(const TMachine& aggr)
{
    TDelimitSpread r;
    bool havePrevious = false;
    float prevLat = 0, prevLong = 0;
    for (std::size_t i = 0; i < aggr.stemNumArr.size(); ++i) {
        const TStem* s = StemOfEntry(aggr, aggr.stemNumArr[i]);
        if (!s)
            continue;
        // Far stems too: the spread names the positions that may be wrong.
        const TStemCoord& c = recordedPosition(*s);
        if (!HasGridPosition(c))
            continue;
        const float lat = float(c.lat), lon = float(c.long_);
        r.maxLat = std::max(r.maxLat, lat);
        r.minLat = std::min(r.minLat, lat);
        r.maxLong = std::max(r.maxLong, lon);
        r.minLong = std::min(r.minLong, lon);
        // Only against a previous stem that had a position.
        if (havePrevious && i > 0 && std::max(std::fabs(lat - prevLat), std::fabs(lon - prevLong)) > 1.0f)
            r.suspectKeys += IntToStr(s->stemKey) + QStringLiteral(", ");
        // Moves on even when this stem was suspect, so one stray position usually names two stems:
        // latitudes 60, 62, 60 list the second and the third.
        prevLat = lat;
        prevLong = lon;
        havePrevious = true;
    }
    // Without positions the starting limits would give a meaningless range, so the spread keeps
    // its 0.
    if (havePrevious)
        r.spread = std::max(0.0, std::max(double(r.maxLat) - r.minLat, double(r.maxLong) - r.minLong));
    return r;
}

QStringList DelimitSpreadLines(const TDelimitSpread& s)
{
    return {QStringLiteral("Extreme coordinate interval"),
            QStringLiteral(" Max Lat: \r") + FloatToStr(s.maxLat),
            QStringLiteral(" Max Long: \r") + FloatToStr(s.maxLong),
            QStringLiteral(" Min Lat: \r") + FloatToStr(s.minLat),
            QStringLiteral(" Min Long: \r") + FloatToStr(s.minLong),
            QStringLiteral(" Probably erros related to the following StemKeys: ") + s.suspectKeys};
}

QStringList StemNumberReport(const TMachine& m, int maxListed)
{
    QStringList out;
    if (m.stem.empty())
        return out;
    std::vector<std::int64_t> nums;
    nums.reserve(m.stem.size());
    for (const TStem& s : m.stem)
        nums.push_back(s.stemNumber);
    std::sort(nums.begin(), nums.end());
    // Sorting first is what lets unique remove repeated numbers, which would otherwise look like
    // gaps of -1.
    nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
    // Missing numbers from the gaps between neighbours: linear in stems,
    // whatever the range (files of several machines may span billions).
    std::int64_t missing = 0;
    QString listed;
    int shown = 0;
    for (std::size_t k = 1; k < nums.size(); ++k) {
        const std::int64_t gap = nums[k] - nums[k - 1] - 1;
        if (gap <= 0)
            continue;
        missing += gap;
        // Stops listing at maxListed while the count goes on. Numbers 1, 2, 5, 5, 9 have gaps of 2
        // and 3, so 5 are missing; with maxListed 4 the list is 3, 4, 6, 7, followed by "... (1
        // more)".
        for (std::int64_t v = nums[k - 1] + 1; v < nums[k] && shown < maxListed; ++v, ++shown)
            listed += IntToStr(v) + QStringLiteral(", ");
    }
    out << QString() << QStringLiteral("First and last StemNumber: ") + IntToStr(nums.front()) + QStringLiteral(" - ") +
                            IntToStr(nums.back());
    if (missing > 0) {
        out << QStringLiteral(" No of missing StemNumbers: ") + IntToStr(missing);
        QString list = QStringLiteral(" Missing StemNumbers: \r") + listed;
        if (missing > shown)
            list += QStringLiteral("... (%1 more)").arg(missing - shown);
        out << list << QStringLiteral(" Some of missing StemNumbers due to merger!");
    }
    return out;
}

} // namespace stemlyx
