/*
 * Describes the products a machine can cut as macro tables. Each ProductDefinition holds a key and
 * leads to a classified or an unclassified view. The classified view collects its fields through a
 * chain of three bases, all read from one XML element, and branches into sections for diameters,
 * lengths, prices, grades, distribution, limitation and the product matrix. The order of the type
 * list matters: a base has to come before the type that extends it, while child views may follow
 * later.
 */
#pragma once
// Tables of the product definitions.

// The classified chain is common -> with common details -> with details ->
// classified; only the last is bound (every ClassifiedProductDefinition).
// The unclassified definition shares nothing with it.
#define V35_TYPES_PRODUCTS(T)                                                  \
    T(NODE, ProductDefinitionMachineHarvestedProductionType, IXMLNode)         \
    T(NODE, CommonProductDefinitionType, IXMLNode)                             \
    T(NODE, ProductDefinitionWithCommonDetailsType, IXMLCommonProductDefinitionType) \
    T(NODE, DiameterDefinitionType, IXMLNode)                                  \
    T(NODE, DiameterClassesType, IXMLNode)                                     \
    T(NODE, DiameterClassType, IXMLNode)                                       \
    T(NODE, LengthDefinitionType, IXMLNode)                                    \
    T(NODE, LengthClassType, IXMLNode)                                         \
    T(NODE, LongTimberDefinitionType, IXMLNode)                                \
    T(NODE, PriceDefinitionType, IXMLNode)                                     \
    T(NODE, VolumeDiameterCategoryBaseType, IXMLNode)                          \
    T(NODE, ProductDefinitionWithDetailsType, IXMLProductDefinitionWithCommonDetailsType) \
    T(NODE, CuttingWindowDefinitionType, IXMLNode)                             \
    T(NODE, PermittedGradesDefinitionType, IXMLNode)                           \
    T(NODE, LengthDistributionDefinitionType, IXMLNode)                        \
    T(NODE, LimitationDefinitionType, IXMLNode)                                \
    T(COLL, ProductMatrixType, ProductMatrixItemType, ProductMatrixItem)       \
    T(NODE, ProductMatrixItemType, IXMLNode)                                   \
    T(NODE, LogColorMarkingType, IXMLNode)                                     \
    T(NODE, ClassifiedProductDefinitionMachineHarvestedProductionType,         \
      IXMLProductDefinitionWithDetailsType)                                    \
    T(NODE, UnclassifiedProductDefinitionMachineType, IXMLNode)

// The key sits on this outer element and not in either variant, so it is read the same way for
// both. The two variants are separate optional-looking children; the table itself does not state
// that exactly one is present.
#define V35_ProductDefinitionMachineHarvestedProductionType(X, T)              \
    X(T, ELEM, ProductKey, "ProductKey", Cardinal)                             \
    X(T, CHILD, ClassifiedProductDefinition, "ClassifiedProductDefinition",    \
      ClassifiedProductDefinitionMachineHarvestedProductionType)               \
    X(T, CHILD, UnclassifiedProductDefinition, "UnclassifiedProductDefinition", \
      UnclassifiedProductDefinitionMachineType)

// Extension stands between StemTypeCode and the presentation order.
#define V35_CommonProductDefinitionType(X, T)                                  \
    X(T, ELEM, ProductName, "ProductName", Text)                               \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, CHILD, ProductInfo, "ProductInfo", InfoType)                          \
    X(T, CHILD, ProductVersion, "ProductVersion", VersionType)                 \
    X(T, CHILD, ProductBuyer, "ProductBuyer", ContactInformationType)          \
    X(T, ELEM, ProductClass, "ProductClass", Text)                             \
    X(T, CHILD, LoggingOrganisation, "LoggingOrganisation", LoggingOrganisationType) \
    X(T, LIST, ProductDestination, "ProductDestination", ContactInformationType) \
    X(T, ELEM, ProductGroupName, "ProductGroupName", Text)                     \
    X(T, ELEM, StemTypeCode, "StemTypeCode", Text)                             \
    X(T, CHILD, Extension, "Extension", ExtensionType)                         \
    X(T, ELEM, ProductPresentationOrder, "ProductPresentationOrder", Cardinal) \
    X(T, ELEM, ProductDescription, "ProductDescription", Text)

// Second link of the chain. It adds three nested sections, each a view of its own, so class limits
// and price settings are reached through the section and not from the product directly.
#define V35_ProductDefinitionWithCommonDetailsType(X, T)                       \
    X(T, CHILD, DiameterDefinition, "DiameterDefinition", DiameterDefinitionType) \
    X(T, CHILD, LengthDefinition, "LengthDefinition", LengthDefinitionType)    \
    X(T, CHILD, PriceDefinition, "PriceDefinition", PriceDefinitionType)

// The modificationRestricted flag belongs to this section alone; the length, price,
// cutting-window, grade, distribution and limitation sections each have their own. The classes sit
// one level deeper, inside DiameterClasses.
#define V35_DiameterDefinitionType(X, T)                                       \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, CHILD, DiameterClasses, "DiameterClasses", DiameterClassesType)       \
    X(T, ELEM, DiameterMINTop, "DiameterMINTop", Cardinal)                     \
    X(T, ELEM, DiameterMAXButt, "DiameterMAXButt", Cardinal)                   \
    X(T, ELEM, DiameterTopPosition, "DiameterTopPosition", Cardinal)

// A wrapper element that mixes the class list with settings for all classes, hence a NODE with a
// LIST row and not a COLL. The maximum stands here once, beside the list.
#define V35_DiameterClassesType(X, T)                                          \
    X(T, ATTR, DiameterClassCategory, "diameterClassCategory", Text)           \
    X(T, LIST, DiameterClass, "DiameterClass", DiameterClassType)              \
    X(T, ELEM, DiameterClassMAX, "DiameterClassMAX", Cardinal)                 \
    X(T, ELEM, DiameterClassAdjustment, "DiameterClassAdjustment", Text)       \
    X(T, ELEM, DiameterUnderBark, "DiameterUnderBark", Boolean)

// A class stores its lower limit and name but no upper limit; the only maximum is the
// DiameterClassMAX of the parent.
#define V35_DiameterClassType(X, T)                                            \
    X(T, ELEM, DiameterClassLowerLimit, "DiameterClassLowerLimit", Cardinal)   \
    X(T, ELEM, DiameterClassName, "DiameterClassName", Text)

// Unlike the diameters, the length classes have no wrapper: LengthClass elements lie directly in
// this section, together with the maximum and the adjustment.
#define V35_LengthDefinitionType(X, T)                                         \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LengthClassAdjustment, "LengthClassAdjustment", Text)           \
    X(T, LIST, LengthClass, "LengthClass", LengthClassType)                    \
    X(T, ELEM, LengthClassMAX, "LengthClassMAX", Cardinal)

// Again only a lower limit is stored. The long-timber settings hang on the single length class, so
// they can differ from one class to the next within a product.
#define V35_LengthClassType(X, T)                                              \
    X(T, ELEM, LengthClassLowerLimit, "LengthClassLowerLimit", Cardinal)       \
    X(T, ELEM, LengthClassMargin, "LengthClassMargin", Cardinal)               \
    X(T, CHILD, LongTimberDefinition, "LongTimberDefinition", LongTimberDefinitionType)

// A pair of butt bounds that applies to the length class it is nested in.
#define V35_LongTimberDefinitionType(X, T)                                     \
    X(T, ELEM, LongLogButtMIN, "LongLogButtMIN", Cardinal)                     \
    X(T, ELEM, LongLogButtMAX, "LongLogButtMAX", Cardinal)

// The diameter category is a child view because it carries an attribute besides its text; the
// length category has none and is read as plain Text. Changing the first to an ELEM row would lose
// access to volumeDiameterTopPosition.
#define V35_PriceDefinitionType(X, T)                                          \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, VolumeDiameterAdjustment, "VolumeDiameterAdjustment", Text)     \
    X(T, CHILD, VolumeDiameterCategory, "VolumeDiameterCategory", VolumeDiameterCategoryBaseType) \
    X(T, ELEM, VolumeLengthCategory, "VolumeLengthCategory", Text)             \
    X(T, ELEM, VolumeUnderBark, "VolumeUnderBark", Boolean)

// The category is the element's own text.
#define V35_VolumeDiameterCategoryBaseType(X, T)                               \
    X(T, ATTR, VolumeDiameterTopPosition, "volumeDiameterTopPosition", Cardinal)

// Third link of the chain. ProductMatrixes has a plural name but is bound as one child, whose view
// is itself the collection of ProductMatrixItem elements; no separate matrix level lies between
// them.
#define V35_ProductDefinitionWithDetailsType(X, T)                             \
    X(T, ELEM, ProductCreationDate, "ProductCreationDate", Text)               \
    X(T, ELEM, ManualFreeBuck, "ManualFreeBuck", Boolean)                      \
    X(T, ELEM, TopLogFreeBuck, "TopLogFreeBuck", Boolean)                      \
    X(T, ELEM, ProductCondition, "ProductCondition", Text)                     \
    X(T, CHILD, CuttingWindowDefinition, "CuttingWindowDefinition", CuttingWindowDefinitionType) \
    X(T, CHILD, PermittedGradesDefinition, "PermittedGradesDefinition", PermittedGradesDefinitionType) \
    X(T, CHILD, LengthDistributionDefinition, "LengthDistributionDefinition",  \
      LengthDistributionDefinitionType)                                        \
    X(T, CHILD, LimitationDefinition, "LimitationDefinition", LimitationDefinitionType) \
    X(T, CHILD, ProductMatrixes, "ProductMatrixes", ProductMatrixType)         \
    X(T, ELEM, LongLogButtHeight, "LongLogButtHeight", Cardinal)

// The only signed numbers of the schema.
#define V35_CuttingWindowDefinitionType(X, T)                                  \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LowerLengthLimit, "LowerLengthLimit", Integer)                  \
    X(T, ELEM, UpperLengthLimit, "UpperLengthLimit", Integer)

// PermittedGradeNumber is a list of plain values, not of nodes: PositiveIntegerList is an alias
// for a Cardinal value list, which is why it has no entry in the type list above.
#define V35_PermittedGradesDefinitionType(X, T)                                \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, VLIST, PermittedGradeNumber, "PermittedGradeNumber", PositiveIntegerList) \
    X(T, ELEM, GradeToleranceTop, "GradeToleranceTop", Cardinal)               \
    X(T, ELEM, GradeToleranceButt, "GradeToleranceButt", Cardinal)

// MAXDeviation is text, so a caller who needs a number has to convert it.
#define V35_LengthDistributionDefinitionType(X, T)                             \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, DistributionAllowed, "DistributionAllowed", Boolean)            \
    X(T, ELEM, DistributionCategory, "DistributionCategory", Text)             \
    X(T, ELEM, MAXDeviation, "MAXDeviation", Text)                             \
    X(T, ELEM, DistributionWithinProduct, "DistributionWithinProduct", Boolean)

// Both fields are text, while the Limitation value of a matrix item is a Cardinal.
#define V35_LimitationDefinitionType(X, T)                                     \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LimitationCategory, "LimitationCategory", Text)                 \
    X(T, ELEM, LimitationResult, "LimitationResult", Text)

// The five attributes belong to the matrix element; the items are its
// ProductMatrixItem children.
#define V35_ProductMatrixType(X, T)                                            \
    X(T, ATTR, ModificationRestrictedPrice, "modificationRestrictedPrice", Boolean) \
    X(T, ATTR, ModificationRestrictedDistribution, "modificationRestrictedDistribution", Boolean) \
    X(T, ATTR, ModificationRestrictedLimitation, "modificationRestrictedLimitation", Boolean) \
    X(T, ATTR, ModificationRestrictedBuckingCriteria, "modificationRestrictedBuckingCriteria", Boolean) \
    X(T, ATTR, ModificationRestrictedLogColorMarking, "modificationRestrictedLogColorMarking", Boolean)

// The two attributes place the item in the matrix: diameterClassLowerLimit="180" with
// lengthClassLowerLimit="430" marks the cell for 180 and 430. The class tables hold the same
// limits as elements with a capital first letter, so neither kind nor spelling can be copied
// across. The five values below match the five restriction flags on the matrix element.
#define V35_ProductMatrixItemType(X, T)                                        \
    X(T, ATTR, DiameterClassLowerLimit, "diameterClassLowerLimit", Cardinal)   \
    X(T, ATTR, LengthClassLowerLimit, "lengthClassLowerLimit", Cardinal)       \
    X(T, ELEM, Price, "Price", Cardinal)                                       \
    X(T, ELEM, Distribution, "Distribution", Cardinal)                         \
    X(T, ELEM, Limitation, "Limitation", Cardinal)                             \
    X(T, ELEM, BuckingCriteria, "BuckingCriteria", Text)                       \
    X(T, CHILD, LogColorMarking, "LogColorMarking", LogColorMarkingType)

// Three independent flags, so several colors can be set at once.
#define V35_LogColorMarkingType(X, T)                                          \
    X(T, ELEM, Color1, "Color1", Boolean)                                      \
    X(T, ELEM, Color2, "Color2", Boolean)                                      \
    X(T, ELEM, Color3, "Color3", Boolean)

// End of the chain and the view callers get. With 2 rows here, 10 from the details, 3 from the
// common details and 13 from the common table, it offers 28 fields on one element.
#define V35_ClassifiedProductDefinitionMachineHarvestedProductionType(X, T)    \
    X(T, CHILD, ProductUserID, "ProductUserID", UserIDType)                    \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)

// Has no product base, so the six fields it has in common with the classified chain are written
// out again, as is SpeciesGroupKey. A change to one of those rows in the chain does not reach this
// table. There is no ProductUserID here, nor any diameter, length or price section.
#define V35_UnclassifiedProductDefinitionMachineType(X, T)                     \
    X(T, ELEM, ProductName, "ProductName", Text)                               \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, CHILD, ProductInfo, "ProductInfo", InfoType)                          \
    X(T, CHILD, ProductVersion, "ProductVersion", VersionType)                 \
    X(T, ELEM, ProductGroupName, "ProductGroupName", Text)                     \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", Cardinal)                   \
    X(T, CHILD, Extension, "Extension", ExtensionType)
