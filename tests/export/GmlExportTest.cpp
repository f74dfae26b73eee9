// The GML document: its frame (declaration, comment, root, namespaces),
// the place and its polygon, the observations and the links between them,
// checked with pugixml and with xmllint.
#include "ExportTestSupport.h"

#include "export/GmlExport.h"
#include "widgets/Controls.h"

#include <QLabel>

#include <pugixml.hpp>

#include <map>
#include <set>
#include <string>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Builds an input with nothing missing, whose figures agree with each other, so that a test can
// change one part and put any difference down to that change. Most tests below pass it to
// GmlDocumentBytes, parse the result with Parse and then read single elements. It is returned by
// value, so one test's changes cannot reach another.
TGmlInput FullInput()
{
    TGmlInput in;
    in.areal.areal = 4.5;
    in.areal.berAreal = 4.5;
    in.areal.totAreal = 4.5;
    in.hasExtent = true;
    in.minX = 6700000;
    in.maxX = 6700200;
    in.minY = 500000;
    in.maxY = 500300;
    in.minRT90X = 6701000;
    in.minRT90Y = 1500000;
    in.endDate = QStringLiteral("2020-03-20");
    in.today = QDate(2024, 1, 2);
    in.stemCount = 30;
    in.volumeUnit = QStringLiteral("m3fub");
    in.harvestStems = 30;
    in.harvestVolume = 12.34;
    // The counts and volumes must add up to harvestStems and harvestVolume: 20 + 10 = 30 stems and
    // 8.0 + 4.34 = 12.34. Contorta holds no trees and is there to show that an empty group is
    // neither written nor logged.
    in.harvestSpecies = {{QStringLiteral("Tall"), 20, 8.0}, {QStringLiteral("Gran"), 10, 4.34},
                         {QStringLiteral("Contorta"), 0, 0}};
    in.harvestHgv = 18.25;
    in.upperHeight = 22;
    in.SI = QStringLiteral("T24");
    // The slots are 2 cm diameter classes counted from 0, so slots 10 and 12 are 20 and 24 cm.
    // Their 12 + 18 trees make up the 30 harvested stems.
    in.harvestDistribution.assign(31, 0);
    in.harvestDistribution[10] = 12;
    in.harvestDistribution[12] = 18;
    in.heightCurve = {{20, 17.04}, {24, 19.46}};
    in.h15 = 15.5;
    in.h25 = 20.1;
    in.xylocalc = true;
    in.residueVolume = 33.3;
    TGmlPrognosis p;
    p.unit = QStringLiteral("m3fub");
    // Index 0 is the sum of the other two: 12.3 + 28.8 = 41.1 in volume and 6 + 14 = 20 in basal
    // area. The harvest shares checked later are index 1 divided by index 0, so the three values
    // have to be changed together.
    const double vol[3] = {41.1, 12.3, 28.8}, basal[3] = {20.0, 6.0, 14.0};
    for (int i = 0; i < 3; ++i) {
        p.volume[i] = vol[i];
        p.volumeHa[i] = vol[i] / 4.5;
        p.basal[i] = basal[i];
        p.basalHa[i] = basal[i] / 4.5;
        p.dbh[i] = 200 + i;
        p.dgv[i] = 220 + i;
        p.hgv[i] = 18 + i;
    }
    // The first number is a stem count, and 50 + 20 matches stemsAfter. The other two are
    // percentages that each add up to 100 but differ (71/29 and 70/30), so a test can tell which
    // of them the document used.
    p.species = {{QStringLiteral("Tall"), 50, 71, 70}, {QStringLiteral("Gran"), 20, 29, 30},
                 {QStringLiteral("Contorta"), 0, 0, 0}};
    p.sharesKnown = true;
    p.stemsAfter = 70;
    p.stemsAfterHa = 15.6;
    p.distribution.assign(31, 0);
    p.distribution[10] = 40;
    p.distribution[12] = 30;
    p.thinning = true;
    p.thinningQuotient = QStringLiteral("0.8");
    in.prognosis = p;
    return in;
}

// Keeps the parsed document together with what Collect found in it. Nodes are only handles into
// doc, so they may be used no longer than the TParsed they came from.
struct TParsed {
    pugi::xml_document doc;
    std::set<std::string> ids;
    std::vector<std::string> hrefs;
};

// Walks the elements depth first and reads a node's attributes before its children, so hrefs come
// out in document order. Text, comments and the declaration are passed over.
void Collect(pugi::xml_node n, TParsed& p)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // The insert reports false when the id is already in the set, which turns a repeated id
        // into a test failure in every test that parses a document.
        if (auto a = c.attribute("gml:id"))
            EXPECT_TRUE(p.ids.insert(a.value()).second) << "duplicate id " << a.value();
        if (auto a = c.attribute("xlink:href"))
            p.hrefs.push_back(a.value());
        Collect(c, p);
    }
}

// Fails the calling test if the bytes are not well formed, but still returns a document so that
// the caller can go on. The result lives on the heap because an xml_document cannot be copied.
std::unique_ptr<TParsed> Parse(const QByteArray& bytes)
{
    auto p = std::make_unique<TParsed>();
    // The default flags drop the declaration and the comments. Both are asked for here, since the
    // tests on the harvest comment read it as a node.
    const auto r = p->doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments);
    EXPECT_TRUE(r) << r.description();
    Collect(p->doc, *p);
    return p;
}

// Call after Parse, which has filled both collections. Links are compared with the ids as they
// stand, so an href written with a leading # would count as unresolved.
void ExpectLinksResolve(const TParsed& p)
{
    for (const std::string& h : p.hrefs)
        EXPECT_TRUE(p.ids.count(h)) << "no element with id " << h;
}

class GmlExport : public ExportFixture {};

TEST_F(GmlExport, DocumentFrameDeclarationCommentRootAndNamespaces)
{
    QStringList memo;
    const QByteArray bytes = GmlDocumentBytes(FullInput(), memo);
    // Compared on the raw bytes, because a parser would hide the line breaks and the exact form of
    // the declaration. The two escapes are the UTF-8 encoding of one letter, ö.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--Test att exportera data enligt "
                                 "standarden f\xC3\xB6r data om skog och brukande av skog. Silvanor 2012.-->\n<Dataset "))
        << bytes.left(200).constData();
    auto p = Parse(bytes);
    pugi::xml_node root = p->doc.document_element();
    EXPECT_STREQ(root.name(), "Dataset");
    EXPECT_STREQ(root.attribute("xmlns").value(), kGmlNsSS637009);
    EXPECT_EQ(std::string(root.attribute("xsi:schemaLocation").value()), std::string(kGmlNsSS637009) + " ss637009.xsd");
    EXPECT_STREQ(root.attribute("xmlns:gml").value(), "http://www.opengis.net/gml/3.2");
    EXPECT_STREQ(root.attribute("xmlns:xlink").value(), "http://www.w3.org/1999/xlink");
    EXPECT_STREQ(root.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_STREQ(root.attribute("xmlns:gmd").value(), "http://www.isotc211.org/2005/gmd");
    EXPECT_STREQ(root.attribute("gml:id").value(), "hpr_export");
    // A complete input gives no log lines at all, and the empty Contorta group does not add one.
    EXPECT_TRUE(memo.isEmpty()) << memo.join(u'|').toStdString();

    const QString path = dir.filePath(QStringLiteral("full.xml"));
    WriteExportFile(path, bytes);
    int code = -1;
    // Without a schema argument xmllint checks only that the file is well formed, and with --noout
    // it prints nothing on success. Hence both a zero exit code and empty output are expected.
    const auto out = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &code);
    // The skip comes last so that the checks above have already run on a machine without the tool.
    if (!out)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out->isEmpty()) << out->toStdString();
}

// Runs one input through three reference systems and then without an extent. The same memo is
// passed to all four calls, so the final comparison also shows that the first three left nothing
// in it.
TEST_F(GmlExport, PlacePolygonIsTheExtentRing)
{
    QStringList memo;
    TGmlInput in = FullInput();
    auto p = Parse(GmlDocumentBytes(in, memo));
    pugi::xml_node place = p->doc.document_element().child("Place_Shape");
    EXPECT_STREQ(place.attribute("gml:id").value(), "objekt");
    EXPECT_STREQ(place.child("area").text().get(), "4.5");
    pugi::xml_node poly = place.child("surface").child("gml:Polygon");
    EXPECT_STREQ(poly.attribute("srsName").value(), "http://www.opengis.net/def/crs/EPSG/0/3006");
    std::vector<std::string> pos;
    for (pugi::xml_node n : poly.child("gml:exterior").child("gml:LinearRing").children("gml:pos"))
        pos.push_back(n.text().get());
    // The northing (X) comes first in each position. The ring starts at maxX/minY, goes on through
    // maxX/maxY, minX/maxY and minX/minY, and repeats its first point, as a GML ring has to be
    // closed.
    EXPECT_EQ(pos, (std::vector<std::string>{"6700200 500000", "6700200 500300", "6700000 500300", "6700000 500000",
                                             "6700200 500000"}));

    in.srs = TGmlSrs::RT90;
    // Assigning p destroys the previous document and with it every node taken from it, so poly
    // must be looked up again before it is used.
    p = Parse(GmlDocumentBytes(in, memo));
    poly = p->doc.document_element().child("Place_Shape").child("surface").child("gml:Polygon");
    EXPECT_STREQ(poly.attribute("srsName").value(), "http://www.opengis.net/def/crs/EPSG/0/3021");
    // Only the lower corner is given in RT90. The upper one is that corner plus the size of the
    // extent: 6701000 + (6700200 - 6700000) = 6701200.
    EXPECT_STREQ(poly.child("gml:exterior").child("gml:LinearRing").child("gml:pos").text().get(), "6701200 1500000");

    in.srs = TGmlSrs::Lks92;
    p = Parse(GmlDocumentBytes(in, memo));
    EXPECT_STREQ(p->doc.document_element().child("Place_Shape").child("surface").child("gml:Polygon").attribute("srsName").value(),
                 "http://www.opengis.net/def/crs/EPSG/0/3059");

    // The coordinates are still filled in, so this shows that the flag alone decides whether a
    // polygon is written. Leaving it out is logged once.
    in.hasExtent = false;
    const QByteArray bytes = GmlDocumentBytes(in, memo);
    EXPECT_FALSE(bytes.contains("gml:Polygon"));
    EXPECT_FALSE(bytes.contains("10000000"));
    EXPECT_EQ(memo, QStringList{QString::fromUtf8("Positioner saknas för stammarna; objektets polygon har utelämnats.")});
}

// With useEstimatedArea the place is written as Place_Compartment instead of Place_Shape, and its
// area is totAreal. The remaining Place_Shape is the one for nature care.
TEST_F(GmlExport, CompartmentWithImpedimentAndNatureCare)
{
    TGmlInput in = FullInput();
    in.useEstimatedArea = true;
    in.areal.totAreal = 6;
    in.areal.impAreal = 1;
    in.areal.naturAreal = 0.5;
    QStringList memo;
    auto p = Parse(GmlDocumentBytes(in, memo));
    pugi::xml_node root = p->doc.document_element();
    pugi::xml_node place = root.child("Place_Compartment");
    EXPECT_STREQ(place.child("area").text().get(), "6");
    // The productive part is 6 - 1 - 0.5 = 4.5 of 6 hectares, which gives 0.75.
    EXPECT_STREQ(place.child("dominant").child("LandUseSet").child("landUse").child("LandUse").child("share").text().get(), "0.75");
    EXPECT_STREQ(place.child("divergent").child("LandUseSet").child("landUse").child("LandUse").child("codeTrad").text().get(), "2.0");
    // The impediment is 1 of 6 hectares, 0.1667, written with two decimals.
    EXPECT_STREQ(place.child("divergent").child("LandUseSet").child("landUse").child("LandUse").child("share").text().get(), "0.17");
    // Looked up by id so that the check does not depend on where the element stands. The assertion
    // stops the test here if it is missing, since the lines below would only report empty strings.
    pugi::xml_node nature = root.find_child_by_attribute("Place_Shape", "gml:id", "hänsynsytor");
    ASSERT_TRUE(nature);
    EXPECT_STREQ(nature.child("area").text().get(), "0.5");
    EXPECT_STREQ(nature.child("within").attribute("xlink:href").value(), "objekt");
    ExpectLinksResolve(*p);
}

TEST_F(GmlExport, HarvestSpeciesObservationsAndLinks)
{
    QStringList memo;
    auto p = Parse(GmlDocumentBytes(FullInput(), memo));
    pugi::xml_node root = p->doc.document_element();
    pugi::xml_node ab = root.child("Occasion").child("activity").child("Activity_AB");
    pugi::xml_node harvest = ab.child("harvest").child("Harvest");
    std::vector<std::string> species;
    for (pugi::xml_node s : harvest.children("species"))
        species.push_back(s.text().get());
    EXPECT_EQ(species, (std::vector<std::string>{"11", "12"})); // Contorta has no stems
    // 30 harvested stems out of 30 + 70 before the harvest give 0.3. The area share is basal area,
    // 6 / 20 = 0.3.
    EXPECT_STREQ(harvest.child("shareStems").text().get(), "0.3");
    EXPECT_STREQ(harvest.child("shareArea").text().get(), "0.3");
    // Taken from the prognosis, 12.3 / 41.1 = 0.299. The measured harvest of 12.34 set against the
    // 28.8 left would give 0.3, so this value tells the two sources apart.
    EXPECT_STREQ(harvest.child("shareVolume").text().get(), "0.299");
    EXPECT_STREQ(harvest.child("shareDiameter").text().get(), "0.8");
    EXPECT_STREQ(harvest.child("totalVolume").attribute("uom").value(), "m3fub");

    // The observation after the harvest has the same element name, so the id is needed to pick the
    // right one.
    pugi::xml_node obs044 = root.find_child_by_attribute("Obs_044", "gml:id", "obs_044");
    int entries = 0;
    for (pugi::xml_node e : obs044.child("result").child("Distribution").children("entry")) {
        // Class number n is written as its lower multiple of 2, so the 31 entries run from 0 to 60
        // cm. Empty classes are written too, or the count below would be 2.
        EXPECT_EQ(std::string(e.child("c").text().get()), std::to_string(2 * entries));
        ++entries;
    }
    EXPECT_EQ(entries, 31);
    EXPECT_STREQ(obs044.child("result").child("Distribution").child("uoInterval").text().get(), "cm");

    // child() returns the first element of that name. Here that is the observation of the
    // harvested trees, which stands before its _kvar twin.
    pugi::xml_node a = root.child("Obs_031a");
    EXPECT_STREQ(a.child("result").child("SpeciesDistribution").child("uom").text().get(), "%");
    // The share is by volume: 8.0 / 12.34 = 0.648, written as 0.65. By stems it would be 20 / 30 =
    // 0.67.
    EXPECT_STREQ(a.child("result").child("SpeciesDistribution").child("value").child("SpeciesAmount").child("amount").text().get(), "0.65");
    EXPECT_STREQ(root.child("Obs_031c").child("method").text().get(), "E");
    EXPECT_STREQ(root.child("Obs_028a").child("method").text().get(), "M");
    EXPECT_STREQ(root.child("Obs_032").child("result").text().get(), "11");
    // The residue volume per hectare: 33.3 / 4.5 = 7.4.
    EXPECT_STREQ(root.child("Obs_027b").child("result").text().get(), "7.4");
    // The site index "T24" is split in two: the letter goes to the species of the spec and the
    // number to the result.
    pugi::xml_node si = root.child("Obs_053b");
    EXPECT_STREQ(si.child("object").attribute("xlink:href").value(), "ståndort");
    EXPECT_STREQ(si.child("spec").child("SiteIndexSpec").child("species").text().get(), "T");
    EXPECT_STREQ(si.child("result").text().get(), "24");

    // Links: trees of the harvest, observations of the inventory, in order.
    std::vector<std::string> trees, inventory;
    for (pugi::xml_node t : ab.children("tree"))
        trees.push_back(t.attribute("xlink:href").value());
    EXPECT_EQ(trees, (std::vector<std::string>{"obs_025b", "obs_026a", "obs_026b", "obs_027a", "obs_027b", "obs_028a",
                                               "obs_028b", "obs_031a", "obs_031c", "obs_032", "obs_035", "obs_036",
                                               "obs_039", "obs_040_1", "obs_040_2", "obs_041", "obs_042", "obs_044",
                                               "obs_053b"}));
    // pugixml compares names literally and knows nothing of namespaces, so this path matches
    // although the root declares a default one.
    pugi::xml_node inventoryNode = root.select_node("//Inventory").node();
    for (pugi::xml_node o : inventoryNode.children("observation"))
        inventory.push_back(o.attribute("xlink:href").value());
    // Observations that describe the remaining trees carry the suffix _kvar. Those without it are
    // the same elements that the harvest links to, so removing one affects both lists.
    EXPECT_EQ(inventory, (std::vector<std::string>{"obs_025b_kvar", "obs_026a_kvar", "obs_026b_kvar", "obs_028a_kvar",
                                                   "obs_028b_kvar", "obs_031a_kvar", "obs_031c_kvar", "obs_032_kvar",
                                                   "obs_035_kvar", "obs_036", "obs_039", "obs_040_1", "obs_040_2",
                                                   "obs_041_kvar", "obs_042_kvar", "obs_044_kvar", "obs_053b"}));
    // The methodology has to follow all the observations, so a new link must be added before it.
    EXPECT_STREQ(inventoryNode.last_child().name(), "methodology");
    ExpectLinksResolve(*p);
}

// Takes away the results one by one and checks three things for them: the element is gone, no link
// still points to it, and the log says why. The document must remain well formed throughout.
TEST_F(GmlExport, MissingResultsAreLeftOutAndLogged)
{
    TGmlInput in = FullInput();
    in.areal = TAreal{};
    in.prognosis.reset();
    // One point is left, too few to draw a curve through.
    in.heightCurve.resize(1);
    in.h15.reset();
    in.SI.clear();
    in.upperHeight.reset();
    in.harvestSpecies = {{QStringLiteral("Pine"), 30, 12.34}};
    QStringList memo;
    const QByteArray bytes = GmlDocumentBytes(in, memo);
    // With an area of zero, a value per hectare would be a division by zero and print as infinity
    // or not-a-number. The closing < ties the search to element text, so ordinary words containing
    // these letters do not match.
    for (const char* bad : {">inf<", ">-inf<", ">nan<", "INF<", "NaN<", " inf<", " nan<"})
        EXPECT_FALSE(bytes.contains(bad)) << bad;
    auto p = Parse(bytes);
    pugi::xml_node root = p->doc.document_element();
    // Obs_027b and Obs_028b are values per hectare and go with the area, while the total in
    // Obs_027a needs no area and stays.
    EXPECT_FALSE(root.child("Obs_027b"));
    EXPECT_TRUE(root.child("Obs_027a"));
    EXPECT_FALSE(root.child("Obs_028b"));
    EXPECT_FALSE(root.child("Obs_039"));
    EXPECT_FALSE(root.child("Obs_053b"));
    EXPECT_TRUE(memo.contains(QString::fromUtf8("Ingen areal beräknad/angiven.")));
    EXPECT_TRUE(memo.contains(QString::fromUtf8("SI är ej beräknad då ålder inte är angiven.")));
    EXPECT_TRUE(memo.contains(QString::fromUtf8("Kunde inte lokalisera H15 och H25 för uttagna träd.")));
    EXPECT_TRUE(memo.contains(QString::fromUtf8("Kunde inte lokalisera volym för kvarvarande träd.")));
    // No species code: no species, the comment counts them, distributions
    // hold only uom, the log names the species once.
    pugi::xml_node harvest = root.select_node("//Harvest").node();
    EXPECT_FALSE(harvest.child("species"));
    EXPECT_EQ(std::string(harvest.first_child().value()), "0 av 1 trädslag har kunnat identifieras med trädslagskod");
    EXPECT_FALSE(root.child("Obs_031a").child("result").child("SpeciesDistribution").child("value"));
    // The name is looked up in several places while the document is built, yet it may give only
    // one log line. The quotes are part of the search, as the log quotes the name.
    EXPECT_EQ(memo.filter(QStringLiteral("\"Pine\"")).size(), 1) << memo.join(u'|').toStdString();
    ExpectLinksResolve(*p);
    for (const std::string& h : p->hrefs)
        EXPECT_NE(h, "obs_027b");
}

// A window filled by hand: Swedish and English windows write the same
// document; per-hectare and percent options change nothing.
TEST_F(GmlExport, WindowLanguageAndDisplayOptionsDoNotChangeTheDocument)
{
    // The species get the keys 1 and 2 in the order they are added, and AddStem refers to them by
    // key.
    AddSpecies(QStringLiteral("Tall"));
    AddSpecies(QStringLiteral("Gran"));
    // Ten stems alternate between the two species, five each, with diameters from 180 to 360 and
    // volumes from 0.1 to 1.0.
    for (int i = 0; i < 10; ++i) {
        TStem& s = AddStem(1 + i % 2, 180 + 20 * i, 15 + i);
        s.m3sub = 0.1 * (i + 1);
    }
    form->machine.minX = 6700000;
    form->machine.maxX = 6700100;
    form->machine.minY = 500000;
    form->machine.maxY = 500100;
    form->machine.areal.areal = 2;
    form->ComboUttEnhet->setItems({QStringLiteral("m3fub"), QStringLiteral("m3fpb")});
    form->ComboUttEnhet->setItemIndex(0);
    form->lblEdGmlName->setText(QStringLiteral("gml"));
    form->btnExporteraGml->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->Label16->isHidden());
    const QString path = Out(QStringLiteral("gml"), QStringLiteral("gml.xml"));
    // Read before the second click, because both exports go to the same path.
    const QByteArray swedish = ReadAll(path);
    ASSERT_FALSE(swedish.isEmpty());
    const QStringList swedishMemo = form->Memo7->lines();

    form->ChildSwedish = false;
    form->ApplyLanguage();
    form->cbUttHa->setChecked(true);
    form->cbUttProcent->setChecked(true);
    form->cbGrotHa->setChecked(true);
    form->btnExporteraGml->click();
    // Compared byte for byte, so a translated word, another decimal sign or a value shown per
    // hectare or in percent would be noticed.
    EXPECT_EQ(ReadAll(path), swedish);
    EXPECT_EQ(form->Memo7->lines(), swedishMemo);

    auto p = Parse(swedish);
    pugi::xml_node root = p->doc.document_element();
    // Ten stems on the 2 hectares set above give 5 per hectare.
    EXPECT_STREQ(root.child("Obs_028a").child("result").text().get(), "10");
    EXPECT_STREQ(root.child("Obs_028b").child("result").text().get(), "5");
    std::vector<std::string> species;
    for (pugi::xml_node s : root.select_node("//Harvest").node().children("species"))
        species.push_back(s.text().get());
    EXPECT_EQ(species, (std::vector<std::string>{"11", "12"}));
    ExpectLinksResolve(*p);
}

} // namespace

// Norwegian and Danish spellings read as their Swedish twins, so birch is
// never lost; a name of none of the codes is left out as before and named
// once in the log when it holds trees.
TEST_F(GmlExport, NorwegianSpeciesAreCodedAndOthersAreNamed)
{
    // Case does not matter, ø counts as ö, and the name may be part of a longer one, as in
    // TØRRGRAN. An empty code means that the name is not recognised.
    const struct {
        const char* name;
        const char* code;
    } codes[] = {{"BJØRK", "31"}, {"bjørk", "31"}, {"GRAN", "12"}, {"TØRRGRAN", "12"}, {"Tall", "11"},
                 {"Bjork", "31"}, {"FURU", ""},    {"LAUV", ""}};
    for (const auto& c : codes)
        EXPECT_EQ(GmlSpeciesCode(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;

    // The groups add up to the new totals: 100 + 36 = 136 stems and 7.6 + 2.4 = 10.0 in volume.
    // FURU has no code, but no trees either.
    TGmlInput in = FullInput();
    in.harvestStems = 136;
    in.harvestVolume = 10.0;
    in.harvestSpecies = {{QStringLiteral("GRAN"), 100, 7.6},
                         {QString::fromUtf8("BJØRK"), 36, 2.4},
                         {QStringLiteral("FURU"), 0, 0}};
    in.prognosis->species = {{QStringLiteral("GRAN"), 50, 71, 70},
                             {QString::fromUtf8("BJØRK"), 20, 29, 30},
                             {QStringLiteral("FURU"), 0, 0, 0}};
    QStringList memo;
    auto p = Parse(GmlDocumentBytes(in, memo));
    pugi::xml_node root = p->doc.document_element();
    auto speciesOf = [](pugi::xml_node harvest) {
        std::vector<std::string> species;
        for (pugi::xml_node s : harvest.children("species"))
            species.push_back(s.text().get());
        return species;
    };
    EXPECT_EQ(speciesOf(root.select_node("//Harvest").node()), (std::vector<std::string>{"12", "31"}));
    for (const char* obs : {"Obs_031a", "Obs_031c"}) {
        std::map<std::string, double> shares;
        double sum = 0;
        pugi::xml_node o = root.find_child_by_attribute(obs, "gml:id", (std::string(obs) == "Obs_031a" ? "obs_031a" : "obs_031c"));
        for (pugi::xml_node v : o.child("result").child("SpeciesDistribution").children("value")) {
            const double a = v.child("SpeciesAmount").child("amount").text().as_double();
            // Adds rather than assigns, so that two groups with the same code would be counted
            // together.
            shares[v.child("SpeciesAmount").child("species").text().get()] += a;
            sum += a;
        }
        // The shares are rounded when written, so their sum may miss 1 slightly. A species left
        // out would miss it by far more.
        EXPECT_NEAR(sum, 1.0, 0.0015) << obs;
        EXPECT_GT(shares["31"], 0.2) << obs;
    }
    // Birch by volume: 2.4 / 10.0 = 0.24.
    EXPECT_NEAR(root.child("Obs_031a").select_node(".//SpeciesAmount[species='31']/amount").node().text().as_double(), 0.24, 1e-9);
    std::vector<std::string> remaining;
    for (pugi::xml_node v : root.find_child_by_attribute("Obs_031a", "gml:id", "obs_031a_kvar").child("result").child("SpeciesDistribution").children("value"))
        remaining.push_back(std::string(v.child("SpeciesAmount").child("species").text().get()) + "=" +
                            v.child("SpeciesAmount").child("amount").text().get());
    // These are the last number of each prognosis group, not the 71 and 29 before it.
    EXPECT_EQ(remaining, (std::vector<std::string>{"12=70", "31=30"}));
    EXPECT_TRUE(memo.filter(QStringLiteral("FURU")).isEmpty()) << "a species without trees is not named";
    EXPECT_TRUE(memo.filter(QString::fromUtf8("BJØRK")).isEmpty());
    ExpectLinksResolve(*p);

    // A broadleaf group of another name: left out, counted in the comment, named once.
    in.harvestStems = 140;
    // Four more stems bring the sum to the 140 set above. The list now has four groups, but the
    // comment says 3, as FURU without trees is not counted.
    in.harvestSpecies.push_back({QStringLiteral("LAUV"), 4, 0.2});
    memo.clear();
    p = Parse(GmlDocumentBytes(in, memo));
    // The old root belonged to the document that was just replaced.
    root = p->doc.document_element();
    pugi::xml_node harvest = root.select_node("//Harvest").node();
    EXPECT_EQ(speciesOf(harvest), (std::vector<std::string>{"12", "31"}));
    bool told = false;
    // Searches all the children, so the check does not depend on where in the harvest the comment
    // stands.
    for (pugi::xml_node c = harvest.first_child(); c; c = c.next_sibling())
        told = told || (c.type() == pugi::node_comment && std::string(c.value()) == "2 av 3 trädslag har kunnat identifieras med trädslagskod");
    EXPECT_TRUE(told);
    EXPECT_EQ(memo.filter(QStringLiteral("\"LAUV\"")).size(), 1) << memo.join(u'|').toStdString();
}
