// Creation, reading sequence, refresh order, closing and the frame handlers
// of the analysis window.
#include "core/StemlyxChild.h"

#include "core/ChildChart.h"
#include "core/HprDocuments.h"
#include "core/HprVersion.h"
#include "core/ReaderShared.h"
#include "core/SimpleXylocalc.h"
#include "core/StrGrdFunctions.h"

#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"
#include "widgets/UserSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace stemlyx {

namespace {

// The handler lives in a function-local static, built at first use, and is returned by reference
// so that SetChildActivationHandler and WMMDIActivate work on the same object.
std::function<void(QWidget*)>& activationHandler()
{
    static std::function<void(QWidget*)> handler;
    return handler;
}

// A weak pointer: it lets one window find the picture another has loaded without keeping it alive.
// The image goes when the last shared holder lets go of it, as FormCloseQuery does with
// MapPicture.
std::weak_ptr<QImage>& sharedPicture()
{
    static std::weak_ptr<QImage> picture;
    return picture;
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The folder part of a path with its trailing separator ("" when none).
QString FolderPart(const QString& path)
{
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind. In "C:\data/x.hpr" they stand at 2 and 7, and left(8) gives
    // "C:\data/".
    const int cut = int(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')));
    return cut < 0 ? QString() : path.left(cut + 1);
}

} // namespace

void SetChildActivationHandler(std::function<void(QWidget* child)> handler)
{
    activationHandler() = std::move(handler);
}

// Gives null when no picture was set or when its last holder has released it, so callers must test
// the result.
std::shared_ptr<QImage> SharedMapPicture() { return sharedPicture().lock(); }

void SetSharedMapPicture(const std::shared_ptr<QImage>& picture) { sharedPicture() = picture; }

// Puts one character on each line with no break after the last: "ABC" becomes A, B and C with two
// CR LF pairs, 7 characters, within the 9 reserved. PageControl11DrawTab splits the result at the
// same pair.
QString VerticalTabCaption(const QString& caption)
{
    QString out;
    out.reserve(caption.size() * 3);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += caption[i];
    }
    return out;
}

// Builds and wires the controls but reads no file. FormCreate does that as a separate call, so the
// creator can set fillHiddenPagesOnShow in between.
TChildForm::TChildForm(QWidget* parent) : TMdiChild(parent)
{
    createControls();
    connect(btnSaveExtractedHpr, &QPushButton::clicked, this,
            [this] { InvokeHandler([this] { btnSaveExtractedHprClick(); }); });
    WireClassicAndGmlExports();
}

TChildForm::~TChildForm() = default;

// Tells the observer, if one is set, the name of a step. RefreshAll calls it before the step's own
// function, so the last name reported is the step that was running when an error came.
void TChildForm::step(const char* name)
{
    if (stepObserver)
        stepObserver(QLatin1String(name));
}

void TChildForm::NoteOverflowedSums()
{
    // Per species and per quantity the sum of the magnitudes of the values
    // a page sums, of the processed and of the felled stems apart; the fuel
    // quantities and the under-bark volume also of both together (the fuel
    // page may count felled stems). A species is named when one of these
    // passes the largest real: a page's sum of the same values does too.
    enum : size_t { kFuelQ = 12, kBothQ = kFuelQ + 1, kQ = kBothQ + 10 };
    const int nSp = static_cast<int>(machine.spGrDef.size());
    using TSums = std::array<double, kQ>;
    // Row 0 sums all stems and row k + 1 the species at index k of spGrDef. Both tables start at
    // zero.
    std::vector<TSums> processed(static_cast<size_t>(nSp) + 1, TSums{}), felled = processed;
    auto add = [&](std::vector<TSums>& into, const TStem& s) {
        const TForestFuel& f = s.forestFuel;
        TSums v{};
        size_t q = 0;
        // The order of this list matters: its 13 values fill places 0 to 12, those below kBothQ,
        // which are also tested for processed and felled stems together. A new quantity must go on
        // the right side of that limit and be counted in the enum.
        for (double x : {f.grotKgTS, f.grotKg, f.grotm3fub, f.grotm3s, f.grotkWhTorr, f.grotkWhFuktig, f.stubbeKgTS,
                         f.stubbeKg, f.stubbem3fub, f.stubbem3s, f.stubbekWhTorr, f.stubbekWhFuktig, s.m3sub})
            v[q++] = std::fabs(x);
        // The top volume is added only when it is above zero; otherwise this quantity equals
        // m3sob.
        const double m3sk = f.toppvolym > 0 ? s.m3sob + f.toppvolym : s.m3sob;
        for (double x : {s.m3sob, s.m3sk, m3sk, f.toppvolym, f.tradhojd, s.m3sobXylocalc, s.m3subXylocalc})
            v[q++] = std::fabs(x);
        // After the two lists q stands at 20, so the log sums take places 20 to 22, the last ones
        // of kQ = 23. They are added up with += because a stem can have several logs.
        for (const TLog& log : s.log) {
            v[q] += std::fabs(log.m3sub);
            v[q + 1] += std::fabs(log.m3sob);
            v[q + 2] += std::fabs(log.price);
        }
        // A stem whose species group key is not in the dictionary gets -1 and counts in row 0
        // only.
        const int idx = spGrIndexDict.value(s.spGrKey, -1);
        for (size_t i = 0; i < kQ; ++i) {
            into[0][i] += v[i];
            if (idx >= 0 && idx < nSp)
                into[static_cast<size_t>(idx) + 1][i] += v[i];
        }
    };
    for (const TStem& s : machine.stem)
        add(processed, s);
    for (const TStem& s : machine.felledStem)
        add(felled, s);
    // For the first 13 quantities each part can be finite while the total is not: 1e308 processed
    // and 1e308 felled give 2e308, above the largest double of about 1.8e308, which becomes
    // infinity.
    auto overflowed = [&](size_t row) {
        for (size_t i = 0; i < kQ; ++i)
            if (!std::isfinite(processed[row][i]) || !std::isfinite(felled[row][i]) ||
                (i < kBothQ && !std::isfinite(processed[row][i] + felled[row][i])))
                return true;
        return false;
    };
    QStringList lines;
    // Queues a line once per key for the life of overflowNoted_. RefreshAll comes here at each
    // refresh, and without the set the same line would be added to the memo again each time.
    auto note = [&](const QString& key, const QString& swe, const QString& eng) {
        if (overflowNoted_.contains(key))
            return;
        overflowNoted_.insert(key);
        lines << SelLang(QString::fromUtf8("Summorna för %1 går utöver det största tal som kan hållas och visas som "
                                           "\u221E.").arg(swe),
                         QString::fromUtf8("The sums of %1 pass the largest number that can be held and are shown "
                                           "as \u221E.").arg(eng));
    };
    // Set for an overflowing species even when its line was written at an earlier refresh, so the
    // line for all species appears only when no single species explains the overflow. Its key "0"
    // cannot meet a species key, as those start at 1.
    bool named = false;
    for (int k = 0; k < nSp; ++k)
        if (overflowed(static_cast<size_t>(k) + 1)) {
            const QString& name = machine.spGrDef[static_cast<size_t>(k)].spGrName;
            note(QString::number(k + 1), QStringLiteral("trädslaget ") + name, QStringLiteral("species ") + name);
            named = true;
        }
    if (!named && overflowed(0))
        note(QStringLiteral("0"), QStringLiteral("alla trädslag"), QStringLiteral("all species"));
    if (Memo6 && !lines.isEmpty())
        Memo6->addLines(lines);
}

void TChildForm::ReadLanguageSetting()
{
    // A language switched to during the run goes before the saved setting, which is read only when
    // there was no switch.
    ChildSwedish = SwitchedSwedish ? *SwitchedSwedish : ReadSwedishSetting();
}

// The language comes first because the dialog titles and filters below are picked by it, and the
// dictionaries are emptied before readFirstFile. An error is not caught here; MakeChildWindow
// catches it and keeps the window.
void TChildForm::FormCreate()
{
    creationError.clear();
    // 1-2
    ReadLanguageSetting();
    setWindowState(windowState() | Qt::WindowMaximized);
    // 3
    OpenDialog1.title = SelLang(U("Välj kartbild"), U("Select background map"));
    OpenDialog1.filter = QStringLiteral("JPEG (*.jpg)|*.jpg");
    OpenDialog2.title =
        SelLang(U("Välj shapefil som innehåller objektsgränser"), U("Choose shape file containing object boundaries"));
    OpenDialog2.filter = SelLang(U("shapefiler (*.shp)|*.shp"), U("shape files (*.shp)|*.shp"));
    // 4
    for (QPushButton* b : {btnExportera, btnExporteraGml, BtnExporteraInv})
        b->setIcon(ImageList1.value(0));
    for (QPushButton* b : {btnLaddaKarta, btnLaddaKartaAvgr})
        b->setIcon(ImageList1.value(2));
    btnAvbrAvgr->setIcon(ImageList1.value(1));
    btnBekrAvgr->setIcon(ImageListMenu.value(0));
    // 5
    spGrIndexDict.clear();
    prodIndexDict.clear();
    stemKeyDict.clear();
    stemKeyDict.reserve(50000);
    // 6-7
    ApplyLanguage();
    InitComboBoxes();
    // The snapshot must be taken after the controls are set up and before the first file changes
    // anything, since RetakeFirstFile returns the window to this state. Outside aggregate reading
    // none is kept.
    if (AggregateReading)
        beforeFirstFile_ = std::make_shared<const reading::TWindowSnapshot>(*this);
    readFirstFile();
}

// Reads the first file once more from the state before it. An error does not leave this method:
// its text goes into creationError, which is cleared at the start, so an empty text afterwards
// means that no error was caught.
void TChildForm::RetakeFirstFile()
{
    creationError.clear();
    if (beforeFirstFile_)
        beforeFirstFile_->Restore(*this);
    definitionsDocument.reset();
    try {
        readFirstFile();
    } catch (...) {
        creationError = ExceptionText(std::current_exception());
    }
}

void TChildForm::readFirstFile()
{
    // 8-9
    HprVersion = GetHprVersion(CurrentFileText);
    // The version picks the document for the whole reading: 4.0 and above goes through HprDocV4,
    // anything lower through HprDocV2. The definitions and the stem count below must use the same
    // one.
    const bool v4 = HprVersion >= 4.0f;
    if (v4)
        ReadDefinitions_v4();
    else
        ReadDefinitions();
    // Held without ownership, hence the lock() below, which gives null once the document is gone.
    definitionsDocument = v4 ? HprDocV4.OwnerDocument() : HprDocV2.OwnerDocument();
    // An aggregate notes each file as it reads its stems.
    if (!AggregateReading) {
        if (const QString bytes = reading::Windows1252BytesLine(*this, definitionsDocument.lock().get());
            !bytes.isEmpty() && Memo6)
            Memo6->addLine(bytes);
    }
    firstFileXylocalc = machine.Xylocalc;
    // 10-11
    machine.filePath = FolderPart(CurrentFileText);
    QString name = FileNamePart(CurrentFileText);
    // Cuts four characters, the dot and a three-letter extension: "stand.hpr" becomes "stand". The
    // result is the proposed name for all three exports.
    name.chop(4);
    const QString base = MakeExportBaseName(name);
    for (TLabeledEdit* e : {lblEdShpName, lblEdGmlName, LblEdInvName})
        e->setText(base);

    if (AggregateReading) {
        // 12: the frame feeds the files into aggrMachine afterwards.
        aggrMachine.minX = TMachine::NoExtentMin;
        aggrMachine.maxX = 0;
        aggrMachine.minY = TMachine::NoExtentMin;
        aggrMachine.maxY = 0;
    } else {
        TakeFileInfo();
        // 13-14
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet42), false);
        // Counts the stems of the first machine in the document. The reading calls take an
        // inclusive range, hence count - 1 as the last index.
        const int count = v4 ? HprDocV4.Get_Machine()[0].Get_Stem().Count()
                             : HprDocV2.Get_Machine()[0].Get_Stem().Count();
        // A file without stems gives a message but does not end the reading: the steps below still
        // run, and RefreshAll has to cope with an empty machine.
        if (count < 1) {
            Messages().showMessage(
                SelLang(U("Den aktuella filen innehåller inte några stammar."), U("No stems in present file.")));
        } else if (v4) {
            ReadStems_v4(machine, 0, count - 1);
        } else {
            ReadStems(machine, 0, count - 1);
        }
        // 15
        if (!machine.Xylocalc) {
            // A failure in this calculation is reported and goes no further, so the window is
            // still refreshed with the stems that were read.
            try {
                ReportUnpreparedStems(Run_SimpleXylocalc(machine, machine.spGrDef, spGrIndexDict));
            } catch (...) {
                Messages().showMessage(SelLang(U("Fel vid bearbetning i SimpleXylocalc-funktion! Kontrollera för fil-fel!"),
                                               U("Error when processing in SimpleXylocalc function. Check for file error!")));
            }
        } else {
            // With Xylocalc set in the machine the calculation is skipped, and just the stems
            // without a species group are reported.
            ReportUnpreparedStems(StemsWithoutSpeciesGroup(machine, machine.spGrDef, spGrIndexDict), false);
        }
        // 16
        RefreshAll();
    }
    // 17
    rdgrpPolygons->setItems({});
    rbTextfilClick(rbTextfil);
    btnLaddaKarta->setText(SelLang(U("Ladda kartbild"), U("Load background map")));
}

void TChildForm::RefreshAll()
{
    // Announces the milestone to the observer before moving the bar, so the Progress names come in
    // sequence with the step names.
    auto progress = [this](int percent, const char* name) {
        step(name);
        ProgressSetPosition(percent);
    };
    NoteOverflowedSums();
    step("CheckStemCoordinates");
    CheckStemCoordinates();
    step("SetupMapCharts");
    SetupMapCharts();
    step("FillSpeciesAndProductGrids");
    FillSpeciesAndProductGrids();
    step("RefreshRoundwoodSummaries");
    RefreshRoundwoodSummaries();
    step("ComboProcCatChange");
    ComboProcCatChange();
    progress(50, "Progress50");
    step("RefreshMaps");
    RefreshMaps();
    // The strips and the discs over them are drawn at the same time, and
    // the harvest is counted beside them for the estimate.
    step("DrawArealMellan");
    RedrawArea(true);
    step("DrawArealImage");
    step("CalcArealFromImage");
    CalcArealFromImage();
    progress(70, "Progress70");
    step("RefreshFuelForecasts");
    RefreshFuelForecasts();
    step("RefreshForestData");
    RefreshForestData();
    progress(90, "Progress90");
    step("StemNavigatorMaximum");
    // With no stems last is -1 and min(0, -1) makes both ranges -1 to -1; a fixed lower bound of 0
    // would lie above the upper one. Five stems give 0 to 4.
    const int last = static_cast<int>(machine.stem.size()) - 1;
    UpDown1->setRange(std::min(0, last), last);
    TrackBar4->setRange(std::min(0, last), last);
    step("SetStemProfileAxes");
    // The axes may be left until TabSheet3 is shown, so this step can be announced well before its
    // work is done.
    FillWhenShown(TabSheet3, [this] { SetStemProfileAxes(); });
    step("ShowStemReport");
    ShowStemReport();
    step("FillFelledStemsGrid");
    FillFelledStemsGrid();
    step("FillMultiTreeControlGrids");
    FillMultiTreeControlGrids();
}

// Lets go of what the window holds and does not refuse the close. After it the lookups by species,
// product and stem key find nothing.
bool TChildForm::FormCloseQuery()
{
    // Only this window's hold on the picture ends; another window keeps it.
    MapPicture.reset();
    spGrIndexDict.clear();
    prodIndexDict.clear();
    stemKeyDict.clear();
    return true;
}

// With WA_DeleteOnClose Qt deletes the window once the close is accepted, so pointers to it must
// not be used after that.
void TChildForm::FormClose()
{
    ProgressShow(false);
    // The frame's tab goes with TMdiChild's close (mdiChildDestroyed).
    setAttribute(Qt::WA_DeleteOnClose);
}

void TChildForm::miKopieraTabellClick()
{
    // The cast gives null when the menu was opened over something other than a grid, and then
    // nothing is copied.
    if (auto* grid = qobject_cast<TStringGrid*>(PopupMenu1->popupComponent()))
        CopyGridToClipboard(*grid, true);
}

void TChildForm::PageControl11DrawTab(TPageControl* control, int index, const QRect& rect, QPainter& canvas)
{
    if (!control || index < 0 || index >= control->count())
        return;
    const QString text = VerticalTabCaption(control->tabText(index));
    const QRect r = rect.adjusted(5, 10, 0, 0);
    // The pairs are turned into single line feeds, so that measuring and drawing see the same line
    // breaks.
    const QString lines = text.split(QStringLiteral("\r\n")).join(u'\n');
    // Centred; a caption taller than its tab starts at the tab's top instead
    // of losing its first letters.
    const QRect needed = canvas.fontMetrics().boundingRect(r, Qt::AlignCenter, lines);
    canvas.drawText(r, needed.height() > r.height() ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignCenter, lines);
}

void TChildForm::PageControl1Resize()
{
    const int pages = PageControl1->count();
    // The width is shared among one page fewer than there are, in whole pixels: 1000 wide with 11
    // pages gives 100. The test keeps a single page from dividing by zero.
    if (pages > 1)
        PageControl1TabWidth = PageControl1->widget(0)->width() / (pages - 1);
    if (PageControl1->currentWidget() == TabSheet10) {
        if (PageControl7->currentWidget() == TabSheet2) {
            step("PageControl9Change");
            PageControl9Change();
        } else if (PageControl7->currentWidget() == TabSheet39) {
            step("PageControl7Change");
            PageControl7Change();
        }
    }
}

void TChildForm::resizeEvent(QResizeEvent* event)
{
    TMdiChild::resizeEvent(event);
    InvokeHandler([this] { PageControl1Resize(); });
}

void TChildForm::showEvent(QShowEvent* event)
{
    TMdiChild::showEvent(event);
    // The MDI frame window may not exist at construction, so the connection waits for a show at
    // which subWindow() finds it. The flag is set only then: a show without one tries again, and
    // later shows do not connect twice.
    if (!activationHooked_) {
        if (QMdiSubWindow* sub = subWindow()) {
            activationHooked_ = true;
            connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { WMMDIActivate(this); });
        }
    }
}

// Runs fill at once when at least one of the pages need not wait, otherwise stores it until one of
// them is shown. The first page is the key of a waiting fill; alsoOn adds pages whose showing also
// triggers it.
void TChildForm::FillWhenShown(QWidget* page, std::function<void()> fill, std::initializer_list<QWidget*> alsoOn)
{
    // An older fill for the same page is dropped first, even when the new one runs at once;
    // otherwise it would run later on top of the newer result.
    std::erase_if(waitingFills_, [page](const TWaitingFill& w) { return w.pages.front() == page; });
    std::vector<QWidget*> pages{page};
    pages.insert(pages.end(), alsoOn.begin(), alsoOn.end());
    if (std::none_of(pages.begin(), pages.end(), [this](const QWidget* p) { return !FillWaitsForShow(p); })) {
        // eventFilter sees the Show event of these pages through this. Installing the same filter
        // again on a page does not make it act twice.
        for (QWidget* p : pages)
            p->installEventFilter(this);
        waitingFills_.push_back({std::move(pages), std::move(fill)});
        return;
    }
    fill();
}

void TChildForm::SettleLayouts()
{
    // A scroll area lays out its contents in a layout request of its own,
    // posted while the first ones are handled.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool TChildForm::FillIsWaiting(const QWidget* page) const
{
    return std::any_of(waitingFills_.begin(), waitingFills_.end(), [page](const TWaitingFill& w) {
        return std::find(w.pages.begin(), w.pages.end(), page) != w.pages.end();
    });
}

void TChildForm::RunWaitingFill(const QWidget* shown)
{
    // A fill may ask for others; each is taken off the list before it runs.
    for (;;) {
        // The search starts afresh in each round because a fill can add or remove entries, which
        // would make a kept iterator invalid.
        const auto it = std::find_if(waitingFills_.begin(), waitingFills_.end(), [shown](const TWaitingFill& w) {
            return std::find(w.pages.begin(), w.pages.end(), shown) != w.pages.end();
        });
        if (it == waitingFills_.end())
            return;
        const std::function<void()> fill = std::move(it->fill);
        waitingFills_.erase(it);
        fill();
    }
}

// Runs the waiting fills in the order they were asked for, without any page being shown, then the
// fuel forecasts and tree heights, which eventFilter otherwise asks for when their pages appear.
void TChildForm::EnsureWaitingFills()
{
    while (!waitingFills_.empty()) {
        // The function is moved out and its entry erased before the call, so a fill that changes
        // the list does not destroy the function being run.
        const std::function<void()> fill = std::move(waitingFills_.front().fill);
        waitingFills_.erase(waitingFills_.begin());
        fill();
    }
    EnsureFuelForecasts();
    EnsureTreeHeights();
}

bool TChildForm::eventFilter(QObject* watched, QEvent* event)
{
    // Data is filled in as the page appears. The event is not consumed: it goes on to the base
    // class at the end.
    if (event->type() == QEvent::Show) {
        if (!waitingFills_.empty())
            RunWaitingFill(static_cast<QWidget*>(watched));
        if (watched == TabSheet61)
            EnsureTreeHeights();
        else if (watched == TabSheet8)
            EnsureFuelForecasts();
    }
    // The tab bars of these two page controls are drawn here in full, the shape of each tab first
    // and its vertical caption over it. Returning true keeps QTabBar from painting its own
    // horizontal text on top.
    if (event->type() == QEvent::Paint) {
        for (TPageControl* pc : {PageControl11, PageControl12}) {
            if (!pc || watched != pc->tabBar())
                continue;
            QTabBar* bar = pc->tabBar();
            QStylePainter painter(bar);
            for (int i = 0; i < bar->count(); ++i) {
                QStyleOptionTab opt;
                opt.initFrom(bar);
                opt.shape = bar->shape();
                opt.rect = bar->tabRect(i);
                // initFrom knows only the bar as a whole, so the current tab has to be marked as
                // selected by hand.
                if (i == bar->currentIndex())
                    opt.state |= QStyle::State_Selected;
                painter.drawControl(QStyle::CE_TabBarTabShape, opt);
                PageControl11DrawTab(pc, i, opt.rect, painter);
            }
            return true;
        }
    }
    return TMdiChild::eventFilter(watched, event);
}

void TChildForm::WMMDIActivate(QWidget* activated)
{
    // Another program's window, or none: nothing to select.
    if (!activated || activated != this)
        return;
    // Calling an empty std::function throws, so without a registered handler the activation is
    // passed over.
    if (activationHandler())
        activationHandler()(this);
}

namespace {

TChildForm* MakeChildWindow(QWidget* parent, bool shownNext)
{
    auto* form = new TChildForm(parent);
    // Must be set before FormCreate, because the refresh inside it already goes through
    // FillWhenShown.
    form->fillHiddenPagesOnShow = shownNext;
    try {
        form->FormCreate();
    } catch (...) {
        // Creation ends at the failing step; the message is shown once and the
        // window keeps what was filled.
        form->creationError = ExceptionText(std::current_exception());
        // During aggregate reading no message is shown here; the caller finds the text in
        // creationError. Otherwise an error thrown by the message handling itself is swallowed, so
        // the form is still returned.
        if (!AggregateReading) {
            try {
                HandleException();
            } catch (...) {
            }
        }
    }
    return form;
}

} // namespace

TChildForm* CreateChildWindow(QWidget* parent) { return MakeChildWindow(parent, false); }

TChildForm* CreateShownChildWindow(QWidget* parent) { return MakeChildWindow(parent, true); }

// Must run before the frame asks the factory for a window. Windows made this way have
// fillHiddenPagesOnShow set.
void RegisterChildWindow()
{
    SetChildFactory([]() -> QWidget* { return CreateShownChildWindow(); });
}

} // namespace stemlyx
