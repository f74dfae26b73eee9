// The stem text export and the point shapefile of a large .hpr (about 100 MB,
// STEMLYX_BENCH_MB to change it), on a quarter, half and all of its stems:
// the time per stem stays the same.
#include "BenchMain.h"
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "export/ShapeExport.h"
#include "export/TextExport.h"
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "widgets/AppState.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>
#include <QTemporaryDir>

#include "BigHprFile.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace stemlyx;
using namespace stemlyx::hpr::v21;

// What the exports need after the window is gone: a copy of the machine, and the tables from
// species and product keys to indexes in its definition lists.
struct Loaded {
    TMachine machine;
    QHash<int, int> species, products;
};

const Loaded& BigMachine()
{
    static const Loaded loaded = [] {
        // Declared before the window, so the recorder and its scope are still there when the
        // window is destroyed at the end of the lambda.
        TRecordingMessages messages;
        TScopedMessages scoped(messages);
        HprDocV2 = LoadHarvestedProduction(stemlyx::bench::BigHprFile());
        auto form = std::make_unique<TChildForm>();
        IXMLMachineHarvestedProductionType m = HprDocV2.Get_Machine()[0];
        IXMLSpeciesGroupDefinitionMachineTypeList groups = m.Get_SpeciesGroupDefinition();
        // Only the number of definitions is taken over; their contents stay at the defaults. The
        // loop then maps each key to its position, and if a key came twice the later position
        // would win.
        form->machine.spGrDef.resize(static_cast<size_t>(groups.Count()));
        for (int i = 0; i < groups.Count(); ++i)
            form->spGrIndexDict.insert(static_cast<int>(groups[i].Get_SpeciesGroupKey()), i);
        IXMLProductDefinitionMachineMachineHarvestedProductionTypeList products = m.Get_ProductDefinition();
        form->machine.prodDef.resize(static_cast<size_t>(products.Count()));
        for (int i = 0; i < products.Count(); ++i)
            form->prodIndexDict.insert(static_cast<int>(products[i].Get_ProductKey()), i);
        // Runs after both key tables are filled, over the index range 0 to count - 1 of the first
        // machine's stems.
        form->ReadStems(form->machine, 0, m.Get_Stem().Count() - 1);
        Loaded l{form->machine, form->spGrIndexDict, form->prodIndexDict};
        // The result is copied out of the window first; then the documents are let go, so they do
        // not take up memory during the measurements.
        ReleaseHprDocuments();
        return l;
    }();
    return loaded;
}

// The first range(0) quarters of the stems.
TMachine Part(const benchmark::State& state)
{
    TMachine m = BigMachine().machine;
    // Multiplying before dividing keeps the full set whole: 10 stems give 2 for a quarter and 10 *
    // 4 / 4 = 10 for all, where 10 / 4 * 4 would give 8. An argument above 4 would add default
    // stems.
    m.stem.resize(m.stem.size() * std::size_t(state.range(0)) / 4);
    return m;
}

void BM_TextExport(benchmark::State& state)
{
    // The cut copy is made once, ahead of the loop, so copying the stems is not part of the time.
    const TMachine m = Part(state);
    const Loaded& l = BigMachine();
    TTextExportOptions o;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray b = TextFileBytes(StemTextLines(m, l.species, l.products, o));
        bytes = b.size();
        benchmark::DoNotOptimize(b.constData());
    }
    state.counters["stems"] = double(m.stem.size());
    state.counters["MB"] = double(bytes) / (1024 * 1024);
    // The rate flag multiplies the stems by the iterations and divides by the time, and the
    // inversion turns that into seconds per stem: 1000 stems, 3 iterations and 6 s give 500 stems
    // per second, shown as 0.002.
    state.counters["s/stem"] = benchmark::Counter(double(m.stem.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

void BM_PointShape(benchmark::State& state)
{
    const TMachine m = Part(state);
    const Loaded& l = BigMachine();
    // Lives for the whole run, and every iteration exports to the same folder and base name; the
    // folder is deleted when the function ends.
    QTemporaryDir dir;
    TShapeExportOptions o;
    int records = 0;
    for (auto _ : state) {
        const TShapeSetResult r = ExportPointShape(m, l.species, o, dir.path(), QStringLiteral("big"));
        // A failed export makes the run report this error instead of a time.
        if (!r.ok)
            state.SkipWithError(r.error.toStdString().c_str());
        records = r.records;
    }
    state.counters["stems"] = double(m.stem.size());
    state.counters["records"] = records;
    state.counters["s/stem"] = benchmark::Counter(double(m.stem.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_TextExport)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PointShape)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv);
}
