#pragma once
// Lists of repeated children: hosted lists (the children of one tag under a
// parent view), collection types (an element whose items are its children
// of one tag) and lists of simple values.
#include "hprmodel/XmlDocument.h"
#include "hprmodel/XmlNode.h"

namespace stemlyx::xml {

class NodeCollection : public IXMLNode {
public:
    NodeCollection() = default;
    NodeCollection(const IXMLNode& host, const char* itemTag, ItemRule rule)
        : IXMLNode(host), tag_(itemTag), rule_(rule) {}

    int Count() const;
    // The item as a plain node; raises "List index out of bounds (%d)".
    IXMLNode Nodes(int index) const;
    void Clear() const;
    void Delete(int index) const;
    // Removes the item's element; returns the index it had, -1 when the node
    // is no item of this list.
    int Remove(const IXMLNode& item) const;
    const char* ItemTag() const { return tag_; }

protected:
    pugi::xml_node itemAt(int index) const;
    // New item element inserted before child node `index`, counting every
    // child node (the count itself, or -1 where the schema allows it,
    // appends); raises the list-index error and leaves the document
    // unchanged when index is out of range.
    pugi::xml_node insertItem(int index) const;
    pugi::xml_node appendItem() const;

    const char* tag_ = "";
    ItemRule rule_ = ItemRule::Typed;
};

// Hosted list of typed items.
template <class Item> class NodeListOf : public NodeCollection {
public:
    NodeListOf() = default;
    NodeListOf(const IXMLNode& host, const char* itemTag) : NodeCollection(host, itemTag, ItemRule::Typed) {}
    Item Add() const { return Item(IXMLNode(doc_, appendItem())); }
    Item Insert(int index) const { return Item(IXMLNode(doc_, insertItem(index))); }
    Item Get_Item(int index) const { return Item(IXMLNode(doc_, itemAt(index))); }
    Item operator[](int index) const { return Get_Item(index); }
};

// How a text list reads an empty item.
enum class NullText { Fails, Empty };

// Hosted list of simple values; items are untyped nodes.
template <VT V, NullText N = NullText::Fails> class ValueList : public NodeCollection {
public:
    using value_type = typename ValueTraits<V>::type;
    ValueList() = default;
    ValueList(const IXMLNode& host, const char* itemTag) : NodeCollection(host, itemTag, ItemRule::Simple) {}
    IXMLNode Add(const value_type& v) const { return put(appendItem(), v); }
    IXMLNode Insert(int index, const value_type& v) const { return put(insertItem(index), v); }
    value_type Get_Item(int index) const
    {
        IXMLNode item(doc_, itemAt(index));
        if constexpr (V == VT::Text) {
            QVariant value = item.NodeValue();
            if constexpr (N == NullText::Fails)
                return conv::ToTextStrict(value);
            else
                return value.isValid() ? value.toString() : QString();
        } else {
            return ValueTraits<V>::read(item);
        }
    }
    value_type operator[](int index) const { return Get_Item(index); }

private:
    IXMLNode put(pugi::xml_node n, const value_type& v) const
    {
        IXMLNode item(doc_, n);
        ValueTraits<V>::write(item, v);
        return item;
    }
};

// Base of the collection types: the view's own element is the list.
template <class Item> class CollectionOf : public NodeCollection {
public:
    CollectionOf() = default;
    CollectionOf(const IXMLNode& self, const char* itemTag) : NodeCollection(self, itemTag, ItemRule::Typed) {}
    Item Add() const { return Item(IXMLNode(doc_, appendItem())); }
    Item Insert(int index) const { return Item(IXMLNode(doc_, insertItem(index))); }
    Item Get_Item(int index) const { return Item(IXMLNode(doc_, itemAt(index))); }
    Item operator[](int index) const { return Get_Item(index); }
};

} // namespace stemlyx::xml
