#include "maps/MapCanvas.h"

#include <QObject>
#include <cmath>
#include <gtest/gtest.h>

#include <functional>

using namespace stemlyx;

namespace {

// A plot area of 200 x 200 pixels over 0..100 on both axes.
void FitSquarePlot(TMapCanvas& c)
{
    const QMargins m = c.plotMargins();
    c.resize(200 + m.left() + m.right(), 200 + m.top() + m.bottom());
    c.setAxes(0, 100, 0, 100);
}

} // namespace

TEST(MapCanvasTest, EqualScaleTransformNorthUp)
{
    TMapCanvas c;
    const QMargins m = c.plotMargins();
    c.resize(800 + m.left() + m.right(), 400 + m.top() + m.bottom());
    c.setAxes(1000, 1200, 5000, 5100);
    const QRect r = c.plotRect();
    ASSERT_EQ(r.size(), QSize(800, 400));
    const QPointF sw = c.worldToPixel(1000, 5000);
    const QPointF ne = c.worldToPixel(1200, 5100);
    EXPECT_DOUBLE_EQ(sw.x(), r.left());
    EXPECT_DOUBLE_EQ(sw.y(), r.top() + 400);
    EXPECT_DOUBLE_EQ(ne.x(), r.left() + 800);
    EXPECT_DOUBLE_EQ(ne.y(), r.top());
    const QPointF back = c.pixelToWorld(c.worldToPixel(1050, 5025));
    EXPECT_NEAR(back.x(), 1050, 1e-9);
    EXPECT_NEAR(back.y(), 5025, 1e-9);
}

// Whatever room the canvas gets, the extent keeps one scale both ways, is
// centred and fills the room along one side.
TEST(MapCanvasTest, ExtentIsFittedNotStretchedInAnyRoom)
{
    const struct {
        QSize room;          // inside the margins
        QRectF world;        // easting x, northing y
        QSize plot;          // expected plot size
    } cases[] = {
        {{1200, 400}, {1000, 5000, 200, 100}, {800, 400}}, // wide room: height limits
        {{400, 900}, {1000, 5000, 200, 100}, {400, 200}},  // tall room: width limits
        {{630, 560}, {511990, 6512330, 630, 560}, {630, 560}},
        {{1000, 1000}, {0, 0, 50, 1000}, {50, 1000}},      // a strip running north
    };
    for (const auto& c : cases) {
        TMapCanvas canvas;
        const QMargins m = canvas.plotMargins();
        canvas.resize(c.room.width() + m.left() + m.right(), c.room.height() + m.top() + m.bottom());
        canvas.setAxes(c.world.left(), c.world.right(), c.world.top(), c.world.bottom());
        const QRect r = canvas.plotRect();
        SCOPED_TRACE(::testing::Message() << c.room.width() << "x" << c.room.height());
        EXPECT_EQ(r.size(), c.plot);
        const QRect room = canvas.rect().marginsRemoved(m);
        EXPECT_TRUE(room.contains(r));
        EXPECT_LE(std::abs((r.left() - room.left()) - (room.right() - r.right())), 1);
        EXPECT_LE(std::abs((r.top() - room.top()) - (room.bottom() - r.bottom())), 1);
        // One metre takes the same pixels both ways.
        const QPointF a = canvas.worldToPixel(c.world.left(), c.world.top());
        const QPointF b = canvas.worldToPixel(c.world.left() + 10, c.world.top() + 10);
        EXPECT_NEAR(b.x() - a.x(), a.y() - b.y(), 0.05);
        const QPointF back = canvas.pixelToWorld(canvas.worldToPixel(c.world.center().x(), c.world.center().y()));
        EXPECT_NEAR(back.x(), c.world.center().x(), 1e-6);
        EXPECT_NEAR(back.y(), c.world.center().y(), 1e-6);
    }
}

TEST(MapCanvasTest, PerPointVectorsOnlyWhenPointsDiffer)
{
    TMapCanvas c;
    TMapBubbleSeries& s = c.bubbles("serTest");
    s.radius = 2;
    s.color = 0x0000FF;
    s.add(1, 1, 2, 0x0000FF);
    s.add(2, 2, 2, 0x0000FF);
    EXPECT_TRUE(s.colors.empty());
    s.add(3, 3, 5, 0x00FF00, "c");
    ASSERT_EQ(s.count(), 3);
    EXPECT_EQ(s.colorAt(0), 0x0000FFu);
    EXPECT_EQ(s.colorAt(2), 0x00FF00u);
    EXPECT_DOUBLE_EQ(s.radiusAt(1), 2);
    EXPECT_DOUBLE_EQ(s.radiusAt(2), 5);
    ASSERT_EQ(s.labels.size(), 3u);
    EXPECT_EQ(s.labels[2], "c");
    EXPECT_EQ(&c.bubbles("serTest"), &s);

    // The very first point may already differ: it keeps its own values.
    TMapBubbleSeries& f = c.bubbles("serFirst");
    f.add(1, 1, 7, 0x00FFFF, "a");
    f.add(2, 2, 1, 0x0000FF);
    ASSERT_EQ(f.count(), 2);
    EXPECT_DOUBLE_EQ(f.radiusAt(0), 7);
    EXPECT_DOUBLE_EQ(f.radiusAt(1), 1);
    EXPECT_EQ(f.colorAt(0), 0x00FFFFu);
    EXPECT_EQ(f.colorAt(1), 0x0000FFu);
    EXPECT_EQ(f.labels, (std::vector<QString>{"a", QString()}));
}

TEST(MapCanvasTest, ZoomAndUndoRestoreTheAxes)
{
    TMapCanvas c;
    c.resize(400, 400);
    c.setAxes(0, 100, 0, 100);
    int zoomed = 0, undone = 0;
    QObject::connect(&c, &TMapCanvas::zoomed, [&] { ++zoomed; });
    QObject::connect(&c, &TMapCanvas::undoZoomed, [&] { ++undone; });
    c.zoomTo(QRectF(QPointF(10, 10), QPointF(30, 40)));
    EXPECT_TRUE(c.isZoomed());
    EXPECT_DOUBLE_EQ(c.bottomAxis().minimum, 10);
    EXPECT_DOUBLE_EQ(c.leftAxis().maximum, 40);
    c.undoZoom();
    EXPECT_FALSE(c.isZoomed());
    EXPECT_DOUBLE_EQ(c.bottomAxis().maximum, 100);
    EXPECT_DOUBLE_EQ(c.leftAxis().minimum, 0);
    EXPECT_EQ(zoomed, 1);
    EXPECT_EQ(undone, 1);
}

TEST(MapCanvasTest, PaintsBubblesInTheirColours)
{
    TMapCanvas c;
    FitSquarePlot(c);
    TMapBubbleSeries& s = c.bubbles("serTest");
    s.pen = false;
    s.add(25, 25, 5, 0x0000FF);  // red
    s.add(75, 75, 5, 0xFF0000);  // blue
    c.changed();
    const QImage img = c.render();
    EXPECT_EQ(img.pixelColor(c.worldToPixel(25, 25).toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(c.worldToPixel(75, 75).toPoint()), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(c.worldToPixel(52, 13).toPoint()), QColor(255, 255, 255));
}

// The picture kept between paints follows every change of what is drawn,
// also one made without changed(), and the drag rectangle is drawn over it.
TEST(MapCanvasTest, KeptPictureFollowsEveryChange)
{
    TMapCanvas c;
    FitSquarePlot(c);
    TMapBubbleSeries& s = c.bubbles("serTest");
    s.pen = false;
    s.add(25, 25, 5, 0x0000FF);
    s.add(75, 75, 5, 0x0000FF);
    const QPoint a = c.worldToPixel(25, 25).toPoint(), b = c.worldToPixel(75, 75).toPoint();
    ASSERT_EQ(c.render().pixelColor(a), QColor(255, 0, 0));

    struct TCase {
        const char* what;
        std::function<void()> change;
        std::function<QPoint()> at;
        QColor expected;
    };
    const TCase cases[] = {
        {"one point's colour", [&] { s.colors = {0x0000FF, 0x00FF00}; }, [&] { return b; }, QColor(0, 255, 0)},
        {"a point moved", [&] { s.x[0] = 40; }, [&] { return a; }, QColor(255, 255, 255)},
        {"the series hidden", [&] { s.visible = false; }, [&] { return b; }, QColor(255, 255, 255)},
        {"the series shown", [&] { s.visible = true; }, [&] { return b; }, QColor(0, 255, 0)},
        {"the axes", [&] { c.setAxes(60, 160, 60, 160); },
         [&] { return c.worldToPixel(75, 75).toPoint(); }, QColor(0, 255, 0)},
        {"the size", [&] { c.resize(c.width() + 40, c.height()); },
         [&] { return c.worldToPixel(75, 75).toPoint(); }, QColor(0, 255, 0)},
    };
    for (const TCase& t : cases) {
        t.change();
        EXPECT_EQ(c.render().pixelColor(t.at()), t.expected) << t.what;
    }
}

// Small bubbles are stamped: every shape, with and without outline and
// shadow, covers its centre in its colour and leaves the space between
// points white.
TEST(MapCanvasTest, StampedShapesCoverTheirCentres)
{
    for (TMapShape shape : {TMapShape::Circle, TMapShape::Square, TMapShape::Triangle, TMapShape::DownTriangle,
                            TMapShape::Diamond})
        for (bool pen : {false, true})
            for (bool shadow : {false, true}) {
                TMapCanvas c;
                const QMargins m = c.plotMargins();
                c.resize(300 + m.left() + m.right(), 300 + m.top() + m.bottom());
                c.setAxes(0, 300, 0, 300);
                TMapBubbleSeries& s = c.bubbles("serTest");
                s.shape = shape;
                s.pen = pen;
                s.shadow = shadow;
                for (int i = 0; i < 5; ++i)
                    s.add(30 + 60 * i, 140, 6 + 2 * i, i % 2 ? 0x00FF00 : 0xFF0000);
                const QImage img = c.render();
                for (int i = 0; i < 5; ++i) {
                    const QColor want = i % 2 ? QColor(0, 255, 0) : QColor(0, 0, 255);
                    EXPECT_EQ(img.pixelColor(c.worldToPixel(30 + 60 * i, 140).toPoint()), want)
                        << int(shape) << pen << shadow << i;
                    if (i < 4)
                        EXPECT_EQ(img.pixelColor(c.worldToPixel(60 + 60 * i, 140).toPoint()), QColor(Qt::white))
                            << int(shape) << pen << shadow << i;
                }
            }
}

// Stamps are put into the picture's pixels directly: one on the plot's edge
// is cut there, and where two overlap the later one is on top.
TEST(MapCanvasTest, StampsStopAtThePlotEdgeAndOverlapInOrder)
{
    TMapCanvas c;
    FitSquarePlot(c);
    TMapBubbleSeries& s = c.bubbles("serTest");
    s.pen = false;
    s.add(0, 37, 4, 0x0000FF);   // red, half outside on the left
    s.add(50, 50, 4, 0x0000FF);  // red, then blue over it
    s.add(52, 50, 4, 0xFF0000);
    c.changed();
    const QImage img = c.render();
    const QRect plot = c.plotRect();
    const int y = c.worldToPixel(0, 37).toPoint().y();
    EXPECT_EQ(img.pixelColor(plot.left() + 2, y), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(plot.left() - 2, y), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(c.worldToPixel(51, 50).toPoint()), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(c.worldToPixel(47, 50).toPoint()), QColor(255, 0, 0));
}

// Up and down triangles: the wide side at the bottom or at the top.
TEST(MapCanvasTest, TrianglesPointUpOrDown)
{
    struct Case {
        TMapShape shape;
        bool wideAtTop;
    };
    for (const Case c : {Case{TMapShape::Triangle, false}, Case{TMapShape::DownTriangle, true}}) {
        TMapCanvas canvas;
        const QMargins m = canvas.plotMargins();
        canvas.resize(200 + m.left() + m.right(), 200 + m.top() + m.bottom());
        canvas.setAxes(0, 100, 0, 100);
        TMapBubbleSeries& s = canvas.bubbles("serTest");
        s.pen = false;
        s.shape = c.shape;
        s.add(50, 50, 20, 0x0000FF);
        const QImage img = canvas.render();
        const QColor red(255, 0, 0), white(255, 255, 255);
        // Near the upper corners of the bubble's box (north-west) and the lower ones.
        const QColor top = img.pixelColor(canvas.worldToPixel(34, 66).toPoint());
        const QColor bottom = img.pixelColor(canvas.worldToPixel(34, 34).toPoint());
        EXPECT_EQ(top, c.wideAtTop ? red : white);
        EXPECT_EQ(bottom, c.wideAtTop ? white : red);
    }
}

// Arrow sizes given in metres are pixels of the scale drawn now: they grow
// with a zoom.
TEST(MapCanvasTest, ArrowSizesInMetresFollowTheZoom)
{
    TMapCanvas c;
    FitSquarePlot(c);
    TMapArrowSeries& a = c.arrows("serRutt");
    a.width = 2;
    a.headSize = 8;
    TMapCanvas::TArrowPixels p = c.arrowPixels(a);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.headLength, 8);
    EXPECT_EQ(p.headWidth, 8);
    a.widthMeters = 1;
    a.headLengthMeters = 5;
    a.headWidthMeters = 3;
    p = c.arrowPixels(a);  // 2 px per metre
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.headLength, 10);
    EXPECT_EQ(p.headWidth, 6);
    c.zoomTo(QRectF(0, 0, 20, 20));  // 10 px per metre
    p = c.arrowPixels(a);
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.headLength, 50);
    EXPECT_EQ(p.headWidth, 30);
    c.zoomTo(QRectF(0, 0, 1000, 1000));  // 0.2 px per metre: at least 1 px
    p = c.arrowPixels(a);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.headLength, 1);
}

// Bubbles of a few metres on a map of kilometres grow to a few pixels, all
// in one proportion; where the metres give more pixels they stand.
TEST(MapCanvasTest, SmallBubblesGrowToAFewPixelsInOneProportion)
{
    // Width of the red run through a bubble's centre, pixels.
    auto redWidth = [](const QImage& img, QPoint c) {
        int w = 0;
        for (int x = c.x() - 40; x <= c.x() + 40; ++x)
            w += img.pixelColor(x, c.y()) == QColor(255, 0, 0) ? 1 : 0;
        return w;
    };
    struct Case {
        const char* what;
        double span;          // metres across the 200 pixels
        double smallestRadius; // of the series, 0: its points
        double small, large;  // radii of the two bubbles, metres
        int smallPx, largePx; // diameters drawn, pixels (about)
    } cases[] = {
        {"metres give enough pixels", 100, 0, 3, 6, 12, 24},
        {"4 km: 1 m and 2 m grow alike", 4000, 0, 1, 2, 5, 10},
        {"4 km: only 2 m points, growth set for 1 m", 4000, 1, 2, 2, 10, 10},
    };
    for (const Case& t : cases) {
        TMapCanvas c;
        const QMargins m = c.plotMargins();
        c.resize(200 + m.left() + m.right(), 200 + m.top() + m.bottom());
        c.setAxes(0, t.span, 0, t.span);
        TMapBubbleSeries& s = c.bubbles("serTest");
        s.pen = false;
        s.smallestRadius = t.smallestRadius;
        s.add(t.span / 4, t.span / 2, t.small, 0x0000FF);
        s.add(t.span * 3 / 4, t.span / 2, t.large, 0x0000FF);
        c.changed();
        const QImage img = c.render();
        EXPECT_NEAR(redWidth(img, c.worldToPixel(t.span / 4, t.span / 2).toPoint()), t.smallPx, 1.5) << t.what;
        EXPECT_NEAR(redWidth(img, c.worldToPixel(t.span * 3 / 4, t.span / 2).toPoint()), t.largePx, 1.5) << t.what;
    }
}
