// Filling a string grid of 100 000 rows x 30 columns: the cell table alone,
// the grid model, and the grid widget (offscreen). Reports the time per fill
// and, as counters, the bytes the cells hold and the resident-memory growth
// of the first fill (run one benchmark per process for a clean figure, e.g.
// --benchmark_filter=BM_GridWidgetFill).
#include "BenchMain.h"
#include "common/Numbers.h"
#include "widgets/StringGrid.h"
#include "widgets/StringTable.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace stemlyx;

namespace {

constexpr int kCols = 30;
constexpr int kRows = 100000;

// Cell texts as the analyses write them: integers, fixed decimals and
// general-form values, 1000 of each kind.
struct Texts {
    // The same texts in two forms, one for the Latin-1 setters and one for the QString setters, so
    // the fills differ in the path taken and not in content.
    std::vector<std::string> latin1[3];
    std::vector<QString> qt[3];
    Texts()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> vol(0.0, 3.0);
        std::uniform_int_distribution<int> mm(50, 700);
        for (int i = 0; i < 1000; ++i) {
            latin1[0].push_back(std::to_string(mm(rng)));
            latin1[1].push_back(FormatFixedA(vol(rng), 3));
            // Dividing by 7 gives values from 0 to about 0.43 that mostly need many decimals,
            // unlike the fixed three above.
            latin1[2].push_back(FloatToStrA(vol(rng) / 7.0));
        }
        // Converted ahead of time, so that no fill pays for making its QStrings.
        for (int k = 0; k < 3; ++k)
            for (const auto& s : latin1[k])
                qt[k].push_back(QString::fromStdString(s));
    }
    // The column picks the kind and the row the text, repeating after 1000 rows: column 4, row
    // 2500 gives text 500 of kind 1. The reference stays valid because the texts are a static that
    // is not changed again.
    const std::string& a(int c, int r) const { return latin1[c % 3][static_cast<std::size_t>(r % 1000)]; }
    const QString& q(int c, int r) const { return qt[c % 3][static_cast<std::size_t>(r % 1000)]; }
};

const Texts& texts()
{
    static const Texts t;
    return t;
}

double residentMB()
{
    // The first two fields are the total and the resident size in pages; 2560 resident pages of
    // 4096 bytes make 10 MB. If the file cannot be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs one fill per iteration. The fill builds its own container, writes the resident size to its
// second argument while that container still exists, and returns the bytes the cells hold.
// Building and destroying the container are timed too, as are the memory readings.
template <class Fill>
void runFill(benchmark::State& state, Fill fill)
{
    const Texts& t = texts();
    double rssDelta = -1;
    double bytes = 0;
    for (auto _ : state) {
        const double before = residentMB();
        double after = before;
        const std::size_t held = fill(t, after); // `after` is taken while the cells exist
        // Only the first fill is kept, since later ones can reuse memory that the allocator held
        // on to and would show too little growth. The -1 means that nothing has been measured yet.
        if (rssDelta < 0)
            rssDelta = after - before;
        bytes = static_cast<double>(held);
    }
    state.counters["cells"] = kCols * static_cast<double>(kRows);
    state.counters["cell_MB"] = bytes / (1024.0 * 1024.0);
    state.counters["rss_delta_MB"] = rssDelta;
}

void BM_TableFillLatin1(benchmark::State& state)
{
    runFill(state, [](const Texts& t, double& rss) {
        TStringTable table(kCols, kRows);
        // Goes down one column at a time, while the model and widget fills below go row by row.
        for (int c = 0; c < kCols; ++c)
            for (int r = 0; r < kRows; ++r)
                table.setCellLatin1(c, r, t.a(c, r));
        benchmark::DoNotOptimize(table.cell(kCols - 1, kRows - 1));
        rss = residentMB();
        return table.memoryBytes();
    });
}

void BM_ModelFillQString(benchmark::State& state)
{
    runFill(state, [](const Texts& t, double& rss) {
        TStringGridModel model(kCols, kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                model.setCell(c, r, t.q(c, r));
        // Done inside the timed fill and before the memory reading, so both figures include it.
        model.flushChanges();
        rss = residentMB();
        return model.table().memoryBytes();
    });
}

void BM_GridWidgetFill(benchmark::State& state)
{
    runFill(state, [](const Texts& t, double& rss) {
        TStringGrid grid;
        grid.resize(800, 600);
        // Shown before it is filled, so the cells are set on a visible widget and the repaint
        // belongs to the measured work.
        grid.show();
        grid.setColCount(kCols);
        grid.setRowCount(kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                grid.setCell(c, r, t.q(c, r));
        QApplication::processEvents(); // the one change signal and a repaint
        rss = residentMB();
        return grid.gridModel().table().memoryBytes();
    });
}

void BM_GridReadBack(benchmark::State& state)
{
    const Texts& t = texts();
    TStringGridModel model(kCols, kRows);
    // The fill is outside the timed loop; only reading the cells is measured.
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < kRows; ++r)
            model.setCellLatin1(c, r, t.a(c, r));
    for (auto _ : state) {
        qsizetype total = 0;
        // The summed text lengths give the reads a result that is used, so the compiler cannot
        // drop them.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                total += model.cell(c, r).size();
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(BM_TableFillLatin1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModelFillQString)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridWidgetFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridReadBack)->Unit(benchmark::kMillisecond)->Iterations(5);

// BENCHMARK_MAIN would create no QApplication, and the grid widget cannot be constructed without
// one.
int main(int argc, char** argv)
{
    return stemlyx::bench::RunWidgetBenchmarks(argc, argv);
}
