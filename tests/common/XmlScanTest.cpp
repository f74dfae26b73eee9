// Document types with declarations of their own and references that no
// reader would read alike are refused by every reader, wherever a piece
// ends; what only looks like them is read.
#include "common/DecodingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace stemlyx;
using namespace stemlyx::testing;

// A document type with declarations of its own is refused by every reader,
// whatever comes before it and wherever a piece ends; one without, or text
// that only looks like one, is read.
TEST(XmlDecoding, ADocumentTypeWithDeclarationsIsRefused)
{
    const std::string root = "<HarvestedProduction><a>&sp;</a></HarvestedProduction>";
    const std::string refused[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE HarvestedProduction [<!ENTITY sp \"FURU\">]>" + root,
        "<!-- note --><?pi x?>\n<!DOCTYPE HarvestedProduction SYSTEM \"a>b\" [<!ATTLIST a b CDATA \"c\">]>" + root,
        "\xEF\xBB\xBF<!DOCTYPE HarvestedProduction[]>" + root,
        Wide("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE HarvestedProduction [<!ENTITY sp \"FURU\">]>" +
                 root,
             2, false, false),
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        try {
            DecodeXmlText(text, true);
            ADD_FAILURE() << "not refused";
        } catch (const EDocumentType& e) {
            EXPECT_EQ(e.name(), "HarvestedProduction");
            EXPECT_NE(std::string(e.what()).find("<!DOCTYPE HarvestedProduction [ \xE2\x80\xA6 ]>"), std::string::npos)
                << e.what();
        }
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            TXmlDecoder d;
            std::string out(d.Feed(std::string_view(text).substr(0, cut), false));
            out += d.Feed(std::string_view(text).substr(cut), true);
            EXPECT_TRUE(d.Failed()) << "cut at " << cut;
            EXPECT_TRUE(out.empty()) << "cut at " << cut;
            EXPECT_THROW(d.ThrowIfRefused(), EDocumentType);
        }
        const TDeviceRead r = ReadThroughDevice(text, QLatin1String("a"));
        EXPECT_TRUE(r.error);
        EXPECT_TRUE(r.text.isEmpty());
    }
    const std::string read[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE HarvestedProduction><HarvestedProduction><a>x</a></HarvestedProduction>",
        "<!DOCTYPE HarvestedProduction SYSTEM \"a[b\"><HarvestedProduction><a>x</a></HarvestedProduction>",
        "<!-- <!DOCTYPE HarvestedProduction [ ]> --><HarvestedProduction><a>x</a></HarvestedProduction>",
        "<HarvestedProduction><a><![CDATA[<!DOCTYPE R [ ]>]]>[x]</a></HarvestedProduction>",
    };
    for (const std::string& text : read) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(DecodeXmlText(text, true));
        ExpectEveryCut(text, text, 0);
    }
}

// A reference is read only when it is one of the five entities of XML or a
// character reference to a character; any other refuses the text, by every
// reader and wherever a piece ends. A '&' in a comment, CDATA section or
// processing instruction is no reference.
TEST(XmlDecoding, AReferenceNoDeclarationDefinesIsRefused)
{
    using W = EEntityReference::TWhat;
    const std::string root = "<HarvestedProduction>";
    const std::string end = "</HarvestedProduction>";
    const std::string longName(70000, 'n');
    struct TCase {
        std::string text;
        W what;
        std::string reference;
    };
    const TCase refused[] = {
        {kUtf8Decl + root + "<a>&sp;</a>" + end, W::Undeclared, "&sp;"},
        {root + "<a b=\"&sp;\"/>" + end, W::Undeclared, "&sp;"},
        {root + "<a b='x \"&x-1.\xC3\xB8;\"'/>" + end, W::Undeclared, "&x-1.\xC3\xB8;"},
        {root + "<a>x & y</a>" + end, W::NoReference, "&"},
        {root + "<a>&sp y</a>" + end, W::NoReference, "&sp"},
        {root + "<a>&amp</a>" + end, W::NoReference, "&amp"},
        {root + "<a>&#xZZ;</a>" + end, W::NoReference, "&#x"},
        {root + "<a>&#12</a>" + end, W::NoReference, "&#12"},
        {root + "<a>&#;</a>" + end, W::NoReference, "&#"},
        {root + "<a>&#X41;</a>" + end, W::NoReference, "&#"},
        {root + "<a>&", W::NoReference, "&"},
        {root + "<a>&#0;</a>" + end, W::NotACharacter, "&#0;"},
        {root + "<a>&#xD800;</a>" + end, W::NotACharacter, "&#xD800;"},
        {root + "<a>&#x110000;</a>" + end, W::NotACharacter, "&#x110000;"},
        {root + "<a>&#99999999999999999999;</a>" + end, W::NotACharacter, "&#99999999999999999999;"},
        // After markup that holds '&' of its own, and markup-like text in an
        // attribute value.
        {"<?pi & ?><!-- & -->" + root + "<![CDATA[&]]><a>&sp;</a>" + end, W::Undeclared, "&sp;"},
        {root + "<a b=\"&lt;!--\">&sp;<c d=\"-->\"/></a>" + end, W::Undeclared, "&sp;"},
        {root + "<a b='>'>&sp;</a>" + end, W::Undeclared, "&sp;"},
        {kUtf8Decl + "\n<!-- &\n -->\n" + root + "\n<a\nb='\n'>\n\n x &sp;</a>" + end, W::Undeclared, "&sp;"},
        {root + "\r\n<a>\r\n&#x1F;</a>" + end, W::NotACharacter, "&#x1F;"},
        {"<!DOCTYPE HarvestedProduction SYSTEM 'a>&b'>" + root + "<a>&sp;</a>" + end, W::Undeclared, "&sp;"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + root + "<a>\xD8&sp;</a>" + end, W::Undeclared, "&sp;"},
        {Wide(root + "<a>&sp;</a>" + end, 2, false, false), W::Undeclared, "&sp;"},
        {root + "<a>&" + longName + ";</a>" + end, W::Undeclared, "&" + longName.substr(0, 255)},
    };
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.text.substr(0, 120));
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n'));
        try {
            DecodeXmlText(c.text, true);
            ADD_FAILURE() << "not refused";
        } catch (const EEntityReference& e) {
            EXPECT_EQ(e.line(), line);
            EXPECT_TRUE(std::string(e.what()).starts_with("line " + std::to_string(line) + ": ")) << e.what();
            EXPECT_EQ(e.which(), c.what);
            EXPECT_EQ(e.reference(), c.reference);
            EXPECT_NE(std::string(e.what()).find("\"" + ShownName(c.reference) + "\""), std::string::npos) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 400u);
        }
        auto expectRefused = [&](TXmlDecoder& d, const std::string& where) {
            EXPECT_TRUE(d.Failed()) << where;
            try {
                d.ThrowIfRefused();
                ADD_FAILURE() << "not refused, " << where;
            } catch (const EEntityReference& e) {
                EXPECT_EQ(e.line(), line) << where;
                EXPECT_EQ(e.which(), c.what) << where;
                EXPECT_EQ(e.reference(), c.reference) << where;
            }
        };
        // What is given is the text before the reference: a reader reads on
        // to it, and there the text ends.
        TXmlDecoder whole;
        const std::string given(whole.Feed(c.text, true));
        expectRefused(whole, "whole");
        if (ValidUtf8Length(c.text) == c.text.size() && c.text.find('\0') == std::string::npos &&
            c.text.find("windows-1252") == std::string::npos) {
            EXPECT_EQ(given, c.text.substr(0, c.text.rfind(c.reference)));
        }
        if (c.text.size() < 1000) {
            for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
                TXmlDecoder d;
                std::string out(d.Feed(std::string_view(c.text).substr(0, cut), false));
                out += d.Feed(std::string_view(c.text).substr(cut), true);
                EXPECT_TRUE(out.starts_with(given) && out.size() <= given.size() + c.reference.size())
                    << "cut at " << cut << ": " << out;
                expectRefused(d, "cut at " + std::to_string(cut));
            }
            TXmlDecoder single;
            for (std::size_t i = 0; i < c.text.size(); ++i)
                single.Feed(std::string_view(c.text).substr(i, 1), i + 1 == c.text.size());
            expectRefused(single, "byte by byte");
        }
        // A stream reader stops there (at a name too long for it, on its own).
        const TDeviceRead r = ReadThroughDevice(c.text, QLatin1String("a"));
        EXPECT_TRUE(c.text.size() < 65536 ? r.failed : r.error);
        EXPECT_FALSE(r.text.contains(u'&'));
    }
    // A name too long to show is cut in the message.
    try {
        DecodeXmlText(root + "<a>&" + longName + ";</a>" + end, true);
    } catch (const EEntityReference& e) {
        EXPECT_NE(std::string(e.what()).find("\"&" + longName.substr(0, 59) + "\xE2\x80\xA6\""), std::string::npos)
            << e.what();
    }

    const std::string read[] = {
        root + "<a b=\"&lt;&amp;&quot;\" c='&apos;&gt;'>&lt;&gt;&amp;&apos;&quot;&#65;&#x41;&#x4a;&#x10FFFF;"
               "&#0000065;&#9;</a>" +
            end,
        "<!-- a & b &sp; -> &x --><?pi a & b > &sp; ?>" + root + "<a><?pi &x ?\?></a>" + end,
        root + "<a><![CDATA[ & &sp; ]> ]] & ]]]></a><b><![CDATA[]]>&amp;</b>" + end,
        root + "<a b=\"?>&amp;\" c='-->'/>" + end,
        "<!DOCTYPE HarvestedProduction SYSTEM \"a&b\">" + root + end,
    };
    for (const std::string& text : read) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DecodeXmlText(text, true).has_value());
        ExpectEveryCut(text, text, 0);
        TXmlDecoder single;
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i)
            out += single.Feed(std::string_view(text).substr(i, 1), i + 1 == text.size());
        EXPECT_FALSE(single.Failed());
        EXPECT_EQ(out, text);
    }
}

// Read a piece at a time, the refusal is the same: the reference after many
// pieces (a comment full of '&' among them) is named with its line.
TEST(XmlDecoding, AReferencePastManyPiecesIsNamedWithItsLine)
{
    std::string text = kUtf8Decl + "\n<HarvestedProduction>\n";
    for (int i = 0; i < 5000; ++i)
        text += "<b c=\"&lt;\">x &amp; y</b>\n";
    text += "<!-- " + std::string(70000, '&') + " --><![CDATA[" + std::string(70000, '&') + "]]>\n<a>&sp;</a>";
    text += "</HarvestedProduction>";
    for (const std::size_t piece : {std::size_t(7), std::size_t(1000), std::size_t(65536), text.size()}) {
        SCOPED_TRACE(piece);
        TXmlDecoder d;
        for (std::size_t at = 0; at < text.size() && !d.Failed(); at += piece)
            d.Feed(std::string_view(text).substr(at, piece), at + piece >= text.size());
        ASSERT_TRUE(d.Failed());
        try {
            d.ThrowIfRefused();
            ADD_FAILURE() << "not refused";
        } catch (const EEntityReference& e) {
            EXPECT_EQ(e.reference(), "&sp;");
            EXPECT_EQ(e.line(), 5004u);
        }
    }
    const TDeviceRead r = ReadThroughDevice(text, QLatin1String("a"));
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.text.isEmpty());
}
