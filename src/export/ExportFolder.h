// Where an export's files go: a folder named after the export's base name
// inside the folder of the opened file.
#pragma once

#include <QString>

namespace stemlyx {

// Base name of an export name: "gpx" names shortened, "å", "ä" -> "a" and
// "ö" -> "o" in either case, "." and " " -> "_", and every character that
// is not an ASCII letter, digit, "-" or "_" -> "_". The result never leaves
// the folder it is used in.
QString MakeExportBaseName(const QString& exportName);
// The last step of it: every character but ASCII letters, digits, "-" and
// "_" becomes "_"; empty gives "test".
QString SafeExportName(const QString& baseName);

struct ExportFolder {
    bool ok = false;
    QString exportName;  // the name used ("test" when the edit was empty)
    QString baseName;    // MakeExportBaseName(exportName)
    QString folder;      // absolute path of the export folder
    QString error;       // message when !ok
    bool created = false; // the folder was made by the rule

    // Absolute path of a file of this export: folder / baseName + suffix.
    QString FilePath(const QString& suffix) const;
};

// The export folder rule: an empty name becomes "test" (write exportName
// back into the name edit); the folder openedFolder/baseName is created
// when missing. Paths are absolute; the current directory is left alone.
// When the folder cannot be made, or a file cannot be written in it, ok is
// false and error says which step failed and the system's reason.
ExportFolder ExportFolderRule(const QString& openedFolder, const QString& nameEditText, bool swedish);

class TChildForm;
class TLabeledEdit;
// The rule for a window's export: machine.filePath, the window's language,
// and "test" written into an empty name edit.
ExportFolder ExportFolderRule(TChildForm& form, TLabeledEdit& nameEdit);

} // namespace stemlyx
