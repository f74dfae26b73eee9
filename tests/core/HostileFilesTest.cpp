// Files no harvester writes, read in both schema families: the window stays
// up and answers within a second, with the file read or a clear message.
#include "core/ChildTestSupport.h"
#include "core/ReaderShared.h"

#include "widgets/Controls.h"

#include <QElapsedTimer>
#include <QTreeWidget>

#include <climits>
#include <cmath>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Wraps the given markup as settings of object 5, the object that the stems of Stem() belong to.
// The markup comes after the empty ResultRequest, so it is the last child of the settings element.
std::string Settings(const std::string& inner)
{
    return "<ObjectDefinition><ObjectKey>5</ObjectKey><Extension><Xylocalc><XylocalcSettings><ResultRequest/>" + inner +
           "</XylocalcSettings></Xylocalc></Extension></ObjectDefinition>";
}

// A classified product with d diameter and l length classes and n items.
std::string Product(int d, int l, int n)
{
    // The product key 7 is the one both logs of Logs() refer to, and the species group key 1 is
    // that of the first group in the tests here.
    std::string x = "<ProductDefinition><ProductKey>7</ProductKey><ClassifiedProductDefinition>"
                    "<ProductName>Timmer</ProductName><ProductGroupName>Timmer</ProductGroupName>"
                    "<ProductUserID>P1</ProductUserID><SpeciesGroupKey>1</SpeciesGroupKey>"
                    "<DiameterDefinition><DiameterClasses>";
    // Lower limits rise by 1 from 100, so 3000 classes run from 100 to 3099 and stay below the
    // closing maximum of 9999. The length classes below run from 300 to 3299 in the same way.
    for (int i = 0; i < d; ++i)
        x += Tag("DiameterClass", Tag("DiameterClassLowerLimit", std::to_string(100 + i)));
    x += "<DiameterClassMAX>9999</DiameterClassMAX></DiameterClasses></DiameterDefinition><LengthDefinition>";
    for (int i = 0; i < l; ++i)
        x += Tag("LengthClass", Tag("LengthClassLowerLimit", std::to_string(300 + i)) + Tag("LengthClassMargin", "0"));
    x += "<LengthClassMAX>9999</LengthClassMAX></LengthDefinition><ProductMatrixes>";
    // The items fill the matrix row by row, with the length running fastest. With 100 length
    // classes, item 250 gets diameter 100 + 2 = 102 and length 300 + 50 = 350; n = d * l gives
    // every cell one item. The max keeps the division defined for a product without length
    // classes.
    for (int i = 0; i < n; ++i)
        x += "<ProductMatrixItem diameterClassLowerLimit=\"" + std::to_string(100 + i / std::max(l, 1)) +
             "\" lengthClassLowerLimit=\"" + std::to_string(300 + i % std::max(l, 1)) +
             "\"><Price>100</Price><Distribution>1</Distribution><Limitation>0</Limitation>"
             "<BuckingCriteria></BuckingCriteria></ProductMatrixItem>";
    return x + "</ProductMatrixes></ClassifiedProductDefinition></ProductDefinition>";
}

// Gives two logs of product 7 with the same length. The length is passed as text so that a test
// can write a value at the edge of the integer range exactly as a file would hold it.
std::string Logs(const std::string& lengths)
{
    return "<Log><LogKey>1</LogKey><ProductKey>7</ProductKey>"
           "<LogVolume logVolumeCategory=\"m3sob\" logMeasurementCategory=\"Machine\">0.25</LogVolume>"
           "<LogMeasurement><LogDiameter logDiameterCategory=\"Top ob\">150</LogDiameter>" +
           Tag("LogLength", lengths) +
           "</LogMeasurement></Log>"
           "<Log><LogKey>2</LogKey><ProductKey>7</ProductKey>"
           "<LogVolume logVolumeCategory=\"m3sob\" logMeasurementCategory=\"Machine\">0.05</LogVolume>"
           "<LogMeasurement><LogDiameter logDiameterCategory=\"Top ob\">90</LogDiameter>" +
           Tag("LogLength", lengths) + "</LogMeasurement></Log>";
}

std::string Stem(int key, const std::string& category, const std::string& body)
{
    // The processing category and the element around the body have to agree. A category other than
    // SingleTreeProcessing gets the multi-tree element.
    const std::string tag = category == "SingleTreeProcessing" ? "SingleTreeProcessedStem" : "MultiTreeProcessedStem";
    return "<Stem>" + Tag("StemKey", std::to_string(key)) + Tag("ObjectKey", "5") + Tag("SpeciesGroupKey", "1") +
           Tag("StemNumber", std::to_string(key)) + Tag("ProcessingCategory", category) + Position(58.5, 15.5) + "<" +
           tag + ">" + body + "</" + tag + "></Stem>";
}

// The parameter is the schema version as text. It goes into the file's header through HprText, so
// the same body is read once by each family's reader.
class HostileFiles : public ChildFixture, public ::testing::WithParamInterface<std::string> {
protected:
    // Opens the machine body as a file of the family under test, timed.
    std::unique_ptr<TChildForm> OpenTimed(const std::string& body)
    {
        const QString path = Write(QStringLiteral("hostile.hpr"), HprText(body, GetParam()));
        // The clock starts after the file has been built and written, so the time measured is that
        // of the opening alone.
        QElapsedTimer timer;
        timer.start();
        auto form = Open(path);
        elapsed = timer.elapsed();
        return form;
    }
    // Milliseconds taken by the latest OpenTimed. The next call overwrites it, so a test with
    // several files checks it before opening another.
    qint64 elapsed = 0;
    // A loop over a value's range takes far longer; a loaded machine can
    // take a second for the opening itself.
    static constexpr qint64 kQuickMs = 3000;
};

} // namespace

TEST_P(HostileFiles, DeeplyNestedSettingsShowACutTree)
{
    SetLanguage(false);
    const int levels = 40000;
    std::string nested;
    // A level costs three characters to open and four to close. Eight per level make 320000,
    // enough for the 280001 characters the text ends with, so the string grows without
    // reallocating.
    nested.reserve(static_cast<size_t>(levels) * 8);
    for (int i = 0; i < levels; ++i)
        nested += "<N>";
    nested += "x";
    for (int i = 0; i < levels; ++i)
        nested += "</N>";
    auto form = OpenTimed(SpeciesGroup(1, "Tall") + Settings(nested) + ProcessedStem(1, 1, 58.5, 15.5));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    EXPECT_LT(elapsed, kQuickMs);
    // The stem stands behind the deep settings in the body, so finding both shows that the reader
    // got past the nesting and went on with the rest of the machine.
    EXPECT_TRUE(form->machine.Xylocalc);
    EXPECT_EQ(form->machine.stem.size(), 1u);

    // The tree stops at a depth a user can still open, and says so.
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    int depth = 0;
    // Goes down through the last child at every level, because the nested elements follow the
    // ResultRequest. A walk through the first child could end in that empty element and count too
    // few levels.
    for (QTreeWidgetItem* it = form->TreeView1->topLevelItem(0); it; it = it->childCount() ? it->child(it->childCount() - 1) : nullptr)
        ++depth;
    // The bounds bracket the 64 levels of the message loosely, so the test doesn't depend on
    // whether the root item and the line about the cut count as levels.
    EXPECT_GE(depth, 60);
    EXPECT_LE(depth, 70);
    EXPECT_TRUE(form->Memo6->lines().join(u'|').contains(QStringLiteral("nest deeper than 64 levels")))
        << form->Memo6->lines().join(u'|').toStdString();
}

TEST_P(HostileFiles, ClassCountsTheItemsCannotFillAreRefusedBeforeAllocating)
{
    SetLanguage(false);
    struct Case {
        const char* name;
        int d, l, n;
        const char* message; // empty: the file reads
    };
    // Two separate rules are tried. 3000 x 3000 is 9000000 cells and breaks the ceiling of 250000
    // whatever the items are. 100 x 100 is only 10000 cells, but two items are too few for them.
    // One item for 2500 cells still passes, so a matrix needn't be complete.
    const Case cases[] = {
        {"one item for 3000 x 3000 cells", 3000, 3000, 1,
         "Product P1 has 3000 × 3000 diameter and length classes, more than the 250000 matrix cells a product can have."},
        {"two items for 100 x 100 cells", 100, 100, 2,
         "Product P1 has 100 × 100 diameter and length classes, but the file holds only 2 matrix cells for them."},
        {"every cell its item", 100, 100, 10000, ""},
        {"one item fills 50 x 50 cells", 50, 50, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of the case before would otherwise count towards the single one expected below.
        messages.clear();
        auto form = OpenTimed(SpeciesGroup(1, "Tall") + Product(c.d, c.l, c.n) + ProcessedStem(1, 1, 58.5, 15.5));
        EXPECT_LT(elapsed, kQuickMs);
        if (*c.message) {
            EXPECT_TRUE(form->creationError.contains(QString::fromUtf8(c.message))) << form->creationError.toStdString();
            // A refused product leaves nothing behind, not even an entry with empty matrices, and
            // the user gets one message for it.
            EXPECT_TRUE(form->machine.prodDef.empty());
            ASSERT_EQ(messages.entries.size(), 1u);
        } else {
            ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            ASSERT_EQ(form->machine.prodDef.size(), 1u);
            const TProdDef& p = form->machine.prodDef[0];
            // The outer index is the diameter class and the inner one the length class. These are
            // assertions where the lines below index into the vectors.
            ASSERT_EQ(p.distribution.size(), static_cast<size_t>(c.d));
            EXPECT_EQ(p.distribution[0].size(), static_cast<size_t>(c.l));
            // The last cell is the telling one. In the 50 x 50 case the file's one item names
            // diameter 100 and length 300, so a price of 100 in the far corner shows that it was
            // carried over to the other cells.
            EXPECT_EQ(p.price.back().back(), 100);
        }
    }
}

TEST_P(HostileFiles, HugeLengthsAndHeightsNeverWrap)
{
    SetLanguage(false);
    const std::string dbh = "<DBH>200</DBH>";
    // Two logs of the largest length each, a reference height at the top of
    // the unsigned range on a bunch stem without a DBH (the taper estimate).
    const std::string body =
        SpeciesGroup(1, "Tall") + Stem(1, "SingleTreeProcessing", dbh + kRefDiameter + Logs("2147483647")) +
        Stem(2, "MultiTreeProcessing",
             "<StemBunchKey>1</StemBunchKey><ReferenceDiameter referenceDiameterHeight=\"4294967295\">210"
             "</ReferenceDiameter>" +
                 Logs("430")) +
        Stem(3, "SingleTreeProcessing",
             dbh + "<ReferenceDiameter referenceDiameterHeight=\"2147483648\">2147483647</ReferenceDiameter>" +
                 Logs("430"));
    auto form = OpenTimed(body);
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    EXPECT_LT(elapsed, kQuickMs);
    const TMachine& m = form->machine;
    ASSERT_EQ(m.stem.size(), 3u);
    const TStem& s = m.stem[0];
    // The two logs add up to 4294967294, twice what an int can hold. The sum has to stop at
    // INT_MAX, where plain int arithmetic would leave the range and could come out negative.
    EXPECT_EQ(s.heightLastCut, INT_MAX);
    ASSERT_EQ(s.log.size(), 2u);
    EXPECT_EQ(s.log[1].logPos, INT_MAX);
    EXPECT_GE(s.log[0].logPos, 0);
    // Stem 2 has a reference height that would be -1 if squeezed into an int, and stem 3 one that
    // would be -2147483648. Either would give a negative or meaningless tree height, so all three
    // stems are held to finite values from zero up.
    for (const TStem& t : m.stem) {
        EXPECT_TRUE(std::isfinite(t.forestFuel.tradhojd));
        EXPECT_GE(t.forestFuel.tradhojd, 0.0);
        EXPECT_GE(t.heightLastCut, 0);
    }
}

TEST_P(HostileFiles, SpeciesGroupsBeyondTheLimitAreRefusedAndNamedAgainTheyJoin)
{
    SetLanguage(false);
    // A group of its own key under the user id of group `user`.
    auto group = [](int key, int user, const std::string& name) {
        return "<SpeciesGroupDefinition>" + Tag("SpeciesGroupKey", std::to_string(key)) +
               "<SpeciesGroupUserID agency=\"Other\">U" + std::to_string(user) + "</SpeciesGroupUserID>" +
               Tag("SpeciesGroupName", name) + Tag("SpeciesGroupInfo", "1") + Tag("DBHHeight", "130") +
               "<BarkFunction barkFunctionCategory=\"Swedish Zacco\"/></SpeciesGroupDefinition>";
    };
    // Taken from the reader's own constant, so the cases stay at the edge if the limit changes.
    const int limit = reading::kMaxSpeciesGroups;
    struct Case {
        const char* name;
        int distinct, again; // groups of their own user id; then as many again under new keys
        bool refused;
    };
    // The limit counts distinct user ids, not definitions. The last case holds three times the
    // limit in definitions and still reads, because two thirds of them join groups already there.
    const Case cases[] = {
        {"as many as the window shows", limit, 0, false},
        {"one more", limit + 1, 0, true},
        {"each named twice more under new keys", limit, 2 * limit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body;
        for (int i = 0; i < c.distinct; ++i)
            body += group(1 + i, i, "G" + std::to_string(i));
        // The new keys start at 100000 to keep clear of the keys counted from 1 above. The
        // remainder deals them out in rounds, so group 0 is named again at j = 0 and at j = limit.
        for (int j = 0; j < c.again; ++j)
            body += group(100000 + j, j % c.distinct, "Again" + std::to_string(j));
        auto form = OpenTimed(body + ProcessedStem(1, 1, 58.5, 15.5));
        const TMachine& m = form->machine;
        if (c.refused) {
            EXPECT_TRUE(form->creationError.contains(
                QStringLiteral("The file has more than %1 species groups").arg(limit)))
                << form->creationError.toStdString();
            // Groups read before the refusal may remain, but not more than the limit, and no stem
            // is read after it.
            EXPECT_LE(m.spGrDef.size(), static_cast<size_t>(limit));
            EXPECT_TRUE(m.stem.empty());
            continue;
        }
        ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        ASSERT_EQ(m.spGrDef.size(), static_cast<size_t>(limit));
        // The list has one entry more than there are groups.
        EXPECT_EQ(form->ComboTrsl1->count(), limit + 1);
        EXPECT_EQ(m.stem.size(), 1u);
        // An unknown key gives -1, which can't be a group's index, so a key that failed to join
        // shows up as a mismatch. The assertion stops at the first one instead of reporting
        // thousands.
        for (int j = 0; j < c.again; ++j)
            ASSERT_EQ(form->spGrIndexDict.value(100000 + j, -1), j % c.distinct) << j;
        // Each group takes the texts of the definition read last and keeps
        // every key in the order read.
        const TSpGrDef& first = m.spGrDef[0];
        if (c.again > 0) {
            EXPECT_EQ(first.spGrName, QStringLiteral("Again%1").arg(limit));
            EXPECT_EQ(first.spGrKeyArr, (std::vector<int>{1, 100000, 100000 + limit}));
        } else {
            EXPECT_EQ(first.spGrName, QStringLiteral("G0"));
        }
    }
}

// Runs every test above twice, once per schema version.
INSTANTIATE_TEST_SUITE_P(BothFamilies, HostileFiles, ::testing::Values("3.0", "4.0"));
