#pragma once
// Free routines on string grids: copy to the clipboard as tab-separated
// text, empty a block of cells, sort the rows by one column.
#include <QString>
#include <QStringList>

namespace stemlyx {

class TStringGrid;

// The grid as tab-separated text, each row followed by CR LF, header rows
// included. In a cell that begins with a digit the decimal separators are
// swapped: "." becomes "," with toComma, "," becomes "." without it.
QString GridToTabText(const TStringGrid& grid, bool toComma);
// Replaces the clipboard's text with GridToTabText.
void CopyGridToClipboard(const TStringGrid& grid, bool toComma);

// Empties the cells of the block, bounds included; an empty block changes
// nothing.
void ClearGridCells(TStringGrid& grid, int firstCol, int firstRow, int lastCol, int lastRow);

// Sorts rows 1.. by the text of column col (case ignored, in the order of
// the user's locale); rows with equal keys are ordered by the rest of their
// text. Row 0 stays. Rows whose key is empty keep their order after the
// sorted rows.
void SortGridByColumn(TStringGrid& grid, int col, bool ascending);

// The descending comparison of two sort entries of list: the negated
// locale-aware, case-insensitive comparison. An index outside the list
// counts as the empty text.
int CompareRowKeysDesc(const QStringList& list, int index1, int index2);

} // namespace stemlyx
