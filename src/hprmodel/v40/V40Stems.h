#pragma once
// Tables of the Stems area.

#define V40_TYPES_STEMS(T)
