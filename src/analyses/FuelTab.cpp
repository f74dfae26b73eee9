// The fuel tab: shows the residue and stump forecasts of FuelForecast.h.
#include "analyses/FuelForecast.h"
#include "common/Beside.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QAreaSeries>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

namespace stemlyx {

namespace {

// Both sides are indexed [col][row], so cells copy index for index, and the grid takes its size
// from the forecast each time.
void ShowCells(TStringGrid* grid, const TFuelGrid& cells)
{
    grid->clearAll();
    grid->setColCount(cells.cols);
    grid->setRowCount(cells.rows);
    grid->setDefaultColWidth(60);
    grid->setColWidths(0, 100);
    for (int c = 0; c < cells.cols; ++c)
        for (int r = 0; r < cells.rows; ++r)
            grid->setCell(c, r, cells.at(c, r));
}

// The name of each series picks its target on the canvas. Only points, radii, colours and labels
// are taken over, so the target's other settings, such as visible, stay as they were.
void ShowMap(TMapCanvas* chart, std::initializer_list<const TMapBubbleSeries*> series)
{
    for (const TMapBubbleSeries* s : series) {
        TMapBubbleSeries& target = chart->bubbles(s->name);
        target.x = s->x;
        target.y = s->y;
        target.radii = s->radii;
        target.colors = s->colors;
        target.labels = s->labels;
    }
    chart->changed();
}

// Bars of width 2 at the given x as one filled outline, and the mark line.
void ShowBars(TChart* chart, const QString& name, const std::vector<std::pair<double, double>>& bars, double markX,
              double top)
{
    // The series is looked up by name and created only when absent, so a later forecast replaces
    // its points instead of adding another series.
    auto* area = qobject_cast<QAreaSeries*>(chart->namedSeries(name));
    if (!area) {
        area = new QAreaSeries(new QLineSeries);
        chart->addNamedSeries(area, name, QString());
    }
    QList<QPointF> outline;
    outline.reserve(qsizetype(bars.size()) * 4);
    // Each bar gives four points and reaches 0.9 to either side of x: x 11 with height 40 runs
    // (10.1, 0), (10.1, 40), (11.9, 40), (11.9, 0). Between bars the outline follows the zero
    // line.
    for (const auto& [x, h] : bars)
        outline << QPointF(x - 0.9, 0) << QPointF(x - 0.9, h) << QPointF(x + 0.9, h) << QPointF(x + 0.9, 0);
    SetSeriesPoints(area->upperSeries(), outline);
    auto* mark = qobject_cast<QLineSeries*>(chart->namedSeries(name + QStringLiteral("Mark")));
    if (!mark) {
        mark = new QLineSeries;
        chart->addNamedSeries(mark, name + QStringLiteral("Mark"), QString());
    }
    SetSeriesPoints(mark, {QPointF(markX, 0), QPointF(markX, top)});
    // Qt attaches an axis only to a series already in a chart, so this comes after addNamedSeries.
    // Series kept from an earlier call have their axes and are passed over.
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(area), static_cast<QAbstractSeries*>(mark)}) {
        if (s->attachedAxes().isEmpty()) {
            s->attachAxis(chart->bottomAxis());
            s->attachAxis(chart->leftAxis());
        }
    }
    // Leaves 5 % of room above the highest bar, so a top of 40 gives 0 to 42. With no height at
    // all the axis runs 0 to 1, since a range of no length could not be drawn.
    SetAxisRange(chart->leftAxis(), 0, top > 0 ? top * 1.05 : 1);
}

TGrotOptions GrotOptions(const TChildForm& f)
{
    TGrotOptions o;
    o.urval = f.ComboGrotUrval->itemIndex();
    o.procent = f.cbGrotProcent->isChecked();
    o.perHa = f.cbGrotHa->isChecked();
    o.inklFallda = f.cbInklFalldasGrot->isChecked();
    o.swedish = f.ChildSwedish;
    o.markSize = f.markSize;
    return o;
}

// Reads the controls into plain values on the calling thread, so the computation that
// FillFuelForecasts starts beside it touches no widgets. The species checks keep the list's order,
// because the forecast reads them by position.
TStumpOptions StumpOptions(const TChildForm& f)
{
    TStumpOptions o;
    o.urval = f.ComboStubbUrval->itemIndex();
    for (int i = 0; i < f.clbTrsl->count(); ++i)
        o.species.push_back(f.clbTrsl->checked(i));
    o.minDbhText = f.edStubbdiam1->text();
    o.perHa = f.cbStubbeHa->isChecked();
    o.swedish = f.ChildSwedish;
    o.markSize = f.markSize;
    return o;
}

void PutGrotForecast(TChildForm& f, const TGrotForecast& r)
{
    ShowMap(f.chartGrot, {&r.serGrot, &r.serGrotAreal});
    if (r.arealKnown)
        f.lblGrotAreal->setText(r.arealLabel);
    // Set on every call, also when the label above keeps its text. This writes to the machine, so
    // no forecast may be reading it on another thread at that moment.
    f.machine.areal.grotAreal = r.grotAreal;
    ShowCells(f.sgUttag, r.uttag);
    ShowCells(f.sgTrslStamredov, r.trslStamredov);
}

void PutStumpForecast(TChildForm& f, const TStumpForecast& r)
{
    f.GroupBox9->setTitle(r.groupCaption);
    // With an unusable minimum diameter only the caption changes and the message appears; the map,
    // charts and table keep the previous forecast.
    if (!r.ok) {
        Messages().showMessage(r.error);
        return;
    }
    ShowMap(f.chartStubbe, {&r.serStubbe, &r.serStubbAreal});
    // The distribution charts are laid out when their page shows.
    f.chartStubbeAntal->fillWhenShown([chart = f.chartStubbeAntal, bars = r.antal, x = r.markX, top = r.antalMax] {
        ShowBars(chart, QStringLiteral("serStubbeAntal"), bars, x, top);
    });
    // Bars, mark and top are captured by value in both calls, because r may be gone when the page
    // is finally shown.
    f.chartStubbeVikt->fillWhenShown([chart = f.chartStubbeVikt, bars = r.vikt, x = r.markX, top = r.viktMax] {
        ShowBars(chart, QStringLiteral("serStubbeVikt"), bars, x, top);
    });
    if (r.arealKnown)
        f.lblStubbAreal->setText(r.arealLabel);
    ShowCells(f.sgStubbe, r.stubbe);
}

} // namespace

void TChildForm::WireFuelTab()
{
    // RefreshFuelForecasts calls this every time, but the handlers are set only once.
    if (fuelTabWired)
        return;
    TabSheet8->installEventFilter(this);
    fuelTabWired = true;
    ComboGrotUrval->onChange = [this] { UpdateFuel(); };
    for (TCheckBox* b : {cbGrotProcent, cbGrotHa, cbInklFalldasGrot})
        b->onClick = [this] { UpdateFuel(); };
    ComboStubbUrval->onChange = [this] { UpdateStumps(); };
    cbStubbeHa->onClick = [this] { UpdateStumps(); };
    clbTrsl->onClick = [this] { clbTrslClick(); };
    clbTrsl->onClickCheck = [this] { clbTrslClickCheck(); };
    edStubbdiam1->onKeyPress = [this](QChar& key) { edStubbdiam1KeyPress(edStubbdiam1, key); };
    edStubbdiam2->onKeyPress = [this](QChar& key) { edStubbdiam1KeyPress(edStubbdiam2, key); };
    // The titles and the class axes never change: set once, before any bars,
    // when the charts are first shown (laying out an axis' labels costs).
    const std::pair<TChart*, QString> stumpCharts[] = {{chartStubbeAntal, QStringLiteral("Antal (st)")},
                                                       {chartStubbeVikt, QStringLiteral("Torrvikt (ton)")}};
    // The chart and title are copied into the lambda, since the local array is gone if the chart
    // is first shown later.
    for (const auto& [c, left] : stumpCharts)
        c->setUpWhenShown([c = c, left = left] {
            c->setBottomAxisTitle(QStringLiteral("DBH-klass (cm)"));
            c->setLeftAxisTitle(left);
            SetWholeTickAxis(c->bottomAxis(), 0, 60, 2);
        });
}

// If the tab waits to be shown, the flag stays set and a later EnsureFuelForecasts does the work.
// Several refreshes before that cost one computation.
void TChildForm::RefreshFuelForecasts()
{
    WireFuelTab();
    fuelForecastsWaiting = true;
    if (!FillWaitsForShow(TabSheet8))
        EnsureFuelForecasts();
}

void TChildForm::EnsureFuelForecasts()
{
    if (!fuelForecastsWaiting)
        return;
    // Cleared before the fill, so a call arriving while it runs returns at once.
    fuelForecastsWaiting = false;
    FillFuelForecasts();
}

void TChildForm::FillFuelForecasts()
{
    // Both forecasts only read the machine: the stumps' is made on a thread
    // of its own meanwhile, and each is shown once both are done.
    const TStumpOptions so = StumpOptions(*this);
    // The lambda refers to so and to the form's data. That holds because so is declared first and
    // get() below waits for the result before the function returns.
    std::future<TStumpForecast> stumps =
        RunBeside([this, &so] { return ComputeStumpForecast(machine, spGrIndexDict, so); });
    const TGrotForecast grot = ComputeGrotForecast(machine, spGrIndexDict, GrotOptions(*this));
    const TStumpForecast stump = stumps.get();
    // Must come after get(): PutGrotForecast writes to the machine, which the stump forecast reads
    // until then.
    PutGrotForecast(*this, grot);
    PutStumpForecast(*this, stump);
}

void TChildForm::FillGrotForecast()
{
    PutGrotForecast(*this, ComputeGrotForecast(machine, spGrIndexDict, GrotOptions(*this)));
}

void TChildForm::ShowStumpForecast()
{
    PutStumpForecast(*this, ComputeStumpForecast(machine, spGrIndexDict, StumpOptions(*this)));
}

void TChildForm::UpdateFuel()
{
    FillGrotForecast();
    ShowCellMaps();
}

void TChildForm::UpdateStumps() { ShowStumpForecast(); }

void TChildForm::clbTrslClickCheck()
{
    const int i = clbTrsl->itemIndex();
    if (i < 0 || !clbTrsl->itemEnabled(i))
        return;
    // Row 0 stands for all species. Checking it checks and disables the other rows; unchecking it
    // enables them again but leaves them checked, to be cleared one by one.
    if (i == 0) {
        const bool all = clbTrsl->checked(0);
        for (int k = 1; k < clbTrsl->count(); ++k) {
            if (all)
                clbTrsl->setChecked(k, true);
            clbTrsl->setItemEnabled(k, !all);
        }
    }
    ShowStumpForecast();
    // With no row current, a clbTrslClick that follows returns at once and does not toggle the
    // same row back.
    clbTrsl->setItemIndex(-1);
}

// A click on a row toggles its check and then takes the same path as a click on the check box
// itself.
void TChildForm::clbTrslClick()
{
    const int i = clbTrsl->itemIndex();
    if (i < 0 || !clbTrsl->itemEnabled(i) || !clbTrsl->item(i)->isSelected())
        return;
    clbTrsl->setChecked(i, !clbTrsl->checked(i));
    clbTrslClickCheck();
}

void TChildForm::edStubbdiam1KeyPress(TEdit* sender, QChar& key)
{
    if (key != QChar(13))
        return;
    // An empty field falls back to 250, the default that TStumpOptions also has.
    if (sender->text().isEmpty())
        sender->setText(QStringLiteral("250"));
    // Zeroed through the reference, so the caller no longer finds Enter in it. Keys other than
    // Enter pass unchanged.
    key = QChar(0);
    if (sender->parentWidget())
        sender->parentWidget()->setFocus();
    // Both fields share this handler; the sender decides whether the stump forecast or the removal
    // summary is renewed.
    if (sender == edStubbdiam1)
        ShowStumpForecast();
    else if (sender == edStubbdiam2)
        FillRemovalSummary();
}

} // namespace stemlyx
