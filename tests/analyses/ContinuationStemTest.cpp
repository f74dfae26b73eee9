// Continuation stems: the upper part of a tree, recorded as a stem of its
// own right after the stem of its butt part, which the local completion
// joins onto that stem. A glitch that moves the continuation's positions
// alone far off leaves every map, the area and the extent as the file's own,
// and the log names the position once. A tree split over the files of an
// aggregate is joined in whatever order the files are read.
#include "analyses/MapAnalyses.h"
#include "analyses/MapPictures.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "core/SampleStems.h"
#include "core/StandExtent.h"
#include "support/JoinedFigures.h"
#include "widgets/Controls.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

const char* kSample30 = "HPR_V0300_SampleB_020125_20210211.hpr";
const char* kSample33 = "HPR_V0303_SampleA_031900_20200320_MTPS.hpr";

// A stem joined onto another: the butt part's key and the continuation's.
struct TJoin {
    std::int64_t butt = 0, continuation = 0;
};

std::vector<TJoin> JoinsOf(const TMachine& m)
{
    std::vector<TJoin> joins;
    for (const TStem& s : m.stem)
        for (const std::int64_t k : s.joinedKeys)
            joins.push_back({s.stemKey, k});
    return joins;
}

void ExpectSameFigures(const TJoinedFigures& a, const TJoinedFigures& b, const std::string& what)
{
    EXPECT_EQ(a.processed, b.processed) << what;
    EXPECT_EQ(a.felled, b.felled) << what;
    EXPECT_NEAR(a.m3sob, b.m3sob, 1e-9) << what;
    EXPECT_NEAR(a.m3sub, b.m3sub, 1e-9) << what;
    EXPECT_EQ(a.joined, b.joined) << what;
}

// The marks of the rot map, whatever the order they are drawn in (a mark
// drawn later covers one drawn before, so its picture follows the felling
// order), and its summary.
std::pair<std::vector<std::tuple<double, double, double, TMapColor>>, QString> RotMarks(const TChildForm& f)
{
    const TRotResult r = RotSpruce(f.machine, f.spGrIndexDict, f.prodIndexDict, 1.0);
    std::vector<std::tuple<double, double, double, TMapColor>> marks;
    for (std::size_t k = 0; k < r.rot.x.size(); ++k)
        marks.emplace_back(r.rot.x[k], r.rot.y[k], r.rot.radii[k], r.rot.colors[k]);
    std::sort(marks.begin(), marks.end());
    return {marks, r.summary};
}

class ContinuationStems : public ChildFixture {
protected:
    // The lines of the log naming a far position or group.
    static QStringList FarLines(const TChildForm& f)
    {
        return f.Memo6->lines().filter(QStringLiteral("km från beståndet"));
    }
};

} // namespace

// The continuation's positions moved 18 km (3.0 file) or 3 km (3.3 file)
// north: the maps, the area and the extent are the unmoved file's, and one
// line names the continuation, however often the window is refreshed.
TEST_F(ContinuationStems, AFarContinuationLeavesTheMapsAndTheAreaAsTheFilesOwn)
{
    struct TCase {
        const char* sample;
        double north; // metres
        bool area;    // the stand is large enough for an area
    };
    for (const TCase& c : {TCase{kSample30, 18000, true}, TCase{kSample33, 3000, false}}) {
        const std::string what = std::string(c.sample) + ", " + std::to_string(int(c.north)) + " m";
        auto own = Open(DataFile(c.sample));
        const std::vector<TJoin> joins = JoinsOf(own->machine);
        ASSERT_FALSE(joins.empty()) << what;
        EXPECT_TRUE(FarLines(*own).isEmpty()) << what << ": " << FarLines(*own).join('\n').toStdString();
        const TJoin join = joins.front();

        TSampleStems sample(DataFile(c.sample));
        const qsizetype at = sample.ElementWithKey(join.continuation);
        ASSERT_GT(at, 0) << what;
        QStringList body = sample.stems;
        const double lat = TSampleStems::Latitude(body[at]);
        body[at] = TSampleStems::Moved(body[at], TSampleStems::Degrees(c.north, 0, lat).first, 0);
        auto moved = Open(Write(QStringLiteral("moved.hpr"), sample.File(body).toStdString()));

        // The same stems, joined alike.
        ExpectSameFigures(JoinedFigures(moved->machine), JoinedFigures(own->machine), what);
        const TPictures ownPictures = Pictures(*own);
        ExpectSamePictures(Pictures(*moved), ownPictures, what, c.area);
        // Every extent, the recorded one too.
        EXPECT_EQ(moved->machine.minX, own->machine.minX) << what;
        EXPECT_EQ(moved->machine.maxX, own->machine.maxX) << what;
        EXPECT_EQ(moved->machine.minY, own->machine.minY) << what;
        EXPECT_EQ(moved->machine.maxY, own->machine.maxY) << what;

        // Its distance to the nearest stem kept, worked out stem by stem.
        const TStemCoord* far = nullptr;
        for (const TStem& s : moved->machine.stem)
            for (const TJoinedPosition& j : s.joinedPositions)
                if (j.stemKey == join.continuation)
                    far = &j.coord;
        ASSERT_TRUE(far && HasGridPosition(*far)) << what;
        double nearest = 1e18;
        for (const TStem& s : moved->machine.stem)
            if (HasMapPosition(s))
                nearest = std::min(nearest, std::hypot(s.stemCoord.SW99X - far->SW99X, s.stemCoord.SW99Y - far->SW99Y));
        EXPECT_GT(nearest, kStandReach) << what;
        EXPECT_LE(nearest, c.north + 50) << what;

        QStringList lines = FarLines(*moved);
        ASSERT_EQ(lines.size(), 1) << what << ": " << lines.join('\n').toStdString();
        const QString km = FloatToStr(Round(nearest / 100) / 10.0);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Stam %1 (fortsättning på stam %2, nr ")
                                            .arg(join.continuation)
                                            .arg(join.butt)))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral(" ligger %1 km från beståndet; positionen visas inte på kartorna.")
                                          .arg(km)))
            << lines[0].toStdString();
        moved->RefreshAll();
        EXPECT_EQ(FarLines(*moved), lines) << what;
    }
}

// A tree whose butt part ends the second of three parts of a real file and
// whose continuation starts the third: in all six orders the aggregate holds
// the file's own stems, volumes and joins, and its maps are the same.
TEST_F(ContinuationStems, ATreeSplitOverTwoFilesIsJoinedInEveryOrder)
{
    const QString whole = DataFile(kSample30);
    auto own = Open(whole);
    const std::vector<TJoin> joins = JoinsOf(own->machine);
    ASSERT_FALSE(joins.empty());
    const TJoinedFigures ownFigures = JoinedFigures(own->machine);

    TSampleStems sample(whole);
    const qsizetype butt = sample.ElementWithKey(joins.back().butt);
    ASSERT_EQ(sample.ElementWithKey(joins.back().continuation), butt + 1);
    ASSERT_GT(butt, 2);
    const qsizetype cut = butt / 2;
    const QString parts[3] = {
        Write(QStringLiteral("a.hpr"), sample.File(sample.stems.mid(0, cut)).toStdString()),
        Write(QStringLiteral("b.hpr"), sample.File(sample.stems.mid(cut, butt + 1 - cut)).toStdString()),
        Write(QStringLiteral("c.hpr"), sample.File(sample.stems.mid(butt + 1)).toStdString()),
    };

    auto confirmed = [&](const QStringList& files) {
        auto form = OpenAggregate(files);
        form->Run_SimpleXylocalc_Child();
        form->PrepAggrSplit();
        form->btnBekrAvgrClick();
        return form;
    };
    auto alone = confirmed({whole});
    ExpectSameFigures(JoinedFigures(alone->machine), ownFigures, "the file as an aggregate");
    // The felling order follows the files: the harvest-order and rot maps
    // are compared by their marks.
    const QStringList byOrder{QStringLiteral("harvest order"), QStringLiteral("rot")};
    const TPictures pictures = Pictures(*alone, byOrder);
    const auto rot = RotMarks(*alone);
    ASSERT_FALSE(rot.first.empty());

    std::vector<int> order{0, 1, 2};
    do {
        const QStringList files{parts[order[0]], parts[order[1]], parts[order[2]]};
        const std::string what = "order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        auto form = confirmed(files);
        ASSERT_EQ(form->aggrSourceFiles, files) << what;
        ExpectSameFigures(JoinedFigures(form->machine), ownFigures, what);
        ExpectSamePictures(Pictures(*form, byOrder), pictures, what);
        EXPECT_EQ(RotMarks(*form), rot) << what;
    } while (std::next_permutation(order.begin(), order.end()));
}
