// The stem reader of schema 4.0: felling order, kinds of stems, positions
// and their details, boom data, joined stems, maker values, extensions,
// diameter vectors, the module's results and failures.
#include "reading40/Reading40Support.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/MachineJson.h"
#include "core/StemReaderBase.h"

#include <functional>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Builds small schema 4.0 documents from string helpers, binds them as the current document, reads
// definitions and then stems into a fresh window, and compares the resulting machine with worked
// values. Processed and felled stems land in two separate lists, and stemNumArr holds the felling
// order that links them. Result values inside an extension are found by child position, so tests
// set those positions on the machine after the definitions and before the stems. Log lines and
// messages are checked as well as data. The last test reads one large mixed document in order and
// on threads, and demands the same outcome.
const std::string kMakerNs = "urn:harvester-maker:stanford2010:extension";

// The bound document is shared state: a Bind40 call decides what the count, read and element
// helpers see from then on. The window returned by ReadStems owns the machine, so a test must keep
// it alive while it holds references into the machine.
class Stems40 : public Reading40Fixture {
protected:
    // A window with one species group (key 1, breast height 130) whose
    // machine gets `setup` (the module's result positions, say) before the
    // stems are read.
    std::unique_ptr<TChildForm> ReadStems(const std::string& stems,
                                          const std::function<void(TMachine&)>& setup = {})
    {
        // The species group comes first in the document because the stems refer to its key 1.
        // ReadDefinitions_v4 has to run before ReadStems_v4 for the same reason.
        Bind40(Hpr40(Species40("1", "U1", "Tall") + stems));
        auto f = NewWindow();
        ReadDefinitions_v4(*f);
        // Runs between the two reading steps, so positions set here are in place when the first
        // stem is read. An empty function is skipped, as calling it would throw.
        if (setup)
            setup(f->machine);
        const int n = StemCount40();
        // Both ends of the range are inclusive and count from 0, so n stems are read as 0 to n -
        // 1. A document without stems gives 0 to -1, an empty range.
        ReadStems_v4(*f, f->machine, 0, n - 1);
        return f;
    }

    // A further document's stems into the same machine.
    void ReadMoreStems(TChildForm& f, const std::string& stems)
    {
        // Binds a document without a species group; its stems rely on the definitions the machine
        // already holds from the first one. The window stays the same, so known keys and the
        // felling order carry over.
        Bind40(Hpr40(stems));
        ReadStems_v4(f, f.machine, 0, StemCount40() - 1);
    }

    // The index counts the stems of the document last bound, felled ones included. It therefore
    // differs from an index into the machine's stem list as soon as a felled stem comes earlier.
    static xml::IXMLNode StemElement(int i) { return HprDocV4.Get_Machine().Get_Item(0).Get_Stem().Get_Item(i); }
};

// The order of the children matters to callers: most results are looked up by their zero-based
// place within StemInfo, not by name.
std::string Info(const std::string& values) // StemInfo children
{
    return "<XylocalcResults><StemInfo>" + values + "</StemInfo></XylocalcResults>";
}

// ---- felling order and kinds -------------------------------------------------------------

TEST_F(Stems40, FellingOrderOfMixedStems)
{
    auto f = ReadStems(Felled40("1") + Felled40("2", "MultiTreeFelling") + Processed40("3") + Felled40("4") +
                       Processed40("5"));
    const TMachine& m = f->machine;
    // Processed entries are plain indexes into stem, felled ones are wrapped by FelledEntry. The
    // five stems F, F, P, F, P thus give felled 0, felled 1, stem 0, felled 2, stem 1.
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{FelledEntry(0), FelledEntry(1), 0, FelledEntry(2), 1}));
    ASSERT_EQ(m.stem.size(), 2u);
    ASSERT_EQ(m.felledStem.size(), 3u);
    EXPECT_EQ(m.stem[0].stemKey, 3);
    EXPECT_EQ(m.stem[1].stemKey, 5);
    EXPECT_EQ(m.felledStem[2].stemKey, 4);
    // Each wrapped entry must unwrap to an existing felled stem; at() makes a bad index fail
    // instead of reading outside the list.
    for (int entry : m.stemNumArr)
        if (IsFelledEntry(entry)) {
            EXPECT_TRUE(m.felledStem.at(static_cast<size_t>(FelledIndex(entry))).felled);
        }
    EXPECT_TRUE(f->cbInklFalldaStamordn->isEnabled());

    // A further file continues the order; keys read before leave no trace.
    ReadMoreStems(*f, Processed40("6") + Felled40("3") + Felled40("7") + Processed40("8"));
    // Key 3 comes again as a felled stem, though it was read as a processed one: known keys are
    // shared by both kinds. It is skipped without leaving a gap, so 6, 7 and 8 become stem 2,
    // felled 3 and stem 3.
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{FelledEntry(0), FelledEntry(1), 0, FelledEntry(2), 1, 2, FelledEntry(3), 3}));
    EXPECT_EQ(m.stem.size(), 4u);
    EXPECT_EQ(m.felledStem.size(), 4u);
}

TEST_F(Stems40, EmptyRangeAndKnownKeysLeaveTheMachineAsItWas)
{
    auto f = ReadStems(Processed40("1") + Processed40("2"));
    const std::vector<int> order = f->machine.stemNumArr;
    const QStringList memo = f->Memo6->lines();
    // The range from 1 to 0 is empty. It must change nothing at all, not even add a log line.
    ReadStems_v4(*f, f->machine, 1, 0);
    EXPECT_EQ(f->machine.stemNumArr, order);
    EXPECT_EQ(f->machine.stem.size(), 2u);
    EXPECT_FALSE(f->cbInklFalldaStamordn->isEnabled());
    EXPECT_EQ(f->Memo6->lines(), memo);
    // Known keys: nothing read, and one log line counts them.
    ReadStems_v4(*f, f->machine, 0, 1);
    EXPECT_EQ(f->machine.stemNumArr, order);
    EXPECT_EQ(f->machine.stem.size(), 2u);
    const QStringList after = f->Memo6->lines();
    // The log may only grow by one line at the end; the lines before it are compared unchanged.
    ASSERT_EQ(after.size(), memo.size() + 1);
    EXPECT_EQ(after.mid(0, memo.size()), memo);
    EXPECT_TRUE(after.back().startsWith(QStringLiteral("2 st")) && after.back().contains(QStringLiteral("StemKey")))
        << after.back().toStdString();
}

TEST_F(Stems40, ProcessingCategoryDecidesTheKindOfStem)
{
    // missingCategory is the index of the missingCoord counter expected to be 1, with 0 for
    // single-tree and 1 for multi-tree processing. The value -1 means that neither counter moves,
    // as for felled stems.
    struct Case {
        std::string category, body;
        bool felled, mth;
        int dbh, missingCategory;
    };
    // The multi-tree processing body has no DBH element, so its dbh stays 0 while the reference
    // diameter 210 is still read. An empty category is treated as multi-tree felling.
    const Case cases[] = {
        {"SingleTreeProcessing", kDbhRef40 + SimpleLog40(1), false, false, 200, 0},
        {"MultiTreeProcessing", "<ReferenceDiameter referenceDiameterHeight=\"130\">210</ReferenceDiameter>" + SimpleLog40(1),
         false, true, 0, 1},
        {"SingleTreeFelling", kDbhRef40, true, false, 200, -1},
        {"MultiTreeFelling", kDbhRef40, true, true, 200, -1},
        {"", kDbhRef40, true, true, 200, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("category \"" + c.category + "\"");
        // The body element the category names.
        std::string stem = Stem40("9", c.category, "", "", c.body);
        auto f = ReadStems(stem);
        const TMachine& m = f->machine;
        ASSERT_EQ(m.stem.size() + m.felledStem.size(), 1u);
        const TStem& t = c.felled ? m.felledStem.at(0) : m.stem.at(0);
        EXPECT_EQ(t.felled, c.felled);
        EXPECT_EQ(t.mth, c.mth);
        EXPECT_EQ(t.dbh, c.dbh);
        EXPECT_EQ(t.refDiam, 210);
        EXPECT_EQ(t.oldDbh, -1);
        EXPECT_EQ(t.MTPControlRejectReason, -1);
        // Only processed stems without a position are counted.
        EXPECT_EQ(m.missingCoord[0], c.missingCategory == 0 ? 1 : 0);
        EXPECT_EQ(m.missingCoord[1], c.missingCategory == 1 ? 1 : 0);
    }
}

TEST_F(Stems40, StemValuesAndWideKeys)
{
    // The numbers sit at the limits of their types. The stem key is 2^64 - 1, which as a signed
    // 64-bit value is -1; the object key is 2^32 + 5, of which the low 32 bits, 5, are kept; the
    // stem number 2^32 - 1 must stay positive.
    const std::string stem = "<Stem><StemKey>18446744073709551615</StemKey><ObjectKey>4294967301</ObjectKey>"
                             "<SpeciesGroupKey>1</SpeciesGroupKey><HarvestDate>2021-02-03T10:11:12+01:00</HarvestDate>"
                             "<BioEnergyAdaption>Logging residues and stumps</BioEnergyAdaption>"
                             "<StemNumber>4294967295</StemNumber><ProcessingCategory>SingleTreeProcessing"
                             "</ProcessingCategory><StemCode stemCodeInfo=\"i\">K7</StemCode>"
                             "<StumpTreatment>true</StumpTreatment><SingleTreeProcessedStem>" +
                             kDbhRef40 +
                             "<StemGrade><GradeValue gradeStartPosition=\"0\">2</GradeValue></StemGrade>"
                             "<StemGrade><GradeValue gradeStartPosition=\"310\">1</GradeValue></StemGrade>" +
                             SimpleLog40(1) + "</SingleTreeProcessedStem></Stem>";
    // A key of 2^40 + 5 would collapse to 5 if it passed through 32 bits anywhere. The test looks
    // for the full value both in the stem and in the dictionary of known keys.
    const std::string wide = std::to_string((std::uint64_t{1} << 40) + 5);
    auto f = ReadStems(stem + Processed40(wide) + Processed40("3", SimpleLog40(1), "<StumpTreatment/>"));
    const TMachine& m = f->machine;
    ASSERT_EQ(m.stem.size(), 3u);
    const TStem& t = m.stem[0];
    EXPECT_EQ(t.stemKey, -1); // the 64-bit pattern
    EXPECT_EQ(t.stemNumber, 4294967295LL);
    EXPECT_EQ(t.objKey, 5);
    EXPECT_EQ(t.harvDate, "2021-02-03T10:11:12+01:00");
    EXPECT_EQ(t.bioAdapt, 3);
    EXPECT_EQ(t.stemcode, "K7");
    EXPECT_TRUE(t.StumpTreatment);
    // Each StemGrade element adds one value and one start position, so the two lists stay
    // parallel: grade 2 from 0, grade 1 from 310.
    EXPECT_EQ(t.GradeValue, (std::vector<int>{2, 1}));
    EXPECT_EQ(t.GradeStart, (std::vector<int>{0, 310}));
    EXPECT_EQ(m.stem[1].stemKey, (std::int64_t{1} << 40) + 5);
    EXPECT_TRUE(f->stemKeyDict.contains((std::int64_t{1} << 40) + 5));
    EXPECT_FALSE(m.stem[2].StumpTreatment);
    EXPECT_EQ(m.stem[2].stemcode, QString());
    EXPECT_EQ(m.stem[2].bioAdapt, 2);
}

TEST_F(Stems40, BioEnergyAdaptionTexts)
{
    // The match is case-sensitive: "stumps" in lower case is an unknown text and gives 0, the same
    // value as "None".
    const std::pair<const char*, int> cases[] = {
        {"None", 0}, {"Stumps", 1}, {"Logging residues", 2}, {"Logging residues and stumps", 3}, {"stumps", 0}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        std::string stem = Processed40("1");
        // Swaps the text that Processed40 writes by default. If that helper stopped writing
        // "Logging residues", find would return npos and replace would throw, so the test cannot
        // pass by accident.
        stem.replace(stem.find("Logging residues"), std::string("Logging residues").size(), text);
        auto f = ReadStems(stem);
        EXPECT_EQ(f->machine.stem.at(0).bioAdapt, value);
    }
}

TEST_F(Stems40, ReferenceHeightOfTheFirstStemOfEachKind)
{
    auto ref = [](int height) {
        return "<DBH>200</DBH><ReferenceDiameter referenceDiameterHeight=\"" + std::to_string(height) +
               "\">210</ReferenceDiameter>";
    };
    auto f = ReadStems(Stem40("1", "SingleTreeProcessing", "", "", ref(130) + SimpleLog40(1)) +
                       Stem40("2", "SingleTreeProcessing", "", "", ref(120) + SimpleLog40(1)) +
                       Stem40("3", "MultiTreeProcessing", "", "", ref(110) + SimpleLog40(1)) +
                       Stem40("4", "SingleTreeFelling", "", "", ref(100)) +
                       Stem40("5", "MultiTreeFelling", "", "", ref(90)) +
                       Stem40("6", "MultiTreeFelling", "", "", "<DBH>200</DBH>"));
    // The slots are single-tree processed, multi-tree processed, single-tree felled and multi-tree
    // felled. The first stem of a kind fills its slot: stem 2 keeps its own 120 in refH, but the
    // slot stays at 130.
    EXPECT_EQ(f->machine.refDiamHeight, (std::array<std::int64_t, 4>{130, 110, 100, 90}));
    EXPECT_EQ(f->machine.stem[1].refH, 120);
    // The sixth stem is the third felled one. Without a ReferenceDiameter element its diameter is
    // 0, and the slot keeps the 90 of the stem before it.
    EXPECT_EQ(f->machine.felledStem.at(2).refDiam, 0);
}

// ---- positions ------------------------------------------------------------------------------

TEST_F(Stems40, PositionsAreStoredAsReadAndProjectedWithinBounds)
{
    // The message text below is the English one, so the language has to be set before the stems
    // are read.
    SetLanguage(false);
    auto f = ReadStems(Processed40("1", SimpleLog40(1), "", Base40("60.5", "15.25")) +
                       Processed40("2", SimpleLog40(1), "", Base40("7.9", "15.25")) +
                       Processed40("3", SimpleLog40(1), "", Base40("7.9", "15.25")));
    const TMachine& m = f->machine;
    ASSERT_EQ(m.stem.size(), 3u);
    const TStemCoord& c = m.stem[1].stemCoord;
    EXPECT_DOUBLE_EQ(c.lat, 7.9);
    EXPECT_DOUBLE_EQ(c.long_, 15.25);
    EXPECT_DOUBLE_EQ(c.alt, 112.5);
    double x = 0, y = 0;
    // A latitude below 10 is raised by 10 for the projection only: 7.9 is projected as 17.9, while
    // the stored latitude stays 7.9. Storing the corrected value would break the comparison with
    // lat above.
    GeodeticToGrid(17.9, 15.25, x, y, CoordSyst);
    EXPECT_DOUBLE_EQ(c.SW99X, x);
    EXPECT_DOUBLE_EQ(c.SW99Y, y);
    GeodeticToGrid(17.9, 15.25, x, y, GridSystem::RT90);
    EXPECT_EQ(c.RT90X, static_cast<int>(Round(x)));
    // Only the stem at index 1 shows the message, once per corrected value.
    EXPECT_EQ(messages.texts(), QStringList{"Coordinates out of valid bounds!"});
    EXPECT_DOUBLE_EQ(m.stem[2].stemCoord.lat, 7.9);
    // The extent covers the projected positions.
    GeodeticToGrid(60.5, 15.25, x, y, CoordSyst);
    // X grows with latitude, so the stem at 60.5 sets the maximum and the corrected stems near
    // 17.9 the minimum. Extent values are rounded to whole numbers.
    EXPECT_EQ(m.maxX, static_cast<int>(Round(x)));
    EXPECT_LT(m.minX, m.maxX);
}

TEST_F(Stems40, PositionsNearZeroAreNoPositions)
{
    // Both values have to be near zero for a position to be dropped. At 0.5, 0.3 the stem has
    // none; at 0.5, 17.2 the longitude makes it a position, whose latitude is projected as 10.5.
    auto f = ReadStems(Processed40("1", SimpleLog40(1), "", Base40("0.5", "0.3")) +
                       Processed40("2", SimpleLog40(1), "", Base40("0.5", "17.2")) +
                       Felled40("3", "SingleTreeFelling", "", Base40("0.0", "0.0")));
    const TMachine& m = f->machine;
    EXPECT_EQ(m.missingCoord[0], 1);
    EXPECT_EQ(m.stem[0].stemCoord.SW99X, 0.0);
    // Reading also changes the bound document: the coordinate texts of the dropped position are
    // emptied. A later pass over the same document meets blanks there, not 0.5 and 0.3.
    const xml::IXMLNode blanked = StemElement(0).FindChild("StemCoordinates");
    EXPECT_EQ(blanked.FindChild("Latitude").Text(), QString());
    EXPECT_EQ(blanked.FindChild("Longitude").Text(), QString());
    EXPECT_DOUBLE_EQ(m.stem[1].stemCoord.lat, 0.5);
    EXPECT_GT(m.stem[1].stemCoord.SW99X, 0.0);
    // A felled stem at 0, 0 neither gets a position nor widens the extent.
    EXPECT_EQ(m.felledStem.at(0).stemCoord.SW99X, 0.0);
    double x = 0, y = 0;
    GeodeticToGrid(10.5, 17.2, x, y, CoordSyst);
    // The minimum belongs to the stem projected at 10.5. Had a dropped position been taken into
    // the extent, the minimum would lie elsewhere.
    EXPECT_EQ(m.minX, static_cast<int>(Round(x)));
}

TEST_F(Stems40, BaseAndCraneTipItems)
{
    const std::string crane = "Crane tip position when felling the tree";
    auto f = ReadStems(
        Processed40("1", SimpleLog40(1), "",
                    Base40("60.1", "15.1") + Pos40(crane, "60.15", "15.15") + Base40("60.2", "15.2") +
                        Pos40(crane, "60.25", "15.25")) +
        Processed40("2", SimpleLog40(1), "", Pos40(crane, "61.0", "16.0")));
    const TMachine& m = f->machine;
    // When several items have the same category, the last one wins: base 60.1 is replaced by 60.2
    // and crane tip 60.15 by 60.25. The two categories do not overwrite each other, although they
    // alternate.
    EXPECT_DOUBLE_EQ(m.stem[0].stemCoord.lat, 60.2);
    EXPECT_DOUBLE_EQ(m.stem[0].stemCoordCraneTip.lat, 60.25);
    EXPECT_GT(m.stem[0].stemCoordCraneTip.SW99X, 0.0);
    // The only item is taken as base position and as crane tip.
    EXPECT_DOUBLE_EQ(m.stem[1].stemCoord.lat, 61.0);
    EXPECT_DOUBLE_EQ(m.stem[1].stemCoordCraneTip.long_, 16.0);
    // The crane tip does not widen the extent.
    double x = 0, y = 0;
    GeodeticToGrid(61.0, 16.0, x, y, CoordSyst);
    EXPECT_EQ(m.maxX, static_cast<int>(Round(x)));
}

TEST_F(Stems40, QualityValuesAndDatesOfPositions)
{
    // These attributes and the date are optional. The fragments are shared between a processed and
    // a felled stem to show that both kinds read them in the same way.
    const std::string quality = " qualityIndicatorGNSS=\"RTK fixed\" noOfSatellitesInUseGNSS=\"12\" accuracyCoordinate=\"0.35\"";
    const std::string date = "<CoordinateDate>2021-02-03T10:11:12</CoordinateDate>";
    auto f = ReadStems(
        Processed40("1", SimpleLog40(1), "",
                    Base40("60.1", "15.1", quality, date) +
                        Pos40("Crane tip position when felling the tree", "60.2", "15.2",
                              " qualityIndicatorGNSS=\"DGPS\" noOfSatellitesInUseGNSS=\"x\"")) +
        Felled40("2", "SingleTreeFelling", "", Base40("60.3", "15.3", quality, date)) +
        Processed40("3", SimpleLog40(1), "", Base40("60.4", "15.4")));
    const TStem& p = f->machine.stem.at(0);
    EXPECT_EQ(p.stemCoord.QualityIndicator, "RTK fixed");
    EXPECT_EQ(p.stemCoord.NoOfSatellites, 12);
    EXPECT_FLOAT_EQ(p.stemCoord.AccuracyCoordinate, 0.35f);
    EXPECT_EQ(p.stemCoord.coordDate, "2021-02-03T10:11:12");
    EXPECT_EQ(p.stemCoordCraneTip.QualityIndicator, "DGPS");
    EXPECT_EQ(p.stemCoordCraneTip.NoOfSatellites, 0); // not a number
    // The crane-tip item has no date of its own and must not take over the date of the base
    // position next to it.
    EXPECT_EQ(p.stemCoordCraneTip.coordDate, QString());
    const TStem& felled = f->machine.felledStem.at(0);
    EXPECT_EQ(felled.stemCoord.NoOfSatellites, 12);
    EXPECT_EQ(felled.stemCoord.coordDate, "2021-02-03T10:11:12");
    const TStem& plain = f->machine.stem.at(1);
    EXPECT_EQ(plain.stemCoord.QualityIndicator, QString());
    EXPECT_EQ(plain.stemCoord.coordDate, QString());
    // Reading creates no quality attributes.
    EXPECT_FALSE(StemElement(2).FindChild("StemCoordinates").HasAttribute("qualityIndicatorGNSS"));
}

TEST_F(Stems40, BoomPositioningOfTheFirstTwoElements)
{
    auto boom = [](const std::string& category, const std::string& values) {
        return "<BoomPositioning boomPositioningCategory=\"" + category + "\">" + values + "</BoomPositioning>";
    };
    const std::string three = "<BoomAngle>40</BoomAngle><BoomExtension>7</BoomExtension><MachineBearing>180</MachineBearing>";
    auto f = ReadStems(
        Processed40("1", SimpleLog40(1),
                    boom("Last log cut", three) + boom("Felling", "<BoomAngle>35</BoomAngle><BoomExtension>6</BoomExtension>") +
                        boom("Felling", three)) +
        Processed40("2", SimpleLog40(1), "<BoomPositioning><BoomAngle>1</BoomAngle><BoomExtension>2</BoomExtension></BoomPositioning>"));
    // The category, not the order, decides which fields are filled; here "Last log cut" comes
    // first. The third element would set the felling angle to 40 and the bearing to 180 if it were
    // read, so 35 and 0 show that it was not.
    const TStem& t = f->machine.stem.at(0);
    EXPECT_EQ(t.boomAngLastLog, 40);
    EXPECT_EQ(t.boomExtLastLog, 7);
    EXPECT_EQ(t.BearingLastLog, 180);
    EXPECT_EQ(t.boomAngFell, 35);
    EXPECT_EQ(t.boomExtFell, 6);
    EXPECT_EQ(t.BearingFell, 0); // two values only; the third element is not read
    const TStem& u = f->machine.stem.at(1);
    // Without a category attribute the values belong to neither group, and both stay at 0.
    EXPECT_EQ(u.boomAngFell, 0);
    EXPECT_EQ(u.boomAngLastLog, 0);
}

// ---- joined stems ---------------------------------------------------------------------------

void JoinedFlagAtZero(TMachine& m)
{
    // Each pair holds a child position for processed stems and one for felled stems, with -1 for
    // none. Entry 3 is StemJoined and entry 5 is DBHCorrected, so processed stems have the flag at
    // 0 and the corrected DBH at 1.
    m.stamInfoIndex[3] = {0, -1};
    m.stamInfoIndex[5] = {1, 0};
}

TEST_F(Stems40, ContinuationJoinsTheStemTheModuleMarkedAsJoined)
{
    auto f = ReadStems(Processed40("1", SimpleLog40(1, "430") + SimpleLog40(2, "490"),
                                   Ext40(Info("<StemJoined>true</StemJoined><DBHCorrected>215</DBHCorrected>"))) +
                           Processed40("2", SimpleLog40(3, "400")) +
                           Processed40("3", SimpleLog40(4, "300"), Ext40(Info("<StemJoined>false</StemJoined>"))),
                       JoinedFlagAtZero);
    const TMachine& m = f->machine;
    ASSERT_EQ(m.stem.size(), 2u);
    const TStem& t = m.stem[0];
    ASSERT_EQ(t.log.size(), 3u);
    EXPECT_EQ(t.log[2].logKey, 3);
    // The join height is the length before the join, 430 + 490 = 920. The log of the continuation
    // is then added on top, giving 1320 as the height of the last cut.
    EXPECT_EQ(t.joinHeight, 920);
    EXPECT_EQ(t.heightLastCut, 1320);
    // The joined stem keeps its corrected DBH.
    EXPECT_EQ(t.oldDbh, 200);
    EXPECT_EQ(t.dbh, 215);
    EXPECT_EQ(m.stem[1].stemKey, 3);
    // The continuation gets no entry in the felling order, so the third stem of the document is
    // stem 1. Its key is still recorded as known; otherwise a second reading would bring it in as
    // a stem of its own.
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, 1}));
    EXPECT_TRUE(f->stemKeyDict.contains(2));
    EXPECT_TRUE(f->Memo6->lines().contains(QString::fromUtf8(
        "1 sammanslagning(ar) av stammar har gjorts. Sammanslagning har skett för stam med index 1.")))
        << f->Memo6->lines().join('|').toStdString();
}

TEST_F(Stems40, LogLinesOfACall)
{
    struct Case {
        bool swedish, aggregate;
        QStringList tail;
    };
    const QString dbhSwe = QString::fromUtf8("1 DBH-värde(n) har korrigerats. DBH-värde har korrigerats för stam med index 1.");
    const QString joinSwe =
        QString::fromUtf8("1 sammanslagning(ar) av stammar har gjorts. Sammanslagning har skett för stam med index 1.");
    // The texts are compared exactly. In normal reading a blank line precedes each summary; in
    // aggregate reading the blanks are left out. The two English DBH lines also differ in the full
    // stop after "corrected".
    const Case cases[] = {
        {true, false, {"", dbhSwe, "", joinSwe}},
        {true, true, {dbhSwe, joinSwe}},
        {false, false,
         {"", "1 DBH-values corrected DBH values corrected for stems with index 1.", "",
          "1 stems have been merged. Stem indexes has been merged 1."}},
        {false, true,
         {"1 DBH-values corrected. DBH values corrected for stems with index 1.",
          "1 stems have been merged. Stem indexes has been merged 1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.swedish ? "Swedish" : "English") << (c.aggregate ? ", aggregate" : ""));
        // Language and aggregate mode are globals that the log lines depend on, so both are set
        // before the reading starts.
        SetLanguage(c.swedish);
        AggregateReading = c.aggregate;
        auto f = ReadStems(Processed40("1", SimpleLog40(1),
                                       Ext40(Info("<StemJoined>true</StemJoined><DBHCorrected>215</DBHCorrected>"))) +
                               Processed40("2", SimpleLog40(2)),
                           JoinedFlagAtZero);
        const QStringList lines = f->Memo6->lines();
        // Only the last lines are compared, because earlier ones come from opening the window and
        // reading the definitions.
        EXPECT_EQ(lines.mid(lines.size() - c.tail.size()), c.tail);
    }
}

TEST_F(Stems40, NoJoinAcrossFiles)
{
    auto f = ReadStems(Processed40("1", SimpleLog40(1), Ext40(Info("<StemJoined>true</StemJoined>"))), JoinedFlagAtZero);
    // The first stem really carries the joined flag when its document ends. The next call must
    // still start a new stem, so the join applies only within one call.
    ASSERT_TRUE(f->machine.stem.at(0).forestFuel.sammanslagen);
    ReadMoreStems(*f, Processed40("2", SimpleLog40(2)));
    ASSERT_EQ(f->machine.stem.size(), 2u);
    EXPECT_EQ(f->machine.stem[0].log.size(), 1u);
    EXPECT_EQ(f->machine.stem[1].stemKey, 2);
}

// ---- maker values ------------------------------------------------------------------------------

TEST_F(Stems40, MakerValuesOfTheMultiTreeControl)
{
    // Each element declares the namespace itself, which keeps the fragments independent of the
    // document root. The other fragment uses the same local name under a different namespace and
    // must be ignored.
    const std::string maker = "<hm:StemCountInBunch xmlns:hm=\"" + kMakerNs + "\">3</hm:StemCountInBunch>" +
                              "<hm:RejectReason xmlns:hm=\"" + kMakerNs + "\">2</hm:RejectReason>";
    const std::string other = "<o:RejectReason xmlns:o=\"urn:other\">5</o:RejectReason>";
    auto f = ReadStems(Felled40("1", "SingleTreeFelling", Ext40(maker)) + Felled40("2", "MultiTreeFelling", Ext40(maker)) +
                       Felled40("3", "MultiTreeFelling", Ext40(other)) + Processed40("4", SimpleLog40(1), Ext40(maker)) +
                       Processed40("5"));
    const TMachine& m = f->machine;
    // A single-tree felled stem takes the reject reason but not the bunch count, which stays 0.
    // The processed single-tree stem further down takes both values.
    EXPECT_EQ(m.felledStem.at(0).StemCountInBunch, 0);
    EXPECT_EQ(m.felledStem.at(0).MTPControlRejectReason, 2);
    EXPECT_EQ(m.felledStem.at(1).StemCountInBunch, 3);
    EXPECT_EQ(m.felledStem.at(2).MTPControlRejectReason, -1);
    EXPECT_EQ(m.stem.at(0).StemCountInBunch, 3);
    EXPECT_EQ(m.stem.at(0).MTPControlRejectReason, 2);
    EXPECT_EQ(m.stem.at(1).MTPControlRejectReason, -1);
}

// ---- extensions and diameter vectors ---------------------------------------------------------

TEST_F(Stems40, ExtensionValuesOfProcessedStems)
{
    auto f = ReadStems(
        Processed40("1", SimpleLog40(1),
                    Ext40("<CabinBoomDistance>145</CabinBoomDistance><FellCutInfo><FellCutCoordinates/><A>123.6</A>"
                          "<B>45.5</B></FellCutInfo><StandIn_UserDefinedDefect defectStartPosition=\"10\" "
                          "defectEndPosition=\"20\">3</StandIn_UserDefinedDefect><StandIn_UserDefinedDefect "
                          "defectStartPosition=\"30\" defectEndPosition=\"45\">7</StandIn_UserDefinedDefect>")) +
        Processed40("2", SimpleLog40(1), Ext40("<FellCutInfo><A>187.4</A><B>92.5</B></FellCutInfo>")) +
        Processed40("3", SimpleLog40(1), Ext40("<ExtensionContent><A>10</A><B>20</B></ExtensionContent>")) +
        Felled40("4", "SingleTreeFelling", Ext40("<CabinBoomDistance>99</CabinBoomDistance>")));
    const TMachine& m = f->machine;
    const TStem& a = m.stem.at(0);
    EXPECT_EQ(a.CabinBoomDistance, 145);
    // Angles are rounded to whole numbers with halves going to the even neighbour: 45.5 becomes 46
    // and 92.5 becomes 92. Ordinary values go to the nearest, 123.6 to 124 and 187.4 to 187.
    EXPECT_EQ(a.stemCoord.machineDirection, 124);
    EXPECT_EQ(a.stemCoord.craneAngle, 46);
    // The three lists are parallel, one place for each defect: type 3 from 10 to 20 and type 7
    // from 30 to 45.
    EXPECT_EQ(a.IndicatorType, (std::vector<int>{3, 7}));
    EXPECT_EQ(a.IndicatorStart, (std::vector<int>{10, 30}));
    EXPECT_EQ(a.IndicatorEnd, (std::vector<int>{20, 45}));
    const TStem& b = m.stem.at(1);
    EXPECT_EQ(b.CabinBoomDistance, 0); // another first child
    // The two values are found whether or not FellCutCoordinates comes before them, and the third
    // stem shows the same for an ExtensionContent element.
    EXPECT_EQ(b.stemCoord.machineDirection, 187);
    EXPECT_EQ(b.stemCoord.craneAngle, 92);
    EXPECT_TRUE(b.IndicatorType.empty());
    EXPECT_EQ(m.stem.at(2).stemCoord.machineDirection, 10);
    EXPECT_EQ(m.stem.at(2).stemCoord.craneAngle, 20);
    EXPECT_EQ(m.felledStem.at(0).CabinBoomDistance, 99);
}

std::string Diameters(const std::string& category, const std::vector<std::pair<int, int>>& values)
{
    std::string s = "<DiameterVector diameterMeasurementCategory=\"" + category + "\">";
    for (const auto& [pos, dia] : values)
        s += "<DIA POS=\"" + std::to_string(pos) + "\">" + std::to_string(dia) + "</DIA>";
    return s + "</DiameterVector>";
}

std::string WithDiameters(const std::string& key, const std::string& vectors, const std::string& extra = "")
{
    return Stem40(key, "SingleTreeProcessing", "", extra,
                  kDbhRef40 + "<StemDiameters diameterCategory=\"Over bark\">" + vectors + "</StemDiameters>" +
                      SimpleLog40(1));
}

TEST_F(Stems40, DiameterVectors)
{
    // Measurements lie 5 apart, but only those at multiples of 10 are kept, so 299 and 293 fall
    // out. The "First" vector with its 310 and 305 must not mix with the average one.
    const std::string average = Diameters("Average", {{0, 300}, {5, 299}, {10, 295}, {15, 293}, {20, 290}});
    const std::string first = Diameters("First", {{0, 310}, {10, 305}});
    std::string many;
    // Writes 650 numbers, each followed by a space. The space after the last one counts as the
    // start of another number, which is why vectors of this form end with an extra 0.
    for (int k = 0; k < 650; ++k)
        many += std::to_string(400 - k / 2) + " ";
    struct Case {
        const char* name;
        bool parse;
        std::string stem;
        std::vector<int> vector;
        bool message;
    };
    // A special vector takes precedence over the stem diameters and is read even when
    // ParseDiameterVector is off. Diameters that are no numbers cost the stem its vector and give
    // one message, but do not stop the reading.
    const Case cases[] = {
        {"stem diameters, average at 0, 10, 20 cm", true, WithDiameters("1", average + first), {300, 295, 290}, false},
        {"stem diameters not asked for", false, WithDiameters("1", average), {}, false},
        {"special vector first", true, WithDiameters("1", average, Ext40("<DiameterVectorSpecial>300 295 </DiameterVectorSpecial>")),
         {300, 295, 0}, false},
        {"stem diameters that are no numbers", true, WithDiameters("1", "<DiameterVector diameterMeasurementCategory=\"Average\">"
                                                                        "<DIA POS=\"0\">x</DIA></DiameterVector>"),
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, so the message of one case would be counted in the
        // next without this.
        messages.clear();
        ParseDiameterVector = c.parse;
        auto f = ReadStems(c.stem + Processed40("2"));
        EXPECT_EQ(f->machine.stem.at(0).diaVector, c.vector);
        EXPECT_EQ(f->machine.stem.size(), 2u);
        EXPECT_EQ(messages.texts().size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(messages.lastText(),
                      QString::fromUtf8("Inläsning av diametervektor misslyckades av okänd anledning! StemKey: 1"));
        }
    }

    // A special vector grows past its first 600 places.
    ParseDiameterVector = false;
    auto f = ReadStems(Processed40("1", SimpleLog40(1), Ext40("<DiameterVectorSpecial>" + many + "</DiameterVectorSpecial>")));
    // The 650 numbers and the closing 0 make 651 places. Place 649 holds 400 - 324 = 76 by integer
    // division, which shows that values beyond the first 600 arrive intact.
    ASSERT_EQ(f->machine.stem.at(0).diaVector.size(), 651u);
    EXPECT_EQ(f->machine.stem[0].diaVector[649], 400 - 649 / 2);
    EXPECT_EQ(f->machine.stem[0].diaVector.back(), 0);
}

// ---- the module's results ---------------------------------------------------------------------

void Positions(TMachine& m)
{
    // The first six places map to the grot fields and the last six to the stubbe fields, each
    // holding a child position within Biomass. With -1 a field stays 0; the last one points at
    // child 0 again and so reads 1.5.
    m.bransleIndex = {0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, 0};
    m.stamInfoIndex[0] = {0, 0};
    m.stamInfoIndex[1] = {1, 1};
    m.stamInfoIndex[2] = {2, 2};
    m.stamInfoIndex[4] = {3, -1};
}

TEST_F(Stems40, FuelAndTreeValues)
{
    const std::string biomass = "<Biomass><A>1.5</A><B>2.5</B><C>3.5</C><D>4.5</D><E>5.5</E><F>6.5</F></Biomass>";
    auto results = [&](const std::string& height, const std::string& dominant) {
        return Ext40("<XylocalcResults>" + biomass + "<StemInfo><H>" + height + "</H><D>" + dominant +
                     "</D><C>1234.5</C><N>true</N></StemInfo></XylocalcResults>");
    };
    auto f = ReadStems(Processed40("1", SimpleLog40(1), results("234.5", "18")) +
                           Processed40("2", SimpleLog40(1), results("234.6", "T18.4")),
                       Positions);
    const TForestFuel& a = f->machine.stem.at(0).forestFuel;
    EXPECT_DOUBLE_EQ(a.grotKgTS, 1.5);
    EXPECT_DOUBLE_EQ(a.grotKg, 2.5);
    EXPECT_DOUBLE_EQ(a.grotm3s, 3.5);
    EXPECT_DOUBLE_EQ(a.grotm3fub, 4.5);
    EXPECT_DOUBLE_EQ(a.grotkWhTorr, 5.5);
    EXPECT_DOUBLE_EQ(a.grotkWhFuktig, 6.5);
    EXPECT_DOUBLE_EQ(a.stubbeKgTS, 0.0);
    EXPECT_DOUBLE_EQ(a.stubbekWhFuktig, 1.5);
    // The height is rounded to a whole number, halves to even, and then divided by 100: 234.5
    // gives 234 and 2.34, whereas 234.6 gives 235 and 2.35. The value 1234.5 becomes 12.34 in the
    // same way.
    EXPECT_DOUBLE_EQ(a.tradhojd, 2.34);
    // The plain number 18 is not taken over, while "T18.4" in the second stem is kept as text.
    EXPECT_EQ(a.ovrehojd, QString());
    EXPECT_DOUBLE_EQ(a.krongrans, 12.34);
    EXPECT_TRUE(a.topplos);
    const TForestFuel& b = f->machine.stem.at(1).forestFuel;
    EXPECT_DOUBLE_EQ(b.tradhojd, 2.35);
    EXPECT_EQ(b.ovrehojd, "T18.4");
}

TEST_F(Stems40, CorrectedDbhShiftsTheLaterPositions)
{
    SetLanguage(false);
    auto setup = [](TMachine& m) {
        // The positions describe a StemInfo without a corrected DBH. When DBHCorrected is present,
        // the later ones move up by one: entry 6 then reads child 7, and entries 7 and 8 read
        // children 8 and 9.
        m.stamInfoIndex[5] = {5, 5};
        m.stamInfoIndex[6] = {6, 6};
        m.stamInfoIndex[7] = {-1, 7};
        m.stamInfoIndex[8] = {-1, 8};
        m.refDiamHeight = {130, 0, 130, 0};
    };
    // Five children fill places 0 to 4, so that the next element lands at 5, where DBHCorrected is
    // expected.
    const std::string filler = "<a>0</a><b>0</b><c>0</c><d>0</d><e>0</e>";
    const std::string corrected = Ext40(Info(filler + "<DBHCorrected>215</DBHCorrected><x>9</x><t>0.004</t>"));
    const std::string plain = Ext40(Info(filler + "<z>0</z><t>0.003</t>"));
    const std::string felled =
        Ext40(Info(filler + "<DBHCorrected>150</DBHCorrected><x>0</x><t>0.001</t><EstimatedStem>0.03</EstimatedStem>"
                            "<s>0.04</s>"));
    auto f = ReadStems(Processed40("1", SimpleLog40(1), corrected) + Processed40("2", SimpleLog40(1), plain) +
                           Felled40("3", "SingleTreeFelling", felled) + Processed40("4", SimpleLog40(1), corrected),
                       setup);
    const TMachine& m = f->machine;
    const TStem& a = m.stem.at(0);
    EXPECT_EQ(a.oldDbh, 200);
    EXPECT_EQ(a.dbh, 215);
    EXPECT_EQ(a.refDiam, 215); // breast height 130 equals the reference height
    EXPECT_EQ(a.refH, 130);
    EXPECT_DOUBLE_EQ(a.forestFuel.toppvolym, 0.004);
    const TStem& b = m.stem.at(1);
    // Another element stands at place 5 here, so no correction is made: oldDbh keeps its -1 and
    // the top volume is read from the unshifted place 6.
    EXPECT_EQ(b.oldDbh, -1);
    EXPECT_DOUBLE_EQ(b.forestFuel.toppvolym, 0.003);
    const TStem& c = m.felledStem.at(0);
    EXPECT_EQ(c.dbh, 150);
    EXPECT_EQ(c.refDiam, 150);
    EXPECT_DOUBLE_EQ(c.m3subXylocalc, 0.03);
    EXPECT_DOUBLE_EQ(c.m3sobXylocalc, 0.04);
    // The numbers count from 1 within each list, with F for felled stems. The fourth stem of the
    // document is the third processed one and appears as 3.
    EXPECT_TRUE(f->Memo6->lines().contains(
        "3 DBH-values corrected DBH values corrected for stems with index 1, F1, 3."))
        << f->Memo6->lines().join('|').toStdString();
}

TEST_F(Stems40, EstimatedStemVolumesOfProcessedStems)
{
    auto setup = [](TMachine& m) {
        // Entry 7 is the volume under bark and entry 8 the one over bark. With no corrected DBH in
        // the StemInfo, the positions apply unshifted, giving 0.21 and 0.25.
        m.stamInfoIndex[7] = {0, 0};
        m.stamInfoIndex[8] = {1, 1};
    };
    const std::string estimate = Ext40(Info("<u>0.21</u><o>0.25</o>"));
    auto f = ReadStems(Processed40("1", SimpleLog40(1, "400", "0.3", "0.27"), estimate) +
                           Processed40("2", SimpleLog40(1, "400", "", ""), estimate) + Processed40("3", "", estimate),
                       setup);
    const TMachine& m = f->machine;
    // Logs with volumes keep them.
    EXPECT_DOUBLE_EQ(m.stem[0].m3sob, 0.3);
    EXPECT_DOUBLE_EQ(m.stem[0].log[0].m3sub, 0.27);
    // Logs without: the estimate goes into the first log and the stem.
    EXPECT_DOUBLE_EQ(m.stem[1].m3sob, 0.25);
    EXPECT_DOUBLE_EQ(m.stem[1].m3sub, 0.21);
    EXPECT_DOUBLE_EQ(m.stem[1].log[0].m3sob, 0.25);
    // No logs: the stem alone, no log is made.
    EXPECT_DOUBLE_EQ(m.stem[2].m3sob, 0.25);
    EXPECT_TRUE(m.stem[2].log.empty());
}

// ---- failures -----------------------------------------------------------------------------------

TEST_F(Stems40, FailingStemEndsTheReadingAndLeavesTheStemsBefore)
{
    // The reading is set up by hand because the exception would leave ReadStems before it returned
    // the window, and the machine could not be examined afterwards.
    Bind40(Hpr40(Species40("1", "U1", "Tall") + Processed40("1") + Felled40("2") +
                 Stem40("3", "SingleTreeProcessing", "", "", "<DBH>x</DBH>" + SimpleLog40(1)) + Processed40("4")));
    auto f = NewWindow();
    ReadDefinitions_v4(*f);
    EXPECT_THROW(ReadStems_v4(*f, f->machine, 0, 3), ERunError);
    const TMachine& m = f->machine;
    ASSERT_EQ(m.stem.size(), 1u);
    EXPECT_EQ(m.stem[0].stemKey, 1);
    EXPECT_EQ(m.felledStem.size(), 1u);
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, FelledEntry(0)}));
    // The failing stem must not be recorded as known, or a later attempt would skip it. Stem 4 is
    // never reached.
    EXPECT_FALSE(f->stemKeyDict.contains(3));
    EXPECT_FALSE(f->stemKeyDict.contains(4));
}

TEST_F(Stems40, FailingContinuationLeavesTheStemItJoinsAsItWas)
{
    // The first log of the continuation is valid and the second fails on its length. The fault
    // thus appears after part of the continuation has already been read.
    Bind40(Hpr40(Species40("1", "U1", "Tall") +
                 Processed40("1", SimpleLog40(1, "430"), Ext40(Info("<StemJoined>true</StemJoined>"))) +
                 Processed40("2", SimpleLog40(2, "400") + Log40(3, "abc", Vol40("m3sob", "0.1")))));
    auto f = NewWindow();
    ReadDefinitions_v4(*f);
    JoinedFlagAtZero(f->machine);
    EXPECT_THROW(ReadStems_v4(*f, f->machine, 0, 1), ERunError);
    ASSERT_EQ(f->machine.stem.size(), 1u);
    const TStem& t = f->machine.stem[0];
    EXPECT_EQ(t.log.size(), 1u);
    // Adding the valid log at once would give 830 here and 0.2 as volume. The continuation has to
    // be read whole before anything of it goes into the joined stem.
    EXPECT_EQ(t.heightLastCut, 430);
    EXPECT_EQ(t.joinHeight, 0);
    EXPECT_DOUBLE_EQ(t.m3sob, 0.1);
}

// ---- reading ahead on other threads ---------------------------------------------------

// Stems of many kinds by their number: joined stems and continuations,
// corrected DBH, reference heights that change, positions below 10 degrees
// and at 0, log positions, felled and multi-tree stems, repeated keys.
std::string ManyKindsStem40(int i)
{
    // Now and then a key is repeated: i = 96 gives 46, the key already used by i = 45. Such stems
    // have to be skipped when reading ahead as well.
    const std::string key = std::to_string(i % 97 == 96 ? i - 50 : i + 1);
    // The first matching condition wins. Index 1 gets latitude 4.5, and as it is also the second
    // processed stem, it is the one that shows the message about bounds.
    const std::string positions = i % 53 == 9   ? Base40("0", "0")
                                  : i % 41 == 1 ? Base40("4.5", "15.5")
                                  : i % 29 == 14 ? ""
                                                 : Base40(std::to_string(60.0 + i * 1e-4), "15.25");
    if (i % 11 == 3)
        return Felled40(key, i % 2 ? "SingleTreeFelling" : "MultiTreeFelling", "", positions);
    // A stem with i % 17 == 4 is marked as joined, and the next number, with remainder 5, has no
    // extension at all, like a plain continuation. StemJoined is written first so that it stays at
    // position 0 and DBHCorrected at 1.
    std::string info = i % 17 == 4 ? "<StemJoined>true</StemJoined>" : "<StemJoined>false</StemJoined>";
    if (i % 7 == 2)
        info += "<DBHCorrected>" + std::to_string(180 + i % 30) + "</DBHCorrected>";
    const std::string extra = i % 17 == 5 ? "" : Ext40(Info(info));
    std::string logs;
    for (int k = 0; k < 1 + i % 3; ++k) {
        const std::string where = (i + k) % 4 == 0 ? "" :
            "<LogCoordinates receiverPosition=\"Product position\"><Latitude>60.5</Latitude><Longitude>" +
            std::to_string(15.0 + k) + "</Longitude></LogCoordinates>";
        logs += Log40(k + 1, std::to_string(300 + 10 * k) + ".5", Vol40("m3sob", "0.1") + Vol40("m3sub", "0.09"),
                      Dia40("Top ob", 150 - k), where);
    }
    // The height is 0 for the first 40 stems, then 130, with 150 at multiples of 13, first at i =
    // 52. The heights therefore change well into the reading.
    const std::string height = i < 40 ? "0" : i % 13 == 0 ? "150" : "130";
    const std::string body =
        "<DBH>200</DBH><ReferenceDiameter referenceDiameterHeight=\"" + height + "\">210</ReferenceDiameter>" + logs;
    return Stem40(key, i % 23 == 8 ? "MultiTreeProcessing" : "SingleTreeProcessing", positions, extra, body);
}

TEST_F(Stems40, StemsReadAheadOnThreadsAreTheStemsReadInOrder)
{
    std::string stems;
    for (int i = 0; i < 600; ++i)
        stems += ManyKindsStem40(i);
    struct Reading {
        QByteArray machine;
        QStringList memo, messages;
        reading::TReadAheadCount ahead;
    };
    // Settings for threads and window are global, so they are set before each reading and put back
    // to -1 and 0 afterwards. The count is fetched right after the reading because it describes
    // the latest one.
    auto read = [&](int threads, int window) {
        reading::SetReadAheadThreads(threads);
        reading::SetReadAheadWindow(window);
        messages.clear();
        auto f = ReadStems(stems, [](TMachine& m) {
            m.stamInfoIndex[3] = {0, 0}; // StemJoined
            m.stamInfoIndex[5] = {1, 1}; // DBHCorrected
        });
        Reading r{MachineToJson(f->machine), f->Memo6->lines(), messages.texts(), reading::LastReadAheadCount()};
        reading::SetReadAheadThreads(-1);
        reading::SetReadAheadWindow(0);
        return r;
    };
    // With no threads the stems are read one after another; this result is the measure for the
    // other readings.
    const Reading inOrder = read(0, 0);
    // In one go, and a few stems at a time.
    for (int window : {0, 50}) {
        SCOPED_TRACE(window);
        const Reading ahead = read(8, window);
        // EXPECT_TRUE keeps a failure short, as EXPECT_EQ would print both whole JSON texts.
        EXPECT_TRUE(ahead.machine == inOrder.machine);
        EXPECT_EQ(ahead.memo, inOrder.memo);
        EXPECT_EQ(ahead.messages, inOrder.messages);
        EXPECT_EQ(ahead.messages.size(), 1);
        // More than 400 of the 600 stems must come from the threads, otherwise the comparison
        // would prove little. Fewer must be taken than were read, so the case of a result read
        // ahead but not used is covered too.
        EXPECT_GT(ahead.ahead.taken, 400);
        EXPECT_LT(ahead.ahead.taken, ahead.ahead.read);
    }
}

} // namespace
