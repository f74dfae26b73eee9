/*
 * Lays out as macro tables what can be read from a harvest object, its sub-objects and its
 * diameter sections. The type list gives each view type a kind and a base, and the member table of
 * the same name lists its rows; both take effect only when a caller passes in T or X. A base
 * stands ahead of the types derived from it, but a child or item type may come after its user, as
 * SubObjectDefinitionMachineType does. An expansion that needs such a name early has to declare it
 * beforehand.
 */
#pragma once
// Tables of the harvest objects, their sub-objects and diameter sections.

// Three chains: common object -> machine object -> with diameter sections
// (every ObjectDefinition), sub-object -> machine sub-object (every
// SubObject), diameter section -> machine diameter section (every item of
// DiameterSectionDefinitions).
#define V40_TYPES_OBJECTS(T)                                                   \
    T(NODE, CommonObjectDefinitionType, IXMLNode)                              \
    T(NODE, LoggingFormType, IXMLNode)                                         \
    T(NODE, ContractNumberType, IXMLNode)                                      \
    T(NODE, MultiPolygonType, IXMLNode)                                        \
    T(NODE, ObjectDefinitionMachineType, IXMLCommonObjectDefinitionType)       \
    T(NODE, SubObjectDefinitionType, IXMLNode)                                 \
    T(NODE, SubObjectDefinitionMachineType, IXMLSubObjectDefinitionType)       \
    T(NODE, ObjectDefinitionMachineWithDiameterSectionDefinitionsType,         \
      IXMLObjectDefinitionMachineType)                                         \
    T(COLL, DiameterSectionDefinitionsHarvestedProductionType,                 \
      DiameterSectionDefinitionMachineType, DiameterSectionDefinition)         \
    T(NODE, DiameterSectionDefinitionType, IXMLNode)                           \
    T(NODE, DiameterSectionDefinitionMachineType, IXMLDiameterSectionDefinitionType)

// ForestOwner and AuditingOrganisation are two children of one view type.
#define V40_CommonObjectDefinitionType(X, T)                                   \
    X(T, ELEM, ObjectUserID, "ObjectUserID", Text)                             \
    X(T, ELEM, ObjectName, "ObjectName", Text)                                 \
    X(T, CHILD, ObjectModificationDate, "ObjectModificationDate", ModificationDateType) \
    X(T, VLIST, ForestCertification, "ForestCertification", ForestCertificationTypeList) \
    X(T, CHILD, LoggingForm, "LoggingForm", LoggingFormType)                   \
    X(T, ELEM, ObjectArea, "ObjectArea", Double)                               \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, CHILD, ForestOwner, "ForestOwner", ContactInformationType)            \
    X(T, CHILD, ContractNumber, "ContractNumber", ContractNumberType)          \
    X(T, ELEM, RealEstateIDObject, "RealEstateIDObject", Text)                 \
    X(T, CHILD, AuditingOrganisation, "AuditingOrganisation", ContactInformationType) \
    X(T, CHILD, BorderPolygon, "BorderPolygon", MultiPolygonType)              \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// Objects and sub-objects both bind this type, so a changed row shows at both levels. The code is
// text, so "01" and "1" are different codes.
#define V40_LoggingFormType(X, T)                                              \
    X(T, ATTR, Agency, "agency", Text)                                         \
    X(T, ELEM, LoggingFormCode, "LoggingFormCode", Text)                       \
    X(T, ELEM, LoggingFormDescription, "LoggingFormDescription", Text)

// The contract number is the element's own text.
#define V40_ContractNumberType(X, T) X(T, ATTR, ContractCategory, "ContractCategory", Text)

// The GeoJSON text is passed through unparsed.
#define V40_MultiPolygonType(X, T)                                             \
    X(T, ATTR, GISCoordinateReferenceSystem, "GISCoordinateReferenceSystem", Text) \
    X(T, ELEM, MultiPolygonGeoJSON, "MultiPolygonGeoJSON", Text)

// Dates stay text.
#define V40_ObjectDefinitionMachineType(X, T)                                  \
    X(T, ELEM, ObjectKey, "ObjectKey", UInt64)                                 \
    X(T, ELEM, TextFromMachine, "TextFromMachine", Text)                       \
    X(T, ELEM, StartDate, "StartDate", Text)                                   \
    X(T, ELEM, EndDate, "EndDate", Text)                                       \
    X(T, LIST, SubObject, "SubObject", SubObjectDefinitionMachineType)

// Repeats the logging form, area and extension of an object at the lower level. Owner, contract,
// certification and border polygon have no rows here and have to be taken from the enclosing
// object. There is no SubObject list either, so nesting ends at one level.
#define V40_SubObjectDefinitionType(X, T)                                      \
    X(T, ELEM, SubObjectUserID, "SubObjectUserID", Text)                       \
    X(T, ELEM, SubObjectName, "SubObjectName", Text)                           \
    X(T, ELEM, SubObjectArea, "SubObjectArea", Double)                         \
    X(T, CHILD, LoggingForm, "LoggingForm", LoggingFormType)                   \
    X(T, ELEM, RealEstateIDSubObject, "RealEstateIDSubObject", Text)           \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// The key is the only addition; the name, area and the rest come from the base. Code that holds
// just the base view has no SubObjectKey member to call.
#define V40_SubObjectDefinitionMachineType(X, T) X(T, ELEM, SubObjectKey, "SubObjectKey", UInt64)

// A CHILD and not a LIST, because the sections sit inside a wrapper element. The path is
// ObjectDefinition, then DiameterSectionDefinitions, then the single DiameterSectionDefinition
// items.
#define V40_ObjectDefinitionMachineWithDiameterSectionDefinitionsType(X, T)    \
    X(T, CHILD, DiameterSectionDefinitions, "DiameterSectionDefinitions",      \
      DiameterSectionDefinitionsHarvestedProductionType)

// Only the attribute needs a row. The items come from the COLL entry in the type list, where the
// third argument is the item type and the fourth the item's element name; in a NODE entry the
// third argument is the base instead.
#define V40_DiameterSectionDefinitionsHarvestedProductionType(X, T)            \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// Both minimums are unsigned whole numbers, so 120 fits while -1 or 12.5 does not. The
// modification date is a child view so that its author attribute stays reachable.
#define V40_DiameterSectionDefinitionType(X, T)                                \
    X(T, ELEM, DiameterSectionUserID, "DiameterSectionUserID", Text)           \
    X(T, ELEM, DiameterSectionName, "DiameterSectionName", Text)               \
    X(T, ELEM, MinimumDiameter, "MinimumDiameter", Cardinal)                   \
    X(T, ELEM, MinimumLength, "MinimumLength", Cardinal)                       \
    X(T, ELEM, DiameterSectionUsage, "DiameterSectionUsage", Text)             \
    X(T, CHILD, DiameterSectionModificationDate, "DiameterSectionModificationDate", \
      ModificationDateType)

// Each section has its own species group key, so sections in one collection can name different
// groups. A caller looking for the sections of one species has to filter by SpeciesGroupKey, as
// the collection does not group them.
#define V40_DiameterSectionDefinitionMachineType(X, T)                         \
    X(T, ELEM, DiameterSectionKey, "DiameterSectionKey", UInt64)               \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", UInt64)
