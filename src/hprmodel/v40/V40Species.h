#pragma once
// Tables of the species-group definitions, stem functions and bark functions.

// Placeholder entries until the area is written.
#define V40_TYPES_SPECIES(T)                                                   \
    T(NODE, InfoType, IXMLNode)                                                \
    T(NODE, VersionType, IXMLNode)                                             \
    T(NODE, LoggingOrganisationType, IXMLNode)
#define V40_InfoType(X, T)
#define V40_VersionType(X, T)
#define V40_LoggingOrganisationType(X, T)
