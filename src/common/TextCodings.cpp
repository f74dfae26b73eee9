/*
 * Finds the coding a text starts in and turns single-byte text, or stray bytes in UTF-8 text, into
 * well-formed UTF-8. DeclaredCoding looks at the first bytes, then a UTF-8 mark, then the name in
 * the XML declaration. For UTF-8, ValidUtf8Length measures the well-formed start and RepairInto
 * goes on from there, taking one stray byte at a time as Windows-1252. TUtf8Repair does this piece
 * by piece and keeps a cut sequence in carry_ between calls, so the pieces must come in order,
 * with last set on the final one.
 */
#include "common/TextCodings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace stemlyx {

using namespace codings;

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr int kInvalid = 0;
// Both failures are below 1, so ValidUtf8Length can stop on either with one test; RepairInto
// compares with kCut to tell them apart.
constexpr int kCut = -1; // the bytes there are the start of a sequence

// The sequence at p (avail bytes): its length when well-formed.
int SequenceAt(const unsigned char* p, std::size_t avail)
{
    // p[0] is read before avail is looked at, so a caller must have at least one byte.
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len;
    // Narrowed for four lead bytes. After E0 a second byte below A0 would be an overlong form,
    // after ED one above 9F a surrogate, after F0 one below 90 overlong again, and after F4 one
    // above 8F a value past U+10FFFF.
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
    // The bytes present are checked before the missing ones count: E2 82 at the end is cut, while
    // E2 28 is invalid although its third byte is missing too.
    for (int k = 1; k < len; ++k) {
        if (static_cast<std::size_t>(k) >= avail)
            return kCut;
        const unsigned char c = p[k];
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF))
            return kInvalid;
    }
    return len;
}

constexpr std::size_t npos = std::string_view::npos;

// The blank after the five letters keeps out other instructions, such as "<?xml-stylesheet".
bool StartsDeclaration(std::string_view s) { return s.size() >= 6 && s.substr(0, 5) == "<?xml" && IsBlank(s[5]); }

// Changes ASCII letters alone, whatever the locale, so bytes from 0x80 up stay as they are.
std::string Lower(std::string_view s)
{
    std::string v(s);
    for (char& c : v)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return v;
}

// Appends the text to out, each byte outside a well-formed sequence read as
// Windows-1252; the number of such bytes. With a carry and not last, a
// sequence cut by the end goes into the carry instead.
std::size_t RepairInto(std::string_view text, bool last, std::string& out, std::string* carry)
{
    // For 61 E5 62 the loop copies "a", finds that 62 cannot follow E5, appends U+00E5 as C3 A5,
    // copies "b" and returns 1.
    std::size_t bad = 0, i = 0;
    const auto* u = reinterpret_cast<const unsigned char*>(text.data());
    while (i < text.size()) {
        const std::size_t valid = ValidUtf8Length(text.substr(i));
        out.append(text.data() + i, valid);
        i += valid;
        if (i == text.size())
            break;
        // Without a carry, or at the last piece, a cut sequence is repaired byte by byte: a final
        // E2 82 becomes U+00E2 and U+201A and counts as two.
        if (carry && !last && SequenceAt(u + i, text.size() - i) == kCut) {
            carry->assign(text.substr(i));
            break;
        }
        AppendUtf8(out, Windows1252Char(u[i]));
        ++bad;
        // One byte is stepped over, not the length its lead announced, so that a good sequence
        // right after it survives: in E5 C3 A4 the C3 A4 is still read as one character.
        ++i;
    }
    return bad;
}

} // namespace

char16_t Windows1252Char(unsigned char byte)
{
    // Only this range needs the table: 0x80 gives entry 0, U+20AC, and 0x81 has a zero entry and
    // gives U+FFFD.
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80] ? kCp1252High[byte - 0x80] : char16_t(0xFFFD);
    return char16_t(byte);
}

std::optional<unsigned char> Windows1252Byte(char16_t ch)
{
    // These characters have their own value as byte. U+0080 to U+009F are left to the table, which
    // holds none of them, so they give no byte.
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
            // memcpy reads the eight bytes at any alignment. The mask tests the top bit of each
            // byte, so the machine's byte order does not matter.
            std::memcpy(&w, u + i, 8);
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
        // Stops before a cut sequence as well as before an invalid one; the caller has to look at
        // the bytes there to know which it is.
        if (len <= 0)
            return i;
        i += static_cast<std::size_t>(len);
    }
    return n;
}

namespace codings {

// Nothing is checked here: the caller must keep out surrogates and values past U+10FFFF. U+20AC
// takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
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

// Bytes of a byte-order mark of UTF-8 at the start.
std::size_t Utf8MarkSize(std::string_view s)
{
    return s.starts_with(kUtf8Mark) ? 3 : 0;
}

// UTF-16 or UTF-32 by its byte-order mark or its first bytes: a character
// below 0x80 with the other bytes of its unit zero.
std::optional<TTextCoding> WideCoding(std::string_view s)
{
    // Past the end this gives 0x100, which equals no byte and is not ASCII, so the tests below
    // need no length checks.
    auto b = [&s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0x100u; };
    if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF)
        return TTextCoding::Utf32BE;
    // Must come before the UTF-16 mark, which is the same FF FE without the two zeros.
    if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0)
        return TTextCoding::Utf32LE;
    if (b(0) == 0xFE && b(1) == 0xFF)
        return TTextCoding::Utf16BE;
    if (b(0) == 0xFF && b(1) == 0xFE)
        return TTextCoding::Utf16LE;
    auto ascii = [](unsigned v) { return v > 0 && v < 0x80; };
    if (b(0) == 0 && b(1) == 0 && b(2) == 0 && ascii(b(3)))
        return TTextCoding::Utf32BE;
    // Again the four-byte test goes first: "<" in UTF-32LE is 3C 00 00 00, and its first two bytes
    // alone would pass as UTF-16LE.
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

// The start (its mark, if any, left out) shows its declaration whole, or has
// none. `searched`: how far an earlier call has looked for its end.
bool DeclarationShown(std::string_view s, bool last, std::size_t& searched)
{
    // With nothing to follow, the start has to do as it is. Otherwise a start of four or five
    // bytes is settled only when it cannot grow into "<?xml": "<abc" is, "<?xm" waits.
    if (last)
        return true;
    // Four bytes tell UTF-16 and UTF-32 apart from the rest.
    if (s.size() < 6)
        return s.size() >= 4 && !std::string_view("<?xml").starts_with(s.substr(0, std::min<std::size_t>(s.size(), 5)));
    if (!StartsDeclaration(s))
        return true;
    if (s.find("?>", std::max<std::size_t>(searched, 5)) != npos)
        return true;
    // The next call must pass the same text, grown at its end. With 40 bytes ending in '?', the
    // search goes on at 39 and finds a '>' that comes first in the next piece.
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
    // Without an end, the search is kept to 512 bytes so that it does not run on through the
    // document.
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
    // The name ends at the same kind of quote that opened it.
    const char quote = decl[at++];
    const std::size_t close = decl.find(quote, at);
    valueAt = at;
    // In <?xml version="1.0" encoding="latin1"?> the place is 30 and the length 6. An unclosed
    // name runs to the end of the part searched.
    valueSize = (close == npos ? decl.size() : close) - at;
    return true;
}

// Narrower than the UTF-8 group of DeclaredCoding: "us-ascii" is read as UTF-8 there but does not
// count as its name here.
bool Utf8Name(std::string_view name)
{
    const std::string v = Lower(name);
    return v == "utf-8" || v == "utf8";
}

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
    // May move out's storage, so text must not be a view into out.
    out.reserve(out.size() + text.size() + 8);
    out.append(text.substr(0, at));
    out += "UTF-8";
    out.append(text.substr(at + size));
}

} // namespace codings

namespace {

// ISO-8859-15 where it differs from ISO-8859-1.
constexpr std::pair<unsigned char, char16_t> kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                                         {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                                         {0xBD, 0x0153}, {0xBE, 0x0178}};

} // namespace

TDeclaredCoding DeclaredCoding(std::string_view start)
{
    TDeclaredCoding d;
    // Goes before the search for a name, which compares single bytes and would not find "<?xml" in
    // two-byte or four-byte units.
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
    // Counted from the start of the whole text, mark included, while at counts from behind the
    // mark.
    d.valueAt = mark + at;
    // The name is kept, but it is not looked up: coding stays Utf8 and known stays true whatever
    // it says.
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
    // An unknown name leaves coding at Utf8, so known has to be looked at before coding is used.
    return d;
}

char16_t SingleByteChar(TTextCoding coding, unsigned char byte)
{
    if (coding == TTextCoding::Windows1252)
        return Windows1252Char(byte);
    // Eight bytes differ: 0xA4 is U+20AC here and U+00A4 in Latin1. Bytes not in the table fall
    // through to their own value.
    if (coding == TTextCoding::Latin9)
        for (const auto& [b, ch] : kLatin9)
            if (b == byte)
                return ch;
    return char16_t(byte);
}

std::string ShownName(std::string_view name)
{
    constexpr std::size_t kShown = 60;
    std::string text;
    if (ValidUtf8Length(name) == name.size())
        text.assign(name);
    else
        RepairInto(name, true, text, nullptr);
    // A byte that is not 10xxxxxx begins a character. The loop stops at the first byte of the
    // 61st, so the cut splits no sequence and a name of exactly 60 comes back whole.
    std::size_t chars = 0, i = 0;
    for (; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == kShown)
            break;
    if (i == text.size())
        return text;
    text.resize(i);
    return text + "\xE2\x80\xA6";
}

std::string UnknownEncodingMessage(const std::string& name, bool swedish)
{
    const std::string shown = "\"" + ShownName(name) + "\"";
    return swedish ? "filen anger teckenkodningen " + shown +
                         ", som programmet inte kan l\xC3\xA4sa (det l\xC3\xA4ser UTF-8, UTF-16, UTF-32, "
                         "windows-1252, ISO-8859-1 och ISO-8859-15)."
                   : "the file declares the encoding " + shown +
                         ", which the program cannot read (it reads UTF-8, UTF-16, UTF-32, windows-1252, ISO-8859-1 "
                         "and ISO-8859-15).";
}

EUnknownEncoding::EUnknownEncoding(const std::string& name)
    : ERunError(Kind::Parse, UnknownEncodingMessage(name, false)), name_(name)
{
}

std::string_view TUtf8Repair::Feed(std::string_view piece, bool last)
{
    std::string_view work = piece;
    // The carry and the new piece are joined: C3 kept from one piece and A5 at the start of the
    // next are read as one character.
    if (!carry_.empty()) {
        buffer_.assign(carry_);
        buffer_.append(piece);
        carry_.clear();
        work = buffer_;
    }
    const std::size_t valid = ValidUtf8Length(work);
    // Nothing is copied when all is well-formed, so the view may lie in the caller's piece, which
    // has to outlive its use.
    if (valid == work.size())
        return work;
    std::string out;
    out.reserve(work.size() + 16);
    out.append(work.data(), valid);
    repaired_ += RepairInto(work.substr(valid), last, out, &carry_);
    // Swapped in only now, since work may be a view into buffer_.
    buffer_.swap(out);
    return buffer_;
}

} // namespace stemlyx
