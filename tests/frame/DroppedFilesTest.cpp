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

const QString kSkip = QStringLiteral("Hoppa över");
enum Module { RunModule = 0, SkipModule = 1 };
enum Presentation { Aggregate = 0, EachByItself = 1, Cancelled = -1 };

} // namespace

class DroppedFiles : public FrameFiles {
protected:
    void Drop(const QStringList& files, int module, int presentation)
    {
        messages.choiceAnswers = {module, presentation};
        MainWindow().FormDropFiles(files);
    }
    QStringList Choices() const
    {
        QStringList out;
        for (const auto& e : messages.entries)
            if (e.kind == TRecordingMessages::Kind::Choice)
                out << e.caption + QStringLiteral(" / ") + e.text;
        return out;
    }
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
    Drop({pri, txt, hpr}, SkipModule, EachByItself);

    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Pri-fil(er) konverteras till hpr-fil(er).")});
    EXPECT_EQ(messages.entries[0].type, TMsgDlgType::Information);
    EXPECT_EQ(Choices(), (QStringList{QStringLiteral("Import av filer / Bearbetning med beräkningsmodulen Xylocalc"),
                                      QStringLiteral("Import av filer / Presentation")}));
    const QString converted = Data(QStringLiteral("stand_konverterad.hpr"));
    EXPECT_EQ(OpenFileList, (QStringList{converted, hpr}));
    EXPECT_EQ(Read(converted), RealFileBytes(kV30));
    EXPECT_EQ(Listing(dataDir.path()), (QStringList{"other.hpr", "readme.txt", "stand.pri", "stand_konverterad.hpr"}));
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(TabTexts(), (QStringList{"stand_konverterad.hpr", "other.hpr"}));
    EXPECT_FALSE(windows[0]->machine.stem.empty());
}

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

TEST_F(DroppedFiles, WithoutTheLibraryNothingChangesOnDisk)
{
    const QString pri = Write(QStringLiteral("stand.pri"), RealFileBytes(kV30));
    Write(QStringLiteral("stand_konverterad.hpr"), "old");
    const QStringList before = Listing(dataDir.path());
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
        EXPECT_TRUE(Choices().isEmpty());
        EXPECT_EQ(Listing(dataDir.path()), before);
        EXPECT_EQ(Read(Data(QStringLiteral("stand_konverterad.hpr"))), QByteArray("old"));
        EXPECT_TRUE(AnalysisWindows().isEmpty());
    }
}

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
        EXPECT_EQ(Listing(dataDir.path()),
                  QStringList{c.processed ? QStringLiteral("stand_Xylocalc.hpr") : QStringLiteral("stand.hpr")});
        const QString settings = programDir.filePath(QStringLiteral("Silvanor_default_Redurori_191017.xml"));
        EXPECT_EQ(RunnerCalls(), (QList<QStringList>{{settings, hpr}}));
        if (*c.report) {
            EXPECT_EQ(Messages(), QStringList{QStringLiteral("Bearbetningen med Xylocalc misslyckades för filen ") + hpr +
                                              QStringLiteral(":\r\n") + QString::fromUtf8(c.report)});
        } else {
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(TabTexts(), QStringList{FileNamePart(OpenFileList.value(0))});
    }
}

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
    messages.openFileAnswers = {{chosen}};
    Drop({hpr}, RunModule, Cancelled);
    EXPECT_EQ(RunnerCalls(), (QList<QStringList>{{chosen, hpr}}));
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
    EXPECT_EQ(AnalysisWindows()[0]->sgFileData->rowCount(), 3);
    MainWindow().CloseAllExecute();
    Drop(files, SkipModule, EachByItself);
    EXPECT_EQ(TabTexts(), (QStringList{"a.hpr", "b.hpr"}));
}

TEST_F(DroppedFiles, DropEventTakesLongPathsWhole)
{
    QString folder = QStringLiteral("folder");
    while (folder.size() < 280)
        folder += QStringLiteral("/a_rather_long_folder_name");
    const QString path = CopyReal(kV30, folder + QStringLiteral("/stand.hpr"));
    ASSERT_GT(path.size(), 300);
    struct TDropTarget : TMainForm {
        using TMainForm::dropEvent;
    };
    form.reset();
    form = std::make_unique<TDropTarget>();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    messages.choiceAnswers = {SkipModule, EachByItself};
    static_cast<TDropTarget&>(*form).dropEvent(&drop);
    EXPECT_EQ(OpenFileList, QStringList{path});
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), path);
}
