#pragma once
// The calculation module Xylocalc, a separate program.
//
// Runner: "WinFormRunXylocalc_FrameWork_4_8" in the folder "Xylocalc" of the
// program folder; the same name with ".exe" is taken when the plain one is
// absent. It is started as a process with two arguments, the settings
// document and the .hpr file (absolute paths, passed as an argument list,
// never through a shell), without input or output channels, and waited for
// without time limit. It rewrites the .hpr file and reports through the
// per-user store of organisation "Silvanor", application "Run_Xylocalc":
// "Status" (a status text) and "Error" (empty on success).
//
// Before every start both values are cleared. A run succeeds only when the
// process started, exited normally with code 0, wrote a "Status" and left
// "Error" empty.
//
// Settings editor: "XylocalcSEditor" (or "XylocalcSEditor.exe") in the
// program folder, started as a process of its own and not waited for.
#include <QString>

namespace stemlyx {

inline constexpr const char* kRunnerName = "WinFormRunXylocalc_FrameWork_4_8";
inline constexpr const char* kRunnerStore = "Run_Xylocalc";
inline constexpr const char* kEditorName = "XylocalcSEditor";

// The runner's path when it exists as an executable file, else empty.
QString XylocalcRunnerPath();
// Where the runner is looked for (the plain name).
QString XylocalcRunnerExpectedPath();
// "\"..Xylocalc\WinFormRunXylocalc_FrameWork_4_8.exe\" is missing!"
QString XylocalcRunnerMissingText();

struct TXylocalcOutcome {
    enum class Result { Succeeded, RunnerMissing, NotStarted, Crashed, ExitCode, NoStatus, ReportedError };
    Result result = Result::NotStarted;
    int exitCode = 0;
    QString status; // "Status" as the runner left it
    QString error;  // "Error" as the runner left it
    QString detail; // why the process did not start

    bool ok() const { return result == Result::Succeeded; }
    // Why the run failed, in Swedish or English; empty on success. A
    // reported error is the runner's own text.
    QString failureText(bool swedish) const;
    QString failureText() const;
};

// Runs the module over one file and waits for it.
TXylocalcOutcome RunXylocalc(const QString& settingsDocument, const QString& hprFile);

// Renames a processed file to base + "_Xylocalc.hpr"; the path of the file
// as it now exists (unchanged when the rename fails; errorText, when given,
// gets the reason).
QString TagXylocalcProcessed(const QString& hprFile, QString* errorText = nullptr);

// Starts the settings editor; false when it is missing or does not start.
bool StartXylocalcSettingsEditor();
// "Kunde inte lokalisera XylocalcSEditor.exe; ska normalt ligga i samma mapp
// som detta program."
QString XylocalcEditorMissingText();

} // namespace stemlyx
