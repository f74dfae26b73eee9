#pragma once
// Tables of the Stems area.

// Placeholder entries until the area is written.
#define V21_TYPES_STEMS(T) T(NODE, StemHarvestedProductionType, IXMLNode)
#define V21_StemHarvestedProductionType(X, T)
