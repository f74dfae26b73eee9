/*
 * Describes the upper part of a harvested production document as preprocessor tables: the root
 * with its units and version, the message header, and the machine with its operators. The type
 * list names each view type with its base, and a member table of the same name gives its
 * attributes and elements. Nothing is emitted until other code expands a table with its own T or
 * X, so one changed row reaches every expansion. Data is reached from the root through its Machine
 * list, whose items carry the species, product, object and stem lists. Types from other tables
 * need to be known only where a table is expanded.
 */
#pragma once
// Tables of the root, message header, machine and operators.

// Listed after every other area: the machine holds the lists of all of them.
#define V40_TYPES_HEAD(T)                                                      \
    T(NODE, HarvestedProductionType, IXMLNode)                                 \
    T(NODE, MessageHeaderType, IXMLNode)                                       \
    T(NODE, MachineType, IXMLNode)                                             \
    T(NODE, MachineBaseModelType, IXMLNode)                                    \
    T(NODE, OperatorDefinitionType, IXMLNode)                                  \
    T(NODE, MachineWithAttachmentType, IXMLMachineType)                        \
    T(NODE, MachineAttachmentModelType, IXMLNode)                              \
    T(NODE, MachineHarvestedProductionType, IXMLMachineWithAttachmentType)

// version is text here; callers read the number in it themselves.
#define V40_HarvestedProductionType(X, T)                                      \
    X(T, ATTR, MessageType, "messageType", Text)                               \
    X(T, ATTR, AreaUnit, "areaUnit", Text)                                     \
    X(T, ATTR, DiameterUnit, "diameterUnit", Text)                             \
    X(T, ATTR, LengthUnit, "lengthUnit", Text)                                 \
    X(T, ATTR, VolumeUnit, "volumeUnit", Text)                                 \
    X(T, ATTR, WeightUnit, "weightUnit", Text)                                 \
    X(T, ATTR, Version, "version", Text)                                       \
    X(T, ATTR, VersionDate, "versionDate", Text)                               \
    X(T, ATTR, CoordinateReferenceSystem, "coordinateReferenceSystem", Text)   \
    X(T, CHILD, HarvestedProductionHeader, "HarvestedProductionHeader", MessageHeaderType) \
    X(T, LIST, Machine, "Machine", MachineHarvestedProductionType)             \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// ModificationDate and CountryCode are CHILD rows because their elements carry an attribute beside
// the text. CreationDate has no such attribute here, so it is a plain ELEM and comes back as text
// directly. Turning the first two into ELEM rows would cut off modificationAuthor and
// countryCodeCategory.
#define V40_MessageHeaderType(X, T)                                            \
    X(T, ELEM, SenderApplication, "SenderApplication", Text)                   \
    X(T, ELEM, CreationDate, "CreationDate", Text)                             \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, ELEM, ApplicationVersionCreated, "ApplicationVersionCreated", Text)   \
    X(T, ELEM, ApplicationVersionModified, "ApplicationVersionModified", Text) \
    X(T, CHILD, CountryCode, "CountryCode", CountryCodeType)                   \
    X(T, CHILD, CreationCoordinates, "CreationCoordinates", CoordinatesType)

// MachineKey is text, leading zeros and all.
#define V40_MachineType(X, T)                                                  \
    X(T, ATTR, MachineCategory, "machineCategory", Text)                       \
    X(T, ELEM, MachineKey, "MachineKey", Text)                                 \
    X(T, ELEM, MachineUserID, "MachineUserID", Text)                           \
    X(T, ELEM, MachineOwnerID, "MachineOwnerID", Text)                         \
    X(T, ELEM, MachineApplicationVersion, "MachineApplicationVersion", Text)   \
    X(T, ELEM, MachineBaseManufacturer, "MachineBaseManufacturer", Text)       \
    X(T, CHILD, MachineBaseModel, "MachineBaseModel", MachineBaseModelType)    \
    X(T, ELEM, BaseMachineManufacturerID, "BaseMachineManufacturerID", Text)   \
    X(T, ELEM, RegistrationNumber, "RegistrationNumber", Text)                 \
    X(T, CHILD, MachineOwner, "MachineOwner", ContactInformationType)          \
    X(T, CHILD, LoggingContractor, "LoggingContractor", ContactInformationType) \
    X(T, LIST, OperatorDefinition, "OperatorDefinition", OperatorDefinitionType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// The model is the element's own text.
#define V40_MachineBaseModelType(X, T) X(T, ATTR, BaseModelYear, "baseModelYear", Text)

// OperatorKey is a number, unlike the machine's text key, so leading zeros are not part of its
// value and the two keys cannot be handled by the same code. The person's details sit one level
// down, in the same contact view that serves MachineOwner and LoggingContractor.
#define V40_OperatorDefinitionType(X, T)                                       \
    X(T, ELEM, OperatorKey, "OperatorKey", UInt64)                             \
    X(T, ELEM, OperatorUserID, "OperatorUserID", Text)                         \
    X(T, CHILD, ContactInformation, "ContactInformation", ContactInformationType)

// Middle link of the machine chain: it adds the attachment to what MachineType already offers. The
// pair is built like the base machine's own: the manufacturer is plain text, while the model is a
// child view because its element also has a year attribute.
#define V40_MachineWithAttachmentType(X, T)                                    \
    X(T, ELEM, MachineAttachmentManufacturer, "MachineAttachmentManufacturer", Text) \
    X(T, CHILD, MachineAttachmentModel, "MachineAttachmentModel", MachineAttachmentModelType)

// The model is the element's own text.
#define V40_MachineAttachmentModelType(X, T) X(T, ATTR, AttachmentModelYear, "attachmentModelYear", Text)

// Last link of the machine chain and the type bound to each Machine of the root. Species groups,
// products, objects and stems are sibling lists, and the tables declare no link between them. A
// caller joins them by key: a product with SpeciesGroupKey 3 is matched to the species group whose
// own SpeciesGroupKey is 3, not to the third item of the list.
#define V40_MachineHarvestedProductionType(X, T)                               \
    X(T, LIST, SpeciesGroupDefinition, "SpeciesGroupDefinition", SpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyType) \
    X(T, LIST, ProductDefinition, "ProductDefinition", ProductDefinitionMachineHarvestedProductionType) \
    X(T, LIST, ObjectDefinition, "ObjectDefinition", ObjectDefinitionMachineWithDiameterSectionDefinitionsType) \
    X(T, LIST, Stem, "Stem", StemHarvestedProductionType)                      \
    X(T, CHILD, UserDefinedData, "UserDefinedData", UserDefinedDataHarvestedProductionType) \
    X(T, LIST, TrackCoordinates, "TrackCoordinates", TrackCoordinatesWithStemKeyType)
