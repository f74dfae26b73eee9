// Schema 2.1 views of object definitions, stems, logs and user-defined data.
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace stemlyx::hpr::v21;
namespace xml = stemlyx::xml;

// The list types the views hand out, and the bases of the derived views.
static_assert(std::is_same_v<IXMLDiameterSectionDefinitionMachineTypeList,
                             xml::NodeListOf<IXMLDiameterSectionDefinitionMachineType>>);
// The views here are default-constructed inside decltype, an unevaluated operand, so no object is
// built and no getter runs. These checks settle at compile time, and changing a getter's return
// type stops the build before a test starts.
static_assert(std::is_same_v<decltype(IXMLObjectDefinitionMachineType().Get_SubObject()),
                             IXMLSubObjectDefinitionMachineTypeList>);
// Repeated plain-text elements have list types of their own. Their items are read as strings
// through Get_Item, so they are not lists of node views like the sub-object list above.
static_assert(std::is_same_v<decltype(IXMLObjectDefinitionType().Get_ForestCertification()),
                             IXMLForestCertificationTypeList>);
static_assert(std::is_same_v<decltype(IXMLStemType().Get_StemCoordinates()), IXMLCoordinatesTypeList>);
// Both processed bodies must hand out one and the same log list type.
// EveryStemAndLogThroughTheTypedViews depends on it, because it assigns the result of either
// Get_Log to a single variable and then walks the logs with one loop.
static_assert(std::is_same_v<decltype(IXMLSingleTreeProcessedStemType().Get_Log()),
                             decltype(IXMLMultiTreeProcessedStemType().Get_Log())>);
// The same holds for grades: one variable receives the list from whichever processed body the stem
// has.
static_assert(std::is_same_v<decltype(IXMLSingleTreeProcessedStemType().Get_StemGrade()),
                             decltype(IXMLMultiTreeProcessedStemType().Get_StemGrade())>);
// The two felled bodies likewise share one volume list type, although only the multi-tree one
// carries a bunch key.
static_assert(std::is_same_v<decltype(IXMLSingleTreeFelledStemType().Get_StemVolume()),
                             decltype(IXMLMultiTreeFelledStemType().Get_StemVolume())>);
static_assert(std::is_same_v<decltype(IXMLCuttingCategoryType().Get_CuttingReasonSpecification()),
                             IXMLCuttingReasonSpecificationTypeList>);
// The signed 64-bit width is fixed here for the stem key and the stem number. The other keys on a
// stem are unsigned 32-bit and wrap, as OtherKeysKeepTheLowThirtyTwoBits shows.
static_assert(std::is_same_v<decltype(IXMLStemType().Get_StemKey()), std::int64_t>);
static_assert(std::is_same_v<decltype(IXMLStemType().Get_StemNumber()), std::int64_t>);
static_assert(std::is_same_v<decltype(IXMLLogType().Get_TopSawing()), bool>);
// A derived view has to remain usable wherever its base view is expected. OwnAndInheritedMembers
// copies an object definition into a base view and reads the same element through it.
static_assert(std::is_base_of_v<IXMLStemType, IXMLStemHarvestedProductionType>);
static_assert(std::is_base_of_v<IXMLLogType, IXMLLogHarvestedProductionType>);
static_assert(std::is_base_of_v<IXMLObjectDefinitionType, IXMLObjectDefinitionMachineType>);
static_assert(std::is_base_of_v<IXMLSubObjectDefinitionType, IXMLSubObjectDefinitionMachineType>);
static_assert(std::is_base_of_v<IXMLDiameterSectionDefinitionType, IXMLDiameterSectionDefinitionMachineType>);
static_assert(std::is_base_of_v<IXMLDataTableGroupType, IXMLDataTableGroupHarvestedProductionType>);
// User-defined data is itself a collection of groups, so Count, Add and Get_DataTableGroup are
// called directly on the view and not on a list fetched from it.
static_assert(std::is_base_of_v<xml::CollectionOf<IXMLDataTableGroupHarvestedProductionType>,
                                IXMLUserDefinedDataHarvestedProductionType>);
// A table is a collection of rows in the same way, which is what gives it the Insert and Remove
// that AddingGroupsTablesAndRows calls.
static_assert(std::is_base_of_v<xml::CollectionOf<IXMLRowType>, IXMLDataTableType>);

namespace {

// Wraps a fragment in a root with one machine, binds it and returns that machine. The content is
// pasted in unescaped, so it must be well-formed XML and may hold several sibling elements. StemOf
// and LogOf both build on this.
IXMLMachineHarvestedProductionType MachineOf(const std::string& content)
{
    // The local document handle ends with this function, yet callers go on reading and editing the
    // returned view. The tests therefore rely on a view keeping its document tree alive.
    auto doc = xml::Document::LoadFromString(
        "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"2.1\"><Machine>" + content +
        "</Machine></HarvestedProduction>");
    return BindHarvestedProduction(doc).Get_Machine().Get_Item(0);
}

// The stem is the machine's only child, so item 0 is the one just written. Content holds the
// stem's children, without the Stem tag itself.
IXMLStemHarvestedProductionType StemOf(const std::string& content)
{
    return MachineOf("<Stem>" + content + "</Stem>").Get_Stem().Get_Item(0);
}

// Nests the content two levels deeper, in a log of a single-tree processed body. All the elements
// on the way are present in the text, so walking down to the log adds nothing to the tree.
IXMLLogHarvestedProductionType LogOf(const std::string& content)
{
    return StemOf("<SingleTreeProcessedStem><Log>" + content + "</Log></SingleTreeProcessedStem>")
        .Get_SingleTreeProcessedStem()
        .Get_Log()
        .Get_Item(0);
}

// Element children of a node, by name ("" for all).
int ElementCount(const xml::IXMLNode& node, const char* name = "")
{
    // Counting goes through the raw DOM and not through typed getters, because a getter for an
    // absent element adds it and would change the very number being measured. Direct children
    // alone are counted, never deeper descendants.
    int n = 0;
    // An empty name makes the first character the terminator, so the comparison is skipped and
    // each element counts. The type check leaves out text nodes and other non-element children.
    for (auto c : node.DomNode().children())
        if (c.type() == pugi::node_element && (!*name || std::string(c.name()) == name))
            ++n;
    return n;
}

// Runs the callable and turns the outcome into a string, so that a test can compare the exact
// failure message in one expectation. The callable's return value is discarded.
template <class F> std::string FailureOf(F&& f)
{
    // Only ERunError is turned into text. Any other exception passes through and fails the running
    // test, so an unexpected kind of error cannot be mistaken for the expected one.
    try {
        f();
    } catch (const stemlyx::ERunError& e) {
        return e.what();
    }
    // A distinct text for the case without an exception makes a read that wrongly succeeds show up
    // as a readable mismatch against the expected message.
    return "no failure";
}

// The text names Int64 even when the getter returns a 32-bit key: Get_OperatorKey and
// Get_StemNumber are both expected to fail with it. One constant therefore serves the unsigned
// members as well as the 64-bit ones.
const std::string kNullToInt64 = "Could not convert variant of type (Null) into type (Int64)";

// ---- the tables ------------------------------------------------------------

struct Member {
    // All four fields are strings, so a row compares by content with the entries reported by
    // Types(), whatever string form those use.
    std::string kind, getter, xmlName, type;
    // The defaulted comparison covers each field and lets whole vectors be compared at once. A
    // difference in order, length or any single field is then enough to fail.
    bool operator==(const Member&) const = default;
};

// One row for one view type. The item type and item tag are filled in for collections and empty
// for plain nodes. The members are those the type declares itself; inherited ones stand in the row
// of its base.
struct Type {
    std::string kind, name, base, itemType, itemTag;
    std::vector<Member> members;
};

// The test framework picks this operator up when it prints a failed comparison, so a mismatch
// shows readable rows instead of raw bytes. It has to stay in the same namespace as Member to be
// found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Member& m)
{
    return os << m.kind << ' ' << m.getter << " \"" << m.xmlName << "\" " << m.type;
}

// Every view type of the object, stem and user-data areas, in class order.
const std::vector<Type>& ExpectedTypes()
{
    // ATTR is an attribute value and ELEM the value of a child element. CHILD is a nested view,
    // LIST a repeated one and VLIST a repeated plain text. Type names here drop the IXML prefix. A
    // LIST row names its item type, while a VLIST row names the list type, as in
    // SubObjectDefinitionMachineType against ForestCertificationTypeList. Row order matters,
    // because ClassOrderWithBasesFirst requires Types() to list these names in the same sequence.
    // A new view or getter in these areas needs its row at the matching place.
    static const std::vector<Type> types{
        {"NODE", "IXMLDiameterSectionDefinitionType", "IXMLNode", "", "",
         {{"CHILD", "Get_DiameterSectionUserID", "DiameterSectionUserID", "UserIDType"},
          {"ELEM", "Get_DiameterSectionName", "DiameterSectionName", "Text"},
          {"ELEM", "Get_MinimumDiameter", "MinimumDiameter", "Cardinal"},
          {"ELEM", "Get_MinimumLength", "MinimumLength", "Cardinal"},
          {"ELEM", "Get_DiameterSectionUsage", "DiameterSectionUsage", "Text"}}},
        {"NODE", "IXMLDiameterSectionDefinitionMachineType", "IXMLDiameterSectionDefinitionType", "", "",
         {{"ELEM", "Get_DiameterSectionKey", "DiameterSectionKey", "Cardinal"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "Cardinal"}}},
        {"NODE", "IXMLObjectDefinitionType", "IXMLNode", "", "",
         {{"CHILD", "Get_ObjectUserID", "ObjectUserID", "UserIDType"},
          {"ELEM", "Get_ObjectName", "ObjectName", "Text"},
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
        {"NODE", "IXMLObjectDefinitionMachineType", "IXMLObjectDefinitionType", "", "",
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

        {"NODE", "IXMLStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemKey", "StemKey", "Int64"},
          {"ELEM", "Get_ObjectKey", "ObjectKey", "Cardinal"},
          {"ELEM", "Get_SubObjectKey", "SubObjectKey", "Cardinal"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "Cardinal"},
          {"ELEM", "Get_OperatorKey", "OperatorKey", "Cardinal"},
          {"ELEM", "Get_HarvestDate", "HarvestDate", "Text"},
          {"ELEM", "Get_BioEnergyAdaption", "BioEnergyAdaption", "Text"},
          {"ELEM", "Get_StemNumber", "StemNumber", "Int64"},
          {"ELEM", "Get_ProcessingCategory", "ProcessingCategory", "Text"},
          {"LIST", "Get_StemCoordinates", "StemCoordinates", "CoordinatesType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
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
          {"ATTR", "Get_DiameterMeasurementCategory", "diameterMeasurementCategory", "Text"}}},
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
         {{"ELEM", "Get_CuttingReason", "CuttingReason", "Text"},
          {"VLIST", "Get_CuttingReasonSpecification", "CuttingReasonSpecification",
           "CuttingReasonSpecificationTypeList"}}},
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

// A linear search by exact name that gives null when the name is unknown. The pointer refers into
// the table that Types() hands out, so it is valid only as long as that table lives.
const xml::TypeInfo* FindType(const std::string& name)
{
    for (const auto& t : Types())
        if (name == t.name)
            return &t;
    return nullptr;
}

// Gives the index in Types(), or -1 for an unknown name. Callers check for -1 first, since it
// would otherwise compare as a position before all others.
int PositionOf(const std::string& name)
{
    const auto& all = Types();
    for (size_t i = 0; i < all.size(); ++i)
        if (name == all[i].name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(V21StemsObjectsTables, EveryTypeMatchesItsTable)
{
    // Only the listed types are compared. Types() may hold further ones from other areas of the
    // schema, and these pass through this test unnoticed.
    for (const auto& e : ExpectedTypes()) {
        SCOPED_TRACE(e.name);
        const xml::TypeInfo* t = FindType(e.name);
        // A fatal check is needed because the pointer is dereferenced in the next lines. It ends
        // the whole test, so the types after an unknown one are not compared in that run.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, e.kind);
        EXPECT_EQ(t->base, e.base);
        // Item fields are compared for plain nodes too, where both must be empty.
        // IXMLDataTableGroupHarvestedProductionType belongs to these: it is listed as NODE
        // although its base is a collection, and the item type is given only in the base's row.
        EXPECT_EQ(t->itemType, e.itemType);
        EXPECT_EQ(t->itemTag, e.itemTag);
        // The reported members are copied into Member values first, so both sides have the same
        // type and a failure prints both complete lists.
        std::vector<Member> actual;
        for (const auto& m : t->members)
            actual.push_back({m.kind, m.getter, m.xmlName, m.type});
        // Comparing complete vectors also catches a member that the schema has and the table
        // lacks. A check member by member over the expected rows would let it pass.
        EXPECT_EQ(actual, e.members);
    }
}

TEST(V21StemsObjectsTables, ClassOrderWithBasesFirst)
{
    // Each area keeps the class order; a base precedes the types extending it.
    int last = -1;
    // Positions have to rise strictly but may have gaps, so types of other areas can stand between
    // two rows. Starting from -1 lets the first row sit at index 0.
    for (const auto& e : ExpectedTypes()) {
        SCOPED_TRACE(e.name);
        int at = PositionOf(e.name);
        // Stops on an unknown name before its -1 is stored as the last position, which would make
        // the comparison for the next row meaningless.
        ASSERT_GE(at, 0);
        EXPECT_GT(at, last);
        last = at;
        // IXMLNode and CollectionOf have no row of their own in the expected table, so only views
        // that derive from another view are checked. For example, IXMLStemType has to come before
        // IXMLStemHarvestedProductionType.
        if (e.kind == "NODE" && e.base != "IXMLNode") {
            EXPECT_LT(PositionOf(e.base), at);
        }
    }
}

TEST(V21StemsObjectsTables, ValueTypesAndGetterNamesFollowTheRules)
{
    // Over the whole schema: 64-bit only for the stem key and number, signed
    // 32-bit only for the cutting window's length limits and the matrix price,
    // and every getter named after its XML name.
    const std::set<std::string> integerNames{"LowerLengthLimit", "UpperLengthLimit", "Price"};
    // These are the scalar types. CHILD, LIST and VLIST members carry the name of a view or list
    // type instead, which is why the check against this set further down is limited to attributes
    // and elements.
    const std::set<std::string> valueTypes{"Text", "Cardinal", "Integer", "Int64", "Boolean"};
    std::set<std::string> int64Members;
    for (const auto& t : Types()) {
        for (const auto& m : t.members) {
            SCOPED_TRACE(std::string(t.name) + "::" + m.getter);
            std::string kind = m.kind;
            std::string xmlName = m.xmlName;
            // The next step writes to the character right after the prefix, so a name of at least
            // one character is required before it runs.
            ASSERT_FALSE(xmlName.empty());
            std::string expectedGetter = "Get_" + xmlName;
            // Index 4 is the first character after "Get_". Attribute names often start in lower
            // case, so "agency" becomes Get_Agency and "cellID" becomes Get_CellID, while "DBH"
            // stays as it is. The cast to unsigned char is needed because toupper has undefined
            // behaviour for negative values other than EOF.
            expectedGetter[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(expectedGetter[4])));
            EXPECT_EQ(m.getter, expectedGetter);
            // ATTRR and ELEMR do not occur in ExpectedTypes, but this loop runs over the whole
            // schema and has to treat them as value members too.
            if (kind == "ATTR" || kind == "ATTRR" || kind == "ELEM" || kind == "ELEMR") {
                EXPECT_TRUE(valueTypes.count(m.type)) << m.type;
            }
            // Names are collected with their class, so a getter called Get_StemKey on some other
            // type would count as a different entry and fail the comparison after the loop.
            if (std::string(m.type) == "Int64")
                int64Members.insert(std::string(t.name) + "::" + m.getter);
            // This works in one direction: an Integer member must have one of the three names, but
            // the names need not all occur.
            if (std::string(m.type) == "Integer") {
                EXPECT_TRUE(integerNames.count(xmlName));
            }
        }
    }
    // Set equality fails both when a 64-bit member is lost and when another one appears. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(int64Members, (std::set<std::string>{"IXMLStemType::Get_StemKey", "IXMLStemType::Get_StemNumber"}));

    // In these areas Boolean is only the two log flags.
    std::set<std::string> booleans;
    // The flags are looked up in Types() and not in the expected rows, so the result reflects what
    // the schema table really declares. Only XML names are collected, since no class needs to be
    // told apart here.
    for (const auto& e : ExpectedTypes())
        for (const auto& m : FindType(e.name)->members)
            if (std::string(m.type) == "Boolean")
                booleans.insert(m.xmlName);
    EXPECT_EQ(booleans, (std::set<std::string>{"TopSawing", "FindButtEndFunction"}));
}

// ---- stems -----------------------------------------------------------------

TEST(V21StemKeys, SixtyFourBitKeysReadWhole)
{
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // Each value defeats a narrower route. 9007199254740993 is 2^53 + 1, which a double would
    // round to ...992. 1099511627776 is 2^40 and 4294967296 is 2^32, and both have zero low 32
    // bits, so a 32-bit read would give 0. The last one is the largest signed 64-bit value, and
    // -42 shows that the sign is kept.
    const Case cases[] = {
        {"9007199254740993", 9007199254740993LL},
        {"1099511627776", 1099511627776LL},
        {"4294967296", 4294967296LL},
        {"-42", -42},
        {"9223372036854775807", INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes into both 64-bit members, so one case covers both getters.
        auto stem = StemOf(std::string("<StemKey>") + c.text + "</StemKey><StemNumber>" + c.text + "</StemNumber>");
        EXPECT_EQ(stem.Get_StemKey(), c.value);
        EXPECT_EQ(stem.Get_StemNumber(), c.value);
    }
}

TEST(V21StemKeys, OtherKeysKeepTheLowThirtyTwoBits)
{
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    // The value is reduced modulo 2^32. 4294967297 is 2^32 + 1 and leaves 1, and -1 becomes
    // 4294967295, the same result as the largest key that fits. 371 is in range and unchanged.
    // Keys outside the range give a wrapped number and no failure.
    const Case cases[] = {{"4294967297", 1u}, {"4294967295", 4294967295u}, {"-1", 4294967295u}, {"371", 371u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string t = c.text;
        // Four members get the same text, so a getter with a different width or overflow behaviour
        // stands out within one case.
        auto stem = StemOf("<ObjectKey>" + t + "</ObjectKey><SubObjectKey>" + t + "</SubObjectKey><SpeciesGroupKey>" +
                           t + "</SpeciesGroupKey><OperatorKey>" + t + "</OperatorKey>");
        EXPECT_EQ(stem.Get_ObjectKey(), c.value);
        EXPECT_EQ(stem.Get_SubObjectKey(), c.value);
        EXPECT_EQ(stem.Get_SpeciesGroupKey(), c.value);
        EXPECT_EQ(stem.Get_OperatorKey(), c.value);
    }
}

TEST(V21StemKeys, SettersWriteDecimalText)
{
    auto stem = StemOf("<StemKey>1</StemKey>");
    // The element exists already, so its text is replaced. The count at the end of the test
    // confirms that no second StemKey was appended.
    stem.Set_StemKey(-5);
    EXPECT_EQ(stem.FindChild("StemKey").Text(), "-5");
    EXPECT_EQ(stem.Get_StemKey(), -5);
    // No StemNumber exists yet, so the setter has to create it. 5000000000 is above 2^32 and would
    // lose its upper part if it were written through a 32-bit value.
    stem.Set_StemNumber(5000000000LL);
    EXPECT_EQ(stem.FindChild("StemNumber").Text(), "5000000000");
    EXPECT_EQ(stem.Get_StemNumber(), 5000000000LL);
    // 3000000000 is above the signed 32-bit limit of 2147483647. Formatting it as signed would
    // write -1294967296, so the text check proves that the unsigned value is written.
    stem.Set_SpeciesGroupKey(3000000000u);
    EXPECT_EQ(stem.FindChild("SpeciesGroupKey").Text(), "3000000000");
    EXPECT_EQ(stem.Get_SpeciesGroupKey(), 3000000000u);
    stem.Set_ProcessingCategory("MultiTreeProcessing");
    EXPECT_EQ(stem.Get_ProcessingCategory(), "MultiTreeProcessing");
    EXPECT_EQ(ElementCount(stem, "StemKey"), 1);
}

TEST(V21StemKeys, AbsentNumberFailsAndLeavesAnEmptyElement)
{
    auto stem = StemOf("<StemKey>7</StemKey>");
    // Reading an absent number first adds an empty element, and then the conversion of its null
    // value throws. The added element stays behind, so even a failed read has changed the
    // document.
    EXPECT_EQ(FailureOf([&] { stem.Get_OperatorKey(); }), kNullToInt64);
    EXPECT_EQ(FailureOf([&] { stem.Get_StemNumber(); }), kNullToInt64);
    // The elements are appended in the order they were asked for, so the last child belongs to the
    // second failed read.
    auto last = stem.ChildNodes().Last();
    EXPECT_EQ(last.NodeName(), "StemNumber");
    EXPECT_EQ(last.Text(), "");
    // One StemKey from the text plus the two empty elements left behind by the failed reads,
    // OperatorKey and StemNumber.
    EXPECT_EQ(ElementCount(stem), 3);
    // Text members read empty instead.
    EXPECT_EQ(stem.Get_HarvestDate(), "");
    // The failed reads have not disturbed a value that was already there.
    EXPECT_EQ(stem.Get_StemKey(), 7);
}

TEST(V21StemBodies, EachBodyThroughItsGetter)
{
    // One row describes one body: its children as XML and what the getters must give. The
    // sentinels mark members that the body's view does not offer, so a single set of comparisons
    // serves all four bodies.
    struct Case {
        const char* body;
        const char* content;
        std::uint32_t bunchKey; // 0: the body has none
        std::uint32_t dbh;
        const char* referenceDiameter;
        int grades; // -1: the body has no grades
        int logs;   // -1: the body has no logs
        int volumes; // -1: the body has no volumes
    };
    // The contents differ in their numbers, so a getter that reached into the wrong element would
    // not match by chance. Logs are numbered from 1, which lets the loop below derive each
    // expected key from its index.
    const Case cases[] = {
        {"SingleTreeProcessedStem",
         "<DBH>224</DBH><ReferenceDiameter referenceDiameterHeight=\"74\">225</ReferenceDiameter>"
         "<StemGrade><GradeValue gradeStartPosition=\"0\">2</GradeValue></StemGrade>"
         "<StemGrade><GradeValue gradeStartPosition=\"1040\">7</GradeValue></StemGrade>"
         "<Log><LogKey>1</LogKey></Log><Log><LogKey>2</LogKey></Log><Log><LogKey>3</LogKey></Log>",
         0, 224, "225", 2, 3, -1},
        {"MultiTreeProcessedStem",
         "<StemBunchKey>307425</StemBunchKey><DBH>73</DBH>"
         "<ReferenceDiameter referenceDiameterHeight=\"91\">78</ReferenceDiameter>"
         "<StemGrade><GradeValue gradeStartPosition=\"0\">7</GradeValue></StemGrade>"
         "<Log><LogKey>1</LogKey></Log>",
         307425, 73, "78", 1, 1, -1},
        {"SingleTreeFelledStem",
         "<DBH>32</DBH><ReferenceDiameter referenceDiameterHeight=\"74\">35</ReferenceDiameter>"
         "<StemVolume stemVolumeCategory=\"m3sob\">0.41</StemVolume>"
         "<StemVolume stemVolumeCategory=\"m3sub\">0.37</StemVolume>",
         0, 32, "35", -1, -1, 2},
        {"MultiTreeFelledStem",
         "<StemBunchKey>12</StemBunchKey><DBH>61</DBH>"
         "<ReferenceDiameter referenceDiameterHeight=\"130\">64</ReferenceDiameter>"
         "<StemVolume stemVolumeCategory=\"m3sob\">0.05</StemVolume>",
         12, 61, "64", -1, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string body = c.body;
        auto stem = StemOf("<StemKey>1</StemKey><" + body + ">" + c.content + "</" + body + ">");
        // The starting values equal the sentinels in the table. A branch sets only what its body
        // offers, so for a felled body grades and logs stay at -1 and match the row without
        // special handling.
        std::uint32_t bunch = 0, dbh = 0;
        // A default-constructed view refers to no element until a branch assigns it. The reference
        // diameter type is common to all four bodies, so it can be held outside the branches.
        IXMLReferenceDiameterType ref;
        int grades = -1, logs = -1, volumes = -1;
        // The branches are written out because each body getter returns a different view type, and
        // these are not related by a common base that offers the members used here.
        if (body == "SingleTreeProcessedStem") {
            auto b = stem.Get_SingleTreeProcessedStem();
            dbh = b.Get_DBH();
            ref = b.Get_ReferenceDiameter();
            grades = b.Get_StemGrade().Count();
            logs = b.Get_Log().Count();
            for (int i = 0; i < logs; ++i)
                EXPECT_EQ(b.Get_Log()[i].Get_LogKey(), static_cast<std::uint32_t>(i + 1));
            EXPECT_EQ(b.Get_StemGrade()[1].Get_GradeValue().Text(), "7");
            // The second grade starts at 1040 and the first at 0, so reading the wrong item would
            // be noticed. The position is an attribute, while the grade itself is the element's
            // text.
            EXPECT_EQ(b.Get_StemGrade()[1].Get_GradeValue().Get_GradeStartPosition(), 1040u);
        } else if (body == "MultiTreeProcessedStem") {
            auto b = stem.Get_MultiTreeProcessedStem();
            bunch = b.Get_StemBunchKey();
            dbh = b.Get_DBH();
            ref = b.Get_ReferenceDiameter();
            grades = b.Get_StemGrade().Count();
            logs = b.Get_Log().Count();
            // This body has one log only, so the single index is checked without a loop.
            EXPECT_EQ(b.Get_Log()[0].Get_LogKey(), 1u);
        } else if (body == "SingleTreeFelledStem") {
            auto b = stem.Get_SingleTreeFelledStem();
            dbh = b.Get_DBH();
            ref = b.Get_ReferenceDiameter();
            volumes = b.Get_StemVolume().Count();
            // Both volumes have the same element name and differ in their category attribute, so
            // the second is checked for its attribute and its text together.
            EXPECT_EQ(b.Get_StemVolume()[1].Get_StemVolumeCategory(), "m3sub");
            EXPECT_EQ(b.Get_StemVolume()[1].Text(), "0.37");
        } else {
            auto b = stem.Get_MultiTreeFelledStem();
            bunch = b.Get_StemBunchKey();
            dbh = b.Get_DBH();
            ref = b.Get_ReferenceDiameter();
            volumes = b.Get_StemVolume().Count();
            EXPECT_EQ(b.Get_StemVolume()[0].Get_StemVolumeCategory(), "m3sob");
        }
        // A felled or processed single-tree body leaves this at 0, which is also the table's value
        // for it. Real bunch keys must therefore not be 0 in the rows that have one.
        EXPECT_EQ(bunch, c.bunchKey);
        EXPECT_EQ(dbh, c.dbh);
        EXPECT_EQ(ref.Text(), c.referenceDiameter);
        EXPECT_EQ(grades, c.grades);
        EXPECT_EQ(logs, c.logs);
        EXPECT_EQ(volumes, c.volumes);
        // Reading one body adds none of the others.
        EXPECT_EQ(ElementCount(stem), 2);
    }
}

TEST(V21StemBodies, AskingForAnAbsentBodyAddsIt)
{
    // The stem starts with a felled body only, so asking for the processed one has to create an
    // element. Code that merely wants to know which body a stem has should use FindChild, as the
    // real-file tests do.
    auto stem = StemOf("<SingleTreeFelledStem><DBH>32</DBH></SingleTreeFelledStem>");
    auto processed = stem.Get_SingleTreeProcessedStem();
    EXPECT_EQ(processed.NodeName(), "SingleTreeProcessedStem");
    // The new body is an empty element: none of its own members are created along with it.
    EXPECT_FALSE(processed.HasChildNodes());
    // Asking for an absent list gives an empty one and no failure. A single nested view behaves
    // differently, since reading it adds its element.
    EXPECT_EQ(processed.Get_Log().Count(), 0);
    EXPECT_EQ(stem.ChildNodes().Last(), processed);
    // The original felled body and the one that was just added.
    EXPECT_EQ(ElementCount(stem), 2);
    // The felled body itself is untouched and still answers.
    EXPECT_EQ(stem.Get_SingleTreeFelledStem().Get_DBH(), 32u);
    EXPECT_EQ(stem.Get_SingleTreeFelledStem().Get_StemVolume().Count(), 0);
}

TEST(V21StemBodies, GradesDiametersAndPositions)
{
    // An Extension stands between the second and third StemCoordinates, and the one StemGrade
    // holds two GradeValue elements. These two irregularities are what the checks below are about.
    auto stem = StemOf(
        "<StemKey>1</StemKey>"
        "<StemCoordinates receiverPosition=\"Base machine position\" coordinateReferenceSystem=\"WGS84\">"
        "<Latitude latitudeCategory=\"North\">60.1</Latitude><Longitude longitudeCategory=\"East\">10.1</Longitude>"
        "</StemCoordinates>"
        "<StemCoordinates receiverPosition=\"Crane tip position when felling the tree\"><Altitude>12</Altitude>"
        "</StemCoordinates>"
        "<Extension><GpsPrecision>1</GpsPrecision></Extension>"
        "<StemCoordinates receiverPosition=\"Third\"/>"
        "<SingleTreeProcessedStem>"
        "<StemGrade><GradeValue gradeStartPosition=\"0\">2</GradeValue>"
        "<GradeValue gradeStartPosition=\"500\">9</GradeValue></StemGrade>"
        "<StemDiameters diameterCategory=\"Over bark\">"
        "<DiameterMeasuredStartHeight>0</DiameterMeasuredStartHeight>"
        "<DiameterMeasuredEndHeight>20</DiameterMeasuredEndHeight>"
        "<DiameterValue diameterPosition=\"0\" diameterMeasurementCategory=\"First\">389</DiameterValue>"
        "<DiameterValue diameterPosition=\"10\" diameterMeasurementCategory=\"First\">374</DiameterValue>"
        "<DiameterValue diameterPosition=\"20\" diameterMeasurementCategory=\"Calculated\">361</DiameterValue>"
        "</StemDiameters></SingleTreeProcessedStem>");

    // Positions in document order, across the other children.
    auto positions = stem.Get_StemCoordinates();
    // The list gathers its items by element name, so the Extension in between is skipped and the
    // third position has index 2. The check is fatal because the lines below index into the list.
    ASSERT_EQ(positions.Count(), 3);
    EXPECT_EQ(positions[0].Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(positions[0].Get_Latitude().Text(), "60.1");
    EXPECT_EQ(positions[0].Get_Longitude().Get_LongitudeCategory(), "East");
    EXPECT_EQ(positions[1].Get_Altitude(), "12");
    EXPECT_EQ(positions[2].Get_ReceiverPosition(), "Third");
    // The content of an extension is reached through the generic child nodes by name.
    EXPECT_EQ(stem.Get_Extension().ChildNodes().FindNode("GpsPrecision").Text(), "1");
    // A stem without any position gives an empty list, so callers can loop without testing for
    // presence.
    EXPECT_EQ(StemOf("<StemKey>1</StemKey>").Get_StemCoordinates().Count(), 0);

    auto body = stem.Get_SingleTreeProcessedStem();
    // A single grade value: the first of two is the one read.
    ASSERT_EQ(body.Get_StemGrade().Count(), 1);
    // The view offers one grade value per StemGrade, so the second, 9 at position 500, can be
    // reached only through the generic child nodes.
    auto grade = body.Get_StemGrade()[0].Get_GradeValue();
    EXPECT_EQ(grade.Text(), "2");
    EXPECT_EQ(grade.Get_GradeStartPosition(), 0u);
    grade.Set_GradeStartPosition(15);
    // Writing through the typed view must touch only the first GradeValue. The second is read as a
    // raw attribute here because no typed getter leads to it.
    EXPECT_EQ(body.Get_StemGrade()[0].ChildNodes()[1].GetAttribute("gradeStartPosition").toString(), "500");
    // The body is walked again from the start, and the new view sees 15. Views refer to the shared
    // element and hold no private copy of its values.
    EXPECT_EQ(body.Get_StemGrade()[0].Get_GradeValue().Get_GradeStartPosition(), 15u);

    auto diameters = body.Get_StemDiameters();
    EXPECT_EQ(diameters.Get_DiameterCategory(), "Over bark");
    EXPECT_EQ(diameters.Get_DiameterMeasuredStartHeight(), 0u);
    // The end height matches the position of the last diameter value, 20. The real-file test
    // checks the same relation on measured stems.
    EXPECT_EQ(diameters.Get_DiameterMeasuredEndHeight(), 20u);
    auto values = diameters.Get_DiameterValue();
    ASSERT_EQ(values.Count(), 3);
    EXPECT_EQ(values[2].Get_DiameterPosition(), 20u);
    EXPECT_EQ(values[2].Get_DiameterMeasurementCategory(), "Calculated");
    EXPECT_EQ(values[1].Text(), "374");
    // Add appends to the owner element and returns a view of the new item, which has neither
    // position nor text until they are set below.
    auto added = values.Add();
    added.Set_DiameterPosition(30);
    added.SetText("350");
    // The list object was fetched before the addition and still reports the new count, so it
    // follows the tree.
    EXPECT_EQ(values.Count(), 4);
    EXPECT_EQ(diameters.ChildNodes().Last(), added);
    EXPECT_EQ(values[3].Get_DiameterPosition(), 30u);
}

// ---- logs ------------------------------------------------------------------

TEST(V21StemLogs, VolumesAndDiametersSideBySide)
{
    // Volumes and diameters are repeated elements told apart by an attribute, with the number
    // itself as text. The log has no DiameterSectionProduction, which the last check uses.
    auto log = LogOf(
        "<LogKey>2</LogKey><ProductKey>340</ProductKey>"
        "<LogVolume logVolumeCategory=\"m3sob\" logMeasurementCategory=\"Machine\">0.107</LogVolume>"
        "<LogVolume logVolumeCategory=\"m3sub\" logMeasurementCategory=\"Operator\">0.096</LogVolume>"
        "<CuttingCategory><CuttingReason>Other manual</CuttingReason></CuttingCategory>"
        "<LogMeasurement logMeasurementCategory=\"Machine\">"
        "<LogDiameter logDiameterCategory=\"Mid ob\">215</LogDiameter>"
        "<LogDiameter logDiameterCategory=\"Top ob\">191</LogDiameter>"
        "<LogDiameter logDiameterCategory=\"Top ub\">181</LogDiameter>"
        "<LogLength>304</LogLength></LogMeasurement>");
    EXPECT_EQ(log.Get_LogKey(), 2u);
    EXPECT_EQ(log.Get_ProductKey(), 340u);
    auto volumes = log.Get_LogVolume();
    ASSERT_EQ(volumes.Count(), 2);
    EXPECT_EQ(volumes[0].Get_LogVolumeCategory(), "m3sob");
    EXPECT_EQ(volumes[0].Get_LogMeasurementCategory(), "Machine");
    EXPECT_EQ(volumes[0].Text(), "0.107");
    EXPECT_EQ(volumes[1].Get_LogVolumeCategory(), "m3sub");
    EXPECT_EQ(volumes[1].Get_LogMeasurementCategory(), "Operator");
    // Category and text are changed on the second volume only. The checks that follow make sure
    // that the first, with the same element name, keeps both of its values.
    volumes[1].Set_LogVolumeCategory("m3fub");
    volumes[1].SetText("0.1");
    EXPECT_EQ(volumes[0].Get_LogVolumeCategory(), "m3sob");
    EXPECT_EQ(volumes[0].Text(), "0.107");
    EXPECT_EQ(volumes[1].Text(), "0.1");

    auto m = log.Get_LogMeasurement();
    EXPECT_EQ(m.Get_LogMeasurementCategory(), "Machine");
    // The length stands after the three diameters inside the measurement, so it is found by name
    // whatever comes before it.
    EXPECT_EQ(m.Get_LogLength(), 304u);
    auto diameters = m.Get_LogDiameter();
    ASSERT_EQ(diameters.Count(), 3);
    // The two arrays run in parallel: entry i gives the category and the text of diameter i in
    // document order.
    const char* categories[] = {"Mid ob", "Top ob", "Top ub"};
    const char* texts[] = {"215", "191", "181"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(diameters[i].Get_LogDiameterCategory(), categories[i]);
        EXPECT_EQ(diameters[i].Text(), texts[i]);
    }
    EXPECT_EQ(log.Get_CuttingCategory().Get_CuttingReason(), "Other manual");
    EXPECT_EQ(log.Get_DiameterSectionProduction().Count(), 0);
}

TEST(V21StemLogs, FlagsDiameterSectionsAndExtension)
{
    // The flags are spelled in two ways on purpose, as "TRUE" and as "0", to cover upper case and
    // the numeric form. The second section has nothing but a key.
    auto log = LogOf(
        "<LogKey>1</LogKey>"
        "<DiameterSectionProduction><DiameterSectionKey>3</DiameterSectionKey>"
        "<DiameterSectionVolume>0.012</DiameterSectionVolume>"
        "<DiameterSectionLimitPosition>210</DiameterSectionLimitPosition></DiameterSectionProduction>"
        "<DiameterSectionProduction><DiameterSectionKey>4</DiameterSectionKey></DiameterSectionProduction>"
        "<TopSawing>TRUE</TopSawing><FindButtEndFunction>0</FindButtEndFunction>"
        "<Extension extensionAction=\"keep\"><CuttingStartTime>t0</CuttingStartTime></Extension>");
    auto sections = log.Get_DiameterSectionProduction();
    ASSERT_EQ(sections.Count(), 2);
    EXPECT_EQ(sections[0].Get_DiameterSectionKey(), 3u);
    EXPECT_EQ(sections[0].Get_DiameterSectionVolume(), "0.012");
    EXPECT_EQ(sections[0].Get_DiameterSectionLimitPosition(), 210u);
    EXPECT_EQ(sections[1].Get_DiameterSectionKey(), 4u);

    // "TRUE" reads as true and "0" as false, so the reader accepts more spellings than the setters
    // write.
    EXPECT_TRUE(log.Get_TopSawing());
    EXPECT_FALSE(log.Get_FindButtEndFunction());
    log.Set_FindButtEndFunction(true);
    // The setter writes the lower-case word even though the element held a digit before. Code that
    // compares raw text after a write must expect "true" or "false".
    EXPECT_EQ(log.FindChild("FindButtEndFunction").Text(), "true");
    log.Set_TopSawing(false);
    EXPECT_EQ(log.FindChild("TopSawing").Text(), "false");
    EXPECT_EQ(log.Get_Extension().Get_ExtensionAction(), "keep");
    // The attribute of the extension is not among its child nodes, so only CuttingStartTime is
    // counted.
    EXPECT_EQ(log.Get_Extension().ChildNodes().Count(), 1);
    // An absent log measurement is added empty; its length then fails.
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogDiameter().Count(), 0);
    // The call finds the measurement added by the line before. The length inside it is absent, so
    // this is the same null conversion failure as for an absent key.
    EXPECT_EQ(FailureOf([&] { log.Get_LogMeasurement().Get_LogLength(); }), kNullToInt64);
    // Get_LogMeasurement ran twice and added one element only: the second call reused the first
    // one's result.
    EXPECT_EQ(ElementCount(log, "LogMeasurement"), 1);
}

TEST(V21StemLogs, CuttingReasonSpecifications)
{
    // No specifications: an empty list, independent of the reason.
    auto plain = LogOf("<CuttingCategory><CuttingReason>Automatic</CuttingReason></CuttingCategory>");
    // The list belongs to the CuttingCategory element, and fetching it while there are no
    // specifications does not require any to exist.
    auto plainSpecs = plain.Get_CuttingCategory().Get_CuttingReasonSpecification();
    EXPECT_EQ(plainSpecs.Count(), 0);
    EXPECT_EQ(plain.Get_CuttingCategory().Get_CuttingReason(), "Automatic");
    // Index 0 is already out of bounds for an empty list, and the message repeats the index that
    // was asked for.
    EXPECT_EQ(FailureOf([&] { plainSpecs.Get_Item(0); }), "List index out of bounds (0)");

    // The one item is the owner's first child: Insert at 0 goes before it.
    auto log = LogOf(
        "<CuttingCategory><CuttingReasonSpecification>Rot</CuttingReasonSpecification>"
        "<CuttingReason>Other manual</CuttingReason></CuttingCategory>");
    // The category starts with two children, the specification at child 0 and the reason at child
    // 1.
    auto category = log.Get_CuttingCategory();
    auto specs = category.Get_CuttingReasonSpecification();
    ASSERT_EQ(specs.Count(), 1);
    // The order becomes Crook, Rot, reason. Insert returns the new node, so its place among all
    // children can be checked as well as its place in the list.
    auto inserted = specs.Insert(0, "Crook");
    EXPECT_EQ(category.ChildNodes().First(), inserted);
    ASSERT_EQ(specs.Count(), 2);
    EXPECT_EQ(specs.Get_Item(0), "Crook");
    EXPECT_EQ(specs.Get_Item(1), "Rot");
    EXPECT_EQ(category.Get_CuttingReason(), "Other manual");

    // Add puts the new item after the owner's last child, which is the reason. The children are
    // now Crook, Rot, reason, Fork, so Fork has list index 2 but child index 3: the two numberings
    // drift apart as soon as other elements stand in between.
    auto appended = specs.Add("Fork");
    EXPECT_EQ(category.ChildNodes().Last(), appended);
    EXPECT_EQ(specs.Get_Item(2), "Fork");

    // Beyond the owner's child nodes: fails, nothing added.
    const int children = category.ChildNodes().Count();
    // With four children, index 5 is refused. The limit comes from the owner's child nodes and not
    // from the three items in the list, so an index that is too large for the list need not be too
    // large for Insert.
    EXPECT_EQ(FailureOf([&] { specs.Insert(children + 1, "X"); }),
              "List index out of bounds (" + std::to_string(children + 1) + ")");
    // The bounds are checked before anything is created, so a refused insertion leaves neither a
    // stray node nor a longer list.
    EXPECT_EQ(category.ChildNodes().Count(), children);
    EXPECT_EQ(specs.Count(), 3);

    // An empty item is counted but cannot be read.
    auto empty = LogOf("<CuttingCategory><CuttingReasonSpecification/></CuttingCategory>");
    auto emptySpecs = empty.Get_CuttingCategory().Get_CuttingReasonSpecification();
    // An empty element still has the right name and is therefore counted. Its text is null, and a
    // value list refuses to turn that into a string, unlike the plain text getters, which return
    // an empty one.
    EXPECT_EQ(emptySpecs.Count(), 1);
    EXPECT_EQ(FailureOf([&] { emptySpecs.Get_Item(0); }),
              "Could not convert variant of type (Null) into type (OleStr)");
}

TEST(V21StemLogs, MultiTreeLogsOfferTheSameMembers)
{
    // A multi-tree body with one log that has the same kinds of children as a single-tree log, so
    // the shared log view can be checked on both.
    auto stem = StemOf(
        "<MultiTreeProcessedStem><StemBunchKey>5</StemBunchKey>"
        "<Log><LogKey>1</LogKey><ProductKey>3517</ProductKey>"
        "<LogVolume logVolumeCategory=\"m3sobEstimated\" logMeasurementCategory=\"Machine\">0.0155</LogVolume>"
        "<CuttingCategory><CuttingReason>Other manual</CuttingReason></CuttingCategory>"
        "<LogMeasurement><LogDiameter logDiameterCategory=\"Butt ob\">180</LogDiameter>"
        "<LogLength>416</LogLength></LogMeasurement></Log></MultiTreeProcessedStem>");
    auto log = stem.Get_MultiTreeProcessedStem().Get_Log()[0];
    EXPECT_EQ(log.Get_ProductKey(), 3517u);
    EXPECT_EQ(log.Get_LogVolume()[0].Get_LogVolumeCategory(), "m3sobEstimated");
    EXPECT_EQ(log.Get_CuttingCategory().Get_CuttingReason(), "Other manual");
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogDiameter()[0].Get_LogDiameterCategory(), "Butt ob");
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogLength(), 416u);
    // The list is a temporary here, but Add works on the element behind it. The new log is found
    // again through freshly fetched views below.
    auto added = stem.Get_MultiTreeProcessedStem().Get_Log().Add();
    added.Set_LogKey(2);
    EXPECT_EQ(stem.Get_MultiTreeProcessedStem().Get_Log().Count(), 2);
    EXPECT_EQ(stem.Get_MultiTreeProcessedStem().Get_Log()[1].Get_LogKey(), 2u);
}

// ---- object and diameter-section definitions ---------------------------------

namespace {

// Shared by the three tests below, which depend on its gaps: there is no EndDate and no
// LoggingOrganisation. The second sub-object has only a key, which is 2^32 + 1 and so reads as 1.
// It is wrapped in its own ObjectDefinition tag, so other machine children can be appended after
// it.
const char* const kObjectDefinition =
    "<ObjectDefinition>"
    "<ObjectUserID agency=\"LoggingOrganisation\">289329</ObjectUserID>"
    "<ObjectName>Vrangkattlia Slutt</ObjectName>"
    "<ForestCertification>PEFC</ForestCertification>"
    "<ForestCertification>FSC</ForestCertification>"
    "<LoggingForm agency=\"Agency A\"><LoggingFormCode>2</LoggingFormCode>"
    "<LoggingFormDescription>Final felling</LoggingFormDescription></LoggingForm>"
    "<ObjectArea>12.5</ObjectArea>"
    "<ForestOwner><FirstName>Kari</FirstName><LastName>Nordmann</LastName></ForestOwner>"
    "<ContractNumber ContractCategory=\"Purchase\">N-86</ContractNumber>"
    "<RealEstateIDObject agency=\"Land registry\">86/1</RealEstateIDObject>"
    "<AuditingOrganisation><BusinessName>Audit AS</BusinessName></AuditingOrganisation>"
    "<ObjectKey>88</ObjectKey><TextFromMachine>North slope</TextFromMachine>"
    "<StartDate>2017-03-09T08:37:49.11+01:00</StartDate>"
    "<SubObject><SubObjectUserID agency=\"Other\">166e</SubObjectUserID><SubObjectName>Part A</SubObjectName>"
    "<SubObjectArea>4.5</SubObjectArea><LoggingForm><LoggingFormCode>0</LoggingFormCode></LoggingForm>"
    "<RealEstateIDSubObject agency=\"Owner\">86/2</RealEstateIDSubObject><SubObjectKey>94</SubObjectKey>"
    "</SubObject>"
    "<SubObject><SubObjectKey>4294967297</SubObjectKey></SubObject>"
    "</ObjectDefinition>";

} // namespace

TEST(V21ObjectDefinitions, OwnAndInheritedMembers)
{
    // A stem is placed next to the object definition to show that each of the machine's lists
    // picks up its own element name only.
    auto machine = MachineOf(std::string(kObjectDefinition) + "<Stem><StemKey>1</StemKey></Stem>");
    ASSERT_EQ(machine.Get_ObjectDefinition().Count(), 1);
    auto object = machine.Get_ObjectDefinition()[0];
    // Own members.
    EXPECT_EQ(object.Get_ObjectKey(), 88u);
    EXPECT_EQ(object.Get_TextFromMachine(), "North slope");
    EXPECT_EQ(object.Get_StartDate(), "2017-03-09T08:37:49.11+01:00");
    // Count looks at direct children of the object, so the elements inside the sub-objects do not
    // add to it.
    EXPECT_EQ(object.Get_SubObject().Count(), 2);
    // Inherited members.
    EXPECT_EQ(object.Get_ObjectUserID().Text(), "289329");
    EXPECT_EQ(object.Get_ObjectUserID().Get_Agency(), "LoggingOrganisation");
    EXPECT_EQ(object.Get_ObjectName(), "Vrangkattlia Slutt");
    EXPECT_EQ(object.Get_LoggingForm().Get_Agency(), "Agency A");
    EXPECT_EQ(object.Get_LoggingForm().Get_LoggingFormCode(), "2");
    // The agency is an attribute of LoggingForm, while the code and the description are child
    // elements. All three are read as text.
    EXPECT_EQ(object.Get_LoggingForm().Get_LoggingFormDescription(), "Final felling");
    EXPECT_EQ(object.Get_ObjectArea(), "12.5");
    // The same element through the base view.
    IXMLObjectDefinitionType base = object;
    // Copying into the base type copies the view and not the element, so the same name comes back,
    // with the derived getters merely out of reach.
    EXPECT_EQ(base.Get_ObjectName(), "Vrangkattlia Slutt");
    // An absent end date reads empty and is added once.
    EXPECT_EQ(object.Get_EndDate(), "");
    EXPECT_EQ(object.Get_EndDate(), "");
    // The first read adds an empty EndDate and the second finds it, so repeated reads do not pile
    // up elements.
    EXPECT_EQ(ElementCount(object, "EndDate"), 1);
    object.Set_ObjectKey(89);
    EXPECT_EQ(object.FindChild("ObjectKey").Text(), "89");
    // The object list holds no stems, the stem list no objects.
    EXPECT_EQ(machine.Get_Stem().Count(), 1);
    // No diameter sections are in the text, and asking for their list gives zero items.
    EXPECT_EQ(machine.Get_DiameterSectionDefinition().Count(), 0);
}

TEST(V21ObjectDefinitions, ContactsCertificationsAndIdentities)
{
    auto object = MachineOf(kObjectDefinition).Get_ObjectDefinition()[0];
    auto owner = object.Get_ForestOwner();
    auto auditor = object.Get_AuditingOrganisation();
    // Both getters return the same view type, so the type cannot tell them apart. The comparison
    // shows that the two views stand for different elements.
    EXPECT_FALSE(owner == auditor);
    EXPECT_EQ(owner.Get_FirstName(), "Kari");
    EXPECT_EQ(owner.Get_LastName(), "Nordmann");
    EXPECT_EQ(auditor.Get_BusinessName(), "Audit AS");
    // This has to come before the FirstName read below, because that read would add the element
    // and the count would no longer be 0.
    EXPECT_EQ(ElementCount(auditor, "FirstName"), 0);
    EXPECT_EQ(auditor.Get_FirstName(), "");
    // The owner was never asked for a business name, and reading the auditor's first name has not
    // touched the owner.
    EXPECT_EQ(ElementCount(owner, "BusinessName"), 0);

    auto certifications = object.Get_ForestCertification();
    ASSERT_EQ(certifications.Count(), 2);
    // Values come back in document order and as plain strings, not as nodes.
    EXPECT_EQ(certifications.Get_Item(0), "PEFC");
    EXPECT_EQ(certifications.Get_Item(1), "FSC");

    // The contract number is the element's text; its category an attribute.
    auto contract = object.Get_ContractNumber();
    EXPECT_EQ(contract.Text(), "N-86");
    EXPECT_EQ(contract.Get_ContractCategory(), "Purchase");
    contract.Set_ContractCategory("Sale");
    // Checked through the raw attribute to prove that the setter keeps the XML spelling, with its
    // capital C, and does not write a second attribute under another name.
    EXPECT_EQ(contract.GetAttribute("ContractCategory").toString(), "Sale");
    // Changing an attribute must leave the element's own text alone.
    EXPECT_EQ(contract.Text(), "N-86");

    // Object and sub-object real-estate identities share one view type.
    IXMLRealEstateIDObjectType own = object.Get_RealEstateIDObject();
    IXMLRealEstateIDObjectType sub = object.Get_SubObject()[0].Get_RealEstateIDSubObject();
    EXPECT_EQ(own.Text(), "86/1");
    EXPECT_EQ(own.Get_Agency(), "Land registry");
    EXPECT_EQ(sub.Text(), "86/2");
    EXPECT_EQ(sub.Get_Agency(), "Owner");
    // The view type is shared, so only the node name tells which of the two identities a view
    // stands for.
    EXPECT_EQ(sub.NodeName(), "RealEstateIDSubObject");

    // The logging organisation is the species area's type.
    EXPECT_EQ(object.Get_LoggingOrganisation().NodeName(), "LoggingOrganisation");

    auto empty = MachineOf("<ObjectDefinition><ForestCertification/><ObjectKey>1</ObjectKey></ObjectDefinition>")
                     .Get_ObjectDefinition()[0]
                     .Get_ForestCertification();
    // An empty certification counts as an item but cannot be read as a string, so code that loops
    // over Count must be ready for Get_Item to fail.
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(FailureOf([&] { empty.Get_Item(0); }), "Could not convert variant of type (Null) into type (OleStr)");
}

TEST(V21ObjectDefinitions, SubObjectsAndDiameterSections)
{
    // The second diameter section is an empty element, used at the end to compare number and text
    // getters on absent members.
    auto machine = MachineOf(
        std::string(kObjectDefinition) +
        "<DiameterSectionDefinition><DiameterSectionUserID agency=\"Buyer\">D1</DiameterSectionUserID>"
        "<DiameterSectionName>Pulp section</DiameterSectionName><MinimumDiameter>50</MinimumDiameter>"
        "<MinimumLength>270</MinimumLength><DiameterSectionUsage>Pulp</DiameterSectionUsage>"
        "<DiameterSectionKey>3</DiameterSectionKey><SpeciesGroupKey>89</SpeciesGroupKey>"
        "</DiameterSectionDefinition><DiameterSectionDefinition/>");
    // Sub-objects are reached through their object, not the machine.
    auto subs = machine.Get_ObjectDefinition()[0].Get_SubObject();
    ASSERT_EQ(subs.Count(), 2);
    EXPECT_EQ(subs[0].Get_SubObjectKey(), 94u);
    // The source text is 4294967297, and reducing it modulo 2^32 gives 1. Sub-object keys wrap
    // just as the keys on a stem do.
    EXPECT_EQ(subs[1].Get_SubObjectKey(), 1u);
    EXPECT_EQ(subs[0].Get_SubObjectUserID().Text(), "166e");
    EXPECT_EQ(subs[0].Get_SubObjectUserID().Get_Agency(), "Other");
    EXPECT_EQ(subs[0].Get_SubObjectName(), "Part A");
    EXPECT_EQ(subs[0].Get_SubObjectArea(), "4.5");
    EXPECT_EQ(subs[0].Get_LoggingForm().Get_LoggingFormCode(), "0");
    // Only direct children of the machine are counted, and the sub-objects sit one level deeper,
    // inside their object definition.
    EXPECT_EQ(ElementCount(machine, "SubObject"), 0);
    auto added = subs.Add();
    added.Set_SubObjectKey(95);
    // The parent is reached again from the machine, so the new sub-object is shown to be attached
    // in the tree and not floating on its own.
    EXPECT_EQ(added.ParentNode(), machine.Get_ObjectDefinition()[0]);
    EXPECT_EQ(subs.Count(), 3);
    // With three items the last valid index is 2. The failure is raised by the index operator
    // itself, before any member is read.
    EXPECT_EQ(FailureOf([&] { subs[3]; }), "List index out of bounds (3)");

    auto sections = machine.Get_DiameterSectionDefinition();
    ASSERT_EQ(sections.Count(), 2);
    auto s = sections[0];
    EXPECT_EQ(s.Get_DiameterSectionUserID().Text(), "D1");
    EXPECT_EQ(s.Get_DiameterSectionName(), "Pulp section");
    EXPECT_EQ(s.Get_MinimumDiameter(), 50u);
    EXPECT_EQ(s.Get_MinimumLength(), 270u);
    EXPECT_EQ(s.Get_DiameterSectionUsage(), "Pulp");
    EXPECT_EQ(s.Get_DiameterSectionKey(), 3u);
    EXPECT_EQ(s.Get_SpeciesGroupKey(), 89u);
    // In an empty section a number cannot be read, while the name on the next line simply comes
    // back empty. The difference lies in the member's type and not in the element.
    EXPECT_EQ(FailureOf([&] { sections[1].Get_MinimumDiameter(); }), kNullToInt64);
    EXPECT_EQ(sections[1].Get_DiameterSectionName(), "");
}

// ---- user-defined data -------------------------------------------------------

TEST(V21UserDataTables, GroupsTablesRowsAndCells)
{
    // The first group has an object key and no tables. The second has its key between two tables,
    // so the tables stand at child 0 and child 2. The second row has no cells and no rowOrder.
    auto machine = MachineOf(
        "<UserDefinedData>"
        "<DataTableGroup tableGroupID=\"g1\" tableGroupName=\"First\"><ObjectKey>88</ObjectKey></DataTableGroup>"
        "<DataTableGroup tableGroupID=\"g2\" tableGroupName=\"Second\">"
        "<DataTable tableID=\"t1\" tableName=\"Rot\">"
        "<Row rowID=\"r1\" rowOrder=\"2\"><OperatorKey>5</OperatorKey>"
        "<ModificationDate modificationAuthor=\"op\">2020-02-10</ModificationDate>"
        "<Coordinates receiverPosition=\"Base machine position\"><Altitude>190</Altitude></Coordinates>"
        "<ColumnData columnID=\"c1\" columnName=\"Share\" columnOrder=\"2\" cellID=\"x1\">0.4</ColumnData>"
        "<ColumnData columnID=\"c2\" columnName=\"Kind\" columnOrder=\"1\" cellID=\"x2\">Brown</ColumnData>"
        "</Row><Row rowID=\"r2\"/></DataTable>"
        "<ObjectKey>57</ObjectKey><DataTable tableID=\"t2\"/>"
        "</DataTableGroup></UserDefinedData>");
    auto data = machine.Get_UserDefinedData();
    ASSERT_EQ(data.Count(), 2);
    // The variable has the derived group type, because the object key belongs to it and not to the
    // plain table group.
    IXMLDataTableGroupHarvestedProductionType group = data.Get_DataTableGroup(1);
    EXPECT_EQ(group.Get_TableGroupID(), "g2");
    EXPECT_EQ(group.Get_TableGroupName(), "Second");
    EXPECT_EQ(group.Get_ObjectKey(), 57u);
    EXPECT_EQ(data.Get_DataTableGroup(0).Get_ObjectKey(), 88u);
    // The object key is a child element of this group but not a table, so the collection counts
    // zero.
    EXPECT_EQ(data.Get_DataTableGroup(0).Count(), 0);
    EXPECT_EQ(FailureOf([&] { data.Get_DataTableGroup(2); }), "List index out of bounds (2)");

    // The group's tables skip its object key.
    ASSERT_EQ(group.Count(), 2);
    // The second table is the group's third child. Collection indexes count tables only, so it has
    // index 1.
    EXPECT_EQ(group.Get_DataTable(1).Get_TableID(), "t2");
    auto table = group.Get_DataTable(0);
    EXPECT_EQ(table.Get_TableID(), "t1");
    EXPECT_EQ(table.Get_TableName(), "Rot");
    ASSERT_EQ(table.Count(), 2);

    auto row = table.Get_Row(0);
    EXPECT_EQ(row.Get_RowID(), "r1");
    // This row says 2 although it is the first in the document. Rows are returned in document
    // order and are not sorted by rowOrder.
    EXPECT_EQ(row.Get_RowOrder(), 2u);
    EXPECT_EQ(row.Get_OperatorKey(), 5u);
    EXPECT_EQ(row.Get_ModificationDate().Text(), "2020-02-10");
    EXPECT_EQ(row.Get_ModificationDate().Get_ModificationAuthor(), "op");
    EXPECT_EQ(row.Get_Coordinates().Get_Altitude(), "190");
    auto cells = row.Get_ColumnData();
    // The row also holds an operator key, a date and coordinates, none of which count as cells.
    ASSERT_EQ(cells.Count(), 2);
    EXPECT_EQ(cells[0].Get_ColumnID(), "c1");
    EXPECT_EQ(cells[0].Get_ColumnName(), "Share");
    EXPECT_EQ(cells[0].Get_CellID(), "x1");
    EXPECT_EQ(cells[0].Text(), "0.4");
    EXPECT_EQ(cells[1].Text(), "Brown");
    // columnOrder is a text, rowOrder a number.
    EXPECT_EQ(cells[0].Get_ColumnOrder(), "2");
    // The getter returns a string, so it offers size(), and a change of the member to a number
    // would no longer compile here.
    EXPECT_EQ(cells[0].Get_ColumnOrder().size(), 1);

    EXPECT_EQ(table.Get_Row(1).Get_ColumnData().Count(), 0);
    // An absent attribute fails in the same way as an absent element when it is read as a number.
    EXPECT_EQ(FailureOf([&] { table.Get_Row(1).Get_RowOrder(); }), kNullToInt64);
}

TEST(V21UserDataTables, AddingGroupsTablesAndRows)
{
    // The machine begins with a stem and no user data, so everything below is built through the
    // typed views alone.
    auto machine = MachineOf("<Stem><StemKey>1</StemKey></Stem>");
    // An absent user-data element is added on reading, empty.
    auto data = machine.Get_UserDefinedData();
    EXPECT_EQ(data.NodeName(), "UserDefinedData");
    EXPECT_EQ(data.Count(), 0);

    // Add on the user data creates a group, on a group a table and on a table a row. Each level
    // returns the typed view of the new element, which is then filled in by its setters.
    auto group = data.Add();
    group.Set_TableGroupID("g");
    group.Set_ObjectKey(23);
    auto table = group.Add();
    table.Set_TableName("Volumes");
    // The object key was added to the group before the table and is not counted as one.
    EXPECT_EQ(group.Count(), 1);
    EXPECT_EQ(group.Get_ObjectKey(), 23u);

    auto first = table.Add();
    first.Set_RowOrder(1);
    auto second = table.Add();
    second.Set_RowOrder(2);
    EXPECT_EQ(table.ChildNodes().Last(), second);
    EXPECT_EQ(second.Get_ColumnData().Count(), 0);
    // A row starts without cells, and adding one through a temporary list attaches it to the row
    // itself.
    auto cell = second.Get_ColumnData().Add();
    cell.Set_ColumnOrder("1");
    cell.SetText("3.5");
    // Index 0 puts the new row ahead of the two existing ones. The rows are now head, first and
    // second, while the views held in first and second go on referring to their own rows.
    auto before = table.Insert(0);
    before.Set_RowID("head");

    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Get_Row(0).Get_RowID(), "head");
    // The row with order 1 has moved from index 0 to index 1 because of the insertion. Positions
    // taken before an insert have to be taken again afterwards.
    EXPECT_EQ(table.Get_Row(1).Get_RowOrder(), 1u);
    EXPECT_EQ(table.Get_Row(2).Get_RowOrder(), 2u);
    EXPECT_EQ(table.Get_Row(2).Get_ColumnData()[0].Text(), "3.5");
    EXPECT_EQ(data.Get_DataTableGroup(0).Get_DataTable(0).Get_TableName(), "Volumes");

    // The row is named by its view and not by an index, so the earlier insertion does not matter
    // here.
    EXPECT_EQ(table.Remove(first), 1);
    EXPECT_EQ(table.Count(), 2);
    // With the middle row gone, the one with order 2 moves from index 2 to index 1.
    EXPECT_EQ(table.Get_Row(1).Get_RowOrder(), 2u);
}

// ---- the real files ----------------------------------------------------------

namespace {

// Expected totals for one harvest file. Apart from the list of logs per stem and the reference
// height, the numbers are sums over the whole file.
struct FileCase {
    const char* file;
    const char* version;
    std::vector<int> logsPerStem; // one entry per stem, in document order
    // These three have to add up to the number of stems, because each stem is counted in exactly
    // one of them. For the second file that is 29 + 0 + 2 = 31.
    int singleProcessed, multiProcessed, singleFelled;
    int logVolumes, logDiameters, positions, grades, diameterValues;
    // One value per file, since all stems of a file are expected to have the same reference
    // height.
    std::uint32_t referenceHeight;
};

// The figures can be cross-checked. The first file has 40 logs, with 120 volumes and 320
// diameters, so 3 and 8 per log on average. The second has 57 logs, with 171 volumes and 228
// diameters, so 3 and 4. Its two stems without logs are the two felled ones. The third file is the
// only one with multi-tree stems and with stem diameters.
const FileCase kFiles[] = {
    {"/HPR_V0201_SampleA_0310_20170309.hpr", "2.1", {6, 6, 1, 6, 7, 1, 4, 4, 5}, 9, 0, 0, 120, 320, 18, 27, 0, 91},
    {"/HPR_V0300_SampleB_020125_20210211.hpr",
     "3.0",
     {0, 0, 1, 4, 1, 3, 1, 1, 1, 1, 2, 1, 2, 2, 3, 2, 1, 2, 2, 3, 4, 3, 1, 1, 1, 1, 2, 3, 4, 2, 2},
     29, 0, 2, 171, 228, 31, 42, 0, 74},
    {"/HPR_V0303_SampleA_031900_20200320_MTPS.hpr", "3.3", {2, 2, 1, 1}, 2, 2, 0, 16, 38, 8, 4, 239, 91},
};

// Returns the first volume with this category as a number, or -1 when there is none. No real
// volume is negative, so the caller's check against 0 also catches an absent category.
double VolumeOf(const IXMLLogVolumeTypeList& volumes, const QString& category)
{
    for (int i = 0; i < volumes.Count(); ++i)
        if (volumes[i].Get_LogVolumeCategory() == category)
            return volumes[i].Text().toDouble();
    return -1;
}

} // namespace

TEST(V21StemRealFiles, EveryStemAndLogThroughTheTypedViews)
{
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.file);
        // The file name starts with a slash, so it is appended directly to the test data
        // directory.
        auto root = LoadHarvestedProduction(QString(STEMLYX_TEST_DATA) + f.file);
        EXPECT_EQ(root.Get_Version(), f.version);
        // This copy must be taken before the walk starts. It is compared at the end to prove that
        // no getter has added an element on the way.
        const std::string before = root.OwnerDocument()->SaveToString();
        auto stems = root.Get_Machine()[0].Get_Stem();
        // A wrong count ends the test here, because all later totals would be off as well.
        ASSERT_EQ(stems.Count(), static_cast<int>(f.logsPerStem.size()));

        std::vector<int> logsPerStem;
        int singleProcessed = 0, multiProcessed = 0, singleFelled = 0;
        int logVolumes = 0, logDiameters = 0, positions = 0, grades = 0, diameterValues = 0;
        // Collecting the keys in a set makes duplicates collapse, so its size shows at the end
        // whether each stem has a key of its own.
        QSet<qint64> keys;
        for (int s = 0; s < stems.Count(); ++s) {
            auto stem = stems[s];
            SCOPED_TRACE(s);
            EXPECT_GT(stem.Get_StemKey(), 0);
            keys.insert(stem.Get_StemKey());
            EXPECT_GT(stem.Get_StemNumber(), 0);
            positions += stem.Get_StemCoordinates().Count();
            // Each position must have a latitude with text. Asking for one that is absent would
            // add it and also break the comparison of the documents at the end.
            for (int p = 0; p < stem.Get_StemCoordinates().Count(); ++p)
                EXPECT_FALSE(stem.Get_StemCoordinates()[p].Get_Latitude().Text().isEmpty());

            // The body is chosen by the processing category, as the reader does.
            const QString category = stem.Get_ProcessingCategory();
            // These are filled by the branch that fits the stem, so the checks after it are
            // written once. A felled stem assigns neither list, and both then count zero items.
            IXMLLogHarvestedProductionTypeList logs;
            IXMLStemGradeTypeList stemGrades;
            IXMLReferenceDiameterType reference;
            std::uint32_t dbh = 0;
            if (category == "SingleTreeProcessing") {
                // FindChild only looks, whereas the body getter would add an empty element if the
                // body were absent. Asserting with it first turns a wrong category into a clear
                // failure and leaves the document unchanged.
                ASSERT_FALSE(stem.FindChild("SingleTreeProcessedStem").IsNull());
                auto body = stem.Get_SingleTreeProcessedStem();
                ++singleProcessed;
                logs = body.Get_Log();
                stemGrades = body.Get_StemGrade();
                reference = body.Get_ReferenceDiameter();
                dbh = body.Get_DBH();
                // Stem diameters are optional, and of the three files only the last contributes
                // any. Calling the getter without this test would add an empty element to each
                // stem that has none.
                if (!body.FindChild("StemDiameters").IsNull()) {
                    auto d = body.Get_StemDiameters();
                    auto values = d.Get_DiameterValue();
                    // At least two values are required, so that the first and the last are
                    // different items and the order check below has something to compare.
                    ASSERT_GT(values.Count(), 1);
                    diameterValues += values.Count();
                    // The declared measuring range must agree with the values: it begins at the
                    // position of the first one and ends at that of the last.
                    EXPECT_EQ(values[0].Get_DiameterPosition(), d.Get_DiameterMeasuredStartHeight());
                    EXPECT_EQ(values[values.Count() - 1].Get_DiameterPosition(), d.Get_DiameterMeasuredEndHeight());
                    // Positions have to rise strictly, so no height is measured twice. The loop
                    // starts at 1 because each value is compared with the one before it.
                    for (int v = 1; v < values.Count(); ++v)
                        EXPECT_GT(values[v].Get_DiameterPosition(), values[v - 1].Get_DiameterPosition());
                }
            } else if (category == "MultiTreeProcessing") {
                ASSERT_FALSE(stem.FindChild("MultiTreeProcessedStem").IsNull());
                auto body = stem.Get_MultiTreeProcessedStem();
                ++multiProcessed;
                EXPECT_GT(body.Get_StemBunchKey(), 0u);
                logs = body.Get_Log();
                stemGrades = body.Get_StemGrade();
                reference = body.Get_ReferenceDiameter();
                dbh = body.Get_DBH();
            } else {
                // The remaining category is asserted and not assumed, so a stem with some other
                // category fails here and is not counted as felled.
                ASSERT_EQ(category, "SingleTreeFelling");
                ASSERT_FALSE(stem.FindChild("SingleTreeFelledStem").IsNull());
                auto body = stem.Get_SingleTreeFelledStem();
                ++singleFelled;
                // In these files the felled trees carry a diameter but no volume, and asking for
                // the list does not add one.
                EXPECT_EQ(body.Get_StemVolume().Count(), 0);
                reference = body.Get_ReferenceDiameter();
                dbh = body.Get_DBH();
            }
            EXPECT_GT(dbh, 0u);
            // Text that is not a number gives 0 from toUInt, so this check covers both an
            // unreadable and a zero diameter.
            EXPECT_GT(reference.Text().toUInt(), 0u);
            EXPECT_EQ(reference.Get_ReferenceDiameterHeight(), f.referenceHeight);

            grades += stemGrades.Count();
            // Equal start positions are accepted here, unlike for the diameter values. With one
            // grade or none the loop does not run at all.
            for (int g = 1; g < stemGrades.Count(); ++g)
                EXPECT_GE(stemGrades[g].Get_GradeValue().Get_GradeStartPosition(),
                          stemGrades[g - 1].Get_GradeValue().Get_GradeStartPosition());

            // Pushed once for each stem, including felled ones with 0, so the vector keeps the
            // order and length of the expected list.
            logsPerStem.push_back(logs.Count());
            for (int l = 0; l < logs.Count(); ++l) {
                auto log = logs[l];
                // Log keys restart at 1 for each stem and follow the document order, so a log is
                // identified only together with its stem.
                EXPECT_EQ(log.Get_LogKey(), static_cast<std::uint32_t>(l + 1));
                EXPECT_GT(log.Get_ProductKey(), 0u);
                EXPECT_FALSE(log.Get_CuttingCategory().Get_CuttingReason().isEmpty());
                EXPECT_EQ(log.Get_CuttingCategory().Get_CuttingReasonSpecification().Count(), 0);
                auto volumes = log.Get_LogVolume();
                logVolumes += volumes.Count();
                // Logs of multi-tree stems carry their volumes under separate category names with
                // an Estimated suffix, so the category has to be chosen before the lookup.
                const bool estimated = category == "MultiTreeProcessing";
                double sob = VolumeOf(volumes, estimated ? "m3sobEstimated" : "m3sob");
                double sub = VolumeOf(volumes, estimated ? "m3subEstimated" : "m3sub");
                // This check is needed beside the next one. If both categories were absent, both
                // values would be -1 and the comparison between them alone would hold.
                EXPECT_GT(sub, 0.0);
                EXPECT_GE(sob, sub);
                for (int v = 0; v < volumes.Count(); ++v)
                    EXPECT_EQ(volumes[v].Get_LogMeasurementCategory(), "Machine");
                auto measurement = log.Get_LogMeasurement();
                // The measurement and its length have to be present in each log, since an absent
                // length would throw and end the test.
                EXPECT_GT(measurement.Get_LogLength(), 0u);
                logDiameters += measurement.Get_LogDiameter().Count();
                for (int d = 0; d < measurement.Get_LogDiameter().Count(); ++d) {
                    auto diameter = measurement.Get_LogDiameter()[d];
                    EXPECT_FALSE(diameter.Get_LogDiameterCategory().isEmpty());
                    EXPECT_GT(diameter.Text().toUInt(), 0u);
                }
            }
        }
        EXPECT_EQ(logsPerStem, f.logsPerStem);
        // Equal sizes mean that no two stems of the file have the same key.
        EXPECT_EQ(keys.size(), stems.Count());
        EXPECT_EQ(singleProcessed, f.singleProcessed);
        EXPECT_EQ(multiProcessed, f.multiProcessed);
        EXPECT_EQ(singleFelled, f.singleFelled);
        EXPECT_EQ(logVolumes, f.logVolumes);
        EXPECT_EQ(logDiameters, f.logDiameters);
        EXPECT_EQ(positions, f.positions);
        EXPECT_EQ(grades, f.grades);
        EXPECT_EQ(diameterValues, f.diameterValues);
        // Walking only present members leaves the document as loaded.
        EXPECT_EQ(root.OwnerDocument()->SaveToString(), before);
    }
}

TEST(V21StemRealFiles, MultiTreeStemsShareTheirBunch)
{
    // The file and machine views are temporaries that end with this statement. The stem list has
    // to stay usable without them.
    auto stems = LoadHarvestedProduction(STEMLYX_TEST_DATA "/HPR_V0303_SampleA_031900_20200320_MTPS.hpr")
                     .Get_Machine()[0]
                     .Get_Stem();
    ASSERT_EQ(stems.Count(), 4);
    // The first two stems of this file are single-tree ones, and the last two were processed
    // together as one bunch.
    auto a = stems[2], b = stems[3];
    EXPECT_EQ(a.Get_StemKey(), 67416289);
    EXPECT_EQ(b.Get_StemKey(), 134525153);
    // The two stems keep separate keys and consecutive numbers, although they were handled
    // together. The bunch key is what links them.
    EXPECT_EQ(a.Get_StemNumber(), 102);
    EXPECT_EQ(b.Get_StemNumber(), 103);
    EXPECT_EQ(a.Get_MultiTreeProcessedStem().Get_StemBunchKey(), 307425u);
    EXPECT_EQ(b.Get_MultiTreeProcessedStem().Get_StemBunchKey(), 307425u);
    EXPECT_EQ(a.Get_HarvestDate(), b.Get_HarvestDate());
    // The second position is the crane tip. The stems of this file have two positions each on
    // average, 8 for 4 stems.
    EXPECT_EQ(a.Get_StemCoordinates()[1].Get_ReceiverPosition(), "Crane tip position when felling the tree");
    auto log = a.Get_MultiTreeProcessedStem().Get_Log()[0];
    EXPECT_EQ(log.Get_ProductKey(), 3517u);
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogLength(), 416u);
    // StartPos is found by name among the extension's generic child nodes.
    EXPECT_EQ(log.Get_Extension().ChildNodes().FindNode("StartPos").Text(), "0");
    // The single-tree stems of the same file carry diameters, the bunch none.
    EXPECT_TRUE(a.Get_MultiTreeProcessedStem().FindChild("StemDiameters").IsNull());
    // FindChild is used on both stems, so looking for the diameters does not create them.
    EXPECT_FALSE(stems[0].Get_SingleTreeProcessedStem().FindChild("StemDiameters").IsNull());
}

TEST(V21ObjectRealFiles, ObjectDefinitionAndItsStems)
{
    // What the file's single object definition must contain. A null contract means that the
    // contract number is not checked for that file.
    struct Case {
        const char* file;
        std::uint32_t objectKey;
        const char* name;
        const char* certification;
        const char* contract;
        int subObjects;
    };
    const Case cases[] = {
        {"/HPR_V0201_SampleA_0310_20170309.hpr", 88, "Vrangkattlia Slutt", "Other", "86", 1},
        {"/HPR_V0300_SampleB_020125_20210211.hpr", 23, "Uren Luren Himmelturen tynning", "Not known", nullptr, 7},
        {"/HPR_V0303_SampleA_031900_20200320_MTPS.hpr", 57, "Karoline BingBang", "None", "N-xxxx", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto machine = LoadHarvestedProduction(QString(STEMLYX_TEST_DATA) + c.file).Get_Machine()[0];
        // A fatal check, since the next line takes item 0 and all later checks depend on it.
        ASSERT_EQ(machine.Get_ObjectDefinition().Count(), 1);
        auto object = machine.Get_ObjectDefinition()[0];
        EXPECT_EQ(object.Get_ObjectKey(), c.objectKey);
        EXPECT_EQ(object.Get_ObjectName(), c.name);
        ASSERT_EQ(object.Get_ForestCertification().Count(), 1);
        EXPECT_EQ(object.Get_ForestCertification().Get_Item(0), c.certification);
        // Without this test the getter would be called for a file that has no expected value, and
        // there would be nothing to compare its text with.
        if (c.contract) {
            EXPECT_EQ(object.Get_ContractNumber().Text(), c.contract);
        }
        EXPECT_FALSE(object.Get_StartDate().isEmpty());
        auto subs = object.Get_SubObject();
        // Must hold before the keys are gathered, because the size of the set is later compared
        // with the same number to show that the keys are distinct.
        ASSERT_EQ(subs.Count(), c.subObjects);
        QSet<std::uint32_t> subKeys;
        for (int i = 0; i < subs.Count(); ++i) {
            subKeys.insert(subs[i].Get_SubObjectKey());
            EXPECT_FALSE(subs[i].Get_SubObjectName().isEmpty());
        }
        EXPECT_EQ(subKeys.size(), c.subObjects);
        // Every stem belongs to this object and to one of its sub-objects.
        auto stems = machine.Get_Stem();
        for (int s = 0; s < stems.Count(); ++s) {
            EXPECT_EQ(stems[s].Get_ObjectKey(), c.objectKey);
            // The set holds the keys of this object's own sub-objects, so a stem that points to an
            // unknown one fails. The key is printed along with the failure to make that stem easy
            // to find.
            EXPECT_TRUE(subKeys.contains(stems[s].Get_SubObjectKey())) << stems[s].Get_SubObjectKey();
        }
    }
}
