#pragma once
// Tables of the Shared area.

#define V40_TYPES_SHARED(T)
