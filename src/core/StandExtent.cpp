#include "core/StandExtent.h"

#include "common/Numbers.h"
#include "core/ReaderShared.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

namespace stemlyx {

namespace {

// Side of the cells positions are hashed on, metres. Two positions in one
// cell or in cells that touch are always within reach (a 2 x 2 block's
// diagonal, 2 * sqrt(2) * 700 m, is under 2000 m); cells up to kCellSpan
// apart may hold positions within reach, farther ones never do.
constexpr double kCell = 700;
constexpr int kCellSpan = 3;
static_assert(kCell * 2.8285 < kStandReach && kCell * kCellSpan >= kStandReach);
constexpr double kReach2 = kStandReach * kStandReach;
// Side of the squares points are measured from a group apart in, metres.
constexpr double kSnap = 0.25;

struct TCellKey {
    std::int64_t c = 0, r = 0;
    bool operator==(const TCellKey&) const = default;
};

size_t qHash(const TCellKey& k, size_t seed = 0) { return qHashMulti(seed, k.c, k.r); }

TCellKey cellOf(const TGridPoint& p)
{
    return {std::int64_t(std::floor(p.y / kCell)), std::int64_t(std::floor(p.x / kCell))};
}

// The square of the distance from p to box b.
double toBox2(const TGridPoint& p, const TGridBox& b)
{
    const double dx = std::max({0.0, b.minX - p.x, p.x - b.maxX});
    const double dy = std::max({0.0, b.minY - p.y, p.y - b.maxY});
    return dx * dx + dy * dy;
}

double boxGap(const TGridBox& a, const TGridBox& b)
{
    const double dx = std::max({0.0, b.minX - a.maxX, a.minX - b.maxX});
    const double dy = std::max({0.0, b.minY - a.maxY, a.minY - b.maxY});
    return std::hypot(dx, dy);
}

// The largest distance between a point of box a and one of box b.
double boxSpan(const TGridBox& a, const TGridBox& b)
{
    const double dx = std::max(a.maxX - b.minX, b.maxX - a.minX);
    const double dy = std::max(a.maxY - b.minY, b.maxY - a.minY);
    return std::hypot(dx, dy);
}

void widen(TGridBox& box, const TGridBox& by)
{
    if (!by.set)
        return;
    box.widen({by.minX, by.minY});
    box.widen({by.maxX, by.maxY});
}

// Whether a group of k of n positioned points lies far from the stand, the
// largest group holding `largest`.
bool isFar(std::int64_t k, std::int64_t largest, std::int64_t n)
{
    return k < largest && k <= kMaxFarGroup && (k == 1 || k * 100 <= n * kMaxFarShare);
}

// The sides a cell's reach is looked at from: the points to test lie wholly
// beyond the cell on that side, a cell or more away.
enum TSide { kEast, kWest, kNorth, kSouth };

// A point as (along the side, towards the side).
inline double along(const TGridPoint& p, int side) { return side <= kWest ? p.x : p.y; }
inline double towards(const TGridPoint& p, int side)
{
    switch (side) {
    case kEast:
        return p.y;
    case kWest:
        return -p.y;
    case kNorth:
        return p.x;
    default:
        return -p.x;
    }
}

// How far towards the side the reach of a point at (u, v) goes at `at`.
inline double arc(double u, double v, double at)
{
    const double d = at - u;
    return v + std::sqrt(std::max(0.0, kReach2 - d * d));
}

// The frontier of a cell's reach towards one side: for every place along
// the side, the point whose reach goes farthest there. A point beyond the
// cell on that side is within reach of the cell if and only if it is within
// reach of the frontier's point at its place, so each point is tested once,
// however many points lie just out of reach. Reaches of one radius cross at
// most once, so each point owns one piece, in the order of the points along
// the side.
struct TFrontier {
    std::size_t built = 0;  // points of the cell when built
    bool set = false;
    std::vector<double> from, u, v;  // per piece: where it starts, its point

    void build(const std::vector<TGridPoint>& points, const std::vector<int>& members, int side)
    {
        std::vector<std::pair<double, double>> uv;
        uv.reserve(members.size());
        for (const int i : members)
            uv.emplace_back(along(points[std::size_t(i)], side), towards(points[std::size_t(i)], side));
        std::sort(uv.begin(), uv.end(), [](const auto& a, const auto& b) {
            return a.first < b.first || (a.first == b.first && a.second > b.second);
        });
        from.clear();
        u.clear();
        v.clear();
        for (const auto& [cu, cv] : uv) {
            // Of points at one place the farthest towards the side reaches
            // farthest everywhere.
            if (!u.empty() && u.back() == cu)
                continue;
            const double lo = cu - kStandReach;
            double start = lo;
            while (!u.empty()) {
                const double tu = u.back(), tv = v.back(), ts = from.back(), te = tu + kStandReach;
                if (te <= lo)
                    break;
                // The new reach gains on the last one all along.
                const double s = std::max(lo, ts);
                if (arc(cu, cv, s) >= arc(tu, tv, s)) {
                    if (s > ts)
                        break;
                    from.pop_back();
                    u.pop_back();
                    v.pop_back();
                    continue;
                }
                if (arc(cu, cv, te) < arc(tu, tv, te)) {
                    start = te;
                    break;
                }
                double a = s, b = te;
                for (int k = 0; k < 200; ++k) {
                    const double mid = a + (b - a) / 2;
                    if (mid <= a || mid >= b)
                        break;
                    (arc(cu, cv, mid) >= arc(tu, tv, mid) ? b : a) = mid;
                }
                start = b;
                break;
            }
            from.push_back(start);
            u.push_back(cu);
            v.push_back(cv);
        }
        built = members.size();
        set = true;
    }

    // Whether p, beyond the cell on the side, is within reach of a point of it.
    bool reaches(const TGridPoint& p, int side) const
    {
        const double pu = along(p, side), pv = towards(p, side);
        const std::ptrdiff_t k = std::upper_bound(from.begin(), from.end(), pu) - from.begin() - 1;
        // The pieces beside it too, against rounding where two pieces meet.
        const std::ptrdiff_t last = std::ptrdiff_t(u.size()) - 1;
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, k - 1); j <= std::min(last, k + 1); ++j) {
            const double du = pu - u[std::size_t(j)], dv = pv - v[std::size_t(j)];
            if (du * du + dv * dv <= kReach2)
                return true;
        }
        return false;
    }
};

// The points kept in the stand, for the nearest one to a point apart: a
// tree of boxes halved along their longer side. The search passes over
// boxes not nearer than the nearest found by more than kNearSlack, so a
// distance comes within that of the exact one however many points lie at
// nearly the same distance.
class TNearest {
public:
    static constexpr double kNearSlack = 0.25;

    TNearest(std::vector<TGridPoint> points, std::vector<int> groups)
    {
        items_.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            items_.push_back({points[i], groups[i]});
        if (!items_.empty()) {
            nodes_.reserve(2 * items_.size() / kLeaf + 2);
            build(0, int(items_.size()));
        }
    }

    // Lowers `best` to the distance from p to the nearest point of a group
    // other than `group`.
    void nearest(const TGridPoint& p, int group, double& best) const
    {
        if (!nodes_.empty())
            search(0, p, group, best);
    }

private:
    static constexpr int kLeaf = 8;
    struct TItem {
        TGridPoint p;
        int group;
    };
    struct TNode {
        TGridBox box;
        int from = 0, to = 0, low = -1, high = -1;
        int group = -1;  // of all its points, -1 when they differ
    };

    int build(int from, int to)
    {
        const int at = int(nodes_.size());
        nodes_.emplace_back();
        TGridBox box;
        int group = items_[std::size_t(from)].group;
        for (int i = from; i < to; ++i) {
            box.widen(items_[std::size_t(i)].p);
            if (items_[std::size_t(i)].group != group)
                group = -1;
        }
        int low = -1, high = -1;
        if (to - from > kLeaf) {
            const bool alongX = box.maxX - box.minX >= box.maxY - box.minY;
            const int mid = from + (to - from) / 2;
            std::nth_element(items_.begin() + from, items_.begin() + mid, items_.begin() + to,
                             [alongX](const TItem& a, const TItem& b) { return alongX ? a.p.x < b.p.x : a.p.y < b.p.y; });
            low = build(from, mid);
            high = build(mid, to);
        }
        TNode& n = nodes_[std::size_t(at)];
        n.box = box;
        n.from = from;
        n.to = to;
        n.low = low;
        n.high = high;
        n.group = group;
        return at;
    }

    void search(int at, const TGridPoint& p, int group, double& best) const
    {
        const TNode& n = nodes_[std::size_t(at)];
        if (n.group >= 0 && n.group == group)
            return;
        const double bound = best - kNearSlack;
        if (bound <= 0 || toBox2(p, n.box) >= bound * bound)
            return;
        if (n.low < 0) {
            double best2 = best * best;
            for (int i = n.from; i < n.to; ++i) {
                const TItem& t = items_[std::size_t(i)];
                const double dx = t.p.x - p.x, dy = t.p.y - p.y, d2 = dx * dx + dy * dy;
                if (t.group != group && d2 < best2) {
                    best2 = d2;
                    best = std::sqrt(d2);
                }
            }
            return;
        }
        const double low = toBox2(p, nodes_[std::size_t(n.low)].box), high = toBox2(p, nodes_[std::size_t(n.high)].box);
        search(low <= high ? n.low : n.high, p, group, best);
        search(low <= high ? n.high : n.low, p, group, best);
    }

    std::vector<TItem> items_;
    std::vector<TNode> nodes_;
};

TMachine::TStand recorded(const TMachine& m)
{
    TMachine::TStand s;
    s.minX = m.minX;
    s.maxX = m.maxX;
    s.minY = m.minY;
    s.maxY = m.maxY;
    s.minRT90X = m.minRT90X;
    s.minRT90Y = m.minRT90Y;
    return s;
}

// Latitude and longitude as read but no grid position: the projection failed.
bool unprojected(const TStemCoord& c) { return !HasGridPosition(c) && (c.lat != 0 || c.long_ != 0); }

// Great-circle distance, metres.
double onSphere(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double rad = 3.14159265358979323846 / 180, earth = 6371000;
    const double a = std::sin((lat2 - lat1) * rad / 2), b = std::sin((lon2 - lon1) * rad / 2);
    const double h = a * a + std::cos(lat1 * rad) * std::cos(lat2 * rad) * b * b;
    return 2 * earth * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace

void TGridBox::widen(const TGridPoint& p)
{
    if (!set) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        set = true;
        return;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
}

// ---- the groups ------------------------------------------------------------------

// All points of a cell are in one group, so the groups are groups of cells.
struct TReachGroups::TData {
    struct TCell {
        TCellKey key;
        std::vector<int> members;  // its points, in the order they came
        TGridBox box;
        TFrontier frontier[4];
        // As the root of its group:
        int parent = 0, stems = 0, first = 0;
        TGridBox groupBox;
        // The set being added: its points before it; the set's number.
        std::size_t before = 0;
        std::uint64_t touched = 0;
    };
    std::vector<TGridPoint> points;
    std::vector<int> cellOfPoint;
    QHash<TCellKey, int> index;
    std::vector<TCell> cells;
    std::uint64_t sets = 0;
    int largest = 0;
    // The box of the groups over kMaxFarGroup points: never far, and never
    // smaller as points come.
    TGridBox bigBox;

    int find(int c)
    {
        while (cells[std::size_t(c)].parent != c) {
            TCell& cell = cells[std::size_t(c)];
            cell.parent = cells[std::size_t(cell.parent)].parent;
            c = cell.parent;
        }
        return c;
    }

    void grew(TCell& root)
    {
        largest = std::max(largest, root.stems);
        if (root.stems > kMaxFarGroup)
            widen(bigBox, root.groupBox);
    }

    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (cells[std::size_t(a)].stems < cells[std::size_t(b)].stems)
            std::swap(a, b);
        TCell& root = cells[std::size_t(a)];
        TCell& other = cells[std::size_t(b)];
        other.parent = a;
        root.stems += other.stems;
        root.first = std::min(root.first, other.first);
        widen(root.groupBox, other.groupBox);
        grew(root);
    }

    // Whether the points of cell x from `from` on and a point of cell y are
    // within reach; y lies (dc, dr) cells from x, not touching it.
    bool withinReach(int x, std::size_t from, int y, std::int64_t dc, std::int64_t dr)
    {
        TCell& cx = cells[std::size_t(x)];
        TCell& cy = cells[std::size_t(y)];
        // The side of y that x lies on.
        const int side = std::abs(dc) >= 2 ? (dc < 0 ? kEast : kWest) : (dr < 0 ? kNorth : kSouth);
        TFrontier& f = cy.frontier[side];
        if (!f.set || f.built != cy.members.size())
            f.build(points, cy.members, side);
        for (std::size_t k = from; k < cx.members.size(); ++k) {
            const TGridPoint& p = points[std::size_t(cx.members[k])];
            if (toBox2(p, cy.box) <= kReach2 && f.reaches(p, side))
                return true;
        }
        return false;
    }

    void add(const std::vector<TGridPoint>& batch)
    {
        const std::uint64_t set = ++sets;
        std::vector<int> touched;
        TCellKey lastKey;
        int lastCell = -1;
        // Room grows by doubling, so that many small sets stay linear.
        if (points.capacity() < points.size() + batch.size()) {
            points.reserve(std::max(points.size() + batch.size(), 2 * points.capacity()));
            cellOfPoint.reserve(points.capacity());
        }
        for (const TGridPoint& p : batch) {
            const int i = int(points.size());
            points.push_back(p);
            // Points in felling order mostly stay in the cell of the one before.
            const TCellKey k = cellOf(p);
            if (lastCell < 0 || !(k == lastKey)) {
                auto it = index.constFind(k);
                if (it == index.constEnd()) {
                    it = index.insert(k, int(cells.size()));
                    cells.emplace_back();
                    TCell& c = cells.back();
                    c.key = k;
                    c.parent = *it;
                    c.first = i;
                }
                lastKey = k;
                lastCell = *it;
            }
            cellOfPoint.push_back(lastCell);
            TCell& c = cells[std::size_t(lastCell)];
            if (c.touched != set) {
                c.touched = set;
                c.before = c.members.size();
                touched.push_back(lastCell);
            }
            c.members.push_back(i);
            c.box.widen(p);
            TCell& root = cells[std::size_t(find(lastCell))];
            ++root.stems;
            root.groupBox.widen(p);
            grew(root);
        }
        // Each pair of cells near each other once, from a cell of this set;
        // pairs of older cells were joined or parted before.
        for (const int x : touched) {
            const TCellKey kx = cells[std::size_t(x)].key;
            for (std::int64_t dc = -kCellSpan; dc <= kCellSpan; ++dc)
                for (std::int64_t dr = -kCellSpan; dr <= kCellSpan; ++dr) {
                    if (dc == 0 && dr == 0)
                        continue;
                    const auto it = index.constFind({kx.c + dc, kx.r + dr});
                    if (it == index.constEnd())
                        continue;
                    const int y = *it;
                    const bool both = cells[std::size_t(y)].touched == set;
                    if (both && y < x)
                        continue;
                    if (std::abs(dc) <= 1 && std::abs(dr) <= 1) {
                        join(x, y);
                        continue;
                    }
                    if (find(x) == find(y) || boxGap(cells[std::size_t(x)].box, cells[std::size_t(y)].box) > kStandReach)
                        continue;
                    // With new points on both sides every pair is looked
                    // at, else those of the new points.
                    if (boxSpan(cells[std::size_t(x)].box, cells[std::size_t(y)].box) <= kStandReach ||
                        withinReach(x, both ? 0 : cells[std::size_t(x)].before, y, dc, dr))
                        join(x, y);
                }
        }
    }
};

TReachGroups::TReachGroups() : d_(std::make_unique<TData>()) {}
TReachGroups::~TReachGroups() = default;
TReachGroups::TReachGroups(TReachGroups&&) noexcept = default;
TReachGroups& TReachGroups::operator=(TReachGroups&&) noexcept = default;

void TReachGroups::add(const std::vector<TGridPoint>& points) { d_->add(points); }
int TReachGroups::groupOf(std::size_t i) { return d_->find(d_->cellOfPoint[i]); }
int TReachGroups::stems(int group) const { return d_->cells[std::size_t(group)].stems; }
int TReachGroups::firstOf(int group) const { return d_->cells[std::size_t(group)].first; }

TGridBox TReachGroups::standBox()
{
    const std::int64_t n = std::int64_t(d_->points.size());
    // With a group over kMaxFarGroup points and enough points in all, every
    // smaller group is far.
    if (d_->largest > kMaxFarGroup && kMaxFarGroup * 100 <= n * kMaxFarShare)
        return d_->bigBox;
    TGridBox box;
    for (std::size_t c = 0; c < d_->cells.size(); ++c) {
        const TData::TCell& cell = d_->cells[c];
        if (cell.parent == int(c) && !isFar(cell.stems, d_->largest, n))
            widen(box, cell.groupBox);
    }
    return box;
}

TStandSplit SplitStand(const std::vector<TGridPoint>& points)
{
    const std::size_t n = points.size();
    TStandSplit split;
    split.far.assign(n, 0);
    if (n < 2)
        return split;
    TReachGroups groups;
    groups.add(points);

    // The stand is the first of the largest groups.
    std::vector<int> root(n);
    int stand = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const int r = root[i] = groups.groupOf(i);
        if (stand < 0 || groups.stems(r) > groups.stems(stand) ||
            (groups.stems(r) == groups.stems(stand) && groups.firstOf(r) < groups.firstOf(stand)))
            stand = r;
    }
    const std::int64_t largest = groups.stems(stand);
    QHash<int, int> groupOf; // index into apart, by root
    for (std::size_t i = 0; i < n; ++i) {
        const int r = root[i];
        if (r == stand)
            continue;
        auto it = groupOf.constFind(r);
        if (it == groupOf.constEnd()) {
            it = groupOf.insert(r, int(split.apart.size()));
            TApartGroup g;
            const std::int64_t k = groups.stems(r);
            g.far = isFar(k, largest, std::int64_t(n));
            g.equal = k == largest;
            g.distance = std::numeric_limits<double>::max();
            split.apart.push_back(std::move(g));
        }
        TApartGroup& g = split.apart[std::size_t(*it)];
        g.points.push_back(int(i));
        split.far[i] = g.far;
    }
    if (split.apart.empty())
        return split;

    // Each group's distance to the nearest point kept outside it.
    std::vector<TGridPoint> kept;
    std::vector<int> keptGroup;
    for (std::size_t i = 0; i < n; ++i)
        if (!split.far[i]) {
            kept.push_back(points[i]);
            keptGroup.push_back(root[i]);
        }
    std::size_t asked = 0;
    for (const TApartGroup& g : split.apart)
        asked += g.points.size();
    // A few points are measured against every kept one.
    constexpr std::size_t kFewAsked = 16;
    if (asked <= kFewAsked) {
        for (TApartGroup& g : split.apart) {
            double nearest2 = std::numeric_limits<double>::max();
            for (const int i : g.points) {
                const TGridPoint& p = points[std::size_t(i)];
                for (std::size_t k = 0; k < kept.size(); ++k) {
                    const double dx = kept[k].x - p.x, dy = kept[k].y - p.y;
                    if (keptGroup[k] != root[std::size_t(i)])
                        nearest2 = std::min(nearest2, dx * dx + dy * dy);
                }
            }
            g.distance = std::sqrt(nearest2);
        }
        return split;
    }
    // The points of a square of kSnap are measured once, as its centre:
    // points on a line then count by its length, not by their number. Both
    // ends of a distance move by up to kSnap / sqrt(2), so with the search's
    // slack it comes within 0.6 m of the exact one. Groups lie too far apart
    // to share a square.
    struct TSnap {
        std::int64_t x = 0, y = 0;
        bool operator==(const TSnap&) const = default;
        static TSnap of(const TGridPoint& p) { return {std::llround(p.x / kSnap), std::llround(p.y / kSnap)}; }
        TGridPoint centre() const { return {double(x) * kSnap, double(y) * kSnap}; }
    };
    struct TSnapHash {
        std::size_t operator()(const TSnap& s) const noexcept { return qHashMulti(0, s.x, s.y); }
    };
    std::unordered_set<TSnap, TSnapHash> seen;
    seen.reserve(kept.size());
    std::vector<TGridPoint> snapped;
    std::vector<int> snappedGroup;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const TSnap s = TSnap::of(kept[k]);
        if (seen.insert(s).second) {
            snapped.push_back(s.centre());
            snappedGroup.push_back(keptGroup[k]);
        }
    }
    const TNearest nearest(std::move(snapped), std::move(snappedGroup));
    seen.clear();
    for (TApartGroup& g : split.apart)
        for (const int i : g.points)
            if (const TSnap s = TSnap::of(points[std::size_t(i)]); seen.insert(s).second)
                nearest.nearest(s.centre(), root[std::size_t(i)], g.distance);
    return split;
}

std::vector<char> FarFromStand(const std::vector<TGridPoint>& points) { return SplitStand(points).far; }

TGridBox StandBox(const std::vector<TGridPoint>& points)
{
    TReachGroups groups;
    groups.add(points);
    return groups.standBox();
}

TStandPoints StandPointsOf(const TMachine& m)
{
    TStandPoints p;
    const std::size_t n = m.stemNumArr.size(), stems = m.stem.size() + m.felledStem.size();
    p.points.reserve(stems);
    p.stems.reserve(stems);
    p.order.reserve(stems);
    auto add = [&](const TStem& s, std::size_t order) {
        if (!HasGridPosition(s.stemCoord))
            return;
        p.points.push_back({s.stemCoord.SW99X, s.stemCoord.SW99Y});
        p.stems.push_back(&s);
        p.order.push_back(order);
    };
    // By felling order; an entry listed twice counts once.
    std::vector<char> listed(stems, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int e = m.stemNumArr[i];
        const TStem* s = StemOfEntry(m, e);
        if (!s)
            continue;
        const std::size_t at = IsFelledEntry(e) ? m.stem.size() + std::size_t(FelledIndex(e)) : std::size_t(e);
        if (std::exchange(listed[at], 1))
            continue;
        add(*s, i);
    }
    p.listed = p.points.size();
    for (std::size_t k = 0; k < stems; ++k)
        if (!listed[k])
            add(k < m.stem.size() ? m.stem[k] : m.felledStem[k - m.stem.size()], n);
    return p;
}

namespace {

// The stand's box, or the recorded extent when no point gave one.
TGridBox orRecorded(TGridBox box, const TMachine& m)
{
    if (!box.set && m.maxX > 0) {
        box.widen({double(m.minX), double(m.minY)});
        box.widen({double(m.maxX), double(m.maxY)});
    }
    return box;
}

} // namespace

TGridBox StandBoxOf(const TMachine& m) { return orRecorded(StandBox(StandPointsOf(m).points), m); }

bool NoUsablePosition(const TMachine& m)
{
    bool recorded = false;
    for (const int entry : m.stemNumArr) {
        const TStem* s = StemOfEntry(m, entry);
        if (!s)
            continue;
        if (HasGridPosition(s->stemCoord))
            return false;
        recorded = recorded || s->stemCoord.lat != 0 || s->stemCoord.long_ != 0;
    }
    return recorded;
}

std::vector<TFarPosition> FindStand(TMachine& m, std::vector<TFarGroup>* groups)
{
    std::vector<TFarPosition> far;
    const std::size_t n = m.stemNumArr.size();
    TStandPoints stand = StandPointsOf(m);
    stand.points.resize(stand.listed);
    const std::vector<TGridPoint>& points = stand.points;
    const std::vector<std::size_t>& orderOf = stand.order;
    std::vector<const TStemCoord*> pos(n, nullptr);
    for (std::size_t k = 0; k < points.size(); ++k)
        pos[orderOf[k]] = &stand.stems[k]->stemCoord;
    const TStandSplit split = SplitStand(points);
    const std::vector<char>& farPoint = split.far;
    if (groups) {
        groups->clear();
        for (const TApartGroup& g : split.apart) {
            TFarGroup fg;
            fg.distance = g.distance;
            fg.leftOut = g.far;
            fg.equal = g.equal;
            for (const int k : g.points)
                fg.stemKeys.push_back(stand.stems[std::size_t(k)]->stemKey);
            groups->push_back(std::move(fg));
        }
    }
    // The decision by stem: every map reads it.
    for (TStem& s : m.stem)
        s.farFromStand = false;
    for (TStem& s : m.felledStem)
        s.farFromStand = false;
    std::vector<char> farPos(n, 0);
    // Each far position's distance, that of its group.
    std::vector<double> farDistance(n, 0);
    for (const TApartGroup& g : split.apart)
        for (const int k : g.points)
            farDistance[orderOf[std::size_t(k)]] = g.distance;
    for (std::size_t k = 0; k < points.size(); ++k)
        if (farPoint[k]) {
            farPos[orderOf[k]] = true;
            const int e = m.stemNumArr[orderOf[k]];
            (IsFelledEntry(e) ? m.felledStem[std::size_t(FelledIndex(e))] : m.stem[std::size_t(e)]).farFromStand = true;
        }

    // The extent of the positions kept, never of one the rule did not see.
    TMachine part;
    for (std::size_t i = 0; i < n; ++i)
        if (pos[i] && !farPos[i])
            reading::WidenExtent(part, *pos[i]);
    m.stand = part.maxX > 0 ? recorded(part) : recorded(m);
    m.stand.set = true;

    // The positions kept, for the parts joined onto their stems.
    std::optional<TNearest> kept;
    auto nearestKept = [&](const TGridPoint& p) {
        if (!kept) {
            std::vector<TGridPoint> keptPoints;
            keptPoints.reserve(points.size());
            for (std::size_t k = 0; k < points.size(); ++k)
                if (!farPoint[k])
                    keptPoints.push_back(points[k]);
            kept.emplace(keptPoints, std::vector<int>(keptPoints.size(), 0));
        }
        double best = std::numeric_limits<double>::infinity();
        kept->nearest(p, -1, best);
        return best;
    };

    // The far positions, the impossible ones and the failed projections, in
    // felling order.
    const TStemCoord* reference = nullptr;
    for (std::size_t i = 0; i < n && !reference; ++i)
        if (pos[i] && !farPos[i])
            reference = pos[i];
    for (std::size_t i = 0; i < n; ++i) {
        // A position in the stand needs no look at its stem, but for the
        // parts joined onto it.
        if (pos[i] && !farPos[i]) {
            const TStem* s = StemOfEntry(m, m.stemNumArr[i]);
            for (const TJoinedPosition& j : s->joinedPositions) {
                if (!HasGridPosition(j.coord))
                    continue;
                // Near its own stem, which is kept, a part is in the stand
                // whatever the search of the kept positions would find.
                const double dx = j.coord.SW99X - pos[i]->SW99X, dy = j.coord.SW99Y - pos[i]->SW99Y;
                if (std::sqrt(dx * dx + dy * dy) + TNearest::kNearSlack <= kStandReach)
                    continue;
                const double d = nearestKept({j.coord.SW99X, j.coord.SW99Y});
                if (!(d > kStandReach))
                    continue;
                TFarPosition f;
                f.order = int(i);
                f.stemKey = j.stemKey;
                f.distance = d;
                f.lat = j.coord.lat;
                f.lon = j.coord.long_;
                f.continuation = true;
                f.continues = s->stemKey;
                far.push_back(f);
            }
            continue;
        }
        const TStem* s = StemOfEntry(m, m.stemNumArr[i]);
        if (!s)
            continue;
        TFarPosition f;
        f.order = int(i);
        f.stemKey = s->stemKey;
        f.lat = s->stemCoord.lat;
        f.lon = s->stemCoord.long_;
        if (farPos[i]) {
            f.distance = farDistance[i];
        } else if (!pos[i] && !IsGeodetic(f.lat, f.lon)) {
            f.impossible = true;
            f.altitudeNoNumber = s->stemCoord.altitudeNoNumber;
        } else if (reference && unprojected(s->stemCoord)) {
            f.unprojected = true;
            f.distance = onSphere(s->stemCoord.lat, s->stemCoord.long_, reference->lat, reference->long_);
        } else {
            continue;
        }
        far.push_back(f);
    }
    return far;
}

TAggregateStand::TSeen TAggregateStand::seen(const TMachine& m)
{
    return {m.stem.size(), m.felledStem.size(), m.minX, m.maxX, m.minY, m.maxY};
}

void TAggregateStand::settle(const TMachine& m)
{
    box = orRecorded(groups_.standBox(), m);
    seen_ = seen(m);
}

const TGridBox& TAggregateStand::of(const TMachine& m)
{
    if (!known_ || !(seen_ == seen(m))) {
        groups_ = TReachGroups();
        groups_.add(StandPointsOf(m).points);
        known_ = true;
        settle(m);
    }
    checked_ = true;
    return box;
}

void TAggregateStand::take(const TMachine& m)
{
    // The stems a file checked against the stand as it was added to m join
    // its groups; after any other change the stand is found again.
    if (known_ && checked_ && m.stem.size() >= seen_.stems && m.felledStem.size() >= seen_.felled) {
        std::vector<TGridPoint> added;
        added.reserve(m.stem.size() - seen_.stems + m.felledStem.size() - seen_.felled);
        auto add = [&](const std::vector<TStem>& stems, std::size_t from) {
            for (std::size_t k = from; k < stems.size(); ++k)
                if (HasGridPosition(stems[k].stemCoord))
                    added.push_back({stems[k].stemCoord.SW99X, stems[k].stemCoord.SW99Y});
        };
        add(m.stem, seen_.stems);
        add(m.felledStem, seen_.felled);
        groups_.add(added);
        settle(m);
    }
    checked_ = false;
}

TMachine::TStand MapBounds(const TMachine& m) { return m.stand.set ? m.stand : recorded(m); }

QString FarPositionText(const TFarPosition& f, bool swedish)
{
    QString text;
    if (f.altitudeNoNumber)
        text = swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen): höjden är inget tal; stammen "
                                        "räknas som en stam utan koordinater.")
                       : QStringLiteral("Stem %1 (no. %2 in the felling order): the altitude is no number; the stem "
                                        "counts as one without coordinates.");
    else if (f.impossible)
        text = swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen): latitud %3 och longitud %4 är ingen "
                                        "position; stammen räknas som en stam utan koordinater.")
                       : QStringLiteral("Stem %1 (no. %2 in the felling order): latitude %3 and longitude %4 are no "
                                        "position; the stem counts as one without coordinates.");
    else if (f.unprojected)
        text = swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen): positionen kan inte visas i "
                                        "kartans koordinatsystem, %3 km från beståndet; den visas inte på kartorna.")
                       : QStringLiteral("Stem %1 (no. %2 in the felling order): its position cannot be shown in the "
                                        "map's grid, %3 km from the stand; it is left out of the maps.");
    else if (f.continuation)
        return (swedish ? QStringLiteral("Stam %1 (fortsättning på stam %2, nr %3 i avverkningsordningen) ligger %4 km "
                                         "från beståndet; positionen visas inte på kartorna.")
                        : QStringLiteral("Stem %1 (the continuation of stem %2, no. %3 in the felling order) lies %4 km "
                                         "from the stand; its position is left out of the maps."))
            .arg(f.stemKey)
            .arg(f.continues)
            .arg(f.order + 1)
            .arg(FloatToStr(Round(f.distance / 100) / 10.0));
    else
        text = swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen) ligger %3 km från beståndet; "
                                        "den visas inte på kartorna.")
                       : QStringLiteral("Stem %1 (no. %2 in the felling order) lies %3 km from the stand; it is left "
                                        "out of the maps.");
    text = text.arg(f.stemKey).arg(f.order + 1);
    if (f.altitudeNoNumber)
        return text;
    if (f.impossible)
        return text.arg(FloatToStr(f.lat), FloatToStr(f.lon));
    return text.arg(FloatToStr(Round(f.distance / 100) / 10.0));
}

QString FarGroupText(const TFarGroup& g, bool swedish)
{
    QStringList keys;
    for (std::size_t i = 0; i < g.stemKeys.size() && i < std::size_t(kMaxFarGroup); ++i)
        keys << QString::number(g.stemKeys[i]);
    QString list = keys.join(QStringLiteral(", "));
    if (g.stemKeys.size() > std::size_t(kMaxFarGroup))
        list += (swedish ? QStringLiteral(" och %1 till") : QStringLiteral(" and %1 more"))
                    .arg(g.stemKeys.size() - std::size_t(kMaxFarGroup));
    const QString km = FloatToStr(Round(g.distance / 100) / 10.0);
    const bool one = g.stemKeys.size() == 1;
    const QString count = QString::number(g.stemKeys.size());
    QString text;
    if (swedish)
        text = (one ? QStringLiteral("1 stam (StemKey %2) ligger %3 km från beståndet; ")
                    : QStringLiteral("%1 stammar (StemKey %2) ligger %3 km från beståndet; ")) +
               (g.leftOut ? (one ? QStringLiteral("den visas inte på kartorna.") : QStringLiteral("de visas inte på kartorna."))
                : g.equal ? QStringLiteral("grupperna är lika stora, så ingen av dem lämnas utanför; gruppen visas på "
                                           "kartorna.")
                          : QStringLiteral("gruppen är för stor för att lämnas utanför och visas på kartorna."));
    else
        text = (one ? QStringLiteral("1 stem (StemKey %2) lies %3 km from the stand; ")
                    : QStringLiteral("%1 stems (StemKey %2) lie %3 km from the stand; ")) +
               (g.leftOut ? QStringLiteral("left out of the maps.")
                : g.equal ? QStringLiteral("the groups are of equal size, so none is left out; the group is shown on "
                                           "the maps.")
                          : QStringLiteral("the group is too large to leave out and is shown on the maps."));
    return one ? text.arg(list, km) : text.arg(count, list, km);
}

QString NoUsablePositionText(bool swedish)
{
    return swedish ? QStringLiteral("Ingen stam har en användbar position; kartorna visas inte.")
                   : QStringLiteral("No stem has a usable position; the maps are not shown.");
}

namespace {

// A file's text in quotes for a log line: control characters as blanks, a
// long text cut after kMaxQuoted characters.
QString QuotedFileText(const QString& text)
{
    constexpr qsizetype kMaxQuoted = 40;
    QString t = text.left(kMaxQuoted);
    if (text.size() > kMaxQuoted && t.back().isHighSurrogate())
        t.chop(1);
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    if (text.size() > kMaxQuoted)
        t += QChar(0x2026);
    return u'"' + t + u'"';
}

} // namespace

QStringList TrackPointsWithoutPositionText(const std::vector<TTrackData>& points, std::size_t from, bool swedish)
{
    QStringList lines;
    std::size_t more = 0;
    for (std::size_t i = from; i < points.size(); ++i) {
        const TTrackData& t = points[i];
        if (HasTrackPosition(t))
            continue;
        if (lines.size() >= kMaxFarGroup) {
            ++more;
            continue;
        }
        QString point = (swedish ? QStringLiteral("Spårpunkt %1") : QStringLiteral("Tracking point %1")).arg(i + 1);
        if (t.TrackingKey >= 0)
            point += QStringLiteral(" (TrackingKey %1)").arg(t.TrackingKey);
        QString why;
        if (t.LatitudeAbsent || t.LongitudeAbsent)
            why = t.LatitudeAbsent && t.LongitudeAbsent
                      ? (swedish ? QStringLiteral("latitud och longitud saknas")
                                 : QStringLiteral("the latitude and longitude are missing"))
                  : t.LatitudeAbsent ? (swedish ? QStringLiteral("latitud saknas") : QStringLiteral("the latitude is missing"))
                                     : (swedish ? QStringLiteral("longitud saknas")
                                                : QStringLiteral("the longitude is missing"));
        else if (!IsGeodetic(t.Latitude, t.Longitude))
            why = (swedish ? QStringLiteral("latitud %1 och longitud %2 är ingen position")
                           : QStringLiteral("latitude %1 and longitude %2 are no position"))
                      .arg(QuotedFileText(t.LatitudeText), QuotedFileText(t.LongitudeText));
        else if (!std::isfinite(t.Altitude))
            why = (swedish ? QStringLiteral("höjden %1 är inget tal") : QStringLiteral("the altitude %1 is no number"))
                      .arg(QuotedFileText(t.AltitudeText));
        else
            why = swedish ? QStringLiteral("positionen kan inte visas i kartans koordinatsystem")
                          : QStringLiteral("its position cannot be shown in the map's grid");
        lines << point + QStringLiteral(": ") + why +
                     (swedish ? QStringLiteral("; punkten visas inte på kartorna och exporteras inte.")
                              : QStringLiteral("; the point is left out of the maps and the tracking export."));
    }
    if (more > 0)
        lines << (swedish ? QStringLiteral("%1 spårpunkter till saknar position; de visas inte på kartorna och "
                                           "exporteras inte.")
                          : QStringLiteral("%1 more tracking points have no position; they are left out of the maps "
                                           "and the tracking export."))
                     .arg(more);
    return lines;
}

QString MergedFileText(int distance, bool swedish)
{
    return (swedish ? QStringLiteral("Filen läses in: dess bestånd ligger %1 m från beståndet som redan lästs in "
                                     "(högst %2 m per axel).")
                    : QStringLiteral("File read: its stand lies %1 m from the stand already read (at most %2 m along "
                                     "each axis)."))
        .arg(distance)
        .arg(SaturatedInt(Round(kMergeLimit)));
}

} // namespace stemlyx
