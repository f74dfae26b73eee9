// The binding engine on a small schema of its own, so that every value type,
// list kind and rule is exercised independently of the real schemas.
#include "hprmodel/BindingMacros.h"
#include "common/Numbers.h"
#include "hprmodel/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <limits>

namespace ts {
using stemlyx::xml::IXMLNode;
using IXMLGradeList = stemlyx::xml::ValueList<stemlyx::xml::VT::Cardinal>;
using IXMLCertList = stemlyx::xml::ValueList<stemlyx::xml::VT::Text>;
using IXMLCertOrEmptyList = stemlyx::xml::ValueList<stemlyx::xml::VT::Text, stemlyx::xml::NullText::Empty>;

#define TS_TYPES(T)                                                            \
    T(NODE, ItemType, IXMLNode)                                                \
    T(NODE, SpecialItemType, IXMLItemType)                                     \
    T(COLL, BagType, ItemType, Item)                                           \
    T(NODE, RootType, IXMLNode)
#define TS_ItemType(X, T) X(T, ATTR, Code, "code", Text) X(T, ELEM, Name, "Name", Text)
#define TS_SpecialItemType(X, T) X(T, ELEM, Extra, "Extra", Cardinal)
#define TS_BagType(X, T) X(T, ATTR, Kind, "kind", Text)
#define TS_RootType(X, T)                                                      \
    X(T, ATTR, Label, "label", Text)                                           \
    X(T, ELEM, Card, "Card", Cardinal)                                         \
    X(T, ELEM, Int, "Int", Integer)                                            \
    X(T, ELEM, Big, "Big", Int64)                                              \
    X(T, ELEM, UBig, "UBig", UInt64)                                           \
    X(T, ELEM, Flag, "Flag", Boolean)                                          \
    X(T, ELEM, Real, "Real", Double)                                           \
    X(T, ELEM, ProductName, "ProductName", Text)                               \
    X(T, CHILD, Child, "Child", SpecialItemType)                               \
    X(T, LIST, Item, "Item", ItemType)                                         \
    X(T, VLIST, Grade, "Grade", GradeList)                                     \
    X(T, VLIST, Cert, "Cert", CertList)                                        \
    X(T, VLIST, CertE, "Cert", CertOrEmptyList)                                \
    X(T, CHILD, Bag, "Bag", BagType)

#define TS_CLASS(kind, ...) STEMLYX_CLASS(TS_, kind, __VA_ARGS__)
#define TS_DEFS(kind, ...) STEMLYX_DEFS(TS_, kind, __VA_ARGS__)
TS_TYPES(STEMLYX_FWD)
TS_TYPES(TS_CLASS)
TS_TYPES(TS_DEFS)
#define TS_INFO(kind, ...) STEMLYX_INFO(TS_, kind, __VA_ARGS__)
} // namespace ts

using namespace stemlyx;
using namespace stemlyx::xml;
using ts::IXMLRootType;

namespace {

const char* kNs = "urn:silvanor:stanford2010";

IXMLRootType rootOf(const std::string& xml)
{
    return IXMLRootType(BindRootElement(Document::LoadFromString(xml), "R"));
}

IXMLRootType rootWith(const std::string& body)
{
    return rootOf(std::string("<R xmlns=\"") + kNs + "\">" + body + "</R>");
}

std::string xmlOf(const IXMLNode& n)
{
    return n.OwnerDocument()->SaveToString();
}

template <class F> std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const ERunError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

// ---- value conversions -------------------------------------------------------

struct ReadCase {
    const char* body;
    std::function<std::string(const IXMLRootType&)> read;
    std::string expected; // the value as text, or the error message
};

TEST(XmlEngineValues, ReadsAndFailures)
{
    auto card = [](const IXMLRootType& r) { return std::to_string(r.Get_Card()); };
    auto integer = [](const IXMLRootType& r) { return std::to_string(r.Get_Int()); };
    auto big = [](const IXMLRootType& r) { return std::to_string(r.Get_Big()); };
    auto ubig = [](const IXMLRootType& r) { return std::to_string(r.Get_UBig()); };
    auto flag = [](const IXMLRootType& r) { return std::string(r.Get_Flag() ? "true" : "false"); };
    auto real = [](const IXMLRootType& r) { return stemlyx::FloatToStrA(r.Get_Real()); };
    const std::string nullInt64 = "Could not convert variant of type (Null) into type (Int64)";
    const ReadCase cases[] = {
        {"<Card>17</Card>", card, "17"},
        {"<Card>-1</Card>", card, "4294967295"},
        {"<Card>4294967295</Card>", card, "4294967295"},
        {"<Card>4294967296</Card>", card, "0"},
        {"<Card>12.5</Card>", card, "12"}, // general conversion, halves to even
        {"", card, nullInt64},
        {"<Card/>", card, nullInt64},
        {"<Card>abc</Card>", card, "Could not convert variant of type (UnicodeString) into type (Int64)"},
        {"<Card>99999999999999999999</Card>", card,
         "Overflow while converting variant of type (UnicodeString) into type (Int64)"},
        {"<Card>-9223372036854775809</Card>", card,
         "Overflow while converting variant of type (UnicodeString) into type (Int64)"},
        {"<Big>-9223372036854775808</Big>", big, "-9223372036854775808"},
        {"<Int>-2147483648</Int>", integer, "-2147483648"},
        {"<Int>2147483648</Int>", integer,
         "Overflow while converting variant of type (UnicodeString) into type (Integer)"},
        {"<Int/>", integer, "Could not convert variant of type (Null) into type (Integer)"},
        {"<Big>9007199254740993</Big>", big, "9007199254740993"},
        {"<Big>-5</Big>", big, "-5"},
        {"<UBig>18446744073709551615</UBig>", ubig, "18446744073709551615"},
        {"<UBig>-1</UBig>", ubig, "18446744073709551615"},
        {"<UBig>18446744073709551616</UBig>", ubig,
         "Overflow while converting variant of type (UnicodeString) into type (UInt64)"},
        {"<Flag>TRUE</Flag>", flag, "true"},
        {"<Flag>False</Flag>", flag, "false"},
        {"<Flag>1</Flag>", flag, "true"},
        {"<Flag>0</Flag>", flag, "false"},
        {"<Flag>yes</Flag>", flag, "Could not convert variant of type (UnicodeString) into type (Boolean)"},
        {"<Flag/>", flag, "Could not convert variant of type (Null) into type (Boolean)"},
        {"<Real> 12.5 </Real>", real, "12.5"},
        {"<Real>1.5e3</Real>", real, "1500"},
        {"<Real></Real>", real, "0"},
        {"", real, "0"},
        {"<Real>nan</Real>", real, "NaN"},
        {"<Real>-INF</Real>", real, "-INF"},
        {"<Real>12,5</Real>", real, "'12,5' is not a valid floating point value"},
        {"<Real>\t12.5</Real>", real, "'\t12.5' is not a valid floating point value"},
        {"<Real>1e999</Real>", real, "'1e999' is not a valid floating point value"},
        {"<Real>1e-999</Real>", real, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        IXMLRootType r = rootWith(c.body);
        std::string got;
        try {
            got = c.read(r);
        } catch (const ERunError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(XmlEngineValues, NumbersIgnoreTheProcessLocale)
{
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "sv_SE.UTF-8") ||
                std::setlocale(LC_ALL, "C"));
    IXMLRootType r = rootWith("<Real>0.25</Real>");
    EXPECT_EQ(r.Get_Real(), 0.25);
    r.Set_Real(2.5e-7);
    EXPECT_EQ(r.Get_ProductName(), ""); // untouched neighbour
    EXPECT_NE(xmlOf(r).find("<Real>2.5E-7</Real>"), std::string::npos);
    std::setlocale(LC_ALL, "C");
}

TEST(XmlEngineValues, WritesTheirTextForms)
{
    struct W {
        std::function<void(const IXMLRootType&)> write;
        const char* expected;
    } cases[] = {
        {[](const IXMLRootType& r) { r.Set_Card(3000000000u); }, "<Card>3000000000</Card>"},
        {[](const IXMLRootType& r) { r.Set_Big(-5); }, "<Big>-5</Big>"},
        {[](const IXMLRootType& r) { r.Set_Int(-7); }, "<Int>-7</Int>"},
        {[](const IXMLRootType& r) { r.Set_UBig(18446744073709551615ull); }, "<UBig>18446744073709551615</UBig>"},
        {[](const IXMLRootType& r) { r.Set_Flag(true); }, "<Flag>true</Flag>"},
        {[](const IXMLRootType& r) { r.Set_Flag(false); }, "<Flag>false</Flag>"},
        {[](const IXMLRootType& r) { r.Set_Real(0.00001); }, "<Real>1E-5</Real>"},
        {[](const IXMLRootType& r) { r.Set_Real(1e15); }, "<Real>1E15</Real>"},
        {[](const IXMLRootType& r) { r.Set_Real(1e15 - 1); }, "<Real>999999999999999</Real>"},
        {[](const IXMLRootType& r) { r.Set_Real(1.0 / 3); }, "<Real>0.333333333333333</Real>"},
        {[](const IXMLRootType& r) { r.Set_Real(std::numeric_limits<double>::quiet_NaN()); }, "<Real>NaN</Real>"},
        {[](const IXMLRootType& r) { r.Set_Label("x<y"); }, "label=\"x&lt;y\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        IXMLRootType r = rootWith("");
        c.write(r);
        EXPECT_NE(xmlOf(r).find(c.expected), std::string::npos) << xmlOf(r);
    }
    // Every written value reads back.
    IXMLRootType r = rootWith("");
    for (double v : {0.5, 100.0, 0.0001, 0.00001, 2.5e-7, 1e15, -0.25, 123456.789012345,
                     std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        r.Set_Real(v);
        EXPECT_NEAR(r.Get_Real() / v, 1.0, 1e-14);
    }
    r.Set_Card(3000000000u);
    EXPECT_EQ(r.Get_Card(), 3000000000u);
}

// ---- lookups that create -------------------------------------------------------

TEST(XmlEngineLookup, AbsentMembersAreCreatedOnRead)
{
    IXMLRootType r = rootWith("<Item/>");
    EXPECT_EQ(r.Get_Label(), "");
    EXPECT_TRUE(r.HasAttribute("label"));

    EXPECT_EQ(errorOf([&] { r.Get_Card(); }), "Could not convert variant of type (Null) into type (Int64)");
    // The element stays, as last child, holding an empty text node.
    IXMLNode last = r.ChildNodes().Last();
    EXPECT_EQ(last.NodeName(), "Card");
    ASSERT_EQ(last.ChildNodes().Count(), 1);
    EXPECT_EQ(last.ChildNodes()[0].NodeName(), "#text");
    // A second read addresses the same node.
    EXPECT_THROW(r.Get_Card(), ERunError);
    EXPECT_EQ(r.ChildNodes().Count(), 2);

    // An absent complex child is created empty; its members read empty.
    EXPECT_EQ(r.Get_Child().Get_Name(), "");
    EXPECT_EQ(r.ChildNodes().Count(), 3);
    // The non-creating lookups leave the document alone.
    EXPECT_TRUE(r.FindChild("Nothing").IsNull());
    EXPECT_FALSE(r.GetAttribute("nothing").isValid());
    EXPECT_FALSE(r.HasAttribute("nothing"));
    EXPECT_EQ(r.ChildNodes().Count(), 3);
}

TEST(XmlEngineLookup, FirstOfSeveralAndPrefixedDocuments)
{
    IXMLRootType r = rootWith("<Child><Name>one</Name></Child><Child><Name>two</Name></Child>");
    EXPECT_EQ(r.Get_Child().Get_Name(), "one");

    // Prefixed root: children bind by local name; created ones get the prefix.
    IXMLRootType p = rootOf(std::string("<h:R xmlns:h=\"") + kNs +
                            "\"><h:Item code=\"a\"/><h:Item code=\"b\"/><h:Child><h:Name>c</h:Name></h:Child></h:R>");
    EXPECT_EQ(p.Get_Item().Count(), 2);
    EXPECT_EQ(p.Get_Item()[1].Get_Code(), "b");
    EXPECT_EQ(p.Get_Child().Get_Name(), "c");
    p.Get_Item().Add().Set_Code("new");
    p.Set_ProductName("made");
    std::string x = xmlOf(p);
    EXPECT_NE(x.find("<h:Item code=\"new\""), std::string::npos) << x;
    EXPECT_NE(x.find("<h:ProductName>made</h:ProductName>"), std::string::npos) << x;

    // Elements of another namespace are not members.
    IXMLRootType o = rootWith("<x:Child xmlns:x=\"urn:other\"><x:Name>foreign</x:Name></x:Child>");
    EXPECT_EQ(o.Get_Child().Get_Name(), "");
    EXPECT_EQ(o.ChildNodes().Count(), 2);
    // Namespace URIs compare without regard to case.
    IXMLRootType u = rootOf("<R xmlns=\"urn:silvanor:stanford2010\"><y:Child xmlns:y=\"URN:SILVANOR:STANFORD2010\">"
                            "<y:Name>same</y:Name></y:Child></R>");
    EXPECT_EQ(u.Get_Child().Get_Name(), "same");
}

TEST(XmlEngineLookup, SingleTextNodeRule)
{
    struct C {
        const char* body;
        const char* expected;
    } cases[] = {
        {"<ProductName>Timmer</ProductName>", "Timmer"},
        {"<ProductName><![CDATA[a<b]]></ProductName>", "a<b"},
        // A text split by comments, instructions or CDATA sections is read
        // joined, as every reader reads it.
        {"<ProductName>a<!-- c -->b</ProductName>", "ab"},
        {"<ProductName><!-- c -->b</ProductName>", "b"},
        {"<ProductName>a<![CDATA[<]]><![CDATA[b]]>c<?pi x?></ProductName>", "a<bc"},
        {"<ProductName><?pi x?></ProductName>", ""},
        {"<ProductName><X/></ProductName>", "Element \"ProductName\" does not contain a single text node"},
        {"<ProductName>a<!-- c --><X/></ProductName>", "Element \"ProductName\" does not contain a single text node"},
        {"<ProductName>\n   </ProductName>", ""}, // whitespace-only text is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        IXMLRootType r = rootWith(c.body);
        std::string got;
        try {
            got = r.Get_ProductName().toStdString();
        } catch (const ERunError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.expected);
    }
    IXMLRootType r = rootWith("<ProductName>a<!-- c --><X/></ProductName>");
    EXPECT_THROW(r.Set_ProductName("x"), ERunError);
    EXPECT_NE(xmlOf(r).find("<!-- c -->"), std::string::npos);
    IXMLRootType joined = rootWith("<ProductName>a<!-- c -->b</ProductName>");
    joined.Set_ProductName("x");
    EXPECT_EQ(joined.Get_ProductName().toStdString(), "x");
}

// ---- lists ----------------------------------------------------------------------

TEST(XmlEngineLists, HostedListFollowsTheDocument)
{
    IXMLRootType r = rootWith("<Label/><Item code=\"a\"/><Other/><Item code=\"b\"/>");
    auto items = r.Get_Item();
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items[0].Get_Code(), "a");
    EXPECT_EQ(errorOf([&] { items.Get_Item(2); }), "List index out of bounds (2)");
    EXPECT_EQ(errorOf([&] { items.Get_Item(-1); }), "List index out of bounds (-1)");

    // Insert counts every child node of the parent, not only the items.
    auto inserted = items.Insert(0);
    inserted.Set_Code("first");
    EXPECT_EQ(r.Get_Item().Count(), 3);
    EXPECT_EQ(r.Get_Item()[0].Get_Code(), "first");
    EXPECT_EQ(r.ChildNodes()[0].NodeName(), "Item");
    r.Get_Item().Insert(3).Set_Code("mid"); // before <Other/>
    EXPECT_EQ(r.ChildNodes()[3].NodeName(), "Item");
    EXPECT_EQ(r.Get_Item()[2].Get_Code(), "mid");
    r.Get_Item().Insert(-1).Set_Code("end");
    EXPECT_EQ(r.Get_Item()[4].Get_Code(), "end");

    // Past the end: the error, and the document unchanged.
    const std::string before = xmlOf(r);
    const int n = r.ChildNodes().Count();
    EXPECT_EQ(errorOf([&] { r.Get_Item().Insert(n + 1); }), "List index out of bounds (" + std::to_string(n + 1) + ")");
    EXPECT_EQ(xmlOf(r), before);
    r.Get_Item().Insert(n).Set_Code("appended"); // equal to the count appends
    EXPECT_EQ(r.Get_Item()[r.Get_Item().Count() - 1].Get_Code(), "appended");

    // Changes through the generic child list are seen by the list.
    IXMLNode copy = r.Get_Item()[0];
    r.ChildNodes().Add(copy);
    EXPECT_EQ(r.Get_Item().Count(), 7);
    EXPECT_EQ(r.Get_Item()[6].Get_Code(), "first");
    r.ChildNodes().Delete(0);
    EXPECT_EQ(r.Get_Item()[0].Get_Code(), "a");

    // Remove returns the index the item had; Delete and Clear keep other children.
    EXPECT_EQ(r.Get_Item().Remove(r.Get_Item()[1]), 1);
    r.Get_Item().Delete(0);
    EXPECT_EQ(r.Get_Item()[0].Get_Code(), "b");
    EXPECT_EQ(errorOf([&] { r.Get_Item().Delete(9); }), "List index out of bounds (9)");
    r.Get_Item().Clear();
    EXPECT_EQ(r.Get_Item().Count(), 0);
    EXPECT_FALSE(r.FindChild("Other").IsNull());
    EXPECT_FALSE(r.FindChild("Label").IsNull());
}

TEST(XmlEngineLists, InsertAtMinusOneFollowsTheSchemaRules)
{
    IXMLRootType appends = rootWith("<Item/>");
    appends.Get_Item().Insert(-1).Set_Code("last");
    EXPECT_EQ(appends.Get_Item()[1].Get_Code(), "last");

    IXMLRootType strict = rootWith("<Item/>");
    SchemaRules rules;
    rules.insertMinusOneAppends = false;
    strict.OwnerDocument()->SetRules(rules);
    const std::string before = xmlOf(strict);
    EXPECT_EQ(errorOf([&] { strict.Get_Item().Insert(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(xmlOf(strict), before);
}

TEST(XmlEngineLists, RemovedItemsStayReadableAndAreNotSaved)
{
    IXMLRootType r = rootWith("<Item code=\"a\"><Name>kept</Name></Item><Item code=\"b\"/>");
    ts::IXMLItemType removed = r.Get_Item()[0];
    r.Get_Item().Delete(0);
    EXPECT_EQ(removed.Get_Code(), "a");
    EXPECT_EQ(removed.Get_Name(), "kept");
    EXPECT_EQ(r.Get_Item().Count(), 1);
    const std::string saved = xmlOf(r);
    EXPECT_EQ(saved.find("kept"), std::string::npos) << saved;
    EXPECT_EQ(r.OwnerDocument()->DocumentElement().NodeName(), "R");
    r.Get_Item().Clear();
    EXPECT_EQ(r.Get_Item().Count(), 0);
    EXPECT_EQ(r.ChildNodes().Count(), 0);
    // The document reloads as saved.
    IXMLRootType back = rootOf(xmlOf(r));
    EXPECT_EQ(back.ChildNodes().Count(), 0);
}

TEST(XmlEngineLists, DeletingManyItemsIsNotQuadratic)
{
    std::string body;
    for (int i = 0; i < 60000; ++i)
        body += "<Item code=\"" + std::to_string(i) + "\"/>";
    IXMLRootType r = rootWith(body);
    auto items = r.Get_Item();
    // Every second item, from the last, as the merge writer deletes.
    for (int i = items.Count() - 1; i >= 0; i -= 2)
        items.Delete(i);
    EXPECT_EQ(items.Count(), 30000);
    EXPECT_EQ(items[0].Get_Code(), "0");
    EXPECT_EQ(items[1].Get_Code(), "2");
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

TEST(XmlEngineLists, EmptyListAndAutomaticCreation)
{
    IXMLRootType r = rootWith("<Other/>");
    EXPECT_EQ(r.Get_Item().Count(), 0);
    EXPECT_EQ(errorOf([&] { r.Get_Item().Get_Item(0); }), "List index out of bounds (0)");
    r.Get_Item().Add().Set_Name("x");
    EXPECT_EQ(r.ChildNodes().Last().NodeName(), "Item");
    // A list-tag element created by a member lookup is an item too.
    IXMLRootType fresh = rootWith("");
    EXPECT_EQ(fresh.Get_Item().Count(), 0);
    fresh.ChildNode("Item");
    EXPECT_EQ(fresh.Get_Item().Count(), 1);
}

TEST(XmlEngineLists, SimpleValueLists)
{
    IXMLRootType r = rootWith("<Grade>1</Grade><Other/><Grade>3</Grade><Grade>-1</Grade><Cert>PEFC</Cert><Cert/>");
    auto g = r.Get_Grade();
    EXPECT_EQ(g.Count(), 3);
    EXPECT_EQ(g.Get_Item(1), 3u);
    EXPECT_EQ(g.Get_Item(2), 4294967295u);
    g.Add(7);
    EXPECT_EQ(g.Get_Item(3), 7u);
    EXPECT_NE(xmlOf(r).find("<Grade>7</Grade>"), std::string::npos);
    g.Insert(0, 9);
    EXPECT_EQ(r.Get_Grade().Get_Item(0), 9u);

    auto c = r.Get_Cert();
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Get_Item(0), "PEFC");
    EXPECT_EQ(errorOf([&] { c.Get_Item(1); }), "Could not convert variant of type (Null) into type (OleStr)");
    EXPECT_EQ(r.Get_CertE().Get_Item(1), "");
}

TEST(XmlEngineLists, CollectionTypes)
{
    IXMLRootType r = rootWith("<Bag kind=\"k\"><Item code=\"1\"/><Note/><Item code=\"2\"/></Bag>");
    ts::IXMLBagType bag = r.Get_Bag();
    EXPECT_EQ(bag.Get_Kind(), "k");
    EXPECT_EQ(bag.Count(), 2);
    EXPECT_EQ(bag.Get_Item(1).Get_Code(), "2");
    bag.Add().Set_Code("3");
    EXPECT_EQ(bag.Count(), 3);
    bag.Insert(0).Set_Code("0");
    EXPECT_EQ(bag.Get_Item(0).Get_Code(), "0");
    EXPECT_EQ(bag.Nodes(0).NodeName(), "Item");
}

TEST(XmlEngineLists, DerivedTypesReachBaseMembers)
{
    IXMLRootType r = rootWith("<Child code=\"c\"><Name>n</Name><Extra>5</Extra></Child>");
    ts::IXMLSpecialItemType child = r.Get_Child();
    EXPECT_EQ(child.Get_Code(), "c");
    EXPECT_EQ(child.Get_Name(), "n");
    EXPECT_EQ(child.Get_Extra(), 5u);
}

TEST(XmlEngineLists, WalkingByIndexScansOnce)
{
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += "<Item code=\"" + std::to_string(i) + "\"/>";
    IXMLRootType r = rootWith(body);
    long long sum = 0;
    auto items = r.Get_Item();
    for (int i = 0; i < items.Count(); ++i)
        sum += items[i].Get_Code().toLongLong();
    EXPECT_EQ(sum, 20000LL * 19999 / 2);
}

// ---- generic operations -----------------------------------------------------------

TEST(XmlEngineGeneric, NodeOperations)
{
    IXMLRootType r = rootWith("<!-- note --><Child a=\"1\" b=\"2\">text</Child><Item/>");
    auto kids = r.ChildNodes();
    ASSERT_EQ(kids.Count(), 3);
    EXPECT_EQ(kids[0].NodeName(), "#comment");
    EXPECT_EQ(kids[0].NodeValue().toString(), " note ");
    IXMLNode child = kids.FindNode("Child");
    EXPECT_TRUE(child.IsTextElement());
    EXPECT_EQ(child.Text(), "text");
    EXPECT_EQ(child.AttributeCount(), 2);
    EXPECT_EQ(child.AttributeByIndex(1).NodeName(), "b");
    EXPECT_EQ(child.AttributeByIndex(1).Text(), "2");
    EXPECT_EQ(errorOf([&] { child.AttributeByIndex(2); }), "List index out of bounds (2)");
    EXPECT_EQ(child.ChildNodes()[0].NodeName(), "#text");
    EXPECT_EQ(child.NextSibling().NodeName(), "Item");
    EXPECT_TRUE(child.NextSibling().NextSibling().IsNull());
    EXPECT_EQ(kids.IndexOf("Item"), 2);
    EXPECT_EQ(kids.IndexOf("None"), -1);
    EXPECT_EQ(child.ParentNode().NodeName(), "R");
    EXPECT_EQ(r.NamespaceURI().toStdString(), kNs);
    EXPECT_FALSE(IXMLNode(r.FindChild("Item")).HasChildNodes());
    EXPECT_FALSE(r.FindChild("Item").NodeValue().isValid());
}

// ---- loading --------------------------------------------------------------------

class XmlEngineLoad : public ::testing::Test {
protected:
    QString write(const QByteArray& content)
    {
        QString path = dir.filePath(QString("f%1.hpr").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    QTemporaryDir dir;
    int n = 0;
};

TEST_F(XmlEngineLoad, RootElementsAndNamespaces)
{
    struct C {
        QByteArray xml;
        bool binds;
    } cases[] = {
        {"<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\"><Item/></HarvestedProduction>", true},
        {"<HarvestedProduction xmlns=\"URN:Silvanor:StanForD2010\"/>", true},
        {"<hp:HarvestedProduction xmlns:hp=\"urn:silvanor:stanford2010\"/>", true},
        {"<HarvestedProduction xmlns=\"urn:example:other-namespace\"/>", true}, // other URN
        {"<HarvestedProduction/>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><HarvestedProduction/>", true},
        {"<ProductionIndividual xmlns=\"urn:silvanor:stanford2010\"/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        QString path = write(c.xml);
        if (c.binds)
            EXPECT_EQ(LoadRootElement(path, "HarvestedProduction").LocalName(), "HarvestedProduction");
        else
            EXPECT_EQ(errorOf([&] { LoadRootElement(path, "HarvestedProduction"); }), "Interface not supported");
    }
    // Children bind within whatever namespace the root declares.
    IXMLRootType r(LoadRootElement(write("<R xmlns=\"urn:other\"><Item code=\"x\"/></R>"), "R"));
    EXPECT_EQ(r.Get_Item().Count(), 1);
}

// Every node, name, value and attribute of a document, as one text.
std::string RawText(Document& doc)
{
    std::ostringstream out;
    doc.Dom().save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    for (pugi::xml_node n = doc.Dom().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_declaration)
            for (pugi::xml_attribute a : n.attributes())
                out << '|' << a.name() << '=' << a.value();
    return out.str();
}

TEST_F(XmlEngineLoad, BlanksBetweenMarkupGoBeforeTheParseAndTheDocumentStaysTheSame)
{
    const QByteArray utf16("\xFF\xFE<\0R\0>\0 \0 \0<\0A\0/\0>\0<\0/\0R\0>\0", 24);
    struct C {
        QByteArray text, squeezed;
    } cases[] = {
        {"<R>\n\t<A x=\"1\">5</A>\r\n\t<B/>\n</R>\n", "<R><A x=\"1\">5</A><B/></R>\n"},
        // Text with more than blanks keeps them; blank-only text goes.
        {"<R> a <B/> b </R>", "<R> a <B/> b </R>"},
        {"<R><T>  \r\n </T>\t<U>x </U></R>", "<R><T></T><U>x </U></R>"},
        // Markup with '>' or '<' inside.
        {"<R a=\"x >  \" b='>'>\n  <C/></R>", "<R a=\"x >  \" b='>'><C/></R>"},
        {"<R><!-- a >  <b --> \n <C/></R>", "<R><!-- a >  <b --><C/></R>"},
        {"<R><![CDATA[ >  < ]]>  </R>", "<R><![CDATA[ >  < ]]></R>"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<?pi a > b?>\n<R/>", "\xEF\xBB\xBF<?xml version=\"1.0\"?><?pi a > b?><R/>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<R>\n <N>\xE5\xE4\xF6</N>\n</R>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><N>\xE5\xE4\xF6</N></R>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<R>\n <N>abc</N>\n</R>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><N>abc</N></R>"},
        // Left as they are from a document type or unfinished markup on.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE R>\n<R> <A/></R>", "<?xml version=\"1.0\"?><!DOCTYPE R>\n<R> <A/></R>"},
        {"<R>\n<!-- open \n <A/>", "<R><!-- open \n <A/>"},
        {"<R>\n<A b=\"open >\n <C/>", "<R><A b=\"open >\n <C/>"},
        {utf16, utf16},
        {"", ""},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QByteArray text = c.text;
        text.resize(static_cast<qsizetype>(xml::SqueezeBlanks(text.data(), static_cast<std::size_t>(text.size()))));
        EXPECT_EQ(text, c.squeezed);
        // The file's document is the one of its text as it stands.
        std::string fromText, fromFile;
        try {
            fromText = RawText(*Document::LoadFromString(c.text.toStdString()));
        } catch (const std::exception& e) {
            fromText = std::string("error: ") + e.what();
        }
        try {
            fromFile = RawText(*Document::LoadFromFile(write(c.text)));
        } catch (const std::exception& e) {
            fromFile = std::string("error: ") + e.what();
        }
        EXPECT_EQ(fromFile, fromText);
    }
}

TEST_F(XmlEngineLoad, BadFilesGiveTheParseError)
{
    struct C {
        QByteArray content;
        std::string lineText;
    } cases[] = {
        {"<R>\n  <Item>\n  <Broken attr=></Broken>\n</R>", "Line: 3\n  <Broken attr=></Broken>"},
        {"<R>\n<Item>cut off in the mi", "Line: 2"},
        {"", "Line: 1"},
        {"this is not XML at all", "Line: 1"},
        {"\x89PNG\r\n\x1a\n\0\0\0", "Line: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        std::string msg = errorOf([&] { Document::LoadFromFile(write(c.content)); });
        EXPECT_NE(msg, "(no error)");
        EXPECT_NE(msg.find("\n" + c.lineText), std::string::npos) << msg;
    }
    std::string missing = errorOf([&] { Document::LoadFromFile(dir.filePath("none.hpr")); });
    EXPECT_NE(missing.find("none.hpr"), std::string::npos);
    // The start of the offending line is cut at 40 characters.
    std::string longLine = "<R><Item a=\"" + std::string(100, 'x') + "\" b=></Item></R>";
    std::string msg = errorOf([&] { Document::LoadFromFile(write(QByteArray::fromStdString(longLine))); });
    EXPECT_NE(msg.find("\nLine: 1\n" + longLine.substr(0, 40)), std::string::npos) << msg;
    EXPECT_EQ(msg.find(longLine.substr(0, 41)), std::string::npos);
}

TEST_F(XmlEngineLoad, NoEntityIsResolved)
{
    QString secret = write("SECRET-CONTENT");
    QByteArray xml = "<!DOCTYPE R [<!ENTITY e SYSTEM \"file://" + secret.toUtf8() +
                     "\">]><R xmlns=\"urn:x\"><ProductName>&e;</ProductName></R>";
    QString path = write(xml);
    std::string text;
    try {
        IXMLRootType r(LoadRootElement(path, "R"));
        text = r.Get_ProductName().toStdString();
    } catch (const ERunError&) {
    }
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
}

TEST_F(XmlEngineLoad, ViewsKeepTheirDocumentAlive)
{
    ts::IXMLItemType item;
    {
        IXMLRootType r(LoadRootElement(write("<R><Item code=\"kept\"/></R>"), "R"));
        item = r.Get_Item()[0];
    }
    EXPECT_EQ(item.Get_Code(), "kept");
    EXPECT_EQ(item.ParentNode().NodeName(), "R");
}

TEST_F(XmlEngineLoad, SaveWritesUtf8AndReloads)
{
    IXMLRootType r(LoadRootElement(write("<R xmlns=\"urn:x\"><ProductName>Gran</ProductName></R>"), "R"));
    r.Set_ProductName(QString::fromUtf8("Skördeområde Östra"));
    r.OwnerDocument()->SetEncoding("UTF-8");
    QString out = dir.filePath("out.hpr");
    r.OwnerDocument()->SaveToFile(out);
    IXMLRootType back(LoadRootElement(out, "R"));
    EXPECT_EQ(back.Get_ProductName(), QString::fromUtf8("Skördeområde Östra"));
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(f.readAll().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F(XmlEngineLoad, SaveKeepsTheDeclaredEncoding)
{
    QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><ProductName>Gran \xE5</ProductName></R>";
    IXMLRootType r(LoadRootElement(write(latin1), "R"));
    EXPECT_EQ(r.Get_ProductName(), QString::fromUtf8("Gran å"));
    QString out = dir.filePath("latin1.hpr");
    r.OwnerDocument()->SaveToFile(out);
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(f.readAll().contains("Gran \xE5"));
    IXMLRootType back(LoadRootElement(out, "R"));
    EXPECT_EQ(back.Get_ProductName(), QString::fromUtf8("Gran å"));
}

TEST_F(XmlEngineLoad, SingleByteFilesReadByTheirTablesAndSaveInUtf8)
{
    // Windows-1252 and ISO-8859-15 read by their own tables; saved, the
    // document is UTF-8 and says so.
    for (const auto& [declared, bytes] : {std::pair<const char*, QByteArray>{"windows-1252", "BJ\xD8RK FU\x80RU"},
                                          {"ISO-8859-15", "BJ\xD8RK FU\xA4RU"}}) {
        SCOPED_TRACE(declared);
        const QByteArray text = "<?xml version=\"1.0\" encoding=\"" + QByteArray(declared) +
                                "\"?><R><ProductName>" + bytes + "</ProductName></R>";
        IXMLRootType r(LoadRootElement(write(text), "R"));
        EXPECT_EQ(r.Get_ProductName(), QString::fromUtf8("BJØRK FU€RU"));
        const QString out = dir.filePath("saved.hpr");
        r.OwnerDocument()->SaveToFile(out);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("BJ\xC3\x98RK FU\xE2\x82\xAC" "RU")) << saved.toStdString();
        EXPECT_EQ(QString::fromStdString(r.OwnerDocument()->SaveToString()).left(38),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        IXMLRootType back(LoadRootElement(out, "R"));
        EXPECT_EQ(back.Get_ProductName(), QString::fromUtf8("BJØRK FU€RU"));
    }
}

// The text of an element is read into the element itself; it reads, lists,
// changes and saves as a text child would, whichever comes first.
TEST(XmlEngineGeneric, TextReadIntoTheElementActsAsItsTextChild)
{
    struct TCase {
        const char* what;
        bool listFirst; // the children listed before the change
    } cases[] = {{"changed at once", false}, {"listed, then changed", true}};
    for (const TCase& c : cases) {
        IXMLRootType r = rootWith("<Child>old</Child><Other>kept</Other>");
        IXMLNode child = r.FindChild("Child");
        EXPECT_TRUE(child.IsTextElement()) << c.what;
        EXPECT_TRUE(child.HasChildNodes()) << c.what;
        EXPECT_EQ(child.Text(), "old") << c.what;
        if (c.listFirst) {
            ASSERT_EQ(child.ChildNodes().Count(), 1) << c.what;
            EXPECT_EQ(child.ChildNodes()[0].NodeName(), "#text") << c.what;
            EXPECT_EQ(child.ChildNodes()[0].NodeValue().toString(), "old") << c.what;
        }
        child.SetText("new");
        EXPECT_EQ(child.Text(), "new") << c.what;
        if (!c.listFirst)
            EXPECT_STREQ(child.DomNode().text().get(), "new") << c.what;
        const std::string saved = xmlOf(r);
        EXPECT_NE(saved.find("<Child>new</Child>"), std::string::npos) << c.what << saved;
        EXPECT_EQ(saved.find("old"), std::string::npos) << c.what << saved;
        EXPECT_NE(saved.find("<Other>kept</Other>"), std::string::npos) << c.what << saved;
        // An element added after the text keeps the text before it.
        child.ChildNode("Inner");
        EXPECT_EQ(child.ChildNodes().Count(), 2) << c.what;
        EXPECT_EQ(child.ChildNodes()[0].NodeValue().toString(), "new") << c.what;
    }
}
