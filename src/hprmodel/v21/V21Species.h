#pragma once
// Tables of the Species area.

// Placeholder entries until the area is written.
#define V21_TYPES_SPECIES(T) T(NODE, SpeciesGroupDefinitionMachineType, IXMLNode)
#define V21_SpeciesGroupDefinitionMachineType(X, T)
