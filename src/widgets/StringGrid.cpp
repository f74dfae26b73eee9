/*
 * Shows a table whose fixed rows and columns stay in place because the view's own headers paint
 * them, with a small widget where the two cross. The sections of fixed cells are hidden in the
 * body, and both areas draw through paintGridCell, so they look alike. Column widths and row
 * heights are stored in the grid and pushed into the headers by applyColumn and applyRow, while
 * `syncing_` keeps the headers' echo from being stored as a user's change. Model signals start the
 * measuring of texts and the refresh of the fixed areas. Keys and right-clicks of child widgets
 * come in through the event filter.
 */
#include "widgets/StringGrid.h"

#include "widgets/Messages.h"
#include "widgets/PopupMenu.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace stemlyx {

// Fixed rows (horizontal header, one section per column) and fixed columns
// (vertical header, one section per row). The headers scroll with the cells
// and carry the column widths and row heights of the non-fixed cells.
class TFixedHeader : public QHeaderView {
public:
    TFixedHeader(Qt::Orientation o, TStringGrid* grid) : QHeaderView(o, grid), grid_(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionsMovable(false);
        // The default minimum depends on style and font; zero lets a column be narrower than that.
        setMinimumSectionSize(0);
        setSectionResizeMode(QHeaderView::Fixed);
        setFrameShape(QFrame::NoFrame);
    }

    // Just the thickness is given, as the sum of the fixed pitches. The table sets the length, and
    // it has to ask again through refreshFixedAreas when a fixed pitch changes.
    QSize sizeHint() const override
    {
        if (orientation() == Qt::Horizontal)
            return QSize(0, grid_->fixedRowsExtent());
        return QSize(grid_->fixedColsExtent(), 0);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(viewport());
        // The strip beyond the last section has no cells, so it gets the grid's colour here.
        p.fillRect(e->rect(), grid_->color());
        const int n = count();
        if (n == 0)
            return;
        const bool hor = orientation() == Qt::Horizontal;
        const int from = hor ? e->rect().left() : e->rect().top();
        const int to = hor ? e->rect().right() : e->rect().bottom();
        int v0 = visualIndexAt(from);
        int v1 = visualIndexAt(to);
        // visualIndexAt gives -1 past the last section. A strip that reaches beyond the cells is
        // thus painted up to the last section, and one that lies wholly beyond them goes through
        // all sections, which costs time but draws nothing wrong.
        if (v0 < 0)
            v0 = 0;
        if (v1 < 0)
            v1 = n - 1;
        for (int v = v0; v <= v1; ++v) {
            const int logical = logicalIndex(v);
            if (isSectionHidden(logical))
                continue;
            const int pos = sectionViewportPosition(logical);
            const int size = sectionSize(logical);
            const QRect r = hor ? QRect(pos, 0, size, height()) : QRect(0, pos, width(), size);
            paintSection(&p, r, logical);
        }
    }

    // One section holds several cells: a column's section is split downwards into the fixed rows,
    // a row's section sideways into the fixed columns. Two fixed rows of height 24 have a pitch of
    // 25 each and are painted at y 0 and 25. A hidden one has pitch 0, so it is skipped and takes
    // no room.
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        TGridDrawState fixed;
        fixed.fixed = true;
        if (orientation() == Qt::Horizontal) {
            int y = 0;
            for (int r = 0; r < grid_->fixedRows(); ++r) {
                const int h = grid_->rowPitch(r);
                if (h > 0)
                    grid_->paintGridCell(*p, QRect(rect.x(), y, rect.width(), h), logical, r, fixed);
                y += h;
            }
        } else {
            int x = 0;
            for (int c = 0; c < grid_->fixedCols(); ++c) {
                const int w = grid_->colPitch(c);
                if (w > 0)
                    grid_->paintGridCell(*p, QRect(x, rect.y(), w, rect.height()), c, logical, fixed);
                x += w;
            }
        }
    }

    QSize sectionSizeFromContents(int logical) const override
    {
        const QFontMetrics fm(grid_->font());
        if (orientation() == Qt::Horizontal) {
            int w = 0;
            for (int r = 0; r < grid_->fixedRows(); ++r)
                w = std::max(w, fm.horizontalAdvance(grid_->cell(logical, r)));
            // paintGridCell takes 5 pixels from the pitch, 2 on each side of the text and 1 for
            // the grid line, so 6 leaves one to spare.
            return QSize(w + 6, grid_->fixedRowsExtent());
        }
        return QSize(grid_->fixedColsExtent(), grid_->rowPitch(logical));
    }

private:
    TStringGrid* grid_;
};

// The cells that are both in a fixed row and a fixed column.
class TFixedCorner : public QWidget {
public:
    explicit TFixedCorner(TStringGrid* grid) : QWidget(grid), grid_(grid) {}

protected:
    // Steps through the same pitches as the headers do, so the grid lines of the corner meet
    // theirs.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), grid_->color());
        TGridDrawState fixed;
        fixed.fixed = true;
        int y = 0;
        for (int r = 0; r < grid_->fixedRows(); ++r) {
            const int h = grid_->rowPitch(r);
            int x = 0;
            for (int c = 0; c < grid_->fixedCols(); ++c) {
                const int w = grid_->colPitch(c);
                if (w > 0 && h > 0)
                    grid_->paintGridCell(p, QRect(x, y, w, h), c, r, fixed);
                x += w;
            }
            y += h;
        }
    }

private:
    TStringGrid* grid_;
};

// Sends the body cells to the grid's paintGridCell, which the fixed areas use too, and reports new
// editors to the grid, so that its key hook also sees what is typed into them.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TGridDrawState st;
        st.fixed = grid_->gridModel().isFixed(index.column(), index.row());
        st.selected = (option.state & QStyle::State_Selected) != 0;
        st.focused = (option.state & QStyle::State_HasFocus) != 0;
        grid_->paintGridCell(*painter, option.rect, index.column(), index.row(), st);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics fm(option.font);
        return QSize(fm.horizontalAdvance(grid_->cell(index.column(), index.row())) + 6,
                     grid_->rowPitch(index.row()));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        grid_->watchEditor(editor);
        return editor;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        // The last pixel column and row of the cell stay free, because the grid lines are drawn
        // there.
        editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
    }

private:
    TStringGrid* grid_;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent)
{
    model_ = new TStringGridModel(5, 5, this);
    // Nothing is connected to the model yet, so these counts reach the headers through applyAll at
    // the end of the constructor.
    model_->setFixedCols(1);
    model_->setFixedRows(1);
    hHeader_ = new TFixedHeader(Qt::Horizontal, this);
    vHeader_ = new TFixedHeader(Qt::Vertical, this);
    setHorizontalHeader(hHeader_);
    setVerticalHeader(vHeader_);
    setItemDelegate(new TGridDelegate(this));
    setModel(model_);
    corner_ = new TFixedCorner(this);

    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);

    // Right-clicks arrive at these child widgets and not at the grid, so eventFilter has to catch
    // them there.
    for (QWidget* w : {static_cast<QWidget*>(viewport()), hHeader_->viewport(), vHeader_->viewport(),
                       static_cast<QWidget*>(corner_)})
        w->installEventFilter(this);

    // The connections below come after setModel, so the headers are notified first and already
    // have their new sections when these handlers apply sizes to them.
    connect(model_, &TStringGridModel::fixedCountsChanged, this, &TStringGrid::applyFixedAreas);
    connect(model_, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex&, int first, int last) {
        // The default widths go in where the columns were inserted, so later columns keep their
        // own. Inserting columns 2 to 3 moves the width of the former column 2 to index 4. The
        // minimum keeps the position inside a list that is shorter than the model.
        colWidths_.insert(colWidths_.begin() + std::min<int>(first, static_cast<int>(colWidths_.size())),
                          static_cast<std::size_t>(last - first + 1), defaultColWidth_);
        textWidths_.insert(textWidths_.begin() + std::min<int>(first, static_cast<int>(textWidths_.size())),
                           static_cast<std::size_t>(last - first + 1), 0);
        for (int c = first; c <= last; ++c)
            applyColumn(c);
    });
    connect(model_, &QAbstractItemModel::columnsRemoved, this, [this](const QModelIndex&, int, int) {
        colWidths_.resize(static_cast<std::size_t>(colCount()));
        textWidths_.resize(static_cast<std::size_t>(colCount()), 0);
        refreshFixedAreas();
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int, int) {
        // Heights past the new end are dropped; otherwise rows added later would take over the
        // heights of removed ones.
        rowHeights_.erase(rowHeights_.lower_bound(rowCount()), rowHeights_.end());
        // A fill sets the row count, then the cells: the columns are
        // measured once, with the cells' changes.
        model_->markColumnsChanged();
        refreshFixedAreas();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int, int) {
        model_->markColumnsChanged();
        refreshFixedAreas();
    });
    // Widths set before a reset stay in force, since applyAll just trims or extends the list; the
    // text widths are measured anew.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyAll();
        fitColumns();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        fitColumnRange(tl.column(), br.column());
        // Fixed cells are not painted in the viewport, so a change in one must repaint the headers
        // and the corner.
        if (tl.row() < fixedRows() || tl.column() < fixedCols()) {
            hHeader_->viewport()->update();
            vHeader_->viewport()->update();
            corner_->update();
        }
    });
    connect(model_, &TStringGridModel::cellEdited, this, [this](int c, int r, const QString& text) {
        if (onSetEditText)
            InvokeHandler([&] { onSetEditText(c, r, text); });
    });
    connect(hHeader_, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Without the flag the grid's own resizing would be stored as a wish of the user. With a
        // set width of 64 and a text that needs 90, the section becomes 91 wide, and 90 would
        // replace the 64, so the column could not shrink again with its text.
        if (syncing_ || logical < 0 || logical >= static_cast<int>(colWidths_.size()))
            return;
        // A section includes the grid line: dragged to 81 it stores 80. Hiding a section reports
        // size 0, which must not replace the column's width.
        if (!hHeader_->isSectionHidden(logical))
            colWidths_[static_cast<std::size_t>(logical)] = std::max(0, size - 1);
    });

    colWidths_.assign(static_cast<std::size_t>(colCount()), defaultColWidth_);
    applyAll();
}

TStringGrid::~TStringGrid() = default;

// ---- geometry -------------------------------------------------------------

int TStringGrid::colWidths(int col) const
{
    if (col < 0 || col >= static_cast<int>(colWidths_.size()))
        return defaultColWidth_;
    return colWidths_[static_cast<std::size_t>(col)];
}

int TStringGrid::rowHeights(int row) const
{
    // The map holds just the rows that differ from the default, so a long list needs no entry per
    // row.
    const auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}

// The larger of the set width and the width the texts need: 64 set and 90 needed gives 90, while
// 120 set stays 120. A negative width means hidden and wins over any text.
int TStringGrid::shownColWidth(int col) const
{
    const int w = colWidths(col);
    if (w < 0)
        return w;
    const int t = col >= 0 && col < static_cast<int>(textWidths_.size()) ? textWidths_[static_cast<std::size_t>(col)] : 0;
    return std::max(w, t);
}

// The room a column takes with its grid line: width 64 gives 65, width 0 still gives the line's 1,
// and a negative width gives 0. Positions are computed from this and not from the bare width.
int TStringGrid::colPitch(int col) const
{
    const int w = shownColWidth(col);
    return w < 0 ? 0 : w + 1;
}

// Fixed columns and both frame edges are included; a vertical scroll bar is not, so
// applyContentSize adds it.
int TStringGrid::contentWidth() const
{
    int sum = 2 * frameWidth();
    for (int c = 0; c < colCount(); ++c)
        sum += colPitch(c);
    return sum;
}

void TStringGrid::fitColumns() { fitColumnRange(0, colCount() - 1); }

// Accepts just 0 to 9, because digitsEven compares no other digits. A sign or decimal point sends
// the text to normal measuring. An empty text would pass too, but the caller has skipped it.
static bool AllDigits(const QString& t)
{
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// Finds the widest text of each column in the range and passes a width on to the header when it
// has changed. The range is cut to the existing columns, so a grid without columns ends here at
// once.
void TStringGrid::fitColumnRange(int firstCol, int lastCol)
{
    textWidths_.resize(static_cast<std::size_t>(colCount()), 0);
    lastCol = std::min(lastCol, colCount() - 1);
    if (firstCol > lastCol)
        return;
    const QFontMetrics fm(font());
    // Long lists are measured on their first rows; the report grids are far
    // shorter.
    const int rows = std::min(rowCount(), 5000);
    bool fixedChanged = false;
    // Long columns repeat their texts: each one is measured once. Keys and
    // counts do not repeat; when the font's digits are all as wide and no
    // two kern, a text of digits is as wide as that many zeros.
    QHash<QString, int> measured;
    const bool evenDigits = digitsEven();
    for (int c = std::max(0, firstCol); c <= lastCol; ++c) {
        int widest = 0;
        for (int r = 0; r < rows; ++r) {
            const QString t = cell(c, r);
            if (t.isEmpty())
                continue;
            if (evenDigits && AllDigits(t)) {
                widest = std::max(widest, digitsWidth(t.size()));
                continue;
            }
            auto it = measured.constFind(t);
            if (it == measured.constEnd())
                it = measured.insert(t, fm.horizontalAdvance(t));
            widest = std::max(widest, *it);
        }
        // A widest text of 40 needs width 48. The pitch is then 49, and after the line and the
        // insets paintGridCell has 44 pixels for the text. A column without texts needs 0, so its
        // set width applies.
        const int need = widest > 0 ? widest + 8 : 0;
        int& w = textWidths_[static_cast<std::size_t>(c)];
        if (w != need) {
            w = need;
            applyColumn(c);
            fixedChanged = fixedChanged || c < fixedCols();
        }
    }
    // The fixed columns decide how wide the vertical header is, so a change among them calls for a
    // new layout, done once after the loop.
    if (fixedChanged)
        refreshFixedAreas();
}

// Compares all hundred pairs of digits with "00", since kerning shows in pairs and not in single
// digits. The answer is kept as 1 or -1 until the font changes; 0 means not yet checked. The
// lengths measured with the old font are dropped at the same time.
bool TStringGrid::digitsEven()
{
    if (digitsFont_ != font() || digitsChecked_ == 0) {
        digitsFont_ = font();
        digitWidths_.clear();
        // Fractional metrics are used because whole pixels could hide a small difference that adds
        // up in a long number.
        const QFontMetricsF fm(font());
        const qreal w = fm.horizontalAdvance(QStringLiteral("00"));
        bool even = w > 0;
        for (char16_t a = u'0'; even && a <= u'9'; ++a)
            for (char16_t b = u'0'; even && b <= u'9'; ++b) {
                const QChar pair[2] = {QChar(a), QChar(b)};
                even = fm.horizontalAdvance(QString(pair, 2)) == w;
            }
        digitsChecked_ = even ? 1 : -1;
    }
    return digitsChecked_ > 0;
}

// The cache is indexed by text length, with -1 for lengths not yet measured: length 7 on an empty
// cache makes 8 entries and fills the last. The zeros are measured as one text, because
// multiplying a rounded digit width would multiply the rounding error. Its result holds just when
// digitsEven says yes.
int TStringGrid::digitsWidth(qsizetype length)
{
    const std::size_t n = static_cast<std::size_t>(length);
    if (digitWidths_.size() <= n)
        digitWidths_.resize(n + 1, -1);
    int& w = digitWidths_[n];
    if (w < 0)
        w = QFontMetrics(font()).horizontalAdvance(QString(length, u'0'));
    return w;
}

void TStringGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The stored text widths belong to the old font. The digit cache needs no reset here, since
    // digitsEven notices the new font itself.
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

// Follows the same rule as colPitch, but a row is not enlarged for its contents.
int TStringGrid::rowPitch(int row) const
{
    const int h = rowHeights(row);
    return h < 0 ? 0 : h + 1;
}

int TStringGrid::fixedColsExtent() const
{
    int sum = 0;
    for (int c = 0; c < fixedCols(); ++c)
        sum += colPitch(c);
    return sum;
}

int TStringGrid::fixedRowsExtent() const
{
    int sum = 0;
    for (int r = 0; r < fixedRows(); ++r)
        sum += rowPitch(r);
    return sum;
}

// Brings one section of the horizontal header in line with the stored widths. A fixed column is
// hidden there, because the vertical header and the corner show it; a negative width hides the
// column altogether. An index outside the grid is ignored, which lets callers loop over older,
// larger counts.
void TStringGrid::applyColumn(int col)
{
    if (col < 0 || col >= colCount())
        return;
    syncing_ = true;
    const bool hide = col < fixedCols() || colWidths(col) < 0;
    if (!hide)
        hHeader_->resizeSection(col, colPitch(col));
    hHeader_->setSectionHidden(col, hide);
    syncing_ = false;
    applyContentSize();
}

// The counterpart of applyColumn for the vertical header: fixed rows are hidden in it, because the
// horizontal header and the corner paint them.
void TStringGrid::applyRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    syncing_ = true;
    const bool hide = row < fixedRows() || rowHeights(row) < 0;
    if (!hide)
        vHeader_->resizeSection(row, rowPitch(row));
    vHeader_->setSectionHidden(row, hide);
    syncing_ = false;
    applyContentSize();
}

// Must run when the thickness of a fixed area may have changed. The headers first announce their
// new size hints, then the table lays them out and places the corner, and after that all three are
// repainted.
void TStringGrid::refreshFixedAreas()
{
    hHeader_->updateGeometry();
    vHeader_->updateGeometry();
    updateGeometries();
    hHeader_->viewport()->update();
    vHeader_->viewport()->update();
    corner_->update();
    applyContentSize();
}

void TStringGrid::applyFixedAreas()
{
    const int fc = fixedCols(), fr = fixedRows();
    // The larger of the old and new counts is walked, because columns can change in both
    // directions. When the count falls from 2 to 1, column 1 must be shown again; when it rises
    // from 1 to 2, column 1 must be hidden.
    for (int c = 0; c < std::max(fc, appliedFixedCols_); ++c)
        applyColumn(c);
    for (int r = 0; r < std::max(fr, appliedFixedRows_); ++r)
        applyRow(r);
    appliedFixedCols_ = fc;
    appliedFixedRows_ = fr;
    hHeader_->setVisible(fr > 0);
    vHeader_->setVisible(fc > 0);
    refreshFixedAreas();
    viewport()->update();
}

void TStringGrid::applyAll()
{
    // A new default can resize existing sections, and the handler must not store those sizes. The
    // flag does not nest: applyColumn and applyRow clear it when they end, so this block is closed
    // before they are called.
    syncing_ = true;
    hHeader_->setDefaultSectionSize(defaultColWidth_ + 1);
    vHeader_->setDefaultSectionSize(defaultRowHeight_ + 1);
    syncing_ = false;
    colWidths_.resize(static_cast<std::size_t>(colCount()), defaultColWidth_);
    for (int c = 0; c < colCount(); ++c)
        applyColumn(c);
    // The default size set above already fits ordinary rows, so just the fixed rows, the formerly
    // fixed ones and those with their own height are applied one by one. This keeps a reset of a
    // long list quick.
    appliedFixedRows_ = std::max(appliedFixedRows_, fixedRows());
    for (int r = 0; r < appliedFixedRows_ && r < rowCount(); ++r)
        applyRow(r);
    for (const auto& [r, h] : rowHeights_)
        applyRow(r);
    applyFixedAreas();
}

// Replaces the width of each column, also a negative one, so hidden columns reappear unless they
// are fixed. The text widths remain as a lower limit.
void TStringGrid::setDefaultColWidth(int width)
{
    width = std::max(0, width);
    defaultColWidth_ = width;
    colWidths_.assign(static_cast<std::size_t>(colCount()), width);
    syncing_ = true;
    hHeader_->setDefaultSectionSize(width + 1);
    syncing_ = false;
    for (int c = 0; c < colCount(); ++c)
        applyColumn(c);
    refreshFixedAreas();
}

// A negative width hides the column. Width 0 does not: the column then takes the width its texts
// need, or just the grid line when it has none.
void TStringGrid::setColWidths(int col, int width)
{
    if (col < 0 || col >= colCount())
        return;
    colWidths_[static_cast<std::size_t>(col)] = width;
    applyColumn(col);
    if (col < fixedCols())
        refreshFixedAreas();
}

void TStringGrid::setDefaultRowHeight(int height)
{
    height = std::max(0, height);
    defaultRowHeight_ = height;
    // The old heights are dropped, but their rows are remembered, since a row hidden by a negative
    // height does not come back through the new default size alone.
    const std::map<int, int> old = std::move(rowHeights_);
    rowHeights_.clear();
    syncing_ = true;
    vHeader_->setDefaultSectionSize(height + 1);
    syncing_ = false;
    for (const auto& [r, h] : old)
        applyRow(r);
    for (int r = 0; r < fixedRows(); ++r)
        applyRow(r);
    refreshFixedAreas();
}

void TStringGrid::setRowHeights(int row, int height)
{
    if (row < 0 || row >= rowCount())
        return;
    // A row set to the default height leaves the map, which holds nothing but deviations.
    if (height == defaultRowHeight_)
        rowHeights_.erase(row);
    else
        rowHeights_[row] = height;
    applyRow(row);
    if (row < fixedRows())
        refreshFixedAreas();
}

void TStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The view may lay itself out while the constructor runs, before the corner exists.
    if (!corner_)
        return;
    if (hHeader_->isVisible() && vHeader_->isVisible()) {
        // The corner takes its horizontal place from the vertical header and its vertical place
        // from the horizontal one, so it has to follow the base class, which positions both.
        corner_->setGeometry(vHeader_->x(), hHeader_->y(), vHeader_->width(), hHeader_->height());
        corner_->show();
        corner_->raise();
    } else {
        corner_->hide();
    }
}

// ---- options --------------------------------------------------------------

void TStringGrid::setEditable(bool on)
{
    model_->setEditable(on);
    // Without these triggers no click or key of the user could start an edit.
    setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed)
                       : QAbstractItemView::NoEditTriggers);
}

// While this is on, widths dragged by the user are stored by the sectionResized handler.
void TStringGrid::setColSizing(bool on)
{
    colSizing_ = on;
    hHeader_->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Changing the mode may give sections their size hints: restore ours.
    for (int c = 0; c < colCount(); ++c)
        applyColumn(c);
}

void TStringGrid::setRowSelect(bool on)
{
    rowSelect_ = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// When off, paintGridCell draws just the grid lines and leaves background and text to onDrawCell.
void TStringGrid::setDefaultDrawing(bool on)
{
    defaultDrawing_ = on;
    viewport()->update();
    refreshFixedAreas();
}

void TStringGrid::setColor(const QColor& c)
{
    color_ = c;
    // The palette's base colour fills the part of the viewport that has no cells; the cells
    // themselves use `color_`.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
    viewport()->update();
    refreshFixedAreas();
}

void TStringGrid::setFixedColor(const QColor& c)
{
    fixedColor_ = c;
    viewport()->update();
    refreshFixedAreas();
}

// ---- current cell ---------------------------------------------------------

int TStringGrid::currentCol() const
{
    const QModelIndex i = currentIndex();
    // Without a current cell the answer is the first column that is not fixed: 1 for five columns
    // with one fixed. If all are fixed it is the last column, and in a grid without columns -1.
    return i.isValid() ? i.column() : std::min(fixedCols(), colCount() - 1);
}

int TStringGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : std::min(fixedRows(), rowCount() - 1);
}

// A fixed cell, or one outside the grid, leaves the current cell as it was. The model's index
// takes the row first, unlike the arguments here.
void TStringGrid::setCurrentCell(int col, int row)
{
    if (col < fixedCols() || row < fixedRows() || col >= colCount() || row >= rowCount())
        return;
    setCurrentIndex(model_->index(row, col));
}

// The position is relative to the whole grid and not to its viewport. The corner and headers are
// tried before the body; a miss sets both results to -1 and returns false.
bool TStringGrid::mouseToCell(const QPoint& pos, int& col, int& row) const
{
    col = row = -1;
    const QPoint inView = viewport()->mapFrom(this, pos);
    const bool inFixedRows = hHeader_->isVisible() && hHeader_->geometry().contains(pos);
    const bool inFixedCols = vHeader_->isVisible() && vHeader_->geometry().contains(pos);
    // Takes off one pitch after another until the offset lies within a cell. With pitches of 25,
    // offset 30 leaves 5 after the first and so gives index 1. A hidden cell has pitch 0 and
    // cannot be hit.
    auto fixedIndex = [](int offset, int count, const std::function<int(int)>& pitch) {
        for (int i = 0; i < count; ++i) {
            if (offset < pitch(i))
                return i;
            offset -= pitch(i);
        }
        return -1;
    };
    if (corner_->isVisible() && corner_->geometry().contains(pos)) {
        const QPoint p = pos - corner_->geometry().topLeft();
        col = fixedIndex(p.x(), fixedCols(), [this](int c) { return colPitch(c); });
        row = fixedIndex(p.y(), fixedRows(), [this](int r) { return rowPitch(r); });
    } else if (inFixedRows) {
        // The header lies straight above the viewport, so the viewport's x counts for it as well,
        // and logicalIndexAt allows for scrolling.
        col = hHeader_->logicalIndexAt(inView.x());
        row = fixedIndex(pos.y() - hHeader_->y(), fixedRows(), [this](int r) { return rowPitch(r); });
    } else if (inFixedCols) {
        row = vHeader_->logicalIndexAt(inView.y());
        col = fixedIndex(pos.x() - vHeader_->x(), fixedCols(), [this](int c) { return colPitch(c); });
    } else if (viewport()->rect().contains(inView)) {
        const QModelIndex i = indexAt(inView);
        if (i.isValid()) {
            col = i.column();
            row = i.row();
        }
    }
    // Beyond the last section one index may be found and the other not, so both are cleared
    // together.
    if (col < 0 || row < 0) {
        col = row = -1;
        return false;
    }
    return true;
}

// ---- painting -------------------------------------------------------------

void TStringGrid::paintGridCell(QPainter& p, const QRect& pitchRect, int col, int row, TGridDrawState state) const
{
    // The given rectangle includes the grid lines at the right and bottom; this one is the cell
    // without them. A column of width 64 comes in as 65 and leaves 64.
    const QRect r = pitchRect.adjusted(0, 0, -1, -1);
    TCellStyle style;
    style.font = font();
    if (state.fixed) {
        style.background = fixedColor_;
        style.textColor = Qt::black;
    } else if (state.selected) {
        style.background = palette().color(QPalette::Highlight);
        style.textColor = palette().color(QPalette::HighlightedText);
    } else {
        style.background = color_;
        style.textColor = Qt::black;
    }
    if (onCellStyle) {
        // An exception must not pass out of a paint event into Qt. The cell is drawn with whatever
        // the hook had set until then.
        try {
            onCellStyle(col, row, style);
        } catch (...) {
            qWarning("TStringGrid: cell style hook failed at (%d, %d)", col, row);
        }
    }
    p.save();
    if (defaultDrawing_) {
        p.fillRect(r, style.background);
        p.setClipRect(r);
        p.setFont(style.font);
        p.setPen(style.textColor);
        p.drawText(r.adjusted(2, 0, -2, 0), static_cast<int>(style.alignment) | Qt::TextSingleLine,
                   cell(col, row));
        if (state.focused && !state.fixed) {
            QPen pen(style.textColor);
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // An outline drawn with a thin pen is one pixel larger than its rectangle, so it is
            // shrunk to stay inside the cell.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        // The grid lines lie outside the cell's clip rectangle and would otherwise be cut off.
        p.setClipping(false);
    }
    p.setPen(state.fixed ? fixedLineColor() : lineColor());
    p.drawLine(pitchRect.right(), pitchRect.top(), pitchRect.right(), pitchRect.bottom());
    p.drawLine(pitchRect.left(), pitchRect.bottom(), pitchRect.right(), pitchRect.bottom());
    p.restore();
    if (onDrawCell) {
        // The hook draws over the finished cell, clipped to it and with the painter's state
        // restored. Its own save and restore keep its pens and fonts from leaking into the next
        // cell.
        p.save();
        p.setClipRect(r);
        try {
            onDrawCell(p, r, col, row, state);
        } catch (...) {
            qWarning("TStringGrid: draw-cell hook failed at (%d, %d)", col, row);
        }
        p.restore();
    }
}

// ---- input ----------------------------------------------------------------

void TStringGrid::keyboardSearch(const QString&)
{
    // Typing letters does not move the current cell.
}

namespace {

// Runs a key-press hook on a key event; true when the event is dealt with.
bool runKeyHook(const std::function<void(QChar&)>& hook, QKeyEvent* e, QObject* target)
{
    // The hook may change the key through its reference. Null swallows it, another character is
    // sent to the target in its place, and an unchanged key returns false, so the event goes its
    // normal way. Keys without text, such as the arrows, do not reach the hook.
    if (!hook || e->text().isEmpty())
        return false;
    QChar key = e->text().at(0);
    const QChar original = key;
    InvokeHandler([&] { hook(key); });
    if (key.isNull())
        return true;
    if (key != original && target) {
        QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(key), e->isAutoRepeat(),
                           static_cast<ushort>(e->count()));
        QCoreApplication::sendEvent(target, &replaced);
        return true;
    }
    return false;
}

} // namespace

// Gives the hook its say before the view acts. A nulled key ends here, and a changed one reaches
// the base class as a new event with the same key code but different text.
void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    if (onKeyPress && !event->text().isEmpty()) {
        QChar key = event->text().at(0);
        const QChar original = key;
        InvokeHandler([&] { onKeyPress(key); });
        if (key.isNull()) {
            event->accept();
            return;
        }
        if (key != original) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(key),
                               event->isAutoRepeat(), static_cast<ushort>(event->count()));
            // The base class may open an editor and hand it this key. The flag tells eventFilter
            // that the hook has already had it.
            inGridKey_ = true;
            QTableView::keyPressEvent(&replaced);
            inGridKey_ = false;
            return;
        }
    }
    // A key that opens the cell editor is passed on to it: the hook has seen it.
    inGridKey_ = true;
    QTableView::keyPressEvent(event);
    inGridKey_ = false;
}

void TStringGrid::watchEditor(QWidget* editor)
{
    // The delegate may have made no editor for the cell.
    if (editor)
        editor->installEventFilter(this);
}

void TStringGrid::setPopupMenu(TPopupMenu* menu)
{
    popup_ = menu;
}

TPopupMenu* TStringGrid::popupMenu() const
{
    return popup_.data();
}

void TStringGrid::showPopup(const QPoint& globalPos)
{
    if (popup_)
        popup_->popupFor(this, globalPos);
}

// Opens the menu for clicks on the parts of the grid and runs the key hook for keys typed into a
// cell editor. Returning true stops the event there.
bool TStringGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        if (watched == viewport() || watched == hHeader_->viewport() || watched == vHeader_->viewport() ||
            watched == corner_) {
            if (popup_) {
                showPopup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress && watched != viewport() && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // An editor is recognised by being a direct child of the viewport.
        if (w->parentWidget() == viewport() && onKeyPress && !inGridKey_) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                // Enter ends the edit: the cell holds the typed text before
                // the hook reads it, and the editor is gone before the hook
                // rewrites the cells.
                commitData(w);
                // Without a hint the view does not go on to edit a neighbouring cell.
                closeEditor(w, QAbstractItemDelegate::NoHint);
                // Return and Enter both arrive as character 13. What the hook makes of it is
                // ignored, since the edit is already over.
                QChar key(13);
                InvokeHandler([&] { onKeyPress(key); });
                // The editor had the focus; without this call the keys that follow might not reach
                // the grid.
                setFocus();
                return true;
            }
            // Re-sent replacement events pass through here again with the new
            // key; the hook sees each typed key once.
            static thread_local bool resending = false;
            if (resending)
                return false;
            resending = true;
            const bool done = runKeyHook(onKeyPress, ke, w);
            resending = false;
            return done;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TStringGrid::setFitToContent(int maxRows)
{
    fitRows_ = std::max(0, maxRows);
    // Zero or a negative number ends the fitting and lifts the size limits that setFixedSize left
    // behind.
    if (fitRows_ == 0) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    applyContentSize();
}

void TStringGrid::applyContentSize()
{
    if (fitRows_ <= 0 || !hHeader_ || !vHeader_)
        return;
    // The limit counts fixed rows and is itself not reached: with limit 10, nine rows of 30 are
    // shown and room is added for a scroll bar. Nine rows in all fit without one, while ten again
    // show nine and need it.
    const int shownRows = std::min(rowCount(), fitRows_ - 1);
    int h = 2 * frameWidth() + (fixedRows() > 0 ? fixedRowsExtent() : 0);
    for (int r = fixedRows(); r < shownRows; ++r)
        h += rowPitch(r);
    int w = contentWidth();
    if (rowCount() >= fitRows_)
        w += verticalScrollBar()->sizeHint().width();
    // This runs after each applied row or column, so an unchanged size must not start another
    // layout. The limits are compared too, since the size may match without being fixed yet.
    if (size() != QSize(w, h) || minimumSize() != QSize(w, h) || maximumSize() != QSize(w, h))
        setFixedSize(w, h);
}

void TStringGrid::fitHeightToRows()
{
    // Room for the horizontal scroll bar is reserved whether it shows or not.
    int h = 2 * frameWidth() + horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < rowCount(); ++r)
        h += rowHeight(r);
    setFixedHeight(h);
}

} // namespace stemlyx
