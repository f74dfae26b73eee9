// Height curve of the remaining stand and the tree-height plot.
#include "analyses/ForestData.h"
#include "analyses/Stat.h"

#include "common/Beside.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <vector>

namespace stemlyx {

namespace {

// Fits tree height against the logarithm of stem diameter, for one species group or for all, and
// lists the stems' heights as table rows and plot points. ComputeHeightCurve thins the stems to a
// sample, runs the regression and derives the table, the arrows and the curve from its
// coefficients. ComputeTreeHeights sizes its table first, lets FillTreeHeightRows fill separate
// row ranges, on several threads for a large object, and then joins the points. Both read the
// machine through const references and return their result by value, so they keep no state between
// calls.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// The model is height = a + b * ln(dbh) with dbh in millimetres. k counts the groups of spGrDef
// from 1, and 0 means all species; a k outside that range falls back to 0.
THeightCurve ComputeHeightCurve(const TMachine& machine, const TForestDataKeys& keys, int k)
{
    THeightCurve r;
    const int nSp = static_cast<int>(machine.spGrDef.size());
    if (k < 0 || k > nSp)
        k = 0;
    int count = 0;
    if (static_cast<size_t>(k) < machine.trslArr.size()) {
        count = machine.trslArr[static_cast<size_t>(k)];
    } else {
        for (const TStem& s : machine.stem)
            if (k == 0 || keys.speciesIndex(machine, s) == k)
                ++count;
    }
    // Rounded up, so 2500 stems give (2500 + 999) / 1000 = 3, about 833 samples. It is at least 1
    // because it is a divisor in the loop below.
    r.step = std::max(1, (count + 999) / 1000);

    // One species may hold more qualifying stems than the all-species step
    // assumes; the samples grow as needed.
    std::vector<double> xs, ys;
    xs.reserve(std::min<size_t>(machine.stem.size(), 1024));
    ys.reserve(xs.capacity());
    for (size_t i = 0; i < machine.stem.size(); ++i) {
        const TStem& s = machine.stem[i];
        if (k != 0 && keys.speciesIndex(machine, s) != k)
            continue;
        // The logarithm needs a dbh above 0, and the negated comparison also drops a NaN height.
        // The step runs over the index in the whole stem list, not over the stems of the chosen
        // species, so a species' sample only roughly follows its own count.
        if (s.dbh <= 0 || !(s.forestFuel.tradhojd > 0) || i % static_cast<size_t>(r.step) != 0)
            continue;
        xs.push_back(std::log(static_cast<double>(s.dbh)));
        ys.push_back(s.forestFuel.tradhojd);
        r.samples.append(QPointF(s.dbh / 10.0, s.forestFuel.tradhojd));
    }
    r.pairs = static_cast<int>(xs.size());
    bool fitted = false;
    // Two points with different diameters always lie exactly on a line and show no spread, so at
    // least three pairs are required.
    if (r.pairs > 2) {
        int err = 0;
        fitted = LinearRegression(r.pairs, ys.data(), xs.data(), r.a, r.b, r.s, err);
    }
    if (fitted) {
        // 250 and 150 are the 25 and 15 cm of the labels in millimetres, the unit the regression
        // was fed with.
        r.h25 = r.a + r.b * std::log(250.0);
        r.h15 = r.a + r.b * std::log(150.0);
    } else {
        // Zeroed coefficients make the curve below run flat at 0, and the negative spread cannot
        // be taken for a real one.
        r.a = r.b = r.h15 = r.h25 = 0;
        r.s = -1;
    }

    TGridCells& g = r.cells;
    g.resize(2, 7);
    g.set(0, 0, QStringLiteral("H15 (m)"));
    g.set(0, 1, QStringLiteral("H25 (m)"));
    g.set(0, 2, QStringLiteral("Stdavv. (m)"));
    g.set(0, 3, QStringLiteral("Sample (st)"));
    g.set(0, 5, QStringLiteral("DGV (cm)"));
    g.set(0, 6, U("Höjd för DGV (m)"));
    if (fitted) {
        g.set(1, 0, ForestDec(r.h15, 1));
        g.set(1, 1, ForestDec(r.h25, 1));
        g.set(1, 2, ForestDec(r.s, 1));
    }
    g.set(1, 3, QString::number(r.pairs));
    const double dgvRaw = static_cast<size_t>(k) < machine.dgvEfterTrsl.size() ? machine.dgvEfterTrsl[static_cast<size_t>(k)] : 0.0;
    // The finite test keeps NaN and infinity away from Round. A result of 0 then means no mean
    // diameter, and the logarithm and the arrow are skipped.
    r.dgv = std::isfinite(dgvRaw) ? static_cast<double>(Round(dgvRaw)) : 0.0;
    g.set(1, 5, ForestDec(r.dgv / 10.0, 1));
    const double hDgv = r.dgv > 0 ? r.a + r.b * std::log(r.dgv) : 0.0;
    g.set(1, 6, r.dgv > 0 ? ForestDec(hDgv, 1) : QStringLiteral("0"));

    if (r.dgv > 0)
        r.arrows.push_back({QPointF(r.dgv / 10.0, hDgv), QPointF(r.dgv / 10.0, 0), U("Höjd för DGV")});
    // Each arrow drops from the curve to the diameter axis. Without a fit the height is 0 and no
    // arrow is added.
    if (r.h15 > 0.00001)
        r.arrows.push_back({QPointF(15, r.h15), QPointF(15, 0), QStringLiteral("H15")});
    if (r.h25 > 0.00001)
        r.arrows.push_back({QPointF(25, r.h25), QPointF(25, 0), QStringLiteral("H25")});
    // c is in centimetres for the plot, and 10 * c turns it into the millimetres of the fit: 41
    // points from 8 to 48 cm.
    for (int c = 8; c <= 48; ++c)
        r.curve.append(QPointF(c, r.a + r.b * std::log(10.0 * c)));
    return r;
}

namespace {

// The tree-height rows of stems [from, to): cells in place, points and
// series titles in the part's own lists.
struct TTreeHeightPart {
    std::array<QList<QPointF>, 4> series;
    std::array<QString, 4> seriesTitle;
    // True where this part met a stem of the series, which tells an empty title that was set from
    // one never set.
    std::array<bool, 4> named{};
};

// Stem i writes only to row i + 1, below the header, and everything else goes to part. Calls can
// therefore run side by side if their ranges do not overlap, each has its own part and cells
// already has its full size.
void FillTreeHeightRows(const TMachine& machine, const TForestDataKeys& keys, size_t from, size_t to,
                        TGridCells& cells, TTreeHeightPart& part)
{
    // Diameters and heights repeat over the stems: each text is made once.
    std::unordered_map<int, QString> dbhTexts;
    std::unordered_map<double, QString> heightTexts;
    // The returned reference stays valid while more texts are added, since unordered_map does not
    // move its elements when it grows.
    auto dbhText = [&](int dbh) -> const QString& {
        auto it = dbhTexts.find(dbh);
        if (it == dbhTexts.end())
            it = dbhTexts.emplace(dbh, QString::number(dbh)).first;
        return it->second;
    };
    auto heightText = [&](double h) -> const QString& {
        auto it = heightTexts.find(h);
        if (it == heightTexts.end())
            it = heightTexts.emplace(h, FloatToStr(h)).first;
        return it->second;
    };
    for (size_t i = from; i < to; ++i) {
        const TStem& s = machine.stem[i];
        const int row = static_cast<int>(i) + 1;
        cells.set(0, row, QString::number(s.stemKey));
        const int k = keys.speciesIndex(machine, s);
        // Groups 1 and 2 have a series each, 0 collects stems without a group, and group 3 and all
        // later ones share the last. The title of a shared series is the name of the last stem's
        // group.
        const size_t ser = static_cast<size_t>(std::min(k, 3));
        const QString name = k > 0 ? machine.spGrDef[static_cast<size_t>(k) - 1].spGrName : QString();
        part.seriesTitle[ser] = name;
        part.named[ser] = true;
        if (s.forestFuel.tradhojd > 0) {
            part.series[ser].append(QPointF(s.dbh, s.forestFuel.tradhojd));
            cells.set(1, row, dbhText(s.dbh));
            cells.set(2, row, heightText(s.forestFuel.tradhojd));
            cells.set(3, row, name);
        } else if (s.diaVector.size() > 10) {
            // Diameter-vector heights: entries are 10 cm apart; plotted in m
            // like the module's heights.
            const double cm = static_cast<double>(s.diaVector.size()) * 10.0;
            part.series[ser].append(QPointF(s.dbh, cm / 100.0));
            cells.set(1, row, dbhText(s.dbh));
            cells.set(2, row, QString::number(static_cast<long long>(s.diaVector.size()) * 10));
            cells.set(3, row, name);
        }
    }
}

} // namespace

TTreeHeights ComputeTreeHeights(const TMachine& machine, const TForestDataKeys& keys, bool swedish)
{
    TTreeHeights r;
    const size_t n = machine.stem.size();
    // Must be done before any part starts, because the threads write straight into these cells.
    r.cells.resize(4, static_cast<int>(n) + 1);
    r.cells.set(0, 0, QStringLiteral("StemKey"));
    r.cells.set(1, 0, QStringLiteral("Dbh"));
    r.cells.set(2, 0, swedish ? U("Höjd") : U("Height"));
    r.cells.set(3, 0, swedish ? U("Trslg") : U("Spcs"));
    r.title = swedish ? U("Höjder saknas") : U("Tree heights missing");
    if (n > 0) {
        const TStem& first = machine.stem.front();
        if (first.forestFuel.tradhojd > 0)
            r.title = swedish ? U("Baserat på Xylocalc") : U("Based on Xylocalc");
        else if (first.diaVector.size() > 10)
            r.title = swedish ? U("Baserat på diam.vektor") : U("Based on dia.vector");
    }
    // A large object's rows are made in parts at the same time, each row
    // in its own cells; the points are joined in stem order.
    const size_t parts = n < 8192 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    // Rounded up so the parts cover all rows: 10001 stems in 4 parts give 2501 each, and the min
    // calls below cut the last one to 2498.
    const size_t chunk = (n + parts - 1) / parts;
    std::vector<TTreeHeightPart> done(parts);
    std::vector<std::future<void>> running;
    for (size_t p = 1; p < parts; ++p)
        running.push_back(RunBeside([&, p] {
            FillTreeHeightRows(machine, keys, std::min(n, p * chunk), std::min(n, (p + 1) * chunk), r.cells, done[p]);
        }));
    FillTreeHeightRows(machine, keys, 0, std::min(n, chunk), r.cells, done[0]);
    // Waits for each part and passes on its exception; the points may not be joined before this.
    for (std::future<void>& f : running)
        f.get();
    for (size_t ser = 0; ser < 4; ++ser) {
        qsizetype total = 0;
        for (const TTreeHeightPart& part : done)
            total += part.series[ser].size();
        r.series[ser].reserve(total);
        for (const TTreeHeightPart& part : done) {
            r.series[ser].append(part.series[ser]);
            // A later part overrides an earlier one, but only if it met the series, so the title
            // is the same as from a single pass over all stems.
            if (part.named[ser])
                r.seriesTitle[ser] = part.seriesTitle[ser];
        }
    }
    return r;
}

} // namespace stemlyx
