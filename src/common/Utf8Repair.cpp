/*
 * Decodes XML text of several codings to UTF-8, in pieces or whole, and refuses what the program
 * does not read. TXmlDecoder::Feed holds the start until its coding shows, then sends each piece
 * through decode, through prolog until the root element is reached, and through the reference and
 * outline checks. State for sequences, units and references cut between pieces stays in the
 * objects, so pieces must come in order, with last on the final one. After a refusal Feed gives
 * empty text, and the reason is there as a message or an exception. TUtf8RepairDevice offers the
 * same decoding as a QIODevice.
 */
#include "common/Utf8Repair.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stemlyx {

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr int kInvalid = 0;
// Not above zero, like kInvalid, so the callers' test for a usable length covers both; only the
// repair treats them differently.
constexpr int kCut = -1; // the bytes there are the start of a sequence

// The sequence at p (avail bytes): its length when well-formed.
int SequenceAt(const unsigned char* p, std::size_t avail)
{
    // Needs avail of at least 1, as the lead byte is read unconditionally.
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len;
    // The lead byte decides these limits: E0 and F0 raise the lower one to shut out overlong
    // forms, ED lowers the upper one to shut out surrogates, and F4 lowers it to end at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else
        return kInvalid;
    // A wrong byte is reported ahead of a missing one, so kCut means that more bytes could still
    // complete the sequence.
    for (int k = 1; k < len; ++k) {
        if (static_cast<std::size_t>(k) >= avail)
            return kCut;
        const unsigned char c = p[k];
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF))
            return kInvalid;
    }
    return len;
}

// Trusts its argument to be a character up to U+10FFFF; decode puts U+FFFD in place of other
// values before it calls this.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Appends the text to out, each byte outside a well-formed sequence read as
// Windows-1252; the number of such bytes. With a carry and not last, a
// sequence cut by the end goes into the carry instead.
std::size_t RepairInto(std::string_view text, bool last, std::string& out, std::string* carry)
{
    std::size_t bad = 0, i = 0;
    const auto* u = reinterpret_cast<const unsigned char*>(text.data());
    while (i < text.size()) {
        const std::size_t valid = ValidUtf8Length(text.substr(i));
        out.append(text.data() + i, valid);
        i += valid;
        if (i == text.size())
            break;
        // Kept back only when a next piece can complete it. Otherwise the bytes are read singly
        // below, and each adds one to the count.
        if (carry && !last && SequenceAt(u + i, text.size() - i) == kCut) {
            carry->assign(text.substr(i));
            break;
        }
        AppendUtf8(out, Windows1252Char(u[i]));
        ++bad;
        // Moves by a single byte, since the bytes after a false lead may begin a good sequence of
        // their own.
        ++i;
    }
    return bad;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

char16_t Windows1252Char(unsigned char byte)
{
    // Of the 32 bytes here, five have a zero in the table and give U+FFFD.
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80] ? kCp1252High[byte - 0x80] : char16_t(0xFFFD);
    return char16_t(byte);
}

std::optional<unsigned char> Windows1252Byte(char16_t ch)
{
    // The range 0x80 to 0x9F is left out because those bytes stand for other characters: U+20AC is
    // found at entry 0 and gives 0x80.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::size_t ValidUtf8Length(std::string_view text)
{
    const auto* u = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // ASCII eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, u + i, 8);
            // One set top bit ends the fast loop. The bytes before it in this block are then
            // stepped over singly until the sequence itself is reached.
            if (w & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (u[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = SequenceAt(u + i, n - i);
        // The place returned is the start of the bad or cut sequence, which is where RepairInto
        // and the carry go on.
        if (len <= 0)
            return i;
        i += static_cast<std::size_t>(len);
    }
    return n;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

// Bytes of a byte-order mark of UTF-8 at the start.
std::size_t Utf8MarkSize(std::string_view s)
{
    return s.starts_with(kUtf8Mark) ? 3 : 0;
}

// UTF-16 or UTF-32 by its byte-order mark or its first bytes: a character
// below 0x80 with the other bytes of its unit zero.
std::optional<TTextCoding> WideCoding(std::string_view s)
{
    auto b = [&s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0x100u; };
    // The order of these tests matters, as each UTF-32 pattern of little-endian bytes also fits a
    // UTF-16 one: FF FE 00 00 begins with the mark FF FE.
    if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF)
        return TTextCoding::Utf32BE;
    if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0)
        return TTextCoding::Utf32LE;
    if (b(0) == 0xFE && b(1) == 0xFF)
        return TTextCoding::Utf16BE;
    if (b(0) == 0xFF && b(1) == 0xFE)
        return TTextCoding::Utf16LE;
    auto ascii = [](unsigned v) { return v > 0 && v < 0x80; };
    // No mark, but a first character in ASCII: "<" is 00 00 00 3C here, 3C 00 00 00 in the other
    // order, and 00 3C or 3C 00 in UTF-16.
    if (b(0) == 0 && b(1) == 0 && b(2) == 0 && ascii(b(3)))
        return TTextCoding::Utf32BE;
    if (ascii(b(0)) && b(1) == 0 && b(2) == 0 && b(3) == 0)
        return TTextCoding::Utf32LE;
    if (b(0) == 0 && ascii(b(1)))
        return TTextCoding::Utf16BE;
    if (ascii(b(0)) && b(1) == 0)
        return TTextCoding::Utf16LE;
    return std::nullopt;
}

bool AllAscii(std::string_view s)
{
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

bool StartsDeclaration(std::string_view s) { return s.size() >= 6 && s.substr(0, 5) == "<?xml" && IsBlank(s[5]); }

// The start (its mark, if any, left out) shows its declaration whole, or has
// none. `searched`: how far an earlier call has looked for its end.
bool DeclarationShown(std::string_view s, bool last, std::size_t& searched)
{
    if (last)
        return true;
    // Four bytes tell UTF-16 and UTF-32 apart from the rest.
    if (s.size() < 6)
        return s.size() >= 4 && !std::string_view("<?xml").starts_with(s.substr(0, std::min<std::size_t>(s.size(), 5)));
    if (!StartsDeclaration(s))
        return true;
    // Starts behind "<?xml" at the earliest, and otherwise where the last call left off, so a long
    // start fed in small pieces is not searched anew each time.
    if (s.find("?>", std::max<std::size_t>(searched, 5)) != npos)
        return true;
    searched = s.size() - 1; // a '?' at the end may begin it
    return false;
}

// The encoding name of the declaration at the start of s: its place and
// length; false when none is named.
bool DeclaredName(std::string_view s, std::size_t& valueAt, std::size_t& valueSize)
{
    if (!StartsDeclaration(s))
        return false;
    const std::size_t end = s.find("?>");
    // The name is looked for inside the declaration alone; an "encoding" later in the document is
    // no declared one, and an unended declaration is searched for 512 bytes at most.
    const std::string_view decl = s.substr(0, end == npos ? std::min<std::size_t>(s.size(), 512) : end);
    std::size_t at = decl.find("encoding");
    if (at == npos)
        return false;
    at += 8;
    while (at < decl.size() && IsBlank(decl[at]))
        ++at;
    if (at >= decl.size() || decl[at] != '=')
        return false;
    ++at;
    while (at < decl.size() && IsBlank(decl[at]))
        ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return false;
    const char quote = decl[at++];
    const std::size_t close = decl.find(quote, at);
    // Both results are set only on success; a caller's values stay as they were when false is
    // returned.
    valueAt = at;
    valueSize = (close == npos ? decl.size() : close) - at;
    return true;
}

std::string Lower(std::string_view s)
{
    std::string v(s);
    for (char& c : v)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return v;
}

bool Utf8Name(std::string_view name)
{
    const std::string v = Lower(name);
    return v == "utf-8" || v == "utf8";
}

// ISO-8859-15 where it differs from ISO-8859-1.
constexpr std::pair<unsigned char, char16_t> kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                                         {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                                         {0xBD, 0x0153}, {0xBE, 0x0178}};

void AppendSingleBytes(TTextCoding coding, std::string_view text, std::string& out)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, SingleByteChar(coding, b));
    }
}

// The text with the declaration's encoding name at [at, at + size) made
// UTF-8.
void AppendNamedUtf8(std::string_view text, std::size_t at, std::size_t size, std::string& out)
{
    // Room for the five letters is included, so the appends below do not move the storage again.
    out.reserve(out.size() + text.size() + 8);
    out.append(text.substr(0, at));
    out += "UTF-8";
    out.append(text.substr(at + size));
}

} // namespace

// A mark decides for UTF-8, a wide coding against it, and a text that names no encoding counts as
// UTF-8, the XML default.
bool DeclaresUtf8(std::string_view start)
{
    if (Utf8MarkSize(start) > 0)
        return true;
    if (WideCoding(start))
        return false;
    std::size_t at = 0, size = 0;
    if (!DeclaredName(start, at, size))
        return true;
    const std::string value = Lower(start.substr(at, size));
    return value == "utf-8" || value == "utf8" || value == "us-ascii" || value == "ascii";
}

TDeclaredCoding DeclaredCoding(std::string_view start)
{
    TDeclaredCoding d;
    if (const std::optional<TTextCoding> wide = WideCoding(start)) {
        d.coding = *wide;
        d.marked = true;
        return d;
    }
    const std::size_t mark = Utf8MarkSize(start);
    d.marked = mark > 0;
    const std::string_view s = start.substr(mark);
    std::size_t at = 0, size = 0;
    if (!DeclaredName(s, at, size))
        return d;
    d.name.assign(s.substr(at, size));
    // The mark's three bytes are added back, because at was found in the text behind it.
    d.valueAt = mark + at;
    // Leaves known true even for a name outside the lists, so a marked text is not refused for
    // what it declares.
    if (mark > 0) // the mark decides
        return d;
    const std::string v = Lower(d.name);
    auto any = [&v](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (v == n)
                return true;
        return false;
    };
    if (any({"utf-8", "utf8", "us-ascii", "ascii"}))
        d.coding = TTextCoding::Utf8;
    else if (any({"windows-1252", "cp1252", "x-cp1252"}))
        d.coding = TTextCoding::Windows1252;
    else if (any({"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1", "iso-ir-100", "cp819",
                  "ibm819", "csisolatin1"}))
        d.coding = TTextCoding::Latin1;
    else if (any({"iso-8859-15", "iso8859-15", "iso_8859-15", "latin-9", "latin9", "l9"}))
        d.coding = TTextCoding::Latin9;
    else
        d.known = false;
    return d;
}

char16_t SingleByteChar(TTextCoding coding, unsigned char byte)
{
    if (coding == TTextCoding::Windows1252)
        return Windows1252Char(byte);
    if (coding == TTextCoding::Latin9)
        for (const auto& [b, ch] : kLatin9)
            if (b == byte)
                return ch;
    // Latin1 ends here for all its bytes, as ISO-8859-1 has the same values as the first 256
    // characters of Unicode.
    return char16_t(byte);
}

std::string ShownName(std::string_view name)
{
    constexpr std::size_t kShown = 60;
    std::string text;
    // A name can come from a text whose bytes are not UTF-8, so stray bytes are repaired before
    // characters are counted.
    if (ValidUtf8Length(name) == name.size())
        text.assign(name);
    else
        RepairInto(name, true, text, nullptr);
    std::size_t chars = 0, i = 0;
    for (; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == kShown)
            break;
    if (i == text.size())
        return text;
    // i is the first byte of the character after the 60th, so what is left ends on a whole
    // character.
    text.resize(i);
    return text + "\xE2\x80\xA6";
}

EUnknownEncoding::EUnknownEncoding(const std::string& name)
    : ERunError(Kind::Parse, "The file declares the encoding \"" + ShownName(name) +
                                 "\", which the program cannot read (it reads UTF-8, UTF-16, UTF-32, windows-1252, "
                                 "ISO-8859-1 and ISO-8859-15)."),
      name_(name)
{
}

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
    // The default stands for NoReference, a '&' that begins no reference; there the text shown is
    // what was read up to the byte that broke it off.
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

// Bytes from 0x80 up all pass, so names in other scripts are taken without decoding and a piece
// may end inside a character.
bool NameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool NameChar(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The ranges leave out most control characters, the surrogates, U+FFFE and U+FFFF. The 0x110000
// that reference uses for numbers too large fails here too.
bool XmlChar(char32_t v)
{
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

// Gives -1 for what is no hexadecimal digit, ';' included, which reference takes as the end of a
// possible reference.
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

// The '\n' of a text.
std::size_t Lines(const char* d, std::size_t n)
{
    std::size_t lines = 0, i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each lane counting to at most 255.
    const __m128i newline = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i counts = _mm_setzero_si128();
        // A match is 0xFF, that is -1, so subtracting it adds one to its lane. The 256th round
        // could wrap a lane to 0, hence the stop at 255.
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16)
            counts = _mm_sub_epi8(
                counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), newline));
        // Adds up the eight lanes of each half into a 64-bit sum, at most 8 * 255 = 2040, and the
        // two halves are then added to the total.
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lines += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    // Takes the last bytes, fewer than sixteen, or the whole text where SSE2 is not there.
    for (; i < n; ++i)
        lines += d[i] == '\n';
    return lines;
}


} // namespace

EEntityReference::EEntityReference(TWhat what, const std::string& reference, std::size_t line)
    : ERunError(Kind::Parse, EntityReferenceMessage(what, reference, line)), what_(what), reference_(reference),
      line_(line)
{
}

// Reads the bytes behind a '&' as a state machine. ref_, value_ and reference_ outlive the call,
// so after Cut the next piece goes on where this one ended. On Read, end is the place just behind
// the ';' in s: for "amp;x" it is 4.
TXmlReferences::TRead TXmlReferences::reference(std::string_view s, bool last, std::size_t& end)
{
    using W = EEntityReference::TWhat;
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = u[i];
        // Reading goes on past the limit, but the bytes are dropped. The five names compared below
        // are far shorter, so a shortened reference_ cannot pass for one of them.
        const bool kept = reference_.size() < kReferenceKept;
        if (kept)
            reference_ += static_cast<char>(c);
        auto bad = [&](W what) {
            // Taken off only if it was put on; past the limit the last byte kept belongs to the
            // reference.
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
                // reference_ holds the '&' and the ';' too, so the comparison is with the whole
                // reference. Case counts: "&LT;" is undeclared.
                for (const char* own : {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"})
                    if (reference_ == own)
                        return TRead::Read;
                return bad(W::Undeclared);
            }
            if (!NameChar(c))
                return bad(W::NoReference);
            break;
        case TRef::Hash:
            // Only a small x begins a hexadecimal number, as in XML; "&#X41;" is no reference.
            if (c == 'x') {
                ref_ = TRef::HexStart;
                break;
            }
            if (c < '0' || c > '9')
                return bad(W::NoReference);
            // The first digit is taken in this state, so "&#;" is refused for having none.
            ref_ = TRef::Decimal;
            value_ = c - '0';
            break;
        case TRef::HexStart:
        case TRef::Decimal:
        case TRef::Hex: {
            const bool hex = ref_ != TRef::Decimal;
            // In HexStart no digit has come yet, so the ';' of "&#x;" goes on to the digit test
            // and fails there.
            if (c == ';' && ref_ != TRef::HexStart) {
                end = i + 1;
                return XmlChar(value_) ? TRead::Read : bad(W::NotACharacter);
            }
            const int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return bad(W::NoReference);
            ref_ = hex ? TRef::Hex : TRef::Decimal;
            // Held at 0x110000, one past the last character, so that any number of digits cannot
            // overflow and wrap round to an allowed value. "&#8364;" goes 8, 83, 836, 8364, which
            // is U+20AC.
            value_ = std::min<char32_t>(value_ * (hex ? 16 : 10) + char32_t(digit), 0x110000);
            break;
        }
        }
    }
    // The text ended before the ';', which also covers a '&' as its very last byte, where s is
    // empty.
    if (last) {
        what_ = W::NoReference;
        return TRead::Bad;
    }
    return TRead::Cut;
}

// Reads text, tags and quoted values, in which four characters alone can change the state. It
// returns with i at to, or just behind a '<' whose meaning is still open, with in_ set to Open for
// markup to go on.
void TXmlReferences::plain(const char* d, std::size_t& i, std::size_t to)
{
    // A markup character: its effect; false at a '<' that may begin a
    // comment, CDATA section or instruction.
    auto take = [&](std::size_t p) {
        const char c = d[p];
        if (in_ == TIn::Text) {
            if (c != '<')
                return true;
            // Also open when '<' is the last byte before to, since the next one is not looked at
            // in this call.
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
                // Within quotes a '<' or '>' changes nothing, and only the same kind of quote
                // leads back to the tag: the '>' in a="x>y" does not end it.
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
        // The lowest set bit is the first of the sixteen bytes, so the characters come in text
        // order; mask & (mask - 1) clears it. The early return keeps the i that take has set.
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

// Brings the markup state from markupAt_ up to to, so within one piece to must not go backwards.
// What a later piece needs, such as the opening read so far or the quote waited for, stays in the
// members.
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
                // The character that settled it may itself be a '>' or a quote, which the new
                // state has to see.
                --i; // read again as the tag's
            }
            // Characters of the opening do not count towards the end: in "<!-->" the '>' finds
            // run_ at 0 and the comment stays open.
            run_ = 0;
            break;
        case TIn::Declaration:
            for (; i < to; ++i) {
                const char c = d[i];
                // Inside a quoted literal a '>' does not end the declaration.
                if (quote_ != 0) {
                    if (c == quote_)
                        quote_ = 0;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '>') {
                    in_ = TIn::Text;
                    ++i;
                    break;
                }
            }
            break;
        default: {
            // To "-->", "]]>" or "?>".
            const char close = in_ == TIn::Comment ? '-' : in_ == TIn::Cdata ? ']' : '?';
            // An instruction ends at one '?' before the '>', a comment or CDATA section at two of
            // its characters.
            const unsigned char needed = in_ == TIn::Instruction ? 1 : 2;
            for (; i < to; ++i) {
                const char c = d[i];
                if (c == '>' && run_ >= needed) {
                    in_ = TIn::Text;
                    ++i;
                    break;
                }
                // Held at 2, which is enough for the test and cannot overflow: in "]]]>" it goes
                // 1, 2, 2 and the '>' closes. Another character sets it back to 0.
                run_ = c == close ? static_cast<unsigned char>(std::min(run_ + 1, 2)) : 0;
            }
            break;
        }
        }
    }
    markupAt_ = to;
}

// Looks for '&' alone and tries each as a reference first, because the markup around it matters
// only when that fails or is cut. Returns false at the first bad one, with at_ its place in this
// piece, and on each call after that.
bool TXmlReferences::Feed(std::string_view piece, bool last)
{
    if (refused_)
        return false;
    // The place counts within one piece, so it starts again while in_ and the rest of the state go
    // on.
    markupAt_ = 0;
    std::size_t i = 0;
    if (inReference_) {
        std::size_t end = 0;
        const TRead r = reference(piece, last, end);
        if (r == TRead::Bad) {
            refused_ = true;
            // The '&' was in an earlier piece, so nothing of this one comes before it. line_ was
            // set when it was found.
            at_ = 0;
            return false;
        }
        // After Cut the whole piece belonged to the reference, and the search below has nothing
        // left.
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
            // end counts from behind the '&', hence the 1. A well-formed reference is accepted
            // wherever it stands, so markup is not asked.
            i = at + 1 + end;
            continue;
        }
        // Only here is the markup read: a comment, CDATA section,
        // instruction or document type holds any '&'.
        markup(piece, at);
        if (in_ == TIn::Comment || in_ == TIn::Cdata || in_ == TIn::Instruction || in_ == TIn::Declaration) {
            // The '&' is plain content here. The search goes on right behind it, since reference
            // may have read past the end of the comment or section.
            i = at + 1;
            continue;
        }
        // Lines are counted from 1: the line ends of earlier pieces and those before the '&' in
        // this one, plus one. Set for a cut reference too, as it may turn out bad in a later
        // piece.
        line_ = lines_ + Lines(d, at) + 1;
        if (r == TRead::Bad) {
            refused_ = true;
            at_ = at;
            return false;
        }
        inReference_ = true;
        break;
    }
    // Brings state and line count to the piece's end for the next one; after the last piece nobody
    // needs them.
    if (!last) {
        markup(piece, n);
        lines_ += Lines(d, n);
    }
    return true;
}

std::optional<TRepairedText> DecodeXmlText(std::string_view text, bool declareUtf8)
{
    TXmlDecoder d(declareUtf8);
    const std::string_view out = d.Feed(text, true);
    d.ThrowIfRefused();
    // The same view means that nothing was changed, and no copy is made; the caller goes on with
    // its own text.
    if (out.data() == text.data() && out.size() == text.size())
        return std::nullopt;
    TRepairedText r;
    r.bytes = d.Repaired();
    r.text = d.TakeLast(out);
    return r;
}

std::optional<TRepairedText> RepairUtf8(std::string_view text)
{
    const std::size_t valid = ValidUtf8Length(text);
    // Validity is tested first, so a well-formed text costs no look at its declaration, and a text
    // in another encoding is left alone.
    if (valid == text.size() || !DeclaresUtf8(text))
        return std::nullopt;
    TRepairedText r;
    // A stray byte grows to two or three, so some room is added in advance for a few of them.
    r.text.reserve(text.size() + text.size() / 32 + 16);
    r.text.append(text.data(), valid);
    r.bytes = RepairInto(text.substr(valid), true, r.text, nullptr);
    return r;
}

std::string_view TUtf8Repair::Feed(std::string_view piece, bool last)
{
    std::string_view work = piece;
    // Until the decision carry_ holds the start of the text; from then on it holds a sequence cut
    // at a piece's end.
    if (!decided_) {
        // The start is held until it shows its declaration whole.
        carry_.append(piece);
        // Fewer than three bytes that fit the mark, none at all included, cannot yet tell whether
        // there is one.
        if (!last && (carry_.size() < 3 && kUtf8Mark.starts_with(carry_)))
            return {};
        if (!DeclarationShown(std::string_view(carry_).substr(Utf8MarkSize(carry_)), last, searched_))
            return {};
        decided_ = true;
        applies_ = DeclaresUtf8(carry_);
        // Frees carry_ for its second use and puts the held start where the returned view may
        // point until the next call.
        buffer_.swap(carry_);
        carry_.clear();
        work = buffer_;
        if (!applies_)
            return work;
    } else if (!applies_) {
        return piece;
    } else if (!carry_.empty()) {
        buffer_.assign(carry_);
        buffer_.append(piece);
        carry_.clear();
        work = buffer_;
    }
    const std::size_t valid = ValidUtf8Length(work);
    if (valid == work.size())
        return work;
    std::string out;
    out.reserve(work.size() + 16);
    out.append(work.data(), valid);
    repaired_ += RepairInto(work.substr(valid), last, out, &carry_);
    // out was built from work, which may lie in buffer_, so the two change places only when it is
    // complete.
    buffer_.swap(out);
    return buffer_;
}

std::string_view TXmlDecoder::Feed(std::string_view piece, bool last)
{
    if (Failed())
        return {};
    std::string_view raw = piece;
    if (!decided_) {
        // The start is held until it shows its encoding: the first bytes,
        // then a declaration's end. A whole text is not copied.
        auto shown = [&](std::string_view s) {
            if (last)
                return true;
            // Two bytes such as FF FE could still be UTF-16 or UTF-32, so no decision is made on
            // fewer than four unless the text ends.
            if (s.size() < 4)
                return false;
            if (WideCoding(s) || Utf8MarkSize(s) > 0)
                return true;
            return DeclarationShown(s, false, searched_);
        };
        // The usual case of a first piece that shows enough: it is read in place and start_ stays
        // empty.
        if (start_.empty() && shown(piece)) {
            raw = piece;
        } else {
            start_.append(piece);
            if (!shown(start_))
                return {};
            raw = start_;
        }
        decided_ = true;
        coding_ = DeclaredCoding(raw);
        if (!coding_.known) {
            refusal_ = TRefusal::Encoding;
            // A declaration with encoding="" gives an empty name, which a message could not show.
            refusedEncoding_ = coding_.name.empty() ? std::string("?") : coding_.name;
            std::string().swap(start_);
            return {};
        }
        if (coding_.coding == TTextCoding::Utf8)
            utf8_.ReadAsUtf8();
    } else if (!start_.empty()) {
        // Not freed in the call that used it, because the view returned then may lie in it.
        std::string().swap(start_); // given on by the last call
    }
    std::string_view text = decode(raw, last);
    if (!prolog_.done)
        text = prolog(text, last);
    if (Failed())
        return {};
    // The first of a bad reference and a bad outline is the reason; the
    // outline where both start at one place.
    const bool referenceBefore = references_.InReference();
    const bool referencesRead = references_.Feed(text, last);
    const bool outlineRead = outline_.Feed(text, last);
    if (!outlineRead && (referencesRead || (!referenceBefore && outline_.At() <= references_.At()))) {
        refusal_ = TRefusal::Outline;
        // The text before the bad place is still given with the refusal, so a caller has to ask
        // Failed() even when it gets text.
        return text.substr(0, outline_.At());
    }
    if (!referencesRead) {
        refusal_ = TRefusal::Reference;
        return text.substr(0, references_.At());
    }
    return text;
}

// Turns raw bytes into UTF-8. The view lies in raw itself, in utf8_ or in converted_, which the
// next call overwrites.
std::string_view TXmlDecoder::decode(std::string_view raw, bool last)
{
    switch (coding_.coding) {
    case TTextCoding::Utf8: return utf8_.Feed(raw, last);
    case TTextCoding::Windows1252:
    case TTextCoding::Latin1:
    case TTextCoding::Latin9:
        // Only ASCII: the same text in every one of them.
        if (AllAscii(raw))
            return raw;
        converted_.clear();
        converted_.reserve(raw.size() + raw.size() / 8 + 16);
        AppendSingleBytes(coding_.coding, raw, converted_);
        return converted_;
    default: break;
    }
    // UTF-16 or UTF-32, a unit at a time; what cannot be read as a character
    // is U+FFFD.
    const bool utf16 = coding_.coding == TTextCoding::Utf16LE || coding_.coding == TTextCoding::Utf16BE;
    const bool little = coding_.coding == TTextCoding::Utf16LE || coding_.coding == TTextCoding::Utf32LE;
    const std::size_t unit = utf16 ? 2 : 4;
    converted_.clear();
    // A UTF-16 unit of two bytes gives at most three in UTF-8. For UTF-32 half the size is a first
    // guess, and the string grows when it is not enough.
    converted_.reserve(raw.size() * (utf16 ? 3 : 1) / 2 + 16);
    auto value = [&](const char* p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        char32_t v = 0;
        // Byte k of the value, lowest first, comes from the front in little-endian order and from
        // the back otherwise: 20 AC read big-endian gives AC, then 20 << 8, so 0x20AC.
        for (std::size_t k = 0; k < unit; ++k)
            v |= char32_t(u[little ? k : unit - 1 - k]) << (8 * k);
        return v;
    };
    auto take = [&](char32_t v) {
        // A mark is dropped only as the first unit of the whole text; a later U+FEFF is a
        // character and stays.
        if (firstUnit_) {
            firstUnit_ = false;
            if (v == 0xFEFF)
                return;
        }
        if (!utf16) {
            AppendUtf8(converted_, v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) ? char32_t(0xFFFD) : v);
            return;
        }
        if (high_ != 0) {
            const char32_t high = high_;
            high_ = 0;
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The first half may
                // have come with the piece before, as high_ outlives the call.
                AppendUtf8(converted_, 0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00));
                return;
            }
            // The first half had no partner and becomes U+FFFD; v is then read for itself, as it
            // may be a character or another first half.
            AppendUtf8(converted_, 0xFFFD);
        }
        if (v >= 0xD800 && v <= 0xDBFF)
            high_ = v;
        else
            AppendUtf8(converted_, v >= 0xDC00 && v <= 0xDFFF ? char32_t(0xFFFD) : v);
    };
    std::size_t i = 0;
    if (!unitCarry_.empty()) {
        // Completes the unit the last piece left unfinished. A piece too short for that is used up
        // here, and the carry goes on waiting.
        while (unitCarry_.size() < unit && i < raw.size())
            unitCarry_ += raw[i++];
        if (unitCarry_.size() == unit) {
            take(value(unitCarry_.data()));
            unitCarry_.clear();
        }
    }
    for (; i + unit <= raw.size(); i += unit)
        take(value(raw.data() + i));
    unitCarry_.append(raw.substr(i));
    if (last) {
        // One U+FFFD stands for whatever is left over, be it part of a unit, a first half without
        // its second, or both.
        if (!unitCarry_.empty() || high_ != 0)
            AppendUtf8(converted_, 0xFFFD);
        unitCarry_.clear();
        high_ = 0;
    }
    return converted_;
}

// Reads up to the root element to refuse a document type with declarations of its own, and holds
// the text back until then. p.at and p.in say where to go on, counted in the held text, so what
// was read before is not read again.
std::string_view TXmlDecoder::prolog(std::string_view text, bool last)
{
    // Read on where the last piece stopped, over the text held with this one.
    std::string_view all = text;
    if (!held_.empty()) {
        held_.append(text);
        all = held_;
    }
    enum { kTop, kInstruction, kComment, kType };
    TProlog& p = prolog_;
    const std::size_t n = all.size();
    auto hold = [&] {
        // Copied only the first time; later all is held_ itself, with the new piece appended
        // already.
        if (all.data() != held_.data())
            held_.assign(all);
        return std::string_view();
    };
    if (p.at == 0 && p.in == kTop) {
        if (!last && n < 3 && kUtf8Mark.starts_with(all))
            return hold();
        // The mark stays in the text; only the reading starts behind it.
        p.at = Utf8MarkSize(all);
    }
    for (bool read = false; !read;) {
        if (p.in == kTop) {
            while (p.at < n && IsBlank(all[p.at]))
                ++p.at;
            const std::string_view rest = all.substr(p.at);
            // Too little is there to tell what begins: "<" or "<!" could become a comment or a
            // document type, and no text at all could become anything.
            if (!last && (rest.empty() || std::string_view("<!DOCTYPE").starts_with(rest) ||
                          std::string_view("<!--").starts_with(rest)))
                return hold();
            if (rest.starts_with("<?")) {
                p.in = kInstruction;
                p.at += 2;
            } else if (rest.starts_with("<!--")) {
                p.in = kComment;
                p.at += 4;
            } else if (rest.starts_with("<!DOCTYPE")) {
                p.in = kType;
                p.at += 9;
                // Where the type's name is looked for if it has to be refused.
                p.typeAt = p.at;
            } else {
                read = true; // the root element, or what the parser refuses
            }
        } else if (p.in == kInstruction || p.in == kComment) {
            const std::string_view end = p.in == kInstruction ? "?>" : "-->";
            const std::size_t e = all.find(end, p.at);
            if (e == npos) {
                // An end cut by the piece's end is found the next time.
                p.at = std::max(p.at, n >= end.size() - 1 ? n - (end.size() - 1) : 0);
                if (!last)
                    return hold();
                // Unclosed when the text ends: the reading stops and the text is given on as it
                // is.
                read = true;
            } else {
                p.at = e + end.size();
                p.in = kTop;
            }
        } else {
            for (; p.at < n; ++p.at) {
                const char c = all[p.at];
                // A '[' or '>' inside a quoted identifier is part of it and neither refuses nor
                // ends the type.
                if (p.quote != 0) {
                    if (c == p.quote)
                        p.quote = 0;
                } else if (c == '"' || c == '\'') {
                    p.quote = c;
                } else if (c == '[') {
                    // Declarations of its own: the message names the type.
                    std::size_t from = p.typeAt;
                    while (from < p.at && IsBlank(all[from]))
                        ++from;
                    // Ends at a blank or at the '[': both "<!DOCTYPE note [" and "<!DOCTYPE note["
                    // give "note".
                    std::size_t to = from;
                    while (to < p.at && !IsBlank(all[to]))
                        ++to;
                    refusal_ = TRefusal::DocumentType;
                    // Copied before held_ is freed, as all may be a view into it.
                    refusedType_.assign(all.substr(from, to - from));
                    std::string().swap(held_);
                    return {};
                } else if (c == '>') {
                    break;
                }
            }
            if (p.at < n) {
                // A type without a '[' is passed over and stays in the text given on.
                ++p.at;
                p.in = kTop;
            } else if (!last) {
                return hold();
            } else {
                read = true;
            }
        }
    }
    // From here on Feed skips this method, and pieces go straight from decode to the checks.
    p.done = true;
    // The declaration names UTF-8 from here on.
    const std::size_t mark = Utf8MarkSize(all);
    std::size_t at = 0, size = 0;
    // The text is UTF-8 by now whatever it declares, so a reader that trusts the declaration would
    // go wrong on the old name. Names of UTF-8 are left, while "us-ascii" is replaced.
    if (declareUtf8_ && DeclaredName(all.substr(mark), at, size) && !Utf8Name(all.substr(mark + at, size))) {
        rewritten_ = true;
        // In the decoder's own text where it is there.
        for (std::string* own : {&converted_, &held_})
            if (all.data() == own->data()) {
                // Spares a second copy of the text. all is no longer valid after this, so out_ is
                // what is returned.
                own->replace(mark + at, size, "UTF-8");
                out_.swap(*own);
                std::string().swap(held_);
                return out_;
            }
        // all lies in the caller's piece or in a string that is not changed here, so the new text
        // is built apart.
        out_.clear();
        AppendNamedUtf8(all, mark + at, size, out_);
        return out_;
    }
    if (all.data() == held_.data()) {
        // Moved over rather than copied, since the returned view must last until the next call
        // while held_ is given up now.
        out_.swap(held_);
        std::string().swap(held_);
        return out_;
    }
    return all;
}

// Hands over the string behind the view instead of copying it, so it is meant for the end, when
// the decoder is fed no more. Place and size must both agree: a view of only part of a string, or
// of the caller's own text, is copied.
std::string TXmlDecoder::TakeLast(std::string_view given)
{
    for (std::string* s : {&out_, &converted_, &start_, &utf8_.buffer_})
        if (given.data() == s->data() && given.size() == s->size())
            return std::move(*s);
    return std::string(given);
}

// Makes the exception without throwing it, so the message is the same as the one ThrowIfRefused
// gives. Empty when nothing was refused.
std::string TXmlDecoder::RefusalMessage() const
{
    switch (refusal_) {
    case TRefusal::Encoding: return EUnknownEncoding(refusedEncoding_).what();
    case TRefusal::DocumentType: return EDocumentType(refusedType_).what();
    case TRefusal::Reference: return EEntityReference(references_.What(), references_.Reference(), references_.Line()).what();
    case TRefusal::Outline: return EXmlOutline(outline_.What(), outline_.Line(), outline_.Name()).what();
    default: return std::string();
    }
}

void TXmlDecoder::ThrowIfRefused() const
{
    if (refusal_ == TRefusal::Encoding)
        throw EUnknownEncoding(refusedEncoding_);
    if (refusal_ == TRefusal::DocumentType)
        throw EDocumentType(refusedType_);
    if (refusal_ == TRefusal::Reference)
        throw EEntityReference(references_.What(), references_.Reference(), references_.Line());
    // Reached for an outline refusal and for none at all, so outline_ itself decides whether to
    // throw.
    outline_.ThrowIfRefused();
}

// A hint, not a count: with nothing pending and the source still open it is at least 1, so that a
// reader which asks first does not take the pause for the end.
qint64 TUtf8RepairDevice::bytesAvailable() const
{
    // Until the source has ended there is more to come.
    return static_cast<qint64>(pending_.size() - at_) + (ended_ ? 0 : 1) + QIODevice::bytesAvailable();
}

qint64 TUtf8RepairDevice::readData(char* data, qint64 maxSize)
{
    constexpr std::size_t kPiece = std::size_t(1) << 16;
    // Goes round again when Feed gives nothing, as it does while it holds the start; a 0 returned
    // then would look like the end of the data.
    while (at_ == pending_.size() && !ended_) {
        piece_.resize(kPiece);
        const qint64 got = source_.read(piece_.data(), static_cast<qint64>(kPiece));
        if (got < 0) {
            setErrorString(source_.errorString());
            ended_ = true;
            return -1;
        }
        // Found out before Feed is called, so the final piece carries last and what was held or
        // cut comes out with it.
        ended_ = got == 0 || source_.atEnd();
        const std::string_view text = repair_.Feed(std::string_view(piece_.data(), static_cast<std::size_t>(got)), ended_);
        if (repair_.Failed()) {
            setErrorString(QString::fromStdString(repair_.RefusalMessage()));
            // No more is read from the source, but the text before the refused place is still
            // handed out below; the error string holds the reason.
            ended_ = true;
        }
        // Copied because the view may lie in piece_, which the next round fills anew, or in a
        // buffer of repair_.
        pending_.assign(text.data(), text.size());
        at_ = 0;
    }
    // A negative maxSize counts as 0. What does not fit stays in pending_ from at_ on for the next
    // call.
    const std::size_t n = std::min(pending_.size() - at_, static_cast<std::size_t>(std::max<qint64>(maxSize, 0)));
    std::memcpy(data, pending_.data() + at_, n);
    at_ += n;
    return static_cast<qint64>(n);
}

} // namespace stemlyx
