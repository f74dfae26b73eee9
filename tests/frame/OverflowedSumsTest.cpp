// A real file with two log volumes of 1e308 in one species: every page of
// the window shows each sum they take beyond the largest real as "∞" (never
// as 0 or as a clamped integer), and the log names the species once.
//
// The same file with logs of 1e307 takes the same sums without overflow:
// every figure that differs between the two windows is one the overflow
// reached, and must read as overflowed.
#include "EveryShownText.h"

#include <QMap>
#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

const QString kSample = QStringLiteral("HPR_V0306_SampleB_021015_20241119.hpr");

class OverflowedSums : public EveryShownText {
protected:
    // The sample with the first log of the first two processed stems of
    // GRAN (species key 109) at `volume` in each of its volume kinds.
    QString Copy(const QByteArray& volume, const QString& as)
    {
        QByteArray bytes = RealFileBytes(kSample);
        EXPECT_FALSE(bytes.isEmpty());
        const int changed = SetFirstLogVolumes(bytes, "109", volume, 2);
        EXPECT_EQ(changed, 2);
        return Write(as, bytes);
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
