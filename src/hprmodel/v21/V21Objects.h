#pragma once
// Tables of the Objects area.

// Placeholder entries until the area is written.
#define V21_TYPES_OBJECTS(T) T(NODE, DiameterSectionDefinitionMachineType, IXMLNode) T(NODE, ObjectDefinitionMachineType, IXMLNode)
#define V21_DiameterSectionDefinitionMachineType(X, T)
#define V21_ObjectDefinitionMachineType(X, T)
