// Reading a file whose XML declaration is padded to 1, 10 and 50 MB: the
// version probe, the folder sorter's identity, the document loader and the
// merge. Each reads the start until it shows the declaration's end; the
// time per byte stays the same as the padding grows.
#include "BenchMain.h"
#include "core/HprVersion.h"
#include "frame/FolderSorter.h"
#include "hprmodel/XmlDocument.h"
#include "merge/MergeHpr.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace stemlyx;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::string Body()
{
    std::string stems;
    for (int k = 1; k <= 20; ++k)
        stems += "<Stem><StemKey>" + std::to_string(k) +
                 "</StemKey><ObjectKey>5</ObjectKey><SpeciesGroupKey>1</SpeciesGroupKey><ProcessingCategory>"
                 "SingleTreeProcessing</ProcessingCategory></Stem>\n";
    return "<HarvestedProduction xmlns=\"urn:example:hpr\" version=\"3.0\"><Machine><MachineKey>M1</MachineKey>"
           "<SpeciesGroupDefinition><SpeciesGroupKey>1</SpeciesGroupKey><SpeciesGroupName>Tall</SpeciesGroupName>"
           "</SpeciesGroupDefinition><ObjectDefinition><ObjectKey>5</ObjectKey><ObjectUserID agency=\"Agency A\">"
           "OBJ</ObjectUserID><ContractNumber>K-1</ContractNumber></ObjectDefinition>\n" +
           stems + "</Machine></HarvestedProduction>\n";
}

// The file with its declaration padded to `mb` MB, made once.
const QString& Padded(int mb)
{
    static std::map<int, QString> made;
    auto it = made.find(mb);
    if (it != made.end())
        return it->second;
    const QString path = Folder().filePath(QStringLiteral("padded%1.hpr").arg(mb));
    const std::string text = "<?xml version=\"1.0\"" + std::string(std::size_t(mb) << 20, ' ') +
                             "encoding=\"utf-8\"?>\n" + Body();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("cannot write the padded file");
    return made.emplace(mb, path).first->second;
}

const QString& Small()
{
    static const QString path = [] {
        const QString p = Folder().filePath(QStringLiteral("small.hpr"));
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + Body();
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
            throw std::runtime_error("cannot write the small file");
        return p;
    }();
    return path;
}

void Report(benchmark::State& state)
{
    const double bytes = double(state.range(0)) * double(1 << 20);
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
    state.counters["ns/byte"] =
        benchmark::Counter(bytes * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VersionProbe(benchmark::State& state)
{
    const QString path = Padded(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(GetHprVersion(path));
    Report(state);
}

void BM_SorterIdentity(benchmark::State& state)
{
    const QString path = Padded(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadHprIdentity(path).stems);
    Report(state);
}

void BM_LoadDocument(benchmark::State& state)
{
    const QString path = Padded(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(xml::Document::LoadFromFile(path)->DocumentElement().DomNode());
    Report(state);
}

void BM_Merge(benchmark::State& state)
{
    const QString path = Padded(int(state.range(0)));
    const QString out = Folder().filePath(QStringLiteral("merged.hpr"));
    for (auto _ : state)
        benchmark::DoNotOptimize(merge::MergeHprFiles({path, Small()}, out).stems);
    Report(state);
}

BENCHMARK(BM_VersionProbe)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SorterIdentity)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDocument)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Merge)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv);
}
