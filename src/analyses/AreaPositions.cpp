// The strips' positions in their cells, and the runs the area work uses.
#include "analyses/AreaPositions.h"
#include "common/KeyIndex.h"

#include <thread>

namespace stemlyx::areaparts {

std::size_t AreaCountRuns()
{
    static const std::size_t runs = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return runs;
}

TStripPositions::TStripPositions(const TMachine& m, const TAreaOptions& o)
{
    const TMachine::TStand x = MapBounds(m);
    d_ = o.distance;
    if (x.maxX <= 0 || d_ < 1)
        return;
    // Cells of d metres: rows along the easting, columns along the northing.
    minE_ = x.minY;
    minN_ = x.minX;
    rows_ = (std::int64_t(x.maxY) - x.minY) / d_ + 1;
    cols_ = (std::int64_t(x.maxX) - x.minX) / d_ + 1;
    if (rows_ <= 0 || cols_ <= 0)
        return;
    // Equal positions draw the same strips: the first of them is kept.
    struct TAt {
        std::int32_t e, n;
        std::uint32_t cell; // its number, in the order the cells come
    };
    std::vector<TAt> at;
    const std::size_t stems = m.stem.size() + (o.inclFelled ? m.felledStem.size() : 0);
    at.reserve(stems);
    TKeyIndex<std::uint64_t, TKeyHash> seen(stems), cellOf(stems / 4);
    std::vector<std::int64_t> cellKeys; // by number
    auto place = [&](const TStem& s) {
        if (!HasMapPosition(s))
            return;
        const std::int64_t e = Round(s.stemCoord.SW99Y);
        const std::int64_t n = Round(s.stemCoord.SW99X);
        if (e < x.minY || n < x.minX || e > INT32_MAX || n > INT32_MAX)
            return;
        const std::int64_t r = (e - x.minY) / d_, c = (n - x.minX) / d_;
        if (r >= rows_ || c >= cols_)
            return;
        if (!seen.insert((std::uint64_t(e) << 32) | std::uint64_t(n)).second)
            return;
        const std::int64_t key = r * cols_ + c;
        const auto [cell, added] = cellOf.insert(std::uint64_t(key));
        if (added)
            cellKeys.push_back(key);
        at.push_back({std::int32_t(e), std::int32_t(n), cell});
    };
    for (const TStem& s : m.stem)
        place(s);
    if (o.inclFelled)
        for (const TStem& s : m.felledStem)
            place(s);
    // The cells by their keys; each cell's positions in the order they came.
    std::vector<std::uint32_t> byKey(cellKeys.size());
    for (std::uint32_t k = 0; k < byKey.size(); ++k)
        byKey[k] = k;
    std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) { return cellKeys[a] < cellKeys[b]; });
    std::vector<std::uint32_t> first(cellKeys.size() + 1, 0);
    for (const TAt& p : at)
        ++first[p.cell + 1];
    std::vector<std::uint32_t> start(cellKeys.size(), 0);
    cells_.reserve(cellKeys.size());
    std::uint32_t sum = 0;
    for (std::uint32_t k : byKey) {
        start[k] = sum;
        cells_.push_back({cellKeys[k], sum, sum + first[k + 1]});
        sum += first[k + 1];
    }
    e_.resize(at.size());
    n_.resize(at.size());
    for (const TAt& p : at) {
        const std::uint32_t to = start[p.cell]++;
        e_[to] = p.e;
        n_[to] = p.n;
    }
}

} // namespace stemlyx::areaparts
