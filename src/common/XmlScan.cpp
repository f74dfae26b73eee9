#include "common/XmlScan.h"

#include "common/TextCodings.h"
#include "common/XmlMarkup.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace stemlyx {

using namespace codings;

EDocumentType::EDocumentType(const std::string& name)
    : ERunError(Kind::Parse, "The file holds a document type declaration (<!DOCTYPE " + ShownName(name) +
                                 " [ \xE2\x80\xA6 ]>) with declarations of its own (entities, default attribute "
                                 "values), which the program does not read."),
      name_(name)
{
}

namespace {

std::string EntityReferenceMessage(EEntityReference::TWhat what, const std::string& reference, std::size_t line)
{
    const std::string shown = "\"" + ShownName(reference) + "\"";
    const std::string on = " on line " + std::to_string(line);
    switch (what) {
    case EEntityReference::TWhat::Undeclared:
        return "The file refers to the entity " + shown + on +
               ", which it does not declare (the program reads only &lt; &gt; &amp; &apos; &quot; and character "
               "references).";
    case EEntityReference::TWhat::NotACharacter:
        return "The file refers to the character " + shown + on + ", which XML does not allow.";
    default:
        return "The file holds a \"&\"" + on + " that begins no entity or character reference (at " + shown +
               "); in XML the character is written \"&amp;\".";
    }
}

bool NameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool NameChar(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

bool XmlChar(char32_t v)
{
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Of a reference, the bytes kept for its message: more than sixty
// characters of four bytes.
constexpr std::size_t kReferenceKept = 256;

using xmlmarkup::Lines;

} // namespace

EEntityReference::EEntityReference(TWhat what, const std::string& reference, std::size_t line)
    : ERunError(Kind::Parse, EntityReferenceMessage(what, reference, line)), what_(what), reference_(reference),
      line_(line)
{
}

TXmlReferences::TRead TXmlReferences::reference(std::string_view s, bool last, std::size_t& end)
{
    using W = EEntityReference::TWhat;
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = u[i];
        const bool kept = reference_.size() < kReferenceKept;
        if (kept)
            reference_ += static_cast<char>(c);
        auto bad = [&](W what) {
            if (what == W::NoReference && kept)
                reference_.pop_back(); // what ended it is no part of it
            what_ = what;
            return TRead::Bad;
        };
        switch (ref_) {
        case TRef::Start:
            if (c == '#')
                ref_ = TRef::Hash;
            else if (NameStart(c))
                ref_ = TRef::Name;
            else
                return bad(W::NoReference);
            break;
        case TRef::Name:
            if (c == ';') {
                end = i + 1;
                for (const char* own : {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"})
                    if (reference_ == own)
                        return TRead::Read;
                return bad(W::Undeclared);
            }
            if (!NameChar(c))
                return bad(W::NoReference);
            break;
        case TRef::Hash:
            if (c == 'x') {
                ref_ = TRef::HexStart;
                break;
            }
            if (c < '0' || c > '9')
                return bad(W::NoReference);
            ref_ = TRef::Decimal;
            value_ = c - '0';
            break;
        case TRef::HexStart:
        case TRef::Decimal:
        case TRef::Hex: {
            const bool hex = ref_ != TRef::Decimal;
            if (c == ';' && ref_ != TRef::HexStart) {
                end = i + 1;
                return XmlChar(value_) ? TRead::Read : bad(W::NotACharacter);
            }
            const int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return bad(W::NoReference);
            ref_ = hex ? TRef::Hex : TRef::Decimal;
            value_ = std::min<char32_t>(value_ * (hex ? 16 : 10) + char32_t(digit), 0x110000);
            break;
        }
        }
    }
    if (last) {
        what_ = W::NoReference;
        return TRead::Bad;
    }
    return TRead::Cut;
}

void TXmlReferences::plain(const char* d, std::size_t& i, std::size_t to)
{
    // A markup character: its effect; false at a '<' that may begin a
    // comment, CDATA section or instruction.
    auto take = [&](std::size_t p) {
        const char c = d[p];
        if (in_ == TIn::Text) {
            if (c != '<')
                return true;
            if (p + 1 >= to || d[p + 1] == '!' || d[p + 1] == '?') {
                in_ = TIn::Open;
                open_.assign(1, '<');
                i = p + 1;
                return false;
            }
            in_ = TIn::Tag;
        } else if (in_ == TIn::Tag) {
            if (c == '>') {
                in_ = TIn::Text;
            } else if (c != '<') {
                in_ = TIn::Quoted;
                quote_ = c;
            }
        } else if (c == quote_) {
            in_ = TIn::Tag;
        }
        return true;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time, their '<', '>' and quotes in turn.
    const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), dq = _mm_set1_epi8('"'),
                  sq = _mm_set1_epi8('\'');
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, dq), _mm_cmpeq_epi8(v, sq)))));
        for (; mask != 0; mask &= mask - 1)
            if (!take(i + static_cast<std::size_t>(std::countr_zero(mask))))
                return;
    }
#endif
    for (; i < to; ++i) {
        const char c = d[i];
        if ((c == '<' || c == '>' || c == '"' || c == '\'') && !take(i))
            return;
    }
}

void TXmlReferences::markup(std::string_view piece, std::size_t to)
{
    const char* d = piece.data();
    std::size_t i = markupAt_;
    while (i < to) {
        switch (in_) {
        case TIn::Text:
        case TIn::Tag:
        case TIn::Quoted:
            plain(d, i, to);
            break;
        case TIn::Open:
            // A comment's, CDATA section's or instruction's start, or a tag.
            open_ += d[i++];
            if (open_ == "<?") {
                in_ = TIn::Instruction;
            } else if (open_ == "<!--") {
                in_ = TIn::Comment;
            } else if (open_ == "<![CDATA[") {
                in_ = TIn::Cdata;
            } else if (!std::string_view("<!--").starts_with(open_) &&
                       !std::string_view("<![CDATA[").starts_with(open_)) {
                // A document type's literals may hold '&'.
                in_ = open_[1] == '!' ? TIn::Declaration : TIn::Tag;
                quote_ = 0;
                --i; // read again as the tag's
            }
            run_ = 0;
            break;
        case TIn::Declaration:
            if (xmlmarkup::DeclarationEnd(d, i, to, quote_))
                in_ = TIn::Text;
            break;
        default: {
            // To "-->", "]]>" or "?>".
            const char close = in_ == TIn::Comment ? '-' : in_ == TIn::Cdata ? ']' : '?';
            const unsigned char needed = in_ == TIn::Instruction ? 1 : 2;
            if (xmlmarkup::MarkupEnd(d, i, to, close, needed, run_))
                in_ = TIn::Text;
            break;
        }
        }
    }
    markupAt_ = to;
}

bool TXmlReferences::Feed(std::string_view piece, bool last)
{
    if (refused_)
        return false;
    markupAt_ = 0;
    std::size_t i = 0;
    if (inReference_) {
        std::size_t end = 0;
        const TRead r = reference(piece, last, end);
        if (r == TRead::Bad) {
            refused_ = true;
            at_ = 0;
            return false;
        }
        i = r == TRead::Cut ? piece.size() : end;
        inReference_ = r == TRead::Cut;
    }
    const char* d = piece.data();
    const std::size_t n = piece.size();
    while (i < n) {
        const void* amp = std::memchr(d + i, '&', n - i);
        if (!amp)
            break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(amp) - d);
        ref_ = TRef::Start;
        value_ = 0;
        reference_.assign(1, '&');
        std::size_t end = 0;
        const TRead r = reference(piece.substr(at + 1), last, end);
        if (r == TRead::Read) {
            i = at + 1 + end;
            continue;
        }
        // Only here is the markup read: a comment, CDATA section,
        // instruction or document type holds any '&'.
        markup(piece, at);
        if (in_ == TIn::Comment || in_ == TIn::Cdata || in_ == TIn::Instruction || in_ == TIn::Declaration) {
            i = at + 1;
            continue;
        }
        line_ = lines_ + Lines(d, at) + 1;
        if (r == TRead::Bad) {
            refused_ = true;
            at_ = at;
            return false;
        }
        inReference_ = true;
        break;
    }
    if (!last) {
        markup(piece, n);
        lines_ += Lines(d, n);
    }
    return true;
}

TXmlProlog::TStep TXmlProlog::Read(std::string_view all, bool last)
{
    const std::size_t n = all.size();
    if (at_ == 0 && in_ == TIn::Top) {
        if (!last && n < 3 && kUtf8Mark.starts_with(all))
            return TStep::More;
        at_ = Utf8MarkSize(all);
    }
    for (bool read = false; !read;) {
        if (in_ == TIn::Top) {
            while (at_ < n && IsBlank(all[at_]))
                ++at_;
            const std::string_view rest = all.substr(at_);
            if (!last && (rest.empty() || std::string_view("<!DOCTYPE").starts_with(rest) ||
                          std::string_view("<!--").starts_with(rest)))
                return TStep::More;
            if (rest.starts_with("<?")) {
                in_ = TIn::Instruction;
                at_ += 2;
            } else if (rest.starts_with("<!--")) {
                in_ = TIn::Comment;
                at_ += 4;
            } else if (rest.starts_with("<!DOCTYPE")) {
                in_ = TIn::Type;
                at_ += 9;
                typeAt_ = at_;
            } else {
                read = true; // the root element, or what the parser refuses
            }
        } else if (in_ == TIn::Instruction || in_ == TIn::Comment) {
            const std::string_view end = in_ == TIn::Instruction ? "?>" : "-->";
            const std::size_t e = all.find(end, at_);
            if (e == std::string_view::npos) {
                // An end cut by the piece's end is found the next time.
                at_ = std::max(at_, n >= end.size() - 1 ? n - (end.size() - 1) : 0);
                if (!last)
                    return TStep::More;
                read = true;
            } else {
                at_ = e + end.size();
                in_ = TIn::Top;
            }
        } else {
            for (; at_ < n; ++at_) {
                const char c = all[at_];
                if (quote_ != 0) {
                    if (c == quote_)
                        quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '[') {
                    // Declarations of its own: the message names the type.
                    std::size_t from = typeAt_;
                    while (from < at_ && IsBlank(all[from]))
                        ++from;
                    std::size_t to = from;
                    while (to < at_ && !IsBlank(all[to]))
                        ++to;
                    type_.assign(all.substr(from, to - from));
                    return TStep::Refused;
                } else if (c == '>') {
                    break;
                }
            }
            if (at_ < n) {
                ++at_;
                in_ = TIn::Top;
            } else if (!last) {
                return TStep::More;
            } else {
                read = true;
            }
        }
    }
    done_ = true;
    return TStep::Read;
}

} // namespace stemlyx
