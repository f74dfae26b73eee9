// Merge-distance check of a further file of an aggregate: the first stem
// with a usable base-machine position must lie within the merge limit of
// the aggregate's largest grid X and Y.
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"

#include <cmath>
#include <vector>

namespace stemlyx {

namespace {

using xml::IXMLNode;

// Largest distance per grid axis, metres, between a further file and the
// stems already in the aggregate.
constexpr double kMergeLimit = 10000.0;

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
    const IXMLNode machineNode = reading::FirstMachine(root);
    const std::vector<IXMLNode> stems = reading::Children(machineNode, "Stem");

    // Positions at latitude and longitude below 1 degree are blanked, so that
    // the stem reader takes them as absent.
    for (const IXMLNode& stem : stems)
        for (const IXMLNode& item : reading::Children(stem, "StemCoordinates"))
            reading::BlankZeroPosition(item);

    for (const IXMLNode& stem : stems) {
        const reading::TPositionItems items = reading::FindPositionItems(stem);
        if (items.all.empty())
            continue;
        const QString latText = reading::TextOf(reading::Child(items.base, "Latitude"));
        if (latText.isEmpty())
            continue;

        float lat = static_cast<float>(StrToFloat(latText));
        float lon = static_cast<float>(StrToFloat(reading::TextOf(reading::Child(items.base, "Longitude"))));
        if (lat < 10.0f)
            lat = lat + 10.0f;
        if (lon < 10.0f)
            lon = lon + 10.0f;
        double x = 0, y = 0;
        GeodeticToGrid(lat, lon, x, y, CoordSyst);
        const double dX = std::fabs(x - aggrMachine.maxX);
        const double dY = std::fabs(y - aggrMachine.maxY);
        if (dX > maxDist)
            maxDist = SaturatedInt(Round(dX));
        if (dY > maxDist)
            maxDist = SaturatedInt(Round(dY));
        if (dX > kMergeLimit || dY > kMergeLimit)
            result = false;
        break; // the first usable position decides
    }
    return result;
}

} // namespace stemlyx
