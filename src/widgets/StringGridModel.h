#pragma once
// The data of a string grid: a TStringTable plus the counts of fixed
// (header) rows and columns. This is the truth of a grid: exporters, copy
// routines and tests read it without any widget.
//
// Counts follow the grid rules:
// - colCount and rowCount are at least 1;
// - fixedCols < colCount and fixedRows < rowCount: setting a count at or
//   below the fixed count lowers the fixed count to count - 1; a fixed count
//   that is too large is clamped (with a warning) instead of raising;
// - shrinking keeps the texts beyond the new size (see TStringTable).
//
// Change signals: structure changes (counts) are signalled at once; cell
// writes are collected and signalled as one dataChanged over the changed
// block when control returns to the event loop, so that filling a large grid
// costs no per-cell view work. data() always returns the current text;
// flushChanges() signals pending changes immediately.
#include "widgets/StringTable.h"

#include <QAbstractTableModel>

#include <string_view>

namespace stemlyx {

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TStringGridModel(QObject* parent = nullptr);
    TStringGridModel(int colCount, int rowCount, QObject* parent = nullptr);

    // Grid access.
    QString cell(int col, int row) const { return table_.cell(col, row); }
    void setCell(int col, int row, const QString& text);
    void setCellLatin1(int col, int row, std::string_view text);

    int colCount() const noexcept { return table_.colCount(); }
    int rowCount() const noexcept { return table_.rowCount(); }
    void setColCount(int count);
    void setRowCount(int count);
    int fixedCols() const noexcept { return fixedCols_; }
    int fixedRows() const noexcept { return fixedRows_; }
    void setFixedCols(int count);
    void setFixedRows(int count);
    bool isFixed(int col, int row) const noexcept { return col < fixedCols_ || row < fixedRows_; }

    // Whether the user may edit the non-fixed cells from a view.
    bool isEditable() const noexcept { return editable_; }
    void setEditable(bool on);

    QStringList rowTexts(int row) const { return table_.rowTexts(row); }
    QStringList colTexts(int col) const { return table_.colTexts(col); }
    void setRowTexts(int row, const QStringList& texts);
    void setColTexts(int col, const QStringList& texts);
    void clearCol(int col);
    void clearRow(int row);
    void clearCells(int firstCol, int firstRow, int lastCol, int lastRow);
    // Every text, also beyond the visible size; counts stay.
    void clearAll();

    // Read-only view of the cells; copy it for a cheap snapshot.
    const TStringTable& table() const noexcept { return table_; }
    // Replaces cells and counts (fixed counts are clamped to the new size).
    void setTable(const TStringTable& table);

    void flushChanges();
    // Every column goes with the next signal of the cell changes, as if its
    // first cell had been written.
    void markColumnsChanged() { touchBlock(0, 0, colCount() - 1, 0); }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A fixed count changed (views re-lay out their header area).
    void fixedCountsChanged();
    // A user edit through a view (setData), after the cell holds the text.
    void cellEdited(int col, int row, const QString& text);

private:
    void touch(int col, int row);
    void touchBlock(int firstCol, int firstRow, int lastCol, int lastRow);
    void emitAllChanged();

    TStringTable table_;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    bool editable_ = false;
    bool flushPosted_ = false;
    int dirtyCol0_ = 0, dirtyRow0_ = 0, dirtyCol1_ = -1, dirtyRow1_ = -1;
};

} // namespace stemlyx
