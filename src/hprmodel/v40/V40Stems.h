/*
 * Describes the stem part of a document model as macro tables that declare nothing until a caller
 * expands them. V40_TYPES_STEMS names each type once, as a plain node with its base interface or
 * as a collection with its item type and element name. For each of these types a V40_ table of the
 * same name passes its members to X, together with T. A row gives the member's kind, its name in
 * code, its name in the XML and its value or node type. A new type therefore needs both a line in
 * the type list and a table, even if that table is empty.
 */
#pragma once
// Tables of the stems: common stem data, stem codes, boom positionings, the
// four stem kinds, grades, diameter vectors, reversings, logs and felled
// stems.
//
// Values that are an element's own text (a stem code, a bearing, a reference
// diameter, a grade value, a DIA diameter, a log volume or diameter, a stem
// volume) have no member: they are read and written as the node's text.

#define V40_TYPES_STEMS(T)                                                     \
    T(NODE, StemType, IXMLNode)                                                \
    T(NODE, StemCodeHarvestedProductionType, IXMLNode)                         \
    T(NODE, BoomPositioningType, IXMLNode)                                     \
    T(NODE, MachineBearingType, IXMLNode)                                      \
    T(NODE, StemHarvestedProductionType, IXMLStemType)                         \
    T(NODE, SingleTreeProcessedStemType, IXMLNode)                             \
    T(NODE, ReferenceDiameterType, IXMLNode)                                   \
    T(NODE, StemGradeType, IXMLNode)                                           \
    T(NODE, GradeValueType, IXMLNode)                                          \
    T(NODE, StemDiametersType, IXMLNode)                                       \
    T(COLL, DiameterVectorType, DiameterValueType, DIA)                        \
    T(NODE, DiameterValueType, IXMLNode)                                       \
    T(NODE, ReversingType, IXMLNode)                                           \
    T(NODE, LogType, IXMLNode)                                                 \
    T(NODE, LogVolumeType, IXMLNode)                                           \
    T(NODE, CuttingCategoryType, IXMLNode)                                     \
    T(NODE, DiameterSectionProductionType, IXMLNode)                           \
    T(NODE, LogCoordinatesType, IXMLCoordinatesType)                           \
    T(NODE, LogHarvestedProductionType, IXMLLogType)                           \
    T(NODE, LogMeasurementType, IXMLNode)                                      \
    T(NODE, LogDiameterType, IXMLNode)                                         \
    T(NODE, MultiTreeProcessedStemType, IXMLNode)                              \
    T(NODE, SingleTreeFelledStemType, IXMLNode)                                \
    T(NODE, StemVolumeType, IXMLNode)                                          \
    T(NODE, FelledStemCoordinatesType, IXMLCoordinatesType)                    \
    T(NODE, MultiTreeFelledStemType, IXMLNode)

// Every key is 64-bit; the stem number is 32-bit.
#define V40_StemType(X, T)                                                     \
    X(T, ELEM, StemKey, "StemKey", UInt64)                                     \
    X(T, ELEM, ObjectKey, "ObjectKey", UInt64)                                 \
    X(T, ELEM, SubObjectKey, "SubObjectKey", UInt64)                           \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", UInt64)                     \
    X(T, ELEM, OperatorKey, "OperatorKey", UInt64)                             \
    X(T, ELEM, HarvestDate, "HarvestDate", Text)                               \
    X(T, ELEM, BioEnergyAdaption, "BioEnergyAdaption", Text)                   \
    X(T, ELEM, StemNumber, "StemNumber", Cardinal)                             \
    X(T, ELEM, ProcessingCategory, "ProcessingCategory", Text)                 \
    X(T, LIST, StemCoordinates, "StemCoordinates", CoordinatesType)            \
    X(T, LIST, StemCode, "StemCode", StemCodeHarvestedProductionType)          \
    X(T, CHILD, Extension, "Extension", ExtensionType)                         \
    X(T, ELEM, StumpTreatment, "StumpTreatment", Boolean)                      \
    X(T, LIST, BoomPositioning, "BoomPositioning", BoomPositioningType)        \
    X(T, ELEM, BarkFunctionKey, "BarkFunctionKey", UInt64)

// Both members are attributes: their XML names start in lower case while the names in code start
// with a capital, so the two spellings in a row must not be swapped. StemType holds these nodes as
// a list, so one stem can carry several codes.
#define V40_StemCodeHarvestedProductionType(X, T)                              \
    X(T, ATTR, StemCodeInfo, "stemCodeInfo", Text)                             \
    X(T, ATTR, StemCodeGroup, "stemCodeGroup", Text)

// Angle and extension are whole numbers, so a fraction cannot be held in them. The bearing is a
// child node rather than an ELEM row because it carries an attribute of its own beside its text.
#define V40_BoomPositioningType(X, T)                                          \
    X(T, ATTR, BoomPositioningCategory, "boomPositioningCategory", Text)       \
    X(T, ELEM, BoomAngle, "BoomAngle", Cardinal)                               \
    X(T, ELEM, BoomExtension, "BoomExtension", Cardinal)                       \
    X(T, CHILD, MachineBearing, "MachineBearing", MachineBearingType)          \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// Shared by MachineBearing, LogBearing and FelledStemBearing, so a member added here appears in
// all three places. The accuracy is read as a Double, unlike the whole numbers used for positions
// and heights in the other tables.
#define V40_MachineBearingType(X, T)                                           \
    X(T, ATTR, AccuracyMachineBearing, "accuracyMachineBearing", Double)

// A stem holds one of the four; ProcessingCategory tells which.
#define V40_StemHarvestedProductionType(X, T)                                  \
    X(T, CHILD, SingleTreeProcessedStem, "SingleTreeProcessedStem", SingleTreeProcessedStemType) \
    X(T, CHILD, MultiTreeProcessedStem, "MultiTreeProcessedStem", MultiTreeProcessedStemType) \
    X(T, CHILD, SingleTreeFelledStem, "SingleTreeFelledStem", SingleTreeFelledStemType) \
    X(T, CHILD, MultiTreeFelledStem, "MultiTreeFelledStem", MultiTreeFelledStemType)

// Of the four stem kinds only this one has StemDiameters and Reversing. Its logs are a list, and
// their type is the harvested one, which adds the measurement to the common log data.
#define V40_SingleTreeProcessedStemType(X, T)                                  \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemGrade, "StemGrade", StemGradeType)                          \
    X(T, CHILD, StemDiameters, "StemDiameters", StemDiametersType)             \
    X(T, LIST, Reversing, "Reversing", ReversingType)                          \
    X(T, LIST, Log, "Log", LogHarvestedProductionType)

// Used by all four stem kinds, so a change here reaches each of them. The height qualifies the
// diameter and is an attribute, which is why ReferenceDiameter is a child node and not a plain
// number.
#define V40_ReferenceDiameterType(X, T)                                        \
    X(T, ATTR, ReferenceDiameterHeight, "referenceDiameterHeight", Cardinal)

// One grade value, not a list.
#define V40_StemGradeType(X, T) X(T, CHILD, GradeValue, "GradeValue", GradeValueType)
// Only a start position is held and no end. A stem with several grades has several StemGrade
// nodes, each with its own single value and start.
#define V40_GradeValueType(X, T) X(T, ATTR, GradeStartPosition, "gradeStartPosition", Cardinal)

// The two heights belong to the whole set and not to one vector. A single diameter is reached in
// three steps: the StemDiameters node, one DiameterVector of its list, then one DIA item of that
// vector.
#define V40_StemDiametersType(X, T)                                            \
    X(T, ATTR, DiameterCategory, "diameterCategory", Text)                     \
    X(T, ELEM, DiameterMeasuredStartHeight, "DiameterMeasuredStartHeight", Cardinal) \
    X(T, ELEM, DiameterMeasuredEndHeight, "DiameterMeasuredEndHeight", Cardinal) \
    X(T, LIST, DiameterVector, "DiameterVector", DiameterVectorType)

// The vector element is itself the list of its DIA children.
#define V40_DiameterVectorType(X, T)                                           \
    X(T, ATTR, DiameterMeasurementCategory, "diameterMeasurementCategory", Text)

// The item type of DiameterVectorType. These attribute names are written in capitals in the XML
// too, unlike the other attributes in these tables, and XML names are case-sensitive, so they must
// stay as they are.
#define V40_DiameterValueType(X, T)                                            \
    X(T, ATTR, POS, "POS", Cardinal)                                           \
    X(T, ATTR, RAW, "RAW", Cardinal)

// The positions are two independent elements, and nothing in the table demands that the start is
// smaller than the end. Code that takes their difference as a length must handle either order.
#define V40_ReversingType(X, T)                                                \
    X(T, ELEM, ReasonReversing, "ReasonReversing", Text)                       \
    X(T, ELEM, ReversingStartPosition, "ReversingStartPosition", Cardinal)     \
    X(T, ELEM, ReversingEndPosition, "ReversingEndPosition", Cardinal)

// LogKey is 32-bit, the product key 64-bit.
#define V40_LogType(X, T)                                                      \
    X(T, ELEM, LogKey, "LogKey", Cardinal)                                     \
    X(T, ELEM, ProductKey, "ProductKey", UInt64)                               \
    X(T, LIST, LogVolume, "LogVolume", LogVolumeType)                          \
    X(T, CHILD, CuttingCategory, "CuttingCategory", CuttingCategoryType)       \
    X(T, LIST, DiameterSectionProduction, "DiameterSectionProduction", DiameterSectionProductionType) \
    X(T, ELEM, TopSawing, "TopSawing", Boolean)                                \
    X(T, ELEM, FindButtEndFunction, "FindButtEndFunction", Boolean)            \
    X(T, CHILD, LogCoordinates, "LogCoordinates", LogCoordinatesType)          \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// A log holds its volumes as a list, so these two attributes are what tells one volume of the same
// log from another. A volume read without them has lost its meaning.
#define V40_LogVolumeType(X, T)                                                \
    X(T, ATTR, LogVolumeCategory, "logVolumeCategory", Text)                   \
    X(T, ATTR, LogMeasurementCategory, "logMeasurementCategory", Text)

// A wrapper around one element: the reason lies one level below the log, at CuttingCategory and
// then CuttingReason, and not on the log itself.
#define V40_CuttingCategoryType(X, T) X(T, ELEM, CuttingReason, "CuttingReason", Text)

// The volume stays text.
#define V40_DiameterSectionProductionType(X, T)                                \
    X(T, ELEM, DiameterSectionKey, "DiameterSectionKey", UInt64)               \
    X(T, ELEM, DiameterSectionVolume, "DiameterSectionVolume", Text)           \
    X(T, ELEM, DiameterSectionLimitPosition, "DiameterSectionLimitPosition", Cardinal)

// Adds a bearing to what the base coordinates interface provides, in the same way as the felled
// stem's coordinates but under a different element name.
#define V40_LogCoordinatesType(X, T) X(T, CHILD, LogBearing, "LogBearing", MachineBearingType)

// Builds on IXMLLogType, so keys, volumes and the rest of the common data come from the log table
// above and only the measurement is added. The processed stem kinds use this type for their Log
// lists, not LogType directly.
#define V40_LogHarvestedProductionType(X, T)                                   \
    X(T, CHILD, LogMeasurement, "LogMeasurement", LogMeasurementType)

// The length stays text.
#define V40_LogMeasurementType(X, T)                                           \
    X(T, ATTR, LogMeasurementCategory, "logMeasurementCategory", Text)         \
    X(T, LIST, LogDiameter, "LogDiameter", LogDiameterType)                    \
    X(T, ELEM, LogLength, "LogLength", Text)

// One measurement holds a list of diameters, and this category is the only member that tells them
// apart.
#define V40_LogDiameterType(X, T) X(T, ATTR, LogDiameterCategory, "logDiameterCategory", Text)

// Compared with the single-tree kind it gains a 64-bit StemBunchKey and has neither StemDiameters
// nor Reversing. Code that handles both kinds must not expect a diameter vector here.
#define V40_MultiTreeProcessedStemType(X, T)                                   \
    X(T, ELEM, StemBunchKey, "StemBunchKey", UInt64)                           \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemGrade, "StemGrade", StemGradeType)                          \
    X(T, LIST, Log, "Log", LogHarvestedProductionType)

// A felled stem has no Log list and no grades: its volumes hang directly on the stem, and its
// place is given by FelledStemCoordinates.
#define V40_SingleTreeFelledStemType(X, T)                                     \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemVolume, "StemVolume", StemVolumeType)                       \
    X(T, CHILD, FelledStemCoordinates, "FelledStemCoordinates", FelledStemCoordinatesType)

// Volumes of felled stems form a list, and the category tells them apart. Unlike a log volume
// there is no second attribute for the measurement.
#define V40_StemVolumeType(X, T) X(T, ATTR, StemVolumeCategory, "stemVolumeCategory", Text)

// The same shape as LogCoordinatesType, kept as a type of its own because the bearing's element
// name differs.
#define V40_FelledStemCoordinatesType(X, T)                                    \
    X(T, CHILD, FelledStemBearing, "FelledStemBearing", MachineBearingType)

// The single-tree felled table with StemBunchKey in front. The members the two have in common are
// listed twice, so a change to one of them has to be made in both tables.
#define V40_MultiTreeFelledStemType(X, T)                                      \
    X(T, ELEM, StemBunchKey, "StemBunchKey", UInt64)                           \
    X(T, ELEM, DBH, "DBH", Cardinal)                                           \
    X(T, CHILD, ReferenceDiameter, "ReferenceDiameter", ReferenceDiameterType) \
    X(T, LIST, StemVolume, "StemVolume", StemVolumeType)                       \
    X(T, CHILD, FelledStemCoordinates, "FelledStemCoordinates", FelledStemCoordinatesType)
