/*
 * Tests a string grid at two levels: the model that keeps counts, fixed cells and texts, and the
 * widget that shows, scrolls and edits them and calls the hooks. Cell writes can be read back at
 * once, but listeners hear of them later in one posted change, so tests run the event loop or
 * flush before checking what depends on that change. Grid calls and hooks name a cell as (col,
 * row), while QModelIndex calls take (row, col). Fixed rows and columns are drawn in the header
 * views and hidden in the scrolling view, so positions are mapped to grid coordinates before use.
 */
#include "GuiInput.h"

#include "widgets/Messages.h"
#include "widgets/PopupMenu.h"
#include "widgets/RecordingFakes.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

using namespace stemlyx;

namespace {

// Handling one event can post another, for example a model change that leads to a new layout and
// then a repaint. A single pass may stop halfway, so three are run.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A point inside the cell (col,row) of the grid in grid coordinates, away
// from text and grid lines.
QPoint dataCellPoint(TStringGrid& g, int col, int row)
{
    // visualRect() answers in viewport coordinates, which start after the headers, hence the
    // mapping to the grid. The point lies near the top right corner because left-aligned text
    // would not reach it; right() is the last column inside the rectangle, so minus 3 stays within
    // the cell.
    const QRect r = g.visualRect(g.gridModel().index(row, col));
    return g.viewport()->mapTo(&g, QPoint(r.right() - 3, r.top() + 2));
}

} // namespace

// ---- model ----------------------------------------------------------------

TEST(StringGridModel, CountRulesTable)
{
    // The requested fixed counts are applied while the model is still 10 x 10, and the final
    // counts come afterwards. The expected values therefore show how a later shrink pushes the
    // fixed counts down.
    struct Case {
        const char* what;
        int fixedCols, fixedRows; // requested
        int cols, rows;           // set afterwards
        int expFixedCols, expFixedRows, expCols, expRows;
    };
    // At least one cell per direction must stay unfixed. In the third case 3 fixed rows fit into
    // 10, but setting 3 rows leaves room for only 2; with a single row the same rule gives 0. A
    // count of 0 or -3 becomes 1.
    const Case cases[] = {
        {"plain", 1, 1, 5, 5, 1, 1, 5, 5},
        {"counts at least 1", 0, 0, 0, -3, 0, 0, 1, 1},
        {"rows at fixed lower the fixed", 2, 3, 4, 3, 2, 2, 4, 3},
        {"cols below fixed lower the fixed", 3, 1, 2, 5, 1, 1, 2, 5},
        {"single row keeps none fixed", 1, 1, 5, 1, 1, 0, 5, 1},
        {"fixed too large is clamped", 9, 9, 10, 10, 9, 9, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringGridModel m(10, 10);
        m.setFixedCols(c.fixedCols);
        m.setFixedRows(c.fixedRows);
        m.setColCount(c.cols);
        m.setRowCount(c.rows);
        EXPECT_EQ(m.fixedCols(), c.expFixedCols);
        EXPECT_EQ(m.fixedRows(), c.expFixedRows);
        EXPECT_EQ(m.colCount(), c.expCols);
        EXPECT_EQ(m.rowCount(), c.expRows);
        // The Qt names must agree with the grid's own: views ask columnCount() and
        // rowCount(parent), other code asks colCount() and rowCount().
        EXPECT_EQ(m.columnCount(), c.expCols);
        EXPECT_EQ(m.rowCount(QModelIndex()), c.expRows);
    }
    TStringGridModel small(3, 3);
    // A fixed count that is too large never enlarges the table: 5 requested in 3 rows gives 2. A
    // negative one becomes 0.
    small.setFixedRows(5); // clamped, not raised
    EXPECT_EQ(small.fixedRows(), 2);
    small.setFixedCols(-1);
    EXPECT_EQ(small.fixedCols(), 0);
}

TEST(StringGridModel, FixedCellsAreNeitherSelectableNorEditable)
{
    TStringGridModel m(3, 3);
    m.setFixedCols(1);
    m.setFixedRows(1);
    m.setEditable(true);
    struct Case {
        int col, row;
        bool fixed;
    };
    // With one fixed row and one fixed column, a cell is fixed as soon as either index is 0, so
    // (0,2) and (2,0) count as well as the corner. Fixed cells stay enabled, and only selecting
    // and editing are taken away.
    for (const Case& c : {Case{0, 0, true}, Case{0, 2, true}, Case{2, 0, true}, Case{1, 1, false}, Case{2, 2, false}}) {
        const Qt::ItemFlags f = m.flags(m.index(c.row, c.col));
        EXPECT_EQ(m.isFixed(c.col, c.row), c.fixed);
        EXPECT_EQ(bool(f & Qt::ItemIsSelectable), !c.fixed) << c.col << "," << c.row;
        EXPECT_EQ(bool(f & Qt::ItemIsEditable), !c.fixed) << c.col << "," << c.row;
        EXPECT_TRUE(f & Qt::ItemIsEnabled);
    }
    // Switching editing off removes the flag from ordinary cells too. The setData() call addresses
    // a fixed cell and must report failure, because a view relies on the return value to know
    // whether the edit was taken.
    m.setEditable(false);
    EXPECT_FALSE(m.flags(m.index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 0), QStringLiteral("header"))); // fixed
}

// Filling a grid cell by cell would flood the views with signals, so writes are gathered into one
// bounding rectangle and announced from the event loop.
TEST(StringGridModel, CellWritesAreSignalledOnceAsOneBlock)
{
    TStringGridModel m(10, 100);
    std::vector<std::pair<QModelIndex, QModelIndex>> changes;
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&](const QModelIndex& tl, const QModelIndex& br) {
        changes.emplace_back(tl, br);
    });
    m.setCell(2, 5, QStringLiteral("a"));
    m.setCell(7, 40, QStringLiteral("b"));
    // This write lies outside the 10 x 100 table and must not stretch the announced block, since
    // model indexes for column 50 or row 500 would be invalid.
    m.setCell(50, 500, QStringLiteral("outside")); // stored, not shown
    EXPECT_EQ(m.cell(7, 40), QStringLiteral("b"));  // readable at once
    EXPECT_EQ(m.data(m.index(40, 7)).toString(), QStringLiteral("b"));
    EXPECT_TRUE(changes.empty());
    settle();
    // The writes at (2,5) and (7,40) merge into one block with corners (2,5) and (7,40), although
    // the cells between them did not change.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first.column(), 2);
    EXPECT_EQ(changes[0].first.row(), 5);
    EXPECT_EQ(changes[0].second.column(), 7);
    EXPECT_EQ(changes[0].second.row(), 40);
    m.setCell(0, 0, QStringLiteral("now"));
    // Flushing sends the pending block synchronously and also clears it. The later pass of the
    // event loop must therefore not announce the same write again, and the count stays at 2.
    m.flushChanges();
    EXPECT_EQ(changes.size(), 2u);
    settle();
    EXPECT_EQ(changes.size(), 2u); // nothing left pending
}

TEST(StringGridModel, UserEditsReachTheCells)
{
    TStringGridModel m(3, 3);
    m.setFixedRows(1);
    m.setEditable(true);
    std::vector<std::tuple<int, int, QString>> edits;
    QObject::connect(&m, &TStringGridModel::cellEdited,
                     [&](int c, int r, const QString& t) { edits.emplace_back(c, r, t); });
    // The index is row 2, column 1, so the text must land in cell (1,2) and the signal must carry
    // column 1 before row 2. Swapped arguments would show here because the two numbers differ.
    EXPECT_TRUE(m.setData(m.index(2, 1), QStringLiteral("12.5")));
    EXPECT_EQ(m.cell(1, 2), QStringLiteral("12.5"));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], std::make_tuple(1, 2, QStringLiteral("12.5")));
}

// Counts decide what is visible, not what is stored. A caller may lower and raise them again, even
// in several steps, without losing texts.
TEST(StringGridModel, ShrinkAndGrowKeepsContents)
{
    TStringGridModel m(4, 6);
    m.setCell(3, 5, QStringLiteral("last"));
    m.setRowCount(2);
    m.setColCount(2);
    // While the table is 2 x 2 the index for row 5, column 3 is invalid, so views cannot reach the
    // text that is still stored there.
    EXPECT_FALSE(m.index(5, 3).isValid());
    m.setRowCount(6);
    m.setColCount(4);
    EXPECT_EQ(m.data(m.index(5, 3)).toString(), QStringLiteral("last"));
}

TEST(StringGridModel, SetTableReplacesCellsAndClampsFixed)
{
    TStringGridModel m(5, 5);
    m.setFixedRows(4);
    TStringTable t(2, 2);
    t.setCell(1, 1, QStringLiteral("x"));
    int resets = 0;
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // The fixed count of 4 came from the old 5 rows. The new table has 2, so it must drop to 1 as
    // part of the same replacement; one reset means listeners are not told twice.
    m.setTable(t);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.fixedRows(), 1);
    EXPECT_EQ(m.cell(1, 1), QStringLiteral("x"));
}

// ---- widget ---------------------------------------------------------------

TEST(StringGrid, StartsWithTheGridDefaults)
{
    TStringGrid g;
    EXPECT_EQ(g.colCount(), 5);
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.fixedCols(), 1);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.defaultColWidth(), 64);
    EXPECT_EQ(g.defaultRowHeight(), 24);
    // The current cell starts at (1,1), the first one that is not fixed, because row 0 and column
    // 0 are fixed by default.
    EXPECT_EQ(g.currentCol(), 1);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_FALSE(g.isEditable());
    EXPECT_EQ(g.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// A width or height set by the caller excludes the grid line, while header sections and pitches
// include it. That is where the difference of 1 comes from throughout this test.
TEST(StringGrid, WidthsAndHeightsFollowTheGridRules)
{
    TStringGrid g;
    g.setColCount(4);
    g.setDefaultColWidth(100);
    g.setColWidths(0, 150);
    g.setColWidths(2, 30);
    EXPECT_EQ(g.colWidths(0), 150);
    EXPECT_EQ(g.colWidths(1), 100);
    EXPECT_EQ(g.colWidths(2), 30);
    EXPECT_EQ(g.horizontalHeader()->sectionSize(2), 31); // plus the grid line
    // Column 0 is the one fixed column, so the extent is its width of 150 plus one line. Its width
    // can be set and read although the scrolling view hides that column.
    EXPECT_EQ(g.fixedColsExtent(), 151);
    g.setDefaultColWidth(60); // resets every width
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g.colWidths(c), 60);
    g.setColCount(6); // new columns get the default
    EXPECT_EQ(g.colWidths(5), 60);
    // A width of -1 hides the column, and its pitch then falls to 0 with no grid line left over.
    // Giving it a real width again must also show it again.
    g.setColWidths(3, -1); // hidden
    EXPECT_TRUE(g.isColumnHidden(3));
    EXPECT_EQ(g.colPitch(3), 0);
    g.setColWidths(3, 20);
    EXPECT_FALSE(g.isColumnHidden(3));

    g.setRowCount(10);
    g.setDefaultRowHeight(20);
    g.setRowHeights(4, 40);
    EXPECT_EQ(g.rowHeights(4), 40);
    EXPECT_EQ(g.verticalHeader()->sectionSize(4), 41);
    EXPECT_EQ(g.verticalHeader()->sectionSize(5), 21);
    // As with the columns, a new default height discards single settings: row 4 goes from 40 back
    // to 18, and its section to 19 with the line. The fixed extent follows, as row 0 is the one
    // fixed row.
    g.setDefaultRowHeight(18);
    EXPECT_EQ(g.rowHeights(4), 18);
    EXPECT_EQ(g.verticalHeader()->sectionSize(4), 19);
    EXPECT_EQ(g.fixedRowsExtent(), 19);
}

TEST(StringGrid, FixedRowsAndColumnsAreHeldOutOfTheScrollingCells)
{
    TStringGrid g;
    g.setColCount(6);
    g.setRowCount(8);
    g.setFixedCols(2);
    g.setFixedRows(2);
    // Fixed cells are shown by the headers, so leaving them visible in the scrolling area would
    // paint them twice.
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(g.isColumnHidden(c));
    EXPECT_FALSE(g.isColumnHidden(2));
    for (int r = 0; r < 2; ++r)
        EXPECT_TRUE(g.isRowHidden(r));
    EXPECT_FALSE(g.isRowHidden(2));
    // Going back to no fixed cells has to undo both halves: the rows and columns return to the
    // scrolling area, and the headers, which have nothing left to show, disappear.
    g.setFixedRows(0);
    g.setFixedCols(0);
    EXPECT_FALSE(g.isRowHidden(0));
    EXPECT_FALSE(g.isRowHidden(1));
    EXPECT_FALSE(g.isColumnHidden(0));
    EXPECT_TRUE(g.horizontalHeader()->isHidden());
    EXPECT_TRUE(g.verticalHeader()->isHidden());
}

TEST(StringGrid, PaintsFixedCellsOnTheFixedColourAndHooksCanRecolour)
{
    TStringGrid g;
    g.resize(420, 200);
    g.setColCount(4);
    g.setRowCount(4);
    // The style hook runs for fixed cells as well as data cells, so (2,0) in the header and (2,2)
    // in the scrolling area are both recoloured through the same function.
    g.onCellStyle = [](int col, int row, TCellStyle& s) {
        if (col == 2 && row == 2)
            s.background = QColor(Qt::red);
        if (col == 2 && row == 0)
            s.background = QColor(Qt::blue);
    };
    // The draw hook paints after the cell's own background, otherwise the green of (3,3) would be
    // covered. The cells have no texts here, so sampled pixels show plain backgrounds.
    g.onDrawCell = [](QPainter& p, const QRect& r, int col, int row, const TGridDrawState&) {
        if (col == 3 && row == 3)
            p.fillRect(r, QColor(Qt::green));
    };
    g.show();
    settle();

    // The horizontal header gives the y of the fixed row and the vertical header the x of the
    // fixed column. Combining them reaches the corner, which belongs to neither header.
    const QRect hh = g.horizontalHeader()->geometry();
    const QRect vh = g.verticalHeader()->geometry();
    const QImage img = g.grab().toImage();
    // Corner cell (0,0).
    EXPECT_EQ(img.pixelColor(vh.x() + 5, hh.y() + 5), g.fixedColor());
    // Fixed row 0 above column 1 and fixed column 0 beside row 1.
    const QRect c1 = g.visualRect(g.gridModel().index(1, 1));
    // Header cells share x or y with the data cell next to them, so cell (1,1) supplies the x for
    // the fixed cell above it and the y for the one on its left.
    const int x1 = g.viewport()->mapTo(&g, c1.topLeft()).x() + 5;
    const int y1 = g.viewport()->mapTo(&g, c1.topLeft()).y() + 5;
    EXPECT_EQ(img.pixelColor(x1, hh.y() + 5), g.fixedColor());
    EXPECT_EQ(img.pixelColor(vh.x() + 5, y1), g.fixedColor());
    // A plain data cell, the style hook's cells and the draw hook's cell.
    EXPECT_EQ(img.pixelColor(dataCellPoint(g, 1, 1)), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(dataCellPoint(g, 2, 2)), QColor(Qt::red));
    const QRect c2 = g.visualRect(g.gridModel().index(1, 2));
    EXPECT_EQ(img.pixelColor(g.viewport()->mapTo(&g, c2.topLeft()).x() + 5, hh.y() + 5), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(dataCellPoint(g, 3, 3)), QColor(Qt::green));
    // Without this, the checks on fixed cells could pass even if they were painted like plain data
    // cells.
    EXPECT_NE(g.fixedColor(), QColor(Qt::white));
}

TEST(StringGrid, DrawHookSeesEveryVisibleCellWithItsState)
{
    TStringGrid g;
    g.resize(500, 300);
    g.setColCount(3);
    g.setRowCount(3);
    // A map is used because a cell may be painted more than once, by show() and again by grab().
    // Repeated calls overwrite the same entry, so the size counts distinct cells.
    std::map<std::pair<int, int>, bool> seen; // (col,row) -> fixed
    g.onDrawCell = [&](QPainter&, const QRect& r, int col, int row, const TGridDrawState& st) {
        EXPECT_GT(r.width(), 0);
        seen[{col, row}] = st.fixed;
    };
    g.show();
    settle();
    g.grab();
    // The 3 x 3 grid fits into the window, so 9 cells are expected, with those in row 0 or column
    // 0 reported as fixed. Corner, headers and scrolling area are painted separately, and leaving
    // one out would lower the number.
    ASSERT_EQ(seen.size(), 9u);
    for (const auto& [cell, fixed] : seen)
        EXPECT_EQ(fixed, cell.first == 0 || cell.second == 0) << cell.first << "," << cell.second;
}

TEST(StringGrid, FixedRowStaysOnTopWhenTheCellsScroll)
{
    TStringGrid g;
    g.resize(300, 200);
    g.setRowCount(1000);
    g.setCell(1, 0, QStringLiteral("Header"));
    for (int r = 1; r < 1000; ++r)
        g.setCell(1, r, QString::number(r));
    g.show();
    settle();
    const int yHeader = g.horizontalHeader()->y();
    // The scroll value counts rows, not pixels: at 25 pixels a row, 500 pixels would only reach
    // about row 20, and the check for a row above 400 would fail.
    g.verticalScrollBar()->setValue(500);
    settle();
    EXPECT_EQ(g.horizontalHeader()->y(), yHeader);
    EXPECT_TRUE(g.horizontalHeader()->isVisible());
    int col = -1, row = -1;
    // The y lies inside the horizontal header, so the answer must be row 0 whatever the scroll
    // position is. The column still comes from x.
    ASSERT_TRUE(g.mouseToCell(QPoint(g.verticalHeader()->width() + 10, yHeader + 5), col, row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 0);
    // Right below the fixed row: a scrolled data row, far down.
    ASSERT_TRUE(g.mouseToCell(QPoint(g.verticalHeader()->width() + 10, yHeader + g.fixedRowsExtent() + 5), col, row));
    EXPECT_EQ(col, 1);
    EXPECT_GT(row, 400);
    // The fixed column beside it reports the same row.
    int fcol = -1, frow = -1;
    // The vertical header has to scroll together with the cells. The same y must give the same row
    // on both sides, otherwise a click on a row label would name another row.
    ASSERT_TRUE(g.mouseToCell(QPoint(g.verticalHeader()->x() + 5, yHeader + g.fixedRowsExtent() + 5), fcol, frow));
    EXPECT_EQ(fcol, 0);
    EXPECT_EQ(frow, row);
}

TEST(StringGrid, MouseToCellFindsEveryArea)
{
    TStringGrid g;
    g.resize(500, 300);
    g.setColCount(4);
    g.setRowCount(4);
    g.setFixedCols(2);
    g.show();
    settle();
    const QRect vh = g.verticalHeader()->geometry();
    const QRect hh = g.horizontalHeader()->geometry();
    struct Case {
        QPoint pos;
        int col, row;
    };
    // The five points cover the corner, its second column, the fixed columns beside row 1, the
    // first scrolling cell and one further in. With the default pitch of 65, the second point is
    // 68 pixels from the left, which is 3 pixels into column 1. Two fixed columns make column 2
    // the first scrolling one.
    const Case cases[] = {
        {QPoint(vh.x() + 3, hh.y() + 3), 0, 0},
        {QPoint(vh.x() + g.colPitch(0) + 3, hh.y() + 3), 1, 0},
        {QPoint(vh.x() + 3, hh.bottom() + 3), 0, 1},
        {QPoint(hh.x() + 3, hh.bottom() + 3), 2, 1},
        {QPoint(hh.x() + g.colPitch(2) + 3, hh.bottom() + g.rowPitch(1) + 3), 3, 2},
    };
    for (const auto& c : cases) {
        int col = -1, row = -1;
        EXPECT_TRUE(g.mouseToCell(c.pos, col, row));
        EXPECT_EQ(col, c.col) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(row, c.row) << c.pos.x() << "," << c.pos.y();
    }
    int col = 0, row = 0;
    // Four columns of 65 and four rows of 25 cover about 260 x 100 of the 500 x 300 grid, so the
    // corner is empty. A miss returns false and also overwrites the output with -1, so a caller
    // never keeps a stale column.
    EXPECT_FALSE(g.mouseToCell(QPoint(g.width() - 3, g.height() - 3), col, row)); // beyond the cells
    EXPECT_EQ(col, -1);
}

TEST(StringGrid, ContextMenuOpensForTheGridFromAnyArea)
{
    TStringGrid g1, g2;
    g1.resize(300, 200);
    g2.resize(300, 200);
    std::vector<TStringGrid*> copied;
    // The menu is created without a parent, so the test owns it and deletes it at the end. Both
    // grids share this one menu, and the action must learn from popupComponent() which grid it was
    // opened for.
    TPopupMenu* menu = CreateCopyTableMenu(nullptr, [&](TStringGrid& grid) { copied.push_back(&grid); });
    g1.setPopupMenu(menu);
    AttachPopupMenu(&g2, menu);
    g1.show();
    g2.show();
    settle();

    // The event is sent straight to the target with matching local and global positions, as Qt
    // would deliver it. Viewports and header viewports are separate widgets, and each has to lead
    // back to its grid.
    auto rightClick = [](QWidget* target) {
        const QPoint p(5, 5);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, target->mapToGlobal(p));
        QApplication::sendEvent(target, &e);
    };
    QAction* item = menu->findChild<QAction*>(QStringLiteral("miKopieraTabell"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Kopiera tabell"));

    rightClick(g1.viewport());
    EXPECT_EQ(menu->popupComponent(), &g1);
    menu->hide();
    rightClick(g2.horizontalHeader()->viewport());
    EXPECT_EQ(menu->popupComponent(), &g2);
    menu->hide();
    // The menu is already hidden when the action runs, so the component must outlive the popup. It
    // is still g2, the last grid clicked, and g1 must not be copied.
    item->trigger();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], &g2);

    QWidget other;
    menu->setPopupComponent(&other);
    item->trigger(); // not a grid: nothing
    EXPECT_EQ(copied.size(), 1u);
    delete menu;
}

TEST(StringGrid, KeyPressHookCanSwallowAndReplaceKeys)
{
    TStringGrid g;
    g.setColCount(3);
    g.setRowCount(3);
    g.setEditable(true);
    g.resize(300, 200);
    g.show();
    settle();
    g.setCurrentCell(1, 1);
    QString keys;
    // The key is passed by reference: a null character swallows it and another character replaces
    // it. The hook notes the key before changing it, so keys holds what was typed and not what
    // arrived.
    g.onKeyPress = [&](QChar& key) {
        keys += key;
        if (key == QLatin1Char('\r'))
            key = QChar(); // consumed
        else if (key == QLatin1Char(','))
            key = QLatin1Char('.');
    };
    guitest::keyClick(&g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(keys, QStringLiteral("\r"));
    EXPECT_EQ(g.viewport()->findChild<QLineEdit*>(), nullptr); // no editor opened

    // Typing starts the cell editor; the hook sees the keys typed into it.
    guitest::keyClick(&g, Qt::Key_1, QStringLiteral("1"));
    settle();
    auto* editor = g.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    guitest::keyClick(editor, Qt::Key_Comma, QStringLiteral(","));
    guitest::keyClick(editor, Qt::Key_5, QStringLiteral("5"));
    // The comma reaches the editor as a full stop, giving 1.5, while the recorded keys still
    // contain the comma.
    EXPECT_EQ(editor->text(), QStringLiteral("1.5"));
    EXPECT_EQ(keys, QStringLiteral("\r1,5"));

    QString editedText;
    g.onSetEditText = [&](int c, int r, const QString& t) {
        EXPECT_EQ(c, 1);
        EXPECT_EQ(r, 1);
        editedText = t;
    };
    // Enter in the editor ends the edit before the hook runs: the hook reads
    // the typed text from the cell, and may rewrite it without the editor
    // writing its text back afterwards.
    QString seenByHook;
    g.onKeyPress = [&](QChar& key) {
        if (key == QLatin1Char('\r')) {
            seenByHook = g.cell(1, 1);
            g.setCell(1, 1, QStringLiteral("rewritten"));
        }
    };
    // The order is: commit 1.5 to the cell, report it through onSetEditText, then call onKeyPress,
    // which writes the new text. If the editor committed after the hook, the cell would end as 1.5
    // again.
    guitest::keyClick(editor, Qt::Key_Return, QStringLiteral("\r"));
    settle();
    EXPECT_EQ(editedText, QStringLiteral("1.5"));
    EXPECT_EQ(seenByHook, QStringLiteral("1.5"));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("rewritten"));
    EXPECT_EQ(g.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST(StringGrid, TypingDoesNotMoveTheCurrentCellOfAReadOnlyGrid)
{
    TStringGrid g;
    g.setRowCount(4);
    for (int r = 1; r < 4; ++r)
        g.setCell(1, r, QStringLiteral("b%1").arg(r));
    g.resize(300, 200);
    g.show();
    settle();
    g.setCurrentCell(1, 1);
    // The keyboard search built into Qt's item views would jump from b1 to the next text starting
    // with b, in row 2. A grid that cannot be edited must ignore the letter but still obey the
    // arrow keys.
    guitest::keyClick(&g, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentCol(), 1);
    guitest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(g.currentRow(), 2);
}

TEST(StringGrid, ExceptionInAHookDoesNotEscapePainting)
{
    TRecordingMessages fake;
    // The recording messages are installed before the grid exists and, being declared first, are
    // removed after it is destroyed, so painting at any point in between is covered.
    TScopedMessages scope(fake);
    TStringGrid g;
    g.resize(200, 150);
    // Qt does not support exceptions passing through its event handlers, so one thrown by a hook
    // has to be caught inside the painting code. A message box there could cause another repaint
    // and the same exception again.
    g.onCellStyle = [](int, int, TCellStyle&) { throw std::runtime_error("bad"); };
    g.show();
    settle();
    EXPECT_NO_THROW(g.grab());
    EXPECT_TRUE(fake.entries.empty()); // painting never opens a message box
}

TEST(StringGrid, LargeGridFillsThroughTheWidget)
{
    TStringGrid g;
    g.setColCount(30);
    g.setRowCount(100000);
    for (int c = 0; c < 30; ++c)
        for (int r = 0; r < 100000; ++r)
            g.setCellLatin1(c, r, "12.5");
    settle();
    EXPECT_EQ(g.cell(29, 99999), QStringLiteral("12.5"));
    EXPECT_EQ(g.gridModel().table().colCount(), 30);
    // 3 million cells within 30 MiB leaves about 10 bytes for each, which is possible only if a
    // short text such as 12.5 needs no allocation of its own.
    EXPECT_LT(g.gridModel().table().memoryBytes(), 30u * 1024u * 1024u);
}

// Column widths are minimums: a column is shown at least as wide as its
// widest text (header, labels, values) in the grid's font, and no narrower
// than its set width.
TEST(StringGrid, ColumnsAreAsWideAsTheirTexts)
{
    TStringGrid g;
    g.setColCount(3);
    g.setRowCount(3);
    g.setDefaultColWidth(35);
    g.setColWidths(0, 100);
    const QString label = QString::fromUtf8("Antal enskilt upparbetade (st)");
    g.setCell(0, 1, label);
    g.setCell(1, 0, QStringLiteral("2021-02-11T10:15:00"));
    g.setCell(1, 1, QStringLiteral("0.009"));
    g.setCell(2, 1, QStringLiteral("1"));
    // Measures right away instead of waiting for the posted change, so the widths can be checked
    // without running the event loop.
    g.fitColumns();
    const QFontMetrics fm(g.font());
    EXPECT_EQ(g.colWidths(0), 100); // the set width is kept
    // The 6 pixels are a lower bound for the space around the text. Column 0 shows the two widths
    // side by side: colWidths() still returns the 100 that was set, while shownColWidth() grows to
    // fit the label.
    EXPECT_GE(g.shownColWidth(0), fm.horizontalAdvance(label) + 6);
    EXPECT_GE(g.shownColWidth(1), fm.horizontalAdvance(QStringLiteral("2021-02-11T10:15:00")) + 6);
    EXPECT_EQ(g.shownColWidth(2), 35); // a short text keeps the set width
    // The headers carry the shown widths, so the cells are painted whole.
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), g.shownColWidth(1) + 1);
    EXPECT_EQ(g.contentWidth(), 2 * g.frameWidth() + g.colPitch(0) + g.colPitch(1) + g.colPitch(2));

    // A shorter text narrows the column again, down to its set width; the
    // change is measured on its own after the model's change is posted.
    g.setCell(1, 0, QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_GE(g.shownColWidth(1), fm.horizontalAdvance(QStringLiteral("0.009")) + 6);
    EXPECT_LT(g.shownColWidth(1), fm.horizontalAdvance(QStringLiteral("2021-02-11T10:15:00")));
    // Rows that go take their texts' widths with them, rows that come back
    // bring them again: measured once the changes are posted.
    g.setRowCount(1);
    QApplication::processEvents();
    EXPECT_EQ(g.shownColWidth(0), 100);
    g.setRowCount(3);
    g.setCell(2, 2, QStringLiteral("2"));
    QApplication::processEvents();
    EXPECT_GE(g.shownColWidth(0), fm.horizontalAdvance(label) + 6);
    // A larger font widens the columns.
    const int before = g.shownColWidth(0);
    QFont big = g.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    // No events are processed after this call, so the columns must be measured again within the
    // font change itself.
    g.setFont(big);
    EXPECT_GT(g.shownColWidth(0), before);
}

// Long columns of keys and counts are sized as wide as measuring each text
// would make them, in every font, with other texts among them.
TEST(StringGrid, DigitColumnsAreAsWideAsTheirWidestText)
{
    // In a proportional font more digits need not mean a wider text: ten narrow ones can take less
    // room than eight wide ones. Sizing by character count alone would pick the wrong row.
    const QStringList keys = {QStringLiteral("7"), QStringLiteral("1111111111"), QStringLiteral("8080808"),
                              QStringLiteral("4711"), QStringLiteral("0000000001"), QStringLiteral("99999999")};
    QFont small = QApplication::font();
    QFont big = small;
    big.setPointSizeF(small.pointSizeF() * 2.5);
    QFont serif(QStringLiteral("Serif"));
    QFont italic = small;
    italic.setItalic(true);
    TStringGrid g;
    g.setFont(small);
    // A set width of 0 can never be the larger one, so the result depends on the texts alone and
    // can be compared exactly.
    g.setDefaultColWidth(0);
    g.setColCount(2);
    g.setRowCount(3000);
    for (int r = 0; r < g.rowCount(); ++r) {
        // The 6 keys and 7 final digits repeat after 42 rows, so each key meets each digit; row 8,
        // for example, holds 80808081. In the other column, row 2500 puts a text with a comma deep
        // among plain digits.
        g.setCell(0, r, keys[r % keys.size()] + QString::number(r % 7));
        g.setCell(1, r, r == 2500 ? QStringLiteral("12,5") : keys[(r + 3) % keys.size()]);
    }
    g.gridModel().flushChanges();
    // A change of font measures the columns again in the new font.
    for (const QFont& font : {small, big, serif, italic, small}) {
        g.setFont(font);
        const QFontMetrics fm(g.font());
        for (int c = 0; c < 2; ++c) {
            int widest = 0;
            for (int r = 0; r < g.rowCount(); ++r)
                widest = std::max(widest, fm.horizontalAdvance(g.cell(c, r)));
            // The exact match works both ways: a smaller value would cut a text off, and a larger
            // one would mean the quick measurement overestimates. 8 is the full padding beside the
            // text.
            EXPECT_EQ(g.shownColWidth(c), widest + 8) << font.toString().toStdString() << " col " << c;
        }
    }
}

// A grid kept at the size of its content shows every column whole and,
// below the row limit, every row, without scroll bars; it follows later
// changes of texts and rows.
TEST(StringGrid, FitToContentShowsEveryColumnAndEveryRowBelowTheLimit)
{
    const struct {
        int rows;
        int fixedRows;
        int fixedCols;
        bool allRows;
    } cases[] = {{1, 0, 0, true}, {8, 1, 1, true}, {14, 1, 1, true}, {15, 1, 1, false}, {40, 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        TStringGrid g;
        g.setColCount(5);
        g.setRowCount(c.rows);
        g.setFixedRows(c.fixedRows);
        g.setFixedCols(c.fixedCols);
        g.setDefaultColWidth(40);
        g.setFitToContent(15);
        for (int r = 0; r < c.rows; ++r)
            g.setCell(0, r, QStringLiteral("Energi, fuktig (MWh) %1").arg(r));
        g.setCell(4, 0, QStringLiteral("Contorta and others"));
        QApplication::processEvents();
        g.show();
        settle();
        // When rows have to scroll, the bar takes its width from the viewport. The grid adds the
        // same amount, or the last column would be cut and a horizontal bar would appear.
        EXPECT_EQ(g.width(), g.contentWidth() + (c.allRows ? 0 : g.verticalScrollBar()->sizeHint().width()));
        EXPECT_FALSE(g.horizontalScrollBar()->isVisible());
        EXPECT_EQ(g.verticalScrollBar()->isVisible(), !c.allRows);
        // The last column ends inside the viewport.
        const int lastRight = g.columnViewportPosition(4) + g.columnWidth(4);
        EXPECT_LE(lastRight, g.viewport()->width());
        const int lastRow = c.rows - 1;
        if (c.allRows && lastRow >= c.fixedRows) {
            EXPECT_LE(g.rowViewportPosition(lastRow) + g.rowHeight(lastRow), g.viewport()->height());
        }
    }

    // Later texts widen it; more rows make it higher.
    TStringGrid g;
    g.setColCount(2);
    g.setRowCount(3);
    g.setFitToContent(15);
    g.show();
    settle();
    const QSize before = g.size();
    g.setCell(1, 2, QStringLiteral("a much longer text than before"));
    // Six rows are still below the limit of 15, so the grid grows in height without a scroll bar
    // and its width stays exactly that of the content.
    g.setRowCount(6);
    QApplication::processEvents();
    EXPECT_GT(g.width(), before.width());
    EXPECT_GT(g.height(), before.height());
    EXPECT_EQ(g.width(), g.contentWidth());
}
