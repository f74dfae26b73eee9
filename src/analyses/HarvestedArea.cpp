// The harvested-area tab: draws the picture and counts the area with the
// tab's options, and answers its controls.
#include "analyses/AreaPositions.h"
#include "analyses/MapAnalyses.h"
#include "common/Beside.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <future>
#include <optional>

namespace stemlyx {

using namespace areaparts;

// ---- the tab ----------------------------------------------------------------------------

TAreaGeometry TChildForm::AreaGeometry() const
{
    TAreaGeometry g;
    g.xMin = xMin;
    g.xMax = xMax;
    g.yMin = yMin;
    g.yMax = yMax;
    g.xPixelsPerMeter = xPixelsPerMeter;
    g.yPixelsPerMeter = yPixelsPerMeter;
    return g;
}

TAreaOptions TChildForm::AreaOptions() const
{
    TAreaOptions o;
    o.radius = TrackBar1 ? TrackBar1->value() : 5;
    o.width = TrackBar2 ? TrackBar2->value() : 10;
    o.distance = lblEdAvst ? StrToIntDef(lblEdAvst->text(), 0) : 24;
    o.inclFelled = cbInklFalldasAreal && cbInklFalldasAreal->isChecked();
    o.coordCategory = cmbbxCoordCategory ? std::max(0, cmbbxCoordCategory->itemIndex()) : 0;
    return o;
}

void TChildForm::ShowAreaPicture()
{
    if (!imAreal)
        return;
    imAreal->setPixmap(QPixmap::fromImage(areaPicture));
    imAreal->setFixedSize(areaPicture.size() + QSize(2 * imAreal->frameWidth(), 2 * imAreal->frameWidth()));
}

void TChildForm::DrawArealMellan()
{
    areaHarvestedM2 = -1;
    WireMapTabs();
    areaPicture = NewAreaPicture(AreaGeometry());
    DrawAreaStrips(areaPicture, machine, AreaGeometry(), AreaOptions());
    ShowAreaPicture();
}

void TChildForm::DrawArealImage()
{
    areaHarvestedM2 = -1;
    WireMapTabs();
    const TAreaOptions o = AreaOptions();
    trackBar1Pos = o.radius;
    if (areaPicture.isNull())
        areaPicture = NewAreaPicture(AreaGeometry());
    DrawAreaDiscs(areaPicture, machine, AreaGeometry(), o);
    ShowAreaLayers();
}

void TChildForm::ShowAreaLayers()
{
    ShowAreaPicture();
    // The felling-order map is on a page of its own.
    FillWhenShown(TabSheet51, [this] { FillHarvestOrderSeries(); });
}

void TChildForm::CalcArealFromImage()
{
    WireMapTabs();
    // Counted finer than the picture shows, on the tiles the harvest
    // reaches; the picture gives the island colours.
    const TAreaGeometry g = AreaGeometry();
    const TAreaOptions o = AreaOptions();
    TAreaSquareMetres counted;
    const TAreaIslands islands = FindAreaIslands(areaPicture);
    if (areaHarvestedM2 >= 0 && islands.runs.empty()) {
        // Drawn as last counted: the same harvest.
        counted.harvested = areaHarvestedM2;
    } else {
        counted = CountAreaOnTiles(machine, o, AreaCountScale(o), &areaPicture, &g, kAreaTileSide, &islands);
        areaHarvestedM2 = counted.harvested;
    }
    const TAreaResult r = AreaFromSquareMetres(counted, cbImpediment && cbImpediment->isChecked(), ChildSwedish);
    if (lblBerAreal)
        lblBerAreal->setText(r.berAreal);
    if (lblArealNyckeltal)
        lblArealNyckeltal->setText(r.keyFigure);
    TAreal& a = machine.areal;
    a.berAreal = r.estimate;
    // The estimate becomes the area in use only while it is chosen for it.
    const bool useEstimate = !cbAnvBerAreal || cbAnvBerAreal->isChecked();
    if (useEstimate) {
        if (lblPrognosAreal)
            lblPrognosAreal->setText(r.prognosis);
        if (a.areal != r.estimate) {
            const double before = a.areal;
            a.areal = r.estimate;
            if (before != 0)
                RefreshAfterAreaChange();
        }
    }
    a.impAreal = r.impediment;
    a.naturAreal = r.nature;
    a.totAreal = r.total;
}

void TChildForm::RefreshAfterAreaChange()
{
    if (stepObserver)
        stepObserver(QStringLiteral("RefreshAfterAreaChange"));
    // The per-hectare figures of the forest-data and fuel tabs (the forest
    // data only once its tab has been set up by a refresh).
    // Pages still waiting take the new area when they are filled.
    if (forestDataWired) {
        if (cbUttHa->isChecked() && machine.areal.areal > 0 && !FillIsWaiting(TabSheet39))
            FillRemovalSummary();
        if (!FillIsWaiting(TabSheet2))
            UpdatePrognosis();
    }
    // Forecasts waiting for their page take the new area when it is shown.
    if (fuelForecastsWaiting)
        return;
    FillFuelForecasts();
}

void TChildForm::MarkEnclosedAreas()
{
    stemlyx::MarkEnclosedAreas(areaPicture);
    ShowAreaPicture();
}

void TChildForm::RedrawArea(bool count)
{
    areaHarvestedM2 = -1;
    // DrawArealMellan, then DrawArealImage, in one.
    WireMapTabs();
    const TAreaOptions o = AreaOptions();
    trackBar1Pos = o.radius;
    // The strips' positions serve the picture and the count beside it; the
    // count lists its discs and squares, and the picture draws its discs,
    // while they are found. Declared in this order, an exception on the way
    // releases the count before it is waited for, and the positions outlive it.
    std::optional<TStripPositions> positions;
    std::future<double> harvested;
    std::promise<const TStripPositions*> found;
    if (count)
        harvested = RunBeside([this, o, later = TPositionsLater(found.get_future())] {
            return CountOnTiles(machine, o, AreaCountScale(o), nullptr, nullptr, kAreaTileSide, nullptr, &later)
                .harvested;
        });
    areaPicture = DrawPictureOf(
        machine,
        [&]() -> const TStripPositions& {
            positions.emplace(machine, o);
            found.set_value(&*positions);
            return *positions;
        },
        AreaGeometry(), o);
    if (harvested.valid())
        areaHarvestedM2 = harvested.get();
    ShowAreaLayers();
}

void TChildForm::UncheckTreatmentAndRedraw()
{
    // Unchecking runs the box's handler, which redraws.
    if (cbImpediment && cbImpediment->isChecked())
        cbImpediment->setChecked(false);
    else
        RedrawArea();
}

void TChildForm::TrackBar1Change()
{
    if (!TrackBar1 || TrackBar1->value() == trackBar1Pos)
        return;
    trackBar1Pos = TrackBar1->value();
    if (TrackBar2)
        TrackBar2->setValue(2 * trackBar1Pos);
    UncheckTreatmentAndRedraw();
}

void TChildForm::cbInklFalldasArealClick() { UncheckTreatmentAndRedraw(); }

void TChildForm::cbImpedimentClick()
{
    if (cbImpediment->isChecked())
        MarkEnclosedAreas();
    else
        RedrawArea();
}

void TChildForm::lblEdAvstKeyPress(QChar& key)
{
    if (key != u'\r')
        return;
    key = QChar();
    const int twice = 2 * (TrackBar1 ? TrackBar1->value() : 5);
    const auto v = TryStrToInt64(lblEdAvst->text());
    if (!v || *v < twice)
        lblEdAvst->setText(IntToStr(twice));
    else if (*v > 30)
        lblEdAvst->setText(QStringLiteral("30"));
    if (lblEdAvst->parentWidget())
        lblEdAvst->parentWidget()->setFocus();
    UncheckTreatmentAndRedraw();
}

void TChildForm::btnBerArealClick() { CalcArealFromImage(); }

void TChildForm::cbAnvBerArealClick()
{
    const bool on = cbAnvBerAreal->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lblBerAreal), static_cast<QWidget*>(lblArealNyckeltal),
                       static_cast<QWidget*>(btnBerAreal)})
        if (w)
            w->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(lblEdErsBerAreal), static_cast<QWidget*>(Label12)})
        if (w)
            w->setEnabled(!on);
    TAreal& a = machine.areal;
    const double before = a.areal;
    if (on) {
        a.areal = a.berAreal;
        if (lblPrognosAreal)
            lblPrognosAreal->setText(lblBerAreal->text() + "\r\n" + lblArealNyckeltal->text());
    } else {
        if (!lblEdErsBerAreal->text().isEmpty()) {
            if (const auto v = TryStrToFloat(lblEdErsBerAreal->text(), true); v && *v > 0)
                a.areal = *v;
        } else {
            lblEdErsBerAreal->setText(HectareText(a.berAreal));
        }
        if (lblPrognosAreal)
            lblPrognosAreal->setText(QString::fromUtf8("Areal för nyckeltal: ") + lblEdErsBerAreal->text() + " ha");
    }
    if (a.areal != before)
        RefreshAfterAreaChange();
}

void TChildForm::lblEdErsBerArealKeyPress(QChar& key)
{
    if (key != u'\r')
        return;
    key = QChar();
    QString t = lblEdErsBerAreal->text();
    t.replace(u',', u'.');
    lblEdErsBerAreal->setText(t);
    if (lblEdErsBerAreal->parentWidget())
        lblEdErsBerAreal->parentWidget()->setFocus();
    const double v = TryStrToFloat(t).value_or(0.0);
    if (v > 0) {
        machine.areal.areal = v;
        if (lblPrognosAreal)
            lblPrognosAreal->setText(QString::fromUtf8("Areal för nyckeltal: ") + FloatToStr(v) + " ha");
        RefreshAfterAreaChange();
    } else {
        lblEdErsBerAreal->setText(FloatToStr(machine.areal.areal));
    }
}

void TChildForm::cbArealMellanClick()
{
    if (!chartAreal)
        return;
    chartAreal->arrows(QStringLiteral("serAreal3")).visible = cbArealMellan->isChecked();
    chartAreal->changed();
}

void TChildForm::imArealMouseUp(QPoint pixel)
{
    if (!cbImpediment || !cbImpediment->isChecked())
        return;
    if (AreaClick(areaPicture, pixel))
        ShowAreaPicture();
}

} // namespace stemlyx
