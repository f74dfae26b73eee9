// Every text read as the readers read it: UTF-8 with its stray bytes read
// as Windows-1252, UTF-16/32 and the single-byte encodings by their tables,
// whole or a piece at a time alike, and through the device a stream reader
// reads.
#include "common/DecodingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

struct TCase {
    const char* name;
    std::string text;
    std::string expected; // as the readers read it
    std::size_t bytes;    // read as Windows-1252
    bool asItStands;      // valid UTF-8 that says so: given on untouched
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Texts that say they are UTF-8 (or say nothing), with bytes that are not
// and without; and texts that say they are in another encoding, which the
// repair leaves to their own tables.
std::vector<TCase> Cases()
{
    return {
        {"ascii", kDecl + "<a>Tall</a>", kDecl + "<a>Tall</a>", 0, true},
        {"valid two-byte letter", kDecl + "<a>Bj\xC3\xB6rk</a>", kDecl + "<a>Bj\xC3\xB6rk</a>", 0, true},
        {"valid four-byte character", kDecl + "<a>\xF0\x9F\x8C\xB2</a>", kDecl + "<a>\xF0\x9F\x8C\xB2</a>", 0, true},
        {"one Windows-1252 letter", kDecl + "<a>Bj\xF6rk</a>", kDecl + "<a>Bj\xC3\xB6rk</a>", 1, false},
        {"euro sign", kDecl + "<a>\x80</a>", kDecl + "<a>\xE2\x82\xAC</a>", 1, false},
        {"undefined byte of the code page", kDecl + "<a>\x81</a>", kDecl + "<a>\xEF\xBF\xBD</a>", 1, false},
        {"overlong form", kDecl + "<a>\xC0\xAF</a>", kDecl + "<a>\xC3\x80\xC2\xAF</a>", 2, false},
        {"surrogate", kDecl + "<a>\xED\xA0\x80</a>", kDecl + "<a>\xC3\xAD\xC2\xA0\xE2\x82\xAC</a>", 3, false},
        {"above the last code point", "<a>\xF4\x90\x80\x80</a>", "<a>\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC</a>", 4,
         false},
        {"sequence cut by markup", "<a>ab\xE2\x82</a>", "<a>ab\xC3\xA2\xE2\x80\x9A</a>", 2, false},
        {"lead byte before ascii", "<a>\xE4ll</a>", "<a>\xC3\xA4ll</a>", 1, false},
        {"no declaration", "<a>Bj\xF6rk</a>", "<a>Bj\xC3\xB6rk</a>", 1, false},
        {"declaration without encoding", "<?xml version=\"1.0\"?><a>\xF6</a>", "<?xml version=\"1.0\"?><a>\xC3\xB6</a>", 1,
         false},
        {"single quotes, other case", "<?xml version='1.0' encoding = 'utf-8'?><a>\xF6</a>",
         "<?xml version='1.0' encoding = 'utf-8'?><a>\xC3\xB6</a>", 1, false},
        {"byte-order mark", "\xEF\xBB\xBF" + kDecl + "<a>\xF6</a>", "\xEF\xBB\xBF" + kDecl + "<a>\xC3\xB6</a>", 1, false},
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Bj\xF6rk</a>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Bj\xC3\xB6rk</a>", 0, false},
        {"declared Windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Bj\xF6rk</a>",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Bj\xC3\xB6rk</a>", 0, false},
        {"UTF-16 with its mark", std::string("\xFF\xFE<\0a\0>\0\xF6\0<\0/\0a\0>\0", 18), "<a>\xC3\xB6</a>", 0, false},
    };
}

} // namespace

TEST(XmlDecoding, StrayBytesWholeAndInPiecesReadTheSame)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::optional<TRepairedText> r = DecodeXmlText(c.text, false);
        ASSERT_EQ(r.has_value(), !c.asItStands);
        if (r) {
            EXPECT_EQ(r->text, c.expected);
            EXPECT_EQ(r->bytes, c.bytes);
            EXPECT_EQ(ValidUtf8Length(r->text), r->text.size());
        } else {
            EXPECT_EQ(c.text, c.expected);
        }
        // Cut once at every place, and byte by byte.
        ExpectEveryCut(c.text, c.expected, c.bytes, false);
        TXmlDecoder single(false);
        std::string out;
        for (std::size_t i = 0; i < c.text.size(); ++i)
            out += single.Feed(std::string_view(c.text).substr(i, 1), i + 1 == c.text.size());
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(single.Repaired(), c.bytes);
        EXPECT_EQ(single.AsItStands(), c.asItStands);
    }
}

TEST(XmlDecoding, StreamReaderReadsThroughTheDevice)
{
    // Longer than one piece of the device, the byte far into it.
    std::string text = kDecl + "<a>" + std::string(200000, 'x') + "<b>Bj\xF6rk</b></a>";
    const TDeviceRead r = ReadThroughDevice(text, QLatin1String("b"));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.text, QString::fromUtf8("Björk"));
    EXPECT_EQ(r.repaired, 1u);
}

// Every text read as it declares itself: UTF-8 with the repair above,
// UTF-16/32 left to the parser, the single-byte encodings by their tables;
// whole or a piece at a time alike, the declaration however long.
TEST(XmlDecoding, SingleByteEncodingsByTheirTables)
{
    struct TCase {
        const char* name;
        std::string declared;
        std::string bytes;    // of the text
        std::string expected; // UTF-8
    };
    const TCase cases[] = {
        {"windows-1252 letter and euro", "windows-1252", "BJ\xD8RK FU\x80RU", "BJ\xC3\x98RK FU\xE2\x82\xACRU"},
        {"cp1252 quotes", "CP1252", "\x93" "a\x94", "\xE2\x80\x9C" "a\xE2\x80\x9D"},
        {"ISO-8859-15 euro at 0xA4", "ISO-8859-15", "BJ\xD8RK FU\xA4RU \xBD", "BJ\xC3\x98RK FU\xE2\x82\xACRU \xC5\x93"},
        {"latin-9, other case", "Latin-9", "\xA6\xA8", "\xC5\xA0\xC5\xA1"},
        {"ISO-8859-1 0xA4 is the currency sign", "ISO-8859-1", "FU\xA4RU \xD8", "FU\xC2\xA4RU \xC3\x98"},
        {"latin1 keeps 0x80 as the control", "latin1", "\x80", "\xC2\x80"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "<?xml version=\"1.0\" encoding=\"" + c.declared + "\"?><a>" + c.bytes + "</a>";
        const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + c.expected + "</a>";
        const std::optional<TRepairedText> kept = DecodeXmlText(text, false);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->text, text.substr(0, text.find("?>")) + "?><a>" + c.expected + "</a>");
        EXPECT_EQ(kept->bytes, 0u);
        const std::optional<TRepairedText> declared = DecodeXmlText(text, true);
        ASSERT_TRUE(declared.has_value());
        EXPECT_EQ(declared->text, utf8);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            TXmlDecoder d;
            std::string out(d.Feed(std::string_view(text).substr(0, cut), false));
            out += d.Feed(std::string_view(text).substr(cut), true);
            EXPECT_EQ(out, utf8) << "cut at " << cut;
        }
    }
    // ASCII only and valid UTF-8: read as they are; UTF-16 in UTF-8.
    EXPECT_FALSE(DecodeXmlText("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>x</a>", false));
    EXPECT_FALSE(DecodeXmlText("<?xml version=\"1.0\"?><a>Bj\xC3\xB6rk</a>", false));
    const std::optional<TRepairedText> wide = DecodeXmlText(std::string("\xFF\xFE<\0a\0/\0>\0", 10), false);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->text, "<a/>");
}

TEST(XmlDecoding, AnEncodingThatCannotBeReadIsRefusedByName)
{
    for (const char* name : {"Shift_JIS", "KOI8-R", "UTF-16", "ebcdic-cp-us"}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><a>\xD8</a>";
        try {
            DecodeXmlText(text, false);
            ADD_FAILURE() << "not refused";
        } catch (const EUnknownEncoding& e) {
            EXPECT_EQ(e.name(), name);
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + name + "\""), std::string::npos) << e.what();
        }
        TXmlDecoder d;
        EXPECT_TRUE(d.Feed(text, true).empty());
        EXPECT_EQ(d.Refused(), name);

        const TDeviceRead r = ReadThroughDevice(text, QLatin1String("a"));
        EXPECT_TRUE(r.error);
        EXPECT_EQ(r.refused, name);
    }
}

TEST(XmlDecoding, ADeclarationPastTheFirstReadDecidesAlike)
{
    // Latin-1 whose declaration ends past the device's first read, and a
    // UTF-8 one with a stray byte: one answer whatever the pieces.
    for (const auto& [declared, expected] :
         {std::pair<std::string, std::string>{"ISO-8859-1", "Bj\xC3\xB6rk-7"}, {"UTF-8", "Bj\xC3\xB6rk-7"}}) {
        SCOPED_TRACE(declared);
        const std::string text = "<?xml version=\"1.0\"" + std::string(70000, ' ') + "encoding=\"" + declared +
                                 "\"?><a><b>Bj\xF6rk-7</b></a>";
        const std::optional<TRepairedText> whole = DecodeXmlText(text, true);
        ASSERT_TRUE(whole.has_value());
        EXPECT_NE(whole->text.find("<b>" + expected + "</b>"), std::string::npos);
        // The declaration kept as it is: the same answer.
        const std::optional<TRepairedText> kept = DecodeXmlText(text, false);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->text, text.substr(0, text.find("?>")) + "?><a><b>" + expected + "</b></a>");
        EXPECT_EQ(kept->bytes, declared == "UTF-8" ? 1u : 0u);
        for (const std::size_t piece : {std::size_t(1024), std::size_t(65536), text.size()}) {
            TXmlDecoder d;
            TXmlDecoder k(false);
            std::string out, keeping;
            for (std::size_t at = 0; at < text.size(); at += piece) {
                const bool last = at + piece >= text.size();
                out += d.Feed(std::string_view(text).substr(at, piece), last);
                keeping += k.Feed(std::string_view(text).substr(at, piece), last);
            }
            EXPECT_EQ(out, whole->text) << piece;
            EXPECT_EQ(keeping, kept->text) << piece;
            EXPECT_EQ(k.Repaired(), kept->bytes) << piece;
        }
        const TDeviceRead r = ReadThroughDevice(text, QLatin1String("b"));
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.text, QString::fromUtf8("Björk-7"));
    }
}

namespace {

const std::string kNorse = "BJ\xC3\x98RK FU\xE2\x82\xAC" "RU";

} // namespace

// A byte-order mark decides over the declaration, and what follows it is
// read by the one rule; the text given on is UTF-8 and its declaration says
// so, however the file was written.
TEST(XmlDecoding, TheMarkThenTheDeclarationDecide)
{
    const std::string mark = "\xEF\xBB\xBF";
    auto declared = [](const char* name) { return std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?>"; };
    const std::string body = "<a><b>" + kNorse + "</b></a>";
    const std::string utf8 = mark + kUtf8Decl + body;
    struct TCase {
        std::string name, text, expected;
        std::size_t repaired;
        bool wellFormed = true;
    };
    std::vector<TCase> cases;
    for (const char* name : {"windows-1252", "ISO-8859-1", "ISO-8859-15", "US-ASCII", "Shift_JIS"})
        cases.push_back({std::string("a mark over ") + name, mark + declared(name) + body, utf8, 0});
    cases.push_back({"a mark over windows-1252 with single bytes after it",
                     mark + declared("windows-1252") + "<a><b>BJ\xD8RK FU\x80RU</b></a>", utf8, 2});
    cases.push_back({"a mark and no declaration, single bytes", mark + "<a><b>BJ\xD8RK FU\x80RU</b></a>",
                     mark + body, 2});
    cases.push_back({"valid UTF-8 declared US-ASCII", declared("US-ASCII") + "<a><b>2124\xC3\x98" "16</b></a>",
                     kUtf8Decl + "<a><b>2124\xC3\x98" "16</b></a>", 0});
    const std::string wide = declared("UTF-16") + body;
    for (const int unit : {2, 4})
        for (const bool little : {false, true})
            for (const bool withMark : {false, true})
                cases.push_back({"UTF-" + std::to_string(8 * unit) + (little ? " LE" : " BE") +
                                     (withMark ? " with its mark" : " without a mark"),
                                 Wide(wide, unit, little, withMark), kUtf8Decl + body, 0});
    cases.push_back({"UTF-16 BE beyond the first plane", Wide("<a><b>\xF0\x9F\x8C\xB2</b></a>", 2, false, false),
                     "<a><b>\xF0\x9F\x8C\xB2</b></a>", 0});
    cases.push_back({"UTF-16 LE, a lone surrogate",
                     Wide("<a><b>x</b></a>", 2, true, false).insert(12, std::string("\x00\xD8", 2)),
                     "<a><b>\xEF\xBF\xBDx</b></a>", 0, false});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TRepairedText> whole = DecodeXmlText(c.text, true);
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(whole->text, c.expected);
        EXPECT_EQ(whole->bytes, c.repaired);
        ExpectEveryCut(c.text, c.expected, c.repaired);
        // A stream reader reads the letters.
        if (!c.wellFormed)
            continue;
        const TDeviceRead r = ReadThroughDevice(c.text, QLatin1String("b"));
        EXPECT_FALSE(r.error);
        const std::size_t b = c.expected.find("<b>") + 3;
        EXPECT_EQ(r.text, QString::fromStdString(c.expected.substr(b, c.expected.find("</b>") - b)));
        EXPECT_EQ(r.repaired, c.repaired);
    }
    // A unit cut by the text's end stands after the root element.
    EXPECT_THROW(DecodeXmlText(Wide("<a/>", 2, true, false) + "\x0A", true), ENotWellFormed);
    // What needs nothing is given on as it stands.
    TXmlDecoder d;
    const std::string_view same = d.Feed(utf8, true);
    EXPECT_EQ(same.data(), utf8.data());
    EXPECT_TRUE(d.AsItStands());
    EXPECT_FALSE(DecodeXmlText(utf8, true).has_value());
}

// A name too long to show is cut in the message; the refusal keeps it whole.
TEST(XmlDecoding, ALongEncodingNameIsShownCut)
{
    const std::string name = "x-" + std::string(70000, 'n');
    const std::string text = "<?xml version=\"1.0\" encoding=\"" + name + "\"?><a/>";
    const std::string shown = "\"" + name.substr(0, 60) + "\xE2\x80\xA6\"";
    try {
        DecodeXmlText(text, true);
        ADD_FAILURE() << "not refused";
    } catch (const EUnknownEncoding& e) {
        EXPECT_EQ(e.name(), name);
        EXPECT_NE(std::string(e.what()).find(shown), std::string::npos);
        EXPECT_LT(std::string(e.what()).size(), 300u);
    }
    const TDeviceRead r = ReadThroughDevice(text, QLatin1String("a"));
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.refused, name);
}
