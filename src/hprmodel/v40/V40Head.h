#pragma once
// Tables of the Head area.

#define V40_TYPES_HEAD(T)
