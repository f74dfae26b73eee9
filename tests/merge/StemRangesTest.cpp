// Finding the first machine's stems in the text of an hpr file, whole or fed
// a piece at a time.
#include "merge/StemRanges.h"

#include <gtest/gtest.h>

#include <QFile>

#include <pugixml.hpp>

#include <string>
#include <vector>

using namespace stemlyx::merge;

namespace {

struct TScan {
    bool ok = false;
    TStemRanges ranges;
    std::string skeleton;
    std::vector<std::string> stems; // the text of each range
};

// A piece size of 0 scans the whole text in one call; any other size feeds a TStemScanner that
// many bytes at a time. Both fill the same result, so one set of expectations serves both ways.
TScan Scan(const std::string& text, std::size_t piece = 0)
{
    TScan s;
    if (piece == 0) {
        s.ok = ScanStems(text, s.ranges, &s.skeleton);
    } else {
        TStemScanner scanner;
        s.ok = true;
        for (std::size_t at = 0; s.ok; at += piece) {
            // The final piece has to be marked as such. With 10 bytes and pieces of 4, the feeds
            // start at 0, 4 and 8, and the third is the last because 8 + 4 reaches the end. An
            // empty text is still fed once.
            const bool last = at + piece >= text.size();
            // The loop ends at the first refusal, so a scanner that has said no is not fed again.
            s.ok = scanner.Feed(std::string_view(text).substr(std::min(at, text.size()), piece), last);
            if (last)
                break;
        }
        s.ranges = scanner.Ranges();
        s.skeleton = scanner.Skeleton();
    }
    // Ranges are half-open byte offsets into the whole text, also when it was fed in pieces, so
    // they can be cut from the original string.
    for (const auto& [b, e] : s.ranges.stems)
        s.stems.push_back(text.substr(b, e - b));
    return s;
}

// A file that cannot be opened gives an empty string, which the caller must check for.
std::string ReadData(const char* name)
{
    QFile f(QStringLiteral(STEMLYX_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

struct TFound {
    const char* name;
    std::string text;
    std::vector<std::string> stems;
    // The skeleton is the text with the stem ranges cut out and nothing else changed: whitespace,
    // comments and a byte order mark stay.
    std::string skeleton;
    // One prefixed element or attribute name is enough to set this, even inside a stem; namespace
    // declarations and xml: attributes do not count.
    bool prefixed;
    // The position counts the root's child elements from 0, so a Machine after one H element has
    // index 1; -1 means there is none.
    int machineIndex;
    std::string machineStart;
};

std::vector<TFound> FoundCases()
{
    // The first case holds the traps: an end tag inside CDATA, an instruction or a comment must
    // not close the stem, and '>' in a quoted value must not end the tag. A Stem inside Other, or
    // in the second Machine, is no direct child of the first Machine and stays in the skeleton.
    return {
        {"comments, CDATA and instructions between and inside stems; '>' in a value; nested and later stems stay",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R xmlns=\"u\"><H/><Machine a=\"1\"><K>1</K>\n  "
         "<Stem><X>1</X></Stem>\n  <!-- c --><Stem b='>'/>\n<Other><Stem>inner</Stem></Other>"
         "<Stem><![CDATA[</Stem>]]><?pi </Stem>?><!-- </Stem> --></Stem></Machine><Machine><Stem/></Machine></R>",
         {"<Stem><X>1</X></Stem>", "<Stem b='>'/>",
          "<Stem><![CDATA[</Stem>]]><?pi </Stem>?><!-- </Stem> --></Stem>"},
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R xmlns=\"u\"><H/><Machine a=\"1\"><K>1</K>\n  \n  <!-- c "
         "-->\n<Other><Stem>inner</Stem></Other></Machine><Machine><Stem/></Machine></R>",
         false, 1, "<Machine a=\"1\">"},
        {"prefixed names",
         "\xEF\xBB\xBF<sfd:R xmlns:sfd=\"u\"><sfd:Machine><sfd:Stem><sfd:K>1</sfd:K></sfd:Stem></sfd:Machine></sfd:R>",
         {"<sfd:Stem><sfd:K>1</sfd:K></sfd:Stem>"},
         "\xEF\xBB\xBF<sfd:R xmlns:sfd=\"u\"><sfd:Machine></sfd:Machine></sfd:R>", true, 0, "<sfd:Machine>"},
        {"a prefixed attribute in a stem",
         "<R><Machine><K/><Stem><V xc:kind=\"v\"/></Stem></Machine></R>", {"<Stem><V xc:kind=\"v\"/></Stem>"},
         "<R><Machine><K/></Machine></R>", true, 0, "<Machine>"},
        {"declarations and xml: names are no prefixes",
         "<?xml version='1.0' encoding='utf8'?><R><Machine><Stem xmlns:q=\"w\" xml:lang=\"sv\" xmlns=\"d\"/>"
         "\r\n</Machine></R>",
         {"<Stem xmlns:q=\"w\" xml:lang=\"sv\" xmlns=\"d\"/>"}, "<?xml version='1.0' encoding='utf8'?><R><Machine>\r\n</Machine></R>",
         false, 0, "<Machine>"},
        {"no machine", "<R><H/><M/></R>", {}, "<R><H/><M/></R>", false, -1, ""},
        {"a machine without stems", "<R><H/><Machine><K/></Machine></R>", {}, "<R><H/><Machine><K/></Machine></R>",
         false, 1, "<Machine>"},
    };
}

TEST(StemRanges, StemsOfTheFirstMachineAndTheTextWithoutThem)
{
    // Small pieces split tags, comment ends and the three-byte mark at the start across feeds, so
    // the scanner must carry its state from one piece to the next and still give the result of the
    // whole scan.
    for (const TFound& c : FoundCases())
        for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7),
                                  std::size_t(17), std::size_t(64)}) {
            SCOPED_TRACE(std::string(c.name) + ", piece " + std::to_string(piece));
            const TScan s = Scan(c.text, piece);
            ASSERT_TRUE(s.ok);
            EXPECT_EQ(s.stems, c.stems);
            EXPECT_EQ(s.skeleton, c.skeleton);
            EXPECT_EQ(s.ranges.prefixedNames, c.prefixed);
            EXPECT_EQ(s.ranges.machineIndex, c.machineIndex);
            EXPECT_EQ(s.ranges.machineStart, c.machineStart);
        }
}

TEST(StemRanges, TextItDoesNotTakeApart)
{
    const struct {
        const char* name;
        // The UTF-16 text is built with an explicit length of 10, because a plain literal would
        // end at its first NUL byte.
        std::string text;
    } cases[] = {
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><Machine><Stem/></Machine></R>"},
        {"UTF-16", std::string("\xFF\xFE<\0R\0/\0>\0", 10)},
        {"a document type", "<!DOCTYPE R><R><Machine><Stem/></Machine></R>"},
        {"text before a stem", "<R><Machine>x<Stem/></Machine></R>"},
        {"text after a stem", "<R><Machine><Stem></Stem>y<K/></Machine></R>"},
        {"text between a stem and a comment", "<R><Machine><Stem/>y<!-- c --></Machine></R>"},
        {"an end tag that closes another element", "<R><Machine><Stem><A></B></Stem></Machine></R>"},
        {"an unquoted value", "<R><Machine><Stem a=1/></Machine></R>"},
        {"cut off in a stem", "<R><Machine><Stem><A>1</A>"},
        {"cut off in a comment", "<R><Machine><!-- x"},
        {"cut off in a tag", "<R><Machine><Stem a=\"1"},
        {"two roots", "<R/><R/>"},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
            SCOPED_TRACE(std::string(c.name) + ", piece " + std::to_string(piece));
            // Only the refusal is checked; ranges and skeleton collected before it carry no
            // promise.
            EXPECT_FALSE(Scan(c.text, piece).ok);
        }
}

TEST(StemRanges, RealFilesGiveEveryStemOfTheFirstMachine)
{
    for (const char* name : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                             "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadData(name);
        ASSERT_FALSE(text.empty());
        pugi::xml_document d;
        // pugixml parses the same bytes independently, which gives a stem count that does not rest
        // on the scanner under test.
        ASSERT_TRUE(d.load_buffer(text.data(), text.size()));
        const pugi::xml_node machine = d.document_element().child("Machine");
        std::size_t count = 0;
        for (pugi::xml_node s = machine.child("Stem"); s; s = s.next_sibling("Stem"))
            ++count;
        // Without this, a file with no stems would let the comparisons below pass without testing
        // anything.
        ASSERT_GT(count, 0u);

        const TScan whole = Scan(text);
        ASSERT_TRUE(whole.ok);
        EXPECT_EQ(whole.stems.size(), count);
        for (const std::string& s : whole.stems)
            EXPECT_TRUE(s.starts_with("<Stem>") && s.ends_with("</Stem>")) << s.substr(0, 40);
        // The skeleton parses and has no stem in its first machine.
        pugi::xml_document sk;
        ASSERT_TRUE(sk.load_buffer(whole.skeleton.data(), whole.skeleton.size()));
        EXPECT_FALSE(sk.document_element().child("Machine").child("Stem"));
        // Skeleton and stems together must be exactly as long as the text, so no byte is lost or
        // counted twice.
        EXPECT_EQ(whole.skeleton.size() + [&] {
            std::size_t n = 0;
            for (const std::string& s : whole.stems)
                n += s.size();
            return n;
        }(), text.size());

        // Pieces of 4093 bytes cut the file wherever they happen to fall. The offsets must still
        // equal those of the whole scan, which fails if they are counted from the start of a
        // piece.
        const TScan pieces = Scan(text, 4093);
        ASSERT_TRUE(pieces.ok);
        EXPECT_EQ(pieces.ranges.stems, whole.ranges.stems);
        EXPECT_EQ(pieces.skeleton, whole.skeleton);
    }
}

} // namespace
