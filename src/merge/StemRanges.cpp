/*
 * Walks the markup of an XML text from one '<' to the next, keeping just enough state to tell at
 * which depth it stands. Feed appends each piece to a buffer, start settles the encoding once, and
 * scan then consumes whole tags, comments and sections, leaving a cut one for the next piece. Text
 * outside stems moves to the skeleton, while a stem leaves just its begin and end offsets. A
 * refusal is final: later pieces are not looked at. ScanStems runs the same path with the whole
 * text as a single last piece.
 */
#include "merge/StemRanges.h"

#include <algorithm>
#include <cstring>

namespace stemlyx::merge {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An empty run counts as blank, so two stems with nothing between them pass.
bool AllBlank(std::string_view s)
{
    for (char c : s)
        if (!IsBlank(c))
            return false;
    return true;
}

// The '=' ends attribute names as well as tag names, so one test serves both.
bool NameEnd(char c)
{
    return IsBlank(c) || c == '/' || c == '>' || c == '=';
}

// "p:Stem" gives "Stem"; a name without a colon comes back whole.
std::string_view LocalOf(std::string_view qname)
{
    const std::size_t c = qname.find(':');
    return c == npos ? qname : qname.substr(c + 1);
}

// A name with a prefix that is neither xmlns nor xml.
bool Prefixed(std::string_view qname)
{
    const std::size_t c = qname.find(':');
    if (c == npos || c == 0)
        return false;
    // Declaring a prefix (xmlns:p) or using the built-in xml:lang does not count as using one.
    const std::string_view p = qname.substr(0, c);
    return p != "xmlns" && p != "xml";
}

// The encoding the declaration names is UTF-8 (or none is named).
bool DeclaresUtf8(std::string_view decl)
{
    const std::size_t at = decl.find("encoding");
    if (at == npos)
        return true;
    // 8 is the length of "encoding". Blanks may stand on either side of the '=', and either quote
    // may open the value, but the same one must close it.
    std::size_t i = at + 8;
    while (i < decl.size() && IsBlank(decl[i]))
        ++i;
    if (i >= decl.size() || decl[i] != '=')
        return false;
    ++i;
    while (i < decl.size() && IsBlank(decl[i]))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return false;
    const std::size_t close = decl.find(decl[i], i + 1);
    if (close == npos)
        return false;
    // Compared in lower case, so "UTF-8" and "utf-8" are both accepted.
    std::string value(decl.substr(i + 1, close - i - 1));
    for (char& c : value)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return value == "utf-8" || value == "utf8";
}

} // namespace

// Returning true with `wait` set means undecided: the caller keeps the buffer and asks again with
// more text. Returning false refuses the text for good.
bool TStemScanner::start(bool last, bool& wait)
{
    wait = false;
    const std::string_view t = buf_;
    const std::size_t n = t.size();
    if (n < 5 && !last) {
        wait = true;
        return true;
    }
    std::size_t i = 0;
    if (n >= 3 && t.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    // Markup in UTF-16 or UTF-32 has zero bytes among its first four; UTF-8 markup has none.
    for (std::size_t k = 0; k < std::min<std::size_t>(n, 4); ++k)
        if (t[k] == '\0')
            return false;
    // Neither byte can occur in UTF-8; they open the UTF-16 byte order marks.
    if (n >= 2 && (static_cast<unsigned char>(t[0]) == 0xFE || static_cast<unsigned char>(t[0]) == 0xFF))
        return false;
    if (t.substr(i).starts_with("<?xml")) {
        // Only the bytes not searched before.
        const std::size_t end = t.find("?>", std::max(i, declSearched_));
        if (end == npos) {
            // One byte back, since the '?' may be the last byte here and its '>' the first of the
            // next piece: with 40 bytes held, the next search begins at 39.
            declSearched_ = n - 1;
            wait = !last;
            return !last;
        }
        if (!DeclaresUtf8(t.substr(i, end - i)))
            return false;
    }
    return true;
}

bool TStemScanner::Feed(std::string_view piece, bool last)
{
    // After the last piece or a refusal, further text is ignored and the earlier outcome is
    // repeated.
    if (failed_ || done_)
        return !failed_;
    buf_.append(piece);
    if (!started_) {
        bool wait = false;
        if (!start(last, wait)) {
            failed_ = true;
            return false;
        }
        if (wait)
            return true;
        started_ = true;
    }
    if (!scan(last)) {
        failed_ = true;
        buf_.clear();
        return false;
    }
    if (last)
        done_ = true;
    return true;
}

// Positions held in members are offsets in the whole text, because the buffer's front is erased
// between calls; locals such as `i` and `lt` are positions in the buffer. State changes wait until
// a piece of markup is complete, so a cut tag can be scanned again from its '<'.
bool TStemScanner::scan(bool last)
{
    const std::string_view t = buf_;
    const std::size_t n = t.size();
    // Offsets in the text from positions in the buffer, and back.
    const std::size_t base = base_;
    auto at = [base](std::size_t k) { return base + k; };
    auto in = [base](std::size_t a) { return a - base; };
    std::size_t i = 0; // consumed up to here
    // Markup after a stem: only blanks may stand between them.
    auto blankSinceStem = [&](std::size_t markup) {
        if (afterStem_ == npos)
            return true;
        if (!AllBlank(t.substr(in(afterStem_), markup - in(afterStem_))))
            return false;
        afterStem_ = npos;
        return true;
    };

    while (i < n) {
        const std::size_t lt = t.find('<', i);
        // Without markup, or too little of it to tell its kind: the next
        // piece goes on.
        if (lt == npos || (!last && n - lt < 16))
            break;
        const std::string_view rest = t.substr(lt);
        auto past = [&](std::size_t from, std::string_view end) {
            const std::size_t e = t.find(end, from);
            return e == npos ? npos : e + end.size();
        };
        std::size_t markupEnd = npos;
        if (rest.starts_with("<!--"))
            markupEnd = past(lt + 4, "-->");
        else if (rest.starts_with("<![CDATA["))
            markupEnd = past(lt + 9, "]]>");
        else if (rest.starts_with("<?"))
            markupEnd = past(lt + 2, "?>");
        else if (rest.starts_with("<!"))
            return false;
        // With markupEnd still npos, the opening was recognised but its end has not arrived: an
        // error at the end of the text, otherwise a reason to wait.
        if (markupEnd != npos || rest.starts_with("<!") || rest.starts_with("<?")) {
            if (markupEnd == npos) {
                if (last)
                    return false;
                break;
            }
            if (!blankSinceStem(lt))
                return false;
            i = markupEnd;
            lastMarkupEnd_ = at(markupEnd);
            continue;
        }
        if (rest.starts_with("</")) {
            std::size_t j = lt + 2;
            while (j < n && !NameEnd(t[j]))
                ++j;
            const std::string_view name = t.substr(lt + 2, j - lt - 2);
            while (j < n && IsBlank(t[j]))
                ++j;
            if (j >= n) {
                if (last)
                    return false;
                break;
            }
            // Names are stored end to end: with "A" and "Bc" open, openNames_ is "ABc" and
            // openStarts_ is {0, 1}, so the tail from the last start is the innermost name.
            if (t[j] != '>' || openStarts_.empty() || std::string_view(openNames_).substr(openStarts_.back()) != name)
                return false;
            if (!blankSinceStem(lt))
                return false;
            openNames_.resize(openStarts_.back());
            openStarts_.pop_back();
            i = j + 1;
            lastMarkupEnd_ = at(i);
            // Counted after the pop: two elements left open are the root and the machine, so the
            // element just closed is the stem itself and not something nested in it.
            if (inMachine_ && openStarts_.size() == 2 && stemStart_ != npos) {
                ranges_.stems.emplace_back(stemStart_, at(i));
                stemStart_ = npos;
                afterStem_ = from_ = at(i);
            } else if (inMachine_ && openStarts_.size() == 1) {
                inMachine_ = false;
                machineDone_ = true;
            }
            continue;
        }
        // A start tag.
        std::size_t j = lt + 1;
        while (j < n && !NameEnd(t[j]))
            ++j;
        const std::string_view name = t.substr(lt + 1, j - lt - 1);
        if (name.empty() && j < n)
            return false;
        // A Stem nested deeper, or in a later machine, is not taken as a stem of its own.
        const bool startsStem = inMachine_ && openStarts_.size() == 2 && LocalOf(name) == "Stem";
        const bool inStem = stemStart_ != npos || startsStem;
        bool prefixed = inStem && Prefixed(name);
        bool selfClosing = false, cut = false;
        // Steps over the attributes one by one, so that a '>' inside a quoted value does not end
        // the tag. On leaving uncut, `j` stands on the closing '>', also for a self-closing tag.
        for (;;) {
            while (j < n && IsBlank(t[j]))
                ++j;
            if (j >= n) {
                cut = true;
                break;
            }
            if (t[j] == '>')
                break;
            if (t[j] == '/') {
                if (j + 1 >= n) {
                    cut = true;
                    break;
                }
                if (t[j + 1] != '>')
                    return false;
                selfClosing = true;
                ++j;
                break;
            }
            const std::size_t a = j;
            while (j < n && !NameEnd(t[j]))
                ++j;
            if (j == a)
                return false;
            if (inStem && Prefixed(t.substr(a, j - a)))
                prefixed = true;
            while (j < n && IsBlank(t[j]))
                ++j;
            if (j >= n) {
                cut = true;
                break;
            }
            if (t[j] != '=')
                return false;
            ++j;
            while (j < n && IsBlank(t[j]))
                ++j;
            if (j >= n) {
                cut = true;
                break;
            }
            if (t[j] != '"' && t[j] != '\'')
                return false;
            const void* close = std::memchr(t.data() + j + 1, t[j], n - j - 1);
            if (!close) {
                cut = true;
                break;
            }
            j = static_cast<std::size_t>(static_cast<const char*>(close) - t.data()) + 1;
        }
        if (cut || j >= n) {
            if (last)
                return false;
            break;
        }
        if (!blankSinceStem(lt))
            return false;
        if (prefixed)
            ranges_.prefixedNames = true;
        const std::size_t end = j + 1; // past the '>'
        if (openStarts_.empty()) {
            // A second top-level element is refused.
            if (rootSeen_)
                return false;
            rootSeen_ = true;
            ranges_.rootStart = std::string(t.substr(lt, end - lt));
            ranges_.rootName = std::string(name);
        } else if (openStarts_.size() == 1) {
            if (!machineDone_ && !inMachine_ && ranges_.machineIndex < 0 && LocalOf(name) == "Machine") {
                ranges_.machineIndex = rootChildren_;
                ranges_.machineStart = std::string(t.substr(lt, end - lt));
                ranges_.machineName = std::string(name);
                if (selfClosing)
                    machineDone_ = true;
                else
                    inMachine_ = true;
            }
            // Counts elements, not comments or text: a Machine after one other child gets index 1.
            ++rootChildren_;
        }
        if (startsStem) {
            // Text before the stem must be blank too, measured from the end of the preceding
            // markup.
            if (!AllBlank(t.substr(in(lastMarkupEnd_), lt - in(lastMarkupEnd_))))
                return false;
            skeleton_.append(t.substr(in(from_), lt - in(from_)));
            if (selfClosing) {
                ranges_.stems.emplace_back(at(lt), at(end));
                afterStem_ = from_ = at(end);
            } else {
                stemStart_ = at(lt);
                // While from_ is npos nothing is copied, which keeps the stem's content out of the
                // skeleton.
                from_ = npos;
            }
        }
        if (!selfClosing) {
            // The start is taken before the name is appended, or it would point past it.
            openStarts_.push_back(openNames_.size());
            openNames_.append(name);
        }
        i = end;
        lastMarkupEnd_ = at(end);
    }
    if (last) {
        if (from_ != npos)
            skeleton_.append(t.substr(in(from_)));
        buf_.clear();
        // A text that ends without a root, or with an element still open, fails.
        return rootSeen_ && openStarts_.empty() && stemStart_ == npos;
    }
    // What is scanned goes; markup cut off by the end of the buffer, and
    // text not yet followed by markup, stay for the next piece. The text
    // before the next markup is kept too: its blanks are checked there.
    std::size_t keep = i;
    if (afterStem_ != npos)
        keep = std::min(keep, in(afterStem_));
    keep = std::min(keep, in(lastMarkupEnd_));
    // Must precede the erase, as `t` looks into buf_. If the last whole markup ends at 90 of 100
    // bytes, 90 are dropped, base_ grows by 90 and 10 wait.
    if (from_ != npos && in(from_) < keep) {
        skeleton_.append(t.substr(in(from_), keep - in(from_)));
        from_ = at(keep);
    }
    buf_.erase(0, keep);
    base_ += keep;
    return true;
}

// `out` and the skeleton are filled even on failure, with what was found up to then, so the result
// has to be tested first.
bool ScanStems(std::string_view text, TStemRanges& out, std::string* skeleton)
{
    TStemScanner scanner;
    const bool ok = scanner.Feed(text, true);
    out = scanner.Ranges();
    if (skeleton)
        *skeleton = std::move(scanner.Skeleton());
    return ok;
}

} // namespace stemlyx::merge
