// The arrangement of the analysis, map and fuel pages: every map takes the
// room of its page with its legend beside it, result grids take the size of
// their content, and every page that holds no further pages scrolls inside
// itself, so the window fits the screen with its tab rows in sight.
#include "core/ChildLayout.h"
#include "core/ChildChart.h"
#include "core/PageArrangement.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"

#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>

#include <vector>

namespace stemlyx {

namespace {

using arrange::Clear;
using arrange::Fresh;
using arrange::Take;

QVBoxLayout* Column(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = true)
{
    auto* l = new QVBoxLayout;
    l->setSpacing(6);
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        Take(w);
        l->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    if (stretchAtEnd)
        l->addStretch(1);
    return l;
}

// A map page: the map takes the room, its legend and tables stand in a
// column to its right.
void BesideMap(QWidget* page, QWidget* map, std::initializer_list<QWidget*> side, QLayout* left = nullptr)
{
    Take(map);
    QVBoxLayout* column = Column(side);
    auto* row = Fresh<QHBoxLayout>(page);
    if (left)
        row->addLayout(left);
    row->addWidget(map, 1);
    row->addLayout(column);
}

// Moves the items of a box or grid layout into a new layout of the same
// kind on `to`; false for other kinds (left as they are).
bool MoveLayout(QLayout* from, QWidget* to)
{
    if (auto* box = qobject_cast<QBoxLayout*>(from)) {
        auto* nb = new QBoxLayout(box->direction(), to);
        nb->setContentsMargins(box->contentsMargins());
        nb->setSpacing(box->spacing());
        while (box->count() > 0) {
            const int stretch = box->stretch(0);
            QLayoutItem* item = box->takeAt(0);
            if (QLayout* sub = item->layout()) {
                sub->setParent(nullptr);
                nb->addLayout(sub, stretch);
            } else {
                nb->addItem(item);
                nb->setStretch(nb->count() - 1, stretch);
            }
        }
        return true;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(from)) {
        auto* ng = new QGridLayout(to);
        ng->setContentsMargins(grid->contentsMargins());
        ng->setHorizontalSpacing(grid->horizontalSpacing());
        ng->setVerticalSpacing(grid->verticalSpacing());
        for (int r = 0; r < grid->rowCount(); ++r) {
            ng->setRowStretch(r, grid->rowStretch(r));
            ng->setRowMinimumHeight(r, grid->rowMinimumHeight(r));
        }
        for (int c = 0; c < grid->columnCount(); ++c) {
            ng->setColumnStretch(c, grid->columnStretch(c));
            ng->setColumnMinimumWidth(c, grid->columnMinimumWidth(c));
        }
        struct TCell {
            QLayoutItem* item;
            int row, col, rowSpan, colSpan;
        };
        std::vector<TCell> cells;
        for (int i = grid->count() - 1; i >= 0; --i) {
            TCell c{nullptr, 0, 0, 1, 1};
            grid->getItemPosition(i, &c.row, &c.col, &c.rowSpan, &c.colSpan);
            c.item = grid->takeAt(i);
            cells.push_back(c);
        }
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            if (QLayout* sub = it->item->layout()) {
                sub->setParent(nullptr);
                ng->addLayout(sub, it->row, it->col, it->rowSpan, it->colSpan);
            } else {
                ng->addItem(it->item, it->row, it->col, it->rowSpan, it->colSpan, it->item->alignment());
            }
        }
        return true;
    }
    return false;
}

} // namespace

void ScrollInsidePage(QWidget* page)
{
    QLayout* old = page ? page->layout() : nullptr;
    if (!old || !(qobject_cast<QBoxLayout*>(old) || qobject_cast<QGridLayout*>(old)))
        return;
    auto* content = new QWidget;
    const QList<QWidget*> children = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    MoveLayout(old, content);
    delete old;
    for (QWidget* w : children) {
        const bool hidden = w->isHidden();
        w->setParent(content);
        w->setHidden(hidden);
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

int FittedTickStep(double span, double step, double plotWidth, int labelWidth)
{
    if (span <= 0 || step <= 0 || labelWidth <= 0)
        return 1;
    int k = 1;
    while (k < 64 && plotWidth * step * k / span < labelWidth)
        k *= 2;
    return k;
}

void TChildForm::ArrangeAnalysisTabs()
{
    // Maps with their legends beside them.
    BesideMap(TabSheet23, chartTrsl, {imTrsl});
    BesideMap(TabSheet31, chartVolInt, {imVolInt});
    BesideMap(TabSheet32, chartMedelInt, {imMedelInt});
    BesideMap(TabSheet25, chartSIInt, {imSIInt, GroupBox16});
    BesideMap(TabSheet60, ChartStumpTreatm, {IMStumptreatm, sgStumpTreatment});
    BesideMap(TabSheet45, chartGrotInt, {imGrotInt});
    {
        // The rot rule's product boxes and the summary to the left of the map.
        auto* left = new QVBoxLayout;
        for (QWidget* w : {static_cast<QWidget*>(lblRot), FlowPanelRot, static_cast<QWidget*>(Label13)}) {
            Take(w);
            w->setFixedWidth(260);
            left->addWidget(w);
        }
        Label13->setWordWrap(true);
        left->addStretch(1);
        BesideMap(TabSheet29, chartRot, {imRot}, left);
    }

    // Fuel: the tables on the left, the inner pages with the maps beside them;
    // the inner tabs read across.
    for (TPageControl* pc : {PageControl11, PageControl12}) {
        pc->setTabPosition(QTabWidget::North);
        pc->tabBar()->removeEventFilter(this);
        for (int i = 0; i < pc->count(); ++i)
            pc->setTabText(i, pc->tabText(i).trimmed());
    }
    {
        auto* body = qobject_cast<QVBoxLayout*>(TabSheet7->layout());
        Take(sgUttag);
        Take(sgTrslStamredov);
        Take(PageControl11);
        auto* row = new QHBoxLayout;
        row->addLayout(Column({sgUttag, sgTrslStamredov}));
        row->addWidget(PageControl11, 1);
        if (body)
            body->addLayout(row, 1);
    }
    {
        auto* body = qobject_cast<QVBoxLayout*>(TabSheetStubbe->layout());
        QWidget* box = sgStubbe->parentWidget();
        Take(clbTrsl);
        Take(box);
        Take(PageControl12);
        box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        auto* row = new QHBoxLayout;
        row->addLayout(Column({clbTrsl, box}));
        row->addWidget(PageControl12, 1);
        if (body)
            body->addLayout(row, 1);
    }

    // Area: the unit stands right after the own-value edit.
    if (QWidget* bar = lblEdErsBerAreal->parentWidget(); auto* g = qobject_cast<QGridLayout*>(bar->layout())) {
        Take(lblEdErsBerAreal);
        Take(Label12);
        auto* own = new QHBoxLayout;
        own->setSpacing(4);
        own->addWidget(lblEdErsBerAreal);
        own->addWidget(Label12);
        own->addStretch(1);
        g->addLayout(own, g->rowCount(), 0, 1, 2);
    }

    // The strip width's label stands before its slider.
    if (QWidget* bar = Label11->parentWidget(); auto* g = qobject_cast<QGridLayout*>(bar->layout())) {
        for (QWidget* w : {static_cast<QWidget*>(cbArealMellan), static_cast<QWidget*>(Label11),
                           static_cast<QWidget*>(TrackBar2), static_cast<QWidget*>(lblEdAvst)})
            g->removeWidget(w);
        g->addWidget(cbArealMellan, 0, 0, 1, 2, Qt::AlignLeft);
        g->addWidget(Label11, 1, 0, Qt::AlignLeft);
        g->addWidget(TrackBar2, 1, 1);
        g->addWidget(lblEdAvst, 2, 0, 1, 2, Qt::AlignLeft);
    }

    // Area: the picture at the top left, whole on a wide screen; its
    // options in a column beside it.
    {
        Take(imAreal);
        QVBoxLayout* column = Column({GroupBox15, GroupBox11, GroupBox7, GroupBox10, lblArealNyckeltal});
        auto* row = Fresh<QHBoxLayout>(TabSheet36);
        row->addWidget(imAreal, 0, Qt::AlignLeft | Qt::AlignTop);
        row->addLayout(column);
        row->addStretch(1);
    }

    // Forest data: the removal summary beside its chart; the prognosis
    // summaries one under the other.
    {
        auto* body = qobject_cast<QVBoxLayout*>(TabSheet39->layout());
        Take(sgUttSum);
        Take(chartUttag);
        auto* row = new QHBoxLayout;
        row->addLayout(Column({sgUttSum}));
        row->addWidget(chartUttag, 1);
        if (body)
            body->addLayout(row, 1);
    }
    {
        auto* col = Fresh<QVBoxLayout>(TabSheet35);
        Take(sgKvar);
        Take(sgKvarTrsl);
        col->addWidget(sgKvar, 0, Qt::AlignLeft | Qt::AlignTop);
        col->addWidget(sgKvarTrsl, 0, Qt::AlignLeft | Qt::AlignTop);
        col->addStretch(1);
    }

    // Small result grids show every row and every column whole.
    for (TStringGrid* g : {sgUttSum, sgKvar, sgKvarTrsl, sgUttag, sgTrslStamredov, sgStubbe, sgStumpTreatment,
                           sgHojdkurva, sgFileData, sgSumProdPris})
        g->setFitToContent(kGridAllRowsBelow);
    // The count matrix is sized by its filler; until then it shows its
    // empty columns whole.
    sgSumProdAntal->setFixedWidth(sgSumProdAntal->contentWidth() + 20);

    // Class axes keep their labels apart.
    for (TChart* c : {chartUttag, ChartSammanslagna, chartStubbeAntal, chartStubbeVikt, chartKvarSt, chartKvarG,
                      chartKvarVol, chartKvarH, chartKlassUtt})
        c->keepBottomLabelsApart();

    // Every page without pages of its own scrolls inside itself.
    for (TPageControl* pc : findChildren<TPageControl*>())
        for (int i = 0; i < pc->count(); ++i)
            if (QWidget* page = pc->widget(i); page->findChildren<TPageControl*>().isEmpty())
                ScrollInsidePage(page);
}

} // namespace stemlyx
