#pragma once
// The per-file messages of an aggregate's reading (both schema families):
// each reaches the opening's one box of its kind and the window's log.
#include <QString>

namespace stemlyx {

class TChildForm;

// A file refused for its distance to the stems already read: the box, the
// log line and the line of the files not merged. The box of one such file
// tells as much as the box of several: its distance and the file compared
// with, in the window's language.
void ReportFarFile(TChildForm& f, const QString& name, int stems, int distance);

// A file told not processed by the calculation module like the window's
// first file (`reported` names it): the box; returns the log line.
QString ReportNotProcessed(TChildForm& f, const QString& reported);

// The files without stems of an opening, by name, each whole: one box, and
// one log line in `f` when given.
void ReportFilesWithoutStems(const QStringList& names, TChildForm* f, bool swedish);

} // namespace stemlyx
