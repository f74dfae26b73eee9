// File information tab: the four memos from real and written files, the
// species-group and product grids, the object marker.
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Needs nothing beyond the common fixture, because the texts and grids are compared with opened
// files or with records set in the test itself.
class FileInfo : public ChildFixture {};

QString U(const char* s) { return QString::fromUtf8(s); }

const char* const kSampleB = "HPR_V0300_SampleB_020125_20210211.hpr";

TEST_F(FileInfo, RealFileFillsTheFourMemosInSwedish)
{
    SetLanguage(true);
    auto form = Open(DataFile(kSampleB));
    const QStringList m1 = form->Memo1->lines();
    // Stops the test before the lines are indexed, since reading past the end of a QStringList is
    // not allowed.
    ASSERT_GE(m1.size(), 10);
    EXPECT_EQ(m1[0], "");
    EXPECT_EQ(m1[1], U("Filnamn: ") + kSampleB);
    EXPECT_EQ(m1[2], "");
    // The time is written exactly as it stands in the file, with all decimals of the second and
    // the zone offset.
    EXPECT_EQ(m1[3], U("Skapad: 2021-02-11T06:27:00.1922272+01:00"));
    EXPECT_EQ(m1[5], U("Modifierad: 2021-02-11T06:27:00.1922272+01:00"));
    EXPECT_EQ(m1[7], U("Skapad med: ControlH 2.1.25"));
    EXPECT_EQ(m1.last(), U("Modifierad med: ControlH 2.1.25"));

    const QStringList m2 = form->Memo2->lines();
    // Every field is followed by an empty line except the last. A missing value leaves its label
    // in place, as for the machine ID, so the line positions do not move.
    const QStringList expected2{"", "Maskintyp: Harvester", "", "Maskinnyckel: b080cbc45a76dd9ea774e4bc00046cce", "",
                                "Maskin-ID: ", "", "Tillverkare: Maker B", "", "Modell: 1070G", "",
                                U("Årsmodell: 2019"), "", "Programversion: ControlH 2.1.25", "", U("Ägare:  ")};
    EXPECT_EQ(m2, expected2);

    // Three operators with first names only; no empty line after the last.
    const QStringList m3 = form->Memo3->lines();
    // The operators keep the order 7, 5, 6 and are not sorted by key. First and last name are
    // joined by a space, so a missing last name leaves a space at the end.
    const QStringList expected3{"", U("Antal förare: 3"), "", U("Förare: 7"), U("Förar-ID: TM-Oper-7"),
                                "Namn: August ", "", U("Förare: 5"), U("Förar-ID: TM-Oper-5"), "Namn: Halvor Reco ",
                                "", U("Förare: 6"), U("Förar-ID: TM-Oper-6"), "Namn: sondre "};
    EXPECT_EQ(m3, expected3);

    const QStringList m4 = form->Memo4->lines();
    ASSERT_GE(m4.size(), 12);
    EXPECT_EQ(m4.mid(0, 5), (QStringList{"", "Antal objekt: 1", "", "Objekt: 23",
                                         "Objekts-ID: TM-Site-ecda7e17f19246b63a9ad22ed1078184"}));
    EXPECT_EQ(m4[5], "Certifiering: Not known");
    EXPECT_EQ(m4[6], "Startdatum: 2021-01-21T07:00:46.884+01:00");
    EXPECT_EQ(m4[7], "Slutdatum: 2021-02-11T06:26:57.756+01:00");
    EXPECT_EQ(m4.mid(8, 6), (QStringList{"", "Antal delobjekt: 7", "", "Delobjekt: 366",
                                         "Delobjekts-ID: SF2010GEN-SubObjectUserID-0", ""}));
    // The last sub-object is followed by three empty lines, unlike the operators, where the text
    // ends with the name.
    EXPECT_EQ(m4.mid(m4.size() - 5), (QStringList{"Delobjekt: 372", "Delobjekts-ID: SF2010GEN-SubObjectUserID-6",
                                                   "", "", ""}));
    EXPECT_EQ(form->machine.endDate, "2021-02-11T06:26:57.756+01:00");
    // The cursor has to be back at the start after filling, so that a long text is shown from its
    // first line.
    EXPECT_EQ(form->Memo4->textCursor().position(), 0);
}

TEST_F(FileInfo, RealFileSpeciesGridHasOneRowPerGroup)
{
    SetLanguage(true);
    auto form = Open(DataFile(kSampleB));
    const TStringGrid& g = *form->sgTraedslag;
    EXPECT_EQ(g.colCount(), 7);
    EXPECT_EQ(g.rowCount(), static_cast<int>(form->machine.spGrDef.size()) + 1);
    EXPECT_EQ(g.rowTexts(0).mid(1), (QStringList{"Namn", "Info", U("Höjd för DBH"), "Barkfunktion",
                                                 "Antal versioner", U("Senast ändrad")}));
    const QStringList names{"FURU", "GRAN", "LAUV", U("TØRRGRAN")};
    for (int k = 0; k < names.size(); ++k) {
        // Column 0 is a running number from 1, not the species key.
        EXPECT_EQ(g.cell(0, k + 1), QString::number(k + 1));
        EXPECT_EQ(g.cell(1, k + 1), names[k]);
        EXPECT_EQ(g.cell(5, k + 1), "1");
    }
    EXPECT_EQ(g.cell(6, 1), "0001-01-01T01:00:00+01:00");
    const TStringGrid& p = *form->sgProd;
    EXPECT_EQ(p.colCount(), 8);
    EXPECT_EQ(p.rowCount(), static_cast<int>(form->machine.prodDef.size()) + 1);
    EXPECT_EQ(p.rowTexts(0).mid(1), (QStringList{U("Trädslag"), "Namn", "Produktgrupp", "Antal versioner",
                                                 U("Senast ändrad"), "PrdGrpInfo", "Destination"}));
    // The product names come from the opened file, so the grid is compared with the records row by
    // row instead of with fixed texts.
    for (size_t k = 0; k < form->machine.prodDef.size(); ++k) {
        const TProdDef& d = form->machine.prodDef[k];
        const int r = static_cast<int>(k) + 1;
        EXPECT_EQ(p.cell(2, r), d.prodName);
        // spGrIndex counts from 1 and 0 means no species group. The test for 0 must come first,
        // because 0 - 1 in unsigned arithmetic would index far outside the list.
        EXPECT_EQ(p.cell(1, r), d.spGrIndex ? form->machine.spGrDef[d.spGrIndex - 1u].spGrName : QString());
    }
}

TEST_F(FileInfo, EnglishLabelsAndWrittenEdgeCases)
{
    SetLanguage(false);
    // The largest unsigned 32-bit key, 2^32 - 1. Held in a signed 32-bit integer it would be
    // written as -1.
    const std::string ops = "<OperatorDefinition><OperatorKey>4294967295</OperatorKey></OperatorDefinition>";
    // The four objects cover the date combinations: 5 has a start, 6 has both, 7 has an end and 8
    // has neither. Object 7 also has two certifications, which must give a line each.
    const std::string objs =
        "<ObjectDefinition><ObjectKey>5</ObjectKey><ContractNumber>K-1</ContractNumber>"
        "<StartDate>S1</StartDate></ObjectDefinition>"
        "<ObjectDefinition><ObjectKey>6</ObjectKey><StartDate>S2</StartDate><EndDate>E2</EndDate></ObjectDefinition>"
        "<ObjectDefinition><ObjectKey>7</ObjectKey><ForestCertification>PEFC</ForestCertification>"
        "<ForestCertification>FSC</ForestCertification><EndDate>E3</EndDate></ObjectDefinition>"
        "<ObjectDefinition><ObjectKey>8</ObjectKey></ObjectDefinition>";
    const QString path = Write("a.hpr", HprText(ops + SpeciesGroup(1, "Tall") + objs));
    auto form = Open(path);
    EXPECT_EQ(form->Memo1->line(1), "File name: a.hpr");
    EXPECT_EQ(form->Memo3->lines(),
              (QStringList{"", "Number of operators: 1", "", "Operator: 4294967295", "Operator ID: ", "Name:  "}));
    // The start date line is written even when it is empty, while contract number, certification
    // and end date appear just when the file has them.
    const QStringList expected4{"",  "No of objects: 4", "", "Object: 5", "Object ID: ", "Contract number: K-1",
                                "Start date: S1", "", "", "Object: 6", "Object ID: ", "Start date: S2",
                                "End date: E2", "", "", "Object: 7", "Object ID: ", "Certification: PEFC",
                                "Certification: FSC", "Start date: ", "End date: E3", "", "", "Object: 8",
                                "Object ID: ", "Start date: ", "", ""};
    EXPECT_EQ(form->Memo4->lines(), expected4);
    // The last object with an end date wins; one without leaves it.
    EXPECT_EQ(form->machine.endDate, "E3");
    // Filling the grids also sets the end date again from the objects, so the text put in here is
    // overwritten.
    form->machine.endDate = "kept";
    form->FillSpeciesAndProductGrids();
    EXPECT_EQ(form->machine.endDate, "E3");
}

TEST_F(FileInfo, MachineWithoutOperatorsOrObjectsHasOnlyTheFirstLines)
{
    SetLanguage(true);
    const QString path = Write("b.hpr", HprText(SpeciesGroup(1, "Tall")));
    auto form = Open(path);
    // Without objects nothing may touch the end date, and the value set here must survive the
    // call.
    form->machine.endDate = "before";
    form->ShowFileInfo();
    // The memo still has its one empty first line; no line with a count of 0 is written.
    EXPECT_EQ(form->Memo3->lines(), QStringList{""});
    EXPECT_EQ(form->Memo4->lines(), QStringList{""});
    EXPECT_EQ(form->machine.endDate, "before");
}

TEST_F(FileInfo, AggregatedWindowShowsEveryName)
{
    SetLanguage(true);
    const QString path = Write("c.hpr", HprText(SpeciesGroup(1, "Tall")));
    auto form = Open(path);
    // The names from the window's own list of files, whatever the frame's
    // text holds by then (another opening changes it).
    form->aggrSourceFiles = {"/x/one.hpr", "/y/two, three.hpr"};
    // Changes the shared text after opening, so that any name still taken from there would show up
    // in the memo.
    CurrentFileText = "other.hpr";
    // The names are collected first and written afterwards. Showing without taking them again
    // would use what was collected when the window opened.
    form->TakeFileInfo();
    form->ShowFileInfo();
    EXPECT_EQ(form->Memo1->line(1), "Filnamn: one.hpr, ");
    // The comma is part of the file name. The names must stay separate list items, because
    // splitting a joined text at commas would make three of them.
    EXPECT_EQ(form->Memo1->line(2), "two, three.hpr");
    EXPECT_EQ(form->Memo1->line(3), "");
}

TEST_F(FileInfo, GridsFromRecordsWithoutGroupAndMergedVersions)
{
    SetLanguage(true);
    const QString path = Write("d.hpr", HprText(SpeciesGroup(1, "Tall")));
    auto form = Open(path);
    TMachine& m = form->machine;
    // Fresh records replace those from the file, so fields not set below have their default
    // values.
    m.spGrDef.assign(2, TSpGrDef{});
    m.spGrDef[0].spGrName = "Tall";
    m.spGrDef[0].dbhHeight = 130;
    m.spGrDef[0].barkFunc = "Swedish Zacco";
    m.spGrDef[0].barkFuncName = "Zacco";
    // The number of versions is the number of keys merged into the group, here 3.
    m.spGrDef[0].spGrKeyArr = {1, 2, 3};
    m.spGrDef[1].spGrName = "Gran";
    // Without a separate function name the cell holds the plain text, with no empty brackets after
    // it.
    m.spGrDef[1].barkFunc = "X";
    m.prodDef.assign(2, TProdDef{});
    m.prodDef[0].prodName = "Oklass";
    m.prodDef[0].prodKeyArr = {9};
    m.prodDef[1].prodName = "Timmer";
    // Index 2 is the second group, Gran. The first product keeps the default index and therefore
    // has an empty species cell.
    m.prodDef[1].spGrIndex = 2;
    m.prodDef[1].prodGrName = "T";
    m.prodDef[1].modDate = "2020";
    m.prodDef[1].prodInfo = "I";
    m.prodDef[1].prodDestination = "Saw";
    m.prodDef[1].prodKeyArr = {4, 5};
    form->FillSpeciesAndProductGrids();
    const TStringGrid& g = *form->sgTraedslag;
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.rowTexts(1).mid(0, 7), (QStringList{"1", "Tall", "", "130", "Swedish Zacco (Zacco)", "3", ""}));
    EXPECT_EQ(g.cell(4, 2), "X");
    EXPECT_EQ(g.cell(5, 2), "0");
    const TStringGrid& p = *form->sgProd;
    EXPECT_EQ(p.rowCount(), 3);
    EXPECT_EQ(p.rowTexts(1).mid(0, 8), (QStringList{"1", "", "Oklass", "", "1", "", "", ""}));
    EXPECT_EQ(p.rowTexts(2).mid(0, 8), (QStringList{"2", "Gran", "Timmer", "T", "2", "2020", "I", "Saw"}));
}

// Left and top are compared just for cases where the marker is shown; the zeros in the hidden
// cases are fillers.
struct MarkerCase {
    int minX, minY;
    bool shown;
    int left, top;
};

TEST_F(FileInfo, ObjectMarkerPlacement)
{
    const MarkerCase cases[] = {
        {7000000, 500000, true, 109, 304},
        {7000000, 262599, false, 0, 0},   // left 0
        {7661289, 500000, false, 0, 0},   // top 0
        {6500000, 700000, true, 202, 535},
    };
    const QString path = Write("e.hpr", HprText(SpeciesGroup(1, "Tall")));
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.minY);
        // Each case gets a new window, so a marker hidden by one case cannot affect the next.
        auto form = Open(path);
        // Both are made visible first, so a hidden state afterwards can come just from the
        // placement. The map goes away together with the marker.
        form->imSverige->setVisible(true);
        form->shapeObjMark->setVisible(true);
        form->machine.minX = c.minX;
        form->machine.minY = c.minY;
        form->PlaceObjectMarker();
        // isHidden gives the widget's own state. isVisible would also be false when a parent
        // window has not been shown.
        EXPECT_EQ(!form->shapeObjMark->isHidden(), c.shown);
        EXPECT_EQ(!form->imSverige->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(form->shapeObjMark->pos(), QPoint(c.left, c.top));
        }
    }
}

// The overview map is the 300 x 706 picture on which the marker formula
// holds: known places land on Sweden, points off its coast on the sea.
TEST_F(FileInfo, OverviewMapPlacesKnownPointsOnSweden)
{
    const QString path = Write("e.hpr", HprText(SpeciesGroup(1, "Tall")));
    auto form = Open(path);
    const QPixmap pm = form->imSverige->pixmap();
    ASSERT_FALSE(pm.isNull());
    EXPECT_EQ(pm.size(), QSize(300, 706));
    // The label must be as large as the picture, because the marker is placed in picture pixels
    // and any scaling would move it off its place.
    EXPECT_EQ(form->imSverige->size(), QSize(300, 706));
    EXPECT_EQ(form->shapeObjMark->size(), QSize(15, 15));
    const QImage img = pm.toImage();
    // The colours are compared exactly, so the picture needs flat areas of just these values at
    // the tested points.
    const QColor sweden(250, 236, 180), sea(214, 234, 248), neighbour(228, 228, 222);
    // Turns a place into a pixel with the marker's own factors. The northing is subtracted because
    // y grows downwards. Uppsala gives x = 384401 x 0.000461121 = 177 and y = 1022289 x
    // 0.000460338 = 471.
    auto at = [&](double north, double east) {
        const int x = static_cast<int>(Round((east - 262599) * 0.000461121040584185));
        const int y = static_cast<int>(Round((7661289 - north) * 0.0004603377590205485));
        return img.pixelColor(x, y);
    };
    // Places spread over the country catch a wrong scale as well as a shift, while the sea and
    // Norwegian points catch a map whose land area is too wide.
    const struct {
        const char* place;
        double north, east;
        QColor colour;
    } places[] = {
        {"Uppsala", 6639000, 647000, sweden},   {"Vaxjo", 6304500, 488500, sweden},
        {"Mora", 6765000, 474000, sweden},      {"Gallivare", 7453000, 763000, sweden},
        {"Bothnian Sea", 6900000, 720000, sea}, {"Kattegat", 6300000, 310000, sea},
        {"Roros, Norway", 6942900, 314000, neighbour},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.place);
        EXPECT_EQ(at(p.north, p.east), p.colour);
    }
}

} // namespace
