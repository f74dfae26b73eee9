#pragma once
// Tables of the Stems area.

#define V21_TYPES_STEMS(T)
