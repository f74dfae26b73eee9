// Painting a map of many stems, and the delimiting tab of a large aggregate:
// drawing its points (PrepAggrSplit), a rubber band with the copy of the
// selection, and the whole confirmation (copy and refresh of every tab).
//
// The aggregate repeats the stems of a real harvester file with fresh keys
// and positions spread over the object; the argument is the stem count.
#include "BenchMain.h"
#include "analyses/Delimiting.h"
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"
#include "widgets/AppState.h"
#include "widgets/RecordingFakes.h"

#include "BigHprFile.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace stemlyx;

void BM_PaintMap(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TMapCanvas canvas;
    canvas.resize(900, 900);
    canvas.setAxes(0, 2000, 0, 2000);
    TMapBubbleSeries& s = canvas.bubbles(QStringLiteral("serStems"));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 2000);
    s.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s.add(pos(rng), pos(rng), 2.0, (i % 3 == 0) ? 0x00FF00 : (i % 3 == 1 ? 0x0000FF : 0xFF0000));
    s.shape = TMapShape::Square;
    for (auto _ : state) {
        QImage img = canvas.render();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["points"] = n;
    state.counters["points/s"] = benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
}

// A window over the sample with an aggregate of n stems in aggrMachine.
struct TBigAggregate {
    TRecordingMessages messages;
    TScopedMessages scoped{messages};
    std::unique_ptr<TChildForm> form;

    explicit TBigAggregate(int n)
    {
        const QString path = bench::SampleHprFile();
        HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
        CurrentFileText = path;
        AggregateReading = true;
        form.reset(CreateChildWindow());
        CurrentFileText = FileNamePart(path);
        QString err;
        form->ReadUniqueStems(0, err);
        AggregateReading = false;
        TMachine& a = form->aggrMachine;
        const std::vector<TStem> base = a.stem;
        a.stem.clear();
        a.felledStem.clear();
        a.stemNumArr.clear();
        a.stem.reserve(static_cast<std::size_t>(n));
        // A square object of about 1 km, stems 5 m apart.
        const int side = std::max(1, int(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i) {
            TStem s = base[static_cast<std::size_t>(i) % base.size()];
            s.stemKey = 10000000 + i;
            s.stemNumber = i + 1;
            s.stemCoord.SW99X = 6600000 + 5.0 * (i / side);
            s.stemCoord.SW99Y = 500000 + 5.0 * (i % side);
            s.stemCoord.lat = 59.5 + 0.00005 * (i / side);
            s.stemCoord.long_ = 15.0 + 0.0001 * (i % side);
            s.stemCoordCraneTip = TStemCoord{};
            a.stemNumArr.push_back(static_cast<int>(a.stem.size()));
            a.stem.push_back(std::move(s));
        }
        a.minX = 6600000;
        a.maxX = int(6600000 + 5.0 * ((n - 1) / side));
        a.minY = 500000;
        a.maxY = int(500000 + 5.0 * (side - 1));
    }
    ~TBigAggregate()
    {
        form.reset();
        ReleaseHprDocuments();
    }
};

void BM_PrepAggrSplit(benchmark::State& state)
{
    TBigAggregate agg(static_cast<int>(state.range(0)));
    for (auto _ : state)
        agg.form->PrepAggrSplit();
    state.counters["stems"] = double(state.range(0));
}

void BM_RubberBandAndCopy(benchmark::State& state)
{
    TBigAggregate agg(static_cast<int>(state.range(0)));
    agg.form->PrepAggrSplit();
    const TMachine& a = agg.form->aggrMachine;
    const QRectF half(QPointF(a.minY - 10, a.minX - 10), QPointF((a.minY + a.maxY) / 2.0, a.maxX + 10));
    TMachine m;
    for (auto _ : state) {
        state.PauseTiming();
        TMachine from = a;
        state.ResumeTiming();
        agg.form->btnAterstallValClick();
        agg.form->chartAvgrRubberBand(half);
        const TDelimitCopy took = TakeDelimitSelection(from, agg.form->delimitSelection, m);
        benchmark::DoNotOptimize(took.processed);
    }
    state.counters["stems"] = double(state.range(0));
}

void BM_Confirm(benchmark::State& state)
{
    // A window confirms once: each run has an aggregate of its own.
    double stems = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TBigAggregate agg(static_cast<int>(state.range(0)));
        agg.form->PrepAggrSplit();
        state.ResumeTiming();
        agg.form->btnBekrAvgrClick();
        stems = double(agg.form->machine.stem.size());
    }
    state.counters["stems"] = stems;
}

BENCHMARK(BM_PaintMap)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrepAggrSplit)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RubberBandAndCopy)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
// The confirmation includes the refresh of every tab; its cost beyond the
// copy lies in the other tabs' fillers.
BENCHMARK(BM_Confirm)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv, [] {
        ApplyDotDecimalSeparator();
        RegisterChildWindow();
    });
}
