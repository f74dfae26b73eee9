#include "core/StandExtent.h"

#include "common/Numbers.h"
#include "core/ReaderShared.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace stemlyx {

namespace {

// Side of the cells positions are hashed on, metres. Two positions in one
// cell or in cells that touch are always within reach (a 2 x 2 block's
// diagonal, 2 * sqrt(2) * 700 m, is under 2000 m); cells up to kCellSpan
// apart may hold positions within reach, farther ones never do.
constexpr double kCell = 700;
constexpr int kCellSpan = 3;
static_assert(kCell * 2.8285 < kStandReach && kCell * kCellSpan >= kStandReach);

struct TCellKey {
    std::int64_t c = 0, r = 0;
    bool operator==(const TCellKey&) const = default;
};

size_t qHash(const TCellKey& k, size_t seed = 0) { return qHashMulti(seed, k.c, k.r); }

TCellKey cellOf(const TGridPoint& p)
{
    return {std::int64_t(std::floor(p.y / kCell)), std::int64_t(std::floor(p.x / kCell))};
}

class TGroups {
public:
    explicit TGroups(std::size_t n) : parent_(n)
    {
        for (std::size_t i = 0; i < n; ++i)
            parent_[i] = int(i);
    }
    int find(int i)
    {
        while (parent_[std::size_t(i)] != i) {
            parent_[std::size_t(i)] = parent_[std::size_t(parent_[std::size_t(i)])];
            i = parent_[std::size_t(i)];
        }
        return i;
    }
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent_[std::size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> parent_;
};

double toBox(const TGridPoint& p, const TGridBox& b)
{
    const double dx = std::max({0.0, b.minX - p.x, p.x - b.maxX});
    const double dy = std::max({0.0, b.minY - p.y, p.y - b.maxY});
    return std::hypot(dx, dy);
}

double boxGap(const TGridBox& a, const TGridBox& b)
{
    const double dx = std::max({0.0, b.minX - a.maxX, a.minX - b.maxX});
    const double dy = std::max({0.0, b.minY - a.maxY, a.minY - b.maxY});
    return std::hypot(dx, dy);
}

// Latitude and longitude as read but no grid position: the projection failed.
bool unprojected(const TStemCoord& c) { return !HasGridPosition(c) && (c.lat != 0 || c.long_ != 0); }

double toBox(const TStemCoord& c, const TMachine::TStand& s)
{
    const double dx = std::max({0.0, s.minY - c.SW99Y, c.SW99Y - s.maxY});
    const double dy = std::max({0.0, s.minX - c.SW99X, c.SW99X - s.maxX});
    return std::hypot(dx, dy);
}

// Great-circle distance, metres.
double onSphere(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double rad = 3.14159265358979323846 / 180, earth = 6371000;
    const double a = std::sin((lat2 - lat1) * rad / 2), b = std::sin((lon2 - lon1) * rad / 2);
    const double h = a * a + std::cos(lat1 * rad) * std::cos(lat2 * rad) * b * b;
    return 2 * earth * std::asin(std::min(1.0, std::sqrt(h)));
}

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

std::vector<char> FarFromStand(const std::vector<TGridPoint>& points)
{
    const std::size_t n = points.size();
    std::vector<char> far(n, 0);
    if (n < 2)
        return far;

    // The points of each occupied cell, one after the other.
    QHash<TCellKey, int> cellIndex;
    std::vector<TCellKey> cells;
    std::vector<int> cellOfPoint(n);
    // Points in felling order mostly stay in the cell of the one before.
    TCellKey lastKey;
    int lastCell = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const TCellKey k = cellOf(points[i]);
        if (lastCell < 0 || !(k == lastKey)) {
            auto it = cellIndex.constFind(k);
            if (it == cellIndex.constEnd()) {
                it = cellIndex.insert(k, int(cells.size()));
                cells.push_back(k);
            }
            lastKey = k;
            lastCell = *it;
        }
        cellOfPoint[i] = lastCell;
    }
    std::vector<int> start(cells.size() + 1, 0);
    for (const int c : cellOfPoint)
        ++start[std::size_t(c) + 1];
    for (std::size_t c = 0; c < cells.size(); ++c)
        start[c + 1] += start[c];
    std::vector<int> members(n);
    std::vector<int> fill(start.begin(), start.end() - 1);
    std::vector<TGridBox> boxes(cells.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t c = std::size_t(cellOfPoint[i]);
        members[std::size_t(fill[c]++)] = int(i);
        boxes[c].widen(points[i]);
    }

    // A cell and the cells touching it are one group; cells farther apart
    // are joined when two of their points are within reach. Those are
    // looked at last, and only while their groups are still apart.
    TGroups groups(n);
    auto first = [&](std::size_t c) { return members[std::size_t(start[c])]; };
    for (std::size_t c = 0; c < cells.size(); ++c)
        for (int k = start[c] + 1; k < start[c + 1]; ++k)
            groups.join(first(c), members[std::size_t(k)]);
    std::vector<std::pair<int, int>> apart;
    for (std::size_t c = 0; c < cells.size(); ++c)
        for (int dc = 0; dc <= kCellSpan; ++dc)
            for (int dr = -kCellSpan; dr <= kCellSpan; ++dr) {
                if (dc == 0 && dr <= 0)
                    continue;
                const auto it = cellIndex.constFind({cells[c].c + dc, cells[c].r + dr});
                if (it == cellIndex.constEnd())
                    continue;
                if (dc <= 1 && dr >= -1 && dr <= 1)
                    groups.join(first(c), first(std::size_t(*it)));
                else
                    apart.emplace_back(int(c), *it);
            }
    constexpr double reach2 = kStandReach * kStandReach;
    for (const auto& [a, b] : apart) {
        const std::size_t ca = std::size_t(a), cb = std::size_t(b);
        if (groups.find(first(ca)) == groups.find(first(cb)) || boxGap(boxes[ca], boxes[cb]) > kStandReach)
            continue;
        bool joined = false;
        for (int i = start[ca]; i < start[ca + 1] && !joined; ++i) {
            const TGridPoint& p = points[std::size_t(members[std::size_t(i)])];
            if (toBox(p, boxes[cb]) > kStandReach)
                continue;
            for (int j = start[cb]; j < start[cb + 1]; ++j) {
                const TGridPoint& q = points[std::size_t(members[std::size_t(j)])];
                const double dx = p.x - q.x, dy = p.y - q.y;
                if (dx * dx + dy * dy <= reach2) {
                    groups.join(first(ca), first(cb));
                    joined = true;
                    break;
                }
            }
        }
    }

    // Stems per group, and the rule.
    std::vector<int> root(n), stems(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++stems[std::size_t(root[i] = groups.find(int(i)))];
    const int largest = *std::max_element(stems.begin(), stems.end());
    for (std::size_t i = 0; i < n; ++i) {
        const int k = stems[std::size_t(root[i])];
        far[i] = k < largest && (k == 1 || std::int64_t(k) * 100 < std::int64_t(n)) && k <= kMaxFarGroup;
    }
    return far;
}

TGridBox StandBox(const std::vector<TGridPoint>& points)
{
    const std::vector<char> far = FarFromStand(points);
    TGridBox box;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!far[i])
            box.widen(points[i]);
    return box;
}

TGridBox StandBoxOf(const TMachine& m)
{
    std::vector<TGridPoint> points;
    points.reserve(m.stem.size() + m.felledStem.size());
    for (const auto* list : {&m.stem, &m.felledStem})
        for (const TStem& s : *list)
            if (HasGridPosition(s.stemCoord))
                points.push_back({s.stemCoord.SW99X, s.stemCoord.SW99Y});
    TGridBox box = StandBox(points);
    if (!box.set && m.maxX > 0) {
        box.widen({double(m.minX), double(m.minY)});
        box.widen({double(m.maxX), double(m.maxY)});
    }
    return box;
}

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

std::vector<TFarPosition> FindStand(TMachine& m)
{
    std::vector<TFarPosition> far;
    const std::size_t n = m.stemNumArr.size();
    std::vector<const TStemCoord*> pos(n, nullptr);
    std::vector<TGridPoint> points;
    std::vector<std::size_t> orderOf;
    points.reserve(n);
    orderOf.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TStem* s = StemOfEntry(m, m.stemNumArr[i]);
        if (!s || !HasGridPosition(s->stemCoord))
            continue;
        pos[i] = &s->stemCoord;
        points.push_back({s->stemCoord.SW99X, s->stemCoord.SW99Y});
        orderOf.push_back(i);
    }
    const std::vector<char> farPoint = FarFromStand(points);
    std::vector<char> farPos(n, 0);
    bool anyFar = false;
    for (std::size_t k = 0; k < points.size(); ++k)
        if (farPoint[k])
            farPos[orderOf[k]] = anyFar = true;

    if (!anyFar) {
        m.stand = recorded(m);
    } else {
        TMachine part;
        for (std::size_t i = 0; i < n; ++i)
            if (pos[i] && !farPos[i])
                reading::WidenExtent(part, *pos[i]);
        m.stand = recorded(part);
    }
    m.stand.set = true;

    // The far positions, the impossible ones and the failed projections, in
    // felling order.
    const TStemCoord* reference = nullptr;
    for (std::size_t i = 0; i < n && !reference; ++i)
        if (pos[i] && !farPos[i])
            reference = pos[i];
    for (std::size_t i = 0; i < n; ++i) {
        // A position in the stand needs no look at its stem.
        if (pos[i] && !farPos[i])
            continue;
        const TStem* s = StemOfEntry(m, m.stemNumArr[i]);
        if (!s)
            continue;
        TFarPosition f;
        f.order = int(i);
        f.stemKey = s->stemKey;
        f.lat = s->stemCoord.lat;
        f.lon = s->stemCoord.long_;
        if (farPos[i]) {
            f.distance = toBox(s->stemCoord, m.stand);
        } else if (!pos[i] && !IsGeodetic(f.lat, f.lon)) {
            f.impossible = true;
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

TMachine::TStand MapBounds(const TMachine& m) { return m.stand.set ? m.stand : recorded(m); }

QString FarPositionText(const TFarPosition& f, bool swedish)
{
    QString text;
    if (f.impossible)
        text = swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen): latitud %3 och longitud %4 är ingen "
                                        "position; stammen räknas som en stam utan koordinater.")
                       : QStringLiteral("Stem %1 (no. %2 in the felling order): latitude %3 and longitude %4 are no "
                                        "position; the stem counts as one without coordinates.");
    else if (f.unprojected)
        text = swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen): positionen kan inte visas i "
                                        "kartans koordinatsystem, %3 km från beståndet; den visas inte på kartorna.")
                       : QStringLiteral("Stem %1 (no. %2 in the felling order): its position cannot be shown in the "
                                        "map's grid, %3 km from the stand; it is left out of the maps.");
    else
        text = swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen) ligger %3 km från beståndet; "
                                        "den visas inte på kartorna.")
                       : QStringLiteral("Stem %1 (no. %2 in the felling order) lies %3 km from the stand; it is left "
                                        "out of the maps.");
    text = text.arg(f.stemKey).arg(f.order + 1);
    if (f.impossible)
        return text.arg(FloatToStr(f.lat), FloatToStr(f.lon));
    return text.arg(FloatToStr(Round(f.distance / 100) / 10.0));
}

QString NoUsablePositionText(bool swedish)
{
    return swedish ? QStringLiteral("Ingen stam har en användbar position; kartorna visas inte.")
                   : QStringLiteral("No stem has a usable position; the maps are not shown.");
}

} // namespace stemlyx
