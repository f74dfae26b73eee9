/*
 * Runs a separate calculation program over one file and turns the way it ended into a result with
 * a text for the user. RunXylocalc finds the program, clears the old report in the per-user store,
 * waits for the process and then reads the report back. The clearing must come before the start
 * and the reading after the end, as the store is the channel through which the program answers.
 * The settings editor is looked up the same way but left running on its own.
 */
#include "frame/XylocalcRunner.h"

#include "frame/FileOps.h"
#include "widgets/AppState.h"
#include "widgets/Platform.h"
#include "widgets/UserSettings.h"

#include <QFileInfo>
#include <QProcess>

namespace stemlyx {

namespace {

// The program file of a name in a folder: the plain name, else with ".exe".
QString executableIn(const QString& folder, const char* name)
{
    // The folder must end in a separator, because the name is simply appended to it. The plain
    // name wins when both files exist.
    for (const QString& candidate : {QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral(".exe")}) {
        const QFileInfo fi(folder + candidate);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return QString();
}

QString runnerFolder()
{
    return ProgramFolder() + QStringLiteral("Xylocalc/");
}

void writeReport(const QString& status, const QString& error)
{
    TUserSettings store(QString::fromLatin1(kRunnerStore));
    store.writeString(QString(), QStringLiteral("Status"), status);
    store.writeString(QString(), QStringLiteral("Error"), error);
    // Flushed here so the cleared values are in place before the other process starts and writes
    // its own.
    store.flush();
}

} // namespace

QString XylocalcRunnerPath()
{
    return executableIn(runnerFolder(), kRunnerName);
}

QString XylocalcRunnerExpectedPath()
{
    return runnerFolder() + QString::fromLatin1(kRunnerName);
}

QString XylocalcRunnerMissingText()
{
    return QStringLiteral("\"..Xylocalc\\WinFormRunXylocalc_FrameWork_4_8.exe\" is missing!");
}

QString TXylocalcOutcome::failureText() const
{
    return failureText(MainSwedish);
}

QString TXylocalcOutcome::failureText(bool swedish) const
{
    // The switch has no default; an enum value without a case ends at the empty text below, which
    // reads like success.
    switch (result) {
    case Result::Succeeded:
        return QString();
    case Result::RunnerMissing:
        return XylocalcRunnerMissingText();
    case Result::NotStarted:
        return SelLang(swedish, QStringLiteral("Beräkningsmodulen kunde inte startas: "),
                       QStringLiteral("The calculation module could not be started: ")) +
               detail;
    case Result::Crashed:
        return SelLang(swedish, QStringLiteral("Beräkningsmodulen avbröts utan att bli klar."),
                       QStringLiteral("The calculation module stopped before it had finished."));
    case Result::ExitCode:
        return SelLang(swedish, QStringLiteral("Beräkningsmodulen avslutades med felkod "),
                       QStringLiteral("The calculation module ended with exit code ")) +
               QString::number(exitCode) + QStringLiteral(".");
    case Result::NoStatus:
        return SelLang(swedish, QStringLiteral("Beräkningsmodulen lämnade ingen status."),
                       QStringLiteral("The calculation module reported no status."));
    case Result::ReportedError:
        return error;
    }
    return QString();
}

TXylocalcOutcome RunXylocalc(const QString& settingsDocument, const QString& hprFile)
{
    TXylocalcOutcome outcome;
    const QString runner = XylocalcRunnerPath();
    if (runner.isEmpty()) {
        outcome.result = TXylocalcOutcome::Result::RunnerMissing;
        return outcome;
    }
    // A report left by an earlier run must not count for this one.
    writeReport(QString(), QString());

    QProcess process;
    process.setProgram(runner);
    // Both paths are made absolute because the process runs in the runner's folder, where a
    // relative path such as "a.hpr" would point to another place.
    process.setArguments({QFileInfo(settingsDocument).absoluteFilePath(), QFileInfo(hprFile).absoluteFilePath()});
    process.setWorkingDirectory(QFileInfo(runner).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    // Output goes to the null device, so no pipe has to be drained while this function waits.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // A value of -1 means no time limit, so false here means the start failed and errorString
    // holds the reason.
    if (!process.waitForStarted(-1)) {
        outcome.result = TXylocalcOutcome::Result::NotStarted;
        outcome.detail = process.errorString();
        return outcome;
    }
    // Blocks the calling thread until the process ends, however long that takes.
    process.waitForFinished(-1);

    // Opened only after the process has ended, to read what it wrote.
    const TUserSettings store(QString::fromLatin1(kRunnerStore));
    outcome.status = store.readString(QString(), QStringLiteral("Status"), QString());
    outcome.error = store.readString(QString(), QStringLiteral("Error"), QString());
    outcome.exitCode = process.exitCode();
    // The order of the tests decides the result. A crash comes first, since the exit code means
    // something only after a normal exit. The runner's own text comes before the code: with
    // "Error" set and exit code 3 the result is ReportedError, while exitCode still holds 3.
    if (process.exitStatus() != QProcess::NormalExit)
        outcome.result = TXylocalcOutcome::Result::Crashed;
    else if (!outcome.error.isEmpty())
        outcome.result = TXylocalcOutcome::Result::ReportedError;
    else if (process.exitCode() != 0)
        outcome.result = TXylocalcOutcome::Result::ExitCode;
    else if (outcome.status.isEmpty())
        outcome.result = TXylocalcOutcome::Result::NoStatus;
    else
        outcome.result = TXylocalcOutcome::Result::Succeeded;
    return outcome;
}

QString TagXylocalcProcessed(const QString& hprFile, QString* errorText)
{
    const QString to = XylocalcTaggedPath(hprFile);
    // The caller must go on with the returned path, since after a successful rename the old one no
    // longer names the file.
    return RenameFile(hprFile, to, errorText) ? to : hprFile;
}

bool StartXylocalcSettingsEditor()
{
    const QString editor = executableIn(ProgramFolder(), kEditorName);
    if (editor.isEmpty())
        return false;
    // A detached process outlives this program, and true says only that it started.
    return QProcess::startDetached(editor, {}, QFileInfo(editor).absolutePath());
}

QString XylocalcEditorMissingText()
{
    return QStringLiteral("Kunde inte lokalisera XylocalcSEditor.exe; ska normalt ligga i samma mapp som detta program.");
}

} // namespace stemlyx
