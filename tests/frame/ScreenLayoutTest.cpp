// The analysis window on the screen: on real files, at two screen sizes and
// in both languages, every tab and inner tab is shown in turn in the main
// window and its layout is checked: the tab rows stay in sight, what does
// not fit scrolls inside the page, small grids show every row and column
// whole, maps take most of their page with one scale both ways, and every
// value axis labels each of its ticks readably.
#include "FrameFiles.h"

#include "core/ChildChart.h"
#include "core/ChildLayout.h"
#include "maps/MapCanvas.h"
#include "widgets/StringGrid.h"

#include <QAbstractScrollArea>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QValueAxis>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

// The page of a page control that holds w, and that control.
QWidget* PageOf(QWidget* w, TPageControl** control = nullptr)
{
    for (QWidget* child = w; child; child = child->parentWidget())
        for (QWidget* up = child->parentWidget(); up; up = up->parentWidget())
            if (auto* pc = qobject_cast<TPageControl*>(up)) {
                if (pc->indexOf(child) >= 0) {
                    if (control)
                        *control = pc;
                    return child;
                }
                break;
            }
    return nullptr;
}

// Makes every page between w and the window the shown one.
void ShowPage(QWidget* page)
{
    for (QWidget* p = page; p;) {
        TPageControl* pc = nullptr;
        p = PageOf(p, &pc);
        if (!p)
            break;
        pc->setActivePageIndex(pc->indexOf(p));
        p = pc;
    }
}

bool Shown(const QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

enum class TRule { TabRows, GridColumns, GridRows, Maps, ClassLabels, AxisLabels };

class ScreenLayout : public FrameFiles {
protected:
    // Opens a real file in a window of its own in the main window of the
    // given size; the analysis window.
    TChildForm* Open(const QString& name, QSize screen, bool swedish)
    {
        WriteSwedishSetting(swedish);
        // The screen of the size: the main window fills it.
        MainWindow().setWindowState(Qt::WindowNoState);
        MainWindow().show();
        MainWindow().resize(screen);
        Settle();
        messages.openFileAnswers = {{QFileInfo(name).isAbsolute() ? name : CopyReal(name)}};
        MainWindow().FileOpen1->trigger();
        Settle();
        const QList<QWidget*> forms = MainWindow().ChildForms();
        return forms.isEmpty() ? nullptr : qobject_cast<TChildForm*>(forms.last());
    }

    // Every page that is shown by a visible tab, innermost pages included.
    static QList<QWidget*> Pages(TChildForm& f)
    {
        QList<QWidget*> out;
        for (TPageControl* pc : f.findChildren<TPageControl*>()) {
            for (int i = 0; i < pc->count(); ++i) {
                if (!pc->isTabVisible(i))
                    continue;
                // Pages under a hidden tab of an outer control are skipped.
                bool reachable = true;
                for (QWidget* p = pc; p && p != &f;) {
                    TPageControl* outer = nullptr;
                    p = PageOf(p, &outer);
                    if (!p)
                        break;
                    reachable = reachable && outer->isTabVisible(outer->indexOf(p));
                    p = outer;
                }
                if (reachable)
                    out << pc->widget(i);
            }
        }
        return out;
    }

    // Checks the shown page against one layout rule.
    void CheckPage(TChildForm& f, QWidget* page, TRule rule)
    {
        SCOPED_TRACE(page->objectName().toStdString());
        if (rule == TRule::TabRows)
            CheckTabRows(page);
        if (rule == TRule::GridColumns || rule == TRule::GridRows)
            CheckGrids(page, rule);
        if (rule == TRule::Maps)
            CheckMaps(page);
        if (rule == TRule::ClassLabels)
            CheckClassLabels(f, page);
        if (rule == TRule::AxisLabels)
            CheckAxisLabels(page);
    }

    // The main window scrolls nothing: the tab rows are in sight.
    void CheckTabRows(QWidget* page)
    {
        QMdiArea* area = MainWindow().ClientArea();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        const QRect visible = area->viewport()->rect();
        for (QWidget* p = page; p;) {
            TPageControl* pc = nullptr;
            p = PageOf(p, &pc);
            if (!p)
                break;
            const QRect bar(pc->tabBar()->mapTo(area->viewport(), QPoint(0, 0)), pc->tabBar()->size());
            EXPECT_TRUE(visible.contains(bar)) << pc->objectName().toStdString();
            p = pc;
        }
    }

    void CheckGrids(QWidget* page, TRule rule)
    {
        for (TStringGrid* g : page->findChildren<TStringGrid*>()) {
            if (!Shown(g) || PageOf(g) != page)
                continue;
            SCOPED_TRACE(g->objectName().toStdString());
            // No column narrower than its widest text.
            const QFontMetrics fm(g->font());
            for (int c = 0; rule == TRule::GridColumns && c < g->colCount(); ++c) {
                if (g->colWidths(c) < 0)
                    continue;
                int widest = 0;
                for (int r = 0; r < std::min(g->rowCount(), 200); ++r)
                    widest = std::max(widest, fm.horizontalAdvance(g->cell(c, r)));
                EXPECT_GE(g->shownColWidth(c), widest) << "column " << c;
            }
            if (rule != TRule::GridRows || g->rowCount() == 0 || g->rowCount() >= kGridAllRowsBelow)
                continue;
            // Fewer than 15 rows: every row and every column in sight.
            EXPECT_FALSE(g->verticalScrollBar()->isVisible());
            EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
            const int last = g->rowCount() - 1;
            if (last >= g->fixedRows())
                EXPECT_LE(g->rowViewportPosition(last) + g->rowHeight(last), g->viewport()->height());
            for (int c = g->colCount() - 1; c >= g->fixedCols(); --c)
                if (g->colWidths(c) >= 0) {
                    EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width());
                    break;
                }
        }
    }

    // A map takes at least 60 % of its page's width, one scale both ways.
    void CheckMaps(QWidget* page)
    {
        for (TMapCanvas* m : page->findChildren<TMapCanvas*>()) {
            if (!Shown(m) || PageOf(m) != page)
                continue;
            SCOPED_TRACE(m->objectName().toStdString());
            EXPECT_GE(m->width(), 0.6 * page->width());
            const QRectF w = m->visibleWorld();
            const QRect r = m->plotRect();
            EXPECT_NEAR(r.width() / w.width(), r.height() / w.height(), 0.02 * r.width() / w.width());
        }
    }

    // The class axes of the removal and stump charts label no more classes
    // than fit.
    void CheckClassLabels(TChildForm& f, QWidget* page)
    {
        for (TChart* c : page->findChildren<TChart*>()) {
            if (!Shown(c) || PageOf(c) != page || c->bottomAxis()->tickType() != QValueAxis::TicksDynamic)
                continue;
            SCOPED_TRACE(c->objectName().toStdString());
            QValueAxis* a = c->bottomAxis();
            const double pixels = c->chart()->plotArea().width() * a->tickInterval() / (a->max() - a->min());
            const QFontMetrics fm(a->labelsFont());
            if (c != f.chartUttag && c != f.chartStubbeAntal && c != f.chartStubbeVikt)
                continue;
            // The widest label fits between its neighbours; classes of 2 cm
            // are thinned only as far as needed.
            const int label = fm.horizontalAdvance(QStringLiteral("60"));
            EXPECT_GE(pixels, label);
            if (a->tickInterval() > 2)
                EXPECT_LT(pixels / 2, label + 2 * fm.horizontalAdvance(QLatin1Char('0')));
            ++labelledCharts;
        }
    }

    int labelledCharts = 0;

    // Every value axis of a shown chart has room for each tick label: on a
    // vertical axis a label's height between two ticks, on a horizontal one
    // the width of its widest end label; no label is cut to "...".
    void CheckAxisLabels(QWidget* page)
    {
        for (TChart* c : page->findChildren<TChart*>()) {
            if (!Shown(c) || PageOf(c) != page)
                continue;
            SCOPED_TRACE(c->objectName().toStdString());
            const QRectF plot = c->chart()->plotArea();
            for (QAbstractAxis* x : c->chart()->axes()) {
                auto* a = qobject_cast<QValueAxis*>(x);
                if (!a || !a->isVisible() || !a->labelsVisible() || a->tickType() != QValueAxis::TicksDynamic ||
                    !(a->max() > a->min()))
                    continue;
                const double intervals = (a->max() - a->min()) / a->tickInterval();
                const QFontMetricsF fm(a->labelsFont());
                if (a->orientation() == Qt::Vertical) {
                    // A label's height and the room Qt keeps around it.
                    EXPECT_GE(plot.height() / intervals, fm.height() + 4)
                        << "left axis " << a->min() << ".." << a->max() << " every " << a->tickInterval() << " on "
                        << plot.height() << " px";
                } else {
                    const double widest = std::max(fm.horizontalAdvance(QString::number(a->max(), 'g', 6)),
                                                   fm.horizontalAdvance(QString::number(a->min(), 'g', 6)));
                    EXPECT_GE(plot.width() / intervals, widest)
                        << "bottom axis " << a->min() << ".." << a->max() << " every " << a->tickInterval() << " on "
                        << plot.width() << " px";
                }
                ++labelledAxes;
            }
            for (QGraphicsItem* item : c->scene()->items())
                if (auto* t = dynamic_cast<QGraphicsTextItem*>(item); t && t->isVisible())
                    EXPECT_FALSE(t->toPlainText().contains(QLatin1String("...")) ||
                                 t->toPlainText().contains(QChar(0x2026)))
                        << "label \"" << t->toPlainText().toStdString() << "\"";
        }
    }

    int labelledAxes = 0;

    // A real file whose first log is `metres` long.
    QString WithLongLog(const QString& name, int metres)
    {
        QByteArray bytes = RealFileBytes(name);
        const qsizetype at = bytes.indexOf("<LogLength>");
        EXPECT_GE(at, 0);
        const qsizetype from = at + qsizetype(qstrlen("<LogLength>")), to = bytes.indexOf("</LogLength>", from);
        bytes.replace(from, to - from, QByteArray::number(metres * 100));
        return Write(QStringLiteral("LongLog.hpr"), bytes);
    }

    // The area page of a real file on a screen of the given size, shown, and
    // the scroll area the page holds.
    void OpenAreaPage(QSize screen, TChildForm*& f, QAbstractScrollArea*& scroll)
    {
        f = Open(kV30, screen, true);
        ASSERT_TRUE(f);
        ShowPage(f->TabSheet36);
        Settle();
        scroll = f->TabSheet36->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(scroll);
    }

    void CheckEveryPage(const QString& file, QSize screen, bool swedish, TRule rule)
    {
        SCOPED_TRACE(::testing::Message() << file.toStdString() << " " << screen.width() << "x" << screen.height()
                                          << (swedish ? " sv" : " en"));
        TChildForm* f = Open(file, screen, swedish);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->creationError.isEmpty());
        for (QWidget* page : Pages(*f)) {
            ShowPage(page);
            Settle();
            CheckPage(*f, page, rule);
        }
        MainWindow().CloseAllExecute();
        Settle();
    }
};

} // namespace

TEST_F(ScreenLayout, TabRowsStayInSightOfTheMainWindow)
{
    for (const QString& file : {kV30, kV33})
        for (QSize screen : {QSize(1600, 1000), QSize(1366, 768)})
            for (bool swedish : {true, false})
                CheckEveryPage(file, screen, swedish, TRule::TabRows);
}

TEST_F(ScreenLayout, NoGridColumnNarrowerThanItsWidestText)
{
    for (const QString& file : {kV30, kV33})
        for (QSize screen : {QSize(1600, 1000), QSize(1366, 768)})
            for (bool swedish : {true, false})
                CheckEveryPage(file, screen, swedish, TRule::GridColumns);
}

TEST_F(ScreenLayout, GridsOfFewerThan15RowsShowEveryRowAndColumn)
{
    for (const QString& file : {kV30, kV33})
        for (QSize screen : {QSize(1600, 1000), QSize(1366, 768)})
            for (bool swedish : {true, false})
                CheckEveryPage(file, screen, swedish, TRule::GridRows);
}

TEST_F(ScreenLayout, MapsTakeMostOfTheirPageWithOneScale)
{
    for (const QString& file : {kV30, kV33})
        for (QSize screen : {QSize(1600, 1000), QSize(1366, 768)})
            for (bool swedish : {true, false})
                CheckEveryPage(file, screen, swedish, TRule::Maps);
}

TEST_F(ScreenLayout, ClassAxesLabelOnlyWhatFits)
{
    for (QSize screen : {QSize(1600, 1000), QSize(1366, 768), QSize(1024, 700)})
        CheckEveryPage(kV30, screen, true, TRule::ClassLabels);
    // The removal chart and both stump histograms at each size.
    EXPECT_EQ(labelledCharts, 9);
}

// Every value axis labels each tick readably on the screen it has, also
// when a damaged log of 50 km stretches the tree-height axis (20 ticks of
// 2 500 m on 270 pixels were each cut to "...").
TEST_F(ScreenLayout, ValueAxesLabelEveryTickReadably)
{
    const QString longLog = WithLongLog(kV30, 50000);
    for (QSize screen : {QSize(1600, 1000), QSize(1366, 768)}) {
        CheckEveryPage(kV30, screen, true, TRule::AxisLabels);
        CheckEveryPage(longLog, screen, false, TRule::AxisLabels);
    }
    EXPECT_GT(labelledAxes, 20);
}

// The tree-height axis of a 50 km log on the low screen: its ticks are
// bounded by its pixels, and follow when the chart grows.
TEST_F(ScreenLayout, TheTreeHeightAxisOfA50KmLogHasTheTicksItsPixelsHold)
{
    TChildForm* f = Open(WithLongLog(kV30, 50000), QSize(1366, 768), true);
    ASSERT_TRUE(f);
    ShowPage(f->TabSheet61);
    Settle();
    TChart* c = f->ChartHeightCurve;
    QValueAxis* y = c->leftAxis();
    ASSERT_GE(y->max(), 50000);
    const double low = c->chart()->plotArea().height();
    const double lowTicks = (y->max() - y->min()) / y->tickInterval();
    const double line = QFontMetricsF(y->labelsFont()).height();
    EXPECT_LT(low, 400);
    EXPECT_LE(lowTicks * line, low);
    EXPECT_GE(lowTicks, 2);
    // Taller: room for more ticks, on the same rule.
    c->setMinimumHeight(800);
    Settle();
    const double high = c->chart()->plotArea().height();
    ASSERT_GT(high, 2 * low);
    const double highTicks = (y->max() - y->min()) / y->tickInterval();
    EXPECT_GT(highTicks, lowTicks);
    EXPECT_LE(highTicks * line, high);
    MainWindow().CloseAllExecute();
    Settle();
}

// A page whose content is larger than the room scrolls inside itself, and
// the tab row above it stays where it is.
TEST_F(ScreenLayout, APageTooLargeScrollsInsideItself)
{
    TChildForm* f = nullptr;
    QAbstractScrollArea* scroll = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenAreaPage(QSize(1366, 768), f, scroll));
    // The area picture is as large as the harvest-order map's full size.
    ASSERT_GT(f->imAreal->height(), scroll->viewport()->height());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    const QPoint tabs = f->PageControl1->tabBar()->mapTo(f, QPoint(0, 0));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    Settle();
    EXPECT_EQ(f->PageControl1->tabBar()->mapTo(f, QPoint(0, 0)), tabs);
    EXPECT_FALSE(MainWindow().ClientArea()->verticalScrollBar()->isVisible());
}

// On a wide screen the area picture stands whole at the top left of its
// page, its options beside it, and the page needs no scrolling.
TEST_F(ScreenLayout, TheAreaPictureStandsWholeBesideItsOptions)
{
    TChildForm* f = nullptr;
    QAbstractScrollArea* scroll = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenAreaPage(QSize(1600, 1000), f, scroll));
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    const QRect picture(f->imAreal->mapTo(scroll->viewport(), QPoint(0, 0)), f->imAreal->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(picture));
    EXPECT_LT(picture.top(), 20);
    for (QWidget* w : {static_cast<QWidget*>(f->GroupBox15), static_cast<QWidget*>(f->GroupBox11),
                       static_cast<QWidget*>(f->GroupBox7), static_cast<QWidget*>(f->GroupBox10),
                       static_cast<QWidget*>(f->lblArealNyckeltal)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        EXPECT_GE(r.left(), picture.right());
        EXPECT_TRUE(scroll->viewport()->rect().contains(r));
    }
}

TEST(FittedTickStep, LabelsThinnedUntilTheyFit)
{
    const struct {
        double span, step, plot;
        int label, factor;
    } cases[] = {
        {60, 2, 900, 20, 1},  // 30 px a step
        {60, 2, 500, 20, 2},  // 16.7 px: every second class
        {60, 2, 250, 20, 4},  // 8.3 px: every fourth
        {60, 2, 0, 20, 64},   // no room at all: the limit
        {0, 2, 500, 20, 1},   // nothing to label
    };
    for (const auto& c : cases)
        EXPECT_EQ(FittedTickStep(c.span, c.step, c.plot, c.label), c.factor) << c.plot;
}
