#pragma once
// Trees split across the files of an aggregate: the stem of another file
// that may continue the last stem of a file, and the order in which a file
// written from the aggregate takes the files' stems, so that it holds each
// such tree's parts one after the other and is read back with the same
// joins.
#include "core/TypeDefs.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace stemlyx {

// The files a machine was read from (TMachine::readParts), when they
// describe its arrays: for each stem the part it came from, and for each
// part its stems and felling-order entries.
struct TReadSpans {
    bool valid = false;
    std::vector<int> partOf;                         // per stem
    std::vector<std::pair<int, int>> stems, entries; // per part: [from, to)
};
TReadSpans SpansOf(const TMachine& machine);

// The stem that may continue each stem: the next one of its own file; for
// the last stem of a file, last in its felling order, the first stem of
// another file, first in that file's felling order, that follows it by
// key, whatever the order the files were read in.
struct TContinuations {
    TReadSpans spans;
    std::vector<int> next;         // per stem; -1: none
    std::vector<char> acrossFiles; // per stem: next is another file's
};
TContinuations ContinuationsOf(const TMachine& machine);

// Whether an upper part continues a butt part as one tree cut in two (the
// felling order aside).
bool LooksLikeOneTree(const TStem& butt, const TStem& upper);

// The read parts in the order their stems are written: a part whose first
// stem may continue the last stem of another part directly after that
// part; the chains in the reading order of their first parts.
std::vector<int> SplitTreePartOrder(const TContinuations& c);

// The read parts of a machine in the order a file written from it takes
// their stems (every part once); the reading order unless the joining of
// split stems set another.
std::vector<int> StemWriteOrder(const TMachine& machine);

} // namespace stemlyx
