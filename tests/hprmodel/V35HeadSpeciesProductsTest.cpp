// Schema 3.5 views of the shared small types, species-group and product
// definitions, root, header, machine and tracking; the loader; and the
// document operations the merge writer works with.
#include "hprmodel/v35/HarvestedProduction_V3p5.h"
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace stemlyx::hpr::v35;
using stemlyx::ERunError;
using stemlyx::xml::DocPtr;
using stemlyx::xml::Document;
using stemlyx::xml::TypeInfo;

namespace {

// Namespace of the test documents, spliced into fixtures at run time. Some fixtures below are
// single literals and spell the same URI out, so a change here has to be repeated there. The tests
// on created elements compare NamespaceURI() with this value.
const std::string kNs = "urn:silvanor:stanford2010";

// Wraps the document element in the view named by the template argument, with no step that binds
// the document as a whole. That suits fixtures whose root is a fragment such as Address or
// ProductMatrixes. The DocPtr is a temporary that is gone when the function returns, so the
// callers depend on the view itself keeping the document alive.
template <class View> View Bind(const std::string& xml)
{
    return View(Document::LoadFromString(xml)->DocumentElement());
}

// Takes the route of real documents, through BindHarvestedProduction, where Bind only constructs a
// view. Binding is also what gives a document this schema's rule that an insert at -1 appends, as
// EachLoadIsItsOwnDocumentWithTheRulesOfThisSchema shows, so tests that insert at -1 start from
// here, from Machine or from the loader.
IXMLHarvestedProductionType RootOf(const std::string& xml)
{
    return BindHarvestedProduction(Document::LoadFromString(xml));
}

// A document holding one machine whose content is body.
IXMLMachineHarvestedProductionType Machine(const std::string& body)
{
    // The body is pasted in as raw XML, so it has to be well formed and may hold several sibling
    // elements. They inherit the default namespace of the root, which is what lets the views find
    // them. The machine view is returned alone, although the root view and the list it came
    // through are temporaries.
    return RootOf("<HarvestedProduction xmlns=\"" + kNs + "\" version=\"3.5\"><Machine>" + body +
                  "</Machine></HarvestedProduction>")
        .Get_Machine()
        .Get_Item(0);
}

// Serialises the whole owning document, not just the subtree of n. Comparing the text before and
// after a series of reads therefore reveals an element or attribute added anywhere in the
// document, not only below the node passed in.
std::string XmlOf(const IXMLNode& n)
{
    // The result can also be fed back to RootOf, which is how several tests check that an element
    // created in memory survives a save and a new parse.
    return n.OwnerDocument()->SaveToString();
}

// Turns the outcome of a call into a string, so that one EXPECT_EQ covers both whether it failed
// and with what message. Callers that know only the start of a message test rfind(prefix, 0) == 0,
// which is true just when the message begins with that prefix.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        // Only ERunError is turned into text. Another exception type passes through to the test
        // framework and fails the test, so an unexpected kind of failure can't be mistaken for the
        // expected message.
        f();
    } catch (const ERunError& e) {
        return e.what();
    }
    // A fixed marker instead of an empty string, so that a call that wrongly succeeds shows up
    // readably in the failure output, and so that tests can demand success by comparing with it.
    return "(no error)";
}

// QString::toStdString yields UTF-8, which is why expected non-ASCII texts in this file are
// written as UTF-8 byte escapes such as \xC3\xA5.
std::string S(const QString& q)
{
    return q.toStdString();
}

// Lists the child nodes in document order with their node names, and that order is what most
// callers assert. Nodes that aren't elements appear too: a comment as "#comment" and, on the
// document node, the declaration as "xml". Names are qualified, so a prefixed child would read
// "s:Longitude".
std::vector<std::string> ChildNames(const IXMLNode& n)
{
    std::vector<std::string> names;
    // ChildNodes() is fetched again on each pass instead of being kept, so the loop reads the
    // node's current children. It only looks at them and creates none.
    for (int i = 0; i < n.ChildNodes().Count(); ++i)
        names.push_back(S(n.ChildNodes()[i].NodeName()));
    return names;
}

// Text of the first child element of that name; "<absent>" when none.
std::string ChildText(const IXMLNode& parent, const char* child)
{
    // FindChild looks without creating, unlike the Get_ accessors, which add an absent member. A
    // check made through this helper therefore leaves the document as it was and can tell an
    // absent element from one that is present but empty, which gives "".
    IXMLNode n = parent.FindChild(child);
    return n ? S(n.Text()) : "<absent>";
}

// ---- the tables ------------------------------------------------------------

struct Row {
    // The four strings mirror one member entry of the registry: the kind (ATTR, ELEM, CHILD, LIST
    // or VLIST), the getter's name, the name in the XML and the value or view type. Type names
    // stand here without the IXML prefix, as the registry's member entries hold them.
    std::string kind, getter, xml, type;
    // The defaulted comparison goes field by field and is what lets ExpectArea compare two whole
    // vectors of rows with a single EXPECT_EQ.
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as Row. Without it a mismatch between two row vectors would be printed as raw bytes
// instead of readable member entries.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.kind << " " << r.getter << " \"" << r.xml << "\" " << r.type;
}

// Expected description of one registered view. ExpectArea compares it field by field with the
// TypeInfo at the same place in the registry.
struct Type {
    // For a NODE, base names the parent view and item and tag stay empty. For a COLL, base is the
    // fixed word CollectionOf, item names the view of one entry and tag is the XML element name
    // the collection gathers.
    std::string kind, name, base, item, tag;
    // Only the members the view adds itself, in registry order. Inherited members aren't repeated,
    // since the base field already leads to them.
    std::vector<Row> rows;
};

// Builds the expectation for a plain view. The name is given without its IXML prefix, which is
// added here, while the base has to be passed in full: Node("GradeType", "IXMLNode") becomes
// IXMLGradeType derived from IXMLNode.
Type Node(std::string name, std::string base, std::vector<Row> rows = {})
{
    return {"NODE", "IXML" + name, base, "", "", std::move(rows)};
}

// Builds the expectation for a view that is itself a list. Here both name and item get the IXML
// prefix: Coll("TrackingType", "TrackCoordinatesType", "TrackCoordinates") expects
// IXMLTrackingType with items of IXMLTrackCoordinatesType under the tag TrackCoordinates. Rows are
// given only when the collection has members of its own, such as attributes.
Type Coll(std::string name, std::string item, std::string tag, std::vector<Row> rows = {})
{
    return {"COLL", "IXML" + name, "CollectionOf", "IXML" + item, tag, std::move(rows)};
}

// Getter name from the XML name: Get_ and the name with its first letter
// upper-cased.
std::string GetterOf(std::string xml)
{
    // Only the first letter changes: "a1" gives Get_A1 and "dBHClassLowerLimit" gives
    // Get_DBHClassLowerLimit. The cast to unsigned char is needed because toupper is undefined for
    // negative char values other than EOF.
    xml[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(xml[0])));
    return "Get_" + xml;
}

// A single value held in an XML attribute. The getter name is derived from the XML name, so a
// table states each name once, and the second argument is the value kind: Text, Cardinal, Integer
// or Boolean.
Row Attr(const char* xml, const char* type) { return {"ATTR", GetterOf(xml), xml, type}; }
// A single value held as the text of a child element. It has the same value kinds as an attribute
// but its own kind word, because reading it when absent adds an element and not an attribute.
Row Elem(const char* xml, const char* type) { return {"ELEM", GetterOf(xml), xml, type}; }
// One child element seen through a view of its own. The type is that view's name without IXML.
Row Child(const char* xml, const char* type) { return {"CHILD", GetterOf(xml), xml, type}; }
// Repeated child elements, each seen through the view named by the type. The elements stand
// directly under the owner among its other children, with no wrapping element, which is why insert
// positions count those other children too.
Row List(const char* xml, const char* type) { return {"LIST", GetterOf(xml), xml, type}; }
// Repeated child elements that hold bare numbers. The type names the value list, for example
// PositiveIntegerList, because the items have no view of their own.
Row Values(const char* xml, const char* type) { return {"VLIST", GetterOf(xml), xml, type}; }
// Shorthand for the attribute that recurs on many of the definition views. In some tables it is
// the first row and in others it follows another attribute; the place matters because rows are
// compared in order.
Row Restricted() { return Attr("modificationRestricted", "Boolean"); }

// Expected small views that the other areas refer to.
// EveryAreaMatchesItsTablesTypeByTypeAndRowByRow also requires the first entry here to be the very
// first type in the registry.
const std::vector<Type>& SharedTypes()
{
    // The order of types is part of the expectation. Slice uses the first and last entry to cut
    // the registry, and ExpectArea then compares entry by entry, so a new type has to be added at
    // the position where the registry lists it. The table is built once, on first use.
    static const std::vector<Type> t{
        Node("ModificationDateType", "IXMLNode", {Attr("modificationAuthor", "Text")}),
        Node("CoordinatesType", "IXMLNode",
             {Attr("receiverPosition", "Text"), Attr("coordinateReferenceSystem", "Text"),
              Child("Latitude", "LatitudeType"), Child("Longitude", "LongitudeType"), Elem("Altitude", "Text"),
              Elem("CoordinateDate", "Text"), Child("Extension", "ExtensionType")}),
        Node("LatitudeType", "IXMLNode", {Attr("latitudeCategory", "Text")}),
        Node("LongitudeType", "IXMLNode", {Attr("longitudeCategory", "Text")}),
        Node("ExtensionType", "IXMLNode", {Attr("extensionAction", "Text")}),
        Node("UserIDType", "IXMLNode", {Attr("agency", "Text")}),
        Node("ContactInformationType", "IXMLNode",
             {Elem("FirstName", "Text"), Elem("LastName", "Text"), Child("Address", "AddressType"),
              Elem("Phone", "Text"), Elem("Fax", "Text"), Elem("Email", "Text"), Elem("BusinessName", "Text"),
              Elem("BusinessID", "Text")}),
        Node("AddressType", "IXMLNode",
             {Elem("Street", "Text"), Elem("City", "Text"), Elem("Province", "Text"), Elem("Country", "Text")}),
    };
    return t;
}

// Expected views of a species group with its grades, bark models, sound-knot function and butt-end
// extrapolation. The definition comes in three steps, common, with details, and with details and
// key; each step lists only what it adds and names the step before it as its base.
const std::vector<Type>& SpeciesTypes()
{
    // XML names are entered letter for letter, since the views look them up exactly. Three
    // spellings are easy to break: dBHClassLowerLimit starts in lower case, a1 to b3 are lower
    // case, and ButtEndProfileExtrapolationFunctionCategory is an attribute that starts with a
    // capital.
    static const std::vector<Type> t{
        Node("CommonSpeciesGroupDefinitionType", "IXMLNode",
             {Child("SpeciesGroupModificationDate", "ModificationDateType"),
              Child("SpeciesGroupUserID", "UserIDType"), Elem("SpeciesGroupName", "Text"),
              Child("SpeciesGroupInfo", "InfoType"), Child("SpeciesGroupVersion", "VersionType"),
              List("StemTypeDefinition", "StemTypeDefinitionType"),
              Child("LoggingOrganisation", "LoggingOrganisationType"), Child("Extension", "ExtensionType"),
              Elem("SpeciesGroupPresentationOrder", "Cardinal")}),
        Node("InfoType", "IXMLNode", {Restricted()}),
        Node("VersionType", "IXMLNode", {Restricted()}),
        Node("StemTypeDefinitionType", "IXMLNode", {Elem("StemTypeCode", "Text"), Elem("StemTypeName", "Text")}),
        Node("LoggingOrganisationType", "IXMLNode",
             {Child("ContactInformation", "ContactInformationType"), Elem("District", "Text"),
              Elem("Team", "Text")}),
        Node("SpeciesGroupDefinitionWithDetailsType", "IXMLCommonSpeciesGroupDefinitionType",
             {Child("DBHHeight", "DBHHeightType"), Child("Grades", "GradesType"),
              Child("BarkFunction", "BarkFunctionType"), Child("SoundKnotFunction", "SoundKnotFunctionType"),
              Child("ButtEndProfileExtrapolation", "ButtEndProfileExtrapolationType"),
              Child("EstonianVolumeParameters", "EstonianVolumeParametersType"), List("StemCode", "StemCodeType")}),
        Node("DBHHeightType", "IXMLNode", {Restricted()}),
        Node("GradesType", "IXMLNode",
             {Restricted(), Elem("StartGrade", "Cardinal"), Elem("MTHStartGrade", "Cardinal"),
              List("Grade", "GradeType")}),
        Node("GradeType", "IXMLNode", {Elem("GradeNumber", "Cardinal"), Elem("GradeName", "Text")}),
        Node("BarkFunctionType", "IXMLNode",
             {Attr("barkFunctionCategory", "Text"), Restricted(), Child("SwedishZacco", "SwedishZaccoType"),
              Child("German", "GermanType"), Child("GermanDistanceBased", "GermanDistanceType"),
              Child("Silvanor2004ScotsPine", "Silvanor2004ScotsPineType"),
              Child("LogisticTypeBarkModel", "LogisticTypeBarkModelType")}),
        Node("SwedishZaccoType", "IXMLNode", {Elem("ConstantA", "Text"), Elem("FactorB", "Text")}),
        Coll("GermanType", "BarkDeductionType", "BarkDeduction"),
        Node("BarkDeductionType", "IXMLNode", {Attr("lowerDiameterLimit", "Cardinal")}),
        Node("GermanDistanceType", "IXMLNode",
             {List("BarkDeduction", "BarkDeductionDistanceType"),
              Values("DistanceClassLowerLimit", "NonNegativeIntegerList"),
              Values("DBHClassLowerLimit", "NonNegativeIntegerList")}),
        Node("BarkDeductionDistanceType", "IXMLNode",
             {Attr("distanceClassLowerLimit", "Cardinal"), Attr("dBHClassLowerLimit", "Cardinal")}),
        Node("Silvanor2004ScotsPineType", "IXMLNode", {Elem("Latitude", "Text")}),
        Node("LogisticTypeBarkModelType", "IXMLNode",
             {Elem("a1", "Text"), Elem("a2", "Text"), Elem("a3", "Text"), Elem("b1", "Text"), Elem("b2", "Text"),
              Elem("b3", "Text")}),
        Node("SoundKnotFunctionType", "IXMLNode",
             {Restricted(), Elem("ConstantA", "Text"), Elem("FactorB", "Text"), Elem("FactorC", "Text"),
              Elem("ToleranceD", "Text"), Elem("SoundKnotFunctionGrade", "Cardinal"),
              Values("GradeIncluded", "PositiveIntegerList")}),
        Node("ButtEndProfileExtrapolationType", "IXMLNode",
             {Attr("buttEndProfileExtrapolationMethod", "Text"), Restricted(), Elem("ReferenceHeight", "Cardinal"),
              Child("ButtEndProfileExtrapolationTable", "ButtEndProfileExtrapolationTableType"),
              Child("ButtEndProfileExtrapolationFunction", "ButtEndProfileExtrapolationFunctionType")}),
        Coll("ButtEndProfileExtrapolationTableType", "ExtrapolationCoefficientType", "ExtrapolationCoefficient"),
        Node("ExtrapolationCoefficientType", "IXMLNode",
             {Attr("diameterClass", "Cardinal"), Attr("distanceClass", "Cardinal")}),
        Coll("ButtEndProfileExtrapolationFunctionType", "ButtEndProfileExtrapolationFunctionParameterType",
             "Parameter", {Attr("ButtEndProfileExtrapolationFunctionCategory", "Text")}),
        Node("ButtEndProfileExtrapolationFunctionParameterType", "IXMLNode",
             {Elem("ParameterName", "Text"), Elem("ParameterValue", "Text")}),
        Node("EstonianVolumeParametersType", "IXMLNode",
             {Elem("ParameterA1", "Text"), Elem("ParameterA2", "Text"), Elem("ParameterA3", "Text")}),
        Node("StemCodeType", "IXMLNode", {Restricted()}),
        Node("SpeciesGroupDefinitionWithDetailsAndKeyType", "IXMLSpeciesGroupDefinitionWithDetailsType",
             {Elem("SpeciesGroupKey", "Cardinal")}),
    };
    return t;
}

// Expected views of product definitions. The classified one is built in four steps, common, common
// details, details and the machine form, while the unclassified one derives straight from IXMLNode
// and repeats a few member names.
const std::vector<Type>& ProductTypes()
{
    // The two limits of CuttingWindowDefinitionType are the only members typed Integer here; the
    // other numbers are Cardinal, and adjustments and deviations are Text.
    // ValueKindsAndGetterNamesOfTheWholeSchema fails if a third Integer appears anywhere in the
    // registry.
    static const std::vector<Type> t{
        Node("ProductDefinitionMachineHarvestedProductionType", "IXMLNode",
             {Elem("ProductKey", "Cardinal"),
              Child("ClassifiedProductDefinition", "ClassifiedProductDefinitionMachineHarvestedProductionType"),
              Child("UnclassifiedProductDefinition", "UnclassifiedProductDefinitionMachineType")}),
        Node("CommonProductDefinitionType", "IXMLNode",
             {Elem("ProductName", "Text"), Child("ModificationDate", "ModificationDateType"),
              Child("ProductInfo", "InfoType"), Child("ProductVersion", "VersionType"),
              Child("ProductBuyer", "ContactInformationType"), Elem("ProductClass", "Text"),
              Child("LoggingOrganisation", "LoggingOrganisationType"),
              List("ProductDestination", "ContactInformationType"), Elem("ProductGroupName", "Text"),
              Elem("StemTypeCode", "Text"), Child("Extension", "ExtensionType"),
              Elem("ProductPresentationOrder", "Cardinal"), Elem("ProductDescription", "Text")}),
        Node("ProductDefinitionWithCommonDetailsType", "IXMLCommonProductDefinitionType",
             {Child("DiameterDefinition", "DiameterDefinitionType"), Child("LengthDefinition", "LengthDefinitionType"),
              Child("PriceDefinition", "PriceDefinitionType")}),
        Node("DiameterDefinitionType", "IXMLNode",
             {Restricted(), Child("DiameterClasses", "DiameterClassesType"), Elem("DiameterMINTop", "Cardinal"),
              Elem("DiameterMAXButt", "Cardinal"), Elem("DiameterTopPosition", "Cardinal")}),
        Node("DiameterClassesType", "IXMLNode",
             {Attr("diameterClassCategory", "Text"), List("DiameterClass", "DiameterClassType"),
              Elem("DiameterClassMAX", "Cardinal"), Elem("DiameterClassAdjustment", "Text"),
              Elem("DiameterUnderBark", "Boolean")}),
        Node("DiameterClassType", "IXMLNode",
             {Elem("DiameterClassLowerLimit", "Cardinal"), Elem("DiameterClassName", "Text")}),
        Node("LengthDefinitionType", "IXMLNode",
             {Restricted(), Elem("LengthClassAdjustment", "Text"), List("LengthClass", "LengthClassType"),
              Elem("LengthClassMAX", "Cardinal")}),
        Node("LengthClassType", "IXMLNode",
             {Elem("LengthClassLowerLimit", "Cardinal"), Elem("LengthClassMargin", "Cardinal"),
              Child("LongTimberDefinition", "LongTimberDefinitionType")}),
        Node("LongTimberDefinitionType", "IXMLNode",
             {Elem("LongLogButtMIN", "Cardinal"), Elem("LongLogButtMAX", "Cardinal")}),
        Node("PriceDefinitionType", "IXMLNode",
             {Restricted(), Elem("VolumeDiameterAdjustment", "Text"),
              Child("VolumeDiameterCategory", "VolumeDiameterCategoryBaseType"), Elem("VolumeLengthCategory", "Text"),
              Elem("VolumeUnderBark", "Boolean")}),
        Node("VolumeDiameterCategoryBaseType", "IXMLNode", {Attr("volumeDiameterTopPosition", "Cardinal")}),
        Node("ProductDefinitionWithDetailsType", "IXMLProductDefinitionWithCommonDetailsType",
             {Elem("ProductCreationDate", "Text"), Elem("ManualFreeBuck", "Boolean"), Elem("TopLogFreeBuck", "Boolean"),
              Elem("ProductCondition", "Text"), Child("CuttingWindowDefinition", "CuttingWindowDefinitionType"),
              Child("PermittedGradesDefinition", "PermittedGradesDefinitionType"),
              Child("LengthDistributionDefinition", "LengthDistributionDefinitionType"),
              Child("LimitationDefinition", "LimitationDefinitionType"), Child("ProductMatrixes", "ProductMatrixType"),
              Elem("LongLogButtHeight", "Cardinal")}),
        Node("CuttingWindowDefinitionType", "IXMLNode",
             {Restricted(), Elem("LowerLengthLimit", "Integer"), Elem("UpperLengthLimit", "Integer")}),
        Node("PermittedGradesDefinitionType", "IXMLNode",
             {Restricted(), Values("PermittedGradeNumber", "PositiveIntegerList"),
              Elem("GradeToleranceTop", "Cardinal"), Elem("GradeToleranceButt", "Cardinal")}),
        Node("LengthDistributionDefinitionType", "IXMLNode",
             {Restricted(), Elem("DistributionAllowed", "Boolean"), Elem("DistributionCategory", "Text"),
              Elem("MAXDeviation", "Text"), Elem("DistributionWithinProduct", "Boolean")}),
        Node("LimitationDefinitionType", "IXMLNode",
             {Restricted(), Elem("LimitationCategory", "Text"), Elem("LimitationResult", "Text")}),
        Coll("ProductMatrixType", "ProductMatrixItemType", "ProductMatrixItem",
             {Attr("modificationRestrictedPrice", "Boolean"), Attr("modificationRestrictedDistribution", "Boolean"),
              Attr("modificationRestrictedLimitation", "Boolean"),
              Attr("modificationRestrictedBuckingCriteria", "Boolean"),
              Attr("modificationRestrictedLogColorMarking", "Boolean")}),
        Node("ProductMatrixItemType", "IXMLNode",
             {Attr("diameterClassLowerLimit", "Cardinal"), Attr("lengthClassLowerLimit", "Cardinal"),
              Elem("Price", "Cardinal"), Elem("Distribution", "Cardinal"), Elem("Limitation", "Cardinal"),
              Elem("BuckingCriteria", "Text"), Child("LogColorMarking", "LogColorMarkingType")}),
        Node("LogColorMarkingType", "IXMLNode",
             {Elem("Color1", "Boolean"), Elem("Color2", "Boolean"), Elem("Color3", "Boolean")}),
        Node("ClassifiedProductDefinitionMachineHarvestedProductionType", "IXMLProductDefinitionWithDetailsType",
             {Child("ProductUserID", "UserIDType"), Elem("SpeciesGroupKey", "Cardinal")}),
        Node("UnclassifiedProductDefinitionMachineType", "IXMLNode",
             {Elem("ProductName", "Text"), Child("ModificationDate", "ModificationDateType"),
              Child("ProductInfo", "InfoType"), Child("ProductVersion", "VersionType"),
              Elem("ProductGroupName", "Text"), Elem("SpeciesGroupKey", "Cardinal"),
              Child("Extension", "ExtensionType")}),
    };
    return t;
}

// Expected views of the root, header, machine and tracking. The machine is built up in three
// steps, and only the last of them holds the lists of species groups, products, objects and stems.
const std::vector<Type>& HeadTypes()
{
    // The last entry has a double role: it closes the slice of this area, and the area test
    // expects it to be the last type of the whole registry. A type registered after it would break
    // that check even though this table still matched.
    static const std::vector<Type> t{
        Node("HarvestedProductionType", "IXMLNode",
             {Attr("messageType", "Text"), Attr("areaUnit", "Text"), Attr("diameterUnit", "Text"),
              Attr("lengthUnit", "Text"), Attr("volumeUnit", "Text"), Attr("weightUnit", "Text"),
              Attr("version", "Text"), Attr("versionDate", "Text"),
              Child("HarvestedProductionHeader", "MessageHeaderType"),
              List("Machine", "MachineHarvestedProductionType"), Child("Extension", "ExtensionType")}),
        Node("MessageHeaderType", "IXMLNode",
             {Elem("SenderApplication", "Text"), Elem("CreationDate", "Text"),
              Child("ModificationDate", "ModificationDateType"), Elem("ApplicationVersionCreated", "Text"),
              Elem("ApplicationVersionModified", "Text"), Child("CountryCode", "CountryCodeType"),
              Child("CreationCoordinates", "CoordinatesType")}),
        Node("CountryCodeType", "IXMLNode", {Attr("countryCodeCategory", "Text")}),
        Node("MachineType", "IXMLNode",
             {Attr("machineCategory", "Text"), Elem("MachineKey", "Text"), Child("MachineUserID", "UserIDType"),
              Elem("MachineOwnerID", "Text"), Elem("MachineApplicationVersion", "Text"),
              Elem("MachineBaseManufacturer", "Text"), Child("MachineBaseModel", "MachineBaseModelType"),
              Elem("BaseMachineManufacturerID", "Text"), Elem("RegistrationNumber", "Text"),
              Child("MachineOwner", "ContactInformationType"), Child("LoggingContractor", "ContactInformationType"),
              List("OperatorDefinition", "OperatorDefinitionType"), Child("Tracking", "TrackingType"),
              Child("Extension", "ExtensionType")}),
        Node("MachineBaseModelType", "IXMLNode", {Attr("baseModelYear", "Text")}),
        Node("OperatorDefinitionType", "IXMLNode",
             {Elem("OperatorKey", "Cardinal"), Child("OperatorUserID", "UserIDType"),
              Child("ContactInformation", "ContactInformationType")}),
        Coll("TrackingType", "TrackCoordinatesType", "TrackCoordinates"),
        Node("TrackCoordinatesType", "IXMLCoordinatesType",
             {Elem("TrackingKey", "Text"), Elem("ObjectKey", "Cardinal"), Elem("SubObjectKey", "Cardinal"),
              Elem("CableTractionAssist", "Boolean")}),
        Node("MachineWithHeadType", "IXMLMachineType",
             {Elem("MachineHeadManufacturer", "Text"), Child("MachineHeadModel", "MachineHeadModelType")}),
        Node("MachineHeadModelType", "IXMLNode", {Attr("headModelYear", "Text")}),
        Node("MachineHarvestedProductionType", "IXMLMachineWithHeadType",
             {List("SpeciesGroupDefinition", "SpeciesGroupDefinitionWithDetailsAndKeyType"),
              List("ProductDefinition", "ProductDefinitionMachineHarvestedProductionType"),
              List("DiameterSectionDefinition", "DiameterSectionDefinitionMachineType"),
              List("ObjectDefinition", "ObjectDefinitionMachineType"), List("Stem", "StemHarvestedProductionType"),
              Child("UserDefinedData", "UserDefinedDataHarvestedProductionType")}),
    };
    return t;
}

// The registered types from the first to the last type of an area, in order.
std::vector<TypeInfo> Slice(const std::vector<Type>& area)
{
    // The registry is taken by reference and the slice is copied out of it below, so the caller
    // gets entries that it can index freely.
    const auto& all = Types();
    // Linear search by name that yields the index, or -1 when the type isn't registered. The
    // result is a signed long so that -1 can be told from a valid position and compared in the
    // check below.
    auto at = [&](const std::string& name) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].name == name)
                return static_cast<long>(i);
        return -1L;
    };
    // Only the two outer names are looked up. What stands between them is taken as it comes, so an
    // extra, dropped or misplaced type in the middle changes the slice and is caught by the
    // comparison in ExpectArea.
    long first = at(area.front().name), last = at(area.back().name);
    // One condition covers three cases: the first name is unknown, the last name is unknown (its
    // -1 is below any valid first), or the two stand in the wrong order. The empty result then
    // fails the size check in ExpectArea instead of forming an invalid iterator range.
    if (first < 0 || last < first)
        return {};
    // The end iterator is one past the last type, hence the + 1: with first = 3 and last = 5 the
    // entries 3, 4 and 5 are copied.
    return {all.begin() + first, all.begin() + last + 1};
}

// Compares one area's table with the matching stretch of the registry. The size is settled first,
// then each type's fields, and last its member rows as one vector, so that a failure names the
// area and the type it belongs to.
void ExpectArea(const char* what, const std::vector<Type>& expected)
{
    SCOPED_TRACE(what);
    const auto actual = Slice(expected);
    // A fatal check, because the loop indexes both vectors with the same i. It leaves only this
    // helper, so the remaining areas are still compared. An empty slice, meaning a boundary type
    // wasn't found, also ends here, and the message names the two boundary types.
    ASSERT_EQ(actual.size(), expected.size()) << "types from " << expected.front().name << " to "
                                              << expected.back().name;
    // The pairing is purely by position. If two neighbouring types were swapped in the registry,
    // the size would still match and the name check would report both places.
    for (size_t i = 0; i < expected.size(); ++i) {
        const Type& e = expected[i];
        const TypeInfo& a = actual[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.base, e.base);
        EXPECT_EQ(a.itemType, e.item);
        EXPECT_EQ(a.itemTag, e.tag);
        // The registry's members are rebuilt as Row values so that they are compared by content
        // and printed through PrintTo.
        std::vector<Row> got;
        for (const auto& m : a.members)
            got.push_back({m.kind, m.getter, m.xmlName, m.type});
        // Comparing whole vectors checks number, order and content of the members in one go. A
        // reordered pair of members fails just like a missing one.
        EXPECT_EQ(got, e.rows);
    }
}

} // namespace

// Compares the four areas with the registry and then pins its two ends. Types outside the four
// slices aren't compared with a table here; the next test still applies its naming and kind rules
// to them.
TEST(V35HeadTables, EveryAreaMatchesItsTablesTypeByTypeAndRowByRow)
{
    // The label becomes the SCOPED_TRACE text in ExpectArea. Each call stands alone, so a failure
    // in one area doesn't keep the others from being checked.
    ExpectArea("shared", SharedTypes());
    ExpectArea("species groups", SpeciesTypes());
    ExpectArea("products", ProductTypes());
    ExpectArea("head", HeadTypes());
    // The shared views come first of all, the head last of all.
    ASSERT_FALSE(Types().empty());
    // STREQ because the registry holds the name as a C string: EXPECT_EQ on two char pointers
    // would compare addresses. The emptiness check just before is fatal, since front() and back()
    // need at least one entry.
    EXPECT_STREQ(Types().front().name, "IXMLModificationDateType");
    EXPECT_STREQ(Types().back().name, "IXMLMachineHarvestedProductionType");
}

// Checks rules that hold for the registry as a whole instead of single entries: unique type names,
// getter names derived from XML names, the permitted kinds, and where signed numbers occur. The
// second half checks at compile time that the C++ views declare what the registry says.
TEST(V35HeadTables, ValueKindsAndGetterNamesOfTheWholeSchema)
{
    // The four value kinds a simple member may have. A kind outside this set, whether a new one or
    // a misspelt one, fails the membership check in the loop.
    const std::set<std::string> valueKinds{"Text", "Cardinal", "Integer", "Boolean"};
    std::set<std::string> integers, names;
    for (const TypeInfo& t : Types()) {
        // insert().second is false when the name is already in the set, so a type registered twice
        // is reported at its second appearance.
        EXPECT_TRUE(names.insert(t.name).second) << t.name << " listed twice";
        for (const auto& m : t.members) {
            SCOPED_TRACE(std::string(t.name) + "::" + m.getter);
            // Ties the two names of a member together by the same rule that the tables use, so a
            // getter that doesn't follow from its XML name fails here even if its type is in none
            // of the tables.
            EXPECT_EQ(m.getter, GetterOf(m.xmlName));
            const std::string kind = m.kind;
            // Every simple value has a setter: no read-only kinds.
            EXPECT_TRUE(kind == "ATTR" || kind == "ELEM" || kind == "CHILD" || kind == "LIST" || kind == "VLIST")
                << kind;
            // Only attributes and simple elements carry one of the four value kinds. For CHILD,
            // LIST and VLIST the type field names a view or a list, so the check would be wrong
            // there.
            if (kind == "ATTR" || kind == "ELEM") {
                EXPECT_TRUE(valueKinds.count(m.type)) << m.type;
                // Signed members are gathered under their full Type::member name, so the
                // comparison after the loop can show exactly which one is new or gone.
                if (std::string(m.type) == "Integer")
                    integers.insert(std::string(t.name) + "::" + m.xmlName);
            }
        }
    }
    // Compared as a whole set, so both directions are covered: a further Integer member fails, and
    // so does one of these two limits turning into another kind.
    EXPECT_EQ(integers, (std::set<std::string>{"IXMLCuttingWindowDefinitionType::LowerLengthLimit",
                                               "IXMLCuttingWindowDefinitionType::UpperLengthLimit"}));

    // The C++ side agrees with the data.
    static_assert(std::is_same_v<decltype(IXMLCuttingWindowDefinitionType().Get_LowerLengthLimit()), std::int32_t>);
    // decltype doesn't evaluate its operand, so these expressions only ask for the return type. No
    // getter runs on the default-constructed views, which have no document behind them. A wrong
    // type stops the build and doesn't wait for the test to run.
    static_assert(std::is_same_v<decltype(IXMLProductMatrixItemType().Get_Price()), std::uint32_t>);
    static_assert(std::is_same_v<decltype(IXMLSpeciesGroupDefinitionWithDetailsAndKeyType().Get_SpeciesGroupKey()),
                                 std::uint32_t>);
    // Altitude and both the machine and tracking keys look numeric in many documents but are text,
    // so content such as "00012" or "T-7a" comes back unchanged.
    static_assert(std::is_same_v<decltype(IXMLCoordinatesType().Get_Altitude()), QString>);
    static_assert(std::is_same_v<decltype(IXMLMachineType().Get_MachineKey()), QString>);
    static_assert(std::is_same_v<decltype(IXMLTrackCoordinatesType().Get_TrackingKey()), QString>);
    static_assert(std::is_same_v<decltype(IXMLTrackCoordinatesType().Get_CableTractionAssist()), bool>);
    // Derived views offer their bases' members.
    static_assert(std::is_base_of_v<IXMLCommonSpeciesGroupDefinitionType, IXMLSpeciesGroupDefinitionWithDetailsAndKeyType>);
    // The three-step chains are checked against each ancestor, because code may take a reference
    // to any step, as the tests of the three and four levels do further down.
    static_assert(std::is_base_of_v<IXMLSpeciesGroupDefinitionWithDetailsType,
                                    IXMLSpeciesGroupDefinitionWithDetailsAndKeyType>);
    static_assert(std::is_base_of_v<IXMLCommonProductDefinitionType,
                                    IXMLClassifiedProductDefinitionMachineHarvestedProductionType>);
    static_assert(std::is_base_of_v<IXMLProductDefinitionWithCommonDetailsType,
                                    IXMLClassifiedProductDefinitionMachineHarvestedProductionType>);
    static_assert(std::is_base_of_v<IXMLProductDefinitionWithDetailsType,
                                    IXMLClassifiedProductDefinitionMachineHarvestedProductionType>);
    // The negated check: the unclassified definition shares member names with the classified one
    // but isn't derived from the common base, so the two can't be handled through one base
    // reference.
    static_assert(!std::is_base_of_v<IXMLCommonProductDefinitionType, IXMLUnclassifiedProductDefinitionMachineType>);
    static_assert(std::is_base_of_v<IXMLMachineType, IXMLMachineHarvestedProductionType>);
    static_assert(std::is_base_of_v<IXMLMachineWithHeadType, IXMLMachineHarvestedProductionType>);
    static_assert(std::is_base_of_v<IXMLCoordinatesType, IXMLTrackCoordinatesType>);
    // Lists and collections give their item views.
    static_assert(std::is_base_of_v<IXMLNodeCollection, IXMLGermanType>);
    // A collection view is an element and a list at once, so it offers Count, Add and Insert
    // directly, next to attributes of its own.
    static_assert(std::is_base_of_v<IXMLNodeCollection, IXMLTrackingType>);
    static_assert(std::is_base_of_v<IXMLNodeCollection, IXMLProductMatrixType>);
    // A collection's own getter takes an index and returns one item. The getter of a LIST member
    // takes none and returns the list, as the checks on IXMLGermanDistanceType show. The name
    // Get_BarkDeduction exists in both forms, depending on the parent.
    static_assert(std::is_same_v<decltype(IXMLTrackingType().Get_TrackCoordinates(0)), IXMLTrackCoordinatesType>);
    static_assert(std::is_same_v<decltype(IXMLGermanType().Get_BarkDeduction(0)), IXMLBarkDeductionType>);
    static_assert(std::is_same_v<decltype(IXMLGermanDistanceType().Get_BarkDeduction()),
                                 IXMLBarkDeductionDistanceTypeList>);
    // A value list has a type of its own, named after the kind of number it holds; its items are
    // read as plain numbers.
    static_assert(std::is_same_v<decltype(IXMLGermanDistanceType().Get_DistanceClassLowerLimit()),
                                 IXMLNonNegativeIntegerList>);
    static_assert(std::is_same_v<decltype(IXMLCommonProductDefinitionType().Get_ProductDestination()),
                                 IXMLContactInformationTypeList>);
    static_assert(std::is_same_v<decltype(IXMLMachineHarvestedProductionTypeList().Get_Item(0)),
                                 IXMLMachineHarvestedProductionType>);
    // The TXML names are aliases, not derived classes: is_same demands one identical type, so code
    // using either spelling can pass views to the other without conversion.
    static_assert(std::is_same_v<TXMLMachineHarvestedProductionType, IXMLMachineHarvestedProductionType>);
    static_assert(std::is_same_v<TXMLOperatorDefinitionTypeList, IXMLOperatorDefinitionTypeList>);
}

// ---- shared views -------------------------------------------------------------

TEST(V35HeadSharedViews, AbsentFirstNameIsCreatedAsTheLastChildAndSaved)
{
    // FirstName is left out on purpose while later siblings are present, so that the place where
    // it is created can be told from the place where schema order would put it.
    auto contact = Machine("<MachineOwner><LastName>Berg</LastName><Address><City>Ume\xC3\xA5</City></Address>"
                           "<Phone>090-1</Phone></MachineOwner>")
                       .Get_MachineOwner();
    // This read isn't passive. An absent simple element is added and its empty text returned, and
    // the rest of the test rests on that side effect.
    EXPECT_EQ(contact.Get_FirstName(), "");
    // The new element goes behind the existing children and isn't sorted in before LastName. Code
    // that needs schema order must therefore not rely on a getter or setter to place the element.
    EXPECT_EQ(ChildNames(contact), (std::vector<std::string>{"LastName", "Address", "Phone", "FirstName"}));
    IXMLNode created = contact.ChildNodes().Last();
    // The created element carries the owner's namespace. Otherwise the next read wouldn't find it,
    // because children bind only in the namespace of their owner, and a further element would be
    // added.
    EXPECT_EQ(created.NamespaceURI(), QString::fromStdString(kNs));
    // A second read finds the element made by the first.
    EXPECT_EQ(contact.Get_FirstName(), "");
    // Four nodes: the three from the fixture and one FirstName. Two reads have taken place, so a
    // count of five would mean that the second one had added its own element.
    EXPECT_EQ(contact.ChildNodes().Count(), 4);
    EXPECT_EQ(contact.Get_Address().Get_City(), "Ume\xC3\xA5");

    // Goes through text and back, which shows that the empty element is really written out and
    // read again, not just held in memory.
    auto again = RootOf(XmlOf(contact)).Get_Machine()[0].Get_MachineOwner();
    EXPECT_EQ(ChildNames(again), (std::vector<std::string>{"LastName", "Address", "Phone", "FirstName"}));
    EXPECT_EQ(again.Get_FirstName(), "");
    EXPECT_EQ(again.Get_LastName(), "Berg");
}

TEST(V35HeadSharedViews, AbsentReceiverPositionIsAddedEmpty)
{
    // The coordinates have one of their two attributes, so the effect of reading the other can be
    // seen in the attribute count.
    auto root = RootOf("<HarvestedProduction xmlns=\"" + kNs + "\"><HarvestedProductionHeader>"
                       "<CreationCoordinates coordinateReferenceSystem=\"WGS84\"><Latitude>57.1</Latitude>"
                       "</CreationCoordinates></HarvestedProductionHeader></HarvestedProduction>");
    IXMLCoordinatesType c = root.Get_HarvestedProductionHeader().Get_CreationCoordinates();
    // HasAttribute and AttributeCount only look. They have to come before the getter, because the
    // getter itself adds the attribute, and checking for absence afterwards would be too late.
    ASSERT_EQ(c.AttributeCount(), 1);
    EXPECT_FALSE(c.HasAttribute("receiverPosition"));
    EXPECT_EQ(c.Get_ReceiverPosition(), "");
    EXPECT_TRUE(c.HasAttribute("receiverPosition"));
    // Reading raised the count from 1 to 2. An absent attribute is treated like an absent element:
    // it is created empty and its empty text returned.
    EXPECT_EQ(c.AttributeCount(), 2);
    EXPECT_EQ(c.GetAttribute("receiverPosition").toString(), "");
    EXPECT_EQ(c.Get_CoordinateReferenceSystem(), "WGS84");
    EXPECT_NE(XmlOf(c).find("receiverPosition=\"\""), std::string::npos);
    // Reading an attribute adds no element.
    EXPECT_EQ(ChildNames(c), (std::vector<std::string>{"Latitude"}));

    // Setting an attribute that is already there replaces its value, so the count stays at 2.
    c.Set_ReceiverPosition("Crane tip position");
    EXPECT_EQ(c.AttributeCount(), 2);
    EXPECT_EQ(c.GetAttribute("receiverPosition").toString(), "Crane tip position");
}

TEST(V35HeadSharedViews, WritingAnAbsentStreetAppendsIt)
{
    // The Address holds two of its four possible elements, and Street, which stands first in the
    // type table, is absent.
    auto address = Machine("<LoggingContractor><Address><City>Lule\xC3\xA5</City><Country>SE</Country>"
                           "</Address></LoggingContractor>")
                       .Get_LoggingContractor()
                       .Get_Address();
    // A setter creates an absent element just as a getter does, and appends it at the end, behind
    // Country.
    address.Set_Street("Storgatan 1");
    EXPECT_EQ(ChildNames(address), (std::vector<std::string>{"City", "Country", "Street"}));
    EXPECT_EQ(ChildText(address, "Street"), "Storgatan 1");
    EXPECT_EQ(address.Get_Street(), "Storgatan 1");
    // Written again, the same element changes.
    address.Set_Street("Box 9");
    // Still three children: the second write found the Street made by the first one and changed
    // its text.
    EXPECT_EQ(address.ChildNodes().Count(), 3);
    EXPECT_EQ(ChildText(address, "Street"), "Box 9");
    EXPECT_EQ(address.Get_City(), "Lule\xC3\xA5");

    // Of two streets the first is the value.
    auto two = Bind<IXMLAddressType>("<Address xmlns=\"" + kNs +
                                     "\"><Street>A</Street><Street>B</Street></Address>");
    // With duplicates a setter works on the first match in document order and leaves the second
    // alone. The assertions go through the child nodes, since the getter can't reach the second
    // Street.
    two.Set_Street("C");
    EXPECT_EQ(two.ChildNodes()[0].Text(), "C");
    EXPECT_EQ(two.ChildNodes()[1].Text(), "B");
}

TEST(V35HeadSharedViews, OwnTextOfSimpleContentAndTheOpenExtension)
{
    // ModificationDate has text and an attribute on one element, while Extension is open content
    // with two child elements. The test sets the first, which has an own text, against the second,
    // which has none.
    auto header = RootOf("<HarvestedProduction xmlns=\"" + kNs + "\"><HarvestedProductionHeader>"
                         "<ModificationDate modificationAuthor=\"op\">2021-03-01T08:00:00</ModificationDate>"
                         "</HarvestedProductionHeader><Extension extensionAction=\"ignore\"><Vendor>v</Vendor>"
                         "<Build>7</Build></Extension></HarvestedProduction>");
    IXMLModificationDateType date = header.Get_HarvestedProductionHeader().Get_ModificationDate();
    EXPECT_EQ(date.Text(), "2021-03-01T08:00:00");
    EXPECT_EQ(date.Get_ModificationAuthor(), "op");
    // Attribute and text are stored apart: writing the author leaves the date, and writing the
    // text afterwards leaves the author.
    date.Set_ModificationAuthor("Stemlyxis");
    EXPECT_EQ(date.Text(), "2021-03-01T08:00:00");
    date.SetText("2022-01-02T03:04:05.006+01:00");
    EXPECT_EQ(date.Get_ModificationAuthor(), "Stemlyxis");
    EXPECT_EQ(date.Text(), "2022-01-02T03:04:05.006+01:00");

    IXMLExtensionType ext = header.Get_Extension();
    // An element whose content is several child elements has no single text, so both reading and
    // writing the text raise this error. Simple content in such an extension is reached through
    // its children.
    const std::string expected = "Element \"Extension\" does not contain a single text node";
    EXPECT_EQ(ErrorOf([&] { ext.Text(); }), expected);
    EXPECT_EQ(ErrorOf([&] { ext.SetText("x"); }), expected);
    // The refused SetText must not have replaced the content. Both child elements are still there,
    // and Build still holds its text.
    EXPECT_EQ(ext.ChildNodes().Count(), 2);
    EXPECT_EQ(ChildText(ext, "Build"), "7");
    EXPECT_EQ(ext.Get_ExtensionAction(), "ignore");
}

TEST(V35HeadSharedViews, ChildrenBindOnlyInTheirOwnersNamespace)
{
    // Each case puts one Latitude under the coordinates and says whether the getter should find
    // it. The prefix as such doesn't matter: what decides is the namespace it stands for.
    struct Case {
        const char* what;
        std::string coordinates;
        bool bound; // the Latitude present is the coordinates' own
    } cases[] = {
        {"same default namespace", "<CreationCoordinates><Latitude>57.1</Latitude></CreationCoordinates>", true},
        {"same namespace declared again",
         "<CreationCoordinates><Latitude xmlns=\"" + kNs + "\">57.1</Latitude></CreationCoordinates>", true},
        {"same namespace by another prefix",
         "<CreationCoordinates><q:Latitude xmlns:q=\"" + kNs + "\">57.1</q:Latitude></CreationCoordinates>", true},
        {"foreign prefix",
         "<CreationCoordinates><o:Latitude xmlns:o=\"urn:other\">57.1</o:Latitude></CreationCoordinates>", false},
        {"foreign default namespace",
         "<CreationCoordinates><Latitude xmlns=\"urn:other\">57.1</Latitude></CreationCoordinates>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto coords = RootOf("<HarvestedProduction xmlns=\"" + kNs + "\"><HarvestedProductionHeader>" +
                             c.coordinates + "</HarvestedProductionHeader></HarvestedProduction>")
                          .Get_HarvestedProductionHeader()
                          .Get_CreationCoordinates();
        // Taken before the getter runs, while the fixture's Latitude is the only child. Afterwards
        // the same handle tells whether the getter returned that element or made another.
        IXMLNode present = coords.ChildNodes()[0];
        IXMLLatitudeType latitude = coords.Get_Latitude();
        if (c.bound) {
            // Comparing views compares which node they stand for, not their text, so this says
            // that the getter returned the existing element and not an equal copy.
            EXPECT_EQ(latitude, present);
            EXPECT_EQ(latitude.Text(), "57.1");
            EXPECT_EQ(coords.ChildNodes().Count(), 1);
        } else {
            // The foreign element stays a plain node; the view is a new
            // element of the owner's namespace.
            EXPECT_NE(latitude, present);
            // Two children now: the foreign one in first place, untouched, and the created one
            // behind it. Both have the local name Latitude, so only the namespace tells them
            // apart.
            EXPECT_EQ(coords.ChildNodes().Count(), 2);
            EXPECT_EQ(coords.ChildNodes()[1], latitude);
            EXPECT_EQ(latitude.Text(), "");
            // The new element is in the owner's namespace even where the sibling declares a
            // different default one, so a later read finds it again.
            EXPECT_EQ(latitude.NamespaceURI(), QString::fromStdString(kNs));
            EXPECT_EQ(present.Text(), "57.1");
        }
    }

    // A prefixed document: created members take the owner's prefix.
    auto prefixed = RootOf("<s:HarvestedProduction xmlns:s=\"" + kNs + "\"><s:HarvestedProductionHeader>"
                           "<s:CreationCoordinates><s:Latitude>57.1</s:Latitude></s:CreationCoordinates>"
                           "</s:HarvestedProductionHeader></s:HarvestedProduction>")
                        .Get_HarvestedProductionHeader()
                        .Get_CreationCoordinates();
    EXPECT_EQ(prefixed.Get_Latitude().Text(), "57.1");
    // Longitude is absent and is created by this getter. Its qualified name shows that the owner's
    // prefix is used instead of a new default namespace declaration.
    EXPECT_EQ(prefixed.Get_Longitude().NodeName(), "s:Longitude");
    EXPECT_EQ(prefixed.Get_Longitude().NamespaceURI(), QString::fromStdString(kNs));
}

// ---- document operations the merge writer uses --------------------------------

namespace {

// Fixture for tests that need real files, since the loader and SaveToFile work on paths.
// GoogleTest creates a new object for each test, so tests share neither the directory nor the file
// counter.
class V35HeadDocumentFramework : public ::testing::Test {
protected:
    // Writes the bytes as they are, without any text conversion, which lets a test store a Latin-1
    // file. It returns the path for the loader.
    QString Write(const QByteArray& content)
    {
        // The counter gives each call within a test a file of its own, f1.hpr, f2.hpr and so on,
        // so a later call doesn't overwrite an earlier fixture.
        const QString path = dir.filePath(QString("f%1.hpr").arg(++n));
        // QFile closes and flushes when it goes out of scope at the return, so the caller gets the
        // path of a completely written file.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Cuts off at the first line feed. If the text has none, find gives npos and the whole text is
    // returned.
    static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

    // The directory and the files in it are removed when the fixture is destroyed, so nothing
    // written here outlasts its test.
    QTemporaryDir dir;
    int n = 0;
};

} // namespace

TEST_F(V35HeadDocumentFramework, SetEncodingOfALoadedDocument)
{
    // The same root follows each prolog, so the cases differ only in what stands before it.
    const std::string root = "<HarvestedProduction xmlns=\"" + kNs + "\"><Machine/></HarvestedProduction>";
    // Each case gives the text before the root, the first line expected after the call, and the
    // expected nodes at document level, so both the content and the place of the declaration are
    // checked.
    struct Case {
        const char* what;
        std::string prolog;
        std::string declaration;
        std::vector<std::string> firstNodes;
    } cases[] = {
        {"other encoding and standalone", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", {"xml", "HarvestedProduction"}},
        {"no encoding", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         {"xml", "HarvestedProduction"}},
        {"another version", "<?xml version=\"1.1\" encoding=\"UTF-8\"?>",
         "<?xml version=\"1.1\" encoding=\"UTF-8\"?>", {"xml", "HarvestedProduction"}},
        {"no declaration", "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", {"xml", "HarvestedProduction"}},
        {"no declaration, a comment first", "<!--note-->", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         {"xml", "#comment", "HarvestedProduction"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hp = LoadHarvestedProduction(Write(QByteArray::fromStdString(c.prolog + root)));
        DocPtr doc = hp.OwnerDocument();
        // The call has two jobs: it changes the encoding of an existing declaration and keeps its
        // version and standalone values, and it puts a declaration in front when the document has
        // none.
        doc->SetEncoding("UTF-8");
        EXPECT_EQ(FirstLine(doc->SaveToString()), c.declaration);
        // Wrapping Dom() gives a view of the document node itself, whose children are the
        // declaration, comments and the root. In the last case the new declaration has to stand
        // before the comment, because XML allows nothing ahead of it.
        EXPECT_EQ(ChildNames(IXMLNode(doc, doc->Dom())), c.firstNodes);
        // The views still work on the same root.
        EXPECT_EQ(hp.Get_Machine().Count(), 1);
    }

    // A Latin-1 file saved after the encoding was set reads back unchanged.
    const QString latin1 = Write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><HarvestedProduction xmlns=\"" +
                                 QByteArray::fromStdString(kNs) +
                                 "\"><Machine><MachineKey>\xE5\xE4\xF6</MachineKey></Machine></HarvestedProduction>");
    // The file holds the three letters as single Latin-1 bytes and names that encoding in its
    // declaration, so the loader has to convert them while reading.
    auto hp = LoadHarvestedProduction(latin1);
    // Compared with the UTF-8 form: each of the three characters takes two bytes here, where the
    // file has one.
    EXPECT_EQ(hp.Get_Machine()[0].Get_MachineKey(), "\xC3\xA5\xC3\xA4\xC3\xB6");
    hp.OwnerDocument()->SetEncoding("UTF-8");
    const QString out = dir.filePath("utf8.hpr");
    hp.OwnerDocument()->SaveToFile(out);
    // Declaration and bytes must agree in the saved file. If only the declared encoding had
    // changed while Latin-1 bytes were written, this second load couldn't give the same key.
    EXPECT_EQ(LoadHarvestedProduction(out).Get_Machine()[0].Get_MachineKey(), "\xC3\xA5\xC3\xA4\xC3\xB6");
}

TEST_F(V35HeadDocumentFramework, NodesFromAnotherDocumentArriveWithTheirSubtree)
{
    // Source machine with two species groups, one of them nested several levels deep, and a stem
    // key above 2^31, so that a copy that lost depth or range would be noticed.
    auto source = Machine("<SpeciesGroupDefinition><SpeciesGroupKey>7</SpeciesGroupKey>"
                          "<SpeciesGroupInfo modificationRestricted=\"true\">info</SpeciesGroupInfo>"
                          "<Grades><Grade><GradeNumber>1</GradeNumber><GradeName>A</GradeName></Grade></Grades>"
                          "</SpeciesGroupDefinition>"
                          "<SpeciesGroupDefinition><SpeciesGroupKey>8</SpeciesGroupKey></SpeciesGroupDefinition>"
                          "<Stem><StemKey>3000000000</StemKey></Stem>");
    // Kept in order to show later that taking nodes over into another document leaves the source
    // as it was.
    const std::string sourceBefore = XmlOf(source);
    // The target has its own group and stem with other elements around them, so clearing and
    // inserting can be checked against neighbours that have to stay.
    auto target = Machine("<MachineKey>M</MachineKey><SpeciesGroupDefinition><SpeciesGroupKey>1</SpeciesGroupKey>"
                          "</SpeciesGroupDefinition><OperatorDefinition><OperatorKey>2</OperatorKey>"
                          "</OperatorDefinition><Stem><StemKey>5</StemKey></Stem>");

    // The position is recorded before the groups are cleared, because afterwards IndexOf would
    // find none and return -1. MachineKey stands at 0, so the first group is at 1.
    const int position = target.ChildNodes().IndexOf("SpeciesGroupDefinition");
    EXPECT_EQ(position, 1);
    EXPECT_EQ(target.ChildNodes().IndexOf("ProductDefinition"), -1);
    // The lists are obtained once and used to the end of the test. They show the current state of
    // the machine, so they see the clearing and also the nodes that are later added through
    // ChildNodes().
    auto groups = target.Get_SpeciesGroupDefinition();
    auto stems = target.Get_Stem();
    groups.Clear();
    stems.Clear();
    EXPECT_EQ(groups.Count(), 0);
    EXPECT_EQ(stems.Count(), 0);
    // Clear removed only elements of the list's own tag: the operator that stood between the group
    // and the stem is still there.
    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"MachineKey", "OperatorDefinition"}));

    // Each inserted at the same position: the later stands first.
    for (int i = 0; i < source.Get_SpeciesGroupDefinition().Count(); ++i)
        target.ChildNodes().Insert(position, source.Get_SpeciesGroupDefinition()[i]);
    // By now the groups have gone in at index 1 one after the other: key 7 first, then key 8,
    // which pushed 7 to index 2. Add puts the stem at the end.
    target.ChildNodes().Add(source.Get_Stem()[0]);
    // Position -1 appends in this schema, so the same source stem arrives a second time, as a
    // separate copy behind the first.
    target.ChildNodes().Insert(-1, source.Get_Stem()[0]);

    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"MachineKey", "SpeciesGroupDefinition",
                                                            "SpeciesGroupDefinition", "OperatorDefinition", "Stem",
                                                            "Stem"}));
    // The list taken before the clearing counts the two inserted nodes, although they came in
    // through the child-node list.
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups[0].Get_SpeciesGroupKey(), 8u);
    // The node with key 7 is examined in depth, since it is the one with an attribute and with
    // nested elements, which shows that the whole subtree came along.
    auto copied = groups[1];
    EXPECT_EQ(copied.Get_SpeciesGroupKey(), 7u);
    EXPECT_EQ(copied.Get_SpeciesGroupInfo().Text(), "info");
    EXPECT_TRUE(copied.Get_SpeciesGroupInfo().Get_ModificationRestricted());
    ASSERT_EQ(copied.Get_Grades().Get_Grade().Count(), 1);
    EXPECT_EQ(copied.Get_Grades().Get_Grade()[0].Get_GradeName(), "A");
    ASSERT_EQ(stems.Count(), 2);
    // 3000000000 exceeds the signed 32-bit maximum of 2147483647 and has to come through the copy
    // and the read unchanged.
    EXPECT_EQ(stems[1].Get_StemKey(), 3000000000u);
    EXPECT_EQ(stems[0].OwnerDocument(), target.OwnerDocument());

    // Copies: the source keeps its nodes, and changes stay on their side.
    EXPECT_EQ(XmlOf(source), sourceBefore);
    // Changes the copy alone. The source must still read 7, which it wouldn't do if both documents
    // shared the node.
    copied.Set_SpeciesGroupKey(70);
    EXPECT_EQ(source.Get_SpeciesGroupDefinition()[0].Get_SpeciesGroupKey(), 7u);

    // Deleting an item by index, through the list or the child-node list.
    groups.Delete(0);
    // Index 0 was the group with key 8, so the group with the changed key 70 moves up to the
    // front.
    EXPECT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups[0].Get_SpeciesGroupKey(), 70u);
    // IndexOf gives the first Stem, so one of the two copies is removed and the other remains.
    target.ChildNodes().Delete(target.ChildNodes().IndexOf("Stem"));
    EXPECT_EQ(stems.Count(), 1);

    // A position beyond the child count fails and changes nothing.
    const std::string before = XmlOf(target);
    // Four children are left at this point, one each of MachineKey, SpeciesGroupDefinition,
    // OperatorDefinition and Stem, so the position tried is 5. The expected message quotes that
    // number.
    const int beyond = target.ChildNodes().Count() + 1;
    EXPECT_EQ(ErrorOf([&] { target.ChildNodes().Insert(beyond, source.Get_Stem()[0]); }),
              "List index out of bounds (" + std::to_string(beyond) + ")");
    // The failed insert must not leave a half-done change behind, so the whole document is
    // compared with its state before the call.
    EXPECT_EQ(XmlOf(target), before);
}

TEST_F(V35HeadDocumentFramework, CommentsAfterTheDeclarationAndAttributesOnTheRoot)
{
    // Starts from a file that already has a declaration, a comment and a root with four
    // attributes, so that additions and replacements can be told apart.
    const QString path = Write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--template note-->\n"
        "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"urn:silvanor:stanford2010 HarvestedProduction_V2p1.xsd\" version=\"2.1\">"
        "<Machine><MachineKey>M</MachineKey></Machine></HarvestedProduction>\n");
    auto hp = LoadHarvestedProduction(path);
    DocPtr doc = hp.OwnerDocument();

    // Two comments right after the declaration, the first one first.
    pugi::xml_node declaration = doc->Dom().first_child();
    // Fatal, because the next steps take the node after the first child as the insertion point,
    // which is only right if the first child is the declaration.
    ASSERT_EQ(declaration.type(), pugi::node_declaration);
    // The node that follows the declaration, here the template comment, is fetched once and serves
    // as the fixed point for both insertions.
    pugi::xml_node after = declaration.next_sibling();
    // Both comments go directly before the same node, so they end up in the order of the calls.
    // Fetching the declaration's next sibling anew for the second call would give the comment just
    // inserted and would turn the order round.
    IXMLNode merged(doc, doc->InsertChild(doc->Dom(), pugi::node_comment, {}, after));
    merged.SetNodeValue("Stems extracted and merged");
    IXMLNode created(doc, doc->InsertChild(doc->Dom(), pugi::node_comment, {}, after));
    created.SetNodeValue("HprFile created by Stemlyxis 1.2.3.4");
    EXPECT_EQ(merged.NodeName(), "#comment");
    EXPECT_EQ(created.NodeValue().toString(), "HprFile created by Stemlyxis 1.2.3.4");

    // Attributes set on the document element; one of the same name is replaced.
    IXMLNode root = doc->DocumentElement();
    // The document element is found although comments stand before it, and it compares equal to
    // the root view because both stand for the same node.
    EXPECT_EQ(root, hp);
    // The only new attribute. The three set after it already exist and are replaced, so the count
    // goes from 4 to 5.
    root.SetAttribute("xmlns:sfd", QString::fromStdString(kNs));
    root.SetAttribute("xmlns", QString::fromStdString(kNs));
    root.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    root.SetAttribute("xsi:schemaLocation", "urn:silvanor:stanford2010 HarvestedProduction_V3p5.xsd");
    EXPECT_EQ(root.AttributeCount(), 5);

    // Values through the views and the generic child value.
    auto header = hp.Get_HarvestedProductionHeader();
    // The document has no header, so this chain creates the header and its ModificationDate on the
    // way and then sets the text.
    header.Get_ModificationDate().SetText("2024-05-06T07:08:09.010+02:00");
    header.Get_ModificationDate().Set_ModificationAuthor("Stemlyxis");
    header.Set_ApplicationVersionModified("Stemlyxis 1.2.3.4");
    // ChildNode reaches a child by name without a typed getter and creates it when absent. It is
    // used for Comment, which the extension's view has no member for.
    hp.Get_Extension().ChildNode("Comment").SetText("Stems extracted and merged");
    // The same generic access on an element that does have a typed member. After the reload
    // Get_RegistrationNumber finds the value, so both routes lead to the same element.
    hp.Get_Machine()[0].ChildNode("RegistrationNumber").SetText("ABC123");

    // Saved over an existing file and loaded again.
    const QString out = Write("not xml at all");
    // The save goes to a file that already holds unrelated text, so that text has to be replaced
    // completely for the load that follows to succeed.
    doc->SetEncoding("UTF-8");
    doc->SaveToFile(out);
    auto back = LoadHarvestedProduction(out);
    DocPtr reloaded = back.OwnerDocument();
    IXMLNode top(reloaded, reloaded->Dom());
    // Fatal, since the checks below pick the comments by index. The expected order is the two
    // inserted comments and then the one from the template.
    ASSERT_EQ(ChildNames(top),
              (std::vector<std::string>{"xml", "#comment", "#comment", "#comment", "HarvestedProduction"}));
    EXPECT_EQ(top.ChildNodes()[1].NodeValue().toString(), "Stems extracted and merged");
    EXPECT_EQ(top.ChildNodes()[2].NodeValue().toString(), "HprFile created by Stemlyxis 1.2.3.4");
    EXPECT_EQ(top.ChildNodes()[3].NodeValue().toString(), "template note");

    EXPECT_EQ(back.AttributeCount(), 5);
    EXPECT_EQ(back.GetAttribute("xmlns:sfd").toString(), QString::fromStdString(kNs));
    EXPECT_EQ(back.GetAttribute("xsi:schemaLocation").toString(),
              "urn:silvanor:stanford2010 HarvestedProduction_V3p5.xsd");
    // The version attribute was never set, so it keeps the value of the loaded file even though
    // the schema location now names another schema.
    EXPECT_EQ(back.Get_Version(), "2.1");
    // The header stands after the machine, because creating an element appends it. The views find
    // it by name, so the reads below don't depend on this order.
    EXPECT_EQ(ChildNames(back), (std::vector<std::string>{"Machine", "HarvestedProductionHeader", "Extension"}));
    EXPECT_EQ(back.Get_HarvestedProductionHeader().Get_ModificationDate().Text(), "2024-05-06T07:08:09.010+02:00");
    EXPECT_EQ(back.Get_HarvestedProductionHeader().Get_ModificationDate().Get_ModificationAuthor(), "Stemlyxis");
    EXPECT_EQ(back.Get_HarvestedProductionHeader().Get_ApplicationVersionModified(), "Stemlyxis 1.2.3.4");
    EXPECT_EQ(ChildText(back.Get_Extension(), "Comment"), "Stems extracted and merged");
    ASSERT_EQ(back.Get_Machine().Count(), 1);
    EXPECT_EQ(back.Get_Machine()[0].Get_MachineKey(), "M");
    EXPECT_EQ(back.Get_Machine()[0].Get_RegistrationNumber(), "ABC123");
}

// ---- root, header and machine ----------------------------------------------------

TEST(V35HeadRoot, AbsentSenderApplicationIsCreatedLastAndSaved)
{
    // The header holds two elements but not SenderApplication, which comes first in its type
    // table.
    auto root = RootOf("<HarvestedProduction xmlns=\"" + kNs + "\"><HarvestedProductionHeader>"
                       "<CreationDate>2021-02-11T10:15:00</CreationDate><CountryCode countryCodeCategory=\"ISO\">752"
                       "</CountryCode></HarvestedProductionHeader><Machine/></HarvestedProduction>");
    auto header = root.Get_HarvestedProductionHeader();
    // The read that creates the element. As with the contact's first name, it is added at the end
    // of the header and not in schema order.
    EXPECT_EQ(header.Get_SenderApplication(), "");
    EXPECT_EQ(ChildNames(header), (std::vector<std::string>{"CreationDate", "CountryCode", "SenderApplication"}));
    EXPECT_EQ(header.Get_CountryCode().Text(), "752");
    EXPECT_EQ(header.Get_CountryCode().Get_CountryCodeCategory(), "ISO");
    EXPECT_EQ(header.Get_CreationDate(), "2021-02-11T10:15:00");

    auto again = RootOf(XmlOf(root)).Get_HarvestedProductionHeader();
    // Checks the reloaded copy before the getter is called on it. If the empty element hadn't been
    // saved, the getter would create it anew and hide the loss.
    EXPECT_EQ(ChildNames(again), (std::vector<std::string>{"CreationDate", "CountryCode", "SenderApplication"}));
    EXPECT_EQ(again.Get_SenderApplication(), "");
    // The root's children in their order: the header first, as it stood.
    EXPECT_EQ(ChildNames(again.ParentNode()), (std::vector<std::string>{"HarvestedProductionHeader", "Machine"}));
}

TEST(V35HeadRoot, MachineListAppendsAfterEveryChildAndInsertsAtChildPositions)
{
    // Header and Extension enclose the two machines, so that a position in the list and a position
    // among the child nodes differ.
    auto root = RootOf("<HarvestedProduction xmlns=\"" + kNs + "\"><HarvestedProductionHeader/>"
                       "<Machine><MachineKey>A</MachineKey></Machine><Machine><MachineKey>B</MachineKey></Machine>"
                       "<Extension/></HarvestedProduction>");
    auto machines = root.Get_Machine();
    ASSERT_EQ(machines.Count(), 2);
    // Add puts the new machine behind every existing child of the root, so it lands after the
    // Extension and not next to the other machines.
    machines.Add().Set_MachineKey("C");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"HarvestedProductionHeader", "Machine", "Machine",
                                                          "Extension", "Machine"}));
    // The argument counts the root's child nodes and not the list's items. Child 0 is the header,
    // so 1 puts D in front of A. Taken as a list index it would have put D between A and B.
    machines.Insert(1).Set_MachineKey("D");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"HarvestedProductionHeader", "Machine", "Machine",
                                                          "Machine", "Extension", "Machine"}));
    // Fatal, because the loop after it indexes the list up to 3.
    ASSERT_EQ(machines.Count(), 4);
    // In document order, which is also the order of the list: D was inserted before A, and C was
    // appended at the very end.
    const char* keys[] = {"D", "A", "B", "C"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(machines[i].Get_MachineKey(), keys[i]) << i;
    EXPECT_EQ(root.ChildNodes()[1], machines[0]);
    // -1 appends in this schema.
    machines.Insert(-1).Set_MachineKey("E");
    EXPECT_EQ(root.ChildNodes().Last(), machines[4]);
    // The root has seven children by now, the header, the extension and five machines, so 8 lies
    // beyond the count.
    EXPECT_EQ(ErrorOf([&] { machines.Insert(8); }), "List index out of bounds (8)");
    // The failed insert added no machine.
    EXPECT_EQ(machines.Count(), 5);
}

TEST(V35HeadRoot, RootAttributesAreText)
{
    // The element has no children, so the count at the end of the test also shows whether reading
    // attributes creates elements.
    auto root = RootOf("<HarvestedProduction xmlns=\"" + kNs + "\" messageType=\"HarvestedProduction\" "
                       "areaUnit=\"hectare\" diameterUnit=\"mm\" lengthUnit=\"cm\" volumeUnit=\"m3\" weightUnit=\"kg\" "
                       "version=\"3.5\" versionDate=\"2016-03-15\"/>");
    // Each entry pairs a read with its expected text. The lambdas capture the root by reference
    // and run later, in the loop, so they have to be used while it is in scope.
    const std::pair<std::function<QString()>, const char*> reads[] = {
        {[&] { return root.Get_MessageType(); }, "HarvestedProduction"},
        {[&] { return root.Get_AreaUnit(); }, "hectare"},
        {[&] { return root.Get_DiameterUnit(); }, "mm"},
        {[&] { return root.Get_LengthUnit(); }, "cm"},
        {[&] { return root.Get_VolumeUnit(); }, "m3"},
        {[&] { return root.Get_WeightUnit(); }, "kg"},
        {[&] { return root.Get_Version(); }, "3.5"},
        {[&] { return root.Get_VersionDate(); }, "2016-03-15"},
    };
    for (const auto& [read, value] : reads)
        EXPECT_EQ(read(), value);
    // The trailing zero has to survive: a version kept as a number would come back as 3.5.
    root.Set_Version("3.50");
    EXPECT_EQ(root.GetAttribute("version").toString(), "3.50");
    EXPECT_EQ(root.ChildNodes().Count(), 0);
}

TEST(V35HeadMachine, OperatorKeysAreCardinals)
{
    // Texts and what they become as an unsigned 32-bit value. Out-of-range whole numbers don't
    // fail but keep their low 32 bits: "-1" gives 4294967295, and "4294967296", which is 2^32,
    // gives 0.
    struct Case {
        const char* text;
        std::uint32_t value;
        const char* error; // start of the message, or nullptr
    } cases[] = {
        {"4000000000", 4000000000u, nullptr},
        {"-1", 4294967295u, nullptr},
        {"4294967296", 0u, nullptr},
        {"17", 17u, nullptr},
        {"", 0u, "Could not convert variant of type (Null) into type"},
        {"key", 0u, "Could not convert variant of type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto op = Machine(std::string("<OperatorDefinition><OperatorKey>") + c.text +
                          "</OperatorKey></OperatorDefinition>")
                      .Get_OperatorDefinition()[0];
        // An empty text counts as Null and a word can't be converted, so both raise an error and
        // don't yield 0. Only the beginning of the message is compared.
        if (c.error) {
            const std::string msg = ErrorOf([&] { op.Get_OperatorKey(); });
            EXPECT_EQ(msg.rfind(c.error, 0), 0u) << msg;
        } else {
            EXPECT_EQ(op.Get_OperatorKey(), c.value);
        }
    }
    auto op = Machine("<OperatorDefinition/>").Get_OperatorDefinition()[0];
    EXPECT_EQ(ErrorOf([&] { op.Get_OperatorKey(); }).rfind("Could not convert variant of type (Null)", 0), 0u);
    // The read just before failed, yet it has left an OperatorKey element behind: the element is
    // created first and its empty content then fails to convert.
    EXPECT_TRUE(op.FindChild("OperatorKey"));
    // Fills the element that the failed read created, so there is still just one key.
    op.Set_OperatorKey(4000000000u);
    EXPECT_EQ(ChildText(op, "OperatorKey"), "4000000000");
    EXPECT_EQ(op.Get_OperatorKey(), 4000000000u);
    op.Get_OperatorUserID().Set_Agency("Other");
    op.Get_OperatorUserID().SetText("op-1");
    op.Get_ContactInformation().Set_FirstName("Anna");
    // The order follows the calls that created the elements: the key came from the failed read,
    // the other two from the getters in the lines above.
    EXPECT_EQ(ChildNames(op), (std::vector<std::string>{"OperatorKey", "OperatorUserID", "ContactInformation"}));
    EXPECT_EQ(ChildText(op, "OperatorUserID"), "op-1");
}

TEST(V35HeadMachine, TrackingCollectsItsPointsWithCoordinatesAndKeys)
{
    // The three points differ in completeness: the first has each member that is read below, the
    // second and third only a few. The reads keep to what each point contains.
    auto machine = Machine(
        "<MachineKey>1</MachineKey><Tracking>"
        "<TrackCoordinates receiverPosition=\"Base machine position\" coordinateReferenceSystem=\"WGS84\">"
        "<Latitude latitudeCategory=\"WGS84\">57.72</Latitude><Longitude longitudeCategory=\"WGS84\">14.22</Longitude>"
        "<Altitude>210.5</Altitude><CoordinateDate>2021-02-11T11:00:00</CoordinateDate>"
        "<Extension extensionAction=\"ignore\"/>"
        "<TrackingKey>T-7a</TrackingKey><ObjectKey>3000000000</ObjectKey><SubObjectKey>2</SubObjectKey>"
        "<CableTractionAssist>TRUE</CableTractionAssist></TrackCoordinates>"
        "<TrackCoordinates><TrackingKey>8</TrackingKey><CableTractionAssist>0</CableTractionAssist></TrackCoordinates>"
        "<TrackCoordinates><TrackingKey>9</TrackingKey></TrackCoordinates>"
        "</Tracking><Extension/>");
    IXMLTrackingType tracking = machine.Get_Tracking();
    // The number of TrackCoordinates elements directly under Tracking. It is fatal because the
    // checks go on by index.
    ASSERT_EQ(tracking.Count(), 3);
    IXMLTrackCoordinatesType p = tracking.Get_TrackCoordinates(0);
    // The typed getter and the general Get_Item lead to the same node, so either may be used.
    EXPECT_EQ(p, tracking.Get_Item(0));
    EXPECT_EQ(p.Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(p.Get_CoordinateReferenceSystem(), "WGS84");
    EXPECT_EQ(p.Get_Latitude().Text(), "57.72");
    EXPECT_EQ(p.Get_Latitude().Get_LatitudeCategory(), "WGS84");
    EXPECT_EQ(p.Get_Longitude().Text(), "14.22");
    EXPECT_EQ(p.Get_Longitude().Get_LongitudeCategory(), "WGS84");
    EXPECT_EQ(p.Get_Altitude(), "210.5");
    EXPECT_EQ(p.Get_CoordinateDate(), "2021-02-11T11:00:00");
    EXPECT_EQ(p.Get_Extension().Get_ExtensionAction(), "ignore");
    EXPECT_EQ(p.Get_TrackingKey(), "T-7a");
    // A point is also a coordinates view: position, date and extension come from the base, the
    // keys from the derived view. The object key lies above 2^31 and is read as unsigned.
    EXPECT_EQ(p.Get_ObjectKey(), 3000000000u);
    EXPECT_EQ(p.Get_SubObjectKey(), 2u);
    EXPECT_TRUE(p.Get_CableTractionAssist());
    EXPECT_EQ(tracking[1].Get_TrackingKey(), "8");
    EXPECT_FALSE(tracking[1].Get_CableTractionAssist());
    // Valid indexes run from 0 to 2, so asking for item 3 raises an error and doesn't create a
    // point.
    EXPECT_EQ(ErrorOf([&] { tracking.Get_TrackCoordinates(3); }), "List index out of bounds (3)");

    // Append and insert work on the Tracking element's children.
    tracking.Add().Set_TrackingKey("last");
    // Position 0 is in front of the first child of Tracking. Since Tracking holds only points
    // here, child positions and item indexes coincide.
    tracking.Insert(0).Set_TrackingKey("first");
    ASSERT_EQ(tracking.Count(), 5);
    EXPECT_EQ(tracking[0].Get_TrackingKey(), "first");
    EXPECT_EQ(tracking[4].Get_TrackingKey(), "last");
    // The new points went into the Tracking element, so the machine itself has gained no child.
    EXPECT_EQ(ChildNames(machine), (std::vector<std::string>{"MachineKey", "Tracking", "Extension"}));
}

TEST(V35HeadMachine, BooleanAndTextKeysOfTrackPoints)
{
    // Accepted spellings of a truth value: the words in the letter cases shown, and numbers, of
    // which 0 is false and another one such as 5 is true.
    const std::pair<const char*, bool> texts[] = {{"TRUE", true}, {"True", true}, {"true", true}, {"1", true},
                                                  {"5", true},    {"false", false}, {"FALSE", false}, {"0", false}};
    for (const auto& [text, value] : texts) {
        SCOPED_TRACE(text);
        auto p = Bind<IXMLTrackCoordinatesType>("<TrackCoordinates xmlns=\"" + kNs + "\"><CableTractionAssist>" +
                                                text + "</CableTractionAssist></TrackCoordinates>");
        EXPECT_EQ(p.Get_CableTractionAssist(), value);
    }
    auto p = Bind<IXMLTrackCoordinatesType>("<TrackCoordinates xmlns=\"" + kNs + "\"/>");
    // An absent element isn't read as false. The read fails with the Null conversion error, so a
    // caller has to check for presence when the element may be lacking.
    EXPECT_EQ(ErrorOf([&] { p.Get_CableTractionAssist(); }).rfind("Could not convert variant of type (Null)", 0), 0u);
    // Written as the lower-case words, whatever spelling a document used before.
    p.Set_CableTractionAssist(true);
    EXPECT_EQ(ChildText(p, "CableTractionAssist"), "true");
    p.Set_CableTractionAssist(false);
    EXPECT_EQ(ChildText(p, "CableTractionAssist"), "false");
    // The key has leading zeros and letters, which only survive because it is handled as text.
    p.Set_TrackingKey("00A7b-x");
    EXPECT_EQ(p.Get_TrackingKey(), "00A7b-x");
    EXPECT_EQ(ChildText(p, "TrackingKey"), "00A7b-x");
    // The largest 32-bit value is written with its unsigned digits and not as -1.
    p.Set_ObjectKey(4294967295u);
    EXPECT_EQ(ChildText(p, "ObjectKey"), "4294967295");
}

TEST(V35HeadMachine, DefinitionListsSeeOnlyTheirOwnChildren)
{
    // The two stems are separated by an object definition, so a list that took neighbouring
    // elements and not elements by name would show a wrong count.
    auto machine = Machine("<MachineKey>1</MachineKey><OperatorDefinition><OperatorKey>1</OperatorKey>"
                           "</OperatorDefinition><Stem><StemKey>1</StemKey></Stem>"
                           "<ObjectDefinition><ObjectKey>5</ObjectKey><ObjectUserID>Obj-1</ObjectUserID>"
                           "</ObjectDefinition><Stem><StemKey>2</StemKey></Stem>");
    auto objects = machine.Get_ObjectDefinition();
    ASSERT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects[0].Get_ObjectKey(), 5u);
    EXPECT_EQ(objects[0].Get_ObjectUserID().Text(), "Obj-1");
    // The object is item 0 of its list but child 3 of the machine, after the key, the operator and
    // the first stem.
    EXPECT_EQ(objects[0], machine.ChildNodes()[3]);
    EXPECT_EQ(ErrorOf([&] { objects.Get_Item(1); }), "List index out of bounds (1)");

    auto stems = machine.Get_Stem();
    ASSERT_EQ(stems.Count(), 2);
    // Removes both stems although another element stands between them, and leaves that element
    // alone.
    stems.Clear();
    EXPECT_EQ(stems.Count(), 0);
    // FindChild is used because it only looks, so the child names checked next are those that
    // Clear left behind.
    EXPECT_FALSE(machine.FindChild("Stem"));
    EXPECT_EQ(ChildNames(machine), (std::vector<std::string>{"MachineKey", "OperatorDefinition", "ObjectDefinition"}));

    // A stem node from another document, inserted through the child nodes.
    auto other = Machine("<Stem><StemKey>42</StemKey></Stem>").Get_Stem()[0];
    // The stem comes from a separate document. The list obtained earlier sees it at once, as it
    // does with stems added in other ways.
    machine.ChildNodes().Insert(1, other);
    ASSERT_EQ(stems.Count(), 1);
    EXPECT_EQ(stems[0].Get_StemKey(), 42u);
    EXPECT_EQ(machine.ChildNodes()[1], stems[0]);
    // Remove returns the index the item had in the list. The only stem was item 0, although it was
    // child 1 of the machine.
    EXPECT_EQ(stems.Remove(stems[0]), 0);
    EXPECT_EQ(stems.Count(), 0);

    // Lists of a machine without such children are empty and grow by append.
    EXPECT_EQ(machine.Get_SpeciesGroupDefinition().Count(), 0);
    // Asking for a list and counting it adds nothing to the machine. That differs from a getter
    // for a single child, which creates the element.
    EXPECT_EQ(machine.Get_ProductDefinition().Count(), 0);
    EXPECT_EQ(machine.Get_DiameterSectionDefinition().Count(), 0);
    // Add creates an element with the list's own tag and returns its view, so the key can be set
    // in the same statement.
    machine.Get_ProductDefinition().Add().Set_ProductKey(9);
    EXPECT_EQ(machine.ChildNodes().Last().NodeName(), "ProductDefinition");
    EXPECT_EQ(machine.Get_ProductDefinition()[0].Get_ProductKey(), 9u);
}

// ---- loader -------------------------------------------------------------------------

TEST_F(V35HeadDocumentFramework, LoaderAcceptsTheRootInAnyNamespaceAndNothingElse)
{
    // The same small document in four namespace situations: with the schema's URI, without any,
    // with another one, and with a prefix.
    struct Case {
        const char* what;
        QByteArray xml;
    } roots[] = {
        {"schema namespace", "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"3.5\">"
                             "<Machine><MachineKey>7</MachineKey></Machine></HarvestedProduction>"},
        {"no namespace", "<HarvestedProduction version=\"3.5\"><Machine><MachineKey>7</MachineKey></Machine>"
                         "</HarvestedProduction>"},
        {"another namespace", "<HarvestedProduction xmlns=\"urn:example:other-namespace\" version=\"3.5\">"
                              "<Machine><MachineKey>7</MachineKey></Machine></HarvestedProduction>"},
        {"prefixed", "<hp:HarvestedProduction xmlns:hp=\"urn:silvanor:stanford2010\" version=\"3.5\">"
                     "<hp:Machine><hp:MachineKey>7</hp:MachineKey></hp:Machine></hp:HarvestedProduction>"},
    };
    for (const auto& c : roots) {
        SCOPED_TRACE(c.what);
        IXMLHarvestedProductionType root;
        // The assignment happens inside the lambda, so that a failing load is reported with its
        // message and ends the test before the empty root view is used.
        ASSERT_EQ(ErrorOf([&] { root = LoadHarvestedProduction(Write(c.xml)); }), "(no error)");
        EXPECT_EQ(root.Get_Version(), "3.5");
        ASSERT_EQ(root.Get_Machine().Count(), 1);
        EXPECT_EQ(root.Get_Machine()[0].Get_MachineKey(), "7");
        // A child in another namespace than the root's is no machine.
        QByteArray foreign = c.xml;
        // The last "</" in the text begins the closing tag of the root, so the foreign Machine
        // becomes the root's last child. Its own default namespace makes it differ from the root
        // in all four cases, also in the one without a namespace.
        foreign.insert(foreign.lastIndexOf("</"), "<Machine xmlns=\"urn:other\"><MachineKey>8</MachineKey></Machine>");
        auto other = RootOf(foreign.toStdString());
        // Still one machine, since the list takes only children in the root's namespace. The key
        // then shows that it is the original one.
        EXPECT_EQ(other.Get_Machine().Count(), 1);
        EXPECT_EQ(other.Get_Machine()[0].Get_MachineKey(), "7");
    }

    // Well-formed documents whose root has another name, once plain and once with a prefix. Both
    // must be refused even though the namespace is the right one.
    const std::pair<const char*, QByteArray> failures[] = {
        {"another root", "<OperationalMonitoring xmlns=\"urn:silvanor:stanford2010\" version=\"3.5\"/>"},
        {"prefixed other root", "<hp:OperationalMonitoring xmlns:hp=\"urn:silvanor:stanford2010\"/>"},
    };
    for (const auto& [what, xml] : failures) {
        SCOPED_TRACE(what);
        EXPECT_EQ(ErrorOf([&] { LoadHarvestedProduction(Write(xml)); }), "Interface not supported");
    }
    // The text breaks off with two elements open. Only the line number is looked for, so the rest
    // of the parser's wording may vary.
    const std::string cut = ErrorOf([&] { LoadHarvestedProduction(Write("<HarvestedProduction><Machine>")); });
    EXPECT_NE(cut.find("Line: 1"), std::string::npos) << cut;
    // For a file that doesn't exist only the file name is required in the message, so that a user
    // can see which path failed.
    const std::string missing = ErrorOf([&] { LoadHarvestedProduction(dir.filePath("absent.hpr")); });
    EXPECT_NE(missing.find("absent.hpr"), std::string::npos) << missing;
}

TEST_F(V35HeadDocumentFramework, EachLoadIsItsOwnDocumentWithTheRulesOfThisSchema)
{
    const QString path = Write("<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\"><Machine>"
                               "<MachineKey>K</MachineKey><Stem/></Machine></HarvestedProduction>");
    // The same path is loaded twice to show that the loader keeps no shared document: a change in
    // one mustn't appear in the other.
    auto a = LoadHarvestedProduction(path);
    auto b = LoadHarvestedProduction(path);
    EXPECT_NE(a.OwnerDocument(), b.OwnerDocument());
    a.Get_Machine()[0].Set_MachineKey("changed");
    EXPECT_EQ(b.Get_Machine()[0].Get_MachineKey(), "K");

    // The machine outlives the root view that reached it.
    IXMLMachineHarvestedProductionType machine = LoadHarvestedProduction(path).Get_Machine()[0];
    // The root view and the machine list were temporaries of the previous statement. The read
    // succeeds because the machine view keeps its document alive by itself.
    EXPECT_EQ(machine.Get_MachineKey(), "K");

    // A document bound by the 4.0 views before takes this schema's rule:
    // insert at -1 appends.
    DocPtr doc = Document::LoadFromFile(path);
    // The returned view is dropped: the call is made for its effect on the document. It binds the
    // document to the 4.0 rules first, so the next line has something to override.
    stemlyx::hpr::v40::BindHarvestedProduction(doc);
    auto stems = BindHarvestedProduction(doc).Get_Machine()[0].Get_Stem();
    // The machine has one Stem from the file. The insert succeeds and brings the count to 2, with
    // the new stem as the last child, which shows that the latest binding sets the rule.
    ASSERT_EQ(ErrorOf([&] { stems.Insert(-1); }), "(no error)");
    EXPECT_EQ(stems.Count(), 2);
    EXPECT_EQ(doc->DocumentElement().ChildNodes()[0].ChildNodes().Last(), stems[1]);
}

// ---- species groups -----------------------------------------------------------------

TEST(V35SpeciesGroup, OneDefinitionAnswersAllThreeLevels)
{
    // One definition with members from each of the three levels. The second stem type leaves out
    // its name on purpose, and the bark, sound-knot and butt-end parts are left to other tests.
    auto m = Machine(
        "<SpeciesGroupDefinition>"
        "<SpeciesGroupKey>2147483648</SpeciesGroupKey>"
        "<SpeciesGroupModificationDate modificationAuthor=\"op\">2020-03-20T09:52:03</SpeciesGroupModificationDate>"
        "<SpeciesGroupUserID agency=\"Other\">Furu#1</SpeciesGroupUserID><SpeciesGroupName>Furu</SpeciesGroupName>"
        "<SpeciesGroupInfo modificationRestricted=\"false\">Pinus</SpeciesGroupInfo>"
        "<SpeciesGroupVersion modificationRestricted=\"true\">v7</SpeciesGroupVersion>"
        "<StemTypeDefinition><StemTypeCode>01</StemTypeCode><StemTypeName>stam1</StemTypeName></StemTypeDefinition>"
        "<StemTypeDefinition><StemTypeCode>2</StemTypeCode></StemTypeDefinition>"
        "<LoggingOrganisation><ContactInformation><FirstName>Ann</FirstName></ContactInformation>"
        "<District>North</District><Team>T4</Team></LoggingOrganisation>"
        "<Extension extensionAction=\"keep\"/><SpeciesGroupPresentationOrder>3</SpeciesGroupPresentationOrder>"
        "<DBHHeight modificationRestricted=\"true\">130</DBHHeight>"
        "<Grades modificationRestricted=\"false\"><StartGrade>2</StartGrade><MTHStartGrade>7</MTHStartGrade>"
        "<Grade><GradeNumber>1</GradeNumber><GradeName>Kv1</GradeName></Grade>"
        "<Grade><GradeNumber>2</GradeNumber><GradeName>Kv2</GradeName></Grade></Grades>"
        "<EstonianVolumeParameters><ParameterA1>0.1</ParameterA1><ParameterA2>-0.2</ParameterA2>"
        "<ParameterA3>3e-4</ParameterA3></EstonianVolumeParameters>"
        "<StemCode modificationRestricted=\"true\">11</StemCode><StemCode>12</StemCode>"
        "</SpeciesGroupDefinition>");
    ASSERT_EQ(m.Get_SpeciesGroupDefinition().Count(), 1);
    IXMLSpeciesGroupDefinitionWithDetailsAndKeyType sg = m.Get_SpeciesGroupDefinition()[0];
    // 2147483648 is 2^31, the first value that a signed 32-bit number can't hold.
    EXPECT_EQ(sg.Get_SpeciesGroupKey(), 2147483648u);

    // The references to the base views stand for the same element, so each level can be read
    // without casts. The getters are callable through a const reference, even those that may
    // create an element.
    const IXMLCommonSpeciesGroupDefinitionType& common = sg;
    EXPECT_EQ(common.Get_SpeciesGroupModificationDate().Text(), "2020-03-20T09:52:03");
    EXPECT_EQ(common.Get_SpeciesGroupModificationDate().Get_ModificationAuthor(), "op");
    EXPECT_EQ(common.Get_SpeciesGroupUserID().Text(), "Furu#1");
    EXPECT_EQ(common.Get_SpeciesGroupUserID().Get_Agency(), "Other");
    EXPECT_EQ(common.Get_SpeciesGroupName(), "Furu");
    EXPECT_EQ(common.Get_SpeciesGroupInfo().Text(), "Pinus");
    EXPECT_FALSE(common.Get_SpeciesGroupInfo().Get_ModificationRestricted());
    EXPECT_EQ(common.Get_SpeciesGroupVersion().Text(), "v7");
    EXPECT_TRUE(common.Get_SpeciesGroupVersion().Get_ModificationRestricted());
    ASSERT_EQ(common.Get_StemTypeDefinition().Count(), 2);
    EXPECT_EQ(common.Get_StemTypeDefinition()[0].Get_StemTypeCode(), "01");
    EXPECT_EQ(common.Get_StemTypeDefinition()[0].Get_StemTypeName(), "stam1");
    // This StemTypeName is absent, so the read adds an empty one to the document. That is why the
    // text for the comparison further down is taken only after these reads.
    EXPECT_EQ(common.Get_StemTypeDefinition()[1].Get_StemTypeName(), "");
    EXPECT_EQ(common.Get_LoggingOrganisation().Get_ContactInformation().Get_FirstName(), "Ann");
    EXPECT_EQ(common.Get_LoggingOrganisation().Get_District(), "North");
    EXPECT_EQ(common.Get_LoggingOrganisation().Get_Team(), "T4");
    EXPECT_EQ(common.Get_Extension().Get_ExtensionAction(), "keep");
    EXPECT_EQ(common.Get_SpeciesGroupPresentationOrder(), 3u);

    // Second level of the same element: grades, height, volume parameters and stem codes, reached
    // again without any conversion of the view.
    const IXMLSpeciesGroupDefinitionWithDetailsType& details = sg;
    EXPECT_EQ(details.Get_DBHHeight().Text(), "130");
    EXPECT_TRUE(details.Get_DBHHeight().Get_ModificationRestricted());
    auto grades = details.Get_Grades();
    EXPECT_FALSE(grades.Get_ModificationRestricted());
    EXPECT_EQ(grades.Get_StartGrade(), 2u);
    EXPECT_EQ(grades.Get_MTHStartGrade(), 7u);
    ASSERT_EQ(grades.Get_Grade().Count(), 2);
    EXPECT_EQ(grades.Get_Grade()[1].Get_GradeNumber(), 2u);
    EXPECT_EQ(grades.Get_Grade()[1].Get_GradeName(), "Kv2");
    EXPECT_EQ(details.Get_EstonianVolumeParameters().Get_ParameterA1(), "0.1");
    EXPECT_EQ(details.Get_EstonianVolumeParameters().Get_ParameterA2(), "-0.2");
    EXPECT_EQ(details.Get_EstonianVolumeParameters().Get_ParameterA3(), "3e-4");
    // The StemCode elements are a list with an own text and an attribute each. Only the first has
    // the attribute, so it is read for that one alone: reading an absent Boolean would fail.
    auto codes = details.Get_StemCode();
    ASSERT_EQ(codes.Count(), 2);
    EXPECT_EQ(codes[0].Text(), "11");
    EXPECT_TRUE(codes[0].Get_ModificationRestricted());
    EXPECT_EQ(codes[1].Text(), "12");

    // Reading present members changed nothing but nothing was absent either.
    const std::string before = XmlOf(sg);
    // Both reads are of members that are present, and counting a list creates nothing, so the
    // saved text has to stay the same.
    sg.Get_SpeciesGroupName();
    sg.Get_StemCode().Count();
    EXPECT_EQ(XmlOf(sg), before);

    // A key of 2^31 and more is written as its unsigned digits.
    sg.Set_SpeciesGroupKey(4294967295u);
    // Checked in the raw text as well as through the getter, because a value written as -1 would
    // read back as the same unsigned number and go unnoticed.
    EXPECT_EQ(ChildText(sg, "SpeciesGroupKey"), "4294967295");
    EXPECT_EQ(sg.Get_SpeciesGroupKey(), 4294967295u);
    sg.Set_SpeciesGroupName("Tall");
    // Zero is written as "0" and not treated as an empty value.
    sg.Set_SpeciesGroupPresentationOrder(0);
    EXPECT_EQ(ChildText(sg, "SpeciesGroupName"), "Tall");
    EXPECT_EQ(ChildText(sg, "SpeciesGroupPresentationOrder"), "0");
}

TEST(V35SpeciesGroup, EveryNumberIsACardinalAndEveryConstantText)
{
    // The definition starts empty, so the numbers tested first are absent and their first read
    // must fail.
    auto sg = Machine("<SpeciesGroupDefinition/>").Get_SpeciesGroupDefinition()[0];
    // Each of these getters creates its element in the empty definition. The views are kept, and
    // the lambdas below work on the same elements.
    auto bark = sg.Get_BarkFunction();
    auto knot = sg.Get_SoundKnotFunction();
    auto butt = sg.Get_ButtEndProfileExtrapolation();
    // Items are added to obtain an element that can carry the attributes. Each Add returns an
    // empty item.
    auto german = bark.Get_German().Add();
    auto distance = bark.Get_GermanDistanceBased().Get_BarkDeduction().Add();
    auto coefficient = butt.Get_ButtEndProfileExtrapolationTable().Add();
    auto grade = sg.Get_Grades().Get_Grade().Add();

    // One row for each number: the setter and getter are wrapped in lambdas, so that one loop can
    // put differently named members through the same checks. The lambdas refer to the local views
    // above.
    struct Number {
        const char* name;
        IXMLNode node; // holder of the element or attribute
        // Tells the loop where to look for the raw text, since an attribute isn't among the child
        // elements that ChildText searches.
        bool attribute;
        std::function<void(std::uint32_t)> set;
        std::function<std::uint32_t()> get;
    } numbers[] = {
        {"SpeciesGroupKey", sg, false, [&](auto v) { sg.Set_SpeciesGroupKey(v); },
         [&] { return sg.Get_SpeciesGroupKey(); }},
        {"SpeciesGroupPresentationOrder", sg, false, [&](auto v) { sg.Set_SpeciesGroupPresentationOrder(v); },
         [&] { return sg.Get_SpeciesGroupPresentationOrder(); }},
        {"StartGrade", sg.Get_Grades(), false, [&](auto v) { sg.Get_Grades().Set_StartGrade(v); },
         [&] { return sg.Get_Grades().Get_StartGrade(); }},
        {"MTHStartGrade", sg.Get_Grades(), false, [&](auto v) { sg.Get_Grades().Set_MTHStartGrade(v); },
         [&] { return sg.Get_Grades().Get_MTHStartGrade(); }},
        {"GradeNumber", grade, false, [&](auto v) { grade.Set_GradeNumber(v); },
         [&] { return grade.Get_GradeNumber(); }},
        {"SoundKnotFunctionGrade", knot, false, [&](auto v) { knot.Set_SoundKnotFunctionGrade(v); },
         [&] { return knot.Get_SoundKnotFunctionGrade(); }},
        {"ReferenceHeight", butt, false, [&](auto v) { butt.Set_ReferenceHeight(v); },
         [&] { return butt.Get_ReferenceHeight(); }},
        {"lowerDiameterLimit", german, true, [&](auto v) { german.Set_LowerDiameterLimit(v); },
         [&] { return german.Get_LowerDiameterLimit(); }},
        {"distanceClassLowerLimit", distance, true, [&](auto v) { distance.Set_DistanceClassLowerLimit(v); },
         [&] { return distance.Get_DistanceClassLowerLimit(); }},
        {"dBHClassLowerLimit", distance, true, [&](auto v) { distance.Set_DBHClassLowerLimit(v); },
         [&] { return distance.Get_DBHClassLowerLimit(); }},
        {"diameterClass", coefficient, true, [&](auto v) { coefficient.Set_DiameterClass(v); },
         [&] { return coefficient.Get_DiameterClass(); }},
        {"distanceClass", coefficient, true, [&](auto v) { coefficient.Set_DistanceClass(v); },
         [&] { return coefficient.Get_DistanceClass(); }},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.name);
        // Each number is read before it is first set: an absent Cardinal raises the Null error and
        // doesn't come back as 0.
        EXPECT_EQ(ErrorOf([&] { n.get(); }).rfind("Could not convert variant of type (Null)", 0), 0u);
        // Zero, the first value beyond the signed range, and the largest 32-bit value. The last
        // two would turn negative if a signed number were used anywhere on the way.
        for (std::uint32_t v : {0u, 2147483648u, 4294967295u}) {
            n.set(v);
            const QString text = n.attribute ? n.node.GetAttribute(n.name).toString()
                                             : QString::fromStdString(ChildText(n.node, n.name));
            // Compares the raw text with the unsigned digits, independently of the getter.
            EXPECT_EQ(text, QString::number(v));
            EXPECT_EQ(n.get(), v);
        }
    }

    // Constants, codes and coordinates pass as text, exactly as written.
    auto zacco = bark.Get_SwedishZacco();
    // As above, the getters create empty elements, and the Add calls create items, to give the
    // text members somewhere to stand.
    auto logistic = bark.Get_LogisticTypeBarkModel();
    auto pine = bark.Get_Silvanor2004ScotsPine();
    auto estonian = sg.Get_EstonianVolumeParameters();
    auto parameter = butt.Get_ButtEndProfileExtrapolationFunction().Add();
    auto stemType = sg.Get_StemTypeDefinition().Add();
    // The counterpart of Number for text members. ConstantA and FactorB occur twice, once for the
    // bark model and once for the sound-knot function, so each row carries the element that holds
    // it.
    struct Text {
        const char* name;
        IXMLNode node;
        std::function<void(const QString&)> set;
        std::function<QString()> get;
    } texts[] = {
        {"ConstantA", zacco, [&](auto v) { zacco.Set_ConstantA(v); }, [&] { return zacco.Get_ConstantA(); }},
        {"FactorB", zacco, [&](auto v) { zacco.Set_FactorB(v); }, [&] { return zacco.Get_FactorB(); }},
        {"ConstantA", knot, [&](auto v) { knot.Set_ConstantA(v); }, [&] { return knot.Get_ConstantA(); }},
        {"FactorB", knot, [&](auto v) { knot.Set_FactorB(v); }, [&] { return knot.Get_FactorB(); }},
        {"FactorC", knot, [&](auto v) { knot.Set_FactorC(v); }, [&] { return knot.Get_FactorC(); }},
        {"ToleranceD", knot, [&](auto v) { knot.Set_ToleranceD(v); }, [&] { return knot.Get_ToleranceD(); }},
        {"a1", logistic, [&](auto v) { logistic.Set_A1(v); }, [&] { return logistic.Get_A1(); }},
        {"a2", logistic, [&](auto v) { logistic.Set_A2(v); }, [&] { return logistic.Get_A2(); }},
        {"a3", logistic, [&](auto v) { logistic.Set_A3(v); }, [&] { return logistic.Get_A3(); }},
        {"b1", logistic, [&](auto v) { logistic.Set_B1(v); }, [&] { return logistic.Get_B1(); }},
        {"b2", logistic, [&](auto v) { logistic.Set_B2(v); }, [&] { return logistic.Get_B2(); }},
        {"b3", logistic, [&](auto v) { logistic.Set_B3(v); }, [&] { return logistic.Get_B3(); }},
        {"Latitude", pine, [&](auto v) { pine.Set_Latitude(v); }, [&] { return pine.Get_Latitude(); }},
        {"ParameterA1", estonian, [&](auto v) { estonian.Set_ParameterA1(v); },
         [&] { return estonian.Get_ParameterA1(); }},
        {"ParameterA2", estonian, [&](auto v) { estonian.Set_ParameterA2(v); },
         [&] { return estonian.Get_ParameterA2(); }},
        {"ParameterA3", estonian, [&](auto v) { estonian.Set_ParameterA3(v); },
         [&] { return estonian.Get_ParameterA3(); }},
        {"ParameterValue", parameter, [&](auto v) { parameter.Set_ParameterValue(v); },
         [&] { return parameter.Get_ParameterValue(); }},
        {"StemTypeCode", stemType, [&](auto v) { stemType.Set_StemTypeCode(v); },
         [&] { return stemType.Get_StemTypeCode(); }},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        // For text an absent member reads as "" and raises no error, in contrast to the numbers
        // above.
        EXPECT_EQ(t.get(), "");
        // Values that a numeric conversion would alter or reject: a decimal comma, an exponent and
        // leading zeros. Each must come back character for character.
        for (const char* v : {"3.52", "-0,0289", "1.5E-3", "007"}) {
            t.set(v);
            EXPECT_EQ(ChildText(t.node, t.name), v);
            EXPECT_EQ(t.get(), v);
        }
    }
}

TEST(V35SpeciesGroup, BarkDeductionBindsByItsParent)
{
    // BarkDeduction occurs under both German and GermanDistanceBased with different attributes.
    // Under the second parent the deductions and the class limits are mixed, so each list has to
    // pick out its own tag.
    auto bark = Bind<IXMLBarkFunctionType>(
        "<BarkFunction xmlns=\"" + kNs + "\" barkFunctionCategory=\"German\" modificationRestricted=\"1\">"
        "<German><BarkDeduction lowerDiameterLimit=\"0\">3</BarkDeduction>"
        "<BarkDeduction lowerDiameterLimit=\"200\">4.5</BarkDeduction></German>"
        "<GermanDistanceBased>"
        "<DistanceClassLowerLimit>0</DistanceClassLowerLimit><DistanceClassLowerLimit>100</DistanceClassLowerLimit>"
        "<BarkDeduction distanceClassLowerLimit=\"0\" dBHClassLowerLimit=\"150\">6</BarkDeduction>"
        "<DBHClassLowerLimit>150</DBHClassLowerLimit>"
        "<BarkDeduction distanceClassLowerLimit=\"100\" dBHClassLowerLimit=\"150\">5</BarkDeduction>"
        "</GermanDistanceBased></BarkFunction>");
    EXPECT_EQ(bark.Get_BarkFunctionCategory(), "German");
    EXPECT_TRUE(bark.Get_ModificationRestricted());

    // German is a collection, so it is indexed directly. A BarkDeduction in it has a
    // lowerDiameterLimit.
    IXMLGermanType german = bark.Get_German();
    ASSERT_EQ(german.Count(), 2);
    EXPECT_EQ(german.Get_BarkDeduction(1).Get_LowerDiameterLimit(), 200u);
    EXPECT_EQ(german.Get_BarkDeduction(1).Text(), "4.5");
    EXPECT_EQ(german.Get_BarkDeduction(0), german.Get_Item(0));

    IXMLGermanDistanceType distance = bark.Get_GermanDistanceBased();
    // The distance-based parent isn't a collection: its deductions are one list member among
    // others, and each has two class limits as attributes.
    auto deductions = distance.Get_BarkDeduction();
    ASSERT_EQ(deductions.Count(), 2);
    EXPECT_EQ(deductions[0].Get_DistanceClassLowerLimit(), 0u);
    EXPECT_EQ(deductions[0].Get_DBHClassLowerLimit(), 150u);
    EXPECT_EQ(deductions[1].Get_DistanceClassLowerLimit(), 100u);
    EXPECT_EQ(deductions[1].Text(), "5");
    // Here the getter gives the list of DistanceClassLowerLimit elements below the parent. The
    // getter of the same name on a deduction reads that deduction's attribute and returns one
    // number.
    ASSERT_EQ(distance.Get_DistanceClassLowerLimit().Count(), 2);
    EXPECT_EQ(distance.Get_DistanceClassLowerLimit()[1], 100u);
    ASSERT_EQ(distance.Get_DBHClassLowerLimit().Count(), 1);
    EXPECT_EQ(distance.Get_DBHClassLowerLimit()[0], 150u);

    // A value item has no view: appending 25 adds a plain element.
    IXMLNode added = distance.Get_DistanceClassLowerLimit().Add(25);
    EXPECT_EQ(added.NodeName(), "DistanceClassLowerLimit");
    EXPECT_EQ(added.Text(), "25");
    // The new element is the parent's last child, behind the second deduction, yet it is item 2 of
    // its own list, since only elements of the same tag are counted.
    EXPECT_EQ(distance.ChildNodes().Last(), added);
    EXPECT_EQ(distance.Get_DistanceClassLowerLimit().Count(), 3);
    EXPECT_EQ(distance.Get_DistanceClassLowerLimit()[2], 25u);
    EXPECT_EQ(deductions.Count(), 2);

    // Collections grow at the end and by child position.
    IXMLBarkDeductionType last = german.Add();
    last.Set_LowerDiameterLimit(400);
    // Position 0 is before the first child, so this item becomes the first although it was created
    // last.
    IXMLBarkDeductionType first = german.Insert(0);
    first.Set_LowerDiameterLimit(1);
    ASSERT_EQ(german.Count(), 4);
    // The two from the fixture, 0 and 200, now stand between the inserted 1 and the appended 400.
    // The limits aren't sorted by the collection.
    const std::uint32_t limits[] = {1, 0, 200, 400};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(german.Get_BarkDeduction(i).Get_LowerDiameterLimit(), limits[i]) << i;
    EXPECT_EQ(ErrorOf([&] { german.Get_BarkDeduction(4); }), "List index out of bounds (4)");

    // All five models are offered; an absent one is created empty.
    EXPECT_FALSE(bark.FindChild("LogisticTypeBarkModel"));
    // The getter for the absent model creates it, and reading its constant gives "". Existing
    // models aren't replaced: three of them stand side by side afterwards.
    EXPECT_EQ(bark.Get_LogisticTypeBarkModel().Get_A1(), "");
    EXPECT_EQ(ChildNames(bark), (std::vector<std::string>{"German", "GermanDistanceBased", "LogisticTypeBarkModel"}));
}

TEST(V35SpeciesGroup, EmptyListsGrowByTheirOwnTag)
{
    // The grades exist but hold no Grade, and the sound-knot function doesn't exist at all, so an
    // empty list is met both under a present and under an absent parent.
    auto sg = Machine("<SpeciesGroupDefinition><SpeciesGroupKey>1</SpeciesGroupKey><Grades><StartGrade>1"
                      "</StartGrade></Grades></SpeciesGroupDefinition>")
                  .Get_SpeciesGroupDefinition()[0];
    EXPECT_EQ(sg.Get_StemCode().Count(), 0);
    EXPECT_EQ(sg.Get_StemTypeDefinition().Count(), 0);
    EXPECT_EQ(sg.Get_Grades().Get_Grade().Count(), 0);
    // The list is empty, but reaching it through Get_SoundKnotFunction has created that element.
    // This explains why SoundKnotFunction stands before StemCode in the child names below.
    EXPECT_EQ(sg.Get_SoundKnotFunction().Get_GradeIncluded().Count(), 0);

    // The lists are fetched again for each call. The element added here is found by the later,
    // separately fetched lists, because they read the document and hold no items of their own.
    sg.Get_StemCode().Add().SetText("11");
    sg.Get_StemTypeDefinition().Add().Set_StemTypeCode("1");
    sg.Get_Grades().Get_Grade().Add().Set_GradeNumber(3);
    sg.Get_SoundKnotFunction().Get_GradeIncluded().Add(7);
    EXPECT_EQ(ChildNames(sg), (std::vector<std::string>{"SpeciesGroupKey", "Grades", "SoundKnotFunction", "StemCode",
                                                        "StemTypeDefinition"}));
    EXPECT_EQ(sg.Get_StemCode().Count(), 1);
    EXPECT_EQ(sg.Get_StemCode()[0].Text(), "11");
    EXPECT_EQ(sg.Get_StemTypeDefinition()[0].Get_StemTypeCode(), "1");
    // The grade was added within Grades and not to the species group, so each list grows under the
    // element it was obtained from.
    EXPECT_EQ(ChildNames(sg.Get_Grades()), (std::vector<std::string>{"StartGrade", "Grade"}));
    EXPECT_EQ(sg.Get_Grades().Get_Grade()[0].Get_GradeNumber(), 3u);
    auto included = sg.Get_SoundKnotFunction().Get_GradeIncluded();
    ASSERT_EQ(included.Count(), 1);
    EXPECT_EQ(included[0], 7u);
    EXPECT_EQ(ChildText(sg.Get_SoundKnotFunction(), "GradeIncluded"), "7");
}

TEST(V35SpeciesGroup, AttributesAndOwnTextOfOneElementAreIndependent)
{
    // The first four elements have text but no attribute, so the attribute can be created and then
    // changed while the text is watched.
    auto sg = Machine("<SpeciesGroupDefinition><SpeciesGroupInfo>info</SpeciesGroupInfo>"
                      "<SpeciesGroupVersion>v1</SpeciesGroupVersion><DBHHeight>130</DBHHeight>"
                      "<StemCode>11</StemCode>"
                      "<ButtEndProfileExtrapolation buttEndProfileExtrapolationMethod=\"ExtrapolationFunction\">"
                      "<ReferenceHeight>130</ReferenceHeight>"
                      "<ButtEndProfileExtrapolationTable>"
                      "<ExtrapolationCoefficient diameterClass=\"100\" distanceClass=\"10\">1.5</ExtrapolationCoefficient>"
                      "</ButtEndProfileExtrapolationTable>"
                      "<ButtEndProfileExtrapolationFunction ButtEndProfileExtrapolationFunctionCategory=\"Poikela\">"
                      "<Parameter><ParameterName>a0</ParameterName><ParameterValue>5.5</ParameterValue></Parameter>"
                      "<Parameter><ParameterName>a1</ParameterName><ParameterValue>0.2</ParameterValue></Parameter>"
                      "</ButtEndProfileExtrapolationFunction></ButtEndProfileExtrapolation>"
                      "</SpeciesGroupDefinition>")
                  .Get_SpeciesGroupDefinition()[0];
    // One row for each element that has both a text and the attribute. The struct hides the table
    // helper of the same name within this test only.
    struct Restricted {
        const char* what;
        IXMLNode node;
        std::function<void(bool)> set;
        // Setter and getter go through the species group again on each call, whereas node is a
        // handle taken once. That both agree shows that the getters lead to the same element each
        // time.
        std::function<bool()> get;
        const char* text;
    } rows[] = {
        {"SpeciesGroupInfo", sg.Get_SpeciesGroupInfo(),
         [&](bool v) { sg.Get_SpeciesGroupInfo().Set_ModificationRestricted(v); },
         [&] { return sg.Get_SpeciesGroupInfo().Get_ModificationRestricted(); }, "info"},
        {"SpeciesGroupVersion", sg.Get_SpeciesGroupVersion(),
         [&](bool v) { sg.Get_SpeciesGroupVersion().Set_ModificationRestricted(v); },
         [&] { return sg.Get_SpeciesGroupVersion().Get_ModificationRestricted(); }, "v1"},
        {"DBHHeight", sg.Get_DBHHeight(), [&](bool v) { sg.Get_DBHHeight().Set_ModificationRestricted(v); },
         [&] { return sg.Get_DBHHeight().Get_ModificationRestricted(); }, "130"},
        {"StemCode", sg.Get_StemCode()[0], [&](bool v) { sg.Get_StemCode()[0].Set_ModificationRestricted(v); },
         [&] { return sg.Get_StemCode()[0].Get_ModificationRestricted(); }, "11"},
    };
    for (const Restricted& r : rows) {
        SCOPED_TRACE(r.what);
        r.set(true);
        EXPECT_EQ(r.node.GetAttribute("modificationRestricted").toString(), "true");
        EXPECT_TRUE(r.get());
        EXPECT_EQ(r.node.Text(), r.text);
        // Replacing the text must keep the attribute, and the next step changes the attribute back
        // to false and checks that the new text stays.
        r.node.SetText("changed");
        EXPECT_TRUE(r.get());
        r.set(false);
        EXPECT_FALSE(r.get());
        EXPECT_EQ(r.node.Text(), "changed");
    }

    auto butt = sg.Get_ButtEndProfileExtrapolation();
    EXPECT_EQ(butt.Get_ButtEndProfileExtrapolationMethod(), "ExtrapolationFunction");
    EXPECT_EQ(butt.Get_ReferenceHeight(), 130u);
    auto table = butt.Get_ButtEndProfileExtrapolationTable();
    // The extrapolation table is a collection whose items have two attributes and a text of their
    // own, all of which are read below.
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Get_ExtrapolationCoefficient(0).Get_DiameterClass(), 100u);
    EXPECT_EQ(table.Get_ExtrapolationCoefficient(0).Get_DistanceClass(), 10u);
    EXPECT_EQ(table.Get_ExtrapolationCoefficient(0).Text(), "1.5");

    auto function = butt.Get_ButtEndProfileExtrapolationFunction();
    EXPECT_EQ(function.Get_ButtEndProfileExtrapolationFunctionCategory(), "Poikela");
    // The collection has an attribute next to its items. Changing it must leave the number of
    // parameters as it was, which the next checks confirm.
    function.Set_ButtEndProfileExtrapolationFunctionCategory("Other");
    EXPECT_EQ(function.GetAttribute("ButtEndProfileExtrapolationFunctionCategory").toString(), "Other");
    ASSERT_EQ(function.Count(), 2);
    EXPECT_EQ(function.Get_Parameter(0).Get_ParameterName(), "a0");
    EXPECT_EQ(function.Get_Parameter(1).Get_ParameterValue(), "0.2");
    EXPECT_EQ(ChildNames(function), (std::vector<std::string>{"Parameter", "Parameter"}));
    // The attribute is found under its exact name only.
    auto lower = Bind<IXMLButtEndProfileExtrapolationFunctionType>(
        "<ButtEndProfileExtrapolationFunction xmlns=\"" + kNs +
        "\" buttEndProfileExtrapolationFunctionCategory=\"lower\"/>");
    // The fixture's attribute differs only in its first letter and isn't taken for the member. The
    // read returns "" and adds an attribute under the exact name.
    EXPECT_EQ(lower.Get_ButtEndProfileExtrapolationFunctionCategory(), "");
    // Three attributes: the namespace declaration, the lower-case one from the fixture and the
    // empty one that the read has just created.
    EXPECT_EQ(lower.AttributeCount(), 3);
}

// ---- product definitions ------------------------------------------------------------

namespace {

// A classified product in which each member read by the next test is present. That is a condition
// of the test: it compares the document before and after the reads, and reading an absent member
// would add it. If a read is added there, its element or attribute has to be added here.
const char* kClassified =
    "<ProductDefinition><ProductKey>3000000000</ProductKey><ClassifiedProductDefinition>"
    "<ProductName>SAG</ProductName>"
    "<ModificationDate modificationAuthor=\"op\">2020-03-20</ModificationDate>"
    "<ProductInfo modificationRestricted=\"true\">info</ProductInfo>"
    "<ProductVersion modificationRestricted=\"false\">v2</ProductVersion>"
    "<ProductBuyer><BusinessName>Buyer</BusinessName></ProductBuyer>"
    "<ProductClass>A</ProductClass>"
    "<LoggingOrganisation><District>South</District></LoggingOrganisation>"
    "<ProductDestination><BusinessName>D1</BusinessName></ProductDestination>"
    "<ProductDestination><BusinessName>D2</BusinessName><Address><City>Pite\xC3\xA5</City></Address>"
    "</ProductDestination>"
    "<ProductGroupName>TIMMER</ProductGroupName><StemTypeCode>11</StemTypeCode>"
    "<Extension extensionAction=\"keep\"/>"
    "<ProductPresentationOrder>4</ProductPresentationOrder><ProductDescription>Pine logs</ProductDescription>"
    "<DiameterDefinition modificationRestricted=\"false\">"
    "<DiameterClasses diameterClassCategory=\"Top\">"
    "<DiameterClass><DiameterClassLowerLimit>120</DiameterClassLowerLimit><DiameterClassName>12</DiameterClassName>"
    "</DiameterClass><DiameterClass><DiameterClassLowerLimit>140</DiameterClassLowerLimit></DiameterClass>"
    "<DiameterClassMAX>550</DiameterClassMAX><DiameterClassAdjustment>Adj1</DiameterClassAdjustment>"
    "<DiameterUnderBark>true</DiameterUnderBark></DiameterClasses>"
    "<DiameterMINTop>125</DiameterMINTop><DiameterMAXButt>899</DiameterMAXButt>"
    "<DiameterTopPosition>10</DiameterTopPosition></DiameterDefinition>"
    "<LengthDefinition modificationRestricted=\"true\"><LengthClassAdjustment>Len1</LengthClassAdjustment>"
    "<LengthClass><LengthClassLowerLimit>370</LengthClassLowerLimit><LengthClassMargin>5</LengthClassMargin>"
    "<LongTimberDefinition><LongLogButtMIN>10</LongLogButtMIN><LongLogButtMAX>20</LongLogButtMAX>"
    "</LongTimberDefinition></LengthClass>"
    "<LengthClass><LengthClassLowerLimit>400</LengthClassLowerLimit></LengthClass>"
    "<LengthClassMAX>560</LengthClassMAX></LengthDefinition>"
    "<PriceDefinition modificationRestricted=\"false\"><VolumeDiameterAdjustment>mm</VolumeDiameterAdjustment>"
    "<VolumeDiameterCategory volumeDiameterTopPosition=\"10\">Calculated Norwegian mid</VolumeDiameterCategory>"
    "<VolumeLengthCategory>Physical length cm</VolumeLengthCategory><VolumeUnderBark>1</VolumeUnderBark>"
    "</PriceDefinition>"
    "<ProductCreationDate>2019-01-01</ProductCreationDate><ManualFreeBuck>false</ManualFreeBuck>"
    "<TopLogFreeBuck>True</TopLogFreeBuck><ProductCondition>Buck always</ProductCondition>"
    "<CuttingWindowDefinition modificationRestricted=\"false\"><LowerLengthLimit>-20</LowerLengthLimit>"
    "<UpperLengthLimit>30</UpperLengthLimit></CuttingWindowDefinition>"
    "<PermittedGradesDefinition modificationRestricted=\"true\"><PermittedGradeNumber>1</PermittedGradeNumber>"
    "<PermittedGradeNumber>3</PermittedGradeNumber><GradeToleranceTop>2</GradeToleranceTop>"
    "<GradeToleranceButt>4</GradeToleranceButt></PermittedGradesDefinition>"
    "<LengthDistributionDefinition modificationRestricted=\"false\"><DistributionAllowed>false</DistributionAllowed>"
    "<DistributionCategory>Volume of logs</DistributionCategory><MAXDeviation>0.00000</MAXDeviation>"
    "<DistributionWithinProduct>true</DistributionWithinProduct></LengthDistributionDefinition>"
    "<LimitationDefinition modificationRestricted=\"true\"><LimitationCategory>No limitation</LimitationCategory>"
    "<LimitationResult>No action</LimitationResult></LimitationDefinition>"
    "<ProductMatrixes modificationRestrictedPrice=\"true\" modificationRestrictedDistribution=\"false\" "
    "modificationRestrictedLimitation=\"1\" modificationRestrictedBuckingCriteria=\"0\" "
    "modificationRestrictedLogColorMarking=\"TRUE\">"
    "<ProductMatrixItem diameterClassLowerLimit=\"120\" lengthClassLowerLimit=\"370\"><Price>360</Price>"
    "<Distribution>12</Distribution><Limitation>3</Limitation><BuckingCriteria>No limit</BuckingCriteria>"
    "<LogColorMarking><Color1>true</Color1><Color2>false</Color2><Color3>1</Color3></LogColorMarking>"
    "</ProductMatrixItem>"
    "<ProductMatrixItem diameterClassLowerLimit=\"140\" lengthClassLowerLimit=\"370\"><Price>4000000000</Price>"
    "</ProductMatrixItem></ProductMatrixes>"
    "<LongLogButtHeight>0</LongLogButtHeight>"
    "<ProductUserID agency=\"Other\">p-1</ProductUserID><SpeciesGroupKey>2147483649</SpeciesGroupKey>"
    "</ClassifiedProductDefinition></ProductDefinition>";

} // namespace

TEST(V35ProductDefinition, ClassifiedDefinitionAnswersAllFourLevels)
{
    // The fixture uses no namespace of its own; it takes the default one from the document that
    // Machine puts around it.
    auto m = Machine(kClassified);
    ASSERT_EQ(m.Get_ProductDefinition().Count(), 1);
    auto pd = m.Get_ProductDefinition()[0];
    EXPECT_EQ(pd.Get_ProductKey(), 3000000000u);
    IXMLClassifiedProductDefinitionMachineHarvestedProductionType c = pd.Get_ClassifiedProductDefinition();
    // Taken before the first value is read, so that the comparison at the end covers the reads of
    // all four levels.
    const std::string before = XmlOf(pd);

    // First of the four levels. The same element is then read through the more derived references,
    // which each add their own members to those of the level before.
    const IXMLCommonProductDefinitionType& common = c;
    EXPECT_EQ(common.Get_ProductName(), "SAG");
    EXPECT_EQ(common.Get_ModificationDate().Text(), "2020-03-20");
    EXPECT_EQ(common.Get_ModificationDate().Get_ModificationAuthor(), "op");
    EXPECT_EQ(common.Get_ProductInfo().Text(), "info");
    EXPECT_TRUE(common.Get_ProductInfo().Get_ModificationRestricted());
    EXPECT_EQ(common.Get_ProductVersion().Text(), "v2");
    EXPECT_FALSE(common.Get_ProductVersion().Get_ModificationRestricted());
    EXPECT_EQ(common.Get_ProductBuyer().Get_BusinessName(), "Buyer");
    EXPECT_EQ(common.Get_ProductClass(), "A");
    EXPECT_EQ(common.Get_LoggingOrganisation().Get_District(), "South");
    IXMLContactInformationTypeList destinations = common.Get_ProductDestination();
    // ProductDestination is a list of contact views, so an entry offers the same members as the
    // product's buyer, including the nested address.
    ASSERT_EQ(destinations.Count(), 2);
    EXPECT_EQ(destinations[0].Get_BusinessName(), "D1");
    EXPECT_EQ(destinations[1].Get_Address().Get_City(), "Pite\xC3\xA5");
    EXPECT_EQ(common.Get_ProductGroupName(), "TIMMER");
    EXPECT_EQ(common.Get_StemTypeCode(), "11");
    EXPECT_EQ(common.Get_Extension().Get_ExtensionAction(), "keep");
    EXPECT_EQ(common.Get_ProductPresentationOrder(), 4u);
    EXPECT_EQ(common.Get_ProductDescription(), "Pine logs");

    // Second level: the diameter, length and price definitions. Each is a single child with its
    // own attribute for restricted changes.
    const IXMLProductDefinitionWithCommonDetailsType& commonDetails = c;
    auto dd = commonDetails.Get_DiameterDefinition();
    EXPECT_FALSE(dd.Get_ModificationRestricted());
    EXPECT_EQ(dd.Get_DiameterMINTop(), 125u);
    EXPECT_EQ(dd.Get_DiameterMAXButt(), 899u);
    EXPECT_EQ(dd.Get_DiameterTopPosition(), 10u);
    auto dc = dd.Get_DiameterClasses();
    EXPECT_EQ(dc.Get_DiameterClassCategory(), "Top");
    ASSERT_EQ(dc.Get_DiameterClass().Count(), 2);
    EXPECT_EQ(dc.Get_DiameterClass()[0].Get_DiameterClassName(), "12");
    // Only the lower limit is read from the second class. It has no name element, and asking for
    // the name would add one and spoil the comparison at the end.
    EXPECT_EQ(dc.Get_DiameterClass()[1].Get_DiameterClassLowerLimit(), 140u);
    EXPECT_EQ(dc.Get_DiameterClassMAX(), 550u);
    EXPECT_EQ(dc.Get_DiameterClassAdjustment(), "Adj1");
    EXPECT_TRUE(dc.Get_DiameterUnderBark());
    auto ld = commonDetails.Get_LengthDefinition();
    EXPECT_TRUE(ld.Get_ModificationRestricted());
    EXPECT_EQ(ld.Get_LengthClassAdjustment(), "Len1");
    ASSERT_EQ(ld.Get_LengthClass().Count(), 2);
    EXPECT_EQ(ld.Get_LengthClass()[0].Get_LengthClassLowerLimit(), 370u);
    EXPECT_EQ(ld.Get_LengthClass()[0].Get_LengthClassMargin(), 5u);
    EXPECT_EQ(ld.Get_LengthClass()[0].Get_LongTimberDefinition().Get_LongLogButtMIN(), 10u);
    EXPECT_EQ(ld.Get_LengthClass()[0].Get_LongTimberDefinition().Get_LongLogButtMAX(), 20u);
    EXPECT_EQ(ld.Get_LengthClassMAX(), 560u);
    auto price = commonDetails.Get_PriceDefinition();
    EXPECT_FALSE(price.Get_ModificationRestricted());
    EXPECT_EQ(price.Get_VolumeDiameterAdjustment(), "mm");
    EXPECT_EQ(price.Get_VolumeDiameterCategory().Text(), "Calculated Norwegian mid");
    EXPECT_EQ(price.Get_VolumeDiameterCategory().Get_VolumeDiameterTopPosition(), 10u);
    EXPECT_EQ(price.Get_VolumeLengthCategory(), "Physical length cm");
    EXPECT_TRUE(price.Get_VolumeUnderBark());

    // Third level, with the bucking rules, permitted grades, limits and the price matrix.
    const IXMLProductDefinitionWithDetailsType& details = c;
    EXPECT_EQ(details.Get_ProductCreationDate(), "2019-01-01");
    EXPECT_FALSE(details.Get_ManualFreeBuck());
    EXPECT_TRUE(details.Get_TopLogFreeBuck());
    EXPECT_EQ(details.Get_ProductCondition(), "Buck always");
    EXPECT_FALSE(details.Get_CuttingWindowDefinition().Get_ModificationRestricted());
    // The lower limit is negative, which the signed type of the cutting window allows. A Cardinal
    // would give 4294967276 for -20.
    EXPECT_EQ(details.Get_CuttingWindowDefinition().Get_LowerLengthLimit(), -20);
    EXPECT_EQ(details.Get_CuttingWindowDefinition().Get_UpperLengthLimit(), 30);
    auto pg = details.Get_PermittedGradesDefinition();
    EXPECT_TRUE(pg.Get_ModificationRestricted());
    ASSERT_EQ(pg.Get_PermittedGradeNumber().Count(), 2);
    EXPECT_EQ(pg.Get_PermittedGradeNumber()[1], 3u);
    EXPECT_EQ(pg.Get_GradeToleranceTop(), 2u);
    EXPECT_EQ(pg.Get_GradeToleranceButt(), 4u);
    auto dist = details.Get_LengthDistributionDefinition();
    EXPECT_FALSE(dist.Get_DistributionAllowed());
    EXPECT_EQ(dist.Get_DistributionCategory(), "Volume of logs");
    EXPECT_EQ(dist.Get_MAXDeviation(), "0.00000");
    EXPECT_TRUE(dist.Get_DistributionWithinProduct());
    EXPECT_TRUE(details.Get_LimitationDefinition().Get_ModificationRestricted());
    EXPECT_EQ(details.Get_LimitationDefinition().Get_LimitationCategory(), "No limitation");
    EXPECT_EQ(details.Get_LimitationDefinition().Get_LimitationResult(), "No action");
    EXPECT_EQ(details.Get_LongLogButtHeight(), 0u);

    // The five attributes use different spellings for their truth values, true, false, 1, 0 and
    // TRUE, and each must be read correctly.
    auto matrix = details.Get_ProductMatrixes();
    EXPECT_TRUE(matrix.Get_ModificationRestrictedPrice());
    EXPECT_FALSE(matrix.Get_ModificationRestrictedDistribution());
    EXPECT_TRUE(matrix.Get_ModificationRestrictedLimitation());
    EXPECT_FALSE(matrix.Get_ModificationRestrictedBuckingCriteria());
    EXPECT_TRUE(matrix.Get_ModificationRestrictedLogColorMarking());
    ASSERT_EQ(matrix.Count(), 2);
    auto cell = matrix.Get_ProductMatrixItem(0);
    EXPECT_EQ(cell.Get_DiameterClassLowerLimit(), 120u);
    EXPECT_EQ(cell.Get_LengthClassLowerLimit(), 370u);
    EXPECT_EQ(cell.Get_Price(), 360u);
    EXPECT_EQ(cell.Get_Distribution(), 12u);
    EXPECT_EQ(cell.Get_Limitation(), 3u);
    EXPECT_EQ(cell.Get_BuckingCriteria(), "No limit");
    EXPECT_TRUE(cell.Get_LogColorMarking().Get_Color1());
    EXPECT_FALSE(cell.Get_LogColorMarking().Get_Color2());
    EXPECT_TRUE(cell.Get_LogColorMarking().Get_Color3());
    // The second cell has only a price, so nothing else is read from it. The price lies above the
    // signed 32-bit range.
    EXPECT_EQ(matrix.Get_ProductMatrixItem(1).Get_Price(), 4000000000u);

    EXPECT_EQ(c.Get_ProductUserID().Text(), "p-1");
    EXPECT_EQ(c.Get_ProductUserID().Get_Agency(), "Other");
    EXPECT_EQ(c.Get_SpeciesGroupKey(), 2147483649u);

    // Every member read was present: the document is as it was.
    EXPECT_EQ(XmlOf(pd), before);
    // FindChild and not the getter, because the getter for the other alternative would create it.
    EXPECT_FALSE(pd.FindChild("UnclassifiedProductDefinition"));
}

TEST(V35ProductDefinition, CuttingWindowIsSignedAndEveryOtherNumberUnsigned)
{
    // The definition is empty, so the setters and getters below create what they need.
    auto c = Machine("<ProductDefinition><ClassifiedProductDefinition/></ProductDefinition>")
                 .Get_ProductDefinition()[0]
                 .Get_ClassifiedProductDefinition();
    auto window = c.Get_CuttingWindowDefinition();
    // The smallest 32-bit number is written as -2147483647 - 1, since 2147483648 doesn't fit an
    // int: negating it would give a wider type, and the list needs items of a single type.
    for (std::int32_t v : {-2147483647 - 1, -120, 0, 2147483647}) {
        window.Set_LowerLengthLimit(v);
        // ~v equals -v - 1, so the upper limit gets 2147483647 for the smallest v, 119 for -120,
        // -1 for 0 and the smallest number for the largest v. Both limits thereby see both ends of
        // the range.
        window.Set_UpperLengthLimit(~v);
        EXPECT_EQ(ChildText(window, "LowerLengthLimit"), std::to_string(v));
        EXPECT_EQ(window.Get_LowerLengthLimit(), v);
        EXPECT_EQ(window.Get_UpperLengthLimit(), ~v);
    }
    auto limits = Bind<IXMLCuttingWindowDefinitionType>("<CuttingWindowDefinition xmlns=\"" + kNs +
                                                        "\"><LowerLengthLimit>2147483648</LowerLengthLimit>"
                                                        "</CuttingWindowDefinition>");
    // 2147483648 is one too many for the signed type and raises an error. A Cardinal out of range
    // behaves differently: it keeps its low 32 bits.
    EXPECT_EQ(ErrorOf([&] { limits.Get_LowerLengthLimit(); }).rfind("Overflow while converting variant", 0), 0u);

    auto pd = Machine("<ProductDefinition/>").Get_ProductDefinition()[0];
    auto cell = c.Get_ProductMatrixes().Add();
    // Same idea as in the species-group test: members from different views share one loop through
    // their setters and getters. The rows here are all child elements, so no flag for attributes
    // is needed.
    struct Number {
        const char* name;
        IXMLNode node;
        std::function<void(std::uint32_t)> set;
        std::function<std::uint32_t()> get;
    } numbers[] = {
        {"ProductKey", pd, [&](auto v) { pd.Set_ProductKey(v); }, [&] { return pd.Get_ProductKey(); }},
        {"SpeciesGroupKey", c, [&](auto v) { c.Set_SpeciesGroupKey(v); }, [&] { return c.Get_SpeciesGroupKey(); }},
        {"Price", cell, [&](auto v) { cell.Set_Price(v); }, [&] { return cell.Get_Price(); }},
        {"Distribution", cell, [&](auto v) { cell.Set_Distribution(v); }, [&] { return cell.Get_Distribution(); }},
        {"Limitation", cell, [&](auto v) { cell.Set_Limitation(v); }, [&] { return cell.Get_Limitation(); }},
        {"ProductPresentationOrder", c, [&](auto v) { c.Set_ProductPresentationOrder(v); },
         [&] { return c.Get_ProductPresentationOrder(); }},
        {"LongLogButtHeight", c, [&](auto v) { c.Set_LongLogButtHeight(v); },
         [&] { return c.Get_LongLogButtHeight(); }},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.name);
        // Three values above the signed maximum. Each is checked in the raw text first and then
        // through the getter.
        for (std::uint32_t v : {2147483648u, 3000000000u, 4294967295u}) {
            n.set(v);
            EXPECT_EQ(ChildText(n.node, n.name), std::to_string(v));
            EXPECT_EQ(n.get(), v);
        }
        // A negative text keeps its low 32 bits.
        n.node.ChildNode(n.name).SetText("-2");
        // -2 becomes 2^32 - 2 = 4294967294. The text is set through the plain node, since the
        // typed setter takes only unsigned numbers.
        EXPECT_EQ(n.get(), 4294967294u);
    }
    // The limits of a matrix cell are attributes, so the raw value is checked with GetAttribute
    // and not among the child elements.
    cell.Set_DiameterClassLowerLimit(4294967295u);
    EXPECT_EQ(cell.GetAttribute("diameterClassLowerLimit").toString(), "4294967295");
    cell.Set_BuckingCriteria("0012");
    EXPECT_EQ(cell.Get_BuckingCriteria(), "0012");
    cell.Get_LogColorMarking().Set_Color2(true);
    EXPECT_EQ(ChildText(cell.Get_LogColorMarking(), "Color2"), "true");
    // Color2 was set, Color1 wasn't. Setting one colour doesn't give the others a value, so
    // reading Color1 still fails.
    EXPECT_EQ(ErrorOf([&] { cell.Get_LogColorMarking().Get_Color1(); }).rfind("Could not convert variant", 0), 0u);
}

TEST(V35ProductDefinition, MatrixAttributesAreNoItems)
{
    // A comment stands between the two items, so the number of child nodes is 3 while the number
    // of items is 2.
    auto matrix = Bind<IXMLProductMatrixType>(
        "<ProductMatrixes xmlns=\"" + kNs + "\">"
        "<ProductMatrixItem diameterClassLowerLimit=\"120\" lengthClassLowerLimit=\"370\"/>"
        "<!-- cells -->"
        "<ProductMatrixItem diameterClassLowerLimit=\"140\" lengthClassLowerLimit=\"370\"/></ProductMatrixes>");
    ASSERT_EQ(matrix.Count(), 2);
    // Each row holds one setter and the attribute it should write. The lambdas return nothing;
    // their effect on the matrix is checked in the loop.
    const std::pair<std::function<void()>, const char*> setters[] = {
        {[&] { matrix.Set_ModificationRestrictedPrice(true); }, "modificationRestrictedPrice"},
        {[&] { matrix.Set_ModificationRestrictedDistribution(false); }, "modificationRestrictedDistribution"},
        {[&] { matrix.Set_ModificationRestrictedLimitation(true); }, "modificationRestrictedLimitation"},
        {[&] { matrix.Set_ModificationRestrictedBuckingCriteria(false); }, "modificationRestrictedBuckingCriteria"},
        {[&] { matrix.Set_ModificationRestrictedLogColorMarking(true); }, "modificationRestrictedLogColorMarking"},
    };
    for (const auto& [set, name] : setters) {
        SCOPED_TRACE(name);
        set();
        EXPECT_TRUE(matrix.HasAttribute(name));
        // An attribute must add neither an item nor a child node, so both counts are repeated
        // after each setter.
        EXPECT_EQ(matrix.Count(), 2);
        EXPECT_EQ(matrix.ChildNodes().Count(), 3);
    }
    EXPECT_TRUE(matrix.Get_ModificationRestrictedPrice());
    EXPECT_FALSE(matrix.Get_ModificationRestrictedDistribution());
    EXPECT_EQ(matrix.Get_ProductMatrixItem(1).Get_DiameterClassLowerLimit(), 140u);
    EXPECT_EQ(matrix.Get_ProductMatrixItem(0).AttributeCount(), 2);

    // Insert counts every child node, the comment included.
    IXMLProductMatrixItemType added = matrix.Insert(2);
    // The new item was inserted at child position 2, after the first item and the comment, and
    // gets a limit by which it can be recognised.
    added.Set_DiameterClassLowerLimit(130);
    EXPECT_EQ(matrix.ChildNodes()[1].NodeName(), "#comment");
    EXPECT_EQ(matrix.ChildNodes()[2], added);
    ASSERT_EQ(matrix.Count(), 3);
    // Child position 2 is item index 1, since the comment before it isn't an item. The former
    // second item moves to index 2.
    EXPECT_EQ(matrix.Get_ProductMatrixItem(1).Get_DiameterClassLowerLimit(), 130u);
    matrix.Add().Set_DiameterClassLowerLimit(160);
    EXPECT_EQ(matrix.Get_ProductMatrixItem(3).Get_DiameterClassLowerLimit(), 160u);
    // The returned 1 is the item index, not the child position 2 at which the element was
    // inserted.
    EXPECT_EQ(matrix.Remove(added), 1);
    // Clear takes away the remaining items only: the comment and the attributes of the matrix
    // element stay.
    matrix.Clear();
    EXPECT_EQ(matrix.Count(), 0);
    EXPECT_EQ(ChildNames(matrix), (std::vector<std::string>{"#comment"}));
    // Set to true in the loop above and still there after the items are gone.
    EXPECT_TRUE(matrix.Get_ModificationRestrictedLimitation());
}

TEST(V35ProductDefinition, UnclassifiedDefinitionAndTheClassifiedOneAddedByReading)
{
    // The product has only the unclassified form, so the getter for the classified one meets an
    // absent element.
    auto pd = Machine("<ProductDefinition><ProductKey>999999</ProductKey><UnclassifiedProductDefinition>"
                      "<ProductName>Unclassified</ProductName><ModificationDate>2020-01-01</ModificationDate>"
                      "<ProductInfo modificationRestricted=\"true\">i</ProductInfo><ProductVersion>v</ProductVersion>"
                      "<ProductGroupName>OTHER</ProductGroupName><SpeciesGroupKey>4294967295</SpeciesGroupKey>"
                      "<Extension extensionAction=\"x\"/></UnclassifiedProductDefinition></ProductDefinition>")
                  .Get_ProductDefinition()[0];
    // Reading the form that is present adds nothing. Its members resemble those of the classified
    // form but belong to a separate view.
    auto u = pd.Get_UnclassifiedProductDefinition();
    EXPECT_EQ(u.Get_ProductName(), "Unclassified");
    EXPECT_EQ(u.Get_ModificationDate().Text(), "2020-01-01");
    EXPECT_TRUE(u.Get_ProductInfo().Get_ModificationRestricted());
    EXPECT_EQ(u.Get_ProductVersion().Text(), "v");
    EXPECT_EQ(u.Get_ProductGroupName(), "OTHER");
    EXPECT_EQ(u.Get_SpeciesGroupKey(), 4294967295u);
    EXPECT_EQ(u.Get_Extension().Get_ExtensionAction(), "x");

    // Asking for the other alternative appends it, empty; both then stand.
    auto c = pd.Get_ClassifiedProductDefinition();
    // The getter doesn't check that the two forms exclude each other. Code that wants to know
    // which one a product has should therefore ask with FindChild, as calling a getter would
    // create the other form.
    EXPECT_EQ(ChildNames(pd), (std::vector<std::string>{"ProductKey", "UnclassifiedProductDefinition",
                                                        "ClassifiedProductDefinition"}));
    // Checked right after the creation, because the read of the product name in the next line adds
    // a child.
    EXPECT_FALSE(c.HasChildNodes());
    EXPECT_EQ(c.Get_ProductName(), "");
    EXPECT_EQ(c.Get_ProductDestination().Count(), 0);
    // The element gets its name from the list's tag, ProductDestination, and not from the contact
    // view that it is seen through.
    auto destination = c.Get_ProductDestination().Add();
    destination.Set_BusinessName("Mill");
    EXPECT_EQ(destination.NodeName(), "ProductDestination");
    EXPECT_EQ(c.Get_ProductDestination()[0].Get_BusinessName(), "Mill");

    // Permitted grade numbers are plain values.
    auto grades = c.Get_PermittedGradesDefinition().Get_PermittedGradeNumber();
    // The returned handle is used again after a further insert in front of it and still stands for
    // the same element.
    IXMLNode g = grades.Add(4);
    // The position comes first and the value second. Position 0 puts the 2 ahead of the 4 that was
    // added earlier.
    grades.Insert(0, 2);
    EXPECT_EQ(g.NodeName(), "PermittedGradeNumber");
    ASSERT_EQ(grades.Count(), 2);
    EXPECT_EQ(grades[0], 2u);
    EXPECT_EQ(grades[1], 4u);
}

// ---- one walk ---------------------------------------------------------------------

namespace {

// A small complete document for the walk below, in which each member that the walk reads is
// present, apart from parts read only through lists. It contains letters beyond ASCII, and the
// city is compared with UTF-8 bytes, so this source file has to stay in UTF-8. A member added to
// the walk needs its element here.
const char* kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!--written by the harvester-->
<HarvestedProduction xmlns="urn:silvanor:stanford2010" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    version="3.5" versionDate="2016-03-15" messageType="HarvestedProduction" areaUnit="hectare"
    diameterUnit="mm" lengthUnit="cm" volumeUnit="m3" weightUnit="kg">
  <HarvestedProductionHeader>
    <SenderApplication>Control H</SenderApplication>
    <CreationDate>2021-02-11T10:15:00+01:00</CreationDate>
    <ModificationDate modificationAuthor="op">2021-03-01T08:00:00</ModificationDate>
    <ApplicationVersionCreated>3.1</ApplicationVersionCreated>
    <ApplicationVersionModified>3.2</ApplicationVersionModified>
    <CountryCode countryCodeCategory="ISO3166-1">752</CountryCode>
    <CreationCoordinates receiverPosition="Base machine position" coordinateReferenceSystem="WGS84">
      <Latitude latitudeCategory="WGS84">57.7</Latitude>
      <Longitude longitudeCategory="WGS84">14.2</Longitude>
      <Altitude>212.5</Altitude>
      <CoordinateDate>2021-02-11T10:14:00</CoordinateDate>
      <Extension extensionAction="ignore"/>
    </CreationCoordinates>
  </HarvestedProductionHeader>
  <Machine machineCategory="Harvester">
    <MachineKey>00012</MachineKey>
    <MachineUserID agency="Owner">H-7</MachineUserID>
    <MachineOwnerID>SE5560001234</MachineOwnerID>
    <MachineApplicationVersion>3.1.4</MachineApplicationVersion>
    <MachineBaseManufacturer>Maker B</MachineBaseManufacturer>
    <MachineBaseModel baseModelYear="2018">1270G</MachineBaseModel>
    <BaseMachineManufacturerID>1WJ1270GXJ</BaseMachineManufacturerID>
    <MachineHeadManufacturer>Waratah</MachineHeadManufacturer>
    <MachineHeadModel headModelYear="2019">H415</MachineHeadModel>
    <RegistrationNumber>ABC123</RegistrationNumber>
    <MachineOwner>
      <BusinessName>Skog AB</BusinessName><BusinessID>556000-1234</BusinessID>
      <Address><Street>Storgatan 1</Street><City>Växjö</City><Province>Kronoberg</Province><Country>SE</Country></Address>
    </MachineOwner>
    <LoggingContractor><FirstName>Per</FirstName><LastName>Ek</LastName><Email>per@example.se</Email>
      <Phone>+46 470 1</Phone><Fax>+46 470 2</Fax></LoggingContractor>
    <OperatorDefinition>
      <OperatorKey>5</OperatorKey>
      <OperatorUserID agency="Other">op5</OperatorUserID>
      <ContactInformation><FirstName>Anna</FirstName></ContactInformation>
    </OperatorDefinition>
    <OperatorDefinition><OperatorKey>4000000000</OperatorKey></OperatorDefinition>
    <Tracking>
      <TrackCoordinates receiverPosition="Base machine position"><Latitude>57.71</Latitude><Longitude>14.21</Longitude>
        <TrackingKey>1</TrackingKey><ObjectKey>3</ObjectKey><SubObjectKey>0</SubObjectKey>
        <CableTractionAssist>false</CableTractionAssist></TrackCoordinates>
      <TrackCoordinates><Latitude>57.72</Latitude><Longitude>14.22</Longitude><TrackingKey>2</TrackingKey>
        <ObjectKey>3</ObjectKey><SubObjectKey>0</SubObjectKey><CableTractionAssist>true</CableTractionAssist>
      </TrackCoordinates>
    </Tracking>
    <SpeciesGroupDefinition>
      <SpeciesGroupModificationDate>2020-01-01T00:00:00</SpeciesGroupModificationDate>
      <SpeciesGroupUserID>Furu</SpeciesGroupUserID>
      <SpeciesGroupName>Furu</SpeciesGroupName>
      <SpeciesGroupKey>1</SpeciesGroupKey>
      <DBHHeight>130</DBHHeight>
      <BarkFunction barkFunctionCategory="Swedish Zacco"><SwedishZacco><ConstantA>3.52</ConstantA>
        <FactorB>0.0289</FactorB></SwedishZacco></BarkFunction>
    </SpeciesGroupDefinition>
    <SpeciesGroupDefinition>
      <SpeciesGroupName>Gran</SpeciesGroupName>
      <SpeciesGroupKey>2</SpeciesGroupKey>
      <DBHHeight>130</DBHHeight>
      <BarkFunction barkFunctionCategory="Silvanor 2004, Scots pine"><Silvanor2004ScotsPine>
        <Latitude>64.1</Latitude></Silvanor2004ScotsPine></BarkFunction>
    </SpeciesGroupDefinition>
    <ProductDefinition>
      <ProductKey>11</ProductKey>
      <ClassifiedProductDefinition>
        <ProductName>Timmer</ProductName><ProductGroupName>TIMMER</ProductGroupName>
        <DiameterDefinition><DiameterClasses><DiameterClass><DiameterClassLowerLimit>120</DiameterClassLowerLimit>
          </DiameterClass><DiameterClass><DiameterClassLowerLimit>140</DiameterClassLowerLimit></DiameterClass>
          <DiameterClassMAX>600</DiameterClassMAX></DiameterClasses></DiameterDefinition>
        <LengthDefinition><LengthClass><LengthClassLowerLimit>370</LengthClassLowerLimit></LengthClass>
          <LengthClassMAX>580</LengthClassMAX></LengthDefinition>
        <CuttingWindowDefinition><LowerLengthLimit>-5</LowerLengthLimit><UpperLengthLimit>5</UpperLengthLimit>
        </CuttingWindowDefinition>
        <ProductMatrixes>
          <ProductMatrixItem diameterClassLowerLimit="120" lengthClassLowerLimit="370"><Price>300</Price></ProductMatrixItem>
          <ProductMatrixItem diameterClassLowerLimit="140" lengthClassLowerLimit="370"><Price>350</Price></ProductMatrixItem>
        </ProductMatrixes>
        <ProductUserID>T1</ProductUserID>
        <SpeciesGroupKey>1</SpeciesGroupKey>
      </ClassifiedProductDefinition>
    </ProductDefinition>
    <ProductDefinition>
      <ProductKey>99</ProductKey>
      <UnclassifiedProductDefinition><ProductName>Unclassified</ProductName><SpeciesGroupKey>2</SpeciesGroupKey>
      </UnclassifiedProductDefinition>
    </ProductDefinition>
    <ObjectDefinition><ObjectKey>3</ObjectKey><ObjectUserID>Obj-1</ObjectUserID></ObjectDefinition>
    <Stem><StemKey>1</StemKey></Stem>
    <Stem><StemKey>2</StemKey></Stem>
    <Extension extensionAction="keep"><Vendor>x</Vendor></Extension>
  </Machine>
  <Extension><Comment>earlier</Comment></Extension>
</HarvestedProduction>
)";

} // namespace

TEST_F(V35HeadDocumentFramework, WalkOfASmallDocumentChangesNothing)
{
    // Goes through a file and the loader, so the walk also covers the reading of declaration,
    // comment and indentation between the elements.
    const QString path = Write(kDocument);
    IXMLHarvestedProductionType r = LoadHarvestedProduction(path);
    // The state right after loading is the reference, so the loader's own handling of white space
    // doesn't matter for the comparison at the end.
    const std::string before = XmlOf(r);

    EXPECT_EQ(r.Get_Version(), "3.5");
    EXPECT_EQ(r.Get_VersionDate(), "2016-03-15");
    EXPECT_EQ(r.Get_MessageType(), "HarvestedProduction");
    EXPECT_EQ(r.Get_AreaUnit(), "hectare");
    EXPECT_EQ(r.Get_DiameterUnit(), "mm");
    EXPECT_EQ(r.Get_LengthUnit(), "cm");
    EXPECT_EQ(r.Get_VolumeUnit(), "m3");
    EXPECT_EQ(r.Get_WeightUnit(), "kg");

    auto h = r.Get_HarvestedProductionHeader();
    EXPECT_EQ(h.Get_SenderApplication(), "Control H");
    EXPECT_EQ(h.Get_CreationDate(), "2021-02-11T10:15:00+01:00");
    EXPECT_EQ(h.Get_ModificationDate().Text(), "2021-03-01T08:00:00");
    EXPECT_EQ(h.Get_ModificationDate().Get_ModificationAuthor(), "op");
    EXPECT_EQ(h.Get_ApplicationVersionCreated(), "3.1");
    EXPECT_EQ(h.Get_ApplicationVersionModified(), "3.2");
    EXPECT_EQ(h.Get_CountryCode().Text(), "752");
    EXPECT_EQ(h.Get_CountryCode().Get_CountryCodeCategory(), "ISO3166-1");
    // The coordinates are also the base of the tracking points, so the same members are read again
    // there, on another element.
    auto cc = h.Get_CreationCoordinates();
    EXPECT_EQ(cc.Get_ReceiverPosition(), "Base machine position");
    EXPECT_EQ(cc.Get_CoordinateReferenceSystem(), "WGS84");
    EXPECT_EQ(cc.Get_Latitude().Text(), "57.7");
    EXPECT_EQ(cc.Get_Latitude().Get_LatitudeCategory(), "WGS84");
    EXPECT_EQ(cc.Get_Longitude().Text(), "14.2");
    EXPECT_EQ(cc.Get_Longitude().Get_LongitudeCategory(), "WGS84");
    EXPECT_EQ(cc.Get_Altitude(), "212.5");
    EXPECT_EQ(cc.Get_CoordinateDate(), "2021-02-11T10:14:00");
    EXPECT_EQ(cc.Get_Extension().Get_ExtensionAction(), "ignore");

    ASSERT_EQ(r.Get_Machine().Count(), 1);
    // The machine's elements don't all stand in the order of the type tables: the head data, for
    // instance, comes before the registration number. The views find members by name, so this
    // makes no difference.
    auto m = r.Get_Machine()[0];
    EXPECT_EQ(m.Get_MachineCategory(), "Harvester");
    // Leading zeros show that the machine key is handled as text.
    EXPECT_EQ(m.Get_MachineKey(), "00012");
    EXPECT_EQ(m.Get_MachineUserID().Text(), "H-7");
    EXPECT_EQ(m.Get_MachineUserID().Get_Agency(), "Owner");
    EXPECT_EQ(m.Get_MachineOwnerID(), "SE5560001234");
    EXPECT_EQ(m.Get_MachineApplicationVersion(), "3.1.4");
    EXPECT_EQ(m.Get_MachineBaseManufacturer(), "Maker B");
    EXPECT_EQ(m.Get_MachineBaseModel().Text(), "1270G");
    EXPECT_EQ(m.Get_MachineBaseModel().Get_BaseModelYear(), "2018");
    EXPECT_EQ(m.Get_BaseMachineManufacturerID(), "1WJ1270GXJ");
    EXPECT_EQ(m.Get_MachineHeadManufacturer(), "Waratah");
    EXPECT_EQ(m.Get_MachineHeadModel().Text(), "H415");
    EXPECT_EQ(m.Get_MachineHeadModel().Get_HeadModelYear(), "2019");
    EXPECT_EQ(m.Get_RegistrationNumber(), "ABC123");
    auto owner = m.Get_MachineOwner();
    EXPECT_EQ(owner.Get_BusinessName(), "Skog AB");
    EXPECT_EQ(owner.Get_BusinessID(), "556000-1234");
    EXPECT_EQ(owner.Get_Address().Get_Street(), "Storgatan 1");
    // The raw string holds the letters directly; here they are given as bytes, two for each of the
    // two letters outside ASCII.
    EXPECT_EQ(owner.Get_Address().Get_City(), "V\xC3\xA4xj\xC3\xB6");
    EXPECT_EQ(owner.Get_Address().Get_Province(), "Kronoberg");
    EXPECT_EQ(owner.Get_Address().Get_Country(), "SE");
    auto contractor = m.Get_LoggingContractor();
    EXPECT_EQ(contractor.Get_FirstName(), "Per");
    EXPECT_EQ(contractor.Get_LastName(), "Ek");
    EXPECT_EQ(contractor.Get_Phone(), "+46 470 1");
    EXPECT_EQ(contractor.Get_Fax(), "+46 470 2");
    EXPECT_EQ(contractor.Get_Email(), "per@example.se");

    auto ops = m.Get_OperatorDefinition();
    ASSERT_EQ(ops.Count(), 2);
    // The first operator is complete, the second has only a key. The walk reads no more than the
    // key from the second, because a further read would add elements.
    EXPECT_EQ(ops[0].Get_OperatorKey(), 5u);
    EXPECT_EQ(ops[0].Get_OperatorUserID().Text(), "op5");
    EXPECT_EQ(ops[0].Get_OperatorUserID().Get_Agency(), "Other");
    EXPECT_EQ(ops[0].Get_ContactInformation().Get_FirstName(), "Anna");
    EXPECT_EQ(ops[1].Get_OperatorKey(), 4000000000u);

    auto tracking = m.Get_Tracking();
    ASSERT_EQ(tracking.Count(), 2);
    // The points are numbered so that the expected values follow from the index: keys 1 and 2,
    // latitudes 57.71 and 57.72, and cable assistance only for the second.
    for (int i = 0; i < tracking.Count(); ++i) {
        SCOPED_TRACE(i);
        auto p = tracking.Get_TrackCoordinates(i);
        EXPECT_EQ(p.Get_TrackingKey(), QString::number(i + 1));
        EXPECT_EQ(p.Get_ObjectKey(), 3u);
        EXPECT_EQ(p.Get_SubObjectKey(), 0u);
        EXPECT_EQ(p.Get_CableTractionAssist(), i == 1);
        EXPECT_EQ(p.Get_Latitude().Text(), QString("57.7%1").arg(i + 1));
    }

    auto groups = m.Get_SpeciesGroupDefinition();
    ASSERT_EQ(groups.Count(), 2);
    // The two species groups are filled differently, and the walk reads from each just the bark
    // model it contains.
    EXPECT_EQ(groups[0].Get_SpeciesGroupKey(), 1u);
    EXPECT_EQ(groups[0].Get_SpeciesGroupName(), "Furu");
    EXPECT_EQ(groups[0].Get_SpeciesGroupUserID().Text(), "Furu");
    EXPECT_EQ(groups[0].Get_SpeciesGroupModificationDate().Text(), "2020-01-01T00:00:00");
    EXPECT_EQ(groups[0].Get_DBHHeight().Text(), "130");
    EXPECT_EQ(groups[0].Get_BarkFunction().Get_BarkFunctionCategory(), "Swedish Zacco");
    EXPECT_EQ(groups[0].Get_BarkFunction().Get_SwedishZacco().Get_FactorB(), "0.0289");
    EXPECT_EQ(groups[1].Get_SpeciesGroupKey(), 2u);
    EXPECT_EQ(groups[1].Get_BarkFunction().Get_Silvanor2004ScotsPine().Get_Latitude(), "64.1");

    auto products = m.Get_ProductDefinition();
    ASSERT_EQ(products.Count(), 2);
    EXPECT_EQ(products[0].Get_ProductKey(), 11u);
    auto c = products[0].Get_ClassifiedProductDefinition();
    EXPECT_EQ(c.Get_ProductName(), "Timmer");
    EXPECT_EQ(c.Get_ProductGroupName(), "TIMMER");
    // A product refers to its species group by the key value. The views don't follow the
    // reference, so the test compares the two numbers itself.
    EXPECT_EQ(c.Get_SpeciesGroupKey(), groups[0].Get_SpeciesGroupKey());
    EXPECT_EQ(c.Get_ProductUserID().Text(), "T1");
    auto classes = c.Get_DiameterDefinition().Get_DiameterClasses();
    ASSERT_EQ(classes.Get_DiameterClass().Count(), 2);
    EXPECT_EQ(classes.Get_DiameterClassMAX(), 600u);
    ASSERT_EQ(c.Get_LengthDefinition().Get_LengthClass().Count(), 1);
    EXPECT_EQ(c.Get_LengthDefinition().Get_LengthClassMAX(), 580u);
    EXPECT_EQ(c.Get_CuttingWindowDefinition().Get_LowerLengthLimit(), -5);
    EXPECT_EQ(c.Get_CuttingWindowDefinition().Get_UpperLengthLimit(), 5);
    auto matrix = c.Get_ProductMatrixes();
    ASSERT_EQ(matrix.Count(), 2);
    for (int i = 0; i < matrix.Count(); ++i) {
        // The fixture lists the matrix cells in the order of the diameter classes, so cell i has
        // the lower limit of class i, 120 and then 140. This is a property of this document and
        // not something the views enforce.
        EXPECT_EQ(matrix.Get_ProductMatrixItem(i).Get_DiameterClassLowerLimit(),
                  classes.Get_DiameterClass()[i].Get_DiameterClassLowerLimit());
        // Gives 300 for the first cell and 350 for the second. The cast keeps the calculation
        // unsigned like the price.
        EXPECT_EQ(matrix.Get_ProductMatrixItem(i).Get_Price(), 300u + 50u * static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(products[1].Get_ProductKey(), 99u);
    // Only the form that each product has is read: classified for the first, unclassified for the
    // second. Asking for the other would append it.
    EXPECT_EQ(products[1].Get_UnclassifiedProductDefinition().Get_ProductName(), "Unclassified");
    EXPECT_EQ(products[1].Get_UnclassifiedProductDefinition().Get_SpeciesGroupKey(), 2u);

    ASSERT_EQ(m.Get_ObjectDefinition().Count(), 1);
    EXPECT_EQ(m.Get_ObjectDefinition()[0].Get_ObjectUserID().Text(), "Obj-1");
    ASSERT_EQ(m.Get_Stem().Count(), 2);
    EXPECT_EQ(m.Get_Stem()[1].Get_StemKey(), 2u);
    EXPECT_EQ(m.Get_Extension().Get_ExtensionAction(), "keep");
    // Comment has no member in the extension's view, so it is looked up by name with the helper,
    // which doesn't create it.
    EXPECT_EQ(ChildText(r.Get_Extension(), "Comment"), "earlier");

    // Every member asked for was present: nothing was added.
    EXPECT_EQ(XmlOf(r), before);
}
