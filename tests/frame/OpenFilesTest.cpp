// Opening .hpr files: the command line, one window each, aggregated with the
// file table, delimiting only, and files that cannot be opened.
#include "FrameFiles.h"

#include "core/HprDocuments.h"
#include "frame/HprLoading.h"
#include "frame/SplashScreen.h"
#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

// The values every progress change went through.
struct TProgressLog {
    // In the order they came. valueChanged is emitted when the value differs from the last one, so
    // a value set twice in a row is listed once.
    QList<int> values;
    QMetaObject::Connection link;
    // The connection captures this, so the log must stay where it was built; a copy would collect
    // nothing of its own.
    explicit TProgressLog(QProgressBar* bar)
    {
        bar->reset(); // below the range: the first value is seen too
        link = QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) { values << v; });
    }
    // Cut before the list is destroyed, as the bar outlives the log and would otherwise call into
    // a dead object.
    ~TProgressLog() { QObject::disconnect(link); }
};

// Facts read from a file's text with patterns, apart from the XML parser.
int CountOf(const QByteArray& text, const char* pattern)
{
    // The patterns keep their closing bracket: "<Stem>" counts stems and does not match
    // "<StemNumber>".
    int n = 0;
    auto it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}
QString FirstCapture(const QByteArray& text, const char* pattern)
{
    // The pattern needs one group, whose text is returned. Without a match the result is a null
    // QString, which compares equal to an empty cell.
    const auto m = QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromUtf8(text));
    return m.hasMatch() ? m.captured(1) : QString();
}
QString LastCapture(const QByteArray& text, const char* pattern)
{
    // Each match overwrites the one before, so the last remains; it stays null when nothing
    // matches.
    QString last;
    auto it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(QString::fromUtf8(text));
    while (it.hasNext())
        last = it.next().captured(1);
    return last;
}

// The 3.0 file with its stems renumbered from `first` and its creation date
// replaced.
QByteArray Renumbered(int first, const char* creationDate)
{
    QString text = QString::fromUtf8(RealFileBytes(kV30));
    text.replace(QRegularExpression(QStringLiteral("<CreationDate>[^<]*</CreationDate>")),
                 QStringLiteral("<CreationDate>") + QString::fromLatin1(creationDate) + QStringLiteral("</CreationDate>"));
    // Built as a new string because the match offsets refer to the unchanged text. Numbers of
    // another length, such as 9 replaced by 102, would shift each later offset if replaced in
    // place.
    QString out;
    int number = first;
    qsizetype from = 0;
    const QRegularExpression stemNumber(QStringLiteral("<StemNumber>\\d+</StemNumber>"));
    for (auto it = stemNumber.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        // Numbers follow document order without gaps: from 72, the first stem gets 72, the second
        // 73 and, with 31 stems, the last 102.
        out += QStringLiteral("<StemNumber>") + QString::number(number++) + QStringLiteral("</StemNumber>");
        from = m.capturedEnd();
    }
    // The tail after the last number; without any match, from is still 0 and this is the whole
    // text.
    out += text.mid(from);
    return out.toUtf8();
}

// The 3.0 file without any stem.
QByteArray WithoutStems()
{
    // The shortest match ends at the nearest closing tag, so each stem goes by itself and whatever
    // stands between two stems is kept. The dot must match line breaks, since a stem spans several
    // lines.
    QString text = QString::fromUtf8(RealFileBytes(kV30));
    text.remove(QRegularExpression(QStringLiteral("<Stem>.*?</Stem>\\s*"),
                                   QRegularExpression::DotMatchesEverythingOption));
    return text.toUtf8();
}

// name is both the file name on disk and the trace label of the failing case. bytes is the full
// content, which may be empty.
struct TBadFile {
    const char* name;
    QByteArray bytes;
    const char* sweReason; // the message ends with it ("" : the parser's text)
};

std::vector<TBadFile> BadFiles()
{
    // Half of a real file opens correctly and breaks off before its end tags, so the parser gets
    // well into it before failing.
    const QByteArray real = RealFileBytes(kV30);
    // The cases stop at different checks: two in the parser, one at the empty file, one at the
    // root name and one at the missing Machine element. "other.hpr" has a version and a Machine
    // element, so its root name is what gives it away; "nomachine.hpr" has the right root and
    // lacks the element.
    return {
        {"malformed.hpr", real.left(real.size() / 2), ""},
        {"empty.hpr", QByteArray(), "filen är tom."},
        {"text.hpr", "Det här är ingen XML-fil.\r\n", ""},
        {"other.hpr", "<?xml version=\"1.0\"?><HarvestedProductionX version=\"2.1\"><Machine/></HarvestedProductionX>",
         "rotelementet är \"HarvestedProductionX\", inte \"HarvestedProduction\"; det är ingen hpr-fil."},
        {"nomachine.hpr", "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"3.0\"/>",
         "filen innehåller inget Machine-element."},
    };
}

QStringList VisiblePages(TChildForm& w)
{
    // Object names in tab order, so a comparison covers both which pages show and how they are
    // arranged.
    QStringList out;
    for (int k = 0; k < w.PageControl1->count(); ++k)
        if (w.PageControl1->isTabVisible(k))
            out << w.PageControl1->widget(k)->objectName();
    return out;
}

} // namespace

// The tests either trigger an action, whose dialog is answered from messages.openFileAnswers, or
// fill OpenFileList and call the accept handler, which passes over the dialog. FileOpen1 gives
// each readable file a window; FileOpen2 merges the files it accepts into a single window. The
// outcome is read from the windows, the captured messages and globals such as CurrentFileText,
// LoadedFilesMask and StemTotal, which the next open overwrites.
class OpenFiles : public FrameFiles {};

TEST_F(OpenFiles, CommandLineFileOpensInAWindowOfItsOwn)
{
    const QString path = CopyReal(kV30);
    // The old form is destroyed before the new one is built. Assigning directly would construct
    // the second form while the first still lives, and both would work on the same globals.
    form.reset();
    form = std::make_unique<TMainForm>(QStringList{path});
    form->show();
    Settle();
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), path);
    EXPECT_EQ(TabTexts(), QStringList{kV30});
    EXPECT_TRUE(form->SubWindowOf(windows[0])->isMaximized());
    EXPECT_EQ(windows[0]->stemKeyDict.size(), CountOf(RealFileBytes(kV30), "<Stem>"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->ProgressBar1->isVisible());
}

TEST_F(OpenFiles, OpenActionGivesEachFileItsWindowTabAndProgress)
{
    const QStringList paths{CopyReal(kV21), CopyReal(kV30), CopyReal(kV33)};
    TProgressLog progress(MainWindow().ProgressBar1);
    // One answer that holds all three paths: the dialog is asked once for the whole selection.
    messages.openFileAnswers = {paths};
    MainWindow().FileOpen1->trigger();

    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 3);
    EXPECT_EQ(TabTexts(), (QStringList{kV21, kV30, kV33}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        EXPECT_EQ(windows[i]->windowTitle(), paths[i]);
        EXPECT_TRUE(windows[i]->creationError.isEmpty()) << windows[i]->creationError.toStdString();
        EXPECT_FALSE(windows[i]->machine.stem.empty());
        // TabSheet42 is the delimiting page; it is hidden in a window for a single file and is the
        // page shown in an aggregate.
        EXPECT_FALSE(windows[i]->PageControl1->isTabVisible(windows[i]->PageControl1->indexOf(windows[i]->TabSheet42)));
    }
    // 20 and 40 before each load, 50, 70 and 90 from each window's refresh.
    EXPECT_EQ(progress.values, (QList<int>{20, 40, 50, 70, 90, 20, 40, 50, 70, 90, 20, 40, 50, 70, 90}));
    EXPECT_FALSE(MainWindow().ProgressBar1->isVisible());
    // After separate opens this is the full path of the last file; an aggregate lists bare file
    // names instead.
    EXPECT_EQ(CurrentFileText, paths[2]);
    EXPECT_EQ(LoadedFilesMask, 0);
    EXPECT_FALSE(AggregateReading);
}

TEST_F(OpenFiles, AggregateListsTheFilesSortedByCreationDate)
{
    // Chosen out of date order; the three stands lie far apart, so only the
    // first file is merged and the others keep their rows.
    const QStringList paths{CopyReal(kV30), CopyReal(kV21), CopyReal(kV33)};
    messages.openFileAnswers = {paths};
    MainWindow().FileOpen2->trigger();

    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    TChildForm& w = *windows[0];
    TStringGrid& grid = *w.sgFileData;
    // A header row and one row for each chosen file, merged or not.
    ASSERT_EQ(grid.rowCount(), 4);
    ASSERT_EQ(grid.colCount(), 11);
    EXPECT_EQ(grid.rowTexts(0), FileTableHeaders());
    EXPECT_EQ(grid.colWidths(0), 250);
    EXPECT_EQ(grid.colWidths(1), 150);
    // The sort orders the rows alone. The merge went by the chosen order, so the 3.0 file is the
    // accepted one although it is listed last.
    EXPECT_EQ(grid.colTexts(0).mid(1), (QStringList{kV21, kV33, kV30}));
    for (int r = 1; r <= 3; ++r) {
        // The name is read back from the row and picks the text to compare with, so this loop
        // holds for whatever order the sort gives. Column 10, the gap count, is left to another
        // test.
        const QString name = grid.cell(0, r);
        SCOPED_TRACE(name.toStdString());
        const QByteArray text = RealFileBytes(name);
        EXPECT_EQ(grid.cell(1, r), FirstCapture(text, "<CreationDate>([^<]*)<"));
        EXPECT_EQ(grid.cell(2, r), FirstCapture(text, "<MachineApplicationVersion>([^<]*)<"));
        EXPECT_EQ(grid.cell(3, r), FirstCapture(text, "<ObjectName>([^<]*)<"));
        EXPECT_EQ(grid.cell(4, r), FirstCapture(text, "<ObjectKey>([^<]*)<"));
        // The element may carry attributes, so the pattern allows text between the name and the
        // bracket.
        EXPECT_EQ(grid.cell(5, r), FirstCapture(text, "<ContractNumber[^>]*>([^<]*)<"));
        EXPECT_EQ(grid.cell(6, r), QString::number(CountOf(text, "<ObjectDefinition>")));
        EXPECT_EQ(grid.cell(7, r), QString::number(CountOf(text, "<Stem>")));
        EXPECT_EQ(grid.cell(8, r), FirstCapture(text, "<StemNumber>([^<]*)<"));
        EXPECT_EQ(grid.cell(9, r), LastCapture(text, "<StemNumber>([^<]*)<"));
    }
    // One merged file: the caption stays its path, the export name unmarked.
    EXPECT_EQ(LoadedFilesMask, 0);
    EXPECT_EQ(CurrentFileText, kV30);
    EXPECT_EQ(w.windowTitle(), paths[0]);
    EXPECT_EQ(TabTexts(), QStringList{kV30});
    EXPECT_FALSE(w.lblEdShpName->text().endsWith(QLatin1String("_mm")));
    EXPECT_EQ(w.Memo9->lineCount(), 2);
    EXPECT_EQ(VisiblePages(w), QStringList{w.TabSheet42->objectName()});
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet42);
    EXPECT_FALSE(AggregateReading);
}

TEST_F(OpenFiles, AggregateProgressCaptionAndMaskOfEightFiles)
{
    QStringList paths;
    for (int i = 1; i <= 8; ++i)
        paths << CopyReal(kV30, QStringLiteral("part%1.hpr").arg(i));
    TProgressLog progress(MainWindow().ProgressBar1);
    OpenFileList = paths;
    MainWindow().FileOpen2Accept();

    // Set before each file as its index times 100 / 8, with halves rounded to the even neighbour:
    // 12.5 gives 12, 37.5 gives 38, 62.5 gives 62 and 87.5 gives 88. The bar therefore ends below
    // 100 and is then hidden.
    EXPECT_EQ(progress.values, (QList<int>{0, 12, 25, 38, 50, 62, 75, 88}));
    EXPECT_FALSE(MainWindow().ProgressBar1->isVisible());
    EXPECT_FALSE(MainWindow().BusyForm()->isVisible());
    // The text remains after the form is hidden, which is why it can still be read here.
    EXPECT_EQ(MainWindow().BusyForm()->statusText(), QStringLiteral("Läser in filer"));
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    TChildForm& w = *windows[0];
    // Each merged file after the first sets the bit of its position: files 2 to 8 set bits 1 to 7,
    // which is 0xFE. The first file has no bit, so 0 means that nothing was merged into it.
    EXPECT_EQ(LoadedFilesMask, 0xFE);
    const int stems = CountOf(RealFileBytes(kV30), "<Stem>");
    // The total counts the stems of each accepted file, repeats included, while the dictionary
    // below holds each key once. The two agree only when no stem comes twice.
    EXPECT_EQ(StemTotal, 8 * stems);
    // The same stems eight times: read once.
    EXPECT_EQ(w.stemKeyDict.size(), stems);
    const QString caption = QStringLiteral("Aggregerad presentation - se \"Filinformation\" för ingående filer");
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_EQ(TabTexts(), QStringList{caption});
    EXPECT_TRUE(w.lblEdShpName->text().endsWith(QLatin1String("_mm")));
    EXPECT_TRUE(CurrentFileText.startsWith(QStringLiteral("part1.hpr, \r\npart2.hpr")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(OpenFiles, GapColumnCountsMissingStemNumbersAfterSorting)
{
    // 31 stems each: A 1-31, B 32-62, C 72-102, D 102-132; chosen C, A, D, B.
    const QString a = Write(QStringLiteral("a.hpr"), Renumbered(1, "2020-01-01T08:00:00+01:00"));
    const QString b = Write(QStringLiteral("b.hpr"), Renumbered(32, "2020-01-02T08:00:00+01:00"));
    const QString c = Write(QStringLiteral("c.hpr"), Renumbered(72, "2020-01-03T08:00:00+01:00"));
    const QString d = Write(QStringLiteral("d.hpr"), Renumbered(102, "2020-01-04T08:00:00+01:00"));
    // With the files out of number order, gaps worked out while reading would be wrong: A after C
    // would be compared with 102 instead of starting the series.
    OpenFileList = {c, a, d, b};
    MainWindow().FileOpen2Accept();
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    const TStringGrid& grid = *windows[0]->sgFileData;
    EXPECT_EQ(grid.colTexts(0).mid(1), (QStringList{"a.hpr", "b.hpr", "c.hpr", "d.hpr"}));
    EXPECT_EQ(grid.colTexts(8).mid(1), (QStringList{"1", "32", "72", "102"}));
    // The gap is the first number less the previous file's last, less 1. B gives 32 - 31 - 1 = 0
    // and C gives 72 - 62 - 1 = 9. D gives 102 - 102 - 1 = -1, an overlap, and stays blank; the
    // first row has nothing before it.
    EXPECT_EQ(grid.colTexts(10).mid(1), (QStringList{"", "0", "9", ""}));
    EXPECT_EQ(LoadedFilesMask, 0b1110);
}

TEST_F(OpenFiles, AggregateFileInformationStaysItsOwnAfterAnotherOpen)
{
    const QString a = Write(QStringLiteral("a.hpr"), Renumbered(1, "2020-01-01T08:00:00+01:00"));
    const QString b = Write(QStringLiteral("b.hpr"), Renumbered(32, "2020-01-02T08:00:00+01:00"));
    OpenFileList = {a, b};
    MainWindow().FileOpen2Accept();
    ASSERT_EQ(AnalysisWindows().size(), 1);
    // A guarded pointer: it turns null if the window is destroyed, so the later assertions stop
    // the test instead of reading freed memory.
    QPointer<TChildForm> aggregate = AnalysisWindows()[0];
    // The opening keeps no document loaded.
    EXPECT_TRUE(HprDocV2.IsNull());
    EXPECT_TRUE(HprDocV4.IsNull());

    // Another machine's file opened before the aggregate is confirmed.
    OpenFileList = {CopyReal(kV21)};
    MainWindow().FileOpen1Accept();
    ASSERT_EQ(AnalysisWindows().size(), 2);
    TChildForm* other = AnalysisWindows()[1];
    EXPECT_TRUE(HprDocV2.IsNull());

    ASSERT_TRUE(aggregate);
    // Selects each entry, so that confirming leaves nothing out and the memos can be compared with
    // those of the undelimited file.
    std::fill(aggregate->delimitSelection.selected.begin(), aggregate->delimitSelection.selected.end(), 1);
    aggregate->ShowDelimitSelection();
    aggregate->btnBekrAvgrClick();
    ASSERT_TRUE(aggregate);
    const QString label = aggregate->SelLang(QStringLiteral("Filnamn: "), QStringLiteral("File name: "));
    EXPECT_EQ(aggregate->Memo1->lines().mid(1, 2), (QStringList{label + QStringLiteral("a.hpr, "), "b.hpr"}));
    // Shows that the two machines do give different text; without this, the equal memos further
    // down would prove little.
    EXPECT_NE(aggregate->Memo2->lines(), other->Memo2->lines());

    // The header, machine and objects of the aggregate's last file, as that
    // file shows alone.
    OpenFileList = {b};
    MainWindow().FileOpen1Accept();
    ASSERT_EQ(AnalysisWindows().size(), 3);
    TChildForm* single = AnalysisWindows()[2];
    EXPECT_EQ(single->Memo1->lines().value(1), label + QStringLiteral("b.hpr"));
    EXPECT_EQ(aggregate->Memo1->lines().mid(3), single->Memo1->lines().mid(2));
    EXPECT_EQ(aggregate->Memo2->lines(), single->Memo2->lines());
    EXPECT_EQ(aggregate->Memo3->lines(), single->Memo3->lines());
    EXPECT_EQ(aggregate->Memo4->lines(), single->Memo4->lines());
    EXPECT_EQ(aggregate->machine.endDate, single->machine.endDate);
}

// A 2.1 file, then a file the aggregate refuses: the 3.0 file 467 km away,
// or one without stems. The four memos show the 2.1 file's header, machine,
// operators and objects, as the 2.1 file shows alone, not the refused file's.
TEST_F(OpenFiles, RefusedLastFileLeavesTheAcceptedFilesHeader)
{
    const QString accepted = CopyReal(kV21);
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"far away", CopyReal(kV30)}, {"no stems", Write(QStringLiteral("nostems.hpr"), WithoutStems())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows of the earlier pass stay open and each pass adds two, the aggregate and then the
        // single one: before is 0 and then 2, and they sit at before and before + 1.
        const int before = int(AnalysisWindows().size());
        OpenFileList = {accepted, c.path};
        MainWindow().FileOpen2Accept();
        ASSERT_EQ(int(AnalysisWindows().size()), before + 1);
        QPointer<TChildForm> aggregate = AnalysisWindows()[before];
        // The accepted file is the first and has no bit; a refused second file would show as bit
        // 1.
        EXPECT_EQ(LoadedFilesMask, 0);
        std::fill(aggregate->delimitSelection.selected.begin(), aggregate->delimitSelection.selected.end(), 1);
        aggregate->ShowDelimitSelection();
        aggregate->btnBekrAvgrClick();
        ASSERT_TRUE(aggregate);

        OpenFileList = {accepted};
        MainWindow().FileOpen1Accept();
        ASSERT_EQ(int(AnalysisWindows().size()), before + 2);
        TChildForm* single = AnalysisWindows()[before + 1];
        // Checked by itself ahead of the whole memo, so that a wrong file name line is reported on
        // its own.
        EXPECT_EQ(aggregate->Memo1->lines().value(1), single->Memo1->lines().value(1));
        EXPECT_EQ(aggregate->Memo1->lines(), single->Memo1->lines());
        EXPECT_EQ(aggregate->Memo2->lines(), single->Memo2->lines());
        EXPECT_EQ(aggregate->Memo3->lines(), single->Memo3->lines());
        EXPECT_EQ(aggregate->Memo4->lines(), single->Memo4->lines());
        EXPECT_EQ(aggregate->machine.endDate, single->machine.endDate);
        // Both refused files carry the 3.0 file's header, whose date is not shown.
        const QString refusedDate = FirstCapture(RealFileBytes(kV30), "<CreationDate>([^<]*)<");
        ASSERT_FALSE(refusedDate.isEmpty());
        // The date must differ from the accepted file's own, or finding it in the memo would not
        // tell whose header is shown.
        ASSERT_NE(refusedDate, FirstCapture(RealFileBytes(kV21), "<CreationDate>([^<]*)<"));
        EXPECT_FALSE(aggregate->Memo1->lines().join(u'\n').contains(refusedDate));
    }
}

TEST_F(OpenFiles, FilesThatCannotBeOpenedGiveOneMessageAndNoWindow)
{
    const QString good = CopyReal(kV30);
    for (const bool swedish : {true, false}) {
        for (const TBadFile& bad : BadFiles()) {
            SCOPED_TRACE(bad.name);
            MainSwedish = swedish;
            OpenFileList = {good};
            MainWindow().FileOpen1Accept();
            ASSERT_EQ(AnalysisWindows().size(), 1);
            // The opening released its document; one loaded now must
            // survive the failed open.
            float version = 0;
            QString reason;
            ASSERT_TRUE(LoadHprFile(good, version, reason)) << reason.toStdString();
            // The document is kept by identity: after the failed open, HprDocV2 must still belong
            // to this same document, not to an equal one read again.
            const auto document = HprDocV2.OwnerDocument();
            ASSERT_TRUE(document);
            messages.clear();

            const QString path = Write(QString::fromLatin1(bad.name), bad.bytes);
            OpenFileList = {path};
            MainWindow().FileOpen1Accept();
            ASSERT_EQ(messages.entries.size(), 1u);
            // Refers into the message list, so it is valid until the list is cleared at the end of
            // the pass.
            const auto& m = messages.entries[0];
            EXPECT_EQ(m.type, TMsgDlgType::Error);
            EXPECT_TRUE(m.text.startsWith((swedish ? QStringLiteral("Filen ") : QStringLiteral("The file ")) + path +
                                          (swedish ? QStringLiteral(" kan inte öppnas: ")
                                                   : QStringLiteral(" cannot be opened: "))))
                << m.text.toStdString();
            // The reasons are listed in Swedish, so in English the opening words and the path are
            // what is compared. Cases with an empty reason end in the parser's own text, which is
            // not fixed here.
            if (swedish && *bad.sweReason) {
                EXPECT_TRUE(m.text.endsWith(QString::fromUtf8(bad.sweReason))) << m.text.toStdString();
            }
            EXPECT_EQ(AnalysisWindows().size(), 1); // none added
            EXPECT_EQ(HprDocV2.OwnerDocument(), document);
            // The good file had set this text before; the failed open clears it instead of leaving
            // the old path.
            EXPECT_TRUE(CurrentFileText.isEmpty());
            EXPECT_FALSE(AggregateReading);
            EXPECT_FALSE(MainWindow().ProgressBar1->isVisible());
            // The next pass counts on starting without windows, since it expects exactly one after
            // opening the good file.
            MainWindow().CloseAllExecute();
            messages.clear();
        }
    }
    // Still usable: a good file after a bad one in the same open.
    OpenFileList = {good, Data(QStringLiteral("empty.hpr"))};
    MainWindow().FileOpen1Accept();
    EXPECT_EQ(AnalysisWindows().size(), 1);
    EXPECT_EQ(CurrentFileText, good);
    EXPECT_EQ(messages.entries.size(), 1u);
}

TEST_F(OpenFiles, AggregateLeavesOutAFileThatCannotBeOpened)
{
    for (const TBadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        messages.clear();
        const QString first = CopyReal(kV30, QStringLiteral("first.hpr"));
        const QString path = Write(QString::fromLatin1(bad.name), bad.bytes);
        const QString third = CopyReal(kV30, QStringLiteral("third.hpr"));
        OpenFileList = {first, path, third};
        MainWindow().FileOpen2Accept();

        ASSERT_EQ(messages.entries.size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages.entries[0].text.startsWith(QStringLiteral("Filen ") + path));
        const auto windows = AnalysisWindows();
        ASSERT_EQ(windows.size(), 1);
        // The bit belongs to the position in the chosen list, not to the count of accepted files:
        // the third file sets bit 2, and bit 1 of the failed one stays clear.
        EXPECT_EQ(LoadedFilesMask, 0b100);
        EXPECT_EQ(CurrentFileText, QStringLiteral("first.hpr, \r\nthird.hpr"));
        // first.hpr and third.hpr hold the same stems, and the total counts both.
        EXPECT_EQ(StemTotal, 2 * CountOf(RealFileBytes(kV30), "<Stem>"));
        const TStringGrid& grid = *windows[0]->sgFileData;
        ASSERT_EQ(grid.rowCount(), 4);
        // The failed file's row holds its name only and sorts last.
        EXPECT_EQ(grid.rowTexts(3).value(0), QString::fromLatin1(bad.name));
        EXPECT_TRUE(grid.cell(1, 3).isEmpty());
        // contains compares whole lines, so a message that mentions the file within a longer line
        // is allowed; a line with just its name and a colon is not.
        EXPECT_FALSE(windows[0]->Memo6->lines().contains(QString::fromLatin1(bad.name) + QStringLiteral(":")));
        EXPECT_FALSE(AggregateReading);
        MainWindow().CloseAllExecute();
    }
}

// A header and then NUL bytes to 1 TB (a sparse file): refused before a byte
// of it is read, by the window and the aggregate alike, with its size.
TEST_F(OpenFiles, AFileTooLargeToHoldIsRefusedAtOnceWithItsSize)
{
    const QString huge = Write(QStringLiteral("huge.hpr"),
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarvestedProduction version=\"3.0\">");
    {
        QFile f(huge);
        // The shift is done in 64 bits, as 1 << 40 does not fit an int. It gives 1099511627776
        // bytes; divided by 1000000 and cut, that is the 1099511 MB of the texts below. The inner
        // scope closes the file before it is opened for reading.
        ASSERT_TRUE(f.resize(qint64(1) << 40));
    }
    const QString swe = QStringLiteral("filen är 1099511627776 byte (1099511 MB), mer än programmet kan hålla i "
                                       "minnet för att läsa den.");
    const QString eng = QStringLiteral("the file is 1099511627776 bytes (1099511 MB), more than the program can "
                                       "hold in memory to read it.");
    for (const bool swedish : {true, false}) {
        SCOPED_TRACE(swedish);
        MainSwedish = swedish;
        messages.clear();
        // One clock for both opens of the pass, the single window and the aggregate, so the limit
        // at the end covers the two together.
        QElapsedTimer timer;
        timer.start();
        OpenFileList = {huge};
        MainWindow().FileOpen1Accept();
        ASSERT_EQ(messages.entries.size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries[0].type, TMsgDlgType::Error);
        EXPECT_TRUE(messages.entries[0].text.endsWith(swedish ? swe : eng))
            << messages.entries[0].text.toStdString();
        EXPECT_TRUE(AnalysisWindows().isEmpty());

        messages.clear();
        const QString first = CopyReal(kV30, QStringLiteral("first.hpr"));
        const QString third = CopyReal(kV30, QStringLiteral("third.hpr"));
        OpenFileList = {first, huge, third};
        MainWindow().FileOpen2Accept();
        ASSERT_EQ(messages.entries.size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages.entries[0].text.contains(QStringLiteral("1099511627776"))) << messages.entries[0].text.toStdString();
        ASSERT_EQ(AnalysisWindows().size(), 1);
        // The refused file stands between two good ones, so this also shows that reading went on
        // after it.
        EXPECT_EQ(StemTotal, 2 * CountOf(RealFileBytes(kV30), "<Stem>"));
        // A read of 1 TB would take hours.
        EXPECT_LT(timer.elapsed(), 60000);
        MainWindow().CloseAllExecute();
    }
    MainSwedish = true;
}

TEST_F(OpenFiles, ManyFilesThatCannotBeOpenedGiveOneBoxAndTheLogNamesEach)
{
    const TBadFile& bad = BadFiles().front();
    QStringList files{CopyReal(kV30, QStringLiteral("first.hpr"))};
    for (int k = 0; k < 12; ++k)
        files << Write(QStringLiteral("bad%1.hpr").arg(k), bad.bytes);
    OpenFileList = files;
    MainWindow().FileOpen2Accept();

    ASSERT_EQ(messages.entries.size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    const QString box = messages.entries[0].text;
    // The box counts all failures but names the first ten: files[1] to files[10] are listed,
    // files[11] and files[12] are the "2 till". Index 0 is the good file.
    EXPECT_TRUE(box.startsWith(QStringLiteral("12 filer kunde inte läsas in:"))) << box.toStdString();
    EXPECT_TRUE(box.contains(files[1]));
    EXPECT_FALSE(box.contains(files[12]));
    EXPECT_TRUE(box.contains(QStringLiteral("och 2 till: se loggen")));
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    // The log has no such limit. Path and following words are searched together, so each failure
    // must have exactly one line of its own there.
    const QStringList log = windows[0]->Memo6->lines();
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(log.filter(QStringLiteral("Filen ") + files[k] + QStringLiteral(" kan inte")).size(), 1) << k;
    EXPECT_EQ(CurrentFileText, QStringLiteral("first.hpr"));
    MainWindow().CloseAllExecute();
}

TEST_F(OpenFiles, RefusedFirstFileLeavesNoEmptyWindow)
{
    const QString empty = Write(QStringLiteral("nostems.hpr"), WithoutStems());
    const QString good = CopyReal(kV30);
    OpenFileList = {empty, good};
    MainWindow().FileOpen2Accept();
    auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    // The second file takes the place of the first accepted one: its path is the caption, as if it
    // had been opened alone.
    EXPECT_EQ(windows[0]->windowTitle(), good);
    EXPECT_EQ(TabTexts(), QStringList{kV30});
    EXPECT_EQ(CurrentFileText, kV30);
    // The refused file keeps its row, so the table has the header and two files although one was
    // merged.
    EXPECT_EQ(windows[0]->sgFileData->rowCount(), 3);
    EXPECT_EQ(windows[0]->sgFileData->colTexts(0).mid(1).size(), 2);
    EXPECT_TRUE(windows[0]->sgFileData->colTexts(0).contains(QStringLiteral("nostems.hpr")));
    // A file without stems can be read, so it gets this text and not the one for files that cannot
    // be opened.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Filer utan stammar läses inte in: nostems.hpr")});

    // No file accepted: the message and no window.
    MainWindow().CloseAllExecute();
    messages.clear();
    MainSwedish = false;
    OpenFileList = {empty};
    MainWindow().FileOpen2Accept();
    EXPECT_TRUE(AnalysisWindows().isEmpty());
    EXPECT_TRUE(TabTexts().isEmpty());
    // Two messages in this order: the file left out, then that none remains. The first is expected
    // in Swedish here too, while the second follows MainSwedish.
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Filer utan stammar läses inte in: nostems.hpr"),
                                             QStringLiteral("No valid files.")}));
    EXPECT_FALSE(MainWindow().ProgressBar1->isVisible());
}

TEST_F(OpenFiles, DelimitOnlyAggregateSkipsTheFileTable)
{
    const QStringList paths{CopyReal(kV30, QStringLiteral("one.hpr")), CopyReal(kV30, QStringLiteral("two.hpr"))};
    // Cancelled: the counters are reset all the same, nothing opens.
    LoadedFilesMask = 6;
    StemTotal = 9;
    CurrentFileText = QStringLiteral("old");
    MainWindow().Action5->trigger();
    EXPECT_EQ(LoadedFilesMask, 0);
    EXPECT_EQ(StemTotal, 0);
    EXPECT_TRUE(CurrentFileText.isEmpty());
    EXPECT_TRUE(AnalysisWindows().isEmpty());

    messages.openFileAnswers = {paths};
    MainWindow().Action5->trigger();
    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 1);
    TChildForm& w = *windows[0];
    // isHidden tells that the button itself was hidden; isVisible would also be false just because
    // a parent is not shown.
    EXPECT_TRUE(w.btnBekrAvgr->isHidden());
    // The file table has 11 columns once it is filled, so another count shows that it was not
    // built for this window.
    EXPECT_NE(w.sgFileData->colCount(), 11);
    // Two files, the second merged into the first: bit 1 alone. The merge works as in the full
    // aggregate, and so does the caption.
    EXPECT_EQ(LoadedFilesMask, 0b10);
    EXPECT_EQ(VisiblePages(w), QStringList{w.TabSheet42->objectName()});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Aggregerad presentation - se \"Filinformation\" för ingående filer"));
}
