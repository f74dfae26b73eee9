// Product-group and product tables and the product matrices: the real
// 3.0 sample file and hand-made products and class matrices.
#include "../core/ChildTestSupport.h"

#include "core/ChildChart.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QLabel>
#include <QApplication>
#include <QLineSeries>
#include <QValueAxis>

#include <cmath>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

class ProductMatrices : public ChildFixture {};

QString U(const char* s) { return QString::fromUtf8(s); }

// Product 0: diameter classes 100, 200 mm, length classes 300, 400 cm.
std::unique_ptr<TChildForm> SmallWindow(T2dIntArray distribution)
{
    auto f = std::make_unique<TChildForm>();
    f->ReadLanguageSetting();
    f->InitComboBoxes();
    TSpGrDef g;
    g.spGrName = "A";
    f->machine.spGrDef.push_back(g);
    f->spGrIndexDict.insert(1, 0);
    TProdDef p;
    p.prodName = "P";
    p.spGrIndex = 1;
    p.diamDef.diamCl = {100, 200};
    p.diamDef.diamClMax = 300;
    p.lengthDef.lengthCl = {300, 400};
    p.lengthDef.lengthClMax = 500;
    p.distribution = distribution;
    p.price = {{10, 20}, {30, 40}};
    p.limitation = {{100, 0}, {0, 5}};
    p.buckingCriteria = {{QChar('V'), QChar()}, {QChar('F'), QChar('M')}};
    p.limitCat = "Volym";
    p.limitRes = "Stopp";
    p.prodGrade = "1,2";
    f->machine.prodDef.push_back(p);
    return f;
}

// Counts of classes (1,1), (1,2), (2,1), (2,2) with their totals.
T2dIntArray Counts(int a, int b, int c, int d)
{
    return {{0, 300, 400, 0}, {100, a, b, a + b}, {200, c, d, c + d}, {0, a + c, b + d, a + b + c + d}};
}

T2dDoubleArray Volumes(const T2dIntArray& c)
{
    T2dDoubleArray v(c.size());
    for (size_t i = 0; i < c.size(); ++i)
        v[i].assign(c[i].begin(), c[i].end());
    return v;
}

QColor TextColor(TStringGrid* g, int c, int r)
{
    TCellStyle st;
    g->onCellStyle(c, r, st);
    return st.textColor;
}

TEST_F(ProductMatrices, DeviationAndDegreeOfDistribution)
{
    struct Case {
        T2dIntArray target;
        T2dIntArray counts;
        QStringList dev1, dev2;  // deviation rows by length class
        QString deg1, deg2, weighted;
        bool red11;
    } cases[] = {
        // 35 % against 20 %; targets of the second class sum to 0.
        {{{20, 80}, {0, 0}}, Counts(35, 65, 5, 0), {"300", "15", "100"}, {"400", "-15", "0"}, "85", "0", "81", true},
        {{{20, 80}, {0, 0}}, Counts(25, 75, 0, 0), {"300", "5", "0"}, {"400", "-5", "0"}, "95", "0", "95", false},
        // Perfect outcome.
        {{{20, 80}, {50, 50}}, Counts(2, 8, 3, 3), {"300", "0", "0"}, {"400", "0", "0"}, "100", "100", "100", false},
        // A class without logs: minus the target, degree 0.
        {{{20, 80}, {50, 50}}, Counts(2, 8, 0, 0), {"300", "0", "-50"}, {"400", "0", "-50"}, "100", "0", "100", false},
    };
    for (const Case& c : cases) {
        auto f = SmallWindow(c.target);
        f->FillDistributionDegree(0, c.counts, Volumes(c.counts), 42);
        EXPECT_EQ(f->sgAvvikelsematris->rowTexts(1), c.dev1);
        EXPECT_EQ(f->sgAvvikelsematris->rowTexts(2), c.dev2);
        EXPECT_EQ(f->sgAvvikelsematris->cell(0, 0), U("Längd/diam"));
        EXPECT_EQ(f->sgFordelningsgrad->colTexts(0),
                  (QStringList{"Utfall/diam", "Per diam.klass", "Antal stockar", "", U("Bitvägd diam.vis förd.grad (%)")}));
        EXPECT_EQ(f->sgFordelningsgrad->rowTexts(0), (QStringList{"Utfall/diam", "100", "200"}));
        EXPECT_EQ(f->sgFordelningsgrad->cell(1, 1), c.deg1);
        EXPECT_EQ(f->sgFordelningsgrad->cell(2, 1), c.deg2);
        EXPECT_EQ(f->sgFordelningsgrad->cell(1, 2), QString::number(c.counts[1][3]));
        EXPECT_EQ(f->sgFordelningsgrad->cell(1, 4), c.weighted);
        auto* s = qobject_cast<QLineSeries*>(f->chartFordelningsgrad->namedSeries("serFordelningsgrad"));
        ASSERT_EQ(s->count(), 1);
        EXPECT_EQ(s->at(0).x(), 42);
        EXPECT_EQ(s->color(), QColor(Qt::red));
        f->WireRoundwoodHandlers();
        EXPECT_EQ(TextColor(f->sgAvvikelsematris, 1, 1) == QColor(Qt::red), c.red11);
        EXPECT_EQ(TextColor(f->sgAvvikelsematris, 0, 1), QColor(Qt::black));
    }
}

// Distributed by volume: the class totals show three decimals, never the
// binary noise of a long sum.
TEST_F(ProductMatrices, DegreeOfDistributionByVolumeShowsThreeDecimals)
{
    auto f = SmallWindow({{20, 80}, {50, 50}});
    f->machine.prodDef[0].volOfLogs = true;
    const T2dIntArray c = Counts(2, 8, 3, 3);
    T2dDoubleArray v = Volumes(c);
    double noisy = 0;
    for (int k = 0; k < 140; ++k)
        noisy += 0.297; // 41.58, held as 41.5799999999999...
    v[1][1] = noisy;
    v[1][3] = noisy + 1.25;
    v[3][3] = noisy + 7.5;
    f->FillDistributionDegree(0, c, v, 10);
    EXPECT_EQ(f->sgFordelningsgrad->cell(1, 2), "42.83");
    EXPECT_EQ(f->sgFordelningsgrad->cell(2, 2), "6");
}

// The course chart: titled axes from 0 that follow the points of the product
// shown, so a smaller product after a larger one shrinks the x axis.
TEST_F(ProductMatrices, DistributionDegreeAxesFollowTheProductShown)
{
    auto f = SmallWindow({{20, 80}, {50, 50}});
    auto* s = qobject_cast<QLineSeries*>(f->chartFordelningsgrad->namedSeries("serFordelningsgrad"));
    const T2dIntArray c = Counts(1, 4, 1, 1);
    f->FillDistributionDegree(0, c, Volumes(c), 500);
    f->FillDistributionDegree(0, c, Volumes(c), 5000);
    s = qobject_cast<QLineSeries*>(f->chartFordelningsgrad->namedSeries("serFordelningsgrad"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count(), 2);
    const QValueAxis* x = f->chartFordelningsgrad->bottomAxis();
    const QValueAxis* y = f->chartFordelningsgrad->leftAxis();
    EXPECT_EQ(f->chartFordelningsgrad->bottomAxisTitle(), "Antal stockar");
    EXPECT_EQ(f->chartFordelningsgrad->leftAxisTitle(), U("Bitvägd diametervis fördelningsgrad (%)"));
    EXPECT_EQ(x->min(), 0);
    EXPECT_GE(x->max(), 5000);
    EXPECT_EQ(y->min(), 0);
    EXPECT_GE(y->max(), 100);
    // Another, smaller product: its run starts from a cleared series.
    s->clear();
    f->FillDistributionDegree(0, c, Volumes(c), 40);
    EXPECT_GE(x->max(), 40);
    EXPECT_LE(x->max(), 50);
}

TEST_F(ProductMatrices, NoLogsCountedShowsZeroAndNoPoint)
{
    auto f = SmallWindow({{20, 80}, {50, 50}});
    f->FillDistributionDegree(0, Counts(0, 0, 0, 0), Volumes(Counts(0, 0, 0, 0)), 0);
    EXPECT_EQ(f->sgFordelningsgrad->cell(1, 4), "0");
    EXPECT_EQ(f->sgFordelningsgrad->cell(1, 1), "0");
    auto* s = qobject_cast<QLineSeries*>(f->chartFordelningsgrad->namedSeries("serFordelningsgrad"));
    EXPECT_EQ(s->count(), 0);
}

TEST_F(ProductMatrices, DistributionLimitationPriceAndValueMatrices)
{
    auto f = SmallWindow({{20, 80}, {50, 50}});
    T2dDoubleArray pv = {{0, 300, 400, 0}, {100, 1, 2, 3}, {200, 3, 4, 7}, {0, 4, 6, 10}};
    f->FillProductMatrices(0, pv);
    EXPECT_EQ(f->sgFordelningsmatris->colTexts(1), (QStringList{"100", "20", "80", "100"}));
    EXPECT_EQ(f->sgFordelningsmatris->colTexts(0), (QStringList{U("Längd/diam"), "300", "400", "Totalt"}));
    EXPECT_EQ(f->sgBegransningsmatris->rowTexts(1), (QStringList{"300", "V/100", "F/0"}));
    EXPECT_EQ(f->sgBegransningsmatris->rowTexts(2), (QStringList{"400", "0", "M/5"}));
    EXPECT_EQ(f->sgPrismatris->rowTexts(1), (QStringList{"300", "10", "30"}));
    EXPECT_EQ(f->sgVardematris->rowTexts(1), (QStringList{"300", "10.0", "90.0"}));
    EXPECT_EQ(f->sgVardematris->rowTexts(2), (QStringList{"400", "40.0", "160.0"}));
    // The totals sum every class the value matrix shows: 10 + 90 + 40 + 160
    // over a price volume of 1 + 2 + 3 + 4.
    EXPECT_EQ(f->sgVardeDetaljer->colTexts(1), (QStringList{"300.0", "10.00", "30.0"}));
    EXPECT_EQ(f->sgProdDetaljer->colTexts(1), (QStringList{"", "300", "500", "", "1,2"}));
    EXPECT_TRUE(f->lblBegransningsmark->text().endsWith(
        U("\r\n\r\nTyp av begränsning: Volym\r\nÅtgärd när begränsning har nåtts: Stopp")));
    f->WireRoundwoodHandlers();
    EXPECT_EQ(TextColor(f->sgFordelningsmatris, 1, 1), QColor(Qt::red));    // V
    EXPECT_EQ(TextColor(f->sgFordelningsmatris, 1, 2), QColor(Qt::black));  // no criterion
    EXPECT_EQ(TextColor(f->sgFordelningsmatris, 2, 2), QColor(Qt::red));    // M
}

TEST_F(ProductMatrices, ProductWithoutDistributionShowsEmptyGrids)
{
    for (int p : {0, -1}) {
        auto f = SmallWindow({});
        f->FillProductMatrices(p, {});
        f->FillDistributionDegree(p, {}, {}, 0);
        for (TStringGrid* g : {f->sgFordelningsmatris, f->sgBegransningsmatris, f->sgPrismatris, f->sgVardematris,
                               f->sgAvvikelsematris}) {
            EXPECT_EQ(g->colCount(), 5);
            EXPECT_EQ(g->rowCount(), 4);
        }
        EXPECT_EQ(f->sgFordelningsgrad->rowCount(), 5);
        EXPECT_EQ(f->sgVardeDetaljer->colTexts(1), (QStringList{"0.0", "0.00", "0"}));
        EXPECT_EQ(f->lblBegransningsmark->text().count("\r\n"), 2);
    }
}

// ---- product-group and product tables on the real file ------------------------------

// From the file: GRAN (species index 2) logs: 4 of key 339 and 34 of key 340
// ("MASSE FRISK", group "Frisk"; 1.644 m3sub, one log 38 mm thin, below the
// first diameter limit 40), 2 of 341 and 2 of 347: 42 logs.
TEST_F(ProductMatrices, RealFileProductTables)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    f->ComboTrsl2->setItemIndex(2);
    f->ComboTrsl2->onChange();
    EXPECT_EQ(f->ComboTrsl1->itemIndex(), 2);
    EXPECT_EQ(f->ComboTrsl3->itemIndex(), 2);
    const int item = f->ComboProd->items().indexOf("MASSE FRISK");
    ASSERT_GT(item, 0);
    f->ComboProd->setItemIndex(item);
    f->ComboProd->onChange();
    EXPECT_EQ(f->ComboProd2->itemIndex(), item);

    TStringGrid* tot = f->sgSumProdTot;
    EXPECT_EQ(tot->cell(1, 0), "Totalt");
    EXPECT_EQ(tot->cell(1, 3), "42");
    EXPECT_EQ(tot->cell(item + 1, 0), "MASSE FRISK");
    EXPECT_EQ(tot->cell(item + 1, 3), "34");
    EXPECT_EQ(tot->cell(item + 1, 2), "1.6");

    TStringGrid* cnt = f->sgSumProdAntal;
    EXPECT_EQ(cnt->colCount(), 8);   // 5 diameter classes
    EXPECT_EQ(cnt->rowCount(), 13);  // 8 length classes
    EXPECT_EQ(cnt->rowTexts(0), (QStringList{U("Längd/diam"), "40", "50", "100", "200", "300", "Totalt", "%"}));
    EXPECT_EQ(cnt->cell(6, 9), "33");
    EXPECT_EQ(cnt->cell(7, 9), "100");
    EXPECT_EQ(cnt->cell(0, 12), "Manuellt kapade");
    EXPECT_EQ(f->sgSumProdVolym->rowCount(), 11);

    int plotted = 0;
    for (const char* name : {"SerStockDim", "SerStockDimManual", "SerStockDimError"})
        plotted += qobject_cast<QXYSeries*>(f->ChartStockDim->namedSeries(name))->count();
    ASSERT_EQ(plotted, 34);
    double fixedSum = 0;
    for (int c = 1; c < 32; ++c)
        for (int r = 1; r < 42; ++r)
            fixedSum += f->sgFixMatrisVolym->cell(c, r).toDouble();
    EXPECT_NEAR(fixedSum, 1.644, 1e-9);
    EXPECT_EQ(f->sgFixMatrisVolym->cell(31, 0), "600");
    EXPECT_EQ(f->sgFixMatrisVolym->cell(0, 41), "590");

    // Relative values: class cells become shares of their diameter class.
    f->rbRel2->setChecked(true);
    f->rbAbs2Click();
    double share = 0;
    for (int r = 1; r <= 8; ++r)
        share += cnt->cell(3, r).toDouble();
    EXPECT_NEAR(share, 100, 0.5);
    EXPECT_EQ(cnt->cell(6, 9), "33");

    // Product groups of GRAN, then the reader's unclassified product's group.
    EXPECT_EQ(f->ComboProdGr->items(),
              (QStringList{"Alla produktgrupper", "Frisk", "0-20%", "21-49%", "50-90%", "Vrak/Bult", "Oklass"}));
    EXPECT_EQ(f->sgSumProdGrTot->cell(2, 0), "Frisk");
    EXPECT_EQ(f->sgSumProdGrTot->cell(2, 3), "38");
    EXPECT_EQ(f->sgSumProdGrTot->cell(1, 3), "42");
    f->ComboProdGr->setItemIndex(1);
    f->ComboProdGr->onChange();
    EXPECT_GT(f->sgSumProdGrAntal->colCount(), 5);
}

// The fixed matrix is the last inner tab; the scatter stands right of the
// count matrix, at least the designed offset from its left edge.
TEST_F(ProductMatrices, TabOrderAndScatterBesideTheCountMatrix)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    TPageControl* pc = f->PageControl6;
    EXPECT_EQ(pc->indexOf(f->TabSheet55), pc->count() - 1);
    EXPECT_EQ(pc->indexOf(f->TabSheet54), pc->count() - 2);
    EXPECT_EQ(f->ChartStockDim->parentWidget(), f->sgSumProdAntal->parentWidget());
    f->ComboTrsl2->setItemIndex(2);
    f->ComboTrsl2Change();
    f->ComboProd->setItemIndex(f->ComboProd->items().indexOf("MASSE FRISK"));
    f->ComboProdChange();
    TStringGrid* g = f->sgSumProdAntal;
    EXPECT_GE(g->width(), g->colCount() * g->defaultColWidth() + 100);
    EXPECT_GE(g->width(), g->contentWidth());
    f->resize(1600, 1000);
    f->show();
    // On screen: the product page and its count page shown.
    f->PageControl1->setActivePageIndex(f->PageControl1->indexOf(f->TabSheet1));
    f->PageControl2->setActivePageIndex(f->PageControl2->indexOf(f->TabSheet6));
    pc->setActivePageIndex(pc->indexOf(f->TabSheet18));
    QApplication::processEvents();
    EXPECT_GE(f->ChartStockDim->x(), g->x() + g->width());
}

TEST_F(ProductMatrices, NoSpeciesKeepsTotalsEmpty)
{
    auto f = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    f->FillTotalsGrid(f->sgSumProdTot, f->ComboTrsl2, f->ComboProd);
    EXPECT_EQ(f->sgSumProdTot->colCount(), 2);
    EXPECT_EQ(f->sgSumProdTot->cell(1, 3), "");
    f->FillPerProductTables();
    EXPECT_EQ(f->sgSumProdAntal->colCount(), 5);
    EXPECT_EQ(f->sgSumProdAntal->rowCount(), 4);
}

// Sums of many logs in one cell show three decimals, as the volume matrix,
// never the binary noise of the sum (6.04660000000001).
TEST_F(ProductMatrices, FixedMatrixSumsShowThreeDecimals)
{
    auto f = SmallWindow({{20, 80}, {50, 50}});
    f->prodIndexDict.insert(10, 0);
    f->ComboTrsl2->addItem("A");
    f->ComboTrsl2->setItemIndex(1);
    f->ComboProd->addItemObject("P", 0);
    f->ComboProd->setItemIndex(1);
    struct C {
        int logs;
        double m3sub;
        const char* cell; // the decimal sum, rounded to three decimals
    } cases[] = {{49, 0.1234, "6.047"}, {140, 0.297, "41.58"}, {129, 0.1832, "23.633"}, {3, 0.0004, "0.001"}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.cell);
        TStem s;
        s.spGrKey = 1;
        for (int k = 0; k < c.logs; ++k) {
            TLog l;
            l.prodKey = 10;
            l.diamTopUb = 150;
            l.logLength = 450;
            l.m3sub = c.m3sub;
            l.manCutReason = "Automatic";
            s.log.push_back(l);
        }
        f->machine.stem = {s};
        f->FillPerProductTables();
        // 150 mm: column 8; 450 cm: row 27.
        EXPECT_EQ(f->sgFixMatrisVolym->cell(8, 27), c.cell);
        EXPECT_EQ(f->sgSumProdVolym->cell(1, 2), c.cell); // the volume matrix agrees
    }
}

// Logs below the first limits: in no class cell, red in the scatter, summed in
// the fixed matrix, counted in the totals; lengths 199/200/209 cm and top
// diameters 19/20 mm land in the fixed rows and columns headed 0, 200, 0, 20.
TEST_F(ProductMatrices, LogsOutsideTheClassesAndFixedMatrixCells)
{
    auto f = SmallWindow({{20, 80}, {50, 50}});
    f->prodIndexDict.insert(10, 0);
    f->ComboTrsl2->addItem("A");
    f->ComboTrsl2->setItemIndex(1);
    f->ComboProd->addItemObject("P", 0);
    f->ComboProd->setItemIndex(1);
    TStem s;
    s.spGrKey = 1;
    const int logs[][3] = {{19, 199, 1}, {20, 200, 2}, {150, 209, 4}, {250, 450, 8}};
    for (auto [dia, len, vol] : logs) {
        TLog l;
        l.prodKey = 10;
        l.diamTopUb = dia;
        l.logLength = len;
        l.m3sub = vol;
        l.manCutReason = dia == 250 ? "Operator" : "Automatic";
        s.log.push_back(l);
    }
    f->machine.stem = {s};
    f->FillPerProductTables();
    f->FillTotalsGrid(f->sgSumProdTot, f->ComboTrsl2, f->ComboProd);
    EXPECT_EQ(f->sgSumProdTot->cell(2, 3), "4");
    TStringGrid* cnt = f->sgSumProdAntal;
    // Only the 250 mm, 450 cm log has a class (209 cm is below 300 cm).
    EXPECT_EQ(cnt->colTexts(3), (QStringList{"Totalt", "0", "1", "1", "100", "", ""}));
    EXPECT_EQ(cnt->cell(3, 3), "1");
    EXPECT_EQ(cnt->cell(2, 2), "1");  // 250 mm, 450 cm: last classes, open upwards
    EXPECT_EQ(cnt->cell(0, 6), "Manuellt kapade");
    EXPECT_EQ(cnt->cell(1, 6), "100.0%");
    TStringGrid* fx = f->sgFixMatrisVolym;
    EXPECT_EQ(fx->cell(1, 1), "1");   // 19 mm, 199 cm
    EXPECT_EQ(fx->cell(2, 2), "2");   // 20 mm, 200 cm
    EXPECT_EQ(fx->cell(8, 2), "4");   // 150 mm, 209 cm
    EXPECT_EQ(fx->cell(13, 27), "8");
    // One point series per colour: green automatic, blue manual, red without class.
    auto series = [&](const char* name) { return qobject_cast<QXYSeries*>(f->ChartStockDim->namedSeries(name)); };
    ASSERT_TRUE(series("SerStockDim") && series("SerStockDimManual") && series("SerStockDimError"));
    EXPECT_EQ(series("SerStockDim")->points(), QList<QPointF>{});
    EXPECT_EQ(series("SerStockDimManual")->points(), QList<QPointF>{QPointF(250, 450)});
    EXPECT_EQ(series("SerStockDimError")->points(),
              (QList<QPointF>{QPointF(19, 199), QPointF(20, 200), QPointF(150, 209)}));
    EXPECT_EQ(series("SerStockDimError")->color(), QColor(Qt::red));
    EXPECT_EQ(series("SerStockDimManual")->color(), QColor(Qt::blue));
    for (const char* name : {"SerStockDim", "SerStockDimManual", "SerStockDimError"})
        EXPECT_TRUE(TChart::isPointSeries(series(name)));
    EXPECT_EQ(f->ChartStockDim->footnote(),
              "Red = too small logs (error), Green = automatic cut, Blue = manual cut");
    // Axes cover the points on round steps; lengths grow downwards.
    const QValueAxis* x = f->ChartStockDim->bottomAxis();
    const QValueAxis* y = f->ChartStockDim->leftAxis();
    EXPECT_EQ(x->min(), 0);
    EXPECT_GE(x->max(), 250);
    EXPECT_GE(y->max(), 450);
    EXPECT_TRUE(y->isReverse());
    EXPECT_EQ(x->tickType(), QValueAxis::TicksDynamic);
    const double step = x->tickInterval();
    EXPECT_DOUBLE_EQ(x->max() / step, std::round(x->max() / step));
    EXPECT_EQ(x->labelFormat(), "%.0f");
}

} // namespace
