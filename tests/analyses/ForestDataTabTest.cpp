// The forest-data tab on real files: what it shows is what the computations
// return, and its handlers recompute.
#include "analyses/ForestDataTab.h"
#include "analyses/MapFixture.h"
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/ChildTestSupport.h"
#include "core/MachineJson.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QAreaSeries>
#include <QKeyEvent>
#include <QLabel>
#include <QChart>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>

using namespace stemlyx;

namespace {

class ForestDataTab : public stemlyx::testing::ChildFixture {};

QStringList GridRow(const TStringGrid* g, int row)
{
    QStringList r;
    for (int c = 0; c < g->colCount(); ++c)
        r << g->cell(c, row);
    return r;
}

// Bar tops of a numeric-x bar series (four points per bar).
QList<QPointF> BarTops(QAbstractSeries* s)
{
    QList<QPointF> out;
    auto* a = qobject_cast<QAreaSeries*>(s);
    if (!a)
        return out;
    const QList<QPointF> up = a->upperSeries()->points();
    const QList<QPointF> low = a->lowerSeries()->points();
    for (qsizetype i = 0; i + 3 < up.size(); i += 4)
        out << QPointF((up[i].x() + up[i + 2].x()) / 2, up[i + 1].y() - low[i + 1].y());
    return out;
}

const char* const kFiles[] = {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                              "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"};

} // namespace

TEST_F(ForestDataTab, ShowsTheComputedResultsOnRealFiles)
{
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        auto form = Open(DataFile(name));
        ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        const TForestDataResults& r = ForestDataResults(*form);
        const TRemovalSummary again =
            ComputeRemovalSummary(form->machine, ForestDataKeys(*form), RemovalOptions(*form));
        for (int row = 0; row < 10; ++row)
            EXPECT_EQ(GridRow(form->sgUttSum, row), again.cells.rowTexts(row));
        EXPECT_EQ(form->sgUttSum->cell(1, 1), QString::number(form->machine.stem.size()));
        const QList<QPointF> counts = BarTops(form->chartUttag->namedSeries("serUttAntal"));
        ASSERT_EQ(counts.size(), 31);
        EXPECT_EQ(counts.back().x(), 61);
        double n = 0;
        for (const QPointF& p : counts)
            n += p.y();
        EXPECT_EQ(n, form->machine.stem.size());
        EXPECT_TRUE(form->chartUttag->namedSeries("serUttAntal")->isVisible());
        EXPECT_EQ(form->sgSammanslagna->rowCount(), static_cast<int>(r.removalCharts.joinedRows.size()));
        EXPECT_EQ(form->sgTreeHeight->rowCount(), static_cast<int>(form->machine.stem.size()) + 1);
        EXPECT_EQ(form->FlowPanelUtt->findChildren<TCheckBox*>().size(), static_cast<qsizetype>(form->machine.prodDef.size()));
        EXPECT_TRUE(form->rbSlutavv->isChecked());
        EXPECT_EQ(form->ComboUttProc->items(), QStringList({"100", "90", "80", "70"}));
        EXPECT_EQ(form->ComboAlder->itemIndex(), 10);
        EXPECT_EQ(form->ComboAlder->text(), "100");
        // The prognosis shows only with an area.
        EXPECT_EQ(r.prognosis.shown, form->machine.areal.areal > 0);
        if (!r.prognosis.shown) {
            EXPECT_TRUE(form->sgKvar->cell(1, 1).isEmpty());
            EXPECT_TRUE(form->Memo5->text().isEmpty());
            // The height curve still shows its axes.
            EXPECT_EQ(form->chartHojdkurva->leftAxis()->titleText(), QString::fromUtf8("Höjd (m)"));
            EXPECT_EQ(form->chartHojdkurva->leftAxis()->max(), 42);
        }
    }
}

TEST_F(ForestDataTab, PrognosisWithAnAreaAndTheHarvestTypeSwitch)
{
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    form->machine.areal.areal = 2.0;
    form->UpdatePrognosis();
    const TForestDataResults& r = ForestDataResults(*form);
    ASSERT_TRUE(r.prognosis.shown);
    EXPECT_EQ(GridRow(form->sgKvar, 1), r.prognosis.kvar.rowTexts(1));
    EXPECT_EQ(form->Memo5->lines(), r.prognosis.memo);
    EXPECT_FALSE(form->sgHojdkurva->cell(1, 3).isEmpty());
    EXPECT_EQ(form->sgHojdkurva->cell(1, 3), QString::number(r.heightCurve.pairs));
    auto* guide = qobject_cast<QScatterSeries*>(form->chartGyEfter->namedSeries("serGyEfter"));
    ASSERT_EQ(guide->count(), 1);
    EXPECT_DOUBLE_EQ(guide->at(0).y(), r.prognosis.gha);

    form->rbGallring->setChecked(true);  // thinning
    EXPECT_EQ(form->ComboUttProc->count(), 9);
    EXPECT_EQ(form->ComboUttKvot->text(), "0.8");
    EXPECT_TRUE(form->ComboUttKvot->isEnabled());
    EXPECT_FALSE(form->lblEdGyEfterMin->isHidden());
    ASSERT_TRUE(r.prognosis.shown);
    for (const QPointF& p : r.prognosis.removedLine[4])
        EXPECT_TRUE(p.y() == 0 || (p.y() >= 10 - 1e-9 && p.y() <= 90 + 1e-9));

    form->rbSlutavv->setChecked(true);
    EXPECT_EQ(form->ComboUttProc->count(), 4);
    EXPECT_TRUE(form->lblEdGyEfterMin->isHidden());
    EXPECT_TRUE(form->chartGyEfter->isHidden());
    EXPECT_FALSE(form->cbAutoGallringskvot->isChecked());

    form->machine.areal.areal = 0;  // no area: everything emptied
    form->UpdatePrognosis();
    EXPECT_TRUE(form->sgKvar->cell(1, 1).isEmpty());
    EXPECT_TRUE(form->sgHojdkurva->cell(1, 3).isEmpty());
    EXPECT_TRUE(form->Memo5->text().isEmpty());
    auto* line = qobject_cast<QLineSeries*>(form->chartKvarSt->chart()->series().last());
    EXPECT_EQ(line->count(), 0);
}

TEST_F(ForestDataTab, HandlersRecompute)
{
    auto form = Open(DataFile("HPR_V0201_SampleA_0310_20170309.hpr"));
    // Percent mode keeps the total and writes whole percentages.
    form->cbUttProcent->setChecked(true);
    EXPECT_EQ(form->sgUttSum->cell(1, 1), QString::number(form->machine.stem.size()));
    int sum = 0;
    for (int c = 2; c < form->sgUttSum->colCount(); ++c)
        sum += form->sgUttSum->cell(c, 1).toInt();
    EXPECT_NEAR(sum, 100, form->sgUttSum->colCount());
    form->cbUttProcent->setChecked(false);

    // Figure selection shows one series with its title.
    form->ComboUttFig->setItemIndex(0);
    form->ComboUttFigChange();
    EXPECT_TRUE(form->chartUttag->namedSeries("serUttHojd")->isVisible());
    EXPECT_FALSE(form->chartUttag->namedSeries("serUttAntal")->isVisible());
    EXPECT_EQ(form->chartUttag->leftAxisTitle(), QString::fromUtf8("Höjd (m)"));

    // Unchecking every defect box empties the defect rows.
    for (TCheckBox* b : form->FlowPanelUtt->findChildren<TCheckBox*>())
        b->setChecked(false);
    EXPECT_TRUE(form->machine.faultyKeys.empty());
    EXPECT_EQ(form->sgUttSum->cell(1, 6), "0");
    for (const TStem& s : form->machine.stem)
        for (const TLog& l : s.log)
            EXPECT_FALSE(l.stemdef);

    // An emptied top limit is restored on Enter.
    form->edStamfel->setText(QString());
    QChar enter(u'\r');
    form->edStamfelKeyPress(enter);
    EXPECT_EQ(form->edStamfel->text(), "150");
    EXPECT_TRUE(enter.isNull());

    // Formula edits: a comma is accepted and selects the own formula.
    form->rbTallOH->setChecked(true);
    EXPECT_DOUBLE_EQ(form->Gym, 4.60431);
    form->lblEdGyIntervall->setText("3,5");
    enter = QChar(u'\r');
    form->lblEdGymKeyPress(form->lblEdGyIntervall, enter);
    EXPECT_DOUBLE_EQ(form->GyIntervall, 3.5);
    EXPECT_TRUE(form->rbEgenOH->isChecked());
    EXPECT_EQ(form->lblEdGyIntervall->text(), "3.5");
    form->lblEdGym->setText("abc");
    enter = QChar(u'\r');
    form->lblEdGymKeyPress(form->lblEdGym, enter);
    EXPECT_EQ(form->lblEdGym->text(), "4.60431");

    // A manual maximum not above the minimum is refused.
    form->GyEfterMin = 15;
    form->GyEfterMax = 25;
    form->lblEdGyEfterMax->setText("15");
    enter = QChar(u'\r');
    form->lblEdGyEfterMaxKeyPress(form->lblEdGyEfterMax, enter);
    EXPECT_EQ(form->GyEfterMax, 25);
    EXPECT_EQ(form->lblEdGyEfterMax->text(), "25");
    form->lblEdGyEfterMax->setText("28");
    enter = QChar(u'\r');
    form->lblEdGyEfterMaxKeyPress(form->lblEdGyEfterMax, enter);
    EXPECT_EQ(form->GyEfterMax, 28);
    EXPECT_FALSE(form->rbEgenOH->isChecked());
}

TEST_F(ForestDataTab, FileWithoutTopVolumesLosesTheM3skUnit)
{
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        auto form = Open(DataFile(name));
        bool top = false;
        for (const TStem& s : form->machine.stem)
            top = top || (s.m3sob != 0 && s.forestFuel.toppvolym > 0);
        const TM3skResult& r = ForestDataResults(*form).m3sk;
        EXPECT_EQ(r.hasTopVolume, top);
        for (TComboBox* c : {form->ComboUttEnhet, form->ComboKvarEnhet, form->ComboShpStamPktEnhet,
                             form->ComboShpStamKvEnhet}) {
            EXPECT_EQ(c->count(), top ? 3 : 2);
            EXPECT_EQ(c->itemIndex(), 0);
        }
        if (!top) {
            EXPECT_TRUE(form->Memo6->text().contains(QString::fromUtf8("Volym m3sk har inte beräknats")));
            for (const TStem& s : form->machine.stem)
                EXPECT_EQ(s.m3sk, s.m3sob);
        }
        // A second refresh (as after a delimiting confirmation) removes nothing more.
        form->RefreshForestData();
        EXPECT_EQ(form->ComboUttEnhet->count(), top ? 3 : 2);
        EXPECT_EQ(form->FlowPanelUtt->findChildren<TCheckBox*>().size(),
                  static_cast<qsizetype>(form->machine.prodDef.size()));
        EXPECT_EQ(form->chartKvarSt->chart()->series().size(),
                  static_cast<qsizetype>(form->machine.spGrDef.size()) + 1);
    }
}

TEST_F(ForestDataTab, UpperHeightRowsSurviveTheSummaryAndSteerThePresets)
{
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    // Rows 10 and 11 belong to the site-index map.
    form->sgUttSum->setCell(1, 10, "T24");
    form->sgUttSum->setCell(1, 11, "20");
    form->cbUttHa->setChecked(true);
    EXPECT_EQ(form->sgUttSum->cell(1, 10), "T24");
    EXPECT_EQ(form->sgUttSum->cell(1, 11), "20");
    form->lblEdGyEfterMin->setText("15");
    form->rbTallOH->setChecked(true);
    EXPECT_EQ(form->GyEfterMin, 18);
    EXPECT_EQ(form->GyEfterMax, 23);
    EXPECT_EQ(form->lblEdGyEfterMax->text(), "23");
    form->sgUttSum->setCell(1, 11, "24");
    form->rbGranOH->setChecked(true);
    EXPECT_EQ(form->GyEfterMin, 25);
    EXPECT_EQ(form->GyEfterMax, 30);
    EXPECT_EQ(form->lblEdGym->text(), "0.93604");
    // An upper height that is no number leaves the limits.
    form->sgUttSum->setCell(1, 11, "x");
    form->rbTallOH->setChecked(true);
    EXPECT_EQ(form->GyEfterMax, 30);
    EXPECT_DOUBLE_EQ(form->Gym, 4.60431);
}

TEST_F(ForestDataTab, EnglishTexts)
{
    SetLanguage(false);
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    EXPECT_EQ(form->sgUttSum->cell(1, 0), "Total");
    EXPECT_EQ(form->sgUttSum->cell(0, 1), "No of stems");
    EXPECT_EQ(form->sgTreeHeight->cell(2, 0), "Height");
    form->machine.areal.areal = 1;
    form->UpdatePrognosis();
    EXPECT_EQ(form->sgKvar->cell(1, 0), "Prognosis before harvesting");
}

namespace {

// Enter typed into an edit, as the user does it (refused by a disabled edit).
void PressEnter(QWidget* edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit, &press);
}

// Geometry of a control in the coordinates of `page`.
QRect On(QWidget* page, QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); }

} // namespace

TEST_F(ForestDataTab, SettingsPageLimitsUsableWithoutSiteIndexAndLaidOutInPairs)
{
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    ASSERT_TRUE(form->machine.SI.isEmpty());
    form->resize(1600, 1000);
    form->show();
    form->PageControl1->setCurrentWidget(form->TabSheet10);
    form->PageControl7->setCurrentWidget(form->TabSheet2);
    form->PageControl9->setCurrentWidget(form->TabSheet21);
    form->rbGallring->setChecked(true);
    QApplication::processEvents();

    // The formula needs an upper height; the limits do not.
    EXPECT_FALSE(form->CategoryPanelGroup2->isEnabled());
    for (TLabeledEdit* e : {form->lblEdGyEfterMin, form->lblEdGyEfterMax}) {
        EXPECT_TRUE(e->isVisible());
        EXPECT_TRUE(e->edit()->isEnabled());
        EXPECT_FALSE(form->CategoryPanelGroup2->isAncestorOf(e));
    }
    form->lblEdGyEfterMin->setText("12");
    PressEnter(form->lblEdGyEfterMin->edit());
    EXPECT_EQ(form->GyEfterMin, 12);
    form->lblEdGyEfterMax->setText("21");
    PressEnter(form->lblEdGyEfterMax->edit());
    EXPECT_EQ(form->GyEfterMax, 21);
    EXPECT_EQ(ForestDataResults(*form).thinningGuide.lower.value(0).y(), 12);

    // Each label stands just before its control, on the same line.
    QWidget* page = form->TabSheet21;
    const std::pair<QWidget*, QWidget*> pairs[] = {{form->lblAlder, form->ComboAlder},
                                                   {form->lblUttKvot, form->ComboUttKvot},
                                                   {form->lblUttProc, form->ComboUttProc},
                                                   {form->lblGyEfterMax, form->lblEdGyEfterMax->edit()},
                                                   {form->lblGyEfterMin, form->lblEdGyEfterMin->edit()}};
    for (const auto& [label, control] : pairs) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QRect l = On(page, label), c = On(page, control);
        EXPECT_LT(l.right(), c.left());
        EXPECT_LT(c.left() - l.right(), 80);
        EXPECT_LE(std::abs(l.center().y() - c.center().y()), 6);
    }
    // The unit follows its limit edit; max above min; the formula group below them.
    const QRect edMin = On(page, form->lblEdGyEfterMin->edit());
    const QRect unit = On(page, form->lblEdGyEfterMin->editLabel());
    EXPECT_EQ(form->lblEdGyEfterMin->editLabel()->text(), "m2/ha");
    EXPECT_LT(edMin.right(), unit.left());
    EXPECT_LE(std::abs(edMin.center().y() - unit.center().y()), 6);
    EXPECT_LT(On(page, form->lblGyEfterMax).top(), On(page, form->lblGyEfterMin).top());
    EXPECT_LT(On(page, form->lblGyEfterMin).bottom(), On(page, form->CategoryPanelGroup2).top());

    // The area of the prognosis is shown on the prognosis tab.
    EXPECT_TRUE(form->TabSheet2->isAncestorOf(form->lblPrognosAreal));
    EXPECT_FALSE(form->TabSheet36->isAncestorOf(form->lblPrognosAreal));
    EXPECT_TRUE(form->lblPrognosAreal->isVisible());
    EXPECT_TRUE(form->lblPrognosAreal->text().contains(QString::fromUtf8("Areal för nyckeltal: ")));
}

// A file with a site index: the thinning limits follow the upper height also
// while an age is chosen, and a final felling is not reported within them.
TEST_F(ForestDataTab, UpperHeightKnownWithAnAgeChosenGivesTheLimits)
{
    using namespace stemlyx::testing;
    TChildForm f;
    f.InitComboBoxes();
    TMachine& m = f.machine;
    for (const char* n : {"Tall", "Gran"}) {
        TSpGrDef d;
        d.spGrName = QString::fromUtf8(n);
        m.spGrDef.push_back(d);
    }
    for (int i = 0; i < 6; ++i) {
        TStem s = PlacedStem(1, kE0 + 7 * i, kN0 + 5 + 3 * i, 0.3);
        s.dbh = 240 + 10 * i;
        s.m3sob = 0.35;
        s.forestFuel.tradhojd = 20;
        s.forestFuel.ovrehojd = "T20";
        s.stemKey = i + 1;
        m.stem.push_back(s);
    }
    Finish(m);
    f.spGrIndexDict = {{1, 0}, {2, 1}};
    SetUpMaps(f);
    f.RefreshMaps();
    m.areal.areal = 2.5;
    f.RefreshForestData();

    ASSERT_TRUE(f.machine.SI.startsWith(u'T'));
    ASSERT_GE(f.ComboAlderSI->itemIndex(), 0);  // age 100 chosen
    EXPECT_EQ(f.sgUttSum->cell(1, 10), f.machine.SI);
    EXPECT_EQ(f.sgUttSum->cell(1, 11), "20");
    // Pine preset at 20 m: 18..23.
    EXPECT_TRUE(f.rbTallOH->isChecked());
    EXPECT_EQ(f.GyEfterMin, 18);
    EXPECT_EQ(f.GyEfterMax, 23);
    // The final felling leaves 0 m2/ha, which is outside them.
    ASSERT_TRUE(f.rbSlutavv->isChecked());
    EXPECT_FALSE(ForestDataResults(f).prognosis.withinLimits);
    EXPECT_FALSE(f.Memo5->text().contains(QString::fromUtf8("inom angivna gränser"))) << f.Memo5->text().toStdString();
    // Another age changes the site index only, not the upper height.
    f.ComboAlderSI->setItemIndex(14);  // 80
    f.ShowSiteIndexMap();
    EXPECT_EQ(f.sgUttSum->cell(1, 11), "20");
}

TEST_F(ForestDataTab, NoMissingM3skNoteWhereM3skIsOffered)
{
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        auto form = Open(DataFile(name));
        if (form->ComboUttEnhet->count() == 3)
            EXPECT_FALSE(form->Memo6->text().contains(QString::fromUtf8("m3sk har inte beräknats")));
        else
            EXPECT_TRUE(form->Memo6->text().contains(QString::fromUtf8("m3sk har inte beräknats")));
    }
}

namespace {

// Everything the tree-height page shows: its grid and its point series.
QStringList TreeHeightPage(TChildForm& f)
{
    QStringList out{f.ChartHeightCurve->title()};
    for (int r = 0; r < f.sgTreeHeight->rowCount(); ++r)
        out << GridRow(f.sgTreeHeight, r).join(u'|');
    for (int i = 0; i < 4; ++i) {
        // A chart not filled yet has no series.
        auto* s = qobject_cast<QXYSeries*>(f.ChartHeightCurve->namedSeries(QStringLiteral("serHeight%1").arg(i)));
        if (!s) {
            out << QString();
            continue;
        }
        QString line = s->name() + ":";
        for (const QPointF& p : s->points())
            line += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
        out << line;
    }
    return out;
}

void ShowPage(QWidget* page)
{
    for (QWidget* c = page; c && c->parentWidget(); c = c->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(c->parentWidget() ? c->parentWidget()->parentWidget() : nullptr))
            if (tabs->indexOf(c) >= 0)
                tabs->setCurrentWidget(c);
}

} // namespace

// A window made to be shown leaves the tree heights to their page's first
// show (or to the call that asks for them); what the page then shows is what
// a window filled at once shows, after the opening and after a delimiting.
TEST_F(ForestDataTab, TreeHeightsOfAShownWindowWaitForTheirPage)
{
    const QString path = DataFile("HPR_V0300_SampleB_020125_20210211.hpr");
    const QStringList atOnce = TreeHeightPage(*Open(path));
    ASSERT_GT(atOnce.size(), 3);

    for (const bool byShow : {true, false}) {
        SCOPED_TRACE(byShow ? "page shown" : "asked for");
        std::unique_ptr<TChildForm> form = OpenShown(path);
        ASSERT_TRUE(form->creationError.isEmpty());
        EXPECT_TRUE(form->treeHeightsWaiting);
        EXPECT_NE(TreeHeightPage(*form), atOnce);
        form->resize(900, 700);
        form->show();
        QApplication::processEvents();
        EXPECT_TRUE(form->treeHeightsWaiting);
        if (byShow)
            ShowPage(form->TabSheet61);
        else
            form->EnsureTreeHeights();
        EXPECT_FALSE(form->treeHeightsWaiting);
        EXPECT_EQ(TreeHeightPage(*form), atOnce);

        // A refresh while the page is on screen fills at once; one while it
        // is hidden waits again and gives the same page.
        ShowPage(form->TabSheet61);
        form->RefreshAll();
        EXPECT_FALSE(form->treeHeightsWaiting);
        EXPECT_EQ(TreeHeightPage(*form), atOnce);
        form->PageControl1->setCurrentWidget(form->TabSheet36);
        ASSERT_FALSE(form->TabSheet61->isVisible());
        form->RefreshAll();
        EXPECT_TRUE(form->treeHeightsWaiting);
        ShowPage(form->TabSheet61);
        EXPECT_FALSE(form->treeHeightsWaiting);
        EXPECT_EQ(TreeHeightPage(*form), atOnce);
    }
}

// What a page shows as text: its grids' rows, its charts' points, its
// pictures' bits and its check boxes.
QStringList PageTexts(QWidget* page)
{
    QStringList out;
    for (const TStringGrid* g : page->findChildren<TStringGrid*>())
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->objectName() + ": " + GridRow(g, r).join(u'|');
    auto points = [&](const QString& name, const QXYSeries* s) {
        QString line = name + ":";
        for (const QPointF& p : s->points())
            line += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
        out << line;
    };
    for (const TChart* c : page->findChildren<TChart*>())
        for (QAbstractSeries* s : c->chart()->series()) {
            const QString name = c->objectName() + "/" + s->name();
            if (auto* xy = qobject_cast<QXYSeries*>(s))
                points(name, xy);
            else if (auto* a = qobject_cast<QAreaSeries*>(s))
                points(name, a->upperSeries());
        }
    for (const QLabel* l : page->findChildren<QLabel*>()) {
        const QImage img = l->pixmap().toImage();
        if (!img.isNull())
            out << l->objectName() + ": " +
                       QString::number(qHash(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes())));
    }
    for (const QCheckBox* b : page->findChildren<QCheckBox*>())
        out << b->objectName() + ": " + b->text() + (b->isChecked() ? " x" : "");
    // Showing a page raises it among its siblings: the controls in name order.
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return a.section(u':', 0, 0) < b.section(u':', 0, 0); });
    return out;
}

// The summaries, maps and forest-data pages of a window made to be shown
// fill on their first show, or when an export asks for them, and then show
// and leave in the machine what a window filled at once does.
TEST_F(ForestDataTab, PagesOfAShownWindowWaitForTheirFirstShow)
{
    const QString path = DataFile("HPR_V0300_SampleB_020125_20210211.hpr");
    std::unique_ptr<TChildForm> atOnce = Open(path);
    ASSERT_TRUE(atOnce->creationError.isEmpty());
    auto pages = [](TChildForm& f) {
        return std::vector<QWidget*>{f.TabSheet4,  f.TabSheet20, f.TabSheet52, f.TabSheet39, f.TabSheet62, f.TabSheet2,
                                     f.TabSheet23, f.TabSheet60, f.TabSheet29, f.TabSheet31, f.TabSheet32};
    };
    for (const bool byShow : {true, false}) {
        SCOPED_TRACE(byShow ? "pages shown" : "asked for");
        std::unique_ptr<TChildForm> form = OpenShown(path);
        ASSERT_TRUE(form->creationError.isEmpty());
        form->resize(900, 700);
        form->show();
        QApplication::processEvents();
        const std::vector<QWidget*> mine = pages(*form), theirs = pages(*atOnce);
        for (std::size_t k = 0; k < mine.size(); ++k) {
            SCOPED_TRACE(mine[k]->objectName().toStdString());
            EXPECT_EQ(form->FillIsWaiting(mine[k]), !mine[k]->isVisible());
        }
        ASSERT_FALSE(form->TabSheet39->isVisible());
        EXPECT_NE(PageTexts(form->TabSheet39), PageTexts(atOnce->TabSheet39));
        if (!byShow) {
            form->EnsureWaitingFills();
            EXPECT_EQ(MachineToJson(form->machine), MachineToJson(atOnce->machine));
        }
        for (std::size_t k = 0; k < mine.size(); ++k) {
            SCOPED_TRACE(mine[k]->objectName().toStdString());
            if (!byShow) {
                EXPECT_FALSE(form->FillIsWaiting(mine[k]));
            }
            ShowPage(mine[k]);
            EXPECT_FALSE(form->FillIsWaiting(mine[k]));
            // A chart on a page within waits in turn for its own page.
            int waited = 0;
            for (TChart* c : mine[k]->findChildren<TChart*>()) {
                if (c->fillWaiting()) {
                    EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString();
                    ++waited;
                }
                ShowPage(c);
                EXPECT_FALSE(c->fillWaiting()) << c->objectName().toStdString();
            }
            if (byShow && mine[k] == form->TabSheet2)
                EXPECT_GT(waited, 0);
            EXPECT_EQ(PageTexts(mine[k]), PageTexts(theirs[k]));
        }
        form->EnsureWaitingFills(); // the fuel page was not shown
        EXPECT_EQ(MachineToJson(form->machine), MachineToJson(atOnce->machine));
    }
}

// Each row of the tree-height grid is its stem's: key, diameter and height
// (the module's height, or the diameter vector's length), on real files.
TEST_F(ForestDataTab, TreeHeightRowsAreTheirStems)
{
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        auto form = Open(DataFile(name));
        const TTreeHeights t = ComputeTreeHeights(form->machine, ForestDataKeys(*form), true);
        const std::vector<TStem>& stems = form->machine.stem;
        ASSERT_EQ(t.cells.rows, static_cast<int>(stems.size()) + 1);
        int withHeight = 0;
        for (size_t i = 0; i < stems.size(); ++i) {
            const TStem& s = stems[i];
            const int row = static_cast<int>(i) + 1;
            EXPECT_EQ(t.cells.cell(0, row), QString::number(s.stemKey));
            if (s.forestFuel.tradhojd > 0) {
                ++withHeight;
                EXPECT_EQ(t.cells.cell(1, row), QString::number(s.dbh));
                EXPECT_EQ(t.cells.cell(2, row), FloatToStr(s.forestFuel.tradhojd));
            } else if (s.diaVector.size() > 10) {
                EXPECT_EQ(t.cells.cell(1, row), QString::number(s.dbh));
                EXPECT_EQ(t.cells.cell(2, row), QString::number(s.diaVector.size() * 10));
            } else {
                EXPECT_TRUE(t.cells.cell(1, row).isEmpty());
            }
        }
        EXPECT_GT(withHeight, 0);
    }
}

// A large object's tree heights are made in parts: the rows and the points
// stay in stem order, as the stems repeated one by one give them.
TEST_F(ForestDataTab, TreeHeightsOfALargeObjectKeepStemOrder)
{
    auto form = Open(DataFile("HPR_V0303_SampleA_031900_20200320_MTPS.hpr"));
    const TForestDataKeys keys = ForestDataKeys(*form);
    const TMachine& small = form->machine;
    const size_t n = small.stem.size();
    ASSERT_GT(n, 0u);
    TMachine big = small;
    big.stem.clear();
    const size_t copies = 30000 / n + 1;
    for (size_t c = 0; c < copies; ++c)
        for (size_t i = 0; i < n; ++i) {
            TStem s = small.stem[i];
            s.stemKey = static_cast<int>(c * n + i + 1);
            s.dbh += static_cast<int>(c % 7);
            big.stem.push_back(std::move(s));
        }
    const TTreeHeights one = ComputeTreeHeights(small, keys, false);
    const TTreeHeights all = ComputeTreeHeights(big, keys, false);
    EXPECT_EQ(all.title, one.title);
    EXPECT_EQ(all.seriesTitle, one.seriesTitle);
    ASSERT_EQ(all.cells.rows, static_cast<int>(big.stem.size()) + 1);
    for (size_t ser = 0; ser < 4; ++ser) {
        QList<QPointF> expected;
        for (size_t c = 0; c < copies; ++c)
            for (const QPointF& p : one.series[ser])
                expected << QPointF(p.x() + static_cast<double>(c % 7), p.y());
        EXPECT_EQ(all.series[ser], expected) << ser;
    }
    for (size_t i = 0; i < big.stem.size(); ++i) {
        const int row = static_cast<int>(i) + 1, from = static_cast<int>(i % n) + 1;
        ASSERT_EQ(all.cells.cell(0, row), QString::number(i + 1));
        ASSERT_EQ(all.cells.cell(1, row).isEmpty(), one.cells.cell(1, from).isEmpty()) << row;
        if (!one.cells.cell(1, from).isEmpty())
            ASSERT_EQ(all.cells.cell(1, row), QString::number(big.stem[i].dbh)) << row;
        ASSERT_EQ(all.cells.cell(2, row), one.cells.cell(2, from)) << row;
        ASSERT_EQ(all.cells.cell(3, row), one.cells.cell(3, from)) << row;
    }
}

TEST_F(ForestDataTab, RemovalAxisOfAnInfiniteVolumeStaysWithinTheFiniteFigures)
{
    // One stem whose volumes add up beyond the largest real: its bars are not
    // drawn, and the left axis follows the figures that are.
    auto form = Open(DataFile("infinite_volume_3_0.hpr"));
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    ASSERT_FALSE(std::isfinite(form->machine.stem.at(0).m3sub));
    const char* const volumeSeries[] = {"serUttm3fub", "serUttm3fpb", "serUttm3sk", "serUttFelm3fub", "serUttFelm3fpb"};
    for (int fig = 0; fig < form->ComboUttFig->count(); ++fig)
        for (int unit = 0; unit < form->ComboUttEnhet->count(); ++unit) {
            SCOPED_TRACE(std::to_string(fig) + "/" + std::to_string(unit));
            form->ComboUttEnhet->setItemIndex(unit);
            form->ComboUttFig->setItemIndex(fig);
            form->ComboUttFigChange();
            // The largest finite bar of the series shown.
            double finite = 0;
            bool shown = false;
            for (const char* name : volumeSeries) {
                QAbstractSeries* s = form->chartUttag->namedSeries(QLatin1String(name));
                if (!s || !s->isVisible())
                    continue;
                shown = true;
                for (const QPointF& p : BarTops(s))
                    if (std::isfinite(p.y()))
                        finite = std::max(finite, p.y());
            }
            const QValueAxis* left = form->chartUttag->leftAxis();
            EXPECT_LT(left->max(), 1e6) << left->max();
            if (shown) {
                EXPECT_EQ(left->min(), 0);
                EXPECT_LE(left->max(), std::max(1.0, std::ceil(finite)));
                EXPECT_GE(left->max(), finite);
            }
        }
}
