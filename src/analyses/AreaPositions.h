#pragma once
// What the area picture and its exact count both read: the strips' positions
// grouped in cells, the discs and squares of the stand, and the runs to use.
#include "analyses/AreaCount.h"
#include "common/Numbers.h"
#include "core/StandExtent.h"
#include "core/TypeDefs.h"

#include <QImage>
#include <QPoint>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <type_traits>
#include <utility>
#include <vector>

namespace stemlyx::areaparts {

// Runs of work done at the same time (tiles counted, strips found): one a
// processor, up to 8.
std::size_t AreaCountRuns();

// The positions strips join: each whole-metre position (easting, northing)
// once, grouped by cells of `distance` metres over the stand the maps show,
// cell after cell; within a cell in the order the stems come.
class TStripPositions {
    struct TNoSkip {
        bool operator()(std::size_t, const std::size_t*) const noexcept { return false; }
    };

public:
    TStripPositions(const TMachine& m, const TAreaOptions& o);

    std::size_t size() const noexcept { return e_.size(); }
    QPoint at(std::uint32_t i) const { return QPoint(e_[i], n_[i]); }

    // Calls box(e0, n0, e1, n1) with the eastings and northings of every cell
    // that holds a position.
    template <class F>
    void forEachCell(F box) const
    {
        for (const TCell& cell : cells_) {
            const double e = double(minE_ + (cell.key / cols_) * d_), n = double(minN_ + (cell.key % cols_) * d_);
            box(e, n, e + d_, n + d_);
        }
    }

    // Calls join(i, j) for every pair of positions a strip joins whose first
    // position (of the two as pairs() gives them) lies in a cell that meets
    // eastings e0..e1 and northings n0..n1; with skip as in pairsUnless.
    template <class F, class S = TNoSkip>
    void pairsNear(double e0, double n0, double e1, double n1, F join, S skip = S()) const
    {
        cellsNear(e0, n0, e1, n1, [&](std::size_t first, std::size_t last) { pairsOf(first, last, join, skip); });
    }
    // Calls join(i, i + 1) for the positions following each other in every
    // cell that meets eastings e0..e1 and northings n0..n1 (pairs a strip
    // joins too).
    template <class F>
    void chainsNear(double e0, double n0, double e1, double n1, F join) const
    {
        cellsNear(e0, n0, e1, n1, [&](std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last; ++k)
                for (std::uint32_t i = cells_[k].from; i + 1 < cells_[k].to; ++i)
                    join(i, i + 1);
        });
    }

    // Calls join(i, j) once for every pair of positions a strip joins:
    // within a cell every pair, between neighbouring cells the pairs not
    // farther apart than the distance. Only the pairs whose first position
    // lies in cells first to last (not included), when those are given.
    template <class F>
    void pairs(F join, std::size_t first = 0, std::size_t last = SIZE_MAX) const
    {
        pairsOf(first, std::min(last, cells_.size()), join);
    }
    // The same, but the pairs of a cell k for which skip(k, near) holds are
    // passed over; near: the cells their second positions may lie in, the
    // cell itself first (kNoCell where none).
    template <class F, class S>
    void pairsUnless(S skip, F join, std::size_t first, std::size_t last) const
    {
        pairsOf(first, std::min(last, cells_.size()), join, skip);
    }

    static constexpr std::size_t kNoCell = SIZE_MAX;
    std::size_t cellCount() const noexcept { return cells_.size(); }
    // Cell k's positions: from, to (not included).
    std::pair<std::uint32_t, std::uint32_t> cellPositions(std::size_t k) const { return {cells_[k].from, cells_[k].to}; }
    // The most positions a cell holds.
    std::uint32_t densest() const noexcept
    {
        std::uint32_t most = 0;
        for (const TCell& c : cells_)
            most = std::max(most, c.to - c.from);
        return most;
    }

    // The cells cut into `parts` runs of about as many positions each: run k
    // from cell bound[k] to bound[k + 1].
    std::vector<std::size_t> cellParts(std::size_t parts) const
    {
        std::vector<std::size_t> bound(parts + 1, cells_.size());
        bound[0] = 0;
        for (std::size_t k = 1, at = 0; k < parts; ++k) {
            const std::size_t goal = size() * k / parts;
            while (at < cells_.size() && cells_[at].from < goal)
                ++at;
            bound[k] = at;
        }
        return bound;
    }

private:
    struct TCell {
        std::int64_t key; // row * columns + column
        std::uint32_t from, to;
    };

    // Calls run(first, last) for each row's cells that meet eastings e0..e1
    // and northings n0..n1.
    template <class F>
    void cellsNear(double e0, double n0, double e1, double n1, F run) const
    {
        if (cells_.empty())
            return;
        auto cell = [&](double v, std::int64_t origin, std::int64_t count) {
            return std::int64_t(std::clamp(FastFloor((v - double(origin)) / d_), -1.0, double(count)));
        };
        const std::int64_t r0 = std::max<std::int64_t>(0, cell(e0, minE_, rows_));
        const std::int64_t r1 = std::min<std::int64_t>(rows_ - 1, cell(e1, minE_, rows_));
        const std::int64_t c0 = std::max<std::int64_t>(0, cell(n0, minN_, cols_));
        const std::int64_t c1 = std::min<std::int64_t>(cols_ - 1, cell(n1, minN_, cols_));
        if (r0 > r1 || c0 > c1)
            return;
        auto firstAt = [&](std::int64_t key) {
            return std::size_t(std::lower_bound(cells_.begin(), cells_.end(), key,
                                                [](const TCell& t, std::int64_t v) { return t.key < v; }) -
                               cells_.begin());
        };
        for (std::int64_t r = r0; r <= r1; ++r) {
            const std::size_t first = firstAt(r * cols_ + c0), last = firstAt(r * cols_ + c1 + 1);
            if (first < last)
                run(first, last);
        }
    }

    template <class F, class S = TNoSkip>
    void pairsOf(std::size_t first, std::size_t last, F& join, S skip = S()) const
    {
        // Half of the neighbourhood, every pair of neighbouring cells once:
        // rows (eastings) and columns (northings) further.
        static constexpr int kNeighbours[4][2] = {{-1, 1}, {0, 1}, {1, 0}, {1, 1}};
        const std::int64_t limit = std::int64_t(d_) * d_ + d_; // Round(sqrt(dx² + dy²)) <= d
        // The neighbours' keys grow with the cell's: each is searched on from
        // where the cell before found its own.
        std::size_t from[4] = {};
        for (std::size_t at = first; at < last; ++at) {
            const TCell& cell = cells_[at];
            const std::int64_t r = cell.key / cols_, c = cell.key % cols_;
            const TCell* near[4] = {};
            for (int k = 0; k < 4; ++k) {
                const std::int64_t rr = r + kNeighbours[k][0], cc = c + kNeighbours[k][1];
                if (rr < 0 || rr >= rows_ || cc < 0 || cc >= cols_)
                    continue;
                const std::int64_t key = rr * cols_ + cc;
                std::size_t& f = from[k];
                if (at == first || f >= cells_.size() || cells_[f].key > key)
                    f = std::size_t(std::lower_bound(cells_.begin(), cells_.end(), key,
                                                     [](const TCell& t, std::int64_t v) { return t.key < v; }) -
                                    cells_.begin());
                while (f < cells_.size() && cells_[f].key < key)
                    ++f;
                if (f < cells_.size() && cells_[f].key == key)
                    near[k] = &cells_[f];
            }
            if constexpr (!std::is_same_v<S, TNoSkip>) {
                std::size_t around[5] = {at, kNoCell, kNoCell, kNoCell, kNoCell};
                for (int k = 0; k < 4; ++k)
                    if (near[k])
                        around[k + 1] = std::size_t(near[k] - cells_.data());
                if (skip(at, around))
                    continue;
            }
            for (std::uint32_t i = cell.from; i < cell.to; ++i) {
                // Within a cell every pair is joined, whatever its distance.
                for (std::uint32_t j = i + 1; j < cell.to; ++j)
                    join(i, j);
                const std::int64_t e = e_[i], n = n_[i];
                for (const TCell* there : near) {
                    if (!there)
                        continue;
                    for (std::uint32_t q = there->from; q < there->to; ++q) {
                        const std::int64_t dx = e_[q] - e, dy = n_[q] - n;
                        if (dx * dx + dy * dy <= limit)
                            join(i, q);
                    }
                }
            }
        }
    }

    int d_ = 0;
    std::int64_t minE_ = 0, minN_ = 0, rows_ = 0, cols_ = 0;
    std::vector<std::int32_t> e_, n_;
    std::vector<TCell> cells_;
};

// The strips' positions, found by another run while the count lists the
// discs and squares.
using TPositionsLater = std::shared_future<const TStripPositions*>;

// Calls join(a, b) once for every pair of positions a strip joins.
template <class F>
void ForEachAreaStrip(const TMachine& m, const TAreaOptions& o, F join)
{
    const TStripPositions p(m, o);
    p.pairs([&](std::uint32_t i, std::uint32_t j) { join(p.at(i), p.at(j)); });
}

// The stand the maps show, widened by a crane's reach and more: the
// positions of a stem far from the stand, and positions beyond the widened
// box, take no part in the area.
class TAreaStand {
public:
    explicit TAreaStand(const TMachine& m) : x_(MapBounds(m)) {}
    bool holds(const TStem& s, const TStemCoord& c) const
    {
        return HasMapPosition(s, c) && c.SW99X >= x_.minX - kMargin && c.SW99X <= x_.maxX + kMargin &&
               c.SW99Y >= x_.minY - kMargin && c.SW99Y <= x_.maxY + kMargin;
    }

private:
    static constexpr double kMargin = 500;
    TMachine::TStand x_;
};

// Calls disc(position) for every disc centre.
template <class F>
void ForEachAreaDisc(const TMachine& m, const TAreaOptions& o, F disc)
{
    const TAreaStand stand(m);
    for (const TStem& s : m.stem)
        if (stand.holds(s, s.stemCoord))
            disc(s.stemCoord);
    if (o.inclFelled)
        for (const TStem& s : m.felledStem)
            if (stand.holds(s, s.stemCoord))
                disc(s.stemCoord);
}

// Calls square(easting, northing) for every position square, in the
// felling order.
template <class F>
void ForEachAreaSquare(const TMachine& m, const TAreaOptions& o, F square)
{
    const TAreaStand stand(m);
    for (int entry : m.stemNumArr) {
        const TStem* stem = StemOfEntry(m, entry);
        if (!stem || !stand.holds(*stem, stem->stemCoord))
            continue;
        const TStem& s = *stem;
        if (IsFelledEntry(entry)) {
            if (o.inclFelled)
                square(s.stemCoord.SW99Y, s.stemCoord.SW99X);
            continue;
        }
        if (o.coordCategory == 2) {
            for (const TLog& l : s.log)
                if (stand.holds(s, l.logCoord))
                    square(l.logCoord.SW99Y, l.logCoord.SW99X);
        } else {
            const TStemCoord& c = o.coordCategory == 1 ? s.stemCoordCraneTip : s.stemCoord;
            if (stand.holds(s, c))
                square(c.SW99Y, c.SW99X);
        }
    }
}

// The picture, with positionsOf() giving the strips' positions; the discs
// are drawn meanwhile.
QImage DrawPictureOf(const TMachine& m, const std::function<const TStripPositions&()>& positionsOf,
                     const TAreaGeometry& g, const TAreaOptions& o);

// CountAreaOnTiles, with the strips' positions when the caller has them;
// passCovered: whether the strips of dense cells lying on pixels already
// covered are passed over (the same count either way).
TAreaSquareMetres CountOnTiles(const TMachine& m, const TAreaOptions& o, double pixelsPerMeter, const QImage* picture,
                               const TAreaGeometry* g, int tileSide, const TAreaIslands* islandsOfPicture,
                               const TPositionsLater* given, bool passCovered = true);

} // namespace stemlyx::areaparts
