/*
 * Counts, finds, inserts and removes the children that make up a list under one element. Reading
 * and removing go through the item list that the document caches per parent, tag and rule, while
 * insertion positions count every child node. Changes go through the document so that its caches
 * stay in step.
 */
#include "hprmodel/XmlCollection.h"

namespace stemlyx::xml {

int NodeCollection::Count() const
{
    if (!node_)
        return 0;
    return static_cast<int>(doc_->Items(node_, tag_, rule_).size());
}

pugi::xml_node NodeCollection::itemAt(int index) const
{
    if (node_ && index >= 0) {
        const auto& items = doc_->Items(node_, tag_, rule_);
        if (static_cast<size_t>(index) < items.size())
            return items[static_cast<size_t>(index)];
    }
    // Reached for a null list, a negative index and one past the last item.
    throw ERunError::listIndex(index);
}

IXMLNode NodeCollection::Nodes(int index) const
{
    return IXMLNode(doc_, itemAt(index));
}

pugi::xml_node NodeCollection::appendItem() const
{
    requireElement();
    // With two comments and three items the index is 5, the end of the children.
    return insertItem(static_cast<int>(doc_->Items(node_, "", ItemRule::All).size()));
}

pugi::xml_node NodeCollection::insertItem(int index) const
{
    requireElement();
    pugi::xml_node before;
    if (index != -1 || !doc_->Rules().insertMinusOneAppends) {
        const auto& all = doc_->Items(node_, "", ItemRule::All);
        if (index < 0 || static_cast<size_t>(index) > all.size())
            throw ERunError::listIndex(index);
        // An index equal to the count leaves `before` null, which appends.
        if (static_cast<size_t>(index) < all.size())
            before = all[static_cast<size_t>(index)];
    }
    // The item takes the prefix of the list's element, so it is in that
    // element's namespace.
    std::string name;
    auto prefix = ns::PrefixOf(node_.name());
    // A prefix in the tag is dropped: tag "x:Stem" under "a:Stems" gives "a:Stem".
    std::string_view tag = ns::LocalOf(tag_);
    if (!prefix.empty()) {
        name.assign(prefix);
        name += ':';
    }
    name += tag;
    return doc_->InsertChild(node_, pugi::node_element, name, before);
}

void NodeCollection::Clear() const
{
    if (!node_)
        return;
    // Copied, because RemoveItems erases the cached list that Items refers to.
    const std::vector<pugi::xml_node> items = doc_->Items(node_, tag_, rule_);
    doc_->RemoveItems(node_, items);
}

void NodeCollection::Delete(int index) const
{
    pugi::xml_node n = itemAt(index);
    doc_->RemoveChild(node_, n);
}

int NodeCollection::Remove(const IXMLNode& item) const
{
    if (!node_ || item.IsNull())
        return -1;
    const auto& items = doc_->Items(node_, tag_, rule_);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item.DomNode()) {
            // This shortens the very list being walked, so the loop must end here.
            doc_->RemoveChild(node_, items[i]);
            return static_cast<int>(i);
        }
    return -1;
}

} // namespace stemlyx::xml
