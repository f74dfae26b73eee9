// Merge-distance check of a further file of an aggregate: the file's stand
// (its base-machine positions without those far from the rest) must lie
// within the merge limit of the aggregate's stand, per grid axis.
#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace stemlyx {

namespace {

using xml::IXMLNode;

// Gap between two ranges, 0 when they overlap.
double gap(double lo1, double hi1, double lo2, double hi2) { return std::max({0.0, lo2 - hi1, lo1 - hi2}); }

} // namespace

bool TChildForm::CheckMergeDistance(int& maxDist)
{
    bool result = true;
    maxDist = 0;
    aggrStand.distance = -1;
    if (aggrMachine.maxX <= 0)
        return result;

    // Both schema families name these elements alike.
    const IXMLNode root = HprVersion < 4.0f ? static_cast<const IXMLNode&>(HprDocV2)
                                            : static_cast<const IXMLNode&>(HprDocV4);
    const IXMLNode machineNode = reading::FirstMachine(root);
    const std::vector<IXMLNode> stems = reading::Children(machineNode, "Stem");

    std::vector<TGridPoint> points;
    points.reserve(stems.size());
    for (const IXMLNode& stem : stems) {
        const reading::TPositionItems items = reading::FindPositionItems(stem);
        // Positions at latitude and longitude below 1 degree are blanked, so
        // that the stem reader takes them as absent.
        for (const IXMLNode& item : items.all)
            reading::BlankZeroPosition(item);
        if (items.all.empty())
            continue;
        const QString latText = reading::TextOf(reading::Child(items.base, "Latitude"));
        if (latText.isEmpty())
            continue;

        float lat = static_cast<float>(CoordinateFromText(latText));
        float lon = static_cast<float>(CoordinateFromText(reading::TextOf(reading::Child(items.base, "Longitude"))));
        if (!IsGeodetic(lat, lon))
            continue;
        if (lat < 10.0f)
            lat = lat + 10.0f;
        if (lon < 10.0f)
            lon = lon + 10.0f;
        TGridPoint p;
        GeodeticToGrid(lat, lon, p.x, p.y, CoordSyst);
        points.push_back(p);
    }

    const TGridBox file = StandBox(points);
    // The aggregate's stand is kept from file to file.
    const TGridBox aggregate = aggrStand.of(aggrMachine);
    if (!file.set || !aggregate.set)
        return result;
    const double dX = gap(file.minX, file.maxX, aggregate.minX, aggregate.maxX);
    const double dY = gap(file.minY, file.maxY, aggregate.minY, aggregate.maxY);
    maxDist = aggrStand.distance = SaturatedInt(Round(std::max(dX, dY)));
    if (dX > kMergeLimit || dY > kMergeLimit)
        result = false;
    return result;
}

} // namespace stemlyx
