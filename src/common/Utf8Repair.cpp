#include "common/Utf8Repair.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

bool DeclaresUtf8(std::string_view start)
{
    std::string_view s = start;
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3);
    // UTF-16 or UTF-32, with or without a byte-order mark.
    if (s.size() >= 2 && (s.substr(0, 2) == "\xFE\xFF" || s.substr(0, 2) == "\xFF\xFE"))
        return false;
    for (std::size_t i = 0; i < std::min<std::size_t>(s.size(), 4); ++i)
        if (s[i] == '\0')
            return false;
    if (s.size() < 6 || s.substr(0, 5) != "<?xml" || !IsBlank(s[5]))
        return true;
    const std::size_t end = s.find("?>");
    const std::string_view decl = s.substr(0, end == std::string_view::npos ? std::min<std::size_t>(s.size(), 512) : end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos)
        return true;
    at += 8;
    while (at < decl.size() && IsBlank(decl[at]))
        ++at;
    if (at >= decl.size() || decl[at] != '=')
        return true;
    ++at;
    while (at < decl.size() && IsBlank(decl[at]))
        ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return true;
    const char quote = decl[at++];
    const std::size_t close = decl.find(quote, at);
    std::string value(decl.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at));
    for (char& c : value)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return value == "utf-8" || value == "utf8";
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
        // The start is held until it shows the declaration (or the first tag).
        carry_.append(piece);
        if (!last && carry_.size() < 1024 && carry_.find('>') == std::string::npos)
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
        pending_.assign(text.data(), text.size());
        at_ = 0;
    }
    const std::size_t n = std::min(pending_.size() - at_, static_cast<std::size_t>(std::max<qint64>(maxSize, 0)));
    std::memcpy(data, pending_.data() + at_, n);
    at_ += n;
    return static_cast<qint64>(n);
}

} // namespace stemlyx
