// The stand of the maps: positions far from the rest are left out of its
// extent, real parts of a harvest are kept.
#include "core/StandExtent.h"

#include <gtest/gtest.h>

#include <cmath>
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
        if (HasGridPosition(s.stemCoord)) {
            m.minX = std::min(m.minX, int(std::lround(s.stemCoord.SW99X)));
            m.maxX = std::max(m.maxX, int(std::lround(s.stemCoord.SW99X)));
            m.minY = std::min(m.minY, int(std::lround(s.stemCoord.SW99Y)));
            m.maxY = std::max(m.maxY, int(std::lround(s.stemCoord.SW99Y)));
        }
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
        {"three stems 5 km off of 200 (1.5 %)", {{kN, kE, 200}, {kN + 5000, kE, 3}}, {}, int(kN) + 5010,
         int(kE) + 45},
        // A sub-object of a large harvest: more than 10 stems are never far.
        {"eleven stems 8 km off of 5000", {{kN, kE, 5000}, {kN + 8000, kE, 11}}, {}, int(kN) + 8050,
         int(kE) + 1245},
        {"two halves 10 km apart", {{kN, kE, 100}, {kN, kE + 10000, 100}}, {}, int(kN) + 95, int(kE) + 10020},
        {"two lone stems: neither is the stand alone", {{kN, kE}, {kN, kE + 9000}}, {}, int(kN), int(kE) + 9000},
    };
    for (const Case& c : cases) {
        TMachine m = Stand(c.spots);
        const TMachine before = m;
        const std::vector<TFarPosition> far = FindStand(m);
        EXPECT_EQ(Keys(far), c.far) << c.what;
        ASSERT_TRUE(m.stand.set) << c.what;
        EXPECT_EQ(m.stand.maxX, c.maxX) << c.what;
        EXPECT_EQ(m.stand.maxY, c.maxY) << c.what;
        // The recorded extent and the positions stay as read.
        EXPECT_EQ(m.maxX, before.maxX) << c.what;
        EXPECT_EQ(m.minY, before.minY) << c.what;
        EXPECT_EQ(m.stem.front().stemCoord.SW99X, before.stem.front().stemCoord.SW99X) << c.what;
        if (c.far.empty()) {
            EXPECT_EQ(m.stand.minX, m.minX) << c.what;
            EXPECT_EQ(m.stand.minY, m.minY) << c.what;
            EXPECT_EQ(m.stand.minRT90X, m.minRT90X) << c.what;
        }
    }
}

TEST(StandExtentTest, TheStandWithoutTheFarStemIsTheStandAlone)
{
    TMachine alone = Stand({{kN, kE, 200}});
    TMachine moved = Stand({{kN - 170000, kE - 20000}, {kN, kE, 200}});
    FindStand(alone);
    const std::vector<TFarPosition> far = FindStand(moved);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].order, 0);
    EXPECT_FALSE(far[0].unprojected);
    EXPECT_NEAR(far[0].distance, std::hypot(170000.0, 20000.0), 1.0);
    EXPECT_EQ(moved.stand.minX, alone.stand.minX);
    EXPECT_EQ(moved.stand.maxX, alone.stand.maxX);
    EXPECT_EQ(moved.stand.minY, alone.stand.minY);
    EXPECT_EQ(moved.stand.maxY, alone.stand.maxY);
    // The RT 90 corner of the stand comes from the stand's own stems.
    EXPECT_EQ(moved.stand.minRT90X, int(kN) + 7);
    EXPECT_EQ(moved.stand.minRT90Y, int(kE) + 9);
    EXPECT_EQ(MapBounds(moved).minX, alone.stand.minX);
    EXPECT_EQ(FarPositionText(far[0], false),
              QStringLiteral("Stem 1 (no. 1 in the felling order) lies 171.2 km from the stand; it is left out of "
                             "the maps."));
}

TEST(StandExtentTest, FailedProjectionsNeverCountAsPositions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
    } cases[] = {{-4000000, 900000}, {kN, -5}, {nan, kE}, {kN, inf}, {inf, inf}};
    for (const Case& c : cases) {
        TStemCoord p;
        p.SW99X = c.x;
        p.SW99Y = c.y;
        EXPECT_FALSE(HasGridPosition(p)) << c.x << " " << c.y;
    }
    // A stem on another continent: its projection fails, so it is named but
    // sets nothing of the stand.
    TMachine m = Stand({{kN, kE, 50}});
    TStem s;
    s.stemKey = 99;
    s.stemCoord.lat = -33.9;
    s.stemCoord.long_ = 18.4;
    s.stemCoord.SW99X = -3800000;
    s.stemCoord.SW99Y = 880000;
    m.stemNumArr.insert(m.stemNumArr.begin(), int(m.stem.size()));
    m.stem.push_back(s);
    const std::vector<TFarPosition> far = FindStand(m);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].stemKey, 99);
    EXPECT_TRUE(far[0].unprojected);
    EXPECT_GT(far[0].distance, 9e6);
    EXPECT_EQ(m.stand.minX, int(kN));
    EXPECT_EQ(m.stand.maxY, int(kE) + 10);
}

TEST(StandExtentTest, NotFoundYetTheRecordedExtentStands)
{
    TMachine m = Stand({{kN + 170000, kE}, {kN, kE, 20}});
    EXPECT_FALSE(m.stand.set);
    EXPECT_EQ(MapBounds(m).maxX, m.maxX);
    TMachine empty;
    EXPECT_TRUE(FindStand(empty).empty());
    EXPECT_EQ(MapBounds(empty).maxX, 0);
}
