/*
 * Describes harvested stems and their logs as X-macro tables. A stem holds keys and general data,
 * and its harvested form adds the bodies for single or multiple trees, processed or felled.
 * Processed bodies lead on to logs with volumes and measurements, felled ones to volumes of the
 * stem itself. The keys refer to object, species-group, product and diameter-section definitions
 * in the sibling tables; they are bare numbers, so the lookup is left to the caller. StemType and
 * LogType come before their harvested forms because those extend them.
 */
#pragma once
// Tables of the stems, their four bodies and their logs.

#define V21_TYPES_STEMS(T)                                                     \
    T(NODE, StemType, IXMLNode)                                                \
    T(NODE, StemHarvestedProductionType, IXMLStemType)                         \
    T(NODE, SingleTreeProcessedStemType, IXMLNode)                             \
    T(NODE, ReferenceDiameterType, IXMLNode)                                   \
    T(NODE, StemGradeType, IXMLNode)                                           \
    T(NODE, GradeValueType, IXMLNode)                                          \
    T(NODE, StemDiametersType, IXMLNode)                                       \
    T(NODE, DiameterValueType, IXMLNode)                                       \
    T(NODE, LogType, IXMLNode)                                                 \
    T(NODE, LogVolumeType, IXMLNode)                                           \
    T(NODE, CuttingCategoryType, IXMLNode)                                     \
    T(NODE, DiameterSectionProductionType, IXMLNode)                           \
    T(NODE, LogHarvestedProductionType, IXMLLogType)                           \
    T(NODE, LogMeasurementType, IXMLNode)                                      \
    T(NODE, LogDiameterType, IXMLNode)                                         \
    T(NODE, MultiTreeProcessedStemType, IXMLNode)                              \
    T(NODE, SingleTreeFelledStemType, IXMLNode)                                \
    T(NODE, StemVolumeType, IXMLNode)                                          \
    T(NODE, MultiTreeFelledStemType, IXMLNode)

// Stem key and stem number are 64-bit; every other key is a Cardinal.
#define V21_StemType(X, T)                                                     \
    X(T, ELEM, StemKey, "StemKey", Int64)                                      \
    X(T, ELEM, ObjectKey, "ObjectKey", Cardinal)                               \
    X(T, ELEM, SubObjectKey, "SubObjectKey", Cardinal)                         \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)                   \
    X(T, ELEM, OperatorKey, "OperatorKey", Cardinal)                           \
    X(T, ELEM, HarvestDate, "HarvestDate", Text)                               \
    X(T, ELEM, BioEnergyAdaption, "BioEnergyAdaption", Text)                   \
    X(T, ELEM, StemNumber, "StemNumber", Int64)                                \
    X(T, ELEM, ProcessingCategory, "ProcessingCategory", Text)                 \
    X(T, LIST, StemCoordinates, "StemCoordinates", CoordinatesType)            \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// Reading a body that the stem does not have adds it empty, so a caller has to see which element
// is present before touching one. Keys, species and date come from the base StemType.
#define V21_StemHarvestedProductionType(X, T)                                  \
    X(T, CHILD, SingleTreeProcessedStem, "SingleTreeProcessedStem", SingleTreeProcessedStemType) \
    X(T, CHILD, MultiTreeProcessedStem, "MultiTreeProcessedStem", MultiTreeProcessedStemType) \
    X(T, CHILD, SingleTreeFelledStem, "SingleTreeFelledStem", SingleTreeFelledStemType) \
    X(T, CHILD, MultiTreeFelledStem, "MultiTreeFelledStem", MultiTreeFelledStemType)

// The one body with StemDiameters, the measured profile. Its logs are of the harvested form and so
// offer the measurement as well as the base log members.
#define V21_SingleTreeProcessedStemType(X, T)                                  \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemGrade, "StemGrade", StemGradeType)                          \
    X(T, CHILD, StemDiameters, "StemDiameters", StemDiametersType)             \
    X(T, LIST, Log, "Log", LogHarvestedProductionType)

// Shared by all four bodies. The attribute gives the height; the diameter has no row and is the
// element's own text.
#define V21_ReferenceDiameterType(X, T)                                        \
    X(T, ATTR, ReferenceDiameterHeight, "referenceDiameterHeight", Cardinal)

// One grade value only: a second one is never reached.
#define V21_StemGradeType(X, T) X(T, CHILD, GradeValue, "GradeValue", GradeValueType)
// The grade is the element's own text. Its start position is stored, but no row gives an end.
#define V21_GradeValueType(X, T) X(T, ATTR, GradeStartPosition, "gradeStartPosition", Cardinal)

// Each DiameterValue bears its own position, so there is no need to derive positions from the
// start and end heights.
#define V21_StemDiametersType(X, T)                                            \
    X(T, ATTR, DiameterCategory, "diameterCategory", Text)                     \
    X(T, ELEM, DiameterMeasuredStartHeight, "DiameterMeasuredStartHeight", Cardinal) \
    X(T, ELEM, DiameterMeasuredEndHeight, "DiameterMeasuredEndHeight", Cardinal) \
    X(T, LIST, DiameterValue, "DiameterValue", DiameterValueType)

// The diameter is the element's own text. Its place in the list is not a height: the third entry
// may lie at 30 or at 200, and DiameterPosition tells which.
#define V21_DiameterValueType(X, T)                                            \
    X(T, ATTR, DiameterPosition, "diameterPosition", Cardinal)                 \
    X(T, ATTR, DiameterMeasurementCategory, "diameterMeasurementCategory", Text)

// ProductKey leads to the product definition, and the species is known from the stem's
// SpeciesGroupKey. Volumes and section entries repeat, so both are lists.
#define V21_LogType(X, T)                                                      \
    X(T, ELEM, LogKey, "LogKey", Cardinal)                                     \
    X(T, ELEM, ProductKey, "ProductKey", Cardinal)                             \
    X(T, LIST, LogVolume, "LogVolume", LogVolumeType)                          \
    X(T, CHILD, CuttingCategory, "CuttingCategory", CuttingCategoryType)       \
    X(T, LIST, DiameterSectionProduction, "DiameterSectionProduction", DiameterSectionProductionType) \
    X(T, ELEM, TopSawing, "TopSawing", Boolean)                                \
    X(T, ELEM, FindButtEndFunction, "FindButtEndFunction", Boolean)            \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// The volume is the element's own text. Entries of different categories describe the same log:
// 0.21 and 0.18 are two measures of it, not 0.39 in total, so pick one by its attributes instead
// of adding them up.
#define V21_LogVolumeType(X, T)                                                \
    X(T, ATTR, LogVolumeCategory, "logVolumeCategory", Text)                   \
    X(T, ATTR, LogMeasurementCategory, "logMeasurementCategory", Text)

// There is one reason but a repeatable specification, so the latter is a list of values and may be
// empty.
#define V21_CuttingCategoryType(X, T)                                          \
    X(T, ELEM, CuttingReason, "CuttingReason", Text)                           \
    X(T, VLIST, CuttingReasonSpecification, "CuttingReasonSpecification", CuttingReasonSpecificationTypeList)

// The key matches a diameter-section definition. The volume is text and needs converting, while
// the limit position is already a number.
#define V21_DiameterSectionProductionType(X, T)                                \
    X(T, ELEM, DiameterSectionKey, "DiameterSectionKey", Cardinal)             \
    X(T, ELEM, DiameterSectionVolume, "DiameterSectionVolume", Text)           \
    X(T, ELEM, DiameterSectionLimitPosition, "DiameterSectionLimitPosition", Cardinal)

// Adds the measurement alone; the other members are inherited from LogType. Both processed bodies
// use this form for their logs.
#define V21_LogHarvestedProductionType(X, T)                                   \
    X(T, CHILD, LogMeasurement, "LogMeasurement", LogMeasurementType)

// A log has one measurement here, and a second element would not be reached through the single
// child. Length is one number, while diameters repeat by category.
#define V21_LogMeasurementType(X, T)                                           \
    X(T, ATTR, LogMeasurementCategory, "logMeasurementCategory", Text)         \
    X(T, LIST, LogDiameter, "LogDiameter", LogDiameterType)                    \
    X(T, ELEM, LogLength, "LogLength", Cardinal)

// Choose a diameter by this category and not by its index; the value is the element's own text.
#define V21_LogDiameterType(X, T) X(T, ATTR, LogDiameterCategory, "logDiameterCategory", Text)

// Differs from the single-tree body by its StemBunchKey and by having no StemDiameters, so code
// shared by both cannot count on a profile.
#define V21_MultiTreeProcessedStemType(X, T)                                   \
    X(T, ELEM, StemBunchKey, "StemBunchKey", Cardinal)                         \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemGrade, "StemGrade", StemGradeType)                          \
    X(T, LIST, Log, "Log", LogHarvestedProductionType)

// Felled stems have no logs, so volume is given for the stem as a whole.
#define V21_SingleTreeFelledStemType(X, T)                                     \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemVolume, "StemVolume", StemVolumeType)

// The volume is the element's own text. Unlike LogVolume it has no measurement category, so this
// attribute alone tells the entries apart.
#define V21_StemVolumeType(X, T) X(T, ATTR, StemVolumeCategory, "stemVolumeCategory", Text)

// StemBunchKey is a Cardinal while the stem's own StemKey is 64-bit, so the two are separate keys
// and not interchangeable.
#define V21_MultiTreeFelledStemType(X, T)                                      \
    X(T, ELEM, StemBunchKey, "StemBunchKey", Cardinal)                         \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemVolume, "StemVolume", StemVolumeType)
