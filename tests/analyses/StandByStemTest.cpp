// The stand decided stem by stem: stems left out of the stand are left out
// of every map and of the area, whatever the shape of the stand and wherever
// they lie in its box; the log gives each group's distance to the nearest
// stem of the stand. An aggregate's stand is the rule over the stems taken
// so far, whatever the order of its files.
#include "analyses/MapAnalyses.h"
#include "analyses/MapPictures.h"
#include "analyses/MapSetup.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "core/SampleStems.h"
#include "core/StandExtent.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

const char* kSample36 = "HPR_V0306_SampleB_021015_20241119.hpr";

class StandByStem : public ChildFixture {
protected:
    void SetUp() override
    {
        ChildFixture::SetUp();
        sample = std::make_unique<TSampleStems>(DataFile(kSample36));
        ASSERT_EQ(sample->stems.size(), 141);
    }

    // The delimiting map of the file alone in an aggregate.
    QImage Delimiting(const QString& path)
    {
        auto a = OpenAggregate({path});
        a->PrepAggrSplit();
        a->chartAvgr->resize(480, 480);
        return a->chartAvgr->render();
    }

    static void ExpectSame(const TPictures& a, const TPictures& b, const std::string& what)
    {
        ExpectSamePictures(a, b, what);
    }

    // The sample's stem at `north`, `east` metres from stem `from`, with key `key`.
    QString Placed(int from, long long key, double north, double east) const
    {
        const QString& base = sample->stems[from];
        const double lat = TSampleStems::Latitude(base), lon = TSampleStems::Longitude(base);
        const auto [dLat, dLon] = TSampleStems::Degrees(north, east, lat);
        return TSampleStems::Moved(TSampleStems::WithKey(base, key), lat + dLat, lon + dLon, true);
    }

    int FirstSingleTreeProcessed(int from = 0) const
    {
        while (from < sample->stems.size() && !TSampleStems::SingleTreeProcessed(sample->stems[from]))
            ++from;
        return from;
    }

    // The sample and a chain of 100 stems 100 m apart, north-east from one
    // of its stems, and 3 stems 2.5 km off the chain's middle, square to it
    // (their positions taken out when `removed`).
    QString Diagonal(bool removed)
    {
        QStringList body = sample->stems;
        const int base = FirstSingleTreeProcessed();
        const double step = 100 / std::sqrt(2.0), off = 2500 / std::sqrt(2.0);
        for (int k = 1; k <= 100; ++k)
            body << Placed(base, 900000 + k, k * step, k * step);
        for (int k = 0; k < 3; ++k) {
            const QString s = Placed(base, 910000 + k, 50 * step - off + k * 10, 50 * step + off + k * 10);
            body << (removed ? TSampleStems::WithoutPositions(s) : s);
        }
        return Write(removed ? QStringLiteral("diagonal_removed.hpr") : QStringLiteral("diagonal.hpr"),
                     sample->File(body).toStdString());
    }

    // 1 516 stems: copies of the sample 300 m north of each other, fresh keys
    // from `firstKey`.
    QStringList Column(long long firstKey) const
    {
        QStringList body;
        const double lat = TSampleStems::Latitude(sample->stems.front());
        for (int copy = 0; body.size() < 1516; ++copy)
            for (int i = 0; i < sample->stems.size() && body.size() < 1516; ++i) {
                const auto [dLat, dLon] = TSampleStems::Degrees(copy * 300.0, 0, lat);
                body << TSampleStems::Moved(TSampleStems::WithKey(sample->stems[i], firstKey + body.size()), dLat, dLon);
            }
        return body;
    }

    // The column with 14 stems moved 8 km east, the first 3 of them moved
    // back 4 km (their positions taken out when `removed`).
    QString MovedBack(bool removed, std::vector<long long>* back = nullptr)
    {
        QStringList body = Column(100000);
        int first = 700;
        auto single = [&](int i) { return TSampleStems::SingleTreeProcessed(body[i]); };
        while (!(single(first) && single(first + 1) && single(first + 2)))
            ++first;
        const double lat = TSampleStems::Latitude(body[first]);
        for (int i = first; i < first + 14; ++i) {
            const bool halfway = i < first + 3;
            body[i] = TSampleStems::Moved(body[i], 0, TSampleStems::Degrees(0, halfway ? 4000 : 8000, lat).second);
            if (halfway && removed)
                body[i] = TSampleStems::WithoutPositions(body[i]);
            if (halfway && back)
                back->push_back(100000 + i);
        }
        return Write(removed ? QStringLiteral("back_removed.hpr") : QStringLiteral("back.hpr"),
                     sample->File(body).toStdString());
    }

    // The groups apart from the window's stand, each with the distance from
    // its stems to the nearest stem kept, worked out pair by pair.
    static std::vector<std::pair<TFarGroup, double>> GroupsAndNearest(TChildForm& f)
    {
        TMachine m = f.machine;
        std::vector<TFarGroup> groups;
        FindStand(m, &groups);
        std::vector<std::pair<TFarGroup, double>> out;
        for (const TFarGroup& g : groups) {
            const QSet<std::int64_t> keys(g.stemKeys.begin(), g.stemKeys.end());
            std::vector<const TStem*> in, kept;
            for (const int e : m.stemNumArr) {
                const TStem* s = StemOfEntry(m, e);
                if (!s || !HasGridPosition(s->stemCoord))
                    continue;
                if (keys.contains(s->stemKey))
                    in.push_back(s);
                else if (!s->farFromStand)
                    kept.push_back(s);
            }
            double nearest = 1e18;
            for (const TStem* a : in)
                for (const TStem* b : kept)
                    nearest = std::min(nearest, std::hypot(a->stemCoord.SW99X - b->stemCoord.SW99X,
                                                           a->stemCoord.SW99Y - b->stemCoord.SW99Y));
            out.emplace_back(g, nearest);
        }
        return out;
    }

    static QString Km(double metres) { return FloatToStr(Round(metres / 100) / 10.0) + QStringLiteral(" km "); }

    std::unique_ptr<TSampleStems> sample;
};

} // namespace

// A long diagonal stand: its box holds three stems left out of it; no map,
// no area and no delimiting map shows them, and the log measures them from
// the nearest stem, 2.5 km.
TEST_F(StandByStem, ADiagonalStandLeavesOutTheStemsInItsBox)
{
    const QString moved = Diagonal(false), removed = Diagonal(true);
    auto f = Open(moved);
    auto without = Open(removed);
    const TMachine::TStand box = MapBounds(f->machine);
    int leftOut = 0;
    for (const TStem& s : f->machine.stem) {
        if (!s.farFromStand)
            continue;
        ++leftOut;
        EXPECT_GE(s.stemKey, 910000);
        // Within the stand's box, as a box would keep it.
        EXPECT_GT(s.stemCoord.SW99X, box.minX);
        EXPECT_LT(s.stemCoord.SW99X, box.maxX);
        EXPECT_GT(s.stemCoord.SW99Y, box.minY);
        EXPECT_LT(s.stemCoord.SW99Y, box.maxY);
    }
    EXPECT_EQ(leftOut, 3);
    ExpectSame(Pictures(*f), Pictures(*without), "diagonal");
    EXPECT_EQ(Delimiting(moved), Delimiting(removed));

    const auto groups = GroupsAndNearest(*f);
    ASSERT_EQ(groups.size(), 1u);
    const auto& [group, nearest] = groups.front();
    EXPECT_TRUE(group.leftOut);
    EXPECT_NEAR(nearest, 2500, 15);
    EXPECT_NEAR(group.distance, nearest, 1);
    const QStringList lines = f->Memo6->lines().filter(QStringLiteral("km från beståndet"));
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("3 stammar (StemKey 910000, 910001, 910002) ligger ") + Km(nearest)))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("de visas inte på kartorna."))) << lines[0].toStdString();
}

// 14 stems moved 8 km east, 3 of them back to 4 km: the 11 are kept (too
// many to leave out), the 3 between are left out of everything.
TEST_F(StandByStem, StemsBetweenTheStandAndAKeptGroupAreLeftOut)
{
    std::vector<long long> back;
    const QString moved = MovedBack(false, &back), removed = MovedBack(true);
    auto f = Open(moved);
    auto without = Open(removed);
    ASSERT_EQ(f->machine.stem.size() + f->machine.felledStem.size(), 1516u);
    ExpectSame(Pictures(*f), Pictures(*without), "moved back");
    EXPECT_EQ(Delimiting(moved), Delimiting(removed));

    const auto groups = GroupsAndNearest(*f);
    ASSERT_EQ(groups.size(), 2u);
    const QStringList lines = f->Memo6->lines().filter(QStringLiteral("km från beståndet"));
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    for (const auto& [group, nearest] : groups) {
        EXPECT_NEAR(group.distance, nearest, 1) << group.stemKeys.size();
        const QString line = lines.filter(QStringLiteral("%1 stammar").arg(group.stemKeys.size())).value(0);
        EXPECT_TRUE(line.contains(QStringLiteral(" ligger ") + Km(nearest))) << line.toStdString();
        if (group.stemKeys.size() == 3) {
            EXPECT_TRUE(group.leftOut);
            EXPECT_EQ(std::vector<long long>(group.stemKeys.begin(), group.stemKeys.end()), back);
            EXPECT_NEAR(nearest, 4000, 200);
            EXPECT_TRUE(line.endsWith(QStringLiteral("de visas inte på kartorna."))) << line.toStdString();
        } else {
            EXPECT_EQ(group.stemKeys.size(), 11u);
            EXPECT_FALSE(group.leftOut);
            EXPECT_FALSE(group.equal);
            EXPECT_NEAR(nearest, 8000, 300);
            EXPECT_TRUE(line.contains(QStringLiteral("för stor"))) << line.toStdString();
        }
    }
}

// f1: 1 516 stems; f2: the 141-stem sample over f1's first stems, its first
// 8 stems 20 km east (5.7 %: f2 alone keeps them); f3: 10 stems beside those
// 8. Once f1 is in, f2's 8 are 0.5 % of the stems and left out, so f3 is
// refused for its distance in every order where f1 comes before it; in the
// others the stand so far takes f3 in, with the 8 a kept group of 18.
TEST_F(StandByStem, TheAggregatesStandIsTheRuleOverTheStemsTakenInEveryOrder)
{
    const QString f1 = Write(QStringLiteral("f1.hpr"), sample->File(Column(100000)).toStdString());
    QStringList second, third;
    const double lat = TSampleStems::Latitude(sample->stems.front());
    const double east = TSampleStems::Degrees(0, 20000, lat).second;
    for (int i = 0; i < sample->stems.size(); ++i) {
        const QString s = TSampleStems::WithKey(sample->stems[i], 200000 + i);
        second << (i < 8 ? TSampleStems::Moved(s, 0, east) : s);
        if (i < 10)
            third << TSampleStems::Moved(TSampleStems::WithKey(sample->stems[i], 300000 + i),
                                         TSampleStems::Degrees(300, 0, lat).first, east);
    }
    const QString f2 = Write(QStringLiteral("f2.hpr"), sample->File(second).toStdString());
    const QString f3 = Write(QStringLiteral("f3.hpr"), sample->File(third).toStdString());

    struct TCase {
        QStringList order;
        QStringList taken; // in the order taken
    };
    const TCase cases[] = {
        {{f1, f2, f3}, {f1, f2}}, {{f1, f3, f2}, {f1, f2}}, {{f2, f1, f3}, {f2, f1}},
        {{f2, f3, f1}, {f2, f3, f1}}, {{f3, f1, f2}, {f3, f2}}, {{f3, f2, f1}, {f3, f2, f1}},
    };
    std::optional<TPictures> f1First;
    for (const TCase& c : cases) {
        QStringList names;
        for (const QString& p : c.order)
            names << FileNamePart(p);
        const std::string what = names.join(QStringLiteral(" ")).toStdString();
        auto form = OpenAggregate(c.order);
        ASSERT_TRUE(form) << what;
        EXPECT_EQ(form->aggrSourceFiles, c.taken) << what;
        const bool f3Taken = c.taken.contains(f3);
        const QStringList log = form->Memo6->lines();
        // Why each further file joined or was refused.
        EXPECT_EQ(log.filter(QStringLiteral("Filen läses in: dess bestånd ligger")).size(), c.taken.size() - 1) << what;
        const QStringList refused = log.filter(QStringLiteral("Filen läses inte in, för stort avstånd"));
        ASSERT_EQ(refused.size(), 3 - c.taken.size()) << what;
        if (!f3Taken) {
            EXPECT_TRUE(refused.front().contains(QStringLiteral("f3.hpr (10 stammar, avstånd "))) << refused.front().toStdString();
            static const QRegularExpression metres(QStringLiteral("avstånd (\\d+) m"));
            EXPECT_GT(metres.match(refused.front()).captured(1).toInt(), 19000) << refused.front().toStdString();
        }

        form->Run_SimpleXylocalc_Child();
        form->PrepAggrSplit();
        const QStringList groups = form->Memo6->lines().filter(QStringLiteral("km från beståndet"));
        if (f3Taken) {
            ASSERT_EQ(groups.size(), 1) << what << ": " << groups.join('\n').toStdString();
            EXPECT_TRUE(groups[0].startsWith(QStringLiteral("18 stammar"))) << groups[0].toStdString();
            EXPECT_TRUE(groups[0].contains(QStringLiteral("för stor"))) << groups[0].toStdString();
        } else {
            // f2's 8 stems, left out.
            ASSERT_EQ(groups.size(), 1) << what << ": " << groups.join('\n').toStdString();
            EXPECT_TRUE(groups[0].startsWith(QStringLiteral("8 stammar"))) << groups[0].toStdString();
            EXPECT_TRUE(groups[0].endsWith(QStringLiteral("de visas inte på kartorna."))) << groups[0].toStdString();
        }
        ASSERT_GT(form->delimitSelection.selectedCount(), 0) << what;
        form->btnBekrAvgrClick();
        // The felling order follows the files, so the harvest-order map
        // (its last stem marked) is left out of the comparison.
        const TPictures pictures = Pictures(*form, false);
        if (f3Taken) {
            EXPECT_GT(pictures.bounds.maxY - pictures.bounds.minY, 19000) << what;
            continue;
        }
        EXPECT_LT(pictures.bounds.maxY - pictures.bounds.minY, 1000) << what;
        if (!f1First)
            f1First = pictures;
        else
            ExpectSame(*f1First, pictures, what);
    }
}
