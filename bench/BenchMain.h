#pragma once
// The main function of a widget benchmark: an offscreen application (unless
// a platform is set), the caller's set-up, the benchmarks named on the
// command line, and the caller's tear-down while the application lives.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace stemlyx::bench {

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
