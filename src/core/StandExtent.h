#pragma once
// The stand the maps show: the base positions of the felling order without
// those far from the rest (GPS glitches), and the extent of what is left.
#include "core/TypeDefs.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace stemlyx {

// Positions are grouped on cells of this side, metres; occupied cells that
// touch (side or corner) form one group, so two groups lie more than this
// apart.
inline constexpr double kStandCell = 2000;
// A group is far from the stand when it is not the largest, is one stem
// alone or holds fewer than 1 % of the positioned stems, and holds at most
// this many: a part of a harvest with more stems is always kept.
inline constexpr int kMaxFarGroup = 10;

struct TFarPosition {
    int order = 0;             // index into stemNumArr
    std::int64_t stemKey = 0;
    double distance = 0;       // metres from the stand's extent
    bool unprojected = false;  // latitude and longitude that give no grid position
};

// Finds the far positions and sets m.stand from the rest; with none far the
// stand is the recorded extent. Linear in stems.
std::vector<TFarPosition> FindStand(TMachine& m);

// The extent the maps use: the stand once found, else the recorded extent.
TMachine::TStand MapBounds(const TMachine& m);

// The log line naming one far position.
QString FarPositionText(const TFarPosition& f, bool swedish);

} // namespace stemlyx
