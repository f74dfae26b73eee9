#include "ForestFixture.h"
#include "analyses/Stat.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace stemlyx;
using stemlyx::testing::ForestFixture;

namespace {

QStringList Row(const TGridCells& g, int row)
{
    QStringList r;
    for (int c = 1; c < g.cols; ++c)
        r << g.cell(c, row);
    return r;
}

TPrognosisOptions FinalFelling(int strengthIndex)
{
    TPrognosisOptions o;
    o.unitText = "m3fub";
    o.strengthItems = {"100", "90", "80", "70"};
    o.strengthIndex = strengthIndex;
    return o;
}

TPrognosisOptions Thinning()
{
    TPrognosisOptions o;
    o.unitText = "m3fub";
    o.quotient = 0.8;
    o.strengthItems = {"40", "37.5", "35", "32.5", "30", "27.5", "25", "22.5", "20"};
    o.strengthIndex = 4;
    o.autoCorrect = true;
    return o;
}

} // namespace

TEST(Prognosis, FixtureFinalFellingSeventyPercent)
{
    ForestFixture f;
    f.m.areal.areal = 1;
    const TPrognosisResult r = ComputePrognosis(f.m, f.keys, FinalFelling(3));
    ASSERT_TRUE(r.shown);
    EXPECT_EQ(Row(r.kvar, 1), QStringList({"1.7", "1.2", "0.5"}));
    EXPECT_EQ(Row(r.kvar, 6), QStringList({"263", "263", "263"}));
    EXPECT_EQ(Row(r.kvar, 7), QStringList({"20.5", "20.5", "20.5"}));
    EXPECT_EQ(r.kvar.cell(0, 1), "Volym totalt (m3fub)");
    EXPECT_EQ(r.memo, QStringList({QString::fromUtf8("I beräkningarna har gallringskvot 1 och gallringsstyrka 70% använts."),
                                   QString(),
                                   QString::fromUtf8("Aktuell gallringsstyrka ger grundyta efter gallring 0.1 m2/ha, "
                                                     "vilken inte har kunnats korrigeras till angivna gränser.")}));
    EXPECT_NEAR(r.dgvEfterTrsl[0], 262.99, 0.01);
    EXPECT_NEAR(r.dgvEfterTrsl[1], 269.23, 0.01);
    // Remaining stems per species: (1 - 0.7) / 0.7 of the removed ones.
    EXPECT_EQ(r.kvarTrsl.cell(0, 1), "A");
    EXPECT_EQ(r.kvarTrsl.cell(1, 1), "1");   // 0.857
    EXPECT_EQ(r.kvarTrsl.cell(0, 4), "Summa");
    EXPECT_EQ(r.kvarTrsl.cell(1, 4), "1");   // 1.286
    EXPECT_EQ(r.kvarTrsl.cell(6, 4), "100");
    // Charts: bars at odd x, the removed line at even x; shares 70 where stems were removed.
    ASSERT_EQ(r.speciesBars[0].size(), 2u);
    EXPECT_EQ(r.speciesBars[0][0][10].x(), 21);
    EXPECT_NEAR(r.speciesBars[0][0][10].y(), 0.3 / 0.7, 1e-12);
    EXPECT_EQ(r.removedLine[0][10], QPointF(20, 1));
    EXPECT_NEAR(r.removedLine[4][10].y(), 70, 1e-9);
    EXPECT_EQ(r.removedLine[4][11].y(), 0);
    EXPECT_NEAR(r.removedLine[3][15].y(), 22, 1e-12);
}

TEST(Prognosis, NoAreaShowsNothingButKeepsTheRemainingDgv)
{
    ForestFixture f;
    const TPrognosisResult r = ComputePrognosis(f.m, f.keys, FinalFelling(3));
    EXPECT_FALSE(r.shown);
    EXPECT_TRUE(r.memo.isEmpty());
    EXPECT_EQ(r.kvar.rows, 0);
    EXPECT_EQ(r.kvarTrsl.rows, 0);
    EXPECT_TRUE(r.removedLine[0].isEmpty());
    EXPECT_NEAR(r.dgvEfterTrsl[0], 262.99, 0.01);
}

TEST(Prognosis, WholeRemovalPrintsNoInfinity)
{
    ForestFixture f;
    f.m.areal.areal = 1;
    const TPrognosisResult r = ComputePrognosis(f.m, f.keys, FinalFelling(0));
    ASSERT_TRUE(r.shown);
    EXPECT_EQ(Row(r.kvar, 1), QStringList({"1.2", "1.2", "0"}));
    EXPECT_EQ(r.kvar.cell(3, 8), "");  // no stems after
    ASSERT_EQ(r.memo.size(), 2);       // no quotient line without a remaining DGV
    std::vector<QString> all = r.kvar.text;
    all.insert(all.end(), r.kvarTrsl.text.begin(), r.kvarTrsl.text.end());
    all.insert(all.end(), r.memo.begin(), r.memo.end());
    for (const QString& t : all) {
        EXPECT_FALSE(t.contains("nan", Qt::CaseInsensitive)) << t.toStdString();
        EXPECT_FALSE(t.contains("inf", Qt::CaseInsensitive)) << t.toStdString();
    }
}

TEST(Prognosis, AutomaticStrengthCorrection)
{
    // Three stems in each 20 mm class from 100 to 400 mm: G = 3.408, removed
    // basal area w = G x pi/4 / A.
    ForestFixture f;
    f.m.stem.clear();
    for (int d = 100; d <= 400; d += 20)
        for (int j = 0; j < 3; ++j)
            f.m.stem.push_back(ForestFixture::Stem(11, d, 20, 0.3, 0.35, 0, 0));
    struct Case {
        double area;
        int strengthIndex;  // after the correction
        bool within;
    };
    const Case cases[] = {
        {0.2, 1, true},    // 31.2 m2/ha left > 25: F = 35 -> 37.5
        {0.5, 6, true},    // 12.5 m2/ha left < 15: F = 26 -> 25
        {0.05, 0, false},  // F = 68 -> 70, not in the list: the first item
        {2.0, 8, false},   // 3.1 m2/ha left: F = 8 -> 7.5, not in the list: the last item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        f.m.areal.areal = c.area;
        TPrognosisOptions o = Thinning();
        o.quotient = 1;
        const TPrognosisResult r = ComputePrognosis(f.m, f.keys, o);
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(r.strengthIndex, c.strengthIndex);
        EXPECT_EQ(r.withinLimits, c.within);
        EXPECT_EQ(r.memo.last().endsWith(QString::fromUtf8("vilken ligger inom angivna gränser.")), c.within);
        // The corrected run is the plain run at the new strength.
        o.autoCorrect = false;
        o.strengthIndex = r.strengthIndex;
        EXPECT_EQ(ComputePrognosis(f.m, f.keys, o).memo, r.memo);
    }
}

TEST(ShareFit, MatchesTheReferenceTable)
{
    QFile file(QStringLiteral(STEMLYX_TEST_DATA "/../analyses/thinning_shares_reference.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, std::vector<double>> ref;
    std::map<QString, double> refRatio;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(' ');
        if (p.size() != 3)
            continue;
        if (p[1] == "ratio")
            refRatio[p[0]] = p[2].toDouble();
        else
            ref[p[0]].push_back(p[2].toDouble());
    }
    ASSERT_EQ(ref.size(), 3u);

    std::map<QString, std::vector<std::pair<int, int>>> stands;
    for (int c = 0; c < 31; ++c)
        stands["bell"].push_back({20 * c + 10, static_cast<int>(std::nearbyint(100 * std::exp(-((c - 9) * (c - 9)) / 8.0)))});
    for (int c = 3; c < 16; ++c)
        stands["skewed"].push_back({20 * c + 5, std::max(0, 60 - 4 * c)});
    for (int c = 2; c < 31; ++c)
        stands["wide"].push_back({20 * c + 15, 30});

    for (const auto& [name, classes] : stands) {
        ForestFixture f;
        f.m.stem.clear();
        for (const auto& [dbh, count] : classes)
            for (int j = 0; j < count; ++j)
                f.m.stem.push_back(ForestFixture::Stem(11, dbh, 20, 0.1, 0.1, 0, 0));
        const T3dDoubleArray t = PrognosisClassTable(f.m, f.keys, 0);
        std::array<double, kDbhClasses> s{};
        FitThinningShares(t, s, 0.8, 0.3, static_cast<int>(f.m.stem.size()));
        double gr = 0, gb = 0;
        for (int c = 0; c < 31; ++c) {
            SCOPED_TRACE(name.toStdString() + " class " + std::to_string(c));
            EXPECT_NEAR(s[c], ref[name][c], 1e-9);
            EXPECT_GE(s[c], 0.1 - 1e-12);
            EXPECT_LE(s[c], 0.9 + 1e-12);
            if (c > 0)
                EXPECT_LE(s[c], s[c - 1] + 1e-12);
            gr += t[0][c][1];
            gb += t[0][c][1] / s[c];
        }
        EXPECT_NEAR(gr / gb, refRatio[name], 1e-9);
        EXPECT_LE(std::fabs(gr / gb - 0.3), 0.004) << name.toStdString();
    }
}

TEST(ShareFit, QuotientOneKeepsOneShareAndEmptyStandStaysFlat)
{
    ForestFixture f;
    f.m.areal.areal = 1;
    TPrognosisOptions o = Thinning();
    o.quotient = 1;
    o.autoCorrect = false;
    const TPrognosisResult r = ComputePrognosis(f.m, f.keys, o);
    EXPECT_DOUBLE_EQ(r.shares[10], 0.3);
    EXPECT_EQ(r.shares[0], 0);  // no removed basal area
    std::array<double, kDbhClasses> s{};
    FitThinningShares(T3dDoubleArray(1, std::vector<std::vector<double>>(31, std::vector<double>(5, 0.0))), s, 0.8,
                      0.3, 0);
    for (double v : s)
        EXPECT_EQ(v, 0.3);
}

TEST(ThinningFormula, PresetsAndLimits)
{
    EXPECT_EQ(ThinningLimits(ThinningPreset(0), 20), std::make_pair(18, 23));
    EXPECT_EQ(ThinningLimits(ThinningPreset(1), 24), std::make_pair(25, 30));
    TThinningFormula own = ThinningPreset(0);
    own.interval = 3.5;
    EXPECT_EQ(ThinningLimits(own, 20), std::make_pair(17, 24));
}

TEST(ThinningGuide, BandPointAndNoSiteIndex)
{
    const TThinningFormula pine = ThinningPreset(0);
    TThinningGuide g = ComputeThinningGuide(pine, 18, 23, true, true, 20, 18.0);
    EXPECT_FALSE(g.inside);  // on the minimum: drawn red
    EXPECT_EQ(g.point, QPointF(20, 18));
    ASSERT_EQ(g.formula.size(), 31);
    EXPECT_NEAR(g.upper[20].y() - g.lower[20].y(), 5.0, 1e-12);
    EXPECT_TRUE(ComputeThinningGuide(pine, 18, 23, true, true, 20, 20.0).inside);

    g = ComputeThinningGuide(pine, 15, 25, false, false, 0, 12.0);
    EXPECT_FALSE(g.showBottomLabels);
    EXPECT_EQ(g.point.x(), 10);
    EXPECT_TRUE(g.formula.isEmpty());
    ASSERT_EQ(g.lower.size(), 21);
    EXPECT_EQ(g.lower.back(), QPointF(20, 15));
    EXPECT_EQ(g.upper.front(), QPointF(20, 25));
    EXPECT_EQ(g.upper.back(), QPointF(20, 40));
}

TEST(HeightCurve, FixtureAfterThePrognosis)
{
    ForestFixture f;
    f.m.areal.areal = 1;
    f.m.dgvEfterTrsl = ComputePrognosis(f.m, f.keys, FinalFelling(3)).dgvEfterTrsl;
    const THeightCurve h = ComputeHeightCurve(f.m, f.keys, 0);
    QStringList col;
    for (int r = 0; r < 7; ++r)
        col << h.cells.cell(1, r);
    EXPECT_EQ(col, QStringList({"15.1", "20.1", "0.2", "3", "", "26.3", "20.6"}));
    EXPECT_EQ(h.curve.size(), 41);
    EXPECT_EQ(h.arrows.size(), 3u);
    EXPECT_EQ(h.samples.size(), 3);
}

TEST(HeightCurve, SamplingStepAndFewOrEqualPairs)
{
    ForestFixture f;
    f.m.stem.clear();
    for (int i = 0; i < 2500; ++i)
        f.m.stem.push_back(ForestFixture::Stem(i % 2 ? 11 : 12, 150 + i % 200, 15 + (i % 200) / 20.0, 0.1, 0.1, 0, 0));
    f.m.trslArr = {2500, 1250, 1250};
    THeightCurve h = ComputeHeightCurve(f.m, f.keys, 0);
    EXPECT_EQ(h.step, 3);
    EXPECT_EQ(h.pairs, 834);
    // One species: step 2 over the whole array, every odd position is A: all 1250 sampled.
    h = ComputeHeightCurve(f.m, f.keys, 1);
    EXPECT_EQ(h.step, 2);
    EXPECT_EQ(h.pairs, 0);  // A sits at odd positions only
    f.m.trslArr = {2500, 1250, 3000};
    h = ComputeHeightCurve(f.m, f.keys, 2);
    EXPECT_EQ(h.pairs, 417);

    // Two pairs: no fit, no H15/H25 arrows.
    ForestFixture two;
    two.m.stem.pop_back();
    two.m.trslArr = {2, 2, 0};
    h = ComputeHeightCurve(two.m, two.keys, 0);
    EXPECT_EQ(h.cells.cell(1, 0), "");
    EXPECT_EQ(h.cells.cell(1, 3), "2");
    EXPECT_EQ(h.cells.cell(1, 6), "0");
    EXPECT_TRUE(h.arrows.empty());

    // Equal diameters: the slope is undefined, treated as too few pairs.
    ForestFixture same;
    for (TStem& s : same.m.stem)
        s.dbh = 250;
    h = ComputeHeightCurve(same.m, same.keys, 0);
    EXPECT_EQ(h.pairs, 3);
    EXPECT_EQ(h.cells.cell(1, 0), "");
    EXPECT_EQ(h.cells.cell(1, 1), "");
    for (const QPointF& p : h.curve)
        EXPECT_TRUE(std::isfinite(p.y()));
}

TEST(LinearRegressionTest, ExactLineAndErrors)
{
    const double x[] = {1, 2, 3, 4};
    const double y[] = {3, 5, 7, 9};
    double a = 0, b = 0, s = 0;
    int err = 0;
    EXPECT_TRUE(LinearRegression(4, y, x, a, b, s, err));
    EXPECT_NEAR(a, 1, 1e-12);
    EXPECT_NEAR(b, 2, 1e-12);
    EXPECT_EQ(s, -1);  // no residual variance
    EXPECT_EQ(err, 1);
    const double y2[] = {3, 6, 7, 9};
    EXPECT_TRUE(LinearRegression(4, y2, x, a, b, s, err));
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(b, 1.9, 1e-12);
    EXPECT_NEAR(s, std::sqrt(0.7 / 2), 1e-12);
    const double same[] = {2, 2, 2};
    EXPECT_FALSE(LinearRegression(3, y, same, a, b, s, err));
    EXPECT_EQ(b, 0);
    EXPECT_NEAR(a, 5, 1e-12);
    EXPECT_EQ(err, 1);
}

TEST(TreeHeights, ModuleHeightsDiameterVectorAndMissing)
{
    ForestFixture f;
    f.m.stem[0].forestFuel.tradhojd = 0;
    f.m.stem[0].diaVector.assign(150, 100);
    f.m.stem[2].forestFuel.tradhojd = 0;
    TTreeHeights t = ComputeTreeHeights(f.m, f.keys, true);
    EXPECT_EQ(t.title, QString::fromUtf8("Baserat på diam.vektor"));
    EXPECT_EQ(t.cells.rowTexts(1), QStringList({"1", "200", "1500", "A"}));
    EXPECT_EQ(t.cells.rowTexts(2), QStringList({"2", "300", "22", "A"}));
    EXPECT_EQ(t.cells.rowTexts(3), QStringList({"3", "", "", ""}));
    EXPECT_EQ(t.series[1].size(), 2);
    EXPECT_EQ(t.series[2].size(), 0);
    EXPECT_EQ(t.seriesTitle[2], "B");
    f.m.stem[0].diaVector.clear();
    t = ComputeTreeHeights(f.m, f.keys, false);
    EXPECT_EQ(t.title, "Tree heights missing");
    EXPECT_EQ(t.series[1].size(), 1);
}

// Quotient 1 and strength 40 %: every class share is 0.4, so a class keeps
// (1 - 0.4) / 0.4 = 1.5 times its removed stems and had 2.5 times them. With
// 1, 3 and 5 removed stems each of these is an exact half, rounded to even:
// after 1.5 -> 2, 4.5 -> 4, 7.5 -> 8 (14 stems); before 2.5 -> 2, 7.5 -> 8,
// 12.5 -> 12 (22 stems).
TEST(Prognosis, ExactHalvesOfTheClassCountsRoundToEven)
{
    ForestFixture f;
    f.m.stem.clear();
    const std::pair<int, int> classes[] = {{210, 1}, {250, 3}, {310, 5}};  // dbh mm, removed stems
    for (const auto& [dbh, n] : classes)
        for (int i = 0; i < n; ++i)
            f.m.stem.push_back(ForestFixture::Stem(11, dbh, 20, 0.1, 0.12, 0, 0));
    f.m.areal.areal = 1;
    TPrognosisOptions o = Thinning();
    o.quotient = 1;
    o.strengthIndex = 0;  // 40
    o.autoCorrect = false;
    o.gyEfterMin = 15;
    o.gyEfterMax = 25;
    const TPrognosisResult r = ComputePrognosis(f.m, f.keys, o);
    ASSERT_TRUE(r.shown);
    for (double s : r.shares)
        EXPECT_TRUE(s == 0 || s == 0.4);
    // Mean DBH from the class middles 210, 250 and 310 mm:
    // before 2.5 x 2510 / 22 = 285.2, removed 2510 / 9 = 278.9, after 1.5 x 2510 / 14 = 268.9.
    EXPECT_EQ(Row(r.kvar, 5), QStringList({"285", "279", "269"}));
    // Mean stem: before 2.25 / 22, removed 0.9 / 9, after (2.25 - 0.9) / 14.
    EXPECT_EQ(Row(r.kvar, 8), QStringList({"0.102", "0.1", "0.096"}));
    // Stems after per species and in all: 1.5 x 9 = 13.5 -> 14.
    EXPECT_EQ(r.kvarTrsl.cell(1, 1), "14");
    EXPECT_EQ(r.kvarTrsl.cell(1, 4), "14");
}

// Limits of 0..0 (no upper height known) are never reported as met, even by
// a basal area of 0 after a final felling.
TEST(Prognosis, LimitsOfZeroAreNeverMet)
{
    ForestFixture f;
    f.m.areal.areal = 2.5;
    TPrognosisOptions o = FinalFelling(0);
    o.gyEfterMin = 0;
    o.gyEfterMax = 0;
    const TPrognosisResult r = ComputePrognosis(f.m, f.keys, o);
    ASSERT_TRUE(r.shown);
    EXPECT_FALSE(r.withinLimits);
    ASSERT_FALSE(r.memo.isEmpty());
    EXPECT_EQ(r.memo.last(), QString::fromUtf8("Aktuell gallringsstyrka ger grundyta efter gallring 0 m2/ha, "
                                               "vilken inte har kunnats korrigeras till angivna gränser."));
    // Thinning with correction: no limits to correct towards either.
    o = Thinning();
    o.gyEfterMin = 0;
    o.gyEfterMax = 0;
    const TPrognosisResult t = ComputePrognosis(f.m, f.keys, o);
    EXPECT_EQ(t.strengthIndex, o.strengthIndex);
    EXPECT_FALSE(t.withinLimits);
}

// The species' shares of the volume left read as numbers where they are
// finite, however near the largest real the volumes are (once worked out
// as 100 x volume before dividing); where the total alone passes it the
// shares and the mean stems come from the wide sums.
TEST(Prognosis, VolumeSharesOfHugeVolumesAreTheirNumbers)
{
    const QString inf = QString::fromUtf8("\u221E");
    struct Case {
        const char* what;
        double a, b; // m3sub of the first stem of A and of the stem of B
        const char* strength;
        QStringList shares; // A, B, all
        bool beyond;        // the volume left passes the largest real
    } cases[] = {
        {"small", 0.21, 0.33, "70", {"72", "28", "100"}, false},
        {"a stem of 1e307", 1e307, 0.33, "70", {"100", "0", "100"}, false},
        {"two species of 1e308", 1e308, 1e308, "70", {"50", "50", "100"}, false},
        {"a total beyond the largest real", 1e308, 1e308, "10", {"50", "50", "100"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForestFixture f;
        f.m.areal.areal = 1;
        f.m.stem[0].m3sub = c.a;
        f.m.stem[2].m3sub = c.b;
        TPrognosisOptions o = FinalFelling(0);
        o.strengthItems = {QString::fromLatin1(c.strength)};
        const TPrognosisResult r = ComputePrognosis(f.m, f.keys, o);
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(QStringList({r.kvarTrsl.cell(6, 1), r.kvarTrsl.cell(6, 2), r.kvarTrsl.cell(6, 4)}), c.shares);
        EXPECT_EQ(r.kvarTrsl.cell(4, 4) == inf, c.beyond) << r.kvarTrsl.cell(4, 4).toStdString();
        EXPECT_EQ(r.kvarTrsl.cell(4, 1).contains(inf), c.beyond);
        // The mean stems before and after are finite, whatever the sums.
        EXPECT_FALSE(r.kvar.cell(1, 8).contains(inf)) << r.kvar.cell(1, 8).toStdString();
        EXPECT_FALSE(r.kvar.cell(3, 8).contains(inf)) << r.kvar.cell(3, 8).toStdString();
    }
}
