#include "core/ChildChart.h"

#include <QLineSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <algorithm>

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
