#include "common/Errors.h"
#include "core/CoordTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stemlyx;

namespace {

double Dms(int deg, int min, double sec)
{
    return deg + min / 60.0 + sec / 3600.0;
}

struct ControlPoint {
    const char* label;
    double lat;
    double lon;
    GridSystem grid;
    double north;
    double east;
};

// Published control points of the national mapping authorities of Sweden and
// Latvia. Every figure comes from the one Krüger series (4th order in n) on
// GRS 80; the column `grid` picks the parameter set:
//  - SWEREF 99 TM: lambda0 15, k0 0.9996, FN 0, FE 500 km;
//  - RT 90 2.5 gon V by direct projection from SWEREF 99 lat/lon:
//    lambda0 15.806284529, k0 1.00000561024, FN -667.711, FE 1500064.274;
//  - LKS-92 Latvia TM: lambda0 24, k0 0.9996, FN -6000 km, FE 500 km.
// The published values are rounded to the millimetre (LKS-92: centimetre);
// the series agrees within 0.5 mm.
const ControlPoint kControlPoints[] = {
    {"SWEREF 99 TM south-west", 55.0, 12.75, GridSystem::SWEREF99, 6097106.672, 356083.438},
    {"SWEREF 99 TM north-east", 69.0, 21.0, GridSystem::SWEREF99, 7666089.698, 739639.195},
    {"RT 90 2.5 gon V direct", Dms(67, 5, 26.452769), Dms(21, 2, 5.101575), GridSystem::RT90,
     7453389.762, 1727060.905},
    {"LKS-92 Latvia TM", 58.079501574948, 25.189986971284, GridSystem::LKS92_Latvia, 438180.00,
     570181.00},
};

constexpr double kMillimetre = 0.001;

} // namespace

TEST(CoordTransform, MatchesPublishedControlPoints)
{
    for (const ControlPoint& cp : kControlPoints) {
        SCOPED_TRACE(cp.label);
        double x = 0, y = 0;
        GeodeticToGrid(cp.lat, cp.lon, x, y, cp.grid);
        EXPECT_NEAR(x, cp.north, kMillimetre);
        EXPECT_NEAR(y, cp.east, kMillimetre);

        double xn = 0, yn = 0;
        GeodeticToGrid(cp.lat, cp.lon, xn, yn, GridSystemName(cp.grid));
        EXPECT_EQ(xn, x);
        EXPECT_EQ(yn, y);
    }
}

TEST(CoordTransform, CentralMeridianAndEquatorAreExact)
{
    double x = -1, y = -1;
    GeodeticToGrid(60.0, 15.0, x, y, QStringLiteral("SWEREF99"));
    EXPECT_EQ(y, 500000.0);

    GeodeticToGrid(0.0, 15.0, x, y, QStringLiteral("SWEREF99"));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 500000.0);

    GeodeticToGrid(0.0, 24.0, x, y, QStringLiteral("LKS92_Latvia"));
    EXPECT_EQ(x, -6000000.0);
    EXPECT_EQ(y, 500000.0);
}

// Transverse Mercator is symmetric about the central meridian: the same
// northing, eastings mirrored about the false easting.
TEST(CoordTransform, SymmetricAboutCentralMeridian)
{
    struct Case {
        GridSystem grid;
        double lambda0;
        double falseEasting;
    };
    const Case cases[] = {
        {GridSystem::SWEREF99, 15.0, 500000.0},
        {GridSystem::RT90, 15.806284529, 1500064.274},
        {GridSystem::LKS92_Latvia, 24.0, 500000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GridSystemName(c.grid).toStdString());
        for (double lat : {56.5, 63.25, 68.9}) {
            double xe = 0, ye = 0, xw = 0, yw = 0;
            GeodeticToGrid(lat, c.lambda0 + 3.7, xe, ye, c.grid);
            GeodeticToGrid(lat, c.lambda0 - 3.7, xw, yw, c.grid);
            EXPECT_NEAR(xe, xw, 1e-6);
            EXPECT_NEAR(ye - c.falseEasting, c.falseEasting - yw, 1e-6);
            EXPECT_GT(ye, c.falseEasting + 100000.0);
        }
    }
}

// LKS-92 and SWEREF 99 TM share ellipsoid and scale; on their own central
// meridians they differ by the false northing only.
TEST(CoordTransform, LatvianGridLiesSixThousandKilometresBelowSweref)
{
    for (double lat : {55.7, 57.0, 58.1}) {
        double xs = 0, ys = 0, xl = 0, yl = 0;
        GeodeticToGrid(lat, 15.0, xs, ys, GridSystem::SWEREF99);
        GeodeticToGrid(lat, 24.0, xl, yl, GridSystem::LKS92_Latvia);
        EXPECT_NEAR(xs - xl, 6000000.0, 1e-6);
        EXPECT_EQ(ys, yl);
    }
}

TEST(CoordTransform, NamesAreComparedExactly)
{
    struct Case {
        const char* name;
        std::optional<GridSystem> expected;
    };
    const Case cases[] = {
        {"RT90", GridSystem::RT90},
        {"SWEREF99", GridSystem::SWEREF99},
        {"LKS92_Latvia", GridSystem::LKS92_Latvia},
        {"sweref99", std::nullopt},
        {"SWEREF 99", std::nullopt},
        {"RT90 ", std::nullopt},
        {"LKS92", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridSystemFromName(QString::fromUtf8(c.name)), c.expected);
        if (c.expected) {
            EXPECT_EQ(GridSystemName(*c.expected), QString::fromUtf8(c.name));
        }
    }
}

TEST(CoordTransform, UnknownNameRaisesAndLeavesResultsAlone)
{
    double x = 12.5, y = 34.5;
    try {
        GeodeticToGrid(60.0, 16.0, x, y, QStringLiteral("sweref99"));
        FAIL() << "no exception";
    } catch (const ERunError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Unknown coordinate system \"sweref99\" "
                                 "(expected RT90, SWEREF99 or LKS92_Latvia)"));
    }
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, 34.5);
}

TEST(CoordTransform, CoordSystSettingFallsBackToSweref)
{
    struct Case {
        const char* stored;
        const char* used;
    };
    const Case cases[] = {
        {"SWEREF99", "SWEREF99"},
        {"LKS92_Latvia", "LKS92_Latvia"},
        {"RT90", "SWEREF99"},
        {"lks92_latvia", "SWEREF99"},
        {"", "SWEREF99"},
        {"WGS84", "SWEREF99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ValidCoordSyst(QString::fromUtf8(c.stored)), QString::fromUtf8(c.used));
    }
}
