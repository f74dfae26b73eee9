// The whole forest-data refresh (removal summary and charts, defect boxes,
// m3sk, prognosis with the share fit, height curve, tree heights) on a large
// .hpr, beside loading the same file. The refresh runs on the first N stems
// of the file's window to show that it grows linearly with the stems.
//
// The file (about 100 MB) is generated once from the stems of a real
// harvester file; set STEMLYX_BENCH_MB to change its size.
#include "BenchMain.h"
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>

#include "BigHprFile.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace stemlyx;

// One window over the big file, read once for all runs.
TChildForm& BigWindow()
{
    static TRecordingMessages messages;
    static TScopedMessages scoped(messages);
    static std::unique_ptr<TChildForm> form = [] {
        const QString path = stemlyx::bench::BigHprFile();
        HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
        CurrentFileText = path;
        AggregateReading = false;
        std::unique_ptr<TChildForm> f(CreateChildWindow());
        ReleaseHprDocuments();
        return f;
    }();
    return *form;
}

void BM_LoadBigFile(benchmark::State& state)
{
    const QString path = stemlyx::bench::BigHprFile();
    for (auto _ : state) {
        hpr::v21::IXMLHarvestedProductionType root = hpr::v21::LoadHarvestedProduction(path);
        benchmark::DoNotOptimize(root.DomNode());
    }
}

void BM_RefreshForestData(benchmark::State& state)
{
    TChildForm& form = BigWindow();
    static const std::vector<TStem> all = form.machine.stem;
    const size_t n = std::min(all.size(), static_cast<size_t>(state.range(0)));
    form.machine.stem.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    form.machine.trslArr.clear();
    form.machine.areal.areal = 25.0;  // with an area the prognosis is computed and shown
    form.RefreshForestData();          // warm-up: series and boxes of this stem count exist
    for (auto _ : state)
        form.RefreshForestData();
    state.SetComplexityN(static_cast<benchmark::IterationCount>(n));
    state.counters["stems"] = static_cast<double>(n);
}

// Switching to thinning: the share fit, the automatic strength correction
// and every prognosis grid and chart.
void BM_ThinningPrognosis(benchmark::State& state)
{
    TChildForm& form = BigWindow();
    static const std::vector<TStem> all = form.machine.stem;
    form.machine.stem = all;
    form.machine.areal.areal = 25.0;
    form.RefreshForestData();
    for (auto _ : state) {
        form.rbGallring->setChecked(true);
        state.PauseTiming();
        form.rbSlutavv->setChecked(true);
        state.ResumeTiming();
    }
    state.counters["stems"] = static_cast<double>(form.machine.stem.size());
}

BENCHMARK(BM_LoadBigFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RefreshForestData)
    ->Unit(benchmark::kMillisecond)
    ->RangeMultiplier(2)
    ->Range(5500, 44000)
    ->Iterations(5)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ThinningPrognosis)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv);
}
