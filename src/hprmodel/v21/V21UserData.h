#pragma once
// Tables of the UserData area.

// Placeholder entries until the area is written.
#define V21_TYPES_USERDATA(T) T(NODE, UserDefinedDataHarvestedProductionType, IXMLNode)
#define V21_UserDefinedDataHarvestedProductionType(X, T)
