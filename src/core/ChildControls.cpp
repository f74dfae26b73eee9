// The controls of the analysis window, tab by tab, with their designed
// (Swedish) captions and starting states.
#include "core/ChildCaptions.h"
#include "core/ChildChart.h"
#include "maps/MapCanvas.h"
#include "core/StemlyxChild.h"
#include "core/StrGrdFunctions.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QAreaSeries>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace stemlyx {

namespace {

// Every container gets a bar of small controls (a grid of a few columns) on
// top and a body of large ones (grids, charts, memos, inner pages) below.
struct TBuilder {
    // The grid layout of each container's bar, filled by bar() on its first use. A container that
    // is missing here has had no small control yet.
    QHash<QWidget*, QGridLayout*> bars;
    // How many small controls a container has taken so far. The count is also the index of the
    // next cell, so hidden controls and nested groups use up a place like the others.
    QHash<QWidget*, int> barCounts;
    // Cells per row in a container's bar, 6 when nothing is set. The entry has to be there before
    // the first small() call for the container: cells are worked out from it one at a time, and a
    // later change would mix two row lengths in one grid.
    QHash<QWidget*, int> columns;

    // Gives the vertical layout of a container, making it on the first call. The container must
    // have no layout yet or a vertical box: a widget holds one layout, so a second kind could not
    // be installed beside it. bar(), big() and sheet() all go through here, so they share one
    // column per container.
    QVBoxLayout* body(QWidget* c)
    {
        if (auto* l = qobject_cast<QVBoxLayout*>(c->layout()))
            return l;
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(4, 4, 4, 4);
        l->setSpacing(4);
        return l;
    }
    // Gives the grid for small controls and makes it the first time one is needed. A container
    // with nothing but large controls therefore has no empty strip on top.
    QGridLayout* bar(QWidget* c)
    {
        if (QGridLayout* g = bars.value(c))
            return g;
        auto* w = new QWidget(c);
        auto* g = new QGridLayout(w);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(8);
        // Index 0 puts the bar above whatever the body already holds, so small() may be called
        // after big(). On "Stamredovisning" the slider TrackBar4 is added first and still ends up
        // below the bar.
        body(c)->insertWidget(0, w);
        // Remembering the grid makes the next small() call continue in it; otherwise each control
        // would get a bar of its own.
        bars.insert(c, g);
        return g;
    }
    // Names a control and puts it in the next free cell of the container's bar, row by row. The
    // control gets its parent from the layout, so callers pass it without one, and it comes back
    // with its own type for direct assignment to a form member.
    template <class T>
    T* small(QWidget* c, T* w, const char* name, const QString& caption = QString())
    {
        w->setObjectName(QLatin1String(name));
        // The test is for a null string, not an empty one: leaving the argument out keeps the
        // control's text as it is, while an empty caption is still applied.
        if (!caption.isNull())
            SetControlCaption(w, caption);
        // A container seen for the first time starts at 0, since the hash makes a zero entry on
        // access.
        const int n = barCounts[c]++;
        const int cols = columns.value(c, 6);
        // With the default 6 columns the seventh control (n = 6) goes to row 6 / 6 = 1, column 6 %
        // 6 = 0. Left alignment keeps a control at its own width instead of filling the column.
        bar(c)->addWidget(w, n / cols, n % cols, Qt::AlignLeft);
        return w;
    }
    // Names a large control and appends it to the container's body, so the order of calls is the
    // order from top to bottom. The stretch shares out the spare height among the body's items; 0
    // leaves a control at its natural height while others take the rest.
    template <class T>
    T* big(QWidget* c, T* w, const char* name, int stretch = 1)
    {
        w->setObjectName(QLatin1String(name));
        body(c)->addWidget(w, stretch);
        return w;
    }
    // Adds a tab at the end of a page control, so tabs appear in the order of the calls and the
    // numbers in their names say nothing about position. The page control takes over the page,
    // which is why it is made without a parent.
    QWidget* sheet(TPageControl* pc, const char* name, const QString& caption)
    {
        auto* page = new TTabSheet;
        page->setObjectName(QLatin1String(name));
        pc->addTab(page, caption);
        // Installs the layout at once, even for a page that stays empty for now.
        // createPrognosisSettingsPage later fetches it with page->layout().
        body(page);
        return page;
    }
    TPageControl* pages(QWidget* c, const char* name) { return big(c, new TPageControl, name); }
    // A titled box that is itself a container: its controls go in through small() and big() with
    // the box as first argument. A plain group takes one cell of the outer bar; a large one gets a
    // full-width place in the outer body, at its natural height.
    QGroupBox* group(QWidget* c, const char* name, const QString& title, int cols = 3, bool large = false)
    {
        auto* g = new QGroupBox(title);
        // Set before the box is handed out, so the first control in it already follows this row
        // length.
        columns.insert(g, cols);
        if (large)
            return big(c, g, name, 0);
        return small(c, g, name);
    }
    // Stretch 3 against the 2 of a grid: where a tab holds one of each, as "Fördelningsgrad" does,
    // the chart gets about three fifths of the spare height. Calls that pass 1 for the grid give
    // the chart three quarters.
    TChart* chart(QWidget* c, const char* name) { return big(c, new TChart, name, 3); }
    TMapCanvas* map(QWidget* c, const char* name) { return big(c, new TMapCanvas, name, 3); }
    TStringGrid* grid(QWidget* c, const char* name, int stretch = 2) { return big(c, new TStringGrid, name, stretch); }
    // A framed label for an image, placed in the bar. The minimum size keeps the frame visible
    // while no image is set, when an empty label would shrink to almost nothing.
    QLabel* picture(QWidget* c, const char* name)
    {
        auto* l = small(c, new QLabel, name);
        l->setMinimumSize(40, 40);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    }
};

// Captions hold Swedish letters and are UTF-8 in the source, so they must be decoded as such.
// Object names are plain ASCII and go through QLatin1String instead.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The stem stepper holds the 0-based position and shows the stem number.
class TStemStepper : public QSpinBox {
protected:
    // The two conversions have to stay each other's inverse: value 0 is shown as "1", and a typed
    // "12" becomes value 11. Code that reads value() gets the position, not the number on screen.
    QString textFromValue(int value) const override { return QString::number(value + 1); }
    int valueFromText(const QString& text) const override { return text.toInt() - 1; }
};

} // namespace

// "Inställningar för prognos": harvest type, then the settings as label and
// control pairs (the basal-area limits among them, outside the formula group,
// so that they stay usable when the formula is disabled), the formula group,
// the area used; the guide chart and the notes beside them.
void TChildForm::createPrognosisSettingsPage()
{
    // Names a control and sets its caption, but leaves the placing to the caller, since this page
    // does not use the bar and body scheme. Controls are made without a parent and get one when
    // they enter a layout that belongs to a widget.
    auto named = [](auto* w, const char* name, const QString& caption = QString()) {
        w->setObjectName(QLatin1String(name));
        if (!caption.isNull())
            SetControlCaption(w, caption);
        return w;
    };
    // TabSheet21 must exist by now, so createControls makes the sheet first and calls this method
    // afterwards.
    auto* page = TabSheet21;
    auto* body = qobject_cast<QVBoxLayout*>(page->layout());
    if (!body)
        body = new QVBoxLayout(page);
    // The row is put into the page's layout before it is filled, so widgets added to it become
    // children of the page straight away. Its two halves are the settings on the left and the
    // chart with the memo on the right.
    auto* row = new QHBoxLayout;
    body->addLayout(row, 1);

    auto* settings = new QWidget(page);
    settings->setObjectName(QStringLiteral("PrognosisSettings"));
    auto* column = new QVBoxLayout(settings);
    column->setContentsMargins(0, 0, 0, 0);
    // Stretch 0 here against 1 for the right half: when the window grows, the extra width goes to
    // the chart and not to the settings.
    row->addWidget(settings, 0);

    GroupBox14 = named(new QGroupBox, "GroupBox14", S("Avverkningstyp"));
    // The two harvest types have a box of their own. Qt groups radio buttons by parent widget, so
    // this choice stays independent of the Tall, Gran and Egen buttons further down.
    auto* type = new QHBoxLayout(GroupBox14);
    rbGallring = named(new TRadioButton, "rbGallring", S("Gallring"));
    rbSlutavv = named(new TRadioButton, "rbSlutavv", S("Slutavverkning"));
    type->addWidget(rbGallring);
    type->addWidget(rbSlutavv);
    type->addStretch(1);
    rbGallring->setChecked(true);
    column->addWidget(GroupBox14);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    column->addLayout(grid);
    lblAlder = named(new QLabel, "lblAlder", S("Ålder:"));
    ComboAlder = named(new TComboBox, "ComboAlder");
    lblUttKvot = named(new QLabel, "lblUttKvot", S("Gallringskvot:"));
    ComboUttKvot = named(new TComboBox, "ComboUttKvot");
    lblUttProc = named(new QLabel, "lblUttProc", S("Gallringsstyrka:"));
    ComboUttProc = named(new TComboBox, "ComboUttProc");
    cbAutoGallringskvot =
        named(new TCheckBox, "cbAutoGallringskvot", S("Automatisk justering av gallringskvot"));
    ComboKvarEnhet = named(new TComboBox, "ComboKvarEnhet");
    lblGyEfterMax = named(new QLabel, "lblGyEfterMax");
    lblEdGyEfterMax = named(new TLabeledEdit, "lblEdGyEfterMax");
    lblGyEfterMin = named(new QLabel, "lblGyEfterMin");
    lblEdGyEfterMin = named(new TLabeledEdit, "lblEdGyEfterMin");
    // The rows of the settings grid from top to bottom. A null label marks a control that carries
    // its own text or needs none and so takes both columns. Adding a setting means adding a pair
    // here; the loop works out the row.
    const std::pair<QWidget*, QWidget*> pairs[] = {
        {lblAlder, ComboAlder},           {lblUttKvot, ComboUttKvot},       {lblUttProc, ComboUttProc},
        {nullptr, cbAutoGallringskvot},   {nullptr, ComboKvarEnhet},        {lblGyEfterMax, lblEdGyEfterMax},
        {lblGyEfterMin, lblEdGyEfterMin},
    };
    int r = 0;
    for (const auto& [label, control] : pairs) {
        if (label) {
            grid->addWidget(label, r, 0, Qt::AlignRight | Qt::AlignVCenter);
            // The table holds plain widgets, so the label type is recovered here. The buddy link
            // lets a shortcut key in the label's text move the focus to its control.
            if (auto* l = qobject_cast<QLabel*>(label))
                l->setBuddy(control);
            grid->addWidget(control, r, 1, Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            // One row high and two columns wide, from column 0. cbAutoGallringskvot in row 3 and
            // ComboKvarEnhet in row 4 are placed this way.
            grid->addWidget(control, r, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
        }
        ++r;
    }
    // Column 2 holds nothing. Giving it the stretch makes it absorb spare width, so labels and
    // controls stay close together at the left.
    grid->setColumnStretch(2, 1);
    // Edit labels after the edit ("m2/ha", "+", " • ÖH") or before it ("± ").
    auto labelAfter = [](TLabeledEdit* e, bool after) {
        // Reversing the direction of the box layout swaps the sides without taking the label out
        // and adding it again. An edit whose layout is not a box layout keeps its arrangement.
        if (auto* l = qobject_cast<QBoxLayout*>(e->layout()))
            l->setDirection(after ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight);
        e->edit()->setMaximumWidth(70);
    };
    labelAfter(lblEdGyEfterMax, true);
    labelAfter(lblEdGyEfterMin, true);

    // A wrapper around the formula box, kept as a separate widget from the settings grid above.
    // Disabling it disables the presets and the formula edits inside, since Qt passes the disabled
    // state on to children, and leaves the grid's controls alone.
    CategoryPanelGroup2 = named(new QWidget, "CategoryPanelGroup2");
    auto* groupLayout = new QVBoxLayout(CategoryPanelGroup2);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    CategoryPanel2 = named(new QGroupBox, "CategoryPanel2", S("Grundyta efter gallring"));
    groupLayout->addWidget(CategoryPanel2);
    auto* formula = new QVBoxLayout(CategoryPanel2);
    auto* presets = new QHBoxLayout;
    rbTallOH = named(new TRadioButton, "rbTallOH", S("Tall"));
    rbGranOH = named(new TRadioButton, "rbGranOH", S("Gran"));
    rbEgenOH = named(new TRadioButton, "rbEgenOH", S("Egen"));
    // The list order is the order on screen. Like the harvest types, the three buttons share one
    // parent and so form one choice.
    for (TRadioButton* rb : {rbTallOH, rbGranOH, rbEgenOH})
        presets->addWidget(rb);
    presets->addStretch(1);
    formula->addLayout(presets);
    auto* edits = new QHBoxLayout;
    lblEdGym = named(new TLabeledEdit, "lblEdGym");
    lblEdGyk = named(new TLabeledEdit, "lblEdGyk");
    lblEdGyIntervall = named(new TLabeledEdit, "lblEdGyIntervall");
    labelAfter(lblEdGym, true);
    labelAfter(lblEdGyk, true);
    // The interval edit is the one of the three with its label in front, for the "± " sign; the
    // other two show theirs behind the value.
    labelAfter(lblEdGyIntervall, false);
    for (TLabeledEdit* e : {lblEdGym, lblEdGyk, lblEdGyIntervall})
        edits->addWidget(e);
    edits->addStretch(1);
    formula->addLayout(edits);
    column->addWidget(CategoryPanelGroup2);

    // Starts without text. Letting the mouse select it means the text can be copied from the
    // label.
    lblPrognosAreal = named(new QLabel, "lblPrognosAreal");
    lblPrognosAreal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(lblPrognosAreal);
    // Takes the height left over below the settings, so they stay packed at the top instead of
    // spreading down the page.
    column->addStretch(1);

    auto* right = new QVBoxLayout;
    row->addLayout(right, 1);
    Panel8 = named(new QWidget, "Panel8");
    auto* guide = new QVBoxLayout(Panel8);
    guide->setContentsMargins(0, 0, 0, 0);
    chartGyEfter = named(new TChart, "chartGyEfter");
    guide->addWidget(chartGyEfter);
    // Stretch 3 here and 1 for Memo5 below: the guide chart gets about three quarters of the spare
    // height.
    right->addWidget(Panel8, 3);
    Memo5 = named(new TMemo, "Memo5");
    right->addWidget(Memo5, 1);
}

// Builds the whole window once: first the outer tabs, then the contents of each tab, then the
// things that need all controls to exist (the copy menu, the designed captions, the two arranging
// steps and the starting tab). Each container must be made before anything is put into it. Meant
// for one call per form, as it installs the form's own layout and assigns the member pointers.
void TChildForm::createControls()
{
    // Its tables are needed just while the tabs are being filled. They are keyed by widget address
    // and go away with this call, so no entry outlives its widget.
    TBuilder b;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName("PageControl1");
    // Twelve tabs share one row. The tabs widen to fill the bar, and with scroll buttons off and
    // eliding on, a narrow window shortens the captions at the right end instead of pushing tabs
    // out of sight.
    PageControl1->tabBar()->setExpanding(true);
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideRight);
    layout->addWidget(PageControl1);

    // All outer pages are made before any contents, so the sections below can stand in any order
    // without changing the order of the tabs.
    TabSheet49 = b.sheet(PageControl1, "TabSheet49", S("Fällda stammar"));
    TabSheet3 = b.sheet(PageControl1, "TabSheet3", S("Stamredovisning"));
    TabSheet1 = b.sheet(PageControl1, "TabSheet1", S("Rundvirke"));
    TabSheet8 = b.sheet(PageControl1, "TabSheet8", S("Bränsle"));
    TabSheet10 = b.sheet(PageControl1, "TabSheet10", S("Skogsdata"));
    TabSheet36 = b.sheet(PageControl1, "TabSheet36", S("Areal"));
    TabSheet22 = b.sheet(PageControl1, "TabSheet22", S("Kartor"));
    TabSheet41 = b.sheet(PageControl1, "TabSheet41", S("Filinformation"));
    Logg = b.sheet(PageControl1, "Logg", S("Logg"));
    TabSheet37 = b.sheet(PageControl1, "TabSheet37", S("Exportera data"));
    TabSheet42 = b.sheet(PageControl1, "TabSheet42", S("Geografisk avgränsning"));
    TabSheet63 = b.sheet(PageControl1, "TabSheet63", S("Control MultiTree data"));

    // "Fällda stammar"
    ComboFalldaEnhet = b.small(TabSheet49, new TComboBox, "ComboFalldaEnhet");
    ComboFalldaGrotUrval = b.small(TabSheet49, new TComboBox, "ComboFalldaGrotUrval");
    sgFalldaStammar = b.grid(TabSheet49, "sgFalldaStammar");

    // "Stamredovisning"
    TrackBar4 = b.big(TabSheet3, new QSlider(Qt::Horizontal), "TrackBar4", 0);
    // Its value is the 0-based stem position although it shows the stem number, so it can be used
    // as an index without subtracting one.
    UpDown1 = b.small(TabSheet3, new TStemStepper, "UpDown1");
    edStemNo = b.small(TabSheet3, new TEdit, "edStemNo");
    // A hidden control keeps its cell: edStemNo holds index 1 and lblTrsl goes to index 2 all the
    // same. Showing it later does not move the others to new cells.
    edStemNo->hide();
    lblTrsl = b.small(TabSheet3, new QLabel, "lblTrsl", S("Trädslag"));
    lblRepeatedCoordStm = b.small(TabSheet3, new QLabel, "lblRepeatedCoordStm", S("Repeated coordinate"));
    lblRepeatedCoordStm->hide();
    ComboStamEnhet = b.small(TabSheet3, new TComboBox, "ComboStamEnhet");
    imBio = b.picture(TabSheet3, "imBio");
    imMth = b.picture(TabSheet3, "imMth");
    imJoined = b.picture(TabSheet3, "imJoined");
    imNoTop = b.picture(TabSheet3, "imNoTop");
    cbInklFalldaStamordn = b.small(TabSheet3, new TCheckBox, "cbInklFalldaStamordn", S("Inkludera fällda stammar i stamordningen"));
    // With stretch 0 the identity grid keeps its natural height. The remaining body items have
    // stretches 2, 3, 2 and 1, together 8, so the chart gets about three eighths of the spare
    // height.
    sgStamID = b.grid(TabSheet3, "sgStamID", 0);
    sgStamInfo = b.grid(TabSheet3, "sgStamInfo");
    chartStamvis = b.chart(TabSheet3, "chartStamvis");
    chartStamvis->setBottomAxisTitle(S("Höjd (cm)"));
    chartStamvis->setLeftAxisTitle(S("Diameter pb (mm)"));
    sgStockInfo = b.grid(TabSheet3, "sgStockInfo");
    sgStamKomp = b.grid(TabSheet3, "sgStamKomp", 1);

    // "Rundvirke"
    PageControl2 = b.pages(TabSheet1, "PageControl2");
    TabSheet4 = b.sheet(PageControl2, "TabSheet4", S("Per trädslag"));
    TabSheet5 = b.sheet(PageControl2, "TabSheet5", S("Per produktgrupp"));
    TabSheet6 = b.sheet(PageControl2, "TabSheet6", S("Per produkt"));
    TabSheet20 = b.sheet(PageControl2, "TabSheet20", S("Stampris"));
    TabSheet52 = b.sheet(PageControl2, "TabSheet52", S("Toppdiameter"));
    TabSheet57 = b.sheet(PageControl2, "TabSheet57", S("Barkandel"));
    // A strip below the inner pages. small() on TabSheet1 itself would put these controls above
    // PageControl2, so an empty widget is added to the body after it and gets a bar of its own.
    auto* unitBar = b.big(TabSheet1, new QWidget, "PanelRundvirkeEnhet", 0);
    ComboRundvirkeEnhet = b.small(unitBar, new TComboBox, "ComboRundvirkeEnhet");
    ComboRundvirkeProcCat = b.small(unitBar, new TComboBox, "ComboRundvirkeProcCat");
    lblPriceDef = b.small(unitBar, new QLabel, "lblPriceDef");
    // A direct child of the page that is in neither the bar nor the body, so no layout sets its
    // position or size.
    Panel7 = new QWidget(TabSheet4);
    Panel7->setObjectName("Panel7");

    ComboTrslCirkel = b.small(TabSheet4, new TComboBox, "ComboTrslCirkel");
    ComboProcCat = b.small(TabSheet4, new TComboBox, "ComboProcCat");
    lblSammanslagna = b.small(TabSheet4, new QLabel, "lblSammanslagna");
    lblSammanslagnaTrsl = b.small(TabSheet4, new QLabel, "lblSammanslagnaTrsl");
    sgSumTradslag = b.grid(TabSheet4, "sgSumTradslag");
    chartTrslCirkel = b.chart(TabSheet4, "chartTrslCirkel");
    chartProcCat = b.chart(TabSheet4, "chartProcCat");
    chartProcCat->setBottomAxisTitle(S("Antal stammar"));
    // Each area is built on an empty line as its upper edge and has no lower series, so Qt Charts
    // fills it down to the x axis once the line has points. namedSeries finds the three by the
    // object names given here, which must therefore stay unique within the chart.
    chartProcCat->addNamedSeries(new QAreaSeries(new QLineSeries), "serProcCat", S("Totalt alla stammar"));
    chartProcCat->addNamedSeries(new QAreaSeries(new QLineSeries), "serProcCat2", S("Enskilt upparbetade"));
    chartProcCat->addNamedSeries(new QAreaSeries(new QLineSeries), "serProcCat3", S("Flerträdshanterade"));

    ComboTrsl1 = b.small(TabSheet5, new TComboBox, "ComboTrsl1");
    ComboProdGr = b.small(TabSheet5, new TComboBox, "ComboProdGr");
    // The pairs rbAbs1/rbRel1 and rbAbs2/rbRel2 sit in the bars of different pages, so they have
    // different parents and a choice on one page does not undo the choice on the other.
    rbAbs1 = b.small(TabSheet5, new TRadioButton, "rbAbs1", S("rbAbs1"));
    rbRel1 = b.small(TabSheet5, new TRadioButton, "rbRel1", S("rbRel1"));
    PageControl3 = b.pages(TabSheet5, "PageControl3");
    TabSheet14 = b.sheet(PageControl3, "TabSheet14", S("Totalt"));
    TabSheet15 = b.sheet(PageControl3, "TabSheet15", S("Antal"));
    TabSheet16 = b.sheet(PageControl3, "TabSheet16", S("Volym (m3fub)"));
    sgSumProdGrTot = b.grid(TabSheet14, "sgSumProdGrTot");
    sgSumProdGrAntal = b.grid(TabSheet15, "sgSumProdGrAntal");
    sgSumProdGrVolym = b.grid(TabSheet16, "sgSumProdGrVolym");

    ComboTrsl2 = b.small(TabSheet6, new TComboBox, "ComboTrsl2");
    ComboProd = b.small(TabSheet6, new TComboBox, "ComboProd");
    rbAbs2 = b.small(TabSheet6, new TRadioButton, "rbAbs2", S("rbAbs2"));
    rbRel2 = b.small(TabSheet6, new TRadioButton, "rbRel2", S("rbRel2"));
    PageControl6 = b.pages(TabSheet6, "PageControl6");
    // The tabs follow the order of these lines, so "Fix matris volym" from TabSheet55 comes fourth
    // and the product list from TabSheet54 last.
    TabSheet17 = b.sheet(PageControl6, "TabSheet17", S("Totalt"));
    TabSheet18 = b.sheet(PageControl6, "TabSheet18", S("Antal"));
    TabSheet19 = b.sheet(PageControl6, "TabSheet19", S("Volym (m3fub)"));
    TabSheet55 = b.sheet(PageControl6, "TabSheet55", S("Fix matris volym (m3fub)"));
    TabSheet33 = b.sheet(PageControl6, "TabSheet33", S("Fördelningsmatris"));
    TabSheet46 = b.sheet(PageControl6, "TabSheet46", S("Avvikelsematris"));
    TabSheet47 = b.sheet(PageControl6, "TabSheet47", S("Fördelningsgrad"));
    TabSheet48 = b.sheet(PageControl6, "TabSheet48", S("Begränsningsmatris"));
    TabSheet56 = b.sheet(PageControl6, "TabSheet56", S("Prismatris"));
    TabSheet59 = b.sheet(PageControl6, "TabSheet59", S("Värdematris"));
    TabSheet54 = b.sheet(PageControl6, "TabSheet54", S("Produkt-lista"));
    sgSumProdTot = b.grid(TabSheet17, "sgSumProdTot");
    sgSumProdAntal = b.grid(TabSheet18, "sgSumProdAntal");
    // Shares its page with sgSumProdAntal: the grid has the default stretch 2 and the chart 3.
    ChartStockDim = b.chart(TabSheet18, "ChartStockDim");
    ChartStockDim->setBottomAxisTitle(S("Toppdiameter ub (mm)"));
    ChartStockDim->setLeftAxisTitle(S("Stocklängd (cm)"));
    sgSumProdVolym = b.grid(TabSheet19, "sgSumProdVolym");
    sgFixMatrisVolym = b.grid(TabSheet55, "sgFixMatrisVolym");
    sgFordelningsmatris = b.grid(TabSheet33, "sgFordelningsmatris");
    sgAvvikelsematris = b.grid(TabSheet46, "sgAvvikelsematris");
    sgFordelningsgrad = b.grid(TabSheet47, "sgFordelningsgrad");
    chartFordelningsgrad = b.chart(TabSheet47, "chartFordelningsgrad");
    lblBegransningsmark = b.small(TabSheet48, new QLabel, "lblBegransningsmark");
    sgBegransningsmatris = b.grid(TabSheet48, "sgBegransningsmatris");
    sgPrismatris = b.grid(TabSheet56, "sgPrismatris");
    // Stretch 1 against the default 2 of the price matrix above: the details get about a third of
    // the height. The value matrix and its details further down are divided in the same way.
    sgProdDetaljer = b.grid(TabSheet56, "sgProdDetaljer", 1);
    sgVardematris = b.grid(TabSheet59, "sgVardematris");
    sgVardeDetaljer = b.grid(TabSheet59, "sgVardeDetaljer", 1);
    sgProductList = b.grid(TabSheet54, "sgProductList");

    ComboTrsl3 = b.small(TabSheet20, new TComboBox, "ComboTrsl3");
    ComboProd2 = b.small(TabSheet20, new TComboBox, "ComboProd2");
    sgSumProdPris = b.grid(TabSheet20, "sgSumProdPris");

    CombobToppdiaTrsl = b.small(TabSheet52, new TComboBox, "CombobToppdiaTrsl");
    ChartToppdia = b.chart(TabSheet52, "ChartToppdia");
    ChartToppdia->setBottomAxisTitle(S("DBH (cm)"));
    ChartToppdia->setLeftAxisTitle(S("Diameter vid toppkap ub (mm)"));
    sgToppdia = b.grid(TabSheet52, "sgToppdia", 1);

    CombobBarkTrsl = b.small(TabSheet57, new TComboBox, "CombobBarkTrsl");
    RadioGroup1 = b.small(TabSheet57, new TRadioGroup(S("Stocktyp")), "RadioGroup1");
    // The items go in before index 0 is chosen, so that the index has an item to select: "Alla
    // stockar". The order of the list fixes what each index means to code that reads it.
    RadioGroup1->setItems({S("Alla stockar"), S("Rot-stockar"), S("Övriga stockar")});
    RadioGroup1->setColumns(1);
    RadioGroup1->setItemIndex(0);
    ChartBark = b.chart(TabSheet57, "ChartBark");
    ChartBark->setBottomAxisTitle(S("Toppdiameter ub (mm)"));
    ChartBark->setLeftAxisTitle(S("Barkandel (%)"));
    sgBark = b.grid(TabSheet57, "sgBark", 1);
    // Chart, grid and memo have stretches 3, 1 and 1, so the chart keeps about three fifths of the
    // height.
    memoLoggBark = b.big(TabSheet57, new TMemo, "memoLoggBark", 1);
    memoLoggBark->setText(S("memoLoggBark"));

    // "Bränsle"
    PageControl10 = b.pages(TabSheet8, "PageControl10");
    TabSheet7 = b.sheet(PageControl10, "TabSheet7", S("Grotprognos"));
    TabSheetStubbe = b.sheet(PageControl10, "TabSheetStubbe", S("Stubbprognos"));
    ComboGrotUrval = b.small(TabSheet7, new TComboBox, "ComboGrotUrval");
    cbGrotProcent = b.small(TabSheet7, new TCheckBox, "cbGrotProcent", S("Procent"));
    cbGrotHa = b.small(TabSheet7, new TCheckBox, "cbGrotHa", S("Per hektar"));
    cbInklFalldasGrot = b.small(TabSheet7, new TCheckBox, "cbInklFalldasGrot", S("Inkludera grot från fällda stammar"));
    lblGrotAreal = b.small(TabSheet7, new QLabel, "lblGrotAreal", S("Grotareal:"));
    cbBarr = b.small(TabSheet7, new TCheckBox, "cbBarr", S("cbBarr"));
    cbGrenar = b.small(TabSheet7, new TCheckBox, "cbGrenar", S("cbGrenar"));
    cbToppar4 = b.small(TabSheet7, new TCheckBox, "cbToppar4", S("cbToppar4"));
    cbToppar6 = b.small(TabSheet7, new TCheckBox, "cbToppar6", S("cbToppar6"));
    cbInklProd = b.small(TabSheet7, new TCheckBox, "cbInklProd", S("cbInklProd"));
    cbInklProd->hide();
    // These boxes start disabled and cannot be clicked until other code enables them. cbInklProd
    // is hidden as well, and so needs both states changed before a user can reach it.
    for (TCheckBox* c : {cbBarr, cbGrenar, cbToppar4, cbToppar6, cbInklProd})
        c->setEnabled(false);
    sgUttag = b.grid(TabSheet7, "sgUttag", 1);
    sgTrslStamredov = b.grid(TabSheet7, "sgTrslStamredov", 1);
    PageControl11 = b.pages(TabSheet7, "PageControl11");
    // The tabs stand along the left edge with their text running vertically. A tab is as long as
    // its text, so the trailing spaces in the two captions below make the tabs longer; trimming
    // them would change the layout.
    PageControl11->setTabPosition(QTabWidget::West);
    TabSheet40 = b.sheet(PageControl11, "TabSheet40", S("Karta              "));
    TabSheet45 = b.sheet(PageControl11, "TabSheet45", S("Skotningsstöd                                  "));
    chartGrot = b.map(TabSheet40, "chartGrot");
    imGrotInt = b.picture(TabSheet45, "imGrotInt");
    chartGrotInt = b.map(TabSheet45, "chartGrotInt");

    ComboStubbUrval = b.small(TabSheetStubbe, new TComboBox, "ComboStubbUrval");
    // A group with the default 3 columns, so the edit and its "mm" label stand side by side in one
    // row. The group as a whole takes one cell of the page's bar.
    GroupBox9 = b.group(TabSheetStubbe, "GroupBox9", S("Min. DBH för brytning"));
    edStubbdiam1 = b.small(GroupBox9, new TEdit, "edStubbdiam1");
    edStubbdiam1->setMaxLength(3);
    // Accepts nothing or one to three digits: "80" and "250" pass, while a sign, a decimal point
    // or a letter is refused. The field can therefore be empty when it is read. The edit is the
    // validator's parent and deletes it along with itself.
    edStubbdiam1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edStubbdiam1));
    // No member points at this label, so it can be reached by its object name alone.
    b.small(GroupBox9, new QLabel, "Label10", S("mm"));
    cbStubbeHa = b.small(TabSheetStubbe, new TCheckBox, "cbStubbeHa", S("Per hektar"));
    lblStubbAreal = b.small(TabSheetStubbe, new QLabel, "lblStubbAreal", S("Stubbareal:"));
    cbStubbe = b.small(TabSheetStubbe, new TCheckBox, "cbStubbe", S("cbStubbe"));
    cbRotter = b.small(TabSheetStubbe, new TCheckBox, "cbRotter", S("cbRotter"));
    cbStubbe->setEnabled(false);
    cbRotter->setEnabled(false);
    // A list would otherwise claim much of the page. Stretch 0 and the height limit of 90 pixels
    // leave the room to the forecast grid and the pages below, and a longer list scrolls.
    clbTrsl = b.big(TabSheetStubbe, new TCheckListBox, "clbTrsl", 0);
    clbTrsl->setMaximumHeight(90);
    // A large group, so that the grid in it gets the full page width. The box itself has stretch
    // 0, and spare height goes to PageControl12 below it.
    auto* brytprognos = b.group(TabSheetStubbe, "GroupBox21", S("Brytprognos"), 1, true);
    sgStubbe = b.grid(brytprognos, "sgStubbe", 1);
    PageControl12 = b.pages(TabSheetStubbe, "PageControl12");
    PageControl12->setTabPosition(QTabWidget::West);
    TabSheet43 = b.sheet(PageControl12, "TabSheet43", S("Karta              "));
    TabSheet44 = b.sheet(PageControl12, "TabSheet44", S("Fördelning                           "));
    chartStubbe = b.map(TabSheet43, "chartStubbe");
    chartStubbeAntal = b.chart(TabSheet44, "chartStubbeAntal");
    chartStubbeVikt = b.chart(TabSheet44, "chartStubbeVikt");
    // Sends the events of both vertical tab bars through the form's event filter first. Both page
    // controls must exist by now, and a further one with the same needs has to be added to this
    // list.
    for (TPageControl* pc : {PageControl11, PageControl12})
        pc->tabBar()->installEventFilter(this);

    // "Skogsdata"
    PageControl7 = b.pages(TabSheet10, "PageControl7");
    TabSheet39 = b.sheet(PageControl7, "TabSheet39", S("Uttag"));
    TabSheet2 = b.sheet(PageControl7, "TabSheet2", S("Prognos kvarvarande skog"));
    TabSheet61 = b.sheet(PageControl7, "TabSheet61", S("Trädhöjder"));
    TabSheet62 = b.sheet(PageControl7, "TabSheet62", S("Sammanslagna stammar"));
    ComboUttEnhet = b.small(TabSheet39, new TComboBox, "ComboUttEnhet");
    cbUttHa = b.small(TabSheet39, new TCheckBox, "cbUttHa", S("cbUttHa"));
    cbUttProcent = b.small(TabSheet39, new TCheckBox, "cbUttProcent", S("Procent"));
    ComboUttTrsl = b.small(TabSheet39, new TComboBox, "ComboUttTrsl");
    ComboUttFig = b.small(TabSheet39, new TComboBox, "ComboUttFig");
    ComboUttProcessCat = b.small(TabSheet39, new TComboBox, "ComboUttProcessCat");
    // The items are fixed in code, so index 0 stands for all, 1 for single-tree and 2 for
    // multi-tree processing. Changing the order changes what a stored or compared index means.
    ComboUttProcessCat->setItems({S("All"), S("SingleTreeProc."), S("MultiTreeProc.")});
    GroupBox12 = b.group(TabSheet39, "GroupBox12", S("Min. DBH för brytning"));
    edStubbdiam2 = b.small(GroupBox12, new TEdit, "edStubbdiam2");
    edStubbdiam2->setMaxLength(3);
    // The same rule as for edStubbdiam1: up to three digits, and empty is allowed.
    edStubbdiam2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edStubbdiam2));
    Label8 = b.small(GroupBox12, new QLabel, "Label8", S("mm"));
    // Containers nested four deep: this widget takes a cell in the page's bar, CategoryPanel1 a
    // cell in its bar, and GroupBox13 a cell in that one, with the edit inside. With one column,
    // CategoryPanel1 puts GroupBox13 in row 0 and the scroll area in row 1.
    CategoryPanelGroup1 = b.small(TabSheet39, new QWidget, "CategoryPanelGroup1");
    CategoryPanel1 = b.group(CategoryPanelGroup1, "CategoryPanel1", S("Inställningar för stamfelsved"), 1);
    GroupBox13 = b.group(CategoryPanel1, "GroupBox13", S("För toppdiameter större än"));
    edStamfel = b.small(GroupBox13, new TEdit, "edStamfel");
    edStamfel->setMaxLength(3);
    Label9 = b.small(GroupBox13, new QLabel, "Label9", S("mm"));
    ScrollBox4 = b.small(CategoryPanel1, new QScrollArea, "ScrollBox4");
    // Made without a parent because the scroll area takes it over in setWidget. Resizable mode
    // lets the panel follow the width of the visible area, and scroll bars appear when its
    // contents need more room.
    FlowPanelUtt = new QWidget;
    FlowPanelUtt->setObjectName("FlowPanelUtt");
    ScrollBox4->setWidget(FlowPanelUtt);
    ScrollBox4->setWidgetResizable(true);
    sgUttSum = b.grid(TabSheet39, "sgUttSum", 1);
    chartUttag = b.chart(TabSheet39, "chartUttag");

    PageControl9 = b.pages(TabSheet2, "PageControl9");
    TabSheet21 = b.sheet(PageControl9, "TabSheet21", S("Inställningar för prognos"));
    TabSheet35 = b.sheet(PageControl9, "TabSheet35", S("Sammanställning"));
    TabSheet9 = b.sheet(PageControl9, "TabSheet9", S("Stammar"));
    TabSheet24 = b.sheet(PageControl9, "TabSheet24", S("Grundyta"));
    TabSheet26 = b.sheet(PageControl9, "TabSheet26", S("Volym"));
    TabSheet27 = b.sheet(PageControl9, "TabSheet27", S("Trädhöjd"));
    TabSheet30 = b.sheet(PageControl9, "TabSheet30", S("H15/H25"));
    TabSheet28 = b.sheet(PageControl9, "TabSheet28", S("Gallringsstyrka"));
    // Has to follow the line that creates TabSheet21. The method fills that page by itself, so no
    // small() or big() call is made for it here.
    createPrognosisSettingsPage();
    sgKvar = b.grid(TabSheet35, "sgKvar");
    sgKvarTrsl = b.grid(TabSheet35, "sgKvarTrsl");
    // The pages "Stammar", "Grundyta", "Volym", "Trädhöjd" and "Gallringsstyrka" hold one chart
    // each, so the stretch has no effect there and the chart takes the whole page.
    chartKvarSt = b.chart(TabSheet9, "chartKvarSt");
    chartKvarG = b.chart(TabSheet24, "chartKvarG");
    chartKvarVol = b.chart(TabSheet26, "chartKvarVol");
    chartKvarH = b.chart(TabSheet27, "chartKvarH");
    ComboTrsl4 = b.small(TabSheet30, new TComboBox, "ComboTrsl4");
    chartHojdkurva = b.chart(TabSheet30, "chartHojdkurva");
    sgHojdkurva = b.grid(TabSheet30, "sgHojdkurva", 1);
    chartKlassUtt = b.chart(TabSheet28, "chartKlassUtt");
    ChartHeightCurve = b.chart(TabSheet61, "ChartHeightCurve");
    ChartHeightCurve->setLeftAxisTitle(S("Trädhöjd (cm)"));
    ChartHeightCurve->setBottomAxisTitle(S("DBH (mm)"));
    sgTreeHeight = b.grid(TabSheet61, "sgTreeHeight", 1);
    ChartSammanslagna = b.chart(TabSheet62, "ChartSammanslagna");
    sgSammanslagna = b.grid(TabSheet62, "sgSammanslagna", 1);

    // "Areal"
    GroupBox15 = b.group(TabSheet36, "GroupBox15", S("Alternativ"), 1);
    cbInklFalldasAreal = b.small(GroupBox15, new TCheckBox, "cbInklFalldasAreal", S("Inkludera fällda stammars koordinater"));
    cbImpediment = b.small(GroupBox15, new TCheckBox, "cbImpediment", S("Behandla ej avverkad areal"));
    // Two columns: picture and area text in row 0, button and check box in row 1, and the edit
    // alone in row 2.
    GroupBox11 = b.group(TabSheet36, "GroupBox11", S("Beräknad areal"), 2);
    PaintBox1 = b.picture(GroupBox11, "PaintBox1");
    lblBerAreal = b.small(GroupBox11, new QLabel, "lblBerAreal", S("Beräknar..."));
    btnBerAreal = b.small(GroupBox11, new QPushButton, "btnBerAreal", S("Beräkna på nytt"));
    cbAnvBerAreal = b.small(GroupBox11, new TCheckBox, "cbAnvBerAreal", S("Använd skattning för nyckeltal"));
    lblEdErsBerAreal = b.small(GroupBox11, new TLabeledEdit, "lblEdErsBerAreal");
    GroupBox7 = b.group(TabSheet36, "GroupBox7", S("Area runt avverkningspositioner"), 2);
    Label3 = b.small(GroupBox7, new QLabel, "Label3", S("Radie"));
    TrackBar1 = b.small(GroupBox7, new QSlider(Qt::Horizontal), "TrackBar1");
    GroupBox10 = b.group(TabSheet36, "GroupBox10", S("Area mellan avverkningspositioner"), 2);
    cbArealMellan = b.small(GroupBox10, new TCheckBox, "cbArealMellan", S("Räknas med"));
    Label11 = b.small(GroupBox10, new QLabel, "Label11", S("Bredd"));
    TrackBar2 = b.small(GroupBox10, new QSlider(Qt::Horizontal), "TrackBar2");
    lblEdAvst = b.small(GroupBox10, new TLabeledEdit, "lblEdAvst");
    Label12 = b.small(TabSheet36, new QLabel, "Label12");
    lblArealNyckeltal = b.small(TabSheet36, new QLabel, "lblArealNyckeltal");
    // A label used as the picture area. It is placed with big() and not picture(), since it should
    // fill the page instead of sitting in a bar cell.
    imAreal = b.big(TabSheet36, new QLabel, "imAreal", 3);
    imAreal->setFrameShape(QFrame::StyledPanel);

    // "Kartor"
    PageControl4 = b.pages(TabSheet22, "PageControl4");
    TabSheet51 = b.sheet(PageControl4, "TabSheet51", S("Avverkningsordning"));
    TabSheet23 = b.sheet(PageControl4, "TabSheet23", S("Trädslag"));
    TabSheet31 = b.sheet(PageControl4, "TabSheet31", S("Volym"));
    TabSheet32 = b.sheet(PageControl4, "TabSheet32", S("Medelstam"));
    TabSheet25 = b.sheet(PageControl4, "TabSheet25", S("Ståndortsindex"));
    TabSheet29 = b.sheet(PageControl4, "TabSheet29", S("Rötskadad gran"));
    TabSheet58 = b.sheet(PageControl4, "TabSheet58", S("Tracking"));
    TabSheet60 = b.sheet(PageControl4, "TabSheet60", S("Stubb-behandling"));
    TrackBar3 = b.big(TabSheet51, new QSlider(Qt::Horizontal), "TrackBar3", 0);
    CheckBox1 = b.small(TabSheet51, new TCheckBox, "CheckBox1", S("Show stem codes (blue)"));
    CheckBox2 = b.small(TabSheet51, new TCheckBox, "CheckBox2", S("Show bio fuel adaptation"));
    chkbxShowTracking = b.small(TabSheet51, new TCheckBox, "chkbxShowTracking", S("Show tracking data (green)"));
    btnLaddaKarta = b.small(TabSheet51, new QPushButton, "btnLaddaKarta", S("Ladda kartbild"));
    lblRepeatedCoord = b.small(TabSheet51, new QLabel, "lblRepeatedCoord");
    lblZoomTips = b.small(TabSheet51, new QLabel, "lblZoomTips");
    cmbbxCoordCategory = b.small(TabSheet51, new TComboBox, "cmbbxCoordCategory");
    // Hidden from the start but still holding its cell in the bar, like edStemNo.
    lblZoomTips->hide();
    for (TCheckBox* c : {chkbxShowTracking, CheckBox1, CheckBox2})
        c->setCheckedSilently(true);
    // The scroll area is the body item and the map goes inside it, so chartAreal is made by hand
    // and not through map(), which would put it straight into the page. In resizable mode the map
    // fills the visible area until its minimum size is larger than that; then scroll bars appear.
    ScrollBox23 = b.big(TabSheet51, new QScrollArea, "ScrollBox23", 3);
    ScrollBox23->setWidgetResizable(true);
    chartAreal = new TMapCanvas;
    chartAreal->setObjectName("chartAreal");
    ScrollBox23->setWidget(chartAreal);
    imTrsl = b.picture(TabSheet23, "imTrsl");
    chartTrsl = b.map(TabSheet23, "chartTrsl");
    imVolInt = b.picture(TabSheet31, "imVolInt");
    chartVolInt = b.map(TabSheet31, "chartVolInt");
    imMedelInt = b.picture(TabSheet32, "imMedelInt");
    chartMedelInt = b.map(TabSheet32, "chartMedelInt");
    GroupBox16 = b.group(TabSheet25, "GroupBox16", S("Ålder"));
    ComboAlderSI = b.small(GroupBox16, new TComboBox, "ComboAlderSI");
    imSIInt = b.picture(TabSheet25, "imSIInt");
    chartSIInt = b.map(TabSheet25, "chartSIInt");
    // In the body the label has the full page width to wrap its text in; a bar cell would make it
    // break early or widen the column.
    lblRot = b.big(TabSheet29, new QLabel, "lblRot", 0);
    lblRot->setText(S("lblRot"));
    lblRot->setWordWrap(true);
    // An empty panel at this point. With stretch 0 it takes hardly any height until it gets
    // contents, and the map below keeps the space.
    FlowPanelRot = b.big(TabSheet29, new QWidget, "FlowPanelRot", 0);
    Label13 = b.small(TabSheet29, new QLabel, "Label13");
    imRot = b.picture(TabSheet29, "imRot");
    chartRot = b.map(TabSheet29, "chartRot");
    chkbxAddStemsToTracking = b.small(TabSheet58, new TCheckBox, "chkbxAddStemsToTracking", S("Lägg till stammar (gula)"));
    lblXMin = b.small(TabSheet58, new QLabel, "lblXMin", S("X min"));
    SpinEdt_XMin = b.small(TabSheet58, new TSpinEdit, "SpinEdt_XMin");
    lblXMax = b.small(TabSheet58, new QLabel, "lblXMax", S("X max"));
    SpinEdt_XMax = b.small(TabSheet58, new TSpinEdit, "SpinEdt_XMax");
    lblYMin = b.small(TabSheet58, new QLabel, "lblYMin", S("Y min"));
    SpinEdt_YMin = b.small(TabSheet58, new TSpinEdit, "SpinEdt_YMin");
    lblYMax = b.small(TabSheet58, new QLabel, "lblYMax", S("Y max"));
    SpinEdt_YMax = b.small(TabSheet58, new TSpinEdit, "SpinEdt_YMax");
    bttnUpdateChart = b.small(TabSheet58, new QPushButton, "bttnUpdateChart", S("Uppdatera diagram"));
    chartTrack = b.map(TabSheet58, "chartTrack");
    sgTracking = b.grid(TabSheet58, "sgTracking");
    // A fixed column count set here once; code that fills the grid has to keep within columns 0 to
    // 7 or change the count first.
    sgTracking->setColCount(8);
    IMStumptreatm = b.picture(TabSheet60, "IMStumptreatm");
    ChartStumpTreatm = b.map(TabSheet60, "ChartStumpTreatm");
    sgStumpTreatment = b.grid(TabSheet60, "sgStumpTreatment", 1);

    // "Filinformation"
    PageControl5 = b.pages(TabSheet41, "PageControl5");
    TabSheet11 = b.sheet(PageControl5, "TabSheet11", S("Grundinfo"));
    TabSheet12 = b.sheet(PageControl5, "TabSheet12", S("Trädslag"));
    TabSheet13 = b.sheet(PageControl5, "TabSheet13", S("Produkter"));
    TabSheet50 = b.sheet(PageControl5, "TabSheet50", S("Inställningsdokument för Xylocalc"));
    {
        // A custom grid and not the bar scheme, since the memos should grow with the window. With
        // stretch 3 against 1 for sgFileData the panel gets about three quarters of the height.
        auto* panel = b.big(TabSheet11, new QWidget, "Panel2", 3);
        auto* g = new QGridLayout(panel);
        g->setContentsMargins(0, 0, 0, 0);
        // Addresses of the form's members, so that one loop can make four box and memo pairs and
        // store each in its own member. The two arrays run in parallel: entry k of one belongs to
        // entry k of the other.
        QGroupBox** boxes[] = {&GroupBox1, &GroupBox2, &GroupBox3, &GroupBox4};
        TMemo** memos[] = {&Memo1, &Memo2, &Memo3, &Memo4};
        for (int k = 0; k < 4; ++k) {
            // The index counts from 0 and the names from 1, so k = 2 gives GroupBox3, which
            // matches the member in boxes[2].
            auto* box = new QGroupBox(QStringLiteral("GroupBox%1").arg(k + 1));
            box->setObjectName(QStringLiteral("GroupBox%1").arg(k + 1));
            auto* memo = new TMemo;
            memo->setObjectName(QStringLiteral("Memo%1").arg(k + 1));
            memo->setReadOnly(true);
            (new QVBoxLayout(box))->addWidget(memo);
            // Two per row: k = 0 and 1 go to row 0, k = 2 and 3 to row 1.
            g->addWidget(box, k / 2, k % 2);
            *boxes[k] = box;
            *memos[k] = memo;
        }
        imSverige = new QLabel;
        imSverige->setObjectName("imSverige");
        imSverige->setMinimumSize(160, 300);
        imSverige->setFrameShape(QFrame::StyledPanel);
        // Column 2, across both rows, so the map picture stands to the right of the four boxes at
        // their full height.
        g->addWidget(imSverige, 0, 2, 2, 1);
        // A child of the picture and not of a layout, so its position is given in the picture's
        // own pixels and the marker moves along with the picture. Eight pixels square with a
        // corner radius of 4 makes it a round dot.
        shapeObjMark = new QWidget(imSverige);
        shapeObjMark->setObjectName("shapeObjMark");
        shapeObjMark->setGeometry(0, 0, 8, 8);
        shapeObjMark->setStyleSheet(QStringLiteral("background: red; border-radius: 4px;"));
    }
    sgFileData = b.grid(TabSheet11, "sgFileData", 1);
    sgTraedslag = b.grid(TabSheet12, "sgTraedslag");
    sgProd = b.grid(TabSheet13, "sgProd");
    TreeView1 = b.big(TabSheet50, new QTreeWidget, "TreeView1");
    TreeView1->setHeaderHidden(true);

    // "Logg"
    Memo6 = b.big(Logg, new TMemo, "Memo6");

    // "Exportera data"
    PageControl8 = b.pages(TabSheet37, "PageControl8");
    TabSheet34 = b.sheet(PageControl8, "TabSheet34", S("Shape/text"));
    TabSheet38 = b.sheet(PageControl8, "TabSheet38", S("Enligt standard för data om skog och brukande av skog"));
    TabSheet53 = b.sheet(PageControl8, "TabSheet53", S("Inv"));
    const QString exportHint = S("Exporterade filer hamnar i samma katalog som den öppna filen");
    // Four columns instead of six, set before the first control of the page. Cells 0 to 3 then
    // hold the two file types, the name and its extension, so name and extension stand next to
    // each other, and the export button starts row 1.
    b.columns.insert(TabSheet34, 4);
    rbTextfil = b.small(TabSheet34, new TRadioButton, "rbTextfil", S("Skapa en textfil med valda fält på stamnivå"));
    rbShape = b.small(TabSheet34, new TRadioButton, "rbShape", S("Skapa shapefil(er) där valda attribut samsas"));
    lblEdShpName = b.small(TabSheet34, new TLabeledEdit, "lblEdShpName");
    lblShpExt = b.small(TabSheet34, new QLabel, "lblShpExt", S(".txt"));
    btnExportera = b.small(TabSheet34, new QPushButton, "btnExportera", S("Exportera"));
    Label17 = b.small(TabSheet34, new QLabel, "Label17", S("Klar!"));
    Label20 = b.small(TabSheet34, new QLabel, "Label20", S("Exporten omfattar endast data för upparbetade stammar. "));
    cbInklFelledStems = b.small(TabSheet34, new TCheckBox, "cbInklFelledStems", S("inkludera fällda stammar"));
    cbInklStockdata = b.small(TabSheet34, new TCheckBox, "cbInklStockdata", S("inkludera stockdata"));
    chkbxCopyToClipboard = b.small(TabSheet34, new TCheckBox, "chkbxCopyToClipboard", S("Kopiera vid export  av text-fil"));
    cbGhd = b.small(TabSheet34, new TCheckBox, "cbGhd", S("+ .ghd och .oai (för formatering enligt StanForD)"));
    cbApl = b.small(TabSheet34, new TCheckBox, "cbApl", S("+ .apl (för formatering i ArcPad)"));
    // Large, because it holds several rows of boxes; six columns are set explicitly. In a bar cell
    // it would stretch one column of the controls above.
    GroupBox17 = b.group(TabSheet34, "GroupBox17", S("Attribut/fält att inkludera"), 6, true);
    btnKryssaSamtliga = b.small(GroupBox17, new QPushButton, "btnKryssaSamtliga", S("Kryssa i/ur samtliga"));
    Label18 = b.small(GroupBox17, new QLabel, "Label18", S("Data knutna till stammar:"));
    // The coordinate systems live in this group's bar and the file type buttons in the page's bar.
    // With different parents the two choices do not cancel each other.
    rbRT90 = b.small(GroupBox17, new TRadioButton, "rbRT90", S("RT 90"));
    rbWGS84 = b.small(GroupBox17, new TRadioButton, "rbWGS84", S("WGS 84"));
    rbSWEREF99 = b.small(GroupBox17, new TRadioButton, "rbSWEREF99", S("SWEREF 99 TM"));
    // One check box as a table row: the member to fill, its object name, its UTF-8 caption and its
    // starting state. Holding the member's address lets one loop create the box and store the
    // pointer. The caption is raw bytes until S() decodes it.
    struct Box {
        TCheckBox** box;
        const char* name;
        const char* caption;
        bool checked;
    };
    // The order of the rows is the order on screen. Five controls are in the group already, so the
    // first box gets cell 5, the last of row 0, and cbInklGrotskotning starts row 1. Object names
    // follow the members letter by letter, including the capitals in CBInklToppHojd, since lookup
    // by name is case-sensitive.
    const Box stemBoxes[] = {
        {&cbInklKoord, "cbInklKoord", "Koordinater:", true},
        {&cbInklGrotskotning, "cbInklGrotskotning", "Stöd för grotskotning", false},
        {&cbInklTrsl, "cbInklTrsl", "Trädslag", true},
        {&cbInklDbh, "cbInklDbh", "DBH (mm)", true},
        {&cbInklStamvolPkt, "cbInklStamvolPkt", "Stamvolym", true},
        {&cbInklBio, "cbInklBio", "Bränsleanpassning på/av", false},
        {&cbInklGrot, "cbInklGrot", "Grotkvantitet", false},
        {&cbInklBioStubbe, "cbInklBioStubbe", "Prognos stubbuttag", false},
        {&cbInklStubbe, "cbInklStubbe", "Stubbkvantitet", false},
        {&cbInklRota, "cbInklRota", "Bedömd rötskada för gran", false},
        {&cbInklMTH, "cbInklMTH", "Flerträdshanterad", true},
        {&cbInklTradhojd, "cbInklTradhojd", "Trädhöjd (cm) ", true},
        {&cbInklTopplos, "cbInklTopplos", "Topplös", true},
        {&cbInklSammanslagen, "cbInklSammanslagen", "Sammanslagen", true},
        {&cbInklToppDiam, "cbInklToppDiam", "Toppdiameter (mm)", false},
        {&cbInklHarvDate, "cbInklHarvDate", "Avverkningstidpunkt", false},
        {&cbInklRefDiam, "cbInklRefDiam", "Referensdiameter (mm)", false},
        {&cbInklOvreHojd, "cbInklOvreHojd", "Övre höjd (m)", false},
        {&cbInklSI, "cbInklSI", "Ståndortsindex", false},
        {&CBInklToppHojd, "CBInklToppHojd", "Toppkapshöjd (cm)", false},
        {&cbInklBoomPos, "cbInklBoomPos", "Kran-vinklar", false},
        {&cbInklStemCode, "cbInklStemCode", "Stamkod", false},
        {&cbInklStumpTreatment, "cbInklStumpTreatment", "Stubbbehandling (rotröta)", false},
        {&cbInklRepeatedCoord, "cbInklRepeatedCoord", "Upprepade koordinater", false},
        {&cbCoordAttr, "cbCoordAttr", "Koordinat-attribut", false},
        {&cbDiamVector, "cbDiamVector", "Diameter-vektor (separat txt-fil)", false},
    };
    // Each box is created first and then given its state; the pointer in the member is valid from
    // the first of the two statements on.
    for (const Box& x : stemBoxes) {
        *x.box = b.small(GroupBox17, new TCheckBox, x.name, S(x.caption));
        (*x.box)->setCheckedSilently(x.checked);
    }
    ComboShpGrotEnhet = b.small(GroupBox17, new TComboBox, "ComboShpGrotEnhet");
    ComboShpStubbeEnhet = b.small(GroupBox17, new TComboBox, "ComboShpStubbeEnhet");
    ComboShpStamPktEnhet = b.small(GroupBox17, new TComboBox, "ComboShpStamPktEnhet");
    ComboShpGrotskotningEnhet = b.small(GroupBox17, new TComboBox, "ComboShpGrotskotningEnhet");
    Label22 = b.small(GroupBox17, new QLabel, "Label22", S("Data summerade kring punkter:"));
    Label19 = b.small(GroupBox17, new QLabel, "Label19", S("Data summerade på kvadrater om           m:"));
    Edit1 = b.small(GroupBox17, new TEdit, "Edit1");
    // The side of the squares in metres, going by the caption of Label19 before it. At most two
    // characters fit, so 99 is the largest whole number that can be typed, and the field starts
    // disabled.
    Edit1->setText(QStringLiteral("20"));
    Edit1->setMaxLength(2);
    Edit1->setEnabled(false);
    // The loop for these three does not read the checked column. They start unchecked because a
    // new check box does, so setting true in this table has no effect unless the loop applies it,
    // as the other two loops do.
    const Box squareBoxes[] = {
        {&cbInklStamvolKv, "cbInklStamvolKv", "Stamvolym", false},
        {&cbInklMedelstam, "cbInklMedelstam", "Medelstam", false},
        {&cbInklGrotKv, "cbInklGrotKv", "Grot", false},
    };
    for (const Box& x : squareBoxes)
        *x.box = b.small(GroupBox17, new TCheckBox, x.name, S(x.caption));
    ComboShpStamKvEnhet = b.small(GroupBox17, new TComboBox, "ComboShpStamKvEnhet");
    ComboShpGrotKvEnhet = b.small(GroupBox17, new TComboBox, "ComboShpGrotKvEnhet");
    // The box is checked in the table above and locked here, so a user cannot leave out the
    // coordinates by clicking while it stays disabled.
    cbInklKoord->setEnabled(false);
    rbSWEREF99->setChecked(true);
    // Eight columns for the fifteen boxes of the table below: "Längd" to "Tvångskap" fill row 0,
    // and "m3fpb" (index 8) starts row 1.
    gbStockdataFalt = b.group(TabSheet34, "gbStockdataFalt", S("Fält att inkludera"), 8, true);
    const Box logBoxes[] = {
        {&cbLangd, "cbLangd", "Längd", true},       {&cbToppPb, "cbToppPb", "ToppDiaPb", true},
        {&cbToppUb, "cbToppUb", "ToppDiaUb", true}, {&cbMittUb, "cbMittUb", "MittDiaUb", false},
        {&cbRotPb, "cbRotPb", "RotDiaPb", false},   {&cbRotUb, "cbRotUb", "RotDiaUb", false},
        {&cbMittPb, "cbMittPb", "MittDiaPb", false}, {&cbTvangskap, "cbTvangskap", "Tvångskap", true},
        {&cbM3fpb, "cbM3fpb", "m3fpb", true},       {&cbM3fub, "cbM3fub", "m3fub", true},
        {&cbProdInfo, "cbProdInfo", "ProdInfo", true}, {&cbProdNamn, "cbProdNamn", "ProdNamn", true},
        {&cbStemDef, "cbStemDef", "Stamfelsved", true}, {&CBUpprepaStamdata, "CBUpprepaStamdata", "Upprepa stamdata för varje stock", true},
        {&cbLogCoord, "cbLogCoord", "Stock koord.", false},
    };
    for (const Box& x : logBoxes) {
        *x.box = b.small(gbStockdataFalt, new TCheckBox, x.name, S(x.caption));
        (*x.box)->setCheckedSilently(x.checked);
    }
    // Three columns by default, so the button and the two messages stand in one row. The group
    // takes a single cell of the page's bar, above the two large groups.
    GroupBox20 = b.group(TabSheet34, "GroupBox20", S("Tracking data"));
    BtnExportTracking = b.small(GroupBox20, new QPushButton, "BtnExportTracking", S("Exportera (.txt)"));
    Label34 = b.small(GroupBox20, new QLabel, "Label34", S("Klar!"));
    Label35 = b.small(GroupBox20, new QLabel, "Label35", S("NO TRACKING IN FILES!"));
    // The starting choice agrees with the ".txt" shown in lblShpExt. If the shape choice were to
    // be the default, that extension would have to change with it.
    rbTextfil->setChecked(true);
    cbGhd->setEnabled(false);
    cbApl->setEnabled(false);

    lblEdGmlName = b.small(TabSheet38, new TLabeledEdit, "lblEdGmlName");
    lblGmlExt = b.small(TabSheet38, new QLabel, "lblGmlExt", S(".xml"));
    btnExporteraGml = b.small(TabSheet38, new QPushButton, "btnExporteraGml", S("Exportera"));
    Label16 = b.small(TabSheet38, new QLabel, "Label16", S("Klar!"));
    // Four columns for exactly four controls: the caption and the three coordinate systems in one
    // row. As in GroupBox17, the box also keeps these buttons apart from others on the page.
    GroupBox18 = b.group(TabSheet38, "GroupBox18", S("Inställningar"), 4);
    lblGmlKoord = b.small(GroupBox18, new QLabel, "lblGmlKoord", S("Koordinatsystem:"));
    rbGmlRT90 = b.small(GroupBox18, new TRadioButton, "rbGmlRT90", S("RT 90"));
    rbGmlSWEREF99 = b.small(GroupBox18, new TRadioButton, "rbGmlSWEREF99", S("SWEREF 99 TM"));
    rbGmlWGS84 = b.small(GroupBox18, new TRadioButton, "rbGmlWGS84", S("WGS 84/       SWEREF 99 lat long"));
    rbGmlSWEREF99->setChecked(true);
    // Shown but not selectable, so the choice at the start is between the two systems before it,
    // with SWEREF 99 TM checked.
    rbGmlWGS84->setEnabled(false);
    lblExportfakta = b.small(TabSheet38, new QLabel, "lblExportfakta", S("Hur exporten genomförs..."));
    Label21 = b.small(TabSheet38, new QLabel, "Label21", S("Exporten omfattar endast data för upparbetade stammar. "));
    GroupBox19 = b.group(TabSheet38, "GroupBox19", S("Logg"), 1, true);
    Memo7 = b.big(GroupBox19, new TMemo, "Memo7");

    LblEdInvName = b.small(TabSheet53, new TLabeledEdit, "LblEdInvName");
    Label23 = b.small(TabSheet53, new QLabel, "Label23", S(".inv"));
    BtnExporteraInv = b.small(TabSheet53, new QPushButton, "BtnExporteraInv", S("Exportera"));
    Label24 = b.small(TabSheet53, new QLabel, "Label24", S("Klar!"));
    Label26 = b.small(TabSheet53, new QLabel, "Label26", S("Export av trädslag, DBH och trädhöjd"));
    Label25 = b.small(TabSheet53, new QLabel, "Label25", S("Exporten omfattar endast data för upparbetade stammar. "));
    // All four export buttons share one hint about where the files end up. A new export button has
    // to be added to the list to get it.
    for (QPushButton* btn : {btnExportera, btnExporteraGml, BtnExporteraInv, BtnExportTracking})
        btn->setToolTip(exportHint);
    // The same setup for the three file name fields. The minimum width is 44 times the width of an
    // "x" in the field's font, so at 7 pixels per letter it is 308 pixels and grows with the font
    // size. The vertical policy is fixed, so the fields do not grow in height.
    for (TLabeledEdit* e : {lblEdShpName, lblEdGmlName, LblEdInvName}) {
        e->editLabel()->setText(S("Filnamn:"));
        e->setText(QStringLiteral("test"));
        // Room for a file's own name, which is the default.
        e->edit()->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 44);
        e->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The export pages keep their controls together at the top left.
    for (QWidget* page : {TabSheet34, TabSheet38, TabSheet53}) {
        // Returns the bar that the controls above have already filled; nothing new is made here.
        QGridLayout* g = b.bar(page);
        // The column count is one past the last used column, so the stretch goes to an empty
        // column that takes the spare width. On TabSheet34, with columns 0 to 3, that is column 4.
        // The loop must follow the last small() call for these pages, or a later control could
        // land in the stretched column.
        g->setColumnStretch(g->columnCount(), 1);
    }
    // The page has a bar and no large controls, so without this the bar itself would be given the
    // full height and its rows would drift apart.
    b.body(TabSheet53)->addStretch(1);
    // Four "Klar!" messages and the one about missing tracking data. Visible from the start they
    // would report a result before any export has run.
    for (QLabel* l : {Label16, Label17, Label24, Label34, Label35})
        l->hide();

    // "Geografisk avgränsning"
    Panel1 = b.big(TabSheet42, new QWidget, "Panel1", 0);
    // Set before the first button. The seven buttons and the check box fill cells 0 to 7, so the
    // legend made below opens row 1.
    b.columns.insert(Panel1, 8);
    btnBekrAvgr = b.small(Panel1, new QPushButton, "btnBekrAvgr", S("Bekräfta geografi"));
    btnAvbrAvgr = b.small(Panel1, new QPushButton, "btnAvbrAvgr", S("Avbryt"));
    btnAterstallVal = b.small(Panel1, new QPushButton, "btnAterstallVal", S("Återställ stamval"));
    btnLaddaKartaAvgr = b.small(Panel1, new QPushButton, "btnLaddaKartaAvgr", S("Laddda kartbild"));
    BtnLaddaGranser = b.small(Panel1, new QPushButton, "BtnLaddaGranser", S("Laddda urval gränser..."));
    btnSaveExtractedHpr = b.small(Panel1, new QPushButton, "btnSaveExtractedHpr", S("Save in hpr..."));
    bttnSelectStem = b.small(Panel1, new QPushButton, "bttnSelectStem", S("Urval stammar..."));
    cbInklMissingCoord = b.small(Panel1, new TCheckBox, "cbInklMissingCoord", S("Inkludera stammar utan koordinater"));
    cbInklMissingCoord->setCheckedSilently(true);
    // The legend: each colour square before its label.
    QFrame** shapes[] = {&Shape5, &Shape2, &Shape3, &Shape1};
    // The four arrays belong together by index: entry k gives the square, its name, its label and
    // the label's name. The order is the one on screen and not numeric, so Shape5 comes first and
    // Shape1, last, goes with Label33. Changing one array means changing all four in the same way.
    const char* shapeNames[] = {"Shape5", "Shape2", "Shape3", "Shape1"};
    QLabel** legendLabels[] = {&lblColorSpecies1, &lblColorSpecies2, &lblColorSpecies3, &Label33};
    const char* legendNames[] = {"lblColorSpecies1", "lblColorSpecies2", "lblColorSpecies3", "Label33"};
    {
        // The legend is one widget with its own row layout and takes a single bar cell. Squares
        // and labels placed in the bar one by one would be pulled apart by the widths of the
        // buttons above.
        auto* legend = b.small(Panel1, new QWidget, "PanelLegend");
        auto* row = new QHBoxLayout(legend);
        row->setContentsMargins(0, 0, 0, 0);
        // The squares get a frame and a fixed size here but no colour, and the labels no text. The
        // spacing of 16 after each label separates one pair from the next.
        for (int k = 0; k < 4; ++k) {
            *shapes[k] = new QFrame;
            (*shapes[k])->setObjectName(QLatin1String(shapeNames[k]));
            (*shapes[k])->setFrameShape(QFrame::Box);
            (*shapes[k])->setFixedSize(12, 12);
            *legendLabels[k] = new QLabel;
            (*legendLabels[k])->setObjectName(QLatin1String(legendNames[k]));
            row->addWidget(*shapes[k]);
            row->addWidget(*legendLabels[k]);
            row->addSpacing(16);
        }
    }
    Label31 = b.small(Panel1, new QLabel, "Label31");
    rdgrpPolygons = b.small(Panel1, new TRadioGroup, "rdgrpPolygons");
    // Stretch 4 against 1 for the memo row and 0 for the panel above: the map gets about four
    // fifths of the spare height. The map is put in the scroll area by hand, as for chartAreal.
    ScrollBox22 = b.big(TabSheet42, new QScrollArea, "ScrollBox22", 4);
    ScrollBox22->setWidgetResizable(true);
    chartAvgr = new TMapCanvas;
    chartAvgr->setObjectName("chartAvgr");
    ScrollBox22->setWidget(chartAvgr);
    {
        // A row of four memos and a check list side by side. As separate body items they would be
        // stacked and take height from the map.
        auto* memos = b.big(TabSheet42, new QWidget, "Panel9", 1);
        auto* row = new QHBoxLayout(memos);
        row->setContentsMargins(0, 0, 0, 0);
        TMemo** ms[] = {&Memo8, &Memo9, &Memo10, &MemoIncludeStemKeys};
        const char* names[] = {"Memo8", "Memo9", "Memo10", "MemoIncludeStemKeys"};
        // Makes each memo, stores it in the member at the same index and names it, so both arrays
        // must keep the same order.
        for (int k = 0; k < 4; ++k) {
            *ms[k] = new TMemo;
            (*ms[k])->setObjectName(QLatin1String(names[k]));
            row->addWidget(*ms[k]);
        }
        CheckListBox1 = new TCheckListBox;
        CheckListBox1->setObjectName("CheckListBox1");
        row->addWidget(CheckListBox1);
    }

    // "Control MultiTree data"
    b.small(TabSheet63, new QLabel, "Label36", S("Flerträdskontroll enl JD extension"));
    sgMultiTreeControlData = b.grid(TabSheet63, "sgMultiTreeControlData");
    // The heading of the second grid. It is a body item with stretch 0 since a small control would
    // go into the bar at the top, above the first grid. big() has no caption argument, so the text
    // is given to the constructor.
    b.big(TabSheet63, new QLabel(S("Avvisade enl JD extension")), "Label37", 0);
    sgMultiTreeControlReject = b.grid(TabSheet63, "sgMultiTreeControlReject");

    // Every result grid copies itself through the popup item, except the
    // product-group totals.
    PopupMenu1 = CreateCopyTableMenu(this, [this](TStringGrid&) { miKopieraTabellClick(); });
    PopupMenu1->setObjectName("PopupMenu1");
    // findChildren searches the whole tree below the form, so one menu serves the grids of every
    // tab. The loop has to come after the last grid is made and laid out, because a grid created
    // later would get no menu. Three grids are left out by the test: sgSumProdGrTot, sgStamInfo
    // and sgStamID.
    for (TStringGrid* g : findChildren<TStringGrid*>())
        if (g != sgSumProdGrTot && g != sgStamInfo && g != sgStamID)
            g->setPopupMenu(PopupMenu1);

    // Button pictures.
    QStyle* st = style();
    // The position in the list is the picture's index: 0 for save, 1 for cancel, 2 for open. New
    // pictures belong at the end, so that indexes in use keep their meaning.
    ImageList1 = {st->standardIcon(QStyle::SP_DialogSaveButton), st->standardIcon(QStyle::SP_DialogCancelButton),
                  st->standardIcon(QStyle::SP_DirOpenIcon)};
    ImageListMenu = {st->standardIcon(QStyle::SP_DialogApplyButton)};

    // These three steps come after all the creation code, when the member pointers they may use
    // are set. Controls added to this method belong above this line.
    ApplyDesignedCaptions(*this);
    ArrangeReportTabs();
    ArrangeAnalysisTabs();
    // The window opens on "Rundvirke". The index is looked up from the page itself, so the choice
    // stays right if tabs are added, removed or moved.
    PageControl1->setActivePageIndex(PageControl1->indexOf(TabSheet1));
}

} // namespace stemlyx
