// The fuel tab: shows the residue and stump forecasts of FuelForecast.h.
#include "analyses/FuelForecast.h"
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
    auto* area = qobject_cast<QAreaSeries*>(chart->namedSeries(name));
    if (!area) {
        area = new QAreaSeries(new QLineSeries);
        chart->addNamedSeries(area, name, QString());
    }
    QList<QPointF> outline;
    outline.reserve(qsizetype(bars.size()) * 4);
    for (const auto& [x, h] : bars)
        outline << QPointF(x - 0.9, 0) << QPointF(x - 0.9, h) << QPointF(x + 0.9, h) << QPointF(x + 0.9, 0);
    area->upperSeries()->replace(outline);
    auto* mark = qobject_cast<QLineSeries*>(chart->namedSeries(name + QStringLiteral("Mark")));
    if (!mark) {
        mark = new QLineSeries;
        chart->addNamedSeries(mark, name + QStringLiteral("Mark"), QString());
    }
    mark->replace(QList<QPointF>{QPointF(markX, 0), QPointF(markX, top)});
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(area), static_cast<QAbstractSeries*>(mark)}) {
        if (s->attachedAxes().isEmpty()) {
            s->attachAxis(chart->bottomAxis());
            s->attachAxis(chart->leftAxis());
        }
    }
    chart->leftAxis()->setRange(0, top > 0 ? top * 1.05 : 1);
}

} // namespace

void TChildForm::WireFuelTab()
{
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
    chartStubbeAntal->setBottomAxisTitle(QStringLiteral("DBH-klass (cm)"));
    chartStubbeVikt->setBottomAxisTitle(QStringLiteral("DBH-klass (cm)"));
    chartStubbeAntal->setLeftAxisTitle(QStringLiteral("Antal (st)"));
    chartStubbeVikt->setLeftAxisTitle(QStringLiteral("Torrvikt (ton)"));
}

void TChildForm::RefreshFuelForecasts()
{
    WireFuelTab();
    fuelForecastsWaiting = true;
    if (!FillWaitsForShow(TabSheet8))
        EnsureFuelForecasts();
    for (TChart* c : {chartStubbeAntal, chartStubbeVikt}) {
        QValueAxis* x = c->bottomAxis();
        x->setRange(0, 60);
        x->setTickType(QValueAxis::TicksDynamic);
        x->setTickAnchor(0);
        x->setTickInterval(2);
        x->setLabelFormat(QStringLiteral("%d"));
    }
}

void TChildForm::EnsureFuelForecasts()
{
    if (!fuelForecastsWaiting)
        return;
    fuelForecastsWaiting = false;
    FillGrotForecast();
    ShowStumpForecast();
}

void TChildForm::FillGrotForecast()
{
    TGrotOptions o;
    o.urval = ComboGrotUrval->itemIndex();
    o.procent = cbGrotProcent->isChecked();
    o.perHa = cbGrotHa->isChecked();
    o.inklFallda = cbInklFalldasGrot->isChecked();
    o.swedish = ChildSwedish;
    o.markSize = markSize;
    const TGrotForecast f = ComputeGrotForecast(machine, spGrIndexDict, o);
    ShowMap(chartGrot, {&f.serGrot, &f.serGrotAreal});
    if (f.arealKnown)
        lblGrotAreal->setText(f.arealLabel);
    machine.areal.grotAreal = f.grotAreal;
    ShowCells(sgUttag, f.uttag);
    ShowCells(sgTrslStamredov, f.trslStamredov);
}

void TChildForm::ShowStumpForecast()
{
    TStumpOptions o;
    o.urval = ComboStubbUrval->itemIndex();
    for (int i = 0; i < clbTrsl->count(); ++i)
        o.species.push_back(clbTrsl->checked(i));
    o.minDbhText = edStubbdiam1->text();
    o.perHa = cbStubbeHa->isChecked();
    o.swedish = ChildSwedish;
    o.markSize = markSize;
    const TStumpForecast f = ComputeStumpForecast(machine, spGrIndexDict, o);
    GroupBox9->setTitle(f.groupCaption);
    if (!f.ok) {
        Messages().showMessage(f.error);
        return;
    }
    ShowMap(chartStubbe, {&f.serStubbe, &f.serStubbAreal});
    ShowBars(chartStubbeAntal, QStringLiteral("serStubbeAntal"), f.antal, f.markX, f.antalMax);
    ShowBars(chartStubbeVikt, QStringLiteral("serStubbeVikt"), f.vikt, f.markX, f.viktMax);
    if (f.arealKnown)
        lblStubbAreal->setText(f.arealLabel);
    ShowCells(sgStubbe, f.stubbe);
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
    if (i == 0) {
        const bool all = clbTrsl->checked(0);
        for (int k = 1; k < clbTrsl->count(); ++k) {
            if (all)
                clbTrsl->setChecked(k, true);
            clbTrsl->setItemEnabled(k, !all);
        }
    }
    ShowStumpForecast();
    clbTrsl->setItemIndex(-1);
}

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
    if (sender->text().isEmpty())
        sender->setText(QStringLiteral("250"));
    key = QChar(0);
    if (sender->parentWidget())
        sender->parentWidget()->setFocus();
    if (sender == edStubbdiam1)
        ShowStumpForecast();
    else if (sender == edStubbdiam2)
        FillRemovalSummary();
}

} // namespace stemlyx
