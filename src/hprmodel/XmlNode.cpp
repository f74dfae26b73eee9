/*
 * Views over pugixml nodes and attributes, giving names, text, child lists and navigation, with
 * the conversions that turn their text into numbers and back. A view pairs the document with a
 * node; for an attribute, the node is the owning element, so the attribute handle is tested first.
 * Children are inserted and removed through the document, which keeps its item lists in step. Text
 * and GetAttribute note per thread what they touched, so that after a failed conversion
 * LastReadPath can still say where the value stood. SetText, SetAttribute and the adding of an
 * attribute are refused while a TReadOnlyViews exists on the thread.
 */
#include "hprmodel/XmlNode.h"

#include "common/Numbers.h"
#include "hprmodel/XmlCollection.h"
#include "hprmodel/XmlDocument.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace stemlyx::xml {

namespace {

// The source type named in errors about a value that is present but does not convert; an absent
// value is named "Null" instead.
const char* kStringType = "UnicodeString";

bool isTextChild(pugi::xml_node n)
{
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

std::string qname(pugi::xml_node n)
{
    return n.name();
}

bool nameMatchesAttr(const char* attrName, std::string_view name)
{
    // The prefix is ignored but its namespace is not looked up: "type" finds "xsi:type" as well as
    // "type", and callers take the first hit in document order.
    std::string_view a = attrName;
    return a == name || ns::LocalOf(a) == name;
}

} // namespace

// ---- names -------------------------------------------------------------------

QString IXMLNode::NodeName() const
{
    if (attr_)
        return QString::fromUtf8(attr_.name());
    // pugixml gives these kinds an empty name, so the DOM's fixed names stand in; elements and
    // processing instructions have names of their own.
    switch (node_.type()) {
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_comment: return QStringLiteral("#comment");
    case pugi::node_document: return QStringLiteral("#document");
    default: return QString::fromUtf8(node_.name());
    }
}

QString IXMLNode::LocalName() const
{
    if (attr_)
        return QString::fromUtf8(ns::LocalOf(attr_.name()).data(), static_cast<int>(ns::LocalOf(attr_.name()).size()));
    // The fixed names such as "#text" hold no prefix to cut off.
    if (node_.type() != pugi::node_element)
        return NodeName();
    auto l = ns::LocalOf(node_.name());
    return QString::fromUtf8(l.data(), static_cast<int>(l.size()));
}

QString IXMLNode::Prefix() const
{
    auto p = ns::PrefixOf(attr_ ? attr_.name() : node_.name());
    return QString::fromUtf8(p.data(), static_cast<int>(p.size()));
}

QString IXMLNode::NamespaceURI() const
{
    // An attribute reports no namespace, even when its name has a prefix.
    if (attr_ || node_.type() != pugi::node_element)
        return QString();
    return QString::fromStdString(ns::UriOf(node_));
}

// ---- text ----------------------------------------------------------------------

namespace {

// The value read last on this thread, for messages about a value that does
// not convert.
thread_local pugi::xml_node lastReadNode;
// When set, lastReadNode is the element that owns it. Both are bare handles that keep no document
// alive, so LastReadPath may be called only while that document exists or after ForgetLastRead.
thread_local pugi::xml_attribute lastReadAttr;
// Set when the value sought was absent: its name under lastReadNode ("@name"
// for an attribute).
thread_local std::string lastMissing;

} // namespace

namespace {
// A depth and not a flag, so that the end of an inner guard does not lift an outer one. It counts
// for its own thread only.
thread_local int readOnlyDepth = 0;
} // namespace

TReadOnlyViews::TReadOnlyViews() { ++readOnlyDepth; }
TReadOnlyViews::~TReadOnlyViews() { --readOnlyDepth; }

void RequireChangesAllowed()
{
    // Callers run this before they touch the DOM, so a refused change leaves the document as it
    // was.
    if (readOnlyDepth > 0)
        throw EChangeRefused();
}

void ForgetLastRead() noexcept
{
    lastReadNode = pugi::xml_node();
    lastReadAttr = pugi::xml_attribute();
    lastMissing.clear();
}

void NoteMissing(const IXMLNode& parent, std::string_view name)
{
    // A lookup that already failed higher up has left its note, and overwriting it would lose the
    // place where the path really broke off.
    if (!parent)
        return; // the parent's own absence is the one noted
    lastReadNode = parent.DomNode();
    lastReadAttr = pugi::xml_attribute();
    lastMissing.assign(name);
}

bool LastReadMissing() noexcept
{
    // A missing name means something only together with the node it was sought under.
    return lastReadNode && !lastMissing.empty();
}

QString LastReadPath()
{
    if (!lastReadNode)
        return QString();
    QStringList parts;
    // Walks from the node up to the root and prepends each part, giving for example
    // "plan/item[2]/@id". A text node adds no part, so its path is that of the element around it.
    for (pugi::xml_node n = lastReadNode; n && n.type() != pugi::node_document; n = n.parent()) {
        if (n.type() != pugi::node_element)
            continue;
        const std::string_view local = ns::LocalOf(n.name());
        QString part = QString::fromUtf8(local.data(), static_cast<qsizetype>(local.size()));
        // A position among siblings of the same name, where there are several.
        int index = 0, count = 0;
        if (pugi::xml_node p = n.parent(); p && p.type() != pugi::node_document) {
            // Counts by qualified name although the path shows the local one. With three siblings
            // of one name and the second being read, count ends at 3 and index at 2, which gives
            // "[2]"; a single one gets no number.
            for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element && std::strcmp(c.name(), n.name()) == 0) {
                    ++count;
                    if (c == n)
                        index = count;
                }
        }
        if (count > 1)
            part += QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        parts.prepend(part);
    }
    QString path = parts.join(QLatin1Char('/'));
    // The attribute name gets its "/@" here, whereas a missing attribute was already noted with
    // the "@" in its name.
    if (lastReadAttr)
        path += QStringLiteral("/@") + QString::fromUtf8(lastReadAttr.name());
    else if (!lastMissing.empty())
        path += QLatin1Char('/') + QString::fromUtf8(lastMissing.data(), static_cast<qsizetype>(lastMissing.size()));
    return path;
}

QString IXMLNode::Text() const
{
    // Noted before the checks below, so that an element refused for its content can be located
    // too.
    lastReadNode = node_;
    lastReadAttr = attr_;
    lastMissing.clear();
    if (attr_)
        return QString::fromUtf8(attr_.value());
    // Text, comments and the like carry their value themselves.
    if (node_.type() != pugi::node_element)
        return QString::fromUtf8(node_.value());
    pugi::xml_node first = node_.first_child();
    if (!first) {
        // pugixml can keep an element's text in the element instead of in a child node, depending
        // on the parse options.
        if (*node_.value())
            return QString::fromUtf8(node_.value()); // text read into the element itself
        // Reading an empty element gives it an empty text node, so its child count goes from 0 to
        // 1. The insertion goes through the document because the list of all children must show
        // it.
        doc_->InsertChild(node_, pugi::node_pcdata, {}, pugi::xml_node());
        return QString();
    }
    // Mixed content, several text nodes or a lone comment or element have no single text to
    // return.
    if (first.next_sibling() || !isTextChild(first))
        throw ERunError::notSingleTextNode(qname(node_));
    return QString::fromUtf8(first.value());
}

void IXMLNode::SetText(const QString& text) const
{
    RequireChangesAllowed();
    const QByteArray utf8 = text.toUtf8();
    if (attr_) {
        attr_.set_value(utf8.constData());
        return;
    }
    if (node_.type() != pugi::node_element) {
        node_.set_value(utf8.constData());
        return;
    }
    pugi::xml_node first = node_.first_child();
    if (!first && *node_.value()) {
        // set_value does nothing on an element, while text() finds the value held in it. No child
        // is created, so the item lists stay valid.
        node_.text().set(utf8.constData());
        return;
    }
    // The content is checked before anything is written, so an element with child elements is
    // never overwritten by text.
    if (!first)
        first = doc_->InsertChild(node_, pugi::node_pcdata, {}, pugi::xml_node());
    else if (first.next_sibling() || !isTextChild(first))
        throw ERunError::notSingleTextNode(qname(node_));
    first.set_value(utf8.constData());
}

QVariant IXMLNode::NodeValue() const
{
    QString t = Text();
    // Empty text becomes an invalid variant, which the variant conversions below report as "Null"
    // and not as malformed text.
    if (t.isEmpty())
        return QVariant();
    return QVariant(t);
}

void IXMLNode::SetNodeValue(const QString& value) const
{
    SetText(value);
}

bool IXMLNode::IsTextElement() const
{
    if (attr_ || node_.type() != pugi::node_element)
        return false;
    pugi::xml_node first = node_.first_child();
    // Unlike Text, this neither adds a node nor throws. An empty element gives false here, but
    // true once Text has given it an empty text node.
    if (!first)
        return *node_.value() != 0;
    return !first.next_sibling() && isTextChild(first);
}

bool IXMLNode::HasChildNodes() const
{
    // Text held in the element itself counts, although First and Last find no node for it.
    return !attr_ && (node_.first_child() || (node_.type() == pugi::node_element && *node_.value()));
}

// ---- children --------------------------------------------------------------------

NodeList IXMLNode::ChildNodes() const
{
    // An attribute view yields a list without a parent, which counts 0 and raises an index error
    // on Get.
    return NodeList(doc_, attr_ ? pugi::xml_node() : node_);
}

void IXMLNode::requireElement() const
{
    if (!node_ || attr_ || node_.type() != pugi::node_element)
        throw ERunError::interfaceNotSupported();
}

IXMLNode IXMLNode::FindChild(std::string_view name) const
{
    if (!node_ || attr_)
        return IXMLNode();
    // A pure lookup: a missing child gives a null view and is not created, in contrast to
    // ChildNode.
    for (pugi::xml_node ch = node_.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && ns::Matches(ch, name, node_))
            return IXMLNode(doc_, ch);
    return IXMLNode();
}

// Finds the first matching child element or appends a new one, so a mere access through ChildNode
// or NodeList's operator[] can change the document.
pugi::xml_node IXMLNode::childNodeElement(std::string_view name) const
{
    requireElement();
    for (pugi::xml_node ch = node_.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && ns::Matches(ch, name, node_))
            return ch;
    // A new child takes its parent's prefix to land in the same namespace: "item" under "p:plan"
    // becomes "p:item".
    std::string q;
    auto prefix = ns::PrefixOf(node_.name());
    if (!prefix.empty()) {
        q.assign(prefix);
        q += ':';
    }
    q += name;
    return doc_->InsertChild(node_, pugi::node_element, q, pugi::xml_node());
}

IXMLNode IXMLNode::ChildNode(std::string_view name) const
{
    return IXMLNode(doc_, childNodeElement(name));
}

// ---- attributes ------------------------------------------------------------------

bool IXMLNode::HasAttribute(std::string_view name) const
{
    if (attr_ || !node_)
        return false;
    for (pugi::xml_attribute a : node_.attributes())
        if (nameMatchesAttr(a.name(), name))
            return true;
    return false;
}

QVariant IXMLNode::GetAttribute(std::string_view name) const
{
    // Leaves the last-read note untouched, since there is no element to name.
    if (attr_ || !node_)
        return QVariant();
    lastReadNode = node_;
    lastReadAttr = pugi::xml_attribute();
    lastMissing.clear();
    for (pugi::xml_attribute a : node_.attributes())
        if (nameMatchesAttr(a.name(), name)) {
            lastReadAttr = a;
            return QVariant(QString::fromUtf8(a.value()));
        }
    // The "@" makes LastReadPath show an attribute. Absence returns an invalid variant, while an
    // attribute that is present but empty returns a valid empty string.
    lastMissing = '@';
    lastMissing.append(name);
    return QVariant();
}

pugi::xml_attribute IXMLNode::attributeCreate(std::string_view name) const
{
    for (pugi::xml_attribute a : node_.attributes())
        if (nameMatchesAttr(a.name(), name))
            return a;
    // Checked only when an attribute has to be added, so that AttributeNode can still return an
    // existing one under a read-only guard.
    RequireChangesAllowed();
    // The view need not end in a zero byte, which pugixml expects, hence the copy.
    return node_.append_attribute(std::string(name).c_str());
}

void IXMLNode::SetAttribute(std::string_view name, const QString& value) const
{
    RequireChangesAllowed();
    requireElement();
    attributeCreate(name).set_value(value.toUtf8().constData());
}

IXMLNode IXMLNode::AttributeNode(std::string_view name) const
{
    requireElement();
    // An absent attribute is added with an empty value, so use HasAttribute or GetAttribute merely
    // to look.
    return IXMLNode(doc_, node_, attributeCreate(name));
}

int IXMLNode::AttributeCount() const
{
    if (attr_ || !node_)
        return 0;
    int n = 0;
    for (auto it = node_.attributes_begin(); it != node_.attributes_end(); ++it)
        ++n;
    return n;
}

IXMLNode IXMLNode::AttributeByIndex(int index) const
{
    if (!attr_ && node_ && index >= 0) {
        int i = 0;
        // Attributes form a linked list, so each call walks from the first one.
        for (pugi::xml_attribute a : node_.attributes())
            if (i++ == index)
                return IXMLNode(doc_, node_, a);
    }
    throw ERunError::listIndex(index);
}

// ---- navigation ------------------------------------------------------------------

IXMLNode IXMLNode::NextSibling() const
{
    if (attr_ || !node_)
        return IXMLNode();
    pugi::xml_node n = node_.next_sibling();
    return n ? IXMLNode(doc_, n) : IXMLNode();
}

IXMLNode IXMLNode::PreviousSibling() const
{
    if (attr_ || !node_)
        return IXMLNode();
    pugi::xml_node n = node_.previous_sibling();
    return n ? IXMLNode(doc_, n) : IXMLNode();
}

IXMLNode IXMLNode::ParentNode() const
{
    if (!node_)
        return IXMLNode();
    // The parent of an attribute view is its owning element, which node_ already holds.
    if (attr_)
        return IXMLNode(doc_, node_);
    pugi::xml_node p = node_.parent();
    return p ? IXMLNode(doc_, p) : IXMLNode();
}

// ---- child-node list -------------------------------------------------------------

int NodeList::Count() const
{
    if (!parent_)
        return 0;
    // Uses the document's cached list, so that loops over Count and Get need not walk the siblings
    // at each step.
    return static_cast<int>(doc_->Items(parent_, "", ItemRule::All).size());
}

IXMLNode NodeList::Get(int index) const
{
    if (parent_) {
        const auto& all = doc_->Items(parent_, "", ItemRule::All);
        if (index >= 0 && static_cast<size_t>(index) < all.size())
            return IXMLNode(doc_, all[static_cast<size_t>(index)]);
    }
    throw ERunError::listIndex(index);
}

IXMLNode NodeList::operator[](std::string_view name) const
{
    // Creates the child when it is missing, and raises when the list has no parent; FindNode
    // returns a null view in both cases.
    return IXMLNode(doc_, parent_).ChildNode(name);
}

IXMLNode NodeList::FindNode(std::string_view name) const
{
    return IXMLNode(doc_, parent_).FindChild(name);
}

IXMLNode NodeList::First() const
{
    pugi::xml_node n = parent_ ? parent_.first_child() : pugi::xml_node();
    return n ? IXMLNode(doc_, n) : IXMLNode();
}

IXMLNode NodeList::Last() const
{
    pugi::xml_node n = parent_ ? parent_.last_child() : pugi::xml_node();
    return n ? IXMLNode(doc_, n) : IXMLNode();
}

int NodeList::IndexOf(std::string_view name) const
{
    // Counts text and comments too, so the result fits Get and Delete. With a text node, <a> and
    // <b>, the index of "b" is 2.
    int i = 0;
    for (pugi::xml_node ch = parent_ ? parent_.first_child() : pugi::xml_node(); ch; ch = ch.next_sibling(), ++i)
        if (ch.type() == pugi::node_element && ns::Matches(ch, name, parent_))
            return i;
    return -1;
}

IXMLNode NodeList::Insert(int index, const IXMLNode& node) const
{
    if (!parent_ || node.IsNull() || node.IsAttribute())
        throw ERunError::listIndex(index);
    // Stays null for index -1 and for an index equal to the count, and both append. The node is
    // taken out of the list before the insertion, which may change that list.
    pugi::xml_node before;
    if (index != -1) {
        const auto& all = doc_->Items(parent_, "", ItemRule::All);
        if (index < 0 || static_cast<size_t>(index) > all.size())
            throw ERunError::listIndex(index);
        if (static_cast<size_t>(index) < all.size())
            before = all[static_cast<size_t>(index)];
    }
    // The parent receives a copy, so further changes to the inserted node must go through the
    // returned view.
    return IXMLNode(doc_, doc_->InsertCopy(parent_, node.DomNode(), before));
}

void NodeList::Delete(int index) const
{
    // Get raises for an index out of range, -1 included, before anything is removed.
    IXMLNode n = Get(index);
    doc_->RemoveChild(parent_, n.DomNode());
}

// ---- conversions -----------------------------------------------------------------

namespace conv {

namespace {

// Integer text exactly, else a general number rounded halves to even.
// Returns false when the text is no number; sets overflow when the number
// does not fit into 64 bits.
bool toInt64(const QString& text, std::int64_t& out, bool& overflow)
{
    overflow = false;
    // Tried first because a double holds only 53 bits exactly: 9007199254740993 would lose its
    // last digit on the way through it.
    if (auto v = TryStrToInt64(text)) {
        out = *v;
        return true;
    }
    auto d = TryStrToFloat(text);
    if (!d)
        return false;
    // The bounds are 2^63 as a double. They must be tested before the cast, which is undefined
    // outside the range. NaN and infinities count as overflow; out is then not set, so callers
    // look at overflow first.
    if (!std::isfinite(*d) || *d >= 9.2233720368547758e18 || *d <= -9.2233720368547758e18) {
        overflow = true;
        return true;
    }
    // In the default rounding mode "2.5" gives 2 and "3.5" gives 4.
    out = static_cast<std::int64_t>(std::nearbyint(*d));
    return true;
}

// Shared by the integer conversions; target only names the wanted type in the error messages.
std::int64_t int64Or(const QVariant& v, const char* target)
{
    if (!v.isValid())
        throw ERunError::variantConvert("Null", target);
    std::int64_t out = 0;
    bool overflow = false;
    if (!toInt64(v.toString(), out, overflow))
        throw ERunError::variantConvert(kStringType, target);
    if (overflow)
        throw ERunError::variantOverflow(kStringType, target);
    return out;
}

// Rough decimal exponent of an unsigned number text (digits, point,
// exponent), to tell overflow from underflow.
long decimalMagnitude(const std::string& body)
{
    size_t epos = body.find_first_of("eE");
    std::string mant = body.substr(0, epos);
    long exp = 0;
    if (epos != std::string::npos) {
        auto e = TryStrToInt64(body.substr(epos + 1));
        // The clamp keeps the sums below within the range of long.
        exp = e ? static_cast<long>(std::clamp<std::int64_t>(*e, -100000, 100000)) : 0;
    }
    size_t point = mant.find('.');
    std::string intPart = mant.substr(0, point);
    size_t nz = intPart.find_first_not_of('0');
    // Digits before the point, without leading zeros, plus the exponent: "12.5e3" gives 2 + 3 = 5.
    if (nz != std::string::npos)
        return static_cast<long>(intPart.size() - nz) + exp;
    std::string frac = point == std::string::npos ? std::string() : mant.substr(point + 1);
    size_t fz = frac.find_first_not_of('0');
    // Below one, the zeros after the point count downwards: "0.004" gives -2. A mantissa of zeros
    // alone gives the lowest value, so it never looks like an overflow.
    return fz == std::string::npos ? -100000 : exp - static_cast<long>(fz);
}

} // namespace

std::uint32_t ToCardinal(const QVariant& v)
{
    // Keeps the low 32 bits without a range error: "-1" gives 4294967295 and "4294967296" gives 0.
    // Only a number beyond 64 bits raises.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(int64Or(v, "Int64")) & 0xFFFFFFFFu);
}

std::int32_t ToInteger(const QVariant& v)
{
    std::int64_t x = int64Or(v, "Integer");
    // Here the range is enforced: "2147483648" raises an overflow.
    if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max())
        throw ERunError::variantOverflow(kStringType, "Integer");
    return static_cast<std::int32_t>(x);
}

std::int64_t ToInt64(const QVariant& v)
{
    return int64Or(v, "Int64");
}

std::uint64_t ToUInt64(const QVariant& v)
{
    if (!v.isValid())
        throw ERunError::variantConvert("Null", "UInt64");
    const std::string s = v.toString().trimmed().toStdString();
    std::string_view t = s;
    // std::from_chars accepts no plus sign.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (!t.empty() && t.front() != '-') {
        std::uint64_t out = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), out, 10);
        // The whole text must be used up, so "1.5" fails here, whereas ToInt64 rounds it.
        if (r.ptr == t.data() + t.size() && r.ec == std::errc())
            return out;
        if (r.ec == std::errc::result_out_of_range)
            throw ERunError::variantOverflow(kStringType, "UInt64");
        throw ERunError::variantConvert(kStringType, "UInt64");
    }
    // Negative integers wrap around: "-1" gives 18446744073709551615.
    if (auto x = TryStrToInt64(s))
        return static_cast<std::uint64_t>(*x);
    // A negative number that is no 64-bit integer is reported as an overflow, not as a failed
    // conversion.
    if (TryStrToFloat(s))
        throw ERunError::variantOverflow(kStringType, "UInt64");
    throw ERunError::variantConvert(kStringType, "UInt64");
}

bool ToBoolean(const QVariant& v)
{
    if (!v.isValid())
        throw ERunError::variantConvert("Null", "Boolean");
    const QString t = v.toString();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count by being non-zero, so "0.5" is true and "0" is false.
    if (auto d = TryStrToFloat(t.toStdString()))
        return *d != 0;
    throw ERunError::variantConvert(kStringType, "Boolean");
}

double ToDouble(const QString& text)
{
    const std::string s = text.toStdString();
    size_t b = 0, e = s.size();
    // Only spaces are trimmed; a tab or line break makes the text invalid.
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    // Blank text reads as zero, unlike in the variant conversions, where an absent value raises.
    if (b == e)
        return 0.0;
    std::string_view t(s.data() + b, e - b);
    auto word = QString::fromStdString(std::string(t)).toUpper();
    if (word == QLatin1String("NAN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (word == QLatin1String("INF") || word == QLatin1String("+INF"))
        return std::numeric_limits<double>::infinity();
    if (word == QLatin1String("-INF"))
        return -std::numeric_limits<double>::infinity();
    // sign? digits [. digits] [(e|E) sign? digits]
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        neg = t[i++] == '-';
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // alone does not.
    size_t start = i, digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    bool ok = digits > 0;
    if (ok && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t ed = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++ed;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        ok = ed > 0;
    }
    if (!ok || i != t.size())
        throw ERunError::invalidFloat(s);
    // The sign is left out and applied at the end, since std::from_chars takes no plus.
    std::string body(t.substr(start));
    double out = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), out, std::chars_format::general);
    // The same error code covers both ends of the range. "1e400" has magnitude 401 and raises;
    // "1e-400" has -399 and becomes zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large fails.
        if (decimalMagnitude(body) > 0)
            throw ERunError::invalidFloat(s);
        out = 0.0;
    } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
        throw ERunError::invalidFloat(s);
    }
    return neg ? -out : out;
}

QString ToTextStrict(const QVariant& v)
{
    // Only an absent value raises. An empty attribute read by GetAttribute passes as empty text,
    // but empty text read through NodeValue arrives as absent.
    if (!v.isValid())
        throw ERunError::variantConvert("Null", "OleStr");
    return v.toString();
}

std::string FromCardinal(std::uint32_t v) { return std::to_string(v); }
std::string FromInteger(std::int32_t v) { return std::to_string(v); }
std::string FromInt64(std::int64_t v) { return std::to_string(v); }
std::string FromUInt64(std::uint64_t v) { return std::to_string(v); }
// Written in lower case, although ToBoolean reads either word in any case.
std::string FromBoolean(bool v) { return v ? "true" : "false"; }
std::string FromDouble(double v) { return FloatToStrA(v); }

} // namespace conv

} // namespace stemlyx::xml
