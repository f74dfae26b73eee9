// A product's definition matrices beside the outcome of its logs:
// distribution, deviation, degree of distribution, limitation, price, value.
#include "common/Colors.h"
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include <cmath>
#include <cstdlib>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

void Reset(TStringGrid* g, int cols, int rows)
{
    // The old columns are cleared before the sizes change, while the old column count still covers
    // them.
    for (int c = 0; c < g->colCount(); ++c)
        g->clearCol(c);
    g->setColCount(cols);
    g->setRowCount(rows);
    g->setDefaultColWidth(35);
    // Column 0 goes back to 100 on every call, so a caller that wants another width must set it
    // after Reset, as the deviation matrix does.
    g->setColWidths(0, 100);
}

// Class headers: diameter limits in row 0, length limits in column 0.
void Headers(TStringGrid* g, const TProdDef& p)
{
    // Class i stands at grid position i + 1, because row 0 and column 0 hold the limits. The
    // matrix cells are written with the same shift.
    for (size_t d = 0; d < p.diamDef.diamCl.size(); ++d)
        g->setCell(int(d) + 1, 0, QString::number(p.diamDef.diamCl[d]));
    for (size_t l = 0; l < p.lengthDef.lengthCl.size(); ++l)
        g->setCell(0, int(l) + 1, QString::number(p.lengthDef.lengthCl[l]));
}

// Matrices are indexed by diameter first, then length. A class outside the matrix reads 0, so a
// price or limitation matrix smaller than the distribution can be walked with the distribution's
// sizes.
int At(const T2dIntArray& a, size_t d, size_t l) { return d < a.size() && l < a[d].size() ? a[d][l] : 0; }

QLineSeries* DegreeSeries(TChart* chart)
{
    // The series is looked up by name and made only the first time. Later calls return the same
    // one with its points, so calling this repeatedly adds nothing to the chart.
    if (auto* s = qobject_cast<QLineSeries*>(chart->namedSeries(QStringLiteral("serFordelningsgrad"))))
        return s;
    auto* s = new QLineSeries;
    chart->addNamedSeries(s, QStringLiteral("serFordelningsgrad"), QString());
    s->setColor(ColorFromBgr(clr::Red));
    s->setPointsVisible(true);
    s->setMarkerSize(7);
    chart->setBottomAxisTitle(QStringLiteral("Antal stockar"));
    chart->setLeftAxisTitle(QString::fromUtf8("Bitvägd diametervis fördelningsgrad (%)"));
    return s;
}

} // namespace

static bool ProductShown(const TChildForm& f, int p)
{
    // The distribution must have at least one row because callers take the number of length
    // classes from distribution[0]. The range test comes first, so -1 for no product is simply not
    // shown.
    return p >= 0 && p < static_cast<int>(f.machine.prodDef.size()) && !f.machine.prodDef[p].distribution.empty();
}

void TChildForm::FillProductMatrices(int p, const T2dDoubleArray& PV)
{
    const bool shown = ProductShown(*this, p);
    const TProdDef* pd = shown ? &machine.prodDef[p] : nullptr;
    // The distribution sets the size of every matrix here, with the length classes counted in its
    // first row.
    const int nD = shown ? static_cast<int>(pd->distribution.size()) : 0;
    const int nL = shown ? static_cast<int>(pd->distribution[0].size()) : 0;
    const QString lengthDia = SelLang(U("Längd/diam"), U("Length/dia"));

    // Distribution matrix.
    Reset(sgFordelningsmatris, 5, 4);
    if (shown) {
        // One column for the length limits, and two extra rows: the diameter limits at the top and
        // the totals at the bottom.
        Reset(sgFordelningsmatris, nD + 1, nL + 2);
        Headers(sgFordelningsmatris, *pd);
        sgFordelningsmatris->setCell(0, 0, lengthDia);
        for (int d = 0; d < nD; ++d) {
            // The shares are added per diameter class: 30, 50 and 20 over three lengths give 100
            // in the bottom row.
            int sum = 0;
            for (int l = 0; l < nL; ++l) {
                const int v = At(pd->distribution, d, l);
                sum += v;
                sgFordelningsmatris->setCell(d + 1, l + 1, QString::number(v));
            }
            sgFordelningsmatris->setCell(d + 1, nL + 1, QString::number(sum));
        }
        sgFordelningsmatris->setCell(0, nL + 1, SelLang(U("Totalt"), U("Total")));
    }

    // Limitation matrix.
    Reset(sgBegransningsmatris, 5, 4);
    if (shown) {
        Reset(sgBegransningsmatris, nD + 1, nL + 1);
        Headers(sgBegransningsmatris, *pd);
        sgBegransningsmatris->setCell(0, 0, lengthDia);
        for (int d = 0; d < nD; ++d)
            for (int l = 0; l < nL; ++l) {
                // Stays null when the criteria do not reach this class, and the cell then shows
                // the number alone.
                QChar crit;
                if (d < int(pd->buckingCriteria.size()) && l < int(pd->buckingCriteria[d].size()))
                    crit = pd->buckingCriteria[d][l];
                const QString lim = QString::number(At(pd->limitation, d, l));
                // The letter must come first in the cell, as in "F/0": PaintMatrixCell reads the
                // start of this text to decide which distribution cells turn red.
                sgBegransningsmatris->setCell(d + 1, l + 1, crit.isNull() ? lim : QString(crit) + "/" + lim);
            }
    }
    QString legend = SelLang(U("F = helt förbjuden dimension, manuell kapning ej tillåten"),
                             U("F = total forbidden, manual cut not allowed")) +
                     "\r\n" +
                     SelLang(U("V = endast värdeaptering tillåten, ej fördelningsaptering"),
                             U("V = only value bucking allowed, no distribution")) +
                     "\r\n" +
                     SelLang(U("M = förbjuden dimension, manuell kapning tillåten"),
                             U("M = normally forbidden dimension, manual cut allowed"));
    // The type of limitation and the action belong to one product, while the explanation of the
    // letters is shown regardless.
    if (shown)
        legend += "\r\n\r\n" + SelLang(U("Typ av begränsning: "), U("Type of limitation: ")) + pd->limitCat + "\r\n" +
                  SelLang(U("Åtgärd när begränsning har nåtts: "), U("Action when limitation is reached: ")) +
                  pd->limitRes;
    lblBegransningsmark->setText(legend);

    // Price and value matrices.
    Reset(sgVardematris, 5, 4);
    Reset(sgPrismatris, 5, 4);
    double V = 0, W = 0;
    double wideV = 0, wideW = 0; // at kWideScale: the value per m3 of sums beyond the largest real
    if (shown) {
        for (TStringGrid* g : {sgVardematris, sgPrismatris}) {
            Reset(g, nD + 1, nL + 1);
            Headers(g, *pd);
            g->setCell(0, 0, lengthDia);
        }
        for (int d = 0; d < nD; ++d)
            for (int l = 0; l < nL; ++l) {
                const int price = At(pd->price, d, l);
                // PV is shifted by one against the definition, so class (0, 0) has its volume in
                // PV[1][1]. Classes that PV does not reach count as no volume.
                const double pv = d + 1 < int(PV.size()) && l + 1 < int(PV[d + 1].size()) ? PV[d + 1][l + 1] : 0.0;
                sgPrismatris->setCell(d + 1, l + 1, QString::number(price));
                sgVardematris->setCell(d + 1, l + 1, FixedText(pv * price, 1));
                // Every class the matrix shows is part of the totals.
                V += pv * price;
                W += pv;
                // The same sums scaled by kWideScale, kept for the case where V or W grows past
                // the largest real. Both carry the factor, so it cancels in the quotient.
                wideV += pv * kWideScale * price;
                wideW += pv * kWideScale;
            }
    }
    Reset(sgProdDetaljer, 2, 5);
    sgProdDetaljer->setCell(0, 0, SelLang(U("Inställning"), U("Setting")));
    sgProdDetaljer->setCell(0, 1, SelLang(U("Diamklass max"), U("Diam class max")));
    sgProdDetaljer->setCell(0, 2, SelLang(U("Längdklass max"), U("Lenght class max")));
    sgProdDetaljer->setCell(0, 4, SelLang(U("Inkl kvaliteter"), U("Included grades")));
    // These settings need only a valid index, so a product without a distribution matrix still
    // shows its class limits and grades.
    if (p >= 0 && p < static_cast<int>(machine.prodDef.size())) {
        const TProdDef& q = machine.prodDef[p];
        sgProdDetaljer->setCell(1, 1, QString::number(q.diamDef.diamClMax));
        sgProdDetaljer->setCell(1, 2, QString::number(q.lengthDef.lengthClMax));
        sgProdDetaljer->setCell(1, 4, q.prodGrade);
    }
    Reset(sgVardeDetaljer, 2, 3);
    sgVardeDetaljer->setCell(0, 0, SelLang(U("Tot värde"), U("Value")));
    sgVardeDetaljer->setCell(0, 1, U("Tot vol (m3price)"));
    sgVardeDetaljer->setCell(0, 2, SelLang(U("Värde per m3(price)"), U("Value per m3(price)")));
    sgVardeDetaljer->setCell(1, 0, FixedText(V, 1));
    sgVardeDetaljer->setCell(1, 1, FixedText(W, 2));
    // Value divided by volume: 5000 over 10 gives 500. If either sum has become infinite the
    // scaled pair is used. A zero W makes this quotient meaningless, which is why the next line
    // tests W before showing it.
    const double perM3 = std::isfinite(V) && std::isfinite(W) ? V / W : wideV / wideW;
    sgVardeDetaljer->setCell(1, 2, W > 0 ? FixedText(perM3, 1) : QStringLiteral("0"));
}

void TChildForm::FillDistributionDegree(int p, const T2dIntArray& C, const T2dDoubleArray& Vol, int n)
{
    QLineSeries* series = DegreeSeries(chartFordelningsgrad);
    // The new point is added to those already in the series, at n on the x axis. When no degree
    // can be given, the course and its axes are left as they are.
    if (const auto weighted = FillDistributionDegreeGrids(p, C, Vol))
        SetDistributionCourse(series->points() << QPointF(n, *weighted));
}

void TChildForm::SetDistributionCourse(const QList<QPointF>& points)
{
    // The axes follow this product's points only; they are set before the
    // points, so that the chart lays its points out once.
    double xMax = 0, yMax = 100;
    for (const QPointF& q : points) {
        xMax = std::max(xMax, q.x());
        yMax = std::max(yMax, q.y());
    }
    // With no points, or all of them at 0, the axis would have no length, so it then ends at 1.
    TChart::setNiceRange(chartFordelningsgrad->bottomAxis(), 0, xMax > 0 ? xMax : 1);
    TChart::setNiceRange(chartFordelningsgrad->leftAxis(), 0, yMax, 5);
    SetSeriesPoints(DegreeSeries(chartFordelningsgrad), points);
}

std::optional<double> TChildForm::FillDistributionDegreeGrids(int p, const T2dIntArray& C, const T2dDoubleArray& Vol)
{
    Reset(sgFordelningsgrad, 5, 5);
    Reset(sgAvvikelsematris, 5, 4);
    sgAvvikelsematris->setColWidths(0, 150);
    // Called for its effect alone: the chart gets its series and axis titles even when there is no
    // product to show.
    DegreeSeries(chartFordelningsgrad);
    if (!ProductShown(*this, p))
        return std::nullopt;
    const TProdDef& pd = machine.prodDef[p];
    const int nD = static_cast<int>(pd.distribution.size());
    const int nL = static_cast<int>(pd.distribution[0].size());
    // The matrices come from the product's own classes; guard other shapes.
    auto cnt = [&](int d, int l) { return d < int(C.size()) && l < int(C[d].size()) ? double(C[d][l]) : 0.0; };
    auto vol = [&](int d, int l) { return d < int(Vol.size()) && l < int(Vol[d].size()) ? Vol[d][l] : 0.0; };
    // The product decides whether its outcome is weighed by volume or by number of logs. The
    // deviations and class totals below read through this one choice.
    auto out = [&](int d, int l) { return pd.volOfLogs ? vol(d, l) : cnt(d, l); };
    // C and Vol hold class d, l at d + 1, l + 1, and their last row and column hold the totals.
    const int totL = C.empty() ? 0 : int(C[0].size()) - 1;  // index of the class totals
    const int totD = int(C.size()) - 1;

    Reset(sgAvvikelsematris, nD + 1, nL + 1);
    sgAvvikelsematris->setColWidths(0, 150);
    Headers(sgAvvikelsematris, pd);
    sgAvvikelsematris->setCell(0, 0, SelLang(U("Längd/diam"), U("Length/dia")));
    Reset(sgFordelningsgrad, nD + 1, 5);
    sgFordelningsgrad->setCell(0, 0, SelLang(U("Utfall/diam"), U("Result/dia")));
    for (int d = 0; d < nD && d < int(pd.diamDef.diamCl.size()); ++d)
        sgFordelningsgrad->setCell(d + 1, 0, QString::number(pd.diamDef.diamCl[d]));
    sgFordelningsgrad->setCell(0, 1, SelLang(U("Per diam.klass"), U("Per dia.class")));
    sgFordelningsgrad->setCell(0, 2, pd.volOfLogs ? SelLang(U("Volym "), U("Volume ")) + "(" +
                                                        ComboRundvirkeEnhet->text() + ")"
                                                  : SelLang(U("Antal stockar"), U("Number of logs")));
    sgFordelningsgrad->setCell(0, 4, SelLang(U("Bitvägd diam.vis förd.grad (%)"),
                                             U("Dgr of distribution, dia class weighted (%)")));

    double weighted = 0;
    const double grand = pd.volOfLogs ? vol(totD, totL) : cnt(totD, totL);
    for (int d = 0; d < nD; ++d) {
        const double T = out(d + 1, totL);
        // In 64 bits: the file's shares may be any 32-bit numbers.
        std::int64_t S = 0, target = 0;
        for (int l = 0; l < nL; ++l) {
            const int t = At(pd.distribution, d, l);
            target += t;
            // The class's share of its diameter's outcome in whole percent, less the wanted share:
            // 40 of 160 is 25, and against a target of 30 the deviation is -5. With no outcome in
            // the diameter the share counts as 0, leaving minus the target.
            const std::int64_t dev = (T > 0 ? SaturatedInt(Round(Percent(out(d + 1, l + 1), T))) : 0) - std::int64_t(t);
            sgAvvikelsematris->setCell(d + 1, l + 1, QString::number(dev));
            S += dev < 0 ? -dev : dev;
        }
        // When both sets of shares add up to 100 the deviations can sum to at most 200, which is a
        // degree of 0. A diameter without targets or without logs is given that value outright;
        // the test goes by log count even for products weighed by volume.
        if (target == 0 || cnt(d + 1, totL) == 0)
            S = 200;
        // Each misplaced percent is counted twice, once where it is missing and once where it is
        // surplus, hence the half. Targets 30, 50, 20 against 25, 55, 20 give S = 10 and a degree
        // of 95.
        const double degree = 100 - S / 2.0;
        sgFordelningsgrad->setCell(d + 1, 1, QString::number(Round(degree)));
        // Volumes with three decimals, as the volume matrices.
        sgFordelningsgrad->setCell(d + 1, 2, pd.volOfLogs ? FloatToStr(RoundTo(T, 3)) : QString::number(Round(T)));
        // Each diameter weighs by its part of the whole outcome: 95 with 60 of 100 and 80 with 40
        // of 100 give 57 + 32 = 89.
        if (grand > 0)
            weighted += degree * T / grand;
    }
    // With volume weights all zero the weighted degree reads 0.
    if (cnt(totD, totL) >= 1) {
        // The grid shows one decimal, while the caller gets the unrounded value for the chart.
        sgFordelningsgrad->setCell(1, 4, FloatToStr(RoundTo(weighted, 1)));
        return weighted;
    }
    // Without any log the grid reads 0 but no value is returned, so the chart gets no point for
    // it.
    sgFordelningsgrad->setCell(1, 4, "0");
    return std::nullopt;
}

static void PaintMatrixCell(TChildForm& f, TStringGrid* g, bool distribution, int col, int row, TCellStyle& st)
{
    st.background = Qt::white;
    st.textColor = Qt::black;
    // The class limits in the first row and column stay black on white.
    if (col == 0 || row == 0)
        return;
    if (distribution) {
        // The colour of a distribution cell comes from the limitation grid at the same column and
        // row, so the two grids must keep the same layout of classes.
        const QString lim = f.sgBegransningsmatris->cell(col, row);
        if (lim.startsWith('F') || lim.startsWith('V') || lim.startsWith('M'))
            st.textColor = Qt::red;
    } else {
        bool ok = false;
        const int v = g->cell(col, row).toInt(&ok);
        // Deviations of 10 percentage points or more in either direction turn red. A cell that is
        // not a number, such as an empty one, stays black.
        if (ok && std::abs(v) >= 10)
            st.textColor = Qt::red;
    }
}

void InstallProductMatrixPainters(TChildForm& f)
{
    // The painters read the grids when a cell is styled, so they are installed once and follow
    // later refills. They hold the form by reference, which must outlive their use.
    f.sgFordelningsmatris->onCellStyle = [&f](int c, int r, TCellStyle& st) {
        PaintMatrixCell(f, f.sgFordelningsmatris, true, c, r, st);
    };
    f.sgAvvikelsematris->onCellStyle = [&f](int c, int r, TCellStyle& st) {
        PaintMatrixCell(f, f.sgAvvikelsematris, false, c, r, st);
    };
}

} // namespace stemlyx
