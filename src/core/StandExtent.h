#pragma once
// The stand the maps show: the base positions of the felling order without
// those far from the rest (GPS glitches), and the extent of what is left.
#include "core/TypeDefs.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace stemlyx {

// Two base positions within this distance of each other, metres, belong to
// one group, and so do all positions linked by such steps: two groups lie
// more than this apart, wherever the positions lie against any grid.
inline constexpr double kStandReach = 2000;
// A group is far from the stand when it is not the largest, is one stem
// alone or holds fewer than 1 % of the positioned stems, and holds at most
// this many: a part of a harvest with more stems is always kept.
inline constexpr int kMaxFarGroup = 10;

struct TFarPosition {
    int order = 0;             // index into stemNumArr
    std::int64_t stemKey = 0;
    double distance = 0;       // metres from the stand's extent
    bool unprojected = false;  // latitude and longitude that give no grid position
    bool impossible = false;   // latitude or longitude outside the earth's range
    double lat = 0, lon = 0;   // as read
};

// A grid position: x northing, y easting, metres.
struct TGridPoint {
    double x = 0, y = 0;
};

// The box of a set of grid positions; `set` false while it holds none.
struct TGridBox {
    bool set = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    void widen(const TGridPoint& p);
};

// Whether each point lies far from the stand, by the rule above. Linear in
// points, however far apart they lie.
std::vector<char> FarFromStand(const std::vector<TGridPoint>& points);

// The box of the points that are not far from the stand.
TGridBox StandBox(const std::vector<TGridPoint>& points);

// The stand's box of a machine's base positions (processed and felled
// stems); the recorded extent when no stem has a grid position.
TGridBox StandBoxOf(const TMachine& m);

// Whether stems of the felling order carry a latitude or longitude although
// none has a grid position: the log says so once.
bool NoUsablePosition(const TMachine& m);

// Finds the far positions and sets m.stand from the rest; with none far the
// stand is the recorded extent. Linear in stems.
std::vector<TFarPosition> FindStand(TMachine& m);

// The extent the maps use: the stand once found, else the recorded extent.
TMachine::TStand MapBounds(const TMachine& m);

// The log line naming one far position.
QString FarPositionText(const TFarPosition& f, bool swedish);
// The log line of a window none of whose recorded positions is usable.
QString NoUsablePositionText(bool swedish);

} // namespace stemlyx
