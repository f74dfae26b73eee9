// The far step of the maps' stand (SplitStand) on its worst cases: two lines
// of points across the grid's axes whose nearest points are 2 000.01 m or
// 2 001 m apart (a hair or a metre beyond the reach), and two round clusters
// facing each other at the same gaps. The counter `per_point` is the time per
// point: flat from 10 000 to 200 000 points when the step is linear.
// BM_AggregateStand adds files of 150 stems one by one to the stand of an
// aggregate, as the merge-distance check does; `per_point` again.
#include "core/StandExtent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace stemlyx;

namespace {

constexpr double kN = 6650000, kE = 600000;

// Two lines across the grid's axes, `gap` apart.
std::vector<TGridPoint> Lines(int n, double gap)
{
    std::vector<TGridPoint> p;
    p.reserve(std::size_t(n));
    const double d = gap / std::sqrt(2.0);
    for (int i = 0; i < n; ++i) {
        const double t = (i / 2) * (1200.0 / n);
        p.push_back(i % 2 ? TGridPoint{kN + t + d, kE + t - d} : TGridPoint{kN + t, kE + t});
    }
    return p;
}

// Two round clusters of radius 150 m whose nearest points are `gap` apart.
std::vector<TGridPoint> Clusters(int n, double gap)
{
    std::vector<TGridPoint> p;
    p.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double a = i < 2 ? std::acos(0.0) : (i / 2) * 2.399963;
        const double r = i < 2 ? 150 : 150 * std::sqrt((i / 2 + 1) / (n / 2.0));
        const double side = (i % 2) ? 1 : -1;
        p.push_back({kN + r * std::cos(a), kE + side * (gap / 2 + 150) - side * r * std::sin(a)});
    }
    return p;
}

void PerPoint(benchmark::State& state, std::size_t points)
{
    state.counters["per_point"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// range(0): points; range(1): the gap in centimetres.
void BM_SplitStandLines(benchmark::State& state)
{
    const std::vector<TGridPoint> points = Lines(int(state.range(0)), double(state.range(1)) / 100);
    for (auto _ : state) {
        TStandSplit split = SplitStand(points);
        benchmark::DoNotOptimize(split);
        if (split.apart.size() != 1)
            state.SkipWithError("the lines are not two groups");
    }
    PerPoint(state, points.size());
}

void BM_SplitStandClusters(benchmark::State& state)
{
    const std::vector<TGridPoint> points = Clusters(int(state.range(0)), double(state.range(1)) / 100);
    for (auto _ : state) {
        TStandSplit split = SplitStand(points);
        benchmark::DoNotOptimize(split);
        if (split.apart.size() != 1)
            state.SkipWithError("the clusters are not two groups");
    }
    PerPoint(state, points.size());
}

// range(0): files of 150 stems on tiles of 400 m, 20 tiles a row, and a
// glitched stem 3 km off in every tenth file.
void BM_AggregateStand(benchmark::State& state)
{
    const int files = int(state.range(0));
    std::vector<std::vector<TGridPoint>> sets;
    sets.resize(std::size_t(files));
    std::size_t points = 0;
    for (int f = 0; f < files; ++f) {
        const double n0 = kN + (f / 20) * 400.0, e0 = kE + (f % 20) * 400.0;
        for (int k = 0; k < 150; ++k)
            sets[std::size_t(f)].push_back({n0 + (k % 15) * 20.0, e0 + (k / 15) * 20.0});
        if (f % 10 == 9)
            sets[std::size_t(f)].push_back({n0 - 3000, e0});
        points += sets[std::size_t(f)].size();
    }
    for (auto _ : state) {
        TReachGroups groups;
        TGridBox box;
        for (const std::vector<TGridPoint>& set : sets) {
            groups.add(set);
            box = groups.standBox();
        }
        benchmark::DoNotOptimize(box);
    }
    PerPoint(state, points);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const int gap : {200001, 200100})
        for (const int n : {10000, 20000, 50000, 100000, 200000})
            b->Args({n, gap});
}

} // namespace

BENCHMARK(BM_SplitStandLines)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitStandClusters)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AggregateStand)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
