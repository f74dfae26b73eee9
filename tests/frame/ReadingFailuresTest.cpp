// A file whose reading fails: its message names the file, the stem and the
// element, and no empty window stays behind; an aggregate goes on without it.
#include "FrameFiles.h"

#include "widgets/Controls.h"

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

QByteArray Fixture(const char* version)
{
    QFile f(QStringLiteral(STEMLYX_TEST_DATA "/xylocalc_results_%1.hpr").arg(QString::fromLatin1(version).replace(u'.', u'_')));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The fixture with a text of its second stem replaced.
QByteArray Broken(const char* version, const QString& from, const QString& to)
{
    QString text = QString::fromUtf8(Fixture(version));
    const qsizetype at = text.indexOf(from, text.indexOf(QStringLiteral("<StemKey>1002</StemKey>")));
    EXPECT_GE(at, 0);
    text.replace(at, from.size(), to);
    return text.toUtf8();
}

} // namespace

class ReadingFailures : public FrameFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadingFailures, FailedWindowIsClosedAndTheOthersOpen)
{
    WriteSwedishSetting(false);
    const QString bad = Write(QStringLiteral("bad.hpr"),
                              Broken(GetParam(), QStringLiteral("<Latitude>58.501</Latitude>"),
                                     QStringLiteral("<Latitude>north-ish</Latitude>")));
    const QString good = Write(QStringLiteral("good.hpr"), Fixture(GetParam()));
    OpenFileList = QStringList{bad, good};
    MainWindow().FileOpen1Accept();

    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), good);
    EXPECT_EQ(windows[0]->machine.stem.size(), 3u);
    EXPECT_EQ(TabTexts().size(), 1);
    const QStringList texts = messages.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("'north-ish' is not a valid floating point value"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("File: ") + bad)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("StemKey 1002, StemNumber 2"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Element: HarvestedProduction/Machine/Stem[2]/StemCoordinates/Latitude")))
        << texts[0].toStdString();
}

// The failed window is freed before the next one is made, which can then get
// its address; the failed window's frame goes later and must not take the
// new window's tab with it. Repeated, since the address is reused only at
// times.
TEST_P(ReadingFailures, EveryOpenWindowKeepsItsTab)
{
    WriteSwedishSetting(false);
    const QString bad = Write(QStringLiteral("bad.hpr"),
                              Broken(GetParam(), QStringLiteral("<Latitude>58.501</Latitude>"),
                                     QStringLiteral("<Latitude>north-ish</Latitude>")));
    const QString good = Write(QStringLiteral("good.hpr"), Fixture(GetParam()));
    for (int round = 1; round <= 8; ++round) {
        OpenFileList = QStringList{bad, good};
        MainWindow().FileOpen1Accept();
        const auto windows = AnalysisWindows();
        ASSERT_EQ(windows.size(), round);
        ASSERT_EQ(TabTexts().size(), round) << "round " << round;
    }
}

TEST_P(ReadingFailures, AggregateLeavesTheFailedFileOut)
{
    WriteSwedishSetting(false);
    const QString good = Write(QStringLiteral("good.hpr"), Fixture(GetParam()));
    // Other stem keys, so that the stems of both files would count.
    QString other = QString::fromUtf8(Broken(GetParam(), QStringLiteral("<DBH>192</DBH>"), QStringLiteral("<DBH>abc</DBH>")));
    other.replace(QStringLiteral("<StemKey>100"), QStringLiteral("<StemKey>200"));
    const QString bad = Write(QStringLiteral("bad.hpr"), other.toUtf8());
    OpenFileList = QStringList{good, bad};
    MainWindow().FileOpen2Accept();

    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->aggrMachine.stem.size(), 3u);
    bool named = false;
    for (const QString& t : messages.texts())
        named = named || (t.contains(bad) && t.contains(QStringLiteral("StemKey 2002")) &&
                          t.contains(QStringLiteral("Stem[2]/SingleTreeProcessedStem/DBH")));
    EXPECT_TRUE(named) << messages.texts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, ReadingFailures, ::testing::Values("3.0", "4.0"));
