// Species-group and product definition views of the 4.0 binding: their
// tables, the collection types, the simple-value lists, the number members
// and a walk of a small document.
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace stemlyx::hpr::v40;
using stemlyx::ERunError;
using stemlyx::xml::Document;
using stemlyx::xml::TypeInfo;

namespace {

// Serves in two roles: as the result expected when a text of -1 is read through an unsigned 32-bit
// getter, and as the largest value written back, which must come out as 4294967295 rather than -1.
constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
// Used for the 64-bit keys. A value above the signed 64-bit maximum shows that the key members
// neither turn negative nor lose their upper half between the number and the text.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

using SG = IXMLSpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyType;
using PD = IXMLProductDefinitionMachineHarvestedProductionType;
using CPD = IXMLClassifiedProductDefinitionMachineHarvestedProductionType;

// Parses a new document on each call, so a write in one test case cannot show up in another. The
// body is spliced in as raw markup and must be well formed, with its own escaping. It inherits the
// default namespace from the root, so fixtures can write bare tag names.
IXMLMachineHarvestedProductionType Machine(const std::string& body)
{
    // The version and namespace belong to the frame the fixtures share, so a fixture body holds
    // just the children of Machine.
    const std::string xml = "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"4.0\">"
                            "<Machine>" + body + "</Machine></HarvestedProduction>";
    // The local document handle ends with this return while the callers go on reading and writing
    // the view, so the tests rely on a view keeping its document reachable. Some of them reach it
    // later through OwnerDocument.
    return BindHarvestedProduction(Document::LoadFromString(xml)).Get_Machine().Get_Item(0);
}

// Wraps the body in one SpeciesGroupDefinition and binds that element, so item 0 is the group
// under test. Calling it twice with the same text gives two unrelated trees, which the
// table-driven tests below use to start each case from untouched content.
SG SpeciesGroup(const std::string& body)
{
    return Machine("<SpeciesGroupDefinition>" + body + "</SpeciesGroupDefinition>")
        .Get_SpeciesGroupDefinition()
        .Get_Item(0);
}

// The product counterpart of SpeciesGroup: item 0 is the single ProductDefinition just wrapped
// around the body. The body chooses between the classified and the unclassified child, or leaves
// both out.
PD Product(const std::string& body)
{
    return Machine("<ProductDefinition>" + body + "</ProductDefinition>").Get_ProductDefinition().Get_Item(0);
}

// Goes one level deeper than Product. The classified element is written into the fixture, so the
// child getter finds it here and does not have to add one.
CPD Classified(const std::string& body)
{
    return Product("<ClassifiedProductDefinition>" + body + "</ClassifiedProductDefinition>")
        .Get_ClassifiedProductDefinition();
}

// Turns an expected exception into a value that can be compared. An exception of another type is
// not caught and ends the test through the framework. The callable must contain just the call
// under test, since an ERunError from a setup step inside it would be reported as if the call had
// raised it.
ERunError::Kind FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ERunError& e) {
        return e.kind();
    }
    // ADD_FAILURE records the failure without leaving the function, so a value still has to be
    // returned. Kind::Other is not expected by the tests here, so the caller's comparison fails as
    // well and points at the call that stayed silent.
    ADD_FAILURE() << "no ERunError raised";
    return ERunError::Kind::Other;
}

// Names of the element children, in document order.
std::vector<QString> ChildNames(const IXMLNode& n)
{
    std::vector<QString> names;
    // ChildNodes covers every kind of node, comments included, which is why the loop filters on
    // IsElement. In the stem code fixture this leaves the XML comment between two StemCode
    // elements out of the names.
    auto children = n.ChildNodes();
    for (int i = 0; i < children.Count(); ++i)
        if (children[i].IsElement())
            names.push_back(children[i].LocalName());
    return names;
}

// FindChild looks without adding, unlike the typed getters, which create a missing child when
// read. That lets the tests tell an absent element, shown as <absent>, from one that is present
// and empty, shown as an empty string. With repeated tags the first one in document order is
// returned.
QString ChildText(const IXMLNode& parent, const char* child)
{
    IXMLNode n = parent.FindChild(child);
    return n ? n.Text() : QStringLiteral("<absent>");
}

// Separates a missing attribute, which gives an invalid QVariant, from an attribute that exists
// with empty text. The difference matters because a typed read of a missing attribute adds it
// empty, and several tests check for exactly that trace.
QString AttrText(const IXMLNode& element, const char* name)
{
    QVariant v = element.GetAttribute(name);
    return v.isValid() ? v.toString() : QStringLiteral("<absent>");
}

// ---- tables --------------------------------------------------------------

struct Member {
    // ATTR is an attribute and ELEM the text of a single child element, both read as plain values.
    // CHILD is a nested view of one child. LIST gives the repeated children of one tag as views,
    // and VLIST gives such children directly as numbers.
    const char* kind;
    const char* getter;
    // The exact spelling in the document, compared with case. It can differ from the getter in
    // more than the prefix: Get_A0 reads a0, and Get_DBHClassLowerLimit reads the attribute
    // dBHClassLowerLimit in one type but the element DBHClassLowerLimit in another.
    const char* xml;
    // For values this is the table's type word: Cardinal stands for std::uint32_t, Integer for
    // std::int32_t, and Text for QString in C++. For CHILD and LIST it is the view's name without
    // the IXML prefix, for VLIST the name of the number list in the same short form.
    const char* type;
};

struct Type {
    // NODE is a plain view. COLL is a view that is itself the list of its repeated children, and
    // such a row fills in the item type and tag below.
    const char* kind;
    const char* name;
    // The direct parent alone. A deeper chain is read by following the rows: the classified
    // product names the details type, which names the common-details type, which names the common
    // type. COLL rows hold the word CollectionOf here.
    const char* base;
    // Empty for NODE rows, as is the tag. It must be an empty string and not a null pointer,
    // because EXPECT_STREQ treats those two as different.
    const char* item;
    const char* tag;
    // Lists what the type declares itself. Inherited members stand in the row of the base, so a
    // keyed bark function has one member here although its view answers all those of the base too.
    // The order is part of the expectation.
    std::vector<Member> members;
};

const char* kBool = "Boolean";

// The expected side of the table comparison, written out by hand and independent of the
// registration it is checked against. Adding, renaming or moving a member in the binding needs the
// same change here. The order of the types is free, since they are matched by name, but the order
// of the members inside a type is compared position by position.
const std::vector<Type>& ExpectedTypes()
{
    // Built once on the first call and returned by reference, so both loops of the table test walk
    // the same rows. Similar names can differ in kind: SpeciesGroupInfo is a CHILD with its own
    // attribute, while BarkFunctionInfo is plain Text, so a row should not be copied from its
    // neighbour without checking.
    static const std::vector<Type> types{
        // species groups
        {"NODE", "IXMLInfoType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool}}},
        {"NODE", "IXMLVersionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool}}},
        {"NODE", "IXMLLoggingOrganisationType", "IXMLNode", "", "",
         {{"CHILD", "Get_ContactInformation", "ContactInformation", "ContactInformationType"},
          {"ELEM", "Get_District", "District", "Text"},
          {"ELEM", "Get_Team", "Team", "Text"}}},
        {"NODE", "IXMLCommonSpeciesGroupDefinitionType", "IXMLNode", "", "",
         {{"CHILD", "Get_SpeciesGroupModificationDate", "SpeciesGroupModificationDate", "ModificationDateType"},
          {"ELEM", "Get_SpeciesGroupUserID", "SpeciesGroupUserID", "Text"},
          {"ELEM", "Get_SpeciesGroupName", "SpeciesGroupName", "Text"},
          {"CHILD", "Get_SpeciesGroupInfo", "SpeciesGroupInfo", "InfoType"},
          {"CHILD", "Get_SpeciesGroupVersion", "SpeciesGroupVersion", "VersionType"},
          {"LIST", "Get_StemTypeDefinition", "StemTypeDefinition", "StemTypeDefinitionType"},
          {"CHILD", "Get_LoggingOrganisation", "LoggingOrganisation", "LoggingOrganisationType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"},
          {"ELEM", "Get_SpeciesGroupPresentationOrder", "SpeciesGroupPresentationOrder", "Cardinal"}}},
        {"NODE", "IXMLSpeciesGroupDefinitionWithDetailsType", "IXMLCommonSpeciesGroupDefinitionType", "", "",
         {{"CHILD", "Get_DBHHeight", "DBHHeight", "DBHHeightType"},
          {"CHILD", "Get_Grades", "Grades", "GradesType"},
          {"CHILD", "Get_SoundKnotFunction", "SoundKnotFunction", "SoundKnotFunctionType"},
          {"CHILD", "Get_ButtEndProfileExtrapolation", "ButtEndProfileExtrapolation",
           "ButtEndProfileExtrapolationType"},
          {"CHILD", "Get_EstonianVolumeParameters", "EstonianVolumeParameters", "EstonianVolumeParametersType"},
          {"CHILD", "Get_StemCodes", "StemCodes", "StemCodesType"},
          {"ELEM", "Get_ButtLogMAXStartHeight", "ButtLogMAXStartHeight", "Cardinal"}}},
        {"NODE", "IXMLSpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyType",
         "IXMLSpeciesGroupDefinitionWithDetailsType", "", "",
         {{"LIST", "Get_BarkFunction", "BarkFunction", "BarkFunctionWithKeyType"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "UInt64"}}},
        {"NODE", "IXMLStemTypeDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemTypeCode", "StemTypeCode", "Text"},
          {"ELEM", "Get_StemTypeName", "StemTypeName", "Text"}}},
        {"NODE", "IXMLDBHHeightType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool}}},
        {"NODE", "IXMLGradesType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_StartGrade", "StartGrade", "Cardinal"},
          {"ELEM", "Get_MTHStartGrade", "MTHStartGrade", "Cardinal"},
          {"LIST", "Get_Grade", "Grade", "GradeType"}}},
        {"NODE", "IXMLGradeType", "IXMLNode", "", "",
         {{"ELEM", "Get_GradeNumber", "GradeNumber", "Cardinal"},
          {"ELEM", "Get_GradeName", "GradeName", "Text"}}},
        {"COLL", "IXMLStemCodesType", "CollectionOf", "IXMLStemCodeSpeciesGroupDefinitionType", "StemCode",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool}}},
        {"NODE", "IXMLStemCodeSpeciesGroupDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_StemCodeInfo", "stemCodeInfo", "Text"},
          {"ATTR", "Get_StemCodeGroup", "stemCodeGroup", "Text"}}},
        // stem functions
        {"NODE", "IXMLSoundKnotFunctionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_ConstantA", "ConstantA", "Double"},
          {"ELEM", "Get_FactorB", "FactorB", "Double"},
          {"ELEM", "Get_FactorC", "FactorC", "Double"},
          {"ELEM", "Get_ToleranceD", "ToleranceD", "Double"},
          {"ELEM", "Get_SoundKnotFunctionGrade", "SoundKnotFunctionGrade", "Cardinal"},
          {"VLIST", "Get_GradeIncluded", "GradeIncluded", "PositiveIntegerList"}}},
        {"NODE", "IXMLButtEndProfileExtrapolationType", "IXMLNode", "", "",
         {{"ATTR", "Get_ButtEndProfileExtrapolationMethod", "buttEndProfileExtrapolationMethod", "Text"},
          {"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_ReferenceHeight", "ReferenceHeight", "Cardinal"},
          {"CHILD", "Get_ButtEndProfileExtrapolationTable", "ButtEndProfileExtrapolationTable",
           "ButtEndProfileExtrapolationTableType"},
          {"CHILD", "Get_ButtEndProfileExtrapolationFunction", "ButtEndProfileExtrapolationFunction",
           "ButtEndProfileExtrapolationFunctionType"}}},
        {"COLL", "IXMLButtEndProfileExtrapolationTableType", "CollectionOf", "IXMLExtrapolationCoefficientType",
         "ExtrapolationCoefficient", {}},
        {"NODE", "IXMLExtrapolationCoefficientType", "IXMLNode", "", "",
         {{"ATTR", "Get_DiameterClass", "diameterClass", "Cardinal"},
          {"ATTR", "Get_DistanceClass", "distanceClass", "Cardinal"}}},
        {"COLL", "IXMLButtEndProfileExtrapolationFunctionType", "CollectionOf",
         "IXMLButtEndProfileExtrapolationFunctionParameterType", "Parameter",
         {{"ATTR", "Get_ButtEndProfileExtrapolationFunctionCategory", "ButtEndProfileExtrapolationFunctionCategory",
           "Text"}}},
        {"NODE", "IXMLButtEndProfileExtrapolationFunctionParameterType", "IXMLNode", "", "",
         {{"ELEM", "Get_ParameterName", "ParameterName", "Text"},
          {"ELEM", "Get_ParameterValue", "ParameterValue", "Double"}}},
        {"NODE", "IXMLEstonianVolumeParametersType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_ParameterA1", "ParameterA1", "Double"},
          {"ELEM", "Get_ParameterA2", "ParameterA2", "Double"},
          {"ELEM", "Get_ParameterA3", "ParameterA3", "Double"}}},
        // bark functions
        {"NODE", "IXMLBarkFunctionType", "IXMLNode", "", "",
         {{"ATTR", "Get_BarkFunctionCategory", "barkFunctionCategory", "Text"},
          {"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ATTR", "Get_BarkFunctionDefault", "barkFunctionDefault", kBool},
          {"ELEM", "Get_BarkFunctionUserID", "BarkFunctionUserID", "Text"},
          {"ELEM", "Get_BarkFunctionName", "BarkFunctionName", "Text"},
          {"ELEM", "Get_BarkFunctionInfo", "BarkFunctionInfo", "Text"},
          {"ELEM", "Get_BarkFunctionVersion", "BarkFunctionVersion", "Text"},
          {"CHILD", "Get_ConsolidatedFunction", "ConsolidatedFunction", "ConsolidatedFunctionType"},
          {"CHILD", "Get_MatrixDiameter", "MatrixDiameter", "MatrixDiameterType"},
          {"CHILD", "Get_MatrixDistanceDBH", "MatrixDistanceDBH", "MatrixDistanceDBHType"},
          {"CHILD", "Get_NonLinearLatitude", "NonLinearLatitude", "NonLinearLatitudeType"},
          {"CHILD", "Get_LogisticDistanceDiameter", "LogisticDistanceDiameter", "LogisticDistanceDiameterType"}}},
        {"NODE", "IXMLConsolidatedFunctionType", "IXMLNode", "", "",
         {{"ELEM", "Get_A0", "a0", "Double"},
          {"ELEM", "Get_B0", "b0", "Double"},
          {"ELEM", "Get_B1", "b1", "Double"},
          {"ELEM", "Get_C0", "c0", "Double"},
          {"ELEM", "Get_C1", "c1", "Double"},
          {"ELEM", "Get_D0", "d0", "Double"},
          {"ELEM", "Get_D1", "d1", "Double"}}},
        {"COLL", "IXMLMatrixDiameterType", "CollectionOf", "IXMLBarkDeductionType", "BarkDeduction", {}},
        {"NODE", "IXMLBarkDeductionType", "IXMLNode", "", "",
         {{"ATTR", "Get_LowerDiameterLimit", "lowerDiameterLimit", "Cardinal"}}},
        {"NODE", "IXMLMatrixDistanceDBHType", "IXMLNode", "", "",
         {{"LIST", "Get_BarkDeduction", "BarkDeduction", "BarkDeductionDistanceType"},
          {"VLIST", "Get_DistanceClassLowerLimit", "DistanceClassLowerLimit", "NonNegativeIntegerList"},
          {"VLIST", "Get_DBHClassLowerLimit", "DBHClassLowerLimit", "NonNegativeIntegerList"}}},
        {"NODE", "IXMLBarkDeductionDistanceType", "IXMLNode", "", "",
         {{"ATTR", "Get_DistanceClassLowerLimit", "distanceClassLowerLimit", "Cardinal"},
          {"ATTR", "Get_DBHClassLowerLimit", "dBHClassLowerLimit", "Cardinal"}}},
        {"NODE", "IXMLNonLinearLatitudeType", "IXMLNode", "", "",
         {{"ELEM", "Get_Latitude", "Latitude", "Double"}}},
        {"NODE", "IXMLLogisticDistanceDiameterType", "IXMLNode", "", "",
         {{"ELEM", "Get_A1", "a1", "Double"},
          {"ELEM", "Get_A2", "a2", "Double"},
          {"ELEM", "Get_A3", "a3", "Double"},
          {"ELEM", "Get_B1", "b1", "Double"},
          {"ELEM", "Get_B2", "b2", "Double"},
          {"ELEM", "Get_B3", "b3", "Double"}}},
        {"NODE", "IXMLBarkFunctionWithKeyType", "IXMLBarkFunctionType", "", "",
         {{"ELEM", "Get_BarkFunctionKey", "BarkFunctionKey", "UInt64"}}},
        // products: common details and classes
        {"NODE", "IXMLProductDefinitionMachineHarvestedProductionType", "IXMLNode", "", "",
         {{"ELEM", "Get_ProductKey", "ProductKey", "UInt64"},
          {"CHILD", "Get_ClassifiedProductDefinition", "ClassifiedProductDefinition",
           "ClassifiedProductDefinitionMachineHarvestedProductionType"},
          {"CHILD", "Get_UnclassifiedProductDefinition", "UnclassifiedProductDefinition",
           "UnclassifiedProductDefinitionMachineType"}}},
        {"NODE", "IXMLCommonProductDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_ProductName", "ProductName", "Text"},
          {"CHILD", "Get_ModificationDate", "ModificationDate", "ModificationDateType"},
          {"CHILD", "Get_ProductInfo", "ProductInfo", "InfoType"},
          {"CHILD", "Get_ProductVersion", "ProductVersion", "VersionType"},
          {"CHILD", "Get_ProductBuyer", "ProductBuyer", "ContactInformationType"},
          {"ELEM", "Get_ProductClass", "ProductClass", "Text"},
          {"CHILD", "Get_LoggingOrganisation", "LoggingOrganisation", "LoggingOrganisationType"},
          {"LIST", "Get_ProductDestination", "ProductDestination", "ContactInformationType"},
          {"ELEM", "Get_ProductGroupName", "ProductGroupName", "Text"},
          {"ELEM", "Get_StemTypeCode", "StemTypeCode", "Text"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"},
          {"ELEM", "Get_ProductPresentationOrder", "ProductPresentationOrder", "Cardinal"},
          {"ELEM", "Get_ProductDescription", "ProductDescription", "Text"}}},
        {"NODE", "IXMLProductDefinitionWithCommonDetailsType", "IXMLCommonProductDefinitionType", "", "",
         {{"CHILD", "Get_DiameterDefinition", "DiameterDefinition", "DiameterDefinitionType"},
          {"CHILD", "Get_LengthDefinition", "LengthDefinition", "LengthDefinitionType"},
          {"CHILD", "Get_PriceDefinition", "PriceDefinition", "PriceDefinitionType"}}},
        {"NODE", "IXMLDiameterDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"CHILD", "Get_DiameterClasses", "DiameterClasses", "DiameterClassesType"},
          {"ELEM", "Get_DiameterMINTop", "DiameterMINTop", "Cardinal"},
          {"ELEM", "Get_DiameterMAXButt", "DiameterMAXButt", "Cardinal"},
          {"ELEM", "Get_DiameterTopPosition", "DiameterTopPosition", "Cardinal"}}},
        {"NODE", "IXMLDiameterClassesType", "IXMLNode", "", "",
         {{"ATTR", "Get_DiameterClassCategory", "diameterClassCategory", "Text"},
          {"LIST", "Get_DiameterClass", "DiameterClass", "DiameterClassType"},
          {"ELEM", "Get_DiameterClassMAX", "DiameterClassMAX", "Cardinal"},
          {"ELEM", "Get_DiameterClassAdjustment", "DiameterClassAdjustment", "Text"},
          {"ELEM", "Get_DiameterUnderBark", "DiameterUnderBark", kBool}}},
        {"NODE", "IXMLDiameterClassType", "IXMLNode", "", "",
         {{"ELEM", "Get_DiameterClassLowerLimit", "DiameterClassLowerLimit", "Cardinal"},
          {"ELEM", "Get_DiameterClassName", "DiameterClassName", "Text"}}},
        {"NODE", "IXMLLengthDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_LengthClassAdjustment", "LengthClassAdjustment", "Text"},
          {"LIST", "Get_LengthClass", "LengthClass", "LengthClassType"},
          {"ELEM", "Get_LengthClassMAX", "LengthClassMAX", "Cardinal"}}},
        {"NODE", "IXMLLengthClassType", "IXMLNode", "", "",
         {{"ELEM", "Get_LengthClassLowerLimit", "LengthClassLowerLimit", "Cardinal"},
          {"ELEM", "Get_LengthClassMargin", "LengthClassMargin", "Cardinal"},
          {"CHILD", "Get_LongTimberDefinition", "LongTimberDefinition", "LongTimberDefinitionType"}}},
        {"NODE", "IXMLLongTimberDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_LongLogButtMIN", "LongLogButtMIN", "Cardinal"},
          {"ELEM", "Get_LongLogButtMAX", "LongLogButtMAX", "Cardinal"}}},
        {"NODE", "IXMLPriceDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_VolumeDiameterAdjustment", "VolumeDiameterAdjustment", "Text"},
          {"CHILD", "Get_VolumeDiameterCategory", "VolumeDiameterCategory", "VolumeDiameterCategoryBaseType"},
          {"ELEM", "Get_VolumeLengthCategory", "VolumeLengthCategory", "Text"},
          {"ELEM", "Get_VolumeUnderBark", "VolumeUnderBark", kBool}}},
        {"NODE", "IXMLVolumeDiameterCategoryBaseType", "IXMLNode", "", "",
         {{"ATTR", "Get_VolumeDiameterTopPosition", "volumeDiameterTopPosition", "Cardinal"}}},
        // products: bucking details and matrices
        {"NODE", "IXMLProductDefinitionWithDetailsType", "IXMLProductDefinitionWithCommonDetailsType", "", "",
         {{"ELEM", "Get_ProductCreationDate", "ProductCreationDate", "Text"},
          {"ELEM", "Get_ManualFreeBuck", "ManualFreeBuck", kBool},
          {"ELEM", "Get_TopLogFreeBuck", "TopLogFreeBuck", kBool},
          {"ELEM", "Get_ProductCondition", "ProductCondition", "Text"},
          {"CHILD", "Get_CuttingWindowDefinition", "CuttingWindowDefinition", "CuttingWindowDefinitionType"},
          {"CHILD", "Get_PermittedGradesDefinition", "PermittedGradesDefinition", "PermittedGradesDefinitionType"},
          {"CHILD", "Get_LengthDistributionDefinition", "LengthDistributionDefinition",
           "LengthDistributionDefinitionType"},
          {"CHILD", "Get_LimitationDefinition", "LimitationDefinition", "LimitationDefinitionType"},
          {"CHILD", "Get_ProductMatrixes", "ProductMatrixes", "ProductMatrixType"},
          {"ELEM", "Get_LongLogButtHeight", "LongLogButtHeight", "Cardinal"}}},
        {"NODE", "IXMLCuttingWindowDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_LowerLengthLimit", "LowerLengthLimit", "Integer"},
          {"ELEM", "Get_UpperLengthLimit", "UpperLengthLimit", "Integer"}}},
        {"NODE", "IXMLPermittedGradesDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"VLIST", "Get_PermittedGradeNumber", "PermittedGradeNumber", "PositiveIntegerList"},
          {"ELEM", "Get_GradeToleranceTop", "GradeToleranceTop", "Cardinal"},
          {"ELEM", "Get_GradeToleranceButt", "GradeToleranceButt", "Cardinal"}}},
        {"NODE", "IXMLLengthDistributionDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_DistributionAllowed", "DistributionAllowed", kBool},
          {"ELEM", "Get_DistributionCategory", "DistributionCategory", "Text"},
          {"ELEM", "Get_MAXDeviation", "MAXDeviation", "Double"},
          {"ELEM", "Get_DistributionWithinProduct", "DistributionWithinProduct", kBool}}},
        {"NODE", "IXMLLimitationDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", kBool},
          {"ELEM", "Get_LimitationCategory", "LimitationCategory", "Text"},
          {"ELEM", "Get_LimitationResult", "LimitationResult", "Text"}}},
        {"COLL", "IXMLProductMatrixType", "CollectionOf", "IXMLProductMatrixItemType", "ProductMatrixItem",
         {{"ATTR", "Get_ModificationRestrictedPrice", "modificationRestrictedPrice", kBool},
          {"ATTR", "Get_ModificationRestrictedDistribution", "modificationRestrictedDistribution", kBool},
          {"ATTR", "Get_ModificationRestrictedLimitation", "modificationRestrictedLimitation", kBool},
          {"ATTR", "Get_ModificationRestrictedBuckingCriteria", "modificationRestrictedBuckingCriteria", kBool},
          {"ATTR", "Get_ModificationRestrictedLogColorMarking", "modificationRestrictedLogColorMarking", kBool}}},
        {"NODE", "IXMLProductMatrixItemType", "IXMLNode", "", "",
         {{"ATTR", "Get_DiameterClassLowerLimit", "diameterClassLowerLimit", "Cardinal"},
          {"ATTR", "Get_LengthClassLowerLimit", "lengthClassLowerLimit", "Cardinal"},
          {"ELEM", "Get_Price", "Price", "Cardinal"},
          {"ELEM", "Get_Distribution", "Distribution", "Cardinal"},
          {"ELEM", "Get_Limitation", "Limitation", "Cardinal"},
          {"ELEM", "Get_BuckingCriteria", "BuckingCriteria", "Text"},
          {"CHILD", "Get_LogColorMarking", "LogColorMarking", "LogColorMarkingType"}}},
        {"NODE", "IXMLLogColorMarkingType", "IXMLNode", "", "",
         {{"ELEM", "Get_Color1", "Color1", kBool},
          {"ELEM", "Get_Color2", "Color2", kBool},
          {"ELEM", "Get_Color3", "Color3", kBool}}},
        {"NODE", "IXMLClassifiedProductDefinitionMachineHarvestedProductionType",
         "IXMLProductDefinitionWithDetailsType", "", "",
         {{"ELEM", "Get_ProductUserID", "ProductUserID", "Text"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "UInt64"}}},
        {"NODE", "IXMLUnclassifiedProductDefinitionMachineType", "IXMLNode", "", "",
         {{"ELEM", "Get_ProductName", "ProductName", "Text"},
          {"CHILD", "Get_ModificationDate", "ModificationDate", "ModificationDateType"},
          {"CHILD", "Get_ProductInfo", "ProductInfo", "InfoType"},
          {"CHILD", "Get_ProductVersion", "ProductVersion", "VersionType"},
          {"ELEM", "Get_ProductGroupName", "ProductGroupName", "Text"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "UInt64"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
    };
    return types;
}

// The registered types from the first species-group type through the last
// product type, by name.
std::map<std::string, TypeInfo> SpeciesAndProductTypes()
{
    // Types() is the binding's full registry in its own order. The function cuts one contiguous
    // stretch out of it, so the result depends on where the first and the last name are
    // registered. A type registered between them but not listed in ExpectedTypes shows up as an
    // extra name in the comparison.
    const auto& all = Types();
    // A linear search that compares contents through std::string, not pointers. The result is int
    // so that -1 can mean not found, and the range loop below relies on that sign.
    auto index = [&](const char* name) {
        for (size_t i = 0; i < all.size(); ++i)
            if (std::string(all[i].name) == name)
                return static_cast<int>(i);
        return -1;
    };
    const int first = index("IXMLInfoType");
    // If this name is not registered the value is -1 and the loop does not run. The empty map then
    // differs from the expected set of names, so a missing boundary type fails the table test
    // instead of passing with nothing to compare.
    const int last = index("IXMLUnclassifiedProductDefinitionMachineType");
    std::map<std::string, TypeInfo> types;
    // The bounds are inclusive at both ends. The test on first stops the loop from indexing with
    // -1 when the starting type is absent. The emplace keeps the first entry under a name and
    // drops a later one with the same name.
    for (int i = first; first >= 0 && i <= last; ++i)
        types.emplace(all[i].name, all[i]);
    return types;
}

// Works in two stages. The name sets are compared in both directions first, then each expected
// type is looked up and its header fields and members are compared one by one. Member order
// counts, since position k on one side is held against position k on the other.
TEST(V40SpeciesProductsTables, MatchTheDefinitionsTypeByTypeAndRowByRow)
{
    const auto actual = SpeciesAndProductTypes();
    std::set<std::string> expectedNames, actualNames;
    for (const Type& e : ExpectedTypes())
        expectedNames.insert(e.name);
    for (const auto& [name, info] : actual)
        actualNames.insert(name);
    // An EXPECT and not an ASSERT, so a difference in the names is reported as a whole and the
    // rows that do exist are still compared afterwards.
    EXPECT_EQ(actualNames, expectedNames);

    for (const Type& e : ExpectedTypes()) {
        SCOPED_TRACE(e.name);
        auto it = actual.find(e.name);
        // Has to stop the test, because the next line dereferences the iterator. The trace set
        // above names the type that was not registered.
        ASSERT_NE(it, actual.end());
        const TypeInfo& a = it->second;
        EXPECT_STREQ(a.kind, e.kind);
        EXPECT_STREQ(a.base, e.base);
        EXPECT_STREQ(a.itemType, e.item);
        EXPECT_STREQ(a.itemTag, e.tag);
        // Also fatal, because the loop below indexes both member vectors with the same k. With a
        // shorter actual vector the reads would run past its end.
        ASSERT_EQ(a.members.size(), e.members.size());
        for (size_t k = 0; k < e.members.size(); ++k) {
            // Nested inside the trace of the type, so a failing field is reported with both the
            // type and the getter. Without it the four string comparisons would look the same for
            // every row.
            SCOPED_TRACE(e.members[k].getter);
            EXPECT_STREQ(a.members[k].kind, e.members[k].kind);
            EXPECT_STREQ(a.members[k].getter, e.members[k].getter);
            EXPECT_STREQ(a.members[k].xmlName, e.members[k].xml);
            EXPECT_STREQ(a.members[k].type, e.members[k].type);
        }
    }
}

// Ties the string tables to the real C++ declarations. Most of the checks are static_asserts, so a
// mismatch stops the build and not a test run. The loop at the end is the part that runs, and it
// reads the registered tables again.
TEST(V40SpeciesProductsTables, ClassesDeriveAndReturnAsTheTablesSay)
{
    // The two chains and the three collections.
    static_assert(std::is_base_of_v<IXMLCommonSpeciesGroupDefinitionType, IXMLSpeciesGroupDefinitionWithDetailsType>);
    // Together with the assertion above this fixes a three-step chain, which is what lets a keyed
    // group be held as either lower view. The tests on shared elements further down depend on
    // those conversions.
    static_assert(std::is_base_of_v<IXMLSpeciesGroupDefinitionWithDetailsType, SG>);
    static_assert(std::is_base_of_v<IXMLBarkFunctionType, IXMLBarkFunctionWithKeyType>);
    static_assert(std::is_base_of_v<IXMLCommonProductDefinitionType, IXMLProductDefinitionWithCommonDetailsType>);
    static_assert(std::is_base_of_v<IXMLProductDefinitionWithCommonDetailsType, IXMLProductDefinitionWithDetailsType>);
    static_assert(std::is_base_of_v<IXMLProductDefinitionWithDetailsType, CPD>);
    // The unclassified product declares its own ProductName, ProductInfo and similar members and
    // does not derive from the common product type. Code written against the common view therefore
    // does not accept an unclassified product.
    static_assert(!std::is_base_of_v<IXMLCommonProductDefinitionType, IXMLUnclassifiedProductDefinitionMachineType>);
    // The two types have the same single attribute but stay unrelated in both directions, so a
    // version view is not accepted where an info view is asked for.
    static_assert(!std::is_base_of_v<IXMLInfoType, IXMLVersionType>);
    static_assert(!std::is_base_of_v<IXMLVersionType, IXMLInfoType>);
    static_assert(std::is_base_of_v<stemlyx::xml::CollectionOf<IXMLStemCodeSpeciesGroupDefinitionType>, IXMLStemCodesType>);
    static_assert(std::is_base_of_v<stemlyx::xml::CollectionOf<IXMLBarkDeductionType>, IXMLMatrixDiameterType>);
    static_assert(std::is_base_of_v<stemlyx::xml::CollectionOf<IXMLProductMatrixItemType>, IXMLProductMatrixType>);

    // Item getters, lists and the machine's lists.
    static_assert(std::is_same_v<decltype(IXMLStemCodesType().Get_Item(0)), IXMLStemCodeSpeciesGroupDefinitionType>);
    // The view is built inside decltype, which is not evaluated. No default-constructed view is
    // called at run time, the expression just names the return type.
    static_assert(std::is_same_v<decltype(IXMLMatrixDiameterType().Get_Item(0)), IXMLBarkDeductionType>);
    static_assert(std::is_same_v<decltype(IXMLButtEndProfileExtrapolationTableType().Get_Item(0)),
                                 IXMLExtrapolationCoefficientType>);
    static_assert(std::is_same_v<decltype(IXMLButtEndProfileExtrapolationFunctionType().Get_Item(0)),
                                 IXMLButtEndProfileExtrapolationFunctionParameterType>);
    static_assert(std::is_same_v<decltype(IXMLProductMatrixType().Get_Item(0)), IXMLProductMatrixItemType>);
    // The list returned here is over the keyed bark function type, not its base, so an item taken
    // from a species group offers Get_BarkFunctionKey without a conversion.
    static_assert(std::is_same_v<decltype(SG().Get_BarkFunction()), IXMLBarkFunctionWithKeyTypeList>);
    static_assert(std::is_same_v<decltype(IXMLMatrixDistanceDBHType().Get_BarkDeduction()),
                                 IXMLBarkDeductionDistanceTypeList>);
    // Non-negative and positive integer lists are separate types, although the items of both are
    // compared with unsigned 32-bit numbers in the tests below. Changing a member from one to the
    // other alters its declared type and has to be made here and in the VLIST row.
    static_assert(std::is_same_v<decltype(IXMLMatrixDistanceDBHType().Get_DBHClassLowerLimit()),
                                 IXMLNonNegativeIntegerList>);
    static_assert(std::is_same_v<decltype(IXMLSoundKnotFunctionType().Get_GradeIncluded()), IXMLPositiveIntegerList>);
    static_assert(std::is_same_v<decltype(IXMLPermittedGradesDefinitionType().Get_PermittedGradeNumber()),
                                 IXMLPositiveIntegerList>);
    static_assert(std::is_same_v<decltype(IXMLCommonProductDefinitionType().Get_ProductDestination()),
                                 IXMLContactInformationTypeList>);
    static_assert(std::is_same_v<decltype(IXMLMachineHarvestedProductionType().Get_SpeciesGroupDefinition()),
                                 IXMLSpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyTypeList>);
    static_assert(std::is_same_v<decltype(IXMLMachineHarvestedProductionType().Get_ProductDefinition()),
                                 IXMLProductDefinitionMachineHarvestedProductionTypeList>);
    // The TXML names are aliases and not derived classes. Code that uses either spelling works
    // with one and the same type, for lists as well as for collections.
    static_assert(std::is_same_v<TXMLGradeTypeList, IXMLGradeTypeList>);
    static_assert(std::is_same_v<TXMLProductMatrixType, IXMLProductMatrixType>);

    // One logging-organisation view for species groups, products and objects.
    static_assert(std::is_same_v<decltype(SG().Get_LoggingOrganisation()), IXMLLoggingOrganisationType>);
    // One shared type means a helper that takes a logging organisation can serve a species group
    // and a product alike. The test on LoggingOrganisation below puts both in one vector for that
    // reason.
    static_assert(std::is_same_v<decltype(CPD().Get_LoggingOrganisation()), IXMLLoggingOrganisationType>);
    static_assert(std::is_same_v<decltype(IXMLCommonObjectDefinitionType().Get_LoggingOrganisation()),
                                 IXMLLoggingOrganisationType>);

    // Value types on the C++ side.
    static_assert(std::is_same_v<decltype(IXMLCuttingWindowDefinitionType().Get_LowerLengthLimit()), std::int32_t>);
    // Price is unsigned although a document may hold a negative text. What such a text becomes is
    // checked in the cutting window test below, where -30 is read as 4294967266.
    static_assert(std::is_same_v<decltype(IXMLProductMatrixItemType().Get_Price()), std::uint32_t>);
    static_assert(std::is_same_v<decltype(SG().Get_SpeciesGroupKey()), std::uint64_t>);
    static_assert(std::is_same_v<decltype(IXMLBarkFunctionWithKeyType().Get_BarkFunctionKey()), std::uint64_t>);
    static_assert(std::is_same_v<decltype(IXMLConsolidatedFunctionType().Get_D1()), double>);
    static_assert(std::is_same_v<decltype(IXMLBarkFunctionType().Get_BarkFunctionInfo()), QString>);

    // Signed integers only in the cutting window; no signed 64-bit member.
    std::set<std::string> integers;
    // Walks the registered types and not the expected table, so a new signed member is caught even
    // if someone added it to both tables together.
    for (const auto& [name, t] : SpeciesAndProductTypes())
        for (const auto& m : t.members) {
            EXPECT_STRNE(m.type, "Int64") << name << "::" << m.getter;
            if (std::string(m.type) == "Integer")
                integers.insert(name + "::" + m.getter);
        }
    // Compares the whole set, so the test fails when a third signed member appears and also when
    // one of these two turns unsigned.
    EXPECT_EQ(integers, (std::set<std::string>{"IXMLCuttingWindowDefinitionType::Get_LowerLengthLimit",
                                               "IXMLCuttingWindowDefinitionType::Get_UpperLengthLimit"}));
}

// ---- species groups --------------------------------------------------------

TEST(V40SpeciesGroup, ThreeLevelsReadAndWriteTheSameElement)
{
    // The key is written after the user ID in the fixture and no name is present. This lets the
    // check of the child names show where a newly written element lands.
    SG sg = SpeciesGroup("<SpeciesGroupUserID>tall</SpeciesGroupUserID><SpeciesGroupKey>5</SpeciesGroupKey>");
    // Copying into a base view slices the object but not the content. A view is a handle, so all
    // three variables stand for the same XML element and a write through one is visible through
    // the others.
    IXMLSpeciesGroupDefinitionWithDetailsType details = sg;
    IXMLCommonSpeciesGroupDefinitionType common = sg;
    EXPECT_EQ(sg.Get_SpeciesGroupUserID(), "tall");
    EXPECT_EQ(details.Get_SpeciesGroupUserID(), "tall");
    EXPECT_EQ(common.Get_SpeciesGroupUserID(), "tall");

    common.Set_SpeciesGroupUserID("gran");
    EXPECT_EQ(sg.Get_SpeciesGroupUserID(), "gran");
    details.Set_SpeciesGroupName("Gran");
    EXPECT_EQ(common.Get_SpeciesGroupName(), "Gran");
    // SpeciesGroupName did not exist before the write, so the setter created it as the last child,
    // after SpeciesGroupKey. SpeciesGroupUserID was present, so it was overwritten where it stood.
    EXPECT_EQ(ChildNames(sg), (std::vector<QString>{"SpeciesGroupUserID", "SpeciesGroupKey", "SpeciesGroupName"}));

    // The key keeps the whole 64-bit range.
    EXPECT_EQ(sg.Get_SpeciesGroupKey(), 5u);
    // In a signed 64-bit type this value would be -1. Checking the text as well as the number
    // shows that the writer formats it unsigned, not just that reading reverses writing.
    sg.Set_SpeciesGroupKey(kMaxU64);
    EXPECT_EQ(ChildText(sg, "SpeciesGroupKey"), "18446744073709551615");
    EXPECT_EQ(sg.Get_SpeciesGroupKey(), kMaxU64);
    // 4294967296 is 2 to the power of 32. If the key passed through a 32-bit value on the way, the
    // result would be 0.
    EXPECT_EQ(SpeciesGroup("<SpeciesGroupKey>4294967296</SpeciesGroupKey>").Get_SpeciesGroupKey(), 4294967296u);
}

// Every unsigned 32-bit member of the species-group views, all holding -1.
const char* kAllUnsignedMinusOne =
    "<SpeciesGroupPresentationOrder>-1</SpeciesGroupPresentationOrder>"
    "<ButtLogMAXStartHeight>-1</ButtLogMAXStartHeight>"
    "<Grades><StartGrade>-1</StartGrade><MTHStartGrade>-1</MTHStartGrade>"
    "<Grade><GradeNumber>-1</GradeNumber></Grade></Grades>"
    "<SoundKnotFunction><SoundKnotFunctionGrade>-1</SoundKnotFunctionGrade></SoundKnotFunction>"
    "<ButtEndProfileExtrapolation><ReferenceHeight>-1</ReferenceHeight>"
    "<ButtEndProfileExtrapolationTable>"
    "<ExtrapolationCoefficient diameterClass=\"-1\" distanceClass=\"-1\">0.9</ExtrapolationCoefficient>"
    "</ButtEndProfileExtrapolationTable></ButtEndProfileExtrapolation>"
    "<BarkFunction><MatrixDiameter><BarkDeduction lowerDiameterLimit=\"-1\">4</BarkDeduction></MatrixDiameter>"
    "<MatrixDistanceDBH><BarkDeduction distanceClassLowerLimit=\"-1\" dBHClassLowerLimit=\"-1\">5</BarkDeduction>"
    "</MatrixDistanceDBH></BarkFunction>";

// Runs the same sequence over each unsigned member of the fixture: read -1, write 7, write the
// maximum. The row supplies three functions, so elements and attributes at different depths share
// one loop. A new unsigned member needs both a value of -1 in the fixture and a row here.
TEST(V40SpeciesGroup, UnsignedMembersTakeAndGiveTheWholeRange)
{
    struct Case {
        const char* name;
        std::function<IXMLNode(const SG&)> node; // the element or attribute holding the value
        // The getter and the setter navigate from the group again at each call and keep nothing
        // between calls. A passing case therefore also shows that the value sits in the document
        // and not in some view object.
        std::function<std::uint32_t(const SG&)> get;
        std::function<void(const SG&, std::uint32_t)> set;
    };
    // The three short lambdas reach views shared by several rows. They capture nothing themselves,
    // so the rows can copy them with [=] and remain valid inside std::function after this scope's
    // statements are done.
    auto table = [](const SG& g) { return g.Get_ButtEndProfileExtrapolation().Get_ButtEndProfileExtrapolationTable().Get_Item(0); };
    auto dia = [](const SG& g) { return g.Get_BarkFunction().Get_Item(0).Get_MatrixDiameter().Get_Item(0); };
    auto dist = [](const SG& g) { return g.Get_BarkFunction().Get_Item(0).Get_MatrixDistanceDBH().Get_BarkDeduction().Get_Item(0); };
    const std::vector<Case> cases{
        {"SpeciesGroupPresentationOrder", [](const SG& g) { return g.FindChild("SpeciesGroupPresentationOrder"); },
         [](const SG& g) { return g.Get_SpeciesGroupPresentationOrder(); },
         [](const SG& g, std::uint32_t v) { g.Set_SpeciesGroupPresentationOrder(v); }},
        {"ButtLogMAXStartHeight", [](const SG& g) { return g.FindChild("ButtLogMAXStartHeight"); },
         [](const SG& g) { return g.Get_ButtLogMAXStartHeight(); },
         [](const SG& g, std::uint32_t v) { g.Set_ButtLogMAXStartHeight(v); }},
        {"StartGrade", [](const SG& g) { return g.Get_Grades().FindChild("StartGrade"); },
         [](const SG& g) { return g.Get_Grades().Get_StartGrade(); },
         [](const SG& g, std::uint32_t v) { g.Get_Grades().Set_StartGrade(v); }},
        {"MTHStartGrade", [](const SG& g) { return g.Get_Grades().FindChild("MTHStartGrade"); },
         [](const SG& g) { return g.Get_Grades().Get_MTHStartGrade(); },
         [](const SG& g, std::uint32_t v) { g.Get_Grades().Set_MTHStartGrade(v); }},
        {"GradeNumber", [](const SG& g) { return g.Get_Grades().Get_Grade().Get_Item(0).FindChild("GradeNumber"); },
         [](const SG& g) { return g.Get_Grades().Get_Grade().Get_Item(0).Get_GradeNumber(); },
         [](const SG& g, std::uint32_t v) { g.Get_Grades().Get_Grade().Get_Item(0).Set_GradeNumber(v); }},
        {"SoundKnotFunctionGrade", [](const SG& g) { return g.Get_SoundKnotFunction().FindChild("SoundKnotFunctionGrade"); },
         [](const SG& g) { return g.Get_SoundKnotFunction().Get_SoundKnotFunctionGrade(); },
         [](const SG& g, std::uint32_t v) { g.Get_SoundKnotFunction().Set_SoundKnotFunctionGrade(v); }},
        {"ReferenceHeight", [](const SG& g) { return g.Get_ButtEndProfileExtrapolation().FindChild("ReferenceHeight"); },
         [](const SG& g) { return g.Get_ButtEndProfileExtrapolation().Get_ReferenceHeight(); },
         [](const SG& g, std::uint32_t v) { g.Get_ButtEndProfileExtrapolation().Set_ReferenceHeight(v); }},
        {"diameterClass", [=](const SG& g) { return table(g).AttributeNode("diameterClass"); },
         [=](const SG& g) { return table(g).Get_DiameterClass(); },
         [=](const SG& g, std::uint32_t v) { table(g).Set_DiameterClass(v); }},
        {"distanceClass", [=](const SG& g) { return table(g).AttributeNode("distanceClass"); },
         [=](const SG& g) { return table(g).Get_DistanceClass(); },
         [=](const SG& g, std::uint32_t v) { table(g).Set_DistanceClass(v); }},
        {"lowerDiameterLimit", [=](const SG& g) { return dia(g).AttributeNode("lowerDiameterLimit"); },
         [=](const SG& g) { return dia(g).Get_LowerDiameterLimit(); },
         [=](const SG& g, std::uint32_t v) { dia(g).Set_LowerDiameterLimit(v); }},
        {"distanceClassLowerLimit", [=](const SG& g) { return dist(g).AttributeNode("distanceClassLowerLimit"); },
         [=](const SG& g) { return dist(g).Get_DistanceClassLowerLimit(); },
         [=](const SG& g, std::uint32_t v) { dist(g).Set_DistanceClassLowerLimit(v); }},
        {"dBHClassLowerLimit", [=](const SG& g) { return dist(g).AttributeNode("dBHClassLowerLimit"); },
         [=](const SG& g) { return dist(g).Get_DBHClassLowerLimit(); },
         [=](const SG& g, std::uint32_t v) { dist(g).Set_DBHClassLowerLimit(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so every other member still holds -1 and a setter that hit the
        // wrong node would leave its own target unchanged.
        SG sg = SpeciesGroup(kAllUnsignedMinusOne);
        // Checked before the typed getter runs. A getter adds a missing node when it reads, so a
        // misspelt name in the fixture could otherwise be hidden behind the node that the read
        // itself created.
        ASSERT_TRUE(c.node(sg));
        // The text -1 is not refused. It wraps modulo 2 to the power of 32, so -1 becomes
        // 4294967295.
        EXPECT_EQ(c.get(sg), kMaxU32);
        c.set(sg, 7);
        EXPECT_EQ(c.node(sg).Text(), "7");
        // The top of the range has to be written as the unsigned decimal. Had the writer gone
        // through a signed 32-bit number, the text would be -1, and reading it back would still
        // give the right value, so the text is checked separately.
        c.set(sg, kMaxU32);
        EXPECT_EQ(c.node(sg).Text(), "4294967295");
        EXPECT_EQ(c.get(sg), kMaxU32);
    }
}

// An element can carry a value as its own text and further values as attributes. Each case changes
// one side and checks the other, then swaps, so a setter that replaced the whole element would be
// caught.
TEST(V40SpeciesGroup, OwnTextAndAttributesOfOneElementAreIndependent)
{
    // Every attribute starts with a value different from the one written later, for instance false
    // before true and Rot before Fork. A setter that did nothing would therefore fail the
    // comparison.
    const char* body =
        "<SpeciesGroupInfo modificationRestricted=\"false\">info</SpeciesGroupInfo>"
        "<SpeciesGroupVersion modificationRestricted=\"false\">v2</SpeciesGroupVersion>"
        "<DBHHeight modificationRestricted=\"false\">130</DBHHeight>"
        "<StemCodes><StemCode stemCodeInfo=\"Rot\" stemCodeGroup=\"Defects\">R</StemCode></StemCodes>"
        "<ButtEndProfileExtrapolation><ButtEndProfileExtrapolationTable>"
        "<ExtrapolationCoefficient diameterClass=\"0\" distanceClass=\"0\">0.9</ExtrapolationCoefficient>"
        "</ButtEndProfileExtrapolationTable></ButtEndProfileExtrapolation>";
    struct Case {
        const char* text; // the element's own text in the fixture
        // Also used as the trace for the case. The name modificationRestricted occurs in three
        // rows, so for those the element's text in the failure output tells which row it was.
        const char* attr;
        const char* written; // the attribute's text after the write
        // Returns a plain node, so rows with different view types fit in one table. The typed view
        // is converted to its base, which still refers to the same element.
        std::function<IXMLNode(const SG&)> element;
        std::function<void(const SG&)> write;
    };
    auto coeff = [](const SG& g) {
        return g.Get_ButtEndProfileExtrapolation().Get_ButtEndProfileExtrapolationTable().Get_Item(0);
    };
    auto code = [](const SG& g) { return g.Get_StemCodes().Get_Item(0); };
    // The lambdas code and coeff are passed directly as the element function, since they take a
    // group and return a view that converts to IXMLNode. Two rows each use the same element with a
    // different attribute.
    const std::vector<Case> cases{
        {"info", "modificationRestricted", "true", [](const SG& g) { return g.Get_SpeciesGroupInfo(); },
         [](const SG& g) { g.Get_SpeciesGroupInfo().Set_ModificationRestricted(true); }},
        {"v2", "modificationRestricted", "true", [](const SG& g) { return g.Get_SpeciesGroupVersion(); },
         [](const SG& g) { g.Get_SpeciesGroupVersion().Set_ModificationRestricted(true); }},
        {"130", "modificationRestricted", "true", [](const SG& g) { return g.Get_DBHHeight(); },
         [](const SG& g) { g.Get_DBHHeight().Set_ModificationRestricted(true); }},
        {"R", "stemCodeInfo", "Fork", code, [=](const SG& g) { code(g).Set_StemCodeInfo("Fork"); }},
        {"R", "stemCodeGroup", "Shape", code, [=](const SG& g) { code(g).Set_StemCodeGroup("Shape"); }},
        {"0.9", "diameterClass", "7", coeff, [=](const SG& g) { coeff(g).Set_DiameterClass(7); }},
        {"0.9", "distanceClass", "4294967295", coeff, [=](const SG& g) { coeff(g).Set_DistanceClass(kMaxU32); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        SG sg = SpeciesGroup(body);
        // Taken before the write. The same count at the end proves that the setter replaced the
        // existing attribute and did not add a second one under a different spelling.
        const int attributes = c.element(sg).AttributeCount();
        EXPECT_EQ(c.element(sg).Text(), c.text);
        c.write(sg);
        EXPECT_EQ(c.element(sg).Text(), c.text);
        EXPECT_EQ(AttrText(c.element(sg), c.attr), c.written);
        // The reverse direction: replacing the text must leave the attribute just written in
        // place. The element is fetched again for each check, so the result comes from the tree.
        c.element(sg).SetText("changed");
        EXPECT_EQ(AttrText(c.element(sg), c.attr), c.written);
        EXPECT_EQ(c.element(sg).Text(), "changed");
        EXPECT_EQ(c.element(sg).AttributeCount(), attributes);
    }
    // The typed reads see the written attributes.
    SG sg = SpeciesGroup(body);
    // Applies all writes to one document, where the loop above used a new one per case. Both
    // attributes of the stem code and of the coefficient are thus written in turn on the same
    // element and must not disturb each other.
    for (const Case& c : cases)
        c.write(sg);
    EXPECT_TRUE(sg.Get_SpeciesGroupInfo().Get_ModificationRestricted());
    EXPECT_TRUE(sg.Get_DBHHeight().Get_ModificationRestricted());
    EXPECT_EQ(coeff(sg).Get_DiameterClass(), 7u);
    EXPECT_EQ(coeff(sg).Get_DistanceClass(), kMaxU32);
    EXPECT_EQ(code(sg).Get_StemCodeGroup(), "Shape");
}

// Covers the three ways a list changes and the two meanings of an index. Insert takes a position
// among all child nodes of the parent, while Get_Item and Delete count just the children with the
// list's own tag.
TEST(V40SpeciesGroup, EmptyListsGrowThroughTheirOwnOperations)
{
    SG sg = SpeciesGroup("<SpeciesGroupKey>1</SpeciesGroupKey><Grades><StartGrade>1</StartGrade></Grades>");
    // Asking for a list or its count adds nothing, unlike reading a single child. The check of the
    // names further down confirms it, as no StemTypeDefinition appears before one is inserted.
    EXPECT_EQ(sg.Get_StemTypeDefinition().Count(), 0);
    EXPECT_EQ(sg.Get_BarkFunction().Count(), 0);
    // An index at or past the count raises ListIndex and does not create an item. With a count of
    // 0, even index 0 is out of range.
    EXPECT_EQ(FailureOf([&] { sg.Get_BarkFunction().Get_Item(0); }), ERunError::Kind::ListIndex);

    // Add creates the element in the document at once, as the last child of the group, and returns
    // its view. The setters that follow fill in an element that the list already counts.
    IXMLBarkFunctionWithKeyType added = sg.Get_BarkFunction().Add();
    added.Set_BarkFunctionKey(42);
    added.Set_BarkFunctionCategory("Swedish Zacco");
    EXPECT_EQ(sg.Get_BarkFunction().Count(), 1);
    EXPECT_EQ(sg.Get_BarkFunction().Get_Item(0).Get_BarkFunctionKey(), 42u);
    EXPECT_EQ(sg.Get_BarkFunction().Get_Item(0).Get_BarkFunctionCategory(), "Swedish Zacco");
    EXPECT_EQ(ChildNames(sg), (std::vector<QString>{"SpeciesGroupKey", "Grades", "BarkFunction"}));

    // Insert counts every child node of the parent.
    IXMLStemTypeDefinitionType st = sg.Get_StemTypeDefinition().Insert(1);
    // The view returned by Insert is filled in after the element has been placed. Position 1 puts
    // it behind SpeciesGroupKey and in front of Grades, as the names below show.
    st.Set_StemTypeCode("11");
    st.Set_StemTypeName("Normal");
    EXPECT_EQ(ChildNames(sg), (std::vector<QString>{"SpeciesGroupKey", "StemTypeDefinition", "Grades", "BarkFunction"}));
    EXPECT_EQ(sg.Get_StemTypeDefinition().Get_Item(0).Get_StemTypeName(), "Normal");
    EXPECT_EQ(sg.Get_BarkFunction().Count(), 1);

    IXMLGradesType grades = sg.Get_Grades();
    EXPECT_EQ(grades.Get_Grade().Count(), 0);
    // The order inside Grades becomes Grade 3 behind StartGrade and then, with Insert(0), Grade 1
    // in front of StartGrade. StartGrade stands between them and is not counted, so items 0 and 1
    // give 1 and 3.
    grades.Get_Grade().Add().Set_GradeNumber(3);
    grades.Get_Grade().Insert(0).Set_GradeNumber(1);
    ASSERT_EQ(grades.Get_Grade().Count(), 2);
    EXPECT_EQ(grades.Get_Grade().Get_Item(0).Get_GradeNumber(), 1u);
    EXPECT_EQ(grades.Get_Grade().Get_Item(1).Get_GradeNumber(), 3u);
    EXPECT_EQ(grades.Get_StartGrade(), 1u);
    // Index 0 means the first BarkFunction here. Read as a child node position it would remove
    // SpeciesGroupKey, the first child of the group, and leave the bark function in place.
    sg.Get_BarkFunction().Delete(0);
    EXPECT_FALSE(sg.FindChild("BarkFunction"));
}

// The collection is the StemCodes element itself, with its own attribute, and it skips everything
// inside that is not a StemCode. The fixture mixes in two other elements and an XML comment so
// that item indexes and child positions differ.
TEST(V40SpeciesGroup, StemCodesCollectOnlyTheirStemCodeChildren)
{
    // The child nodes are, by position, Extension 0, StemCode 1, the comment 2, StemCode 3 and
    // Other 4. The items are the nodes at 1 and 3, and the positions are what Insert counts below.
    SG sg = SpeciesGroup(
        "<StemCodes modificationRestricted=\"true\">"
        "<Extension/><StemCode stemCodeInfo=\"Rot\" stemCodeGroup=\"Defects\">R1</StemCode>"
        "<!-- note --><StemCode stemCodeInfo=\"Fork\">F</StemCode><Other>x</Other>"
        "</StemCodes>");
    IXMLStemCodesType codes = sg.Get_StemCodes();
    EXPECT_TRUE(codes.Get_ModificationRestricted());
    ASSERT_EQ(codes.Count(), 2);
    EXPECT_EQ(codes.Get_Item(0).Text(), "R1");
    EXPECT_EQ(codes.Get_Item(0).Get_StemCodeInfo(), "Rot");
    EXPECT_EQ(codes.Get_Item(0).Get_StemCodeGroup(), "Defects");
    // Get_StemCode is the collection's accessor named after its tag. It takes the same item index
    // as Get_Item, so 1 is the second stem code and not child node 1.
    EXPECT_EQ(codes.Get_StemCode(1).Get_StemCodeInfo(), "Fork");
    // The fixture has five child nodes, so index 2 would be valid as a child position. It fails
    // because the items number just two.
    EXPECT_EQ(FailureOf([&] { codes.Get_Item(2); }), ERunError::Kind::ListIndex);

    // Before the comment (child node 2): item 1 of the three.
    codes.Insert(2).SetText("X");
    // The new stem code stands between R1 and the comment, so it is item 1 and the old item 1
    // moves to 2. Indexes kept from before an insert may thus mean another item afterwards.
    ASSERT_EQ(codes.Count(), 3);
    EXPECT_EQ(codes.Get_Item(1).Text(), "X");
    EXPECT_EQ(codes.Get_Item(2).Text(), "F");
    // Add places the new stem code after the last child of any kind, here after Other, and not
    // directly behind the last StemCode. The sequence of names below shows the gap.
    codes.Add().SetText("Z");
    EXPECT_EQ(codes.Get_Item(3).Text(), "Z");
    EXPECT_EQ(ChildNames(codes),
              (std::vector<QString>{"Extension", "StemCode", "StemCode", "StemCode", "Other", "StemCode"}));
    codes.Set_ModificationRestricted(false);
    EXPECT_EQ(AttrText(codes, "modificationRestricted"), "false");
    // Clear follows the same filter as the count: it removes the four stem codes and leaves
    // Extension and Other, which the collection does not own.
    codes.Clear();
    EXPECT_EQ(ChildNames(codes), (std::vector<QString>{"Extension", "Other"}));
}

// The same markup is placed once in a species group and once in a classified product, and one loop
// checks both. A difference between the two paths to the view would make one of the passes fail.
TEST(V40SpeciesGroup, LoggingOrganisationOfSpeciesGroupAndProduct)
{
    const char* org = "<LoggingOrganisation><ContactInformation><BusinessName>Skog AB</BusinessName>"
                      "</ContactInformation><District>North</District><Team>T4</Team></LoggingOrganisation>";
    // Each view comes from its own document, and the temporaries that led to it end with this
    // statement. The loop still reads and writes through the stored views.
    std::vector<IXMLLoggingOrganisationType> orgs{SpeciesGroup(org).Get_LoggingOrganisation(),
                                                  Classified(org).Get_LoggingOrganisation()};
    // The setter can be called through a const reference, because it changes the element and not
    // the view object. Constness of a view does not protect the document.
    for (const auto& o : orgs) {
        EXPECT_EQ(o.Get_ContactInformation().Get_BusinessName(), "Skog AB");
        EXPECT_EQ(o.Get_District(), "North");
        EXPECT_EQ(o.Get_Team(), "T4");
        o.Set_Team("T5");
        EXPECT_EQ(ChildText(o, "Team"), "T5");
        // Team was overwritten in place and not added again, and the three reads added nothing
        // because each child was present.
        EXPECT_EQ(ChildNames(o), (std::vector<QString>{"ContactInformation", "District", "Team"}));
    }
}

// ---- stem functions --------------------------------------------------------

// A species group whose every double member of the stem and bark functions
// holds v.
SG SpeciesGroupWithDoubles(const std::string& v)
{
    // Builds one element with the given text. The text is not escaped, so v may hold blanks, signs
    // and digits but no markup characters.
    auto e = [&](const char* n) { return std::string("<") + n + ">" + v + "</" + n + ">"; };
    // Holds one Parameter and one BarkFunction, which lets the accessors below use item 0
    // throughout. The name b1 occurs under two different parents here, and that is why a case
    // needs its parent and not just the tag.
    return SpeciesGroup(
        "<SoundKnotFunction>" + e("ConstantA") + e("FactorB") + e("FactorC") + e("ToleranceD") + "</SoundKnotFunction>"
        "<ButtEndProfileExtrapolation><ButtEndProfileExtrapolationFunction><Parameter>" + e("ParameterValue") +
        "</Parameter></ButtEndProfileExtrapolationFunction></ButtEndProfileExtrapolation>"
        "<EstonianVolumeParameters>" + e("ParameterA1") + e("ParameterA2") + e("ParameterA3") +
        "</EstonianVolumeParameters>"
        "<BarkFunction><ConsolidatedFunction>" + e("a0") + e("b0") + e("b1") + e("c0") + e("c1") + e("d0") + e("d1") +
        "</ConsolidatedFunction><NonLinearLatitude>" + e("Latitude") + "</NonLinearLatitude>"
        "<LogisticDistanceDiameter>" + e("a1") + e("a2") + e("a3") + e("b1") + e("b2") + e("b3") +
        "</LogisticDistanceDiameter></BarkFunction>");
}

struct DoubleCase {
    // The tag as spelled in the document. It is used to look up the raw text under the parent, and
    // it appears in the failure output.
    const char* xml;
    // Needed to find the element without going through the typed getter, so the text written can
    // be checked independently of how it would be read back.
    std::function<IXMLNode(const SG&)> parent;
    // Navigates from the group each time, as do the setter and the parent function, so one table
    // serves any number of documents.
    std::function<double(const SG&)> get;
    std::function<void(const SG&, double)> set;
};

// Parent is an expression in terms of g and is pasted into each of the three lambdas, where g is
// that lambda's own parameter. ## joins Name to Get_ and Set_, so one row covers both accessors.
// The tag is given separately, because a0 in the document belongs to Get_A0.
#define DOUBLE_CASE(Xml, Parent, Name)                                                                  \
    DoubleCase{Xml, [](const SG& g) { return IXMLNode(Parent); }, [](const SG& g) { return Parent.Get_##Name(); }, \
               [](const SG& g, double v) { Parent.Set_##Name(v); }}

const std::vector<DoubleCase>& DoubleCases()
{
// Each of these short names expands to a path that starts at g and makes sense just inside
// DOUBLE_CASE. They are undefined again after the table, so such short names do not reach the rest
// of the file.
#define SKF g.Get_SoundKnotFunction()
#define PAR g.Get_ButtEndProfileExtrapolation().Get_ButtEndProfileExtrapolationFunction().Get_Item(0)
#define EST g.Get_EstonianVolumeParameters()
#define CON g.Get_BarkFunction().Get_Item(0).Get_ConsolidatedFunction()
#define NLL g.Get_BarkFunction().Get_Item(0).Get_NonLinearLatitude()
#define LDD g.Get_BarkFunction().Get_Item(0).Get_LogisticDistanceDiameter()
    // The order matters to the write test, which sets the cases from front to back and expects all
    // later ones to be untouched. A new double member needs a row here and an element in
    // SpeciesGroupWithDoubles, otherwise its read finds no text.
    static const std::vector<DoubleCase> cases{
        DOUBLE_CASE("ConstantA", SKF, ConstantA),     DOUBLE_CASE("FactorB", SKF, FactorB),
        DOUBLE_CASE("FactorC", SKF, FactorC),         DOUBLE_CASE("ToleranceD", SKF, ToleranceD),
        DOUBLE_CASE("ParameterValue", PAR, ParameterValue),
        DOUBLE_CASE("ParameterA1", EST, ParameterA1), DOUBLE_CASE("ParameterA2", EST, ParameterA2),
        DOUBLE_CASE("ParameterA3", EST, ParameterA3),
        DOUBLE_CASE("a0", CON, A0), DOUBLE_CASE("b0", CON, B0), DOUBLE_CASE("b1", CON, B1),
        DOUBLE_CASE("c0", CON, C0), DOUBLE_CASE("c1", CON, C1), DOUBLE_CASE("d0", CON, D0),
        DOUBLE_CASE("d1", CON, D1),
        DOUBLE_CASE("Latitude", NLL, Latitude),
        DOUBLE_CASE("a1", LDD, A1), DOUBLE_CASE("a2", LDD, A2), DOUBLE_CASE("a3", LDD, A3),
        DOUBLE_CASE("b1", LDD, B1), DOUBLE_CASE("b2", LDD, B2), DOUBLE_CASE("b3", LDD, B3),
    };
#undef SKF
#undef PAR
#undef EST
#undef CON
#undef NLL
#undef LDD
    return cases;
}
#undef DOUBLE_CASE

// Has three parts: texts that are accepted, a text that is refused, and writes that must stay in
// their own element. Each part runs over all rows of DoubleCases, so the number rule is shown to
// be the same for every double in these functions.
TEST(V40SpeciesStemFunctions, DoublesOfStemAndBarkFunctionsFollowTheNumberRule)
{
    struct Read {
        const char* text;
        double value;
    };
    // Blanks around a number are ignored, an exponent is accepted and an empty text counts as 0.0.
    // The last point differs from the unsigned members, where an empty text raises VariantConvert.
    // The values can be compared exactly, as each is representable in binary.
    const std::vector<Read> reads{{"0.25", 0.25}, {" 62.5 ", 62.5}, {"1.5e3", 1500.0}, {"-4", -4.0}, {"", 0.0}};
    for (const Read& r : reads) {
        SG sg = SpeciesGroupWithDoubles(r.text);
        for (const DoubleCase& c : DoubleCases()) {
            SCOPED_TRACE(std::string(c.xml) + " <- '" + r.text + "'");
            EXPECT_EQ(c.get(sg), r.value);
        }
    }

    // A comma is not a decimal separator in these documents, whatever the local habit. The text
    // 12,5 is neither read as 12.5 nor cut off to 12, it raises InvalidFloat.
    SG comma = SpeciesGroupWithDoubles("12,5");
    for (const DoubleCase& c : DoubleCases()) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(FailureOf([&] { c.get(comma); }), ERunError::Kind::InvalidFloat);
    }

    // Each write reaches its own element only.
    SG sg = SpeciesGroupWithDoubles("1");
    // The group was filled with 1 in every double, a value that neither of the two writes below
    // uses, so an element hit by mistake no longer compares equal to 1.0.
    const auto& cases = DoubleCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].xml);
        cases[i].set(sg, 0.00001);
        // Small values are written with a capital E and without leading zeros in the exponent. The
        // typed read on the next line shows that this form is accepted again.
        EXPECT_EQ(ChildText(cases[i].parent(sg), cases[i].xml), "1E-5");
        EXPECT_EQ(cases[i].get(sg), 0.00001);
        cases[i].set(sg, -0.25);
        EXPECT_EQ(ChildText(cases[i].parent(sg), cases[i].xml), "-0.25");
        // Looks just at the cases after i, because those before it already hold -0.25 from their
        // own turn. When b1 of the consolidated function is written, b1 of the logistic function
        // comes later and must still be 1.0.
        for (size_t k = i + 1; k < cases.size(); ++k)
            EXPECT_EQ(cases[k].get(sg), 1.0) << cases[k].xml;
    }
}

// Shows that the value list picks out its own tag between other elements, that it works on the
// live document, and that Add and Insert take the number directly and return or place the element
// for it.
TEST(V40SpeciesStemFunctions, GradeIncludedIsAListOfValuesInDocumentOrder)
{
    // The three values stand between ConstantA, FactorB and SoundKnotFunctionGrade, and the third
    // has an attribute that the view does not declare. None of this may change the count, the
    // order or the value.
    SG sg = SpeciesGroup("<SoundKnotFunction modificationRestricted=\"1\"><ConstantA>2</ConstantA>"
                         "<GradeIncluded>1</GradeIncluded><FactorB>0.5</FactorB><GradeIncluded>3</GradeIncluded>"
                         "<GradeIncluded grade=\"top\">7</GradeIncluded>"
                         "<SoundKnotFunctionGrade>4</SoundKnotFunctionGrade></SoundKnotFunction>");
    IXMLSoundKnotFunctionType f = sg.Get_SoundKnotFunction();
    EXPECT_TRUE(f.Get_ModificationRestricted());
    EXPECT_EQ(f.Get_SoundKnotFunctionGrade(), 4u);
    IXMLPositiveIntegerList grades = f.Get_GradeIncluded();
    ASSERT_EQ(grades.Count(), 3);
    // Items are numbers and not views. To reach the element behind a value, the test uses the node
    // that Add returns.
    EXPECT_EQ(grades.Get_Item(0), 1u);
    EXPECT_EQ(grades.Get_Item(1), 3u);
    EXPECT_EQ(grades.Get_Item(2), 7u);
    EXPECT_EQ(FailureOf([&] { grades.Get_Item(3); }), ERunError::Kind::ListIndex);

    // A second read of the member sees what the first one added.
    IXMLNode added = f.Get_GradeIncluded().Add(kMaxU32);
    // Add writes the number in its unsigned form and hands back the new element, whose text can
    // then be read or replaced.
    EXPECT_EQ(added.Text(), "4294967295");
    // This list object was fetched before the value was added and still counts it. A list reads
    // the document at each call and keeps no copy of the items.
    EXPECT_EQ(grades.Count(), 4);
    EXPECT_EQ(grades.Get_Item(3), kMaxU32);
    // Position 0 counts all children of the function, so the new element goes in front of
    // ConstantA. It is then also item 0 of the list.
    grades.Insert(0, 9);
    EXPECT_EQ(f.Get_GradeIncluded().Get_Item(0), 9u);
    EXPECT_EQ(ChildNames(f).front(), "GradeIncluded");
    EXPECT_EQ(f.Get_FactorB(), 0.5);

    // The list now holds 9, 1, 3, 7, 4294967295 and the new entry at index 5. Add accepts just a
    // number, so an empty entry is made by clearing the text of the returned node. Reading it
    // raises VariantConvert, which sets it apart from an index that is out of range.
    f.Get_GradeIncluded().Add(0).SetText("");
    EXPECT_EQ(FailureOf([&] { grades.Get_Item(5); }), ERunError::Kind::VariantConvert);
}

// The table and the function are two collections under one parent. Each fixture contains the
// other's item tag as a distraction, so the test shows that items are chosen by the tag that
// belongs to the collection and not by any known tag.
TEST(V40SpeciesStemFunctions, ExtrapolationTableAndFunctionAnswerEachForItsOwnElement)
{
    // The Parameter between the two coefficients must not count. Item 1 is therefore the third
    // child, with diameter class 200.
    const std::string table = "<ButtEndProfileExtrapolationTable>"
                              "<ExtrapolationCoefficient diameterClass=\"100\" distanceClass=\"0\">1.2</ExtrapolationCoefficient>"
                              "<Parameter><ParameterName>no item</ParameterName></Parameter>"
                              "<ExtrapolationCoefficient diameterClass=\"200\" distanceClass=\"5\">1.1</ExtrapolationCoefficient>"
                              "</ButtEndProfileExtrapolationTable>";
    // Mirrors the table: a coefficient stands between two parameters. The category attribute here
    // starts with a capital letter, the exact spelling the getter looks for.
    const std::string function = "<ButtEndProfileExtrapolationFunction ButtEndProfileExtrapolationFunctionCategory=\"Log\">"
                                 "<Parameter><ParameterName>k</ParameterName><ParameterValue>0.3</ParameterValue></Parameter>"
                                 "<ExtrapolationCoefficient>9</ExtrapolationCoefficient>"
                                 "<Parameter><ParameterName>m</ParameterName><ParameterValue>-2</ParameterValue></Parameter>"
                                 "</ButtEndProfileExtrapolationFunction>";
    struct Case {
        const char* name;
        std::string content;
        // A count of 0 would mean an empty element, so absence needs its own value. The presence
        // test uses >= 0, and the count test maps -1 to 0.
        int coefficients; // -1: no table element in the fixture
        int parameters;   // -1: no function element in the fixture
    };
    // In the case named both, the function comes before the table, so the lookup cannot depend on
    // the order in which the view declares them.
    const std::vector<Case> cases{
        {"table", table, 2, -1}, {"function", function, -1, 2}, {"both", function + table, 2, 2}, {"neither", "", -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The method attribute says Table in all four cases, also where the fixture has just a
        // function or neither. The view reports the attribute as it is and does not use it to
        // decide which child is read.
        SG sg = SpeciesGroup("<ButtEndProfileExtrapolation buttEndProfileExtrapolationMethod=\"Table\" "
                             "modificationRestricted=\"false\"><ReferenceHeight>130</ReferenceHeight>" +
                             c.content + "</ButtEndProfileExtrapolation>");
        IXMLButtEndProfileExtrapolationType x = sg.Get_ButtEndProfileExtrapolation();
        EXPECT_EQ(x.Get_ButtEndProfileExtrapolationMethod(), "Table");
        EXPECT_FALSE(x.Get_ModificationRestricted());
        EXPECT_EQ(x.Get_ReferenceHeight(), 130u);
        // Both presence checks come before the typed getters. Reading an absent table or function
        // adds it, so after the next statements the two cases could no longer be told apart.
        EXPECT_EQ(bool(x.FindChild("ButtEndProfileExtrapolationTable")), c.coefficients >= 0);
        EXPECT_EQ(bool(x.FindChild("ButtEndProfileExtrapolationFunction")), c.parameters >= 0);

        // For a fixture without a table this read creates an empty one. The count is then 0 rather
        // than an error, and just an index into it would fail.
        IXMLButtEndProfileExtrapolationTableType t = x.Get_ButtEndProfileExtrapolationTable();
        EXPECT_EQ(t.Count(), std::max(c.coefficients, 0));
        if (c.coefficients > 0) {
            EXPECT_EQ(t.Get_Item(0).Get_DiameterClass(), 100u);
            EXPECT_EQ(t.Get_Item(1).Get_DiameterClass(), 200u);
            // The accessor named after the tag and Get_Item take the same index, so both reach the
            // second coefficient here.
            EXPECT_EQ(t.Get_ExtrapolationCoefficient(1).Get_DistanceClass(), 5u);
            EXPECT_EQ(t.Get_Item(1).Text(), "1.1");
        }
        IXMLButtEndProfileExtrapolationFunctionType f = x.Get_ButtEndProfileExtrapolationFunction();
        EXPECT_EQ(f.Count(), std::max(c.parameters, 0));
        if (c.parameters > 0) {
            EXPECT_EQ(f.Get_ButtEndProfileExtrapolationFunctionCategory(), "Log");
            EXPECT_EQ(f.Get_Item(0).Get_ParameterName(), "k");
            // An exact comparison works although 0.3 has no exact binary form, because the text
            // and the literal are both converted to the nearest double.
            EXPECT_EQ(f.Get_Item(0).Get_ParameterValue(), 0.3);
            EXPECT_EQ(f.Get_Parameter(1).Get_ParameterName(), "m");
            EXPECT_EQ(f.Get_Item(1).Get_ParameterValue(), -2.0);
        }
        // Reading an absent one adds it empty, as the last child.
        EXPECT_TRUE(x.FindChild("ButtEndProfileExtrapolationTable"));
        EXPECT_TRUE(x.FindChild("ButtEndProfileExtrapolationFunction"));
    }

    SG sg = SpeciesGroup("<ButtEndProfileExtrapolation/>");
    // The parent element is empty, so this read creates the function that the parameters are added
    // to. The view can be used at once, without a separate step to create the child.
    IXMLButtEndProfileExtrapolationFunctionType f = sg.Get_ButtEndProfileExtrapolation().Get_ButtEndProfileExtrapolationFunction();
    IXMLButtEndProfileExtrapolationFunctionParameterType p = f.Add();
    p.Set_ParameterName("a");
    p.Set_ParameterValue(2.5E-7);
    // The exponent form is used for a small number with more than one digit as well, with the
    // point after the first digit.
    EXPECT_EQ(ChildText(p, "ParameterValue"), "2.5E-7");
    // This parameter gets a name but no value. It is placed in front, so the one added earlier
    // becomes item 1, which the last check reads.
    f.Insert(0).Set_ParameterName("first");
    EXPECT_EQ(f.Get_Item(0).Get_ParameterName(), "first");
    EXPECT_EQ(f.Get_Item(1).Get_ParameterValue(), 2.5E-7);
}

// Attribute names are matched with case. This attribute starts with a capital letter, while the
// method attribute of its parent starts with a small one, so the two halves of the test check
// opposite spellings.
TEST(V40SpeciesStemFunctions, FunctionCategoryAttributeIsFoundOnlyUnderItsExactName)
{
    SG sg = SpeciesGroup("<ButtEndProfileExtrapolation><ButtEndProfileExtrapolationFunction "
                         "buttEndProfileExtrapolationFunctionCategory=\"Lower\"/></ButtEndProfileExtrapolation>");
    IXMLButtEndProfileExtrapolationFunctionType f = sg.Get_ButtEndProfileExtrapolation().Get_ButtEndProfileExtrapolationFunction();
    // The lower-case attribute in the fixture is not accepted as a substitute. The getter returns
    // an empty text, not Lower.
    EXPECT_EQ(f.Get_ButtEndProfileExtrapolationFunctionCategory(), "");
    // The read above added the attribute under its exact name with an empty text. A name not read
    // would give <absent> here, as the last line of the test shows.
    EXPECT_EQ(AttrText(f, "ButtEndProfileExtrapolationFunctionCategory"), "");
    f.Set_ButtEndProfileExtrapolationFunctionCategory("Upper");
    EXPECT_EQ(AttrText(f, "ButtEndProfileExtrapolationFunctionCategory"), "Upper");
    // The element now carries two attributes that differ in one letter. The write filled the exact
    // one and left the value Lower in the other.
    EXPECT_EQ(AttrText(f, "buttEndProfileExtrapolationFunctionCategory"), "Lower");

    // The method attribute of the parent is the lower-case one.
    IXMLButtEndProfileExtrapolationType x = sg.Get_ButtEndProfileExtrapolation();
    x.Set_ButtEndProfileExtrapolationMethod("Function");
    EXPECT_EQ(AttrText(x, "buttEndProfileExtrapolationMethod"), "Function");
    // Just the lower-case name was written, and no getter asked for the capitalised one, so
    // nothing has added it.
    EXPECT_EQ(AttrText(x, "ButtEndProfileExtrapolationMethod"), "<absent>");
}

// ---- bark functions ----------------------------------------------------------

TEST(V40SpeciesBarkFunction, BarkDeductionBindsByItsParent)
{
    SG sg = SpeciesGroup(
        "<BarkFunction>"
        "<MatrixDiameter><BarkDeduction lowerDiameterLimit=\"0\">3</BarkDeduction><Extension/>"
        "<BarkDeduction lowerDiameterLimit=\"150\">4</BarkDeduction></MatrixDiameter>"
        "<MatrixDistanceDBH><BarkDeduction distanceClassLowerLimit=\"20\" dBHClassLowerLimit=\"100\">5</BarkDeduction>"
        "</MatrixDistanceDBH></BarkFunction>");
    // The tag BarkDeduction occurs under both matrices with different attributes. The item type
    // follows from the parent view used to reach it, not from the tag.
    IXMLBarkFunctionWithKeyType bf = sg.Get_BarkFunction().Get_Item(0);
    IXMLMatrixDiameterType md = bf.Get_MatrixDiameter();
    // The Extension between the two deductions is skipped, so item 1 is the third child node and
    // has the limit 150.
    ASSERT_EQ(md.Count(), 2);
    EXPECT_EQ(md.Get_Item(0).Get_LowerDiameterLimit(), 0u);
    EXPECT_EQ(md.Get_BarkDeduction(1).Get_LowerDiameterLimit(), 150u);
    EXPECT_EQ(md.Get_Item(1).Text(), "4");

    // Here the deductions are a LIST member of the matrix, while in the diameter matrix the
    // element itself is the collection. This shape leaves room for the two value lists that share
    // the parent.
    IXMLBarkDeductionDistanceTypeList dd = bf.Get_MatrixDistanceDBH().Get_BarkDeduction();
    ASSERT_EQ(dd.Count(), 1);
    EXPECT_EQ(dd.Get_Item(0).Get_DistanceClassLowerLimit(), 20u);
    EXPECT_EQ(dd.Get_Item(0).Get_DBHClassLowerLimit(), 100u);
    EXPECT_EQ(dd.Get_Item(0).Text(), "5");

    // New items of either kind carry their own attributes.
    IXMLBarkDeductionType d = md.Insert(1);
    // The new deduction was placed at child position 1, in front of Extension, so it is item 1 and
    // the deduction with limit 150 becomes item 2.
    d.Set_LowerDiameterLimit(80);
    EXPECT_EQ(md.Get_Item(1).Get_LowerDiameterLimit(), 80u);
    EXPECT_EQ(AttrText(md.Get_Item(1), "lowerDiameterLimit"), "80");
    IXMLBarkDeductionDistanceType dn = dd.Add();
    dn.Set_DBHClassLowerLimit(200);
    EXPECT_EQ(AttrText(dn, "dBHClassLowerLimit"), "200");
    // Setting one attribute does not create the other, and no getter has read the missing one.
    // Reading the distance limit of this item would raise an error until it is written.
    EXPECT_EQ(dn.AttributeCount(), 1);
    // The diameter matrix counts its two original items and the inserted one. The item added to
    // the distance matrix has the same tag but another parent, so it is not included.
    EXPECT_EQ(md.Count(), 3);
}

// One parent holds three kinds of repeated children. The test mixes them in the document and
// checks that each list counts and orders its own tag as if the others were not there.
TEST(V40SpeciesBarkFunction, DistanceDbhMatrixListsSeeOnlyTheirOwnTag)
{
    // 3 distance limits, 4 DBH limits and 12 deductions, interleaved.
    std::string body;
    // Each counter is both the number of limits written so far and the source of the next value.
    // The increments happen inside the string building below.
    int dist = 0, dbh = 0;
    // The index runs through four DBH classes of three distances each. For i = 7 the distance is 7
    // % 3 * 10 = 10 and the DBH limit is 7 / 3 * 100 = 200. The text is i itself, so the document
    // order can be checked later.
    for (int i = 0; i < 12; ++i) {
        body += "<BarkDeduction distanceClassLowerLimit=\"" + std::to_string(i % 3 * 10) + "\" dBHClassLowerLimit=\"" +
                std::to_string(i / 3 * 100) + "\">" + std::to_string(i) + "</BarkDeduction>";
        // True for i = 1, 5 and 9, which gives the limits 0, 10 and 20.
        if (i % 4 == 1 && dist < 3)
            body += "<DistanceClassLowerLimit>" + std::to_string(dist++ * 10) + "</DistanceClassLowerLimit>";
        // True for i = 2, 5, 8 and 11, which gives 0, 100, 200 and 300. At i = 5 both kinds are
        // written in a row, so neighbours of different tags occur too.
        if (i % 3 == 2 && dbh < 4)
            body += "<DBHClassLowerLimit>" + std::to_string(dbh++ * 100) + "</DBHClassLowerLimit>";
    }
    // Checks the fixture and not the binding. If the conditions above were changed and wrote fewer
    // limits, the counts below would fail for a misleading reason.
    ASSERT_EQ(dist, 3);
    ASSERT_EQ(dbh, 4);
    SG sg = SpeciesGroup("<BarkFunction><MatrixDistanceDBH>" + body + "</MatrixDistanceDBH></BarkFunction>");
    IXMLMatrixDistanceDBHType m = sg.Get_BarkFunction().Get_Item(0).Get_MatrixDistanceDBH();

    // Both value lists are taken before anything is added and are used for the later writes, while
    // the checks fetch new ones from the view. The two must agree, as they work on one document.
    IXMLNonNegativeIntegerList distances = m.Get_DistanceClassLowerLimit();
    IXMLNonNegativeIntegerList dbhs = m.Get_DBHClassLowerLimit();
    ASSERT_EQ(m.Get_BarkDeduction().Count(), 12);
    ASSERT_EQ(distances.Count(), 3);
    ASSERT_EQ(dbhs.Count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(distances.Get_Item(i), static_cast<std::uint32_t>(i * 10));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dbhs.Get_Item(i), static_cast<std::uint32_t>(i * 100));
    // Recomputes the attributes from i with the formulas used to build them. A deduction that was
    // skipped or moved would shift every later index and fail here.
    for (int i = 0; i < 12; ++i) {
        IXMLBarkDeductionDistanceType d = m.Get_BarkDeduction().Get_Item(i);
        EXPECT_EQ(d.Text(), QString::number(i));
        EXPECT_EQ(d.Get_DistanceClassLowerLimit(), static_cast<std::uint32_t>(i % 3 * 10));
        EXPECT_EQ(d.Get_DBHClassLowerLimit(), static_cast<std::uint32_t>(i / 3 * 100));
    }

    // Adding to one list leaves the other two as they were.
    dbhs.Add(400);
    // Position 0 is counted over all children, so the new limit stands in front of the first
    // deduction and is the first item of its list.
    distances.Insert(0, kMaxU32);
    EXPECT_EQ(m.Get_DBHClassLowerLimit().Count(), 5);
    EXPECT_EQ(m.Get_DBHClassLowerLimit().Get_Item(4), 400u);
    EXPECT_EQ(m.Get_DistanceClassLowerLimit().Count(), 4);
    EXPECT_EQ(m.Get_DistanceClassLowerLimit().Get_Item(0), kMaxU32);
    EXPECT_EQ(m.Get_BarkDeduction().Count(), 12);
    EXPECT_EQ(m.Get_BarkDeduction().Get_Item(0).Text(), "0");
    // The lookup returns the first match in document order, so it finds the inserted element and
    // not the limit 0 that came first before.
    EXPECT_EQ(ChildText(m, "DistanceClassLowerLimit"), "4294967295");
}

// The expected name starts with a small d followed by capitals. The two spellings tried here are
// easy to write by mistake, and both must be treated as unknown attributes.
TEST(V40SpeciesBarkFunction, DbhClassLowerLimitIsFoundOnlyUnderItsExactName)
{
    for (const char* wrong : {"DBHClassLowerLimit", "dbhClassLowerLimit"}) {
        SCOPED_TRACE(wrong);
        SG sg = SpeciesGroup(std::string("<BarkFunction><MatrixDistanceDBH><BarkDeduction distanceClassLowerLimit=\"1\" ") +
                             wrong + "=\"300\">2</BarkDeduction></MatrixDistanceDBH></BarkFunction>");
        IXMLBarkDeductionDistanceType d = sg.Get_BarkFunction().Get_Item(0).Get_MatrixDistanceDBH().Get_BarkDeduction().Get_Item(0);
        // The other attribute is spelled correctly and can be read, so the failure on the next
        // line concerns the one name and not the element.
        EXPECT_EQ(d.Get_DistanceClassLowerLimit(), 1u);
        // An attribute that is not found reads as an empty text, and an unsigned member cannot
        // convert that. The caller gets VariantConvert, not 0.
        EXPECT_EQ(FailureOf([&] { d.Get_DBHClassLowerLimit(); }), ERunError::Kind::VariantConvert);
        // The failed read has still added the attribute with an empty text. A getter that raises
        // can thus leave a change in the document.
        EXPECT_EQ(AttrText(d, "dBHClassLowerLimit"), "");
        // The write fills the empty attribute left by the read, after which the getter works. The
        // misspelt attribute beside it keeps its 300.
        d.Set_DBHClassLowerLimit(100);
        EXPECT_EQ(d.Get_DBHClassLowerLimit(), 100u);
        EXPECT_EQ(AttrText(d, wrong), "300");
    }
}

// Reads the members of the base through the keyed view, then repeats part of it through the base
// view of the same element. The end of the test shows how much a plain read can add to the
// document.
TEST(V40SpeciesBarkFunction, KeyedViewAnswersTheBaseMembersAndTheFunctionChildren)
{
    // BarkFunctionInfo has a modificationRestricted of its own, set to true, while the function's
    // is false, so reading the wrong level would be noticed. The text TRUE in capitals must also
    // be accepted as a boolean.
    SG sg = SpeciesGroup(
        "<SpeciesGroupKey>1</SpeciesGroupKey>"
        "<BarkFunction barkFunctionCategory=\"Swedish Zacco\" modificationRestricted=\"false\" barkFunctionDefault=\"TRUE\">"
        "<BarkFunctionUserID>z1</BarkFunctionUserID><BarkFunctionName>Zacco pine</BarkFunctionName>"
        "<BarkFunctionInfo modificationRestricted=\"true\">plain</BarkFunctionInfo>"
        "<BarkFunctionVersion>3</BarkFunctionVersion>"
        "<ConsolidatedFunction><a0>1</a0><d1>-0.5</d1></ConsolidatedFunction>"
        "<NonLinearLatitude><Latitude>62.5</Latitude></NonLinearLatitude>"
        "<BarkFunctionKey>18446744073709551615</BarkFunctionKey></BarkFunction>"
        "<BarkFunction barkFunctionCategory=\"Latvian\"><BarkFunctionName>second</BarkFunctionName>"
        "<BarkFunctionKey>4294967296</BarkFunctionKey></BarkFunction>");
    ASSERT_EQ(sg.Get_BarkFunction().Count(), 2);
    IXMLBarkFunctionWithKeyType first = sg.Get_BarkFunction().Get_Item(0);
    EXPECT_EQ(first.Get_BarkFunctionCategory(), "Swedish Zacco");
    EXPECT_EQ(first.Get_BarkFunctionName(), "Zacco pine");
    EXPECT_FALSE(first.Get_ModificationRestricted());
    EXPECT_TRUE(first.Get_BarkFunctionDefault());
    EXPECT_EQ(first.Get_BarkFunctionUserID(), "z1");
    EXPECT_EQ(first.Get_BarkFunctionInfo(), "plain");
    EXPECT_EQ(first.Get_BarkFunctionVersion(), "3");
    EXPECT_EQ(first.Get_BarkFunctionKey(), kMaxU64);
    // The second function has another key and category, which shows that an item view stays bound
    // to its own element and does not fall back to the first.
    EXPECT_EQ(sg.Get_BarkFunction().Get_Item(1).Get_BarkFunctionKey(), 4294967296u);
    EXPECT_EQ(sg.Get_BarkFunction().Get_Item(1).Get_BarkFunctionCategory(), "Latvian");

    // Held as the base view, the same element.
    IXMLBarkFunctionType base = first;
    // The base view reaches the same nested children as the keyed one. It lacks just the key, so
    // code that does not need the key can take this type for both.
    EXPECT_EQ(base.Get_ConsolidatedFunction().Get_A0(), 1.0);
    EXPECT_EQ(base.Get_ConsolidatedFunction().Get_D1(), -0.5);
    EXPECT_EQ(base.Get_NonLinearLatitude().Get_Latitude(), 62.5);
    base.Set_BarkFunctionName("renamed");
    base.Set_BarkFunctionDefault(false);
    EXPECT_EQ(first.Get_BarkFunctionName(), "renamed");
    // The original text was TRUE. The writer replaces it with the lower-case form, so a boolean
    // that is written does not keep the spelling it had.
    EXPECT_EQ(AttrText(first, "barkFunctionDefault"), "false");
    first.Set_BarkFunctionKey(9);
    EXPECT_EQ(ChildText(first, "BarkFunctionKey"), "9");

    // Only the two function children present; the others are added empty
    // when read.
    EXPECT_FALSE(first.FindChild("MatrixDiameter"));
    // The check above found no MatrixDiameter. Getting the child here adds an empty one, and its
    // count is 0.
    EXPECT_EQ(first.Get_MatrixDiameter().Count(), 0);
    // Two things are added by this one expression: the child element, then a1 inside it. The empty
    // text reads as 0.0 under the rule for doubles.
    EXPECT_EQ(first.Get_LogisticDistanceDiameter().Get_A1(), 0.0);
    EXPECT_EQ(ChildNames(first).back(), "LogisticDistanceDiameter");
    // The coefficients b0 to d0 are still absent, because no getter asked for them. Reading a
    // child view does not fill in its members.
    EXPECT_EQ(ChildNames(first.Get_ConsolidatedFunction()), (std::vector<QString>{"a0", "d1"}));
}

// ---- products --------------------------------------------------------------

TEST(V40Product, UnclassifiedDefinitionAndTheClassifiedAlternativeAddedByReading)
{
    PD p = Product("<ProductKey>4294967296</ProductKey><UnclassifiedProductDefinition>"
                   "<ProductName>Energy</ProductName><ProductInfo>chips</ProductInfo>"
                   "<ProductVersion modificationRestricted=\"true\">2</ProductVersion>"
                   "<ProductGroupName>Fuel</ProductGroupName><SpeciesGroupKey>4294967296</SpeciesGroupKey>"
                   "<ModificationDate modificationAuthor=\"op\">2024-01-02T10:00:00</ModificationDate>"
                   "</UnclassifiedProductDefinition>");
    // The key belongs to the product definition and is the same whichever of the two alternatives
    // the product has.
    EXPECT_EQ(p.Get_ProductKey(), 4294967296u);
    IXMLUnclassifiedProductDefinitionMachineType u = p.Get_UnclassifiedProductDefinition();
    EXPECT_EQ(u.Get_ProductName(), "Energy");
    EXPECT_EQ(u.Get_ProductInfo().Text(), "chips");
    EXPECT_EQ(u.Get_ProductVersion().Text(), "2");
    EXPECT_TRUE(u.Get_ProductVersion().Get_ModificationRestricted());
    EXPECT_EQ(u.Get_ProductGroupName(), "Fuel");
    EXPECT_EQ(u.Get_SpeciesGroupKey(), 4294967296u);
    EXPECT_EQ(u.Get_ModificationDate().Text(), "2024-01-02T10:00:00");
    EXPECT_EQ(u.Get_ModificationDate().Get_ModificationAuthor(), "op");
    // Taken before the classified alternative is touched. The reads so far all met elements that
    // were present, so the product still has its two original children.
    EXPECT_EQ(ChildNames(p), (std::vector<QString>{"ProductKey", "UnclassifiedProductDefinition"}));

    // A chain of reads on an absent branch does not fail. It adds ClassifiedProductDefinition,
    // then ProductUserID inside it, and returns an empty text. To find out which alternative a
    // product has, use FindChild, since the getter makes both appear present.
    EXPECT_EQ(p.Get_ClassifiedProductDefinition().Get_ProductUserID(), "");
    EXPECT_EQ(ChildNames(p),
              (std::vector<QString>{"ProductKey", "UnclassifiedProductDefinition", "ClassifiedProductDefinition"}));
    // Getting the classified child a second time finds the one added before, so there is still one
    // such element, with the single member that was read.
    EXPECT_EQ(ChildNames(p.Get_ClassifiedProductDefinition()), (std::vector<QString>{"ProductUserID"}));

    p.Set_ProductKey(kMaxU64);
    EXPECT_EQ(ChildText(p, "ProductKey"), "18446744073709551615");
    EXPECT_EQ(p.Get_ProductKey(), kMaxU64);
}

// Covers all four levels of the classified product in one element, with at least one value inside
// each nested view. The saved text taken before and after the reads is the real test for side
// effects: a getter that looked for a wrong name would add an element and change it.
TEST(V40Product, ClassifiedViewYieldsEveryChildAsItsTypedView)
{
    CPD c = Classified(
        "<ProductName>Saw log</ProductName><ProductUserID>s1</ProductUserID>"
        "<SpeciesGroupKey>4294967296</SpeciesGroupKey>"
        "<ModificationDate>2024-02-01</ModificationDate><ProductInfo>i</ProductInfo><ProductVersion>v</ProductVersion>"
        "<ProductBuyer><BusinessName>Buyer</BusinessName></ProductBuyer><ProductClass>A</ProductClass>"
        "<LoggingOrganisation><District>D</District></LoggingOrganisation>"
        "<ProductDestination><BusinessID>mill-1</BusinessID></ProductDestination>"
        "<ProductGroupName>Timber</ProductGroupName>"
        "<ProductDestination><BusinessID>mill-2</BusinessID></ProductDestination>"
        "<StemTypeCode>11</StemTypeCode><Extension extensionAction=\"keep\"/>"
        "<ProductPresentationOrder>3</ProductPresentationOrder><ProductDescription>d</ProductDescription>"
        "<DiameterDefinition><DiameterMINTop>120</DiameterMINTop></DiameterDefinition>"
        "<LengthDefinition><LengthClassMAX>610</LengthClassMAX></LengthDefinition>"
        "<PriceDefinition><VolumeUnderBark>true</VolumeUnderBark></PriceDefinition>"
        "<ProductCreationDate>2023-12-24</ProductCreationDate><ManualFreeBuck>false</ManualFreeBuck>"
        "<TopLogFreeBuck>1</TopLogFreeBuck><ProductCondition>Always</ProductCondition>"
        "<CuttingWindowDefinition><LowerLengthLimit>-30</LowerLengthLimit></CuttingWindowDefinition>"
        "<PermittedGradesDefinition><GradeToleranceTop>5</GradeToleranceTop></PermittedGradesDefinition>"
        "<LengthDistributionDefinition><DistributionCategory>Volume of logs</DistributionCategory>"
        "</LengthDistributionDefinition>"
        "<LimitationDefinition><LimitationResult>Volume</LimitationResult></LimitationDefinition>"
        "<ProductMatrixes modificationRestrictedPrice=\"true\"/><LongLogButtHeight>0</LongLogButtHeight>");
    // Has to be taken before the first getter. Taken later, it could already contain an element
    // that a faulty read had added, and the comparison would pass.
    const std::string before = c.OwnerDocument()->SaveToString();

    EXPECT_EQ(c.Get_ProductName(), "Saw log");
    EXPECT_EQ(c.Get_ProductUserID(), "s1");
    EXPECT_EQ(c.Get_SpeciesGroupKey(), 4294967296u);
    EXPECT_EQ(c.Get_ModificationDate().Text(), "2024-02-01");
    EXPECT_EQ(c.Get_ProductInfo().Text(), "i");
    EXPECT_EQ(c.Get_ProductVersion().Text(), "v");
    EXPECT_EQ(c.Get_ProductBuyer().Get_BusinessName(), "Buyer");
    EXPECT_EQ(c.Get_ProductClass(), "A");
    EXPECT_EQ(c.Get_LoggingOrganisation().Get_District(), "D");
    // The group name stands between the two destinations in the fixture. The list joins them
    // across it and keeps the document order.
    ASSERT_EQ(c.Get_ProductDestination().Count(), 2);
    EXPECT_EQ(c.Get_ProductDestination().Get_Item(0).Get_BusinessID(), "mill-1");
    EXPECT_EQ(c.Get_ProductDestination().Get_Item(1).Get_BusinessID(), "mill-2");
    EXPECT_EQ(c.Get_ProductGroupName(), "Timber");
    EXPECT_EQ(c.Get_StemTypeCode(), "11");
    EXPECT_EQ(c.Get_Extension().Get_ExtensionAction(), "keep");
    EXPECT_EQ(c.Get_ProductPresentationOrder(), 3u);
    EXPECT_EQ(c.Get_ProductDescription(), "d");
    EXPECT_EQ(c.Get_DiameterDefinition().Get_DiameterMINTop(), 120u);
    EXPECT_EQ(c.Get_LengthDefinition().Get_LengthClassMAX(), 610u);
    EXPECT_TRUE(c.Get_PriceDefinition().Get_VolumeUnderBark());
    EXPECT_EQ(c.Get_ProductCreationDate(), "2023-12-24");
    EXPECT_FALSE(c.Get_ManualFreeBuck());
    // The text is 1 here and true or false elsewhere, so both ways of writing a boolean are read
    // in this fixture.
    EXPECT_TRUE(c.Get_TopLogFreeBuck());
    EXPECT_EQ(c.Get_ProductCondition(), "Always");
    EXPECT_EQ(c.Get_CuttingWindowDefinition().Get_LowerLengthLimit(), -30);
    EXPECT_EQ(c.Get_PermittedGradesDefinition().Get_GradeToleranceTop(), 5u);
    EXPECT_EQ(c.Get_LengthDistributionDefinition().Get_DistributionCategory(), "Volume of logs");
    EXPECT_EQ(c.Get_LimitationDefinition().Get_LimitationResult(), "Volume");
    EXPECT_TRUE(c.Get_ProductMatrixes().Get_ModificationRestrictedPrice());
    // A zero that is present. An absent element would raise VariantConvert, so 0 from an unsigned
    // getter means the document says so.
    EXPECT_EQ(c.Get_LongLogButtHeight(), 0u);
    // Every member was present: nothing was added by reading.
    EXPECT_EQ(c.OwnerDocument()->SaveToString(), before);

    // Writes through the lower levels reach the same element.
    IXMLCommonProductDefinitionType common = c;
    // The write goes through the lowest level of the chain and the next one through the third,
    // then both are read from the top view. The order of the conversions does not matter, because
    // all views share the element.
    common.Set_ProductDescription("new");
    IXMLProductDefinitionWithDetailsType details = c;
    details.Set_LongLogButtHeight(kMaxU32);
    EXPECT_EQ(ChildText(c, "ProductDescription"), "new");
    EXPECT_EQ(ChildText(c, "LongLogButtHeight"), "4294967295");
    c.Set_SpeciesGroupKey(kMaxU64);
    EXPECT_EQ(ChildText(c, "SpeciesGroupKey"), "18446744073709551615");
}

// Contrasts the two integer rules. The signed window keeps -30 and refuses what does not fit,
// while the unsigned members wrap -30 to 4294967266 and give no error. Code that expects a
// negative length or price has to know which rule applies.
TEST(V40Product, SignedCuttingWindowAndUnsignedEverywhereElse)
{
    // The upper limit 2147483648 is one above the signed 32-bit maximum. The same text -30 is used
    // for every other member, so the difference in the results comes from the member types alone.
    CPD c = Classified(
        "<CuttingWindowDefinition><LowerLengthLimit>-30</LowerLengthLimit><UpperLengthLimit>2147483648</UpperLengthLimit>"
        "</CuttingWindowDefinition>"
        "<LengthDefinition><LengthClass><LengthClassLowerLimit>-30</LengthClassLowerLimit>"
        "<LengthClassMargin>-30</LengthClassMargin></LengthClass></LengthDefinition>"
        "<ProductMatrixes><ProductMatrixItem diameterClassLowerLimit=\"-30\" lengthClassLowerLimit=\"-30\">"
        "<Price>-30</Price><Distribution>-30</Distribution><Limitation>-30</Limitation></ProductMatrixItem>"
        "</ProductMatrixes>");
    IXMLCuttingWindowDefinitionType w = c.Get_CuttingWindowDefinition();
    EXPECT_EQ(w.Get_LowerLengthLimit(), -30);
    // The signed getter raises VariantOverflow and does not wrap to -2147483648. The element keeps
    // its text, and the setter on the next line can still replace it.
    EXPECT_EQ(FailureOf([&] { w.Get_UpperLengthLimit(); }), ERunError::Kind::VariantOverflow);
    // Written as a subtraction because 2147483648 does not fit in an int, and the minus sign is
    // applied to the literal afterwards. The result is the smallest 32-bit value.
    w.Set_UpperLengthLimit(-2147483647 - 1);
    EXPECT_EQ(ChildText(w, "UpperLengthLimit"), "-2147483648");
    EXPECT_EQ(w.Get_UpperLengthLimit(), std::numeric_limits<std::int32_t>::min());

    // 4294967296 - 30, the value of -30 after wrapping to unsigned 32 bits.
    constexpr std::uint32_t kMinus30 = 4294967266u;
    struct Case {
        const char* name;
        // These functions take no argument, since the views they work on are captured when the
        // table is built. All cases therefore share one document, and each touches a node of its
        // own.
        std::function<IXMLNode()> node;
        std::function<std::uint32_t()> get;
        std::function<void(std::uint32_t)> set;
    };
    // Captured by copy in the rows below. A copied view still refers to the same length class, so
    // a write through one row is visible to the node function of that row.
    IXMLLengthClassType lc = c.Get_LengthDefinition().Get_LengthClass().Get_Item(0);
    IXMLProductMatrixItemType cell = c.Get_ProductMatrixes().Get_Item(0);
    const std::vector<Case> cases{
        {"LengthClassLowerLimit", [=] { return lc.FindChild("LengthClassLowerLimit"); },
         [=] { return lc.Get_LengthClassLowerLimit(); }, [=](std::uint32_t v) { lc.Set_LengthClassLowerLimit(v); }},
        {"LengthClassMargin", [=] { return lc.FindChild("LengthClassMargin"); }, [=] { return lc.Get_LengthClassMargin(); },
         [=](std::uint32_t v) { lc.Set_LengthClassMargin(v); }},
        {"diameterClassLowerLimit", [=] { return cell.AttributeNode("diameterClassLowerLimit"); },
         [=] { return cell.Get_DiameterClassLowerLimit(); }, [=](std::uint32_t v) { cell.Set_DiameterClassLowerLimit(v); }},
        {"lengthClassLowerLimit", [=] { return cell.AttributeNode("lengthClassLowerLimit"); },
         [=] { return cell.Get_LengthClassLowerLimit(); }, [=](std::uint32_t v) { cell.Set_LengthClassLowerLimit(v); }},
        {"Price", [=] { return cell.FindChild("Price"); }, [=] { return cell.Get_Price(); },
         [=](std::uint32_t v) { cell.Set_Price(v); }},
        {"Distribution", [=] { return cell.FindChild("Distribution"); }, [=] { return cell.Get_Distribution(); },
         [=](std::uint32_t v) { cell.Set_Distribution(v); }},
        {"Limitation", [=] { return cell.FindChild("Limitation"); }, [=] { return cell.Get_Limitation(); },
         [=](std::uint32_t v) { cell.Set_Limitation(v); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.get(), kMinus30);
        // Writes back the number just read. The document changes from -30 to 4294967266, so
        // reading a negative text and saving it again does not restore the original text.
        k.set(kMinus30);
        EXPECT_EQ(k.node().Text(), "4294967266");
        EXPECT_EQ(k.get(), kMinus30);
        // Zero is written as a text and not by removing the element or the attribute.
        k.set(0);
        EXPECT_EQ(k.node().Text(), "0");
    }

    // A write to an absent lower limit creates the element.
    IXMLLengthClassType bare = c.Get_LengthDefinition().Get_LengthClass().Add();
    EXPECT_FALSE(bare.FindChild("LengthClassLowerLimit"));
    // Reading this limit first would have raised an error and left an empty element. Writing first
    // creates the element with its value in one step.
    bare.Set_LengthClassLowerLimit(370);
    EXPECT_EQ(ChildText(bare, "LengthClassLowerLimit"), "370");
    EXPECT_EQ(c.Get_LengthDefinition().Get_LengthClass().Get_Item(1).Get_LengthClassLowerLimit(), 370u);
}

// Checks that the repeated classes and the single limits beside them do not get in each other's
// way, and that the list keeps the order of the document even when the limits are not ascending.
TEST(V40Product, ClassesAreListsInDocumentOrderBesideTheirLimits)
{
    CPD c = Classified(
        "<DiameterDefinition modificationRestricted=\"true\"><DiameterClasses diameterClassCategory=\"Top\">"
        "<DiameterClassMAX>999</DiameterClassMAX><DiameterClassAdjustment>Down</DiameterClassAdjustment>"
        "<DiameterUnderBark>false</DiameterUnderBark></DiameterClasses>"
        "<DiameterMAXButt>800</DiameterMAXButt><DiameterTopPosition>50</DiameterTopPosition></DiameterDefinition>"
        "<LengthDefinition><LengthClassAdjustment>Nearest</LengthClassAdjustment>"
        "<LengthClass><LengthClassLowerLimit>490</LengthClassLowerLimit>"
        "<LongTimberDefinition><LongLogButtMIN>10</LongLogButtMIN><LongLogButtMAX>20</LongLogButtMAX>"
        "</LongTimberDefinition></LengthClass>"
        "<LengthClass><LengthClassLowerLimit>370</LengthClassLowerLimit><LengthClassMargin>10</LengthClassMargin>"
        "</LengthClass><LengthClassMAX>610</LengthClassMAX></LengthDefinition>"
        "<PriceDefinition><VolumeDiameterAdjustment>Round</VolumeDiameterAdjustment>"
        "<VolumeDiameterCategory volumeDiameterTopPosition=\"25\">Top diameter</VolumeDiameterCategory>"
        "<VolumeLengthCategory>Nominal</VolumeLengthCategory></PriceDefinition>");

    // This definition has no DiameterMINTop. The test does not read it, as an absent unsigned
    // member would raise an error.
    IXMLDiameterDefinitionType dd = c.Get_DiameterDefinition();
    EXPECT_TRUE(dd.Get_ModificationRestricted());
    EXPECT_EQ(dd.Get_DiameterMAXButt(), 800u);
    EXPECT_EQ(dd.Get_DiameterTopPosition(), 50u);
    IXMLDiameterClassesType classes = dd.Get_DiameterClasses();
    EXPECT_EQ(classes.Get_DiameterClassCategory(), "Top");
    // The classes element exists with its limits but without a single class. An empty list is a
    // normal state here and is filled below.
    EXPECT_EQ(classes.Get_DiameterClass().Count(), 0);
    EXPECT_EQ(classes.Get_DiameterClassMAX(), 999u);
    EXPECT_EQ(classes.Get_DiameterClassAdjustment(), "Down");
    EXPECT_FALSE(classes.Get_DiameterUnderBark());

    // Two reads of the list are one list.
    IXMLDiameterClassTypeList first = classes.Get_DiameterClass();
    IXMLDiameterClassTypeList second = classes.Get_DiameterClass();
    // The new class goes behind DiameterClassMAX and the other limits, as Add appends at the end
    // of the parent. The limits remain readable, which the check of 999 confirms.
    IXMLDiameterClassType dc = first.Add();
    dc.Set_DiameterClassLowerLimit(160);
    dc.Set_DiameterClassName("16");
    // The second list was fetched before the add and sees the new class, since neither list keeps
    // items of its own.
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(second.Get_Item(0).Get_DiameterClassLowerLimit(), 160u);
    EXPECT_EQ(second.Get_Item(0).Get_DiameterClassName(), "16");
    EXPECT_EQ(classes.Get_DiameterClassMAX(), 999u);

    IXMLLengthDefinitionType ld = c.Get_LengthDefinition();
    EXPECT_EQ(ld.Get_LengthClassAdjustment(), "Nearest");
    EXPECT_EQ(ld.Get_LengthClassMAX(), 610u);
    ASSERT_EQ(ld.Get_LengthClass().Count(), 2);
    // The fixture has 490 before 370. Item 1 is 370, so nothing sorts the classes, and code that
    // needs ascending limits has to order them itself.
    EXPECT_EQ(ld.Get_LengthClass().Get_Item(1).Get_LengthClassLowerLimit(), 370u);
    EXPECT_EQ(ld.Get_LengthClass().Get_Item(1).Get_LengthClassMargin(), 10u);
    // Just the first length class has this child. Getting it from the second one would add an
    // empty element there.
    IXMLLongTimberDefinitionType lt = ld.Get_LengthClass().Get_Item(0).Get_LongTimberDefinition();
    EXPECT_EQ(lt.Get_LongLogButtMIN(), 10u);
    EXPECT_EQ(lt.Get_LongLogButtMAX(), 20u);

    IXMLPriceDefinitionType pd = c.Get_PriceDefinition();
    EXPECT_EQ(pd.Get_VolumeDiameterAdjustment(), "Round");
    EXPECT_EQ(pd.Get_VolumeDiameterCategory().Text(), "Top diameter");
    EXPECT_EQ(pd.Get_VolumeDiameterCategory().Get_VolumeDiameterTopPosition(), 25u);
    EXPECT_EQ(pd.Get_VolumeLengthCategory(), "Nominal");
    // The category keeps its text Top diameter while its attribute changes from 25 to 30, the same
    // independence of text and attribute that the species group test checks.
    pd.Get_VolumeDiameterCategory().Set_VolumeDiameterTopPosition(30);
    EXPECT_EQ(pd.Get_VolumeDiameterCategory().Text(), "Top diameter");
    EXPECT_EQ(AttrText(pd.Get_VolumeDiameterCategory(), "volumeDiameterTopPosition"), "30");
}

// The matrix is a collection with five flags of its own. The test builds the cells by hand to show
// how Add, Insert and Delete place them and that the flags stay on the collection.
TEST(V40Product, ProductMatrixesCollectsItsCellsOnly)
{
    // The five flags use the texts true, false, 1, 0 and TRUE, so each accepted spelling is read
    // once and a mix-up between neighbouring flags would show.
    CPD c = Classified(
        "<ProductMatrixes modificationRestrictedPrice=\"true\" modificationRestrictedDistribution=\"false\" "
        "modificationRestrictedLimitation=\"1\" modificationRestrictedBuckingCriteria=\"0\" "
        "modificationRestrictedLogColorMarking=\"TRUE\"/>");
    IXMLProductMatrixType m = c.Get_ProductMatrixes();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_TRUE(m.Get_ModificationRestrictedPrice());
    EXPECT_FALSE(m.Get_ModificationRestrictedDistribution());
    EXPECT_TRUE(m.Get_ModificationRestrictedLimitation());
    EXPECT_FALSE(m.Get_ModificationRestrictedBuckingCriteria());
    EXPECT_TRUE(m.Get_ModificationRestrictedLogColorMarking());

    // Cells in document order, whatever their limits say.
    for (auto [dia, len] : {std::pair{300u, 490u}, std::pair{160u, 370u}}) {
        // The loop adds the cell 300 by 490 before 160 by 370, in descending order, with prices of
        // 600 and 320. The price depends on the diameter, so each cell can be recognised by it
        // later.
        IXMLProductMatrixItemType cell = m.Add();
        cell.Set_DiameterClassLowerLimit(dia);
        cell.Set_LengthClassLowerLimit(len);
        cell.Set_Price(dia * 2);
    }
    // Inserted in front of both, so the matrix holds this cell, then 300, then 160. It has no
    // limits, and the test avoids reading them because they are absent.
    m.Insert(0).Set_BuckingCriteria("Not allowed");
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m.Get_Item(0).Get_BuckingCriteria(), "Not allowed");
    EXPECT_EQ(m.Get_Item(1).Get_DiameterClassLowerLimit(), 300u);
    EXPECT_EQ(m.Get_ProductMatrixItem(2).Get_LengthClassLowerLimit(), 370u);
    EXPECT_EQ(m.Get_Item(2).Get_Price(), 320u);
    // The two limits written in the loop are its only attributes. Getters of the collection's
    // flags have not added anything to the cells.
    EXPECT_EQ(m.Get_Item(1).AttributeCount(), 2);
    EXPECT_FALSE(m.Get_Item(1).HasAttribute("modificationRestrictedPrice"));
    m.Set_ModificationRestrictedPrice(false);
    EXPECT_EQ(AttrText(m, "modificationRestrictedPrice"), "false");
    // The flag was replaced and not added a second time, so the count is still the five from the
    // fixture.
    EXPECT_EQ(m.AttributeCount(), 5);
    // Removes the inserted cell, and the items behind it move up by one. Index 0 is again the
    // first cell that was added.
    m.Delete(0);
    EXPECT_EQ(m.Get_Item(0).Get_DiameterClassLowerLimit(), 300u);

    // The cell has no marking yet, so this read creates an empty one for the setter that follows.
    IXMLLogColorMarkingType marking = m.Get_Item(0).Get_LogColorMarking();
    marking.Set_Color2(true);
    EXPECT_EQ(ChildText(marking, "Color2"), "true");
    EXPECT_TRUE(marking.Get_Color2());
    // A boolean that is absent does not read as false. The empty text cannot be converted and
    // raises VariantConvert, so a marking with one colour set must not be read for the others
    // without a check.
    EXPECT_EQ(FailureOf([&] { marking.Get_Color1(); }), ERunError::Kind::VariantConvert);
}

// Three smaller views in one fixture, each with an edge case: a negative entry in a value list, a
// double that holds just blanks, and text members that are absent.
TEST(V40Product, PermittedGradesDistributionAndLimitation)
{
    // The permitted grades are separated by the two tolerances, and the last of them is -1.
    // MAXDeviation is present but contains three blanks.
    CPD c = Classified(
        "<PermittedGradesDefinition modificationRestricted=\"false\"><PermittedGradeNumber>1</PermittedGradeNumber>"
        "<GradeToleranceTop>5</GradeToleranceTop><PermittedGradeNumber>3</PermittedGradeNumber>"
        "<GradeToleranceButt>6</GradeToleranceButt><PermittedGradeNumber>-1</PermittedGradeNumber>"
        "</PermittedGradesDefinition>"
        "<LengthDistributionDefinition><DistributionAllowed>true</DistributionAllowed>"
        "<MAXDeviation>   </MAXDeviation><DistributionWithinProduct>0</DistributionWithinProduct>"
        "</LengthDistributionDefinition>"
        "<LimitationDefinition modificationRestricted=\"true\"><LimitationCategory>Number of logs</LimitationCategory>"
        "</LimitationDefinition>");
    IXMLPermittedGradesDefinitionType pg = c.Get_PermittedGradesDefinition();
    IXMLPositiveIntegerList grades = pg.Get_PermittedGradeNumber();
    ASSERT_EQ(grades.Count(), 3);
    EXPECT_EQ(grades.Get_Item(0), 1u);
    EXPECT_EQ(grades.Get_Item(1), 3u);
    // Values in a list follow the same rule as single unsigned members, so -1 becomes 4294967295
    // here too.
    EXPECT_EQ(grades.Get_Item(2), kMaxU32);
    EXPECT_EQ(pg.Get_GradeToleranceTop(), 5u);
    EXPECT_EQ(pg.Get_GradeToleranceButt(), 6u);
    EXPECT_FALSE(pg.Get_ModificationRestricted());
    // Inserted through a newly fetched list, then seen through the one taken earlier. Position 0
    // is in front of all children, so 8 becomes item 0 and the old items move up.
    pg.Get_PermittedGradeNumber().Insert(0, 8);
    EXPECT_EQ(grades.Count(), 4);
    EXPECT_EQ(grades.Get_Item(0), 8u);

    IXMLLengthDistributionDefinitionType ld = c.Get_LengthDistributionDefinition();
    EXPECT_TRUE(ld.Get_DistributionAllowed());
    // Blanks are stripped and the rest is empty, which a double reads as 0.0. Zero from this
    // getter can therefore mean a stored zero, a blank text or an absent element.
    EXPECT_EQ(ld.Get_MAXDeviation(), 0.0);
    EXPECT_FALSE(ld.Get_DistributionWithinProduct());
    ld.Set_MAXDeviation(2.5);
    EXPECT_EQ(ChildText(ld, "MAXDeviation"), "2.5");
    EXPECT_EQ(ld.Get_MAXDeviation(), 2.5);
    // An absent text member reads as an empty string and raises no error, the mildest of the rules
    // for absent values.
    EXPECT_EQ(ld.Get_DistributionCategory(), "");

    IXMLLimitationDefinitionType lim = c.Get_LimitationDefinition();
    EXPECT_TRUE(lim.Get_ModificationRestricted());
    EXPECT_EQ(lim.Get_LimitationCategory(), "Number of logs");
    lim.Set_LimitationResult("Max");
    // The result was absent and has been appended after the category. The category itself was
    // present and stays in place.
    EXPECT_EQ(ChildNames(lim), (std::vector<QString>{"LimitationCategory", "LimitationResult"}));
}

// ---- a small document ------------------------------------------------------

const char* kDefinitions = R"(<?xml version="1.0" encoding="UTF-8"?>
<HarvestedProduction xmlns="urn:silvanor:stanford2010" version="4.0">
  <Machine>
    <MachineKey>0042</MachineKey>
    <SpeciesGroupDefinition>
      <SpeciesGroupModificationDate>2024-03-01T08:00:00</SpeciesGroupModificationDate>
      <SpeciesGroupUserID>1</SpeciesGroupUserID>
      <SpeciesGroupName>Tall</SpeciesGroupName>
      <SpeciesGroupInfo>Pinus sylvestris</SpeciesGroupInfo>
      <SpeciesGroupVersion>4</SpeciesGroupVersion>
      <StemTypeDefinition><StemTypeCode>1</StemTypeCode><StemTypeName>Normal</StemTypeName></StemTypeDefinition>
      <SpeciesGroupPresentationOrder>1</SpeciesGroupPresentationOrder>
      <DBHHeight>130</DBHHeight>
      <Grades><StartGrade>1</StartGrade><Grade><GradeNumber>1</GradeNumber><GradeName>Butt</GradeName></Grade>
        <Grade><GradeNumber>2</GradeNumber><GradeName>Middle</GradeName></Grade></Grades>
      <SoundKnotFunction><ConstantA>0.25</ConstantA><GradeIncluded>1</GradeIncluded><GradeIncluded>2</GradeIncluded>
      </SoundKnotFunction>
      <ButtEndProfileExtrapolation buttEndProfileExtrapolationMethod="Table">
        <ButtEndProfileExtrapolationTable>
          <ExtrapolationCoefficient diameterClass="200" distanceClass="10">1.05</ExtrapolationCoefficient>
        </ButtEndProfileExtrapolationTable>
      </ButtEndProfileExtrapolation>
      <EstonianVolumeParameters><ParameterA1>0.8</ParameterA1></EstonianVolumeParameters>
      <StemCodes><StemCode stemCodeInfo="Rot">R</StemCode></StemCodes>
      <ButtLogMAXStartHeight>60</ButtLogMAXStartHeight>
      <BarkFunction barkFunctionCategory="Swedish Zacco">
        <BarkFunctionName>Zacco pine</BarkFunctionName>
        <ConsolidatedFunction><a0>1.5</a0><b0>0.02</b0></ConsolidatedFunction>
        <BarkFunctionKey>11</BarkFunctionKey>
      </BarkFunction>
      <BarkFunction barkFunctionCategory="Distance DBH matrix">
        <MatrixDistanceDBH>
          <DistanceClassLowerLimit>0</DistanceClassLowerLimit>
          <DBHClassLowerLimit>0</DBHClassLowerLimit><DBHClassLowerLimit>200</DBHClassLowerLimit>
          <BarkDeduction distanceClassLowerLimit="0" dBHClassLowerLimit="0">6</BarkDeduction>
          <BarkDeduction distanceClassLowerLimit="0" dBHClassLowerLimit="200">9</BarkDeduction>
        </MatrixDistanceDBH>
        <BarkFunctionKey>12</BarkFunctionKey>
      </BarkFunction>
      <SpeciesGroupKey>7</SpeciesGroupKey>
    </SpeciesGroupDefinition>
    <ProductDefinition>
      <ProductKey>21</ProductKey>
      <ClassifiedProductDefinition>
        <ProductName>Sawlog pine</ProductName>
        <ProductInfo>info</ProductInfo>
        <ProductDestination><BusinessID>SAW-1</BusinessID></ProductDestination>
        <ProductGroupName>Sawlog</ProductGroupName>
        <DiameterDefinition>
          <DiameterClasses>
            <DiameterClass><DiameterClassLowerLimit>140</DiameterClassLowerLimit></DiameterClass>
            <DiameterClass><DiameterClassLowerLimit>200</DiameterClassLowerLimit></DiameterClass>
            <DiameterClassMAX>999</DiameterClassMAX>
          </DiameterClasses>
        </DiameterDefinition>
        <LengthDefinition>
          <LengthClass><LengthClassLowerLimit>340</LengthClassLowerLimit></LengthClass>
          <LengthClass><LengthClassLowerLimit>430</LengthClassLowerLimit></LengthClass>
          <LengthClassMAX>580</LengthClassMAX>
        </LengthDefinition>
        <PriceDefinition>
          <VolumeDiameterCategory volumeDiameterTopPosition="10">Top</VolumeDiameterCategory>
          <VolumeUnderBark>true</VolumeUnderBark>
        </PriceDefinition>
        <CuttingWindowDefinition><LowerLengthLimit>-10</LowerLengthLimit><UpperLengthLimit>20</UpperLengthLimit>
        </CuttingWindowDefinition>
        <PermittedGradesDefinition><PermittedGradeNumber>1</PermittedGradeNumber><PermittedGradeNumber>2</PermittedGradeNumber>
        </PermittedGradesDefinition>
        <ProductMatrixes>
          <ProductMatrixItem diameterClassLowerLimit="140" lengthClassLowerLimit="340">
            <Price>400</Price><Distribution>10</Distribution><BuckingCriteria>Not allowed</BuckingCriteria></ProductMatrixItem>
          <ProductMatrixItem diameterClassLowerLimit="140" lengthClassLowerLimit="430"><Price>450</Price></ProductMatrixItem>
          <ProductMatrixItem diameterClassLowerLimit="200" lengthClassLowerLimit="340"><Price>520</Price></ProductMatrixItem>
          <ProductMatrixItem diameterClassLowerLimit="200" lengthClassLowerLimit="430">
            <Price>600</Price><LogColorMarking><Color1>true</Color1></LogColorMarking></ProductMatrixItem>
        </ProductMatrixes>
        <ProductUserID>P1</ProductUserID>
        <SpeciesGroupKey>7</SpeciesGroupKey>
      </ClassifiedProductDefinition>
    </ProductDefinition>
    <ProductDefinition>
      <ProductKey>22</ProductKey>
      <UnclassifiedProductDefinition><ProductName>Fuel</ProductName><SpeciesGroupKey>7</SpeciesGroupKey>
      </UnclassifiedProductDefinition>
    </ProductDefinition>
  </Machine>
</HarvestedProduction>
)";

// Reads the fixture the way a consumer would, from the machine down to single cells, and joins the
// parts by their values. It reads just what the document contains, which makes the closing
// comparison with the loaded text possible. A new check added here must not touch an absent
// member.
TEST(V40SpeciesProductsDocument, WalkOfASpeciesGroupAndItsProducts)
{
    auto doc = Document::LoadFromString(kDefinitions);
    // The comparison uses the saved form of the loaded document and not the source string, because
    // saving may lay out the same content differently.
    const std::string loaded = doc->SaveToString();
    IXMLMachineHarvestedProductionType machine = BindHarvestedProduction(doc).Get_Machine().Get_Item(0);

    ASSERT_EQ(machine.Get_SpeciesGroupDefinition().Count(), 1);
    SG sg = machine.Get_SpeciesGroupDefinition().Get_Item(0);
    EXPECT_EQ(sg.Get_SpeciesGroupKey(), 7u);
    EXPECT_EQ(sg.Get_SpeciesGroupUserID(), "1");
    EXPECT_EQ(sg.Get_SpeciesGroupName(), "Tall");
    EXPECT_EQ(sg.Get_SpeciesGroupModificationDate().Text(), "2024-03-01T08:00:00");
    EXPECT_EQ(sg.Get_SpeciesGroupInfo().Text(), "Pinus sylvestris");
    EXPECT_EQ(sg.Get_SpeciesGroupVersion().Text(), "4");
    // DBHHeight is a view with an attribute, and its value is the element's own text. There is no
    // typed getter for that number, so the text is converted here.
    EXPECT_EQ(sg.Get_DBHHeight().Text().toInt(), 130);
    EXPECT_EQ(sg.Get_SpeciesGroupPresentationOrder(), 1u);
    EXPECT_EQ(sg.Get_ButtLogMAXStartHeight(), 60u);
    EXPECT_EQ(sg.Get_StemTypeDefinition().Get_Item(0).Get_StemTypeName(), "Normal");
    ASSERT_EQ(sg.Get_Grades().Get_Grade().Count(), 2);
    EXPECT_EQ(sg.Get_Grades().Get_Grade().Get_Item(1).Get_GradeName(), "Middle");
    EXPECT_EQ(sg.Get_Grades().Get_StartGrade(), 1u);
    EXPECT_EQ(sg.Get_SoundKnotFunction().Get_ConstantA(), 0.25);
    EXPECT_EQ(sg.Get_SoundKnotFunction().Get_GradeIncluded().Count(), 2);
    // Index 1 is the second included grade. Its value is also 2, so the item must not be mistaken
    // for its index.
    EXPECT_EQ(sg.Get_SoundKnotFunction().Get_GradeIncluded().Get_Item(1), 2u);
    IXMLButtEndProfileExtrapolationType x = sg.Get_ButtEndProfileExtrapolation();
    EXPECT_EQ(x.Get_ButtEndProfileExtrapolationMethod(), "Table");
    EXPECT_EQ(x.Get_ButtEndProfileExtrapolationTable().Get_Item(0).Get_DiameterClass(), 200u);
    EXPECT_EQ(x.Get_ButtEndProfileExtrapolationTable().Get_Item(0).Text(), "1.05");
    EXPECT_EQ(sg.Get_EstonianVolumeParameters().Get_ParameterA1(), 0.8);
    EXPECT_EQ(sg.Get_StemCodes().Get_Item(0).Get_StemCodeInfo(), "Rot");

    // Bark functions: item 0 gives the group's function, as the readers take it.
    ASSERT_EQ(sg.Get_BarkFunction().Count(), 2);
    // Get_Item(0) is the keyed view, so the category, the name and the key come from one object.
    // The coefficients are one level further down.
    IXMLBarkFunctionWithKeyType zacco = sg.Get_BarkFunction().Get_Item(0);
    EXPECT_EQ(zacco.Get_BarkFunctionCategory(), "Swedish Zacco");
    EXPECT_EQ(zacco.Get_BarkFunctionName(), "Zacco pine");
    EXPECT_EQ(zacco.Get_BarkFunctionKey(), 11u);
    EXPECT_EQ(zacco.Get_ConsolidatedFunction().Get_A0(), 1.5);
    EXPECT_EQ(zacco.Get_ConsolidatedFunction().Get_B0(), 0.02);
    // The second function has a matrix and no consolidated coefficients. Asking the first one for
    // a matrix would add an empty element and break the final comparison.
    IXMLMatrixDistanceDBHType matrix = sg.Get_BarkFunction().Get_Item(1).Get_MatrixDistanceDBH();
    EXPECT_EQ(matrix.Get_DistanceClassLowerLimit().Count(), 1);
    EXPECT_EQ(matrix.Get_DBHClassLowerLimit().Get_Item(1), 200u);
    ASSERT_EQ(matrix.Get_BarkDeduction().Count(), 2);
    // The deduction with DBH limit 200 corresponds to item 1 of the DBH limits above. The two are
    // related by value, and the view itself does not connect them.
    EXPECT_EQ(matrix.Get_BarkDeduction().Get_Item(1).Get_DBHClassLowerLimit(), 200u);
    EXPECT_EQ(matrix.Get_BarkDeduction().Get_Item(1).Text(), "9");

    // Products: the classified one with classes, window and matrix.
    ASSERT_EQ(machine.Get_ProductDefinition().Count(), 2);
    PD p = machine.Get_ProductDefinition().Get_Item(0);
    EXPECT_EQ(p.Get_ProductKey(), 21u);
    CPD c = p.Get_ClassifiedProductDefinition();
    EXPECT_EQ(c.Get_ProductUserID(), "P1");
    // The product refers to its species group by key. Both are 7 in the fixture, and finding the
    // group for a product is a matter of comparing these numbers.
    EXPECT_EQ(c.Get_SpeciesGroupKey(), sg.Get_SpeciesGroupKey());
    EXPECT_EQ(c.Get_ProductName(), "Sawlog pine");
    EXPECT_EQ(c.Get_ProductGroupName(), "Sawlog");
    EXPECT_EQ(c.Get_ProductInfo().Text(), "info");
    EXPECT_EQ(c.Get_ProductDestination().Get_Item(0).Get_BusinessID(), "SAW-1");

    // The positions in these two vectors become the row and column numbers of the price table
    // below, so they have to be filled in the order of the class lists.
    std::vector<std::uint32_t> diameters, lengths;
    IXMLDiameterClassTypeList dcs = c.Get_DiameterDefinition().Get_DiameterClasses().Get_DiameterClass();
    for (int i = 0; i < dcs.Count(); ++i)
        diameters.push_back(dcs.Get_Item(i).Get_DiameterClassLowerLimit());
    IXMLLengthClassTypeList lcs = c.Get_LengthDefinition().Get_LengthClass();
    for (int i = 0; i < lcs.Count(); ++i)
        lengths.push_back(lcs.Get_Item(i).Get_LengthClassLowerLimit());
    EXPECT_EQ(diameters, (std::vector<std::uint32_t>{140, 200}));
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{340, 430}));
    EXPECT_EQ(c.Get_DiameterDefinition().Get_DiameterClasses().Get_DiameterClassMAX(), 999u);
    // The maximum closes the last length class and is not an entry in the list, so the list has
    // two classes and not three.
    EXPECT_EQ(c.Get_LengthDefinition().Get_LengthClassMAX(), 580u);
    EXPECT_EQ(c.Get_PriceDefinition().Get_VolumeDiameterCategory().Text(), "Top");
    EXPECT_TRUE(c.Get_PriceDefinition().Get_VolumeUnderBark());
    EXPECT_EQ(c.Get_CuttingWindowDefinition().Get_LowerLengthLimit(), -10);
    EXPECT_EQ(c.Get_CuttingWindowDefinition().Get_UpperLengthLimit(), 20);
    EXPECT_EQ(c.Get_PermittedGradesDefinition().Get_PermittedGradeNumber().Get_Item(1), 2u);

    // The price matrix as rows of diameter class by columns of length class.
    IXMLProductMatrixType cells = c.Get_ProductMatrixes();
    ASSERT_EQ(cells.Count(), 4);
    // Set to zero first, so a combination without a cell would show up as 0 in the four checks
    // below.
    std::uint32_t price[2][2] = {};
    // Each cell carries its own limits, so its place follows from them and not from its index. The
    // cell with diameter 200 and length 340 finds row 1 and column 0 and stores 520.
    for (int i = 0; i < cells.Count(); ++i) {
        IXMLProductMatrixItemType cell = cells.Get_Item(i);
        // The distance from the beginning is the index of the match. If no class has this limit,
        // find returns the end and the distance equals the size of the vector, which is 2 here.
        const auto row = std::find(diameters.begin(), diameters.end(), cell.Get_DiameterClassLowerLimit()) - diameters.begin();
        const auto col = std::find(lengths.begin(), lengths.end(), cell.Get_LengthClassLowerLimit()) - lengths.begin();
        // Both checks must be fatal and come before the assignment. A cell whose limit belongs to
        // no class would otherwise write outside the 2 by 2 array.
        ASSERT_LT(row, 2);
        ASSERT_LT(col, 2);
        price[row][col] = cell.Get_Price();
    }
    EXPECT_EQ(price[0][0], 400u);
    EXPECT_EQ(price[0][1], 450u);
    EXPECT_EQ(price[1][0], 520u);
    EXPECT_EQ(price[1][1], 600u);
    EXPECT_EQ(cells.Get_Item(0).Get_Distribution(), 10u);
    // Just the first cell has a bucking criterion and a distribution, so these are read from item
    // 0 alone. The same holds for the colour marking, which exists in item 3.
    EXPECT_EQ(cells.Get_Item(0).Get_BuckingCriteria(), "Not allowed");
    EXPECT_TRUE(cells.Get_Item(3).Get_LogColorMarking().Get_Color1());

    PD fuel = machine.Get_ProductDefinition().Get_Item(1);
    EXPECT_EQ(fuel.Get_ProductKey(), 22u);
    // Asks with FindChild first and stops if the child is absent. Going straight to the getter
    // would create an empty one, and the mistake would be noticed just at the final comparison.
    ASSERT_TRUE(fuel.FindChild("UnclassifiedProductDefinition"));
    EXPECT_EQ(fuel.Get_UnclassifiedProductDefinition().Get_ProductName(), "Fuel");
    // The unclassified product has its own key member for the species group, since it does not
    // share a base with the classified one. The value points to the same group, 7.
    EXPECT_EQ(fuel.Get_UnclassifiedProductDefinition().Get_SpeciesGroupKey(), 7u);

    // Only present members were read: the document is as loaded.
    EXPECT_EQ(doc->SaveToString(), loaded);
}

} // namespace
