#pragma once
// stemlyx-bench --actions [--aggregate] FILE...: times the user actions of
// the map, area, harvest-order, fuel, roundwood and delimiting tabs on a
// window of 1600 x 1000 opened offscreen. Prints
//
//   parse_ms=T            a bare pugixml parse of the same file(s)
//   open_ms=T             opening to a refreshed window (an aggregate: every
//                         file read and completed, before the delimiting tab)
//   action=NAME ms=T      one line per action: the handler, the events it
//                         posts, and one picture of the page it changes
//
// Without --aggregate every file is opened in a window of its own, each with
// its own parse_ms line; with it the files are one aggregate, delimited (the
// delimiting actions), confirmed and saved, and the confirmed window's
// actions follow.
#include <QStringList>

namespace stemlyx {
class TRecordingMessages;
}

namespace stemlyx::bench {

int RunActions(const QStringList& files, bool aggregate, TRecordingMessages& messages);

} // namespace stemlyx::bench
