// Reading the stems of a large .hpr into a TMachine, beside loading the same
// file.
//
// The file (about 100 MB) is generated once from the stems of a real
// harvester file, with fresh stem keys. Set STEMLYX_BENCH_MB to change its
// size.
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "widgets/AppState.h"
#include "widgets/RecordingFakes.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

using namespace stemlyx;
using namespace stemlyx::hpr::v21;

QString sourceFile()
{
    return QStringLiteral(STEMLYX_SOURCE_DIR "/tests/data/HPR_V0300_TimberMaticH_020125_20210211.hpr");
}

// Head of the file, the stems repeated with new keys, then the tail.
const QString& bigFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    QFile in(sourceFile());
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + sourceFile().toStdString());
    const QByteArray src = in.readAll();
    const int first = src.indexOf("<Stem>");
    const int lastEnd = src.lastIndexOf("</Stem>") + 7;
    const QByteArray head = src.left(first);
    const QByteArray stems = src.mid(first, lastEnd - first);
    const QByteArray tail = src.mid(lastEnd);
    QList<QByteArray> pattern;
    for (int pos = 0; (pos = stems.indexOf("<Stem>", pos)) >= 0;) {
        int end = stems.indexOf("</Stem>", pos) + 7;
        pattern.append(stems.mid(pos, end - pos));
        pos = end;
    }
    const char* mb = std::getenv("STEMLYX_BENCH_MB");
    const qint64 target = (mb ? std::atoll(mb) : 100) * 1024 * 1024;
    path = dir.filePath("big.hpr");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(head);
    qint64 written = head.size();
    long long key = 1000000;
    int stemCount = 0;
    while (written < target) {
        for (const QByteArray& s : pattern) {
            QByteArray stem = s;
            int k = stem.indexOf("<StemKey>");
            int ke = stem.indexOf("</StemKey>");
            if (k >= 0 && ke > k)
                stem.replace(k + 9, ke - k - 9, QByteArray::number(++key));
            out.write(stem);
            out.write("\n\t\t");
            written += stem.size() + 3;
            ++stemCount;
        }
    }
    out.write(tail);
    out.close();
    std::cerr << "generated " << path.toStdString() << ": " << QFile(path).size() / (1024 * 1024) << " MB, "
              << stemCount << " stems\n";
    return path;
}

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
    const QString path = bigFile();
    for (auto _ : state) {
        IXMLHarvestedProductionType root = LoadHarvestedProduction(path);
        benchmark::DoNotOptimize(root.DomNode());
    }
}

void BM_ReadStems(benchmark::State& state)
{
    const QString path = bigFile();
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
    state.counters["stems"] = static_cast<double>(stems);
    state.counters["logs"] = static_cast<double>(logs);
    state.counters["stems/s"] = benchmark::Counter(static_cast<double>(stems) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LoadV21)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadStems)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
