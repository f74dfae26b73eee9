// Tracking points whose coordinate texts are no number, or that lie off the
// earth: the file opens with every stem, the point has no position, the
// tracking export and the maps leave it out and the log names it once; in
// both schema families, alone and in an aggregate.
#include "ExportTestSupport.h"
#include "core/ChildTestSupport.h"

#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/StandExtent.h"
#include "export/TrackingExport.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Follows tracking points with one bad element from XML text to everything a form makes of them:
// the parsed data, the extent, the charts, the table, the log and the export. Generated files are
// joined from Body, Stems and Track, in that order, and TrackPoint swaps or drops the one element
// a TOddPoint names. Write stores the text and Open or OpenAggregate loads it into the form that
// is then inspected. The language is set before opening, because the log lines are read straight
// afterwards and compared word for word.
QString U(const char* s) { return QString::fromUtf8(s); }

// Null and empty are two different cases for a coordinate: null drops the element and is logged as
// missing, while an empty text keeps the element and is logged as "" that is no position.
struct TOddPoint {
    const char* element;  // Latitude, Longitude or Altitude
    const char* text;     // nullptr: the element is left out
    // Only the middle of the line: the first test puts the row and key before it and the
    // consequence after it. Tests that carry their own expected text leave it empty.
    const char* reason;   // what the Swedish log line says of the point
};

// The middle point stands at 60.001, 15.001 with altitude 120.
const TOddPoint kOddPoints[] = {
    {"Latitude", "NaN", "latitud \"NaN\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "INF", "latitud \"INF\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "+INF", "latitud \"+INF\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "-INF", "latitud \"-INF\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "1e400", "latitud \"1e400\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "91", "latitud \"91\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "-91", "latitud \"-91\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "", "latitud \"\" och longitud \"15.001000\" är ingen position"},
    // Blanks alone are no text to the parser.
    {"Latitude", "  ", "latitud \"\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "abc", "latitud \"abc\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", "60,001", "latitud \"60,001\" och longitud \"15.001000\" är ingen position"},
    {"Latitude", nullptr, "latitud saknas"},
    {"Longitude", "nan", "latitud \"60.001000\" och longitud \"nan\" är ingen position"},
    {"Longitude", "-1E400", "latitud \"60.001000\" och longitud \"-1E400\" är ingen position"},
    {"Longitude", "200", "latitud \"60.001000\" och longitud \"200\" är ingen position"},
    {"Longitude", "", "latitud \"60.001000\" och longitud \"\" är ingen position"},
    {"Longitude", "east", "latitud \"60.001000\" och longitud \"east\" är ingen position"},
    {"Longitude", nullptr, "longitud saknas"},
    {"Altitude", "NaN", "höjden \"NaN\" är inget tal"},
    {"Altitude", "INF", "höjden \"INF\" är inget tal"},
    {"Altitude", "1e400", "höjden \"1e400\" är inget tal"},
    {"Altitude", "abc", "höjden \"abc\" är inget tal"},
};

// A tracking point; `odd` replaces the text of one element or leaves it out.
std::string TrackPoint(int key, double lat, double lon, const TOddPoint* odd = nullptr)
{
    // Makes one element, with the normal text unless odd names this very element. Since one
    // TOddPoint names one element, the other two keep good values and the logged reason can only
    // come from the changed one.
    auto tag = [&](const char* element, const std::string& normal) {
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (!odd || std::string(odd->element) != element)
            return Tag(element, normal);
        // An empty string adds nothing to the point, so the element is absent and not merely
        // empty.
        return odd->text ? Tag(element, odd->text) : std::string();
    };
    // std::to_string writes six decimals, so 15.001 becomes 15.001000, which is why the expected
    // log lines quote that form for the good coordinate. The key also sets the minute: key 2 gives
    // 06:02:00, a time by which the point can be recognised later.
    return "<TrackCoordinates>" + tag("Latitude", std::to_string(lat)) + tag("Longitude", std::to_string(lon)) +
           tag("Altitude", "120") + Tag("CoordinateDate", "2021-02-11T06:0" + std::to_string(key) + ":00") +
           Tag("TrackingKey", std::to_string(key)) + Tag("ObjectKey", "5") + "</TrackCoordinates>";
}

// Three points, the middle one odd, in the layout of the schema family:
// inside "Tracking" before 4.0, directly under "Machine" from 4.0 on.
std::string Track(const std::string& version, const TOddPoint* odd)
{
    // The odd point stands between two good ones, so a reader that stopped at it would lose point
    // 3, and one that shifted the rows would show in the keys.
    const std::string points = TrackPoint(1, 60.0, 15.0) + TrackPoint(2, 60.001, 15.001, odd) +
                               TrackPoint(3, 60.002, 15.002);
    // Any version text other than exactly "4.0" gets the "Tracking" wrapper.
    return version == "4.0" ? points : "<Tracking>" + points + "</Tracking>";
}

// Keys run upwards from firstKey and each stem lies 0.0001 degrees north of the one before:
// Stems(12) gives keys 1 to 12 at latitudes 60.0 to 60.0011. A count of 0 gives an empty text.
std::string Stems(int count, long long firstKey = 1, double lat = 60.0)
{
    std::string stems;
    for (int k = 0; k < count; ++k)
        stems += ProcessedStem(firstKey + k, 1, lat + k * 0.0001, 15.0);
    return stems;
}

std::string Body() { return SpeciesGroup(1, "Tall") + ObjectDefinition(false); }

// The text with every stem key moved by `by`, so that an aggregate takes
// its stems beside those of the text as it was.
std::string MovedStemKeys(const QByteArray& text, long long by)
{
    // Matches only a plain element with digits alone inside; a key with attributes or blanks would
    // keep its number. Being static, the expression is built once for all calls.
    static const QRegularExpression key(QStringLiteral("<StemKey>(\\d+)</StemKey>"));
    const QString in = QString::fromUtf8(text);
    QString out;
    // End of the last match, and so the start of the text not yet copied.
    qsizetype at = 0;
    for (auto it = key.globalMatch(in); it.hasNext();) {
        const auto m = it.next();
        // Copies the stretch before the match and then the element with its new number: with by =
        // 1000000000, key 17 becomes 1000000017. The sum is made in 64 bits, so large keys have
        // room to move.
        out += in.mid(at, m.capturedStart() - at) + QStringLiteral("<StemKey>%1</StemKey>").arg(m.captured(1).toLongLong() + by);
        at = m.capturedEnd();
    }
    // Adds what follows the last key. Without a match, at is still 0 and the text comes back with
    // its keys as they were.
    return (out + in.mid(at)).toStdString();
}

// Adds two readers for what a form shows, the log memo and the tracking table, to the shared
// fixture that opens forms and collects messages.
class TrackPosition : public ChildFixture {
protected:
    // Keeps the lines that contain the text anywhere, with case counting. Upper and lower case
    // therefore tell "Tracking point" lines from the "more tracking points" line.
    static QStringList Lines(const TChildForm& f, const QString& text) { return f.Memo6->lines().filter(text); }
    // Column first, then row. Row 0 is not a point, so the point at index 1 of TrackData stands in
    // row 2.
    static QString Cell(const TChildForm& f, int col, int row) { return f.sgTracking->cell(col, row); }
};

} // namespace

// Runs all 22 odd points through both layouts and opens a new form for each, so no log or chart
// content carries over from one case to the next.
TEST_F(TrackPosition, OddPointHasNoPositionAndIsLeftOutOfExportAndMaps)
{
    // The reasons in kOddPoints are Swedish, so the form has to log in that language.
    SetLanguage(true);
    for (const std::string version : {"3.0", "4.0"})
        for (const TOddPoint& odd : kOddPoints) {
            SCOPED_TRACE(version + " " + odd.element + " " + (odd.text ? odd.text : "(absent)"));
            auto form = Open(Write(U("track.hpr"), HprText(Body() + Stems(12) + Track(version, &odd), version)));
            ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            EXPECT_EQ(form->machine.stem.size(), 12u);
            const std::vector<TTrackData>& t = form->machine.TrackData;
            // The odd point stays in the parsed list; leaving it out is decided later through
            // HasTrackPosition. The size must be certain before the elements are indexed below.
            ASSERT_EQ(t.size(), 3u);
            EXPECT_TRUE(HasTrackPosition(t[0]));
            EXPECT_FALSE(HasTrackPosition(t[1]));
            EXPECT_TRUE(HasTrackPosition(t[2]));
            // Key and date are still read from the odd point, as the log and the table need them
            // to name it.
            EXPECT_EQ(t[1].TrackingKey, 2);
            EXPECT_EQ(t[1].CoordinateDateStr, U("2021-02-11T06:02:00"));

            // The extent is that of the two points with a position.
            double x0 = 0, y0 = 0, x2 = 0, y2 = 0;
            // The expected corners come from the same conversion, applied to the two good points.
            // Taking min and max below saves the test from assuming which of them has the larger
            // grid value on either axis.
            GeodeticToGrid(60.0, 15.0, x0, y0, GridSystem::SWEREF99);
            GeodeticToGrid(60.002, 15.002, x2, y2, GridSystem::SWEREF99);
            EXPECT_EQ(form->machine.TrackMinX, Round(std::min(x0, x2)));
            EXPECT_EQ(form->machine.TrackMaxX, Round(std::max(x0, x2)));
            EXPECT_EQ(form->machine.TrackMinY, Round(std::min(y0, y2)));
            EXPECT_EQ(form->machine.TrackMaxY, Round(std::max(y0, y2)));

            // The export holds the heading and the two other points.
            const QStringList lines = TrackingText(t).split(U("\r\n"), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 3) << lines.join(U("|")).toStdString();
            // The lines start with TrackingKey and ObjectKey, so keys 1 and 3 show that it is the
            // middle point that is gone.
            EXPECT_TRUE(lines[1].startsWith(U("1\t5\t")));
            EXPECT_TRUE(lines[2].startsWith(U("3\t5\t")));
            for (const QString& l : lines) {
                EXPECT_FALSE(l.contains(U("NaN")) || l.contains(U("inf"))) << l.toStdString();
                // The minute 02 belongs to key 2 alone, so this also catches the odd point under
                // another key.
                EXPECT_FALSE(l.contains(U("06:02:00"))) << l.toStdString();
            }

            // The maps show the two; the table keeps the row, without a position.
            EXPECT_EQ(form->chartTrack->bubbles(U("serTrack")).count(), 2);
            // The area map has its own series for the track and must leave out the same point.
            EXPECT_EQ(form->chartAreal->bubbles(U("serArealTracking")).count(), 2);
            for (const double y : form->chartTrack->bubbles(U("serTrack")).y)
                EXPECT_GT(y, 6000000) << "a northing in Sweden";
            EXPECT_EQ(Cell(*form, 0, 2), U("2"));
            // These columns are blank even when only the altitude is bad, so one bad element takes
            // away the whole position. The key in column 0 and the date in column 7 remain.
            for (int col = 2; col <= 6; ++col)
                EXPECT_TRUE(Cell(*form, col, 2).isEmpty()) << col << " " << Cell(*form, col, 2).toStdString();
            EXPECT_EQ(Cell(*form, 7, 2), U("2021-02-11T06:02:00"));
            // The good point in the next row does fill column 2, so the blanks above are not those
            // of a table that shows no positions at all.
            EXPECT_FALSE(Cell(*form, 2, 3).isEmpty());

            // Named once, also after a second refresh; the other points not.
            const QStringList named = Lines(*form, U("Spårpunkt "));
            ASSERT_EQ(named.size(), 1) << form->Memo6->lines().join(U("|")).toStdString();
            EXPECT_EQ(named[0], U("Spårpunkt 2 (TrackingKey 2): ") + U(odd.reason) +
                                    U("; punkten visas inte på kartorna och exporteras inte."));
            // A refresh must not log the point again: the count stays at one.
            form->RefreshAll();
            EXPECT_EQ(Lines(*form, U("Spårpunkt ")).size(), 1);
            // Tracking points tell nothing of the stems.
            EXPECT_EQ(form->machine.missingCoord[0], 0);
            EXPECT_TRUE(Lines(*form, U("Stam ")).isEmpty()) << form->Memo6->lines().join(U("|")).toStdString();
        }
}

// Compares the whole line, from row number to consequence, for a bad value, a missing coordinate
// and a bad altitude. The reason in each TOddPoint is empty because line holds the full text.
TEST_F(TrackPosition, TheLogLinesInBothLanguages)
{
    struct TCase {
        bool swedish;
        TOddPoint odd;
        const char* line;
    };
    const TCase cases[] = {
        {true, {"Latitude", "91", ""},
         "Spårpunkt 2 (TrackingKey 2): latitud \"91\" och longitud \"15.001000\" är ingen position; punkten visas "
         "inte på kartorna och exporteras inte."},
        {false, {"Latitude", "91", ""},
         "Tracking point 2 (TrackingKey 2): latitude \"91\" and longitude \"15.001000\" are no position; the point "
         "is left out of the maps and the tracking export."},
        {true, {"Longitude", "NaN", ""},
         "Spårpunkt 2 (TrackingKey 2): latitud \"60.001000\" och longitud \"NaN\" är ingen position; punkten "
         "visas inte på kartorna och exporteras inte."},
        {false, {"Latitude", "abc", ""},
         "Tracking point 2 (TrackingKey 2): latitude \"abc\" and longitude \"15.001000\" are no position; the "
         "point is left out of the maps and the tracking export."},
        {false, {"Latitude", nullptr, ""},
         "Tracking point 2 (TrackingKey 2): the latitude is missing; the point is left out of the maps and the "
         "tracking export."},
        {false, {"Longitude", nullptr, ""},
         "Tracking point 2 (TrackingKey 2): the longitude is missing; the point is left out of the maps and the "
         "tracking export."},
        {false, {"Altitude", "NaN", ""},
         "Tracking point 2 (TrackingKey 2): the altitude \"NaN\" is no number; the point is left out of the maps "
         "and the tracking export."},
        {true, {"Altitude", "NaN", ""},
         "Spårpunkt 2 (TrackingKey 2): höjden \"NaN\" är inget tal; punkten visas inte på kartorna och exporteras "
         "inte."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.swedish ? "sv " : "en ") + c.odd.element + " " + (c.odd.text ? c.odd.text : "-"));
        SetLanguage(c.swedish);
        auto form = Open(Write(U("lang.hpr"), HprText(Body() + Stems(5) + Track("3.0", &c.odd))));
        ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        // The search word follows the language, so a line logged in the wrong language is not
        // found and fails the size check before it is indexed.
        const QStringList named = Lines(*form, c.swedish ? U("Spårpunkt") : U("Tracking point"));
        ASSERT_EQ(named.size(), 1) << form->Memo6->lines().join(U("|")).toStdString();
        EXPECT_EQ(named[0], U(c.line));
    }
}

// Of keys 1 to 25 the 13 odd ones get NaN and the 12 even ones are good; with the keyless point at
// latitude 95 that makes 14 without a position. Ten are named and the other 4 are only counted.
TEST_F(TrackPosition, ManyPointsWithoutPositionAreNamedTenAndCounted)
{
    SetLanguage(false);
    std::string points;
    const TOddPoint nan{"Latitude", "NaN", ""};
    for (int k = 1; k <= 25; ++k)
        points += TrackPoint(k, 60.0 + k * 0.0001, 15.0, k % 2 == 0 ? nullptr : &nan);
    // One point without a key is named by its row alone.
    points += "<TrackCoordinates><Latitude>95</Latitude><Longitude>15</Longitude></TrackCoordinates>";
    auto form = Open(Write(U("many.hpr"), HprText(Body() + Stems(5) + "<Tracking>" + points + "</Tracking>")));
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    ASSERT_EQ(form->machine.TrackData.size(), 26u);
    const QStringList named = Lines(*form, U("Tracking point"));
    ASSERT_EQ(named.size(), 10) << form->Memo6->lines().join(U("|")).toStdString();
    // The named points are the first ten in file order: i = 0 gives point 1 and i = 9 gives point
    // 19. Row and key are equal here, so one %1 serves for both.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(named[i].startsWith(U("Tracking point %1 (TrackingKey %1): latitude \"NaN\"").arg(2 * i + 1)))
            << named[i].toStdString();
    const QStringList more = Lines(*form, U("more tracking points"));
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(more[0], U("4 more tracking points have no position; they are left out of the maps and the tracking "
                         "export."));
    // One line break for the heading and one for each of the 12 good points.
    EXPECT_EQ(TrackingText(form->machine.TrackData).count(U("\r\n")), 1 + 12);
    // The second argument is the zero-based index to begin at: from 25 only the 26th point is
    // left, and points 21, 23 and 25 are not listed. Having no key, it is named without the part
    // in brackets.
    EXPECT_EQ(TrackPointsWithoutPositionText(form->machine.TrackData, 25, false),
              QStringList{U("Tracking point 26: latitude \"95\" and longitude \"15\" are no position; the point is left out "
                            "of the maps and the tracking export.")});
    // Neither the ten lines nor the count line may be added a second time.
    form->RefreshAll();
    EXPECT_EQ(Lines(*form, U("Tracking point")).size(), 10);
    EXPECT_EQ(Lines(*form, U("more tracking points")).size(), 1);
}

// Goes through the form's own controls instead of calling TrackingText. The name and the text mode
// must be set before the click, which writes at once.
TEST_F(TrackPosition, TheButtonWritesTheFileWithoutThePoint)
{
    const TOddPoint odd{"Latitude", "1e400", ""};
    auto form = Open(Write(U("button.hpr"), HprText(Body() + Stems(5) + Track("4.0", &odd), "4.0")));
    ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
    EXPECT_TRUE(form->BtnExportTracking->isEnabled());
    form->lblEdShpName->setText(U("trk"));
    form->rbTextfil->setChecked(true);
    form->BtnExportTracking->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(U("; ")).toStdString();
    // The name typed in the form serves twice, as the folder and as the start of the file name.
    const QString text = QString::fromLatin1(ReadAll(dir.filePath(U("trk/trk_Tracking.txt"))));
    const QStringList lines = text.split(U("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(lines[1].startsWith(U("1\t5\t")));
    EXPECT_TRUE(lines[2].startsWith(U("3\t5\t")));
    // Every written northing and easting is a place in the grid.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList v = lines[i].split(u'\t');
        ASSERT_GE(v.size(), 6);
        // A text that cannot be read as a number gives 0, and NaN is greater than nothing, so both
        // fail here.
        EXPECT_GT(v[2].toDouble(), 6000000) << lines[i].toStdString();
        EXPECT_GT(v[3].toDouble(), 0) << lines[i].toStdString();
    }
}

// The real files with a track added, one point of which has a latitude that
// is empty, left out, "abc" or no place: each opens with every stem and no
// message, the point named once with the file's own text, the tracking
// export without it; alone, and in an aggregate as first and as later file.
TEST_F(TrackPosition, RealFileWithAnOddPointOpensWithEveryStem)
{
    struct TText {
        const char* text;  // nullptr: no "Latitude" element
        // Only the start of the reason, since the longitude quoted after it depends on where the
        // sample's stems lie.
        const char* reason;
    };
    const TText texts[] = {
        {"", "latitud \"\" och longitud"}, {nullptr, "latitud saknas"},
        {"abc", "latitud \"abc\" och longitud"}, {"NaN", "latitud \"NaN\" och longitud"},
        {"INF", "latitud \"INF\" och longitud"}, {"1e400", "latitud \"1e400\" och longitud"},
        {"91", "latitud \"91\" och longitud"},
    };
    SetLanguage(true);
    for (const char* name : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                             "HPR_V0306_SampleB_021015_20241119.hpr"}) {
        SCOPED_TRACE(name);
        QFile sample(DataFile(name));
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        const QByteArray original = sample.readAll();
        // The track is inserted just before the last closing tag, as the last child of that
        // machine. A result of -1 would mean no such tag and is stopped by the next check.
        const qsizetype end = original.lastIndexOf("</Machine>");
        ASSERT_GT(end, 0);
        ASSERT_FALSE(original.contains("<Tracking")) << "the sample has a track of its own";
        // The track goes near the file's own stems; the messages are the
        // file's own, with the track as without.
        messages.clear();
        // Opened once without a track to learn the messages and stem counts that the tracked
        // copies must reproduce.
        auto plain = Open(Write(U("plain.hpr"), original.toStdString()));
        ASSERT_TRUE(plain->creationError.isEmpty());
        const QStringList plainMessages = messages.texts();
        // Copied out here because the form is released before the tracked files are opened.
        const std::size_t stems = plain->machine.stem.size(), felled = plain->machine.felledStem.size();
        ASSERT_GT(stems, 0u);
        // Stands in when no stem in the sample has a grid position.
        double lat = 60.0, lon = 15.0;
        // The first stem with a position gives the start of the track; the search ends there.
        for (const TStem& s : plain->machine.stem)
            if (HasGridPosition(s.stemCoord)) {
                lat = s.stemCoord.lat, lon = s.stemCoord.long_;
                break;
            }
        plain.reset();

        for (const TText& t : texts) {
            SCOPED_TRACE(t.text ? t.text : "(no Latitude)");
            const TOddPoint odd{"Latitude", t.text, ""};
            const std::string track = "<Tracking>" + TrackPoint(1, lat, lon) +
                                      TrackPoint(2, lat + 0.0001, lon, &odd) + TrackPoint(3, lat + 0.0002, lon) +
                                      "</Tracking>";
            // Joins the sample's bytes without decoding them, so everything around the track stays
            // as it was in the file.
            const std::string withTrack = original.left(end).toStdString() + track + original.mid(end).toStdString();
            const QString path = Write(U("tracked.hpr"), withTrack);
            messages.clear();
            auto form = Open(path);
            ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            // Compared with the plain opening and not with an empty list, because a sample may
            // raise messages of its own.
            EXPECT_EQ(messages.texts(), plainMessages);
            EXPECT_EQ(form->machine.stem.size(), stems);
            EXPECT_EQ(form->machine.felledStem.size(), felled);
            ASSERT_EQ(form->machine.TrackData.size(), 3u);
            EXPECT_TRUE(HasTrackPosition(form->machine.TrackData[0]));
            EXPECT_FALSE(HasTrackPosition(form->machine.TrackData[1]));
            EXPECT_TRUE(HasTrackPosition(form->machine.TrackData[2]));
            const QStringList named = Lines(*form, U("Spårpunkt "));
            ASSERT_EQ(named.size(), 1) << form->Memo6->lines().join(U("|")).toStdString();
            EXPECT_TRUE(named[0].startsWith(U("Spårpunkt 2 (TrackingKey 2): ") + U(t.reason))) << named[0].toStdString();
            EXPECT_TRUE(named[0].endsWith(U("; punkten visas inte på kartorna och exporteras inte.")));
            const QStringList lines = TrackingText(form->machine.TrackData).split(U("\r\n"), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 3) << lines.join(U("|")).toStdString();
            EXPECT_TRUE(lines[1].startsWith(U("1\t5\t")));
            EXPECT_TRUE(lines[2].startsWith(U("3\t5\t")));
            EXPECT_EQ(form->chartTrack->bubbles(U("serTrack")).count(), 2);
            form.reset();

            // Aggregates are tried with the last sample only; for the others this goes on to the
            // next odd text.
            if (std::string(name) != "HPR_V0306_SampleB_021015_20241119.hpr")
                continue;
            // An aggregate takes the file as first and as later file, with the
            // stems it takes without the odd point.
            const QString copy = Write(U("copy.hpr"), withTrack);
            // With its keys moved by 1000000000, the second file brings stems that do not share
            // keys with the first.
            const QString other = Write(U("other.hpr"), MovedStemKeys(original, 1000000000));
            const QString again = Write(U("again.hpr"), original.toStdString());
            // The yardstick is made from the untouched sample and the moved one, so any difference
            // below comes from the track.
            auto baseline = OpenAggregate({again, other});
            ASSERT_EQ(baseline->aggrSourceFiles.size(), 2);
            const std::size_t allStems = baseline->aggrMachine.stem.size();
            const std::size_t allFelled = baseline->aggrMachine.felledStem.size();
            // Proves that the second file really added stems; otherwise equal totals below would
            // say nothing about it.
            ASSERT_GT(allStems + allFelled, stems + felled);
            baseline.reset();
            // The tracked file comes first in one order and last in the other. Both hold the same
            // two sets of stems, so one pair of totals serves for both.
            for (const QStringList& files : {QStringList{path, other}, QStringList{other, copy}}) {
                messages.clear();
                auto aggregate = OpenAggregate(files);
                ASSERT_TRUE(aggregate);
                EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(U("|")).toStdString();
                EXPECT_EQ(aggregate->aggrSourceFiles.size(), 2) << aggregate->Memo6->lines().join(U("|")).toStdString();
                EXPECT_EQ(aggregate->aggrMachine.stem.size(), allStems);
                EXPECT_EQ(aggregate->aggrMachine.felledStem.size(), allFelled);
                // Only one of the two files has a track, so the aggregate holds its three points,
                // with the odd one still at index 1.
                ASSERT_EQ(aggregate->machine.TrackData.size(), 3u);
                EXPECT_FALSE(HasTrackPosition(aggregate->machine.TrackData[1]));
                // The log is read after this step, and the point must then be named exactly once.
                aggregate->PrepAggrSplit();
                const QStringList inAggregate = Lines(*aggregate, U("Spårpunkt "));
                ASSERT_EQ(inAggregate.size(), 1) << aggregate->Memo6->lines().join(U("|")).toStdString();
                EXPECT_TRUE(inAggregate[0].startsWith(U("Spårpunkt 2 (TrackingKey 2): ") + U(t.reason)));
                // The heading and the two good points.
                EXPECT_EQ(TrackingText(aggregate->machine.TrackData).count(U("\r\n")), 3);
            }
        }
    }
}

// The log line of a point made by hand: both coordinates absent, and texts
// quoted as the file gave them, cut when long and without line breaks.
TEST_F(TrackPosition, TheLogQuotesTheFilesTextsShortAndOnOneLine)
{
    struct TCase {
        const char* lat;  // nullptr: absent
        const char* lon;
        const char* alt;
        bool swedish;
        const char* line;
    };
    // Longer than what the log quotes: the expected line keeps a shorter run of sevens and ends it
    // with an ellipsis.
    const QString longText = QString(45, u'7');
    // Must outlive cases, which keeps only the pointer from c_str().
    const std::string longUtf8 = longText.toStdString();
    // The line feed in "60\n.5" and the tab in "\thigh" each turn into one blank, and the blank is
    // kept even at the start of the quoted text.
    const TCase cases[] = {
        {nullptr, nullptr, "", true,
         "Spårpunkt 1 (TrackingKey 4): latitud och longitud saknas; punkten visas inte på kartorna och exporteras "
         "inte."},
        {nullptr, nullptr, "", false,
         "Tracking point 1 (TrackingKey 4): the latitude and longitude are missing; the point is left out of the maps "
         "and the tracking export."},
        {"60\n.5", "15", "", false,
         "Tracking point 1 (TrackingKey 4): latitude \"60 .5\" and longitude \"15\" are no position; the point is "
         "left out of the maps and the tracking export."},
        {longUtf8.c_str(), "15", "", false,
         "Tracking point 1 (TrackingKey 4): latitude \"7777777777777777777777777777777777777777\u2026\" and "
         "longitude \"15\" are no position; the point is left out of the maps and the tracking export."},
        {"60", "15", "\thigh", true,
         "Spårpunkt 1 (TrackingKey 4): höjden \" high\" är inget tal; punkten visas inte på kartorna och exporteras "
         "inte."},
    };
    SetLanguage(false);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::string point = "<TrackCoordinates>";
        if (c.lat)
            point += Tag("Latitude", c.lat);
        if (c.lon)
            point += Tag("Longitude", c.lon);
        // An empty text leaves the altitude out, unlike in TrackPoint. The expected lines show
        // that a missing altitude is not named beside a coordinate fault.
        if (*c.alt)
            point += Tag("Altitude", c.alt);
        point += Tag("TrackingKey", "4") + "</TrackCoordinates>";
        auto form = Open(Write(U("quoted.hpr"), HprText(Body() + Stems(3) + "<Tracking>" + point + "</Tracking>")));
        ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        ASSERT_EQ(form->machine.TrackData.size(), 1u);
        // The language is passed in here, so the Swedish cases work although the form was opened
        // in English. Index 0 takes in the whole list.
        EXPECT_EQ(TrackPointsWithoutPositionText(form->machine.TrackData, 0, c.swedish), QStringList{U(c.line)});
    }
}
