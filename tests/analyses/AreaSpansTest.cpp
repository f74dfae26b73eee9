// The harvested area's pixels against a plain centre test: every pixel of
// each shape's box whose centre lies in the disc, strip or square, collected
// into one set. The count of the tab must find the same pixels, on real files
// and on generated objects, dense ones and sparse ones, at every raster scale.
#include "../core/ChildTestSupport.h"
#include "analyses/AreaPositions.h"
#include "analyses/MapFixture.h"
#include "common/Numbers.h"
#include "core/StandExtent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <unordered_set>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// The pixels (column k, row l: centre ((k + 0.5) / scale, (l + 0.5) / scale))
// of the union of the discs, strips and squares of the area, by centre tests:
// those whose centre lies inside by more than the rounding of the positions'
// digits, and those not outside by more (a centre on an edge goes either way).
struct TCentrePixels {
    std::int64_t inside = 0, notOutside = 0;
};

TCentrePixels CentreTestPixels(const TMachine& m, const TAreaOptions& o, double scale)
{
    const TMachine::TStand x = MapBounds(m);
    auto inStand = [&](const TStemCoord& c) {
        return HasGridPosition(c) && c.SW99X >= x.minX - 500 && c.SW99X <= x.maxX + 500 && c.SW99Y >= x.minY - 500 &&
               c.SW99Y <= x.maxY + 500;
    };
    std::vector<const TStem*> stems;
    for (const TStem& s : m.stem)
        stems.push_back(&s);
    if (o.inclFelled)
        for (const TStem& s : m.felledStem)
            stems.push_back(&s);

    std::unordered_set<std::uint64_t> inside, notOutside;
    // Every pixel of the box e0..e1, n0..n1 by how far inside its centre
    // lies (`depth` in metres, or square metres: negative outside).
    auto shape = [&](double e0, double n0, double e1, double n1, auto depth) {
        for (std::int64_t l = std::int64_t(std::floor(n0 * scale)) - 1; l <= std::int64_t(std::ceil(n1 * scale)); ++l)
            for (std::int64_t k = std::int64_t(std::floor(e0 * scale)) - 1; k <= std::int64_t(std::ceil(e1 * scale)); ++k) {
                const double in = depth((double(k) + 0.5) / scale, (double(l) + 0.5) / scale);
                const std::uint64_t key = (std::uint64_t(std::uint32_t(k)) << 32) | std::uint32_t(l);
                if (in > 1e-6)
                    inside.insert(key);
                if (in >= -1e-6)
                    notOutside.insert(key);
            }
    };
    const double r = o.radius, h = o.width / 2.0;
    std::set<std::pair<double, double>> discs;
    for (const TStem* s : stems)
        if (r > 0 && inStand(s->stemCoord) && discs.insert({s->stemCoord.SW99Y, s->stemCoord.SW99X}).second) {
            const double ce = s->stemCoord.SW99Y, cn = s->stemCoord.SW99X;
            shape(ce - r, cn - r, ce + r, cn + r, [&](double e, double n) {
                return r * r - ((e - ce) * (e - ce) + (n - cn) * (n - cn));
            });
        }
    // Squares of the positions in the felling order.
    for (const TStem* s : stems)
        if (inStand(s->stemCoord)) {
            const double ce = s->stemCoord.SW99Y, cn = s->stemCoord.SW99X;
            shape(ce - 0.5, cn - 0.5, ce + 0.5, cn + 0.5,
                  [&](double e, double n) { return 0.5 - std::max(std::abs(e - ce), std::abs(n - cn)); });
        }
    // Strips between whole-metre positions: in one cell of the distance
    // always, in neighbouring cells when not farther apart than it.
    const int d = o.distance;
    std::map<std::pair<std::int64_t, std::int64_t>, std::set<std::pair<std::int64_t, std::int64_t>>> cells;
    for (const TStem* s : stems) {
        if (!HasGridPosition(s->stemCoord))
            continue;
        const std::int64_t e = Round(s->stemCoord.SW99Y), n = Round(s->stemCoord.SW99X);
        if (e < x.minY || n < x.minX || (e - x.minY) / d > (std::int64_t(x.maxY) - x.minY) / d ||
            (n - x.minX) / d > (std::int64_t(x.maxX) - x.minX) / d)
            continue;
        cells[{(e - x.minY) / d, (n - x.minX) / d}].insert({e, n});
    }
    auto strip = [&](std::pair<std::int64_t, std::int64_t> p, std::pair<std::int64_t, std::int64_t> q) {
        const double ax = double(p.first), ay = double(p.second), bx = double(q.first), by = double(q.second);
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        shape(std::min(ax, bx) - h, std::min(ay, by) - h, std::max(ax, bx) + h, std::max(ay, by) + h,
              [&](double e, double n) {
                  const double t = std::clamp(((e - ax) * dx + (n - ay) * dy) / l2, 0.0, 1.0);
                  const double fe = e - (ax + t * dx), fn = n - (ay + t * dy);
                  return h * h - (fe * fe + fn * fn);
              });
    };
    if (h > 0)
        for (const auto& [cell, here] : cells)
            for (std::int64_t dr = -1; dr <= 1; ++dr)
                for (std::int64_t dc = -1; dc <= 1; ++dc) {
                    const auto other = cells.find({cell.first + dr, cell.second + dc});
                    if (other == cells.end() || other->first < cell)
                        continue; // each pair of cells once
                    for (const auto& p : here)
                        for (const auto& q : other->second) {
                            const std::int64_t de = q.first - p.first, dn = q.second - p.second;
                            if (other->first == cell ? p < q : de * de + dn * dn <= std::int64_t(d) * d + d)
                                strip(p, q);
                        }
                }
    return {std::int64_t(inside.size()), std::int64_t(notOutside.size())};
}

// The count lies between the pixels surely inside and those not surely
// outside, which differ by few (centres on the edges of shapes between
// whole metres, at some scales).
void ExpectCentrePixels(std::int64_t counted, const TCentrePixels& reference, const std::string& what)
{
    EXPECT_GE(counted, reference.inside) << what;
    EXPECT_LE(counted, reference.notOutside) << what;
    EXPECT_LE(reference.notOutside - reference.inside, reference.inside / 100) << what;
}

std::int64_t CountedPixels(const TMachine& m, const TAreaOptions& o, double scale, int tileSide = kAreaTileSide)
{
    return Round(CountAreaOnTiles(m, o, scale, nullptr, nullptr, tileSide).harvested * scale * scale);
}

// Clusters of stems at positions with parts of a metre: `perCluster` stems
// within `spread` metres of each centre, some of them felled.
TMachine Clusters(std::uint32_t seed, int clusters, int perCluster, double spread)
{
    TMachine m;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> within(-spread, spread), where(0, 600);
    for (int c = 0; c < clusters; ++c) {
        const double ce = kE0 + where(rng), cn = kN0 + where(rng);
        for (int k = 0; k < perCluster; ++k) {
            TStem s = PlacedStem(1, ce + within(rng), cn + within(rng));
            (k % 7 == 3 ? m.felledStem : m.stem).push_back(s);
        }
    }
    Finish(m);
    return m;
}

} // namespace

class AreaSpans : public ChildFixture {};

// The real files at the tab's settings: the same pixels as the centre test,
// on any tiling.
TEST_F(AreaSpans, RealFilesCountThePixelsOfTheCentreTest)
{
    for (const char* name : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                             "HPR_V0303_SampleA_031900_20200320_MTPS.hpr", "HPR_V0306_SampleB_021015_20241119.hpr"}) {
        auto form = Open(DataFile(name));
        ASSERT_TRUE(form->creationError.isEmpty()) << name;
        for (bool felled : {false, true}) {
            TAreaOptions o = form->AreaOptions();
            o.inclFelled = felled;
            const double scale = AreaCountScale(o);
            const TCentrePixels reference = CentreTestPixels(form->machine, o, scale);
            ASSERT_GT(reference.inside, 400) << name;
            const std::string what = std::string(name) + (felled ? " felled" : "");
            const std::int64_t counted = CountedPixels(form->machine, o, scale);
            ExpectCentrePixels(counted, reference, what);
            for (int side : {37, 2048})
                EXPECT_EQ(CountedPixels(form->machine, o, scale, side), counted) << what << ", tiles of " << side;
        }
    }
}

// Generated objects over the radii, widths and distances of the tab (the
// rasters of 10, 5, 3.3, 2.5 and 2 pixels a metre) and at 1 and 3 pixels a
// metre: sparse clusters, and dense ones whose strips overlap many times;
// and strips of a long distance at a fine scale.
TEST_F(AreaSpans, GeneratedObjectsCountThePixelsOfTheCentreTestAtEveryScale)
{
    struct Case {
        int clusters, perCluster;
        double spread;
        int radius, width, distance;
        double scale; // 0: the tab's
    } cases[] = {
        {6, 12, 15, 5, 10, 24, 0},  {3, 60, 10, 5, 10, 24, 0}, {4, 20, 20, 1, 2, 10, 0}, {4, 20, 20, 2, 4, 12, 0},
        {4, 20, 20, 3, 6, 16, 0},   {4, 20, 20, 4, 8, 20, 0},  {4, 20, 20, 8, 16, 30, 0}, {4, 25, 12, 5, 7, 24, 1},
        {4, 25, 12, 5, 10, 24, 3}, {5, 15, 30, 6, 3, 9, 0},
        // Strips taller than many tiles: laid off the tiles' edges row by row.
        {1, 6, 150, 1, 2, 200, 10},
    };
    std::uint32_t seed = 11;
    for (const Case& c : cases) {
        const TMachine m = Clusters(seed++, c.clusters, c.perCluster, c.spread);
        for (bool felled : {false, true}) {
            TAreaOptions o;
            o.radius = c.radius;
            o.width = c.width;
            o.distance = c.distance;
            o.inclFelled = felled;
            const double scale = c.scale > 0 ? c.scale : AreaCountScale(o);
            const TCentrePixels reference = CentreTestPixels(m, o, scale);
            ASSERT_GT(reference.inside, 100) << c.radius;
            const std::string what = "radius " + std::to_string(c.radius) + " width " + std::to_string(c.width) +
                                     " distance " + std::to_string(c.distance) + " scale " + std::to_string(scale) +
                                     (felled ? " felled" : "");
            ExpectCentrePixels(CountedPixels(m, o, scale), reference, what);
            ExpectCentrePixels(CountedPixels(m, o, scale, 100), reference, what + ", tiles of 100");
        }
    }
}

// Dense positions (a machine standing still while its position drifts): a
// grid 1 m apart and random whole metres, some cells beside the stand's
// edge. Passing over the cells whose strips lie on covered pixels counts the
// same pixels as laying every strip, on any tiling.
TEST_F(AreaSpans, DenseCellsPassedOverCountThePixelsOfEveryStrip)
{
    struct Case {
        int side, scattered; // a grid of side x side positions; random ones besides
        int radius, width, distance;
        double scale; // 0: the tab's
    } cases[] = {
        {30, 0, 5, 10, 10, 0}, {26, 0, 2, 4, 24, 0}, {20, 0, 5, 10, 24, 3}, {0, 1500, 5, 10, 10, 0},
        {0, 900, 3, 6, 16, 1}, {12, 300, 8, 16, 30, 0},
    };
    std::uint32_t seed = 5;
    for (const Case& c : cases) {
        TMachine m;
        for (int i = 0; i < c.side; ++i)
            for (int j = 0; j < c.side; ++j)
                m.stem.push_back(PlacedStem(1, kE0 + i, kN0 + j));
        std::mt19937 rng(seed++);
        std::uniform_int_distribution<int> at(0, 39);
        for (int k = 0; k < c.scattered; ++k)
            m.stem.push_back(PlacedStem(1, kE0 + 50 + at(rng), kN0 + 3 + at(rng)));
        Finish(m);
        TAreaOptions o;
        o.radius = c.radius;
        o.width = c.width;
        o.distance = c.distance;
        const double scale = c.scale > 0 ? c.scale : AreaCountScale(o);
        const std::string what = "grid " + std::to_string(c.side) + " scattered " + std::to_string(c.scattered) +
                                 " distance " + std::to_string(c.distance) + " scale " + std::to_string(scale);
        ASSERT_GE(areaparts::TStripPositions(m, o).densest(), 48u) << what;
        for (int side : {kAreaTileSide, 100}) {
            auto count = [&](bool passCovered) {
                return areaparts::CountOnTiles(m, o, scale, nullptr, nullptr, side, nullptr, nullptr, passCovered)
                    .harvested;
            };
            const double every = count(false);
            EXPECT_GT(every, 100) << what;
            EXPECT_EQ(count(true), every) << what << ", tiles of " << side;
        }
        ExpectCentrePixels(CountedPixels(m, o, scale), CentreTestPixels(m, o, scale), what);
    }
}
