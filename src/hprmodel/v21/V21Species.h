#pragma once
// Tables of the Species area.

#define V21_TYPES_SPECIES(T)
