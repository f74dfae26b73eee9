// Harvested-area estimate: the raster picture of discs, position squares and
// strips, the enclosed-island treatment and the pixel count to hectares.
#include "analyses/MapAnalyses.h"
#include "common/Beside.h"
#include "common/KeyIndex.h"
#include "common/Numbers.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stemlyx {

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

// Runs of work done at the same time (tiles counted, strips found): one a
// processor, up to 8.
std::size_t AreaCountRuns()
{
    static const std::size_t runs = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return runs;
}

// The positions strips join: each whole-metre position (easting, northing)
// once, grouped by cells of `distance` metres over the stand the maps show,
// cell after cell; within a cell in the order the stems come.
class TStripPositions {
public:
    TStripPositions(const TMachine& m, const TAreaOptions& o)
    {
        const TMachine::TStand x = MapBounds(m);
        d_ = o.distance;
        if (x.maxX <= 0 || d_ < 1)
            return;
        // Cells of d metres: rows along the easting, columns along the northing.
        minE_ = x.minY;
        minN_ = x.minX;
        rows_ = (std::int64_t(x.maxY) - x.minY) / d_ + 1;
        cols_ = (std::int64_t(x.maxX) - x.minX) / d_ + 1;
        if (rows_ <= 0 || cols_ <= 0)
            return;
        // Equal positions draw the same strips: the first of them is kept.
        struct TAt {
            std::int32_t e, n;
            std::uint32_t cell; // its number, in the order the cells come
        };
        std::vector<TAt> at;
        const std::size_t stems = m.stem.size() + (o.inclFelled ? m.felledStem.size() : 0);
        at.reserve(stems);
        TKeyIndex<std::uint64_t, TKeyHash> seen(stems), cellOf(stems / 4);
        std::vector<std::int64_t> cellKeys; // by number
        auto place = [&](const TStem& s) {
            if (!HasGridPosition(s.stemCoord))
                return;
            const std::int64_t e = Round(s.stemCoord.SW99Y);
            const std::int64_t n = Round(s.stemCoord.SW99X);
            if (e < x.minY || n < x.minX || e > INT32_MAX || n > INT32_MAX)
                return;
            const std::int64_t r = (e - x.minY) / d_, c = (n - x.minX) / d_;
            if (r >= rows_ || c >= cols_)
                return;
            if (!seen.insert((std::uint64_t(e) << 32) | std::uint64_t(n)).second)
                return;
            const std::int64_t key = r * cols_ + c;
            const auto [cell, added] = cellOf.insert(std::uint64_t(key));
            if (added)
                cellKeys.push_back(key);
            at.push_back({std::int32_t(e), std::int32_t(n), cell});
        };
        for (const TStem& s : m.stem)
            place(s);
        if (o.inclFelled)
            for (const TStem& s : m.felledStem)
                place(s);
        // The cells by their keys; each cell's positions in the order they came.
        std::vector<std::uint32_t> byKey(cellKeys.size());
        for (std::uint32_t k = 0; k < byKey.size(); ++k)
            byKey[k] = k;
        std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) { return cellKeys[a] < cellKeys[b]; });
        std::vector<std::uint32_t> first(cellKeys.size() + 1, 0);
        for (const TAt& p : at)
            ++first[p.cell + 1];
        std::vector<std::uint32_t> start(cellKeys.size(), 0);
        cells_.reserve(cellKeys.size());
        std::uint32_t sum = 0;
        for (std::uint32_t k : byKey) {
            start[k] = sum;
            cells_.push_back({cellKeys[k], sum, sum + first[k + 1]});
            sum += first[k + 1];
        }
        e_.resize(at.size());
        n_.resize(at.size());
        for (const TAt& p : at) {
            const std::uint32_t to = start[p.cell]++;
            e_[to] = p.e;
            n_[to] = p.n;
        }
    }

    std::size_t size() const noexcept { return e_.size(); }
    QPoint at(std::uint32_t i) const { return QPoint(e_[i], n_[i]); }

    // Calls box(e0, n0, e1, n1) with the eastings and northings of every cell
    // that holds a position.
    template <class F>
    void forEachCell(F box) const
    {
        for (const TCell& cell : cells_) {
            const double e = double(minE_ + (cell.key / cols_) * d_), n = double(minN_ + (cell.key % cols_) * d_);
            box(e, n, e + d_, n + d_);
        }
    }

    // Calls join(i, j) for every pair of positions a strip joins whose first
    // position (of the two as pairs() gives them) lies in a cell that meets
    // eastings e0..e1 and northings n0..n1.
    template <class F>
    void pairsNear(double e0, double n0, double e1, double n1, F join) const
    {
        if (cells_.empty())
            return;
        auto cell = [&](double v, std::int64_t origin, std::int64_t count) {
            return std::int64_t(std::clamp(FastFloor((v - double(origin)) / d_), -1.0, double(count)));
        };
        const std::int64_t r0 = std::max<std::int64_t>(0, cell(e0, minE_, rows_));
        const std::int64_t r1 = std::min<std::int64_t>(rows_ - 1, cell(e1, minE_, rows_));
        const std::int64_t c0 = std::max<std::int64_t>(0, cell(n0, minN_, cols_));
        const std::int64_t c1 = std::min<std::int64_t>(cols_ - 1, cell(n1, minN_, cols_));
        if (r0 > r1 || c0 > c1)
            return;
        auto firstAt = [&](std::int64_t key) {
            return std::size_t(std::lower_bound(cells_.begin(), cells_.end(), key,
                                                [](const TCell& t, std::int64_t v) { return t.key < v; }) -
                               cells_.begin());
        };
        for (std::int64_t r = r0; r <= r1; ++r) {
            const std::size_t first = firstAt(r * cols_ + c0), last = firstAt(r * cols_ + c1 + 1);
            if (first < last)
                pairsOf(first, last, join);
        }
    }

    // Calls join(i, j) once for every pair of positions a strip joins:
    // within a cell every pair, between neighbouring cells the pairs not
    // farther apart than the distance. Only the pairs whose first position
    // lies in cells first to last (not included), when those are given.
    template <class F>
    void pairs(F join, std::size_t first = 0, std::size_t last = SIZE_MAX) const
    {
        pairsOf(first, std::min(last, cells_.size()), join);
    }
    // The same, but the pairs of a cell k for which skip(k, near) holds are
    // passed over; near: the cells their second positions may lie in, the
    // cell itself first (kNoCell where none).
    template <class F, class S>
    void pairsUnless(S skip, F join, std::size_t first, std::size_t last) const
    {
        pairsOf(first, std::min(last, cells_.size()), join, skip);
    }

    static constexpr std::size_t kNoCell = SIZE_MAX;
    std::size_t cellCount() const noexcept { return cells_.size(); }
    // Cell k's positions: from, to (not included).
    std::pair<std::uint32_t, std::uint32_t> cellPositions(std::size_t k) const { return {cells_[k].from, cells_[k].to}; }
    // The most positions a cell holds.
    std::uint32_t densest() const noexcept
    {
        std::uint32_t most = 0;
        for (const TCell& c : cells_)
            most = std::max(most, c.to - c.from);
        return most;
    }

    // The cells cut into `parts` runs of about as many positions each: run k
    // from cell bound[k] to bound[k + 1].
    std::vector<std::size_t> cellParts(std::size_t parts) const
    {
        std::vector<std::size_t> bound(parts + 1, cells_.size());
        bound[0] = 0;
        for (std::size_t k = 1, at = 0; k < parts; ++k) {
            const std::size_t goal = size() * k / parts;
            while (at < cells_.size() && cells_[at].from < goal)
                ++at;
            bound[k] = at;
        }
        return bound;
    }

private:
    struct TCell {
        std::int64_t key; // row * columns + column
        std::uint32_t from, to;
    };

    struct TNoSkip {
        bool operator()(std::size_t, const std::size_t*) const noexcept { return false; }
    };

    template <class F, class S = TNoSkip>
    void pairsOf(std::size_t first, std::size_t last, F& join, S skip = S()) const
    {
        // Half of the neighbourhood, every pair of neighbouring cells once:
        // rows (eastings) and columns (northings) further.
        static constexpr int kNeighbours[4][2] = {{-1, 1}, {0, 1}, {1, 0}, {1, 1}};
        const std::int64_t limit = std::int64_t(d_) * d_ + d_; // Round(sqrt(dx² + dy²)) <= d
        // The neighbours' keys grow with the cell's: each is searched on from
        // where the cell before found its own.
        std::size_t from[4] = {};
        for (std::size_t at = first; at < last; ++at) {
            const TCell& cell = cells_[at];
            const std::int64_t r = cell.key / cols_, c = cell.key % cols_;
            const TCell* near[4] = {};
            for (int k = 0; k < 4; ++k) {
                const std::int64_t rr = r + kNeighbours[k][0], cc = c + kNeighbours[k][1];
                if (rr < 0 || rr >= rows_ || cc < 0 || cc >= cols_)
                    continue;
                const std::int64_t key = rr * cols_ + cc;
                std::size_t& f = from[k];
                if (at == first || f >= cells_.size() || cells_[f].key > key)
                    f = std::size_t(std::lower_bound(cells_.begin(), cells_.end(), key,
                                                     [](const TCell& t, std::int64_t v) { return t.key < v; }) -
                                    cells_.begin());
                while (f < cells_.size() && cells_[f].key < key)
                    ++f;
                if (f < cells_.size() && cells_[f].key == key)
                    near[k] = &cells_[f];
            }
            if constexpr (!std::is_same_v<S, TNoSkip>) {
                std::size_t around[5] = {at, kNoCell, kNoCell, kNoCell, kNoCell};
                for (int k = 0; k < 4; ++k)
                    if (near[k])
                        around[k + 1] = std::size_t(near[k] - cells_.data());
                if (skip(at, around))
                    continue;
            }
            for (std::uint32_t i = cell.from; i < cell.to; ++i) {
                // Within a cell every pair is joined, whatever its distance.
                for (std::uint32_t j = i + 1; j < cell.to; ++j)
                    join(i, j);
                const std::int64_t e = e_[i], n = n_[i];
                for (const TCell* there : near) {
                    if (!there)
                        continue;
                    for (std::uint32_t q = there->from; q < there->to; ++q) {
                        const std::int64_t dx = e_[q] - e, dy = n_[q] - n;
                        if (dx * dx + dy * dy <= limit)
                            join(i, q);
                    }
                }
            }
        }
    }

    int d_ = 0;
    std::int64_t minE_ = 0, minN_ = 0, rows_ = 0, cols_ = 0;
    std::vector<std::int32_t> e_, n_;
    std::vector<TCell> cells_;
};

// The strips' positions, found by another run while the count lists the
// discs and squares.
using TPositionsLater = std::shared_future<const TStripPositions*>;

// Calls join(a, b) once for every pair of positions a strip joins.
template <class F>
void ForEachAreaStrip(const TMachine& m, const TAreaOptions& o, F join)
{
    const TStripPositions p(m, o);
    p.pairs([&](std::uint32_t i, std::uint32_t j) { join(p.at(i), p.at(j)); });
}

// The stand the maps show, widened by a crane's reach and more: positions
// beyond it (far from the stand) take no part in the area.
class TAreaStand {
public:
    explicit TAreaStand(const TMachine& m) : x_(MapBounds(m)) {}
    bool holds(const TStemCoord& c) const
    {
        return HasGridPosition(c) && c.SW99X >= x_.minX - kMargin && c.SW99X <= x_.maxX + kMargin &&
               c.SW99Y >= x_.minY - kMargin && c.SW99Y <= x_.maxY + kMargin;
    }

private:
    static constexpr double kMargin = 500;
    TMachine::TStand x_;
};

// Calls disc(position) for every disc centre.
template <class F>
void ForEachAreaDisc(const TMachine& m, const TAreaOptions& o, F disc)
{
    const TAreaStand stand(m);
    for (const TStem& s : m.stem)
        if (stand.holds(s.stemCoord))
            disc(s.stemCoord);
    if (o.inclFelled)
        for (const TStem& s : m.felledStem)
            if (stand.holds(s.stemCoord))
                disc(s.stemCoord);
}

// Calls square(easting, northing) for every position square, in the
// felling order.
template <class F>
void ForEachAreaSquare(const TMachine& m, const TAreaOptions& o, F square)
{
    const TAreaStand stand(m);
    for (int entry : m.stemNumArr) {
        const TStem* stem = StemOfEntry(m, entry);
        if (!stem || !stand.holds(stem->stemCoord))
            continue;
        const TStem& s = *stem;
        if (IsFelledEntry(entry)) {
            if (o.inclFelled)
                square(s.stemCoord.SW99Y, s.stemCoord.SW99X);
            continue;
        }
        if (o.coordCategory == 2) {
            for (const TLog& l : s.log)
                if (stand.holds(l.logCoord))
                    square(l.logCoord.SW99Y, l.logCoord.SW99X);
        } else {
            const TStemCoord& c = o.coordCategory == 1 ? s.stemCoordCraneTip : s.stemCoord;
            if (stand.holds(c))
                square(c.SW99Y, c.SW99X);
        }
    }
}

} // namespace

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

namespace {

// positionsOf() gives the strips' positions; the discs are drawn meanwhile.
template <class F>
QImage DrawPictureOf(const TMachine& m, F positionsOf, const TAreaGeometry& g, const TAreaOptions& o)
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

} // namespace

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

// ---- counting on tiles -------------------------------------------------------------------

namespace {

// The points within h of the segment a-b.
struct TStripShape {
    TStripShape(QPointF from, QPointF to, double within) : a(from), b(to), h(within)
    {
        const QPointF ab = b - a;
        len = std::hypot(ab.x(), ab.y());
        if (!(len > 0))
            return;
        const QPointF side(-ab.y() / len * h, ab.x() / len * h);
        corner[0] = a + side;
        corner[1] = b + side;
        corner[2] = b - side;
        corner[3] = a - side;
    }
    // The row at northing n through the strip: the ends' discs and the
    // rectangle between them, one interval together (empty when lo > hi).
    std::pair<double, double> row(double n) const
    {
        double lo = INFINITY, hi = -INFINITY;
        for (const QPointF& c : {a, b}) {
            const double dn = n - c.y(), q = h * h - dn * dn;
            if (q >= 0) {
                lo = std::min(lo, c.x() - std::sqrt(q));
                hi = std::max(hi, c.x() + std::sqrt(q));
            }
        }
        for (int k = 0; k < 4; ++k) {
            const QPointF& p = corner[k];
            const QPointF& q = corner[(k + 1) % 4];
            if ((p.y() - n) * (q.y() - n) > 0 || p.y() == q.y())
                continue;
            const double e = p.x() + (n - p.y()) * (q.x() - p.x()) / (q.y() - p.y());
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
        return {lo, hi};
    }
    QPointF a, b;
    double h, len;
    QPointF corner[4];
};

// Stamped rows come in blocks: each block's first columns, then its last
// ones, from the stamp's first row on. A row with no pixel holds kEmptyRow,
// -kEmptyRow: inside any run, never laid.
constexpr int kRowBlock = 8;
constexpr std::int16_t kEmptyRow = 16384;
struct TStampBlock {
    std::int16_t i0[kRowBlock], i1[kRowBlock];
};

// One run's counting raster, one tile at a time, a bit a pixel: pixel (i, j)
// of the tile at (e0, n0) is the ground point (e0 + (i + 0.5) / scale,
// n0 + (j + 0.5) / scale); a pixel is covered when that point lies in a disc,
// strip or square. Shapes are laid as spans of pixels per row; only the rows
// they reach are counted and cleared for the next tile.
class TCoverRaster {
public:
    TCoverRaster(double scale, int side)
        : s_(scale), side_(side), words_((side + 63) / 64), bits_(std::size_t(words_) * std::size_t(side), 0),
          lo_(std::size_t(side) + 2 * kRowMargin, -kInside), hi_(std::size_t(side) + 2 * kRowMargin, kInside)
    {
        clear();
    }
    // The largest tile, and the columns a stamp may reach from its start:
    // columns, runs and a stamp moved onto the tile then fit in 16 bits, and a
    // row with no pixel lies within every run.
    static constexpr int kMaxSide = 8192, kMaxStampReach = 8000;
    void moveTo(double e0, double n0)
    {
        clear();
        e0_ = e0;
        n0_ = n0;
    }
    double eastOf(int i) const { return e0_ + (i + 0.5) / s_; }
    double northOf(int j) const { return n0_ + (j + 0.5) / s_; }
    bool covered(int i, int j) const { return (row(j)[i >> 6] >> (i & 63)) & 1u; }
    std::int64_t count() const
    {
        std::int64_t n = 0;
        if (jLo_ <= jHi_)
            for (const std::uint64_t *w = row(jLo_), *end = row(jHi_) + words_; w != end; ++w)
                n += Bits(*w);
        return n;
    }

    void disc(double ce, double cn, double r)
    {
        // A row whose run already holds the disc's widest columns needs no more.
        const double iL = std::max(0.0, FastCeil((ce - r - e0_) * s_ - 0.5));
        const double iR = std::min(double(side_ - 1), FastFloor((ce + r - e0_) * s_ - 0.5));
        if (iL > iR)
            return;
        const int i0 = int(iL), i1 = int(iR);
        forRows(cn - r, cn + r, [&](int j, double n) {
            if (i0 >= lo_[std::size_t(kRowMargin + j)] && i1 <= hi_[std::size_t(kRowMargin + j)])
                return;
            const double dn = n - cn, q = r * r - dn * dn;
            if (q >= 0)
                span(j, ce - std::sqrt(q), ce + std::sqrt(q));
        });
    }
    void square(double ce, double cn)
    {
        forRows(cn - 0.5, cn + 0.5, [&](int j, double) { span(j, ce - 0.5, ce + 0.5); });
    }
    // Every point within h of the segment a-b.
    void strip(QPointF a, QPointF b, double h)
    {
        const TStripShape shape(a, b, h);
        if (!(shape.len > 0)) {
            disc(a.x(), a.y(), h);
            return;
        }
        forRows(std::min(a.y(), b.y()) - h, std::max(a.y(), b.y()) + h, [&](int j, double n) {
            const auto [lo, hi] = shape.row(n);
            if (lo <= hi)
                span(j, lo, hi);
        });
    }
    // Stamped spans moved by (di, dj) pixels onto the tile: `count` blocks of
    // rows from jMin on; jMax, iMin, iMax: the last row and the columns the
    // spans reach. What lies off the tile is left out.
    void stamp(const TStampBlock* blocks, int count, int jMin, int jMax, int iMin, int iMax, std::int64_t di,
               std::int64_t dj)
    {
        const std::int64_t first = dj + jMin, last = dj + jMax;
        if (count == 0 || last < 0 || first >= side_ || di + iMax < 0 || di + iMin >= side_)
            return;
        if (first < -kRowMargin || first + std::int64_t(count) * kRowBlock > side_ + kRowMargin) {
            for (int b = 0; b < count; ++b)
                for (int r = 0; r < kRowBlock; ++r) {
                    const TStampBlock& k = blocks[b];
                    const std::int64_t j = first + b * kRowBlock + r;
                    if (k.i0[r] <= k.i1[r] && j >= 0 && j < side_)
                        fill(int(j), int(std::max<std::int64_t>(0, di + k.i0[r])),
                             int(std::min<std::int64_t>(side_ - 1, di + k.i1[r])));
                }
            return;
        }
        // Nothing to do in a block of rows that each lie within the run their
        // row already covers, as most do where strips overlap (rows off the
        // tile lie within theirs).
        // In 16 bits: d is within the tile's side and a stamp's reach.
        const int j0 = int(first), last1 = side_ - 1;
        const std::int16_t d = std::int16_t(di), right = std::int16_t(last1);
        bool laid = false;
#if defined(__SSE2__)
        const __m128i vd = _mm_set1_epi16(d), vright = _mm_set1_epi16(right), vzero = _mm_setzero_si128();
#endif
        for (int b = 0; b < count; ++b) {
            const TStampBlock& k = blocks[b];
            const std::int16_t* lo = lo_.data() + kRowMargin + j0 + b * kRowBlock;
            const std::int16_t* hi = hi_.data() + kRowMargin + j0 + b * kRowBlock;
#if defined(__SSE2__)
            // The eight rows at once.
            static_assert(kRowBlock == 8);
            const __m128i a = _mm_max_epi16(_mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.i0)), vd), vzero);
            const __m128i z =
                _mm_min_epi16(_mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.i1)), vd), vright);
            const __m128i off = _mm_or_si128(_mm_cmplt_epi16(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
                                             _mm_cmpgt_epi16(z, _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi))));
            if (!_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpgt_epi16(a, z), off)))
                continue;
#else
            int outside = 0;
            for (int r = 0; r < kRowBlock; ++r) {
                const std::int16_t a = std::max<std::int16_t>(std::int16_t(k.i0[r] + d), 0);
                const std::int16_t z = std::min<std::int16_t>(std::int16_t(k.i1[r] + d), right);
                outside |= int(a <= z) & (int(a < lo[r]) | int(z > hi[r]));
            }
            if (!outside)
                continue;
#endif
            laid = true;
            for (int r = 0; r < kRowBlock; ++r) {
                const int j = j0 + b * kRowBlock + r;
                const int a = std::max(k.i0[r] + d, 0), z = std::min(k.i1[r] + d, last1);
                if (a <= z && j >= 0 && j < side_)
                    add(j, a, z);
            }
        }
        if (laid) {
            jLo_ = std::min(jLo_, std::max(0, j0));
            jHi_ = std::max(jHi_, int(std::min<std::int64_t>(last1, dj + jMax)));
        }
    }

private:
    const std::uint64_t* row(int j) const { return bits_.data() + std::size_t(j) * std::size_t(words_); }
    std::uint64_t* row(int j) { return bits_.data() + std::size_t(j) * std::size_t(words_); }
    void clear()
    {
        if (jLo_ <= jHi_)
            std::fill(row(jLo_), row(jHi_) + words_, 0);
        std::fill(lo_.begin() + kRowMargin, lo_.end() - kRowMargin, kNoRun);
        std::fill(hi_.begin() + kRowMargin, hi_.end() - kRowMargin, -kNoRun);
        jLo_ = side_;
        jHi_ = -1;
    }
    template <class F>
    void forRows(double nLo, double nHi, F each)
    {
        const int j0 = int(std::max(0.0, FastCeil((nLo - n0_) * s_ - 0.5)));
        const int j1 = int(std::min(double(side_ - 1), FastFloor((nHi - n0_) * s_ - 0.5)));
        for (int j = j0; j <= j1; ++j)
            each(j, northOf(j));
    }
    void span(int j, double eLo, double eHi)
    {
        const int i0 = int(std::max(0.0, FastCeil((eLo - e0_) * s_ - 0.5)));
        const int i1 = int(std::min(double(side_ - 1), FastFloor((eHi - e0_) * s_ - 0.5)));
        fill(j, i0, i1);
    }
    static int Bits(std::uint64_t w)
    {
        w -= (w >> 1) & 0x5555555555555555ull;
        w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
        w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return int((w * 0x0101010101010101ull) >> 56);
    }
    void fill(int j, int i0, int i1)
    {
        if (i0 > i1)
            return;
        jLo_ = std::min(jLo_, j);
        jHi_ = std::max(jHi_, j);
        add(j, i0, i1);
    }
    // Columns i0..i1 of row j covered; nothing to do within the row's known run.
    void add(int j, int i0, int i1)
    {
        std::int16_t& lo = lo_[std::size_t(kRowMargin + j)];
        std::int16_t& hi = hi_[std::size_t(kRowMargin + j)];
        if (i0 >= lo && i1 <= hi)
            return;
        setBits(row(j), i0, i1);
        if (i0 <= hi + 1 && i1 >= lo - 1) {
            lo = std::int16_t(std::min<int>(lo, i0));
            hi = std::int16_t(std::max<int>(hi, i1));
        } else if (i1 - i0 > hi - lo) {
            lo = std::int16_t(i0);
            hi = std::int16_t(i1);
        }
    }
    static void setBits(std::uint64_t* r, int i0, int i1)
    {
        const int w0 = i0 >> 6, w1 = i1 >> 6;
        const std::uint64_t first = ~0ull << (i0 & 63), last = ~0ull >> (63 - (i1 & 63));
        // In one word both masks apply to it; without a branch.
        const std::uint64_t apart = std::uint64_t(w0 == w1) - 1;
        r[w0] |= first & (last | apart);
        for (int w = w0 + 1; w < w1; ++w)
            r[w] = ~0ull;
        r[w1] |= last & (first | apart);
    }

    double e0_ = 0, n0_ = 0, s_;
    int side_, words_;
    int jLo_ = 0, jHi_ = -1;
    std::vector<std::uint64_t> bits_;
    // Per row, columns known to be covered (the run the last spans joined);
    // none: kNoRun, -kNoRun (a row with no pixel lies within it). Rows off
    // the tile, kRowMargin on either side, hold every column.
    static constexpr std::int16_t kNoRun = kMaxSide, kInside = 30000;
    static constexpr int kRowMargin = 1024;
    std::vector<std::int16_t> lo_, hi_;
};

// The pixel spans of strips between whole-metre positions on a raster of a
// whole number of pixels a metre: a strip's pixels depend only on the vector
// between its ends, so each vector's spans are found once (relative to the
// end it starts from, the southern one) and then moved to wherever a strip of
// that vector lies. Each vector up to the distance along either axis has a
// slot; a slot's stamp is made when a strip first needs it.
class TStripSpans {
public:
    struct TStamp {
        std::int32_t blocks = 0; // of rows, from jMin on
        int iMin = 0, iMax = -1, jMin = 0, jMax = -1;
    };
    // The pixels a slot's spans can reach from the start, before its stamp
    // is made (a little wider than the stamp).
    struct TReach {
        std::int16_t iMin, iMax, jMin, jMax;
    };

    TStripSpans(double scale, double h, int distance) : s_(scale), h_(h), d_(distance)
    {
        if (!Applies(scale, h, distance, 1))
            return;
        reach_.resize(slotCount());
        made_ = std::make_unique<std::atomic<const TMade*>[]>(slotCount());
        for (std::size_t k = 0; k < slotCount(); ++k)
            made_[k].store(nullptr, std::memory_order_relaxed);
        for (int dy = 0; dy <= d_; ++dy)
            for (int dx = -d_; dx <= d_; ++dx)
                reach_[slotOf(dx, dy)] = {std::int16_t(std::floor((std::min(0, dx) - h_) * s_) - 1),
                                          std::int16_t(std::ceil((std::max(0, dx) + h_) * s_) + 1),
                                          std::int16_t(std::floor(-h_ * s_) - 1),
                                          std::int16_t(std::ceil((dy + h_) * s_) + 1)};
    }
    // Whether strips of half-width h between positions up to `distance`
    // apart are stamped on tiles of `side` pixels at this scale: the raster
    // repeats every metre, and the stamps fit the tile's bounds.
    static bool Applies(double scale, double h, int distance, int side)
    {
        return scale >= 1 && scale <= 1000 && scale == std::floor(scale) && distance >= 1 && distance <= 256 &&
               side <= TCoverRaster::kMaxSide && (distance + h + 1) * scale <= TCoverRaster::kMaxStampReach;
    }

    std::size_t slotCount() const { return std::size_t(2 * d_ + 1) * std::size_t(d_ + 1); }
    // The start of the strip a-b (its spans run from there) and its slot;
    // the two lie in neighbouring cells of the distance, or in one.
    std::pair<QPoint, std::uint32_t> slotOf(QPoint a, QPoint b) const
    {
        if (b.y() < a.y() || (b.y() == a.y() && b.x() < a.x()))
            std::swap(a, b);
        return {a, slotOf(b.x() - a.x(), b.y() - a.y())};
    }
    const TReach& reach(std::uint32_t slot) const { return reach_[slot]; }

    // A slot's stamp and its blocks of rows, made on first use by whichever
    // run needs it first (runs beside each other may ask at once).
    struct TMade {
        TStamp stamp;
        std::vector<TStampBlock> blocks;
    };
    const TMade& made(std::uint32_t slot) const
    {
        std::atomic<const TMade*>& at = made_[slot];
        if (const TMade* p = at.load(std::memory_order_acquire))
            return *p;
        auto fresh = std::make_unique<TMade>();
        makeOne(slot, *fresh);
        const TMade* none = nullptr;
        if (at.compare_exchange_strong(none, fresh.get(), std::memory_order_acq_rel))
            return *fresh.release();
        return *none;
    }
    ~TStripSpans()
    {
        for (std::size_t k = 0; made_ && k < slotCount(); ++k)
            delete made_[k].load();
    }
    TStripSpans(const TStripSpans&) = delete;
    TStripSpans& operator=(const TStripSpans&) = delete;

private:
    std::uint32_t slotOf(std::int64_t dx, std::int64_t dy) const
    {
        return std::uint32_t(dy * (2 * d_ + 1) + dx + d_);
    }

    void makeOne(std::uint32_t slot, TMade& into) const
    {
        const double dx = double(std::int64_t(slot % std::uint32_t(2 * d_ + 1)) - d_);
        const double dy = double(slot / std::uint32_t(2 * d_ + 1));
        const TStripShape shape(QPointF(0, 0), QPointF(dx, dy), h_);
        const bool point = !(shape.len > 0);
        TStamp& st = into.stamp;
        st = TStamp{0, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
        std::vector<std::pair<int, int>> rows; // from jMin on; none: (kEmptyRow, -kEmptyRow)
        // Rows and columns whose pixel centres (k + 0.5) / scale lie in reach.
        const std::int64_t j0 = std::int64_t(std::ceil((std::min(0.0, dy) - h_) * s_ - 0.5));
        const std::int64_t j1 = std::int64_t(std::floor((std::max(0.0, dy) + h_) * s_ - 0.5));
        for (std::int64_t j = j0; j <= j1; ++j) {
            const double n = (double(j) + 0.5) / s_;
            double lo, hi;
            if (point) {
                const double q = h_ * h_ - n * n;
                if (q < 0)
                    continue;
                lo = -std::sqrt(q);
                hi = std::sqrt(q);
            } else {
                std::tie(lo, hi) = shape.row(n);
            }
            if (!(lo <= hi))
                continue;
            const std::int64_t i0 = std::int64_t(std::ceil(lo * s_ - 0.5)), i1 = std::int64_t(std::floor(hi * s_ - 0.5));
            if (i0 > i1)
                continue;
            if (st.jMin == INT_MAX)
                st.jMin = int(j);
            // Rows with no pixel between those with some.
            for (std::int64_t gap = st.jMax == INT_MIN ? j : st.jMax + 1; gap < j; ++gap)
                rows.push_back({kEmptyRow, -kEmptyRow});
            rows.push_back({int(i0), int(i1)});
            st.iMin = std::min(st.iMin, int(i0));
            st.iMax = std::max(st.iMax, int(i1));
            st.jMax = int(j);
        }
        st.blocks = int((rows.size() + kRowBlock - 1) / kRowBlock);
        for (int b = 0; b < st.blocks; ++b) {
            TStampBlock block;
            for (int r = 0; r < kRowBlock; ++r) {
                const std::size_t k = std::size_t(b) * kRowBlock + std::size_t(r);
                const auto [i0, i1] = k < rows.size() ? rows[k] : std::pair<int, int>(kEmptyRow, -kEmptyRow);
                block.i0[r] = std::int16_t(i0);
                block.i1[r] = std::int16_t(i1);
            }
            into.blocks.push_back(block);
        }
    }

    double s_, h_;
    int d_;
    std::vector<TReach> reach_;
    std::unique_ptr<std::atomic<const TMade*>[]> made_;
};

// The island colours of the area picture: 0 none, 1 treated, 2 impediment,
// 3 nature care.
int IslandKind(QRgb c)
{
    switch (c | 0xFF000000u) {
    case kAreaSkyBlue:
        return 1;
    case kAreaMaroon:
        return 2;
    case kAreaYellow:
        return 3;
    default:
        return 0;
    }
}

bool HarvestColor(QRgb c)
{
    switch (c | 0xFF000000u) {
    case kAreaGreen:
    case kAreaLime:
    case kAreaMoneyGreen:
    case 0xFF000000u: // the squares' outlines
        return true;
    default:
        return false;
    }
}

} // namespace

TAreaIslands FindAreaIslands(const QImage& source)
{
    TAreaIslands found;
    const QImage img = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w;) {
            const int kind = IslandKind(row[x]);
            if (!kind) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < w && IslandKind(row[x]) == kind)
                ++x;
            found.runs.push_back({y, from, x - 1, kind});
        }
    }
    return found;
}

double AreaCountScale(const TAreaOptions& o)
{
    // Some ten pixels across the disc's radius, at least 2 a metre.
    return std::clamp(10.0 / std::max(1, o.radius), 2.0, 10.0);
}

namespace {

// CountAreaOnTiles, with the strips' positions when the caller has them.
TAreaSquareMetres CountOnTiles(const TMachine& m, const TAreaOptions& o, double pixelsPerMeter, const QImage* picture,
                               const TAreaGeometry* g, int tileSide, const TAreaIslands* islandsOfPicture,
                               const TPositionsLater* given)
{
    TAreaSquareMetres out;
    if (MapBounds(m).maxX <= 0 || !(pixelsPerMeter > 0) || tileSide < 1)
        return out;
    // The count does not depend on the tiles' size; the raster's columns fit 16 bits.
    tileSide = std::min(tileSide, TCoverRaster::kMaxSide);
    const double scale = pixelsPerMeter, side = tileSide / scale; // metres a tile
    const double radius = std::max(0, o.radius), half = std::max(0, o.width) / 2.0;
    // The shapes: discs, strips and squares, each listed on the tiles its box meets.
    std::vector<QPointF> discs, squares;
    std::vector<std::pair<QPoint, QPoint>> strips; // drawn row by row
    const bool stamped = TStripSpans::Applies(scale, half, o.distance, tileSide);
    using TTile = std::pair<std::int64_t, std::int64_t>;
    using TTileIndex = TKeyIndex<TTile, TKeyHash>;
    TTileIndex tileIndex;
    std::vector<TTile> order;                                // the tiles, by their index
    std::vector<std::pair<std::uint32_t, std::uint32_t>> on; // tile index, shape (kind in the top two bits)
    auto tileOf = [&](double v) { return std::int64_t(FastFloor(v / side)); };
    TTile lastTile{0, 0};
    std::uint32_t lastIndex = TTileIndex::kNone;
    auto indexOf = [&](const TTile& t) {
        if (lastIndex == TTileIndex::kNone || t != lastTile) {
            const auto [k, added] = tileIndex.insert(t);
            if (added)
                order.push_back(t);
            lastTile = t;
            lastIndex = k;
        }
        return lastIndex;
    };
    auto list = [&](double e0, double n0, double e1, double n1, std::uint32_t ref) {
        for (std::int64_t tx = tileOf(e0); tx <= tileOf(e1); ++tx)
            for (std::int64_t ty = tileOf(n0); ty <= tileOf(n1); ++ty)
                on.push_back({indexOf({tx, ty}), ref});
    };
    constexpr std::uint32_t kDisc = 0u << 30, kStrip = 1u << 30, kSquare = 2u << 30, kIndex = (1u << 30) - 1;
    // Strips of spans are laid from the positions' cells near each tile, as
    // the tile is counted; their stamps are made as they are first needed.
    const bool stampedStrips = stamped && half > 0;
    const std::int64_t perMetre = std::int64_t(scale);
    TStripSpans spans(scale, half, o.distance);
    std::unique_ptr<TStripPositions> own;
    const TStripPositions* positions = nullptr;
    // Discs and squares are listed meanwhile. Equal ones are few: they are
    // listed as they come (the union is the same).
    std::future<void> positionsFound;
    if (stampedStrips && !given)
        positionsFound = RunBeside([&] { own = std::make_unique<TStripPositions>(m, o); });
    // The squares' positions are gathered beside the discs'.
    const std::size_t stems = m.stem.size() + (o.inclFelled ? m.felledStem.size() : 0);
    if (radius > 0)
        discs.reserve(stems);
    squares.reserve(m.stemNumArr.size());
    on.reserve(stems + m.stemNumArr.size() + stems / 8);
    std::future<void> squaresGathered = RunBeside([&] {
        ForEachAreaSquare(m, o, [&](double e, double n) {
            if (squares.size() < kIndex)
                squares.push_back({e, n});
        });
    });
    if (radius > 0) {
        ForEachAreaDisc(m, o, [&](const TStemCoord& c) {
            if (discs.size() < kIndex)
                discs.push_back({c.SW99Y, c.SW99X});
        });
        for (std::size_t k = 0; k < discs.size(); ++k)
            list(discs[k].x() - radius, discs[k].y() - radius, discs[k].x() + radius, discs[k].y() + radius,
                 kDisc | std::uint32_t(k));
    }
    squaresGathered.get();
    for (std::size_t k = 0; k < squares.size(); ++k)
        list(squares[k].x() - 0.5, squares[k].y() - 0.5, squares[k].x() + 0.5, squares[k].y() + 0.5,
             kSquare | std::uint32_t(k));
    if (half > 0 && !stamped)
        ForEachAreaStrip(m, o, [&](QPoint a, QPoint b) {
            if (strips.size() >= kIndex)
                return;
            strips.push_back({a, b});
            list(std::min(a.x(), b.x()) - half, std::min(a.y(), b.y()) - half, std::max(a.x(), b.x()) + half,
                 std::max(a.y(), b.y()) + half, kStrip | std::uint32_t(strips.size() - 1));
        });
    // A strip lies within its length and half its width of its first
    // position: the tiles that reach hold it.
    const double stripReach = o.distance * std::sqrt(2.0) + half + 2 / scale;
    if (positionsFound.valid()) {
        positionsFound.get();
        positions = own.get();
    } else if (stampedStrips && given) {
        positions = given->get();
    }
    if (positions)
        positions->forEachCell([&](double e0, double n0, double e1, double n1) {
            for (std::int64_t tx = tileOf(e0 - stripReach); tx <= tileOf(e1 + stripReach); ++tx)
                for (std::int64_t ty = tileOf(n0 - stripReach); ty <= tileOf(n1 + stripReach); ++ty)
                    indexOf({tx, ty});
        });
    // The shapes of each tile together.
    std::vector<std::size_t> firstOn(order.size() + 1, 0);
    for (const auto& [t, ref] : on)
        ++firstOn[t + 1];
    for (std::size_t t = 0; t < order.size(); ++t)
        firstOn[t + 1] += firstOn[t];
    std::vector<std::uint32_t> refs(on.size());
    {
        std::vector<std::size_t> next(firstOn.begin(), firstOn.end() - 1);
        for (const auto& [t, ref] : on)
            refs[next[t]++] = ref;
    }
    on = {};

    // Island colours of the picture: on the tiles where the shapes are, the
    // uncovered points take the colour of the picture under them (or of a
    // picture neighbour, where the picture's coarser harvest covers them);
    // elsewhere the picture's pixels count as they are.
    const bool islands = picture && g && !picture->isNull() && g->xPixelsPerMeter > 0 && g->yPixelsPerMeter > 0 &&
                         g->xMax > g->xMin && g->yMax > g->yMin;
    TAreaIslands found;
    const TAreaIslands* runs = islandsOfPicture;
    if (islands && !runs) {
        found = FindAreaIslands(*picture);
        runs = &found;
    }
    const bool anyIsland = islands && !runs->runs.empty();
    QImage img;
    double pictureCell = 0; // m² a picture pixel
    if (anyIsland) {
        img = picture->format() == QImage::Format_RGB32 ? *picture : picture->convertToFormat(QImage::Format_RGB32);
        pictureCell = (g->xMax - g->xMin) * (g->yMax - g->yMin) / (double(img.width()) * img.height());
    }
    double* kindM2[4] = {nullptr, &out.treated, &out.impediment, &out.nature};
    // The picture pixel of a ground point, and whether its centre lies on a
    // tile of the count (those pixels are counted there, finer).
    auto pixelOf = [&](double e, double n) {
        return QPoint(SaturatedInt(Round((e - g->xMin) * g->xPixelsPerMeter)),
                      SaturatedInt(Round((g->yMax - n) * g->yPixelsPerMeter)));
    };
    auto onCountedTile = [&](QPoint p) {
        const double e = g->xMin + p.x() / g->xPixelsPerMeter, n = g->yMax - p.y() / g->yPixelsPerMeter;
        return tileIndex.find({tileOf(e), tileOf(n)}) != TTileIndex::kNone;
    };
    auto kindAt = [&](QPoint p) {
        return img.rect().contains(p) ? IslandKind(reinterpret_cast<const QRgb*>(img.constScanLine(p.y()))[p.x()]) : 0;
    };
    auto harvestAt = [&](QPoint p) {
        return img.rect().contains(p) && HarvestColor(reinterpret_cast<const QRgb*>(img.constScanLine(p.y()))[p.x()]);
    };
    // The tiles with island colours in the picture over them (or next to
    // them), from the islands' runs: a tile's pixels from its north-west
    // corner to its south-east one, widened by two.
    std::vector<char> islandsNear(order.size(), 0);
    auto tileRect = [&](const TTile& t) {
        const QPoint a = pixelOf(double(t.first) * side, double(t.second + 1) * side) - QPoint(2, 2);
        const QPoint b = pixelOf(double(t.first + 1) * side, double(t.second) * side) + QPoint(2, 2);
        return QRect(a, b);
    };
    if (anyIsland) {
        // A picture pixel lies in the rectangles of the tiles around its ground point.
        const double reachE = 4 / g->xPixelsPerMeter, reachN = 4 / g->yPixelsPerMeter;
        for (const TAreaIslands::TRun& r : runs->runs) {
            const double e0 = g->xMin + r.x0 / g->xPixelsPerMeter - reachE, e1 = g->xMin + r.x1 / g->xPixelsPerMeter + reachE;
            const double n = g->yMax - r.y / g->yPixelsPerMeter;
            for (std::int64_t tx = tileOf(e0); tx <= tileOf(e1); ++tx)
                for (std::int64_t ty = tileOf(n - reachN); ty <= tileOf(n + reachN); ++ty) {
                    const std::uint32_t k = tileIndex.find({tx, ty});
                    if (k == TTileIndex::kNone || islandsNear[k])
                        continue;
                    const QRect t = tileRect(order[k]);
                    if (r.y >= t.top() && r.y <= t.bottom() && r.x1 >= t.left() && r.x0 <= t.right())
                        islandsNear[k] = 1;
                }
        }
    }
    const double fineCell = 1 / (scale * scale);
    struct TTally {
        std::int64_t covered = 0;
        std::int64_t kinds[4] = {};
    };
    // The tiles in runs of their own, beside each other, each run taking the
    // next tile not yet taken.
    std::atomic<std::size_t> nextTile{0};
    auto countTiles = [&] {
        TTally tally;
        TCoverRaster tile(scale, tileSide);
        for (std::size_t n; (n = nextTile.fetch_add(1)) < order.size();) {
            const TTile& t = order[n];
            const double e0 = double(t.first) * side, n0 = double(t.second) * side;
            tile.moveTo(e0, n0);
            const std::int64_t i0 = t.first * tileSide, j0 = t.second * tileSide; // the tile's first pixel
            if (positions)
                positions->pairsNear(e0 - stripReach, n0 - stripReach, e0 + side + stripReach, n0 + side + stripReach,
                                     [&](std::uint32_t ia, std::uint32_t ib) {
                                         const auto [start, slot] = spans.slotOf(positions->at(ia), positions->at(ib));
                                         const TStripSpans::TReach& r = spans.reach(slot);
                                         const std::int64_t di = std::int64_t(start.x()) * perMetre - i0;
                                         const std::int64_t dj = std::int64_t(start.y()) * perMetre - j0;
                                         if (di + r.iMax < 0 || di + r.iMin >= tileSide || dj + r.jMax < 0 ||
                                             dj + r.jMin >= tileSide)
                                             return;
                                         const TStripSpans::TMade& st = spans.made(slot);
                                         tile.stamp(st.blocks.data(), st.stamp.blocks, st.stamp.jMin, st.stamp.jMax,
                                                    st.stamp.iMin, st.stamp.iMax, di, dj);
                                     });
            for (std::size_t r = firstOn[n]; r < firstOn[n + 1]; ++r) {
                const std::uint32_t ref = refs[r], k = ref & kIndex;
                switch (ref & ~kIndex) {
                case kDisc:
                    tile.disc(discs[k].x(), discs[k].y(), radius);
                    break;
                case kStrip:
                    tile.strip(QPointF(strips[k].first), QPointF(strips[k].second), half);
                    break;
                default:
                    tile.square(squares[k].x(), squares[k].y());
                    break;
                }
            }
            tally.covered += tile.count();
            if (!islandsNear[n])
                continue;
            for (int j = 0; j < tileSide; ++j)
                for (int i = 0; i < tileSide; ++i) {
                    if (tile.covered(i, j))
                        continue;
                    const QPoint p = pixelOf(tile.eastOf(i), tile.northOf(j));
                    int kind = kindAt(p);
                    QPoint from = p;
                    if (!kind && harvestAt(p))
                        for (int dy = -1; dy <= 1 && !kind; ++dy)
                            for (int dx = -1; dx <= 1 && !kind; ++dx)
                                if ((kind = kindAt(p + QPoint(dx, dy))))
                                    from = p + QPoint(dx, dy);
                    if (kind && onCountedTile(from))
                        ++tally.kinds[kind];
                }
        }
        return tally;
    };
    const std::size_t beside = order.size() >= 16 ? AreaCountRuns() - 1 : 0;
    std::vector<std::future<TTally>> others;
    for (std::size_t r = 0; r < beside; ++r)
        others.push_back(RunBeside(countTiles));
    TTally total = countTiles();
    for (auto& f : others) {
        const TTally t = f.get();
        total.covered += t.covered;
        for (int k = 1; k < 4; ++k)
            total.kinds[k] += t.kinds[k];
    }
    out.harvested = double(total.covered) * fineCell;
    for (int k = 1; k < 4; ++k)
        *kindM2[k] = double(total.kinds[k]) * fineCell;
    if (anyIsland)
        for (const TAreaIslands::TRun& r : runs->runs)
            for (int x = r.x0; x <= r.x1; ++x)
                if (!onCountedTile(QPoint(x, r.y)))
                    *kindM2[r.kind] += pictureCell;
    return out;
}

} // namespace

TAreaSquareMetres CountAreaOnTiles(const TMachine& m, const TAreaOptions& o, double pixelsPerMeter,
                                   const QImage* picture, const TAreaGeometry* g, int tileSide,
                                   const TAreaIslands* islandsOfPicture)
{
    return CountOnTiles(m, o, pixelsPerMeter, picture, g, tileSide, islandsOfPicture, nullptr);
}

double HarvestedAreaOnTiles(const TMachine& m, const TAreaOptions& o, double pixelsPerMeter)
{
    return CountAreaOnTiles(m, o, pixelsPerMeter).harvested;
}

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

QImage AreaLegendPicture()
{
    QImage img(12, 64, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRgb colors[4] = {kAreaMoneyGreen, kAreaSkyBlue, kAreaMaroon, kAreaYellow};
    const int tops[4] = {5, 21, 37, 52};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(0, tops[i], 10, 10), QColor::fromRgb(colors[i]));
    return img;
}

} // namespace stemlyx
