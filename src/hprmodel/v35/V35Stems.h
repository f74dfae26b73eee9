/*
 * Describes a harvested stem as a tree of nodes, from the stem down to its logs and their
 * diameters. StemType holds what the kinds have in common, and StemHarvestedProductionType extends
 * it with one child for each kind. The processed kinds lead on to logs, the felled kinds to
 * volumes of the whole stem. Logs follow the same pattern: LogType is the base and the harvested
 * type adds the measurement. Species group, object, operator and product are referred to by key
 * number, so a reader has to look them up in the definitions.
 */
#pragma once
// Tables of the stems, their four kinds, grades, diameters, reversings,
// volumes and logs.
//
// Every key and number is a Cardinal. Values that are an element's own text
// (a reference diameter, a grade, a diameter value, a stem or log volume, a
// log diameter) have no member: they are the node's text.

#define V35_TYPES_STEMS(T)                                                     \
    T(NODE, StemType, IXMLNode)                                                \
    T(NODE, BoomPositioningType, IXMLNode)                                     \
    T(NODE, StemHarvestedProductionType, IXMLStemType)                         \
    T(NODE, SingleTreeProcessedStemType, IXMLNode)                             \
    T(NODE, ReferenceDiameterType, IXMLNode)                                   \
    T(NODE, StemGradeType, IXMLNode)                                           \
    T(NODE, GradeValueType, IXMLNode)                                          \
    T(NODE, StemDiametersType, IXMLNode)                                       \
    T(NODE, DiameterValueType, IXMLNode)                                       \
    T(NODE, ReversingType, IXMLNode)                                           \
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

// Extension stands between the stem code and the stump treatment.
#define V35_StemType(X, T)                                                     \
    X(T, ELEM, StemKey, "StemKey", Cardinal)                                   \
    X(T, ELEM, ObjectKey, "ObjectKey", Cardinal)                               \
    X(T, ELEM, SubObjectKey, "SubObjectKey", Cardinal)                         \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)                   \
    X(T, ELEM, OperatorKey, "OperatorKey", Cardinal)                           \
    X(T, ELEM, HarvestDate, "HarvestDate", Text)                               \
    X(T, ELEM, BioEnergyAdaption, "BioEnergyAdaption", Text)                   \
    X(T, ELEM, StemNumber, "StemNumber", Cardinal)                             \
    X(T, ELEM, ProcessingCategory, "ProcessingCategory", Text)                 \
    X(T, LIST, StemCoordinates, "StemCoordinates", CoordinatesType)            \
    X(T, ELEM, StemCode, "StemCode", Text)                                     \
    X(T, CHILD, Extension, "Extension", ExtensionType)                         \
    X(T, ELEM, StumpTreatment, "StumpTreatment", Boolean)                      \
    X(T, LIST, BoomPositioning, "BoomPositioning", BoomPositioningType)

// The category attribute tells the positions of one stem apart, since BoomPositioning repeats.
// Pick an item by its category rather than by its place in the list.
#define V35_BoomPositioningType(X, T)                                          \
    X(T, ATTR, BoomPositioningCategory, "boomPositioningCategory", Text)       \
    X(T, ELEM, BoomAngle, "BoomAngle", Cardinal)                               \
    X(T, ELEM, BoomExtension, "BoomExtension", Cardinal)                       \
    X(T, ELEM, MachineBearing, "MachineBearing", Cardinal)

// A stem holds one of the four; nothing enforces it.
#define V35_StemHarvestedProductionType(X, T)                                  \
    X(T, CHILD, SingleTreeProcessedStem, "SingleTreeProcessedStem", SingleTreeProcessedStemType) \
    X(T, CHILD, MultiTreeProcessedStem, "MultiTreeProcessedStem", MultiTreeProcessedStemType) \
    X(T, CHILD, SingleTreeFelledStem, "SingleTreeFelledStem", SingleTreeFelledStemType) \
    X(T, CHILD, MultiTreeFelledStem, "MultiTreeFelledStem", MultiTreeFelledStemType)

// Log binds to the harvested log type and not to LogType; with the base type here, LogMeasurement
// could not be reached from the items. DBH and ReferenceDiameter are repeated in the tables of all
// four kinds, because these extend plain nodes and share no base of their own.
#define V35_SingleTreeProcessedStemType(X, T)                                  \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemGrade, "StemGrade", StemGradeType)                          \
    X(T, CHILD, StemDiameters, "StemDiameters", StemDiametersType)             \
    X(T, LIST, Reversing, "Reversing", ReversingType)                          \
    X(T, LIST, Log, "Log", LogHarvestedProductionType)

// With the text 245 and the attribute 1300, the member yields the height 1300 and the node's text
// the diameter 245. All four stem kinds use this type.
#define V35_ReferenceDiameterType(X, T)                                        \
    X(T, ATTR, ReferenceDiameterHeight, "referenceDiameterHeight", Cardinal)

// GradeValue is a single child, so several grades on a stem mean several StemGrade elements, each
// wrapping one value.
#define V35_StemGradeType(X, T) X(T, CHILD, GradeValue, "GradeValue", GradeValueType)
// Just the start is stored. With starts 0 and 450, the first grade's end has to be taken from the
// start of the second.
#define V35_GradeValueType(X, T) X(T, ATTR, GradeStartPosition, "gradeStartPosition", Cardinal)

// The two heights bound the measured part, and each DiameterValue carries its own position. Use
// that position instead of working one out from the start height and the item's index, which would
// assume even spacing.
#define V35_StemDiametersType(X, T)                                            \
    X(T, ATTR, DiameterCategory, "diameterCategory", Text)                     \
    X(T, ELEM, DiameterMeasuredStartHeight, "DiameterMeasuredStartHeight", Cardinal) \
    X(T, ELEM, DiameterMeasuredEndHeight, "DiameterMeasuredEndHeight", Cardinal) \
    X(T, LIST, DiameterValue, "DiameterValue", DiameterValueType)

// An entry can hold two diameters: with the text 198 and diameterRaw 201, the member yields 201,
// while 198 is the node's text. Take care which of them a calculation needs.
#define V35_DiameterValueType(X, T)                                            \
    X(T, ATTR, DiameterPosition, "diameterPosition", Cardinal)                 \
    X(T, ATTR, DiameterMeasurementCategory, "diameterMeasurementCategory", Text) \
    X(T, ATTR, DiameterRaw, "diameterRaw", Cardinal)

// Nothing here orders the two positions. Compare them before subtracting, because a Cardinal
// cannot hold a negative result such as 350 - 500.
#define V35_ReversingType(X, T)                                                \
    X(T, ELEM, ReasonReversing, "ReasonReversing", Text)                       \
    X(T, ELEM, ReversingStartPosition, "ReversingStartPosition", Cardinal)     \
    X(T, ELEM, ReversingEndPosition, "ReversingEndPosition", Cardinal)

// ---- logs --------------------------------------------------------------------

#define V35_LogType(X, T)                                                      \
    X(T, ELEM, LogKey, "LogKey", Cardinal)                                     \
    X(T, ELEM, ProductKey, "ProductKey", Cardinal)                             \
    X(T, LIST, LogVolume, "LogVolume", LogVolumeType)                          \
    X(T, CHILD, CuttingCategory, "CuttingCategory", CuttingCategoryType)       \
    X(T, LIST, DiameterSectionProduction, "DiameterSectionProduction", DiameterSectionProductionType) \
    X(T, ELEM, TopSawing, "TopSawing", Boolean)                                \
    X(T, ELEM, FindButtEndFunction, "FindButtEndFunction", Boolean)            \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// A log can hold several volumes, told apart by these two attributes and not by their order.
// LogMeasurement has an attribute named logMeasurementCategory as well, so a volume can be
// compared with the measurement on it.
#define V35_LogVolumeType(X, T)                                                \
    X(T, ATTR, LogVolumeCategory, "logVolumeCategory", Text)                   \
    X(T, ATTR, LogMeasurementCategory, "logMeasurementCategory", Text)

// A wrapper around one text element: the reason is reached in two steps, CuttingCategory and then
// CuttingReason.
#define V35_CuttingCategoryType(X, T) X(T, ELEM, CuttingReason, "CuttingReason", Text)

// The volume stays text.
#define V35_DiameterSectionProductionType(X, T)                                \
    X(T, ELEM, DiameterSectionKey, "DiameterSectionKey", Cardinal)             \
    X(T, ELEM, DiameterSectionVolume, "DiameterSectionVolume", Text)           \
    X(T, ELEM, DiameterSectionLimitPosition, "DiameterSectionLimitPosition", Cardinal)

// The log key, product key and volumes come from the LogType base, which has to stay ahead of this
// type in the list: C++ needs a complete base class before it can be extended.
#define V35_LogHarvestedProductionType(X, T)                                   \
    X(T, CHILD, LogMeasurement, "LogMeasurement", LogMeasurementType)

// One length but several diameters for a log. The length is an element's text, whereas the
// category that qualifies the measurement is an attribute.
#define V35_LogMeasurementType(X, T)                                           \
    X(T, ATTR, LogMeasurementCategory, "logMeasurementCategory", Text)         \
    X(T, LIST, LogDiameter, "LogDiameter", LogDiameterType)                    \
    X(T, ELEM, LogLength, "LogLength", Cardinal)

// The category is what tells the diameters of one log apart. Given the texts 180 and 195, the
// numbers alone do not say how each was taken.
#define V35_LogDiameterType(X, T) X(T, ATTR, LogDiameterCategory, "logDiameterCategory", Text)

// ---- the other kinds ---------------------------------------------------------

// No stem diameters and no reversings, unlike the single-tree processed stem.
#define V35_MultiTreeProcessedStemType(X, T)                                   \
    X(T, ELEM, StemBunchKey, "StemBunchKey", Cardinal)                         \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemGrade, "StemGrade", StemGradeType)                          \
    X(T, LIST, Log, "Log", LogHarvestedProductionType)

// No logs and no grades: the volume is given for the stem itself, so code that adds up log volumes
// finds nothing here and has to read StemVolume.
#define V35_SingleTreeFelledStemType(X, T)                                     \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemVolume, "StemVolume", StemVolumeType)

// One category, where a log volume has two. As StemVolume repeats, choose a single category before
// adding up; summing the whole list could count the same stem more than once.
#define V35_StemVolumeType(X, T) X(T, ATTR, StemVolumeCategory, "stemVolumeCategory", Text)

// The single-tree felled rows plus StemBunchKey, which the multi-tree processed kind has too. The
// rows are written out again because the two felled types share no base, so a change to one
// usually belongs in the other.
#define V35_MultiTreeFelledStemType(X, T)                                      \
    X(T, ELEM, StemBunchKey, "StemBunchKey", Cardinal)                         \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemVolume, "StemVolume", StemVolumeType)
