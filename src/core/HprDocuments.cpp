/*
 * Defines the two shared documents; releasing assigns each an empty one.
 */
#include "core/HprDocuments.h"

namespace stemlyx {

hpr::v21::IXMLHarvestedProductionType HprDocV2;
hpr::v40::IXMLHarvestedProductionType HprDocV4;

void ReleaseHprDocuments()
{
    HprDocV2 = {};
    HprDocV4 = {};
}

} // namespace stemlyx
