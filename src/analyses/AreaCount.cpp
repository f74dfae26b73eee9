// The exact count of the harvested area on tiles of the plane: the cover
// raster, the strips' spans and stamps, the islands, and the runs counting at once.
#include "analyses/AreaCount.h"
#include "analyses/AreaPositions.h"
#include "common/Beside.h"
#include "common/KeyIndex.h"
#include "common/Numbers.h"
#include "core/StandExtent.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <tuple>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stemlyx {

using namespace areaparts;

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

// Below this many positions in a cell, every strip near a tile is laid.
constexpr std::uint32_t kDenseCount = 48;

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
    // Whether every pixel of the tile within columns i0..i1 and rows j0..j1
    // lies in its row's known run (true when none lies on the tile).
    bool holds(std::int64_t i0, std::int64_t j0, std::int64_t i1, std::int64_t j1) const
    {
        i0 = std::max<std::int64_t>(i0, 0);
        j0 = std::max<std::int64_t>(j0, 0);
        i1 = std::min<std::int64_t>(i1, side_ - 1);
        j1 = std::min<std::int64_t>(j1, side_ - 1);
        if (i0 > i1)
            return true;
        for (std::int64_t j = j0; j <= j1; ++j)
            if (i0 < lo_[std::size_t(kRowMargin + j)] || i1 > hi_[std::size_t(kRowMargin + j)])
                return false;
        return true;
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

namespace areaparts {

// CountAreaOnTiles, with the strips' positions when the caller has them.
TAreaSquareMetres CountOnTiles(const TMachine& m, const TAreaOptions& o, double pixelsPerMeter, const QImage* picture,
                               const TAreaGeometry* g, int tileSide, const TAreaIslands* islandsOfPicture,
                               const TPositionsLater* given, bool passCovered)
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
    // Over dense positions, the box of each cell's positions (whole metres).
    struct TCellBox {
        std::int64_t e0 = INT64_MAX, n0 = INT64_MAX, e1 = INT64_MIN, n1 = INT64_MIN;
        void widen(const TCellBox& b)
        {
            e0 = std::min(e0, b.e0);
            n0 = std::min(n0, b.n0);
            e1 = std::max(e1, b.e1);
            n1 = std::max(n1, b.n1);
        }
    };
    std::vector<TCellBox> cellBoxes;
    // The pixels a strip's spans reach beyond the box of its ends, and more.
    const std::int64_t boxMargin = std::int64_t(std::ceil(half * scale)) + 3;
    if (passCovered && positions && positions->densest() >= kDenseCount) {
        cellBoxes.resize(positions->cellCount());
        for (std::size_t k = 0; k < cellBoxes.size(); ++k) {
            const auto [from, to] = positions->cellPositions(k);
            for (std::uint32_t i = from; i < to; ++i) {
                const QPoint p = positions->at(i);
                cellBoxes[k].widen({p.x(), p.y(), p.x(), p.y()});
            }
        }
    }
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
            auto lay = [&](std::uint32_t ia, std::uint32_t ib) {
                const auto [start, slot] = spans.slotOf(positions->at(ia), positions->at(ib));
                const TStripSpans::TReach& r = spans.reach(slot);
                const std::int64_t di = std::int64_t(start.x()) * perMetre - i0;
                const std::int64_t dj = std::int64_t(start.y()) * perMetre - j0;
                if (di + r.iMax < 0 || di + r.iMin >= tileSide || dj + r.jMax < 0 || dj + r.jMin >= tileSide)
                    return;
                const TStripSpans::TMade& st = spans.made(slot);
                tile.stamp(st.blocks.data(), st.stamp.blocks, st.stamp.jMin, st.stamp.jMax, st.stamp.iMin,
                           st.stamp.iMax, di, dj);
            };
            const double we = e0 - stripReach, sn = n0 - stripReach, ee = e0 + side + stripReach,
                         nn = n0 + side + stripReach;
            if (positions && !cellBoxes.empty()) {
                // Over dense positions the strips following each other in
                // each cell come first; then a cell whose strips can only
                // reach pixels those covered is passed over.
                positions->chainsNear(we, sn, ee, nn, lay);
                positions->pairsNear(we, sn, ee, nn, lay, [&](std::size_t, const std::size_t* around) {
                    TCellBox b = cellBoxes[around[0]];
                    for (int k = 1; k < 5; ++k)
                        if (around[k] != TStripPositions::kNoCell)
                            b.widen(cellBoxes[around[k]]);
                    return tile.holds(b.e0 * perMetre - i0 - boxMargin, b.n0 * perMetre - j0 - boxMargin,
                                      b.e1 * perMetre - i0 + boxMargin, b.n1 * perMetre - j0 + boxMargin);
                });
            } else if (positions) {
                positions->pairsNear(we, sn, ee, nn, lay);
            }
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

} // namespace areaparts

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

} // namespace stemlyx
