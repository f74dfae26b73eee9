#pragma once
// A grid of text cells over a TStringGridModel, with the rules of the string
// grids the analysis windows are written for:
// - cells are addressed (col, row); fixed rows and columns are ordinary
//   cells with text, painted on the fixed colour, and stay in place while
//   the other cells scroll; they cannot be selected or edited;
// - defaults: 5 x 5 cells, 1 fixed column, 1 fixed row, column width 64,
//   row height 24;
// - widths and heights exclude the 1-pixel grid line; setting the default
//   width (height) resets every column width (row height); a width or
//   height below 0 hides the column or row;
// - counts keep the texts beyond them (see TStringGridModel).
//
// Colouring: onCellStyle may change the background, text colour, font and
// alignment of any cell before it is drawn; onDrawCell paints over a cell
// after the default drawing (or alone, with setDefaultDrawing(false)).
// Every cell, fixed or not, passes through both.
#include "widgets/StringGridModel.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace stemlyx {

class TPopupMenu;

struct TCellStyle {
    QColor background;
    QColor textColor;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct TGridDrawState {
    bool fixed = false;
    bool selected = false;
    bool focused = false;
};

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    TStringGridModel& gridModel() noexcept { return *model_; }
    const TStringGridModel& gridModel() const noexcept { return *model_; }

    // Cells.
    QString cell(int col, int row) const { return model_->cell(col, row); }
    void setCell(int col, int row, const QString& text) { model_->setCell(col, row, text); }
    void setCellLatin1(int col, int row, std::string_view text) { model_->setCellLatin1(col, row, text); }
    QStringList rowTexts(int row) const { return model_->rowTexts(row); }
    QStringList colTexts(int col) const { return model_->colTexts(col); }
    void setRowTexts(int row, const QStringList& texts) { model_->setRowTexts(row, texts); }
    void setColTexts(int col, const QStringList& texts) { model_->setColTexts(col, texts); }
    void clearCol(int col) { model_->clearCol(col); }
    void clearRow(int row) { model_->clearRow(row); }
    void clearCells(int firstCol, int firstRow, int lastCol, int lastRow)
    {
        model_->clearCells(firstCol, firstRow, lastCol, lastRow);
    }
    void clearAll() { model_->clearAll(); }

    // Size.
    int colCount() const noexcept { return model_->colCount(); }
    int rowCount() const noexcept { return model_->rowCount(); }
    void setColCount(int count) { model_->setColCount(count); }
    void setRowCount(int count) { model_->setRowCount(count); }
    int fixedCols() const noexcept { return model_->fixedCols(); }
    int fixedRows() const noexcept { return model_->fixedRows(); }
    void setFixedCols(int count) { model_->setFixedCols(count); }
    void setFixedRows(int count) { model_->setFixedRows(count); }

    // Geometry in pixels.
    int defaultColWidth() const noexcept { return defaultColWidth_; }
    void setDefaultColWidth(int width);
    int colWidths(int col) const;
    void setColWidths(int col, int width);
    int defaultRowHeight() const noexcept { return defaultRowHeight_; }
    // Fixes the height so that every row shows, with room for the horizontal
    // scroll bar.
    void fitHeightToRows();
    // Keeps the grid at the size of its content from now on: as wide as all
    // its columns, and as high as all its rows while it has fewer than
    // maxRows of them (else maxRows rows high, scrolling). 0 turns it off.
    void setFitToContent(int maxRows);
    int fitToContentRows() const noexcept { return fitRows_; }
    void setDefaultRowHeight(int height);
    int rowHeights(int row) const;
    void setRowHeights(int row, int height);
    // The width a column is shown with: its set width, widened to its
    // widest text in the grid's font (widths are minimums; no text is cut).
    int shownColWidth(int col) const;
    // Measures the columns' texts now (done by itself after every change).
    void fitColumns();
    // Pixels all columns take, with the frame: the width that shows every
    // column without scrolling.
    int contentWidth() const;
    // Pixels a column / row takes including its grid line (0 when hidden).
    int colPitch(int col) const;
    int rowPitch(int row) const;
    int fixedColsExtent() const;
    int fixedRowsExtent() const;

    // Options.
    bool isEditable() const { return model_->isEditable(); }
    void setEditable(bool on);
    bool colSizing() const noexcept { return colSizing_; }
    void setColSizing(bool on);
    bool rowSelect() const noexcept { return rowSelect_; }
    void setRowSelect(bool on);
    bool defaultDrawing() const noexcept { return defaultDrawing_; }
    void setDefaultDrawing(bool on);
    QColor color() const { return color_; }
    void setColor(const QColor& c);
    QColor fixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor& c);

    // The current cell; the first non-fixed cell until one is chosen.
    int currentCol() const;
    int currentRow() const;
    void setCurrentCell(int col, int row);
    // The cell under a point of the grid widget, fixed cells included.
    bool mouseToCell(const QPoint& pos, int& col, int& row) const;

    // Hooks.
    std::function<void(int col, int row, TCellStyle& style)> onCellStyle;
    std::function<void(QPainter& canvas, const QRect& rect, int col, int row, const TGridDrawState& state)>
        onDrawCell;
    // A character typed into the grid or its cell editor; the handler may
    // replace the key or set it to 0 to swallow it.
    std::function<void(QChar& key)> onKeyPress;
    // The user finished editing a cell (the model holds the text).
    std::function<void(int col, int row, const QString& text)> onSetEditText;
    // Right-clicks anywhere on the grid open this menu for the grid.
    void setPopupMenu(TPopupMenu* menu);
    TPopupMenu* popupMenu() const;

    // Paints one cell with its grid line into the rectangle it occupies
    // (its pitch); used for every area of the grid.
    void paintGridCell(QPainter& painter, const QRect& pitchRect, int col, int row, TGridDrawState state) const;
    // Colours the default drawing uses.
    QColor lineColor() const { return QColor(0xD0, 0xD0, 0xD0); }
    QColor fixedLineColor() const { return QColor(0xA0, 0xA0, 0xA0); }

    void keyboardSearch(const QString& search) override;

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TGridDelegate;
    void applyColumn(int col);
    void applyRow(int row);
    void applyFixedAreas();
    void applyAll();
    void refreshFixedAreas();
    void showPopup(const QPoint& globalPos);
    void watchEditor(QWidget* editor);
    void fitColumnRange(int firstCol, int lastCol);
    bool digitsEven();
    int digitsWidth(qsizetype length);
    void applyContentSize();
    void changeEvent(QEvent* event) override;

    TStringGridModel* model_ = nullptr;
    class TFixedHeader* hHeader_ = nullptr;
    class TFixedHeader* vHeader_ = nullptr;
    class TFixedCorner* corner_ = nullptr;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    std::vector<int> colWidths_;
    std::vector<int> textWidths_; // widest text per column, 0 when not measured
    std::map<int, int> rowHeights_; // rows whose height is not the default
    QFont digitsFont_;               // the font digitsChecked_ holds for
    int digitsChecked_ = 0;          // 1: digits even and unkerned, -1: not, 0: unknown
    std::vector<int> digitWidths_;   // width of a text of n digits, -1 unknown
    int appliedFixedCols_ = 0;
    int appliedFixedRows_ = 0;
    bool colSizing_ = false;
    bool rowSelect_ = false;
    bool defaultDrawing_ = true;
    bool syncing_ = false;
    bool inGridKey_ = false;
    int fitRows_ = 0;
    QColor color_ = Qt::white;
    QColor fixedColor_ = QColor(0xF0, 0xF0, 0xF0);
    QPointer<TPopupMenu> popup_;
};

} // namespace stemlyx
