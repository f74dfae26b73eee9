// The roundwood tab's hub, its share of the window's refresh, and the
// species summary with its pie and process-category charts.
#include "common/Colors.h"
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QChart>
#include <QLabel>
#include <QAreaSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace stemlyx {

// Sums the machine's stems and their logs per species into one grid, and draws the three pies and
// the process-category chart from the results. A refresh wires the selection handlers first, lets
// the summaries fill when their pages are shown, and then refills the product and group tables
// that follow the same selections. The unit and process selections are read through two small
// helpers, so the tables that call them share one filter and one volume measure. The
// process-category chart takes its numbers back out of the grid's cells, so the summary has to be
// filled before the chart is drawn.
void InstallProductMatrixPainters(TChildForm& f);
void ShowPriceDefinition(TChildForm& f);

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kPieNames[3] = {"serTrslCirkel", "serTrslCirkel2", "serTrslCirkel3"};
const char* const kProcCatNames[3] = {"serProcCat", "serProcCat2", "serProcCat3"};

// Finds the pie by its series name and creates it when the chart has none, so callers need no
// separate setup step. A new series starts visible for index 0 only, which keeps the pies from
// being drawn over one another.
QPieSeries* PieSeries(TChart* chart, int i)
{
    if (auto* s = qobject_cast<QPieSeries*>(chart->namedSeries(QLatin1String(kPieNames[i]))))
        return s;
    auto* s = new QPieSeries;
    chart->addNamedSeries(s, QLatin1String(kPieNames[i]), QString());
    s->setVisible(i == 0);
    return s;
}

} // namespace

// Index 1 keeps stems without the mth flag and index 2 keeps those with it. Any other index,
// including no selection, lets the stem through.
bool TChildForm::RoundwoodStemPasses(const TStem& stem) const
{
    switch (ComboRundvirkeProcCat->itemIndex()) {
    case 1: return !stem.mth;
    case 2: return stem.mth;
    default: return true;
    }
}

// The under-bark volume is the fallback when the unit selection is empty or at its first entry, so
// a sum can be built before a unit is chosen.
double TChildForm::RoundwoodLogVolume(const TLog& log) const
{
    switch (ComboRundvirkeEnhet->itemIndex()) {
    case 1: return log.m3sob;
    case 2: return log.m3price;
    default: return log.m3sub;
    }
}

void TChildForm::WireRoundwoodHandlers()
{
    // The refresh calls this on each run; the flag makes the second and later calls return at
    // once, so the painters are installed a single time.
    if (roundwoodWired)
        return;
    roundwoodWired = true;
    ComboRundvirkeEnhet->onChange = [this] { ComboRundvirkeEnhetChange(); };
    ComboRundvirkeProcCat->onChange = [this] { ComboRundvirkeProcCatChange(); };
    ComboTrslCirkel->onChange = [this] { ComboTrslCirkelChange(); };
    ComboProcCat->onChange = [this] { ComboProcCatChange(); };
    ComboTrsl1->onChange = [this] { ComboTrsl1Change(); };
    ComboTrsl2->onChange = [this] { ComboTrsl2Change(); };
    ComboTrsl3->onChange = [this] { ComboTrsl3Change(); };
    ComboProdGr->onChange = [this] { ComboProdGrChange(); };
    ComboProd->onChange = [this] { ComboProdChange(); };
    ComboProd2->onChange = [this] { ComboProd2Change(); };
    rbAbs1->onClick = [this] { rbAbs1Click(); };
    // Both radio buttons of a pair share one handler, since the refill reads the checked state
    // itself instead of being told which button was clicked.
    rbRel1->onClick = [this] { rbAbs1Click(); };
    rbAbs2->onClick = [this] { rbAbs2Click(); };
    rbRel2->onClick = [this] { rbAbs2Click(); };
    // The pies are made here in index order, so the pie selection has series to switch between
    // even before the summary page has been filled.
    for (int i = 0; i < 3; ++i)
        PieSeries(chartTrslCirkel, i);
    InstallProductMatrixPainters(*this);
}

void TChildForm::ComboRundvirkeEnhetChange() { RefreshRoundwood(); }
void TChildForm::ComboRundvirkeProcCatChange() { RefreshRoundwood(); }

void TChildForm::RefreshRoundwoodSummaries()
{
    WireRoundwoodHandlers();
    // Each summary fills on its page's first show.
    FillWhenShown(TabSheet4, [this] {
        // The grid must be filled before the chart step, which reads volumes and stem counts from
        // its cells.
        FillSpeciesSummary();
        ComboProcCatChange();
    });
    FillWhenShown(TabSheet20, [this] { FillStemPriceTable(); });
    FillWhenShown(TabSheet52, [this] { FillTopDiameter(); });
    // The product list is filled at once, unlike the three page fills above that are handed over
    // to run on show.
    FillProductList();
}

void TChildForm::RefreshRoundwood()
{
    step("RefreshRoundwood");
    RefreshRoundwoodSummaries();
    ComboProcCatChange();
    FillTotalsGrid(sgSumProdTot, ComboTrsl2, ComboProd);
    FillPerProductTables();
    FillTotalsGrid(sgSumProdGrTot, ComboTrsl1, ComboProdGr);
    FillPerProductGroupTables();

    // One caption serves the chart axis and two tabs, so they name the same unit after a unit
    // change.
    const QString unit = SelLang(U("Volym "), U("Vol. ")) + "(" + ComboRundvirkeEnhet->text() + ")";
    chartProcCat->setLeftAxisTitle(unit);
    // Tabs are looked up by their page, not by a fixed number, because the report layout can move
    // pages within a page control.
    PageControl3->setTabText(PageControl3->indexOf(TabSheet16), unit);
    PageControl6->setTabText(PageControl6->indexOf(TabSheet19), unit);

    ShowPriceDefinition(*this);
}

void ShowPriceDefinition(TChildForm& f)
{
    const TMachine& machine = f.machine;
    // Clearing first means that each condition below that fails leaves an empty label, not the
    // text of the previous product.
    f.lblPriceDef->setText(QString());
    // The text applies to the price volume, unit index 2. Product entry 0 is the prompt to choose
    // a product, so the index must be above it.
    if (f.ComboRundvirkeEnhet->itemIndex() == 2 && f.ComboProd->itemIndex() > 0) {
        // The entry carries an index into prodDef as its object. An entry without one gives -1,
        // which the range check turns away.
        const int p = f.ComboProd->itemObject(f.ComboProd->itemIndex(), -1);
        if (p >= 0 && p < static_cast<int>(machine.prodDef.size())) {
            const TProdDef& pd = machine.prodDef[p];
            if (!pd.priceDef.isEmpty()) {
                QString species;
                // spGrIndex counts from 1, so 2 reads spGrDef[1]. A value of 0 or beyond the list
                // leaves the species name empty.
                if (pd.spGrIndex >= 1 && pd.spGrIndex <= machine.spGrDef.size())
                    species = machine.spGrDef[pd.spGrIndex - 1].spGrName;
                f.lblPriceDef->setText("m3 price för " + species + ", " + pd.prodName + ": " + pd.priceDef);
            }
        }
    }
}

void TChildForm::RefreshRoundwoodProduct()
{
    // What the chosen product decides: the stem prices, the product's own
    // tables and its price definition. The rest of the hub does not read it.
    step("RefreshRoundwood");
    FillStemPriceTable();
    FillPerProductTables();
    ShowPriceDefinition(*this);
}

void TChildForm::FillSpeciesSummary()
{
    const int nSp = static_cast<int>(machine.spGrDef.size());
    const int unitIndex = ComboRundvirkeEnhet->itemIndex();
    const bool overBark = unitIndex == 1;
    // The summary knows two measures: over bark for unit index 1, under bark for the rest. With
    // the price unit chosen the caption therefore takes the first unit's text, matching the
    // volumes that are summed.
    const QString unitText = ComboRundvirkeEnhet->items().value(overBark ? 1 : 0);

    lblSammanslagna->setText(QString());
    lblSammanslagnaTrsl->setText(QString());
    TStringGrid* g = sgSumTradslag;
    for (int c = 0; c < g->colCount(); ++c)
        g->clearCol(c);
    // Row 0 holds the names, rows 1 to 5 the figures for all stems, 7 to 9 those for single stems
    // and 11 to 13 those for multi-tree stems. Rows 6 and 10 stay blank as separators.
    g->setRowCount(14);
    // One column for labels, one for the total and one per species: three species give five
    // columns.
    g->setColCount(nSp + 2);
    // The label column is widened so its texts show whole.
    const int labelExtra = 90;
    g->setColWidths(0, g->defaultColWidth() + labelExtra);

    struct Sums {
        int stems = 0, sth = 0, mth = 0, joined = 0;
        double vol = 0, volSth = 0, volMth = 0, unclassified = 0, value = 0;
    };
    // Index 0 is the total and index k is species k - 1. The grid column is k + 1, because column
    // 0 holds the labels.
    std::vector<Sums> sums(nSp + 1);
    machine.trslArr.assign(nSp + 1, 0);

    const QString withUnit = "(" + unitText + ")";
    const QString vol = SelLang(U("Volym "), U("Vol ")) + withUnit;
    const QString mean = SelLang(U("Medelstam "), U("Mean stem ")) + withUnit;
    const QStringList labels{QString(),
                             SelLang(U("Antal stammar (st)"), U("No of stems")),
                             vol,
                             SelLang(U("Varav oklass "), U("Unclassified ")) + withUnit,
                             mean,
                             SelLang(U("Värde (kr)"), U("Value (SEK)")),
                             QString(),
                             SelLang(U("Antal enskilt upparbetade (st)"), U("No of STH")),
                             vol,
                             mean,
                             QString(),
                             SelLang(U("Antal flerträdshanterade (st)"), U("No of MTH")),
                             vol,
                             mean};
    g->setColTexts(0, labels);
    g->setCell(1, 0, SelLang(U("Totalt"), U("Total")));

    const int nProd = static_cast<int>(machine.prodDef.size());
    for (const TStem& stem : machine.stem) {
        const int idx = spGrIndexDict.value(stem.spGrKey, -1);
        // With three species, index 2 gives k = 3, while an unknown key or an index of 5 gives 0.
        // Such a stem counts in the total alone, so the species columns can add up to less than
        // the total.
        const int k = idx >= 0 && idx < nSp ? idx + 1 : 0;
        const double v = overBark ? stem.m3sob : stem.m3sub;
        // The total and the species take the same sums in the same order;
        // each log's product is looked up once for both.
        Sums* const into[2] = {&sums[0], k > 0 ? &sums[k] : nullptr};
        for (Sums* s : into) {
            if (!s)
                continue;
            ++s->stems;
            if (stem.forestFuel.sammanslagen)
                ++s->joined;
            s->vol += v;
            if (stem.mth) {
                ++s->mth;
                s->volMth += v;
            } else {
                ++s->sth;
                s->volSth += v;
            }
        }
        for (const TLog& log : stem.log) {
            const int p = prodIndexDict.value(log.prodKey, -1);
            // A log is unclassified when its product is found and belongs to no species group. A
            // log whose product key is unknown does not count here, though its price still enters
            // the value.
            const bool unclassified = p >= 0 && p < nProd && machine.prodDef[p].spGrIndex == 0;
            for (Sums* s : into) {
                if (!s)
                    continue;
                s->value += log.price;
                if (unclassified)
                    s->unclassified += overBark ? log.m3sob : log.m3sub;
            }
        }
        ++machine.trslArr[0];
        if (k > 0)
            ++machine.trslArr[k];
    }

    std::array<QPieSeries*, 3> pies{};
    std::array<std::vector<std::pair<int, double>>, 3> slices; // species index, volume
    for (int k = 0; k <= nSp; ++k) {
        Sums& s = sums[k];
        const int c = k + 1;
        if (k > 0)
            g->setCell(c, 0, machine.spGrDef[k - 1].spGrName);
        g->setCell(c, 1, QString::number(s.stems));
        g->setCell(c, 2, RoundedText(s.vol, 1));
        g->setCell(c, 3, RoundedText(s.unclassified, 1));
        // The mean is written only when there are stems to divide by; otherwise the cell stays
        // blank. The two means further down follow the same rule.
        if (s.stems > 0)
            g->setCell(c, 4, RoundedText(s.vol / s.stems, 3));
        g->setCell(c, 5, RoundedText(s.value, 0));
        g->setCell(c, 7, QString::number(s.sth));
        g->setCell(c, 8, RoundedText(s.volSth, 1));
        if (s.sth > 0)
            g->setCell(c, 9, RoundedText(s.volSth / s.sth, 3));
        g->setCell(c, 11, QString::number(s.mth));
        g->setCell(c, 12, RoundedText(s.volMth, 1));
        if (s.mth > 0)
            g->setCell(c, 13, RoundedText(s.volMth / s.mth, 3));

        // The pass for the total runs first and empties the pies, so slices from an earlier fill
        // are gone before new ones are appended.
        if (k == 0) {
            for (int i = 0; i < 3; ++i) {
                pies[i] = PieSeries(chartTrslCirkel, i);
                pies[i]->clear();
            }
        } else {
            // The order matches the pie numbers: the whole volume, single stems, multi-tree stems.
            // A species without volume gets no slice.
            const double v[3] = {s.vol, s.volSth, s.volMth};
            for (int i = 0; i < 3; ++i)
                if (v[i] > 0)
                    slices[i].push_back({k, v[i]});
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Shares stay as they are when every slice is divided alike, so
        // slices whose sum is beyond the largest real are taken divided by
        // their number. Beside a volume beyond the largest real the others
        // have no share: the overflowed species share the pie alike.
        double sum = 0;
        bool overflowed = false;
        for (const auto& [k, v] : slices[i]) {
            sum += v;
            overflowed = overflowed || !std::isfinite(v);
        }
        // Two volumes of 1.2e308 overflow when added; halved to 6e307 each they sum to 1.2e308 and
        // keep their equal shares. The size cannot be zero here, since an empty list sums to a
        // finite 0.
        const double scale = std::isfinite(sum) ? 1.0 : 1.0 / static_cast<double>(slices[i].size());
        for (const auto& [k, v] : slices[i]) {
            if (overflowed && std::isfinite(v))
                continue;
            // A pie refuses a value it cannot sum, and gives no slice.
            if (QPieSlice* slice = pies[i]->append(machine.spGrDef[k - 1].spGrName, overflowed ? 1.0 : v * scale))
                slice->setLabelVisible(i == 0);
        }
    }
    // Labels wait until the slices are in place, because a share needs the final sum: slices of 30
    // and 10 become 75 % and 25 %.
    for (int i = 0; i < 3; ++i) {
        const double total = pies[i]->sum();
        for (QPieSlice* slice : pies[i]->slices())
            slice->setLabel(slice->label() + " " +
                            WholeText(total > 0 ? Percent(slice->value(), total) : 0) + " %");
    }

    const int joined = sums[0].joined;
    if (joined > 0) {
        // The star is added to a label that was written afresh earlier in this fill, so repeated
        // refreshes do not pile up stars.
        g->setCell(0, 1, g->cell(0, 1) + "*");
        lblSammanslagna->setText(SelLang(U("*Avser antal stammar efter sammanslagning. Antal stammar före "
                                           "sammanslagning var "),
                                         U("*Nof stem after merging. No of stems before merger was ")) +
                                 QString::number(joined + sums[0].stems) + " st.");
        // Builds a chain such as "2-0-1-" in species order and then cuts the last dash. Merged
        // stems of an unknown species are in the total but not in this chain.
        QString per;
        for (int k = 1; k <= nSp; ++k)
            per += QString::number(sums[k].joined) + "-";
        per.chop(1);
        lblSammanslagnaTrsl->setText(
            SelLang(U("  Antal sammanslagna per trädslag: "), U(" No of merged per species:")) + per);
    }

    // The grid shows every column whole: at least its designed width.
    g->fitColumns();
    // The panel takes its width from the grid, so the grid's width is settled first.
    g->setFixedWidth(std::max(g->colCount() * g->defaultColWidth() + labelExtra + 50, g->contentWidth() + 4));
    Panel7->setFixedWidth(g->width() + 5);

    QValueAxis* left = chartProcCat->leftAxis();
    // Fixed ticks while the ranges change; setNiceTicks sets the step.
    for (QValueAxis* a : {left, chartProcCat->bottomAxis()})
        a->setTickType(QValueAxis::TicksFixed);
    // The ranges come from the total column, so the scale stays the same when the chart is
    // switched to another column. They are set before the ticks, whose step depends on the range.
    SetAxisRange(left, 0, sums[0].vol);
    SetAxisRange(chartProcCat->bottomAxis(), 0, sums[0].stems);
    TChart::setNiceTicks(chartProcCat->bottomAxis());
    TChart::setNiceTicks(left, 6);
    chartProcCat->chart()->legend()->setVisible(true);
    chartProcCat->chart()->legend()->setAlignment(Qt::AlignBottom);
}

// Switching changes visibility only; the three pies were filled together and need no new sums.
void TChildForm::ComboTrslCirkelChange()
{
    for (int i = 0; i < 3; ++i)
        PieSeries(chartTrslCirkel, i)->setVisible(i == ComboTrslCirkel->itemIndex());
}

void TChildForm::ComboProcCatChange()
{
    // From the species summary as it stands when the chart is shown.
    chartProcCat->fillWhenShown([this] {
        // Entry 0 reads the total in column 1, and entry 2 reads the second species in column 3.
        const int c = ComboProcCat->itemIndex() + 1;
        const std::uint32_t colors[3] = {clr::SkyBlue, clr::MoneyGreen, clr::Olive};
        // These are the volume rows for all, single and multi-tree stems. The stem count that
        // belongs to each stands one row above, at 1, 7 and 11.
        const int rows[3] = {2, 8, 12};
        for (int i = 0; i < 3; ++i) {
            auto* area = qobject_cast<QAreaSeries*>(chartProcCat->namedSeries(QLatin1String(kProcCatNames[i])));
            if (!area || !area->upperSeries())
                continue;
            const QColor color = ColorFromBgr(colors[i]);
            area->setColor(color);
            area->setBorderColor(color.darker(130));
            QString vt = sgSumTradslag->cell(c, rows[i]);
            vt.replace(',', '.');
            bool ok = false;
            double v = vt.toDouble(&ok);
            if (!ok)
                v = 0;
            // With 40 stems and a volume of 12.5 the upper line runs from (0, 12.5) to (40, 12.5).
            // An empty count cell gives 0 and a line without width.
            const int n = sgSumTradslag->cell(c, rows[i] - 1).toInt();
            // A stair from 0 to N stems at height V, filled down to the axis.
            SetSeriesPoints(area->upperSeries(), {QPointF(0, v), QPointF(n, v)});
        }
    });
}

} // namespace stemlyx
