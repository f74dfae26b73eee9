// Reading the stems of a large .hpr into a TMachine, in order only and with
// stems read ahead on threads, beside loading the same file.
//
// The file (about 100 MB) is generated once from the stems of a real
// harvester file, with fresh stem keys. Set STEMLYX_BENCH_MB to change its
// size.
#include "BenchMain.h"
#include "core/HprDocuments.h"
#include "core/StemReaderBase.h"
#include "core/StemlyxChild.h"
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "widgets/AppState.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "BigHprFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

using namespace stemlyx;
using namespace stemlyx::hpr::v21;


// The dictionaries the definitions reader fills: every species-group and
// product key of the file to an index.
void fillDictionaries(TChildForm& form, const IXMLHarvestedProductionType& root)
{
    IXMLMachineHarvestedProductionType machine = root.Get_Machine()[0];
    IXMLSpeciesGroupDefinitionMachineTypeList groups = machine.Get_SpeciesGroupDefinition();
    form.machine.spGrDef.resize(static_cast<size_t>(groups.Count()));
    for (int i = 0; i < groups.Count(); ++i)
        form.spGrIndexDict.insert(static_cast<int>(groups[i].Get_SpeciesGroupKey()), i);
    IXMLProductDefinitionMachineMachineHarvestedProductionTypeList products = machine.Get_ProductDefinition();
    for (int i = 0; i < products.Count(); ++i)
        form.prodIndexDict.insert(static_cast<int>(products[i].Get_ProductKey()), i);
}

void BM_LoadV21(benchmark::State& state)
{
    const QString path = stemlyx::bench::BigHprFile();
    for (auto _ : state) {
        IXMLHarvestedProductionType root = LoadHarvestedProduction(path);
        benchmark::DoNotOptimize(root.DomNode());
    }
}

// Argument: threads reading ahead (0: every stem in order only).
void BM_ReadStems(benchmark::State& state)
{
    reading::SetReadAheadThreads(static_cast<int>(state.range(0)));
    const QString path = stemlyx::bench::BigHprFile();
    TRecordingMessages messages;
    TScopedMessages scoped(messages);
    long long stems = 0, logs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HprDocV2 = LoadHarvestedProduction(path);
        auto form = std::make_unique<TChildForm>();
        fillDictionaries(*form, HprDocV2);
        const int count = HprDocV2.Get_Machine()[0].Get_Stem().Count();
        state.ResumeTiming();

        form->ReadStems(form->machine, 0, count - 1);

        state.PauseTiming();
        stems = static_cast<long long>(form->machine.stem.size() + form->machine.felledStem.size());
        logs = 0;
        for (const TStem& s : form->machine.stem)
            logs += static_cast<long long>(s.log.size());
        form.reset();
        ReleaseHprDocuments();
        state.ResumeTiming();
    }
    reading::SetReadAheadThreads(-1);
    state.counters["stems"] = static_cast<double>(stems);
    state.counters["logs"] = static_cast<double>(logs);
    state.counters["stems/s"] = benchmark::Counter(static_cast<double>(stems) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LoadV21)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadStems)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv);
}
