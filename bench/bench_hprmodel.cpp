// Loading and walking a large .hpr through the typed views, beside a bare
// parse of the same file.
//
// The file (about 100 MB, some 30 000 stems) is generated once from the stems
// of a real harvester file, with fresh stem keys. Set STEMLYX_BENCH_MB to
// change its size.
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BigHprFile.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace {

using namespace stemlyx::hpr::v21;


// Gives the baseline for the typed loads below: the document lives inside the loop body, so each
// iteration times its parse and also the freeing of its tree.
void BM_BareParse(benchmark::State& state)
{
    const std::string path = stemlyx::bench::BigHprFile().toStdString();
    for (auto _ : state) {
        pugi::xml_document doc;
        // parse_default drops comments, processing instructions and the XML declaration; the added
        // flags make pugixml build nodes for them too, so the baseline pays for the whole tree.
        auto r = doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                                 pugi::parse_declaration);
        if (!r)
            state.SkipWithError(r.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
}

// The sums need 64 bits: 30 000 stems with keys near 1 000 000 already add up to about 30 000 000
// 000, far beyond a 32-bit int.
struct WalkTotals {
    long long stems = 0, logs = 0, keySum = 0, lengthSum = 0;
};

// Visits the first machine only, so the file must have at least one. Every key and length read
// goes into a total, which gives the getters' results a use.
WalkTotals walk(const IXMLHarvestedProductionType& root)
{
    WalkTotals t;
    IXMLMachineHarvestedProductionType machine = root.Get_Machine()[0];
    IXMLStemHarvestedProductionTypeList stems = machine.Get_Stem();
    const int n = stems.Count();
    for (int i = 0; i < n; ++i) {
        IXMLStemHarvestedProductionType stem = stems[i];
        t.keySum += stem.Get_StemKey() + stem.Get_SpeciesGroupKey();
        ++t.stems;
        IXMLLogHarvestedProductionTypeList logs;
        // The child is tested for before its getter is called. Single-tree is tried first, so a
        // stem holding both kinds would have only its single-tree logs counted. A stem with
        // neither is skipped here, but it is already in stems and its keys are in keySum.
        if (stem.FindChild("SingleTreeProcessedStem"))
            logs = stem.Get_SingleTreeProcessedStem().Get_Log();
        else if (stem.FindChild("MultiTreeProcessedStem"))
            logs = stem.Get_MultiTreeProcessedStem().Get_Log();
        else
            continue;
        const int m = logs.Count();
        for (int j = 0; j < m; ++j) {
            IXMLLogHarvestedProductionType log = logs[j];
            t.keySum += log.Get_LogKey() + log.Get_ProductKey();
            t.lengthSum += log.Get_LogMeasurement().Get_LogLength();
            IXMLLogVolumeTypeList volumes = log.Get_LogVolume();
            // The volumes are read as text and not summed; DoNotOptimize keeps the compiler from
            // discarding the reads.
            for (int v = 0; v < volumes.Count(); ++v)
                benchmark::DoNotOptimize(volumes[v].Text());
            ++t.logs;
        }
    }
    return t;
}

void BM_LoadV21(benchmark::State& state)
{
    // Fetched before the loop so that generating the file, when it is still needed, stays out of
    // the timing.
    const QString path = stemlyx::bench::BigHprFile();
    for (auto _ : state) {
        IXMLHarvestedProductionType root = LoadHarvestedProduction(path);
        benchmark::DoNotOptimize(root.DomNode());
    }
}

// Times loading and walking together; subtracting the time of BM_LoadV21 leaves roughly the cost
// of the walk.
void BM_LoadAndWalkV21(benchmark::State& state)
{
    const QString path = stemlyx::bench::BigHprFile();
    WalkTotals t;
    for (auto _ : state) {
        IXMLHarvestedProductionType root = LoadHarvestedProduction(path);
        // Assigned, not added, so the counters show the stems and logs of one pass, whatever the
        // number of iterations.
        t = walk(root);
    }
    state.counters["stems"] = static_cast<double>(t.stems);
    state.counters["logs"] = static_cast<double>(t.logs);
}

// The same walk through the schema 4.0 views (the element names of stems and
// logs are the same in both schemas).
WalkTotals walk40(const stemlyx::hpr::v40::IXMLHarvestedProductionType& root)
{
    namespace v40 = stemlyx::hpr::v40;
    WalkTotals t;
    v40::IXMLMachineHarvestedProductionType machine = root.Get_Machine()[0];
    v40::IXMLStemHarvestedProductionTypeList stems = machine.Get_Stem();
    const int n = stems.Count();
    for (int i = 0; i < n; ++i) {
        v40::IXMLStemHarvestedProductionType stem = stems[i];
        // The two keys are added in their own type and only the result is cast to the signed
        // total.
        t.keySum += static_cast<long long>(stem.Get_StemKey() + stem.Get_SpeciesGroupKey());
        ++t.stems;
        v40::IXMLLogHarvestedProductionTypeList logs;
        if (stem.FindChild("SingleTreeProcessedStem"))
            logs = stem.Get_SingleTreeProcessedStem().Get_Log();
        else if (stem.FindChild("MultiTreeProcessedStem"))
            logs = stem.Get_MultiTreeProcessedStem().Get_Log();
        else
            continue;
        const int m = logs.Count();
        for (int j = 0; j < m; ++j) {
            v40::IXMLLogHarvestedProductionType log = logs[j];
            t.keySum += static_cast<long long>(log.Get_LogKey() + log.Get_ProductKey());
            // Unlike in walk, the length needs an explicit conversion to an integer, and its cost
            // is part of the timed walk.
            t.lengthSum += log.Get_LogMeasurement().Get_LogLength().toLongLong();
            v40::IXMLLogVolumeTypeList volumes = log.Get_LogVolume();
            for (int v = 0; v < volumes.Count(); ++v)
                benchmark::DoNotOptimize(volumes[v].Text());
            ++t.logs;
        }
    }
    return t;
}

// Uses the same file as the 2.1 benchmark, so the two times compare the views and not different
// inputs.
void BM_LoadAndWalkV40(benchmark::State& state)
{
    const QString path = stemlyx::bench::BigHprFile();
    WalkTotals t;
    for (auto _ : state) {
        auto root = stemlyx::hpr::v40::LoadHarvestedProduction(path);
        t = walk40(root);
    }
    state.counters["stems"] = static_cast<double>(t.stems);
    state.counters["logs"] = static_cast<double>(t.logs);
}

// A fixed count of three replaces the library's own search for an iteration count, which keeps
// runs over so large a file short.
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadV21)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndWalkV21)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndWalkV40)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
