// The export base name and the string-grid routines: copy as tab-separated
// text, clearing a block, sorting by one column.
#include "core/StemlyxChild.h"
#include "core/StrGrdFunctions.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <vector>

using namespace stemlyx;

namespace {

// A grid of the given rows, every row as wide as the first.
void Fill(TStringGrid& grid, const std::vector<QStringList>& rows)
{
    // Both counts are set before any text, so the grid has a place for each cell. There must be at
    // least one row, since front() on an empty vector is undefined.
    grid.setRowCount(static_cast<int>(rows.size()));
    grid.setColCount(static_cast<int>(rows.front().size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        grid.setRowTexts(r, rows[static_cast<size_t>(r)]);
}

// Reads the whole grid back, header row included, so one comparison shows both the cells that
// should have changed and those that should not.
std::vector<QStringList> Rows(const TStringGrid& grid)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.push_back(grid.rowTexts(r));
    return rows;
}

// ---- export base name ------------------------------------------------------

TEST(ExportBaseName, Cases)
{
    // Characters 19 to 60 of a "gpx" name whose first "." is its 58th
    // character give way to "___".
    const QString head = QStringLiteral("gpx_2021_03_09_SDC");                      // characters 1 to 18
    const QString middle = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABC"); // 19 to 57
    // The two lengths fix the position the rule depends on: 18 + 39 = 57 characters, so the "."
    // that follows is the 58th. If either literal changes length, the cases below test something
    // else.
    ASSERT_EQ(head.size(), 18);
    ASSERT_EQ(middle.size(), 39);
    // Characters 58 to 60 are ".xy", the end of the part replaced. "Öst ra" begins at character 61
    // and survives as "ost_ra".
    const QString tagged = head + middle + QStringLiteral(".xyÖst ra");

    struct Case {
        QString name;
        QString base;
    };
    // Å and Ä become "a" and Ö becomes "o", in lower case even where the letter was a capital. A
    // space and a "." each give their own "_", so "Ärla. x" ends as "arla__x" with two.
    const std::vector<Case> cases{
        {QStringLiteral("Skördeområde Östra.2021"), QStringLiteral("Skordeomrade_ostra_2021")},
        {QStringLiteral("ÅÄÖåäö"), QStringLiteral("aaoaao")},
        {QStringLiteral("Gran Ärla. x"), QStringLiteral("Gran_arla__x")},
        {QStringLiteral("HPR_V0201"), QStringLiteral("HPR_V0201")},
        {tagged, head + QStringLiteral("___ost_ra")},
        // The first "." at character 57 or 59: only the replacements.
        {head + middle.left(38) + QStringLiteral(".rest"), head + middle.left(38) + QStringLiteral("_rest")},
        {head + middle + QStringLiteral("x.rest"), head + middle + QStringLiteral("x_rest")},
        // The same length without "gpx" in front.
        {QStringLiteral("GPX") + tagged.mid(3), QStringLiteral("GPX") + head.mid(3) + middle + QStringLiteral("_xyost_ra")},
        {QString(), QString()},
    };
    TChildForm form;
    for (const Case& c : cases)
        EXPECT_EQ(form.MakeExportBaseName(c.name), c.base) << c.name.toStdString();
}

// ---- copy --------------------------------------------------------------------

TEST(StrGrdCopy, TabSeparatedRowsWithCrLf)
{
    TStringGrid grid;
    Fill(grid, {{"a", "b", "c"}, {"1", "2", "3"}});
    const QString expected = QStringLiteral("a\tb\tc\r\n1\t2\t3\r\n");
    // No cell here holds a decimal separator, so the flag makes no difference. The last row ends
    // in CR LF like the others.
    EXPECT_EQ(GridToTabText(grid, false), expected);
    EXPECT_EQ(GridToTabText(grid, true), expected);

    // A different text goes in first, so the check below cannot pass on what the clipboard already
    // held.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    CopyGridToClipboard(grid, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    // Empty cells keep their tabs.
    Fill(grid, {{"", "x", ""}});
    EXPECT_EQ(GridToTabText(grid, false), QStringLiteral("\tx\t\r\n"));
}

TEST(StrGrdCopy, DecimalSeparatorsOfCellsBeginningWithADigit)
{
    struct Case {
        const char* cell;
        bool toComma;
        const char* copied;
    };
    // Only the first character decides: "-0.5" and ".5" stay as they are. Once a cell qualifies,
    // all its separators change, not just the first, so "1.234.5" gives "1,234,5" and "9x,y.z"
    // gives "9x,y,z".
    const std::vector<Case> cases{
        {"12.5", true, "12,5"},      {"-0.5", true, "-0.5"},      {"ca 1.5", true, "ca 1.5"},
        {".5", true, ".5"},          {"1.234.5", true, "1,234,5"}, {"12,5", true, "12,5"},
        {"12,5", false, "12.5"},     {"12.5", false, "12.5"},     {"-1,5", false, "-1,5"},
        {"0,5 m3", false, "0.5 m3"}, {"9x,y.z", true, "9x,y,z"},  {"", true, ""},
    };
    TStringGrid grid;
    for (const Case& c : cases) {
        // The row begins with a letter, yet its second cell is converted: the test for a digit is
        // made per cell, not per line.
        Fill(grid, {{"Head", QString::fromUtf8(c.cell)}});
        EXPECT_EQ(GridToTabText(grid, c.toComma), QStringLiteral("Head\t") + QString::fromUtf8(c.copied) + "\r\n")
            << c.cell << (c.toComma ? " to comma" : " to point");
    }
}

// ---- clear ---------------------------------------------------------------------

TEST(StrGrdClear, EmptiesTheBlockOnly)
{
    TStringGrid grid;
    const std::vector<QStringList> rows{{"h0", "h1", "h2"}, {"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}};
    Fill(grid, rows);

    // The arguments are first column, first row, last column, last row, both ends included: here
    // columns 1 to 2 of rows 1 to 2.
    ClearGridCells(grid, 1, 1, 2, 2);
    EXPECT_EQ(Rows(grid), std::vector<QStringList>({{"h0", "h1", "h2"}, {"a", "", ""}, {"d", "", ""}, {"g", "h", "i"}}));

    Fill(grid, rows);
    // A block whose end lies before its start is empty: columns 2 to 1 here, rows 3 to 2 in the
    // next call. Neither clears a cell.
    ClearGridCells(grid, 2, 1, 1, 3);
    ClearGridCells(grid, 0, 3, 2, 2);
    EXPECT_EQ(Rows(grid), rows);

    // The tracking tab's use: columns 0 to 4, rows 1 to the last.
    ClearGridCells(grid, 0, 1, 4, grid.rowCount() - 1);
    // The grid has only columns 0 to 2, so a block reaching to column 4 must stop at the last one.
    EXPECT_EQ(Rows(grid), std::vector<QStringList>({{"h0", "h1", "h2"}, {"", "", ""}, {"", "", ""}, {"", "", ""}}));
}

// ---- sort ------------------------------------------------------------------------

TEST(StrGrdSort, AscendingAndDescending)
{
    const std::vector<QStringList> rows{{"Key", "Value"}, {"b", "2"}, {"a", "1"}, {"", "none"}};
    struct Case {
        bool ascending;
        std::vector<QStringList> sorted;
    };
    // The row with an empty key is last in both directions; it does not move to the front when the
    // order is ascending.
    const std::vector<Case> cases{
        {true, {{"Key", "Value"}, {"a", "1"}, {"b", "2"}, {"", "none"}}},
        {false, {{"Key", "Value"}, {"b", "2"}, {"a", "1"}, {"", "none"}}},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so the descending sort starts from the original rows and not
        // from the ascending result.
        TStringGrid grid;
        Fill(grid, rows);
        SortGridByColumn(grid, 0, c.ascending);
        EXPECT_EQ(Rows(grid), c.sorted) << (c.ascending ? "ascending" : "descending");
    }
}

TEST(StrGrdSort, CaseIgnoredTiesByTheRestOfTheRow)
{
    TStringGrid grid;
    Fill(grid, {{"File", "Key"}, {"x", "Beta"}, {"z", "alpha"}, {"y", "ALPHA"}, {"w", "gamma"}});
    SortGridByColumn(grid, 1, true);
    // Equal keys (case ignored) are ordered by the whole entry text, which
    // carries the key first: "ALPHA" and "alpha" compare equal, so the rest
    // of the row (y before z) decides.
    const std::vector<QStringList> ascending{{"File", "Key"}, {"y", "ALPHA"}, {"z", "alpha"}, {"x", "Beta"}, {"w", "gamma"}};
    EXPECT_EQ(Rows(grid), ascending);
    // Sorting the already sorted grid downwards gives the exact reverse, ties included: z now
    // comes before y, because the text decides and not the earlier position.
    SortGridByColumn(grid, 1, false);
    EXPECT_EQ(Rows(grid), std::vector<QStringList>({ascending[0], ascending[4], ascending[3], ascending[2], ascending[1]}));
}

TEST(StrGrdSort, KeysAndCellsAreRestoredWhole)
{
    TStringGrid grid;
    // The "@" and the line break inside cells must not be taken for boundaries between key, cells
    // or rows, or the cells would come back cut.
    Fill(grid, {{"Key", "Text"}, {"c@d", "two\r\nlines"}, {"a@b", "x@y"}});
    SortGridByColumn(grid, 0, true);
    EXPECT_EQ(Rows(grid), std::vector<QStringList>({{"Key", "Text"}, {"a@b", "x@y"}, {"c@d", "two\r\nlines"}}));
}

TEST(StrGrdSort, RowsWithoutKeyStayAfterTheSortedRows)
{
    TStringGrid grid;
    // The two rows without a key also keep their order among themselves.
    Fill(grid, {{"Key", "Value"}, {"b", "2"}, {"", "first empty"}, {"a", "1"}, {"", "second empty"}, {"c", "3"}});
    SortGridByColumn(grid, 0, true);
    EXPECT_EQ(Rows(grid), std::vector<QStringList>({{"Key", "Value"},
                                                    {"a", "1"},
                                                    {"b", "2"},
                                                    {"c", "3"},
                                                    {"", "first empty"},
                                                    {"", "second empty"}}));

    // A column outside the grid and a grid of the header alone change nothing.
    const auto before = Rows(grid);
    SortGridByColumn(grid, 5, true);
    SortGridByColumn(grid, -1, false);
    EXPECT_EQ(Rows(grid), before);
    TStringGrid header;
    Fill(header, {{"only", "header"}});
    SortGridByColumn(header, 0, true);
    EXPECT_EQ(Rows(header), std::vector<QStringList>({{"only", "header"}}));
}

TEST(StrGrdSort, DescendingComparison)
{
    const QStringList list{"a@1", "B@2", "b@2", "c@3"};
    // Positive means the first entry belongs after the second: "a" follows "B" when descending.
    // "B@2" and "b@2" give 0, as case is ignored.
    EXPECT_GT(CompareRowKeysDesc(list, 0, 1), 0);
    EXPECT_LT(CompareRowKeysDesc(list, 3, 0), 0);
    EXPECT_EQ(CompareRowKeysDesc(list, 1, 2), 0);
    EXPECT_EQ(CompareRowKeysDesc(list, 2, 2), 0);
    // An index outside the list counts as the empty text.
    EXPECT_LT(CompareRowKeysDesc(list, 0, 9), 0);
    EXPECT_EQ(CompareRowKeysDesc(list, -1, 9), 0);
}

} // namespace
