#pragma once
// Tables of the Objects area.

#define V35_TYPES_OBJECTS(T)
