/*
 * Turns a harvested production document of the older layout into the 4.0 layout by editing a
 * pugixml tree in place and writing it out as UTF-8 text. RewriteTo40 first settles what concerns
 * the whole document (version, coordinate system, agency attributes), then takes machine after
 * machine through the Rewrite helpers and shifts keys and latitudes as the options ask. The order
 * matters in one place: diameter sections are moved into the object before their keys are shifted
 * there. Elements are matched by local name, whatever their prefix, and are gathered into a list
 * before they are changed, so edits do not disturb the walk.
 */
#include "reading40/Rewrite40.h"

#include <QFile>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace stemlyx::testing {

namespace {

// "hm:RejectReason" gives "RejectReason". The result is a view into the node's own name, so it
// must not be used after the node has been renamed or removed.
std::string_view Local(const pugi::xml_node& n)
{
    std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The element's prefix with its colon ("" for the default namespace).
std::string PrefixOf(const pugi::xml_node& n)
{
    std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// Looks at direct children, not deeper ones. The list holds node handles taken before any edit, so
// callers may move or remove an element while they loop over it. A null parent gives an empty
// list.
std::vector<pugi::xml_node> ChildrenNamed(const pugi::xml_node& parent, std::string_view local)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && Local(c) == local)
            out.push_back(c);
    return out;
}

// Gives the first match or a null node. pugixml accepts calls on a null node, so lookups can be
// nested without a test in between, as RewriteTo40 does for the product definitions.
pugi::xml_node ChildNamed(const pugi::xml_node& parent, std::string_view local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && Local(c) == local)
            return c;
    return {};
}

// Every element of that local name under node, in document order.
std::vector<pugi::xml_node> Descendants(const pugi::xml_node& node, std::string_view local)
{
    std::vector<pugi::xml_node> out;
    struct Walker : pugi::xml_tree_walker {
        std::string_view local;
        std::vector<pugi::xml_node>* out;
        bool for_each(pugi::xml_node& n) override
        {
            if (n.type() == pugi::node_element && Local(n) == local)
                out->push_back(n);
            // Returning false would end the whole traversal at this node.
            return true;
        }
    } walker;
    walker.local = local;
    walker.out = &out;
    // traverse is not a const member, but this walker just collects handles and leaves the tree as
    // it is. The starting node itself is not visited.
    const_cast<pugi::xml_node&>(node).traverse(walker);
    return out;
}

void Rename(pugi::xml_node n, std::string_view local)
{
    // The prefix is kept, so the element stays in its namespace under the new name.
    n.set_name((PrefixOf(n) + std::string(local)).c_str());
}

// The new element takes the prefix of its parent and so lands in the same namespace. With a null
// node as before it is appended at the end, which also covers a parent without children.
pugi::xml_node NewChild(pugi::xml_node parent, std::string_view local, pugi::xml_node before = {})
{
    const std::string name = PrefixOf(parent) + std::string(local);
    return before ? parent.insert_child_before(name.c_str(), before) : parent.append_child(name.c_str());
}

// Adds the offset to a decimal key: "1" with an offset of 2^32 becomes "4294967297". With an
// offset of 0 the text stays exactly as it was, and a missing element is passed over, so callers
// need not check for it.
void AddToKey(pugi::xml_node n, std::uint64_t offset)
{
    if (!n || offset == 0)
        return;
    const std::string text = n.text().get();
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // No digits were read, so the text is left alone and not replaced by the bare offset.
    if (end == text.c_str())
        return;
    n.text().set(std::to_string(v + offset).c_str());
}

void DropAttribute(pugi::xml_node n, const char* name)
{
    n.remove_attribute(name);
}

void MoveAttribute(pugi::xml_node from, const char* fromName, pugi::xml_node to, const char* toName)
{
    const pugi::xml_attribute a = from.attribute(fromName);
    if (!a)
        return;
    // Clears the target name first so that the element does not end up with the same attribute
    // twice. When from and to are one node, the two names must differ, or this would remove the
    // attribute being moved.
    to.remove_attribute(toName);
    to.append_attribute(toName).set_value(a.value());
    from.remove_attribute(a);
}

void RewriteBarkFunctions(pugi::xml_node machine)
{
    // Counted across all species groups of the machine, so no two bark functions of one machine
    // share a key; the next machine starts at 1 again.
    int key = 1;
    for (pugi::xml_node sg : ChildrenNamed(machine, "SpeciesGroupDefinition"))
        for (pugi::xml_node bark : ChildrenNamed(sg, "BarkFunction")) {
            if (pugi::xml_node zacco = ChildNamed(bark, "SwedishZacco"))
                bark.remove_child(zacco);
            if (pugi::xml_node german = ChildNamed(bark, "German"))
                Rename(german, "MatrixDiameter");
            if (pugi::xml_node pine = ChildNamed(bark, "Silvanor2004ScotsPine"))
                Rename(pine, "NonLinearLatitude");
            // Fetched after the removal above, since the removed element may have been the first
            // child. The name goes in front of the remaining content and the key behind it.
            const pugi::xml_node first = bark.first_child();
            NewChild(bark, "BarkFunctionName", first).text().set(bark.attribute("barkFunctionCategory").value());
            NewChild(bark, "BarkFunctionKey").text().set(key++);
        }
}

void RewriteDiameterSections(pugi::xml_node machine)
{
    const std::vector<pugi::xml_node> sections = ChildrenNamed(machine, "DiameterSectionDefinition");
    const pugi::xml_node object = ChildNamed(machine, "ObjectDefinition");
    // Without an object there is no place to move the sections to, so they stay under the machine.
    if (sections.empty() || !object)
        return;
    // The sections go to the machine's first object, in their old order.
    pugi::xml_node holder = NewChild(object, "DiameterSectionDefinitions");
    for (pugi::xml_node s : sections)
        holder.append_move(s);
}

// Turns the flat list of DiameterValue elements into DiameterVector elements, one for each
// unbroken run of a category. In kFeatureFile the run Average, Average, Average, First, Average
// gives three vectors: 300 298 295, then 290, then 291.
void RewriteStemDiameters(pugi::xml_node stem)
{
    for (pugi::xml_node diameters : Descendants(stem, "StemDiameters")) {
        pugi::xml_node vector;
        std::string category;
        for (pugi::xml_node v : ChildrenNamed(diameters, "DiameterValue")) {
            const std::string cat = v.attribute("diameterMeasurementCategory").value();
            // The test for a null vector opens the first one even when the category is empty and
            // so equals the initial string.
            if (!vector || cat != category) {
                // Put in front of the value being converted, so the vectors keep the order of the
                // values. The value is removed after its position and text have been copied.
                vector = NewChild(diameters, "DiameterVector", v);
                vector.append_attribute("diameterMeasurementCategory").set_value(cat.c_str());
                category = cat;
            }
            pugi::xml_node dia = NewChild(vector, "DIA");
            dia.append_attribute("POS").set_value(v.attribute("diameterPosition").value());
            dia.text().set(v.text().get());
            diameters.remove_child(v);
        }
    }
}

void RewriteLogs(pugi::xml_node stem, std::uint64_t keyOffset)
{
    for (pugi::xml_node log : Descendants(stem, "Log")) {
        // Has to move by the same offset as the ProductKey of the definitions, or the log would no
        // longer refer to its product.
        AddToKey(ChildNamed(log, "ProductKey"), keyOffset);
        if (pugi::xml_node cutting = ChildNamed(log, "CuttingCategory"))
            for (pugi::xml_node spec : ChildrenNamed(cutting, "CuttingReasonSpecification"))
                cutting.remove_child(spec);
        pugi::xml_node ext = ChildNamed(log, "Extension");
        const pugi::xml_node coords = ChildNamed(ext, "LogCoordinates");
        if (!coords)
            continue;
        // Lifts the coordinates out of the log's Extension to the place just before it. The
        // returned handle is used from here on.
        pugi::xml_node moved = log.insert_move_before(coords, ext);
        if (pugi::xml_node coordExt = ChildNamed(moved, "Extension"))
            if (pugi::xml_node bearing = ChildNamed(coordExt, "BearingAsDecimal")) {
                // The bearing becomes a LogBearing element in front of the inner Extension, and
                // its old element is dropped so that the value stands in one place.
                NewChild(moved, "LogBearing", coordExt).text().set(bearing.text().get());
                coordExt.remove_child(bearing);
            }
        // Just the first LogCoordinates was lifted out; further ones are dropped from the
        // Extension.
        for (pugi::xml_node other : ChildrenNamed(ext, "LogCoordinates"))
            ext.remove_child(other);
    }
}

void RewriteStemGnss(pugi::xml_node stem)
{
    pugi::xml_node crane;
    // The loop does not stop at a match, so if several crane tip positions exist the last one
    // receives the values.
    for (pugi::xml_node c : ChildrenNamed(stem, "StemCoordinates"))
        if (std::strcmp(c.attribute("receiverPosition").value(), "Crane tip position when felling the tree") == 0)
            crane = c;
    pugi::xml_node ext = ChildNamed(stem, "Extension");
    if (!crane || !ext)
        return;
    const struct {
        const char* element;
        const char* attribute;
    } moves[] = {{"QualityIndicatorGNSS", "qualityIndicatorGNSS"},
                 {"NoOfSatellitesInUseGNSS", "noOfSatellitesInUseGNSS"},
                 {"AccuracyCoordinateHorizontal", "accuracyCoordinate"}};
    for (const auto& m : moves)
        if (pugi::xml_node n = ChildNamed(ext, m.element)) {
            // Removed before it is appended, so the value from the Extension replaces an existing
            // attribute and does not double it.
            crane.remove_attribute(m.attribute);
            crane.append_attribute(m.attribute).set_value(n.text().get());
            ext.remove_child(n);
        }
}

void MoveLatitude(pugi::xml_node stem, double offset)
{
    // An offset of zero leaves the text untouched. Formatting it anew could change its digits, and
    // the reading tests compare positions exactly with the text.
    if (offset == 0.0)
        return;
    for (pugi::xml_node c : ChildrenNamed(stem, "StemCoordinates"))
        if (pugi::xml_node lat = ChildNamed(c, "Latitude")) {
            const std::string text = lat.text().get();
            // An empty latitude stays empty; strtod would read it as 0 and the offset would make a
            // position out of it.
            if (text.empty())
                continue;
            char buf[40];
            // Nine decimals: 60.1 with an offset of 0.5 is written as "60.600000000".
            std::snprintf(buf, sizeof buf, "%.9f", std::strtod(text.c_str(), nullptr) + offset);
            lat.text().set(buf);
        }
}

void RewriteTracking(pugi::xml_node machine)
{
    for (pugi::xml_node tracking : ChildrenNamed(machine, "Tracking")) {
        // Inserting the points one by one directly before Tracking keeps their order. Whatever
        // else Tracking holds goes away with it.
        for (pugi::xml_node p : ChildrenNamed(tracking, "TrackCoordinates"))
            machine.insert_move_before(p, tracking);
        machine.remove_child(tracking);
    }
}

} // namespace

// Throws std::runtime_error with the parser's description when the text is not well formed.
std::string RewriteTo40(const std::string& xml, const TRewriteOptions& options)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!parsed)
        throw std::runtime_error(parsed.description());
    pugi::xml_node root = doc.document_element();

    // Removing and appending gives the same result whether or not the attribute was there before.
    root.remove_attribute("version");
    root.append_attribute("version").set_value("4.0");
    root.remove_attribute("versionDate");
    root.append_attribute("versionDate").set_value("2021-12-01");
    if (pugi::xml_attribute location = root.attribute("xsi:schemaLocation"))
        location.set_value("urn:silvanor:stanford2010 HarvestedProduction_V4p0.xsd");

    // One coordinate system for the document, named by its root.
    std::string system;
    for (const char* tag : {"StemCoordinates", "CreationCoordinates", "Coordinates", "TrackCoordinates",
                            "LogCoordinates"})
        for (pugi::xml_node c : Descendants(root, tag)) {
            // The first non-empty system found stands for the whole document, with StemCoordinates
            // searched first. It is copied into a string because the attribute is removed right
            // after.
            if (system.empty())
                system = c.attribute("coordinateReferenceSystem").value();
            DropAttribute(c, "coordinateReferenceSystem");
        }
    // A system that the root already names is kept.
    if (!system.empty() && !root.attribute("coordinateReferenceSystem"))
        root.append_attribute("coordinateReferenceSystem").set_value(system.c_str());

    for (const char* tag : {"MachineUserID", "OperatorUserID", "SpeciesGroupUserID", "ProductUserID", "ObjectUserID",
                            "RealEstateIDObject", "SubObjectUserID", "RealEstateIDSubObject", "DiameterSectionUserID"})
        for (pugi::xml_node n : Descendants(root, tag))
            DropAttribute(n, "agency");

    for (pugi::xml_node machine : ChildrenNamed(root, "Machine")) {
        if (pugi::xml_node head = ChildNamed(machine, "MachineHeadManufacturer"))
            Rename(head, "MachineAttachmentManufacturer");
        if (pugi::xml_node model = ChildNamed(machine, "MachineHeadModel")) {
            Rename(model, "MachineAttachmentModel");
            MoveAttribute(model, "headModelYear", model, "attachmentModelYear");
        }
        RewriteBarkFunctions(machine);
        RewriteDiameterSections(machine);
        RewriteTracking(machine);

        for (pugi::xml_node sg : ChildrenNamed(machine, "SpeciesGroupDefinition"))
            AddToKey(ChildNamed(sg, "SpeciesGroupKey"), options.definitionKeyOffset);
        for (pugi::xml_node pd : ChildrenNamed(machine, "ProductDefinition")) {
            AddToKey(ChildNamed(pd, "ProductKey"), options.definitionKeyOffset);
            // A product has one kind or the other; the lookup for the missing kind gives a null
            // node, which AddToKey passes over.
            for (const char* kind : {"ClassifiedProductDefinition", "UnclassifiedProductDefinition"})
                AddToKey(ChildNamed(ChildNamed(pd, kind), "SpeciesGroupKey"), options.definitionKeyOffset);
        }
        // Finds the sections at the place where RewriteDiameterSections has just put them, so that
        // call must come first.
        for (pugi::xml_node object : ChildrenNamed(machine, "ObjectDefinition"))
            for (pugi::xml_node section : Descendants(object, "DiameterSectionDefinition"))
                AddToKey(ChildNamed(section, "SpeciesGroupKey"), options.definitionKeyOffset);

        for (pugi::xml_node stem : ChildrenNamed(machine, "Stem")) {
            AddToKey(ChildNamed(stem, "StemKey"), options.stemKeyOffset);
            // Uses the offset of the definitions and not that of the stems, so that the stem still
            // points to its species group.
            AddToKey(ChildNamed(stem, "SpeciesGroupKey"), options.definitionKeyOffset);
            RewriteStemDiameters(stem);
            RewriteLogs(stem, options.definitionKeyOffset);
            RewriteStemGnss(stem);
            MoveLatitude(stem, options.latitudeOffset);
        }
    }

    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Reads the raw bytes without decoding them, which leaves it to pugixml to detect the encoding.
// Throws std::runtime_error when the file cannot be opened.
std::string RewriteFileTo40(const QString& path, const TRewriteOptions& options)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = f.readAll();
    return RewriteTo40(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), options);
}

} // namespace stemlyx::testing
