#include "core/StandExtent.h"

#include "common/Numbers.h"
#include "core/ReaderShared.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace stemlyx {

namespace {

struct TCellKey {
    std::int64_t c = 0, r = 0;
    bool operator==(const TCellKey&) const = default;
};

size_t qHash(const TCellKey& k, size_t seed = 0) { return qHashMulti(seed, k.c, k.r); }

TCellKey cellOf(const TStemCoord& c)
{
    return {std::int64_t(std::floor(c.SW99Y / kStandCell)), std::int64_t(std::floor(c.SW99X / kStandCell))};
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

std::vector<TFarPosition> FindStand(TMachine& m)
{
    std::vector<TFarPosition> far;
    const std::size_t n = m.stemNumArr.size();
    std::vector<const TStemCoord*> pos(n, nullptr);
    QHash<TCellKey, int> cellIndex; // cell -> group slot
    std::vector<TCellKey> cells;
    std::vector<int> cellOfPos(n, -1);
    int positioned = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TStem* s = StemOfEntry(m, m.stemNumArr[i]);
        if (!s || !HasGridPosition(s->stemCoord))
            continue;
        pos[i] = &s->stemCoord;
        const TCellKey k = cellOf(s->stemCoord);
        auto it = cellIndex.constFind(k);
        if (it == cellIndex.constEnd()) {
            it = cellIndex.insert(k, int(cells.size()));
            cells.push_back(k);
        }
        cellOfPos[i] = *it;
        ++positioned;
    }

    // Groups of touching cells, and their stem counts.
    std::vector<int> group(cells.size(), -1);
    std::vector<int> stems;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (group[c] >= 0)
            continue;
        const int g = int(stems.size());
        stems.push_back(0);
        std::vector<int> todo{int(c)};
        group[c] = g;
        while (!todo.empty()) {
            const TCellKey k = cells[std::size_t(todo.back())];
            todo.pop_back();
            for (std::int64_t dc = -1; dc <= 1; ++dc)
                for (std::int64_t dr = -1; dr <= 1; ++dr) {
                    const auto it = cellIndex.constFind({k.c + dc, k.r + dr});
                    if (it != cellIndex.constEnd() && group[std::size_t(*it)] < 0) {
                        group[std::size_t(*it)] = g;
                        todo.push_back(*it);
                    }
                }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (cellOfPos[i] >= 0)
            ++stems[std::size_t(group[std::size_t(cellOfPos[i])])];
    const int largest = stems.empty() ? 0 : *std::max_element(stems.begin(), stems.end());
    auto isFar = [&](int g) {
        const int k = stems[std::size_t(g)];
        return k < largest && (k == 1 || std::int64_t(k) * 100 < positioned) && k <= kMaxFarGroup;
    };

    std::vector<char> farPos(n, 0);
    bool anyFar = false;
    for (std::size_t i = 0; i < n; ++i)
        if (cellOfPos[i] >= 0 && isFar(group[std::size_t(cellOfPos[i])]))
            farPos[i] = anyFar = true;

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

    // The far positions and the failed projections, in felling order.
    const TStemCoord* reference = nullptr;
    for (std::size_t i = 0; i < n && !reference; ++i)
        if (pos[i] && !farPos[i])
            reference = pos[i];
    for (std::size_t i = 0; i < n; ++i) {
        const TStem* s = StemOfEntry(m, m.stemNumArr[i]);
        if (!s)
            continue;
        TFarPosition f;
        f.order = int(i);
        f.stemKey = s->stemKey;
        if (farPos[i]) {
            f.distance = toBox(s->stemCoord, m.stand);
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
    const QString km = FloatToStr(Round(f.distance / 100) / 10.0);
    if (f.unprojected)
        return (swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen): positionen kan inte visas i "
                                         "kartans koordinatsystem, %3 km från beståndet; den visas inte på kartorna.")
                        : QStringLiteral("Stem %1 (no. %2 in the felling order): its position cannot be shown in the "
                                         "map's grid, %3 km from the stand; it is left out of the maps."))
            .arg(f.stemKey)
            .arg(f.order + 1)
            .arg(km);
    return (swedish ? QStringLiteral("Stam %1 (nr %2 i avverkningsordningen) ligger %3 km från beståndet; "
                                     "den visas inte på kartorna.")
                    : QStringLiteral("Stem %1 (no. %2 in the felling order) lies %3 km from the stand; it is left "
                                     "out of the maps."))
        .arg(f.stemKey)
        .arg(f.order + 1)
        .arg(km);
}

} // namespace stemlyx
