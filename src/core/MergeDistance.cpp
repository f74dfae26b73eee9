// Merge-distance check of a further file of an aggregate: the first stem
// with a usable base-machine position must lie within the merge limit of
// the aggregate's largest grid X and Y.
#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/AppState.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace stemlyx {

namespace {

using xml::IXMLNode;

// Largest distance per grid axis, metres, between a further file and the
// stems already in the aggregate.
constexpr double kMergeLimit = 10000.0;

const QString kBasePosition = QStringLiteral("Base machine position");

template <class F>
void ForEachChild(const IXMLNode& parent, std::string_view name, F&& f)
{
    if (!parent)
        return;
    const pugi::xml_node p = parent.DomNode();
    for (pugi::xml_node ch = p.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element && xml::ns::Matches(ch, name, p))
            f(IXMLNode(parent.OwnerDocument(), ch));
}

QString TextOf(const IXMLNode& node)
{
    return node ? node.Text() : QString();
}

// The first "Machine" of the document; the list-index error when none.
IXMLNode FirstMachine(const IXMLNode& root)
{
    const IXMLNode machine = root ? root.FindChild("Machine") : IXMLNode();
    if (!machine)
        throw ERunError::listIndex(0);
    return machine;
}

} // namespace

bool TChildForm::CheckMergeDistance(int& maxDist)
{
    bool result = true;
    maxDist = 0;
    if (aggrMachine.maxX <= 0)
        return result;

    // Both schema families name these elements alike.
    const IXMLNode root = HprVersion < 4.0f ? static_cast<const IXMLNode&>(HprDocV2)
                                            : static_cast<const IXMLNode&>(HprDocV4);
    const IXMLNode machineNode = FirstMachine(root);

    // Positions at latitude and longitude below 1 degree are blanked, so that
    // the stem reader takes them as absent.
    ForEachChild(machineNode, "Stem", [](const IXMLNode& stem) {
        ForEachChild(stem, "StemCoordinates", [](const IXMLNode& item) {
            const IXMLNode lat = item.FindChild("Latitude");
            const QString latText = TextOf(lat);
            if (latText.isEmpty() || StrToFloat(latText) >= 1.0)
                return;
            const IXMLNode lon = item.ChildNode("Longitude");
            if (StrToFloat(lon.Text()) >= 1.0)
                return;
            lat.SetText(QString());
            lon.SetText(QString());
        });
    });

    const pugi::xml_node m = machineNode.DomNode();
    for (pugi::xml_node sn = m.first_child(); sn; sn = sn.next_sibling()) {
        if (sn.type() != pugi::node_element || !xml::ns::Matches(sn, "Stem", m))
            continue;
        const IXMLNode stem(machineNode.OwnerDocument(), sn);
        std::vector<IXMLNode> items;
        IXMLNode chosen;
        ForEachChild(stem, "StemCoordinates", [&](const IXMLNode& item) {
            items.push_back(item);
            const QVariant rp = item.GetAttribute("receiverPosition");
            if (rp.isValid() && rp.toString() == kBasePosition)
                chosen = item;
        });
        if (items.empty())
            continue;
        if (!chosen)
            chosen = items.front();
        const QString latText = TextOf(chosen.FindChild("Latitude"));
        if (latText.isEmpty())
            continue;

        float lat = static_cast<float>(StrToFloat(latText));
        float lon = static_cast<float>(StrToFloat(TextOf(chosen.FindChild("Longitude"))));
        if (lat < 10.0f)
            lat = lat + 10.0f;
        if (lon < 10.0f)
            lon = lon + 10.0f;
        double x = 0, y = 0;
        GeodeticToGrid(lat, lon, x, y, CoordSyst);
        const double dX = std::fabs(x - aggrMachine.maxX);
        const double dY = std::fabs(y - aggrMachine.maxY);
        if (dX > maxDist)
            maxDist = static_cast<int>(Round(dX));
        if (dY > maxDist)
            maxDist = static_cast<int>(Round(dY));
        if (dX > kMergeLimit || dY > kMergeLimit)
            result = false;
        break; // the first usable position decides
    }
    return result;
}

} // namespace stemlyx
