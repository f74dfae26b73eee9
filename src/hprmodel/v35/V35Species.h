#pragma once
// Tables of the species-group definitions.

// Placeholder entries until the area is written.
#define V35_TYPES_SPECIES(T)                                                   \
    T(NODE, InfoType, IXMLNode)                                                \
    T(NODE, VersionType, IXMLNode)                                             \
    T(NODE, LoggingOrganisationType, IXMLNode)
#define V35_InfoType(X, T)
#define V35_VersionType(X, T)
#define V35_LoggingOrganisationType(X, T)
