// A real file's root element with its own 11 attributes, 1 000, 10 000,
// 50 000 and 200 000: the version probe, the folder sorter's identity and the
// window's opening (the load and the window made from it). A start tag with more than the program
// reads is refused as soon as its attributes are counted, so the time per
// byte stays flat however many there are; 1 000 is read whole.
//
// And the outline check alone over a generated 100 MB file, whole and in
// pieces of 4 MiB: its share of a normal load.
#include "AggregateWindow.h"
#include "BenchMain.h"
#include "BigHprFile.h"
#include "common/XmlScan.h"
#include "core/HprVersion.h"
#include "frame/FolderSorter.h"

#include <QFile>
#include <QFileInfo>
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

// The real sample with `count` attributes on its root (its own eleven and
// made ones), made once.
const QString& Attributed(int count)
{
    static std::map<int, QString> made;
    auto it = made.find(count);
    if (it != made.end())
        return it->second;
    QFile sample(bench::SampleHprFile());
    if (!sample.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the sample");
    std::string text = sample.readAll().toStdString();
    const std::size_t root = text.find("<HarvestedProduction ");
    const std::size_t end = root == std::string::npos ? root : text.find('>', root);
    if (end == std::string::npos)
        throw std::runtime_error("the sample has no root start tag");
    constexpr int kOwn = 11;
    std::string attributes;
    for (int k = kOwn; k < count; ++k)
        attributes += " note" + std::to_string(k) + "=\"value " + std::to_string(k) + "\"";
    text.insert(end, attributes);
    const QString path = Folder().filePath(QStringLiteral("root%1.hpr").arg(count));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("cannot write the file");
    return made.emplace(count, path).first->second;
}

void Report(benchmark::State& state, const QString& path)
{
    bench::ReportBytes(state, double(QFileInfo(path).size()));
}

void BM_ProbeRoot(benchmark::State& state)
{
    const QString& path = Attributed(int(state.range(0)));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(GetHprVersion(path));
        } catch (const ERunError& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    Report(state, path);
}

void BM_SorterRoot(benchmark::State& state)
{
    const QString& path = Attributed(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadHprIdentity(path).readable);
    Report(state, path);
}

void BM_WindowRoot(benchmark::State& state)
{
    const QString& path = Attributed(int(state.range(0)));
    QString why;
    for (auto _ : state) {
        bench::TAggregateWindow w = bench::BeginAggregate({path});
        why = bench::ReadAggregateFile(w, 0);
        benchmark::DoNotOptimize(w.form.get());
    }
    state.counters["read"] = why.isEmpty() ? 1 : 0;
    state.SetLabel(why.left(90).toStdString());
    Report(state, path);
}

const std::string& BigText()
{
    static const std::string text = [] {
        return bench::BigHprText(Folder().filePath(QStringLiteral("big.hpr"))).toStdString();
    }();
    return text;
}

// Argument 0: the whole text at once; else pieces of that many MiB.
void BM_OutlineBigText(benchmark::State& state)
{
    const std::string& text = BigText();
    const std::size_t piece = state.range(0) == 0 ? text.size() : std::size_t(state.range(0)) << 20;
    for (auto _ : state) {
        TXmlScan o;
        for (std::size_t at = 0; at < text.size(); at += piece)
            o.Feed(std::string_view(text).substr(at, piece), at + piece >= text.size());
        if (o.Failed())
            throw std::runtime_error("the big text is refused");
    }
    bench::ReportBytes(state, double(text.size()));
}

BENCHMARK(BM_ProbeRoot)->Arg(11)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SorterRoot)->Arg(11)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowRoot)->Arg(11)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OutlineBigText)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv);
}
