// Schema 4.0 views of harvest objects, stems and logs, over small documents
// written here.
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace stemlyx;
using namespace stemlyx::hpr::v40;

namespace {

// The largest 64-bit key, 18446744073709551615. Keys are written and read at this value because a
// view that went through a signed or a 32-bit number on the way would give back something else.
// The text "-1" in a 64-bit key is also expected to read as this value.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// The Machine element of a document whose machine holds body.
IXMLNode machineWith(const std::string& body)
{
    // The body is pasted between the Machine tags as it stands, so it must be well-formed XML and
    // may hold several sibling elements. The elements inherit the default namespace from the root,
    // so the fixtures need not repeat it.
    auto root = BindHarvestedProduction(xml::Document::LoadFromString(
        "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"4.0\"><Machine>" + body +
        "</Machine></HarvestedProduction>"));
    // The root view ends with this function while the returned node lives on in the caller. The
    // tests therefore depend on a node keeping its document alive by itself.
    return root.ChildNodes().FindNode("Machine");
}

// The first element named tag of a machine holding body.
IXMLNode elementIn(const std::string& body, const char* tag)
{
    // FindChild only looks; it gives a null node when the tag is absent and adds nothing to the
    // document.
    IXMLNode n = machineWith(body).FindChild(tag);
    // A non-fatal check, because the ASSERT macros of GoogleTest need a function that returns
    // void. After a failure the null node is still handed back, so the message naming the tag is
    // the first one to look at when a fixture is mistyped.
    EXPECT_FALSE(n.IsNull()) << tag;
    return n;
}

// Serialises the element itself with its attributes and everything below it. Comparing this text
// catches things a getter can't show, such as the order of children, a stray extra element or a
// lost attribute.
std::string outerXml(const IXMLNode& n)
{
    std::ostringstream os;
    // The raw format writes no indentation and no line breaks between elements, so an expected
    // string can be given on one line and compared exactly.
    n.DomNode().print(os, "", pugi::format_raw);
    return os.str();
}

// Runs the call and turns its outcome into a value that EXPECT_EQ can compare. A call that returns
// normally gives Other, so a check against a specific kind such as ListIndex fails both when
// nothing was thrown and when a different error was. Exceptions of other types pass through and
// fail the test by themselves. Don't use it to expect Other, since that can't be told from
// success.
template <class F> ERunError::Kind errorKindOf(F&& f)
{
    try {
        f();
    } catch (const ERunError& e) {
        return e.kind();
    }
    return ERunError::Kind::Other;
}

// True when a const T offers the getter. The requires expression sits in a template so that a type
// without the getter makes it false; for a fixed type the same expression would simply not
// compile.
template <class T> constexpr bool hasBunchKey = requires(const T& s) { s.Get_StemBunchKey(); };

// Compares node identity, not content, so two equal-looking elements are still told apart. It
// shows that Add appended to the host element, after whatever children were there before, whatever
// their tags.
bool isLastChildOf(const IXMLNode& child, const IXMLNode& parent)
{
    return child.DomNode() == parent.DomNode().last_child();
}

// ---- the tables ----------------------------------------------------------------

struct Member {
    // Says how the getter reaches its data: ELEM is a value in a child element, ATTR a value in an
    // attribute, CHILD a view of one child element, LIST a list over repeated child elements, and
    // VLIST a list whose items are plain values.
    const char* kind;
    const char* getter;
    // The tag or attribute name exactly as it appears in the document. Case counts: the same table
    // has the attribute "agency" beside the attribute "ContractCategory".
    const char* xmlName;
    // For CHILD and LIST this is a view type without its IXML prefix, which expectTypesKnown puts
    // back before the lookup. For ELEM and ATTR it is a value type: Text, Double, Boolean, UInt64
    // for the 64-bit keys, or Cardinal for unsigned 32-bit numbers.
    const char* type;
};

// One expected view type. A NODE names the view it derives from in base and leaves both item
// fields empty. A COLL is itself a collection: its base is the marker "CollectionOf", and its
// items are the children called itemTag, seen as itemType.
struct Type {
    const char* kind;
    const char* name;
    const char* base;
    const char* itemType;
    const char* itemTag;
    // Holds only the members the type adds itself. Inherited ones stand in the row of the base, so
    // ObjectUserID is listed once, with the common definition, and not again for the two machine
    // types derived from it.
    std::vector<Member> members;
};

// The expected rows for the object definitions, in the order in which Types() must hold them.
// expectArea finds the start of the block by the first entry, so that entry has to stay the first
// type of the area, and a new type goes in at the same place here as there.
const std::vector<Type>& objectTables()
{
    // Built on the first call and shared afterwards, so the test may ask for the table twice and
    // get the same reference.
    static const std::vector<Type> t{
        {"NODE", "IXMLCommonObjectDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_ObjectUserID", "ObjectUserID", "Text"},
          {"ELEM", "Get_ObjectName", "ObjectName", "Text"},
          {"CHILD", "Get_ObjectModificationDate", "ObjectModificationDate", "ModificationDateType"},
          {"VLIST", "Get_ForestCertification", "ForestCertification", "ForestCertificationTypeList"},
          {"CHILD", "Get_LoggingForm", "LoggingForm", "LoggingFormType"},
          {"ELEM", "Get_ObjectArea", "ObjectArea", "Double"},
          {"CHILD", "Get_LoggingOrganisation", "LoggingOrganisation", "LoggingOrganisationType"},
          {"CHILD", "Get_ForestOwner", "ForestOwner", "ContactInformationType"},
          {"CHILD", "Get_ContractNumber", "ContractNumber", "ContractNumberType"},
          {"ELEM", "Get_RealEstateIDObject", "RealEstateIDObject", "Text"},
          {"CHILD", "Get_AuditingOrganisation", "AuditingOrganisation", "ContactInformationType"},
          {"CHILD", "Get_BorderPolygon", "BorderPolygon", "MultiPolygonType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLLoggingFormType", "IXMLNode", "", "",
         {{"ATTR", "Get_Agency", "agency", "Text"},
          {"ELEM", "Get_LoggingFormCode", "LoggingFormCode", "Text"},
          {"ELEM", "Get_LoggingFormDescription", "LoggingFormDescription", "Text"}}},
        {"NODE", "IXMLContractNumberType", "IXMLNode", "", "",
         {{"ATTR", "Get_ContractCategory", "ContractCategory", "Text"}}},
        {"NODE", "IXMLMultiPolygonType", "IXMLNode", "", "",
         {{"ATTR", "Get_GISCoordinateReferenceSystem", "GISCoordinateReferenceSystem", "Text"},
          {"ELEM", "Get_MultiPolygonGeoJSON", "MultiPolygonGeoJSON", "Text"}}},
        {"NODE", "IXMLObjectDefinitionMachineType", "IXMLCommonObjectDefinitionType", "", "",
         {{"ELEM", "Get_ObjectKey", "ObjectKey", "UInt64"},
          {"ELEM", "Get_TextFromMachine", "TextFromMachine", "Text"},
          {"ELEM", "Get_StartDate", "StartDate", "Text"},
          {"ELEM", "Get_EndDate", "EndDate", "Text"},
          {"LIST", "Get_SubObject", "SubObject", "SubObjectDefinitionMachineType"}}},
        {"NODE", "IXMLSubObjectDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_SubObjectUserID", "SubObjectUserID", "Text"},
          {"ELEM", "Get_SubObjectName", "SubObjectName", "Text"},
          {"ELEM", "Get_SubObjectArea", "SubObjectArea", "Double"},
          {"CHILD", "Get_LoggingForm", "LoggingForm", "LoggingFormType"},
          {"ELEM", "Get_RealEstateIDSubObject", "RealEstateIDSubObject", "Text"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLSubObjectDefinitionMachineType", "IXMLSubObjectDefinitionType", "", "",
         {{"ELEM", "Get_SubObjectKey", "SubObjectKey", "UInt64"}}},
        {"NODE", "IXMLObjectDefinitionMachineWithDiameterSectionDefinitionsType",
         "IXMLObjectDefinitionMachineType", "", "",
         {{"CHILD", "Get_DiameterSectionDefinitions", "DiameterSectionDefinitions",
           "DiameterSectionDefinitionsHarvestedProductionType"}}},
        {"COLL", "IXMLDiameterSectionDefinitionsHarvestedProductionType", "CollectionOf",
         "IXMLDiameterSectionDefinitionMachineType", "DiameterSectionDefinition",
         {{"ATTR", "Get_ModificationRestricted", "modificationRestricted", "Boolean"}}},
        {"NODE", "IXMLDiameterSectionDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_DiameterSectionUserID", "DiameterSectionUserID", "Text"},
          {"ELEM", "Get_DiameterSectionName", "DiameterSectionName", "Text"},
          {"ELEM", "Get_MinimumDiameter", "MinimumDiameter", "Cardinal"},
          {"ELEM", "Get_MinimumLength", "MinimumLength", "Cardinal"},
          {"ELEM", "Get_DiameterSectionUsage", "DiameterSectionUsage", "Text"},
          {"CHILD", "Get_DiameterSectionModificationDate", "DiameterSectionModificationDate",
           "ModificationDateType"}}},
        {"NODE", "IXMLDiameterSectionDefinitionMachineType", "IXMLDiameterSectionDefinitionType", "", "",
         {{"ELEM", "Get_DiameterSectionKey", "DiameterSectionKey", "UInt64"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "UInt64"}}},
    };
    return t;
}

// The expected rows for stems and logs, with the same rules of order as the object table. A
// derived type is listed after its base, for example the harvested production log after the
// general log, and carries just its own extra member.
const std::vector<Type>& stemTables()
{
    // Two rows that several stem contents have in common. Row 0, the reference diameter, goes into
    // all four contents. Row 1, the stem grades, goes only into the two processed ones. They are
    // copied into the table when it is first built.
    const std::vector<Member> refAndGrades{
        {"CHILD", "Get_ReferenceDiameter", "ReferenceDiameter", "ReferenceDiameterType"},
        {"LIST", "Get_StemGrade", "StemGrade", "StemGradeType"}};
    static const std::vector<Type> t{
        {"NODE", "IXMLStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemKey", "StemKey", "UInt64"},
          {"ELEM", "Get_ObjectKey", "ObjectKey", "UInt64"},
          {"ELEM", "Get_SubObjectKey", "SubObjectKey", "UInt64"},
          {"ELEM", "Get_SpeciesGroupKey", "SpeciesGroupKey", "UInt64"},
          {"ELEM", "Get_OperatorKey", "OperatorKey", "UInt64"},
          {"ELEM", "Get_HarvestDate", "HarvestDate", "Text"},
          {"ELEM", "Get_BioEnergyAdaption", "BioEnergyAdaption", "Text"},
          {"ELEM", "Get_StemNumber", "StemNumber", "Cardinal"},
          {"ELEM", "Get_ProcessingCategory", "ProcessingCategory", "Text"},
          {"LIST", "Get_StemCoordinates", "StemCoordinates", "CoordinatesType"},
          {"LIST", "Get_StemCode", "StemCode", "StemCodeHarvestedProductionType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"},
          {"ELEM", "Get_StumpTreatment", "StumpTreatment", "Boolean"},
          {"LIST", "Get_BoomPositioning", "BoomPositioning", "BoomPositioningType"},
          {"ELEM", "Get_BarkFunctionKey", "BarkFunctionKey", "UInt64"}}},
        {"NODE", "IXMLStemCodeHarvestedProductionType", "IXMLNode", "", "",
         {{"ATTR", "Get_StemCodeInfo", "stemCodeInfo", "Text"},
          {"ATTR", "Get_StemCodeGroup", "stemCodeGroup", "Text"}}},
        {"NODE", "IXMLBoomPositioningType", "IXMLNode", "", "",
         {{"ATTR", "Get_BoomPositioningCategory", "boomPositioningCategory", "Text"},
          {"ELEM", "Get_BoomAngle", "BoomAngle", "Cardinal"},
          {"ELEM", "Get_BoomExtension", "BoomExtension", "Cardinal"},
          {"CHILD", "Get_MachineBearing", "MachineBearing", "MachineBearingType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLMachineBearingType", "IXMLNode", "", "",
         {{"ATTR", "Get_AccuracyMachineBearing", "accuracyMachineBearing", "Double"}}},
        {"NODE", "IXMLStemHarvestedProductionType", "IXMLStemType", "", "",
         {{"CHILD", "Get_SingleTreeProcessedStem", "SingleTreeProcessedStem", "SingleTreeProcessedStemType"},
          {"CHILD", "Get_MultiTreeProcessedStem", "MultiTreeProcessedStem", "MultiTreeProcessedStemType"},
          {"CHILD", "Get_SingleTreeFelledStem", "SingleTreeFelledStem", "SingleTreeFelledStemType"},
          {"CHILD", "Get_MultiTreeFelledStem", "MultiTreeFelledStem", "MultiTreeFelledStemType"}}},
        {"NODE", "IXMLSingleTreeProcessedStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_DBH", "DBH", "Cardinal"},
          refAndGrades[0],
          refAndGrades[1],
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
          {"LIST", "Get_DiameterVector", "DiameterVector", "DiameterVectorType"}}},
        {"COLL", "IXMLDiameterVectorType", "CollectionOf", "IXMLDiameterValueType", "DIA",
         {{"ATTR", "Get_DiameterMeasurementCategory", "diameterMeasurementCategory", "Text"}}},
        {"NODE", "IXMLDiameterValueType", "IXMLNode", "", "",
         {{"ATTR", "Get_POS", "POS", "Cardinal"}, {"ATTR", "Get_RAW", "RAW", "Cardinal"}}},
        {"NODE", "IXMLReversingType", "IXMLNode", "", "",
         {{"ELEM", "Get_ReasonReversing", "ReasonReversing", "Text"},
          {"ELEM", "Get_ReversingStartPosition", "ReversingStartPosition", "Cardinal"},
          {"ELEM", "Get_ReversingEndPosition", "ReversingEndPosition", "Cardinal"}}},
        {"NODE", "IXMLLogType", "IXMLNode", "", "",
         {{"ELEM", "Get_LogKey", "LogKey", "Cardinal"},
          {"ELEM", "Get_ProductKey", "ProductKey", "UInt64"},
          {"LIST", "Get_LogVolume", "LogVolume", "LogVolumeType"},
          {"CHILD", "Get_CuttingCategory", "CuttingCategory", "CuttingCategoryType"},
          {"LIST", "Get_DiameterSectionProduction", "DiameterSectionProduction", "DiameterSectionProductionType"},
          {"ELEM", "Get_TopSawing", "TopSawing", "Boolean"},
          {"ELEM", "Get_FindButtEndFunction", "FindButtEndFunction", "Boolean"},
          {"CHILD", "Get_LogCoordinates", "LogCoordinates", "LogCoordinatesType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLLogVolumeType", "IXMLNode", "", "",
         {{"ATTR", "Get_LogVolumeCategory", "logVolumeCategory", "Text"},
          {"ATTR", "Get_LogMeasurementCategory", "logMeasurementCategory", "Text"}}},
        {"NODE", "IXMLCuttingCategoryType", "IXMLNode", "", "",
         {{"ELEM", "Get_CuttingReason", "CuttingReason", "Text"}}},
        {"NODE", "IXMLDiameterSectionProductionType", "IXMLNode", "", "",
         {{"ELEM", "Get_DiameterSectionKey", "DiameterSectionKey", "UInt64"},
          {"ELEM", "Get_DiameterSectionVolume", "DiameterSectionVolume", "Text"},
          {"ELEM", "Get_DiameterSectionLimitPosition", "DiameterSectionLimitPosition", "Cardinal"}}},
        {"NODE", "IXMLLogCoordinatesType", "IXMLCoordinatesType", "", "",
         {{"CHILD", "Get_LogBearing", "LogBearing", "MachineBearingType"}}},
        {"NODE", "IXMLLogHarvestedProductionType", "IXMLLogType", "", "",
         {{"CHILD", "Get_LogMeasurement", "LogMeasurement", "LogMeasurementType"}}},
        {"NODE", "IXMLLogMeasurementType", "IXMLNode", "", "",
         {{"ATTR", "Get_LogMeasurementCategory", "logMeasurementCategory", "Text"},
          {"LIST", "Get_LogDiameter", "LogDiameter", "LogDiameterType"},
          {"ELEM", "Get_LogLength", "LogLength", "Text"}}},
        {"NODE", "IXMLLogDiameterType", "IXMLNode", "", "",
         {{"ATTR", "Get_LogDiameterCategory", "logDiameterCategory", "Text"}}},
        {"NODE", "IXMLMultiTreeProcessedStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemBunchKey", "StemBunchKey", "UInt64"},
          {"ELEM", "Get_DBH", "DBH", "Cardinal"},
          refAndGrades[0],
          refAndGrades[1],
          {"LIST", "Get_Log", "Log", "LogHarvestedProductionType"}}},
        {"NODE", "IXMLSingleTreeFelledStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_DBH", "DBH", "Cardinal"},
          refAndGrades[0],
          {"LIST", "Get_StemVolume", "StemVolume", "StemVolumeType"},
          {"CHILD", "Get_FelledStemCoordinates", "FelledStemCoordinates", "FelledStemCoordinatesType"}}},
        {"NODE", "IXMLStemVolumeType", "IXMLNode", "", "",
         {{"ATTR", "Get_StemVolumeCategory", "stemVolumeCategory", "Text"}}},
        {"NODE", "IXMLFelledStemCoordinatesType", "IXMLCoordinatesType", "", "",
         {{"CHILD", "Get_FelledStemBearing", "FelledStemBearing", "MachineBearingType"}}},
        {"NODE", "IXMLMultiTreeFelledStemType", "IXMLNode", "", "",
         {{"ELEM", "Get_StemBunchKey", "StemBunchKey", "UInt64"},
          {"ELEM", "Get_DBH", "DBH", "Cardinal"},
          refAndGrades[0],
          {"LIST", "Get_StemVolume", "StemVolume", "StemVolumeType"},
          {"CHILD", "Get_FelledStemCoordinates", "FelledStemCoordinates", "FelledStemCoordinatesType"}}},
    };
    return t;
}

// The area's types stand in Types() one after the other, in this order,
// each with exactly these rows.
void expectArea(const std::vector<Type>& expected)
{
    // The list of types the views report about themselves, holding other areas as well, which is
    // why the block has to be searched for.
    const auto& all = Types();
    // Ends up as the index of the first expected type. If no type has that name it stops at
    // all.size().
    std::size_t first = 0;
    while (first < all.size() && std::strcmp(all[first].name, expected.front().name) != 0)
        ++first;
    // Covers both an absent area and one cut short. With 50 known types and 11 expected, a search
    // that found nothing gives 50 + 11 = 61, which is above 50, so the loop below is not entered
    // and nothing is indexed past the end. A fatal check leaves just this helper; the calling test
    // goes on.
    ASSERT_LE(first + expected.size(), all.size()) << expected.front().name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Type& e = expected[i];
        const xml::TypeInfo& got = all[first + i];
        SCOPED_TRACE(e.name);
        // The names are C strings, so the STR form is needed; EXPECT_EQ would compare the
        // pointers.
        EXPECT_STREQ(got.name, e.name);
        EXPECT_STREQ(got.kind, e.kind);
        EXPECT_STREQ(got.base, e.base);
        EXPECT_STREQ(got.itemType, e.itemType);
        EXPECT_STREQ(got.itemTag, e.itemTag);
        // Fatal, because the loop below uses one index for both member lists. One member too many
        // or too few is reported here, with the type's name from the trace, instead of as a row of
        // shifted mismatches.
        ASSERT_EQ(got.members.size(), e.members.size());
        for (std::size_t m = 0; m < e.members.size(); ++m) {
            // Adds the getter's name to each failure in this round, since a bare mismatch of
            // "ELEM" and "ATTR" would not say which row it belongs to.
            SCOPED_TRACE(e.members[m].getter);
            EXPECT_STREQ(got.members[m].kind, e.members[m].kind);
            EXPECT_STREQ(got.members[m].getter, e.members[m].getter);
            EXPECT_STREQ(got.members[m].xmlName, e.members[m].xmlName);
            EXPECT_STREQ(got.members[m].type, e.members[m].type);
        }
    }
}

// Every named base, child, item and list type exists in Types().
void expectTypesKnown(const std::vector<Type>& area)
{
    // Looks through all types and not just the area, because objects and stems refer to views
    // defined elsewhere, such as ContactInformationType. Comparing with a std::string compares the
    // characters.
    auto known = [](const std::string& name) {
        for (const auto& t : Types())
            if (name == t.name)
                return true;
        return false;
    };
    for (const auto& t : area) {
        SCOPED_TRACE(t.name);
        // IXMLNode is the root of the views and "CollectionOf" is a marker, so neither is looked
        // up. What remains are real derivations, such as IXMLStemHarvestedProductionType from
        // IXMLStemType.
        if (std::strcmp(t.kind, "NODE") == 0 && std::strcmp(t.base, "IXMLNode") != 0) {
            EXPECT_TRUE(known(t.base)) << t.base;
        }
        // Tests the first character, so the empty item type of a NODE is skipped. The pointer
        // itself must not be null.
        if (*t.itemType) {
            EXPECT_TRUE(known(t.itemType)) << t.itemType;
        }
        for (const auto& m : t.members) {
            // VLIST is left out along with the plain values: its items are texts, so there is no
            // item view to look for.
            if (!std::strcmp(m.kind, "CHILD") || !std::strcmp(m.kind, "LIST")) {
                // "LoggingFormType" is looked up as "IXMLLoggingFormType".
                EXPECT_TRUE(known(std::string("IXML") + m.type)) << m.type;
            }
        }
    }
}

} // namespace

TEST(V40ObjectTables, HoldTheObjectTypes)
{
    // Checks the rows one by one, while the call after it checks that the names inside those rows
    // lead somewhere. A misspelt type name that is the same in both tables would pass the first
    // and fail the second.
    expectArea(objectTables());
    expectTypesKnown(objectTables());
}

TEST(V40StemTables, HoldTheStemTypes)
{
    expectArea(stemTables());
    expectTypesKnown(stemTables());
    // Only the two multi-tree kinds have a bunch key.
    static_assert(!hasBunchKey<IXMLSingleTreeFelledStemType>);
    // Checked while compiling: giving a single-tree content a bunch key getter stops the build,
    // not just this test.
    static_assert(!hasBunchKey<IXMLSingleTreeProcessedStemType>);
    static_assert(hasBunchKey<IXMLMultiTreeFelledStemType> && hasBunchKey<IXMLMultiTreeProcessedStemType>);
}

// ---- object definitions ------------------------------------------------------------

namespace {

// One object that fills every level of the view. Several keys are picked so that a 32-bit read
// would show: 4294967301 would become 5, while 8589934592 and 12884901888 would both become 0. The
// empty certification, the Extension and the comment between the diameter sections are there on
// purpose; the counts and indexes in the tests rely on them.
const char* kObjectDefinition = R"(<ObjectDefinition>
<ObjectUserID>OBJ-17</ObjectUserID>
<ObjectName>Norrskogen 3</ObjectName>
<ObjectModificationDate modificationAuthor="planner">2023-03-30T14:00:00+02:00</ObjectModificationDate>
<ForestCertification>FSC</ForestCertification>
<ForestCertification></ForestCertification>
<ForestCertification>PEFC</ForestCertification>
<LoggingForm agency="SE"><LoggingFormCode>2</LoggingFormCode><LoggingFormDescription>Thinning</LoggingFormDescription></LoggingForm>
<ObjectArea>12.5</ObjectArea>
<LoggingOrganisation><ContactInformation><BusinessName>Skog AB</BusinessName></ContactInformation></LoggingOrganisation>
<ForestOwner><FirstName>Anna</FirstName><LastName>Berg</LastName></ForestOwner>
<ContractNumber ContractCategory="Purchase">K-2023-881</ContractNumber>
<RealEstateIDObject>Bygd 1:23</RealEstateIDObject>
<AuditingOrganisation><LastName>Revisor</LastName></AuditingOrganisation>
<BorderPolygon GISCoordinateReferenceSystem="EPSG:4326"><MultiPolygonGeoJSON>{"type":"MultiPolygon","coordinates":[[[[17.1,60.2],[17.2,60.2],[17.1,60.2]]]]}</MultiPolygonGeoJSON></BorderPolygon>
<Extension><Settings>on</Settings></Extension>
<ObjectKey>4294967301</ObjectKey>
<TextFromMachine>gallring</TextFromMachine>
<StartDate>2023-04-02T07:30:00+02:00</StartDate>
<EndDate>2023-04-20</EndDate>
<SubObject><SubObjectUserID>S1</SubObjectUserID><SubObjectName>North</SubObjectName><SubObjectArea>4.25</SubObjectArea><LoggingForm agency="LV"><LoggingFormCode>5</LoggingFormCode></LoggingForm><RealEstateIDSubObject>Bygd 1:24</RealEstateIDSubObject><SubObjectKey>8589934592</SubObjectKey></SubObject>
<SubObject><SubObjectUserID>S2</SubObjectUserID><SubObjectKey>2</SubObjectKey></SubObject>
<DiameterSectionDefinitions modificationRestricted="true">
<DiameterSectionDefinition><DiameterSectionUserID>D1</DiameterSectionUserID><DiameterSectionName>Small</DiameterSectionName><MinimumDiameter>50</MinimumDiameter><MinimumLength>2700</MinimumLength><DiameterSectionUsage>Pulp</DiameterSectionUsage><DiameterSectionModificationDate modificationAuthor="mill">2023-01-01</DiameterSectionModificationDate><DiameterSectionKey>1</DiameterSectionKey><SpeciesGroupKey>12884901888</SpeciesGroupKey></DiameterSectionDefinition>
<Extension/>
<DiameterSectionDefinition><DiameterSectionKey>2</DiameterSectionKey></DiameterSectionDefinition>
<!-- third -->
<DiameterSectionDefinition><DiameterSectionKey>18446744073709551615</DiameterSectionKey></DiameterSectionDefinition>
</DiameterSectionDefinitions>
</ObjectDefinition>)";

// Parses a new document on each call, so a test may write through the view without changing what
// another one reads. Without an argument it gives the full fixture above.
IXMLObjectDefinitionMachineWithDiameterSectionDefinitionsType objectDefinition(const char* xml = kObjectDefinition)
{
    return IXMLObjectDefinitionMachineWithDiameterSectionDefinitionsType(elementIn(xml, "ObjectDefinition"));
}

} // namespace

TEST(V40ObjectDefinition, ReadsAllThreeLevelsOfOneElement)
{
    auto od = objectDefinition();
    // First level.
    EXPECT_EQ(od.Get_ObjectUserID(), "OBJ-17");
    EXPECT_EQ(od.Get_ObjectName(), "Norrskogen 3");
    EXPECT_EQ(od.Get_ObjectModificationDate().Text(), "2023-03-30T14:00:00+02:00");
    EXPECT_EQ(od.Get_ObjectModificationDate().Get_ModificationAuthor(), "planner");
    auto certs = od.Get_ForestCertification();
    // Fatal, since the items below are read by index. The empty element in the middle counts as an
    // item, so "PEFC" stays at index 2 and doesn't move up to 1.
    ASSERT_EQ(certs.Count(), 3);
    EXPECT_EQ(certs.Get_Item(0), "FSC");
    EXPECT_EQ(certs.Get_Item(1), ""); // an empty certification is an empty text
    EXPECT_EQ(certs.Get_Item(2), "PEFC");
    EXPECT_EQ(od.Get_LoggingForm().Get_Agency(), "SE");
    EXPECT_EQ(od.Get_LoggingForm().Get_LoggingFormCode(), "2");
    EXPECT_EQ(od.Get_LoggingForm().Get_LoggingFormDescription(), "Thinning");
    EXPECT_EQ(od.Get_ObjectArea(), 12.5);
    EXPECT_EQ(od.Get_LoggingOrganisation().LocalName(), "LoggingOrganisation");
    EXPECT_EQ(od.Get_ForestOwner().Get_LastName(), "Berg");
    EXPECT_EQ(od.Get_RealEstateIDObject(), "Bygd 1:23");
    EXPECT_EQ(od.Get_AuditingOrganisation().Get_LastName(), "Revisor");
    EXPECT_EQ(od.Get_BorderPolygon().Get_GISCoordinateReferenceSystem(), "EPSG:4326");
    EXPECT_EQ(od.Get_BorderPolygon().Get_MultiPolygonGeoJSON(),
              R"({"type":"MultiPolygon","coordinates":[[[[17.1,60.2],[17.2,60.2],[17.1,60.2]]]]})");
    // The extension has no fixed content, so its child is found by tag and not through a getter.
    EXPECT_FALSE(od.Get_Extension().FindChild("Settings").IsNull());
    // Second level.
    EXPECT_EQ(od.Get_ObjectKey(), 4294967301u);
    EXPECT_EQ(od.Get_TextFromMachine(), "gallring");
    ASSERT_EQ(od.Get_SubObject().Count(), 2);
    auto sub = od.Get_SubObject().Get_Item(0);
    EXPECT_EQ(sub.Get_SubObjectUserID(), "S1");
    EXPECT_EQ(sub.Get_SubObjectName(), "North");
    EXPECT_EQ(sub.Get_SubObjectArea(), 4.25);
    EXPECT_EQ(sub.Get_RealEstateIDSubObject(), "Bygd 1:24");
    EXPECT_EQ(sub.Get_SubObjectKey(), 8589934592u);
    // Each call of Get_SubObject makes a new list over the same elements, so indexing a temporary
    // list reaches the same second sub-object.
    EXPECT_EQ(od.Get_SubObject()[1].Get_SubObjectUserID(), "S2");
    EXPECT_EQ(od.Get_SubObject()[1].Get_SubObjectKey(), 2u);
    // Third level: the attribute, the extension and the comment are no items.
    auto sections = od.Get_DiameterSectionDefinitions();
    EXPECT_TRUE(sections.Get_ModificationRestricted());
    // The element holds five nodes between its tags: three definitions, one Extension and one
    // comment. The count takes only those with the item tag.
    ASSERT_EQ(sections.Count(), 3);
    auto first = sections.Get_DiameterSectionDefinition(0);
    EXPECT_EQ(first.Get_DiameterSectionUserID(), "D1");
    EXPECT_EQ(first.Get_DiameterSectionName(), "Small");
    EXPECT_EQ(first.Get_MinimumDiameter(), 50u);
    EXPECT_EQ(first.Get_MinimumLength(), 2700u);
    EXPECT_EQ(first.Get_DiameterSectionUsage(), "Pulp");
    EXPECT_EQ(first.Get_DiameterSectionModificationDate().Get_ModificationAuthor(), "mill");
    EXPECT_EQ(first.Get_DiameterSectionModificationDate().Text(), "2023-01-01");
    EXPECT_EQ(first.Get_DiameterSectionKey(), 1u);
    EXPECT_EQ(first.Get_SpeciesGroupKey(), 12884901888u);
    // Index 1 is the second definition, although an Extension stands between it and the first. The
    // index runs over items, not over child nodes.
    EXPECT_EQ(sections.Get_DiameterSectionDefinition(1).Get_DiameterSectionKey(), 2u);
    EXPECT_EQ(sections.Get_Item(2).Get_DiameterSectionKey(), kMaxU64);
    // Valid indexes run from 0 to 2. The first one past the end raises an error and doesn't return
    // a null view.
    EXPECT_EQ(errorKindOf([&] { sections.Get_DiameterSectionDefinition(3); }), ERunError::Kind::ListIndex);

    // The flag is an attribute of the same element that holds the items, so writing it must give
    // the lower-case text "false" and leave the three items in place.
    sections.Set_ModificationRestricted(false);
    EXPECT_EQ(sections.GetAttribute("modificationRestricted").toString(), "false");
    EXPECT_EQ(sections.Count(), 3);
}

TEST(V40ObjectDefinition, ChildrenOfOneViewTypeAreSeparateElements)
{
    auto od = objectDefinition();
    // Owner and auditor share a view type, not an element.
    auto owner = od.Get_ForestOwner();
    auto auditor = od.Get_AuditingOrganisation();
    EXPECT_EQ(owner.LocalName(), "ForestOwner");
    EXPECT_EQ(auditor.LocalName(), "AuditingOrganisation");
    // Writes through one view. The new name must show when the owner is fetched again, because
    // views share the document's element and hold no copy, and it must not show in the auditor,
    // whose view has the same C++ type.
    owner.Set_LastName("Lind");
    EXPECT_EQ(od.Get_ForestOwner().Get_LastName(), "Lind");
    EXPECT_EQ(auditor.Get_LastName(), "Revisor");
    EXPECT_EQ(owner.Get_FirstName(), "Anna");

    // The object's and a sub-object's logging forms.
    auto objectForm = od.Get_LoggingForm();
    auto subForm = od.Get_SubObject()[0].Get_LoggingForm();
    // Both views come from a getter of the same name and look for the same tag, so a search that
    // went below direct children could return the wrong one. The nodes must differ, and the second
    // must hang under its SubObject.
    EXPECT_FALSE(objectForm.DomNode() == subForm.DomNode());
    EXPECT_EQ(subForm.ParentNode().LocalName(), "SubObject");
    EXPECT_EQ(subForm.Get_Agency(), "LV");
    EXPECT_EQ(subForm.Get_LoggingFormCode(), "5");
    subForm.Set_LoggingFormCode("9");
    EXPECT_EQ(objectForm.Get_LoggingFormCode(), "2");

    // The contract number is the node text beside the category attribute.
    auto contract = od.Get_ContractNumber();
    EXPECT_EQ(contract.Get_ContractCategory(), "Purchase");
    EXPECT_EQ(contract.Text(), "K-2023-881");
    // Replaces the attribute alone; the serialised element proves that the number between the tags
    // survived.
    contract.Set_ContractCategory("Delivery");
    EXPECT_EQ(outerXml(contract), R"(<ContractNumber ContractCategory="Delivery">K-2023-881</ContractNumber>)");
}

TEST(V40ObjectDefinition, AreasAreDoublesWhateverTheLocale)
{
    // A comma-decimal process locale when the system has one.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // If the system doesn't have this locale, the call returns null and leaves the current one in
    // force. The checks below hold either way, but they say more under a comma locale, where a
    // plain strtod would stop at the point and read "12.5" as 12.
    std::setlocale(LC_ALL, "sv_SE.UTF-8");
    struct Case {
        const char* text;
        // Empty and blank texts stand for an area of 0, spaces around a number are ignored, and an
        // exponent is understood: "1.5e3" gives 1500. The values chosen are exact in binary, so
        // they can be compared with plain equality.
        double value;
    } cases[] = {{"", 0.0}, {"   ", 0.0}, {"12.5", 12.5}, {" 12.5 ", 12.5}, {"1.5e3", 1500.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes into the object and its sub-object, so both area getters are held to
        // one rule.
        auto od = objectDefinition((std::string("<ObjectDefinition><ObjectArea>") + c.text +
                                    "</ObjectArea><SubObject><SubObjectArea>" + c.text +
                                    "</SubObjectArea></SubObject></ObjectDefinition>")
                                       .c_str());
        EXPECT_EQ(od.Get_ObjectArea(), c.value);
        EXPECT_EQ(od.Get_SubObject()[0].Get_SubObjectArea(), c.value);
    }
    auto od = objectDefinition("<ObjectDefinition><ObjectArea>12,5</ObjectArea></ObjectDefinition>");
    // The comma form must fail even though the process locale may use it. A document has to read
    // the same on every machine.
    EXPECT_EQ(errorKindOf([&] { od.Get_ObjectArea(); }), ERunError::Kind::InvalidFloat);

    od.Set_ObjectArea(0.00001);
    // The written form is short and locale-free: an upper-case E and no padded exponent. The
    // printf family would give "1e-05" for this value, so the formatting can't be swapped for it.
    EXPECT_EQ(od.FindChild("ObjectArea").Text(), "1E-5");
    // The list is a temporary, but Add puts the new element into the document, so the next line
    // finds it at index 0.
    od.Get_SubObject().Add().Set_SubObjectArea(3.75);
    EXPECT_EQ(od.Get_SubObject()[0].FindChild("SubObjectArea").Text(), "3.75");
    // The locale belongs to the whole process, so the tests that run after this one would
    // otherwise inherit the comma.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(V40ObjectDefinition, DatesAndTextsPassUnchanged)
{
    auto od = objectDefinition();
    EXPECT_EQ(od.Get_StartDate(), "2023-04-02T07:30:00+02:00");
    EXPECT_EQ(od.Get_EndDate(), "2023-04-20");
    // Date members are plain texts in this view. A string that is no date at all must come back
    // unchanged, so no parsing or normalising may be added to the getter or setter.
    od.Set_EndDate("20.04.2023 kl 16");
    EXPECT_EQ(outerXml(od.FindChild("EndDate")), "<EndDate>20.04.2023 kl 16</EndDate>");
    od.Set_StartDate("");
    EXPECT_EQ(od.Get_StartDate(), "");
    // The same holds for the polygon: the view stores the text and doesn't look into it.
    od.Get_BorderPolygon().Set_MultiPolygonGeoJSON("not even JSON");
    EXPECT_EQ(od.Get_BorderPolygon().Get_MultiPolygonGeoJSON(), "not even JSON");
}

TEST(V40ObjectDefinition, SubObjectListGrowsAndKeysKeepTheirWidth)
{
    auto od = objectDefinition("<ObjectDefinition><ObjectUserID>X</ObjectUserID></ObjectDefinition>");
    // Taken while there are no sub-objects and kept across the Add below. Its count goes from 0 to
    // 1, which shows that the list looks at the document anew and doesn't remember what it first
    // saw.
    auto subs = od.Get_SubObject();
    EXPECT_EQ(subs.Count(), 0);
    auto added = subs.Add();
    EXPECT_EQ(subs.Count(), 1);
    EXPECT_TRUE(isLastChildOf(added, od));
    EXPECT_EQ(added.LocalName(), "SubObject");
    // The new element is empty, so the setter has to create SubObjectKey before it can store the
    // value. The next check shows that nothing else was created with it.
    added.Set_SubObjectKey(kMaxU64);
    EXPECT_EQ(outerXml(added), "<SubObject><SubObjectKey>18446744073709551615</SubObjectKey></SubObject>");
    EXPECT_EQ(od.Get_SubObject()[0].Get_SubObjectKey(), kMaxU64);

    // Each 64-bit key reads its own element: distinct values, no cross-talk.
    auto full = objectDefinition();
    // The last section holds nothing but its own key. Writing the species group key, the minimum
    // diameter and the minimum length below therefore also covers setters that must first create
    // their element.
    auto section = full.Get_DiameterSectionDefinitions().Get_DiameterSectionDefinition(2);
    auto sub = full.Get_SubObject()[1];
    // The four keys live on three different view types, so the getters and setters are wrapped in
    // std::function to fit one table. The host is kept beside them to read the raw text without
    // the getter under test.
    struct Key {
        const char* tag;
        IXMLNode host;
        std::function<std::uint64_t()> get;
        std::function<void(std::uint64_t)> set;
    } keys[] = {
        {"ObjectKey", full, [&] { return full.Get_ObjectKey(); }, [&](std::uint64_t v) { full.Set_ObjectKey(v); }},
        {"SubObjectKey", sub, [&] { return sub.Get_SubObjectKey(); }, [&](std::uint64_t v) { sub.Set_SubObjectKey(v); }},
        {"DiameterSectionKey", section, [&] { return section.Get_DiameterSectionKey(); },
         [&](std::uint64_t v) { section.Set_DiameterSectionKey(v); }},
        {"SpeciesGroupKey", section, [&] { return section.Get_SpeciesGroupKey(); },
         [&](std::uint64_t v) { section.Set_SpeciesGroupKey(v); }},
    };
    // Starts at 2 to the power of 32. The keys get 12884901888, then 3 more for each following
    // one. Cut to 32 bits they would be 0, 3, 6 and 9, so a narrow getter or setter can't go
    // unnoticed.
    std::uint64_t v = 0x1'0000'0000ull;
    for (auto& k : keys)
        k.set(v++ * 3);
    // Restarts the same series for reading. Writing all keys before reading any is what reveals
    // two members that share one element, since the later write would have replaced the earlier
    // value.
    v = 0x1'0000'0000ull;
    for (auto& k : keys) {
        SCOPED_TRACE(k.tag);
        EXPECT_EQ(k.get(), v * 3);
        EXPECT_EQ(k.host.FindChild(k.tag).Text().toStdString(), std::to_string(v * 3));
        ++v;
    }

    // Minimum diameter and length are unsigned 32-bit.
    section.FindChild("DiameterSectionKey").SetText("-1");
    EXPECT_EQ(section.Get_DiameterSectionKey(), kMaxU64);
    section.Set_MinimumDiameter(4294967295u);
    EXPECT_EQ(section.FindChild("MinimumDiameter").Text(), "4294967295");
    // In a 32-bit member the same text wraps to 4294967295, the top of that narrower range.
    section.FindChild("MinimumDiameter").SetText("-1");
    EXPECT_EQ(section.Get_MinimumDiameter(), 4294967295u);
    // Creates the element so that the next line has one to overwrite. The text 4294967297 is 2 to
    // the power of 32 plus 1, and only the low 32 bits are kept, which leaves 1.
    section.Set_MinimumLength(1u);
    section.FindChild("MinimumLength").SetText("4294967297");
    EXPECT_EQ(section.Get_MinimumLength(), 1u);
}

// ---- stems: common data --------------------------------------------------------------

TEST(V40Stem, KeysAreSixtyFourBitTheStemNumberThirtyTwo)
{
    using Get = std::uint64_t (IXMLStemType::*)() const;
    using Set = void (IXMLStemType::*)(const std::uint64_t&) const;
    // Pointers to members of the common stem type, applied below to the derived harvested
    // production stem. The setters are const because a view is just a handle: writing changes the
    // document and not the view object.
    struct Key {
        const char* tag;
        Get get;
        Set set;
    } keys[] = {
        {"StemKey", &IXMLStemType::Get_StemKey, &IXMLStemType::Set_StemKey},
        {"ObjectKey", &IXMLStemType::Get_ObjectKey, &IXMLStemType::Set_ObjectKey},
        {"SubObjectKey", &IXMLStemType::Get_SubObjectKey, &IXMLStemType::Set_SubObjectKey},
        {"SpeciesGroupKey", &IXMLStemType::Get_SpeciesGroupKey, &IXMLStemType::Set_SpeciesGroupKey},
        {"OperatorKey", &IXMLStemType::Get_OperatorKey, &IXMLStemType::Set_OperatorKey},
        {"BarkFunctionKey", &IXMLStemType::Get_BarkFunctionKey, &IXMLStemType::Set_BarkFunctionKey},
    };
    IXMLStemHarvestedProductionType stem(elementIn("<Stem/>", "Stem"));
    // Only the top bit is set, so the six keys run from 9223372036854775808 upwards. A conversion
    // through a signed 64-bit number would turn them negative or fail.
    const std::uint64_t base = 0x8000'0000'0000'0000ull;
    for (std::size_t i = 0; i < std::size(keys); ++i)
        (stem.*keys[i].set)(base + i);
    // A separate loop, run after every key has been written, so each value must have survived the
    // writes to the other five.
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(keys[i].tag);
        EXPECT_EQ((stem.*keys[i].get)(), base + i);
        EXPECT_EQ(stem.FindChild(keys[i].tag).Text().toStdString(), std::to_string(base + i));
        // Sets the text past the setter, as a document written by other software could hold it,
        // and so tests the getter's conversion alone.
        stem.FindChild(keys[i].tag).SetText("18446744073709551615");
        EXPECT_EQ((stem.*keys[i].get)(), kMaxU64);
        stem.FindChild(keys[i].tag).SetText("-1");
        EXPECT_EQ((stem.*keys[i].get)(), kMaxU64);
    }

    // The stem number keeps the low 32 bits of what the text says. 4294967296 becomes 0 and
    // 4294967297 becomes 1; neither is an error nor held at the maximum.
    struct Number {
        const char* text;
        std::uint32_t value;
    } numbers[] = {{"4294967295", 4294967295u}, {"4294967296", 0u}, {"4294967297", 1u}, {"-1", 4294967295u}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        // The same text is put in both members to show the difference in width side by side.
        IXMLStemHarvestedProductionType s(
            elementIn(std::string("<Stem><StemNumber>") + n.text + "</StemNumber><StemKey>" + n.text +
                          "</StemKey></Stem>",
                      "Stem"));
        EXPECT_EQ(s.Get_StemNumber(), n.value);
        // For "-1" the key reads as 18446744073709551615, whose decimal text is not the text in
        // the document, so comparing the two would fail.
        if (n.text[0] != '-') {
            EXPECT_EQ(std::to_string(s.Get_StemKey()), n.text); // the key keeps every bit
        }
    }
    stem.Set_StemNumber(4294967295u);
    EXPECT_EQ(stem.FindChild("StemNumber").Text(), "4294967295");

    // An absent key fails its read and stays behind, empty.
    IXMLStemHarvestedProductionType bare(elementIn("<Stem/>", "Stem"));
    // Reading is not free of side effects: the getter adds the absent element first and then fails
    // to convert its empty text. Code that wants to know whether a key is there should ask
    // FindChild, which leaves the document as it was.
    EXPECT_EQ(errorKindOf([&] { bare.Get_StemKey(); }), ERunError::Kind::VariantConvert);
    EXPECT_EQ(outerXml(bare), "<Stem><StemKey></StemKey></Stem>");
}

TEST(V40Stem, CommonTextsAndFlag)
{
    IXMLStemHarvestedProductionType stem(elementIn(
        "<Stem><HarvestDate>2023-04-03T08:15:00+02:00</HarvestDate>"
        "<BioEnergyAdaption>Logging residues and stumps</BioEnergyAdaption>"
        "<ProcessingCategory>SingleTreeProcessing</ProcessingCategory>"
        "<Extension><Xylo>1</Xylo></Extension><StumpTreatment>true</StumpTreatment></Stem>",
        "Stem"));
    EXPECT_EQ(stem.Get_HarvestDate(), "2023-04-03T08:15:00+02:00");
    EXPECT_EQ(stem.Get_BioEnergyAdaption(), "Logging residues and stumps");
    EXPECT_EQ(stem.Get_ProcessingCategory(), "SingleTreeProcessing");
    EXPECT_TRUE(stem.Get_StumpTreatment());
    EXPECT_FALSE(stem.Get_Extension().FindChild("Xylo").IsNull());
    // Flags are written as lower-case words, whatever spelling was read before.
    stem.Set_StumpTreatment(false);
    EXPECT_EQ(stem.FindChild("StumpTreatment").Text(), "false");
    stem.Set_BioEnergyAdaption("None");
    // The category is free text to the view; no check against the known names takes place on
    // writing.
    stem.Set_ProcessingCategory("anything at all");
    EXPECT_EQ(stem.Get_BioEnergyAdaption(), "None");
    EXPECT_EQ(stem.Get_ProcessingCategory(), "anything at all");
}

TEST(V40Stem, EmptyListsGrowThroughAdd)
{
    IXMLStemHarvestedProductionType stem(
        elementIn("<Stem><StemKey>1</StemKey><SingleTreeProcessedStem/></Stem>", "Stem"));
    // The lists have three different item types, so each case hides its own behind a function for
    // the count and one for the add. The count builds a fresh list each time and so can't return a
    // remembered number.
    struct Case {
        const char* tag;
        std::function<int()> count;
        std::function<IXMLNode()> add;
    } cases[] = {
        {"StemCoordinates", [&] { return stem.Get_StemCoordinates().Count(); },
         [&] {
             auto c = stem.Get_StemCoordinates().Add();
             // Marks the new item with a value. After the loop the mark is looked up at index 0 of
             // each list, which shows that items with different tags under one stem don't shift
             // each other's indexes.
             c.Set_ReceiverPosition("Base machine position");
             return IXMLNode(c);
         }},
        {"StemCode", [&] { return stem.Get_StemCode().Count(); },
         [&] {
             auto c = stem.Get_StemCode().Add();
             c.Set_StemCodeInfo("Rot");
             return IXMLNode(c);
         }},
        {"BoomPositioning", [&] { return stem.Get_BoomPositioning().Count(); },
         [&] {
             auto b = stem.Get_BoomPositioning().Add();
             b.Set_BoomAngle(90);
             return IXMLNode(b);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(c.count(), 0);
        IXMLNode added = c.add();
        EXPECT_EQ(c.count(), 1);
        EXPECT_EQ(added.LocalName(), c.tag);
        // The stem already holds its content element, and the new item still goes after it. Add
        // appends at the end and doesn't sort items into a schema order.
        EXPECT_TRUE(isLastChildOf(added, stem));
    }
    // Read after all three additions, when the stem has five children. Each list still starts at
    // its own first item.
    EXPECT_EQ(stem.Get_StemCoordinates()[0].Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(stem.Get_StemCode()[0].Get_StemCodeInfo(), "Rot");
    EXPECT_EQ(stem.Get_BoomPositioning()[0].Get_BoomAngle(), 90u);
    EXPECT_EQ(stem.Get_StemKey(), 1u);
}

TEST(V40Stem, StemCodesAndBearingsKeepTextAndAttributesApart)
{
    IXMLStemHarvestedProductionType stem(elementIn(
        "<Stem><StemCode stemCodeInfo=\"Rot\" stemCodeGroup=\"Damage\">42</StemCode>"
        "<StemCode>7</StemCode>"
        "<BoomPositioning boomPositioningCategory=\"Felling\"><BoomAngle>35</BoomAngle>"
        "<BoomExtension>812</BoomExtension><MachineBearing accuracyMachineBearing=\"1.5\">271.5</MachineBearing>"
        "<Extension><Crane>x</Crane></Extension></BoomPositioning></Stem>",
        "Stem"));
    auto codes = stem.Get_StemCode();
    ASSERT_EQ(codes.Count(), 2);
    auto code = codes[0];
    EXPECT_EQ(code.Text(), "42");
    EXPECT_EQ(code.Get_StemCodeInfo(), "Rot");
    EXPECT_EQ(code.Get_StemCodeGroup(), "Damage");
    code.Set_StemCodeInfo("Crook");
    code.Set_StemCodeGroup("Form");
    EXPECT_EQ(outerXml(code), R"(<StemCode stemCodeInfo="Crook" stemCodeGroup="Form">42</StemCode>)");
    // Setting the text must replace just the text between the tags. The attributes and their order
    // stay, as the exact comparison shows.
    code.SetText("43");
    EXPECT_EQ(outerXml(code), R"(<StemCode stemCodeInfo="Crook" stemCodeGroup="Form">43</StemCode>)");
    EXPECT_EQ(codes[1].Text(), "7");

    auto bearing = stem.Get_BoomPositioning()[0].Get_MachineBearing();
    EXPECT_EQ(bearing.Get_AccuracyMachineBearing(), 1.5);
    EXPECT_EQ(bearing.Text(), "271.5");
    bearing.Set_AccuracyMachineBearing(0.25);
    // The accuracy is a double attribute and is written with a decimal point; the bearing itself
    // stays the text it was.
    EXPECT_EQ(outerXml(bearing), R"(<MachineBearing accuracyMachineBearing="0.25">271.5</MachineBearing>)");
    bearing.SetText("12");
    EXPECT_EQ(outerXml(bearing), R"(<MachineBearing accuracyMachineBearing="0.25">12</MachineBearing>)");
}

TEST(V40Stem, BoomPositionings)
{
    IXMLStemHarvestedProductionType stem(elementIn(
        "<Stem><StemKey>5</StemKey>"
        "<BoomPositioning boomPositioningCategory=\"Felling\"><BoomAngle>35</BoomAngle>"
        "<BoomExtension>812</BoomExtension><MachineBearing accuracyMachineBearing=\"1.5\">271.5</MachineBearing>"
        "<Extension><Crane>x</Crane></Extension></BoomPositioning>"
        "<Extension><Stemwise/></Extension>"
        "<BoomPositioning boomPositioningCategory=\"Last log cut\"><BoomAngle>-1</BoomAngle>"
        "<BoomExtension>4294967296</BoomExtension><MachineBearing>90</MachineBearing></BoomPositioning></Stem>",
        "Stem"));
    // An Extension of the stem stands between the two positionings in this fixture. It must
    // neither count as an item nor be mistaken for the extension that the first positioning holds
    // itself.
    auto booms = stem.Get_BoomPositioning();
    ASSERT_EQ(booms.Count(), 2);
    auto felling = booms[0];
    EXPECT_EQ(felling.Get_BoomPositioningCategory(), "Felling");
    EXPECT_EQ(felling.Get_BoomAngle(), 35u);
    EXPECT_EQ(felling.Get_BoomExtension(), 812u);
    EXPECT_EQ(felling.Get_MachineBearing().Text(), "271.5");
    // The boom positioning's extension is its own, not the stem's.
    EXPECT_FALSE(felling.Get_Extension().FindChild("Crane").IsNull());
    // The extension getter looks at direct children. If it searched the whole stem, "Stemwise"
    // would turn up here.
    EXPECT_TRUE(felling.Get_Extension().FindChild("Stemwise").IsNull());
    EXPECT_FALSE(stem.Get_Extension().FindChild("Stemwise").IsNull());

    auto last = booms[1];
    EXPECT_EQ(last.Get_BoomPositioningCategory(), "Last log cut");
    // The fixture has "-1" for this angle and 4294967296 for the extension below. Both are
    // unsigned 32-bit members, so they read as 4294967295 and 0.
    EXPECT_EQ(last.Get_BoomAngle(), 4294967295u);
    EXPECT_EQ(last.Get_BoomExtension(), 0u);
    EXPECT_EQ(last.Get_MachineBearing().Get_AccuracyMachineBearing(), 0.0); // absent
    // A double attribute that is absent reads as 0.0 with no error, unlike an absent whole number,
    // but the read leaves the attribute behind in the element. This has to be checked after the
    // getter has run, since the getter is what creates it.
    EXPECT_TRUE(last.Get_MachineBearing().HasAttribute("accuracyMachineBearing"));
    last.Set_BoomAngle(4294967295u);
    last.Set_BoomExtension(1200);
    last.Set_BoomPositioningCategory("Felling");
    EXPECT_EQ(last.FindChild("BoomAngle").Text(), "4294967295");
    EXPECT_EQ(last.FindChild("BoomExtension").Text(), "1200");
    EXPECT_EQ(last.GetAttribute("boomPositioningCategory").toString(), "Felling");

    // Removes the first item from the document. The second moves down to index 0, recognised by
    // the 1200 written above, and the Extension that stood between them is left alone.
    booms.Delete(0);
    EXPECT_EQ(booms.Count(), 1);
    EXPECT_EQ(booms[0].Get_BoomExtension(), 1200u);
    EXPECT_FALSE(stem.FindChild("Extension").IsNull());
}

TEST(V40Stem, FourKindsOfContent)
{
    const std::string stems =
        "<Stem><ProcessingCategory>SingleTreeProcessing</ProcessingCategory>"
        "<SingleTreeProcessedStem><DBH>301</DBH><ReferenceDiameter referenceDiameterHeight=\"130\">288"
        "</ReferenceDiameter></SingleTreeProcessedStem></Stem>"
        "<Stem><ProcessingCategory>MultiTreeProcessing</ProcessingCategory>"
        "<MultiTreeProcessedStem><StemBunchKey>9223372036854775808</StemBunchKey><DBH>102</DBH>"
        "<ReferenceDiameter referenceDiameterHeight=\"100\">95</ReferenceDiameter></MultiTreeProcessedStem></Stem>"
        "<Stem><ProcessingCategory>SingleTreeFelling</ProcessingCategory>"
        "<SingleTreeFelledStem><DBH>250</DBH><ReferenceDiameter referenceDiameterHeight=\"130\">241"
        "</ReferenceDiameter></SingleTreeFelledStem></Stem>"
        "<Stem><ProcessingCategory>MultiTreeFelling</ProcessingCategory>"
        "<MultiTreeFelledStem><StemBunchKey>18446744073709551615</StemBunchKey><DBH>88</DBH>"
        "<ReferenceDiameter referenceDiameterHeight=\"90\">80</ReferenceDiameter></MultiTreeFelledStem></Stem>";
    // A list can be made straight from a host element and an item tag, without going through the
    // machine view.
    IXMLStemHarvestedProductionTypeList list(machineWith(stems), "Stem");
    ASSERT_EQ(list.Count(), 4);

    // What the four contents have in common, so one loop can check them all. A content without a
    // bunch key reports 0, which is why the fixture has no bunch with key 0.
    struct Content {
        std::uint32_t dbh;
        IXMLReferenceDiameterType reference;
        std::uint64_t bunchKey; // 0: no bunch key
    };
    // Ties a category to the element that must hold the content. The read function picks the
    // matching getter. The reference in expected stays a default view; the loop compares its text
    // and height with separate values.
    struct Kind {
        const char* category;
        const char* tag;
        std::function<Content(const IXMLStemHarvestedProductionType&)> read;
        Content expected;
        const char* referenceText;
    } kinds[] = {
        {"SingleTreeProcessing", "SingleTreeProcessedStem",
         [](const IXMLStemHarvestedProductionType& s) {
             auto c = s.Get_SingleTreeProcessedStem();
             return Content{c.Get_DBH(), c.Get_ReferenceDiameter(), 0};
         },
         {301, {}, 0}, "288"},
        {"MultiTreeProcessing", "MultiTreeProcessedStem",
         [](const IXMLStemHarvestedProductionType& s) {
             auto c = s.Get_MultiTreeProcessedStem();
             return Content{c.Get_DBH(), c.Get_ReferenceDiameter(), c.Get_StemBunchKey()};
         },
         {102, {}, 0x8000'0000'0000'0000ull}, "95"},
        {"SingleTreeFelling", "SingleTreeFelledStem",
         [](const IXMLStemHarvestedProductionType& s) {
             auto c = s.Get_SingleTreeFelledStem();
             return Content{c.Get_DBH(), c.Get_ReferenceDiameter(), 0};
         },
         {250, {}, 0}, "241"},
        {"MultiTreeFelling", "MultiTreeFelledStem",
         [](const IXMLStemHarvestedProductionType& s) {
             auto c = s.Get_MultiTreeFelledStem();
             return Content{c.Get_DBH(), c.Get_ReferenceDiameter(), c.Get_StemBunchKey()};
         },
         {88, {}, kMaxU64}, "80"},
    };
    // Indexed by the position of the stem in the document, as kinds is, so the three must be kept
    // in the same order.
    const std::uint32_t heights[] = {130, 100, 130, 90};
    const char* tags[] = {"SingleTreeProcessedStem", "MultiTreeProcessedStem", "SingleTreeFelledStem",
                          "MultiTreeFelledStem"};
    for (int i = 0; i < 4; ++i) {
        const Kind& k = kinds[i];
        SCOPED_TRACE(k.category);
        auto stem = list[i];
        // The category is a text beside the content and doesn't choose it by itself. The test
        // checks that both say the same, and describe further down relies on that.
        EXPECT_EQ(stem.Get_ProcessingCategory(), k.category);
        // The other three contents are absent; finding them creates nothing.
        for (const char* other : tags)
            EXPECT_EQ(stem.FindChild(other).IsNull(), std::strcmp(other, k.tag) != 0) << other;
        // Done after the search for the other contents, so an element created by a getter could
        // not hide in that search.
        Content got = k.read(stem);
        EXPECT_EQ(got.dbh, k.expected.dbh);
        EXPECT_EQ(got.bunchKey, k.expected.bunchKey);
        // The reference diameter has one view type for all four contents. Its parent shows that it
        // was taken from the right one.
        EXPECT_EQ(got.reference.ParentNode().LocalName(), k.tag);
        EXPECT_EQ(got.reference.Text(), k.referenceText);
        EXPECT_EQ(got.reference.Get_ReferenceDiameterHeight(), heights[i]);
        // The category and the content, nothing more: neither the searches nor the reads above
        // have added an element to the stem.
        EXPECT_EQ(stem.ChildNodes().Count(), 2);
    }

    // Writes of the bunch keys and diameters.
    auto multi = list[1].Get_MultiTreeProcessedStem();
    // Both setters get the largest value of their type, so the raw text shows the full width: 20
    // digits for the bunch key and 10 for the diameter.
    multi.Set_StemBunchKey(kMaxU64);
    multi.Set_DBH(4294967295u);
    EXPECT_EQ(multi.FindChild("StemBunchKey").Text(), "18446744073709551615");
    EXPECT_EQ(multi.FindChild("DBH").Text(), "4294967295");
    auto felled = list[3].Get_MultiTreeFelledStem();
    felled.Set_StemBunchKey(0x1'0000'0001ull);
    EXPECT_EQ(felled.Get_StemBunchKey(), 0x1'0000'0001ull);
    felled.FindChild("DBH").SetText("4294967296");
    EXPECT_EQ(felled.Get_DBH(), 0u);
}

// ---- processed stems -------------------------------------------------------------------

TEST(V40StemProcessed, GradesReversingsAndDiameters)
{
    // The view is put on the content element directly. It needs no stem around it, which keeps the
    // fixture short.
    IXMLSingleTreeProcessedStemType stem(elementIn(
        "<SingleTreeProcessedStem><DBH>312</DBH>"
        "<StemGrade><GradeValue gradeStartPosition=\"0\">1</GradeValue></StemGrade>"
        "<StemGrade><GradeValue gradeStartPosition=\"4321\">3</GradeValue></StemGrade>"
        "<StemDiameters diameterCategory=\"Over bark\"><DiameterMeasuredStartHeight>130</DiameterMeasuredStartHeight>"
        "<DiameterMeasuredEndHeight>2150</DiameterMeasuredEndHeight>"
        "<DiameterVector diameterMeasurementCategory=\"Average\">"
        "<DIA POS=\"0\" RAW=\"401\">398</DIA><Extension/><DIA POS=\"10\" RAW=\"397\">396</DIA>"
        "<!-- gap --><DIA POS=\"20\">390</DIA></DiameterVector>"
        "<DiameterVector diameterMeasurementCategory=\"Minimum\"/></StemDiameters>"
        "<Reversing><ReasonReversing>Branch</ReasonReversing><ReversingStartPosition>850</ReversingStartPosition>"
        "<ReversingEndPosition>610</ReversingEndPosition></Reversing>"
        "</SingleTreeProcessedStem>",
        "SingleTreeProcessedStem"));
    EXPECT_EQ(stem.Get_DBH(), 312u);
    auto grades = stem.Get_StemGrade();
    ASSERT_EQ(grades.Count(), 2);
    EXPECT_EQ(grades[1].Get_GradeValue().Text(), "3");
    EXPECT_EQ(grades[1].Get_GradeValue().Get_GradeStartPosition(), 4321u);
    // The start position is an attribute of GradeValue, while the grade is its text. The exact
    // output shows that the position was stored and the grade 1 kept.
    grades[0].Get_GradeValue().Set_GradeStartPosition(4294967295u);
    EXPECT_EQ(outerXml(grades[0].Get_GradeValue()), R"(<GradeValue gradeStartPosition="4294967295">1</GradeValue>)");

    auto diameters = stem.Get_StemDiameters();
    EXPECT_EQ(diameters.Get_DiameterCategory(), "Over bark");
    EXPECT_EQ(diameters.Get_DiameterMeasuredStartHeight(), 130u);
    EXPECT_EQ(diameters.Get_DiameterMeasuredEndHeight(), 2150u);
    auto vectors = diameters.Get_DiameterVector();
    ASSERT_EQ(vectors.Count(), 2);
    auto average = vectors[0];
    EXPECT_EQ(average.Get_DiameterMeasurementCategory(), "Average");
    // Only the DIA children are items.
    ASSERT_EQ(average.Count(), 3);
    // Positions and diameters in document order. The diameters are compared as text, since the
    // value of a DIA element is its text and has no numeric getter here.
    const std::uint32_t pos[] = {0, 10, 20};
    const char* dia[] = {"398", "396", "390"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(average.Get_DIA(i).Get_POS(), pos[i]);
        EXPECT_EQ(average.Get_Item(i).Text(), dia[i]);
    }
    EXPECT_EQ(average.Get_DIA(1).Get_RAW(), 397u);
    // The third value has no RAW attribute. An absent whole number can't be converted from nothing
    // and raises an error, so a caller must be ready for a vector where some values lack it.
    EXPECT_EQ(errorKindOf([&] { average.Get_DIA(2).Get_RAW(); }), ERunError::Kind::VariantConvert);
    EXPECT_EQ(errorKindOf([&] { average.Get_DIA(3); }), ERunError::Kind::ListIndex);

    // Attribute writes leave texts and items alone, and the other way round.
    average.Set_DiameterMeasurementCategory("Smoothed");
    EXPECT_EQ(average.Count(), 3);
    auto d0 = average.Get_DIA(0);
    d0.Set_POS(5);
    d0.Set_RAW(4294967295u);
    EXPECT_EQ(outerXml(d0), R"(<DIA POS="5" RAW="4294967295">398</DIA>)");
    d0.SetText("400");
    EXPECT_EQ(outerXml(d0), R"(<DIA POS="5" RAW="4294967295">400</DIA>)");

    // Add appends; Insert counts every child node of the vector.
    auto minimum = vectors[1];
    EXPECT_EQ(minimum.Count(), 0);
    // The collection creates a DIA element inside itself. It is empty at first, so position and
    // diameter are set afterwards, and RAW is absent from the output below because nobody set it.
    auto added = minimum.Add();
    added.Set_POS(0);
    added.SetText("380");
    EXPECT_EQ(minimum.Count(), 1);
    EXPECT_EQ(outerXml(minimum),
              R"(<DiameterVector diameterMeasurementCategory="Minimum"><DIA POS="0">380</DIA></DiameterVector>)");
    // The child nodes are 0: the first DIA, 1: the Extension, 2: the DIA at position 10. The new
    // one takes place 2 and becomes item 1. Had the index counted items, it would have landed
    // before the third DIA, and item 1 would still be at position 10.
    auto inserted = average.Insert(2); // before the second DIA, after the Extension
    inserted.Set_POS(7);
    ASSERT_EQ(average.Count(), 4);
    EXPECT_EQ(average.Get_DIA(1).Get_POS(), 7u);
    EXPECT_EQ(average.Get_DIA(1).PreviousSibling().LocalName(), "Extension");

    auto reversings = stem.Get_Reversing();
    ASSERT_EQ(reversings.Count(), 1);
    EXPECT_EQ(reversings[0].Get_ReasonReversing(), "Branch");
    EXPECT_EQ(reversings[0].Get_ReversingStartPosition(), 850u);
    EXPECT_EQ(reversings[0].Get_ReversingEndPosition(), 610u);
    // The children appear in the order in which the setters are called, as the comparison below
    // shows, so a writer that needs a certain order must call them in it.
    auto r = reversings.Add();
    r.Set_ReasonReversing("Operator");
    r.Set_ReversingStartPosition(1);
    r.Set_ReversingEndPosition(4294967295u);
    EXPECT_EQ(outerXml(r), "<Reversing><ReasonReversing>Operator</ReasonReversing><ReversingStartPosition>1"
                           "</ReversingStartPosition><ReversingEndPosition>4294967295</ReversingEndPosition>"
                           "</Reversing>");
    EXPECT_TRUE(isLastChildOf(r, stem));
}

TEST(V40StemProcessed, EmptyListsOfAStem)
{
    IXMLSingleTreeProcessedStemType stem(
        elementIn("<SingleTreeProcessedStem><DBH>1</DBH><StemDiameters/></SingleTreeProcessedStem>",
                  "SingleTreeProcessedStem"));
    EXPECT_EQ(stem.Get_StemGrade().Count(), 0);
    EXPECT_EQ(stem.Get_Reversing().Count(), 0);
    EXPECT_EQ(stem.Get_Log().Count(), 0);
    // Here the list's host is present but has no children, while the three lists above have a host
    // without matching ones. Both give a count of 0 and no error.
    EXPECT_EQ(stem.Get_StemDiameters().Get_DiameterVector().Count(), 0);
    auto grade = stem.Get_StemGrade().Add();
    // The new grade has no GradeValue yet. Fetching the child view creates it, so the text has
    // somewhere to go; the output below shows it nested as expected.
    grade.Get_GradeValue().SetText("2");
    EXPECT_EQ(outerXml(grade), "<StemGrade><GradeValue>2</GradeValue></StemGrade>");
    auto vector = stem.Get_StemDiameters().Get_DiameterVector().Add();
    // Nested creation: the vector was added to the list, and now a value is added to the vector.
    // The serialised parent proves that both ended up in the document.
    vector.Add().SetText("310");
    EXPECT_EQ(outerXml(stem.FindChild("StemDiameters")),
              "<StemDiameters><DiameterVector><DIA>310</DIA></DiameterVector></StemDiameters>");
    auto log = stem.Get_Log().Add();
    log.Set_LogKey(1);
    // Works on a log that is still empty, so the measurement and its length are both created on
    // the way. The next line reads them back through a fresh list.
    log.Get_LogMeasurement().Set_LogLength("430");
    EXPECT_EQ(stem.Get_Log()[0].Get_LogMeasurement().Get_LogLength(), "430");
    EXPECT_TRUE(isLastChildOf(log, stem));
}

// ---- logs --------------------------------------------------------------------------------

namespace {

// The longer raw string delimiter is needed because the category "m3 (price)" puts a closing
// bracket right before a quote, which would end a plain raw string there. The flags are spelt
// FALSE and 1 and one section volume is empty, so the tests see more than the tidy forms.
const char* kLog = R"xml(<Log>
<LogKey>4294967295</LogKey>
<ProductKey>18446744073709551615</ProductKey>
<LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.412</LogVolume>
<LogVolume logVolumeCategory="m3sob" logMeasurementCategory="Machine">0.468</LogVolume>
<LogVolume logVolumeCategory="m3 (price)" logMeasurementCategory="Machine">0.401</LogVolume>
<CuttingCategory><CuttingReason>Automatic</CuttingReason></CuttingCategory>
<DiameterSectionProduction><DiameterSectionKey>9223372036854775809</DiameterSectionKey><DiameterSectionVolume>0.0420</DiameterSectionVolume><DiameterSectionLimitPosition>4294967295</DiameterSectionLimitPosition></DiameterSectionProduction>
<DiameterSectionProduction><DiameterSectionKey>2</DiameterSectionKey><DiameterSectionVolume></DiameterSectionVolume></DiameterSectionProduction>
<TopSawing>FALSE</TopSawing>
<FindButtEndFunction>1</FindButtEndFunction>
<LogCoordinates receiverPosition="Crane tip position" qualityIndicatorGNSS="RTK" noOfSatellitesInUseGNSS="11" accuracyCoordinate="0.4"><Latitude latitudeCategory="WGS84">60.1234567</Latitude><Longitude longitudeCategory="WGS84">17.7654321</Longitude><Altitude>123.5</Altitude><CoordinateDate>2023-04-03T08:15:41+02:00</CoordinateDate><Extension><GnssNote>float</GnssNote></Extension><LogBearing accuracyMachineBearing="2">181.25</LogBearing></LogCoordinates>
<Extension><LogNote>butt</LogNote></Extension>
<LogMeasurement logMeasurementCategory="Machine"><LogDiameter logDiameterCategory="Top ob">271</LogDiameter><LogDiameter logDiameterCategory="Top ub">251</LogDiameter><LogDiameter logDiameterCategory="Butt ub">312</LogDiameter><LogLength>4.55</LogLength></LogMeasurement>
</Log>)xml";

// Wraps the log in a stem and its content, as in a real document, then steps down to it. The lists
// and getters of the log are thus tested on an element that has parents, and xml should hold a
// single Log.
IXMLLogHarvestedProductionType logIn(const char* xml)
{
    return IXMLLogHarvestedProductionType(
        elementIn(std::string("<Stem><SingleTreeProcessedStem>") + xml + "</SingleTreeProcessedStem></Stem>", "Stem")
            .FindChild("SingleTreeProcessedStem")
            .FindChild("Log"));
}

} // namespace

TEST(V40StemLog, KeysFlagsAndFiguresAsText)
{
    auto log = logIn(kLog);
    EXPECT_EQ(log.Get_LogKey(), 4294967295u);
    EXPECT_EQ(log.Get_ProductKey(), kMaxU64);
    EXPECT_EQ(log.Get_CuttingCategory().Get_CuttingReason(), "Automatic");
    // The fixture says "FALSE" in capitals here and "1" for the next flag. Both spellings must be
    // understood, although the views write just "true" and "false".
    EXPECT_FALSE(log.Get_TopSawing());
    EXPECT_TRUE(log.Get_FindButtEndFunction());
    auto sections = log.Get_DiameterSectionProduction();
    ASSERT_EQ(sections.Count(), 2);
    // One above 2 to the power of 63, so a signed key would not hold it.
    EXPECT_EQ(sections[0].Get_DiameterSectionKey(), 9223372036854775809ull);
    EXPECT_EQ(sections[0].Get_DiameterSectionVolume(), "0.0420"); // text, trailing zero and all
    EXPECT_EQ(sections[0].Get_DiameterSectionLimitPosition(), 4294967295u);
    EXPECT_EQ(sections[1].Get_DiameterSectionVolume(), "");
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogLength(), "4.55");
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogMeasurementCategory(), "Machine");

    // Writes store what is passed, in the value's text form.
    log.FindChild("LogKey").SetText("4294967296");
    // One more than the largest 32-bit number: the log key is the narrow kind and wraps to 0,
    // while the product key beside it has the full 64 bits.
    EXPECT_EQ(log.Get_LogKey(), 0u);
    log.Set_LogKey(4294967295u);
    log.Set_ProductKey(0x1'0000'0000ull);
    log.Set_TopSawing(true);
    log.Set_FindButtEndFunction(false);
    // Volumes and lengths are texts in this view. A comma and a unit are stored as given, and no
    // conversion may be slipped in that would lose the writer's digits.
    sections[1].Set_DiameterSectionVolume("1,5 m3");
    sections[1].Set_DiameterSectionKey(kMaxU64);
    // This section had no limit position, so the setter appends the element. That is why it stands
    // last in the serialised text below. The value 0 is stored and not treated as absent.
    sections[1].Set_DiameterSectionLimitPosition(0);
    log.Get_LogMeasurement().Set_LogLength("455.0");
    log.Get_CuttingCategory().Set_CuttingReason("Manual");
    EXPECT_EQ(log.FindChild("LogKey").Text(), "4294967295");
    EXPECT_EQ(log.FindChild("ProductKey").Text(), "4294967296");
    EXPECT_EQ(log.FindChild("TopSawing").Text(), "true");
    EXPECT_EQ(log.FindChild("FindButtEndFunction").Text(), "false");
    EXPECT_EQ(outerXml(sections[1]), "<DiameterSectionProduction><DiameterSectionKey>18446744073709551615"
                                     "</DiameterSectionKey><DiameterSectionVolume>1,5 m3</DiameterSectionVolume>"
                                     "<DiameterSectionLimitPosition>0</DiameterSectionLimitPosition>"
                                     "</DiameterSectionProduction>");
    EXPECT_EQ(log.FindChild("LogMeasurement").FindChild("LogLength").Text(), "455.0");
    EXPECT_EQ(log.Get_CuttingCategory().Get_CuttingReason(), "Manual");
}

TEST(V40StemLog, VolumesAndDiametersByCategory)
{
    auto log = logIn(kLog);
    // Shared by volumes and diameters. A diameter has no measurement category of its own, so that
    // field is left empty there and isn't compared.
    struct Figure {
        const char* category;
        const char* measurement;
        const char* text;
    };
    const Figure volumes[] = {
        {"m3sub", "Machine", "0.412"}, {"m3sob", "Machine", "0.468"}, {"m3 (price)", "Machine", "0.401"}};
    auto v = log.Get_LogVolume();
    ASSERT_EQ(v.Count(), 3);
    // The list keeps document order, and an entry is identified by its category attribute, not by
    // a fixed place. Code that wants the price volume has to search for its category.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(volumes[i].category);
        EXPECT_EQ(v[i].Get_LogVolumeCategory(), volumes[i].category);
        EXPECT_EQ(v[i].Get_LogMeasurementCategory(), volumes[i].measurement);
        EXPECT_EQ(v[i].Text(), volumes[i].text);
    }
    const Figure diameters[] = {{"Top ob", "", "271"}, {"Top ub", "", "251"}, {"Butt ub", "", "312"}};
    auto d = log.Get_LogMeasurement().Get_LogDiameter();
    ASSERT_EQ(d.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d[i].Get_LogDiameterCategory(), diameters[i].category);
        EXPECT_EQ(d[i].Text(), diameters[i].text);
    }

    // Now two volumes have the category "m3sob". That is accepted: the list is by position and
    // doesn't ask for unique categories.
    v[0].Set_LogVolumeCategory("m3sob");
    v[0].Set_LogMeasurementCategory("Operator");
    EXPECT_EQ(outerXml(v[0]), R"(<LogVolume logVolumeCategory="m3sob" logMeasurementCategory="Operator">0.412</LogVolume>)");
    v[0].SetText("0.5");
    EXPECT_EQ(outerXml(v[0]), R"(<LogVolume logVolumeCategory="m3sob" logMeasurementCategory="Operator">0.5</LogVolume>)");
    d[1].Set_LogDiameterCategory("Mid ub");
    EXPECT_EQ(outerXml(d[1]), R"(<LogDiameter logDiameterCategory="Mid ub">251</LogDiameter>)");
    d[1].SetText("260");
    EXPECT_EQ(outerXml(d[1]), R"(<LogDiameter logDiameterCategory="Mid ub">260</LogDiameter>)");
    log.Get_LogMeasurement().Set_LogMeasurementCategory("Operator");
    EXPECT_EQ(log.Get_LogMeasurement().Get_LogDiameter().Count(), 3);

    // A log without volumes gets its first one at the end of the log.
    auto bare = logIn("<Log><LogKey>3</LogKey><LogMeasurement/></Log>");
    EXPECT_EQ(bare.Get_LogVolume().Count(), 0);
    auto added = bare.Get_LogVolume().Add();
    added.Set_LogVolumeCategory("m3sub");
    added.SetText("0.1");
    EXPECT_EQ(bare.Get_LogVolume().Count(), 1);
    EXPECT_TRUE(isLastChildOf(added, bare));
    EXPECT_EQ(outerXml(added), R"(<LogVolume logVolumeCategory="m3sub">0.1</LogVolume>)");
    EXPECT_EQ(bare.Get_DiameterSectionProduction().Count(), 0);
    EXPECT_EQ(bare.Get_LogMeasurement().Get_LogDiameter().Count(), 0);
}

TEST(V40StemLog, CoordinatesWithBearing)
{
    auto log = logIn(kLog);
    // A view that extends the common coordinates with a bearing. Most of the reads below go
    // through getters inherited from there, so they show that the derived view still reaches the
    // base members.
    auto c = log.Get_LogCoordinates();
    EXPECT_EQ(c.Get_ReceiverPosition(), "Crane tip position");
    EXPECT_EQ(c.Get_QualityIndicatorGNSS(), "RTK");
    // Satellite count and accuracy are attributes of the coordinates, whereas latitude, longitude
    // and altitude are child elements.
    EXPECT_EQ(c.Get_NoOfSatellitesInUseGNSS(), 11u);
    EXPECT_EQ(c.Get_AccuracyCoordinate(), 0.4);
    // The latitude is checked as text because its element carries a category as well; all seven
    // decimals must be there.
    EXPECT_EQ(c.Get_Latitude().Text(), "60.1234567");
    EXPECT_EQ(c.Get_Latitude().Get_LatitudeCategory(), "WGS84");
    EXPECT_EQ(c.Get_Longitude().Text(), "17.7654321");
    EXPECT_EQ(c.Get_Altitude(), 123.5);
    EXPECT_EQ(c.Get_CoordinateDate(), "2023-04-03T08:15:41+02:00");
    EXPECT_EQ(c.Get_LogBearing().Text(), "181.25");
    EXPECT_EQ(c.Get_LogBearing().Get_AccuracyMachineBearing(), 2.0);
    // The coordinates' extension and the log's are different elements.
    EXPECT_FALSE(c.Get_Extension().FindChild("GnssNote").IsNull());
    // Two elements called Extension, one inside the other's log. The getter must take the one that
    // belongs to its own host.
    EXPECT_TRUE(c.Get_Extension().FindChild("LogNote").IsNull());
    EXPECT_FALSE(log.Get_Extension().FindChild("LogNote").IsNull());
    EXPECT_EQ(log.Get_Extension().ParentNode().LocalName(), "Log");

    // A log view is a log type too.
    const IXMLLogType& common = log;
    EXPECT_EQ(common.Get_LogKey(), 4294967295u);

    c.Get_LogBearing().Set_AccuracyMachineBearing(0.5);
    EXPECT_EQ(outerXml(c.Get_LogBearing()), R"(<LogBearing accuracyMachineBearing="0.5">181.25</LogBearing>)");
}

// ---- multi-tree and felled stems -------------------------------------------------------

namespace {

// Volumes, coordinates and bearing of a felled stem of either kind.
template <class Felled> void checkFelled(const Felled& stem)
{
    auto volumes = stem.Get_StemVolume();
    // If this fails, only the helper is left, and the test goes on with the other kind.
    ASSERT_EQ(volumes.Count(), 2);
    EXPECT_EQ(volumes[0].Get_StemVolumeCategory(), "m3sobEstimated");
    EXPECT_EQ(volumes[0].Text(), "0.31");
    EXPECT_EQ(volumes[1].Get_StemVolumeCategory(), "m3subEstimated");
    EXPECT_EQ(volumes[1].Text(), "0.27");
    volumes[1].Set_StemVolumeCategory("m3sub");
    // The attribute is replaced and the figure kept; the next two lines do the reverse.
    EXPECT_EQ(outerXml(volumes[1]), R"(<StemVolume stemVolumeCategory="m3sub">0.27</StemVolume>)");
    volumes[1].SetText("0.28");
    EXPECT_EQ(outerXml(volumes[1]), R"(<StemVolume stemVolumeCategory="m3sub">0.28</StemVolume>)");

    auto c = stem.Get_FelledStemCoordinates();
    EXPECT_EQ(c.LocalName(), "FelledStemCoordinates");
    EXPECT_EQ(c.Get_ReceiverPosition(), "Crane tip position");
    EXPECT_EQ(c.Get_Latitude().Text(), "58.7");
    EXPECT_EQ(c.Get_Longitude().Get_LongitudeCategory(), "WGS84");
    // An absent altitude reads as 0.0 and raises no error, so a zero doesn't prove that the
    // document had an altitude.
    EXPECT_EQ(c.Get_Altitude(), 0.0); // absent
    EXPECT_EQ(c.Get_CoordinateDate(), "2023-04-03T09:00:00");
    EXPECT_FALSE(c.Get_Extension().FindChild("Fix").IsNull());
    EXPECT_EQ(c.Get_FelledStemBearing().Text(), "45");
    EXPECT_EQ(c.Get_FelledStemBearing().Get_AccuracyMachineBearing(), 3.5);
}

// Builds a stem with one felled content. The tag is used for both the opening and the closing
// element, and bunchKey is a piece of XML put in before the diameter: empty for the single kind, a
// whole StemBunchKey element for the multi kind. The stem's own latitude, 58.6, differs from the
// felled one, 58.7, so that mixing them up shows.
std::string felledStem(const char* tag, const char* bunchKey)
{
    return std::string("<Stem><StemCoordinates receiverPosition=\"Base machine position\"><Latitude>58.6"
                       "</Latitude></StemCoordinates><") +
           tag + ">" + bunchKey +
           "<DBH>250</DBH><StemVolume stemVolumeCategory=\"m3sobEstimated\">0.31</StemVolume>"
           "<StemVolume stemVolumeCategory=\"m3subEstimated\">0.27</StemVolume>"
           "<FelledStemCoordinates receiverPosition=\"Crane tip position\"><Latitude>58.7</Latitude>"
           "<Longitude longitudeCategory=\"WGS84\">16.1</Longitude><CoordinateDate>2023-04-03T09:00:00"
           "</CoordinateDate><Extension><Fix/></Extension>"
           "<FelledStemBearing accuracyMachineBearing=\"3.5\">45</FelledStemBearing></FelledStemCoordinates></" +
           tag + "></Stem>";
}

} // namespace

TEST(V40StemFelled, VolumesAndCoordinatesOfBothKinds)
{
    IXMLStemHarvestedProductionType single(elementIn(felledStem("SingleTreeFelledStem", ""), "Stem"));
    {
        // The braces end the trace before the second call, so a failure in the shared helper names
        // just the kind it came from.
        SCOPED_TRACE("single");
        checkFelled(single.Get_SingleTreeFelledStem());
    }
    IXMLStemHarvestedProductionType multi(
        elementIn(felledStem("MultiTreeFelledStem", "<StemBunchKey>77</StemBunchKey>"), "Stem"));
    {
        SCOPED_TRACE("multi");
        checkFelled(multi.Get_MultiTreeFelledStem());
    }
    // The key arrived through the fragment passed in; the helper can't check it because the single
    // kind has no such getter.
    EXPECT_EQ(multi.Get_MultiTreeFelledStem().Get_StemBunchKey(), 77u);
    EXPECT_EQ(single.Get_SingleTreeFelledStem().Get_DBH(), 250u);

    // The felled stem's position is not the stem's own.
    ASSERT_EQ(single.Get_StemCoordinates().Count(), 1);
    EXPECT_EQ(single.Get_StemCoordinates()[0].Get_Latitude().Text(), "58.6");
    EXPECT_EQ(single.Get_StemCoordinates()[0].Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(single.Get_SingleTreeFelledStem().Get_FelledStemCoordinates().ParentNode().LocalName(),
              "SingleTreeFelledStem");

    // A felled stem without volumes gets its first one at its end.
    auto bare = IXMLStemHarvestedProductionType(
                    elementIn("<Stem><MultiTreeFelledStem><DBH>1</DBH></MultiTreeFelledStem></Stem>", "Stem"))
                    .Get_MultiTreeFelledStem();
    // The content has a diameter alone. The first volume must go behind it, inside the content and
    // not on the stem.
    EXPECT_EQ(bare.Get_StemVolume().Count(), 0);
    auto added = bare.Get_StemVolume().Add();
    added.Set_StemVolumeCategory("m3subEstimated");
    EXPECT_EQ(bare.Get_StemVolume().Count(), 1);
    EXPECT_TRUE(isLastChildOf(added, bare));
}

TEST(V40StemFelled, MultiTreeProcessedStemCarriesFullLogs)
{
    // The logs here are the same view type as those of a single processed stem, so one log has a
    // measurement and the other a volume, to show that both members are reached.
    IXMLMultiTreeProcessedStemType stem(elementIn(
        "<MultiTreeProcessedStem><StemBunchKey>4294967296</StemBunchKey><DBH>95</DBH>"
        "<ReferenceDiameter referenceDiameterHeight=\"100\">90</ReferenceDiameter>"
        "<StemGrade><GradeValue gradeStartPosition=\"0\">4</GradeValue></StemGrade>"
        "<Log><LogKey>1</LogKey><LogMeasurement><LogLength>300</LogLength></LogMeasurement></Log>"
        "<Log><LogKey>2</LogKey><LogVolume logVolumeCategory=\"m3sub\">0.03</LogVolume></Log>"
        "</MultiTreeProcessedStem>",
        "MultiTreeProcessedStem"));
    // 2 to the power of 32, which a 32-bit key would read as 0.
    EXPECT_EQ(stem.Get_StemBunchKey(), 4294967296u);
    EXPECT_EQ(stem.Get_StemGrade()[0].Get_GradeValue().Text(), "4");
    auto logs = stem.Get_Log();
    ASSERT_EQ(logs.Count(), 2);
    EXPECT_EQ(logs[0].Get_LogMeasurement().Get_LogLength(), "300");
    EXPECT_EQ(logs[1].Get_LogVolume()[0].Text(), "0.03");
    // Deletes a whole log with everything in it. The count drops at once and the second log
    // becomes the first, recognised by its key.
    logs.Delete(0);
    ASSERT_EQ(logs.Count(), 1);
    EXPECT_EQ(logs[0].Get_LogKey(), 2u);
}

// ---- one machine, every stem kind -------------------------------------------------------------

namespace {

// A small but complete document with one stem of each kind, in the order the walk expects. The XML
// declaration must be the very first characters, so the raw string starts with it. The stem keys
// lie above 32 bits; 5000000001 would be cut to 705032705. The Extension between two stems must
// not count as a stem, and the last stem has no DBH.
const char* kMachine = R"(<?xml version="1.0" encoding="UTF-8"?>
<HarvestedProduction xmlns="urn:silvanor:stanford2010" version="4.0">
<Machine machineCategory="Harvester">
<MachineKey>M-1</MachineKey>
<ObjectDefinition><ObjectUserID>OBJ-1</ObjectUserID><ObjectKey>7</ObjectKey>
<SubObject><SubObjectUserID>A</SubObjectUserID><SubObjectKey>3</SubObjectKey></SubObject></ObjectDefinition>
<Stem>
<StemKey>5000000001</StemKey><ObjectKey>7</ObjectKey><SubObjectKey>3</SubObjectKey><SpeciesGroupKey>1</SpeciesGroupKey>
<HarvestDate>2023-04-03T08:15:00+02:00</HarvestDate><StemNumber>1</StemNumber>
<ProcessingCategory>SingleTreeProcessing</ProcessingCategory>
<StemCoordinates receiverPosition="Base machine position"><Latitude>58.5</Latitude><Longitude>16.0</Longitude></StemCoordinates>
<StemCode stemCodeInfo="Rot">1</StemCode>
<BoomPositioning boomPositioningCategory="Felling"><BoomAngle>30</BoomAngle><BoomExtension>700</BoomExtension></BoomPositioning>
<SingleTreeProcessedStem><DBH>312</DBH><ReferenceDiameter referenceDiameterHeight="130">298</ReferenceDiameter>
<Log><LogKey>1</LogKey><ProductKey>11</ProductKey><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.412</LogVolume>
<LogMeasurement><LogDiameter logDiameterCategory="Top ub">251</LogDiameter><LogLength>490</LogLength></LogMeasurement></Log>
<Log><LogKey>2</LogKey><ProductKey>12</ProductKey><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.218</LogVolume>
<LogMeasurement><LogDiameter logDiameterCategory="Top ub">190</LogDiameter><LogLength>430</LogLength></LogMeasurement></Log>
</SingleTreeProcessedStem></Stem>
<Extension><Note>between stems</Note></Extension>
<Stem>
<StemKey>5000000002</StemKey><SpeciesGroupKey>2</SpeciesGroupKey><StemNumber>2</StemNumber>
<ProcessingCategory>MultiTreeProcessing</ProcessingCategory>
<MultiTreeProcessedStem><StemBunchKey>900</StemBunchKey><DBH>101</DBH><ReferenceDiameter referenceDiameterHeight="100">95</ReferenceDiameter>
<Log><LogKey>1</LogKey><ProductKey>21</ProductKey><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.05</LogVolume>
<LogMeasurement><LogDiameter logDiameterCategory="Top ub">80</LogDiameter><LogLength>300</LogLength></LogMeasurement></Log>
<Log><LogKey>2</LogKey><ProductKey>21</ProductKey><LogVolume logVolumeCategory="m3sub" logMeasurementCategory="Machine">0.04</LogVolume>
<LogMeasurement><LogDiameter logDiameterCategory="Top ub">62</LogDiameter><LogLength>300</LogLength></LogMeasurement></Log>
</MultiTreeProcessedStem></Stem>
<Stem>
<StemKey>5000000003</StemKey><SpeciesGroupKey>1</SpeciesGroupKey><StemNumber>3</StemNumber>
<ProcessingCategory>SingleTreeFelling</ProcessingCategory>
<SingleTreeFelledStem><DBH>260</DBH><ReferenceDiameter referenceDiameterHeight="130">249</ReferenceDiameter>
<StemVolume stemVolumeCategory="m3sobEstimated">0.31</StemVolume><StemVolume stemVolumeCategory="m3subEstimated">0.27</StemVolume>
<FelledStemCoordinates receiverPosition="Crane tip position"><Latitude>58.51</Latitude><Longitude>16.01</Longitude><FelledStemBearing>12</FelledStemBearing></FelledStemCoordinates>
</SingleTreeFelledStem></Stem>
<Stem>
<StemKey>5000000004</StemKey><SpeciesGroupKey>3</SpeciesGroupKey><StemNumber>4</StemNumber>
<ProcessingCategory>MultiTreeFelling</ProcessingCategory>
<MultiTreeFelledStem><StemBunchKey>901</StemBunchKey><ReferenceDiameter referenceDiameterHeight="90">70</ReferenceDiameter>
<StemVolume stemVolumeCategory="m3subEstimated">0.08</StemVolume>
<FelledStemCoordinates receiverPosition="Crane tip position"><Latitude>58.52</Latitude><Longitude>16.02</Longitude><FelledStemBearing>200</FelledStemBearing></FelledStemCoordinates>
</MultiTreeFelledStem></Stem>
</Machine>
</HarvestedProduction>)";

// Writes one piece per log, with key, product, first volume, first diameter and length. The first
// log of the fixture gives " log 1/11 m3sub=0.412 Top ub=251 len=490". It takes item 0 of both
// lists, so each log it is used on needs at least one volume and one diameter.
template <class Processed> std::string logsOf(const Processed& stem)
{
    std::string out;
    auto logs = stem.Get_Log();
    for (int i = 0; i < logs.Count(); ++i) {
        auto log = logs[i];
        auto m = log.Get_LogMeasurement();
        out += " log " + std::to_string(log.Get_LogKey()) + "/" + std::to_string(log.Get_ProductKey()) + " " +
               log.Get_LogVolume()[0].Get_LogVolumeCategory().toStdString() + "=" +
               log.Get_LogVolume()[0].Text().toStdString() + " " +
               m.Get_LogDiameter()[0].Get_LogDiameterCategory().toStdString() + "=" +
               m.Get_LogDiameter()[0].Text().toStdString() + " len=" + m.Get_LogLength().toStdString();
    }
    return out;
}

// Lists every volume, then the place and the bearing, for example " m3subEstimated=0.08 at
// 58.52,16.02 bearing 200". The figures are taken as text, so no rounding can creep into the
// comparison.
template <class Felled> std::string felledOf(const Felled& stem)
{
    std::string out;
    auto volumes = stem.Get_StemVolume();
    for (int i = 0; i < volumes.Count(); ++i)
        out += " " + volumes[i].Get_StemVolumeCategory().toStdString() + "=" + volumes[i].Text().toStdString();
    auto c = stem.Get_FelledStemCoordinates();
    return out + " at " + c.Get_Latitude().Text().toStdString() + "," + c.Get_Longitude().Text().toStdString() +
           " bearing " + c.Get_FelledStemBearing().Text().toStdString();
}

// Diameter and the height it was taken at, as in " ref 298@130". The leading space lets the
// callers join the pieces without separators.
std::string referenceOf(const IXMLReferenceDiameterType& r)
{
    return " ref " + r.Text().toStdString() + "@" + std::to_string(r.Get_ReferenceDiameterHeight());
}

// One line per stem, reading only the content its category names.
std::string describe(const IXMLStemHarvestedProductionType& stem)
{
    // This start is the same for all kinds, for example "5000000001 #1 sp1". It reads the three
    // members that each stem of the fixture holds.
    std::string out = std::to_string(stem.Get_StemKey()) + " #" + std::to_string(stem.Get_StemNumber()) + " sp" +
                      std::to_string(stem.Get_SpeciesGroupKey());
    // The category decides which content is fetched. Trying the getters one after the other would
    // be no substitute, since fetching an absent child creates it.
    const QString category = stem.Get_ProcessingCategory();
    if (category == "SingleTreeProcessing") {
        auto s = stem.Get_SingleTreeProcessedStem();
        return out + " processed dbh " + std::to_string(s.Get_DBH()) + referenceOf(s.Get_ReferenceDiameter()) +
               logsOf(s);
    }
    if (category == "MultiTreeProcessing") {
        auto s = stem.Get_MultiTreeProcessedStem();
        return out + " bunch " + std::to_string(s.Get_StemBunchKey()) + " processed dbh " +
               std::to_string(s.Get_DBH()) + referenceOf(s.Get_ReferenceDiameter()) + logsOf(s);
    }
    if (category == "SingleTreeFelling") {
        auto s = stem.Get_SingleTreeFelledStem();
        return out + " felled dbh " + std::to_string(s.Get_DBH()) + referenceOf(s.Get_ReferenceDiameter()) +
               felledOf(s);
    }
    // What is left is taken as multi-tree felling, without comparing the text, so an unknown
    // category would also come here. This branch reads no DBH, in keeping with the fourth stem,
    // which doesn't hold one.
    auto s = stem.Get_MultiTreeFelledStem();
    return out + " bunch " + std::to_string(s.Get_StemBunchKey()) + " felled" +
           referenceOf(s.Get_ReferenceDiameter()) + felledOf(s);
}

} // namespace

TEST(V40StemWalk, EveryStemKindOfOneMachine)
{
    auto root = BindHarvestedProduction(xml::Document::LoadFromString(kMachine));
    IXMLMachineHarvestedProductionType machine(root.ChildNodes().FindNode("Machine"));
    // Fatal, because everything below reads from the machine.
    ASSERT_FALSE(machine.IsNull());

    auto objects = machine.Get_ObjectDefinition();
    ASSERT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects[0].Get_ObjectUserID(), "OBJ-1");
    EXPECT_EQ(objects[0].Get_ObjectKey(), 7u);
    EXPECT_EQ(objects[0].Get_SubObject()[0].Get_SubObjectKey(), 3u);

    auto stems = machine.Get_Stem();
    // Four, with the Extension between the first two left out of the count.
    ASSERT_EQ(stems.Count(), 4);
    std::vector<std::string> walked;
    for (int i = 0; i < stems.Count(); ++i)
        walked.push_back(describe(stems.Get_Item(i)));
    const std::vector<std::string> expected{
        "5000000001 #1 sp1 processed dbh 312 ref 298@130"
        " log 1/11 m3sub=0.412 Top ub=251 len=490 log 2/12 m3sub=0.218 Top ub=190 len=430",
        "5000000002 #2 sp2 bunch 900 processed dbh 101 ref 95@100"
        " log 1/21 m3sub=0.05 Top ub=80 len=300 log 2/21 m3sub=0.04 Top ub=62 len=300",
        "5000000003 #3 sp1 felled dbh 260 ref 249@130 m3sobEstimated=0.31 m3subEstimated=0.27"
        " at 58.51,16.01 bearing 12",
        "5000000004 #4 sp3 bunch 901 felled ref 70@90 m3subEstimated=0.08 at 58.52,16.02 bearing 200",
    };
    // Compares all four lines at once, so a wrong order, a lost stem or a value read from a
    // neighbour shows up in the same message.
    EXPECT_EQ(walked, expected);

    // The first stem alone has the object keys, date, coordinates, code and boom data, so these
    // are checked on it and not in the walk.
    auto first = stems[0];
    EXPECT_EQ(first.Get_ObjectKey(), 7u);
    EXPECT_EQ(first.Get_SubObjectKey(), 3u);
    EXPECT_EQ(first.Get_HarvestDate(), "2023-04-03T08:15:00+02:00");
    EXPECT_EQ(first.Get_StemCoordinates()[0].Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(first.Get_StemCode()[0].Text(), "1");
    EXPECT_EQ(first.Get_BoomPositioning()[0].Get_BoomExtension(), 700u);

    // Dropping unselected stems, as the save of a delimited selection does.
    const std::uint64_t keep[] = {5000000001ull, 5000000004ull};
    // Runs from the end so that a deletion moves only stems already looked at. Here 3 is kept, 2
    // and 1 are deleted, 0 is kept. Going upwards, deleting item 1 would move the third stem into
    // its place, and the next step to 2 would pass over it.
    for (int i = stems.Count() - 1; i >= 0; --i)
        if (std::find(std::begin(keep), std::end(keep), stems[i].Get_StemKey()) == std::end(keep))
            stems.Delete(i);
    ASSERT_EQ(stems.Count(), 2);
    EXPECT_EQ(stems[0].Get_StemKey(), 5000000001ull);
    EXPECT_EQ(stems[1].Get_StemKey(), 5000000004ull);
    // Deleting stems must leave the other children of the machine where they were.
    EXPECT_FALSE(machine.FindChild("Extension").IsNull());
    // Saves the whole document and searches its text, which shows that the stems are gone from the
    // output and not just from the list. Each of the two keys occurs once in the fixture, so a hit
    // would mean a stem that stayed.
    const std::string saved = root.OwnerDocument()->SaveToString();
    EXPECT_EQ(saved.find("5000000002"), std::string::npos);
    EXPECT_EQ(saved.find("5000000003"), std::string::npos);
}
