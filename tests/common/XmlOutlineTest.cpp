// The outline of one XML document, read whole and a piece at a time: what
// may stand around the root element, repeated and too many attributes, and
// the line where the refused content starts.
#include "common/XmlDecoder.h"
#include "common/XmlOutline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace stemlyx;
using W = EXmlOutline::TWhat;

namespace {

// A case the outline should read leaves refused empty, and its line, attribute and kept are then
// never compared.
struct TOutlineCase {
    const char* name;
    std::string text;
    std::optional<W> refused = {}; // none: read
    std::size_t line = 0;
    std::string attribute = {};
    // Zero leaves the given text unchecked, so a refused case without a length here tests only the
    // reason, the line and the name.
    std::size_t kept = 0; // of the text, what the decoder gives on when refused
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kDoc = kDecl + "<r a=\"1\" b='>'>\n<x>t</x>\n<y/>\n</r>\n";

std::vector<TOutlineCase> Cases()
{
    std::vector<TOutlineCase> c;
    c.push_back({"one document", kDoc, {}});
    c.push_back({"a mark, comments, instructions and a document type before the root",
                 "\xEF\xBB\xBF" + kDecl + "<!-- a -->\n<?pi x?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n<r/>", {}});
    c.push_back({"blanks, comments and instructions after the root", kDoc + "\n<!-- a > b -->\n<?pi ?>\n\t", {}});
    c.push_back({"markup characters in values, comments and CDATA",
                 kDecl + "<r a=\"</r>\"><!-- </r> --><![CDATA[</r>]]><?p </r>?></r>", {}});
    c.push_back({"an instruction named like a declaration", kDoc + "<?xml-stylesheet href=\"s\"?>", {}});
    c.push_back({"a second document", kDoc + kDoc, W::AfterDocument, 6, {}, kDoc.size()});
    // The two blanks may stand after the root and are still given on, hence the two added to the
    // kept length.
    c.push_back({"a second declaration alone", kDoc + "  <?xml version=\"1.0\"?>", W::AfterDocument, 6, {},
                 kDoc.size() + 2});
    // The target counts as a declaration whatever its case, while the longer name xml-stylesheet
    // above is an ordinary instruction.
    c.push_back({"a second declaration in capitals", kDoc + "<?XML version=\"1.0\"?>", W::AfterDocument, 6});
    c.push_back({"a second root", kDoc + "\n\n<r/>", W::AfterDocument, 8, {}, kDoc.size() + 2});
    c.push_back({"text after the root", kDoc + "<!-- c -->\nx", W::AfterDocument, 7, {}, kDoc.size() + 11});
    // Built by count, since a literal would end at its first NUL.
    c.push_back({"a NUL after the root", kDoc + std::string(3, '\0'), W::AfterDocument, 6, {}, kDoc.size()});
    c.push_back({"CDATA after the root", kDoc + "<![CDATA[x]]>", W::AfterDocument, 6});
    c.push_back({"an end tag too many", kDoc + "</r>", W::AfterDocument, 6});
    c.push_back({"a document type after the root", kDoc + "<!DOCTYPE r>", W::AfterDocument, 6});
    c.push_back({"an empty root and more", kDecl + "<r/>x", W::AfterDocument, 2, {}, kDecl.size() + 4});
    // Text is refused only once a tag follows it, so all four bytes before the root are given on.
    // The line is still that of the first stray character, 2, and not 4, where the root stands.
    c.push_back({"text before the root", kDecl + "x\n\ny<r/>", W::BeforeRoot, 2, {}, kDecl.size() + 4});
    // With no tag after the text, the outline has nothing to refuse.
    c.push_back({"text and no root", kDecl + "this is no XML", {}});
    c.push_back({"a no-break space before the root", kDecl + "\xC2\xA0<r/>", W::BeforeRoot, 2});
    // A mark is accepted only at the very start; anywhere later before the root it counts as text.
    c.push_back({"a second mark before the root", kDecl + "\n\xEF\xBB\xBF<r/>", W::BeforeRoot, 3});
    c.push_back({"an end tag before the root", kDecl + "</r><r/>", W::BeforeRoot, 2});
    // The line is that of the second a, 4, and not 3, where its tag opens. Blanks around the
    // equals sign and other quotes do not hide the repeat.
    c.push_back({"a repeated attribute", kDecl + "<r>\n<x a=\"1\" b=\"2\"\n a = '3'/></r>", W::RepeatedAttribute, 4,
                 "a"});
    c.push_back({"a repeated prefixed attribute", kDecl + "<r p:a=\"1\" p:a=\"1\"/>", W::RepeatedAttribute, 2, "p:a"});
    // Names are compared as written, prefix included, so a, p:a and q:a are three different ones.
    c.push_back({"attributes that differ in their prefix", kDecl + "<r a=\"1\" p:a=\"1\" q:a=\"2\"/>", {}});
    std::string many;
    for (std::size_t k = 0; k < EXmlOutline::kMaxAttributes; ++k)
        many += " n" + std::to_string(k) + "=\"\"";
    c.push_back({"as many attributes as are read", kDecl + "<r" + many + "/>", {}});
    // One more than the limit is refused on the line of the extra attribute, and no name is
    // reported.
    c.push_back({"an attribute too many", kDecl + "<r" + many + "\n z=\"\"/>", W::ManyAttributes, 3});
    std::string forty;
    for (int k = 0; k < 40; ++k)
        forty += " n" + std::to_string(k) + "=\"\"";
    c.push_back({"a repeated attribute among many", kDecl + "<r" + forty + " n17=\"\"/>", W::RepeatedAttribute, 2,
                 "n17"});
    return c;
}

} // namespace

TEST(XmlOutline, RefusesWhatIsNotOneDocumentWholeOrInPieces)
{
    for (const TOutlineCase& c : Cases()) {
        // Pieces of one byte cut inside every multi-byte character and every delimiter; the other
        // small sizes shift where the cuts fall.
        SCOPED_TRACE(c.name);
        // Whole, and in pieces of every size that matters at the edges.
        for (const std::size_t size : {c.text.size(), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7)}) {
            SCOPED_TRACE("pieces of " + std::to_string(size));
            TXmlOutline o;
            bool read = true;
            // Feeding stops at the first refusal, so the outline is questioned in the state that
            // refusal left. The last flag is set on the piece that reaches the end: 20 bytes in
            // sevens give pieces at 0, 7 and 14, and only the third is last.
            for (std::size_t at = 0; at < c.text.size() && read; at += size)
                read = o.Feed(std::string_view(c.text).substr(at, size), at + size >= c.text.size());
            EXPECT_EQ(read, !c.refused);
            if (!c.refused)
                continue;
            EXPECT_EQ(o.What(), *c.refused);
            EXPECT_EQ(o.Line(), c.line);
            EXPECT_EQ(o.Name(), c.attribute);
        }
        // The decoder refuses with the same reason and gives on the text
        // before the refused content.
        TXmlDecoder d;
        const std::string given(d.Feed(c.text, true));
        EXPECT_EQ(d.Failed(), c.refused.has_value());
        if (!c.refused)
            continue;
        const std::string message = d.RefusalMessage();
        EXPECT_EQ(message, XmlOutlineMessage(*c.refused, c.line, c.attribute, false));
        // Each refused text is declared UTF-8 and valid, so nothing is re-encoded and a length in
        // the source is also a length in the output.
        if (c.kept > 0) {
            EXPECT_EQ(given, c.text.substr(0, c.kept));
        }
        // The throwing way in must agree with the decoder fed by hand, down to the same message.
        try {
            DecodeXmlText(c.text, false);
            ADD_FAILURE() << "decoded";
        } catch (const EXmlOutline& e) {
            EXPECT_EQ(e.which(), *c.refused);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Both faults arrive in a single piece, so their place in the text has to decide, not the order in
// which the checks happen to run.
TEST(XmlOutline, TheFirstOfABadReferenceAndABadOutlineIsTheReason)
{
    // A bad reference before the second root, a second root before it.
    TXmlDecoder refFirst;
    refFirst.Feed(kDecl + "<r>&nbsp;</r>\n<r/>", true);
    EXPECT_NE(refFirst.RefusalMessage().find("\"&nbsp;\""), std::string::npos) << refFirst.RefusalMessage();
    TXmlDecoder outlineFirst;
    outlineFirst.Feed(kDecl + "<r/>\n<r>&nbsp;</r>", true);
    EXPECT_EQ(outlineFirst.RefusalMessage(), XmlOutlineMessage(W::AfterDocument, 3, {}, false));
}

TEST(XmlOutline, MessagesInBothLanguages)
{
    // A name of 70 letters is shown as its first 60 and an ellipsis inside the quotes. In the
    // escaped Swedish letters, a hex escape swallows any hex digit after it, so split the literal
    // where one follows.
    const struct {
        W what;
        std::string name, english, swedish;
    } rows[] = {
        {W::AfterDocument, {}, "The file holds more after the end of its document (line 24)",
         "Filen inneh\xC3\xA5ller mer efter dokumentets slut (rad 24)"},
        {W::BeforeRoot, {}, "The file holds text before the root element of its document (line 24)",
         "Filen inneh\xC3\xA5ller text f\xC3\xB6re dokumentets rotelement (rad 24)"},
        {W::RepeatedAttribute, "version", "The file gives the attribute \"version\" twice in one start tag (line 24)",
         "Filen anger attributet \"version\" tv\xC3\xA5 g\xC3\xA5nger i samma starttagg (rad 24)"},
        {W::RepeatedAttribute, std::string(70, 'v'),
         "The file gives the attribute \"" + std::string(60, 'v') + "\xE2\x80\xA6\" twice in one start tag (line 24)",
         "Filen anger attributet \"" + std::string(60, 'v') +
             "\xE2\x80\xA6\" tv\xC3\xA5 g\xC3\xA5nger i samma starttagg (rad 24)"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(XmlOutlineMessage(r.what, 24, r.name, false), r.english);
        EXPECT_EQ(XmlOutlineMessage(r.what, 24, r.name, true), r.swedish);
    }
}
