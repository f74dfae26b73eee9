#pragma once
// The scan of an XML text in UTF-8 that the decoder makes as it reads: one
// pass over the markup that holds the rules of well-formed XML 1.0, so that
// every reader refuses the same texts with the same reason before its
// parser sees them. Read a piece at a time, each byte once; the verdict,
// the reason and the line are the same however the text is cut.
#include "common/Errors.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace stemlyx {

// A text whose document type declaration declares entities, attributes or
// the like of its own: not read, since no two readers would read it alike.
class EDocumentType : public ERunError {
public:
    // `line`: of its '[', from 1; 0 when not known.
    explicit EDocumentType(const std::string& name, std::size_t line = 0);
    // The document type's name as the file has it.
    const std::string& name() const noexcept { return name_; }
    std::size_t line() const noexcept { return line_; }

private:
    std::string name_;
    std::size_t line_;
};

// The message of EDocumentType in English or Swedish.
std::string DocumentTypeMessage(const std::string& name, std::size_t line, bool swedish);

// A reference that the text does not let a reader read alike: an entity
// that no declaration of it defines (only the five of XML are), a character
// reference to what XML allows no text to hold, or a '&' that begins no
// reference.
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

// The message of EEntityReference in English or Swedish.
std::string EntityReferenceMessage(EEntityReference::TWhat what, const std::string& reference, std::size_t line,
                                   bool swedish);

// A text that is not well-formed XML 1.0 for another reason.
class ENotWellFormed : public ERunError {
public:
    enum class TWhat {
        AfterDocument,       // more after the root element's end
        BeforeRoot,          // text before the root element (at the text's line)
        RepeatedAttribute,   // a start tag names an attribute twice (`name`)
        ManyAttributes,      // a start tag holds more than kMaxAttributes
        Character,           // a character XML does not allow (`name`: "U+0001")
        DoubleHyphen,        // "--" inside a comment
        CdataEndInText,      // "]]>" in a text
        LessThanInValue,     // a '<' in an attribute value
        DeclarationNotFirst, // an XML declaration not at the text's start
        Declaration,         // an XML declaration not written as XML says
        Version,             // a version other than 1.x (`name`)
        Standalone,          // standalone other than "yes" or "no" (`name`)
        ReservedTarget,      // an instruction named "xml" in other letters (`name`)
        DocumentTypePlace,   // a document type inside the root or after another
        BadDocumentType,     // a document type not written as XML says
        BadName,             // a name XML does not allow (`name`)
        EndTagMismatch,      // an end tag of another element
        CutShort,            // the text ends inside the document
        NoRoot,              // no root element at all
        BadStartTag,         // a start tag not ended by '>'
        BadEndTag,           // an end tag not ended by '>'
        BadAttribute,        // an attribute not written name="value"
        NoElementName,       // no element name after '<'
        BadInstruction       // an instruction not ended by "?>"
    };
    // `line`: where it is, from 1; `name`: what the message names.
    ENotWellFormed(TWhat what, std::size_t line, const std::string& name = std::string());
    // The same, its message followed by the line as the parser's errors
    // give it: "Line: n" and the start of that line of `text`.
    ENotWellFormed(const ENotWellFormed& e, std::string_view text);
    TWhat which() const noexcept { return what_; }
    std::size_t line() const noexcept { return line_; }
    const std::string& name() const noexcept { return name_; }

    // The most attributes a start tag may hold.
    static constexpr std::size_t kMaxAttributes = 1000;

private:
    TWhat what_;
    std::size_t line_;
    std::string name_;
};

// The message of ENotWellFormed in English or Swedish.
std::string NotWellFormedMessage(ENotWellFormed::TWhat what, std::size_t line, const std::string& name, bool swedish);

class TXmlScan {
public:
    // `markAllowed`: a UTF-8 byte-order mark at the text's start is the
    // file's own (false where the decoder took the file's mark away).
    explicit TXmlScan(bool markAllowed = true) : markAllowed_(markAllowed) {}
    // False once refused. `last`: no piece follows.
    bool Feed(std::string_view piece, bool last);
    bool Failed() const { return refusal_ != TRefusal::None; }
    // The root element has begun (or the text was refused before it).
    bool PastProlog() const { return pastProlog_ || Failed(); }
    bool RootBegun() const { return pastProlog_; }
    // Where the refused content starts in the last piece; 0 when in one
    // before.
    std::size_t At() const { return at_; }
    std::size_t Line() const { return line_; }
    ENotWellFormed::TWhat What() const { return what_; }
    // What the message names: an attribute, a character, a name.
    const std::string& Name() const { return name_; }
    // Comments, CDATA sections or instructions inside the root element.
    bool MarkupInRoot() const { return markupInRoot_; }
    // The declaration names a version other than "1.0" (1.x): where its
    // value is, from the text's start.
    bool OtherVersion() const { return otherVersion_; }
    std::size_t VersionAt() const { return versionAt_; }
    std::size_t VersionSize() const { return versionSize_; }
    // Why, in English or Swedish; empty when read.
    std::string Message(bool swedish = false) const;
    void ThrowIfRefused() const;

private:
    enum class TRefusal : unsigned char { None, Form, Reference, DocumentType };
    // A name: in the piece read until it ends, then in a string of its own.
    struct TName {
        const char* p;
        std::size_t size;
        bool own;
    };
    enum class TIn : unsigned char {
        Start,       // nothing read yet (a mark may come)
        Misc,        // outside the root element
        Text,        // inside the root element, between markup
        Lt,          // after '<'
        Bang,        // after "<!", until it shows what follows
        ElementName,
        Between,     // in a start tag, after its name or a value
        Slash,       // "/" in a start tag
        AttrName,
        BeforeEq,
        BeforeValue,
        Value,
        EndName,     // after "</"
        EndTail,     // an end tag's blanks, to its '>'
        Comment,
        Cdata,
        Target,      // an instruction's target
        TargetEnd,   // "?" right after a target
        Instruction, // an instruction's content
        DeclName,    // the XML declaration: a pseudo-attribute's name
        DeclEq,
        DeclQuote,
        DeclValue,
        DeclAfter,   // after a value: a blank or "?>"
        DeclEnd,     // "?" of the declaration's end
        TypeBlank,   // "<!DOCTYPE", a blank before the name
        TypeName,
        TypeAfter,   // after the name or an external id
        TypeKeyword, // SYSTEM or PUBLIC
        TypeLiteralBlank,
        TypeLiteral
    };

    // The scan of a chunk (the piece, or a character cut by the end of the
    // last one and its rest); `base`: where it is in the piece.
    void run(const char* d, std::size_t n, const char* piece, std::size_t base);
    void refuse(ENotWellFormed::TWhat what, std::size_t at, const std::string& name = std::string());
    void refuseAtLt(ENotWellFormed::TWhat what, const std::string& name = std::string());
    void refuseReference(EEntityReference::TWhat what);
    // A position of the chunk, as the piece's; npos for one cut before.
    std::size_t inPiece(std::size_t at) const;
    void attributeNamed(std::size_t at);
    void startTagEnded(bool empty);
    void popOpen();
    // The name read, from where it began to `end` of the chunk.
    TName nameRead(const char* end);
    // In a text: the tags ahead whose names are ASCII, whose values hold
    // no reference and that end in the chunk, read at once; i stops at
    // the first other markup, reference or character to look at.
    void tagsAhead(const unsigned char* d, std::size_t& i, std::size_t n);
    void instructionTarget();
    void declarationValue(std::size_t at);
    void typeLiteralEnded();
    void endOfText(std::string_view piece);
    // The reference after its '&', a byte at a time: false when refused.
    bool referenceByte(unsigned char c);

    bool markAllowed_ = true;
    TIn in_ = TIn::Start;
    bool inReference_ = false; // read within Text or Value
    std::size_t depth_ = 0;
    bool rootSeen_ = false;    // the root element has ended
    bool pastProlog_ = false;
    bool typeSeen_ = false;
    bool atStart_ = false;     // nothing read but a mark
    bool declaration_ = false; // the markup at the text's start
    bool typeId_ = false;      // the document type's external id read
    std::size_t textLine_ = 0; // of text before the root, when there is some

    // The piece being read and where the chunk read is in it.
    const char* piece_ = nullptr;
    std::size_t base_ = 0;
    std::size_t ltAt_ = 0;      // of the piece, the '<' of the markup read; npos before
    std::size_t ltLine_ = 0;    // its line when in a piece before
    std::size_t ampAt_ = 0;     // the same for the '&' of a reference
    std::size_t ampLine_ = 0;
    bool ltHere_ = false, ampHere_ = false;

    unsigned char run_ = 0; // '-', ']' or '?' just before, to an end
    unsigned char brackets_ = 0; // ']' just before, in a text
    bool blank_ = false;    // a blank after a value, before a name
    char quote_ = 0;
    std::string word_;      // "<!" and what follows; a keyword; a declaration's name
    std::string name_;      // for the message
    std::string value_;     // of the declaration, its first bytes
    unsigned char declStep_ = 0; // 0 version, 1 encoding, 2 standalone, 3 none left
    unsigned char literals_ = 0; // of an external id, still to read
    bool pubid_ = false;
    std::string target_;    // an instruction's, its first bytes
    // The open elements' names.
    std::vector<TName> open_;
    std::deque<std::string> openStore_;
    std::string cutName_;       // a name cut by a chunk's end
    const char* nameAt_ = nullptr; // where the name read began, in the chunk
    bool nameCut_ = false;
    std::vector<std::string_view> tagAttrs_; // of a tag read ahead
    std::size_t matched_ = 0; // of the open element's name, by its end tag
    bool mismatch_ = false;
    // The attributes of the start tag.
    std::string attrs_;
    std::vector<std::size_t> attrEnds_;
    std::unordered_set<std::string> many_;
    std::string attr_;

    // A reference.
    enum class TRef : unsigned char { Start, Name, Hash, Decimal, HexStart, Hex } ref_ = TRef::Start;
    char32_t refValue_ = 0;
    std::string reference_;

    std::string carry_; // a character cut by the end of the last piece
    std::size_t lines_ = 0; // '\n' of the pieces before
    bool endsInNewline_ = false;
    std::size_t line_ = 0;
    std::size_t at_ = 0;
    TRefusal refusal_ = TRefusal::None;
    ENotWellFormed::TWhat what_ = ENotWellFormed::TWhat::AfterDocument;
    EEntityReference::TWhat refWhat_ = EEntityReference::TWhat::NoReference;
    std::string typeName_;
    bool markupInRoot_ = false;
    std::size_t fed_ = 0; // bytes of the pieces before
    std::size_t valueAt_ = 0;
    bool otherVersion_ = false;
    std::size_t versionAt_ = 0, versionSize_ = 0;
};

} // namespace stemlyx
