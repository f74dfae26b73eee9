// Merging two large files of one harvest object and keeping half of their
// stems, beside loading the same two files.
//
// The files are generated from the stems of a real harvester file, with
// fresh stem keys (the second file's follow the first's). Argument: the
// size of each file in MB; the merge should stay linear in it and cost no
// more than three loads of the inputs.
#include "hprmodel/XmlDocument.h"
#include "merge/MergeHpr.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "BigHprFile.h"

#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>

namespace {

using namespace stemlyx;

struct TInputs {
    QStringList files;
    merge::TStemKeySet half; // every other stem key of both files
    long long stems = 0;
};

// Generated once per size.
const TInputs& Inputs(int megabytes)
{
    static QTemporaryDir dir;
    static std::map<int, TInputs> made;
    auto it = made.find(megabytes);
    if (it != made.end())
        return it->second;
    TInputs in;
    for (int k = 0; k < 2; ++k) {
        const QString path = dir.filePath(QStringLiteral("big%1-%2.hpr").arg(megabytes).arg(k));
        if (!bench::WriteBigHprFile(path, megabytes, 1000000 + k * 100000000LL))
            throw std::runtime_error("cannot generate " + path.toStdString());
        in.files << path;
        // The generated keys run from firstKey + 1 upwards, one per stem.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray text = f.readAll();
        long long count = 0;
        for (qsizetype pos = 0; (pos = text.indexOf("<StemKey>", pos)) >= 0; ++pos)
            ++count;
        for (long long i = 1; i <= count; i += 2)
            in.half.insert(static_cast<std::uint64_t>(1000000 + k * 100000000LL + i));
        in.stems += count;
    }
    return made.emplace(megabytes, std::move(in)).first->second;
}

void BM_LoadBothInputs(benchmark::State& state)
{
    const TInputs& in = Inputs(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const QString& f : in.files) {
            xml::DocPtr d = xml::Document::LoadFromFile(f);
            benchmark::DoNotOptimize(d.get());
        }
    state.counters["stems"] = static_cast<double>(in.stems);
}

void BM_MergeHalfOfTheStems(benchmark::State& state)
{
    const TInputs& in = Inputs(static_cast<int>(state.range(0)));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("merged.hpr"));
    int written = 0;
    for (auto _ : state) {
        const merge::TMergeResult r = merge::MergeHprFiles(in.files, target, &in.half);
        written = r.stems;
    }
    state.counters["stems"] = static_cast<double>(in.stems);
    state.counters["written"] = written;
}

BENCHMARK(BM_LoadBothInputs)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeHalfOfTheStems)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
