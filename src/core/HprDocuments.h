#pragma once
// The documents that the main window's open actions loaded last, one per
// schema family. The analysis window and its readers read from them; the
// main window sets them before it creates a window or feeds a further file
// into an aggregate.
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

namespace stemlyx {

extern hpr::v21::IXMLHarvestedProductionType HprDocV2;
extern hpr::v40::IXMLHarvestedProductionType HprDocV4;

// Releases both documents.
void ReleaseHprDocuments();

} // namespace stemlyx
