// Where the report tabs' controls stand: the controls are created in a
// plain column per tab; this moves them into the places the tabs are read
// in (facts beside chart and logs, grids beside their charts, side panels).
#include "core/ChildChart.h"
#include "core/PageArrangement.h"
#include "core/StemlyxChild.h"

#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>

static void InitReportPictures() { Q_INIT_RESOURCE(ReportPictures); }

namespace stemlyx {

namespace {

using arrange::Clear;
using arrange::Fresh;
using arrange::Take;

QVBoxLayout* Column(std::initializer_list<QWidget*> widgets, int stretchLast = 0)
{
    auto* l = new QVBoxLayout;
    l->setSpacing(4);
    for (QWidget* w : widgets) {
        Take(w);
        l->addWidget(w);
    }
    if (stretchLast == 0)
        l->addStretch(1);
    return l;
}

// Pictures of the stem report's four flags.
QPixmap Icon(const QString& text, const QColor& color, int kind)
{
    QPixmap pm(56, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(140), 1.5));
    p.setBrush(color.lighter(160));
    p.drawRoundedRect(QRectF(1, 1, 54, 38), 6, 6);
    p.setBrush(color);
    switch (kind) {
    case 0: { // fuel: a leaf
        QPainterPath leaf;
        leaf.moveTo(8, 30);
        leaf.cubicTo(8, 10, 22, 6, 26, 6);
        leaf.cubicTo(26, 20, 20, 30, 8, 30);
        p.drawPath(leaf);
        break;
    }
    case 1: // multi-tree: three trunks
        for (int k = 0; k < 3; ++k)
            p.drawRect(QRectF(7 + 6 * k, 9 + 3 * k, 4, 24 - 3 * k));
        break;
    case 2: // joined: two parts meeting
        p.drawRect(QRectF(4, 16, 10, 8));
        p.drawRect(QRectF(15, 16, 10, 8));
        break;
    default: { // no top: a trunk cut straight
        p.drawRect(QRectF(12, 14, 8, 20));
        p.drawLine(QPointF(8, 12), QPointF(24, 12));
        break;
    }
    }
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setBold(true);
    // Beside the picture, a word a line where one line is too narrow ("No
    // top"), smaller where a word would touch the edge.
    const QRectF room(29, 2, 25, 36);
    for (int size = 10; size >= 7; --size) {
        f.setPixelSize(size);
        const QFontMetricsF fm(f);
        bool fits = true;
        for (const QString& word : text.split(u' '))
            fits = fits && fm.horizontalAdvance(word) <= room.width() - 2;
        if (fits)
            break;
    }
    p.setFont(f);
    p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextDontClip, text);
    return pm;
}

} // namespace

void TChildForm::ArrangeReportTabs()
{
    InitReportPictures();

    // "Stamredovisning": track bar on top; the facts on the left with the
    // stepper and the sequence switch under them; on the right the stem's
    // identity, its profile, its logs and a side panel.
    {
        sgStamInfo->setMinimumWidth(320);
        sgStamInfo->setMinimumHeight(26 * (sgStamInfo->defaultRowHeight() + 1) + 4);
        sgStamID->setFixedHeight(sgStamID->defaultRowHeight() + 1 + 2 * sgStamID->frameWidth());
        sgStamID->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sgStamID->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sgStockInfo->setMinimumHeight(8 * (sgStockInfo->defaultRowHeight() + 1) + 24);
        sgStamKomp->setFixedSize(220, 4 * (sgStamKomp->defaultRowHeight() + 1) + 4);
        sgStamKomp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sgStamKomp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const struct {
            QLabel* label;
            const char* text;
            QColor color;
            int kind;
            const char* tip;
        } icons[] = {{imBio, "Bio", QColor(40, 150, 40), 0, "Bränsleanpassad / Fuel adapted"},
                     {imMth, "MTH", QColor(150, 100, 40), 1, "Flerträdshanterad / Multi tree handled"},
                     {imJoined, "Join", QColor(60, 90, 170), 2, "Sammanslagen / Merged"},
                     {imNoTop, "No top", QColor(170, 60, 60), 3, "Topplös / No top"}};
        for (const auto& i : icons) {
            Take(i.label);
            i.label->setPixmap(Icon(QString::fromUtf8(i.text), i.color, i.kind));
            i.label->setFrameShape(QFrame::NoFrame);
            i.label->setFixedSize(58, 42);
            i.label->setToolTip(QString::fromUtf8(i.tip));
        }
        QList<QWidget*> moved{TrackBar4, UpDown1, edStemNo, lblTrsl, lblRepeatedCoordStm, ComboStamEnhet,
                              cbInklFalldaStamordn, sgStamID, sgStamInfo, chartStamvis, sgStockInfo, sgStamKomp};
        for (QWidget* w : moved)
            Take(w);
        auto* g = Fresh<QGridLayout>(TabSheet3);
        g->addWidget(TrackBar4, 0, 0, 1, 2);
        g->addLayout(Column({sgStamInfo, UpDown1, cbInklFalldaStamordn, edStemNo}, 1), 1, 0);
        auto* right = new QGridLayout;
        right->addWidget(sgStamID, 0, 0, 1, 2);
        right->addWidget(chartStamvis, 1, 0, 1, 2);
        right->addWidget(sgStockInfo, 2, 0);
        auto* side = new QVBoxLayout;
        lblTrsl->setAlignment(Qt::AlignCenter);
        QFont bold = lblTrsl->font();
        bold.setBold(true);
        lblTrsl->setFont(bold);
        side->addWidget(lblTrsl);
        side->addWidget(lblRepeatedCoordStm);
        side->addWidget(sgStamKomp);
        side->addWidget(ComboStamEnhet);
        auto* iconGrid = new QGridLayout;
        iconGrid->addWidget(imBio, 0, 0);
        iconGrid->addWidget(imMth, 0, 1);
        iconGrid->addWidget(imJoined, 1, 0);
        iconGrid->addWidget(imNoTop, 1, 1);
        side->addLayout(iconGrid);
        side->addStretch(1);
        right->addLayout(side, 2, 1);
        right->setRowStretch(1, 3);
        right->setRowStretch(2, 1);
        right->setColumnStretch(0, 1);
        g->addLayout(right, 1, 1);
        g->setColumnStretch(1, 1);
        g->setRowStretch(1, 1);
    }

    // "Per trädslag": the species grid and its notes on the left, the pie
    // and the process-category chart, each under its selection, on the right.
    {
        for (QWidget* w : {static_cast<QWidget*>(ComboTrslCirkel), static_cast<QWidget*>(ComboProcCat),
                           static_cast<QWidget*>(lblSammanslagna), static_cast<QWidget*>(lblSammanslagnaTrsl),
                           static_cast<QWidget*>(sgSumTradslag), static_cast<QWidget*>(chartTrslCirkel),
                           static_cast<QWidget*>(chartProcCat)})
            Take(w);
        auto* g = Fresh<QGridLayout>(TabSheet4);
        auto* panel = new QVBoxLayout(Panel7);
        panel->setContentsMargins(0, 0, 0, 0);
        sgSumTradslag->setMinimumHeight(14 * (sgSumTradslag->defaultRowHeight() + 1) + 24);
        panel->addWidget(sgSumTradslag);
        lblSammanslagna->setWordWrap(true);
        lblSammanslagnaTrsl->setWordWrap(true);
        panel->addWidget(lblSammanslagna);
        panel->addWidget(lblSammanslagnaTrsl);
        panel->addStretch(1);
        g->addWidget(Panel7, 0, 0, 4, 1, Qt::AlignTop | Qt::AlignLeft);
        g->addWidget(ComboTrslCirkel, 0, 1, Qt::AlignLeft);
        g->addWidget(chartTrslCirkel, 1, 1);
        g->addWidget(ComboProcCat, 2, 1, Qt::AlignLeft);
        g->addWidget(chartProcCat, 3, 1);
        g->setColumnStretch(1, 1);
        g->setRowStretch(1, 1);
        g->setRowStretch(3, 1);
    }

    // "Per produkt": the count matrix beside the log scatter; the detail
    // grids beside the price and value matrices; the fixed matrix last.
    {
        for (QWidget* w : {static_cast<QWidget*>(sgSumProdAntal), static_cast<QWidget*>(ChartStockDim)})
            Take(w);
        auto* h = Fresh<QHBoxLayout>(TabSheet18);
        h->addWidget(sgSumProdAntal, 0);
        h->addWidget(ChartStockDim, 1);
        for (auto [sheet, grid, detail] : {std::tuple{TabSheet56, sgPrismatris, sgProdDetaljer},
                                           std::tuple{TabSheet59, sgVardematris, sgVardeDetaljer}}) {
            Take(grid);
            Take(detail);
            auto* row = Fresh<QHBoxLayout>(sheet);
            row->addWidget(grid, 3);
            auto* col = new QVBoxLayout;
            detail->setMinimumWidth(260);
            detail->setMaximumHeight(6 * (detail->defaultRowHeight() + 1) + 4);
            col->addWidget(detail);
            col->addStretch(1);
            row->addLayout(col, 1);
        }
        Take(lblBegransningsmark);
        Take(sgBegransningsmatris);
        auto* lim = Fresh<QVBoxLayout>(TabSheet48);
        lim->addWidget(sgBegransningsmatris, 1);
        lim->addWidget(lblBegransningsmark, 0);
        const int fix = PageControl6->indexOf(TabSheet55);
        const QString caption = PageControl6->tabText(fix);
        PageControl6->removeTab(fix);
        PageControl6->addTab(TabSheet55, caption);
    }

    // "Toppdiameter" and "Barkandel": the selections in a side panel beside
    // the chart; the grid (and the bark memo) under them.
    {
        Take(CombobToppdiaTrsl);
        Take(ChartToppdia);
        Take(sgToppdia);
        auto* g = Fresh<QGridLayout>(TabSheet52);
        g->addLayout(Column({CombobToppdiaTrsl}), 0, 0);
        g->addWidget(ChartToppdia, 0, 1);
        sgToppdia->setMaximumHeight(6 * (sgToppdia->defaultRowHeight() + 1) + 24);
        g->addWidget(sgToppdia, 1, 0, 1, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(0, 1);

        for (QWidget* w : {static_cast<QWidget*>(CombobBarkTrsl), static_cast<QWidget*>(RadioGroup1),
                           static_cast<QWidget*>(ChartBark), static_cast<QWidget*>(sgBark),
                           static_cast<QWidget*>(memoLoggBark)})
            Take(w);
        auto* b = Fresh<QGridLayout>(TabSheet57);
        b->addLayout(Column({CombobBarkTrsl, RadioGroup1}), 0, 0);
        b->addWidget(ChartBark, 0, 1);
        sgBark->setMaximumHeight(6 * (sgBark->defaultRowHeight() + 1) + 24);
        b->addWidget(sgBark, 1, 0, 1, 2);
        memoLoggBark->setMaximumHeight(120);
        b->addWidget(memoLoggBark, 2, 0, 1, 2);
        b->setColumnStretch(1, 1);
        b->setRowStretch(0, 1);
    }

    // Selections grow with their items, so no item text is cut.
    for (QWidget* sheet : {TabSheet1, TabSheet3, TabSheet49})
        for (TComboBox* box : sheet->findChildren<TComboBox*>())
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // "Filinformation": the overview map at its own size.
    {
        QPixmap map(QStringLiteral(":/reports/SwedenMap.png"));
        imSverige->setPixmap(map);
        imSverige->setFrameShape(QFrame::NoFrame);
        imSverige->setFixedSize(map.isNull() ? QSize(300, 706) : map.size());
        imSverige->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        shapeObjMark->setGeometry(0, 0, 15, 15);
        shapeObjMark->setStyleSheet(QStringLiteral("background: red; border: 1px solid #600; border-radius: 7px;"));
    }
}

} // namespace stemlyx
