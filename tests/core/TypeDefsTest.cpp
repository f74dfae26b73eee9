/*
 * Checks the plain record types on their own, without a file, a form or a reader: start values,
 * the coding of felled stems in the felling order, clearing a product definition, independence of
 * copies and the range of an index set. Integer start values go through one name/actual/expected
 * table, so a failure tells which field is wrong while the others are still compared. The copy
 * test builds its stems with MakeStem, which in turn takes its logs from MakeLog, and later reads
 * back the values those two put in. The tests share no state and can run in any order.
 */
#include "core/TypeDefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace stemlyx;

namespace {

// Both values are 64 bits wide so that int, 64-bit and bool members fit in the same table; false
// is compared as 0. The name is used in the failure text only.
struct IntField {
    const char* name;
    std::int64_t actual;
    std::int64_t expected;
};

// EXPECT rather than ASSERT keeps the loop going after a mismatch, so one run lists every wrong
// field. The reported source position is in this helper, which is why the name is streamed.
void ExpectFields(const std::vector<IntField>& fields)
{
    for (const IntField& f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.name;
}

// The product key follows from the log key: MakeLog(1) has prodKey 101. The copy test expects
// 0.25, "Automatic" and 60.5 again, so changing them here means changing them there.
TLog MakeLog(int key)
{
    TLog l;
    l.logKey = key;
    l.prodKey = key + 100;
    l.m3sob = 0.25;
    l.logLength = 430;
    l.manCutReason = QStringLiteral("Automatic");
    l.logCoord.lat = 60.5;
    l.LogCutStartTime = QStringLiteral("2021-03-04T10:11:12");
    return l;
}

// Fills nested vectors, strings and sub-records, so that a copy sharing any of them with its
// source would show. Each stem has two logs, whatever its key.
TStem MakeStem(std::int64_t key)
{
    TStem s;
    s.stemKey = key;
    s.dbh = 231;
    s.harvDate = QStringLiteral("2021-03-04T10:11:00");
    s.GradeValue = {1, 2};
    s.diaVector = {300, 290, 0};
    s.log = {MakeLog(1), MakeLog(2)};
    s.forestFuel.ovrehojd = QStringLiteral("T24");
    s.stemCoord.SW99X = 6651411.2;
    return s;
}

} // namespace

TEST(TypeDefs, MachineStartsWithReaderSentinels)
{
    // Declared without an initialiser, so the values compared below have to come from the type
    // itself and not from this declaration.
    const TMachine m;
    // The minima that start high and the maxima at 0 both give way to the first ordinary
    // coordinate compared with them; minRT90X and minRT90Y start at 0 instead. The two key sets
    // need a cast, since an unsigned 64-bit value may not narrow implicitly inside braces.
    std::vector<IntField> fields = {
        {"minX", m.minX, 10000000},      {"maxX", m.maxX, 0},
        {"minY", m.minY, 10000000},      {"maxY", m.maxY, 0},
        {"minRT90X", m.minRT90X, 0},     {"minRT90Y", m.minRT90Y, 0},
        {"TrackMaxX", m.TrackMaxX, 0},   {"TrackMinX", m.TrackMinX, 999999999},
        {"TrackMaxY", m.TrackMaxY, 0},   {"TrackMinY", m.TrackMinY, 999999999},
        {"missingCoord[0]", m.missingCoord[0], 0},
        {"missingCoord[1]", m.missingCoord[1], 0},
        {"granSpGrIndex", m.granSpGrIndex, 0},
        {"Xylocalc", m.Xylocalc, false},
        {"rotKeys", static_cast<std::int64_t>(m.rotKeys.bits), 0},
        {"faultyKeys", static_cast<std::int64_t>(m.faultyKeys.bits), 0},
    };
    for (std::size_t i = 0; i < m.bransleIndex.size(); ++i)
        fields.push_back({"bransleIndex", m.bransleIndex[i], -1});
    // Both numbers of a slot start at -1, because 0 is a valid position in a file and could not
    // stand for an absent result.
    for (const auto& slot : m.stamInfoIndex)
        for (int v : slot)
            fields.push_back({"stamInfoIndex", v, -1});
    for (std::int64_t h : m.refDiamHeight)
        fields.push_back({"refDiamHeight", h, 0});
    ExpectFields(fields);
    // The loops above would pass on arrays with no elements, so the sizes are pinned separately.
    EXPECT_EQ(m.bransleIndex.size(), 12u);
    EXPECT_EQ(m.stamInfoIndex.size(), 9u);

    EXPECT_TRUE(m.spGrDef.empty() && m.prodDef.empty() && m.stem.empty()
                && m.felledStem.empty() && m.stemNumArr.empty() && m.inhamtArr.empty()
                && m.TrackData.empty() && m.stemDefaults.empty() && m.SIArr.empty());
    EXPECT_TRUE(m.filePath.isEmpty() && m.machineKey.isEmpty() && m.SI.isEmpty());
    EXPECT_EQ(m.areal.areal, 0.0);
}

// Two of the integer fields start at -1, which keeps "not set" apart from a stored 0; the others
// listed start at 0 or false.
TEST(TypeDefs, StemStartsEmptyExceptAbsenceMarkers)
{
    const TStem s;
    ExpectFields({
        {"oldDbh", s.oldDbh, -1},
        {"MTPControlRejectReason", s.MTPControlRejectReason, -1},
        {"StemCountInBunch", s.StemCountInBunch, 0},
        {"stemKey", s.stemKey, 0},
        {"dbh", s.dbh, 0},
        {"bioAdapt", s.bioAdapt, 0},
        {"joinHeight", s.joinHeight, 0},
        {"heightLastCut", s.heightLastCut, 0},
        {"stemCoord.RT90X", s.stemCoord.RT90X, 0},
        {"felled", s.felled, false},
        {"mth", s.mth, false},
        {"forestFuel.sammanslagen", s.forestFuel.sammanslagen, false},
    });
    // Floating-point members are compared outside the table, whose integer columns would not
    // accept them.
    EXPECT_EQ(s.stemCoord.SW99X, 0.0);
    EXPECT_EQ(s.stemCoordCraneTip.lat, 0.0);
    EXPECT_TRUE(s.log.empty() && s.diaVector.empty() && s.GradeValue.empty());
    // The reader writes "0" for missing cutting times; a fresh record has none.
    EXPECT_TRUE(s.FirstLogStartTime.isEmpty() && s.LastLogStartTime.isEmpty());
}

// One list holds both kinds of entry, so a felled index must be recognisable from its number
// alone. Index 0 is the edge: FelledEntry(0) has to differ from the processed entry 0.
TEST(TypeDefs, FellingOrderEntries)
{
    // Processed-stem indexes far beyond 50000 (large aggregates) stay
    // processed entries; felled entries round-trip.
    for (int i : {0, 49999, 50000, 250000}) {
        EXPECT_FALSE(IsFelledEntry(i)) << i;
        EXPECT_TRUE(IsFelledEntry(FelledEntry(i))) << i;
        EXPECT_EQ(FelledIndex(FelledEntry(i)), i);
    }
}

// Each row knows how to fill one field and how to tell that it is empty. A field added to TProdDef
// is not covered until it gets a row here.
TEST(TypeDefs, ProdDefClearEmptiesEveryField)
{
    struct Field {
        const char* name;
        std::function<void(TProdDef&)> fill;
        std::function<bool(const TProdDef&)> isEmpty;
    };
    // Several lambdas capture this string by reference, so it must stay alive for as long as the
    // table is used.
    const QString text = QStringLiteral("x");
    const std::vector<Field> fields = {
        {"prodKeyArr", [](TProdDef& p) { p.prodKeyArr = {3, 7}; },
         [](const TProdDef& p) { return p.prodKeyArr.empty(); }},
        {"prodName", [&](TProdDef& p) { p.prodName = text; },
         [](const TProdDef& p) { return p.prodName.isEmpty(); }},
        {"modDate", [&](TProdDef& p) { p.modDate = text; },
         [](const TProdDef& p) { return p.modDate.isEmpty(); }},
        {"prodInfo", [&](TProdDef& p) { p.prodInfo = text; },
         [](const TProdDef& p) { return p.prodInfo.isEmpty(); }},
        {"prodVersion", [&](TProdDef& p) { p.prodVersion = text; },
         [](const TProdDef& p) { return p.prodVersion.isEmpty(); }},
        {"prodGrName", [&](TProdDef& p) { p.prodGrName = text; },
         [](const TProdDef& p) { return p.prodGrName.isEmpty(); }},
        {"prodDestination", [&](TProdDef& p) { p.prodDestination = text; },
         [](const TProdDef& p) { return p.prodDestination.isEmpty(); }},
        {"prodGrade", [&](TProdDef& p) { p.prodGrade = text; },
         [](const TProdDef& p) { return p.prodGrade.isEmpty(); }},
        {"prodUserID", [&](TProdDef& p) { p.prodUserID = text; },
         [](const TProdDef& p) { return p.prodUserID.isEmpty(); }},
        {"spGrIndex", [](TProdDef& p) { p.spGrIndex = 4; },
         [](const TProdDef& p) { return p.spGrIndex == 0; }},
        {"diamDef", [](TProdDef& p) { p.diamDef = {{0, 50, 100}, 600}; },
         [](const TProdDef& p) { return p.diamDef.diamCl.empty() && p.diamDef.diamClMax == 0; }},
        {"lengthDef", [](TProdDef& p) { p.lengthDef = {{0, 10, 50}, 900}; },
         [](const TProdDef& p) {
             return p.lengthDef.lengthCl.empty() && p.lengthDef.lengthClMax == 0;
         }},
        {"distribution", [](TProdDef& p) { p.distribution = {{10, 20}, {30, 40}}; },
         [](const TProdDef& p) { return p.distribution.empty(); }},
        {"volOfLogs", [](TProdDef& p) { p.volOfLogs = true; },
         [](const TProdDef& p) { return !p.volOfLogs; }},
        {"buckingCriteria", [](TProdDef& p) { p.buckingCriteria = {{QChar(u'F'), QChar()}}; },
         [](const TProdDef& p) { return p.buckingCriteria.empty(); }},
        {"limitation", [](TProdDef& p) { p.limitation = {{1}}; },
         [](const TProdDef& p) { return p.limitation.empty(); }},
        {"price", [](TProdDef& p) { p.price = {{450, 500}}; },
         [](const TProdDef& p) { return p.price.empty(); }},
        {"limitCat", [&](TProdDef& p) { p.limitCat = text; },
         [](const TProdDef& p) { return p.limitCat.isEmpty(); }},
        {"limitRes", [&](TProdDef& p) { p.limitRes = text; },
         [](const TProdDef& p) { return p.limitRes.isEmpty(); }},
        {"priceDef", [&](TProdDef& p) { p.priceDef = text; },
         [](const TProdDef& p) { return p.priceDef.isEmpty(); }},
    };

    TProdDef p;
    // All rows fill the same record. The check before each fill therefore also catches a row that
    // touched a later row's field, and the check after it ensures that the final test has
    // something to clear.
    for (const Field& f : fields) {
        ASSERT_TRUE(f.isEmpty(p)) << f.name << " not empty before filling";
        f.fill(p);
        ASSERT_FALSE(f.isEmpty(p)) << f.name << " not filled";
    }
    p.Clear();
    for (const Field& f : fields)
        EXPECT_TRUE(f.isEmpty(p)) << f.name;

    // Clearing again, and refilling after a clear, work as on a new record.
    p.Clear();
    // The first row must remain the one for prodKeyArr, since the next line expects its values 3
    // and 7.
    fields.front().fill(p);
    EXPECT_EQ(p.prodKeyArr, (std::vector<int>{3, 7}));
}

// Changes the copy at every depth, from a plain array element to a string inside a log inside a
// stem, and then expects the original to be as it was filled.
TEST(TypeDefs, MachineCopiesOwnTheirData)
{
    TMachine original;
    original.stem = {MakeStem(11), MakeStem(12)};
    original.felledStem = {MakeStem(13)};
    // The middle entry is felled stem 0, the other two are processed stems 0 and 1. The comparison
    // further down writes the same value as FelledEntry(0), which ties the constant to the
    // function.
    original.stemNumArr = {0, FelledStemOffset, 1};
    original.prodDef.resize(1);
    original.prodDef[0].price = {{450, 500}, {520, 560}};
    original.prodDef[0].buckingCriteria = {{QChar(u'F'), QChar(u'V')}};
    original.spGrDef.resize(1);
    original.spGrDef[0].spGrKeyArr = {1};
    original.TrackData.resize(1);
    original.oaiInfo.ContractNo = QStringLiteral("K-17");
    original.faultyKeys.include(5);
    original.bransleIndex[3] = 7;

    // The copy is taken once the original is complete; up to the comparisons every change goes to
    // the copy.
    TMachine copy = original;
    copy.stem[0].log[1].m3sob = 9.0;
    copy.stem[0].log[1].manCutReason = QStringLiteral("Manual");
    copy.stem[1].diaVector.push_back(111);
    copy.felledStem[0].forestFuel.ovrehojd = QStringLiteral("G28");
    copy.stemNumArr[1] = 2;
    copy.prodDef[0].price[1][0] = 1;
    copy.prodDef[0].buckingCriteria[0][1] = QChar(u'M');
    copy.spGrDef[0].spGrKeyArr.push_back(2);
    copy.TrackData[0].X = 1.0;
    copy.oaiInfo.ContractNo = QStringLiteral("other");
    copy.faultyKeys.exclude(5);
    copy.bransleIndex[3] = -1;

    EXPECT_EQ(original.stem[0].log[1].m3sob, 0.25);
    EXPECT_EQ(original.stem[0].log[1].manCutReason, QStringLiteral("Automatic"));
    EXPECT_EQ(original.stem[1].diaVector, (std::vector<int>{300, 290, 0}));
    EXPECT_EQ(original.felledStem[0].forestFuel.ovrehojd, QStringLiteral("T24"));
    EXPECT_EQ(original.stemNumArr, (std::vector<int>{0, FelledEntry(0), 1}));
    EXPECT_EQ(original.prodDef[0].price[1][0], 520);
    EXPECT_EQ(original.prodDef[0].buckingCriteria[0][1], QChar(u'V'));
    EXPECT_EQ(original.spGrDef[0].spGrKeyArr, (std::vector<int>{1}));
    EXPECT_EQ(original.TrackData[0].X, 0.0);
    EXPECT_EQ(original.oaiInfo.ContractNo, QStringLiteral("K-17"));
    EXPECT_TRUE(original.faultyKeys.contains(5));
    EXPECT_EQ(original.bransleIndex[3], 7);

    // And the other way round: changing the original leaves an earlier copy.
    TStem stemCopy = original.stem[1];
    // stemCopy was taken before this clear, so it must still have both logs and the old
    // coordinate.
    original.stem[1].log.clear();
    original.stem[1].stemCoord.SW99X = 0.0;
    EXPECT_EQ(stemCopy.log.size(), 2u);
    EXPECT_EQ(stemCopy.log[0].logCoord.lat, 60.5);
    EXPECT_EQ(stemCopy.stemCoord.SW99X, 6651411.2);
}

// Each number is one bit of a 64-bit word, which gives the range 0 to 63.
TEST(TypeDefs, IndexSetHoldsZeroToSixtyThree)
{
    TIndexSet set;
    EXPECT_TRUE(set.empty());
    for (int n : {0, 1, 37, 63})
        set.include(n);
    // Shifting a 64-bit value by -1 or 64 is undefined in C++, so numbers outside the range have
    // to be turned away before any shift. They are ignored without an error.
    set.include(-1);
    set.include(64);
    // 0b11 stands for members 0 and 1. Comparing the whole word also shows that no other bit was
    // set.
    EXPECT_EQ(set.bits, (std::uint64_t{1} << 63) | (std::uint64_t{1} << 37) | 0b11u);

    struct Case {
        int n;
        bool member;
    };
    // 64 and -1 are asked while bits 0 and 63 are set: a shift count reduced modulo 64 would land
    // on just those bits and wrongly answer true.
    for (Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{37, true},
                   Case{62, false}, Case{63, true}, Case{64, false}, Case{-1, false},
                   Case{1000, false}}) {
        EXPECT_EQ(set.contains(c.n), c.member) << c.n;
    }

    // Removes both ends of the range and leaves 1 and 37, so an exclude that cleared neighbouring
    // bits would show.
    set.exclude(63);
    set.exclude(0);
    set.exclude(64);
    EXPECT_FALSE(set.contains(63));
    EXPECT_FALSE(set.contains(0));
    EXPECT_TRUE(set.contains(1));
    EXPECT_TRUE(set.contains(37));
}
