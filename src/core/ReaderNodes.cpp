// Node helpers the readers share: children, texts and attributes, the
// position texts, and the projection of positions onto the grids.
#include "core/ReaderShared.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"

namespace stemlyx::reading {

QString BasePositionText() { return QStringLiteral("Base machine position"); }
QString CraneTipPositionText() { return QStringLiteral("Crane tip position when felling the tree"); }
QString ProductPositionText() { return QStringLiteral("Product position"); }

// ---- generic nodes ----------------------------------------------------------------

IXMLNode Child(const IXMLNode& parent, std::string_view name)
{
    if (!parent)
        return IXMLNode();
    // An empty parent has already returned, so a missing child is noted just for a parent that
    // exists. In a chain of lookups the first gap is therefore the one recorded; later lookups on
    // the empty result add nothing.
    IXMLNode child = parent.FindChild(name);
    if (!child)
        xml::NoteMissing(parent, name);
    return child;
}

QString TextOf(const IXMLNode& node)
{
    return node ? node.Text() : QString();
}

bool HasValue(const IXMLNode& node)
{
    return node && node.NodeValue().isValid();
}

QString AttrText(const IXMLNode& node, std::string_view name)
{
    if (!node)
        return QString();
    const QVariant v = node.GetAttribute(name);
    return v.isValid() ? v.toString() : QString();
}

std::vector<IXMLNode> Children(const IXMLNode& parent, std::string_view name)
{
    std::vector<IXMLNode> out;
    if (!parent)
        return out;
    // The walk covers direct children in document order, so the first entry returned is the first
    // match in the file. The parent node goes along into the name match.
    const pugi::xml_node p = parent.DomNode();
    for (pugi::xml_node ch = p.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && xml::ns::Matches(ch, name, p))
            out.emplace_back(parent.OwnerDocument(), ch);
    return out;
}

std::vector<IXMLNode> ElementChildren(const IXMLNode& parent)
{
    std::vector<IXMLNode> out;
    if (!parent)
        return out;
    for (pugi::xml_node ch = parent.DomNode().first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element)
            out.emplace_back(parent.OwnerDocument(), ch);
    return out;
}

IXMLNode FirstElementChild(const IXMLNode& parent)
{
    if (!parent)
        return IXMLNode();
    for (pugi::xml_node ch = parent.DomNode().first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element)
            return IXMLNode(parent.OwnerDocument(), ch);
    return IXMLNode();
}

// Valid indexes run from 0 to size - 1. With three children, index 3 or -1 raises the list error
// carrying that index instead of reading outside the vector.
IXMLNode ElementAt(const std::vector<IXMLNode>& children, int index)
{
    if (index < 0 || index >= static_cast<int>(children.size()))
        throw ERunError::listIndex(index);
    return children[static_cast<size_t>(index)];
}

// The prefix in the file does not matter: the local name must be equal and the namespace URI must
// match kHarvesterMakerNs. An element of the same local name from another namespace is passed
// over.
IXMLNode MakerChild(const IXMLNode& ext, std::string_view localName)
{
    if (!ext)
        return IXMLNode();
    for (pugi::xml_node ch = ext.DomNode().first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && xml::ns::LocalOf(ch.name()) == localName &&
            xml::ns::EqualUri(xml::ns::UriOf(ch), kHarvesterMakerNs))
            return IXMLNode(ext.OwnerDocument(), ch);
    return IXMLNode();
}

IXMLNode FirstMachine(const IXMLNode& root)
{
    const IXMLNode machine = Child(root, "Machine");
    if (!machine)
        throw ERunError::listIndex(0);
    return machine;
}


// ---- projection -------------------------------------------------------------------

TProjector::TProjector()
{
    if (auto g = GridSystemFromName(CoordSyst)) {
        grid_ = static_cast<int>(*g);
        return;
    }
    double x = 0, y = 0;
    // The call is made for its error, and its results are dropped. SWEREF99 is set just in case it
    // returns after all.
    GeodeticToGrid(0.0, 0.0, x, y, CoordSyst); // raises the unknown-system error
    grid_ = static_cast<int>(GridSystem::SWEREF99);
}

// Both the position held in c and the one passed in must be geodetic, otherwise all four grid
// values become 0, which WidenExtent then ignores. RT90 is stored as rounded whole numbers, while
// the configured grid keeps its fractions.
void TProjector::Project(TStemCoord& c, double lat, double lon) const
{
    if (!IsGeodetic(c.lat, c.long_) || !IsGeodetic(lat, lon)) {
        c.RT90X = c.RT90Y = 0;
        c.SW99X = c.SW99Y = 0.0;
        return;
    }
    double x = 0, y = 0;
    GeodeticToGrid(lat, lon, x, y, GridSystem::RT90);
    c.RT90X = SaturatedInt(Round(x));
    c.RT90Y = SaturatedInt(Round(y));
    GeodeticToGrid(lat, lon, c.SW99X, c.SW99Y, static_cast<GridSystem>(grid_));
}

void WidenExtent(TMachine& m, const TStemCoord& c)
{
    // A failed projection (not finite, or not above 0) is no position.
    if (!HasGridPosition(c))
        return;
    // The RT90 minimum is not searched for separately; it is taken from the stem that gives the
    // smallest SW99X, so the two values belong to one position. The maxima carry no RT90 partner.
    if (c.SW99X < m.minX) {
        m.minX = SaturatedInt(Round(c.SW99X));
        m.minRT90X = c.RT90X;
    }
    if (c.SW99X > m.maxX)
        m.maxX = SaturatedInt(Round(c.SW99X));
    if (c.SW99Y < m.minY) {
        m.minY = SaturatedInt(Round(c.SW99Y));
        m.minRT90Y = c.RT90Y;
    }
    if (c.SW99Y > m.maxY)
        m.maxY = SaturatedInt(Round(c.SW99Y));
}

} // namespace stemlyx::reading
