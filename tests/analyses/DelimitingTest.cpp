// The delimiting selection as functions over an aggregate: first colours,
// rectangles, reset, stems without coordinates, stem-key lists, borders,
// the copy into the working set, the spread check and the StemNumber report.
#include "analyses/Delimiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace stemlyx;

namespace {

TStem MakeStem(std::int64_t key, int spGrKey, double north, double east, int dbh = 200)
{
    TStem s;
    s.stemKey = key;
    s.stemNumber = key;
    s.spGrKey = spGrKey;
    s.dbh = dbh;
    s.m3sub = 0.1 * double(key);
    s.stemCoord.SW99X = north;
    s.stemCoord.SW99Y = east;
    s.stemCoord.lat = north > 0 ? 58.0 + north / 1e6 : 0;
    s.stemCoord.long_ = east > 0 ? 15.0 + east / 1e6 : 0;
    s.stemCoord.RT90X = int(north) + 1;
    s.stemCoord.RT90Y = int(east) + 1;
    return s;
}

// Processed stems in order, then the felled ones appended to the felling
// order after them.
TMachine MakeAggregate(std::vector<TStem> processed, std::vector<TStem> felled = {})
{
    TMachine m;
    m.stem = std::move(processed);
    m.felledStem = std::move(felled);
    for (std::size_t i = 0; i < m.stem.size(); ++i)
        m.stemNumArr.push_back(int(i));
    for (std::size_t i = 0; i < m.felledStem.size(); ++i)
        m.stemNumArr.push_back(FelledEntry(int(i)));
    m.refDiamHeight = {130, 0, 0, 0};
    return m;
}

const QHash<int, int> kDict{{11, 0}, {12, 1}, {13, 2}, {14, 3}};

std::vector<bool> Flags(const TDelimitSelection& s)
{
    std::vector<bool> out;
    for (int i = 0; i < s.size(); ++i)
        out.push_back(s.isSelected(i));
    return out;
}

} // namespace

TEST(DelimitSelectionTest, FirstDrawingColoursBySpeciesAndLeavesUnpositionedStemsOut)
{
    const TMachine a = MakeAggregate({MakeStem(1, 11, 100, 200), MakeStem(2, 12, 110, 210), MakeStem(3, 13, 120, 220),
                                      MakeStem(4, 14, 130, 230), MakeStem(5, 99, 140, 240),
                                      MakeStem(6, 11, 150, 250, 0), MakeStem(7, 12, 0, 0)},
                                     {MakeStem(8, 13, 160, 260)});
    const TDelimitSelection with = InitialDelimitSelection(a, kDict, true);
    ASSERT_EQ(with.size(), 8);
    const std::uint32_t expected[] = {kDelimitLime, kDelimitRed,  kDelimitBlue, kDelimitYellow,
                                      kDelimitYellow, kDelimitYellow, kDelimitRed, kDelimitBlue};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(with.pointColor(i), expected[i]) << i;

    const TDelimitSelection without = InitialDelimitSelection(a, kDict, false);
    EXPECT_EQ(without.pointColor(6), kDelimitSilver);
    EXPECT_EQ(without.selectedCount(), 7);
}

TEST(DelimitSelectionTest, RectangleRemovesByBaseMachinePositionStrictlyInside)
{
    TStem tipInside = MakeStem(3, 11, 300, 300); // base outside, crane tip inside
    tipInside.stemCoordCraneTip = tipInside.stemCoord;
    tipInside.stemCoordCraneTip.lat = 58.1;
    tipInside.stemCoordCraneTip.SW99X = 150;
    tipInside.stemCoordCraneTip.SW99Y = 150;
    TStem tipOutside = MakeStem(4, 11, 150, 150); // base inside, crane tip outside
    tipOutside.stemCoordCraneTip = tipOutside.stemCoord;
    tipOutside.stemCoordCraneTip.lat = 58.1;
    tipOutside.stemCoordCraneTip.SW99X = 400;
    tipOutside.stemCoordCraneTip.SW99Y = 400;
    const TMachine a = MakeAggregate({MakeStem(1, 11, 150, 150), MakeStem(2, 12, 100, 150), tipInside, tipOutside},
                                     {MakeStem(5, 12, 160, 160)});
    TDelimitSelection sel = InitialDelimitSelection(a, kDict, true);

    // A click: an empty rectangle holds nothing.
    EXPECT_EQ(DeselectRectangle(sel, a, QRectF(QPointF(150, 150), QPointF(150, 150))), 0);
    EXPECT_EQ(sel.selectedCount(), 5);

    // Easting 100..200, northing 100..200: stem 2 lies on the edge and stays.
    EXPECT_EQ(DeselectRectangle(sel, a, QRectF(QPointF(200, 200), QPointF(100, 100))), 3);
    EXPECT_EQ(Flags(sel), (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(sel.pointColor(0), kDelimitSilver);
    EXPECT_EQ(sel.pointColor(1), kDelimitRed);

    // A selection of another length is left alone.
    TDelimitSelection other;
    other.selected.assign(2, 1);
    other.color.assign(2, kDelimitLime);
    EXPECT_EQ(DeselectRectangle(other, a, QRectF(0, 0, 1000, 1000)), 0);
    EXPECT_EQ(other.selectedCount(), 2);
}

TEST(DelimitSelectionTest, ResetAndMissingCoordinatesRecolourFromTheStem)
{
    const TMachine a = MakeAggregate({MakeStem(1, 11, 100, 100, 0), MakeStem(2, 12, 0, 0), MakeStem(3, 13, 120, 120)});
    TDelimitSelection sel = InitialDelimitSelection(a, kDict, false);
    EXPECT_EQ(sel.pointColor(0), kDelimitYellow); // dbh below 1 at the first drawing
    DeselectRectangle(sel, a, QRectF(0, 0, 1000, 1000));
    EXPECT_EQ(sel.selectedCount(), 0);

    ResetDelimitSelection(sel, a, kDict, false);
    EXPECT_EQ(sel.pointColor(0), kDelimitLime); // reset colours by species alone
    EXPECT_EQ(sel.pointColor(1), kDelimitSilver);
    EXPECT_EQ(sel.pointColor(2), kDelimitBlue);

    DeselectRectangle(sel, a, QRectF(0, 0, 1000, 1000));
    IncludeMissingCoordinates(sel, a, kDict, true);
    EXPECT_EQ(Flags(sel), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(sel.pointColor(1), kDelimitRed);
    IncludeMissingCoordinates(sel, a, kDict, false);
    EXPECT_EQ(sel.selectedCount(), 0);
}

TEST(DelimitSelectionTest, StemKeyListsSelectListedStemsWith64BitKeys)
{
    const std::int64_t big = (std::int64_t(1) << 31) + 5;
    const TMachine a = MakeAggregate({MakeStem(1, 11, 100, 100), MakeStem(big, 12, 0, 0), MakeStem(3, 13, 120, 120)},
                                     {MakeStem(4, 14, 130, 130)});
    TDelimitSelection sel = InitialDelimitSelection(a, kDict, false);
    SelectStemKeys(sel, a, kDict, {QStringLiteral(" 2147483653 "), QStringLiteral("4"), QStringLiteral("3x"),
                                   QStringLiteral(""), QStringLiteral("1.0")});
    EXPECT_EQ(Flags(sel), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(sel.pointColor(1), kDelimitRed); // listed although it has no position

    SelectStemKeys(sel, a, kDict, {QStringLiteral("777")});
    EXPECT_EQ(sel.selectedCount(), 0);
}

TEST(DelimitSelectionTest, PointInPolygonUsesNonZeroWinding)
{
    const QVector<QPoint> square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // A star drawn in one stroke: its centre is wound twice (even-odd would
    // call it outside).
    const QVector<QPoint> star{{50, 100}, {79, 10}, {2, 65}, {98, 65}, {21, 10}};
    struct Case {
        const QVector<QPoint>* poly;
        int x, y;
        bool inside;
    } cases[] = {
        {&square, 5, 5, true},   {&square, 15, 5, false}, {&square, -1, 5, false},
        {&square, 5, 11, false}, {&star, 50, 50, true},   {&star, 50, 95, true},
        {&star, 5, 95, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(c.x, c.y, *c.poly), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(PointInPolygon(0, 0, TBorderRing{}));
    EXPECT_FALSE(PointInPolygon(0, 0, TBorderShape{}));
    // Grid metres do not overflow.
    const QVector<QPoint> far{{6500000, 500000}, {6500000, 501000}, {6501000, 501000}, {6501000, 500000}};
    EXPECT_TRUE(PointInPolygon(6500500, 500500, far));
}

TEST(DelimitSelectionTest, BorderSelectsByDrawnPositionAndReselectsRemovedStems)
{
    TStem tip = MakeStem(3, 12, 500, 500); // base outside, crane tip inside
    tip.stemCoordCraneTip = tip.stemCoord;
    tip.stemCoordCraneTip.lat = 58.1;
    tip.stemCoordCraneTip.SW99X = 50;
    tip.stemCoordCraneTip.SW99Y = 50;
    const TMachine a = MakeAggregate({MakeStem(1, 11, 40, 40), MakeStem(2, 12, 200, 200), tip, MakeStem(4, 13, 0, 0)});
    const QVector<QPoint> border{{0, 0}, {0, 100}, {100, 100}, {100, 0}}; // (northing, easting)
    TDelimitSelection sel = InitialDelimitSelection(a, kDict, false);
    DeselectRectangle(sel, a, QRectF(0, 0, 1000, 1000));
    SelectPolygon(sel, a, kDict, false, {border});
    EXPECT_EQ(Flags(sel), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(sel.pointColor(2), kDelimitRed);
    // With stems without coordinates included they are tested too, at (0, 0).
    SelectPolygon(sel, a, kDict, true, {TBorderRing{{-10, -10}, {-10, 100}, {100, 100}, {100, -10}}});
    EXPECT_TRUE(sel.isSelected(3));
}

TEST(DelimitCopyTest, SelectedStemsInFellingOrderWithExtentAndMissingCounts)
{
    TStem noPos = MakeStem(3, 12, 0, 0);
    noPos.mth = true;
    const TMachine a =
        MakeAggregate({MakeStem(1, 11, 6500100.4, 500200.6), MakeStem(2, 12, 6500050, 500300), noPos, MakeStem(4, 13, 0, 0)},
                      {MakeStem(5, 11, 6500300, 500100), MakeStem(6, 11, 6500400, 500400)});
    TDelimitSelection sel = InitialDelimitSelection(a, kDict, true);
    sel.selected[1] = 0; // processed stem 2
    sel.selected[5] = 0; // felled stem 6
    TMachine m, from = a;
    const TDelimitCopy took = TakeDelimitSelection(from, sel, m);
    EXPECT_EQ(took.processed, 3);
    EXPECT_EQ(took.felled, 1);
    ASSERT_EQ(m.stem.size(), 3u);
    EXPECT_EQ(m.stem[0].stemKey, 1);
    EXPECT_EQ(m.stem[1].stemKey, 3);
    EXPECT_EQ(m.stem[2].stemKey, 4);
    ASSERT_EQ(m.felledStem.size(), 1u);
    EXPECT_EQ(m.felledStem[0].stemKey, 5);
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, 1, 2, FelledEntry(0)}));
    EXPECT_EQ(m.minX, 6500100);
    EXPECT_EQ(m.maxX, 6500300);
    EXPECT_EQ(m.minY, 500100);
    EXPECT_EQ(m.maxY, 500201);
    EXPECT_EQ(m.minRT90X, 6500101);
    EXPECT_EQ(m.minRT90Y, 500101);
    EXPECT_EQ(m.missingCoord[0], 1);
    EXPECT_EQ(m.missingCoord[1], 1);
    EXPECT_EQ(m.refDiamHeight, a.refDiamHeight);

    // Felled stems only.
    for (int i = 0; i < 4; ++i)
        sel.selected[std::size_t(i)] = 0;
    from = a;
    const TDelimitCopy felledOnly = TakeDelimitSelection(from, sel, m);
    EXPECT_EQ(felledOnly.processed, 0);
    EXPECT_EQ(felledOnly.felled, 1);
    EXPECT_TRUE(m.stem.empty());

    // A selection of another length takes nothing.
    TDelimitSelection wrong;
    from = a;
    const TDelimitCopy none = TakeDelimitSelection(from, wrong, m);
    EXPECT_EQ(none.processed + none.felled, 0);
    EXPECT_TRUE(m.stemNumArr.empty());
}

// The confirmation moves the stems: each selected one whole and in felling
// order, also when that order is not the storage order or names a stem
// twice; every third entry left out, so that the kept stems move within the
// storage. The aggregate keeps its felling order only.
TEST(DelimitCopyTest, ManyStemsAreTakenWholeAndInOrder)
{
    for (const int count : {7, 100, 3074, 10001}) {
        for (const bool shuffled : {false, true}) {
            SCOPED_TRACE(testing::Message() << count << (shuffled ? " shuffled" : ""));
            std::vector<TStem> processed, felled;
            for (int i = 0; i < count; ++i) {
                TStem s = MakeStem(i + 1, 11 + i % 3, 6500000 + i, 500000 + i);
                s.harvDate = QStringLiteral("2024-05-%1").arg(1 + i % 28);
                s.log.resize(std::size_t(1 + i % 4));
                s.log.back().logKey = i;
                s.diaVector.assign(std::size_t(i % 5), i);
                if (i % 4 == 1)
                    s.joinedKeys = {900000 + i, 910000 + i};
                processed.push_back(s);
                if (i % 7 == 0)
                    felled.push_back(MakeStem(100000 + i, 11, 6500000 + i, 500000));
            }
            TMachine a = MakeAggregate(processed, felled);
            if (shuffled) {
                std::reverse(a.stemNumArr.begin(), a.stemNumArr.end());
                a.stemNumArr.push_back(a.stemNumArr[1]);
            }
            TDelimitSelection sel = InitialDelimitSelection(a, kDict, true);
            for (std::size_t i = 0; i < sel.selected.size(); i += 3)
                sel.selected[i] = 0;
            TMachine m;
            m.stem.resize(3); // a window's earlier working set is replaced
            TMachine from = a;
            const TDelimitCopy took = TakeDelimitSelection(from, sel, m);
            EXPECT_GT(took.processed, count / 2);
            ASSERT_EQ(std::size_t(took.processed), m.stem.size());
            ASSERT_EQ(std::size_t(took.felled), m.felledStem.size());
            std::size_t p = 0, f = 0;
            std::vector<std::int64_t> keys;
            for (std::size_t i = 0; i < sel.selected.size(); ++i) {
                if (!sel.selected[i])
                    continue;
                const TStem& was = *StemOfEntry(a, a.stemNumArr[i]);
                keys.push_back(was.stemKey);
                const bool isFelled = IsFelledEntry(a.stemNumArr[i]);
                const TStem& to = isFelled ? m.felledStem[f++] : m.stem[p++];
                ASSERT_EQ(to.stemKey, was.stemKey) << "entry " << i;
                EXPECT_EQ(to.harvDate, was.harvDate);
                EXPECT_EQ(to.diaVector, was.diaVector);
                EXPECT_EQ(to.joinedKeys, was.joinedKeys);
                ASSERT_EQ(to.log.size(), was.log.size());
                if (!was.log.empty()) {
                    EXPECT_EQ(to.log.back().logKey, was.log.back().logKey);
                }
            }
            EXPECT_EQ(p, m.stem.size());
            EXPECT_EQ(f, m.felledStem.size());
            ASSERT_EQ(m.stemNumArr.size(), p + f);
            for (std::size_t k = 0; k < m.stemNumArr.size(); ++k) {
                const TStem* st = StemOfEntry(m, m.stemNumArr[k]);
                ASSERT_NE(st, nullptr) << k;
                EXPECT_EQ(st->stemKey, keys[k]) << k;
            }
            EXPECT_TRUE(from.stem.empty());
            EXPECT_TRUE(from.felledStem.empty());
            EXPECT_EQ(from.stemNumArr, a.stemNumArr);
        }
    }
}

TEST(DelimitSpreadTest, OnlyJumpsFromAPreviousPositionedStemAreSuspect)
{
    TStem first = MakeStem(1, 11, 100, 100);
    TStem none = MakeStem(2, 11, 0, 0); // no position: never compared, never a reference
    TStem near = MakeStem(3, 11, 110, 110);
    TStem far = MakeStem(4, 11, 120, 120);
    far.stemCoord.lat = 60.5;
    TStem back = MakeStem(5, 11, 130, 130);
    const TMachine a = MakeAggregate({first, none, near, far, back});
    const TDelimitSpread s = DelimitCoordinateSpread(a);
    EXPECT_EQ(s.suspectKeys, QStringLiteral("4, 5, "));
    EXPECT_NEAR(s.spread, 60.5 - 58.0001, 1e-4);
    const QStringList lines = DelimitSpreadLines(s);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Extreme coordinate interval"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(" Max Lat: \r60.5")));
    EXPECT_EQ(lines[5], QStringLiteral(" Probably erros related to the following StemKeys: 4, 5, "));

    // The first positioned stem is never listed, even after unpositioned ones.
    const TDelimitSpread lone = DelimitCoordinateSpread(MakeAggregate({none, far}));
    EXPECT_TRUE(lone.suspectKeys.isEmpty());
    EXPECT_EQ(lone.spread, 0);
}

TEST(DelimitSpreadTest, ACraneTipOffTheEarthIsNoPosition)
{
    // The crane tip of stem 2 reads latitude 95 and has no grid position:
    // the stem is drawn and counted at its base position.
    TStem first = MakeStem(1, 11, 100, 100);
    TStem tip = MakeStem(2, 11, 110, 110);
    tip.stemCoordCraneTip.lat = 95;
    tip.stemCoordCraneTip.long_ = 15;
    TStem beyond = MakeStem(3, 11, 120, 120);
    beyond.stemCoordCraneTip.lat = 58.0002;
    beyond.stemCoordCraneTip.long_ = 400;
    const TMachine a = MakeAggregate({first, tip, beyond});
    for (const TStem& s : a.stem)
        EXPECT_EQ(&DelimitDrawnPosition(s), &s.stemCoord) << s.stemKey;
    const TDelimitSpread s = DelimitCoordinateSpread(a);
    EXPECT_LT(s.spread, 0.001);
    EXPECT_TRUE(s.suspectKeys.isEmpty());
    // A crane tip on the earth is drawn.
    TStem placed = MakeStem(4, 11, 130, 130);
    placed.stemCoordCraneTip = MakeStem(4, 11, 131, 131).stemCoord;
    EXPECT_EQ(&DelimitDrawnPosition(placed), &placed.stemCoordCraneTip);
}

TEST(StemNumberReportTest, RangeMissingCountAndCappedList)
{
    TMachine m = MakeAggregate({MakeStem(1, 11, 1, 1), MakeStem(2, 11, 1, 1), MakeStem(5, 11, 1, 1)});
    EXPECT_EQ(StemNumberReport(m), (QStringList{QString(), QStringLiteral("First and last StemNumber: 1 - 5"),
                                                QStringLiteral(" No of missing StemNumbers: 2"),
                                                QStringLiteral(" Missing StemNumbers: \r3, 4, "),
                                                QStringLiteral(" Some of missing StemNumbers due to merger!")}));

    m.stem[2].stemNumber = 3;
    EXPECT_EQ(StemNumberReport(m).size(), 2);

    // Numbers of two machines far apart: the list stops, the count is whole.
    m.stem[2].stemNumber = 4000000001LL;
    const QStringList far = StemNumberReport(m, 1000);
    ASSERT_EQ(far.size(), 5);
    EXPECT_EQ(far[2], QStringLiteral(" No of missing StemNumbers: 3999999998"));
    EXPECT_EQ(far[3].count(QStringLiteral(", ")), 1000);
    EXPECT_TRUE(far[3].startsWith(QStringLiteral(" Missing StemNumbers: \r3, 4, 5, ")));
    EXPECT_TRUE(far[3].endsWith(QStringLiteral("... (3999998998 more)")));

    EXPECT_TRUE(StemNumberReport(TMachine{}).isEmpty());
}

// The rectangles through the grid take exactly the points a look at every
// point takes: points on cell borders and rectangle edges, points far off
// (one stem 1000 km away), rectangles inside one cell, over every cell and
// far wider than the points.
TEST(DelimitSelectionTest, GridRectanglesTakeWhatAScanTakes)
{
    std::vector<TStem> stems;
    std::uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 600; ++i)
        stems.push_back(MakeStem(i + 1, 11 + i % 3, 6500000 + double(next() % 4000) + (i % 4 ? 0.5 : 0),
                                 500000 + double(next() % 4000)));
    stems.push_back(MakeStem(601, 11, 7500000, 1500000));
    stems.push_back(MakeStem(602, 11, 6500020, 500040)); // on cell borders
    stems.push_back(MakeStem(603, 11, 0, 0));             // no position
    const TMachine a = MakeAggregate(stems, {MakeStem(700, 12, 6501000, 501000)});
    const QRectF rects[] = {
        QRectF(QPointF(500040, 6500020), QPointF(500060, 6500040)), // edges through a point
        QRectF(QPointF(500000, 6500000), QPointF(504000, 6504000)),
        QRectF(QPointF(501003.5, 6501001), QPointF(501007, 6501009)), // inside one cell
        QRectF(QPointF(-1e7, -1e7), QPointF(1e8, 1e8)),               // far wider than the points
        QRectF(QPointF(502000, 6502500), QPointF(501000, 6500500)),   // drawn backwards
        QRectF(QPointF(1499990, 7499990), QPointF(1500010, 7500010)), // the far stem
        QRectF(QPointF(-5, -5), QPointF(5, 5)),                       // around the stems without a position
    };
    for (const QRectF& r : rects) {
        TDelimitSelection indexed = InitialDelimitSelection(a, kDict, true);
        TDelimitSelection scanned = indexed;
        scanned.basePositions.clear(); // no grid: every point is looked at
        scanned.indexed = nullptr;
        const int byGrid = DeselectRectangle(indexed, a, r);
        const int byScan = DeselectRectangle(scanned, a, r);
        EXPECT_EQ(byGrid, byScan) << r.x() << "," << r.y();
        EXPECT_EQ(Flags(indexed), Flags(scanned)) << r.x() << "," << r.y();
    }
    // A second rectangle counts only the points it deselects now.
    TDelimitSelection sel = InitialDelimitSelection(a, kDict, true);
    const int first = DeselectRectangle(sel, a, rects[1]);
    EXPECT_GT(first, 100);
    EXPECT_EQ(DeselectRectangle(sel, a, rects[1]), 0);
}

// The border's edge bands give the answers of the ring-by-ring test, for
// every point of a grid over and around star, square, spiral-like and
// many-vertex borders, alone and as rings of one shape (holes, islands,
// rings touching the same bands).
TEST(DelimitSelectionTest, PolygonIndexAnswersAsTheRingTest)
{
    QVector<QPoint> ring;
    for (int k = 0; k < 400; ++k) {
        const double t = k * 2 * M_PI / 400, rad = 300 + 120 * std::sin(7 * t);
        ring.push_back(QPoint(int(6500500 + rad * std::cos(t)), int(500500 + rad * std::sin(t))));
    }
    QVector<QPoint> hole; // inside the wavy ring, wound the other way
    for (int k = 0; k < 40; ++k) {
        const double t = -k * 2 * M_PI / 40;
        hole.push_back(QPoint(int(6500500 + 100 * std::cos(t)), int(500500 + 100 * std::sin(t))));
    }
    const QVector<QPoint> island{{6500470, 500470}, {6500470, 500530}, {6500530, 500530}, {6500530, 500470}};
    const QVector<QPoint> beside{{6501000, 500400}, {6501000, 500600}, {6501100, 500600}, {6501100, 500400}};
    const QVector<QPoint> star{{50, 100}, {79, 10}, {2, 65}, {98, 65}, {21, 10}};
    const QVector<QPoint> square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const TBorderShape shapes[] = {
        {star},
        {square},
        {{{0, 0}, {100, 0}, {100, 100}, {20, 100}, {20, 20}, {80, 20}, {80, 80}, {40, 80}, {40, 40}, {60, 40}}},
        {ring},
        {ring, hole},
        {ring, hole, island},
        {ring, hole, island, beside},
        {star, square},
        {{{5, 5}}},
        {{}, square, {}},
        {},
    };
    for (const TBorderShape& shape : shapes) {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        bool first = true;
        for (const TBorderRing& p : shape)
            for (const QPoint& q : p) {
                if (first)
                    x0 = x1 = q.x(), y0 = y1 = q.y(), first = false;
                x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
                y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
            }
        const TPolygonIndex index(shape);
        const int stepX = std::max(1, (x1 - x0) / 80), stepY = std::max(1, (y1 - y0) / 80);
        int inside = 0;
        for (int x = x0 - 3 * stepX; x <= x1 + 3 * stepX; x += stepX)
            for (int y = y0 - 3 * stepY; y <= y1 + 3 * stepY; y += stepY) {
                bool want = false;
                for (const TBorderRing& p : shape)
                    want ^= PointInPolygon(x, y, p);
                EXPECT_EQ(PointInPolygon(x, y, shape), want);
                inside += want;
                ASSERT_EQ(index.contains(x, y), want) << x << "," << y << " of " << shape.size() << " rings";
            }
        if (!shape.isEmpty() && shape.back().size() > 2) {
            EXPECT_GT(inside, 0);
        }
    }
    // A point in the hole is outside, in the island inside again.
    const TBorderShape holed{ring, hole, island};
    EXPECT_TRUE(PointInPolygon(6500500 + 250, 500500, holed));
    EXPECT_FALSE(PointInPolygon(6500500 + 60, 500500, holed));
    EXPECT_TRUE(PointInPolygon(6500500, 500500, holed));
    EXPECT_EQ(TPolygonIndex(holed).contains(6500500 + 60, 500500), false);
}
