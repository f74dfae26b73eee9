#pragma once
// Tables of the Species area.

// Placeholder entries until the area is written.
#define V21_TYPES_SPECIES(T) T(NODE, LoggingOrganisationType, IXMLNode) T(NODE, SpeciesGroupDefinitionMachineType, IXMLNode)
#define V21_LoggingOrganisationType(X, T)
#define V21_SpeciesGroupDefinitionMachineType(X, T)
