// The fuel tab of a window with a real file: what the forecasts show.
#include "analyses/FuelForecast.h"
#include "analyses/MapFixture.h"
#include "core/ChildChart.h"
#include "core/ChildTestSupport.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QAreaSeries>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QTabWidget>
#include <QValueAxis>

#include <functional>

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

namespace {

void Type(QWidget* edit, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

void PressEnter(QWidget* edit)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit, &press);
}

} // namespace

// A window over six placed stems of two species, 200 to 450 mm, with
// residues and stumps; every other stem adapted for fuel; 40 m apart, so
// that each stands in a cell of its own.
std::unique_ptr<TChildForm> FuelWindow()
{
    auto f = std::make_unique<TChildForm>();
    f->InitComboBoxes();
    TMachine& m = f->machine;
    for (const char* n : {"Tall", "Gran"}) {
        TSpGrDef d;
        d.spGrName = QString::fromUtf8(n);
        m.spGrDef.push_back(d);
    }
    for (int i = 0; i < 6; ++i) {
        TStem s = PlacedStem(1 + i % 2, kE0 + 40 * i, kN0 + 10, 0.4);
        s.stemKey = i + 1;
        s.dbh = 200 + 50 * i;
        s.m3sob = 0.45;
        s.bioAdapt = i % 2 ? 3 : 0;
        s.forestFuel.grotKgTS = 300;
        s.forestFuel.grotKg = 600;
        s.forestFuel.stubbeKgTS = 400;
        s.forestFuel.stubbeKg = 800;
        m.stem.push_back(s);
    }
    Finish(m);
    m.inhamtArr = {1.0, 1.0};
    f->spGrIndexDict = {{1, 0}, {2, 1}};
    SetUpMaps(*f);
    f->RefreshMaps();
    m.areal.areal = 1.5;
    f->RefreshFuelForecasts();
    f->RefreshForestData();
    return f;
}

// The two stump limits: digits only, Enter recomputes what each one steers
// and an empty field gets 250 back.
TEST_F(FuelTab, StumpLimitEditsTakeDigitsAndActOnEnter)
{
    SetLanguage(true);
    auto form = FuelWindow();
    struct Case {
        TEdit* edit;
        std::function<QString()> figure;  // what the limit steers
        QString at250, at900;
    };
    // Stems above 250 mm: 300, 350, 400 and 450 mm, 4 x 400 kg.
    const Case cases[] = {
        {form->edStubbdiam2, [&] { return form->sgUttSum->cell(1, 5); }, "1.6", "0"},  // "Stubbar (ton ts)"
        {form->edStubbdiam1, [&] { return form->sgStubbe->cell(1, 1); }, "4 (67%)", "0 (0%)"},  // "Antal (st)"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        EXPECT_EQ(c.figure(), c.at250);
        c.edit->clear();
        Type(c.edit, "9x0 0");
        EXPECT_EQ(c.edit->text(), "900");
        PressEnter(c.edit);
        EXPECT_EQ(c.figure(), c.at900);
        c.edit->clear();
        PressEnter(c.edit);
        EXPECT_EQ(c.edit->text(), "250");
        EXPECT_EQ(c.figure(), c.at250);
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

// A change of the residue selection refreshes the forwarding-support cell
// map as well: it then shows what a fresh drawing shows.
TEST_F(FuelTab, ResidueSelectionRefreshesTheCellMap)
{
    SetLanguage(true);
    auto form = FuelWindow();
    auto cells = [&] {
        const TMapBubbleSeries* s = form->chartGrotInt->findBubbles(U("serGrotInt"));
        return s ? std::make_pair(s->x, s->colors) : std::make_pair(std::vector<double>{}, std::vector<TMapColor>{});
    };
    const auto total = cells();
    EXPECT_EQ(total.first.size(), 6u);
    for (int item : {1, 2, 0}) {
        SCOPED_TRACE(item);
        form->ComboGrotUrval->setItemIndex(item);
        emit form->ComboGrotUrval->activated(item);  // as the user's choice
        const auto shown = cells();
        EXPECT_EQ(shown.first.size(), item == 0 ? 6u : 3u);  // fuel-adapted stems only
        form->ShowCellMaps();
        EXPECT_EQ(shown, cells());
    }
}

namespace {

QStringList GridTexts(const TStringGrid& g)
{
    QStringList out{QStringLiteral("%1x%2").arg(g.colCount()).arg(g.rowCount())};
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.rowTexts(r).join(u'|');
    return out;
}

QString SeriesText(const TMapBubbleSeries& s)
{
    QString t = s.name;
    for (int i = 0; i < s.count(); ++i)
        t += QStringLiteral(" %1,%2,%3,%4").arg(s.x[size_t(i)]).arg(s.y[size_t(i)]).arg(s.radiusAt(i)).arg(s.colorAt(i));
    return t;
}

QString OutlineText(TChart* c, const QString& name)
{
    QString t = name;
    if (auto* a = qobject_cast<QAreaSeries*>(c->namedSeries(name)))
        for (const QPointF& p : a->upperSeries()->points())
            t += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
    // With the class axis and the titles, set when the chart first shows.
    const QValueAxis* x = c->bottomAxis();
    return t + QStringLiteral(" top %1 x %2..%3 from %4 %5 / %6")
                   .arg(c->leftAxis()->max())
                   .arg(x->min())
                   .arg(x->max())
                   .arg(x->tickAnchor())
                   .arg(x->titleText(), c->leftAxis()->titleText());
}

// Everything the fuel page shows of its forecasts.
QStringList FuelPage(TChildForm& f)
{
    QStringList out;
    for (const TStringGrid* g : {f.sgUttag, f.sgTrslStamredov, f.sgStubbe})
        out << GridTexts(*g);
    out << f.lblGrotAreal->text() << f.lblStubbAreal->text() << f.GroupBox9->title()
        << QString::number(f.machine.areal.grotAreal, 'g', 17);
    for (const char* s : {"serGrot", "serGrotAreal"})
        out << SeriesText(f.chartGrot->bubbles(QLatin1String(s)));
    for (const char* s : {"serStubbe", "serStubbAreal"})
        out << SeriesText(f.chartStubbe->bubbles(QLatin1String(s)));
    // The distribution charts of a window on screen fill on their page's
    // first show: shown here, the fuel page is then shown again.
    if (f.isVisible() && f.chartStubbeAntal->fillWaiting()) {
        EXPECT_FALSE(f.chartStubbeAntal->isVisible());
        EXPECT_TRUE(f.chartStubbeVikt->fillWaiting());
        QWidget* shown = f.PageControl1->currentWidget();
        for (QWidget* c = f.TabSheet44; c && c->parentWidget(); c = c->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(c->parentWidget()->parentWidget()))
                if (tabs->indexOf(c) >= 0)
                    tabs->setCurrentWidget(c);
        EXPECT_FALSE(f.chartStubbeAntal->fillWaiting());
        EXPECT_FALSE(f.chartStubbeVikt->fillWaiting());
        f.PageControl1->setCurrentWidget(shown);
    }
    out << OutlineText(f.chartStubbeAntal, QStringLiteral("serStubbeAntal"))
        << OutlineText(f.chartStubbeVikt, QStringLiteral("serStubbeVikt"));
    return out;
}

} // namespace

// A window made to be shown leaves the forecasts to the fuel page's first
// show (or to the call that asks for them); the page then shows what a
// window filled at once shows, also after a refresh while it is hidden.
TEST_F(FuelTab, ForecastsOfAShownWindowWaitForTheirPage)
{
    const QString path = DataFile("HPR_V0300_SampleB_020125_20210211.hpr");
    const QStringList atOnce = FuelPage(*Open(path));

    for (const bool byShow : {true, false}) {
        SCOPED_TRACE(byShow ? "page shown" : "asked for");
        std::unique_ptr<TChildForm> form = OpenShown(path);
        ASSERT_TRUE(form->creationError.isEmpty());
        EXPECT_TRUE(form->fuelForecastsWaiting);
        EXPECT_NE(FuelPage(*form), atOnce);
        form->resize(900, 700);
        form->show();
        QApplication::processEvents();
        EXPECT_TRUE(form->fuelForecastsWaiting);
        if (byShow)
            form->PageControl1->setCurrentWidget(form->TabSheet8);
        else
            form->EnsureFuelForecasts();
        EXPECT_FALSE(form->fuelForecastsWaiting);
        EXPECT_EQ(FuelPage(*form), atOnce);

        form->PageControl1->setCurrentWidget(form->TabSheet36);
        form->RefreshAll();
        EXPECT_TRUE(form->fuelForecastsWaiting);
        form->PageControl1->setCurrentWidget(form->TabSheet8);
        EXPECT_FALSE(form->fuelForecastsWaiting);
        EXPECT_EQ(FuelPage(*form), atOnce);
        form->RefreshAll();
        EXPECT_FALSE(form->fuelForecastsWaiting);
        EXPECT_EQ(FuelPage(*form), atOnce);
    }
}
