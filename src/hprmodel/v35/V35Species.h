/*
 * Describes the species-group part of a v35 document as data, for macros that expand it. The type
 * list hands each type to the macro T, and the table named V35_ plus the type's name hands that
 * type's members to X, with T passed along. The first word of a member row says where the value
 * lives: ATTR an attribute, ELEM a child's text, CHILD one nested node, LIST repeated nodes, VLIST
 * repeated simple values. A base must stand before the types that extend it. Keep // comments out
 * of the continued rows: the backslash joins lines first, so one would swallow the rest of the
 * macro.
 */
#pragma once
// Tables of the species-group definitions.

// The species-group chain is common -> with details -> with details and
// key; only the last is bound (every SpeciesGroupDefinition). InfoType,
// VersionType and LoggingOrganisationType serve the product and object
// definitions as well. BarkDeduction binds by its parent: a
// BarkDeductionType under German, a BarkDeductionDistanceType under
// GermanDistanceBased.
#define V35_TYPES_SPECIES(T)                                                   \
    T(NODE, CommonSpeciesGroupDefinitionType, IXMLNode)                        \
    T(NODE, InfoType, IXMLNode)                                                \
    T(NODE, VersionType, IXMLNode)                                             \
    T(NODE, StemTypeDefinitionType, IXMLNode)                                  \
    T(NODE, LoggingOrganisationType, IXMLNode)                                 \
    T(NODE, SpeciesGroupDefinitionWithDetailsType, IXMLCommonSpeciesGroupDefinitionType) \
    T(NODE, DBHHeightType, IXMLNode)                                           \
    T(NODE, GradesType, IXMLNode)                                              \
    T(NODE, GradeType, IXMLNode)                                               \
    T(NODE, BarkFunctionType, IXMLNode)                                        \
    T(NODE, SwedishZaccoType, IXMLNode)                                        \
    T(COLL, GermanType, BarkDeductionType, BarkDeduction)                      \
    T(NODE, BarkDeductionType, IXMLNode)                                       \
    T(NODE, GermanDistanceType, IXMLNode)                                      \
    T(NODE, BarkDeductionDistanceType, IXMLNode)                               \
    T(NODE, Silvanor2004ScotsPineType, IXMLNode)                               \
    T(NODE, LogisticTypeBarkModelType, IXMLNode)                               \
    T(NODE, SoundKnotFunctionType, IXMLNode)                                   \
    T(NODE, ButtEndProfileExtrapolationType, IXMLNode)                         \
    T(COLL, ButtEndProfileExtrapolationTableType, ExtrapolationCoefficientType, \
      ExtrapolationCoefficient)                                                \
    T(NODE, ExtrapolationCoefficientType, IXMLNode)                            \
    T(COLL, ButtEndProfileExtrapolationFunctionType,                           \
      ButtEndProfileExtrapolationFunctionParameterType, Parameter)             \
    T(NODE, ButtEndProfileExtrapolationFunctionParameterType, IXMLNode)        \
    T(NODE, EstonianVolumeParametersType, IXMLNode)                            \
    T(NODE, StemCodeType, IXMLNode)                                            \
    T(NODE, SpeciesGroupDefinitionWithDetailsAndKeyType,                       \
      IXMLSpeciesGroupDefinitionWithDetailsType)

// The presentation order comes after Extension.
#define V35_CommonSpeciesGroupDefinitionType(X, T)                             \
    X(T, CHILD, SpeciesGroupModificationDate, "SpeciesGroupModificationDate",  \
      ModificationDateType)                                                    \
    X(T, CHILD, SpeciesGroupUserID, "SpeciesGroupUserID", UserIDType)          \
    X(T, ELEM, SpeciesGroupName, "SpeciesGroupName", Text)                     \
    X(T, CHILD, SpeciesGroupInfo, "SpeciesGroupInfo", InfoType)                \
    X(T, CHILD, SpeciesGroupVersion, "SpeciesGroupVersion", VersionType)       \
    X(T, LIST, StemTypeDefinition, "StemTypeDefinition", StemTypeDefinitionType) \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)                         \
    X(T, ELEM, SpeciesGroupPresentationOrder, "SpeciesGroupPresentationOrder", Cardinal)

// Info, version, breast height, bark deductions, coefficients and stem
// codes: the value is the element's own text.
#define V35_InfoType(X, T)                                                     \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)
// Same single row as InfoType, yet a type of its own, so a row added for the version does not show
// up on the info element.
#define V35_VersionType(X, T)                                                  \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// The code is Text, not a number, so codes such as "010" and "10" stay distinct. Stem types repeat
// under one species group, each with its own code and name.
#define V35_StemTypeDefinitionType(X, T)                                       \
    X(T, ELEM, StemTypeCode, "StemTypeCode", Text)                             \
    X(T, ELEM, StemTypeName, "StemTypeName", Text)

// Contact data sits two levels down: ContactInformation, then Address for the street and city.
// Both types come from the shared tables, which therefore have to be listed before this area.
#define V35_LoggingOrganisationType(X, T)                                      \
    X(T, CHILD, ContactInformation, "ContactInformation", ContactInformationType) \
    X(T, ELEM, District, "District", Text)                                     \
    X(T, ELEM, Team, "Team", Text)

// These rows add to those of the common base, so the name, user id and Extension are not repeated
// here. The modificationRestricted flag belongs to the single parts, not to the group as a whole:
// the Estonian parameters have none, and each StemCode item has its own.
#define V35_SpeciesGroupDefinitionWithDetailsType(X, T)                        \
    X(T, CHILD, DBHHeight, "DBHHeight", DBHHeightType)                         \
    X(T, CHILD, Grades, "Grades", GradesType)                                  \
    X(T, CHILD, BarkFunction, "BarkFunction", BarkFunctionType)                \
    X(T, CHILD, SoundKnotFunction, "SoundKnotFunction", SoundKnotFunctionType) \
    X(T, CHILD, ButtEndProfileExtrapolation, "ButtEndProfileExtrapolation",    \
      ButtEndProfileExtrapolationType)                                         \
    X(T, CHILD, EstonianVolumeParameters, "EstonianVolumeParameters",          \
      EstonianVolumeParametersType)                                            \
    X(T, LIST, StemCode, "StemCode", StemCodeType)

// With the text 1300 and the attribute set to true, the member yields just the flag; 1300 has to
// be read from the node's text.
#define V35_DBHHeightType(X, T)                                                \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// The two start grades are single elements beside the repeated Grade items. Nothing here ties them
// to a GradeNumber in the list, so code that looks a start grade up must handle finding no match.
#define V35_GradesType(X, T)                                                   \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, StartGrade, "StartGrade", Cardinal)                             \
    X(T, ELEM, MTHStartGrade, "MTHStartGrade", Cardinal)                       \
    X(T, LIST, Grade, "Grade", GradeType)

// A grade carries its number itself, so look it up by GradeNumber and not by its place: in a list
// of grades 1, 3 and 5 the second item is grade 3.
#define V35_GradeType(X, T)                                                    \
    X(T, ELEM, GradeNumber, "GradeNumber", Cardinal)                           \
    X(T, ELEM, GradeName, "GradeName", Text)

// All five bark models are offered; which one is present is not checked.
#define V35_BarkFunctionType(X, T)                                             \
    X(T, ATTR, BarkFunctionCategory, "barkFunctionCategory", Text)             \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, CHILD, SwedishZacco, "SwedishZacco", SwedishZaccoType)                \
    X(T, CHILD, German, "German", GermanType)                                  \
    X(T, CHILD, GermanDistanceBased, "GermanDistanceBased", GermanDistanceType) \
    X(T, CHILD, Silvanor2004ScotsPine, "Silvanor2004ScotsPine", Silvanor2004ScotsPineType) \
    X(T, CHILD, LogisticTypeBarkModel, "LogisticTypeBarkModel", LogisticTypeBarkModelType)

// Coefficients stay Text because a value such as 0.045 has a fraction, which a whole-number
// Cardinal cannot hold. The caller converts them, as with the other bark models.
#define V35_SwedishZaccoType(X, T)                                             \
    X(T, ELEM, ConstantA, "ConstantA", Text)                                   \
    X(T, ELEM, FactorB, "FactorB", Text)

// Empty because the type list already names BarkDeduction as the item of this collection, and the
// element has no further members. The table is still defined, so that each listed type has one.
#define V35_GermanType(X, T)

// No upper limit is stored beside the lower one, so an entry alone does not tell where its class
// ends. With limits 0, 200 and 300, the end of the first class has to come from the second entry.
#define V35_BarkDeductionType(X, T)                                            \
    X(T, ATTR, LowerDiameterLimit, "lowerDiameterLimit", Cardinal)

// Three sibling lists: the deductions and the lower limits of the classes on two axes. The limits
// are plain numbers, not nodes. With distance limits 0, 100 and 200 and DBH limits 0 and 300 there
// are 3 x 2 = 6 class pairs.
#define V35_GermanDistanceType(X, T)                                           \
    X(T, LIST, BarkDeduction, "BarkDeduction", BarkDeductionDistanceType)      \
    X(T, VLIST, DistanceClassLowerLimit, "DistanceClassLowerLimit", NonNegativeIntegerList) \
    X(T, VLIST, DBHClassLowerLimit, "DBHClassLowerLimit", NonNegativeIntegerList)

// The pair of attributes places a deduction in the classes listed by the parent, whose elements
// have the same member names. XML names are case-sensitive, so the spelling "dBHClassLowerLimit"
// must stay distinct from the parent's "DBHClassLowerLimit".
#define V35_BarkDeductionDistanceType(X, T)                                    \
    X(T, ATTR, DistanceClassLowerLimit, "distanceClassLowerLimit", Cardinal)   \
    X(T, ATTR, DBHClassLowerLimit, "dBHClassLowerLimit", Cardinal)

// A plain text element here, unlike the Latitude of the coordinates, which is a LatitudeType node
// with a category attribute.
#define V35_Silvanor2004ScotsPineType(X, T) X(T, ELEM, Latitude, "Latitude", Text)

// The element names are lower case; the getters upper-case the first letter.
#define V35_LogisticTypeBarkModelType(X, T)                                    \
    X(T, ELEM, A1, "a1", Text)                                                 \
    X(T, ELEM, A2, "a2", Text)                                                 \
    X(T, ELEM, A3, "a3", Text)                                                 \
    X(T, ELEM, B1, "b1", Text)                                                 \
    X(T, ELEM, B2, "b2", Text)                                                 \
    X(T, ELEM, B3, "b3", Text)

// One grade in SoundKnotFunctionGrade stands beside a repeated GradeIncluded. With grade 2 and
// GradeIncluded elements 1 and 3, the value list holds 1 and 3 and the single member stays 2. The
// constant, the factors and the tolerance are Text.
#define V35_SoundKnotFunctionType(X, T)                                        \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, ConstantA, "ConstantA", Text)                                   \
    X(T, ELEM, FactorB, "FactorB", Text)                                       \
    X(T, ELEM, FactorC, "FactorC", Text)                                       \
    X(T, ELEM, ToleranceD, "ToleranceD", Text)                                 \
    X(T, ELEM, SoundKnotFunctionGrade, "SoundKnotFunctionGrade", Cardinal)     \
    X(T, VLIST, GradeIncluded, "GradeIncluded", PositiveIntegerList)

// The table and the function are both offered whatever the method attribute says. Code that reads
// a profile has to find out which of them the document holds before using its items.
#define V35_ButtEndProfileExtrapolationType(X, T)                              \
    X(T, ATTR, ButtEndProfileExtrapolationMethod, "buttEndProfileExtrapolationMethod", Text) \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, ReferenceHeight, "ReferenceHeight", Cardinal)                   \
    X(T, CHILD, ButtEndProfileExtrapolationTable, "ButtEndProfileExtrapolationTable", \
      ButtEndProfileExtrapolationTableType)                                    \
    X(T, CHILD, ButtEndProfileExtrapolationFunction, "ButtEndProfileExtrapolationFunction", \
      ButtEndProfileExtrapolationFunctionType)

// No member rows: the items are the ExtrapolationCoefficient elements named in the type list.
#define V35_ButtEndProfileExtrapolationTableType(X, T)

// The coefficient is found by both classes together. Entries for diameter class 200 at distance
// classes 0 and 100 share the first attribute and differ in the second, so matching on one of them
// is not enough.
#define V35_ExtrapolationCoefficientType(X, T)                                 \
    X(T, ATTR, DiameterClass, "diameterClass", Cardinal)                       \
    X(T, ATTR, DistanceClass, "distanceClass", Cardinal)

// The category is an attribute of the element itself, not an item.
#define V35_ButtEndProfileExtrapolationFunctionType(X, T)                      \
    X(T, ATTR, ButtEndProfileExtrapolationFunctionCategory,                    \
      "ButtEndProfileExtrapolationFunctionCategory", Text)

// Parameters are open name and value pairs, so a document can bring a new parameter without a new
// row here. The value is Text, to be converted by whoever knows the parameter. The type list gives
// the element name, Parameter, which is shorter than the type's name.
#define V35_ButtEndProfileExtrapolationFunctionParameterType(X, T)             \
    X(T, ELEM, ParameterName, "ParameterName", Text)                           \
    X(T, ELEM, ParameterValue, "ParameterValue", Text)

// A fixed set of three named elements, unlike the name and value pairs above: a further parameter
// would need its own row.
#define V35_EstonianVolumeParametersType(X, T)                                 \
    X(T, ELEM, ParameterA1, "ParameterA1", Text)                               \
    X(T, ELEM, ParameterA2, "ParameterA2", Text)                               \
    X(T, ELEM, ParameterA3, "ParameterA3", Text)

// A repeated node with a flag here, whereas the StemCode of a stem is a single plain text element.
// The two share the element name but not the type.
#define V35_StemCodeType(X, T)                                                 \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// Adds just the key; the other members come through the two bases. Stems carry a SpeciesGroupKey
// of the same kind, so change the kind in both tables or comparing the keys no longer works.
#define V35_SpeciesGroupDefinitionWithDetailsAndKeyType(X, T)                  \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)
