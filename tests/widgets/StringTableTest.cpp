/*
 * Tests the table that stores the grid's texts, mainly where its storage changes form: between 7
 * and 8 characters, between Latin-1 and other characters, and when texts are overwritten or shared
 * between copies. The row and column counts only limit what counts as visible; texts beyond them
 * can be written, read and kept. The memory checks set upper bounds, so a change that keeps the
 * results but allocates for each cell would fail.
 */
#include "widgets/StringTable.h"

#include <gtest/gtest.h>

#include <string>

using stemlyx::TStringTable;

namespace {

// Texts of every storage form: empty, inside the cell (up to 7 Latin-1
// characters), Latin-1 on the heap, UTF-16 on the heap.
const QString kTexts[] = {
    QString(),
    QStringLiteral("1"),
    QStringLiteral("0.12345"),
    QStringLiteral("Östra å"),
    QStringLiteral("12345678"),
    QStringLiteral("Skördeområde Östra 2021"),
    QStringLiteral("m³"),
    QStringLiteral("Δx = 5 m — ca"),
    QString(3000, QLatin1Char('x')),
    QStringLiteral(" "),
    QStringLiteral("a\tb"),
};

} // namespace

TEST(StringTable, EveryStorageFormReadsBackUnchanged)
{
    // One text per row goes into the middle column. Columns 0 and 2 are never written and must
    // stay empty, which shows that no form spills into a neighbouring cell.
    TStringTable t(3, static_cast<int>(std::size(kTexts)));
    int row = 0;
    for (const QString& s : kTexts) {
        t.setCell(1, row, s);
        ++row;
    }
    row = 0;
    for (const QString& s : kTexts) {
        SCOPED_TRACE(s.left(20).toStdString());
        EXPECT_EQ(t.cell(1, row), s);
        EXPECT_EQ(t.cellLength(1, row), s.size());
        EXPECT_EQ(t.isEmpty(1, row), s.isEmpty());
        EXPECT_TRUE(t.cell(0, row).isEmpty());
        EXPECT_TRUE(t.cell(2, row).isEmpty());
        ++row;
    }
}

TEST(StringTable, Latin1FastPathEqualsQStringPath)
{
    // 1234567 is the longest text that fits inside a cell and 12345678 the first that does not, so
    // both writers are compared on each side of that limit.
    const std::string texts[] = {"", "7", "1234567", "12345678", "2021-05-04T10:11:12", "-0.000123"};
    TStringTable a(1, 6), b(1, 6);
    int r = 0;
    for (const auto& s : texts) {
        a.setCellLatin1(0, r, s);
        b.setCell(0, r, QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())));
        ++r;
    }
    for (r = 0; r < 6; ++r) {
        EXPECT_EQ(a.cell(0, r), b.cell(0, r));
        // Comparing with the source as well catches a mistake that both paths share.
        EXPECT_EQ(a.cell(0, r).toStdString(), texts[r]);
    }
}

TEST(StringTable, OverwritingEveryFormReplacesTheText)
{
    TStringTable t(1, 1);
    for (const QString& first : kTexts)
        for (const QString& second : kTexts) {
            // The 11 texts give 121 ordered pairs in one cell, covering each change of form in
            // both directions, such as heap to inside the cell and back.
            t.setCell(0, 0, first);
            t.setCell(0, 0, second);
            ASSERT_EQ(t.cell(0, 0), second) << first.left(10).toStdString();
        }
}

TEST(StringTable, RepeatedOverwritesDoNotGrowWithoutBound)
{
    TStringTable t(2, 100);
    const QString longText = QStringLiteral("a text longer than seven characters");
    // These are 20,000 writes of 36 to 38 characters, about 749,000 bytes if nothing were
    // reclaimed, against a limit of 102,400. The texts are longer than 7 characters, so each one
    // needs heap space.
    for (int round = 0; round < 200; ++round)
        for (int r = 0; r < 100; ++r)
            t.setCell(0, r, longText + QString::number(round));
    for (int r = 0; r < 100; ++r)
        ASSERT_EQ(t.cell(0, r), longText + QStringLiteral("199"));
    // 100 live texts of about 40 characters; the garbage is compacted away.
    EXPECT_LT(t.memoryBytes(), 100u * 1024u);
}

TEST(StringTable, CountsKeepTextsBeyondThem)
{
    TStringTable t(3, 3);
    t.setCell(2, 2, QStringLiteral("corner"));
    t.setRowCount(1);
    t.setColCount(1);
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.colCount(), 1);
    EXPECT_EQ(t.cell(2, 2), QStringLiteral("corner")); // still stored
    t.setRowCount(3);
    t.setColCount(3);
    EXPECT_EQ(t.cell(2, 2), QStringLiteral("corner"));
    // The list has one entry for each visible column, and cells never written appear as empty
    // strings.
    EXPECT_EQ(t.rowTexts(2), (QStringList{QString(), QString(), QStringLiteral("corner")}));
}

TEST(StringTable, CellsOutsideTheSizeAndNegativeIndexes)
{
    TStringTable t(2, 2);
    // A write far outside stores the text without raising the counts. Negative indexes are ignored
    // on writing and read as empty, so callers need no check of their own.
    t.setCell(10, 500, QStringLiteral("far"));
    EXPECT_EQ(t.cell(10, 500), QStringLiteral("far"));
    EXPECT_EQ(t.colCount(), 2);
    EXPECT_EQ(t.rowCount(), 2);
    t.setCell(-1, 0, QStringLiteral("x"));
    t.setCell(0, -1, QStringLiteral("x"));
    EXPECT_TRUE(t.cell(-1, 0).isEmpty());
    EXPECT_TRUE(t.cell(0, -1).isEmpty());
    EXPECT_TRUE(t.cell(99, 99).isEmpty());
    // A negative count becomes 0 here, whereas the grid's model never goes below 1.
    t.setRowCount(-5);
    EXPECT_EQ(t.rowCount(), 0);
}

TEST(StringTable, RowAndColumnTexts)
{
    TStringTable t(3, 4);
    t.setRowTexts(1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("dropped")});
    EXPECT_EQ(t.rowTexts(1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The fourth text exceeds the 3 columns and is discarded, unlike a setCell() beyond the size,
    // which would store it.
    EXPECT_TRUE(t.cell(3, 1).isEmpty());
    t.setRowTexts(1, {QStringLiteral("x")}); // the rest of the row is emptied
    EXPECT_EQ(t.rowTexts(1), (QStringList{QStringLiteral("x"), QString(), QString()}));
    // A list shorter than the column behaves like a short row: the two remaining rows become
    // empty.
    t.setColTexts(2, {QStringLiteral("0"), QStringLiteral("1")});
    EXPECT_EQ(t.colTexts(2), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QString(), QString()}));
}

TEST(StringTable, ClearingRespectsTheVisibleSize)
{
    TStringTable t(3, 3);
    // Fills 4 x 4 cells in a table of size 3 x 3, so row 3 and column 3 hold texts outside the
    // visible part.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t.setCell(c, r, QStringLiteral("text %1/%2").arg(c).arg(r));
    t.clearCol(0); // visible rows only
    EXPECT_TRUE(t.cell(0, 0).isEmpty());
    EXPECT_TRUE(t.cell(0, 2).isEmpty());
    EXPECT_EQ(t.cell(0, 3), QStringLiteral("text 0/3"));
    t.clearRow(1);
    EXPECT_TRUE(t.cell(1, 1).isEmpty());
    EXPECT_TRUE(t.cell(2, 1).isEmpty());
    EXPECT_EQ(t.cell(3, 1), QStringLiteral("text 3/1"));
    // Both corners are included, so the block from (2,2) to (3,3) reaches (3,3). Explicit blocks
    // ignore the visible size, unlike clearCol() and clearRow().
    t.clearCells(2, 2, 3, 3); // a block, also beyond the size
    EXPECT_TRUE(t.cell(3, 3).isEmpty());
    EXPECT_EQ(t.cell(1, 2), QStringLiteral("text 1/2"));
    // The first column, 3, is greater than the last, 2, so nothing is cleared and the corners are
    // not swapped.
    t.clearCells(3, 0, 2, 0); // empty block
    EXPECT_EQ(t.cell(2, 0), QStringLiteral("text 2/0"));
    t.clearAll();
    // Clearing everything includes the texts beyond the size, which would otherwise reappear when
    // the counts are raised.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(t.isEmpty(c, r));
}

TEST(StringTable, CopiesShareUntilWritten)
{
    TStringTable a(2, 1000);
    for (int r = 0; r < 1000; ++r)
        a.setCell(0, r, QStringLiteral("value number %1").arg(r));
    TStringTable b = a;
    // One write changes a shared text and the other uses a column that was empty in both tables.
    // Neither may show up in the original.
    b.setCell(0, 5, QStringLiteral("changed"));
    b.setCell(1, 5, QStringLiteral("new"));
    EXPECT_EQ(a.cell(0, 5), QStringLiteral("value number 5"));
    EXPECT_TRUE(a.cell(1, 5).isEmpty());
    EXPECT_EQ(b.cell(0, 5), QStringLiteral("changed"));
    EXPECT_EQ(b.cell(0, 6), QStringLiteral("value number 6"));
    // Sharing has to hold in the other direction too: emptying the original must not take away the
    // texts the copy still uses.
    a.clearAll();
    EXPECT_EQ(b.cell(0, 999), QStringLiteral("value number 999"));
}

TEST(StringTable, SwapRowsMovesWholeRows)
{
    TStringTable t(2, 3);
    t.setRowTexts(0, {QStringLiteral("h1"), QStringLiteral("h2")});
    t.setRowTexts(2, {QStringLiteral("a longer text here"), QStringLiteral("b")});
    t.swapRows(0, 2);
    EXPECT_EQ(t.rowTexts(0), (QStringList{QStringLiteral("a longer text here"), QStringLiteral("b")}));
    EXPECT_EQ(t.rowTexts(2), (QStringList{QStringLiteral("h1"), QStringLiteral("h2")}));
    // Row 7 is beyond the 3 rows and has no storage yet, so swapping must treat it as a row of
    // empty cells.
    t.swapRows(1, 7); // row 7 was never written
    EXPECT_TRUE(t.rowTexts(1).join(QString()).isEmpty());
}

TEST(StringTable, LargeTableIsCompact)
{
    TStringTable t(30, 100000);
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 100000; ++r)
            t.setCellLatin1(c, r, std::to_string(r % 1000) + "." + std::to_string(c));
    EXPECT_EQ(t.cell(29, 99999), QStringLiteral("999.29"));
    // 3 million short numbers: the 8-byte cells and nothing else.
    EXPECT_LT(t.memoryBytes(), 3'000'000u * 8u + 64u * 1024u);
}
