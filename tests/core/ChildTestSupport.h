/*
 * Builds small harvest documents as strings, writes them to a temporary folder and opens them as
 * child windows, so that tests can run the reading code without the main window. The text helpers
 * nest: stems and species groups are put together from Tag and Position and wrapped by HprText.
 * The fixture then goes from Write to Load, which fills one of two global documents, and on to a
 * window factory that takes no arguments and depends on the globals set just before the call.
 * Those globals outlive a test, so SetUp and TearDown reset them, and the test owns the returned
 * window.
 */
#pragma once
// Shared set-up of the analysis-window tests: a settings folder of their
// own, recording message and frame seams, small .hpr files written on the
// fly, and opening a file as the main window does.
#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/RecordingFakes.h"
#include "widgets/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stemlyx::testing {

// The content goes in unescaped, which lets calls be nested; text holding "<" or "&" has to be
// escaped by the caller.
inline std::string Tag(const std::string& name, const std::string& content)
{
    return "<" + name + ">" + content + "</" + name + ">";
}

// An empty version leaves the attribute out altogether instead of writing an empty one.
inline std::string HprText(const std::string& machineBody, const std::string& version = "3.0")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\"" +
           (version.empty() ? std::string() : " version=\"" + version + "\"") + "><Machine>" + machineBody +
           "</Machine></HarvestedProduction>\n";
}

// The user id follows from the key (key 3 gives U3), so groups with different keys differ in user
// id too and do not merge by it.
inline std::string SpeciesGroup(int key, const std::string& name)
{
    return "<SpeciesGroupDefinition>" + Tag("SpeciesGroupKey", std::to_string(key)) +
           "<SpeciesGroupUserID agency=\"Other\">U" + std::to_string(key) + "</SpeciesGroupUserID>" +
           Tag("SpeciesGroupName", name) + Tag("SpeciesGroupInfo", "1") + Tag("DBHHeight", "130") +
           "<BarkFunction barkFunctionCategory=\"Swedish Zacco\"/></SpeciesGroupDefinition>";
}

// An object definition; processed: it carries the module's settings element.
inline std::string ObjectDefinition(bool processed)
{
    return "<ObjectDefinition><ObjectKey>5</ObjectKey>" +
           std::string(processed ? "<Extension><Xylocalc/></Extension>" : "") + "</ObjectDefinition>";
}

// std::to_string writes six decimals, so 60.1234567 becomes 60.123457; in latitude the last digit
// is about 0.1 m.
inline std::string Position(double lat, double lon)
{
    return "<StemCoordinates receiverPosition=\"Base machine position\" coordinateReferenceSystem=\"WGS84\">" +
           Tag("Latitude", std::to_string(lat)) + Tag("Longitude", std::to_string(lon)) + Tag("Altitude", "0") +
           "</StemCoordinates>";
}

// The text with every latitude moved `north` degrees.
inline QString MovedLatitudes(const QString& text, double north)
{
    static const QRegularExpression lat(QStringLiteral("(<Latitude[^>]*>)([^<]*)"));
    QString out;
    qsizetype at = 0;
    for (auto it = lat.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The match ends before the closing tag, which is copied with the gap in front of the next
        // match. With north 0.5, "60.100000" becomes "60.6000000".
        out += text.mid(at, m.capturedStart() - at) + m.captured(1) +
               QString::number(m.captured(2).toDouble() + north, 'f', 7);
        at = m.capturedEnd();
    }
    // Adds what follows the last latitude; a text without latitudes comes back unchanged, as at is
    // still 0.
    return out + text.mid(at);
}

inline const std::string kRefDiameter =
    "<ReferenceDiameter referenceDiameterHeight=\"130\">210</ReferenceDiameter>";

// The object key 5 matches ObjectDefinition, and the single log refers to product 7. The breast
// height is a text so that a caller can also pass one that is no number.
inline std::string ProcessedStem(long long key, int species, double lat, double lon, const std::string& dbh = "200")
{
    return "<Stem>" + Tag("StemKey", std::to_string(key)) + Tag("ObjectKey", "5") +
           Tag("SpeciesGroupKey", std::to_string(species)) + Tag("StemNumber", std::to_string(key)) +
           Tag("ProcessingCategory", "SingleTreeProcessing") + Position(lat, lon) +
           "<SingleTreeProcessedStem>" + Tag("DBH", dbh) + kRefDiameter +
           "<Log><LogKey>1</LogKey><ProductKey>7</ProductKey>"
           "<LogVolume logVolumeCategory=\"m3sob\" logMeasurementCategory=\"Machine\">0.25</LogVolume>"
           "<LogVolume logVolumeCategory=\"m3sub\" logMeasurementCategory=\"Machine\">0.22</LogVolume>"
           "<LogMeasurement logMeasurementCategory=\"Machine\"><LogDiameter logDiameterCategory=\"Top ob\">150"
           "</LogDiameter><LogLength>430</LogLength></LogMeasurement></Log></SingleTreeProcessedStem></Stem>";
}

// Has a breast height but no logs, hence no volumes and no product.
inline std::string FelledStem(long long key, int species, double lat, double lon)
{
    return "<Stem>" + Tag("StemKey", std::to_string(key)) + Tag("ObjectKey", "5") +
           Tag("SpeciesGroupKey", std::to_string(species)) + Tag("StemNumber", std::to_string(key)) +
           Tag("ProcessingCategory", "SingleTreeFelling") + Position(lat, lon) +
           "<SingleTreeFelledStem><DBH>180</DBH>" + kRefDiameter + "</SingleTreeFelledStem></Stem>";
}

class ChildFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppState();
        // Below the temporary folder, so that a language written by SetLanguage stays within one
        // test.
        SetUserSettingsFolder(dir.filePath(QStringLiteral("settings")));
        SetAppFrame(&frame);
        frame.bar = &bar;
    }
    void TearDown() override
    {
        // The global frame pointer is cleared here, while frame and bar still exist; they are
        // destroyed after TearDown.
        SetAppFrame(nullptr);
        SetUserSettingsFolder(QString());
        ReleaseHprDocuments();
        ResetAppState();
    }

    void SetLanguage(bool swedish) { WriteSwedishSetting(swedish); }

    // Writing the same name again replaces the file. It is closed when f goes out of scope, so the
    // content is on disk before the caller uses the path.
    QString Write(const QString& name, const std::string& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    static QString DataFile(const char* name) { return QStringLiteral(STEMLYX_TEST_DATA "/") + QLatin1String(name); }

    // Loads the file into the current document of its schema family.
    static void Load(const QString& path)
    {
        // Versions such as 2.1 and 3.0, the default of HprText, go to the first document; the
        // other document keeps what it held.
        if (GetHprVersion(path) < 4.0f)
            HprDocV2 = hpr::v21::LoadHarvestedProduction(path);
        else
            HprDocV4 = hpr::v40::LoadHarvestedProduction(path);
    }

    // Reads `paths` into one aggregated window as the main window does, a
    // log line naming each file before its stems; completion and delimiting
    // are left to the caller.
    std::unique_ptr<TChildForm> OpenAggregate(const QStringList& paths)
    {
        OpenFileList = paths;
        CurrentFileText.clear();
        LoadedFilesMask = 0;
        StemTotal = 0;
        QString errorStr;
        std::unique_ptr<TChildForm> form;
        for (int i = 0; i < paths.size(); ++i) {
            Load(paths[i]);
            if (!form) {
                // The window is created while the text holds the full path; afterwards it becomes
                // the bare file name, to which later names are appended.
                CurrentFileText = paths[i];
                AggregateReading = true;
                form.reset(CreateChildWindow());
                EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
                CurrentFileText = FileNamePart(paths[i]);
            } else {
                // Bit i stands for file i, and the first file sets no bit: after three files the
                // mask is 2 + 4 = 6. The index has to stay below 32.
                LoadedFilesMask |= std::int32_t(1) << i;
                CurrentFileText += QStringLiteral(", \r\n") + FileNamePart(paths[i]);
            }
            form->Memo6->addLine(QStringLiteral("\r\n") + FileNamePart(paths[i]) + QStringLiteral(":"));
            form->ReadUniqueStems(i, errorStr);
        }
        AggregateReading = false;
        return form;
    }

    // Opens one file in a window of its own, as the main window does.
    std::unique_ptr<TChildForm> Open(const QString& path)
    {
        // The document has to be in place first, since the factory gets the file through the
        // globals alone.
        Load(path);
        CurrentFileText = path;
        AggregateReading = false;
        return std::unique_ptr<TChildForm>(CreateChildWindow());
    }

    // The same in a window made to be shown, as the frame makes them.
    std::unique_ptr<TChildForm> OpenShown(const QString& path)
    {
        Load(path);
        CurrentFileText = path;
        AggregateReading = false;
        return std::unique_ptr<TChildForm>(CreateShownChildWindow());
    }

    QTemporaryDir dir;
    TRecordingMessages messages;
    // Holds a reference to messages, which is therefore declared first and destroyed last.
    TScopedMessages scoped{messages};
    TRecordingFrame frame;
    QProgressBar bar;
};

} // namespace stemlyx::testing
