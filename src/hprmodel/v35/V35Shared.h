#pragma once
// Tables of the shared small types: dates, positions, extension, ids, contacts.

// Listed before every other area, so that all of them can use these types.
#define V35_TYPES_SHARED(T)                                                    \
    T(NODE, ModificationDateType, IXMLNode)                                    \
    T(NODE, CoordinatesType, IXMLNode)                                         \
    T(NODE, LatitudeType, IXMLNode)                                            \
    T(NODE, LongitudeType, IXMLNode)                                           \
    T(NODE, ExtensionType, IXMLNode)                                           \
    T(NODE, UserIDType, IXMLNode)                                              \
    T(NODE, ContactInformationType, IXMLNode)                                  \
    T(NODE, AddressType, IXMLNode)

// Simple-content types (date, latitude, longitude, user id): the element's
// own text is the value, read and written with the generic text operations;
// the views add the attributes.
#define V35_ModificationDateType(X, T) X(T, ATTR, ModificationAuthor, "modificationAuthor", Text)

// Altitude is text in this schema.
#define V35_CoordinatesType(X, T)                                              \
    X(T, ATTR, ReceiverPosition, "receiverPosition", Text)                     \
    X(T, ATTR, CoordinateReferenceSystem, "coordinateReferenceSystem", Text)   \
    X(T, CHILD, Latitude, "Latitude", LatitudeType)                            \
    X(T, CHILD, Longitude, "Longitude", LongitudeType)                         \
    X(T, ELEM, Altitude, "Altitude", Text)                                     \
    X(T, ELEM, CoordinateDate, "CoordinateDate", Text)                         \
    X(T, CHILD, Extension, "Extension", ExtensionType)

#define V35_LatitudeType(X, T) X(T, ATTR, LatitudeCategory, "latitudeCategory", Text)
#define V35_LongitudeType(X, T) X(T, ATTR, LongitudeCategory, "longitudeCategory", Text)

// Open content: the children are reached with the generic node operations.
#define V35_ExtensionType(X, T) X(T, ATTR, ExtensionAction, "extensionAction", Text)

#define V35_UserIDType(X, T) X(T, ATTR, Agency, "agency", Text)

#define V35_ContactInformationType(X, T)                                       \
    X(T, ELEM, FirstName, "FirstName", Text)                                   \
    X(T, ELEM, LastName, "LastName", Text)                                     \
    X(T, CHILD, Address, "Address", AddressType)                               \
    X(T, ELEM, Phone, "Phone", Text)                                           \
    X(T, ELEM, Fax, "Fax", Text)                                               \
    X(T, ELEM, Email, "Email", Text)                                           \
    X(T, ELEM, BusinessName, "BusinessName", Text)                             \
    X(T, ELEM, BusinessID, "BusinessID", Text)

// Street: the first element of that name only.
#define V35_AddressType(X, T)                                                  \
    X(T, ELEM, Street, "Street", Text)                                         \
    X(T, ELEM, City, "City", Text)                                             \
    X(T, ELEM, Province, "Province", Text)                                     \
    X(T, ELEM, Country, "Country", Text)
