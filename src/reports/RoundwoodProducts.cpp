// The per-product-group and per-product sub-tabs: totals, class matrices,
// the log scatter and the fixed volume matrix.
#include "common/Colors.h"
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QChart>
#include <QHash>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace stemlyx {

// Sorts the logs that pass the process and species selections into matrices of diameter by length
// class, and sums them per product or product group. A matrix is created with its class limits
// along index 0 and its sums along the last index, is filled log by log, and is then written to a
// grid as absolute or relative figures. The species selections mirror one another: a change
// rebuilds the dependent list first, then the tables that read it, then the other selections. The
// product tables also feed the log scatter, the fixed volume matrix and the course of the
// distribution degree.
void FillProductCombo(TChildForm& f, TComboBox* box, const QString& first, int species);

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Class (d, l) of a log on a product's limits, 0 in either when below the first.
std::pair<int, int> ClassOf(const TLog& log, const TProdDef& p)
{
    // The class number is how many limits are at or below the measure, which needs the limits in
    // ascending order. With limits 100, 150 and 200, a diameter of 150 gives class 2, 99 gives 0
    // and 260 gives 3, so the last class is open upwards.
    const auto& dl = p.diamDef.diamCl;
    const auto& ll = p.lengthDef.lengthCl;
    const int d = static_cast<int>(std::upper_bound(dl.begin(), dl.end(), log.diamTopUb) - dl.begin());
    const int l = static_cast<int>(std::upper_bound(ll.begin(), ll.end(), log.logLength) - ll.begin());
    return {d, l};
}

// Builds a matrix indexed [diameter][length]. Index 0 carries the class limits as headings and
// index n + 1 or m + 1 the sums, so three diameter and four length classes give 5 by 6 cells, with
// the inner entries at zero.
template <class T>
std::vector<std::vector<T>> NewMatrix(const TProdDef& p)
{
    const int n = static_cast<int>(p.diamDef.diamCl.size());
    const int m = static_cast<int>(p.lengthDef.lengthCl.size());
    std::vector<std::vector<T>> a(n + 2, std::vector<T>(m + 2, T{}));
    for (int d = 1; d <= n; ++d)
        a[d][0] = p.diamDef.diamCl[d - 1];
    for (int l = 1; l <= m; ++l)
        a[0][l] = p.lengthDef.lengthCl[l - 1];
    return a;
}

// Adds the value to the inner cell, both marginal sums and the grand total, so the sums need no
// later pass. With n = 3 and m = 4, class (2, 1) changes [2][1], [2][5], [4][1] and [4][5]. Both
// classes must be at least 1 and within the matrix, or the headings or sums would be altered.
template <class T>
void AddToMatrix(std::vector<std::vector<T>>& a, int d, int l, T v)
{
    const int n = static_cast<int>(a.size()) - 2;
    const int m = static_cast<int>(a[0].size()) - 2;
    a[d][l] += v;
    a[d][m + 1] += v;
    a[n + 1][l] += v;
    a[n + 1][m + 1] += v;
}

// The file keys of product definition p (one per file, usually one).
std::vector<int> KeysOfProduct(const QHash<int, int>& prodIndexDict, int p)
{
    // The dictionary runs from file key to product index, so finding the keys of one product takes
    // a full scan. Their order is undefined, which is enough for the membership test they are used
    // in.
    std::vector<int> keys;
    for (auto it = prodIndexDict.cbegin(); it != prodIndexDict.cend(); ++it)
        if (it.value() == p)
            keys.push_back(it.key());
    return keys;
}

bool HasKey(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// The log scatter: one point series per colour (no class red, manually cut
// blue, automatic green).
const char* const kStockDimNames[3] = {"SerStockDim", "SerStockDimManual", "SerStockDimError"};
// The order matches the series names: 0 automatic, 1 manual, 2 without a class. The point lists in
// FillPerProductTables use the same numbers.
constexpr std::uint32_t kStockDimColors[3] = {clr::Lime, clr::Blue, clr::Red};

// A request for a series that is missing creates the whole set and sets up the axis and footnote.
// The following requests then find theirs by name, so this setup is not repeated.
QXYSeries* StockDimSeries(TChart* chart, int kind)
{
    if (auto* s = qobject_cast<QXYSeries*>(chart->namedSeries(QLatin1String(kStockDimNames[kind]))))
        return s;
    for (int k = 0; k < 3; ++k)
        chart->addPointCloud(QLatin1String(kStockDimNames[k]), ColorFromBgr(kStockDimColors[k]), 5,
                              TMarkerShape::Circle);
    // Log length grows downwards, the same direction as in the class matrices.
    chart->leftAxis()->setReverse(true);
    chart->setFootnote(QStringLiteral("Red = too small logs (error), Green = automatic cut, Blue = manual cut"));
    return qobject_cast<QXYSeries*>(chart->namedSeries(QLatin1String(kStockDimNames[kind])));
}

// Writes a class matrix; `rows` of M's inner entries plus the "%" row.
template <class T>
void WriteMatrix(TChildForm& f, TStringGrid* g, TRadioButton* rel, const std::vector<std::vector<T>>& M,
                 int extraRows, int decimals)
{
    for (int c = 0; c < g->colCount(); ++c)
        g->clearCol(c);
    // A small blank grid is the state shown when there is no matrix; the early return below leaves
    // it that way.
    g->setColCount(5);
    g->setRowCount(4);
    g->setDefaultColWidth(35);
    g->setColWidths(0, 100);
    if (M.size() <= 1)
        return;
    const int n = static_cast<int>(M.size()) - 2;
    const int m = static_cast<int>(M[0].size()) - 2;
    // The columns are the labels, n diameter classes, the total and the percentages, which makes n
    // + 3.
    g->setColCount(n + 3);
    g->setRowCount(m + 2 + extraRows);
    g->setColWidths(0, 100);
    auto text = [decimals](double v) { return decimals == 0 ? QString::number(Round(v)) : RoundedText(v, decimals); };
    // The matrix is addressed as column and row directly, diameter across and length down.
    // Headings are written as whole numbers, while entries and sums use the caller's decimals.
    for (int c = 0; c <= n + 1; ++c)
        for (int r = 0; r <= m + 1; ++r)
            g->setCell(c, r, (c == 0 || r == 0) ? QString::number(Round(double(M[c][r]))) : text(double(M[c][r])));
    // In relative mode each length entry becomes its share of the diameter column: 10 out of 40
    // shows as 25.0. The totals keep their absolute values, and a column without logs keeps its
    // zeros, since there is nothing to divide by.
    if (rel->isChecked())
        for (int c = 1; c <= n; ++c)
            if (M[c][m + 1] > 0)
                for (int r = 1; r <= m; ++r)
                    g->setCell(c, r, RoundedText(Percent(double(M[c][r]), double(M[c][m + 1])), 1));
    // Without a positive grand total the percentage column and row are left blank.
    const double G = double(M[n + 1][m + 1]);
    if (G > 0) {
        // The last column gives each length class's share of everything; the loop after it does
        // the same for the diameter classes in the row below the totals.
        for (int r = 1; r <= m + 1; ++r)
            g->setCell(n + 2, r, RoundedText(Percent(double(M[n + 1][r]), G), 1));
        for (int c = 1; c <= n + 1; ++c)
            g->setCell(c, m + 2, RoundedText(Percent(double(M[c][m + 1]), G), 1));
    }
    // The texts come last because the loop over the matrix has put numbers into the corner and the
    // heading cells of the totals.
    g->setCell(0, 0, f.SelLang(U("Längd/diam"), U("Length/dia")));
    g->setCell(n + 1, 0, f.SelLang(U("Totalt"), U("Total")));
    g->setCell(n + 2, 0, "%");
    g->setCell(0, m + 1, f.SelLang(U("Totalt"), U("Total")));
    g->setCell(0, m + 2, "%");
}

} // namespace

void TChildForm::FillCountMatrixGrid(TStringGrid* grid, TRadioButton* rel, const T2dIntArray& m, int counted,
                                     int manual)
{
    // Three extra rows follow the totals: percentages, a blank one and the manually cut share. The
    // last row of the grid is therefore free for the text below.
    WriteMatrix(*this, grid, rel, m, 3, 0);
    if (m.size() <= 1)
        return;
    const int last = grid->rowCount() - 1;
    grid->setCell(0, last, SelLang(U("Manuellt kapade"), U("Manually cut")));
    // With 3 manual logs of 12 counted the cell reads 25.0%. Without counted logs it shows zero,
    // as the division is skipped.
    grid->setCell(1, last, FormatFixed(counted > 0 ? double(manual) / counted * 100 : 0.0, 1) + "%");
}

void TChildForm::FillVolumeMatrixGrid(TStringGrid* grid, TRadioButton* rel, const T2dDoubleArray& m)
{
    // One extra row for the percentages is enough here, and volumes are shown with three decimals.
    WriteMatrix(*this, grid, rel, m, 1, 3);
}

void TChildForm::FillTotalsGrid(TStringGrid* grid, TComboBox* species, TComboBox* items)
{
    for (int c = 0; c < grid->colCount(); ++c)
        grid->clearCol(c);
    // The grid is first brought back to an empty two-column form, which is what remains when no
    // species is chosen.
    grid->setColCount(2);
    grid->setRowCount(9);
    // Entry 0 stands for no species; entry s belongs to species index s - 1.
    const int s = species->itemIndex();
    if (s <= 0)
        return;
    const QStringList texts = items->items();
    const int nItems = static_cast<int>(texts.size());
    // Entry 0 of the list takes the total's column, so a list of five entries gives six columns
    // with the labels.
    grid->setColCount(nItems + 1);
    // Product lists identify an entry by the definition index it carries, group lists by their
    // text. This decides how a log finds its column.
    const bool byProduct = items == ComboProd || items == ComboProd2;
    QHash<int, int> itemOfProduct;
    QHash<QString, int> itemOfGroup;
    // Starts at 1 because entry 0 is a prompt or the choice of everything, and its column is used
    // for the total. If a group name occurs twice, the first entry takes the logs.
    for (int i = 1; i < nItems; ++i) {
        if (byProduct)
            itemOfProduct.insert(items->itemObject(i, -1), i);
        else if (!itemOfGroup.contains(texts[i]))
            itemOfGroup.insert(texts[i], i);
    }
    const QString unit = "(" + ComboRundvirkeEnhet->text() + ")";
    grid->setColTexts(0, {QString(), SelLang(U("Andel av volym (%)"), U("Rel vol (%)")),
                          SelLang(U("Volym "), U("Vol ")) + unit, SelLang(U("Antal stockar (st)"), U("No of logs")),
                          SelLang(U("Medelvolym "), U("Mean vol ")) + unit,
                          SelLang(U("Medeldia. (mm)"), U("Mean dia (mm)")),
                          SelLang(U("Medellängd (cm)"), U("Mean length (cm)")), SelLang(U("Värde (kr)"), U("Value (SEK)")),
                          SelLang(U("Värde (kr/"), U("Value (SEK/")) + ComboRundvirkeEnhet->text() + ")"});
    struct Sum {
        int n = 0;
        double vol = 0, value = 0, dia = 0, len = 0;
    };
    std::vector<Sum> sums(nItems);
    const int nProd = static_cast<int>(machine.prodDef.size());
    // The item of each product definition, looked up once rather than per log.
    std::vector<int> itemOf(static_cast<size_t>(nProd));
    for (int p = 0; p < nProd; ++p)
        itemOf[static_cast<size_t>(p)] =
            byProduct ? itemOfProduct.value(p, -1) : itemOfGroup.value(machine.prodDef[p].prodGrName, -1);
    for (const TStem& stem : machine.stem) {
        // An unknown species key gives -1 + 1 = 0, which cannot equal s here because s is at least
        // 1.
        if (!RoundwoodStemPasses(stem) || spGrIndexDict.value(stem.spGrKey, -1) + 1 != s)
            continue;
        for (const TLog& log : stem.log) {
            const int p = prodIndexDict.value(log.prodKey, -1);
            if (p < 0 || p >= nProd)
                continue;
            const int item = itemOf[static_cast<size_t>(p)];
            // A log whose product or group has no entry in the list is left out of the total too,
            // so the total equals the sum of the columns beside it.
            if (item < 1)
                continue;
            const double v = RoundwoodLogVolume(log);
            // The item and the total take the same figures in one step, with the total in sums[0].
            for (Sum* x : {&sums[item], &sums[0]}) {
                ++x->n;
                x->vol += v;
                x->value += log.price;
                x->dia += log.diamTopUb;
                x->len += log.logLength;
            }
        }
    }
    for (int i = 0; i < nItems; ++i) {
        const int c = i + 1;
        Sum& x = sums[i];
        grid->setCell(c, 0, i == 0 ? SelLang(U("Totalt"), U("Total")) : texts[i]);
        // The share is measured against the total column. If that volume is not above zero the row
        // stays blank, as do the means for an item without logs.
        if (sums[0].vol > 0)
            grid->setCell(c, 1, RoundedText(Percent(x.vol, sums[0].vol), 1));
        grid->setCell(c, 2, RoundedText(x.vol, 1));
        grid->setCell(c, 3, QString::number(x.n));
        if (x.n > 0) {
            grid->setCell(c, 4, RoundedText(x.vol / x.n, 3));
            grid->setCell(c, 5, QString::number(Round(x.dia / x.n)));
            grid->setCell(c, 6, QString::number(Round(x.len / x.n)));
        }
        grid->setCell(c, 7, WholeText(x.value));
        // Value per unit of volume divides by the volume, so it has its own test: an item can have
        // logs and still have no volume in the chosen unit.
        if (x.vol > 0)
            grid->setCell(c, 8, WholeText(x.value / x.vol));
    }
}

void TChildForm::ComboTrsl1Change()
{
    const int s = ComboTrsl1->itemIndex();
    const QString unclassified = SelLang(U("Oklass"), U("Unclassified"));
    QStringList groups;
    bool otherUnclassified = false;
    for (const TProdDef& p : machine.prodDef) {
        // Collects the species' group names once each, in the order of the definitions. Products
        // of other species matter only for whether an unclassified group exists among them.
        if (p.spGrIndex == s) {
            if (!p.prodGrName.isEmpty() && !groups.contains(p.prodGrName))
                groups << p.prodGrName;
        } else if (p.prodGrName == unclassified) {
            otherUnclassified = true;
        }
    }
    // The unclassified group is offered whichever species owns it, and is placed last when the
    // species has none of its own.
    if (otherUnclassified && !groups.contains(unclassified))
        groups << unclassified;
    ComboProdGr->clearItems();
    ComboProdGr->addItem(SelLang(U("Alla produktgrupper"), U("All product groups")));
    for (const QString& g : groups)
        ComboProdGr->addItem(g);
    // The list is rebuilt and set to its first entry before the tables are filled, since they read
    // both its entries and its selection.
    ComboProdGr->setItemIndex(0);

    FillTotalsGrid(sgSumProdGrTot, ComboTrsl1, ComboProdGr);
    FillPerProductGroupTables();
    // The other selection is set before its handler is called, so the handler finds the two equal
    // and does not call back. After a change to species 2 the chain ends once the three selections
    // stand at 2.
    if (ComboTrsl2->itemIndex() != s) {
        ComboTrsl2->setItemIndex(s);
        ComboTrsl2Change();
    }
    if (ComboTrsl3->itemIndex() != s) {
        ComboTrsl3->setItemIndex(s);
        ComboTrsl3Change();
    }
}

void TChildForm::ComboTrsl2Change()
{
    const int s = ComboTrsl2->itemIndex();
    // The product list comes first, because the totals take their columns from its entries and the
    // product tables take their product from its selection.
    FillProductCombo(*this, ComboProd, SelLang(U("Välj produkt"), U("Choose product")), s);
    FillTotalsGrid(sgSumProdTot, ComboTrsl2, ComboProd);
    FillPerProductTables();
    if (ComboTrsl1->itemIndex() != s) {
        ComboTrsl1->setItemIndex(s);
        ComboTrsl1Change();
    }
    if (ComboTrsl3->itemIndex() != s) {
        ComboTrsl3->setItemIndex(s);
        ComboTrsl3Change();
    }
}

void TChildForm::ComboProdChange()
{
    // The stem-price product follows first, so the hub runs once per change.
    if (ComboProd2->itemIndex() != ComboProd->itemIndex())
        ComboProd2->setItemIndex(ComboProd->itemIndex());
    RefreshRoundwoodProduct();
}

void TChildForm::ComboProdGrChange() { FillPerProductGroupTables(); }
void TChildForm::rbAbs1Click() { FillPerProductGroupTables(); }
void TChildForm::rbAbs2Click() { FillPerProductTables(); }

void TChildForm::FillPerProductGroupTables()
{
    T2dIntArray counts;
    T2dDoubleArray volumes;
    int counted = 0, manual = 0;
    const int s = ComboTrsl1->itemIndex();
    // Entry 0 means all groups, for which there is no common class layout. The matrices then stay
    // empty and the grids are written blank.
    if (ComboProdGr->itemIndex() > 0) {
        const QString group = ComboProdGr->text();
        const QString unclassified = SelLang(U("Oklass"), U("Unclassified"));
        const TProdDef* layout = nullptr;
        // The first definition of the group that has diameter classes lends its limits to the
        // whole matrix. For the unclassified group the species need not match, since that group is
        // offered across species.
        for (const TProdDef& p : machine.prodDef)
            if (p.prodGrName == group && (p.spGrIndex == s || group == unclassified) && !p.diamDef.diamCl.empty()) {
                layout = &p;
                break;
            }
        if (layout) {
            counts = NewMatrix<int>(*layout);
            volumes = NewMatrix<double>(*layout);
            const int n = static_cast<int>(counts.size()) - 2;
            const int m = static_cast<int>(counts[0].size()) - 2;
            const int nProd = static_cast<int>(machine.prodDef.size());
            for (const TStem& stem : machine.stem) {
                // With no species chosen the species test is skipped and stems of every species
                // are taken, including those with an unknown key.
                if (!RoundwoodStemPasses(stem) || (s > 0 && spGrIndexDict.value(stem.spGrKey, -1) + 1 != s))
                    continue;
                for (const TLog& log : stem.log) {
                    const int p = prodIndexDict.value(log.prodKey, -1);
                    if (p < 0 || p >= nProd)
                        continue;
                    const TProdDef& pd = machine.prodDef[p];
                    if (pd.prodGrName != group || pd.diamDef.diamCl.empty())
                        continue;
                    // The log is classed by the limits of its own product, not by those of the
                    // layout. Products in a group are thus joined by class number: class 2 of one
                    // product adds to class 2 of the layout.
                    auto [d, l] = ClassOf(log, pd);
                    // A log below the first diameter or length limit has no cell, so it is missing
                    // from the matrices and from the counts behind the manual share.
                    if (d < 1 || l < 1)
                        continue;
                    // A class beyond the group's layout falls in its last class.
                    d = std::min(d, n);
                    l = std::min(l, m);
                    AddToMatrix(counts, d, l, 1);
                    AddToMatrix(volumes, d, l, RoundwoodLogVolume(log));
                    ++counted;
                    // Any reason other than this exact text counts as manual, an empty one
                    // included.
                    if (log.manCutReason != QLatin1String("Automatic"))
                        ++manual;
                }
            }
        }
    }
    // Runs even when nothing was found, so that the grids lose the figures of the previous group.
    FillCountMatrixGrid(sgSumProdGrAntal, rbRel1, counts, counted, manual);
    FillVolumeMatrixGrid(sgSumProdGrVolym, rbRel1, volumes);
}

void TChildForm::FillPerProductTables()
{
    // The course starts empty; its axes are reset below when no course follows.
    auto* deg = qobject_cast<QXYSeries*>(chartFordelningsgrad->namedSeries(QStringLiteral("serFordelningsgrad")));
    if (deg)
        deg->clear();
    // One list per scatter series: 0 automatic, 1 manual, 2 without a class.
    QList<QPointF> stockDim[3];

    // Fixed matrix: 32 x 42, top diameter 20 mm by log length 10 cm.
    TStringGrid* fx = sgFixMatrisVolym;
    fx->setColCount(32);
    fx->setRowCount(42);
    fx->setDefaultColWidth(55);
    fx->setDefaultRowHeight(20);
    for (int c = 1; c < 32; ++c)
        for (int r = 1; r < 42; ++r)
            fx->setCell(c, r, QString());
    fx->setCell(0, 0, U("Längd/diam"));
    // Column headings are the lower bounds in mm: column 1 reads 0, column 2 reads 20 and column
    // 31 reads 600.
    for (int c = 1; c <= 31; ++c)
        fx->setCell(c, 0, QString::number(c * 20 - 20));
    fx->setCell(0, 1, "0");
    // Row 1 gathers lengths below 200 cm. From row 2 the headings are lower bounds in steps of 10:
    // 200 in row 2 and 590 in row 41.
    for (int r = 2; r <= 41; ++r)
        fx->setCell(0, r, QString::number(r * 10 + 180));
    std::vector<std::vector<double>> fixed(32, std::vector<double>(42, 0.0));

    int p = -1;
    const int nProd = static_cast<int>(machine.prodDef.size());
    if (ComboProd->itemIndex() > 0) {
        const int o = ComboProd->itemObject(ComboProd->itemIndex(), -1);
        // The product is accepted only when its index is valid and it has diameter classes.
        // Otherwise p stays -1, and the tables below are filled from empty data.
        if (o >= 0 && o < nProd && !machine.prodDef[o].diamDef.diamCl.empty())
            p = o;
    }
    T2dIntArray counts;
    T2dDoubleArray volumes, priceVolumes;
    int counted = 0, manual = 0;
    QList<QPointF> course; // the degree after every tenth of the stems
    if (p >= 0) {
        const TProdDef& pd = machine.prodDef[p];
        counts = NewMatrix<int>(pd);
        volumes = NewMatrix<double>(pd);
        priceVolumes = NewMatrix<double>(pd);
        const int s = ComboTrsl2->itemIndex();
        const std::vector<int> keys = KeysOfProduct(prodIndexDict, p);
        // Tenths are counted over the machine's whole stem list, not over the stems that pass the
        // selections.
        const int nStems = static_cast<int>(machine.stem.size());
        int tenth = 1;
        for (int j = 0; j < nStems; ++j) {
            const TStem& stem = machine.stem[j];
            if (!RoundwoodStemPasses(stem) || (s > 0 && spGrIndexDict.value(stem.spGrKey, -1) + 1 != s))
                continue;
            for (int k = 0; k < static_cast<int>(stem.log.size()); ++k) {
                const TLog& log = stem.log[k];
                if (!HasKey(keys, log.prodKey))
                    continue;
                const auto [d, l] = ClassOf(log, pd);
                const bool hasClass = d >= 1 && l >= 1;
                const bool isManual = log.manCutReason != QLatin1String("Automatic");
                if (hasClass) {
                    AddToMatrix(counts, d, l, 1);
                    AddToMatrix(volumes, d, l, RoundwoodLogVolume(log));
                    AddToMatrix(priceVolumes, d, l, log.m3price);
                    ++counted;
                    if (isManual)
                        ++manual;
                    // With 200 stems the first point is taken past stem index 20, the next past
                    // 40. It is tested at a stem's first log, after that log has been added, and
                    // only if the log is of this product and has a class. The step goes up by one
                    // per point, so after a gap the following stems catch up. The wide type keeps
                    // the products from overflowing on a long list.
                    if (k == 0 && static_cast<long long>(j) * 10 > static_cast<long long>(nStems) * tenth) {
                        ++tenth;
                        // This call works on the matrices as filled so far. The call after the
                        // loop repeats it with the full data, so that is the state the degree
                        // grids end in.
                        if (const auto w = FillDistributionDegreeGrids(p, counts, volumes))
                            course << QPointF(counted, *w);
                    }
                }
                // Logs without a class still appear in the scatter and can enter the fixed matrix
                // below, though the class matrices leave them out.
                stockDim[!hasClass ? 2 : isManual ? 1 : 0] << QPointF(log.diamTopUb, log.logLength);
                // A diameter of 155 gives column 1 + 7 = 8, whose heading is 140.
                const int c = 1 + log.diamTopUb / 20;
                // A length of 455 gives 25 + 2 = row 27, whose heading is 450. Logs from 620 mm or
                // from 600 cm fall outside the table and are left out.
                const int r = log.logLength < 200 ? 1 : (log.logLength - 200) / 10 + 2;
                if (c >= 1 && c <= 31 && r >= 1 && r <= 41)
                    fixed[c][r] += log.m3sub;
            }
        }
    }
    double maxD = 0, maxL = 0;
    for (int k = 0; k < 3; ++k)
        for (const QPointF& q : stockDim[k]) {
            // The largest measures set the ends of the scatter's axes, so every point lies within
            // them; without points both axes run to 100.
            maxD = std::max(maxD, q.x());
            maxL = std::max(maxL, q.y());
        }
    // The old points go before the axes change, the new ones come after.
    QList<QXYSeries*> dimSeries;
    for (int k = 0; k < 3; ++k)
        dimSeries << StockDimSeries(ChartStockDim, k);
    const QList<TAxisRange> dimRanges{{ChartStockDim->bottomAxis(), 0, maxD > 0 ? maxD : 100},
                                      {ChartStockDim->leftAxis(), 0, maxL > 0 ? maxL : 100}};
    // The ranges, series and points are captured by value, because the fill may run after this
    // function has returned and its local lists are gone.
    ChartStockDim->fillWhenShown(
        [dimRanges, dimSeries, dimPoints = QList<QList<QPointF>>{stockDim[0], stockDim[1], stockDim[2]}] {
            SetPointsAndRanges(dimRanges, dimSeries, dimPoints);
        });
    for (int c = 1; c <= 31; ++c)
        for (int r = 1; r <= 41; ++r)
            if (fixed[c][r] > 0) // three decimals, as the volume matrices
                fx->setCell(c, r, RoundedText(fixed[c][r], 3));

    FillCountMatrixGrid(sgSumProdAntal, rbRel2, counts, counted, manual);
    // The scatter starts right of the count matrix (at least its designed
    // offset, wider when the matrix needs it).
    sgSumProdAntal->fitColumns();
    sgSumProdAntal->setFixedWidth(std::max(sgSumProdAntal->colCount() * sgSumProdAntal->defaultColWidth() + 100,
                                           sgSumProdAntal->contentWidth() + 20));
    FillVolumeMatrixGrid(sgSumProdVolym, rbRel2, volumes);
    // These volumes are summed in the price measure whatever unit is chosen, unlike the volume
    // matrix above.
    FillProductMatrices(p, priceVolumes);
    // Adds the end point for the complete count, so even a short stem list that passed no tenth
    // can give a course of one point.
    if (const auto w = FillDistributionDegreeGrids(p, counts, volumes))
        course << QPointF(counted, *w);
    if (!course.isEmpty()) {
        SetDistributionCourse(course);
    } else if (deg) {
        // Without a course the axes get a plain default range, so those of the previous product do
        // not remain around an empty chart.
        TChart::setNiceRange(chartFordelningsgrad->bottomAxis(), 0, 1);
        TChart::setNiceRange(chartFordelningsgrad->leftAxis(), 0, 100, 5);
    }
}

} // namespace stemlyx
