/*
 * Describes species groups as macro tables, from names and grades to stem functions and the
 * several forms of bark function. The types are chained or nested: a species group holds its
 * functions as child views, and its bark functions as a list whose items offer one child for each
 * form of calculation. The views give access to parameters only; no formula is worked out here.
 * Where an element is nothing but a run of equal children it is a COLL type, with the items named
 * in the type list. Where it has other element children as well, the run is a LIST row in its
 * member table.
 */
#pragma once
// Tables of the species-group definitions, stem functions and bark functions.

// InfoType, VersionType and LoggingOrganisationType serve the product and
// object definitions as well. The species-group chain is common -> with
// details -> with bark functions and key; only the last is bound (every
// SpeciesGroupDefinition). BarkDeduction binds by its parent: a
// BarkDeductionType under MatrixDiameter, a BarkDeductionDistanceType under
// MatrixDistanceDBH.
#define V40_TYPES_SPECIES(T)                                                   \
    T(NODE, InfoType, IXMLNode)                                                \
    T(NODE, VersionType, IXMLNode)                                             \
    T(NODE, LoggingOrganisationType, IXMLNode)                                 \
    T(NODE, CommonSpeciesGroupDefinitionType, IXMLNode)                        \
    T(NODE, StemTypeDefinitionType, IXMLNode)                                  \
    T(NODE, SpeciesGroupDefinitionWithDetailsType, IXMLCommonSpeciesGroupDefinitionType) \
    T(NODE, DBHHeightType, IXMLNode)                                           \
    T(NODE, GradesType, IXMLNode)                                              \
    T(NODE, GradeType, IXMLNode)                                               \
    T(COLL, StemCodesType, StemCodeSpeciesGroupDefinitionType, StemCode)       \
    T(NODE, StemCodeSpeciesGroupDefinitionType, IXMLNode)                      \
    T(NODE, SoundKnotFunctionType, IXMLNode)                                   \
    T(NODE, ButtEndProfileExtrapolationType, IXMLNode)                         \
    T(COLL, ButtEndProfileExtrapolationTableType, ExtrapolationCoefficientType, \
      ExtrapolationCoefficient)                                                \
    T(NODE, ExtrapolationCoefficientType, IXMLNode)                            \
    T(COLL, ButtEndProfileExtrapolationFunctionType,                           \
      ButtEndProfileExtrapolationFunctionParameterType, Parameter)             \
    T(NODE, ButtEndProfileExtrapolationFunctionParameterType, IXMLNode)        \
    T(NODE, EstonianVolumeParametersType, IXMLNode)                            \
    T(NODE, BarkFunctionType, IXMLNode)                                        \
    T(NODE, ConsolidatedFunctionType, IXMLNode)                                \
    T(COLL, MatrixDiameterType, BarkDeductionType, BarkDeduction)              \
    T(NODE, BarkDeductionType, IXMLNode)                                       \
    T(NODE, MatrixDistanceDBHType, IXMLNode)                                   \
    T(NODE, BarkDeductionDistanceType, IXMLNode)                               \
    T(NODE, NonLinearLatitudeType, IXMLNode)                                   \
    T(NODE, LogisticDistanceDiameterType, IXMLNode)                            \
    T(NODE, BarkFunctionWithKeyType, IXMLBarkFunctionType)                     \
    T(NODE, SpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyType,        \
      IXMLSpeciesGroupDefinitionWithDetailsType)

// Info, version and breast height: the value is the element's own text.
#define V40_InfoType(X, T)                                                     \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)
// Has the same single row as InfoType but is a type of its own, so a row added to one does not
// reach the other. Both species groups and products bind it.
#define V40_VersionType(X, T)                                                  \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// Species groups, products and objects all bind this type, so a change here shows in all three.
// The contact is nested one level down, while district and team are text directly under the
// organisation.
#define V40_LoggingOrganisationType(X, T)                                      \
    X(T, CHILD, ContactInformation, "ContactInformation", ContactInformationType) \
    X(T, ELEM, District, "District", Text)                                     \
    X(T, ELEM, Team, "Team", Text)

// The presentation order comes after Extension.
#define V40_CommonSpeciesGroupDefinitionType(X, T)                             \
    X(T, CHILD, SpeciesGroupModificationDate, "SpeciesGroupModificationDate",  \
      ModificationDateType)                                                    \
    X(T, ELEM, SpeciesGroupUserID, "SpeciesGroupUserID", Text)                 \
    X(T, ELEM, SpeciesGroupName, "SpeciesGroupName", Text)                     \
    X(T, CHILD, SpeciesGroupInfo, "SpeciesGroupInfo", InfoType)                \
    X(T, CHILD, SpeciesGroupVersion, "SpeciesGroupVersion", VersionType)       \
    X(T, LIST, StemTypeDefinition, "StemTypeDefinition", StemTypeDefinitionType) \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)                         \
    X(T, ELEM, SpeciesGroupPresentationOrder, "SpeciesGroupPresentationOrder", Cardinal)

// Pairs a code with a name. Products have a StemTypeCode too, also as text, so the two are
// compared as strings: "01" does not match "1".
#define V40_StemTypeDefinitionType(X, T)                                       \
    X(T, ELEM, StemTypeCode, "StemTypeCode", Text)                             \
    X(T, ELEM, StemTypeName, "StemTypeName", Text)

// Middle link of the species chain. Each of the six child types has a modificationRestricted
// attribute of its own, so there is no single flag for the group. ButtLogMAXStartHeight is a plain
// element and has none.
#define V40_SpeciesGroupDefinitionWithDetailsType(X, T)                        \
    X(T, CHILD, DBHHeight, "DBHHeight", DBHHeightType)                         \
    X(T, CHILD, Grades, "Grades", GradesType)                                  \
    X(T, CHILD, SoundKnotFunction, "SoundKnotFunction", SoundKnotFunctionType) \
    X(T, CHILD, ButtEndProfileExtrapolation, "ButtEndProfileExtrapolation",    \
      ButtEndProfileExtrapolationType)                                         \
    X(T, CHILD, EstonianVolumeParameters, "EstonianVolumeParameters",          \
      EstonianVolumeParametersType)                                            \
    X(T, CHILD, StemCodes, "StemCodes", StemCodesType)                         \
    X(T, ELEM, ButtLogMAXStartHeight, "ButtLogMAXStartHeight", Cardinal)

// Only the flag has a row. The height comes back as text and the caller converts it, unlike
// ButtLogMAXStartHeight, which is already a number. An ELEM row in the parent would give the
// number but lose the flag.
#define V40_DBHHeightType(X, T)                                                \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// A NODE type with a LIST row, not a COLL as StemCodes is, because two start grades stand beside
// the Grade elements. Grades are therefore reached through the Grade member and not by indexing
// the Grades element itself.
#define V40_GradesType(X, T)                                                   \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, StartGrade, "StartGrade", Cardinal)                             \
    X(T, ELEM, MTHStartGrade, "MTHStartGrade", Cardinal)                       \
    X(T, LIST, Grade, "Grade", GradeType)

// A grade is identified by GradeNumber, not by its place in the list. With grades 1, 2 and 5,
// number 5 is the third entry, so numbers from GradeIncluded or PermittedGradeNumber have to be
// searched for and not used as an index.
#define V40_GradeType(X, T)                                                    \
    X(T, ELEM, GradeNumber, "GradeNumber", Cardinal)                           \
    X(T, ELEM, GradeName, "GradeName", Text)

// The StemCodes element is the list of its StemCode children.
#define V40_StemCodesType(X, T)                                                \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// The stem code is the element's own text.
#define V40_StemCodeSpeciesGroupDefinitionType(X, T)                           \
    X(T, ATTR, StemCodeInfo, "stemCodeInfo", Text)                             \
    X(T, ATTR, StemCodeGroup, "stemCodeGroup", Text)

// ---- stem functions ----------------------------------------------------------

#define V40_SoundKnotFunctionType(X, T)                                        \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, ConstantA, "ConstantA", Double)                                 \
    X(T, ELEM, FactorB, "FactorB", Double)                                     \
    X(T, ELEM, FactorC, "FactorC", Double)                                     \
    X(T, ELEM, ToleranceD, "ToleranceD", Double)                               \
    X(T, ELEM, SoundKnotFunctionGrade, "SoundKnotFunctionGrade", Cardinal)     \
    X(T, VLIST, GradeIncluded, "GradeIncluded", PositiveIntegerList)

// The method does not choose between table and function: each is read on
// its own.
#define V40_ButtEndProfileExtrapolationType(X, T)                              \
    X(T, ATTR, ButtEndProfileExtrapolationMethod, "buttEndProfileExtrapolationMethod", Text) \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, ReferenceHeight, "ReferenceHeight", Cardinal)                   \
    X(T, CHILD, ButtEndProfileExtrapolationTable, "ButtEndProfileExtrapolationTable", \
      ButtEndProfileExtrapolationTableType)                                    \
    X(T, CHILD, ButtEndProfileExtrapolationFunction, "ButtEndProfileExtrapolationFunction", \
      ButtEndProfileExtrapolationFunctionType)

// Empty because the element has no attributes to offer and its items are named in the COLL entry.
// The definition still has to exist: without it, an expansion that calls the member table of every
// listed type would leave this name behind as unexpanded text and fail to compile.
#define V40_ButtEndProfileExtrapolationTableType(X, T)

// The coefficient is the element's own text.
#define V40_ExtrapolationCoefficientType(X, T)                                 \
    X(T, ATTR, DiameterClass, "diameterClass", Cardinal)                       \
    X(T, ATTR, DistanceClass, "distanceClass", Cardinal)

// The category attribute is spelt with a capital first letter.
#define V40_ButtEndProfileExtrapolationFunctionType(X, T)                      \
    X(T, ATTR, ButtEndProfileExtrapolationFunctionCategory,                    \
      "ButtEndProfileExtrapolationFunctionCategory", Text)

// One named value of the extrapolation function. Parameters are an open list, so a caller finds
// one by comparing ParameterName and not by position. The table does not rule out a missing or
// repeated name, and the caller decides what to do then.
#define V40_ButtEndProfileExtrapolationFunctionParameterType(X, T)             \
    X(T, ELEM, ParameterName, "ParameterName", Text)                           \
    X(T, ELEM, ParameterValue, "ParameterValue", Double)

// Here the parameters are fixed members, unlike the name and value pairs of the extrapolation
// function. A further parameter would need a new row, not just another element in the document.
#define V40_EstonianVolumeParametersType(X, T)                                 \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, ParameterA1, "ParameterA1", Double)                             \
    X(T, ELEM, ParameterA2, "ParameterA2", Double)                             \
    X(T, ELEM, ParameterA3, "ParameterA3", Double)

// ---- bark functions ----------------------------------------------------------

// Info and version are plain text here, not InfoType and VersionType views.
#define V40_BarkFunctionType(X, T)                                             \
    X(T, ATTR, BarkFunctionCategory, "barkFunctionCategory", Text)             \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ATTR, BarkFunctionDefault, "barkFunctionDefault", Boolean)            \
    X(T, ELEM, BarkFunctionUserID, "BarkFunctionUserID", Text)                 \
    X(T, ELEM, BarkFunctionName, "BarkFunctionName", Text)                     \
    X(T, ELEM, BarkFunctionInfo, "BarkFunctionInfo", Text)                     \
    X(T, ELEM, BarkFunctionVersion, "BarkFunctionVersion", Text)               \
    X(T, CHILD, ConsolidatedFunction, "ConsolidatedFunction", ConsolidatedFunctionType) \
    X(T, CHILD, MatrixDiameter, "MatrixDiameter", MatrixDiameterType)          \
    X(T, CHILD, MatrixDistanceDBH, "MatrixDistanceDBH", MatrixDistanceDBHType) \
    X(T, CHILD, NonLinearLatitude, "NonLinearLatitude", NonLinearLatitudeType) \
    X(T, CHILD, LogisticDistanceDiameter, "LogisticDistanceDiameter",          \
      LogisticDistanceDiameterType)

// The member names are upper case but the element names are lower case. XML names are
// case-sensitive, so the strings must stay as they are: looking for "A0" would not find an a0
// element. The restriction flag is on the enclosing bark function.
#define V40_ConsolidatedFunctionType(X, T)                                     \
    X(T, ELEM, A0, "a0", Double)                                               \
    X(T, ELEM, B0, "b0", Double)                                               \
    X(T, ELEM, B1, "b1", Double)                                               \
    X(T, ELEM, C0, "c0", Double)                                               \
    X(T, ELEM, C1, "c1", Double)                                               \
    X(T, ELEM, D0, "d0", Double)                                               \
    X(T, ELEM, D1, "d1", Double)

// The MatrixDiameter element is the list of its BarkDeduction children.
#define V40_MatrixDiameterType(X, T)

// The limit is the lower end of the range an entry covers. With entries at 0, 100 and 200, a
// diameter of 150 belongs to the one at 100, the greatest limit not above it. The collection gives
// document order, so a search should not rely on ascending limits.
#define V40_BarkDeductionType(X, T)                                            \
    X(T, ATTR, LowerDiameterLimit, "lowerDiameterLimit", Cardinal)

// The two limit lists hold plain nodes.
#define V40_MatrixDistanceDBHType(X, T)                                        \
    X(T, LIST, BarkDeduction, "BarkDeduction", BarkDeductionDistanceType)      \
    X(T, VLIST, DistanceClassLowerLimit, "DistanceClassLowerLimit", NonNegativeIntegerList) \
    X(T, VLIST, DBHClassLowerLimit, "DBHClassLowerLimit", NonNegativeIntegerList)

// An entry is found by both limits together, since either alone can occur in several entries. The
// attribute is spelt dBHClassLowerLimit, while the parent's list element of the same member name
// begins with a capital D. The two strings cannot be swapped, as each would then look for a name
// that is not there.
#define V40_BarkDeductionDistanceType(X, T)                                    \
    X(T, ATTR, DistanceClassLowerLimit, "distanceClassLowerLimit", Cardinal)   \
    X(T, ATTR, DBHClassLowerLimit, "dBHClassLowerLimit", Cardinal)

// A plain number, not the LatitudeType of positions.
#define V40_NonLinearLatitudeType(X, T) X(T, ELEM, Latitude, "Latitude", Double)

// The names are lower case in the document, as in the consolidated function. B1 occurs in both
// tables, but they belong to different types, so the members do not clash and a value from one
// must not be used for the other.
#define V40_LogisticDistanceDiameterType(X, T)                                 \
    X(T, ELEM, A1, "a1", Double)                                               \
    X(T, ELEM, A2, "a2", Double)                                               \
    X(T, ELEM, A3, "a3", Double)                                               \
    X(T, ELEM, B1, "b1", Double)                                               \
    X(T, ELEM, B2, "b2", Double)                                               \
    X(T, ELEM, B3, "b3", Double)

// Adds the key to the general bark function and is the type bound to each BarkFunction. The five
// calculation forms in the base are separate children, and the table does not select one from
// barkFunctionCategory; the caller reads the category and then opens the matching child.
#define V40_BarkFunctionWithKeyType(X, T)                                      \
    X(T, ELEM, BarkFunctionKey, "BarkFunctionKey", UInt64)

// End of the species chain. A group can hold several bark functions, and barkFunctionDefault sits
// on each one; the table does not ensure that exactly one is marked, so a caller has to handle
// none or several. SpeciesGroupKey has the same numeric type as in the product definitions and
// diameter sections, and has to keep it so that the keys compare equal.
#define V40_SpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyType(X, T)   \
    X(T, LIST, BarkFunction, "BarkFunction", BarkFunctionWithKeyType)          \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", UInt64)
