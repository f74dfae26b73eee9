#include "ForestFixture.h"

#include "core/CoordTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace stemlyx;
using stemlyx::testing::ForestFixture;

namespace {

QStringList Row(const TGridCells& g, int row, int first = 1)
{
    QStringList r;
    for (int c = first; c < g.cols; ++c)
        r << g.cell(c, row);
    return r;
}

TLog Log(int prodKey, int top, double sub, double sob)
{
    TLog l;
    l.prodKey = prodKey;
    l.diamTopUb = top;
    l.m3sub = sub;
    l.m3sob = sob;
    return l;
}

} // namespace

TEST(RemovalSummary, FixtureValuesPerSpecies)
{
    ForestFixture f;
    const TRemovalSummary r = ComputeRemovalSummary(f.m, f.keys, f.Options());
    const TGridCells& g = r.cells;
    ASSERT_EQ(g.cols, 4);
    ASSERT_EQ(g.rows, 12);
    EXPECT_EQ(Row(g, 0), QStringList({"Totalt", "A", "B"}));
    EXPECT_EQ(Row(g, 1), QStringList({"3", "2", "1"}));
    EXPECT_EQ(Row(g, 2), QStringList({"1.2", "0.8", "0.3"}));
    EXPECT_EQ(Row(g, 3), QStringList({"0.39", "0.42", "0.33"}));
    // Residues weighted by the species factors 1.0 and 0.5; the total is the weighted sum.
    EXPECT_EQ(Row(g, 4), QStringList({"0.5", "0.3", "0.2"}));
    // Stumps only above the 250 mm limit.
    EXPECT_EQ(Row(g, 5), QStringList({"0.1", "0.1", "0"}));
    EXPECT_EQ(Row(g, 8), QStringList({"263", "269", "250"}));
    EXPECT_EQ(Row(g, 9), QStringList({"20.5", "20.8", "20"}));
    EXPECT_EQ(g.cell(0, 2), "Stamvolym (m3fub)");
    EXPECT_EQ(g.cell(0, 10), "SI");
    EXPECT_TRUE(g.cell(1, 10).isEmpty());
}

TEST(RemovalSummary, PercentAndPerHectare)
{
    ForestFixture f;
    TRemovalOptions o = f.Options();
    o.percent = true;
    TGridCells g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(Row(g, 1), QStringList({"3", "67", "33"}));
    EXPECT_EQ(Row(g, 2), QStringList({"1.2", "72", "28"}));
    // No defect wood: the base is 0, the species cells are empty, never "nan".
    EXPECT_EQ(Row(g, 6), QStringList({"0", "", ""}));

    o.percent = false;
    o.perHectare = true;
    f.m.areal.areal = 2;
    g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(g.cell(1, 1), "2");      // 1.5 stems per ha, half to even
    EXPECT_EQ(g.cell(1, 2), "0.6");    // 1.17 / 2
    EXPECT_EQ(g.cell(1, 3), "0.39");   // mean stem not divided
    EXPECT_EQ(g.cell(1, 8), "263");

    f.m.areal.areal = 0;  // no area: nothing divided
    g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(g.cell(1, 1), "3");
}

TEST(RemovalSummary, ResidueFactorOutsideTheListOrNegativeCountsAsNone)
{
    ForestFixture f;
    f.m.inhamtArr = {-1.0};  // A: no factor named; B: beyond the list
    const TGridCells g = ComputeRemovalSummary(f.m, f.keys, f.Options()).cells;
    EXPECT_EQ(Row(g, 4), QStringList({"0.7", "0.3", "0.4"}));
}

TEST(RemovalSummary, EmptySpeciesAndUnknownKeys)
{
    ForestFixture f;
    TSpGrDef c;
    c.spGrName = "C";
    f.m.spGrDef.push_back(c);
    f.m.stem.push_back(ForestFixture::Stem(99, 400, 25, 1, 1.2, 0, 0));  // key not in the dictionary
    TRemovalOptions o = f.Options();
    o.percent = true;
    const TGridCells g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(g.cell(1, 1), "4");      // counted in the total only
    EXPECT_EQ(g.cell(4, 1), "0");      // C has no stems
    EXPECT_EQ(g.cell(4, 3), "");       // its mean-stem base is 0
    for (const QString& t : g.text) {
        EXPECT_FALSE(t.contains("nan", Qt::CaseInsensitive));
        EXPECT_FALSE(t.contains("inf", Qt::CaseInsensitive));
    }
}

TEST(RemovalSummary, DefectWoodByTopLimitAndProductSet)
{
    ForestFixture f;
    f.m.faultyKeys.include(0);  // product key 7
    f.m.stem[0].log = {Log(7, 151, 0.10, 0.12), Log(7, 150, 0.05, 0.06), Log(8, 200, 0.04, 0.05)};
    f.m.stem[2].log = {Log(8, 300, 0.2, 0.25), Log(7, 180, 0.03, 0.04)};
    TRemovalOptions o = f.Options();
    TGridCells g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    // Only the 151 mm log of product 7 (butt log of stem 1) and the 180 mm log of stem 3.
    EXPECT_EQ(Row(g, 6), QStringList({"0.1", "0.1", "0"}));
    EXPECT_EQ(Row(g, 7), QStringList({"0.1", "0.1", "0"}));
    o.defectTopLimit = 0;
    o.unitIndex = 2;  // m3sk sums the over-bark volume and names m3fpb
    g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(g.cell(1, 6), "0.2");  // 0.12 + 0.06 + 0.04
    EXPECT_EQ(g.cell(0, 6), "Stamfelsved (m3fpb)");
    EXPECT_EQ(g.cell(0, 2), "Stamvolym (m3sk)");

    const TRemovalCharts c = ComputeRemovalCharts(f.m, f.keys, f.Options());
    int flagged = 0;
    for (const auto& fl : c.logFlags)
        flagged += fl.stemdef ? 1 : 0;
    EXPECT_EQ(flagged, 2);
    EXPECT_DOUBLE_EQ(c.classes[10].defectSub, 0.10);
    EXPECT_DOUBLE_EQ(c.classes[12].defectSob, 0.04);
}

TEST(RemovalSummary, EnglishLabels)
{
    ForestFixture f;
    TRemovalOptions o = f.Options();
    o.swedish = false;
    o.unitItems = {"m3sub", "m3sob", "m3sob tree"};
    const TGridCells g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(g.cell(1, 0), "Total");
    EXPECT_EQ(g.cell(0, 2), "Stem vol (m3sub)");
    EXPECT_EQ(g.cell(0, 11), "Dom H");
}

TEST(M3sk, TopVolumeAddedAndNotes)
{
    ForestFixture f;
    f.m.stamInfoIndex[6][0] = 3;
    f.m.stem[0].forestFuel.toppvolym = 0.0124;
    TM3skResult r = ComputeM3sk(f.m);
    EXPECT_TRUE(r.hasTopVolume);
    EXPECT_DOUBLE_EQ(r.m3sk[0], 0.262);
    EXPECT_DOUBLE_EQ(r.m3sk[1], 0.74);
    EXPECT_TRUE(r.note.isEmpty());

    f.m.stem[0].forestFuel.toppvolym = 0;
    f.m.stem[1].m3sob = 0;
    f.m.stem[2].m3sob = 0;
    f.m.stem[2].mth = true;
    r = ComputeM3sk(f.m);
    EXPECT_FALSE(r.hasTopVolume);
    EXPECT_EQ(r.m3sk[1], 0.0);
    EXPECT_EQ(r.note, QString::fromUtf8(
                          "Volym m3sk har inte beräknats då toppvolym inte har lagts ut av Xylocalc på stamnivå.\r\n"
                          "1 enkelträdsupparbetade stammar saknar stamvolym fast på bark (påverkar även summeringar av m3sk).\r\n"
                          "1 flerträdsupparbetade stammar saknar stamvolym fast på bark (påverkar även summeringar av m3sk)."));
    f.m.stamInfoIndex[6][0] = -1;
    EXPECT_TRUE(ComputeM3sk(f.m).note.startsWith(
        QString::fromUtf8("Volym m3sk har inte beräknats då toppvolym inte har beställts från Xylocalc.")));
}

// Top volumes of the local completion, with no request of the module: m3sk is
// computed, so no note says it is missing; a stem without volume is still told.
TEST(M3sk, LocalTopVolumesWithoutRequestGiveNoMissingNote)
{
    ForestFixture f;
    f.m.stamInfoIndex[6][0] = -1;
    f.m.stamInfoIndex[6][1] = -1;
    f.m.stem[1].forestFuel.toppvolym = 0.02;
    TM3skResult r = ComputeM3sk(f.m);
    EXPECT_TRUE(r.hasTopVolume);
    EXPECT_DOUBLE_EQ(r.m3sk[1], 0.76);
    EXPECT_TRUE(r.note.isEmpty()) << r.note.toStdString();
    f.m.stem[2].m3sob = 0;
    r = ComputeM3sk(f.m);
    EXPECT_EQ(r.note, QString::fromUtf8("1 enkelträdsupparbetade stammar saknar stamvolym fast på bark "
                                        "(påverkar även summeringar av m3sk)."));
}

TEST(RemovalCharts, ClassesFiltersAndMaxima)
{
    ForestFixture f;
    f.m.stem.push_back(ForestFixture::Stem(12, 650, 31.2, 1.5, 1.8, 0, 0));
    f.m.stem.back().mth = true;
    TRemovalOptions o = f.Options();
    TRemovalCharts c = ComputeRemovalCharts(f.m, f.keys, o);
    const QList<QPointF> counts = c.series(1);
    ASSERT_EQ(counts.size(), 31);
    EXPECT_EQ(counts.front().x(), 1);
    EXPECT_EQ(counts.back().x(), 61);
    EXPECT_EQ(counts.back().y(), 1);  // 650 mm in the last class
    EXPECT_EQ(counts[10].y(), 1);
    EXPECT_EQ(counts[15].y(), 1);
    EXPECT_EQ(counts[12].y(), 1);
    EXPECT_EQ(counts[0].y(), 0);
    EXPECT_DOUBLE_EQ(c.series(0)[15].y(), 22.0);
    EXPECT_EQ(c.yMax(), (std::array<int, 3>{32, 1, 2}));

    o.speciesFilter = 1;  // A
    c = ComputeRemovalCharts(f.m, f.keys, o);
    EXPECT_EQ(c.series(1).back().y(), 0);
    EXPECT_EQ(c.series(1)[10].y(), 1);
    o.speciesFilter = 0;
    o.processCat = 1;  // single-tree only
    EXPECT_EQ(ComputeRemovalCharts(f.m, f.keys, o).series(1).back().y(), 0);
    o.processCat = 2;
    EXPECT_EQ(ComputeRemovalCharts(f.m, f.keys, o).series(1).back().y(), 1);
}

namespace {

// A stem's latitude and longitude with its grid position, as the reader sets
// them (none for a place off the earth).
void Place(TStemCoord& c, double lat, double lon)
{
    c.lat = lat;
    c.long_ = lon;
    c.SW99X = c.SW99Y = 0;
    if (IsGeodetic(lat, lon) && (lat != 0 || lon != 0))
        GeodeticToGrid(lat, lon, c.SW99X, c.SW99Y, GridSystem::SWEREF99);
}

} // namespace

TEST(RemovalCharts, JoinedStemsWithoutUsablePositionHaveNoDistance)
{
    struct Case {
        const char* what;
        double lat0, lon0, lat1, lon1;
        const char* distance;
    } cases[] = {
        {"both placed", 60.0, 15.0, 60.0001, 15.0, "11.1"},
        {"next at latitude 95", 60.0, 15.0, 95.0, 15.0, ""},
        {"next without coordinates", 60.0, 15.0, 0.0, 0.0, ""},
        {"this without coordinates", 0.0, 0.0, 60.0, 15.0, ""},
        {"next with NaN latitude", 60.0, 15.0, std::nan(""), 15.0, ""},
    };
    for (const Case& c : cases) {
        ForestFixture f;
        Place(f.m.stem[0].stemCoord, c.lat0, c.lon0);
        Place(f.m.stem[1].stemCoord, c.lat1, c.lon1);
        f.m.stem[0].joinHeight = 500;
        const std::vector<QStringList> rows = JoinedStemRows(f.m, f.keys, f.Options());
        ASSERT_EQ(rows.size(), 2u) << c.what;
        EXPECT_EQ(rows[1][4], c.distance) << c.what;
    }
}

TEST(RemovalCharts, JoinedStemsTimingLeavesMissingNeighboursEmpty)
{
    ForestFixture f;
    const char* times[] = {"2020-03-20T10:00:00", "2020-03-20T10:01:00", "2020-03-20T10:01:30"};
    for (int i = 0; i < 3; ++i) {
        f.m.stem[static_cast<size_t>(i)].harvDate = times[i];
        Place(f.m.stem[static_cast<size_t>(i)].stemCoord, 60.0 + i * 0.0001, 15.0);
    }
    f.m.stem[0].joinHeight = 500;
    f.m.stem[1].joinHeight = 400;
    f.m.stem[1].LastLogStartTime = "2020-03-20T10:01:10";
    f.m.stem[2].joinHeight = 300;
    f.m.MachAppl = "MaxiSample";
    std::vector<QStringList> rows = JoinedStemRows(f.m, f.keys, f.Options());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][8], "Time between stems (MaxiX)");
    // Forward timing: this -> next, next -> after next.
    EXPECT_EQ(rows[1].mid(5, 3), QStringList({"60", "30", "90"}));
    EXPECT_EQ(rows[1][4], "11.1");  // 0.0001 degree of latitude
    EXPECT_EQ(rows[2].mid(5, 4), QStringList({"30", "", "", "20"}));
    EXPECT_EQ(rows[3].mid(4, 5), QStringList({"", "", "", "", ""}));

    f.m.MachAppl = "Control";  // previous -> this, this -> next
    rows = JoinedStemRows(f.m, f.keys, f.Options());
    EXPECT_EQ(rows[1].mid(5, 3), QStringList({"", "60", ""}));
    EXPECT_EQ(rows[2].mid(5, 3), QStringList({"60", "30", "90"}));
    EXPECT_EQ(rows[3].mid(5, 3), QStringList({"30", "", ""}));
    EXPECT_EQ(ComputeRemovalCharts(f.m, f.keys, f.Options()).classes[10].joined, 1);
}

TEST(DefectWoodSettings, DefaultBoxesAndCaptions)
{
    ForestFixture f;
    TProdDef p1, p2, p3, p4;
    p1.prodInfo = "5";
    p1.prodName = "Massa";
    p1.spGrIndex = 1;
    p2.prodInfo = "2";
    p2.prodName = "Timmer";
    p2.spGrIndex = 2;
    p3.prodInfo = "2";
    p3.prodName = "Oklassat";
    p3.spGrIndex = 0;
    p4.prodInfo = "1x";
    p4.prodName = "Ved";
    p4.spGrIndex = 2;
    f.m.prodDef = {p1, p2, p3, p4};
    TDefectWoodSettings s = DefaultDefectWoodSettings(f.m, true);
    ASSERT_EQ(s.boxes.size(), 4u);
    EXPECT_EQ(s.boxes[0].caption, "5 (Massa) A");
    EXPECT_EQ(s.boxes[1].caption, "2 (Timmer) B");
    EXPECT_EQ(s.boxes[2].caption, "Oklass");
    EXPECT_TRUE(s.boxes[0].checked);
    EXPECT_FALSE(s.boxes[1].checked);
    EXPECT_TRUE(s.boxes[2].checked);
    EXPECT_TRUE(s.boxes[3].checked);
    EXPECT_EQ(s.faultyKeys.bits, 0b1101u);
    EXPECT_EQ(DefaultDefectWoodSettings(f.m, false).boxes[2].caption, "Unclassified");

    f.m.prodDef.resize(70, p1);  // boxes past 63 exist but set no bit
    s = DefaultDefectWoodSettings(f.m, true);
    EXPECT_EQ(s.boxes.size(), 70u);
    EXPECT_TRUE(s.boxes[69].checked);
    EXPECT_FALSE(s.faultyKeys.contains(69));
}

TEST(RemovalCharts, AxisMaximaLeaveOutValuesNoIntHolds)
{
    // One log volume of 2^31 m3, a count beyond the int range, a height
    // that is not a number: left out, the maxima are those of the values an
    // axis holds (0 when there are none), never the clamp.
    TRemovalCharts c;
    c.classes[3].m3sob = 2147483648.0;
    c.classes[4].m3sk = 1e300;
    c.classes[5].count = 3e9;
    c.maxHeight = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(c.yMax(), (std::array<int, 3>{0, 0, 0}));
    c.classes[2].m3sob = 5.5;
    c.classes[6].count = 12;
    c.classes[7].m3sk = std::numeric_limits<double>::infinity();
    EXPECT_EQ(c.yMax(), (std::array<int, 3>{0, 12, 6}));
    c = TRemovalCharts();
    c.maxHeight = 31.2;
    c.classes[5].count = 7;
    c.classes[3].m3sob = 2.2;
    c.classes[4].m3sk = 0;
    EXPECT_EQ(c.yMax(), (std::array<int, 3>{32, 7, 3}));
}

// Two volumes of 1e308 in species A: its sums and the total pass the
// largest real and read as overflowed, the mean stem too, its share of the
// total is formed from the wide sums (all but nothing); species B keeps its
// figures. None reads as 0.
TEST(RemovalSummary, SumsBeyondTheLargestRealReadAsOverflowed)
{
    const QString inf = QString::fromUtf8("\u221E");
    ForestFixture f;
    for (int i : {0, 1}) {
        f.m.stem[static_cast<size_t>(i)].m3sub = 1e308;
        f.m.stem[static_cast<size_t>(i)].log = {Log(7, 200, 1e308, 1e308)};
    }
    TRemovalOptions o = f.Options();
    o.defectTopLimit = 150;
    f.m.faultyKeys.include(0);
    TGridCells g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(Row(g, 1), QStringList({"3", "2", "1"}));
    EXPECT_EQ(Row(g, 2), QStringList({inf, inf, "0.3"}));
    EXPECT_EQ(Row(g, 3), QStringList({inf, inf, "0.33"}));
    EXPECT_EQ(Row(g, 6), QStringList({inf, inf, "0"}));
    EXPECT_EQ(Row(g, 7), QStringList({inf, inf, "0"}));

    o.percent = true;
    g = ComputeRemovalSummary(f.m, f.keys, o).cells;
    EXPECT_EQ(Row(g, 2), QStringList({inf, "100", "0"}));
    EXPECT_EQ(Row(g, 6), QStringList({inf, "100", "0"}));
}

// Shares in percent whose result is finite read as numbers: a mean stem of
// 1e306 (its share once worked out as 100 x volume x count before dividing),
// and two species of 1e308 each, whose total alone passes the largest real.
TEST(RemovalSummary, SharesOfHugeAndOverflowedSumsAreTheirNumbers)
{
    const QString inf = QString::fromUtf8("\u221E");
    struct Case {
        const char* what;
        double a, b; // m3sub of the first stem of A and of the stem of B
        QStringList volume, mean; // total then A and B in percent; A and B
    } cases[] = {
        {"a mean stem of 1e306", 1e306, 0.33, {"1E306", "100", "0"}, {"150", "0"}},
        {"two species of 1e308", 1e308, 1e308, {inf, "50", "50"}, {"75", "150"}},
        {"small", 0.21, 0.33, {"1.2", "72", "28"}, {"108", "85"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForestFixture f;
        f.m.stem[0].m3sub = c.a;
        f.m.stem[2].m3sub = c.b;
        TRemovalOptions o = f.Options();
        TGridCells g = ComputeRemovalSummary(f.m, f.keys, o).cells;
        EXPECT_EQ(Row(g, 2).first(), c.volume.first());
        o.percent = true;
        g = ComputeRemovalSummary(f.m, f.keys, o).cells;
        EXPECT_EQ(Row(g, 2).mid(1), c.volume.mid(1));
        EXPECT_EQ(Row(g, 3).mid(1), c.mean);
    }
}
