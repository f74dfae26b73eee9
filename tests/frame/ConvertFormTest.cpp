// The conversion window: its start, the four steps and the settings editor.
#include "FrameFiles.h"

#include "frame/StemlyxConvert.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <stdexcept>

using namespace stemlyx;
using namespace stemlyx::test;

// Drives the conversion window through its own buttons and reads back its log, error panel, file
// list and the files on disk. Step 2 takes the files, converting them first when they are .pri,
// and fills `hprFiles`. Step 3 takes a settings document, and step 4 runs the module over the list
// and empties it again. The step buttons unlock in that order, so a test has to choose files
// before settings and settings before processing. File dialogs are answered from
// `messages.openFileAnswers`, which must be filled before the click that opens one.
class ConvertForm : public FrameFiles {
protected:
    // Triggers the menu action, then searches the main window's children for the form. The first
    // match is returned, so a test that opens the window repeatedly must close the earlier one
    // first, or it may get that one back. Throwing ends the test at once, since a reference cannot
    // stand for "not found".
    TConvertForm& Open()
    {
        MainWindow().Action1->trigger();
        for (QWidget* w : MainWindow().ChildForms())
            if (auto* f = qobject_cast<TConvertForm*>(w))
                return *f;
        throw std::runtime_error("no conversion window");
    }
    // The conversion and module documents chosen in steps 2 and 3.
    void ChooseFiles(TConvertForm& f, const QStringList& files)
    {
        // One answer holding all the files, as a multi-select dialog returns them. Assigning
        // rather than appending drops answers left over from an earlier step.
        messages.openFileAnswers = {files};
        f.btnLoadPriHpr->click();
    }
    // The text of the settings document is the mode itself: the test runner behaves according to
    // it, so "error" or "crash" is picked here and not when the runner is installed. The document
    // lands in the data folder, and listings of that folder have to allow for it.
    void ChooseSettings(TConvertForm& f, const QString& mode)
    {
        messages.openFileAnswers = {{Write(QStringLiteral("settings.xml"), mode.toUtf8())}};
        f.btnLoadSettingsDoc->click();
    }
};

// Runs the whole start state once per language, closing the window at the end of each pass so that
// the next `Open()` builds a new one under the other language.
TEST_F(ConvertForm, OpensAsAMaximisedChildWithItsCaptionsAndStartState)
{
    struct Case {
        bool swedish;
        const char* loadFiles;
        const char* klar;
        const char* extend;
        const char* panel;
        const char* hprTitle;
        const char* priTitle;
        const char* priFilter;
        const char* settingsTitle;
    };
    const Case cases[] = {
        {true, "2. Välj filer för bearbetning", "Avsluta", "Utöka filnamn vid konvertering/ bearbetning",
         "Tryck för detaljerade felmeddelanden", "Välj hpr-filer för beräkning", "Välj pri-filer för konvertering",
         "pri-filer (*.pri)|*.pri", "Välj inställningsdokument för beräkningsmodul"},
        {false, "2. Select files for processing", "Exit", "Extend file name when converting/processing",
         "Click for detailed error message", "Select hpr-files for calculations", "Select pri-files för conversions",
         "pri-files (*.pri)|*.pri", "Select settingsdocument for calcualtion module (Xylocalc.dll)"},
    };
    // The panel width below is compared with a third of the client area, so the main window needs
    // a definite size and a finished layout before the form opens.
    MainWindow().resize(1200, 800);
    MainWindow().show();
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klar);
        // Set before `Open()`, because the captions are expected to follow the language in force
        // when the window is created.
        MainSwedish = c.swedish;
        TConvertForm& f = Open();
        Settle();
        // The window title and its tab stay Swedish in both passes, which is why they are not in
        // the case table.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Konvertering / beräkning"));
        EXPECT_EQ(TabTexts().last(), QStringLiteral("Konvertering / beräkning"));
        EXPECT_TRUE(MainWindow().SubWindowOf(&f)->isMaximized());
        EXPECT_EQ(f.btnLoadPriHpr->text(), QString::fromUtf8(c.loadFiles));
        EXPECT_EQ(f.btnKlar->text(), QString::fromUtf8(c.klar));
        EXPECT_EQ(f.cbExtendFilename->text(), QString::fromUtf8(c.extend));
        EXPECT_EQ(f.CategoryPanel1Header->text(), QString::fromUtf8(c.panel));
        EXPECT_TRUE(f.rbHpr->isChecked());
        EXPECT_TRUE(f.cbExtendFilename->isChecked());
        EXPECT_FALSE(f.btnLoadSettingsDoc->isEnabled());
        EXPECT_FALSE(f.btnProcessFiles->isEnabled());
        EXPECT_TRUE(f.CategoryPanel1Collapsed());
        // Rounded to the nearest pixel, not cut off: a client area 1100 wide gives 367, where
        // integer division would give 366.
        EXPECT_EQ(f.CategoryPanelGroup1->width(), qRound(MainWindow().ClientArea()->width() / 3.0));
        EXPECT_EQ(f.OpenDialog1.title, QString::fromUtf8(c.hprTitle));
        EXPECT_TRUE(f.OpenDialog1.multiSelect);
        EXPECT_EQ(f.OpenDialog2.title, QString::fromUtf8(c.settingsTitle));
        // "1." switches the input kind and the dialog with it.
        f.btnShiftPri->click();
        EXPECT_TRUE(f.rbPri->isChecked());
        EXPECT_EQ(f.OpenDialog1.title, QString::fromUtf8(c.priTitle));
        EXPECT_EQ(f.OpenDialog1.filter, QString::fromUtf8(c.priFilter));
        f.btnShiftPri->click();
        EXPECT_TRUE(f.rbHpr->isChecked());
        // The error panel opens and closes.
        f.CategoryPanel1Header->click();
        EXPECT_FALSE(f.CategoryPanel1Collapsed());
        EXPECT_TRUE(f.Memo2->isVisibleTo(&f));
        // Opened, the panel takes the full height of its group less two pixels.
        EXPECT_EQ(f.CategoryPanel1->height(), f.CategoryPanelGroup1->height() - 2);
        f.CategoryPanel1Header->click();
        EXPECT_TRUE(f.CategoryPanel1Collapsed());
        // "Avsluta" closes the window and its tab.
        const int tabs = int(TabTexts().size());
        f.btnKlar->click();
        Settle();
        EXPECT_EQ(TabTexts().size(), tabs - 1);
    }
}

// Covers a mixed batch and then a second batch in the same window, to show what is carried over
// between them: the file list and the log grow, while the count in the summary starts afresh.
TEST_F(ConvertForm, ConvertsPriFilesAndLogsEachOutcome)
{
    InstallConverter();
    TConvertForm& f = Open();
    const QString good = Write(QStringLiteral("good.pri"), RealFileBytes(kV30));
    // Content starting with "FAIL:" makes the test converter refuse the file, and the rest of the
    // line comes back as its error text.
    const QString bad = Write(QStringLiteral("bad.pri"), "FAIL:Unknown variable 301\n");
    // A first .pri sends every file to the converter: the .hpr fails there.
    const QString hpr = CopyReal(kV30, QStringLiteral("plain.hpr"));
    ChooseFiles(f, {good, bad, hpr});
    // Six lines: a blank, the heading, one line per file in the chosen order, and the count. A
    // failed file neither stops the ones after it nor leaves the total, hence 1 of 3.
    EXPECT_EQ(f.Memo1->lines(), (QStringList{"", "Konverterar pri-filer till hpr:", "good_konverterad.hpr - OK",
                                             "bad.pri - misslyckad konvertering, se vidare i högerspalten",
                                             "plain.hpr - misslyckad konvertering, se vidare i högerspalten",
                                             "1 av 3 pri-filer har konverterats till hpr."}));
    // Compares just the first error block: blank, heading, reason, blank. The block for plain.hpr
    // comes after it and its wording is not pinned.
    EXPECT_EQ(f.Memo2->lines().mid(0, 4),
              (QStringList{"", "Fel vid konvertering av bad.pri:", "Unknown variable 301", ""}));
    EXPECT_EQ(f.hprFiles, QStringList{Data(QStringLiteral("good_konverterad.hpr"))});
    // One converted file out of three is enough to unlock step 3; step 4 stays locked until
    // settings are chosen.
    EXPECT_TRUE(f.btnLoadSettingsDoc->isEnabled());
    EXPECT_FALSE(f.btnProcessFiles->isEnabled());

    // Without the extended name the library's plain name stays; a second
    // use of step 2 adds to the list.
    f.cbExtendFilename->setChecked(false);
    const QString other = Write(QStringLiteral("other.pri"), RealFileBytes(kV30));
    ChooseFiles(f, {other});
    EXPECT_EQ(f.hprFiles, (QStringList{Data(QStringLiteral("good_konverterad.hpr")), Data(QStringLiteral("other.hpr"))}));
    EXPECT_EQ(f.Memo1->lines().mid(6), (QStringList{"", "Konverterar pri-filer till hpr:", "other.hpr - OK",
                                                    "1 av 1 pri-filer har konverterats till hpr."}));
    EXPECT_TRUE(QFileInfo::exists(Data(QStringLiteral("other.hpr"))));
}

// `InstallConverter()` is left out on purpose. The failure must be reported like that of a single
// file, with a count of 0 of 1, and leave neither a new file on disk nor step 3 unlocked.
TEST_F(ConvertForm, WithoutTheLibraryTheErrorPanelSaysWhy)
{
    MainSwedish = false;
    TConvertForm& f = Open();
    const QString pri = Write(QStringLiteral("good.pri"), RealFileBytes(kV30));
    ChooseFiles(f, {pri});
    EXPECT_EQ(f.Memo1->lines().last(), QStringLiteral("0 of 1 pri-files have been converted to hpr."));
    // Index 2 is the reason, after the blank line and the heading of the block.
    EXPECT_EQ(f.Memo2->lines().value(2),
              QStringLiteral("The conversion library libStanForDConvert.so is missing from the program folder; pri files "
                             "cannot be converted."));
    EXPECT_EQ(Listing(dataDir.path()), QStringList{QStringLiteral("good.pri")});
    EXPECT_FALSE(f.btnLoadSettingsDoc->isEnabled());
}

TEST_F(ConvertForm, ProcessesTheChosenFilesAndCountsOnlySuccesses)
{
    struct Case {
        const char* mode;
        bool extend;
        // Names expected in the data folder after the run, without the settings document. With
        // `extend` on, a processed file is renamed, so the old name must be gone; a file that
        // failed keeps its name whatever `extend` says.
        QStringList after;   // files on disk
        // A regular expression, because the elapsed seconds differ from run to run; the dots of
        // file names are escaped for the same reason.
        QString statusLine;  // pattern of the first file's status line
        QString errorLine;   // "" : none
        QString summary;
    };
    const Case cases[] = {
        {"ok", true, {"a_Xylocalc.hpr", "b_Xylocalc.hpr"}, "Bearbetad: a_Xylocalc\\.hpr \\(\\d+\\.\\d\\d sec\\)", "",
         "2 av 2 hpr-filer har bearbetats och uppdaterats med data på stamnivå."},
        {"ok", false, {"a.hpr", "b.hpr"}, "Bearbetad: a\\.hpr \\(\\d+\\.\\d\\d sec\\)", "",
         "2 av 2 hpr-filer har bearbetats och uppdaterats med data på stamnivå."},
        {"error", true, {"a.hpr", "b.hpr"}, "Avbruten: a\\.hpr \\(\\d+\\.\\d\\d sec\\)",
         "Error: Felaktigt inställningsdokument",
         "0 av 2 hpr-filer har bearbetats och uppdaterats med data på stamnivå."},
        {"crash", true, {"a.hpr", "b.hpr"}, "a\\.hpr \\(\\d+\\.\\d\\d sec\\)",
         "Error: Beräkningsmodulen avbröts utan att bli klar.",
         "0 av 2 hpr-filer har bearbetats och uppdaterats med data på stamnivå."},
    };
    // Installed once for all the cases; what varies is the text of the settings document.
    InstallRunner(QStringLiteral("ok"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.extend ? " extended" : " plain"));
        // Renamed results of the previous case would otherwise still be listed and break the
        // comparison with `after`.
        for (const QString& f : Listing(dataDir.path()))
            QFile::remove(Data(f));
        TConvertForm& f = Open();
        f.cbExtendFilename->setChecked(c.extend);
        const QString a = CopyReal(kV30, QStringLiteral("a.hpr"));
        const QString b = CopyReal(kV30, QStringLiteral("b.hpr"));
        ChooseFiles(f, {a, b});
        EXPECT_EQ(f.Memo1->lines(), (QStringList{"", "Valda hpr-filer:", "a.hpr", "b.hpr"}));
        ChooseSettings(f, QString::fromLatin1(c.mode));
        EXPECT_TRUE(f.btnProcessFiles->isEnabled());
        EXPECT_EQ(MainWindow().FileOpen1Dialog.initialDir, dataDir.path());
        EXPECT_EQ(MainWindow().FileOpen2Dialog.initialDir, dataDir.path());
        f.btnProcessFiles->click();

        QStringList files = Listing(dataDir.path());
        files.removeAll(QStringLiteral("settings.xml"));
        EXPECT_EQ(files, c.after);
        const QStringList log = f.Memo1->lines();
        // The log already holds the list of chosen files, so positions are counted from this
        // heading. Without it the index would be -1 and the checks below would read unrelated
        // lines, hence the assertion.
        const qsizetype start = log.indexOf(QStringLiteral("Bearbetar filer:"));
        ASSERT_GE(start, 0);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + c.statusLine + QStringLiteral("$"))
                        .match(log.value(start + 1))
                        .hasMatch())
            << log.value(start + 1).toStdString();
        // `value()` gives an empty string past the end too, so this accepts either a blank line or
        // no line after the status.
        if (c.errorLine.isEmpty())
            EXPECT_EQ(log.value(start + 2), QString());
        else
            EXPECT_EQ(log.value(start + 2), c.errorLine);
        EXPECT_EQ(log.value(log.size() - 2), c.summary);
        EXPECT_EQ(log.last(), QString(96, QLatin1Char('-')));
        // The list is emptied after failures as well as successes, and both buttons lock again:
        // another run means starting over at step 2.
        EXPECT_TRUE(f.hprFiles.isEmpty());
        EXPECT_FALSE(f.btnLoadSettingsDoc->isEnabled());
        EXPECT_FALSE(f.btnProcessFiles->isEnabled());
        f.btnKlar->click();
        Settle();
    }
}

// No runner is installed here. Two files are chosen so that a single message proves that the batch
// stops at the first one instead of complaining per file; the summary is still written, with 0 of
// 2.
TEST_F(ConvertForm, MissingRunnerStopsTheBatchAndMissingEditorIsTold)
{
    TConvertForm& f = Open();
    ChooseFiles(f, {CopyReal(kV30, QStringLiteral("a.hpr")), CopyReal(kV30, QStringLiteral("b.hpr"))});
    ChooseSettings(f, QStringLiteral("ok"));
    messages.clear();
    f.btnProcessFiles->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("\"..Xylocalc\\WinFormRunXylocalc_FrameWork_4_8.exe\" is missing!")});
    EXPECT_TRUE(f.Memo1->lines().contains(QStringLiteral("Saknar: ") + XylocalcRunnerExpectedPath()));
    EXPECT_TRUE(f.Memo1->lines().contains(QStringLiteral("0 av 2 hpr-filer har bearbetats och uppdaterats med data på stamnivå.")));

    messages.clear();
    f.btnInst->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Kunde inte lokalisera XylocalcSEditor.exe; ska normalt ligga i samma mapp som "
                                         "detta program.")});
    // An editor beside the program is started, nothing is said.
    const QString editor = programDir.filePath(QStringLiteral("XylocalcSEditor"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STEMLYX_TEST_RUNNER), editor));
    // The program must be executable for its owner to be started. Its name has no .exe ending
    // here, although the message above mentions one.
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    messages.clear();
    f.btnInst->click();
    EXPECT_TRUE(messages.texts().isEmpty());
}
