// Reading a file whose XML declaration is padded to 1, 10 and 50 MB: the
// version probe, the folder sorter's identity, the document loader and the
// merge. Each reads the start until it shows the declaration's end; the
// time per byte stays the same as the padding grows.
//
// And decoding a generated file of 100 MB (the stems of a real harvester
// file) whole, as the loader does, and in pieces of 4 MiB, as the merge
// does: as generated, and with a comment holding a '&' and a "&amp;" in
// every stem. The time per byte is the decoder's cost on a normal load.
#include "BenchMain.h"
#include "BigHprFile.h"
#include "common/XmlDecoder.h"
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
    bench::ReportBytes(state, double(state.range(0)) * double(1 << 20));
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

// The generated text; with `marked` a comment with a '&' and a "&amp;" in
// every stem.
const std::string& BigText(bool marked)
{
    static std::map<bool, std::string> made;
    auto it = made.find(marked);
    if (it != made.end())
        return it->second;
    QByteArray text = bench::BigHprText(Folder().filePath(QStringLiteral("big.hpr")));
    if (marked)
        text.replace("</StemKey>", "</StemKey><!-- a & b --><StemNote>A &amp; B</StemNote>");
    return made.emplace(marked, text.toStdString()).first->second;
}

// Argument 0: the whole text at once; else pieces of that many MiB. Second
// argument: the text with its marks.
void BM_DecodeBigText(benchmark::State& state)
{
    const std::string& text = BigText(state.range(1) != 0);
    const std::size_t piece = state.range(0) == 0 ? text.size() : std::size_t(state.range(0)) << 20;
    for (auto _ : state) {
        TXmlDecoder d(false);
        std::size_t given = 0;
        for (std::size_t at = 0; at < text.size(); at += piece)
            given += d.Feed(std::string_view(text).substr(at, piece), at + piece >= text.size()).size();
        if (d.Failed() || given != text.size())
            throw std::runtime_error("the big text is not read as it stands");
        benchmark::DoNotOptimize(given);
    }
    bench::ReportBytes(state, double(text.size()));
}

BENCHMARK(BM_DecodeBigText)
    ->Args({0, 0})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_VersionProbe)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SorterIdentity)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDocument)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Merge)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv);
}
