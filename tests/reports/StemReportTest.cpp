// Stem report tab and its profile chart, on a real file and small records.
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/ChildTestSupport.h"

#include "widgets/Controls.h"
#include "../widgets/GuiInput.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QImage>
#include <QLineSeries>
#include <QPixmap>
#include <QSlider>
#include <QSpinBox>
#include <QValueAxis>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Checks what the stem report shows for one stem: the facts, identity and log grids, the flag
// pictures, the biomass table and the profile chart. Window() loads a small file for its species
// groups and empties the stem lists; a test then puts in its own stems, and Show() sets range and
// position before ShowStemReport() fills the page. UpDown1 holds the zero-based position, which
// the track bar and the typed cell can also move. The profile tests mostly call DrawStemProfile()
// directly and read back its point and boundary lists, or what the chart holds.
QString U(const char* s) { return QString::fromUtf8(s); }

class StemReport : public ChildFixture {
protected:
    // Goes through a real load so that the species groups are set up as for a user's file, Tall as
    // key 1 and Gran as key 2. The three lists are emptied together, because stemNumArr refers to
    // entries of the other two. Tests that compare texts set the language before calling this.
    std::unique_ptr<TChildForm> Window()
    {
        const QString path = Write("s.hpr", HprText(SpeciesGroup(1, "Tall") + SpeciesGroup(2, "Gran")));
        auto form = Open(path);
        form->machine.stem.clear();
        form->machine.felledStem.clear();
        form->machine.stemNumArr.clear();
        return form;
    }
    // The values tell fields and roundings apart: the number is key + 100, the reference diameter
    // is dbh - 10, and 0.4567 must come out as 0.457. Position, correction and tree height are
    // left unset, so a test adds just what it checks.
    static TStem Processed(std::int64_t key, int dbh)
    {
        TStem s;
        s.stemKey = key;
        s.stemNumber = key + 100;
        s.harvDate = "2021-01-01";
        s.spGrKey = 1;
        s.dbh = dbh;
        s.refDiam = dbh - 10;
        s.m3sob = 0.4567;
        s.m3sub = 0.4;
        s.heightLastCut = 860;
        s.diamLastCut = 160;
        return s;
    }
    // last is the highest position, so three stems take 2. The ranges go first, since a value
    // beyond the old range could be clipped. The report is called outright because setting a value
    // that is already there need not signal a change.
    static void Show(TChildForm& f, int last, int pos)
    {
        f.UpDown1->setRange(0, last);
        f.TrackBar4->setRange(0, last);
        f.UpDown1->setValue(pos);
        f.ShowStemReport();
    }
};

TEST_F(StemReport, PositionOfAndTheFacts)
{
    SetLanguage(true);
    auto form = Window();
    TMachine& m = form->machine;
    m.stem = {Processed(1, 200), Processed(2, 245), Processed(3, 300)};
    TStem& s = m.stem[1];
    s.oldDbh = 238;
    s.mth = true;
    s.stemCoord.SW99X = 6500000.5;
    s.stemCoord.SW99Y = 400000;
    s.assignedCoord = true;
    s.forestFuel.tradhojd = 18.4;
    s.forestFuel.krongrans = 7.25;
    s.forestFuel.ovrehojd = "T24";
    s.forestFuel.toppvolym = 0.01;
    s.forestFuel.topplos = true;
    s.bioAdapt = 2;
    // The entry is picked by the kind of stem: 0 processed single, 1 processed multi-tree, 2
    // felled single, 3 felled multi-tree. This stem is processed with mth set, so the report takes
    // entry 1.
    m.refDiamHeight = {0, 130, 0, 0};
    Show(*form, 2, 1);
    const TStringGrid& g = *form->sgStamInfo;
    EXPECT_EQ(g.colCount(), 2);
    EXPECT_EQ(g.rowCount(), 26);
    // Heights stored in metres are shown in centimetres where the label says so: 18.4 as 1840,
    // 7.25 as 725. The old dbh stands in brackets after both diameters. The top volume is not
    // added in full: 0.4 + 0.01 would read 0.41, and the row reads 0.409.
    const QStringList expected[] = {
        {"Stamnummer", "2 av 3"},
        {"SWEREF 99 X (m)", "6500000.5"},
        {"SWEREF 99 Y (m)", "400000"},
        {"Tilldelade koordinater", "Ja"},
        {"", ""},
        {U("Flerträdshanterad"), "Ja"},
        {U("Fälld"), "Nej"},
        {U("Trädslag"), "Tall"},
        {"DBH (mm)", "245 (238)"},
        {U("Brösthöjd (cm)"), "130"},
        {"Referensdiam. (mm)", "235 (238)"},
        {U("Ref.diam.höjd (cm)"), "130"},
        {"", ""},
        {"Toppkapsdiam. (mm)", "160"},
        {U("Toppkapshöjd (cm)"), "860"},
        {U("Skattad höjd (cm)"), "1840"},
        {U("Övre höjd (m)"), "T24"},
        {U("Krongräns (cm)"), "725"},
        {"", ""},
        {"Volym (m3fpb)", "0.457"},
        {"Volym (m3fub)", "0.4"},
        {"Volym m. topp (m3fub)", "0.409"},
        {"", ""},
        {U("Bränsleanpassad"), "Ja"},
        {U("Topplös"), "Ja"},
        {"Sammanslagen", "Nej"},
    };
    for (int r = 0; r < 26; ++r)
        EXPECT_EQ(g.rowTexts(r).mid(0, 2), expected[r]) << r;
    EXPECT_EQ(form->sgStamID->rowTexts(0).mid(0, 3),
              (QStringList{"StemKey: 2", "StemNumber: 102", "HarvestDate: 2021-01-01"}));
    EXPECT_EQ(form->lblTrsl->text(), "Tall");
    // isHidden() gives the label's own state. isVisible() would be false for each of them here,
    // since the window is not on screen.
    EXPECT_FALSE(form->imMth->isHidden());
    EXPECT_FALSE(form->imBio->isHidden());
    EXPECT_FALSE(form->imNoTop->isHidden());
    EXPECT_TRUE(form->imJoined->isHidden());
    EXPECT_TRUE(form->lblRepeatedCoordStm->isHidden());
}

TEST_F(StemReport, EnglishAndStemsWithoutPositionOrCorrection)
{
    SetLanguage(false);
    auto form = Window();
    form->machine.stem = {Processed(1, 245), Processed(2, 200), Processed(3, 300)};
    form->machine.stem[0].stemCoordRepeated = true;
    Show(*form, 2, 0);
    const TStringGrid& g = *form->sgStamInfo;
    EXPECT_EQ(g.cell(1, 0), "1 of 3");
    EXPECT_EQ(g.cell(0, 1), "SWEREF 99 X (m)");
    // Without a position, the coordinates and the answer on added coordinates stay empty, while a
    // plain yes-or-no fact such as row 5 reads No. An uncorrected diameter has no brackets.
    EXPECT_EQ(g.cell(1, 1), "");
    EXPECT_EQ(g.cell(1, 2), "");
    EXPECT_EQ(g.cell(0, 3), "Added coordinates");
    EXPECT_EQ(g.cell(1, 3), "");
    EXPECT_EQ(g.cell(1, 8), "245");
    EXPECT_EQ(g.cell(1, 10), "235");
    EXPECT_EQ(g.cell(1, 21), "");
    EXPECT_EQ(g.cell(1, 5), "No");
    EXPECT_FALSE(form->lblRepeatedCoordStm->isHidden());
    EXPECT_EQ(form->cbInklFalldaStamordn->text(), "Include all felled stem in felling order");
}

TEST_F(StemReport, LogGridAndManualCuts)
{
    SetLanguage(true);
    auto form = Window();
    TStem s = Processed(1, 250);
    s.log.resize(3);
    const char* reasons[] = {"Automatic", "automatic", "Rot"};
    // Lengths and diameters step by one from log to log, so a value taken from the wrong log
    // shows: log 2 has 431, 219 and 209.
    for (int j = 0; j < 3; ++j) {
        TLog& l = s.log[static_cast<size_t>(j)];
        // Which product it is does not matter, as the expected column below takes the name from
        // the grid itself.
        l.prodKey = form->prodIndexDict.isEmpty() ? 0 : form->prodIndexDict.keys().first();
        l.manCutReason = reasons[j];
        l.logLength = 430 + j;
        l.diamTopOb = 220 - j;
        l.diamTopUb = 210 - j;
        l.m3sob = 0.1236;
        l.m3sub = 0.1;
    }
    form->machine.stem = {s};
    Show(*form, 0, 0);
    const TStringGrid& g = *form->sgStockInfo;
    // Logs are columns here, after one column of headings, so three logs give four columns.
    EXPECT_EQ(g.rowCount(), 8);
    EXPECT_EQ(g.colCount(), 4);
    EXPECT_EQ(g.colTexts(0).mid(0, 8),
              (QStringList{"Stock", "Produkt", U("Tvångskap"), U("Längd"), "Toppdiam. pb (mm)", "Toppdiam. ub (mm)",
                           "Volym (m3fpb)", "Volym (m3fub)"}));
    // The comparison with "Automatic" minds the case: that exact word leaves the cell empty, while
    // "automatic" and "Rot" are shown as reasons.
    EXPECT_EQ(g.cell(2, 1 + 1), "automatic");
    EXPECT_EQ(g.cell(1, 2), "");
    EXPECT_EQ(g.cell(3, 2), "Rot");
    EXPECT_EQ(g.colTexts(2).mid(0, 8), (QStringList{"2", g.cell(2, 1), "automatic", "431", "219", "209", "0.124", "0.1"}));
}

TEST_F(StemReport, FellingOrderShowsFelledStems)
{
    SetLanguage(true);
    auto form = Window();
    TMachine& m = form->machine;
    m.stem = {Processed(1, 200), Processed(2, 210)};
    // One log gives the log grid something to show, which must be gone when the felled stem comes
    // up.
    m.stem[0].log.resize(1);
    TStem f = Processed(9, 180);
    f.felled = true;
    f.mth = true;
    f.heightLastCut = 0;
    f.diamLastCut = 0;
    m.felledStem = {f};
    // The felling order mixes both lists: a plain number is a position in stem, and FelledEntry(0)
    // stands for position 0 in felledStem. Three entries make the highest position 2, with the
    // felled stem second.
    m.stemNumArr = {0, FelledEntry(0), 1};
    m.refDiamHeight = {10, 20, 30, 40};
    form->cbInklFalldaStamordn->setChecked(true);  // runs the click handler
    EXPECT_EQ(form->UpDown1->maximum(), 2);
    EXPECT_EQ(form->TrackBar4->maximum(), 2);
    EXPECT_EQ(form->UpDown1->value(), 0);
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: 1");
    EXPECT_EQ(form->sgStockInfo->cell(0, 0), "Stock");
    form->TrackBar4->setValue(1);  // the track bar moves the up-down and the report
    EXPECT_EQ(form->UpDown1->value(), 1);
    const TStringGrid& g = *form->sgStamInfo;
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: 9");
    EXPECT_EQ(g.cell(1, 0), "2 av 3");
    EXPECT_EQ(g.cell(1, 6), "Ja");
    // Felled and multi-tree together pick the last of the four heights. Back among the processed
    // single stems, the same row reads 10.
    EXPECT_EQ(g.cell(1, 11), "40");
    EXPECT_EQ(g.cell(1, 13), "");
    // Without a last cut the diameter is empty but the height reads 0. The row for volume with top
    // loses its heading as well as its value.
    EXPECT_EQ(g.cell(1, 14), "0");
    EXPECT_EQ(g.cell(0, 21), "");
    EXPECT_EQ(g.cell(1, 21), "");
    EXPECT_EQ(form->sgStockInfo->cell(0, 0), "");
    // Unticked: back to the processed stems.
    form->cbInklFalldaStamordn->setChecked(false);
    // The range shrinks to the two processed stems and the report returns to the first.
    EXPECT_EQ(form->UpDown1->maximum(), 1);
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: 1");
    form->UpDown1->setValue(1);
    EXPECT_EQ(form->TrackBar4->value(), 1);
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: 2");
    EXPECT_EQ(form->sgStamInfo->cell(1, 11), "10");
}

TEST_F(StemReport, TickedWithoutFellingOrderShowsProcessedStems)
{
    auto form = Window();
    form->machine.stem = {Processed(1, 200), Processed(2, 210)};
    // stemNumArr is empty, so there is no order to follow: position 1 must mean the second entry
    // of stem in spite of the tick.
    form->cbInklFalldaStamordn->setCheckedSilently(true);
    Show(*form, 1, 1);
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: 2");
}

TEST_F(StemReport, EmptyWindowKeepsTheTab)
{
    auto form = Window();
    // A marker text: with no stems the report must return before it writes to the grid.
    form->sgStamInfo->setCell(1, 0, "kept");
    form->ShowStemReport();
    EXPECT_EQ(form->sgStamInfo->cell(1, 0), "kept");
}

TEST_F(StemReport, TypedPositionMovesOrIsRestored)
{
    SetLanguage(true);
    auto form = Window();
    form->machine.stem = {Processed(1, 200), Processed(2, 210), Processed(3, 220)};
    Show(*form, 2, 1);
    // Valid numbers run from 1 to 3, so zero, a number past the end, letters and an empty cell are
    // refused. The cell then gets the bare number 2, without "av 3", and the position stays at 1.
    for (const char* typed : {"0", "4", "ab", ""}) {
        SCOPED_TRACE(typed);
        form->sgStamInfo->setCell(1, 0, QLatin1String(typed));
        QChar enter(13);
        form->sgStamInfoKeyPress(enter);
        EXPECT_EQ(enter, QChar(13));
        EXPECT_EQ(form->sgStamInfo->cell(1, 0), "2");
        EXPECT_EQ(form->UpDown1->value(), 1);
    }
    form->sgStamInfo->setCell(1, 0, "3");
    // A digit does not commit: 3 already stands in the cell, yet nothing moves until the key is
    // 13.
    QChar other('3');
    form->sgStamInfoKeyPress(other);
    EXPECT_EQ(form->UpDown1->value(), 1);
    QChar enter(13);
    form->sgStamInfoKeyPress(enter);
    EXPECT_EQ(form->UpDown1->value(), 2);
    // The typed number moves the up-down and the report but leaves the track bar where it was.
    EXPECT_EQ(form->TrackBar4->value(), 1);
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: 3");
    EXPECT_EQ(form->sgStamInfo->cell(1, 0), "3 av 3");
}

// As a user does it: click the position cell, type the number (the editor
// opens with the first key) and press Enter once.
TEST_F(StemReport, TypingAStemNumberNeedsOneEnter)
{
    SetLanguage(true);
    auto form = Window();
    form->machine.stem = {Processed(1, 200), Processed(2, 210), Processed(3, 220), Processed(4, 230)};
    Show(*form, 3, 0);
    form->show();
    TStringGrid* g = form->sgStamInfo;
    // The grid can take the focus and open an editor only on a page that is showing, so the page
    // is turned and pending events run before the first key.
    form->PageControl1->setActivePageIndex(form->PageControl1->indexOf(form->TabSheet3));
    QApplication::processEvents();
    g->setCurrentCell(1, 0);
    g->setFocus();
    guitest::keyClick(g, Qt::Key_3, QStringLiteral("3"));
    QApplication::processEvents();
    // The first key creates the editor inside the viewport, so it can be looked up only now. That
    // same key must also have become its first character.
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "3");
    guitest::keyClick(editor, Qt::Key_Return, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(form->UpDown1->value(), 2);
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: 3");
    EXPECT_EQ(g->cell(1, 0), "3 av 4");
    // A number out of range restores the position after one Enter too.
    g->setCurrentCell(1, 0);
    guitest::keyClick(g, Qt::Key_9, QStringLiteral("9"));
    QApplication::processEvents();
    // Looked up afresh, as the edit that the earlier pointer belonged to has ended.
    editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    guitest::keyClick(editor, Qt::Key_Return, QStringLiteral("\r"));
    QApplication::processEvents();
    EXPECT_EQ(form->UpDown1->value(), 2);
    EXPECT_EQ(g->cell(1, 0), "3");
}

// Facts on the left, whole; identity, profile and logs on the right; the
// side panel beside the logs; four flag pictures.
TEST_F(StemReport, LayoutPlacesFactsBesideChartAndLogs)
{
    auto form = Window();
    form->machine.stem = {Processed(1, 200)};
    Show(*form, 0, 0);
    // A maximised window would not keep the size set next, which the limits below count on.
    form->setWindowState(Qt::WindowNoState);
    form->resize(1600, 1000);
    form->show();
    form->PageControl1->setActivePageIndex(form->PageControl1->indexOf(form->TabSheet3));
    QApplication::processEvents();
    // geometry() is relative to the parent widget, so these comparisons mean something only
    // between widgets that share a parent.
    const QRect facts = form->sgStamInfo->geometry();
    const QRect chart = form->chartStamvis->geometry();
    const QRect logs = form->sgStockInfo->geometry();
    EXPECT_LE(facts.right(), chart.left());
    EXPECT_LE(chart.bottom(), logs.top());
    EXPECT_LE(form->sgStamID->geometry().bottom(), chart.top());
    // The 26 rows, each with one pixel more for its grid line, must fit without scrolling.
    EXPECT_GE(facts.height(), 26 * (form->sgStamInfo->defaultRowHeight() + 1));
    EXPECT_GE(chart.height(), 400);
    EXPECT_GE(form->sgStamKomp->geometry().left(), logs.right());
    for (QLabel* icon : {form->imBio, form->imMth, form->imJoined, form->imNoTop}) {
        const QImage img = icon->pixmap().toImage();
        ASSERT_FALSE(img.isNull()) << icon->objectName().toStdString();
        // The word(s) beside the picture stay inside the badge: no black of
        // the text on the badge's border or beyond its right margin, as a
        // word cut by its box would leave.
        int textPixels = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 27; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Only nearly opaque and nearly black pixels count as text, with each channel at
                // most 60, so the badge's colours and the soft edges of letters are passed over. A
                // black pixel at column 28 or 54 fails the check below.
                if (c.alpha() < 200 || c.red() > 60 || c.green() > 60 || c.blue() > 60)
                    continue;
                ++textPixels;
                EXPECT_TRUE(x >= 29 && x <= 53 && y >= 3 && y <= 37)
                    << icon->objectName().toStdString() << " at " << x << "," << y;
            }
        // Guards the check above, which a badge with no text at all would pass.
        EXPECT_GT(textPixels, 20) << icon->objectName().toStdString();
    }
    EXPECT_EQ(form->UpDown1->text(), "1"); // the stem number, not the position
}

TEST_F(StemReport, BiomassInTheChosenUnit)
{
    SetLanguage(true);
    auto form = Window();
    TStem s = Processed(1, 200);
    TForestFuel& f = s.forestFuel;
    f.grotKgTS = 10.04, f.stubbeKgTS = 1.02;
    f.grotKg = 20.06, f.stubbeKg = 2;
    f.grotm3s = 0.33, f.stubbem3s = 0.11;
    f.grotm3fub = 0.06, f.stubbem3fub = 0.02;
    f.grotkWhTorr = 812.34, f.stubbekWhTorr = 120.06;
    f.grotkWhFuktig = 700, f.stubbekWhFuktig = 100;
    form->machine.stem = {s};
    Show(*form, 0, 0);
    const struct {
        int item;
        QStringList values;
    } cases[] = {{0, {"10", "1", "11.1"}},     {1, {"20.1", "2", "22.1"}}, {2, {"0.3", "0.1", "0.4"}},
                 {3, {"0.1", "0", "0.1"}},     {4, {"812.3", "120.1", "932.4"}},
                 {5, {"700", "100", "800"}}};
    // The total is rounded from the full sum, not from the parts shown: for item 0, 10.04 + 1.02 =
    // 11.06 gives 11.1 beside 10 and 1. Row 0 holds the unit, so the values start at row 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        form->ComboStamEnhet->setItemIndex(c.item);
        form->ComboStamEnhetChange();
        EXPECT_EQ(form->sgStamKomp->colTexts(1).mid(1, 3), c.values);
    }
    EXPECT_EQ(form->sgStamKomp->colTexts(0).mid(0, 4), (QStringList{"Enhet", "Grot", "Stubbe", "Totalt"}));
}

TEST_F(StemReport, RealFileFirstStem)
{
    SetLanguage(true);
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    const TMachine& m = form->machine;
    ASSERT_FALSE(m.stem.empty());
    const TStem& s = m.stem[0];
    // Open() leaves the first stem on show, so no call to Show() is needed here.
    const TStringGrid& g = *form->sgStamInfo;
    EXPECT_EQ(g.cell(1, 0), "1 av " + QString::number(m.stem.size()));
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: " + QString::number(s.stemKey));
    // The stem carries a species key, which the dictionary turns into a position in spGrDef.
    EXPECT_EQ(g.cell(1, 7), m.spGrDef[static_cast<size_t>(form->spGrIndexDict.value(s.spGrKey))].spGrName);
    EXPECT_EQ(form->sgStockInfo->colCount(), static_cast<int>(s.log.size()) + 1);
    EXPECT_EQ(form->sgStockInfo->cell(1, 3), QString::number(s.log[0].logLength));
    // The last processed stem through the up-down.
    form->UpDown1->setValue(form->UpDown1->maximum());
    EXPECT_EQ(form->sgStamID->cell(0, 0), "StemKey: " + QString::number(m.stem.back().stemKey));
}

// ---- profile chart -------------------------------------------------------------------------

using P = TChildForm::TProfilePoint;

// Tuples let a whole profile be compared with a literal list in one assertion, and the test
// library prints them on a mismatch.
std::vector<std::tuple<double, double, std::uint32_t>> Points(const std::vector<P>& pts)
{
    std::vector<std::tuple<double, double, std::uint32_t>> out;
    for (const P& p : pts)
        out.emplace_back(p.x, p.y, p.color);
    return out;
}

// Red is the low byte and blue the high one, the reverse of the usual 0xRRGGBB order.
constexpr std::uint32_t Red = 0x0000FF, Blue = 0xFF0000, Grey = 0x808080, Green = 0x008000, Black = 0;

class StemProfile : public StemReport {};

// Two logs of 430 put the cuts at 430 and 860. The second butt, 215, differs from the first top,
// 220, which shows which of the two the profile takes at a cut.
TStem TwoLogs()
{
    TStem s;
    s.spGrKey = 1;
    s.dbh = 250;
    s.log.resize(2);
    s.log[0].diamButtOb = 310;
    s.log[0].diamTopOb = 220;
    s.log[0].logLength = 430;
    s.log[1].diamButtOb = 215;
    s.log[1].diamTopOb = 160;
    s.log[1].logLength = 430;
    return s;
}

TEST_F(StemProfile, ProcessedStemLogEndsAndBoundaries)
{
    auto form = Window();
    form->DrawStemProfile(TwoLogs());
    using T = std::tuple<double, double, std::uint32_t>;
    // The line takes the first butt, the dbh at 130, and then each log's top at the summed length,
    // 430 and 430 + 430 = 860. The second butt is left out.
    EXPECT_EQ(Points(form->serStamprofil),
              (std::vector<T>{{0, 310, Red}, {130, 250, Red}, {430, 220, Red}, {860, 160, Red}}));
    ASSERT_EQ(form->serStockGrans.size(), 2u);
    // Each cut is an upright line from the axis to the top diameter of the log that ends there.
    for (size_t k = 0; k < 2; ++k) {
        const auto& a = form->serStockGrans[k];
        EXPECT_EQ(a.x0, 430.0 * (k + 1));
        EXPECT_EQ(a.x1, a.x0);
        EXPECT_EQ(a.y0, 0);
        EXPECT_EQ(a.y1, k ? 160 : 220);
        EXPECT_EQ(a.label, " ");
        EXPECT_EQ(a.color, Blue);
    }
    EXPECT_TRUE(form->serReferensprofil.empty());
    // The chart holds what was drawn.
    auto* line = qobject_cast<QLineSeries*>(form->chartStamvis->namedSeries("serStamprofil"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->count(), 4);
    EXPECT_EQ(line->at(1), QPointF(130, 250));
}

TEST_F(StemProfile, ShortLogJoinTopAndGrades)
{
    auto form = Window();
    TStem s = TwoLogs();
    // The cut at 100 comes before the dbh point at 130 and gives neither a profile point nor a
    // boundary. Its length still counts: the next cut is at 100 + 760 = 860 and the last at 900.
    s.log[0].logLength = 100;  // ends below breast height
    s.log[1].logLength = 760;
    s.joinHeight = 860;
    TLog third;
    third.diamButtOb = 300;
    third.diamTopOb = 120;
    third.logLength = 40;
    s.log.push_back(third);
    s.forestFuel.tradhojd = 18.5;
    s.GradeValue = {1, 2};
    s.GradeStart = {0, 520};
    form->DrawStemProfile(s);
    using T = std::tuple<double, double, std::uint32_t>;
    EXPECT_EQ(Points(form->serStamprofil),
              (std::vector<T>{{0, 310, Red}, {130, 250, Red}, {860, 160, Red}, {900, 120, Red}, {1850, 0, Green}}));
    // Cuts come first in order along the stem, with the join right after the cut it shares, and
    // then the grades. The join arrow starts 40 above the diameter and points down to it, from 200
    // to 160.
    const auto& a = form->serStockGrans;
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].x0, 860);
    EXPECT_EQ(a[1].label, "sammanslagning");
    EXPECT_EQ(a[1].color, Grey);
    EXPECT_EQ(std::make_tuple(a[1].x0, a[1].y0, a[1].x1, a[1].y1), std::make_tuple(860.0, 200.0, 860.0, 160.0));
    EXPECT_EQ(a[2].x0, 900);
    // A grade bar starts 2 past its own start and runs to the next one, here from 2 to 520. The
    // last bar ends with the logs at 900, not at the tree top of 1850.
    EXPECT_EQ(std::make_tuple(a[3].x0, a[3].y0, a[3].x1, a[3].y1, a[3].label, a[3].color),
              std::make_tuple(2.0, 552.0, 520.0, 552.0, QString("    Q1"), Red));
    EXPECT_EQ(std::make_tuple(a[4].x0, a[4].y0, a[4].x1, a[4].y1, a[4].label),
              std::make_tuple(522.0, 554.0, 900.0, 554.0, QString("    Q2")));
    // With topplos set the tree height is ignored, and the profile stops at the last cut.
    s.forestFuel.topplos = true;
    form->DrawStemProfile(s);
    EXPECT_EQ(form->serStamprofil.back().x, 900);
}

TEST_F(StemProfile, ReferenceDiameterPointBetweenLogEnds)
{
    auto form = Window();
    // Entry 0 serves processed single stems. The height 200 lies between 130 and the first cut at
    // 430, so the point must be placed at index 2, not appended.
    form->machine.refDiamHeight = {200, 0, 0, 0};
    TStem s = TwoLogs();
    s.refDiam = 240;
    form->DrawStemProfile(s);
    EXPECT_EQ(form->serStamprofil[2].x, 200);
    EXPECT_EQ(form->serStamprofil[2].y, 240);
    s.oldDbh = 245;  // corrected: no reference point
    form->DrawStemProfile(s);
    EXPECT_EQ(form->serStamprofil.size(), 4u);
}

TEST_F(StemProfile, MultiTreeReferenceProfileClass)
{
    auto form = Window();
    // The first number of a row is the dbh its class starts above, followed by cut height, cut
    // diameter and top height. The limit itself belongs to the class below: 150 still takes the
    // row of 100, and 151 takes the row of 150.
    form->machine.stemDefaults = {{0, 500, 80, 900}, {100, 700, 90, 1200}, {150, 900, 100, 1500}};
    const struct {
        int dbh;
        double cutH, cutD, top;
    } cases[] = {{130, 700, 90, 1200}, {150, 700, 90, 1200}, {151, 900, 100, 1500}, {50, 500, 80, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dbh);
        TStem s;
        s.spGrKey = 1;
        s.mth = true;
        s.dbh = c.dbh;
        form->DrawStemProfile(s);
        using T = std::tuple<double, double, std::uint32_t>;
        EXPECT_EQ(Points(form->serReferensprofil),
                  (std::vector<T>{{120, double(c.dbh), Black}, {c.cutH, c.cutD, Black}, {c.top, 0, Green}}));
    }
    // Drawn in the same window, so the reference line left by the last multi-tree stem has to be
    // cleared.
    TStem single;
    single.dbh = 130;
    form->DrawStemProfile(single);
    EXPECT_TRUE(form->serReferensprofil.empty());
}

TEST_F(StemProfile, FelledStem)
{
    auto form = Window();
    form->machine.refDiamHeight = {0, 0, 120, 0};
    TStem s;
    s.felled = true;
    s.spGrKey = 1;
    s.dbh = 180;
    form->DrawStemProfile(s);
    using T = std::tuple<double, double, std::uint32_t>;
    // Without logs there is no butt point and no cut, and the dbh stands alone. Once refDiam is
    // set, its point goes in at 120, ahead of the one at 130, and a height of 14 puts the top at
    // 1400.
    EXPECT_EQ(Points(form->serStamprofil), (std::vector<T>{{130, 180, Red}}));
    s.forestFuel.tradhojd = 14;
    s.refDiam = 190;
    form->DrawStemProfile(s);
    EXPECT_EQ(Points(form->serStamprofil), (std::vector<T>{{120, 190, Red}, {130, 180, Red}, {1400, 0, Green}}));
    EXPECT_TRUE(form->serStockGrans.empty());
}

// What the chart draws: a profile line with rectangle marks per colour,
// arrows with heads and each label once, whole-number height labels, and
// nothing left of the stem before.
TEST_F(StemProfile, ChartDrawsArrowsRectanglesAndReplacesTheLastStem)
{
    auto form = Window();
    form->SetStemProfileAxes();
    TStem s = TwoLogs();
    s.GradeValue = {1, 2};
    s.GradeStart = {0, 520};
    s.forestFuel.tradhojd = 12;
    form->DrawStemProfile(s);
    TChart* c = form->chartStamvis;
    // The count must be the same after the second draw: series are refilled, not added. That is
    // also why red and green can still be read then.
    EXPECT_EQ(c->chart()->series().size(), 4);
    auto* red = qobject_cast<QXYSeries*>(c->namedSeries("serStamprofilRed"));
    auto* green = qobject_cast<QXYSeries*>(c->namedSeries("serStamprofilGreen"));
    ASSERT_TRUE(red && green);
    EXPECT_EQ(TChart::markerShape(red), TMarkerShape::Rectangle);
    EXPECT_EQ(TChart::markerShape(green), TMarkerShape::Rectangle);
    EXPECT_EQ(red->count(), 4);
    EXPECT_EQ(green->points(), QList<QPointF>{QPointF(1200, 0)});
    // Two log boundaries (no label) and two grade bars (one label each).
    const QList<TChartArrow>& arrows = c->arrows();
    ASSERT_EQ(arrows.size(), 4);
    int labels = 0;
    for (const TChartArrow& a : arrows) {
        EXPECT_TRUE(a.head);
        labels += a.label.trimmed().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(labels, 2);
    EXPECT_EQ(arrows[2].label.trimmed(), "Q1");
    EXPECT_EQ(arrows[0].to, QPointF(430, 220));
    EXPECT_EQ(c->bottomAxis()->labelFormat(), "%d");
    // The chart renders the arrows without fault.
    c->resize(800, 500);
    EXPECT_FALSE(c->grab().isNull());

    // The next stem, felled: one point and no arrows of the stem before.
    TStem felled;
    felled.felled = true;
    felled.spGrKey = 1;
    felled.dbh = 180;
    form->DrawStemProfile(felled);
    EXPECT_EQ(c->chart()->series().size(), 4);
    EXPECT_TRUE(c->arrows().isEmpty());
    EXPECT_EQ(red->count(), 1);
    EXPECT_EQ(green->count(), 0);
    EXPECT_EQ(qobject_cast<QXYSeries*>(c->namedSeries("serStamprofil"))->count(), 1);
}

// A window on screen draws the profile of the stem shown when the stem
// report's page shows, as a window filled at once draws it.
TEST_F(StemProfile, ShownWindowDrawsTheProfileWhenItsPageShows)
{
    const QString path = DataFile("HPR_V0300_SampleB_020125_20210211.hpr");
    // Writes the points of each line or scatter series and the number of arrows as text, so that
    // the charts of two windows can be compared in one step.
    auto series = [](TChildForm& f) {
        QStringList out;
        for (QAbstractSeries* s : f.chartStamvis->allSeries())
            if (auto* xy = qobject_cast<QXYSeries*>(s)) {
                QString line = s->objectName() + ":";
                for (const QPointF& p : xy->points())
                    line += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
                out << line;
            }
        out << QString::number(f.chartStamvis->arrows().size());
        return out;
    };
    auto atOnce = Open(path);
    ASSERT_TRUE(atOnce->creationError.isEmpty());
    ASSERT_GT(atOnce->UpDown1->maximum(), 3);
    const QStringList first = series(*atOnce);
    atOnce->UpDown1->setValue(3);
    atOnce->ShowStemReport();
    const QStringList expected = series(*atOnce);
    // Guards the final comparison: if this stem drew like the first one, a window that never
    // redrew its chart would pass. The comma count on the next line rules out a nearly empty
    // profile in the same way.
    ASSERT_NE(expected, first);
    ASSERT_GT(expected.join(QString()).count(u','), 2);

    std::unique_ptr<TChildForm> form = OpenShown(path);
    ASSERT_TRUE(form->creationError.isEmpty());
    form->resize(900, 700);
    form->show();
    QApplication::processEvents();
    // The page has to be hidden at this point, or the chart would have no reason to put off its
    // fill.
    ASSERT_FALSE(form->TabSheet3->isVisible());
    form->RefreshAll(); // as after a delimiting, with the window on screen
    form->UpDown1->setValue(3);
    form->ShowStemReport();
    // The refresh, the new position and the report have run by now, but the chart holds its fill
    // back while the page is hidden. What it draws later must be position 3, not the stem shown at
    // opening.
    EXPECT_TRUE(form->chartStamvis->fillWaiting());
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    // No events are processed in between, so the fill must happen within the page change itself.
    EXPECT_FALSE(form->chartStamvis->fillWaiting());
    EXPECT_EQ(series(*form), expected);
}

TEST_F(StemProfile, AxesAreFixed)
{
    auto form = Window();
    form->SetStemProfileAxes();
    QValueAxis* x = form->chartStamvis->bottomAxis();
    QValueAxis* y = form->chartStamvis->leftAxis();
    // Limits and steps go together: 3600 / 300 and 600 / 50 both give 12 intervals.
    EXPECT_EQ(x->min(), 0);
    EXPECT_EQ(x->max(), 3600);
    EXPECT_EQ(x->tickInterval(), 300);
    EXPECT_EQ(y->max(), 600);
    EXPECT_EQ(y->tickInterval(), 50);
}

} // namespace

namespace {

// The report tabs render at window size (pictures kept in the temp folder).
TEST_F(StemReport, TabsRenderOffscreen)
{
    SetLanguage(true);
    auto form = Open(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    form->setWindowState(Qt::WindowNoState);
    form->resize(1600, 1000);
    form->show();
    const struct {
        QWidget* page;
        const char* file;
    } pages[] = {{form->TabSheet3, "stemlyx_stemreport.png"},
                 {form->TabSheet41, "stemlyx_fileinfo.png"},
                 {form->TabSheet49, "stemlyx_felled.png"},
                 {form->TabSheet63, "stemlyx_multitree.png"}};
    for (const auto& p : pages) {
        form->PageControl1->setActivePageIndex(form->PageControl1->indexOf(p.page));
        // Several rounds are run because handling one event can post another, as layout and
        // repaint do.
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        const QImage img = form->grab().toImage();
        EXPECT_FALSE(img.isNull()) << p.file;
        EXPECT_GT(img.width(), 700) << p.file;
        // The names are fixed, so a new run overwrites the pictures of the last one. The result of
        // saving is not checked and cannot fail the test.
        img.save(QDir::temp().filePath(QLatin1String(p.file)));
    }
}

} // namespace
