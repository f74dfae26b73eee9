#include "common/Utf8Repair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace stemlyx {

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr int kInvalid = 0;
constexpr int kCut = -1; // the bytes there are the start of a sequence

// The sequence at p (avail bytes): its length when well-formed.
int SequenceAt(const unsigned char* p, std::size_t avail)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len;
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
    for (int k = 1; k < len; ++k) {
        if (static_cast<std::size_t>(k) >= avail)
            return kCut;
        const unsigned char c = p[k];
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF))
            return kInvalid;
    }
    return len;
}

void AppendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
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
        if (carry && !last && SequenceAt(u + i, text.size() - i) == kCut) {
            carry->assign(text.substr(i));
            break;
        }
        AppendUtf8(out, Windows1252Char(u[i]));
        ++bad;
        ++i;
    }
    return bad;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

char16_t Windows1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80] ? kCp1252High[byte - 0x80] : char16_t(0xFFFD);
    return char16_t(byte);
}

std::optional<unsigned char> Windows1252Byte(char16_t ch)
{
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
        if (len <= 0)
            return i;
        i += static_cast<std::size_t>(len);
    }
    return n;
}

namespace {

// Bytes of a byte-order mark of UTF-8 at the start.
std::size_t Utf8MarkSize(std::string_view s)
{
    return s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// UTF-16 or UTF-32, with or without a byte-order mark.
bool WideText(std::string_view s)
{
    if (s.size() >= 2 && (s.substr(0, 2) == "\xFE\xFF" || s.substr(0, 2) == "\xFF\xFE"))
        return true;
    for (std::size_t i = 0; i < std::min<std::size_t>(s.size(), 4); ++i)
        if (s[i] == '\0')
            return true;
    return false;
}

bool StartsDeclaration(std::string_view s) { return s.size() >= 6 && s.substr(0, 5) == "<?xml" && IsBlank(s[5]); }

// The encoding name of the declaration at the start of s: its place and
// length; false when none is named.
bool DeclaredName(std::string_view s, std::size_t& valueAt, std::size_t& valueSize)
{
    if (!StartsDeclaration(s))
        return false;
    const std::size_t end = s.find("?>");
    const std::string_view decl = s.substr(0, end == std::string_view::npos ? std::min<std::size_t>(s.size(), 512) : end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos)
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
    valueAt = at;
    valueSize = (close == std::string_view::npos ? decl.size() : close) - at;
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

} // namespace

bool DeclaresUtf8(std::string_view start)
{
    std::string_view s = start;
    s.remove_prefix(Utf8MarkSize(s));
    if (WideText(s))
        return false;
    std::size_t at = 0, size = 0;
    if (!DeclaredName(s, at, size))
        return true;
    const std::string value = Lower(s.substr(at, size));
    return value == "utf-8" || value == "utf8" || value == "us-ascii" || value == "ascii";
}

bool DeclarationComplete(std::string_view start)
{
    std::string_view s = start;
    if (s.size() < 3 && std::string_view("\xEF\xBB\xBF").starts_with(s))
        return false;
    s.remove_prefix(Utf8MarkSize(s));
    // Four bytes tell UTF-16 and UTF-32 apart from the rest.
    if (s.size() < 6)
        return s.size() >= 4 && !std::string_view("<?xml").starts_with(s.substr(0, std::min<std::size_t>(s.size(), 5)));
    return !StartsDeclaration(s) || s.find("?>") != std::string_view::npos;
}

TDeclaredCoding DeclaredCoding(std::string_view start)
{
    TDeclaredCoding d;
    const std::size_t mark = Utf8MarkSize(start);
    const std::string_view s = start.substr(mark);
    if (mark == 0 && WideText(s)) {
        d.coding = TTextCoding::Unicode;
        return d;
    }
    std::size_t at = 0, size = 0;
    if (!DeclaredName(s, at, size))
        return d;
    d.name.assign(s.substr(at, size));
    d.valueAt = mark + at;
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
    return char16_t(byte);
}

EUnknownEncoding::EUnknownEncoding(const std::string& name)
    : ERunError(Kind::Parse, "The file declares the encoding \"" + name +
                                 "\", which the program cannot read (it reads UTF-8, UTF-16, UTF-32, windows-1252, "
                                 "ISO-8859-1 and ISO-8859-15)."),
      name_(name)
{
}

std::optional<TRepairedText> DecodeXmlText(std::string_view text, bool declareUtf8)
{
    const TDeclaredCoding d = DeclaredCoding(text);
    if (!d.known)
        throw EUnknownEncoding(d.name);
    if (d.coding == TTextCoding::Unicode)
        return std::nullopt;
    if (d.coding == TTextCoding::Utf8)
        return RepairUtf8(text);
    // Only ASCII: the same text in every one of them.
    if (ValidUtf8Length(text) == text.size() &&
        std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    TRepairedText r;
    r.text.reserve(text.size() + text.size() / 16 + 16);
    if (declareUtf8) {
        r.text.append(text.substr(0, d.valueAt));
        r.text += "UTF-8";
        text.remove_prefix(d.valueAt + d.name.size());
    }
    AppendSingleBytes(d.coding, text, r.text);
    return r;
}

std::optional<TRepairedText> RepairUtf8(std::string_view text)
{
    const std::size_t valid = ValidUtf8Length(text);
    if (valid == text.size() || !DeclaresUtf8(text))
        return std::nullopt;
    TRepairedText r;
    r.text.reserve(text.size() + text.size() / 32 + 16);
    r.text.append(text.data(), valid);
    r.bytes = RepairInto(text.substr(valid), true, r.text, nullptr);
    return r;
}

std::string_view TUtf8Repair::Feed(std::string_view piece, bool last)
{
    std::string_view work = piece;
    if (!decided_) {
        // The start is held until it shows its declaration whole.
        carry_.append(piece);
        if (!last && !DeclarationComplete(carry_))
            return {};
        decided_ = true;
        applies_ = DeclaresUtf8(carry_);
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
    buffer_.swap(out);
    return buffer_;
}

std::string_view TXmlDecoder::Feed(std::string_view piece, bool last)
{
    if (!refused_.empty())
        return {};
    if (!decided_) {
        // The start is held until it shows its encoding.
        start_.append(piece);
        if (!last && !DeclarationComplete(start_))
            return {};
        decided_ = true;
        coding_ = DeclaredCoding(start_);
        if (!coding_.known) {
            refused_ = coding_.name.empty() ? std::string("?") : coding_.name;
            return {};
        }
        if (coding_.coding == TTextCoding::Utf8) {
            // The repair holds its own copy.
            const std::string_view text = utf8_.Feed(start_, last);
            std::string().swap(start_);
            return text;
        }
        if (coding_.coding == TTextCoding::Unicode) {
            buffer_.swap(start_);
            return buffer_;
        }
        buffer_.assign(start_, 0, coding_.valueAt);
        buffer_ += "UTF-8";
        AppendSingleBytes(coding_.coding, std::string_view(start_).substr(coding_.valueAt + coding_.name.size()),
                          buffer_);
        start_.clear();
        return buffer_;
    }
    switch (coding_.coding) {
    case TTextCoding::Utf8: return utf8_.Feed(piece, last);
    case TTextCoding::Unicode: return piece;
    default:
        buffer_.clear();
        AppendSingleBytes(coding_.coding, piece, buffer_);
        return buffer_;
    }
}

qint64 TUtf8RepairDevice::bytesAvailable() const
{
    // Until the source has ended there is more to come.
    return static_cast<qint64>(pending_.size() - at_) + (ended_ ? 0 : 1) + QIODevice::bytesAvailable();
}

qint64 TUtf8RepairDevice::readData(char* data, qint64 maxSize)
{
    constexpr std::size_t kPiece = std::size_t(1) << 16;
    while (at_ == pending_.size() && !ended_) {
        piece_.resize(kPiece);
        const qint64 got = source_.read(piece_.data(), static_cast<qint64>(kPiece));
        if (got < 0) {
            setErrorString(source_.errorString());
            ended_ = true;
            return -1;
        }
        ended_ = got == 0 || source_.atEnd();
        const std::string_view text = repair_.Feed(std::string_view(piece_.data(), static_cast<std::size_t>(got)), ended_);
        if (!repair_.Refused().empty()) {
            setErrorString(QString::fromStdString(EUnknownEncoding(repair_.Refused()).what()));
            ended_ = true;
        }
        pending_.assign(text.data(), text.size());
        at_ = 0;
    }
    const std::size_t n = std::min(pending_.size() - at_, static_cast<std::size_t>(std::max<qint64>(maxSize, 0)));
    std::memcpy(data, pending_.data() + at_, n);
    at_ += n;
    return static_cast<qint64>(n);
}

} // namespace stemlyx
