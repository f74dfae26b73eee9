/*
 * Turns the product part of the XML format into X-macro tables. The top type holds a key and
 * either a classified or an unclassified body. The classified body inherits from the machine form
 * of the common definition, which inherits from the common one, so its members are spread over
 * three tables. Below it hang separate nodes for diameters, lengths, grades, price and the other
 * settings. The product matrix refers back to the diameter and length classes by the values of
 * their lower limits, not by index. A COLL entry names a type that is itself a list, with its item
 * type and item tag.
 */
#pragma once
// Tables of the product definitions: the classified definition with its
// diameter and length classes, cutting window, grades, price, distribution,
// limitation and product matrix, and the unclassified definition.

#define V21_TYPES_PRODUCTS(T)                                                  \
    T(NODE, ProductDefinitionMachineMachineHarvestedProductionType, IXMLNode)  \
    T(NODE, CommonProductDefinitionType, IXMLNode)                             \
    T(NODE, CommonProductDefinitionMachineType, IXMLCommonProductDefinitionType) \
    T(NODE, ClassifiedProductDefinitionMachineHarvestedProductionType, IXMLCommonProductDefinitionMachineType) \
    T(NODE, DiameterDefinitionType, IXMLNode)                                  \
    T(NODE, DiameterClassesType, IXMLNode)                                     \
    T(NODE, DiameterClassType, IXMLNode)                                       \
    T(NODE, LengthDefinitionType, IXMLNode)                                    \
    T(NODE, LengthClassType, IXMLNode)                                         \
    T(NODE, LongTimberDefinitionType, IXMLNode)                                \
    T(NODE, CuttingWindowDefinitionType, IXMLNode)                             \
    T(NODE, PermittedGradesDefinitionType, IXMLNode)                           \
    T(NODE, PriceDefinitionType, IXMLNode)                                     \
    T(NODE, VolumeDiameterCategoryBaseType, IXMLNode)                          \
    T(NODE, LengthDistributionDefinitionType, IXMLNode)                        \
    T(NODE, LimitationDefinitionType, IXMLNode)                                \
    T(COLL, ProductMatrixType, ProductMatrixItemType, ProductMatrixItem)       \
    T(NODE, ProductMatrixItemType, IXMLNode)                                   \
    T(NODE, LogColorMarkingType, IXMLNode)                                     \
    T(NODE, UnclassifiedProductDefinitionMachineType, IXMLNode)

// The "ProductDefinition" element: a key and one of two alternatives;
// reading the absent one adds it empty.
#define V21_ProductDefinitionMachineMachineHarvestedProductionType(X, T)       \
    X(T, ELEM, ProductKey, "ProductKey", Cardinal)                             \
    X(T, CHILD, ClassifiedProductDefinition, "ClassifiedProductDefinition", ClassifiedProductDefinitionMachineHarvestedProductionType) \
    X(T, CHILD, UnclassifiedProductDefinition, "UnclassifiedProductDefinition", UnclassifiedProductDefinitionMachineType)

// First of the three levels of a classified product. A row added here reaches the classified
// definition by inheritance but not the unclassified one, which has its own rows for name, info,
// version and group name. ProductBuyer is a single contact while ProductDestination is a list, so
// a caller has to loop over the destinations.
#define V21_CommonProductDefinitionType(X, T)                                  \
    X(T, ELEM, ProductName, "ProductName", Text)                               \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, ELEM, ProductInfo, "ProductInfo", Text)                               \
    X(T, ELEM, ProductVersion, "ProductVersion", Text)                         \
    X(T, CHILD, ProductBuyer, "ProductBuyer", ContactInformationType)          \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, LIST, ProductDestination, "ProductDestination", ContactInformationType) \
    X(T, ELEM, ProductGroupName, "ProductGroupName", Text)                     \
    X(T, ELEM, StemTypeCode, "StemTypeCode", Text)                             \
    X(T, CHILD, Extension, "Extension", ExtensionType)

// Middle level of the inheritance. SpeciesGroupKey is just a number, so the name, grades and stem
// types of the species have to be looked up in the species-group definition with the same key. An
// unclassified product has no such row and so names no species group.
#define V21_CommonProductDefinitionMachineType(X, T)                           \
    X(T, CHILD, ProductUserID, "ProductUserID", UserIDType)                    \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)

// Own members of the classified definition; name, buyer, user ID and species key arrive through
// its base interfaces. The settings are nested elements with tables of their own, and reading a
// CHILD that is absent adds it empty, so code that must leave the document unchanged has to test
// for the element first. ProductMatrixes is plural but is one child, a collection whose items are
// the cells.
#define V21_ClassifiedProductDefinitionMachineHarvestedProductionType(X, T)    \
    X(T, ELEM, ProductCreationDate, "ProductCreationDate", Text)               \
    X(T, ELEM, ManualFreeBuck, "ManualFreeBuck", Boolean)                      \
    X(T, ELEM, TopLogFreeBuck, "TopLogFreeBuck", Boolean)                      \
    X(T, ELEM, ProductCondition, "ProductCondition", Text)                     \
    X(T, CHILD, DiameterDefinition, "DiameterDefinition", DiameterDefinitionType) \
    X(T, CHILD, LengthDefinition, "LengthDefinition", LengthDefinitionType)    \
    X(T, CHILD, CuttingWindowDefinition, "CuttingWindowDefinition", CuttingWindowDefinitionType) \
    X(T, CHILD, PermittedGradesDefinition, "PermittedGradesDefinition", PermittedGradesDefinitionType) \
    X(T, CHILD, PriceDefinition, "PriceDefinition", PriceDefinitionType)       \
    X(T, CHILD, LengthDistributionDefinition, "LengthDistributionDefinition", LengthDistributionDefinitionType) \
    X(T, CHILD, LimitationDefinition, "LimitationDefinition", LimitationDefinitionType) \
    X(T, CHILD, ProductMatrixes, "ProductMatrixes", ProductMatrixType)         \
    X(T, ELEM, LongLogButtHeight, "LongLogButtHeight", Cardinal)               \
    X(T, ELEM, ProductPresentationOrder, "ProductPresentationOrder", Cardinal)

// DiameterClasses is one child that wraps the whole class list, whereas the length definition
// holds its classes directly. DiameterMINTop and DiameterMAXButt are stored apart from the class
// limits: with classes starting at 120 and a DiameterMINTop of 130, both numbers are kept, and a
// caller has to consider the two together.
#define V21_DiameterDefinitionType(X, T)                                       \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, CHILD, DiameterClasses, "DiameterClasses", DiameterClassesType)       \
    X(T, ELEM, DiameterMINTop, "DiameterMINTop", Cardinal)                     \
    X(T, ELEM, DiameterMAXButt, "DiameterMAXButt", Cardinal)                   \
    X(T, ELEM, DiameterTopPosition, "DiameterTopPosition", Cardinal)

// Classes by their lower limits; the upper limit of the last is
// "DiameterClassMAX".
#define V21_DiameterClassesType(X, T)                                          \
    X(T, ATTR, DiameterClassCategory, "diameterClassCategory", Text)           \
    X(T, LIST, DiameterClass, "DiameterClass", DiameterClassType)              \
    X(T, ELEM, DiameterClassMAX, "DiameterClassMAX", Cardinal)                 \
    X(T, ELEM, DiameterClassAdjustment, "DiameterClassAdjustment", Text)       \
    X(T, ELEM, DiameterUnderBark, "DiameterUnderBark", Boolean)

// A class carries no upper limit of its own, so its range depends on the entry after it. With
// lower limits 120 and 140 and a DiameterClassMAX of 180, the first class runs from 120 to 140 and
// the second from 140 to 180. Removing an entry therefore widens the class before it, and matrix
// cells that name the removed limit no longer match a class.
#define V21_DiameterClassType(X, T)                                            \
    X(T, ELEM, DiameterClassLowerLimit, "DiameterClassLowerLimit", Cardinal)   \
    X(T, ELEM, DiameterClassName, "DiameterClassName", Text)

// Classes by their lower limits; the upper limit of the last is
// "LengthClassMAX".
#define V21_LengthDefinitionType(X, T)                                         \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LengthClassAdjustment, "LengthClassAdjustment", Text)           \
    X(T, LIST, LengthClass, "LengthClass", LengthClassType)                    \
    X(T, ELEM, LengthClassMAX, "LengthClassMAX", Cardinal)

// Ranges follow as for diameters: limits 310 and 340 with a LengthClassMAX of 370 give 310 to 340
// and 340 to 370. LengthClassMargin is kept per class and is unsigned, so it cannot hold a
// negative margin. Reading LongTimberDefinition on a class without one adds an empty element.
#define V21_LengthClassType(X, T)                                              \
    X(T, ELEM, LengthClassLowerLimit, "LengthClassLowerLimit", Cardinal)       \
    X(T, ELEM, LengthClassMargin, "LengthClassMargin", Cardinal)               \
    X(T, CHILD, LongTimberDefinition, "LongTimberDefinition", LongTimberDefinitionType)

// These limits hang on a length class rather than on the product, so two classes of the same
// product can have different ones.
#define V21_LongTimberDefinitionType(X, T)                                     \
    X(T, ELEM, LongLogButtMIN, "LongLogButtMIN", Cardinal)                     \
    X(T, ELEM, LongLogButtMAX, "LongLogButtMAX", Cardinal)

// The length limits are signed.
#define V21_CuttingWindowDefinitionType(X, T)                                  \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LowerLengthLimit, "LowerLengthLimit", Integer)                  \
    X(T, ELEM, UpperLengthLimit, "UpperLengthLimit", Integer)

// The permitted grade repeats as a bare number, hence VLIST with a list of integers; LIST is for
// repeated elements that are nodes with members. Three elements holding 1, 2 and 5 appear as one
// list of three numbers.
#define V21_PermittedGradesDefinitionType(X, T)                                \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, VLIST, PermittedGradeNumber, "PermittedGradeNumber", PositiveIntegerList) \
    X(T, ELEM, GradeToleranceTop, "GradeToleranceTop", Cardinal)               \
    X(T, ELEM, GradeToleranceButt, "GradeToleranceButt", Cardinal)

// No price is held here: the amounts are the Price values of the matrix cells, and these rows hold
// the volume settings that go with them. VolumeDiameterCategory needs a node of its own because it
// has an attribute beside its text; VolumeLengthCategory has none and is a plain element.
#define V21_PriceDefinitionType(X, T)                                          \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, VolumeDiameterAdjustment, "VolumeDiameterAdjustment", Text)     \
    X(T, CHILD, VolumeDiameterCategory, "VolumeDiameterCategory", VolumeDiameterCategoryBaseType) \
    X(T, ELEM, VolumeLengthCategory, "VolumeLengthCategory", Text)             \
    X(T, ELEM, VolumeUnderBark, "VolumeUnderBark", Boolean)

// The category is the element's own text.
#define V21_VolumeDiameterCategoryBaseType(X, T)                               \
    X(T, ATTR, VolumeDiameterTopPosition, "volumeDiameterTopPosition", Cardinal)

// MAXDeviation is text, so a caller has to convert it before comparing. The figure for a given
// pair of diameter and length class is not here but in the Distribution value of the matrix cell.
#define V21_LengthDistributionDefinitionType(X, T)                             \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, DistributionAllowed, "DistributionAllowed", Boolean)            \
    X(T, ELEM, DistributionCategory, "DistributionCategory", Text)             \
    X(T, ELEM, MAXDeviation, "MAXDeviation", Text)                             \
    X(T, ELEM, DistributionWithinProduct, "DistributionWithinProduct", Boolean)

// Category and result are text and not an enumeration, so code that branches on them needs a case
// for words it does not know. The number for a pair of classes is the Limitation value of the
// matrix cell.
#define V21_LimitationDefinitionType(X, T)                                     \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LimitationCategory, "LimitationCategory", Text)                 \
    X(T, ELEM, LimitationResult, "LimitationResult", Text)

// The "ProductMatrixes" element collects its "ProductMatrixItem" cells.
#define V21_ProductMatrixType(X, T)                                            \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)

// One cell, addressed by the lower limits of its classes; the price is
// signed.
#define V21_ProductMatrixItemType(X, T)                                        \
    X(T, ATTR, DiameterClassLowerLimit, "diameterClassLowerLimit", Cardinal)   \
    X(T, ATTR, LengthClassLowerLimit, "lengthClassLowerLimit", Cardinal)       \
    X(T, ELEM, Price, "Price", Integer)                                        \
    X(T, ELEM, Distribution, "Distribution", Cardinal)                         \
    X(T, ELEM, Limitation, "Limitation", Cardinal)                             \
    X(T, ELEM, BuckingCriteria, "BuckingCriteria", Text)                       \
    X(T, CHILD, LogColorMarking, "LogColorMarking", LogColorMarkingType)

// Three independent flags, so combinations from no colour to all three can be held. They belong to
// one matrix cell, which lets the marking differ between two length classes of the same product.
#define V21_LogColorMarkingType(X, T)                                          \
    X(T, ELEM, Color1, "Color1", Boolean)                                      \
    X(T, ELEM, Color2, "Color2", Boolean)                                      \
    X(T, ELEM, Color3, "Color3", Boolean)

// Names and texts only; not derived from the common definition.
#define V21_UnclassifiedProductDefinitionMachineType(X, T)                     \
    X(T, ELEM, ProductName, "ProductName", Text)                               \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, ELEM, ProductInfo, "ProductInfo", Text)                               \
    X(T, ELEM, ProductVersion, "ProductVersion", Text)                         \
    X(T, ELEM, ProductGroupName, "ProductGroupName", Text)                     \
    X(T, CHILD, Extension, "Extension", ExtensionType)
