// The "Skogsdata" tab: puts the forest-data results on screen and runs its
// handlers. The figures come from analyses/ForestData.h.
#include "analyses/ForestDataTab.h"

#include "common/Beside.h"
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QAreaSeries>
#include <QBrush>
#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QRegularExpressionValidator>
#include <QScatterSeries>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <utility>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// One shared constant for forms that have no results yet, so that ForestDataResults can return a
// reference in either case and never has to create anything.
const TForestDataResults& EmptyResults()
{
    static const TForestDataResults empty;
    return empty;
}

// The writing side of the results: the object is made the first time a method stores or reads
// through here. Fills that run later read from this same object, so a result has to be stored here
// before its fill is started.
TForestDataResults& Results(TChildForm& f)
{
    if (!f.forestData)
        f.forestData = std::make_shared<TForestDataResults>();
    return *f.forestData;
}

// Rebuilds a grid from scratch with the given cells.
void PutCells(TStringGrid* grid, const TGridCells& cells)
{
    // Empty cells still leave a grid of one column and one row, while the loops below use the true
    // counts and then write nothing.
    grid->setColCount(std::max(cells.cols, 1));
    grid->setRowCount(std::max(cells.rows, 1));
    grid->clearAll();
    for (int r = 0; r < cells.rows; ++r)
        for (int c = 0; c < cells.cols; ++c) {
            const QString t = cells.cell(c, r);
            // The grid was cleared just above, so an empty text needs no call.
            if (!t.isEmpty())
                grid->setCell(c, r, t);
        }
}

// Every column at least minWidth and as wide as its widest text.
void FitColumns(TStringGrid* grid, const TGridCells& cells, int minWidth)
{
    const QFontMetrics fm = grid->fontMetrics();
    for (int c = 0; c < cells.cols; ++c) {
        int w = minWidth;
        for (int r = 0; r < cells.rows; ++r)
            w = std::max(w, fm.horizontalAdvance(cells.cell(c, r)) + 12);
        grid->setColWidths(c, w);
    }
}

// A fixed range with a tick every `step` (or a larger step over a range far
// beyond the one meant, see SetStepAxis).
void FixAxis(QValueAxis* a, double min, double max, double step)
{
    SetStepAxis(a, min, max, step, QStringLiteral("%g"));
}

// Bars at numeric x: one area series whose upper edge steps over every bar
// and whose lower edge is the bar base (stacked bars pass the tops of the
// series below as base).
QAreaSeries* MakeBars(TChart* chart, const QString& name, const QString& title, const QColor& color)
{
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    auto* area = new QAreaSeries(upper, lower);
    area->setColor(color);
    // The edges run along the bar bases between the bars: no outline.
    area->setPen(QPen(Qt::NoPen));
    // The name is the key the fills use later with namedSeries; the title is the text passed on
    // for display.
    chart->addNamedSeries(area, name, title);
    return area;
}

// The y values in tops are bar heights, not end positions: each bar runs from its base to base
// plus height. With x 5, base 3, height 4 and half width 0.8 the upper edge goes (4.2, 3), (4.2,
// 7), (5.8, 7), (5.8, 3), and the lower edge stays at 3. A series that is not an area series is
// left alone.
void SetBars(QAbstractSeries* series, const QList<QPointF>& tops, const QList<QPointF>& bases, double halfWidth)
{
    auto* area = qobject_cast<QAreaSeries*>(series);
    if (!area)
        return;
    QList<QPointF> up, low;
    up.reserve(tops.size() * 4);
    low.reserve(tops.size() * 4);
    for (qsizetype i = 0; i < tops.size(); ++i) {
        const double x = tops[i].x();
        // Bases are matched by index and not by x, so both lists must follow the same class order.
        // A missing base counts as 0, which is why callers pass an empty list for bars that stand
        // on the axis.
        const double base = i < bases.size() ? bases[i].y() : 0.0;
        const double top = base + tops[i].y();
        up << QPointF(x - halfWidth, base) << QPointF(x - halfWidth, top) << QPointF(x + halfWidth, top)
           << QPointF(x + halfWidth, base);
        // Points are doubled here so that the lower edge has four per bar, as the upper edge has.
        low << QPointF(x - halfWidth, base) << QPointF(x - halfWidth, base) << QPointF(x + halfWidth, base)
            << QPointF(x + halfWidth, base);
    }
    SetSeriesPoints(area->upperSeries(), up);
    SetSeriesPoints(area->lowerSeries(), low);
}

// An area series holds no points of its own, so its two edges are emptied instead. The lower edge
// may be null, as for an area that is filled down to the axis.
void ClearSeries(QAbstractSeries* s)
{
    if (auto* area = qobject_cast<QAreaSeries*>(s)) {
        area->upperSeries()->clear();
        if (area->lowerSeries())
            area->lowerSeries()->clear();
    } else if (auto* xy = qobject_cast<QXYSeries*>(s)) {
        xy->clear();
    }
}

// Only the points go; the series, their names and their styling stay, so the next fill can find
// them again by name.
void ClearChart(TChart* chart)
{
    for (QAbstractSeries* s : chart->chart()->series())
        ClearSeries(s);
}

// A stair line through the points: level to the next x, then up or down.
QList<QPointF> Stairs(const QList<QPointF>& pts)
{
    // For example (1, 10), (3, 4), (5, 4) becomes (1, 10), (3, 10), (3, 4), (5, 4), (5, 4): n
    // points give 2n - 1, and an empty list stays empty.
    QList<QPointF> out;
    out.reserve(pts.size() * 2);
    for (qsizetype i = 0; i < pts.size(); ++i) {
        if (i > 0)
            out << QPointF(pts[i].x(), pts[i - 1].y());
        out << pts[i];
    }
    return out;
}

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// Bar colours of the prognosis charts, one per species group.
QColor PaletteColor(int i)
{
    static const QColor colors[] = {Rgb(79, 129, 189), Rgb(192, 80, 77), Rgb(155, 187, 89), Rgb(128, 100, 162),
                                    Rgb(75, 172, 198), Rgb(247, 150, 70), Rgb(44, 77, 117), Rgb(119, 44, 42)};
    // The colours repeat after eight groups, so group 8 looks like group 0.
    return colors[i % 8];
}

// The order must match TRemovalCharts::series(i), because PutRemovalCharts pairs name and data by
// index. The loops over this table use the literal 7.
const char* const kUttSeries[] = {"serUttHojd", "serUttAntal", "serUttm3fub", "serUttm3fpb",
                                  "serUttm3sk", "serUttFelm3fub", "serUttFelm3fpb"};

// The position in this list is the chart index ci used throughout the prognosis code: it selects
// the left title, the species bars, the removed line and the bit in prognosisChartsToSet. Charts 0
// to 2 have stacked bars, 3 and 4 show only the line.
QList<TChart*> PrognosisCharts(const TChildForm& f)
{
    return {f.chartKvarSt, f.chartKvarG, f.chartKvarVol, f.chartKvarH, f.chartKlassUtt};
}

// Left axis from 0 to max (at least 1) with whole-number ticks.
void SetLeftMax(TChart* chart, int max)
{
    // The step is a tenth of the maximum rounded up, so there are at most ten steps: 40 gives 4,
    // 47 gives 5, and 0 is raised to 1 with step 1.
    const int m = std::max(max, 1);
    SetStepAxis(chart->leftAxis(), 0, m, std::max(1, m / 10 + (m % 10 != 0)), QStringLiteral("%g"));
}

int EditInt(const QString& text) { return StrToInt(text.trimmed()); }

// The upper height is read back from the text of the summary grid, column 1 of row 11, which the
// site-index map writes. Text that is not a whole number, or lies beyond a million either way,
// gives no value, and that bound also keeps the cast to int in range.
std::optional<int> UpperHeightCell(const TChildForm& f)
{
    const auto v = TryStrToInt64(f.sgUttSum->cell(1, 11));
    if (!v || *v < -1000000 || *v > 1000000)
        return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

// ---- options and results ------------------------------------------------------------

TForestDataKeys ForestDataKeys(const TChildForm& f) { return TForestDataKeys{f.spGrIndexDict, f.prodIndexDict}; }

// Takes a copy of all the control values the removal computations need, so that a computation on
// another thread does not have to touch the widgets.
TRemovalOptions RemovalOptions(const TChildForm& f)
{
    TRemovalOptions o;
    o.unitIndex = f.ComboUttEnhet->itemIndex();
    o.unitItems = f.ComboUttEnhet->items();
    o.perHectare = f.cbUttHa->isChecked();
    o.percent = f.cbUttProcent->isChecked();
    o.stumpDbhLimit = EditInt(f.edStubbdiam2->text());
    o.defectTopLimit = EditInt(f.edStamfel->text());
    // A negative index, as when nothing is selected, is taken as the first choice.
    o.speciesFilter = std::max(0, f.ComboUttTrsl->itemIndex());
    o.processCat = std::max(0, f.ComboUttProcessCat->itemIndex());
    o.swedish = f.ChildSwedish;
    return o;
}

TPrognosisOptions PrognosisOptions(const TChildForm& f, bool autoCorrect)
{
    TPrognosisOptions o;
    o.unitIndex = f.ComboKvarEnhet->itemIndex();
    o.unitText = f.ComboKvarEnhet->text();
    // A quotient text that cannot be read as a number counts as 1.0.
    o.quotient = TryStrToFloat(f.ComboUttKvot->text()).value_or(1.0);
    // The strength list goes along with its index because the computation may choose another
    // strength; CalcRemainingForestPrognosis then moves the combo box to the index that comes
    // back.
    o.strengthItems = f.ComboUttProc->items();
    o.strengthIndex = f.ComboUttProc->itemIndex();
    o.autoCorrect = autoCorrect;
    o.gyEfterMin = f.GyEfterMin;
    o.gyEfterMax = f.GyEfterMax;
    o.swedish = f.ChildSwedish;
    return o;
}

// Read access for callers outside the form: unlike Results it works on a const form and creates
// nothing.
const TForestDataResults& ForestDataResults(const TChildForm& f) { return f.forestData ? *f.forestData : EmptyResults(); }

// ---- refresh chain ---------------------------------------------------------------------

void TChildForm::WireForestDataTabs()
{
    // RefreshForestData calls this on every refresh, but the body may run only once: a second pass
    // would add new validators and move the grid and chart into yet another row.
    if (forestDataWired)
        return;
    forestDataWired = true;
    TabSheet61->installEventFilter(this);
    // The unit, per-hectare and percent controls share one handler, since all three change how the
    // summary is expressed.
    ComboUttEnhet->onChange = [this] { ComboUttEnhetChange(); };
    cbUttHa->onClick = [this] { ComboUttEnhetChange(); };
    cbUttProcent->onClick = [this] { ComboUttEnhetChange(); };
    ComboUttFig->onChange = [this] { ComboUttFigChange(); };
    ComboUttTrsl->onChange = [this] { ComboUttTrslChange(); };
    ComboUttProcessCat->onChange = [this] { ComboUttTrslChange(); };
    edStamfel->onKeyPress = [this](QChar& key) { edStamfelKeyPress(key); };
    // Up to three digits, and an empty field is allowed while typing; edStamfelKeyPress fills in
    // 150 if it is still empty on Enter.
    edStamfel->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edStamfel));
    rbGallring->onClick = [this] { rbSlutavvClick(rbGallring); };
    rbSlutavv->onClick = [this] { rbSlutavvClick(rbSlutavv); };
    for (TRadioButton* rb : {rbTallOH, rbGranOH, rbEgenOH})
        rb->onClick = [this, rb] { rbTallOHClick(rb); };
    for (TLabeledEdit* e : {lblEdGyEfterMax, lblEdGyEfterMin}) {
        e->edit()->setMaxLength(2);
        e->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), e));
        e->edit()->onKeyPress = [this, e](QChar& key) { lblEdGyEfterMaxKeyPress(e, key); };
    }
    // The presets show more than five characters (4.60431): no length limit here.
    lblEdGyIntervall->edit()->setMaxLength(3);
    for (TLabeledEdit* e : {lblEdGym, lblEdGyk, lblEdGyIntervall})
        e->edit()->onKeyPress = [this, e](QChar& key) { lblEdGymKeyPress(e, key); };
    lblEdGym->editLabel()->setText(QStringLiteral("+"));
    lblEdGyk->editLabel()->setText(U(" • ÖH"));
    lblEdGyIntervall->editLabel()->setText(U("± "));
    lblEdGyEfterMax->editLabel()->setText(QStringLiteral("m2/ha"));
    lblEdGyEfterMin->editLabel()->setText(QStringLiteral("m2/ha"));
    lblGyEfterMax->setText(U("Grundyta efter, max:"));
    lblGyEfterMin->setText(U("Grundyta efter, min:"));
    ComboUttKvot->onChange = [this] { ComboUttKvotChange(); };
    ComboUttProc->onChange = [this] { UpdatePrognosis(); };
    ComboKvarEnhet->onChange = [this] { UpdatePrognosis(); };
    ComboAlder->onChange = [this] { ComboAlderChange(); };
    // A handler that is already set on this combo box is kept; the other assignments here replace
    // whatever was there.
    if (!ComboAlderSI->onChange)
        ComboAlderSI->onChange = [this] { ComboAlderSIChange(); };
    ComboTrsl4->onChange = [this] { ComboTrsl4Change(); };
    PageControl7->onChange = [this] { PageControl7Change(); };
    PageControl9->onChange = [this] { PageControl9Change(); };
    cbAutoGallringskvot->hide();
    CategoryPanel2->setTitle(U("Formel för grundyta efter"));
    ScrollBox4->setMinimumSize(320, 140);
    ScrollBox4->setMaximumHeight(160);
    GroupBox12->setMaximumHeight(70);
    // The summary grid beside the removal chart.
    if (auto* body = qobject_cast<QVBoxLayout*>(TabSheet39->layout())) {
        // The new row takes over the grid's old place in the layout. If the grid is not directly
        // in this layout the index is -1 and the page is left as it was. In the row only the chart
        // has a stretch factor, so it takes the spare width.
        const int at = body->indexOf(sgUttSum);
        if (at >= 0) {
            body->removeWidget(sgUttSum);
            body->removeWidget(chartUttag);
            auto* row = new QWidget(TabSheet39);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(sgUttSum, 0, Qt::AlignTop);
            h->addWidget(chartUttag, 1);
            body->insertWidget(at, row, 1);
        }
    }
}

void TChildForm::SetupRemovalCharts()
{
    // std::exchange sets the flag and returns its old value in one step, so the set-up runs once
    // and the named series are not added twice. The other three chart set-up methods that follow
    // use the same guard.
    if (std::exchange(removalChartsSet, true))
        return;
    for (TChart* c : {chartUttag, ChartSammanslagna})
        c->leftAxis()->setLabelFormat(QStringLiteral("%g"));

    // Fixed chart set-up.
    for (int i = 0; i < 7; ++i)
        MakeBars(chartUttag, QLatin1String(kUttSeries[i]), QString(), Rgb(98, 157, 255));
    MakeBars(ChartSammanslagna, QStringLiteral("serNonMerged"), QStringLiteral("Not merged"), Rgb(98, 157, 255));
    MakeBars(ChartSammanslagna, QStringLiteral("serMerged"), QStringLiteral("Merged"), Rgb(230, 120, 40));
    ChartSammanslagna->chart()->legend()->show();
}

// Makes two hatched areas, the formula line and the single marker. DrawThinningGuideChart looks
// them up by these names and uses the pointers without a null check, so the names and series types
// must agree in both places.
void TChildForm::SetupThinningChart()
{
    if (std::exchange(thinningChartSet, true))
        return;
    chartGyEfter->setBottomAxisTitle(U("Övre höjd (m)"));
    chartGyEfter->setLeftAxisTitle(U("Grundyta efter gallring (m2/ha)"));
    {
        auto* upperEdge = new QLineSeries;
        auto* leftEdge = new QLineSeries;
        auto* upper = new QAreaSeries(upperEdge, leftEdge);  // filled from the left axis
        auto* lowerEdge = new QLineSeries;
        auto* lower = new QAreaSeries(lowerEdge);  // filled down to the bottom axis
        for (QAreaSeries* a : {upper, lower}) {
            a->setColor(Rgb(255, 128, 128));
            a->setBrush(QBrush(Rgb(255, 128, 128), Qt::Dense4Pattern));
            a->setPen(QPen(Qt::NoPen));
        }
        chartGyEfter->addNamedSeries(upper, QStringLiteral("serOvreGrans"), QString());
        chartGyEfter->addNamedSeries(lower, QStringLiteral("serUndreGrans"), QString());
        auto* f = new QLineSeries;
        f->setPen(QPen(Qt::black, 5));
        chartGyEfter->addNamedSeries(f, QStringLiteral("serGyFunk"), QString());
        auto* p = new QScatterSeries;
        p->setMarkerSize(12);
        chartGyEfter->addNamedSeries(p, QStringLiteral("serGyEfter"), QString());
    }
}

// Each of the three arrows is a pair: a line series for the shaft and a scatter series with one
// point that carries the label. The fill finds both by their number.
void TChildForm::SetupHeightCurveChart()
{
    if (std::exchange(heightCurveChartSet, true))
        return;
    chartHojdkurva->setBottomAxisTitle(QStringLiteral("DBH (cm)"));
    chartHojdkurva->setLeftAxisTitle(U("Höjd (m)"));
    {
        // Point clouds drawn as one marker image each (no item per point).
        chartHojdkurva->addPointSeries(QStringLiteral("serProvtrad"), QColor(32, 159, 223), 6, TMarkerShape::Circle);
        auto* curve = new QLineSeries;
        curve->setPen(QPen(Rgb(200, 0, 0), 2));
        chartHojdkurva->addNamedSeries(curve, QStringLiteral("serHojdkurva"), QString());
        for (int i = 0; i < 3; ++i) {
            auto* arrow = new QLineSeries;
            arrow->setPen(QPen(Qt::blue, 2));
            chartHojdkurva->addNamedSeries(arrow, QStringLiteral("serHojdmark%1").arg(i), QString());
            auto* head = new QScatterSeries;
            head->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
            head->setMarkerSize(7);
            head->setColor(Qt::blue);
            head->setPointLabelsVisible(true);
            // Without clipping, a label near the edge of the plot area is still drawn whole.
            head->setPointLabelsClipping(false);
            chartHojdkurva->addNamedSeries(head, QStringLiteral("serHojdmarkLabel%1").arg(i), QString());
        }
    }
    // The ranges are set once and the fill does not change them, so curves of different machines
    // and species appear on the same scale. Values beyond 60 cm or 42 m fall outside the view.
    FixAxis(chartHojdkurva->bottomAxis(), 0, 60, 4);
    FixAxis(chartHojdkurva->leftAxis(), 0, 42, 4);
}

void TChildForm::SetupTreeHeightChart()
{
    if (std::exchange(treeHeightChartSet, true))
        return;
    ChartHeightCurve->chart()->legend()->show();
    QFont bold = ChartHeightCurve->chart()->titleFont();
    bold.setBold(true);
    ChartHeightCurve->chart()->setTitleFont(bold);
    // The index is the same as in the series and seriesTitle lists of TTreeHeights, so colour,
    // title and points belong together.
    static const QColor heightColors[] = {Qt::gray, Rgb(200, 30, 30), Rgb(30, 140, 30), Rgb(30, 60, 200)};
    // One point per tree: clouds, each with its legend entry.
    for (int i = 0; i < 4; ++i)
        ChartHeightCurve->showCloudInLegend(ChartHeightCurve->addPointCloud(QStringLiteral("serHeight%1").arg(i),
                                                                            heightColors[i], 5, TMarkerShape::Circle));
}

// The order matters: the defect boxes reset machine.faultyKeys and ComputeM3sk writes m3sk to the
// stems and may shorten the unit lists, and the removal and prognosis fills work from that state.
void TChildForm::RefreshForestData()
{
    WireForestDataTabs();
    CreateDefectWoodBoxes();
    ComputeM3sk();
    // The removal pages and the prognosis fill on their first show; the
    // exports ask for them (EnsureWaitingFills) when they have not been.
    FillWhenShown(
        TabSheet39,
        [this] { ShowRemovalChartsAndSummary(true); },
        {TabSheet62});
    // The settings come before the prognosis, because PrognosisOptions reads the combo boxes that
    // InitPrognosisSettings fills.
    FillWhenShown(TabSheet2, [this] {
        InitPrognosisSettings();
        SetupPrognosisCharts();
        UpdatePrognosis();
    });
    FillTreeHeights();
}

// ---- stem-defect wood --------------------------------------------------------------------

void TChildForm::CreateDefectWoodBoxes()
{
    // The boxes depend on the products of the machine, so the old ones are deleted before new ones
    // are made. Only direct children are taken.
    for (TCheckBox* old : FlowPanelUtt->findChildren<TCheckBox*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    // The layout survives between refreshes. Its stretch item stays last because the boxes are
    // inserted at 0, 1, 2 and so on in front of it.
    auto* layout = qobject_cast<QVBoxLayout*>(FlowPanelUtt->layout());
    if (!layout) {
        layout = new QVBoxLayout(FlowPanelUtt);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addStretch(1);
    }
    const TDefectWoodSettings d = DefaultDefectWoodSettings(machine, ChildSwedish);
    // Starts again from the default choice; what was ticked before the refresh is replaced.
    machine.faultyKeys = d.faultyKeys;
    int i = 0;
    for (const TDefectWoodBox& b : d.boxes) {
        auto* box = new TCheckBox(b.caption, FlowPanelUtt);
        box->setObjectName(QStringLiteral("cbStamfel%1").arg(b.productIndex));
        // The product index travels with the box, and cbStamfelClick adds it to or removes it from
        // machine.faultyKeys.
        box->setProperty("Tag", b.productIndex);
        box->setFixedHeight(20);
        box->setCheckedSilently(b.checked);
        box->onClick = [this, box] { cbStamfelClick(box); };
        layout->insertWidget(i++, box);
    }
    LayoutStemDefectPanel();
}

void TChildForm::cbStamfelClick(TCheckBox* box)
{
    const int tag = box->property("Tag").toInt();
    if (box->isChecked())
        machine.faultyKeys.include(tag);
    else
        machine.faultyKeys.exclude(tag);
    // The charts get new bars, but with false the chosen figure, its axis and its colours are not
    // reset.
    ShowRemovalChartsAndSummary(false);
}

void TChildForm::edStamfelKeyPress(QChar& key)
{
    // Nothing is recalculated while typing; only Enter applies the limit, and an empty field then
    // becomes 150.
    if (key != QChar(u'\r'))
        return;
    if (edStamfel->text().trimmed().isEmpty())
        edStamfel->setText(QStringLiteral("150"));
    key = QChar();
    if (QWidget* p = edStamfel->parentWidget())
        p->setFocus();
    ShowRemovalChartsAndSummary(false);
}

// Puts the left edge of the panel 50 pixels left of the parent's middle: a width of 400 gives x =
// 200 - 50 = 150. The height position is kept. It is called again when the page changes, since the
// width may be another by then.
void TChildForm::LayoutStemDefectPanel()
{
    if (QWidget* p = CategoryPanelGroup1->parentWidget())
        CategoryPanelGroup1->move(static_cast<int>(Round(p->width() / 2.0)) - 50, CategoryPanelGroup1->y());
}

// The chart may grow only if the grid and 796 pixels fit with room to spare. A grid of 300 needs
// 1096, so a parent of 1200 frees the chart, while a parent of exactly 1096 fixes it at 790.
// Without a grid only the 796 count.
void TChildForm::PageControl7Change()
{
    if (QWidget* p = chartUttag->parentWidget()) {
        const int needed = sgUttag ? sgUttag->width() + 796 : 796;
        if (needed < p->width())
            chartUttag->setMaximumWidth(QWIDGETSIZE_MAX);
        else
            chartUttag->setFixedWidth(790);
    }
    LayoutStemDefectPanel();
}

void TChildForm::PageControl9Change()
{
    for (TChart* c : PrognosisCharts(*this)) {
        QWidget* p = c->parentWidget();
        if (!p)
            continue;
        if (p->width() < 797)
            c->setFixedWidth(790);
        else {
            // setFixedWidth sets both the minimum and the maximum, so both must be released before
            // the chart can follow the page width again.
            c->setMinimumWidth(0);
            c->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

// ---- m3sk --------------------------------------------------------------------------------

void TChildForm::ComputeM3sk()
{
    // The namespace prefix is needed: inside the class the plain name would find this method and
    // not the free function.
    TM3skResult r = stemlyx::ComputeM3sk(machine);
    for (size_t i = 0; i < machine.stem.size() && i < r.m3sk.size(); ++i)
        machine.stem[i].m3sk = r.m3sk[i];
    // Without a top volume the m3sk unit cannot be offered. It is item 2 of the unit lists
    // (ComboUttFigChange maps unit 2 to serUttm3sk), so that item is removed and the first unit
    // selected. A list that has two items or fewer only goes back to its first item.
    if (!r.hasTopVolume) {
        for (TComboBox* c : {ComboUttEnhet, ComboKvarEnhet, ComboShpStamPktEnhet, ComboShpStamKvEnhet}) {
            if (!c)
                continue;
            if (c->count() > 2) {
                c->setItemIndex(2);
                c->removeItem(2);
            }
            c->setItemIndex(0);
        }
    }
    if (!r.note.isEmpty()) {
        if (Memo6->line(1).isEmpty())
            Memo6->addLine(QString());
        // The note is one text with CRLF breaks; each part becomes a memo line of its own.
        Memo6->addLines(r.note.split(QStringLiteral("\r\n")));
    }
    Results(*this).m3sk = std::move(r);
}

// ---- removal summary and charts -------------------------------------------------------

void TChildForm::FillRemovalSummary()
{
    // Recomputes the summary alone. That is enough when the unit changes, because the charts
    // already hold a separate series for each volume unit.
    PutRemovalSummary(ComputeRemovalSummary(machine, ForestDataKeys(*this), RemovalOptions(*this)));
}

void TChildForm::PutRemovalSummary(TRemovalSummary r)
{
    // Rows 10 and 11 belong to the site-index map; keep what it wrote.
    const int keepCols = sgUttSum->colCount();
    // The texts must be saved before PutCells clears the grid. Column 0 holds labels and is
    // skipped, so column c is stored at index c - 1; the upper height that UpperHeightCell reads
    // comes from index 0 of row 11.
    QStringList row10, row11;
    for (int c = 1; c < keepCols; ++c) {
        row10 << sgUttSum->cell(c, 10);
        row11 << sgUttSum->cell(c, 11);
    }
    sgUttSum->setFixedRows(1);
    sgUttSum->setFixedCols(1);
    sgUttSum->setDefaultColWidth(60);
    PutCells(sgUttSum, r.cells);
    // The label column is widened to show its texts whole.
    int labelWidth = 100;
    for (int row = 1; row < r.cells.rows; ++row)
        labelWidth = std::max(labelWidth, sgUttSum->fontMetrics().horizontalAdvance(r.cells.cell(0, row)) + 12);
    sgUttSum->setColWidths(0, labelWidth);
    // The new grid may have fewer columns than the old one; saved texts for columns that are gone
    // are dropped. An empty saved text does not overwrite a new cell.
    for (int c = 1; c < sgUttSum->colCount() && c - 1 < row10.size(); ++c) {
        if (!row10[c - 1].isEmpty())
            sgUttSum->setCell(c, 10, row10[c - 1]);
        if (!row11[c - 1].isEmpty())
            sgUttSum->setCell(c, 11, row11[c - 1]);
    }
    // Moved last, because the cells are still read for the widths above.
    Results(*this).removalSummary = std::move(r);
}

void TChildForm::ShowRemovalCharts()
{
    PutRemovalCharts(ComputeRemovalCharts(machine, ForestDataKeys(*this), RemovalOptions(*this)));
}

void TChildForm::ShowRemovalChartsAndSummary(bool resetCharts)
{
    // Both read the machine as it is; the summary is made on a thread of
    // its own meanwhile, and nothing is written before both are done.
    const TForestDataKeys keys = ForestDataKeys(*this);
    const TRemovalOptions options = RemovalOptions(*this);
    // The task refers to the local keys and options and reads the machine, so it must have
    // finished before this method returns or changes any of them.
    std::future<TRemovalSummary> summary =
        RunBeside([this, &keys, &options] { return ComputeRemovalSummary(machine, keys, options); });
    TRemovalCharts charts = ComputeRemovalCharts(machine, keys, options);
    // Waits for the summary. This has to stay ahead of PutRemovalCharts, which writes stem-defect
    // flags into the same logs of the machine that the summary is computed from.
    TRemovalSummary sum = summary.get();
    PutRemovalCharts(std::move(charts));
    // Comes after the charts are stored, since the reset takes its axis maximum from chartUttYmax,
    // which PutRemovalCharts sets.
    if (resetCharts)
        ResetUttagCharts();
    PutRemovalSummary(std::move(sum));
}

void TChildForm::PutRemovalCharts(TRemovalCharts r)
{
    SetupRemovalCharts();
    // The computation returns the flags as stem and log indexes, and they are written to the
    // machine here. The indexes fit only the stem list they were computed from.
    for (const TRemovalCharts::TLogFlag& f : r.logFlags)
        machine.stem[static_cast<size_t>(f.stem)].log[static_cast<size_t>(f.log)].stemdef = f.stemdef;
    for (int i = 0; i < 7; ++i)
        SetBars(chartUttag->namedSeries(QLatin1String(kUttSeries[i])), r.series(i), {}, 0.8);
    // The maximums are renewed only while the species choice is the first item or none. For
    // another species the old ones stay, so a figure chosen then keeps the scale of the first
    // choice.
    if (ComboUttTrsl->itemIndex() <= 0)
        chartUttYmax = r.yMax();
    // Stored before the fill is requested, because ShowJoinedStems takes the classes from the
    // stored result and adds its rows there.
    Results(*this).removalCharts = std::move(r);
    FillWhenShown(TabSheet62, [this] { ShowJoinedStems(); });
}

void TChildForm::ShowJoinedStems()
{
    SetupRemovalCharts();
    TRemovalCharts& r = Results(*this).removalCharts;
    r.joinedRows = JoinedStemRows(machine, ForestDataKeys(*this), RemovalOptions(*this));
    TStringGrid* g = sgSammanslagna;
    g->clearAll();
    g->setFixedCols(0);
    g->setFixedRows(1);
    g->setColCount(9);
    g->setRowCount(static_cast<int>(r.joinedRows.size()));
    for (int row = 0; row < static_cast<int>(r.joinedRows.size()); ++row)
        g->setRowTexts(row, r.joinedRows[static_cast<size_t>(row)]);
    // Each width follows the text in row 0, the header row, with at least 70 pixels.
    // JoinedStemRows must therefore return at least that row, with nine texts in it.
    for (int c = 0; c < 9; ++c)
        g->setColWidths(c, std::max(70, g->fontMetrics().horizontalAdvance(r.joinedRows[0][c]) + 12));

    QList<QPointF> nonMerged, merged;
    for (int c = 0; c < kDbhClasses; ++c) {
        const TRemovalClass& k = r.classes[static_cast<size_t>(c)];
        // Class c is drawn at x = 2c + 1, midway between two ticks of the axis: class 7 stands at
        // 15. With a half width of 0.8 the bars are 1.6 wide and leave a gap of 0.4.
        nonMerged << QPointF(2 * c + 1, k.count - k.joined);
        merged << QPointF(2 * c + 1, k.joined);
    }
    SetBars(ChartSammanslagna->namedSeries(QStringLiteral("serNonMerged")), nonMerged, {}, 0.8);
    // The merged bars stand on the others: with a count of 10 of which 3 are joined, the first
    // series runs from 0 to 7 and this one from 7 to 10.
    SetBars(ChartSammanslagna->namedSeries(QStringLiteral("serMerged")), merged, nonMerged, 0.8);
}

// Returns both charts to the number of stems per class. All series are hidden first and then only
// the ones for that figure are shown again.
void TChildForm::ResetUttagCharts()
{
    SetupRemovalCharts();
    for (TChart* c : {chartUttag, ChartSammanslagna}) {
        FixAxis(c->bottomAxis(), 0, 60, 2);
        c->setBottomAxisTitle(QStringLiteral("DBH-klass (cm)"));
        c->setLeftAxisTitle(QStringLiteral("Antal (st)"));
        SetLeftMax(c, chartUttYmax[1]);
        for (QAbstractSeries* s : c->chart()->series())
            s->setVisible(false);
    }
    for (QAbstractSeries* s : chartUttag->chart()->series())
        if (auto* a = qobject_cast<QAreaSeries*>(s))
            a->setColor(Rgb(98, 157, 255));
    chartUttag->namedSeries(QStringLiteral("serUttAntal"))->setVisible(true);
    ChartSammanslagna->namedSeries(QStringLiteral("serMerged"))->setVisible(true);
    ChartSammanslagna->namedSeries(QStringLiteral("serNonMerged"))->setVisible(true);
}

void TChildForm::ComboUttEnhetChange()
{
    FillRemovalSummary();
    // Only figures 2 and 3 are volumes, so only they need another series and title when the unit
    // changes; heights and numbers stay as they are.
    const int fig = ComboUttFig->itemIndex();
    if (fig == 2 || fig == 3)
        ComboUttFigChange();
}

// Computes nothing: the bars of every figure are already in the chart, and this only chooses which
// series is visible, with a matching title and axis.
void TChildForm::ComboUttFigChange()
{
    SetupRemovalCharts();
    for (QAbstractSeries* s : chartUttag->chart()->series())
        s->setVisible(false);
    chartUttag->setLeftAxisTitle(QString());
    const int unit = ComboUttEnhet->itemIndex();
    const QString volSob = ChildSwedish ? QStringLiteral("Volym (m3fpb)") : QStringLiteral("Vol (m3sob)");
    const QString volSub = ChildSwedish ? QStringLiteral("Volym (m3fub)") : QStringLiteral("Vol (m3sub)");
    const char* series = nullptr;
    QString title;
    // Both volume figures use this maximum; the height and number cases replace it with their own.
    int max = chartUttYmax[2];
    switch (ComboUttFig->itemIndex()) {
    case 0:
        series = "serUttHojd";
        title = U("Höjd (m)");
        max = chartUttYmax[0];
        break;
    case 1:
        series = "serUttAntal";
        title = QStringLiteral("Antal (st)");
        max = chartUttYmax[1];
        break;
    case 2:
        series = unit == 1 ? "serUttm3fpb" : unit == 2 ? "serUttm3sk" : "serUttm3fub";
        title = unit == 1 ? volSob : unit == 2 ? QStringLiteral("Volym (m3sk)") : volSub;
        break;
    case 3:
        // Defect wood has only two series, so here the m3sk unit shows the same bars and title as
        // unit 1.
        series = unit == 0 ? "serUttFelm3fub" : "serUttFelm3fpb";
        title = unit == 0 ? volSub : volSob;
        break;
    // With no figure chosen the chart stays without visible bars and without a left title.
    default:
        return;
    }
    chartUttag->namedSeries(QLatin1String(series))->setVisible(true);
    chartUttag->setLeftAxisTitle(title);
    SetLeftMax(chartUttag, max);
}

// A new species or process category renews the charts and the joined stems; the summary grid is
// not recomputed.
void TChildForm::ComboUttTrslChange() { ShowRemovalCharts(); }

// ---- prognosis ----------------------------------------------------------------------------

void TChildForm::InitPrognosisSettings()
{
    SetupThinningChart();
    QStringList ages;
    // The list runs 150, 145 and so on down to 20, so index 10 below is age 100.
    for (int a = 150; a >= 20; a -= 5)
        ages << QString::number(a);
    for (TComboBox* c : {ComboAlder, ComboAlderSI}) {
        c->setItems(ages);
        c->setItemIndex(10);
    }
    ComboUttKvot->setItems({"1.1", "1.05", "1", "0.95", "0.9", "0.85", "0.8", "0.75", "0.7"});
    // Index 2 is the quotient 1. The box is locked because the tab starts as final felling, and
    // rbSlutavvClick opens it for thinning.
    ComboUttKvot->setItemIndex(2);
    ComboUttKvot->setEnabled(false);
    ComboUttProc->setItems({"100", "90", "80", "70"});
    ComboUttProc->setItemIndex(0);
    // Final felling whenever the tab is refilled.
    const auto slutavv = rbSlutavv->onClick;
    // The handler is taken off while the button is checked; otherwise rbSlutavvClick could run a
    // prognosis before the settings below are in place. The hiding it would have done is done by
    // hand instead.
    rbSlutavv->onClick = nullptr;
    rbSlutavv->setChecked(true);
    rbSlutavv->onClick = slutavv;
    for (QWidget* w : std::initializer_list<QWidget*>{cbAutoGallringskvot, lblGyEfterMin, lblEdGyEfterMin,
                                                      lblGyEfterMax, lblEdGyEfterMax, CategoryPanelGroup2, Panel8,
                                                      chartGyEfter})
        w->setVisible(false);
    cbAutoGallringskvot->setCheckedSilently(false);
    CategoryPanelGroup2->setEnabled(true);
    // Without a site index there is no formula to work from, so the limits are fixed at 15 and 25
    // and the formula panel is disabled.
    if (machine.SI.isEmpty()) {
        GyEfterMin = 15;
        GyEfterMax = 25;
        lblEdGyEfterMin->setText(QStringLiteral("15"));
        lblEdGyEfterMax->setText(QStringLiteral("25"));
        CategoryPanelGroup2->setEnabled(false);
    } else if (machine.SI.startsWith(u'T') || machine.SI.startsWith(u'G')) {
        // The first letter of the site index picks the preset. A button that is already checked
        // would not fire again, so its handler is called directly; both ways end in rbTallOHClick.
        // Another first letter leaves the limits as they stand.
        TRadioButton* rb = machine.SI.startsWith(u'T') ? rbTallOH : rbGranOH;
        if (rb->isChecked())
            rbTallOHClick(rb);
        else
            rb->setChecked(true);
    }
}

// Sets one bit for each chart: five charts give (1 << 5) - 1 = 31. The fill in ShowPrognosisCharts
// clears bit ci once that chart has been set up.
void TChildForm::SetupPrognosisCharts()
{
    // Each chart is set up again before its next fill.
    prognosisChartsToSet = (1u << PrognosisCharts(*this).size()) - 1;
}

// Builds the series anew, since the species groups may have changed. The bars must be added in
// group order and the line last: FillPrognosisChart finds the groups by position and the line as
// the last series.
void TChildForm::SetupPrognosisChart(int ci)
{
    const int nSp = static_cast<int>(machine.spGrDef.size());
    const QString removed = ChildSwedish ? QStringLiteral("Uttag") : QStringLiteral("Extracted");
    const QStringList leftTitles{QStringLiteral("Antal (st)"), QStringLiteral("Grundyta (m2/ha)"),
                                 QStringLiteral("Volym (m3fub)"), QStringLiteral("HGV (m)"),
                                 QStringLiteral("Gallringsstyrka (%)")};
    TChart* c = PrognosisCharts(*this)[ci];
    // This deletes the series as well, so pointers to them must not be kept from one set-up to the
    // next.
    c->chart()->removeAllSeries();
    FixAxis(c->bottomAxis(), 0, 60, 2);
    c->setBottomAxisTitle(QStringLiteral("DBH-klass (cm)"));
    c->setLeftAxisTitle(leftTitles[ci]);
    for (int k = 0; k < nSp; ++k)
        MakeBars(c, QStringLiteral("serKvar%1").arg(k), machine.spGrDef[static_cast<size_t>(k)].spGrName,
                 PaletteColor(k));
    auto* line = new QLineSeries;
    line->setPen(QPen(Qt::darkGray, 1));
    c->addNamedSeries(line, QStringLiteral("serKvarUttag"), removed);
    c->chart()->legend()->setVisible(c == chartKlassUtt || nSp > 1);
    if (c == chartKlassUtt)
        FixAxis(c->leftAxis(), 0, 100, 10);
    // These two charts show only the line, so all series but the last are hidden.
    // FillPrognosisChart gives their bars no points either.
    if (c == chartKvarH || c == chartKlassUtt) {
        const QList<QAbstractSeries*> all = c->chart()->series();
        for (int i = 0; i + 1 < all.size(); ++i)
            all[i]->setVisible(false);
    }
}

void TChildForm::ShowPrognosisCharts()
{
    // A chart on a page not shown is filled from the last prognosis when
    // its page shows; meanwhile Qt does not lay it out again.
    const QString volumeTitle = (ChildSwedish ? QStringLiteral("Volym") : QStringLiteral("Volume")) + " (" +
                                ComboKvarEnhet->text() + ")";
    const QList<TChart*> charts = PrognosisCharts(*this);
    // The index and title are captured by value because the fill may run long after this method
    // has returned. The prognosis itself is read at that time, so a late fill shows the latest
    // one.
    for (int ci = 0; ci < charts.size(); ++ci)
        charts[ci]->fillWhenShown([this, ci, volumeTitle] {
            if (prognosisChartsToSet & (1u << ci)) {
                prognosisChartsToSet &= ~(1u << ci);
                SetupPrognosisChart(ci);
            }
            FillPrognosisChart(ci, volumeTitle);
        });
}

void TChildForm::FillPrognosisChart(int ci, const QString& volumeTitle)
{
    const TPrognosisResult& r = Results(*this).prognosis;
    TChart* chart = PrognosisCharts(*this)[ci];
    // Without a prognosis the old points are removed, but the series and axes stay.
    if (!r.shown) {
        ClearChart(chart);
        return;
    }
    const QList<QAbstractSeries*> all = chart->chart()->series();
    if (all.isEmpty())
        return;
    if (ci < 3) {
        // Holds the running top of the stack for each class. Groups of 10, 5 and 2 in one class
        // are drawn from 0 to 10, 10 to 15 and 15 to 17. The limit k + 1 keeps the removed line,
        // the last series, out of the loop.
        QList<QPointF> base;
        for (int k = 0; k + 1 < all.size() && k < static_cast<int>(r.speciesBars[ci].size()); ++k) {
            const QList<QPointF>& tops = r.speciesBars[ci][static_cast<size_t>(k)];
            SetBars(all[k], tops, base, 0.8);
            if (base.isEmpty())
                base = tops;
            else
                for (qsizetype i = 0; i < base.size() && i < tops.size(); ++i)
                    base[i].ry() += tops[i].y();
        }
    }
    if (auto* line = qobject_cast<QLineSeries*>(all.last()))
        SetSeriesPoints(line, Stairs(r.removedLine[ci]));
    double ymax = 0;
    for (const QPointF& p : r.removedLine[ci])
        ymax = std::max(ymax, p.y());
    // The bars are stacked, so the axis must hold the sum over the groups in a class and not just
    // the highest single group.
    if (ci < 3)
        for (qsizetype i = 0; i < kDbhClasses; ++i) {
            double sum = 0;
            for (const auto& sp : r.speciesBars[ci])
                if (i < sp.size())
                    sum += sp[i].y();
            ymax = std::max(ymax, sum);
        }
    // The strength chart, index 4, keeps the range of 0 to 100 from its set-up. The others get 5
    // percent of room above the highest value, or a range up to 1 when all is zero, and
    // applyNiceNumbers then rounds range and ticks. It works with a tick count, which applies to
    // the fixed tick type.
    if (ci < 4) {
        QValueAxis* left = chart->leftAxis();
        left->setTickType(QValueAxis::TicksFixed);
        SetAxisRange(left, 0, ymax > 0 ? ymax * 1.05 : 1.0);
        left->applyNiceNumbers();
        left->setLabelFormat(QStringLiteral("%g"));
    }
    if (chart == chartKvarVol)
        chart->setLeftAxisTitle(volumeTitle);
}

// Runs the prognosis once and, for thinning with the automatic quotient, at most once more. From
// index 5 (0.85) on, a class with a strength above 0 and below 70 moves the quotient one step, for
// example from 0.8 to 0.75. At the end of the list the quotient stays, but the strength is still
// set and the prognosis run again.
void TChildForm::UpdatePrognosis()
{
    CalcRemainingForestPrognosis(rbGallring->isChecked());
    if (rbSlutavv->isChecked()) {
        cbAutoGallringskvot->setCheckedSilently(false);
        return;
    }
    if (cbAutoGallringskvot->isChecked() && ComboUttKvot->itemIndex() >= 5) {
        const QList<QPointF>& strengths = Results(*this).prognosis.removedLine[4];
        for (const QPointF& p : strengths) {
            if (p.y() > 0 && p.y() < 70) {
                if (ComboUttKvot->itemIndex() + 1 < ComboUttKvot->count())
                    ComboUttKvot->setItemIndex(ComboUttKvot->itemIndex() + 1);
                ComboUttProc->setItemIndex(4);
                CalcRemainingForestPrognosis(true);
                // The loop must end here: strengths refers to the stored prognosis, which the call
                // above has just replaced.
                break;
            }
        }
    }
}

// Returns 1 when there is a prognosis to show and 0 when not. In both cases the stored results are
// replaced and the charts refreshed, so nothing from an earlier run remains.
int TChildForm::CalcRemainingForestPrognosis(bool autoCorrect)
{
    TPrognosisResult r = ComputePrognosis(machine, ForestDataKeys(*this), PrognosisOptions(*this, autoCorrect));
    machine.dgvEfterTrsl = r.dgvEfterTrsl;
    // The computation may have settled on another strength than the selected one; the box then
    // follows it.
    if (r.strengthIndex != ComboUttProc->itemIndex())
        ComboUttProc->setItemIndex(r.strengthIndex);
    Memo5->clearLines();
    if (!r.shown) {
        for (TStringGrid* g : {sgKvar, sgKvarTrsl, sgHojdkurva})
            g->clearAll();
        Results(*this).prognosis = std::move(r);
        Results(*this).heightCurve = THeightCurve{};
        ShowPrognosisCharts();
        // The height curve is on the prognosis pages too, shown with its
        // axes also when there is no prognosis.
        ShowHeightCurveChart();
        return 0;
    }
    Memo5->addLines(r.memo);
    sgKvar->setFixedRows(1);
    sgKvar->setFixedCols(1);
    sgKvar->setDefaultColWidth(140);
    PutCells(sgKvar, r.kvar);
    FitColumns(sgKvar, r.kvar, 140);
    sgKvarTrsl->setFixedRows(1);
    sgKvarTrsl->setFixedCols(1);
    sgKvarTrsl->setDefaultColWidth(100);
    PutCells(sgKvarTrsl, r.kvarTrsl);
    FitColumns(sgKvarTrsl, r.kvarTrsl, 100);
    // Copied out because r is moved into the results on the next line, while the guide chart is
    // drawn last.
    const double gha = r.gha;
    // The results have to be stored before the charts are asked to fill, as the fills read them
    // from there.
    Results(*this).prognosis = std::move(r);
    ShowPrognosisCharts();
    FillHeightCurve();
    DrawThinningGuideChart(gha);
    return 1;
}

void TChildForm::ComboUttKvotChange()
{
    // A new quotient starts again from strength index 4, which is 30 in the thinning list. The
    // quotient box is enabled only for thinning.
    ComboUttProc->setItemIndex(4);
    UpdatePrognosis();
}

void TChildForm::ComboAlderChange()
{
    // The two age boxes mirror each other. The comparison stops them from calling one another
    // without end: once the indexes are equal, neither handler sets the other box.
    if (ComboAlderSI->itemIndex() != ComboAlder->itemIndex()) {
        ComboAlderSI->setItemIndex(ComboAlder->itemIndex());
        ComboAlderSIChange();
    }
}

void TChildForm::ComboAlderSIChange()
{
    ShowSiteIndexMap();
    if (ComboAlder->itemIndex() != ComboAlderSI->itemIndex())
        ComboAlder->setItemIndex(ComboAlderSI->itemIndex());
}

// ---- harvest type, formula and guide -----------------------------------------------------

void TChildForm::rbSlutavvClick(QObject* sender)
{
    SetupThinningChart();
    // A sender other than rbGallring counts as final felling.
    const bool thinning = sender == rbGallring;
    ComboUttKvot->setEnabled(thinning);
    for (QWidget* w : std::initializer_list<QWidget*>{cbAutoGallringskvot, lblGyEfterMin, lblEdGyEfterMin,
                                                      lblGyEfterMax, lblEdGyEfterMax, CategoryPanelGroup2, Panel8,
                                                      chartGyEfter})
        w->setVisible(thinning);
    // Each harvest type has its own strength list. Thinning starts at quotient 0.8 (index 6) and
    // strength 30 (index 4), final felling at quotient 1 and strength 100. Lists and indexes must
    // be in place before UpdatePrognosis, which reads them.
    ComboUttProc->clearItems();
    if (thinning) {
        ComboUttKvot->setItemIndex(6);
        ComboUttProc->setItems({"40", "37.5", "35", "32.5", "30", "27.5", "25", "22.5", "20"});
        ComboUttProc->setItemIndex(4);
    } else {
        ComboUttKvot->setItemIndex(2);
        ComboUttProc->setItems({"100", "90", "80", "70"});
        ComboUttProc->setItemIndex(0);
    }
    UpdatePrognosis();
}

void TChildForm::rbTallOHClick(QObject* sender)
{
    // Only the two presets replace the formula values. For rbEgenOH the current values stay and
    // are just written to the fields again.
    if (sender == rbTallOH || sender == rbGranOH) {
        const TThinningFormula f = ThinningPreset(sender == rbTallOH ? 0 : 1);
        Gym = f.gym;
        Gyk = f.gyk;
        GyIntervall = f.interval;
    }
    lblEdGym->setText(FloatToStr(Gym));
    lblEdGyk->setText(FloatToStr(Gyk));
    lblEdGyIntervall->setText(FloatToStr(GyIntervall));
    UpdateThinningLimits();
}

void TChildForm::UpdateThinningLimits()
{
    // Noted before the fields are written below. If the field was empty, this is the first filling
    // and no prognosis is run from here.
    const bool minWasEmpty = lblEdGyEfterMin->text().isEmpty();
    const auto oh = UpperHeightCell(*this);
    // Without a readable upper height the limits and fields stay unchanged, and no prognosis is
    // run.
    if (!oh)
        return;
    const auto [lo, hi] = ThinningLimits(TThinningFormula{Gym, Gyk, GyIntervall}, *oh);
    GyEfterMin = lo;
    GyEfterMax = hi;
    lblEdGyEfterMin->setText(QString::number(lo));
    lblEdGyEfterMax->setText(QString::number(hi));
    if (!minWasEmpty)
        UpdatePrognosis();
}

void TChildForm::lblEdGyEfterMaxKeyPress(TLabeledEdit* sender, QChar& key)
{
    if (key != QChar(u'\r'))
        return;
    key = QChar();
    if (QWidget* p = sender->parentWidget())
        p->setFocus();
    const bool isMax = sender == lblEdGyEfterMax;
    const auto v = TryStrToInt64(sender->text());
    if (!v) {
        sender->setText(QString::number(isMax ? GyEfterMax : GyEfterMin));
        return;
    }
    // The field's validator allows two digits at most, so the value fits an int.
    const int value = static_cast<int>(*v);
    // An unchanged value is turned back, and so is one that would make the limits meet or cross.
    // With limits 15 and 25 a new maximum of 15 is refused and 16 is accepted. The field then
    // shows the stored value again.
    if (isMax ? (value == GyEfterMax || value <= GyEfterMin) : (value == GyEfterMin || value >= GyEfterMax)) {
        sender->setText(QString::number(isMax ? GyEfterMax : GyEfterMin));
        return;
    }
    (isMax ? GyEfterMax : GyEfterMin) = value;
    // The limits are now typed by hand and no longer follow a formula; DrawThinningGuideChart
    // reads these buttons for its preset flag.
    for (TRadioButton* rb : {rbTallOH, rbGranOH, rbEgenOH})
        rb->setChecked(false);
    UpdatePrognosis();
}

void TChildForm::lblEdGymKeyPress(TLabeledEdit* sender, QChar& key)
{
    if (key != QChar(u'\r'))
        return;
    key = QChar();
    if (QWidget* p = sender->parentWidget())
        p->setFocus();
    // Refers to the member behind the edited field, so the code below can read, restore and change
    // it without asking again which field it was.
    double& stored = sender == lblEdGym ? Gym : sender == lblEdGyk ? Gyk : GyIntervall;
    const auto v = TryStrToFloat(sender->text(), true);
    if (!v || !std::isfinite(*v)) {
        sender->setText(FloatToStr(stored));
        return;
    }
    const bool differs = *v != stored;
    // The interval is stored before the button is checked and the other two values after. Checking
    // runs rbTallOHClick, which rewrites all three fields from the members and updates the limits,
    // so it sees a new interval but the old Gym and Gyk. That is also why the typed text was
    // parsed earlier and the field is written again at the end.
    if (sender == lblEdGyIntervall && differs)
        stored = *v;
    if (!rbEgenOH->isChecked())
        rbEgenOH->setChecked(true);  // runs the click handler with the old values
    if (sender != lblEdGyIntervall && differs)
        stored = *v;
    sender->setText(FloatToStr(stored));
    if (differs)
        UpdateThinningLimits();
}

// Despite its name, x is the gha of the prognosis and belongs on the vertical axis. The horizontal
// position of the marker is decided by ComputeThinningGuide from the upper height.
void TChildForm::DrawThinningGuideChart(double x)
{
    SetupThinningChart();
    const bool preset = rbTallOH->isChecked() || rbGranOH->isChecked() || rbEgenOH->isChecked();
    const bool hasSI = !machine.SI.isEmpty();
    // When the height is missing, 10 is passed in its place together with a false flag.
    const auto oh = UpperHeightCell(*this);
    // An upper height that is not a number draws the chart as without a site index.
    TThinningGuide g = ComputeThinningGuide(TThinningFormula{Gym, Gyk, GyIntervall}, GyEfterMin, GyEfterMax, preset,
                                            hasSI && oh.has_value(), oh.value_or(10), x);
    ClearChart(chartGyEfter);
    auto* point = qobject_cast<QScatterSeries*>(chartGyEfter->namedSeries(QStringLiteral("serGyEfter")));
    // Green when the prognosis lies inside the limits, red when it does not.
    point->setColor(g.inside ? Rgb(0, 255, 0) : Rgb(255, 0, 0));
    SetSeriesPoints(point, {g.point});
    SetSeriesPoints(qobject_cast<QLineSeries*>(chartGyEfter->namedSeries(QStringLiteral("serGyFunk"))), g.formula);
    auto* lower = qobject_cast<QAreaSeries*>(chartGyEfter->namedSeries(QStringLiteral("serUndreGrans")));
    SetSeriesPoints(lower->upperSeries(), g.lower);
    auto* upper = qobject_cast<QAreaSeries*>(chartGyEfter->namedSeries(QStringLiteral("serOvreGrans")));
    // Each point of the upper limit is projected onto the left axis, (12, 28) becoming (0, 28), so
    // the area between the two edges is filled from the axis out to the limit.
    QList<QPointF> leftEdge;
    leftEdge.reserve(g.upper.size());
    for (const QPointF& p : g.upper)
        leftEdge << QPointF(0, p.y());
    SetSeriesPoints(upper->upperSeries(), g.upper);
    SetSeriesPoints(upper->lowerSeries(), leftEdge);
    // The axis reaches at least 40 and is raised when the prognosis or the upper limit lies
    // higher.
    double ymax = std::max(40.0, x);
    for (const QPointF& p : g.upper)
        ymax = std::max(ymax, p.y());
    // Leaves 10 units to the right of the marker: a marker at 18 gives an axis up to 28.
    const double xmax = g.point.x() + 10;
    SetAxisRange(chartGyEfter->bottomAxis(), 0, xmax);
    chartGyEfter->bottomAxis()->setLabelsVisible(g.showBottomLabels);
    chartGyEfter->bottomAxis()->setTitleVisible(g.showBottomLabels);
    SetAxisRange(chartGyEfter->leftAxis(), 0, std::ceil(ymax));
    Results(*this).thinningGuide = std::move(g);
}

// ---- height curve and tree heights -------------------------------------------------------

void TChildForm::FillHeightCurve()
{
    THeightCurve h = ComputeHeightCurve(machine, ForestDataKeys(*this), std::max(0, ComboTrsl4->itemIndex()));
    sgHojdkurva->setFixedRows(0);
    sgHojdkurva->setFixedCols(0);
    sgHojdkurva->setDefaultColWidth(80);
    PutCells(sgHojdkurva, h.cells);
    sgHojdkurva->setColWidths(0, 120);
    // Stored first, because the chart fill may run later and reads the curve from the results.
    Results(*this).heightCurve = std::move(h);
    ShowHeightCurveChart();
}

// Also used with an empty curve: the chart is then cleared and only its axes are seen. The set-up
// must come first in the fill, since the series are looked up by name and used without a null
// check.
void TChildForm::ShowHeightCurveChart()
{
    chartHojdkurva->fillWhenShown([this] {
        SetupHeightCurveChart();
        const THeightCurve& h = Results(*this).heightCurve;
        ClearChart(chartHojdkurva);
        qobject_cast<QXYSeries*>(chartHojdkurva->namedSeries(QStringLiteral("serProvtrad")))->replace(h.samples);
        qobject_cast<QXYSeries*>(chartHojdkurva->namedSeries(QStringLiteral("serHojdkurva")))->replace(h.curve);
        // Only three arrow pairs exist, so further arrows are not drawn. If there are fewer, the
        // remaining pairs stay empty after ClearChart.
        for (int i = 0; i < 3 && i < static_cast<int>(h.arrows.size()); ++i) {
            const THeightCurve::TArrow& a = h.arrows[static_cast<size_t>(i)];
            qobject_cast<QXYSeries*>(chartHojdkurva->namedSeries(QStringLiteral("serHojdmark%1").arg(i)))
                ->replace(QList<QPointF>{a.from, a.to});
            auto* head =
                qobject_cast<QXYSeries*>(chartHojdkurva->namedSeries(QStringLiteral("serHojdmarkLabel%1").arg(i)));
            head->setPointLabelsFormat(a.label);
            head->replace(QList<QPointF>{a.from});
        }
    });
}

void TChildForm::ComboTrsl4Change() { FillHeightCurve(); }

void TChildForm::FillTreeHeights()
{
    // One row and one point per stem.
    if (FillWaitsForShow(TabSheet61)) {
        // Remembers that the work is still to be done; EnsureTreeHeights does it when the heights
        // are needed.
        treeHeightsWaiting = true;
        return;
    }
    FillTreeHeightsNow();
}

// May be called any number of times: once the heights have been filled the flag is off and nothing
// happens.
void TChildForm::EnsureTreeHeights()
{
    if (treeHeightsWaiting)
        FillTreeHeightsNow();
}

void TChildForm::FillTreeHeightsNow()
{
    SetupTreeHeightChart();
    treeHeightsWaiting = false;
    TTreeHeights t = ComputeTreeHeights(machine, ForestDataKeys(*this), ChildSwedish);
    ChartHeightCurve->setTitle(t.title);
    ChartHeightCurve->setLeftAxisTitle(ChildSwedish ? U("Trädhöjd (m)") : U("Tree height (m)"));
    // Starting at 1 gives both axes a length even when there are no trees.
    double xmax = 1, ymax = 1;
    for (int i = 0; i < 4; ++i)
        for (const QPointF& p : t.series[static_cast<size_t>(i)]) {
            xmax = std::max(xmax, p.x());
            ymax = std::max(ymax, p.y());
        }
    // The axes before the points: a range set after them lays every point
    // out again.
    for (int i = 0; i < 4; ++i)
        if (auto* s = qobject_cast<QXYSeries*>(ChartHeightCurve->namedSeries(QStringLiteral("serHeight%1").arg(i))))
            s->clear();
    // The ends are rounded up to a whole step: a largest x of 312 gives 350, and a largest y of
    // 23.4 gives 25.
    FixAxis(ChartHeightCurve->bottomAxis(), 0, std::ceil(xmax / 50.0) * 50, 50);
    FixAxis(ChartHeightCurve->leftAxis(), 0, std::ceil(ymax / 5.0) * 5, 5);
    for (int i = 0; i < 4; ++i) {
        auto* s = qobject_cast<QXYSeries*>(ChartHeightCurve->namedSeries(QStringLiteral("serHeight%1").arg(i)));
        s->setName(t.seriesTitle[static_cast<size_t>(i)]);
        SetSeriesPoints(s, t.series[static_cast<size_t>(i)]);
        const bool empty = t.series[static_cast<size_t>(i)].isEmpty();
        // The legend entry belongs to a separate series that legendSeries returns, so the markers
        // are looked up through that one. A group without trees is left out of the legend.
        const QList<QLegendMarker*> markers = ChartHeightCurve->chart()->legend()->markers(ChartHeightCurve->legendSeries(s));
        for (QLegendMarker* m : markers)
            m->setVisible(!empty);
    }
    sgTreeHeight->setFixedRows(1);
    sgTreeHeight->setFixedCols(0);
    sgTreeHeight->setDefaultRowHeight(18);
    PutCells(sgTreeHeight, t.cells);
    // The first column has room for eleven digits and is never narrower than 90 pixels.
    sgTreeHeight->setColWidths(0, std::max(90, sgTreeHeight->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 12));
    Results(*this).treeHeights = std::move(t);
}

} // namespace stemlyx
