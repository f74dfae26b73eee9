/*
 * Converts .pri files to .hpr through a library loaded at run time, and renames the result.
 * ConvertPri2Hpr tests for the library file, the load and the entry point in turn, so each failure
 * has its own message; TagConvertedHpr is meant to follow a conversion that succeeded. The paths
 * are cut by four characters without a look at them, so callers must pass a name with a suffix
 * such as ".pri".
 */
#include "frame/PriConversion.h"

#include "frame/FileOps.h"
#include "widgets/AppState.h"
#include "widgets/Platform.h"

#include <QFileInfo>
#include <QLibrary>

#include <string>

namespace stemlyx {

QString ConverterLibraryPath()
{
    return ProgramFolder() + QString::fromLatin1(kConverterLibraryName);
}

QString ConvertedHprPath(const QString& priFile)
{
    return priFile.left(priFile.size() - 4) + QStringLiteral(".hpr");
}

bool ConvertPri2Hpr(const QString& priFile, QString& errorText)
{
    const QString path = ConverterLibraryPath();
    const QString name = QString::fromLatin1(kConverterLibraryName);
    if (!QFileInfo(path).isFile()) {
        errorText = SelLang(MainSwedish,
                            QStringLiteral("Konverteringsbiblioteket ") + name +
                                QStringLiteral(" saknas i programmets mapp; pri-filer kan inte konverteras."),
                            QStringLiteral("The conversion library ") + name +
                                QStringLiteral(" is missing from the program folder; pri files cannot be converted."));
        return false;
    }
    // Loaded once and kept for the rest of the run.
    QLibrary library(path);
    if (!library.load()) {
        errorText = SelLang(MainSwedish, QStringLiteral("Konverteringsbiblioteket ") + name +
                                             QStringLiteral(" kunde inte laddas: "),
                            QStringLiteral("The conversion library ") + name + QStringLiteral(" could not be loaded: ")) +
                    library.errorString();
        return false;
    }
    // resolve returns an untyped pointer, so the compiler cannot check the cast:
    // TConvertPri2HprEntry must match the library's own signature.
    auto entry = reinterpret_cast<TConvertPri2HprEntry>(library.resolve(kConverterEntryName));
    if (!entry) {
        errorText = SelLang(MainSwedish,
                            QStringLiteral("Konverteringsbiblioteket ") + name + QStringLiteral(" saknar funktionen ") +
                                QString::fromLatin1(kConverterEntryName) + QStringLiteral("."),
                            QStringLiteral("The conversion library ") + name + QStringLiteral(" lacks the function ") +
                                QString::fromLatin1(kConverterEntryName) + QStringLiteral("."));
        return false;
    }
    const std::u16string wide = priFile.toStdU16String();
    // Starts as null, so a library that fails without setting a reason gives an empty errorText.
    const char16_t* reason = nullptr;
    if (entry(wide.c_str(), &reason) != 0)
        return true;
    // Copied at once, as the library's text is valid only until its next call.
    errorText = reason ? QString::fromUtf16(reason) : QString();
    return false;
}

QString TagConvertedHpr(const QString& priFile, bool replaceExisting)
{
    const QString base = priFile.left(priFile.size() - 4);
    const QString from = base + QStringLiteral(".hpr");
    const QString to = base + QStringLiteral("_konverterad.hpr");
    const bool renamed = replaceExisting ? ReplaceFile(from, to) : RenameFile(from, to);
    // A failed rename shows only in the result: for "a.pri" it is then "a.hpr" instead of
    // "a_konverterad.hpr".
    return renamed ? to : from;
}

} // namespace stemlyx
