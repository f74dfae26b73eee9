// The codings by their tables, UTF-8's validity, and how an XML text's
// start says what it is in.
#include "common/TextCodings.h"

#include <gtest/gtest.h>

#include <string>

using namespace stemlyx;

TEST(TextCodings, ValidLengthStopsAtTheFirstBadByte)
{
    // Past the eight-byte steps and at each place within them.
    for (std::size_t at = 0; at < 40; ++at) {
        std::string text(48, 'x');
        text.replace(0, 2, "\xC3\xA5");
        if (at >= 2)
            text[at] = '\xF6';
        EXPECT_EQ(ValidUtf8Length(text), at >= 2 ? at : text.size()) << at;
    }
}

TEST(TextCodings, CodePageBothWays)
{
    for (int b = 0; b < 256; ++b) {
        const char16_t ch = Windows1252Char(static_cast<unsigned char>(b));
        if (ch == 0xFFFD) {
            EXPECT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) << b;
            continue;
        }
        EXPECT_EQ(Windows1252Byte(ch), static_cast<unsigned char>(b)) << b;
    }
    EXPECT_EQ(Windows1252Char(0xF6), u'ö');
    EXPECT_EQ(Windows1252Char(0x80), u'\u20AC');
    EXPECT_FALSE(Windows1252Byte(u'\u0100').has_value());
}

// A mark decides first, then the first bytes, then the declaration's name
// in any case; no declaration, or one without a name, is UTF-8.
TEST(TextCodings, TheStartSaysWhatTheTextIsIn)
{
    using C = TTextCoding;
    struct TCase {
        const char* name;
        std::string start;
        C coding;
        bool known, marked;
        std::string declared; // the name as declared
    };
    auto decl = [](const char* name) { return std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><a/>"; };
    const TCase cases[] = {
        {"nothing", "", C::Utf8, true, false, ""},
        {"no declaration", "<a>x</a>", C::Utf8, true, false, ""},
        {"a declaration without a name", "<?xml version=\"1.0\"?><a/>", C::Utf8, true, false, ""},
        {"not a declaration", "<?xmlencoding=\"latin1\"?><a/>", C::Utf8, true, false, ""},
        {"single quotes, blanks", "<?xml version='1.0' encoding = 'utf-8'?><a/>", C::Utf8, true, false, "utf-8"},
        {"US-ASCII", decl("US-ASCII"), C::Utf8, true, false, "US-ASCII"},
        {"CP1252", decl("CP1252"), C::Windows1252, true, false, "CP1252"},
        {"windows-1252", decl("windows-1252"), C::Windows1252, true, false, "windows-1252"},
        {"ISO_8859-1", decl("ISO_8859-1"), C::Latin1, true, false, "ISO_8859-1"},
        {"L9", decl("L9"), C::Latin9, true, false, "L9"},
        {"Shift_JIS", decl("Shift_JIS"), C::Utf8, false, false, "Shift_JIS"},
        {"a UTF-8 mark over windows-1252", "\xEF\xBB\xBF" + decl("windows-1252"), C::Utf8, true, true,
         "windows-1252"},
        {"a UTF-8 mark over Shift_JIS", "\xEF\xBB\xBF" + decl("Shift_JIS"), C::Utf8, true, true, "Shift_JIS"},
        {"UTF-16 LE mark", std::string("\xFF\xFE<\0?\0", 6), C::Utf16LE, true, true, ""},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0<\0?", 6), C::Utf16BE, true, true, ""},
        {"UTF-16 LE without a mark", std::string("<\0?\0", 4), C::Utf16LE, true, true, ""},
        {"UTF-16 BE without a mark", std::string("\0<\0?", 4), C::Utf16BE, true, true, ""},
        {"UTF-32 LE mark", std::string("\xFF\xFE\0\0<\0\0\0", 8), C::Utf32LE, true, true, ""},
        {"UTF-32 BE mark", std::string("\0\0\xFE\xFF\0\0\0<", 8), C::Utf32BE, true, true, ""},
        {"UTF-32 LE without a mark", std::string("<\0\0\0", 4), C::Utf32LE, true, true, ""},
        {"UTF-32 BE without a mark", std::string("\0\0\0<", 4), C::Utf32BE, true, true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TDeclaredCoding d = DeclaredCoding(c.start);
        EXPECT_EQ(d.coding, c.coding);
        EXPECT_EQ(d.known, c.known);
        EXPECT_EQ(d.marked, c.marked);
        EXPECT_EQ(d.name, c.declared);
        if (!c.declared.empty()) {
            EXPECT_EQ(d.valueAt, c.start.find(c.declared));
        }
    }
}

// Every byte of the single-byte encodings: below 0x80 the same, above by
// the table of each.
TEST(TextCodings, SingleByteTables)
{
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        SCOPED_TRACE(b);
        EXPECT_EQ(SingleByteChar(TTextCoding::Latin1, byte), char16_t(b));
        EXPECT_EQ(SingleByteChar(TTextCoding::Windows1252, byte), Windows1252Char(byte));
        if (b < 0x80) {
            EXPECT_EQ(SingleByteChar(TTextCoding::Latin9, byte), char16_t(b));
        }
    }
    EXPECT_EQ(SingleByteChar(TTextCoding::Latin9, 0xA4), u'\u20AC');
    EXPECT_EQ(SingleByteChar(TTextCoding::Latin9, 0xBE), u'\u0178');
    EXPECT_EQ(SingleByteChar(TTextCoding::Latin9, 0xA5), u'\u00A5');
}

// Sixty characters, not bytes; a name that is not UTF-8 shown in it.
TEST(TextCodings, ANameIsShownInUtf8AndCut)
{
    EXPECT_EQ(ShownName(std::string(60, 'a')), std::string(60, 'a'));
    EXPECT_EQ(ShownName(std::string(61, 'a')), std::string(60, 'a') + "\xE2\x80\xA6");
    std::string letters;
    for (int i = 0; i < 61; ++i)
        letters += "\xC3\xB8";
    EXPECT_EQ(ShownName(letters), letters.substr(0, 120) + "\xE2\x80\xA6");
    EXPECT_EQ(ShownName("Bj\xF6rk"), "Bj\xC3\xB6rk");
}

// The repair a piece at a time: a sequence cut by a piece's end is read whole
// with the next one, a byte no sequence takes in as Windows-1252.
TEST(TextCodings, TheUtf8RepairCompletesASequenceCutByAPiece)
{
    const std::string text = "a\xE2\x82\xAC" "b\xF6" "c\xF0\x9F\x8C\xB2\xE2\x82";
    const std::string expected = "a\xE2\x82\xAC" "b\xC3\xB6" "c\xF0\x9F\x8C\xB2\xC3\xA2\xE2\x80\x9A";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        TUtf8Repair repair;
        std::string out(repair.Feed(std::string_view(text).substr(0, cut), false));
        out += repair.Feed(std::string_view(text).substr(cut), true);
        EXPECT_EQ(out, expected) << "cut at " << cut;
        EXPECT_EQ(repair.Repaired(), 3u) << "cut at " << cut;
    }
}
