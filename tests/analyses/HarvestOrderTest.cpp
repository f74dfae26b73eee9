// Harvest-order map: series in felling order, route, machine and crane arrows.
#include "analyses/MapFixture.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

TMachine Order()
{
    TMachine m;
    TStem a = PlacedStem(1, kE0, kN0), b = PlacedStem(1, kE0 + 10, kN0), c = PlacedStem(1, kE0 + 20, kN0);
    a.stemNumber = 11;
    b.stemNumber = 12;
    c.stemNumber = 13;
    b.stemCoord.machineDirection = 90;
    b.stemCoord.craneAngle = 90;
    b.stemcode = "K1";
    c.bioAdapt = 2;
    c.stemCoordRepeated = true;
    for (int i = 0; i < 3; ++i) {
        TLog l;
        l.logCoord.SW99Y = kE0 + 20 + i;
        l.logCoord.SW99X = kN0 + 1;
        c.log.push_back(l);
    }
    b.stemCoordCraneTip.SW99Y = kE0 + 12;
    b.stemCoordCraneTip.SW99X = kN0 + 3;
    m.stem = {a, b, c, PlacedStem(1, 0, 0)};
    TStem felled = PlacedStem(1, kE0 + 30, kN0);
    felled.stemNumber = 14;
    m.felledStem = {felled};
    Finish(m);
    // Felled between the first two processed stems.
    m.stemNumArr = {0, FelledEntry(0), 1, 2, 3};
    return m;
}

} // namespace

TEST(HarvestOrderTest, BearingsToOffsetsEveryQuadrantAndNegative)
{
    struct Case {
        double bearing, east, north;
    } cases[] = {{0, 0, 10},     {90, 10, 0},     {180, 0, -10},  {270, -10, 0},  {45, 7.0711, 7.0711},
                 {135, 7.0711, -7.0711}, {225, -7.0711, -7.0711}, {315, -7.0711, 7.0711}, {360, 0, 10},
                 {450, 10, 0},   {-90, -10, 0},   {-450, -10, 0}};
    for (const Case& c : cases) {
        const QPointF o = BearingToOffset(c.bearing, 10);
        EXPECT_NEAR(o.x(), c.east, 1e-4) << c.bearing;
        EXPECT_NEAR(o.y(), c.north, 1e-4) << c.bearing;
    }
}

TEST(HarvestOrderTest, SeriesInFellingOrderWithCodesBioAndFelledStems)
{
    const TMachine m = Order();
    const THarvestOrderSeries s = HarvestOrderSeries(m, 0);
    ASSERT_EQ(s.serAreal.count(), 4); // the stem without a position takes no part
    EXPECT_EQ(s.serAreal.labels[1], IntToStr(FelledEntry(0)));
    EXPECT_GE(s.serAreal.labels[1].toLongLong(), 50000);
    EXPECT_EQ(s.serAreal.colorAt(1), kFelledOlive);
    EXPECT_EQ(s.serAreal.colorAt(0), kProcessedYellow);
    EXPECT_EQ(s.serAreal2.count(), 1);
    EXPECT_EQ(s.serAreal2.labels[0], QStringLiteral("K1"));
    ASSERT_EQ(s.serBioFuel.count(), 1);
    EXPECT_EQ(s.serBioFuel.labels[0], QStringLiteral("Bio"));
    // Crane tip: the code goes with the point.
    const THarvestOrderSeries tip = HarvestOrderSeries(m, 1);
    EXPECT_DOUBLE_EQ(tip.serAreal2.x[0], kE0 + 12);
    // Log positions: three points of one label, no codes; stems without logs
    // give none.
    const THarvestOrderSeries logs = HarvestOrderSeries(m, 2);
    EXPECT_EQ(logs.serAreal.count(), 1 + 3);
    EXPECT_EQ(logs.serAreal.labels[1], QStringLiteral("2"));
    EXPECT_EQ(logs.serAreal.labels[3], QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(logs.serAreal.x[3] - logs.serAreal.x[2], 1); // the route between them is short
    EXPECT_EQ(logs.serAreal2.count(), 0);
}

TEST(HarvestOrderTest, RouteRadiiColoursArrowsAndCrane)
{
    const TMachine m = Order();
    const THarvestOrderSeries s = HarvestOrderSeries(m, 0);
    // Slider at 0: no route arrow, the first point red, all others small.
    TRouteResult r = HarvestRoute(m, s.serAreal, 0);
    EXPECT_TRUE(r.arrows.empty());
    EXPECT_EQ(r.colors[0], kRouteRed);
    EXPECT_EQ(r.radii[0], 2);
    EXPECT_EQ(r.radii[1], 1);
    EXPECT_FALSE(r.hasStemLabel);
    // At the felled stem: the route reaches it, it is red, the earlier point big.
    r = HarvestRoute(m, s.serAreal, 1);
    ASSERT_EQ(r.arrows.size(), 1u);
    EXPECT_DOUBLE_EQ(r.arrows[0].x1, kE0 + 30);
    EXPECT_EQ(r.stemLabel, QStringLiteral("14"));
    // At the stem of direction 90 and crane angle 90: blue 14 m east, fuchsia 7 m south.
    r = HarvestRoute(m, s.serAreal, 2);
    ASSERT_EQ(r.arrows.size(), 3u);
    EXPECT_EQ(r.colors[1], kFelledOlive);
    EXPECT_EQ(r.colors[2], kRouteRed);
    EXPECT_EQ(r.colors[3], kProcessedYellow);
    const TMapArrow& blue = r.arrows[1];
    const TMapArrow& fuchsia = r.arrows[2];
    EXPECT_EQ(blue.color, kCraneBlue);
    EXPECT_NEAR(blue.x1 - blue.x0, 14, 1e-9);
    EXPECT_NEAR(blue.y1 - blue.y0, 0, 1e-9);
    EXPECT_EQ(fuchsia.color, kCraneFuchsia);
    EXPECT_NEAR(fuchsia.x1 - fuchsia.x0, 0, 1e-9);
    EXPECT_NEAR(fuchsia.y1 - fuchsia.y0, -7, 1e-9);
    EXPECT_FALSE(r.repeatedCoord);
    r = HarvestRoute(m, s.serAreal, 3);
    EXPECT_TRUE(r.repeatedCoord);
    // Back again: the points past the slider are small once more.
    r = HarvestRoute(m, s.serAreal, 1);
    EXPECT_EQ(r.radii[3], 1);
    // An unreadable label is entry 0.
    TMapBubbleSeries odd = s.serAreal;
    odd.labels[2] = "x";
    r = HarvestRoute(m, odd, 2);
    EXPECT_EQ(r.stemLabel, QStringLiteral("11"));
}

TEST(HarvestOrderTest, NegativeDirectionPlusCraneTakenModulo360)
{
    TStem s = PlacedStem(1, kE0, kN0);
    s.stemCoord.machineDirection = -90;
    s.stemCoord.craneAngle = 450;
    const std::vector<TMapArrow> a = CraneArrows(s);
    EXPECT_NEAR(a[0].x1 - kE0, -14, 1e-9); // west
    EXPECT_NEAR(a[1].x1 - kE0, 0, 1e-9);  // -90 + 450 = 360: north
    EXPECT_NEAR(a[1].y1 - kN0, 7, 1e-9);
}

namespace {

class OrderTab : public ChildFixture {};

} // namespace

TEST_F(OrderTab, SliderCategoryAndRedrawKeepThePoints)
{
    TChildForm f;
    f.machine = Order();
    f.machine.spGrDef.resize(1);
    f.spGrIndexDict = {{1, 0}};
    SetUpMaps(f);
    f.RefreshMaps();
    f.DrawArealMellan();
    f.DrawArealImage();
    const TMapBubbleSeries* areal = f.chartAreal->findBubbles("serAreal");
    ASSERT_TRUE(areal);
    EXPECT_EQ(areal->count(), 4);
    EXPECT_EQ(f.TrackBar3->maximum(), 3);
    f.TrackBar3->setValue(2);
    const TMapArrowSeries* rutt = f.chartAreal->findArrows("serRutt");
    ASSERT_TRUE(rutt);
    EXPECT_EQ(rutt->count(), 3);
    f.TrackBar3->setValue(3);
    EXPECT_FALSE(f.lblRepeatedCoord->isHidden());
    // Redrawing the area picture leaves the points as they are.
    f.DrawArealMellan();
    f.DrawArealImage();
    EXPECT_EQ(f.chartAreal->findBubbles("serAreal")->count(), 4);
    // The second processed stem has a crane tip: the category changes.
    f.cmbbxCoordCategory->setItemIndex(2);
    f.cmbbxCoordCategoryChange();
    EXPECT_EQ(f.chartAreal->findBubbles("serAreal")->count(), 1 + 3);
    EXPECT_TRUE(messages.texts().isEmpty());
    // Without crane tips: the message, category 0, series unchanged.
    f.machine.stem[1].stemCoordCraneTip = TStemCoord{};
    f.cmbbxCoordCategory->setItemIndex(1);
    f.cmbbxCoordCategoryChange();
    EXPECT_EQ(f.cmbbxCoordCategory->itemIndex(), 0);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("No \"Crane tip when felling\" coordinates exists in this file!"));
    EXPECT_EQ(f.chartAreal->findBubbles("serAreal")->count(), 4);
    // The check boxes show and hide their series.
    f.CheckBox1->setChecked(false);
    EXPECT_FALSE(f.chartAreal->findBubbles("serAreal2")->visible);
}

TEST(MapPictureTest, WorldFileAndCoverage)
{
    EXPECT_EQ(WorldFileName("/a/b.c/karta.jpg"), QStringLiteral("/a/b.c/karta.jgw"));
    QTemporaryDir dir;
    const QString jgw = dir.filePath("k.jgw");
    QFile f(jgw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("2.0\n0\n0\n-2.0\n499900\n6500100\n");
    f.close();
    TWorldFile w;
    ASSERT_TRUE(ReadWorldFile(jgw, w));
    EXPECT_DOUBLE_EQ(w.yScale, 2.0);
    // 100 x 100 pixels of 2 m: easting 499900..500100, northing 6499900..6500100.
    EXPECT_TRUE(PictureCovers(w, 100, 100, int(kN0), int(kN0) + 50, int(kE0), int(kE0) + 50));
    EXPECT_FALSE(PictureCovers(w, 100, 100, int(kN0), int(kN0) + 50, 499900, int(kE0))); // on the edge
    EXPECT_FALSE(ReadWorldFile(dir.filePath("none.jgw"), w));
}

TEST_F(OrderTab, LoadedMapPictureLiesBehindTheMap)
{
    TChildForm f;
    f.machine = Order();
    SetUpMaps(f);
    f.RefreshMaps();
    const QString jpg = dir.filePath("karta.jpg");
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(jpg));
    messages.openFileAnswers.push_back({jpg});
    f.btnLaddaKartaClick();
    // No world file yet.
    EXPECT_TRUE(messages.texts().contains(QString::fromUtf8("Motsvarande .jgw-fil saknas. Ingen kartbild laddas.")));
    EXPECT_FALSE(f.chartAreal->hasBackImage());
    messages.clear();
    QFile w(dir.filePath("karta.jgw"));
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("1.0\n0\n0\n-1.0\n499950\n6500050\n");
    w.close();
    messages.openFileAnswers.push_back({jpg});
    f.btnLaddaKartaClick();
    EXPECT_TRUE(f.chartAreal->hasBackImage());
    EXPECT_EQ(f.chartAreal->backImageWorld(), QRectF(499950, 6499950, 100, 100));
    EXPECT_DOUBLE_EQ(f.upperSW99X, 6500050);
    EXPECT_FALSE(f.lblZoomTips->isHidden());
    EXPECT_FALSE(messages.texts().contains(QString::fromUtf8("Avverkningen ligger inte på kartan. Ingen kartbild laddas.")));
    // The chart keeps one metre equally long on both axes.
    const QRectF world = f.chartAreal->visibleWorld();
    const QRect plot = f.chartAreal->plotRect();
    EXPECT_NEAR(plot.width() / world.width(), plot.height() / world.height(), 0.02);
    // A world file of scale 0 is refused, as on the delimiting map.
    QFile zero(dir.filePath("karta.jgw"));
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    zero.write("0\n0\n0\n-1.0\n499950\n6500050\n");
    zero.close();
    messages.clear();
    messages.openFileAnswers.push_back({jpg});
    f.btnLaddaKartaClick();
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().last().contains(QString::fromUtf8("skalan 0")));
    EXPECT_DOUBLE_EQ(f.upperSW99Y, 499950);
    // A picture that does not cover the stems is refused.
    QFile far(dir.filePath("karta.jgw"));
    ASSERT_TRUE(far.open(QIODevice::WriteOnly));
    far.write("1.0\n0\n0\n-1.0\n400000\n6500050\n");
    far.close();
    messages.openFileAnswers.push_back({jpg});
    f.btnLaddaKartaClick();
    EXPECT_TRUE(messages.texts().contains(QString::fromUtf8("Avverkningen ligger inte på kartan. Ingen kartbild laddas.")));
    EXPECT_DOUBLE_EQ(f.upperSW99Y, 499950);
}

namespace {

void MouseDrag(TMapCanvas* c, Qt::MouseButton button, QPointF from, QPointF to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, c->mapToGlobal(from), button, button, {});
    QApplication::sendEvent(c, &press);
    QMouseEvent move(QEvent::MouseMove, to, c->mapToGlobal(to), Qt::NoButton, button, {});
    QApplication::sendEvent(c, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, c->mapToGlobal(to), button, Qt::NoButton, {});
    QApplication::sendEvent(c, &release);
}

// Pixels per metre along the bottom and the left axis.
std::pair<double, double> Scale(const TMapCanvas* c)
{
    const QRectF w = c->visibleWorld();
    const QRect p = c->plotRect();
    return {p.width() / w.width(), p.height() / w.height()};
}

} // namespace

// Without a map picture the harvest-order map neither zooms nor pans; with
// one, every zoom and pan keeps one metre equally long both ways, and the
// route arrows follow the scale (the head longer than the current point).
TEST_F(OrderTab, ZoomOnlyWithAPictureAndEqualScaleAfterEachZoomAndPan)
{
    TChildForm f;
    f.machine = Order();
    SetUpMaps(f);
    f.RefreshMaps();
    f.DrawArealImage();
    TMapCanvas* c = f.chartAreal;
    const QRect plot = c->plotRect();
    const QPointF a(plot.left() + 10, plot.top() + 10), b(plot.left() + 60, plot.top() + 25);
    const QRectF whole = c->visibleWorld();
    MouseDrag(c, Qt::LeftButton, a, b);
    EXPECT_EQ(c->visibleWorld(), whole);
    EXPECT_FALSE(c->isZoomed());
    MouseDrag(c, Qt::RightButton, a, b);
    EXPECT_EQ(c->visibleWorld(), whole);

    const QString jpg = dir.filePath("karta.jpg");
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(jpg));
    QFile w(dir.filePath("karta.jgw"));
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("1.0\n0\n0\n-1.0\n499950\n6500050\n");
    w.close();
    messages.openFileAnswers.push_back({jpg});
    f.btnLaddaKartaClick();
    ASSERT_TRUE(c->zoomEnabled);

    const QRect p = c->plotRect();
    struct Step {
        const char* what;
        Qt::MouseButton button;
        QPointF from, to;
    };
    const Step steps[] = {
        {"flat zoom", Qt::LeftButton, QPointF(p.left() + 5, p.top() + 5), QPointF(p.left() + 120, p.top() + 30)},
        {"pan", Qt::RightButton, QPointF(p.left() + 50, p.top() + 50), QPointF(p.left() + 20, p.top() + 90)},
        {"tall zoom", Qt::LeftButton, QPointF(p.left() + 5, p.top() + 5), QPointF(p.left() + 30, p.top() + 150)},
    };
    TMapArrowSeries& rutt = c->arrows(QStringLiteral("serRutt"));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const QRectF before = c->visibleWorld();
        MouseDrag(c, s.button, s.from, s.to);
        EXPECT_NE(c->visibleWorld(), before);
        const auto [x, y] = Scale(c);
        EXPECT_NEAR(x / y, 1.0, 0.02);
        const TMapCanvas::TArrowPixels px = c->arrowPixels(rutt);
        EXPECT_EQ(px.width, std::max<qint64>(1, Round(x)));
        EXPECT_EQ(px.headLength, std::max<qint64>(1, Round(5 * x)));
        EXPECT_EQ(px.headWidth, std::max<qint64>(1, Round(3 * x)));
        EXPECT_GT(px.headLength, 2 * x);  // the current point's radius is 2 m
        EXPECT_TRUE(c->hasBackImage());
    }
}

TEST(HarvestOrderSliderTest, TicksStayAFewPixelsApart)
{
    struct Case {
        int maximum, pixels, interval;
    } cases[] = {
        {0, 800, 1}, {30, 1400, 1}, {300, 1400, 2}, {30, 100, 2}, {44174, 1400, 200}, {44174, 200, 2000},
    };
    for (const Case& c : cases) {
        const int step = SliderTickInterval(c.maximum, c.pixels);
        EXPECT_EQ(step, c.interval) << c.maximum << " on " << c.pixels;
        if (step < c.maximum)
            EXPECT_GE(double(step) * c.pixels / c.maximum, kMinTickPixels) << c.maximum << " on " << c.pixels;
    }
}
