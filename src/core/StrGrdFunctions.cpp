/*
 * Exports a grid as text for the clipboard, clears blocks of cells and reorders data rows in
 * place. Sorting copies the rows below the header out of the model, sorts a list of indexes by
 * text entries built from them, then writes the rows back. Both sort directions compare through
 * one shared collator, so they agree on which entries are equal.
 */
#include "core/StrGrdFunctions.h"

#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>

#include <algorithm>
#include <numeric>
#include <vector>

namespace stemlyx {

namespace {

const QCollator& RowKeyCollator()
{
    // Built on the first call and reused, so the locale is the one in force at that moment. With
    // numeric mode off, digits compare as text: "10" sorts before "9".
    static const QCollator collator = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

int CompareRowKeys(const QString& a, const QString& b)
{
    const int r = RowKeyCollator().compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool StartsWithDigit(const QString& s)
{
    // Only ASCII 0 to 9 count, so "-1.5" or " 1.5" is exported unchanged.
    return !s.isEmpty() && s.at(0) >= QLatin1Char('0') && s.at(0) <= QLatin1Char('9');
}

} // namespace

QString GridToTabText(const TStringGrid& grid, bool toComma)
{
    const TStringGridModel& m = grid.gridModel();
    QString text;
    for (int r = 0; r < m.rowCount(); ++r) {
        for (int c = 0; c < m.colCount(); ++c) {
            QString cell = m.cell(c, r);
            if (StartsWithDigit(cell)) {
                if (toComma)
                    cell.replace(QLatin1Char('.'), QLatin1Char(','));
                else
                    cell.replace(QLatin1Char(','), QLatin1Char('.'));
            }
            if (c > 0)
                text += QLatin1Char('\t');
            text += cell;
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

void CopyGridToClipboard(const TStringGrid& grid, bool toComma)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(GridToTabText(grid, toComma));
}

void ClearGridCells(TStringGrid& grid, int firstCol, int firstRow, int lastCol, int lastRow)
{
    if (lastCol < firstCol || lastRow < firstRow)
        return;
    grid.clearCells(firstCol, firstRow, lastCol, lastRow);
}

int CompareRowKeysDesc(const QStringList& list, int index1, int index2)
{
    return -CompareRowKeys(list.value(index1), list.value(index2));
}

void SortGridByColumn(TStringGrid& grid, int col, bool ascending)
{
    TStringGridModel& m = grid.gridModel();
    if (col < 0 || col >= m.colCount())
        return;

    // Sort entries: the key, "@", then the row's cells each followed by a
    // line break. The cells themselves are kept apart, so that neither an
    // "@" in the key nor a line break in a cell can change them.
    QStringList entries;
    std::vector<QStringList> cells;
    std::vector<QStringList> unkeyed;
    for (int r = 1; r < m.rowCount(); ++r) {
        QStringList row = m.rowTexts(r);
        const QString key = m.cell(col, r);
        // Set aside here because an empty key would otherwise come first in ascending order.
        if (key.isEmpty()) {
            unkeyed.push_back(std::move(row));
            continue;
        }
        // Key "b" in a row "1", "b" gives "b@1\r\nb\r\n".
        QString entry = key + QLatin1Char('@');
        for (const QString& c : row)
            entry += c + QLatin1String("\r\n");
        entries << entry;
        // Pushed in step with entries, so one index serves both lists.
        cells.push_back(std::move(row));
    }

    std::vector<int> order(static_cast<std::size_t>(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so entries the collator finds equal keep their current order in either direction.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? CompareRowKeys(entries[a], entries[b]) < 0 : CompareRowKeysDesc(entries, a, b) < 0;
    });

    // Runs on through both loops, so each row from 1 is rewritten exactly once.
    int row = 1;
    for (int i : order)
        m.setRowTexts(row++, cells[static_cast<std::size_t>(i)]);
    for (const QStringList& rest : unkeyed)
        m.setRowTexts(row++, rest);
}

} // namespace stemlyx
