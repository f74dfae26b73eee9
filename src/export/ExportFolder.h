#pragma once
// The export folder rule every export of the analysis window follows: the
// files of one export go into a folder named after the export name, inside
// the folder of the opened file.
#include <QString>

namespace stemlyx {

class TChildForm;
class TLabeledEdit;

struct TExportFolder {
    QString folder;   // absolute path of the export folder, no trailing "/"
    QString baseName; // the safe base name: the folder's and the files' name
};

// The base name made safe as one folder or file name: every character but
// ASCII letters, digits, "-" and "_" becomes "_"; empty gives "test".
QString SafeExportName(const QString& baseName);

// Makes the opened file's folder current, writes "test" into an empty name
// edit, turns its text into the base name (MakeExportBaseName, then
// SafeExportName), creates the folder (an existing one is no error) and
// makes it the current directory.
TExportFolder ExportFolderRule(TChildForm& form, TLabeledEdit& nameEdit);

} // namespace stemlyx
