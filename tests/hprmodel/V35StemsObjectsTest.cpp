// Schema 3.5 views of diameter-section and object definitions, stems, logs,
// user-defined data and the simple-value lists, over small documents
// written here; and the stem-list work of the merged-file writer.
#include "hprmodel/v35/HarvestedProduction_V3p5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace stemlyx;
using namespace stemlyx::hpr::v35;

// The list types the views hand out, the value types, and the bases.
static_assert(std::is_same_v<IXMLStemHarvestedProductionTypeList, xml::NodeListOf<IXMLStemHarvestedProductionType>>);
// The expression inside decltype is never run, so no view is bound to a node here. These lines
// check at compile time which list type a getter hands out.
static_assert(std::is_same_v<decltype(IXMLObjectDefinitionMachineType().Get_SubObject()),
                             IXMLSubObjectDefinitionMachineTypeList>);
static_assert(std::is_same_v<decltype(IXMLCommonObjectDefinitionType().Get_ForestCertification()),
                             IXMLForestCertificationTypeList>);
static_assert(std::is_same_v<decltype(IXMLStemType().Get_StemCoordinates()), IXMLCoordinatesTypeList>);
// Both processed kinds must give the same log list type.
// LogUnderEitherProcessedKindAnswersEveryMember puts a log of each kind into one array, which
// needs the item types to agree.
static_assert(std::is_same_v<decltype(IXMLSingleTreeProcessedStemType().Get_Log()),
                             decltype(IXMLMultiTreeProcessedStemType().Get_Log())>);
// The two felled kinds share one volume list type in the same way.
static_assert(std::is_same_v<decltype(IXMLSingleTreeFelledStemType().Get_StemVolume()),
                             decltype(IXMLMultiTreeFelledStemType().Get_StemVolume())>);
// Keys are 32-bit unsigned numbers. A key such as 3000000000, used throughout the documents below,
// would not fit a signed 32-bit result.
static_assert(std::is_same_v<decltype(IXMLStemType().Get_StemKey()), std::uint32_t>);
static_assert(std::is_same_v<decltype(IXMLStemType().Get_StemNumber()), std::uint32_t>);
static_assert(std::is_same_v<decltype(IXMLStemType().Get_StumpTreatment()), bool>);
// Both whole-number aliases name the same instantiation, so the words non-negative and positive
// put no range check into the type. WholeNumberListsTakeAndGiveCardinals relies on this when it
// opens one host element through either alias.
static_assert(std::is_same_v<IXMLNonNegativeIntegerList, xml::ValueList<xml::VT::Cardinal>>);
static_assert(std::is_same_v<IXMLPositiveIntegerList, xml::ValueList<xml::VT::Cardinal>>);
// The second template argument makes reading an empty item fail instead of giving an empty text. A
// plain Text member such as ObjectName reads empty in the same case, and
// ForestCertificationItemsAreTextAndAnEmptyOneFails compares the two.
static_assert(std::is_same_v<IXMLForestCertificationTypeList, xml::ValueList<xml::VT::Text, xml::NullText::Fails>>);
// Public inheritance lets a test copy a machine or harvested view into a variable of its base
// type. The copy still stands for the same element, so inherited members can be checked through
// it.
static_assert(std::is_base_of_v<IXMLStemType, IXMLStemHarvestedProductionType>);
static_assert(std::is_base_of_v<IXMLLogType, IXMLLogHarvestedProductionType>);
static_assert(std::is_base_of_v<IXMLCommonObjectDefinitionType, IXMLObjectDefinitionMachineType>);
static_assert(std::is_base_of_v<IXMLSubObjectDefinitionType, IXMLSubObjectDefinitionMachineType>);
static_assert(std::is_base_of_v<IXMLDiameterSectionDefinitionType, IXMLDiameterSectionDefinitionMachineType>);
static_assert(std::is_base_of_v<IXMLDataTableGroupType, IXMLDataTableGroupHarvestedProductionType>);
// Unlike the lists above, which a parent view returns from a getter, these three user-data views
// are themselves collections: Count, Add, Insert and Remove are called directly on the data, group
// or table view.
static_assert(std::is_base_of_v<xml::CollectionOf<IXMLDataTableGroupHarvestedProductionType>,
                                IXMLUserDefinedDataHarvestedProductionType>);
static_assert(std::is_base_of_v<xml::CollectionOf<IXMLDataTableType>, IXMLDataTableGroupType>);
static_assert(std::is_base_of_v<xml::CollectionOf<IXMLRowType>, IXMLDataTableType>);

namespace {

// These texts are compared whole with what the exception says, so a change in wording or spacing
// breaks the tests. The Int64 name fits the rule for whole numbers, which are parsed at 64 bits
// and then cut to 32.
const std::string kNullToInt64 = "Could not convert variant of type (Null) into type (Int64)";
const std::string kNullToBoolean = "Could not convert variant of type (Null) into type (Boolean)";
// Raised when an empty item of a text list is read. An empty text member gives an empty string
// instead.
const std::string kNullToOleStr = "Could not convert variant of type (Null) into type (OleStr)";

// Both arguments are pasted into the markup without escaping, so they must already be well-formed
// XML. rootAttributes follows directly after the closing quote of version and therefore has to
// start with a space.
xml::DocPtr DocumentOf(const std::string& machines, const std::string& rootAttributes = "")
{
    // The default namespace on the root applies to the unprefixed elements below it.
    // ClearingLeavesEveryOtherChildOfTheMachine shows that a Stem from another namespace is not
    // counted as an item.
    return xml::Document::LoadFromString("<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"3.5\"" +
                                         rootAttributes + ">" + machines + "</HarvestedProduction>");
}

// The Machine element of a document whose one machine holds body.
IXMLNode MachineWith(const std::string& body)
{
    // Both the root view and the document pointer made here go out of scope on return, while the
    // callers keep working with the returned node. The helpers therefore depend on a node view
    // keeping its document alive.
    auto root = BindHarvestedProduction(DocumentOf("<Machine>" + body + "</Machine>"));
    return root.ChildNodes().FindNode("Machine");
}

// A machine's lists, made as the machine view makes them.
IXMLStemHarvestedProductionTypeList StemsOf(const IXMLNode& machine)
{
    // The list is a live view of the machine's children with this tag, not a snapshot. Stems later
    // added to or deleted from the machine's child nodes show up in the Count of a list made
    // earlier.
    return {machine, "Stem"};
}

IXMLObjectDefinitionMachineTypeList ObjectsOf(const IXMLNode& machine)
{
    return {machine, "ObjectDefinition"};
}

IXMLStemHarvestedProductionType StemOf(const std::string& content)
{
    // The wrapping element is written here, so index 0 exists even when content is empty. Callers
    // pass the children of a single Stem.
    return StemsOf(MachineWith("<Stem>" + content + "</Stem>"))[0];
}

IXMLLogHarvestedProductionType LogOf(const std::string& content)
{
    // The getters on this path would append an absent element. Since the markup already holds the
    // processed stem and its log, reaching the log leaves the document unchanged.
    return StemOf("<SingleTreeProcessedStem><Log>" + content + "</Log></SingleTreeProcessedStem>")
        .Get_SingleTreeProcessedStem()
        .Get_Log()[0];
}

// Names of the element children, in document order.
std::vector<std::string> ElementNames(const IXMLNode& node)
{
    // The names are read from the DOM and not through the typed getters. A getter can append a
    // missing child, which would disturb the very list being checked.
    std::vector<std::string> names;
    // The DOM children also include comments and text, so only element nodes are taken. A name
    // comes back with its prefix, as it is written in the document.
    for (auto c : node.DomNode().children())
        if (c.type() == pugi::node_element)
            names.push_back(c.name());
    return names;
}

int ElementCount(const IXMLNode& node, const std::string& name)
{
    // Direct children only. A test can therefore assert that a machine holds no SubObject while
    // the objects below it do.
    auto names = ElementNames(node);
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

bool IsLastChildOf(const IXMLNode& child, const IXMLNode& parent)
{
    // Compares with the last DOM child of any type. A trailing comment or text node would make
    // this false even for the last element.
    return child.DomNode() == parent.DomNode().last_child();
}

template <class F> std::string FailureOf(F&& f)
{
    // Runs f and turns a run-time error into its message, so a failure can be compared like a
    // value. Any other exception type escapes and fails the test by itself.
    try {
        f();
    } catch (const ERunError& e) {
        return e.what();
    }
    // Returned when f finishes normally. It matches none of the expected messages, so a missing
    // failure shows clearly in the assertion output.
    return "no failure";
}

std::string Str(const QString& s)
{
    // The result is UTF-8, the encoding Qt gives for toStdString.
    return s.toStdString();
}

// ---- the tables ------------------------------------------------------------

struct Member {
    // One row of the table. kind tells how the member is stored: ATTR and ELEM are single values,
    // with type naming the value kind; CHILD and LIST are views, with type naming the view without
    // its IXML prefix; VLIST is a list of simple values.
    std::string kind, getter, xmlName, type;
    // Memberwise comparison, which lets whole member vectors be compared in one assertion. A
    // difference in any of the four strings, or in the order of members, is a mismatch.
    bool operator==(const Member&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Member& m)
{
    // GoogleTest uses this operator to print a member when an assertion fails; without it the
    // output would show raw bytes instead of the names.
    return os << m.kind << ' ' << m.getter << " \"" << m.xmlName << "\" " << m.type;
}

struct Type {
    // One expected view type. For kind COLL the base reads CollectionOf and the item fields name
    // the item view and its tag; for kind NODE both item fields are empty.
    std::string kind, name, base, itemType, itemTag;
    std::vector<Member> members;
};

// Every view type of the object, stem, log and user-data areas, in class
// order (list pairs come with their item types).
const std::vector<Type>& ExpectedTypes()
{
    // Built on the first call and shared afterwards. The order of the entries is part of what is
    // tested: ClassOrderWithBasesFirst expects the bound types to follow in just this sequence
    // without a gap, and EveryTypeMatchesItsTable compares the members in the order written. A new
    // type or member must go in at its matching place.
    static const std::vector<Type> types{
        // diameter sections and objects
        {"NODE", "IXMLDiameterSectionDefinitionType", "IXMLNode", "", "",
         {{"CHILD", "Get_DiameterSectionUserID", "DiameterSectionUserID", "UserIDType"},
          {"ELEM", "Get_DiameterSectionName", "DiameterSectionName", "Text"},
          {"ELEM", "Get_MinimumDiameter", "MinimumDiameter", "Cardinal"},
          {"ELEM", "Get_MinimumLength", "MinimumLength", "Cardinal"},
          {"ELEM", "Get_DiameterSectionUsage", "DiameterSectionUsage", "Text"}}},
        {"NODE", "IXMLDiameterSectionDefinitionMachineType", "IXMLDiameterSectionDefinitionType", "", "",
         {{"ELEM", "Get_DiameterSectionKey", "DiameterSectionKey", "Cardinal"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "Cardinal"}}},
        {"NODE", "IXMLCommonObjectDefinitionType", "IXMLNode", "", "",
         {{"CHILD", "Get_ObjectUserID", "ObjectUserID", "UserIDType"},
          {"ELEM", "Get_ObjectName", "ObjectName", "Text"},
          {"CHILD", "Get_ObjectModificationDate", "ObjectModificationDate", "ModificationDateType"},
          {"VLIST", "Get_ForestCertification", "ForestCertification", "ForestCertificationTypeList"},
          {"CHILD", "Get_LoggingForm", "LoggingForm", "LoggingFormType"},
          {"ELEM", "Get_ObjectArea", "ObjectArea", "Text"},
          {"CHILD", "Get_LoggingOrganisation", "LoggingOrganisation", "LoggingOrganisationType"},
          {"CHILD", "Get_ForestOwner", "ForestOwner", "ContactInformationType"},
          {"CHILD", "Get_ContractNumber", "ContractNumber", "ContractNumberType"},
          {"CHILD", "Get_RealEstateIDObject", "RealEstateIDObject", "RealEstateIDObjectType"},
          {"CHILD", "Get_AuditingOrganisation", "AuditingOrganisation", "ContactInformationType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLLoggingFormType", "IXMLNode", "", "",
         {{"ATTR", "Get_Agency", "agency", "Text"},
          {"ELEM", "Get_LoggingFormCode", "LoggingFormCode", "Text"},
          {"ELEM", "Get_LoggingFormDescription", "LoggingFormDescription", "Text"}}},
        {"NODE", "IXMLContractNumberType", "IXMLNode", "", "",
         {{"ATTR", "Get_ContractCategory", "ContractCategory", "Text"}}},
        {"NODE", "IXMLRealEstateIDObjectType", "IXMLNode", "", "", {{"ATTR", "Get_Agency", "agency", "Text"}}},
        {"NODE", "IXMLObjectDefinitionMachineType", "IXMLCommonObjectDefinitionType", "", "",
         {{"ELEM", "Get_ObjectKey", "ObjectKey", "Cardinal"},
          {"ELEM", "Get_TextFromMachine", "TextFromMachine", "Text"},
          {"ELEM", "Get_StartDate", "StartDate", "Text"},
          {"ELEM", "Get_EndDate", "EndDate", "Text"},
          {"LIST", "Get_SubObject", "SubObject", "SubObjectDefinitionMachineType"}}},
        {"NODE", "IXMLSubObjectDefinitionType", "IXMLNode", "", "",
         {{"CHILD", "Get_SubObjectUserID", "SubObjectUserID", "UserIDType"},
          {"ELEM", "Get_SubObjectName", "SubObjectName", "Text"},
          {"ELEM", "Get_SubObjectArea", "SubObjectArea", "Text"},
          {"CHILD", "Get_LoggingForm", "LoggingForm", "LoggingFormType"},
          {"CHILD", "Get_RealEstateIDSubObject", "RealEstateIDSubObject", "RealEstateIDObjectType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLSubObjectDefinitionMachineType", "IXMLSubObjectDefinitionType", "", "",
         {{"ELEM", "Get_SubObjectKey", "SubObjectKey", "Cardinal"}}},

        // stems
        {"NODE", "IXMLStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemKey", "StemKey", "Cardinal"},
          {"ELEM", "Get_ObjectKey", "ObjectKey", "Cardinal"},
          {"ELEM", "Get_SubObjectKey", "SubObjectKey", "Cardinal"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "Cardinal"},
          {"ELEM", "Get_OperatorKey", "OperatorKey", "Cardinal"},
          {"ELEM", "Get_HarvestDate", "HarvestDate", "Text"},
          {"ELEM", "Get_BioEnergyAdaption", "BioEnergyAdaption", "Text"},
          {"ELEM", "Get_StemNumber", "StemNumber", "Cardinal"},
          {"ELEM", "Get_ProcessingCategory", "ProcessingCategory", "Text"},
          {"LIST", "Get_StemCoordinates", "StemCoordinates", "CoordinatesType"},
          {"ELEM", "Get_StemCode", "StemCode", "Text"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"},
          {"ELEM", "Get_StumpTreatment", "StumpTreatment", "Boolean"},
          {"LIST", "Get_BoomPositioning", "BoomPositioning", "BoomPositioningType"}}},
        {"NODE", "IXMLBoomPositioningType", "IXMLNode", "", "",
         {{"ATTR", "Get_BoomPositioningCategory", "boomPositioningCategory", "Text"},
          {"ELEM", "Get_BoomAngle", "BoomAngle", "Cardinal"},
          {"ELEM", "Get_BoomExtension", "BoomExtension", "Cardinal"},
          {"ELEM", "Get_MachineBearing", "MachineBearing", "Cardinal"}}},
        {"NODE", "IXMLStemHarvestedProductionType", "IXMLStemType", "", "",
         {{"CHILD", "Get_SingleTreeProcessedStem", "SingleTreeProcessedStem", "SingleTreeProcessedStemType"},
          {"CHILD", "Get_MultiTreeProcessedStem", "MultiTreeProcessedStem", "MultiTreeProcessedStemType"},
          {"CHILD", "Get_SingleTreeFelledStem", "SingleTreeFelledStem", "SingleTreeFelledStemType"},
          {"CHILD", "Get_MultiTreeFelledStem", "MultiTreeFelledStem", "MultiTreeFelledStemType"}}},
        {"NODE", "IXMLSingleTreeProcessedStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_DBH", "DBH", "Cardinal"},
          {"CHILD", "Get_ReferenceDiameter", "ReferenceDiameter", "ReferenceDiameterType"},
          {"LIST", "Get_StemGrade", "StemGrade", "StemGradeType"},
          {"CHILD", "Get_StemDiameters", "StemDiameters", "StemDiametersType"},
          {"LIST", "Get_Reversing", "Reversing", "ReversingType"},
          {"LIST", "Get_Log", "Log", "LogHarvestedProductionType"}}},
        {"NODE", "IXMLReferenceDiameterType", "IXMLNode", "", "",
         {{"ATTR", "Get_ReferenceDiameterHeight", "referenceDiameterHeight", "Cardinal"}}},
        {"NODE", "IXMLStemGradeType", "IXMLNode", "", "",
         {{"CHILD", "Get_GradeValue", "GradeValue", "GradeValueType"}}},
        {"NODE", "IXMLGradeValueType", "IXMLNode", "", "",
         {{"ATTR", "Get_GradeStartPosition", "gradeStartPosition", "Cardinal"}}},
        {"NODE", "IXMLStemDiametersType", "IXMLNode", "", "",
         {{"ATTR", "Get_DiameterCategory", "diameterCategory", "Text"},
          {"ELEM", "Get_DiameterMeasuredStartHeight", "DiameterMeasuredStartHeight", "Cardinal"},
          {"ELEM", "Get_DiameterMeasuredEndHeight", "DiameterMeasuredEndHeight", "Cardinal"},
          {"LIST", "Get_DiameterValue", "DiameterValue", "DiameterValueType"}}},
        {"NODE", "IXMLDiameterValueType", "IXMLNode", "", "",
         {{"ATTR", "Get_DiameterPosition", "diameterPosition", "Cardinal"},
          {"ATTR", "Get_DiameterMeasurementCategory", "diameterMeasurementCategory", "Text"},
          {"ATTR", "Get_DiameterRaw", "diameterRaw", "Cardinal"}}},
        {"NODE", "IXMLReversingType", "IXMLNode", "", "",
         {{"ELEM", "Get_ReasonReversing", "ReasonReversing", "Text"},
          {"ELEM", "Get_ReversingStartPosition", "ReversingStartPosition", "Cardinal"},
          {"ELEM", "Get_ReversingEndPosition", "ReversingEndPosition", "Cardinal"}}},

        // logs, between the reversings and the multi-tree processed stem
        {"NODE", "IXMLLogType", "IXMLNode", "", "",
         {{"ELEM", "Get_LogKey", "LogKey", "Cardinal"},
          {"ELEM", "Get_ProductKey", "ProductKey", "Cardinal"},
          {"LIST", "Get_LogVolume", "LogVolume", "LogVolumeType"},
          {"CHILD", "Get_CuttingCategory", "CuttingCategory", "CuttingCategoryType"},
          {"LIST", "Get_DiameterSectionProduction", "DiameterSectionProduction", "DiameterSectionProductionType"},
          {"ELEM", "Get_TopSawing", "TopSawing", "Boolean"},
          {"ELEM", "Get_FindButtEndFunction", "FindButtEndFunction", "Boolean"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLLogVolumeType", "IXMLNode", "", "",
         {{"ATTR", "Get_LogVolumeCategory", "logVolumeCategory", "Text"},
          {"ATTR", "Get_LogMeasurementCategory", "logMeasurementCategory", "Text"}}},
        {"NODE", "IXMLCuttingCategoryType", "IXMLNode", "", "",
         {{"ELEM", "Get_CuttingReason", "CuttingReason", "Text"}}},
        {"NODE", "IXMLDiameterSectionProductionType", "IXMLNode", "", "",
         {{"ELEM", "Get_DiameterSectionKey", "DiameterSectionKey", "Cardinal"},
          {"ELEM", "Get_DiameterSectionVolume", "DiameterSectionVolume", "Text"},
          {"ELEM", "Get_DiameterSectionLimitPosition", "DiameterSectionLimitPosition", "Cardinal"}}},
        {"NODE", "IXMLLogHarvestedProductionType", "IXMLLogType", "", "",
         {{"CHILD", "Get_LogMeasurement", "LogMeasurement", "LogMeasurementType"}}},
        {"NODE", "IXMLLogMeasurementType", "IXMLNode", "", "",
         {{"ATTR", "Get_LogMeasurementCategory", "logMeasurementCategory", "Text"},
          {"LIST", "Get_LogDiameter", "LogDiameter", "LogDiameterType"},
          {"ELEM", "Get_LogLength", "LogLength", "Cardinal"}}},
        {"NODE", "IXMLLogDiameterType", "IXMLNode", "", "",
         {{"ATTR", "Get_LogDiameterCategory", "logDiameterCategory", "Text"}}},

        // the other kinds of stem
        {"NODE", "IXMLMultiTreeProcessedStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemBunchKey", "StemBunchKey", "Cardinal"},
          {"ELEM", "Get_DBH", "DBH", "Cardinal"},
          {"CHILD", "Get_ReferenceDiameter", "ReferenceDiameter", "ReferenceDiameterType"},
          {"LIST", "Get_StemGrade", "StemGrade", "StemGradeType"},
          {"LIST", "Get_Log", "Log", "LogHarvestedProductionType"}}},
        {"NODE", "IXMLSingleTreeFelledStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_DBH", "DBH", "Cardinal"},
          {"CHILD", "Get_ReferenceDiameter", "ReferenceDiameter", "ReferenceDiameterType"},
          {"LIST", "Get_StemVolume", "StemVolume", "StemVolumeType"}}},
        {"NODE", "IXMLStemVolumeType", "IXMLNode", "", "",
         {{"ATTR", "Get_StemVolumeCategory", "stemVolumeCategory", "Text"}}},
        {"NODE", "IXMLMultiTreeFelledStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemBunchKey", "StemBunchKey", "Cardinal"},
          {"ELEM", "Get_DBH", "DBH", "Cardinal"},
          {"CHILD", "Get_ReferenceDiameter", "ReferenceDiameter", "ReferenceDiameterType"},
          {"LIST", "Get_StemVolume", "StemVolume", "StemVolumeType"}}},

        // user-defined data
        {"COLL", "IXMLUserDefinedDataHarvestedProductionType", "CollectionOf",
         "IXMLDataTableGroupHarvestedProductionType", "DataTableGroup", {}},
        {"COLL", "IXMLDataTableGroupType", "CollectionOf", "IXMLDataTableType", "DataTable",
         {{"ATTR", "Get_TableGroupID", "tableGroupID", "Text"},
          {"ATTR", "Get_TableGroupName", "tableGroupName", "Text"}}},
        {"COLL", "IXMLDataTableType", "CollectionOf", "IXMLRowType", "Row",
         {{"ATTR", "Get_TableID", "tableID", "Text"}, {"ATTR", "Get_TableName", "tableName", "Text"}}},
        {"NODE", "IXMLRowType", "IXMLNode", "", "",
         {{"ATTR", "Get_RowID", "rowID", "Text"},
          {"ATTR", "Get_RowOrder", "rowOrder", "Cardinal"},
          {"ELEM", "Get_OperatorKey", "OperatorKey", "Cardinal"},
          {"CHILD", "Get_ModificationDate", "ModificationDate", "ModificationDateType"},
          {"CHILD", "Get_Coordinates", "Coordinates", "CoordinatesType"},
          {"LIST", "Get_ColumnData", "ColumnData", "ColumnDataType"}}},
        {"NODE", "IXMLColumnDataType", "IXMLNode", "", "",
         {{"ATTR", "Get_ColumnID", "columnID", "Text"},
          {"ATTR", "Get_ColumnName", "columnName", "Text"},
          {"ATTR", "Get_ColumnOrder", "columnOrder", "Text"},
          {"ATTR", "Get_CellID", "cellID", "Text"}}},
        {"NODE", "IXMLDataTableGroupHarvestedProductionType", "IXMLDataTableGroupType", "", "",
         {{"ELEM", "Get_ObjectKey", "ObjectKey", "Cardinal"}}},
    };
    return types;
}

int PositionOf(const std::string& name)
{
    // Types() is the table that the view library publishes about itself, as opposed to
    // ExpectedTypes() written above. The result is the index of the first entry with this name.
    const auto& all = Types();
    for (size_t i = 0; i < all.size(); ++i)
        if (name == all[i].name)
            return static_cast<int>(i);
    // A missing name gives -1, which callers must rule out before they use the result as an index.
    return -1;
}

} // namespace

TEST(V35StemsObjectsTables, EveryTypeMatchesItsTable)
{
    // Walks the expected entries and looks each one up in the library's table. An additional type
    // in the library is not noticed here; if it stands between two expected ones, the order test
    // below catches it.
    for (const auto& e : ExpectedTypes()) {
        SCOPED_TRACE(e.name);
        const int at = PositionOf(e.name);
        // Must stop the test and not merely record a failure. For a missing type the index would
        // be -1, and the cast to size_t on the next line would turn that into a huge subscript.
        ASSERT_GE(at, 0);
        const xml::TypeInfo& t = Types()[static_cast<size_t>(at)];
        EXPECT_EQ(t.kind, e.kind);
        EXPECT_EQ(t.base, e.base);
        EXPECT_EQ(t.itemType, e.itemType);
        EXPECT_EQ(t.itemTag, e.itemTag);
        // The library's member records are copied into Member so that the comparison and the
        // printing defined above can be used.
        std::vector<Member> actual;
        for (const auto& m : t.members)
            actual.push_back({m.kind, m.getter, m.xmlName, m.type});
        EXPECT_EQ(actual, e.members);
    }
}

TEST(V35StemsObjectsTables, ClassOrderWithBasesFirst)
{
    // The areas keep the class order, one after the other; a base stands
    // before the types extending it, and every referenced type is bound.
    int last = -1;
    // last holds the position of the previous expected type. It starts at -1, so the first type
    // may stand anywhere in the library's table.
    for (const auto& e : ExpectedTypes()) {
        SCOPED_TRACE(e.name);
        const int at = PositionOf(e.name);
        ASSERT_GE(at, 0);
        if (last >= 0) {
            // Stricter than ascending order: two neighbouring entries here must also be neighbours
            // in the library. If IXMLLogType is at position n, IXMLLogVolumeType has to be at n +
            // 1.
            EXPECT_EQ(at, last + 1);
        }
        last = at;
        // Looks at views that extend another view. Plain nodes have IXMLNode as base and
        // collections have CollectionOf, and neither of those is searched for in the table.
        if (e.kind == "NODE" && e.base != "IXMLNode") {
            EXPECT_GE(PositionOf(e.base), 0);
            // A C++ base class must be complete before a class can derive from it, so its entry
            // has to come first.
            EXPECT_LT(PositionOf(e.base), at);
        }
        // A referenced view only has to exist somewhere. It may come later, as
        // SingleTreeProcessedStemType does after the stem that returns it, or lie outside these
        // areas, as ExtensionType does. VLIST members are skipped because their type names a value
        // list and not a view.
        for (const auto& m : e.members)
            if (m.kind == "CHILD" || m.kind == "LIST") {
                EXPECT_GE(PositionOf("IXML" + m.type), 0) << m;
            }
    }
}

TEST(V35StemsObjectsTables, ValueKindsAndGetterNames)
{
    // Text, Cardinal and Boolean only; the three flags are the Booleans; each
    // getter is named after its XML name.
    std::set<std::string> booleans;
    for (const auto& e : ExpectedTypes()) {
        for (const auto& m : e.members) {
            SCOPED_TRACE(e.name + "::" + m.getter);
            // Builds the getter name from the XML name. Index 4 is the first letter after Get_, so
            // the attribute agency becomes Get_agency and then Get_Agency, while an element name
            // such as StemKey is already in capitals there.
            std::string expected = "Get_" + m.xmlName;
            // The cast to unsigned char is required because toupper has undefined behaviour for
            // negative char values.
            expected[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[4])));
            EXPECT_EQ(m.getter, expected);
            // Only the single values carry a value kind in type. For CHILD, LIST and VLIST the
            // field names a view or list instead.
            if (m.kind == "ATTR" || m.kind == "ELEM") {
                EXPECT_TRUE(m.type == "Text" || m.type == "Cardinal" || m.type == "Boolean") << m.type;
            }
            // These two kinds must not occur among the expected members, which leaves ATTR and
            // ELEM as the spellings for single values.
            EXPECT_NE(m.kind, "ATTRR");
            EXPECT_NE(m.kind, "ELEMR");
            if (m.type == "Boolean")
                booleans.insert(m.xmlName);
        }
    }
    // Comparing whole sets catches both a flag that was lost and a further member that became
    // Boolean.
    EXPECT_EQ(booleans, (std::set<std::string>{"StumpTreatment", "TopSawing", "FindButtEndFunction"}));
}

// ---- object and diameter-section definitions -----------------------------------

namespace {

// One object with each common member present. The values are chosen to be awkward: an area with a
// decimal comma, an object key above 2147483647, two dates in different notations and two
// certifications. The first sub-object repeats LoggingForm and Extension, which the object also
// has, so a search reaching too deep or too high would give a wrong value.
const char* const kObjectDefinition =
    "<ObjectDefinition>"
    "<ObjectUserID agency=\"Buyer\">OBJ-35</ObjectUserID>"
    "<ObjectName>Norra skiftet</ObjectName>"
    "<ObjectModificationDate modificationAuthor=\"planner\">2023-03-30T14:00:00+02:00</ObjectModificationDate>"
    "<ForestCertification>PEFC</ForestCertification>"
    "<ForestCertification>FSC</ForestCertification>"
    "<LoggingForm agency=\"Agency A\"><LoggingFormCode>2</LoggingFormCode>"
    "<LoggingFormDescription>Final felling</LoggingFormDescription></LoggingForm>"
    "<ObjectArea>12,50</ObjectArea>"
    "<LoggingOrganisation><ContactInformation><BusinessName>Skog AB</BusinessName></ContactInformation>"
    "</LoggingOrganisation>"
    "<ForestOwner><FirstName>Anna</FirstName></ForestOwner>"
    "<ContractNumber ContractCategory=\"Purchase\">K-881</ContractNumber>"
    "<RealEstateIDObject agency=\"Land registry\">Bygd 1:23</RealEstateIDObject>"
    "<AuditingOrganisation><LastName>Revisor</LastName></AuditingOrganisation>"
    "<Extension><Setting>on</Setting></Extension>"
    "<ObjectKey>3000000000</ObjectKey><TextFromMachine>gallring</TextFromMachine>"
    "<StartDate>2023-04-02T07:30:00+02:00</StartDate><EndDate>20.4.2023</EndDate>"
    "<SubObject><SubObjectUserID agency=\"Owner\">S1</SubObjectUserID><SubObjectName>North</SubObjectName>"
    "<SubObjectArea>4.25</SubObjectArea><LoggingForm agency=\"LV\"><LoggingFormCode>5</LoggingFormCode></LoggingForm>"
    "<RealEstateIDSubObject agency=\"Owner\">Bygd 1:24</RealEstateIDSubObject>"
    "<Extension><Note>wet</Note></Extension><SubObjectKey>94</SubObjectKey></SubObject>"
    "<SubObject><SubObjectKey>95</SubObjectKey></SubObject>"
    "</ObjectDefinition>";

} // namespace

TEST(V35ObjectDefinition, MachineVariantAnswersOwnAndInheritedMembers)
{
    // The std::string around the first literal is needed because two character pointers cannot be
    // joined with +.
    auto machine = MachineWith(std::string("<MachineKey>M</MachineKey>") + kObjectDefinition + "<Stem/>");
    auto objects = ObjectsOf(machine);
    ASSERT_EQ(objects.Count(), 1);
    IXMLObjectDefinitionMachineType object = objects[0];
    // Taken before the first getter runs. Because a getter appends a missing child, comparing
    // these names again at the end proves that the members read here were found and not created.
    const auto names = ElementNames(object);

    EXPECT_EQ(object.Get_ObjectKey(), 3000000000u);
    EXPECT_EQ(object.Get_TextFromMachine(), "gallring");
    EXPECT_EQ(object.Get_StartDate(), "2023-04-02T07:30:00+02:00");
    // The end date is in another notation than the start date and still comes back as written, so
    // no date parsing takes place.
    EXPECT_EQ(object.Get_EndDate(), "20.4.2023");
    EXPECT_EQ(object.Get_SubObject().Count(), 2);

    // The same element through the base view.
    IXMLCommonObjectDefinitionType common = object;
    // A CHILD getter returns a view of the element. Its own text and its attributes are then read
    // separately through that view.
    EXPECT_EQ(common.Get_ObjectUserID().Text(), "OBJ-35");
    EXPECT_EQ(common.Get_ObjectUserID().GetAttribute("agency").toString(), "Buyer");
    EXPECT_EQ(common.Get_ObjectName(), "Norra skiftet");
    EXPECT_EQ(common.Get_ObjectModificationDate().Text(), "2023-03-30T14:00:00+02:00");
    EXPECT_EQ(common.Get_ObjectModificationDate().GetAttribute("modificationAuthor").toString(), "planner");
    EXPECT_EQ(common.Get_ForestCertification().Count(), 2);
    EXPECT_EQ(common.Get_LoggingForm().Get_Agency(), "Agency A");
    EXPECT_EQ(common.Get_LoggingForm().Get_LoggingFormCode(), "2");
    EXPECT_EQ(common.Get_LoggingForm().Get_LoggingFormDescription(), "Final felling");
    // The area is text: a decimal comma reads back as it stands.
    EXPECT_EQ(common.Get_ObjectArea(), "12,50");
    // Chained from the element's child nodes, this shows that the view stands for the organisation
    // element itself, with the contact information below it.
    EXPECT_EQ(common.Get_LoggingOrganisation().ChildNodes().FindNode("ContactInformation").NodeName(),
              "ContactInformation");
    EXPECT_EQ(common.Get_Extension().ChildNodes().FindNode("Setting").Text(), "on");

    // Reading only present members left the object as it was.
    EXPECT_EQ(ElementNames(object), names);
    // The object still stands between its neighbours, and the reads put nothing directly under the
    // machine.
    EXPECT_EQ(ElementNames(machine), (std::vector<std::string>{"MachineKey", "ObjectDefinition", "Stem"}));
}

TEST(V35ObjectDefinition, ChildViewsSharedByObjectAndSubObject)
{
    // A single machine with a single object; sub is the first of its two sub-objects, the one that
    // has its members filled in.
    auto object = ObjectsOf(MachineWith(kObjectDefinition))[0];
    auto sub = object.Get_SubObject()[0];

    // One logging-form and one real-estate view type under both.
    IXMLLoggingFormType objectForm = object.Get_LoggingForm();
    // Naming the type instead of using auto makes the compiler confirm that the object and the
    // sub-object return the same view type. The values 2 and 5 then show that each reads its own
    // LoggingForm element.
    IXMLLoggingFormType subForm = sub.Get_LoggingForm();
    EXPECT_EQ(objectForm.Get_LoggingFormCode(), "2");
    EXPECT_EQ(subForm.Get_LoggingFormCode(), "5");
    EXPECT_EQ(subForm.Get_Agency(), "LV");
    IXMLRealEstateIDObjectType own = object.Get_RealEstateIDObject();
    IXMLRealEstateIDObjectType subOwn = sub.Get_RealEstateIDSubObject();
    // The view type is shared but the tag is not: under a sub-object the element is called
    // RealEstateIDSubObject.
    EXPECT_EQ(subOwn.NodeName(), "RealEstateIDSubObject");
    EXPECT_EQ(sub.Get_SubObjectUserID().Text(), "S1");
    EXPECT_EQ(sub.Get_SubObjectName(), "North");
    EXPECT_EQ(sub.Get_SubObjectArea(), "4.25");
    EXPECT_EQ(sub.Get_Extension().ChildNodes().FindNode("Note").Text(), "wet");
    EXPECT_EQ(sub.Get_SubObjectKey(), 94u);

    // Owner and auditor are separate elements of one view type.
    IXMLContactInformationType owner = object.Get_ForestOwner();
    IXMLContactInformationType auditor = object.Get_AuditingOrganisation();
    // Two views are equal when they stand for the same node. These have the same type but
    // different elements, so they must differ.
    EXPECT_FALSE(owner == auditor);
    EXPECT_EQ(owner.ChildNodes().FindNode("FirstName").Text(), "Anna");
    EXPECT_EQ(auditor.ChildNodes().FindNode("LastName").Text(), "Revisor");

    // An element's own text and its attribute are written apart.
    struct Case {
        // One row for each element that has both a text and an attribute. node is a general view
        // of the same element as the typed one; get and set wrap the typed accessors, whose view
        // types differ, so that one loop can drive them.
        const char* what;
        IXMLNode node;
        const char* attribute;
        const char* text;
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    // The lambdas below capture the views by value and are not mutable. The setters are therefore
    // called on const views, which works because a setter changes the element in the document and
    // not the view.
    auto contract = object.Get_ContractNumber();
    const Case cases[] = {
        {"contract number", contract, "ContractCategory", "K-881", [=] { return contract.Get_ContractCategory(); },
         [=](const QString& v) { contract.Set_ContractCategory(v); }},
        {"real estate", own, "agency", "Bygd 1:23", [=] { return own.Get_Agency(); },
         [=](const QString& v) { own.Set_Agency(v); }},
        {"sub-object real estate", subOwn, "agency", "Bygd 1:24", [=] { return subOwn.Get_Agency(); },
         [=](const QString& v) { subOwn.Set_Agency(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before anything is written, to be sure the attribute was there. Otherwise the test
        // would create it and prove nothing about keeping it apart.
        const QString before = c.get();
        EXPECT_FALSE(before.isEmpty());
        c.set("Changed");
        // Written through the typed view and read back by attribute name on the general view,
        // which checks the XML name as well as the round trip.
        EXPECT_EQ(c.node.GetAttribute(c.attribute).toString(), "Changed");
        EXPECT_EQ(c.get(), "Changed");
        EXPECT_EQ(c.node.Text(), c.text);
        // The second direction: after the attribute was changed without touching the text, the
        // text is changed and the attribute must stay.
        c.node.SetText("New text");
        EXPECT_EQ(c.get(), "Changed");
        // Still one attribute, so setting replaced the existing value and did not add another
        // attribute beside it.
        EXPECT_EQ(c.node.AttributeCount(), 1);
    }
}

TEST(V35ObjectDefinition, ListsHoldOnlyTheirOwnChildren)
{
    // The second object repeats the tags of the first with other values. A list that searched the
    // whole machine would count three certifications and three sub-objects.
    auto machine = MachineWith(std::string(kObjectDefinition) +
                               "<ObjectDefinition><ForestCertification>None</ForestCertification>"
                               "<ObjectKey>8</ObjectKey><SubObject><SubObjectKey>7</SubObjectKey></SubObject>"
                               "</ObjectDefinition>");
    auto objects = ObjectsOf(machine);
    ASSERT_EQ(objects.Count(), 2);
    auto first = objects[0];
    auto second = objects[1];

    auto certifications = first.Get_ForestCertification();
    // Stops before the subscripts below, which would throw if an item were missing.
    ASSERT_EQ(certifications.Count(), 2);
    EXPECT_EQ(certifications[0], "PEFC");
    EXPECT_EQ(certifications[1], "FSC");
    ASSERT_EQ(second.Get_ForestCertification().Count(), 1);
    EXPECT_EQ(second.Get_ForestCertification()[0], "None");

    auto subs = first.Get_SubObject();
    ASSERT_EQ(subs.Count(), 2);
    EXPECT_EQ(subs[1].Get_SubObjectKey(), 95u);
    ASSERT_EQ(second.Get_SubObject().Count(), 1);
    EXPECT_EQ(second.Get_SubObject()[0].Get_SubObjectKey(), 7u);

    // Appending a sub-object puts it under its own object, last.
    auto added = second.Get_SubObject().Add();
    added.Set_SubObjectKey(96);
    // Comparing the parent proves the element landed under the second object and not under the
    // machine or the first object.
    EXPECT_EQ(added.ParentNode(), second);
    EXPECT_TRUE(IsLastChildOf(added, second));
    EXPECT_EQ(second.Get_SubObject().Count(), 2);
    EXPECT_EQ(second.Get_SubObject()[1].Get_SubObjectKey(), 96u);
    EXPECT_EQ(added.FindChild("SubObjectKey").Text(), "96");
    // subs was made from the first object before the append and still counts two, so it is bound
    // to its own parent.
    EXPECT_EQ(subs.Count(), 2);
    // With two items the valid indexes are 0 and 1. Index 2 fails and the message carries the
    // index asked for.
    EXPECT_EQ(FailureOf([&] { subs[2]; }), "List index out of bounds (2)");
    EXPECT_EQ(ElementCount(machine, "SubObject"), 0);
}

TEST(V35ObjectDefinition, CardinalKeysAndTextsThatStayText)
{
    // The text written into the document and the number expected back from each of the six
    // whole-number members.
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    // Parsed as a 64-bit number; the low 32 bits are the value.
    const Case cases[] = {
        {"0", 0u}, {"94", 94u}, {"2147483648", 2147483648u}, {"4294967295", 4294967295u},
        {"4294967296", 0u}, {"4294967297", 1u}, {"-1", 4294967295u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string t = c.text;
        // The same text goes into all six whole-number members at once, so a single member with
        // another conversion rule is found. For 4294967296, which is 2 to the power 32, the low 32
        // bits are 0; for 4294967297 they are 1; and for -1 every bit is set, which reads as
        // 4294967295.
        auto machine = MachineWith(
            "<ObjectDefinition><ObjectKey>" + t + "</ObjectKey><SubObject><SubObjectKey>" + t +
            "</SubObjectKey></SubObject></ObjectDefinition><DiameterSectionDefinition><MinimumDiameter>" + t +
            "</MinimumDiameter><MinimumLength>" + t + "</MinimumLength><DiameterSectionKey>" + t +
            "</DiameterSectionKey><SpeciesGroupKey>" + t + "</SpeciesGroupKey></DiameterSectionDefinition>");
        auto object = ObjectsOf(machine)[0];
        // A list can be built straight from a parent node and a tag, without the machine view.
        IXMLDiameterSectionDefinitionMachineTypeList sections(machine, "DiameterSectionDefinition");
        auto section = sections[0];
        EXPECT_EQ(object.Get_ObjectKey(), c.value);
        EXPECT_EQ(object.Get_SubObject()[0].Get_SubObjectKey(), c.value);
        EXPECT_EQ(section.Get_MinimumDiameter(), c.value);
        EXPECT_EQ(section.Get_MinimumLength(), c.value);
        EXPECT_EQ(section.Get_DiameterSectionKey(), c.value);
        EXPECT_EQ(section.Get_SpeciesGroupKey(), c.value);
    }

    // Setters write unsigned digits; texts go in and out unchanged.
    auto machine = MachineWith("<ObjectDefinition/><DiameterSectionDefinition/>");
    // Both elements start without children, so the setters below have to create the child elements
    // they write to.
    auto object = ObjectsOf(machine)[0];
    IXMLDiameterSectionDefinitionMachineTypeList sections(machine, "DiameterSectionDefinition");
    object.Set_ObjectKey(4294967295u);
    // A signed conversion on the way out would have written -1 here.
    EXPECT_EQ(object.FindChild("ObjectKey").Text(), "4294967295");
    sections[0].Set_SpeciesGroupKey(3000000000u);
    EXPECT_EQ(sections[0].FindChild("SpeciesGroupKey").Text(), "3000000000");
    // The texts include leading and trailing spaces, a comma and an empty string. They must come
    // back unchanged, so the members neither trim nor parse what they are given.
    const QString texts[] = {" 12.5 ha ", "2023-04-02", "Tall, gran", ""};
    for (const auto& t : texts) {
        object.Set_ObjectArea(t);
        object.Set_StartDate(t);
        object.Set_EndDate(t);
        sections[0].Set_DiameterSectionName(t);
        sections[0].Set_DiameterSectionUsage(t);
        EXPECT_EQ(object.Get_ObjectArea(), t);
        EXPECT_EQ(object.Get_StartDate(), t);
        EXPECT_EQ(object.Get_EndDate(), t);
        EXPECT_EQ(sections[0].Get_DiameterSectionName(), t);
        EXPECT_EQ(sections[0].Get_DiameterSectionUsage(), t);
    }
    // Four writes went to ObjectArea in the loop. A single element afterwards shows that the first
    // write created it and the later ones reused it.
    EXPECT_EQ(ElementCount(object, "ObjectArea"), 1);
}

TEST(V35ObjectDiameterSection, MachineVariantAnswersBaseMembersAndKeys)
{
    // The sections stand on both sides of the object definition, so the list has to step over a
    // foreign sibling to find its second item.
    auto machine = MachineWith(
        "<DiameterSectionDefinition><DiameterSectionUserID agency=\"Buyer\">D1</DiameterSectionUserID>"
        "<DiameterSectionName>Pulp section</DiameterSectionName><MinimumDiameter>50</MinimumDiameter>"
        "<MinimumLength>270</MinimumLength><DiameterSectionUsage>Pulp</DiameterSectionUsage>"
        "<DiameterSectionKey>3</DiameterSectionKey><SpeciesGroupKey>89</SpeciesGroupKey>"
        "</DiameterSectionDefinition>" +
        std::string(kObjectDefinition) + "<DiameterSectionDefinition><DiameterSectionKey>4</DiameterSectionKey>"
                                         "</DiameterSectionDefinition>");
    IXMLDiameterSectionDefinitionMachineTypeList sections(machine, "DiameterSectionDefinition");
    ASSERT_EQ(sections.Count(), 2);
    // A copy as the base type, used for the members declared there. The two keys belong to the
    // machine variant and are read from the list item.
    IXMLDiameterSectionDefinitionType base = sections[0];
    EXPECT_EQ(base.Get_DiameterSectionUserID().Text(), "D1");
    EXPECT_EQ(base.Get_DiameterSectionName(), "Pulp section");
    EXPECT_EQ(base.Get_MinimumDiameter(), 50u);
    EXPECT_EQ(base.Get_MinimumLength(), 270u);
    EXPECT_EQ(base.Get_DiameterSectionUsage(), "Pulp");
    EXPECT_EQ(sections[0].Get_DiameterSectionKey(), 3u);
    EXPECT_EQ(sections[0].Get_SpeciesGroupKey(), 89u);
    EXPECT_EQ(sections[1].Get_DiameterSectionKey(), 4u);

    // An absent number is appended empty and then fails; a text reads empty.
    auto second = sections[1];
    // A getter on a missing number is not a pure read: it first appends the empty element and then
    // fails to convert it. The document is therefore changed even though the call threw.
    EXPECT_EQ(FailureOf([&] { second.Get_MinimumLength(); }), kNullToInt64);
    EXPECT_EQ(second.ChildNodes().Last().NodeName(), "MinimumLength");
    EXPECT_EQ(second.Get_DiameterSectionName(), "");
    // The new elements follow in the order they were read and not in schema order. The text member
    // also appended its element, although reading it did not fail.
    EXPECT_EQ(ElementNames(second),
              (std::vector<std::string>{"DiameterSectionKey", "MinimumLength", "DiameterSectionName"}));
    EXPECT_EQ(ObjectsOf(machine).Count(), 1);
}

TEST(V35ObjectDefinition, WhatTheMergeWriterDoesWithObjectLists)
{
    // The harvest object of a file is the text of the first object's user id;
    // duplicates by key go, the one put in first stays.
    auto machine = MachineWith(
        "<ObjectDefinition><ObjectUserID>289329</ObjectUserID><ObjectKey>3000000000</ObjectKey></ObjectDefinition>"
        "<Stem/>"
        "<ObjectDefinition><ObjectUserID>other</ObjectUserID><ObjectKey>1</ObjectKey></ObjectDefinition>"
        "<ObjectDefinition><ObjectUserID>dup</ObjectUserID><ObjectKey>3000000000</ObjectKey></ObjectDefinition>"
        "<ObjectDefinition><ObjectUserID>low bits</ObjectUserID><ObjectKey>4294967297</ObjectKey></ObjectDefinition>");
    // The object keys read as 3000000000, 1, 3000000000 and 1. The last is written as 4294967297,
    // which keeps only its low 32 bits, so it is a duplicate of the second object even though the
    // texts differ.
    auto objects = ObjectsOf(machine);
    ASSERT_EQ(objects.Count(), 4);
    EXPECT_EQ(objects[0].Get_ObjectUserID().Text(), "289329");

    // Runs from the back, because deleting an item moves only the later ones and leaves the
    // indexes still to come valid. At i = 3 the key 1 matches j = 1 and the item goes; at i = 2
    // the key 3000000000 matches j = 0 and goes; at i = 1 nothing matches. The earlier object of
    // each pair stays.
    for (int i = objects.Count() - 1; i >= 1; --i)
        for (int j = i - 1; j >= 0; --j)
            if (objects[j].Get_ObjectKey() == objects[i].Get_ObjectKey()) {
                // The inner loop must end right after this. Item i is gone, and a further
                // comparison would use the wrong item or an index out of range.
                objects.Delete(i);
                break;
            }
    ASSERT_EQ(objects.Count(), 2);
    EXPECT_EQ(objects[0].Get_ObjectUserID().Text(), "289329");
    EXPECT_EQ(objects[1].Get_ObjectUserID().Text(), "other");
    // The Stem between the objects kept its place, so deleting by list index did not remove by
    // child position.
    EXPECT_EQ(ElementNames(machine), (std::vector<std::string>{"ObjectDefinition", "Stem", "ObjectDefinition"}));

    // Removes the items of this list only; the machine and its stem remain.
    objects.Clear();
    EXPECT_EQ(objects.Count(), 0);
    EXPECT_EQ(ElementNames(machine), (std::vector<std::string>{"Stem"}));
    EXPECT_EQ(FailureOf([&] { objects[0]; }), "List index out of bounds (0)");
}

// ---- stems -----------------------------------------------------------------

TEST(V35Stem, OneViewAnswersCommonMembersAndItsKind)
{
    // One stem holding the common members and one kind. The Extension stands between the two
    // StemCoordinates elements, so the list has to collect them across other children.
    auto stem = StemOf(
        "<StemKey>12</StemKey><ObjectKey>7</ObjectKey><SubObjectKey>3</SubObjectKey>"
        "<SpeciesGroupKey>2</SpeciesGroupKey><OperatorKey>5</OperatorKey>"
        "<HarvestDate>2023-04-03T08:15:00+02:00</HarvestDate><BioEnergyAdaption>Stumps</BioEnergyAdaption>"
        "<StemNumber>41</StemNumber><ProcessingCategory>SingleTreeProcessing</ProcessingCategory>"
        "<StemCoordinates receiverPosition=\"Base machine position\"><Latitude>58.5</Latitude></StemCoordinates>"
        "<StemCode>Rot</StemCode><Extension><Cabin>1</Cabin></Extension>"
        "<StemCoordinates receiverPosition=\"Crane tip\"/>"
        "<StumpTreatment>true</StumpTreatment>"
        "<BoomPositioning boomPositioningCategory=\"Felling\"><BoomAngle>30</BoomAngle></BoomPositioning>"
        "<SingleTreeProcessedStem><DBH>312</DBH></SingleTreeProcessedStem>");
    const auto names = ElementNames(stem);
    // The base view reads the common members. The four kinds are declared in the harvested type,
    // so SingleTreeProcessedStem is read through stem instead.
    IXMLStemType common = stem;
    EXPECT_EQ(common.Get_StemKey(), 12u);
    EXPECT_EQ(common.Get_ObjectKey(), 7u);
    EXPECT_EQ(common.Get_SubObjectKey(), 3u);
    EXPECT_EQ(common.Get_SpeciesGroupKey(), 2u);
    EXPECT_EQ(common.Get_OperatorKey(), 5u);
    EXPECT_EQ(common.Get_HarvestDate(), "2023-04-03T08:15:00+02:00");
    EXPECT_EQ(common.Get_BioEnergyAdaption(), "Stumps");
    EXPECT_EQ(common.Get_StemNumber(), 41u);
    EXPECT_EQ(common.Get_ProcessingCategory(), "SingleTreeProcessing");
    EXPECT_EQ(common.Get_StemCode(), "Rot");
    EXPECT_EQ(common.Get_Extension().ChildNodes().FindNode("Cabin").Text(), "1");
    EXPECT_TRUE(common.Get_StumpTreatment());
    EXPECT_EQ(common.Get_BoomPositioning()[0].Get_BoomAngle(), 30u);
    EXPECT_EQ(stem.Get_SingleTreeProcessedStem().Get_DBH(), 312u);

    // Positions in document order, across the other children.
    auto positions = stem.Get_StemCoordinates();
    ASSERT_EQ(positions.Count(), 2);
    EXPECT_EQ(positions[0].GetAttribute("receiverPosition").toString(), "Base machine position");
    EXPECT_EQ(positions[1].GetAttribute("receiverPosition").toString(), "Crane tip");
    EXPECT_EQ(positions[0].ChildNodes().FindNode("Latitude").Text(), "58.5");
    // Equal to the names taken before, so none of the many getters above had to create an element.
    EXPECT_EQ(ElementNames(stem), names);
}

TEST(V35Stem, EveryNumberIsACardinal)
{
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    // Adds two cases to those of the object test. 4294967301 is 2 to the power 32 plus 5 and reads
    // as 5, and leading zeros are ignored, so 007 is seven and not an octal number.
    const Case cases[] = {
        {"1", 1u}, {"2147483648", 2147483648u}, {"4294967295", 4294967295u},
        {"4294967296", 0u}, {"4294967301", 5u}, {"-1", 4294967295u}, {"007", 7u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string t = c.text;
        // Wraps the current text in an element of the given name, so one expression can fill all
        // nine numbers of a stem and its boom positioning.
        auto e = [&](const char* name) { return "<" + std::string(name) + ">" + t + "</" + name + ">"; };
        auto stem = StemOf(e("StemKey") + e("ObjectKey") + e("SubObjectKey") + e("SpeciesGroupKey") +
                           e("OperatorKey") + e("StemNumber") + "<BoomPositioning>" + e("BoomAngle") +
                           e("BoomExtension") + e("MachineBearing") + "</BoomPositioning>");
        EXPECT_EQ(stem.Get_StemKey(), c.value);
        EXPECT_EQ(stem.Get_ObjectKey(), c.value);
        EXPECT_EQ(stem.Get_SubObjectKey(), c.value);
        EXPECT_EQ(stem.Get_SpeciesGroupKey(), c.value);
        EXPECT_EQ(stem.Get_OperatorKey(), c.value);
        EXPECT_EQ(stem.Get_StemNumber(), c.value);
        auto boom = stem.Get_BoomPositioning()[0];
        EXPECT_EQ(boom.Get_BoomAngle(), c.value);
        EXPECT_EQ(boom.Get_BoomExtension(), c.value);
        EXPECT_EQ(boom.Get_MachineBearing(), c.value);
    }

    auto stem = StemOf("<StemKey>1</StemKey>");
    // The first setter overwrites an existing element and the second creates a missing one. Both
    // values are above the signed 32-bit range.
    stem.Set_StemKey(4294967295u);
    stem.Set_StemNumber(2147483648u);
    EXPECT_EQ(stem.FindChild("StemKey").Text(), "4294967295");
    EXPECT_EQ(stem.FindChild("StemNumber").Text(), "2147483648");
    EXPECT_EQ(stem.Get_StemKey(), 4294967295u);
    // Overwriting did not leave a second StemKey behind.
    EXPECT_EQ(ElementCount(stem, "StemKey"), 1);
    // An absent key is appended empty, last, and fails.
    EXPECT_EQ(FailureOf([&] { stem.Get_OperatorKey(); }), kNullToInt64);
    EXPECT_EQ(stem.ChildNodes().Last().NodeName(), "OperatorKey");
    EXPECT_EQ(stem.ChildNodes().Last().Text(), "");
}

TEST(V35Stem, TextsStayTextAndStumpTreatmentIsBoolean)
{
    // This stem has no StumpTreatment, which the failure check further down depends on. The text
    // loop does not add one.
    auto stem = StemOf("<StemKey>1</StemKey>");
    const QString texts[] = {"2023-04-03T08:15:00.5+02:00", " 0012 ", "Logging residues, stumps", ""};
    for (const auto& t : texts) {
        stem.Set_HarvestDate(t);
        stem.Set_BioEnergyAdaption(t);
        stem.Set_ProcessingCategory(t);
        stem.Set_StemCode(t);
        EXPECT_EQ(stem.Get_HarvestDate(), t);
        EXPECT_EQ(stem.Get_BioEnergyAdaption(), t);
        EXPECT_EQ(stem.Get_ProcessingCategory(), t);
        EXPECT_EQ(stem.Get_StemCode(), t);
    }

    struct Case {
        const char* text;
        bool value;
    };
    // The flag accepts the words true and false in any case tried here, and also numbers, where
    // zero is false and a non-zero value is true. So -3 reads as true.
    const Case cases[] = {{"true", true}, {"TRUE", true}, {"False", false}, {"0", false}, {"1", true}, {"-3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = StemOf(std::string("<StumpTreatment>") + c.text + "</StumpTreatment>");
        EXPECT_EQ(s.Get_StumpTreatment(), c.value);
    }
    // Expected from the stem made at the top, whose flag is absent. A flag without a value fails
    // rather than counting as false, and the failed read leaves an empty element that the next
    // setter fills.
    EXPECT_EQ(FailureOf([&] { stem.Get_StumpTreatment(); }), kNullToBoolean);
    stem.Set_StumpTreatment(true);
    // Setters write the lower-case word, whatever notation a loaded document used.
    EXPECT_EQ(stem.FindChild("StumpTreatment").Text(), "true");
    stem.Set_StumpTreatment(false);
    EXPECT_EQ(stem.FindChild("StumpTreatment").Text(), "false");
    EXPECT_FALSE(stem.Get_StumpTreatment());
}

TEST(V35Stem, FourKindsOfStem)
{
    // Expected values for one kind of stem. The markers 0 and -1 stand for a member the kind does
    // not have; -1 is used for the counts because 0 would also be what an empty list gives.
    struct Case {
        const char* kind;
        const char* content;
        std::uint32_t bunchKey; // 0: the kind has none
        std::uint32_t dbh;
        const char* referenceDiameter;
        std::uint32_t referenceHeight;
        int grades;  // -1: the kind has no grades
        int logs;    // -1: the kind has no logs
        int volumes; // -1: the kind has no volumes
    };
    const Case cases[] = {
        {"SingleTreeProcessedStem",
         "<DBH>224</DBH><ReferenceDiameter referenceDiameterHeight=\"130\">225</ReferenceDiameter>"
         "<StemGrade><GradeValue gradeStartPosition=\"0\">2</GradeValue></StemGrade>"
         "<StemGrade><GradeValue gradeStartPosition=\"1040\">7</GradeValue></StemGrade>"
         "<Log><LogKey>1</LogKey></Log><Log><LogKey>2</LogKey></Log><Log><LogKey>3</LogKey></Log>",
         0, 224, "225", 130, 2, 3, -1},
        {"MultiTreeProcessedStem",
         "<StemBunchKey>307425</StemBunchKey><DBH>73</DBH>"
         "<ReferenceDiameter referenceDiameterHeight=\"91\">78</ReferenceDiameter>"
         "<StemGrade><GradeValue gradeStartPosition=\"0\">7</GradeValue></StemGrade><Log><LogKey>1</LogKey></Log>",
         307425, 73, "78", 91, 1, 1, -1},
        {"SingleTreeFelledStem",
         "<DBH>32</DBH><ReferenceDiameter referenceDiameterHeight=\"74\">35</ReferenceDiameter>"
         "<StemVolume stemVolumeCategory=\"m3sob\">0.41</StemVolume>"
         "<StemVolume stemVolumeCategory=\"m3sub\">0.37</StemVolume>",
         0, 32, "35", 74, -1, -1, 2},
        {"MultiTreeFelledStem",
         "<StemBunchKey>12</StemBunchKey><DBH>61</DBH>"
         "<ReferenceDiameter referenceDiameterHeight=\"100\">64</ReferenceDiameter>"
         "<StemVolume stemVolumeCategory=\"m3sob\">0.05</StemVolume>",
         12, 61, "64", 100, -1, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        // The tag and its content come from the table, so the four kinds run through the same
        // checks.
        auto stem = StemOf("<StemKey>1</StemKey><" + kind + ">" + c.content + "</" + kind + ">");
        // The starting values are the markers used in the table. A branch assigns only what its
        // kind has, and the rest then compares equal to the table.
        std::uint32_t bunch = 0, dbh = 0;
        // Starts without an element and is assigned in a branch. Assigning a view makes it stand
        // for that element, so the writes at the end of the loop reach the document.
        IXMLReferenceDiameterType reference;
        int grades = -1, logs = -1, volumes = -1;
        // Just one of the four getters may be called for each case. Asking for another kind would
        // append an empty element of that name and break the check of the stem's children below.
        if (kind == "SingleTreeProcessedStem") {
            auto s = stem.Get_SingleTreeProcessedStem();
            dbh = s.Get_DBH();
            reference = s.Get_ReferenceDiameter();
            grades = s.Get_StemGrade().Count();
            logs = s.Get_Log().Count();
            // Index 2 is the third log. The other processed kind has one log in its table row, so
            // the branches check different indexes.
            EXPECT_EQ(s.Get_Log()[2].Get_LogKey(), 3u);
            EXPECT_EQ(s.Get_StemGrade()[1].Get_GradeValue().Text(), "7");
            EXPECT_EQ(s.Get_StemGrade()[1].Get_GradeValue().Get_GradeStartPosition(), 1040u);
        } else if (kind == "MultiTreeProcessedStem") {
            auto s = stem.Get_MultiTreeProcessedStem();
            bunch = s.Get_StemBunchKey();
            dbh = s.Get_DBH();
            reference = s.Get_ReferenceDiameter();
            grades = s.Get_StemGrade().Count();
            logs = s.Get_Log().Count();
            EXPECT_EQ(s.Get_Log()[0].Get_LogKey(), 1u);
        } else if (kind == "SingleTreeFelledStem") {
            auto s = stem.Get_SingleTreeFelledStem();
            dbh = s.Get_DBH();
            reference = s.Get_ReferenceDiameter();
            volumes = s.Get_StemVolume().Count();
            EXPECT_EQ(s.Get_StemVolume()[1].Get_StemVolumeCategory(), "m3sub");
            EXPECT_EQ(s.Get_StemVolume()[1].Text(), "0.37");
        } else {
            auto s = stem.Get_MultiTreeFelledStem();
            bunch = s.Get_StemBunchKey();
            dbh = s.Get_DBH();
            reference = s.Get_ReferenceDiameter();
            volumes = s.Get_StemVolume().Count();
            EXPECT_EQ(s.Get_StemVolume()[0].Get_StemVolumeCategory(), "m3sob");
        }
        EXPECT_EQ(bunch, c.bunchKey);
        EXPECT_EQ(dbh, c.dbh);
        EXPECT_EQ(reference.Text(), c.referenceDiameter);
        EXPECT_EQ(reference.Get_ReferenceDiameterHeight(), c.referenceHeight);
        EXPECT_EQ(grades, c.grades);
        EXPECT_EQ(logs, c.logs);
        EXPECT_EQ(volumes, c.volumes);
        // Reading one kind adds none of the others.
        EXPECT_EQ(ElementNames(stem), (std::vector<std::string>{"StemKey", kind}));

        // The reference diameter's own text and its height are written apart.
        reference.Set_ReferenceDiameterHeight(4294967295u);
        // Setting the height attribute must not disturb the element's text, and below it is the
        // other way round.
        EXPECT_EQ(reference.Text(), c.referenceDiameter);
        EXPECT_EQ(reference.GetAttribute("referenceDiameterHeight").toString(), "4294967295");
        reference.SetText("300");
        EXPECT_EQ(reference.Get_ReferenceDiameterHeight(), 4294967295u);
        EXPECT_EQ(reference.Text(), "300");
    }
}

TEST(V35Stem, AnAbsentKindIsAppendedEmpty)
{
    // The stem holds one kind, and the test then asks for a different one.
    auto stem = StemOf("<StemKey>1</StemKey><SingleTreeProcessedStem><DBH>32</DBH></SingleTreeProcessedStem>");
    // Reading is enough to create the element. Code that wants to know which kind a stem has must
    // not find out by calling the four getters, as each absent kind would be added.
    auto felled = stem.Get_MultiTreeFelledStem();
    EXPECT_EQ(felled.NodeName(), "MultiTreeFelledStem");
    EXPECT_FALSE(felled.HasChildNodes());
    EXPECT_TRUE(IsLastChildOf(felled, stem));
    // Asking for a list adds nothing, in contrast to asking for a single child. The new element is
    // still empty after this line.
    EXPECT_EQ(felled.Get_StemVolume().Count(), 0);
    EXPECT_EQ(FailureOf([&] { felled.Get_DBH(); }), kNullToInt64);
    // The failed read left its empty DBH here, inside the new element, and not in the processed
    // stem that has a DBH of its own.
    EXPECT_EQ(ElementNames(felled), (std::vector<std::string>{"DBH"}));
    // The kind the stem holds is untouched and still answers.
    EXPECT_EQ(stem.Get_SingleTreeProcessedStem().Get_DBH(), 32u);
    EXPECT_EQ(ElementNames(stem),
              (std::vector<std::string>{"StemKey", "SingleTreeProcessedStem", "MultiTreeFelledStem"}));
    // A second read finds the element the first one added.
    EXPECT_EQ(stem.Get_MultiTreeFelledStem(), felled);
}

TEST(V35Stem, ListsHoldOnlyTheirOwnStemsChildren)
{
    // Four stems, one of each kind. In the first, grades, diameters and reversings are mixed, so
    // the lists must select by tag. Grades occur under two kinds and volumes under the other two,
    // which would expose a list that looked beyond its own parent.
    auto machine = MachineWith(
        "<Stem><StemKey>1</StemKey><SingleTreeProcessedStem>"
        "<StemGrade><GradeValue gradeStartPosition=\"0\">2</GradeValue></StemGrade>"
        "<StemDiameters diameterCategory=\"Over bark\"><DiameterMeasuredStartHeight>0</DiameterMeasuredStartHeight>"
        "<DiameterMeasuredEndHeight>20</DiameterMeasuredEndHeight>"
        "<DiameterValue diameterPosition=\"0\" diameterMeasurementCategory=\"Measured\" diameterRaw=\"391\">389"
        "</DiameterValue>"
        "<DiameterValue diameterPosition=\"10\" diameterMeasurementCategory=\"Measured\">374</DiameterValue>"
        "<DiameterValue diameterPosition=\"20\" diameterMeasurementCategory=\"Calculated\">361</DiameterValue>"
        "</StemDiameters>"
        "<Reversing><ReasonReversing>Crook</ReasonReversing><ReversingStartPosition>410</ReversingStartPosition>"
        "<ReversingEndPosition>380</ReversingEndPosition></Reversing>"
        "<StemGrade><GradeValue gradeStartPosition=\"500\">9</GradeValue></StemGrade>"
        "<Reversing><ReasonReversing>Rot</ReasonReversing></Reversing>"
        "</SingleTreeProcessedStem></Stem>"
        "<Stem><StemKey>2</StemKey><MultiTreeProcessedStem>"
        "<StemGrade><GradeValue gradeStartPosition=\"0\">4</GradeValue></StemGrade>"
        "</MultiTreeProcessedStem></Stem>"
        "<Stem><StemKey>3</StemKey><SingleTreeFelledStem>"
        "<StemVolume stemVolumeCategory=\"m3sob\">0.41</StemVolume></SingleTreeFelledStem></Stem>"
        "<Stem><StemKey>4</StemKey><MultiTreeFelledStem>"
        "<StemVolume stemVolumeCategory=\"m3sub\">0.02</StemVolume>"
        "<StemVolume stemVolumeCategory=\"m3sob\">0.03</StemVolume></MultiTreeFelledStem></Stem>");
    auto stems = StemsOf(machine);
    // The subscripts 0 to 3 below depend on this.
    ASSERT_EQ(stems.Count(), 4);

    auto single = stems[0].Get_SingleTreeProcessedStem();
    auto grades = single.Get_StemGrade();
    ASSERT_EQ(grades.Count(), 2);
    EXPECT_EQ(grades[0].Get_GradeValue().Text(), "2");
    EXPECT_EQ(grades[1].Get_GradeValue().Text(), "9");
    EXPECT_EQ(grades[1].Get_GradeValue().Get_GradeStartPosition(), 500u);
    auto multiGrades = stems[1].Get_MultiTreeProcessedStem().Get_StemGrade();
    ASSERT_EQ(multiGrades.Count(), 1);
    EXPECT_EQ(multiGrades[0].Get_GradeValue().Text(), "4");

    auto reversings = single.Get_Reversing();
    ASSERT_EQ(reversings.Count(), 2);
    EXPECT_EQ(reversings[0].Get_ReasonReversing(), "Crook");
    // The start of the reversing lies above its end, 410 against 380. The view returns both as
    // written and checks no order between them.
    EXPECT_EQ(reversings[0].Get_ReversingStartPosition(), 410u);
    EXPECT_EQ(reversings[0].Get_ReversingEndPosition(), 380u);
    EXPECT_EQ(reversings[1].Get_ReasonReversing(), "Rot");

    auto diameters = single.Get_StemDiameters();
    EXPECT_EQ(diameters.Get_DiameterCategory(), "Over bark");
    EXPECT_EQ(diameters.Get_DiameterMeasuredStartHeight(), 0u);
    EXPECT_EQ(diameters.Get_DiameterMeasuredEndHeight(), 20u);
    auto values = diameters.Get_DiameterValue();
    ASSERT_EQ(values.Count(), 3);
    // Positions and texts of the three values in document order. The position comes from an
    // attribute and the diameter from the element's own text.
    const std::uint32_t positions[] = {0, 10, 20};
    const char* texts[] = {"389", "374", "361"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(values[i].Get_DiameterPosition(), positions[i]);
        EXPECT_EQ(values[i].Text(), texts[i]);
    }
    EXPECT_EQ(values[0].Get_DiameterRaw(), 391u);
    EXPECT_EQ(values[2].Get_DiameterMeasurementCategory(), "Calculated");
    // A missing number attribute fails with the same message as a missing number element. The
    // first value has diameterRaw and the second does not.
    EXPECT_EQ(FailureOf([&] { values[1].Get_DiameterRaw(); }), kNullToInt64);
    // Even after the failed read the attribute reads as an empty text by name.
    EXPECT_EQ(values[1].GetAttribute("diameterRaw").toString(), "");

    auto singleVolumes = stems[2].Get_SingleTreeFelledStem().Get_StemVolume();
    auto multiVolumes = stems[3].Get_MultiTreeFelledStem().Get_StemVolume();
    ASSERT_EQ(singleVolumes.Count(), 1);
    ASSERT_EQ(multiVolumes.Count(), 2);
    EXPECT_EQ(multiVolumes[0].Get_StemVolumeCategory(), "m3sub");
    EXPECT_EQ(multiVolumes[1].Text(), "0.03");

    // A value added to one vector goes last under that vector only.
    auto added = values.Add();
    added.Set_DiameterPosition(30);
    added.SetText("350");
    EXPECT_TRUE(IsLastChildOf(added, diameters));
    // values was made before the append and counts the new item, so it reads the current children
    // each time.
    EXPECT_EQ(values.Count(), 4);
    EXPECT_EQ(values[3].Get_DiameterPosition(), 30u);
    EXPECT_EQ(stems[1].Get_MultiTreeProcessedStem().Get_StemGrade().Count(), 1);
}

TEST(V35Stem, BoomPositioningListGrowsThroughAppend)
{
    auto stem = StemOf("<StemKey>1</StemKey><SingleTreeProcessedStem><DBH>2</DBH></SingleTreeProcessedStem>");
    // The stem has no BoomPositioning yet. The list is kept and used for each of the insertions
    // below.
    auto booms = stem.Get_BoomPositioning();
    EXPECT_EQ(booms.Count(), 0);
    // Reading the list adds nothing.
    EXPECT_EQ(ElementNames(stem).size(), 2u);

    auto boom = booms.Add();
    EXPECT_EQ(boom.NodeName(), "BoomPositioning");
    EXPECT_EQ(boom.ParentNode(), stem);
    EXPECT_TRUE(IsLastChildOf(boom, stem));
    // The setters fill the element returned by Add. The list then finds the same element again at
    // index 0.
    boom.Set_BoomPositioningCategory("Felling");
    boom.Set_BoomAngle(30);
    boom.Set_BoomExtension(750);
    boom.Set_MachineBearing(359);
    ASSERT_EQ(booms.Count(), 1);
    EXPECT_EQ(booms[0].Get_BoomPositioningCategory(), "Felling");
    EXPECT_EQ(booms[0].Get_BoomAngle(), 30u);
    EXPECT_EQ(booms[0].Get_BoomExtension(), 750u);
    EXPECT_EQ(booms[0].Get_MachineBearing(), 359u);
    // The category is an attribute and so does not appear among the child elements. The others
    // stand in the order in which they were set.
    EXPECT_EQ(ElementNames(boom), (std::vector<std::string>{"BoomAngle", "BoomExtension", "MachineBearing"}));

    // Insert counts every child node of the stem; -1 appends.
    auto first = booms.Insert(0);
    first.Set_BoomPositioningCategory("Last log");
    auto last = booms.Insert(-1);
    ASSERT_EQ(booms.Count(), 3);
    // The new element went in front of StemKey, at child position 0, and is therefore also the
    // first item of the list. The one added earlier has moved to index 1.
    EXPECT_EQ(booms[0].Get_BoomPositioningCategory(), "Last log");
    EXPECT_EQ(stem.ChildNodes().First(), first);
    EXPECT_TRUE(IsLastChildOf(last, stem));
    // StemKey, the processed stem and three boom positionings make 5 children, so the insertion
    // tried next is at 6.
    const int children = stem.ChildNodes().Count();
    EXPECT_EQ(FailureOf([&] { booms.Insert(children + 1); }),
              "List index out of bounds (" + std::to_string(children + 1) + ")");
    // The position was rejected before anything was inserted, so the failed call left no element
    // behind.
    EXPECT_EQ(stem.ChildNodes().Count(), children);
}

// ---- logs ------------------------------------------------------------------

namespace {

// The children of one log, without the Log element, so that tests can place them under either
// processed kind. The LogLength stands between the diameters, the flags use two notations, TRUE
// and 0, and one volume has a decimal comma that must survive as text.
const char* const kLog =
    "<LogKey>2</LogKey><ProductKey>3000000000</ProductKey>"
    "<LogVolume logVolumeCategory=\"m3sob\" logMeasurementCategory=\"Machine\">0.107</LogVolume>"
    "<LogVolume logVolumeCategory=\"m3sub\" logMeasurementCategory=\"Operator\">0.096</LogVolume>"
    "<CuttingCategory><CuttingReason>Other manual</CuttingReason></CuttingCategory>"
    "<DiameterSectionProduction><DiameterSectionKey>3</DiameterSectionKey>"
    "<DiameterSectionVolume>0,0120</DiameterSectionVolume>"
    "<DiameterSectionLimitPosition>210</DiameterSectionLimitPosition></DiameterSectionProduction>"
    "<TopSawing>TRUE</TopSawing><FindButtEndFunction>0</FindButtEndFunction>"
    "<Extension extensionAction=\"keep\"><CuttingStartTime>t0</CuttingStartTime></Extension>"
    "<LogMeasurement logMeasurementCategory=\"Machine\">"
    "<LogDiameter logDiameterCategory=\"Mid ob\">215</LogDiameter>"
    "<LogDiameter logDiameterCategory=\"Top ob\">191</LogDiameter>"
    "<LogLength>304</LogLength>"
    "<LogDiameter logDiameterCategory=\"Top ub\">181</LogDiameter>"
    "</LogMeasurement>";

} // namespace

TEST(V35StemLog, LogUnderEitherProcessedKindAnswersEveryMember)
{
    auto machine = MachineWith("<Stem><SingleTreeProcessedStem><Log>" + std::string(kLog) +
                               "</Log></SingleTreeProcessedStem></Stem>"
                               "<Stem><MultiTreeProcessedStem><StemBunchKey>5</StemBunchKey><Log>" +
                               kLog + "</Log></MultiTreeProcessedStem></Stem>");
    auto stems = StemsOf(machine);
    // The view types of the two processed stems differ, but their log lists have the same item
    // type, so one array and one loop cover both.
    const IXMLLogHarvestedProductionType logs[] = {stems[0].Get_SingleTreeProcessedStem().Get_Log()[0],
                                                   stems[1].Get_MultiTreeProcessedStem().Get_Log()[0]};
    for (const auto& log : logs) {
        // The parent's element name tells in a failure message which kind the log came from.
        SCOPED_TRACE(Str(log.ParentNode().NodeName()));
        // Taken for each log before it is read, for the comparison at the end of the loop.
        const auto names = ElementNames(log);
        IXMLLogType base = log;
        EXPECT_EQ(base.Get_LogKey(), 2u);
        EXPECT_EQ(base.Get_ProductKey(), 3000000000u);
        EXPECT_EQ(base.Get_LogVolume().Count(), 2);
        EXPECT_EQ(base.Get_CuttingCategory().Get_CuttingReason(), "Other manual");
        // Checked before index 0 is used; the section's members would otherwise be read from an
        // item that is not there.
        ASSERT_EQ(base.Get_DiameterSectionProduction().Count(), 1);
        auto section = base.Get_DiameterSectionProduction()[0];
        EXPECT_EQ(section.Get_DiameterSectionKey(), 3u);
        EXPECT_EQ(section.Get_DiameterSectionVolume(), "0,0120");
        EXPECT_EQ(section.Get_DiameterSectionLimitPosition(), 210u);
        EXPECT_TRUE(base.Get_TopSawing());
        EXPECT_FALSE(base.Get_FindButtEndFunction());
        EXPECT_EQ(base.Get_Extension().GetAttribute("extensionAction").toString(), "keep");
        EXPECT_EQ(base.Get_Extension().ChildNodes().FindNode("CuttingStartTime").Text(), "t0");

        auto m = log.Get_LogMeasurement();
        EXPECT_EQ(m.Get_LogMeasurementCategory(), "Machine");
        EXPECT_EQ(m.Get_LogLength(), 304u);
        auto diameters = m.Get_LogDiameter();
        // Three diameters, although the length stands between the second and the third.
        ASSERT_EQ(diameters.Count(), 3);
        const char* categories[] = {"Mid ob", "Top ob", "Top ub"};
        const char* texts[] = {"215", "191", "181"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(diameters[i].Get_LogDiameterCategory(), categories[i]);
            EXPECT_EQ(diameters[i].Text(), texts[i]);
        }
        EXPECT_EQ(ElementNames(log), names);
    }
}

TEST(V35StemLog, ListsHoldOnlyTheirOwnLogsChildren)
{
    // The second log repeats several tags with other counts: one volume, two sections and one
    // diameter against two, one and three in the first. Mixing up the parents would change at
    // least one count.
    auto stem = StemOf(
        "<SingleTreeProcessedStem><Log>" + std::string(kLog) +
        "</Log><Log><LogKey>3</LogKey>"
        "<LogVolume logVolumeCategory=\"m3fub\">0.2</LogVolume>"
        "<DiameterSectionProduction><DiameterSectionKey>8</DiameterSectionKey></DiameterSectionProduction>"
        "<DiameterSectionProduction><DiameterSectionKey>9</DiameterSectionKey></DiameterSectionProduction>"
        "<LogMeasurement><LogDiameter logDiameterCategory=\"Butt ob\">300</LogDiameter></LogMeasurement>"
        "</Log></SingleTreeProcessedStem>");
    auto logs = stem.Get_SingleTreeProcessedStem().Get_Log();
    ASSERT_EQ(logs.Count(), 2);
    auto first = logs[0], second = logs[1];

    auto volumes = first.Get_LogVolume();
    ASSERT_EQ(volumes.Count(), 2);
    EXPECT_EQ(volumes[0].Get_LogVolumeCategory(), "m3sob");
    EXPECT_EQ(volumes[1].Get_LogMeasurementCategory(), "Operator");
    // Also stops the test if the second log's list had taken in the volumes of the first.
    ASSERT_EQ(second.Get_LogVolume().Count(), 1);
    EXPECT_EQ(second.Get_LogVolume()[0].Text(), "0.2");

    EXPECT_EQ(first.Get_DiameterSectionProduction().Count(), 1);
    auto sections = second.Get_DiameterSectionProduction();
    ASSERT_EQ(sections.Count(), 2);
    EXPECT_EQ(sections[0].Get_DiameterSectionKey(), 8u);
    EXPECT_EQ(sections[1].Get_DiameterSectionKey(), 9u);

    EXPECT_EQ(first.Get_LogMeasurement().Get_LogDiameter().Count(), 3);
    ASSERT_EQ(second.Get_LogMeasurement().Get_LogDiameter().Count(), 1);
    EXPECT_EQ(second.Get_LogMeasurement().Get_LogDiameter()[0].Get_LogDiameterCategory(), "Butt ob");

    // A volume's category and its own text are written apart.
    volumes[1].Set_LogVolumeCategory("m3fub");
    // The category was just changed and the text must still be the loaded one. Afterwards the text
    // is changed and both attributes must hold.
    EXPECT_EQ(volumes[1].Text(), "0.096");
    volumes[1].SetText("0.1");
    EXPECT_EQ(volumes[1].Get_LogVolumeCategory(), "m3fub");
    EXPECT_EQ(volumes[1].Get_LogMeasurementCategory(), "Operator");
    // The neighbouring volume has kept its text and its category, so the writes reached only the
    // item at index 1.
    EXPECT_EQ(volumes[0].Text(), "0.107");
    EXPECT_EQ(volumes[0].Get_LogVolumeCategory(), "m3sob");
}

TEST(V35StemLog, VolumeListStartsEmptyAndAppendsAfterEveryChild)
{
    // The log has neither a volume nor a section. Its last child is the measurement, which shows
    // where appended elements go.
    auto log = LogOf(
        "<LogKey>1</LogKey><Extension/><LogMeasurement><LogLength>400</LogLength></LogMeasurement>");
    // Both lists are made while empty and used again after items have been added.
    auto volumes = log.Get_LogVolume();
    auto sections = log.Get_DiameterSectionProduction();
    EXPECT_EQ(volumes.Count(), 0);
    EXPECT_EQ(sections.Count(), 0);
    // Reading the two lists adds nothing.
    EXPECT_EQ(ElementNames(log), (std::vector<std::string>{"LogKey", "Extension", "LogMeasurement"}));

    auto volume = volumes.Add();
    volume.Set_LogVolumeCategory("m3sub");
    volume.Set_LogMeasurementCategory("Machine");
    volume.SetText("0.25");
    // The new volume stands after LogMeasurement. Add does not sort by schema order; code that
    // needs a certain place has to use Insert with a child position.
    EXPECT_TRUE(IsLastChildOf(volume, log));
    EXPECT_EQ(ElementNames(log), (std::vector<std::string>{"LogKey", "Extension", "LogMeasurement", "LogVolume"}));
    ASSERT_EQ(volumes.Count(), 1);
    EXPECT_EQ(volumes[0].Get_LogVolumeCategory(), "m3sub");
    EXPECT_EQ(volumes[0].Get_LogMeasurementCategory(), "Machine");
    EXPECT_EQ(volumes[0].Text(), "0.25");

    auto section = sections.Add();
    section.Set_DiameterSectionVolume("0.0125");
    EXPECT_TRUE(IsLastChildOf(section, log));
    EXPECT_EQ(sections[0].Get_DiameterSectionVolume(), "0.0125");
    // The measurement still answers after two elements were appended behind it.
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogLength(), 400u);
}

TEST(V35StemLog, AbsentChildrenAreAppendedOnRead)
{
    // A log with nothing but its key, so each getter below meets a missing child.
    auto log = LogOf("<LogKey>1</LogKey>");
    auto cutting = log.Get_CuttingCategory();
    EXPECT_TRUE(IsLastChildOf(cutting, log));
    // The text getter appends CuttingReason inside the new CuttingCategory and reads it as empty.
    // Unlike a number or a flag, an absent text is no failure.
    EXPECT_EQ(cutting.Get_CuttingReason(), "");
    auto measurement = log.Get_LogMeasurement();
    EXPECT_TRUE(IsLastChildOf(measurement, log));
    EXPECT_EQ(measurement.Get_LogDiameter().Count(), 0);
    EXPECT_EQ(FailureOf([&] { measurement.Get_LogLength(); }), kNullToInt64);
    // Reading the diameter list added nothing, and the failed read of the length added its empty
    // element.
    EXPECT_EQ(ElementNames(measurement), (std::vector<std::string>{"LogLength"}));
    EXPECT_EQ(FailureOf([&] { log.Get_TopSawing(); }), kNullToBoolean);
    // The added children stand in the order in which they were first read. TopSawing is there
    // although reading it failed.
    EXPECT_EQ(ElementNames(log),
              (std::vector<std::string>{"LogKey", "CuttingCategory", "LogMeasurement", "TopSawing"}));
    // Read again, the same elements answer.
    EXPECT_EQ(log.Get_LogMeasurement(), measurement);
    EXPECT_EQ(ElementCount(log, "LogMeasurement"), 1);
}

TEST(V35StemLog, TextsCardinalsAndFlagsByTheirRules)
{
    auto log = LogOf("<LogKey>1</LogKey>");
    // The section has to be added through its list, whereas the measurement below comes into being
    // by being read.
    auto section = log.Get_DiameterSectionProduction().Add();
    auto measurement = log.Get_LogMeasurement();
    const QString texts[] = {"0.0125", "1,5", " Rot ", ""};
    for (const auto& t : texts) {
        section.Set_DiameterSectionVolume(t);
        // The first pass creates CuttingCategory and the later passes find it again, so the
        // repeated getter call writes to the same element.
        log.Get_CuttingCategory().Set_CuttingReason(t);
        EXPECT_EQ(section.Get_DiameterSectionVolume(), t);
        EXPECT_EQ(log.Get_CuttingCategory().Get_CuttingReason(), t);
    }
    // Zero, the first value that a signed 32-bit number cannot hold, and the largest value that
    // fits in 32 unsigned bits.
    const std::uint32_t numbers[] = {0u, 2147483648u, 4294967295u};
    for (auto n : numbers) {
        SCOPED_TRACE(n);
        log.Set_LogKey(n);
        log.Set_ProductKey(n);
        section.Set_DiameterSectionKey(n);
        section.Set_DiameterSectionLimitPosition(n);
        measurement.Set_LogLength(n);
        // Compared as text, to see the digits in the document and not merely a value that survives
        // a matching pair of wrong conversions.
        EXPECT_EQ(log.FindChild("ProductKey").Text(), QString::number(n));
        EXPECT_EQ(log.Get_LogKey(), n);
        EXPECT_EQ(log.Get_ProductKey(), n);
        EXPECT_EQ(section.Get_DiameterSectionKey(), n);
        EXPECT_EQ(section.Get_DiameterSectionLimitPosition(), n);
        EXPECT_EQ(measurement.Get_LogLength(), n);
    }
    for (bool b : {true, false}) {
        log.Set_TopSawing(b);
        // Set to the opposite of the other flag, so that getters or setters confusing the two
        // elements would be noticed.
        log.Set_FindButtEndFunction(!b);
        EXPECT_EQ(log.FindChild("TopSawing").Text(), b ? "true" : "false");
        EXPECT_EQ(log.Get_TopSawing(), b);
        EXPECT_EQ(log.Get_FindButtEndFunction(), !b);
    }
}

// ---- the machine's stem list, as the merged-file writer uses it ---------------------

namespace {

// Two stems of different kinds with an Extension between them. The second key is above the signed
// range, and the first stem has nested logs and a volume, so an incomplete copy can be told from a
// full one.
const char* const kSourceStems =
    "<Stem><StemKey>101</StemKey><ProcessingCategory>SingleTreeProcessing</ProcessingCategory>"
    "<SingleTreeProcessedStem><DBH>250</DBH><Log><LogKey>1</LogKey><ProductKey>11</ProductKey>"
    "<LogVolume logVolumeCategory=\"m3sub\">0.31</LogVolume></Log>"
    "<Log><LogKey>2</LogKey><ProductKey>12</ProductKey></Log></SingleTreeProcessedStem></Stem>"
    "<Extension><Note>between</Note></Extension>"
    "<Stem><StemKey>3000000000</StemKey><ProcessingCategory>SingleTreeFelling</ProcessingCategory>"
    "<SingleTreeFelledStem><DBH>180</DBH><StemVolume stemVolumeCategory=\"m3sob\">0.2</StemVolume>"
    "</SingleTreeFelledStem></Stem>";

} // namespace

TEST(V35StemList, ClearingLeavesEveryOtherChildOfTheMachine)
{
    auto machine = MachineWith(
        "<MachineKey>M</MachineKey><SpeciesGroupDefinition/>"
        "<Stem><StemKey>1</StemKey></Stem><!-- first --><Stem><StemKey>2</StemKey></Stem>"
        "<DiameterSectionDefinition/><Stem xmlns=\"urn:other\"><StemKey>9</StemKey></Stem>"
        "<UserDefinedData/><Stem><StemKey>3</StemKey></Stem>");
    auto stems = StemsOf(machine);
    // The document has four elements named Stem. The one that declares another default namespace
    // is not counted.
    ASSERT_EQ(stems.Count(), 3);
    stems.Clear();
    EXPECT_EQ(stems.Count(), 0);
    // A Stem of another namespace is no item and stays, as does the comment.
    EXPECT_EQ(ElementNames(machine), (std::vector<std::string>{"MachineKey", "SpeciesGroupDefinition",
                                                               "DiameterSectionDefinition", "Stem",
                                                               "UserDefinedData"}));
    // Five elements and the comment. Child nodes count comments, while ElementNames leaves them
    // out.
    EXPECT_EQ(machine.ChildNodes().Count(), 6);
    // The two leading elements have positions 0 and 1. The stem that stood before the comment is
    // gone, so the comment has moved up to 2.
    EXPECT_EQ(machine.ChildNodes()[2].NodeName(), "#comment");
    EXPECT_EQ(FailureOf([&] { stems[0]; }), "List index out of bounds (0)");
    // Clearing an empty list changes nothing.
    stems.Clear();
    EXPECT_EQ(machine.ChildNodes().Count(), 6);
}

TEST(V35StemList, StemsCopiedFromAnotherDocumentJoinTheList)
{
    // Two machines in two separate documents, so adding a node from one to the other has to copy
    // it across.
    auto source = MachineWith(kSourceStems);
    // The whole source as text, for comparison after the copies have been changed.
    const std::string sourceBefore = source.OwnerDocument()->SaveToString();
    auto target = MachineWith(
        "<MachineKey>T</MachineKey><Stem><StemKey>1</StemKey></Stem><DiameterSectionDefinition/>"
        "<UserDefinedData/>");
    auto stems = StemsOf(target);
    // Clears the old stem first, so the keys checked later come only from what is added below.
    stems.Clear();
    ASSERT_EQ(stems.Count(), 0);

    // Each item of the source list goes to the end of the target's child nodes.
    auto sourceStems = StemsOf(source);
    ASSERT_EQ(sourceStems.Count(), 2);
    // The source list does not shrink while this runs, because adding puts a copy into the target
    // and leaves the source item where it is. The loop can therefore count upwards against the
    // live Count.
    for (int i = 0; i < sourceStems.Count(); ++i)
        target.ChildNodes().Add(sourceStems[i]);
    // A third through Insert at -1, and an empty one through the list.
    target.ChildNodes().Insert(-1, sourceStems[0]);
    // Add on the list gives an element with no children. The setter then has to create its
    // StemKey.
    auto fresh = stems.Add();
    fresh.Set_StemKey(7);

    EXPECT_EQ(ElementNames(target), (std::vector<std::string>{"MachineKey", "DiameterSectionDefinition",
                                                              "UserDefinedData", "Stem", "Stem", "Stem",
                                                              "Stem"}));
    ASSERT_EQ(stems.Count(), 4);
    // The expected order is that of the insertions: both source stems, the first one again and the
    // new empty one.
    const std::uint32_t keys[] = {101u, 3000000000u, 101u, 7u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stems[i].Get_StemKey(), keys[i]);

    // A copied stem arrives whole and reads through the typed views.
    auto copied = stems[0].Get_SingleTreeProcessedStem();
    // Reading below the top level shows that the copy includes the nested elements and attributes
    // and not just the Stem element.
    EXPECT_EQ(copied.Get_DBH(), 250u);
    ASSERT_EQ(copied.Get_Log().Count(), 2);
    EXPECT_EQ(copied.Get_Log()[1].Get_ProductKey(), 12u);
    EXPECT_EQ(copied.Get_Log()[0].Get_LogVolume()[0].Text(), "0.31");
    EXPECT_EQ(stems[1].Get_SingleTreeFelledStem().Get_StemVolume()[0].Get_StemVolumeCategory(), "m3sob");

    // The copies are the target's own: the source stays as it was.
    stems[0].Set_StemKey(5);
    // The first and the third stem were copied from the same source item. Clearing the logs of one
    // must leave two logs in the other, which is checked at the end.
    stems[2].Get_SingleTreeProcessedStem().Get_Log().Clear();
    EXPECT_EQ(sourceStems[0].Get_StemKey(), 101u);
    EXPECT_EQ(source.OwnerDocument()->SaveToString(), sourceBefore);
    // The copies belong to the target's document and not to the one they were read from.
    EXPECT_EQ(stems[2].OwnerDocument(), target.OwnerDocument());
    EXPECT_EQ(stems[0].Get_SingleTreeProcessedStem().Get_Log().Count(), 2);
}

TEST(V35StemList, StemsInsertedBeforeAChildNodeJoinInDocumentOrder)
{
    auto source = MachineWith(kSourceStems);
    // Child positions at the start: MachineKey 0, stem 1 at 1, the comment at 2 and stem 2 at 3.
    auto target = MachineWith("<MachineKey>T</MachineKey><Stem><StemKey>1</StemKey></Stem><!-- c -->"
                              "<Stem><StemKey>2</StemKey></Stem>");
    auto stems = StemsOf(target);
    ASSERT_EQ(stems.Count(), 2);
    // Positions count every child node, the comment too.
    const int at = target.ChildNodes().IndexOf("Stem");
    EXPECT_EQ(at, 1);
    // Inserting at 1 puts the stem with key 3000000000 in front of stem 1, which moves to 2, and
    // the comment moves to 3. The next insertion at 3 therefore lands between stem 1 and the
    // comment.
    target.ChildNodes().Insert(at, StemsOf(source)[1]);
    target.ChildNodes().Insert(3, StemsOf(source)[0]);
    ASSERT_EQ(stems.Count(), 4);
    const std::uint32_t keys[] = {3000000000u, 1u, 101u, 2u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stems[i].Get_StemKey(), keys[i]);
    // Both insertions took place before the comment, so it moved from position 2 to 4.
    EXPECT_EQ(target.ChildNodes()[4].NodeName(), "#comment");
    // Removed through the child-node list, a stem leaves the list too.
    target.ChildNodes().Delete(2);
    // Child position 2 held stem 1, which was item 1 of the list. The stem with key 101 has taken
    // that index, without the list being made again.
    ASSERT_EQ(stems.Count(), 3);
    EXPECT_EQ(stems[1].Get_StemKey(), 101u);
    // Five children remain: the machine key, three stems and the comment. The position tried next
    // is therefore 6 and is refused.
    const int children = target.ChildNodes().Count();
    EXPECT_EQ(FailureOf([&] { target.ChildNodes().Insert(children + 1, StemsOf(source)[0]); }),
              "List index out of bounds (" + std::to_string(children + 1) + ")");
    EXPECT_EQ(stems.Count(), 3);
}

TEST(V35StemList, PrefixedStemsJoinATargetThatDeclaresThePrefix)
{
    // A source written with the sfd prefix; the target carries both
    // declarations, as the writer's namespace attributes give it.
    auto source = BindHarvestedProduction(xml::Document::LoadFromString(
                                              "<sfd:HarvestedProduction xmlns:sfd=\"urn:silvanor:stanford2010\">"
                                              "<sfd:Machine><sfd:Stem><sfd:StemKey>44</sfd:StemKey>"
                                              "<sfd:SingleTreeProcessedStem><sfd:Log><sfd:LogKey>1</sfd:LogKey>"
                                              "</sfd:Log></sfd:SingleTreeProcessedStem></sfd:Stem></sfd:Machine>"
                                              "</sfd:HarvestedProduction>"))
                      .ChildNodes()
                      .FindNode("Machine");
    // The names Machine and Stem are given without a prefix and still find the sfd elements, so
    // matching goes by local name and namespace.
    auto sourceStems = StemsOf(source);
    ASSERT_EQ(sourceStems.Count(), 1);
    EXPECT_EQ(sourceStems[0].Get_StemKey(), 44u);

    // The extra root attribute starts with a space, as DocumentOf needs. It binds sfd to the same
    // namespace as the default one, so elements written either way belong to one vocabulary.
    auto target = BindHarvestedProduction(
                      DocumentOf("<Machine><Stem><StemKey>1</StemKey></Stem></Machine>",
                                 " xmlns:sfd=\"urn:silvanor:stanford2010\""))
                      .ChildNodes()
                      .FindNode("Machine");
    auto stems = StemsOf(target);
    // The copy keeps its prefix, and the prefix has to be declared in the target to mean anything
    // there. Here the root's declaration provides it.
    target.ChildNodes().Add(sourceStems[0]);
    ASSERT_EQ(stems.Count(), 2);
    // NodeName includes the prefix. Code comparing it with the bare name Stem would miss this
    // item, although the list counts it.
    EXPECT_EQ(stems[1].NodeName(), "sfd:Stem");
    EXPECT_EQ(stems[1].Get_StemKey(), 44u);
    EXPECT_EQ(stems[1].Get_SingleTreeProcessedStem().Get_Log()[0].Get_LogKey(), 1u);
    // Members added to the copy take its prefix.
    stems[1].Set_StemNumber(3);
    EXPECT_EQ(stems[1].ChildNodes().Last().NodeName(), "sfd:StemNumber");
}

TEST(V35StemList, DeletingUnselectedStemsFromTheLast)
{
    auto machine = MachineWith(
        "<MachineKey>M</MachineKey><ObjectDefinition><ObjectKey>1</ObjectKey></ObjectDefinition>"
        "<Stem><StemKey>1</StemKey></Stem><Stem><StemKey>2</StemKey></Stem><!-- kept -->"
        "<Stem><StemKey>3000000000</StemKey></Stem><Extension><Note/></Extension>"
        "<Stem><StemKey>4</StemKey></Stem><Stem><StemKey>5</StemKey></Stem>"
        "<UserDefinedData/>");
    auto stems = StemsOf(machine);
    // Five stems, spread around a comment and an Extension that must both remain.
    ASSERT_EQ(stems.Count(), 5);
    // The keys to keep. They are held as unsigned 32-bit numbers, the type the getter returns, so
    // the large key is found.
    const std::set<std::uint32_t> kept{2u, 3000000000u, 5u};
    // From the last to the first, so that a deletion does not shift an item still to be looked at.
    // Key 4 goes at index 3 and key 1 at index 0. Counting upwards would skip the item that moves
    // into a freed place.
    for (int i = stems.Count() - 1; i >= 0; --i)
        if (!kept.count(stems[i].Get_StemKey()))
            stems.Delete(i);
    ASSERT_EQ(stems.Count(), 3);
    EXPECT_EQ(stems[0].Get_StemKey(), 2u);
    EXPECT_EQ(stems[1].Get_StemKey(), 3000000000u);
    EXPECT_EQ(stems[2].Get_StemKey(), 5u);
    EXPECT_EQ(ElementNames(machine), (std::vector<std::string>{"MachineKey", "ObjectDefinition", "Stem", "Stem",
                                                               "Extension", "Stem", "UserDefinedData"}));
    // The first stem stood before the comment and was deleted, so the comment moved from position
    // 4 to 3.
    EXPECT_EQ(machine.ChildNodes()[3].NodeName(), "#comment");

    // Remove gives the index the stem had; an index outside fails, nothing goes.
    auto middle = stems[1];
    EXPECT_EQ(stems.Remove(middle), 1);
    EXPECT_EQ(stems.Count(), 2);
    // An element that is no item of the list gives -1 and is not removed.
    EXPECT_EQ(stems.Remove(machine.ChildNodes().FindNode("Extension")), -1);
    // Two items are left, so 2 is one too far. A negative index is refused as well; here -1 does
    // not mean the end, as it does for Insert.
    EXPECT_EQ(FailureOf([&] { stems.Delete(2); }), "List index out of bounds (2)");
    EXPECT_EQ(FailureOf([&] { stems.Delete(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(stems.Count(), 2);
    // The saved text shows that the elements are gone from the document and not just from the
    // list. 3000000000 was taken out by Remove, 4 by the loop, and 5 is still present.
    const std::string saved = machine.OwnerDocument()->SaveToString();
    EXPECT_EQ(saved.find("3000000000"), std::string::npos);
    EXPECT_EQ(saved.find("<StemKey>4</StemKey>"), std::string::npos);
    EXPECT_NE(saved.find("<StemKey>5</StemKey>"), std::string::npos);
}

// ---- user-defined data -------------------------------------------------------

namespace {

// The first group has an object key but no table. In the second the key stands between two tables,
// and a Note stands between two rows, so each collection has to skip foreign children. The second
// row has no rowOrder, and one columnOrder is written as 02.
const char* const kUserData =
    "<UserDefinedData>"
    "<DataTableGroup tableGroupID=\"g1\" tableGroupName=\"First\"><ObjectKey>88</ObjectKey></DataTableGroup>"
    "<Extension/>"
    "<DataTableGroup tableGroupID=\"g2\" tableGroupName=\"Second\">"
    "<DataTable tableID=\"t1\" tableName=\"Rot\">"
    "<Row rowID=\"r1\" rowOrder=\"2\"><OperatorKey>5</OperatorKey>"
    "<ModificationDate modificationAuthor=\"op\">2020-02-10</ModificationDate>"
    "<Coordinates receiverPosition=\"Base machine position\"><Altitude>190</Altitude></Coordinates>"
    "<ColumnData columnID=\"c1\" columnName=\"Share\" columnOrder=\"02\" cellID=\"x1\">0.4</ColumnData>"
    "<ColumnData columnID=\"c2\" columnName=\"Kind\" columnOrder=\"1\" cellID=\"x2\">Brown</ColumnData>"
    "</Row><Note/><Row rowID=\"r2\"><ColumnData columnID=\"c9\">other row</ColumnData></Row></DataTable>"
    "<ObjectKey>4294967295</ObjectKey><DataTable tableID=\"t2\"/>"
    "</DataTableGroup></UserDefinedData>";

IXMLUserDefinedDataHarvestedProductionType UserDataOf(const std::string& body)
{
    // The collection view is made from the element itself, since it counts the groups directly
    // below that element. The body must contain a UserDefinedData element.
    return IXMLUserDefinedDataHarvestedProductionType(MachineWith(body).ChildNodes().FindNode("UserDefinedData"));
}

} // namespace

TEST(V35UserData, GroupsTablesAndRowsCountOnlyTheirItems)
{
    auto data = UserDataOf(kUserData);
    // The Extension between the groups is not counted, so the second group has index 1 and not 2.
    ASSERT_EQ(data.Count(), 2);
    IXMLDataTableGroupHarvestedProductionType group = data.Get_DataTableGroup(1);
    EXPECT_EQ(group.Get_TableGroupID(), "g2");
    EXPECT_EQ(group.Get_TableGroupName(), "Second");
    EXPECT_EQ(group.Get_ObjectKey(), 4294967295u);
    EXPECT_EQ(data.Get_DataTableGroup(0).Get_ObjectKey(), 88u);
    // This group contains an ObjectKey only. It counts as having no tables, because a group's
    // items are its DataTable children.
    EXPECT_EQ(data.Get_DataTableGroup(0).Count(), 0);
    EXPECT_EQ(FailureOf([&] { data.Get_DataTableGroup(2); }), "List index out of bounds (2)");

    // The group's tables skip its object key; a table's rows skip the note.
    ASSERT_EQ(group.Count(), 2);
    EXPECT_EQ(group.Get_DataTable(1).Get_TableID(), "t2");
    IXMLDataTableType table = group.Get_DataTable(0);
    EXPECT_EQ(table.Get_TableID(), "t1");
    EXPECT_EQ(table.Get_TableName(), "Rot");
    ASSERT_EQ(table.Count(), 2);

    IXMLRowType row = table.Get_Row(0);
    EXPECT_EQ(row.Get_RowID(), "r1");
    EXPECT_EQ(row.Get_RowOrder(), 2u);
    EXPECT_EQ(row.Get_OperatorKey(), 5u);
    // Below the row, members are reached as in other views: the date's author is an attribute of
    // its element, and the altitude is a child of the coordinates.
    EXPECT_EQ(row.Get_ModificationDate().Text(), "2020-02-10");
    EXPECT_EQ(row.Get_ModificationDate().GetAttribute("modificationAuthor").toString(), "op");
    EXPECT_EQ(row.Get_Coordinates().ChildNodes().FindNode("Altitude").Text(), "190");

    // Each row lists its own cells, in document order.
    auto cells = row.Get_ColumnData();
    ASSERT_EQ(cells.Count(), 2);
    EXPECT_EQ(cells[0].Get_ColumnID(), "c1");
    EXPECT_EQ(cells[0].Get_ColumnName(), "Share");
    EXPECT_EQ(cells[0].Get_CellID(), "x1");
    EXPECT_EQ(cells[0].Text(), "0.4");
    EXPECT_EQ(cells[1].Text(), "Brown");
    // The column order is text, in contrast to the row order, which is a number. This is why 02
    // and 1 can both stand as written.
    EXPECT_EQ(cells[1].Get_ColumnOrder(), "1");
    // The second row's cell has its own list and does not appear among the two cells of the first.
    auto otherCells = table.Get_Row(1).Get_ColumnData();
    ASSERT_EQ(otherCells.Count(), 1);
    EXPECT_EQ(otherCells[0].Text(), "other row");
    // The second row has no rowOrder attribute. A missing number attribute fails here just as a
    // missing number element does.
    EXPECT_EQ(FailureOf([&] { table.Get_Row(1).Get_RowOrder(); }), kNullToInt64);
}

TEST(V35UserData, AppendedRowsAndCellsLandUnderTheirOwner)
{
    auto machine = MachineWith("<Stem><StemKey>1</StemKey></Stem>");
    // An absent user-data element is added on reading, empty.
    IXMLUserDefinedDataHarvestedProductionType data(machine.ChildNode("UserDefinedData"));
    // The element was created by the lookup above and holds no group yet.
    EXPECT_EQ(data.Count(), 0);

    // Add is called on the data view itself and returns a group. The group and the table below
    // work the same way, each adding its own kind of item.
    auto group = data.Add();
    EXPECT_EQ(group.NodeName(), "DataTableGroup");
    group.Set_TableGroupID("g");
    group.Set_ObjectKey(23);
    auto table = group.Add();
    table.Set_TableName("Volumes");
    // The ObjectKey set before the table is a child of the group too, but it is not counted.
    EXPECT_EQ(group.Count(), 1);
    EXPECT_TRUE(IsLastChildOf(table, group));

    auto first = table.Add();
    first.Set_RowOrder(1);
    auto second = table.Add();
    second.Set_RowID("r2");
    second.Set_RowOrder(4294967295u);
    // The attribute holds unsigned digits, so the largest 32-bit value is not written as -1.
    EXPECT_EQ(second.GetAttribute("rowOrder").toString(), "4294967295");
    EXPECT_TRUE(IsLastChildOf(second, table));
    EXPECT_EQ(second.Get_ColumnData().Count(), 0);
    // Each call of Get_ColumnData makes a new list over the same row. The cell added through this
    // one is found again through others further down.
    auto cell = second.Get_ColumnData().Add();
    EXPECT_EQ(cell.ParentNode(), second);
    cell.Set_ColumnOrder("01");
    cell.SetText("3.5");
    // Goes in front of the two existing rows, so first moves to index 1 and second to index 2.
    auto head = table.Insert(0);
    head.Set_RowID("head");

    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Get_Row(0).Get_RowID(), "head");
    EXPECT_EQ(table.Get_Row(1).Get_RowOrder(), 1u);
    EXPECT_EQ(table.Get_Row(2).Get_RowOrder(), 4294967295u);
    EXPECT_EQ(table.Get_Row(2).Get_ColumnData()[0].Text(), "3.5");
    EXPECT_EQ(table.Get_Row(2).Get_ColumnData()[0].Get_ColumnOrder(), "01");
    // The row in the middle has no cell, so the cell was added to its owner and not to the table.
    EXPECT_EQ(table.Get_Row(1).Get_ColumnData().Count(), 0);
    // Reached again from the top, which shows that the elements added step by step are joined into
    // one tree.
    EXPECT_EQ(data.Get_DataTableGroup(0).Get_DataTable(0).Get_TableName(), "Volumes");
    EXPECT_EQ(data.Get_DataTableGroup(0).Get_ObjectKey(), 23u);

    // The index returned is the one the row had at the moment of removal. It was added first, but
    // the row inserted at the front had pushed it to 1.
    EXPECT_EQ(table.Remove(first), 1);
    EXPECT_EQ(table.Count(), 2);
    // The last row has moved up into the free index.
    EXPECT_EQ(table.Get_Row(1).Get_RowID(), "r2");
}

TEST(V35UserData, CellTextAndAttributesAreIndependent)
{
    // Every view on this chain is a temporary. The cell alone stays and continues to work on the
    // document that was loaded for it.
    auto cell = UserDataOf(kUserData).Get_DataTableGroup(1).Get_DataTable(0).Get_Row(0).Get_ColumnData()[0];
    cell.Set_ColumnID("c7");
    cell.Set_ColumnName("Share of rot");
    cell.Set_ColumnOrder(" 3 ");
    // An empty value is a case of its own: the attribute has to stay with an empty text and not
    // disappear, which the count at the end confirms.
    cell.Set_CellID("");
    EXPECT_EQ(cell.Text(), "0.4");
    cell.SetText("0.5");
    EXPECT_EQ(cell.Get_ColumnID(), "c7");
    EXPECT_EQ(cell.Get_ColumnName(), "Share of rot");
    EXPECT_EQ(cell.Get_ColumnOrder(), " 3 ");
    EXPECT_EQ(cell.Get_CellID(), "");
    EXPECT_EQ(cell.Text(), "0.5");
    // The four attributes are still there, including the empty one, and the writes added no
    // others.
    EXPECT_EQ(cell.AttributeCount(), 4);
}

// ---- lists of simple values ----------------------------------------------------------

TEST(V35UserDataSimpleLists, WholeNumberListsTakeAndGiveCardinals)
{
    // The item tags the views give the two whole-number lists.
    const char* const tags[] = {"DistanceClassLowerLimit", "DBHClassLowerLimit", "GradeIncluded",
                                "PermittedGradeNumber"};
    for (const char* tag : tags) {
        SCOPED_TRACE(tag);
        // A fresh host for each tag, with one foreign child that must be neither counted nor lost.
        auto host = MachineWith("<Host><Other>1</Other></Host>").ChildNodes().FindNode("Host");
        IXMLNonNegativeIntegerList list(host, tag);
        EXPECT_EQ(list.Count(), 0);

        // Add takes the number itself and returns the node it made. The list supplies the tag, so
        // the caller does not name the element.
        auto seven = list.Add(7);
        EXPECT_EQ(seven.NodeName(), tag);
        EXPECT_EQ(seven.Text(), "7");
        EXPECT_TRUE(IsLastChildOf(seven, host));
        ASSERT_EQ(list.Count(), 1);
        // Get_Item and the subscript used below give the same value, the number and not a node.
        EXPECT_EQ(list.Get_Item(0), 7u);

        // Insert counts every child node of the host.
        auto big = list.Insert(0, 4294967295u);
        // Position 0 lies in front of the Other element. The new item is both the host's first
        // child and the first item of the list.
        EXPECT_EQ(host.ChildNodes().First(), big);
        EXPECT_EQ(big.Text(), "4294967295");
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list[0], 4294967295u);
        EXPECT_EQ(list[1], 7u);
        // A second list over the same host and tag sees both items, because the values are stored
        // in the document and not in the list.
        EXPECT_EQ(IXMLPositiveIntegerList(host, tag).Count(), 2);
        EXPECT_EQ(FailureOf([&] { list.Get_Item(2); }), "List index out of bounds (2)");
        EXPECT_EQ(ElementCount(host, "Other"), 1);
    }

    // Items read by the Cardinal rule.
    auto host = MachineWith("<Host><GradeIncluded>-1</GradeIncluded><GradeIncluded>4294967297</GradeIncluded>"
                            "<GradeIncluded/><Other>3</Other></Host>")
                    .ChildNodes()
                    .FindNode("Host");
    // Three items, one of them empty, and a foreign child whose 3 must not appear.
    IXMLPositiveIntegerList grades(host, "GradeIncluded");
    // The empty element counts as an item. Code looping up to Count can therefore still meet an
    // item whose value cannot be read.
    ASSERT_EQ(grades.Count(), 3);
    EXPECT_EQ(grades[0], 4294967295u);
    // The written value is 4294967297 and only its low 32 bits remain. On the line before, -1
    // became the largest value in the same way.
    EXPECT_EQ(grades[1], 1u);
    EXPECT_EQ(FailureOf([&] { grades[2]; }), kNullToInt64);
}

TEST(V35UserDataSimpleLists, ForestCertificationItemsAreTextAndAnEmptyOneFails)
{
    // The ObjectName is present but empty. It is compared later with an empty certification.
    auto machine = MachineWith("<ObjectDefinition><ObjectName/><ObjectKey>1</ObjectKey></ObjectDefinition>");
    auto object = ObjectsOf(machine)[0];
    auto certifications = object.Get_ForestCertification();
    EXPECT_EQ(certifications.Count(), 0);

    // Because the items are simple texts, Add takes the value directly, in contrast to the view
    // lists where an empty element is added and then filled.
    auto abc = certifications.Add("abc");
    EXPECT_EQ(abc.NodeName(), "ForestCertification");
    EXPECT_EQ(abc.Text(), "abc");
    EXPECT_TRUE(IsLastChildOf(abc, object));
    ASSERT_EQ(certifications.Count(), 1);
    EXPECT_EQ(certifications.Get_Item(0), "abc");
    auto first = certifications.Insert(0, " PEFC ");
    EXPECT_EQ(object.ChildNodes().First(), first);
    // The spaces around the text are kept.
    EXPECT_EQ(certifications[0], " PEFC ");
    EXPECT_EQ(certifications[1], "abc");

    // An empty item is counted but cannot be read; an empty text member reads empty.
    certifications.Add("");
    ASSERT_EQ(certifications.Count(), 3);
    // Adding an empty text succeeded and only reading it back fails. Writing and reading are
    // therefore not symmetrical for this list, and callers should not add an empty certification
    // they mean to read.
    EXPECT_EQ(FailureOf([&] { certifications.Get_Item(2); }), kNullToOleStr);
    EXPECT_EQ(object.Get_ObjectName(), "");
    // The same result for an empty item that was loaded with the document, so the failure does not
    // depend on how the item was added.
    auto loaded = ObjectsOf(MachineWith("<ObjectDefinition><ForestCertification>FSC</ForestCertification>"
                                        "<ForestCertification></ForestCertification></ObjectDefinition>"))[0]
                      .Get_ForestCertification();
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded[0], "FSC");
    EXPECT_EQ(FailureOf([&] { loaded[1]; }), kNullToOleStr);
}

// ---- a small document, every area -------------------------------------------------------

namespace {

// The stems use each of the four kinds once and differ in what they leave out. Only the first has
// object, sub-object and operator keys, coordinates and a reversing, and only its first log has a
// section. Code walking these stems must not read the missing members, since that would add
// elements or fail.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- merged -->
<HarvestedProduction xmlns="urn:silvanor:stanford2010" version="3.5">
<HarvestedProductionHeader><CountryCode>752</CountryCode></HarvestedProductionHeader>
<Machine>
<MachineKey>M-35</MachineKey>
<DiameterSectionDefinition><DiameterSectionUserID agency="Buyer">DS1</DiameterSectionUserID><DiameterSectionName>Pulp top</DiameterSectionName><MinimumDiameter>50</MinimumDiameter><MinimumLength>270</MinimumLength><DiameterSectionUsage>Pulp</DiameterSectionUsage><DiameterSectionKey>4</DiameterSectionKey><SpeciesGroupKey>1</SpeciesGroupKey></DiameterSectionDefinition>
<ObjectDefinition><ObjectUserID agency="Buyer">OBJ-35</ObjectUserID><ObjectName>Norra skiftet</ObjectName><ForestCertification>PEFC</ForestCertification><ObjectArea>3.2</ObjectArea><ObjectKey>7</ObjectKey><StartDate>2023-04-03</StartDate><SubObject><SubObjectName>A</SubObjectName><SubObjectKey>3</SubObjectKey></SubObject></ObjectDefinition>
<Stem>
<StemKey>2147483649</StemKey><ObjectKey>7</ObjectKey><SubObjectKey>3</SubObjectKey><SpeciesGroupKey>1</SpeciesGroupKey><OperatorKey>2</OperatorKey>
<HarvestDate>2023-04-03T08:15:00+02:00</HarvestDate><StemNumber>1</StemNumber><ProcessingCategory>SingleTreeProcessing</ProcessingCategory>
<StemCoordinates receiverPosition="Base machine position"><Latitude>58.5</Latitude><Longitude>16.0</Longitude></StemCoordinates>
<StemCode>Rot</StemCode><StumpTreatment>true</StumpTreatment>
<BoomPositioning boomPositioningCategory="Felling"><BoomAngle>30</BoomAngle><BoomExtension>700</BoomExtension><MachineBearing>90</MachineBearing></BoomPositioning>
<SingleTreeProcessedStem><DBH>312</DBH><ReferenceDiameter referenceDiameterHeight="130">298</ReferenceDiameter>
<StemGrade><GradeValue gradeStartPosition="0">1</GradeValue></StemGrade>
<StemDiameters diameterCategory="Over bark"><DiameterMeasuredStartHeight>0</DiameterMeasuredStartHeight><DiameterMeasuredEndHeight>10</DiameterMeasuredEndHeight>
<DiameterValue diameterPosition="0" diameterMeasurementCategory="Measured">330</DiameterValue><DiameterValue diameterPosition="10" diameterMeasurementCategory="Measured">318</DiameterValue></StemDiameters>
<Reversing><ReasonReversing>Crook</ReasonReversing><ReversingStartPosition>410</ReversingStartPosition><ReversingEndPosition>380</ReversingEndPosition></Reversing>
<Log><LogKey>1</LogKey><ProductKey>11</ProductKey><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.412</LogVolume>
<CuttingCategory><CuttingReason>Automatic</CuttingReason></CuttingCategory>
<DiameterSectionProduction><DiameterSectionKey>4</DiameterSectionKey><DiameterSectionVolume>0.012</DiameterSectionVolume><DiameterSectionLimitPosition>460</DiameterSectionLimitPosition></DiameterSectionProduction>
<LogMeasurement logMeasurementCategory="Machine"><LogDiameter logDiameterCategory="Top ub">251</LogDiameter><LogLength>490</LogLength></LogMeasurement></Log>
<Log><LogKey>2</LogKey><ProductKey>12</ProductKey><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.218</LogVolume>
<CuttingCategory><CuttingReason>Other manual</CuttingReason></CuttingCategory>
<LogMeasurement logMeasurementCategory="Machine"><LogDiameter logDiameterCategory="Top ub">190</LogDiameter><LogLength>430</LogLength></LogMeasurement></Log>
</SingleTreeProcessedStem></Stem>
<Stem>
<StemKey>2</StemKey><SpeciesGroupKey>2</SpeciesGroupKey><StemNumber>2</StemNumber><ProcessingCategory>MultiTreeProcessing</ProcessingCategory>
<MultiTreeProcessedStem><StemBunchKey>900</StemBunchKey><DBH>101</DBH><ReferenceDiameter referenceDiameterHeight="100">95</ReferenceDiameter>
<StemGrade><GradeValue gradeStartPosition="0">4</GradeValue></StemGrade>
<Log><LogKey>1</LogKey><ProductKey>21</ProductKey><LogVolume logVolumeCategory="m3subEstimated" logMeasurementCategory="Machine">0.05</LogVolume>
<CuttingCategory><CuttingReason>Automatic</CuttingReason></CuttingCategory>
<LogMeasurement logMeasurementCategory="Machine"><LogDiameter logDiameterCategory="Top ub">80</LogDiameter><LogLength>300</LogLength></LogMeasurement></Log>
</MultiTreeProcessedStem></Stem>
<Extension><Note>between stems</Note></Extension>
<Stem>
<StemKey>3</StemKey><SpeciesGroupKey>1</SpeciesGroupKey><StemNumber>3</StemNumber><ProcessingCategory>SingleTreeFelling</ProcessingCategory>
<SingleTreeFelledStem><DBH>260</DBH><ReferenceDiameter referenceDiameterHeight="130">249</ReferenceDiameter>
<StemVolume stemVolumeCategory="m3sob">0.31</StemVolume><StemVolume stemVolumeCategory="m3sub">0.27</StemVolume></SingleTreeFelledStem></Stem>
<Stem>
<StemKey>4</StemKey><SpeciesGroupKey>3</SpeciesGroupKey><StemNumber>4</StemNumber><ProcessingCategory>MultiTreeFelling</ProcessingCategory>
<MultiTreeFelledStem><StemBunchKey>901</StemBunchKey><DBH>70</DBH><ReferenceDiameter referenceDiameterHeight="90">72</ReferenceDiameter>
<StemVolume stemVolumeCategory="m3sub">0.08</StemVolume></MultiTreeFelledStem></Stem>
<UserDefinedData><DataTableGroup tableGroupID="g" tableGroupName="Checks"><DataTable tableID="t" tableName="Rot"><Row rowID="r" rowOrder="1"><OperatorKey>2</OperatorKey><ColumnData columnID="c" columnOrder="1">brown</ColumnData></Row></DataTable><ObjectKey>7</ObjectKey></DataTableGroup></UserDefinedData>
</Machine>
</HarvestedProduction>)";

// Written as a template because the single-tree and multi-tree processed views are separate types
// that both offer Get_Log.
template <class Processed> std::string LogsOf(const Processed& stem)
{
    // One piece for each log, for example: log 1/11 m3sub=0.412 Automatic Top ub=251 len 490. The
    // first number is the log key and the second the product key.
    std::string out;
    auto logs = stem.Get_Log();
    for (int i = 0; i < logs.Count(); ++i) {
        auto log = logs[i];
        auto m = log.Get_LogMeasurement();
        // Uses the first volume and the first diameter without asking for the count, so a log
        // lacking either would throw. In kDocument each log has both.
        out += " log " + std::to_string(log.Get_LogKey()) + "/" + std::to_string(log.Get_ProductKey()) + " " +
               Str(log.Get_LogVolume()[0].Get_LogVolumeCategory()) + "=" + Str(log.Get_LogVolume()[0].Text()) +
               " " + Str(log.Get_CuttingCategory().Get_CuttingReason()) + " " +
               Str(m.Get_LogDiameter()[0].Get_LogDiameterCategory()) + "=" + Str(m.Get_LogDiameter()[0].Text()) +
               " len " + std::to_string(m.Get_LogLength());
        // Sections go through a loop because a log may have none, in which case nothing is added
        // to the text. The one in the document becomes: section 4:0.012@460.
        auto sections = log.Get_DiameterSectionProduction();
        for (int s = 0; s < sections.Count(); ++s)
            out += " section " + std::to_string(sections[s].Get_DiameterSectionKey()) + ":" +
                   Str(sections[s].Get_DiameterSectionVolume()) + "@" +
                   std::to_string(sections[s].Get_DiameterSectionLimitPosition());
    }
    return out;
}

template <class Kind> std::string GradesOf(const Kind& stem)
{
    // A grade is written as its value and its start position, so grade 1@0 means the value 1 from
    // position 0. An empty list gives an empty text.
    std::string out;
    auto grades = stem.Get_StemGrade();
    for (int i = 0; i < grades.Count(); ++i)
        out += " grade " + Str(grades[i].Get_GradeValue().Text()) + "@" +
               std::to_string(grades[i].Get_GradeValue().Get_GradeStartPosition());
    return out;
}

template <class Felled> std::string VolumesOf(const Felled& stem)
{
    // Joins the volumes as category=value, for example m3sob=0.31 m3sub=0.27. Both felled views
    // offer Get_StemVolume, which is all the template needs.
    std::string out;
    auto volumes = stem.Get_StemVolume();
    for (int i = 0; i < volumes.Count(); ++i)
        out += " " + Str(volumes[i].Get_StemVolumeCategory()) + "=" + Str(volumes[i].Text());
    return out;
}

std::string ReferenceOf(const IXMLReferenceDiameterType& r)
{
    // The text comes before the sign and the height attribute after it, as in ref 298@130. The
    // height is read as a number, so it has to be present.
    return " ref " + Str(r.Text()) + "@" + std::to_string(r.Get_ReferenceDiameterHeight());
}

// One line per stem, reading only the kind its category names.
std::string Describe(const IXMLStemHarvestedProductionType& stem)
{
    // These three numbers are present in all four stems of kDocument. The object and operator keys
    // are left out because later stems lack them, and reading a missing key throws.
    std::string out = std::to_string(stem.Get_StemKey()) + " #" + std::to_string(stem.Get_StemNumber()) + " sp" +
                      std::to_string(stem.Get_SpeciesGroupKey());
    const QString category = stem.Get_ProcessingCategory();
    // The category text decides which kind is read. Trying the getters instead would append an
    // empty element for each kind the stem does not have.
    if (category == "SingleTreeProcessing") {
        auto s = stem.Get_SingleTreeProcessedStem();
        auto d = s.Get_StemDiameters();
        out += " processed dbh " + std::to_string(s.Get_DBH()) + ReferenceOf(s.Get_ReferenceDiameter()) + GradesOf(s);
        out += " " + Str(d.Get_DiameterCategory()) + " " + std::to_string(d.Get_DiameterMeasuredStartHeight()) + "-" +
               std::to_string(d.Get_DiameterMeasuredEndHeight()) + ":";
        // Only this kind has diameters and reversings. The list is asked for again on each pass,
        // which works because it reads the same children each time.
        for (int i = 0; i < d.Get_DiameterValue().Count(); ++i)
            out += " " + Str(d.Get_DiameterValue()[i].Text());
        auto reversings = s.Get_Reversing();
        for (int i = 0; i < reversings.Count(); ++i)
            out += " reversed " + Str(reversings[i].Get_ReasonReversing()) + " " +
                   std::to_string(reversings[i].Get_ReversingStartPosition()) + ">" +
                   std::to_string(reversings[i].Get_ReversingEndPosition());
        // The logs come last, after everything that describes the stem as a whole.
        return out + LogsOf(s);
    }
    // Like the first branch but with a bunch key and without diameters or reversings.
    if (category == "MultiTreeProcessing") {
        auto s = stem.Get_MultiTreeProcessedStem();
        return out + " bunch " + std::to_string(s.Get_StemBunchKey()) + " processed dbh " +
               std::to_string(s.Get_DBH()) + ReferenceOf(s.Get_ReferenceDiameter()) + GradesOf(s) + LogsOf(s);
    }
    if (category == "SingleTreeFelling") {
        auto s = stem.Get_SingleTreeFelledStem();
        return out + " felled dbh " + std::to_string(s.Get_DBH()) + ReferenceOf(s.Get_ReferenceDiameter()) +
               VolumesOf(s);
    }
    // Reached for any category not named above, and not just for MultiTreeFelling. A stem with
    // another category would get an empty MultiTreeFelledStem appended here, and then the read of
    // its missing bunch key would fail.
    auto s = stem.Get_MultiTreeFelledStem();
    return out + " bunch " + std::to_string(s.Get_StemBunchKey()) + " felled dbh " + std::to_string(s.Get_DBH()) +
           ReferenceOf(s.Get_ReferenceDiameter()) + VolumesOf(s);
}

} // namespace

TEST(V35StemWalk, EveryStemKindAndLogOfASmallDocument)
{
    auto root = BindHarvestedProduction(xml::Document::LoadFromString(kDocument));
    // Saved before the first read and compared after the walk. As reading a missing member changes
    // the document, equal texts prove that the walk touched only members that exist.
    const std::string before = root.OwnerDocument()->SaveToString();
    // Through the root and machine views, as the merged-file writer goes.
    ASSERT_EQ(root.Get_Machine().Count(), 1);
    IXMLMachineHarvestedProductionType machine = root.Get_Machine()[0];

    // From here on the lists come from the machine view's own getters, whereas the tests above
    // built theirs from a node and a tag.
    auto sections = machine.Get_DiameterSectionDefinition();
    ASSERT_EQ(sections.Count(), 1);
    EXPECT_EQ(sections[0].Get_DiameterSectionUserID().Text(), "DS1");
    EXPECT_EQ(sections[0].Get_DiameterSectionKey(), 4u);
    EXPECT_EQ(sections[0].Get_MinimumLength(), 270u);

    auto objects = machine.Get_ObjectDefinition();
    ASSERT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects[0].Get_ObjectUserID().Text(), "OBJ-35");
    EXPECT_EQ(objects[0].Get_ObjectKey(), 7u);
    EXPECT_EQ(objects[0].Get_ForestCertification()[0], "PEFC");
    EXPECT_EQ(objects[0].Get_ObjectArea(), "3.2");
    EXPECT_EQ(objects[0].Get_SubObject()[0].Get_SubObjectKey(), 3u);

    auto stems = machine.Get_Stem();
    // The Extension between the second and third stem is not counted.
    ASSERT_EQ(stems.Count(), 4);
    // The descriptions are collected first and compared as a whole, so a failure shows the
    // complete walk and not just the first stem that differs.
    std::vector<std::string> walked;
    for (int i = 0; i < stems.Count(); ++i)
        walked.push_back(Describe(stems.Get_Item(i)));
    const std::vector<std::string> expected{
        "2147483649 #1 sp1 processed dbh 312 ref 298@130 grade 1@0 Over bark 0-10: 330 318 reversed Crook 410>380"
        " log 1/11 m3sub=0.412 Automatic Top ub=251 len 490 section 4:0.012@460"
        " log 2/12 m3sub=0.218 Other manual Top ub=190 len 430",
        "2 #2 sp2 bunch 900 processed dbh 101 ref 95@100 grade 4@0"
        " log 1/21 m3subEstimated=0.05 Automatic Top ub=80 len 300",
        "3 #3 sp1 felled dbh 260 ref 249@130 m3sob=0.31 m3sub=0.27",
        "4 #4 sp3 bunch 901 felled dbh 70 ref 72@90 m3sub=0.08",
    };
    // The first expected line begins with the key 2147483649, which would come out negative if the
    // key were read as a signed number.
    EXPECT_EQ(walked, expected);

    // Only the first stem has these members. They are checked here and not in Describe, which has
    // to work for all four stems.
    auto first = stems[0];
    EXPECT_EQ(first.Get_ObjectKey(), 7u);
    EXPECT_EQ(first.Get_SubObjectKey(), 3u);
    EXPECT_EQ(first.Get_OperatorKey(), 2u);
    EXPECT_EQ(first.Get_HarvestDate(), "2023-04-03T08:15:00+02:00");
    EXPECT_EQ(first.Get_StemCoordinates()[0].GetAttribute("receiverPosition").toString(), "Base machine position");
    EXPECT_EQ(first.Get_StemCode(), "Rot");
    EXPECT_TRUE(first.Get_StumpTreatment());
    EXPECT_EQ(first.Get_BoomPositioning()[0].Get_MachineBearing(), 90u);

    // The user data is read through its collection views, from the group down to the text of a
    // single cell.
    auto group = machine.Get_UserDefinedData().Get_DataTableGroup(0);
    EXPECT_EQ(group.Get_ObjectKey(), 7u);
    EXPECT_EQ(group.Get_DataTable(0).Get_Row(0).Get_ColumnData()[0].Text(), "brown");

    // Walking present members only leaves the document as loaded.
    EXPECT_EQ(root.OwnerDocument()->SaveToString(), before);

    // Keeping the felled stems only, as the save of a selection does.
    for (int i = stems.Count() - 1; i >= 0; --i)
        if (!stems[i].Get_ProcessingCategory().endsWith("Felling"))
            stems.Delete(i);
    // The loop keeps a stem if its category ends in Felling, so the third and fourth stay and both
    // processing categories go. It runs from the back for the same reason as the other deletions:
    // the indexes still to come do not move.
    ASSERT_EQ(stems.Count(), 2);
    EXPECT_EQ(stems[0].Get_StemKey(), 3u);
    EXPECT_EQ(stems[1].Get_StemKey(), 4u);
    // The Extension is still in its place, now in front of the two remaining stems, and the
    // definitions and user data are as before.
    EXPECT_EQ(ElementNames(machine), (std::vector<std::string>{"MachineKey", "DiameterSectionDefinition",
                                                               "ObjectDefinition", "Extension", "Stem", "Stem",
                                                               "UserDefinedData"}));
}
