// Volume, mean-stem, residue and site-index cell maps.
#include "analyses/SiteIndex.h"
#include "common/Numbers.h"
#include "analyses/MapFixture.h"
#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Checks the cell maps by placing a few stems at known offsets from (kE0, kN0), running the map
// functions on this shared raster and looking the resulting cells up by column and row. A stem at
// kE0 + 45, kN0 + 5, for instance, belongs to column 45 / 20 = 2, row 0. The last fixture goes
// through a whole window instead and reads the same figures back from its chart series and summary
// grid.
const TCellRaster kRaster{kE0, kN0, 10, 10};

// The pointer goes into the caller's vector, so the map result must outlive it; nullptr means that
// no cell has this column and row.
const TMapCell* CellAt(const std::vector<TMapCell>& cells, int c, int r)
{
    for (const TMapCell& x : cells)
        if (x.column == c && x.row == r)
            return &x;
    return nullptr;
}

TMachine TwoCells()
{
    TMachine m;
    m.spGrDef.resize(2);
    // The first two stems share cell (0,0): 0.5 + 0.5 = 1.0 m3 with a mean of 0.5. The third is
    // alone in cell (2,0) with 1.0 m3, so the two cells tie on volume but differ in mean stem.
    m.stem = {PlacedStem(1, kE0 + 5, kN0 + 5, 0.5), PlacedStem(1, kE0 + 8, kN0 + 9, 0.5),
              PlacedStem(2, kE0 + 45, kN0 + 5, 1.0)};
    // Alone in cell (3,0) and larger than the rest, so a felled stem counted by mistake would both
    // add a cell and change the top values.
    m.felledStem = {PlacedStem(1, kE0 + 65, kN0 + 5, 3.0)};
    Finish(m);
    return m;
}

} // namespace

TEST(CellRasterTest, OffsetsRoundBeforeTheyDivide)
{
    struct Case {
        // An offset of 19.6 m rounds to 20 and gives 20 / 20 = column 1, while 19.4 rounds to 19
        // and stays in column 0.
        double east;
        int column;
    } cases[] = {{0, 0}, {19.4, 0}, {19.6, 1}, {39.4, 1}, {39.6, 2}, {40.0, 2}};
    for (const Case& c : cases) {
        // Both start outside the valid range, so a value that cellOf left unset could not pass for
        // column or row 0.
        int col = -1, row = -1;
        ASSERT_TRUE(kRaster.cellOf(kE0 + c.east, kN0 + 1, col, row)) << c.east;
        EXPECT_EQ(col, c.column) << c.east;
        EXPECT_EQ(row, 0);
    }
    int col = 0, row = 0;
    EXPECT_FALSE(kRaster.cellOf(kE0 - 5, kN0, col, row));
    EXPECT_FALSE(kRaster.cellOf(kE0 + 200, kN0, col, row)); // 5 columns of 20 m
    // Odd 10 m counts are raised to the next even number.
    const TCellRaster odd = CellRaster(0, 0, 7, 4);
    // 7 is raised to 8, and two 10 m steps make a cell: 8 / 2 = 4 columns. The 4 is even already
    // and gives 2 rows.
    EXPECT_EQ(odd.columns, 4);
    EXPECT_EQ(odd.rows, 2);
    EXPECT_EQ(odd.centre(1, 0), QPointF(30, 10));
}

TEST(CellMapsTest, VolumeAndMeanStemColoursFeltStemsAddNothing)
{
    const TMachine m = TwoCells();
    const TCellMapsResult r = CellMaps(m, {{1, 0}, {2, 1}}, kRaster, {});
    ASSERT_EQ(r.volume.size(), 2u); // the felled-only stem's cell gets no volume
    ASSERT_EQ(r.meanStem.size(), 2u);
    for (const TMapCell& c : r.volume)
        EXPECT_EQ(c.color, 0x000080u) << c.column; // (128, 0, 0): both 1.0 m3
    const TMapCell* half = CellAt(r.meanStem, 0, 0);
    const TMapCell* whole = CellAt(r.meanStem, 2, 0);
    ASSERT_TRUE(half && whole);
    EXPECT_EQ(half->color, 0x0000FFu);  // (255, 0, 0)
    EXPECT_EQ(whole->color, 0x000080u); // (128, 0, 0)
    // The top value is per hectare: 1.0 m3 on a cell of 20 x 20 m, 0.04 ha, is 25. The two
    // trailing spaces are part of the expected text.
    EXPECT_EQ(r.volumeTop, QStringLiteral("25  "));
    EXPECT_EQ(r.meanStemTop, QStringLiteral("1"));
    EXPECT_TRUE(r.residue.empty());
}

TEST(CellMapsTest, ResidueChoicesFelledStemsAndForwardingFactors)
{
    TMachine m = TwoCells();
    m.stem[0].forestFuel.grotKgTS = 100;
    m.stem[0].bioAdapt = 2;
    m.stem[1].forestFuel.grotKgTS = 100; // bioAdapt 0
    m.stem[2].forestFuel.grotKgTS = 100;
    m.stem[2].bioAdapt = 3;
    m.felledStem[0].forestFuel.grotKgTS = 400;
    m.felledStem[0].bioAdapt = 2;
    // Group 1 has no forwarding factor (-1); group 2 is not in the list at all.
    m.inhamtArr = {0.5, -1};
    // Group 2 leads to index 2, past the end of the two factors in inhamtArr, so its residue is
    // expected in full.
    const QHash<int, int> dict{{1, 0}, {2, 2}};
    auto total = [&](const TCellMapOptions& o) {
        double g = 0;
        // The loop's range is a member of a temporary result, which C++ keeps alive until the loop
        // ends.
        for (const TMapCell& c : CellMaps(m, dict, kRaster, o).residue)
            g += c.value;
        return g;
    };
    EXPECT_DOUBLE_EQ(total({false, 0}), 300);
    EXPECT_DOUBLE_EQ(total({true, 0}), 700);
    EXPECT_DOUBLE_EQ(total({false, 1}), 200); // bioAdapt 0 adds nothing
    // The first stem gives 100 * 0.5 = 50, the second nothing because its bioAdapt is 0, and the
    // third its whole 100.
    EXPECT_DOUBLE_EQ(total({false, 2}), 50 + 100);
    EXPECT_DOUBLE_EQ(total({true, 2}), 50 + 100 + 200);
    const TCellMapsResult r = CellMaps(m, dict, kRaster, {true, 0});
    EXPECT_EQ(r.residueTop, QStringLiteral("10  ")); // 400 kg in 0.04 ha
}

TEST(SiteIndexTest, FunctionsTheMapUses)
{
    EXPECT_NEAR(SIHeightAtAge(QStringLiteral("T24"), SiPine, SiPine, 100), 24.00, 0.005);
    EXPECT_NEAR(SIHeightAtAge(QStringLiteral("T24"), SiPine, SiPine, 50), 31.85, 0.005);
    const double spruce = ConvertSI(24, SiPine, SiSpruce);
    EXPECT_NEAR(spruce, 23.80, 0.005);
    // The two conversions are not inverses: 24 for pine becomes 23.80 for spruce, which comes back
    // as 24.77. The direction and number of conversions therefore matter to a result.
    EXPECT_NEAR(ConvertSI(spruce, SiSpruce, SiPine), 24.77, 0.005);
}

TEST(SiteIndexMapTest, PrevailingSpeciesCapsAndObjectIndex)
{
    TMachine m;
    m.spGrDef.resize(2);
    auto add = [&](double e, double n, const char* oh) {
        // All stems are put in species group 1, so pine or spruce can only come from the letter in
        // ovrehojd.
        TStem s = PlacedStem(1, e, n);
        s.forestFuel.ovrehojd = QString::fromLatin1(oh);
        m.stem.push_back(s);
    };
    // Cell (0,0): two pine, two spruce: a spruce cell.
    add(kE0 + 2, kN0 + 2, "T24");
    add(kE0 + 3, kN0 + 2, "T24");
    add(kE0 + 4, kN0 + 2, "G24");
    add(kE0 + 5, kN0 + 2, "G24");
    // Cell (1,0): pine of 36 shows 34.
    add(kE0 + 25, kN0 + 2, "T36");
    // Cell (2,0): a stem of no species votes for neither: no value.
    add(kE0 + 45, kN0 + 2, "X20");
    // Without position: ignored.
    add(0, 0, "G30");
    Finish(m);
    const TSiteIndexResult r = SiteIndexMap(m, kRaster, 100);
    ASSERT_EQ(r.cells.size(), 2u);
    ASSERT_TRUE(r.SIArr.find(0, 0) && r.SIArr.find(1, 0));
    // Entry 0 of a kept cell is its species and entry 1 its index; two votes each in this cell go
    // to spruce.
    EXPECT_EQ((*r.SIArr.find(0, 0))[0], SiSpruce);
    EXPECT_EQ((*r.SIArr.find(1, 0))[0], SiPine);
    EXPECT_EQ((*r.SIArr.find(1, 0))[1], 34);
    EXPECT_FALSE(r.SIArr.find(2, 0)); // no value: not kept
    EXPECT_EQ(CellAt(r.cells, 1, 0)->label, QStringLiteral("34"));
    // Pine and spruce have one cell each: the tie goes to spruce.
    EXPECT_TRUE(r.SI.startsWith(u'G'));
    EXPECT_EQ(r.pineTop, QStringLiteral("T34"));
    EXPECT_EQ(r.mean[0], 34);
    // Pine cells are red, spruce cells green, both the darkest at their maximum.
    EXPECT_EQ(CellAt(r.cells, 1, 0)->color, 0x000080u);
    EXPECT_EQ(CellAt(r.cells, 0, 0)->color, 0x008000u);

    TMachine none;
    Finish(none);
    const TSiteIndexResult empty = SiteIndexMap(none, kRaster, 100);
    EXPECT_FALSE(empty.hasObject);
    EXPECT_TRUE(empty.cells.empty());
}

TEST(SiteIndexMapTest, ColumnsOfPineAndSpruceFoundByName)
{
    TMachine m;
    for (const char* n : {"Björk", "Gran", "Tall"}) {
        TSpGrDef d;
        d.spGrName = QString::fromUtf8(n);
        m.spGrDef.push_back(d);
    }
    // The column is the place of the name in spGrDef plus 2: "Tall" at place 2 gives 4, "Gran" at
    // place 1 gives 3.
    EXPECT_EQ(SiteIndexColumn(m, SiPine), 4);
    EXPECT_EQ(SiteIndexColumn(m, SiSpruce), 3);
    // Only "Björk" is left, so neither species can be found.
    m.spGrDef.resize(1);
    EXPECT_EQ(SiteIndexColumn(m, SiPine), -1);
}

namespace {

class CellMapTab : public ChildFixture {
protected:
    std::unique_ptr<TChildForm> Window()
    {
        auto f = std::make_unique<TChildForm>();
        TMachine& m = f->machine;
        for (const char* n : {"Gran", "Tall"}) {
            TSpGrDef d;
            d.spGrName = QString::fromUtf8(n);
            m.spGrDef.push_back(d);
        }
        TStem a = PlacedStem(1, kE0 + 5, kN0 + 5, 0.5), b = PlacedStem(2, kE0 + 45, kN0 + 65, 1.0);
        a.forestFuel.ovrehojd = "G26";
        b.forestFuel.ovrehojd = "T22";
        m.stem = {a, b};
        // The stems and the species index must be in place before the maps are set up and
        // refreshed, since the refresh draws from them.
        Finish(m);
        f->spGrIndexDict = {{1, 0}, {2, 1}};
        SetUpMaps(*f);
        f->RefreshMaps();
        return f;
    }
};

} // namespace

TEST_F(CellMapTab, SeriesLegendsAndSummaryRowsByAgeChoice)
{
    auto f = Window();
    const TMapBubbleSeries* vol = f->chartVolInt->findBubbles("serVolInt");
    ASSERT_TRUE(vol);
    EXPECT_EQ(vol->count(), 2);
    // Half the side of a 20 m cell.
    EXPECT_DOUBLE_EQ(vol->radiusAt(0), 10);
    EXPECT_FALSE(f->imVolInt->pixmap().isNull());
    // Age 100 is chosen by default: row 10 with letters, spruce column 2, pine 3.
    ASSERT_GE(f->ComboAlderSI->itemIndex(), 0);
    const int spruce = int(Round(SIHeightAtAge(QStringLiteral("G26"), SiSpruce, SiSpruce, 100)));
    const int pine = int(Round(SIHeightAtAge(QStringLiteral("T22"), SiPine, SiPine, 100)));
    // The object index averages the two cells as spruce, so the pine value is converted first;
    // with one cell each, the tie gives the letter G.
    const QString si = "G" + IntToStr(Round((spruce + ConvertSI(pine, SiPine, SiSpruce)) / 2));
    EXPECT_EQ(f->machine.SI, si);
    EXPECT_EQ(f->sgUttSum->cell(1, 10), si);
    EXPECT_EQ(f->sgUttSum->cell(2, 10), "G" + IntToStr(spruce));
    EXPECT_EQ(f->sgUttSum->cell(3, 10), "T" + IntToStr(pine));
    ASSERT_EQ(f->machine.SIArr.size(), 2u); // the two cells with a stem
    ASSERT_TRUE(f->machine.SIArr.find(0, 0));
    EXPECT_EQ((*f->machine.SIArr.find(0, 0))[1], spruce);
    // No age chosen: row 11 with bare numbers, and row 10 from the other mode emptied.
    f->ComboAlderSI->setItemIndex(-1);
    // The map is redrawn by an explicit call after the choice is cleared.
    f->ShowSiteIndexMap();
    EXPECT_EQ(f->sgUttSum->cell(2, 11), IntToStr(spruce));
    EXPECT_EQ(f->sgUttSum->cell(3, 11), IntToStr(pine));
    // Drops the letter from the index, which works because the number has two digits.
    EXPECT_EQ(f->sgUttSum->cell(1, 11), si.right(2));
    EXPECT_EQ(f->sgUttSum->cell(2, 10), QString());
    const TMapBubbleSeries* series = f->chartSIInt->findBubbles("serSIInt");
    ASSERT_TRUE(series);
    EXPECT_EQ(series->count(), 2);
    EXPECT_TRUE(series->marksVisible);
}
