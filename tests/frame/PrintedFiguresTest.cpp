// Every figure a window prints on the real files, with every choice of its
// selection boxes made once: no binary noise of a sum (117.259999999999)
// and no sentinel value standing in for a missing one.
#include "FrameFiles.h"
#include "ShownFigures.h"

#include <QMap>

using namespace stemlyx;
using namespace stemlyx::test;

TEST(PrintedFigurePatterns, NoiseAndSentinelsAreTellable)
{
    for (const char* bad :
         {"117.259999999999", "0.30000000000000004", "2147483647-", "-2147483648", "NaN", "1.79769E308"})
        EXPECT_TRUE(Offends(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"117.26", "6500000.5", "0.0001", "21474836", "2147483647.5x", "1E-7", "12-", "99999"})
        EXPECT_FALSE(Offends(QString::fromLatin1(good))) << good;
}

class PrintedFigures : public FrameFiles, public ::testing::WithParamInterface<QString> {};

TEST_P(PrintedFigures, EveryChoiceOfEveryBoxPrintsCleanFigures)
{
    OpenFileList = {CopyReal(GetParam())};
    MainWindow().FileOpen1Accept();
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    TChildForm& w = *windows[0];
    // Each offending text once, with the first choice that showed it.
    QMap<QString, QString> found;
    auto scan = [&](const QString& choice) {
        for (const QString& t : OffendingTexts(w))
            if (!found.contains(t))
                found.insert(t, choice);
    };
    EveryChoice(w, scan);
    QStringList report;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        report << it.value() + QStringLiteral(": ") + it.key();
    EXPECT_TRUE(report.isEmpty()) << report.mid(0, 40).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(RealFiles, PrintedFigures, ::testing::Values(kV21, kV30, kV33),
                         [](const auto& info) { return QString(info.param).left(9).toStdString(); });
