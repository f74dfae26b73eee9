// Opening a large .hpr to a refreshed analysis window, beside a bare
// pugixml parse of the same file, on 25 % and 100 % of the file; and
// choosing a product of several thousand logs on the product tab, with the
// redraw of its scatter; and the refresh's look for overflowed sums alone.
//
// The files are generated once from the stems of a real harvester file (with
// felled stems), with fresh stem keys. STEMLYX_BENCH_MB sets the size of the
// whole file (default 100 MB).
#include "BenchMain.h"
#include "core/ChildChart.h"
#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>
#include <QHash>
#include <QPixmap>
#include <QTemporaryDir>

#include "BigHprFile.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

using namespace stemlyx;

// The file of `percent` % of the full size, made once.
const QString& File(int percent)
{
    static QTemporaryDir dir;
    static QHash<int, QString> paths;
    if (!paths.contains(percent)) {
        const char* mb = std::getenv("STEMLYX_BENCH_MB");
        const qint64 full = mb ? std::atoll(mb) : 100;
        const QString p = dir.filePath(QStringLiteral("big%1.hpr").arg(percent));
        if (!bench::WriteBigHprFile(p, std::max<qint64>(1, full * percent / 100)))
            throw std::runtime_error("cannot generate " + p.toStdString());
        paths.insert(percent, p);
    }
    return paths[percent];
}

std::unique_ptr<TChildForm> Open(const QString& path)
{
    if (GetHprVersion(path) < 4.0f)
        HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
    else
        HprDocV4 = hpr::v40::LoadHarvestedProduction(path);
    CurrentFileText = path;
    AggregateReading = false;
    return std::unique_ptr<TChildForm>(CreateChildWindow());
}

void BM_PugixmlParse(benchmark::State& state)
{
    const QByteArray path = File(static_cast<int>(state.range(0))).toLocal8Bit();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(path.constData()));
    }
}

// Load, window creation with reading, completion and the whole refresh.
void BM_OpenToRefreshedWindow(benchmark::State& state)
{
    const QString path = File(static_cast<int>(state.range(0)));
    TRecordingMessages messages;
    TScopedMessages scoped(messages);
    RegisterChildWindow();
    std::size_t stems = 0;
    for (auto _ : state) {
        auto form = Open(path);
        stems = form->machine.stem.size();
        benchmark::DoNotOptimize(form.get());
    }
    state.counters["stems"] = static_cast<double>(stems);
}

// The refresh chain alone, on a window already read.
void BM_Refresh(benchmark::State& state)
{
    TRecordingMessages messages;
    TScopedMessages scoped(messages);
    RegisterChildWindow();
    auto form = Open(File(static_cast<int>(state.range(0))));
    for (auto _ : state)
        form->RefreshAll();
}

// The log's look for species whose sums overflow, the first step of every
// refresh (a walk over every stem and log), beside the whole refresh above.
void BM_NoteOverflowedSums(benchmark::State& state)
{
    TRecordingMessages messages;
    TScopedMessages scoped(messages);
    RegisterChildWindow();
    auto form = Open(File(static_cast<int>(state.range(0))));
    for (auto _ : state)
        form->NoteOverflowedSums();
}

// Choosing the product of the most logs of a species (the hub's refill of
// the roundwood tab), then painting the log scatter.
void BM_ChooseProduct(benchmark::State& state)
{
    TRecordingMessages messages;
    TScopedMessages scoped(messages);
    RegisterChildWindow();
    auto form = Open(File(static_cast<int>(state.range(0))));
    form->resize(1600, 1000);
    QHash<int, int> logs;
    int species = 1;
    {
        QHash<int, int> stems;
        for (const TStem& s : form->machine.stem)
            ++stems[form->spGrIndexDict.value(s.spGrKey, -1) + 1];
        for (int i = 1; i < form->ComboTrsl2->count(); ++i)
            if (stems.value(i) > stems.value(species))
                species = i;
    }
    form->ComboTrsl2->setItemIndex(species);
    form->ComboTrsl2Change();
    for (const TStem& s : form->machine.stem)
        if (form->spGrIndexDict.value(s.spGrKey, -1) + 1 == species)
            for (const TLog& l : s.log)
                ++logs[form->prodIndexDict.value(l.prodKey, -1)];
    int best = 1;
    for (int i = 1; i < form->ComboProd->count(); ++i)
        if (logs.value(form->ComboProd->itemObject(i, -1)) > logs.value(form->ComboProd->itemObject(best, -1)))
            best = i;
    form->ComboProd->setItemIndex(best);
    form->ChartStockDim->resize(1000, 700);
    for (auto _ : state) {
        form->ComboProdChange();
        benchmark::DoNotOptimize(form->ChartStockDim->grab());
    }
    state.counters["logs"] = logs.value(form->ComboProd->itemObject(best, -1));
}

BENCHMARK(BM_PugixmlParse)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenToRefreshedWindow)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Refresh)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NoteOverflowedSums)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ChooseProduct)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv, [] { ApplyDotDecimalSeparator(); });
}
