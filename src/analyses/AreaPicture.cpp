// The harvested-area picture: discs, position squares and strips drawn on a
// raster, the flood fill of its islands, the pixel count to hectares and the legend.
#include "analyses/AreaPositions.h"
#include "analyses/MapAnalyses.h"
#include "common/Beside.h"
#include "common/KeyIndex.h"
#include "common/Numbers.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace stemlyx {

using namespace areaparts;

namespace {

QPoint pix(const TAreaGeometry& g, double e, double n)
{
    const QPointF p = g.toPixel(e, n);
    return {SaturatedInt(Round(p.x())), SaturatedInt(Round(p.y()))};
}

QPainter& setupPainter(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    return p;
}

// The 1 m square of a position.
QRect squareRect(const TAreaGeometry& g, double e, double n)
{
    const QPoint a = pix(g, e - 0.5, n + 0.5);
    const QPoint b = pix(g, e + 0.5, n - 0.5);
    return QRect(a.x(), a.y(), std::max(0, SaturatedInt(std::int64_t(b.x()) - a.x())),
                 std::max(0, SaturatedInt(std::int64_t(b.y()) - a.y())));
}

// Whether pixels x0..x1, y0..y1, widened by margin, can touch the picture
// (in 64 bits: a position far off has pixel numbers near the int limits).
bool Reaches(const QImage& picture, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, int margin)
{
    return x1 + margin >= 0 && y1 + margin >= 0 && x0 - margin < picture.width() && y0 - margin < picture.height();
}

bool Reaches(const QImage& picture, const QRect& r, int margin)
{
    return Reaches(picture, r.x(), r.y(), std::int64_t(r.x()) + r.width(), std::int64_t(r.y()) + r.height(), margin);
}

// A rectangle as a key of TKeyIndex.
std::pair<std::int64_t, std::int64_t> RectKey(const QRect& r)
{
    return {std::int64_t((std::uint64_t(std::uint32_t(r.x())) << 32) | std::uint32_t(r.y())),
            std::int64_t((std::uint64_t(std::uint32_t(r.width())) << 32) | std::uint32_t(r.height()))};
}
using TRectIndex = TKeyIndex<std::pair<std::int64_t, std::int64_t>, TKeyHash>;

// The rectangle of a disc of radius r around a position.
QRect discRect(const TAreaGeometry& g, double e, double n, double r)
{
    const QPoint a = pix(g, e - r, n + r);
    const QPoint b = pix(g, e + r, n - r);
    return QRect(a.x(), a.y(), std::max(0, SaturatedInt(std::int64_t(b.x()) - a.x())),
                 std::max(0, SaturatedInt(std::int64_t(b.y()) - a.y())));
}

// Discs of one colour (pen and brush) stamped onto a picture: each size is
// drawn once by the painter and then copied, as runs of pixels per row,
// wherever a disc of that size goes. The same pixels as painting each.
class TDiscStamps {
public:
    explicit TDiscStamps(QRgb color) : color_(color) {}

    void stamp(QImage& picture, const QRect& r)
    {
        const TStamp& st = of(r.width(), r.height());
        const int x0 = r.x() - kMargin, y0 = r.y() - kMargin;
        const int w = picture.width(), h = picture.height();
        uchar* bits = picture.bits();
        const qsizetype stride = picture.bytesPerLine();
        for (const TRun& run : st.runs) {
            const int y = y0 + run.y;
            if (y < 0 || y >= h)
                continue;
            const int from = std::max(0, x0 + run.x0), to = std::min(w, x0 + run.x1);
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
            std::fill(line + std::max(from, 0), line + std::max(from, to), color_);
        }
    }

private:
    static constexpr int kMargin = 2;
    struct TRun {
        int y, x0, x1;
    };
    struct TStamp {
        std::vector<TRun> runs;
    };

    const TStamp& of(int w, int h)
    {
        const std::int64_t key = (std::int64_t(w) << 32) | std::uint32_t(h);
        auto it = stamps_.find(key);
        if (it != stamps_.end())
            return it->second;
        QImage img(w + 2 * kMargin + 1, h + 2 * kMargin + 1, QImage::Format_RGB32);
        img.fill(color_ == kAreaWhite ? 0xFF000000u : kAreaWhite);
        const QRgb background = img.pixel(0, 0);
        {
            QPainter p(&img);
            setupPainter(p);
            p.setPen(QPen(QColor::fromRgb(color_), 1));
            p.setBrush(QColor::fromRgb(color_));
            p.drawEllipse(QRect(kMargin, kMargin, w, h));
        }
        TStamp st;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width();) {
                if (line[x] == background) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < img.width() && line[x] != background)
                    ++x;
                st.runs.push_back({y, start, x});
            }
        }
        return stamps_.emplace(key, std::move(st)).first->second;
    }

    QRgb color_;
    std::unordered_map<std::int64_t, TStamp> stamps_;
};

// Lines of one pen (opaque, one colour) stamped onto a picture: each vector
// between the ends is drawn once by the painter and then copied, as runs of
// pixels per row, wherever a line of that vector lies wholly inside the
// picture. A line that may be clipped is drawn by the painter itself, each
// once (the pen is opaque): the same pixels as painting each.
class TLineStamps {
public:
    TLineStamps(QImage& picture, const QPen& pen)
        : picture_(picture), pen_(pen), margin_(std::max(1, pen.width()) + 3),
          stamping_(picture.format() == QImage::Format_RGB32 && pen.color().alpha() == 255), color_(pen.color().rgb())
    {
    }

    void line(QPoint a, QPoint b)
    {
        const std::int64_t dx = std::int64_t(b.x()) - a.x(), dy = std::int64_t(b.y()) - a.y();
        const std::int64_t x0 = std::int64_t(a.x()) - std::max<std::int64_t>(0, -dx) - margin_;
        const std::int64_t y0 = std::int64_t(a.y()) - std::max<std::int64_t>(0, -dy) - margin_;
        const std::int64_t w = std::abs(dx) + 2 * margin_ + 1, h = std::abs(dy) + 2 * margin_ + 1;
        if (!stamping_ || x0 < 0 || y0 < 0 || x0 + w > picture_.width() || y0 + h > picture_.height() || w > kMaxStamp ||
            h > kMaxStamp) {
            if (done_.insert(TKey{a.x(), a.y(), b.x(), b.y()}).second)
                direct_.push_back({a, b});
            return;
        }
        const TStamp& st = of(int(dx), int(dy), int(w), int(h));
        if (!bits_) {
            bits_ = picture_.bits();
            stride_ = picture_.bytesPerLine();
        }
        for (const TRun& run : st.runs) {
            QRgb* row = reinterpret_cast<QRgb*>(bits_ + (y0 + run.y) * stride_);
            std::fill(row + x0 + run.x0, row + x0 + run.x1, color_);
            if (!inside_.empty())
                widenInside(int(y0 + run.y), int(x0 + run.x0), int(x0 + run.x1));
        }
    }

    // From now on the run of each row known to be of the pen's colour is
    // kept: a line whose runs lie within those runs is known to set no pixel
    // (see covered).
    void keepInside()
    {
        if (stamping_ && inside_.empty()) {
            inside_.assign(std::size_t(picture_.height()), {0, 0});
            width_ = picture_.width();
        }
    }
    // Whether drawing the line a-b would set no pixel: every one of its
    // pixels lies in the rows' runs kept since keepInside (false when not
    // known).
    bool covered(QPoint a, QPoint b)
    {
        if (inside_.empty())
            return false;
        const std::int64_t dx = std::int64_t(b.x()) - a.x(), dy = std::int64_t(b.y()) - a.y();
        const std::int64_t x0 = std::int64_t(a.x()) - std::max<std::int64_t>(0, -dx) - margin_;
        const std::int64_t y0 = std::int64_t(a.y()) - std::max<std::int64_t>(0, -dy) - margin_;
        const std::int64_t w = std::abs(dx) + 2 * margin_ + 1, h = std::abs(dy) + 2 * margin_ + 1;
        if (x0 < 0 || y0 < 0 || x0 + w > width_ || y0 + h > std::int64_t(inside_.size()) || w > kMaxStamp ||
            h > kMaxStamp)
            return false;
        const std::pair<int, int>* inside = inside_.data() + y0;
        const int left = int(x0);
        for (const TRun& run : of(int(dx), int(dy), int(w), int(h)).runs) {
            const auto [lo, hi] = inside[run.y];
            if (left + run.x0 < lo || left + run.x1 > hi)
                return false;
        }
        return true;
    }

    // The lines that may be clipped, by the painter.
    void finish()
    {
        if (direct_.empty())
            return;
        QPainter p(&picture_);
        setupPainter(p);
        p.setPen(pen_);
        p.setBrush(pen_.color());
        for (const auto& [a, b] : direct_)
            p.drawLine(a, b);
        direct_.clear();
    }

private:
    static constexpr std::int64_t kMaxStamp = 512;
    struct TKey {
        int ax, ay, bx, by;
        bool operator==(const TKey&) const = default;
    };
    struct TKeyHash {
        size_t operator()(const TKey& k) const noexcept
        {
            const std::uint64_t a = (std::uint64_t(std::uint32_t(k.ax)) << 32) | std::uint32_t(k.ay);
            const std::uint64_t b = (std::uint64_t(std::uint32_t(k.bx)) << 32) | std::uint32_t(k.by);
            return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6)));
        }
    };
    struct TRun {
        int y, x0, x1;
    };
    struct TStamp {
        std::vector<TRun> runs;
    };

    // The runs of a line from (0, 0) to (dx, dy) within a w x h box whose
    // corner lies at the line's start less the margin.
    const TStamp& of(int dx, int dy, int w, int h)
    {
        const bool small = std::abs(dx) <= kSmall && std::abs(dy) <= kSmall;
        const size_t slot = small ? size_t(dy + kSmall) * (2 * kSmall + 1) + size_t(dx + kSmall) : 0;
        if (small && recent_[slot])
            return *recent_[slot];
        const std::int64_t key = (std::int64_t(dx) << 32) | std::uint32_t(dy);
        auto it = stamps_.find(key);
        if (it != stamps_.end())
            return it->second;
        const QRgb color = pen_.color().rgb() | 0xFF000000u;
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color == kAreaWhite ? 0xFF000000u : kAreaWhite);
        const QRgb background = img.pixel(0, 0);
        const QPoint start(std::max(0, -dx) + margin_, std::max(0, -dy) + margin_);
        {
            QPainter p(&img);
            setupPainter(p);
            p.setPen(pen_);
            p.setBrush(pen_.color());
            p.drawLine(start, start + QPoint(dx, dy));
        }
        TStamp st;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width();) {
                if (row[x] == background) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < img.width() && row[x] != background)
                    ++x;
                st.runs.push_back({y, from, x});
            }
        }
        const TStamp& made = stamps_.emplace(key, std::move(st)).first->second;
        if (small)
            recent_[slot] = &made;
        return made;
    }

    // Pixels from..to (not included) of row y now hold the colour: the row's
    // known run grows by them when they meet it, or becomes them when longer.
    void widenInside(int y, int from, int to)
    {
        auto& [lo, hi] = inside_[std::size_t(y)];
        if (from <= hi && to >= lo) {
            lo = std::min(lo, from);
            hi = std::max(hi, to);
        } else if (to - from > hi - lo) {
            lo = from;
            hi = to;
        }
    }

    QImage& picture_;
    QPen pen_;
    int margin_;
    bool stamping_;
    std::vector<std::pair<int, int>> inside_; // a row's run of the colour: from, to (not included)
    std::int64_t width_ = 0;
    QRgb color_;
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    std::unordered_set<TKey, TKeyHash> done_;
    std::vector<std::pair<QPoint, QPoint>> direct_;
    std::unordered_map<std::int64_t, TStamp> stamps_; // node-based: the pointers below stay valid
    static constexpr int kSmall = 32;
    std::vector<const TStamp*> recent_ = std::vector<const TStamp*>((2 * kSmall + 1) * (2 * kSmall + 1), nullptr);
};

} // namespace

QSize TAreaGeometry::pictureSize() const
{
    const auto side = [](double pixels) {
        return int(std::clamp<std::int64_t>(Round(pixels), 0, kMaxAreaPictureSide));
    };
    return {side((xMax - xMin) * xPixelsPerMeter), side((yMax - yMin) * yPixelsPerMeter)};
}

QImage NewAreaPicture(const TAreaGeometry& g)
{
    QSize s = g.pictureSize();
    if (s.width() <= 0 || s.height() <= 0)
        s = QSize(1, 1);
    QImage img(s, QImage::Format_RGB32);
    img.fill(kAreaWhite);
    return img;
}

namespace {

// Whether the blocks of kBlock x kBlock pixels of a picture are wholly of one
// colour, summed from the top left: whether a rectangle lies wholly on such
// blocks is a look-up of four sums.
class TCoveredBlocks {
public:
    static constexpr int kBlock = 8;

    TCoveredBlocks(const QImage& picture, QRgb color)
        : w_(picture.width()), h_(picture.height()), bw_((w_ + kBlock - 1) / kBlock), bh_((h_ + kBlock - 1) / kBlock),
          sum_(std::size_t(bw_ + 1) * std::size_t(bh_ + 1), 0)
    {
        std::vector<std::uint8_t> open(std::size_t(bw_) * std::size_t(bh_), 0); // a pixel of another colour
        for (int y = 0; y < h_; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            std::uint8_t* blocks = open.data() + std::size_t(y / kBlock) * std::size_t(bw_);
            for (int bx = 0; bx < bw_; ++bx) {
                if (blocks[bx])
                    continue;
                const int x1 = std::min(w_, (bx + 1) * kBlock);
                for (int x = bx * kBlock; x < x1; ++x)
                    if (row[x] != color) {
                        blocks[bx] = 1;
                        break;
                    }
            }
        }
        for (int by = 0; by < bh_; ++by)
            for (int bx = 0; bx < bw_; ++bx)
                at(bx + 1, by + 1) = open[std::size_t(by) * std::size_t(bw_) + std::size_t(bx)] + at(bx, by + 1) +
                                     at(bx + 1, by) - at(bx, by);
    }

    // Whether every pixel of the picture within x0..x1 and y0..y1 (both
    // included) has the colour; true for a rectangle beside the picture.
    bool covers(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) const
    {
        x0 = std::max<std::int64_t>(x0, 0);
        y0 = std::max<std::int64_t>(y0, 0);
        x1 = std::min<std::int64_t>(x1, w_ - 1);
        y1 = std::min<std::int64_t>(y1, h_ - 1);
        if (x0 > x1 || y0 > y1)
            return true;
        const int bx0 = int(x0 / kBlock), by0 = int(y0 / kBlock), bx1 = int(x1 / kBlock) + 1, by1 = int(y1 / kBlock) + 1;
        return sumAt(bx1, by1) - sumAt(bx0, by1) - sumAt(bx1, by0) + sumAt(bx0, by0) == 0;
    }

private:
    std::int32_t& at(int bx, int by) { return sum_[std::size_t(by) * std::size_t(bw_ + 1) + std::size_t(bx)]; }
    std::int32_t sumAt(int bx, int by) const { return sum_[std::size_t(by) * std::size_t(bw_ + 1) + std::size_t(bx)]; }
    int w_, h_, bw_, bh_;
    std::vector<std::int32_t> sum_;
};

// Strips over dense positions (a machine standing still while its position
// drifts): most of them lie on ground others already cover. The strips
// between consecutive positions of each cell are drawn first; then a strip,
// or every strip of a cell, whose pixels can only lie on blocks those
// covered wholly is not looked at again, and one whose stamp lies within the
// rows' runs the strips before it set is not drawn: either would set no
// pixel. Below this many positions in a cell, every strip is drawn.
constexpr std::uint32_t kDenseCell = 48;

// The pixel boxes of the cells' positions, for TDenseStrips.
struct TPixelBox {
    std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    void widen(QPoint p)
    {
        x0 = std::min<std::int64_t>(x0, p.x());
        y0 = std::min<std::int64_t>(y0, p.y());
        x1 = std::max<std::int64_t>(x1, p.x());
        y1 = std::max<std::int64_t>(y1, p.y());
    }
    void widen(const TPixelBox& b)
    {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
};

// The ground the first strips covered, and the tests of the rest.
class TDenseStrips {
public:
    // `pixelOf` gives a position's pixel; `margin` the pixels a line reaches
    // beyond the box of its ends.
    template <class P>
    TDenseStrips(const QImage& picture, const TStripPositions& positions, P pixelOf, int margin)
        : covered_(picture, kAreaMoneyGreen), margin_(margin), boxes_(positions.cellCount())
    {
        for (std::size_t k = 0; k < boxes_.size(); ++k) {
            const auto [from, to] = positions.cellPositions(k);
            for (std::uint32_t i = from; i < to; ++i)
                boxes_[k].widen(pixelOf(i));
        }
    }

    // Whether every strip of a cell lies on covered ground.
    bool cellCovered(const std::size_t* around) const
    {
        TPixelBox b;
        for (int k = 0; k < 5; ++k)
            if (around[k] != TStripPositions::kNoCell)
                b.widen(boxes_[around[k]]);
        return covered_.covers(b.x0 - margin_, b.y0 - margin_, b.x1 + margin_, b.y1 + margin_);
    }

    // Whether the strip a-b lies on covered ground.
    bool lineCovered(QPoint a, QPoint b) const
    {
        return covered_.covers(std::int64_t(std::min(a.x(), b.x())) - margin_, std::int64_t(std::min(a.y(), b.y())) - margin_,
                               std::int64_t(std::max(a.x(), b.x())) + margin_, std::int64_t(std::max(a.y(), b.y())) + margin_);
    }

private:
    TCoveredBlocks covered_;
    int margin_;
    std::vector<TPixelBox> boxes_;
};

// The strips between the positions, drawn on a white picture.
void DrawStripsOf(QImage& picture, const TStripPositions& positions, const TAreaGeometry& g, const TAreaOptions& o)
{
    picture.fill(kAreaWhite);
    if (picture.isNull())
        return;
    QPen pen(QColor::fromRgb(kAreaMoneyGreen));
    pen.setWidth(SaturatedInt(Round(o.width * g.xPixelsPerMeter)));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    TLineStamps strips(picture, pen);
    // Many positions share a pixel, and many strips their pixels' line: each
    // line from one pixel to another is drawn once.
    std::vector<QPoint> pixels;
    std::vector<std::uint32_t> pixelOf(positions.size());
    {
        TKeyIndex<std::uint64_t, TKeyHash> seen(positions.size());
        for (std::uint32_t i = 0; i < positions.size(); ++i) {
            const QPoint p = pix(g, double(positions.at(i).x()), double(positions.at(i).y()));
            const auto [k, added] = seen.insert((std::uint64_t(std::uint32_t(p.x())) << 32) | std::uint32_t(p.y()));
            if (added)
                pixels.push_back(p);
            pixelOf[i] = k;
        }
    }
    TKeyIndex<std::uint64_t, TKeyHash> drawn(pixels.size() * 4);
    // A line that cannot touch the picture is not drawn, nor one over dense
    // positions whose pixels the lines before have all set.
    std::unique_ptr<TDenseStrips> dense;
    auto draw = [&](std::uint64_t line) {
        if (!drawn.insert(line).second)
            return;
        const QPoint pa = pixels[line >> 32], pb = pixels[line & 0xFFFFFFFFu];
        if (Reaches(picture, std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y()), std::max(pa.x(), pb.x()),
                    std::max(pa.y(), pb.y()), pen.width() + 2) &&
            !(dense && strips.covered(pa, pb)))
            strips.line(pa, pb);
    };
    if (positions.densest() >= kDenseCell) {
        strips.keepInside();
        for (std::size_t k = 0; k < positions.cellCount(); ++k) {
            const auto [from, to] = positions.cellPositions(k);
            for (std::uint32_t i = from; i + 1 < to; ++i)
                draw((std::uint64_t(pixelOf[i]) << 32) | pixelOf[i + 1]);
        }
        dense = std::make_unique<TDenseStrips>(
            picture, positions, [&](std::uint32_t i) { return pixels[pixelOf[i]]; }, std::max(1, pen.width()) + 3);
    }
    // The lines are found in parts of the cells beside each other, each part
    // its lines once, in the order their pairs come.
    const std::size_t parts = positions.size() >= 4096 ? AreaCountRuns() : 1;
    const std::vector<std::size_t> bound = positions.cellParts(parts);
    std::vector<std::vector<std::uint64_t>> lines(parts);
    auto find = [&](std::size_t k) {
        TKeyIndex<std::uint64_t, TKeyHash> seen(pixels.size() * 4 / parts);
        auto found = [&](std::uint32_t i, std::uint32_t j) {
            const std::uint64_t line = (std::uint64_t(pixelOf[i]) << 32) | pixelOf[j];
            if (dense && dense->lineCovered(pixels[pixelOf[i]], pixels[pixelOf[j]]))
                return;
            if (seen.insert(line).second)
                lines[k].push_back(line);
        };
        if (dense)
            positions.pairsUnless([&](std::size_t, const std::size_t* around) { return dense->cellCovered(around); },
                                  found, bound[k], bound[k + 1]);
        else
            positions.pairs(found, bound[k], bound[k + 1]);
    };
    {
        std::vector<std::future<void>> beside;
        for (std::size_t k = 1; k < parts; ++k)
            beside.push_back(RunBeside([&find, k] { find(k); }));
        find(0);
        for (auto& f : beside)
            f.get();
    }
    // A line that two parts found is drawn once.
    for (const std::vector<std::uint64_t>& part : lines)
        for (const std::uint64_t line : part)
            draw(line);
    strips.finish();
}

} // namespace

void DrawAreaDiscs(QImage& picture, const TMachine& m, const TAreaGeometry& g, const TAreaOptions& o)
{
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // Discs are all of one colour: a repeated one changes nothing. Repeats
    // mostly come one after the other (stems felled at one position); a
    // small disc is stamped again sooner than looked up.
    TDiscStamps discs(kAreaGreen);
    constexpr int kSmallDisc = 8; // rows
    TRectIndex stamped;
    QRect previous;
    ForEachAreaDisc(m, o, [&](const TStemCoord& c) {
        const QRect rect = discRect(g, c.SW99Y, c.SW99X, o.radius);
        if (rect == previous || !Reaches(picture, rect, 3))
            return;
        previous = rect;
        if (rect.height() <= kSmallDisc || stamped.insert(RectKey(rect)).second)
            discs.stamp(picture, rect);
    });

    // Squares in the felling order. A square covers what was drawn before
    // it, so of equal squares only the last one matters.
    std::vector<QRect> squares;
    squares.reserve(m.stemNumArr.size());
    ForEachAreaSquare(m, o, [&](double e, double n) {
        const QRect r = squareRect(g, e, n);
        if (Reaches(picture, r, 2))
            squares.push_back(r);
    });
    // Squares wholly inside the picture are copied from one painted square
    // of their size; those at the edges are painted, all in the same order.
    static constexpr int kMargin = 2, kMaxSide = 256;
    const int pw = picture.width(), ph = picture.height();
    auto stampable = [&](const QRect& r) {
        const std::int64_t x0 = std::int64_t(r.x()) - kMargin, y0 = std::int64_t(r.y()) - kMargin;
        return x0 >= 0 && y0 >= 0 && x0 + r.width() + 2 * kMargin + 1 <= pw && y0 + r.height() + 2 * kMargin + 1 <= ph &&
               r.width() <= kMaxSide && r.height() <= kMaxSide;
    };
    // Painted in order, a square that comes again later changes nothing.
    // Only those painted by the painter are looked for; a stamp costs less.
    std::vector<char> last(squares.size(), 1);
    TRectIndex later;
    for (size_t i = squares.size(); i-- > 0;)
        if (!stampable(squares[i]))
            last[i] = later.insert(RectKey(squares[i])).second;
    struct TRun {
        int y, x0, x1;
        QRgb color;
    };
    std::unordered_map<std::int64_t, std::vector<TRun>> stamps;
    auto stampOf = [&](int w, int h) -> const std::vector<TRun>& {
        const std::int64_t key = (std::int64_t(w) << 32) | std::uint32_t(h);
        auto it = stamps.find(key);
        if (it != stamps.end())
            return it->second;
        QImage img(w + 2 * kMargin + 1, h + 2 * kMargin + 1, QImage::Format_RGB32);
        img.fill(kAreaWhite);
        {
            QPainter sp(&img);
            setupPainter(sp);
            sp.setBrush(QColor::fromRgb(kAreaLime));
            sp.setPen(QPen(Qt::black, 1));
            sp.drawRect(QRect(kMargin, kMargin, w, h));
        }
        std::vector<TRun> runs;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width();) {
                if (row[x] == kAreaWhite) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < img.width() && row[x] == row[from])
                    ++x;
                runs.push_back({y, from, x, row[from]});
            }
        }
        return stamps.emplace(key, std::move(runs)).first->second;
    };
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    QPainter p(&picture);
    setupPainter(p);
    p.setBrush(QColor::fromRgb(kAreaLime));
    p.setPen(QPen(Qt::black, 1));
    for (size_t i = 0; i < squares.size(); ++i) {
        if (!last[i])
            continue;
        const QRect& r = squares[i];
        if (!stampable(r)) {
            p.drawRect(r);
            continue;
        }
        const std::int64_t x0 = std::int64_t(r.x()) - kMargin, y0 = std::int64_t(r.y()) - kMargin;
        for (const TRun& run : stampOf(r.width(), r.height())) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + (y0 + run.y) * stride);
            std::fill(row + x0 + run.x0, row + x0 + run.x1, run.color);
        }
    }
}

namespace areaparts {

QImage DrawPictureOf(const TMachine& m, const std::function<const TStripPositions&()>& positionsOf,
                     const TAreaGeometry& g, const TAreaOptions& o)
{
    QImage picture = NewAreaPicture(g);
    // Discs and squares are opaque and cover what is under them: drawn on a
    // white picture of their own, their pixels then replace the strips'.
    QImage cover = NewAreaPicture(g);
    std::future<void> covered = RunBeside([&] { DrawAreaDiscs(cover, m, g, o); });
    DrawStripsOf(picture, positionsOf(), g, o);
    covered.get();
    const int w = picture.width(), h = picture.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (from[x] != kAreaWhite)
                to[x] = from[x];
    }
    return picture;
}

} // namespace areaparts

void DrawAreaStrips(QImage& picture, const TMachine& m, const TAreaGeometry& g, const TAreaOptions& o)
{
    DrawStripsOf(picture, TStripPositions(m, o), g, o);
}

QImage DrawAreaPicture(const TMachine& m, const TAreaGeometry& g, const TAreaOptions& o)
{
    std::optional<TStripPositions> positions;
    return DrawPictureOf(
        m, [&]() -> const TStripPositions& { return positions.emplace(m, o); }, g, o);
}

// ---- flood fill ----------------------------------------------------------------------

void FloodFill(QImage& picture, QPoint seed, QRgb color)
{
    if (picture.isNull() || !picture.rect().contains(seed))
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width(), h = picture.height();
    auto line = [&](int y) { return reinterpret_cast<QRgb*>(picture.scanLine(y)); };
    const QRgb target = line(seed.y())[seed.x()] | 0xFF000000u;
    color |= 0xFF000000u;
    if (target == color)
        return;
    auto is = [&](const QRgb* row, int x) { return (row[x] | 0xFF000000u) == target; };
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint s = stack.back();
        stack.pop_back();
        QRgb* row = line(s.y());
        if (!is(row, s.x()))
            continue;
        int x0 = s.x(), x1 = s.x();
        while (x0 > 0 && is(row, x0 - 1))
            --x0;
        while (x1 < w - 1 && is(row, x1 + 1))
            ++x1;
        for (int x = x0; x <= x1; ++x)
            row[x] = color;
        // One seed per run of the target colour above and below the span.
        for (int ny : {s.y() - 1, s.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const QRgb* nrow = line(ny);
            bool inRun = false;
            for (int x = x0; x <= x1; ++x) {
                const bool t = is(nrow, x);
                if (t && !inRun)
                    stack.emplace_back(x, ny);
                inRun = t;
            }
        }
    }
}

namespace {

QRgb pixelAt(const QImage& img, QPoint p) { return img.pixel(p) | 0xFF000000u; }

// The outside region, seeded at (5, 5), from sky blue back to white.
void outsideWhite(QImage& picture)
{
    const QPoint o(5, 5);
    if (picture.rect().contains(o) && pixelAt(picture, o) == kAreaSkyBlue)
        FloodFill(picture, o, kAreaWhite);
}

} // namespace

void MarkEnclosedAreas(QImage& picture)
{
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((row[x] | 0xFF000000u) == kAreaWhite) {
                FloodFill(picture, QPoint(x, y), kAreaSkyBlue);
                row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            }
    }
    outsideWhite(picture);
}

bool AreaClick(QImage& picture, QPoint pixel)
{
    if (picture.isNull() || !picture.rect().contains(pixel))
        return false;
    const QRgb c = pixelAt(picture, pixel);
    if (c == kAreaWhite) {
        FloodFill(picture, pixel, kAreaSkyBlue);
        outsideWhite(picture);
    } else if (c == kAreaSkyBlue) {
        FloodFill(picture, pixel, kAreaMaroon);
    } else if (c == kAreaMaroon) {
        FloodFill(picture, pixel, kAreaYellow);
    } else if (c == kAreaYellow) {
        FloodFill(picture, pixel, kAreaWhite);
    } else {
        return false;
    }
    return true;
}

// ---- counting ---------------------------------------------------------------------------

TAreaCounts CountAreaPixels(const QImage& source)
{
    TAreaCounts c;
    const QImage img = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            switch (row[x] | 0xFF000000u) {
            case kAreaGreen:
            case kAreaLime:
            case kAreaMoneyGreen:
                ++c.harvested;
                break;
            case kAreaSkyBlue:
                ++c.treated;
                break;
            case kAreaMaroon:
                ++c.impediment;
                break;
            case kAreaYellow:
                ++c.nature;
                break;
            default:
                break;
            }
        }
    }
    return c;
}

double AreaHectares(double m2) { return double(Round(m2 * 10 / 10000)) / 10; }

QString HectareText(double ha) { return FloatToStr(ha); }

TAreaResult AreaFromCounts(const TAreaCounts& c, QSize picture, const TAreaGeometry& g, bool treatment,
                           bool swedish)
{
    const double pixels = double(picture.width()) * double(picture.height());
    auto m2 = [&](std::int64_t n) {
        return pixels > 0 ? double(n) / pixels * (g.xMax - g.xMin) * (g.yMax - g.yMin) : 0.0;
    };
    return AreaFromSquareMetres({m2(c.harvested), m2(c.treated), m2(c.impediment), m2(c.nature)}, treatment, swedish);
}

TAreaResult AreaFromSquareMetres(const TAreaSquareMetres& a, bool treatment, bool swedish)
{
    TAreaResult r;
    const double harv = a.harvested, treat = a.treated, imp = a.impediment, nat = a.nature;
    r.harvestedM2 = harv;
    r.harvested = AreaHectares(harv);
    r.treated = AreaHectares(treat);
    r.impediment = AreaHectares(imp);
    r.nature = AreaHectares(nat);
    r.total = AreaHectares(treat + imp + harv + nat);
    r.estimate = AreaHectares(harv + treat);
    auto L = [swedish](const char* s, const char* e) { return QString::fromUtf8(swedish ? s : e); };
    auto part = [&](double ha) { return treatment ? HectareText(ha) + " ha" : L("obearb.", "unproces."); };
    const QString nl = QStringLiteral("\r\n");
    r.berAreal = L("Avverkad: ", "Harvested: ") + HectareText(r.harvested) + " ha" + nl + L("Behandlad: ", "Treated: ") +
                 part(r.treated) + nl + "Impediment: " + part(r.impediment) + nl + L("Naturvård: ", "Environment: ") +
                 part(r.nature) + nl + L("Totalt: ", "Total: ") + HectareText(r.total) + " ha";
    r.keyFigure = L("För nyckeltal: ", "For key figures:") + HectareText(r.estimate) + " ha";
    r.prognosis = L("Avverkad areal: ", "Harvested area: ") + HectareText(r.harvested) + " ha" + nl +
                  L("Behandlad areal: ", "Treated area: ") + part(r.treated) + nl + "Impediment: " +
                  part(r.impediment) + nl + L("Naturvård: ", "Environment: ") + part(r.nature) + nl +
                  L("Totalt: ", "Total: ") + HectareText(r.total) + " ha" + nl + nl +
                  L("Areal för nyckeltal: ", "Area for key figures: ") + HectareText(r.estimate) + " ha";
    return r;
}

QImage AreaLegendPicture(int lineSpacing)
{
    // One square beside each of the first four lines of the area text
    // (harvested, treated, impediment, nature conservation), five lines high.
    const int ls = std::max(lineSpacing, 11);
    QImage img(12, 5 * ls, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRgb colors[4] = {kAreaMoneyGreen, kAreaSkyBlue, kAreaMaroon, kAreaYellow};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(0, i * ls + (ls - 10) / 2, 10, 10), QColor::fromRgb(colors[i]));
    return img;
}

} // namespace stemlyx
