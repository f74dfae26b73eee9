// Schema 4.0 views of the root, header, machine, contacts, shared small
// types, user-defined data and tracking points.
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <type_traits>

using namespace stemlyx;
using namespace stemlyx::hpr::v40;

namespace {

// The default namespace that rootWith declares on the root element. The walk's kDocument spells
// the same URI out by hand because it is one raw literal, so a change here has to be made there
// too if both kinds of fixture are to stay in one namespace.
const std::string kNs = "urn:silvanor:stanford2010";

// Parses the text and binds its root element. No document handle is kept, so the tests depend on
// the returned view alone to keep the parsed tree reachable. Tests that write values also call
// this on the output of xmlOf, which makes them read back from a second, freshly parsed tree
// instead of from the one they changed.
IXMLHarvestedProductionType rootOf(const std::string& xml)
{
    return BindHarvestedProduction(xml::Document::LoadFromString(xml));
}

// Wraps body in a root element that declares kNs. The attributes text is pasted directly behind
// the closing quote of xmlns, so it has to start with its own space: " version=\"4.0\"" gives
// xmlns="..." version="4.0", while the same text without the space would not be well-formed.
// Nothing is escaped; both arguments have to be valid XML source already.
IXMLHarvestedProductionType rootWith(const std::string& body, const std::string& attributes = "")
{
    return rootOf("<HarvestedProduction xmlns=\"" + kNs + "\"" + attributes + ">" + body + "</HarvestedProduction>");
}

// Serialises the whole document that owns the node, not just the node's subtree. Comparing two
// results therefore shows a change anywhere in the tree, whichever view is passed in.
std::string xmlOf(const xml::IXMLNode& n)
{
    return n.OwnerDocument()->SaveToString();
}

// Runs f and turns the outcome into text that can be compared with an expected message. A normal
// return gives "(no error)", so a call that unexpectedly succeeds shows up as a readable mismatch.
// Only ERunError is caught; an exception of another type passes through and fails the test as an
// uncaught exception. A value returned by f is dropped.
template <class F> std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const ERunError& e) {
        return e.what();
    }
    return "(no error)";
}

// QString::toStdString encodes as UTF-8, which lets Qt strings be compared with, and stored among,
// plain std::string values.
std::string s(const QString& q)
{
    return q.toStdString();
}

// Gives the node names of the direct children in document order, with repeats kept. Tests use it
// to pin down where a created, added or deleted element ends up. The fixtures it is applied to are
// written without whitespace between elements, so the expected lists name elements and nothing
// else.
std::vector<std::string> childNames(const xml::IXMLNode& n)
{
    std::vector<std::string> names;
    // ChildNodes is asked for just the direct level, so grandchildren such as the StemKey inside a
    // Stem do not show up in the result.
    for (int i = 0; i < n.ChildNodes().Count(); ++i)
        names.push_back(s(n.ChildNodes()[i].NodeName()));
    return names;
}

// ---- the tables --------------------------------------------------------------------

struct Row {
    // One member of a view type. kind is ATTR for an attribute, ELEM for a child element read as a
    // plain value, CHILD for a nested view, LIST for repeated child views and VLIST for repeated
    // plain values. type names the value type for ATTR and ELEM, for example "UInt64", and
    // otherwise the view type without its IXML prefix: "LatitudeType" stands for IXMLLatitudeType.
    std::string kind, getter, xml, type;
    // Compares the four strings in turn, so a row matches only if kind, getter, XML name and type
    // all agree. The table test needs this operator for its EXPECT_EQ on whole rows.
    bool operator==(const Row&) const = default;
};

// One view type as the schema tables describe it. rows holds the members the type declares itself,
// not the inherited ones: IXMLMachineHarvestedProductionType has six rows, and the members of its
// two machine bases are listed under those bases.
struct Expected {
    // kind is NODE for a plain element view and COLL for an element that is itself a collection of
    // its children. item and tag are filled for COLL alone: IXMLDataTableType has base
    // "CollectionOf", item "IXMLRowType" and tag "Row". Unlike Row::type, the names here keep the
    // IXML prefix.
    std::string kind, name, base, item, tag;
    std::vector<Row> rows;
};

// Written from the schema's type tables, not from the headers.
const std::vector<Expected>& expectedTypes()
{
    // Built on the first call and then shared by both table tests, so the returned reference stays
    // valid for the rest of the run. The order of rows within a type matters, because the
    // comparison goes by index; the order of the types does not, because they are looked up by
    // name.
    static const std::vector<Expected> types = {
        // shared small types
        {"NODE", "IXMLModificationDateType", "IXMLNode", "", "",
         {{"ATTR", "Get_ModificationAuthor", "modificationAuthor", "Text"}}},
        {"NODE", "IXMLCountryCodeType", "IXMLNode", "", "",
         {{"ATTR", "Get_CountryCodeCategory", "countryCodeCategory", "Text"}}},
        {"NODE", "IXMLCoordinatesType", "IXMLNode", "", "",
         {{"ATTR", "Get_ReceiverPosition", "receiverPosition", "Text"},
          {"ATTR", "Get_QualityIndicatorGNSS", "qualityIndicatorGNSS", "Text"},
          {"ATTR", "Get_NoOfSatellitesInUseGNSS", "noOfSatellitesInUseGNSS", "Cardinal"},
          {"ATTR", "Get_AccuracyCoordinate", "accuracyCoordinate", "Double"},
          {"CHILD", "Get_Latitude", "Latitude", "LatitudeType"},
          {"CHILD", "Get_Longitude", "Longitude", "LongitudeType"},
          {"ELEM", "Get_Altitude", "Altitude", "Double"},
          {"ELEM", "Get_CoordinateDate", "CoordinateDate", "Text"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLLatitudeType", "IXMLNode", "", "", {{"ATTR", "Get_LatitudeCategory", "latitudeCategory", "Text"}}},
        {"NODE", "IXMLLongitudeType", "IXMLNode", "", "",
         {{"ATTR", "Get_LongitudeCategory", "longitudeCategory", "Text"}}},
        {"NODE", "IXMLExtensionType", "IXMLNode", "", "", {{"ATTR", "Get_ExtensionAction", "extensionAction", "Text"}}},
        {"NODE", "IXMLContactInformationType", "IXMLNode", "", "",
         {{"ELEM", "Get_FirstName", "FirstName", "Text"},
          {"ELEM", "Get_LastName", "LastName", "Text"},
          {"CHILD", "Get_Address", "Address", "AddressType"},
          {"ELEM", "Get_Phone", "Phone", "Text"},
          {"ELEM", "Get_Fax", "Fax", "Text"},
          {"ELEM", "Get_Email", "Email", "Text"},
          {"ELEM", "Get_BusinessName", "BusinessName", "Text"},
          {"ELEM", "Get_BusinessID", "BusinessID", "Text"}}},
        {"NODE", "IXMLAddressType", "IXMLNode", "", "",
         {{"ELEM", "Get_Street", "Street", "Text"},
          {"ELEM", "Get_City", "City", "Text"},
          {"ELEM", "Get_Province", "Province", "Text"},
          {"ELEM", "Get_Country", "Country", "Text"}}},
        // user-defined data
        {"COLL", "IXMLUserDefinedDataHarvestedProductionType", "CollectionOf",
         "IXMLDataTableGroupHarvestedProductionType", "DataTableGroup", {}},
        {"COLL", "IXMLDataTableGroupType", "CollectionOf", "IXMLDataTableType", "DataTable",
         {{"ATTR", "Get_TableGroupID", "tableGroupID", "Text"}, {"ATTR", "Get_TableGroupName", "tableGroupName", "Text"}}},
        {"COLL", "IXMLDataTableType", "CollectionOf", "IXMLRowType", "Row",
         {{"ATTR", "Get_TableID", "tableID", "Text"}, {"ATTR", "Get_TableName", "tableName", "Text"}}},
        {"NODE", "IXMLRowType", "IXMLNode", "", "",
         {{"ATTR", "Get_RowID", "rowID", "Text"},
          {"ATTR", "Get_RowOrder", "rowOrder", "Cardinal"},
          {"ELEM", "Get_OperatorKey", "OperatorKey", "UInt64"},
          {"CHILD", "Get_ModificationDate", "ModificationDate", "ModificationDateType"},
          {"CHILD", "Get_Coordinates", "Coordinates", "CoordinatesType"},
          {"LIST", "Get_ColumnData", "ColumnData", "ColumnDataType"}}},
        {"NODE", "IXMLColumnDataType", "IXMLNode", "", "",
         {{"ATTR", "Get_ColumnID", "columnID", "Text"},
          {"ATTR", "Get_ColumnName", "columnName", "Text"},
          {"ATTR", "Get_ColumnOrder", "columnOrder", "Cardinal"},
          {"ATTR", "Get_CellID", "cellID", "Text"}}},
        {"NODE", "IXMLDataTableGroupHarvestedProductionType", "IXMLDataTableGroupType", "", "",
         {{"ELEM", "Get_ObjectKey", "ObjectKey", "UInt64"}}},
        // tracking
        {"NODE", "IXMLTrackCoordinatesType", "IXMLCoordinatesType", "", "",
         {{"ELEM", "Get_TrackingKey", "TrackingKey", "UInt64"},
          {"ELEM", "Get_ObjectKey", "ObjectKey", "UInt64"},
          {"ELEM", "Get_SubObjectKey", "SubObjectKey", "UInt64"},
          {"ELEM", "Get_CableTractionAssist", "CableTractionAssist", "Boolean"}}},
        {"NODE", "IXMLTrackCoordinatesWithStemKeyType", "IXMLTrackCoordinatesType", "", "",
         {{"VLIST", "Get_StemKey", "StemKey", "KeyTypeList"}}},
        // root, header, machine
        {"NODE", "IXMLHarvestedProductionType", "IXMLNode", "", "",
         {{"ATTR", "Get_MessageType", "messageType", "Text"},
          {"ATTR", "Get_AreaUnit", "areaUnit", "Text"},
          {"ATTR", "Get_DiameterUnit", "diameterUnit", "Text"},
          {"ATTR", "Get_LengthUnit", "lengthUnit", "Text"},
          {"ATTR", "Get_VolumeUnit", "volumeUnit", "Text"},
          {"ATTR", "Get_WeightUnit", "weightUnit", "Text"},
          {"ATTR", "Get_Version", "version", "Text"},
          {"ATTR", "Get_VersionDate", "versionDate", "Text"},
          {"ATTR", "Get_CoordinateReferenceSystem", "coordinateReferenceSystem", "Text"},
          {"CHILD", "Get_HarvestedProductionHeader", "HarvestedProductionHeader", "MessageHeaderType"},
          {"LIST", "Get_Machine", "Machine", "MachineHarvestedProductionType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLMessageHeaderType", "IXMLNode", "", "",
         {{"ELEM", "Get_SenderApplication", "SenderApplication", "Text"},
          {"ELEM", "Get_CreationDate", "CreationDate", "Text"},
          {"CHILD", "Get_ModificationDate", "ModificationDate", "ModificationDateType"},
          {"ELEM", "Get_ApplicationVersionCreated", "ApplicationVersionCreated", "Text"},
          {"ELEM", "Get_ApplicationVersionModified", "ApplicationVersionModified", "Text"},
          {"CHILD", "Get_CountryCode", "CountryCode", "CountryCodeType"},
          {"CHILD", "Get_CreationCoordinates", "CreationCoordinates", "CoordinatesType"}}},
        {"NODE", "IXMLMachineType", "IXMLNode", "", "",
         {{"ATTR", "Get_MachineCategory", "machineCategory", "Text"},
          {"ELEM", "Get_MachineKey", "MachineKey", "Text"},
          {"ELEM", "Get_MachineUserID", "MachineUserID", "Text"},
          {"ELEM", "Get_MachineOwnerID", "MachineOwnerID", "Text"},
          {"ELEM", "Get_MachineApplicationVersion", "MachineApplicationVersion", "Text"},
          {"ELEM", "Get_MachineBaseManufacturer", "MachineBaseManufacturer", "Text"},
          {"CHILD", "Get_MachineBaseModel", "MachineBaseModel", "MachineBaseModelType"},
          {"ELEM", "Get_BaseMachineManufacturerID", "BaseMachineManufacturerID", "Text"},
          {"ELEM", "Get_RegistrationNumber", "RegistrationNumber", "Text"},
          {"CHILD", "Get_MachineOwner", "MachineOwner", "ContactInformationType"},
          {"CHILD", "Get_LoggingContractor", "LoggingContractor", "ContactInformationType"},
          {"LIST", "Get_OperatorDefinition", "OperatorDefinition", "OperatorDefinitionType"},
          {"CHILD", "Get_Extension", "Extension", "ExtensionType"}}},
        {"NODE", "IXMLMachineBaseModelType", "IXMLNode", "", "",
         {{"ATTR", "Get_BaseModelYear", "baseModelYear", "Text"}}},
        {"NODE", "IXMLOperatorDefinitionType", "IXMLNode", "", "",
         {{"ELEM", "Get_OperatorKey", "OperatorKey", "UInt64"},
          {"ELEM", "Get_OperatorUserID", "OperatorUserID", "Text"},
          {"CHILD", "Get_ContactInformation", "ContactInformation", "ContactInformationType"}}},
        {"NODE", "IXMLMachineWithAttachmentType", "IXMLMachineType", "", "",
         {{"ELEM", "Get_MachineAttachmentManufacturer", "MachineAttachmentManufacturer", "Text"},
          {"CHILD", "Get_MachineAttachmentModel", "MachineAttachmentModel", "MachineAttachmentModelType"}}},
        {"NODE", "IXMLMachineAttachmentModelType", "IXMLNode", "", "",
         {{"ATTR", "Get_AttachmentModelYear", "attachmentModelYear", "Text"}}},
        {"NODE", "IXMLMachineHarvestedProductionType", "IXMLMachineWithAttachmentType", "", "",
         {{"LIST", "Get_SpeciesGroupDefinition", "SpeciesGroupDefinition",
           "SpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyType"},
          {"LIST", "Get_ProductDefinition", "ProductDefinition", "ProductDefinitionMachineHarvestedProductionType"},
          {"LIST", "Get_ObjectDefinition", "ObjectDefinition", "ObjectDefinitionMachineWithDiameterSectionDefinitionsType"},
          {"LIST", "Get_Stem", "Stem", "StemHarvestedProductionType"},
          {"CHILD", "Get_UserDefinedData", "UserDefinedData", "UserDefinedDataHarvestedProductionType"},
          {"LIST", "Get_TrackCoordinates", "TrackCoordinates", "TrackCoordinatesWithStemKeyType"}}},
    };
    return types;
}

} // namespace

// Indexes the registered types by name, then checks them against the expected table one by one.
// The loop runs over the expected types, so a type that Types() lists beyond this table is not
// reported here.
TEST(V40HeadTables, TypesMatchTheSchemaTables)
{
    std::map<std::string, const xml::TypeInfo*> byName;
    // Counts the entries per name, because byName alone would hide a duplicate: a second entry of
    // the same name simply overwrites the first pointer.
    std::map<std::string, int> seen;
    for (const auto& t : Types()) {
        // Stores the address of the entry rather than a copy. The pointers are used after this
        // loop has ended, so the entries that Types() yields have to outlive it.
        byName[t.name] = &t;
        ++seen[t.name];
    }
    for (const auto& e : expectedTypes()) {
        // Adds the type's name to any failure below, since messages such as a differing base or
        // member count would not tell which type they belong to.
        SCOPED_TRACE(e.name);
        // This has to stop the test rather than merely record a failure. For a name that is not
        // registered, seen[e.name] inserts 0 and the next line's byName[e.name] would insert a
        // null pointer and dereference it. A count of 2 is refused as well, as it would be unclear
        // which entry is being checked.
        ASSERT_EQ(seen[e.name], 1) << "listed once";
        const xml::TypeInfo& t = *byName[e.name];
        EXPECT_EQ(t.kind, e.kind);
        EXPECT_EQ(t.base, e.base);
        EXPECT_EQ(t.itemType, e.item);
        EXPECT_EQ(t.itemTag, e.tag);
        // The registered members are converted to Row so that they can be compared with the table
        // in one step. The order of t.members is kept and is therefore part of what is checked.
        std::vector<Row> got;
        for (const auto& m : t.members)
            got.push_back({m.kind, m.getter, m.xmlName, m.type});
        // Guards the loop below: with more registered members than expected rows, e.rows[i] would
        // be read past its end.
        ASSERT_EQ(got.size(), e.rows.size());
        // The row number and getter are added to the message because Row has no printer of its
        // own, so GoogleTest would show a mismatching pair as raw bytes.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], e.rows[i]) << "row " << i << ": " << got[i].getter;
    }
}

// Applies the naming rule to the expected table, not to the registered types. The rule reaches the
// real types through the other table test, which requires their getters and XML names to equal
// these rows. The second half is checked by the compiler, so a break there stops the build instead
// of failing at run time.
TEST(V40HeadTables, NamesFollowTheNamingRule)
{
    // Get_ and the XML name with its first letter in upper case; the other
    // letters as they are.
    for (const auto& e : expectedTypes())
        for (const auto& r : e.rows) {
            // Worked on as a copy, and name[0] requires that it is not empty.
            // "noOfSatellitesInUseGNSS" becomes "NoOfSatellitesInUseGNSS" and so expects
            // Get_NoOfSatellitesInUseGNSS; "Altitude" already starts in upper case and is left as
            // it is.
            std::string name = r.xml;
            // std::toupper is undefined for negative values other than EOF, and char may be
            // signed, hence the cast to unsigned char before the call and the cast back after it.
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            EXPECT_EQ(r.getter, "Get_" + name) << e.name;
        }
    // A derived view offers its bases' members: the machine of the root's
    // list reaches all three levels, a track point the coordinates.
    static_assert(std::is_base_of_v<IXMLMachineType, IXMLMachineHarvestedProductionType>);
    static_assert(std::is_base_of_v<IXMLMachineWithAttachmentType, IXMLMachineHarvestedProductionType>);
    static_assert(std::is_base_of_v<IXMLCoordinatesType, IXMLTrackCoordinatesWithStemKeyType>);
    static_assert(std::is_base_of_v<IXMLDataTableGroupType, IXMLDataTableGroupHarvestedProductionType>);
    // The expression inside decltype is never evaluated, so calling Get_Item on a
    // default-constructed, unbound view is harmless here. These checks fix the static type of each
    // step from user data to group, table and row, which is what lets callers chain the getters
    // without a cast.
    static_assert(std::is_same_v<decltype(IXMLUserDefinedDataHarvestedProductionType().Get_Item(0)),
                                 IXMLDataTableGroupHarvestedProductionType>);
    // The derived group adds just an ObjectKey and takes Get_Item from IXMLDataTableGroupType, so
    // its items have to be tables.
    static_assert(std::is_same_v<decltype(IXMLDataTableGroupHarvestedProductionType().Get_Item(0)), IXMLDataTableType>);
    static_assert(std::is_same_v<decltype(IXMLDataTableType().Get_Item(0)), IXMLRowType>);
    static_assert(std::is_same_v<decltype(IXMLTrackCoordinatesWithStemKeyType().Get_StemKey()), IXMLKeyTypeList>);
    static_assert(std::is_same_v<decltype(IXMLStemHarvestedProductionTypeList().Get_Item(0)),
                                 IXMLStemHarvestedProductionType>);
}

// ---- one walk ------------------------------------------------------------------------

namespace {

// The document behind the walk. The XML declaration has to stand directly after the opening
// parenthesis, since XML allows nothing in front of it. Several values are picked for their form:
// two Street elements in one Address, a MachineKey with leading zeros, keys above 32 bits,
// booleans written both as "true" and as "0", and attachment elements placed between those of the
// base machine type. A member read by the walk needs its element or attribute here, or the final
// comparison fails.
const char* kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<HarvestedProduction xmlns="urn:silvanor:stanford2010" version="4.0" versionDate="2019-06-01"
    messageType="HarvestedProduction" areaUnit="hectare" diameterUnit="mm" lengthUnit="cm"
    volumeUnit="m3" weightUnit="kg" coordinateReferenceSystem="WGS84">
  <HarvestedProductionHeader>
    <SenderApplication>Control H</SenderApplication>
    <CreationDate>2021-02-11T10:15:00+01:00</CreationDate>
    <ModificationDate modificationAuthor="Stemlyx">2021-03-01T08:00:00</ModificationDate>
    <ApplicationVersionCreated>3.1</ApplicationVersionCreated>
    <ApplicationVersionModified>3.2</ApplicationVersionModified>
    <CountryCode countryCodeCategory="ISO3166-1">752</CountryCode>
    <CreationCoordinates receiverPosition="Base machine position" qualityIndicatorGNSS="1"
        noOfSatellitesInUseGNSS="9" accuracyCoordinate="2.5">
      <Latitude latitudeCategory="WGS84">57.7</Latitude>
      <Longitude longitudeCategory="WGS84">14.2</Longitude>
      <Altitude>212.5</Altitude>
      <CoordinateDate>2021-02-11T10:14:00</CoordinateDate>
    </CreationCoordinates>
  </HarvestedProductionHeader>
  <Machine machineCategory="Harvester">
    <MachineKey>00012</MachineKey>
    <MachineUserID>H-7</MachineUserID>
    <MachineOwnerID>SE5560001234</MachineOwnerID>
    <MachineApplicationVersion>3.1.4</MachineApplicationVersion>
    <MachineBaseManufacturer>Maker B</MachineBaseManufacturer>
    <MachineBaseModel baseModelYear="2018">1270G</MachineBaseModel>
    <BaseMachineManufacturerID>1WJ1270GXJ</BaseMachineManufacturerID>
    <MachineAttachmentManufacturer>Waratah</MachineAttachmentManufacturer>
    <MachineAttachmentModel attachmentModelYear="2019">H415</MachineAttachmentModel>
    <RegistrationNumber>ABC123</RegistrationNumber>
    <MachineOwner>
      <BusinessName>Skog AB</BusinessName>
      <BusinessID>556000-1234</BusinessID>
      <Address><Street>Storgatan 1</Street><Street>Box 9</Street><City>Växjö</City>
        <Province>Kronoberg</Province><Country>SE</Country></Address>
    </MachineOwner>
    <LoggingContractor><FirstName>Per</FirstName><Email>per@example.se</Email></LoggingContractor>
    <OperatorDefinition>
      <OperatorKey>5</OperatorKey>
      <OperatorUserID>op5</OperatorUserID>
      <ContactInformation><FirstName>Anna</FirstName><LastName>Berg</LastName>
        <Phone>+46 470 1</Phone><Fax>+46 470 2</Fax></ContactInformation>
    </OperatorDefinition>
    <OperatorDefinition><OperatorKey>6000000000</OperatorKey></OperatorDefinition>
    <Stem><StemKey>101</StemKey></Stem>
    <Stem><StemKey>102</StemKey></Stem>
    <UserDefinedData>
      <DataTableGroup tableGroupID="G1" tableGroupName="Fuel">
        <ObjectKey>4294967297</ObjectKey>
        <DataTable tableID="T1" tableName="Piles">
          <Row rowID="R1" rowOrder="2">
            <OperatorKey>5</OperatorKey>
            <ModificationDate modificationAuthor="op5">2021-02-11</ModificationDate>
            <Coordinates><Latitude>57.71</Latitude><Longitude>14.21</Longitude></Coordinates>
            <ColumnData columnID="C1" columnName="Volume" columnOrder="1" cellID="X1">12.5</ColumnData>
            <ColumnData columnID="C2" columnName="Kind" columnOrder="2" cellID="X2">Tops</ColumnData>
          </Row>
        </DataTable>
        <DataTable tableID="T2" tableName="Empty"/>
      </DataTableGroup>
    </UserDefinedData>
    <TrackCoordinates receiverPosition="Base machine position" qualityIndicatorGNSS="4"
        noOfSatellitesInUseGNSS="12" accuracyCoordinate="0.8">
      <Latitude latitudeCategory="WGS84">57.72</Latitude>
      <Longitude longitudeCategory="WGS84">14.22</Longitude>
      <Altitude>210</Altitude>
      <CoordinateDate>2021-02-11T11:00:00</CoordinateDate>
      <Extension><Vendor>x</Vendor></Extension>
      <TrackingKey>1</TrackingKey>
      <ObjectKey>3</ObjectKey>
      <SubObjectKey>8589934592</SubObjectKey>
      <CableTractionAssist>true</CableTractionAssist>
      <StemKey>101</StemKey>
      <StemKey>102</StemKey>
      <StemKey>9007199254740993</StemKey>
    </TrackCoordinates>
    <TrackCoordinates><TrackingKey>2</TrackingKey><CableTractionAssist>0</CableTractionAssist></TrackCoordinates>
    <Extension extensionAction="ignore"><Vendor>x</Vendor></Extension>
  </Machine>
  <Extension/>
</HarvestedProduction>
)";

} // namespace

// Follows the views from the root downwards and compares what they return with kDocument. The walk
// must not write, because getters for absent members change the tree and the last check compares
// the whole document with its state at the start.
TEST(V40HeadWalk, RootToHeaderMachineOperatorsTrackingAndUserData)
{
    IXMLHarvestedProductionType r = rootOf(kDocument);
    // The baseline is the parsed tree saved once, not the kDocument text. Differences that merely
    // come from how the document is saved then affect both sides of the final comparison alike.
    const std::string before = xmlOf(r);

    EXPECT_EQ(r.Get_MessageType(), "HarvestedProduction");
    EXPECT_EQ(r.Get_AreaUnit(), "hectare");
    EXPECT_EQ(r.Get_DiameterUnit(), "mm");
    EXPECT_EQ(r.Get_LengthUnit(), "cm");
    EXPECT_EQ(r.Get_VolumeUnit(), "m3");
    EXPECT_EQ(r.Get_WeightUnit(), "kg");
    EXPECT_EQ(r.Get_Version(), "4.0");
    EXPECT_EQ(r.Get_VersionDate(), "2019-06-01");
    EXPECT_EQ(r.Get_CoordinateReferenceSystem(), "WGS84");

    IXMLMessageHeaderType h = r.Get_HarvestedProductionHeader();
    EXPECT_EQ(h.Get_SenderApplication(), "Control H");
    EXPECT_EQ(h.Get_CreationDate(), "2021-02-11T10:15:00+01:00");
    // An element with both text and an attribute is a view of its own: the text comes from the
    // generic Text(), the attribute from the typed getter. CountryCode, Latitude, Longitude,
    // MachineBaseModel and MachineAttachmentModel are read in the same way.
    EXPECT_EQ(h.Get_ModificationDate().Text(), "2021-03-01T08:00:00");
    EXPECT_EQ(h.Get_ModificationDate().Get_ModificationAuthor(), "Stemlyx");
    EXPECT_EQ(h.Get_ApplicationVersionCreated(), "3.1");
    EXPECT_EQ(h.Get_ApplicationVersionModified(), "3.2");
    EXPECT_EQ(h.Get_CountryCode().Text(), "752");
    EXPECT_EQ(h.Get_CountryCode().Get_CountryCodeCategory(), "ISO3166-1");
    IXMLCoordinatesType c = h.Get_CreationCoordinates();
    EXPECT_EQ(c.Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(c.Get_QualityIndicatorGNSS(), "1");
    EXPECT_EQ(c.Get_NoOfSatellitesInUseGNSS(), 9u);
    EXPECT_EQ(c.Get_AccuracyCoordinate(), 2.5);
    EXPECT_EQ(c.Get_Latitude().Text(), "57.7");
    EXPECT_EQ(c.Get_Latitude().Get_LatitudeCategory(), "WGS84");
    EXPECT_EQ(c.Get_Longitude().Text(), "14.2");
    EXPECT_EQ(c.Get_Longitude().Get_LongitudeCategory(), "WGS84");
    EXPECT_EQ(c.Get_Altitude(), 212.5);
    EXPECT_EQ(c.Get_CoordinateDate(), "2021-02-11T10:14:00");

    // A failed count has to end the test here, as the following lines take item 0 and go on
    // reading from it.
    ASSERT_EQ(r.Get_Machine().Count(), 1);
    IXMLMachineHarvestedProductionType m = r.Get_Machine().Get_Item(0);
    EXPECT_EQ(m.Get_MachineCategory(), "Harvester");
    EXPECT_EQ(m.Get_MachineKey(), "00012"); // text, leading zeros and all
    EXPECT_EQ(m.Get_MachineUserID(), "H-7");
    EXPECT_EQ(m.Get_MachineOwnerID(), "SE5560001234");
    EXPECT_EQ(m.Get_MachineApplicationVersion(), "3.1.4");
    EXPECT_EQ(m.Get_MachineBaseManufacturer(), "Maker B");
    EXPECT_EQ(m.Get_MachineBaseModel().Text(), "1270G");
    EXPECT_EQ(m.Get_MachineBaseModel().Get_BaseModelYear(), "2018");
    EXPECT_EQ(m.Get_BaseMachineManufacturerID(), "1WJ1270GXJ");
    EXPECT_EQ(m.Get_RegistrationNumber(), "ABC123");
    // This member comes from the middle level of the inheritance chain, and its element stands
    // before RegistrationNumber, which belongs to the base level. Both are found, so the reads do
    // not depend on the members of one level standing together.
    EXPECT_EQ(m.Get_MachineAttachmentManufacturer(), "Waratah");
    EXPECT_EQ(m.Get_MachineAttachmentModel().Text(), "H415");
    EXPECT_EQ(m.Get_MachineAttachmentModel().Get_AttachmentModelYear(), "2019");

    IXMLContactInformationType owner = m.Get_MachineOwner();
    EXPECT_EQ(owner.Get_BusinessName(), "Skog AB");
    EXPECT_EQ(owner.Get_BusinessID(), "556000-1234");
    IXMLAddressType a = owner.Get_Address();
    EXPECT_EQ(a.Get_Street(), "Storgatan 1"); // the first of two
    // The name has letters outside ASCII, so it is decoded explicitly as UTF-8. The literal here
    // and the one in kDocument both have to reach the program in that encoding for the two to
    // match.
    EXPECT_EQ(a.Get_City(), QString::fromUtf8("Växjö"));
    EXPECT_EQ(a.Get_Province(), "Kronoberg");
    EXPECT_EQ(a.Get_Country(), "SE");
    EXPECT_EQ(m.Get_LoggingContractor().Get_FirstName(), "Per");
    EXPECT_EQ(m.Get_LoggingContractor().Get_Email(), "per@example.se");

    IXMLOperatorDefinitionTypeList ops = m.Get_OperatorDefinition();
    ASSERT_EQ(ops.Count(), 2);
    EXPECT_EQ(ops.Get_Item(0).Get_OperatorKey(), 5u);
    EXPECT_EQ(ops.Get_Item(0).Get_OperatorUserID(), "op5");
    IXMLContactInformationType op = ops.Get_Item(0).Get_ContactInformation();
    EXPECT_EQ(op.Get_FirstName(), "Anna");
    EXPECT_EQ(op.Get_LastName(), "Berg");
    EXPECT_EQ(op.Get_Phone(), "+46 470 1");
    EXPECT_EQ(op.Get_Fax(), "+46 470 2");
    EXPECT_EQ(ops.Get_Item(1).Get_OperatorKey(), 6000000000u); // beyond 32 bits

    EXPECT_EQ(m.Get_Stem().Count(), 2);
    // The key is looked up with the generic FindChild, which keeps this test independent of the
    // members that the stem view itself offers.
    EXPECT_EQ(m.Get_Stem().Get_Item(1).FindChild("StemKey").Text(), "102");
    // The machine has no such elements. A list getter answers with an empty list and leaves the
    // tree alone, unlike a getter for a single child or value, which creates what is absent. The
    // final comparison would notice if these three calls added something.
    EXPECT_EQ(m.Get_SpeciesGroupDefinition().Count(), 0);
    EXPECT_EQ(m.Get_ProductDefinition().Count(), 0);
    EXPECT_EQ(m.Get_ObjectDefinition().Count(), 0);

    IXMLTrackCoordinatesWithStemKeyTypeList track = m.Get_TrackCoordinates();
    ASSERT_EQ(track.Count(), 2);
    IXMLTrackCoordinatesWithStemKeyType p = track.Get_Item(0);
    EXPECT_EQ(p.Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(p.Get_QualityIndicatorGNSS(), "4");
    EXPECT_EQ(p.Get_NoOfSatellitesInUseGNSS(), 12u);
    // 0.8 has no exact binary form, so this exact comparison holds only if the text is converted
    // to the same nearest double that the compiler chose for the literal.
    EXPECT_EQ(p.Get_AccuracyCoordinate(), 0.8);
    EXPECT_EQ(p.Get_Latitude().Text(), "57.72");
    EXPECT_EQ(p.Get_Latitude().Get_LatitudeCategory(), "WGS84");
    EXPECT_EQ(p.Get_Longitude().Text(), "14.22");
    EXPECT_EQ(p.Get_Altitude(), 210.0);
    EXPECT_EQ(p.Get_CoordinateDate(), "2021-02-11T11:00:00");
    EXPECT_EQ(p.Get_Extension().FindChild("Vendor").Text(), "x");
    EXPECT_EQ(p.Get_TrackingKey(), 1u);
    EXPECT_EQ(p.Get_ObjectKey(), 3u);
    // 8589934592 is 2 to the power 33; cut down to 32 bits it would read as 0.
    EXPECT_EQ(p.Get_SubObjectKey(), 8589934592u);
    EXPECT_TRUE(p.Get_CableTractionAssist());
    IXMLKeyTypeList stems = p.Get_StemKey();
    ASSERT_EQ(stems.Count(), 3);
    EXPECT_EQ(stems.Get_Item(0), 101u);
    EXPECT_EQ(stems.Get_Item(1), 102u);
    // 9007199254740993 is 2 to the power 53 plus 1, the first whole number a double cannot hold.
    // Had the key passed through a double, it would come back as 9007199254740992.
    EXPECT_EQ(stems.Get_Item(2), 9007199254740993u);
    EXPECT_EQ(track.Get_Item(1).Get_TrackingKey(), 2u);
    // This point writes the value as "0" and the first one as "true"; both spellings have to be
    // understood.
    EXPECT_FALSE(track.Get_Item(1).Get_CableTractionAssist());
    EXPECT_EQ(track.Get_Item(1).Get_StemKey().Count(), 0);

    // UserDefinedData is itself the collection, so Count and Get_Item are called on it directly,
    // with no list getter in between. The group and the table below work in the same way.
    IXMLUserDefinedDataHarvestedProductionType data = m.Get_UserDefinedData();
    ASSERT_EQ(data.Count(), 1);
    IXMLDataTableGroupHarvestedProductionType g = data.Get_Item(0);
    EXPECT_EQ(g.Get_TableGroupID(), "G1");
    EXPECT_EQ(g.Get_TableGroupName(), "Fuel");
    // 4294967297 is 2 to the power 32 plus 1, so a key cut down to 32 bits would read as 1.
    EXPECT_EQ(g.Get_ObjectKey(), 4294967297u);
    // The group has three child elements, but its ObjectKey is not a DataTable and is not counted.
    ASSERT_EQ(g.Count(), 2);
    IXMLDataTableType t = g.Get_Item(0);
    EXPECT_EQ(t.Get_TableID(), "T1");
    EXPECT_EQ(t.Get_TableName(), "Piles");
    ASSERT_EQ(t.Count(), 1);
    IXMLRowType row = t.Get_Item(0);
    EXPECT_EQ(row.Get_RowID(), "R1");
    EXPECT_EQ(row.Get_RowOrder(), 2u);
    EXPECT_EQ(row.Get_OperatorKey(), 5u);
    EXPECT_EQ(row.Get_ModificationDate().Text(), "2021-02-11");
    EXPECT_EQ(row.Get_ModificationDate().Get_ModificationAuthor(), "op5");
    EXPECT_EQ(row.Get_Coordinates().Get_Latitude().Text(), "57.71");
    IXMLColumnDataTypeList cells = row.Get_ColumnData();
    ASSERT_EQ(cells.Count(), 2); // neither ModificationDate nor Coordinates
    EXPECT_EQ(cells.Get_Item(1).Get_ColumnID(), "C2");
    EXPECT_EQ(cells.Get_Item(1).Get_ColumnName(), "Kind");
    EXPECT_EQ(cells.Get_Item(1).Get_ColumnOrder(), 2u);
    EXPECT_EQ(cells.Get_Item(1).Get_CellID(), "X2");
    EXPECT_EQ(cells.Get_Item(1).Text(), "Tops");
    EXPECT_EQ(cells.Get_Item(0).Text(), "12.5");
    EXPECT_EQ(g.Get_Item(1).Get_TableName(), "Empty");
    EXPECT_EQ(g.Get_Item(1).Count(), 0);

    EXPECT_EQ(m.Get_Extension().Get_ExtensionAction(), "ignore");
    EXPECT_EQ(m.Get_Extension().FindChild("Vendor").Text(), "x");
    // The root's own Extension is empty, whereas the machine's holds a Vendor element. Reading no
    // children here shows that the getter looks among the direct children of its own element and
    // does not pick up the nested one.
    EXPECT_FALSE(r.Get_Extension().HasChildNodes());

    // Every member read was there: the walk created nothing.
    EXPECT_EQ(xmlOf(r), before);
}

// ---- root, header, positions --------------------------------------------------------------

TEST(V40HeadRoot, AbsentMembersAppearWhereTheReadsPutThem)
{
    // No coordinateReferenceSystem and no header.
    IXMLHarvestedProductionType r = rootWith("<Machine/><Extension/><Machine/>", " version=\"4.0\"");
    EXPECT_EQ(r.Get_Machine().Count(), 2); // the Extension between is no item
    // Reading an absent text attribute returns an empty string and also creates the attribute, as
    // the next two checks show. A read is thus a change to the document, and the order of reads in
    // this test decides what the later checks find.
    EXPECT_EQ(r.Get_CoordinateReferenceSystem(), "");
    EXPECT_TRUE(r.HasAttribute("coordinateReferenceSystem"));
    EXPECT_NE(xmlOf(r).find("coordinateReferenceSystem=\"\""), std::string::npos);

    // The getter creates the absent header and appends it behind the last child. It does not move
    // it to the front, where kDocument has it.
    IXMLMessageHeaderType h = r.Get_HarvestedProductionHeader();
    EXPECT_EQ(childNames(r), (std::vector<std::string>{"Machine", "Extension", "Machine", "HarvestedProductionHeader"}));
    EXPECT_EQ(h.Get_SenderApplication(), "");
    EXPECT_EQ(h.Get_CreationDate(), "");
    EXPECT_EQ(h.Get_ApplicationVersionModified(), "");
    // Just the members that were read exist now, in the order of the reads:
    // ApplicationVersionCreated was not asked for and is missing. This check has to come before
    // the CountryCode and ModificationDate calls below, since those append further children to the
    // same header.
    EXPECT_EQ(childNames(h), (std::vector<std::string>{"SenderApplication", "CreationDate", "ApplicationVersionModified"}));
    EXPECT_EQ(h.Get_CountryCode().Text(), "");
    EXPECT_EQ(h.Get_CountryCode().Get_CountryCodeCategory(), "");
    // A simple-content element takes its value through the generic text.
    h.Get_ModificationDate().SetText("2021-03-01T08:00:00");
    h.Get_ModificationDate().Set_ModificationAuthor("Stemlyx");
    EXPECT_NE(xmlOf(r).find("<ModificationDate modificationAuthor=\"Stemlyx\">2021-03-01T08:00:00</ModificationDate>"),
              std::string::npos);
}

TEST(V40HeadRoot, CoordinatesReadTheirOwnElement)
{
    // The coordinates carry two deliberate oddities: a satellite count that is present but empty,
    // and a latitudeCategory attribute on the wrong element. The value "no" must not turn up when
    // the category of Latitude is read.
    IXMLHarvestedProductionType r = rootWith("<HarvestedProductionHeader><CreationCoordinates "
                                             "noOfSatellitesInUseGNSS=\"\" latitudeCategory=\"no\">"
                                             "<Latitude latitudeCategory=\"WGS84\">57.7</Latitude>"
                                             "<Extension><ExtensionContent>e</ExtensionContent></Extension>"
                                             "</CreationCoordinates></HarvestedProductionHeader>");
    IXMLCoordinatesType c = r.Get_HarvestedProductionHeader().Get_CreationCoordinates();
    EXPECT_EQ(c.Get_Latitude().Get_LatitudeCategory(), "WGS84");
    EXPECT_EQ(c.Get_Latitude().Text(), "57.7");
    // An empty attribute is not the same as an absent one. The empty text counts as Null and
    // cannot be converted, so the getter throws, while the absent accuracyCoordinate below reads
    // as 0. The message names Int64 although the type table calls this member Cardinal.
    EXPECT_EQ(errorOf([&] { c.Get_NoOfSatellitesInUseGNSS(); }),
              "Could not convert variant of type (Null) into type (Int64)");
    EXPECT_EQ(c.Get_AccuracyCoordinate(), 0.0);
    EXPECT_EQ(c.Get_Altitude(), 0.0);
    // Reading the absent Altitude has appended the element, here behind the Extension that was
    // last before.
    EXPECT_EQ(c.ChildNodes().Last().NodeName(), "Altitude");

    IXMLExtensionType e = c.Get_Extension();
    EXPECT_EQ(e.FindChild("ExtensionContent").Text(), "e");
    // The snapshot is taken after the reads that created members and before the read of
    // extensionAction, which creates another. In between stands just the FindChild call, so the
    // comparison proves that a failed generic lookup returns a null node and adds nothing.
    const std::string before = xmlOf(r);
    EXPECT_TRUE(e.FindChild("Missing").IsNull());
    EXPECT_EQ(xmlOf(r), before);
    EXPECT_EQ(e.Get_ExtensionAction(), "");
    EXPECT_TRUE(e.HasAttribute("extensionAction"));
    // Extension holds an element rather than a single text node, so the generic text access throws
    // instead of returning an empty string.
    EXPECT_EQ(errorOf([&] { e.Text(); }), "Element \"Extension\" does not contain a single text node");

    // Written values land in the coordinates' own element.
    c.Set_Altitude(212.5);
    c.Set_ReceiverPosition("Crane tip");
    // There is no Longitude in the source. The getter creates it and returns a view of the new
    // element, so the text and, on the next line, the attribute are written into the tree.
    c.Get_Longitude().SetText("14.2");
    c.Get_Longitude().Set_LongitudeCategory("WGS84");
    // Saves and parses again, so the checks below see what was really written to the document and
    // not some state held by the views in use.
    IXMLHarvestedProductionType back = rootOf(xmlOf(r));
    IXMLCoordinatesType b = back.Get_HarvestedProductionHeader().Get_CreationCoordinates();
    EXPECT_EQ(b.Get_Altitude(), 212.5);
    EXPECT_EQ(b.Get_ReceiverPosition(), "Crane tip");
    EXPECT_EQ(b.Get_Longitude().Text(), "14.2");
    EXPECT_EQ(b.Get_Longitude().Get_LongitudeCategory(), "WGS84");
}

// ---- machine -------------------------------------------------------------------------------

TEST(V40HeadMachine, MachineListsAndCreatedMembers)
{
    // The Extension between the stems and the empty OperatorKey are there on purpose: the first
    // tests that a list picks its items by name, the second how a present but empty number
    // behaves.
    IXMLHarvestedProductionType r = rootWith("<Machine><MachineKey>1</MachineKey>"
                                             "<OperatorDefinition><OperatorKey/></OperatorDefinition>"
                                             "<Stem><StemKey>1</StemKey></Stem><Extension/>"
                                             "<Stem><StemKey>2</StemKey></Stem><Stem><StemKey>3</StemKey></Stem>"
                                             "</Machine><Machine><MachineKey>2</MachineKey></Machine>");
    ASSERT_EQ(r.Get_Machine().Count(), 2);
    EXPECT_EQ(r.Get_Machine().Get_Item(1).Get_MachineKey(), "2");
    IXMLMachineHarvestedProductionType m = r.Get_Machine().Get_Item(0);

    // Stems interleaved with other elements: only the stems, in order.
    IXMLStemHarvestedProductionTypeList stems = m.Get_Stem();
    ASSERT_EQ(stems.Count(), 3);
    stems.Delete(0);
    // The same list object is asked again after the deletion and already reports the new count.
    // The remaining items move up, so index 0 now gives the stem whose key is 2.
    ASSERT_EQ(stems.Count(), 2);
    EXPECT_EQ(stems.Get_Item(0).FindChild("StemKey").Text(), "2");
    // Delete took out the first Stem element itself and left its neighbours in place: the
    // Extension that stood between the stems now comes before both remaining ones.
    EXPECT_EQ(childNames(m), (std::vector<std::string>{"MachineKey", "OperatorDefinition", "Extension", "Stem", "Stem"}));

    // An empty key fails; an absent contact is appended on the first read.
    IXMLOperatorDefinitionType op = m.Get_OperatorDefinition().Get_Item(0);
    EXPECT_EQ(errorOf([&] { op.Get_OperatorKey(); }), "Could not convert variant of type (Null) into type (UInt64)");
    EXPECT_EQ(op.Get_ContactInformation().Get_FirstName(), "");
    EXPECT_EQ(childNames(op), (std::vector<std::string>{"OperatorKey", "ContactInformation"}));
    // The value is written into the OperatorKey that was empty and failed to convert above, and
    // afterwards it reads normally. It is the largest unsigned 64-bit number; a signed conversion
    // on the way would turn it into -1.
    op.Set_OperatorKey(18446744073709551615u);
    EXPECT_EQ(op.Get_OperatorKey(), 18446744073709551615u);

    // An absent base model: appended after the stems, its year empty.
    EXPECT_EQ(m.Get_MachineBaseModel().Get_BaseModelYear(), "");
    EXPECT_EQ(m.ChildNodes().Last().NodeName(), "MachineBaseModel");
    // An added operator goes after the last child, not next to the others.
    IXMLOperatorDefinitionType added = m.Get_OperatorDefinition().Add();
    // Views compare equal when they stand for the same node, so this shows that Add returned the
    // very element it appended and not a detached one.
    EXPECT_EQ(m.ChildNodes().Last(), added);
    EXPECT_EQ(m.Get_OperatorDefinition().Get_Item(m.Get_OperatorDefinition().Count() - 1), added);

    // Writes of the machine and its attachment.
    m.Set_MachineKey("00099");
    m.Set_MachineAttachmentManufacturer("Waratah");
    m.Get_MachineAttachmentModel().Set_AttachmentModelYear("2019");
    // Neither MachineOwner nor Address exists yet. Each getter in the chain creates its element
    // and hands on a view of it, so one statement builds both levels and then the Street.
    m.Get_MachineOwner().Get_Address().Set_Street("Storgatan 1");
    // The re-parsed root is a temporary that is gone after this statement. The machine view has to
    // keep working on its own from here on.
    IXMLMachineHarvestedProductionType back = rootOf(xmlOf(r)).Get_Machine().Get_Item(0);
    EXPECT_EQ(back.Get_MachineKey(), "00099");
    EXPECT_EQ(back.Get_MachineAttachmentManufacturer(), "Waratah");
    EXPECT_EQ(back.Get_MachineAttachmentModel().Get_AttachmentModelYear(), "2019");
    EXPECT_EQ(back.Get_MachineOwner().Get_Address().Get_Street(), "Storgatan 1");
    // Reads an absent contact, its absent address and an absent street in one go. The result is an
    // empty string rather than an error, and the elements are created in the re-parsed document,
    // not in r.
    EXPECT_EQ(back.Get_LoggingContractor().Get_Address().Get_Street(), "");
}

// ---- user-defined data ------------------------------------------------------------------------

TEST(V40HeadUserData, GroupsTablesRowsAndCells)
{
    // The DataTable stands in front of the ObjectKey, so the child order checked below can tell an
    // append behind the last child from an insertion behind the last table.
    IXMLHarvestedProductionType r = rootWith("<Machine><UserDefinedData><DataTableGroup>"
                                             "<DataTable/><ObjectKey>18446744073709551615</ObjectKey>"
                                             "</DataTableGroup></UserDefinedData></Machine>");
    IXMLDataTableGroupHarvestedProductionType g = r.Get_Machine().Get_Item(0).Get_UserDefinedData().Get_Item(0);
    EXPECT_EQ(g.Get_ObjectKey(), 18446744073709551615u);
    // The ObjectKey is a child of the group but not an item, since its name is not the
    // collection's tag.
    EXPECT_EQ(g.Count(), 1);
    // Added after the ObjectKey, which is the group's last child.
    IXMLDataTableType t = g.Add();
    EXPECT_EQ(childNames(g), (std::vector<std::string>{"DataTable", "ObjectKey", "DataTable"}));
    EXPECT_EQ(g.Get_Item(1), t);
    // A write adds the attribute.
    EXPECT_FALSE(g.HasAttribute("tableGroupID"));
    g.Set_TableGroupID("G7");
    g.Set_TableGroupName("Fuel");
    // Reads through the untyped attribute access, so the check does not rest on the typed getter
    // that belongs to the setter used above.
    EXPECT_EQ(s(g.GetAttribute("tableGroupID").toString()), "G7");

    t.Set_TableID("T1");
    t.Set_TableName("Piles");
    IXMLRowType row = t.Add();
    row.Set_RowID("R1");
    // 4294967295 is the largest unsigned 32-bit value, the top of the range tested for Cardinal.
    // The OperatorKey on the next line is one higher, 4294967296, and would become 0 if it were
    // stored in 32 bits.
    row.Set_RowOrder(4294967295u);
    row.Set_OperatorKey(4294967296u);
    row.Get_ModificationDate().SetText("2021-02-11");
    row.Get_Coordinates().Set_Altitude(10);
    // The row has no cells yet, and an empty list can still add one. The new ColumnData goes
    // behind the children created so far, that is after Coordinates.
    IXMLColumnDataType cell = row.Get_ColumnData().Add();
    cell.Set_ColumnID("C1");
    cell.Set_ColumnName("Volume");
    cell.Set_ColumnOrder(3);
    cell.Set_CellID("X1");
    cell.SetText("12.5");
    // Inserts before the cell C1, which thereby moves from index 0 to 1. The element goes to the
    // very front of the row, ahead of OperatorKey, and not directly in front of the existing cell;
    // the child order at the end of the test depends on this.
    row.Get_ColumnData().Insert(0).Set_ColumnID("C0");

    IXMLDataTableGroupHarvestedProductionType back =
        rootOf(xmlOf(r)).Get_Machine().Get_Item(0).Get_UserDefinedData().Get_Item(0);
    EXPECT_EQ(back.Get_TableGroupID(), "G7");
    EXPECT_EQ(back.Get_TableGroupName(), "Fuel");
    // Table 0 is the empty one from the source text, so the table added by the test, with its one
    // row, is at index 1.
    IXMLRowType b = back.Get_Item(1).Get_Item(0);
    EXPECT_EQ(back.Get_Item(1).Get_TableName(), "Piles");
    EXPECT_EQ(b.Get_RowID(), "R1");
    EXPECT_EQ(b.Get_RowOrder(), 4294967295u);
    EXPECT_EQ(b.Get_OperatorKey(), 4294967296u);
    EXPECT_EQ(b.Get_ModificationDate().Text(), "2021-02-11");
    EXPECT_EQ(b.Get_Coordinates().Get_Altitude(), 10.0);
    ASSERT_EQ(b.Get_ColumnData().Count(), 2);
    EXPECT_EQ(b.Get_ColumnData().Get_Item(0).Get_ColumnID(), "C0");
    IXMLColumnDataType c = b.Get_ColumnData().Get_Item(1);
    EXPECT_EQ(c.Get_ColumnName(), "Volume");
    EXPECT_EQ(c.Get_ColumnOrder(), 3u);
    EXPECT_EQ(c.Get_CellID(), "X1");
    EXPECT_EQ(c.Text(), "12.5");
    // RowID and RowOrder are attributes and do not show up. The other children follow the order of
    // the writes, except for the leading ColumnData, which was inserted last.
    EXPECT_EQ(childNames(b), (std::vector<std::string>{"ColumnData", "OperatorKey", "ModificationDate", "Coordinates",
                                                       "ColumnData"}));
}

// ---- tracking -----------------------------------------------------------------------------------

TEST(V40HeadTracking, PointsAreCoordinatesWithKeys)
{
    // The attribute says true and the element of the same name says false, so a getter that looked
    // in the wrong place would return the wrong answer. The foreign element between the two keys
    // likewise has to be passed over.
    IXMLHarvestedProductionType r = rootWith("<Machine><TrackCoordinates CableTractionAssist=\"true\">"
                                             "<StemKey>1</StemKey><Other>9</Other><StemKey>2</StemKey>"
                                             "<CableTractionAssist>false</CableTractionAssist>"
                                             "</TrackCoordinates><TrackCoordinates/></Machine>");
    IXMLTrackCoordinatesWithStemKeyTypeList track = r.Get_Machine().Get_Item(0).Get_TrackCoordinates();
    IXMLTrackCoordinatesWithStemKeyType p = track.Get_Item(0);
    // The element, not the attribute of that name.
    EXPECT_FALSE(p.Get_CableTractionAssist());
    EXPECT_EQ(p.Get_StemKey().Count(), 2); // <Other> does not count
    // Index 1 counts StemKey elements and not children: the second child is Other with 9, the
    // second key is 2.
    EXPECT_EQ(p.Get_StemKey().Get_Item(1), 2u);
    EXPECT_EQ(track.Get_Item(1).Get_StemKey().Count(), 0);

    // Keys keep the full unsigned 64-bit range.
    IXMLTrackCoordinatesWithStemKeyType q = track.Add();
    // The three keys probe different losses: 4294967296 would become 0 in 32 bits,
    // 18446744073709551615 would turn negative as a signed number, and 9007199254740993 would be
    // rounded by a double.
    q.Set_TrackingKey(4294967296u);
    q.Set_ObjectKey(18446744073709551615u);
    q.Set_SubObjectKey(9007199254740993u);
    q.Set_CableTractionAssist(true);
    // A list of plain values takes the number itself in Add and Insert, whereas the lists of views
    // return a new element to be filled in. After both calls the order is 7, then the large key.
    q.Get_StemKey().Add(18446744073709551615u);
    q.Get_StemKey().Insert(0, 7);
    q.Get_Latitude().SetText("57.72");
    q.Set_NoOfSatellitesInUseGNSS(12);
    // Indexes 0 and 1 are the two points of the source text; the point added by the test is the
    // third.
    IXMLTrackCoordinatesWithStemKeyType b = rootOf(xmlOf(r)).Get_Machine().Get_Item(0).Get_TrackCoordinates().Get_Item(2);
    EXPECT_EQ(b.Get_TrackingKey(), 4294967296u);
    EXPECT_EQ(b.Get_ObjectKey(), 18446744073709551615u);
    EXPECT_EQ(b.Get_SubObjectKey(), 9007199254740993u);
    EXPECT_TRUE(b.Get_CableTractionAssist());
    ASSERT_EQ(b.Get_StemKey().Count(), 2);
    EXPECT_EQ(b.Get_StemKey().Get_Item(0), 7u);
    EXPECT_EQ(b.Get_StemKey().Get_Item(1), 18446744073709551615u);
    EXPECT_EQ(b.Get_Latitude().Text(), "57.72");
    EXPECT_EQ(b.Get_NoOfSatellitesInUseGNSS(), 12u);
    // The inserted key 7 stands at the very front of the point, while the added one follows the
    // members written before it. Latitude comes last because it was created last, and the
    // satellite count is missing from the list because it is an attribute.
    EXPECT_EQ(childNames(b), (std::vector<std::string>{"StemKey", "TrackingKey", "ObjectKey", "SubObjectKey",
                                                       "CableTractionAssist", "StemKey", "Latitude"}));
}
