#pragma once
// The scans of an XML text in UTF-8 that the decoder makes as it reads: its
// prolog, for a document type with declarations of its own, and its
// references, for any that a reader would not read alike.
#include "common/Errors.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace stemlyx {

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

// The prolog of an XML text in UTF-8 up to the root element, read from the
// text's start however many pieces it takes: instructions, comments and a
// document type, refused when it has declarations of its own.
class TXmlProlog {
public:
    enum class TStep { More, Read, Refused };
    // `all`: the text from its start, read on where the last call stopped;
    // More: to be called again with the next piece added (`last` false).
    TStep Read(std::string_view all, bool last);
    bool Done() const { return done_; }
    // The document type's name as the text has it, when refused.
    const std::string& Type() const { return type_; }

private:
    enum class TIn : unsigned char { Top, Instruction, Comment, Type };
    TIn in_ = TIn::Top;
    std::size_t at_ = 0; // read up to here
    char quote_ = 0;     // open in a document type
    std::size_t typeAt_ = 0;
    bool done_ = false;
    std::string type_;
};

} // namespace stemlyx
