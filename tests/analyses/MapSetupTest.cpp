#include "analyses/MapAnalyses.h"
#include "analyses/MapSetup.h"

#include <QImage>

#include <utility>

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
    // The frame covers x 10..89 and y 150..244, not one pixel more.
    EXPECT_EQ(img.pixelColor(10, 200), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(89, 200), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(90, 200), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(50, 244), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(50, 245), QColor(Qt::white));
    // The bar runs from white at the bottom to the darkest green at the top.
    EXPECT_EQ(img.pixelColor(35, 115 + 125), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(35, 115 + 65), QColor(0, 128, 0));
}

TEST(ColorRampTest, LegendFrameHoldsItsTexts)
{
    // Titles and figures wider than the frame's usual 80 pixels: the frame
    // widens so that no text crosses it, within the picture.
    for (const auto& [title, top] : {std::pair{QStringLiteral("m3fub/ ha"), QStringLiteral("47")},
                                     std::pair{QStringLiteral("tonTS/ ha"), QStringLiteral("1234567.8")}}) {
        QImage img(110, 250, QImage::Format_RGB32);
        img.fill(Qt::white);
        DrawColorLegend(img, title, QStringLiteral("0"), top, 1);
        int right = -1;
        for (int x = img.width() - 1; x >= 0 && right < 0; --x)
            if (img.pixelColor(x, 90) == QColor(Qt::black))
                right = x;
        ASSERT_GE(right, 89) << title.toStdString();
        EXPECT_LT(right, img.width());
        for (int y = 36; y < 129; ++y)
            for (int x = right + 1; x < img.width(); ++x)
                ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white)) << title.toStdString() << " at " << x << "," << y;
    }
}

TEST(MapExtentTest, ExtentsOfPositionsFarApartKeepTheirCounts)
{
    // A stem on the other side of the earth, and the int limits: the counts
    // are those of the metres, the chart stays within its side, the raster
    // of the cell maps refuses what lies beyond it.
    const struct {
        int minX, maxX, minY, maxY;
    } cases[] = {{-8888000, 6650000, 250000, 2900000}, {6500000, 6500100, 500000, 2147483647},
                 {-2147483647 - 1, 2147483647, -2147483647 - 1, 2147483647}};
    for (const auto& c : cases) {
        const TMapExtent e = MapExtent(c.minX, c.maxX, c.minY, c.maxY);
        ASSERT_TRUE(e.valid);
        // 10 m cells over the metres, with the margins of the axes.
        const std::int64_t east = std::int64_t(c.maxY) - c.minY, north = std::int64_t(c.maxX) - c.minX;
        EXPECT_GE(std::int64_t(e.columns) * 10, east);
        EXPECT_LE(std::int64_t(e.columns) * 10, east + 40);
        EXPECT_GE(std::int64_t(e.rows) * 10, north);
        EXPECT_LE(std::int64_t(e.rows) * 10, north + 40);
        EXPECT_LE(e.chartSize.width(), kMapSide);
        EXPECT_LE(e.chartSize.height(), kMapSide);
        EXPECT_LE(e.bottomMin, c.minY);
        EXPECT_GE(e.bottomMax, c.maxY);
        const TCellRaster r = CellRaster(e.bottomMin, e.leftMin, e.columns, e.rows);
        EXPECT_EQ(r.count(), std::int64_t(r.columns) * r.rows);
        int col = -1, row = -1;
        EXPECT_TRUE(r.cellOf(c.maxY, c.maxX, col, row));
        EXPECT_EQ(col, int((std::int64_t(c.maxY) - std::int64_t(e.bottomMin)) / kCellSize));
        EXPECT_FALSE(r.cellOf(e.bottomMin + 1e12, c.maxX, col, row));
    }
}
