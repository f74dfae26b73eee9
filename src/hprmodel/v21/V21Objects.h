#pragma once
// Tables of the Objects area.

#define V21_TYPES_OBJECTS(T)
