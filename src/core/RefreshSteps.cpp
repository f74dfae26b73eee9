// Steps of the refresh and handlers that belong to the forest, fuel, map and
// export tabs. Until those tabs are built each step leaves its tab
// as it is; the refresh keeps calling them in their order.
#include "core/StemlyxChild.h"


namespace stemlyx {



} // namespace stemlyx
