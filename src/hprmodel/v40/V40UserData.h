#pragma once
// Tables of the UserData area.

#define V40_TYPES_USERDATA(T)
