// The map fillers and the harvested-area estimate over a large file, at a
// quarter and at all of its stems, beside loading the same file.
//
// The file (about 100 MB) is generated once from the stems of a real
// harvester file; STEMLYX_BENCH_MB changes its size.
#include "BenchMain.h"
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "widgets/AppState.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>

#include "BigHprFile.h"
#include "MapBenchSetup.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace stemlyx;

void BM_LoadDocument(benchmark::State& state)
{
    const QString path = stemlyx::bench::BigHprFile();
    for (auto _ : state) {
        hpr::v21::IXMLHarvestedProductionType root = hpr::v21::LoadHarvestedProduction(path);
        benchmark::DoNotOptimize(root.DomNode());
    }
}

// The window of the big file, read once; its machine with every stem.
struct BigWindow {
    std::unique_ptr<TChildForm> form;
    TMachine all;

    static BigWindow& Get()
    {
        BigWindow& w = Instance();
        if (!w.form) {
            const QString path = stemlyx::bench::BigHprFile();
            // Read as the window's creation does, without the other tabs' refresh.
            HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
            CurrentFileText = path;
            AggregateReading = false;
            w.form = std::make_unique<TChildForm>();
            w.form->InitComboBoxes();
            w.form->ReadDefinitions();
            w.form->ReadStems(w.form->machine, 0, HprDocV2.Get_Machine()[0].Get_Stem().Count() - 1);
            w.all = w.form->machine;
            ReleaseHprDocuments();
        }
        return w;
    }

    static BigWindow& Instance()
    {
        static BigWindow w;
        return w;
    }

    // The first `percent` % of the processed and of the felled stems.
    void Use(int percent)
    {
        TMachine m = all;
        const size_t stems = all.stem.size() * size_t(percent) / 100;
        const size_t felled = all.felledStem.size() * size_t(percent) / 100;
        m.stem.resize(stems);
        m.felledStem.resize(felled);
        m.stemNumArr.clear();
        for (int e : all.stemNumArr)
            if (IsFelledEntry(e) ? size_t(FelledIndex(e)) < felled : size_t(e) < stems)
                m.stemNumArr.push_back(e);
        form->machine = std::move(m);
        stemlyx::bench::EnsureMapSetup(*form);
    }
};

void BM_MapFillers(benchmark::State& state)
{
    TRecordingMessages messages;
    TScopedMessages scoped(messages);
    BigWindow& w = BigWindow::Get();
    w.Use(int(state.range(0)));
    for (auto _ : state)
        stemlyx::bench::RunMapSteps(*w.form);
    state.counters["stems"] = double(w.form->machine.stem.size() + w.form->machine.felledStem.size());
    state.counters["ha"] = w.form->machine.areal.berAreal;
}

BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapFillers)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv, [] { RegisterChildWindow(); },
                                               [] { BigWindow::Instance().form.reset(); });
}
