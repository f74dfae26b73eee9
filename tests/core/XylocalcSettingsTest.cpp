// The calculation module's settings stored in a file: result positions,
// fuel components, included products, species factors, stem defaults, the
// settings tree and the export options switched off for missing results.
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "hprmodel/v40/HarvestedProduction_V4p0.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <clocale>
#include <string>
#include <vector>

using namespace stemlyx;
using stemlyx::xml::Document;

namespace {

// Content is inserted as it is, without escaping, so tags can be nested by passing one result to
// another. The name is repeated in the end tag and so cannot carry attributes; elements that need
// them are written out by hand.
std::string Tag(const std::string& name, const std::string& content)
{
    return "<" + name + ">" + content + "</" + name + ">";
}

// Info and version matter for the species factors, which find their group by one of these texts.
// Passing an empty info still writes the element, just without text.
std::string SpeciesGroup(int key, const std::string& info, const std::string& version)
{
    return "<SpeciesGroupDefinition>" + Tag("SpeciesGroupKey", std::to_string(key)) +
           Tag("SpeciesGroupName", "S" + std::to_string(key)) + "<SpeciesGroupUserID>U" + std::to_string(key) +
           "</SpeciesGroupUserID>" + Tag("SpeciesGroupInfo", info) + Tag("SpeciesGroupVersion", version) +
           Tag("DBHHeight", "130") + "</SpeciesGroupDefinition>";
}

// The machine of a file whose first object's extension holds `extension`;
// without an object definition when noObject.
std::string Document21(const std::string& extension, bool noObject = false)
{
    // The three species groups are there whatever the extension holds, which is why the tests on
    // this document expect three factors.
    return "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"2.1\"><Machine>" +
           SpeciesGroup(1, "1", "v1") + SpeciesGroup(2, "", "V2") + SpeciesGroup(3, "3", "v3") +
           (noObject ? "" : "<ObjectDefinition><ObjectKey>1</ObjectKey>" + extension + "</ObjectDefinition>") +
           "</Machine></HarvestedProduction>";
}

// The tail lands beside XylocalcSettings, not inside it. That makes it possible to place an
// element where the reader must not pick it up.
std::string Settings(const std::string& content, const std::string& xylocalcTail = "")
{
    return "<Extension><Xylocalc><XylocalcSettings version=\"1.2\">" + content + "</XylocalcSettings>" + xylocalcTail +
           "</Xylocalc></Extension>";
}

// An empty argument still gives the element itself, for tests that want settings without any
// requested result.
std::string Requests(const std::string& requests)
{
    return Tag("ResultRequest", requests);
}

std::string Bool(bool b)
{
    return b ? "true" : "false";
}

// The flags follow the order needles, branches, tops below 5, tops above 5, products. The order of
// the child elements counts too: Quantity is the fourth, at index 3, as the error for a request
// without it shows.
std::string StemBiomass(const std::string& trees, const std::string& quantity,
                        std::array<bool, 5> parts = {true, true, true, true, false})
{
    return "<StemBiomass><Model>Marklund</Model>" + Tag("Trees", trees) + "<Components>" +
           Tag("Needles", Bool(parts[0])) + Tag("Branches", Bool(parts[1])) + Tag("TopsBelow5", Bool(parts[2])) +
           Tag("TopsAbove5", Bool(parts[3])) + Tag("Products", Bool(parts[4])) + "</Components>" +
           Tag("Quantity", quantity) + "</StemBiomass>";
}

// Unlike a stem request it has no Trees element, and its components are two: stump first, then
// roots.
std::string StumpBiomass(const std::string& quantity, bool stump = true, bool roots = true)
{
    return "<StumpBiomass><Model>Petersson</Model><Components>" + Tag("Stump", Bool(stump)) + Tag("Roots", Bool(roots)) +
           "</Components>" + Tag("Quantity", quantity) + "</StumpBiomass>";
}

// Keeps the order given, because the expected columns are counted from it. The two EstimatedStem
// names stand for the same element and differ in the Quantity attribute; other names become plain
// empty elements.
std::string StemInfo(const std::vector<std::string>& values)
{
    std::string s = "<StemInfo>";
    for (const std::string& v : values) {
        if (v == "EstimatedTop")
            s += "<EstimatedTop Quantity=\"Solid volume on bark\"/>";
        else if (v == "EstimatedStemUb")
            s += "<EstimatedStem Quantity=\"Solid volume under bark\"/>";
        else if (v == "EstimatedStemOb")
            s += "<EstimatedStem Quantity=\"Solid volume on bark\"/>";
        else
            s += "<" + v + "/>";
    }
    return s + "</StemInfo>";
}

// Listed in the order of the nine slots of stamInfoIndex, so entry n of this list belongs to slot
// n.
const std::vector<std::string> kFullStemInfo{"TreeHeight", "DominantHeight", "HeightToCrown",   "StemJoined",     "NoTop",
                                             "DBHCorrected", "EstimatedTop", "EstimatedStemUb", "EstimatedStemOb"};

// Six residue requests followed by six stump requests, in slot order. Request k therefore fills
// slot k, which gives the expected positions 0 to 11.
std::string AllBiomass()
{
    std::string r;
    for (const char* q : {"Dry weight", "Fresh weight", "Chip volume", "Solid volume", "Energy dry", "Energy fresh"})
        r += StemBiomass("Harvested", q);
    for (const char* q : {"Dry weight", "Fresh weight", "Chip volume", "Solid volume", "Energy dry", "Energy fresh"})
        r += StumpBiomass(q);
    return r;
}

using Positions = std::array<int, 12>;

// The export options that depend on the module's results.
std::vector<QWidget*> ResultOptionsOf(const TChildForm& f)
{
    // The first six controls depend on the residue results, the next three on the stump results
    // and the last five on single values of the stem information.
    return {f.cbInklGrot,      f.ComboShpGrotEnhet,   f.cbInklGrotskotning, f.ComboShpGrotskotningEnhet,
            f.cbInklGrotKv,    f.ComboShpGrotKvEnhet, f.cbInklBioStubbe,    f.cbInklStubbe,
            f.ComboShpStubbeEnhet, f.cbInklTradhojd,  f.cbInklTopplos,      f.cbInklSammanslagen,
            f.cbInklOvreHojd,  f.cbInklSI};
}
using Column = std::array<int, 9>;

class XylocalcSettingsReader : public ::testing::Test {
protected:
    // The application state is shared between tests and is reset first. English texts and a known
    // caption are then set, since log lines and the product caption are compared word for word.
    void SetUp() override
    {
        ResetAppState();
        form.ChildSwedish = false;
        form.cbInklProd->setText(QStringLiteral("Products"));
    }
    void TearDown() override { ReleaseHprDocuments(); }

    // Replaces the shared 2.1 document and nothing else. The reader takes its input from there, so
    // a document has to be loaded before the form is asked to read.
    void Load(const std::string& xml)
    {
        HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(xml));
    }
    void Read(const std::string& extension)
    {
        Load(Document21(extension));
        form.ReadXylocalcSettings();
    }
    std::vector<QWidget*> ResultOptions() const { return ResultOptionsOf(form); }

    // Members are built in this order and destroyed in reverse: the recorder exists before it is
    // put in place, and the form lives entirely within that time.
    TRecordingMessages messages;
    TScopedMessages scoped{messages};
    TChildForm form;
};

// Twelve times "no such result": six residue quantities, then six stump quantities. Position 0 is
// a real one, the first request.
constexpr Positions kNone{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// ---- files the module has not processed -------------------------------------------

TEST_F(XylocalcSettingsReader, FileNotProcessed)
{
    struct Case {
        const char* name;
        std::string xml;
    };
    const std::vector<Case> cases{
        {"no extension", Document21("")},
        {"empty extension", Document21("<Extension/>")},
        {"extension without the module", Document21("<Extension><Other>1</Other></Extension>")},
        {"no object definition", Document21("", true)},
    };
    // A new form for each case, so the log starts empty and the expected two lines are those of
    // this file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChildForm f;
        f.ChildSwedish = false;
        // Values left over from an earlier read are planted here, so the checks below show that
        // they are reset and not merely untouched.
        f.machine.bransleIndex[3] = 7;
        f.machine.stamInfoIndex[2] = {4, 4};
        f.machine.Xylocalc = true;
        const bool coordinates = f.cbInklKoord->isEnabled();
        HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(c.xml));
        // The cases lack the module's element at different levels, down to a missing object
        // definition; each has to end in the same state and not in an error.
        ASSERT_NO_THROW(f.ReadXylocalcSettings());
        EXPECT_FALSE(f.machine.Xylocalc);
        EXPECT_EQ(f.machine.bransleIndex, kNone);
        for (const auto& slot : f.machine.stamInfoIndex)
            EXPECT_EQ(slot, (std::array<int, 2>{-1, -1}));
        // One factor for each species group, even where the file has no object definition.
        EXPECT_EQ(f.machine.inhamtArr, std::vector<double>({-1.0, -1.0, -1.0}));
        EXPECT_EQ(f.Memo6->lines(), QStringList({QString(), QStringLiteral("Files not processed with Xylocalc")}));
        for (TCheckBox* box : {f.cbBarr, f.cbGrenar, f.cbToppar4, f.cbToppar6, f.cbInklProd, f.cbStubbe, f.cbRotter})
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        for (QWidget* w : ResultOptionsOf(f))
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(f.TreeView1->topLevelItemCount(), 0);
        // The other export options stay as they were.
        EXPECT_EQ(f.cbInklKoord->isEnabled(), coordinates);
    }

    // Each further unprocessed file logs again; the Swedish window in Swedish.
    form.ChildSwedish = true;
    Read("");
    Read("");
    EXPECT_EQ(form.Memo6->lines(), QStringList({QString(), QStringLiteral("Filen/filerna är inte bearbetad(e) av Xylocalc."),
                                                QString(), QStringLiteral("Filen/filerna är inte bearbetad(e) av Xylocalc.")}));
}

// ---- result positions ---------------------------------------------------------------

TEST_F(XylocalcSettingsReader, BiomassPositions)
{
    struct Case {
        const char* name;
        std::string requests;
        Positions positions;
    };
    // A position is the place of a request among all children of ResultRequest. In the first case
    // the stem information takes place 0, so dry residues (slot 0) get 1 and fresh stumps (slot 6
    // + 1) get 2. Requests that are not recognised leave their slot at -1; the quantity is
    // compared with case, so "dry weight" is not "Dry weight". When a quantity comes twice the
    // first place stays: the last four stem requests stand at 2 to 5, and slots 3 and 0 get 2 and
    // 4.
    const std::vector<Case> cases{
        {"stem info, residues dry, stumps fresh",
         StemInfo({"TreeHeight"}) + StemBiomass("Harvested", "Dry weight") + StumpBiomass("Fresh weight"),
         {1, -1, -1, -1, -1, -1, -1, 2, -1, -1, -1, -1}},
        {"trees other than harvested", StemBiomass("Remaining", "Dry weight") + StemBiomass("All", "Chip volume"), kNone},
        {"every quantity of both", AllBiomass(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a second request of a quantity",
         StumpBiomass("Energy dry") + StumpBiomass("Energy dry") + StemBiomass("Harvested", "Solid volume") +
             StemBiomass("Harvested", "Solid volume") + StemBiomass("Harvested", "Dry weight") +
             StemBiomass("Harvested", "Dry weight"),
         {4, -1, -1, 2, -1, -1, -1, -1, -1, -1, 0, -1}},
        {"unknown quantity and kind", StemBiomass("Harvested", "dry weight") + "<Volume/>" + StumpBiomass("Weight"),
         kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChildForm f;
        HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(Document21(Settings(Requests(c.requests)))));
        f.ReadXylocalcSettings();
        EXPECT_TRUE(f.machine.Xylocalc);
        EXPECT_EQ(f.machine.bransleIndex, c.positions);
        // Only files that carry every residue (stump) value keep the options.
        bool residues = true, stumps = true;
        // The conditional yields the variable itself, so slots 0 to 5 are gathered in `residues`
        // and 6 to 11 in `stumps`. In the first case one residue quantity is present and five are
        // missing, which is enough to switch those options off.
        for (int k = 0; k < 12; ++k)
            (k < 6 ? residues : stumps) &= c.positions[static_cast<size_t>(k)] != -1;
        EXPECT_EQ(f.cbInklGrot->isEnabled(), residues);
        EXPECT_EQ(f.ComboShpGrotKvEnhet->isEnabled(), residues);
        EXPECT_EQ(f.cbInklStubbe->isEnabled(), stumps);
        EXPECT_EQ(f.ComboShpStubbeEnhet->isEnabled(), stumps);
        // A processed file writes nothing to the log.
        EXPECT_EQ(f.Memo6->lineCount(), 0);
    }
}

// Each value has two columns: one for stems processed singly and one for several trees at once.
// They differ because the flags StemJoined and NoTop take no place in the second.
TEST_F(XylocalcSettingsReader, StemInfoColumns)
{
    struct Case {
        const char* name;
        std::string request;
        Column single, multi;
    };
    // With j the place in the request and f the flags before it, the full list has DBHCorrected at
    // j = 5 with f = 2: 5 in the first column, 3 in the second. It does not take up a place of its
    // own for what follows, so EstimatedTop at j = 6 becomes 5 and 6 - 2 - 1 = 3. The two
    // EstimatedStem values exist in the second column alone, here 4 and 5.
    const std::vector<Case> cases{
        {"every value", StemInfo(kFullStemInfo), {0, 1, 2, 3, 4, 5, 5, -1, -1}, {0, 1, 2, -1, -1, 3, 3, 4, 5}},
        {"without DBHCorrected",
         StemInfo({"TreeHeight", "DominantHeight", "HeightToCrown", "StemJoined", "NoTop", "EstimatedTop",
                   "EstimatedStemUb", "EstimatedStemOb"}),
         {0, 1, 2, 3, 4, -1, 5, -1, -1},
         {0, 1, 2, -1, -1, -1, 3, 4, 5}},
        // j - f for the corrected DBH, j - f - 1 after it.
        {"one flag", StemInfo({"TreeHeight", "StemJoined", "DBHCorrected", "EstimatedStemUb"}),
         {0, -1, -1, 1, -1, 2, -1, -1, -1},
         {0, -1, -1, -1, -1, 1, -1, 1, -1}},
        {"values requested twice", StemInfo({"NoTop", "TreeHeight", "NoTop", "TreeHeight", "DominantHeight"}),
         {1, 4, -1, -1, 0, -1, -1, -1, -1},
         {1, 4, -1, -1, -1, -1, -1, -1, -1}},
        {"estimates of other quantities",
         "<StemInfo><EstimatedTop Quantity=\"Solid volume under bark\"/><TreeHeight/><EstimatedStem/></StemInfo>",
         {1, -1, -1, -1, -1, -1, -1, -1, -1},
         {1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    // Places are counted inside StemInfo, so the biomass request put before it does not move them.
    // A value asked for twice keeps its first place, and an estimate of another quantity gets no
    // slot but still uses up a place: TreeHeight after it has 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChildForm f;
        HprDocV2 = hpr::v21::BindHarvestedProduction(
            Document::LoadFromString(Document21(Settings(Requests(StemBiomass("Harvested", "Dry weight") + c.request)))));
        f.ReadXylocalcSettings();
        EXPECT_EQ(f.machine.bransleIndex[0], 0);
        // The machine stores a pair for each slot; the two arrays turn this round so that a whole
        // column can be compared at once.
        Column single{}, multi{};
        for (int s = 0; s < 9; ++s) {
            single[static_cast<size_t>(s)] = f.machine.stamInfoIndex[static_cast<size_t>(s)][0];
            multi[static_cast<size_t>(s)] = f.machine.stamInfoIndex[static_cast<size_t>(s)][1];
        }
        EXPECT_EQ(single, c.single);
        EXPECT_EQ(multi, c.multi);
        // The options look at the first column. Slot 1, the dominant height, decides two of them.
        EXPECT_EQ(f.cbInklTradhojd->isEnabled(), c.single[0] != -1);
        EXPECT_EQ(f.cbInklOvreHojd->isEnabled(), c.single[1] != -1);
        EXPECT_EQ(f.cbInklSI->isEnabled(), c.single[1] != -1);
        EXPECT_EQ(f.cbInklSammanslagen->isEnabled(), c.single[3] != -1);
        EXPECT_EQ(f.cbInklTopplos->isEnabled(), c.single[4] != -1);
    }
}

// ---- components and included products -------------------------------------------------

TEST_F(XylocalcSettingsReader, ComponentsAreOnlyTicked)
{
    form.cbGrenar->setChecked(true);
    form.cbRotter->setChecked(true);
    // Only the first dry-weight request of each kind counts. The second stem request has every
    // flag set, yet the box for tops below 5 stays clear. A false flag does not clear a box
    // either, so branches and roots keep the ticks set above.
    Read(Settings(Requests(StemBiomass("Harvested", "Dry weight", {true, false, false, true, false}) +
                           StemBiomass("Harvested", "Dry weight", {true, true, true, true, true}) +
                           StumpBiomass("Dry weight", true, false) + StumpBiomass("Dry weight", true, true))));
    EXPECT_TRUE(form.cbBarr->isChecked());
    EXPECT_TRUE(form.cbGrenar->isChecked());  // ticked by the form before
    EXPECT_FALSE(form.cbToppar4->isChecked());
    EXPECT_TRUE(form.cbToppar6->isChecked());
    EXPECT_FALSE(form.cbInklProd->isChecked());
    EXPECT_TRUE(form.cbStubbe->isChecked());
    EXPECT_TRUE(form.cbRotter->isChecked());

    // Components of requests other than the dry weight tick nothing.
    TChildForm f;
    HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(Document21(Settings(Requests(
        StemBiomass("Harvested", "Fresh weight", {true, true, true, true, true}) + StumpBiomass("Chip volume"))))));
    f.ReadXylocalcSettings();
    for (TCheckBox* box : {f.cbBarr, f.cbGrenar, f.cbToppar4, f.cbToppar6, f.cbInklProd, f.cbStubbe, f.cbRotter})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
}

// The box is ticked when the dry-weight request has its product flag set and the settings list
// products. The keys are then added to the caption, each after a blank: "Products" becomes
// "Products 3 7".
TEST_F(XylocalcSettingsReader, IncludedProducts)
{
    const std::string products = "<IncludedProducts><ProductKey>3</ProductKey><ProductKey>7</ProductKey></IncludedProducts>";
    struct Case {
        const char* name;
        bool productFlag;
        std::string extension;
        bool ticked;
        QString caption;
    };
    const std::vector<Case> cases{
        {"products included", true, Settings(Requests(StemBiomass("Harvested", "Dry weight", {false, false, false, false, true})) + products),
         true, "Products 3 7"},
        {"product flag false", false,
         Settings(Requests(StemBiomass("Harvested", "Dry weight", {false, false, false, false, false})) + products), false, "Products"},
        {"no included products", true, Settings(Requests(StemBiomass("Harvested", "Dry weight", {false, false, false, false, true}))),
         false, "Products"},
        // Looked up under the first child node of the module's element only.
        {"products outside the settings", true,
         Settings(Requests(StemBiomass("Harvested", "Dry weight", {false, false, false, false, true})), products), false, "Products"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChildForm f;
        // The caption is extended by the reader, so each case starts from a fresh form and the
        // plain text.
        f.cbInklProd->setText(QStringLiteral("Products"));
        HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(Document21(c.extension)));
        f.ReadXylocalcSettings();
        EXPECT_EQ(f.cbInklProd->isChecked(), c.ticked);
        EXPECT_EQ(f.cbInklProd->text(), c.caption);
    }
}

TEST_F(XylocalcSettingsReader, MalformedRequestsRaise)
{
    struct Case {
        const char* name;
        std::string request;
        ERunError::Kind kind;
        const char* message;
    };
    // The messages show that children are taken by index. Without Quantity the stem request has
    // children 0 to 2, so asking for 3 fails; with Stump alone, Roots at index 1 fails. An empty
    // element reads as Null, which has no Boolean value.
    const std::vector<Case> cases{
        {"residue request without quantity",
         "<StemBiomass><Model>M</Model><Trees>Harvested</Trees><Components/></StemBiomass>", ERunError::Kind::ListIndex,
         "List index out of bounds (3)"},
        {"components missing", "<StumpBiomass><Model>M</Model><Components><Stump>true</Stump></Components>"
                               "<Quantity>Dry weight</Quantity></StumpBiomass>",
         ERunError::Kind::ListIndex, "List index out of bounds (1)"},
        {"empty component",
         "<StumpBiomass><Model>M</Model><Components><Stump/><Roots>true</Roots></Components>"
         "<Quantity>Dry weight</Quantity></StumpBiomass>",
         ERunError::Kind::VariantConvert, "Could not convert variant of type (Null) into type (Boolean)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChildForm f;
        HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(Document21(Settings(Requests(c.request)))));
        // Caught by hand because both the kind and the exact text of the error are compared.
        try {
            f.ReadXylocalcSettings();
            ADD_FAILURE() << "no error";
        } catch (const ERunError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// ---- species factors and stem defaults ---------------------------------------------------

std::string Factor(const std::string& id, const std::string& value)
{
    // The Id is matched against a species group's info or version, not against its key.
    return "<XylocalcSpeciesGroup>" + Tag("Id", id) + Tag("Factor", value) + "</XylocalcSpeciesGroup>";
}

TEST_F(XylocalcSettingsReader, SpeciesFactors)
{
    // Species 1 has info "1", species 2 no info and version "V2", species 3
    // info "3", which no entry names.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // The locale has a decimal comma, while the file writes a point; reading must not depend on
    // it. setlocale returns null for a name the system lacks, hence the second spelling. If both
    // are missing, Qt's default locale is still Swedish.
    if (!std::setlocale(LC_ALL, "sv_SE.utf8"))
        std::setlocale(LC_ALL, "sv_SE.UTF-8");
    Read(Settings(Requests("") + "<XylocalcSettingsItem><Name>default</Name>" + Factor("1", "0.75") +
                  Factor("V2", "0.5") + Factor("v3", "0.9") + Factor("1", "0.25") + "</XylocalcSettingsItem>"));
    // Both settings hold for the whole process, so they are put back before anything else runs.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    // Id 1 occurs twice and the later factor, 0.25, stays. Species 2 has no info and is found by
    // its version. "v3" matches nothing, because a group that has an info is not looked up by
    // version.
    EXPECT_EQ(form.machine.inhamtArr, std::vector<double>({0.25, 0.5, -1.0}));

    TChildForm f;
    HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(
        Document21(Settings("<XylocalcSettingsItem>" + Factor("V2", "0,5") + "</XylocalcSettingsItem>"))));
    try {
        f.ReadXylocalcSettings();
        ADD_FAILURE() << "no error";
    } catch (const ERunError& e) {
        // A decimal comma is refused, not read as 0.5.
        EXPECT_STREQ(e.what(), "'0,5' is not a valid floating point value");
    }

    // Settings without a species-group item keep every factor at -1.
    Read(Settings(Requests("") + "<XylocalcSettingsItem><Name>x</Name></XylocalcSettingsItem>"));
    // The same form held 0.25 and 0.5 before, so this also shows that old factors are dropped on a
    // new read.
    EXPECT_EQ(form.machine.inhamtArr, std::vector<double>({-1.0, -1.0, -1.0}));
}

// The parameters come in the order of the four columns of a stemDefaults row.
std::string ClassDefaults(int lower, int height, int diameter, int tree)
{
    return "<DBHClassDefaults>" + Tag("DBHClassLowerLimit", std::to_string(lower)) +
           Tag("HeightLastCut", std::to_string(height)) + Tag("DiameterLastCut", std::to_string(diameter)) +
           Tag("TreeHeight", std::to_string(tree)) + "</DBHClassDefaults>";
}

TEST_F(XylocalcSettingsReader, StemDefaultValues)
{
    // The Version element stands among the classes and must not become a row: four children give
    // three rows.
    const std::string defaults = "<StemDefaultValues><Version>2</Version>" + ClassDefaults(0, 300, 80, 8) +
                                 ClassDefaults(100, 900, 90, 15) + ClassDefaults(200, 1500, 100, 22) +
                                 "</StemDefaultValues>";
    Read(Settings(Requests("") + defaults));
    // Has to follow ReadXylocalcSettings, which decides whether the file counts as processed; if
    // it does not, this call leaves the rows alone.
    form.ReadStemDefaultValues();
    EXPECT_EQ(form.machine.stemDefaults, T2dIntArray({{0, 300, 80, 8}, {100, 900, 90, 15}, {200, 1500, 100, 22}}));

    // Not processed: nothing is read.
    TChildForm f;
    f.machine.stemDefaults = {{1, 2, 3, 4}};
    HprDocV2 = hpr::v21::BindHarvestedProduction(Document::LoadFromString(Document21("")));
    f.ReadXylocalcSettings();
    f.ReadStemDefaultValues();
    EXPECT_EQ(f.machine.stemDefaults, T2dIntArray({{1, 2, 3, 4}}));

    // A value that is no integer ends the reader with the rows unchanged.
    Read(Settings("<StemDefaultValues>" + ClassDefaults(0, 300, 80, 8) +
                  "<DBHClassDefaults><DBHClassLowerLimit>1x</DBHClassLowerLimit></DBHClassDefaults></StemDefaultValues>"));
    try {
        form.ReadStemDefaultValues();
        ADD_FAILURE() << "no error";
    } catch (const ERunError& e) {
        EXPECT_STREQ(e.what(), "'1x' is not a valid integer value");
    }
    // The first class of the failing document is valid, but the three rows read earlier are still
    // there. Rows are taken over once all of them have been converted.
    EXPECT_EQ(form.machine.stemDefaults.size(), 3u);
}

// ---- settings tree ---------------------------------------------------------------------------

QStringList Texts(const QTreeWidgetItem* item)
{
    // Gives the texts one level down. In this tree attributes, child elements and text are all
    // child items, so one list covers the three.
    QStringList t;
    for (int i = 0; i < item->childCount(); ++i)
        t << item->child(i)->text(0);
    return t;
}

TEST_F(XylocalcSettingsReader, SettingsTree)
{
    // The sample has the three shapes an element can take here: with children, with an attribute
    // and text, and with attributes alone.
    Read(Settings(Requests(StemInfo({"TreeHeight"})) + "<Name lang=\"sv\">Standard</Name><Empty a=\"1\" b=\"2\"/>"));
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 1);
    const QTreeWidgetItem* root = form.TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), "XylocalcSettings");
    EXPECT_TRUE(root->isExpanded());
    // Attribute "version", then the children in document order.
    EXPECT_EQ(Texts(root), QStringList({"version", "ResultRequest", "Name", "Empty"}));
    // An attribute is an item with its name, and its value hangs below as a single child.
    EXPECT_EQ(Texts(root->child(0)), QStringList({"1.2"}));
    EXPECT_FALSE(root->child(1)->isExpanded());
    EXPECT_EQ(Texts(root->child(1)), QStringList({"StemInfo"}));
    EXPECT_EQ(Texts(root->child(1)->child(0)), QStringList({"TreeHeight"}));
    // A text element: its attribute, then its text once.
    EXPECT_EQ(Texts(root->child(2)), QStringList({"lang", "Standard"}));
    EXPECT_EQ(Texts(root->child(2)->child(0)), QStringList({"sv"}));
    EXPECT_EQ(Texts(root->child(3)), QStringList({"a", "b"}));
    EXPECT_EQ(Texts(root->child(3)->child(1)), QStringList({"2"}));
    EXPECT_EQ(root->child(3)->child(1)->child(0)->childCount(), 0);

    // Direct use: an absent node adds nothing; a node goes under its parent.
    form.AddSettingsNode(xml::IXMLNode(), nullptr);
    // The node was null, so the tree still has the one root from the read above.
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);
    const auto doc = Document::LoadFromString("<A><B>text</B></A>");
    form.AddSettingsNode(doc->DocumentElement(), form.TreeView1->topLevelItem(0));
    // The root already has four children, 0 to 3, so the added element is number 4.
    const QTreeWidgetItem* a = form.TreeView1->topLevelItem(0)->child(4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(0), "A");
    EXPECT_EQ(Texts(a), QStringList({"B"}));
    EXPECT_EQ(Texts(a->child(0)), QStringList({"text"}));
}

// ---- missing-result switch --------------------------------------------------------------------

TEST_F(XylocalcSettingsReader, MissingResultSwitchOnlyDisables)
{
    // Every result present: nothing changes, not even a control the form
    // disabled before.
    form.cbInklSI->setEnabled(false);
    // Any value but -1 counts as present, so every result is there and the switch has nothing to
    // turn off. The option disabled above must stay that way, as the switch does not enable
    // either.
    form.machine.bransleIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (auto& slot : form.machine.stamInfoIndex)
        slot = {0, 0};
    form.DisableMissingResultOptions();
    for (QWidget* w : ResultOptions())
        EXPECT_EQ(w->isEnabled(), w != form.cbInklSI) << w->objectName().toStdString();

    struct Case {
        const char* name;
        std::function<void(TMachine&)> drop;
        std::vector<QWidget*> off;
    };
    // Each case takes away one result from a complete set. A single residue quantity turns off all
    // six residue controls, and a single stump quantity all three stump controls.
    const std::vector<Case> cases{
        {"residue energy fresh", [](TMachine& m) { m.bransleIndex[5] = -1; },
         {form.cbInklGrot, form.ComboShpGrotEnhet, form.cbInklGrotskotning, form.ComboShpGrotskotningEnhet,
          form.cbInklGrotKv, form.ComboShpGrotKvEnhet}},
        {"stump dry weight", [](TMachine& m) { m.bransleIndex[6] = -1; },
         {form.cbInklBioStubbe, form.cbInklStubbe, form.ComboShpStubbeEnhet}},
        {"tree height", [](TMachine& m) { m.stamInfoIndex[0][0] = -1; }, {form.cbInklTradhojd}},
        {"dominant height", [](TMachine& m) { m.stamInfoIndex[1][0] = -1; }, {form.cbInklOvreHojd, form.cbInklSI}},
        {"stem joined", [](TMachine& m) { m.stamInfoIndex[3][0] = -1; }, {form.cbInklSammanslagen}},
        {"no top", [](TMachine& m) { m.stamInfoIndex[4][0] = -1; }, {form.cbInklTopplos}},
        {"others and the multi-tree column", [](TMachine& m) {
             // Height to crown, the second column and the corrected DBH have no option that
             // depends on them, so nothing may be disabled.
             m.stamInfoIndex[2][0] = -1;
             m.stamInfoIndex[0][1] = -1;
             m.stamInfoIndex[5] = {-1, -1};
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switch can only turn options off, so those lost in the previous case have to be
        // enabled again by hand.
        for (QWidget* w : ResultOptions())
            w->setEnabled(true);
        // Put back after the case, so that each one starts from complete results and the losses do
        // not add up.
        TMachine saved = form.machine;
        c.drop(form.machine);
        form.DisableMissingResultOptions();
        for (QWidget* w : ResultOptions()) {
            const bool off = std::find(c.off.begin(), c.off.end(), w) != c.off.end();
            EXPECT_EQ(w->isEnabled(), !off) << w->objectName().toStdString();
        }
        form.machine = saved;
    }
}

// ---- through the definitions reader and in schema 4.0 ----------------------------------------

TEST_F(XylocalcSettingsReader, AggregateKeepsTheFirstProcessedFile)
{
    // The stem information is placed first so that the biomass request gets position 1. The second
    // file has it at 0, which would give away a second read.
    Load(Document21(Settings(Requests(StemInfo({"TreeHeight"}) + StemBiomass("Harvested", "Dry weight")) +
                             "<XylocalcSettingsItem>" + Factor("1", "0.5") + "</XylocalcSettingsItem>" +
                             "<StemDefaultValues>" + ClassDefaults(0, 300, 80, 8) + "</StemDefaultValues>")));
    form.ReadDefinitions();
    EXPECT_TRUE(form.machine.Xylocalc);
    EXPECT_EQ(form.machine.bransleIndex[0], 1);
    EXPECT_EQ(form.machine.stamInfoIndex[0], (std::array<int, 2>{0, 0}));
    EXPECT_EQ(form.machine.inhamtArr, std::vector<double>({0.5, -1.0, -1.0}));
    EXPECT_EQ(form.machine.stemDefaults, T2dIntArray({{0, 300, 80, 8}}));
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);

    // A marker value: reading the definitions of further files must not start the machine afresh.
    form.machine.minX = 123;
    Load(Document21(Settings(Requests(StemBiomass("Harvested", "Dry weight")) + "<StemDefaultValues>" +
                             ClassDefaults(5, 5, 5, 5) + "</StemDefaultValues>")));
    form.ReadDefinitions();
    // An unprocessed file read after a processed one must neither clear the flag nor write its
    // line to the log.
    Load(Document21(""));
    form.ReadDefinitions();
    EXPECT_TRUE(form.machine.Xylocalc);
    EXPECT_EQ(form.machine.bransleIndex[0], 1);
    EXPECT_EQ(form.machine.stemDefaults, T2dIntArray({{0, 300, 80, 8}}));
    EXPECT_EQ(form.machine.minX, 123);
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(form.Memo6->lineCount(), 0);
}

TEST_F(XylocalcSettingsReader, SchemaFourDocument)
{
    // Two species groups here against three in the 2.1 document, so the number of factors tells
    // which of the two was read. The first group has no version and the second no info.
    const std::string xml =
        "<HarvestedProduction xmlns=\"urn:example:other-namespace\" version=\"4.0\"><Machine>"
        "<SpeciesGroupDefinition><SpeciesGroupKey>1</SpeciesGroupKey><SpeciesGroupInfo>1</SpeciesGroupInfo>"
        "</SpeciesGroupDefinition>"
        "<SpeciesGroupDefinition><SpeciesGroupKey>2</SpeciesGroupKey><SpeciesGroupVersion>V2</SpeciesGroupVersion>"
        "</SpeciesGroupDefinition>"
        "<ObjectDefinition><ObjectKey>1</ObjectKey>" +
        Settings(Requests(StemBiomass("Harvested", "Energy dry") + StemInfo({"TreeHeight", "NoTop"})) +
                 "<XylocalcSettingsItem>" + Factor("V2", "0.4") + "</XylocalcSettingsItem>" + "<StemDefaultValues>" +
                 ClassDefaults(0, 250, 70, 7) + "</StemDefaultValues>") +
        "</ObjectDefinition></Machine></HarvestedProduction>";
    HprDocV4 = hpr::v40::BindHarvestedProduction(Document::LoadFromString(xml));
    // The 2.1 document holds an unprocessed file: the version decides.
    Load(Document21(""));
    // The version picks the document, so it is set before either read; both documents are loaded
    // at this point.
    form.HprVersion = 4.0f;
    form.ReadXylocalcSettings();
    form.ReadStemDefaultValues();
    EXPECT_TRUE(form.machine.Xylocalc);
    EXPECT_EQ(form.machine.bransleIndex[4], 0);
    // NoTop is second in its request, so it has place 1 in the first column and none in the
    // second.
    EXPECT_EQ(form.machine.stamInfoIndex[4], (std::array<int, 2>{1, -1}));
    EXPECT_EQ(form.machine.inhamtArr, std::vector<double>({-1.0, 0.4}));
    EXPECT_EQ(form.machine.stemDefaults, T2dIntArray({{0, 250, 70, 7}}));

    // A version below 4 goes back to the 2.1 document, which is unprocessed and has three groups.
    // The results of the 4.0 read must be gone from the form.
    form.HprVersion = 3.3f;
    form.ReadXylocalcSettings();
    EXPECT_FALSE(form.machine.Xylocalc);
    EXPECT_EQ(form.machine.inhamtArr.size(), 3u);
}

} // namespace
