#pragma once
// A chart of the analysis window: a Qt Charts view with the titles the
// window's captions set (chart, bottom and left axis) and named series. The
// tabs that draw into a chart add their series and axes themselves.
//
// Large point sets: Qt's scatter series makes one graphics item per point
// and rebuilds them on every change, so point clouds are line series with
// the line hidden and the points drawn as one image each (addPointSeries),
// filled with one replace() per series. Clouds of tens of thousands of
// points are kept in series that are not attached to the chart (a line
// series lays a path through all its points on every change) and drawn by
// one item of the chart's scene (addPointCloud). Arrows with heads and a
// single label are drawn over the plot area from a list (setArrows).
#include <QChartView>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractSeries;
class QLineSeries;
class QValueAxis;
class QXYSeries;

namespace stemlyx {

class TPointCloudItem;

struct TChartArrow {
    QPointF from;      // axis values
    QPointF to;        // the head is drawn here
    QString label;     // drawn once, beside the arrow's end
    QColor color;
    bool head = true;
};

enum class TMarkerShape { Circle, Rectangle, Cross };

class TChart : public QChartView {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // Axis titles; the axes are created on first use.
    QString bottomAxisTitle() const;
    void setBottomAxisTitle(const QString& title);
    QString leftAxisTitle() const;
    void setLeftAxisTitle(const QString& title);
    QValueAxis* bottomAxis();
    QValueAxis* leftAxis();

    // Adds a series (owned by the chart) under an object name and title.
    void addNamedSeries(QAbstractSeries* series, const QString& objectName, const QString& title);
    // The series of that object name, null when none.
    QAbstractSeries* namedSeries(const QString& objectName) const;

    // A point cloud: a line series without line whose points are drawn as
    // markers of one colour, shape and size (pixels).
    QLineSeries* addPointSeries(const QString& objectName, const QColor& color, int size, TMarkerShape shape,
                                const QString& title = QString());
    // The same for a large cloud: the series holds the points, its colour
    // and visibility but is not attached to the chart; one item draws every
    // cloud of the chart over the bottom and left axes. namedSeries finds it.
    QLineSeries* addPointCloud(const QString& objectName, const QColor& color, int size, TMarkerShape shape,
                               const QString& title = QString());
    // The chart's series and its clouds, in the order they were added.
    QList<QAbstractSeries*> allSeries() const;
    // Gives a cloud its legend entry: an empty series of the same look is
    // attached in its place and follows its name and visibility.
    void showCloudInLegend(QXYSeries* cloud);
    // The series whose legend markers stand for this one (itself unless a
    // cloud shown in the legend).
    QXYSeries* legendSeries(QXYSeries* series) const { return standIns_.value(series, series); }
    static bool isPointSeries(const QAbstractSeries* series);
    static TMarkerShape markerShape(const QXYSeries* series);
    // The most tick intervals the axis can label readably at its length now.
    int readableIntervals(const QValueAxis* axis) const;

    // Arrows drawn over the plot area, in axis values.
    void setArrows(const QList<TChartArrow>& arrows);
    const QList<TChartArrow>& arrows() const noexcept { return arrows_; }

    // A line of text under the plot area.
    QString footnote() const { return footnote_; }
    void setFootnote(const QString& text);

    // Sets an axis to [lo, hi] rounded outwards to a step of 1, 2 or 5 times
    // a power of ten giving about `ticks` intervals; labels without decimals
    // when the step is whole. Bounds that are not finite are taken as for
    // SetAxisRange.
    static void setNiceRange(QValueAxis* axis, double lo, double hi, int ticks = 8);
    // Keeps the axis range and puts the ticks on such a step from its minimum.
    static void setNiceTicks(QValueAxis* axis, int ticks = 8);
    // From now on the bottom axis labels only every second, fourth, ...
    // tick of the step it is given when the labels would not fit between
    // their neighbours; followed on every resize and every new step.
    void keepBottomLabelsApart();

    // Runs a fill of the chart's series and axes now, or, while the window
    // is on screen and this chart is not, when the chart is next shown (a
    // later fill replaces one still waiting).
    void fillWhenShown(std::function<void()> fill);
    bool fillWaiting() const { return bool(pendingFill_); }
    // As fillWhenShown, for what is set once before any fill (titles, fixed
    // axes): a waiting one runs before the fill.
    void setUpWhenShown(std::function<void()> setUp);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void showEvent(QShowEvent* event) override;

private:
    QValueAxis* axis(Qt::Alignment alignment);
    // Runs the work now, or keeps it in `waiting` until the chart shows.
    void runWhenShown(std::function<void()>& waiting, std::function<void()> work);
    void thinBottomLabels();
    // The tick steps of every axis again from the steps asked for, bounded
    // by the axes' lengths now.
    void boundTicksByPixels();
    bool boundingTicks_ = false;
    bool labelsApart_ = false;
    bool thinning_ = false;
    double baseStep_ = 0;
    QList<TChartArrow> arrows_;
    QList<QXYSeries*> clouds_;
    QList<QPointer<QAbstractSeries>> added_;
    QHash<QXYSeries*, QXYSeries*> standIns_;
    TPointCloudItem* cloudItem_ = nullptr;
    QString footnote_;
    std::function<void()> pendingFill_, pendingSetUp_;
};

// Replaces every point of a series in one call (its finite points only: a
// sum of file values can overflow, and Qt Charts cannot lay out NaN or an
// infinity); a
// series that already holds exactly these points is left alone (a refill
// lays out every point).
void SetSeriesPoints(QXYSeries* series, const QList<QPointF>& points);

// Every value axis of the program has at most this many tick intervals,
// whatever its range: an axis makes an item per tick, and a step meant for
// tens of metres over a damaged length of kilometres makes thousands.
inline constexpr int kMaxAxisTicks = 40;
// Axis bounds are kept within this, either way: beyond it a double holds
// no whole-number ticks (the data beyond lies off the axis).
inline constexpr double kAxisLimit = 1e15;

// The step, or the least multiple of it by 1, 2 or 5 times a power of ten
// that gives at most kMaxAxisTicks intervals (or maxIntervals, when fewer)
// over the span.
double BoundedTickStep(double span, double step, int maxIntervals = kMaxAxisTicks);

// The most tick intervals an axis of `pixels` length can label with every
// label readable: each takes `labelPixels` (its height on a vertical axis,
// its width and a gap on a horizontal one). No bound (kMaxAxisTicks) while
// the axis has no length yet.
int PixelBoundedIntervals(double pixels, double labelPixels);

// Sets an axis to [lo, hi]; a bound that is not finite gives [0, 1] (or
// lo + 1 for hi alone); bounds are clamped to kAxisLimit. An axis with ticks
// on a step keeps at most kMaxAxisTicks of them.
//
// On an axis of a TChart the step these rules set is also bounded by the
// axis's length on screen (PixelBoundedIntervals), and bounded again from
// the step asked for whenever the plot area changes size.
void SetAxisRange(QValueAxis* axis, double lo, double hi);

// Sets an axis to [lo, hi] with a label every `step` from lo (a larger step
// by the rule above), in the label format given; bounds as SetAxisRange.
void SetStepAxis(QValueAxis* axis, double lo, double hi, double step, const QString& labelFormat);

// Sets an axis to [lo, hi] with a whole-number label every `interval` from lo.
void SetWholeTickAxis(QValueAxis* axis, double lo, double hi, double interval);

// An axis range for SetPointsAndRanges, as TChart::setNiceRange takes it.
struct TAxisRange {
    QValueAxis* axis = nullptr;
    double lo = 0, hi = 1;
    int ticks = 8;
};

// Sets the axes to their nice ranges and the series to their points. When a
// range changes, the series are emptied first so their old points are not
// laid out over the new range; series whose points stay are not refilled.
void SetPointsAndRanges(const QList<TAxisRange>& ranges, const QList<QXYSeries*>& series,
                        const QList<QList<QPointF>>& points);

} // namespace stemlyx
