// The harvested area against the union of its discs and strips, measured
// here on a fine raster of its own: for a real file, a generated object of
// several kilometres and the same stems spread farther than the picture can
// show.
#include "../core/ChildTestSupport.h"
#include "analyses/MapFixture.h"
#include "common/Numbers.h"

#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <random>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// The union of the discs (radius o.radius around every positioned stem) and
// the strips (width o.width between positions in whole metres: in one cell of
// o.distance metres always, in neighbouring cells when not farther apart than
// the distance), point-sampled at `perMetre` on the 4 m squares that a shape
// reaches.
double UnionSquareMetres(const TMachine& m, const TAreaOptions& o, double perMetre = 8)
{
    struct TShape {
        QPointF a, b;
        double r;
        bool contains(QPointF p) const
        {
            const QPointF ab = b - a;
            const double l2 = QPointF::dotProduct(ab, ab);
            const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0) : 0.0;
            const QPointF d = p - (a + t * ab);
            return QPointF::dotProduct(d, d) <= r * r;
        }
    };
    std::vector<TShape> shapes;
    std::vector<QPoint> spots;
    std::set<std::pair<double, double>> discs;
    auto take = [&](const TStem& s) {
        if (!HasGridPosition(s.stemCoord))
            return;
        const QPointF c(s.stemCoord.SW99Y, s.stemCoord.SW99X);
        if (discs.insert({c.x(), c.y()}).second)
            shapes.push_back({c, c, double(o.radius)});
        spots.push_back(QPoint(int(Round(c.x())), int(Round(c.y()))));
    };
    for (const TStem& s : m.stem)
        take(s);
    if (o.inclFelled)
        for (const TStem& s : m.felledStem)
            take(s);
    const int d = o.distance;
    std::map<std::pair<int, int>, std::vector<QPoint>> cells;
    for (const QPoint& p : spots)
        cells[{(p.x() - m.minY) / d, (p.y() - m.minX) / d}].push_back(p);
    // Equal positions join alike: each once.
    for (auto& [cell, here] : cells) {
        std::sort(here.begin(), here.end(), [](QPoint p, QPoint q) { return std::pair(p.x(), p.y()) < std::pair(q.x(), q.y()); });
        here.erase(std::unique(here.begin(), here.end()), here.end());
    }
    for (const auto& [cell, here] : cells)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const auto it = cells.find({cell.first + dr, cell.second + dc});
                if (it == cells.end())
                    continue;
                for (const QPoint& p : here)
                    for (const QPoint& q : it->second) {
                        const bool same = dr == 0 && dc == 0;
                        if (same && !(std::pair(p.x(), p.y()) < std::pair(q.x(), q.y())))
                            continue;
                        if (!same && std::pair(dr, dc) < std::pair(0, 0))
                            continue; // the pair is met from the other cell
                        if (same || Round(std::hypot(q.x() - p.x(), q.y() - p.y())) <= d)
                            shapes.push_back({QPointF(p), QPointF(q), o.width / 2.0});
                    }
            }
    constexpr int kSquare = 4; // metres
    std::map<std::pair<int, int>, std::vector<int>> squares;
    for (int k = 0; k < int(shapes.size()); ++k) {
        const TShape& s = shapes[std::size_t(k)];
        const int e0 = int(std::floor((std::min(s.a.x(), s.b.x()) - s.r) / kSquare));
        const int e1 = int(std::floor((std::max(s.a.x(), s.b.x()) + s.r) / kSquare));
        const int n0 = int(std::floor((std::min(s.a.y(), s.b.y()) - s.r) / kSquare));
        const int n1 = int(std::floor((std::max(s.a.y(), s.b.y()) + s.r) / kSquare));
        for (int e = e0; e <= e1; ++e)
            for (int n = n0; n <= n1; ++n)
                squares[{e, n}].push_back(k);
    }
    const int per = int(kSquare * perMetre);
    std::int64_t hits = 0;
    for (const auto& [sq, list] : squares)
        for (int i = 0; i < per; ++i)
            for (int j = 0; j < per; ++j) {
                const QPointF p(sq.first * kSquare + (i + 0.37) / perMetre, sq.second * kSquare + (j + 0.61) / perMetre);
                hits += std::any_of(list.begin(), list.end(), [&](int k) { return shapes[std::size_t(k)].contains(p); });
            }
    return double(hits) / (perMetre * perMetre);
}

// Harvest patches of a machine's working pattern: trails 18 m apart, a stop
// every 4 m with some stems felled from it, all around patch centres.
TMachine Patches(const std::vector<QPointF>& centres, std::uint32_t seed)
{
    TMachine m;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    for (const QPointF& c : centres)
        for (int trail = 0; trail < 5; ++trail)
            for (int stop = 0; stop < 30; ++stop) {
                const double e = c.x() + stop * 4 + jitter(rng), n = c.y() + trail * 18 + jitter(rng);
                for (int k = 0; k < 3; ++k)
                    m.stem.push_back(PlacedStem(1, e + 0.3 * k, n));
            }
    Finish(m);
    return m;
}

double Figure(const TMachine& m, const TAreaOptions& o) { return CountAreaOnTiles(m, o, AreaCountScale(o)).harvested; }

} // namespace

class AreaUnion : public ChildFixture {};

// A real file, through the window's refresh and its count.
TEST_F(AreaUnion, RealFileIsWithinFivePercentOfTheUnion)
{
    for (const char* name : {"HPR_V0300_SampleB_020125_20210211.hpr", "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"}) {
        auto form = Open(DataFile(name));
        ASSERT_TRUE(form->creationError.isEmpty()) << name;
        const TAreaOptions o = form->AreaOptions();
        const double exact = UnionSquareMetres(form->machine, o);
        ASSERT_GT(exact, 100) << name;
        const double counted = Figure(form->machine, o);
        EXPECT_NEAR(counted, exact, 0.05 * exact) << name;
        // The tab shows that count.
        EXPECT_DOUBLE_EQ(form->machine.areal.berAreal, AreaHectares(counted)) << name;
        EXPECT_TRUE(form->lblBerAreal->text().contains(HectareText(AreaHectares(counted)) + QStringLiteral(" ha")));
        // Another radius redraws; the recount is that of the new radius.
        form->TrackBar1->setValue(9);
        form->btnBerArealClick();
        const double wider = Figure(form->machine, form->AreaOptions());
        EXPECT_GT(wider, counted) << name;
        EXPECT_DOUBLE_EQ(form->machine.areal.berAreal, AreaHectares(wider)) << name;
    }
}

// Radius, width and distance of the tab (the width twice the radius) on a
// generated object of some 4 x 3 km, and on the same patches 4 times as far
// apart and shifted by parts of a metre (past 8 km, where the picture has
// less than 0.1 pixel a metre): each
// within 5 % of the union, the two within 2 % of each other.
TEST_F(AreaUnion, LargeAndSpreadObjectsAgreeWithTheUnionAndEachOther)
{
    std::vector<QPointF> near, far;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const QPointF offset(i * 1000.0 + 137 * j, j * 1000.0 + 91 * i);
            near.push_back(QPointF(kE0, kN0) + offset);
            far.push_back(QPointF(kE0, kN0) + 4 * offset + QPointF(0.31 * i + 0.17, 0.43 * j + 0.29));
        }
    const TMachine compact = Patches(near, 7), spread = Patches(far, 7);
    ASSERT_GT(spread.maxY - spread.minY, 8000);
    struct Case {
        int radius, distance;
    } cases[] = {{5, 24}, {2, 10}, {10, 30}, {1, 30}};
    for (const Case& c : cases) {
        TAreaOptions o;
        o.radius = c.radius;
        o.width = 2 * c.radius;
        o.distance = c.distance;
        const double exact = UnionSquareMetres(compact, o, c.radius < 3 ? 12 : 6);
        const double a = Figure(compact, o), b = Figure(spread, o);
        EXPECT_NEAR(a, exact, 0.05 * exact) << c.radius << " m, " << c.distance << " m";
        EXPECT_NEAR(b, exact, 0.05 * exact) << c.radius; // the patches lie apart in both
        EXPECT_NEAR(a, b, 0.02 * a) << c.radius;
    }
    // The tab of a window over each: its estimate is that count.
    TAreaOptions o;
    const double exact = UnionSquareMetres(compact, o, 6) / 10000;
    double shown[2] = {};
    for (int k = 0; k < 2; ++k) {
        TChildForm f;
        f.machine = k == 0 ? compact : spread;
        SetUpMaps(f);
        f.RedrawArea();
        f.CalcArealFromImage();
        shown[k] = f.machine.areal.berAreal;
        EXPECT_NEAR(shown[k], exact, 0.05 * exact) << k;
    }
    EXPECT_NEAR(shown[0], shown[1], 0.02 * shown[0]);
}

// The picture the user sees decides nothing but the island colours: the
// harvested figure of a window stays when its picture is drawn at another
// scale, and a white island clicked to impediment counts its own ground.
TEST_F(AreaUnion, IslandsCountTheirGroundBesideTheHarvest)
{
    // A ring of stems round an empty middle of about 40 x 40 m.
    TMachine m;
    for (int k = 0; k <= 20; ++k)
        for (const QPointF& p : {QPointF(4.0 * k, 0), QPointF(4.0 * k, 80), QPointF(0, 4.0 * k), QPointF(80, 4.0 * k)})
            m.stem.push_back(PlacedStem(1, kE0 + p.x(), kN0 + p.y()));
    Finish(m);
    TAreaOptions o;
    const TAreaGeometry g = GeometryFor(m);
    QImage picture = DrawAreaPicture(m, g, o);
    const TAreaSquareMetres plain = CountAreaOnTiles(m, o, AreaCountScale(o), &picture, &g);
    EXPECT_NEAR(plain.harvested, UnionSquareMetres(m, o), 0.02 * plain.harvested);
    EXPECT_EQ(plain.treated + plain.impediment + plain.nature, 0);

    ASSERT_TRUE(AreaClick(picture, g.toPixel(kE0 + 40, kN0 + 40).toPoint()));
    ASSERT_TRUE(AreaClick(picture, g.toPixel(kE0 + 40, kN0 + 40).toPoint())); // sky blue, then maroon
    const TAreaSquareMetres clicked = CountAreaOnTiles(m, o, AreaCountScale(o), &picture, &g);
    EXPECT_DOUBLE_EQ(clicked.harvested, plain.harvested);
    // The islands found in one pass: their runs hold every island pixel and
    // count as the picture looked up by the count itself.
    const TAreaIslands islands = FindAreaIslands(picture);
    std::int64_t inRuns = 0;
    for (const TAreaIslands::TRun& r : islands.runs) {
        EXPECT_EQ(r.kind, 2);
        for (int x = r.x0; x <= r.x1; ++x)
            EXPECT_EQ(picture.pixel(x, r.y) | 0xFF000000u, kAreaMaroon);
        inRuns += r.x1 - r.x0 + 1;
    }
    const TAreaCounts pixels = CountAreaPixels(picture);
    EXPECT_EQ(inRuns, pixels.treated + pixels.impediment + pixels.nature);
    const TAreaSquareMetres given = CountAreaOnTiles(m, o, AreaCountScale(o), &picture, &g, kAreaTileSide, &islands);
    EXPECT_DOUBLE_EQ(given.impediment, clicked.impediment);
    EXPECT_DOUBLE_EQ(given.harvested, clicked.harvested);
    EXPECT_EQ(clicked.treated, 0);
    // Harvest and island together cover the square out to the ring's outer
    // edge (rounded by the corner discs).
    const double filled = 90.0 * 90.0 - 4 * (25 - 25 * M_PI / 4);
    EXPECT_NEAR(clicked.impediment, filled - UnionSquareMetres(m, o), 0.03 * (filled - clicked.harvested));
    EXPECT_GT(clicked.impediment, 2000);
}
