/*
 * Describes the top of the document as macro tables, from the root through the message header to
 * the machines. Each row gives a kind, an accessor name, the XML name and a value or view type;
 * the same rows are expanded for the classes, their definitions and the type information, so one
 * edit here changes all three. Each Machine element is bound to the last type in the list, which
 * gathers its fields through two bases. TrackCoordinatesType extends a coordinates view not
 * declared here, so an earlier area must list that one first.
 */
#pragma once
// Tables of the root, message header, machine, operators and tracking.

// Listed after every other area: the machine holds the lists of all of them.
#define V35_TYPES_HEAD(T)                                                      \
    T(NODE, HarvestedProductionType, IXMLNode)                                 \
    T(NODE, MessageHeaderType, IXMLNode)                                       \
    T(NODE, CountryCodeType, IXMLNode)                                         \
    T(NODE, MachineType, IXMLNode)                                             \
    T(NODE, MachineBaseModelType, IXMLNode)                                    \
    T(NODE, OperatorDefinitionType, IXMLNode)                                  \
    T(COLL, TrackingType, TrackCoordinatesType, TrackCoordinates)              \
    T(NODE, TrackCoordinatesType, IXMLCoordinatesType)                         \
    T(NODE, MachineWithHeadType, IXMLMachineType)                              \
    T(NODE, MachineHeadModelType, IXMLNode)                                    \
    T(NODE, MachineHarvestedProductionType, IXMLMachineWithHeadType)

// version is text; callers read the number in it themselves.
#define V35_HarvestedProductionType(X, T)                                      \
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

// CountryCode is a child view and not a plain Text element because it carries an attribute besides
// its text. CreationDate is plain text, while ModificationDate is a view of its own, so the two
// are read in different ways.
#define V35_MessageHeaderType(X, T)                                            \
    X(T, ELEM, SenderApplication, "SenderApplication", Text)                   \
    X(T, ELEM, CreationDate, "CreationDate", Text)                             \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, ELEM, ApplicationVersionCreated, "ApplicationVersionCreated", Text)   \
    X(T, ELEM, ApplicationVersionModified, "ApplicationVersionModified", Text) \
    X(T, CHILD, CountryCode, "CountryCode", CountryCodeType)                   \
    X(T, CHILD, CreationCoordinates, "CreationCoordinates", CoordinatesType)

// The code is the element's own text.
#define V35_CountryCodeType(X, T) X(T, ATTR, CountryCodeCategory, "countryCodeCategory", Text)

// MachineKey is text, leading zeros and all.
#define V35_MachineType(X, T)                                                  \
    X(T, ATTR, MachineCategory, "machineCategory", Text)                       \
    X(T, ELEM, MachineKey, "MachineKey", Text)                                 \
    X(T, CHILD, MachineUserID, "MachineUserID", UserIDType)                    \
    X(T, ELEM, MachineOwnerID, "MachineOwnerID", Text)                         \
    X(T, ELEM, MachineApplicationVersion, "MachineApplicationVersion", Text)   \
    X(T, ELEM, MachineBaseManufacturer, "MachineBaseManufacturer", Text)       \
    X(T, CHILD, MachineBaseModel, "MachineBaseModel", MachineBaseModelType)    \
    X(T, ELEM, BaseMachineManufacturerID, "BaseMachineManufacturerID", Text)   \
    X(T, ELEM, RegistrationNumber, "RegistrationNumber", Text)                 \
    X(T, CHILD, MachineOwner, "MachineOwner", ContactInformationType)          \
    X(T, CHILD, LoggingContractor, "LoggingContractor", ContactInformationType) \
    X(T, LIST, OperatorDefinition, "OperatorDefinition", OperatorDefinitionType) \
    X(T, CHILD, Tracking, "Tracking", TrackingType)                            \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// The model is the element's own text.
#define V35_MachineBaseModelType(X, T) X(T, ATTR, BaseModelYear, "baseModelYear", Text)

// The machine keeps these in a list, one view per OperatorDefinition element. The numeric key and
// the user ID are separate fields: the key is a direct value, the user ID a nested view.
// ContactInformationType also serves the machine owner and the logging contractor, so a change to
// it reaches them too.
#define V35_OperatorDefinitionType(X, T)                                       \
    X(T, ELEM, OperatorKey, "OperatorKey", Cardinal)                           \
    X(T, CHILD, OperatorUserID, "OperatorUserID", UserIDType)                  \
    X(T, CHILD, ContactInformation, "ContactInformation", ContactInformationType)

// The Tracking element itself is the list of its TrackCoordinates.
#define V35_TrackingType(X, T)

// TrackingKey is text; the other keys are Cardinal.
#define V35_TrackCoordinatesType(X, T)                                         \
    X(T, ELEM, TrackingKey, "TrackingKey", Text)                               \
    X(T, ELEM, ObjectKey, "ObjectKey", Cardinal)                               \
    X(T, ELEM, SubObjectKey, "SubObjectKey", Cardinal)                         \
    X(T, ELEM, CableTractionAssist, "CableTractionAssist", Boolean)

// The middle step between the plain machine and the harvested-production machine. Inheritance here
// joins field tables, not XML levels: these elements lie directly under Machine, next to those of
// the base. The model needs a view for its year attribute; in <MachineHeadModel
// headModelYear="2015">H1</MachineHeadModel> the year reads as the text 2015 and the model as H1.
#define V35_MachineWithHeadType(X, T)                                          \
    X(T, ELEM, MachineHeadManufacturer, "MachineHeadManufacturer", Text)       \
    X(T, CHILD, MachineHeadModel, "MachineHeadModel", MachineHeadModelType)

// The model is the element's own text.
#define V35_MachineHeadModelType(X, T) X(T, ATTR, HeadModelYear, "headModelYear", Text)

// These rows name view types from the other areas, which is why those areas are listed earlier.
// The definitions and the stems are sibling lists under one machine, not nested in each other.
// Keys such as SpeciesGroupKey are plain numbers in the tables; no row declares a link, so code
// that follows a key has to search the matching list itself. UserDefinedData is a single child,
// unlike the five lists above it.
#define V35_MachineHarvestedProductionType(X, T)                               \
    X(T, LIST, SpeciesGroupDefinition, "SpeciesGroupDefinition",               \
      SpeciesGroupDefinitionWithDetailsAndKeyType)                             \
    X(T, LIST, ProductDefinition, "ProductDefinition", ProductDefinitionMachineHarvestedProductionType) \
    X(T, LIST, DiameterSectionDefinition, "DiameterSectionDefinition", DiameterSectionDefinitionMachineType) \
    X(T, LIST, ObjectDefinition, "ObjectDefinition", ObjectDefinitionMachineType) \
    X(T, LIST, Stem, "Stem", StemHarvestedProductionType)                      \
    X(T, CHILD, UserDefinedData, "UserDefinedData", UserDefinedDataHarvestedProductionType)
