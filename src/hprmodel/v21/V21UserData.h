#pragma once
// Tables of the UserData area.

#define V21_TYPES_USERDATA(T)
