/*
 * Checks the main window, its busy and stem key windows and the settings window through their
 * public members. A test typically builds a TMainForm, triggers its actions, lets the event queue
 * settle, and compares widgets, globals such as MainSwedish, CoordSyst and OpenFileList, the
 * stored ini values and the recorded messages. Dialog answers are queued in the recorder before
 * the action that asks for them. Child windows come from a replaceable factory, so tabs and window
 * handling run without an analysis window. Stored settings must be in place before the form is
 * built, because it reads them at start.
 */
#include "frame/SelectionCriteria.h"
#include "frame/SplashScreen.h"
#include "frame/StemlyxMain.h"
#include "frame/StemlyxSettings.h"
#include "widgets/Controls.h"
#include "widgets/Platform.h"
#include "widgets/RecordingFakes.h"
#include "widgets/UserSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace stemlyx;

namespace {

// Closed child windows and their tabs disappear only once deferred deletions have run, which
// processEvents does not do by itself. One round may trigger work for the next, hence the loop.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every test runs with its own settings folder, a recording message service
// and a fresh application state.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetUserSettingsFolder(dir_.path());
        ResetAppState();
        SetChildFactory(nullptr);
        scope_ = std::make_unique<TScopedMessages>(messages_);
    }
    void TearDown() override
    {
        // Forms are locals of the test bodies, so they are gone before this point. The factory and
        // the shell hook are globals that may hold lambdas capturing a test's locals by reference;
        // they must be cleared before the next test could call them.
        scope_.reset();
        SetChildFactory(nullptr);
        SetShellOpenHook(nullptr);
        SetUserSettingsFolder(QString());
        ResetAppState();
    }
    QString iniPath() const { return dir_.path() + QStringLiteral("/Silvanor/Stemlyx.ini"); }
    void store(const QString& key, const QString& value)
    {
        // The QSettings object lives only for this call, and its destructor writes the value to
        // disk, so a form built afterwards finds it in the file.
        QSettings s(iniPath(), QSettings::IniFormat);
        s.setValue(key, value);
    }
    QString stored(const QString& key)
    {
        QSettings s(iniPath(), QSettings::IniFormat);
        return s.value(key, QStringLiteral("<none>")).toString();
    }

    QTemporaryDir dir_;
    TRecordingMessages messages_;
    std::unique_ptr<TScopedMessages> scope_;
};

// The action is a pointer to member, so a single table can be checked against any TMainForm
// instance.
struct CaptionRow {
    QAction* TMainForm::*action;
    const char* swe;
    const char* eng;
};

// Texts are UTF-8 and are converted when compared. The first row doubles as the title of
// FileOpen2Dialog, so it must stay first. Action3 names the language it switches to: while the
// window is Swedish it offers English, and the other way round.
const CaptionRow kCaptions[] = {
    {&TMainForm::FileOpen2, "Välj hpr-filer för presentation", "Choose hpr files for presentation"},
    {&TMainForm::Action1, "Konvertera pri till hpr/bearbeta med Xylocalc", "Convert pri to hpr/process with Xylocalc"},
    {&TMainForm::Action5, "Avgränsa hpr", "Delimit hpr"},
    {&TMainForm::Action4, "Sortera pri/hpr", "Sort pri/hpr"},
    {&TMainForm::CloseAll, "Stäng alla fönster", "Close all files"},
    {&TMainForm::WindowCascade1, "Överlappande fönster", "Cascade windows"},
    {&TMainForm::WindowTileHorizontal1, "Arrangera horisontellt", "Tile windows horizontally"},
    {&TMainForm::WindowTileVertical1, "Arrangera vertikalt", "Tile windows vertically"},
    {&TMainForm::Action6, "Inställningar", "Settings"},
    {&TMainForm::Action3, "English (incomplete)", "Svenska"},
    {&TMainForm::FileOpen1, "Öppna hpr-filer", "Open hpr files"},
    {&TMainForm::Action2, "Rapportera fel", "Report errors"},
    {&TMainForm::EditCopy1, "&Copy", "&Copy"},
    {&TMainForm::Close1, "Stäng", "Close"},
};

// Compares the current captions with one column of the table and does not change the language
// itself. The English text is added to a failure to show which row differed.
void expectCaptions(TMainForm& f, bool swedish)
{
    for (const auto& row : kCaptions)
        EXPECT_EQ((f.*row.action)->text(), QString::fromUtf8(swedish ? row.swe : row.eng)) << row.eng;
    EXPECT_EQ(f.FileOpen1Dialog.title, swedish ? QStringLiteral("Välj hpr-filer") : QStringLiteral("Choose hpr files"));
    EXPECT_EQ(f.FileOpen2Dialog.title, QString::fromUtf8(swedish ? kCaptions[0].swe : kCaptions[0].eng));
    const QString filter = swedish ? QStringLiteral("hpr-filer (*.hpr)|*.hpr") : QStringLiteral("hpr files (*.hpr)|*.hpr");
    EXPECT_EQ(f.FileOpen1Dialog.filter, filter);
    EXPECT_EQ(f.FileOpen2Dialog.filter, filter);
}

// A stand-in for the analysis window.
QWidget* makeProbeChild()
{
    // Made without a parent: the frame puts it into a subwindow, and closing that subwindow
    // destroys it.
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("probe"));
    w->resize(200, 150);
    return w;
}

} // namespace

// The settings folder is empty here, so the values checked are the defaults: Swedish, SWEREF99 and
// no parsing of the diameter vector. The form is not shown, so all of this has to be set by the
// constructor.
TEST_F(FrameTest, StartsWithTitleSettingsAndMaximisedWindow)
{
    TMainForm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("StanForD 2010 Harvested Production Presentation v" STEMLYX_VERSION " 64-bit"));
    EXPECT_EQ(TMainForm::GetVersionText(), QStringLiteral("v" STEMLYX_VERSION));
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(f.acceptDrops());
    // isHidden instead of isVisible: a child of a window that is not shown is never visible, so
    // isVisible would be false even for a bar nobody had hidden.
    EXPECT_TRUE(f.ProgressBar1->isHidden());
    EXPECT_EQ(f.MDIChildrenTabs->count(), 0);
    // The cast gives the address of the interface part of the form, which need not equal the
    // address of the form itself.
    EXPECT_EQ(&AppFrame(), static_cast<IApplicationFrame*>(&f));
    EXPECT_EQ(MainForm(), &f);
    EXPECT_EQ(AppFrame().progressBar(), f.ProgressBar1);
    EXPECT_TRUE(MainSwedish);
    EXPECT_EQ(CoordSyst, QStringLiteral("SWEREF99"));
    EXPECT_FALSE(ParseDiameterVector);
    EXPECT_TRUE(f.FileOpen1Dialog.multiSelect);
    EXPECT_TRUE(f.FileOpen2Dialog.multiSelect);
    EXPECT_EQ(f.FileOpen2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_NE(f.Form2(), nullptr);
    EXPECT_FALSE(f.Form2()->isVisible());
    EXPECT_FALSE(f.BusyForm()->isVisible());
}

// The inner block destroys the form before the checks. MainForm must then be null instead of
// pointing at a dead window, while AppFrame must still return an object that can be called, only
// without a progress bar.
TEST_F(FrameTest, WithoutTheFrameTheServicesAreHeadless)
{
    {
        TMainForm f;
    }
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_EQ(AppFrame().progressBar(), nullptr);
}

TEST_F(FrameTest, StoredSettingsAreReadAtStart)
{
    // Written before the form exists, since its constructor does the reading. The flags are stored
    // as the texts 0 and 1.
    store(QStringLiteral("Language/Swedish"), QStringLiteral("0"));
    store(QStringLiteral("Language/CoordSyst"), QStringLiteral("LKS92_Latvia"));
    store(QStringLiteral("Settings/ParseDiameterVector"), QStringLiteral("1"));
    TMainForm f;
    EXPECT_FALSE(MainSwedish);
    EXPECT_EQ(CoordSyst, QStringLiteral("LKS92_Latvia"));
    EXPECT_TRUE(ParseDiameterVector);
    expectCaptions(f, false);
}

TEST_F(FrameTest, ClosingWritesLanguageAndCoordinateSystemOnly)
{
    TMainForm f;
    f.Action3->trigger(); // English
    CoordSyst = QStringLiteral("LKS92_Latvia");
    ParseDiameterVector = true;
    f.close();
    EXPECT_EQ(stored(QStringLiteral("Language/Swedish")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Language/CoordSyst")), QStringLiteral("LKS92_Latvia"));
    EXPECT_EQ(stored(QStringLiteral("Settings/ParseDiameterVector")), QStringLiteral("<none>"));
    // The second window starts from the stored 0; one toggle and a close turn it into 1, so both
    // values of the flag are seen being written.
    TMainForm g;
    EXPECT_FALSE(MainSwedish);
    g.Action3->trigger();
    g.close();
    EXPECT_EQ(stored(QStringLiteral("Language/Swedish")), QStringLiteral("1"));
}

// The full caption check runs three times on one window, so a caption that changes in one
// direction but not back is noticed.
TEST_F(FrameTest, LanguageToggleSwitchesEveryCaptionAndBack)
{
    TMainForm f;
    expectCaptions(f, true);
    f.Action3->trigger();
    EXPECT_FALSE(MainSwedish);
    expectCaptions(f, false);
    f.Action3->trigger();
    EXPECT_TRUE(MainSwedish);
    expectCaptions(f, true);
    EXPECT_EQ(stored(QStringLiteral("Language/Swedish")), QStringLiteral("<none>")); // only at close
}

TEST_F(FrameTest, ToolbarHoldsTheActionsInOrderWithTheirSeparators)
{
    TMainForm f;
    QStringList items;
    // Separators become "|" so that their places are compared along with the order of the actions.
    // The two in a row after WindowTileVertical1 are part of the expected layout.
    for (QAction* a : f.ActionToolBar1->actions())
        items << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(items, (QStringList{"FileOpen2", "|", "Action1", "|", "Action5", "|", "Action4", "|", "CloseAll", "|",
                                  "WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "|", "|",
                                  "Action6", "|", "Action3"}));
    // These actions exist on the form, with captions in the table above, but have no button.
    for (QAction* hidden : {f.FileOpen1, f.Action2, f.EditCopy1})
        EXPECT_FALSE(f.ActionToolBar1->actions().contains(hidden)) << hidden->objectName().toStdString();
    for (QAction* a : f.ActionToolBar1->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        }
    }
}

// The extension matches in any letter case, but only the first argument counts: "-x" in front of
// a.hpr leaves the list empty, and a second file is ignored. The extension must end the name, so
// a.hpr.bak is refused.
TEST_F(FrameTest, CommandLineTakesAFirstHprArgumentOnly)
{
    struct Case {
        QStringList args;
        QStringList opened;
    };
    const Case cases[] = {
        {{"/data/a.hpr"}, {"/data/a.hpr"}},
        {{"/data/B.HPR"}, {"/data/B.HPR"}},
        {{"/data/c.Hpr", "/data/d.hpr"}, {"/data/c.Hpr"}},
        {{"/data/a.pri"}, {}},
        {{"-x", "/data/a.hpr"}, {}},
        {{"/data/a.hpr.bak"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // A leftover entry shows that the constructor empties the list even when it takes no
        // argument.
        OpenFileList = {QStringLiteral("stale")};
        TMainForm f(c.args);
        EXPECT_EQ(OpenFileList, c.opened) << c.args.join(QLatin1Char(' ')).toStdString();
    }
    // A relative path is taken as a full one.
    TMainForm f({QStringLiteral("data/a.hpr")});
    EXPECT_EQ(OpenFileList, QStringList{QDir::current().absoluteFilePath(QStringLiteral("data/a.hpr"))});
}

// The constructor only notes the file; reading starts with the first show. Without a child
// factory, a message count of one also shows that no child window was tried for the missing file.
TEST_F(FrameTest, FirstShowOpensTheCommandLineFileOnce)
{
    // The file does not exist: the open reports it, once, on the first show.
    {
        TMainForm f({QStringLiteral("/data/a.hpr")});
        f.show();
        settle();
        ASSERT_EQ(messages_.texts().size(), 1);
        EXPECT_EQ(messages_.lastText(), QStringLiteral("Filen /data/a.hpr kan inte öppnas: filen finns inte."));
        // Hiding and showing sends a second show event, which must not open the file again.
        f.hide();
        f.show();
        settle();
        EXPECT_EQ(messages_.texts().size(), 1);
    }
    messages_.clear();
    // A .pri argument is not taken, so showing this window has nothing to open and nothing to
    // report.
    TMainForm g({QStringLiteral("/data/a.pri")});
    g.show();
    settle();
    EXPECT_TRUE(messages_.entries.empty());
}

// A file of the command line is read after the main window has been
// painted, under the busy window, which goes when the window is there.
TEST_F(FrameTest, CommandLineFileIsReadAfterTheFrameIsPainted)
{
    // Counts the paint events of the watched window. Returning false lets each event go on to the
    // window, so painting itself is not disturbed.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    // The file has to exist: for a missing one the open only reports a message and does not reach
    // the child factory.
    const QString file = QStringLiteral(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr");
    TMainForm f({file});
    f.installEventFilter(&counter);
    // Stays at -1 if the factory is not called, which makes the check for more than zero paints
    // fail as well.
    int paintsBeforeReading = -1;
    bool busyWhileReading = false;
    QString busyText;
    // The factory runs in the middle of the open, so it can note the paint count and the busy
    // window at that moment. After settle the busy window is already hidden again.
    SetChildFactory([&]() -> QWidget* {
        paintsBeforeReading = counter.paints;
        busyWhileReading = f.BusyForm()->isVisible();
        busyText = f.BusyForm()->statusText();
        return makeProbeChild();
    });
    f.show();
    settle();
    EXPECT_GT(paintsBeforeReading, 0);
    EXPECT_TRUE(busyWhileReading);
    EXPECT_EQ(busyText, QString::fromUtf8("Läser in filer"));
    EXPECT_FALSE(f.BusyForm()->isVisible());
    EXPECT_TRUE(f.ProgressBar1->isHidden());
}

// Each action runs twice: first with no queued answer, which the recorder treats as a cancelled
// dialog, then with two files that do not exist. A cancel must leave OpenFileList as it was, while
// a choice replaces it.
TEST_F(FrameTest, OpenActionsRunTheirDialogsFirst)
{
    TMainForm f;
    struct Case {
        QAction* TMainForm::*action;
        const char* title;
    };
    const Case cases[] = {
        {&TMainForm::FileOpen1, "Välj hpr-filer"},
        {&TMainForm::FileOpen2, "Välj hpr-filer för presentation"},
        {&TMainForm::Action5, "Välj hpr-filer för presentation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Cancelled: nothing more, the list stays.
        messages_.clear();
        OpenFileList = {QStringLiteral("/d/kept.hpr")};
        (f.*c.action)->trigger();
        // Must hold before entries[0] is read below; a plain expectation would go on and index an
        // empty list.
        ASSERT_EQ(messages_.entries.size(), 1u);
        EXPECT_EQ(messages_.entries[0].kind, TRecordingMessages::Kind::OpenFile);
        EXPECT_EQ(messages_.entries[0].request.title, QString::fromUtf8(c.title));
        EXPECT_EQ(messages_.entries[0].request.filter, QStringLiteral("hpr-filer (*.hpr)|*.hpr"));
        EXPECT_TRUE(messages_.entries[0].request.multiSelect);
        EXPECT_EQ(OpenFileList, QStringList{QStringLiteral("/d/kept.hpr")});
        // Files chosen: the list is replaced and the open runs on it.
        messages_.clear();
        messages_.openFileAnswers = {{QStringLiteral("/d/a.hpr"), QStringLiteral("/d/b.hpr")}};
        (f.*c.action)->trigger();
        EXPECT_EQ(OpenFileList, (QStringList{QStringLiteral("/d/a.hpr"), QStringLiteral("/d/b.hpr")}));
        const QStringList texts = messages_.texts();
        const QStringList failures{QStringLiteral("Filen /d/a.hpr kan inte öppnas: filen finns inte."),
                                   QStringLiteral("Filen /d/b.hpr kan inte öppnas: filen finns inte.")};
        // FileOpen1 opens each file by itself and reports each failure in its own box. Only the
        // first two texts are compared, so further messages may follow. FileOpen2 and Action5 read
        // the files as one aggregate and put both failures into one box, below a line with their
        // number.
        if (c.action == &TMainForm::FileOpen1) {
            EXPECT_EQ(texts.mid(0, 2), failures);
        } else {
            // An aggregate names the files it could not read in one box.
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_EQ(texts[0], QStringLiteral("2 filer kunde inte läsas in:\r\n") + failures.join(QStringLiteral("\r\n")));
        }
        // The flag must be off again even after a failed aggregate, otherwise it would carry over
        // into the next open.
        EXPECT_FALSE(AggregateReading);
    }
}

// Unlike on the command line, the extension is case sensitive here: a.PRI and b.HPR are filtered
// out together with the text and Word files, and since nothing remains, no question is asked.
TEST_F(FrameTest, DroppedFilesKeepHprAndPriOnly)
{
    TMainForm f;
    // Nothing kept: no message. The extension counts as written.
    f.FormDropFiles({QStringLiteral("/d/readme.txt"), QStringLiteral("/d/x.doc"), QStringLiteral("/d/a.PRI"),
                     QStringLiteral("/d/b.HPR")});
    EXPECT_TRUE(messages_.entries.empty());

    // A drop from the desktop hands its local files over: the .hpr is offered
    // to the module (skipped here) and then presented (cancelled here).
    struct TDropTarget : TMainForm {
        using TMainForm::dropEvent;
    } target;
    QMimeData data;
    // One local file and one web address; only the local one has a path that can be handed over.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/b.hpr")), QUrl(QStringLiteral("https://example.se/c.hpr"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Answers are used in the order of the questions: 1 skips the calculation module, -1 cancels
    // the presentation. The file still stays in OpenFileList after the cancel.
    messages_.choiceAnswers = {1, -1};
    target.dropEvent(&drop);
    EXPECT_EQ(OpenFileList, QStringList{QStringLiteral("/d/b.hpr")});
    ASSERT_EQ(messages_.entries.size(), 2u);
    EXPECT_EQ(messages_.entries[0].kind, TRecordingMessages::Kind::Choice);
    EXPECT_EQ(messages_.entries[0].text, QStringLiteral("Bearbetning med beräkningsmodulen Xylocalc"));
    EXPECT_EQ(messages_.entries[1].text, QStringLiteral("Presentation"));
    EXPECT_TRUE(f.ChildForms().isEmpty());
}

TEST_F(FrameTest, ErrorReportLinkAndMissingAddress)
{
    TMainForm f;
    QStringList opened;
    // Takes the place of the system's open call, so the link is recorded and no mail program
    // starts.
    SetShellOpenHook([&](const QString& t) {
        opened << t;
        return false; // no mail program: nothing is reported
    });
    // Without an address the action stops at a message; the hook must not be called at all.
    f.supportAddress.clear();
    f.Action2->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages_.lastText(), QStringLiteral("Ingen adress för felrapporter är inställd i denna version."));
    messages_.clear();
    f.supportAddress = QStringLiteral("support@example.se");
    f.Action2->trigger();
    EXPECT_TRUE(messages_.entries.empty());
    EXPECT_EQ(opened, QStringList{QStringLiteral("mailto:support@example.se?subject=Stemlyx&body=Bifoga gärna felande "
                                                 "pri/hpr samt en beskrivning av hur jag kan reproducera felet.")});
}

TEST_F(FrameTest, ErrorReportAddressIsAPerUserSetting)
{
    // This window is a temporary that is gone at the end of the statement, before the address is
    // written.
    EXPECT_TRUE(TMainForm().supportAddress.isEmpty());
    {
        // The block ends the settings object before the next window is built and reads the
        // address.
        TUserSettings settings;
        settings.writeString(QStringLiteral("Settings"), QStringLiteral("SupportEmail"),
                             QStringLiteral("felrapport@example.se"));
    }
    EXPECT_EQ(TMainForm().supportAddress, QStringLiteral("felrapport@example.se"));
}

TEST_F(FrameTest, TabTextsOfChildCaptions)
{
    // A name of 73 characters: "gpx" and 54 letters, then ".2021_skogen.hpr". Its length and form
    // are meant to make ShortenSDCTag cut it.
    const QString gpx = QStringLiteral("gpx") + QString(54, QLatin1Char('k')) + QStringLiteral(".2021_skogen.hpr");
    struct Case {
        QString caption;
        QString tab;
    };
    // Paths lose their folders with either kind of slash. The caption "Konvertering / beräkning"
    // contains a slash too but is no path, so it must come through whole.
    const Case cases[] = {
        {QStringLiteral("/home/u/data/Skogen Östra.hpr"), QStringLiteral("Skogen Östra.hpr")},
        {QStringLiteral("C:\\Data\\a.hpr"), QStringLiteral("a.hpr")},
        {QStringLiteral("Settings"), QStringLiteral("Settings")},
        {QStringLiteral("Konvertering / beräkning"), QStringLiteral("Konvertering / beräkning")},
        {QStringLiteral("/d/") + gpx, ShortenSDCTag(gpx)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMainForm::TabText(c.caption), c.tab) << c.caption.toStdString();
    // Guards the last row: if ShortenSDCTag returned the name unchanged, that row would pass
    // without showing any shortening.
    EXPECT_NE(ShortenSDCTag(gpx), gpx);
}

// Walks one window through the link between tabs and subwindows in both directions. The steps
// build on each other: b is the selected tab when Close1 is triggered, and only a is left
// afterwards.
TEST_F(FrameTest, ChildWindowsComeAndGoWithTheirTabs)
{
    TMainForm f;
    f.resize(900, 700);
    f.show();
    settle();
    // SetUp cleared the factory, so the call gives null and a message, and adds no tab.
    EXPECT_EQ(f.CreateChild(QStringLiteral("/d/a.hpr")), nullptr); // no analysis window yet
    EXPECT_EQ(messages_.lastText(), QStringLiteral("Analysfönster: finns inte i denna version ännu."));

    SetChildFactory(&makeProbeChild);
    QWidget* a = f.CreateChild(QStringLiteral("/d/a.hpr"));
    // Goes through the interface instead of the form and must have the same effect, with the new
    // tab placed last and selected.
    QWidget* b = AppFrame().createChild(QStringLiteral("/d/b.hpr"));
    ASSERT_TRUE(a && b);
    settle();
    ASSERT_EQ(f.MDIChildrenTabs->count(), 2);
    EXPECT_EQ(f.MDIChildrenTabs->tabText(0), QStringLiteral("a.hpr"));
    EXPECT_EQ(f.MDIChildrenTabs->tabText(1), QStringLiteral("b.hpr"));
    EXPECT_EQ(f.MDIChildrenTabs->tabIndex(), 1);
    EXPECT_EQ(f.ActiveChild(), b);
    // The window keeps the full path as its title; only the tab is cut to the file name.
    EXPECT_EQ(a->windowTitle(), QStringLiteral("/d/a.hpr"));

    // The user picks tab 0: its window becomes active.
    f.MDIChildrenTabs->clickTab(0);
    EXPECT_EQ(f.ActiveChild(), a);
    // Activating a window selects its tab.
    f.ClientArea()->setActiveSubWindow(f.SubWindowOf(b));
    EXPECT_EQ(f.MDIChildrenTabs->tabIndex(), 1);
    EXPECT_EQ(f.MDIChildrenTabs->tag, 0);
    // A window picked by its tab is shown in the normal state.
    f.SubWindowOf(b)->showMaximized();
    f.MDIChildrenTabs->clickTab(0);
    EXPECT_EQ(f.ActiveChild(), a);
    EXPECT_FALSE(f.SubWindowOf(a)->isMaximized());
    f.MDIChildrenTabs->clickTab(1);
    EXPECT_EQ(f.ActiveChild(), b);
    EXPECT_FALSE(f.SubWindowOf(b)->isMaximized());

    // Close1 closes the window of the selected tab.
    QPointer<QWidget> gone = b;
    f.Close1->trigger();
    settle();
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(f.MDIChildrenTabs->count(), 1);
    EXPECT_EQ(f.MDIChildrenTabs->tabText(0), QStringLiteral("a.hpr"));

    // Removing a tab of no window changes nothing.
    QWidget stranger;
    f.MDIChildDestroyed(&stranger);
    EXPECT_EQ(f.MDIChildrenTabs->count(), 1);

    // With a still open, CloseAll has two windows to close.
    f.CreateChild(QStringLiteral("/d/c.hpr"));
    f.CloseAll->trigger();
    settle();
    EXPECT_EQ(f.MDIChildrenTabs->count(), 0);
    EXPECT_TRUE(f.ChildForms().isEmpty());
}

// The window created last is the selected one, so the press on tab 0 really has to move the
// selection from b to a.
TEST_F(FrameTest, RightClickOnATabSelectsItBeforeTheMenu)
{
    TMainForm f;
    f.resize(900, 700);
    f.show();
    SetChildFactory(&makeProbeChild);
    QWidget* a = f.CreateChild(QStringLiteral("/d/a.hpr"));
    f.CreateChild(QStringLiteral("/d/b.hpr"));
    settle();
    const QPoint p = f.MDIChildrenTabs->tabRect(0).center();
    // The press needs the local point, which decides the tab that is hit, and the matching global
    // point.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(f.MDIChildrenTabs->mapToGlobal(p)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(f.MDIChildrenTabs, &press);
    EXPECT_EQ(f.MDIChildrenTabs->tabIndex(), 0);
    EXPECT_EQ(f.ActiveChild(), a);
    f.CloseAllExecute();
    settle();
}

TEST_F(FrameTest, ChildFactoryFailureIsReported)
{
    TMainForm f;
    // CreateChild has to catch this, show the exception's text and return null. No tab may be left
    // behind for the window that was never made.
    SetChildFactory([]() -> QWidget* { throw std::runtime_error("Filen kan inte läsas."); });
    EXPECT_EQ(f.CreateChild(QStringLiteral("/d/a.hpr")), nullptr);
    EXPECT_EQ(messages_.lastText(), QStringLiteral("Filen kan inte läsas."));
    EXPECT_EQ(f.MDIChildrenTabs->count(), 0);
}

TEST_F(FrameTest, WindowArrangementsTileAndCascade)
{
    TMainForm f;
    // The form starts maximised; the normal state lets the size set next take effect.
    f.showNormal();
    f.resize(1000, 800);
    settle();
    SetChildFactory(&makeProbeChild);
    QWidget* a = f.CreateChild(QStringLiteral("a"));
    QWidget* b = f.CreateChild(QStringLiteral("b"));
    settle();
    // Tiles are measured against the viewport, the part of the main window that subwindows can
    // fill.
    const QRect area = f.ClientArea()->viewport()->rect();
    f.WindowTileHorizontal1->trigger();
    QRect ra = f.SubWindowOf(a)->geometry(), rb = f.SubWindowOf(b)->geometry();
    EXPECT_EQ(ra.width(), area.width());
    EXPECT_EQ(rb.width(), area.width());
    // QRect's bottom is top plus height minus one, so tiles that touch still pass: in an area 800
    // high the first ends at 399 and the second starts at 400. The same holds for right and left
    // below.
    EXPECT_LT(ra.bottom(), rb.top());
    f.WindowTileVertical1->trigger();
    ra = f.SubWindowOf(a)->geometry();
    rb = f.SubWindowOf(b)->geometry();
    EXPECT_EQ(ra.height(), area.height());
    EXPECT_LT(ra.right(), rb.left());
    f.WindowCascade1->trigger();
    EXPECT_NE(f.SubWindowOf(a)->geometry().topLeft(), f.SubWindowOf(b)->geometry().topLeft());
    f.CloseAllExecute();
    settle();
}

// A second showBusy while the window is up only changes its text, which is why the pointer taken
// first can still be used for that check.
TEST_F(FrameTest, BusyWindowShowsOneStatusText)
{
    TMainForm f;
    AppFrame().showBusy(QStringLiteral("Läser in filer"));
    TSplashScreenForm* busy = f.BusyForm();
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->Panel1()->text(), QStringLiteral("Läser in filer"));
    EXPECT_EQ(busy->size(), QSize(400, 200));
    EXPECT_EQ(busy->Panel1()->font().pixelSize(), 19);
    EXPECT_TRUE(busy->windowFlags() & Qt::FramelessWindowHint);
    AppFrame().showBusy(QStringLiteral("Flyttar filer"));
    EXPECT_EQ(busy->statusText(), QStringLiteral("Flyttar filer"));
    AppFrame().hideBusy();
    EXPECT_FALSE(busy->isVisible());
    // Closed by the user: a new one serves the next caller.
    busy->close();
    settle();
    // The old pointer is not used after the close, as the window may have been deleted; BusyForm
    // is asked again.
    AppFrame().showBusy(QStringLiteral("Bearbetar hpr-fil med Xylocalc"));
    EXPECT_EQ(f.BusyForm()->statusText(), QStringLiteral("Bearbetar hpr-fil med Xylocalc"));
    AppFrame().hideBusy();
}

TEST_F(FrameTest, StemKeyWindowReportsOkCancelAndKeepsItsLines)
{
    TMainForm f;
    TForm2* form = f.Form2();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Select StemKeys"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Select following StemKeys:"));
    EXPECT_FALSE(form->flagOKSelect);

    // The recorder runs a queued script where the dialog would wait for the user. The script works
    // on the captured form, because its parameter is a plain QDialog without the memo and the
    // buttons, and its return value stands for the result of the dialog.
    messages_.modalScripts.push_back([form](QDialog&) {
        form->MemoIncludeStemKeys->setLines({QStringLiteral("1001"), QStringLiteral("1002")});
        form->bttnOK->click();
        return form->result();
    });
    QStringList lines;
    EXPECT_TRUE(f.selectStemKeys(lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));

    // Closed by the title bar: the flag stays as it was.
    messages_.modalScripts.push_back([form](QDialog&) {
        form->reject();
        return form->result();
    });
    // True here comes from the OK given earlier, not from this way of closing. Only the Cancel
    // button below turns it to false.
    EXPECT_TRUE(f.selectStemKeys(lines));
    EXPECT_EQ(lines.size(), 2); // the memo keeps its lines

    messages_.modalScripts.push_back([form](QDialog&) {
        form->bttnCancel->click();
        return form->result();
    });
    EXPECT_FALSE(f.selectStemKeys(lines));
    EXPECT_EQ(messages_.entries.back().kind, TRecordingMessages::Kind::Modal);
    EXPECT_EQ(messages_.entries.back().text, QStringLiteral("Form2"));
}

TEST_F(FrameTest, ProgressBarHelpersDriveTheMainWindowsBar)
{
    TMainForm f;
    // A child widget counts as visible only when its window is shown, so without this the
    // visibility check would fail whatever the helpers did.
    f.show();
    ProgressShow(true);
    ProgressSetPosition(40);
    EXPECT_TRUE(f.ProgressBar1->isVisible());
    EXPECT_EQ(f.ProgressBar1->value(), 40);
    ProgressSetPosition(90);
    EXPECT_EQ(f.ProgressBar1->value(), 90);
    ProgressShow(false);
    EXPECT_FALSE(f.ProgressBar1->isVisible());
}

// ---- settings window ------------------------------------------------------

TEST_F(FrameTest, SettingsWindowOpensAsAMaximisedChild)
{
    TMainForm f;
    f.resize(900, 700);
    f.show();
    // The same action the toolbar button triggers. The window is an ordinary child, so it gets a
    // tab with its title and appears in ChildForms.
    f.Action6->trigger();
    settle();
    ASSERT_EQ(f.MDIChildrenTabs->count(), 1);
    EXPECT_EQ(f.MDIChildrenTabs->tabText(0), QStringLiteral("Settings"));
    auto* w = qobject_cast<TfrmStemlyxSettings*>(f.ActiveChild());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(f.SubWindowOf(w)->isMaximized());
    EXPECT_EQ(w->RadioGroup1->title(), QStringLiteral("Koordinatsystem"));
    EXPECT_EQ(w->RadioGroup1->items(), (QStringList{QStringLiteral("SWEREF 99 TM"), QStringLiteral("LKS92_Latvia TM")}));
    EXPECT_EQ(w->cbReadDiamVector->text(), QStringLiteral("Läs in diameter vektor"));
    EXPECT_EQ(w->btnKlar->text(), QStringLiteral("Spara och avsluta"));
    // Saves and closes. The window is destroyed during settle, so w must not be used after this.
    w->btnKlar->click();
    settle();
    EXPECT_EQ(f.MDIChildrenTabs->count(), 0);
    EXPECT_TRUE(f.ChildForms().isEmpty());
}

// Runs the whole round for each case: store, open, choose, save, read back. In the last row an
// unknown system and a value other than 1 count as SWEREF99 and off, and saving replaces them with
// SWEREF99 and 0 although nothing was chosen.
TEST_F(FrameTest, SettingsWindowReadsAndWritesTheSettings)
{
    struct Case {
        const char* storedCoord;
        const char* storedParse;
        int expectIndex;
        int chooseIndex; // -1: leave
        bool chooseParse;
        const char* writtenCoord;
        const char* writtenParse;
    };
    const Case cases[] = {
        {"SWEREF99", "1", 0, 1, false, "LKS92_Latvia", "0"},
        {"LKS92_Latvia", "0", 1, 0, true, "SWEREF99", "1"},
        {"LKS92_Latvia", "1", 1, -1, true, "LKS92_Latvia", "1"},
        {"Gauss", "x", 0, -1, false, "SWEREF99", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedCoord);
        store(QStringLiteral("Language/CoordSyst"), QString::fromLatin1(c.storedCoord));
        store(QStringLiteral("Settings/ParseDiameterVector"), QString::fromLatin1(c.storedParse));
        // Reset for each case, so that ParseDiameterVector being true later can only come from the
        // store and not from the case before.
        CoordSyst = QStringLiteral("unchanged");
        ParseDiameterVector = false;
        TMainForm f;
        f.Action6->trigger();
        ASSERT_EQ(f.ChildForms().size(), 1);
        auto* w = qobject_cast<TfrmStemlyxSettings*>(f.ChildForms().last());
        ASSERT_NE(w, nullptr);
        // Opening reads both settings into the state.
        EXPECT_EQ(w->RadioGroup1->itemIndex(), c.expectIndex);
        const bool parseStored = QString::fromLatin1(c.storedParse) == QLatin1String("1");
        EXPECT_EQ(ParseDiameterVector, parseStored);
        EXPECT_EQ(w->cbReadDiamVector->isChecked(), parseStored);
        if (c.chooseIndex >= 0)
            w->RadioGroup1->button(c.chooseIndex)->click();
        // A click toggles the box, so it is sent only when the state differs from the wanted one.
        if (w->cbReadDiamVector->isChecked() != c.chooseParse)
            w->cbReadDiamVector->click();
        w->btnKlar->click();
        settle();
        EXPECT_EQ(stored(QStringLiteral("Language/CoordSyst")), QString::fromLatin1(c.writtenCoord));
        EXPECT_EQ(stored(QStringLiteral("Settings/ParseDiameterVector")), QString::fromLatin1(c.writtenParse));
        // The coordinate system takes effect at once, but the other setting does not: in the first
        // case the ini file ends at 0 while ParseDiameterVector is still true.
        EXPECT_EQ(CoordSyst, QString::fromLatin1(c.writtenCoord));
        // The readers keep the diameter-vector choice read at opening.
        EXPECT_EQ(ParseDiameterVector, parseStored);
        EXPECT_EQ(f.MDIChildrenTabs->count(), 0);
    }
}

// Builds the window by itself, without a main window. It takes its texts from MainSwedish when
// constructed, so the flag has to be set first.
TEST_F(FrameTest, SettingsWindowFollowsTheLanguage)
{
    MainSwedish = false;
    TfrmStemlyxSettings w;
    EXPECT_EQ(w.RadioGroup1->title(), QStringLiteral("Coordinate system"));
    EXPECT_EQ(w.cbReadDiamVector->text(), QStringLiteral("Parse diameter vector"));
    EXPECT_EQ(w.btnKlar->text(), QStringLiteral("Save and exit"));
    EXPECT_EQ(w.SelLang(QStringLiteral("sv"), QStringLiteral("en")), QStringLiteral("en"));
    EXPECT_EQ(w.objectName(), QStringLiteral("frmStemlyxSettings"));
}

// Action6 makes a new window each time instead of bringing up the open one. Each holds its own
// choice and writes it when it is closed, so the one closed last decides: LKS92_Latvia is stored
// first and SWEREF99 then replaces it.
TEST_F(FrameTest, TwoSettingsWindowsEachWriteTheirChoiceWhenClosed)
{
    TMainForm f;
    f.Action6->trigger();
    f.Action6->trigger();
    ASSERT_EQ(f.ChildForms().size(), 2);
    auto* first = qobject_cast<TfrmStemlyxSettings*>(f.ChildForms().at(0));
    auto* second = qobject_cast<TfrmStemlyxSettings*>(f.ChildForms().at(1));
    ASSERT_TRUE(first && second && first != second);
    EXPECT_EQ(f.MDIChildrenTabs->count(), 2);
    // Different choices, so the stored value shows which window wrote last.
    first->RadioGroup1->setItemIndex(1);
    second->RadioGroup1->setItemIndex(0);
    first->btnKlar->click();
    settle();
    EXPECT_EQ(stored(QStringLiteral("Language/CoordSyst")), QStringLiteral("LKS92_Latvia"));
    second->btnKlar->click();
    settle();
    EXPECT_EQ(stored(QStringLiteral("Language/CoordSyst")), QStringLiteral("SWEREF99"));
    EXPECT_EQ(f.MDIChildrenTabs->count(), 0);
}
