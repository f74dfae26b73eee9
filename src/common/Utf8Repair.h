#pragma once
// Text that says it is UTF-8 (or says nothing) but holds bytes that are
// not: older control systems write names and comments in Windows-1252. Each
// such byte is read as the Windows-1252 character it stands for, so that
// every reader of the program reads the same text. Text that is valid is
// passed on as it is.
#include "common/Errors.h"

#include <QIODevice>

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

// Whether the start of an XML text declares UTF-8 or no encoding (a UTF-8
// byte-order mark allowed): the texts the rule applies to.
bool DeclaresUtf8(std::string_view start);

// The text as UTF-8 with every byte that is not part of a well-formed
// sequence read as Windows-1252, and how many such bytes there were.
struct TRepairedText {
    std::string text;
    std::size_t bytes = 0;
};
// None when the text is valid or declares another encoding: it is read as
// it is.
std::optional<TRepairedText> RepairUtf8(std::string_view text);

// Whether the start of a text shows its encoding: the whole XML declaration
// when it begins with one.
bool DeclarationComplete(std::string_view start);

// How an XML text is read: UTF-8 (with the repair above), UTF-16 or UTF-32
// by its byte-order mark (left to the parser), or one of the single-byte
// encodings a Windows program writes, by its own table.
enum class TTextCoding { Utf8, Unicode, Windows1252, Latin1, Latin9 };
struct TDeclaredCoding {
    TTextCoding coding = TTextCoding::Utf8;
    bool known = true;
    std::string name;           // as declared; empty when none is
    std::size_t valueAt = 0;    // the name's place in the text
};
TDeclaredCoding DeclaredCoding(std::string_view start);

// The character of a byte in a single-byte encoding.
char16_t SingleByteChar(TTextCoding coding, unsigned char byte);

// A text in an encoding the program cannot read.
class EUnknownEncoding : public ERunError {
public:
    explicit EUnknownEncoding(const std::string& name);
    const std::string& name() const noexcept { return name_; }

private:
    std::string name_;
};

// The text as the documents read it, in UTF-8; none when it is read as it
// is (valid UTF-8, or UTF-16/32). With `declareUtf8` the declaration of a
// single-byte text is made to name UTF-8. Raises EUnknownEncoding.
std::optional<TRepairedText> DecodeXmlText(std::string_view text, bool declareUtf8);

// The same for a text read a piece at a time. A sequence cut by the end of
// a piece is completed with the next one.
class TUtf8Repair {
public:
    // The piece as it is to be read; valid until the next call. `last`: no
    // piece follows.
    std::string_view Feed(std::string_view piece, bool last);
    // Bytes read as Windows-1252 so far.
    std::size_t Repaired() const { return repaired_; }

private:
    bool decided_ = false;
    bool applies_ = true;
    std::string carry_; // the text's start until it shows its declaration, then a sequence cut at a piece's end
    std::string buffer_;
    std::size_t repaired_ = 0;
};

// DecodeXmlText for a text read a piece at a time, the declaration made to
// name UTF-8. A refused text gives nothing.
class TXmlDecoder {
public:
    std::string_view Feed(std::string_view piece, bool last);
    std::size_t Repaired() const { return utf8_.Repaired(); }
    // The encoding named when the text was refused; empty otherwise.
    const std::string& Refused() const { return refused_; }

private:
    bool decided_ = false;
    TDeclaredCoding coding_;
    std::string start_, buffer_, refused_;
    TUtf8Repair utf8_;
};

// A file read through the decoder: what a stream reader reads from it is
// the text as the documents read it, in UTF-8. Open it read-only after the
// file. A text in an encoding the program cannot read ends at once (see
// Refused).
class TUtf8RepairDevice : public QIODevice {
public:
    explicit TUtf8RepairDevice(QIODevice& source) : source_(source) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    std::size_t Repaired() const { return repair_.Repaired(); }
    const std::string& Refused() const { return repair_.Refused(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source_;
    TXmlDecoder repair_;
    std::string piece_;
    std::string pending_; // repaired text not yet read
    std::size_t at_ = 0;  // read so far of pending_
    bool ended_ = false;
};

} // namespace stemlyx
