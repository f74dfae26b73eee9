// The folder sorter: identity read with the XML parser, sanitised folder
// names, and whole passes over folders of real files.
#include "FrameFiles.h"

#include "frame/FolderSorter.h"
#include "frame/HprLoading.h"
#include "frame/SplashScreen.h"

#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

// A real file with one text replaced (the first occurrence).
QByteArray Changed(const QString& name, const QString& from, const QString& to)
{
    QString text = QString::fromUtf8(RealFileBytes(name));
    const qsizetype at = text.indexOf(from);
    // An EXPECT, since gtest's ASSERT macros need a function that returns void. A sample without
    // the text fails here, so a case can't pass on bytes that were left as they were.
    EXPECT_GE(at, 0) << from.toStdString();
    text.replace(at, from.size(), to);
    return text.toUtf8();
}

QByteArray WithoutStems(const QString& name)
{
    QString text = QString::fromUtf8(RealFileBytes(name));
    // The lazy match ends at each stem's own closing tag, so what lies between two stems stays.
    // The dot has to match line breaks too, because a stem element spans several lines. What
    // remains is a whole, closed document with its machine and object data, as a file without
    // stems has to be.
    text.remove(QRegularExpression(QStringLiteral("<Stem>.*?</Stem>\\s*"),
                                   QRegularExpression::DotMatchesEverythingOption));
    return text.toUtf8();
}

// A real file whose Machine is followed by a second one: the first keeps
// its stems only when firstStems, the second (object key 99) only when
// secondStems.
QByteArray TwoMachines(const QString& name, bool firstStems, bool secondStems)
{
    const QString text = QString::fromUtf8(RealFileBytes(name));
    const qsizetype begin = text.indexOf(QLatin1String("<Machine "));
    // 10 is the length of "</Machine>", so end lies just behind the closing tag and mid(begin, end
    // - begin) is the whole element.
    const qsizetype end = text.indexOf(QLatin1String("</Machine>")) + 10;
    EXPECT_GT(begin, 0);
    const QString machine = text.mid(begin, end - begin);
    QString bare = machine;
    bare.remove(QRegularExpression(QStringLiteral("<Stem>.*?</Stem>\\s*"), QRegularExpression::DotMatchesEverythingOption));
    QString second = secondStems ? machine : bare;
    // Every object key in the second machine becomes 99, while the first keeps its own. A reader
    // that took its identity from the last machine, or from the one holding the stems, would then
    // give 99 where the tests expect 23.
    second.replace(QRegularExpression(QStringLiteral("<ObjectKey>\\d+<")), QStringLiteral("<ObjectKey>99<"));
    // Both machines stand side by side under the one root element: the text before the first, the
    // first, the second, then the rest of the file with the root's closing tag.
    return (text.left(begin) + (firstStems ? machine : bare) + second + text.mid(end)).toUtf8();
}

} // namespace

// Fixture for passes of the sorter. Its input lies in the subfolder "sort" of the data folder, not
// in the data folder itself, so a file moved out of the chosen folder still shows up in a listing
// of dataDir.
class FolderSorter : public FrameFiles {
protected:
    QString Sorted(const QString& name) const { return dataDir.filePath(QStringLiteral("sort/") + name); }
    QString Put(const QString& name, const QByteArray& bytes) { return Write(QStringLiteral("sort/") + name, bytes); }
    // Queues the answer to the folder dialog before triggering the action, because the action asks
    // for the folder as it runs; without a queued answer the dialog counts as cancelled. The tests
    // look at the files straight after this call, so they rely on the pass having ended when
    // trigger() returns.
    void Sort()
    {
        messages.folderAnswers = {dataDir.filePath(QStringLiteral("sort"))};
        MainWindow().Action4->trigger();
    }
};

TEST_F(FolderSorter, IdentityIsReadWithTheXmlParser)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readable;
        int stems; // counted up to the first
        // Tells a key that could not be parsed from one that is really 0. With "23a" the file is
        // still readable and has its stem, but keyRead is false and key stays 0.
        bool keyRead;
        quint64 key;
        const char* contract;
        const char* date;
    };
    const QString stem = QStringLiteral("<Stem>");
    const Case cases[] = {
        {"v21", RealFileBytes(kV21), true, 1, true, 88, "86", "2017-03-09"},
        {"v30", RealFileBytes(kV30), true, 1, true, 23, "", "2021-01-21"},
        {"v33", RealFileBytes(kV33), true, 1, true, 57, "N-xxxx", "2020-02-10"},
        {"no stems", WithoutStems(kV30), true, 0, true, 23, "", "2021-01-21"},
        {"long key and escaped contract",
         Changed(kV21, QStringLiteral("<ObjectKey>88<"), QStringLiteral("<ObjectKey>12345678901<"))
             .replace("ContractCategory=\"\">86<", "ContractCategory=\"\">A&amp;B/../c<"),
         true, 1, true, 12345678901ULL, "A&B/../c", "2017-03-09"},
        {"key no number", Changed(kV30, QStringLiteral("<ObjectKey>23<"), QStringLiteral("<ObjectKey>23a<")), true, 1,
         false, 0, "", "2021-01-21"},
        {"cut inside the machine", RealFileBytes(kV30).left(20000), false, 0, false, 0, "", ""},
        {"other root", "<?xml version=\"1.0\"?><Other><Machine><Stem/></Machine></Other>", false, 0, false, 0, "", ""},
        {"no machine", "<HarvestedProduction version=\"3.0\"/>", false, 0, false, 0, "", ""},
        // The stems of a later machine count; the identity stays the first's.
        {"stems in the second machine only", TwoMachines(kV30, false, true), true, 1, true, 23, "", "2021-01-21"},
        {"stems in the first machine only", TwoMachines(kV30, true, false), true, 1, true, 23, "", "2021-01-21"},
        {"no stems in two machines", TwoMachines(kV30, false, false), true, 0, true, 23, "", "2021-01-21"},
        {"prefixed stem in a later machine",
         WithoutStems(kV30).replace("</Machine>", "</Machine><h:Machine xmlns:h=\"urn:example:hpr\"><h:Stem/></h:Machine>"),
         true, 1, true, 23, "", "2021-01-21"},
        // Without a stem, only a whole file is readable.
        {"cut short after a machine without stems",
         WithoutStems(kV30).left(WithoutStems(kV30).indexOf("</Machine>") + 10), false, 0, false, 0, "", ""},
        {"cut short in a second machine", TwoMachines(kV30, false, true).left(TwoMachines(kV30, false, false).indexOf("</Machine>") + 400),
         false, 0, false, 0, "", ""},
        {"text after the root", WithoutStems(kV30) + "<Machine/>", false, 0, false, 0, "", ""},
        // Windows-1252 bytes in a file that says it is UTF-8 read as the
        // documents read them.
        {"Windows-1252 contract", RealFileBytes(kV33).replace("N-xxxx", "Bj\xF6rk"), true, 1, true, 57,
         "Bj\xC3\xB6rk", "2020-02-10"},
        {"Windows-1252 comment before the root",
         RealFileBytes(kV30).replace("<HarvestedProduction ", "<!-- \xF6 --><HarvestedProduction "), true, 1, true, 23,
         "", "2021-01-21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same id.hpr, so nothing but the bytes differs between the
        // cases.
        const THprIdentity id = ReadHprIdentity(Write(QStringLiteral("id.hpr"), c.bytes));
        EXPECT_EQ(id.readable, c.readable) << id.problem.toStdString();
        // A refused file must say why. Its other fields are not compared, so the zeros and empty
        // texts in those rows are only fillers.
        if (!c.readable) {
            EXPECT_FALSE(id.problem.isEmpty());
            continue;
        }
        EXPECT_EQ(id.stems, c.stems);
        EXPECT_EQ(id.keyRead, c.keyRead);
        EXPECT_EQ(id.objectKey, c.key);
        // The contract is compared as read, with entities resolved but nothing stripped:
        // "A&amp;B/../c" gives "A&B/../c". Removing the characters unfit for a folder is the work
        // of ObjectFolderName, not of the reader.
        EXPECT_EQ(id.contract, QString::fromUtf8(c.contract));
        EXPECT_EQ(id.startDate, QString::fromUtf8(c.date));
    }
}

TEST_F(FolderSorter, IdentityIsReadAsTheFileDeclaresItself)
{
    // The real file with another declaration and contract.
    auto declared = [](const QByteArray& declaration, const QByteArray& contract) {
        // The contract goes in as raw bytes in the encoding the new declaration names. The euro
        // sign, for example, is byte 80 in windows-1252 but A4 in ISO-8859-15, and both must come
        // out as the same UTF-8 text, E2 82 AC.
        QByteArray text = RealFileBytes(kV33).replace("N-xxxx", contract);
        // The first "?>" ends the sample's own declaration; the +2 skips it, so the new
        // declaration is the only one and stands at the very start, where XML requires it.
        return declaration + text.mid(text.indexOf("?>") + 2);
    };
    // White space is allowed between the attributes of the declaration, so this is still valid
    // XML, but the encoding is named only some 70,000 bytes into the file. A reader that judged by
    // a short first block would miss it.
    const QByteArray padded = "<?xml version=\"1.0\"" + QByteArray(70000, ' ') + "encoding=\"ISO-8859-1\"?>";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* contract; // null: refused, naming the encoding
    } cases[] = {
        {"windows-1252", declared("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "BJ\xD8RK FU\x80RU"),
         "BJ\xC3\x98RK FU\xE2\x82\xACRU"},
        {"ISO-8859-15", declared("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "BJ\xD8RK FU\xA4RU"),
         "BJ\xC3\x98RK FU\xE2\x82\xACRU"},
        {"ISO-8859-1", declared("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Bj\xF6rk-7"), "Bj\xC3\xB6rk-7"},
        {"Latin-1 declaration past the first read", declared(padded, "Bj\xF6rk-7"), "Bj\xC3\xB6rk-7"},
        {"UTF-8 declaration past the first read, a stray byte",
         declared("<?xml version=\"1.0\"" + QByteArray(70000, ' ') + "encoding=\"UTF-8\"?>", "Bj\xF6rk-7"),
         "Bj\xC3\xB6rk-7"},
        {"unknown", declared("<?xml version=\"1.0\" encoding=\"KOI8-R\"?>", "Bj\xF6rk-7"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("id.hpr"), c.bytes);
        const THprIdentity id = ReadHprIdentity(path);
        float version = 0;
        QString reason;
        // The same file goes through the sorter's identity reader and the loader of the window, so
        // the two can't drift apart in how they decode a contract.
        const bool loaded = LoadHprFile(path, version, reason);
        // An encoding that is not supported has to be refused by both readers, with its name in
        // the message, rather than decoded as something else into a wrong contract.
        if (!c.contract) {
            EXPECT_FALSE(id.readable);
            EXPECT_TRUE(id.problem.contains(QStringLiteral("\"KOI8-R\""))) << id.problem.toStdString();
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(reason.contains(QStringLiteral("\"KOI8-R\""))) << reason.toStdString();
            continue;
        }
        EXPECT_TRUE(id.readable) << id.problem.toStdString();
        EXPECT_EQ(id.contract, QString::fromUtf8(c.contract));
        // The window's file table reads the same.
        ASSERT_TRUE(loaded) << reason.toStdString();
        // The row is built with the version filled in by the load above, so the load has to come
        // first. Value 5, counted from 0, is the contract column.
        EXPECT_EQ(FileTableRow(path, version).value(5), QString::fromUtf8(c.contract));
    }
}

TEST_F(FolderSorter, FolderNamesKeepOnlyLettersDigitsDashAndUnderscore)
{
    struct Case {
        const char* contract;
        const char* date;
        quint64 key;
        const char* folder;
    };
    // The name is "VO", the contract, the date and the key, joined by underscores. Dots and
    // slashes drop out, so "../x" leaves "x" and can't climb out of the folder. A part with
    // nothing left still keeps its underscore: the date ".." gives "VOetcpasswd__1". Letters
    // outside ASCII stay, and the last key, the largest 64-bit unsigned value, would go wrong in a
    // signed number.
    const Case cases[] = {
        {"12345", "2019-10-17", 4711, "VO12345_2019-10-17_4711"},
        {"", "2021-01-21", 23, "VO_2021-01-21_23"},
        {"../x", "2017-03-09", 88, "VOx_2017-03-09_88"},
        {"../../../etc/passwd", "..", 1, "VOetcpasswd__1"},
        {"a/b\\c d:e*f?", "2020/02/10", 7, "VOabcdef_20200210_7"},
        {"Åsa_Ö-1", "2020-02-10", 18446744073709551615ULL, "VOÅsa_Ö-1_2020-02-10_18446744073709551615"},
    };
    const QString base = dataDir.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contract);
        THprIdentity id;
        id.contract = QString::fromUtf8(c.contract);
        id.startDate = QString::fromUtf8(c.date);
        id.objectKey = c.key;
        const QString folder = ObjectFolderName(id);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder));
        EXPECT_TRUE(IsInsideFolder(base + QLatin1Char('/') + folder, base));
    }
    EXPECT_FALSE(IsInsideFolder(base + QStringLiteral("/../x"), base));
    // The folder itself does not count as lying inside itself.
    EXPECT_FALSE(IsInsideFolder(base + QStringLiteral("/."), base));
    EXPECT_FALSE(IsInsideFolder(base + QStringLiteral("x/y"), base)); // a sibling whose name begins alike
    EXPECT_TRUE(IsInsideFolder(QStringLiteral("sub/y"), base));
}

TEST_F(FolderSorter, SortsRealFilesIntoObjectFoldersAndRemovesEmptyOnes)
{
    // The converter is needed for the two pri files and the runner for the calculation; without
    // either of them the pass takes the other ways tested further down.
    InstallConverter();
    InstallRunner(QStringLiteral("ok"));
    Put(kV21, RealFileBytes(kV21));
    Put(kV30, RealFileBytes(kV30));
    Put(kV33, RealFileBytes(kV33));
    Put(QStringLiteral("empty.hpr"), WithoutStems(kV30));
    // The contract "../x" would point above the chosen folder if it were used as it stands; the
    // file is expected in "VOx_2017-03-09_88".
    Put(QStringLiteral("contract.hpr"),
        Changed(kV21, QStringLiteral("ContractCategory=\"\">86<"), QStringLiteral("ContractCategory=\"\">../x<")));
    Put(QStringLiteral("stand.pri"), Changed(kV30, QStringLiteral("<ObjectKey>23<"), QStringLiteral("<ObjectKey>4711<")));
    Put(QStringLiteral("emptyrun.pri"), WithoutStems(kV33));
    // The suffix _Xylocalc marks a file as already processed: it is moved to its object folder but
    // not run again. The key 58 gives it a folder apart from that of the unchanged sample, 57.
    Put(QStringLiteral("done_Xylocalc.hpr"),
        Changed(kV33, QStringLiteral("<ObjectKey>57<"), QStringLiteral("<ObjectKey>58<")));
    const QByteArray broken = RealFileBytes(kV30).left(20000);
    Put(QStringLiteral("broken.hpr"), broken);
    Put(QStringLiteral("notes.txt"), "notes");
    Sort();

    EXPECT_EQ(messages.entries.front().kind, TRecordingMessages::Kind::Folder);
    EXPECT_EQ(messages.entries.front().text, QStringLiteral("Välj katalog för sortering av pri/hpr"));
    // The two are empty.hpr and emptyrun.pri. The broken file has no stem either but can't be read
    // to its end, so it is not counted as empty.
    EXPECT_EQ(messages.lastText(), QStringLiteral("Klar! 2 tomma filer borttagna"));
    EXPECT_EQ(Listing(dataDir.filePath(QStringLiteral("sort"))),
              (QStringList{
                  "VO86_2017-03-09_88/HPR_V0201_SampleA_0310_20170309_Xylocalc.hpr",
                  "VON-xxxx_2020-02-10_57/HPR_V0303_SampleA_031900_20200320_MTPS_Xylocalc.hpr",
                  "VON-xxxx_2020-02-10_58/done_Xylocalc.hpr",
                  "VO_2021-01-21_23/HPR_V0300_SampleB_020125_20210211_Xylocalc.hpr",
                  "VO_2021-01-21_4711/stand.pri",
                  "VO_2021-01-21_4711/stand_konverterad_Xylocalc.hpr",
                  "VOx_2017-03-09_88/contract_Xylocalc.hpr",
                  "broken.hpr",
                  "notes.txt",
              }));
    // Nothing left the chosen folder.
    for (const QString& f : Listing(dataDir.path()))
        EXPECT_TRUE(f.startsWith(QLatin1String("sort/"))) << f.toStdString();
    EXPECT_EQ(Read(Sorted(QStringLiteral("broken.hpr"))), broken);
    // The module ran once per moved file not yet processed.
    const auto calls = RunnerCalls();
    // The five are the three samples, contract.hpr and the hpr converted from stand.pri. The done_
    // file is skipped, the empty ones are deleted and the broken one is not moved.
    EXPECT_EQ(calls.size(), 5);
    const QString settings = programDir.filePath(QStringLiteral("Xylocalc/Silvanor_default_Redurori_240505.xml"));
    for (const QStringList& call : calls) {
        EXPECT_EQ(call.value(0), settings);
        EXPECT_FALSE(call.value(1).contains(QLatin1String("done_")));
    }
    EXPECT_FALSE(MainWindow().BusyForm()->isVisible());
}

TEST_F(FolderSorter, DeletesOnlyWholeFilesWithoutAStemInAnyMachine)
{
    InstallRunner(QStringLiteral("ok"));
    // Ends right behind the first machine, so no stem has been seen but the root is still open.
    // More machines could have followed, which is why such a file must stay.
    const QByteArray cut = WithoutStems(kV30).left(WithoutStems(kV30).indexOf("</Machine>") + 10);
    Put(QStringLiteral("later.hpr"), TwoMachines(kV30, false, true));
    Put(QStringLiteral("none.hpr"), TwoMachines(kV30, false, false));
    Put(QStringLiteral("cut.hpr"), cut);
    Sort();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Klar! 1 tomma filer borttagna"));
    // later.hpr goes to the folder of key 23, the first machine's, although its stems are in the
    // machine with key 99.
    EXPECT_EQ(Listing(dataDir.filePath(QStringLiteral("sort"))),
              (QStringList{"VO_2021-01-21_23/later_Xylocalc.hpr", "cut.hpr"}));
    EXPECT_EQ(Read(Sorted(QStringLiteral("cut.hpr"))), cut);
    EXPECT_EQ(Read(Sorted(QStringLiteral("VO_2021-01-21_23/later_Xylocalc.hpr"))).count("<Stem>"),
              RealFileBytes(kV30).count("<Stem>"));
}

TEST_F(FolderSorter, WithoutTheRunnerThePassEndsAfterTheFirstMove)
{
    Put(QStringLiteral("a.hpr"), RealFileBytes(kV30));
    Put(QStringLiteral("b.hpr"), RealFileBytes(kV33));
    Sort();
    // The whole list is compared: the missing runner is the only message, and no "Klar!" follows
    // it. The folder question is recorded in entries but is not among texts().
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("\"..Xylocalc\\WinFormRunXylocalc_FrameWork_4_8.exe\" is missing!")});
    // a.hpr was moved before the runner was found missing, so it lies in its folder without the
    // suffix; b.hpr was not reached.
    EXPECT_EQ(Listing(dataDir.filePath(QStringLiteral("sort"))),
              (QStringList{"VO_2021-01-21_23/a.hpr", "b.hpr"}));
    EXPECT_FALSE(MainWindow().BusyForm()->isVisible());
}

TEST_F(FolderSorter, FailedModuleRunsAreReportedAndKeepTheName)
{
    InstallRunner(QStringLiteral("crash"));
    // Switches the messages to English, hence "Done!" below where the other tests expect "Klar!".
    MainSwedish = false;
    Put(QStringLiteral("a.hpr"), RealFileBytes(kV30));
    Sort();
    // The move stands even though the run failed, but the suffix is given only after a run that
    // succeeded, so the name doesn't claim that the file was processed.
    EXPECT_EQ(Listing(dataDir.filePath(QStringLiteral("sort"))), QStringList{"VO_2021-01-21_23/a.hpr"});
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Done!\r\n\r\nProcessing with Xylocalc failed for:\r\na.hpr: The calculation module stopped "
                             "before it had finished."));
}

TEST_F(FolderSorter, WhatCannotBeSortedStaysWhereItIs)
{
    InstallRunner(QStringLiteral("ok"));
    // The object folder's name is taken by a file; a pri that fails to
    // convert (no library).
    Put(QStringLiteral("a.hpr"), RealFileBytes(kV30));
    // Exactly the name a.hpr needs for its object folder, here held by a plain file, so the folder
    // can't be made.
    Put(QStringLiteral("VO_2021-01-21_23"), "a file");
    Put(QStringLiteral("b.pri"), RealFileBytes(kV30));
    // Lists the whole data folder, not just "sort", so a file that landed beside it would show as
    // well.
    const QStringList before = Listing(dataDir.path());
    Sort();
    EXPECT_EQ(Listing(dataDir.path()), before);
    EXPECT_EQ(messages.texts().value(0),
              QStringLiteral("Misslyckad konvertering av pri-fil. Konverteringsbiblioteket libStanForDConvert.so saknas i "
                             "programmets mapp; pri-filer kan inte konverteras."));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Klar!"));
    // The runner is installed, yet it is not called: the module runs only for files that were
    // moved.
    EXPECT_TRUE(RunnerCalls().isEmpty());

    // An object folder that is a link to elsewhere is not followed.
    QTemporaryDir outside;
    QFile::remove(Sorted(QStringLiteral("VO_2021-01-21_23")));
    ASSERT_TRUE(QFile::link(outside.path(), Sorted(QStringLiteral("VO_2021-01-21_23"))));
    // The path's text lies below "sort", but the link leads to another place. The check has to
    // follow links, or files would be moved out of the chosen folder.
    EXPECT_FALSE(IsInsideFolder(Sorted(QStringLiteral("VO_2021-01-21_23")), dataDir.filePath(QStringLiteral("sort"))));
    Sort();
    EXPECT_TRUE(QFileInfo::exists(Sorted(QStringLiteral("a.hpr"))));
    EXPECT_TRUE(Listing(outside.path()).isEmpty());

    // Cancelling the folder dialog does nothing.
    messages.clear();
    const QStringList now = Listing(dataDir.path());
    // Triggered directly and not through Sort(), which would queue an answer; with none queued the
    // dialog returns as cancelled. The one entry expected below is the folder question itself, so
    // not even "Klar!" is shown.
    MainWindow().Action4->trigger();
    EXPECT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(Listing(dataDir.path()), now);
}
