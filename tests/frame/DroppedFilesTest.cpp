// Files dropped on the main window: conversion of .pri files, the module
// question and run, and the presentation.
#include "FrameFiles.h"

#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

// Feeds file lists to the main window as drops and checks what becomes of them: the messages
// shown, the two questions asked, the files on disk and the windows opened. A drop first converts
// .pri files, then asks about the module and runs it if wanted, and last asks how to present the
// result. `OpenFileList` carries the files between these stages, so it shows which names reached
// the presentation even when that is cancelled. The answers must be queued before the drop, in the
// order of the questions.
const QString kSkip = QStringLiteral("Hoppa över");
// The values of both enums are positions in the choice lists, passed on as answers and compared
// with the default choice, so their order must match that of the questions.
enum Module { RunModule = 0, SkipModule = 1 };
enum Presentation { Aggregate = 0, EachByItself = 1, Cancelled = -1 };

} // namespace

// Splits the recorded dialogs into questions and messages, so that a test can check one kind
// without listing the other.
class DroppedFiles : public FrameFiles {
protected:
    // The module answer comes first because that question is asked first. When no file survives
    // conversion neither question is asked; the unused answers do no harm, as the next call
    // replaces them.
    void Drop(const QStringList& files, int module, int presentation)
    {
        messages.choiceAnswers = {module, presentation};
        MainWindow().FormDropFiles(files);
    }
    // Caption and text are joined, so one comparison checks which questions came up, their order
    // and their captions.
    QStringList Choices() const
    {
        QStringList out;
        for (const auto& e : messages.entries)
            if (e.kind == TRecordingMessages::Kind::Choice)
                out << e.caption + QStringLiteral(" / ") + e.text;
        return out;
    }
    // Takes plain messages and dialogs alike, in the order shown. Questions and file prompts are
    // left out, so an empty result does not mean that nothing was asked.
    QStringList Messages() const
    {
        QStringList out;
        for (const auto& e : messages.entries)
            if (e.kind == TRecordingMessages::Kind::Message || e.kind == TRecordingMessages::Kind::Dialog)
                out << e.text;
        return out;
    }
};

TEST_F(DroppedFiles, PriIsConvertedTaggedAndPresentedWithTheHpr)
{
    InstallConverter();
    const QString pri = Write(QStringLiteral("stand.pri"), RealFileBytes(kV30));
    const QString txt = Write(QStringLiteral("readme.txt"), "text");
    const QString hpr = CopyReal(kV30, QStringLiteral("other.hpr"));
    // An earlier conversion is replaced.
    Write(QStringLiteral("stand_konverterad.hpr"), "old");
    // A mixed drop: one file to convert, one of a type that is ignored and one ready to open.
    Drop({pri, txt, hpr}, SkipModule, EachByItself);

    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Pri-fil(er) konverteras till hpr-fil(er).")});
    EXPECT_EQ(messages.entries[0].type, TMsgDlgType::Information);
    EXPECT_EQ(Choices(), (QStringList{QStringLiteral("Import av filer / Bearbetning med beräkningsmodulen Xylocalc"),
                                      QStringLiteral("Import av filer / Presentation")}));
    const QString converted = Data(QStringLiteral("stand_konverterad.hpr"));
    // The converted file takes the place of its .pri and the text file drops out; otherwise the
    // order of the drop is kept.
    EXPECT_EQ(OpenFileList, (QStringList{converted, hpr}));
    // The test converter passes the content through unchanged, so equal bytes also prove that
    // "old" was overwritten.
    EXPECT_EQ(Read(converted), RealFileBytes(kV30));
    EXPECT_EQ(Listing(dataDir.path()), (QStringList{"other.hpr", "readme.txt", "stand.pri", "stand_konverterad.hpr"}));
    const auto windows = AnalysisWindows();
    // Stops here on a wrong count, as `windows[0]` is read below.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(TabTexts(), (QStringList{"stand_konverterad.hpr", "other.hpr"}));
    EXPECT_FALSE(windows[0]->machine.stem.empty());
}

// The failing file comes first, to show that the loop goes on to the next one after a failure.
TEST_F(DroppedFiles, AFailedConversionLeavesOutThatFileOnly)
{
    InstallConverter();
    const QString first = Write(QStringLiteral("first.pri"), "FAIL:Unknown variable 301\n");
    const QString second = Write(QStringLiteral("second.pri"), RealFileBytes(kV30));
    Drop({first, second}, SkipModule, EachByItself);
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Pri-fil(er) konverteras till hpr-fil(er)."),
                                       QStringLiteral("Misslyckad konvertering av filen ") + first +
                                           QStringLiteral("\r\nUnknown variable 301")}));
    EXPECT_EQ(OpenFileList, QStringList{Data(QStringLiteral("second_konverterad.hpr"))});
    EXPECT_EQ(TabTexts(), QStringList{QStringLiteral("second_konverterad.hpr")});
}

// The earlier result "stand_konverterad.hpr" must survive: it may be replaced by a successful
// conversion, but not deleted in advance of one that fails.
TEST_F(DroppedFiles, WithoutTheLibraryNothingChangesOnDisk)
{
    const QString pri = Write(QStringLiteral("stand.pri"), RealFileBytes(kV30));
    Write(QStringLiteral("stand_konverterad.hpr"), "old");
    const QStringList before = Listing(dataDir.path());
    // The language changes just the reason; the sentences around it are the same Swedish text in
    // both passes.
    for (const bool swedish : {true, false}) {
        messages.clear();
        MainSwedish = swedish;
        Drop({pri}, SkipModule, EachByItself);
        const QString why =
            swedish ? QStringLiteral("Konverteringsbiblioteket libStanForDConvert.so saknas i programmets mapp; pri-filer "
                                     "kan inte konverteras.")
                    : QStringLiteral("The conversion library libStanForDConvert.so is missing from the program folder; "
                                     "pri files cannot be converted.");
        EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Pri-fil(er) konverteras till hpr-fil(er)."),
                                           QStringLiteral("Misslyckad konvertering av filen ") + pri +
                                               QStringLiteral("\r\n") + why,
                                           QStringLiteral("Ingen fil klarade konverteringen till hpr!")}));
        // With no file left the drop ends before the module question, so the queued answers stay
        // unused.
        EXPECT_TRUE(Choices().isEmpty());
        EXPECT_EQ(Listing(dataDir.path()), before);
        EXPECT_EQ(Read(Data(QStringLiteral("stand_konverterad.hpr"))), QByteArray("old"));
        EXPECT_TRUE(AnalysisWindows().isEmpty());
    }
}

// One success and four ways to fail. A failure gives one message with its own reason, leaves the
// file under its old name and still presents it.
TEST_F(DroppedFiles, ModuleRunTagsOnlyFilesItProcessed)
{
    struct Case {
        const char* mode;
        bool processed;
        const char* report; // "" : none
    };
    const Case cases[] = {
        {"ok", true, ""},
        {"error", false, "Felaktigt inställningsdokument"},
        {"crash", false, "Beräkningsmodulen avbröts utan att bli klar."},
        {"exit3", false, "Beräkningsmodulen avslutades med felkod 3."},
        {"nostatus", false, "Beräkningsmodulen lämnade ingen status."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts from nothing: no windows, since the tabs are compared whole; no files,
        // since a tagged one may remain; and no runner log, since exactly one call is expected.
        messages.clear();
        MainWindow().CloseAllExecute();
        Settle();
        for (const QString& f : Listing(dataDir.path()))
            QFile::remove(Data(f));
        QFile::remove(RunnerLogPath());
        InstallRunner(QString::fromLatin1(c.mode));
        const QString hpr = CopyReal(kV30, QStringLiteral("stand.hpr"));
        Drop({hpr}, RunModule, EachByItself);

        const QString tagged = Data(QStringLiteral("stand_Xylocalc.hpr"));
        EXPECT_EQ(OpenFileList, QStringList{c.processed ? tagged : hpr});
        // A single entry either way: tagging renames the file rather than making a copy beside it.
        EXPECT_EQ(Listing(dataDir.path()),
                  QStringList{c.processed ? QStringLiteral("stand_Xylocalc.hpr") : QStringLiteral("stand.hpr")});
        const QString settings = programDir.filePath(QStringLiteral("Silvanor_default_Redurori_191017.xml"));
        // The settings document goes first and the file second, still under its untagged name, so
        // the tag is added after the run.
        EXPECT_EQ(RunnerCalls(), (QList<QStringList>{{settings, hpr}}));
        // Tests the first character, so "" counts as no report.
        if (*c.report) {
            EXPECT_EQ(Messages(), QStringList{QStringLiteral("Bearbetningen med Xylocalc misslyckades för filen ") + hpr +
                                              QStringLiteral(":\r\n") + QString::fromUtf8(c.report)});
        } else {
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(TabTexts(), QStringList{FileNamePart(OpenFileList.value(0))});
    }
}

// A name clash must cost neither file: the earlier one keeps its content, and the processed one
// goes on under its own name. Cancelling the presentation leaves the list in place for the check.
TEST_F(DroppedFiles, ProcessedFileKeepsItsNameWhenTheTaggedNameIsTaken)
{
    InstallRunner(QStringLiteral("ok"));
    const QString hpr = CopyReal(kV30, QStringLiteral("stand.hpr"));
    Write(QStringLiteral("stand_Xylocalc.hpr"), "earlier");
    Drop({hpr}, RunModule, Cancelled);
    EXPECT_EQ(OpenFileList, QStringList{hpr});
    EXPECT_EQ(Read(Data(QStringLiteral("stand_Xylocalc.hpr"))), QByteArray("earlier"));
    EXPECT_TRUE(AnalysisWindows().isEmpty()); // presentation cancelled
}

// The steps build on each other: the settings document removed in the second stays away for the
// third, and the third renames stand.hpr, which is why the last one needs another file.
TEST_F(DroppedFiles, SkippingTheModuleOrMissingPiecesPresentTheFilesUnprocessed)
{
    const QString hpr = CopyReal(kV30, QStringLiteral("stand.hpr"));
    // "Hoppa över".
    InstallRunner(QStringLiteral("ok"));
    Drop({hpr}, SkipModule, Cancelled);
    EXPECT_TRUE(RunnerCalls().isEmpty());
    EXPECT_EQ(OpenFileList, QStringList{hpr});

    // The delivered settings document is missing: the user is asked for one;
    // cancelling ends the module run.
    QFile::remove(programDir.filePath(QStringLiteral("Silvanor_default_Redurori_191017.xml")));
    messages.clear();
    Drop({hpr}, RunModule, Cancelled);
    // Entry 0 is the module question, 1 the notice and 2 the file prompt; fewer would make the
    // indexing below invalid.
    ASSERT_GE(messages.entries.size(), 3u);
    EXPECT_EQ(messages.entries[1].text,
              QStringLiteral("Kan inte hitta det inställningsdokument för Xylocalc som följer med programmet!\r\n"
                             "Ange därför ett inställningsdokument."));
    const auto& prompt = messages.entries[2];
    EXPECT_EQ(prompt.kind, TRecordingMessages::Kind::OpenFile);
    EXPECT_EQ(prompt.request.title, QStringLiteral("Välj inställningsdokument för beräkningsmodul"));
    EXPECT_EQ(prompt.request.filter, QStringLiteral("XML-filer (*.xml)|*.xml"));
    EXPECT_EQ(prompt.request.initialDir, ProgramFolder());
    EXPECT_TRUE(RunnerCalls().isEmpty());
    EXPECT_EQ(OpenFileList, QStringList{hpr});

    // A document chosen instead is used.
    const QString chosen = Write(QStringLiteral("mine.xml"), "ok");
    messages.clear();
    // Queued after `clear()` and before the drop. In the step above no file answer was queued,
    // which counts as cancelling the prompt.
    messages.openFileAnswers = {{chosen}};
    Drop({hpr}, RunModule, Cancelled);
    EXPECT_EQ(RunnerCalls(), (QList<QStringList>{{chosen, hpr}}));
    // stand.hpr has now been renamed and can't be dropped again under its old name.
    EXPECT_EQ(OpenFileList, QStringList{Data(QStringLiteral("stand_Xylocalc.hpr"))});

    // No runner: its message, and the files are presented as they are.
    QFile::remove(programDir.filePath(QStringLiteral("Xylocalc/WinFormRunXylocalc_FrameWork_4_8")));
    SetRunnerMode(QStringLiteral("ok"));
    const QString other = CopyReal(kV30, QStringLiteral("other.hpr"));
    messages.clear();
    Drop({other}, RunModule, EachByItself);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("\"..Xylocalc\\WinFormRunXylocalc_FrameWork_4_8.exe\" is missing!")});
    EXPECT_EQ(OpenFileList, QStringList{other});
    EXPECT_EQ(TabTexts(), QStringList{QStringLiteral("other.hpr")});
}

TEST_F(DroppedFiles, PresentationAggregatesOrOpensEachFile)
{
    const QStringList files{CopyReal(kV30, QStringLiteral("a.hpr")), CopyReal(kV30, QStringLiteral("b.hpr"))};
    Drop(files, SkipModule, Aggregate);
    ASSERT_EQ(AnalysisWindows().size(), 1);
    EXPECT_EQ(LoadedFilesMask, 0b10);
    // Two files in one window give three rows, against two windows in the second half of the test.
    EXPECT_EQ(AnalysisWindows()[0]->sgFileData->rowCount(), 3);
    // Without this the aggregate's tab would still be there and the comparison of tabs would fail.
    MainWindow().CloseAllExecute();
    Drop(files, SkipModule, EachByItself);
    EXPECT_EQ(TabTexts(), (QStringList{"a.hpr", "b.hpr"}));
}

// Sends a real drop event instead of calling `FormDropFiles()`, so the way from the event's URLs
// to the file list is covered too.
TEST_F(DroppedFiles, DropEventTakesLongPathsWhole)
{
    QString folder = QStringLiteral("folder");
    // Grows by 26 characters a turn: 6 + 11 * 26 = 292 is the first length not below 280. With
    // "/stand.hpr" that makes 302, so the full path passes 300 wherever the data folder lies,
    // while no single folder name is long.
    while (folder.size() < 280)
        folder += QStringLiteral("/a_rather_long_folder_name");
    const QString path = CopyReal(kV30, folder + QStringLiteral("/stand.hpr"));
    ASSERT_GT(path.size(), 300);
    // `dropEvent` is not public in the main form; the using-declaration opens it for this test.
    struct TDropTarget : TMainForm {
        using TMainForm::dropEvent;
    };
    // The old form goes before the new one is built; assigning straight away would have both alive
    // for a moment.
    form.reset();
    form = std::make_unique<TDropTarget>();
    // The event keeps a pointer to this data and does not own it, so it must be declared first and
    // outlive the event.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Queued by hand, because `Drop()` is bypassed here.
    messages.choiceAnswers = {SkipModule, EachByItself};
    // The cast is valid because `form` was given a `TDropTarget` just above.
    static_cast<TDropTarget&>(*form).dropEvent(&drop);
    EXPECT_EQ(OpenFileList, QStringList{path});
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), path);
}

// Enter at the module question runs the module only where it is: with no
// runner in the program folder (or one that cannot be run) "Hoppa över" is
// the default, in either language of the program; the presentation question
// keeps "Aggregera eller dela upp filer".
TEST_F(DroppedFiles, TheModuleQuestionDefaultsToSkipWithoutTheModule)
{
    const QString runner = programDir.filePath(QStringLiteral("Xylocalc/") + QString::fromLatin1(kRunnerName));
    const struct Case {
        const char* name;
        int install; // 0 none, 1 the runner, 2 the runner as a file that cannot be run
        int module;  // the default choice expected
    } cases[] = {
        {"no runner", 0, SkipModule},
        {"a runner", 1, RunModule},
        {"a runner that cannot be run", 2, SkipModule},
    };
    const QString hpr = CopyReal(kV30, QStringLiteral("stand.hpr"));
    for (const bool swedish : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (swedish ? ", Swedish" : ", English"));
            // A runner from the previous case, or from the previous language, would make "no
            // runner" false.
            QFile::remove(runner);
            if (c.install > 0)
                InstallRunner(QStringLiteral("ok"));
            // Without the right to execute, the file still exists; a test for its presence alone
            // would wrongly offer the module as default.
            if (c.install == 2)
                QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner);
            MainSwedish = swedish;
            messages.clear();
            // The answer is to skip whatever the default is. The module never runs, so stand.hpr
            // keeps its name and serves all six passes.
            Drop({hpr}, SkipModule, Cancelled);
            std::vector<TRecordingMessages::Entry> choices;
            for (const auto& e : messages.entries)
                if (e.kind == TRecordingMessages::Kind::Choice)
                    choices.push_back(e);
            ASSERT_EQ(choices.size(), 2u);
            EXPECT_EQ(choices[0].text, QStringLiteral("Bearbetning med beräkningsmodulen Xylocalc"));
            // A choice may have further lines of explanation; its first line is the title.
            // Checking the title as well as the index ties the default to what the user reads.
            EXPECT_EQ(choices[0].choices.value(choices[0].defaultChoice).section(QLatin1Char('\n'), 0, 0),
                      c.module == SkipModule ? kSkip : QStringLiteral("Bearbeta med Xylocalc"));
            EXPECT_EQ(choices[0].defaultChoice, c.module);
            EXPECT_EQ(choices[1].text, QStringLiteral("Presentation"));
            EXPECT_EQ(choices[1].defaultChoice, Aggregate);
            EXPECT_TRUE(RunnerCalls().isEmpty());
        }
    // The last pass leaves the flag false, and it is not local to this test.
    MainSwedish = true;
}
