// The definitions reader: machine texts, species groups, products with the
// cutting window, object information and tracking points, on small documents
// and on the sample files.
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace stemlyx;
using stemlyx::hpr::v21::BindHarvestedProduction;
using stemlyx::hpr::v21::LoadHarvestedProduction;
using stemlyx::xml::Document;

namespace {

// Puts the body into a single Machine of a version 2.1 document. The result is parsed straight
// from the string, so these tests need no files except for the samples.
std::string Hpr(const std::string& machineBody)
{
    return "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"2.1\"><Machine>" + machineBody +
           "</Machine></HarvestedProduction>";
}

// Content goes in unescaped, which allows nesting. Calls with an empty content give an empty
// element, which the reader may treat otherwise than an absent one.
std::string Tag(const std::string& name, const std::string& content)
{
    return "<" + name + ">" + content + "</" + name + ">";
}

// A species group; an empty bark category leaves out "BarkFunction".
std::string SpeciesGroup(int key, const std::string& uid, const std::string& name, const std::string& bark,
                         const std::string& info = "1", const std::string& dbh = "130",
                         const std::string& modified = "2020-01-01T00:00:00")
{
    // The breast height and the modification date are texts, so a test can pass a value that does
    // not convert, such as "1x3". Without a bark category the element itself is missing, which is
    // not the same as a category named "None".
    return "<SpeciesGroupDefinition>" + Tag("SpeciesGroupKey", std::to_string(key)) +
           Tag("SpeciesGroupModificationDate", modified) + "<SpeciesGroupUserID agency=\"Other\">" + uid +
           "</SpeciesGroupUserID>" + Tag("SpeciesGroupName", name) + Tag("SpeciesGroupInfo", info) +
           Tag("DBHHeight", dbh) + (bark.empty() ? "" : "<BarkFunction barkFunctionCategory=\"" + bark + "\"/>") +
           "</SpeciesGroupDefinition>";
}

// The member order matters, as tests fill cells by position: {20, 1, 500} is distribution 20,
// limitation 1 and price 500, with the criterion left at its default.
struct Cell {
    int distribution = 0;
    int limitation = 0;
    int price = 0;
    std::string criterion = "No limit";
};

// The margin may be left out, so {300} is a class from 300 with margin 0.
struct LengthClass {
    int lower;
    int margin = 0;
};

// A classified product; cells are given row by row ([diameter][length]) and
// written lengths first unless diametersFirst.
struct Product {
    // The defaults describe one complete product. Tests copy it and change single members; key and
    // uid are the two to change when the copy must be a separate entry.
    int key = 10;
    std::string uid = "P-Timmer";
    std::string name = "Timmer";
    int speciesKey = 1;
    std::vector<int> diameters{100, 200};
    std::vector<LengthClass> lengths{{300}, {400}, {500}};
    // May hold fewer cells than there are classes, or none, but not more: each cell looks up its
    // class limits by its own row and column.
    std::vector<std::vector<Cell>> cells;
    bool diametersFirst = false;
    std::string cuttingWindow;  // content of "CuttingWindowDefinition"; empty: none
    std::string extra;          // further members of the classified definition

    // Builds the diameter classes, the length classes and the matrix items as separate strings and
    // joins them at the end. The upper limits 600 and 610 are fixed, so they do not follow changed
    // classes.
    std::string Xml() const
    {
        std::string d = "<DiameterDefinition><DiameterClasses>";
        for (int v : diameters)
            d += Tag("DiameterClass", Tag("DiameterClassLowerLimit", std::to_string(v)));
        d += Tag("DiameterClassMAX", "600") + "</DiameterClasses></DiameterDefinition>";
        std::string l = "<LengthDefinition>";
        for (const LengthClass& c : lengths)
            l += Tag("LengthClass", Tag("LengthClassLowerLimit", std::to_string(c.lower)) +
                                        Tag("LengthClassMargin", std::to_string(c.margin)));
        l += Tag("LengthClassMAX", "610") + "</LengthDefinition>";
        std::string m;
        // Writes the item of one cell. It is identified by the lower limits of its classes, taken
        // from diameters[r] and lengths[c], not by its row and column.
        auto item = [&](size_t r, size_t c) {
            const Cell& x = cells[r][c];
            m += "<ProductMatrixItem diameterClassLowerLimit=\"" + std::to_string(diameters[r]) +
                 "\" lengthClassLowerLimit=\"" + std::to_string(lengths[c].lower) + "\">" +
                 Tag("Price", std::to_string(x.price)) + Tag("Distribution", std::to_string(x.distribution)) +
                 Tag("Limitation", std::to_string(x.limitation)) + Tag("BuckingCriteria", x.criterion) +
                 "</ProductMatrixItem>";
        };
        if (!cells.empty()) {
            // The loops run over the cells given, not over the classes, so one cell for a 2 x 3
            // product writes one item.
            const size_t R = cells.size(), L = cells[0].size();
            if (diametersFirst) {
                // Item order for 2 x 3 cells: (0,0), (1,0), (0,1), (1,1), (0,2), (1,2). The other
                // branch writes (0,0), (0,1), (0,2), (1,0) and so on.
                for (size_t c = 0; c < L; ++c)
                    for (size_t r = 0; r < R; ++r)
                        item(r, c);
            } else {
                for (size_t r = 0; r < R; ++r)
                    for (size_t c = 0; c < L; ++c)
                        item(r, c);
            }
        }
        // The cutting window is left out when empty, whereas the matrix element is written even
        // without items.
        return "<ProductDefinition>" + Tag("ProductKey", std::to_string(key)) + "<ClassifiedProductDefinition>" +
               Tag("ProductName", name) + Tag("ProductInfo", "1") + Tag("ProductGroupName", "Timmer") +
               Tag("ProductUserID", uid) + Tag("SpeciesGroupKey", std::to_string(speciesKey)) + d + l +
               (cuttingWindow.empty() ? "" : Tag("CuttingWindowDefinition", cuttingWindow)) + extra +
               Tag("ProductMatrixes", m) + "</ClassifiedProductDefinition></ProductDefinition>";
    }
};

// Has neither classes nor a species group key, so whatever the entry shows of these comes from the
// reader.
std::string Unclassified(int key)
{
    return "<ProductDefinition>" + Tag("ProductKey", std::to_string(key)) +
           "<UnclassifiedProductDefinition><ProductName>Unclassified</ProductName>"
           "</UnclassifiedProductDefinition></ProductDefinition>";
}

// Cells of a 2 x 3 product: distinct distributions (each row 100), limits
// and prices.
std::vector<std::vector<Cell>> StandardCells()
{
    return {{{20, 1, 500}, {30, 2, 510}, {50, 3, 520}}, {{10, 4, 600}, {40, 5, 610}, {50, 6, 620}}};
}

// Lets a list of keys stand inside EXPECT_EQ: the commas of a bare braced list would split the
// macro's arguments, while the parentheses of this call protect them.
std::vector<int> Keys(std::initializer_list<int> k)
{
    return std::vector<int>(k);
}

// One window per test, into which Read can be called repeatedly; that is how the tests imitate a
// second file in the same window. Each call replaces the global document, while definitions
// already in the window remain and meet the new ones.
class DefinitionsReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppState();
        species = form.clbTrsl;
        // Emptied so that the counts in the tests are those of the groups read.
        species->clear();
    }
    // The document is global and would otherwise still be loaded in the next test.
    void TearDown() override { ReleaseHprDocuments(); }

    // Only replaces the global document; nothing reaches the window until ReadDefinitions runs.
    void Load(const std::string& machineBody) { HprDocV2 = BindHarvestedProduction(Document::LoadFromString(Hpr(machineBody))); }
    void Read(const std::string& machineBody)
    {
        Load(machineBody);
        form.ReadDefinitions();
    }
    void ReadFile(const char* name)
    {
        HprDocV2 = LoadHarvestedProduction(QStringLiteral(STEMLYX_TEST_DATA "/") + QLatin1String(name));
        form.ReadDefinitions();
    }
    TRecordingMessages messages;
    TScopedMessages scoped{messages};
    TChildForm form;
    TCheckListBox* species = nullptr;  // the stump forecast's species list
};

using ProductsReader = DefinitionsReader;

QStringList Names(const std::vector<TSpGrDef>& defs)
{
    QStringList n;
    for (const TSpGrDef& d : defs)
        n << d.spGrName;
    return n;
}

// ---- machine texts and frame ------------------------------------------------

TEST_F(DefinitionsReader, MachineTextsOfTheFileReadLast)
{
    Read(Tag("MachineKey", "m-1") + Tag("MachineApplicationVersion", "App 1.0"));
    EXPECT_EQ(form.machine.machineKey, "m-1");
    EXPECT_EQ(form.machine.MachAppl, "App 1.0");
    Read(Tag("MachineKey", "m-2") + Tag("MachineApplicationVersion", "App 2.0"));
    // The second file replaces both texts, unlike species groups and products, which accumulate.
    EXPECT_EQ(form.machine.machineKey, "m-2");
    EXPECT_EQ(form.machine.MachAppl, "App 2.0");
}

TEST_F(DefinitionsReader, DocumentWithoutMachineFailsBeforeWriting)
{
    // The root is well formed but has no Machine, so it is the access to the first machine that
    // fails.
    HprDocV2 = BindHarvestedProduction(
        Document::LoadFromString("<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"2.1\"/>"));
    // A marker value: finding it unchanged afterwards shows that the failure came before the first
    // write to the machine.
    form.machine.machineKey = "kept";
    try {
        form.ReadDefinitions();
        FAIL() << "no error";
    } catch (const ERunError& e) {
        EXPECT_EQ(e.kind(), ERunError::Kind::ListIndex);
    }
    EXPECT_EQ(form.machine.machineKey, "kept");
    EXPECT_EQ(form.Memo6->lineCount(), 0);

    // With no document loaded at all, the call has to raise the same class of error.
    ReleaseHprDocuments();
    EXPECT_THROW(form.ReadDefinitions(), ERunError);
}

TEST_F(DefinitionsReader, ModuleStepOnlyWhileNotProcessed)
{
    // Values that no reset would produce, so the start values expected below can only come from
    // the reading.
    form.machine.minX = 5;
    form.machine.maxX = 6;
    Read(SpeciesGroup(1, "U1", "Tall", "Swedish Zacco"));
    // The minimum starts at a special value and the maximum at 0, so that the first position read
    // can replace both.
    EXPECT_EQ(form.machine.minX, TMachine::NoExtentMin);
    EXPECT_EQ(form.machine.maxX, 0);
    EXPECT_EQ(form.machine.minY, TMachine::NoExtentMin);
    EXPECT_EQ(form.machine.maxY, 0);
    EXPECT_EQ(form.Memo6->lines(),
              QStringList({QString(), QStringLiteral("Filen/filerna är inte bearbetad(e) av Xylocalc.")}));

    // A window that already holds the module's settings reads none again.
    form.Memo6->clearLines();
    // The flag alone makes the reader skip the step: the extent and the index set here survive the
    // second reading, and no line is logged.
    form.machine.Xylocalc = true;
    form.machine.bransleIndex[0] = 4;
    form.machine.minX = 5;
    Read(SpeciesGroup(2, "U2", "Gran", "Swedish Zacco"));
    EXPECT_EQ(form.machine.minX, 5);
    EXPECT_EQ(form.machine.bransleIndex[0], 4);
    EXPECT_EQ(form.Memo6->lineCount(), 0);
}

// ---- species groups ------------------------------------------------------------

TEST_F(DefinitionsReader, SpeciesGroupsOfOneUserIdAndBarkFunctionMerge)
{
    // Groups 1 and 2 agree in both user id and bark function and become one entry. Groups 3 and 4
    // share the user id, but 4 has no bark function, so they stay apart: four groups, three
    // entries.
    Read(SpeciesGroup(1, "U-TALL", "Tall", "Swedish Zacco") + SpeciesGroup(2, "U-TALL", "Tall 2", "Swedish Zacco") +
         SpeciesGroup(3, "U-GRAN", "Gran", "Swedish Zacco") + SpeciesGroup(4, "U-GRAN", "Gran utan", ""));
    const auto& d = form.machine.spGrDef;
    ASSERT_EQ(d.size(), 3u);
    // The merged entry carries the name of the group read last.
    EXPECT_EQ(Names(d), QStringList({"Tall 2", "Gran", "Gran utan"}));
    EXPECT_EQ(d[0].spGrKeyArr, Keys({1, 2}));
    EXPECT_EQ(d[1].spGrKeyArr, Keys({3}));
    EXPECT_EQ(d[2].spGrKeyArr, Keys({4}));
    EXPECT_EQ(d[2].barkFunc, QString());
    // The map goes from a file's key to the zero-based position of its entry. Products store the
    // species one higher, so that 0 can mean none.
    EXPECT_EQ(form.spGrIndexDict.value(1), 0);
    EXPECT_EQ(form.spGrIndexDict.value(2), 0);
    EXPECT_EQ(form.spGrIndexDict.value(4), 2);

    // Each new entry is offered once by every species choice.
    const QStringList offered{"Tall", "Gran", "Gran utan"};
    // The choices keep the name from when the entry was created, so they offer "Tall" although the
    // entry is now called "Tall 2".
    for (TComboBox* box : {form.ComboTrsl1, form.ComboTrsl2, form.ComboTrsl3, form.ComboTrsl4, form.ComboUttTrsl,
                           form.ComboProcCat, form.CombobToppdiaTrsl, form.CombobBarkTrsl})
        EXPECT_EQ(box->items(), offered) << box->objectName().toStdString();
    ASSERT_EQ(species->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(species->item(i)->text(), offered[i]);
        // Each species starts out ticked but cannot yet be changed by the user.
        EXPECT_TRUE(species->checked(i));
        EXPECT_FALSE(species->itemEnabled(i));
    }
}

TEST_F(DefinitionsReader, SpeciesGroupsOfASecondFile)
{
    // The second group has no bark function, which prepares the match with key 8 below.
    Read(SpeciesGroup(1, "U-TALL", "Tall", "Swedish Zacco", "1", "130", "2020-01-01") +
         SpeciesGroup(2, "U-BJ", "Björk", ""));
    // Key 1 is known: mapped without comparison, its texts not read. Key 9
    // is new but agrees with entry 0 and overwrites its texts; key 8 agrees
    // with the entry without bark function.
    Read(SpeciesGroup(1, "OTHER", "Renamed", "Other", "x", "x") +
         SpeciesGroup(9, "U-TALL", "Furu", "Swedish Zacco", "11", "110", "2021-05-05") +
         SpeciesGroup(8, "U-BJ", "Björk 2", "") + SpeciesGroup(7, "U-TALL", "Furu B", "Silvanor 2004, Scots pine"));
    const auto& d = form.machine.spGrDef;
    ASSERT_EQ(d.size(), 3u);
    // Key 1 is not added a second time, and key 9 joins behind it. The entry takes name, info,
    // breast height and date from key 9, but nothing from the renamed group with key 1.
    EXPECT_EQ(d[0].spGrKeyArr, Keys({1, 9}));
    EXPECT_EQ(d[0].spGrName, "Furu");
    EXPECT_EQ(d[0].spGrInfo, "11");
    EXPECT_EQ(d[0].dbhHeight, 110);
    EXPECT_EQ(d[0].spGrModDate, "2021-05-05");
    EXPECT_EQ(d[1].spGrKeyArr, Keys({2, 8}));
    EXPECT_EQ(d[1].spGrName, "Björk 2");
    // Key 7 has the user id of entry 0 but another bark function, so it gets an entry of its own.
    EXPECT_EQ(d[2].spGrKeyArr, Keys({7}));
    EXPECT_EQ(d[2].barkFunc, "Silvanor 2004, Scots pine");
    EXPECT_EQ(form.spGrIndexDict.value(9), 0);
    // "Furu" and "Björk 2" are missing here, as a merge changes the entry but not the choices;
    // only the new entry adds a line.
    EXPECT_EQ(form.ComboTrsl1->items(), QStringList({"Tall", "Björk", "Furu B"}));
}

TEST_F(DefinitionsReader, FailingSpeciesGroupLeavesNoEntryOrKey)
{
    try {
        // The failing group stands between two good ones: the first must survive, the second must
        // leave no trace and the third is not reached.
        Read(SpeciesGroup(1, "U1", "Tall", "Z") + SpeciesGroup(2, "U2", "Gran", "Z", "2", "1x3") +
             SpeciesGroup(3, "U3", "Björk", "Z"));
        FAIL() << "no error";
    } catch (const ERunError& e) {
        // The run-time message, then the element it could not convert.
        EXPECT_EQ(e.message().section(QLatin1Char('\n'), 0, 0), "'1x3' is not a valid integer value");
        // The element's index in the path counts from 1, so the second group is [2].
        EXPECT_TRUE(e.message().contains("Element: HarvestedProduction/Machine/SpeciesGroupDefinition[2]/DBHHeight"))
            << e.what();
    }
    ASSERT_EQ(form.machine.spGrDef.size(), 1u);
    EXPECT_EQ(form.machine.spGrDef[0].spGrName, "Tall");
    // No key may point to an entry that was not created, since products look up their species
    // through this map.
    EXPECT_FALSE(form.spGrIndexDict.contains(2));
    EXPECT_EQ(form.ComboTrsl1->items(), QStringList({"Tall"}));

    // An absent breast height fails alike.
    try {
        // Read into the same window, so the entry from the first attempt is still there and has to
        // remain the only one.
        Read("<SpeciesGroupDefinition><SpeciesGroupKey>5</SpeciesGroupKey></SpeciesGroupDefinition>");
        FAIL() << "no error";
    } catch (const ERunError& e) {
        EXPECT_EQ(e.message().section(QLatin1Char('\n'), 0, 0), "'' is not a valid integer value");
    }
    // Still the one entry from before: the failed group added nothing.
    EXPECT_EQ(form.machine.spGrDef.size(), 1u);
}

// ---- object information ---------------------------------------------------------

std::string FullObject()
{
    // Has two certifications and a contact with first and last name, to show which one is taken
    // and how names are joined.
    return "<ObjectDefinition><ObjectUserID agency=\"Other\">OBJ-7</ObjectUserID><ObjectName>Skifte</ObjectName>"
           "<ForestCertification>FSC</ForestCertification><ForestCertification>PEFC</ForestCertification>"
           "<LoggingForm><LoggingFormCode>2</LoggingFormCode><LoggingFormDescription>Gallring</LoggingFormDescription>"
           "</LoggingForm><ObjectArea>12.5</ObjectArea>"
           "<LoggingOrganisation><ContactInformation><FirstName>Skog</FirstName><LastName>AB</LastName>"
           "<BusinessID>556000-1111</BusinessID></ContactInformation></LoggingOrganisation>"
           "<ForestOwner><FirstName>Anna</FirstName><LastName>Berg</LastName><BusinessID>19700101-1234</BusinessID>"
           "</ForestOwner><ContractNumber ContractCategory=\"\">K-42</ContractNumber>"
           "<RealEstateIDObject agency=\"Other\">Byn 1:2</RealEstateIDObject>"
           "<ObjectKey>3</ObjectKey><StartDate>2021-02-01T07:00:00</StartDate></ObjectDefinition>";
}

TEST_F(DefinitionsReader, ObjectInformationOfTheFirstObject)
{
    // The second object differs in its user id, so a reader that took the last object would be
    // noticed.
    Read(FullObject() + "<ObjectDefinition><ObjectUserID>SECOND</ObjectUserID></ObjectDefinition>");
    const TOai& o = form.machine.oaiInfo;
    EXPECT_EQ(o.StartDate, "2021-02-01T07:00:00");
    EXPECT_EQ(o.ObjectUserID, "OBJ-7");
    // Of the two certifications, the first counts.
    EXPECT_EQ(o.ForestCertification, "FSC");
    EXPECT_EQ(o.LoggingFormCode, "2");
    EXPECT_EQ(o.LoggingFormDescription, "Gallring");
    EXPECT_EQ(o.ObjectArea, "12.5");
    // First and last name are joined without a space between them.
    EXPECT_EQ(o.LoggingOrganisationName, "SkogAB");
    EXPECT_EQ(o.LoggingOrganisationBusinessId, "556000-1111");
    EXPECT_EQ(o.ForestOwnerName, "AnnaBerg");
    EXPECT_EQ(o.ForestOwnerBusinessID, "19700101-1234");
    EXPECT_EQ(o.ContractNo, "K-42");
    EXPECT_EQ(o.RealEstateIDObject, "Byn 1:2");
}

TEST_F(DefinitionsReader, MissingObjectOrCertificationGivesEmptyTexts)
{
    struct Case {
        const char* name;
        std::string body;
        QString userId;
    };
    const std::vector<Case> cases{
        {"no object definition", SpeciesGroup(1, "U1", "Tall", "Z"), QString()},
        {"no certification", "<ObjectDefinition><ObjectUserID>OBJ-1</ObjectUserID></ObjectDefinition>", "OBJ-1"},
        {"empty certification",
         "<ObjectDefinition><ObjectUserID>OBJ-2</ObjectUserID><ForestCertification/></ObjectDefinition>", "OBJ-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stale texts from an earlier file: the empty results below have to be written by the
        // reader, they cannot be left over from a fresh window.
        form.machine.oaiInfo.ForestCertification = "from before";
        form.machine.oaiInfo.ObjectUserID = "from before";
        form.Memo6->clearLines();
        EXPECT_NO_THROW(Read(c.body));
        EXPECT_EQ(form.machine.oaiInfo.ObjectUserID, c.userId);
        EXPECT_EQ(form.machine.oaiInfo.ForestCertification, QString());
        // The reader went on to its last step.
        EXPECT_EQ(form.Memo6->lineCount(), 2);
    }
}

// ---- tracking ----------------------------------------------------------------------

std::string Point(const std::string& lat, const std::string& lon, const std::string& more = "")
{
    // Further elements are passed ready-made in more; without them the point has just its two
    // coordinates.
    return "<TrackCoordinates>" + Tag("Latitude", lat) + Tag("Longitude", lon) + more + "</TrackCoordinates>";
}

TEST_F(DefinitionsReader, TrackingPoints)
{
    // The first point carries all members, the second none beyond the coordinates and the third a
    // tracking key only. The second is the most northerly and easterly, and the third the most
    // southerly and westerly, so the extent cannot come from the first point alone.
    Read("<Tracking>" +
         Point("59.5", "17.25",
               Tag("Altitude", "12.5") + Tag("CoordinateDate", "2021-02-11T06:00:00") + Tag("TrackingKey", "5") +
                   Tag("ObjectKey", "7")) +
         Point("59.501", "17.252") + Point("59.499", "17.2495", Tag("TrackingKey", "6")) + "</Tracking>");
    const auto& t = form.machine.TrackData;
    ASSERT_EQ(t.size(), 3u);
    const double lat[] = {59.5, 59.501, 59.499}, lon[] = {17.25, 17.252, 17.2495};
    // The minima start far beyond any grid value and the maxima at 0, so the first point sets all
    // four.
    double minX = 1e12, maxX = 0, minY = 1e12, maxY = 0;
    for (size_t i = 0; i < 3; ++i) {
        // None of the points names a receiver position; the reader supplies this text.
        EXPECT_EQ(t[i].ReceiverPosition, "BaseMachine");
        EXPECT_DOUBLE_EQ(t[i].Latitude, lat[i]);
        EXPECT_DOUBLE_EQ(t[i].Longitude, lon[i]);
        double x = 0, y = 0;
        GeodeticToGrid(lat[i], lon[i], x, y, GridSystem::SWEREF99);
        EXPECT_DOUBLE_EQ(t[i].X, x);
        EXPECT_DOUBLE_EQ(t[i].Y, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_DOUBLE_EQ(t[0].Altitude, 12.5);
    EXPECT_EQ(t[0].CoordinateDateStr, "2021-02-11T06:00:00");
    EXPECT_EQ(t[0].TrackingKey, 5);
    EXPECT_EQ(t[0].ObjectKey, 7);
    EXPECT_DOUBLE_EQ(t[1].Altitude, 0.0);
    EXPECT_EQ(t[1].CoordinateDateStr, QString());
    // An absent key becomes -1, whereas an absent altitude becomes 0.
    EXPECT_EQ(t[1].TrackingKey, -1);
    EXPECT_EQ(t[1].ObjectKey, -1);
    EXPECT_EQ(t[2].TrackingKey, 6);
    // The extent is stored in whole metres, rounded from the exact grid values after the minimum
    // and maximum are found.
    EXPECT_EQ(form.machine.TrackMaxX, Round(maxX));
    EXPECT_EQ(form.machine.TrackMinX, Round(minX));
    EXPECT_EQ(form.machine.TrackMaxY, Round(maxY));
    EXPECT_EQ(form.machine.TrackMinY, Round(minY));

    // A second file without tracking keeps the points and resets the extent.
    Read(Tag("MachineKey", "2"));
    EXPECT_EQ(form.machine.TrackData.size(), 3u);
    // The start values, not the extent of the points still in the list: the extent belongs to the
    // reading made last.
    EXPECT_EQ(form.machine.TrackMinX, TMachine::NoTrackMin);
    EXPECT_EQ(form.machine.TrackMaxX, 0);
    EXPECT_EQ(form.machine.TrackMinY, TMachine::NoTrackMin);
    EXPECT_EQ(form.machine.TrackMaxY, 0);
}

TEST_F(DefinitionsReader, TrackingInTheChosenGrid)
{
    // Set after SetUp has reset the application state; the reset before the next test in this
    // fixture puts it back.
    CoordSyst = QStringLiteral("LKS92_Latvia");
    Read("<Tracking>" + Point("56.95", "24.1") + "</Tracking>");
    double x = 0, y = 0;
    // Projected with the same grid as the reader should use. SWEREF 99 would place the northing
    // about 6000 km higher, so a wrong grid cannot pass.
    GeodeticToGrid(56.95, 24.1, x, y, GridSystem::LKS92_Latvia);
    ASSERT_EQ(form.machine.TrackData.size(), 1u);
    EXPECT_DOUBLE_EQ(form.machine.TrackData[0].X, x);
    EXPECT_DOUBLE_EQ(form.machine.TrackData[0].Y, y);
}

TEST_F(DefinitionsReader, TrackingPointWithAnEmptyAltitude)
{
    // An empty altitude is read as 0 and does not stop the reading, unlike an empty breast height
    // in a species group.
    Read("<Tracking>" + Point("60.1", "15.1", Tag("Altitude", "")) + Point("60.2", "15.2", Tag("Altitude", "12.5")) +
         "</Tracking>");
    const auto& t = form.machine.TrackData;
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].Altitude, 0.0);
    EXPECT_DOUBLE_EQ(t[1].Altitude, 12.5);
}

TEST_F(DefinitionsReader, TrackingReadsOnlyTrackCoordinates)
{
    // Other elements and a comment stand before, between and after the points, so the reader has
    // to select by name; a point's place among the child nodes is not its place in the list.
    Read("<Tracking><Note>start</Note>" + Point("60.1", "15.1") + "<TrackingInfo>x</TrackingInfo>" +
         Point("60.2", "15.2") + "<!-- end --></Tracking>");
    const auto& t = form.machine.TrackData;
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0].Latitude, 60.1);
    EXPECT_DOUBLE_EQ(t[1].Latitude, 60.2);
}

TEST_F(DefinitionsReader, TrackingCoordinateThatIsNoNumberIsNoPosition)
{
    // "60,2" is no number with "."; the point is read without a position,
    // with the file's texts, and the points after it are read.
    Read("<Tracking>" + Point("60.1", "15.1") + Point("60,2", "15.2") + Point("60.3", "15.3") + "</Tracking>");
    const auto& t = form.machine.TrackData;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(HasTrackPosition(t[0]));
    EXPECT_FALSE(HasTrackPosition(t[1]));
    EXPECT_TRUE(std::isnan(t[1].Latitude));
    // The other coordinate is still converted, although the point as a whole has no position.
    EXPECT_DOUBLE_EQ(t[1].Longitude, 15.2);
    // The file's own spelling is kept, so that the text which failed can be shown.
    EXPECT_EQ(t[1].LatitudeText, "60,2");
    EXPECT_EQ(t[1].LongitudeText, "15.2");
    EXPECT_FALSE(t[1].LatitudeAbsent);
    EXPECT_TRUE(HasTrackPosition(t[2]));
    // A point with a position keeps no texts.
    EXPECT_TRUE(t[0].LatitudeText.isEmpty() && t[0].LongitudeText.isEmpty());
    double x = 0, y = 0;
    GeodeticToGrid(60.3, 15.3, x, y, GridSystem::SWEREF99);
    // The most northerly point comes after the unreadable one, so this shows both that it was read
    // and that the missing number did not spoil the maximum.
    EXPECT_EQ(form.machine.TrackMaxX, Round(x));

    // An absent latitude is noted as absent.
    Read("<Tracking><TrackCoordinates>" + Tag("Longitude", "15.1") + "</TrackCoordinates></Tracking>");
    // The points of this reading are appended to the three from before. The reference t follows
    // the growing list, as it refers to the list and not to one of its points.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_FALSE(HasTrackPosition(t[3]));
    EXPECT_TRUE(t[3].LatitudeAbsent);
    EXPECT_FALSE(t[3].LongitudeAbsent);

    // A key that is no integer still ends the reading, with no half point.
    EXPECT_THROW(Read("<Tracking>" + Point("60.1", "15.1", Tag("TrackingKey", "k")) + "</Tracking>"), ERunError);
    // The bad key sits behind two valid coordinates, so the point must be added to the list only
    // after all its members are read.
    EXPECT_EQ(form.machine.TrackData.size(), 4u);
}

TEST_F(DefinitionsReader, NumberTextsIgnoreACommaLocale)
{
    // Both sources of a decimal comma are switched, Qt's default locale and the C library's,
    // because number conversion could go through either.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // The C library's Swedish locale where the system has one.
    if (!std::setlocale(LC_ALL, "sv_SE.utf8"))
        std::setlocale(LC_ALL, "sv_SE.UTF-8");
    Read("<Tracking>" + Point("59.5", "17.25", Tag("Altitude", "101.75")) + "</Tracking>");
    // Restored before the first assertion, since a failing ASSERT leaves the function at once and
    // later tests would run with the comma.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(form.machine.TrackData.size(), 1u);
    EXPECT_DOUBLE_EQ(form.machine.TrackData[0].Latitude, 59.5);
    EXPECT_DOUBLE_EQ(form.machine.TrackData[0].Longitude, 17.25);
    EXPECT_DOUBLE_EQ(form.machine.TrackData[0].Altitude, 101.75);
}

// ---- products ------------------------------------------------------------------------

std::string TallFile(int speciesKey = 1)
{
    // Another key with the same user id and bark function plays the part of the same species in a
    // second file, where keys may be numbered differently.
    return SpeciesGroup(speciesKey, "U-TALL", "Tall", "Swedish Zacco");
}

TEST_F(ProductsReader, CuttingWindowLowersLengthClasses)
{
    struct Case {
        const char* name;
        std::string window;
        std::vector<LengthClass> classes;
        std::vector<int> read;
    };
    // Limit and margin are added, and only a negative sum lowers the class: 5 - 15 = -10 takes 430
    // to 420 and 460 to 450, while 5 - 5 = 0 changes nothing. An upper limit has no effect here.
    // In the last case 10 - 30 would be -20 and is held at 0, while 300 becomes 270.
    const std::vector<Case> cases{
        {"margin plus limit below 0", Tag("LowerLengthLimit", "-15"), {{430, 5}, {460, 5}}, {420, 450}},
        {"margin plus limit 0", Tag("LowerLengthLimit", "-5"), {{430, 5}, {460, 5}}, {430, 460}},
        {"positive limit", Tag("LowerLengthLimit", "10"), {{430, 5}}, {430}},
        {"no lower limit", Tag("UpperLengthLimit", "-20"), {{430, 5}}, {430}},
        {"no cutting window", "", {{430, 0}}, {430}},
        {"never below 0", Tag("LowerLengthLimit", "-30"), {{10, 0}, {300, 0}}, {0, 270}},
    };
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Product p;
        // All cases share one window, so each needs a new key, as a known one is not read again,
        // and a new user id, so that it does not join an earlier entry. Then back() is the entry
        // of this case.
        p.key = ++key;
        p.uid = "P" + std::to_string(key);
        p.cuttingWindow = c.window;
        p.lengths = c.classes;
        p.cells.clear();
        Read(TallFile() + p.Xml());
        EXPECT_EQ(form.machine.prodDef.back().lengthDef.lengthCl, c.read);
        // The lowered limits stand in the loaded document.
        const auto classes = HprDocV2.Get_Machine().Get_Item(0).Get_ProductDefinition().Get_Item(0)
                                 .Get_ClassifiedProductDefinition().Get_LengthDefinition().Get_LengthClass();
        // The document holds the same limits as the entry: in the first case, a class written as
        // 430 now reads 420.
        ASSERT_EQ(classes.Count(), static_cast<int>(c.read.size()));
        for (int i = 0; i < classes.Count(); ++i)
            EXPECT_EQ(classes.Get_Item(i).Get_LengthClassLowerLimit(), static_cast<unsigned>(c.read[i]));
    }
}

TEST_F(ProductsReader, MatrixItemsByIndex)
{
    // Six items with limitation 10 + item index and price 100 + item index.
    auto numbered = [](bool diametersFirst) {
        std::vector<std::vector<Cell>> cells(2, std::vector<Cell>(3));
        for (int i = 0; i < 6; ++i) {
            // Places the numbers so that item i in the file carries number i in either order. Item
            // 1 goes to row 0, column 1 when lengths run first, and to row 1, column 0 when
            // diameters do.
            const int r = diametersFirst ? i % 2 : i / 3, c = diametersFirst ? i / 2 : i % 3;
            cells[r][c] = Cell{0, 10 + i, 100 + i};
        }
        return cells;
    };
    struct Case {
        const char* name;
        bool diametersFirst;
        T2dIntArray limitation;
    };
    // The reader tells the two orders apart by what the first two items have in common. Read the
    // wrong way, 11 and 12 would land in each other's places or further off.
    const std::vector<Case> cases{
        {"first two items share the diameter class", false, {{10, 11, 12}, {13, 14, 15}}},
        {"first two items share the length class", true, {{10, 12, 14}, {11, 13, 15}}},
    };
    int key = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Product p;
        p.key = ++key;
        p.uid = "P" + std::to_string(key);
        p.diametersFirst = c.diametersFirst;
        p.cells = numbered(c.diametersFirst);
        Read(TallFile() + p.Xml());
        const TProdDef& d = form.machine.prodDef.back();
        EXPECT_EQ(d.limitation, c.limitation);
        // Prices are 100 + i and limitations 10 + i, so the expected prices are the limitations
        // plus 90.
        T2dIntArray price = c.limitation;
        for (auto& row : price)
            for (int& v : row)
                v += 90;
        EXPECT_EQ(d.price, price);
    }
    // Item 4 of the row-wise matrix is row 1, column 1; of the column-wise
    // one row 0, column 2.
    EXPECT_EQ(form.machine.prodDef[0].limitation[1][1], 14);
    EXPECT_EQ(form.machine.prodDef[1].limitation[0][2], 14);
}

TEST_F(ProductsReader, SingleItemFillsEveryCell)
{
    Product p;
    p.diameters = {100, 200};
    p.lengths = {{300}, {400}, {500}};
    // Only the first item is written.
    p.cells = {{Cell{100, 7, -25, "Only logs bucked manually allowed"}}};
    Read(TallFile() + p.Xml());
    const TProdDef& d = form.machine.prodDef.at(0);
    // Every cell holds 100, so each row of 300 scales to 33.
    EXPECT_EQ(d.distribution, T2dIntArray(2, std::vector<int>(3, 33)));
    EXPECT_EQ(d.limitation, T2dIntArray(2, std::vector<int>(3, 7)));
    EXPECT_EQ(d.price, T2dIntArray(2, std::vector<int>(3, -25)));
    // The text of the criterion is stored as a single letter, here for all six cells.
    EXPECT_EQ(d.buckingCriteria, std::vector<std::vector<QChar>>(2, std::vector<QChar>(3, QLatin1Char('M'))));
}

TEST_F(ProductsReader, BuckingCriteriaTexts)
{
    Product p;
    p.diameters = {100};
    p.lengths = {{300}, {340}, {370}, {400}, {430}, {460}};
    // The first three texts give F, V and M. "No limit" gives the null character, and so do the
    // last two, which differ from known texts by a small first letter and by a space after the
    // comma: the comparison is exact.
    p.cells = {{{0, 0, 0, "Forbidden to buck the log even manually"},
                {0, 0, 0, "The log is excluded from apportionment bucking,only bucking according to value allowed"},
                {0, 0, 0, "Only logs bucked manually allowed"},
                {0, 0, 0, "No limit"},
                {0, 0, 0, "forbidden to buck the log even manually"},
                {0, 0, 0, "The log is excluded from apportionment bucking, only bucking according to value allowed"}}};
    Read(TallFile() + p.Xml());
    EXPECT_EQ(form.machine.prodDef.at(0).buckingCriteria,
              std::vector<std::vector<QChar>>({{QLatin1Char('F'), QLatin1Char('V'), QLatin1Char('M'), QChar(0), QChar(0),
                                                QChar(0)}}));
}

TEST_F(ProductsReader, DistributionRowsRescaleHalvesToEven)
{
    Product p;
    p.diameters = {100, 150, 200, 250};
    // Besides the rounding, the rows cover a sum of 50 (20 becomes 40), a sum of 0, which stays 0
    // and must not be divided by, and a sum of 100, which comes out unchanged.
    p.cells = {{{1}, {3}, {4}}, {{20}, {20}, {10}}, {{0}, {0}, {0}}, {{50}, {30}, {20}}};
    Read(TallFile() + p.Xml());
    // 100 / 8 = 12.5 and 300 / 8 = 37.5: both halves go to the even number.
    EXPECT_EQ(form.machine.prodDef.at(0).distribution, T2dIntArray({{12, 38, 50}, {40, 40, 20}, {0, 0, 0}, {50, 30, 20}}));
}

TEST_F(ProductsReader, ProductsOfTwoFilesMergeWhenClassesAndMatricesAgree)
{
    using Change = std::function<void(Product&)>;
    // For a case that leaves a product as it is.
    const Change none = [](Product&) {};
    // first alters the product of the first file and second that of the other. As the other starts
    // as a copy, a change made by first is in both unless second replaces it.
    struct Case {
        const char* name;
        Change first;
        Change second;
        size_t entries;
    };
    // Prices and names may differ without keeping products apart. Distribution, criteria,
    // limitations, both sets of classes and the user id each suffice to make a second entry.
    const std::vector<Case> cases{
        {"same product", none, none, 1},
        {"prices differ", none,
         [](Product& p) {
             for (auto& row : p.cells)
                 for (Cell& c : row)
                     c.price += 1000;
         },
         1},
        {"texts differ", none, [](Product& p) { p.name = "Timmer B"; }, 1},
        // 2, 6, 8 and 1, 3, 4 both become 12, 38, 50.
        {"same distribution after rescaling", [](Product& p) { p.cells[0] = {{2, 1, 500}, {6, 2, 510}, {8, 3, 520}}; },
         [](Product& p) { p.cells[0] = {{1, 1, 500}, {3, 2, 510}, {4, 3, 520}}; }, 1},
        // 10, 40, 60 scales to 9, 36, 55 (10, 40, 51 would scale back to 10, 40, 50).
        {"one distribution cell", none, [](Product& p) { p.cells[1][2].distribution = 60; }, 2},
        {"one bucking criterion", none, [](Product& p) { p.cells[0][1].criterion = "Only logs bucked manually allowed"; }, 2},
        {"one limitation", none, [](Product& p) { p.cells[1][0].limitation = 9; }, 2},
        {"diameter classes", none, [](Product& p) { p.diameters = {100, 210}; }, 2},
        {"length classes", none, [](Product& p) { p.lengths[2].lower = 510; }, 2},
        {"user id", none, [](Product& p) { p.uid = "P-Other"; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window for each case, so that entries cannot merge across cases.
        TChildForm f;
        f.ChildSwedish = false;
        Product a;
        a.cells = StandardCells();
        c.first(a);
        HprDocV2 = BindHarvestedProduction(Document::LoadFromString(Hpr(TallFile(1) + a.Xml())));
        f.ReadDefinitions();
        Product b = a;
        // The second file numbers its product and its species group differently, so neither is
        // recognised by key and both have to be compared by content.
        b.key = 20;
        b.speciesKey = 2;
        c.second(b);
        HprDocV2 = BindHarvestedProduction(Document::LoadFromString(Hpr(TallFile(2) + b.Xml())));
        f.ReadDefinitions();

        const auto& d = f.machine.prodDef;
        ASSERT_EQ(d.size(), c.entries);
        // The prices of the first file stay even where the second has others, so merging does not
        // overwrite the matrix.
        EXPECT_EQ(d[0].price, T2dIntArray({{500, 510, 520}, {600, 610, 620}}));
        if (c.entries == 1) {
            EXPECT_EQ(d[0].prodKeyArr, Keys({10, 20}));
            // Texts, in contrast to prices, are taken from the file read last.
            EXPECT_EQ(d[0].prodName, QString::fromStdString(b.name));
            EXPECT_EQ(f.prodIndexDict.value(20), 0);
        } else {
            EXPECT_EQ(d[0].prodKeyArr, Keys({10}));
            EXPECT_EQ(d[1].prodKeyArr, Keys({20}));
            EXPECT_EQ(d[1].prodName, d[0].prodName);
            EXPECT_EQ(f.prodIndexDict.value(20), 1);
        }
        // Both files' species groups are one entry.
        EXPECT_EQ(d.back().spGrIndex, 1);
        // Classified products are offered by the roundwood tabs, not here.
        EXPECT_EQ(f.ComboProd->count(), 0);
    }
}

TEST_F(ProductsReader, KnownProductKeyIsNotReadAgain)
{
    Product a;
    a.cells = StandardCells();
    Read(TallFile() + a.Xml());
    Product again = a;
    // Changed texts under the same key: neither the new name nor a second entry may appear,
    // because the key is known and the product is skipped before its texts are compared.
    again.name = "Other name";
    again.uid = "P-Other";
    Read(TallFile() + again.Xml());
    ASSERT_EQ(form.machine.prodDef.size(), 1u);
    EXPECT_EQ(form.machine.prodDef[0].prodName, "Timmer");
    EXPECT_EQ(form.machine.prodDef[0].prodKeyArr, Keys({10}));
}

TEST_F(ProductsReader, OneUnclassifiedEntryPerWindow)
{
    struct Case {
        bool swedish;
        QString name;
    };
    for (const Case& c : {Case{false, "Unclassified"}, Case{true, "Oklass"}}) {
        SCOPED_TRACE(c.name.toStdString());
        TChildForm f;
        // The language of the window, not a text in the file, decides the name of the entry.
        f.ChildSwedish = c.swedish;
        Product p;
        p.cells = StandardCells();
        // Two unclassified products in the first file and one in the second, behind a classified
        // one that takes position 0.
        HprDocV2 = BindHarvestedProduction(Document::LoadFromString(Hpr(TallFile() + p.Xml() + Unclassified(998) + Unclassified(999))));
        f.ReadDefinitions();
        HprDocV2 = BindHarvestedProduction(Document::LoadFromString(Hpr(TallFile() + Unclassified(997))));
        f.ReadDefinitions();

        const auto& d = f.machine.prodDef;
        ASSERT_EQ(d.size(), 2u);
        const TProdDef& u = d[1];
        EXPECT_EQ(u.prodName, c.name);
        EXPECT_EQ(u.prodGrName, c.name);
        // All three keys lead to one entry, in the order in which they were read.
        EXPECT_EQ(u.prodKeyArr, Keys({998, 999, 997}));
        // 0 stands for no species group, as species count from 1.
        EXPECT_EQ(u.spGrIndex, 0);
        // The file gives no classes here, so the entry gets fixed ones; the upper limits stay 0
        // and there is no matrix. Code that indexes the distribution or the prices must allow for
        // this.
        EXPECT_EQ(u.diamDef.diamCl, std::vector<int>({0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600}));
        EXPECT_EQ(u.diamDef.diamClMax, 0);
        EXPECT_EQ(u.lengthDef.lengthCl, std::vector<int>({0, 10, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
        EXPECT_EQ(u.lengthDef.lengthClMax, 0);
        EXPECT_TRUE(u.distribution.empty());
        EXPECT_EQ(f.ComboProd->items(), QStringList({c.name}));
        // The number stored with the choice equals the entry's position in prodDef, which is 1
        // here because the classified product came first. The name is offered once despite the
        // three keys.
        EXPECT_EQ(f.ComboProd->itemObject(0, -1), 1);
        EXPECT_EQ(f.ComboProd2->items(), QStringList({c.name}));
        EXPECT_EQ(f.ComboProd2->itemObject(0, -1), 1);
        EXPECT_EQ(f.ComboProdGr->items(), QStringList({c.name}));
    }
}

TEST_F(ProductsReader, TextsOfAProduct)
{
    // Two destinations and two permitted grades, of which the reader takes the first destination
    // but both grades.
    const std::string full =
        "<ProductDestination><BusinessID>556677-8899</BusinessID></ProductDestination>"
        "<ProductDestination><BusinessID>second</BusinessID></ProductDestination>"
        "<PermittedGradesDefinition><PermittedGradeNumber>1</PermittedGradeNumber>"
        "<PermittedGradeNumber>3</PermittedGradeNumber></PermittedGradesDefinition>"
        "<PriceDefinition><VolumeDiameterAdjustment>Measured diameter in mm</VolumeDiameterAdjustment>"
        "<VolumeDiameterCategory>All diameters (solid volume)</VolumeDiameterCategory>"
        "<VolumeLengthCategory>Physical length cm</VolumeLengthCategory><VolumeUnderBark>true</VolumeUnderBark>"
        "</PriceDefinition>"
        "<LengthDistributionDefinition><DistributionCategory>Volume of logs</DistributionCategory>"
        "</LengthDistributionDefinition>"
        "<LimitationDefinition><LimitationCategory>No limitation</LimitationCategory>"
        "<LimitationResult>No action</LimitationResult></LimitationDefinition>"
        "<ModificationDate>2021-01-02T03:04:05</ModificationDate><ProductVersion>v7</ProductVersion>";
    // The counterpart to full: volume over bark, distribution by number of logs, and a destination
    // that is present but has no business id.
    const std::string overBark =
        "<PriceDefinition><VolumeDiameterAdjustment>a</VolumeDiameterAdjustment>"
        "<VolumeDiameterCategory>b</VolumeDiameterCategory><VolumeLengthCategory>c</VolumeLengthCategory>"
        "<VolumeUnderBark>false</VolumeUnderBark></PriceDefinition>"
        "<LengthDistributionDefinition><DistributionCategory>Number of logs</DistributionCategory>"
        "</LengthDistributionDefinition><ProductDestination><FirstName>No id</FirstName></ProductDestination>";
    Product p;
    p.cells = StandardCells();
    p.extra = full;
    // The copies get their own key and user id; without the latter the three would merge, since
    // their classes and matrices agree.
    Product q = p;
    q.key = 11;
    q.uid = "P-2";
    q.extra = "";
    Product r = p;
    r.key = 12;
    r.uid = "P-3";
    r.extra = overBark;
    Read(TallFile() + p.Xml() + q.Xml() + r.Xml());
    const auto& d = form.machine.prodDef;
    ASSERT_EQ(d.size(), 3u);

    EXPECT_EQ(d[0].prodName, "Timmer");
    EXPECT_EQ(d[0].prodInfo, "1");
    EXPECT_EQ(d[0].prodGrName, "Timmer");
    EXPECT_EQ(d[0].prodUserID, "P-Timmer");
    EXPECT_EQ(d[0].modDate, "2021-01-02T03:04:05");
    EXPECT_EQ(d[0].prodVersion, "v7");
    EXPECT_EQ(d[0].prodDestination, "556677-8899");
    // A hyphen follows each grade, including the last.
    EXPECT_EQ(d[0].prodGrade, "1-3-");
    // Three texts joined by "; " and a fourth part chosen by the under-bark flag.
    EXPECT_EQ(d[0].priceDef,
              "Measured diameter in mm; All diameters (solid volume); Physical length cm; Volume under bark");
    EXPECT_TRUE(d[0].volOfLogs);
    EXPECT_EQ(d[0].limitCat, "No limitation");
    EXPECT_EQ(d[0].limitRes, "No action");
    EXPECT_EQ(d[0].diamDef.diamCl, std::vector<int>({100, 200}));
    EXPECT_EQ(d[0].diamDef.diamClMax, 600);
    EXPECT_EQ(d[0].lengthDef.lengthCl, std::vector<int>({300, 400, 500}));
    EXPECT_EQ(d[0].lengthDef.lengthClMax, 610);
    EXPECT_EQ(d[0].spGrIndex, 1);

    // No destination at all gives "-", while the third product's destination without a business id
    // gives an empty text.
    EXPECT_EQ(d[1].prodDestination, "-");
    EXPECT_EQ(d[1].prodGrade, QString());
    EXPECT_EQ(d[1].priceDef, QString());
    // False both when the element is absent, as here, and when it names the number of logs.
    EXPECT_FALSE(d[1].volOfLogs);
    EXPECT_EQ(d[1].limitCat, QString());

    EXPECT_EQ(d[2].priceDef, "a; b; c; Volume over bark");
    EXPECT_FALSE(d[2].volOfLogs);
    EXPECT_EQ(d[2].prodDestination, QString());
    // All three products refer to a known species group, so nothing is reported.
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ProductsReader, UnknownSpeciesGroupIsReportedAndReadingGoesOn)
{
    Product missing;
    // No species group with this key is defined.
    missing.speciesKey = 77;
    missing.cells = StandardCells();
    Product good = missing;
    good.key = 11;
    good.uid = "P-2";
    good.speciesKey = 1;
    std::string noKey = missing.Xml();
    // Cuts the element out, so this product has no species group key at all; 37 is the length of
    // the text searched for. Key and user id are then changed to keep the product separate.
    noKey.replace(noKey.find("<SpeciesGroupKey>77</SpeciesGroupKey>"), 37, "");
    noKey.replace(noKey.find("<ProductKey>10</ProductKey>"), 27, "<ProductKey>12</ProductKey>");
    noKey.replace(noKey.find("P-Timmer"), 8, "P-3");
    Read(TallFile() + missing.Xml() + good.Xml() + noKey);

    const auto& d = form.machine.prodDef;
    ASSERT_EQ(d.size(), 3u);
    // The product is kept with species 0, and its matrix is still read, as the distribution below
    // shows.
    EXPECT_EQ(d[0].spGrIndex, 0);
    EXPECT_EQ(d[1].spGrIndex, 1);
    EXPECT_EQ(d[2].spGrIndex, 0);
    EXPECT_EQ(d[0].distribution, T2dIntArray({{20, 30, 50}, {10, 40, 50}}));
    const QString text = "Error SpeciesGroupKey in ProductDefinition (eg. missing from SpeceiesGroupDef)";
    // One message for the unknown key and one for the absent key; the good product between them
    // causes none.
    EXPECT_EQ(messages.texts(), QStringList({text, text}));

    // A joined entry keeps its species index when the key is unknown.
    Product join = good;
    // A copy of the good product with a new key, so it joins that entry by content. The failed
    // species lookup must not set the entry's index from 1 back to 0.
    join.key = 13;
    join.speciesKey = 55;
    Read(TallFile() + join.Xml());
    EXPECT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].prodKeyArr, Keys({11, 13}));
    EXPECT_EQ(d[1].spGrIndex, 1);
}

TEST_F(ProductsReader, FailingProductLeavesNoEntryOrKey)
{
    Product first;
    first.cells = StandardCells();
    Product broken = first;
    broken.key = 11;
    broken.uid = "P-2";
    std::string brokenXml = broken.Xml();
    // Three items for a 2 x 3 matrix: item 3 is missing.
    const size_t cut = brokenXml.find("<ProductMatrixItem diameterClassLowerLimit=\"200\"");
    // Removes everything from the first item of the second diameter up to the end of the matrix,
    // which leaves items 0 to 2.
    brokenXml.erase(cut, brokenXml.find("</ProductMatrixes>") - cut);
    Product third = first;
    third.key = 12;
    third.uid = "P-3";
    try {
        Read(TallFile() + first.Xml() + brokenXml + third.Xml());
        FAIL() << "no error";
    } catch (const ERunError& e) {
        // The list error first, then what the file lacks.
        EXPECT_EQ(e.kind(), ERunError::Kind::ListIndex);
        EXPECT_EQ(e.message().section(QLatin1Char('\n'), 0, 0), "List index out of bounds (3)");
        EXPECT_TRUE(e.message().contains("P-2")) << e.what();
    }
    // What was read before the failure stays. The broken product leaves neither an entry nor a
    // key, and the third is not reached.
    ASSERT_EQ(form.machine.prodDef.size(), 1u);
    EXPECT_EQ(form.machine.prodDef[0].prodKeyArr, Keys({10}));
    EXPECT_FALSE(form.prodIndexDict.contains(11));
    EXPECT_FALSE(form.prodIndexDict.contains(12));

    // An absent class limit fails alike.
    Product noLimit = first;
    noLimit.key = 14;
    std::string xml = noLimit.Xml();
    // Takes out the limit but leaves the class around it; 54 is the length of that text. The user
    // id is that of the first product, so the reading has to fail before anything is merged into
    // its entry.
    xml.replace(xml.find("<DiameterClassLowerLimit>200</DiameterClassLowerLimit>"), 54, "");
    EXPECT_THROW(Read(TallFile() + xml), ERunError);
    EXPECT_EQ(form.machine.prodDef.size(), 1u);
}

// ---- the sample files --------------------------------------------------------------

struct ExpectedProduct {
    // More than one key means that the file itself holds products that merge. The species counts
    // from 1, with 0 for the unclassified entry.
    QString name;
    std::vector<int> keys;
    int species;
};

// The three species lists run in parallel, one element for each entry. Products stand in the order
// of the window's entries, which is the order of their first appearance in the file.
struct ExpectedFile {
    const char* file;
    QString machineKey;
    QString machAppl;
    QStringList species;
    std::vector<std::vector<int>> speciesKeys;
    QStringList barkFunctions;
    int dbhHeight;
    std::vector<ExpectedProduct> products;
    QString startDate, objectUserId, certification, loggingFormCode, contractNo, realEstate;
};

const std::vector<ExpectedFile>& SampleFiles()
{
    // Built on the first call and shared after that, so the returned reference stays valid.
    static const std::vector<ExpectedFile> files{
        {"HPR_V0201_SampleA_0310_20170309.hpr",
         "0c88f2be5ff8d0fac32076612d6a4454",
         "MaxiSample 3.10.X.xxxxx D",
         {"Furu", "Gran", "Bjork", "Andre"},
         {{340}, {341}, {342}, {343}},
         {"Swedish Zacco", "Swedish Zacco", "None", "None"},
         120,
         {{"MASSE", {4273}, 1},
          {"SAGT", {4291}, 1},
          {"Oklass", {999999}, 0},
          {"SAGT", {4274}, 2},
          {"MALANG", {4297}, 2},
          {"MAKORT", {4298}, 2},
          {"ENERGI", {4299}, 2},
          {"TORRVIK", {4300}, 2},
          {"BLANDVED", {4302}, 4}},
         "2017-03-09T08:37:49.11+01:00",
         "289329",
         "Other",
         "0",
         "86",
         "86"},
        {"HPR_V0300_SampleB_020125_20210211.hpr",
         "b080cbc45a76dd9ea774e4bc00046cce",
         "ControlH 2.1.25",
         {"FURU", "GRAN", "LAUV", "TØRRGRAN"},
         {{89}, {90}, {91}, {92}},
         {"Swedish Zacco", "Swedish Zacco", "Swedish Zacco", "Swedish Zacco"},
         120,
         {{"Sagt BV D12+", {336}, 1},      {"Masse", {337}, 1},          {"Bult", {338}, 1},
          {"Sagt BHV D12+", {339}, 2},     {"MASSE FRISK", {340}, 2},    {"RMASSE 0-20%", {341}, 2},
          {"RMB 0-20%", {342}, 2},         {"RMASSE 21-49%", {343}, 2},  {"RMB 21-49%", {344}, 2},
          {"ENERGI 50-90%", {345}, 2},     {"ENB 50-90%", {346}, 2},     {"Vrak", {347}, 2},
          {"Massev Bjørk", {348}, 3},      {"Takåser Gran", {349}, 3},   {"Vedbjørk", {350}, 3},
          {"Øvrig løv", {351}, 3},         {"Biovirke", {352}, 3},       {"Massev Tørrgran", {353}, 4},
          {"Biovirke", {354}, 4},          {"Oklass", {2147483647}, 0}},
         "2021-01-21T07:00:46.884+01:00",
         "TM-Site-ecda7e17f19246b63a9ad22ed1078184",
         "Not known",
         "",
         "",
         ""},
        {"HPR_V0303_SampleA_031900_20200320_MTPS.hpr",
         "e30d67c0fed2b231872cc637f4d0c172",
         "MaxiSample 3.19.0.38132 ",
         {"FURU", "GRAN", "BJØRK", "BIOVIRKE"},
         {{252, 256}, {253, 257}, {254}, {255}},
         {"Silvanor 2004, Scots pine", "Silvanor 2004, Norway spruce", "Silvanor 2004, Scots pine",
          "Silvanor 2004, Scots pine"},
         110,
         // 3549 repeats 3490; 3558 and 3530 differ from them in bucking
         // criteria, 3539 in its diameter classes.
         {{"SAG", {3484}, 1},
          {"MASSE 200", {3521}, 1},
          {"Oklass", {999999}, 0},
          {"SAG", {3490, 3549}, 2},
          {"RMB 0-20%", {3514}, 2},
          {"RMASSE 0-20%", {3516}, 2},
          {"MASSE FRISK", {3517}, 2},
          {"TØRRGRAN", {3518}, 2},
          {"ENERGI 50-90%", {3519}, 2},
          {"ENB 50-90%", {3520}, 2},
          {"SAG", {3558}, 2},
          {"BJØRKEVED", {3504}, 3},
          {"BJØRKEVED", {3530}, 3},
          {"BJØRKEVED", {3539}, 3},
          {"BIOVIRKE", {3495}, 4}},
         "2020-02-10T10:48:55.177+01:00",
         "ar_52ce81da-d72f-4d43-9685-ab0d83be9936",
         "None",
         "0",
         "N-xxxx",
         ""},
    };
    return files;
}

TEST_F(DefinitionsReader, SampleFiles)
{
    for (const ExpectedFile& x : SampleFiles()) {
        SCOPED_TRACE(x.file);
        // Each sample gets a window of its own, so species and products of different files cannot
        // merge.
        TChildForm f;
        HprDocV2 = LoadHarvestedProduction(QStringLiteral(STEMLYX_TEST_DATA "/") + QLatin1String(x.file));
        ASSERT_NO_THROW(f.ReadDefinitions());
        const TMachine& m = f.machine;
        EXPECT_EQ(m.machineKey, x.machineKey);
        EXPECT_EQ(m.MachAppl, x.machAppl);

        ASSERT_EQ(m.spGrDef.size(), static_cast<size_t>(x.species.size()));
        EXPECT_EQ(Names(m.spGrDef), x.species);
        for (size_t i = 0; i < m.spGrDef.size(); ++i) {
            EXPECT_EQ(m.spGrDef[i].spGrKeyArr, x.speciesKeys[i]);
            EXPECT_EQ(m.spGrDef[i].barkFunc, x.barkFunctions[static_cast<int>(i)]);
            EXPECT_EQ(m.spGrDef[i].dbhHeight, x.dbhHeight);
        }
        EXPECT_EQ(f.ComboTrsl2->items(), x.species);

        ASSERT_EQ(m.prodDef.size(), x.products.size());
        for (size_t i = 0; i < m.prodDef.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m.prodDef[i].prodName, x.products[i].name);
            EXPECT_EQ(m.prodDef[i].prodKeyArr, x.products[i].keys);
            EXPECT_EQ(m.prodDef[i].spGrIndex, x.products[i].species);
            // The default -1 keeps a missing key from passing as entry 0.
            for (int k : x.products[i].keys)
                EXPECT_EQ(f.prodIndexDict.value(k, -1), static_cast<int>(i));
            // The unclassified entry has no matrix, so at(0) on its prices would throw. For the
            // others, rows follow the diameter classes and columns the length classes.
            if (x.products[i].species > 0) {
                EXPECT_EQ(m.prodDef[i].distribution.size(), m.prodDef[i].diamDef.diamCl.size());
                EXPECT_EQ(m.prodDef[i].price.at(0).size(), m.prodDef[i].lengthDef.lengthCl.size());
            }
        }

        EXPECT_EQ(m.oaiInfo.StartDate, x.startDate);
        EXPECT_EQ(m.oaiInfo.ObjectUserID, x.objectUserId);
        EXPECT_EQ(m.oaiInfo.ForestCertification, x.certification);
        EXPECT_EQ(m.oaiInfo.LoggingFormCode, x.loggingFormCode);
        EXPECT_EQ(m.oaiInfo.ContractNo, x.contractNo);
        EXPECT_EQ(m.oaiInfo.RealEstateIDObject, x.realEstate);
        EXPECT_EQ(m.oaiInfo.LoggingOrganisationName, QString());

        // None of the samples has tracking points or the module's settings, so each of them logs
        // the sentence about not being processed.
        EXPECT_TRUE(m.TrackData.empty());
        EXPECT_FALSE(m.Xylocalc);
        EXPECT_EQ(f.Memo6->lines(),
                  QStringList({QString(), QStringLiteral("Filen/filerna är inte bearbetad(e) av Xylocalc.")}));

        // Read again into the same window: every key is known already.
        HprDocV2 = LoadHarvestedProduction(QStringLiteral(STEMLYX_TEST_DATA "/") + QLatin1String(x.file));
        f.ReadDefinitions();
        // Merged keys are recognised as well, so no entry is added and the unclassified choice is
        // still offered once.
        EXPECT_EQ(f.machine.spGrDef.size(), static_cast<size_t>(x.species.size()));
        EXPECT_EQ(f.machine.prodDef.size(), x.products.size());
        EXPECT_EQ(f.ComboProd->count(), 1);
    }
}

TEST_F(DefinitionsReader, SampleProductInDetail)
{
    ReadFile("HPR_V0201_SampleA_0310_20170309.hpr");
    // Gran SAGT, key 4274: 24 diameter and 9 length classes, items written
    // through the diameters first.
    const TProdDef& p = form.machine.prodDef.at(3);
    // Checked first, as the numbers below mean nothing for another product.
    ASSERT_EQ(p.prodKeyArr, Keys({4274}));
    EXPECT_EQ(p.prodUserID, "Gran.SAGT#583#30006051-102#APT_2.1");
    EXPECT_EQ(p.prodInfo, "583");
    EXPECT_EQ(p.prodGrName, "TIMMER");
    EXPECT_EQ(p.prodGrade, "1-2-");
    EXPECT_EQ(p.prodDestination, QString());
    EXPECT_EQ(p.priceDef, "Measured diameter rounded downwards to cm; Calculated Norwegian mid; Rounded downwards to "
                          "nearest dm-module; Volume under bark");
    EXPECT_TRUE(p.volOfLogs);
    EXPECT_EQ(p.diamDef.diamCl.size(), 24u);
    EXPECT_EQ(p.diamDef.diamCl.front(), 135);
    EXPECT_EQ(p.diamDef.diamClMax, 550);
    EXPECT_EQ(p.lengthDef.lengthCl, std::vector<int>({345, 370, 400, 430, 460, 490, 520, 550, 580}));
    EXPECT_EQ(p.lengthDef.lengthClMax, 589);
    // Shares in percent after rescaling: 7 + 5 + 3 + 7 + 7 + 27 + 18 + 26 + 0 = 100. The rows
    // tested here add up to 100, but rounding does not guarantee it: three equal cells give 33
    // each, so 99.
    EXPECT_EQ(p.distribution.at(0), std::vector<int>({7, 5, 3, 7, 7, 27, 18, 26, 0}));
    EXPECT_EQ(p.distribution.at(3), std::vector<int>({1, 2, 12, 6, 7, 29, 18, 25, 0}));
    EXPECT_EQ(p.distribution.at(23), std::vector<int>({5, 5, 5, 16, 16, 16, 16, 21, 0}));
    EXPECT_EQ(p.price.at(0).at(0), 526);
    // First and last column of one row. With the items stored diameter by diameter, a reader that
    // assumed the other order would put different prices here.
    EXPECT_EQ(p.price.at(0).at(8), 5);
    // The same length class is forbidden for the smallest diameter and unrestricted for the next,
    // so criteria belong to single cells and not to whole columns.
    EXPECT_EQ(p.buckingCriteria.at(0).at(8), QLatin1Char('F'));
    EXPECT_EQ(p.buckingCriteria.at(1).at(8), QChar(0));

    // Its destination in the V3.0 file is the only one with a business id.
    TChildForm f;
    HprDocV2 = LoadHarvestedProduction(QStringLiteral(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr"));
    f.ReadDefinitions();
    EXPECT_EQ(f.machine.prodDef.at(0).prodDestination, "BHm");
    EXPECT_EQ(f.machine.prodDef.at(1).prodDestination, QString());
}

} // namespace
