// Latitudes and longitudes that are no place on the earth: no grid
// position, a stem without coordinates, named in the log; a file none of
// whose positions is usable says so once.
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "core/ReaderShared.h"
#include "core/StandExtent.h"
#include "maps/MapCanvas.h"

#include <cmath>
#include <limits>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A position outside the valid ranges, with a text that names the case when a check fails.
struct TImpossible {
    const char* what;
    double lat, lon;
};

// Six of the entries are finite and can be written into a file; the three with NaN or infinity
// reach the code only through the structures. The order matters to the tests that derive stem keys
// from an entry's index.
const TImpossible kImpossible[] = {
    {"latitude 91", 91, 15},
    {"latitude -91", -91, 15},
    {"latitude 95", 95, 15},
    {"latitude 91, longitude -200", 91, -200},
    {"longitude -200", 60, -200},
    {"longitude 400", 60, 400},
    {"latitude not a number", kNaN, 15},
    {"longitude not a number", 60, kNaN},
    {"latitude infinite", std::numeric_limits<double>::infinity(), 15},
};

class ImpossiblePosition : public ChildFixture {
protected:
    // Returns the log lines that contain the text, case-sensitively. With no match the list is
    // empty, and value(0) on it gives an empty string instead of failing.
    static QStringList Lines(const TChildForm& f, const QString& text) { return f.Memo6->lines().filter(text); }
};

} // namespace

TEST_F(ImpossiblePosition, NoGridPositionIsMade)
{
    const reading::TProjector projector;
    for (const TImpossible& c : kImpossible) {
        TStemCoord p;
        p.lat = c.lat;
        p.long_ = c.lon;
        p.SW99X = p.SW99Y = 1; // left from before
        // The last two arguments carry the ten degrees added to values below 10, while p keeps the
        // position as recorded. Latitude -91 thus arrives as -81, which is inside the range, so
        // the refusal has to rest on the recorded value.
        projector.Project(p, c.lat < 10 ? c.lat + 10 : c.lat, c.lon < 10 ? c.lon + 10 : c.lon);
        EXPECT_FALSE(IsGeodetic(c.lat, c.lon)) << c.what;
        EXPECT_FALSE(HasGridPosition(p)) << c.what;
        EXPECT_EQ(p.SW99X, 0.0) << c.what;
        EXPECT_EQ(p.RT90X, 0) << c.what;
        EXPECT_EQ(p.RT90Y, 0) << c.what;
    }
    // The edges of the ranges are places.
    for (const auto& [lat, lon] : {std::pair{90.0, 15.0}, {-90.0, 15.0}, {60.0, 180.0}, {60.0, -180.0}, {60.0, 15.0}})
        EXPECT_TRUE(IsGeodetic(lat, lon)) << lat << " " << lon;
    // The counterpart: the same projector does give a valid position a grid position. It is used
    // again below as the one good stem.
    TStemCoord p;
    p.lat = 60;
    p.long_ = 15;
    projector.Project(p, 60, 15);
    EXPECT_TRUE(HasGridPosition(p));

    // Each is named as no position, in felling order after a positioned stem.
    TMachine m;
    TStem good;
    good.stemKey = 1;
    good.stemCoord = p;
    m.stem.push_back(good);
    for (const TImpossible& c : kImpossible) {
        TStem s;
        // The good stem has key 1, so the entry at index i of the table becomes stem i + 2, which
        // the check of the keys relies on.
        s.stemKey = std::int64_t(m.stem.size()) + 1;
        s.stemCoord.lat = c.lat;
        s.stemCoord.long_ = c.lon;
        projector.Project(s.stemCoord, c.lat, c.lon);
        m.stem.push_back(s);
    }
    // FindStand needs the felling order and the recorded extent filled in first, as they would be
    // after reading a file.
    for (std::size_t i = 0; i < m.stem.size(); ++i) {
        m.stemNumArr.push_back(int(i));
        reading::WidenExtent(m, m.stem[i].stemCoord);
    }
    const std::vector<TFarPosition> far = FindStand(m);
    // One entry per impossible stem and none for the good one. The count is asserted because the
    // loop below indexes the table with it.
    ASSERT_EQ(far.size(), std::size(kImpossible));
    for (std::size_t i = 0; i < far.size(); ++i) {
        EXPECT_TRUE(far[i].impossible) << kImpossible[i].what;
        EXPECT_EQ(far[i].stemKey, std::int64_t(i) + 2) << kImpossible[i].what;
        EXPECT_TRUE(FarPositionText(far[i], false).contains(QStringLiteral("are no position"))) << kImpossible[i].what;
    }
    // One usable position makes a stand without any width. Had an impossible stem counted, the two
    // edges would differ.
    EXPECT_EQ(m.stand.maxX, m.stand.minX);
    // A single good stem is enough for the file to have a usable position, however many others
    // have none.
    EXPECT_FALSE(NoUsablePosition(m));
}

TEST_F(ImpossiblePosition, StemsAreWithoutCoordinatesAndNamed)
{
    // Thirty stems of a stand and, among them, one of each impossible
    // position a file can hold.
    std::string stems;
    // The key runs on from the first file's stems to the added ones, so the impossible stems are
    // numbered from 31.
    long long key = 1;
    for (int k = 0; k < 30; ++k)
        stems += ProcessedStem(key++, 1, 60.0 + k * 0.0001, 15.0);
    const std::string body = SpeciesGroup(1, "Tall") + ObjectDefinition(false);
    // The stand is opened by itself first, to have figures to compare with. The second file holds
    // the same thirty stems, so any difference comes from the impossible ones.
    auto asIs = Open(Write(QStringLiteral("stand.hpr"), HprText(body + stems)));
    const TMachine::TStand standAlone = MapBounds(asIs->machine);
    const int seriesAlone = asIs->chartAreal->bubbles(QStringLiteral("serAreal")).count();
    // With no bubbles in the first file the comparison of the counts below would hold for an empty
    // map as well.
    ASSERT_GT(seriesAlone, 0);
    asIs.reset();

    // Ends at 6, since three of the nine entries are skipped.
    int impossible = 0;
    for (const TImpossible& c : kImpossible) {
        if (!std::isfinite(c.lat) || !std::isfinite(c.lon))
            continue; // a file's text cannot hold these
        stems += ProcessedStem(key++, 1, c.lat, c.lon);
        ++impossible;
    }
    auto form = Open(Write(QStringLiteral("impossible.hpr"), HprText(body + stems)));
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    ASSERT_EQ(form->machine.stem.size(), size_t(30 + impossible));
    const TMachine::TStand stand = MapBounds(form->machine);
    EXPECT_EQ(stand.minX, standAlone.minX);
    EXPECT_EQ(stand.maxX, standAlone.maxX);
    EXPECT_EQ(stand.minY, standAlone.minY);
    EXPECT_EQ(stand.maxY, standAlone.maxY);
    // The recorded extent, too, is that of the stand: nothing was projected.
    EXPECT_EQ(form->machine.maxX, standAlone.maxX);
    EXPECT_EQ(form->machine.minY, standAlone.minY);
    EXPECT_EQ(form->chartAreal->bubbles(QStringLiteral("serAreal")).count(), seriesAlone);
    // Index 0 counts the single-tree stems without coordinates, the figure the log line below
    // gives after the multi-tree ones.
    EXPECT_EQ(form->machine.missingCoord[0], impossible);
    EXPECT_EQ(Lines(*form, QStringLiteral("enskilt upparbetade")).value(0).trimmed(),
              QStringLiteral("Koordinater saknas för 0 MTH-stammar samt %1 enskilt upparbetade stammar.").arg(impossible));
    for (long long k = 31; k < key; ++k) {
        // Both places take the same k, because arg replaces every occurrence of the marker. That
        // fits here, as stem keys and felling numbers both count from 1.
        const QStringList named = Lines(*form, QStringLiteral("Stam %1 (nr %1 i avverkningsordningen)").arg(k));
        ASSERT_EQ(named.size(), 1) << k;
        EXPECT_TRUE(named[0].contains(QStringLiteral("är ingen position"))) << named[0].toStdString();
    }
    // Index 30 is the first stem after the thirty good ones, the entry with latitude 91. Its whole
    // line is compared, with the numbers formatted from the values the stem still holds.
    const TStem& first = form->machine.stem[30];
    EXPECT_EQ(Lines(*form, QStringLiteral("Stam 31 ")).value(0),
              QStringLiteral("Stam 31 (nr 31 i avverkningsordningen): latitud %1 och longitud %2 är ingen position; "
                             "stammen räknas som en stam utan koordinater.")
                  .arg(FloatToStr(first.stemCoord.lat), FloatToStr(first.stemCoord.long_)));
    EXPECT_TRUE(Lines(*form, NoUsablePositionText(true)).isEmpty());
    // A refresh must not add the lines a second time, so the count stays at one per impossible
    // stem.
    form->RefreshAll();
    EXPECT_EQ(Lines(*form, QStringLiteral("är ingen position")).size(), impossible);
}

TEST_F(ImpossiblePosition, AFileWithoutAUsablePositionSaysSoOnce)
{
    const std::string body = SpeciesGroup(1, "Tall") + ObjectDefinition(false);
    // One latitude above the range and one below. The second would fall inside it if the ten
    // degrees for small values were added before the check.
    for (const double lat : {95.0, -91.0}) {
        std::string stems;
        for (int k = 0; k < 12; ++k)
            stems += ProcessedStem(k + 1, 1, lat, 15.0 + k * 0.0001);
        auto form = Open(Write(QStringLiteral("none.hpr"), HprText(body + stems)));
        ASSERT_TRUE(form->creationError.isEmpty()) << lat;
        // Zero is the value of an extent to which no position has been added.
        EXPECT_EQ(form->machine.maxX, 0) << lat;
        // Two kinds of line are expected: one for the file as a whole and one for each of its
        // twelve stems. Both counts have to survive the refresh below.
        EXPECT_EQ(Lines(*form, NoUsablePositionText(true)).size(), 1) << lat;
        EXPECT_EQ(Lines(*form, QStringLiteral("är ingen position")).size(), 12) << lat;
        form->RefreshAll();
        EXPECT_EQ(Lines(*form, NoUsablePositionText(true)).size(), 1) << lat;
        EXPECT_EQ(Lines(*form, QStringLiteral("är ingen position")).size(), 12) << lat;
    }
    // A file that records no position at all says nothing of it.
    std::string blank;
    // Zero for both latitude and longitude means that nothing was recorded, which differs from a
    // position that is wrong.
    for (int k = 0; k < 3; ++k)
        blank += ProcessedStem(k + 1, 1, 0, 0);
    auto form = Open(Write(QStringLiteral("blank.hpr"), HprText(body + blank)));
    // The extent is as empty as in the files above, yet the message stays away. An empty extent
    // alone is therefore not what triggers it.
    EXPECT_EQ(form->machine.maxX, 0);
    EXPECT_TRUE(Lines(*form, NoUsablePositionText(true)).isEmpty());
}

TEST_F(ImpossiblePosition, CoordinateTextsThatAreNoNumberAreNoPosition)
{
    // The XML Schema's spellings of not-a-number and the infinities, and
    // numbers beyond a double: the stem has no position, as at latitude 91.
    const std::string body = SpeciesGroup(1, "Tall") + ObjectDefinition(false);
    // Replaces the text between the element's opening tag and the next angle bracket. The stem is
    // taken by value, so the caller's string is untouched; the element has to occur in it, and its
    // first occurrence is the one changed.
    auto withText = [](std::string stem, const std::string& element, const std::string& text) {
        const std::string open = "<" + element + ">";
        const std::size_t at = stem.find(open) + open.size();
        stem.replace(at, stem.find('<', at) - at, text);
        return stem;
    };
    // Two versions, three elements and seven texts make 42 files. The loop variables are strings
    // rather than character pointers so that they can be joined with + and compared by content.
    for (const std::string version : {"3.0", "4.0"})
        for (const std::string element : {"Latitude", "Longitude", "Altitude"})
            for (const std::string text : {"NaN", "INF", "-INF", "+INF", "nan", "1e400", "-1E400"}) {
                SCOPED_TRACE(version + " " + element + " " + text);
                std::string stems;
                for (int k = 0; k < 10; ++k)
                    stems += ProcessedStem(k + 1, 1, 60.0 + k * 0.0001, 15.0);
                // The odd stem comes last, as number 11 at index 10, after ten good stems that
                // give the file a stand.
                stems += withText(ProcessedStem(11, 1, 60.002, 15.0), element, text);
                auto form = Open(Write(QStringLiteral("odd.hpr"), HprText(body + stems, version)));
                ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
                ASSERT_EQ(form->machine.stem.size(), 11u);
                EXPECT_FALSE(HasGridPosition(form->machine.stem[10].stemCoord));
                // An altitude that is no number costs the stem its position as well, even though
                // its latitude and longitude are good.
                EXPECT_EQ(form->machine.missingCoord[0], 1);
                const QStringList named = Lines(*form, QStringLiteral("Stam 11 (nr 11 i avverkningsordningen)"));
                ASSERT_EQ(named.size(), 1) << form->Memo6->lines().join(u'|').toStdString();
                // The line names what is no position: the altitude, or the
                // latitude and longitude.
                EXPECT_TRUE(named[0].contains(element == "Altitude" ? QStringLiteral("höjden är inget tal")
                                                                    : QStringLiteral("är ingen position")))
                    << named[0].toStdString();
                if (element == "Altitude")
                    EXPECT_FALSE(named[0].contains(QStringLiteral("latitud"))) << named[0].toStdString();
                // No other stem is named in the log, and the good neighbour just before the odd
                // one keeps its position.
                EXPECT_EQ(Lines(*form, QStringLiteral("Stam ")).size(), 1);
                EXPECT_TRUE(HasGridPosition(form->machine.stem[9].stemCoord));
            }
    // Other texts that are no number are refused as before.
    for (const std::string text : {"abc", "1,5", "NaNa", "--1"}) {
        SCOPED_TRACE(text);
        const std::string stems = withText(ProcessedStem(1, 1, 60.0, 15.0), "Latitude", text);
        auto form = Open(Write(QStringLiteral("bad.hpr"), HprText(body + stems)));
        EXPECT_TRUE(form->creationError.contains(QStringLiteral("'%1' is not a valid floating point value")
                                                     .arg(QString::fromStdString(text))))
            << form->creationError.toStdString();
    }
}

TEST_F(ImpossiblePosition, AnAltitudeThatIsNoNumberIsNamedInBothLanguages)
{
    const std::string body = SpeciesGroup(1, "Tall") + ObjectDefinition(false);
    // The longitude has unusual digits so that the log can be searched for them at the end of the
    // test.
    std::string odd = ProcessedStem(3, 1, 60.0002, 11.4992766);
    const std::size_t at = odd.find("<Altitude>0</Altitude>");
    // The position found is used for the replacement below, so the test stops here if the stem's
    // text has another form. The 22 is the length of the element searched for: 10 for the opening
    // tag, 1 for the digit and 11 for the closing tag.
    ASSERT_NE(at, std::string::npos);
    odd.replace(at, 22, "<Altitude>NaN</Altitude>");
    // A felled stem of the same kind says the same.
    std::string felled = FelledStem(4, 1, 60.0003, 15.0);
    felled.replace(felled.find("<Altitude>0</Altitude>"), 22, "<Altitude>INF</Altitude>");
    // The order gives the stems their felling numbers. The two with odd altitudes come third and
    // fourth, at index 2 and 3.
    const std::string stems = ProcessedStem(1, 1, 60.0, 15.0) + ProcessedStem(2, 1, 60.0001, 15.0) + odd + felled;
    for (const bool swedish : {true, false}) {
        SCOPED_TRACE(swedish ? "sv" : "en");
        // Set before the file is opened, so that the log lines are written in that language.
        SetLanguage(swedish);
        auto form = Open(Write(QStringLiteral("alt.hpr"), HprText(body + stems)));
        ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        EXPECT_FALSE(HasGridPosition(form->machine.stem[2].stemCoord));
        // The flag is what tells this case from a stem that merely lacks coordinates, and the good
        // stem before it must not carry it.
        EXPECT_TRUE(form->machine.stem[2].stemCoord.altitudeNoNumber);
        EXPECT_FALSE(form->machine.stem[1].stemCoord.altitudeNoNumber);
        const QStringList expected =
            swedish ? QStringList{QStringLiteral("Stam 3 (nr 3 i avverkningsordningen): höjden är inget tal; stammen "
                                                 "räknas som en stam utan koordinater."),
                                  QStringLiteral("Stam 4 (nr 4 i avverkningsordningen): höjden är inget tal; stammen "
                                                 "räknas som en stam utan koordinater.")}
                    : QStringList{QStringLiteral("Stem 3 (no. 3 in the felling order): the altitude is no number; the "
                                                 "stem counts as one without coordinates."),
                                  QStringLiteral("Stem 4 (no. 4 in the felling order): the altitude is no number; the "
                                                 "stem counts as one without coordinates.")};
        // Comparing the whole list checks the wording, the felling order and that the two good
        // stems aren't named.
        EXPECT_EQ(Lines(*form, swedish ? QStringLiteral("Stam ") : QStringLiteral("Stem ")), expected)
            << form->Memo6->lines().join(u'|').toStdString();
        // The latitude and longitude of this stem are fine, so quoting them would point the user
        // to the wrong value.
        EXPECT_TRUE(Lines(*form, QStringLiteral("11.4992766")).isEmpty());
    }
}
