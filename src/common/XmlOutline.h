#pragma once
// The outline of an XML text: one root element, before it only blanks, the
// declaration, comments, instructions and a document type, after it only
// blanks, comments and instructions; no start tag that names an attribute
// twice or holds more attributes than the program reads. Read a piece at a
// time, each byte once, so that every reader refuses the same texts with
// the same reason before its parser sees them.
#include "common/Errors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace stemlyx {

// A text whose outline is not that of one XML document.
class EXmlOutline : public ERunError {
public:
    enum class TWhat {
        AfterDocument,     // more after the root element's end
        BeforeRoot,        // text before the root element (at the text's line)
        RepeatedAttribute, // a start tag names an attribute twice
        ManyAttributes     // a start tag holds more than kMaxAttributes
    };
    // `line`: where it starts, from 1; `name`: the attribute repeated.
    EXmlOutline(TWhat what, std::size_t line, const std::string& name = std::string());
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

// The message of EXmlOutline in English or Swedish.
std::string XmlOutlineMessage(EXmlOutline::TWhat what, std::size_t line, const std::string& name, bool swedish);

class TXmlOutline {
public:
    // False once refused. `last`: no piece follows.
    bool Feed(std::string_view piece, bool last);
    bool Failed() const { return refused_; }
    // Where the refused content starts in the last piece; 0 when in one
    // before.
    std::size_t At() const { return at_; }
    EXmlOutline::TWhat What() const { return what_; }
    std::size_t Line() const { return line_; }
    const std::string& Name() const { return name_; }
    // Comments, CDATA sections or instructions inside the root element.
    bool MarkupInRoot() const { return markupInRoot_; }
    void ThrowIfRefused() const;

private:
    enum class TIn : unsigned char {
        Text,       // between markup
        Open,       // after '<'
        Bang,       // "<!", until it shows what follows
        ElementName,
        Between,    // in a start tag, between attributes
        AttrName,
        BeforeEq,
        BeforeValue,
        Value,
        Close,      // an end tag, to its '>'
        Comment,
        Cdata,
        Instruction,
        Declaration // a document type, to its '>'
    };
    void refuse(EXmlOutline::TWhat what, std::string_view piece, std::size_t at);
    void attribute(std::string_view piece, std::size_t at);
    void tagEnded(bool empty);
    // From i, the tags inside the root that end in the piece: where the
    // first that does not starts (its '<'), or the piece's end.
    std::size_t tags(std::string_view piece, std::size_t i);

    TIn in_ = TIn::Text;
    std::size_t depth_ = 0;
    bool started_ = false; // past a byte-order mark at the text's start
    unsigned char markMatched_ = 0;
    bool rootSeen_ = false;
    bool slash_ = false;   // "/" before the '>' of a start tag
    char quote_ = 0;
    unsigned char run_ = 0; // '-', ']' or '?' just before, to an end
    std::string bang_;      // "<!" and what follows, until known
    std::string target_;    // an instruction's, its first bytes
    bool targetRead_ = false;
    std::string name_;      // the attribute being read; the one refused
    std::vector<std::string> names_; // of the start tag
    std::vector<std::size_t> equals_;
    std::vector<std::string_view> views_; // names of a tag read whole, in the piece
    std::unordered_set<std::string_view> seen_;
    std::unordered_set<std::string> many_; // the same, for a tag with many
    std::size_t lines_ = 0; // of the pieces before
    std::size_t line_ = 0;
    std::size_t textLine_ = 0; // of text before the root, when there is some
    std::size_t at_ = 0;
    bool refused_ = false;
    bool markupInRoot_ = false;
    EXmlOutline::TWhat what_ = EXmlOutline::TWhat::AfterDocument;
};

} // namespace stemlyx
