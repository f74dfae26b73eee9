#pragma once
// Tables of the Stems area.

#define V35_TYPES_STEMS(T)
