// Binding rules of the schema 4.0 views, on the real types: value types,
// lists, collection types, simple-value lists and loading.
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

#include "common/Numbers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

using namespace stemlyx;
using namespace stemlyx::hpr::v40;

namespace {

// Builds small XML documents in memory or in temporary files, binds typed views to them, and
// compares what getters, setters and list calls return with what the tree then holds. The views
// are handles onto one shared tree, so an edit through one shows in the others, and each index in
// a test depends on the edits before it. Failures are turned into text and compared like values,
// and the whole document is serialised before and after a failing call to show that nothing
// changed. The value tests run from tables, with one loop per direction.
const std::string kNs = "urn:silvanor:stanford2010";

IXMLHarvestedProductionType rootOf(const std::string& xml)
{
    // The document is a temporary here, so the returned view has to keep it alive. Every in-memory
    // test that starts from a root relies on that.
    return BindHarvestedProduction(xml::Document::LoadFromString(xml));
}

IXMLHarvestedProductionType rootWith(const std::string& body)
{
    // The default namespace declaration also covers the unprefixed elements of the body, so test
    // bodies need no prefix to be found as schema members.
    return rootOf("<HarvestedProduction xmlns=\"" + kNs + "\">" + body + "</HarvestedProduction>");
}

std::string xmlOf(const xml::IXMLNode& n)
{
    // Serialises the whole owning document whichever node is passed. A comparison made through a
    // machine therefore also notices changes outside that machine.
    return n.OwnerDocument()->SaveToString();
}

template <class F> std::string errorOf(F&& f)
{
    // Only ERunError is turned into text; an exception of another type escapes and fails the test.
    // A call that wrongly succeeds yields "(no error)", which shows up as a plain mismatch with
    // the expected message.
    try {
        f();
    } catch (const ERunError& e) {
        return e.what();
    }
    return "(no error)";
}

std::string s(const QString& q)
{
    return q.toStdString();
}

// ---- value types ---------------------------------------------------------------

using Track = IXMLTrackCoordinatesWithStemKeyType;

// One simple member of a tracking point, read as text for the tables.
struct Member {
    const char* name;
    bool attribute;
    // The view is passed as const, yet a read can still change the document: a getter for an
    // absent member creates its node. The constness covers the handle, not the tree.
    std::function<std::string(const Track&)> read;
};

// The name and the accessor must denote the same member. The name places the text in the XML and
// looks the node up afterwards, while the lambda reads through the typed getter; if they differed,
// the read would see an absent node.
const Member kTextAttr{"receiverPosition", true, [](const Track& t) { return s(t.Get_ReceiverPosition()); }};
const Member kTextElem{"CoordinateDate", false, [](const Track& t) { return s(t.Get_CoordinateDate()); }};
const Member kCardinal{"noOfSatellitesInUseGNSS", true,
                       [](const Track& t) { return std::to_string(t.Get_NoOfSatellitesInUseGNSS()); }};
// No member of these types is signed; the signed members of other types
// (the length limits) read by this rule.
const Member kInteger{"Signed", false, [](const Track& t) {
                          // ChildNode creates the element when it is absent, unlike FindChild. The
                          // common check after each read depends on this, because it expects the
                          // node to exist even after a failed conversion.
                          return std::to_string(xml::ValueTraits<xml::VT::Integer>::read(t.ChildNode("Signed")));
                      }};
const Member kUInt64{"TrackingKey", false, [](const Track& t) { return std::to_string(t.Get_TrackingKey()); }};
const Member kBoolean{"CableTractionAssist", false,
                      [](const Track& t) { return std::string(t.Get_CableTractionAssist() ? "true" : "false"); }};
// Doubles are compared as text so that NaN fits in the same table; as a number, NaN would not
// equal itself.
const Member kDoubleAttr{"accuracyCoordinate", true, [](const Track& t) { return FloatToStrA(t.Get_AccuracyCoordinate()); }};
const Member kDoubleElem{"Altitude", false, [](const Track& t) { return FloatToStrA(t.Get_Altitude()); }};

// A machine with one tracking point holding the member as given: text
// nullptr leaves it out, "" makes it empty.
Track trackWith(const Member& m, const char* text)
{
    // The text is pasted in without escaping, so a table row must hold valid XML content. Latitude
    // gives the point a child of its own, which makes the later check meaningful that a created
    // element goes to the end.
    std::string point = "<TrackCoordinates";
    if (m.attribute && text)
        point += std::string(" ") + m.name + "=\"" + text + "\"";
    point += "><Latitude>57.7</Latitude>";
    if (!m.attribute && text)
        point += std::string("<") + m.name + ">" + text + "</" + m.name + ">";
    point += "</TrackCoordinates>";
    // The root, machine and list views on the way are temporaries. The returned point alone must
    // keep the tree usable.
    return rootWith("<Machine>" + point + "</Machine>").Get_Machine().Get_Item(0).Get_TrackCoordinates().Get_Item(0);
}

struct ValueCase {
    // Points to one of the namespace-level constants above, which outlive the table, so rows can
    // share them without copying the reader.
    const Member* member;
    const char* text; // nullptr: absent
    std::string expected; // value as text, or the error message
};

std::string convert(const char* from, const char* to)
{
    // The source type tells the two failures apart: "Null" stands for an absent or empty member,
    // "UnicodeString" for text that cannot be parsed.
    return std::string("Could not convert variant of type (") + from + ") into type (" + to + ")";
}

std::string overflow(const char* to)
{
    return std::string("Overflow while converting variant of type (UnicodeString) into type (") + to + ")";
}

std::string notFloat(const std::string& text)
{
    return "'" + text + "' is not a valid floating point value";
}

} // namespace

TEST(V40BindingValues, ReadPresentAbsentEmptyAndBadText)
{
    // The 32-bit cardinals are read as Int64 and cut to their low 32 bits, so "-1" gives
    // 4294967295 and 4294967296 (2 to the 32nd) gives 0; only text beyond Int64 overflows. UInt64
    // accepts -2^63 to 2^64-1 and wraps negatives, so -9223372036854775808 becomes
    // 9223372036854775808. Doubles differ from the other numbers in that absent, empty or blank
    // text reads as 0 instead of failing. Spaces around a double are accepted, but a tab, an inner
    // space or a decimal comma is not.
    const ValueCase cases[] = {
        {&kTextAttr, "Base machine position", "Base machine position"},
        {&kTextAttr, nullptr, ""},
        {&kTextAttr, "", ""},
        {&kTextElem, "2021-02-11T10:15:00", "2021-02-11T10:15:00"},
        {&kTextElem, nullptr, ""},
        {&kTextElem, "", ""},

        {&kCardinal, "12", "12"},
        {&kCardinal, "-1", "4294967295"},
        {&kCardinal, "4294967296", "0"},
        {&kCardinal, nullptr, convert("Null", "Int64")},
        {&kCardinal, "", convert("Null", "Int64")},
        {&kCardinal, "twelve", convert("UnicodeString", "Int64")},
        {&kCardinal, "99999999999999999999", overflow("Int64")},

        {&kInteger, "-2147483648", "-2147483648"},
        {&kInteger, "2147483647", "2147483647"},
        {&kInteger, "2147483648", overflow("Integer")},
        {&kInteger, nullptr, convert("Null", "Integer")},
        {&kInteger, "", convert("Null", "Integer")},
        {&kInteger, "x", convert("UnicodeString", "Integer")},

        {&kUInt64, "18446744073709551615", "18446744073709551615"},
        {&kUInt64, "-1", "18446744073709551615"},
        {&kUInt64, "-9223372036854775808", "9223372036854775808"},
        {&kUInt64, "18446744073709551616", overflow("UInt64")},
        {&kUInt64, "-9223372036854775809", overflow("UInt64")},
        {&kUInt64, nullptr, convert("Null", "UInt64")},
        {&kUInt64, "", convert("Null", "UInt64")},
        {&kUInt64, "key", convert("UnicodeString", "UInt64")},

        {&kBoolean, "TRUE", "true"},
        {&kBoolean, "False", "false"},
        {&kBoolean, "1", "true"},
        {&kBoolean, "0", "false"},
        {&kBoolean, "yes", convert("UnicodeString", "Boolean")},
        {&kBoolean, nullptr, convert("Null", "Boolean")},
        {&kBoolean, "", convert("Null", "Boolean")},

        {&kDoubleElem, " 12.5 ", "12.5"},
        {&kDoubleElem, "1.5e3", "1500"},
        {&kDoubleElem, "-.5", "-0.5"},
        {&kDoubleElem, "7.", "7"},
        {&kDoubleElem, "nan", "NaN"},
        {&kDoubleElem, "-inf", "-INF"},
        {&kDoubleElem, nullptr, "0"},
        {&kDoubleElem, "", "0"},
        {&kDoubleElem, "12,5", notFloat("12,5")},
        {&kDoubleElem, "\t12.5", notFloat("\t12.5")},
        {&kDoubleElem, "1 000", notFloat("1 000")},
        {&kDoubleElem, "1e999", notFloat("1e999")},
        {&kDoubleElem, "high", notFloat("high")},
        {&kDoubleAttr, "0.8", "0.8"},
        {&kDoubleAttr, "   ", "0"},
        {&kDoubleAttr, nullptr, "0"},
        {&kDoubleAttr, "", "0"},
        {&kDoubleAttr, ".", notFloat(".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member->name) + " = " + (c.text ? "\"" + std::string(c.text) + "\"" : "absent"));
        // Each row gets a fresh document, because a read may add nodes that would spoil the next
        // row's absent case.
        Track t = trackWith(*c.member, c.text);
        std::string got;
        try {
            // Value and error message share one result string, so a row can expect either outcome
            // without a separate path.
            got = c.member->read(t);
        } catch (const ERunError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.expected);
        // Whatever the outcome, the node is there now; an absent one was
        // made empty, an element at the end of its parent.
        if (c.member->attribute) {
            // Existence is checked first, because an absent attribute could also turn into an
            // empty string in the text comparison below.
            ASSERT_TRUE(t.HasAttribute(c.member->name));
            if (!c.text) {
                EXPECT_EQ(t.GetAttribute(c.member->name).toString(), "");
            }
        } else {
            // The lookup has to be one that creates nothing; a creating lookup would make this
            // check pass even if the read had left the element out.
            xml::IXMLNode n = t.FindChild(c.member->name);
            ASSERT_FALSE(n.IsNull());
            if (!c.text) {
                EXPECT_EQ(t.ChildNodes().Last(), n);
                // A created element holds one empty text node rather than no child at all. For an
                // absent TrackingKey the read fails with the Null message, and the element with
                // its empty text is there nevertheless.
                ASSERT_EQ(n.ChildNodes().Count(), 1);
                EXPECT_EQ(n.ChildNodes()[0].NodeName(), "#text");
                EXPECT_EQ(n.Text(), "");
            }
        }
    }
}

TEST(V40BindingValues, WritesTheTextFormsThatReadBack)
{
    const std::uint64_t maxKey = std::numeric_limits<std::uint64_t>::max();
    // Each row pairs a setter call with the exact text it must leave in the node. The largest
    // values, 4294967295 and 2^64-1, would come out negative if they were formatted as signed
    // numbers.
    struct W {
        const Member* member;
        std::function<void(const Track&)> write;
        std::string text;
    } cases[] = {
        {&kTextAttr, [](const Track& t) { t.Set_ReceiverPosition("Crane tip"); }, "Crane tip"},
        {&kTextAttr, [](const Track& t) { t.Set_ReceiverPosition(""); }, ""},
        {&kTextElem, [](const Track& t) { t.Set_CoordinateDate(QString::fromUtf8("a<b & Ö")); }, "a<b & Ö"},
        {&kCardinal, [](const Track& t) { t.Set_NoOfSatellitesInUseGNSS(4294967295u); }, "4294967295"},
        {&kCardinal, [](const Track& t) { t.Set_NoOfSatellitesInUseGNSS(0); }, "0"},
        {&kUInt64, [=](const Track& t) { t.Set_TrackingKey(maxKey); }, "18446744073709551615"},
        {&kBoolean, [](const Track& t) { t.Set_CableTractionAssist(true); }, "true"},
        {&kBoolean, [](const Track& t) { t.Set_CableTractionAssist(false); }, "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The member starts out as "9", so the setter has to replace existing text; appending to
        // it would give a wrong result.
        Track t = trackWith(*c.member, "9");
        c.write(t);
        // The node is inspected directly before the getter is used. Otherwise an error in the
        // writing could be hidden by a matching error in the reading.
        xml::IXMLNode node = c.member->attribute ? t.AttributeNode(c.member->name) : t.FindChild(c.member->name);
        EXPECT_EQ(s(node.Text()), c.text);
        if (!c.text.empty()) {
            EXPECT_EQ(c.member->read(t), c.text);
        }
    }

    // Doubles: 15 significant digits, plain between 1E-4 and 1E15.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // With 15 significant digits, 123456789.123456789 keeps nine digits before the point and six
    // after it, rounded to .123457. The limits of the plain form are shown by 0.0001 against 1E-5,
    // and by 999999999999999 against 1E15.
    struct D {
        double value;
        const char* text;
    } doubles[] = {
        {0.5, "0.5"},           {100, "100"},         {0, "0"},
        {0.0001, "0.0001"},     {0.00001, "1E-5"},    {2.5e-7, "2.5E-7"},
        {1e15, "1E15"},         {1e15 - 1, "999999999999999"},
        {-0.25, "-0.25"},       {1.0 / 3, "0.333333333333333"},
        {123456789.123456789, "123456789.123457"}, {-1.5e20, "-1.5E20"},
        {nan, "NaN"},           {inf, "INF"},         {-inf, "-INF"},
    };
    for (const auto& d : doubles) {
        SCOPED_TRACE(d.text);
        // Both members are absent at first, so the setters must create the element and the
        // attribute. They are written with the same value to show that the two kinds of node share
        // one text form.
        Track t = trackWith(kDoubleElem, nullptr);
        t.Set_Altitude(d.value);
        t.Set_AccuracyCoordinate(d.value);
        EXPECT_EQ(s(t.FindChild("Altitude").Text()), d.text);
        EXPECT_EQ(s(t.GetAttribute("accuracyCoordinate").toString()), d.text);
        for (double back : {t.Get_Altitude(), t.Get_AccuracyCoordinate()}) {
            // NaN and the infinities need branches of their own before the tolerance check: NaN is
            // unequal to everything, and infinity minus infinity is NaN, which no tolerance
            // accepts.
            if (std::isnan(d.value)) {
                EXPECT_TRUE(std::isnan(back));
            } else if (std::isinf(d.value)) {
                EXPECT_EQ(back, d.value);
            } else {
                // Rounding to 15 significant digits shifts a value by at most 5E-15 of its size,
                // which fits within this relative tolerance. For 0 the tolerance is 0, so zero
                // must come back exactly.
                EXPECT_NEAR(back, d.value, std::abs(d.value) * 1e-14);
                EXPECT_EQ(FloatToStrA(back), d.text); // the text is stable
            }
        }
    }
    // Values of at most 15 digits read back exactly.
    Track t = trackWith(kDoubleElem, nullptr);
    // The same element is overwritten in each round, so these writes also have to replace the
    // previous text completely.
    for (double v : {0.00001, 1e15, 2.5e-7, -0.25, 999999999999999.0, 57.123456789012}) {
        t.Set_Altitude(v);
        EXPECT_EQ(t.Get_Altitude(), v);
    }
}

TEST(V40BindingValues, SimpleReadsKeepToTheSingleTextNode)
{
    IXMLHarvestedProductionType r =
        rootWith("<Machine><MachineKey><Part>1</Part></MachineKey><MachineUserID>a<!-- c -->b</MachineUserID>"
                 "<MachineOwner><FirstName>Eva</FirstName></MachineOwner></Machine>");
    IXMLMachineHarvestedProductionType m = r.Get_Machine().Get_Item(0);
    // Taken after the machine has been looked up, so the later comparison covers just the reads
    // and the setter call in between.
    const std::string before = xmlOf(r);
    EXPECT_EQ(errorOf([&] { m.Get_MachineKey(); }), "Element \"MachineKey\" does not contain a single text node");
    // The setter refuses as well, and the Part child survives. Writing the value regardless would
    // have meant discarding the child elements.
    EXPECT_EQ(errorOf([&] { m.Set_MachineKey("2"); }), "Element \"MachineKey\" does not contain a single text node");
    // A text split by a comment is read joined.
    EXPECT_EQ(m.Get_MachineUserID(), QStringLiteral("ab"));
    // Covers the joined read too: the comment and the two pieces of text around it are still
    // separate in the tree.
    EXPECT_EQ(xmlOf(r), before);
    // A complex member of an element holding children reads fine; its own
    // text does not.
    EXPECT_EQ(m.Get_MachineOwner().Get_FirstName(), "Eva");
    // Fetching the complex member succeeds; the error comes from asking that element for its own
    // text while it holds a child element.
    EXPECT_EQ(errorOf([&] { m.Get_MachineOwner().Text(); }),
              "Element \"MachineOwner\" does not contain a single text node");

    // The name in the message is the qualified one.
    IXMLHarvestedProductionType p = rootOf("<h:HarvestedProduction xmlns:h=\"" + kNs +
                                           "\"><h:Machine><h:MachineKey><h:X/></h:MachineKey></h:Machine>"
                                           "</h:HarvestedProduction>");
    EXPECT_EQ(errorOf([&] { p.Get_Machine().Get_Item(0).Get_MachineKey(); }),
              "Element \"h:MachineKey\" does not contain a single text node");
}

TEST(V40BindingValues, ComplexMembersAreCreatedOnRead)
{
    IXMLHarvestedProductionType r = rootWith("<Machine><MachineKey>1</MachineKey><Stem/></Machine>");
    IXMLMachineHarvestedProductionType m = r.Get_Machine().Get_Item(0);
    IXMLExtensionType ext = m.Get_Extension();
    // The created element goes after the Stem, at the end of the machine, and not to a position
    // derived from the schema.
    EXPECT_EQ(m.ChildNodes().Last(), ext);
    EXPECT_EQ(ext.NodeName(), "Extension");
    // Two children come from the source and the third was created by the read. The same count
    // after the second read proves that no duplicate was added.
    EXPECT_EQ(m.ChildNodes().Count(), 3);
    // A second read finds the same element.
    EXPECT_EQ(m.Get_Extension(), ext);
    EXPECT_EQ(m.ChildNodes().Count(), 3);
    // Finding by name creates nothing.
    const std::string before = xmlOf(r);
    EXPECT_TRUE(ext.FindChild("Vendor").IsNull());
    EXPECT_TRUE(ext.ChildNodes().FindNode("Vendor").IsNull());
    // A missing attribute gives an invalid variant here, so a caller can tell it from an attribute
    // that is present but empty. The typed getters would have created it.
    EXPECT_FALSE(ext.GetAttribute("extensionAction").isValid());
    EXPECT_FALSE(ext.HasChildNodes());
    EXPECT_EQ(xmlOf(r), before);
}

// ---- lists -----------------------------------------------------------------------

namespace {

// The two operators are kept apart on purpose: they are items 0 and 1 of the list but children 1
// and 3 of the machine. Tests can thus tell item indexes from child positions.
const char* kMachine = "<Machine><MachineKey>1</MachineKey>"
                       "<OperatorDefinition><OperatorKey>1</OperatorKey></OperatorDefinition>"
                       "<Extension/>"
                       "<OperatorDefinition><OperatorKey>2</OperatorKey></OperatorDefinition>"
                       "<Stem/></Machine>";

// Fetches the list anew from the machine for each access, so the result reflects the document and
// not just the list object a test holds. Each operator needs a readable key before this is called,
// since reading an absent key fails.
std::vector<std::uint64_t> operatorKeys(const IXMLMachineHarvestedProductionType& m)
{
    std::vector<std::uint64_t> keys;
    for (int i = 0; i < m.Get_OperatorDefinition().Count(); ++i)
        keys.push_back(m.Get_OperatorDefinition().Get_Item(i).Get_OperatorKey());
    return keys;
}

// Lists every child node in document order under its qualified name, including nodes that belong
// to no typed list.
std::vector<std::string> childNames(const xml::IXMLNode& n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n.ChildNodes().Count(); ++i)
        names.push_back(s(n.ChildNodes()[i].NodeName()));
    return names;
}

} // namespace

TEST(V40BindingLists, HostedListOperations)
{
    IXMLMachineHarvestedProductionType m = rootWith(kMachine).Get_Machine().Get_Item(0);
    IXMLOperatorDefinitionTypeList ops = m.Get_OperatorDefinition();
    EXPECT_EQ(ops.Count(), 2);
    EXPECT_EQ(operatorKeys(m), (std::vector<std::uint64_t>{1, 2}));

    // Add: after the machine's last child, past the stems; the last item.
    IXMLOperatorDefinitionType added = ops.Add();
    added.Set_OperatorKey(3);
    EXPECT_EQ(ops.Count(), 3);
    EXPECT_EQ(ops.Get_Item(ops.Count() - 1), added);
    EXPECT_EQ(m.ChildNodes().Last(), added);

    // Insert at 0 counts every child: before MachineKey, and item 0.
    IXMLOperatorDefinitionType first = ops.Insert(0);
    // The key is set straight after the insertion, because the key listing further down reads
    // every operator.
    first.Set_OperatorKey(0);
    EXPECT_EQ(m.ChildNodes()[0], first);
    EXPECT_EQ(ops.Get_Item(0), first);
    // Insert at 3 lands before the Extension, between items 1 and 2.
    ops.Insert(3).Set_OperatorKey(15);
    // Before this insertion the children were operator, MachineKey, operator, Extension, operator,
    // Stem, operator, so position 3 was the Extension. The new element takes child position 3 but
    // becomes item 2 of the list.
    EXPECT_EQ(childNames(m), (std::vector<std::string>{"OperatorDefinition", "MachineKey", "OperatorDefinition",
                                                       "OperatorDefinition", "Extension", "OperatorDefinition",
                                                       "Stem", "OperatorDefinition"}));
    EXPECT_EQ(operatorKeys(m), (std::vector<std::uint64_t>{0, 1, 15, 2, 3}));
    // At the number of child nodes it appends.
    ops.Insert(m.ChildNodes().Count()).Set_OperatorKey(4);
    // The machine had eight children, so the call was Insert(8), the largest position that is
    // still accepted.
    EXPECT_EQ(operatorKeys(m), (std::vector<std::uint64_t>{0, 1, 15, 2, 3, 4}));

    // Delete and Remove take the element out of the document.
    ops.Delete(2);
    // Delete takes an item index, unlike Insert, which takes a child position. Item 2 was the
    // operator with key 15, although it stood at child position 3.
    EXPECT_EQ(operatorKeys(m), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
    // Remove returns the index the item had before it was taken out.
    EXPECT_EQ(ops.Remove(ops.Get_Item(3)), 3);
    EXPECT_EQ(operatorKeys(m), (std::vector<std::uint64_t>{0, 1, 2, 4}));
    EXPECT_EQ(ops.Nodes(1).NodeName(), "OperatorDefinition");
    // Searching the serialised text proves that the elements left the document and were not merely
    // dropped from the list.
    EXPECT_EQ(xmlOf(m).find("<OperatorKey>15</OperatorKey>"), std::string::npos);
    EXPECT_EQ(xmlOf(m).find("<OperatorKey>3</OperatorKey>"), std::string::npos);

    // Clear keeps the other children.
    ops.Clear();
    EXPECT_EQ(ops.Count(), 0);
    EXPECT_EQ(childNames(m), (std::vector<std::string>{"MachineKey", "Extension", "Stem"}));
}

TEST(V40BindingLists, IndexOutsideTheListFailsAndChangesNothing)
{
    IXMLMachineHarvestedProductionType m = rootWith(kMachine).Get_Machine().Get_Item(0);
    IXMLOperatorDefinitionTypeList ops = m.Get_OperatorDefinition();
    // Two limits apply below: item calls must stay under the 2 operators, while Insert may go up
    // to the 5 children. That is why Get_Item(2) fails, but the first failing Insert position is
    // 6.
    const int children = m.ChildNodes().Count(); // 5
    struct C {
        const char* what;
        // The lambdas capture the list, the machine and the count by reference, so these must stay
        // alive until the loop has run.
        std::function<void()> op;
        std::string message;
    } cases[] = {
        {"Get_Item(-1)", [&] { ops.Get_Item(-1); }, "List index out of bounds (-1)"},
        {"Get_Item(Count)", [&] { ops.Get_Item(2); }, "List index out of bounds (2)"},
        {"operator[](Count)", [&] { ops[2]; }, "List index out of bounds (2)"},
        {"Nodes(Count)", [&] { ops.Nodes(2); }, "List index out of bounds (2)"},
        {"Delete(Count)", [&] { ops.Delete(2); }, "List index out of bounds (2)"},
        {"Delete(-1)", [&] { ops.Delete(-1); }, "List index out of bounds (-1)"},
        {"Insert(children + 1)", [&] { ops.Insert(children + 1); }, "List index out of bounds (6)"},
        {"Insert(-2)", [&] { ops.Insert(-2); }, "List index out of bounds (-2)"},
        {"ChildNodes().Get(children)", [&] { m.ChildNodes().Get(children); }, "List index out of bounds (5)"},
        {"ChildNodes().Delete(children)", [&] { m.ChildNodes().Delete(children); }, "List index out of bounds (5)"},
    };
    const std::string before = xmlOf(m);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.op), c.message);
        // Compared after every case, so that a change is reported under the call that caused it
        // and does not carry over into the next one.
        EXPECT_EQ(xmlOf(m), before);
        EXPECT_EQ(ops.Count(), 2);
    }
    // Removing a node that is no item changes nothing either.
    EXPECT_EQ(ops.Remove(m.FindChild("Extension")), -1);
    // A null node is accepted as an argument and gives the same "not found" result as a foreign
    // child, not an exception.
    EXPECT_EQ(ops.Remove(xml::IXMLNode()), -1);
    EXPECT_EQ(xmlOf(m), before);
}

TEST(V40BindingLists, ListsFollowGenericChildChanges)
{
    IXMLHarvestedProductionType r =
        rootWith("<Machine><MachineKey>A</MachineKey></Machine><Extension/><Machine><MachineKey>B</MachineKey></Machine>");
    IXMLMachineHarvestedProductionTypeList machines = r.Get_Machine();
    ASSERT_EQ(machines.Count(), 2); // the list is made before the changes below

    // A Machine appended through the generic child list is the last item.
    auto other = xml::Document::LoadFromString("<Machine><MachineKey>C</MachineKey></Machine>");
    r.ChildNodes().Add(other->DocumentElement());
    // The appended Machine was parsed without a namespace and still counts as an item, in contrast
    // to the one bound to another namespace at the end of this test.
    ASSERT_EQ(machines.Count(), 3);
    EXPECT_EQ(machines.Get_Item(2).Get_MachineKey(), "C");
    // A list held since before the change and one fetched now must agree.
    EXPECT_EQ(r.Get_Machine().Get_Item(2).Get_MachineKey(), "C");

    // Inserted at the front through the generic list: item 0.
    auto front = xml::Document::LoadFromString("<Machine xmlns=\"" + kNs + "\"><MachineKey>Z</MachineKey></Machine>");
    r.ChildNodes().Insert(0, front->DocumentElement());
    EXPECT_EQ(machines.Get_Item(0).Get_MachineKey(), "Z");
    EXPECT_EQ(machines.Count(), 4);

    // Removed through the generic list: gone from the machine list.
    r.ChildNodes().Delete(1);
    // The children were Z, A, Extension, B, C, so child 1 was machine A. The remaining items are
    // Z, B and C, which puts B at index 1.
    ASSERT_EQ(machines.Count(), 3);
    EXPECT_EQ(machines.Get_Item(1).Get_MachineKey(), "B");

    // A Machine of another namespace is no item.
    auto foreign = xml::Document::LoadFromString("<x:Machine xmlns:x=\"urn:other\"/>");
    r.ChildNodes().Add(foreign->DocumentElement());
    EXPECT_EQ(machines.Count(), 3);
    // The foreign element is in the tree all the same: the children are now Z, Extension, B, C and
    // the foreign Machine, of which three are items.
    EXPECT_EQ(r.ChildNodes().Count(), 5);
}

TEST(V40BindingLists, CollectionTypes)
{
    IXMLHarvestedProductionType r = rootWith("<Machine><UserDefinedData>"
                                             "<DataTableGroup tableGroupID=\"G1\"><DataTable tableID=\"T1\"/>"
                                             "<ObjectKey>7</ObjectKey><DataTable tableID=\"T2\"/></DataTableGroup>"
                                             "<Extension/>"
                                             "<DataTableGroup tableGroupID=\"G2\"/>"
                                             "</UserDefinedData></Machine>");
    // A collection type plays two roles at once: it is the view of one element with its own
    // members, and it is the list of that element's repeated child. Count and Get_Item therefore
    // work directly on it, without a separate list object.
    IXMLUserDefinedDataHarvestedProductionType data = r.Get_Machine().Get_Item(0).Get_UserDefinedData();
    ASSERT_EQ(data.Count(), 2); // the Extension is no item
    EXPECT_EQ(data.Get_Item(1).Get_TableGroupID(), "G2");
    // The accessor named after the child and the general Get_Item lead to the same node, so either
    // may be used.
    EXPECT_EQ(data.Get_DataTableGroup(1), data.Get_Item(1));
    EXPECT_EQ(data.Nodes(0).NodeName(), "DataTableGroup");

    IXMLDataTableGroupHarvestedProductionType group = data.Get_Item(0);
    ASSERT_EQ(group.Count(), 2); // the ObjectKey is no item
    EXPECT_EQ(group.Get_ObjectKey(), 7u);
    EXPECT_EQ(group.Get_DataTable(1).Get_TableID(), "T2");

    // Add appends after the last child; Insert counts every child node.
    group.Add().Set_TableID("T3");
    group.Insert(0).Set_TableID("T0");
    // After the two calls above, the children are T0, T1, ObjectKey, T2, T3. Position 2 is the
    // ObjectKey, so the new table goes in front of it and becomes item 2.
    group.Insert(2).Set_TableID("T1b"); // before the ObjectKey
    EXPECT_EQ(childNames(group),
              (std::vector<std::string>{"DataTable", "DataTable", "DataTable", "ObjectKey", "DataTable", "DataTable"}));
    std::vector<std::string> ids;
    for (int i = 0; i < group.Count(); ++i)
        ids.push_back(s(group.Get_Item(i).Get_TableID()));
    EXPECT_EQ(ids, (std::vector<std::string>{"T0", "T1", "T1b", "T2", "T3"}));

    const std::string before = xmlOf(r);
    // The group now has five items among six children. Item 5 is therefore out of range, while
    // Insert would still accept 6 and fails from 7 on.
    EXPECT_EQ(errorOf([&] { group.Get_Item(5); }), "List index out of bounds (5)");
    EXPECT_EQ(errorOf([&] { group.Insert(7); }), "List index out of bounds (7)");
    EXPECT_EQ(errorOf([&] { data.Delete(2); }), "List index out of bounds (2)");
    EXPECT_EQ(xmlOf(r), before);

    EXPECT_EQ(group.Remove(group.Get_Item(4)), 4);
    group.Delete(0);
    // T3 was removed as item 4 and T0 deleted as item 0, so T1 has moved to the front.
    EXPECT_EQ(group.Get_Item(0).Get_TableID(), "T1");
    group.Clear();
    EXPECT_EQ(group.Count(), 0);
    // Clear takes out just the items; a member that is no item stays in place with its value.
    EXPECT_EQ(childNames(group), (std::vector<std::string>{"ObjectKey"}));
    EXPECT_EQ(group.Get_ObjectKey(), 7u);

    // An empty collection; its first Add is its first child.
    IXMLDataTableType table = data.Get_Item(1).Add();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(errorOf([&] { table.Get_Item(0); }), "List index out of bounds (0)");
    table.Add().Set_RowID("R1");
    EXPECT_EQ(table.Get_Row(0).Get_RowID(), "R1");
    // Walks down again from the outermost collection through group, table and row. This shows that
    // the nested additions reached the tree and did not end up in detached copies.
    EXPECT_EQ(data.Get_Item(1).Get_Item(0).Get_Item(0).Get_RowID(), "R1");
}

// ---- simple-value lists --------------------------------------------------------------

TEST(V40BindingLists, SimpleValueLists)
{
    IXMLHarvestedProductionType r = rootWith("<Host>"
                                             "<GradeIncluded>1</GradeIncluded><Other>5</Other>"
                                             "<GradeIncluded>3</GradeIncluded><GradeIncluded>7</GradeIncluded>"
                                             "<DBHClassLowerLimit>-1</DBHClassLowerLimit>"
                                             "<StemKey note=\"kept\">101</StemKey><StemKey/>"
                                             "<StemKey><Part/></StemKey>"
                                             "<ForestCertification>PEFC</ForestCertification>"
                                             "<ForestCertification/>"
                                             "</Host>");
    xml::IXMLNode host = r.FindChild("Host");
    // These lists are built directly from a parent node and an element name. Several of them can
    // share one host, each seeing just the elements of its own name.
    IXMLPositiveIntegerList grades(host, "GradeIncluded");
    IXMLNonNegativeIntegerList limits(host, "DBHClassLowerLimit");
    IXMLKeyTypeList keys(host, "StemKey");
    IXMLForestCertificationTypeList certs(host, "ForestCertification");

    EXPECT_EQ(grades.Count(), 3); // <Other> between the items does not count
    EXPECT_EQ(grades.Get_Item(2), 7u);
    EXPECT_EQ(limits.Get_Item(0), 4294967295u);
    // Count includes elements whose value cannot be read: the empty key and the key with a child
    // element are items, and they fail only when their value is asked for.
    EXPECT_EQ(keys.Count(), 3);
    EXPECT_EQ(keys.Get_Item(0), 101u); // the attribute is ignored ...
    EXPECT_NE(xmlOf(r).find("<StemKey note=\"kept\">101</StemKey>"), std::string::npos); // ... and kept
    EXPECT_EQ(errorOf([&] { keys.Get_Item(1); }), convert("Null", "UInt64"));
    EXPECT_EQ(errorOf([&] { keys.Get_Item(2); }), "Element \"StemKey\" does not contain a single text node");
    EXPECT_EQ(certs.Get_Item(0), "PEFC");
    EXPECT_EQ(certs.Get_Item(1), "");
    EXPECT_EQ(errorOf([&] { grades.Get_Item(3); }), "List index out of bounds (3)");
    EXPECT_EQ(errorOf([&] { certs.Get_Item(-1); }), "List index out of bounds (-1)");

    // Add writes the value's text after the host's last child.
    xml::IXMLNode g = grades.Add(4294967295u);
    // Add returns the new node, not a typed view, because a simple value has no view of its own.
    // The node lands behind elements of other names, yet its item index counts only its own kind,
    // which makes it grade 3.
    EXPECT_EQ(host.ChildNodes().Last(), g);
    EXPECT_EQ(g.Text(), "4294967295");
    EXPECT_EQ(grades.Get_Item(3), 4294967295u);
    xml::IXMLNode k = keys.Add(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(k.Text(), "18446744073709551615");
    EXPECT_EQ(keys.Get_Item(3), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(certs.Add("FSC").Text(), "FSC");
    EXPECT_EQ(certs.Get_Item(2), "FSC");

    // Insert at 0 goes before every child of the host: item 0.
    xml::IXMLNode l = limits.Insert(0, 10);
    EXPECT_EQ(host.ChildNodes()[0], l);
    // The new limit takes index 0 and pushes the existing one to index 1. Without a shared child
    // order for all the lists, the two index checks here could not both hold.
    EXPECT_EQ(limits.Get_Item(0), 10u);
    EXPECT_EQ(limits.Count(), 2);

    const std::string before = xmlOf(r);
    // The host has grown to 14 children by now: ten from the source, three added and one inserted.
    // Position 15 is the first one beyond the append position, and the expected message is
    // computed from the same count.
    EXPECT_EQ(errorOf([&] { keys.Insert(host.ChildNodes().Count() + 1, 5); }),
              "List index out of bounds (" + std::to_string(host.ChildNodes().Count() + 1) + ")");
    EXPECT_EQ(xmlOf(r), before);

    // Delete, Remove and Clear of simple values.
    keys.Delete(1);
    EXPECT_EQ(keys.Count(), 3);
    // Deleting item 1 took out the empty key, so item 1 is now the key with the Part child. It can
    // be removed although its value is unreadable, which leaves the largest key at index 1.
    EXPECT_EQ(keys.Remove(keys.Nodes(1)), 1);
    EXPECT_EQ(keys.Get_Item(1), std::numeric_limits<std::uint64_t>::max());
    grades.Clear();
    EXPECT_EQ(grades.Count(), 0);
    EXPECT_FALSE(host.FindChild("Other").IsNull());
    EXPECT_EQ(limits.Count(), 2);
}

// ---- loading ------------------------------------------------------------------------------

class V40BindingLoad : public ::testing::Test {
protected:
    // Stores the bytes unchanged in a new file and returns its path. The file object is closed
    // when the method returns, so the content is flushed before a loader opens the path.
    QString write(const QByteArray& content)
    {
        // The counter gives every call its own name, f1.hpr, f2.hpr and so on, so cases within one
        // test do not overwrite each other's files.
        QString path = dir.filePath(QString("f%1.hpr").arg(++n));
        QFile f(path);
        // The fatal ASSERT form cannot be used here, because it returns without a value and this
        // method must return a path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Deleted together with its files when the fixture is destroyed. A new fixture is made for
    // each test, so the files of one test are not seen by the next.
    QTemporaryDir dir;
    int n = 0;
};

TEST_F(V40BindingLoad, RootsLoadInAnyNamespace)
{
    struct C {
        const char* what;
        // Kept as raw bytes rather than a decoded string, so that the byte-order mark and the
        // encoding reach the loader exactly as in a file.
        QByteArray xml;
    } cases[] = {
        {"schema namespace", "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"4.0\">"
                             "<Machine><MachineKey>7</MachineKey></Machine></HarvestedProduction>"},
        {"no namespace", "<HarvestedProduction version=\"4.0\"><Machine><MachineKey>7</MachineKey></Machine>"
                         "</HarvestedProduction>"},
        {"another namespace", "<HarvestedProduction xmlns=\"urn:example:other-namespace\" version=\"4.0\">"
                              "<Machine><MachineKey>7</MachineKey></Machine></HarvestedProduction>"},
        {"prefixed", "<hp:HarvestedProduction xmlns:hp=\"urn:silvanor:stanford2010\" version=\"4.0\">"
                     "<hp:Machine><hp:MachineKey>7</hp:MachineKey></hp:Machine></hp:HarvestedProduction>"},
        {"other letter case", "<HarvestedProduction xmlns=\"URN:Silvanor:StanForD2010\" version=\"4.0\">"
                              "<Machine><MachineKey>7</MachineKey></Machine></HarvestedProduction>"},
        {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"4.0\">\r\n"
                            "  <Machine>\r\n    <MachineKey>7</MachineKey>\r\n  </Machine>\r\n"
                            "</HarvestedProduction>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the lambda so that the bound view survives the error check and can be
        // examined below.
        IXMLHarvestedProductionType root;
        ASSERT_EQ(errorOf([&] { root = LoadHarvestedProduction(write(c.xml)); }), "(no error)");
        EXPECT_EQ(root.LocalName(), "HarvestedProduction");
        // The version attribute carries no prefix in any of the cases, including the one where the
        // elements do.
        EXPECT_EQ(root.Get_Version(), "4.0");
        // Children bind within the root's namespace, by local name.
        ASSERT_EQ(root.Get_Machine().Count(), 1);
        EXPECT_EQ(root.Get_Machine().Get_Item(0).Get_MachineKey(), "7");
        // Created children take the root's prefix and so its namespace.
        root.Get_Machine().Add().Set_MachineKey("8");
        auto again = BindHarvestedProduction(xml::Document::LoadFromString(xmlOf(root)));
        // Parsing the saved text again is the real test of the new element's namespace. A child
        // written without the root's prefix would not be matched as a Machine on the second load,
        // and the count would stay at 1.
        ASSERT_EQ(again.Get_Machine().Count(), 2);
        EXPECT_EQ(again.Get_Machine().Get_Item(1).Get_MachineKey(), "8");
    }
}

TEST_F(V40BindingLoad, FailuresOfTheLoad)
{
    // The root is rejected for its local name: both wrong roots are in the schema namespace and
    // still fail. Syntax errors report the line number followed by the source line; the cut-off
    // text ends on its fourth line, after the root, Machine and MachineKey lines, hence "Line: 4".
    struct C {
        const char* what;
        QByteArray content;
        std::string expected; // the whole message, or after "~" a part of it
    } cases[] = {
        {"another root", "<HarvestedProductionIndividual xmlns=\"urn:silvanor:stanford2010\"/>",
         "Interface not supported"},
        {"prefixed other root", "<hp:Production xmlns:hp=\"urn:silvanor:stanford2010\"/>", "Interface not supported"},
        {"cut off", "<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\">\n<Machine>\n<MachineKey>7</MachineKey>\n"
                    "<Stem><StemKey>1</Ste",
         "~\nLine: 4\n<Stem><StemKey>1</Ste"},
        {"bad attribute", "<HarvestedProduction\n version=4.0/>", "~\nLine: 2\n version=4.0/>"},
        {"empty file", "", "~\nLine: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string msg = errorOf([&] { LoadHarvestedProduction(write(c.content)); });
        // The marker selects a partial match, since the parser's own wording is not fixed by the
        // test. The part that must match starts with a line break.
        if (c.expected[0] == '~') {
            EXPECT_NE(msg.find(c.expected.substr(1)), std::string::npos) << msg;
            // A line break at position 0 would mean that no reason precedes the location. The
            // check above has already required a line break, so this one cannot pass merely
            // because none was found.
            EXPECT_GT(msg.find('\n'), 0u) << "the parser's reason comes first: " << msg;
        } else {
            EXPECT_EQ(msg, c.expected);
        }
    }
    // Only the file name is required in the message; the rest of the wording is left open.
    std::string missing = errorOf([&] { LoadHarvestedProduction(dir.filePath("absent.hpr")); });
    EXPECT_NE(missing.find("absent.hpr"), std::string::npos) << missing;
}

TEST_F(V40BindingLoad, RootViewKeepsTheDocument)
{
    // Declared outside the block so that it outlives the root view, which goes out of scope before
    // the machine is read.
    IXMLMachineHarvestedProductionType machine;
    {
        IXMLHarvestedProductionType root = LoadHarvestedProduction(
            write("<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\"><Machine><MachineKey>K</MachineKey>"
                  "</Machine></HarvestedProduction>"));
        machine = root.Get_Machine().Get_Item(0);
    }
    // Neither the root view nor a document handle is held here any more, so this read works only
    // because the machine view itself keeps the tree alive.
    EXPECT_EQ(machine.Get_MachineKey(), "K");
    // Saved and loaded again, a document keeps what the reads created.
    machine.Get_MachineBaseModel().Get_BaseModelYear();
    // The read just above is made for its side effect: it creates the MachineBaseModel element and
    // its baseModelYear attribute, and its result is not used.
    QString out = dir.filePath("out.hpr");
    machine.OwnerDocument()->SaveToFile(out);
    IXMLHarvestedProductionType back = LoadHarvestedProduction(out);
    // Found by name on purpose. The typed getter would create a missing element, and the check
    // would then pass even if saving had lost it.
    xml::IXMLNode model = back.Get_Machine().Get_Item(0).FindChild("MachineBaseModel");
    ASSERT_FALSE(model.IsNull());
    EXPECT_TRUE(model.HasAttribute("baseModelYear"));
}
