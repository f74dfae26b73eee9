/*
 * Sets out as X-macro tables what is recorded about a species group. The machine type extends the
 * general definition with a numeric key, by which products, diameter sections and stems refer to
 * the group, and with child nodes for grades and calculation functions. Those nodes hold
 * parameters alone; the tables do not compute bark or extrapolate a profile. COLL entries stand
 * for elements that are themselves lists. Their tables have rows for attributes at most and may be
 * empty, because the item type and tag are already given in the type list, but the empty macro
 * still has to exist for code that expands a table per type.
 */
#pragma once
// Tables of the species-group definitions: breast height, stem types,
// logging organisation, grades, bark functions, sound-knot function, butt-end
// profile extrapolation and Estonian volume parameters.

#define V21_TYPES_SPECIES(T)                                                   \
    T(NODE, SpeciesGroupDefinitionType, IXMLNode)                              \
    T(NODE, DBHHeightType, IXMLNode)                                           \
    T(NODE, StemTypeDefinitionType, IXMLNode)                                  \
    T(NODE, LoggingOrganisationType, IXMLNode)                                 \
    T(NODE, SpeciesGroupDefinitionMachineType, IXMLSpeciesGroupDefinitionType) \
    T(NODE, GradesType, IXMLNode)                                              \
    T(NODE, GradeType, IXMLNode)                                               \
    T(NODE, BarkFunctionType, IXMLNode)                                        \
    T(NODE, SwedishZaccoType, IXMLNode)                                        \
    T(COLL, GermanType, BarkDeductionType, BarkDeduction)                      \
    T(NODE, BarkDeductionType, IXMLNode)                                       \
    T(NODE, Silvanor2004ScotsPineType, IXMLNode)                               \
    T(NODE, SoundKnotFunctionType, IXMLNode)                                   \
    T(NODE, ButtEndProfileExtrapolationType, IXMLNode)                         \
    T(COLL, ButtEndProfileExtrapolationTableType, ExtrapolationCoefficientType, ExtrapolationCoefficient) \
    T(NODE, ExtrapolationCoefficientType, IXMLNode)                            \
    T(COLL, ButtEndProfileExtrapolationFunctionType, ButtEndProfileExtrapolationFunctionParameterType, Parameter) \
    T(NODE, ButtEndProfileExtrapolationFunctionParameterType, IXMLNode)        \
    T(NODE, EstonianVolumeParametersType, IXMLNode)

// Members common to every species-group definition.
#define V21_SpeciesGroupDefinitionType(X, T)                                   \
    X(T, CHILD, SpeciesGroupModificationDate, "SpeciesGroupModificationDate", ModificationDateType) \
    X(T, CHILD, SpeciesGroupUserID, "SpeciesGroupUserID", UserIDType)          \
    X(T, ELEM, SpeciesGroupName, "SpeciesGroupName", Text)                     \
    X(T, ELEM, SpeciesGroupInfo, "SpeciesGroupInfo", Text)                     \
    X(T, ELEM, SpeciesGroupVersion, "SpeciesGroupVersion", Text)               \
    X(T, CHILD, DBHHeight, "DBHHeight", DBHHeightType)                         \
    X(T, LIST, StemTypeDefinition, "StemTypeDefinition", StemTypeDefinitionType) \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// The breast height is the element's own text.
#define V21_DBHHeightType(X, T)                                                \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// Pairs a code with a readable name. A product carries a StemTypeCode too, and its name is found
// in the species group that has the product's SpeciesGroupKey. The code is text, so "01" and "1"
// are different values and have to be compared as strings.
#define V21_StemTypeDefinitionType(X, T)                                       \
    X(T, ELEM, StemTypeCode, "StemTypeCode", Text)                             \
    X(T, ELEM, StemTypeName, "StemTypeName", Text)

// Also used by product and object definitions.
#define V21_LoggingOrganisationType(X, T)                                      \
    X(T, CHILD, ContactInformation, "ContactInformation", ContactInformationType) \
    X(T, ELEM, District, "District", Text)                                     \
    X(T, ELEM, Team, "Team", Text)

// The "SpeciesGroupDefinition" element of a machine.
#define V21_SpeciesGroupDefinitionMachineType(X, T)                            \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)                   \
    X(T, CHILD, Grades, "Grades", GradesType)                                  \
    X(T, CHILD, BarkFunction, "BarkFunction", BarkFunctionType)                \
    X(T, CHILD, SoundKnotFunction, "SoundKnotFunction", SoundKnotFunctionType) \
    X(T, CHILD, ButtEndProfileExtrapolation, "ButtEndProfileExtrapolation", ButtEndProfileExtrapolationType) \
    X(T, CHILD, EstonianVolumeParameters, "EstonianVolumeParameters", EstonianVolumeParametersType) \
    X(T, ELEM, SpeciesGroupPresentationOrder, "SpeciesGroupPresentationOrder", Cardinal)

// One Grades node holds the start values together with the whole grade list. StartGrade and
// MTHStartGrade are plain numbers, so showing a name for them takes a search through the Grade
// entries.
#define V21_GradesType(X, T)                                                   \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, StartGrade, "StartGrade", Cardinal)                             \
    X(T, ELEM, MTHStartGrade, "MTHStartGrade", Cardinal)                       \
    X(T, LIST, Grade, "Grade", GradeType)

// A grade is identified by its GradeNumber, not by its place in the list. With grades numbered 1,
// 2 and 5, grade 5 is the third entry, so using the number as an index would miss it or fetch
// another grade.
#define V21_GradeType(X, T)                                                    \
    X(T, ELEM, GradeNumber, "GradeNumber", Cardinal)                           \
    X(T, ELEM, GradeName, "GradeName", Text)

// One of the three forms is present; reading another adds it empty.
#define V21_BarkFunctionType(X, T)                                             \
    X(T, ATTR, BarkFunctionCategory, "barkFunctionCategory", Text)             \
    X(T, CHILD, SwedishZacco, "SwedishZacco", SwedishZaccoType)                \
    X(T, CHILD, German, "German", GermanType)                                  \
    X(T, CHILD, Silvanor2004ScotsPine, "Silvanor2004ScotsPine", Silvanor2004ScotsPineType)

// Both parameters are text, which keeps the decimals as written and leaves conversion to the
// caller. A conversion that follows the user's locale can reject or misread 1.5 where the comma is
// the decimal sign, so the separator has to be fixed explicitly.
#define V21_SwedishZaccoType(X, T)                                             \
    X(T, ELEM, ConstantA, "ConstantA", Text)                                   \
    X(T, ELEM, FactorB, "FactorB", Text)

// The "German" element collects its "BarkDeduction" children.
#define V21_GermanType(X, T)

// The deduction is the element's own text.
#define V21_BarkDeductionType(X, T)                                            \
    X(T, ATTR, LowerDiameterLimit, "lowerDiameterLimit", Cardinal)

// Latitude is text like the parameters of the Zacco form, and the same care with the decimal
// separator applies when it is converted.
#define V21_Silvanor2004ScotsPineType(X, T) X(T, ELEM, Latitude, "Latitude", Text)

// The constant, factors and tolerance are text and need converting, while SoundKnotFunctionGrade
// is a single number and GradeIncluded a list of them. GradeIncluded repeats as a bare number, so
// it shares PositiveIntegerList with the permitted grades of a product. The rows store the inputs
// of the function, not its formula, which the calculating code has to supply.
#define V21_SoundKnotFunctionType(X, T)                                        \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, ConstantA, "ConstantA", Text)                                   \
    X(T, ELEM, FactorB, "FactorB", Text)                                       \
    X(T, ELEM, FactorC, "FactorC", Text)                                       \
    X(T, ELEM, ToleranceD, "ToleranceD", Text)                                 \
    X(T, ELEM, SoundKnotFunctionGrade, "SoundKnotFunctionGrade", Cardinal)     \
    X(T, VLIST, GradeIncluded, "GradeIncluded", PositiveIntegerList)

// Extrapolated either by the table or by the function.
#define V21_ButtEndProfileExtrapolationType(X, T)                              \
    X(T, ATTR, ButtEndProfileExtrapolationMethod, "buttEndProfileExtrapolationMethod", Text) \
    X(T, ELEM, ReferenceHeight, "ReferenceHeight", Cardinal)                   \
    X(T, CHILD, ButtEndProfileExtrapolationTable, "ButtEndProfileExtrapolationTable", ButtEndProfileExtrapolationTableType) \
    X(T, CHILD, ButtEndProfileExtrapolationFunction, "ButtEndProfileExtrapolationFunction", ButtEndProfileExtrapolationFunctionType)

// The table collects its "ExtrapolationCoefficient" cells.
#define V21_ButtEndProfileExtrapolationTableType(X, T)

// One cell; the coefficient is the element's own text.
#define V21_ExtrapolationCoefficientType(X, T)                                 \
    X(T, ATTR, DiameterClass, "diameterClass", Cardinal)                       \
    X(T, ATTR, DistanceClass, "distanceClass", Cardinal)

// The function collects its "Parameter" children; the category is an
// attribute spelled with a capital letter.
#define V21_ButtEndProfileExtrapolationFunctionType(X, T)                      \
    X(T, ATTR, ButtEndProfileExtrapolationFunctionCategory, "ButtEndProfileExtrapolationFunctionCategory", Text)

// Parameters are pairs of name and value rather than fixed members, so functions with two or with
// five parameters fit the same table. A caller should search by ParameterName instead of relying
// on position, and convert the value from text. Which function they belong to is told by the
// category attribute of the enclosing element.
#define V21_ButtEndProfileExtrapolationFunctionParameterType(X, T)             \
    X(T, ELEM, ParameterName, "ParameterName", Text)                           \
    X(T, ELEM, ParameterValue, "ParameterValue", Text)

// These parameters are fixed members, unlike the named pairs of the butt-end function, so a
// further one needs a row of its own and a backslash on the row before it. The last row has to
// stay without a backslash, or the macro would run on into the following line.
#define V21_EstonianVolumeParametersType(X, T)                                 \
    X(T, ELEM, ParameterA1, "ParameterA1", Text)                               \
    X(T, ELEM, ParameterA2, "ParameterA2", Text)                               \
    X(T, ELEM, ParameterA3, "ParameterA3", Text)
