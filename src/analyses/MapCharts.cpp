// Set-up of the window's map charts after each reading or delimiting, the
// tracking tab, and zoom that keeps the whole map's proportions.
#include "analyses/MapSetup.h"

#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace stemlyx {

namespace {

// Prepares the map charts from the machine's data: axes, series styles, the picture scale of the
// area tab, and the tracking table and map. SetupMapCharts can run repeatedly; it connects the
// controls through WireMapCharts, which acts only once, and refills the rest. The extent it reads
// from chartAreal into xMin, xMax, yMin and yMax is what ZoomProportional later takes as the
// proportions of the whole map. Each chart's tag records whether it is zoomed, set by
// ZoomProportional and cleared by ZoomUndo. The tracking map has its own limits, which the user
// changes through the spin boxes and bttnUpdateChartClick.
constexpr TMapColor kTrackRed = 0x0000FF;
// Red is in the lowest byte, so 0x00FFFF is red plus green.
constexpr TMapColor kTrackYellow = 0x00FFFF;

// Empties both tracking series. FillTrackingMap only appends, so it must come after this or the
// points would be doubled; the clearing also removes the stems when their box is no longer
// checked.
void setupTrackSeries(TMapCanvas* chart)
{
    for (const char* name : {"serTrack", "serTrack2"}) {
        TMapBubbleSeries& s = chart->bubbles(QLatin1String(name));
        s.clear();
        s.shape = TMapShape::Circle;
    }
}

} // namespace

void TChildForm::WireMapCharts()
{
    // SetupMapCharts comes here on every run. Connected twice, one zoom would call
    // ZoomProportional twice, and the second call would find the tag set and undo the zoom.
    if (mapChartsWired)
        return;
    mapChartsWired = true;
    for (TMapCanvas* c : {chartGrot, chartGrotInt, chartStubbe, chartTrsl, chartVolInt, chartMedelInt, chartSIInt,
                          chartRot, ChartStumpTreatm}) {
        connect(c, &TMapCanvas::zoomed, this, [this, c] { InvokeHandler([&] { ZoomProportional(c); }); });
        connect(c, &TMapCanvas::undoZoomed, this, [this, c] { InvokeHandler([&] { ZoomUndo(c); }); });
    }
    connect(bttnUpdateChart, &QPushButton::clicked, this, [this] { InvokeHandler([&] { bttnUpdateChartClick(); }); });
}

void TChildForm::SetupMapCharts()
{
    WireMapCharts();
    // Only passed on to FitChartToExtent; nothing here reads them back.
    int cols = 0, rows = 0;
    MarkSizeFromStems(machine, false);

    SetMapAxes(machine, chartGrot);
    // The cells are made first, so the stems are drawn over them.
    chartGrot->bubbles(QStringLiteral("serGrotAreal"));
    chartStubbe->bubbles(QStringLiteral("serStubbAreal"));
    StyleBubbleSeries(chartGrot->bubbles(QStringLiteral("serGrot")));
    FitChartToExtent(chartGrot, cols, rows);
    // The 20 m cells are squares of half-side 10 m: they tile the plot.
    chartGrot->bubbles(QStringLiteral("serGrotAreal")).pen = false;
    chartGrot->bubbles(QStringLiteral("serGrotAreal")).shape = TMapShape::Square;

    SetMapAxes(machine, chartStubbe);
    StyleBubbleSeries(chartStubbe->bubbles(QStringLiteral("serStubbe")));
    FitChartToExtent(chartStubbe, cols, rows);
    chartStubbe->bubbles(QStringLiteral("serStubbAreal")).pen = false;
    chartStubbe->bubbles(QStringLiteral("serStubbAreal")).shape = TMapShape::Square;

    // The legend pictures beside these maps follow the chart in the layout.
    for (TMapCanvas* c : {chartTrsl, ChartStumpTreatm, chartRot}) {
        SetMapAxes(machine, c);
        FitChartToExtent(c, cols, rows);
    }

    SetMapAxes(machine, chartAreal);
    FitChartToExtent(chartAreal, cols, rows);
    const TMapExtent e = MapExtent(machine);
    if (e.chartSize.isValid())
        imAreal->setFixedSize(e.chartSize);
    // Read after the axes have been set and fitted, as these limits also go into AreaGeometry and
    // so decide where the area picture draws.
    xMax = chartAreal->bottomAxis().maximum;
    xMin = chartAreal->bottomAxis().minimum;
    yMax = chartAreal->leftAxis().maximum;
    yMin = chartAreal->leftAxis().minimum;
    // The picture's own size when the extent gives one, else the chart's plot area. For example,
    // 800 pixels over 400 m make 2 pixels per metre.
    const QSize plot = e.chartSize.isValid() ? e.chartSize : chartAreal->plotRect().size();
    // An extent without width keeps the earlier scale instead of dividing by zero; the height
    // below is treated the same way.
    if (xMax - xMin != 0)
        xPixelsPerMeter = plot.width() / (xMax - xMin);
    if (yMax - yMin != 0)
        yPixelsPerMeter = plot.height() / (yMax - yMin);
    StyleBubbleSeries(chartAreal->bubbles(QStringLiteral("serAreal")));

    const std::pair<TMapCanvas*, const char*> cellMaps[] = {
        {chartVolInt, "serVolInt"}, {chartMedelInt, "serMedelInt"}, {chartGrotInt, "serGrotInt"}};
    for (const auto& [c, series] : cellMaps) {
        SetMapAxes(machine, c);
        FitChartToExtent(c, cols, rows);
        // Neighbouring cells touch, so outlines would draw a grid over the map.
        c->bubbles(QLatin1String(series)).pen = false;
    }
    SetMapAxes(machine, chartSIInt);
    {
        TMapBubbleSeries& si = chartSIInt->bubbles(QStringLiteral("serSIInt"));
        si.pen = false;
        si.marksVisible = true;
    }

    // Tracking map and table.
    setupTrackSeries(chartTrack);
    chartTrack->bottomAxis().automatic = true;
    chartTrack->leftAxis().automatic = true;
    // Comes before FillTrackingMap, which gives every point its radius from markSize.
    MarkSizeFromTrack(machine);

    const std::vector<TTrackData>& track = machine.TrackData;
    const int n = static_cast<int>(track.size());
    sgTracking->setRowCount(n + 1);
    // Columns 0 to 6 are written below only when there is a value, so texts from an earlier object
    // must go first. Column 7 is written for every row and needs no clearing.
    for (int r = 1; r <= n; ++r)
        for (int c = 0; c <= 6; ++c)
            sgTracking->setCell(c, r, QString());
    Label35->setVisible(n == 0);
    BtnExportTracking->setEnabled(n > 0);
    for (int i = 0; i < n; ++i) {
        const TTrackData& t = track[static_cast<std::size_t>(i)];
        const int r = i + 1;
        // A negative key stands for none and leaves the cell empty.
        if (t.TrackingKey >= 0)
            sgTracking->setCell(0, r, IntToStr(t.TrackingKey));
        if (t.ObjectKey >= 0)
            sgTracking->setCell(1, r, IntToStr(t.ObjectKey));
        // A point without a position keeps its keys and date, its position
        // cells stay empty (the log names it).
        if (HasTrackPosition(t)) {
            sgTracking->setCell(2, r, FloatToStr(t.X));
            sgTracking->setCell(3, r, FloatToStr(t.Y));
            sgTracking->setCell(4, r, FloatToStr(t.Longitude));
            sgTracking->setCell(5, r, FloatToStr(t.Latitude));
            sgTracking->setCell(6, r, IntToStr(Round(t.Altitude)));
        }
        sgTracking->setCell(7, r, t.CoordinateDateStr);
    }
    FillTrackingMap();

    // Limits of the tracking map.
    const TMapBubbleSeries& ser = chartTrack->bubbles(QStringLiteral("serTrack"));
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // With no positioned point there is no smallest or largest element to read, and all four
    // limits stay 0.
    if (ser.count() > 0) {
        x0 = *std::min_element(ser.x.begin(), ser.x.end());
        x1 = *std::max_element(ser.x.begin(), ser.x.end());
        y0 = *std::min_element(ser.y.begin(), ser.y.end());
        y1 = *std::max_element(ser.y.begin(), ser.y.end());
    }
    // The labels keep the limits to the metre. bttnUpdateChartClick reads them back when the spin
    // boxes hold an impossible range.
    lblXMax->setText(IntToStr(Round(x1)));
    lblXMin->setText(IntToStr(Round(x0)));
    lblYMax->setText(IntToStr(Round(y1)));
    lblYMin->setText(IntToStr(Round(y0)));
    // Nearest whole hundred: 6543 gives Round(65.43) * 100 = 6500. The result is held within the
    // range of int for the spin box.
    auto hundred = [](double v) { return SaturatedInt(Round(v / 100) * 100); };
    SpinEdt_XMax->setValue(hundred(x1));
    SpinEdt_XMin->setValue(hundred(x0));
    SpinEdt_YMax->setValue(hundred(y1));
    SpinEdt_YMin->setValue(hundred(y0));
}

// Y goes on the horizontal axis and X on the vertical, because in the Swedish grid X is the
// northing and Y the easting. Points without a position are left out, as in the table.
void TChildForm::FillTrackingMap()
{
    TMapBubbleSeries& red = chartTrack->bubbles(QStringLiteral("serTrack"));
    red.reserve(machine.TrackData.size());
    for (const TTrackData& t : machine.TrackData)
        if (HasTrackPosition(t))
            red.add(t.Y, t.X, markSize, kTrackRed);
    // Stems are drawn at half the size of the track points, in a series of their own.
    if (chkbxAddStemsToTracking->isChecked()) {
        TMapBubbleSeries& yellow = chartTrack->bubbles(QStringLiteral("serTrack2"));
        yellow.reserve(machine.stem.size());
        for (const TStem& s : machine.stem)
            if (HasMapPosition(s))
                yellow.add(s.stemCoord.SW99Y, s.stemCoord.SW99X, markSize * 0.5, kTrackYellow);
    }
    chartTrack->changed();
}

void TChildForm::bttnUpdateChartClick()
{
    const int xMaxV = SpinEdt_XMax->value(), xMinV = SpinEdt_XMin->value();
    const int yMaxV = SpinEdt_YMax->value(), yMinV = SpinEdt_YMin->value();
    // Both ranges must be strictly positive, since an axis with equal ends has no length to draw
    // on.
    if (xMaxV > xMinV && yMaxV > yMinV) {
        // The present increment is handed back so that new limits do not change the tick spacing.
        chartTrack->setAxes(xMinV, xMaxV, yMinV, yMaxV, chartTrack->bottomAxis().increment);
        machine.TrackMaxX = xMaxV;
        machine.TrackMinX = xMinV;
        machine.TrackMaxY = yMaxV;
        machine.TrackMinY = yMinV;
        // The radius is stored with each point, so a new mark size needs the series emptied and
        // filled again.
        setupTrackSeries(chartTrack);
        MarkSizeFromTrack(machine);
        FillTrackingMap();
        return;
    }
    Messages().showMessage(SelLang(QStringLiteral("Max måste > min!"), QStringLiteral("Max must > min")));
    // The refused values are replaced by the limits of the data; a label that is not a number
    // gives 0.
    SpinEdt_XMax->setValue(StrToIntDef(lblXMax->text(), 0));
    SpinEdt_XMin->setValue(StrToIntDef(lblXMin->text(), 0));
    SpinEdt_YMax->setValue(StrToIntDef(lblYMax->text(), 0));
    SpinEdt_YMin->setValue(StrToIntDef(lblYMin->text(), 0));
}

// Widens one axis of the zoomed section until it has the proportions of the whole map. The other
// axis is kept, so everything the user framed stays in view.
void TChildForm::ZoomProportional(TMapCanvas* chart)
{
    if (!chart)
        return;
    if (chart->tag != 0) {
        // A second zoom gesture returns to the whole map.
        chart->undoZoom();
        return;
    }
    // Marks the chart as zoomed until ZoomUndo sets it back to 0.
    chart->tag = 1;
    TMapAxis& b = chart->bottomAxis();
    TMapAxis& l = chart->leftAxis();
    const double B = b.maximum - b.minimum, L = l.maximum - l.minimum;
    const double RX = xMax - xMin, RY = yMax - yMin;
    if (RX <= 0 || RY <= 0)
        return;
    const double rB = B / RX, rL = L / RY;
    // The axis that shows the larger share of the map decides. On a 1000 by 2000 m map, a section
    // of 100 by 50 m gives shares of 0.1 and 0.025, so the height grows to 100 * 2000 / 1000 = 200
    // m around its middle.
    if (rB > rL) {
        const double span = B * RY / RX, mid = l.minimum + L / 2;
        l.minimum = mid - span / 2;
        l.maximum = mid + span / 2;
    } else {
        // The mirrored case: 50 by 400 m on the same map gives 0.05 and 0.2, and the width grows
        // to 400 * 1000 / 2000 = 200 m.
        const double span = L * RX / RY, mid = b.minimum + B / 2;
        b.minimum = mid - span / 2;
        b.maximum = mid + span / 2;
    }
    chart->changed();
}

// Fits the chart to the whole extent again and clears the tag, so that the next gesture counts as
// a first zoom.
void TChildForm::ZoomUndo(TMapCanvas* chart)
{
    if (!chart)
        return;
    int cols = 0, rows = 0;
    FitChartToExtent(chart, cols, rows);
    chart->tag = 0;
}

} // namespace stemlyx
