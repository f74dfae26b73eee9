// Bark share tab: chart points by species and log type, the volume table and
// the log of logs without bark.
#include "core/ChildChart.h"
#include "core/ChildTestSupport.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QLineSeries>
#include <QValueAxis>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Gives the tests a window whose stems are built by hand, so the diameters and volumes behind the
// chart, the table and the log are known exactly.
class BarkShare : public ChildFixture {
protected:
    // The written file supplies just the two species groups; the stems are replaced after opening.
    // Nothing is recalculated here, so a test has to run a selection handler before it reads chart
    // points, volumes or log lines.
    std::unique_ptr<TChildForm> Window()
    {
        const QString path = Write("b.hpr", HprText(SpeciesGroup(1, "Tall") + SpeciesGroup(2, "Gran")));
        auto form = Open(path);
        TMachine& m = form->machine;
        m.stem.clear();
        // Tall: three logs; Gran: one log.
        TStem t;
        t.stemKey = 11;
        t.spGrKey = 1;
        for (int j = 0; j < 3; ++j) {
            TLog l;
            l.logKey = j + 1;
            l.m3sob = 0.250;
            l.m3sub = 0.220;
            l.diamTopUb = 200 - 20 * j;
            l.diamButtOb = 230 - 20 * j;
            l.diamButtUb = 220 - 20 * j;
            l.diamMidOb = 215 - 20 * j;
            l.diamMidUb = 205 - 20 * j;
            t.log.push_back(l);
        }
        // Equal butt diameters over and under bark make LogKey 2 the zero-bark case for the butt
        // end: 212 - 212 = 0 mm.
        t.log[1].diamButtOb = 212;
        t.log[1].diamButtUb = 212;
        // Zero in both mid diameters counts as no measurement. The difference is 0 here too, yet
        // the expected log has no line for LogKey 3.
        t.log[2].diamMidOb = 0;
        t.log[2].diamMidUb = 0;
        TStem g;
        g.stemKey = 22;
        g.spGrKey = 2;
        g.mth = true;
        TLog l;
        // The key is 7 although this is the first log of its stem, so a butt log cannot be
        // recognised by having key 1.
        l.logKey = 7;
        l.m3sob = 0.5;
        l.m3sub = 0.4;
        l.diamTopUb = 150;
        // Equal mid diameters give the zero-bark case for the middle of a log. The butt diameters
        // are left unset and must not give a second line.
        l.diamMidOb = 180;
        l.diamMidUb = 180;
        g.log.push_back(l);
        m.stem = {t, g};
        return form;
    }
    // Returns null when the chart has no series of that name or it is not an XY series, because
    // qobject_cast passes null on.
    static QXYSeries* Series(TChildForm& f, int n)
    {
        return qobject_cast<QXYSeries*>(f.ChartBark->namedSeries(QStringLiteral("Series%1").arg(n)));
    }
};

TEST_F(BarkShare, EmptyUntilASelectionChanges)
{
    auto form = Window();
    EXPECT_EQ(form->memoLoggBark->lines(), QStringList{"memoLoggBark"});
    EXPECT_EQ(form->sgBark->cell(1, 1), "");
    EXPECT_EQ(form->RadioGroup1->itemIndex(), 0); // "Alla stockar" from the start
}

TEST_F(BarkShare, ChartDrawsCrossMarksInsideItsAxes)
{
    auto form = Window();
    form->CombobBarkTrslChange();
    for (int n = 1; n <= 6; ++n) {
        QXYSeries* s = Series(*form, n);
        ASSERT_TRUE(s);
        // A point cloud: no line, one marker image, cross-shaped.
        EXPECT_TRUE(TChart::isPointSeries(s));
        EXPECT_EQ(TChart::markerShape(s), TMarkerShape::Cross);
        EXPECT_EQ(s->pen().style(), Qt::NoPen);
        EXPECT_FALSE(s->lightMarker().isNull());
    }
    // Every point lies inside the axes (they are no longer 0..1).
    const QValueAxis* x = form->ChartBark->bottomAxis();
    const QValueAxis* y = form->ChartBark->leftAxis();
    for (int n = 1; n <= 2; ++n)
        for (const QPointF& p : Series(*form, n)->points()) {
            EXPECT_GE(p.x(), x->min());
            EXPECT_LE(p.x(), x->max());
            EXPECT_GE(p.y(), y->min());
            EXPECT_LE(p.y(), y->max());
        }
    // The first Tall log lies at x = 200 and the Gran log at y = 20, so both axes must reach at
    // least that far.
    EXPECT_GE(x->max(), 200);
    EXPECT_GE(y->max(), 20);
}

TEST_F(BarkShare, AllLogsAllSpecies)
{
    SetLanguage(true);
    auto form = Window();
    form->CombobBarkTrslChange();
    ASSERT_TRUE(Series(*form, 1));
    ASSERT_TRUE(Series(*form, 6));
    EXPECT_EQ(Series(*form, 1)->count(), 3);
    EXPECT_EQ(Series(*form, 2)->count(), 1);
    EXPECT_EQ(Series(*form, 1)->at(0).x(), 200);
    // The share is worked out in single precision and then widened. The comparison is exact, so
    // the expected value must take the same float steps; 12.0 in double need not match.
    EXPECT_EQ(Series(*form, 1)->at(0).y(), static_cast<double>((0.25f - 0.22f) / 0.25f * 100.0f));
    EXPECT_EQ(Series(*form, 2)->at(0), QPointF(150, static_cast<double>((0.5f - 0.4f) / 0.5f * 100.0f)));
    const TStringGrid& g = *form->sgBark;
    EXPECT_EQ(g.colCount(), 4);
    // Column 0 holds the row labels and column 1 the total, so species group n is found in column
    // n + 1.
    EXPECT_EQ(g.rowTexts(0).mid(1, 3), (QStringList{"Totalt", "Tall", "Gran"}));
    EXPECT_EQ(g.colTexts(0).mid(1, 3), (QStringList{"Volym, m3fub ", "Volym, m3fpb ", "Barkandel, % "}));
    // Tall 0.66 / 0.75 (12 %), Gran 0.4 / 0.5 (20 %), total 1.06 / 1.25 (15.2 %; 12.5 rounds to even).
    EXPECT_EQ(g.colTexts(1).mid(1, 3), (QStringList{"1.1", "1.2", "15.2"}));
    EXPECT_EQ(g.colTexts(2).mid(1, 3), (QStringList{"0.7", "0.8", "12"}));
    EXPECT_EQ(g.colTexts(3).mid(1, 3), (QStringList{"0.4", "0.5", "20"}));
    EXPECT_EQ(form->memoLoggBark->lines(),
              (QStringList{"Stem with butt bark thickness 0 mm. StemKey: 11  LogKey: 2  MultiTree: False",
                           "Stem with mid bark thickness 0 mm. StemKey: 22  LogKey: 7  MultiTree: True"}));
}

TEST_F(BarkShare, LogTypeAndSpeciesSelections)
{
    SetLanguage(false);
    auto form = Window();
    // The first log of each stem remains: LogKey 1 for Tall and LogKey 7 for Gran. Tall's volumes
    // are then 0.22 and 0.25, both written as 0.2 because 0.25 rounds to even.
    form->RadioGroup1->setItemIndex(1);  // butt logs; runs the handler
    EXPECT_EQ(Series(*form, 1)->count(), 1);
    EXPECT_EQ(Series(*form, 1)->at(0).x(), 200);
    EXPECT_EQ(form->sgBark->colTexts(2).mid(1, 3), (QStringList{"0.2", "0.2", "12"}));
    EXPECT_EQ(form->sgBark->cell(0, 3), "Bark prop, % ");
    // Of the two logs without bark, Gran's is first in its stem and Tall's LogKey 2 is not, so one
    // line is left.
    EXPECT_EQ(form->memoLoggBark->lines().size(), 1);
    form->RadioGroup1->setItemIndex(2);  // the other logs
    EXPECT_EQ(Series(*form, 1)->count(), 2);
    EXPECT_EQ(Series(*form, 2)->count(), 0);
    // Gran has no other logs: 0, 0 and 0.
    EXPECT_EQ(form->sgBark->colTexts(3).mid(1, 3), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(form->memoLoggBark->lines(),
              QStringList{"Stem with butt bark thickness 0 mm. StemKey: 11  LogKey: 2  MultiTree: False"});
    // Species item 2 plots only Gran, but the table still sums every species.
    form->RadioGroup1->setItemIndex(0);
    form->CombobBarkTrsl->setItemIndex(2);
    form->CombobBarkTrslChange();
    EXPECT_EQ(Series(*form, 1)->count(), 0);
    EXPECT_EQ(Series(*form, 2)->count(), 1);
    EXPECT_EQ(form->sgBark->colTexts(2).mid(1, 3), (QStringList{"0.7", "0.8", "12"}));
}

} // namespace
