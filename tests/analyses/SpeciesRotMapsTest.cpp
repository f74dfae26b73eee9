// Species, stump-treatment and rot maps.
#include "analyses/MapFixture.h"
#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// One stem for each of five species groups, with keys 1 to 5 in the order of the names. The maps
// have four classes, so the fifth group shows what happens to species without a class of their
// own.
TMachine FiveGroups()
{
    TMachine m;
    for (const char* n : {"Tall", "Gran", "Björk", "Contorta", "Ek"}) {
        TSpGrDef d;
        d.spGrName = QString::fromUtf8(n);
        m.spGrDef.push_back(d);
    }
    for (int k = 0; k < 5; ++k)
        m.stem.push_back(PlacedStem(k + 1, kE0 + 10 * k, kN0));
    Finish(m);
    return m;
}

// Species key to zero-based position in spGrDef; it has to follow the order of the names in
// FiveGroups.
const QHash<int, int> kFive{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};

} // namespace

TEST(SpeciesMapTest, ClassesSymbolsAndLegendLines)
{
    const TStumpTreatmentResult r = StumpTreatmentMaps(FiveGroups(), kFive, 0.5);
    // The last class gathers the fourth and fifth groups, hence 2 for five stems.
    const int counts[4] = {1, 1, 1, 2};
    const TMapColor fills[4] = {0x000080, 0x00FF00, 0x00FFFF, 0x008080};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.species[size_t(k)].count(), counts[k]) << k;
        EXPECT_EQ(r.species[size_t(k)].color, fills[k]) << k;
        EXPECT_DOUBLE_EQ(r.species[size_t(k)].radius, 0.5);
        // Stump symbols are drawn at three quarters of the species radius: 0.75 x 0.5 = 0.375.
        EXPECT_DOUBLE_EQ(r.stumpSpecies[size_t(k)].radius, 0.375);
    }
    // The symbols of the legend: down triangle, triangle, diamond, square.
    EXPECT_EQ(r.species[0].shape, TMapShape::DownTriangle);
    EXPECT_EQ(r.stumpSpecies[0].shape, TMapShape::DownTriangle);
    EXPECT_EQ(r.species[1].shape, TMapShape::Triangle);
    EXPECT_EQ(r.species[2].shape, TMapShape::Diamond);
    EXPECT_EQ(r.species[3].shape, TMapShape::Square);
    EXPECT_EQ(r.speciesLegend, (QStringList{"Tall", "Gran", QString::fromUtf8("Björk"), QString::fromUtf8("Övriga")}));
    // The gathered class is named differently here: the species legend says "Övriga", while the
    // stump legend and the table keep the name of the fourth group even though oak is counted in
    // it.
    EXPECT_EQ(r.stumpLegend.value(3), QStringLiteral("Contorta"));
    EXPECT_EQ(r.table.cell(4, 0), QStringLiteral("Contorta"));
    EXPECT_EQ(r.table.cell(4, 1), QStringLiteral("2")); // lodgepole pine and oak
}

TEST(SpeciesMapTest, StumpTreatmentTable)
{
    TMachine m;
    for (const char* n : {"Tall", "Gran"}) {
        TSpGrDef d;
        d.spGrName = n;
        m.spGrDef.push_back(d);
    }
    // Forty spruces of which the first ten are treated, so the share is 10/40 = 25%. The diameters
    // run on to 239, which shows that the mean is taken over the treated stems only.
    for (int i = 0; i < 40; ++i) {
        TStem s = PlacedStem(2, kE0 + i, kN0);
        s.dbh = 200 + i;
        s.StumpTreatment = i < 10; // dbh 200..209: mean 204.5 -> 204
        m.stem.push_back(s);
    }
    m.stem.push_back(PlacedStem(1, kE0, kN0 + 5));
    Finish(m);
    const TStumpTreatmentResult r = StumpTreatmentMaps(m, {{1, 0}, {2, 1}}, 1.0);
    EXPECT_EQ(r.table.rowTexts(0), (QStringList{"", "Tall", "Gran", "", ""}));
    EXPECT_EQ(r.table.cell(2, 1), QStringLiteral("40"));
    EXPECT_EQ(r.table.cell(2, 2), QStringLiteral("10"));
    EXPECT_EQ(r.table.cell(2, 3), QStringLiteral("25%"));
    EXPECT_EQ(r.table.cell(2, 4), QStringLiteral("204 mm"));
    // The only pine is untreated, and its share is left blank, not written as 0%.
    EXPECT_EQ(r.table.cell(1, 3), QString()); // nothing treated
    EXPECT_EQ(r.treated.count(), 10);
    EXPECT_DOUBLE_EQ(r.treated.radius, 1.7);
}

namespace {

// Spruce machine with two products: 0 of spruce ("1 Timmer"), 1 of spruce ("2 Massa").
struct RotFixture {
    TMachine m;
    QHash<int, int> spGr{{1, 0}, {2, 1}};
    // Product key to position in prodDef. The pine product has no key here, and a key outside the
    // table, such as 99, stands for an unknown product.
    QHash<int, int> prod{{70, 0}, {80, 1}};

    RotFixture()
    {
        for (const char* n : {"Tall", "Gran"}) {
            TSpGrDef d;
            d.spGrName = n;
            m.spGrDef.push_back(d);
        }
        TProdDef a, b, c;
        a.prodName = "Timmer";
        a.prodInfo = "1 Timmer";
        // spGrIndex counts from 1, unlike the values in spGr: 2 means spGrDef[1], the spruce
        // group.
        a.spGrIndex = 2;
        b.prodName = "Massa";
        b.prodInfo = "2 Massa";
        b.spGrIndex = 2;
        c.prodName = "Talltimmer";
        c.prodInfo = "1 T";
        c.spGrIndex = 1;
        m.prodDef = {a, b, c};
    }

    // Returns a spruce without adding it to the machine. The position depends on how many stems m
    // already holds, so stems built before any is added share one place. prods needs an entry for
    // each log, since it is read by the same index.
    TStem Spruce(std::vector<std::pair<int, int>> topsAndLengths, std::vector<int> prods, int dbh = 250)
    {
        TStem s = PlacedStem(2, kE0 + 10 * double(m.stem.size()), kN0);
        s.dbh = dbh;
        for (size_t i = 0; i < topsAndLengths.size(); ++i) {
            TLog l;
            l.diamTopUb = topsAndLengths[i].first;
            l.logLength = topsAndLengths[i].second;
            l.prodKey = prods[i];
            s.log.push_back(l);
        }
        return s;
    }
};

} // namespace

// Going up from the butt, lengths are summed for logs of a chosen product with a top above 150 mm,
// and the stem counts as rot when the sum passes 100 cm. Two logs of 60 cm give 120 and qualify
// together. In the second case the 400 cm log would be enough by itself, but the 150 mm log below
// it has already ended the walk.
TEST(RotMapTest, RuleOverTheButtLogs)
{
    RotFixture f;
    TIndexSet keys;
    keys.include(0);
    keys.include(1);
    struct Case {
        std::vector<std::pair<int, int>> logs;
        std::vector<int> prods;
        bool rot;
    } cases[] = {
        {{{180, 430}}, {70}, true},
        {{{150, 430}, {200, 400}}, {70, 70}, false}, // 150 mm top stops the walk
        {{{151, 101}}, {70}, true},
        {{{200, 100}}, {70}, false}, // exactly 100 cm is not above it
        {{{200, 60}, {160, 60}}, {70, 80}, true},
        {{{200, 430}}, {99}, false}, // unknown product
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRotDamaged(f.Spruce(c.logs, c.prods), keys, f.prod), c.rot) << c.logs.front().first;
    // Without product 1 the upper log no longer counts, and the remaining 60 cm is too short.
    keys.exclude(1);
    EXPECT_FALSE(IsRotDamaged(f.Spruce({{200, 60}, {160, 60}}, {70, 80}), keys, f.prod));
}

TEST(RotMapTest, BoxesSummaryAndTimberShare)
{
    RotFixture f;
    EXPECT_EQ(SpruceGroupIndex(f.m), 1);
    const std::vector<TRotBox> boxes = RotProductBoxes(f.m, 1);
    ASSERT_EQ(boxes.size(), 2u); // the pine product is not offered
    EXPECT_EQ(boxes[0].caption, QStringLiteral("1 Timmer (Timmer)"));
    EXPECT_TRUE(boxes[0].checked);
    EXPECT_FALSE(boxes[1].checked);
    f.m.rotKeys.include(0);
    // The first two stems have rot and the last two have tops of 120 mm, below the limit. The
    // first is also the only one with a dbh of 150, which keeps it out of the timber share: 2/4
    // overall, but 1/3 among timber.
    f.m.stem = {f.Spruce({{180, 430}}, {70}, 150), f.Spruce({{180, 430}}, {70}, 250),
                f.Spruce({{120, 430}}, {70}, 250), f.Spruce({{120, 430}}, {70}, 250)};
    f.m.stem.push_back(PlacedStem(1, kE0, kN0 + 30));
    const TRotResult r = RotSpruce(f.m, f.spGr, f.prod, 1.0);
    // The flags cover all five stems, the pine included, while the map below draws the four
    // spruces only.
    EXPECT_EQ(r.rota, (std::vector<char>{1, 1, 0, 0, 0}));
    EXPECT_EQ(r.rot.count(), 4);
    EXPECT_EQ(r.rot.colorAt(0), 0x000000u);
    EXPECT_EQ(r.rot.colorAt(2), 0x00FF00u);
    EXPECT_DOUBLE_EQ(r.rot.radiusAt(0), 1.2);
    // Two of four spruces; among the three timber spruces only one rot stem.
    EXPECT_EQ(r.summary, QString::fromUtf8("Andel granar med röta: 2/4 (50%)\r\n\r\n"
                                           "Andel granar med röta bland timmer: 1/3 (33%)"));

    TMachine noSpruce;
    noSpruce.spGrDef.resize(1);
    noSpruce.spGrDef[0].spGrName = "Tall";
    // -1 means that there is no spruce group, and RotProductBoxes must accept it and return an
    // empty list.
    EXPECT_EQ(SpruceGroupIndex(noSpruce), -1);
    EXPECT_TRUE(RotProductBoxes(noSpruce, -1).empty());
}

namespace {

// Adds nothing to ChildFixture; it only gives the tests of the map tab a suite name of their own.
class MapTab : public ChildFixture {};

} // namespace

TEST_F(MapTab, RotBoxesDriveTheRuleAndTheStems)
{
    TChildForm f;
    RotFixture r;
    f.machine = r.m;
    // Each log is 60 cm, so the stem passes the 100 cm limit only when both products are chosen.
    // That lets the second box alone decide the outcome.
    f.machine.stem = {r.Spruce({{200, 60}, {160, 60}}, {70, 80})};
    Finish(f.machine);
    f.spGrIndexDict = r.spGr;
    f.prodIndexDict = r.prod;
    SetUpMaps(f);
    f.RefreshMaps();
    ASSERT_EQ(f.rotBoxes.size(), 2u);
    EXPECT_FALSE(f.machine.stem[0].rota); // the second product is not checked
    // Changing the box must carry through to the key set, the stem flag and the summary label
    // without another RefreshMaps.
    f.rotBoxes[1]->setChecked(true);      // a click
    EXPECT_TRUE(f.machine.rotKeys.contains(1));
    EXPECT_TRUE(f.machine.stem[0].rota);
    EXPECT_TRUE(f.Label13->text().startsWith(QString::fromUtf8("Andel granar med röta: 1/1 (100%)")));
    f.rotBoxes[1]->setChecked(false);
    EXPECT_FALSE(f.machine.stem[0].rota);
    // Species and stump-treatment maps and their legends are there as well.
    EXPECT_EQ(f.chartTrsl->findBubbles("serTrsl2")->count(), 1);
    EXPECT_FALSE(f.imTrsl->pixmap().isNull());
    EXPECT_EQ(f.sgStumpTreatment->cell(0, 1), QStringLiteral("Tot antal"));
    // A refresh makes the boxes anew, without doubles.
    f.RefreshMaps();
    EXPECT_EQ(f.rotBoxes.size(), 2u);
    // Counts the widgets that still belong to the panel, not just the entries in rotBoxes, so old
    // boxes left behind by the refresh would show up here.
    EXPECT_EQ(f.FlowPanelRot->findChildren<TCheckBox*>().size(), 2);
}

TEST_F(MapTab, FileWithoutSpruceShowsNoBoxes)
{
    TChildForm f;
    f.machine = FiveGroups();
    // The spruce group is found by its name, so renaming it leaves a file without spruce although
    // the stems and keys are the same.
    f.machine.spGrDef[1].spGrName = "Lind";
    f.spGrIndexDict = kFive;
    SetUpMaps(f);
    f.RefreshMaps();
    EXPECT_TRUE(f.rotBoxes.empty());
    EXPECT_EQ(f.machine.granSpGrIndex, -1);
    const TMapBubbleSeries* rot = f.chartRot->findBubbles("serRot");
    // Either outcome is accepted: no rot series at all, or one without points.
    EXPECT_TRUE(!rot || rot->count() == 0);
}
