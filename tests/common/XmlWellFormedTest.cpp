// The rules of well-formed XML, read whole and a piece at a time: what may
// stand around the root element, characters, comments, CDATA, the
// declaration, document types, names, tags and attributes, and the line
// where the refused content is.
#include "common/XmlDecoder.h"
#include "common/XmlScan.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace stemlyx;
using W = ENotWellFormed::TWhat;

namespace {

// Feeds small XML texts to TXmlScan and TXmlDecoder and checks that both reach the same verdict,
// reason, line and name. Cases() builds the table as values of this struct; the first test runs
// each text through the scan in several piece sizes, then through the decoder and DecodeXmlText.
// Two shorter tests settle which of two errors is told and how messages read in both languages.
// The last test edits a real file at random and compares the decoder's verdict with that of
// xmllint, which must be installed. A scan or decoder serves one text only, so every run makes a
// new one.
struct TOutlineCase {
    const char* name;
    std::string text;
    std::optional<W> refused = {}; // none: read
    // Counted from 1 and compared only when a reason is given, so the cases that are read leave it
    // at 0.
    std::size_t line = 0;
    // Holds whatever the refusal quotes, not only attribute names: "U+0001" for a character, "2.0"
    // for a version, "maybe" for standalone, "XmL" for an instruction's target. It stays empty
    // where the reason quotes nothing.
    std::string attribute = {};
    // 0 means that the case makes no claim: the text given on is then not compared, even though
    // the outcome is a refusal.
    std::size_t kept = 0; // of the text, what the decoder gives on when refused
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kDoc = kDecl + "<r a=\"1\" b='>'>\n<x>t</x>\n<y/>\n</r>\n";

// The order of the cases does not matter, since each is judged on its own. A new case must have a
// text that is not empty: the feeding loop would otherwise never call the scan, and the case would
// count as read.
std::vector<TOutlineCase> Cases()
{
    std::vector<TOutlineCase> c;
    c.push_back({"one document", kDoc, {}});
    c.push_back({"a mark, comments, instructions and a document type before the root",
                 "\xEF\xBB\xBF" + kDecl + "<!-- a -->\n<?pi x?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n<r/>", {}});
    c.push_back({"blanks, comments and instructions after the root", kDoc + "\n<!-- a > b -->\n<?pi ?>\n\t", {}});
    c.push_back({"markup characters in values, comments and CDATA",
                 kDecl + "<r a=\"/r>\"><!-- </r> --><![CDATA[</r>]]]><?p </r>?></r>", {}});
    c.push_back({"an instruction named like a declaration", kDoc + "<?xml-stylesheet href=\"s\"?>", {}});
    c.push_back({"a second document", kDoc + kDoc, W::AfterDocument, 6, {}, kDoc.size()});
    // The two blanks are still allowed after the root, so they count as kept and the refused
    // content begins at the "<?" behind them.
    c.push_back({"a second declaration alone", kDoc + "  <?xml version=\"1.0\"?>", W::AfterDocument, 6, {},
                 kDoc.size() + 2});
    c.push_back({"a second declaration in capitals", kDoc + "<?XML version=\"1.0\"?>", W::AfterDocument, 6});
    c.push_back({"a second root", kDoc + "\n\n<r/>", W::AfterDocument, 8, {}, kDoc.size() + 2});
    c.push_back({"text after the root", kDoc + "<!-- c -->\nx", W::AfterDocument, 7, {}, kDoc.size() + 11});
    // Being outside the document goes before being a forbidden character: NULs here are reported
    // as AfterDocument, not as Character.
    c.push_back({"a NUL after the root", kDoc + std::string(3, '\0'), W::AfterDocument, 6, {}, kDoc.size()});
    c.push_back({"CDATA after the root", kDoc + "<![CDATA[x]]>", W::AfterDocument, 6});
    c.push_back({"an end tag too many", kDoc + "</r>", W::AfterDocument, 6});
    c.push_back({"a document type after the root", kDoc + "<!DOCTYPE r>", W::AfterDocument, 6});
    c.push_back({"an empty root and more", kDecl + "<r/>x", W::AfterDocument, 2, {}, kDecl.size() + 4});
    c.push_back({"text before the root", kDecl + "x\n\ny<r/>", W::BeforeRoot, 2});
    c.push_back({"text and no root", kDecl + "this is no XML", W::NoRoot, 2});
    c.push_back({"a declaration alone", kDecl, W::NoRoot, 1});
    // Only one byte-order mark at the very start is skipped. A second one is content, and as
    // U+FEFF is no XML blank it counts as text before the root.
    c.push_back({"a second mark after the first", "\xEF\xBB\xBF\xEF\xBB\xBF<r/>", W::BeforeRoot, 1});
    c.push_back({"a no-break space before the root", kDecl + "\xC2\xA0<r/>", W::BeforeRoot, 2});
    c.push_back({"a second mark before the root", kDecl + "\n\xEF\xBB\xBF<r/>", W::BeforeRoot, 3});
    c.push_back({"an end tag before the root", kDecl + "</r><r/>", W::BeforeRoot, 2});
    c.push_back({"a repeated attribute", kDecl + "<r>\n<x a=\"1\" b=\"2\"\n a = '3'/></r>", W::RepeatedAttribute, 4,
                 "a"});
    c.push_back({"a repeated prefixed attribute", kDecl + "<r p:a=\"1\" p:a=\"1\"/>", W::RepeatedAttribute, 2, "p:a"});
    // Names are compared as written, prefix included. No namespace is looked up, and the prefixes
    // here are never declared.
    c.push_back({"attributes that differ in their prefix", kDecl + "<r a=\"1\" p:a=\"1\" q:a=\"2\"/>", {}});
    // Characters.
    c.push_back({"U+0001 in a value", kDecl + "<r>\n<x a=\"x\x01y\"/></r>", W::Character, 3, "U+0001",
                 kDecl.size() + 11});
    c.push_back({"U+001F in a text", kDecl + "<r>\n\n<x>\x1F</x></r>", W::Character, 4, "U+001F"});
    c.push_back({"U+000B in a comment", kDecl + "<r><!--\x0B--></r>", W::Character, 2, "U+000B"});
    // The length 5 has to be given: built from the literal alone, the string would end at the NUL
    // and hold only the first two characters.
    c.push_back({"U+0000 in a start tag", kDecl + std::string("<r\0/>", 5), W::Character, 2, "U+0000"});
    c.push_back({"U+FFFE in a text", kDecl + "<r>a\xEF\xBF\xBE</r>", W::Character, 2, "U+FFFE"});
    c.push_back({"U+FFFF in a value", kDecl + "<r a='\xEF\xBF\xBF'/>", W::Character, 2, "U+FFFF"});
    c.push_back({"U+FFFE in an instruction", kDecl + "<?p \xEF\xBF\xBE?><r/>", W::Character, 2, "U+FFFE"});
    // U+FEFF is refused before the root but is an ordinary character inside it, and U+FFFD is
    // allowed although its neighbours U+FFFE and U+FFFF are not.
    c.push_back({"U+FEFF, tabs, CRs and U+FFFD are characters",
                 kDecl + "<r a='\t\r\xEF\xBF\xBD'>\xEF\xBB\xBF\r\n\xF0\x9F\x8C\xB2</r>", {}});
    c.push_back({"references to the edges of what XML allows", kDecl + "<r a='&#x9;&#xD7FF;'>&#x10000;&#xFFFD;</r>", {}});
    // Comments, CDATA and text.
    c.push_back({"\"--\" inside a comment", kDecl + "<r>\n<!-- a -- b --></r>", W::DoubleHyphen, 3});
    // The last dash of the content and the closing dashes together make a "--" that is not
    // directly followed by '>', so this is refused like a "--" in the middle.
    c.push_back({"a comment that ends \"--->\"", kDecl + "<r><!-- a ---></r>", W::DoubleHyphen, 2});
    c.push_back({"a text that holds \"<!-- a --->\"", kDecl + "<r>x<!-- a ---></r>", W::DoubleHyphen, 2});
    c.push_back({"dashes a comment may hold", kDecl + "<r><!---a-b- --><!----></r>", {}});
    // Three brackets before the '>': the scan must still see "]]>" when the run of brackets is
    // longer than two. A matcher that started afresh after the first two would miss it.
    c.push_back({"\"]]>\" in a text", kDecl + "<r>\na]]]>b</r>", W::CdataEndInText, 3});
    c.push_back({"brackets a text may hold", kDecl + "<r>a]]b]>c]</r>", {}});
    c.push_back({"a '<' in a value", kDecl + "<r>\n<x a=\"1<2\"/></r>", W::LessThanInValue, 3});
    c.push_back({"a '<' in the root's value", kDecl + "<r a='<'/>", W::LessThanInValue, 2});
    // The declaration.
    c.push_back({"the declaration twice", kDecl + kDecl + "<r/>", W::DeclarationNotFirst, 2});
    c.push_back({"a declaration after a blank line", "\n" + kDecl + "<r/>", W::DeclarationNotFirst, 2});
    c.push_back({"a declaration after a comment", "<!-- c -->" + kDecl + "<r/>", W::DeclarationNotFirst, 1});
    c.push_back({"a declaration inside the root", kDecl + "<r>" + kDecl + "</r>", W::DeclarationNotFirst, 2});
    c.push_back({"a declaration without version", "<?xml encoding=\"UTF-8\"?><r/>", W::Declaration, 1});
    c.push_back({"a declaration of nothing", "<?xml?><r/>", W::Declaration, 1});
    c.push_back({"a declaration in another order", "<?xml version='1.0' standalone='yes' encoding='UTF-8'?><r/>",
                 W::Declaration, 1});
    c.push_back({"a declaration without blanks between", "<?xml version=\"1.0\"encoding=\"UTF-8\"?><r/>",
                 W::Declaration, 1});
    c.push_back({"standalone=\"maybe\"", "<?xml version=\"1.0\" standalone=\"maybe\"?><r/>", W::Standalone, 1,
                 "maybe"});
    c.push_back({"version 2.0", "<?xml version=\"2.0\"?>\n<r/>", W::Version, 1, "2.0"});
    c.push_back({"version 1.1", "<?xml version=\"1.1\"?><r/>", {}});
    c.push_back({"a declaration as XML allows it",
                 "<?xml version = '1.0' encoding = \"UTF-8\"   standalone = 'no'  ?>\n<r/>", {}});
    c.push_back({"an instruction named xml in other letters", kDecl + "<r><?XmL x?></r>", W::ReservedTarget, 2,
                 "XmL"});
    // The name reported is the character found where the target should start, here a blank.
    c.push_back({"an instruction without a target", kDecl + "<r><? x?></r>", W::BadName, 2, " "});
    // Document types.
    c.push_back({"two document types", kDecl + "<!DOCTYPE r>\n<!DOCTYPE r>\n<r/>", W::DocumentTypePlace, 3});
    c.push_back({"a document type inside the root", kDecl + "<r><!DOCTYPE r></r>", W::DocumentTypePlace, 2});
    c.push_back({"a public id XML does not allow", "<!DOCTYPE r PUBLIC \"a{b\" \"c\"><r/>", W::BadDocumentType, 1});
    c.push_back({"a document type as XML allows it",
                 "<!DOCTYPE r PUBLIC '-//A//B' \"r'1.dtd\">\n<r/>", {}});
    c.push_back({"a public and a system id", "<!DOCTYPE r PUBLIC '-//A//B' \"r.dtd\" ><r/>", {}});
    // Names and tags.
    c.push_back({"an element name that starts with a digit", kDecl + "<r><1a/></r>", W::NoElementName, 2});
    c.push_back({"an element name that starts with '-'", kDecl + "<-r/>", W::NoElementName, 2});
    // U+00D7 lies between letters that names may hold but is none itself. The name reported
    // includes the offending character, so the reader of the message can find it.
    c.push_back({"a name with a character names do not hold", kDecl + "<r><a\xC3\x97/></r>", W::BadName, 2,
                 "a\xC3\x97"});
    // U+00B7 is allowed inside a name though not as its first character, and it stands here after
    // the '-'. The end tag has to match these names byte for byte.
    c.push_back({"names beyond ASCII", kDecl + "<r><\xC3\xA5\xC3\xA4-\xC2\xB7 \xC3\xB6='1'></\xC3\xA5\xC3\xA4-\xC2\xB7></r>", {}});
    c.push_back({"an attribute without a value", kDecl + "<r a/>", W::BadAttribute, 2});
    c.push_back({"an unquoted value", kDecl + "<r>\n<x a=1/></r>", W::BadAttribute, 3});
    c.push_back({"no blank between attributes", kDecl + "<r a='1'b='2'/>", W::BadAttribute, 2});
    c.push_back({"a blank inside \"/>\"", kDecl + "<r/ >", W::BadStartTag, 2});
    c.push_back({"an end tag of another element", kDecl + "<r>\n<a></b></r>", W::EndTagMismatch, 3});
    // This and the next case catch a comparison that looks only at the shorter length: "a" and
    // "ab" agree in their first letter in both directions.
    c.push_back({"an end tag of a longer name", kDecl + "<r><a></ab></r>", W::EndTagMismatch, 2});
    c.push_back({"an end tag of a shorter name", kDecl + "<r><ab></a></r>", W::EndTagMismatch, 2});
    c.push_back({"an end tag without a name", kDecl + "<r></ r>", W::BadEndTag, 2});
    c.push_back({"an end tag with blanks before '>'", kDecl + "<r><a></a\n ></r>", {}});
    c.push_back({"a root left open", kDecl + "<r>\n<a/>\n", W::CutShort, 3});
    // The root is already complete, yet the text is still refused, since the end of the input must
    // not fall inside a comment.
    c.push_back({"a comment left open", kDecl + "<r/><!-- x", W::CutShort, 2});
    c.push_back({"a value left open", kDecl + "<r a='x", W::CutShort, 2});
    // Bare markup.
    c.push_back({"bare markup, an instruction", "<?" "?><><\"\"\"/></\">1", W::BadName, 1, "?"});
    c.push_back({"bare markup, a tag", "<><\">\"/></>S", W::NoElementName, 1});
    std::string many;
    // Exactly kMaxAttributes distinct names, n0 upwards, so this string alone is still read and a
    // single attribute more is refused. That extra z stands after a newline, which shows that the
    // line told is its own and not the tag's.
    for (std::size_t k = 0; k < ENotWellFormed::kMaxAttributes; ++k)
        many += " n" + std::to_string(k) + "=\"\"";
    c.push_back({"as many attributes as are read", kDecl + "<r" + many + "/>", {}});
    c.push_back({"an attribute too many", kDecl + "<r" + many + "\n z=\"\"/>", W::ManyAttributes, 3});
    std::string forty;
    // Forty names, n0 to n39, so the repeated n17 has many names both before and after its first
    // place.
    for (int k = 0; k < 40; ++k)
        forty += " n" + std::to_string(k) + "=\"\"";
    c.push_back({"a repeated attribute among many", kDecl + "<r" + forty + " n17=\"\"/>", W::RepeatedAttribute, 2,
                 "n17"});
    // The same deep inside the root, where tags are read ahead.
    const std::string deep = kDecl + "<r><a>\n<b>t</b><c x='1'/>";
    const std::string deepEnd = "</a></r>";
    c.push_back({"as many attributes as are read, deep inside", deep + "<d" + many + "/>" + deepEnd, {}});
    c.push_back({"an attribute too many, deep inside", deep + "<d" + many + "\n z=\"\"/>" + deepEnd,
                 W::ManyAttributes, 4});
    c.push_back({"a repeated attribute among many, deep inside", deep + "<d" + forty + " n17=''>" + "</d>" + deepEnd,
                 W::RepeatedAttribute, 3, "n17"});
    c.push_back({"a repeated attribute among few, deep inside", deep + "<d p='1'\tq='2' p=\"3\"/>" + deepEnd,
                 W::RepeatedAttribute, 3, "p"});
    c.push_back({"a '<' in a value deep inside", deep + "<d p='1' q='<'/>" + deepEnd, W::LessThanInValue, 3});
    c.push_back({"U+0001 in a value deep inside", deep + "<d p='\x01'/>" + deepEnd, W::Character, 3, "U+0001"});
    c.push_back({"an end tag of another element deep inside", deep + "<d></e>" + deepEnd, W::EndTagMismatch, 3});
    return c;
}

} // namespace

TEST(XmlWellFormed, RefusesWhatIsNotOneDocumentWholeOrInPieces)
{
    for (const TOutlineCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Whole, and in pieces of every size that matters at the edges.
        for (const std::size_t size : {c.text.size(), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7)}) {
            SCOPED_TRACE("pieces of " + std::to_string(size));
            TXmlScan o;
            bool read = true;
            // Feeding stops at the first refusal, and the last piece carries the flag that tells
            // the end. With 10 bytes and pieces of 7, the second call starts at 7, gets the 3
            // bytes left, and 7 + 7 >= 10 makes it the last. Without that flag, a missing root or
            // a comment left open could not be told from input still to come.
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
        // The decoder's message must be built from the same reason, line and name that the scan
        // gave, so this one comparison checks all three. The final false chooses English.
        EXPECT_EQ(message, NotWellFormedMessage(*c.refused, c.line, c.attribute, false));
        if (c.kept > 0) {
            EXPECT_EQ(given, c.text.substr(0, c.kept));
        }
        try {
            // The third way in reports the refusal by throwing. Any exception but ENotWellFormed
            // passes the handler below and fails the test as well.
            DecodeXmlText(c.text, false);
            ADD_FAILURE() << "decoded";
        } catch (const ENotWellFormed& e) {
            EXPECT_EQ(e.which(), *c.refused);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(XmlWellFormed, TheFirstOfABadReferenceAndABadOutlineIsTheReason)
{
    // A bad reference before the second root, a second root before it.
    TXmlDecoder refFirst;
    refFirst.Feed(kDecl + "<r>&nbsp;</r>\n<r/>", true);
    EXPECT_NE(refFirst.RefusalMessage().find("\"&nbsp;\""), std::string::npos) << refFirst.RefusalMessage();
    TXmlDecoder outlineFirst;
    outlineFirst.Feed(kDecl + "<r/>\n<r>&nbsp;</r>", true);
    EXPECT_EQ(outlineFirst.RefusalMessage(), NotWellFormedMessage(W::AfterDocument, 3, {}, false));
}

TEST(XmlWellFormed, MessagesInBothLanguages)
{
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
        {W::Character, "U+0001", "line 24: the file holds the character U+0001, which XML does not allow.",
         "rad 24: filen inneh\xC3\xA5ller tecknet U+0001, som XML inte till\xC3\xA5ter."},
        {W::Version, "2.0", "line 24: the file declares the XML version \"2.0\"; the program reads XML 1.0.",
         "rad 24: filen anger XML-versionen \"2.0\"; programmet l\xC3\xA4ser XML 1.0."},
        {W::DoubleHyphen, {}, "line 24: the file has \"--\" inside a comment, which XML does not allow.",
         "rad 24: filen har \"--\" inuti en kommentar, vilket XML inte till\xC3\xA5ter."},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(NotWellFormedMessage(r.what, 24, r.name, false), r.english);
        EXPECT_EQ(NotWellFormedMessage(r.what, 24, r.name, true), r.swedish);
    }
}

// Mutants of a real file's start, judged by the scan whole and in pieces
// of every size, and by libxml2: one verdict, reason and line however the
// text is fed, and well formed exactly where xmllint finds it so.
TEST(XmlWellFormed, MutantsOfARealFileAreJudgedAsXmllintJudgesThem)
{
    QFile sample(QStringLiteral(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // The header, the machine and its first stems, closed again.
    const std::string all = sample.readAll().toStdString();
    const std::size_t stems = all.find("<Stem>");
    // Joins two parts and closes what they leave open. The second part runs from the first stem
    // through the second closing tag of a stem: the inner find gives the first such tag, searching
    // from one past it gives the second, and 7 is the length of that tag. Subtracting stems turns
    // the end position into a length.
    std::string base = all.substr(0, all.find("<SpeciesGroupDefinition")) +
                       all.substr(stems, all.find("</Stem>", all.find("</Stem>", stems) + 1) + 7 - stems) +
                       "</Machine></HarvestedProduction>\n";
    // Fragments that are harmless in one place and an error in another: "x" may stand in a text
    // but breaks a match of tags, "]]>" may stand in a value but not in a text. That is what gives
    // mutants of both kinds.
    const std::string inserts[] = {"<", ">", "&", "\"", "'", "-", "--", "]]>", "]", "!", "?", "/", "=", " ", ";",
                                   "#", "x", "\x01", "\x0B", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xEF\xBB\xBF", "<!--",
                                   "-->", "<?", "?>", "<![CDATA[", "<!DOCTYPE a>", "&#1;", "&amp;", "</a>", "<a>",
                                   "\xC3\x97", "1", "<?xml version=\"1.0\"?>"};
    QTemporaryDir dir;
    // The fixed seed, used with plain remainders, gives the same mutants on each run, so a mutant
    // number in a failure can be found again. One more or one fewer call of random() changes all
    // mutants after it.
    std::mt19937 random(2026);
    int judged = 0, wellFormed = 0;
    for (int k = 0; k < 400; ++k) {
        std::string text = base;
        // One to three edits, each on the text the former left. About one in four erases, the
        // others insert.
        for (int m = 0, edits = 1 + int(random() % 3); m < edits; ++m) {
            const std::size_t at = random() % text.size();
            if (random() % 4 == 0) {
                if (static_cast<unsigned char>(text[at]) < 0x80)
                    text.erase(at, 1); // whole characters only
            } else {
                // Steps back from a continuation byte to the first byte of its character, so that
                // the insertion does not split it. If at hits the A5 of C3 A5, A5 & C0 is 80 and
                // before moves to C3, where C3 & C0 is C0 and the loop ends.
                std::size_t before = at;
                while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80)
                    --before;
                text.insert(before, inserts[random() % std::size(inserts)]);
            }
        }
        SCOPED_TRACE("mutant " + std::to_string(k));
        // Packs the verdict into one string, the refusal message or "read". Comparing two of these
        // strings therefore compares reason, line and quoted name at once.
        auto judge = [&](std::size_t size) {
            TXmlDecoder decoder;
            for (std::size_t at = 0; at < text.size() && !decoder.Failed(); at += size)
                decoder.Feed(std::string_view(text).substr(at, size), at + size >= text.size());
            return decoder.Failed() ? decoder.RefusalMessage() : std::string("read");
        };
        const std::string whole = judge(text.size());
        for (const std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(64)})
            EXPECT_EQ(judge(size), whole) << "pieces of " << size;
        // The declaration says UTF-8: libxml2 reads the bytes as they stand.
        const QString path = dir.filePath(QStringLiteral("m%1.xml").arg(k));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), qint64(text.size()));
        // Must come before xmllint starts: QFile buffers what is written, and closing flushes it
        // to the disk.
        out.close();
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        ASSERT_TRUE(xmllint.waitForFinished(20000)) << "xmllint (libxml2-utils) is needed";
        const QString said = QString::fromUtf8(xmllint.readAllStandardError());
        // The verdict is taken from the error text and not from the exit code, so a warning or
        // another kind of message does not count as a refusal.
        const bool xmllintRead = !said.contains(QStringLiteral(": parser error :"));
        // Where the program reads less than XML allows, the README says so;
        // a byte-order mark decides the encoding, whatever name follows it.
        const bool bound = whole.find("document type declaration") != std::string::npos ||
                           said.contains(QStringLiteral("Unsupported encoding"));
        // Only the comparison with xmllint is left out for these mutants. They have passed through
        // the comparison of piece sizes above and are counted below.
        if (!bound) {
            EXPECT_EQ(whole == "read", xmllintRead) << whole << "\n" << said.left(300).toStdString();
        }
        ++judged;
        wellFormed += whole == "read";
    }
    // Both kinds among the mutants.
    EXPECT_GT(wellFormed, 20);
    // With all 400 judged, between 21 and 299 must be well formed. Otherwise edits that nearly all
    // break the file, or nearly all leave it whole, would make the comparison say little.
    EXPECT_LT(wellFormed, judged - 100);
}
