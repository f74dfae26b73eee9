#pragma once
// Tables of the shared small types: positions, dates, extension, contacts.

// Placeholder entries until the area is written.
#define V40_TYPES_SHARED(T)                                                    \
    T(NODE, ModificationDateType, IXMLNode)                                    \
    T(NODE, CountryCodeType, IXMLNode)                                         \
    T(NODE, LatitudeType, IXMLNode)                                            \
    T(NODE, LongitudeType, IXMLNode)                                           \
    T(NODE, CoordinatesType, IXMLNode)                                         \
    T(NODE, ExtensionType, IXMLNode)                                           \
    T(NODE, AddressType, IXMLNode)                                             \
    T(NODE, ContactInformationType, IXMLNode)
#define V40_ModificationDateType(X, T)
#define V40_CountryCodeType(X, T)
#define V40_LatitudeType(X, T)
#define V40_LongitudeType(X, T)
#define V40_CoordinatesType(X, T)
#define V40_ExtensionType(X, T)
#define V40_AddressType(X, T)
#define V40_ContactInformationType(X, T)
