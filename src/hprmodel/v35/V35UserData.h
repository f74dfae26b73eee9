#pragma once
// Tables of the UserData area.

#define V35_TYPES_USERDATA(T)
