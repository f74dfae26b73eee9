// The stem profile chart of the stem report: diameters over height, log
// boundaries, grade sections, the join and the reference profile.
#include "common/Colors.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>

namespace stemlyx {

namespace {

// Inserts the point by x so the list stays in height order whatever order callers add in; a line
// through unsorted points would double back. Points with equal x keep the order in which they were
// added.
void AddSorted(std::vector<TChildForm::TProfilePoint>& pts, double x, double y, std::uint32_t color)
{
    auto at = std::upper_bound(pts.begin(), pts.end(), x,
                               [](double v, const TChildForm::TProfilePoint& p) { return v < p.x; });
    pts.insert(at, TChildForm::TProfilePoint{x, y, color});
}

QList<QPointF> Points(const std::vector<TChildForm::TProfilePoint>& pts)
{
    QList<QPointF> out;
    out.reserve(static_cast<qsizetype>(pts.size()));
    for (const auto& p : pts)
        out.append(QPointF(p.x, p.y));
    return out;
}

// The chart's series, made once: the profile line, its red and green
// rectangle marks, and the dotted reference profile. Arrows are drawn by the
// chart from a list.
struct TProfileSeries {
    QLineSeries* line;
    QXYSeries* red;
    QXYSeries* green;
    QLineSeries* reference;
};

// The first series stands for all four, since they are created together under this one test. Later
// calls only look them up by name.
TProfileSeries ProfileSeries(TChart* chart)
{
    auto* line = qobject_cast<QLineSeries*>(chart->namedSeries(QStringLiteral("serStamprofil")));
    if (!line) {
        line = new QLineSeries;
        line->setPen(QPen(ColorFromBgr(clr::Red), 1.5));
        chart->addNamedSeries(line, QStringLiteral("serStamprofil"), QString());
        chart->addPointSeries(QStringLiteral("serStamprofilRed"), ColorFromBgr(clr::Red), 7, TMarkerShape::Rectangle);
        chart->addPointSeries(QStringLiteral("serStamprofilGreen"), ColorFromBgr(clr::Green), 7,
                              TMarkerShape::Rectangle);
        auto* reference = new QLineSeries;
        QPen pen(ColorFromBgr(clr::Gray));
        pen.setStyle(Qt::DotLine);
        pen.setWidth(2);
        reference->setPen(pen);
        chart->addNamedSeries(reference, QStringLiteral("serReferensprofil"), QString());
    }
    return {line, qobject_cast<QXYSeries*>(chart->namedSeries(QStringLiteral("serStamprofilRed"))),
            qobject_cast<QXYSeries*>(chart->namedSeries(QStringLiteral("serStamprofilGreen"))),
            qobject_cast<QLineSeries*>(chart->namedSeries(QStringLiteral("serReferensprofil")))};
}

} // namespace

// Height 0..3600 cm in steps of 300, diameter 0..600 mm in steps of 50.
void TChildForm::SetStemProfileAxes()
{
    SetWholeTickAxis(chartStamvis->bottomAxis(), 0, 3600, 300);
    SetWholeTickAxis(chartStamvis->leftAxis(), 0, 600, 50);
}

// Heights are in cm along x and diameters in mm along y. The three lists are rebuilt from the stem
// first, and the chart is filled from them afterwards.
void TChildForm::DrawStemProfile(const TStem& s)
{
    serStamprofil.clear();
    serStockGrans.clear();
    serReferensprofil.clear();

    const int D = s.dbh;
    // An unknown species group gives H = 0. No log can then hold the DBH point, and each log that
    // ends above 0 gets its top drawn.
    const int spIndex = spGrIndexDict.value(s.spGrKey, -1);
    const int H = spIndex >= 0 && spIndex < static_cast<int>(machine.spGrDef.size())
                      ? machine.spGrDef[static_cast<size_t>(spIndex)].dbhHeight
                      : 0;
    const int mth = s.mth ? 1 : 0;
    auto point = [this](double x, double y, std::uint32_t c) { AddSorted(serStamprofil, x, y, c); };
    auto arrow = [this](double x0, double y0, double x1, double y1, const QString& t, std::uint32_t c) {
        serStockGrans.push_back(TProfileArrow{x0, y0, x1, y1, t, c});
    };
    double L = 0;

    if (s.felled) {
        if (s.refDiam > 0)
            point(static_cast<double>(machine.refDiamHeight[static_cast<size_t>(mth + 2)]), s.refDiam, clr::Red);
        if (D > 0)
            point(H, D, clr::Red);
        // On this path L is only used again in the L < H test below, so 1000 keeps the DBH point
        // from being added again in green for any H up to 1000.
        L = 1000;
    } else {
        const T2dIntArray& rows = machine.stemDefaults;
        if (s.mth && D > 0 && !rows.empty()) {
            size_t r = 0;
            // Column 0 is the DBH a row starts above. With rows starting at 0, 100 and 200, D =
            // 150 picks the second row, and so does D = 200, as the comparison is strict.
            while (r + 1 < rows.size() && !rows[r + 1].empty() && D > rows[r + 1][0])
                ++r;
            const std::vector<int>& d = rows[r];
            if (d.size() >= 4) {
                AddSorted(serReferensprofil, 120, D, clr::Black);
                AddSorted(serReferensprofil, d[1], d[2], clr::Black);
                AddSorted(serReferensprofil, d[3], 0, clr::Green);
            }
        }
        const double refH = static_cast<double>(machine.refDiamHeight[static_cast<size_t>(mth)]);
        for (const TLog& l : s.log) {
            // L is still the height of this log's butt here. A log that starts at the join gets no
            // butt point, and 0 is excluded because the first log also starts at L = 0.
            if (!(s.joinHeight != 0 && s.joinHeight == L) && l.diamButtOb > D)
                point(L, l.diamButtOb, clr::Red);
            L += l.logLength;
            const double start = L - l.logLength;
            if (s.oldDbh == -1 && start < refH && refH < L)
                point(refH, s.refDiam, clr::Red);
            // Strict on both sides, so H lies inside at most one log and the DBH point is added
            // once at most. With logs of 500 and 400, H = 130 falls in the first, 0 to 500.
            if (start < H && H < L)
                point(H, D, clr::Red);
            if (L > H) {
                point(L, l.diamTopOb, clr::Red);
                arrow(L, 0, L, l.diamTopOb, QStringLiteral(" "), clr::Blue);
                if (s.joinHeight == L)
                    arrow(s.joinHeight, l.diamTopOb + 40, s.joinHeight, l.diamTopOb,
                          SelLang(QStringLiteral("sammanslagning"), QStringLiteral("joined here")), clr::Gray);
            }
        }
        // The shorter length counts, so a start without a value, or the reverse, is left out.
        const size_t n = std::min(s.GradeStart.size(), s.GradeValue.size());
        for (size_t i = 0; i + 1 < n; ++i) {
            // Each grade has its own level near the top of the chart: grade 3 is drawn at 556.
            // Starting 2 cm late leaves a gap between neighbouring sections.
            const double y = 550 + 2.0 * s.GradeValue[i];
            arrow(s.GradeStart[i] + 2.0, y, s.GradeStart[i + 1], y,
                  QStringLiteral("    Q") + QString::number(s.GradeValue[i]), clr::Red);
        }
        // The last section has no following start, so it ends at L, the top of the last log.
        if (n > 0) {
            const double y = 550 + 2.0 * s.GradeValue[n - 1];
            arrow(s.GradeStart[n - 1] + 2.0, y, L, y, QStringLiteral("    Q") + QString::number(s.GradeValue[n - 1]),
                  clr::Red);
        }
    }
    // tradhojd is in metres, hence the factor 100 below. When the logs end below H the loop has
    // added no DBH point, so it is added here in green.
    if (s.forestFuel.tradhojd > 0) {
        if (L < H)
            point(H, D, clr::Green);
        if (!s.forestFuel.topplos)
            point(s.forestFuel.tradhojd * 100, 0, clr::Green);
    }

    // The chart shows what was computed above, replacing the last stem's;
    // on a page not shown, when the page shows.
    chartStamvis->fillWhenShown([this] {
        // The lists are members read when this runs, not copies, so a delayed fill draws the stem
        // computed last.
        const TProfileSeries ser = ProfileSeries(chartStamvis);
        QList<QPointF> red, green;
        for (const TProfilePoint& p : serStamprofil)
            (p.color == clr::Green ? green : red).append(QPointF(p.x, p.y));
        SetSeriesPoints(ser.line, Points(serStamprofil));
        SetSeriesPoints(ser.red, red);
        SetSeriesPoints(ser.green, green);
        SetSeriesPoints(ser.reference, Points(serReferensprofil));
        QList<TChartArrow> arrows;
        for (const TProfileArrow& a : serStockGrans)
            arrows.append(TChartArrow{QPointF(a.x0, a.y0), QPointF(a.x1, a.y1), a.label, ColorFromBgr(a.color), true});
        chartStamvis->setArrows(arrows);
    });
}

} // namespace stemlyx
