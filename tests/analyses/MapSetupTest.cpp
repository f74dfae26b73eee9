#include "analyses/MapSetup.h"

#include <gtest/gtest.h>

using namespace stemlyx;

namespace {

int red(TMapColor c) { return int(c & 0xFF); }
int green(TMapColor c) { return int((c >> 8) & 0xFF); }
int blue(TMapColor c) { return int((c >> 16) & 0xFF); }

} // namespace

TEST(MapExtentTest, AxesOnTenMetreRasterAndEqualScaleChart)
{
    const TMapExtent e = MapExtent(6512343, 6512877, 512004, 512601);
    ASSERT_TRUE(e.valid);
    EXPECT_EQ(e.leftMin, 6512330);
    EXPECT_EQ(e.leftMax, 6512890);
    EXPECT_EQ(e.bottomMin, 511990);
    EXPECT_EQ(e.bottomMax, 512620);
    EXPECT_EQ(e.rows, 56);
    EXPECT_EQ(e.columns, 63);
    EXPECT_EQ(e.chartSize, QSize(800, 711));

    const TMapExtent square = MapExtent(1000, 1990, 5000, 5990);
    EXPECT_EQ(square.chartSize, QSize(800, 800));
    const TMapExtent tall = MapExtent(1000, 2990, 5000, 5990);
    EXPECT_EQ(tall.chartSize.height(), 800);
    EXPECT_LT(tall.chartSize.width(), 800);

    EXPECT_FALSE(MapExtent(0, 0, 0, 0).valid);
}

TEST(MapExtentTest, BubbleRadiusFollowsTheExtent)
{
    EXPECT_DOUBLE_EQ(MarkSizeForExtent(60, 40), 0.5);
    EXPECT_DOUBLE_EQ(MarkSizeForExtent(100, 100), 0.5);
    EXPECT_DOUBLE_EQ(MarkSizeForExtent(2000, 300), 10.0);
    EXPECT_DOUBLE_EQ(MarkSizeForExtent(300, 1000), 5.0);
}

TEST(ColorRampTest, SharesToColoursInEveryScheme)
{
    struct Case {
        double x;
        int scheme;
        int r, g, b;
    } cases[] = {
        {0, 1, 255, 255, 255}, {0, 2, 255, 255, 255}, {0, 3, 255, 255, 255},
        {0.5, 1, 255, 0, 0},   {1, 1, 128, 0, 0},     {0.25, 2, 128, 255, 128},
        {1, 2, 0, 128, 0},     {0.5, 3, 0, 0, 255},   {1, 3, 0, 0, 128},
    };
    for (const Case& c : cases) {
        const TMapColor col = ColorRamp(c.x, c.scheme);
        EXPECT_EQ(red(col), c.r) << c.x << " scheme " << c.scheme;
        EXPECT_EQ(green(col), c.g) << c.x << " scheme " << c.scheme;
        EXPECT_EQ(blue(col), c.b) << c.x << " scheme " << c.scheme;
    }
}

TEST(ColorRampTest, LegendSlotTwoLies115PixelsBelowSlotOne)
{
    QImage img(100, 260, QImage::Format_RGB32);
    img.fill(Qt::white);
    DrawColorLegend(img, QString(), QString(), QString(), 2);
    // The frame's top edge: black at y = 150, nothing drawn at y = 35.
    EXPECT_EQ(img.pixelColor(50, 150), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(50, 35), QColor(Qt::white));
    // The bar runs from white at the bottom to the darkest green at the top.
    EXPECT_EQ(img.pixelColor(35, 115 + 125), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(35, 115 + 65), QColor(0, 128, 0));
}
