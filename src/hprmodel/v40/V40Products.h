/*
 * Describes product definitions as macro tables: what a product is called, which diameter and
 * length classes it has, how it is bucked, and the price matrix over those classes. A reader
 * starts at the choice element, which holds the key, and goes on to the classified or the
 * unclassified definition. The classified one gathers its members through its chain of bases, so a
 * row added to a base table shows up in it too. Class limits and matrix cells are stored apart and
 * meet only through equal lower limits. Rows are joined by backslashes, so a // comment ending in
 * a backslash inside a table would swallow the rows after it.
 */
#pragma once
// Tables of the product definitions: the choice element, the classified
// chain with its classes, bucking details and matrices, and the
// unclassified definition.

// The classified chain is common -> with common details -> with details ->
// classified; only the last is bound (ClassifiedProductDefinition). The
// unclassified definition shares no base with it.
#define V40_TYPES_PRODUCTS(T)                                                  \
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

// Both alternatives can be read; reading the absent one adds it empty.
#define V40_ProductDefinitionMachineHarvestedProductionType(X, T)              \
    X(T, ELEM, ProductKey, "ProductKey", UInt64)                               \
    X(T, CHILD, ClassifiedProductDefinition, "ClassifiedProductDefinition",    \
      ClassifiedProductDefinitionMachineHarvestedProductionType)               \
    X(T, CHILD, UnclassifiedProductDefinition, "UnclassifiedProductDefinition", \
      UnclassifiedProductDefinitionMachineType)

// Buyer and destinations are contact views alike; the description comes
// after Extension.
#define V40_CommonProductDefinitionType(X, T)                                  \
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

// The two class lists lie at different depths. Diameter classes are reached through
// DiameterDefinition and then DiameterClasses, while length classes hang directly under
// LengthDefinition. Code that walks both cannot use one path for them. Each of the three children
// also carries a modificationRestricted flag of its own, so one may be restricted while the others
// are open.
#define V40_ProductDefinitionWithCommonDetailsType(X, T)                       \
    X(T, CHILD, DiameterDefinition, "DiameterDefinition", DiameterDefinitionType) \
    X(T, CHILD, LengthDefinition, "LengthDefinition", LengthDefinitionType)    \
    X(T, CHILD, PriceDefinition, "PriceDefinition", PriceDefinitionType)

// Diameter limits exist at two levels: DiameterMINTop and DiameterMAXButt here, and
// DiameterClassMAX inside DiameterClasses. The table does not tie them together, so a caller who
// changes one has to check the others itself. All of them are unsigned, and a difference between
// two should be taken only after comparing them.
#define V40_DiameterDefinitionType(X, T)                                       \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, CHILD, DiameterClasses, "DiameterClasses", DiameterClassesType)       \
    X(T, ELEM, DiameterMINTop, "DiameterMINTop", Cardinal)                     \
    X(T, ELEM, DiameterMAXButt, "DiameterMAXButt", Cardinal)                   \
    X(T, ELEM, DiameterTopPosition, "DiameterTopPosition", Cardinal)

// The views neither sort nor check the class limits.
#define V40_DiameterClassesType(X, T)                                          \
    X(T, ATTR, DiameterClassCategory, "diameterClassCategory", Text)           \
    X(T, LIST, DiameterClass, "DiameterClass", DiameterClassType)              \
    X(T, ELEM, DiameterClassMAX, "DiameterClassMAX", Cardinal)                 \
    X(T, ELEM, DiameterClassAdjustment, "DiameterClassAdjustment", Text)       \
    X(T, ELEM, DiameterUnderBark, "DiameterUnderBark", Boolean)

// A class stores just its lower limit, so its upper end has to be derived from the next class, or
// from DiameterClassMAX for the last one. With limits 120, 160 and 200 and a maximum of 300, the
// classes run 120 to 160, 160 to 200 and 200 to 300. This works only on ascending limits, so a
// caller has to sort them first or know their order. Matrix cells repeat the lower limit, so
// moving a limit here leaves cells with the old number unmatched.
#define V40_DiameterClassType(X, T)                                            \
    X(T, ELEM, DiameterClassLowerLimit, "DiameterClassLowerLimit", Cardinal)   \
    X(T, ELEM, DiameterClassName, "DiameterClassName", Text)

// The adjustment stands before the classes here.
#define V40_LengthDefinitionType(X, T)                                         \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LengthClassAdjustment, "LengthClassAdjustment", Text)           \
    X(T, LIST, LengthClass, "LengthClass", LengthClassType)                    \
    X(T, ELEM, LengthClassMAX, "LengthClassMAX", Cardinal)

// Like a diameter class it holds no upper limit, but it has a margin and no name. The lower limit
// is the second half of a matrix cell's identity: a cell with diameterClassLowerLimit 160 and
// lengthClassLowerLimit 430 belongs to the length class whose limit is 430. LongTimberDefinition
// hangs on the single class, so two classes of one product can have different long timber limits.
#define V40_LengthClassType(X, T)                                              \
    X(T, ELEM, LengthClassLowerLimit, "LengthClassLowerLimit", Cardinal)       \
    X(T, ELEM, LengthClassMargin, "LengthClassMargin", Cardinal)               \
    X(T, CHILD, LongTimberDefinition, "LongTimberDefinition", LongTimberDefinitionType)

// Two independent unsigned members; the table does not relate them, so a caller compares minimum
// and maximum itself. LongLogButtHeight is not among them: it belongs to the product as a whole,
// in the details table.
#define V40_LongTimberDefinitionType(X, T)                                     \
    X(T, ELEM, LongLogButtMIN, "LongLogButtMIN", Cardinal)                     \
    X(T, ELEM, LongLogButtMAX, "LongLogButtMAX", Cardinal)

// Holds how the volume is reckoned, not the prices, which are in the Price element of the matrix
// cells. The diameter category is a child view because of its top position attribute, whereas the
// length category is plain text. VolumeUnderBark is separate from DiameterUnderBark in
// DiameterClasses: one can be true while the other is false, so neither may stand in for the
// other.
#define V40_PriceDefinitionType(X, T)                                          \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, VolumeDiameterAdjustment, "VolumeDiameterAdjustment", Text)     \
    X(T, CHILD, VolumeDiameterCategory, "VolumeDiameterCategory", VolumeDiameterCategoryBaseType) \
    X(T, ELEM, VolumeLengthCategory, "VolumeLengthCategory", Text)             \
    X(T, ELEM, VolumeUnderBark, "VolumeUnderBark", Boolean)

// The category is the element's own text.
#define V40_VolumeDiameterCategoryBaseType(X, T)                               \
    X(T, ATTR, VolumeDiameterTopPosition, "volumeDiameterTopPosition", Cardinal)

// ---- bucking details ---------------------------------------------------------

#define V40_ProductDefinitionWithDetailsType(X, T)                             \
    X(T, ELEM, ProductCreationDate, "ProductCreationDate", Text)               \
    X(T, ELEM, ManualFreeBuck, "ManualFreeBuck", Boolean)                      \
    X(T, ELEM, TopLogFreeBuck, "TopLogFreeBuck", Boolean)                      \
    X(T, ELEM, ProductCondition, "ProductCondition", Text)                     \
    X(T, CHILD, CuttingWindowDefinition, "CuttingWindowDefinition", CuttingWindowDefinitionType) \
    X(T, CHILD, PermittedGradesDefinition, "PermittedGradesDefinition",        \
      PermittedGradesDefinitionType)                                           \
    X(T, CHILD, LengthDistributionDefinition, "LengthDistributionDefinition",  \
      LengthDistributionDefinitionType)                                        \
    X(T, CHILD, LimitationDefinition, "LimitationDefinition", LimitationDefinitionType) \
    X(T, CHILD, ProductMatrixes, "ProductMatrixes", ProductMatrixType)         \
    X(T, ELEM, LongLogButtHeight, "LongLogButtHeight", Cardinal)

// The only signed integers of the product definitions.
#define V40_CuttingWindowDefinitionType(X, T)                                  \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LowerLengthLimit, "LowerLengthLimit", Integer)                  \
    X(T, ELEM, UpperLengthLimit, "UpperLengthLimit", Integer)

// The permitted grades are a VLIST: the element repeats and each one is a bare value without
// members. For such a row the last argument names the list type itself, while a LIST row names the
// type of one item. The grade names are not here but in the Grade entries of the species group.
// The two tolerances are single values for the whole product, not one for each grade.
#define V40_PermittedGradesDefinitionType(X, T)                                \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, VLIST, PermittedGradeNumber, "PermittedGradeNumber", PositiveIntegerList) \
    X(T, ELEM, GradeToleranceTop, "GradeToleranceTop", Cardinal)               \
    X(T, ELEM, GradeToleranceButt, "GradeToleranceButt", Cardinal)

// These are the rules for the distribution; the figures themselves are the Distribution values of
// the matrix cells. MAXDeviation is a Double but those values are unsigned, so convert them before
// subtracting: 5 - 8 in unsigned arithmetic wraps to a huge positive number instead of giving -3.
#define V40_LengthDistributionDefinitionType(X, T)                             \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, DistributionAllowed, "DistributionAllowed", Boolean)            \
    X(T, ELEM, DistributionCategory, "DistributionCategory", Text)             \
    X(T, ELEM, MAXDeviation, "MAXDeviation", Double)                           \
    X(T, ELEM, DistributionWithinProduct, "DistributionWithinProduct", Boolean)

// Category and result are text, and the amounts are in the Limitation element of each matrix cell.
// The flag here covers this definition, while the matrix has its own
// modificationRestrictedLimitation. The two are separate attributes and can differ, so code that
// edits limits has to look at the one belonging to the element it changes.
#define V40_LimitationDefinitionType(X, T)                                     \
    X(T, ATTR, ModificationRestricted, "modificationRestricted", Boolean)      \
    X(T, ELEM, LimitationCategory, "LimitationCategory", Text)                 \
    X(T, ELEM, LimitationResult, "LimitationResult", Text)

// The ProductMatrixes element is the list of its cells, in document order;
// its attributes are no items.
#define V40_ProductMatrixType(X, T)                                            \
    X(T, ATTR, ModificationRestrictedPrice, "modificationRestrictedPrice", Boolean) \
    X(T, ATTR, ModificationRestrictedDistribution, "modificationRestrictedDistribution", Boolean) \
    X(T, ATTR, ModificationRestrictedLimitation, "modificationRestrictedLimitation", Boolean) \
    X(T, ATTR, ModificationRestrictedBuckingCriteria,                          \
      "modificationRestrictedBuckingCriteria", Boolean)                        \
    X(T, ATTR, ModificationRestrictedLogColorMarking,                          \
      "modificationRestrictedLogColorMarking", Boolean)

// A cell, named by its two class lower limits; the price is unsigned.
#define V40_ProductMatrixItemType(X, T)                                        \
    X(T, ATTR, DiameterClassLowerLimit, "diameterClassLowerLimit", Cardinal)   \
    X(T, ATTR, LengthClassLowerLimit, "lengthClassLowerLimit", Cardinal)       \
    X(T, ELEM, Price, "Price", Cardinal)                                       \
    X(T, ELEM, Distribution, "Distribution", Cardinal)                         \
    X(T, ELEM, Limitation, "Limitation", Cardinal)                             \
    X(T, ELEM, BuckingCriteria, "BuckingCriteria", Text)                       \
    X(T, CHILD, LogColorMarking, "LogColorMarking", LogColorMarkingType)

// Three independent flags, so any of the eight combinations can occur, such as Color1 and Color3
// set with Color2 clear. The element belongs to one matrix cell, which means the marking can
// change with the diameter and length class within the same product.
#define V40_LogColorMarkingType(X, T)                                          \
    X(T, ELEM, Color1, "Color1", Boolean)                                      \
    X(T, ELEM, Color2, "Color2", Boolean)                                      \
    X(T, ELEM, Color3, "Color3", Boolean)

// The end of the classified chain adds only the user's identifier and the species group; name,
// classes and matrix are inherited. ProductKey is not here: it stands on the enclosing choice
// element, so code handed only this view has to get the key from the parent. ProductUserID is text
// and does not replace that key.
#define V40_ClassifiedProductDefinitionMachineHarvestedProductionType(X, T)    \
    X(T, ELEM, ProductUserID, "ProductUserID", Text)                           \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", UInt64)

// Several rows repeat those of CommonProductDefinitionType, but the base is the plain node. A row
// added to the common table therefore does not appear here and has to be entered separately, and a
// function taking the common view cannot accept this one. There are no classes, prices or matrix,
// nor a ProductUserID, so code listing all products can count on the name, group, info, version
// and species key but not on those.
#define V40_UnclassifiedProductDefinitionMachineType(X, T)                     \
    X(T, ELEM, ProductName, "ProductName", Text)                               \
    X(T, CHILD, ModificationDate, "ModificationDate", ModificationDateType)    \
    X(T, CHILD, ProductInfo, "ProductInfo", InfoType)                          \
    X(T, CHILD, ProductVersion, "ProductVersion", VersionType)                 \
    X(T, ELEM, ProductGroupName, "ProductGroupName", Text)                     \
    X(T, ELEM, SpeciesGroupKey, "SpeciesGroupKey", UInt64)                     \
    X(T, CHILD, Extension, "Extension", ExtensionType)
