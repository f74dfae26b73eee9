#pragma once
// Saving the stems selected on the delimiting tab as a new merged .hpr.
#include "core/TypeDefs.h"
#include "merge/MergeHpr.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace stemlyx {

class TChildForm;

namespace merge {

// The stems of an aggregate that a selection keeps.
struct TKeptStems {
    // Keys to write: every kept stem's own key and the keys of the parts
    // joined onto it.
    TStemKeySet keys;
    // The kept stems, in felling order: processed ones as indexes into
    // `stem`, felled ones into `felledStem`.
    std::vector<int> processed;
    std::vector<int> felled;
};

// `selected` holds one flag per entry of aggr.stemNumArr; a selection of
// another length keeps nothing.
TKeptStems KeptStems(const TMachine& aggr, const std::vector<bool>& selected);

// What the save action logs and reports.
struct TSaveCounts {
    int processed = 0;         // kept processed stems written
    int felled = 0;            // kept felled stems written
    bool severalFiles = false; // the aggregate took more than one file
    int aggrProcessed = 0;     // processed stems of the aggregate
    int aggrFelled = 0;        // felled stems of the aggregate
    int stemTotal = 0;         // stems of every file the aggregate took
    bool inclMissingCoord = true;
};

// The lines of the delimiting log after "** Ny Export **" (Swedish only).
QStringList SaveLogLines(const TSaveCounts& c);

// The kept stems whose own key the writer wrote, by kind.
void CountWritten(const TMachine& aggr, const TKeptStems& kept, const TMergeResult& written, int& processed,
                  int& felled);

// The order in which a file saved from the aggregate read from `sources`
// takes their stems, as indexes into `sources`: a tree joined across files
// stands whole there, so that the file is read back with the aggregate's
// joins.
std::vector<int> SavedStemOrder(const TMachine& aggr, const QStringList& sources);

// The files as they were read, by path; a file without a valid stamp is not
// checked.
TSourceStamps StampsByPath(const QStringList& files, const std::vector<TFileStamp>& stamps);

// The files that are no longer those read, in order, by what happened:
// bytes other than those read (size and time first, the bytes where either
// moved), gone, or unreadable (with the system's error number).
struct TSourceProblems {
    QStringList changed;
    QStringList missing;
    std::vector<std::pair<QString, int>> unreadable;
    bool empty() const { return changed.isEmpty() && missing.isEmpty() && unreadable.empty(); }
};
TSourceProblems CheckSources(const TSourceStamps& read, const QStringList& files);

// The refusal of a save from files that have changed since they were read,
// naming them, in the window's language.
QString ChangedSourcesText(const QStringList& paths, bool swedish);
// The refusal of a save for every problem found, one line a kind.
QString SourceProblemsText(const TSourceProblems& p, bool swedish);

// The warnings of a merge in the window's language: files left out, and
// definitions met again with other content. Empty when there are none.
QString MergeWarnings(const TMergeResult& r, bool swedish);

} // namespace merge
} // namespace stemlyx
