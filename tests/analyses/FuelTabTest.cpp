// The fuel tab of a window with a real file: what the forecasts show.
#include "analyses/FuelForecast.h"
#include "core/ChildChart.h"
#include "core/ChildTestSupport.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QAreaSeries>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {
class FuelTab : public ChildFixture {};
QString U(const char* s) { return QString::fromUtf8(s); }
} // namespace

TEST_F(FuelTab, ForecastsOfARealFileOnTheGridsMapsAndHistograms)
{
    SetLanguage(true);
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    const TStringGrid& u = *form->sgUttag;
    EXPECT_EQ(u.rowCount(), 8);
    EXPECT_EQ(u.colCount(), int(form->machine.spGrDef.size()) + 2);
    EXPECT_EQ(u.cell(1, 0), U("Totalt"));
    EXPECT_EQ(u.cell(0, 1), U("Torrvikt (ton)"));
    EXPECT_EQ(u.cell(2, 0), form->machine.spGrDef[0].spGrName);
    EXPECT_EQ(form->sgStubbe->cell(0, 1), U("Antal (st)"));
    EXPECT_EQ(form->GroupBox9->title(), U("Min. DBH för stubb-brytning"));

    int placed = 0;
    for (const TStem& s : form->machine.stem)
        placed += s.stemCoord.SW99X > 0 && s.stemCoord.SW99Y > 0;
    ASSERT_GT(placed, 0);
    const TMapBubbleSeries* stems = form->chartGrot->findBubbles(U("serGrot"));
    ASSERT_NE(stems, nullptr);
    EXPECT_EQ(stems->count(), placed);  // "Totalt (avverkat)": every one green
    for (int i = 0; i < stems->count(); ++i)
        EXPECT_EQ(stems->colorAt(i), kFuelIncluded);
    ASSERT_NE(form->chartStubbe->findBubbles(U("serStubbe")), nullptr);
    EXPECT_EQ(form->chartStubbe->findBubbles(U("serStubbe"))->count(), placed);
    EXPECT_TRUE(form->lblStubbAreal->text().startsWith(U("Stubbareal")) || form->machine.areal.areal <= 0);

    auto* bars = qobject_cast<QAreaSeries*>(form->chartStubbeAntal->namedSeries(U("serStubbeAntal")));
    ASSERT_NE(bars, nullptr);
    EXPECT_GT(bars->upperSeries()->count(), 0);
    auto* mark = qobject_cast<QLineSeries*>(form->chartStubbeAntal->namedSeries(U("serStubbeAntalMark")));
    ASSERT_NE(mark, nullptr);
    EXPECT_DOUBLE_EQ(mark->at(0).x(), 25);
    EXPECT_DOUBLE_EQ(form->chartStubbeAntal->bottomAxis()->max(), 60);

    // Enter in an emptied minimum diameter puts back 250.
    form->edStubbdiam1->setText(QString());
    QChar enter(13);
    form->edStubbdiam1KeyPress(form->edStubbdiam1, enter);
    EXPECT_EQ(form->edStubbdiam1->text(), U("250"));
    EXPECT_EQ(enter, QChar(0));
    // Another trigger with an empty field: a message, the table kept.
    const QString before = form->sgStubbe->cell(1, 1);
    form->edStubbdiam1->setText(QString());
    form->ShowStumpForecast();
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(form->sgStubbe->cell(1, 1), before);
}

TEST_F(FuelTab, SpeciesListAllItemEnablesAndChecksTheSpecies)
{
    SetLanguage(true);
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    TCheckListBox& l = *form->clbTrsl;
    ASSERT_GT(l.count(), 1);
    EXPECT_FALSE(l.itemEnabled(1));
    l.setChecked(1, false);
    l.setItemIndex(0);
    l.setChecked(0, false);
    form->clbTrslClickCheck();
    EXPECT_TRUE(l.itemEnabled(1));
    EXPECT_FALSE(l.checked(1));  // current marks kept
    l.setItemIndex(0);
    l.setChecked(0, true);
    form->clbTrslClickCheck();
    EXPECT_FALSE(l.itemEnabled(1));
    EXPECT_TRUE(l.checked(1));
}
