#pragma once
// Tables of the Objects area.

#define V40_TYPES_OBJECTS(T)
