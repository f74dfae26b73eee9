// The stem reader: stems, felling order, logs, positions, extensions,
// diameter vectors and the module's results, on small documents written
// here and on the real harvester files.
#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "core/MachineJson.h"
#include "core/StemReaderBase.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QString>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace stemlyx;

namespace {

// ---- documents --------------------------------------------------------------------

std::string Hpr(const std::string& stems)
{
    // The document has a single Machine, which is why StemCount can ask machine 0 for the number
    // of stems.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"3.0\"><Machine>" +
           stems + "</Machine></HarvestedProduction>";
}

std::string Pos(const std::string& receiver, const std::string& lat, const std::string& lon,
                const std::string& alt = "0")
{
    // The receiverPosition text decides whether the reader takes the item as base or crane tip. An
    // empty alt still writes an Altitude element, just without text, which differs from leaving
    // the element out.
    return "<StemCoordinates receiverPosition=\"" + receiver + "\" coordinateReferenceSystem=\"WGS84\"><Latitude>" +
           lat + "</Latitude><Longitude>" + lon + "</Longitude><Altitude>" + alt + "</Altitude></StemCoordinates>";
}

std::string Base(const std::string& lat, const std::string& lon)
{
    return Pos("Base machine position", lat, lon);
}

std::string Crane(const std::string& lat, const std::string& lon)
{
    return Pos("Crane tip position when felling the tree", lat, lon);
}

// The measurement category defaults to "Machine", the one whose volumes the reader takes; the log
// test passes "Operator" to get an item that must be passed over.
std::string Vol(const std::string& category, const std::string& value, const std::string& measurement = "Machine")
{
    return "<LogVolume logVolumeCategory=\"" + category + "\" logMeasurementCategory=\"" + measurement + "\">" + value +
           "</LogVolume>";
}

std::string Dia(const std::string& category, int value)
{
    return "<LogDiameter logDiameterCategory=\"" + category + "\">" + std::to_string(value) + "</LogDiameter>";
}

std::string Log(int key, int length, const std::string& volumes, const std::string& diameters = "",
                const std::string& ext = "")
{
    // An empty ext writes no Extension element at all. Volumes come before the extension and
    // diameters sit inside LogMeasurement, ahead of the length.
    return "<Log><LogKey>" + std::to_string(key) + "</LogKey><ProductKey>7</ProductKey>" + volumes +
           (ext.empty() ? "" : "<Extension>" + ext + "</Extension>") +
           "<LogMeasurement logMeasurementCategory=\"Machine\">" + diameters + "<LogLength>" + std::to_string(length) +
           "</LogLength></LogMeasurement></Log>";
}

std::string SimpleLog(int key, int length = 400, const std::string& sob = "0.1", const std::string& sub = "0.09")
{
    // The single diameter, 150 at the top over bark, is what the stem later reports as diamLastCut
    // when this log is its last.
    return Log(key, length, Vol("m3sob", sob) + Vol("m3sub", sub), Dia("Top ob", 150));
}

// A stem element: positions, further children (extension, boom data, ...)
// and the body of its category.
std::string Stem(long long key, const std::string& category, const std::string& positions,
                 const std::string& extra, const std::string& body)
{
    // An empty or unknown category falls through to MultiTreeFelledStem. That matches the reader,
    // which takes such stems as multi-tree felled ones, so the element written here is the one it
    // looks in.
    std::string tag = category == "SingleTreeProcessing"  ? "SingleTreeProcessedStem"
                      : category == "MultiTreeProcessing" ? "MultiTreeProcessedStem"
                      : category == "SingleTreeFelling"   ? "SingleTreeFelledStem"
                                                          : "MultiTreeFelledStem";
    // StemNumber repeats the key, and the species group key is 1, the one the fixture's
    // SpeciesGroup registers. Positions are written before the extra children and the category's
    // body comes last.
    return "<Stem><StemKey>" + std::to_string(key) +
           "</StemKey><ObjectKey>5</ObjectKey><SpeciesGroupKey>1</SpeciesGroupKey><StemNumber>" +
           std::to_string(key) + "</StemNumber><ProcessingCategory>" + category + "</ProcessingCategory>" + positions +
           extra + "<" + tag + ">" + body + "</" + tag + "></Stem>";
}

// The DBH and the reference diameter differ, 200 against 210, so a test can tell which of the two
// a correction has changed. The height 130 equals the breast height most tests give the species
// group.
const std::string kRefDiam = "<DBH>200</DBH><ReferenceDiameter referenceDiameterHeight=\"130\">210</ReferenceDiameter>";

std::string Processed(long long key, const std::string& logs, const std::string& extra = "",
                      const std::string& positions = "")
{
    return Stem(key, "SingleTreeProcessing", positions, extra, kRefDiam + logs);
}

std::string MultiProcessed(long long key, const std::string& logs, const std::string& extra = "",
                           const std::string& positions = "")
{
    // The bunch key goes ahead of the diameters, as the multi-tree element has it; apart from that
    // the body is the same as for a single-tree stem.
    return Stem(key, "MultiTreeProcessing", positions, extra, "<StemBunchKey>1</StemBunchKey>" + kRefDiam + logs);
}

// The body can be replaced as a whole, which the multi-tree tests use to give other diameters and
// stem volumes. Felled stems carry no logs.
std::string Felled(long long key, const std::string& category = "SingleTreeFelling", const std::string& extra = "",
                   const std::string& positions = "", const std::string& body = kRefDiam)
{
    return Stem(key, category, positions, extra, body);
}

std::string Ext(const std::string& inner)
{
    return "<Extension>" + inner + "</Extension>";
}

// Results of the calculation module: a "StemInfo" with these children.
std::string StemInfo(const std::string& children)
{
    // The reader finds most of these children by their position, so the order in which a test
    // writes them has to agree with the numbers it gives InfoPositions.
    return "<XylocalcResults><StemInfo>" + children + "</StemInfo></XylocalcResults>";
}

// Must agree with the reader's namespace of the harvester maker.
const std::string kMakerNs = "urn:harvester-maker:stanford2010:extension";

// ---- fixture ----------------------------------------------------------------------

class ReadStemsTest : public ::testing::Test {
protected:
    // Switches such as AggregateReading and ParseDiameterVector are global, so they are reset
    // before the window is made and a test starts from the defaults whatever ran before it.
    void SetUp() override
    {
        ResetAppState();
        form = std::make_unique<TChildForm>();
    }
    // The window goes first, then the global document it reads from, and last the application
    // state, so nothing is taken away while the window still exists.
    void TearDown() override
    {
        form.reset();
        ReleaseHprDocuments();
        ResetAppState();
    }

    void Load(const std::string& xml)
    {
        // The fixture holds on to the document because the reader changes texts in it, and DocText
        // looks at those changes afterwards. HprDocV2 is the global binding through which
        // ReadStems reaches the stems.
        doc = xml::Document::LoadFromString(xml);
        HprDocV2 = hpr::v21::BindHarvestedProduction(doc);
    }

    int StemCount() { return HprDocV2.Get_Machine()[0].Get_Stem().Count(); }

    // The range is inclusive at both ends, hence the -1: three stems are read as 0 to 2.
    void ReadInto(TMachine& target) { form->ReadStems(target, 0, StemCount() - 1); }

    // Loads the stems and reads them into the window's own machine. Positions and species groups
    // must be set before this call, since the reader uses them while it goes. Keys stay known to
    // the window afterwards, so a second call in the same test needs new ones.
    TMachine& Read(const std::string& stems)
    {
        Load(Hpr(stems));
        ReadInto(form->machine);
        return form->machine;
    }

    // The module's stem-information positions for single-tree stems
    // (column 0) and multi-tree and felled stems (column 1).
    void InfoPositions(int slot, int single, int multi)
    {
        // The slot picks the kind of value and the number is its child position under StemInfo,
        // counted from 0. Tests pass -1 for a group of stems that has no such value.
        form->machine.stamInfoIndex[static_cast<size_t>(slot)] = {single, multi};
    }

    // One species group (key 1) with breast height dbhHeight.
    void SpeciesGroup(int dbhHeight)
    {
        // The definition gives the breast height and the dictionary leads from key 1 to index 0 in
        // the list. Both are needed: a DBH correction for a stem whose group is not registered
        // makes the reading fail.
        TSpGrDef def;
        def.dbhHeight = dbhHeight;
        def.spGrKeyArr = {1};
        form->machine.spGrDef = {def};
        form->spGrIndexDict.insert(1, 0);
    }

    // Texts of an element, found by an XPath in the loaded document.
    std::string DocText(const char* xpath) { return doc->Dom().select_node(xpath).node().child_value(); }

    // Declaration order matters here. Members are destroyed from the last to the first, so the
    // window goes before the message scope, and the scope before the recorder it refers to.
    TRecordingMessages messages;
    TScopedMessages scoped{messages};
    std::unique_ptr<TChildForm> form;
    xml::DocPtr doc;
};

// ---- real files -------------------------------------------------------------------

// What the stems of a file give, walked directly in its XML.
struct FileExpectation {
    // Keys are kept in file order, one list for each of the machine's two stem lists.
    // orderIsFelled has one entry for each distinct stem, and logCounts runs parallel to
    // processedKeys.
    std::vector<long long> processedKeys, felledKeys;
    std::vector<bool> orderIsFelled;
    std::vector<size_t> logCounts;
    double processedSob = 0, processedSub = 0, felledSob = 0, felledSub = 0;
    int positioned = 0, processedWithoutPosition = 0;
};

bool IsZeroPosition(pugi::xml_node item)
{
    const char* lat = item.child_value("Latitude");
    // Both coordinates must be below one degree: 0.5 and 0.2 make a zero position, 4.5 and 9.8 do
    // not. An empty latitude is not one either; Expect tests for that on its own.
    return *lat && std::atof(lat) < 1.0 && std::atof(item.child_value("Longitude")) < 1.0;
}

// Of several base items the last one wins, since each overwrites the one before. Without a base
// item the first item of whatever kind serves: a stem with only a crane tip at 62.0 has its base
// there too.
pugi::xml_node BaseItem(pugi::xml_node stem)
{
    pugi::xml_node base, first;
    for (pugi::xml_node c : stem.children("StemCoordinates")) {
        if (!first)
            first = c;
        if (std::string(c.attribute("receiverPosition").value()) == "Base machine position")
            base = c;
    }
    return base ? base : first;
}

// Builds the expected figures with pugixml alone, without the reader's classes, so an error in the
// reader cannot show up on both sides of a comparison. The choices below have to follow the same
// rules as the reader: duplicates, base item, categories and volumes.
FileExpectation Expect(const std::string& path)
{
    pugi::xml_document d;
    EXPECT_TRUE(d.load_file(path.c_str()));
    FileExpectation e;
    std::set<long long> seen;
    const pugi::xml_node machine = d.child("HarvestedProduction").child("Machine");
    for (pugi::xml_node s : machine.children("Stem")) {
        // Module results can correct DBH, supply volumes and join stems. This walk knows none of
        // that, so its sums and counts hold for files without such results.
        EXPECT_FALSE(s.child("Extension").child("XylocalcResults")) << "no module results expected";
        const long long key = std::atoll(s.child_value("StemKey"));
        // A key seen before is skipped whole, as the reader drops it, before it can add to the
        // order, the counts or the volumes.
        if (!seen.insert(key).second)
            continue;
        const std::string cat = s.child_value("ProcessingCategory");
        // Everything that is not one of these two categories counts as felled, an empty category
        // included.
        const bool processed = cat == "SingleTreeProcessing" || cat == "MultiTreeProcessing";
        const pugi::xml_node base = BaseItem(s);
        const bool hasPosition = base && *base.child_value("Latitude") && !IsZeroPosition(base);
        e.orderIsFelled.push_back(!processed);
        if (hasPosition)
            ++e.positioned;
        if (processed) {
            e.processedKeys.push_back(key);
            if (!hasPosition)
                ++e.processedWithoutPosition;
            const pugi::xml_node body =
                s.child(cat == "SingleTreeProcessing" ? "SingleTreeProcessedStem" : "MultiTreeProcessedStem");
            size_t logs = 0;
            for (pugi::xml_node log : body.children("Log")) {
                ++logs;
                // Both start at 0 for each log and a later matching item overwrites an earlier
                // one. Volumes of 0.25 and 0.30 in one log therefore add 0.30, not 0.55.
                double sob = 0, sub = 0;
                for (pugi::xml_node v : log.children("LogVolume")) {
                    if (std::string(v.attribute("logMeasurementCategory").value()) != "Machine")
                        continue;
                    const std::string vc = v.attribute("logVolumeCategory").value();
                    // The plain and the estimated category feed the same value, so a file may use
                    // either name.
                    if (vc == "m3sob" || vc == "m3sobEstimated")
                        sob = std::atof(v.child_value());
                    if (vc == "m3sub" || vc == "m3subEstimated")
                        sub = std::atof(v.child_value());
                }
                e.processedSob += sob;
                e.processedSub += sub;
            }
            e.logCounts.push_back(logs);
        } else {
            e.felledKeys.push_back(key);
            // The same fallback as for the written stems: a felled category other than
            // SingleTreeFelling has its values in the multi-tree element.
            const pugi::xml_node body = s.child(cat == "SingleTreeFelling" ? "SingleTreeFelledStem" : "MultiTreeFelledStem");
            for (pugi::xml_node v : body.children("StemVolume")) {
                const std::string vc = v.attribute("stemVolumeCategory").value();
                // For felled stems the estimated categories count and a plain m3sob does not.
                if (vc == "m3sobEstimated")
                    e.felledSob += std::atof(v.child_value());
                if (vc == "m3subEstimated")
                    e.felledSub += std::atof(v.child_value());
            }
        }
    }
    return e;
}

// SWEREF 99 TM and RT 90 extents of Scandinavia (northing, easting).
bool InsideScandinavia(const TStemCoord& c)
{
    // X is the northing and Y the easting. Swapped axes fail at once, since no easting here
    // reaches 6100000. RT 90 eastings are centred on 1500000 and SWEREF 99 TM ones on 500000,
    // which is why the two systems need different ranges.
    return c.SW99X > 6100000 && c.SW99X < 7800000 && c.SW99Y > -150000 && c.SW99Y < 1200000 && c.RT90X > 6100000 &&
           c.RT90X < 7800000 && c.RT90Y > 1000000 && c.RT90Y < 2000000;
}

class ReadStemsRealFile : public ReadStemsTest, public ::testing::WithParamInterface<const char*> {};

// Compares one real file, read by the reader, with the figures Expect takes from the XML. First
// come the list sizes and the felling order, then values stem by stem, and last the totals, the
// missing positions and the extent.
TEST_P(ReadStemsRealFile, ReadsEveryStemLogVolumeAndPosition)
{
    const std::string path = std::string(STEMLYX_TEST_DATA) + "/" + GetParam();
    const FileExpectation e = Expect(path);
    // With no stems expected, the loops below would have nothing to compare and the test would
    // pass without having checked anything.
    ASSERT_FALSE(e.orderIsFelled.empty());
    // This load goes around the fixture's Load, so doc stays null and DocText cannot be used in
    // this test.
    HprDocV2 = hpr::v21::LoadHarvestedProduction(QString::fromStdString(path));
    TMachine& m = form->machine;
    ReadInto(m);

    // The sizes are asserted, not just expected, because the loops below index the expected lists
    // with the positions of the stems that were read.
    ASSERT_EQ(m.stem.size(), e.processedKeys.size());
    ASSERT_EQ(m.felledStem.size(), e.felledKeys.size());
    ASSERT_EQ(m.stemNumArr.size(), e.orderIsFelled.size());
    // Two counters walk the two stem lists while the order is followed. For processed, felled,
    // processed the entries must be 0, FelledEntry(0) and 1, so each list is numbered without
    // gaps.
    size_t p = 0, f = 0;
    for (size_t i = 0; i < m.stemNumArr.size(); ++i) {
        const int entry = m.stemNumArr[i];
        ASSERT_EQ(IsFelledEntry(entry), e.orderIsFelled[i]) << "felling order entry " << i;
        if (IsFelledEntry(entry))
            EXPECT_EQ(FelledIndex(entry), static_cast<int>(f++));
        else
            EXPECT_EQ(entry, static_cast<int>(p++));
    }

    double sob = 0, sub = 0, felledSob = 0, felledSub = 0;
    int positioned = 0;
    for (size_t i = 0; i < m.stem.size(); ++i) {
        const TStem& s = m.stem[i];
        EXPECT_EQ(s.stemKey, e.processedKeys[i]);
        EXPECT_FALSE(s.felled);
        EXPECT_EQ(s.log.size(), e.logCounts[i]) << "stem " << s.stemKey;
        double logSob = 0;
        for (const TLog& l : s.log)
            logSob += l.m3sob;
        // The stem's volume is the sum over its logs, which holds here because no module estimate
        // has replaced it.
        EXPECT_NEAR(s.m3sob, logSob, 1e-12);
        sob += s.m3sob;
        sub += s.m3sub;
        // -1 says that the DBH was not corrected; a corrected stem keeps its measured value here.
        EXPECT_EQ(s.oldDbh, -1);
        // A northing of 0 marks a stem without a position, as nothing is projected for it.
        if (s.stemCoord.SW99X > 0) {
            ++positioned;
            EXPECT_TRUE(InsideScandinavia(s.stemCoord)) << "stem " << s.stemKey;
        }
    }
    for (size_t i = 0; i < m.felledStem.size(); ++i) {
        const TStem& s = m.felledStem[i];
        EXPECT_EQ(s.stemKey, e.felledKeys[i]);
        EXPECT_TRUE(s.felled);
        EXPECT_TRUE(s.log.empty());
        felledSob += s.m3sob;
        felledSub += s.m3sub;
        if (s.stemCoord.SW99X > 0) {
            ++positioned;
            EXPECT_TRUE(InsideScandinavia(s.stemCoord)) << "felled stem " << s.stemKey;
        }
    }
    EXPECT_NEAR(sob, e.processedSob, 1e-9);
    EXPECT_NEAR(sub, e.processedSub, 1e-9);
    EXPECT_NEAR(felledSob, e.felledSob, 1e-9);
    EXPECT_NEAR(felledSub, e.felledSub, 1e-9);
    EXPECT_EQ(positioned, e.positioned);
    // Missing positions are counted for processed stems alone, single-tree ones in slot 0 and
    // multi-tree ones in slot 1. A felled stem without a position adds to neither.
    EXPECT_EQ(m.missingCoord[0] + m.missingCoord[1], e.processedWithoutPosition);

    // The extent is that of the stems' own base positions.
    if (positioned > 0) {
        // The minimums start far above any coordinate in the region and the maximums at 0, so the
        // first positioned stem sets all four.
        double maxX = 0, minX = 1e9, maxY = 0, minY = 1e9;
        for (const auto* list : {&m.stem, &m.felledStem})
            for (const TStem& s : *list)
                if (s.stemCoord.SW99X > 0) {
                    maxX = std::max(maxX, s.stemCoord.SW99X);
                    minX = std::min(minX, s.stemCoord.SW99X);
                    maxY = std::max(maxY, s.stemCoord.SW99Y);
                    minY = std::min(minY, s.stemCoord.SW99Y);
                }
        // The machine keeps whole metres while the stems keep fractions. Rounding the largest
        // value gives the same as the largest of the rounded ones, so it does not matter when the
        // reader rounds.
        EXPECT_EQ(m.maxX, Round(maxX));
        EXPECT_EQ(m.minX, Round(minX));
        EXPECT_EQ(m.maxY, Round(maxY));
        EXPECT_EQ(m.minY, Round(minY));
    }
    // The check box for including felled stems is usable only when the file has some.
    EXPECT_EQ(form->cbInklFalldaStamordn->isEnabled(), !e.felledKeys.empty());
}

INSTANTIATE_TEST_SUITE_P(ReadStemsFiles, ReadStemsRealFile,
                         ::testing::Values("HPR_V0201_SampleA_0310_20170309.hpr",
                                           "HPR_V0300_SampleB_020125_20210211.hpr",
                                           "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"));

// ---- frame: felling order, keys, categories, errors ---------------------------------

TEST_F(ReadStemsTest, FellingOrderAppendsAndSkipsKeysAlreadyRead)
{
    SpeciesGroup(130);
    InfoPositions(5, 0, 0);
    // Felled stems live in a list of their own, yet share the one order. Stem 3 is therefore
    // processed index 1 although it is third in the file, and the felled stem between them has
    // felled index 0.
    TMachine& m = Read(Processed(1, SimpleLog(1)) + Felled(2) +
                       Processed(3, SimpleLog(1), Ext(StemInfo("<DBHCorrected>215</DBHCorrected>"))));
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, FelledEntry(0), 1}));
    EXPECT_TRUE(form->cbInklFalldaStamordn->isEnabled());
    const int lines = form->Memo6->lineCount();
    ASSERT_EQ(lines, 2); // an empty line and the DBH line

    // The same document again: every key is known, and the log says so once.
    ReadInto(m);
    EXPECT_EQ(m.stem.size(), 2u);
    EXPECT_EQ(m.felledStem.size(), 1u);
    EXPECT_EQ(m.stemNumArr.size(), 3u);
    ASSERT_EQ(form->Memo6->lineCount(), lines + 1);
    // The count covers both kinds: two processed stems and one felled make 3. The line takes the
    // place of the DBH report, which does not come again because the dropped stems are not
    // corrected a second time.
    EXPECT_TRUE(form->Memo6->line(lines).startsWith(QStringLiteral("3 st"))) << form->Memo6->line(lines).toStdString();
    EXPECT_TRUE(form->Memo6->line(lines).contains(QStringLiteral("StemKey")));

    // A target with 2 processed stems and 1 felled: the order continues.
    Load(Hpr(Processed(10, SimpleLog(1)) + Felled(11) + Processed(12, SimpleLog(1))));
    // The known keys belong to the window and not to the target, so this document uses 10 to 12;
    // keys 1 to 3 would be dropped even though the target is new.
    TMachine target;
    target.stem.resize(2);
    target.felledStem.resize(1);
    target.stemNumArr = {0, 1, FelledEntry(0)};
    ReadInto(target);
    // New indexes go on from the sizes of the target's lists: two processed stems are there, so
    // the next ones get 2 and 3, and the new felled stem gets 1. The old entries keep their places
    // at the front.
    EXPECT_EQ(target.stemNumArr, (std::vector<int>{0, 1, FelledEntry(0), 2, FelledEntry(1), 3}));
    EXPECT_EQ(target.stem[2].stemKey, 10);
    EXPECT_EQ(target.felledStem[1].stemKey, 11);
    EXPECT_EQ(target.stem[3].stemKey, 12);
}

// Two stems share one body under the categories MultiTreeFelling and none at all, and must come
// out alike. The last m3sob of 0.9 in that body is there to be ignored, because felled stems take
// the estimated volumes.
TEST_F(ReadStemsTest, FelledCategoriesChooseTheirBody)
{
    const std::string multiBody = "<StemBunchKey>4</StemBunchKey><DBH>90</DBH>"
                                  "<ReferenceDiameter referenceDiameterHeight=\"80\">95</ReferenceDiameter>"
                                  "<StemVolume stemVolumeCategory=\"m3sobEstimated\">0.05</StemVolume>"
                                  "<StemVolume stemVolumeCategory=\"m3subEstimated\">0.04</StemVolume>"
                                  "<StemVolume stemVolumeCategory=\"m3sob\">0.9</StemVolume>";
    TMachine& m = Read(Felled(1, "SingleTreeFelling") + Felled(2, "MultiTreeFelling", "", "", multiBody) +
                       Felled(3, "", "", "", multiBody) + Felled(4, "Something", "", "", "<ReferenceDiameter/>"));
    ASSERT_EQ(m.felledStem.size(), 4u);
    EXPECT_TRUE(m.stem.empty());
    EXPECT_TRUE(form->cbInklFalldaStamordn->isEnabled());
    EXPECT_FALSE(m.felledStem[0].mth);
    EXPECT_EQ(m.felledStem[0].dbh, 200);
    EXPECT_EQ(m.felledStem[0].refDiam, 210);
    for (size_t i : {1u, 2u}) {
        const TStem& s = m.felledStem[i];
        EXPECT_TRUE(s.mth);
        EXPECT_EQ(s.dbh, 90);
        EXPECT_EQ(s.refDiam, 95);
        EXPECT_DOUBLE_EQ(s.m3sob, 0.05);
        EXPECT_DOUBLE_EQ(s.m3sub, 0.04);
        EXPECT_EQ(s.oldDbh, -1);
    }
    // An unknown category is read as multi-tree too. Its body has no DBH and an empty reference
    // diameter, and both read as 0 without failing.
    EXPECT_TRUE(m.felledStem[3].mth);
    EXPECT_EQ(m.felledStem[3].dbh, 0);
    EXPECT_EQ(m.felledStem[3].refDiam, 0);
    // The first reference height of each kind is kept.
    EXPECT_EQ(m.refDiamHeight[2], 130);
    // Slots 2 and 3 belong to single-tree and multi-tree felled stems. The fourth stem gives no
    // height and does not disturb the 80 that the second one set.
    EXPECT_EQ(m.refDiamHeight[3], 80);
    for (int e : m.stemNumArr)
        EXPECT_TRUE(IsFelledEntry(e));
}

TEST_F(ReadStemsTest, StemValuesAndBioAdaption)
{
    const std::string stems =
        "<Stem><StemKey>5000000001</StemKey><ObjectKey>9</ObjectKey><SpeciesGroupKey>3</SpeciesGroupKey>"
        "<HarvestDate>2020-02-10T12:26:15.917+01:00</HarvestDate><BioEnergyAdaption>Logging residues</BioEnergyAdaption>"
        "<StemNumber>6000000002</StemNumber><ProcessingCategory>MultiTreeProcessing</ProcessingCategory>"
        "<MultiTreeProcessedStem><StemBunchKey>1</StemBunchKey>"
        "<ReferenceDiameter referenceDiameterHeight=\"95\">120</ReferenceDiameter>" +
        SimpleLog(1) + "</MultiTreeProcessedStem></Stem>" +
        Processed(2, SimpleLog(1), "<BioEnergyAdaption>Stumps</BioEnergyAdaption>") +
        Processed(3, SimpleLog(1), "<BioEnergyAdaption>Logging residues and stumps</BioEnergyAdaption>") +
        Processed(4, SimpleLog(1), "<BioEnergyAdaption>Whatever</BioEnergyAdaption>") +
        Stem(5, "SingleTreeProcessing", "", "",
             kRefDiam + "<StemGrade><GradeValue gradeStartPosition=\"0\">6</GradeValue></StemGrade>"
                        "<StemGrade><GradeValue gradeStartPosition=\"410\">2</GradeValue></StemGrade>" +
                 SimpleLog(1));
    TMachine& m = Read(stems);
    ASSERT_EQ(m.stem.size(), 5u);
    const TStem& mt = m.stem[0];
    // Keys and stem numbers here are above 2147483647, so a 32-bit integer anywhere on their way
    // would show as a wrong value.
    EXPECT_EQ(mt.stemKey, 5000000001LL);
    EXPECT_EQ(mt.stemNumber, 6000000002LL);
    EXPECT_EQ(mt.objKey, 9);
    EXPECT_EQ(mt.spGrKey, 3);
    EXPECT_EQ(mt.harvDate, QStringLiteral("2020-02-10T12:26:15.917+01:00"));
    // The values combine like bits: stumps give 1, logging residues 2 and both together 3. A text
    // the reader does not know gives 0.
    EXPECT_EQ(mt.bioAdapt, 2);
    EXPECT_TRUE(mt.mth);
    // This stem has no DBH element, which reads as 0, while its reference diameter and height are
    // still taken.
    EXPECT_EQ(mt.dbh, 0);
    EXPECT_EQ(mt.refDiam, 120);
    EXPECT_EQ(mt.refH, 95);
    EXPECT_TRUE(mt.GradeValue.empty());
    EXPECT_EQ(m.refDiamHeight[1], 95);
    EXPECT_EQ(m.refDiamHeight[0], 130);
    EXPECT_EQ(m.stem[1].bioAdapt, 1);
    EXPECT_EQ(m.stem[2].bioAdapt, 3);
    EXPECT_EQ(m.stem[3].bioAdapt, 0);
    // The two lists run in parallel: grade 6 starts at position 0 and grade 2 at 410. A stem
    // without grades leaves them empty.
    EXPECT_EQ(m.stem[4].GradeValue, (std::vector<int>{6, 2}));
    EXPECT_EQ(m.stem[4].GradeStart, (std::vector<int>{0, 410}));
    EXPECT_FALSE(form->cbInklFalldaStamordn->isEnabled());
}

TEST_F(ReadStemsTest, ReadErrorLeavesNoPlaceholderStems)
{
    // The fourth stem's key is no number; the third one's log length neither.
    Load(Hpr(Processed(1, SimpleLog(1)) + Felled(2) + Processed(3, SimpleLog(1)) +
             "<Stem><StemKey>x</StemKey></Stem>" + Processed(5, SimpleLog(1))));
    TMachine& m = form->machine;
    // The exception reaches the caller, but what was read before the failing stem stays in the
    // machine. The fifth stem is not reached.
    EXPECT_THROW(ReadInto(m), ERunError);
    EXPECT_EQ(m.stem.size(), 2u);
    EXPECT_EQ(m.felledStem.size(), 1u);
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, FelledEntry(0), 1}));
    for (const TStem& s : m.stem)
        EXPECT_NE(s.stemKey, 0);

    // A stem whose reading fails inside is dropped whole, its key too, and
    // nothing after it is read.
    TMachine target;
    // The target starts with one empty stem, so the first stem read must land at index 1 and the
    // order must continue from there.
    target.stem.resize(1);
    target.stemNumArr = {0};
    Load(Hpr(Processed(20, SimpleLog(1)) +
             Stem(21, "SingleTreeProcessing", "", "", kRefDiam + "<Log><LogKey>1</LogKey><ProductKey>1</ProductKey>"
                                                                 "<LogMeasurement><LogLength>abc</LogLength>"
                                                                 "</LogMeasurement></Log>") +
             Processed(22, SimpleLog(1))));
    EXPECT_THROW(ReadInto(target), ERunError);
    ASSERT_EQ(target.stem.size(), 2u);
    EXPECT_EQ(target.stem[1].stemKey, 20);
    EXPECT_EQ(target.stemNumArr, (std::vector<int>{0, 1}));
    EXPECT_TRUE(form->stemKeyDict.contains(20));
    // A key is kept only for a stem that was stored. Were 21 remembered after the failure, a later
    // attempt at the same stem would be dropped as already read.
    EXPECT_FALSE(form->stemKeyDict.contains(21));
    EXPECT_FALSE(form->stemKeyDict.contains(22));

    // A range past the list's end reads what is there, then fails.
    Load(Hpr(Processed(30, SimpleLog(1)) + Felled(31)));
    TMachine beyond;
    // The last index is far beyond the two stems in the document. Both are stored first and the
    // failure comes when the list has run out.
    EXPECT_THROW(form->ReadStems(beyond, 0, 1000000), ERunError);
    EXPECT_EQ(beyond.stem.size(), 1u);
    EXPECT_EQ(beyond.felledStem.size(), 1u);
    EXPECT_EQ(beyond.stemNumArr, (std::vector<int>{0, FelledEntry(0)}));
}

// ---- logs -------------------------------------------------------------------------

TEST_F(ReadStemsTest, LogValuesAndStemTotals)
{
    const std::string logs =
        Log(11, 430,
            Vol("m3 (price)", "0.2") + Vol("m3sob", "0.25") + Vol("m3sub", "0.21") + Vol("m3sob", "0.30", "Operator"),
            Dia("Butt ob", 300) + Dia("Butt ub", 280) + Dia("Mid ob", 250) + Dia("Mid ub", 240) + Dia("Top ob", 200) +
                Dia("Top ub", 190) + Dia("Mid HKS ob", 1),
            "<CuttingStartTime>S1</CuttingStartTime><CuttingEndTime>E1</CuttingEndTime><LogPrice>12.5</LogPrice>") +
        Log(12, 490, Vol("m3sobEstimated", "0.12") + Vol("m3sub", ""), Dia("Top ob", 120)) +
        Log(13, 370, Vol("m3sob", "0.25") + Vol("m3sob", "0.30"), Dia("Top ob", 0) + Dia("Mid ob", 95),
            "<CuttingStartTime>S3</CuttingStartTime>");
    // The first log has length 0, no volumes and no diameters, just a manual cutting reason. It
    // must be kept as a log without changing the stem's totals.
    TMachine& m = Read(Processed(1, "<Log><LogKey>10</LogKey><ProductKey>8</ProductKey>"
                                    "<CuttingCategory><CuttingReason>Other manual</CuttingReason></CuttingCategory>"
                                    "<LogMeasurement><LogLength>0</LogLength></LogMeasurement></Log>" +
                                        logs) +
                       Processed(2, SimpleLog(1) + SimpleLog(2)));
    const TStem& s = m.stem[0];
    ASSERT_EQ(s.log.size(), 4u);
    EXPECT_EQ(s.log[0].manCutReason, QStringLiteral("Other manual"));
    EXPECT_EQ(s.log[0].prodKey, 8);
    const TLog& a = s.log[1];
    EXPECT_EQ(a.logKey, 11);
    // The operator's 0.30 comes after the machine's 0.25 in the file and still does not replace
    // it.
    EXPECT_DOUBLE_EQ(a.m3sob, 0.25);
    EXPECT_DOUBLE_EQ(a.m3sub, 0.21);
    EXPECT_DOUBLE_EQ(a.m3price, 0.2);
    EXPECT_DOUBLE_EQ(a.price, 12.5);
    EXPECT_EQ(a.diamButtOb, 300);
    EXPECT_EQ(a.diamButtUb, 280);
    EXPECT_EQ(a.diamMidOb, 250);
    EXPECT_EQ(a.diamMidUb, 240);
    EXPECT_EQ(a.diamTopOb, 200);
    EXPECT_EQ(a.diamTopUb, 190);
    EXPECT_EQ(a.logLength, 430);
    EXPECT_EQ(a.LogCutStartTime, QStringLiteral("S1"));
    EXPECT_EQ(a.LogCutEndTime, QStringLiteral("E1"));
    EXPECT_EQ(a.logPos, 0);
    const TLog& b = s.log[2];
    EXPECT_DOUBLE_EQ(b.m3sob, 0.12);
    // An empty volume reads as 0 and does not stop the reading.
    EXPECT_DOUBLE_EQ(b.m3sub, 0.0);
    // A log without cutting times gets the text "0", not an empty string, so code that compares
    // these fields must expect it.
    EXPECT_EQ(b.LogCutStartTime, QStringLiteral("0"));
    EXPECT_EQ(b.LogCutEndTime, QStringLiteral("0"));
    // Two matching items: the log keeps the last, the stem adds it once.
    EXPECT_DOUBLE_EQ(s.log[3].m3sob, 0.30);

    // The first log adds 0, so the height of the last cut is 430 + 490 + 370 = 1290.
    EXPECT_EQ(s.heightLastCut, 430 + 490 + 370);
    // The last log has 0 for its top diameter, so the middle diameter of 95 is used in its place.
    EXPECT_EQ(s.diamLastCut, 95);
    // The third term is 0.30 and not 0.25 + 0.30: the stem's total is built from the value each
    // log ends up with.
    EXPECT_DOUBLE_EQ(s.m3sob, 0.25 + 0.12 + 0.30);
    EXPECT_DOUBLE_EQ(s.m3sub, 0.21);
    EXPECT_DOUBLE_EQ(s.m3price, 0.2);
    // The start time is that of the first log even when that log has none, so it is "0" here
    // although the next log started at S1.
    EXPECT_EQ(s.FirstLogStartTime, QStringLiteral("0"));
    EXPECT_EQ(s.LastLogStartTime, QStringLiteral("S3"));

    const TStem& plain = m.stem[1];
    EXPECT_EQ(plain.FirstLogStartTime, QStringLiteral("0"));
    EXPECT_EQ(plain.LastLogStartTime, QStringLiteral("0"));
    EXPECT_EQ(plain.diamLastCut, 150);
}

TEST_F(ReadStemsTest, FirstLogStartTimeIsTheButtLogs)
{
    TMachine& m = Read(Processed(1, Log(1, 100, "", "", "<CuttingStartTime>A</CuttingStartTime>") +
                                        Log(2, 100, "", "", "<CuttingStartTime>B</CuttingStartTime>")));
    EXPECT_EQ(m.stem[0].FirstLogStartTime, QStringLiteral("A"));
    EXPECT_EQ(m.stem[0].LastLogStartTime, QStringLiteral("B"));
}

TEST_F(ReadStemsTest, LogPositions)
{
    // The attributes are passed as one text because their order is part of what is tested: the
    // reader goes through them from left to right.
    auto coords = [](const std::string& attrs, const std::string& inner) {
        return "<LogCoordinates " + attrs + ">" + inner + "</LogCoordinates>";
    };
    const std::string where = "<Latitude>60.5</Latitude><Longitude>15.5</Longitude><Altitude>120</Altitude>"
                              "<CoordinateDate>2020-01-01T10:00:00</CoordinateDate>"
                              "<Extension><QualityIndicatorBearing>G</QualityIndicatorBearing>"
                              "<BearingAsDecimal>12.25</BearingAsDecimal></Extension>";
    const std::string logs =
        // The flag is set only after the quality indicator: it is not taken.
        Log(1, 100, "", "", coords("qualityIndicatorGNSS=\"Q1\" receiverPosition=\"Product position\"", where)) +
        Log(2, 100, "",
            "", coords("receiverPosition=\"Product position\" qualityIndicatorGNSS=\"Q2\" "
                       "noOfSatellitesInUseGNSS=\"many\" accuracyCoordinate=\"1.5\"",
                       where)) +
        Log(3, 100, "", "", coords("receiverPosition=\"Base machine position\"", where)) +
        // No receiver position: the flag stays as the last one left it.
        Log(4, 100, "", "", coords("qualityIndicatorGNSS=\"Q4\"", where));
    TMachine& m = Read(Processed(1, logs));
    const std::vector<TLog>& l = m.stem[0].log;
    ASSERT_EQ(l.size(), 4u);

    double x = 0, y = 0, rx = 0, ry = 0;
    // The expected grid values come from the same conversion that the module offers, so this test
    // checks which degrees are projected and where they are stored, not the projection itself.
    GeodeticToGrid(60.5, 15.5, x, y, GridSystem::SWEREF99);
    GeodeticToGrid(60.5, 15.5, rx, ry, GridSystem::RT90);
    EXPECT_TRUE(l[0].logCoord.QualityIndicator.isEmpty());
    EXPECT_DOUBLE_EQ(l[0].logCoord.lat, 60.5);
    EXPECT_DOUBLE_EQ(l[0].logCoord.long_, 15.5);
    EXPECT_DOUBLE_EQ(l[0].logCoord.alt, 120.0);
    EXPECT_EQ(l[0].logCoord.coordDate, QStringLiteral("2020-01-01T10:00:00"));
    EXPECT_EQ(l[0].logCoord.QualityIndicatorBearing, QStringLiteral("G"));
    EXPECT_FLOAT_EQ(l[0].logCoord.BearingAsDecimal, 12.25f);
    EXPECT_DOUBLE_EQ(l[0].logCoord.SW99X, x);
    EXPECT_DOUBLE_EQ(l[0].logCoord.SW99Y, y);
    EXPECT_EQ(l[0].logCoord.RT90X, Round(rx));
    EXPECT_EQ(l[0].logCoord.RT90Y, Round(ry));

    // Here the receiver position comes first, so the quality indicator after it is taken.
    EXPECT_EQ(l[1].logCoord.QualityIndicator, QStringLiteral("Q2"));
    // "many" is not a number and gives 0 satellites; the attributes after it are still read.
    EXPECT_EQ(l[1].logCoord.NoOfSatellites, 0);
    EXPECT_FLOAT_EQ(l[1].logCoord.AccuracyCoordinate, 1.5f);

    // Not a product position: nothing read, (0, 0) still projected.
    double x0 = 0, y0 = 0, rx0 = 0, ry0 = 0;
    GeodeticToGrid(0.0, 0.0, x0, y0, GridSystem::SWEREF99);
    GeodeticToGrid(0.0, 0.0, rx0, ry0, GridSystem::RT90);
    EXPECT_EQ(l[2].logCoord.lat, 0.0);
    EXPECT_EQ(l[2].logCoord.alt, 0.0);
    EXPECT_DOUBLE_EQ(l[2].logCoord.SW99X, x0);
    EXPECT_DOUBLE_EQ(l[2].logCoord.SW99Y, y0);
    EXPECT_EQ(l[2].logCoord.RT90X, Round(rx0));
    EXPECT_EQ(l[2].logCoord.RT90Y, Round(ry0));
    // The third log was not at the product position and left the flag off. The fourth one names no
    // position, finds the flag off and reads nothing.
    EXPECT_TRUE(l[3].logCoord.QualityIndicator.isEmpty());
    EXPECT_EQ(l[3].logCoord.lat, 0.0);
    // Log positions leave the extent alone.
    EXPECT_EQ(m.maxX, 0);
    // The extent still has its starting values, as none of the stems has a position of its own.
    EXPECT_EQ(m.minX, TMachine::NoExtentMin);
}

// ---- joining of continuation stems ----------------------------------------------------

TEST_F(ReadStemsTest, ContinuationStemJoinsTheStemMarkedJoined)
{
    InfoPositions(3, 0, -1); // StemJoined, single-tree stems
    const std::string joined = Ext(StemInfo("<StemJoined>true</StemJoined>"));
    const std::string notJoined = Ext(StemInfo("<StemJoined>false</StemJoined>"));
    const std::string three = SimpleLog(1, 430) + SimpleLog(2, 490) + SimpleLog(3, 370);
    form->ChildSwedish = false;
    // Stem 2 is marked as joined and stem 3 carries no results, which makes it the continuation.
    // Stem 5 has no results either, but the stem before it says false, so it stays a stem of its
    // own.
    TMachine& m = Read(Processed(1, SimpleLog(1)) + Processed(2, three, joined) +
                       Processed(3, Log(1, 400, Vol("m3sob", "0.05"), Dia("Top ob", 80))) +
                       Processed(4, SimpleLog(1), notJoined) + Processed(5, SimpleLog(1)));
    ASSERT_EQ(m.stem.size(), 4u);
    const TStem& s = m.stem[1];
    EXPECT_EQ(s.stemKey, 2);
    ASSERT_EQ(s.log.size(), 4u);
    // The join height is where the first part ended: 430 + 490 + 370 = 1290. The continuation's
    // 400 then brings the last cut to 1690.
    EXPECT_EQ(s.joinHeight, 1290);
    // The continuation's key stays with the stem it joined.
    EXPECT_EQ(s.joinedKeys, std::vector<std::int64_t>{3});
    EXPECT_TRUE(m.stem[2].joinedKeys.empty());
    EXPECT_EQ(s.heightLastCut, 1690);
    // The diameter at the last cut is now that of the continuation's log, 80 in place of 150.
    EXPECT_EQ(s.diamLastCut, 80);
    EXPECT_DOUBLE_EQ(s.m3sob, 0.1 * 3 + 0.05);
    EXPECT_EQ(m.stem[2].stemKey, 4);
    EXPECT_EQ(m.stem[3].stemKey, 5);
    // The joined stem takes no place in the order, so the stems after it move up: key 4 has index
    // 2 and key 5 index 3.
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, 1, 2, 3}));
    // Stems are listed counting from 1, so the stem at index 1 appears as 2 in the text.
    EXPECT_EQ(form->Memo6->lines(),
              (QStringList{QString(), QStringLiteral("1 stems have been merged. Stem indexes have been merged 2.")}));
}

TEST_F(ReadStemsTest, ContinuationNeverJoinsAStemOfAnEarlierCall)
{
    InfoPositions(3, 0, -1);
    TMachine& m = Read(Processed(1, SimpleLog(1), Ext(StemInfo("<StemJoined>true</StemJoined>"))));
    // The mark must have been read for this test to mean anything; without it the next stem would
    // stay apart in any case.
    ASSERT_TRUE(m.stem[0].forestFuel.sammanslagen);
    Load(Hpr(Processed(2, SimpleLog(1, 300))));
    ReadInto(m);
    // The stem has no results and follows a marked one, yet the mark was set in another call, so
    // the new stem is stored separately. Files read one after the other are therefore not joined
    // at their border.
    ASSERT_EQ(m.stem.size(), 2u);
    EXPECT_EQ(m.stem[1].stemKey, 2);
    EXPECT_EQ(m.stem[0].log.size(), 1u);
    EXPECT_EQ(m.stem[0].joinHeight, 0);
    EXPECT_EQ(form->Memo6->lineCount(), 0);
}

TEST_F(ReadStemsTest, ContinuationKeepsTheDbhCorrectionOfItsStem)
{
    SpeciesGroup(130);
    InfoPositions(3, 0, -1);
    // DBHCorrected is the second child here, after StemJoined, hence position 1.
    InfoPositions(5, 1, -1);
    TMachine& m = Read(Processed(1, SimpleLog(1),
                                 Ext(StemInfo("<StemJoined>true</StemJoined><DBHCorrected>222</DBHCorrected>"))) +
                       Processed(2, SimpleLog(1)));
    ASSERT_EQ(m.stem.size(), 1u);
    // The continuation brings a DBH of 200 of its own. It must not replace the corrected 222, nor
    // the measured 200 that is kept as oldDbh.
    EXPECT_EQ(m.stem[0].dbh, 222);
    EXPECT_EQ(m.stem[0].oldDbh, 200);
    EXPECT_EQ(m.stem[0].log.size(), 2u);
}

TEST_F(ReadStemsTest, FailingContinuationLeavesTheStemItJoinsAsItWas)
{
    InfoPositions(3, 0, -1);
    const std::string badLog = "<Log><LogKey>9</LogKey><ProductKey>1</ProductKey>"
                               "<LogMeasurement><LogLength>abc</LogLength></LogMeasurement></Log>";
    // The continuation's first log is good and the second fails, so the failure comes after part
    // of the stem has been read. A reader that added logs directly to the joined stem would leave
    // it with two logs and a height of 730.
    Load(Hpr(Processed(1, SimpleLog(1, 430), Ext(StemInfo("<StemJoined>true</StemJoined>"))) +
             Processed(2, SimpleLog(2, 300) + badLog)));
    TMachine& m = form->machine;
    EXPECT_THROW(ReadInto(m), ERunError);
    ASSERT_EQ(m.stem.size(), 1u);
    EXPECT_EQ(m.stem[0].log.size(), 1u);
    EXPECT_EQ(m.stem[0].heightLastCut, 430);
    EXPECT_EQ(m.stem[0].joinHeight, 0);
    EXPECT_TRUE(form->stemKeyDict.contains(1));
    // The failed continuation's key is not remembered, while that of the stem it would have joined
    // is.
    EXPECT_FALSE(form->stemKeyDict.contains(2));
}

// ---- positions and boom data ----------------------------------------------------------

TEST_F(ReadStemsTest, BasePositionsBelowTenDegreesAreCorrectedForTheProjectionOnly)
{
    form->ChildSwedish = false;
    // A coordinate below ten degrees has ten added before it is projected, so 4.5 becomes 14.5 and
    // 9.8 becomes 19.8. The stored degrees stay as they were in the file. Stems 1 and 3 are alike,
    // which shows that the correction does not carry over to the next stem.
    TMachine& m = Read(Processed(1, SimpleLog(1), "", Base("64.5", "19.8")) +
                       Processed(2, SimpleLog(1), "", Base("4.5", "9.8")) +
                       Processed(3, SimpleLog(1), "", Base("64.5", "19.8")));
    ASSERT_EQ(m.stem.size(), 3u);
    // Two messages for one stem: its latitude and its longitude are reported separately.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Coordinates may be out of valid bounds!"),
                                             QStringLiteral("Coordinates may be out of valid bounds!")}));
    struct Case {
        double lat, lon;   // stored
        double plat, plon; // projected from
    } cases[] = {{64.5, 19.8, 64.5, 19.8}, {4.5, 9.8, 14.5, 19.8}, {64.5, 19.8, 64.5, 19.8}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TStemCoord& c = m.stem[i].stemCoord;
        double x = 0, y = 0, rx = 0, ry = 0;
        GeodeticToGrid(cases[i].plat, cases[i].plon, x, y, GridSystem::SWEREF99);
        GeodeticToGrid(cases[i].plat, cases[i].plon, rx, ry, GridSystem::RT90);
        EXPECT_NEAR(c.lat, cases[i].lat, 1e-12);
        EXPECT_NEAR(c.long_, cases[i].lon, 1e-12);
        EXPECT_DOUBLE_EQ(c.SW99X, x);
        EXPECT_DOUBLE_EQ(c.SW99Y, y);
        EXPECT_EQ(c.RT90X, Round(rx));
        EXPECT_EQ(c.RT90Y, Round(ry));
    }
    // The extent uses the corrected projection too, so the second stem sets the minimum with
    // latitude 14.5.
    EXPECT_EQ(m.minX, Round(m.stem[1].stemCoord.SW99X));
    EXPECT_EQ(m.minRT90X, m.stem[1].stemCoord.RT90X);
    EXPECT_EQ(m.maxX, Round(m.stem[0].stemCoord.SW99X));
}

TEST_F(ReadStemsTest, OutOfBoundsMessagesOnlyForTheSecondProcessedStem)
{
    // Felled stems read while the second processed stem is current report
    // too; the crane tip reports in its own words.
    TMachine& m = Read(Processed(1, SimpleLog(1), "", Base("4.5", "19.8")) +
                       Processed(2, SimpleLog(1), "", Base("64.5", "19.8") + Crane("64.5", "9.8")) +
                       Felled(3, "SingleTreeFelling", "", Base("5.5", "15.0")) +
                       Processed(4, SimpleLog(1), "", Base("4.5", "9.8")));
    EXPECT_EQ(m.stem.size(), 3u);
    // One message is for the crane tip's longitude of stem 2, the other for the latitude of the
    // felled stem that follows it. Stem 1 with 4.5 and stem 4 with both values low are corrected
    // without a word.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Koordinatsystem utanför giltigt intervall!"),
                                             QStringLiteral("Koordinatsystem utanför giltigt intervall!")}));
}

TEST_F(ReadStemsTest, CraneTipBelowTenDegreesIsCorrectedFromItsOwnValue)
{
    TMachine& m = Read(Processed(1, SimpleLog(1), "", Base("64.0", "18.0") + Crane("64.5", "9.8")));
    const TStemCoord& k = m.stem[0].stemCoordCraneTip;
    double x = 0, y = 0;
    // 19.8 is the crane tip's own 9.8 plus ten. Working from the base's longitude would give 18.0
    // or 28.0, so mixing the two items up would show.
    GeodeticToGrid(64.5, 19.8, x, y, GridSystem::SWEREF99);
    EXPECT_DOUBLE_EQ(k.lat, 64.5);
    EXPECT_DOUBLE_EQ(k.long_, 9.8);
    EXPECT_DOUBLE_EQ(k.SW99X, x);
    EXPECT_DOUBLE_EQ(k.SW99Y, y);
    // The extent is the base's.
    EXPECT_EQ(m.maxY, Round(m.stem[0].stemCoord.SW99Y));
}

TEST_F(ReadStemsTest, ZeroPositionsAreNoPositions)
{
    TMachine& m = Read(Processed(1, SimpleLog(1), "", Base("0.0", "0.0")) +
                       MultiProcessed(2, SimpleLog(1), "", Base("0.5", "0.2")) + MultiProcessed(3, SimpleLog(1)) +
                       Felled(4, "SingleTreeFelling", "", Base("0", "0")));
    // Slot 0 has the single-tree stem at zero. Slot 1 has two: the multi-tree stem below one
    // degree and the one without any position. The felled stem is not counted.
    EXPECT_EQ(m.missingCoord[0], 1);
    EXPECT_EQ(m.missingCoord[1], 2);
    for (const TStem& s : m.stem) {
        EXPECT_EQ(s.stemCoord.SW99X, 0.0);
        EXPECT_EQ(s.stemCoord.RT90X, 0);
    }
    EXPECT_EQ(m.felledStem[0].stemCoord.SW99X, 0.0);
    EXPECT_EQ(m.felledStem[0].stemCoord.lat, 0.0);
    EXPECT_EQ(m.maxX, 0);
    EXPECT_EQ(m.maxY, 0);
    // Both minimums are untouched, so a file without usable positions can be told from one whose
    // extent lies near 0.
    EXPECT_EQ(m.minX, TMachine::NoExtentMin);
    EXPECT_EQ(m.minY, TMachine::NoExtentMin);
    // The texts are blanked in the loaded document.
    for (int i = 1; i <= 4; ++i) {
        // The third stem was written without StemCoordinates, so there is nothing to blank.
        if (i == 3)
            continue;
        const std::string stem = "//Stem[StemKey='" + std::to_string(i) + "']/StemCoordinates/";
        // The reader changes the document itself here. Whoever reads the same document after it
        // finds these positions empty instead of zero.
        EXPECT_EQ(DocText((stem + "Latitude").c_str()), std::string()) << i;
        EXPECT_EQ(DocText((stem + "Longitude").c_str()), std::string()) << i;
    }
}

TEST_F(ReadStemsTest, FelledStemPositionsMoveTheExtent)
{
    TMachine& m = Read(Felled(1, "SingleTreeFelling", "", Base("60.0", "16.0")) +
                       Felled(2, "MultiTreeFelling", "", Base("61.0", "17.0")) + Felled(3));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The conversion goes through float, and these whole degrees are exact in float, so the result
    // is the same as from double.
    GeodeticToGrid(static_cast<float>(60.0), static_cast<float>(16.0), x1, y1, GridSystem::SWEREF99);
    GeodeticToGrid(static_cast<float>(61.0), static_cast<float>(17.0), x2, y2, GridSystem::SWEREF99);
    EXPECT_EQ(m.minX, Round(x1));
    EXPECT_EQ(m.maxX, Round(x2));
    EXPECT_EQ(m.minY, Round(y1));
    EXPECT_EQ(m.maxY, Round(y2));
    // The last felled stem has no position. It stays at 0 and does not pull the minimum down.
    EXPECT_EQ(m.felledStem[2].stemCoord.SW99X, 0.0);
    EXPECT_EQ(m.missingCoord[0] + m.missingCoord[1], 0);
}

TEST_F(ReadStemsTest, EmptyAltitudeReadsAsZero)
{
    TMachine& m = Read(Processed(1, SimpleLog(1), "",
                                 Pos("Base machine position", "60.0", "15.0", "") +
                                     Pos("Crane tip position when felling the tree", "60.1", "15.1", " ")) +
                       Felled(2, "SingleTreeFelling", "", Pos("Base machine position", "61.0", "16.0", "")));
    // The blank altitudes, one of them a single space, must not end the reading; both stems have
    // to be there before their values are compared.
    ASSERT_EQ(m.stem.size(), 1u);
    ASSERT_EQ(m.felledStem.size(), 1u);
    EXPECT_EQ(m.stem[0].stemCoord.alt, 0.0);
    EXPECT_DOUBLE_EQ(m.stem[0].stemCoord.lat, 60.0);
    EXPECT_EQ(m.stem[0].stemCoordCraneTip.alt, 0.0);
    EXPECT_DOUBLE_EQ(m.stem[0].stemCoordCraneTip.lat, 60.1);
    EXPECT_EQ(m.felledStem[0].stemCoord.alt, 0.0);
    EXPECT_DOUBLE_EQ(m.felledStem[0].stemCoord.lat, 61.0);
}

TEST_F(ReadStemsTest, ChoiceOfBaseAndCraneTipItems)
{
    TMachine& m =
        Read(Processed(1, SimpleLog(1), "", Base("60.0", "15.0") + Crane("60.1", "15.1") + Base("61.0", "16.0")) +
             Processed(2, SimpleLog(1), "", Crane("62.0", "17.0")) +
             Processed(3, SimpleLog(1), Ext("<QualityIndicatorGNSS>3</QualityIndicatorGNSS>"), Base("60.0", "15.0")) +
             Processed(4, SimpleLog(1),
                       Ext("<QualityIndicatorGNSS>3</QualityIndicatorGNSS><NoOfSatellitesInUseGNSS>9"
                           "</NoOfSatellitesInUseGNSS><AccuracyCoordinateHorizontal>1.25</AccuracyCoordinateHorizontal>"
                           "<QualityIndicatorBearing>B</QualityIndicatorBearing><AccuracyMachineBearing>2.5"
                           "</AccuracyMachineBearing><BearingAsDecimal/>"),
                       Base("60.0", "15.0") + Crane("60.0001", "15.0001")));
    // The stem has two base items, 60.0 and 61.0, with a crane tip between them; the later base is
    // used.
    EXPECT_DOUBLE_EQ(m.stem[0].stemCoord.lat, 61.0);
    EXPECT_DOUBLE_EQ(m.stem[0].stemCoordCraneTip.lat, 60.1);
    // With nothing but a crane tip, the stem uses that item for both positions.
    EXPECT_DOUBLE_EQ(m.stem[1].stemCoord.lat, 62.0);
    EXPECT_DOUBLE_EQ(m.stem[1].stemCoordCraneTip.lat, 62.0);
    // GNSS values belong to the crane tip and need one.
    EXPECT_TRUE(m.stem[2].stemCoordCraneTip.QualityIndicator.isEmpty());
    // The quality indicator in the extension has no crane tip to belong to, so the whole record
    // stays empty and is not projected.
    EXPECT_EQ(m.stem[2].stemCoordCraneTip.SW99X, 0.0);
    const TStemCoord& k = m.stem[3].stemCoordCraneTip;
    EXPECT_EQ(k.QualityIndicator, QStringLiteral("3"));
    EXPECT_EQ(k.NoOfSatellites, 9);
    EXPECT_FLOAT_EQ(k.AccuracyCoordinate, 1.25f);
    EXPECT_EQ(k.QualityIndicatorBearing, QStringLiteral("B"));
    EXPECT_FLOAT_EQ(k.AccuracyMachineBearing, 2.5f);
    // BearingAsDecimal is present but empty and reads as 0.
    EXPECT_FLOAT_EQ(k.BearingAsDecimal, 0.0f);
    EXPECT_TRUE(m.stem[3].stemCoord.QualityIndicator.isEmpty());
}

TEST_F(ReadStemsTest, MachineDirectionAndCraneAngle)
{
    // Values are rounded to whole degrees with halves going to the even number: 92.5 gives 92,
    // 93.5 gives 94, and -3.6 gives -4. A FellCutCoordinates child before the numbers or a further
    // child after them changes nothing, and an extension of another name leaves both at 0.
    struct Case {
        const char* ext;
        int direction, angle;
    } cases[] = {
        {"<FellCutInfo><FellCutCoordinates/><A>187.4</A><B>92.5</B></FellCutInfo>", 187, 92},
        {"<FellCutInfo><A>93.5</A><B>10.49</B><C>5</C></FellCutInfo>", 94, 10},
        {"<ExtensionContent><A>45</A><B>-3.6</B></ExtensionContent>", 45, -4},
        {"<Other>1</Other>", 0, 0},
    };
    std::string stems;
    for (int i = 0; i < 4; ++i)
        stems += Processed(i + 1, SimpleLog(1), Ext(cases[i].ext));
    TMachine& m = Read(stems);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].ext);
        EXPECT_EQ(m.stem[static_cast<size_t>(i)].stemCoord.machineDirection, cases[i].direction);
        EXPECT_EQ(m.stem[static_cast<size_t>(i)].stemCoord.craneAngle, cases[i].angle);
    }
}

TEST_F(ReadStemsTest, BoomPositioningAndCabinBoomDistance)
{
    // The children of a BoomPositioning are taken by their order: angle, extension, bearing. The
    // first item uses the real names and the second plain letters, and both are read alike.
    const std::string boom = "<BoomPositioning boomPositioningCategory=\"Felling\"><BoomAngle>270</BoomAngle>"
                             "<BoomExtension>852</BoomExtension></BoomPositioning>"
                             "<BoomPositioning boomPositioningCategory=\"Last log cut\"><A>30</A><B>400</B>"
                             "<C>12</C></BoomPositioning>";
    const std::string other = "<BoomPositioning boomPositioningCategory=\"Other\"><A>1</A></BoomPositioning>"
                              "<BoomPositioning boomPositioningCategory=\"Felling\"><A>1</A><B>2</B><C>3</C>"
                              "</BoomPositioning>";
    TMachine& m = Read(Processed(1, SimpleLog(1), Ext("<CabinBoomDistance>120</CabinBoomDistance>") + boom) +
                       Processed(2, SimpleLog(1), Ext("<X>1</X><CabinBoomDistance>5</CabinBoomDistance>") + other) +
                       Felled(3, "SingleTreeFelling", Ext("<CabinBoomDistance>77</CabinBoomDistance>") + boom));
    const TStem& a = m.stem[0];
    EXPECT_EQ(a.boomAngFell, 270);
    EXPECT_EQ(a.boomExtFell, 852);
    // The felling item has two children and no third, so its bearing stays 0.
    EXPECT_EQ(a.BearingFell, 0);
    EXPECT_EQ(a.boomAngLastLog, 30);
    EXPECT_EQ(a.boomExtLastLog, 400);
    EXPECT_EQ(a.BearingLastLog, 12);
    EXPECT_EQ(a.CabinBoomDistance, 120);
    const TStem& b = m.stem[1];
    // The distance is not the first child of this extension and is not found, unlike in stem 1.
    EXPECT_EQ(b.CabinBoomDistance, 0);
    // The item of category "Other" comes first and also starts with a 1, but the bearing of 3
    // below shows that the felling item was the one read.
    EXPECT_EQ(b.boomAngFell, 1);
    EXPECT_EQ(b.BearingFell, 3);
    const TStem& f = m.felledStem[0];
    EXPECT_EQ(f.CabinBoomDistance, 77);
    // A felled stem takes the cabin distance from its extension, while its boom positions are left
    // unread.
    EXPECT_EQ(f.boomAngFell, 0);
}

// ---- extensions and the diameter vector -------------------------------------------------

TEST_F(ReadStemsTest, StemCodeStumpTreatmentBunchAndRejectReason)
{
    // The same local names are tried in the maker's namespace, in a foreign one and without a
    // prefix. What counts is the namespace, not the prefix.
    const std::string maker = " xmlns:mk=\"" + kMakerNs + "\"";
    const std::string bunch = "<mk:StemCountInBunch" + maker + ">3</mk:StemCountInBunch>";
    const std::string reject = "<mk:RejectReason" + maker + ">4</mk:RejectReason>";
    const std::string foreignReject = "<o:RejectReason xmlns:o=\"urn:other\">4</o:RejectReason>";
    TMachine& m = Read(Processed(1, SimpleLog(1), "<StemCode>A1</StemCode><StumpTreatment/>") +
                       Processed(2, SimpleLog(1), "<StumpTreatment>true</StumpTreatment>" + Ext(bunch + reject)) +
                       Processed(3, SimpleLog(1), "<StemCode/><StumpTreatment>0</StumpTreatment>" +
                                                      Ext(foreignReject + "<StemCountInBunch>5</StemCountInBunch>")) +
                       Felled(4, "SingleTreeFelling", Ext(bunch + reject)) +
                       Felled(5, "MultiTreeFelling", Ext(bunch)));
    EXPECT_EQ(m.stem[0].stemcode, QStringLiteral("A1"));
    EXPECT_FALSE(m.stem[0].StumpTreatment);
    EXPECT_EQ(m.stem[0].StemCountInBunch, 0);
    // -1 stands for no reject reason, which keeps it apart from a reason numbered 0.
    EXPECT_EQ(m.stem[0].MTPControlRejectReason, -1);
    EXPECT_TRUE(m.stem[1].StumpTreatment);
    EXPECT_EQ(m.stem[1].StemCountInBunch, 3);
    EXPECT_EQ(m.stem[1].MTPControlRejectReason, 4);
    EXPECT_TRUE(m.stem[2].stemcode.isEmpty());
    EXPECT_FALSE(m.stem[2].StumpTreatment);
    EXPECT_EQ(m.stem[2].StemCountInBunch, 0);
    EXPECT_EQ(m.stem[2].MTPControlRejectReason, -1);
    // Among the felled stems the bunch count is taken for the multi-tree one, 3, and not for this
    // single-tree one, although its extension holds the same element. The reject reason is read
    // for both.
    EXPECT_EQ(m.felledStem[0].StemCountInBunch, 0);
    EXPECT_EQ(m.felledStem[0].MTPControlRejectReason, 4);
    EXPECT_EQ(m.felledStem[1].StemCountInBunch, 3);
    EXPECT_EQ(m.felledStem[1].MTPControlRejectReason, -1);
}

TEST_F(ReadStemsTest, UserDefinedDefects)
{
    // The element between the two defects has another name and must be skipped without leaving a
    // gap, since type, start and end are three parallel lists.
    const std::string defects = "<StandIn_UserDefinedDefect defectStartPosition=\"100\" defectEndPosition=\"150\">2"
                                "</StandIn_UserDefinedDefect><Other/>"
                                "<StandIn_UserDefinedDefect defectStartPosition=\"300\" defectEndPosition=\"420\">5"
                                "</StandIn_UserDefinedDefect>";
    TMachine& m = Read(Processed(1, SimpleLog(1), Ext(defects)) + Processed(2, SimpleLog(1)));
    EXPECT_EQ(m.stem[0].IndicatorType, (std::vector<int>{2, 5}));
    EXPECT_EQ(m.stem[0].IndicatorStart, (std::vector<int>{100, 300}));
    EXPECT_EQ(m.stem[0].IndicatorEnd, (std::vector<int>{150, 420}));
    EXPECT_TRUE(m.stem[1].IndicatorType.empty());
}

TEST_F(ReadStemsTest, SpecialDiameterVector)
{
    std::string long700;
    // The 700 values fall by one at every second step, 400, 400, 399 and so on down to 51, so a
    // lost or repeated entry shifts all that follow.
    for (int i = 0; i < 700; ++i)
        long700 += std::to_string(400 - i / 2) + " ";
    auto special = [](const std::string& text) {
        return Ext("<DiameterVectorSpecial>" + text + "</DiameterVectorSpecial>");
    };
    form->ChildSwedish = false;
    TMachine& m = Read(Processed(1, SimpleLog(1), special("250 245 ")) +
                       Processed(2, SimpleLog(1), special("143 141 139")) +
                       Processed(3, SimpleLog(1), special("250  245 ")) +
                       Processed(4, SimpleLog(1), special(long700)) +
                       Processed(5, SimpleLog(1), special("12 x ")));
    ASSERT_EQ(m.stem.size(), 5u);
    // The reader ends a special vector with a 0, whether or not the text ends in a space.
    EXPECT_EQ(m.stem[0].diaVector, (std::vector<int>{250, 245, 0}));
    EXPECT_EQ(m.stem[1].diaVector, (std::vector<int>{143, 141, 139, 0}));
    // The double space holds an empty entry between its two blanks. The whole vector is given up
    // and reported by StemKey, but the stem itself stays.
    EXPECT_TRUE(m.stem[2].diaVector.empty());
    ASSERT_EQ(m.stem[3].diaVector.size(), 701u);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(m.stem[3].diaVector[static_cast<size_t>(i)], 400 - i / 2);
    EXPECT_EQ(m.stem[3].diaVector.back(), 0);
    EXPECT_TRUE(m.stem[4].diaVector.empty());
    // Reported in Swedish whatever the window's language.
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Inläsning av diametervektor misslyckades av okänd anledning! StemKey: 3"),
                           QStringLiteral("Inläsning av diametervektor misslyckades av okänd anledning! StemKey: 5")}));
}

TEST_F(ReadStemsTest, DiameterVectorFromStemDiameters)
{
    auto dv = [](int pos, const char* cat, int value) {
        return "<DiameterValue diameterPosition=\"" + std::to_string(pos) + "\" diameterMeasurementCategory=\"" + cat +
               "\">" + std::to_string(value) + "</DiameterValue>";
    };
    // Values lie 5 apart, and those at 0, 10 and 20 are kept. At 10 there is also a value of
    // category "First", which must lose to the "Average" one.
    const std::string diameters = "<StemDiameters diameterCategory=\"Over bark\">" + dv(0, "Average", 300) +
                                  dv(5, "Average", 295) + dv(10, "First", 1) + dv(10, "Average", 290) +
                                  dv(15, "Average", 285) + dv(20, "Average", 280) + "</StemDiameters>";
    const std::string bad = "<StemDiameters>" + dv(0, "Average", 300) +
                            "<DiameterValue diameterPosition=\"10\" diameterMeasurementCategory=\"Average\">2x"
                            "</DiameterValue></StemDiameters>";
    const std::string stems =
        Stem(1, "SingleTreeProcessing", "", "", kRefDiam + diameters + SimpleLog(1)) +
        Stem(2, "SingleTreeProcessing", "", Ext("<DiameterVectorSpecial>7 </DiameterVectorSpecial>"),
             kRefDiam + diameters + SimpleLog(1)) +
        Stem(3, "SingleTreeProcessing", "", "", kRefDiam + bad + SimpleLog(1));

    // With the switch off, the plain diameters are not looked at, so the bad one in stem 3 is not
    // reported. The special vector is read regardless.
    TMachine& off = Read(stems);
    EXPECT_TRUE(off.stem[0].diaVector.empty());
    EXPECT_EQ(off.stem[1].diaVector, (std::vector<int>{7, 0}));
    EXPECT_TRUE(messages.texts().isEmpty());

    ParseDiameterVector = true;
    TMachine on;
    // All three keys are known from the first pass; without clearing them the second pass would
    // drop every stem.
    form->stemKeyDict.clear();
    ReadInto(on);
    ASSERT_EQ(on.stem.size(), 3u);
    EXPECT_EQ(on.stem[0].diaVector, (std::vector<int>{300, 290, 280}));
    // The special vector comes before the plain diameters when a stem has both. It ends in a 0,
    // which the vector built from plain diameters above does not.
    EXPECT_EQ(on.stem[1].diaVector, (std::vector<int>{7, 0}));
    EXPECT_TRUE(on.stem[2].diaVector.empty());
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral(
                                    "Inläsning av diametervektor misslyckades av okänd anledning! StemKey: 3")}));
}

// ---- the module's results -------------------------------------------------------------

TEST_F(ReadStemsTest, TreeHeightRoundsHalvesToEven)
{
    // Centimetres are rounded to whole ones before they are turned into metres: 312.5 becomes 312
    // and 3.12 m, 313.5 becomes 314 and 3.14 m.
    InfoPositions(0, 0, 0);
    const struct {
        const char* text;
        double metres;
    } cases[] = {{"312.5", 3.12}, {"313.5", 3.14}, {"1890.4", 18.9}, {"0", 0.0}};
    std::string stems;
    for (int i = 0; i < 4; ++i)
        stems += Processed(i + 1, SimpleLog(1), Ext(StemInfo(std::string("<TreeHeight>") + cases[i].text + "</TreeHeight>")));
    TMachine& m = Read(stems);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(m.stem[static_cast<size_t>(i)].forestFuel.tradhojd, cases[i].metres) << cases[i].text;
}

TEST_F(ReadStemsTest, StemInformationAndBiomassByPosition)
{
    // Biomass field k is told to take child k. The children are named a to g because the position
    // alone decides, and the seventh has no field asking for it.
    for (int k = 0; k < 6; ++k)
        form->machine.bransleIndex[static_cast<size_t>(k)] = k;
    InfoPositions(0, 0, 0);
    InfoPositions(1, 1, 1);
    InfoPositions(2, 2, 2);
    InfoPositions(3, 3, -1);
    InfoPositions(4, 4, -1);
    const std::string biomass = "<Biomass><a>1</a><b>2</b><c>3</c><d>4</d><e>5</e><f>6</f><g>7</g></Biomass>";
    const std::string info = "<StemInfo><TreeHeight>2150</TreeHeight><DominantHeight>18.4</DominantHeight>"
                             "<HeightToCrown>1049.5</HeightToCrown><StemJoined>false</StemJoined>"
                             "<NoTop>true</NoTop></StemInfo>";
    TMachine& m = Read(Processed(1, SimpleLog(1), Ext("<XylocalcResults>" + biomass + info + "</XylocalcResults>")) +
                       Processed(2, SimpleLog(1),
                                 Ext(StemInfo("<TreeHeight>1</TreeHeight><DominantHeight>18</DominantHeight>"
                                              "<HeightToCrown>1</HeightToCrown><StemJoined>0</StemJoined>"
                                              "<NoTop>0</NoTop>"))));
    const TForestFuel& f = m.stem[0].forestFuel;
    EXPECT_DOUBLE_EQ(f.grotKgTS, 1);
    EXPECT_DOUBLE_EQ(f.grotKg, 2);
    EXPECT_DOUBLE_EQ(f.grotm3s, 3);   // chip volume: loose
    EXPECT_DOUBLE_EQ(f.grotm3fub, 4); // solid volume
    EXPECT_DOUBLE_EQ(f.grotkWhTorr, 5);
    EXPECT_DOUBLE_EQ(f.grotkWhFuktig, 6);
    // None of the stump fields may pick up a value, the unused 7 included.
    EXPECT_DOUBLE_EQ(f.stubbeKgTS + f.stubbeKg + f.stubbem3s + f.stubbem3fub + f.stubbekWhTorr + f.stubbekWhFuktig, 0);
    EXPECT_DOUBLE_EQ(f.tradhojd, 21.5);
    EXPECT_EQ(f.ovrehojd, QStringLiteral("18.4"));
    // 1049.5 is halfway and goes to the even 1050, so 10.5 m.
    EXPECT_DOUBLE_EQ(f.krongrans, 10.5);
    EXPECT_FALSE(f.sammanslagen);
    EXPECT_TRUE(f.topplos);
    // A dominant height written as the whole number 18 leaves the field empty, whereas 18.4 above
    // is kept as text.
    EXPECT_TRUE(m.stem[1].forestFuel.ovrehojd.isEmpty());
    EXPECT_FALSE(m.stem[1].forestFuel.topplos);
}

TEST_F(ReadStemsTest, CorrectedDbhShiftsTheLaterPositions)
{
    SpeciesGroup(130);
    InfoPositions(0, 0, 0);
    // Both slots name position 1 because DBHCorrected is there only for corrected stems. When it
    // is present, the values after it sit one place further on.
    InfoPositions(5, 1, 1);
    InfoPositions(6, 1, 1);
    TMachine& m = Read(
        Processed(1, SimpleLog(1),
                  Ext(StemInfo("<TreeHeight>2000</TreeHeight><DBHCorrected>215</DBHCorrected>"
                               "<EstimatedTop>0.004</EstimatedTop>"))) +
        Processed(2, SimpleLog(1), Ext(StemInfo("<TreeHeight>2000</TreeHeight><EstimatedTop>0.006</EstimatedTop>"))) +
        Processed(3, SimpleLog(1), Ext(StemInfo("<TreeHeight>2000</TreeHeight><EstimatedTop>bad</EstimatedTop>"))));
    const TStem& a = m.stem[0];
    EXPECT_EQ(a.oldDbh, 200);
    EXPECT_EQ(a.dbh, 215);
    EXPECT_EQ(a.refDiam, 215); // breast height equals the reference height
    EXPECT_EQ(a.refH, 130);
    // The corrected stem has its top volume at position 1 + 1 = 2, and the next stem, without a
    // correction, has it at 1. A reader that did not shift would try the 215 as a volume.
    EXPECT_DOUBLE_EQ(a.forestFuel.toppvolym, 0.004);
    const TStem& b = m.stem[1];
    EXPECT_EQ(b.oldDbh, -1);
    EXPECT_EQ(b.dbh, 200);
    EXPECT_DOUBLE_EQ(b.forestFuel.toppvolym, 0.006);
    // A text that is no number gives 0 for the top volume and the stem is kept, unlike a bad log
    // length, which ends the reading.
    EXPECT_DOUBLE_EQ(m.stem[2].forestFuel.toppvolym, 0.0);
}

TEST_F(ReadStemsTest, DbhCorrectionComparesTheReferenceHeightOfTheTarget)
{
    // The window's machine holds no stems (reference height 0); the aggregate
    // being filled has 130 from its own stems.
    SpeciesGroup(130);
    InfoPositions(5, 0, 0);
    // While an aggregate is read, the stems go to aggrMachine, but positions and species groups
    // still come from the window's own machine. The test sets them there and nowhere else.
    AggregateReading = true;
    Load(Hpr(Processed(1, SimpleLog(1), Ext(StemInfo("<DBHCorrected>215</DBHCorrected>")))));
    ReadInto(form->aggrMachine);
    EXPECT_EQ(form->machine.refDiamHeight[0], 0);
    const TStem& s = form->aggrMachine.stem[0];
    EXPECT_EQ(s.dbh, 215);
    // The reference diameter follows the corrected DBH because breast height and the aggregate's
    // reference height are both 130. Compared with the window's 0 it would have stayed at 210.
    EXPECT_EQ(s.refDiam, 215);

    // Another breast height leaves the reference diameter as read.
    form->machine.spGrDef[0].dbhHeight = 120;
    Load(Hpr(Processed(2, SimpleLog(1), Ext(StemInfo("<DBHCorrected>215</DBHCorrected>")))));
    ReadInto(form->aggrMachine);
    EXPECT_EQ(form->aggrMachine.stem[1].refDiam, 210);
}

TEST_F(ReadStemsTest, DbhCorrectionNeedsTheSpeciesGroup)
{
    InfoPositions(5, 0, 0);
    Load(Hpr(Processed(1, SimpleLog(1), Ext(StemInfo("<DBHCorrected>215</DBHCorrected>")))));
    // There is no SpeciesGroup call here, so the stem's group key leads nowhere when the breast
    // height is needed, and the reading fails.
    EXPECT_THROW(ReadInto(form->machine), ERunError);
    // The stem that failed leaves no record.
    EXPECT_TRUE(form->machine.stem.empty());
    EXPECT_FALSE(form->stemKeyDict.contains(1));
}

// One expected log line, with the two settings that shape it: the window's language and whether an
// aggregate is being read.
struct DbhLineCase {
    bool swedish;
    bool aggregate;
    const char* line;
};

class ReadStemsDbhLine : public ReadStemsTest, public ::testing::WithParamInterface<DbhLineCase> {};

TEST_P(ReadStemsDbhLine, ReportsTheCorrectedStems)
{
    const DbhLineCase& c = GetParam();
    form->ChildSwedish = c.swedish;
    AggregateReading = c.aggregate;
    SpeciesGroup(130);
    InfoPositions(5, 0, 0);
    const std::string corrected = Ext(StemInfo("<DBHCorrected>215</DBHCorrected>"));
    // The felled stem is not counted in the indexes: the last stem is fourth in the file but third
    // among the processed ones, so the line says 1, 3.
    Read(Processed(1, SimpleLog(1), corrected) + Processed(2, SimpleLog(1)) + Felled(3) +
         Processed(4, SimpleLog(1), corrected));
    QStringList expected;
    // Outside an aggregate an empty line sets the report apart from what is above it.
    if (!c.aggregate)
        expected << QString();
    expected << QString::fromUtf8(c.line);
    EXPECT_EQ(form->Memo6->lines(), expected);
}

// The texts are compared character by character. The English line has two spaces after its first
// sentence when a single file is read and one for an aggregate; the Swedish line is the same for
// both.
INSTANTIATE_TEST_SUITE_P(
    ReadStemsForms, ReadStemsDbhLine,
    ::testing::Values(
        DbhLineCase{false, false, "2 DBH-values have been corrected.  DBH corrected for stems with index 1, 3."},
        DbhLineCase{false, true, "2 DBH-values have been corrected. DBH corrected for stems with index 1, 3."},
        DbhLineCase{true, false,
                    "2 DBH-värde(n) har korrigerats. DBH-värde har korrigerats för stam med index 1, 3."},
        DbhLineCase{true, true,
                    "2 DBH-värde(n) har korrigerats. DBH-värde har korrigerats för stam med index 1, 3."}));

TEST_F(ReadStemsTest, EstimatedVolumes)
{
    // Slot 7 is the estimate under bark and slot 8 the one over bark. Both children have the same
    // name, so their positions tell them apart.
    InfoPositions(7, -1, 0);
    InfoPositions(8, -1, 1);
    const std::string estimate = Ext(StemInfo("<EstimatedStem>0.031</EstimatedStem><EstimatedStem>0.036</EstimatedStem>"));
    TMachine& m = Read(
        MultiProcessed(1, Log(1, 300, Vol("m3sob", "0.25") + Vol("m3sub", "0.2")), estimate) +
        MultiProcessed(2, Log(1, 300, Vol("m3sob", "0") + Vol("m3sub", "0")) + Log(2, 100, ""), estimate) +
        MultiProcessed(3, "", estimate) + Felled(4, "MultiTreeFelling", estimate) +
        Felled(5, "MultiTreeFelling", Ext(StemInfo("<Other>0.031</Other><Other>0.036</Other>"))));
    // The log has measured volumes, so the estimate is not used.
    EXPECT_DOUBLE_EQ(m.stem[0].m3sob, 0.25);
    EXPECT_DOUBLE_EQ(m.stem[0].m3sub, 0.2);
    EXPECT_DOUBLE_EQ(m.stem[1].m3sub, 0.031);
    EXPECT_DOUBLE_EQ(m.stem[1].m3sob, 0.036);
    // When the logs add up to 0, the estimate goes to the stem and to its first log as a whole,
    // and the second log stays at 0. The stem's volume thus still equals the sum over its logs.
    EXPECT_DOUBLE_EQ(m.stem[1].log[0].m3sub, 0.031);
    EXPECT_DOUBLE_EQ(m.stem[1].log[0].m3sob, 0.036);
    EXPECT_DOUBLE_EQ(m.stem[1].log[1].m3sob, 0.0);
    // Without logs the stem alone takes the estimate.
    EXPECT_TRUE(m.stem[2].log.empty());
    EXPECT_DOUBLE_EQ(m.stem[2].m3sub, 0.031);
    EXPECT_DOUBLE_EQ(m.stem[2].m3sob, 0.036);
    // For felled stems the estimate has fields of its own and does not touch m3sub and m3sob.
    EXPECT_DOUBLE_EQ(m.felledStem[0].m3subXylocalc, 0.031);
    EXPECT_DOUBLE_EQ(m.felledStem[0].m3sobXylocalc, 0.036);
    // Here the position is right but the children have another name, and nothing is taken, so the
    // name is checked as well.
    EXPECT_DOUBLE_EQ(m.felledStem[1].m3subXylocalc, 0.0);
    EXPECT_DOUBLE_EQ(m.felledStem[1].m3sobXylocalc, 0.0);
}

// Felled stems are numbered among themselves with an F in front. The corrected one is third in the
// file and second of the felled, so it is listed as F2.
TEST_F(ReadStemsTest, CorrectedFelledStemsAreListedByFelledNumber)
{
    SpeciesGroup(130);
    InfoPositions(5, -1, 0);
    form->ChildSwedish = false;
    TMachine& m = Read(Processed(1, SimpleLog(1)) + Felled(2) +
                       Felled(3, "MultiTreeFelling", Ext(StemInfo("<DBHCorrected>99</DBHCorrected>"))));
    // The DBH goes from 200 down to 99; a correction may lower the value as well as raise it.
    EXPECT_EQ(m.felledStem[1].dbh, 99);
    EXPECT_EQ(m.felledStem[1].oldDbh, 200);
    // Breast height 130 is the multi-tree felled stems' reference height.
    EXPECT_EQ(m.felledStem[1].refDiam, 99);
    EXPECT_EQ(form->Memo6->lines(),
              (QStringList{QString(), QStringLiteral("1 DBH-values have been corrected.  DBH corrected for stems with "
                                                     "index F2.")}));
}

// ---- reading ahead on other threads ---------------------------------------------------

// A stem of many kinds, by its number: base and crane-tip positions (some
// below 10 degrees, some at 0), reference heights that change along the
// file, joined stems and their continuations, corrected DBH, log positions
// with and without a receiver position, an empty value, a diameter vector
// that does not read, repeated keys, felled and multi-tree stems.
std::string ManyKindsStem(int i)
{
    // Stem 96 gets key 46, which stem 45 already has. In 700 stems this happens at 96, 193, 290,
    // 387, 484, 581 and 678, seven times.
    const long long key = i % 97 == 96 ? i - 50 : i + 1; // now and then a key read before
    // The low latitude comes first at stem 1, the second processed stem, and so brings the one
    // message about bounds. At 42, 83 and so on it is corrected in silence.
    const std::string lat = i % 41 == 1 ? "4.5" : std::to_string(60.0 + i * 1e-4);
    std::string positions = i % 53 == 9 ? Base("0", "0") : i % 29 == 14 ? "" : Base(lat, "15.25");
    // Every fifth stem has a crane tip, and every ninth of those has a longitude below ten
    // degrees, which has to be corrected for the projection.
    if (i % 5 == 0)
        positions += Crane(std::to_string(60.0 + i * 1e-4), i % 45 == 0 ? "9.5" : "15.5");
    if (i % 11 == 3)
        return Felled(key, i % 2 ? "SingleTreeFelling" : "MultiTreeFelling", "", positions);
    // The target keeps a reference height from the stems before, and a DBH correction compares
    // with it. With heights of 0 up to stem 39 and 130 or 150 after that, a correction can turn
    // out differently depending on what has been read already.
    const std::string height = i < 40 ? "0" : i % 13 == 0 ? "150" : "130";
    // Stem 4 is marked as joined and stem 5 follows without results, then again every 17 stems. A
    // continuation cannot be finished without the stem in front of it.
    std::string info = i % 17 == 4 ? "<StemJoined>true</StemJoined>" : "<StemJoined>false</StemJoined>";
    if (i % 7 == 2)
        info += "<DBHCorrected>" + std::to_string(180 + i % 30) + "</DBHCorrected>";
    // The stem after a joined one carries no results: a continuation.
    std::string ext = (i % 17 == 5) ? "" : StemInfo(info);
    // The x is no number, so the vector is given up with a message. That message has to appear in
    // its place in the order even if the stem was read early on another thread.
    if (i % 89 == 30)
        ext += "<DiameterVectorSpecial>10 x 30</DiameterVectorSpecial>";
    const std::string product = "receiverPosition=\"Product position\" ";
    std::string logs;
    // One to three logs a stem. The sum i + k gives one log in six no receiver position and one in
    // six the base machine, so a stem can start with a log that depends on the flag left by an
    // earlier one.
    for (int k = 0; k < 1 + i % 3; ++k) {
        const std::string where = "<Latitude>60.5</Latitude><Longitude>" + std::to_string(15.0 + k) + "</Longitude>";
        // Without a receiver position a log takes the flag as it was left.
        const std::string attrs = (i + k) % 6 == 0 ? "" : (i + k) % 6 == 1 ? "receiverPosition=\"Base machine position\" "
                                                                             : product;
        logs += Log(k + 1, 300 + 10 * k, Vol("m3sob", std::to_string(0.1 + k * 0.01)) + Vol("m3sub", "0.09"),
                    Dia("Top ob", 150 - k), "<LogCoordinates " + attrs + "qualityIndicatorGNSS=\"Q\">" + where + "</LogCoordinates>");
    }
    const std::string body = (i % 19 == 11 ? "<DBH>210</DBH><HarvestDate/>" : "<DBH>200</DBH>") +
                             std::string("<ReferenceDiameter referenceDiameterHeight=\"") + height +
                             "\">210</ReferenceDiameter>" + logs;
    return Stem(key, i % 23 == 8 ? "MultiTreeProcessing" : "SingleTreeProcessing", positions,
                ext.empty() ? "" : Ext(ext), body);
}

// Everything a reading leaves behind, copied out so that it can be compared after the window and
// the document are gone. The last field tells how many stems were read ahead and how many of those
// were used.
struct TReading {
    QByteArray machine;
    QStringList memo, messages;
    std::string document;
    std::string error;
    reading::TReadAheadCount ahead;
};

// The stems of xml read into a window of their own, with that many threads
// reading ahead that many stems at a time (0: the default).
TReading ReadWithThreads(const std::string& xml, int threads, int window = 0)
{
    // Threads and window are global settings, and so they are put back at the end with -1 and 0.
    // Zero threads gives the plain reading in order that the others are measured against.
    reading::SetReadAheadThreads(threads);
    reading::SetReadAheadWindow(window);
    TRecordingMessages messages;
    TScopedMessages scoped(messages);
    TReading r;
    {
        // The window and the document live in this inner block, so every reading starts with no
        // known keys and no stems.
        TChildForm f;
        f.ChildSwedish = false;
        TSpGrDef def;
        def.dbhHeight = 130;
        def.spGrKeyArr = {1};
        f.machine.spGrDef = {def};
        f.spGrIndexDict.insert(1, 0);
        // Both columns are set, so multi-tree and felled stems have these positions as well.
        f.machine.stamInfoIndex[3] = {0, 0}; // StemJoined
        f.machine.stamInfoIndex[5] = {1, 1}; // DBHCorrected
        const xml::DocPtr doc = xml::Document::LoadFromString(xml);
        HprDocV2 = hpr::v21::BindHarvestedProduction(doc);
        // A failure is kept as text, and the reading goes on to collect the machine and the logs,
        // because what is left after an error must agree too.
        try {
            f.ReadStems(f.machine, 0, HprDocV2.Get_Machine()[0].Get_Stem().Count() - 1);
        } catch (const ERunError& e) {
            r.error = e.what();
        }
        // The count is that of the last reading, so it is fetched before anything else is read.
        r.ahead = reading::LastReadAheadCount();
        r.machine = MachineToJson(f.machine);
        r.memo = f.Memo6->lines();
        // Zero positions are blanked in the document while stems are read, which makes the
        // document a result as well. It is saved before the global binding is released.
        r.document = doc->SaveToString();
        ReleaseHprDocuments();
    }
    // Taken after the window has gone, so that messages from its destruction would be included.
    r.messages = messages.texts();
    reading::SetReadAheadThreads(-1);
    reading::SetReadAheadWindow(0);
    return r;
}

TEST_F(ReadStemsTest, StemsReadAheadOnThreadsAreTheStemsReadInOrder)
{
    std::string stems;
    for (int i = 0; i < 700; ++i)
        stems += ManyKindsStem(i);
    // The same file, and the same file failing at a stem in its last part.
    const std::string bad = Processed(9999, Log(1, 300, "", "", "") + "<Log><LogKey>2</LogKey><ProductKey>7</ProductKey>"
                                                        "<LogMeasurement><LogLength>abc</LogLength></LogMeasurement></Log>");
    // The second document has a failing stem after the 700 and a good one behind it. The good one
    // may be read ahead on a thread but must leave no trace in the result.
    for (const std::string& xml : {Hpr(stems), Hpr(stems + bad + Processed(10000, SimpleLog(1)))}) {
        const TReading inOrder = ReadWithThreads(xml, 0);
        // Two empty machines would also be equal, so the reference has to be large enough to prove
        // that the stems were read.
        ASSERT_GT(inOrder.machine.size(), 100000);
        // Read ahead in one go, and in windows that end inside the runs of
        // joined stems and before the failing one.
        for (int threads : {1, 8})
            for (int window : {0, 1, 37, 64}) {
                // Window 0 is the default size, 1 leaves no room to read ahead of a stem, and 37
                // and 64 put the borders at changing places in the pattern of kinds.
                SCOPED_TRACE(testing::Message() << threads << " threads, window " << window);
                const TReading ahead = ReadWithThreads(xml, threads, window);
                EXPECT_EQ(ahead.error, inOrder.error);
                // The comparison is done inside EXPECT_TRUE, so a difference is reported without
                // printing the whole JSON text of both machines.
                EXPECT_TRUE(ahead.machine == inOrder.machine);
                EXPECT_EQ(ahead.memo, inOrder.memo);
                EXPECT_EQ(ahead.messages, inOrder.messages);
                // Blanked positions must be the same ones, even where a stem was read ahead and
                // then dropped or left behind an error.
                EXPECT_TRUE(ahead.document == inOrder.document);
            }
    }
    // In windows, every window's stems are read ahead and most are taken.
    const TReading windows = ReadWithThreads(Hpr(stems), 8, 64);
    EXPECT_GT(windows.ahead.taken, 500);
    // Some stems depend on the ones before them and are read again in order. If all were taken,
    // the dependent kinds would not have been tried.
    EXPECT_LT(windows.ahead.taken, windows.ahead.read);
    // What the file holds is what the kinds above make; most stems are
    // taken as read ahead, a few are read again.
    const TReading r = ReadWithThreads(Hpr(stems), 8);
    EXPECT_TRUE(r.error.empty());
    EXPECT_GT(r.ahead.taken, 500);
    EXPECT_LT(r.ahead.taken, r.ahead.read);
    // Just stem 1 reports: it is the second processed stem, and its latitude of 4.5 is the one
    // value of its position below ten.
    EXPECT_EQ(r.messages.count(QStringLiteral("Coordinates may be out of valid bounds!")), 1);
    // The dropped keys come first, then the corrected DBH values and last the merged stems. The
    // two latter reports each have an empty line in front, which makes five.
    ASSERT_EQ(r.memo.size(), 5) << r.memo.join(QStringLiteral(" | ")).toStdString();
    // Every 97th stem repeats a key read before: 7 of them.
    EXPECT_EQ(r.memo[0], QStringLiteral("7 stems were dropped: their StemKey had already been read."));
    EXPECT_TRUE(r.memo[2].contains(QStringLiteral("DBH-values have been corrected"))) << r.memo[2].toStdString();
    EXPECT_TRUE(r.memo[4].contains(QStringLiteral("stems have been merged"))) << r.memo[4].toStdString();
    EXPECT_TRUE(r.messages.join(u' ').contains(QStringLiteral("diametervektor")));
}

} // namespace
