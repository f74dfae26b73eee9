#include "core/StandExtent.h"

#include "common/Numbers.h"
#include "core/ReaderShared.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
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

// The largest distance between a point of box a and one of box b.
double boxSpan(const TGridBox& a, const TGridBox& b)
{
    const double dx = std::max(a.maxX - b.minX, b.maxX - a.minX);
    const double dy = std::max(a.maxY - b.minY, b.maxY - a.minY);
    return std::hypot(dx, dy);
}

TGridBox boxOf(const TGridPoint* p, std::size_t n)
{
    TGridBox box;
    for (std::size_t i = 0; i < n; ++i)
        box.widen(p[i]);
    return box;
}

// Whether a point of a lies within reach of a point of b (ba, bb their
// boxes). Pairs of parts whose boxes decide are not looked into; the part
// with the wider box is halved along its longer side until they do or the
// parts are small, so points just out of reach are not compared pair by pair.
// Reorders the points.
bool withinReach(TGridPoint* a, std::size_t na, const TGridBox& ba, TGridPoint* b, std::size_t nb,
                 const TGridBox& bb)
{
    if (na == 0 || nb == 0 || boxGap(ba, bb) > kStandReach)
        return false;
    if (boxSpan(ba, bb) <= kStandReach)
        return true;
    if (na * nb <= 256) {
        constexpr double reach2 = kStandReach * kStandReach;
        for (std::size_t i = 0; i < na; ++i)
            for (std::size_t j = 0; j < nb; ++j) {
                const double dx = a[i].x - b[j].x, dy = a[i].y - b[j].y;
                if (dx * dx + dy * dy <= reach2)
                    return true;
            }
        return false;
    }
    // A part whose box is a point cannot be halved; its box decides against
    // any other point.
    const double wa = std::max(ba.maxX - ba.minX, ba.maxY - ba.minY);
    const double wb = std::max(bb.maxX - bb.minX, bb.maxY - bb.minY);
    const bool splitA = wa >= wb;
    TGridPoint* p = splitA ? a : b;
    const std::size_t np = splitA ? na : nb;
    const TGridBox& bp = splitA ? ba : bb;
    const bool alongX = bp.maxX - bp.minX >= bp.maxY - bp.minY;
    const std::size_t half = np / 2;
    std::nth_element(p, p + half, p + np, [alongX](const TGridPoint& u, const TGridPoint& v) {
        return alongX ? u.x < v.x : u.y < v.y;
    });
    const TGridBox low = boxOf(p, half), high = boxOf(p + half, np - half);
    if (splitA)
        return withinReach(a, half, low, b, nb, bb) || withinReach(a + half, na - half, high, b, nb, bb);
    return withinReach(a, na, ba, b, half, low) || withinReach(a, na, ba, b + half, nb - half, high);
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

TStandSplit SplitStand(const std::vector<TGridPoint>& points)
{
    const std::size_t n = points.size();
    TStandSplit split;
    split.far.assign(n, 0);
    if (n < 2)
        return split;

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
    // Two cells whose boxes are neither all within reach nor all beyond it
    // are decided by a bounded search over their points.
    std::vector<TGridPoint> a, b;
    for (const auto& [ca, cb] : apart) {
        const std::size_t ia = std::size_t(ca), ib = std::size_t(cb);
        if (groups.find(first(ia)) == groups.find(first(ib)) || boxGap(boxes[ia], boxes[ib]) > kStandReach)
            continue;
        a.clear();
        b.clear();
        for (int i = start[ia]; i < start[ia + 1]; ++i)
            a.push_back(points[std::size_t(members[std::size_t(i)])]);
        for (int j = start[ib]; j < start[ib + 1]; ++j)
            b.push_back(points[std::size_t(members[std::size_t(j)])]);
        if (withinReach(a.data(), a.size(), boxes[ia], b.data(), b.size(), boxes[ib]))
            groups.join(first(ia), first(ib));
    }

    // Stems per group; the stand is the first of the largest.
    std::vector<int> root(n), stems(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++stems[std::size_t(root[i] = groups.find(int(i)))];
    int stand = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (stems[std::size_t(root[i])] > stems[std::size_t(stand)])
            stand = root[i];
    TGridBox standBox;
    std::vector<int> groupOf(n, -1); // index into apart, by root
    for (std::size_t i = 0; i < n; ++i) {
        const int r = root[i];
        if (r == stand) {
            standBox.widen(points[i]);
            continue;
        }
        if (groupOf[std::size_t(r)] < 0) {
            groupOf[std::size_t(r)] = int(split.apart.size());
            split.apart.emplace_back();
            split.apart.back().distance = std::numeric_limits<double>::max();
        }
        split.apart[std::size_t(groupOf[std::size_t(r)])].points.push_back(int(i));
    }
    const std::int64_t largest = stems[std::size_t(stand)];
    for (TApartGroup& g : split.apart) {
        const std::int64_t k = std::int64_t(g.points.size());
        g.far = k < largest && k <= kMaxFarGroup && (k == 1 || k * 100 <= std::int64_t(n) * kMaxFarShare);
        for (const int i : g.points) {
            g.distance = std::min(g.distance, toBox(points[std::size_t(i)], standBox));
            split.far[std::size_t(i)] = g.far;
        }
    }
    return split;
}

std::vector<char> FarFromStand(const std::vector<TGridPoint>& points) { return SplitStand(points).far; }

TGridBox StandBox(const std::vector<TGridPoint>& points)
{
    const std::vector<char> far = FarFromStand(points);
    TGridBox box;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!far[i])
            box.widen(points[i]);
    return box;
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

TGridBox StandBoxOf(const TMachine& m)
{
    TGridBox box = StandBox(StandPointsOf(m).points);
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
            for (const int k : g.points)
                fg.stemKeys.push_back(stand.stems[std::size_t(k)]->stemKey);
            groups->push_back(std::move(fg));
        }
    }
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

const TGridBox& TAggregateStand::of(const TMachine& m)
{
    if (!known_ || !(seen_ == seen(m))) {
        box = StandBoxOf(m);
        known_ = true;
        seen_ = seen(m);
    }
    checked_ = true;
    return box;
}

void TAggregateStand::take(const TMachine& m)
{
    // Only a file checked against the stand as it was widens it.
    if (known_ && checked_) {
        if (file.set) {
            box.widen({file.minX, file.minY});
            box.widen({file.maxX, file.maxY});
        }
        seen_ = seen(m);
    }
    checked_ = false;
    file = TGridBox();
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
                          : QStringLiteral("gruppen är för stor för att lämnas utanför och visas på kartorna."));
    else
        text = (one ? QStringLiteral("1 stem (StemKey %2) lies %3 km from the stand; ")
                    : QStringLiteral("%1 stems (StemKey %2) lie %3 km from the stand; ")) +
               (g.leftOut ? QStringLiteral("left out of the maps.")
                          : QStringLiteral("the group is too large to leave out and is shown on the maps."));
    return one ? text.arg(list, km) : text.arg(count, list, km);
}

QString NoUsablePositionText(bool swedish)
{
    return swedish ? QStringLiteral("Ingen stam har en användbar position; kartorna visas inte.")
                   : QStringLiteral("No stem has a usable position; the maps are not shown.");
}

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
        if (!IsGeodetic(t.Latitude, t.Longitude))
            why = (swedish ? QStringLiteral("latitud %1 och longitud %2 är ingen position")
                           : QStringLiteral("latitude %1 and longitude %2 are no position"))
                      .arg(FloatToStr(t.Latitude), FloatToStr(t.Longitude));
        else if (!std::isfinite(t.Altitude))
            why = swedish ? QStringLiteral("höjden är inget tal") : QStringLiteral("the altitude is no number");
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

} // namespace stemlyx
