// The StanForD classic variable-file model: printing, sorting, look-up,
// value lists and the reading side.
#include "export/stanford/Declarations.h"
#include "export/stanford/InvObject.h"
#include "export/stanford/StanfordObject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace stemlyx;

namespace {

// One row of the printing test: nr, typ, data and alfa go to the tStanfordVar constructor in that
// order, and printed is the full expected output with its closing "~". The rows are filled by
// position, so the order of the fields must match the initializers in the case list.
struct TPrintCase {
    int nr, typ;
    const char* data;
    bool alfa;
    const char* printed;
};

class PrintVariable : public ::testing::TestWithParam<TPrintCase> {};

// Number, type and data are parted by single spaces and closed by "~". A text variable also gets a
// line feed just before the "~", which a numeric one must not have.
TEST_P(PrintVariable, PrintsNumberTypeDataAndTerminator)
{
    const TPrintCase& c = GetParam();
    tStanfordVar v(c.nr, c.typ, QString::fromUtf8(c.data), c.alfa);
    EXPECT_EQ(v.getPrintStr(), QString::fromUtf8(c.printed));
}

// Data " 1" and data "8" both print with exactly one space before the value, so a leading space in
// the data isn't doubled. Empty numeric data still leaves the space after the type ("652 1 ~"),
// and empty text prints a single line feed. The negative number shows that a lone variable prints
// whatever its number is; leaving variables out is up to the file.
INSTANTIATE_TEST_SUITE_P(Cases, PrintVariable,
                         ::testing::Values(TPrintCase{1, 3, "\nISO 8859-1", true, "1 3 \nISO 8859-1\n~"},
                                           TPrintCase{651, 1, " 1", false, "651 1 1~"},
                                           TPrintCase{111, 1, "8", false, "111 1 8~"},
                                           TPrintCase{652, 1, "", false, "652 1 ~"},
                                           TPrintCase{2, 1, "", true, "2 1 \n~"},
                                           TPrintCase{653, 1, " 250 300", false, "653 1 250 300~"},
                                           TPrintCase{120, 1, "\nTall\nGran", true, "120 1 \nTall\nGran\n~"},
                                           TPrintCase{-5, 2, "x", false, "-5 2 x~"}));

TEST(StanfordFile, PrintsOnlyNumberedVariablesWithoutSeparators)
{
    tStanfordFile f;
    f.addStanfordVar(1, 2, QStringLiteral("\nINV"), true);
    f.addStanfordVar(0, 1, QStringLiteral(" 7"), false);
    // A number alone isn't enough: with type 0 the variable is left out of the output, just like
    // the one with number 0 above.
    f.addStanfordVar(5, 0, QStringLiteral(" 7"), false);
    f.addStanfordVar(222, 3, QStringLiteral(" 2"), false);
    f.addStanfordVar(12, 4, QString::fromUtf8("\nBjörk"), true);
    const QByteArray bytes = f.printToBytes();
    // The file is written in a one-byte encoding, so "ö" is the single byte F6 and not the two
    // bytes of UTF-8. Each variable starts right after the "~" of the one before, as in "~222 3
    // 2~12 4".
    EXPECT_EQ(bytes, QByteArray("1 2 \nINV\n~222 3 2~12 4 \nBj\xF6rk\n~"));
}

TEST(StanfordFile, SortsByNumberThenTypeAndKeepsEqualPairsInOrder)
{
    tStanfordFile f;
    f.addStanfordVar(5, 1, QStringLiteral("a"), false);
    f.addStanfordVar(1, 3, QStringLiteral("b"), false);
    f.addStanfordVar(1, 2, QStringLiteral("c"), false);
    // Same number and type as the variable before it; only the data tells them apart, which makes
    // a sort that isn't stable show up as "d" before "c".
    f.addStanfordVar(1, 2, QStringLiteral("d"), false);
    f.addStanfordVar(0, 9, QStringLiteral("e"), false);
    f.sortInNumericalOrder();
    QStringList order;
    for (int i = 0; i < f.count(); ++i)
        order << QStringLiteral("%1/%2%3").arg(f.item(i)->nr).arg(f.item(i)->typ).arg(f.item(i)->datastr);
    // Each entry reads number/type followed by data. The variable with number 0 is sorted to the
    // front and kept, although printing would skip it.
    EXPECT_EQ(order, (QStringList{"0/9e", "1/2c", "1/2d", "1/3b", "5/1a"}));

    tinvobj inv; // the INV object sorts the same way
    inv.addStanfordVar(5, 1, QString(), false);
    inv.addStanfordVar(1, 3, QString(), false);
    inv.addStanfordVar(1, 2, QString(), false);
    // Sorting is called through the base type, so it has to work for a tinvobj that is handled as
    // a plain tStanfordFile.
    tStanfordFile& asFile = inv;
    asFile.sortInNumericalOrder();
    EXPECT_EQ(inv.item(0)->typ, 2);
    EXPECT_EQ(inv.item(1)->typ, 3);
    EXPECT_EQ(inv.item(2)->nr, 5);
}

TEST(StanfordFile, GetVarFindsTheLastAndGetVarIndexCountsFromOne)
{
    tStanfordFile f;
    // The pointers returned here are compared after more variables were added, so adding must not
    // move or replace the existing ones.
    tStanfordVar* first = f.addStanfordVar(7, 1, QStringLiteral(" 1"), false);
    // The number is the same but the type isn't, so this one must not count as an occurrence of
    // 7/1 in the look-ups below.
    f.addStanfordVar(7, 2, QStringLiteral(" 2"), false);
    tStanfordVar* second = f.addStanfordVar(7, 1, QStringLiteral(" 3"), false);
    EXPECT_EQ(f.getVar(7, 1), second);
    EXPECT_EQ(f.getVarIndex(7, 1, 1), first);
    EXPECT_EQ(f.getVarIndex(7, 1, 2), second);
    // Asking for an occurrence beyond the last gives a null pointer, as does an unknown number, so
    // callers have to test the result.
    EXPECT_EQ(f.getVarIndex(7, 1, 3), nullptr);
    EXPECT_EQ(f.getVar(8, 1), nullptr);
}

TEST(StanfordVar, NumericListParsesRunsOfSeparatorsAndAnswersLookups)
{
    // Double spaces and a line feed each count as one separator, so this gives four values and no
    // empty ones.
    tStanfordVar v(653, 1, QStringLiteral("  250  300\n5 1234"), false);
    EXPECT_EQ(v.countData(), 0); // no list before makeDataList
    v.makeDataList();
    EXPECT_EQ(v.countData(), 4);
    EXPECT_EQ(v.getListInt(1), 300);
    EXPECT_EQ(v.getSumInt(), 250 + 300 + 5 + 1234);
    EXPECT_EQ(v.getListStr(2), QStringLiteral("5"));
    // With true as second argument the value is filled with zeros to three digits: 5 becomes
    // "005", while 1234 is longer and stays as it is.
    EXPECT_EQ(v.getListStr(2, true), QStringLiteral("005"));
    EXPECT_EQ(v.getListStr(3, true), QStringLiteral("1234"));
    EXPECT_EQ(v.getListStr(9), QString()); // no failure without isdecimal
    // Passing the second argument at all, even as false, turns an index out of range from an empty
    // string into an exception.
    EXPECT_THROW(v.getListStr(9, false), ERunError);
    EXPECT_EQ(v.indexOf(300), 1);
    EXPECT_EQ(v.indexOf(QStringLiteral("1234")), 3);
    EXPECT_EQ(v.indexOf(QStringLiteral("x")), -1);
    v.addValueTodata(7);
    // The value is appended to the raw data with a space before it; the uneven spacing already
    // there is kept.
    EXPECT_EQ(v.datastr, QStringLiteral("  250  300\n5 1234 7"));
}

TEST(StanfordVar, StringListCutsToTheFirstLineFeedAndBlanksEmptyLines)
{
    // Text data begins at its first line feed, so makeDataList drops the " x" from datastr itself
    // and not just from the list.
    tStanfordVar v(120, 1, QStringLiteral(" x\nTall\n\nGran\n"), true);
    v.makeDataList();
    EXPECT_EQ(v.datastr, QStringLiteral("\nTall\n\nGran\n"));
    // After the leading line feed the data splits into "Tall", "", "Gran" and "". The trailing
    // line feed thus adds a fourth entry.
    ASSERT_EQ(v.countData(), 4);
    EXPECT_EQ(v.getListStr(0), QStringLiteral("Tall"));
    EXPECT_EQ(v.getListStr(1), QStringLiteral(" "));
    EXPECT_EQ(v.getListStr(3), QStringLiteral(" "));
    // Past the end the result is an empty string, while an empty line within the list reads as one
    // space, so the two can be told apart.
    EXPECT_EQ(v.getListStr(4), QString());
    EXPECT_EQ(v.indexOf(QStringLiteral("Gran")), 2);
    try {
        // The decimal form is for numeric lists only; on a text variable it throws although index
        // 0 exists.
        v.getListStr(0, true);
        FAIL() << "no exception";
    } catch (const tStanFordException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Får ej skicka strlist till denna"));
    }
    EXPECT_THROW(v.getListInt(0), tStanFordException);
    v.addValueTodata(QStringLiteral("Björk"));
    EXPECT_TRUE(v.datastr.endsWith(QString::fromUtf8("\nBjörk")));
}

TEST(StanfordVar, RemoveBlanksAndKindCheck)
{
    EXPECT_EQ(RemoveBlanks(QStringLiteral("\b a\tb\nc\rd e")), QStringLiteral("abcde"));
    tStanfordVar v(1, 2, QStringLiteral(" \nghd\n"), true);
    EXPECT_EQ(v.FilteredDataStr(), QStringLiteral("ghd"));
    // The arguments 0, 0 differ from the variable's own 1 and 2, yet the answer is true for this
    // text variable.
    EXPECT_TRUE(v.checkIsAlfaNum(0, 0));
    EXPECT_FALSE(tStanfordVar(1, 1, QStringLiteral(" 1 2"), false).checkIsAlfaNum(1, 1));
}

TEST(StanfordFile, ReadsVariablesBackFromAPrintedFile)
{
    QTemporaryDir dir;
    tStanfordFile f;
    f.addStanfordVar(1, 2, QStringLiteral("\nINV"), true);
    f.addStanfordVar(653, 1, QStringLiteral(" 250 300"), false);
    // Written with type 1 and data " 5", but read back below as type 0 and data "0", so variable
    // 991 doesn't survive the round trip unchanged.
    f.addStanfordVar(991, 1, QStringLiteral(" 5"), false);
    const QString path = dir.filePath(QStringLiteral("a.inv"));
    f.printToFile(path);

    tStanfordFile back;
    back.readFromFile(path);
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.item(0)->nr, 1);
    EXPECT_EQ(back.item(0)->typ, 2);
    EXPECT_TRUE(back.item(0)->isAlfaNum);
    back.item(0)->makeDataList();
    EXPECT_EQ(back.item(0)->getListStr(0), QStringLiteral("INV"));
    // The leading space stays in the numeric data, so the variable read back has the same datastr
    // as the one printed.
    EXPECT_EQ(back.item(1)->datastr, QStringLiteral(" 250 300"));
    EXPECT_FALSE(back.item(1)->isAlfaNum);
    EXPECT_EQ(back.item(2)->nr, 991); // end-of-file variables carry no type
    EXPECT_EQ(back.item(2)->typ, 0);
    EXPECT_EQ(back.item(2)->datastr, QStringLiteral("0"));

    QString cr = QStringLiteral("\r1 2 x");
    EXPECT_EQ(tStanfordVar(cr).nr, 0);
    // The number 1 is readable but the type isn't, and then the whole variable is left blank:
    // number 0, type 0 and no data.
    QString bad = QStringLiteral("1 x 3");
    tStanfordVar b(bad);
    EXPECT_EQ(b.nr, 0);
    EXPECT_EQ(b.typ, 0);
    EXPECT_TRUE(b.datastr.isEmpty());
}

TEST(StanfordFile, PrintToFileFailsWithoutLeavingAFile)
{
    QTemporaryDir dir;
    tStanfordFile f;
    f.addStanfordVar(1, 2, QStringLiteral("\nINV"), true);
    // The folder "missing" is never created, so the file can't be opened for writing.
    const QString path = dir.filePath(QStringLiteral("missing/a.inv"));
    EXPECT_THROW(f.printToFile(path), ERunError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(InvObject, HeightIndexFollowsTheEntryCountsOfEachStem)
{
    tinvobj inv;
    // Variable 654 holds the number of entries for each stem, and 655 holds the entries of all
    // stems in one run. Stem 2 therefore starts after 1 + 0 entries, at index 1.
    inv.addStanfordVar(654, 1, QStringLiteral(" 1 0 2 1"), false);
    inv.addStanfordVar(655, 1, QStringLiteral(" 50 40 50 50"), false);
    // GetHeightIndex works on the value lists, so they have to be built before the first look-up.
    inv.MakeAllDataLists();
    EXPECT_EQ(inv.GetHeightIndex(0), 0);
    EXPECT_EQ(inv.GetHeightIndex(1), -1); // no entries
    EXPECT_EQ(inv.GetHeightIndex(2), 2);  // entries 1..2: 40, 50
    EXPECT_EQ(inv.GetHeightIndex(3), 3);
    // There are four stems, 0 to 3; an index past them gives -1, the same answer as for a stem
    // without entries.
    EXPECT_EQ(inv.GetHeightIndex(4), -1);
}

} // namespace
