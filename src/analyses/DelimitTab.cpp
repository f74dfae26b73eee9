// The delimiting tab of an aggregate: the stems of aggrMachine on chartAvgr,
// the selection handlers and the confirmation that copies the selection
// into machine.
#include "analyses/Delimiting.h"
#include "analyses/MapSetup.h"

#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace stemlyx {

namespace {

// PrepAggrSplit fills the series with this name and ShowDelimitSelection recolours it, so both
// must use the same constant.
const QString kSerAvgr = QStringLiteral("serAvgr");
const QString kSerAvgrSelected = QStringLiteral("serAvgrValda");

// The lowest byte is red, the next green and the third blue: 0xFF8040 gives rgb(64, 128, 255).
QString colorSheet(std::uint32_t c)
{
    return QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

} // namespace

void TChildForm::WireDelimitTab()
{
    // PrepAggrSplit calls this each time it runs. A second round of connects would make one click
    // run its handler twice.
    if (delimitWired)
        return;
    delimitWired = true;
    // A drag on this chart marks stems to leave out, so zooming and panning are turned off to keep
    // the mouse for the rubber band.
    chartAvgr->setRubberBandMode(true);
    chartAvgr->zoomEnabled = false;
    chartAvgr->panEnabled = false;
    chartAvgr->setCursor(Qt::CrossCursor);
    connect(chartAvgr, &TMapCanvas::rubberBandSelected, this,
            [this](const QRectF& world) { InvokeHandler([&] { chartAvgrRubberBand(world); }); });
    connect(btnBekrAvgr, &QPushButton::clicked, this, [this] { InvokeHandler([&] { btnBekrAvgrClick(); }); });
    connect(btnAvbrAvgr, &QPushButton::clicked, this, [this] { InvokeHandler([&] { btnAvbrAvgrClick(); }); });
    connect(btnAterstallVal, &QPushButton::clicked, this, [this] { InvokeHandler([&] { btnAterstallValClick(); }); });
    connect(bttnSelectStem, &QPushButton::clicked, this, [this] { InvokeHandler([&] { bttnSelectStemClick(); }); });
    connect(BtnLaddaGranser, &QPushButton::clicked, this,
            [this] { InvokeHandler([&] { BtnLaddaGranserAvgrClick(); }); });
    connect(btnLaddaKartaAvgr, &QPushButton::clicked, this,
            [this] { InvokeHandler([&] { btnLaddaKartaAvgrClick(); }); });
    cbInklMissingCoord->onClick = [this] { cbInklMissingCoordClick(); };
    rdgrpPolygons->onClick = [this] { rdgrpPolygonsClick(); };
    rdgrpPolygons->setColumns(2);
    rdgrpPolygons->setTitle(QStringLiteral("Select polygon stems"));
    // Hidden and disabled until ReadBorderFile turns it on, as there are no polygons to choose
    // from before that.
    rdgrpPolygons->hide();
    rdgrpPolygons->setEnabled(false);
    Label31->setText(QStringLiteral("Exclude when saving new hpr:"));
    Label31->hide();
    CheckListBox1->hide();
    Label33->setText(QStringLiteral("Other"));
    const std::pair<QFrame*, std::uint32_t> legend[] = {
        {Shape5, kDelimitLime}, {Shape2, kDelimitRed}, {Shape3, kDelimitBlue}, {Shape1, kDelimitYellow}};
    for (const auto& [shape, c] : legend)
        shape->setStyleSheet(colorSheet(c));
}

// Brings the chart in line with delimitSelection. The handlers below change the selection first
// and then call this; they do not touch the points themselves.
void TChildForm::ShowDelimitSelection()
{
    TMapBubbleSeries& ser = chartAvgr->bubbles(kSerAvgr);
    // The selected points once more, drawn after serAvgr, so that no silver
    // point later in the felling order covers them. serAvgr itself keeps one
    // point per entry and the selection in its colours.
    TMapBubbleSeries& top = chartAvgr->bubbles(kSerAvgrSelected);
    top.clear();
    top.shape = ser.shape;
    top.pen = ser.pen;
    top.radius = ser.radius;
    // Point i and selection entry i must be the same stem. When the counts differ the colours are
    // left alone, and the series on top stays empty.
    if (ser.count() == delimitSelection.size()) {
        ser.colors.resize(ser.x.size());
        for (int i = 0; i < delimitSelection.size(); ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            ser.colors[k] = delimitSelection.pointColor(i);
            if (delimitSelection.isSelected(i))
                top.add(ser.x[k], ser.y[k], ser.radiusAt(i), ser.colors[k]);
        }
    }
    chartAvgr->changed();
    SettleLayouts();
}

void TChildForm::PrepAggrSplit()
{
    WireDelimitTab();
    // The delimiting page first becomes the current one, then the others are
    // hidden: hiding the current page would show each next one in turn.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet42), true);
    PageControl1->setCurrentWidget(TabSheet42);
    for (int k = 0; k < PageControl1->count(); ++k)
        if (PageControl1->widget(k) != TabSheet42)
            PageControl1->setTabVisible(k, false);

    // The extent and axes of the stand are set before the chart is fitted, and the mark size is
    // read further down as the radius of the points.
    FindMapStand(aggrMachine);
    SetMapAxes(aggrMachine, chartAvgr);
    FitDelimitChartToExtent();
    MarkSizeFromStems(aggrMachine, true);

    for (QLabel* l : {lblColorSpecies1, lblColorSpecies2, lblColorSpecies3})
        l->setText(QStringLiteral("-"));

    const bool includeMissing = cbInklMissingCoord->isChecked();
    // Must be ready before the loop below, which asks it whether a stem is selected, and before
    // ShowDelimitSelection, which takes its colours from it.
    delimitSelection = InitialDelimitSelection(aggrMachine, spGrIndexDict, includeMissing);

    // One point per felling-order entry, in that order.
    TMapBubbleSeries& ser = chartAvgr->bubbles(kSerAvgr);
    ser.clear();
    ser.shape = TMapShape::Circle;
    ser.pen = false;
    ser.radius = markSize > 0 ? markSize : 1;
    const std::size_t n = aggrMachine.stemNumArr.size();
    ser.reserve(n);
    bool named[3] = {false, false, false};
    QLabel* names[3] = {lblColorSpecies1, lblColorSpecies2, lblColorSpecies3};
    for (std::size_t i = 0; i < n; ++i) {
        const TStem* s = StemOfEntry(aggrMachine, aggrMachine.stemNumArr[i]);
        const TStemCoord* c = s ? &DelimitDrawnPosition(*s) : nullptr;
        // An entry without a stem still gets a point, at 0, 0. Skipping it would shift all later
        // points against stemNumArr and the selection, and the count test in ShowDelimitSelection
        // would fail.
        ser.x.push_back(c ? c->SW99Y : 0);
        ser.y.push_back(c ? c->SW99X : 0);
        if (!s)
            continue;
        const int g = DelimitSpeciesIndex(*s, spGrIndexDict);
        // The three legend labels take their names from the first selected stem of each of groups
        // 0 to 2 that has a dbh of at least 1. A group without such a stem keeps the dash.
        if (g >= 0 && g < 3 && !named[g] && g < static_cast<int>(machine.spGrDef.size()) &&
            delimitSelection.isSelected(static_cast<int>(i)) && s->dbh >= 1) {
            names[g]->setText(machine.spGrDef[static_cast<std::size_t>(g)].spGrName);
            named[g] = true;
        }
    }
    ShowDelimitSelection();

    // Coordinate spread: a warning when the positions lie far apart.
    const TDelimitSpread spread = DelimitCoordinateSpread(aggrMachine);
    // The spread is in degrees, and up to and including 1.0 it passes without a message. The
    // warning does not stop the delimiting; the stems are already on the chart.
    if (spread.spread > 1.0) {
        const QStringList lines = DelimitSpreadLines(spread);
        Memo1->addLine(QStringLiteral(" "));
        Memo1->addLines(lines);
        Messages().messageDlg(QStringLiteral("Probably a some positioning errors!\rCheck the log!!\r"
                                             "Distance between stems large, > ") +
                                  FormatFixed(spread.spread, 1) +
                                  QStringLiteral(" degrees (lat or long)\r"
                                                 "Probably erros related to the following StemKeys: ") +
                                  FirstItemsText(spread.suspectKeys.split(QStringLiteral(", "), Qt::SkipEmptyParts),
                                                 QStringLiteral(", "), ChildSwedish),
                              TMsgDlgType::Warning, mbOK);
        // Memo1 is a running log and gets the lines appended, while Memo10 is emptied first and
        // shows only this spread.
        Memo10->clearLines();
        Memo10->addLines(lines);
    }
}

void TChildForm::chartAvgrRubberBand(const QRectF& world)
{
    // A rectangle that deselects nothing leaves the chart as it is and saves the redraw.
    if (DeselectRectangle(delimitSelection, aggrMachine, world) > 0)
        ShowDelimitSelection();
}

void TChildForm::btnAterstallValClick()
{
    ResetDelimitSelection(delimitSelection, aggrMachine, spGrIndexDict, cbInklMissingCoord->isChecked());
    ShowDelimitSelection();
}

void TChildForm::cbInklMissingCoordClick()
{
    IncludeMissingCoordinates(delimitSelection, aggrMachine, spGrIndexDict, cbInklMissingCoord->isChecked());
    ShowDelimitSelection();
}

void TChildForm::bttnSelectStemClick()
{
    QStringList lines;
    // False means that no keys were obtained; the method then returns with the selection
    // unchanged.
    if (!AppFrame().selectStemKeys(lines)) {
        Messages().showMessage(QStringLiteral("Ingen selektion!"));
        return;
    }
    SelectStemKeys(delimitSelection, aggrMachine, spGrIndexDict, lines);
    ShowDelimitSelection();
}

void TChildForm::btnAvbrAvgrClick() { closeWindow(); }

// Moves the selected stems from aggrMachine into machine, reports the counts in Memo6 and
// refreshes the window. It takes effect once; later clicks return at the flag.
void TChildForm::btnBekrAvgrClick()
{
    // The stems were taken out of the aggregate by the first confirmation.
    if (delimitConfirmed)
        return;
    // The area page becomes the current one before the delimiting page is
    // hidden, so that no other page is shown on the way.
    for (int k = 0; k < PageControl1->count(); ++k)
        if (PageControl1->widget(k) != TabSheet42)
            PageControl1->setTabVisible(k, true);
    PageControl1->setCurrentWidget(TabSheet36);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet42), false);
    AppFrame().showBusy(SelLang(QStringLiteral("Bearbetar avgränsning"), QStringLiteral("Processing borders")));
    // The destructor ends the progress and busy displays on each way out after this point,
    // including the early return when nothing was selected and an exception from the copying.
    struct TEnd {
        ~TEnd()
        {
            ProgressShow(false);
            AppFrame().hideBusy();
        }
    } end;

    ProgressSetPosition(0);
    step("TakeDelimitSelection");
    // Noted before the copying, which takes stems out of aggrMachine; afterwards the original
    // sizes could no longer be read there. The comparison further down needs them.
    aggrStemCounts = {static_cast<int>(aggrMachine.stem.size()), static_cast<int>(aggrMachine.felledStem.size())};
    const TDelimitCopy took = TakeDelimitSelection(aggrMachine, delimitSelection, machine);
    // Set straight after the copying and before any message or refresh, so that a second click
    // cannot copy from the reduced aggregate.
    delimitConfirmed = true;
    ProgressSetPosition(100);

    // With neither processed nor felled stems taken there is nothing to show, so the window closes
    // instead of refreshing empty results.
    if (took.processed == 0 && took.felled == 0) {
        Messages().showMessage(SelLang(QStringLiteral("Inga stammar har valts från kartan!"),
                                       QStringLiteral("No stems have been selected")));
        closeWindow();
        return;
    }
    const QString n = IntToStr(took.processed), f = IntToStr(took.felled);
    if (AggregatesSeveralFiles()) {
        Memo6->addLine(QStringLiteral("\r\nFilerna ovan har slagits samman/avgränsats till ") + n +
                       QStringLiteral(" upparbetade stammar och ") + f + QStringLiteral(" fällda stammar av totalt ") +
                       IntToStr(StemTotal) + QStringLiteral(" stammar."));
    } else if (took.processed != aggrStemCounts.processed) {
        // Written only when the number of processed stems differs from the one noted before the
        // copying. With 500 before and 500 taken no line is added; with 420 taken it is.
        Memo6->addLine(QStringLiteral("\r\nFilen ovan har geografiskt avgränsats till ") + n +
                       QStringLiteral(" upparbetade stammar och ") + f + QStringLiteral(" fällda stammar."));
    }
    if (!cbInklMissingCoord->isChecked())
        Memo6->addLine(QStringLiteral("Stammar utan koordinater har uteslutits."));
    cbInklFalldaStamordn->setEnabled(took.felled > 0);

    // Comes after the copying, since the pages are to show the new contents of machine. The stem
    // number report below is likewise made from machine, not from the aggregate.
    RefreshAll();

    step("StemNumberReport");
    Memo6->addLines(StemNumberReport(machine));
    SettleLayouts();
}

} // namespace stemlyx
