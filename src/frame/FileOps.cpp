/*
 * Renames files in two ways, one refusing an occupied target and one replacing it. Both report
 * failure by returning false and, if the caller passed a string, by filling in the reason.
 */
#include "frame/FileOps.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace stemlyx {

namespace {

std::filesystem::path fsPath(const QString& p)
{
    // Going through UTF-16 keeps characters that the local code page lacks.
    return std::filesystem::path(p.toStdU16String());
}

} // namespace

bool RenameFile(const QString& from, const QString& to, QString* errorText)
{
    // exists() follows links, so a link whose target is gone needs the second test.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        if (errorText)
            *errorText = QStringLiteral("The file \"") + to + QStringLiteral("\" already exists.");
        return false;
    }
    QFile file(from);
    if (file.rename(to))
        return true;
    if (errorText)
        *errorText = file.errorString();
    return false;
}

bool ReplaceFile(const QString& from, const QString& to, QString* errorText)
{
    if (!QFileInfo(from).isFile()) {
        if (errorText)
            *errorText = QStringLiteral("The file \"") + from + QStringLiteral("\" does not exist.");
        return false;
    }
    std::error_code ec;
    // With an error code the call reports a failed move here instead of throwing.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (!ec)
        return true;
    if (errorText)
        *errorText = QString::fromLocal8Bit(ec.message().c_str());
    return false;
}

QString XylocalcTaggedPath(const QString& hprPath)
{
    // The last four characters go whatever they are, so the path must end in ".hpr": "a/x.hpr"
    // gives "a/x_Xylocalc.hpr".
    return hprPath.left(hprPath.size() - 4) + QStringLiteral("_Xylocalc.hpr");
}

} // namespace stemlyx
