/*
 * Follows the tags of an XML text, fed a piece at a time, to refuse content outside its one root
 * element, an attribute given twice in a start tag and a start tag with too many attributes. Feed
 * is a state machine whose state outlives a piece, so markup may be cut anywhere. Inside the root,
 * tags first runs over the start and end tags that lie whole in the piece, and Feed steps through
 * its states for what is left. Both share depth_ and rootSeen_ and report through refuse, whose
 * notes ThrowIfRefused turns into an exception.
 */
#include "common/XmlOutline.h"

#include "common/TextCodings.h"
#include "common/XmlMarkup.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

namespace stemlyx {

namespace {

constexpr std::size_t npos = std::string_view::npos;

using codings::IsBlank;

using xmlmarkup::Lines;

// A name from the file, at most its first 60 bytes and "…".
std::string Shown(const std::string& name)
{
    if (name.size() <= 60)
        return name;
    std::size_t cut = 60;
    // Steps back out of the middle of a character: with a two-byte character in bytes 59 and 60,
    // name[60] is a continuation byte, so cut becomes 59 and the whole character is left out.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "\xE2\x80\xA6";
}

} // namespace

std::string XmlOutlineMessage(EXmlOutline::TWhat what, std::size_t line, const std::string& name, bool swedish)
{
    using W = EXmlOutline::TWhat;
    const std::string n = std::to_string(line);
    switch (what) {
    case W::AfterDocument:
        return swedish ? "Filen inneh\xC3\xA5ller mer efter dokumentets slut (rad " + n + ")"
                       : "The file holds more after the end of its document (line " + n + ")";
    case W::BeforeRoot:
        return swedish ? "Filen inneh\xC3\xA5ller text f\xC3\xB6re dokumentets rotelement (rad " + n + ")"
                       : "The file holds text before the root element of its document (line " + n + ")";
    case W::RepeatedAttribute:
        return swedish ? "Filen anger attributet \"" + Shown(name) + "\" tv\xC3\xA5 g\xC3\xA5nger i samma starttagg (rad " +
                             n + ")"
                       : "The file gives the attribute \"" + Shown(name) + "\" twice in one start tag (line " + n + ")";
    default: {
        const std::string most = std::to_string(EXmlOutline::kMaxAttributes);
        return swedish ? "Filen har en starttagg med fler \xC3\xA4n " + most +
                             " attribut, fler \xC3\xA4n programmet l\xC3\xA4ser (rad " + n + ")"
                       : "The file has a start tag with more than " + most +
                             " attributes, more than the program reads (line " + n + ")";
    }
    }
}

// The exception's own text is English; what, line and name are kept so that the message can be
// built in Swedish as well.
EXmlOutline::EXmlOutline(TWhat what, std::size_t line, const std::string& name)
    : ERunError(Kind::Parse, XmlOutlineMessage(what, line, name, false)), what_(what), line_(line), name_(name)
{
}

void TXmlOutline::ThrowIfRefused() const
{
    if (refused_)
        throw EXmlOutline(what_, line_, name_);
}

void TXmlOutline::refuse(EXmlOutline::TWhat what, std::string_view piece, std::size_t at)
{
    refused_ = true;
    what_ = what;
    if (what != EXmlOutline::TWhat::RepeatedAttribute)
        name_.clear();
    if (at == npos) {
        // Begun at the end of the piece before, after its last line break.
        at_ = 0;
        line_ = lines_ + 1;
    } else {
        at_ = at;
        line_ = lines_ + Lines(piece.data(), at) + 1;
    }
}

void TXmlOutline::attribute(std::string_view piece, std::size_t at)
{
    constexpr std::size_t kFew = 16;
    if (names_.size() >= EXmlOutline::kMaxAttributes) {
        refuse(EXmlOutline::TWhat::ManyAttributes, piece, at);
        return;
    }
    bool repeated = false;
    // The first 16 names are compared one by one. The 17th fills many_ with the 16 before it, and
    // from then on the insert both looks a name up and adds it.
    if (names_.size() < kFew) {
        repeated = std::find(names_.begin(), names_.end(), name_) != names_.end();
    } else {
        if (many_.empty())
            many_.insert(names_.begin(), names_.end());
        repeated = !many_.insert(name_).second;
    }
    if (repeated) {
        refuse(EXmlOutline::TWhat::RepeatedAttribute, piece, at);
        return;
    }
    names_.push_back(name_);
}

// Called at the '>' of a start tag. rootSeen_ is set as early as the root's start tag, so it means
// that the document is over only together with a depth_ of 0. An empty element leaves depth_ as it
// is.
void TXmlOutline::tagEnded(bool empty)
{
    names_.clear();
    if (!many_.empty())
        many_.clear();
    rootSeen_ = true;
    if (!empty)
        ++depth_;
}

namespace {

// From k, the first '>', quote or '=' of the text; n when none.
std::size_t nextStop(const char* d, std::size_t k, std::size_t n)
{
#if defined(__SSE2__)
    const __m128i gt = _mm_set1_epi8('>'), dq = _mm_set1_epi8('"'), sq = _mm_set1_epi8('\''),
                  eq = _mm_set1_epi8('=');
    // Each lane that matches sets its bit in mask, so the lowest set bit is the first hit: '=' in
    // lane 5 gives bit 5 and k + 5.
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, dq)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, sq), _mm_cmpeq_epi8(v, eq)))));
        if (mask != 0)
            return k + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    for (; k < n; ++k) {
        const char c = d[k];
        if (c == '>' || c == '"' || c == '\'' || c == '=')
            return k;
    }
    return n;
}

} // namespace

// Reads whole tags from i while inside the root. Gives n when no '<' is left or the text was
// refused, the place of a '<' that Feed has to read itself, or the place after the root's end tag,
// with depth_ then 0. A tag cut by the piece's end leaves depth_ and in_ alone, so Feed can read
// it again from its '<'.
std::size_t TXmlOutline::tags(std::string_view piece, std::size_t i)
{
    const char* d = piece.data();
    const std::size_t n = piece.size();
    while (depth_ > 0) {
        const void* next = std::memchr(d + i, '<', n - i);
        if (!next)
            return n;
        const std::size_t lt = static_cast<std::size_t>(static_cast<const char*>(next) - d);
        if (lt + 1 >= n)
            return lt;
        const char c = d[lt + 1];
        if (c == '!' || c == '?')
            return lt;
        if (c == '/') {
            const void* close = std::memchr(d + lt + 2, '>', n - lt - 2);
            if (!close)
                return lt;
            i = static_cast<std::size_t>(static_cast<const char*>(close) - d) + 1;
            if (--depth_ == 0)
                rootSeen_ = true;
            continue;
        }
        // A start tag: its '=' outside values, one for each attribute.
        equals_.clear();
        std::size_t k = lt + 1;
        for (;;) {
            k = nextStop(d, k, n);
            if (k >= n)
                return lt;
            const char s = d[k];
            if (s == '>')
                break;
            if (s == '=') {
                equals_.push_back(k++);
                continue;
            }
            // Jumps over the value to its own quote, so that a '>', a '=' or the other quote
            // inside it is not taken for part of the tag.
            const void* close = std::memchr(d + k + 1, s, n - k - 1);
            if (!close)
                return lt;
            k = static_cast<std::size_t>(static_cast<const char*>(close) - d) + 1;
        }
        if (equals_.size() >= 2) {
            // The names, each ending before its '=' and the blanks there.
            views_.clear();
            // Take id="a" id="b" with the first i at 3: the '=' are at 5 and 12, going back from
            // them gives the names at 3 to 5 and 10 to 12, and the second is refused at 12.
            for (const std::size_t eq : equals_) {
                std::size_t end = eq;
                while (end > lt && IsBlank(d[end - 1]))
                    --end;
                std::size_t from = end;
                while (from > lt + 1 && !IsBlank(d[from - 1]) && d[from - 1] != '"' && d[from - 1] != '\'')
                    --from;
                const std::string_view name(d + from, end - from);
                if (views_.size() >= EXmlOutline::kMaxAttributes) {
                    refuse(EXmlOutline::TWhat::ManyAttributes, piece, end);
                    return n;
                }
                bool repeated = false;
                // The same change of method at 16 names as in attribute. The views point into
                // piece, where the whole tag lies.
                if (views_.size() < 16) {
                    repeated = std::find(views_.begin(), views_.end(), name) != views_.end();
                } else {
                    if (seen_.empty())
                        seen_.insert(views_.begin(), views_.end());
                    repeated = !seen_.insert(name).second;
                }
                if (repeated) {
                    // Copied, since the name must outlive the piece for ThrowIfRefused, and set
                    // first, as refuse keeps it.
                    name_.assign(name);
                    refuse(EXmlOutline::TWhat::RepeatedAttribute, piece, end);
                    return n;
                }
                views_.push_back(name);
            }
            // Left filled, seen_ would make names of this tag count as repeated in a later long
            // one.
            seen_.clear();
        }
        // A '/' just before the '>' makes an empty element; one that ends a value has the closing
        // quote in between.
        i = k + 1;
        if (d[k - 1] != '/')
            ++depth_;
    }
    return i;
}

// Gives false from the first refusal on, also for later pieces. A text that ends inside its markup
// is not refused here; last only spares the count of lines.
bool TXmlOutline::Feed(std::string_view piece, bool last)
{
    using W = EXmlOutline::TWhat;
    if (refused_)
        return false;
    const char* d = piece.data();
    const std::size_t n = piece.size();
    std::size_t i = 0;
    // A byte-order mark at the text's start stands for nothing.
    while (!started_ && i < n) {
        // Pieces may cut the mark, so markMatched_ carries how much of it has matched. A byte that
        // does not match is not stepped over and is read below.
        if (d[i] == codings::kUtf8Mark[markMatched_]) {
            ++i;
            started_ = ++markMatched_ == 3;
        } else if (markMatched_ > 0) {
            textLine_ = 1; // a mark's start and other bytes: text
            started_ = true;
        } else {
            started_ = true;
        }
    }
    // Where the markup being read began in this piece; npos in one before.
    std::size_t lt = npos;
    auto outside = [&](std::size_t at) {
        // What stands outside the root element where only blanks, comments
        // and instructions may.
        refuse(rootSeen_ ? W::AfterDocument : W::BeforeRoot, piece, at);
    };
    while (i < n && !refused_) {
        switch (in_) {
        case TIn::Text: {
            if (depth_ > 0) {
                // Inside the root, tags that end in this piece are read
                // here; the rest, and what a piece cuts, below.
                const std::size_t at = tags(piece, i);
                if (refused_ || at == n) {
                    i = n;
                    break;
                }
                // This is a '<' that tags left to the states, unless depth_ fell to 0: then it is
                // the place after the root's end tag, and reading goes on outside the root.
                i = at;
                if (depth_ > 0 && in_ == TIn::Text) {
                    lt = i++;
                    in_ = TIn::Open;
                }
                break;
            } else {
                while (i < n && IsBlank(d[i]))
                    ++i;
                if (i == n)
                    break;
                if (d[i] != '<') {
                    // After the root any text is refused at once. Before it, the first text leaves
                    // its line in textLine_ and the rest is skipped up to the next '<'.
                    if (rootSeen_) {
                        outside(i);
                        break;
                    }
                    // Text before the root is refused when a root follows:
                    // a text with none is no XML, as the parser says.
                    if (textLine_ == 0)
                        textLine_ = lines_ + Lines(d, i) + 1;
                    const void* next = std::memchr(d + i, '<', n - i);
                    i = next ? static_cast<std::size_t>(static_cast<const char*>(next) - d) : n;
                    if (i == n)
                        break;
                }
            }
            lt = i++;
            in_ = TIn::Open;
            break;
        }
        case TIn::Open: {
            const char c = d[i];
            if (c == '/') {
                if (depth_ == 0) {
                    outside(lt);
                    break;
                }
                in_ = TIn::Close;
                ++i;
            } else if (c == '!') {
                bang_.assign("<!");
                in_ = TIn::Bang;
                ++i;
            } else if (c == '?') {
                target_.clear();
                targetRead_ = false;
                in_ = TIn::Instruction;
                run_ = 0;
                ++i;
            } else {
                if (depth_ == 0 && rootSeen_) {
                    outside(lt);
                    break;
                }
                if (depth_ == 0 && textLine_ != 0) {
                    refuse(W::BeforeRoot, piece, lt);
                    line_ = textLine_;
                    break;
                }
                in_ = TIn::ElementName;
                slash_ = false;
            }
            break;
        }
        case TIn::Bang: {
            // Bytes are gathered until they tell the kind: after "<!" a '-' may still become a
            // comment, while a 'D' fits neither opening and starts a declaration.
            bang_ += d[i++];
            if (bang_ == "<!--") {
                in_ = TIn::Comment;
                // Counting starts after the opening, so its own dashes cannot serve as the closing
                // ones.
                run_ = 0;
                markupInRoot_ |= depth_ > 0;
            } else if (bang_ == "<![CDATA[") {
                if (depth_ == 0) {
                    outside(lt);
                    break;
                }
                in_ = TIn::Cdata;
                run_ = 0;
                markupInRoot_ = true;
            } else if (!std::string_view("<!--").starts_with(bang_) &&
                       !std::string_view("<![CDATA[").starts_with(bang_)) {
                // A document type: only before the root.
                if (depth_ == 0 && rootSeen_) {
                    outside(lt);
                    break;
                }
                in_ = TIn::Declaration;
                quote_ = 0;
                --i; // read again as the declaration's
            }
            break;
        }
        case TIn::ElementName:
            for (; i < n; ++i) {
                const char c = d[i];
                if (IsBlank(c) || c == '/' || c == '>') {
                    in_ = TIn::Between;
                    break;
                }
            }
            break;
        case TIn::Between:
            for (; i < n && in_ == TIn::Between; ++i) {
                const char c = d[i];
                if (c == '>') {
                    in_ = TIn::Text;
                    tagEnded(slash_);
                } else if (c == '/') {
                    slash_ = true;
                } else if (!IsBlank(c)) {
                    slash_ = false;
                    name_.assign(1, c);
                    in_ = TIn::AttrName;
                }
            }
            break;
        case TIn::AttrName: {
            const std::size_t from = i;
            while (i < n && !IsBlank(d[i]) && d[i] != '=' && d[i] != '>' && d[i] != '/')
                ++i;
            name_.append(d + from, i - from);
            // A name that runs to the piece's end may go on in the next one. attribute waits for
            // the byte after it, or half a name could count as repeated.
            if (i < n) {
                attribute(piece, i);
                in_ = TIn::BeforeEq;
            }
            break;
        }
        case TIn::BeforeEq:
            while (i < n && IsBlank(d[i]))
                ++i;
            if (i < n) {
                if (d[i] == '=') {
                    in_ = TIn::BeforeValue;
                    ++i;
                } else {
                    in_ = TIn::Between; // not well-formed: the parser says why
                }
            }
            break;
        case TIn::BeforeValue:
            while (i < n && IsBlank(d[i]))
                ++i;
            if (i < n) {
                if (d[i] == '"' || d[i] == '\'') {
                    quote_ = d[i++];
                    in_ = TIn::Value;
                } else {
                    in_ = TIn::Between;
                }
            }
            break;
        case TIn::Value: {
            const void* close = std::memchr(d + i, quote_, n - i);
            if (!close) {
                i = n;
                break;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(close) - d) + 1;
            in_ = TIn::Between;
            break;
        }
        case TIn::Close: {
            const void* close = std::memchr(d + i, '>', n - i);
            if (!close) {
                i = n;
                break;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(close) - d) + 1;
            in_ = TIn::Text;
            // Open refuses an end tag outside the root, so depth_ is above 0 here and cannot wrap.
            if (--depth_ == 0)
                rootSeen_ = true;
            break;
        }
        case TIn::Declaration:
            if (xmlmarkup::DeclarationEnd(d, i, n, quote_))
                in_ = TIn::Text;
            break;
        case TIn::Instruction: {
            // The target first: "xml" after the root is a second document's
            // declaration.
            for (; i < n && !targetRead_; ++i) {
                const char c = d[i];
                // target_ takes at most 4 bytes, enough to tell xml from a longer target such as
                // xml-stylesheet, which is kept as "xml-". The | 0x20 ignores the case of the
                // letters. A '?' is not stepped over, since MarkupEnd has to count it.
                if (IsBlank(c) || c == '?') {
                    targetRead_ = true;
                    if (rootSeen_ && depth_ == 0 && target_.size() == 3 && (target_[0] | 0x20) == 'x' &&
                        (target_[1] | 0x20) == 'm' && (target_[2] | 0x20) == 'l')
                        outside(lt);
                    break;
                }
                if (target_.size() < 4)
                    target_ += c;
            }
            if (refused_ || i == n)
                break;
            markupInRoot_ |= depth_ > 0;
            [[fallthrough]];
        }
        case TIn::Comment:
        case TIn::Cdata: {
            // To "-->", "]]>" or "?>".
            const char close = in_ == TIn::Comment ? '-' : in_ == TIn::Cdata ? ']' : '?';
            // run_ is carried between pieces, so two dashes at the end of one and a '>' at the
            // start of the next still close a comment.
            const unsigned char needed = in_ == TIn::Instruction ? 1 : 2;
            if (xmlmarkup::MarkupEnd(d, i, n, close, needed, run_))
                in_ = TIn::Text;
            break;
        }
        }
    }
    // Added after the piece is read, since refuse counts this piece's own lines on top of lines_.
    if (!refused_ && !last)
        lines_ += Lines(d, n);
    return !refused_;
}

} // namespace stemlyx
