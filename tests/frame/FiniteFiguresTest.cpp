// A real file with one log and one felled stem's fuel made huge, but every
// sum still within the largest real: every page shows each figure that is
// finite as a number and only the figures beyond the largest real as "∞".
//
// The oracle is the same file with the huge values at 1e300: a figure
// scales with them, so a cell of the 1e300 window times the ratio of the two
// is the figure the huge window should show (shares and counts stay as
// they are). Where that is finite, the huge window must not show "∞"; where
// it passes the largest real, it must.
#include "EveryShownText.h"
#include "common/Numbers.h"

#include <QMap>
#include <QRegularExpression>

#include <cmath>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

const QString kSample = QStringLiteral("HPR_V0306_SampleB_021015_20241119.hpr");

class FiniteFigures : public EveryShownText {
protected:
    // The sample with every volume of the first log of the first processed
    // stem of each species key in `keys` set to `volume`.
    QString Copy(const QByteArray& volume, const QList<QByteArray>& keys, const QString& as)
    {
        QByteArray bytes = RealFileBytes(kSample);
        EXPECT_FALSE(bytes.isEmpty());
        for (const QByteArray& key : keys) {
            const bool changed = SetFirstLogVolumes(bytes, key, volume, 1) == 1;
            EXPECT_TRUE(changed) << key.toStdString();
        }
        return Write(as, bytes);
    }

    // The first felled stem's residues and stumps at `kg` (raw weight a
    // quarter more), then every page filled again.
    static void HugeFelledStem(TChildForm& w, double kg)
    {
        ASSERT_FALSE(w.machine.felledStem.empty());
        TForestFuel& f = w.machine.felledStem.front().forestFuel;
        f.grotKgTS = kg;
        f.grotKg = kg * 1.25;
        f.stubbeKgTS = kg;
        f.stubbeKg = kg * 1.25;
        w.RefreshAll();
    }

    // The largest magnitude among the numbers a text shows.
    static double Largest(const QString& text)
    {
        static const QRegularExpression number(QStringLiteral("-?\\d+(?:\\.\\d+)?(?:E-?\\d+)?"));
        double m = 0;
        for (auto it = number.globalMatch(text); it.hasNext();)
            m = std::max(m, std::fabs(it.next().captured().toDouble()));
        return m;
    }

    static QStringList OverflowLines(const TChildForm& w)
    {
        QStringList out;
        for (const QString& line : w.Memo6->lines())
            if (line.contains(kInfinity))
                out << line;
        return out;
    }
};

TEST_F(FiniteFigures, EveryPageShowsInfinityOnlyWhereTheFigureIsBeyondTheLargestReal)
{
    TChildForm& ref = Open(Copy("1e300", {"109"}, QStringLiteral("Reference.hpr")));
    HugeFelledStem(ref, 1e300);
    const QMap<QString, QString> small = Shown(ref);
    ASSERT_TRUE(OverflowLines(ref).isEmpty());

    struct Case {
        const char* volume;
        double kg, ratio;
    } cases[] = {
        {"1e306", 1e306, 1e6},
        {"1e307", 1e307, 1e7},
        {"1e308", 1e308, 1e8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        TChildForm& w = Open(Copy(c.volume, {"109"}, QString::fromLatin1(c.volume) + QStringLiteral(".hpr")));
        ASSERT_NE(&w, &ref);
        HugeFelledStem(w, c.kg);
        const QMap<QString, QString> shown = Shown(w);

        QStringList faults;
        int huge = 0;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
            const QString& text = it.value();
            if (Offends(text))
                faults << QStringLiteral("offends: ") + it.key() + QStringLiteral(" = ") + text;
            const auto other = small.constFind(it.key());
            if (other == small.cend()) {
                faults << QStringLiteral("not in the reference: ") + it.key();
                continue;
            }
            const double figure = Largest(*other) * c.ratio;
            const bool shownInfinite = text.contains(kInfinity);
            huge += figure > 1e305 ? 1 : 0;
            // Rounded texts of 15 digits: a margin around the largest real.
            if (shownInfinite && figure < 1.79e308)
                faults << it.key() + QStringLiteral(" = ") + text + QStringLiteral(" (the figure: ") +
                              QString::number(figure) + QStringLiteral(")");
            if (!shownInfinite && !std::isfinite(figure))
                faults << it.key() + QStringLiteral(" = ") + text + QStringLiteral(" shows a figure beyond the "
                                                                                   "largest real (") +
                              QString::number(figure) + QStringLiteral(")");
        }
        faults.removeDuplicates();
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                      << faults.mid(0, 60).join(u'\n').toStdString();
        // The pages show the huge figures.
        EXPECT_GT(huge, 100);
        // No species' sum passes the largest real: the log names none.
        EXPECT_TRUE(OverflowLines(w).isEmpty()) << OverflowLines(w).join(u'\n').toStdString();
    }
}

// One log of 1e308 in each of two species: each species' sums are finite,
// the total is not. Each species holds half the volume on the removal and
// fuel pages' shares, and the log names all species, neither species alone.
TEST_F(FiniteFigures, TwoSpeciesOfTheLargestVolumesShowTheirShares)
{
    TChildForm& w = Open(Copy("1e308", {"109", "110"}, QStringLiteral("TwoSpecies.hpr")));
    const int nSp = static_cast<int>(w.machine.spGrDef.size());
    const int gran = w.spGrIndexDict.value(109, -1), other = w.spGrIndexDict.value(110, -1);
    ASSERT_GE(gran, 0);
    ASSERT_GE(other, 0);
    const QString granName = w.machine.spGrDef[static_cast<size_t>(gran)].spGrName;
    const QString otherName = w.machine.spGrDef[static_cast<size_t>(other)].spGrName;

    // Removal summary in percent: the total volume is beyond the largest real.
    ShowPage(w.sgUttSum);
    w.cbUttProcent->click();
    ASSERT_TRUE(w.cbUttProcent->isChecked());
    const TStringGrid& u = *w.sgUttSum;
    EXPECT_EQ(u.cell(1, 2), kInfinity);
    for (int k : {gran, other}) {
        EXPECT_EQ(u.cell(k + 2, 0), w.machine.spGrDef[static_cast<size_t>(k)].spGrName);
        EXPECT_EQ(u.cell(k + 2, 2), QStringLiteral("50")) << k;
    }
    for (int k = 0; k < nSp; ++k) {
        if (k != gran && k != other) {
            EXPECT_EQ(u.cell(k + 2, 2), QStringLiteral("0")) << k;
        }
    }

    // The fuel page's stems by species, in percent.
    ShowPage(w.sgTrslStamredov);
    w.cbGrotProcent->click();
    ASSERT_TRUE(w.cbGrotProcent->isChecked());
    const TStringGrid& t = *w.sgTrslStamredov;
    EXPECT_EQ(t.cell(1, 2), kInfinity);
    for (int k : {gran, other})
        EXPECT_EQ(t.cell(k + 2, 2), QStringLiteral("50")) << k;

    const QStringList lines = OverflowLines(w);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines[0].contains(granName));
    EXPECT_FALSE(lines[0].contains(otherName));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("alla trädslag")) || lines[0].contains(QStringLiteral("all species")))
        << lines[0].toStdString();
}

} // namespace
