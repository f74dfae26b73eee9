/*
 * Tabulates the members of the root, message header and machine, plus small types that other areas
 * can reuse. Each row of a V21_TYPES list names a type and its base, and the V21_ macro of the
 * same name holds that type's members. V21_TYPES is expanded for forward declarations, classes,
 * definitions and the data behind Types(), so an edited row changes them all together. X is the
 * macro applied to each row, and T is handed through to it unchanged. The quoted string is the XML
 * name, so respelling it makes a view look up, and create, a different node.
 */
#pragma once
// Tables of the shared small types and of the root, header and machine.

// Shared small types, listed before every other area.
#define V21_TYPES_SHARED(T)                                                    \
    T(NODE, ModificationDateType, IXMLNode)                                    \
    T(NODE, CoordinatesType, IXMLNode)                                         \
    T(NODE, LatitudeType, IXMLNode)                                            \
    T(NODE, LongitudeType, IXMLNode)                                           \
    T(NODE, UserIDType, IXMLNode)                                              \
    T(NODE, ContactInformationType, IXMLNode)                                  \
    T(NODE, AddressType, IXMLNode)                                             \
    T(NODE, ExtensionType, IXMLNode)

// Only the attribute needs a row: the element's own content is reached through Text() or
// NodeValue(), inherited from IXMLNode.
#define V21_ModificationDateType(X, T) X(T, ATTR, ModificationAuthor, "modificationAuthor", Text)

// LatitudeType and LongitudeType come later in the type list, which works because every type is
// forward declared before the first class is defined. Altitude is Text, so "12.5" comes back as
// that string and the caller must parse it.
#define V21_CoordinatesType(X, T)                                              \
    X(T, ATTR, ReceiverPosition, "receiverPosition", Text)                     \
    X(T, ATTR, CoordinateReferenceSystem, "coordinateReferenceSystem", Text)   \
    X(T, CHILD, Latitude, "Latitude", LatitudeType)                            \
    X(T, CHILD, Longitude, "Longitude", LongitudeType)                         \
    X(T, ELEM, Altitude, "Altitude", Text)                                     \
    X(T, ELEM, CoordinateDate, "CoordinateDate", Text)

// The element's own content comes through the inherited Text() as a string, with no numeric
// conversion or range check.
#define V21_LatitudeType(X, T) X(T, ATTR, LatitudeCategory, "latitudeCategory", Text)
#define V21_LongitudeType(X, T) X(T, ATTR, LongitudeCategory, "longitudeCategory", Text)
#define V21_UserIDType(X, T) X(T, ATTR, Agency, "agency", Text)

// Shared by machine owner, logging contractor and operator. Members are created when looked up, so
// reading City for an owner without an address adds an Address, then a City with empty text, to
// the document in memory. Under TReadOnlyViews the same read raises EChangeRefused.
#define V21_ContactInformationType(X, T)                                       \
    X(T, ELEM, FirstName, "FirstName", Text)                                   \
    X(T, ELEM, LastName, "LastName", Text)                                     \
    X(T, CHILD, Address, "Address", AddressType)                               \
    X(T, ELEM, Phone, "Phone", Text)                                           \
    X(T, ELEM, Fax, "Fax", Text)                                               \
    X(T, ELEM, Email, "Email", Text)                                           \
    X(T, ELEM, BusinessName, "BusinessName", Text)                             \
    X(T, ELEM, BusinessID, "BusinessID", Text)

#define V21_AddressType(X, T)                                                  \
    X(T, ELEM, Street, "Street", Text)                                         \
    X(T, ELEM, City, "City", Text)                                             \
    X(T, ELEM, Province, "Province", Text)                                     \
    X(T, ELEM, Country, "Country", Text)

// Used by both the root and the machine. Content other than this attribute has no typed member and
// has to be walked with ChildNodes() or FindChild().
#define V21_ExtensionType(X, T) X(T, ATTR, ExtensionAction, "extensionAction", Text)

// Root, header and machine, listed after every other area.
#define V21_TYPES_HEAD(T)                                                      \
    T(NODE, MessageHeaderType, IXMLNode)                                       \
    T(NODE, MachineType, IXMLNode)                                             \
    T(NODE, MachineBaseModelType, IXMLNode)                                    \
    T(NODE, MachineHeadModelType, IXMLNode)                                    \
    T(NODE, OperatorDefinitionType, IXMLNode)                                  \
    T(NODE, MachineHarvestedProductionType, IXMLMachineType)                   \
    T(NODE, HarvestedProductionType, IXMLNode)

// The view that LoadHarvestedProduction and BindHarvestedProduction return. The unit attributes
// are plain strings, and nothing in this table applies them to values elsewhere in the document.
// Machine is a list, so one document can hold several machines, each with its own definitions and
// stems.
#define V21_HarvestedProductionType(X, T)                                      \
    X(T, ATTR, MessageType, "messageType", Text)                               \
    X(T, ATTR, AreaUnit, "areaUnit", Text)                                     \
    X(T, ATTR, DiameterUnit, "diameterUnit", Text)                             \
    X(T, ATTR, LengthUnit, "lengthUnit", Text)                                 \
    X(T, ATTR, VolumeUnit, "volumeUnit", Text)                                 \
    X(T, ATTR, WeightUnit, "weightUnit", Text)                                 \
    X(T, ATTR, Version, "version", Text)                                       \
    X(T, ATTR, VersionDate, "versionDate", Text)                               \
    X(T, CHILD, HarvestedProductionHeader, "HarvestedProductionHeader", MessageHeaderType) \
    X(T, LIST, Machine, "Machine", MachineHarvestedProductionType)             \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// CreationDate is a simple ELEM, while ModificationDate is a CHILD because it carries an author
// attribute as well. Asking for the ModificationDate view creates the element when absent, so test
// for it with FindChild("ModificationDate") instead. Dates are Text and are not checked or parsed
// here.
#define V21_MessageHeaderType(X, T)                                            \
    X(T, ELEM, SenderApplication, "SenderApplication", Text)                   \
    X(T, ELEM, CreationDate, "CreationDate", Text)                             \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, ELEM, ApplicationVersionCreated, "ApplicationVersionCreated", Text)   \
    X(T, ELEM, ApplicationVersionModified, "ApplicationVersionModified", Text) \
    X(T, ELEM, CountryCode, "CountryCode", Text)                               \
    X(T, CHILD, CreationCoordinates, "CreationCoordinates", CoordinatesType)

// Serves as the base of MachineHarvestedProductionType, so a row added here also appears on the
// items of the root's Machine list. MachineUserID is a CHILD since it has an agency attribute,
// whereas MachineOwnerID is plain text.
#define V21_MachineType(X, T)                                                  \
    X(T, ATTR, MachineCategory, "machineCategory", Text)                       \
    X(T, ELEM, MachineKey, "MachineKey", Text)                                 \
    X(T, CHILD, MachineUserID, "MachineUserID", UserIDType)                    \
    X(T, ELEM, MachineOwnerID, "MachineOwnerID", Text)                         \
    X(T, ELEM, MachineApplicationVersion, "MachineApplicationVersion", Text)   \
    X(T, ELEM, MachineBaseManufacturer, "MachineBaseManufacturer", Text)       \
    X(T, CHILD, MachineBaseModel, "MachineBaseModel", MachineBaseModelType)    \
    X(T, ELEM, MachineHeadManufacturer, "MachineHeadManufacturer", Text)       \
    X(T, CHILD, MachineHeadModel, "MachineHeadModel", MachineHeadModelType)    \
    X(T, ELEM, RegistrationNumber, "RegistrationNumber", Text)                 \
    X(T, CHILD, MachineOwner, "MachineOwner", ContactInformationType)          \
    X(T, CHILD, LoggingContractor, "LoggingContractor", ContactInformationType) \
    X(T, LIST, OperatorDefinition, "OperatorDefinition", OperatorDefinitionType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// Both model types exist to carry one attribute beside the element's own text, which is why
// V21_MachineType refers to them as CHILD rather than ELEM.
#define V21_MachineBaseModelType(X, T) X(T, ATTR, BaseModelYear, "baseModelYear", Text)
#define V21_MachineHeadModelType(X, T) X(T, ATTR, HeadModelYear, "headModelYear", Text)

// OperatorKey is converted to an unsigned 32-bit number, unlike the Text members around it. An
// absent or empty key reaches conv::ToCardinal as a null value, not as 0.
#define V21_OperatorDefinitionType(X, T)                                       \
    X(T, ELEM, OperatorKey, "OperatorKey", Cardinal)                           \
    X(T, CHILD, OperatorUserID, "OperatorUserID", UserIDType)                  \
    X(T, CHILD, ContactInformation, "ContactInformation", ContactInformationType)

// Holds only what is added to IXMLMachineType; MachineKey, OperatorDefinition and the rest are
// inherited. A base class must be complete before it is extended, so MachineType has to stay above
// this type in V21_TYPES_HEAD. The item types named here belong to the other areas' tables.
#define V21_MachineHarvestedProductionType(X, T)                               \
    X(T, LIST, SpeciesGroupDefinition, "SpeciesGroupDefinition", SpeciesGroupDefinitionMachineType) \
    X(T, LIST, ProductDefinition, "ProductDefinition", ProductDefinitionMachineMachineHarvestedProductionType) \
    X(T, LIST, DiameterSectionDefinition, "DiameterSectionDefinition", DiameterSectionDefinitionMachineType) \
    X(T, LIST, ObjectDefinition, "ObjectDefinition", ObjectDefinitionMachineType) \
    X(T, LIST, Stem, "Stem", StemHarvestedProductionType)                      \
    X(T, CHILD, UserDefinedData, "UserDefinedData", UserDefinedDataHarvestedProductionType)
