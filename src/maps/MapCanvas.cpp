/*
 * Draws bubbles, lines and arrows given in world coordinates onto a widget, and turns mouse drags
 * into zooming, panning and selections. Setters and mouse handlers change axes or series and ask
 * for a repaint; paintInto then rebuilds the cached picture through paintLayers only if
 * drawnStateKey or the size has changed, and lays the drag rectangle over it. visibleWorld and
 * plotRect are the common base for drawing and for reading mouse positions, so the two agree.
 * World y grows upwards and pixel y downwards, so conversions flip it. Code that edits a series
 * directly has to call changed() afterwards.
 */
#include "maps/MapCanvas.h"
#include "common/Colors.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace stemlyx {

namespace {

// Pixels kept free around the plot for axis labels and titles. A widget of 600 by 400 leaves room
// for 600 - 70 - 36 = 494 by 400 - 26 - 44 = 330.
constexpr int kLeftMargin = 70;
constexpr int kRightMargin = 36;
constexpr int kTopMargin = 26;
constexpr int kBottomMargin = 44;
// Pixels the mouse may move along either axis between press and release and still count as a
// click: 4 is a click, 5 is a drag.
constexpr int kDragThreshold = 4;

QString axisLabel(double v)
{
    // The 'f' format keeps large coordinates readable: 1234567 stays as it is, where the default
    // format would give 1.23457e+06.
    return QString::number(v, 'f', 0);
}

// Hashes the raw bytes of the elements, so T must be plain data without pointers or padding. It is
// used for coordinates, radii and colours; labels are hashed another way.
template <class T>
std::size_t hashVector(const std::vector<T>& v, std::size_t seed)
{
    return qHashBits(v.data(), v.size() * sizeof(T), seed);
}

// The seed carries the hash so far, which chains the two axes together. Title and visibility count
// as well, since they change the picture even when the range stays the same.
std::size_t hashAxis(const TMapAxis& a, std::size_t seed)
{
    return qHashMulti(seed, a.minimum, a.maximum, a.increment, a.automatic, a.title, a.visible);
}

// One bubble centred on c: its shadow, then its shape in col.
void PaintMarker(QPainter& p, const TMapBubbleSeries& s, const QPointF& c, double rad, TMapColor col)
{
    // The shadow is moved one pixel right and down and is drawn first, so that the marker covers
    // most of it. Any shape other than the circle gets a square shadow.
    if (s.shadow) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const QRectF sh(c.x() - rad + 1, c.y() - rad + 1, 2 * rad, 2 * rad);
        if (s.shape == TMapShape::Circle)
            p.drawEllipse(sh);
        else
            p.drawRect(sh);
    }
    p.setBrush(ColorFromBgr(col));
    // A pen of width 0 is cosmetic: it stays one device pixel wide whatever the scale.
    p.setPen(s.pen ? QPen(Qt::black, 0) : QPen(Qt::NoPen));
    const QRectF box(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad);
    switch (s.shape) {
    case TMapShape::Circle:
        p.drawEllipse(box);
        break;
    case TMapShape::Square:
        p.drawRect(box);
        break;
    // Pixel y grows downwards, so c.y() - rad is the tip at the top.
    case TMapShape::Triangle: {
        const QPointF tri[3] = {QPointF(c.x(), c.y() - rad), QPointF(c.x() + rad, c.y() + rad),
                                QPointF(c.x() - rad, c.y() + rad)};
        p.drawPolygon(tri, 3);
        break;
    }
    case TMapShape::DownTriangle: {
        const QPointF tri[3] = {QPointF(c.x() - rad, c.y() - rad), QPointF(c.x() + rad, c.y() - rad),
                                QPointF(c.x(), c.y() + rad)};
        p.drawPolygon(tri, 3);
        break;
    }
    case TMapShape::Diamond: {
        const QPointF dia[4] = {QPointF(c.x(), c.y() - rad), QPointF(c.x() + rad, c.y()),
                                QPointF(c.x(), c.y() + rad), QPointF(c.x() - rad, c.y())};
        p.drawPolygon(dia, 4);
        break;
    }
    }
}

// Bubbles up to this radius (pixels) are stamped from a picture drawn once
// per paint for each look (shape, outline, shadow, colour, radius).
constexpr double kMaxStampRadius = 48;

// Lives for a single paintLayers call, because it may hold a raw pointer into the picture being
// painted: that picture must outlive it and must not be reallocated meanwhile. draw finds or makes
// the stamp for a look, and put writes it into the pixels.
class TBubbleStamps {
public:
    // On a 32-bit picture painted unscaled and untransformed, the stamps are
    // put straight into its pixels, clipped to `clip`, with the painter's own
    // source-over arithmetic: a drawImage per point costs far more. Each
    // stamp is kept as runs per row: opaque runs copied, the others blended.
    TBubbleStamps(QPainter& p, qreal pixelRatio, const QRect& clip) : ratio_(pixelRatio)
    {
        QPaintDevice* device = p.device();
        if (device && device->devType() == QInternal::Image && pixelRatio == 1.0 && p.transform().isIdentity() &&
            p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1.0) {
            auto* img = static_cast<QImage*>(device);
            if (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32_Premultiplied) {
                bits_ = img->bits();
                stride_ = img->bytesPerLine();
                // Cutting the clip to the picture's own rectangle is what keeps put from writing
                // outside the pixel buffer.
                clip_ = clip & img->rect();
            }
        }
    }

    // Draws one bubble centred on c.
    void draw(QPainter& p, const TMapBubbleSeries& s, const QPointF& c, double rad, TMapColor col)
    {
        // Radii are rounded to quarter pixels so that near sizes share one stamp: 5.1 gives 20
        // quarters and is drawn as 5.0.
        const int quarter = int(std::lround(rad * 4));
        // The colour takes the bits from 32 up, the quarters start at bit 5, the shape has bits 2
        // to 4, and the outline and shadow have one bit each. With radii up to kMaxStampRadius the
        // quarters reach 48 * 4 = 192, far below the colour bits.
        const quint64 key = (quint64(col) << 32) | (quint64(quarter) << 5) | (quint64(s.shape) << 2) |
                            (quint64(s.pen) << 1) | quint64(s.shadow);
        // Consecutive points of the same look skip the hash lookup. The null test is needed for
        // the first point, whose key could equal the initial lastKey_.
        if (!last_ || key != lastKey_) {
            auto it = stamps_.find(key);
            if (it == stamps_.end())
                it = stamps_.insert(key, make(s, quarter / 4.0, col));
            last_ = &*it;
            lastKey_ = key;
        }
        const TStamp& st = *last_;
        const double side = st.img.width() / ratio_;
        // Moves the corner to a whole device pixel so that the stamp is not resampled: at ratio 2,
        // 10.3 becomes round(20.6) / 2 = 10.5.
        const QPointF at(std::round((c.x() - side / 2) * ratio_) / ratio_,
                         std::round((c.y() - side / 2) * ratio_) / ratio_);
        // The bounds keep the casts to int within range for bubbles with far-off corners.
        if (bits_ && std::abs(at.x()) < 1e9 && std::abs(at.y()) < 1e9) {
            put(st, int(at.x()), int(at.y()));
            return;
        }
        p.drawImage(at, st.img);
    }

private:
    // A stretch of row y from column x0 up to but not including x1, in stamp pixels.
    struct TRun {
        int y, x0, x1;
        bool opaque;
    };
    struct TStamp {
        QImage img;
        std::vector<TRun> runs;
    };

    // Multiplies all four channels by a / 255, two at a time in 16-bit lanes. Adding the upper
    // byte and 0x80 before the shift rounds the division without dividing: channel 200 with a =
    // 128 gives 25600, plus 100 plus 128 is 25828, and shifted by 8 that is 100.
    static QRgb byteMul(QRgb x, uint a)
    {
        uint t = (x & 0xff00ff) * a;
        t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
        t &= 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
        // This pair of channels already belongs in the high bytes, so the mask takes the place of
        // the final shift.
        x &= 0xff00ff00;
        return x | t;
    }

    // A marker's runs are a few pixels long: moved without a library call.
    static void CopyShortRun(QRgb* dst, const QRgb* src, int n)
    {
        // Blocks of four first, then the remaining 0 to 3 pixels by falling through the cases: 7
        // pixels are one block and then case 3.
        for (; n >= 4; n -= 4, dst += 4, src += 4) {
            QRgb v[4];
            std::memcpy(v, src, sizeof v);
            std::memcpy(dst, v, sizeof v);
        }
        switch (n) {
        case 3:
            dst[2] = src[2];
            [[fallthrough]];
        case 2:
            dst[1] = src[1];
            [[fallthrough]];
        case 1:
            dst[0] = src[0];
            break;
        default:
            break;
        }
    }

    // Writes the stamp with its top left corner at (ax, ay) in picture pixels. It must only be
    // called when bits_ is set.
    void put(const TStamp& st, int ax, int ay) const
    {
        const uchar* from = st.img.constBits();
        const qsizetype fromStride = st.img.bytesPerLine();
        for (const TRun& run : st.runs) {
            const int y = ay + run.y;
            if (y < clip_.top() || y > clip_.bottom())
                continue;
            // right() is the last column inside the clip while x1 is exclusive, hence the + 1.
            // With ax = -3, a run from 0 to 8 and a clip starting at 0, columns 0 to 4 are
            // written, and the source starts at x0 - ax = 3.
            const int x0 = std::max(ax + run.x0, clip_.left()), x1 = std::min(ax + run.x1, clip_.right() + 1);
            if (x0 >= x1)
                continue;
            const QRgb* src = reinterpret_cast<const QRgb*>(from + qsizetype(run.y) * fromStride) + (x0 - ax);
            QRgb* dst = reinterpret_cast<QRgb*>(bits_ + qsizetype(y) * stride_) + x0;
            if (run.opaque) {
                CopyShortRun(dst, src, x1 - x0);
                continue;
            }
            // Source-over for premultiplied colours: the source plus the target weighted by 255
            // minus the source's alpha, which is the alpha of the inverted pixel.
            for (int x = 0; x < x1 - x0; ++x)
                dst[x] = src[x] + byteMul(dst[x], qAlpha(~src[x]));
        }
    }

    TStamp make(const TMapBubbleSeries& s, double rad, TMapColor col) const
    {
        // Leaves two pixels on each side for the outline and the shifted shadow: radius 5 at ratio
        // 1 gives a side of 14.
        const int side = int(std::ceil((2 * rad + 4) * ratio_));
        TStamp st{QImage(side, side, QImage::Format_ARGB32_Premultiplied), {}};
        QImage& img = st.img;
        img.setDevicePixelRatio(ratio_);
        img.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished before the pixels are
            // read below.
            QPainter p(&img);
            const double mid = side / ratio_ / 2;
            PaintMarker(p, s, QPointF(mid, mid), rad, col);
        }
        // Runs of opaque pixels and of partly covering ones; clear ones are left out.
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            // The loop header has no increment: either the clear-pixel branch or the inner loop
            // moves x on.
            for (int x = 0; x < img.width();) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                // Alpha is the top byte, so a value of at least 0xff000000 means fully opaque. A
                // run ends at a clear pixel or where opaque and partly covering pixels meet.
                const bool opaque = row[x] >= 0xff000000u;
                const int from = x;
                while (x < img.width() && row[x] != 0 && (row[x] >= 0xff000000u) == opaque)
                    ++x;
                st.runs.push_back({y, from, x, opaque});
            }
        }
        return st;
    }

    qreal ratio_;
    QHash<quint64, TStamp> stamps_;
    const TStamp* last_ = nullptr; // found after the last insertion, so still in place
    quint64 lastKey_ = 0;
    // Null when the target does not allow direct writing; draw then falls back to drawImage.
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    QRect clip_;
};

} // namespace

// Removes the points only. Name, colour, shape and the other settings stay, so a series can be
// refilled without setting it up again.
void TMapBubbleSeries::clear()
{
    x.clear();
    y.clear();
    radii.clear();
    colors.clear();
    labels.clear();
}

// Covers the coordinates only, since the other vectors often stay empty.
void TMapBubbleSeries::reserve(std::size_t n)
{
    x.reserve(n);
    y.reserve(n);
}

// Keeps the rule that radii, colors and labels are each either empty or as long as x. After two
// points with the default radius, a third one with radius 8 makes radii {radius, radius, 8}, while
// colors stays empty if all the colours are the default.
void TMapBubbleSeries::add(double px, double py, double r, TMapColor c, const QString& label)
{
    const std::size_t n = x.size();
    // Per-point vectors are kept only once a point differs from the defaults
    // (sized to the points before it, then this point appended).
    if (!radii.empty() || r != radius) {
        radii.resize(n, radius);
        radii.push_back(r);
    }
    if (!colors.empty() || c != color) {
        colors.resize(n, color);
        colors.push_back(c);
    }
    if (!labels.empty() || !label.isEmpty()) {
        labels.resize(n);
        labels.push_back(label);
    }
    x.push_back(px);
    y.push_back(py);
}

TMapCanvas::TMapCanvas(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
    // Without tracking, move events arrive only while a button is held down.
    setMouseTracking(false);
    setMinimumSize(120, 120);
}

void TMapCanvas::setTitle(const QString& title)
{
    title_ = title;
    update();
}

void TMapCanvas::setBottomAxisTitle(const QString& title)
{
    bottom_.title = title;
    update();
}

void TMapCanvas::setLeftAxisTitle(const QString& title)
{
    left_.title = title;
    update();
}

// Sets both ranges and ends the automatic fit to the data. The one increment serves both axes as
// the smallest label step.
void TMapCanvas::setAxes(double bottomMin, double bottomMax, double leftMin, double leftMax, double increment)
{
    bottom_.minimum = bottomMin;
    bottom_.maximum = bottomMax;
    bottom_.increment = increment;
    bottom_.automatic = false;
    left_.minimum = leftMin;
    left_.maximum = leftMax;
    left_.increment = increment;
    left_.automatic = false;
    update();
}

// The list holds pointers, so a returned reference stays valid when more series are added. The
// search is linear and the first match wins.
template <class S>
static S& findOrCreate(std::vector<std::unique_ptr<S>>& list, const QString& name)
{
    for (auto& s : list)
        if (s->name == name)
            return *s;
    list.push_back(std::make_unique<S>());
    list.back()->name = name;
    return *list.back();
}

// Unlike findOrCreate it leaves the list alone and gives null for an unknown name.
template <class S>
static const S* findIn(const std::vector<std::unique_ptr<S>>& list, const QString& name)
{
    for (const auto& s : list)
        if (s->name == name)
            return s.get();
    return nullptr;
}

TMapBubbleSeries& TMapCanvas::bubbles(const QString& name) { return findOrCreate(bubbles_, name); }
TMapLineSeries& TMapCanvas::lines(const QString& name) { return findOrCreate(lines_, name); }
TMapArrowSeries& TMapCanvas::arrows(const QString& name) { return findOrCreate(arrows_, name); }
const TMapBubbleSeries* TMapCanvas::findBubbles(const QString& name) const { return findIn(bubbles_, name); }
const TMapLineSeries* TMapCanvas::findLines(const QString& name) const { return findIn(lines_, name); }
const TMapArrowSeries* TMapCanvas::findArrows(const QString& name) const { return findIn(arrows_, name); }

// Empties every series but keeps the objects, so references obtained earlier remain usable.
void TMapCanvas::clearSeries()
{
    for (auto& s : bubbles_)
        s->clear();
    for (auto& s : lines_)
        s->clear();
    for (auto& s : arrows_)
        s->clear();
    update();
}

void TMapCanvas::changed() { update(); }

// The picture is shared and not copied; world is the area it covers in map coordinates.
void TMapCanvas::setBackImage(std::shared_ptr<const QImage> picture, const QRectF& world)
{
    backImage_ = std::move(picture);
    backWorld_ = world;
    update();
}

void TMapCanvas::clearBackImage()
{
    backImage_.reset();
    backWorld_ = QRectF();
    update();
}

QMargins TMapCanvas::plotMargins() const
{
    return QMargins(kLeftMargin, kTopMargin, kRightMargin, kBottomMargin);
}

QRect TMapCanvas::plotRect() const
{
    // The visible extent is fitted into the room inside the margins with one
    // scale for both axes, centred; the rest of the widget stays blank.
    const QRect room = rect().marginsRemoved(plotMargins());
    // A widget that is too small gives back the empty room. Callers have to cope with that:
    // paintLayers stops and pixelToWorld divides by at least 1.
    if (room.width() <= 0 || room.height() <= 0)
        return room;
    const QRectF w = visibleWorld();
    const double scale = std::min(room.width() / w.width(), room.height() / w.height());
    // At least one pixel, since a very narrow extent would otherwise round to a plot of zero
    // width.
    const int pw = std::clamp(int(std::lround(w.width() * scale)), 1, room.width());
    const int ph = std::clamp(int(std::lround(w.height() * scale)), 1, room.height());
    return QRect(room.left() + (room.width() - pw) / 2, room.top() + (room.height() - ph) / 2, pw, ph);
}

QRectF TMapCanvas::dataExtent() const
{
    // The limits start the wrong way round so that the first point sets them all; if x0 is still
    // above x1 at the end, there was no visible point.
    double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
    auto take = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            x0 = std::min(x0, xs[i]);
            x1 = std::max(x1, xs[i]);
            y0 = std::min(y0, ys[i]);
            y1 = std::max(y1, ys[i]);
        }
    };
    for (const auto& s : bubbles_)
        if (s->visible)
            take(s->x, s->y);
    for (const auto& s : lines_)
        if (s->visible)
            take(s->x, s->y);
    for (const auto& s : arrows_)
        if (s->visible)
            for (const auto& a : s->arrows) {
                take({a.x0, a.x1}, {a.y0, a.y1});
            }
    // Without data a unit square stands in, so that the scale can still be computed.
    if (x0 > x1)
        return QRectF(0, 0, 1, 1);
    // A single point or a vertical line has no width: x = 50 becomes the range 49 to 51.
    if (x1 - x0 < 1e-9) {
        x0 -= 1;
        x1 += 1;
    }
    if (y1 - y0 < 1e-9) {
        y0 -= 1;
        y1 += 1;
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// Each axis uses its fixed range or, if automatic, the extent of the visible series. In the result
// top() is the smallest y and bottom() the largest, the reverse of what is seen on screen.
QRectF TMapCanvas::visibleWorld() const
{
    double bx0 = bottom_.minimum, bx1 = bottom_.maximum, ly0 = left_.minimum, ly1 = left_.maximum;
    if (bottom_.automatic || left_.automatic) {
        const QRectF e = dataExtent();
        if (bottom_.automatic) {
            bx0 = e.left();
            bx1 = e.right();
        }
        if (left_.automatic) {
            ly0 = e.top();
            ly1 = e.bottom();
        }
    }
    // Callers divide by width and height, so an empty or reversed range is replaced: 5 to 5
    // becomes 5 to 6.
    if (bx1 <= bx0)
        bx1 = bx0 + 1;
    if (ly1 <= ly0)
        ly1 = ly0 + 1;
    return QRectF(QPointF(bx0, ly0), QPointF(bx1, ly1));
}

// The y axis is flipped: with the plot's top at 26, a height of 330 and a world from 0 to 100, y =
// 0 lands on 356 and y = 100 on 26.
QPointF TMapCanvas::worldToPixel(double x, double y) const
{
    const QRectF w = visibleWorld();
    const QRect r = plotRect();
    const double px = r.left() + (x - w.left()) / w.width() * r.width();
    const double py = r.top() + r.height() - (y - w.top()) / w.height() * r.height();
    return QPointF(px, py);
}

// The inverse of worldToPixel. Pixels outside the plot are not clamped and give coordinates beyond
// the visible extent.
QPointF TMapCanvas::pixelToWorld(const QPointF& pixel) const
{
    const QRectF w = visibleWorld();
    const QRect r = plotRect();
    const double x = w.left() + (pixel.x() - r.left()) / std::max(1, r.width()) * w.width();
    const double y = w.top() + (r.top() + r.height() - pixel.y()) / std::max(1, r.height()) * w.height();
    return QPointF(x, y);
}

void TMapCanvas::zoomTo(const QRectF& world)
{
    // A drag along a straight line encloses no area and is ignored, without a signal.
    if (world.width() <= 0 || world.height() <= 0)
        return;
    // Only the first zoom saves the axes, so undoZoom goes back past all nested zooms in one step.
    // The automatic flag is saved too, and an axis that was automatic fits itself to the data
    // again.
    if (!zoomed_) {
        const QRectF v = visibleWorld();
        savedBottom_ = bottom_;
        savedLeft_ = left_;
        savedBottom_.minimum = bottom_.automatic ? v.left() : bottom_.minimum;
        savedBottom_.maximum = bottom_.automatic ? v.right() : bottom_.maximum;
        savedLeft_.minimum = left_.automatic ? v.top() : left_.minimum;
        savedLeft_.maximum = left_.automatic ? v.bottom() : left_.maximum;
        zoomed_ = true;
    }
    bottom_.minimum = world.left();
    bottom_.maximum = world.right();
    bottom_.automatic = false;
    left_.minimum = world.top();
    left_.maximum = world.bottom();
    left_.automatic = false;
    update();
    emit zoomed();
}

void TMapCanvas::undoZoom()
{
    if (zoomed_) {
        bottom_ = savedBottom_;
        left_ = savedLeft_;
        zoomed_ = false;
        update();
    }
    // Sent even when there was no zoom to undo.
    emit undoZoomed();
}

// Sizes given in metres win over the pixel sizes when they are above zero. They are rounded to
// whole pixels and never fall below 1: at 2 pixels per metre, 2.6 m gives 5 and 0.2 m gives 1.
TMapCanvas::TArrowPixels TMapCanvas::arrowPixels(const TMapArrowSeries& series) const
{
    TArrowPixels r;
    r.width = series.width;
    r.headLength = series.headSize;
    r.headWidth = series.headSize;
    const QRectF w = visibleWorld();
    const double ppm = plotRect().width() / w.width();
    auto pixels = [&](double metres) { return std::max(1.0, std::round(metres * ppm)); };
    if (series.widthMeters > 0)
        r.width = static_cast<int>(pixels(series.widthMeters));
    if (series.headLengthMeters > 0)
        r.headLength = pixels(series.headLengthMeters);
    if (series.headWidthMeters > 0)
        r.headWidth = pixels(series.headWidthMeters);
    return r;
}

void TMapCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintInto(p, devicePixelRatioF());
}

// Paints at ratio 1 whatever the screen uses. It shares the cached picture with the widget, so on
// a screen with another ratio the next repaint has to rebuild it.
QImage TMapCanvas::render() const
{
    QImage img(size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintInto(p, 1.0);
    return img;
}

// Whatever paintLayers draws from has to be mixed in here; a property left out could change
// without the cached picture being redrawn.
std::size_t TMapCanvas::drawnStateKey(qreal pixelRatio) const
{
    std::size_t h = qHashMulti(0, width(), height(), pixelRatio, title_, font().key());
    h = hashAxis(bottom_, h);
    h = hashAxis(left_, h);
    // The pointer alone would miss a change inside the same image, which cacheKey shows.
    h = qHashMulti(h, quintptr(backImage_.get()), backImage_ ? backImage_->cacheKey() : 0, backWorld_.left(),
                   backWorld_.top(), backWorld_.width(), backWorld_.height());
    for (const auto& s : lines_) {
        h = qHashMulti(h, s->name, s->visible, s->color, s->width, s->closed, s->filled);
        h = hashVector(s->x, h);
        h = hashVector(s->y, h);
    }
    for (const auto& s : bubbles_) {
        h = qHashMulti(h, s->name, s->title, s->visible, int(s->shape), s->pen, s->shadow, s->radiusInPixels,
                       s->radius, s->color, s->marksVisible, s->smallestRadius);
        h = hashVector(s->x, h);
        h = hashVector(s->y, h);
        h = hashVector(s->radii, h);
        h = hashVector(s->colors, h);
        h = qHashMulti(h, s->labels.size());
        // Label texts are hashed only when they are drawn, so hidden labels cost no time here.
        if (s->marksVisible)
            h = qHashRange(s->labels.begin(), s->labels.end(), h);
    }
    for (const auto& s : arrows_) {
        h = qHashMulti(h, s->name, s->visible, s->width, s->headSize, s->widthMeters, s->headLengthMeters,
                       s->headWidthMeters, s->arrows.size());
        for (const TMapArrow& a : s->arrows)
            h = qHashMulti(h, a.x0, a.y0, a.x1, a.y1, a.color);
    }
    return h;
}

void TMapCanvas::paintInto(QPainter& p, qreal pixelRatio) const
{
    const std::size_t key = drawnStateKey(pixelRatio);
    const QSize pixels = (QSizeF(size()) * pixelRatio).toSize();
    if (picture_.isNull() || picture_.size() != pixels || key != pictureKey_) {
        picture_ = QImage(pixels, QImage::Format_RGB32);
        // Set before the painter is opened, so that the layers are drawn in logical units and fill
        // the larger picture.
        picture_.setDevicePixelRatio(pixelRatio);
        QPainter layers(&picture_);
        layers.setFont(font());
        paintLayers(layers, pixelRatio);
        pictureKey_ = key;
    }
    p.drawImage(QPointF(0, 0), picture_);

    // Rubber band or zoom rectangle while dragging.
    if (dragging_ && dragButton_ == Qt::LeftButton) {
        // The rectangle is drawn over the cached picture and is not part of it, so dragging it
        // does not redraw the layers.
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(dragStart_, dragNow_).normalized());
    }
}

// Gives one factor for all bubbles sized in metres, so their proportions stay true. If the
// smallest radius is 2 m at 0.5 pixels per metre, it would be 1 pixel; should that be below
// kMinMarkerPixels, all are enlarged by kMinMarkerPixels / 1.
double TMapCanvas::markerGrowth(double pixelsPerMeter) const
{
    double smallest = 0;
    for (const auto& s : bubbles_) {
        if (!s->visible || s->x.empty() || s->radiusInPixels)
            continue;
        auto take = [&](double r) {
            if (r > 0 && (smallest == 0 || r < smallest))
                smallest = r;
        };
        // A given smallest radius is used instead of going through all the points.
        if (s->smallestRadius > 0) {
            take(s->smallestRadius);
            continue;
        }
        if (s->radii.empty())
            take(s->radius);
        for (double r : s->radii)
            take(r);
    }
    const double px = smallest * pixelsPerMeter;
    // Without a usable radius px is 0, and the factor stays 1.
    return px > 0 && px < kMinMarkerPixels ? kMinMarkerPixels / px : 1.0;
}

void TMapCanvas::paintLayers(QPainter& p, qreal pixelRatio) const
{
    // The cached picture is created without defined contents, so the whole area has to be filled
    // first.
    p.fillRect(rect(), Qt::white);
    const QRect r = plotRect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QRectF w = visibleWorld();
    const double sx = r.width() / w.width();
    const double sy = r.height() / w.height();
    // The same formulas as worldToPixel, with extent and plot rectangle worked out once instead of
    // for each point.
    auto px = [&](double x) { return r.left() + (x - w.left()) * sx; };
    auto py = [&](double y) { return r.top() + r.height() - (y - w.top()) * sy; };

    // Background picture, cut to the visible extent.
    if (backImage_ && !backImage_->isNull() && backWorld_.width() > 0 && backWorld_.height() > 0) {
        // The largest world y is the top edge on screen, so bottom() goes into the target's upper
        // corner.
        const QRectF target(QPointF(px(backWorld_.left()), py(backWorld_.bottom())),
                            QPointF(px(backWorld_.right()), py(backWorld_.top())));
        p.save();
        p.setClipRect(r);
        p.drawImage(target, *backImage_);
        p.restore();
    }

    // Raster and axes.
    QFont small = font();
    // Never below 6 points: 10 becomes 8.5. A font set in pixels reports -1 as its point size and
    // gets 6 as well.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    const QFontMetrics fm(small);
    auto drawAxis = [&](const TMapAxis& a, bool bottom) {
        if (!a.visible)
            return;
        const double lo = bottom ? w.left() : w.top();
        const double hi = bottom ? w.right() : w.bottom();
        const double span = hi - lo;
        const int pixels = bottom ? r.width() : r.height();
        // Label step: a multiple of the increment, at least 60 pixels apart.
        double step = a.increment > 0 ? a.increment : 10;
        // Steps follow 10, 20, 50, 100, 200: a step starting with 2 grows by 2.5, others double. A
        // span of 1000 on 330 pixels rejects 100, as 1000 / 100 * 60 = 600 is more than 330, and
        // takes 200, which gives 300. The second condition ends the loop when there are hardly any
        // pixels.
        while (span / step * 60.0 > pixels * 1.0 && step < span * 1e6)
            step *= (QString::number(step).startsWith('2') ? 2.5 : 2);
        // The first multiple of the step inside the range: from 130 with step 200 it is 200.
        const double first = std::ceil(lo / step) * step;
        p.setPen(QPen(QColor(225, 225, 225), 0));
        // The small tolerance lets the line at the upper end through in spite of rounding in the
        // repeated sum. Grid lines come in a pass of their own, before any tick or label, so they
        // never cross a text.
        for (double v = first; v <= hi + 1e-9; v += step) {
            if (bottom) {
                const double x = px(v);
                p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
            } else {
                const double y = py(v);
                p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
            }
        }
        p.setPen(Qt::black);
        for (double v = first; v <= hi + 1e-9; v += step) {
            const QString t = axisLabel(v);
            if (bottom) {
                const double x = px(v);
                p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + 4));
                // The first label would run into the left axis's labels.
                if (x - fm.horizontalAdvance(t) / 2.0 < r.left() - fm.height())
                    continue;
                p.drawText(QPointF(x - fm.horizontalAdvance(t) / 2.0, r.bottom() + 5 + fm.ascent()), t);
            } else {
                const double y = py(v);
                p.drawLine(QPointF(r.left() - 4, y), QPointF(r.left(), y));
                // Labels are kept clear of the bottom axis's labels.
                if (y + fm.horizontalAdvance(t) / 2.0 > r.bottom() || y - fm.horizontalAdvance(t) / 2.0 < r.top() - 4)
                    continue;
                p.save();
                // The text is turned to read upwards. Starting half its width below the tick
                // centres it on the tick.
                p.translate(r.left() - 6 - fm.descent(), y + fm.horizontalAdvance(t) / 2.0);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), t);
                p.restore();
            }
        }
        if (!a.title.isEmpty()) {
            if (bottom) {
                p.drawText(QRect(r.left(), r.bottom() + 6 + fm.height(), r.width(), fm.height() + 4),
                           Qt::AlignHCenter | Qt::AlignTop, a.title);
            } else {
                p.save();
                p.translate(r.left() - 10 - 2 * fm.height(), r.top() + r.height() / 2.0);
                p.rotate(-90);
                // After the rotation the rectangle's width runs along the plot's height, which
                // centres the title on the axis.
                p.drawText(QRect(-r.height() / 2, -fm.height(), r.height(), fm.height() + 4),
                           Qt::AlignHCenter | Qt::AlignBottom, a.title);
                p.restore();
            }
        }
    };
    drawAxis(bottom_, true);
    drawAxis(left_, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // An outline one pixel wide reaches one pixel past the rectangle's size, so it is shrunk to
    // stay inside the plot.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!title_.isEmpty()) {
        QFont tf = font();
        tf.setBold(true);
        p.setFont(tf);
        p.drawText(QRect(0, 2, width(), kTopMargin - 4), Qt::AlignHCenter | Qt::AlignVCenter, title_);
        p.setFont(small);
    }

    p.save();
    p.setClipRect(r);
    // Lines and polygons.
    for (const auto& s : lines_) {
        if (!s->visible || s->x.empty())
            continue;
        QPolygonF poly;
        poly.reserve(static_cast<int>(s->x.size()));
        for (std::size_t i = 0; i < s->x.size(); ++i)
            poly.append(QPointF(px(s->x[i]), py(s->y[i])));
        QPen pen(ColorFromBgr(s->color), s->width);
        p.setPen(pen);
        // Filled takes precedence over closed. The brush is reset afterwards, or the next closed
        // series would be filled too.
        if (s->filled) {
            p.setBrush(ColorFromBgr(s->color));
            p.drawPolygon(poly);
            p.setBrush(Qt::NoBrush);
        } else if (s->closed) {
            p.drawPolygon(poly);
        } else {
            p.drawPolyline(poly);
        }
    }
    // Bubbles: small ones stamped, large ones drawn.
    const double grow = markerGrowth(sx);
    // The plot rectangle is passed along because direct pixel writes bypass the painter's own
    // clipping.
    TBubbleStamps stamps(p, pixelRatio, r);
    for (const auto& s : bubbles_) {
        if (!s->visible || s->x.empty())
            continue;
        const double scale = s->radiusInPixels ? 1.0 : sx * grow;
        for (int i = 0; i < s->count(); ++i) {
            // At least half a pixel, so that tiny bubbles remain visible.
            const double rad = std::max(0.5, s->radiusAt(i) * scale);
            const QPointF c(px(s->x[std::size_t(i)]), py(s->y[std::size_t(i)]));
            // A size or place no finite number gives is not drawn.
            if (!std::isfinite(rad) || !std::isfinite(c.x()) || !std::isfinite(c.y()))
                continue;
            // Only bubbles wholly outside the plot are skipped; those on the edge are drawn and
            // cut off by the clip.
            if (c.x() + rad < r.left() || c.x() - rad > r.right() || c.y() + rad < r.top() || c.y() - rad > r.bottom())
                continue;
            const TMapColor col = s->colorAt(i);
            if (rad <= kMaxStampRadius) {
                stamps.draw(p, *s, c, rad, col);
                continue;
            }
            // Large bubbles use their exact radius, not one rounded to quarter pixels.
            PaintMarker(p, *s, c, rad, col);
        }
    }
    // Arrows with heads.
    for (const auto& s : arrows_) {
        if (!s->visible)
            continue;
        const TArrowPixels size = arrowPixels(*s);
        for (const auto& a : s->arrows) {
            const QPointF p0(px(a.x0), py(a.y0));
            const QPointF p1(px(a.x1), py(a.y1));
            const QColor col = ColorFromBgr(a.color);
            p.setPen(QPen(col, size.width));
            p.drawLine(p0, p1);
            const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y();
            const double len = std::hypot(dx, dy);
            // An arrow without length has no direction, and dividing by its length would fail. The
            // line has been drawn by then; only the head is left out.
            if (len < 1e-6)
                continue;
            const double ux = dx / len, uy = dy / len;
            const double h = size.headLength, hw = size.headWidth / 2;
            // The tip and two corners set back by h and out to both sides by hw. For an arrow
            // pointing right with h = 10 and hw = 5 the corners lie at (x - 10, y - 5) and (x -
            // 10, y + 5).
            const QPointF head[3] = {p1, QPointF(p1.x() - h * ux + hw * uy, p1.y() - h * uy - hw * ux),
                                     QPointF(p1.x() - h * ux - hw * uy, p1.y() - h * uy + hw * ux)};
            p.setBrush(col);
            p.setPen(Qt::NoPen);
            p.drawPolygon(head, 3);
        }
    }
    // Labels last, above everything.
    p.setPen(Qt::black);
    for (const auto& s : bubbles_) {
        if (!s->visible || !s->marksVisible || s->labels.empty())
            continue;
        const double scale = s->radiusInPixels ? 1.0 : sx * grow;
        for (int i = 0; i < s->count(); ++i) {
            // Indexing by point relies on labels being as long as x, as add keeps it.
            const QString& t = s->labels[std::size_t(i)];
            if (t.isEmpty())
                continue;
            const QPointF c(px(s->x[std::size_t(i)]), py(s->y[std::size_t(i)]));
            if (!r.contains(c.toPoint()))
                continue;
            // The radius is scaled just as the bubble was, so the text starts two pixels to the
            // right of its edge.
            p.drawText(QPointF(c.x() + s->radiusAt(i) * scale + 2, c.y() - 2), t);
        }
    }
    p.restore();
    // The plot frame stays on top of cells that reach the plot's edge.
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void TMapCanvas::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    dragButton_ = event->button();
    dragStart_ = event->position().toPoint();
    dragNow_ = dragStart_;
    // Panning is measured from the extent at the press and not from the moving one, so rounding
    // errors do not add up during a drag.
    panStartWorld_ = visibleWorld();
}

void TMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    dragNow_ = event->position().toPoint();
    if (dragButton_ == Qt::RightButton && panEnabled) {
        const QRect r = plotRect();
        // Pixels to world units: with 330 pixels showing 100 m, 33 pixels to the right are 10 m.
        // The range then moves 10 m to the left, so the map follows the mouse.
        const double dx = double(dragNow_.x() - dragStart_.x()) / std::max(1, r.width()) * panStartWorld_.width();
        const double dy = double(dragNow_.y() - dragStart_.y()) / std::max(1, r.height()) * panStartWorld_.height();
        // The first pan saves the axes as the first zoom does, so undoZoom reverts panning as
        // well.
        if (!zoomed_) {
            savedBottom_ = bottom_;
            savedLeft_ = left_;
            savedBottom_.minimum = panStartWorld_.left();
            savedBottom_.maximum = panStartWorld_.right();
            savedLeft_.minimum = panStartWorld_.top();
            savedLeft_.maximum = panStartWorld_.bottom();
            zoomed_ = true;
        }
        bottom_.minimum = panStartWorld_.left() - dx;
        bottom_.maximum = panStartWorld_.right() - dx;
        bottom_.automatic = false;
        // Added here but subtracted for x, because pixel y and world y run in opposite directions.
        left_.minimum = panStartWorld_.top() + dy;
        left_.maximum = panStartWorld_.bottom() + dy;
        left_.automatic = false;
    }
    update();
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    dragging_ = false;
    dragNow_ = event->position().toPoint();
    const QPoint d = dragNow_ - dragStart_;
    const bool moved = std::abs(d.x()) > kDragThreshold || std::abs(d.y()) > kDragThreshold;
    // A click is reported at the point of the press, for any button.
    if (!moved) {
        update();
        emit clicked(pixelToWorld(dragStart_), dragButton_);
        return;
    }
    // The axes have already followed the mouse in mouseMoveEvent, so only the signal remains to be
    // sent.
    if (dragButton_ == Qt::RightButton) {
        if (panEnabled)
            emit panned();
        update();
        return;
    }
    if (dragButton_ != Qt::LeftButton)
        return;
    const QPointF a = pixelToWorld(dragStart_);
    const QPointF b = pixelToWorld(dragNow_);
    // A drag can go in any direction and y is flipped, so the corners are put in order first.
    const QRectF world = QRectF(a, b).normalized();
    // Tested before zoomEnabled, so in this mode a drag selects an area and never zooms.
    if (rubberBandMode_) {
        update();
        emit rubberBandSelected(world);
        return;
    }
    if (!zoomEnabled) {
        update();
        return;
    }
    // Dragging towards the upper left undoes the zoom.
    if (d.x() < 0 && d.y() < 0)
        undoZoom();
    else
        zoomTo(world);
}

} // namespace stemlyx
