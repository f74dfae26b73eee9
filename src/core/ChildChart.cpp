/*
 * Shows measurement series on a Qt chart and keeps the number of axis ticks within what the plot
 * can hold. The step asked for is stored on the axis itself and the shown tick interval is worked
 * out from it, so a change of plot area can thin the ticks or bring them back. Point clouds stay
 * outside the chart's own series list: the view owns them and one graphics item paints them from
 * the same axes. Range changes follow a fixed order: correct the bounds, use fixed ticks, set the
 * range, set the step, then return to dynamic ticks. Arrows and the footnote are painted over the
 * finished scene.
 */
#include "core/ChildChart.h"
#include "core/ChildLayout.h"

#include <QAbstractSeries>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace stemlyx {

namespace {

// Dynamic property that marks a series made by NewPointSeries and holds its marker shape as an
// int; isPointSeries tests just whether it is set.
const char* const kPointShape = "stemlyxPointShape";
// On a value axis: the tick step its rule asked for, and the TChart it is on.
const char* const kAskedStep = "stemlyxAskedStep";
const char* const kOwner = "stemlyxOwner";

// Gives null for an axis that TChart::axis did not make, because the property is then unset.
// ShownStep falls back to kMaxAxisTicks in that case.
const TChart* OwnerOf(const QValueAxis* axis)
{
    return qobject_cast<const TChart*>(axis->property(kOwner).value<QObject*>());
}

// The step an axis shows for the one asked: bounded by its span and, on a
// chart, by its length on screen.
double ShownStep(const QValueAxis* axis, double step)
{
    const TChart* chart = OwnerOf(axis);
    const int most = chart ? chart->readableIntervals(axis) : kMaxAxisTicks;
    return BoundedTickStep(axis->max() - axis->min(), step, most);
}

// Keeps the step asked for and gives the axis the step it can show.
void SetAskedStep(QValueAxis* axis, double step)
{
    // The step is stored before it is bounded. The tick interval alone would hold the widened
    // step, and a larger plot could not return to the finer one.
    axis->setProperty(kAskedStep, step);
    axis->setTickInterval(ShownStep(axis, step));
}

// A tick label as the axis writes it in its label format.
QString TickLabel(double value, const QString& format)
{
    // Whole-number formats drop the fraction through the cast: 12.7 becomes "12".
    if (format.contains(u'd') || format.contains(u'i'))
        return QString::number(static_cast<qint64>(value));
    // The precision stands between the dot and the final f: "%.2f" leaves "2f" after the dot,
    // chopped to "2".
    const qsizetype dot = format.indexOf(u'.');
    if (dot >= 0 && format.endsWith(u'f'))
        return QString::number(value, 'f', format.mid(dot + 1).chopped(1).toInt());
    return QString::number(value, 'g', 6);
}

bool IsStandIn(const QHash<QXYSeries*, QXYSeries*>& standIns, const QAbstractSeries* s)
{
    for (const QXYSeries* x : standIns)
        if (x == s)
            return true;
    return false;
}

QImage MarkerImage(const QColor& color, int size, TMarkerShape shape)
{
    // At least 2 pixels, so a size of zero or less still gives an image that can be painted on.
    size = std::max(2, size);
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    switch (shape) {
    case TMarkerShape::Rectangle:
        p.fillRect(img.rect(), color);
        break;
    case TMarkerShape::Cross:
        p.setPen(QPen(color, 1));
        // The last pixel is size - 1; a diagonal to size would end outside the image.
        p.drawLine(0, 0, size - 1, size - 1);
        p.drawLine(0, size - 1, size - 1, 0);
        break;
    case TMarkerShape::Circle:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(0, 0, size, size));
        break;
    }
    return img;
}

} // namespace

TChart::TChart(QWidget* parent) : QChartView(new QChart, parent)
{
    chart()->legend()->hide();
    setRenderHint(QPainter::Antialiasing, false);
    // How many labels fit depends on pixels, so a new plot area means bounding the steps again.
    connect(chart(), &QChart::plotAreaChanged, this, [this] { boundTicksByPixels(); });
}

// The most tick intervals whose labels stay readable at the present plot size. A vertical axis
// needs a text height plus 8 pixels per label; a horizontal one the wider of its two end labels
// plus two digits of space.
int TChart::readableIntervals(const QValueAxis* axis) const
{
    // The bottom labels thinned apart keep their own rule.
    if (labelsApart_ && axis->alignment() == Qt::AlignBottom)
        return kMaxAxisTicks;
    const QRectF plot = chart()->plotArea();
    const QFontMetricsF fm(axis->labelsFont());
    if (axis->orientation() == Qt::Vertical)
        return PixelBoundedIntervals(plot.height(), fm.height() + 8);
    const QString format = axis->labelFormat();
    const double label = std::max(fm.horizontalAdvance(TickLabel(axis->min(), format)),
                                  fm.horizontalAdvance(TickLabel(axis->max(), format))) +
                         2 * fm.horizontalAdvance(QLatin1Char('0'));
    return PixelBoundedIntervals(plot.width(), label);
}

void TChart::boundTicksByPixels()
{
    // A new tick interval can change the plot area and so call this again; the flag ends that
    // recursion.
    if (boundingTicks_)
        return;
    boundingTicks_ = true;
    for (QAbstractAxis* x : chart()->axes()) {
        auto* a = qobject_cast<QValueAxis*>(x);
        // Only dynamic ticks with a stored step are bounded; an axis whose step was never set
        // through SetAskedStep keeps its interval.
        if (!a || a->tickType() != QValueAxis::TicksDynamic || !a->property(kAskedStep).isValid())
            continue;
        // This axis is handled by thinBottomLabels, and two rules setting one interval would work
        // against each other.
        if (labelsApart_ && a->alignment() == Qt::AlignBottom)
            continue;
        const double step = ShownStep(a, a->property(kAskedStep).toDouble());
        if (step != a->tickInterval())
            a->setTickInterval(step);
    }
    boundingTicks_ = false;
}

// Postpones work only while the window is visible and the chart is not, as on a tab page behind
// another. In a window not yet shown the work runs at once. A newer call replaces the waiting one,
// so just the last is run.
void TChart::runWhenShown(std::function<void()>& waiting, std::function<void()> work)
{
    if (window()->isVisible() && !isVisible()) {
        waiting = std::move(work);
        return;
    }
    // Work still waiting from an earlier call is dropped, or showEvent would later run it over the
    // newer result.
    waiting = nullptr;
    work();
}

void TChart::fillWhenShown(std::function<void()> fill) { runWhenShown(pendingFill_, std::move(fill)); }

void TChart::setUpWhenShown(std::function<void()> setUp) { runWhenShown(pendingSetUp_, std::move(setUp)); }

void TChart::showEvent(QShowEvent* event)
{
    // Set-up runs before the fill, whatever order they were asked for in.
    for (std::function<void()>* waiting : {&pendingSetUp_, &pendingFill_})
        if (*waiting) {
            // The function is moved out and its slot emptied before the call, so it can store new
            // waiting work there without that being wiped afterwards.
            const std::function<void()> work = std::move(*waiting);
            *waiting = nullptr;
            work();
        }
    QChartView::showEvent(event);
}

QString TChart::title() const { return chart()->title(); }
void TChart::setTitle(const QString& title) { chart()->setTitle(title); }

// Finds the value axis on the given side or makes it, so a caller never gets null, and even a
// look-up can add an axis to the chart.
QValueAxis* TChart::axis(Qt::Alignment alignment)
{
    const QList<QAbstractAxis*> axes = chart()->axes(alignment == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
    // The list is chosen by orientation and can hold an axis on the opposite side, so the
    // alignment is checked too.
    for (QAbstractAxis* a : axes)
        if (a->alignment() == alignment)
            if (auto* v = qobject_cast<QValueAxis*>(a))
                return v;
    auto* a = new QValueAxis;
    // ShownStep reaches this chart's plot size through this property.
    a->setProperty(kOwner, QVariant::fromValue<QObject*>(this));
    chart()->addAxis(a, alignment);
    // Series added before the axis are attached here and later ones in addNamedSeries, so either
    // may come first.
    for (QAbstractSeries* s : chart()->series())
        s->attachAxis(a);
    return a;
}

QValueAxis* TChart::bottomAxis() { return axis(Qt::AlignBottom); }

// Takes the present interval as the base step and from then on widens it whenever the labels would
// run together. A second call does nothing, which keeps the signals from being connected twice.
void TChart::keepBottomLabelsApart()
{
    if (labelsApart_)
        return;
    labelsApart_ = true;
    QValueAxis* a = bottomAxis();
    baseStep_ = a->tickInterval();
    connect(chart(), &QChart::plotAreaChanged, this, [this] { thinBottomLabels(); });
    connect(a, &QValueAxis::rangeChanged, this, [this] { thinBottomLabels(); });
    // An interval set from elsewhere becomes the new base step, while those set by
    // thinBottomLabels are told apart by thinning_. As readableIntervals exempts this axis from
    // the pixel bound, the base taken here is not already thinned to the plot width.
    connect(a, &QValueAxis::tickIntervalChanged, this, [this](qreal step) {
        if (thinning_)
            return;
        baseStep_ = step;
        thinBottomLabels();
    });
    thinBottomLabels();
}

void TChart::thinBottomLabels()
{
    QValueAxis* a = bottomAxis();
    if (thinning_ || a->tickType() != QValueAxis::TicksDynamic || baseStep_ <= 0)
        return;
    // Before the first layout the plot area has no width, so it is estimated from the widget's
    // width less 100 pixels for the margins.
    double plot = chart()->plotArea().width();
    if (plot <= 0)
        plot = width() - 100;
    const QFontMetrics fm(a->labelsFont());
    const int label = std::max(fm.horizontalAdvance(QString::number(a->max(), 'g')),
                               fm.horizontalAdvance(QString::number(a->min(), 'g'))) +
                      2 * fm.horizontalAdvance(QLatin1Char('0'));
    // The factor is applied to baseStep_ and not to the present interval, so repeated calls do not
    // add up and a wider plot gets its finer ticks back.
    const double step = baseStep_ * FittedTickStep(a->max() - a->min(), baseStep_, plot, label);
    if (step != a->tickInterval()) {
        thinning_ = true;
        a->setTickInterval(step);
        thinning_ = false;
    }
}
QValueAxis* TChart::leftAxis() { return axis(Qt::AlignLeft); }

// The cast is needed because axis() makes a missing axis; asking for the title of a bare chart
// therefore adds one.
QString TChart::bottomAxisTitle() const { return const_cast<TChart*>(this)->axis(Qt::AlignBottom)->titleText(); }
void TChart::setBottomAxisTitle(const QString& title) { bottomAxis()->setTitleText(title); }
QString TChart::leftAxisTitle() const { return const_cast<TChart*>(this)->axis(Qt::AlignLeft)->titleText(); }
void TChart::setLeftAxisTitle(const QString& title) { leftAxis()->setTitleText(title); }

void TChart::addNamedSeries(QAbstractSeries* series, const QString& objectName, const QString& title)
{
    series->setObjectName(objectName);
    series->setName(title);
    // The series must be in the chart before it can be attached to the chart's axes. The chart
    // takes ownership of it here.
    chart()->addSeries(series);
    for (QAbstractAxis* a : chart()->axes())
        series->attachAxis(a);
    added_ << series;
}

// Lists chart series and clouds together in the order they were added: series A, cloud B and
// series C give A, B, C, though the chart itself knows only A and C.
QList<QAbstractSeries*> TChart::allSeries() const
{
    const QList<QAbstractSeries*> attached = chart()->series();
    if (clouds_.isEmpty())
        return attached;
    QList<QAbstractSeries*> all;
    // Entries deleted or since removed from the chart are passed over.
    for (const QPointer<QAbstractSeries>& s : added_)
        if (s && (attached.contains(s.data()) || clouds_.contains(s.data())))
            all << s.data();
    for (QAbstractSeries* s : attached)
        if (!all.contains(s) && !IsStandIn(standIns_, s))
            all << s;
    return all;
}

// Chart series are searched before clouds, so a chart series wins if both have the same name.
// Gives null when there is no match.
QAbstractSeries* TChart::namedSeries(const QString& objectName) const
{
    for (QAbstractSeries* s : chart()->series())
        if (s->objectName() == objectName)
            return s;
    for (QXYSeries* s : clouds_)
        if (s->objectName() == objectName)
            return s;
    return nullptr;
}

namespace {

QLineSeries* NewPointSeries(QObject* parent, const QString& objectName, const QColor& color, int size,
                            TMarkerShape shape, const QString& title)
{
    auto* s = new QLineSeries(parent);
    // The pen style hides the joining line, but the pen still carries the colour, which
    // showCloudInLegend reads back through color().
    QPen pen(color);
    pen.setStyle(Qt::NoPen);
    s->setPen(pen);
    s->setColor(color);
    s->setMarkerSize(size);
    s->setPointsVisible(true);
    s->setLightMarker(MarkerImage(color, size, shape));
    s->setProperty(kPointShape, static_cast<int>(shape));
    s->setObjectName(objectName);
    s->setName(title);
    return s;
}

} // namespace

QLineSeries* TChart::addPointSeries(const QString& objectName, const QColor& color, int size, TMarkerShape shape,
                                    const QString& title)
{
    // No parent is given, since addNamedSeries hands the series to the chart.
    QLineSeries* s = NewPointSeries(nullptr, objectName, color, size, shape, title);
    addNamedSeries(s, objectName, title);
    return s;
}

// Draws the chart's clouds in the plot area, each point as its series'
// marker image centred on the point, the series in the order added, as a
// line series with hidden line draws them.
class TPointCloudItem : public QGraphicsItem {
public:
    // As a child of the chart the item is deleted with it and shares its coordinates, so
    // plotArea() is used without mapping.
    TPointCloudItem(QChart* chart, QValueAxis* x, QValueAxis* y) : QGraphicsItem(chart), chart_(chart), x_(x), y_(y)
    {
        // Over the axes and grid, as the chart's own series.
        setZValue(4);
        follow();
    }

    void add(QXYSeries* s) { series_ << s; }

    // The plot area moved or resized, or an axis range changed.
    void follow()
    {
        const QRectF plot = chart_->plotArea();
        if (plot != plot_) {
            // Must come before plot_ changes: boundingRect depends on plot_, and the scene has to
            // note the old rectangle first.
            prepareGeometryChange();
            plot_ = plot;
        }
        update();
    }

    QRectF boundingRect() const override
    {
        // A point on the plot's edge reaches half a marker outside, so the rectangle is widened by
        // the largest marker.
        qreal m = 0;
        for (const QXYSeries* s : series_)
            m = std::max(m, s->markerSize());
        return plot_.adjusted(-m, -m, m, m);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const double x0 = x_->min(), x1 = x_->max(), y0 = y_->min(), y1 = y_->max();
        // Written as negations so that NaN bounds also end here, before the divisions below.
        if (!(x1 > x0) || !(y1 > y0) || plot_.width() <= 0 || plot_.height() <= 0)
            return;
        const double w = plot_.width(), h = plot_.height();
        // Pixels per axis unit. On an x axis from 0 to 10 over 200 pixels dx is 20, so x = 2.5
        // lands at 50, or at 150 when the axis is reversed.
        const double dx = w / (x1 - x0), dy = h / (y1 - y0);
        const bool revX = x_->isReverse(), revY = y_->isReverse();
        painter->save();
        painter->translate(plot_.topLeft());
        // Clipped to the plot area, widened by the part of a pixel that
        // keeps points on its edges, as the chart clips its series.
        const qreal cx = plot_.left() - int(plot_.left()), cy = plot_.top() - int(plot_.top());
        const qreal cw = (w + 0.5) - int(w + 0.5), ch = (h + 0.5) - int(h + 0.5);
        painter->setClipRect(QRectF(0, 0, w, h).adjusted(-cx, -cy, std::max(cx, cw), std::max(cy, ch)));
        for (const QXYSeries* s : series_) {
            if (!s->isVisible() || s->count() == 0)
                continue;
            const QImage marker = s->lightMarker();
            const qreal size = s->markerSize();
            const qreal half = size / 2;
            const QList<QPointF> pts = s->points();
            for (const QPointF& p : pts) {
                double x = (p.x() - x0) * dx;
                if (revX)
                    x = w - x;
                double y = (p.y() - y0) * dy;
                // Screen y grows downwards, so it is the normal axis that is flipped and the
                // reversed one that is not.
                if (!revY)
                    y = h - y;
                // Points beyond the edges still show the part of their
                // marker inside; those a marker away show nothing.
                if (x < -size || x > w + size || y < -size || y > h + size)
                    continue;
                painter->drawImage(QRectF(x - half, y - half, size, size), marker);
            }
        }
        painter->restore();
    }

private:
    QChart* chart_;
    QValueAxis* x_;
    QValueAxis* y_;
    QList<QXYSeries*> series_;
    QRectF plot_;
};

// Unlike addPointSeries, keeps the series out of the chart, so it has no legend entry until
// showCloudInLegend is called.
QLineSeries* TChart::addPointCloud(const QString& objectName, const QColor& color, int size, TMarkerShape shape,
                                   const QString& title)
{
    // The first cloud makes the item and its axis connections; later clouds join the same item.
    if (!cloudItem_) {
        QValueAxis* x = bottomAxis();
        QValueAxis* y = leftAxis();
        cloudItem_ = new TPointCloudItem(chart(), x, y);
        auto follow = [this] { cloudItem_->follow(); };
        connect(chart(), &QChart::plotAreaChanged, this, follow);
        for (QValueAxis* a : {x, y}) {
            connect(a, &QValueAxis::rangeChanged, this, follow);
            connect(a, &QValueAxis::reverseChanged, this, follow);
        }
    }
    // The view is the parent and so the owner, because no chart takes this series over.
    QLineSeries* s = NewPointSeries(this, objectName, color, size, shape, title);
    clouds_ << s;
    added_ << s;
    cloudItem_->add(s);
    // The chart does not watch a series it does not hold, so each change of points, visibility or
    // marker has to ask for the repaint here.
    auto repaint = [this] { cloudItem_->update(); };
    connect(s, &QXYSeries::pointsReplaced, this, repaint);
    connect(s, &QXYSeries::pointsRemoved, this, repaint);
    connect(s, &QXYSeries::pointRemoved, this, repaint);
    connect(s, &QXYSeries::pointAdded, this, repaint);
    connect(s, &QXYSeries::pointReplaced, this, repaint);
    connect(s, &QXYSeries::visibleChanged, this, repaint);
    connect(s, &QXYSeries::lightMarkerChanged, this, repaint);
    return s;
}

// Adds an empty series with the cloud's look, which gives the legend its entry and draws no
// points. Null, a series that is not a cloud and a repeated call are ignored.
void TChart::showCloudInLegend(QXYSeries* cloud)
{
    if (!cloud || !clouds_.contains(cloud) || standIns_.contains(cloud))
        return;
    QLineSeries* s = NewPointSeries(nullptr, QString(), cloud->color(), int(cloud->markerSize()),
                                    markerShape(cloud), cloud->name());
    s->setVisible(cloud->isVisible());
    chart()->addSeries(s);
    for (QAbstractAxis* a : chart()->axes())
        s->attachAxis(a);
    standIns_.insert(cloud, s);
    connect(cloud, &QXYSeries::nameChanged, s, [s, cloud] { s->setName(cloud->name()); });
    connect(cloud, &QXYSeries::visibleChanged, s, [s, cloud] { s->setVisible(cloud->isVisible()); });
}

bool TChart::isPointSeries(const QAbstractSeries* series)
{
    return series && series->property(kPointShape).isValid();
}

TMarkerShape TChart::markerShape(const QXYSeries* series)
{
    // A null series counts as Circle; a series without the property gives the shape numbered 0.
    return series ? static_cast<TMarkerShape>(series->property(kPointShape).toInt()) : TMarkerShape::Circle;
}

void TChart::setArrows(const QList<TChartArrow>& arrows)
{
    arrows_ = arrows;
    // Arrows are painted in drawForeground and are not scene items, so nothing else would trigger
    // the repaint.
    scene()->update();
    viewport()->update();
}

void TChart::setFootnote(const QString& text)
{
    footnote_ = text;
    QMargins m = chart()->margins();
    // Reserves the strip at the bottom in which drawForeground writes the text; an empty text
    // gives the space back to the plot.
    m.setBottom(text.isEmpty() ? 0 : fontMetrics().height() + 4);
    chart()->setMargins(m);
    viewport()->update();
}

namespace {

// The smallest of 1, 2, 5 or 10 times a power of ten that covers the span in the given number of
// ticks: span 12 with 5 ticks gives 2.4 raw and a step of 5. The span must be above zero for the
// logarithm, which both callers see to.
double NiceStep(double span, int ticks)
{
    const double raw = span / std::max(1, ticks);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 5.0})
        if (f * mag >= raw)
            return f * mag;
    return 10 * mag;
}

QString LabelFormat(double step)
{
    // Decimals follow the step: 5 needs none, 0.2 one and 0.05 two.
    return step >= 1 ? QStringLiteral("%.0f") : step >= 0.1 ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
}

// The step is set before the ticks follow it: an axis makes one item per
// tick, and the old step over a new range can make hundreds of thousands.
void SetTicks(QValueAxis* axis, double anchor, double step)
{
    axis->setTickAnchor(anchor);
    // Set before the step, because bounding the step measures the end labels in this format.
    axis->setLabelFormat(LabelFormat(step));
    SetAskedStep(axis, step);
    axis->setTickType(QValueAxis::TicksDynamic);
}

} // namespace

namespace {

struct TNiceRange {
    double a, b, step;
};

// Finite bounds within kAxisLimit with hi > lo.
std::pair<double, double> FiniteBounds(double lo, double hi)
{
    // Each failure has its own fallback: a lower bound that is not finite becomes 0, and an upper
    // one that is not finite or not above lo becomes lo + 1, so 5 to 5 gives 5 to 6.
    if (!std::isfinite(lo))
        lo = 0;
    if (!std::isfinite(hi) || !(hi > lo))
        hi = lo + 1;
    lo = std::clamp(lo, -kAxisLimit, kAxisLimit);
    hi = std::clamp(hi, -kAxisLimit, kAxisLimit);
    // Both bounds may have been clamped to the same limit, or lo + 1 may have rounded back to a
    // very large lo. The outer half of the range on that side is used then.
    if (!(hi > lo))
        return lo > 0 ? std::pair{kAxisLimit / 2, kAxisLimit} : std::pair{-kAxisLimit, -kAxisLimit / 2};
    return {lo, hi};
}

// Bounds an axis can take as they stand.
bool InAxisBounds(double lo, double hi)
{
    return std::isfinite(lo) && std::isfinite(hi) && std::abs(lo) <= kAxisLimit && std::abs(hi) <= kAxisLimit;
}

// Widens the bounds to whole multiples of the step: 3 to 47 with 5 ticks gives a step of 10 and
// the range 0 to 50.
TNiceRange NiceRange(double lo, double hi, int ticks)
{
    std::tie(lo, hi) = FiniteBounds(lo, hi);
    const double step = NiceStep(hi - lo, ticks);
    const double a = std::floor(lo / step) * step, b = std::ceil(hi / step) * step;
    // Near the largest double the rounded bounds can overflow.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(step) || !(step > 0))
        return {lo, hi, (hi - lo) / std::max(1, ticks)};
    return {a, b, step};
}

// Compares coordinates exactly, since QPointF's own == is approximate and could miss a small
// change.
bool SamePoints(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].x() != b[i].x() || a[i].y() != b[i].y())
            return false;
    return true;
}

} // namespace

// Whether the axis already stands as wanted is judged by the step asked for, not the shown
// interval, which may be wider on a small plot.
void TChart::setNiceRange(QValueAxis* axis, double lo, double hi, int ticks)
{
    const auto [a, b, step] = NiceRange(lo, hi, ticks);
    // An axis set as it stands is left alone: every change lays it out again.
    if (axis->min() == a && axis->max() == b && axis->tickType() == QValueAxis::TicksDynamic &&
        axis->tickAnchor() == a && axis->property(kAskedStep).toDouble() == step &&
        axis->labelFormat() == LabelFormat(step))
        return;
    // A few fixed ticks while the range changes (see SetTicks).
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(a, b);
    SetTicks(axis, a, step);
}

void TChart::setNiceTicks(QValueAxis* axis, int ticks)
{
    // A span that overflows or is not finite goes through SetAxisRange first, which corrects
    // bounds beyond the axis limit.
    if (!std::isfinite(axis->max() - axis->min()))
        SetAxisRange(axis, axis->min(), axis->max());
    const double span = axis->max() - axis->min();
    // Ticks start at the present minimum and the range is not rounded. An empty span takes step 1,
    // as NiceStep could not handle it.
    SetTicks(axis, axis->min(), span > 0 ? NiceStep(span, ticks) : 1);
}

void TChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    if (arrows_.isEmpty() && footnote_.isEmpty())
        return;
    painter->save();
    if (!footnote_.isEmpty()) {
        // The painter works in scene coordinates here, so chart rectangles are mapped before use.
        const QRectF r = chart()->mapRectToScene(chart()->rect());
        painter->setPen(Qt::black);
        painter->drawText(QRectF(r.left() + 4, r.bottom() - fontMetrics().height() - 4, r.width() - 8,
                                 fontMetrics().height() + 2),
                          Qt::AlignLeft | Qt::AlignVCenter, footnote_);
    }
    auto* xa = bottomAxis();
    auto* ya = leftAxis();
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    if (!arrows_.isEmpty() && xa->max() > xa->min() && ya->max() > ya->min() && plot.width() > 0) {
        // Turns axis values into scene points: on a range of 0 to 10, x = 2.5 lies a quarter of
        // the way across. Height is taken off the bottom because scene y grows downwards.
        auto map = [&](const QPointF& v) {
            double fx = (v.x() - xa->min()) / (xa->max() - xa->min());
            double fy = (v.y() - ya->min()) / (ya->max() - ya->min());
            if (xa->isReverse())
                fx = 1 - fx;
            if (ya->isReverse())
                fy = 1 - fy;
            return QPointF(plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height());
        };
        // One pixel wider than the plot, so a line along its edge is not cut.
        painter->setClipRect(plot.adjusted(-1, -1, 1, 1));
        painter->setRenderHint(QPainter::Antialiasing, true);
        for (const TChartArrow& a : arrows_) {
            const QPointF p0 = map(a.from), p1 = map(a.to);
            painter->setPen(QPen(a.color, 1.5));
            painter->drawLine(p0, p1);
            // Runs from the tip back to the tail, so the angle below points along the shaft behind
            // the head. An arrow of a pixel or less has no usable direction and gets no head.
            const QLineF line(p1, p0);
            if (a.head && line.length() > 1) {
                const double ang = std::atan2(-line.dy(), line.dx());
                const double len = 7, spread = 0.45;
                // The corners lie 7 pixels from the tip, 0.45 radians to each side of the shaft.
                // For an arrow pointing right that is about 6.3 pixels behind the tip and 3 above
                // and below it.
                const QPointF h1 = p1 + QPointF(std::cos(ang + spread) * len, -std::sin(ang + spread) * len);
                const QPointF h2 = p1 + QPointF(std::cos(ang - spread) * len, -std::sin(ang - spread) * len);
                QPainterPath head;
                head.moveTo(p1);
                head.lineTo(h1);
                head.lineTo(h2);
                head.closeSubpath();
                painter->fillPath(head, a.color);
            }
            if (!a.label.trimmed().isEmpty()) {
                painter->setPen(a.color.darker(120));
                // The label of a level arrow stands above its left end; that of a sloping one
                // right of its start and above its higher end.
                const QPointF at = p0.y() == p1.y() ? QPointF(std::min(p0.x(), p1.x()), p0.y() - 3)
                                                    : QPointF(p0.x() + 4, std::min(p0.y(), p1.y()) - 2);
                painter->drawText(at, a.label.trimmed());
            }
        }
    }
    painter->restore();
}

namespace {

QList<QPointF> FinitePoints(const QList<QPointF>& points)
{
    auto finite = [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    // The usual case returns the shared list without copying the points.
    if (std::all_of(points.begin(), points.end(), finite))
        return points;
    QList<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points)
        if (finite(p))
            out.append(p);
    return out;
}

} // namespace

void SetSeriesPoints(QXYSeries* series, const QList<QPointF>& points)
{
    if (!series)
        return;
    const QList<QPointF> finite = FinitePoints(points);
    // Equal points are not set again, which spares the change signal and the redraw. The
    // comparison uses the filtered list, so dropped points do not count as a change.
    if (!SamePoints(series->points(), finite))
        series->replace(finite);
}

// Widens the step by 1, 2, 5 or 10 times a power of ten until the span fits the allowed intervals.
// Span 100, step 1 and at most 8 intervals need a factor of 12.5, so the step becomes 20 with 5
// intervals. The result is a whole multiple of the step asked for, and an unusable step or span
// returns the step unchanged.
double BoundedTickStep(double span, double step, int maxIntervals)
{
    if (!(step > 0) || !std::isfinite(step) || !(span > 0) || !std::isfinite(span))
        return step;
    const int most = std::clamp(maxIntervals, 1, kMaxAxisTicks);
    const double intervals = span / step;
    if (intervals <= most)
        return step;
    const double factor = intervals / most;
    const double mag = std::pow(10.0, std::floor(std::log10(factor)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * mag >= factor)
            return step * f * mag;
    // Reached only if rounding in the logarithm left the power of ten too small.
    return step * 10 * mag;
}

int PixelBoundedIntervals(double pixels, double labelPixels)
{
    // A plot not yet laid out has no size to judge by, so only the general limit applies.
    if (!(pixels > 0) || !(labelPixels > 0))
        return kMaxAxisTicks;
    // A label at each end of every interval.
    const double labels = std::floor(pixels / labelPixels);
    // One interval fewer than labels: 400 pixels with 60 per label hold 6 labels and so 5
    // intervals. Clamping before the cast keeps a huge quotient from overflowing int.
    return static_cast<int>(std::clamp(labels - 1, 1.0, double(kMaxAxisTicks)));
}

void SetAxisRange(QValueAxis* axis, double lo, double hi)
{
    if (!InAxisBounds(lo, hi))
        std::tie(lo, hi) = FiniteBounds(lo, hi);
    // Fixed ticks have a set count, so the range can change without the detour below.
    if (axis->tickType() != QValueAxis::TicksDynamic) {
        axis->setRange(lo, hi);
        return;
    }
    // A few fixed ticks while the range changes (see SetTicks).
    const QVariant asked = axis->property(kAskedStep);
    // Starts from the step asked for; the shown interval may be widened for the old range and
    // would stay too coarse on a narrower one.
    const double step = asked.isValid() ? asked.toDouble() : axis->tickInterval();
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(lo, hi);
    // Must follow setRange, as the bounded step is worked out from the axis's present span.
    SetAskedStep(axis, step);
    axis->setTickType(QValueAxis::TicksDynamic);
}

void SetStepAxis(QValueAxis* axis, double lo, double hi, double step, const QString& labelFormat)
{
    axis->setTickType(QValueAxis::TicksFixed);
    // Bounds or a step no finite number gives fall back to 0 to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo) || !std::isfinite(step) || !(step > 0)) {
        lo = 0;
        hi = 1;
        step = 0.2;
    }
    // An empty or reversed range becomes one unit long.
    if (!(hi > lo))
        hi = lo + 1;
    if (!InAxisBounds(lo, hi))
        std::tie(lo, hi) = FiniteBounds(lo, hi);
    axis->setRange(lo, hi);
    // Ticks are counted from the lower bound, so the first label stands at the start of the axis.
    axis->setTickAnchor(lo);
    SetAskedStep(axis, step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setLabelFormat(labelFormat);
}

void SetWholeTickAxis(QValueAxis* axis, double lo, double hi, double interval)
{
    SetStepAxis(axis, lo, hi, interval, QStringLiteral("%d"));
}

// Changes ranges and points together so that old points are not laid out against new ranges. A
// series with no matching entry in points ends up empty if an axis moved and is unchanged
// otherwise.
void SetPointsAndRanges(const QList<TAxisRange>& ranges, const QList<QXYSeries*>& series,
                        const QList<QList<QPointF>>& points)
{
    bool moves = false;
    for (const TAxisRange& r : ranges) {
        // Works out the range setNiceRange will set, to learn beforehand whether any axis moves.
        const TNiceRange n = NiceRange(r.lo, r.hi, r.ticks);
        moves = moves || r.axis->min() != n.a || r.axis->max() != n.b;
    }
    // If no axis moves the points stay, and SetSeriesPoints can then skip a series whose data is
    // the same.
    if (moves)
        for (QXYSeries* s : series)
            if (s && s->count() > 0)
                s->clear();
    for (const TAxisRange& r : ranges)
        TChart::setNiceRange(r.axis, r.lo, r.hi, r.ticks);
    // Stops at the shorter list; null series are passed over in SetSeriesPoints.
    for (qsizetype i = 0; i < series.size() && i < points.size(); ++i)
        SetSeriesPoints(series[i], points[i]);
}

} // namespace stemlyx
