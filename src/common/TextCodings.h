#pragma once
// The text codings a file is read in: UTF-8 (older control systems write
// names and comments in Windows-1252 into text that says it is UTF-8; each
// such byte is read as the Windows-1252 character it stands for), UTF-16,
// UTF-32 and the single-byte encodings a Windows program writes, each by its
// own table; and how an XML text says which one it is in.
#include "common/Errors.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stemlyx {

// The character of a Windows-1252 byte; U+FFFD for the five bytes the code
// page leaves undefined.
char16_t Windows1252Char(unsigned char byte);
// The Windows-1252 byte of a character; none outside the code page.
std::optional<unsigned char> Windows1252Byte(char16_t ch);

// Length of the longest start of the text that is well-formed UTF-8.
std::size_t ValidUtf8Length(std::string_view text);

// A text as UTF-8 and how many of its bytes were not part of a well-formed
// sequence (each read as Windows-1252).
struct TRepairedText {
    std::string text;
    std::size_t bytes = 0;
};

// How an XML text is read. A byte-order mark decides first (UTF-8, UTF-16
// or UTF-32), then the first bytes ("<?" in UTF-16 or UTF-32 of either byte
// order), then the declaration: UTF-8 (with the repair above; also when
// nothing is declared) or one of the single-byte encodings a Windows
// program writes, by its own table.
enum class TTextCoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252, Latin1, Latin9 };
struct TDeclaredCoding {
    TTextCoding coding = TTextCoding::Utf8;
    bool known = true;
    bool marked = false;        // decided by a byte-order mark or the first bytes
    std::string name;           // as declared (single-byte texts); empty when none is
    std::size_t valueAt = 0;    // the name's place in the text
};
TDeclaredCoding DeclaredCoding(std::string_view start);

// The character of a byte in a single-byte encoding.
char16_t SingleByteChar(TTextCoding coding, unsigned char byte);

// A name from a file as a message shows it: in UTF-8, a long one cut to its
// first 60 characters and "…".
std::string ShownName(std::string_view name);

// A text in an encoding the program cannot read.
// The message of EUnknownEncoding in English or Swedish.
std::string UnknownEncodingMessage(const std::string& name, bool swedish);

class EUnknownEncoding : public ERunError {
public:
    explicit EUnknownEncoding(const std::string& name);
    // The whole name as declared.
    const std::string& name() const noexcept { return name_; }

private:
    std::string name_;
};

// Text in UTF-8 read a piece at a time, each byte outside a well-formed
// sequence read as Windows-1252. A sequence cut by the end of a piece is
// completed with the next one.
class TUtf8Repair {
public:
    // The piece as it is to be read; valid until the next call. `last`: no
    // piece follows.
    std::string_view Feed(std::string_view piece, bool last);
    // Bytes read as Windows-1252 so far.
    std::size_t Repaired() const { return repaired_; }

private:
    friend class TXmlDecoder;
    std::string carry_; // a sequence cut at a piece's end
    std::string buffer_;
    std::size_t repaired_ = 0;
};

// The pieces of the codings the XML decoder reads with.
namespace codings {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
void AppendUtf8(std::string& out, char32_t c);
// Bytes of a byte-order mark of UTF-8 at the start.
std::size_t Utf8MarkSize(std::string_view s);
// UTF-16 or UTF-32 by its byte-order mark or its first bytes.
std::optional<TTextCoding> WideCoding(std::string_view s);
bool AllAscii(std::string_view s);
// The start (its mark, if any, left out) shows its declaration whole, or has
// none. `searched`: how far an earlier call has looked for its end.
bool DeclarationShown(std::string_view s, bool last, std::size_t& searched);
// The encoding name of the declaration at the start of s: its place and
// length; false when none is named.
bool DeclaredName(std::string_view s, std::size_t& valueAt, std::size_t& valueSize);
bool Utf8Name(std::string_view name);
// Appends a text in a single-byte encoding to out in UTF-8.
void AppendSingleBytes(TTextCoding coding, std::string_view text, std::string& out);
// The text with the declaration's encoding name at [at, at + size) made
// UTF-8.
void AppendNamedUtf8(std::string_view text, std::size_t at, std::size_t size, std::string& out);

} // namespace codings

} // namespace stemlyx
