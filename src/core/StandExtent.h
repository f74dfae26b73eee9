#pragma once
// The stand the maps show: the base positions of the felling order without
// those far from the rest (GPS glitches), and the extent of what is left.
#include "core/TypeDefs.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace stemlyx {

// Two base positions within this distance of each other, metres, belong to
// one group, and so do all positions linked by such steps: two groups lie
// more than this apart, wherever the positions lie against any grid.
inline constexpr double kStandReach = 2000;
// A group apart from the stand (the largest group) is far, left out of it,
// when it holds at most this many stems and at most kMaxFarShare per cent of
// the positioned stems (a single stem always): a part of a harvest with more
// stems is kept.
inline constexpr int kMaxFarGroup = 10;
inline constexpr int kMaxFarShare = 5;
// Largest distance per grid axis, metres, between the stand of a further
// file of an aggregate and the stand of the stems already in it.
inline constexpr double kMergeLimit = 10000.0;

struct TFarPosition {
    int order = 0;             // index into stemNumArr
    std::int64_t stemKey = 0;
    double distance = 0;       // metres to the nearest stem of the stand
    bool unprojected = false;  // latitude and longitude that give no grid position
    bool impossible = false;   // latitude or longitude outside the earth's range
    bool altitudeNoNumber = false; // impossible by an altitude that is no number
    double lat = 0, lon = 0;   // as read
    // The position of a part joined onto stem `continues` (stemKey is the
    // part's): the stand rule judges it as any other position, the maps
    // never show it.
    bool continuation = false;
    std::int64_t continues = 0;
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

// A group of points beyond reach of the stand.
struct TApartGroup {
    std::vector<int> points;  // indices of its points, ascending
    double distance = 0;      // metres to the nearest point kept in the stand, outside the group (within 0.6 m)
    bool far = false;         // left out of the stand
    bool equal = false;       // kept as it is as large as the largest group
};

// The points split into the stand and the groups apart from it.
struct TStandSplit {
    std::vector<char> far;            // per point: left out of the stand
    std::vector<TApartGroup> apart;   // every group but the stand, by first point
};

// The groups of the points, by the rule above. Linear in points (but for
// sorting the points of each cell), however far apart or however near the
// reach they lie.
TStandSplit SplitStand(const std::vector<TGridPoint>& points);

// The groups of positions added set by set: each further set joins the
// groups of those before it, at the cost of its own points and of the cells
// near them.
class TReachGroups {
public:
    TReachGroups();
    ~TReachGroups();
    TReachGroups(TReachGroups&&) noexcept;
    TReachGroups& operator=(TReachGroups&&) noexcept;

    void add(const std::vector<TGridPoint>& points);
    // The group of point i (in the order added): one number for all points
    // of a group.
    int groupOf(std::size_t i);
    // The points of the group of that number.
    int stems(int group) const;
    // The point of the group that came first.
    int firstOf(int group) const;
    // The box of the points that are not far from the stand.
    TGridBox standBox();

private:
    struct TData;
    std::unique_ptr<TData> d_;
};

// Whether each point lies far from the stand (SplitStand's `far`).
std::vector<char> FarFromStand(const std::vector<TGridPoint>& points);

// The box of the points that are not far from the stand.
TGridBox StandBox(const std::vector<TGridPoint>& points);

// The positions the stand rule reads: the base positions that have a grid
// position of the felling order's stems, in felling order, then of the
// processed and felled stems the order does not list (none in a read file).
// The maps' stand reads the listed ones, the box of a machine all of them.
struct TStandPoints {
    std::vector<TGridPoint> points;
    std::vector<const TStem*> stems;
    std::vector<std::size_t> order;  // index into stemNumArr of the first `listed`
    std::size_t listed = 0;
};
TStandPoints StandPointsOf(const TMachine& m);

// The stand's box of a machine's base positions (those of StandPointsOf);
// the recorded extent when no stem has a grid position.
TGridBox StandBoxOf(const TMachine& m);

// Whether stems of the felling order carry a latitude or longitude although
// none has a grid position: the log says so once.
bool NoUsablePosition(const TMachine& m);

// A group of the felling order's positions apart from the stand.
struct TFarGroup {
    std::vector<std::int64_t> stemKeys;  // in felling order
    double distance = 0;                 // metres to the nearest stem kept in the stand
    bool leftOut = false;
    bool equal = false;                  // kept as it is as large as the largest group
};

// Finds the far positions, marks their stems farFromStand (every other stem
// not) and sets m.stand from the positions of the rest (the recorded extent
// when no stem has a grid position). The position of a part joined onto a
// stem kept in the stand is far when no stem kept lies within kStandReach
// of it. Every group apart from the stand, left out or kept, goes to
// `groups` when given. Linear in stems (but for a search per joined part).
std::vector<TFarPosition> FindStand(TMachine& m, std::vector<TFarGroup>* groups = nullptr);

// The stand of an aggregate kept from file to file: the rule over all its
// stems, found again when they changed otherwise, joined by each further
// file's stems as it is taken in.
struct TAggregateStand {
    TGridBox box;
    // Metres from the file last checked to the stand; -1 when it was not
    // compared (no stand yet, or no position in the file).
    int distance = -1;
    // The stand of m.
    const TGridBox& of(const TMachine& m);
    // The checked file was taken into m.
    void take(const TMachine& m);

private:
    struct TSeen {
        std::size_t stems = 0, felled = 0;
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool operator==(const TSeen&) const = default;
    };
    static TSeen seen(const TMachine& m);
    void settle(const TMachine& m);
    bool known_ = false, checked_ = false;
    TSeen seen_;
    TReachGroups groups_;
};

// The extent the maps use: the stand once found, else the recorded extent.
TMachine::TStand MapBounds(const TMachine& m);

// The log line naming one group apart from the stand: its stems (the first
// kMaxFarGroup keys), its distance and whether it was left out or why it
// was kept.
QString FarGroupText(const TFarGroup& g, bool swedish);
// The log line naming one far position.
QString FarPositionText(const TFarPosition& f, bool swedish);
// The log line of a window none of whose recorded positions is usable.
QString NoUsablePositionText(bool swedish);
// The log line of a further file of an aggregate taken in, its stand
// `distance` metres from the stand already read.
QString MergedFileText(int distance, bool swedish);

// The log lines naming the tracking points from index `from` on that have
// no position (HasTrackPosition): one per point, numbered as the rows of the
// tracking table, with the reason and the file's own texts in quotes, the
// first kMaxFarGroup of them, then one line counting the rest.
QStringList TrackPointsWithoutPositionText(const std::vector<TTrackData>& points, std::size_t from, bool swedish);

} // namespace stemlyx
