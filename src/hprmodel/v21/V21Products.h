#pragma once
// Tables of the Products area.

// Placeholder entries until the area is written.
#define V21_TYPES_PRODUCTS(T) T(NODE, ProductDefinitionMachineMachineHarvestedProductionType, IXMLNode)
#define V21_ProductDefinitionMachineMachineHarvestedProductionType(X, T)
