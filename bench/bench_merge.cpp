// Merging two large files of one harvest object and keeping half of their
// stems, beside loading the same two files.
//
// The files are generated from the stems of a real harvester file, with
// fresh stem keys (the second file's follow the first's). Argument: the
// size of each file in MB; the merge should stay linear in it and cost no
// more than three loads of the inputs.
//
// And merging the halves of a real file whose second half has a stem with
// elements nested in its extension (prefixed into the harvested-production
// namespace, unprefixed, in another namespace): arguments the kind and the
// number of levels (0: the halves alone); the time per level, less that of
// the halves alone, should stay flat.
#include "hprmodel/XmlDocument.h"
#include "merge/MergeHpr.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

// The halves of the real file, the second with `levels` elements nested in
// its first stem's extension: kind 0 prefixed into the file's namespace
// (declared on the root), 1 unprefixed, 2 in another namespace.
const QStringList& DeepInputs(int kind, int levels)
{
    static QTemporaryDir dir;
    static std::map<std::pair<int, int>, QStringList> made;
    const auto key = std::make_pair(kind, levels);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    QFile f(QStringLiteral(STEMLYX_SOURCE_DIR "/tests/data/HPR_V0300_SampleB_020125_20210211.hpr"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the sample file");
    const QByteArray text = f.readAll();
    // The file with only the stems in [from, to).
    auto stems = [&text](int from, int to) {
        QByteArray out;
        qsizetype at = 0;
        int k = 0;
        for (qsizetype s = text.indexOf("<Stem>"); s >= 0; s = text.indexOf("<Stem>", s + 1), ++k) {
            const qsizetype e = text.indexOf("</Stem>", s) + 7;
            if (k < from || k >= to) {
                out += text.mid(at, s - at);
                at = e;
            }
        }
        return out + text.mid(at);
    };
    const QByteArray ns = "urn:silvanor:stanford2010";
    const QByteArray open = kind == 0 ? "<h:N>" : kind == 1 ? "<N>" : "<o:N>";
    const QByteArray close = kind == 0 ? "</h:N>" : kind == 1 ? "</N>" : "</o:N>";
    QByteArray nested = "<Extension>";
    if (kind == 2)
        nested += "<o:N xmlns:o=\"urn:example:other\">";
    for (int i = kind == 2 ? 1 : 0; i < levels; ++i)
        nested += open;
    nested += "core";
    for (int i = 0; i < levels; ++i)
        nested += close;
    nested += "</Extension>";
    QByteArray second = stems(16, 1000);
    if (levels > 0)
        second.insert(second.indexOf("</Stem>"), nested);
    if (kind == 0)
        second.replace("xmlns=\"" + ns + '"', "xmlns=\"" + ns + "\" xmlns:h=\"" + ns + '"');
    QStringList files;
    for (const auto& [name, bytes] : {std::make_pair(QStringLiteral("first"), stems(0, 16)),
                                      std::make_pair(QStringLiteral("second"), second)}) {
        QFile o(dir.filePath(QStringLiteral("%1-%2-%3.hpr").arg(name).arg(kind).arg(levels)));
        if (!o.open(QIODevice::WriteOnly) || o.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the inputs");
        files << o.fileName();
    }
    return made.emplace(key, files).first->second;
}

void BM_MergeDeepExtension(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(1));
    const QStringList& files = DeepInputs(static_cast<int>(state.range(0)), levels);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("merged.hpr"));
    for (auto _ : state) {
        const merge::TMergeResult r = merge::MergeHprFiles(files, target);
        benchmark::DoNotOptimize(r.stems);
    }
    qint64 in = 0;
    for (const QString& f : files)
        in += QFileInfo(f).size();
    if (levels > 0)
        state.counters["per_level"] =
            benchmark::Counter(levels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["out_per_in"] = static_cast<double>(QFileInfo(target).size()) / static_cast<double>(in);
}

BENCHMARK(BM_LoadBothInputs)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeHalfOfTheStems)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeDeepExtension)
    ->ArgsProduct({{0, 1, 2}, {0, 10000, 30000, 100000}})
    ->ArgNames({"kind", "levels"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
