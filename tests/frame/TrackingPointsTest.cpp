// A real file with a track, one point of which has a latitude that is
// empty, left out, no number or no place, in either schema family: the main
// window opens it alone and in an aggregate (first and later file) with
// every stem and no message, names the point once in the log with the
// file's own text, and the tracking export leaves it out.
#include "FrameFiles.h"
#include "reading40/Rewrite40.h"

#include "core/TypeDefs.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

// The literals hold Swedish letters as UTF-8 bytes; decoding them here lets them compare equal to
// the log's text.
QString U(const char* s) { return QString::fromUtf8(s); }

// Puts the text in unescaped, so it must hold no markup characters. An empty text still gives an
// element, which is how the "empty" case differs from the "missing" one.
std::string Tag(const std::string& name, const std::string& text) { return "<" + name + ">" + text + "</" + name + ">"; }

// The text goes into the file and is quoted back in the expected log line; the name only labels
// the trace, as the text may be null.
struct TLatitude {
    const char* text;  // nullptr: no "Latitude" element
    const char* name;
};

// 1e400 is written as a number but lies beyond the range of a double; 91 is a finite number but
// lies beyond the pole at 90.
const TLatitude kLatitudes[] = {
    {"", "empty"}, {nullptr, "missing"}, {"abc", "abc"}, {"NaN", "NaN"},
    {"INF", "INF"}, {"1e400", "1e400"},  {"91", "91"},
};

// Three points near (lat, lon); the middle one's latitude is `odd`.
std::string Track(double lat, double lon, const TLatitude& odd)
{
    std::string points;
    // k serves as minute, TrackingKey and place in the track: the odd point, k = 2, has key 2 and
    // index 1 in TrackData. The minute is put after a fixed "0", so k must stay a single digit.
    for (int k = 1; k <= 3; ++k) {
        const std::string latitude =
            k != 2 ? Tag("Latitude", std::to_string(lat + 0.0001 * (k - 1)))
                   : (odd.text ? Tag("Latitude", odd.text) : std::string());
        points += "<TrackCoordinates>" + latitude + Tag("Longitude", std::to_string(lon)) + Tag("Altitude", "120") +
                  Tag("CoordinateDate", "2021-02-11T06:0" + std::to_string(k) + ":00") +
                  Tag("TrackingKey", std::to_string(k)) + Tag("ObjectKey", "5") + "</TrackCoordinates>";
    }
    return "<Tracking>" + points + "</Tracking>";
}

// The text with every stem key moved by `by`.
std::string MovedStemKeys(const std::string& text, long long by)
{
    static const QRegularExpression key(QStringLiteral("<StemKey>(\\d+)</StemKey>"));
    const QString in = QString::fromStdString(text);
    QString out;
    // End of the last match copied so far; the text between matches passes through unchanged.
    qsizetype at = 0;
    for (auto it = key.globalMatch(in); it.hasNext();) {
        const auto m = it.next();
        // With by = 1000000000, key 17 becomes 1000000017.
        out += in.mid(at, m.capturedStart() - at) +
               QStringLiteral("<StemKey>%1</StemKey>").arg(m.captured(1).toLongLong() + by);
        at = m.capturedEnd();
    }
    // Adds what follows the last key; a text without keys comes back whole.
    return (out + in.mid(at)).toStdString();
}

// The parameter is the schema version, "3.0" or "4.0". The sample and the inserted track are
// written as 3.0 and converted for the other family.
class TrackingPoints : public FrameFiles, public ::testing::WithParamInterface<const char*> {
protected:
    // GetParam() is a char pointer; without the std::string, == would compare addresses instead of
    // text.
    bool V40() const { return std::string(GetParam()) == "4.0"; }
    // The sample in the family under test.
    std::string InFamily(const std::string& text) const { return V40() ? stemlyx::testing::RewriteTo40(text) : text; }

    QList<TChildForm*> Opened(const QStringList& paths, bool aggregate)
    {
        // Earlier windows are closed first, so that the list returned holds just what this call
        // opened. Pointers and references from an earlier call must not be used after this.
        MainWindow().CloseAllExecute();
        Settle();
        // Cleared after the closing has settled and before the opening, so the messages a test
        // reads belong to the opening.
        messages.clear();
        OpenFileList = paths;
        if (aggregate)
            MainWindow().FileOpen2Accept();
        else
            MainWindow().FileOpen1Accept();
        return AnalysisWindows();
    }

    static QStringList Named(const TChildForm& w) { return w.Memo6->lines().filter(U("Spårpunkt ")); }

    // The tracking export of the window: its lines.
    QStringList Exported(TChildForm& w)
    {
        w.rbTextfil->setChecked(true);
        messages.clear();
        w.BtnExportTracking->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        QDirIterator it(dataDir.path(), {QStringLiteral("*_Tracking.txt")}, QDir::Files, QDirIterator::Subdirectories);
        // ASSERT macros return void and can't be used in a function with a result, hence the
        // recorded failure and an empty list, which then fails the callers' size checks.
        if (!it.hasNext()) {
            ADD_FAILURE() << "no tracking file written";
            return {};
        }
        const QString path = it.next();
        const QStringList lines = QString::fromLatin1(Read(path)).split(U("\r\n"), Qt::SkipEmptyParts);
        // Removed so that the next export's search, which takes the first match in any subfolder,
        // can't pick up this one.
        QFile::remove(path);
        return lines;
    }
};

} // namespace

TEST_P(TrackingPoints, ThePointHasNoPositionAndTheFileEveryStem)
{
    WriteSwedishSetting(true);
    const std::string original = RealFileBytes(kV30).toStdString();
    // The last closing tag, so the track becomes the final child of the last machine.
    const std::size_t end = original.rfind("</Machine>");
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(original.find("<Tracking"), std::string::npos) << "the sample has a track of its own";

    // The sample as it is: its stems, and a positioned stem the track runs by.
    const QString plain = Write(QStringLiteral("plain.hpr"), QByteArray::fromStdString(InFamily(original)));
    auto windows = Opened({plain}, false);
    ASSERT_EQ(windows.size(), 1) << messages.texts().join(u'|').toStdString();
    // Copied as numbers, since the next Opened closes this window.
    const std::size_t stems = windows[0]->machine.stem.size(), felled = windows[0]->machine.felledStem.size();
    ASSERT_GT(stems, 0u);
    double lat = 0, lon = 0;
    for (const TStem& s : windows[0]->machine.stem)
        if (HasGridPosition(s.stemCoord)) {
            lat = s.stemCoord.lat, lon = s.stemCoord.long_;
            break;
        }
    // Zero is the start value, so it stands for no stem with a grid position found.
    ASSERT_NE(lat, 0.0);
    const QString other = Write(QStringLiteral("other.hpr"),
                                QByteArray::fromStdString(InFamily(MovedStemKeys(original, 1000000000))));
    windows = Opened({plain, other}, true);
    ASSERT_EQ(windows.size(), 1);
    const std::size_t allStems = windows[0]->aggrMachine.stem.size();
    const std::size_t allFelled = windows[0]->aggrMachine.felledStem.size();
    // The moved keys keep the two copies' stems apart; with equal keys this count could not show
    // whether a file's stems were lost.
    ASSERT_EQ(allStems, 2 * stems);

    for (const TLatitude& odd : kLatitudes) {
        SCOPED_TRACE(odd.name);
        // The track is inserted before InFamily runs, so the rewrite to 4.0 covers it as well.
        const QString path = Write(QStringLiteral("tracked.hpr"),
                                   QByteArray::fromStdString(InFamily(original.substr(0, end) + Track(lat, lon, odd) +
                                                                      original.substr(end))));
        // The longitude goes through the same std::to_string as in Track, so the quoted text
        // matches the file's to the last digit. An empty latitude isn't null and takes the first
        // branch, quoted as "".
        const QString line =
            U("Spårpunkt 2 (TrackingKey 2): ") +
            (odd.text ? U("latitud \"%1\" och longitud \"%2\" är ingen position")
                            .arg(U(odd.text), QString::fromStdString(std::to_string(lon)))
                      : U("latitud saknas")) +
            U("; punkten visas inte på kartorna och exporteras inte.");

        windows = Opened({path}, false);
        ASSERT_EQ(windows.size(), 1) << messages.texts().join(u'|').toStdString();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        TChildForm& w = *windows[0];
        EXPECT_EQ(w.machine.stem.size(), stems);
        EXPECT_EQ(w.machine.felledStem.size(), felled);
        // The point stays in the data, merely without a position; dropping it would give 2 here.
        ASSERT_EQ(w.machine.TrackData.size(), 3u);
        EXPECT_FALSE(HasTrackPosition(w.machine.TrackData[1]));
        EXPECT_EQ(Named(w), QStringList{line}) << w.Memo6->lines().join(u'|').toStdString();
        const QStringList lines = Exported(w);
        // One line ahead of the points, then the points with keys 1 and 3; each starts with its
        // TrackingKey and ObjectKey.
        ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[1].startsWith(U("1\t5\t"))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(U("3\t5\t"))) << lines[2].toStdString();
        // The export must not log the point a second time.
        EXPECT_EQ(Named(w).size(), 1);

        for (const bool first : {true, false}) {
            SCOPED_TRACE(first ? "aggregate, first" : "aggregate, later");
            windows = Opened(first ? QStringList{path, other} : QStringList{other, path}, true);
            ASSERT_EQ(windows.size(), 1) << messages.texts().join(u'|').toStdString();
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            TChildForm& a = *windows[0];
            EXPECT_EQ(a.aggrSourceFiles.size(), 2);
            EXPECT_EQ(a.aggrMachine.stem.size(), allStems);
            EXPECT_EQ(a.aggrMachine.felledStem.size(), allFelled);
            // Only the tracked file has points, so the count and the odd point's index are the
            // same in both orders.
            ASSERT_EQ(a.machine.TrackData.size(), 3u);
            EXPECT_FALSE(HasTrackPosition(a.machine.TrackData[1]));
            EXPECT_EQ(Named(a), QStringList{line}) << a.Memo6->lines().join(u'|').toStdString();
            EXPECT_EQ(Exported(a).size(), 3);
        }
    }
    MainWindow().CloseAllExecute();
    Settle();
}

// Test names may hold only letters, digits and underscores, so the dot in the version has to go.
INSTANTIATE_TEST_SUITE_P(BothFamilies, TrackingPoints, ::testing::Values("3.0", "4.0"),
                         [](const auto& info) { return std::string(info.param) == "4.0" ? "V40" : "V30"; });
