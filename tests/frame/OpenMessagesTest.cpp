// What the user sees when an open goes wrong: the message says what is
// wrong in plain words (never a piece of the file), no busy box or stale
// progress bar stands behind it, and a folder is called a folder. Also the
// language of windows opened after the language button.
#include "FrameFiles.h"

#include "frame/SplashScreen.h"

#include <QProgressBar>
#include <QSettings>
#include <QTabWidget>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

// Records, with every message, whether the busy box and the progress bar
// were still on screen.
class TWatchingMessages : public TRecordingMessages {
public:
    explicit TWatchingMessages(TMainForm& form) : form_(form) {}
    struct TSeen {
        QString text;
        bool busyVisible;
        bool barVisible;
        int barValue;
    };
    std::vector<TSeen> seen;

    void showMessage(const QString& text) override
    {
        note(text);
        TRecordingMessages::showMessage(text);
    }
    TModalResult messageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            const QString& caption = QString()) override
    {
        note(text);
        return TRecordingMessages::messageDlg(text, type, buttons, caption);
    }

private:
    void note(const QString& text)
    {
        seen.push_back({text, form_.BusyForm()->isVisible(), form_.ProgressBar1->isVisible(),
                        form_.ProgressBar1->value()});
    }
    TMainForm& form_;
};

// The line (from 1) of the last character of `bytes`.
int LastLine(const QByteArray& bytes)
{
    return static_cast<int>(bytes.left(bytes.size() - 1).count('\n')) + 1;
}

struct TMalformed {
    const char* name;
    QByteArray bytes;
    int line;             // where the parser stops
    const char* sweTail;  // the message ends with these
    const char* engTail;
    QByteArray fragment;  // file text that must not appear in the message
};

std::vector<TMalformed> MalformedFiles()
{
    const QByteArray real = RealFileBytes(kV30);
    std::vector<TMalformed> out;
    // Cut inside a start tag in the middle of the file.
    {
        const qsizetype at = real.indexOf("<ProductKey>", real.size() / 2);
        const QByteArray cut = real.left(at + 2);
        out.push_back({"cut_in_tag.hpr", cut, LastLine(cut), "filen är troligen avkortad.",
                       "the file is probably cut short.", cut.mid(cut.lastIndexOf('\n') + 1).trimmed()});
    }
    // Cut after a complete element: open elements are left without end tags.
    {
        const qsizetype at = real.indexOf("</StemKey>", real.size() / 2) + int(sizeof "</StemKey>") - 1;
        const QByteArray cut = real.left(at);
        out.push_back({"cut_after_tag.hpr", cut, LastLine(cut), "filen är troligen avkortad.",
                       "the file is probably cut short.", cut.mid(cut.lastIndexOf('\n') + 1).trimmed()});
    }
    // A wrong end tag in the middle of a complete file.
    {
        QByteArray wrong = real;
        const qsizetype at = wrong.indexOf("</StemKey>", wrong.size() / 3);
        wrong.replace(at, int(sizeof "</StemKey>") - 1, "</StemKeX>");
        out.push_back({"wrong_end_tag.hpr", wrong, LastLine(wrong.left(at + 1)),
                       "sluttaggen hör inte till det öppna elementet; dess egen sluttagg väntades.",
                       "the end tag does not belong to the open element; its own end tag was expected.",
                       "StemKeX"});
    }
    // Plain text.
    const QByteArray text = "Det h\xc3\xa4r \xc3\xa4r ingen XML-fil.\r\n";
    out.push_back({"text.hpr", text, LastLine(text),
                   "en hpr-fil är ett XML-dokument med elementet HarvestedProduction.",
                   "an hpr file is an XML document with the element HarvestedProduction.", "ingen XML-fil"});
    return out;
}

} // namespace

class OpenMessages : public FrameFiles {};

TEST_F(OpenMessages, MalformedFileIsReportedByLineAndExpectationWithoutItsText)
{
    for (const bool swedish : {true, false}) {
        for (const TMalformed& bad : MalformedFiles()) {
            SCOPED_TRACE(std::string(bad.name) + (swedish ? " sv" : " en"));
            MainSwedish = swedish;
            messages.clear();
            const QString path = Write(QString::fromLatin1(bad.name), bad.bytes);
            OpenFileList = {path};
            MainWindow().FileOpen1Accept();
            ASSERT_EQ(messages.entries.size(), 1u);
            const QString text = messages.entries[0].text;
            const QString head = swedish ? QStringLiteral("Filen %1 kan inte öppnas: rad %2: ")
                                         : QStringLiteral("The file %1 cannot be opened: line %2: ");
            EXPECT_TRUE(text.startsWith(head.arg(path).arg(bad.line))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(swedish ? bad.sweTail : bad.engTail))) << text.toStdString();
            EXPECT_FALSE(text.contains(u'\n')) << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromUtf8(bad.fragment))) << text.toStdString();
            EXPECT_TRUE(AnalysisWindows().isEmpty());
        }
    }
}

TEST_F(OpenMessages, FolderNamedLikeAFileIsCalledAFolder)
{
    const QString folder = Data(QStringLiteral("x.hpr"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = Data(QStringLiteral("missing.hpr"));
    struct C {
        bool swedish;
        QString path;
        const char* reason;
    } cases[] = {
        {true, folder, "det är en mapp, ingen fil."},
        {false, folder, "it is a folder, not a file."},
        {true, missing, "filen finns inte."},
        {false, missing, "the file does not exist."},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.swedish ? " sv" : " en"));
        WriteSwedishSetting(c.swedish);
        messages.clear();
        // From the command line, as the program starts.
        form.reset();
        form = std::make_unique<TMainForm>(QStringList{c.path});
        form->show();
        Settle();
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts()[0].endsWith(QString::fromUtf8(c.reason))) << messages.texts()[0].toStdString();
        EXPECT_TRUE(messages.texts()[0].contains(c.path));
        // Among the files of an aggregate.
        messages.clear();
        OpenFileList = {c.path};
        MainWindow().FileOpen2Accept();
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_TRUE(messages.texts()[0].endsWith(QString::fromUtf8(c.reason))) << messages.texts()[0].toStdString();
        EXPECT_TRUE(AnalysisWindows().isEmpty());
    }
}

TEST_F(OpenMessages, AnEncodingThatCannotBeReadIsNamed)
{
    // Without the real file's byte-order mark, which would decide.
    QByteArray text = QString::fromUtf8(RealFileBytes(QStringLiteral("HPR_V0300_SampleB_020125_20210211.hpr")))
                                .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"KOI8-R\""),
                                         Qt::CaseInsensitive)
                                .toUtf8();
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    ASSERT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"KOI8-R\""));
    const QString path = Write(QStringLiteral("koi.hpr"), text);
    for (const bool swedish : {true, false}) {
        SCOPED_TRACE(swedish ? "sv" : "en");
        MainSwedish = swedish;
        const QString said = swedish ? QStringLiteral("filen anger teckenkodningen \"KOI8-R\", som programmet inte kan läsa")
                                     : QStringLiteral("the file declares the encoding \"KOI8-R\", which the program cannot read");
        for (const bool aggregate : {false, true}) {
            messages.clear();
            OpenFileList = {path};
            if (aggregate)
                MainWindow().FileOpen2Accept();
            else
                MainWindow().FileOpen1Accept();
            ASSERT_FALSE(messages.texts().isEmpty());
            EXPECT_TRUE(messages.texts()[0].contains(said)) << messages.texts()[0].toStdString();
            EXPECT_TRUE(messages.texts()[0].contains(path));
            EXPECT_TRUE(AnalysisWindows().isEmpty());
        }
    }
}

TEST_F(OpenMessages, NoMessageStandsOverTheBusyBoxOrAStaleProgressBar)
{
    const QByteArray real = RealFileBytes(kV30);
    const QString bad = Write(QStringLiteral("cut.hpr"), real.left(real.size() / 2));
    const QString stemless = Write(QStringLiteral("nostems.hpr"),
                                   "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"3.0\">"
                                   "<Machine/></HarvestedProduction>");
    const QString first = CopyReal(kV30, QStringLiteral("first.hpr"));
    const QString second = CopyReal(kV30, QStringLiteral("second.hpr"));

    struct C {
        const char* what;
        QStringList files;
        bool commandLine;
        bool aggregate;
        int messages;
        int windows;
    } cases[] = {
        {"command line, bad file", {bad}, true, false, 1, 0},
        {"one window each, bad then good", {bad, first}, false, false, 1, 1},
        {"aggregate, bad between good", {first, bad, second}, false, true, 1, 1},
        // The bad file, the file without stems, "No valid files.".
        {"aggregate, nothing accepted", {bad, stemless}, false, true, 3, 0},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.commandLine) {
            form.reset();
            form = std::make_unique<TMainForm>(c.files);
        }
        TWatchingMessages watch(MainWindow());
        TScopedMessages scoped(watch);
        // Whether the busy box was up at each step of the bar.
        QList<bool> busyAtSteps;
        MainWindow().ProgressBar1->reset();
        const QMetaObject::Connection link =
            QObject::connect(MainWindow().ProgressBar1, &QProgressBar::valueChanged,
                             [&](int) { busyAtSteps << MainWindow().BusyForm()->isVisible(); });
        if (c.commandLine) {
            MainWindow().show();
            Settle();
        } else {
            OpenFileList = c.files;
            if (c.aggregate)
                MainWindow().FileOpen2Accept();
            else
                MainWindow().FileOpen1Accept();
        }
        ASSERT_EQ(watch.seen.size(), static_cast<size_t>(c.messages));
        for (const auto& s : watch.seen) {
            SCOPED_TRACE(s.text.toStdString());
            EXPECT_FALSE(s.busyVisible);
            EXPECT_FALSE(s.barVisible);
            EXPECT_EQ(s.barValue, MainWindow().ProgressBar1->minimum() - 1); // reset
        }
        EXPECT_EQ(AnalysisWindows().size(), c.windows);
        if (c.aggregate && c.windows > 0) {
            // The busy box came back for the file after the message.
            ASSERT_EQ(busyAtSteps.size(), c.files.size());
            EXPECT_TRUE(busyAtSteps.last());
        }
        EXPECT_FALSE(MainWindow().BusyForm()->isVisible());
        EXPECT_FALSE(MainWindow().ProgressBar1->isVisible());
        QObject::disconnect(link);
        MainWindow().CloseAllExecute();
        Settle();
    }
}

TEST_F(OpenMessages, WindowOpenedAfterTheLanguageButtonOpensInTheNewLanguage)
{
    const QString path = CopyReal(kV30);
    auto felledCaption = [](TChildForm& w) {
        return w.PageControl1->tabText(w.PageControl1->indexOf(w.TabSheet49));
    };
    OpenFileList = {path};
    MainWindow().FileOpen1Accept();
    MainWindow().Action3->trigger(); // English
    MainWindow().FileOpen1Accept();
    MainWindow().Action3->trigger(); // Swedish again
    MainWindow().FileOpen1Accept();

    const auto windows = AnalysisWindows();
    ASSERT_EQ(windows.size(), 3);
    const bool expected[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows[i]->ChildSwedish, expected[i]);
        EXPECT_EQ(felledCaption(*windows[i]),
                  expected[i] ? QStringLiteral("Fällda stammar") : QStringLiteral("Felled stems"));
    }
    // The choice reaches the stored settings only when the main window closes.
    const QString ini = settingsDir.filePath(QStringLiteral("Silvanor/Stemlyx.ini"));
    EXPECT_FALSE(QSettings(ini, QSettings::IniFormat).contains(QStringLiteral("Language/Swedish")));
    MainWindow().Action3->trigger(); // English, and closed so
    MainWindow().close();
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Language/Swedish")).toString(),
              QStringLiteral("0"));

    // Without the button, a new window follows the stored setting.
    form.reset();
    ResetAppState();
    WriteSwedishSetting(false);
    form = std::make_unique<TMainForm>();
    OpenFileList = {path};
    MainWindow().FileOpen1Accept();
    ASSERT_EQ(AnalysisWindows().size(), 1);
    EXPECT_FALSE(AnalysisWindows()[0]->ChildSwedish);
}

namespace {

// An aggregate whose files the module processed is not completed: its stems
// of a species group the files do not define are named once, in the box and
// in the log, in both schema families.
TEST_F(OpenMessages, ProcessedAggregateNamesItsStemsWithoutASpeciesGroupDefinition)
{
    MainSwedish = false;
    WriteSwedishSetting(false);
    for (const char* family : {"3_0", "4_0"}) {
        SCOPED_TRACE(family);
        messages.clear();
        QByteArray bytes =
            Read(QStringLiteral(STEMLYX_TEST_DATA "/xylocalc_results_") + QLatin1String(family) + QStringLiteral(".hpr"));
        const qsizetype second = bytes.indexOf("<StemKey>1002</StemKey>");
        const qsizetype at = bytes.indexOf("<SpeciesGroupKey>1</SpeciesGroupKey>", second);
        ASSERT_GT(second, 0);
        ASSERT_GT(at, second);
        bytes.replace(at, int(sizeof "<SpeciesGroupKey>1</SpeciesGroupKey>") - 1, "<SpeciesGroupKey>99</SpeciesGroupKey>");
        // The module's files carry its name in theirs.
        const qsizetype before = AnalysisWindows().size();
        OpenFileList = {Write(QStringLiteral("aggregate_%1_Xylocalc.hpr").arg(QLatin1String(family)), bytes)};
        MainWindow().FileOpen2Accept();
        const QList<TChildForm*> windows = AnalysisWindows();
        ASSERT_EQ(windows.size(), before + 1);
        TChildForm* window = windows.back();
        const QString head = QStringLiteral("1 stems have a species group without a definition in the file and are in "
                                            "no species column:");
        EXPECT_EQ(messages.texts().filter(head).size(), 1) << messages.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(window->Memo6->lines().filter(head).size(), 1);
        EXPECT_EQ(window->Memo6->lines().filter(QStringLiteral("Stem1 (StemKey 1002)")).size(), 1);
        EXPECT_TRUE(window->Memo6->lines().filter(QStringLiteral("were not completed")).isEmpty());
    }
}

} // namespace
