#pragma once
// Tables of the root, message header, machine and operators.

// Placeholder entries until the area is written.
#define V40_TYPES_HEAD(T) T(NODE, HarvestedProductionType, IXMLNode)
#define V40_HarvestedProductionType(X, T)
