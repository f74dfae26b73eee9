// The INV, tracking and GML writers over a window-sized machine of 44 000
// stems (about a 100 MB file) and 44 000 tracking points: time per export.
#include "export/GmlExport.h"
#include "export/InvExport.h"
#include "export/TrackingExport.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace stemlyx;

namespace {

// Length of both the stem list and the tracking list; the stem totals handed to the GML writer
// follow it, but the per-species counts below are literals and must be changed along with it.
constexpr int kStems = 44000;

struct TBig {
    TMachine machine;
    QHash<int, int> dict;
    TGmlInput gml;
    TBig()
    {
        // A fixed seed gives every run of the same build the same data, so times can be compared
        // between runs.
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> mm(60, 600);
        std::uniform_real_distribution<double> h(0.0, 30.0);
        for (int k = 0; k < 3; ++k) {
            TSpGrDef g;
            g.spGrName = k == 0 ? QStringLiteral("Tall") : k == 1 ? QStringLiteral("Gran") : QStringLiteral("Löv");
            machine.spGrDef.push_back(g);
            // Species keys start at 1 and indexes at 0; the stems below use only keys 1 to 3, so
            // each key is found here.
            dict.insert(k + 1, k);
        }
        gml.harvestDistribution.assign(31, 0);
        for (int i = 0; i < kStems; ++i) {
            TStem s;
            s.spGrKey = 1 + i % 3;
            s.dbh = mm(rng);
            s.forestFuel.tradhojd = i % 5 ? h(rng) : 0;
            machine.stem.push_back(s);
            // Bins are 20 wide: a dbh of 599 falls in bin 29, and 600, the largest drawn, in bin
            // 30, the last of the 31.
            gml.harvestDistribution[static_cast<size_t>(std::min(30, s.dbh / 20))] += 1;
            TTrackData t;
            // Every seventh point, beginning with i = 0, gets the key -1 in place of its index.
            t.TrackingKey = i % 7 ? i : -1;
            t.X = 6700000 + h(rng);
            t.Y = 500000 + h(rng);
            t.Latitude = 60 + h(rng) / 1000;
            t.Longitude = 15 + h(rng) / 1000;
            t.CoordinateDateStr = QStringLiteral("2020-03-20T10:00:00");
            machine.TrackData.push_back(t);
        }
        machine.areal.berAreal = 12.5;
        gml.stemCount = kStems;
        gml.harvestStems = kStems;
        gml.harvestVolume = 12345.6;
        // 44000 stems dealt out in turn over three species give 14667 with key 1 and 14667 with
        // key 2.
        gml.harvestSpecies = {{QStringLiteral("Tall"), 14667, 4000}, {QStringLiteral("Gran"), 14667, 5000}};
        gml.hasExtent = true;
        gml.maxX = 6701000;
        gml.minX = 6700000;
        gml.maxY = 501000;
        gml.minY = 500000;
        gml.today = QDate(2024, 1, 2);
    }
};

const TBig& Big()
{
    // Built on the first call and shared by the three benchmarks, which each fetch it before their
    // timed loop.
    static const TBig big;
    return big;
}

void BM_InvExport(benchmark::State& state)
{
    const TBig& b = Big();
    for (auto _ : state)
        benchmark::DoNotOptimize(InvFileBytes(b.machine, b.dict, QStringLiteral("big"), QDateTime::currentDateTime()));
}
BENCHMARK(BM_InvExport)->Unit(benchmark::kMillisecond);

void BM_TrackingExport(benchmark::State& state)
{
    const TBig& b = Big();
    for (auto _ : state)
        benchmark::DoNotOptimize(TrackingFileBytes(b.machine.TrackData));
}
BENCHMARK(BM_TrackingExport)->Unit(benchmark::kMillisecond);

void BM_GmlExport(benchmark::State& state)
{
    const TBig& b = Big();
    QStringList memo;
    for (auto _ : state)
        benchmark::DoNotOptimize(GmlDocumentBytes(b.gml, memo));
}
BENCHMARK(BM_GmlExport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
