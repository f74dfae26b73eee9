// Steps of the refresh that belong to the production-report tabs. Until a
// tab is built its step leaves the tab as it is; the refresh keeps calling
// them in their order.
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include <QValueAxis>

namespace stemlyx {


} // namespace stemlyx
