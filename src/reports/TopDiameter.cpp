// The top diameter tab: each stem's last-log top diameter over its DBH, the
// class medians, and the volume gained by cutting at a 50 mm top.
#include "common/Colors.h"
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Dec1(double v) { return RoundedText(v, 1); }

constexpr int kTopLimit = 50;  // mm
// Class 0 collects every value of a group; classes 1 to 30 are 20 mm steps of DBH.
constexpr int kClasses = 31;

// Group g owns the numbers 4g to 4g + 3. The group count and the visibility switch rely on this
// step of four.
QString SeriesName(int j) { return QStringLiteral("SerToppdia%1").arg(j); }

QLineSeries* MakeLine(std::uint32_t bgr)
{
    auto* s = new QLineSeries;
    QPen pen(ColorFromBgr(bgr));
    pen.setWidth(4);
    s->setPen(pen);
    return s;
}

} // namespace

// Treats the top above the last cut as a cone and returns the volume in m3 from the cut to where
// it narrows to 50 mm, with the tip beyond if asked. The index i must be valid.
double TChildForm::TopVolumeToDiameter(int i, bool withTip) const
{
    const TStem& s = machine.stem[static_cast<size_t>(i)];
    const double d = s.diamLastCut / 1000.0;
    // Also keeps the division by d below from meeting zero.
    if (d <= 0)
        return 0;
    const double h = s.forestFuel.tradhojd - s.heightLastCut / 100.0;
    if (h <= 0)
        return 0;
    const double t = kTopLimit / 1000.0;
    // Height above the cut where the cone reaches the limit. For d = 0.1 and h = 4 it is 2 m; the
    // whole cone is 0.0105, the tip 0.0013 and the part between 0.0092.
    const double x = (1 - t / d) * h;
    const double f = std::min(t, d);
    constexpr double k = std::numbers::pi / 12;
    const double tip = f * f * k * (h - x);
    const double part = f < d ? d * d * k * h - f * f * k * (h - x) : 0.0;
    return withTip ? tip + part : part;
}

// Group 0 is the total and group g is species group g - 1. One pass over the stems collects
// diameters, points and volumes; the medians, the table and the chart are made from these.
void TChildForm::FillTopDiameter()
{
    const int G = static_cast<int>(machine.spGrDef.size());
    // The series are made on the first call only, so later calls must cope with a different number
    // of species groups.
    if (ChartToppdia->allSeries().isEmpty()) {
        SetWholeTickAxis(ChartToppdia->bottomAxis(), 0, 60, 2);
        for (int g = 0; g <= G; ++g) {
            const int b = 4 * g;
            ChartToppdia->addPointCloud(SeriesName(b), ColorFromBgr(clr::Olive), 5, TMarkerShape::Circle);
            ChartToppdia->addNamedSeries(MakeLine(0x008080), SeriesName(b + 1), U("Sista timmerstock"));
            ChartToppdia->addPointCloud(SeriesName(b + 2), ColorFromBgr(clr::SkyBlue), 5, TMarkerShape::Circle);
            ChartToppdia->addNamedSeries(MakeLine(0xFF0000), SeriesName(b + 3), U("Sista stock"));
            for (int j = 0; j < 4; ++j)
                ChartToppdia->namedSeries(SeriesName(b + j))->setVisible(g == 0);
        }
        CombobToppdiaTrsl->onChange = [this] { CombobToppdiaTrslChange(); };
    }
    const int groups = static_cast<int>(ChartToppdia->allSeries().size()) / 4;
    auto series = [&](int g, int j) {
        return g < groups ? qobject_cast<QXYSeries*>(ChartToppdia->namedSeries(SeriesName(4 * g + j))) : nullptr;
    };

    std::vector<std::vector<std::vector<int>>> lists(static_cast<size_t>(G) + 1,
                                                     std::vector<std::vector<int>>(kClasses));
    std::vector<double> vol(static_cast<size_t>(G) + 1, 0.0), volTop(static_cast<size_t>(G) + 1, 0.0);
    const int unitIndex = ComboRundvirkeEnhet->itemIndex();
    const QStringList unitItems = ComboRundvirkeEnhet->items();
    // Unit 2 uses the same volume as unit 0, so it also takes that unit's text.
    const int unitItem = unitIndex == 1 ? 1 : 0;
    const QString unit = unitItem < unitItems.size() ? unitItems[unitItem] : QString();
    const int procCat = ComboRundvirkeProcCat->itemIndex();

    std::vector<QList<QPointF>> points(static_cast<size_t>(G) + 1);
    double yMax = 0;
    const size_t nStems = machine.stem.size();
    for (size_t i = 0; i < nStems; ++i) {
        const TStem& s = machine.stem[i];
        // The last logs lie apart from their stems: fetch a few stems ahead.
        if (constexpr size_t ahead = 16; i + ahead < nStems)
            if (const std::vector<TLog>& logs = machine.stem[i + ahead].log; !logs.empty())
                __builtin_prefetch(&logs.back().diamTopUb);
        // Category 1 keeps single-tree stems, 2 keeps multi-tree stems and 0 keeps both.
        if (procCat != 0 && procCat != (s.mth ? 2 : 1))
            continue;
        // A stem of unknown species gets g = -1 and counts in the total only.
        const int k = spGrIndexDict.value(s.spGrKey, -1);
        const int g = k >= 0 && k < G ? k + 1 : -1;
        // A DBH of 187 mm falls in class 9, 180 to 199 mm. Below 20 mm the result is 0, which is
        // skipped because class 0 holds the whole group.
        const int c = s.dbh / 20;
        if (c > 0) {
            const int T = s.log.empty() ? 0 : s.log.back().diamTopUb;
            if (T > 0) {
                // Class 30 takes everything from 600 mm up.
                const size_t c1 = static_cast<size_t>(std::min(c, 30));
                const QPointF p(s.dbh / 10.0, T);
                if (g > 0) {
                    lists[static_cast<size_t>(g)][c1].push_back(T);
                    lists[static_cast<size_t>(g)][0].push_back(T);
                    points[static_cast<size_t>(g)].append(p);
                }
                lists[0][c1].push_back(T);
                lists[0][0].push_back(T);
                points[0].append(p);
                yMax = std::max(yMax, static_cast<double>(T));
            }
        }
        double v = 0, vt = 0;
        switch (unitIndex) {
        case 0:
        case 2:
            v = s.m3sub;
            // The cone volume is scaled by 0.9 to go with the volume under bark; the case over
            // bark adds it whole.
            vt = v + 0.9 * TopVolumeToDiameter(static_cast<int>(i), false);
            break;
        case 1:
            v = s.m3sob;
            vt = v + TopVolumeToDiameter(static_cast<int>(i), false);
            break;
        default:
            break;
        }
        // A stem without a top has nothing to gain above the last cut.
        if (s.forestFuel.topplos)
            vt = v;
        if (g > 0) {
            vol[static_cast<size_t>(g)] += v;
            volTop[static_cast<size_t>(g)] += vt;
        }
        vol[0] += v;
        volTop[0] += vt;
    }
    // The medians lie within the points' range; all are set with the axis.
    QList<QXYSeries*> filled;
    QList<QList<QPointF>> fills;

    TStringGrid& grid = *sgToppdia;
    grid.setRowCount(6);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setColCount(G + 2);
    grid.setDefaultColWidth(60);
    grid.setColWidths(0, 200);
    grid.clearAll();
    grid.setCell(0, 1, SelLang(U("Toppdiameter sista stock (mm)"), U("Top diameter last log (mm)")));
    grid.setCell(0, 3, SelLang(U("Volym "), U("Volume ")) + "(" + unit + ")");
    grid.setCell(0, 4, SelLang(U("Volym till diameter "), U("Volume to diameter ")) + QString::number(kTopLimit) +
                           " mm (" + unit + ")");
    grid.setCell(0, 5, SelLang(U("Volymandel till diameter "), U("Rel. volume to diameter ")) +
                           QString::number(kTopLimit) + " mm (%)");
    grid.setCell(1, 0, SelLang(U("Totalt"), U("Total")));
    for (int k = 0; k < G; ++k)
        grid.setCell(k + 2, 0, machine.spGrDef[static_cast<size_t>(k)].spGrName);

    for (int g = 0; g <= G; ++g) {
        QList<QPointF> medians;
        for (int c = 0; c < kClasses; ++c) {
            std::vector<int>& l = lists[static_cast<size_t>(g)][static_cast<size_t>(c)];
            // A median needs at least three values; smaller classes leave a gap in the line or a
            // blank cell.
            if (l.size() <= 2)
                continue;
            std::sort(l.begin(), l.end());
            const size_t n = l.size();
            // An even count takes the mean of the middle two: 80, 82, 86, 90 gives 84.
            const std::int64_t median =
                n % 2 == 1 ? l[n / 2] : Round((static_cast<double>(l[n / 2 - 1]) + l[n / 2]) / 2.0);
            // Class 0 goes to the table. The others are plotted at the middle of their class in
            // cm, so class 9 lies at 19.
            if (c == 0)
                grid.setCell(g + 1, 1, QString::number(median));
            else
                medians.append(QPointF(2 * c + 1, static_cast<double>(median)));
        }
        filled << series(g, 2) << series(g, 3);
        fills << points[static_cast<size_t>(g)] << medians;
        const double v = vol[static_cast<size_t>(g)], vt = volTop[static_cast<size_t>(g)];
        grid.setCell(g + 1, 3, Dec1(v));
        grid.setCell(g + 1, 4, Dec1(vt));
        // Leaves the cell blank when there is no volume to divide by.
        if (v > 0)
            grid.setCell(g + 1, 5, WholeText(Percent(vt - v, v)));
    }
    // Series beyond the groups present stay empty.
    for (int g = G + 1; g < groups; ++g)
        for (int j = 0; j < 4; ++j)
            if (QXYSeries* ser = series(g, j); ser && ser->count() > 0) {
                filled << ser;
                fills << QList<QPointF>{};
            }
    // Captured by value, because the fill may run after this function has returned. The axis ends
    // at 1 when there are no points, so it never has zero length.
    ChartToppdia->fillWhenShown([range = TAxisRange{ChartToppdia->leftAxis(), 0, yMax > 0 ? yMax : 1}, filled, fills] {
        SetPointsAndRanges({range}, filled, fills);
    });
}

// Item s shows series 4s to 4s + 3: item 0 is the total and item 2 shows 8 to 11. This needs
// allSeries in the order of creation. An index of -1 hides them all.
void TChildForm::CombobToppdiaTrslChange()
{
    const int s = CombobToppdiaTrsl->itemIndex();
    const QList<QAbstractSeries*> all = ChartToppdia->allSeries();
    for (int j = 0; j < all.size(); ++j)
        all[j]->setVisible(4 * s <= j && j < 4 * s + 4);
}

} // namespace stemlyx
