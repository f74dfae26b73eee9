// Two halves of a real file read into one aggregate: a glitched position in
// either half refuses neither, in either order; halves that lie apart are
// still refused, with the distance between their stands.
#include "core/ChildTestSupport.h"
#include "core/SampleStems.h"
#include "core/StandExtent.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Cuts one sample file into two at its middle stem, rewrites latitudes in the XML text, and opens
// the pair as one aggregate in both orders. SetUp keeps the stems and the text around them, Half
// builds a file from a range of stems, and each test compares the aggregate's stem count and the
// texts shown with what the two ranges should give. The second test also opens each half alone
// first, since the expected distance comes from the boxes of those two machines.
const char* kSample = "HPR_V0300_SampleB_020125_20210211.hpr";

class MergeHalves : public ChildFixture {
protected:
    void SetUp() override
    {
        ChildFixture::SetUp();
        const TSampleStems sample(DataFile(kSample));
        stems = sample.stems;
        head = sample.head;
        tail = sample.tail;
        ASSERT_GE(stems.size(), 20);
    }

    // Stems [from, to) of the sample; `glitch` moves the first of them 170
    // km north, `north` adds degrees to every latitude.
    QString Half(const QString& name, qsizetype from, qsizetype to, bool glitch, double north = 0)
    {
        // Group 1 is the opening tag and group 2 the number, so the tag and its attributes survive
        // the replacement.
        static const QRegularExpression lat(QStringLiteral("(<Latitude[^>]*>)([^<]*)"));
        QString body;
        for (qsizetype i = from; i < to; ++i) {
            QString stem = stems[i];
            QString moved;
            qsizetype last = 0;
            for (auto it = lat.globalMatch(stem); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // A glitched stem gets 61.53 in each of its latitudes, and `north` is not added to
                // it.
                const double value = glitch && i == from ? 61.53 : m.captured(2).toDouble() + north;
                moved += stem.mid(last, m.capturedStart(2) - last) + QString::number(value, 'f', 6);
                last = m.capturedEnd(2);
            }
            // A stem without a latitude is copied whole here, since last is still 0.
            body += moved + stem.mid(last);
        }
        return Write(name, (head + body + tail).toStdString());
    }

    static size_t Stems(const TMachine& m) { return m.stem.size() + m.felledStem.size(); }

    QStringList stems;
    QString head, tail;
};

} // namespace

TEST_F(MergeHalves, AGlitchInEitherHalfRefusesNeitherInEitherOrder)
{
    // With an odd count the second half takes the extra stem: 21 stems give 10 and 11.
    const qsizetype h = stems.size() / 2;
    const struct {
        const char* what;
        bool first, second;
    } cases[] = {{"no glitch", false, false},
                 {"glitch in the first half", true, false},
                 {"glitch in the second half", false, true},
                 {"glitch in both halves", true, true}};
    for (const auto& c : cases) {
        const QString a = Half(QStringLiteral("a.hpr"), 0, h, c.first);
        const QString b = Half(QStringLiteral("b.hpr"), h, stems.size(), c.second);
        for (const QStringList& order : {QStringList{a, b}, QStringList{b, a}}) {
            messages.clear();
            auto form = OpenAggregate(order);
            ASSERT_TRUE(form) << c.what;
            EXPECT_EQ(Stems(form->aggrMachine), size_t(stems.size())) << c.what;
            EXPECT_TRUE(form->Memo9->lines().filter(QStringLiteral("avstånd")).isEmpty()) << c.what;
            EXPECT_TRUE(messages.texts().filter(QStringLiteral("För stort avstånd")).isEmpty()) << c.what;
        }
    }
}

TEST_F(MergeHalves, HalvesApartAreRefusedWithTheDistanceOfTheirStands)
{
    const qsizetype h = stems.size() / 2;
    // The second half about 20 km north, with a glitch in each half.
    const QString a = Half(QStringLiteral("a.hpr"), 0, h, true);
    const QString b = Half(QStringLiteral("b.hpr"), h, stems.size(), true, 0.18);
    TGridBox boxA, boxB;
    for (auto [path, box] : {std::pair{a, &boxA}, std::pair{b, &boxB}})
        *box = StandBoxOf(Open(path)->machine);
    // Every Stem element of a file is one stem of the aggregate.
    const size_t stemsA = size_t(h), stemsB = size_t(stems.size() - h);
    ASSERT_TRUE(boxA.set && boxB.set);
    // At most one difference is positive. Boxes 0 to 100 and 120 to 150 give max(0, 20, -150) =
    // 20; overlapping boxes give 0.
    const double gapX = std::max({0.0, boxB.minX - boxA.maxX, boxA.minX - boxB.maxX});
    const double gapY = std::max({0.0, boxB.minY - boxA.maxY, boxA.minY - boxB.maxY});
    // 0.18 degrees of latitude is about 20 km. A box stretched by a glitched stem would close this
    // gap, so the check also shows that the boxes leave the glitches out.
    ASSERT_GT(gapX, 10000);

    for (const auto& [order, kept, refused] :
         {std::tuple{QStringList{a, b}, stemsA, stemsB}, std::tuple{QStringList{b, a}, stemsB, stemsA}}) {
        messages.clear();
        auto form = OpenAggregate(order);
        ASSERT_TRUE(form);
        EXPECT_EQ(Stems(form->aggrMachine), kept);
        EXPECT_EQ(messages.texts().filter(QStringLiteral("För stort avstånd")).size(), 1);
        static const QRegularExpression line(QStringLiteral("\\((\\d+) stammar, avstånd:(\\d+) m\\)"));
        const QRegularExpressionMatch m = line.match(form->Memo9->lines().join(u'\n'));
        ASSERT_TRUE(m.hasMatch()) << form->Memo9->lines().join(u'\n').toStdString();
        // The file opened first is kept, so the count in the log is that of the second one.
        EXPECT_EQ(m.captured(1).toULongLong(), refused);
        // The distance is the wider of the two axis gaps, not the diagonal; 2 m allows for
        // rounding.
        EXPECT_NEAR(m.captured(2).toDouble(), std::max(gapX, gapY), 2);
    }
}
