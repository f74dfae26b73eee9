// Coordinate checks after reading: features off without positions, the
// object marker, positions for multi-tree-handled stems and runs of
// repeated positions.
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <memory>
#include <vector>

using namespace stemlyx;

namespace {

// A processed stem at grid X, Y (0, 0: no position); RT 90 offset by a
// fixed amount so that its moves can be told apart.
TStem At(double x, double y, bool mth = false)
{
    TStem s;
    s.mth = mth;
    s.stemCoord.SW99X = x;
    s.stemCoord.SW99Y = y;
    // X alone decides whether there is a position. At(6500000, 500000) gives RT 90 6500100,
    // 1500000, latitude 65.0 and longitude 5.0; the degrees are scaled numbers, not a projection
    // of the grid values.
    if (x != 0.0) {
        s.stemCoord.RT90X = static_cast<int>(x) + 100;
        s.stemCoord.RT90Y = static_cast<int>(y) + 1000000;
        s.stemCoord.lat = x / 100000.0;
        s.stemCoord.long_ = y / 100000.0;
    }
    return s;
}

// The tests put stems straight into the window's machine and call the check themselves, so no
// document is loaded. Each test gets a new window.
class CoordChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppState();
        form = std::make_unique<TChildForm>();
    }

    // Stems set into machine with the counts of missing positions and an
    // extent, as the reader leaves them.
    void Stems(std::vector<TStem> stems)
    {
        TMachine& m = form->machine;
        m.stem = std::move(stems);
        // The missing counts start over here but the extent does not: it only widens, so a second
        // set of stems needs a new window.
        m.missingCoord = {0, 0};
        for (const TStem& s : m.stem) {
            if (s.stemCoord.SW99X > 0) {
                m.maxX = std::max(m.maxX, static_cast<int>(s.stemCoord.SW99X));
                m.minX = std::min(m.minX, static_cast<int>(s.stemCoord.SW99X));
                m.maxY = std::max(m.maxY, static_cast<int>(s.stemCoord.SW99Y));
                m.minY = std::min(m.minY, static_cast<int>(s.stemCoord.SW99Y));
            } else {
                // Index 0 counts single-tree stems and index 1 multi-tree ones. Unpositioned stems
                // leave the extent alone, so a set without positions keeps maxX at 0.
                ++m.missingCoord[s.mth ? 1 : 0];
            }
        }
    }

    // Every control the check may switch off, switched on.
    void ControlsOn()
    {
        // Makes a control found off afterwards the work of the check and not its initial state.
        form->cbInklKoord->setEnabled(true);
        form->cbInklKoord->setChecked(true);
        form->rbShape->setEnabled(true);
        form->rbShape->setChecked(true);
        form->imSverige->setVisible(true);
        form->shapeObjMark->setVisible(true);
        form->TrackBar3->setEnabled(true);
        form->btnLaddaKarta->setEnabled(true);
    }

    std::unique_ptr<TChildForm> form;
};

TEST_F(CoordChecksTest, WithoutPositionsThePositionFeaturesAreSwitchedOff)
{
    // One unpositioned stem of each kind, so both missing counts are 1.
    Stems({At(0, 0), At(0, 0, true)});
    ControlsOn();
    ASSERT_EQ(form->machine.maxX, 0);
    form->CheckStemCoordinates();
    EXPECT_FALSE(form->cbInklKoord->isChecked());
    EXPECT_FALSE(form->cbInklKoord->isEnabled());
    EXPECT_TRUE(form->rbTextfil->isChecked());
    EXPECT_FALSE(form->rbShape->isEnabled());
    // isHidden reads the control's own flag; isVisible would be false anyway, because the window
    // is not shown.
    EXPECT_TRUE(form->imSverige->isHidden());
    EXPECT_TRUE(form->shapeObjMark->isHidden());
    EXPECT_FALSE(form->TrackBar3->isEnabled());
    EXPECT_FALSE(form->btnLaddaKarta->isEnabled());
    // Nothing else happens: no report, no positions, no runs.
    EXPECT_EQ(form->Memo6->lineCount(), 0);
    // The two stems share the coordinates 0, 0, yet this does not count as a run of repeated
    // positions.
    EXPECT_FALSE(form->machine.stem[1].assignedCoord);
    EXPECT_FALSE(form->machine.stem[1].stemCoordRepeated);
    EXPECT_EQ(form->machine.missingCoord[1], 1);
}

TEST_F(CoordChecksTest, MthStemsBetweenCloseStemsGetPositions)
{
    // A positioned stem, two unpositioned multi-tree stems with a single-tree
    // one between them, and the next positioned stem 30 m due north.
    Stems({At(6500000, 500000), At(0, 0, true), At(0, 0), At(0, 0, true), At(6500030, 500000)});
    form->CheckStemCoordinates();
    const std::vector<TStem>& s = form->machine.stem;
    // The 30 m are divided by the two multi-tree stems plus one: steps of 10 m. The single-tree
    // stem between them takes no step; counting it would give 7.5 m. RT 90 moves by the same
    // steps, from 6500100 to 6500110 and 6500120.
    EXPECT_TRUE(s[1].assignedCoord);
    EXPECT_EQ(s[1].stemCoord.SW99X, 6500010.0);
    EXPECT_EQ(s[1].stemCoord.SW99Y, 500000.0);
    EXPECT_EQ(s[1].stemCoord.RT90X, 6500110);
    EXPECT_EQ(s[1].stemCoord.RT90Y, 1500000);
    EXPECT_TRUE(s[3].assignedCoord);
    EXPECT_EQ(s[3].stemCoord.SW99X, 6500020.0);
    EXPECT_EQ(s[3].stemCoord.SW99Y, 500000.0);
    EXPECT_EQ(s[3].stemCoord.RT90X, 6500120);
    EXPECT_FALSE(s[2].assignedCoord);
    EXPECT_EQ(s[2].stemCoord.SW99X, 0.0);
    EXPECT_EQ(form->machine.missingCoord, (std::array<int, 2>{1, 0}));
    // The first line gives the counts from before the assignment, 2 and 1; the last gives how many
    // positions were handed out.
    EXPECT_EQ(form->Memo6->lines(),
              (QStringList{QString(), QStringLiteral("Koordinater saknas för 2 MTH-stammar samt 1 enskilt upparbetade "
                                                     "stammar."),
                           QStringLiteral("2 MTH-stammar har tilldelats koordinater.")}));
}

TEST_F(CoordChecksTest, MthPositionsNeedAReferenceAndACloseNextStem)
{
    // In the first case the gap is 40 m north and 30 m east, so 50 m in a straight line, which is
    // too far; the previous test accepts 30 m. In the second, the leading stem stays without a
    // position although one follows, while the later stem has one on both sides.
    const struct {
        const char* label;
        std::vector<TStem> stems;
        std::vector<bool> assigned;
    } cases[] = {
        {"next stem 50 m away", {At(6500000, 500000), At(0, 0, true), At(6500040, 500030)}, {false, false, false}},
        {"no positioned stem before", {At(0, 0, true), At(6500000, 500000), At(0, 0, true), At(6500010, 500010)},
         {false, false, true, false}},
        {"no positioned stem after", {At(6500000, 500000), At(0, 0, true), At(0, 0, true)}, {false, false, false}},
        {"diagonal, 3 steps",
         {At(6500000, 500000), At(0, 0, true), At(0, 0, true), At(6500012, 499991)},
         {false, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new window for each case, as the extent and stems of the one before would remain. The
        // last window is examined after the loop, so the diagonal case has to stay last.
        form = std::make_unique<TChildForm>();
        Stems(c.stems);
        const int missing = form->machine.missingCoord[1];
        form->CheckStemCoordinates();
        int assigned = 0;
        for (size_t i = 0; i < c.assigned.size(); ++i) {
            EXPECT_EQ(form->machine.stem[i].assignedCoord, c.assigned[i]) << i;
            assigned += c.assigned[i] ? 1 : 0;
        }
        EXPECT_EQ(form->machine.missingCoord[1], missing - assigned);
    }
    // The diagonal case: steps of 4 and -3 m.
    const std::vector<TStem>& s = form->machine.stem;
    // 12 m north and 9 m west over two stems make three steps: 12 / 3 = 4 and -9 / 3 = -3.
    EXPECT_EQ(s[1].stemCoord.SW99X, 6500004.0);
    EXPECT_EQ(s[1].stemCoord.SW99Y, 499997.0);
    EXPECT_EQ(s[2].stemCoord.SW99X, 6500008.0);
    EXPECT_EQ(s[2].stemCoord.SW99Y, 499994.0);
}

TEST_F(CoordChecksTest, RunsOfRepeatedPositions)
{
    // Runs: stems 0-1 (from the start), 3-5, 7-8.
    Stems({At(6500000, 500000), At(6500000, 500000), At(6500100, 500000), At(6500200, 500100), At(6500200, 500100),
           At(6500200, 500100), At(6500300, 500300), At(6500400, 500400), At(6500400, 500400)});
    form->CheckStemCoordinates();
    const std::vector<TStem>& s = form->machine.stem;
    const bool repeated[] = {true, true, false, true, true, true, false, true, true};
    // The number restarts at 0 in each run, so the first stem of a run looks like a stem outside
    // one; stemCoordRepeated tells them apart.
    const int no[] = {0, 1, 0, 0, 1, 2, 0, 0, 1};
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].stemCoordRepeated, repeated[i]);
        EXPECT_EQ(s[i].stemCoordRepeatedNo, no[i]);
    }
    // Batches count from 0 in the order of the runs; the single stems 2 and 6 do not use up a
    // number.
    EXPECT_EQ(s[0].stemCoordRepeated_BatchNo, 0);
    EXPECT_EQ(s[1].stemCoordRepeated_BatchNo, 0);
    EXPECT_EQ(s[3].stemCoordRepeated_BatchNo, 1);
    EXPECT_EQ(s[5].stemCoordRepeated_BatchNo, 1);
    EXPECT_EQ(s[7].stemCoordRepeated_BatchNo, 2);
    EXPECT_EQ(s[8].stemCoordRepeated_BatchNo, 2);
}

TEST_F(CoordChecksTest, ObjectMarkerOnTheOverviewMap)
{
    form->machine.minX = 6500000;
    form->machine.minY = 500000;
    // The control's own offset of 40, 60 does not enter the marker position expected below, which
    // is the scaled distance alone.
    form->imSverige->setGeometry(40, 60, 300, 700);
    form->PlaceObjectMarker();
    // (500000 - 262599) * 0.000461121040584185 = 109.47...;
    // (7661289 - 6500000) * 0.0004603377590205485 = 534.58...
    EXPECT_EQ(form->shapeObjMark->pos(), QPoint(109, 535));
    EXPECT_FALSE(form->imSverige->isHidden());
    EXPECT_FALSE(form->shapeObjMark->isHidden());

    // West of the map: both hidden.
    form->machine.minY = 262000;
    form->PlaceObjectMarker();
    EXPECT_TRUE(form->imSverige->isHidden());
    EXPECT_TRUE(form->shapeObjMark->isHidden());
}

TEST_F(CoordChecksTest, PositionedSetsPlaceTheMarker)
{
    // The second stem holds the minimum of both axes, so the marker follows the south-west corner
    // of the extent and not the first stem.
    Stems({At(6500000, 500000), At(6400000, 450000)});
    ControlsOn();
    form->CheckStemCoordinates();
    // (450000 - 262599) * 0.000461... = 86.41...; (7661289 - 6400000) * 0.00046... = 580.61...
    EXPECT_EQ(form->shapeObjMark->pos(), QPoint(86, 581));
    EXPECT_TRUE(form->cbInklKoord->isEnabled());
    EXPECT_TRUE(form->cbInklKoord->isChecked());
    EXPECT_TRUE(form->rbShape->isEnabled());
    EXPECT_TRUE(form->TrackBar3->isEnabled());
    EXPECT_TRUE(form->btnLaddaKarta->isEnabled());
    EXPECT_FALSE(form->imSverige->isHidden());
    // With no position missing there is nothing to report.
    EXPECT_EQ(form->Memo6->lineCount(), 0);
}

} // namespace
