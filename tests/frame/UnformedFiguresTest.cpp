// A file whose log volumes add up beyond the largest real: the window opens,
// alone and as an aggregate, shows no "INF", "NaN" or clamped integer after
// every choice of its selection boxes (the sums beyond read as "∞"), names
// in its log once the species whose sums pass the largest real, and every
// export runs on it.
#include "FrameFiles.h"
#include "ShownFigures.h"

#include <QMap>
#include <QPushButton>
#include <QPieSeries>

#include <cmath>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

class InfiniteSums : public FrameFiles, public ::testing::WithParamInterface<QString> {
protected:
    // The fixture with the root version of the family under test.
    QString Fixture()
    {
        QByteArray bytes = RealFileBytes(QStringLiteral("infinite_volume_3_0.hpr"));
        bytes.replace("version=\"3.0\"", "version=\"" + GetParam().toLatin1() + "\"");
        return Write(QStringLiteral("Infinite.hpr"), bytes);
    }

    // Opens the fixture with the main window on screen, so that pages fill
    // when shown; aggregated: as the one file of an aggregate.
    TChildForm& Open(bool aggregated)
    {
        MainWindow().show();
        Settle();
        OpenFileList = {Fixture()};
        if (aggregated)
            MainWindow().FileOpen2Accept();
        else
            MainWindow().FileOpen1Accept();
        const auto windows = AnalysisWindows();
        EXPECT_EQ(windows.size(), 1);
        return *windows.at(0);
    }

    // Every offending text and non-finite chart value the window shows on
    // every page and over all its choices, each with the first choice that
    // showed it.
    static QStringList Faults(TChildForm& w)
    {
        QMap<QString, QString> found;
        auto scan = [&](const QString& choice) {
            for (const QString& t : OffendingTexts(w) + NonFiniteChartValues(w))
                if (!found.contains(t))
                    found.insert(t, choice);
        };
        EveryPage(w, scan);
        EveryChoice(w, scan);
        QStringList report;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            report << it.value() + QStringLiteral(": ") + it.key();
        return report;
    }

    static int LinesWith(const TMemo& memo, const QString& part)
    {
        int n = 0;
        for (const QString& line : memo.lines())
            n += line.contains(part) ? 1 : 0;
        return n;
    }
};

TEST_P(InfiniteSums, AloneTheWindowShowsFiniteFiguresAndNamesEachUnformedSumOnce)
{
    TChildForm& w = Open(false);
    EXPECT_TRUE(w.creationError.isEmpty()) << w.creationError.toStdString();
    ASSERT_EQ(w.machine.stem.size(), 1u);
    // The stem's own total is the sum that overflows.
    ASSERT_FALSE(std::isfinite(w.machine.stem[0].m3sub));

    const QStringList faults = Faults(w);
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 40).join(u'\n').toStdString();

    // The species summary counts the stem and shows its volumes as
    // overflowed; in the pie the species takes the whole.
    ShowPage(w.TabSheet4);
    w.ComboRundvirkeEnhet->setItemIndex(0);
    InvokeHandler([&] { w.ComboRundvirkeEnhet->onChange(); });
    const TStringGrid& g = *w.sgSumTradslag;
    EXPECT_EQ(g.cell(2, 0), QStringLiteral("Tall"));
    EXPECT_EQ(g.cell(2, 1), QStringLiteral("1"));
    for (int row : {2, 4, 8, 9})
        EXPECT_EQ(g.cell(2, row), QString::fromUtf8("\u221E")) << "row " << row;
    auto* pie = qobject_cast<QPieSeries*>(w.chartTrslCirkel->namedSeries(QStringLiteral("serTrslCirkel")));
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), 1);
    EXPECT_EQ(pie->slices().at(0)->label(), QStringLiteral("Tall 100 %"));

    // Once, however often the tab was refilled; the total, summed from the
    // same species, is not named apart.
    EXPECT_EQ(LinesWith(*w.Memo6, QStringLiteral("trädslaget Tall")), 1) << w.Memo6->lines().join(u'\n').toStdString();
    EXPECT_EQ(LinesWith(*w.Memo6, QStringLiteral("alla trädslag")), 0);
    // Over bark; chosen twice, still one line.
    for (int i = 0; i < 2; ++i) {
        w.ComboRundvirkeEnhet->setItemIndex(1);
        InvokeHandler([&] { w.ComboRundvirkeEnhet->onChange(); });
    }
    EXPECT_EQ(g.cell(2, 2), QString::fromUtf8("\u221E"));
    EXPECT_EQ(LinesWith(*w.Memo6, QStringLiteral("trädslaget Tall")), 1);
}

TEST_P(InfiniteSums, InAnAggregateTheConfirmedSelectionShowsFiniteFigures)
{
    TChildForm& w = Open(true);
    std::fill(w.delimitSelection.selected.begin(), w.delimitSelection.selected.end(), 1);
    w.ShowDelimitSelection();
    w.btnBekrAvgrClick();
    ASSERT_EQ(w.machine.stem.size(), 1u);

    const QStringList faults = Faults(w);
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 40).join(u'\n').toStdString();
    EXPECT_EQ(LinesWith(*w.Memo6, QStringLiteral("trädslaget Tall")), 1);
}

TEST_P(InfiniteSums, EveryExportRunsAndWritesItsFiles)
{
    TChildForm& w = Open(false);
    const QString folder = Data(w.LblEdInvName->text());

    w.BtnExporteraInv->click();
    w.btnExporteraGml->click();
    w.rbTextfil->setChecked(true);
    InvokeHandler([&] { w.BtnExportTrackingClick(); });
    w.cbDiamVector->setChecked(true);
    w.btnExportera->click();
    w.rbShape->setChecked(true);
    w.rbSWEREF99->setChecked(true);
    w.cbInklStamvolKv->setChecked(true);
    w.cbInklGrotskotning->setChecked(true);
    w.btnExportera->click();

    const QStringList files = Listing(folder);
    const QString base = w.LblEdInvName->text();
    for (const QString& written : {base + QStringLiteral(".inv"), base + QStringLiteral(".xml"),
                                   base + QStringLiteral("_Stemlyx.txt"), base + QStringLiteral("_grot.shp")})
        EXPECT_TRUE(files.contains(written)) << written.toStdString() << " in " << files.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, InfiniteSums, ::testing::Values(QStringLiteral("3.0"), QStringLiteral("4.0")),
                         [](const auto& info) { return "V" + QString(info.param).remove(u'.').toStdString(); });

} // namespace
