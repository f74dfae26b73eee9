/*
 * Turns the name typed for an export into a file base name and makes sure that a writable folder
 * of that name exists beside the opened file. The form overload supplies the inputs, the other one
 * does the work and reports through the returned ExportFolder instead of raising. Callers must
 * test ok first, since folder and baseName may be filled in even when the rule failed.
 */
#include "export/ExportFolder.h"

#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace stemlyx {

// The replacements come before SafeExportName, which would turn the Swedish letters into "_".
// Matching ignores case but the replacement is lower case: if ShortenSDCTag leaves it unchanged,
// "Åby 1.2" becomes "aby_1_2".
QString MakeExportBaseName(const QString& exportName)
{
    static const char16_t* const replacements[][2] = {
        {u"å", u"a"}, {u"ä", u"a"}, {u"ö", u"o"}, {u".", u"_"}, {u" ", u"_"},
    };
    QString name = ShortenSDCTag(exportName);
    for (const auto& r : replacements)
        name.replace(QString::fromUtf16(r[0]), QString::fromUtf16(r[1]), Qt::CaseInsensitive);
    return SafeExportName(name);
}

QString SafeExportName(const QString& baseName)
{
    // Works one character at a time, so the length is kept and different names can become equal:
    // "A/B" and "A:B" both give "A_B".
    QString name = baseName;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                          u == '_';
        if (!keep)
            c = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("test") : name;
}

QString ExportFolder::FilePath(const QString& suffix) const
{
    return folder + QLatin1Char('/') + baseName + suffix;
}

ExportFolder ExportFolderRule(const QString& openedFolder, const QString& nameEditText, bool swedish)
{
    ExportFolder f;
    f.exportName = nameEditText.isEmpty() ? QStringLiteral("test") : nameEditText;
    f.baseName = MakeExportBaseName(f.exportName);
    if (openedFolder.isEmpty()) {
        f.error = SelLang(swedish, QStringLiteral("Den öppna filens katalog är okänd; inget exporterades."),
                          QStringLiteral("The folder of the opened file is unknown; nothing was exported."));
        return f;
    }
    // Both slash styles, relative paths and a trailing slash are evened out first, so "/data/in/"
    // with base name "test" gives "/data/in/test".
    QString parent = openedFolder;
    parent.replace(QLatin1Char('\\'), QLatin1Char('/'));
    parent = QDir::cleanPath(QFileInfo(parent).absoluteFilePath());
    f.folder = parent + QLatin1Char('/') + f.baseName;
    const QFileInfo target(f.folder);
    if (!target.isDir()) {
        // Step 1: the folder is made; the system's reason when it cannot be.
        std::error_code ec;
        // create_directory makes just the last level, so the parent must exist. The error_code
        // form reports a failure without throwing.
        std::filesystem::create_directory(std::filesystem::path(f.folder.toStdU16String()), ec);
        // A new QFileInfo is used because target may hold the answer from before the call. The
        // second test also catches a plain file of that name when no error was set.
        if (ec || !QFileInfo(f.folder).isDir()) {
            const QString reason =
                ec ? QString::fromLocal8Bit(ec.message().c_str())
                   : (target.exists() ? SelLang(swedish, QStringLiteral("en fil med det namnet finns"),
                                                QStringLiteral("a file of that name exists"))
                                      : QString());
            f.error = SelLang(swedish, QStringLiteral("Kunde inte skapa exportkatalogen %1 (%2); inget exporterades."),
                              QStringLiteral("Could not create the export folder %1 (%2); nothing was exported."))
                          .arg(QDir::toNativeSeparators(f.folder), reason);
            return f;
        }
        // Lets the caller remove the folder again if it refuses the export later.
        f.created = true;
    }
    // Step 2: a file can be written in it (tried, as rights alone do not tell).
    QTemporaryFile probe(f.folder + QStringLiteral("/.write-check-XXXXXX"));
    // The probe is deleted when it goes out of scope, so a folder made above is empty again on
    // return.
    if (!probe.open()) {
        f.error = SelLang(swedish,
                          QStringLiteral("Kunde inte skriva i den befintliga exportkatalogen %1 (%2); inget exporterades."),
                          QStringLiteral("Could not write in the existing export folder %1 (%2); nothing was exported."))
                      .arg(QDir::toNativeSeparators(f.folder), probe.errorString());
        return f;
    }
    f.ok = true;
    return f;
}

// An empty name is replaced in the edit box too, so the user sees the name the export uses.
ExportFolder ExportFolderRule(TChildForm& form, TLabeledEdit& nameEdit)
{
    if (nameEdit.text().isEmpty())
        nameEdit.setText(QStringLiteral("test"));
    return ExportFolderRule(form.machine.filePath, nameEdit.text(), form.ChildSwedish);
}

} // namespace stemlyx
