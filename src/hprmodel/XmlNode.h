#pragma once
// Typed views over an in-memory XML document (pugixml underneath).
//
// A view is a cheap handle: the shared document plus one DOM node (or one
// attribute). Views never cache values; every getter reads the document and
// every setter writes it. Looking a member up by name creates it when absent,
// so reading changes the document (in memory only).
//
// Item lists of a parent (children of one tag, or all child nodes) are built
// once and kept in step with every change made through the engine, so
// walking a list by index costs one scan of the parent in all.
#include "common/Errors.h"

#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace stemlyx::xml {

class Document;
using DocPtr = std::shared_ptr<Document>;

// Value types of simple members.
enum class VT { Text, Cardinal, Integer, Int64, UInt64, Boolean, Double };

// The element or attribute a view stands for. Null views come only from
// the non-creating lookups (FindNode, NextSibling past the end, ...).
class IXMLNode {
public:
    IXMLNode() = default;
    IXMLNode(DocPtr doc, pugi::xml_node node) : doc_(std::move(doc)), node_(node) {}
    IXMLNode(DocPtr doc, pugi::xml_node owner, pugi::xml_attribute attr)
        : doc_(std::move(doc)), node_(owner), attr_(attr) {}

    bool IsNull() const { return !node_; }
    explicit operator bool() const { return !IsNull(); }
    bool IsAttribute() const { return bool(attr_); }
    bool IsElement() const { return !attr_ && node_.type() == pugi::node_element; }
    bool operator==(const IXMLNode& o) const { return node_ == o.node_ && attr_ == o.attr_; }

    // Qualified name; "#text", "#cdata-section", "#comment" for those nodes.
    QString NodeName() const;
    QString LocalName() const;
    QString Prefix() const;
    QString NamespaceURI() const;

    // The text rule: an attribute's value, or the single text/CDATA child of
    // an element (created empty when the element has no children). Raises
    // "Element "%s" does not contain a single text node" otherwise.
    QString Text() const;
    void SetText(const QString& text) const;
    // The text; an empty text is the null value (invalid QVariant). Text and
    // comment nodes give their content.
    QVariant NodeValue() const;
    void SetNodeValue(const QString& value) const;
    // An element with exactly one child, a text or CDATA node.
    bool IsTextElement() const;
    bool HasChildNodes() const;

    // Children in document order, all node kinds.
    class NodeList ChildNodes() const;
    // First child element matching name in this element's namespace; a null
    // view when none (nothing is created).
    IXMLNode FindChild(std::string_view name) const;
    // As FindChild, but an absent element is created (appended, with this
    // element's prefix and namespace).
    IXMLNode ChildNode(std::string_view name) const;

    bool HasAttribute(std::string_view name) const;
    // Value of the attribute, null (invalid QVariant) when absent; creates
    // nothing.
    QVariant GetAttribute(std::string_view name) const;
    void SetAttribute(std::string_view name, const QString& value) const;
    // The attribute's view, created with an empty value when absent.
    IXMLNode AttributeNode(std::string_view name) const;
    int AttributeCount() const;
    // Raises "List index out of bounds (%d)".
    IXMLNode AttributeByIndex(int index) const;

    IXMLNode NextSibling() const;
    IXMLNode PreviousSibling() const;
    IXMLNode ParentNode() const;

    const DocPtr& OwnerDocument() const { return doc_; }
    pugi::xml_node DomNode() const { return node_; }
    pugi::xml_attribute DomAttribute() const { return attr_; }

protected:
    // Accessor bodies of the typed views.
    template <VT V> auto ReadAttr(const char* name) const;
    template <VT V, class T> void WriteAttr(const char* name, const T& value) const;
    template <VT V> auto ReadElem(const char* name) const;
    template <VT V, class T> void WriteElem(const char* name, const T& value) const;
    template <class Child> Child ReadChild(const char* name) const
    {
        return Child(IXMLNode(doc_, childNodeElement(name)));
    }

    pugi::xml_node childNodeElement(std::string_view name) const;
    pugi::xml_attribute attributeCreate(std::string_view name) const;
    void requireElement() const;

    DocPtr doc_;
    mutable pugi::xml_node node_;
    mutable pugi::xml_attribute attr_;

    friend class Document;
    friend class NodeList;
    friend class NodeCollection;
};

// The child nodes of one node, all kinds, in document order.
class NodeList {
public:
    NodeList(DocPtr doc, pugi::xml_node parent) : doc_(std::move(doc)), parent_(parent) {}
    int Count() const;
    // Raises "List index out of bounds (%d)".
    IXMLNode Get(int index) const;
    IXMLNode operator[](int index) const { return Get(index); }
    // First child element of that name; created when absent.
    IXMLNode operator[](std::string_view name) const;
    // First child element of that name, or a null view.
    IXMLNode FindNode(std::string_view name) const;
    IXMLNode First() const;
    IXMLNode Last() const;
    // Position of the first child element of that name, -1 when none.
    int IndexOf(std::string_view name) const;
    // Inserts a copy of node (from any document) at index (-1: at the end).
    IXMLNode Insert(int index, const IXMLNode& node) const;
    IXMLNode Add(const IXMLNode& node) const { return Insert(-1, node); }
    void Delete(int index) const;

private:
    DocPtr doc_;
    pugi::xml_node parent_;
};

// While one is alive on a thread, the views on that thread change no
// document: a lookup that would create an element or attribute, the text
// node of an empty element, a new item list or any setter raises
// EChangeRefused instead. Several threads may then read one document at
// once, provided no thread changes it meanwhile.
class TReadOnlyViews {
public:
    TReadOnlyViews();
    ~TReadOnlyViews();
    TReadOnlyViews(const TReadOnlyViews&) = delete;
    TReadOnlyViews& operator=(const TReadOnlyViews&) = delete;
};
class EChangeRefused : public std::exception {
public:
    const char* what() const noexcept override { return "Document change refused on a read-only thread"; }
};
// Raises EChangeRefused while a TReadOnlyViews is alive on this thread.
void RequireChangesAllowed();

// The path ("HarvestedProduction/Machine/Stem[2]/Log/@logKey") of the element
// or attribute whose value this thread read (or sought, when absent) last
// through a view; empty after ForgetLastRead. Names the value that a
// conversion refused.
QString LastReadPath();
void ForgetLastRead() noexcept;
// The element or attribute `name` sought under `parent` was absent: the path
// names it (a null parent leaves the record as it is).
void NoteMissing(const IXMLNode& parent, std::string_view name);
// Whether the path names a value that was absent.
bool LastReadMissing() noexcept;

// Conversions of node values, shared by every schema.
namespace conv {
std::uint32_t ToCardinal(const QVariant& v);
std::int32_t ToInteger(const QVariant& v);
std::int64_t ToInt64(const QVariant& v);
std::uint64_t ToUInt64(const QVariant& v);
bool ToBoolean(const QVariant& v);
double ToDouble(const QString& text);
// A null value fails ("Null" into "OleStr").
QString ToTextStrict(const QVariant& v);

std::string FromCardinal(std::uint32_t v);
std::string FromInteger(std::int32_t v);
std::string FromInt64(std::int64_t v);
std::string FromUInt64(std::uint64_t v);
std::string FromBoolean(bool v);
std::string FromDouble(double v);
} // namespace conv

template <VT V> struct ValueTraits;
template <> struct ValueTraits<VT::Text> {
    using type = QString;
    static QString read(const IXMLNode& n) { return n.Text(); }
    static void write(const IXMLNode& n, const QString& v) { n.SetText(v); }
};
#define STEMLYX_XML_VALUE_TRAITS(Kind, Type, From, To)                                       \
    template <> struct ValueTraits<VT::Kind> {                                               \
        using type = Type;                                                                   \
        static Type read(const IXMLNode& n) { return conv::To(n.NodeValue()); }              \
        static void write(const IXMLNode& n, Type v)                                         \
        {                                                                                    \
            n.SetText(QString::fromLatin1(conv::From(v)));                                   \
        }                                                                                    \
    };
STEMLYX_XML_VALUE_TRAITS(Cardinal, std::uint32_t, FromCardinal, ToCardinal)
STEMLYX_XML_VALUE_TRAITS(Integer, std::int32_t, FromInteger, ToInteger)
STEMLYX_XML_VALUE_TRAITS(Int64, std::int64_t, FromInt64, ToInt64)
STEMLYX_XML_VALUE_TRAITS(UInt64, std::uint64_t, FromUInt64, ToUInt64)
STEMLYX_XML_VALUE_TRAITS(Boolean, bool, FromBoolean, ToBoolean)
#undef STEMLYX_XML_VALUE_TRAITS
template <> struct ValueTraits<VT::Double> {
    using type = double;
    static double read(const IXMLNode& n) { return conv::ToDouble(n.Text()); }
    static void write(const IXMLNode& n, double v) { n.SetText(QString::fromLatin1(conv::FromDouble(v))); }
};

template <VT V> auto IXMLNode::ReadAttr(const char* name) const
{
    requireElement();
    return ValueTraits<V>::read(IXMLNode(doc_, node_, attributeCreate(name)));
}

template <VT V, class T> void IXMLNode::WriteAttr(const char* name, const T& value) const
{
    requireElement();
    ValueTraits<V>::write(IXMLNode(doc_, node_, attributeCreate(name)), value);
}

template <VT V> auto IXMLNode::ReadElem(const char* name) const
{
    return ValueTraits<V>::read(IXMLNode(doc_, childNodeElement(name)));
}

template <VT V, class T> void IXMLNode::WriteElem(const char* name, const T& value) const
{
    ValueTraits<V>::write(IXMLNode(doc_, childNodeElement(name)), value);
}

} // namespace stemlyx::xml
