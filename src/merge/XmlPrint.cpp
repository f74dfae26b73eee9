#include "merge/XmlPrint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace stemlyx::merge {

namespace {

using pugi::xml_node;

// Whether no node of the subtree stands more than limit levels below its top.
bool Within(xml_node top, unsigned limit)
{
    unsigned d = 0;
    xml_node n = top;
    for (;;) {
        if (const xml_node c = n.first_child()) {
            if (++d > limit)
                return false;
            n = c;
            continue;
        }
        while (n != top && !n.next_sibling()) {
            n = n.parent();
            --d;
        }
        if (n == top)
            return true;
        n = n.next_sibling();
    }
}

bool IsText(xml_node n)
{
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

struct TStringWriter : pugi::xml_writer {
    std::string& out;
    explicit TStringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The layout pugixml gives nodes printed one after another (no line break
// or indentation after text, else each node on a line of its own), for an
// element whose subtree is too deep to print at once: its tags are written
// here and its children one by one.
class TPrinter {
public:
    explicit TPrinter(pugi::xml_writer& out) : out_(out) {}

    void node(xml_node n, unsigned depth)
    {
        if (IsText(n)) {
            print(n, depth, 0, false);
            flags_ = 0;
            return;
        }
        if (depth <= kLayoutDepth && Within(n, kLayoutDepth - depth)) {
            if (flags_ & kNewline)
                put("\n");
            // pugixml indents the node and ends its line; the layout
            // around it is this one's.
            print(n, depth, flags_ & kIndent ? 0 : depth, true);
            flags_ = kNewline | kIndent;
            return;
        }
        lead(depth);
        if (depth >= kLayoutDepth || n.type() != pugi::node_element) {
            TWriter w(*this, 0, false);
            n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
            flags_ = kNewline | kIndent;
            return;
        }
        startTag(n);
        // Text held by the element itself is written with its start tag.
        flags_ = *n.value() ? 0 : kNewline | kIndent;
        for (xml_node c = n.first_child(); c; c = c.next_sibling())
            node(c, depth + 1);
        lead(depth);
        put("</");
        put(NameOf(n));
        put(">");
        flags_ = kNewline | kIndent;
    }

    void finish()
    {
        if (flags_ & kNewline)
            put("\n");
        if (!buffer_.empty())
            out_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

private:
    enum : unsigned { kNewline = 1, kIndent = 2 };

    // Passes pugixml's text on without its first `skip` bytes and, with
    // `trimEnd`, without the line end at its very end.
    struct TWriter : pugi::xml_writer {
        TPrinter& p;
        std::size_t skip;
        bool trimEnd;
        bool held = false;
        TWriter(TPrinter& printer, std::size_t s, bool t) : p(printer), skip(s), trimEnd(t) {}
        void write(const void* data, size_t size) override
        {
            const char* text = static_cast<const char*>(data);
            const std::size_t cut = std::min(skip, size);
            text += cut;
            size -= cut;
            skip -= cut;
            if (size == 0)
                return;
            if (held)
                p.put("\n");
            held = trimEnd && text[size - 1] == '\n';
            p.put(std::string_view(text, held ? size - 1 : size));
        }
    };

    static const char* NameOf(xml_node n) { return *n.name() ? n.name() : ":anonymous"; }

    void print(xml_node n, unsigned depth, std::size_t skip, bool trimEnd)
    {
        TWriter w(*this, skip, trimEnd);
        n.print(w, "\t", pugi::format_default, pugi::encoding_utf8, depth);
    }

    void put(std::string_view s)
    {
        buffer_.append(s);
        if (buffer_.size() >= (std::size_t(1) << 16)) {
            out_.write(buffer_.data(), buffer_.size());
            buffer_.clear();
        }
    }

    void lead(unsigned depth)
    {
        if (flags_ & kNewline)
            put("\n");
        if (flags_ & kIndent)
            for (unsigned left = depth; left > 0;) {
                const unsigned n = std::min(left, kLayoutDepth);
                put(std::string_view(kTabs, n));
                left -= n;
            }
    }

    // The start tag with the element's attributes and text, as pugixml
    // writes them.
    void startTag(xml_node n)
    {
        scratch_.reset();
        xml_node e = scratch_.append_child(n.name());
        for (const pugi::xml_attribute a : n.attributes())
            e.append_attribute(a.name()).set_value(a.value());
        e.append_child(pugi::node_pcdata).set_value(n.value());
        std::string text;
        TStringWriter w(text);
        e.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        text.resize(text.size() - std::strlen(NameOf(e)) - 3); // the end tag
        put(text);
    }

    static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    static_assert(sizeof(kTabs) - 1 == kLayoutDepth);

    pugi::xml_writer& out_;
    std::string buffer_;
    unsigned flags_ = kIndent;
    pugi::xml_document scratch_;
};

} // namespace

void PrintNode(xml_node node, pugi::xml_writer& out, unsigned depth)
{
    if (depth <= kLayoutDepth && Within(node, kLayoutDepth - depth)) {
        node.print(out, "\t", pugi::format_default, pugi::encoding_utf8, depth);
        return;
    }
    TPrinter p(out);
    p.node(node, depth);
    p.finish();
}

void RemoveSubtree(xml_node parent, xml_node child)
{
    // pugixml frees a subtree one call per level.
    xml_node n = child;
    for (;;) {
        while (const xml_node c = n.first_child())
            n = c;
        if (n == child)
            break;
        xml_node up = n.parent();
        up.remove_child(n);
        n = up;
    }
    parent.remove_child(child);
}

} // namespace stemlyx::merge
