#include "core/SimpleXylocalc.h"
#include "core/SplitTrees.h"

#include "widgets/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace stemlyx;

namespace {

// Collects the texts of message boxes instead of showing them.
class TRecordedMessages : public IMessageService {
public:
    QStringList shown;

    void showMessage(const QString& text) override { shown << text; }
    TModalResult messageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons, const QString&) override
    {
        shown << text;
        return TModalResult::OK;
    }
    int choose(const QString&, const QString&, const QStringList&, int) override { return -1; }
    bool openFileDialog(const TFileDialogRequest&, QStringList&) override { return false; }
    bool saveFileDialog(const TFileDialogRequest&, QString&) override { return false; }
    bool browseFolder(const QString&, QString&) override { return false; }
    int execModal(QDialog&) override { return 0; }
};

TLog Log(int length, int top, int mid = 0, int butt = 0)
{
    TLog l;
    l.logLength = length;
    l.diamTopOb = top;
    l.diamMidOb = mid;
    l.diamButtOb = butt;
    return l;
}

// A processed single-tree stem with the last-cut values the stem reader
// derives from its logs.
TStem Stem(std::vector<TLog> logs, int dbh = 0, int bh = 0, QString info = QString())
{
    TStem s;
    s.dbh = dbh;
    s.bh = bh;
    s.spcsgrpInfo = std::move(info);
    s.log = std::move(logs);
    for (const TLog& l : s.log)
        s.heightLastCut += l.logLength;
    if (!s.log.empty())
        s.diamLastCut = s.log.back().diamTopOb != 0 ? s.log.back().diamTopOb : s.log.back().diamMidOb;
    return s;
}

TMachine MachineOf(std::vector<TStem> stems)
{
    TMachine m;
    m.stem = std::move(stems);
    for (int i = 0; i < static_cast<int>(m.stem.size()); ++i)
        m.stemNumArr.push_back(i);
    return m;
}

std::vector<int> LogPositions(const TStem& s)
{
    std::vector<int> out;
    for (const TLog& l : s.log)
        out.push_back(l.logPos);
    return out;
}

// ---- DBH correction and log positions ----------------------------------------

struct DbhCase {
    const char* name;
    std::vector<TLog> logs;
    bool mth;
    int dbh;
    int refDiam;
    int expectDbh;
    int expectOldDbh;
};

TEST(SimpleXylocalcDbhCorrection, CapsAndLowersBreastHeightDiameter)
{
    const std::vector<DbhCase> cases = {
        // Cap only: no logs, so nothing else applies.
        {"cap to refDiam", {}, false, 300, 280, 280, -1},
        {"no cap without refDiam", {}, false, 300, 0, 300, -1},
        // logPos 430, 800; L = 250 + (430 - 130) / 5 = 310.
        {"above limit", {Log(430, 250), Log(370, 200)}, false, 320, 0, 310, 320},
        {"at limit", {Log(430, 250), Log(370, 200)}, false, 310, 0, 310, -1},
        {"below limit", {Log(430, 250), Log(370, 200)}, false, 305, 0, 305, -1},
        // L = 250 + 303 / 5 = 310.6, rounded 311.
        {"fractional limit", {Log(433, 250), Log(370, 200)}, false, 320, 0, 311, 320},
        // First log ends at 120 <= bh: second log, logPos 490, L = 230 + 360 / 5 = 302.
        {"first log below bh", {Log(120, 250), Log(370, 230)}, false, 320, 0, 302, 320},
        {"multi-tree handled", {Log(430, 250), Log(370, 200)}, true, 320, 0, 320, -1},
        // logPos 100 and 130: none above bh 130.
        {"all logs at or below bh", {Log(100, 250), Log(30, 240)}, false, 320, 0, 320, -1},
        // Only the first log above bh counts; its top 0 means no correction.
        {"first top missing", {Log(430, 0), Log(370, 200)}, false, 320, 0, 320, -1},
        // Cap to 325 first; the correction keeps the capped value.
        {"cap then correction", {Log(430, 250), Log(370, 200)}, false, 330, 325, 310, 325},
    };
    for (const DbhCase& c : cases) {
        TStem s = Stem(c.logs, c.dbh, 130);
        s.mth = c.mth;
        s.refDiam = c.refDiam;
        TMachine m = MachineOf({s});
        CorrectDbhAndLogPositions(m);
        EXPECT_EQ(m.stem[0].dbh, c.expectDbh) << c.name;
        EXPECT_EQ(m.stem[0].oldDbh, c.expectOldDbh) << c.name;
    }
}

TEST(SimpleXylocalcDbhCorrection, LogPositionsAreRunningSumsForEveryStem)
{
    TStem single = Stem({Log(430, 250), Log(370, 200), Log(310, 120)}, 200, 130);
    TStem multi = single;
    multi.mth = true;
    TMachine m = MachineOf({single, Stem({}), multi});
    CorrectDbhAndLogPositions(m);
    EXPECT_EQ(LogPositions(m.stem[0]), (std::vector<int>{430, 800, 1110}));
    EXPECT_TRUE(m.stem[1].log.empty());
    EXPECT_EQ(LogPositions(m.stem[2]), (std::vector<int>{430, 800, 1110}));
}

// ---- Joining of split stems --------------------------------------------------

// Stem 0 never joins (multi-tree handled); stems 1 and 2 are a joinable pair:
// butt part last top 180, upper part dbh 170, heights 1200 + 900.
TMachine JoinFixture()
{
    TStem lead = Stem({Log(400, 150)}, 200);
    lead.mth = true;
    TStem butt = Stem({Log(600, 250), Log(600, 180)}, 280);
    TStem upper = Stem({Log(500, 160), Log(400, 120)}, 170);
    for (TStem* s : {&lead, &butt, &upper}) {
        s->spGrKey = 1;
        s->objKey = 7;
    }
    butt.stemKey = 101;
    upper.stemKey = 102;
    TMachine m = MachineOf({lead, butt, upper});
    m.felledStem.push_back(TStem{});
    return m;
}

struct JoinCase {
    const char* name;
    std::function<void(TMachine&)> change;
    bool joined;
};

TEST(SimpleXylocalcJoin, ConditionsOfAJoin)
{
    auto butt = [](TMachine& m) -> TStem& { return m.stem[1]; };
    auto upper = [](TMachine& m) -> TStem& { return m.stem[2]; };
    const std::vector<JoinCase> cases = {
        {"joinable pair", [](TMachine&) {}, true},
        {"upper dbh equals last top", [&](TMachine& m) { upper(m).dbh = 180; }, false},
        {"last top 150", [&](TMachine& m) { butt(m).log.back().diamTopOb = 150; upper(m).dbh = 140; }, false},
        {"last top 151", [&](TMachine& m) { butt(m).log.back().diamTopOb = 151; upper(m).dbh = 140; }, true},
        {"heights 2000 + 1800", [&](TMachine& m) { butt(m).heightLastCut = 2000; upper(m).heightLastCut = 1800; }, true},
        {"heights 2000 + 1801", [&](TMachine& m) { butt(m).heightLastCut = 2000; upper(m).heightLastCut = 1801; }, false},
        {"other species", [&](TMachine& m) { upper(m).spGrKey = 2; }, false},
        {"other object", [&](TMachine& m) { upper(m).objKey = 8; }, false},
        {"butt multi-tree handled", [&](TMachine& m) { butt(m).mth = true; }, false},
        {"upper multi-tree handled", [&](TMachine& m) { upper(m).mth = true; }, false},
        {"butt without logs", [&](TMachine& m) { butt(m).log.clear(); }, false},
        {"felled stem between", [](TMachine& m) { m.stemNumArr = {0, 1, FelledStemOffset, 2}; }, false},
        {"felled stem before", [](TMachine& m) { m.stemNumArr = {0, FelledStemOffset, 1, 2}; }, true},
        {"butt without an entry", [](TMachine& m) { m.stemNumArr = {0, 2}; }, true},
        {"butt entry last", [](TMachine& m) { m.stemNumArr = {0, 2, 1}; }, true},
        {"butt entry followed by another stem", [](TMachine& m) { m.stemNumArr = {1, 0, 2}; }, false},
    };
    for (const JoinCase& c : cases) {
        TMachine m = JoinFixture();
        c.change(m);
        JoinSplitStems(m);
        ASSERT_EQ(m.stem.size(), c.joined ? 2u : 3u) << c.name;
        EXPECT_EQ(m.stem[1].forestFuel.sammanslagen, c.joined) << c.name;
        EXPECT_EQ(m.stem[1].joinHeight > 0, c.joined) << c.name;
    }
}

TEST(SimpleXylocalcJoin, JoinedStemTakesTheUpperPartsLogsAndTheFellingOrderShrinks)
{
    // Stems 3 and 4 of six, felling order 0..5.
    std::vector<TStem> stems;
    for (int i = 0; i < 6; ++i) {
        TStem s = Stem({Log(300, 120)}, 150);
        s.stemKey = 100 + i;
        s.mth = true; // keeps the others out of any join
        stems.push_back(s);
    }
    TLog b1 = Log(600, 260), b2 = Log(600, 180);
    b1.m3sob = 0.30;
    b1.m3sub = 0.27;
    b2.m3sob = 0.20;
    b2.m3sub = 0.18;
    b1.logPos = 600;
    b2.logPos = 1200;
    TLog u1 = Log(500, 150, 0), u2 = Log(400, 0, 110);
    u1.m3sob = 0.08;
    u1.m3sub = 0.07;
    u2.m3sob = 0.02;
    u2.m3sub = 0.01;
    u1.logPos = 500;
    u2.logPos = 900;
    stems[3] = Stem({b1, b2}, 290);
    stems[3].stemKey = 103;
    stems[3].m3sob = 0.5;
    stems[4] = Stem({u1, u2}, 170);
    stems[4].stemKey = 104;
    TMachine m = MachineOf(stems);
    ASSERT_EQ(m.stem[3].heightLastCut, 1200);
    ASSERT_EQ(m.stem[4].heightLastCut, 900);
    ASSERT_EQ(m.stem[4].diamLastCut, 110);

    JoinSplitStems(m);

    ASSERT_EQ(m.stem.size(), 5u);
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, 1, 2, 3, 4}));
    const TStem& j = m.stem[3];
    EXPECT_EQ(j.stemKey, 103);
    // The upper part's key stays with the stem it joined.
    EXPECT_EQ(j.joinedKeys, std::vector<std::int64_t>{104});
    EXPECT_TRUE(j.forestFuel.sammanslagen);
    EXPECT_EQ(j.joinHeight, 1200);
    EXPECT_EQ(j.heightLastCut, 2100);
    EXPECT_EQ(j.diamLastCut, 110);
    EXPECT_EQ(j.dbh, 290);
    // The upper part's logs keep the positions measured from its own butt.
    EXPECT_EQ(LogPositions(j), (std::vector<int>{600, 1200, 500, 900}));
    EXPECT_NEAR(j.m3sob, 0.30 + 0.20 + 0.08 + 0.02, 1e-12);
    EXPECT_NEAR(j.m3sub, 0.27 + 0.18 + 0.07 + 0.01, 1e-12);
    EXPECT_EQ(m.stem[4].stemKey, 105);
}

TEST(SimpleXylocalcJoin, FellingOrderKeepsFelledEntriesAndEveryReference)
{
    {
        TMachine m = JoinFixture();
        m.stemNumArr = {0, FelledStemOffset, 1, 2};
        JoinSplitStems(m);
        EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, FelledStemOffset, 1}));
    }
    {
        // An entry of a later stem placed before the pair still names that
        // stem after the join: stem 3 becomes stem 2.
        TMachine m = JoinFixture();
        TStem tail = Stem({Log(300, 100)}, 120);
        tail.mth = true;
        m.stem.push_back(tail);
        m.stemNumArr = {3, 0, 1, 2};
        JoinSplitStems(m);
        ASSERT_EQ(m.stem.size(), 3u);
        EXPECT_EQ(m.stemNumArr, (std::vector<int>{2, 0, 1}));
    }
}

TEST(SimpleXylocalcJoin, AJoinedStemIsNotExaminedAgain)
{
    // 1 + 2 joinable, and the joined stem (last top 190 from 2) with 3.
    TMachine m = JoinFixture();
    m.stem[2].log.back().diamTopOb = 190;
    TStem third = Stem({Log(400, 100)}, 160);
    third.spGrKey = 1;
    third.objKey = 7;
    third.stemKey = 103;
    m.stem.push_back(third);
    m.stemNumArr = {0, 1, 2, 3};
    JoinSplitStems(m);
    ASSERT_EQ(m.stem.size(), 3u);
    EXPECT_TRUE(m.stem[1].forestFuel.sammanslagen);
    EXPECT_EQ(m.stem[2].stemKey, 103);
    EXPECT_FALSE(m.stem[2].forestFuel.sammanslagen);
    EXPECT_EQ(m.stemNumArr, (std::vector<int>{0, 1, 2}));
}

// Three files of one object read into an aggregate: A holds stems 100 and
// 101 (a butt part in look, last top 180), B stems 102 (multi-tree) and
// 103 (a butt part, last top 180), C the upper part 104 and stem 105
// (multi-tree). Stem 104 continues 103, the stem before it by key.
struct TSplitFiles {
    std::vector<TStem> a, b, c;
    bool felledBeforeUpper = false; // C's felling order starts with a felled stem
    bool felledAfterButt = false;   // B's ends with one

    TSplitFiles()
    {
        auto stem = [](std::int64_t key, std::vector<TLog> logs, int dbh, bool mth) {
            TStem s = Stem(std::move(logs), dbh);
            s.stemKey = key;
            s.spGrKey = 1;
            s.objKey = 7;
            s.mth = mth;
            return s;
        };
        a = {stem(100, {Log(400, 150)}, 200, true), stem(101, {Log(600, 250), Log(600, 180)}, 280, false)};
        b = {stem(102, {Log(400, 150)}, 200, true), stem(103, {Log(600, 250), Log(600, 180)}, 290, false)};
        c = {stem(104, {Log(500, 160), Log(400, 120)}, 170, false), stem(105, {Log(300, 100)}, 120, true)};
    }

    // The files read in `order` (0 A, 1 B, 2 C), each after the ones before.
    TMachine Read(const std::vector<int>& order) const
    {
        TMachine m;
        for (const int f : order) {
            const std::vector<TStem>& stems = f == 0 ? a : f == 1 ? b : c;
            m.readParts.push_back({int(m.stem.size()), int(m.stemNumArr.size())});
            const bool felledFirst = f == 2 && felledBeforeUpper, felledLast = f == 1 && felledAfterButt;
            if (felledFirst || felledLast)
                m.felledStem.emplace_back();
            if (felledFirst)
                m.stemNumArr.push_back(FelledEntry(int(m.felledStem.size()) - 1));
            for (const TStem& s : stems) {
                m.stemNumArr.push_back(int(m.stem.size()));
                m.stem.push_back(s);
            }
            if (felledLast)
                m.stemNumArr.push_back(FelledEntry(int(m.felledStem.size()) - 1));
        }
        return m;
    }
};

const TStem* StemWithKey(const TMachine& m, std::int64_t key)
{
    for (const TStem& s : m.stem)
        if (s.stemKey == key)
            return &s;
    return nullptr;
}

// The upper part joins the stem it follows by key, in whatever order the
// files were read, and never the stem that happens to be read before it.
TEST(SimpleXylocalcJoin, AcrossFilesTheUpperPartJoinsTheStemItFollowsByKey)
{
    struct TCase {
        const char* name;
        std::function<void(TSplitFiles&)> change;
        bool joined; // 104 onto 103
    };
    const TCase cases[] = {
        {"upper part first in its file", [](TSplitFiles&) {}, true},
        {"a felled stem before the upper part", [](TSplitFiles& f) { f.felledBeforeUpper = true; }, false},
        {"a felled stem after the butt part", [](TSplitFiles& f) { f.felledAfterButt = true; }, false},
        // The stem before it by key is not the last of its file.
        {"the stem before by key inside its file",
         [](TSplitFiles& f) {
             TStem more = f.b.back();
             more.stemKey = 106;
             more.mth = true;
             f.b.push_back(more);
         },
         false},
        {"another species", [](TSplitFiles& f) { f.c.front().spGrKey = 2; }, false},
    };
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const TCase& c : cases) {
        TSplitFiles files;
        c.change(files);
        for (const std::vector<int>& order : orders) {
            const std::string what = std::string(c.name) + ", order " + std::to_string(order[0]) +
                                     std::to_string(order[1]) + std::to_string(order[2]);
            TMachine m = files.Read(order);
            const std::size_t before = m.stem.size();
            JoinSplitStems(m);
            ASSERT_EQ(m.stem.size(), before - (c.joined ? 1 : 0)) << what;
            const TStem* butt = StemWithKey(m, 103);
            ASSERT_TRUE(butt) << what;
            EXPECT_EQ(butt->joinedKeys, c.joined ? std::vector<std::int64_t>{104} : std::vector<std::int64_t>{}) << what;
            EXPECT_EQ(butt->forestFuel.sammanslagen, c.joined) << what;
            EXPECT_EQ(StemWithKey(m, 104) == nullptr, c.joined) << what;
            // Stem 101 looks like a butt part too; it is never joined.
            ASSERT_TRUE(StemWithKey(m, 101)) << what;
            EXPECT_TRUE(StemWithKey(m, 101)->joinedKeys.empty()) << what;
            // Every entry names a stem, and each file's part still starts
            // where its stems do.
            ASSERT_EQ(m.stemNumArr.size(), m.stem.size() + m.felledStem.size()) << what;
            for (const int e : m.stemNumArr)
                EXPECT_TRUE(StemOfEntry(m, e)) << what;
            ASSERT_EQ(m.readParts.size(), 3u) << what;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::vector<TStem>& first = order[k] == 0 ? files.a : order[k] == 1 ? files.b : files.c;
                const int at = m.readParts[k].firstStem;
                const bool upperGone = c.joined && order[k] == 2;
                if (upperGone)
                    continue;
                ASSERT_LT(at, int(m.stem.size())) << what;
                EXPECT_EQ(m.stem[std::size_t(at)].stemKey, first.front().stemKey) << what << ", part " << k;
            }
        }
    }
}

// The files' stems one after another in the order a file written from the
// aggregate takes them, read as one file: the aggregate's joins, in every
// order the files were read in. The reading order stays where it gives them
// too.
TEST(SimpleXylocalcJoin, AFileWrittenFromTheFilesIsReadBackWithTheJoins)
{
    struct TCase {
        const char* name;
        std::function<void(TSplitFiles&)> change;
        bool reordered; // in some order of reading, another order is written
    };
    const TCase cases[] = {
        {"upper part first in its file", [](TSplitFiles&) {}, true},
        {"a felled stem before the upper part", [](TSplitFiles& f) { f.felledBeforeUpper = true; }, false},
        // Read after A, 104 looks like the upper part of 101.
        {"a felled stem after the butt part", [](TSplitFiles& f) { f.felledAfterButt = true; }, true},
        {"another species", [](TSplitFiles& f) { f.c.front().spGrKey = 2; }, false},
        // 104 does not continue 103, but read after A it looks like the
        // upper part of 101.
        {"a top that looks like another file's", [](TSplitFiles& f) { f.b.back().mth = true; }, true},
    };
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    auto joinsOf = [](const TMachine& m) {
        std::map<std::int64_t, std::vector<std::int64_t>> joins;
        for (const TStem& s : m.stem)
            if (!s.joinedKeys.empty())
                joins[s.stemKey] = s.joinedKeys;
        return joins;
    };
    for (const TCase& c : cases) {
        TSplitFiles files;
        c.change(files);
        bool reordered = false;
        for (const std::vector<int>& order : orders) {
            const std::string what = std::string(c.name) + ", order " + std::to_string(order[0]) +
                                     std::to_string(order[1]) + std::to_string(order[2]);
            TMachine m = files.Read(order);
            JoinSplitStems(m);
            const std::vector<int> parts = StemWriteOrder(m);
            ASSERT_EQ(parts.size(), 3u) << what;
            std::vector<int> written;
            for (const int k : parts)
                written.push_back(order[std::size_t(k)]);
            reordered = reordered || !m.partWriteOrder.empty();
            if (order == std::vector<int>{0, 1, 2})
                EXPECT_TRUE(m.partWriteOrder.empty()) << what;

            TMachine one = files.Read(written);
            one.readParts.clear();
            JoinSplitStems(one);
            EXPECT_EQ(joinsOf(one), joinsOf(m)) << what;
            EXPECT_EQ(one.stem.size(), m.stem.size()) << what;
        }
        EXPECT_EQ(reordered, c.reordered) << c.name;
    }
}

// The upper part's position goes with it: the extent is that of the stems
// left, and an upper part counted without a position is counted no more.
TEST(SimpleXylocalcJoin, TheExtentAndTheMissingCountAreThoseOfTheStemsLeft)
{
    auto at = [](TStem& s, double x, double y, int rt90x, int rt90y) {
        s.stemCoord.lat = 64;
        s.stemCoord.long_ = 19;
        s.stemCoord.SW99X = x;
        s.stemCoord.SW99Y = y;
        s.stemCoord.RT90X = rt90x;
        s.stemCoord.RT90Y = rt90y;
    };
    for (const bool withPosition : {true, false}) {
        TMachine m = JoinFixture();
        m.felledStem.clear();
        at(m.stem[0], 7000100, 600100, 7000300, 1600300);
        at(m.stem[1], 7000120, 600140, 7000320, 1600340);
        if (withPosition)
            at(m.stem[2], 6982100, 600130, 6982300, 1600330); // 18 km south
        // As the reader left it.
        m.minX = 6982100;
        m.minRT90X = 6982300;
        m.maxX = 7000120;
        m.minY = 600100;
        m.minRT90Y = 1600300;
        m.maxY = 600140;
        m.missingCoord = {withPosition ? 0 : 1, 0};
        JoinSplitStems(m);
        ASSERT_EQ(m.stem.size(), 2u);
        EXPECT_EQ(m.minX, 7000100) << withPosition;
        EXPECT_EQ(m.minRT90X, 7000300) << withPosition;
        EXPECT_EQ(m.maxX, 7000120) << withPosition;
        EXPECT_EQ(m.minY, 600100) << withPosition;
        EXPECT_EQ(m.minRT90Y, 1600300) << withPosition;
        EXPECT_EQ(m.maxY, 600140) << withPosition;
        EXPECT_EQ(m.missingCoord[0], 0) << withPosition;
        ASSERT_EQ(m.stem[1].joinedPositions.size(), 1u);
        EXPECT_EQ(m.stem[1].joinedPositions[0].stemKey, 102);
        EXPECT_EQ(m.stem[1].joinedPositions[0].coord.SW99X, withPosition ? 6982100 : 0);
    }
}

TEST(SimpleXylocalcTopless, LastCutAbove200MillimetresHasNoTop)
{
    struct Case {
        const char* name;
        std::vector<TLog> logs;
        bool before;
        bool after;
    };
    const std::vector<Case> cases = {
        {"201 mm", {Log(400, 260), Log(400, 201)}, false, true},
        {"200 mm", {Log(400, 260), Log(400, 200)}, true, false},
        {"no logs keeps the flag", {}, true, true},
    };
    for (const Case& c : cases) {
        TStem s = Stem(c.logs);
        s.forestFuel.topplos = c.before;
        TMachine m = MachineOf({s});
        SetTopless(m);
        EXPECT_EQ(m.stem[0].forestFuel.topplos, c.after) << c.name;
    }
}

// ---- Tree height, top volume and crown base -------------------------------

TEST(SimpleXylocalcTreeHeight, AuxiliaryDiameters)
{
    struct Case {
        const char* name;
        TStem stem;
        double at200;
        double at100;
        double below;
    };
    const std::vector<Case> cases = {
        // Line through (500, 150) and (bh 130, dbh 300): slope 150/370 per cm.
        // Below the cut, single log: 150 + 150/370 * 100.
        {"breast height", Stem({Log(500, 150)}, 300, 130), 150 + 150.0 / 370 * 300,
         150 + 150.0 / 370 * 400, 150 + 150.0 / 370 * 100},
        // No bh: line through (500, 150) and (250, mid 200); mid 200 > top.
        {"mid diameter", Stem({Log(500, 150, 200)}), 150 + 50.0 / 250 * 300, 150 + 50.0 / 250 * 400,
         150 + 50.0 / 250 * 100},
        // Neither: the line is flat at the top diameter; bh 0 < 500 but no dbh.
        {"top only", Stem({Log(500, 150)}), 150, 150, 0},
        {"second point at the log end", Stem({Log(130, 150)}, 300, 130), 0, 0, 0},
        {"no logs", Stem({}), 0, 0, 0},
        // Butt diameter 260 > top 200: 200 + 60/400 * 100.
        {"butt diameter", Stem({Log(400, 200, 200, 260)}), 200, 200, 215},
        // Two logs, previous top 250: 200 + 50/400 * 100.
        {"previous top", Stem({Log(400, 250), Log(400, 200)}), 250, 250, 212.5},
        {"previous top not above", Stem({Log(400, 190), Log(400, 200)}), 190, 190, 0},
        {"last log of length 0", Stem({Log(400, 250), Log(0, 200, 240)}), 250, 250, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DiameterAt200(c.stem), c.at200, 1e-9) << c.name;
        EXPECT_NEAR(DiameterAt100(c.stem), c.at100, 1e-9) << c.name;
        EXPECT_NEAR(DiameterBelowLastCut(c.stem), c.below, 1e-9) << c.name;
    }
    const TStem two = Stem({Log(430, 250), Log(375, 200)});
    EXPECT_DOUBLE_EQ(SumLogLengthDm(two), 80.5);
    EXPECT_DOUBLE_EQ(LastLogTopDiameter(two), 200);
    EXPECT_DOUBLE_EQ(SumLogLengthDm(Stem({})), 0);
}

// Runs the steps that follow the preparation on one stem.
TStem Complete(TStem s)
{
    TMachine m = MachineOf({std::move(s)});
    SetTopless(m);
    EstimateTreeHeights(m);
    EstimateCrownBase(m);
    return m.stem[0];
}

TEST(SimpleXylocalcTreeHeight, PineWithOneLog)
{
    // d200 = 271.62, e = 190.54, f = 0.405; regression 106.70 dm, D = 567 cm,
    // t/D = 0.265 < f, so H = (500 + 150/f)/10 = (500 + 370)/10 = 87.0 dm.
    // Top volume: 0.15^2 * 3.14159/12 * (8.8 - 5.0); crown base
    // 8.8 - (2.396*300 + 19.2*8.8)/100 = -0.08, so 0.
    const TStem pine = Stem({Log(500, 150)}, 300, 130, QStringLiteral("1"));
    EXPECT_NEAR(TreeHeightPine(pine), 87.0, 1e-9);
    const TStem done = Complete(pine);
    EXPECT_NEAR(done.forestFuel.tradhojd, 8.8, 1e-9);
    EXPECT_NEAR(done.forestFuel.toppvolym, 0.15 * 0.15 * 3.14159 / 12 * 3.8, 1e-7);
    EXPECT_FALSE(done.forestFuel.topplos);
    EXPECT_EQ(done.forestFuel.krongrans, 0.0);

    // Top 220: d200 = 284.86, e = 241.62, f = 0.216; regression 144.15 dm,
    // D = 941.5 cm, t/D = 0.234 > f: the regression stands; 1441.5 cm -> 1442,
    // 14.42 + 0.1 m. No top: no crown base, and 220 mm gives no top volume.
    const TStem thick = Stem({Log(500, 220)}, 300, 130, QStringLiteral("1"));
    EXPECT_NEAR(TreeHeightPine(thick), 144.1525, 1e-4);
    const TStem thickDone = Complete(thick);
    EXPECT_NEAR(thickDone.forestFuel.tradhojd, 14.52, 1e-9);
    EXPECT_TRUE(thickDone.forestFuel.topplos);
    EXPECT_EQ(thickDone.forestFuel.toppvolym, 0.0);
    EXPECT_EQ(thickDone.forestFuel.krongrans, 0.0);
}

TEST(SimpleXylocalcTreeHeight, SpeciesTextChoosesTheFunction)
{
    // Logs 400/250 and 400/200, bh 130, dbh 300: L = 80 dm, t = 200,
    // e = 200 + 50/400*100 = 212.5, f = 0.125 -> 0.15.
    // pine:   d200 = 250 + 50/270*200 = 287.04; H = 167.39 dm, D = 873.9,
    //         t/D = 0.229 >= f: stays; 1673.9 cm -> 16.74 + 0.1.
    // spruce: d100 = 250 + 50/270*300 = 305.56; H = 194.94 dm, t/D = 0.174
    //         >= f: stays; 1949.4 cm -> 19.49 + 0.1.
    // other:  H = 214.10 dm, D = 1341, t/D = 0.1491 < f: (800 + 200/0.15)/10
    //         = 213.33 dm -> 21.33 + 0.1.
    struct Case {
        QString info;
        double tradhojd;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("1"), 16.84}, {QStringLiteral("2"), 19.59}, {QStringLiteral("M"), 19.59},
        {QStringLiteral("3"), 21.43}, {QString(), 21.43},            {QStringLiteral("m"), 21.43},
    };
    for (const Case& c : cases) {
        const TStem done = Complete(Stem({Log(400, 250), Log(400, 200)}, 300, 130, c.info));
        EXPECT_NEAR(done.forestFuel.tradhojd, c.tradhojd, 1e-9) << c.info.toStdString();
    }
    const TStem s = Stem({Log(400, 250), Log(400, 200)}, 300, 130);
    EXPECT_NEAR(TreeHeightSpruce(s), 194.9386, 1e-4);
    EXPECT_NEAR(TreeHeightOther(s), 213.3333, 1e-4);
}

TEST(SimpleXylocalcTreeHeight, HeightBelowTheLastCutFollowsTheTaper)
{
    // Other species, one 1000 cm log, top 50, bh 130, dbh 600:
    // d100 = 50 + 550/870*900 = 618.97, e = 50 + 550/870*100 = 113.22,
    // f = 0.632; regression 80.58 dm < L = 100 dm (D < 0), so
    // H = (1000 + 50/f)/10 = (1000 + 79.09)/10 = 107.91 dm -> 10.79 + 0.1 m.
    const TStem done = Complete(Stem({Log(1000, 50)}, 600, 130, QStringLiteral("3")));
    EXPECT_NEAR(done.forestFuel.tradhojd, 10.89, 1e-9);

    const TStem bare = Complete(Stem({}, 300, 130, QStringLiteral("1")));
    EXPECT_NEAR(bare.forestFuel.tradhojd, 0.1, 1e-12);
    EXPECT_EQ(bare.forestFuel.toppvolym, 0.0);
}

TEST(SimpleXylocalcTreeHeight, TopVolumeOnlyBelow200Millimetres)
{
    // Pine of the function test: tradhojd 16.84, last cut at 8.00 m.
    struct Case {
        int diamLastCut;
        double volume;
    };
    const std::vector<Case> cases = {
        {199, 0.199 * 0.199 * 3.14159 / 12 * 8.84},
        {200, 0.0},
        {0, 0.0},
    };
    for (const Case& c : cases) {
        TStem s = Stem({Log(400, 250), Log(400, 200)}, 300, 130, QStringLiteral("1"));
        s.diamLastCut = c.diamLastCut;
        const TStem done = Complete(s);
        EXPECT_NEAR(done.forestFuel.toppvolym, c.volume, 1e-7) << c.diamLastCut;
    }
}

TEST(SimpleXylocalcCrownBase, CoefficientsBySpeciesAndLimits)
{
    struct Case {
        const char* name;
        QString info;
        double tradhojd;
        int dbh;
        bool topplos;
        double krongrans;
    };
    const std::vector<Case> cases = {
        // 20.0 - (2.5694*250 + 37.53*20)/100 = 20.0 - 13.9295 -> 6.07
        {"spruce", QStringLiteral("2"), 20.0, 250, false, 6.07},
        {"spruce M", QStringLiteral("M"), 20.0, 250, false, 6.07},
        // 20.0 - (2.396*250 + 19.2*20)/100 = 20.0 - 9.83
        {"pine", QStringLiteral("1"), 20.0, 250, false, 10.17},
        // 8.8 - (2.396*300 + 19.2*8.8)/100 = -0.0776
        {"negative", QStringLiteral("1"), 8.8, 300, false, 0.0},
        {"no top", QStringLiteral("2"), 20.0, 250, true, 0.0},
    };
    for (const Case& c : cases) {
        TStem s = Stem({}, c.dbh, 130, c.info);
        s.forestFuel.tradhojd = c.tradhojd;
        s.forestFuel.topplos = c.topplos;
        TMachine m = MachineOf({s});
        EstimateCrownBase(m);
        EXPECT_NEAR(m.stem[0].forestFuel.krongrans, c.krongrans, 1e-9) << c.name;
    }
}

// ---- Multi-tree-handled stems -------------------------------------------------

TStem SingleTree(int dbh, double tradhojd, int heightLastCut = 1500, int diamLastCut = 90)
{
    TStem s;
    s.dbh = dbh;
    s.bh = 130;
    s.refH = 100;
    s.refDiam = dbh + 10;
    s.forestFuel.tradhojd = tradhojd;
    s.heightLastCut = heightLastCut;
    s.diamLastCut = diamLastCut;
    return s;
}

TStem MultiTree(int dbh, int refDiam = 0, int refH = 0, int bh = 130)
{
    TStem s;
    s.mth = true;
    s.dbh = dbh;
    s.refDiam = refDiam;
    s.refH = refH;
    s.bh = bh;
    s.forestFuel.tradhojd = 7.5;
    s.forestFuel.krongrans = 1.2;
    s.heightLastCut = 111;
    s.diamLastCut = 22;
    return s;
}

struct MthValues {
    double tradhojd;
    int heightLastCut;
    int diamLastCut;
    double krongrans;
};

void ExpectValues(const TStem& s, const MthValues& v, const char* what)
{
    EXPECT_NEAR(s.forestFuel.tradhojd, v.tradhojd, 1e-9) << what;
    EXPECT_EQ(s.heightLastCut, v.heightLastCut) << what;
    EXPECT_EQ(s.diamLastCut, v.diamLastCut) << what;
    EXPECT_EQ(s.forestFuel.krongrans, v.krongrans) << what;
}

TEST(SimpleXylocalcMultiTree, ReferenceTableRows)
{
    TMthReferenceTable t;
    InitMthReferenceTable(t);
    EXPECT_EQ(t[0].dbhFrom, 0);
    for (int r = 1; r < MthClassCount; ++r)
        EXPECT_EQ(t[r].dbhFrom, 20 + 10 * r) << r;
    struct Row {
        int r, height, heightLastCut, diamLastCut;
        float taper;
    };
    for (const Row& e : {Row{0, 100, 100, 15, 20}, Row{7, 1066, 653, 64, 20}, Row{8, 1118, 719, 65, 30},
                         Row{13, 1398, 1033, 74, 40}, Row{18, 1705, 1316, 84, 50},
                         Row{23, 2027, 1569, 95, 50}, Row{58, 3829, 2484, 229, 50}}) {
        EXPECT_EQ(t[e.r].height, e.height) << e.r;
        EXPECT_EQ(t[e.r].heightLastCut, e.heightLastCut) << e.r;
        EXPECT_EQ(t[e.r].diamLastCut, e.diamLastCut) << e.r;
        EXPECT_EQ(t[e.r].taper, e.taper) << e.r;
    }
}

TEST(SimpleXylocalcMultiTree, ClassMeansAfterTheFirstMultiTreeStem)
{
    // Class 23 (250-259 mm). Heights 2010, 2110, 2210 cm -> 2110.
    // heightLastCut 1500, 1600, 1700: 1500; round(750 + 800) = 1550;
    //   round(1550*2/3 + 1700/3) = 1600.
    // diamLastCut 90, 95, 100: 90; round(45 + 47.5) = 92 (half to even);
    //   round(92*2/3 + 100/3) = round(94.67) = 95.
    TMachine m = MachineOf({MultiTree(252), SingleTree(250, 20.1, 1500, 90), SingleTree(255, 21.1, 1600, 95),
                            SingleTree(259, 22.1, 1700, 100), MultiTree(255)});
    FillMultiTreeStems(m);
    ExpectValues(m.stem[0], {21.1, 1600, 95, 0.0}, "first multi-tree stem");
    ExpectValues(m.stem[4], {21.1, 1600, 95, 0.0}, "later multi-tree stem");
    EXPECT_NEAR(m.stem[2].forestFuel.tradhojd, 21.1, 1e-12);
    EXPECT_EQ(m.stem[2].heightLastCut, 1600);
}

TEST(SimpleXylocalcMultiTree, ThinClassesTakeTheReferenceRow)
{
    const MthValues row23{20.27, 1569, 95, 0.0};
    {
        TMachine m = MachineOf({MultiTree(252), SingleTree(250, 20.1), SingleTree(255, 21.1), MultiTree(255)});
        FillMultiTreeStems(m);
        ExpectValues(m.stem[3], row23, "two stems in the class");
    }
    {
        // Single-tree stems before the first multi-tree stem do not count.
        TMachine m = MachineOf({SingleTree(250, 20.1), SingleTree(255, 21.1), SingleTree(259, 22.1), MultiTree(255)});
        FillMultiTreeStems(m);
        ExpectValues(m.stem[3], row23, "stems before the switch");
    }
    {
        TMachine m = MachineOf({MultiTree(640)});
        FillMultiTreeStems(m);
        ExpectValues(m.stem[0], {38.29, 2484, 229, 0.0}, "dbh 640");
    }
}

TEST(SimpleXylocalcMultiTree, StemAfterAFelledStemStartsTheAccumulation)
{
    // Key 11 follows felled key 10: it switches on and is not itself counted
    // (with it, the class mean would move from 2110 cm).
    TStem starter = SingleTree(255, 30.0);
    starter.stemKey = 11;
    TMachine m = MachineOf({starter, SingleTree(250, 20.1), SingleTree(255, 21.1), SingleTree(259, 22.1),
                            MultiTree(255)});
    TStem felled;
    felled.stemKey = 10;
    felled.felled = true;
    m.felledStem.push_back(felled);
    FillMultiTreeStems(m);
    EXPECT_NEAR(m.stem[4].forestFuel.tradhojd, 21.1, 1e-9);
}

TEST(SimpleXylocalcMultiTree, SetsWithoutMultiTreeStemsOrDiametersStayUnchanged)
{
    {
        TMachine m = MachineOf({SingleTree(250, 20.1), SingleTree(255, 21.1), SingleTree(300, 25.0)});
        const TMachine before = m;
        FillMultiTreeStems(m);
        for (std::size_t i = 0; i < m.stem.size(); ++i) {
            EXPECT_EQ(m.stem[i].dbh, before.stem[i].dbh);
            EXPECT_EQ(m.stem[i].forestFuel.tradhojd, before.stem[i].forestFuel.tradhojd);
            EXPECT_EQ(m.stem[i].heightLastCut, before.stem[i].heightLastCut);
            EXPECT_EQ(m.stem[i].diamLastCut, before.stem[i].diamLastCut);
        }
    }
    {
        // No dbh and no reference diameter; and a reference height above
        // breast height, which puts every estimate above refDiam.
        TMachine m = MachineOf({MultiTree(0, 0, 0), MultiTree(1, 300, 150)});
        FillMultiTreeStems(m);
        for (const TStem& s : m.stem) {
            ExpectValues(s, {7.5, 111, 22, 1.2}, "left as it is");
        }
        EXPECT_EQ(m.stem[0].dbh, 0);
        EXPECT_EQ(m.stem[1].dbh, 1);
    }
}

TEST(SimpleXylocalcMultiTree, DiameterFromReferenceDiameterAndClassTaper)
{
    // Three single-tree stems of class 28 (300 mm): taper (310 - 300)/(130 - 100)
    // = 1/3 mm per cm. A fourth with bh == refH has no taper and is left out
    // of the taper mean only. Stem without dbh, refDiam 312, refH 100, bh 130:
    // classes 0..27 (reference tapers 20..50) give estimates below 0;
    // class 28: E = 312 - 30/3 = 302 in [300, 310) -> dbh 302, row 28.
    // Heights 24, 25, 26, 27 m -> mean 2550 cm.
    TStem flat = SingleTree(300, 27.0);
    flat.refH = flat.bh;
    TMachine m = MachineOf({MultiTree(255), SingleTree(300, 24.0), SingleTree(300, 25.0), SingleTree(300, 26.0),
                            flat, MultiTree(0, 312, 100)});
    FillMultiTreeStems(m);
    EXPECT_EQ(m.stem[5].dbh, 302);
    EXPECT_NEAR(m.stem[5].forestFuel.tradhojd, 25.5, 1e-9);
    EXPECT_EQ(m.stem[5].forestFuel.krongrans, 0.0);

    // Reference tapers, bh 130, refH 129: E = refDiam - taper(p).
    struct Case {
        const char* name;
        int refDiam;
        int dbh;
        MthValues values;
    };
    const std::vector<Case> cases = {
        // E = 25 - 20 = 5 in [0, 30): row 0.
        {"row 0", 25, 5, {1.0, 100, 15, 0.0}},
        // E = 95 - 20 = 75 for rows 0..7; first row holding it is 5 (70-79).
        {"first row holding the estimate", 95, 75, {9.0, 516, 61, 0.0}},
    };
    for (const Case& c : cases) {
        TMachine small = MachineOf({MultiTree(0, c.refDiam, 129)});
        FillMultiTreeStems(small);
        EXPECT_EQ(small.stem[0].dbh, c.dbh) << c.name;
        ExpectValues(small.stem[0], c.values, c.name);
    }
}

// ---- The whole completion -----------------------------------------------------

TEST(SimpleXylocalcRun, StepsRunInOrderAndUnknownSpeciesAreReported)
{
    TRecordedMessages messages;
    TScopedMessages guard(messages);

    std::vector<TSpGrDef> defs(2);
    defs[0].spGrInfo = QStringLiteral("2");
    defs[0].dbhHeight = 120;
    defs[1].spGrInfo = QStringLiteral("1");
    defs[1].dbhHeight = 130;
    const QHash<int, int> dict{{5, 0}, {7, 1}};

    TStem pine = Stem({Log(500, 150)}, 300);
    pine.spGrKey = 7;
    pine.forestFuel.tradhojd = 99.0;
    pine.forestFuel.sammanslagen = true;
    TStem unknown = Stem({}, 200, 0, QStringLiteral("x"));
    unknown.spGrKey = 99;
    unknown.forestFuel.topplos = true;
    TStem spruce = Stem({}, 200);
    spruce.spGrKey = 5;
    spruce.forestFuel.topplos = true;
    TStem unknown2 = unknown;
    unknown2.spGrKey = 98;

    TMachine m = MachineOf({pine, unknown, spruce, unknown2});
    m.stem[1].stemKey = 11;
    m.stem[3].stemKey = 13;
    const std::vector<TUnpreparedStem> unprepared = Run_SimpleXylocalc(m, defs, dict);

    // The stems without a group are returned for the window's one box; the
    // completion itself shows none.
    ASSERT_EQ(unprepared.size(), 2u);
    EXPECT_EQ(unprepared[0].index, 1);
    EXPECT_EQ(unprepared[0].stemKey, 11);
    EXPECT_EQ(unprepared[1].index, 3);
    EXPECT_EQ(unprepared[1].stemKey, 13);
    EXPECT_TRUE(messages.shown.isEmpty());
    ASSERT_EQ(m.stem.size(), 4u);

    // Pine, bh 130 from its group: logPos 500; DBH limit 150 + 370/5 = 224,
    // so dbh 300 -> 224. Heights then use dbh 224: d200 = 150 + 74/370*300
    // = 210, e = 150 + 74/370*100 = 170, f = 0.2; regression 115.44 dm,
    // D = 654.4, t/D = 0.229 >= f: 1154.4 cm -> 11.54 + 0.1 = 11.64 m.
    // Top volume 0.15^2 * 3.14159/12 * 6.64; crown base
    // 11.64 - (2.396*224 + 19.2*11.64)/100 = 4.038 -> 4.04.
    const TStem& p = m.stem[0];
    EXPECT_EQ(p.bh, 130);
    EXPECT_EQ(p.spcsgrpInfo, QStringLiteral("1"));
    EXPECT_EQ(p.oldDbh, 300);
    EXPECT_EQ(p.dbh, 224);
    EXPECT_EQ(LogPositions(p), (std::vector<int>{500}));
    EXPECT_NEAR(p.forestFuel.tradhojd, 11.64, 1e-9);
    EXPECT_NEAR(p.forestFuel.toppvolym, 0.15 * 0.15 * 3.14159 / 12 * 6.64, 1e-7);
    EXPECT_NEAR(p.forestFuel.krongrans, 4.04, 1e-9);
    EXPECT_FALSE(p.forestFuel.sammanslagen);

    // Unprepared stems keep their species text, breast height and flags.
    for (int i : {1, 3}) {
        EXPECT_EQ(m.stem[i].spcsgrpInfo, QStringLiteral("x")) << i;
        EXPECT_EQ(m.stem[i].bh, 0) << i;
        EXPECT_TRUE(m.stem[i].forestFuel.topplos) << i;
    }
    // A prepared stem without logs: flag reset, bh from its group.
    EXPECT_EQ(m.stem[2].bh, 120);
    EXPECT_EQ(m.stem[2].spcsgrpInfo, QStringLiteral("2"));
    EXPECT_FALSE(m.stem[2].forestFuel.topplos);
}

} // namespace
