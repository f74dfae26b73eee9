// The merge's printer: pugixml's text for documents of every usual depth,
// and for deeper ones the same text but for the deep subtrees, each written
// on one line, so that the text stays linear in the nodes.
#include "merge/XmlPrint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <pugixml.hpp>

#include <string>

using namespace stemlyx;

namespace {

// As the program loads files.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                            pugi::parse_embed_pcdata;

struct TString : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

std::string Pugi(pugi::xml_node n, unsigned depth, unsigned flags = pugi::format_default)
{
    TString w;
    n.print(w, "\t", flags, pugi::encoding_utf8, depth);
    return w.text;
}

std::string Ours(pugi::xml_node n, unsigned depth)
{
    TString w;
    merge::PrintNode(n, w, depth);
    return w.text;
}

std::string Tabs(unsigned n) { return std::string(n, '\t'); }

// Elements N inside each other appended to `at`, as the program reads them
// (the innermost holds its text itself); element `marked` of them carries
// id="deep".
void Chain(pugi::xml_node at, int levels, int marked = 0)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += i == marked ? "<N id=\"deep\">" : "<N>";
    text += "core &amp; &lt;end&gt;";
    for (int i = 0; i < levels; ++i)
        text += "</N>";
    pugi::xml_document d;
    d.load_string(text.c_str(), kParse);
    at.append_copy(d.first_child());
}

// Mixed content, attributes that need escapes, comments, processing
// instructions and character data, with room below for a chain.
const char* kShallow = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- before -->\n"
                       "<R xmlns=\"urn:example:r\" a=\"x &amp; &quot;y&quot; &lt;\" b=\"line&#10;two\">"
                       "<H>text</H><Empty/><Mixed>lead<B>bold</B>tail<![CDATA[raw ]] x]]><!-- note --></Mixed>"
                       "<?pi data?><P><Q k=\"v\">first<Hole/>second</Q></P></R>";

// The node with id="deep" as pugixml prints it, replaced by its subtree
// on one line at its own indentation.
std::string DeepOnOneLine(const std::string& pugiText, pugi::xml_node deep, unsigned depth)
{
    const std::string start = Tabs(depth) + "<N id=\"deep\"";
    const std::size_t from = pugiText.find(start);
    const std::string close = "\n" + Tabs(depth) + "</N>\n";
    const std::size_t to = pugiText.find(close, from);
    if (from == std::string::npos || to == std::string::npos)
        return "deep node not found";
    return pugiText.substr(0, from) + Tabs(depth) + Pugi(deep, 0, pugi::format_raw) + "\n" +
           pugiText.substr(to + close.size());
}

int MaxIndent(const std::string& text)
{
    int most = 0, run = 0;
    bool lineStart = true;
    for (char c : text) {
        if (c == '\n') {
            lineStart = true;
            run = 0;
        } else if (lineStart && c == '\t') {
            most = std::max(most, ++run);
        } else {
            lineStart = false;
        }
    }
    return most;
}

} // namespace

TEST(MergePrint, RealFilesPrintAsPugixmlPrintsThem)
{
    const QStringList files = QDir(QStringLiteral(STEMLYX_TEST_DATA)).entryList({QStringLiteral("*.hpr")});
    ASSERT_GE(files.size(), 4);
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        pugi::xml_document d;
        ASSERT_TRUE(d.load_file((QStringLiteral(STEMLYX_TEST_DATA "/") + f).toStdString().c_str(), kParse));
        for (pugi::xml_node n = d.first_child(); n; n = n.next_sibling())
            EXPECT_EQ(Ours(n, 0), Pugi(n, 0));
        // Stems as the merge prints them, at the machine's children.
        int stems = 0;
        for (pugi::xml_node m : d.document_element().children())
            for (pugi::xml_node s : m.children())
                if (std::string_view(s.name()).ends_with("Stem") && stems++ < 50) {
                    EXPECT_EQ(Ours(s, 2), Pugi(s, 2));
                }
        EXPECT_GT(stems, 0);
    }
}

TEST(MergePrint, TheLayoutHoldsToItsDepthAndStopsBelow)
{
    // Chains under each kind of place: an element-only parent, after an
    // element's own text, after text between children.
    const char* places[] = {"P", "H", "Q"};
    for (const char* place : places) {
        SCOPED_TRACE(place);
        for (const unsigned top : {0u, 2u}) {
            SCOPED_TRACE(top);
            pugi::xml_document d;
            ASSERT_TRUE(d.load_string(kShallow, kParse));
            pugi::xml_node at = d.document_element().find_node(
                [place](pugi::xml_node n) { return std::string_view(n.name()) == place; });
            ASSERT_TRUE(at);
            unsigned atDepth = top;
            for (pugi::xml_node n = at; n != d.document_element(); n = n.parent())
                ++atDepth;
            const pugi::xml_node root = d.document_element();
            // Up to the depth: pugixml's text.
            const int toDepth = static_cast<int>(merge::kLayoutDepth - atDepth);
            Chain(at, toDepth, toDepth - 1);
            EXPECT_EQ(Ours(root, top), Pugi(root, top));
            // Deeper: the same text but the node at the depth on one line.
            at.remove_child(at.last_child());
            Chain(at, toDepth + 12, toDepth - 1);
            pugi::xml_node deep = at.last_child();
            for (unsigned k = atDepth + 1; k < merge::kLayoutDepth; ++k)
                deep = deep.first_child();
            ASSERT_STREQ(deep.attribute("id").value(), "deep");
            const std::string ours = Ours(root, top);
            EXPECT_EQ(ours, DeepOnOneLine(Pugi(root, top), deep, merge::kLayoutDepth));
            EXPECT_EQ(MaxIndent(ours), static_cast<int>(merge::kLayoutDepth));
            // What it writes reads back as the document.
            pugi::xml_document back;
            ASSERT_TRUE(back.load_string(ours.c_str(), kParse));
            EXPECT_EQ(Pugi(back.document_element(), 0, pugi::format_raw), Pugi(root, 0, pugi::format_raw));
        }
    }
}

TEST(MergePrint, TheTextOfDeepDocumentsIsLinearInTheirNodes)
{
    for (const int levels : {10000, 100000}) {
        SCOPED_TRACE(levels);
        pugi::xml_document d;
        pugi::xml_node e = d.append_child("R").append_child("E");
        Chain(e, levels);
        const std::string ours = Ours(d.document_element(), 0);
        const std::string raw = Pugi(d.document_element(), 0, pugi::format_raw);
        EXPECT_LT(ours.size(), raw.size() + 2000);
        pugi::xml_document back;
        ASSERT_TRUE(back.load_string(ours.c_str(), kParse));
        EXPECT_EQ(Pugi(back.document_element(), 0, pugi::format_raw), raw);
    }
}

TEST(MergePrint, DeepSubtreesAreRemovedWhole)
{
    pugi::xml_document d;
    pugi::xml_node m = d.append_child("M");
    pugi::xml_node keep = m.append_child("Keep");
    pugi::xml_node drop = m.append_child("Drop");
    Chain(drop, 1000000);
    drop.append_child("Sibling").text().set("x");
    merge::RemoveSubtree(m, drop);
    EXPECT_EQ(Pugi(d.document_element(), 0, pugi::format_raw), "<M><Keep/></M>");
    EXPECT_EQ(m.first_child(), keep);
}
