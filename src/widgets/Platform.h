#pragma once
// What the program asks of the operating system beyond Qt's widgets: the
// program folder and the shell's "open" of a document, program or link.
// Both can be redirected for tests.
#include <QString>

#include <functional>

namespace stemlyx {

// The folder of the executable, ending with "/"; the override when set.
QString ProgramFolder();
// Empty: QCoreApplication::applicationDirPath(). A folder without a trailing
// "/" gets one.
void SetProgramFolder(const QString& folder);

// Asks the desktop to open a file, program or URL ("mailto:..."); true when
// the desktop accepted the request.
bool ShellOpen(const QString& target);
// Replaces the desktop for ShellOpen; an empty function restores it.
void SetShellOpenHook(std::function<bool(const QString&)> hook);

} // namespace stemlyx
