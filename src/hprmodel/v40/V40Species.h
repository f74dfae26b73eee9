#pragma once
// Tables of the Species area.

#define V40_TYPES_SPECIES(T)
