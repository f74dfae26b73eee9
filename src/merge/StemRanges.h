#pragma once
// Where the first machine's Stem elements stand in the text of an hpr file,
// found without building a document: the merge writes the rest of the file
// from a document and the stems a batch at a time.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stemlyx::merge {

struct TStemRanges {
    std::string rootStart, machineStart; // their start tags as the text has them
    std::string rootName, machineName;   // qualified names
    int machineIndex = -1;               // among the root's child elements; -1: no Machine
    // [begin, end) of each Stem element directly in the first Machine.
    std::vector<std::pair<std::size_t, std::size_t>> stems;
    // A stem uses a prefixed element or attribute name (xmlns and xml
    // prefixes aside).
    bool prefixedNames = false;
};

// Finds the stems of UTF-8 text given a piece at a time, and keeps the text
// without them. It gives up on text it does not take apart: another
// encoding, a document type, markup without its end, an end tag that does
// not close the open element, an unquoted attribute value, or text other
// than blanks next to a stem. The text is not checked further: the parser of
// the pieces does that.
class TStemScanner {
public:
    // The next piece; `last` with the end of the text. False once the scan
    // has given up.
    bool Feed(std::string_view piece, bool last);
    const TStemRanges& Ranges() const { return ranges_; }
    // The text without the stems (whole once the last piece is fed).
    std::string& Skeleton() { return skeleton_; }

private:
    static constexpr std::size_t npos = std::string_view::npos;
    bool start(bool last, bool& wait);
    // Scans what the buffer holds; false when it gives up.
    bool scan(bool last);

    TStemRanges ranges_;
    std::string skeleton_;
    std::string buf_;       // text not consumed yet
    std::size_t base_ = 0;  // offset of buf_ in the text
    bool started_ = false, failed_ = false, done_ = false;
    std::size_t declSearched_ = 0; // of the text's start, for its declaration's end
    std::string openNames_;               // names of the open elements, one after another
    std::vector<std::size_t> openStarts_; // where each begins
    bool rootSeen_ = false;
    int rootChildren_ = 0;
    bool inMachine_ = false, machineDone_ = false;
    std::size_t stemStart_ = npos;    // the open stem's '<'
    std::size_t lastMarkupEnd_ = 0;
    std::size_t afterStem_ = npos;    // just past the last stem's end tag, until the next markup
    std::size_t from_ = 0;            // start of the text not yet in the skeleton; npos in a stem
};

// The scan of a whole text; the skeleton into `skeleton` when given.
bool ScanStems(std::string_view text, TStemRanges& out, std::string* skeleton = nullptr);

} // namespace stemlyx::merge
