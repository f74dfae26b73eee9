// The roundwood hub and the species summary: real files, units, process
// categories, joined stems and the category chart.
#include "../core/ChildTestSupport.h"

#include "core/ChildChart.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QLabel>
#include <QAreaSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Checks the figures TChildForm derives from its stem records for the species summary grid, the
// two pies and the category chart, first on sample files and then on records built in memory.
// Stem() makes the records and SmallWindow() the window that takes them; they must be in
// machine.stem before FillSpeciesSummary() turns them into grid, charts and labels. Cells are read
// as text, so the expected values carry the display rounding. cell() takes the column first,
// rowTexts() the row.
class Roundwood : public ChildFixture {};

QString U(const char* s) { return QString::fromUtf8(s); }

QPieSeries* Pie(TChildForm& f, const char* name)
{
    return qobject_cast<QPieSeries*>(f.chartTrslCirkel->namedSeries(QLatin1String(name)));
}

// A window with hand-made records: species groups A, B, C (keys 1..3), a
// classified product of A (key 10) and an unclassified product (key 99).
std::unique_ptr<TChildForm> SmallWindow()
{
    auto f = std::make_unique<TChildForm>();
    f->ReadLanguageSetting();
    f->InitComboBoxes();
    const char* names[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        TSpGrDef g;
        g.spGrName = names[k];
        f->machine.spGrDef.push_back(g);
        f->spGrIndexDict.insert(k + 1, k);
        for (TComboBox* c : {f->ComboTrsl1, f->ComboTrsl2, f->ComboTrsl3, f->ComboProcCat})
            c->addItem(names[k]);
    }
    TProdDef a;
    a.prodName = "Timmer";
    a.prodGrName = "Timmer";
    // This is a species key, not a position: key 1 leads to A through spGrIndexDict, and the price
    // definition label further down names A, not B.
    a.spGrIndex = 1;
    TProdDef u;
    u.prodName = "Oklass";
    u.prodGrName = "Oklass";
    f->machine.prodDef = {a, u};
    f->prodIndexDict.insert(10, 0);
    f->prodIndexDict.insert(99, 1);
    return f;
}

// Shares the stem's volumes equally among its logs, each given as product key and price. Stem(1,
// false, 0.4, 0.5, {{10, 100}, {99, 5}}) gives two logs of 0.2 under and 0.25 over bark. Without
// logs the loop is skipped, so nothing is divided by zero.
TStem Stem(int species, bool mth, double sub, double sob, std::vector<std::pair<int, double>> logs = {})
{
    TStem s;
    s.spGrKey = species;
    s.mth = mth;
    s.m3sub = sub;
    s.m3sob = sob;
    for (auto [prod, price] : logs) {
        TLog l;
        l.prodKey = prod;
        l.price = price;
        l.m3sub = sub / logs.size();
        l.m3sob = sob / logs.size();
        s.log.push_back(l);
    }
    return s;
}

// ---- real files -------------------------------------------------------------------

// Expected: counted from the file's 29 Stem elements (two of GRAN are joined
// on to others, leaving 27) and their logs' m3sub.
TEST_F(Roundwood, SpeciesSummaryOfSampleBFileMatchesItsStemsAndLogs)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    TStringGrid* g = f->sgSumTradslag;
    ASSERT_EQ(g->colCount(), 6);
    EXPECT_EQ(g->rowTexts(0), (QStringList{"", "Totalt", "FURU", "GRAN", "LAUV", U("TØRRGRAN")}));
    struct Row {
        int row;
        QStringList cells;
    } rows[] = {
        {1, {"Antal stammar (st)*", "27", "0", "19", "8", "0"}},
        {2, {"Volym (m3fub)", "2.7", "0", "2", "0.7", "0"}},
        {3, {"Varav oklass (m3fub)", "0", "0", "0", "0", "0"}},
        {4, {"Medelstam (m3fub)", "0.102", "", "0.106", "0.093", ""}},
        {7, {"Antal enskilt upparbetade (st)", "27", "0", "19", "8", "0"}},
        {11, {U("Antal flerträdshanterade (st)"), "0", "0", "0", "0", "0"}},
        {13, {"Medelstam (m3fub)", "", "", "", "", ""}},
    };
    // Means are taken from unrounded volumes: LAUV shows 0.7 for 8 stems, yet its mean is 0.093
    // and not 0.7 / 8 = 0.088. A group without stems has an empty mean, while its count and volume
    // read 0.
    for (const Row& r : rows)
        EXPECT_EQ(g->rowTexts(r.row), r.cells) << "row " << r.row;
    EXPECT_EQ(f->machine.trslArr, (std::vector<int>{27, 0, 19, 8, 0}));
    EXPECT_EQ(Pie(*f, "serTrslCirkel")->count(), 2);
    EXPECT_TRUE(Pie(*f, "serTrslCirkel")->isVisible());
    EXPECT_FALSE(Pie(*f, "serTrslCirkel3")->isVisible());
    EXPECT_EQ(Pie(*f, "serTrslCirkel3")->count(), 0);
    EXPECT_TRUE(f->lblSammanslagna->text().endsWith(U("var 29 st.")));
    // The counts follow the species columns, so the 2 belongs to GRAN; 27 + 2 gives the 29 of the
    // label above.
    EXPECT_EQ(f->lblSammanslagnaTrsl->text(), U("  Antal sammanslagna per trädslag: 0-2-0-0"));
    EXPECT_DOUBLE_EQ(f->chartProcCat->bottomAxis()->max(), 27);
    EXPECT_NEAR(f->chartProcCat->leftAxis()->max(), 2.749, 1e-6);
}

// The 3.3 file holds two multi-tree-processed and two single-tree stems,
// one of the latter joined on to the other.
TEST_F(Roundwood, MultiTreeFileSplitsStemsByProcessCategory)
{
    auto f = Open(DataFile("HPR_V0303_SampleA_031900_20200320_MTPS.hpr"));
    TStringGrid* g = f->sgSumTradslag;
    // Four stems less the joined one leave 3, of which row 7 counts 1 as single and row 11 counts
    // 2 as multi-tree.
    EXPECT_EQ(g->cell(1, 1), "3");
    EXPECT_EQ(g->cell(1, 7), "1");
    EXPECT_EQ(g->cell(1, 11), "2");
    EXPECT_EQ(g->cell(1, 2), "0.6");
    f->ComboTrslCirkel->setItemIndex(2);
    f->ComboTrslCirkelChange();
    EXPECT_FALSE(Pie(*f, "serTrslCirkel")->isVisible());
    EXPECT_TRUE(Pie(*f, "serTrslCirkel3")->isVisible());
    EXPECT_EQ(Pie(*f, "serTrslCirkel3")->count(), 1);
}

TEST_F(Roundwood, UnitChangeRelabelsAndPriceVolumeKeepsVolumeUnderBark)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    const QString underBark = f->sgSumTradslag->cell(1, 2);
    struct Case {
        int unit;
        QString rowLabel, caption;
    } cases[] = {{1, "Volym (m3fpb)", "Volym (m3fpb)"}, {2, "Volym (m3fub)", "Volym (m3 price)"},
                 {0, "Volym (m3fub)", "Volym (m3fub)"}};
    // Price volume is the odd case: the grid keeps its under-bark label and figure while the chart
    // and the tabs change to m3 price. Unit 0 comes last to show that the captions return from the
    // other two.
    for (const Case& c : cases) {
        f->ComboRundvirkeEnhet->setItemIndex(c.unit);
        f->ComboRundvirkeEnhet->onChange();
        EXPECT_EQ(f->sgSumTradslag->cell(0, 2), c.rowLabel);
        EXPECT_EQ(f->chartProcCat->leftAxisTitle(), c.caption);
        EXPECT_EQ(f->PageControl3->tabText(f->PageControl3->indexOf(f->TabSheet16)), c.caption);
        EXPECT_EQ(f->PageControl6->tabText(f->PageControl6->indexOf(f->TabSheet19)), c.caption);
        if (c.unit != 1) {
            EXPECT_EQ(f->sgSumTradslag->cell(1, 2), underBark);
        }
    }
}

TEST_F(Roundwood, CategoryChartDrawsBlocksFromTheGridColumn)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    struct Case {
        int item;
        double v;
        int n;
    } cases[] = {{0, 2.7, 27}, {2, 2.0, 19}, {3, 0.7, 8}, {1, 0, 0}};
    // Items follow the grid's columns, shifted by one: item 0 is the total in column 1 and item 2
    // is GRAN in column 3. Item 1, FURU, has no stems, so its block shrinks to a point at the
    // origin.
    for (const Case& c : cases) {
        f->ComboProcCat->setItemIndex(c.item);
        f->ComboProcCat->onChange();
        // Filled stair areas down to the axis, not lines.
        auto* area = qobject_cast<QAreaSeries*>(f->chartProcCat->namedSeries("serProcCat"));
        ASSERT_TRUE(area);
        EXPECT_EQ(area->lowerSeries(), nullptr);
        QLineSeries* s = area->upperSeries();
        ASSERT_EQ(s->count(), 2);
        // The height is the rounded figure of the grid, 2.7 for the total, not the 2.749 that sets
        // the end of the axis.
        EXPECT_EQ(s->at(0), QPointF(0, c.v));
        EXPECT_EQ(s->at(1), QPointF(c.n, c.v));
        EXPECT_EQ(area->color(), QColor(0xA6, 0xCA, 0xF0));
        EXPECT_EQ(area->brush().style(), Qt::SolidPattern);
        auto* m = qobject_cast<QAreaSeries*>(f->chartProcCat->namedSeries("serProcCat3"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->upperSeries()->at(1), QPointF(0, 0));
    }
}

// ---- small records ----------------------------------------------------------------

TEST_F(Roundwood, JoinedStemsUnclassifiedVolumeAndEmptySpecies)
{
    auto f = SmallWindow();
    f->machine.stem = {Stem(1, false, 0.4, 0.5, {{10, 100}, {99, 5}}), Stem(1, true, 0.2, 0.25, {{10, 50}}),
                       Stem(3, false, 0.3, 0.35, {{99, 1}})};
    // Each marked stem stands for one more stem before the merge, so the 3 records count as 3 + 2
    // = 5 in the label.
    f->machine.stem[0].forestFuel.sammanslagen = true;
    f->machine.stem[2].forestFuel.sammanslagen = true;
    f->FillSpeciesSummary();
    TStringGrid* g = f->sgSumTradslag;
    // A has stems of 0.4 and 0.2, so 0.6 with a mean of 0.3. Half of the first stem lies in
    // product 99, which makes 0.2 unclassified. The value adds the log prices as they are, 100 + 5
    // + 50 = 155, without multiplying by volume.
    EXPECT_EQ(g->rowTexts(1), (QStringList{"Antal stammar (st)*", "3", "2", "0", "1"}));
    EXPECT_EQ(g->rowTexts(2), (QStringList{"Volym (m3fub)", "0.9", "0.6", "0", "0.3"}));
    EXPECT_EQ(g->rowTexts(3), (QStringList{"Varav oklass (m3fub)", "0.5", "0.2", "0", "0.3"}));
    EXPECT_EQ(g->rowTexts(4), (QStringList{"Medelstam (m3fub)", "0.3", "0.3", "", "0.3"}));
    EXPECT_EQ(g->rowTexts(5), (QStringList{U("Värde (kr)"), "156", "155", "0", "1"}));
    EXPECT_EQ(g->cell(1, 12), "0.2");
    EXPECT_EQ(f->machine.trslArr, (std::vector<int>{3, 2, 0, 1}));
    EXPECT_EQ(f->lblSammanslagna->text(),
              U("*Avser antal stammar efter sammanslagning. Antal stammar före sammanslagning var 5 st."));
    EXPECT_EQ(f->lblSammanslagnaTrsl->text(), U("  Antal sammanslagna per trädslag: 1-0-1"));
    EXPECT_EQ(Pie(*f, "serTrslCirkel")->count(), 2);  // B has no slice

    // Unit 1 reads the volumes over bark: the unclassified log of A is then 0.5 / 2 = 0.25 and
    // that of C is 0.35.
    f->ComboRundvirkeEnhet->setItemIndex(1);
    f->FillSpeciesSummary();
    // 0.25 of A rounds half to even.
    EXPECT_EQ(g->rowTexts(3), (QStringList{"Varav oklass (m3fpb)", "0.6", "0.2", "0", "0.4"}));
    // A second run does not add the joined stems again.
    EXPECT_TRUE(f->lblSammanslagna->text().endsWith("var 5 st."));
}

TEST_F(Roundwood, NoStemsGivesZerosAndEmptyMeans)
{
    auto f = SmallWindow();
    // With nothing joined, the stem heading has no asterisk and the per-species text stays empty.
    // A count of zero leaves the mean blank.
    f->FillSpeciesSummary();
    TStringGrid* g = f->sgSumTradslag;
    EXPECT_EQ(g->rowTexts(1), (QStringList{"Antal stammar (st)", "0", "0", "0", "0"}));
    EXPECT_EQ(g->rowTexts(2), (QStringList{"Volym (m3fub)", "0", "0", "0", "0"}));
    EXPECT_EQ(g->rowTexts(4), (QStringList{"Medelstam (m3fub)", "", "", "", ""}));
    EXPECT_TRUE(f->lblSammanslagnaTrsl->text().isEmpty());
    EXPECT_EQ(Pie(*f, "serTrslCirkel")->count(), 0);
    EXPECT_DOUBLE_EQ(f->chartProcCat->bottomAxis()->max(), 0);
}

TEST_F(Roundwood, EnglishLabels)
{
    // The language has to be set before the window is made, since SmallWindow() reads it while
    // building.
    SetLanguage(false);
    auto f = SmallWindow();
    f->machine.stem = {Stem(2, true, 0.2, 0.3, {{10, 2}})};
    f->machine.stem[0].forestFuel.sammanslagen = true;
    f->FillSpeciesSummary();
    EXPECT_EQ(f->sgSumTradslag->colTexts(0),
              (QStringList{"", "No of stems*", "Vol (m3sub)", "Unclassified (m3sub)", "Mean stem (m3sub)",
                           "Value (SEK)", "", "No of STH", "Vol (m3sub)", "Mean stem (m3sub)", "", "No of MTH",
                           "Vol (m3sub)", "Mean stem (m3sub)"}));
    EXPECT_EQ(f->sgSumTradslag->cell(1, 0), "Total");
    EXPECT_EQ(f->lblSammanslagna->text(), "*Nof stem after merging. No of stems before merger was 2 st.");
    EXPECT_EQ(f->lblSammanslagnaTrsl->text(), " No of merged per species:0-1-0");
}

TEST_F(Roundwood, PriceDefinitionLabelOnlyForPriceVolumeAndAChosenProduct)
{
    auto f = SmallWindow();
    f->machine.prodDef[0].priceDef = "Kubik";
    // The list already has an item 0 from SmallWindow(), so Timmer becomes item 1 and Oklass item
    // 2. The second argument is the product's position in prodDef.
    f->ComboProd->addItemObject("Timmer", 0);
    f->ComboProd->addItemObject("Oklass", 1);
    struct Case {
        int unit, prod;
        QString text;
    } cases[] = {{2, 1, U("m3 price för A, Timmer: Kubik")}, {0, 1, ""}, {2, 0, ""}, {2, 2, ""}};
    // Only the first case meets every condition: unit 0 is not the price unit, item 0 picks no
    // product, and Oklass has no priceDef.
    for (const Case& c : cases) {
        f->ComboRundvirkeEnhet->setItemIndex(c.unit);
        f->ComboProd->setItemIndex(c.prod);
        f->RefreshRoundwood();
        EXPECT_EQ(f->lblPriceDef->text(), c.text) << c.unit << " " << c.prod;
    }
}

} // namespace
