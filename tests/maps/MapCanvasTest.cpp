#include "maps/MapCanvas.h"

#include <QObject>
#include <gtest/gtest.h>

#include <functional>

using namespace stemlyx;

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
    const QMargins m = c.plotMargins();
    c.resize(200 + m.left() + m.right(), 200 + m.top() + m.bottom());
    c.setAxes(0, 100, 0, 100);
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
    const QMargins m = c.plotMargins();
    c.resize(200 + m.left() + m.right(), 200 + m.top() + m.bottom());
    c.setAxes(0, 100, 0, 100);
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
    for (TMapShape shape : {TMapShape::Circle, TMapShape::Square, TMapShape::Triangle, TMapShape::Diamond})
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
