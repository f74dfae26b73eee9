#include "hprmodel/XmlDocument.h"

#include "common/CheckedFile.h"
#include "common/MemoryLeft.h"
#include "common/XmlDecoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

namespace stemlyx::xml {

namespace ns {

std::string_view PrefixOf(std::string_view qname)
{
    auto c = qname.find(':');
    return c == std::string_view::npos ? std::string_view() : qname.substr(0, c);
}

std::string_view LocalOf(std::string_view qname)
{
    auto c = qname.find(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

namespace {

// The URI bound to prefix (empty: the default namespace) in scope at e.
bool lookupPrefix(pugi::xml_node e, std::string_view prefix, std::string& uri)
{
    for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view an = a.name();
            if (an.size() < 5 || an.compare(0, 5, "xmlns") != 0)
                continue;
            if (prefix.empty() ? an.size() == 5 : (an.size() == 6 + prefix.size() && an[5] == ':' && an.substr(6) == prefix)) {
                uri = a.value();
                return true;
            }
        }
    }
    return false;
}

bool declaresNamespace(pugi::xml_node e)
{
    for (pugi::xml_attribute a : e.attributes())
        if (std::strncmp(a.name(), "xmlns", 5) == 0)
            return true;
    return false;
}

} // namespace

std::string UriOf(pugi::xml_node element)
{
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
        std::string uri;
        if (lookupPrefix(n, PrefixOf(n.name()), uri) && !uri.empty())
            return uri;
    }
    return std::string();
}

bool EqualUri(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool SameNamespace(pugi::xml_node a, pugi::xml_node b)
{
    // A child with its parent's prefix and no declarations of its own is in
    // its parent's namespace: the common case, decided without a lookup.
    if (a.parent() == b && PrefixOf(a.name()) == PrefixOf(b.name()) && !declaresNamespace(a))
        return true;
    return EqualUri(UriOf(a), UriOf(b));
}

namespace {

// A NUL-terminated name equal to s.
bool equalsZ(const char* z, std::string_view s)
{
    for (const char ch : s) {
        if (*z != ch)
            return false;
        ++z;
    }
    return *z == '\0';
}

} // namespace

bool Matches(pugi::xml_node element, std::string_view name, pugi::xml_node parent)
{
    const char* q = element.name();
    const char* colon = std::strchr(q, ':');
    if (!equalsZ(q, name) && !(colon && equalsZ(colon + 1, name)))
        return false;
    // The common case, a child with its parent's prefix and no declarations
    // of its own, without a lookup.
    if (element.parent() == parent && !declaresNamespace(element)) {
        const char* p = parent.name();
        if (!colon ? std::strchr(p, ':') == nullptr
                   : std::strncmp(p, q, static_cast<size_t>(colon - q) + 1) == 0)
            return true;
    }
    return EqualUri(UriOf(element), UriOf(parent));
}

} // namespace ns

// ---- loading ---------------------------------------------------------------

namespace {

// The text of an element that holds only text is kept as the element's
// value, not as a child node of its own: half the nodes of a harvester file.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_embed_pcdata;

EParseError parseError(const pugi::xml_parse_result& r, const char* data, size_t size)
{
    size_t offset = std::min(static_cast<size_t>(std::max<std::ptrdiff_t>(r.offset, 0)), size);
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (data[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    size_t lineEnd = lineStart;
    while (lineEnd < size && data[lineEnd] != '\n' && data[lineEnd] != '\r' && lineEnd - lineStart < 40)
        ++lineEnd;
    std::string excerpt(data + lineStart, lineEnd - lineStart);
    if (line == 1 && excerpt.size() >= 3 && static_cast<unsigned char>(excerpt[0]) == 0xEF)
        excerpt.erase(0, 3);
    // Only blanks after the character where the parser stopped: the text
    // ended too early.
    bool atEnd = true;
    for (size_t i = offset + 1; i < size && atEnd; ++i)
        atEnd = data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n';
    return EParseError(std::string(r.description()) + "\nLine: " + std::to_string(line) + "\n" + excerpt,
                       static_cast<int>(line), r.status, atEnd);
}

// The text as DecodeXmlText gives it; a text that is not well formed is
// refused with its line as the parser's errors give it.
std::optional<TRepairedText> Decoded(std::string_view text, bool* markupInRoot = nullptr)
{
    try {
        return DecodeXmlText(text, false, markupInRoot);
    } catch (const ENotWellFormed& e) {
        throw ENotWellFormed(e, text);
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Parses a copy of the UTF-8 text in place, the copy owned by the document.
pugi::xml_parse_result ParseCopy(pugi::xml_document& doc, const char* data, size_t size, const std::string& what)
{
    void* copy = pugi::get_memory_allocation_function()(size > 0 ? size : 1);
    if (!copy)
        throw ERunError(ERunError::Kind::Parse, "Out of memory reading " + what + "\nLine: 0\n");
    if (size > 0)
        std::memcpy(copy, data, size);
    return doc.load_buffer_inplace_own(copy, size, kParseOptions, pugi::encoding_utf8);
}

// An element that holds only text, split by comments, instructions or CDATA
// sections, holds its joined text, as one text node: read the same by every
// reader.
void JoinSplitTexts(pugi::xml_node root)
{
    std::string joined;
    std::vector<pugi::xml_node> open;
    if (root)
        open.push_back(root);
    while (!open.empty()) {
        pugi::xml_node e = open.back();
        open.pop_back();
        bool split = false, elements = false;
        std::size_t children = 0;
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            ++children;
            if (c.type() == pugi::node_element) {
                elements = true;
                open.push_back(c);
            }
            split |= c.type() == pugi::node_comment || c.type() == pugi::node_pi;
        }
        if (elements || !(split || children > 1 || (children > 0 && *e.value())))
            continue;
        joined.assign(e.value());
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                joined += c.value();
        while (e.first_child())
            e.remove_child(e.first_child());
        if (*e.value())
            e.text().set("");
        e.append_child(pugi::node_pcdata).set_value(joined.c_str());
    }
}

} // namespace

std::size_t SqueezeBlanks(char* text, std::size_t size)
{
    // Only text in UTF-8 or another encoding that keeps ASCII as it is.
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    if (size >= 2 && ((u[0] == 0xFE && u[1] == 0xFF) || (u[0] == 0xFF && u[1] == 0xFE)))
        return size;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 4); ++i)
        if (text[i] == '\0')
            return size;
    constexpr std::size_t npos = std::string_view::npos;
    const std::string_view all(text, size);
    // Just past the end of the markup that starts at the '<' at `at`; npos
    // for a document type or markup without its end.
    auto markupEnd = [&](std::size_t at) -> std::size_t {
        const std::string_view rest = all.substr(at);
        auto past = [&](std::size_t from, std::string_view end) {
            const std::size_t e = all.find(end, from);
            return e == npos ? npos : e + end.size();
        };
        if (rest.starts_with("<!--"))
            return past(at + 4, "-->");
        if (rest.starts_with("<![CDATA["))
            return past(at + 9, "]]>");
        if (rest.starts_with("<?"))
            return past(at + 2, "?>");
        if (rest.starts_with("<!"))
            return npos;
        // A tag: to its '>', over quoted attribute values.
        static constexpr auto stops = [] {
            std::array<bool, 256> t{};
            t['>'] = t['"'] = t['\''] = true;
            return t;
        }();
        std::size_t i = at + 1;
        for (;;) {
            while (i < size && !stops[static_cast<unsigned char>(text[i])])
                ++i;
            if (i >= size)
                return npos;
            if (text[i] == '>')
                return i + 1;
            const void* close = std::memchr(text + i + 1, text[i], size - i - 1);
            if (!close)
                return npos;
            i = static_cast<std::size_t>(static_cast<const char*>(close) - text) + 1;
        }
    };
    // [from, r) is read and still to be written at w; what is still to be
    // read is as it was.
    std::size_t r = 0, w = 0, from = 0;
    auto write = [&] {
        if (w != from)
            std::memmove(text + w, text + from, r - from);
        w += r - from;
    };
    while (r < size) {
        const void* lt = std::memchr(text + r, '<', size - r);
        const std::size_t end = lt ? markupEnd(static_cast<std::size_t>(static_cast<const char*>(lt) - text)) : npos;
        if (end == npos) {
            r = size;
            break;
        }
        r = end;
        std::size_t next = r;
        while (next < size && IsBlank(text[next]))
            ++next;
        if (next > r && next < size && text[next] == '<') {
            write();
            r = from = next;
        }
    }
    write();
    return w;
}

DocPtr Document::Create()
{
    return DocPtr(new Document());
}

DocPtr Document::LoadFromString(std::string_view xml)
{
    DocPtr d = Create();
    // Whatever its encoding, the text is parsed in UTF-8; the declaration
    // stays as the text has it, for the document's save.
    bool markupInRoot = false;
    const std::optional<TRepairedText> repaired = Decoded(xml, &markupInRoot);
    if (repaired) {
        xml = repaired->text;
        d->windows1252Bytes_ = repaired->bytes;
    }
    // Parsed in place in a copy, as a file is: the same document and message.
    const pugi::xml_parse_result r = ParseCopy(d->doc_, xml.data(), xml.size(), "the text");
    if (!r)
        throw parseError(r, xml.data(), xml.size());
    if (markupInRoot)
        JoinSplitTexts(d->doc_.document_element());
    return d;
}

DocPtr Document::LoadFromFile(const QString& path)
{
    try {
        return LoadWhole(path);
    } catch (const std::bad_alloc&) {
        throw ETooLarge(path.toStdString(), QFileInfo(path).size());
    }
}

DocPtr Document::LoadWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ERunError(ERunError::Kind::Parse,
                        (f.exists() ? "The file cannot be read: " : "The system cannot find the file specified: ") +
                            path.toStdString() + "\nLine: 0\n");
    const qint64 size = f.size();
    // The text, its decoded copy and the document: one that cannot be held
    // is refused before a byte of it is read.
    if (!HoldableInMemory(static_cast<std::uint64_t>(std::max<qint64>(size, 0))))
        throw ETooLarge(path.toStdString(), size);
    DocPtr d = Create();
    TextBuffer text(static_cast<char*>(std::malloc(static_cast<size_t>(size > 0 ? size : 1))), &std::free);
    if (!text)
        throw ETooLarge(path.toStdString(), size);
    qint64 got = size > 0 ? f.read(text.get(), size) : 0;
    if (got != size)
        throw ERunError(ERunError::Kind::Parse, "The file cannot be read: " + path.toStdString() + "\nLine: 0\n");
    std::size_t length = static_cast<std::size_t>(size);
    TFileStamp stamp;
    stamp.size = size;
    stamp.modified = f.fileTime(QFileDevice::FileModificationTime);
    {
        TContentHash hash;
        hash.add(std::string_view(text.get(), length));
        stamp.hash = hash.value();
    }
    // Bytes that are not UTF-8 in a file read as UTF-8 are read as
    // Windows-1252, a single-byte file by its table, UTF-16 and UTF-32 by
    // their units: the text in UTF-8 parsed from then on (the declaration as
    // the file has it, for the document's save).
    bool markupInRoot = false;
    std::optional<TRepairedText> repaired = Decoded(std::string_view(text.get(), length), &markupInRoot);
    if (repaired) {
        text.reset();
        TextBuffer fixed(static_cast<char*>(std::malloc(repaired->text.size())), &std::free);
        if (!fixed)
            throw ETooLarge(path.toStdString(), size);
        std::memcpy(fixed.get(), repaired->text.data(), repaired->text.size());
        text = std::move(fixed);
        length = repaired->text.size();
        d->windows1252Bytes_ = repaired->bytes;
        repaired.reset();
    }
    // The document's names and values stay in the text, parsed in place:
    // without the blanks the parser skips, the text held is smaller.
    const size_t used = SqueezeBlanks(text.get(), length);
    if (used < length)
        if (char* smaller = static_cast<char*>(std::realloc(text.get(), used > 0 ? used : 1))) {
            (void)text.release();
            text.reset(smaller);
        }
    pugi::xml_parse_result r = d->doc_.load_buffer_inplace(text.get(), used, kParseOptions, pugi::encoding_utf8);
    if (r) {
        // Kept when the document is in it: text in another encoding may
        // have been parsed from the parser's own copy.
        const char* name = d->doc_.document_element().name();
        if (std::greater_equal<const char*>()(name, text.get()) && std::less<const char*>()(name, text.get() + used))
            d->text_ = std::move(text);
    } else if (r.status == pugi::status_out_of_memory) {
        throw ETooLarge(path.toStdString(), size);
    } else {
        // The message from the text with its blanks, as the file has them
        // (bytes that are not UTF-8 read as above). Parse in place destroys
        // the buffer: the file is read again.
        text.reset();
        f.seek(0);
        QByteArray raw = f.readAll();
        std::size_t foreign = 0;
        if (std::optional<TRepairedText> again = Decoded(std::string_view(raw.constData(), raw.size()))) {
            raw = QByteArray(again->text.data(), static_cast<qsizetype>(again->text.size()));
            foreign = again->bytes;
        }
        d = Create();
        d->windows1252Bytes_ = foreign;
        r = ParseCopy(d->doc_, raw.constData(), static_cast<size_t>(raw.size()), path.toStdString());
        if (!r)
            throw parseError(r, raw.constData(), static_cast<size_t>(raw.size()));
    }
    if (markupInRoot)
        JoinSplitTexts(d->doc_.document_element());
    d->filePath_ = path;
    d->sourceStamp_ = stamp;
    return d;
}

IXMLNode Document::DocumentElement()
{
    for (pugi::xml_node n = doc_.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && n != graveyard_)
            return IXMLNode(shared_from_this(), n);
    return IXMLNode();
}

namespace {
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};
} // namespace

namespace {

// The encoding the XML declaration names: Latin-1 when it says so, else
// UTF-8.
pugi::xml_encoding declaredEncoding(const pugi::xml_document& doc)
{
    pugi::xml_node decl = doc.first_child();
    if (decl.type() != pugi::node_declaration)
        return pugi::encoding_utf8;
    QString enc = QString::fromUtf8(decl.attribute("encoding").value()).trimmed().toLower();
    if (enc == QLatin1String("iso-8859-1") || enc == QLatin1String("latin1") || enc == QLatin1String("latin-1") ||
        enc == QLatin1String("iso8859-1"))
        return pugi::encoding_latin1;
    return pugi::encoding_utf8;
}

// Prints the document's nodes but the removed ones. Written in UTF-8, the
// declaration names UTF-8 (whatever the file read named).
void printDocument(const pugi::xml_document& doc, pugi::xml_node graveyard, pugi::xml_writer& w,
                   const std::function<bool()>& failed)
{
    const pugi::xml_encoding enc = declaredEncoding(doc);
    for (pugi::xml_node n = doc.first_child(); n && !failed(); n = n.next_sibling()) {
        if (n == graveyard)
            continue;
        const pugi::xml_attribute named = n.attribute("encoding");
        const TDeclaredCoding d = named ? DeclaredCoding(std::string("<?xml encoding=\"") + named.value() + "\"?>")
                                        : TDeclaredCoding();
        if (n.type() == pugi::node_declaration && enc == pugi::encoding_utf8 &&
            !(d.known && d.coding == TTextCoding::Utf8)) {
            pugi::xml_document copy;
            pugi::xml_node decl = copy.append_copy(n);
            decl.attribute("encoding").set_value("UTF-8");
            decl.print(w, "\t", pugi::format_default, enc);
            continue;
        }
        n.print(w, "\t", pugi::format_default, enc);
    }
}

} // namespace

std::string Document::SaveToString() const
{
    StringWriter w;
    printDocument(doc_, graveyard_, w, [] { return false; });
    return w.out;
}

void Document::SaveToFile(const QString& path) const
{
    // Written piece by piece as the printer produces it; every piece and
    // the final close are checked before the file replaces an earlier one.
    struct FileWriter : pugi::xml_writer {
        TCheckedFile& file;
        explicit FileWriter(TCheckedFile& f) : file(f) {}
        void write(const void* data, size_t size) override
        {
            file.write(static_cast<const char*>(data), static_cast<qint64>(size));
        }
    };
    TCheckedFile file(path);
    if (file.open()) {
        FileWriter w(file);
        printDocument(doc_, graveyard_, w, [&file] { return file.failed(); });
        file.commit();
    }
    file.throwIfFailed();
}

void Document::SetEncoding(const QString& encoding)
{
    pugi::xml_node first = doc_.first_child();
    if (!first || first.type() != pugi::node_declaration) {
        first = InsertChild(doc_, pugi::node_declaration, "xml", doc_.first_child());
        first.append_attribute("version") = "1.0";
    }
    pugi::xml_attribute enc = first.attribute("encoding");
    if (!enc)
        enc = first.insert_attribute_after("encoding", first.attribute("version"));
    if (!enc)
        enc = first.append_attribute("encoding");
    enc.set_value(encoding.toUtf8().constData());
}

// ---- item lists --------------------------------------------------------------

bool Document::IsItem(pugi::xml_node parent, pugi::xml_node child, const char* tag, ItemRule rule)
{
    if (rule == ItemRule::All)
        return true;
    if (child.type() != pugi::node_element)
        return false;
    std::string_view q = child.name();
    std::string_view t = tag;
    if (ns::PrefixOf(t).size())
        t = ns::LocalOf(t);
    if (ns::LocalOf(q) != t)
        return false;
    if (rule == ItemRule::Simple && ns::PrefixOf(q).empty() && ns::PrefixOf(parent.name()).empty())
        return true;
    return ns::SameNamespace(child, parent);
}

namespace {

// Text read into an element itself moves into a text child of its own
// before the element's children are listed or added to (the element's own
// text is left empty, so that it is written once).
void MaterializeText(pugi::xml_node parent)
{
    if (parent.type() != pugi::node_element || parent.first_child() || !*parent.value())
        return;
    const std::string text = parent.value();
    parent.append_child(pugi::node_pcdata).set_value(text.c_str());
    parent.text().set("");
}

} // namespace

const std::vector<pugi::xml_node>& Document::Items(pugi::xml_node parent, const char* tag, ItemRule rule)
{
    RequireChangesAllowed();
    MaterializeText(parent);
    auto& lists = caches_[parent.internal_object()];
    for (auto& c : lists)
        if (c.rule == rule && c.tag == tag)
            return c.items;
    ListCache c{tag, rule, {}};
    // The children are walked once per parent; later lists of the same
    // parent look at the local names' hashes before at the nodes, which lie
    // all over a large document.
    auto known = children_.find(parent.internal_object());
    if (known == children_.end()) {
        std::vector<ChildEntry> entries;
        for (pugi::xml_node ch = parent.first_child(); ch; ch = ch.next_sibling()) {
            if (ch == graveyard_)
                continue;
            entries.push_back({ch, ch.type() == pugi::node_element ? localHash(ch.name()) : kNoElement});
            if (IsItem(parent, ch, tag, rule))
                c.items.push_back(ch);
        }
        children_.emplace(parent.internal_object(), std::move(entries));
    } else {
        std::string_view t = tag;
        if (!ns::PrefixOf(t).empty())
            t = ns::LocalOf(t);
        const std::size_t want = localHash(t);
        for (const ChildEntry& e : known->second)
            if ((rule == ItemRule::All || e.hash == want) && IsItem(parent, e.node, tag, rule))
                c.items.push_back(e.node);
    }
    lists.push_back(std::move(c));
    return lists.back().items;
}

std::size_t Document::localHash(std::string_view qname)
{
    const std::size_t h = std::hash<std::string_view>()(ns::LocalOf(qname));
    return h == kNoElement ? h - 1 : h;
}

void Document::inserted(pugi::xml_node parent, pugi::xml_node child)
{
    children_.erase(parent.internal_object());
    auto it = caches_.find(parent.internal_object());
    if (it == caches_.end())
        return;
    auto& lists = it->second;
    const bool appended = !child.next_sibling();
    for (size_t i = 0; i < lists.size();) {
        ListCache& c = lists[i];
        if (!IsItem(parent, child, c.tag.c_str(), c.rule)) {
            ++i;
            continue;
        }
        if (appended) {
            c.items.push_back(child);
            ++i;
        } else {
            // Rebuilt on next use.
            lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}


pugi::xml_node Document::InsertChild(pugi::xml_node parent, pugi::xml_node_type type, std::string_view name,
                                     pugi::xml_node before)
{
    RequireChangesAllowed();
    MaterializeText(parent);
    if (!before && graveyard_ && parent == doc_)
        before = graveyard_;
    pugi::xml_node n = before ? parent.insert_child_before(type, before) : parent.append_child(type);
    if (!n)
        throw ERunError(ERunError::Kind::Other, "Cannot insert a node here");
    if (type == pugi::node_element || type == pugi::node_declaration || type == pugi::node_pi)
        n.set_name(std::string(name).c_str());
    inserted(parent, n);
    return n;
}

pugi::xml_node Document::InsertCopy(pugi::xml_node parent, pugi::xml_node source, pugi::xml_node before)
{
    RequireChangesAllowed();
    MaterializeText(parent);
    if (!before && graveyard_ && parent == doc_)
        before = graveyard_;
    pugi::xml_node n = before ? parent.insert_copy_before(source, before) : parent.append_copy(source);
    if (!n)
        throw ERunError(ERunError::Kind::Other, "Cannot insert a node here");
    inserted(parent, n);
    return n;
}

namespace {

// Position of node in items, searched from both ends (deletions run from
// the last item as often as from the first).
std::ptrdiff_t findItem(const std::vector<pugi::xml_node>& items, pugi::xml_node node)
{
    std::size_t i = 0, j = items.size();
    while (i < j) {
        if (items[i] == node)
            return static_cast<std::ptrdiff_t>(i);
        --j;
        if (items[j] == node)
            return static_cast<std::ptrdiff_t>(j);
        ++i;
    }
    return -1;
}

} // namespace

pugi::xml_node Document::graveyard()
{
    if (!graveyard_)
        graveyard_ = doc_.append_child("stemlyx-removed-nodes");
    return graveyard_;
}

void Document::RemoveChild(pugi::xml_node parent, pugi::xml_node child)
{
    RequireChangesAllowed();
    children_.erase(parent.internal_object());
    auto it = caches_.find(parent.internal_object());
    if (it != caches_.end())
        for (auto& c : it->second) {
            std::ptrdiff_t pos = findItem(c.items, child);
            if (pos >= 0)
                c.items.erase(c.items.begin() + pos);
        }
    // Removed nodes are kept out of the document, not freed, so that a view
    // still held of one stays valid.
    graveyard().append_move(child);
}

void Document::RemoveItems(pugi::xml_node parent, const std::vector<pugi::xml_node>& children)
{
    RequireChangesAllowed();
    caches_.erase(parent.internal_object());
    children_.erase(parent.internal_object());
    pugi::xml_node keep = graveyard();
    for (pugi::xml_node c : children)
        keep.append_move(c);
}

} // namespace stemlyx::xml

namespace stemlyx::xml {

IXMLNode BindRootElement(const DocPtr& doc, std::string_view rootTag)
{
    IXMLNode root = doc->DocumentElement();
    if (root.IsNull() || ns::LocalOf(root.DomNode().name()) != rootTag)
        throw ERunError::interfaceNotSupported();
    return root;
}

IXMLNode LoadRootElement(const QString& fileName, std::string_view rootTag)
{
    return BindRootElement(Document::LoadFromFile(fileName), rootTag);
}

} // namespace stemlyx::xml
