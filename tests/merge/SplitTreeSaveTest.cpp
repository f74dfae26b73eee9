// A real file cut into files of consecutive stems, a tree's butt part ending
// one file and its upper part starting another, aggregated in every order
// and saved as one file (every stem merged, and the save of a confirmed
// selection of every stem): the saved file, opened alone, shows the
// aggregate's stems, joins, volumes and harvested area.
#include "analyses/AreaCount.h"
#include "core/ChildTestSupport.h"
#include "core/SampleStems.h"
#include "merge/MergeFixtures.h"
#include "merge/SaveExtractedHpr.h"
#include "support/JoinedFigures.h"
#include "widgets/Controls.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

const char* kSample30 = "HPR_V0300_SampleB_020125_20210211.hpr";
const char* kSample33 = "HPR_V0303_SampleA_031900_20200320_MTPS.hpr";

// What a window shows of its stems.
struct TShown {
    TJoinedFigures figures;
    double area = 0; // harvested, m2
};

TShown ShownOf(const TMachine& m)
{
    const TAreaOptions o;
    return {JoinedFigures(m), HarvestedAreaOnTiles(m, o, AreaCountScale(o))};
}

void ExpectSameShown(const TShown& got, const TShown& want, const std::string& what)
{
    EXPECT_EQ(got.figures.processed, want.figures.processed) << what;
    EXPECT_EQ(got.figures.felled, want.figures.felled) << what;
    EXPECT_NEAR(got.figures.m3sob, want.figures.m3sob, 1e-9) << what;
    EXPECT_NEAR(got.figures.m3sub, want.figures.m3sub, 1e-9) << what;
    EXPECT_EQ(got.figures.joined, want.figures.joined) << what;
    EXPECT_NEAR(got.area, want.area, 1e-6) << what;
}

class SplitTreeSave : public ChildFixture {
protected:
    // The files read into one window, completed and every stem confirmed.
    std::unique_ptr<TChildForm> Window(const QStringList& files)
    {
        auto form = OpenAggregate(files);
        form->Run_SimpleXylocalc_Child();
        form->PrepAggrSplit();
        form->btnBekrAvgrClick();
        return form;
    }

    // Every stem of the window's files merged, in the order the window gives.
    QString Merged(const TChildForm& form, const QString& name)
    {
        const QString out = dir.filePath(name);
        const std::vector<int> order = merge::SavedStemOrder(form.aggrMachine, form.aggrSourceFiles);
        merge::MergeHprFiles(form.aggrSourceFiles, out, nullptr, QDateTime::currentDateTime(), nullptr, &order);
        return out;
    }

    // The window's confirmed selection saved through its button.
    QString Saved(TChildForm& form, const QString& name)
    {
        const QString out = dir.filePath(name);
        messages.saveFileAnswers.push_back(out);
        form.btnSaveExtractedHpr->click();
        return out;
    }

    // The file opened alone shows what the window shows.
    void ExpectReopened(const QString& path, const TShown& want, const std::string& what)
    {
        ASSERT_TRUE(QFile::exists(path)) << what << ": " << messages.lastText().toStdString();
        EXPECT_TRUE(XmllintErrors(path).isEmpty()) << what << ": " << XmllintErrors(path).toStdString();
        auto again = Open(path);
        ASSERT_TRUE(again->creationError.isEmpty()) << what << ": " << again->creationError.toStdString();
        ExpectSameShown(ShownOf(again->machine), want, what);
    }

    // The window of the files, its merge and its save, the saved files
    // opened alone. `bothOpened` false: the save's file is opened only when
    // its stems are not the merge's, text for text.
    void ExpectSavedAsShown(const QStringList& files, const TShown& own, const std::string& what,
                            bool bothOpened = true)
    {
        auto form = Window(files);
        ASSERT_EQ(form->aggrSourceFiles, files) << what;
        const TShown shown = ShownOf(form->machine);
        ExpectSameShown(shown, own, what + ", window");
        const QString merged = Merged(*form, QStringLiteral("merged.hpr"));
        ExpectReopened(merged, shown, what + ", merged");
        const QString saved = Saved(*form, QStringLiteral("saved.hpr"));
        if (bothOpened || TSampleStems(saved).stems != TSampleStems(merged).stems)
            ExpectReopened(saved, shown, what + ", saved");
    }
};

} // namespace

// Three files, the second ending with a joined tree's butt part and the
// third starting with its upper part, in all six orders.
TEST_F(SplitTreeSave, ThreeFilesInEveryOrderReopenAsTheWindow)
{
    for (const char* name : {kSample30, kSample33}) {
        const QString whole = DataFile(name);
        auto own = Open(whole);
        const TShown ownShown = ShownOf(own->machine);
        std::int64_t butt = 0;
        for (const TStem& s : own->machine.stem)
            if (!s.joinedKeys.empty())
                butt = s.stemKey;
        ASSERT_NE(butt, 0) << name;
        own.reset();

        TSampleStems sample(whole);
        const qsizetype n = sample.stems.size();
        const qsizetype at = sample.ElementWithKey(butt);
        ASSERT_GE(at, 0) << name;
        // The split between the butt and its upper part; the other cut in
        // the longer side.
        qsizetype cuts[2] = {at + 1, at + 1};
        if (at + 1 >= n - (at + 1))
            cuts[0] = (at + 1) / 2;
        else
            cuts[1] = at + 1 + (n - at - 1) / 2;
        ASSERT_GT(cuts[0], 0) << name;
        ASSERT_LT(cuts[0], cuts[1]) << name;
        ASSERT_LT(cuts[1], n) << name;
        const QString parts[3] = {
            Write(QStringLiteral("a.hpr"), sample.File(sample.stems.mid(0, cuts[0])).toStdString()),
            Write(QStringLiteral("b.hpr"), sample.File(sample.stems.mid(cuts[0], cuts[1] - cuts[0])).toStdString()),
            Write(QStringLiteral("c.hpr"), sample.File(sample.stems.mid(cuts[1])).toStdString()),
        };
        std::vector<int> order{0, 1, 2};
        do {
            const std::string what = std::string(name) + ", order " + std::to_string(order[0] + 1) +
                                     std::to_string(order[1] + 1) + std::to_string(order[2] + 1);
            ExpectSavedAsShown({parts[order[0]], parts[order[1]], parts[order[2]]}, ownShown, what);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// Two files cut at every stem, in both orders.
TEST_F(SplitTreeSave, TwoFilesCutAtEveryStemReopenAsTheWindow)
{
    for (const char* name : {kSample30, kSample33}) {
        const QString whole = DataFile(name);
        const TShown ownShown = ShownOf(Open(whole)->machine);
        TSampleStems sample(whole);
        const qsizetype n = sample.stems.size();
        ASSERT_GT(n, 2) << name;
        for (qsizetype cut = 1; cut < n; ++cut) {
            const QString a = Write(QStringLiteral("a.hpr"), sample.File(sample.stems.mid(0, cut)).toStdString());
            const QString b = Write(QStringLiteral("b.hpr"), sample.File(sample.stems.mid(cut)).toStdString());
            const std::string what = std::string(name) + ", cut at " + std::to_string(cut);
            ExpectSavedAsShown({a, b}, ownShown, what + ", order 12", false);
            ExpectSavedAsShown({b, a}, ownShown, what + ", order 21", false);
        }
    }
}

