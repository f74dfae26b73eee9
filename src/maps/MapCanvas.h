#pragma once
// The map canvas: every map of the analysis window is one of these. It draws
// in grid metres, easting on the bottom axis and northing on the left axis,
// one metre taking the same number of pixels both ways, north up.
//
// The series are plain vectors owned by the canvas; fillers set them in bulk
// and call changed() once, exporters and tests read them back. Painting cost
// is linear in points and does not depend on how they were added.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace stemlyx {

// Colours are $00BBGGRR values (red in the low byte).
using TMapColor = std::uint32_t;

// Smallest radius of a bubble in metres when drawn, pixels: a map of
// kilometres draws all its bubbles larger in one proportion.
inline constexpr double kMinMarkerPixels = 2.5;

struct TMapAxis {
    double minimum = 0;
    double maximum = 1;
    double increment = 10; // raster and label step, metres
    bool automatic = true; // true: the range follows the series' extent
    QString title;
    bool visible = true;
};

enum class TMapShape { Circle, Square, Triangle, DownTriangle, Diamond };

// Bubbles or points: radius in metres (bubbles) or pixels (radiusInPixels).
struct TMapBubbleSeries {
    QString name;  // e.g. "serAreal"
    QString title; // legend text, may be empty
    bool visible = true;
    TMapShape shape = TMapShape::Circle;
    bool pen = true;     // outline drawn (black)
    bool shadow = false; // black shadow of 1 pixel
    bool radiusInPixels = false;
    double radius = 1;        // default radius
    // Radius of the smallest point the series can hold, metres, for the
    // growth on maps of kilometres; 0: its smallest point now.
    double smallestRadius = 0;
    TMapColor color = 0x0000FF;
    bool marksVisible = false; // labels drawn beside the points
    std::vector<double> x;         // bottom-axis value (easting)
    std::vector<double> y;         // left-axis value (northing)
    std::vector<double> radii;     // per point; empty: radius
    std::vector<TMapColor> colors; // per point; empty: color
    std::vector<QString> labels;   // per point; empty: none

    int count() const { return static_cast<int>(x.size()); }
    void clear();
    void reserve(std::size_t n);
    // Appends one point to the vectors (no drawing; call changed() after).
    void add(double px, double py, double r, TMapColor c, const QString& label = QString());
    double radiusAt(int i) const { return radii.empty() ? radius : radii[static_cast<std::size_t>(i)]; }
    TMapColor colorAt(int i) const { return colors.empty() ? color : colors[static_cast<std::size_t>(i)]; }
};

// A polyline (closed: a polygon outline; filled: a filled polygon).
struct TMapLineSeries {
    QString name;
    bool visible = true;
    TMapColor color = 0x000000;
    int width = 1;
    bool closed = false;
    bool filled = false;
    std::vector<double> x;
    std::vector<double> y;

    int count() const { return static_cast<int>(x.size()); }
    void clear() { x.clear(); y.clear(); }
    void add(double px, double py) { x.push_back(px); y.push_back(py); }
};

struct TMapArrow {
    double x0 = 0, y0 = 0; // start (easting, northing)
    double x1 = 0, y1 = 0; // end, where the head is drawn
    TMapColor color = 0x000000;
};

struct TMapArrowSeries {
    QString name;
    bool visible = true;
    int width = 2;
    int headSize = 8; // pixels
    // Sizes in metres, when above 0: they replace width and headSize at the
    // scale drawn now, so that the arrows follow zoom and resizing.
    double widthMeters = 0;
    double headLengthMeters = 0;
    double headWidthMeters = 0;
    std::vector<TMapArrow> arrows;

    int count() const { return static_cast<int>(arrows.size()); }
    void clear() { arrows.clear(); }
};

class TMapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TMapCanvas(QWidget* parent = nullptr);

    // Titles, as the window's captions set them.
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString bottomAxisTitle() const { return bottom_.title; }
    void setBottomAxisTitle(const QString& title);
    QString leftAxisTitle() const { return left_.title; }
    void setLeftAxisTitle(const QString& title);

    // Axes: bottom = easting, left = northing.
    TMapAxis& bottomAxis() { return bottom_; }
    TMapAxis& leftAxis() { return left_; }
    const TMapAxis& bottomAxis() const { return bottom_; }
    const TMapAxis& leftAxis() const { return left_; }
    // Fixes both axes (automatic off).
    void setAxes(double bottomMin, double bottomMax, double leftMin, double leftMax, double increment = 10);
    // The ranges drawn now (automatic axes resolved from the series).
    QRectF visibleWorld() const;

    // Series by name, created empty on first use; drawn in creation order
    // (lines, then bubbles, then arrows, then labels).
    TMapBubbleSeries& bubbles(const QString& name);
    TMapLineSeries& lines(const QString& name);
    TMapArrowSeries& arrows(const QString& name);
    const TMapBubbleSeries* findBubbles(const QString& name) const;
    const TMapLineSeries* findLines(const QString& name) const;
    const TMapArrowSeries* findArrows(const QString& name) const;
    const std::vector<std::unique_ptr<TMapBubbleSeries>>& allBubbles() const { return bubbles_; }
    const std::vector<std::unique_ptr<TMapLineSeries>>& allLines() const { return lines_; }
    const std::vector<std::unique_ptr<TMapArrowSeries>>& allArrows() const { return arrows_; }
    // Empties every series (keeps them, their styles and the axes).
    void clearSeries();
    // Call after editing series or axes: schedules one repaint.
    void changed();

    // Background picture covering the world rectangle `world` (easting
    // left..right, northing bottom..top); drawn cut to the visible extent.
    void setBackImage(std::shared_ptr<const QImage> picture, const QRectF& world);
    void clearBackImage();
    bool hasBackImage() const { return static_cast<bool>(backImage_); }
    QRectF backImageWorld() const { return backWorld_; }

    // The plot area inside the widget (axes and titles outside it): the
    // visible extent fitted with one scale for both axes, centred in the room
    // the widget has, so a canvas can take any size without stretching.
    QRect plotRect() const;
    QPointF worldToPixel(double x, double y) const;
    QPointF pixelToWorld(const QPointF& pixel) const;
    // Margins around the plot area, so callers can size the widget so that
    // the plot area gets a wanted size.
    QMargins plotMargins() const;

    // Zoom: a left drag from upper left to lower right zooms to the rectangle,
    // the reverse drag undoes; a right drag pans. `tag` is free for the
    // window's zoom bookkeeping (0 = whole map).
    int tag = 0;
    bool zoomEnabled = true;
    bool panEnabled = true;
    void zoomTo(const QRectF& world); // emits zoomed()
    void undoZoom();                  // restores the axes before the first zoom, emits undoZoomed()
    bool isZoomed() const { return zoomed_; }

    // Rubber-band mode: a left drag selects a world rectangle (emits
    // rubberBandSelected) instead of zooming.
    void setRubberBandMode(bool on) { rubberBandMode_ = on; }
    bool rubberBandMode() const { return rubberBandMode_; }

    // Pen width, head length and head width in pixels of an arrow series at
    // the scale drawn now.
    struct TArrowPixels {
        int width = 1;
        double headLength = 0;
        double headWidth = 0;
    };
    TArrowPixels arrowPixels(const TMapArrowSeries& series) const;

    // Renders the canvas into an image of its size (tests, screenshots).
    QImage render() const;

signals:
    void zoomed();
    void undoZoomed();
    void panned();
    void rubberBandSelected(const QRectF& world);
    // A click (press and release without a drag) at a world position.
    void clicked(const QPointF& world, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picture of everything but the drag rectangle, kept while nothing
    // drawn changes; then the drag rectangle over it.
    void paintInto(QPainter& p, qreal pixelRatio) const;
    void paintLayers(QPainter& p, qreal pixelRatio) const;
    // A hash of everything paintLayers draws.
    std::size_t drawnStateKey(qreal pixelRatio) const;
    QRectF dataExtent() const;
    // The factor that brings the smallest bubble in metres to
    // kMinMarkerPixels at this scale (1 when it is that large).
    double markerGrowth(double pixelsPerMeter) const;

    mutable QImage picture_;
    mutable std::size_t pictureKey_ = 0;

    QString title_;
    TMapAxis bottom_;
    TMapAxis left_;
    std::vector<std::unique_ptr<TMapBubbleSeries>> bubbles_;
    std::vector<std::unique_ptr<TMapLineSeries>> lines_;
    std::vector<std::unique_ptr<TMapArrowSeries>> arrows_;
    std::shared_ptr<const QImage> backImage_;
    QRectF backWorld_;

    bool zoomed_ = false;
    TMapAxis savedBottom_;
    TMapAxis savedLeft_;
    bool rubberBandMode_ = false;
    bool dragging_ = false;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint dragStart_;
    QPoint dragNow_;
    QRectF panStartWorld_;
};

} // namespace stemlyx
