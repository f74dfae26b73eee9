#pragma once
// Text that says it is UTF-8 (or says nothing) but holds bytes that are
// not: older control systems write names and comments in Windows-1252. Each
// such byte is read as the Windows-1252 character it stands for, so that
// every reader of the program reads the same text. Text that is valid is
// passed on as it is.
#include "common/Errors.h"
#include "common/XmlStructure.h"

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

// Whether an XML text is read as UTF-8 by the rule above: a UTF-8
// byte-order mark (which decides whatever the declaration says), or a
// declaration of UTF-8 or no encoding.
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

// How an XML text is read. A byte-order mark decides first (UTF-8, UTF-16
// or UTF-32), then the first bytes ("<?" in UTF-16 or UTF-32 of either byte
// order), then the declaration: UTF-8 (with the repair above) or one of the
// single-byte encodings a Windows program writes, by its own table.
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
class EUnknownEncoding : public ERunError {
public:
    explicit EUnknownEncoding(const std::string& name);
    // The whole name as declared.
    const std::string& name() const noexcept { return name_; }

private:
    std::string name_;
};

// A text whose document type declaration declares entities, attributes or
// the like of its own: not read, since no two readers would read it alike.
class EDocumentType : public ERunError {
public:
    explicit EDocumentType(const std::string& name);
    // The document type's name as the file has it.
    const std::string& name() const noexcept { return name_; }

private:
    std::string name_;
};

// A reference that the text does not let a reader read alike: an entity
// that no declaration of it defines (only the five of XML are), a character
// reference to what XML allows no text to hold, or a '&' that begins no
// reference. Not read, since the parser would keep it as other text.
class EEntityReference : public ERunError {
public:
    enum class TWhat { Undeclared, NotACharacter, NoReference };
    // `reference`: as the file has it, from the '&' to its ';' when it has
    // one; `line`: the line of the '&', from 1.
    EEntityReference(TWhat what, const std::string& reference, std::size_t line);
    TWhat which() const noexcept { return what_; }
    const std::string& reference() const noexcept { return reference_; }
    std::size_t line() const noexcept { return line_; }

private:
    TWhat what_;
    std::string reference_;
    std::size_t line_;
};

// The references of an XML text in UTF-8, read a piece at a time: every '&'
// outside comments, CDATA sections, processing instructions and the document
// type begins one of the five entities of XML or a character reference. The
// markup around a '&' is read only for one that does not, and at the end of
// a piece that another follows.
class TXmlReferences {
public:
    // False once refused. `last`: no piece follows.
    bool Feed(std::string_view piece, bool last);
    bool Failed() const { return refused_; }
    EEntityReference::TWhat What() const { return what_; }
    // From the '&' on, at most the first bytes that a message shows.
    const std::string& Reference() const { return reference_; }
    std::size_t Line() const { return line_; }
    // Where the '&' refused is in the last piece; 0 when in one before.
    std::size_t At() const { return at_; }
    // A reference cut by the end of the last piece is read on.
    bool InReference() const { return inReference_; }

private:
    // The markup up to `to` of the piece.
    void markup(std::string_view piece, std::size_t to);
    // Of it, text, tags and attribute values, from i: up to `to` or to a
    // '<' that may begin a comment, CDATA section or instruction.
    void plain(const char* d, std::size_t& i, std::size_t to);
    // The reference whose text after the '&' starts the piece: read (`end`
    // after its ';'), not one (what_ says why), or cut by the piece's end.
    enum class TRead : unsigned char { Read, Bad, Cut };
    TRead reference(std::string_view piece, bool last, std::size_t& end);

    enum class TIn : unsigned char { Text, Open, Tag, Quoted, Declaration, Comment, Cdata, Instruction };
    TIn in_ = TIn::Text;
    char quote_ = 0;          // open in a tag or declaration
    unsigned char run_ = 0;   // '-', ']' or '?' just before, to an end
    std::string open_;        // "<!" and so on: a comment's or CDATA's start, until known
    std::size_t markupAt_ = 0; // of the piece, read up to here
    // A reference cut by the end of a piece.
    bool inReference_ = false;
    enum class TRef : unsigned char { Start, Name, Hash, Decimal, HexStart, Hex } ref_ = TRef::Start;
    char32_t value_ = 0;
    std::string reference_;
    std::size_t lines_ = 0; // of the pieces before
    std::size_t line_ = 0;  // of the last '&' read with its markup
    std::size_t at_ = 0;
    bool refused_ = false;
    EEntityReference::TWhat what_ = EEntityReference::TWhat::NoReference;
};

// The text as the documents read it, in UTF-8; none when it is read as it
// is (valid UTF-8 that says so). With `declareUtf8` the declaration is made
// to name UTF-8 whenever it names another encoding. Raises EUnknownEncoding,
// EDocumentType and EEntityReference.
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
    // The text is UTF-8 whatever its declaration says (a byte-order mark or
    // the first bytes decided it). Before the first piece.
    void ReadAsUtf8()
    {
        decided_ = true;
        applies_ = true;
    }

private:
    friend class TXmlDecoder;
    bool decided_ = false;
    bool applies_ = true;
    std::size_t searched_ = 0; // of the start, for the end of its declaration
    std::string carry_; // the text's start until it shows its declaration, then a sequence cut at a piece's end
    std::string buffer_;
    std::size_t repaired_ = 0;
};

// DecodeXmlText for a text read a piece at a time, the declaration made to
// name UTF-8. The text is held until its encoding and its prolog are read
// (up to the root element); each byte of it is looked at once. A text
// refused for its encoding or document type gives nothing; one refused for
// a reference gives the text before it, so that a reader reads on to it.
class TXmlDecoder {
public:
    explicit TXmlDecoder(bool declareUtf8 = true) : declareUtf8_(declareUtf8) {}
    std::string_view Feed(std::string_view piece, bool last);
    std::size_t Repaired() const { return utf8_.Repaired(); }
    // The encoding named when the text was refused for it; empty otherwise.
    const std::string& Refused() const { return refusedEncoding_; }
    // Refused for its encoding, its document type, a reference or its
    // outline (see TXmlOutline).
    bool Failed() const { return refusal_ != TRefusal::None; }
    // Comments, CDATA sections or instructions inside the root element.
    bool MarkupInRoot() const { return outline_.MarkupInRoot(); }
    // Why, as the documents' loader says it; empty when not refused.
    std::string RefusalMessage() const;
    // Raises the loader's exception when refused.
    void ThrowIfRefused() const;
    // Every byte given so far is the text's own: valid UTF-8 that says so.
    bool AsItStands() const { return decided_ && coding_.coding == TTextCoding::Utf8 && !rewritten_ && Repaired() == 0; }
    // The text the last Feed gave, taken out of the decoder.
    std::string TakeLast(std::string_view given);

private:
    enum class TRefusal { None, Encoding, DocumentType, Reference, Outline };
    std::string_view decode(std::string_view raw, bool last);
    std::string_view prolog(std::string_view text, bool last);

    bool declareUtf8_ = true;
    bool decided_ = false;
    TDeclaredCoding coding_;
    std::size_t searched_ = 0; // of start_, for the end of its declaration
    std::string start_;        // the text's start until its encoding is known
    TUtf8Repair utf8_;
    // UTF-16 and UTF-32: a unit cut by a piece's end, a high surrogate
    // waiting for its low one.
    std::string unitCarry_;
    char32_t high_ = 0;
    bool firstUnit_ = true;
    std::string converted_;
    // The prolog, read until the root element starts.
    struct TProlog {
        int in = 0;         // what the reading is in: top, instruction, comment, document type
        std::size_t at = 0; // read up to here
        char quote = 0;     // open in a document type
        std::size_t typeAt = 0;
        bool done = false;
    } prolog_;
    std::string held_; // the text until the prolog is read
    TXmlReferences references_;
    TXmlOutline outline_;
    std::string out_;
    bool rewritten_ = false;
    TRefusal refusal_ = TRefusal::None;
    std::string refusedEncoding_, refusedType_;
};

// A file read through the decoder: what a stream reader reads from it is
// the text as the documents read it, in UTF-8. Open it read-only after the
// file. A text the program refuses ends at once (see Failed).
class TUtf8RepairDevice : public QIODevice {
public:
    explicit TUtf8RepairDevice(QIODevice& source) : source_(source) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    std::size_t Repaired() const { return repair_.Repaired(); }
    const std::string& Refused() const { return repair_.Refused(); }
    bool Failed() const { return repair_.Failed(); }
    std::string RefusalMessage() const { return repair_.RefusalMessage(); }
    void ThrowIfRefused() const { repair_.ThrowIfRefused(); }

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
