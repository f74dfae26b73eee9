#pragma once
// Tables of the root, message header, machine, operators and tracking.

// Placeholder entries until the area is written.
#define V35_TYPES_HEAD(T) T(NODE, HarvestedProductionType, IXMLNode)
#define V35_HarvestedProductionType(X, T)
