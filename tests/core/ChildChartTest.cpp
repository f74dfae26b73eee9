#include "core/ChildChart.h"

#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace stemlyx;

namespace {

// The most ticks a dynamic axis asked for at any change of its range, step
// or tick kind (an axis makes one item per tick).
struct TTickWatch {
    double most = 0;
    explicit TTickWatch(QValueAxis* a)
    {
        auto look = [this, a] {
            if (a->tickType() == QValueAxis::TicksDynamic && a->tickInterval() > 0)
                most = std::max(most, (a->max() - a->min()) / a->tickInterval());
        };
        QObject::connect(a, &QValueAxis::rangeChanged, look);
        QObject::connect(a, &QValueAxis::tickIntervalChanged, look);
        QObject::connect(a, &QValueAxis::tickAnchorChanged, look);
        QObject::connect(a, &QValueAxis::tickTypeChanged, look);
    }
};

} // namespace

// A range far wider or narrower than the last one never meets the last
// one's step: the distribution-degree chart went from 0..1 to 0..50000 with
// a step of 0.2 and froze the window making a quarter of a million ticks.
TEST(ChildChartTest, NiceRangeNeverAsksForTheOldStepOverTheNewRange)
{
    TChart chart;
    chart.resize(600, 400);
    QValueAxis* axis = chart.bottomAxis();
    const std::pair<double, double> ranges[] = {{0, 1}, {0, 50000}, {0, 1}, {-3, 2e6}, {0.001, 0.002}, {0, 100}};
    for (const auto& [lo, hi] : ranges) {
        TTickWatch watch(axis);
        TChart::setNiceRange(axis, lo, hi);
        EXPECT_LE(watch.most, 20) << lo << ".." << hi;
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
        EXPECT_LE(axis->min(), lo);
        EXPECT_GE(axis->max(), hi);
        const double ticks = (axis->max() - axis->min()) / axis->tickInterval();
        EXPECT_GE(ticks, 4) << lo << ".." << hi;
        EXPECT_LE(ticks, 20) << lo << ".." << hi;
    }
}

// Every way the program sets a value axis keeps at most kMaxAxisTicks
// ticks at every step, whatever the data: a damaged log of 50 km or of
// 2147483647 cm gave the tree-height axis a tick every 5 m up to it.
TEST(ChildChartTest, EveryAxisRuleKeepsItsTicksBounded)
{
    struct Case {
        const char* how;
        double lo, hi, step;
        double wantStep; // 0: any bounded step
    } cases[] = {
        {"step", 0, 45, 5, 5},                        // a normal tree-height axis keeps its step
        {"step", 0, 50000, 5, 2500},                  // 50 km of logs
        {"step", 0, 21474840, 5, 1e6},                // 2147483647 cm
        {"step", 0, 1e6, 5, 25000},                   // a height of 1e6 m
        {"step", 0, 1e300, 5, 0},                     // beyond what can be drawn: clamped
        {"step", -INFINITY, NAN, 5, 0},               // no finite number
        {"whole", 0, 3600, 300, 300},                 // the stem-profile axis as it stands
        {"whole", 0, 4e9, 2, 1e8},
        {"range", 0, 1e7, 0, 0},                      // a range kept on the last step
        {"range", 0, INFINITY, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.hi));
        TChart chart;
        chart.resize(600, 400);
        QValueAxis* axis = chart.leftAxis();
        SetWholeTickAxis(axis, 0, 60, 2);
        TTickWatch watch(axis);
        if (std::string(c.how) == "step")
            SetStepAxis(axis, c.lo, c.hi, c.step, QStringLiteral("%g"));
        else if (std::string(c.how) == "whole")
            SetWholeTickAxis(axis, c.lo, c.hi, c.step);
        else
            SetAxisRange(axis, c.lo, c.hi);
        EXPECT_LE(watch.most, kMaxAxisTicks);
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
        EXPECT_TRUE(std::isfinite(axis->min()) && std::isfinite(axis->max()));
        EXPECT_LT(axis->min(), axis->max());
        EXPECT_LE(axis->max(), kAxisLimit);
        EXPECT_LE((axis->max() - axis->min()) / axis->tickInterval(), kMaxAxisTicks);
        if (c.wantStep > 0)
            EXPECT_DOUBLE_EQ(axis->tickInterval(), c.wantStep);
        if (std::isfinite(c.hi) && c.hi <= kAxisLimit && c.hi > c.lo)
            EXPECT_DOUBLE_EQ(axis->max(), c.hi);
    }
    // The step grows by 1, 2 or 5 times a power of ten.
    EXPECT_DOUBLE_EQ(BoundedTickStep(200, 5), 5);
    EXPECT_DOUBLE_EQ(BoundedTickStep(201, 5), 10);
    EXPECT_DOUBLE_EQ(BoundedTickStep(1000, 5), 25);
    EXPECT_DOUBLE_EQ(BoundedTickStep(1001, 5), 50);
    EXPECT_DOUBLE_EQ(BoundedTickStep(2000, 5), 50);
    EXPECT_DOUBLE_EQ(BoundedTickStep(2001, 5), 100);
}

namespace {

// How many times the series' points were replaced or cleared while it lives.
struct TRefillWatch {
    int refills = 0;
    QObject context;
    explicit TRefillWatch(QXYSeries* s)
    {
        QObject::connect(s, &QXYSeries::pointsReplaced, &context, [this] { ++refills; });
        QObject::connect(s, &QXYSeries::pointsRemoved, &context, [this] { ++refills; });
    }
};

} // namespace

// A series keeps its points when they come again (a refill lays out every
// point), is emptied before a range change and ends with exactly the new
// points in every case.
TEST(ChildChartTest, PointsAndRangesRefillOnlyWhatChanges)
{
    TChart chart;
    chart.resize(600, 400);
    QXYSeries* a = chart.addPointSeries("a", Qt::red, 5, TMarkerShape::Circle);
    QXYSeries* b = chart.addPointSeries("b", Qt::blue, 5, TMarkerShape::Circle);
    const QList<QPointF> p1{{1, 2}, {3, 4}}, p2{{5, 6}}, p3{{1, 2}, {3, 4.000000000001}};
    struct Case {
        const char* what;
        double xHi;
        QList<QPointF> a, b;
        int refillsA, refillsB;
    };
    const Case cases[] = {
        {"first fill", 10, p1, p2, 1, 1},
        {"same points, same range", 10, p1, p2, 0, 0},
        {"one series changes", 10, p3, p2, 1, 0},
        {"range changes: both emptied, both filled", 100, p3, p2, 2, 2},
        {"range changes, one becomes empty", 1000, {}, p2, 1, 2},
    };
    for (const Case& c : cases) {
        TRefillWatch wa(a), wb(b);
        SetPointsAndRanges({{chart.bottomAxis(), 0, c.xHi}, {chart.leftAxis(), 0, 10}}, {a, b}, {c.a, c.b});
        EXPECT_EQ(wa.refills, c.refillsA) << c.what;
        EXPECT_EQ(wb.refills, c.refillsB) << c.what;
        EXPECT_EQ(a->points(), c.a) << c.what;
        // Exactly, not fuzzily: p3 differs from p1 by less than QPointF's ==.
        for (qsizetype i = 0; i < a->count() && i < c.a.size(); ++i)
            EXPECT_EQ(a->points()[i].y(), c.a[i].y()) << c.what;
        EXPECT_EQ(b->points(), c.b) << c.what;
        EXPECT_EQ(chart.bottomAxis()->max(), c.xHi) << c.what;
    }
}

// A fill of a chart hidden in a window on screen waits until the chart is
// shown; with no window on screen, or the chart shown, it runs at once.
TEST(ChildChartTest, FillOfAHiddenChartWaitsForItsPage)
{
    QTabWidget tabs;
    auto* chart = new TChart;
    tabs.addTab(new QWidget, "first");
    tabs.addTab(chart, "chart");
    QXYSeries* s = chart->addPointSeries("s", Qt::red, 5, TMarkerShape::Circle);
    const QList<QPointF> p1{{1, 1}}, p2{{2, 2}}, p3{{3, 3}};

    chart->fillWhenShown([&] { SetSeriesPoints(s, p1); });
    EXPECT_EQ(s->points(), p1);  // the window is not on screen

    tabs.show();
    chart->fillWhenShown([&] { SetSeriesPoints(s, p2); });
    chart->fillWhenShown([&] { SetSeriesPoints(s, p3); });
    EXPECT_TRUE(chart->fillWaiting());
    EXPECT_EQ(s->points(), p1);
    tabs.setCurrentWidget(chart);
    EXPECT_FALSE(chart->fillWaiting());
    EXPECT_EQ(s->points(), p3);  // the later fill replaced the waiting one

    chart->fillWhenShown([&] { SetSeriesPoints(s, p2); });
    EXPECT_EQ(s->points(), p2);  // shown: at once
}

// A set-up waits like a fill, and runs before the fill when the chart shows.
TEST(ChildChartTest, SetUpOfAHiddenChartRunsBeforeItsFill)
{
    QTabWidget tabs;
    auto* chart = new TChart;
    tabs.addTab(new QWidget, "first");
    tabs.addTab(chart, "chart");
    tabs.show();
    QStringList ran;
    chart->setUpWhenShown([&] { ran << "set up"; });
    chart->fillWhenShown([&] { ran << "fill"; });
    EXPECT_TRUE(ran.isEmpty());
    tabs.setCurrentWidget(chart);
    EXPECT_EQ(ran, QStringList({"set up", "fill"}));
    tabs.setCurrentIndex(0);
    tabs.setCurrentWidget(chart);
    EXPECT_EQ(ran.size(), 2); // once
    chart->setUpWhenShown([&] { ran << "again"; });
    EXPECT_EQ(ran.last(), "again"); // shown: at once
}

namespace {

// A chart of a fixed size with one set of clouds on given axes, drawn either
// as attached point series or as clouds.
QImage DrawPoints(bool asClouds, const QList<QList<QPointF>>& points, TMarkerShape shape, bool reverseY,
                  const QRectF& range, const QRectF& zoomTo, bool hideFirst, QSize resizeTo)
{
    TChart chart;
    chart.resize(420, 320);
    chart.setBottomAxisTitle("x");
    chart.setLeftAxisTitle("y");
    const QColor colors[] = {Qt::red, Qt::blue, Qt::darkGreen};
    QList<QXYSeries*> series;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QString name = QStringLiteral("s%1").arg(i);
        series << (asClouds ? chart.addPointCloud(name, colors[i % 3], 5, shape)
                            : chart.addPointSeries(name, colors[i % 3], 5, shape));
    }
    chart.leftAxis()->setReverse(reverseY);
    chart.bottomAxis()->setRange(range.left(), range.right());
    chart.leftAxis()->setRange(range.top(), range.bottom());
    for (qsizetype i = 0; i < points.size(); ++i)
        series[i]->replace(points[i]);
    if (hideFirst)
        series[0]->setVisible(false);
    if (!zoomTo.isNull()) {
        chart.bottomAxis()->setRange(zoomTo.left(), zoomTo.right());
        chart.leftAxis()->setRange(zoomTo.top(), zoomTo.bottom());
    }
    if (resizeTo.isValid())
        chart.resize(resizeTo);
    return chart.grab().toImage();
}

} // namespace

// A cloud draws exactly the pixels the chart's own point series draws: on
// the same places, clipped at the same edges, in the same order, after a
// zoom, a resize or a reversed axis, and not at all while hidden.
TEST(ChildChartTest, CloudsDrawAsAttachedPointSeries)
{
    QList<QPointF> grid, edges, outside;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 10; ++j)
            grid << QPointF(i * 5.0, j * 10.0 + 0.3 * i);
    // On every edge and corner, and just beyond them.
    for (double x : {0.0, 50.0, 100.0})
        for (double y : {0.0, 50.0, 100.0})
            edges << QPointF(x, y);
    for (const QPointF& p : {QPointF(-0.5, 50), QPointF(100.5, 50), QPointF(50, -0.5), QPointF(50, 100.5),
                             QPointF(-3, -3), QPointF(1e9, 1e9)})
        outside << p;
    struct Case {
        const char* what;
        TMarkerShape shape;
        bool reverseY;
        QRectF zoomTo;
        bool hideFirst;
        QSize resizeTo;
    };
    const Case cases[] = {
        {"circles", TMarkerShape::Circle, false, {}, false, {}},
        {"crosses, reversed left axis", TMarkerShape::Cross, true, {}, false, {}},
        {"rectangles, zoomed in", TMarkerShape::Rectangle, false, QRectF(QPointF(20, 30), QPointF(60, 70)), false, {}},
        {"first hidden", TMarkerShape::Circle, false, {}, true, {}},
        {"resized after the fill", TMarkerShape::Cross, false, {}, false, QSize(517, 283)},
    };
    const QList<QList<QPointF>> points{grid, edges, outside};
    const QRectF range(QPointF(0, 0), QPointF(100, 100));
    for (const Case& c : cases) {
        const QImage own = DrawPoints(false, points, c.shape, c.reverseY, range, c.zoomTo, c.hideFirst, c.resizeTo);
        const QImage cloud = DrawPoints(true, points, c.shape, c.reverseY, range, c.zoomTo, c.hideFirst, c.resizeTo);
        ASSERT_EQ(own.size(), cloud.size()) << c.what;
        int differ = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                differ += own.pixel(x, y) != cloud.pixel(x, y);
        EXPECT_EQ(differ, 0) << c.what;
        // Something was drawn at all: the picture is not the empty chart's.
        EXPECT_NE(cloud, DrawPoints(true, {{}, {}, {}}, c.shape, c.reverseY, range, c.zoomTo, false, c.resizeTo))
            << c.what;
    }
}

// Clouds are not the chart's series but are found by name, listed in the
// order added among the others, and can have a legend entry that follows
// their name and visibility.
TEST(ChildChartTest, CloudsAreFoundListedAndShownInTheLegend)
{
    TChart chart;
    auto* line = new QLineSeries;
    QXYSeries* first = chart.addPointCloud("first", Qt::red, 5, TMarkerShape::Circle);
    chart.addNamedSeries(line, "line", "Line");
    QXYSeries* second = chart.addPointCloud("second", Qt::blue, 5, TMarkerShape::Cross, "Second");
    EXPECT_EQ(chart.chart()->series(), (QList<QAbstractSeries*>{line}));
    EXPECT_EQ(chart.namedSeries("first"), first);
    EXPECT_EQ(chart.namedSeries("second"), second);
    EXPECT_EQ(chart.allSeries(), (QList<QAbstractSeries*>{first, line, second}));
    EXPECT_TRUE(TChart::isPointSeries(second));
    EXPECT_EQ(TChart::markerShape(second), TMarkerShape::Cross);

    chart.chart()->legend()->show();
    chart.showCloudInLegend(second);
    chart.showCloudInLegend(second);  // once only
    EXPECT_EQ(chart.allSeries(), (QList<QAbstractSeries*>{first, line, second}));
    EXPECT_EQ(chart.legendSeries(first), first);
    EXPECT_EQ(chart.legendSeries(line), line);
    QXYSeries* standIn = chart.legendSeries(second);
    ASSERT_NE(standIn, second);
    EXPECT_EQ(standIn->count(), 0);
    EXPECT_EQ(standIn->color(), second->color());
    EXPECT_EQ(standIn->lightMarker(), second->lightMarker());
    const QList<QLegendMarker*> markers = chart.chart()->legend()->markers(standIn);
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(markers[0]->label(), "Second");
    second->setName("Renamed");
    EXPECT_EQ(markers[0]->label(), "Renamed");
    second->setVisible(false);
    EXPECT_FALSE(standIn->isVisible());
}
