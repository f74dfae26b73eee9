// Felled stems grid and the multi-tree control grids, on a real file and on
// small records.
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Decodes the literals as UTF-8, so that labels with Swedish letters compare equal to the text in
// the grid.
QString U(const char* s) { return QString::fromUtf8(s); }

// Builds felled-stem records by hand on top of a small opened file, so that expected sums can be
// followed by arithmetic.
class FelledStems : public ChildFixture {
protected:
    // The file is there for its species groups, which give the grid its columns. Both stem lists
    // are emptied, and a test must fill the grid itself after adding its records.
    std::unique_ptr<TChildForm> TwoGroups()
    {
        const QString path = Write("f.hpr", HprText(SpeciesGroup(1, "Tall") + SpeciesGroup(2, "Gran")));
        auto form = Open(path);
        form->machine.felledStem.clear();
        form->machine.stem.clear();
        return form;
    }
    // The two fuel weights are passed dry first, then raw, in kg. The other fuel figures are the
    // same for every stem, so their sums depend just on how many stems are counted.
    static TStem Felled(int species, bool mth, double sob, double sub, double dry, double raw, int bio = 3)
    {
        TStem s;
        s.felled = true;
        s.spGrKey = species;
        s.mth = mth;
        s.m3sob = sob;
        s.m3sub = sub;
        // The module volumes are twice the harvester's, so a cell shows by its value which of the
        // two sources it was taken from.
        s.m3sobXylocalc = sob * 2;
        s.m3subXylocalc = sub * 2;
        s.bioAdapt = static_cast<std::uint8_t>(bio);
        s.forestFuel.grotKgTS = dry;
        s.forestFuel.grotKg = raw;
        s.forestFuel.grotm3s = 2.26;
        s.forestFuel.grotm3fub = 0.44;
        s.forestFuel.grotkWhTorr = 3840;
        s.forestFuel.grotkWhFuktig = 3160;
        return s;
    }
};

// Counts and sums of nothing are written as 0, while means and the moisture share stay blank,
// since they would divide by zero.
TEST_F(FelledStems, NoFelledStemsGivesZerosAndEmptyMeans)
{
    SetLanguage(true);
    auto form = TwoGroups();
    form->FillFelledStemsGrid();
    const TStringGrid& g = *form->sgFalldaStammar;
    // Row 0 is the header. Single trees use rows 1 to 3, multi-tree stems rows 5 to 7 and the fuel
    // figures start at row 10; rows 4 and 8 have empty labels.
    EXPECT_EQ(g.rowCount(), 17);
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(g.rowTexts(0).mid(1, 3), (QStringList{"Totalt", "Tall", "Gran"}));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(g.cell(c, 1), "0");
        EXPECT_EQ(g.cell(c, 2), "0");
        EXPECT_EQ(g.cell(c, 3), "");
        EXPECT_EQ(g.cell(c, 5), "0");
        EXPECT_EQ(g.cell(c, 7), "");
        // With no dry weight at all the total column has no percentage in brackets either.
        EXPECT_EQ(g.cell(c, 10), "0");
        EXPECT_EQ(g.cell(c, 11), "");
    }
    EXPECT_EQ(g.cell(0, 2), "Volym (m3fpb " + U("skördare") + ")");
    EXPECT_EQ(g.cell(0, 12), U("Råvikt (ton)"));
    EXPECT_EQ(g.cell(0, 4), "");
    EXPECT_EQ(g.cell(0, 8), "");
}

TEST_F(FelledStems, CountsVolumesMeansAndFuelByKind)
{
    SetLanguage(false);
    auto form = TwoGroups();
    auto& f = form->machine.felledStem;
    // Two single Tall stems and one multi-tree Gran stem keep the two kinds in separate columns,
    // so a stem counted under the wrong kind shows up at once.
    f.push_back(Felled(1, false, 0.25, 0.21, 812.3, 1500));
    f.push_back(Felled(1, false, 0.10, 0.08, 100, 200));
    f.push_back(Felled(2, true, 0.35, 0.30, 0, 0));
    form->FillFelledStemsGrid();
    const TStringGrid& g = *form->sgFalldaStammar;
    EXPECT_EQ(g.cell(0, 1), "No of Single tree felled");
    EXPECT_EQ(g.cell(0, 3), "Mean stem (m3sob harvester)");
    // Total, Tall, Gran.
    EXPECT_EQ(g.rowTexts(1).mid(1, 3), (QStringList{"2", "2", "0"}));
    EXPECT_EQ(g.rowTexts(5).mid(1, 3), (QStringList{"1", "0", "1"}));
    EXPECT_EQ(g.rowTexts(2).mid(1, 3), (QStringList{"0.4", "0.4", "0"}));
    // The mean has more decimals than the sum: 0.35 / 2 = 0.175, while the sum 0.35 is written as
    // 0.4. Gran has no single trees, hence the blank.
    EXPECT_EQ(g.rowTexts(3).mid(1, 3), (QStringList{"0.175", "0.175", ""}));
    EXPECT_EQ(g.rowTexts(6).mid(1, 3), (QStringList{"0.4", "0", "0.4"}));
    EXPECT_EQ(g.rowTexts(7).mid(1, 3), (QStringList{"0.35", "", "0.35"}));
    // 912.3 kg dry of 912.3 in all: 100 %.
    EXPECT_EQ(g.cell(1, 10), "0.9 (100%)");
    // The percentage belongs to the total column; the species columns hold the bare weight, here
    // 912.3 kg written as 0.9 ton.
    EXPECT_EQ(g.cell(2, 10), "0.9");
    // (1 - 912.3 / 1700) x 100 = 46.3; 1 - 0 / 0 is not written.
    EXPECT_EQ(g.cell(2, 11), "46.3");
    EXPECT_EQ(g.cell(3, 11), "");
    EXPECT_EQ(g.cell(2, 12), "1.7");
    // These rows multiply the helper's constants by the stem count: 3 x 2.26 = 6.78 gives 6.8, and
    // 2 x 2.26 = 4.52 gives 4.5.
    EXPECT_EQ(g.rowTexts(13).mid(1, 3), (QStringList{"6.8", "4.5", "2.3"}));
    EXPECT_EQ(g.rowTexts(14).mid(1, 3), (QStringList{"1.3", "0.9", "0.4"}));
    // The energy figures are divided by 1000 before they are written: 3 x 3840 = 11520 becomes
    // 11.5.
    EXPECT_EQ(g.rowTexts(15).mid(1, 3), (QStringList{"11.5", "7.7", "3.8"}));
    EXPECT_EQ(g.rowTexts(16).mid(1, 3), (QStringList{"9.5", "6.3", "3.2"}));
}

TEST_F(FelledStems, VolumeSourceFollowsTheUnit)
{
    SetLanguage(true);
    auto form = TwoGroups();
    form->machine.felledStem.push_back(Felled(1, false, 0.25, 0.21, 0, 0));
    // 0 m3sob, 1 module m3sob (x2 here), 2 m3sub, 3 module m3sub; 0.25 rounds to even.
    const struct {
        int item;
        const char* vol;
        const char* mean;
    } cases[] = {{0, "0.2", "0.25"}, {1, "0.5", "0.5"}, {2, "0.2", "0.21"}, {3, "0.4", "0.42"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The index is set before the handler runs, because the handler reads the unit from the
        // combo box when it refills the grid.
        form->ComboFalldaEnhet->setItemIndex(c.item);
        form->ComboFalldaEnhetChange();
        EXPECT_EQ(form->sgFalldaStammar->cell(1, 2), c.vol);
        EXPECT_EQ(form->sgFalldaStammar->cell(1, 3), c.mean);
        // The row label repeats the chosen unit, so label and figures have to change together.
        EXPECT_EQ(form->sgFalldaStammar->cell(0, 2), "Volym (" + form->ComboFalldaEnhet->text() + ")");
    }
}

TEST_F(FelledStems, FuelAdaptedSelectionLeavesStumpOnlyStemsOutButInTheShare)
{
    SetLanguage(true);
    auto form = TwoGroups();
    auto& f = form->machine.felledStem;
    // The last argument is the fuel adaptation. With selection 1 the stem with value 2 is kept,
    // and those with 1 and 0 are left out.
    f.push_back(Felled(1, false, 0.2, 0.2, 600, 1000, 2));
    f.push_back(Felled(1, false, 0.2, 0.2, 200, 400, 1));
    f.push_back(Felled(2, false, 0.2, 0.2, 200, 400, 0));
    form->ComboFalldaGrotUrval->setItemIndex(1);
    form->FillFelledStemsGrid();
    const TStringGrid& g = *form->sgFalldaStammar;
    EXPECT_EQ(g.rowTexts(1).mid(1, 3), (QStringList{"1", "1", "0"}));
    // The share is taken of the dry weight of all the stems, left out or not: 600 / (600 + 200 +
    // 200) = 60 %.
    EXPECT_EQ(g.cell(1, 10), "0.6 (60%)");
    EXPECT_EQ(g.cell(3, 10), "0");
}

TEST_F(FelledStems, ToForwardScalesEachGroupAndSumsTheScaledColumns)
{
    SetLanguage(true);
    auto form = TwoGroups();
    auto& f = form->machine.felledStem;
    f.push_back(Felled(1, false, 0.2, 0.2, 800, 1600));
    f.push_back(Felled(2, false, 0.2, 0.2, 400, 1000));
    // One factor per species group, in group order: Tall is halved and Gran is kept whole.
    form->machine.inhamtArr = {0.5, 1.0};
    form->ComboFalldaGrotUrval->setItemIndex(2);
    form->FillFelledStemsGrid();
    const TStringGrid& g = *form->sgFalldaStammar;
    // The total adds the scaled columns, 800 x 0.5 + 400 x 1.0 = 800 kg, and compares them with
    // the unscaled 1200 kg, which gives 67 %.
    EXPECT_EQ(g.rowTexts(10).mid(1, 3), (QStringList{"0.8 (67%)", "0.4", "0.4"}));
    EXPECT_EQ(g.rowTexts(12).mid(1, 3), (QStringList{"1.8", "0.8", "1"}));
    // Counts are not scaled.
    EXPECT_EQ(g.rowTexts(1).mid(1, 3), (QStringList{"2", "1", "1"}));
    // A group without a factor keeps its figures.
    form->machine.inhamtArr = {0.5};
    // The refill starts again from the stem records. Scaling the figures already in the grid would
    // halve Tall a second time, from 0.8 to 0.4.
    form->FillFelledStemsGrid();
    EXPECT_EQ(g.rowTexts(12).mid(1, 3), (QStringList{"1.8", "0.8", "1"}));
}

TEST_F(FelledStems, RealFileCountsItsFelledStems)
{
    SetLanguage(true);
    // No fill is called here, so the test also covers that opening a file fills the grid.
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    const auto& f = form->machine.felledStem;
    ASSERT_EQ(f.size(), 2u);
    int single = 0;
    for (const TStem& s : f)
        single += s.mth ? 0 : 1;
    const TStringGrid& g = *form->sgFalldaStammar;
    // The two extra columns are the row labels and the total.
    EXPECT_EQ(g.colCount(), static_cast<int>(form->machine.spGrDef.size()) + 2);
    EXPECT_EQ(g.cell(1, 1), QString::number(single));
    EXPECT_EQ(g.cell(1, 5), QString::number(2 - single));
    EXPECT_EQ(g.cell(2, 0), "FURU");
}

// ---- multi-tree control ------------------------------------------------------------------

TEST_F(FelledStems, BunchListsItsMembersAndTheProcessedStemsThatFollow)
{
    auto form = TwoGroups();
    TMachine& m = form->machine;
    m.machineKey = "MK";
    m.oaiInfo.ObjectUserID = "OU";
    m.oaiInfo.StartDate = "SD";
    // Makes a felled stem from its key, its running number, its bunch count and its diameter. A
    // count of 0 means that the stem itself carries no bunch information.
    auto felled = [](std::int64_t key, std::int64_t number, int count, int dbh) {
        TStem s;
        s.felled = true;
        s.stemKey = key;
        s.stemNumber = number;
        s.StemCountInBunch = count;
        s.dbh = dbh;
        s.m3sob = 0.125;
        s.m3sub = 0.1;
        return s;
    };
    // The last stem felled carries the count for the whole bunch: 3 on stem 13 takes in stems 12
    // and 11 before it.
    m.felledStem = {felled(11, 1, 0, 101), felled(12, 2, 0, 102), felled(13, 3, 3, 103)};
    TStem p1;
    p1.stemKey = 21;
    p1.stemNumber = 4;
    p1.dbh = 201;
    // The processed stem's volumes are set on its logs alone, so the grid has to add them up: 0.25
    // + 0.125 = 0.375.
    p1.log.resize(2);
    p1.log[0].m3sob = 0.25;
    p1.log[0].m3sub = 0.2;
    p1.log[1].m3sob = 0.125;
    p1.log[1].m3sub = 0.1;
    // A copy keeps the diameter and logs of p1, so the rows of the two stems differ just in the
    // key.
    TStem p2 = p1;
    p2.stemKey = 22;
    p2.stemNumber = 5;
    p2.MTPControlRejectReason = 4;
    TStem p3 = p1;
    p3.stemKey = 23;
    // Numbers 4 and 5 follow directly on the bunch's number 3, but 9 comes after a gap. This stem
    // must not be listed beside the bunch.
    p3.stemNumber = 9;
    p3.StemCountInBunch = 2;
    m.stem = {p1, p2, p3};
    form->FillMultiTreeControlGrids();
    const TStringGrid& d = *form->sgMultiTreeControlData;
    EXPECT_EQ(d.colCount(), 15);
    EXPECT_EQ(d.rowTexts(0).mid(0, 12),
              (QStringList{"MachineKey", "ObjectUserID", "MTF StemKey", "MTF StemCountInBunch", "MTF dbh",
                           "MTF m3sob", "MTF m3sub", "STP StemKey", "STP dbh", "STP m3sob", "STP m3sub",
                           "StartDate"}));
    // The header, three bunch members and one empty row at the end.
    EXPECT_EQ(d.rowCount(), 5);
    // Members are listed backwards, from the stem that carries the count: 13, 12, 11. The count is
    // written on that first row.
    EXPECT_EQ(d.rowTexts(1).mid(0, 7), (QStringList{"MK", "OU", "13", "3", "103", "0.125", "0.1"}));
    EXPECT_EQ(d.cell(2, 2), "12");
    EXPECT_EQ(d.cell(2, 3), "11");
    // Sums kept in single precision, shown with the single's own digits.
    const QString sob = QStringLiteral("0.375");
    // In double precision 0.2 + 0.1 would be written as 0.30000000000000004, so this text depends
    // on the single-precision sum.
    const QString sub = QStringLiteral("0.3");
    EXPECT_EQ(d.rowTexts(1).mid(7, 5), (QStringList{"21", "201", sob, sub, "SD"}));
    // A reject reason does not keep a stem out of this grid: stem 22 has reason 4 and is still
    // listed beside the bunch.
    EXPECT_EQ(d.rowTexts(2).mid(7, 5), (QStringList{"22", "201", sob, sub, "SD"}));
    EXPECT_EQ(d.cell(7, 3), "");

    const TStringGrid& j = *form->sgMultiTreeControlReject;
    EXPECT_EQ(j.colCount(), 12);
    EXPECT_EQ(j.rowTexts(0).mid(0, 8), (QStringList{"No", "MachineKey", "ObjectUserID", "StemKey",
                                                    "StemCountInBunch", "RejectReason", "Processed", "StartDate"}));
    // Header, two stems and an empty row. Stem 21 is missing because it has neither a reject
    // reason nor a bunch count.
    EXPECT_EQ(j.rowCount(), 4);
    EXPECT_EQ(j.rowTexts(1).mid(0, 8), (QStringList{"1", "MK", "OU", "22", "0", "4", "TRUE", "SD"}));
    // Stem 23 is listed for its bunch count alone, and the dash marks that no reason was given.
    EXPECT_EQ(j.rowTexts(2).mid(0, 8), (QStringList{"2", "MK", "OU", "23", "2", "-", "TRUE", "SD"}));
    // Bunches exist: the tab is shown.
    EXPECT_TRUE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheet63)));
}

// The tab is there only for files with multi-tree bunches.
TEST_F(FelledStems, MultiTreeTabOnlyWithBunches)
{
    auto form = TwoGroups();
    // The index is looked up once and stays valid, since hiding a tab does not remove it.
    const int tab = form->PageControl1->indexOf(form->TabSheet63);
    TStem plain;
    plain.stemKey = 1;
    form->machine.stem = {plain};
    form->machine.felledStem = {plain};
    form->FillMultiTreeControlGrids();
    EXPECT_FALSE(form->PageControl1->isTabVisible(tab));
    form->machine.felledStem[0].StemCountInBunch = 2;
    form->FillMultiTreeControlGrids();
    EXPECT_TRUE(form->PageControl1->isTabVisible(tab));
    // The count is taken back from the felled stem, so the processed stem must be enough by itself
    // to bring the tab out.
    form->machine.felledStem[0].StemCountInBunch = 0;
    form->machine.stem[0].StemCountInBunch = 1;
    form->FillMultiTreeControlGrids();
    EXPECT_TRUE(form->PageControl1->isTabVisible(tab));
}

TEST_F(FelledStems, RealFilesWithoutBunchesHideTheMultiTreeTab)
{
    for (const char* name : {"HPR_V0300_SampleB_020125_20210211.hpr", "HPR_V0201_SampleA_0310_20170309.hpr"}) {
        SCOPED_TRACE(name);
        auto form = Open(DataFile(name));
        // Opening the file must already have hidden the tab, as no fill is called here.
        EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheet63)));
    }
}

TEST_F(FelledStems, RejectedFelledStemsComeBeforeTheProcessedOnes)
{
    auto form = TwoGroups();
    TMachine& m = form->machine;
    TStem r;
    r.felled = true;
    r.stemKey = 31;
    r.StemCountInBunch = 2;
    // Reason 0 is a real reason and is written as 0. It must not be treated like a missing one,
    // which gives a dash.
    r.MTPControlRejectReason = 0;
    m.felledStem = {r};
    TStem p;
    p.stemKey = 41;
    p.MTPControlRejectReason = 7;
    m.stem = {p};
    form->FillMultiTreeControlGrids();
    const TStringGrid& j = *form->sgMultiTreeControlReject;
    EXPECT_EQ(j.rowCount(), 4);
    EXPECT_EQ(j.cell(3, 1), "31");
    EXPECT_EQ(j.cell(5, 1), "0");
    // The column tells which list the stem came from: FALSE for felled stems, TRUE for processed
    // ones.
    EXPECT_EQ(j.cell(6, 1), "FALSE");
    EXPECT_EQ(j.cell(3, 2), "41");
    EXPECT_EQ(j.cell(6, 2), "TRUE");
    // No bunch: only the header row and one empty row.
    EXPECT_EQ(form->sgMultiTreeControlData->rowCount(), 2);
}

} // namespace
