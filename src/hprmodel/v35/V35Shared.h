#pragma once
// Tables of the shared small types: dates, positions, extension, ids, contacts.

// Placeholder entries until the area is written.
#define V35_TYPES_SHARED(T)                                                    \
    T(NODE, ModificationDateType, IXMLNode)                                    \
    T(NODE, LatitudeType, IXMLNode)                                            \
    T(NODE, LongitudeType, IXMLNode)                                           \
    T(NODE, ExtensionType, IXMLNode)                                           \
    T(NODE, CoordinatesType, IXMLNode)                                         \
    T(NODE, UserIDType, IXMLNode)                                              \
    T(NODE, AddressType, IXMLNode)                                             \
    T(NODE, ContactInformationType, IXMLNode)
#define V35_ModificationDateType(X, T)
#define V35_LatitudeType(X, T)
#define V35_LongitudeType(X, T)
#define V35_ExtensionType(X, T)
#define V35_CoordinatesType(X, T)
#define V35_UserIDType(X, T)
#define V35_AddressType(X, T)
#define V35_ContactInformationType(X, T)
