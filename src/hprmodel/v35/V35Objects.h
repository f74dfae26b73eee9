/*
 * Describes where and under which limits the machine worked, as macro tables for diameter
 * sections, objects and sub-objects. Each of the three is split into a base with the descriptive
 * fields and a machine variant that adds the keys, and each base is listed before its variant. An
 * object holds its sub-objects in a list, so they are reached through their object. Both levels
 * share the logging-form and real-estate views, so a row added to either view appears on objects
 * and sub-objects alike.
 */
#pragma once
// Tables of the diameter-section, object and sub-object definitions.
//
// Every DiameterSectionDefinition, ObjectDefinition and SubObject element is
// bound to the machine variant; the base views are bound to nothing alone.
// The contract number and the real-estate identities are their element's
// own text.

#define V35_TYPES_OBJECTS(T)                                                   \
    T(NODE, DiameterSectionDefinitionType, IXMLNode)                           \
    T(NODE, DiameterSectionDefinitionMachineType, IXMLDiameterSectionDefinitionType) \
    T(NODE, CommonObjectDefinitionType, IXMLNode)                              \
    T(NODE, LoggingFormType, IXMLNode)                                         \
    T(NODE, ContractNumberType, IXMLNode)                                      \
    T(NODE, RealEstateIDObjectType, IXMLNode)                                  \
    T(NODE, ObjectDefinitionMachineType, IXMLCommonObjectDefinitionType)       \
    T(NODE, SubObjectDefinitionType, IXMLNode)                                 \
    T(NODE, SubObjectDefinitionMachineType, IXMLSubObjectDefinitionType)

// The two minimums are bare numbers with no unit beside them; the root element carries
// diameterUnit and lengthUnit as attributes.
#define V35_DiameterSectionDefinitionType(X, T)                                \
    X(T, CHILD, DiameterSectionUserID, "DiameterSectionUserID", UserIDType)    \
    X(T, ELEM, DiameterSectionName, "DiameterSectionName", Text)               \
    X(T, ELEM, MinimumDiameter, "MinimumDiameter", Cardinal)                   \
    X(T, ELEM, MinimumLength, "MinimumLength", Cardinal)                       \
    X(T, ELEM, DiameterSectionUsage, "DiameterSectionUsage", Text)

// Adds only the section's own key and the key of a species group. Name and limits are read from
// the same element through the base.
#define V35_DiameterSectionDefinitionMachineType(X, T)                         \
    X(T, ELEM, DiameterSectionKey, "DiameterSectionKey", Cardinal)             \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)

// The area stays text; owner and auditor are two children of one view type.
#define V35_CommonObjectDefinitionType(X, T)                                   \
    X(T, CHILD, ObjectUserID, "ObjectUserID", UserIDType)                      \
    X(T, ELEM, ObjectName, "ObjectName", Text)                                 \
    X(T, CHILD, ObjectModificationDate, "ObjectModificationDate", ModificationDateType) \
    X(T, VLIST, ForestCertification, "ForestCertification", ForestCertificationTypeList) \
    X(T, CHILD, LoggingForm, "LoggingForm", LoggingFormType)                   \
    X(T, ELEM, ObjectArea, "ObjectArea", Text)                                 \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, CHILD, ForestOwner, "ForestOwner", ContactInformationType)            \
    X(T, CHILD, ContractNumber, "ContractNumber", ContractNumberType)          \
    X(T, CHILD, RealEstateIDObject, "RealEstateIDObject", RealEstateIDObjectType) \
    X(T, CHILD, AuditingOrganisation, "AuditingOrganisation", ContactInformationType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// The agency is an attribute, while code and description are child elements, so the kinds must not
// be swapped when rows are edited.
#define V35_LoggingFormType(X, T)                                              \
    X(T, ATTR, Agency, "agency", Text)                                         \
    X(T, ELEM, LoggingFormCode, "LoggingFormCode", Text)                       \
    X(T, ELEM, LoggingFormDescription, "LoggingFormDescription", Text)

// The attribute name starts with a capital, unlike agency in the tables around it. XML names are
// case-sensitive, so a lower-case spelling would name a different attribute.
#define V35_ContractNumberType(X, T) X(T, ATTR, ContractCategory, "ContractCategory", Text)

// Serves RealEstateIDObject and RealEstateIDSubObject alike.
#define V35_RealEstateIDObjectType(X, T) X(T, ATTR, Agency, "agency", Text)

// Dates stay text.
#define V35_ObjectDefinitionMachineType(X, T)                                  \
    X(T, ELEM, ObjectKey, "ObjectKey", Cardinal)                               \
    X(T, ELEM, TextFromMachine, "TextFromMachine", Text)                       \
    X(T, ELEM, StartDate, "StartDate", Text)                                   \
    X(T, ELEM, EndDate, "EndDate", Text)                                       \
    X(T, LIST, SubObject, "SubObject", SubObjectDefinitionMachineType)

// Follows the object's table in a shorter form, without owner, contract, certification or
// modification date. It cannot share the object's base, because the tags differ: SubObjectName
// here, ObjectName there. The area is text here as well.
#define V35_SubObjectDefinitionType(X, T)                                      \
    X(T, CHILD, SubObjectUserID, "SubObjectUserID", UserIDType)                \
    X(T, ELEM, SubObjectName, "SubObjectName", Text)                           \
    X(T, ELEM, SubObjectArea, "SubObjectArea", Text)                           \
    X(T, CHILD, LoggingForm, "LoggingForm", LoggingFormType)                   \
    X(T, CHILD, RealEstateIDSubObject, "RealEstateIDSubObject", RealEstateIDObjectType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// There is no ObjectKey row: which object a sub-object belongs to shows only in the nesting.
// Tracking coordinates, which stand outside the objects, carry both keys instead.
#define V35_SubObjectDefinitionMachineType(X, T) X(T, ELEM, SubObjectKey, "SubObjectKey", Cardinal)
