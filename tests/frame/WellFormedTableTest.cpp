// XML 1.0's well-formedness rules, a case each: a harvested-production file
// with the rule kept or broken at a known line (in the root's start tag,
// deep inside a stem's log, in the prolog or after the root), and a few
// texts of bare markup. xmllint decides whether each is well formed, so
// the table itself is checked. Every reader reads a well-formed file
// (but for the program's own bounds: declarations of a document type of
// its own, more than 1000 attributes in a start tag) and what it writes
// of it is well formed again; every reader refuses the others at the
// fault's line for one reason, in the window's language; the decoder gives
// the same verdict however the text is fed to it.
#include "EveryReader.h"

#include "common/XmlDecoder.h"

#include <QRegularExpression>


using namespace stemlyx;
using namespace stemlyx::test;

namespace {

struct TWfCase {
    std::string name;
    std::string bytes;
    // 0: read by every reader; otherwise the line, counted from 1, where the
    // program refuses it (which its reason names when it is not well formed).
    int line = 0;
    // As xmllint finds it.
    bool wellFormed = true;
    // A harvested-production file, for every reader; else bare markup, for
    // xmllint and the decoder only.
    bool hpr = true;
    // Read: the declaration of what is written with it as the template.
    std::string written = kWrittenDeclaration;
    // Refused past the root's start tag: the version probe, which reads no
    // further, reads the version (the window's load then refuses).
    bool pastTheRoot = false;
    // Read, but not written back as the merge's template: its reason.
    std::string templateRefusal = {};
};

std::string First(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

// The good file every hpr case is made from: the declaration on line 1,
// the root element on line 2.
const std::string& Base()
{
    static const std::string base = HprFile(1, 7, 5, kNorse, 1);
    return base;
}

// Where a fragment goes, and the line its first character is then on.
enum class TAt {
    RootTag,  // into the root's start tag, which starts on line 4
    DeepTag,  // into a start tag inside the first stem's log, on line 5
    DeepText, // into the first stem's log, as its content, on line 5
    RootText, // right after the root's start tag, on line 4
    Prolog,   // between the declaration and the root, on line 3
    Epilog,   // after the root's end, on line 4
    Decl      // in place of the declaration, on line 1
};

int LineOf(TAt at)
{
    switch (at) {
    case TAt::DeepTag:
    case TAt::DeepText: return 5;
    case TAt::RootTag:
    case TAt::RootText:
    case TAt::Epilog: return 4;
    case TAt::Prolog: return 3;
    case TAt::Decl: return 1;
    }
    return 0;
}

std::string Placed(TAt at, const std::string& fragment)
{
    const std::string& b = Base();
    switch (at) {
    case TAt::RootTag:
        return First(First(b, "?>\n<Harv", "?>\n\n\n<Harv"), " version=\"3.0\">", " version=\"3.0\"" + fragment + ">");
    case TAt::DeepTag:
        return First(b, "<LogVolume logVolumeCategory=\"m3sob\"",
                     "\r\n\r\n\r\n<LogVolume" + fragment + " logVolumeCategory=\"m3sob\"");
    case TAt::DeepText: return First(b, "<LogKey>1</LogKey>", "<LogKey>1</LogKey>\r\n\r\n\r\n" + fragment + "\r\n");
    case TAt::RootText: return First(b, " version=\"3.0\">", " version=\"3.0\">\n\n" + fragment + "\n");
    case TAt::Prolog: return First(b, "?>\n", "?>\n\n" + fragment + "\n");
    case TAt::Epilog: return b + "\n" + fragment + "\n";
    case TAt::Decl: return First(b, "<?xml version=\"1.0\" encoding=\"utf-8\"?>", fragment);
    }
    return {};
}

const char* AtName(TAt at)
{
    switch (at) {
    case TAt::RootTag: return "the root's start tag";
    case TAt::DeepTag: return "a start tag in a log";
    case TAt::DeepText: return "a log's content";
    case TAt::RootText: return "the root's content";
    case TAt::Prolog: return "the prolog";
    case TAt::Epilog: return "after the root";
    case TAt::Decl: return "the declaration";
    }
    return "";
}

// `count` attributes a0="0" a1="1" ...
std::string Attributes(int count)
{
    std::string s;
    for (int k = 0; k < count; ++k)
        s += " a" + std::to_string(k) + "=\"" + std::to_string(k) + "\"";
    return s;
}

std::vector<TWfCase> Cases()
{
    std::vector<TWfCase> cases;
    auto good = [&](const std::string& what, TAt at, const std::string& fragment) {
        cases.push_back({what + " in " + AtName(at), Placed(at, fragment)});
    };
    auto past = [](TAt at) { return at == TAt::DeepTag || at == TAt::DeepText || at == TAt::RootText || at == TAt::Epilog; };
    auto bad = [&](const std::string& what, TAt at, const std::string& fragment) {
        cases.push_back({what + " in " + AtName(at), Placed(at, fragment), LineOf(at), false});
        cases.back().pastTheRoot = past(at);
    };
    // Well formed, but more than the program reads.
    auto bound = [&](const std::string& what, TAt at, const std::string& fragment) {
        cases.push_back({what + " in " + AtName(at), Placed(at, fragment), LineOf(at), true});
        cases.back().pastTheRoot = past(at);
    };

    // Characters: raw, and by reference.
    for (const auto& [what, raw] : {std::pair{"raw U+0001", "\x01"}, std::pair{"raw U+000B", "\x0B"},
                                    std::pair{"raw U+001F", "\x1F"}, std::pair{"raw U+FFFE", "\xEF\xBF\xBE"},
                                    std::pair{"raw U+FFFF", "\xEF\xBF\xBF"}}) {
        bad(what, TAt::RootTag, std::string(" note=\"a") + raw + "b\"");
        bad(what, TAt::DeepTag, std::string(" note=\"a") + raw + "b\"");
        bad(what, TAt::DeepText, std::string("a") + raw + "b");
    }
    // Tab, CR, U+FEFF, NEL in attribute values; in a text also C1, the
    // last before the surrogates, the first after them, U+FFFD and a
    // character past U+FFFF.
    const std::string allowedInValue = " note=\"a\tb\rc\xEF\xBB\xBF" "d\xC2\x85" "e\"";
    good("tab, CR, U+FEFF and U+0085", TAt::RootTag, allowedInValue);
    good("tab, CR, U+FEFF and U+0085", TAt::DeepTag, allowedInValue);
    good("raw allowed characters", TAt::DeepText,
         "a\t\xEF\xBB\xBF\xC2\x80\xC2\x85\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80" "b");
    bad("the reference &#1;", TAt::RootTag, " note=\"a&#1;\"");
    for (const char* reference : {"&#1;", "&#xFFFE;", "&#xD800;"})
        bad(std::string("the reference ") + reference, TAt::DeepText, std::string("a") + reference);
    const std::string allowedReferences = "&#x9;&#xD7FF;&#x10000;&#xE000;&#xFFFD;&#x10FFFF;";
    good("references to allowed characters", TAt::RootTag, " note=\"" + allowedReferences + "\"");
    good("references to allowed characters", TAt::DeepText, allowedReferences);
    bad("a bare '&'", TAt::RootTag, " note=\"a & b\"");
    bad("an undeclared entity", TAt::DeepText, "a &sp; b");

    // Attribute values.
    bad("a raw '<' in a value", TAt::RootTag, " note=\"a<b\"");
    bad("a raw '<' in a value", TAt::DeepTag, " note=\"a<b\"");
    good("']]>' and an escaped comment in a value", TAt::DeepTag, " note=\"a]]>b &lt;!-- a ---&gt;\"");
    for (const TAt at : {TAt::RootTag, TAt::DeepTag}) {
        bad("an attribute without a value", at, " note");
        bad("an unquoted value", at, " note=x");
        bad("a repeated attribute", at, " a=\"1\" a=\"2\"");
        bad("an attribute name starting with a digit", at, " 1a=\"x\"");
        good("names of letters, digits, '.', '-', '_' and U+00B7", at, " _a-b.c\xC3\xB6\xC2\xB7" "1=\"x\"");
        // The root holds xmlns and version, the log's volume two of its own.
        bound("1 001 attributes", at, Attributes(999));
        good("1 000 attributes", at, Attributes(998));
        // As the merge's template the root would take the merge's
        // namespaces too: more than are read, so nothing is written.
        if (at == TAt::RootTag)
            cases.back().templateRefusal = "with 1003 attributes, more than the 1000 the program reads";
    }
    bad("attributes without a blank between", TAt::RootTag, " a=\"1\"b=\"2\"");
    bad("an attribute name starting with '-'", TAt::RootTag, " -a=\"x\"");
    bad("a second version", TAt::RootTag, " version=\"4.0\"");

    // Comments, CDATA sections, instructions.
    for (const TAt at : {TAt::DeepText, TAt::RootText, TAt::Prolog, TAt::Epilog})
        good("comments and an instruction", at, "<!-- a - b --><!----><?note a -- b ?>");
    for (const TAt at : {TAt::DeepText, TAt::Prolog, TAt::Epilog})
        bad("'--' inside a comment", at, "<!-- a -- b -->");
    for (const TAt at : {TAt::DeepText, TAt::Prolog})
        bad("a comment ending '--->'", at, "<!-- a --->");
    bad("']]>' in a text", TAt::DeepText, "a]]>b");
    bad("']]>' in a text", TAt::RootText, "]]>");
    good("']]' and ']]&gt;' in a text", TAt::DeepText, "a]] >b]]&gt;");
    good("a text holding an escaped '<!-- a --->'", TAt::DeepText, "&lt;!-- a ---&gt;");
    good("CDATA holding '<!-- a --->'", TAt::DeepText, "<![CDATA[<!-- a --->]]>");
    good("CDATA holding markup and ']]'", TAt::DeepText, "a<![CDATA[<b>&c]]]]>d");
    bad("an instruction with the target 'xml'", TAt::DeepText, "<?xml version=\"1.0\"?>");
    bad("an instruction with the target 'xml'", TAt::RootText, "<?xml version=\"1.0\"?>");
    bad("an instruction with the target 'XmL'", TAt::DeepText, "<?XmL a?>");
    good("an instruction whose target begins with 'xml'", TAt::RootText, "<?xml-stylesheet href=\"a.css\"?>");

    // The XML declaration.
    bad("a second declaration", TAt::Prolog, "<?xml version=\"1.0\"?>");
    cases.push_back({"a declaration after a blank line", "\n" + Base(), 2, false});
    cases.push_back({"a declaration after a comment", "<!-- c -->\n" + Base(), 2, false});
    bad("no version", TAt::Decl, "<?xml encoding=\"utf-8\"?>");
    bad("standalone=\"maybe\"", TAt::Decl, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"maybe\"?>");
    bad("version=\"2.0\"", TAt::Decl, "<?xml version=\"2.0\" encoding=\"utf-8\"?>");
    bad("standalone before encoding", TAt::Decl, "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"utf-8\"?>");
    // What is written keeps the version and the standalone value.
    auto declared = [&](const std::string& what, const std::string& declaration, const std::string& written) {
        good(what, TAt::Decl, declaration);
        cases.back().written = written;
    };
    declared("version=\"1.1\"", "<?xml version=\"1.1\" encoding=\"utf-8\"?>",
             "<?xml version=\"1.1\" encoding=\"UTF-8\"?>");
    declared("standalone=\"yes\"", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    declared("single quotes", "<?xml version='1.0' encoding='utf-8' standalone='no'?>",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    good("no encoding", TAt::Decl, "<?xml version=\"1.0\"?>");

    // The document type.
    const std::string doctype = "<!DOCTYPE HarvestedProduction>";
    good("a document type without internal subset", TAt::Prolog, doctype);
    bound("a document type with an internal subset", TAt::Prolog,
          "<!DOCTYPE HarvestedProduction [<!ENTITY sp \"FURU\">]>");
    cases.push_back({"two document types", Placed(TAt::Prolog, doctype + "\n" + doctype), 4, false});
    bad("a document type", TAt::RootText, doctype);
    bad("a document type", TAt::DeepText, doctype);
    bad("a document type", TAt::Epilog, doctype);

    // Byte-order marks: a second U+FEFF is text before the root.
    cases.push_back({"a byte-order mark", kMark + Base()});
    cases.push_back({"a second U+FEFF after the mark, UTF-8", kMark + kMark + Base(), 1, false});
    const std::string utf16 = Declared(Base(), "UTF-16");
    for (const bool little : {true, false}) {
        const std::string mark = little ? "\xFF\xFE" : "\xFE\xFF";
        cases.push_back({std::string("a byte-order mark, UTF-16") + (little ? "LE" : "BE"), Utf16(utf16, little, true)});
        cases.push_back({std::string("a second U+FEFF after the mark, UTF-16") + (little ? "LE" : "BE"),
                         mark + mark + Utf16(utf16, little, false), 1, false});
    }
    bad("U+FEFF before the root", TAt::Prolog, kMark);

    // Elements.
    bad("an element name starting with a digit", TAt::DeepText, "<1note/>");
    bad("an element name starting with '-'", TAt::DeepText, "<-note/>");
    bad("an element name holding U+00D7", TAt::DeepText, "<no\xC3\x97te/>");
    good("an element name of letters, digits, '.', '-', '_' and U+00B7", TAt::DeepText,
         "<\xC3\x85note_a-b.c\xC2\xB7" "1>x</\xC3\x85note_a-b.c\xC2\xB7" "1>");
    bad("a mismatched end tag", TAt::DeepText, "<note>a</notf>");
    // Its log's end tag on the same line.
    cases.push_back({"an unclosed element in a log",
                     First(Base(), "<LogKey>1</LogKey>", "\r\n\r\n\r\n<LogKey>1</LogKey><note>a"), 5, false});
    cases.push_back({"a mismatched end tag of the root",
                     First(Base(), "</Machine></HarvestedProduction>\n", "</Machine>\n\n</HarvestedProductio>\n"), 4,
                     false});
    cases.push_back({"an unclosed root", First(Base(), "</HarvestedProduction>\n", ""), 2, false});
    for (std::size_t k = cases.size() - 3; k < cases.size(); ++k)
        cases[k].pastTheRoot = true;

    // Bare markup.
    auto markup = [&](const char* text, int line) {
        cases.push_back({std::string("the markup ") + text, text, line, line == 0, false});
    };
    markup("<?" "?><><\"\"\"/></\">1", 1);
    markup("<><\">\"/></>S", 1);
    markup("<a>\n<b>\n</a>", 3);
    markup("<a b=\"1\"\n b=\"2\"/>", 2);
    markup("<a/>\n<b/>", 2);
    markup("<a>]]></a>", 1);
    markup("<a>\r\n\r\n<1/></a>", 3);
    markup("<!-- a -->\n<?xml version=\"1.0\"?><a/>", 2);
    markup("<?xml version=\"1.0\"?>\n<a><!----><![CDATA[]]><?p?>&#x10FFFF;</a>", 0);
    return cases;
}

struct TFed {
    bool failed = false;
    std::string reason;
    std::string text;
};

// The decoder fed `text` in pieces of `size` bytes (0: whole).
TFed Fed(const std::string& text, std::size_t size)
{
    TXmlDecoder d;
    TFed out;
    const std::size_t step = size == 0 ? std::max<std::size_t>(text.size(), 1) : size;
    for (std::size_t at = 0; at < text.size() || at == 0; at += step) {
        const std::string_view piece = std::string_view(text).substr(std::min(at, text.size()), step);
        out.text.append(d.Feed(piece, at + step >= text.size()));
        if (d.Failed())
            break;
    }
    out.failed = d.Failed();
    out.reason = d.RefusalMessage();
    return out;
}

// "rad N" or "line N" as words.
QRegularExpression Line(bool swedish, int line)
{
    return QRegularExpression(QStringLiteral("\\b%1 %2\\b").arg(swedish ? u"rad" : u"line").arg(line));
}

class WellFormedTable : public ReaderLoop {};

} // namespace

TEST_F(WellFormedTable, XmllintFindsWhatTheTableSays)
{
    for (const TWfCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QString file = Write(QStringLiteral("case.hpr"), QByteArray::fromStdString(c.bytes));
        QString said;
        const std::optional<bool> wellFormed = XmllintWellFormed(file, said);
        ASSERT_TRUE(wellFormed.has_value()) << "xmllint (Debian package libxml2-utils) is not installed";
        EXPECT_EQ(*wellFormed, c.wellFormed) << said.toStdString();
    }
}

TEST_F(WellFormedTable, TheDecoderGivesOneVerdictHoweverFed)
{
    for (const TWfCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const TFed whole = Fed(c.bytes, 0);
        EXPECT_EQ(whole.failed, c.line != 0) << whole.reason;
        if (!c.wellFormed) {
            EXPECT_TRUE(QString::fromStdString(whole.reason).contains(Line(false, c.line))) << whole.reason;
        }
        for (const std::size_t size : {1, 2, 3, 7, 64}) {
            SCOPED_TRACE("pieces of " + std::to_string(size));
            const TFed pieces = Fed(c.bytes, size);
            EXPECT_EQ(pieces.failed, whole.failed);
            EXPECT_EQ(pieces.reason, whole.reason);
            if (!whole.failed) {
                EXPECT_TRUE(pieces.text == whole.text);
            }
        }
    }
}

TEST_F(WellFormedTable, EveryReaderReadsOrRefusesAtTheLine)
{
    other = Write(QStringLiteral("other.hpr"), QByteArray::fromStdString(HprFile(2, 8, 6, "Gran", 21)));
    const QString letters = QString::fromStdString(kNorse);
    for (const TWfCase& c : Cases()) {
        if (!c.hpr)
            continue;
        SCOPED_TRACE(c.name);
        path = Write(QStringLiteral("file.hpr"), QByteArray::fromStdString(c.bytes));
        caseName = c.name;
        if (c.line == 0) {
            want = {};
            want.letters = letters;
            want.declaration = c.written;
            want.templateRefusal = QString::fromStdString(c.templateRefusal);
            EachReader();
            continue;
        }
        // The window's own load names the line; every reader gives that
        // reason, in either language.
        QString reasons[2];
        for (const bool swedish : {true, false}) {
            Language(swedish);
            float version = 0;
            QString& reason = reasons[swedish ? 0 : 1];
            EXPECT_FALSE(LoadHprFile(path, version, reason));
            EXPECT_TRUE(c.wellFormed || reason.contains(Line(swedish, c.line))) << reason.toStdString();
        }
        EXPECT_NE(reasons[0], reasons[1]);
        for (const bool swedish : {true, false}) {
            SCOPED_TRACE(swedish ? "Swedish" : "English");
            Language(swedish);
            const QString& reason = reasons[swedish ? 0 : 1];
            want = {};
            want.read = false;
            want.pastTheRoot = c.pastTheRoot;
            want.refusedFor = [&reason](const QString& text) {
                EXPECT_TRUE(!reason.isEmpty() && text.contains(reason))
                    << text.left(400).toStdString() << "\nnot holding\n" << reason.toStdString();
            };
            EachReader();
        }
    }
    Language(true);
    ExpectWrittenStems();
}
