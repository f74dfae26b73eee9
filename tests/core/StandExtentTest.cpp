// The stand of the maps: positions far from the rest are left out of its
// extent, real parts of a harvest are kept.
#include "core/ReaderShared.h"
#include "core/StandExtent.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <limits>
#include <vector>

using namespace stemlyx;

namespace {

constexpr double kN = 6650000, kE = 600000;

struct TSpot {
    double north, east;
    int count = 1;
};

// Processed stems on a 5 m grid around each spot, keys from 1 in felling
// order; the recorded extent widened as the reader does.
TMachine Stand(const std::vector<TSpot>& spots)
{
    TMachine m;
    for (const TSpot& p : spots)
        for (int k = 0; k < p.count; ++k) {
            TStem s;
            s.stemKey = std::int64_t(m.stem.size()) + 1;
            s.stemCoord.SW99X = p.north + 5 * (k % 20);
            s.stemCoord.SW99Y = p.east + 5 * (k / 20);
            s.stemCoord.RT90X = int(s.stemCoord.SW99X) + 7;
            s.stemCoord.RT90Y = int(s.stemCoord.SW99Y) + 9;
            s.stemCoord.lat = 60;
            s.stemCoord.long_ = 15;
            m.stemNumArr.push_back(int(m.stem.size()));
            m.stem.push_back(s);
        }
    for (const TStem& s : m.stem)
        reading::WidenExtent(m, s.stemCoord);
    return m;
}

std::vector<std::int64_t> Keys(const std::vector<TFarPosition>& far)
{
    std::vector<std::int64_t> k;
    for (const TFarPosition& f : far)
        k.push_back(f.stemKey);
    return k;
}

} // namespace

TEST(StandExtentTest, FarGroupsLeftOutRealPartsKept)
{
    struct Case {
        const char* what;
        std::vector<TSpot> spots;
        std::vector<std::int64_t> far; // stem keys
        int maxX, maxY;                // of the stand
    };
    const Case cases[] = {
        {"stand alone", {{kN, kE, 200}}, {}, int(kN) + 95, int(kE) + 45},
        {"first stem 170 km north", {{kN + 170000, kE}, {kN, kE, 200}}, {1}, int(kN) + 95, int(kE) + 45},
        {"last stem 600 km east", {{kN, kE, 200}, {kN, kE + 600000}}, {201}, int(kN) + 95, int(kE) + 45},
        {"a stem 4 km off", {{kN, kE, 200}, {kN, kE + 4100}}, {201}, int(kN) + 95,
         int(kE) + 45},
        {"a stem 300 m off belongs to the stand", {{kN, kE, 200}, {kN + 300, kE}}, {}, int(kN) + 300,
         int(kE) + 45},
        {"three stems 5 km off of 400 (under 1 %)", {{kN, kE, 400}, {kN + 5000, kE, 3}}, {401, 402, 403},
         int(kN) + 95, int(kE) + 95},
        // A glitch of a few stems in a small file: up to 5 % are far.
        {"three stems 5 km off of 200 (1.5 %)", {{kN, kE, 200}, {kN + 5000, kE, 3}}, {201, 202, 203}, int(kN) + 95,
         int(kE) + 45},
        {"two stems 3 km off of 40 (5 %)", {{kN, kE, 38}, {kN + 3000, kE, 2}}, {39, 40}, int(kN) + 95, int(kE) + 5},
        {"three stems 3 km off of 40 (7.5 %) are kept", {{kN, kE, 37}, {kN + 3000, kE, 3}}, {}, int(kN) + 3010,
         int(kE) + 5},
        {"seven stems 3 km off of 141 (4.96 %)", {{kN, kE, 134}, {kN + 3000, kE, 7}}, {135, 136, 137, 138, 139, 140, 141},
         int(kN) + 95, int(kE) + 30},
        {"eight stems 3 km off of 141 (5.7 %) are kept", {{kN, kE, 133}, {kN + 3000, kE, 8}}, {}, int(kN) + 3035,
         int(kE) + 30},
        {"eleven stems 3 km off of 300 (3.7 %) are kept", {{kN, kE, 289}, {kN + 3000, kE, 11}}, {}, int(kN) + 3050,
         int(kE) + 70},
        // A sub-object of a large harvest: more than 10 stems are never far.
        {"eleven stems 8 km off of 5000", {{kN, kE, 5000}, {kN + 8000, kE, 11}}, {}, int(kN) + 8050,
         int(kE) + 1245},
        {"two halves 10 km apart", {{kN, kE, 100}, {kN, kE + 10000, 100}}, {}, int(kN) + 95, int(kE) + 10020},
        {"two lone stems: neither is the stand alone", {{kN, kE}, {kN, kE + 9000}}, {}, int(kN), int(kE) + 9000},
        // Groups are linked through their stems, each step within 2 km.
        {"a chain of stems 1.9 km apart joins the stand", {{kN, kE, 200}, {kN + 1995, kE}, {kN + 3895, kE}}, {},
         int(kN) + 3895, int(kE) + 45},
        {"a stem exactly 2 km off belongs to the stand", {{kN, kE, 200}, {kN + 2095, kE}}, {}, int(kN) + 2095,
         int(kE) + 45},
        {"two stems 2.1 km apart, 4 km off, are two far groups", {{kN, kE, 200}, {kN + 4000, kE}, {kN + 6100, kE}},
         {201, 202}, int(kN) + 95, int(kE) + 45},
        {"a stem 2.02 km off a corner, 1.43 km along each axis", {{kN, kE, 200}, {kN + 95 + 1430, kE + 45 + 1430}},
         {201}, int(kN) + 95, int(kE) + 45},
    };
    // Moving every position by the same offset moves the stand and changes
    // no group, wherever the positions lie against any grid.
    const struct {
        double north, east;
    } shifts[] = {{0, 0}, {500, 0}, {0, 1000}, {1500, 1500}, {-500, 1000}, {1250, -730}, {333.25, 1666.75}};
    for (const Case& c : cases)
        for (const auto& shift : shifts) {
        std::vector<TSpot> spots = c.spots;
        for (TSpot& p : spots) {
            p.north += shift.north;
            p.east += shift.east;
        }
        const std::string what = std::string(c.what) + " shifted " + std::to_string(int(shift.north)) + " N " +
                                 std::to_string(int(shift.east)) + " E";
        TMachine m = Stand(spots);
        const TMachine before = m;
        const std::vector<TFarPosition> far = FindStand(m);
        EXPECT_EQ(Keys(far), c.far) << what;
        ASSERT_TRUE(m.stand.set) << what;
        EXPECT_EQ(m.stand.maxX, int(std::lround(c.maxX + shift.north))) << what;
        EXPECT_EQ(m.stand.maxY, int(std::lround(c.maxY + shift.east))) << what;
        // The recorded extent and the positions stay as read.
        EXPECT_EQ(m.maxX, before.maxX) << what;
        EXPECT_EQ(m.minY, before.minY) << what;
        EXPECT_EQ(m.stem.front().stemCoord.SW99X, before.stem.front().stemCoord.SW99X) << what;
        if (c.far.empty()) {
            EXPECT_EQ(m.stand.minX, m.minX) << what;
            EXPECT_EQ(m.stand.minY, m.minY) << what;
            EXPECT_EQ(m.stand.minRT90X, m.minRT90X) << what;
        }
    }
}

// One stem moved off the stand as a glitch moves it: dropped when it lies
// 2.4 km or more from every other stem, kept at 1.5 km, in every direction
// and wherever the file lies against any grid.
TEST(StandExtentTest, AMovedStemIsDroppedByItsDistanceAlone)
{
    const TMachine alone = Stand({{kN, kE, 200}});
    const double pi = std::acos(-1.0);
    const struct {
        double north, east;
    } shifts[] = {{0, 0}, {500, 0}, {1000, 0}, {1500, 0}, {0, 500}, {0, 1000}, {0, 1500}, {1500, 1500}, {500, 1000}};
    for (const double km : {1.5, 2.4, 2.9, 3.8, 5.0})
        for (int dir = 0; dir < 16; ++dir) {
            // From the stem farthest along the direction, so that no other
            // stem lies nearer to the moved one.
            const double ux = std::cos(dir * pi / 8), uy = std::sin(dir * pi / 8);
            const TStem* edge = &alone.stem.front();
            for (const TStem& s : alone.stem)
                if (ux * s.stemCoord.SW99X + uy * s.stemCoord.SW99Y >
                    ux * edge->stemCoord.SW99X + uy * edge->stemCoord.SW99Y)
                    edge = &s;
            for (const auto& shift : shifts) {
                const std::string what = std::to_string(km) + " km at " + std::to_string(dir * 22.5) +
                                         " degrees, shifted " + std::to_string(int(shift.north)) + " N " +
                                         std::to_string(int(shift.east)) + " E";
                TMachine m = Stand({{edge->stemCoord.SW99X + shift.north + ux * km * 1000,
                                     edge->stemCoord.SW99Y + shift.east + uy * km * 1000},
                                    {kN + shift.north, kE + shift.east, 200}});
                const std::vector<TFarPosition> far = FindStand(m);
                if (km < 2) {
                    EXPECT_TRUE(far.empty()) << what;
                    EXPECT_EQ(m.stand.maxX, m.maxX) << what;
                    EXPECT_EQ(m.stand.minY, m.minY) << what;
                    continue;
                }
                ASSERT_EQ(Keys(far), std::vector<std::int64_t>{1}) << what;
                EXPECT_NEAR(far[0].distance, km * 1000, 1) << what;
                EXPECT_EQ(m.stand.minX, alone.minX + int(shift.north)) << what;
                EXPECT_EQ(m.stand.maxX, alone.maxX + int(shift.north)) << what;
                EXPECT_EQ(m.stand.minY, alone.minY + int(shift.east)) << what;
                EXPECT_EQ(m.stand.maxY, alone.maxY + int(shift.east)) << what;
            }
        }
}

// Large sets: a harvest on one spot, stems strewn kilometres apart, and a
// dense block with a few stems just within or just beyond reach of it.
TEST(StandExtentTest, LargeSetsAndDenseBlocks)
{
    std::vector<TGridPoint> dense, strewn;
    for (int i = 0; i < 50000; ++i) {
        dense.push_back({kN + (i % 250) * 2.0, kE + (i / 250) * 2.0});
        strewn.push_back({kN + (i % 200) * 2100.0, kE + (i / 200) * 2100.0});
    }
    const std::vector<char> d = FarFromStand(dense);
    EXPECT_EQ(std::count(d.begin(), d.end(), 1), 0);
    // Every strewn stem is a group of one, none the largest: none is far.
    const std::vector<char> s = FarFromStand(strewn);
    EXPECT_EQ(std::count(s.begin(), s.end(), 1), 0);

    for (const double gap : {1950.0, 1999.5, 2000.5, 2050.0}) {
        std::vector<TGridPoint> points;
        for (int i = 0; i < 20000; ++i)
            points.push_back({kN + (i % 100) * 3.0, kE + (i / 100) * 1.0});
        for (int i = 0; i < 10; ++i)
            points.push_back({kN + i * 30.0, kE + 199 + gap});
        const TGridBox box = StandBox(points);
        ASSERT_TRUE(box.set);
        EXPECT_EQ(box.maxY, gap <= 2000 ? kE + 199 + gap : kE + 199) << gap;
        EXPECT_EQ(box.minX, kN) << gap;
        EXPECT_EQ(box.maxX, kN + 297) << gap;
    }
}

// Every group apart from the stand is reported, left out or kept, with its
// points and its distance to the stand's box.
TEST(StandExtentTest, GroupsApartFromTheStandAreReported)
{
    TMachine m = Stand({{kN, kE, 100}, {kN + 3000, kE, 3}, {kN, kE + 9000, 20}, {kN - 4000, kE}});
    std::vector<TFarGroup> groups;
    const std::vector<TFarPosition> far = FindStand(m, &groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].stemKeys, (std::vector<std::int64_t>{101, 102, 103}));
    EXPECT_TRUE(groups[0].leftOut);
    EXPECT_NEAR(groups[0].distance, 3000 - 95, 1e-6);
    EXPECT_EQ(groups[1].stemKeys.size(), 20u);
    EXPECT_FALSE(groups[1].leftOut);
    EXPECT_NEAR(groups[1].distance, 9000 - 20, 1e-6);
    EXPECT_EQ(groups[2].stemKeys, std::vector<std::int64_t>{124});
    EXPECT_TRUE(groups[2].leftOut);
    EXPECT_EQ(Keys(far), (std::vector<std::int64_t>{101, 102, 103, 124}));

    EXPECT_EQ(FarGroupText(groups[0], true),
              QStringLiteral("3 stammar (StemKey 101, 102, 103) ligger 2.9 km från beståndet; de visas inte på kartorna."));
    EXPECT_TRUE(FarGroupText(groups[1], false)
                    .startsWith(QStringLiteral("20 stems (StemKey 104, 105, 106, 107, 108, 109, 110, 111, 112, 113 and "
                                               "10 more) lie 9 km from the stand; the group is too large")))
        << FarGroupText(groups[1], false).toStdString();
}

// The maps' stand and the stand box of a machine read the same positions:
// felled stems in the felling order count like processed ones, an entry
// listed twice counts once, and a stem the order does not list counts only
// for the box.
TEST(StandExtentTest, TheStandAndItsBoxReadTheSamePositions)
{
    TMachine m = Stand({{kN, kE, 40}, {kN + 5000, kE, 2}});
    // Felled stems: one beside the stand, one 2.5 km east of it, alone.
    for (const double east : {kE + 30, kE + 2600}) {
        TStem s;
        s.stemKey = 900 + std::int64_t(m.felledStem.size());
        s.stemCoord.SW99X = kN;
        s.stemCoord.SW99Y = east;
        m.stemNumArr.push_back(FelledEntry(int(m.felledStem.size())));
        m.felledStem.push_back(s);
    }
    m.stemNumArr.push_back(m.stemNumArr.front()); // listed twice
    m.maxY = int(kE + 2600);

    const TStandPoints p = StandPointsOf(m);
    EXPECT_EQ(p.listed, 44u);
    ASSERT_EQ(p.points.size(), 44u);
    EXPECT_EQ(p.stems[42]->stemKey, 900);

    const std::vector<TFarPosition> far = FindStand(m);
    EXPECT_EQ(Keys(far), (std::vector<std::int64_t>{41, 42, 901}));
    const TGridBox box = StandBoxOf(m);
    ASSERT_TRUE(box.set);
    EXPECT_EQ(box.minX, m.stand.minX);
    EXPECT_EQ(box.maxX, m.stand.maxX);
    EXPECT_EQ(box.minY, m.stand.minY);
    EXPECT_EQ(box.maxY, m.stand.maxY);
    EXPECT_EQ(box.maxY, kE + 30);

    // A stem the felling order leaves out: in the box's points, not on the maps.
    TStem unlisted;
    unlisted.stemKey = 77;
    unlisted.stemCoord.SW99X = kN + 40;
    unlisted.stemCoord.SW99Y = kE - 50;
    m.stem.push_back(unlisted);
    const TStandPoints q = StandPointsOf(m);
    EXPECT_EQ(q.listed, 44u);
    EXPECT_EQ(q.points.size(), 45u);
    EXPECT_EQ(StandBoxOf(m).minY, kE - 50);
    FindStand(m);
    EXPECT_EQ(m.stand.minY, int(kE));
}

// The far step's worst cases: groups whose points lie just out of reach of
// each other, point for point. Time per point stays flat as the points grow.
TEST(StandExtentTest, PointsJustOutOfReachCostTheirOwnTime)
{
    // Two lines across the grid's axes, `gap` apart; two round clusters
    // whose nearest points are `gap` apart.
    auto lines = [](int n, double gap) {
        std::vector<TGridPoint> p;
        const double d = gap / std::sqrt(2.0);
        for (int i = 0; i < n; ++i) {
            const double t = (i / 2) * (1200.0 / n);
            p.push_back(i % 2 ? TGridPoint{kN + t + d, kE + t - d} : TGridPoint{kN + t, kE + t});
        }
        return p;
    };
    auto clusters = [](int n, double gap) {
        std::vector<TGridPoint> p;
        for (int i = 0; i < n; ++i) {
            // The first two face each other at exactly the gap.
            const double a = i < 2 ? std::acos(0.0) : (i / 2) * 2.399963;
            const double r = i < 2 ? 150 : 150 * std::sqrt((i / 2 + 1) / (n / 2.0));
            const double side = (i % 2) ? 1 : -1;
            p.push_back({kN + r * std::cos(a), kE + side * (gap / 2 + 150) - side * r * std::sin(a)});
        }
        return p;
    };
    for (const auto& [what, make] : {std::pair{"two lines", +lines}, std::pair{"two clusters", +clusters}}) {
        double perPoint[4] = {0, 0, 0, 0};
        const int sizes[4] = {10000, 20000, 50000, 100000};
        for (int k = 0; k < 4; ++k) {
            const std::vector<TGridPoint> near = make(sizes[k], 1999.0), apart = make(sizes[k], 2001.0);
            const TStandSplit joined = SplitStand(near);
            EXPECT_TRUE(joined.apart.empty()) << what;
            TStandSplit split;
            perPoint[k] = 1e9;
            for (int run = 0; run < 3; ++run) {
                const auto start = std::chrono::steady_clock::now();
                split = SplitStand(apart);
                perPoint[k] = std::min(perPoint[k], std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                                  start).count() / sizes[k]);
            }
            ::testing::Test::RecordProperty(std::string(what) + " " + std::to_string(sizes[k]) + " ms",
                                            std::to_string(perPoint[k] * sizes[k] * 1000));
            ASSERT_EQ(split.apart.size(), 1u) << what;
            EXPECT_EQ(split.apart[0].points.size(), std::size_t(sizes[k] / 2)) << what;
            EXPECT_FALSE(split.apart[0].far) << what;
            // Measured to the stand's box: the lines cross the grid's axes.
            EXPECT_GT(split.apart[0].distance, 1500) << what;
        }
        // Quadratic work would be ten times the time per point.
        EXPECT_LT(perPoint[3], perPoint[0] * 4 + 1e-6) << what << ": " << perPoint[0] * 1e9 << " ns, "
                                                      << perPoint[3] * 1e9 << " ns a point";
    }
}

// A group as large as the largest is kept, and the log says the groups are
// of equal size; a smaller one kept for its size is "too large".
TEST(StandExtentTest, EqualGroupsAreKeptAndToldEqual)
{
    struct Case {
        const char* what;
        std::vector<TSpot> spots;
        std::vector<bool> equal; // per group apart, in order
    };
    const Case cases[] = {
        {"one stem 5 km from one other", {{kN, kE}, {kN, kE + 5000}}, {true}},
        {"5 stems and 5 stems 5 km apart", {{kN, kE, 5}, {kN + 5000, kE, 5}}, {true}},
        {"three lone stems", {{kN, kE}, {kN, kE + 5000}, {kN + 5000, kE}}, {true, true}},
        {"11 stems 8 km from 300", {{kN, kE, 300}, {kN, kE + 8000, 11}}, {false}},
        {"3 stems 3 km from 37 (7.5 %)", {{kN, kE, 37}, {kN + 3000, kE, 3}}, {false}},
    };
    for (const Case& c : cases) {
        TMachine m = Stand(c.spots);
        std::vector<TFarGroup> groups;
        EXPECT_TRUE(FindStand(m, &groups).empty()) << c.what;
        ASSERT_EQ(groups.size(), c.equal.size()) << c.what;
        for (std::size_t k = 0; k < groups.size(); ++k) {
            const TFarGroup& g = groups[k];
            EXPECT_FALSE(g.leftOut) << c.what;
            EXPECT_EQ(g.equal, c.equal[k]) << c.what;
            const QString sv = FarGroupText(g, true), en = FarGroupText(g, false);
            EXPECT_EQ(sv.contains(QStringLiteral("grupperna är lika stora")), c.equal[k]) << sv.toStdString();
            EXPECT_EQ(sv.contains(QStringLiteral("för stor")), !c.equal[k]) << sv.toStdString();
            EXPECT_EQ(en.contains(QStringLiteral("the groups are of equal size")), c.equal[k]) << en.toStdString();
            EXPECT_EQ(en.contains(QStringLiteral("too large")), !c.equal[k]) << en.toStdString();
        }
        for (const TStem& s : m.stem)
            EXPECT_FALSE(s.farFromStand) << c.what;
    }
    TMachine one = Stand({{kN, kE}, {kN, kE + 5000}});
    std::vector<TFarGroup> groups;
    FindStand(one, &groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(FarGroupText(groups[0], true),
              QStringLiteral("1 stam (StemKey 2) ligger 5 km från beståndet; grupperna är lika stora, så ingen av dem "
                             "lämnas utanför; gruppen visas på kartorna."));
    EXPECT_EQ(FarGroupText(groups[0], false),
              QStringLiteral("1 stem (StemKey 2) lies 5 km from the stand; the groups are of equal size, so none is "
                             "left out; the group is shown on the maps."));
}

// The decision is made stem by stem and the distance is to the nearest stem
// kept: stems in the middle of an L-shaped stand's box, 2.5 km from its
// nearest stem, are far, and only they.
TEST(StandExtentTest, FarStemsAreMarkedAndMeasuredFromTheNearestStem)
{
    std::vector<TSpot> spots{{kN, kE, 100}};
    // An L: 60 stems 100 m apart north, then 60 east.
    for (int k = 1; k <= 60; ++k)
        spots.push_back({kN + 95 + k * 100.0, kE});
    for (int k = 1; k <= 60; ++k)
        spots.push_back({kN + 6095, kE + k * 100.0});
    // Inside the L's box, 2.5 km from the nearest stem of the east arm.
    spots.push_back({kN + 6095 - 2500, kE + 4000, 3});
    // And 11 stems 3 km beyond the end of the east arm, kept.
    spots.push_back({kN + 6095, kE + 9000, 11});
    TMachine m = Stand(spots);
    std::vector<TFarGroup> groups;
    const std::vector<TFarPosition> far = FindStand(m, &groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].stemKeys, (std::vector<std::int64_t>{221, 222, 223}));
    EXPECT_TRUE(groups[0].leftOut);
    // The nearest of the three, 10 m north of the first, to the arm's stem
    // north of it.
    EXPECT_NEAR(groups[0].distance, 2490, 1e-6);
    EXPECT_EQ(groups[1].stemKeys.size(), 11u);
    EXPECT_FALSE(groups[1].leftOut);
    EXPECT_NEAR(groups[1].distance, 3000, 1e-6);
    ASSERT_EQ(far.size(), 3u);
    for (const TFarPosition& f : far)
        EXPECT_NEAR(f.distance, 2490, 1e-6);
    for (const TStem& s : m.stem)
        EXPECT_EQ(s.farFromStand, s.stemKey >= 221 && s.stemKey <= 223) << s.stemKey;
    // The stand's box holds them still.
    EXPECT_EQ(m.stand.maxY, int(kE) + 9000);
    EXPECT_EQ(m.stand.maxX, int(kN) + 6095 + 50);
    // Found again without them, every stem is in.
    m.stem.erase(m.stem.begin() + 220, m.stem.begin() + 223);
    m.stemNumArr.resize(m.stem.size());
    FindStand(m);
    for (const TStem& s : m.stem)
        EXPECT_FALSE(s.farFromStand) << s.stemKey;
}

namespace {

// The groups by exact single linkage at the reach, pair by pair, and the
// rule on them: the reference the far step is held to.
struct TReference {
    std::vector<int> group;      // per point: its group's first point
    std::vector<char> far;
    std::vector<double> distance; // per point apart from the stand: its group's
};

TReference Reference(const std::vector<TGridPoint>& p)
{
    const std::size_t n = p.size();
    TReference r;
    r.group.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (r.group[i] >= 0)
            continue;
        std::vector<std::size_t> todo{i};
        r.group[i] = int(i);
        while (!todo.empty()) {
            const std::size_t a = todo.back();
            todo.pop_back();
            for (std::size_t b = 0; b < n; ++b)
                if (r.group[b] < 0 && std::pow(p[a].x - p[b].x, 2) + std::pow(p[a].y - p[b].y, 2) <=
                                          kStandReach * kStandReach) {
                    r.group[b] = int(i);
                    todo.push_back(b);
                }
        }
    }
    std::vector<int> size(n, 0);
    for (const int g : r.group)
        ++size[std::size_t(g)];
    int stand = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (size[i] > size[std::size_t(stand)])
            stand = int(i);
    r.far.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t k = size[std::size_t(r.group[i])];
        r.far[i] = r.group[i] != stand && k < size[std::size_t(stand)] && k <= kMaxFarGroup &&
                   (k == 1 || k * 100 <= std::int64_t(n) * kMaxFarShare);
    }
    r.distance.assign(n, std::numeric_limits<double>::max());
    for (std::size_t i = 0; i < n; ++i) {
        if (r.group[i] == stand)
            continue;
        double d = std::numeric_limits<double>::max();
        for (std::size_t j = 0; j < n; ++j)
            if (!r.far[j] && r.group[j] != r.group[i])
                d = std::min(d, std::hypot(p[i].x - p[j].x, p[i].y - p[j].y));
        for (std::size_t j = 0; j < n; ++j)
            if (r.group[j] == r.group[i])
                r.distance[j] = std::min(r.distance[j], d);
    }
    return r;
}

} // namespace

// Against the reference on sets made to be hard: lines and rows of points a
// hair within or beyond the reach at many angles, small groups strewn near
// the reach of each other, and the same points added to the groups of an
// aggregate set by set.
TEST(StandExtentTest, SplitStandIsExactSingleLinkageAtTheReach)
{
    std::uint64_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53);
    };
    std::vector<std::pair<std::string, std::vector<TGridPoint>>> sets;
    for (const double angle : {0.0, 11.0, 22.5, 30.0, 45.0, 60.0, 89.0, 90.0, 135.0})
        for (const double gap : {1999.99, 2000.01, 2000.5}) {
            const double a = angle * std::acos(-1.0) / 180;
            const double ux = std::cos(a), uy = std::sin(a); // along the lines
            std::vector<TGridPoint> p;
            for (int i = 0; i < 600; ++i) {
                const double t = (i / 2) * 2.0;
                const double side = i % 2 ? gap : 0;
                p.push_back({kN + 333.3 + t * ux - side * uy, kE + 777.7 + t * uy + side * ux});
            }
            sets.emplace_back("lines at " + std::to_string(angle) + " degrees, " + std::to_string(gap) + " m", p);
        }
    for (int trial = 0; trial < 12; ++trial) {
        std::vector<TGridPoint> p;
        // A stand, and groups of 1 to 14 points around it near the reach.
        for (int i = 0; i < 300; ++i)
            p.push_back({kN + random() * 800, kE + random() * 800});
        const int groups = 4 + trial;
        for (int g = 0; g < groups; ++g) {
            const double a = random() * 2 * std::acos(-1.0), r = 2400 + random() * 2500;
            const double cx = kN + 400 + r * std::cos(a), cy = kE + 400 + r * std::sin(a);
            const int k = 1 + int(random() * 14);
            for (int i = 0; i < k; ++i)
                p.push_back({cx + random() * 60, cy + random() * 60});
        }
        sets.emplace_back("strewn groups " + std::to_string(trial), p);
    }
    for (const auto& [what, p] : sets) {
        const TReference ref = Reference(p);
        const TStandSplit split = SplitStand(p);
        ASSERT_EQ(split.far.size(), p.size()) << what;
        // The same groups: each apart group's points are one reference group.
        std::vector<int> apartOf(p.size(), -1);
        for (std::size_t g = 0; g < split.apart.size(); ++g)
            for (const int i : split.apart[g].points)
                apartOf[std::size_t(i)] = int(g);
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = i + 1; j < p.size(); j += 7)
                ASSERT_EQ(apartOf[i] == apartOf[j], ref.group[i] == ref.group[j]) << what << ": " << i << ", " << j;
        for (std::size_t i = 0; i < p.size(); ++i) {
            ASSERT_EQ(bool(split.far[i]), bool(ref.far[i])) << what << ": " << i;
            if (apartOf[i] >= 0) {
                EXPECT_NEAR(split.apart[std::size_t(apartOf[i])].distance, ref.distance[i], 0.61) << what;
            }
        }
        // Added set by set, the groups give the same stand.
        TGridBox expected;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (!ref.far[i])
                expected.widen(p[i]);
        TReachGroups groups;
        for (std::size_t from = 0; from < p.size();) {
            const std::size_t to = std::min(p.size(), from + 1 + std::size_t(random() * 120));
            groups.add(std::vector<TGridPoint>(p.begin() + std::ptrdiff_t(from), p.begin() + std::ptrdiff_t(to)));
            from = to;
        }
        const TGridBox box = groups.standBox();
        ASSERT_TRUE(box.set) << what;
        EXPECT_EQ(box.minX, expected.minX) << what;
        EXPECT_EQ(box.maxX, expected.maxX) << what;
        EXPECT_EQ(box.minY, expected.minY) << what;
        EXPECT_EQ(box.maxY, expected.maxY) << what;
        const TGridBox once = StandBox(p);
        EXPECT_EQ(once.minX, expected.minX) << what;
        EXPECT_EQ(once.maxY, expected.maxY) << what;
    }
}
