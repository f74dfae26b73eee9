// The bark share tab: each log's bark share over its top diameter, volumes
// under and over bark per species group, logs without measured bark.
#include "common/Colors.h"
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

#include <cmath>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Dec1(double v) { return RoundedText(v, 1); }

// (sob - sub) / sob in per cent, in single precision; volumes beyond the
// single range are divided in double precision first, so that a finite
// share stays finite.
float BarkPercent(double sob, double sub)
{
    const float o = static_cast<float>(sob), u = static_cast<float>(sub);
    if (std::isfinite(o) && std::isfinite(u))
        return (o - u) / o * 100.0f;
    return static_cast<float>((sob - sub) / sob * 100.0);
}

constexpr std::uint32_t kSeriesColors[6] = {0xFF8000, 0x0000FF, 0x40FF00, 0x0080FF, 0xFF0080, 0xFF8000};

} // namespace

void TChildForm::RadioGroup1Click() { CombobBarkTrslChange(); }

void TChildForm::CombobBarkTrslChange()
{
    // Series1..Series6, one per species group, created on first use; the
    // cross marks are drawn in each series' pen colour.
    std::vector<QXYSeries*> series;
    for (int k = 0; k < 6; ++k) {
        const QString name = QStringLiteral("Series%1").arg(k + 1);
        auto* s = qobject_cast<QXYSeries*>(ChartBark->namedSeries(name));
        if (!s)
            s = ChartBark->addPointCloud(name, ColorFromBgr(kSeriesColors[k]), 5, TMarkerShape::Cross);
        series.push_back(s);
    }
    std::vector<QList<QPointF>> points(6);
    double xMax = 0, yMin = 0, yMax = 0;
    const int G = static_cast<int>(machine.spGrDef.size());
    std::vector<double> sob(static_cast<size_t>(G) + 1, 0.0), sub(static_cast<size_t>(G) + 1, 0.0);
    QStringList noBark;
    const int selection = CombobBarkTrsl->itemIndex();
    const int logType = RadioGroup1->itemIndex();

    for (const TStem& s : machine.stem) {
        const int k = spGrIndexDict.value(s.spGrKey, -1);
        for (size_t j = 0; j < s.log.size(); ++j) {
            if ((logType == 1 && j != 0) || (logType == 2 && j == 0))
                continue;
            const TLog& l = s.log[j];
            // A log without volume over bark has no share and is not plotted.
            if ((selection == 0 || selection - 1 == k) && k >= 0 && k < 6 && l.m3sob != 0) {
                const float share = BarkPercent(l.m3sob, l.m3sub);
                points[static_cast<size_t>(k)].append(QPointF(l.diamTopUb, static_cast<double>(share)));
                xMax = std::max(xMax, static_cast<double>(l.diamTopUb));
                yMin = std::min(yMin, static_cast<double>(share));
                yMax = std::max(yMax, static_cast<double>(share));
            }
            if (k >= 0 && k < G) {
                sub[static_cast<size_t>(k) + 1] += l.m3sub;
                sob[static_cast<size_t>(k) + 1] += l.m3sob;
            }
            sub[0] += l.m3sub;
            sob[0] += l.m3sob;
            const bool noButtBark = l.diamButtOb - l.diamButtUb < 1 && l.diamButtUb > 0;
            const bool noMidBark = l.diamMidOb - l.diamMidUb < 1 && l.diamMidUb > 0;
            if (!noButtBark && !noMidBark)
                continue;
            const QString tail = QStringLiteral("StemKey: ") + QString::number(s.stemKey) +
                                 QStringLiteral("  LogKey: ") + QString::number(l.logKey) +
                                 QStringLiteral("  MultiTree: ") + (s.mth ? "True" : "False");
            if (noButtBark)
                noBark << QStringLiteral("Stem with butt bark thickness 0 mm. ") + tail;
            if (noMidBark)
                noBark << QStringLiteral("Stem with mid bark thickness 0 mm. ") + tail;
        }
    }
    memoLoggBark->setLines(noBark);

    // Axes first: a range set after the points lays every point out again.
    SetPointsAndRanges({{ChartBark->bottomAxis(), 0, xMax > 0 ? xMax : 1},
                        {ChartBark->leftAxis(), yMin, yMax > yMin ? yMax : yMin + 1}},
                       QList<QXYSeries*>(series.begin(), series.end()),
                       QList<QList<QPointF>>(points.begin(), points.end()));

    TStringGrid& g = *sgBark;
    g.setRowCount(6);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setColCount(G + 2);
    g.setDefaultColWidth(60);
    g.setColWidths(0, 200);
    g.clearAll();
    g.setCell(0, 1, SelLang(U("Volym, m3fub "), U("Volume, m3sub ")));
    g.setCell(0, 2, SelLang(U("Volym, m3fpb "), U("Volume, m3sob ")));
    g.setCell(0, 3, SelLang(U("Barkandel, % "), U("Bark prop, % ")));
    g.setCell(1, 0, SelLang(U("Totalt"), U("Total")));
    for (int k = 0; k < G; ++k)
        g.setCell(k + 2, 0, machine.spGrDef[static_cast<size_t>(k)].spGrName);
    for (int c = 0; c <= G; ++c) {
        const double o = sob[static_cast<size_t>(c)], u = sub[static_cast<size_t>(c)];
        g.setCell(c + 1, 1, Dec1(u));
        g.setCell(c + 1, 2, Dec1(o));
        const float share = o > 0 ? BarkPercent(o, u) : 0.0f;
        g.setCell(c + 1, 3, Dec1(static_cast<double>(share)));
    }
}

} // namespace stemlyx
