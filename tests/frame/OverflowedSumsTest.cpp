// A real file with two log volumes of 1e308 in one species: every page of
// the window shows each sum they take beyond the largest real as "∞" (never
// as 0 or as a clamped integer), and the log names the species once.
//
// The same file with logs of 1e307 takes the same sums without overflow:
// every figure that differs between the two windows is one the overflow
// reached, and must read as overflowed.
#include "FrameFiles.h"
#include "ShownFigures.h"

#include <QLabel>
#include <QMap>
#include <QPieSeries>
#include <QPieSlice>
#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

const QString kSample = QStringLiteral("HPR_V0306_SampleB_021015_20241119.hpr");
const QString kInfinity = QString::fromUtf8("\u221E");

class OverflowedSums : public FrameFiles {
protected:
    // The sample with the first log of the first two processed stems of
    // GRAN (species key 109) at `volume` in each of its volume kinds.
    QString Copy(const QByteArray& volume, const QString& as)
    {
        QByteArray bytes = RealFileBytes(kSample);
        EXPECT_FALSE(bytes.isEmpty());
        int changed = 0;
        for (qsizetype at = bytes.indexOf("<Stem>"); at >= 0 && changed < 2; at = bytes.indexOf("<Stem>", at + 1)) {
            const qsizetype end = bytes.indexOf("</Stem>", at);
            const qsizetype key = bytes.indexOf("<SpeciesGroupKey>109<", at);
            const qsizetype log = bytes.indexOf("<Log>", at);
            if (key < 0 || key > end || log < 0 || log > end)
                continue;
            const qsizetype logEnd = bytes.indexOf("</Log>", log);
            for (qsizetype v = bytes.indexOf("<LogVolume ", log); v >= 0 && v < logEnd;
                 v = bytes.indexOf("<LogVolume ", v + 1)) {
                const qsizetype from = bytes.indexOf('>', v) + 1, to = bytes.indexOf("</LogVolume>", from);
                bytes.replace(from, to - from, volume);
            }
            ++changed;
        }
        EXPECT_EQ(changed, 2);
        return Write(as, bytes);
    }

    TChildForm& Open(const QString& path)
    {
        MainWindow().show();
        Settle();
        OpenFileList = {path};
        MainWindow().FileOpen1Accept();
        const auto windows = AnalysisWindows();
        EXPECT_FALSE(windows.isEmpty());
        return *windows.last();
    }

    // Figures of 1e290 and more stand for one another ("1E307" in one
    // window is "1E308" in the other); those below 1e-290 read as 0.
    static QString Normal(QString text)
    {
        static const QRegularExpression huge(QStringLiteral("-?\\d(?:\\.\\d+)?E(?:29\\d|3\\d\\d)"));
        static const QRegularExpression tiny(QStringLiteral("-?\\d(?:\\.\\d+)?E-(?:29\\d|3\\d\\d)"));
        text.replace(huge, QStringLiteral("HUGE"));
        text.replace(tiny, QStringLiteral("0"));
        return text;
    }

    // Every grid cell and label of the window on every page and after every
    // choice of its boxes and of the per-hectare and percent options, keyed
    // by the choice and its place.
    static QMap<QString, QString> Shown(TChildForm& w)
    {
        QMap<QString, QString> out;
        auto scan = [&](const QString& choice) {
            for (const TStringGrid* g : w.findChildren<TStringGrid*>())
                for (int c = 0; c < g->colCount(); ++c)
                    for (int r = 0; r < g->rowCount(); ++r)
                        out.insert(QStringLiteral("%1 | %2[%3,%4]").arg(choice, g->objectName()).arg(c).arg(r),
                                   g->cell(c, r));
            for (const QLabel* l : w.findChildren<QLabel*>())
                if (!l->objectName().isEmpty())
                    out.insert(choice + QStringLiteral(" | ") + l->objectName(), l->text());
            // The shares the pies write beside their slices.
            for (const TChart* c : w.findChildren<TChart*>())
                for (const QAbstractSeries* series : c->chart()->series())
                    if (const auto* pie = qobject_cast<const QPieSeries*>(series))
                        for (int i = 0; i < pie->count(); ++i)
                            out.insert(QStringLiteral("%1 | %2/%3 slice %4")
                                           .arg(choice, c->objectName(), series->objectName())
                                           .arg(i),
                                       pie->slices().at(i)->label());
        };
        EveryPage(w, scan);
        EveryChoice(w, scan);
        for (TCheckBox* box : {w.cbUttHa, w.cbUttProcent, w.cbGrotHa, w.cbGrotProcent, w.cbInklFalldasGrot,
                               w.cbStubbeHa}) {
            for (int i = 0; i < 2; ++i) {
                box->click();
                EveryPage(w, [&](const QString& page) {
                    scan(box->objectName() + (box->isChecked() ? QStringLiteral("=on ") : QStringLiteral("=off ")) +
                         page);
                });
            }
        }
        return out;
    }

    static int LinesWith(const TMemo& memo, const QString& a, const QString& b)
    {
        int n = 0;
        for (const QString& line : memo.lines())
            n += line.contains(a) && line.contains(b) ? 1 : 0;
        return n;
    }
};

TEST_F(OverflowedSums, EveryPageShowsASumBeyondTheLargestRealAsOverflowed)
{
    TChildForm& finite = Open(Copy("1e307", QStringLiteral("Finite.hpr")));
    const QMap<QString, QString> big = Shown(finite);
    TChildForm& w = Open(Copy("1e308", QStringLiteral("Overflowed.hpr")));
    ASSERT_NE(&w, &finite);
    const QMap<QString, QString> shown = Shown(w);

    QStringList faults;
    QSet<QString> overflowedGrids;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QString& text = it.value();
        // No integer limit, clamped sum, "INF", "NaN" or rounding noise.
        if (Offends(text))
            faults << QStringLiteral("offends: ") + it.key() + QStringLiteral(" = ") + text;
        if (text.contains(kInfinity))
            overflowedGrids.insert(it.key().section(QStringLiteral(" | "), 1).section(u'[', 0, 0));
        const auto other = big.constFind(it.key());
        if (other == big.cend() || Normal(*other) == Normal(text))
            continue;
        // A figure the overflow changed reads as overflowed.
        if (!text.contains(kInfinity))
            faults << it.key() + QStringLiteral(" = ") + text + QStringLiteral(" (without overflow: ") + *other + ")";
    }
    for (auto it = big.cbegin(); it != big.cend(); ++it)
        if (Offends(it.value()))
            faults << QStringLiteral("offends, 1e307: ") + it.key() + QStringLiteral(" = ") + it.value();
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.mid(0, 60).join(u'\n').toStdString();

    // The pages that sum the volumes show the overflow: the roundwood
    // species summary, the removal summary and the prognosis.
    for (const char* grid : {"sgSumTradslag", "sgUttSum", "sgKvar", "sgKvarTrsl"})
        EXPECT_TRUE(overflowedGrids.contains(QLatin1String(grid))) << grid;

    // One line of the log names the species, however often its pages were
    // filled; the other species is not named.
    EXPECT_EQ(LinesWith(*w.Memo6, QStringLiteral("GRAN"), kInfinity), 1) << w.Memo6->lines().join(u'\n').toStdString();
    EXPECT_EQ(LinesWith(*w.Memo6, QString::fromUtf8("BJØRK"), kInfinity), 0);
    EXPECT_EQ(LinesWith(*finite.Memo6, QString(), kInfinity), 0) << finite.Memo6->lines().join(u'\n').toStdString();
}

} // namespace
