/*
 * Lists XML element types and their members as X-macros, so that code expanding them can be
 * generated from one description. V21_TYPES_OBJECTS hands a macro T each type with the interface
 * it extends, and the V21_ table of the same type name hands a macro X each member: kind,
 * identifier, XML name and value type. A derived type's table holds its additions alone, the rest
 * coming through the base interface. Bases precede the types built on them, and that order has to
 * stay if interfaces are declared in list order.
 */
#pragma once
// Tables of the diameter-section, object and sub-object definitions.

#define V21_TYPES_OBJECTS(T)                                                   \
    T(NODE, DiameterSectionDefinitionType, IXMLNode)                           \
    T(NODE, DiameterSectionDefinitionMachineType, IXMLDiameterSectionDefinitionType) \
    T(NODE, ObjectDefinitionType, IXMLNode)                                    \
    T(NODE, LoggingFormType, IXMLNode)                                         \
    T(NODE, ContractNumberType, IXMLNode)                                      \
    T(NODE, RealEstateIDObjectType, IXMLNode)                                  \
    T(NODE, ObjectDefinitionMachineType, IXMLObjectDefinitionType)             \
    T(NODE, SubObjectDefinitionType, IXMLNode)                                 \
    T(NODE, SubObjectDefinitionMachineType, IXMLSubObjectDefinitionType)

#define V21_DiameterSectionDefinitionType(X, T)                                \
    X(T, CHILD, DiameterSectionUserID, "DiameterSectionUserID", UserIDType)    \
    X(T, ELEM, DiameterSectionName, "DiameterSectionName", Text)               \
    X(T, ELEM, MinimumDiameter, "MinimumDiameter", Cardinal)                   \
    X(T, ELEM, MinimumLength, "MinimumLength", Cardinal)                       \
    X(T, ELEM, DiameterSectionUsage, "DiameterSectionUsage", Text)

// A log's DiameterSectionProduction entries carry the same DiameterSectionKey, so the two are
// joined by that number.
#define V21_DiameterSectionDefinitionMachineType(X, T)                         \
    X(T, ELEM, DiameterSectionKey, "DiameterSectionKey", Cardinal)             \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)

// ForestOwner and AuditingOrganisation share one type and differ by tag alone. ObjectArea stays
// text, so a caller that computes with it has to convert it.
#define V21_ObjectDefinitionType(X, T)                                         \
    X(T, CHILD, ObjectUserID, "ObjectUserID", UserIDType)                      \
    X(T, ELEM, ObjectName, "ObjectName", Text)                                 \
    X(T, VLIST, ForestCertification, "ForestCertification", ForestCertificationTypeList) \
    X(T, CHILD, LoggingForm, "LoggingForm", LoggingFormType)                   \
    X(T, ELEM, ObjectArea, "ObjectArea", Text)                                 \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, CHILD, ForestOwner, "ForestOwner", ContactInformationType)            \
    X(T, CHILD, ContractNumber, "ContractNumber", ContractNumberType)          \
    X(T, CHILD, RealEstateIDObject, "RealEstateIDObject", RealEstateIDObjectType) \
    X(T, CHILD, AuditingOrganisation, "AuditingOrganisation", ContactInformationType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)

#define V21_LoggingFormType(X, T)                                              \
    X(T, ATTR, Agency, "agency", Text)                                         \
    X(T, ELEM, LoggingFormCode, "LoggingFormCode", Text)                       \
    X(T, ELEM, LoggingFormDescription, "LoggingFormDescription", Text)

// The attribute name starts with a capital, unlike "agency"; XML names are case-sensitive, so the
// spelling has to stay.
#define V21_ContractNumberType(X, T) X(T, ATTR, ContractCategory, "ContractCategory", Text)
// Serves both RealEstateIDObject and RealEstateIDSubObject, so a row added here shows up in
// objects and sub-objects alike.
#define V21_RealEstateIDObjectType(X, T) X(T, ATTR, Agency, "agency", Text)

// Sub-objects are nested in their object, so one is found by way of its object. The dates are
// unparsed text.
#define V21_ObjectDefinitionMachineType(X, T)                                  \
    X(T, ELEM, ObjectKey, "ObjectKey", Cardinal)                               \
    X(T, ELEM, TextFromMachine, "TextFromMachine", Text)                       \
    X(T, ELEM, StartDate, "StartDate", Text)                                   \
    X(T, ELEM, EndDate, "EndDate", Text)                                       \
    X(T, LIST, SubObject, "SubObject", SubObjectDefinitionMachineType)

// There are no owner, contract or certification rows here; the enclosing object holds those.
#define V21_SubObjectDefinitionType(X, T)                                      \
    X(T, CHILD, SubObjectUserID, "SubObjectUserID", UserIDType)                \
    X(T, ELEM, SubObjectName, "SubObjectName", Text)                           \
    X(T, ELEM, SubObjectArea, "SubObjectArea", Text)                           \
    X(T, CHILD, LoggingForm, "LoggingForm", LoggingFormType)                   \
    X(T, CHILD, RealEstateIDSubObject, "RealEstateIDSubObject", RealEstateIDObjectType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// A stem names its sub-object by this key, next to its ObjectKey.
#define V21_SubObjectDefinitionMachineType(X, T) X(T, ELEM, SubObjectKey, "SubObjectKey", Cardinal)
