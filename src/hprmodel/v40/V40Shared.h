#pragma once
// Tables of the shared small types: positions, dates, extension, contacts.

// Listed before every other area, so that all of them can use these types.
#define V40_TYPES_SHARED(T)                                                    \
    T(NODE, ModificationDateType, IXMLNode)                                    \
    T(NODE, CountryCodeType, IXMLNode)                                         \
    T(NODE, CoordinatesType, IXMLNode)                                         \
    T(NODE, LatitudeType, IXMLNode)                                            \
    T(NODE, LongitudeType, IXMLNode)                                           \
    T(NODE, ExtensionType, IXMLNode)                                           \
    T(NODE, ContactInformationType, IXMLNode)                                  \
    T(NODE, AddressType, IXMLNode)

// Simple-content types: the element's own text is the value, read and
// written with the generic text operations; the views add the attributes.
#define V40_ModificationDateType(X, T) X(T, ATTR, ModificationAuthor, "modificationAuthor", Text)
#define V40_CountryCodeType(X, T) X(T, ATTR, CountryCodeCategory, "countryCodeCategory", Text)

#define V40_CoordinatesType(X, T)                                              \
    X(T, ATTR, ReceiverPosition, "receiverPosition", Text)                     \
    X(T, ATTR, QualityIndicatorGNSS, "qualityIndicatorGNSS", Text)             \
    X(T, ATTR, NoOfSatellitesInUseGNSS, "noOfSatellitesInUseGNSS", Cardinal)   \
    X(T, ATTR, AccuracyCoordinate, "accuracyCoordinate", Double)               \
    X(T, CHILD, Latitude, "Latitude", LatitudeType)                            \
    X(T, CHILD, Longitude, "Longitude", LongitudeType)                         \
    X(T, ELEM, Altitude, "Altitude", Double)                                   \
    X(T, ELEM, CoordinateDate, "CoordinateDate", Text)                         \
    X(T, CHILD, Extension, "Extension", ExtensionType)

#define V40_LatitudeType(X, T) X(T, ATTR, LatitudeCategory, "latitudeCategory", Text)
#define V40_LongitudeType(X, T) X(T, ATTR, LongitudeCategory, "longitudeCategory", Text)

// Open content: the children are found by name with FindChild.
#define V40_ExtensionType(X, T) X(T, ATTR, ExtensionAction, "extensionAction", Text)

#define V40_ContactInformationType(X, T)                                       \
    X(T, ELEM, FirstName, "FirstName", Text)                                   \
    X(T, ELEM, LastName, "LastName", Text)                                     \
    X(T, CHILD, Address, "Address", AddressType)                               \
    X(T, ELEM, Phone, "Phone", Text)                                           \
    X(T, ELEM, Fax, "Fax", Text)                                               \
    X(T, ELEM, Email, "Email", Text)                                           \
    X(T, ELEM, BusinessName, "BusinessName", Text)                             \
    X(T, ELEM, BusinessID, "BusinessID", Text)

// Street: the first element only.
#define V40_AddressType(X, T)                                                  \
    X(T, ELEM, Street, "Street", Text)                                         \
    X(T, ELEM, City, "City", Text)                                             \
    X(T, ELEM, Province, "Province", Text)                                     \
    X(T, ELEM, Country, "Country", Text)
