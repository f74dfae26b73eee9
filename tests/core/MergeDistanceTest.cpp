// The merge-distance check of a further file of an aggregate.
#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <string>

using namespace stemlyx;

namespace {

// The values are texts, so a test can write an empty element, a word, or a number with exactly the
// digits it needs. The receiver text is what tells a base machine position from a crane tip one.
std::string Pos(const std::string& receiver, const std::string& lat, const std::string& lon)
{
    return "<StemCoordinates receiverPosition=\"" + receiver + "\"><Latitude>" + lat + "</Latitude><Longitude>" +
           lon + "</Longitude><Altitude>0</Altitude></StemCoordinates>";
}

std::string Base(const std::string& lat, const std::string& lon)
{
    return Pos("Base machine position", lat, lon);
}

std::string Crane(const std::string& lat, const std::string& lon)
{
    return Pos("Crane tip position when felling the tree", lat, lon);
}

// The key is 1 for every stem, as the check goes by position and order in the document.
std::string StemWith(const std::string& positions)
{
    return "<Stem><StemKey>1</StemKey>" + positions + "</Stem>";
}

// The defaults give a document for the 2.1 binding that Load() uses. The schema 4 test passes its
// own namespace and version.
std::string Hpr(const std::string& stems, const char* ns = "urn:silvanor:stanford2010", const char* version = "3.0")
{
    return std::string("<HarvestedProduction xmlns=\"") + ns + "\" version=\"" + version + "\"><Machine>" + stems +
           "</Machine></HarvestedProduction>";
}

// Grid position of a text position as the check projects it: single
// precision, 10 degrees added below 10.
void Grid(const std::string& latText, const std::string& lonText, double& x, double& y)
{
    // Near 60 degrees neighbouring floats lie about 0.000004 degrees apart, some 0.4 m on the
    // ground. Computing in double here would give distances that differ from those of the check by
    // that much.
    float lat = static_cast<float>(StrToFloat(QString::fromStdString(latText)));
    float lon = static_cast<float>(StrToFloat(QString::fromStdString(lonText)));
    // A latitude of 9.5 becomes 19.5 and a longitude of 5.25 becomes 15.25.
    if (lat < 10.0f)
        lat += 10.0f;
    if (lon < 10.0f)
        lon += 10.0f;
    // In the result x is the northing and y the easting.
    GeodeticToGrid(lat, lon, x, y, GridSystem::SWEREF99);
}

class MergeDistanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppState();
        form = std::make_unique<TChildForm>();
        // The version selects which of the two bound documents the check reads; at 3 it is the one
        // that Load() binds.
        form->HprVersion = 3.0f;
    }
    void TearDown() override
    {
        form.reset();
        ReleaseHprDocuments();
    }
    void Load(const std::string& xml)
    {
        // The fixture keeps the document as well as its binding, so that Texts() can look at what
        // the check has changed in it.
        doc = xml::Document::LoadFromString(xml);
        HprDocV2 = hpr::v21::BindHarvestedProduction(doc);
    }
    // An aggregate whose stand is one point, its extent as recorded.
    void Corner(int x, int y)
    {
        // Minimum and maximum are the same on both axes, so a distance to the aggregate is simply
        // one to this point. A northing other than zero also marks the aggregate as already having
        // a file.
        form->aggrMachine.minX = form->aggrMachine.maxX = x;
        form->aggrMachine.minY = form->aggrMachine.maxY = y;
    }
    // The aggregate put whole metres south and west of a position (the
    // distances then round to those metres).
    void AggregateAt(const std::string& lat, const std::string& lon, int dX, int dY)
    {
        // Both terms are whole metres, so what remains of the distance beyond dX and dY is less
        // than a metre and disappears in the rounding.
        double x = 0, y = 0;
        Grid(lat, lon, x, y);
        Corner(static_cast<int>(Round(x)) - dX, static_cast<int>(Round(y)) - dY);
    }
    // The brackets make empty elements visible: two elements of which the first is blank give
    // [][69.0].
    std::string Texts(const char* xpath)
    {
        std::string out;
        for (const pugi::xpath_node& n : doc->Dom().select_nodes(xpath))
            out += std::string("[") + n.node().child_value() + "]";
        return out;
    }

    std::unique_ptr<TChildForm> form;
    xml::DocPtr doc;
};

TEST_F(MergeDistanceTest, FirstFileIsAcceptedUntouched)
{
    Load(Hpr(StemWith(Base("0", "0")) + StemWith(Base("69.0", "21.0"))));
    // A northing of zero stands for an aggregate without any file yet. There is nothing to measure
    // against, so the file is accepted, the distance is reset from 77 to 0 and the zero latitude
    // isn't blanked.
    form->aggrMachine.maxX = 0;
    int maxDist = 77;
    EXPECT_TRUE(form->CheckMergeDistance(maxDist));
    EXPECT_EQ(maxDist, 0);
    EXPECT_EQ(Texts("//Latitude"), "[0][69.0]");
}

TEST_F(MergeDistanceTest, DistanceLimitPerAxis)
{
    // On the central meridian the easting is 500000 exactly.
    const std::string lat = "60.0";
    const std::string lon = "15.0";
    double x = 0, y = 0;
    Grid(lat, lon, x, y);
    // Exact equality is meant here, since the corners below are written as whole eastings around
    // 500000.
    ASSERT_EQ(y, 500000.0);
    Load(Hpr(StemWith(Base(lat, lon))));

    // 5000 m north and 200 m west of the aggregate's corner.
    Corner(static_cast<int>(Round(x)) - 5000, 500200);
    int maxDist = 0;
    EXPECT_TRUE(form->CheckMergeDistance(maxDist));
    // The larger of the two axis distances is reported, 5000 against 200, and not the straight
    // line between the points, which would be 5004.
    EXPECT_EQ(maxDist, Round(x - form->aggrMachine.maxX));
    EXPECT_EQ(maxDist, 5000);

    // Exactly 10000 m east passes.
    Corner(static_cast<int>(Round(x)), 490000);
    // The limit itself still passes, in either direction along the axis. One metre more, with the
    // corner at 489999, gives 10001 and fails.
    EXPECT_TRUE(form->CheckMergeDistance(maxDist));
    EXPECT_EQ(maxDist, 10000);
    Corner(static_cast<int>(Round(x)), 510000);
    EXPECT_TRUE(form->CheckMergeDistance(maxDist));
    Corner(static_cast<int>(Round(x)), 489999);
    EXPECT_FALSE(form->CheckMergeDistance(maxDist));
    EXPECT_EQ(maxDist, 10001);
}

TEST_F(MergeDistanceTest, ALittleBeyondTheLimitFails)
{
    // A latitude whose northing lies 0.3 to 0.5 m past a whole metre gives a
    // distance of 10000.3 to 10000.5 m from a whole-metre corner.
    std::string lat;
    double x = 0, y = 0;
    // Steps of 0.000007 degrees move the northing by a little under a metre, so its fraction
    // changes from one candidate to the next. The loop ends as soon as one fits, which leaves x at
    // the northing of that candidate.
    for (int k = 0; k < 2000 && lat.empty(); ++k) {
        const std::string candidate = "60." + std::to_string(100000 + k * 7);
        Grid(candidate, "15.0", x, y);
        const double frac = x - std::floor(x);
        if (frac > 0.3 && frac < 0.5)
            lat = candidate;
    }
    ASSERT_FALSE(lat.empty());
    Load(Hpr(StemWith(Base(lat, "15.0"))));
    // Whole metres are subtracted from the floor, so the fraction found above is exactly the part
    // that exceeds 10000.
    Corner(static_cast<int>(std::floor(x)) - 10000, 500000);
    int maxDist = 0;
    EXPECT_FALSE(form->CheckMergeDistance(maxDist));
    EXPECT_GT(x - form->aggrMachine.maxX, 10000.0);
    // The reported distance is rounded and reads 10000, although the file is refused. The decision
    // is therefore made on the unrounded value.
    EXPECT_EQ(maxDist, 10000);
}

TEST_F(MergeDistanceTest, ZeroPositionsAreBlankedAndTheNextStemDecides)
{
    Load(Hpr(StemWith("") + StemWith(Base("0", "0")) + StemWith(Base("0.5", "0.9") + Base("", "")) +
             StemWith(Base("64.0", "20.0")) + StemWith(Base("0.2", "0.1"))));
    // Near the fourth stem: accepted.
    AggregateAt("64.0", "20.0", 100, 300);
    // The first three stems are passed over: one has no position, one has zeros, and one has
    // values below 1 degree followed by an empty position. The fourth decides, with 300 as the
    // larger of 100 and 300.
    int maxDist = 0;
    EXPECT_TRUE(form->CheckMergeDistance(maxDist));
    EXPECT_EQ(maxDist, 300);
    // The first stem has no latitude element, so the five brackets belong to the other four stems.
    // The last one is blank too, which shows that the blanking goes on past the stem that decides.
    EXPECT_EQ(Texts("//Latitude"), "[][][][64.0][]");
    EXPECT_EQ(Texts("//Longitude"), "[][][][20.0][]");
}

TEST_F(MergeDistanceTest, WhichPositionOfAStemDecides)
{
    // Every decoy lies over 100 km from the position meant to decide.
    const struct {
        const char* label;
        std::string positions;
        const char* lat;
        const char* lon;
    } cases[] = {
        {"crane tip first, base second", Crane("67.0", "20.0") + Base("60.0", "15.0"), "60.0", "15.0"},
        {"two base positions: the later", Base("67.0", "20.0") + Base("60.0", "15.0"), "60.0", "15.0"},
        {"no base position: the first", Crane("60.0", "15.0") + Crane("67.0", "20.0"), "60.0", "15.0"},
        {"latitude 9.5 taken as 19.5", Base("9.5", "15.0"), "9.5", "15.0"},
        {"longitude below 10 too", Base("60.0", "5.25"), "60.0", "5.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Load(Hpr(StemWith(c.positions)));
        // The aggregate is put right at the position meant to decide. Had a decoy been chosen, the
        // distance would be far beyond the limit.
        AggregateAt(c.lat, c.lon, 0, 0);
        int maxDist = -1;
        EXPECT_TRUE(form->CheckMergeDistance(maxDist));
        EXPECT_LE(maxDist, 1);
        // The same aggregate 200 km away refuses it.
        Corner(form->aggrMachine.maxX + 200000, form->aggrMachine.maxY);
        EXPECT_FALSE(form->CheckMergeDistance(maxDist));
        EXPECT_GE(maxDist, 199999);
    }
}

TEST_F(MergeDistanceTest, StandsDecideNotGlitches)
{
    // Twenty stems 0.0002 degrees apart around (60.0, 15.0).
    std::string stand;
    // Latitudes run from 60.0010 to 60.0029, while the longitudes repeat the five values from
    // 15.0010 to 15.0014. Those ends are the corners projected below, with x1 as the northern
    // edge.
    for (int k = 0; k < 20; ++k)
        stand += StemWith(Base("60.00" + std::to_string(10 + k), "15.00" + std::to_string(10 + k % 5)));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Grid("60.0010", "15.0010", x0, y0);
    Grid("60.0029", "15.0014", x1, y1);
    const struct {
        const char* what;
        std::string stems;
    } files[] = {
        {"the stand alone", stand},
        {"a glitch 170 km north first", StemWith(Base("61.53", "15.0")) + stand},
        {"a glitch 300 km east last", stand + StemWith(Base("60.0", "20.4"))},
        {"impossible positions first", StemWith(Base("95.0", "15.0")) + StemWith(Base("60.0", "400.0")) +
                                           StemWith(Base("-91.0", "15.0")) + StemWith(Base("60.0", "-200.0")) + stand},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        Load(Hpr(f.stems));
        // The aggregate's stand 3000 m north of the file's, with a glitch of
        // its own 170 km south.
        TMachine& a = form->aggrMachine;
        // Starts from an empty aggregate for each file, or stems and extent of the previous round
        // would be added to.
        a = TMachine();
        // Because of the glitch, the recorded extent reaches from x1 - 170000 to x1 + 3100 and so
        // encloses the file's stand. A distance taken from that extent couldn't be the 3000
        // expected.
        for (const double north : {x1 + 3000, x1 + 3100, x1 + 3050, x1 - 170000}) {
            TStem s;
            s.stemCoord.SW99X = north;
            s.stemCoord.SW99Y = y0;
            reading::WidenExtent(a, s.stemCoord);
            a.stem.push_back(s);
        }
        int maxDist = 0;
        EXPECT_TRUE(form->CheckMergeDistance(maxDist));
        // The gap runs from the file's northern edge at x1 to the southernmost stem of the
        // aggregate's stand at x1 + 3000. The eastings overlap and add nothing.
        EXPECT_EQ(maxDist, 3000);
        // The same aggregate moved 8 km further north is 11 km off.
        for (TStem& s : a.stem)
            s.stemCoord.SW99X += 8000;
        // The extent is moved along with the stems, to keep the two consistent.
        a.maxX += 8000;
        a.minX += 8000;
        EXPECT_FALSE(form->CheckMergeDistance(maxDist));
        EXPECT_EQ(maxDist, 11000);
    }
}

TEST_F(MergeDistanceTest, WithoutPositionsTheFilePasses)
{
    // A northing other than zero makes sure that the files aren't accepted merely as the first of
    // the aggregate.
    Corner(7000000, 500000);
    for (const std::string& stems : {std::string(), StemWith("") + StemWith(Base("", "")) + StemWith(Base("0", "0"))}) {
        Load(Hpr(stems));
        // Starts at a value other than zero, so that the zero below shows the check has set it.
        int maxDist = 5;
        EXPECT_TRUE(form->CheckMergeDistance(maxDist));
        EXPECT_EQ(maxDist, 0);
    }
}

TEST_F(MergeDistanceTest, BadNumbersAndMissingMachineRaise)
{
    // Without this the aggregate would count as empty and the check would accept the file before
    // reading a position.
    form->aggrMachine.maxX = 7000000;
    int maxDist = 0;
    Load(Hpr(StemWith(Base("sixty", "15.0"))));
    EXPECT_THROW(form->CheckMergeDistance(maxDist), ERunError);
    // The root has no Machine element, which is an error here, unlike a machine without stems.
    Load("<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\"/>");
    EXPECT_THROW(form->CheckMergeDistance(maxDist), ERunError);
}

TEST_F(MergeDistanceTest, SchemaFourDocumentsAreCheckedToo)
{
    // Both documents are bound at the same time from here on, and the version has to pick the
    // right one. The 2.1 document lies hundreds of kilometres away, so reading it would refuse the
    // file.
    form->HprVersion = 4.0f;
    Load(Hpr(StemWith(Base("67.0", "20.0")))); // the 2.1 document must not be read
    auto doc4 = xml::Document::LoadFromString(
        Hpr(StemWith(Base("0.0", "0.0")) + StemWith(Base("60.0", "15.0")), "urn:example:other-namespace", "4.0"));
    HprDocV4 = hpr::v40::BindHarvestedProduction(doc4);
    AggregateAt("60.0", "15.0", 0, 0);
    int maxDist = 0;
    EXPECT_TRUE(form->CheckMergeDistance(maxDist));
    EXPECT_LE(maxDist, 1);
    // Zero positions are blanked in this family as well, in the document itself. The first stem's
    // zeros are therefore gone, and the second stem decided.
    EXPECT_STREQ(doc4->Dom().select_node("//Latitude").node().child_value(), "");
}

} // namespace
