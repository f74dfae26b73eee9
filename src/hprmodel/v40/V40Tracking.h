#pragma once
// Tables of the Tracking area.

#define V40_TYPES_TRACKING(T)
