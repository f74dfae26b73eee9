#include "core/ChildChart.h"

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
