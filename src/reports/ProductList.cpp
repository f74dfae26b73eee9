// The product list and the stem price by breast-height-diameter class.
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <vector>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

void TChildForm::FillProductList()
{
    TStringGrid* g = sgProductList;
    g->setColCount(13);
    g->setRowCount(50);
    g->setDefaultColWidth(100);
    g->setColSizing(true);
    g->setEditable(true);
    g->setRowTexts(0, {"No", "ProductName", "ProductInfo", "ProductVersion", "ProductGroup", "ProductUserID",
                       "SpeciesGroupName", "SpeciesGroupInfo", "SpeciesGroupVersion", "ProductGrade", "Prod.Key",
                       "Prod.Dest", "Mod.Date"});
    // The grid has a fixed 50 rows, one of them the heading, so at most 49 products are listed. Of
    // 60 definitions the first 49 are shown.
    const int n = std::min<int>(static_cast<int>(machine.prodDef.size()), 49);
    const int nSp = static_cast<int>(machine.spGrDef.size());
    for (int i = 0; i < n; ++i) {
        const TProdDef& p = machine.prodDef[i];
        QString spName, spInfo;
        // The index counts from 1, so both ends are checked before 1 is taken off. A product
        // outside the range gets empty species texts and is still listed.
        if (p.spGrIndex >= 1 && p.spGrIndex <= nSp) {
            spName = machine.spGrDef[p.spGrIndex - 1].spGrName;
            spInfo = machine.spGrDef[p.spGrIndex - 1].spGrInfo;
        }
        // The unclassified definition often carries the largest integer
        // (or its low half, -1) for want of a key: not a key to show.
        QString keys;
        // Each key that is kept is followed by a dash: 12, -1 and 34 give "12-34-".
        for (int key : p.prodKeyArr)
            if (key != INT32_MAX && key != -1)
                keys += QString::number(key) + "-";
        g->setRowTexts(i + 1, {QString::number(i + 1), p.prodName, p.prodInfo, p.prodVersion, p.prodGrName,
                               p.prodUserID, spName, spInfo, "-", p.prodGrade, keys, p.prodDestination,
                               p.modDate});
    }
}

void TChildForm::FillStemPriceTable()
{
    struct Entry {
        double vol = 0, value = 0;
        int stems = 0, joined = 0;
    };
    // Entry 0 holds the totals and entries 1 to 30 the diameter classes, each 20 wide. Every log
    // that passes is added to entry 0, and also to its class when that is above 0.
    std::array<Entry, 31> e{};
    // The item object is the product's index in prodDef, not its place in the list. Position 0, or
    // no selection, means all products, and p is then not used for filtering logs.
    const int p = ComboProd2->itemIndex() > 0 ? ComboProd2->itemObject(ComboProd2->itemIndex(), -1) : -1;
    const bool allProducts = ComboProd2->itemIndex() <= 0;
    const int species = ComboTrsl3->itemIndex();
    // The file keys of the chosen product, found once rather than per log.
    std::vector<int> keys;
    // Several file keys may lead to the same product, so all that map to p are gathered.
    for (auto it = prodIndexDict.cbegin(); it != prodIndexDict.cend(); ++it)
        if (it.value() == p)
            keys.push_back(it.key());

    for (const TStem& stem : machine.stem) {
        if (!RoundwoodStemPasses(stem))
            continue;
        // The combo position is the species index counted from 1, with 0 for all. An unknown key
        // gives -1 + 1 = 0, which matches no chosen species, so such a stem is dropped when a
        // species is selected.
        if (species > 0 && spGrIndexDict.value(stem.spGrKey, -1) + 1 != species)
            continue;
        // Integer division gives the class: 245 falls in class 12, headed 240, and 700 would be 35
        // but is held at 30, so the last class is open upwards. Negative diameters count as 0, and
        // anything below 20 goes to the total alone.
        const int c = std::min(std::max(stem.dbh, 0) / 20, 30);
        // A stem is counted at its first log that passes the product filter, and once only however
        // many follow. A stem with no such log adds nothing, so the mean stem is taken over stems
        // that contain the product.
        bool counted = false;
        for (const TLog& log : stem.log) {
            if (!allProducts && std::find(keys.begin(), keys.end(), log.prodKey) == keys.end())
                continue;
            const double v = RoundwoodLogVolume(log);
            e[0].vol += v;
            e[0].value += log.price;
            if (c > 0) {
                e[c].vol += v;
                e[c].value += log.price;
            }
            if (!counted) {
                counted = true;
                const int j = stem.forestFuel.sammanslagen ? 1 : 0;
                ++e[0].stems;
                e[0].joined += j;
                if (c > 0) {
                    ++e[c].stems;
                    e[c].joined += j;
                }
            }
        }
    }

    TStringGrid* g = sgSumProdPris;
    // Clearing goes by the present column count and so comes before the resize. The blank cells
    // matter, because several rows below are written only when there is a value.
    for (int col = 0; col < g->colCount(); ++col)
        g->clearCol(col);
    // One label column and 31 entries.
    g->setColCount(32);
    g->setRowCount(9);
    g->setDefaultColWidth(35);
    g->setColWidths(0, 100);
    const QString unit = ComboRundvirkeEnhet->text();
    const QString inUnit = "(" + unit + ")";
    g->setColTexts(0, {SelLang(U("DBH-klass"), U("DBH class")), SelLang(U("Volym "), U("Vol ")) + inUnit,
                       SelLang(U("Värde (kr)"), U("Value ")), SelLang(U("Värde (kr/"), U("Value (SEK/")) + unit + ")",
                       QString(), SelLang(U("Antal stammar (st)"), U("No of stems")),
                       SelLang(U("Medelstam "), U("Mean stem ")) + inUnit, QString(),
                       SelLang(U("Sammanslagna stammar "), U("Merged stems "))});
    g->setCell(1, 0, SelLang(U("Totalt"), U("Total")));
    for (int c = 0; c <= 30; ++c) {
        const int col = c + 1;
        if (c > 0)
            g->setCell(col, 0, QString::number(20 * c));
        Entry& x = e[c];
        g->setCell(col, 1, RoundedText(x.vol, 1));
        g->setCell(col, 2, RoundedText(x.value, 0));
        // Without volume there is no price per unit, and the cell stays blank instead of dividing
        // by zero. The mean stem is guarded likewise by the stem count.
        if (x.vol > 0)
            g->setCell(col, 3, RoundedText(x.value / x.vol, 0));
        g->setCell(col, 5, QString::number(x.stems));
        if (x.stems > 0)
            g->setCell(col, 6, RoundedText(x.vol / x.stems, 3));
        if (x.joined > 0)
            g->setCell(col, 8, QString::number(x.joined));
    }
}

// Products of the species index: its own, and the unclassified product of others.
void FillProductCombo(TChildForm& f, TComboBox* box, const QString& first, int species)
{
    box->clearItems();
    // The object -1 marks the entry that stands for no single product. The other entries carry
    // their index in prodDef, which differs from their position because products of other species
    // are skipped.
    box->addItemObject(first, -1);
    const QString unclassified = f.SelLang(U("Oklass"), U("Unclassified"));
    for (int i = 0; i < static_cast<int>(f.machine.prodDef.size()); ++i) {
        const TProdDef& p = f.machine.prodDef[i];
        if (p.spGrIndex == species)
            box->addItemObject(p.prodName.isEmpty() ? f.SelLang(U("Produkt "), U("Product ")) + QString::number(i)
                                                    : p.prodName,
                               i);
        else if (p.prodName == unclassified)
            box->addItemObject(p.prodName, i);
    }
    box->setItemIndex(0);
}

void TChildForm::ComboTrsl3Change()
{
    // The product list is rebuilt first, since FillStemPriceTable reads the selected product from
    // it; in the other order the table would use the former species' product.
    FillProductCombo(*this, ComboProd2, SelLang(U("Alla produkter"), U("All products")), ComboTrsl3->itemIndex());
    FillStemPriceTable();
    const int i = ComboTrsl3->itemIndex();
    // The other two species combos are brought along only when they differ, so a combo already at
    // this species is not set again and its handler is not run a second time.
    if (ComboTrsl1->itemIndex() != i) {
        ComboTrsl1->setItemIndex(i);
        ComboTrsl1Change();
    }
    if (ComboTrsl2->itemIndex() != i) {
        ComboTrsl2->setItemIndex(i);
        ComboTrsl2Change();
    }
}

void TChildForm::ComboProd2Change()
{
    // The product sub-tab's product follows first, so the hub runs once.
    if (ComboProd->itemIndex() != ComboProd2->itemIndex())
        ComboProd->setItemIndex(ComboProd2->itemIndex());
    // The choice was carried over by position, so it means the same product only while both combos
    // hold the same entries in the same order.
    RefreshRoundwoodProduct();
}

} // namespace stemlyx
