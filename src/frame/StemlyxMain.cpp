/*
 * Starts the Qt application and runs its main window: a tab bar above an MDI area, with a toolbar
 * whose actions open, arrange and close child windows. The open handlers put the chosen paths in
 * OpenFileList and then call an Accept function that works from that list. Each child gets a
 * serial handle, stored both on the widget and in its tab, and lookups between tabs and windows go
 * through it. A new child must be added to the MDI area and given its title before MDIChildCreated
 * makes the tab, because the tab text comes from the title. Tab changes and window activations
 * drive each other, and a tag of -1 on the tab bar stops the echo.
 */
#include "frame/StemlyxMain.h"

#include "frame/SelectionCriteria.h"
#include "frame/SplashScreen.h"
#include "frame/StemlyxConvert.h"
#include "frame/StemlyxSettings.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/Platform.h"
#include "widgets/UserSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#ifndef STEMLYX_VERSION
// QStringLiteral needs a string literal, so the macro must expand to one even when the build
// defines no version.
#define STEMLYX_VERSION ""
#endif
#ifndef STEMLYX_SUPPORT_EMAIL
#define STEMLYX_SUPPORT_EMAIL ""
#endif

namespace stemlyx {

namespace {

// Set at the end of the main window's constructor and cleared in its destructor, so MainForm()
// gives null before and after the window's life.
TMainForm* g_mainForm = nullptr;

// Exceptions that leave an event handler are shown instead of ending the
// program.
class TStemlyxApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Qt's event loop does not support exceptions passing through it, so they are stopped here, at
    // the point where each event is delivered. HandleException takes no argument and is called
    // inside the catch block, while the exception is still the current one. The event then counts
    // as not handled.
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            InvokeHandler([] { HandleException(); });
        }
        return false;
    }
};

// Pictures of the three window arrangements: small framed windows.
QIcon arrangementIcon(int kind)
{
    QIcon icon;
    // Every size is drawn from the same 16-unit grid: u is 1, 1.5 and 2 for 16, 24 and 32 pixels,
    // so a frame 9 units wide becomes 9, 13.5 and 18 pixels.
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        const qreal u = size / 16.0;
        auto window = [&](QRectF r) {
            p.setPen(QPen(QColor(0x30, 0x50, 0x80), u));
            p.setBrush(Qt::white);
            p.drawRect(r);
            p.fillRect(QRectF(r.left(), r.top(), r.width(), 3 * u), QColor(0x40, 0x70, 0xC0));
        };
        // The frames are drawn back to front, each covering part of the one before. The last
        // reaches 6 + 9 = 15 units, which leaves a margin of one unit as on the other side.
        if (kind == 0) {
            window(QRectF(1 * u, 1 * u, 9 * u, 8 * u));
            window(QRectF(3.5 * u, 3.5 * u, 9 * u, 8 * u));
            window(QRectF(6 * u, 6 * u, 9 * u, 8 * u));
        } else if (kind == 1) {
            // Two frames of 6.5 units, from 1 to 7.5 and from 8.5 to 15, with a gap of one unit.
            // The last case is the same layout turned on its side.
            window(QRectF(1 * u, 1 * u, 14 * u, 6.5 * u));
            window(QRectF(1 * u, 8.5 * u, 14 * u, 6.5 * u));
        } else {
            window(QRectF(1 * u, 1 * u, 6.5 * u, 14 * u));
            window(QRectF(8.5 * u, 1 * u, 6.5 * u, 14 * u));
        }
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// A window's tab handle: a serial number given at its first use and never
// reused. An address is no handle: a window opened right after another was
// freed can get its address while the freed one's frame still has to go.
quintptr handleOf(QWidget* w)
{
    // Counting starts at 1 because 0 stands for no window; a tab without data also reads as 0 and
    // so matches no window. If the windows 1 and 2 are open and 1 closes, the next one gets 3.
    static quintptr last = 0;
    if (!w)
        return 0;
    const QVariant v = w->property("stemlyxTabHandle");
    if (v.isValid())
        return v.value<quintptr>();
    // The number is kept as a dynamic property on the widget, so later calls find it and it
    // disappears with the widget.
    const quintptr h = ++last;
    w->setProperty("stemlyxTabHandle", QVariant::fromValue(h));
    return h;
}

} // namespace

TMainForm* MainForm()
{
    return g_mainForm;
}

// Returns the exit code of the event loop, or 1 if building or running the main window throws.
int RunStemlyx(int argc, char** argv)
{
    TStemlyxApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganisation));
    QApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QApplication::setApplicationVersion(QStringLiteral(STEMLYX_VERSION));
    ApplyDotDecimalSeparator();
    RegisterChildWindow();
    try {
        // The program name is cut off, so the window sees the user's arguments only.
        TMainForm mainForm(QApplication::arguments().mid(1));
        // Without a window manager a maximised state has no effect: fill the
        // screen as well.
        if (QScreen* screen = mainForm.screen())
            mainForm.setGeometry(screen->availableGeometry());
        mainForm.showMaximized();
        return QApplication::exec();
    } catch (...) {
        // Unwinding has already destroyed the main window here, but the application object was
        // declared outside the try block and still lives, so a message can be shown.
        InvokeHandler([] { HandleException(); });
    }
    return 1;
}

// ---- start-up -------------------------------------------------------------

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // The address of error reports: the per-user setting, else the one the
    // build was given (empty unless set).
    supportAddress = TUserSettings().readString(QStringLiteral("Settings"), QStringLiteral("SupportEmail"),
                                                QStringLiteral(STEMLYX_SUPPORT_EMAIL));

    // The MDI area has the only stretch factor and takes all height the tabs leave. The progress
    // bar starts hidden, and a hidden widget takes no room in the layout.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MDIChildrenTabs = new TTabControl(central);
    MDIChildrenTabs->setObjectName(QStringLiteral("MDIChildrenTabs"));
    MDIChildrenTabs->setDocumentMode(true);
    MDIChildrenTabs->setExpanding(false);
    MDIChildrenTabs->setElideMode(Qt::ElideNone);
    MDIChildrenTabs->setUsesScrollButtons(true);
    MDIChildrenTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees mouse presses before the tab bar does; eventFilter uses this to select a tab
    // on a right click.
    MDIChildrenTabs->installEventFilter(this);
    MDIChildrenTabs->onChange = [this] { MDIChildrenTabsChange(); };
    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("ClientArea"));
    mdiArea_->setBackground(Qt::white);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    layout->addWidget(MDIChildrenTabs);
    layout->addWidget(mdiArea_, 1);
    layout->addWidget(ProgressBar1);
    setCentralWidget(central);
    // This is the direction from window to tab; onChange above is the one from tab to window.
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &TMainForm::subWindowActivated);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Created without text. SetLanguageCaptions fills it in, as it does for the toolbar actions.
    Close1 = PopupMenu1->addAction(QString());
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(MDIChildrenTabs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(MDIChildrenTabs->mapToGlobal(pos)); });

    // Must come before SetLanguageCaptions, which uses the action pointers without testing them.
    createActions();
    resize(1103, 694 + 60);

    // FormCreate, in its order.
    // 1. "." as decimal separator (RunStemlyx applies it process-wide; a
    //    window created without it still gets it).
    ApplyDotDecimalSeparator();
    // 2. Dropped files.
    setAcceptDrops(true);
    // 3. The busy window.
    busy_ = new TSplashScreenForm(this);
    // 4.
    ReadSettings();
    // 5.
    setWindowTitle(TitleText());
    // 6.
    setWindowState(windowState() | Qt::WindowMaximized);
    // 7. Dialog options; Close1 closes the selected child.
    for (TFileDialogRequest* d : {&FileOpen1Dialog, &FileOpen2Dialog})
        d->multiSelect = true;
    // The popup acts on the selected tab, which the right click has just set.
    connect(Close1, &QAction::triggered, this, [this] { InvokeHandler([this] { CloseOneChild(); }); });
    // 8.
    SetLanguageCaptions();
    // 9., 10. The command line: a first argument that is an .hpr file.
    OpenFileList.clear();
    // Taken as a full path: the window's caption, tab and export folder
    // derive from it.
    if (!arguments.isEmpty() && arguments.first().endsWith(QLatin1String(".hpr"), Qt::CaseInsensitive))
        OpenFileList.append(QFileInfo(arguments.first()).absoluteFilePath());

    // The stem-key selection window, created hidden.
    form2_ = new TForm2(this);

    // Registered last. A constructor that throws runs no destructor, so a pointer set earlier
    // could be left pointing at a window that no longer exists.
    g_mainForm = this;
    SetAppFrame(this);
}

TMainForm::~TMainForm()
{
    // The child windows go first, while the tabs and the frame still exist.
    delete mdiArea_;
    // Deleting the area destroys the child windows, and their destroyed signals remove the tabs
    // through the handler set in AddChildWindow. That handler needs the tab bar, so the base class
    // must not be left to delete the children in its own order.
    mdiArea_ = nullptr;
    // Only this window's own registration is withdrawn; another frame set in the meantime stays.
    // The cast makes both sides pointers to the interface, whose address can differ from that of
    // the whole object.
    if (&AppFrame() == static_cast<IApplicationFrame*>(this))
        SetAppFrame(nullptr);
    if (g_mainForm == this)
        g_mainForm = nullptr;
    // The pointer may be null, and delete then does nothing.
    delete busy_.data();
}

void TMainForm::createActions()
{
    ActionToolBar1 = addToolBar(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setMovable(false);
    ActionToolBar1->setFloatable(false);
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActionToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);

    // Pictures of the image list, by index.
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileDialogContentsView, // 0 delimit, open
        QStyle::SP_DialogOpenButton,       // 1 choose files
        QStyle::SP_BrowserReload,          // 2 convert
        QStyle::SP_DialogCloseButton,      // 3 close all
        QStyle::SP_ToolBarVerticalExtensionButton,   // 4 tile horizontally
        QStyle::SP_ToolBarHorizontalExtensionButton, // 5 tile vertically
        QStyle::SP_TitleBarNormalButton,   // 6 cascade
        QStyle::SP_MessageBoxWarning,      // 7 report errors
        QStyle::SP_MessageBoxQuestion,     // 8 language
        QStyle::SP_FileDialogListView,     // 9 sort
        QStyle::SP_FileIcon,               // 10 copy
        QStyle::SP_FileDialogDetailedView, // 11 settings
    };
    // Builds one action and ties it to a member function. The outer lambda captures by reference
    // and is used only within this function, while the connected one outlives it and therefore
    // copies this and handler.
    auto make = [&](const char* name, int picture, void (TMainForm::*handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setIcon(style()->standardIcon(pictures[picture]));
        connect(a, &QAction::triggered, this, [this, handler] { InvokeHandler([this, handler] { (this->*handler)(); }); });
        // Being added to the window itself, an action can answer its shortcut without depending on
        // a toolbar button.
        addAction(a);
        return a;
    };
    FileOpen2 = make("FileOpen2", 1, &TMainForm::FileOpen2Execute);
    FileOpen2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action1 = make("Action1", 2, &TMainForm::Action1Execute);
    Action5 = make("Action5", 0, &TMainForm::Action5Execute);
    Action4 = make("Action4", 9, &TMainForm::Action4Execute);
    CloseAll = make("CloseAll", 3, &TMainForm::CloseAllExecute);
    WindowCascade1 = make("WindowCascade1", 6, &TMainForm::WindowCascade);
    WindowTileHorizontal1 = make("WindowTileHorizontal1", 4, &TMainForm::WindowTileHorizontal);
    WindowTileVertical1 = make("WindowTileVertical1", 5, &TMainForm::WindowTileVertical);
    // Replaces the standard pictures that make has just set for the three arrangements.
    WindowCascade1->setIcon(arrangementIcon(0));
    WindowTileHorizontal1->setIcon(arrangementIcon(1));
    WindowTileVertical1->setIcon(arrangementIcon(2));
    Action6 = make("Action6", 11, &TMainForm::Action6Execute);
    Action3 = make("Action3", 8, &TMainForm::Action3Execute);
    FileOpen1 = make("FileOpen1", 0, &TMainForm::FileOpen1Execute);
    Action2 = make("Action2", 7, &TMainForm::Action2Execute);
    EditCopy1 = make("EditCopy1", 10, &TMainForm::EditCopyExecute);
    EditCopy1->setShortcut(QKeySequence::Copy);
    EditCopy1->setShortcutContext(Qt::WidgetShortcut); // focused editors keep their own copy key

    ActionToolBar1->addAction(FileOpen2);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(Action1);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(Action5);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(Action4);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(CloseAll);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(WindowCascade1);
    ActionToolBar1->addAction(WindowTileHorizontal1);
    ActionToolBar1->addAction(WindowTileVertical1);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(Action6);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(Action3);
    // The window arrangements show their pictures only; the captions are
    // their tool tips.
    for (QAction* a : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1})
        if (auto* b = qobject_cast<QToolButton*>(ActionToolBar1->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QString TMainForm::GetVersionText()
{
    // The prefix goes with a version only, so the title never shows a lone "v".
    const QString v = QStringLiteral(STEMLYX_VERSION);
    return v.isEmpty() ? QString() : QStringLiteral("v") + v;
}

QString TMainForm::TitleText()
{
    return QStringLiteral("StanForD 2010 Harvested Production Presentation ") + GetVersionText() +
           QStringLiteral(" 64-bit");
}

QString TMainForm::SupportMailLink(const QString& address)
{
    // In a mailto link the first field follows "?" and later ones "&", so the subject has to stay
    // ahead of the body or the separators must change places.
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + QStringLiteral("Stemlyx") +
           QStringLiteral("&body=") +
           QStringLiteral("Bifoga gärna felande pri/hpr samt en beskrivning av hur jag kan reproducera felet.");
}

// A caption with a backslash is cut after the last one: "C:\data\a.hpr" gives "a.hpr". Forward
// slashes count only in an absolute path, so a plain title such as "Konvertering / beräkning"
// keeps both halves.
QString TMainForm::TabText(const QString& caption)
{
    QString name = caption;
    const qsizetype back = name.lastIndexOf(QLatin1Char('\\'));
    if (back >= 0)
        name = name.mid(back + 1);
    else if (QDir::isAbsolutePath(name))
        name = FileNamePart(name);
    return ShortenSDCTag(name);
}

QString TMainForm::SelLang(const QString& swe, const QString& eng) const
{
    // The qualification is needed: the member of the same name hides the free function.
    return stemlyx::SelLang(MainSwedish, swe, eng);
}

void TMainForm::ReadSettings()
{
    MainSwedish = ReadSwedishSetting();
    CoordSyst = ReadCoordSystSetting();
    ParseDiameterVector = ReadParseDiameterVectorSetting();
}

void TMainForm::SaveSettings()
{
    // Writes back the language and the coordinate system. ParseDiameterVector is read at start-up
    // but not written here.
    WriteSwedishSetting(MainSwedish);
    WriteCoordSystSetting(CoordSyst);
}

void TMainForm::SetLanguageCaptions()
{
    struct Caption {
        QAction* action;
        const char* swe;
        const char* eng;
    };
    // The table holds the action pointers as they are at the call, so every action must exist by
    // then. Action3 names the language a click switches to, not the current one: it reads "English
    // (incomplete)" while the texts are Swedish.
    const Caption captions[] = {
        {FileOpen2, "Välj hpr-filer för presentation", "Choose hpr files for presentation"},
        {Action1, "Konvertera pri till hpr/bearbeta med Xylocalc", "Convert pri to hpr/process with Xylocalc"},
        {Action5, "Avgränsa hpr", "Delimit hpr"},
        {Action4, "Sortera pri/hpr", "Sort pri/hpr"},
        {CloseAll, "Stäng alla fönster", "Close all files"},
        {WindowCascade1, "Överlappande fönster", "Cascade windows"},
        {WindowTileHorizontal1, "Arrangera horisontellt", "Tile windows horizontally"},
        {WindowTileVertical1, "Arrangera vertikalt", "Tile windows vertically"},
        {Action6, "Inställningar", "Settings"},
        {Action3, "English (incomplete)", "Svenska"},
        {FileOpen1, "Öppna hpr-filer", "Open hpr files"},
        {Action2, "Rapportera fel", "Report errors"},
        {EditCopy1, "&Copy", "&Copy"},
        {Close1, "Stäng", "Close"},
    };
    for (const auto& c : captions) {
        const QString text = SelLang(QString::fromUtf8(c.swe), QString::fromUtf8(c.eng));
        c.action->setText(text);
        c.action->setIconText(text);
        // The ampersand marks the access key in a menu but would be shown as it stands in a tool
        // tip: "&Copy" becomes "Copy".
        c.action->setToolTip(QString(text).remove(QLatin1Char('&')));
    }
    FileOpen1Dialog.title = SelLang(QStringLiteral("Välj hpr-filer"), QStringLiteral("Choose hpr files"));
    // Taken from the action's text, so this has to follow the loop that sets it.
    FileOpen2Dialog.title = FileOpen2->text();
    const QString filter = SelLang(QStringLiteral("hpr-filer (*.hpr)|*.hpr"), QStringLiteral("hpr files (*.hpr)|*.hpr"));
    FileOpen1Dialog.filter = filter;
    FileOpen2Dialog.filter = filter;
}

void TMainForm::notYet(const QString& swe, const QString& eng)
{
    // The same ending is added to the feature's name in each language, so callers pass just the
    // name.
    Messages().information(SelLang(swe + QStringLiteral(": finns inte i denna version ännu."),
                                   eng + QStringLiteral(": not available in this version yet.")));
}

// ---- show and close -------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A show event can come several times in a window's life; the flag makes the start-up step run
    // once.
    if (shown_)
        return;
    shown_ = true;
    // After the window is on screen, as the message loop starts: the frame
    // is painted before a file of the command line is read.
    QTimer::singleShot(0, this, [this] {
        repaint();
        // Paint events are let through but user input is held back, so no click can start another
        // handler before the files are read.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        InvokeHandler([this] { FormShow(); });
    });
}

void TMainForm::FormShow()
{
    // Without an .hpr file on the command line the list is empty and no busy window appears.
    if (OpenFileList.isEmpty())
        return;
    showBusy(SelLang(QString::fromUtf8("Läser in filer"), QStringLiteral("Reading files")));
    try {
        FileOpen1Accept();
    } catch (...) {
        // The busy window is taken down before the exception travels on, so it is not left
        // standing when reading fails.
        hideBusy();
        throw;
    }
    hideBusy();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The language and coordinate system in use at closing are the ones the next start reads.
    InvokeHandler([this] { SaveSettings(); });
    if (busy_)
        busy_->hide();
    event->accept();
}

// ---- actions --------------------------------------------------------------

void TMainForm::FileOpen1Execute()
{
    // The choice goes into a local list first, so a cancelled dialog leaves OpenFileList as it
    // was.
    QStringList files;
    if (!Messages().openFileDialog(FileOpen1Dialog, files))
        return;
    OpenFileList = files;
    FileOpen1Accept();
}

void TMainForm::FileOpen2Execute()
{
    QStringList files;
    if (!Messages().openFileDialog(FileOpen2Dialog, files))
        return;
    OpenFileList = files;
    FileOpen2Accept();
}

void TMainForm::Action1Execute()
{
    auto* form = new TConvertForm;
    form->setWindowTitle(QStringLiteral("Konvertering / beräkning"));
    // The form is created without a parent; the MDI area takes it over here. Maximising waits
    // until the tab exists.
    QMdiSubWindow* sub = AddChildWindow(form);
    MDIChildCreated(form);
    sub->showMaximized();
}

void TMainForm::Action2Execute()
{
    // Without an address there is no link to open, so the user is told instead.
    if (supportAddress.isEmpty()) {
        Messages().information(SelLang(QStringLiteral("Ingen adress för felrapporter är inställd i denna version."),
                                       QStringLiteral("No address for error reports is set in this version.")));
        return;
    }
    ShellOpen(SupportMailLink(supportAddress));
}

void TMainForm::Action3Execute()
{
    MainSwedish = !MainSwedish;
    // Records the language the user switched to; this assignment runs only on a switch, not when
    // the setting is read at start-up.
    SwitchedSwedish = MainSwedish;
    SetLanguageCaptions();
}

void TMainForm::Action6Execute()
{
    auto* form = new TfrmStemlyxSettings;
    form->setWindowTitle(QStringLiteral("Settings"));
    QMdiSubWindow* sub = AddChildWindow(form);
    MDIChildCreated(form);
    sub->showMaximized();
}

void TMainForm::EditCopyExecute()
{
    // The slot is called by name, so any focused widget with a "copy" slot, such as Qt's text
    // editors, can serve. With no focus, or a widget lacking that slot, nothing is copied.
    if (QWidget* w = QApplication::focusWidget())
        QMetaObject::invokeMethod(w, "copy");
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is welcomed here; sorting out the usable files is left to the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    QStringList files;
    // Web links are URLs too, so only those naming local files are passed on. Their extensions are
    // checked in FormDropFiles.
    for (const QUrl& u : event->mimeData()->urls())
        if (u.isLocalFile())
            files << u.toLocalFile();
    event->acceptProposedAction();
    InvokeHandler([&] { FormDropFiles(files); });
}

// ---- child windows --------------------------------------------------------

QMdiSubWindow* TMainForm::AddChildWindow(QWidget* form)
{
    QMdiSubWindow* sub = mdiArea_->addSubWindow(form);
    // Closing the frame deletes it together with the form inside, which in turn fires the
    // destroyed handler below.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(form);
    // Read now, while the form exists. The handler runs when the form may be gone, so it compares
    // this number instead of touching the widget.
    const quintptr handle = handleOf(form);
    connect(sub, &QObject::destroyed, this, [this, handle] {
        for (int i = 0; i < MDIChildrenTabs->count(); ++i)
            if (MDIChildrenTabs->tabData(i).value<quintptr>() == handle) {
                // Returning at once is enough, as a serial number belongs to one window, and the
                // loop does not go on over indexes that the removal has shifted.
                MDIChildrenTabs->removeTab(i);
                return;
            }
    });
    sub->show();
    return sub;
}

QWidget* TMainForm::CreateChild(const QString& caption)
{
    // Gives null when no factory is registered, when the factory throws and when it returns null,
    // so callers must test the result. No tab or frame has been made in those cases.
    const TChildFactory& factory = ChildFactory();
    if (!factory) {
        notYet(QStringLiteral("Analysfönster"), QStringLiteral("Analysis window"));
        return nullptr;
    }
    QWidget* child = nullptr;
    try {
        child = factory();
    } catch (...) {
        HandleException();
        return nullptr;
    }
    if (!child)
        return nullptr;
    // A window that maximised itself at its creation fills the client area.
    const bool maximised = child->windowState() & Qt::WindowMaximized;
    QMdiSubWindow* sub = AddChildWindow(child);
    // Comes before MDIChildCreated, which takes the tab's text from this title.
    child->setWindowTitle(caption);
    if (maximised)
        sub->showMaximized();
    MDIChildCreated(child);
    mdiArea_->setActiveSubWindow(sub);
    return child;
}

void TMainForm::MDIChildCreated(QWidget* child)
{
    if (!child)
        return;
    const int index = MDIChildrenTabs->addTab(TabText(child->windowTitle()));
    MDIChildrenTabs->setTabData(index, QVariant::fromValue(handleOf(child)));
    // Selecting the new tab must not run MDIChildrenTabsChange: its showNormal would undo a window
    // that was opened maximised. The new tab is the last, so with three tabs already there it has
    // index 3.
    MDIChildrenTabs->tag = -1;
    MDIChildrenTabs->setTabIndex(MDIChildrenTabs->count() - 1);
    MDIChildrenTabs->tag = 0;
}

void TMainForm::MDIChildDestroyed(QWidget* child)
{
    // The index is -1 when the tab is gone already, so this call and the destroyed handler may
    // both come for the same window, in either order.
    const int index = tabOf(child);
    if (index >= 0)
        MDIChildrenTabs->removeTab(index);
}

int TMainForm::tabOf(QWidget* child) const
{
    // A null child gives handle 0, which no tab carries, so the result is -1.
    const quintptr h = handleOf(child);
    for (int i = 0; i < MDIChildrenTabs->count(); ++i)
        if (MDIChildrenTabs->tabData(i).value<quintptr>() == h)
            return i;
    return -1;
}

QWidget* TMainForm::childOfTab(int index) const
{
    // With no tab selected the index is -1, which ends here as no child.
    if (index < 0 || index >= MDIChildrenTabs->count())
        return nullptr;
    const quintptr h = MDIChildrenTabs->tabData(index).value<quintptr>();
    // Tab positions are not assumed to follow the order of the windows; the handle decides.
    for (QWidget* w : ChildForms())
        if (handleOf(w) == h)
            return w;
    return nullptr;
}

QList<QWidget*> TMainForm::ChildForms() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            out << sub->widget();
    return out;
}

QWidget* TMainForm::ActiveChild() const
{
    QMdiSubWindow* sub = mdiArea_->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

QMdiSubWindow* TMainForm::SubWindowOf(QWidget* form) const
{
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (sub->widget() == form)
            return sub;
    return nullptr;
}

void TMainForm::MDIChildrenTabsChange()
{
    // The tag is -1 while code, not the user, selects a tab.
    if (MDIChildrenTabs->tag == -1)
        return;
    QWidget* child = childOfTab(MDIChildrenTabs->tabIndex());
    QMdiSubWindow* sub = child ? SubWindowOf(child) : nullptr;
    if (!sub)
        return;
    mdiArea_->setActiveSubWindow(sub);
    // A window picked by its tab is brought back to normal size, whether it was minimised or
    // maximised.
    sub->showNormal();
}

void TMainForm::subWindowActivated(QMdiSubWindow* sub)
{
    // Activating a child selects its tab without running the change handler.
    if (!sub || !sub->widget())
        return;
    // A new window can be activated by show() in AddChildWindow before its tab exists, and the
    // index is then -1. MDIChildCreated selects the tab afterwards.
    const int index = tabOf(sub->widget());
    MDIChildrenTabs->tag = -1;
    MDIChildrenTabs->setTabIndex(index);
    MDIChildrenTabs->tag = 0;
}

void TMainForm::CloseOneChild()
{
    QWidget* child = childOfTab(MDIChildrenTabs->tabIndex());
    if (!child)
        return;
    // Closing goes through the frame, so a child that refuses the close event keeps both its
    // window and its tab.
    if (QMdiSubWindow* sub = SubWindowOf(child))
        sub->close();
}

void TMainForm::CloseAllExecute()
{
    // subWindowList returns a list of its own, so windows may close while the loop runs.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        sub->close();
}

void TMainForm::WindowCascade()
{
    mdiArea_->cascadeSubWindows();
}

// Horizontal means full-width windows stacked on top of each other; otherwise they stand side by
// side at full height. The order is that of creation.
void TMainForm::tile(bool horizontal)
{
    QList<QMdiSubWindow*> subs;
    // Hidden and minimised windows keep their state and take no share of the area.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized())
            subs << sub;
    if (subs.isEmpty())
        return;
    // The viewport is the part inside any scroll bars, and its coordinates are the ones the frames
    // are placed in.
    const QRect area = mdiArea_->viewport()->rect();
    const int n = static_cast<int>(subs.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = subs[i];
        // A maximised window has to leave that state before a geometry of its own can apply.
        sub->showNormal();
        if (horizontal) {
            // The last window takes what the division leaves over: a height of 1000 for three
            // windows gives h = 333, tops at 0, 333 and 666, and a last height of 1000 - 666 =
            // 334.
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

void TMainForm::WindowTileHorizontal()
{
    tile(true);
}

void TMainForm::WindowTileVertical()
{
    tile(false);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MDIChildrenTabs && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // The tab under the mouse is selected, as a click would, before
            // the menu opens.
            MDIChildrenTabs->clickTab(MDIChildrenTabs->tabAt(me->position().toPoint()));
        }
    }
    // The press is passed on, not swallowed, so the tab bar still handles it.
    return QMainWindow::eventFilter(watched, event);
}

// ---- services for the child windows ---------------------------------------

TSplashScreenForm* TMainForm::BusyForm()
{
    // The window is made anew if it has been destroyed since start-up, so callers get one in
    // either case.
    if (!busy_)
        busy_ = new TSplashScreenForm(this);
    return busy_;
}

void TMainForm::showBusy(const QString& text)
{
    BusyForm()->showStatus(text);
}

void TMainForm::hideBusy()
{
    // Hiding does not go through BusyForm, which would create a window merely to hide it.
    if (busy_)
        busy_->hideStatus();
}

bool TMainForm::selectStemKeys(QStringList& lines)
{
    // The same dialog object serves every call. The lines are copied out whether or not the user
    // confirmed, so the caller must go by the returned flag before using them.
    Messages().execModal(*form2_);
    lines = form2_->MemoIncludeStemKeys->lines();
    return form2_->flagOKSelect;
}

} // namespace stemlyx
