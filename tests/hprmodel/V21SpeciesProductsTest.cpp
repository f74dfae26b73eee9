// Species-group and product definition views of the 2.1 binding: their
// tables, the collection types, the signed members and the real files.
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace stemlyx::hpr::v21;
using stemlyx::ERunError;
using stemlyx::xml::Document;
using stemlyx::xml::MemberInfo;
using stemlyx::xml::TypeInfo;

namespace {

// Root element of a fixture bound as View.
template <class View> View Bind(std::string_view xml)
{
    // Nothing here holds on to the loaded document: callers get only the view and go on reading
    // and writing through it, so a view alone must be enough to keep its nodes usable. View is
    // named by the caller and is not checked against the root's tag, so a fixture has to start
    // with the element that View describes.
    return View(Document::LoadFromString(xml)->DocumentElement());
}

// A document holding one machine whose content is body.
IXMLMachineHarvestedProductionType Machine(const std::string& body)
{
    // body is pasted in as it stands, so it must be well-formed markup with its own escapes. Its
    // elements carry no namespace of their own and take the default one declared on the root,
    // which is why fixtures passed to Machine omit the xmlns that fixtures passed to Bind spell
    // out.
    const std::string xml = "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"2.1\">"
                            "<Machine>" + body + "</Machine></HarvestedProduction>";
    // Goes through the generated root binding rather than Bind, so these tests also cross the path
    // from the root to its machine list. Index 0 is the only machine the text above holds.
    return BindHarvestedProduction(Document::LoadFromString(xml)).Get_Machine().Get_Item(0);
}

// Runs f and hands back the kind of the ERunError it raises, so a test can compare the exact kind
// and not just that something was thrown. An exception of another type is not caught here and
// fails the running test through GoogleTest.
ERunError::Kind FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ERunError& e) {
        return e.kind();
    }
    // Reached only when f returned normally. ADD_FAILURE records the failure without leaving the
    // function, so a value must still be returned; Other differs from each kind the tests below
    // expect, and the caller's comparison therefore fails as well.
    ADD_FAILURE() << "no ERunError raised";
    return ERunError::Kind::Other;
}

// Reads a child's text through FindChild, which adds nothing. A generated getter would create a
// missing element and then read it as empty, hiding the fact that a setter had written nothing.
QString ChildText(const IXMLNode& parent, const char* child)
{
    IXMLNode n = parent.FindChild(child);
    // The marker keeps a missing element apart from one that exists with empty text. No fixture
    // here uses it as real content.
    return n ? n.Text() : QStringLiteral("<absent>");
}

// ---- tables --------------------------------------------------------------

struct Member {
    // How the member is stored: ATTR is an attribute of the element, ELEM a single child element
    // read as a plain value, CHILD a single child element returned as a view, LIST repeated child
    // elements returned as a list of views, and VLIST repeated child elements returned as a list
    // of plain values.
    const char* kind;
    // Name of the C++ getter as text. The table comparison never calls it; the behaviour behind
    // the name is covered by the fixture tests further down.
    const char* getter;
    // Name in the document, compared with its case. Most attributes here begin with a small
    // letter, but ButtEndProfileExtrapolationFunctionCategory begins with a capital, so the name
    // cannot be derived from the getter by one fixed rule.
    const char* xml;
    // For ATTR and ELEM one of Text, Cardinal, Integer and Boolean. For the other kinds it is the
    // view or list type without its IXML prefix: GradesType stands for IXMLGradesType, and
    // PositiveIntegerList for IXMLPositiveIntegerList.
    const char* type;
};

// One expected type with its rows. The table below fills this struct and Member by position, so a
// field added, removed or moved here changes the meaning of the entries without necessarily
// breaking the build, as nearly all fields are plain strings.
struct Type {
    // NODE for an ordinary element view, COLL for an element that is itself the collection of its
    // repeated children. A COLL may still have rows of its own, as the product matrix has for its
    // modificationRestricted attribute.
    const char* kind;
    const char* name;
    // IXMLNode for a type that extends no other view, the name of the extended view where there is
    // one, and the literal CollectionOf for COLL entries, whose item type stands in the next
    // field.
    const char* base;
    // View type of the items of a COLL, written with its IXML prefix, unlike the type field of a
    // Member row. Empty for a NODE.
    const char* item;
    // Tag of the repeated child element, which is also the tag a new item gets from Add or Insert.
    // Empty for a NODE.
    const char* tag;
    // Only the rows the type declares itself. IXMLSpeciesGroupDefinitionMachineType has 7 rows
    // here although its view also answers the 9 of its base; repeating inherited rows would make
    // the count comparison fail.
    std::vector<Member> members;
};

// The order of the types and of the rows within each is part of what is expected, because the
// comparison goes by index. A new type belongs at the place where the binding registers it, not at
// the end.
const std::vector<Type>& ExpectedTypes()
{
    // Built on the first call and then shared, so the reference handed out stays valid for the
    // rest of the run.
    static const std::vector<Type> types{
        // species groups
        {"NODE", "IXMLSpeciesGroupDefinitionType", "IXMLNode", "", "",
         {{"CHILD", "Get_SpeciesGroupModificationDate", "SpeciesGroupModificationDate", "ModificationDateType"},
          {"CHILD", "Get_SpeciesGroupUserID", "SpeciesGroupUserID", "UserIDType"},
          {"ELEM", "Get_SpeciesGroupName", "SpeciesGroupName", "Text"},
          {"ELEM", "Get_SpeciesGroupInfo", "SpeciesGroupInfo", "Text"},
          {"ELEM", "Get_SpeciesGroupVersion", "SpeciesGroupVersion", "Text"},
          {"CHILD", "Get_DBHHeight", "DBHHeight", "DBHHeightType"},
          {"LIST", "Get_StemTypeDefinition", "StemTypeDefinition", "StemTypeDefinitionType"},
          {"CHILD", "Get_LoggingOrganisation", "LoggingOrganisation", "LoggingOrganisationType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLDBHHeightType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"}}},
        {"NODE", "IXMLStemTypeDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemTypeCode", "StemTypeCode", "Text"},
          {"ELEM", "Get_StemTypeName", "StemTypeName", "Text"}}},
        {"NODE", "IXMLLoggingOrganisationType", "IXMLNode", "", "",
         {{"CHILD", "Get_ContactInformation", "ContactInformation", "ContactInformationType"},
          {"ELEM", "Get_District", "District", "Text"},
          {"ELEM", "Get_Team", "Team", "Text"}}},
        {"NODE", "IXMLSpeciesGroupDefinitionMachineType", "IXMLSpeciesGroupDefinitionType", "", "",
         {{"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "Cardinal"},
          {"CHILD", "Get_Grades", "Grades", "GradesType"},
          {"CHILD", "Get_BarkFunction", "BarkFunction", "BarkFunctionType"},
          {"CHILD", "Get_SoundKnotFunction", "SoundKnotFunction", "SoundKnotFunctionType"},
          {"CHILD", "Get_ButtEndProfileExtrapolation", "ButtEndProfileExtrapolation",
           "ButtEndProfileExtrapolationType"},
          {"CHILD", "Get_EstonianVolumeParameters", "EstonianVolumeParameters", "EstonianVolumeParametersType"},
          {"ELEM", "Get_SpeciesGroupPresentationOrder", "SpeciesGroupPresentationOrder", "Cardinal"}}},
        {"NODE", "IXMLGradesType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"ELEM", "Get_StartGrade", "StartGrade", "Cardinal"},
          {"ELEM", "Get_MTHStartGrade", "MTHStartGrade", "Cardinal"},
          {"LIST", "Get_Grade", "Grade", "GradeType"}}},
        {"NODE", "IXMLGradeType", "IXMLNode", "", "",
         {{"ELEM", "Get_GradeNumber", "GradeNumber", "Cardinal"},
          {"ELEM", "Get_GradeName", "GradeName", "Text"}}},
        {"NODE", "IXMLBarkFunctionType", "IXMLNode", "", "",
         {{"ATTR", "Get_BarkFunctionCategory", "barkFunctionCategory", "Text"},
          {"CHILD", "Get_SwedishZacco", "SwedishZacco", "SwedishZaccoType"},
          {"CHILD", "Get_German", "German", "GermanType"},
          {"CHILD", "Get_Silvanor2004ScotsPine", "Silvanor2004ScotsPine", "Silvanor2004ScotsPineType"}}},
        {"NODE", "IXMLSwedishZaccoType", "IXMLNode", "", "",
         {{"ELEM", "Get_ConstantA", "ConstantA", "Text"}, {"ELEM", "Get_FactorB", "FactorB", "Text"}}},
        {"COLL", "IXMLGermanType", "CollectionOf", "IXMLBarkDeductionType", "BarkDeduction", {}},
        {"NODE", "IXMLBarkDeductionType", "IXMLNode", "", "",
         {{"ATTR", "Get_LowerDiameterLimit", "lowerDiameterLimit", "Cardinal"}}},
        {"NODE", "IXMLSilvanor2004ScotsPineType", "IXMLNode", "", "",
         {{"ELEM", "Get_Latitude", "Latitude", "Text"}}},
        {"NODE", "IXMLSoundKnotFunctionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"ELEM", "Get_ConstantA", "ConstantA", "Text"},
          {"ELEM", "Get_FactorB", "FactorB", "Text"},
          {"ELEM", "Get_FactorC", "FactorC", "Text"},
          {"ELEM", "Get_ToleranceD", "ToleranceD", "Text"},
          {"ELEM", "Get_SoundKnotFunctionGrade", "SoundKnotFunctionGrade", "Cardinal"},
          {"VLIST", "Get_GradeIncluded", "GradeIncluded", "PositiveIntegerList"}}},
        {"NODE", "IXMLButtEndProfileExtrapolationType", "IXMLNode", "", "",
         {{"ATTR", "Get_ButtEndProfileExtrapolationMethod", "buttEndProfileExtrapolationMethod", "Text"},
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
          {"ELEM", "Get_ParameterValue", "ParameterValue", "Text"}}},
        {"NODE", "IXMLEstonianVolumeParametersType", "IXMLNode", "", "",
         {{"ELEM", "Get_ParameterA1", "ParameterA1", "Text"},
          {"ELEM", "Get_ParameterA2", "ParameterA2", "Text"},
          {"ELEM", "Get_ParameterA3", "ParameterA3", "Text"}}},
        // products
        {"NODE", "IXMLProductDefinitionMachineMachineHarvestedProductionType", "IXMLNode", "", "",
         {{"ELEM", "Get_ProductKey", "ProductKey", "Cardinal"},
          {"CHILD", "Get_ClassifiedProductDefinition", "ClassifiedProductDefinition",
           "ClassifiedProductDefinitionMachineHarvestedProductionType"},
          {"CHILD", "Get_UnclassifiedProductDefinition", "UnclassifiedProductDefinition",
           "UnclassifiedProductDefinitionMachineType"}}},
        {"NODE", "IXMLCommonProductDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_ProductName", "ProductName", "Text"},
          {"CHILD", "Get_ModificationDate", "ModificationDate", "ModificationDateType"},
          {"ELEM", "Get_ProductInfo", "ProductInfo", "Text"},
          {"ELEM", "Get_ProductVersion", "ProductVersion", "Text"},
          {"CHILD", "Get_ProductBuyer", "ProductBuyer", "ContactInformationType"},
          {"CHILD", "Get_LoggingOrganisation", "LoggingOrganisation", "LoggingOrganisationType"},
          {"LIST", "Get_ProductDestination", "ProductDestination", "ContactInformationType"},
          {"ELEM", "Get_ProductGroupName", "ProductGroupName", "Text"},
          {"ELEM", "Get_StemTypeCode", "StemTypeCode", "Text"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLCommonProductDefinitionMachineType", "IXMLCommonProductDefinitionType", "", "",
         {{"CHILD", "Get_ProductUserID", "ProductUserID", "UserIDType"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "Cardinal"}}},
        {"NODE", "IXMLClassifiedProductDefinitionMachineHarvestedProductionType",
         "IXMLCommonProductDefinitionMachineType", "", "",
         {{"ELEM", "Get_ProductCreationDate", "ProductCreationDate", "Text"},
          {"ELEM", "Get_ManualFreeBuck", "ManualFreeBuck", "Boolean"},
          {"ELEM", "Get_TopLogFreeBuck", "TopLogFreeBuck", "Boolean"},
          {"ELEM", "Get_ProductCondition", "ProductCondition", "Text"},
          {"CHILD", "Get_DiameterDefinition", "DiameterDefinition", "DiameterDefinitionType"},
          {"CHILD", "Get_LengthDefinition", "LengthDefinition", "LengthDefinitionType"},
          {"CHILD", "Get_CuttingWindowDefinition", "CuttingWindowDefinition", "CuttingWindowDefinitionType"},
          {"CHILD", "Get_PermittedGradesDefinition", "PermittedGradesDefinition", "PermittedGradesDefinitionType"},
          {"CHILD", "Get_PriceDefinition", "PriceDefinition", "PriceDefinitionType"},
          {"CHILD", "Get_LengthDistributionDefinition", "LengthDistributionDefinition",
           "LengthDistributionDefinitionType"},
          {"CHILD", "Get_LimitationDefinition", "LimitationDefinition", "LimitationDefinitionType"},
          {"CHILD", "Get_ProductMatrixes", "ProductMatrixes", "ProductMatrixType"},
          {"ELEM", "Get_LongLogButtHeight", "LongLogButtHeight", "Cardinal"},
          {"ELEM", "Get_ProductPresentationOrder", "ProductPresentationOrder", "Cardinal"}}},
        {"NODE", "IXMLDiameterDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"CHILD", "Get_DiameterClasses", "DiameterClasses", "DiameterClassesType"},
          {"ELEM", "Get_DiameterMINTop", "DiameterMINTop", "Cardinal"},
          {"ELEM", "Get_DiameterMAXButt", "DiameterMAXButt", "Cardinal"},
          {"ELEM", "Get_DiameterTopPosition", "DiameterTopPosition", "Cardinal"}}},
        {"NODE", "IXMLDiameterClassesType", "IXMLNode", "", "",
         {{"ATTR", "Get_DiameterClassCategory", "diameterClassCategory", "Text"},
          {"LIST", "Get_DiameterClass", "DiameterClass", "DiameterClassType"},
          {"ELEM", "Get_DiameterClassMAX", "DiameterClassMAX", "Cardinal"},
          {"ELEM", "Get_DiameterClassAdjustment", "DiameterClassAdjustment", "Text"},
          {"ELEM", "Get_DiameterUnderBark", "DiameterUnderBark", "Boolean"}}},
        {"NODE", "IXMLDiameterClassType", "IXMLNode", "", "",
         {{"ELEM", "Get_DiameterClassLowerLimit", "DiameterClassLowerLimit", "Cardinal"},
          {"ELEM", "Get_DiameterClassName", "DiameterClassName", "Text"}}},
        {"NODE", "IXMLLengthDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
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
        {"NODE", "IXMLCuttingWindowDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"ELEM", "Get_LowerLengthLimit", "LowerLengthLimit", "Integer"},
          {"ELEM", "Get_UpperLengthLimit", "UpperLengthLimit", "Integer"}}},
        {"NODE", "IXMLPermittedGradesDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"VLIST", "Get_PermittedGradeNumber", "PermittedGradeNumber", "PositiveIntegerList"},
          {"ELEM", "Get_GradeToleranceTop", "GradeToleranceTop", "Cardinal"},
          {"ELEM", "Get_GradeToleranceButt", "GradeToleranceButt", "Cardinal"}}},
        {"NODE", "IXMLPriceDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"ELEM", "Get_VolumeDiameterAdjustment", "VolumeDiameterAdjustment", "Text"},
          {"CHILD", "Get_VolumeDiameterCategory", "VolumeDiameterCategory", "VolumeDiameterCategoryBaseType"},
          {"ELEM", "Get_VolumeLengthCategory", "VolumeLengthCategory", "Text"},
          {"ELEM", "Get_VolumeUnderBark", "VolumeUnderBark", "Boolean"}}},
        {"NODE", "IXMLVolumeDiameterCategoryBaseType", "IXMLNode", "", "",
         {{"ATTR", "Get_VolumeDiameterTopPosition", "volumeDiameterTopPosition", "Cardinal"}}},
        {"NODE", "IXMLLengthDistributionDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"ELEM", "Get_DistributionAllowed", "DistributionAllowed", "Boolean"},
          {"ELEM", "Get_DistributionCategory", "DistributionCategory", "Text"},
          {"ELEM", "Get_MAXDeviation", "MAXDeviation", "Text"},
          {"ELEM", "Get_DistributionWithinProduct", "DistributionWithinProduct", "Boolean"}}},
        {"NODE", "IXMLLimitationDefinitionType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"},
          {"ELEM", "Get_LimitationCategory", "LimitationCategory", "Text"},
          {"ELEM", "Get_LimitationResult", "LimitationResult", "Text"}}},
        {"COLL", "IXMLProductMatrixType", "CollectionOf", "IXMLProductMatrixItemType", "ProductMatrixItem",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"}}},
        {"NODE", "IXMLProductMatrixItemType", "IXMLNode", "", "",
         {{"ATTR", "Get_DiameterClassLowerLimit", "diameterClassLowerLimit", "Cardinal"},
          {"ATTR", "Get_LengthClassLowerLimit", "lengthClassLowerLimit", "Cardinal"},
          {"ELEM", "Get_Price", "Price", "Integer"},
          {"ELEM", "Get_Distribution", "Distribution", "Cardinal"},
          {"ELEM", "Get_Limitation", "Limitation", "Cardinal"},
          {"ELEM", "Get_BuckingCriteria", "BuckingCriteria", "Text"},
          {"CHILD", "Get_LogColorMarking", "LogColorMarking", "LogColorMarkingType"}}},
        {"NODE", "IXMLLogColorMarkingType", "IXMLNode", "", "",
         {{"ELEM", "Get_Color1", "Color1", "Boolean"},
          {"ELEM", "Get_Color2", "Color2", "Boolean"},
          {"ELEM", "Get_Color3", "Color3", "Boolean"}}},
        {"NODE", "IXMLUnclassifiedProductDefinitionMachineType", "IXMLNode", "", "",
         {{"ELEM", "Get_ProductName", "ProductName", "Text"},
          {"CHILD", "Get_ModificationDate", "ModificationDate", "ModificationDateType"},
          {"ELEM", "Get_ProductInfo", "ProductInfo", "Text"},
          {"ELEM", "Get_ProductVersion", "ProductVersion", "Text"},
          {"ELEM", "Get_ProductGroupName", "ProductGroupName", "Text"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
    };
    return types;
}

// The registered types from the first species-group type through the last
// product type.
std::vector<TypeInfo> SpeciesAndProductTypes()
{
    // The registry covers more than these types, so the range is found by the names of its two
    // ends instead of by fixed positions, which would shift whenever a type is registered earlier
    // in the list.
    const auto& all = Types();
    // Index of the type with this name, or -1. The names are C strings, so one side is turned into
    // a std::string to compare the characters and not the pointers.
    auto named = [&](const char* name) {
        for (size_t i = 0; i < all.size(); ++i)
            if (std::string(all[i].name) == name)
                return static_cast<int>(i);
        return -1;
    };
    int first = named("IXMLSpeciesGroupDefinitionType");
    int last = named("IXMLUnclassifiedProductDefinitionMachineType");
    // A missing first type, a missing last type (-1 is below any valid first) and a reversed order
    // all give an empty list. Both callers assert on the size before they use the entries, so each
    // of these cases shows as a failure and not as a test that checked nothing.
    if (first < 0 || last < first)
        return {};
    // The end of an iterator range is exclusive, hence the + 1 that keeps the last type. A type
    // registered between the two ends is included too, even one the expected table does not know,
    // and then the sizes differ.
    return {all.begin() + first, all.begin() + last + 1};
}

// Compares the registered metadata with the hand-written table above, field by field. It finds a
// renamed, retyped, moved, added or dropped member even where no fixture below happens to read it.
TEST(V21SpeciesProductsTables, MatchTheDefinitionsTypeByTypeAndRowByRow)
{
    const auto actual = SpeciesAndProductTypes();
    const auto& expected = ExpectedTypes();
    // Fatal on purpose: the loop runs over expected and indexes actual with the same i, so unequal
    // sizes could read past the end.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Type& e = expected[i];
        const TypeInfo& a = actual[i];
        // Names the type in each failure message below, since the compared values alone, such as
        // two kinds, would not tell which entry is meant.
        SCOPED_TRACE(e.name);
        // These fields are C strings from two separate tables. EXPECT_STREQ compares their
        // characters, whereas EXPECT_EQ would compare addresses.
        EXPECT_STREQ(a.name, e.name);
        EXPECT_STREQ(a.kind, e.kind);
        EXPECT_STREQ(a.base, e.base);
        EXPECT_STREQ(a.itemType, e.item);
        EXPECT_STREQ(a.itemTag, e.tag);
        // Fatal for the same reason as the size check on the types: the inner loop uses k on both
        // member lists. It leaves the whole test, so the types after this one are not compared
        // until the count is right.
        ASSERT_EQ(a.members.size(), e.members.size());
        for (size_t k = 0; k < e.members.size(); ++k) {
            SCOPED_TRACE(e.members[k].getter);
            EXPECT_STREQ(a.members[k].kind, e.members[k].kind);
            EXPECT_STREQ(a.members[k].getter, e.members[k].getter);
            EXPECT_STREQ(a.members[k].xmlName, e.members[k].xml);
            EXPECT_STREQ(a.members[k].type, e.members[k].type);
        }
    }
}

// Pins down which members are signed. The rest of the whole numbers are Cardinal, where a negative
// text wraps to a large value, so a member given the wrong one of the two would misread some
// values without raising an error.
TEST(V21SpeciesProductsTables, IntegerOnlyForCuttingWindowLimitsAndMatrixPrice)
{
    const auto types = SpeciesAndProductTypes();
    // Stops with the plain cause when the range was not found, instead of a later message about a
    // set that lacks all its entries.
    ASSERT_FALSE(types.empty());
    std::set<std::string> integers;
    // The complete list of value types that ATTR and ELEM rows in this range may use. A new one
    // has to be added here deliberately.
    const std::set<std::string> valueTypes{"Text", "Cardinal", "Integer", "Boolean"};
    for (const TypeInfo& t : types)
        for (const MemberInfo& m : t.members) {
            const std::string kind = m.kind;
            // The type of these rows names a view or a list, not a value type, so it would never
            // be found in valueTypes.
            if (kind == "CHILD" || kind == "LIST" || kind == "VLIST")
                continue;
            EXPECT_TRUE(valueTypes.count(m.type)) << t.name << "::" << m.getter << " is " << m.type;
            // Gathered under type and getter together, because getter names recur across types:
            // Get_DiameterClassLowerLimit exists on both the diameter class and the matrix item.
            if (std::string(m.type) == "Integer")
                integers.insert(std::string(t.name) + "::" + m.getter);
        }
    // Equality of whole sets works in both directions: a member that stopped being Integer is
    // missing from the left side, and one that became Integer is surplus there.
    EXPECT_EQ(integers, (std::set<std::string>{"IXMLCuttingWindowDefinitionType::Get_LowerLengthLimit",
                                               "IXMLCuttingWindowDefinitionType::Get_UpperLengthLimit",
                                               "IXMLProductMatrixItemType::Get_Price"}));

    // The C++ side agrees with the data.
    static_assert(std::is_same_v<decltype(IXMLCuttingWindowDefinitionType().Get_LowerLengthLimit()), std::int32_t>);
    // decltype does not evaluate its operand, so no getter runs on the default-constructed view
    // and no element is needed. A wrong return type is found when the test is compiled, before
    // anything runs.
    static_assert(std::is_same_v<decltype(IXMLProductMatrixItemType().Get_Price()), std::int32_t>);
    // The neighbour in the same matrix item is the unsigned counterpart, so a change that made
    // both members alike would be caught here.
    static_assert(std::is_same_v<decltype(IXMLProductMatrixItemType().Get_Distribution()), std::uint32_t>);
    static_assert(std::is_same_v<decltype(IXMLGradesType().Get_ModificationRestricted()), bool>);
}

// The metadata names a base only as text. These checks tie that text to real C++ inheritance,
// which is what lets a derived view be passed where its base is expected.
TEST(V21SpeciesProductsTables, ClassesDeriveAsTheTypesExtendEachOther)
{
    static_assert(std::is_base_of_v<IXMLSpeciesGroupDefinitionType, IXMLSpeciesGroupDefinitionMachineType>);
    // Holds through the middle level: the classified type extends
    // IXMLCommonProductDefinitionMachineType, which in turn extends this one. std::is_base_of
    // accepts indirect bases, so the next assertion is needed to fix the direct step.
    static_assert(std::is_base_of_v<IXMLCommonProductDefinitionType,
                                    IXMLClassifiedProductDefinitionMachineHarvestedProductionType>);
    static_assert(std::is_base_of_v<IXMLCommonProductDefinitionMachineType,
                                    IXMLClassifiedProductDefinitionMachineHarvestedProductionType>);
    // The unclassified type declares ProductName, ModificationDate, ProductInfo, ProductVersion,
    // ProductGroupName and Extension itself, with the same names as the common type, but is not
    // derived from it. Code written against the common type therefore cannot take an unclassified
    // product.
    static_assert(!std::is_base_of_v<IXMLCommonProductDefinitionType, IXMLUnclassifiedProductDefinitionMachineType>);
    // A COLL entry is a real CollectionOf its item type, so Count, Get_Item, Add and Insert act
    // directly on the German element without a separate list object.
    static_assert(std::is_base_of_v<stemlyx::xml::CollectionOf<IXMLBarkDeductionType>, IXMLGermanType>);
    // Destinations are a list of the same contact view that the buyer uses as a single child.
    static_assert(std::is_same_v<decltype(IXMLCommonProductDefinitionType().Get_ProductDestination()),
                                 IXMLContactInformationTypeList>);
    // A VLIST getter returns a list whose items are numbers, not views with a text of their own.
    static_assert(std::is_same_v<decltype(IXMLSoundKnotFunctionType().Get_GradeIncluded()), IXMLPositiveIntegerList>);
    // The collection's named accessor takes an index and returns the typed item, as Get_Item does.
    static_assert(std::is_same_v<decltype(IXMLGermanType().Get_BarkDeduction(0)), IXMLBarkDeductionType>);
    // The TXML name is an alias for the very same type, not a derived or converted one, so the two
    // can be mixed freely in signatures.
    static_assert(std::is_same_v<TXMLGradeTypeList, IXMLGradeTypeList>);

    // A classified definition reaches members of all three levels.
    auto c = Bind<IXMLClassifiedProductDefinitionMachineHarvestedProductionType>(
        "<ClassifiedProductDefinition xmlns=\"urn:silvanor:stanford2010\">"
        "<ProductName>SAG</ProductName><ProductGroupName>TIMMER</ProductGroupName>"
        "<StemTypeCode>11</StemTypeCode><ProductUserID agency=\"Other\">p-1</ProductUserID>"
        "<SpeciesGroupKey>256</SpeciesGroupKey><ManualFreeBuck>true</ManualFreeBuck>"
        "<ProductCondition>Buck always</ProductCondition><LongLogButtHeight>0</LongLogButtHeight>"
        "<ProductPresentationOrder>4</ProductPresentationOrder></ClassifiedProductDefinition>");
    // The first three values come from members of the topmost type, the user ID and species key
    // from the middle one, and the rest from the classified type itself.
    EXPECT_EQ(c.Get_ProductName(), "SAG");
    EXPECT_EQ(c.Get_ProductGroupName(), "TIMMER");
    EXPECT_EQ(c.Get_StemTypeCode(), "11");
    // The user ID is an element with both a text and an attribute, so its getter returns a view:
    // Text() gives the content and Get_Agency() the attribute.
    EXPECT_EQ(c.Get_ProductUserID().Text(), "p-1");
    EXPECT_EQ(c.Get_ProductUserID().Get_Agency(), "Other");
    EXPECT_EQ(c.Get_SpeciesGroupKey(), 256u);
    EXPECT_TRUE(c.Get_ManualFreeBuck());
    EXPECT_EQ(c.Get_ProductCondition(), "Buck always");
    // A written 0 is a proper value. It differs from an absent or empty element, on which a
    // Cardinal getter raises an error instead of returning 0.
    EXPECT_EQ(c.Get_LongLogButtHeight(), 0u);
    EXPECT_EQ(c.Get_ProductPresentationOrder(), 4u);
}

// ---- species groups ------------------------------------------------------

TEST(V21SpeciesGroup, MachineTypeAnswersOwnAndInheritedMembers)
{
    // Uses values that differ from member to member, such as key 340, start grade 2, MTH start
    // grade 7 and order 5, so a getter bound to a neighbouring element gives a visibly wrong
    // result.
    auto m = Machine("<SpeciesGroupDefinition>"
                     "<SpeciesGroupModificationDate modificationAuthor=\"op\">2020-03-20T09:52:03</SpeciesGroupModificationDate>"
                     "<SpeciesGroupUserID agency=\"Other\">Furu#1</SpeciesGroupUserID>"
                     "<SpeciesGroupName>Furu</SpeciesGroupName><SpeciesGroupInfo>1</SpeciesGroupInfo>"
                     "<SpeciesGroupVersion>v7</SpeciesGroupVersion>"
                     "<DBHHeight modificationRestricted=\"true\">130</DBHHeight>"
                     "<StemTypeDefinition><StemTypeCode>0</StemTypeCode><StemTypeName>stam1</StemTypeName></StemTypeDefinition>"
                     "<StemTypeDefinition><StemTypeCode>1</StemTypeCode><StemTypeName/></StemTypeDefinition>"
                     "<LoggingOrganisation><ContactInformation><FirstName>Ann</FirstName></ContactInformation>"
                     "<District>North</District><Team>T4</Team></LoggingOrganisation>"
                     "<SpeciesGroupKey>340</SpeciesGroupKey>"
                     "<Grades modificationRestricted=\"false\"><StartGrade>2</StartGrade><MTHStartGrade>7</MTHStartGrade>"
                     "<Grade><GradeNumber>1</GradeNumber><GradeName>Kv1</GradeName></Grade>"
                     "<Grade><GradeNumber>2</GradeNumber><GradeName>Kv2</GradeName></Grade></Grades>"
                     "<EstonianVolumeParameters><ParameterA1>0.1</ParameterA1><ParameterA2>0.2</ParameterA2>"
                     "<ParameterA3>0.3</ParameterA3></EstonianVolumeParameters>"
                     "<SpeciesGroupPresentationOrder>5</SpeciesGroupPresentationOrder>"
                     "</SpeciesGroupDefinition>");
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(m.Get_SpeciesGroupDefinition().Count(), 1);
    IXMLSpeciesGroupDefinitionMachineType sg = m.Get_SpeciesGroupDefinition()[0];

    EXPECT_EQ(sg.Get_SpeciesGroupKey(), 340u);
    EXPECT_EQ(sg.Get_SpeciesGroupPresentationOrder(), 5u);

    // Reads through a const reference to the base type. This shows that the inherited members work
    // on a machine-level group without a cast, and that the getters can be called on a const view.
    const IXMLSpeciesGroupDefinitionType& base = sg;
    EXPECT_EQ(base.Get_SpeciesGroupName(), "Furu");
    EXPECT_EQ(base.Get_SpeciesGroupInfo(), "1");
    EXPECT_EQ(base.Get_SpeciesGroupVersion(), "v7");
    EXPECT_EQ(base.Get_SpeciesGroupModificationDate().Text(), "2020-03-20T09:52:03");
    EXPECT_EQ(base.Get_SpeciesGroupModificationDate().Get_ModificationAuthor(), "op");
    EXPECT_EQ(base.Get_SpeciesGroupUserID().Text(), "Furu#1");
    EXPECT_EQ(base.Get_SpeciesGroupUserID().Get_Agency(), "Other");
    EXPECT_EQ(base.Get_DBHHeight().Text(), "130");
    EXPECT_TRUE(base.Get_DBHHeight().Get_ModificationRestricted());
    // The two definitions are separate siblings of the other members, not wrapped in a container
    // element, and the list collects them by their tag.
    ASSERT_EQ(base.Get_StemTypeDefinition().Count(), 2);
    EXPECT_EQ(base.Get_StemTypeDefinition()[0].Get_StemTypeName(), "stam1");
    EXPECT_EQ(base.Get_StemTypeDefinition()[1].Get_StemTypeCode(), "1");
    // The fixture has an empty StemTypeName element here. It reads as an empty text, the same
    // result as an absent one, so this getter alone cannot tell the two apart.
    EXPECT_EQ(base.Get_StemTypeDefinition()[1].Get_StemTypeName(), "");
    EXPECT_EQ(base.Get_LoggingOrganisation().Get_District(), "North");
    EXPECT_EQ(base.Get_LoggingOrganisation().Get_Team(), "T4");
    EXPECT_EQ(base.Get_LoggingOrganisation().Get_ContactInformation().Get_FirstName(), "Ann");

    auto grades = sg.Get_Grades();
    // The attribute is present with the text false. An absent attribute would raise an error
    // rather than read as false.
    EXPECT_FALSE(grades.Get_ModificationRestricted());
    EXPECT_EQ(grades.Get_StartGrade(), 2u);
    EXPECT_EQ(grades.Get_MTHStartGrade(), 7u);
    ASSERT_EQ(grades.Get_Grade().Count(), 2);
    // Index 1 is the second Grade in document order. The index and the grade number are unrelated:
    // number 2 stands at index 1.
    EXPECT_EQ(grades.Get_Grade()[1].Get_GradeNumber(), 2u);
    EXPECT_EQ(grades.Get_Grade()[1].Get_GradeName(), "Kv2");

    auto est = sg.Get_EstonianVolumeParameters();
    // Decimal values are Text members and come back exactly as written, so there is no rounding
    // and no dependence on a locale's decimal sign. A caller that needs a number has to convert
    // it.
    EXPECT_EQ(est.Get_ParameterA1(), "0.1");
    EXPECT_EQ(est.Get_ParameterA2(), "0.2");
    EXPECT_EQ(est.Get_ParameterA3(), "0.3");

    // Setters write the element texts.
    sg.Set_SpeciesGroupKey(3000000000u);
    // A setter inherited from the base type, called on the derived view; it replaces the text of
    // the element that is already there.
    sg.Set_SpeciesGroupName("Tall");
    // grades was fetched before the setters ran and is still usable: a view refers to the element
    // in the document, so writing through it changes the document itself.
    grades.Set_ModificationRestricted(true);
    // 3000000000 lies above the largest signed 32-bit value, 2147483647. A conversion by way of a
    // signed integer would write -1294967296 here.
    EXPECT_EQ(ChildText(sg, "SpeciesGroupKey"), "3000000000");
    EXPECT_EQ(ChildText(sg, "SpeciesGroupName"), "Tall");
    EXPECT_EQ(grades.GetAttribute("modificationRestricted").toString(), "true");
}

// Getters for single members are not pure reads: they put a missing element into the document.
// Code that only wants to know whether something is there must ask FindChild.
TEST(V21SpeciesGroup, AbsentMembersAreAddedAndNumbersThenFail)
{
    // Text members read empty, numbers and flags fail on the empty element.
    auto sg = Machine("<SpeciesGroupDefinition/>").Get_SpeciesGroupDefinition()[0];
    EXPECT_EQ(sg.Get_SpeciesGroupName(), "");
    // The getter on the line before created this element; the fixture's SpeciesGroupDefinition was
    // empty.
    EXPECT_TRUE(sg.FindChild("SpeciesGroupName"));
    EXPECT_EQ(FailureOf([&] { sg.Get_SpeciesGroupKey(); }), ERunError::Kind::VariantConvert);
    // The element was added before its empty text failed to convert, and it stays after the error.
    // A failed read therefore still leaves the document changed.
    EXPECT_TRUE(sg.FindChild("SpeciesGroupKey"));
    // Get_Grades first adds an empty Grades element without complaint. The error comes from the
    // attribute that the new element lacks.
    EXPECT_EQ(FailureOf([&] { sg.Get_Grades().Get_ModificationRestricted(); }), ERunError::Kind::VariantConvert);
    // A list of repeated elements behaves differently from a single member: asking for it and
    // counting it gives 0 and raises nothing.
    EXPECT_EQ(sg.Get_Grades().Get_Grade().Count(), 0);
    // With no items even index 0 is out of range. The list raises ListIndex and does not create an
    // item to satisfy the request.
    EXPECT_EQ(FailureOf([&] { sg.Get_Grades().Get_Grade().Get_Item(0); }), ERunError::Kind::ListIndex);
}

// Covers an element that is its own collection: reading by index, appending at the end and
// inserting at the front, each checked against both the item order and the document's child order.
TEST(V21SpeciesGroup, GermanBarkFunctionCollectsItsDeductions)
{
    // The deduction is the text of each BarkDeduction, and the diameter limit is its attribute.
    auto bark = Bind<IXMLBarkFunctionType>(
        "<BarkFunction xmlns=\"urn:silvanor:stanford2010\" barkFunctionCategory=\"German\"><German>"
        "<BarkDeduction lowerDiameterLimit=\"0\">3</BarkDeduction>"
        "<BarkDeduction lowerDiameterLimit=\"200\">4</BarkDeduction>"
        "<BarkDeduction lowerDiameterLimit=\"400\">5.5</BarkDeduction>"
        "</German></BarkFunction>");
    EXPECT_EQ(bark.Get_BarkFunctionCategory(), "German");
    IXMLGermanType german = bark.Get_German();
    ASSERT_EQ(german.Count(), 3);
    // The value column is text because the deduction is read with Text(), where 5.5 keeps its
    // decimals; the limit is a Cardinal and is compared as a number.
    const struct {
        std::uint32_t limit;
        const char* value;
    } rows[] = {{0, "3"}, {200, "4"}, {400, "5.5"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(german.Get_BarkDeduction(i).Get_LowerDiameterLimit(), rows[i].limit) << i;
        EXPECT_EQ(german.Get_BarkDeduction(i).Text(), rows[i].value) << i;
        // The named accessor and the generic one are called separately and must give equal nodes,
        // so it does not matter which of them a caller uses.
        EXPECT_EQ(german.Get_BarkDeduction(i), german.Get_Item(i)) << i;
    }

    // Add puts the new item into the document at once and returns it empty. Its limit and its text
    // are set afterwards through the returned view.
    IXMLBarkDeductionType added = german.Add();
    added.Set_LowerDiameterLimit(600);
    added.SetText("7");
    // The same german view now counts 4, so the collection follows the document and is not a
    // snapshot from the time it was fetched.
    ASSERT_EQ(german.Count(), 4);
    EXPECT_EQ(german.ChildNodes().Last(), added);
    EXPECT_EQ(german.Get_BarkDeduction(3).Get_LowerDiameterLimit(), 600u);
    EXPECT_EQ(german.Get_BarkDeduction(3).Text(), "7");

    // Inserting before index 0 moves each existing item up by one. The limits were 0, 200, 400,
    // 600 and become 1, 0, 200, 400, 600.
    IXMLBarkDeductionType first = german.Insert(0);
    // The limit 1 occurs nowhere else in the fixture, so the checks below can tell the inserted
    // item from the former first one, whose limit is 0.
    first.Set_LowerDiameterLimit(1);
    ASSERT_EQ(german.Count(), 5);
    EXPECT_EQ(german.ChildNodes().First(), first);
    EXPECT_EQ(german.Get_BarkDeduction(0).Get_LowerDiameterLimit(), 1u);
    EXPECT_EQ(german.Get_BarkDeduction(1).Get_LowerDiameterLimit(), 0u);
    // The item appended earlier at index 3 is now at index 4. An index kept from before an
    // insertion points to a different item afterwards.
    EXPECT_EQ(german.Get_BarkDeduction(4).Get_LowerDiameterLimit(), 600u);
    // With 5 items the valid indexes are 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(FailureOf([&] { german.Get_BarkDeduction(5); }), ERunError::Kind::ListIndex);
}

// Only one form of bark function is in the fixture. Asking for another one adds it, so choosing
// the form by trying the getters would leave the document with several forms at once.
TEST(V21SpeciesGroup, AbsentBarkFormIsAddedEmpty)
{
    auto bark = Bind<IXMLBarkFunctionType>(
        "<BarkFunction xmlns=\"urn:silvanor:stanford2010\" barkFunctionCategory=\"Swedish Zacco\">"
        "<SwedishZacco><ConstantA>3.52</ConstantA><FactorB>0.0289</FactorB></SwedishZacco></BarkFunction>");
    EXPECT_EQ(bark.Get_SwedishZacco().Get_ConstantA(), "3.52");
    EXPECT_EQ(bark.Get_SwedishZacco().Get_FactorB(), "0.0289");
    // Must come before the getter below, which adds the element. In the other order this check
    // could not hold.
    EXPECT_FALSE(bark.FindChild("German"));
    // A child that is a collection is added just like a plain one. It comes back with no items,
    // and Count does not create any.
    EXPECT_EQ(bark.Get_German().Count(), 0);
    EXPECT_TRUE(bark.FindChild("German"));
    EXPECT_FALSE(bark.FindChild("Silvanor2004ScotsPine"));
    EXPECT_EQ(bark.Get_Silvanor2004ScotsPine().Get_Latitude(), "");
    // The three are SwedishZacco from the fixture and the two forms added by the getters. Latitude
    // was added as well, but below its own form, and reading SwedishZacco twice added no second
    // copy.
    EXPECT_EQ(bark.ChildNodes().Count(), 3);
}

// The fixture holds both the function and the table, although its method attribute names only the
// function. The binding returns whichever one is asked for and leaves the choice by method to the
// caller.
TEST(V21SpeciesGroup, ButtEndExtrapolationByFunctionOrTable)
{
    auto be = Bind<IXMLButtEndProfileExtrapolationType>(
        "<ButtEndProfileExtrapolation xmlns=\"urn:silvanor:stanford2010\""
        " buttEndProfileExtrapolationMethod=\"ExtrapolationFunction\">"
        "<ReferenceHeight>130</ReferenceHeight>"
        "<ButtEndProfileExtrapolationFunction ButtEndProfileExtrapolationFunctionCategory=\"Poikela 2007\">"
        "<Parameter><ParameterName>a00</ParameterName><ParameterValue>5.5</ParameterValue></Parameter>"
        "<Parameter><ParameterName>a01</ParameterName><ParameterValue>0.25</ParameterValue></Parameter>"
        "</ButtEndProfileExtrapolationFunction>"
        "<ButtEndProfileExtrapolationTable>"
        "<ExtrapolationCoefficient diameterClass=\"2\" distanceClass=\"5\">0.93</ExtrapolationCoefficient>"
        "</ButtEndProfileExtrapolationTable></ButtEndProfileExtrapolation>");
    EXPECT_EQ(be.Get_ButtEndProfileExtrapolationMethod(), "ExtrapolationFunction");
    EXPECT_EQ(be.Get_ReferenceHeight(), 130u);

    IXMLButtEndProfileExtrapolationFunctionType fn = be.Get_ButtEndProfileExtrapolationFunction();
    // This attribute's name begins with a capital, unlike the others in these tests, so a lookup
    // that lowered the first letter would miss it.
    EXPECT_EQ(fn.Get_ButtEndProfileExtrapolationFunctionCategory(), "Poikela 2007");
    // The category is an attribute: reading it adds no element.
    EXPECT_FALSE(fn.FindChild("ButtEndProfileExtrapolationFunctionCategory"));
    // A collection counts its Parameter children; the category attribute read above is not among
    // them.
    ASSERT_EQ(fn.Count(), 2);
    EXPECT_EQ(fn.Get_Parameter(0).Get_ParameterName(), "a00");
    EXPECT_EQ(fn.Get_Parameter(1).Get_ParameterName(), "a01");
    EXPECT_EQ(fn.Get_Parameter(1).Get_ParameterValue(), "0.25");
    fn.Set_ButtEndProfileExtrapolationFunctionCategory("Other");
    // Read back through the raw attribute access and not the typed getter, so that a getter and a
    // setter sharing the same wrong name could not hide the mistake.
    EXPECT_EQ(fn.GetAttribute("ButtEndProfileExtrapolationFunctionCategory").toString(), "Other");
    // The returned item is already attached below the collection's own element, so the caller has
    // nothing further to insert.
    EXPECT_EQ(fn.Add().ParentNode(), fn);
    EXPECT_EQ(fn.Count(), 3);

    IXMLButtEndProfileExtrapolationTableType table = be.Get_ButtEndProfileExtrapolationTable();
    ASSERT_EQ(table.Count(), 1);
    IXMLExtrapolationCoefficientType cell = table.Get_ExtrapolationCoefficient(0);
    EXPECT_EQ(cell.Get_DiameterClass(), 2u);
    EXPECT_EQ(cell.Get_DistanceClass(), 5u);
    // The coefficient is the element's own text, while the two classes that address it are
    // attributes.
    EXPECT_EQ(cell.Text(), "0.93");
    // The distance class was 5 in the fixture, so the 6 checked next can only come from this
    // write.
    cell.Set_DistanceClass(6);
    EXPECT_EQ(cell.GetAttribute("distanceClass").toString(), "6");
}

// Covers a member made of repeated numbers. Its elements stand directly beside the other members,
// without a wrapping element around them.
TEST(V21SpeciesGroup, SoundKnotFunctionAndItsIncludedGrades)
{
    auto sk = Bind<IXMLSoundKnotFunctionType>(
        "<SoundKnotFunction xmlns=\"urn:silvanor:stanford2010\" modificationRestricted=\"false\">"
        "<ConstantA>1.5</ConstantA><FactorB>0.2</FactorB><FactorC>-0.1</FactorC><ToleranceD>4</ToleranceD>"
        "<SoundKnotFunctionGrade>1</SoundKnotFunctionGrade>"
        "<GradeIncluded>1</GradeIncluded><GradeIncluded>3</GradeIncluded></SoundKnotFunction>");
    EXPECT_FALSE(sk.Get_ModificationRestricted());
    EXPECT_EQ(sk.Get_ConstantA(), "1.5");
    // A negative factor needs no signed type here, because the member is Text and keeps its minus
    // sign.
    EXPECT_EQ(sk.Get_FactorC(), "-0.1");
    EXPECT_EQ(sk.Get_ToleranceD(), "4");
    EXPECT_EQ(sk.Get_SoundKnotFunctionGrade(), 1u);
    IXMLPositiveIntegerList grades = sk.Get_GradeIncluded();
    ASSERT_EQ(grades.Count(), 2);
    // Get_Item on this list returns the number itself. With a list of views the caller would get
    // an element and read its value from that.
    EXPECT_EQ(grades.Get_Item(0), 1u);
    EXPECT_EQ(grades.Get_Item(1), 3u);
    // Add takes the value, unlike Add on a collection of views, which takes none and returns an
    // empty item. The returned node is the new element.
    IXMLNode added = grades.Add(4);
    EXPECT_EQ(added.NodeName(), "GradeIncluded");
    // The new element comes after the two existing ones, which already stood last in the fixture.
    EXPECT_EQ(sk.ChildNodes().Last(), added);
    EXPECT_EQ(grades.Get_Item(2), 4u);
}

// One view type serves both parents. The two organisations carry different districts, A and B, so
// a lookup that ended below the wrong parent would show.
TEST(V21SpeciesGroup, LoggingOrganisationViewServesSpeciesGroupsAndProducts)
{
    auto m = Machine("<SpeciesGroupDefinition><LoggingOrganisation><District>A</District>"
                     "</LoggingOrganisation></SpeciesGroupDefinition>"
                     "<ProductDefinition><ClassifiedProductDefinition><LoggingOrganisation>"
                     "<ContactInformation><BusinessName>Skog AB</BusinessName></ContactInformation>"
                     "<District>B</District><Team>7</Team></LoggingOrganisation>"
                     "</ClassifiedProductDefinition></ProductDefinition>");
    IXMLLoggingOrganisationType fromSpecies = m.Get_SpeciesGroupDefinition()[0].Get_LoggingOrganisation();
    IXMLLoggingOrganisationType fromProduct =
        m.Get_ProductDefinition()[0].Get_ClassifiedProductDefinition().Get_LoggingOrganisation();
    EXPECT_EQ(fromSpecies.Get_District(), "A");
    EXPECT_EQ(fromProduct.Get_District(), "B");
    // Only the product's organisation has a team in the fixture. Reading it on the other one would
    // add an empty Team element there.
    EXPECT_EQ(fromProduct.Get_Team(), "7");
    EXPECT_EQ(fromProduct.Get_ContactInformation().Get_BusinessName(), "Skog AB");
}

// ---- products ------------------------------------------------------------

TEST(V21Product, UnclassifiedDefinitionAndTheAddedClassifiedAlternative)
{
    // The fixture holds just one of the two alternative definitions, as an unclassified product
    // does, so the test can watch what asking for the other one does.
    auto pd = Machine("<ProductDefinition><ProductKey>17</ProductKey><UnclassifiedProductDefinition>"
                      "<ProductName>Unclassified</ProductName>"
                      "<ModificationDate>2021-02-11T06:27:00</ModificationDate>"
                      "<ProductInfo>i</ProductInfo><ProductVersion>v</ProductVersion>"
                      "<ProductGroupName>Other</ProductGroupName></UnclassifiedProductDefinition>"
                      "</ProductDefinition>")
                  .Get_ProductDefinition()[0];
    EXPECT_EQ(pd.Get_ProductKey(), 17u);
    IXMLUnclassifiedProductDefinitionMachineType u = pd.Get_UnclassifiedProductDefinition();
    EXPECT_EQ(u.Get_ProductName(), "Unclassified");
    EXPECT_EQ(u.Get_ModificationDate().Text(), "2021-02-11T06:27:00");
    EXPECT_EQ(u.Get_ProductInfo(), "i");
    EXPECT_EQ(u.Get_ProductVersion(), "v");
    EXPECT_EQ(u.Get_ProductGroupName(), "Other");

    // Asked before the getter below, since that call creates the element. This check is also the
    // way to find out which kind a product is, and the walk over the real files relies on it.
    EXPECT_FALSE(pd.FindChild("ClassifiedProductDefinition"));
    auto c = pd.Get_ClassifiedProductDefinition();
    EXPECT_TRUE(pd.FindChild("ClassifiedProductDefinition"));
    // The added element goes to the end, after UnclassifiedProductDefinition. The product now
    // holds both alternatives, and a later FindChild would take it for a classified one.
    EXPECT_EQ(pd.ChildNodes().Last(), c);
    // Text members of the newly added definition read as empty, whereas a number such as its
    // species key would raise an error.
    EXPECT_EQ(c.Get_ProductName(), "");
    EXPECT_EQ(c.Get_ProductGroupName(), "");
    EXPECT_EQ(c.Get_ProductCondition(), "");
    EXPECT_EQ(c.Get_ProductDestination().Count(), 0);
}

TEST(V21Product, CuttingWindowLimitsAndMatrixPriceAreSigned)
{
    // Covers a small negative value, zero and both ends of the signed 32-bit range. The lowest
    // value is written as -2147483647 - 1 because 2147483648 does not fit an int, and the minus
    // sign is applied only after the literal has been given its type.
    const struct {
        const char* text;
        std::int32_t value;
    } rows[] = {{"-20", -20}, {"0", 0}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // A std::string is needed for the concatenations below, as two C strings cannot be joined
        // with +.
        const std::string t = r.text;
        auto cw = Bind<IXMLCuttingWindowDefinitionType>(
            "<CuttingWindowDefinition xmlns=\"urn:silvanor:stanford2010\"><LowerLengthLimit>" + t +
            "</LowerLengthLimit><UpperLengthLimit>" + t + "</UpperLengthLimit></CuttingWindowDefinition>");
        // The same text is placed in both limits and in the price, so all three Integer members
        // are tried with each row.
        EXPECT_EQ(cw.Get_LowerLengthLimit(), r.value);
        EXPECT_EQ(cw.Get_UpperLengthLimit(), r.value);
        auto item = Bind<IXMLProductMatrixItemType>("<ProductMatrixItem xmlns=\"urn:silvanor:stanford2010\"><Price>" +
                                                    t + "</Price></ProductMatrixItem>");
        EXPECT_EQ(item.Get_Price(), r.value);
    }

    // Out of the signed range: overflow, where a Cardinal neighbour wraps.
    auto item = Bind<IXMLProductMatrixItemType>(
        "<ProductMatrixItem xmlns=\"urn:silvanor:stanford2010\"><Price>2147483648</Price>"
        "<Distribution>-1</Distribution></ProductMatrixItem>");
    // 2147483648 is one above the largest signed value. It raises VariantOverflow, a different
    // kind from the VariantConvert given for text that is not a number.
    EXPECT_EQ(FailureOf([&] { item.Get_Price(); }), ERunError::Kind::VariantOverflow);
    // -1 becomes 4294967295, which is 2 to the power 32 minus 1. A negative number in a Cardinal
    // member therefore passes without an error, and a caller sees only an implausibly large value.
    EXPECT_EQ(item.Get_Distribution(), 4294967295u);

    auto cw = Bind<IXMLCuttingWindowDefinitionType>(
        "<CuttingWindowDefinition xmlns=\"urn:silvanor:stanford2010\" modificationRestricted=\"true\"/>");
    EXPECT_TRUE(cw.Get_ModificationRestricted());
    // The fixture has no limit elements at all, so the setters have to create them before they
    // write. ChildText below would give its marker if they did not.
    cw.Set_LowerLengthLimit(-20);
    cw.Set_UpperLengthLimit(35);
    // Replaces the text that could not be read above. A value that fails to convert does not keep
    // the member from being written.
    item.Set_Price(-150);
    EXPECT_EQ(ChildText(cw, "LowerLengthLimit"), "-20");
    EXPECT_EQ(ChildText(cw, "UpperLengthLimit"), "35");
    EXPECT_EQ(ChildText(item, "Price"), "-150");
    EXPECT_EQ(item.Get_Price(), -150);
}

// Several elements here share the beginning of their names: DiameterClass beside DiameterClassMAX
// and DiameterClassAdjustment, LengthClass beside LengthClassMAX and LengthClassAdjustment. The
// list counts show that tags are matched as a whole.
TEST(V21Product, DiameterAndLengthClassesWithTheirUpperLimits)
{
    auto c = Bind<IXMLClassifiedProductDefinitionMachineHarvestedProductionType>(
        "<ClassifiedProductDefinition xmlns=\"urn:silvanor:stanford2010\">"
        "<DiameterDefinition modificationRestricted=\"false\"><DiameterClasses diameterClassCategory=\"Top\">"
        "<DiameterClass><DiameterClassLowerLimit>120</DiameterClassLowerLimit><DiameterClassName>12</DiameterClassName></DiameterClass>"
        "<DiameterClass><DiameterClassLowerLimit>140</DiameterClassLowerLimit></DiameterClass>"
        "<DiameterClass><DiameterClassLowerLimit>160</DiameterClassLowerLimit></DiameterClass>"
        "<DiameterClass><DiameterClassLowerLimit>200</DiameterClassLowerLimit></DiameterClass>"
        "<DiameterClassMAX>550</DiameterClassMAX><DiameterClassAdjustment>DiameterClassAdjustment1</DiameterClassAdjustment>"
        "<DiameterUnderBark>true</DiameterUnderBark></DiameterClasses>"
        "<DiameterMINTop>125</DiameterMINTop><DiameterMAXButt>899</DiameterMAXButt>"
        "<DiameterTopPosition>10</DiameterTopPosition></DiameterDefinition>"
        "<LengthDefinition modificationRestricted=\"true\"><LengthClassAdjustment>LengthClassAdjustment1</LengthClassAdjustment>"
        "<LengthClass><LengthClassLowerLimit>370</LengthClassLowerLimit><LengthClassMargin>5</LengthClassMargin>"
        "<LongTimberDefinition><LongLogButtMIN>10</LongLogButtMIN><LongLogButtMAX>20</LongLogButtMAX></LongTimberDefinition></LengthClass>"
        "<LengthClass><LengthClassLowerLimit>400</LengthClassLowerLimit></LengthClass>"
        "<LengthClassMAX>560</LengthClassMAX></LengthDefinition></ClassifiedProductDefinition>");

    auto dd = c.Get_DiameterDefinition();
    EXPECT_FALSE(dd.Get_ModificationRestricted());
    EXPECT_EQ(dd.Get_DiameterMINTop(), 125u);
    EXPECT_EQ(dd.Get_DiameterMAXButt(), 899u);
    EXPECT_EQ(dd.Get_DiameterTopPosition(), 10u);
    auto dc = dd.Get_DiameterClasses();
    EXPECT_EQ(dc.Get_DiameterClassCategory(), "Top");
    EXPECT_EQ(dc.Get_DiameterClassAdjustment(), "DiameterClassAdjustment1");
    EXPECT_TRUE(dc.Get_DiameterUnderBark());
    IXMLDiameterClassTypeList classes = dc.Get_DiameterClass();
    // Four, although DiameterClasses has seven children. The other three begin like or differ from
    // DiameterClass and are no items of the list.
    ASSERT_EQ(classes.Count(), 4);
    // The steps are uneven, 20, 20 and then 40, so a limit worked out from the first one and a
    // fixed step would fail at index 3.
    const std::uint32_t lower[] = {120, 140, 160, 200};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(classes[i].Get_DiameterClassLowerLimit(), lower[i]) << i;
    EXPECT_EQ(classes[0].Get_DiameterClassName(), "12");
    EXPECT_EQ(dc.Get_DiameterClassMAX(), 550u);
    // Reading the maximum must not have changed the list. The element is present, so the getter
    // added nothing, and its similar name does not make it an item.
    EXPECT_EQ(classes.Count(), 4);

    auto ld = c.Get_LengthDefinition();
    EXPECT_TRUE(ld.Get_ModificationRestricted());
    EXPECT_EQ(ld.Get_LengthClassAdjustment(), "LengthClassAdjustment1");
    ASSERT_EQ(ld.Get_LengthClass().Count(), 2);
    auto lc = ld.Get_LengthClass()[0];
    EXPECT_EQ(lc.Get_LengthClassLowerLimit(), 370u);
    EXPECT_EQ(lc.Get_LengthClassMargin(), 5u);
    // The long timber definition belongs to the first length class only. Reading it on the second
    // would add an empty one there.
    EXPECT_EQ(lc.Get_LongTimberDefinition().Get_LongLogButtMIN(), 10u);
    EXPECT_EQ(lc.Get_LongTimberDefinition().Get_LongLogButtMAX(), 20u);
    EXPECT_EQ(ld.Get_LengthClassMAX(), 560u);

    // The reader adjusts a lower limit in place.
    ld.Get_LengthClass()[1].Set_LengthClassLowerLimit(410);
    // The list is fetched anew for this check, so the value comes from the document and not from
    // an object kept since the write.
    EXPECT_EQ(ChildText(ld.Get_LengthClass()[1], "LengthClassLowerLimit"), "410");
}

// Covers a collection that starts empty and one that is filled, with the position rules for Add
// and Insert and the effect of an index that is refused.
TEST(V21Product, ProductMatrixCollectsItsItems)
{
    auto empty = Bind<IXMLProductMatrixType>(
        "<ProductMatrixes xmlns=\"urn:silvanor:stanford2010\" modificationRestricted=\"false\"/>");
    EXPECT_FALSE(empty.Get_ModificationRestricted());
    EXPECT_EQ(empty.Count(), 0);
    IXMLProductMatrixItemType added = empty.Add();
    EXPECT_EQ(empty.Count(), 1);
    // Nobody passes a tag to Add: the collection knows the tag of its items, the one listed for
    // this type in the expected table.
    EXPECT_EQ(added.NodeName(), "ProductMatrixItem");
    EXPECT_EQ(empty.ChildNodes().Last(), added);
    EXPECT_EQ(empty.Get_ProductMatrixItem(0), added);

    auto two = Bind<IXMLProductMatrixType>(
        "<ProductMatrixes xmlns=\"urn:silvanor:stanford2010\">"
        "<ProductMatrixItem diameterClassLowerLimit=\"120\" lengthClassLowerLimit=\"370\"/>"
        "<ProductMatrixItem diameterClassLowerLimit=\"130\" lengthClassLowerLimit=\"370\"/></ProductMatrixes>");
    // Comes back without attributes. Its limit is set on the next line, and 100 is chosen to
    // differ from the 120 and 130 already there.
    IXMLProductMatrixItemType inserted = two.Insert(0);
    inserted.Set_DiameterClassLowerLimit(100);
    ASSERT_EQ(two.Count(), 3);
    EXPECT_EQ(two.ChildNodes().First(), inserted);
    // Diameter limits in item order after the insertion at the front. They ascend because of the
    // values chosen; Insert places by index and takes no account of them.
    const std::uint32_t order[] = {100, 120, 130};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(two.Get_ProductMatrixItem(i).Get_DiameterClassLowerLimit(), order[i]) << i;
    // With 3 items, index 4 lies beyond even the place right after the last one, so there is no
    // position it could mean.
    EXPECT_EQ(FailureOf([&] { two.Insert(4); }), ERunError::Kind::ListIndex);
    // The refused call left no half-inserted item behind.
    EXPECT_EQ(two.Count(), 3);
    // This fixture has no such attribute, so the setter has to create it, where the first matrix
    // above already carried one.
    two.Set_ModificationRestricted(true);
    EXPECT_EQ(two.GetAttribute("modificationRestricted").toString(), "true");
}

// A matrix item is addressed by two attributes and carries its values as child elements. The same
// limit names occur as elements in the class definitions, so the two forms must not be mixed up.
TEST(V21Product, MatrixItemAddressValuesAndColourMarking)
{
    auto item = Bind<IXMLProductMatrixItemType>(
        "<ProductMatrixItem xmlns=\"urn:silvanor:stanford2010\" diameterClassLowerLimit=\"200\""
        " lengthClassLowerLimit=\"430\"><Price>360</Price><Distribution>12</Distribution>"
        "<Limitation>3</Limitation><BuckingCriteria>No limit</BuckingCriteria>"
        "<LogColorMarking><Color1>true</Color1><Color2>false</Color2><Color3>TRUE</Color3></LogColorMarking>"
        "</ProductMatrixItem>");
    EXPECT_EQ(item.Get_DiameterClassLowerLimit(), 200u);
    EXPECT_EQ(item.Get_LengthClassLowerLimit(), 430u);
    // The literal has no u suffix because the price is signed; the Cardinal values around it are
    // compared with unsigned literals.
    EXPECT_EQ(item.Get_Price(), 360);
    EXPECT_EQ(item.Get_Distribution(), 12u);
    EXPECT_EQ(item.Get_Limitation(), 3u);
    EXPECT_EQ(item.Get_BuckingCriteria(), "No limit");
    auto colours = item.Get_LogColorMarking();
    EXPECT_TRUE(colours.Get_Color1());
    EXPECT_FALSE(colours.Get_Color2());
    // The fixture spells this one TRUE. Capitals are accepted on reading, so files that differ in
    // the spelling of their flags give the same result.
    EXPECT_TRUE(colours.Get_Color3());
    colours.Set_Color2(true);
    // Flags are written in small letters. Color2 was false in the fixture, so the text can only
    // come from the setter.
    EXPECT_EQ(ChildText(colours, "Color2"), "true");
}

// Gathers the remaining rule groups of a classified product. Where a group has neighbouring
// members of one type, they get different values, such as tolerance 2 at the top and 4 at the
// butt, so that swapped names would show.
TEST(V21Product, DestinationsPermittedGradesAndTheOtherRules)
{
    auto c = Bind<IXMLClassifiedProductDefinitionMachineHarvestedProductionType>(
        "<ClassifiedProductDefinition xmlns=\"urn:silvanor:stanford2010\">"
        "<ProductBuyer><BusinessName>Buyer</BusinessName></ProductBuyer>"
        "<ProductDestination><BusinessName>D1</BusinessName></ProductDestination>"
        "<ProductDestination><BusinessName>D2</BusinessName></ProductDestination>"
        "<ProductDestination><BusinessName>D3</BusinessName></ProductDestination>"
        "<PermittedGradesDefinition modificationRestricted=\"false\"><PermittedGradeNumber>1</PermittedGradeNumber>"
        "<PermittedGradeNumber>3</PermittedGradeNumber><GradeToleranceTop>2</GradeToleranceTop>"
        "<GradeToleranceButt>4</GradeToleranceButt></PermittedGradesDefinition>"
        "<PriceDefinition modificationRestricted=\"false\"><VolumeDiameterAdjustment>Measured diameter in mm</VolumeDiameterAdjustment>"
        "<VolumeDiameterCategory volumeDiameterTopPosition=\"10\">Calculated Norwegian mid</VolumeDiameterCategory>"
        "<VolumeLengthCategory>Physical length cm</VolumeLengthCategory><VolumeUnderBark>true</VolumeUnderBark></PriceDefinition>"
        "<LengthDistributionDefinition modificationRestricted=\"false\"><DistributionAllowed>false</DistributionAllowed>"
        "<DistributionCategory>Volume of logs</DistributionCategory><MAXDeviation>0.00000</MAXDeviation>"
        "<DistributionWithinProduct>true</DistributionWithinProduct></LengthDistributionDefinition>"
        "<LimitationDefinition modificationRestricted=\"true\"><LimitationCategory>No limitation</LimitationCategory>"
        "<LimitationResult>No action</LimitationResult></LimitationDefinition>"
        "</ClassifiedProductDefinition>");

    EXPECT_EQ(c.Get_ProductBuyer().Get_BusinessName(), "Buyer");
    IXMLContactInformationTypeList destinations = c.Get_ProductDestination();
    // The buyer has the same view type but another tag, so it is not counted among the three
    // destinations.
    ASSERT_EQ(destinations.Count(), 3);
    EXPECT_EQ(destinations[0].Get_BusinessName(), "D1");
    EXPECT_EQ(destinations[1].Get_BusinessName(), "D2");
    EXPECT_EQ(destinations[2].Get_BusinessName(), "D3");

    auto pg = c.Get_PermittedGradesDefinition();
    EXPECT_FALSE(pg.Get_ModificationRestricted());
    ASSERT_EQ(pg.Get_PermittedGradeNumber().Count(), 2);
    EXPECT_EQ(pg.Get_PermittedGradeNumber().Get_Item(0), 1u);
    // The permitted grades are 1 and 3, so the value at index 1 is not simply the index plus one.
    EXPECT_EQ(pg.Get_PermittedGradeNumber().Get_Item(1), 3u);
    EXPECT_EQ(pg.Get_GradeToleranceTop(), 2u);
    EXPECT_EQ(pg.Get_GradeToleranceButt(), 4u);

    auto price = c.Get_PriceDefinition();
    EXPECT_EQ(price.Get_VolumeDiameterAdjustment(), "Measured diameter in mm");
    // The category is the element's text and the top position its attribute, which is why this
    // member is a view and not a plain Text value.
    EXPECT_EQ(price.Get_VolumeDiameterCategory().Text(), "Calculated Norwegian mid");
    EXPECT_EQ(price.Get_VolumeDiameterCategory().Get_VolumeDiameterTopPosition(), 10u);
    EXPECT_EQ(price.Get_VolumeLengthCategory(), "Physical length cm");
    EXPECT_TRUE(price.Get_VolumeUnderBark());

    auto dist = c.Get_LengthDistributionDefinition();
    EXPECT_FALSE(dist.Get_DistributionAllowed());
    EXPECT_EQ(dist.Get_DistributionCategory(), "Volume of logs");
    // The deviation is a Text member, so all five decimals survive; a trip through a number would
    // have shortened them.
    EXPECT_EQ(dist.Get_MAXDeviation(), "0.00000");
    EXPECT_TRUE(dist.Get_DistributionWithinProduct());

    auto lim = c.Get_LimitationDefinition();
    EXPECT_TRUE(lim.Get_ModificationRestricted());
    EXPECT_EQ(lim.Get_LimitationCategory(), "No limitation");
    EXPECT_EQ(lim.Get_LimitationResult(), "No action");
}

// ---- real files ----------------------------------------------------------

struct FileCase {
    // Name below the test data directory. The four characters after HPR_V also name the test
    // instance, so two cases with the same digits there would clash.
    const char* file;
    // Keys in document order. The length of this vector is also the expected number of species
    // groups.
    std::vector<std::uint32_t> speciesKeys;
    // UTF-8 names, parallel to speciesKeys and read with the same index, so both vectors need the
    // same length.
    std::vector<const char*> speciesNames;
    const char* firstBarkCategory;
    const char* dbhHeight;
    // Number of all product definitions, the unclassified one included.
    int products;
    // Zero-based index of the product that has no classified definition. It is not 0 in any of the
    // cases, because the checks on the first product read its classified definition.
    int unclassifiedIndex;
    std::uint32_t unclassifiedKey;
    std::uint32_t firstProductKey;
    const char* firstProductName;
    std::uint32_t firstProductSpecies;
    // Signed, to match the Integer type of the cutting window limits.
    std::int32_t firstWindowLower, firstWindowUpper;
    std::uint32_t firstMatrixDiameter, firstMatrixLength;
    std::int32_t firstMatrixPrice;
    // Totals over the machine's definitions.
    int grades, stemTypes, buttEndParameters;
    // These are summed over the classified products only; the walk leaves the unclassified one
    // before it adds anything.
    int diameterClasses, lengthClasses, matrixItems, permittedGrades, destinations;
    // Wider than the 32-bit prices it adds up, so the sum has room however many matrix cells a
    // file holds.
    std::int64_t priceSum;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to show the parameter in
// its output. Without it the struct would be printed as raw bytes. It has to stay in the same
// namespace as FileCase.
void PrintTo(const FileCase& f, std::ostream* os)
{
    *os << f.file;
}

// Has no state of its own; it only gives TEST_P the parameter type.
class V21SpeciesProductsFiles : public testing::TestWithParam<FileCase> {};

// Walks each group and product of the first machine once, summing the counts and checking that the
// parts refer to one another correctly: a product to a species group, and a matrix cell to a
// diameter and a length class. The detailed values are then checked on the first group and the
// first product.
TEST_P(V21SpeciesProductsFiles, SpeciesGroupsAndProductsWalkAsInTheFile)
{
    const FileCase& f = GetParam();
    auto root = LoadHarvestedProduction(QString(STEMLYX_TEST_DATA "/") + f.file);
    ASSERT_GE(root.Get_Machine().Count(), 1);
    auto machine = root.Get_Machine()[0];

    auto groups = machine.Get_SpeciesGroupDefinition();
    // Fatal, since the loop reads the expected keys and names with the index of the group.
    ASSERT_EQ(groups.Count(), static_cast<int>(f.speciesKeys.size()));
    // Filled while walking the groups and used afterwards to check the species key of each
    // product, so the groups have to be read first.
    std::set<std::uint32_t> keys;
    int grades = 0, stemTypes = 0, parameters = 0;
    for (int i = 0; i < groups.Count(); ++i) {
        auto sg = groups[i];
        EXPECT_EQ(sg.Get_SpeciesGroupKey(), f.speciesKeys[i]) << i;
        // The names hold letters outside ASCII, so the bytes are decoded explicitly as UTF-8
        // before the comparison.
        EXPECT_EQ(sg.Get_SpeciesGroupName(), QString::fromUtf8(f.speciesNames[i])) << i;
        keys.insert(sg.Get_SpeciesGroupKey());
        grades += sg.Get_Grades().Get_Grade().Count();
        stemTypes += sg.Get_StemTypeDefinition().Count();
        // Asked first so that a group without an extrapolation is left as it was in the file; the
        // getters would add empty elements to it. The second case expects a total of 0 parameters.
        if (sg.FindChild("ButtEndProfileExtrapolation"))
            parameters += sg.Get_ButtEndProfileExtrapolation().Get_ButtEndProfileExtrapolationFunction().Count();
    }
    EXPECT_EQ(grades, f.grades);
    EXPECT_EQ(stemTypes, f.stemTypes);
    EXPECT_EQ(parameters, f.buttEndParameters);
    // Index 0 exists because the count was asserted above and each case lists at least four keys.
    EXPECT_EQ(groups[0].Get_BarkFunction().Get_BarkFunctionCategory(), f.firstBarkCategory);
    EXPECT_EQ(groups[0].Get_DBHHeight().Text(), f.dbhHeight);

    auto products = machine.Get_ProductDefinition();
    // Fatal, because products[0] is read after the loop.
    ASSERT_EQ(products.Count(), f.products);
    int diameterClasses = 0, lengthClasses = 0, items = 0, permitted = 0, destinations = 0;
    std::int64_t priceSum = 0;
    for (int i = 0; i < products.Count(); ++i) {
        SCOPED_TRACE(i);
        auto pd = products[i];
        // FindChild is essential here: the getter would add the missing definition, and the
        // unclassified product would then be taken for a classified one whose empty species key
        // raises an error.
        if (!pd.FindChild("ClassifiedProductDefinition")) {
            // Any product without a classified definition has to stand at this one index, so a
            // second such product fails here.
            EXPECT_EQ(i, f.unclassifiedIndex);
            EXPECT_EQ(pd.Get_ProductKey(), f.unclassifiedKey);
            EXPECT_EQ(pd.Get_UnclassifiedProductDefinition().Get_ProductName(), "Unclassified");
            // Skips the sums as well as the checks, since this product has no classes, matrix or
            // permitted grades to count.
            continue;
        }
        auto c = pd.Get_ClassifiedProductDefinition();
        // A product names its species group by key. The message prints the key because a failed
        // lookup alone shows only false.
        EXPECT_TRUE(keys.count(c.Get_SpeciesGroupKey())) << c.Get_SpeciesGroupKey();
        auto dcs = c.Get_DiameterDefinition().Get_DiameterClasses().Get_DiameterClass();
        auto lcs = c.Get_LengthDefinition().Get_LengthClass();
        // Sets, because the cells below only need to know whether a limit is defined. The expected
        // number of cells is taken from the lists instead, so a repeated limit would still count.
        std::set<std::uint32_t> dLimits, lLimits;
        for (int k = 0; k < dcs.Count(); ++k)
            dLimits.insert(dcs[k].Get_DiameterClassLowerLimit());
        for (int k = 0; k < lcs.Count(); ++k)
            lLimits.insert(lcs[k].Get_LengthClassLowerLimit());
        // One matrix cell per diameter and length class.
        auto matrix = c.Get_ProductMatrixes();
        // This holds for each product but not for the totals: the first case has 80 diameter
        // classes and 53 length classes but 611 cells, as the products are formed one by one and
        // then added.
        EXPECT_EQ(matrix.Count(), dcs.Count() * lcs.Count());
        for (int k = 0; k < matrix.Count(); ++k) {
            auto cell = matrix.Get_ProductMatrixItem(k);
            // Together with the count above this ties each cell to classes of its own product. It
            // does not test that each pair occurs exactly once.
            EXPECT_TRUE(dLimits.count(cell.Get_DiameterClassLowerLimit())) << k;
            EXPECT_TRUE(lLimits.count(cell.Get_LengthClassLowerLimit())) << k;
            // Each price is converted as a signed 32-bit value first, so one that is missing or
            // out of range raises an error here and does not disappear into the sum.
            priceSum += cell.Get_Price();
        }
        diameterClasses += dcs.Count();
        lengthClasses += lcs.Count();
        items += matrix.Count();
        permitted += c.Get_PermittedGradesDefinition().Get_PermittedGradeNumber().Count();
        destinations += c.Get_ProductDestination().Count();
    }
    // Compared once after the loop. Totals reveal a lost or doubled element in some product, but
    // not which product it was.
    EXPECT_EQ(diameterClasses, f.diameterClasses);
    EXPECT_EQ(lengthClasses, f.lengthClasses);
    EXPECT_EQ(items, f.matrixItems);
    EXPECT_EQ(permitted, f.permittedGrades);
    EXPECT_EQ(destinations, f.destinations);
    EXPECT_EQ(priceSum, f.priceSum);

    // The walk above changed no values, so the first product is fetched again and still reads as
    // in the file.
    auto first = products[0];
    EXPECT_EQ(first.Get_ProductKey(), f.firstProductKey);
    // The first product is a classified one in each case, so this getter finds an existing element
    // and adds none.
    auto c = first.Get_ClassifiedProductDefinition();
    EXPECT_EQ(c.Get_ProductName(), QString::fromUtf8(f.firstProductName));
    EXPECT_EQ(c.Get_SpeciesGroupKey(), f.firstProductSpecies);
    EXPECT_EQ(c.Get_CuttingWindowDefinition().Get_LowerLengthLimit(), f.firstWindowLower);
    EXPECT_EQ(c.Get_CuttingWindowDefinition().Get_UpperLengthLimit(), f.firstWindowUpper);
    // Cell 0 is the first in document order; its two limits and its price are checked together, so
    // a shift between cells would show.
    auto cell = c.Get_ProductMatrixes().Get_ProductMatrixItem(0);
    EXPECT_EQ(cell.Get_DiameterClassLowerLimit(), f.firstMatrixDiameter);
    EXPECT_EQ(cell.Get_LengthClassLowerLimit(), f.firstMatrixLength);
    EXPECT_EQ(cell.Get_Price(), f.firstMatrixPrice);
}

// Each FileCase is filled by position in the order of its fields, so a number put in the wrong
// place still compiles. In the third file the names FURU and GRAN each occur twice under different
// keys, which is why products are matched to their groups by key and not by name.
INSTANTIATE_TEST_SUITE_P(
    V21SpeciesProductsRealFiles, V21SpeciesProductsFiles,
    testing::Values(
        FileCase{"HPR_V0201_SampleA_0310_20170309.hpr",
                 {340, 341, 342, 343}, {"Furu", "Gran", "Bjork", "Andre"}, "Swedish Zacco", "120",
                 9, 2, 999999, 4273, "MASSE", 340, 0, 10, 40, 290, 187,
                 64, 8, 48, 80, 53, 611, 30, 8, 278027},
        FileCase{"HPR_V0300_SampleB_020125_20210211.hpr",
                 {89, 90, 91, 92}, {"FURU", "GRAN", "LAUV", "T\xC3\x98RRGRAN"}, "Swedish Zacco", "120",
                 20, 19, 2147483647u, 336, "Sagt BV D12+", 89, 3, 6, 120, 370, 360,
                 32, 8, 0, 111, 120, 790, 98, 19, 213595},
        FileCase{"HPR_V0303_SampleA_031900_20200320_MTPS.hpr",
                 {252, 253, 254, 255, 256, 257},
                 {"FURU", "GRAN", "BJ\xC3\x98RK", "BIOVIRKE", "FURU", "GRAN"}, "Silvanor 2004, Scots pine", "110",
                 16, 2, 999999, 3484, "SAG", 256, 2, 6, 130, 350, 324,
                 96, 16, 72, 145, 109, 1221, 57, 15, 454542}),
    [](const testing::TestParamInfo<FileCase>& info) {
        // Takes four characters from position 5, after HPR_V: HPR_V0201_SampleA_0310_20170309.hpr
        // gives V0201. GoogleTest accepts only letters, digits and underscores in such a name, so
        // the whole file name with its dot could not be used.
        return std::string("V") + std::string(info.param.file).substr(5, 4);
    });

} // namespace
