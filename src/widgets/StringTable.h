#pragma once
// The cells of a string grid as a plain value: columns of compact text cells.
//
// Grid semantics:
// - colCount/rowCount are the visible size. Shrinking it keeps the texts
//   beyond it; growing it again shows them again.
// - A cell outside the visible size can be written and read; reading a cell
//   that was never written gives the empty text. Negative indexes read as
//   empty and are ignored on write.
//
// Storage: 8 bytes per cell; texts of up to 7 Latin-1 characters live inside
// the cell, longer ones in a per-column text heap (Latin-1 when possible,
// UTF-16 otherwise). Columns are implicitly shared: copying a table is cheap
// and a copy detaches a column only when it is written.
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace stemlyx {

class TStringTable {
public:
    TStringTable() = default;
    TStringTable(int colCount, int rowCount);

    int colCount() const noexcept { return colCount_; }
    int rowCount() const noexcept { return rowCount_; }
    // Negative counts count as 0.
    void setColCount(int count);
    void setRowCount(int count);

    QString cell(int col, int row) const;
    bool isEmpty(int col, int row) const noexcept;
    // Length of the cell's text in UTF-16 units.
    int cellLength(int col, int row) const noexcept;
    void setCell(int col, int row, const QString& text);
    // Fast path for texts known to be Latin-1 (numbers, keys).
    void setCellLatin1(int col, int row, std::string_view text);

    // Cells 0..colCount-1 of a row, 0..rowCount-1 of a column.
    QStringList rowTexts(int row) const;
    QStringList colTexts(int col) const;
    // Sets the row's cells from the list; cells of the visible width after
    // the list are emptied, list items beyond it are dropped.
    void setRowTexts(int row, const QStringList& texts);
    void setColTexts(int col, const QStringList& texts);

    // Empty the visible cells of one column or row.
    void clearCol(int col);
    void clearRow(int row);
    // Empty every cell of the block, bounds included; an empty block does
    // nothing. Cells outside the visible size are emptied too.
    void clearCells(int firstCol, int firstRow, int lastCol, int lastRow);
    // Forget every text, also those beyond the visible size.
    void clearAll();

    // Swap two rows / columns over the whole stored extent.
    void swapRows(int a, int b);

    // Bytes held by the cells and text heaps (what this table keeps alive).
    std::size_t memoryBytes() const noexcept;

private:
    struct Column : QSharedData {
        std::vector<std::uint64_t> cells;
        std::vector<char> heap;
        std::size_t garbage = 0;
    };

    using Cell = std::uint64_t;
    static QString decode(const Column& col, Cell cell);
    static int length(Cell cell) noexcept;
    Column* writableColumn(int col, int row);
    static void store(Column& col, int row, const char16_t* utf16, const char* latin1, std::size_t len);
    static void release(Column& col, Cell cell) noexcept;
    static void compact(Column& col);

    std::vector<QSharedDataPointer<Column>> cols_;
    int colCount_ = 0;
    int rowCount_ = 0;
};

} // namespace stemlyx
