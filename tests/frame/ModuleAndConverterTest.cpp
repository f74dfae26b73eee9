// The calculation module's runner and the pri conversion library, through
// their test doubles.
#include "FrameFiles.h"

#include "frame/FileOps.h"
#include "frame/PriConversion.h"

#include <QSettings>

using namespace stemlyx;
using namespace stemlyx::test;

// A run needs three things first: a runner double from InstallRunner, a settings file and an hpr
// file. RunXylocalc then hands back a TXylocalcOutcome, whose result, status and failure text are
// compared. Tagging the processed file is a separate call and needs no runner here.
class XylocalcRunner : public FrameFiles {
protected:
    // Leaves the store as a finished run would, so a test can start with a report already in
    // place.
    void StoreReport(const QString& status, const QString& error)
    {
        // QSettings writes its pending changes when it is destroyed, so the file is on disk once
        // this method returns.
        QSettings s(RunnerStorePath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Status"), status);
        s.setValue(QStringLiteral("Error"), error);
    }
};

TEST_F(XylocalcRunner, OutcomeOfEachRunnerBehaviour)
{
    using R = TXylocalcOutcome::Result;
    struct Case {
        const char* mode;
        R result;
        bool rewritten;
        const char* status;
        const char* failure; // Swedish
    };
    // The rows fix which sign wins. In "exit3" the runner reports "Klar: " and still ends with
    // code 3, so the result is ExitCode and the status is kept beside it. In "error" the failure
    // text is the runner's own message; the crash, exit code and missing status get texts about
    // the calculation module.
    const Case cases[] = {
        {"ok", R::Succeeded, true, "Bearbetad: ", ""},
        {"error", R::ReportedError, false, "Avbruten: ", "Felaktigt inställningsdokument"},
        {"crash", R::Crashed, false, "", "Beräkningsmodulen avbröts utan att bli klar."},
        {"exit3", R::ExitCode, false, "Klar: ", "Beräkningsmodulen avslutades med felkod 3."},
        {"nostatus", R::NoStatus, false, "", "Beräkningsmodulen lämnade ingen status."},
    };
    InstallRunner(QStringLiteral("ok"));
    // The runner is installed once; the content of this settings file picks its behaviour in each
    // pass.
    const QString settings = programDir.filePath(QStringLiteral("mode.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.mode);
        // Closed before the run, since QFile buffers the write and the runner is to find the whole
        // mode word in the file.
        f.close();
        // Copied afresh in each pass, so the file rewritten by "ok" is not the starting point of
        // the next row.
        const QString hpr = CopyReal(kV30, QStringLiteral("run.hpr"));
        const QByteArray before = Read(hpr);
        const TXylocalcOutcome out = RunXylocalc(settings, hpr);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.ok(), c.result == R::Succeeded);
        EXPECT_EQ(out.status, QString::fromUtf8(c.status));
        EXPECT_EQ(out.failureText(true), QString::fromUtf8(c.failure));
        EXPECT_EQ(Read(hpr) != before, c.rewritten);
        EXPECT_EQ(Listing(dataDir.path()), QStringList{QStringLiteral("run.hpr")}); // nothing renamed by the run
    }
}

TEST_F(XylocalcRunner, AReportOfAnEarlierRunDoesNotCount)
{
    InstallRunner(QStringLiteral("nostatus"));
    // "Bearbetad: " is the status a successful run leaves. If the old store were read as the
    // answer of this run, the outcome would carry that status instead of NoStatus.
    StoreReport(QStringLiteral("Bearbetad: "), QString());
    const QString hpr = CopyReal(kV30);
    const TXylocalcOutcome out =
        RunXylocalc(programDir.filePath(QStringLiteral("Silvanor_default_Redurori_191017.xml")), hpr);
    EXPECT_EQ(out.result, TXylocalcOutcome::Result::NoStatus);
    EXPECT_TRUE(out.status.isEmpty());
}

TEST_F(XylocalcRunner, PathsReachTheRunnerAsTheyAreWithoutAShell)
{
    InstallRunner(QStringLiteral("ok"));
    // The name holds spaces, both kinds of quotes and three commands, one after a semicolon, one
    // in $( ) and one in backticks. Each would create a file of its own, so a failure shows which
    // form was interpreted.
    const QString hpr = CopyReal(kV30, QStringLiteral("-x a 'b' \"c\"; touch pwned $(touch pwned2) `touch pwned3`.hpr"));
    const QString settings = programDir.filePath(QStringLiteral("Silvanor_default_Redurori_191017.xml"));
    EXPECT_TRUE(RunXylocalc(settings, hpr).ok());
    const auto calls = RunnerCalls();
    ASSERT_EQ(calls.size(), 1);
    // The recorded call has exactly two arguments, settings first; a split at the spaces would
    // give more.
    EXPECT_EQ(calls[0], (QStringList{settings, hpr}));
    // touch with a relative name writes to the working directory of the process, so each folder
    // the run could have used for that is searched.
    for (const QString& folder : {dataDir.path(), programDir.path(), programDir.filePath(QStringLiteral("Xylocalc"))})
        for (const char* name : {"pwned", "pwned2", "pwned3"})
            EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(name))) << name;
}

TEST_F(XylocalcRunner, RunnerIsFoundUnderEitherNameAndOnlyWhenExecutable)
{
    EXPECT_TRUE(XylocalcRunnerPath().isEmpty());
    EXPECT_EQ(RunXylocalc(QStringLiteral("s.xml"), CopyReal(kV30)).result, TXylocalcOutcome::Result::RunnerMissing);
    // The expected path is given even while no runner exists, and it is the name without .exe.
    EXPECT_EQ(XylocalcRunnerExpectedPath(), programDir.path() + QStringLiteral("/Xylocalc/WinFormRunXylocalc_FrameWork_4_8"));

    InstallRunner(QStringLiteral("ok"), QStringLiteral("WinFormRunXylocalc_FrameWork_4_8.exe"));
    EXPECT_EQ(XylocalcRunnerPath(), programDir.filePath(QStringLiteral("Xylocalc/WinFormRunXylocalc_FrameWork_4_8.exe")));
    // Installed after the .exe, the plain name is the one returned.
    InstallRunner(QStringLiteral("ok"));
    EXPECT_EQ(XylocalcRunnerPath(), programDir.filePath(QStringLiteral("Xylocalc/WinFormRunXylocalc_FrameWork_4_8")));

    // A file that may not be run does not count.
    for (const char* name : {"WinFormRunXylocalc_FrameWork_4_8", "WinFormRunXylocalc_FrameWork_4_8.exe"})
        QFile::setPermissions(programDir.filePath(QStringLiteral("Xylocalc/") + QLatin1String(name)),
                              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(XylocalcRunnerPath().isEmpty());
}

TEST_F(XylocalcRunner, ProcessedTagNeverReplacesAFile)
{
    const QString hpr = Write(QStringLiteral("a.hpr"), "new");
    const QString tagged = Write(QStringLiteral("a_Xylocalc.hpr"), "old");
    QString why;
    // The taken name makes the call hand back the untagged path and fill in the reason; a caller
    // can go on with the returned path in both cases.
    EXPECT_EQ(TagXylocalcProcessed(hpr, &why), hpr);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(Read(tagged), QByteArray("old"));
    QFile::remove(tagged);
    EXPECT_EQ(TagXylocalcProcessed(hpr), tagged);
    EXPECT_EQ(Read(tagged), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(hpr));
}

// Conversion and tagging are two steps: ConvertPri2Hpr writes the hpr beside the pri file, and
// TagConvertedHpr renames it afterwards.
class PriLibrary : public FrameFiles {};

TEST_F(PriLibrary, WithoutTheLibraryEveryConversionFailsInTheCurrentLanguage)
{
    const QString pri = Write(QStringLiteral("stand.pri"), RealFileBytes(kV30));
    struct Case {
        bool swedish;
        const char* text;
    };
    const Case cases[] = {
        {true, "Konverteringsbiblioteket libStanForDConvert.so saknas i programmets mapp; pri-filer kan inte konverteras."},
        {false, "The conversion library libStanForDConvert.so is missing from the program folder; pri files cannot be "
                "converted."},
    };
    for (const Case& c : cases) {
        // The text follows the language at the time of the call, so the same failure is worded
        // anew for each row.
        MainSwedish = c.swedish;
        QString error;
        EXPECT_FALSE(ConvertPri2Hpr(pri, error));
        EXPECT_EQ(error, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(Listing(dataDir.path()), QStringList{QStringLiteral("stand.pri")});

    // A file of that name that is no library.
    QFile::copy(Data(QStringLiteral("stand.pri")), programDir.filePath(QStringLiteral("libStanForDConvert.so")));
    // The loop above ended in English. The second failure also shows that the library is looked
    // for again at each call: the text is now about loading, not about a missing file.
    MainSwedish = true;
    QString error;
    EXPECT_FALSE(ConvertPri2Hpr(pri, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Konverteringsbiblioteket libStanForDConvert.so kunde inte laddas: ")))
        << error.toStdString();
}

TEST_F(PriLibrary, LibraryWritesTheHprBesideThePriOrReportsWhy)
{
    InstallConverter();
    const QString pri = Write(QStringLiteral("stand.pri"), RealFileBytes(kV30));
    QString error;
    ASSERT_TRUE(ConvertPri2Hpr(pri, error)) << error.toStdString();
    EXPECT_EQ(ConvertedHprPath(pri), Data(QStringLiteral("stand.hpr")));
    EXPECT_EQ(Read(Data(QStringLiteral("stand.hpr"))), RealFileBytes(kV30));

    // The double takes the rest of the first line after "FAIL:" as its error, so "rest" on the
    // second line must not show up in the message.
    const QString bad = Write(QStringLiteral("bad.pri"), "FAIL:Unknown variable 301\nrest");
    EXPECT_FALSE(ConvertPri2Hpr(bad, error));
    EXPECT_EQ(error, QStringLiteral("Unknown variable 301"));
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("bad.hpr"))));
}

TEST_F(PriLibrary, ConvertedFileIsTaggedReplacingOnlyWhenAsked)
{
    const QString pri = Write(QStringLiteral("s.pri"), "pri");
    Write(QStringLiteral("s.hpr"), "new");
    Write(QStringLiteral("s_konverterad.hpr"), "old");
    // Kept: the new file keeps the plain name.
    EXPECT_EQ(TagConvertedHpr(pri, false), Data(QStringLiteral("s.hpr")));
    EXPECT_EQ(Read(Data(QStringLiteral("s_konverterad.hpr"))), QByteArray("old"));
    // Replaced in one step.
    EXPECT_EQ(TagConvertedHpr(pri, true), Data(QStringLiteral("s_konverterad.hpr")));
    EXPECT_EQ(Read(Data(QStringLiteral("s_konverterad.hpr"))), QByteArray("new"));
    // The pri file stays and s.hpr is gone: it was moved over the old tagged file, not copied.
    EXPECT_EQ(Listing(dataDir.path()), (QStringList{QStringLiteral("s.pri"), QStringLiteral("s_konverterad.hpr")}));
}
