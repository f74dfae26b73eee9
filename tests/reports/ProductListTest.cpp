// The product list and the stem price table: real files and hand-made stems.
#include "../core/ChildTestSupport.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Adds nothing to ChildFixture; it gives the tests below a suite name of their own. Grids are
// addressed as cell(column, row), with headers in row 0 of the product list but in column 0 of the
// stem price table.
class ProductList : public ChildFixture {};

QString U(const char* s) { return QString::fromUtf8(s); }

// Species A, B (keys 1, 2); products P of A (key 10) and Q of A (key 11).
std::unique_ptr<TChildForm> SmallWindow()
{
    // The language setting and the combo boxes come first, because the species names are appended
    // to what InitComboBoxes leaves. Item 1 is then A, and item 0 stands for all species.
    auto f = std::make_unique<TChildForm>();
    f->ReadLanguageSetting();
    f->InitComboBoxes();
    for (int k = 0; k < 2; ++k) {
        TSpGrDef g;
        g.spGrName = k == 0 ? "A" : "B";
        g.spGrInfo = k == 0 ? "infoA" : "infoB";
        f->machine.spGrDef.push_back(g);
        // The dictionaries map a key to a zero-based position: species key 2 gives 1, product key
        // 11 gives 1.
        f->spGrIndexDict.insert(k + 1, k);
        for (TComboBox* c : {f->ComboTrsl1, f->ComboTrsl2, f->ComboTrsl3, f->ComboProcCat})
            c->addItem(g.spGrName);
    }
    for (int i = 0; i < 2; ++i) {
        TProdDef p;
        p.prodName = i == 0 ? "P" : "Q";
        // One-based, unlike the dictionary values: 1 is species A, and 0 would mean no species
        // group.
        p.spGrIndex = 1;
        p.prodKeyArr = {10 + i};
        f->machine.prodDef.push_back(p);
        f->prodIndexDict.insert(10 + i, i);
    }
    return f;
}

// Builds a stem from (product key, m3sub, price) triples. The price is for the whole log, not per
// m3.
TStem Stem(int species, int dbh, std::vector<std::tuple<int, double, double>> logs)
{
    TStem s;
    s.spGrKey = species;
    s.dbh = dbh;
    for (auto [prod, vol, price] : logs) {
        TLog l;
        l.prodKey = prod;
        l.m3sub = vol;
        // The other two volumes are scaled differently, so a table that reads the wrong unit shows
        // another sum: 0.5 becomes 0.6 here and 0.55 below.
        l.m3sob = vol * 1.2;
        l.m3price = vol * 1.1;
        l.price = price;
        s.log.push_back(l);
    }
    return s;
}

// Names and groups as the file's first ProductDefinition elements give them.
TEST_F(ProductList, RealFileListsEveryProductWithItsSpeciesGroup)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    TStringGrid* g = f->sgProductList;
    EXPECT_EQ(g->colCount(), 13);
    // The header plus 49 products, the most the list shows.
    EXPECT_EQ(g->rowCount(), 50);
    EXPECT_EQ(g->rowTexts(0), (QStringList{"No", "ProductName", "ProductInfo", "ProductVersion", "ProductGroup",
                                           "ProductUserID", "SpeciesGroupName", "SpeciesGroupInfo",
                                           "SpeciesGroupVersion", "ProductGrade", "Prod.Key", "Prod.Dest",
                                           "Mod.Date"}));
    struct Case {
        int row;
        QString no, name, info, group, species, key;
    } cases[] = {{1, "1", "Sagt BV D12+", "240", U("Sagtømmer"), "FURU", "336-"},
                 {2, "2", "Masse", "200", "Massevirke", "FURU", "337-"},
                 {4, "4", "Sagt BHV D12+", "142", "Frisk", "GRAN", "339-"}};
    for (const Case& c : cases) {
        EXPECT_EQ(g->cell(0, c.row), c.no);
        EXPECT_EQ(g->cell(1, c.row), c.name);
        EXPECT_EQ(g->cell(2, c.row), c.info);
        EXPECT_EQ(g->cell(4, c.row), c.group);
        EXPECT_EQ(g->cell(6, c.row), c.species);
        EXPECT_EQ(g->cell(8, c.row), "-");
        EXPECT_EQ(g->cell(10, c.row), c.key);
    }
    EXPECT_FALSE(g->cell(1, 20).isEmpty());
}

TEST_F(ProductList, FirstFortyNineProductsAndNoSpeciesGroup)
{
    auto f = SmallWindow();
    f->machine.prodDef.clear();
    // Sixty products exceed the 49 rows. Product 0 has no species group, product 1 has the second,
    // and the rest point past the two that exist.
    for (int i = 0; i < 60; ++i) {
        TProdDef p;
        p.prodName = QString("P%1").arg(i);
        p.spGrIndex = i == 0 ? 0 : (i == 1 ? 2 : 7);
        p.prodKeyArr = {i, 100 + i};
        f->machine.prodDef.push_back(p);
    }
    f->FillProductList();
    TStringGrid* g = f->sgProductList;
    EXPECT_EQ(g->rowCount(), 50);
    // Row r holds product r - 1, so the last row shows P48 and P49 to P59 are dropped.
    EXPECT_EQ(g->cell(1, 49), "P48");
    EXPECT_EQ(g->cell(0, 49), "49");
    EXPECT_EQ(g->cell(6, 1), "");
    EXPECT_EQ(g->cell(7, 1), "");
    EXPECT_EQ(g->cell(8, 1), "-");
    EXPECT_EQ(g->cell(6, 2), "B");
    EXPECT_EQ(g->cell(7, 2), "infoB");
    EXPECT_EQ(g->cell(6, 3), "");  // index beyond the species groups
    // Every key is followed by a dash, the last one too: keys 1 and 101 of product 1.
    EXPECT_EQ(g->cell(10, 2), "1-101-");
}

TEST_F(ProductList, KeyColumnShowsNoStandInForAMissingKey)
{
    // The real file's unclassified definition carries the largest integer.
    auto real = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    const int row = static_cast<int>(real->sgProductList->colTexts(1).indexOf(U("Oklass")));
    // The header is entry 0 of the column, so the index found is also the grid row. The assertion
    // stops the test if the name is missing (-1).
    ASSERT_GT(row, 0);
    EXPECT_EQ(real->sgProductList->cell(10, row), "");

    auto f = SmallWindow();
    const std::vector<int> none{};
    struct C {
        std::vector<int> keys;
        // Negative keys and the largest integer are left out, while 0 and 2147483646, the values
        // next to them, are kept. With no key left the cell is empty.
        const char* text;
    } cases[] = {{{12, 2147483647}, "12-"}, {{-1}, ""}, {{2147483646, 0}, "2147483646-0-"}, {none, ""}};
    f->machine.prodDef.resize(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        f->machine.prodDef[i].prodKeyArr = cases[i].keys;
    f->FillProductList();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(f->sgProductList->cell(10, static_cast<int>(i) + 1), cases[i].text) << i;
}

TEST_F(ProductList, StemPriceClassesByBreastHeightDiameter)
{
    auto f = SmallWindow();
    // Diameters on the class edges: 19 is below the first class and counts in the total only, 20
    // opens column 2, and 619 and 900 both go to the open class from 600. Hence 4 stems in total
    // but 1 + 2 in the classes.
    f->machine.stem = {Stem(1, 19, {{10, 0.1, 10}}), Stem(1, 20, {{10, 0.2, 20}}), Stem(1, 619, {{10, 0.3, 30}}),
                       Stem(1, 900, {{10, 0.5, 50}, {11, 0.25, 5}})};
    f->machine.stem[3].forestFuel.sammanslagen = true;
    f->FillStemPriceTable();
    TStringGrid* g = f->sgSumProdPris;
    // A label column, the total and 30 classes in steps of 20 mm, so column c starts at (c - 1) *
    // 20.
    EXPECT_EQ(g->colCount(), 32);
    EXPECT_EQ(g->rowCount(), 9);
    EXPECT_EQ(g->colTexts(0), (QStringList{"DBH-klass", "Volym (m3fub)", U("Värde (kr)"), U("Värde (kr/m3fub)"), "",
                                           "Antal stammar (st)", "Medelstam (m3fub)", "",
                                           "Sammanslagna stammar "}));
    EXPECT_EQ(g->cell(1, 0), "Totalt");
    EXPECT_EQ(g->cell(2, 0), "20");
    EXPECT_EQ(g->cell(31, 0), "600");
    // Column 1 total, column 2 the 20 mm class, column 31 the open class.
    EXPECT_EQ(g->colTexts(1), (QStringList{"Totalt", "1.4", "115", "85", "", "4", "0.338", "", "1"}));
    EXPECT_EQ(g->colTexts(2), (QStringList{"20", "0.2", "20", "100", "", "1", "0.2", "", ""}));
    // Ratios come from the unrounded sums: 85 / 1.05 gives 81, although the volume cell shows 1.
    // Likewise the total is 115 / 1.35 = 85.
    EXPECT_EQ(g->colTexts(31), (QStringList{"600", "1", "85", "81", "", "2", "0.525", "", "1"}));
    // An empty class shows 0 for its sums but leaves the quotients blank, as there is nothing to
    // divide by.
    EXPECT_EQ(g->colTexts(3), (QStringList{"40", "0", "0", "", "", "0", "", "", ""}));
}

TEST_F(ProductList, StemPriceByProductSpeciesAndUnit)
{
    auto f = SmallWindow();
    // The first stem carries both products and counts once under each, so P and Q have 1 and 2
    // stems while all products together have 2. The third carries P but belongs to species B, so
    // choosing A must exclude it.
    f->machine.stem = {Stem(1, 250, {{10, 0.5, 50}, {11, 0.25, 5}}), Stem(1, 250, {{11, 0.2, 2}}),
                       Stem(2, 250, {{10, 1.0, 9}})};
    f->ComboTrsl3->setItemIndex(1);
    // The handler fills ComboProd2 with the products of the species and copies the choice to the
    // other two species combos, so it must run before a product is selected.
    f->ComboTrsl3Change();
    EXPECT_EQ(f->ComboProd2->items(), (QStringList{"Alla produkter", "P", "Q"}));
    EXPECT_EQ(f->ComboTrsl1->itemIndex(), 1);
    EXPECT_EQ(f->ComboTrsl2->itemIndex(), 1);
    TStringGrid* g = f->sgSumProdPris;
    struct Case {
        int prod, unit;
        QString vol, stems;
    } cases[] = {{0, 0, "1", "2"}, {1, 0, "0.5", "1"}, {2, 0, "0.4", "2"}, {1, 1, "0.6", "1"}, {1, 2, "0.6", "1"}};
    for (const Case& c : cases) {
        f->ComboProd2->setItemIndex(c.prod);
        f->ComboRundvirkeEnhet->setItemIndex(c.unit);
        f->FillStemPriceTable();
        EXPECT_EQ(g->cell(1, 1), c.vol) << c.prod << "/" << c.unit;
        EXPECT_EQ(g->cell(1, 5), c.stems) << c.prod << "/" << c.unit;
        // All stems are 250 mm, in the class from 240 in column 13, so this class must equal the
        // total.
        EXPECT_EQ(g->cell(13, 5), c.stems);
    }
    // Units 1 and 2 both print 0.6 (0.6 and 0.55 rounded), so the header is what tells the last
    // unit apart.
    EXPECT_EQ(g->cell(0, 1), "Volym (m3 price)");
    f->ComboTrsl3->setItemIndex(0);
    f->ComboProd2->setItemIndex(0);
    f->ComboRundvirkeEnhet->setItemIndex(0);
    f->FillStemPriceTable();
    EXPECT_EQ(g->cell(1, 5), "3");
    // This combo filters as well: item 2 leaves none of the three stems, and the count reads 0
    // instead of blank.
    f->ComboRundvirkeProcCat->setItemIndex(2);
    f->FillStemPriceTable();
    EXPECT_EQ(g->cell(1, 5), "0");
}

// Real file, GRAN: the stems carrying logs of "MASSE FRISK" (key 340).
TEST_F(ProductList, RealFileStemPriceOfOneProduct)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    f->ComboTrsl3->setItemIndex(2);
    f->ComboTrsl3Change();
    const int item = f->ComboProd2->items().indexOf("MASSE FRISK");
    // Rules out both a missing product (-1) and item 0, which means all products.
    ASSERT_GT(item, 0);
    f->ComboProd2->setItemIndex(item);
    f->ComboProd2Change();
    EXPECT_EQ(f->ComboProd->itemIndex(), item);
    EXPECT_EQ(f->sgSumProdPris->cell(1, 1), "1.6");  // 1.644 m3sub over its 34 logs
}

// A product chosen on either sub-tab refills the roundwood tab once, with
// both product selections already in step.
TEST_F(ProductList, ChoosingAProductRunsTheHubOnce)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    f->ComboTrsl2->setItemIndex(2);
    f->ComboTrsl2Change();
    const int item = f->ComboProd->items().indexOf("MASSE FRISK");
    ASSERT_GT(item, 0);
    int hubs = 0;
    int prod2AtHub = -1;
    // Installed after the file and species are loaded, so only refreshes caused by the product
    // choice are counted. The selection is read during the step, since checking it afterwards
    // would not show that it was in step by then.
    f->stepObserver = [&](const QString& step) {
        if (step == "RefreshRoundwood") {
            ++hubs;
            prod2AtHub = f->ComboProd2->itemIndex();
        }
    };
    f->ComboProd->setItemIndex(item);
    f->ComboProdChange();
    EXPECT_EQ(hubs, 1);
    EXPECT_EQ(prod2AtHub, item);
    EXPECT_EQ(f->sgSumProdPris->cell(1, 1), "1.6");
    EXPECT_EQ(f->sgSumProdAntal->cell(0, 0), U("Längd/diam"));
    // The same in the other direction, back to all products. Handlers that triggered each other
    // would give a count above 1.
    hubs = 0;
    f->ComboProd2->setItemIndex(0);
    f->ComboProd2Change();
    EXPECT_EQ(hubs, 1);
    EXPECT_EQ(f->ComboProd->itemIndex(), 0);
}

} // namespace
