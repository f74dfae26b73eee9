#pragma once
// The forest-data options as the window's controls set them, for callers
// that recompute a result (exports) instead of reading the last one.
#include "analyses/ForestData.h"

namespace stemlyx {

class TChildForm;

TForestDataKeys ForestDataKeys(const TChildForm& form);
TRemovalOptions RemovalOptions(const TChildForm& form);
TPrognosisOptions PrognosisOptions(const TChildForm& form, bool autoCorrect);

// The window's last results (empty results before the first refresh).
const TForestDataResults& ForestDataResults(const TChildForm& form);

} // namespace stemlyx
