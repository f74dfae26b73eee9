#include "widgets/StringGridModel.h"

#include <QMetaObject>

#include <algorithm>

namespace stemlyx {

TStringGridModel::TStringGridModel(QObject* parent) : TStringGridModel(1, 1, parent) {}

TStringGridModel::TStringGridModel(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent), table_(std::max(1, colCount), std::max(1, rowCount))
{
}

void TStringGridModel::touch(int col, int row)
{
    // Only visible cells concern views.
    if (col < 0 || row < 0 || col >= colCount() || row >= rowCount())
        return;
    if (dirtyCol1_ < 0) {
        dirtyCol0_ = dirtyCol1_ = col;
        dirtyRow0_ = dirtyRow1_ = row;
    } else {
        dirtyCol0_ = std::min(dirtyCol0_, col);
        dirtyCol1_ = std::max(dirtyCol1_, col);
        dirtyRow0_ = std::min(dirtyRow0_, row);
        dirtyRow1_ = std::max(dirtyRow1_, row);
    }
    if (!flushPosted_) {
        flushPosted_ = true;
        QMetaObject::invokeMethod(this, &TStringGridModel::flushChanges, Qt::QueuedConnection);
    }
}

void TStringGridModel::touchBlock(int firstCol, int firstRow, int lastCol, int lastRow)
{
    firstCol = std::max(0, firstCol);
    firstRow = std::max(0, firstRow);
    lastCol = std::min(lastCol, colCount() - 1);
    lastRow = std::min(lastRow, rowCount() - 1);
    if (lastCol < firstCol || lastRow < firstRow)
        return;
    touch(firstCol, firstRow);
    touch(lastCol, lastRow);
}

void TStringGridModel::flushChanges()
{
    flushPosted_ = false;
    if (dirtyCol1_ < 0)
        return;
    const int c0 = dirtyCol0_, r0 = dirtyRow0_;
    const int c1 = std::min(dirtyCol1_, colCount() - 1), r1 = std::min(dirtyRow1_, rowCount() - 1);
    dirtyCol1_ = dirtyRow1_ = -1;
    if (c1 >= c0 && r1 >= r0)
        emit dataChanged(index(r0, c0), index(r1, c1), {Qt::DisplayRole, Qt::EditRole});
}

void TStringGridModel::emitAllChanged()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, colCount() - 1));
}

void TStringGridModel::setCell(int col, int row, const QString& text)
{
    table_.setCell(col, row, text);
    touch(col, row);
}

void TStringGridModel::setCellLatin1(int col, int row, std::string_view text)
{
    table_.setCellLatin1(col, row, text);
    touch(col, row);
}

void TStringGridModel::setColCount(int count)
{
    count = std::max(1, count);
    const int old = colCount();
    if (count == old)
        return;
    if (count <= fixedCols_) {
        fixedCols_ = count - 1;
        emit fixedCountsChanged();
    }
    if (count > old) {
        beginInsertColumns(QModelIndex(), old, count - 1);
        table_.setColCount(count);
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), count, old - 1);
        table_.setColCount(count);
        endRemoveColumns();
    }
}

void TStringGridModel::setRowCount(int count)
{
    count = std::max(1, count);
    const int old = rowCount();
    if (count == old)
        return;
    if (count <= fixedRows_) {
        fixedRows_ = count - 1;
        emit fixedCountsChanged();
    }
    if (count > old) {
        beginInsertRows(QModelIndex(), old, count - 1);
        table_.setRowCount(count);
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), count, old - 1);
        table_.setRowCount(count);
        endRemoveRows();
    }
}

void TStringGridModel::setFixedCols(int count)
{
    const int clamped = std::clamp(count, 0, colCount() - 1);
    if (clamped != count)
        qWarning("TStringGridModel: fixed column count %d clamped to %d", count, clamped);
    if (clamped == fixedCols_)
        return;
    fixedCols_ = clamped;
    emit fixedCountsChanged();
    emitAllChanged(); // flags changed
}

void TStringGridModel::setFixedRows(int count)
{
    const int clamped = std::clamp(count, 0, rowCount() - 1);
    if (clamped != count)
        qWarning("TStringGridModel: fixed row count %d clamped to %d", count, clamped);
    if (clamped == fixedRows_)
        return;
    fixedRows_ = clamped;
    emit fixedCountsChanged();
    emitAllChanged();
}

void TStringGridModel::setEditable(bool on)
{
    if (editable_ == on)
        return;
    editable_ = on;
    emitAllChanged();
}

void TStringGridModel::setRowTexts(int row, const QStringList& texts)
{
    table_.setRowTexts(row, texts);
    touchBlock(0, row, colCount() - 1, row);
}

void TStringGridModel::setColTexts(int col, const QStringList& texts)
{
    table_.setColTexts(col, texts);
    touchBlock(col, 0, col, rowCount() - 1);
}

void TStringGridModel::clearCol(int col)
{
    table_.clearCol(col);
    touchBlock(col, 0, col, rowCount() - 1);
}

void TStringGridModel::clearRow(int row)
{
    table_.clearRow(row);
    touchBlock(0, row, colCount() - 1, row);
}

void TStringGridModel::clearCells(int firstCol, int firstRow, int lastCol, int lastRow)
{
    table_.clearCells(firstCol, firstRow, lastCol, lastRow);
    touchBlock(firstCol, firstRow, lastCol, lastRow);
}

void TStringGridModel::clearAll()
{
    table_.clearAll();
    touchBlock(0, 0, colCount() - 1, rowCount() - 1);
}

void TStringGridModel::setTable(const TStringTable& table)
{
    beginResetModel();
    table_ = table;
    table_.setColCount(std::max(1, table.colCount()));
    table_.setRowCount(std::max(1, table.rowCount()));
    fixedCols_ = std::min(fixedCols_, colCount() - 1);
    fixedRows_ = std::min(fixedRows_, rowCount() - 1);
    dirtyCol1_ = dirtyRow1_ = -1;
    endResetModel();
    emit fixedCountsChanged();
}

int TStringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.rowCount();
}

int TStringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.colCount();
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return table_.cell(index.column(), index.row());
}

bool TStringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || isFixed(index.column(), index.row()))
        return false;
    const QString text = value.toString();
    table_.setCell(index.column(), index.row(), text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit cellEdited(index.column(), index.row(), text);
    return true;
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isFixed(index.column(), index.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace stemlyx
