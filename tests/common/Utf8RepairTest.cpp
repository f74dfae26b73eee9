// Bytes that are not UTF-8 in a text that says it is, read as Windows-1252;
// valid text passed on as it is, whole or a piece at a time.
#include "common/Utf8Repair.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>

using namespace stemlyx;

namespace {

// Pairs an input with what RepairUtf8 and the piecewise TUtf8Repair must both make of it. A row
// with repaired false means the text has to come out byte for byte unchanged, so its expected
// stays empty and the test compares with text instead.
struct TCase {
    const char* name;
    std::string text;
    bool repaired;
    std::string expected; // when repaired
    // Counts input bytes that were replaced, not output bytes: the two bytes C0 AF become four
    // bytes of output but count as 2.
    std::size_t bytes;
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Holds valid texts, texts with stray bytes, and texts declared or marked as another encoding.
// Those last ones contain bytes that are not UTF-8 and must still be left alone.
std::vector<TCase> Cases()
{
    // A rejected sequence is replaced byte by byte, not as one unit. The surrogate ED A0 80 turns
    // into three characters, C3 AD, C2 A0 and E2 82 AC, and counts 3. A byte the code page does
    // not define, such as 81 or the 90 in F4 90 80 80, becomes U+FFFD and still counts. The UTF-16
    // row passes its length of 10 because a plain literal would end at the first zero byte.
    return {
        {"ascii", kDecl + "<a>Tall</a>", false, "", 0},
        {"valid two-byte letter", kDecl + "<a>Bj\xC3\xB6rk</a>", false, "", 0},
        {"valid four-byte character", kDecl + "<a>\xF0\x9F\x8C\xB2</a>", false, "", 0},
        {"one Windows-1252 letter", kDecl + "<a>Bj\xF6rk</a>", true, kDecl + "<a>Bj\xC3\xB6rk</a>", 1},
        {"euro sign", kDecl + "<a>\x80</a>", true, kDecl + "<a>\xE2\x82\xAC</a>", 1},
        {"undefined byte of the code page", kDecl + "<a>\x81</a>", true, kDecl + "<a>\xEF\xBF\xBD</a>", 1},
        {"overlong form", kDecl + "<a>\xC0\xAF</a>", true, kDecl + "<a>\xC3\x80\xC2\xAF</a>", 2},
        {"surrogate", kDecl + "<a>\xED\xA0\x80</a>", true, kDecl + "<a>\xC3\xAD\xC2\xA0\xE2\x82\xAC</a>", 3},
        {"above the last code point", "\xF4\x90\x80\x80", true, "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC", 4},
        {"sequence cut by the end", "ab\xE2\x82", true, "ab\xC3\xA2\xE2\x80\x9A", 2},
        {"lead byte before ascii", "\xE4ll", true, "\xC3\xA4ll", 1},
        {"no declaration", "<a>Bj\xF6rk</a>", true, "<a>Bj\xC3\xB6rk</a>", 1},
        {"declaration without encoding", "<?xml version=\"1.0\"?><a>\xF6</a>", true,
         "<?xml version=\"1.0\"?><a>\xC3\xB6</a>", 1},
        {"single quotes, other case", "<?xml version='1.0' encoding = 'utf-8'?><a>\xF6</a>", true,
         "<?xml version='1.0' encoding = 'utf-8'?><a>\xC3\xB6</a>", 1},
        {"byte-order mark", "\xEF\xBB\xBF" + kDecl + "<a>\xF6</a>", true, "\xEF\xBB\xBF" + kDecl + "<a>\xC3\xB6</a>", 1},
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Bj\xF6rk</a>", false, "", 0},
        {"declared Windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Bj\xF6rk</a>", false, "", 0},
        {"UTF-16 with its mark", std::string("\xFF\xFE<\0a\0>\0\xF6\0", 10), false, "", 0},
    };
}

// What a stream reader reads through the device: the text of the last
// element of that name.
struct TDeviceRead {
    // Stays empty when the element is not reached, or when reading it yields no text because the
    // document broke off there.
    QString text;
    bool error = false;
    std::size_t repaired = 0;
    // The encoding name the device could not read, as the document declares it. It is distinct
    // from failed, which the tests also expect for a refused reference.
    std::string refused;
    bool failed = false; // the device refused the text
};

// Runs the whole chain: buffer, repair device, XML parser. The element asked for must hold text
// alone, since readElementText raises an error on a child element by default.
TDeviceRead ReadThroughDevice(const std::string& text, QLatin1String element)
{
    // QBuffer works on this array through a pointer, so the array has to be declared before the
    // buffer and outlive it.
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    TUtf8RepairDevice device(source);
    // Unbuffered keeps QIODevice from putting a read buffer of its own between the parser and the
    // device, so the parser's reads go straight to the repairing code.
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QXmlStreamReader xml(&device);
    TDeviceRead r;
    // The parser pulls bytes through the device as it goes, and atEnd also turns true after an
    // error, so a refused text ends the loop too.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            r.text = xml.readElementText();
    r.error = xml.hasError();
    // Asked for after the loop, because the device counts and refuses while it is being read;
    // before the first read there would be nothing to report.
    r.repaired = device.Repaired();
    r.refused = device.Refused();
    r.failed = device.Failed();
    return r;
}

} // namespace

// Checks three ways of feeding a text against one expected result: whole, in two pieces cut
// anywhere, and one byte at a time. A difference between them would mean that the result depends
// on how the input happens to be split.
TEST(Utf8Repair, WholeTextsAndPiecesReadTheSame)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::optional<TRepairedText> r = RepairUtf8(c.text);
        // An empty optional means that the text can be used as it is. The assertion stops the test
        // here because later steps rely on the row and the result agreeing.
        ASSERT_EQ(r.has_value(), c.repaired);
        const std::string expected = c.repaired ? c.expected : c.text;
        if (r) {
            EXPECT_EQ(r->text, c.expected);
            EXPECT_EQ(r->bytes, c.bytes);
            // The repaired text must itself be valid UTF-8 to its end, so repairing it again would
            // find nothing to do.
            EXPECT_EQ(ValidUtf8Length(r->text), r->text.size());
        }
        // Cut once at every place, and byte by byte.
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            // A fresh object for each cut, because it carries the bytes held back from one piece
            // to the next and the running count.
            TUtf8Repair repair;
            std::string out(repair.Feed(std::string_view(c.text).substr(0, cut), false));
            // The flag true says that nothing follows. Until then an unfinished sequence may be
            // held back; with it, a sequence such as the trailing E2 82 has to be settled as two
            // single bytes.
            out += repair.Feed(std::string_view(c.text).substr(cut), true);
            EXPECT_EQ(out, expected) << "cut at " << cut;
            EXPECT_EQ(repair.Repaired(), c.bytes) << "cut at " << cut;
        }
        TUtf8Repair single;
        std::string out;
        // The harshest split: a four-byte character arrives in four calls. The last flag is set
        // for the final byte alone, and since no row is empty that call does take place.
        for (std::size_t i = 0; i < c.text.size(); ++i)
            out += single.Feed(std::string_view(c.text).substr(i, 1), i + 1 == c.text.size());
        EXPECT_EQ(out, expected);
    }
}

TEST(Utf8Repair, ValidLengthStopsAtTheFirstBadByte)
{
    // Past the eight-byte steps and at each place within them.
    for (std::size_t at = 0; at < 40; ++at) {
        // Forty-eight bytes make six steps of eight, so positions 2 to 39 put the bad byte at each
        // offset within a step and leave at least one full step after it.
        std::string text(48, 'x');
        // Starts the text with a two-byte letter, so the count has to get past a valid sequence
        // before it reaches the plain letters.
        text.replace(0, 2, "\xC3\xA5");
        // Positions 0 and 1 belong to that letter and are left alone, so for them the whole length
        // of 48 is expected. From 2 on, F6 is a byte that cannot occur in UTF-8, and the valid
        // length equals its position.
        if (at >= 2)
            text[at] = '\xF6';
        EXPECT_EQ(ValidUtf8Length(text), at >= 2 ? at : text.size()) << at;
    }
}

// Maps each of the 256 bytes to a character and back, which also shows that no two defined bytes
// share a character.
TEST(Utf8Repair, CodePageBothWays)
{
    for (int b = 0; b < 256; ++b) {
        const char16_t ch = Windows1252Char(static_cast<unsigned char>(b));
        // U+FFFD stands for a byte without a character. Such a byte cannot make the way back, so
        // it is checked against the five undefined positions and skipped.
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

TEST(Utf8Repair, StreamReaderReadsThroughTheDevice)
{
    // Longer than one piece of the device, the byte far into it.
    std::string text = kDecl + "<a>" + std::string(200000, 'x') + "<b>Bj\xF6rk</b></a>";
    // The element b comes after 200000 letters, so this passes only if the device goes on
    // repairing after its first piece and keeps its count across reads.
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
    // Bytes chosen where the tables differ: A4 is the euro in ISO-8859-15 but the currency sign in
    // ISO-8859-1, and 80 is the euro in windows-1252 but a control in Latin-1. Literals such as
    // "\x93" "a" are split because a hex escape would otherwise take the letter a as another
    // digit.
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
        // With false the declaration keeps its old name although the body is now UTF-8; with true,
        // below, the name is rewritten to UTF-8 as well.
        const std::optional<TRepairedText> kept = DecodeXmlText(text, false);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->text, text.substr(0, text.find("?>")) + "?><a>" + c.expected + "</a>");
        // Decoding by a table is no repair, so the count stays 0 even though bytes changed.
        EXPECT_EQ(kept->bytes, 0u);
        const std::optional<TRepairedText> declared = DecodeXmlText(text, true);
        ASSERT_TRUE(declared.has_value());
        EXPECT_EQ(declared->text, utf8);
        // TXmlDecoder takes no such flag and gives the rewritten declaration, so its output is
        // compared with utf8. Cuts inside the declaration matter most here: the encoding is not
        // known until the name is complete.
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
    // Five UTF-16 units: the mark and four characters. The mark is not carried over, so the result
    // is the four bytes of <a/>.
    const std::optional<TRepairedText> wide = DecodeXmlText(std::string("\xFF\xFE<\0a\0/\0>\0", 10), false);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->text, "<a/>");
}

TEST(XmlDecoding, AnEncodingThatCannotBeReadIsRefusedByName)
{
    // UTF-16 is in this list because the text below is written in single bytes: a declaration that
    // can be read byte by byte cannot be telling the truth about it.
    for (const char* name : {"Shift_JIS", "KOI8-R", "UTF-16", "ebcdic-cp-us"}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><a>\xD8</a>";
        try {
            DecodeXmlText(text, false);
            // Reached when DecodeXmlText returns normally, so a missing exception is reported as a
            // failure instead of passing unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const EUnknownEncoding& e) {
            EXPECT_EQ(e.name(), name);
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + name + "\""), std::string::npos) << e.what();
        }
        TXmlDecoder d;
        // The decoder does not throw from Feed. It gives no text and keeps the refused name, which
        // the caller has to ask for.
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
        // The 70000 blanks put the encoding name past 65536 bytes, so a reader working in pieces
        // of that size sees a declaration without a name at first and must not settle on UTF-8
        // yet.
        const std::string text = "<?xml version=\"1.0\"" + std::string(70000, ' ') + "encoding=\"" + declared +
                                 "\"?><a><b>Bj\xF6rk-7</b></a>";
        const std::optional<TRepairedText> whole = DecodeXmlText(text, true);
        ASSERT_TRUE(whole.has_value());
        EXPECT_NE(whole->text.find("<b>" + expected + "</b>"), std::string::npos);
        // Small pieces, pieces that end before the name, and the text in one go. The last piece
        // may be shorter than the rest; substr cuts it to what is left.
        for (const std::size_t piece : {std::size_t(1024), std::size_t(65536), text.size()}) {
            TXmlDecoder d;
            TUtf8Repair r;
            std::string out, repaired;
            for (std::size_t at = 0; at < text.size(); at += piece) {
                const bool last = at + piece >= text.size();
                out += d.Feed(std::string_view(text).substr(at, piece), last);
                repaired += r.Feed(std::string_view(text).substr(at, piece), last);
            }
            EXPECT_EQ(out, whole->text) << piece;
            // For the Latin-1 text RepairUtf8 gives nothing, as the text does not claim to be
            // UTF-8, and the piecewise repair must then pass it on unchanged. For the UTF-8 text
            // both repair the stray F6.
            const std::optional<TRepairedText> utf8 = RepairUtf8(text);
            EXPECT_EQ(repaired, utf8 ? utf8->text : text) << piece;
        }
        const TDeviceRead r = ReadThroughDevice(text, QLatin1String("b"));
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.text, QString::fromUtf8("Björk-7"));
    }
}

namespace {

// The text in UTF-16 or UTF-32 of either byte order, with a mark or without.
std::string Wide(const std::string& utf8, int unit, bool little, bool mark)
{
    // Works on whole code points, with the mark added as the first of them, so that it is written
    // in the same unit size and byte order as the text.
    std::u32string chars;
    if (mark)
        chars += U'\uFEFF';
    for (const uint c : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4())
        chars += static_cast<char32_t>(c);
    std::string out;
    // Writes one unit of 2 or 4 bytes, lowest byte first when little. U+FEFF in two bytes gives FF
    // FE little-endian and, with shift 8 before shift 0, FE FF big-endian.
    auto put = [&](char32_t v) {
        for (int k = 0; k < unit; ++k) {
            const int shift = 8 * (little ? k : unit - 1 - k);
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    for (const char32_t c : chars) {
        // UTF-16 needs two units above U+FFFF. For U+1F332 the remainder is F332: its upper bits
        // 3C give D83C and its lower ten bits 332 give DF32. With four-byte units the code point
        // is written as it is.
        if (unit == 2 && c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

// What the decoder gives, fed whole and cut once at every place.
void ExpectEveryCut(const std::string& text, const std::string& expected, std::size_t repaired)
{
    // Both ends are included, so an empty first piece and an empty last piece are tried too. An
    // empty piece must not be taken for the end of the text.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        TXmlDecoder d;
        std::string out(d.Feed(std::string_view(text).substr(0, cut), false));
        out += d.Feed(std::string_view(text).substr(cut), true);
        EXPECT_FALSE(d.Failed());
        EXPECT_EQ(out, expected) << "cut at " << cut;
        EXPECT_EQ(d.Repaired(), repaired) << "cut at " << cut;
    }
}

const std::string kUtf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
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
    // The mark stays in the output when the input was UTF-8 with a mark, while the UTF-16 and
    // UTF-32 cases below lose theirs.
    const std::string utf8 = mark + kUtf8Decl + body;
    struct TCase {
        std::string name, text, expected;
        std::size_t repaired;
        // False for a text that the decoder can convert but an XML parser would reject, so the
        // read through the device is left out.
        bool wellFormed = true;
    };
    std::vector<TCase> cases;
    // With the UTF-8 mark in front, even Shift_JIS is not refused: the declared name is overruled
    // and rewritten, and the body, already valid, needs no repair.
    for (const char* name : {"windows-1252", "ISO-8859-1", "ISO-8859-15", "US-ASCII", "Shift_JIS"})
        cases.push_back({std::string("a mark over ") + name, mark + declared(name) + body, utf8, 0});
    // The mark makes this UTF-8, so D8 and 80 are stray bytes that get repaired. That is why the
    // count is 2 here, while the same letters decoded by the declared table would count 0.
    cases.push_back({"a mark over windows-1252 with single bytes after it",
                     mark + declared("windows-1252") + "<a><b>BJ\xD8RK FU\x80RU</b></a>", utf8, 2});
    cases.push_back({"a mark and no declaration, single bytes", mark + "<a><b>BJ\xD8RK FU\x80RU</b></a>",
                     mark + body, 2});
    cases.push_back({"valid UTF-8 declared US-ASCII", declared("US-ASCII") + "<a><b>2124\xC3\x98" "16</b></a>",
                     kUtf8Decl + "<a><b>2124\xC3\x98" "16</b></a>", 0});
    // The name UTF-16 is used for the UTF-32 texts as well, which shows that the unit size and
    // byte order come from the first bytes and not from the name.
    const std::string wide = declared("UTF-16") + body;
    for (const int unit : {2, 4})
        for (const bool little : {false, true})
            for (const bool withMark : {false, true})
                cases.push_back({"UTF-" + std::to_string(8 * unit) + (little ? " LE" : " BE") +
                                     (withMark ? " with its mark" : " without a mark"),
                                 Wide(wide, unit, little, withMark), kUtf8Decl + body, 0});
    cases.push_back({"UTF-16 BE beyond the first plane", Wide("<a><b>\xF0\x9F\x8C\xB2</b></a>", 2, false, false),
                     "<a><b>\xF0\x9F\x8C\xB2</b></a>", 0});
    // The six characters <a><b> take 12 bytes, so the insertion at 12 puts the lone unit D800 just
    // before x. The extra byte 0A at the end is half a unit. Both become U+FFFD, and neither
    // counts as a repaired byte.
    cases.push_back({"UTF-16 LE, a lone surrogate and a cut unit",
                     Wide("<a><b>x</b>", 2, true, false).insert(12, std::string("\x00\xD8", 2)) + "\x0A",
                     "<a><b>\xEF\xBF\xBDx</b>\xEF\xBF\xBD", 0, false});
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
        // Adds the three characters of <b> to get to the start of its text, so that the expected
        // letters are cut out of the same string the decoder was checked against.
        const std::size_t b = c.expected.find("<b>") + 3;
        EXPECT_EQ(r.text, QString::fromStdString(c.expected.substr(b, c.expected.find("</b>") - b)));
        EXPECT_EQ(r.repaired, c.repaired);
    }
    // What needs nothing is given on as it stands.
    TXmlDecoder d;
    const std::string_view same = d.Feed(utf8, true);
    // Same address, so the view points into the caller's own text and nothing was copied. It is
    // usable only as long as that text lives.
    EXPECT_EQ(same.data(), utf8.data());
    EXPECT_TRUE(d.AsItStands());
    EXPECT_FALSE(DecodeXmlText(utf8, true).has_value());
}

// A document type with declarations of its own is refused by every reader,
// whatever comes before it and wherever a piece ends; one without, or text
// that only looks like one, is read.
TEST(XmlDecoding, ADocumentTypeWithDeclarationsIsRefused)
{
    // Contains a reference that would be refused too. Expecting EDocumentType below fixes the
    // order: the document type is judged first.
    const std::string root = "<HarvestedProduction><a>&sp;</a></HarvestedProduction>";
    // Varies what makes the bracket hard to find: a '>' inside a quoted identifier, an empty pair
    // of brackets, markup before the document type, and UTF-16 bytes.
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
            // Nothing may be given out even when the first piece ends before the document type, so
            // the decoder has to hold back the start of the text until it knows.
            EXPECT_TRUE(out.empty()) << "cut at " << cut;
            EXPECT_THROW(d.ThrowIfRefused(), EDocumentType);
        }
        const TDeviceRead r = ReadThroughDevice(text, QLatin1String("a"));
        EXPECT_TRUE(r.error);
        EXPECT_TRUE(r.text.isEmpty());
    }
    // Brackets that do not open declarations: inside a quoted identifier, in a comment and in a
    // CDATA section of the content. The first text has a document type without any.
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

// A name too long to show is cut in the message; the refusal keeps it whole.
TEST(XmlDecoding, ALongEncodingNameIsShownCut)
{
    // At 70002 characters the name is longer than 65536 bytes, so it has to be gathered over
    // several reads before it can be refused whole.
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
    // Sixty characters, not bytes; a name that is not UTF-8 shown in it.
    EXPECT_EQ(ShownName(std::string(60, 'a')), std::string(60, 'a'));
    const std::string letters = [] {
        std::string t;
        for (int i = 0; i < 61; ++i)
            t += "\xC3\xB8";
        return t;
    }();
    EXPECT_EQ(ShownName(letters), letters.substr(0, 120) + "\xE2\x80\xA6");
    EXPECT_EQ(ShownName("Bj\xF6rk"), "Bj\xC3\xB6rk");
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
        // The reference as far as it could be read. &#xZZ; stops at "&#x" because Z is no hex
        // digit, and &#X41; stops at "&#" because XML allows a small x only. For the very long
        // name it is the '&' and 255 characters.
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
        {root + "<a b=\"<!--\">&sp;<c d=\"-->\"/></a>" + end, W::Undeclared, "&sp;"},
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
        // Counting the line breaks of the whole text works because none of these texts has one
        // after its reference. A CR LF pair counts once.
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n'));
        try {
            DecodeXmlText(c.text, true);
            ADD_FAILURE() << "not refused";
        } catch (const EEntityReference& e) {
            EXPECT_EQ(e.line(), line);
            EXPECT_NE(std::string(e.what()).find(" on line " + std::to_string(line)), std::string::npos);
            EXPECT_EQ(e.which(), c.what);
            EXPECT_EQ(e.reference(), c.reference);
            EXPECT_NE(std::string(e.what()).find("\"" + ShownName(c.reference) + "\""), std::string::npos) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 400u);
        }
        // The decoder records its refusal instead of throwing during Feed; this checks the
        // recorded state and then the exception made from it on request.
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
        // Restricts the comparison to texts whose bytes pass through unchanged. UTF-16 texts,
        // recognised by their zero bytes, and the windows-1252 text come out in other bytes than
        // they went in, so positions in the input would not match.
        if (ValidUtf8Length(c.text) == c.text.size() && c.text.find('\0') == std::string::npos &&
            c.text.find("windows-1252") == std::string::npos) {
            EXPECT_EQ(given, c.text.substr(0, c.text.rfind(c.reference)));
        }
        // Trying each cut decodes the text once per byte, which would take far too long for the
        // 70000-character name.
        if (c.text.size() < 1000) {
            for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
                TXmlDecoder d;
                std::string out(d.Feed(std::string_view(c.text).substr(0, cut), false));
                out += d.Feed(std::string_view(c.text).substr(cut), true);
                // A cut can fall inside the reference, so some of it may be out before the rest
                // shows that it is bad. The output must begin with the text before the reference
                // and may exceed it by no more than the reference's length.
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
        // For the long text the parser may give up on the name before the device has refused it,
        // so an error from either side is enough there.
        EXPECT_TRUE(c.text.size() < 65536 ? r.failed : r.error);
        EXPECT_FALSE(r.text.contains(u'&'));
    }
    // A name too long to show is cut in the message.
    try {
        DecodeXmlText(root + "<a>&" + longName + ";</a>" + end, true);
    } catch (const EEntityReference& e) {
        // The '&' is one of the sixty characters shown, which leaves 59 of the name before the
        // ellipsis.
        EXPECT_NE(std::string(e.what()).find("\"&" + longName.substr(0, 59) + "\xE2\x80\xA6\""), std::string::npos)
            << e.what();
    }

    // Includes leading zeros, the highest code point 10FFFF and a tab, all valid characters. The
    // "?\?>" is escaped so that it cannot be taken for a trigraph. A CDATA section ending in
    // "]]]>" keeps one bracket as content, and the reference after an empty section is checked
    // again.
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
        // An empty result means more than acceptance: the text needed no change, so references are
        // checked but left unexpanded for the parser.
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
    // Each run of '&' is longer than 65536, so with the two smaller sizes, and with that one,
    // pieces begin inside a comment or CDATA section, and the decoder must remember which it is
    // in.
    text += "<!-- " + std::string(70000, '&') + " --><![CDATA[" + std::string(70000, '&') + "]]>\n<a>&sp;</a>";
    text += "</HarvestedProduction>";
    // Seven-byte pieces cut through many of the valid references and tags, while the largest size
    // gives the whole text at once.
    for (const std::size_t piece : {std::size_t(7), std::size_t(1000), std::size_t(65536), text.size()}) {
        SCOPED_TRACE(piece);
        TXmlDecoder d;
        // Stops feeding at the first refusal, so the line number comes from the pieces read until
        // then.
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
    // Longer than one read, but the reference is short, so here the device itself must have
    // refused, not just the parser.
    EXPECT_TRUE(r.failed);
    EXPECT_TRUE(r.text.isEmpty());
}
