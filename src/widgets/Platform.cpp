/*
 * Tells where the program's folder is and opens files or addresses through the desktop; an
 * override and a hook, kept in function-local statics, replace these answers when set.
 */
#include "widgets/Platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace stemlyx {

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

std::function<bool(const QString&)>& shellHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString ProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return withSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& folder)
{
    // An empty folder returns to the application's directory. Either way ProgramFolder ends with a
    // slash, so callers can append a file name.
    folderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

bool ShellOpen(const QString& target)
{
    if (shellHook())
        return shellHook()(target);
    QUrl url;
    // A path such as "C:/out/a.txt" has a colon too, so a target that exists on disk is opened as
    // a file.
    if (target.contains(QLatin1Char(':')) && !QFileInfo::exists(target))
        url = QUrl(target, QUrl::TolerantMode);
    else
        url = QUrl::fromLocalFile(target);
    return QDesktopServices::openUrl(url);
}

void SetShellOpenHook(std::function<bool(const QString&)> hook)
{
    shellHook() = std::move(hook);
}

} // namespace stemlyx
