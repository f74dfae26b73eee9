#pragma once
// The main function of a widget benchmark: an offscreen application (unless
// a platform is set), the caller's set-up, the benchmarks named on the
// command line, and the caller's tear-down while the application lives.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace stemlyx::bench {

// Bytes per second and nanoseconds per byte of a benchmark that read
// `bytes` bytes in each iteration.
inline void ReportBytes(benchmark::State& state, double bytes)
{
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
    state.counters["ns/byte"] = benchmark::Counter(bytes * double(state.iterations()) * 1e-9,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

inline int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {},
                               const std::function<void()>& tearDown = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown)
        tearDown();
    return 0;
}

} // namespace stemlyx::bench
