// Top diameter tab: the cone volume above the last cut, the chart's points
// and class medians, the table and the species selection.
#include "core/ChildChart.h"
#include "core/ChildTestSupport.h"

#include "common/Numbers.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QChart>
#include <QValueAxis>
#include <QXYSeries>

#include <numbers>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Makes a stem whose last cut lies at 1500 cm of a 19 m tree, which leaves 4 m above it. A
// diamLastCut of 0 means no cut diameter, so such a stem has no volume to add above the cut. The
// butt log's top is 100 mm wider than the last log's, so a figure taken from the wrong log shows
// up at once.
TStem Stem(int species, int dbh, int top, double m3sub, double m3sob, int diamLastCut = 0, bool mth = false)
{
    TStem s;
    s.spGrKey = species;
    s.dbh = dbh;
    s.m3sub = m3sub;
    s.m3sob = m3sob;
    s.mth = mth;
    s.diamLastCut = diamLastCut;
    s.heightLastCut = 1500;
    s.forestFuel.tradhojd = 19;
    TLog butt;
    butt.diamTopUb = top + 100;
    TLog last;
    last.diamTopUb = top;
    s.log = {butt, last};
    return s;
}

class TopDiameter : public ChildFixture {
protected:
    // The file only supplies the two species groups; the stems are put into the machine after
    // opening. Chart and table therefore show these stems only once FillTopDiameter has run again.
    std::unique_ptr<TChildForm> Window()
    {
        const QString path = Write("t.hpr", HprText(SpeciesGroup(1, "Tall") + SpeciesGroup(2, "Gran")));
        auto form = Open(path);
        TMachine& m = form->machine;
        // Tall: one class of four stems; the first is cut at 100 mm, 4 m below its top.
        m.stem = {Stem(1, 200, 80, 0.2, 0.25, 100), Stem(1, 205, 84, 0.2, 0.25, 40), Stem(1, 210, 90, 0.2, 0.25),
                  Stem(1, 215, 95, 0.2, 0.25)};
        // Gran, multi-tree handled: dbh 19 mm (class 0), three stems in the open last class, one top-less.
        for (const auto& [dbh, top] : {std::pair{19, 60}, {650, 84}, {700, 86}, {680, 82}})
            m.stem.push_back(Stem(2, dbh, top, 0.3, 0.4, 0, true));
        // With a 100 mm cut this stem would gain as much as the first Tall stem; topplos is what
        // must keep its gain at zero.
        m.stem.back().diamLastCut = 100;
        m.stem.back().forestFuel.topplos = true;
        return form;
    }
    // The chart holds four series a group, with group 0 the total and the species after it. Within
    // a group j 0 and 2 are point clouds and 1 and 3 their medians, so group 2 begins at series 8.
    static QXYSeries* Series(TChildForm& f, int group, int j)
    {
        return qobject_cast<QXYSeries*>(f.ChartToppdia->allSeries().at(4 * group + j));
    }
    static QList<QPointF> Points(TChildForm& f, int group, int j) { return Series(f, group, j)->points(); }
};

TEST_F(TopDiameter, ConeVolumeAboveTheLastCut)
{
    // A cone of base diameter d and height h holds pi/12 x d² x h. For 0.1 m and 4 m that is k x
    // 0.04; the diameter is 50 mm halfway up, and the tip above it holds k x 0.0025 x 2 = k x
    // 0.005, which leaves k x 0.035.
    const double k = std::numbers::pi / 12;
    struct Case {
        int diamLastCut, heightLastCut;
        double tradhojd;
        bool withTip;
        double expected;
    };
    const Case cases[] = {
        {100, 1500, 19, false, k * 0.035},          // h 4 m, x 2 m
        {100, 1500, 19, true, k * 0.035 + k * 0.005},  // the whole cone
        {40, 1500, 19, false, 0},                   // below the limit
        {0, 1500, 19, true, 0},                     // no cut diameter
        {100, 1900, 19, true, 0},                   // no height above the cut
    };
    const QString path = Write("v.hpr", HprText(SpeciesGroup(1, "Tall")));
    auto form = Open(path);
    for (const Case& c : cases) {
        TStem s;
        s.diamLastCut = c.diamLastCut;
        s.heightLastCut = c.heightLastCut;
        s.forestFuel.tradhojd = c.tradhojd;
        // The one stem takes index 0, the index asked for below.
        form->machine.stem = {s};
        EXPECT_NEAR(form->TopVolumeToDiameter(0, c.withTip), c.expected, 1e-12)
            << c.diamLastCut << " " << c.heightLastCut << " " << c.withTip;
    }
}

TEST_F(TopDiameter, PointsMediansAndTable)
{
    SetLanguage(true);
    auto form = Window();
    form->FillTopDiameter();
    // Stops here on a wrong count, since Series indexes the list without a check of its own.
    ASSERT_EQ(form->ChartToppdia->allSeries().size(), 12);
    // Points are point clouds (circles, no line); medians are lines.
    for (int g = 0; g < 3; ++g) {
        EXPECT_TRUE(TChart::isPointSeries(Series(*form, g, 0)));
        EXPECT_TRUE(TChart::isPointSeries(Series(*form, g, 2)));
        EXPECT_EQ(TChart::markerShape(Series(*form, g, 2)), TMarkerShape::Circle);
        EXPECT_FALSE(TChart::isPointSeries(Series(*form, g, 3)));
    }
    EXPECT_EQ(form->ChartToppdia->bottomAxis()->max(), 60);
    EXPECT_EQ(form->ChartToppdia->bottomAxis()->labelFormat(), "%d");
    EXPECT_EQ(Series(*form, 0, 1)->name(), "Sista timmerstock");
    EXPECT_EQ(Series(*form, 0, 3)->name(), "Sista stock");
    for (int g = 0; g < 3; ++g)
        EXPECT_TRUE(Points(*form, g, 1).isEmpty());
    // A point's x is the stem's own dbh in cm, so 205 mm gives 20.5; only the medians are placed
    // by class.
    EXPECT_EQ(Points(*form, 1, 2),
              (QList<QPointF>{{20, 80}, {20.5, 84}, {21, 90}, {21.5, 95}}));
    EXPECT_EQ(Points(*form, 2, 2), (QList<QPointF>{{65, 84}, {70, 86}, {68, 82}}));
    // Eight stems less the one of dbh 19 mm, which falls in class 0 and is not plotted.
    EXPECT_EQ(Points(*form, 0, 2).size(), 7);
    // 80, 84, 90, 95 give 87 at x 21; the open class 82, 84, 86 gives 84 at x 61.
    EXPECT_EQ(Points(*form, 0, 3), (QList<QPointF>{{21, 87}, {61, 84}}));
    EXPECT_EQ(Points(*form, 1, 3), (QList<QPointF>{{21, 87}}));
    EXPECT_EQ(Points(*form, 2, 3), (QList<QPointF>{{61, 84}}));

    // Column 0 holds the row titles, column 1 the total and the species follow. Row 0 is the
    // heading, and mid(1, ...) skips the first cell of a row or column.
    const TStringGrid& g = *form->sgToppdia;
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(g.rowTexts(0).mid(1, 3), (QStringList{"Totalt", "Tall", "Gran"}));
    EXPECT_EQ(g.colTexts(0).mid(1, 5),
              (QStringList{"Toppdiameter sista stock (mm)", "", "Volym (m3fub)", "Volym till diameter 50 mm (m3fub)",
                           "Volymandel till diameter 50 mm (%)"}));
    // Tall 0.8 m3 and 0.9 x pi/12 x 0.035 more (1 %); Gran's 1.2 m3 gain nothing.
    const double gain = 0.9 * std::numbers::pi / 12 * 0.035;
    // The gain is about 0.008 m3: 0.4 % of the total, shown as 0, but 1.02 % of Tall's own volume,
    // shown as 1.
    EXPECT_EQ(g.colTexts(1).mid(1, 5),
              (QStringList{"84", "", "2", FloatToStr(Round((2.0 + gain) * 10) / 10.0), "0"}));
    EXPECT_EQ(g.colTexts(2).mid(1, 5), (QStringList{"87", "", "0.8", "0.8", "1"}));
    // The class 0 stem counts in the volume (4 x 0.3) but not in the median: its top of 60 would
    // have pulled 84 down to 83.
    EXPECT_EQ(g.colTexts(3).mid(1, 5), (QStringList{"84", "", "1.2", "1.2", "0"}));
}

TEST_F(TopDiameter, UnitAndProcessCategory)
{
    SetLanguage(false);
    auto form = Window();
    struct Case {
        int unit, procCat;
        QStringList total, tall, gran;
    };
    // Unit 1 takes m3sob, so Tall has 4 x 0.25 = 1 and Gran 4 x 0.4 = 1.6; units 0 and 2 take
    // m3sub. Category 0 counts both kinds of stem, 1 those without mth and 2 those with it. A
    // species left with no stems shows zero volumes, but blanks for the median and the share.
    const Case cases[] = {
        {1, 0, {"84", "", "2.6", "2.6", "0"}, {"87", "", "1", "1", "1"}, {"84", "", "1.6", "1.6", "0"}},
        {0, 1, {"87", "", "0.8", "0.8", "1"}, {"87", "", "0.8", "0.8", "1"}, {"", "", "0", "0", ""}},
        {2, 2, {"84", "", "1.2", "1.2", "0"}, {"", "", "0", "0", ""}, {"84", "", "1.2", "1.2", "0"}},
    };
    for (const Case& c : cases) {
        form->ComboRundvirkeEnhet->setItemIndex(c.unit);
        form->ComboRundvirkeProcCat->setItemIndex(c.procCat);
        form->FillTopDiameter();
        const TStringGrid& g = *form->sgToppdia;
        const QString unit = c.unit == 1 ? "m3sob" : "m3sub";
        EXPECT_EQ(g.cell(0, 3), "Volume (" + unit + ")") << c.unit;
        EXPECT_EQ(g.cell(0, 4), "Volume to diameter 50 mm (" + unit + ")") << c.unit;
        EXPECT_EQ(g.colTexts(1).mid(1, 5), c.total) << c.unit << " " << c.procCat;
        EXPECT_EQ(g.colTexts(2).mid(1, 5), c.tall) << c.unit << " " << c.procCat;
        EXPECT_EQ(g.colTexts(3).mid(1, 5), c.gran) << c.unit << " " << c.procCat;
    }
}

TEST_F(TopDiameter, SpeciesSelectionSurvivesARefill)
{
    auto form = Window();
    form->FillTopDiameter();
    // These pointers are read again after the refill, so the refill has to keep the series objects
    // and replace only their points.
    const QList<QAbstractSeries*> all = form->ChartToppdia->allSeries();
    for (int j = 0; j < all.size(); ++j)
        EXPECT_EQ(all[j]->isVisible(), j < 4) << j;
    form->CombobToppdiaTrsl->setItemIndex(2);
    // Setting the index and calling the handler together stand for a user's pick.
    form->CombobToppdiaTrslChange();
    form->FillTopDiameter();
    ASSERT_EQ(form->ChartToppdia->allSeries().size(), 12);
    for (int j = 0; j < all.size(); ++j)
        EXPECT_EQ(all[j]->isVisible(), j >= 8) << j;
    // A refill replaces the points; had it appended them there would be six.
    EXPECT_EQ(Points(*form, 2, 2).size(), 3);
}

TEST_F(TopDiameter, RealFileTotals)
{
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    const TMachine& m = form->machine;
    const int G = static_cast<int>(m.spGrDef.size());
    ASSERT_GT(m.stem.size(), 0u);
    // Nothing is refilled here: opening the file must itself have filled the chart and the table.
    EXPECT_EQ(form->ChartToppdia->allSeries().size(), 4 * (G + 1));
    double sub = 0;
    qsizetype plotted = 0;
    for (const TStem& s : m.stem) {
        sub += s.m3sub;
        // Adds one for a stem that is plotted: dbh from 20 mm (the division is whole, so 19 / 20
        // is 0), at least one log, and a top diameter above zero on the last one.
        plotted += s.dbh / 20 > 0 && !s.log.empty() && s.log.back().diamTopUb > 0;
    }
    ASSERT_GT(plotted, 0);
    const TStringGrid& g = *form->sgToppdia;
    EXPECT_EQ(g.colCount(), G + 2);
    EXPECT_EQ(g.cell(1, 3), FloatToStr(Round(sub * 10) / 10.0));
    EXPECT_EQ(Points(*form, 0, 2).size(), plotted);
}

} // namespace
