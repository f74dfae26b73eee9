// The merged-hpr writer over small files of one harvest object.
#include "merge/MergeHpr.h"
#include "merge/MergeFixtures.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace stemlyx;
using namespace stemlyx::test;
using merge::MergeHprFiles;
using merge::TMergeResult;
using merge::TStemKeySet;

namespace {

// Describes small harvest files as fixture structs, writes them to a temporary directory, merges
// them and checks both the written file and the returned TMergeResult. Tests start from one of
// three base descriptions and change single fields, so each case differs from the base only where
// it matters. The order of the paths is part of the input: the first file is the template, and
// later files add to it. Child order is compared through MachineLayout, single texts through
// Element, and attributes through a fresh pugi parse. The last test compares the written bytes
// with the document built in memory.
TFixtureFile FileA()
{
    TFixtureFile f;
    f.tag = QStringLiteral("A");
    f.productKeys = {QStringLiteral("10"), QStringLiteral("11")};
    f.stems = {{1}, {2}, {3}};
    return f;
}

// Shares product key 11 with FileA under a different product name, so merging both gives a product
// conflict. Stems 21 and 22 overlap with none of the other base files.
TFixtureFile FileB()
{
    TFixtureFile f;
    f.tag = QStringLiteral("B");
    f.productKeys = {QStringLiteral("11"), QStringLiteral("12")};
    f.stems = {{21}, {22}};
    return f;
}

// Has no product or stem key in common with the other two, so in a merge it can conflict only
// through its object definition.
TFixtureFile FileC()
{
    TFixtureFile f;
    f.tag = QStringLiteral("C");
    f.productKeys = {QStringLiteral("13")};
    f.stems = {{31}};
    return f;
}

// Returns the text of the first node the XPath finds. The load result is not checked: an
// unreadable file or a path without a match gives an empty string, so a comparison with a
// non-empty text fails instead of crashing.
QString Element(const QString& path, const char* xpath)
{
    pugi::xml_document d;
    d.load_file(path.toStdString().c_str());
    return QString::fromUtf8(d.select_node(xpath).node().text().get());
}

// gtest constructs a new fixture for each test, so each starts with its own empty directory.
// Within one test out() stays the same path, and a second merge there replaces the result of the
// first.
class MergeWriter : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out() const { return dir.filePath(QStringLiteral("out.hpr")); }
};

} // namespace

TEST_F(MergeWriter, ThreeFilesOfOneObjectInThePartsOrder)
{
    const QString a = WriteFixture(dir, "A.hpr", FileA());
    const QString b = WriteFixture(dir, "B.hpr", FileB());
    const QString c = WriteFixture(dir, "C.hpr", FileC());
    const TMergeResult r = MergeHprFiles({a, b, c}, out());

    // Species groups reversed at the template's place, products, objects and
    // stems after every other child, each key once, the first read kept.
    EXPECT_EQ(MachineLayout(out()),
              (QStringList{"MachineKey", "OperatorDefinition", "SpeciesGroupDefinition:2", "SpeciesGroupDefinition:1",
                           "ProductDefinition:10", "ProductDefinition:11", "ProductDefinition:12",
                           "ProductDefinition:13", "ObjectDefinition:100", "Stem:1", "Stem:2", "Stem:3", "Stem:21",
                           "Stem:22", "Stem:31"}));
    // Product 11 is defined by both A and B, and A is read first, so its name stays. Product 12
    // exists only in B and is taken from there.
    EXPECT_EQ(Element(out(), "//ProductDefinition[ProductKey='11']/ClassifiedProductDefinition/ProductName"), "P11-A");
    EXPECT_EQ(Element(out(), "//ProductDefinition[ProductKey='12']/ClassifiedProductDefinition/ProductName"), "P12-B");
    EXPECT_EQ(Element(out(), "//ObjectDefinition/ObjectName"), "O100-A");
    EXPECT_EQ(Element(out(), "//Machine/MachineKey"), "MA");
    // The root extension, absent in the template, holds the merge note.
    EXPECT_EQ(Element(out(), "/HarvestedProduction/Extension/Comment"),
              "Stems extracted and merged from one or several hpr using Stemlyxis");

    EXPECT_EQ(r.mergedFiles, (QStringList{a, b, c}));
    // Three stems from A, two from B and one from C. None of them is flagged as felled, so the
    // processed count is also 6.
    EXPECT_EQ(r.stems, 6);
    EXPECT_EQ(r.processedStems, 6);
    EXPECT_EQ(r.objectUserID, "OBJ-1");
    // Product 11 of B has another name than A's; the object definitions
    // differ by their names too. Species groups are equal: no report.
    ASSERT_EQ(r.conflicts.size(), 3u);
    // The size assertion above ends the test on a mismatch, so these indexes stay in range. The
    // conflicts follow the file order: B reports product 11 and then its object, C only its
    // object.
    EXPECT_EQ(r.conflicts[0].kind, "ProductDefinition");
    EXPECT_EQ(r.conflicts[0].key, "11");
    EXPECT_EQ(r.conflicts[0].file, b);
    EXPECT_EQ(r.conflicts[0].keptFile, a);
    EXPECT_EQ(r.conflicts[1].kind, "ObjectDefinition");
    EXPECT_EQ(r.conflicts[1].file, b);
    EXPECT_EQ(r.conflicts[2].file, c);
    EXPECT_TRUE(XmllintErrors(out()).isEmpty()) << XmllintErrors(out()).toStdString();
}

TEST_F(MergeWriter, FilesOfAnotherObjectOrWithoutObjectUserIDAreLeftOut)
{
    TFixtureFile other = FileB();
    other.objectUserID = QStringLiteral("obj-1"); // letter case counts
    TFixtureFile none = FileC();
    none.hasObjectUserID = false;
    const QString a = WriteFixture(dir, "A.hpr", FileA());
    const QString b = WriteFixture(dir, "B.hpr", other);
    const QString c = WriteFixture(dir, "C.hpr", none);
    const TMergeResult r = MergeHprFiles({a, b, c}, out());
    EXPECT_EQ(r.mergedFiles, QStringList{a});
    EXPECT_EQ(r.otherObject, (QStringList{b, c}));
    EXPECT_EQ(MachineLayout(out()).filter("Stem:"), (QStringList{"Stem:1", "Stem:2", "Stem:3"}));
    // A file that is left out contributes no definitions either: product 12 of B and product 13 of
    // C are missing here.
    EXPECT_EQ(MachineLayout(out()).filter("ProductDefinition"), (QStringList{"ProductDefinition:10", "ProductDefinition:11"}));

    // A template without ObjectUserID matches no other file, and reading
    // the absent element leaves nothing behind.
    const QString t = WriteFixture(dir, "T.hpr", none);
    const QString a2 = WriteFixture(dir, "A2.hpr", FileA());
    // The file without the ID now comes first and is the template, so the absent value is on the
    // side the others are compared with. A2 is left out although it has an ID of its own.
    const TMergeResult r2 = MergeHprFiles({t, a2}, out());
    EXPECT_EQ(r2.otherObject, QStringList{a2});
    EXPECT_FALSE(ReadAll(out()).contains("ObjectUserID"));
}

TEST_F(MergeWriter, PrologRootAndHeader)
{
    TFixtureFile a = FileA();
    a.prolog = QStringLiteral("<!-- written by the harvester -->\n");
    a.rootExtra = QStringLiteral("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" versionDate=\"2017-02-06\"");
    a.version = QStringLiteral("3.3");
    // Switches off the fixture's own ModificationDate, so the element asserted further down has to
    // be added by the merge.
    a.modificationDate = false;
    a.rootTail = QStringLiteral("<Extension><Comment>earlier</Comment></Extension>\n");
    const QString pa = WriteFixture(dir, "A.hpr", a);
    MergeHprFiles({pa}, out());

    const QByteArray bytes = ReadAll(out());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.left(80).toStdString();
    pugi::xml_document d;
    // parse_default drops comments and the XML declaration. Without the two extra flags the
    // sibling walk below would start at the root element and its first assertion would fail.
    ASSERT_TRUE(d.load_buffer(bytes.constData(), bytes.size(), pugi::parse_default | pugi::parse_comments |
                                                                  pugi::parse_declaration));
    pugi::xml_node n = d.first_child();
    // The walk fixes the order of the prolog: declaration, merge note, creator note, the
    // template's own comment, root. The type checks are assertions because each step relies on the
    // node before it.
    ASSERT_EQ(n.type(), pugi::node_declaration);
    n = n.next_sibling();
    ASSERT_EQ(n.type(), pugi::node_comment);
    EXPECT_STREQ(n.value(), "Stems extracted and merged from one or several hpr using Stemlyxis");
    n = n.next_sibling();
    ASSERT_EQ(n.type(), pugi::node_comment);
    const QString created = QString::fromUtf8(n.value());
    // Only the start is compared, since this merge is given no time and the rest of the comment
    // depends on the clock.
    EXPECT_TRUE(created.startsWith("HprFile created by " + merge::GetCreatorAppText() + ", File created: "))
        << created.toStdString();
    n = n.next_sibling();
    ASSERT_EQ(n.type(), pugi::node_comment);
    EXPECT_STREQ(n.value(), " written by the harvester ");
    n = n.next_sibling();
    ASSERT_EQ(n.type(), pugi::node_element);

    // pugi treats xmlns declarations as ordinary attributes, so they are looked up by their
    // literal names. A missing attribute reads as an empty string and shows up as a mismatch.
    EXPECT_STREQ(n.attribute("xmlns:sfd").value(), "urn:silvanor:stanford2010");
    EXPECT_STREQ(n.attribute("xmlns").value(), "urn:silvanor:stanford2010");
    EXPECT_STREQ(n.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
    // The schema location names V3p5 while the version attribute stays at the template's 3.3. The
    // two are independent; the test with a 4.0 template expects the same location.
    EXPECT_STREQ(n.attribute("xsi:schemaLocation").value(), "urn:silvanor:stanford2010 HarvestedProduction_V3p5.xsd");
    EXPECT_STREQ(n.attribute("version").value(), "3.3");
    EXPECT_STREQ(n.attribute("versionDate").value(), "2017-02-06");
    EXPECT_STREQ(n.attribute("xmlns:xsd").value(), "http://www.w3.org/2001/XMLSchema");

    const pugi::xml_node header = n.child("HarvestedProductionHeader");
    // The position matters as well as the text: the element has to close the header, after the
    // added ModificationDate.
    EXPECT_STREQ(header.last_child().name(), "ApplicationVersionModified");
    EXPECT_EQ(QString::fromUtf8(header.last_child().text().get()), merge::GetCreatorAppText());
    const pugi::xml_node md = header.child("ModificationDate");
    ASSERT_TRUE(md);
    EXPECT_STREQ(md.attribute("modificationAuthor").value(), "Stemlyxis");
    // Requires exactly three digits of milliseconds, followed by a numeric offset or Z. A time
    // without a zone does not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}([+-]\\d\\d:\\d\\d|Z)$"))
                    .match(QString::fromUtf8(md.text().get()))
                    .hasMatch())
        << md.text().get();

    // The merge note follows the extension's earlier comment.
    const pugi::xml_node ext = n.child("Extension");
    EXPECT_STREQ(ext.first_child().text().get(), "earlier");
    EXPECT_STREQ(ext.last_child().name(), "Comment");
    EXPECT_STREQ(ext.last_child().text().get(), "Stems extracted and merged from one or several hpr using Stemlyxis");
    EXPECT_TRUE(XmllintErrors(out()).isEmpty()) << XmllintErrors(out()).toStdString();
}

TEST(MergeDates, ModificationDateInUtcAndStockholm)
{
    // A null array means that TZ was not set at all, which the end of the test needs to know to
    // choose between removing the variable and restoring its value.
    const QByteArray saved = qgetenv("TZ");
    const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}([+-]\\d\\d:\\d\\d|Z)$"));
    // Seven milliseconds show whether the fraction is padded: the text has to end in .007, not .7.
    // Both times are kept in UTC and converted only after the zone has been switched.
    const QDateTime winter(QDate(2024, 1, 15), QTime(12, 30, 45, 7), QTimeZone::utc());
    const QDateTime summer(QDate(2024, 7, 15), QTime(12, 30, 45, 7), QTimeZone::utc());
    // Each row pairs a zone with a UTC time and the exact text. 12:30:45.007 becomes
    // 13:30:45.007+01:00 in Stockholm in winter and 14:30:45.007+02:00 in summer; Sao Paulo covers
    // a negative offset with 09:30:45.007-03:00.
    struct Case {
        const char* tz;
        QDateTime when;
        const char* expected;
    } cases[] = {
        {"UTC", winter, "2024-01-15T12:30:45.007Z"},
        {"Europe/Stockholm", winter, "2024-01-15T13:30:45.007+01:00"},
        {"Europe/Stockholm", summer, "2024-07-15T14:30:45.007+02:00"},
        {"America/Sao_Paulo", winter, "2024-01-15T09:30:45.007-03:00"},
    };
    for (const Case& c : cases) {
        qputenv("TZ", c.tz);
        // qputenv changes only the environment. tzset makes the C library read TZ again, otherwise
        // the conversion to local time could still use the zone of the previous row.
        tzset();
        const QString text = merge::XmlDateTime(c.when.toLocalTime());
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.tz;
        EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
        EXPECT_TRUE(form.match(merge::XmlDateTime(QDateTime::currentDateTime())).hasMatch()) << c.tz;
    }
    // The writer's header under both zones.
    QTemporaryDir dir;
    const QString a = WriteFixture(dir, "A.hpr", FileA());
    const QString out = dir.filePath("out.hpr");
    for (const Case& c : {cases[0], cases[1]}) {
        qputenv("TZ", c.tz);
        tzset();
        // The null pointer keeps every stem, and the fourth argument replaces the clock, so the
        // header date can be compared exactly.
        MergeHprFiles({a}, out, nullptr, c.when.toLocalTime());
        EXPECT_EQ(Element(out, "//HarvestedProductionHeader/ModificationDate"), QLatin1String(c.expected)) << c.tz;
    }
    qputenv("TZ", "UTC");
    tzset();
    // In UTC the text ends in Z and not in +00:00.
    EXPECT_TRUE(merge::XmlDateTime(QDateTime::currentDateTime()).endsWith(u'Z'));
    // The zone belongs to the whole process, so later tests would inherit it. The checks above are
    // EXPECT only, which do not leave the function, so a failed one does not skip this step.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST(MergeVersion, FileVersionAndCreator)
{
    EXPECT_EQ(merge::GetFileVersionStr(QString()), "Unkown file");
    const QString own = merge::GetFileVersionStr(QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(own).hasMatch()) << own.toStdString();
    EXPECT_EQ(merge::GetCreatorAppText(), "Stemlyxis " + own);
}

TEST_F(MergeWriter, StemsAndDefinitionsComparedByTheirWholeKeys)
{
    TFixtureFile a = FileA();
    // Keys that agree in their low 32 bits are different keys.
    a.productKeys = {QStringLiteral("4294967297"), QStringLiteral("1"), QStringLiteral("3000000000")};
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, colliding with the second stem.
    // 3000000000 fits in 32 unsigned bits but not in a signed int.
    a.stems = {{4294967297ull}, {1}, {3000000000ull}};
    TFixtureFile b = FileB();
    b.productKeys = {QStringLiteral("3000000000")};
    // 8589934593 is 2 * 2^32 + 1, again 1 in its low 32 bits, yet it has to count as new. The keys
    // 1 and 3000000000 really are repeats of A's.
    b.stems = {{1}, {8589934593ull}, {3000000000ull}};
    const QString pa = WriteFixture(dir, "A.hpr", a);
    const QString pb = WriteFixture(dir, "B.hpr", b);
    // A path listed twice (also through another spelling) is taken once.
    const QString again = dir.path() + "/./A.hpr";
    const TMergeResult r = MergeHprFiles({pa, pb, again}, out());
    // The repeated path is reported in the spelling it was passed in, not in a normalised form.
    EXPECT_EQ(r.repeatedPaths, QStringList{again});
    EXPECT_EQ(MachineLayout(out()).filter("Stem:"),
              (QStringList{"Stem:4294967297", "Stem:1", "Stem:3000000000", "Stem:8589934593"}));
    EXPECT_EQ(MachineLayout(out()).filter("ProductDefinition"),
              (QStringList{"ProductDefinition:4294967297", "ProductDefinition:1", "ProductDefinition:3000000000"}));
    // A and B have three stems each, two of B's are repeats, so 3 + 3 - 2 = 4 are written. Reading
    // A again through its second spelling would have raised the repeats to 5.
    EXPECT_EQ(r.repeatedStems, 2);
    EXPECT_EQ(r.stems, 4);
}

TEST_F(MergeWriter, KeptKeysSelectTheStemsOfEveryMachine)
{
    TFixtureFile a = FileA();
    // The second member flags a stem as felled, which decides the counter it goes into. Stem 2
    // also occurs in the second machine, where 77 is a key outside the kept set.
    a.stems = {{1}, {2, true}, {5000000000ull}};
    a.secondMachine = QStringLiteral(
        "<Machine><MachineKey>M2</MachineKey><Stem><StemKey>2</StemKey></Stem><Stem><StemKey>77</StemKey></Stem>"
        "</Machine>\n");
    TFixtureFile b = FileB();
    b.stems = {{21}, {22, true}};
    const QString pa = WriteFixture(dir, "A.hpr", a);
    const QString pb = WriteFixture(dir, "B.hpr", b);
    const TStemKeySet keep{2, 5000000000ull, 22};
    const TMergeResult r = MergeHprFiles({pa, pb}, out(), &keep);
    EXPECT_EQ(MachineLayout(out()).filter("Stem:"), (QStringList{"Stem:2", "Stem:5000000000", "Stem:22"}));
    EXPECT_EQ(MachineLayout(out(), 1), (QStringList{"MachineKey", "Stem:2"}));
    // Four Stem elements are written, since key 2 appears in both machines, but the count is 3:
    // the second machine's copy is not counted. The three divide into 5000000000 as processed and
    // 2 and 22 as felled.
    EXPECT_EQ(r.stems, 3);
    EXPECT_EQ(r.processedStems, 1);
    EXPECT_EQ(r.felledStems, 2);
    EXPECT_EQ(r.writtenKeys, (TStemKeySet{2, 5000000000ull, 22}));
    // Definitions of every merged file stay.
    EXPECT_EQ(MachineLayout(out()).filter("ProductDefinition").size(), 3);

    // Nothing kept: definitions only.
    const TStemKeySet none;
    // An empty set is not the same as a null pointer: null keeps every stem, an empty set keeps
    // none.
    const TMergeResult r0 = MergeHprFiles({pa, pb}, out(), &none);
    EXPECT_EQ(r0.stems, 0);
    EXPECT_TRUE(MachineLayout(out()).filter("Stem:").isEmpty());
}

TEST_F(MergeWriter, TemplateLayoutCases)
{
    // No species groups in the template: the groups read come before the
    // products, in the order read. Elements that are no definitions stay in
    // place; products, objects and stems follow them.
    TFixtureFile a = FileA();
    a.speciesKeys.clear();
    a.stems = {{1}};
    a.machineTail = QStringLiteral("<DiameterSectionDefinition><DiameterSectionKey>1</DiameterSectionKey>"
                                   "</DiameterSectionDefinition><UserDefinedData/>\n");
    TFixtureFile b = FileB();
    b.speciesKeys = {QStringLiteral("5"), QStringLiteral("6")};
    b.stems = {{21}};
    const QString pa = WriteFixture(dir, "A.hpr", a);
    const QString pb = WriteFixture(dir, "B.hpr", b);
    MergeHprFiles({pa, pb}, out());
    EXPECT_EQ(MachineLayout(out()),
              (QStringList{"MachineKey", "OperatorDefinition", "DiameterSectionDefinition", "UserDefinedData",
                           "SpeciesGroupDefinition:5", "SpeciesGroupDefinition:6", "ProductDefinition:10",
                           "ProductDefinition:11", "ProductDefinition:12", "ObjectDefinition:100", "Stem:1",
                           "Stem:21"}));

    // One file alone: its groups reversed, the rest after the other children.
    TFixtureFile one = FileA();
    // With three keys a full reversal gives 3, 2, 1. The reversed run takes the place where the
    // groups stood, after OperatorDefinition and before the elements of the tail.
    one.speciesKeys = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    one.machineTail = a.machineTail;
    const QString po = WriteFixture(dir, "One.hpr", one);
    MergeHprFiles({po}, out());
    EXPECT_EQ(MachineLayout(out()),
              (QStringList{"MachineKey", "OperatorDefinition", "SpeciesGroupDefinition:3", "SpeciesGroupDefinition:2",
                           "SpeciesGroupDefinition:1", "DiameterSectionDefinition", "UserDefinedData",
                           "ProductDefinition:10", "ProductDefinition:11", "ObjectDefinition:100", "Stem:1", "Stem:2",
                           "Stem:3"}));
}

TEST_F(MergeWriter, CopiedNodesKeepTheirNamespaces)
{
    TFixtureFile a = FileA();
    a.rootExtra = QStringLiteral("xmlns:q=\"urn:template-q\"");
    TFixtureFile b = FileB();
    // B brings both cases: xc is unknown to the template, and q is bound there to a different URI.
    // Stem 21 uses the first prefix and stem 22 the second.
    b.rootExtra = QStringLiteral("xmlns:xc=\"urn:example:xylo\" xmlns:q=\"urn:source-q\"");
    b.stems = {{21, false, QStringLiteral("<xc:Result xc:kind=\"v\">1.5</xc:Result>")},
               {22, false, QStringLiteral("<q:Note>n</q:Note>")}};
    const QString pa = WriteFixture(dir, "A.hpr", a);
    const QString pb = WriteFixture(dir, "B.hpr", b);
    MergeHprFiles({pa, pb}, out());
    EXPECT_TRUE(XmllintErrors(out()).isEmpty()) << XmllintErrors(out()).toStdString();

    pugi::xml_document d;
    d.load_file(out().toStdString().c_str());
    const pugi::xml_node root = d.document_element();
    // xc is free in the template, so its declaration can go on the merged root and serve the
    // copied stems. The template's own binding of q must stay, because its content may rely on it.
    EXPECT_STREQ(root.attribute("xmlns:xc").value(), "urn:example:xylo");
    EXPECT_STREQ(root.attribute("xmlns:q").value(), "urn:template-q");
    // The template binds q otherwise: the copy declares its own.
    const pugi::xml_node s22 = d.select_node("//Stem[StemKey='22']").node();
    // Without this local declaration the copied q:Note would still be well-formed but would
    // silently move into urn:template-q.
    EXPECT_STREQ(s22.attribute("xmlns:q").value(), "urn:source-q");
    const pugi::xml_node s21 = d.select_node("//Stem[StemKey='21']").node();
    // Stem 21 does not use q, so it carries no declaration for it.
    EXPECT_FALSE(s21.attribute("xmlns:q"));
}

TEST_F(MergeWriter, SafeWriting)
{
    const QString a = WriteFixture(dir, "A.hpr", FileA());
    const QByteArray aBytes = ReadAll(a);

    // A source as the target, also through a link: refused, source unchanged.
    for (const QString& target : {a, dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/A.hpr"}) {
        // The second spelling leaves the directory and enters it again, so comparing the path
        // strings would not reveal that target and source are the same file.
        EXPECT_THROW(MergeHprFiles({a}, target), ERunError);
        EXPECT_EQ(ReadAll(a), aBytes);
    }
    const QString link = dir.filePath("link.hpr");
    std::filesystem::create_symlink(a.toStdString(), link.toStdString());
    EXPECT_THROW(MergeHprFiles({a}, link), ERunError);
    EXPECT_EQ(ReadAll(a), aBytes);

    // A second source that is malformed: the existing target stays as it was.
    const QString target = WriteFile(dir.filePath("target.hpr"), "earlier contents\n");
    const QString bad = WriteFile(dir.filePath("bad.hpr"), "<HarvestedProduction><Machine>");
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand and ADD_FAILURE
    // covers the path on which nothing is thrown.
    try {
        MergeHprFiles({a, bad}, target);
        ADD_FAILURE() << "no error";
    } catch (const ERunError& e) {
        EXPECT_TRUE(e.message().contains("bad.hpr")) << e.what();
    }
    EXPECT_EQ(ReadAll(target), "earlier contents\n");
    // Hidden files are listed too, so a temporary file left beside the target with its name in it
    // would raise the count above 1.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("target").size(), 1);

    // No file, a missing file, a file of another kind, a template without
    // machine: errors, nothing written.
    const QString other = WriteFile(dir.filePath("other.xml"), "<Other/>");
    const QString noMachine = WriteFile(dir.filePath("nomachine.hpr"), "<HarvestedProduction/>");
    const QString fresh = dir.filePath("fresh.hpr");
    // The cases share one target path that does not exist beforehand, so a file left by any of
    // them is noticed at once.
    for (const QStringList& files : {QStringList{}, QStringList{dir.filePath("missing.hpr")}, QStringList{other},
                                     QStringList{noMachine}}) {
        EXPECT_THROW(MergeHprFiles(files, fresh), ERunError);
        EXPECT_FALSE(QFile::exists(fresh));
    }
}

TEST_F(MergeWriter, DefinitionWithoutKeyIsAnError)
{
    TFixtureFile b = FileB();
    b.productKeys = {QString()};
    const QString a = WriteFixture(dir, "A.hpr", FileA());
    const QString pb = WriteFixture(dir, "B.hpr", b);
    try {
        MergeHprFiles({a, pb}, out());
        ADD_FAILURE() << "no error";
    } catch (const ERunError& e) {
        // The message has to name both the missing key element and the file it is missing from, as
        // a merge may read many files.
        EXPECT_TRUE(e.message().contains("ProductKey")) << e.what();
        EXPECT_TRUE(e.message().contains("B.hpr")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(out()));
}

TEST_F(MergeWriter, TemplateOfSchemaFourKeepsItsVersionAndElements)
{
    TFixtureFile a = FileA();
    a.version = QStringLiteral("4.0");
    a.machineTail = QStringLiteral("<TrackCoordinates><TrackingKey>1</TrackingKey></TrackCoordinates>\n");
    const QString pa = WriteFixture(dir, "A.hpr", a);
    MergeHprFiles({pa}, out());
    pugi::xml_document d;
    d.load_file(out().toStdString().c_str());
    EXPECT_STREQ(d.document_element().attribute("version").value(), "4.0");
    EXPECT_STREQ(d.document_element().attribute("xsi:schemaLocation").value(),
                 "urn:silvanor:stanford2010 HarvestedProduction_V3p5.xsd");
    EXPECT_TRUE(MachineLayout(out()).contains("TrackCoordinates"));
    EXPECT_EQ(merge::GetFileVersionStr(pa), "0.0.0.0");
}

// The written file holds the text of the merged document built in memory,
// whether the stems of the other files are printed from their own documents
// or, needing declarations of their own, copied in between.
TEST_F(MergeWriter, WrittenFileIsTheMergedDocument)
{
    TFixtureFile a = FileA();
    a.rootExtra = QStringLiteral("xmlns:q=\"urn:template-q\"");
    a.secondMachine = QStringLiteral("<Machine><MachineKey>M2</MachineKey><Stem><StemKey>2</StemKey></Stem>"
                                     "<Stem><StemKey>77</StemKey></Stem></Machine>\n");
    TFixtureFile b = FileB();
    b.rootExtra = QStringLiteral("xmlns:xc=\"urn:example:xylo\" xmlns:q=\"urn:source-q\"");
    // Many stems, every third needing its own declaration: runs and markers
    // of every length, across the printer's pieces.
    b.stems.clear();
    // Gives 600 stems, 120 of them felled (multiples of 5) and 200 with the clashing prefix q
    // (multiples of 3). From 1000 on, two stems with xc are followed by one with q.
    for (std::uint64_t k = 1000; k < 1600; ++k)
        b.stems.push_back({k, k % 5 == 0,
                           k % 3 == 0 ? QStringLiteral("<q:Note>n%1</q:Note>").arg(k)
                                      : QStringLiteral("<xc:Result xc:kind=\"v\">%1</xc:Result>").arg(k)});
    TFixtureFile c = FileC();
    // Key 1001 also occurs in B. Which copy is kept depends on the file order, and the last case
    // puts this file first.
    c.stems = {{31}, {32, true}, {1001}};
    const QString pa = WriteFixture(dir, "A.hpr", a);
    const QString pb = WriteFixture(dir, "B.hpr", b);
    const QString pc = WriteFixture(dir, "C.hpr", c);
    // Both calls get the same fixed time. With the clock, the two texts could differ in their
    // timestamps alone.
    const QDateTime now(QDate(2024, 1, 15), QTime(13, 4, 5, 123));

    // Key 2 occurs in both machines of A. The step of 7 is no multiple of 3, so the kept stems of
    // B still mix both prefixes: 1000 and 1007 use xc, 1014 uses q.
    TStemKeySet some{2, 3, 32};
    for (std::uint64_t k = 1000; k < 1600; k += 7)
        some.insert(k);
    const TStemKeySet none;
    struct TCase {
        const char* name;
        QStringList files;
        // Points to one of the local sets above or is null for no filter; the sets have to outlive
        // the table.
        const TStemKeySet* keep;
    } cases[] = {{"two files, every stem", {pa, pb}, nullptr},
                 {"three files, some stems", {pa, pb, pc}, &some},
                 {"three files, no stem", {pa, pb, pc}, &none},
                 {"template alone", {pa}, nullptr},
                 {"other file as template", {pc, pa, pb}, nullptr}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        TMergeResult built;
        // Builds the expected text without writing a file and fills built through the reference,
        // so the counters of both ways can be compared as well.
        const std::string expected = merge::BuildMergedDocument(t.files, t.keep, now, built)->SaveToString();
        const TMergeResult written = MergeHprFiles(t.files, out(), t.keep, now);
        const QByteArray text = ReadAll(out());
        EXPECT_EQ(std::string(text.constData(), size_t(text.size())), expected);
        // Equality alone would not reveal a marker that had ended up in both texts.
        EXPECT_FALSE(text.contains("stemlyx-stems-"));
        EXPECT_EQ(written.stems, built.stems);
        EXPECT_EQ(written.processedStems, built.processedStems);
        EXPECT_EQ(written.felledStems, built.felledStems);
        EXPECT_EQ(written.writtenKeys, built.writtenKeys);
    }
}
