// Every reader of a file reads it by one rule, whatever wrote it: an
// editor's byte-order mark over another declaration (with or without single
// bytes after it), UTF-16 of either byte order, a declaration that names
// less than the text holds. A document type with declarations of its own,
// a reference to an entity no declaration defines, a bare '&' and a declared
// name too long to show are refused, by each reader for the same reason;
// so is a text that is not one document (two joined, more after the root)
// or whose start tags repeat an attribute or hold too many. A text split
// by comments or CDATA sections is read joined. The readers: see
// EveryReader.h.
#include "EveryReader.h"

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

struct TCase {
    const char* name;
    std::string bytes;
    // Read: the letters every reader reads, and the bytes read as
    // Windows-1252 that the log names. Refused: the text of the reason that
    // every reader's message holds.
    QString letters;
    std::size_t windows1252 = 0;
    QString refusal = {};
    // The same reason in the other language, where the words differ.
    QString swedish = {};
    // Refused past the root's start tag: the version probe, which reads no
    // further, reads the version (the window's load then refuses).
    bool pastTheRoot = false;
    // Read, but not written back as the merge's template.
    QString templateRefusal = {};
};

std::vector<TCase> Cases()
{
    const std::string text = HprFile(1, 7, 5, kNorse, 1);
    const QString norse = QString::fromUtf8(kNorse);
    std::vector<TCase> cases;
    for (const char* declared : {"windows-1252", "ISO-8859-1", "ISO-8859-15", "US-ASCII"})
        cases.push_back({declared, kMark + Declared(text, declared), norse});
    cases.push_back({"windows-1252, only ASCII", kMark + Declared(HprFile(1, 7, 5, "BJORK", 1), "windows-1252"),
                     QStringLiteral("BJORK")});
    cases.push_back({"windows-1252 with single bytes after the mark",
                     kMark + Declared(HprFile(1, 7, 5, "BJ\xD8RK FU\x80RU", 1), "windows-1252"), norse, 4});
    cases.push_back({"UTF-16 big-endian without a mark", Utf16(Declared(text, "UTF-16"), false, false), norse});
    cases.push_back({"UTF-16 little-endian without a mark", Utf16(Declared(text, "UTF-16"), true, false), norse});
    cases.push_back({"UTF-16 big-endian with its mark", Utf16(Declared(text, "UTF-16"), false, true), norse});
    cases.push_back({"UTF-8 declared US-ASCII", Declared(HprFile(1, 7, 5, "2124\xC3\x98" "16", 1), "US-ASCII"),
                     QString::fromUtf8("2124Ø16")});
    const std::string typed = Replaced(HprFile(1, 7, 5, "&sp;", 1), "?>\n",
                                       "?>\n<!DOCTYPE HarvestedProduction [<!ENTITY sp \"FURU\">]>\n");
    cases.push_back({"a document type with an entity", typed, {}, 0,
                     QString::fromUtf8("<!DOCTYPE HarvestedProduction [ … ]>")});
    // References: only the five entities of XML and character references
    // are read; what no declaration defines, or a '&' that begins none, is
    // refused, never read as the text it stands in.
    cases.push_back({"the five entities and character references", HprFile(1, 7, 5, "A&amp;B &lt;&#xD8;&#216;&gt;", 1),
                     QString::fromUtf8("A&B <ØØ>"), 0, {}});
    cases.push_back({"an undeclared entity in element text", HprFile(1, 7, 5, "&sp;", 1), {}, 0,
                     QStringLiteral("\"&sp;\""), {}, true});
    cases.push_back({"an undeclared entity in an attribute",
                     Replaced(text, "<ObjectUserID agency=\"Agency A\">", "<ObjectUserID agency=\"Agency &ag;\">"),
                     {}, 0, QStringLiteral("\"&ag;\""), {}, true});
    cases.push_back({"an undeclared entity in the root's start tag",
                     Replaced(text, " version=\"3.0\">", " version=\"3.0\" note=\"&sp;\">"), {}, 0,
                     QStringLiteral("\"&sp;\"")});
    cases.push_back({"a bare '&'", HprFile(1, 7, 5, "FURU & GRAN", 1), {}, 0,
                     QStringLiteral("\"&\")"), {}, true});
    cases.push_back({"a character reference to no character", HprFile(1, 7, 5, "FU&#0;RU", 1), {}, 0,
                     QStringLiteral("\"&#0;\""), {}, true});
    const std::string name = "x-" + std::string(70000, 'n');
    cases.push_back({"an encoding name of 70 000 characters", Declared(text, name), {}, 0,
                     u'"' + QString::fromStdString(name.substr(0, 60)) + QString::fromUtf8("…\"")});
    cases.push_back({"a character reference to a control character", HprFile(1, 7, 5, "FU&#1;RU", 1), {}, 0,
                     QStringLiteral("\"&#1;\""), {}, true});
    cases.push_back({"an entity of HTML", HprFile(1, 7, 5, "FU&nbsp;RU", 1), {}, 0, QStringLiteral("\"&nbsp;\""), {}, true});
    const std::string entity = "&" + std::string(70000, 'n') + ";";
    cases.push_back({"an entity name of 70 000 characters", HprFile(1, 7, 5, entity, 1), {}, 0,
                     QStringLiteral("\"&") + QString(59, u'n') + QString::fromUtf8("…\""), {}, true});
    // One document: after its root only blanks, comments and instructions;
    // the line named is where the rest starts.
    auto after = [](int line) {
        return std::pair{QStringLiteral("The file holds more after the end of its document (line %1)").arg(line),
                         QString::fromUtf8("Filen innehåller mer efter dokumentets slut (rad %1)").arg(line)};
    };
    auto refused = [&cases](const char* name, std::string bytes, std::pair<QString, QString> why,
                            bool pastTheRoot = true) {
        cases.push_back({name, std::move(bytes), {}, 0, why.first, why.second, pastTheRoot});
    };
    const std::string undeclared = Replaced(HprFile(2, 8, 6, "Gran", 21), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", "");
    refused("two files joined", text + HprFile(2, 8, 6, "Gran", 21), after(3));
    refused("two files joined, the second without its declaration", text + "\n\n" + undeclared, after(5));
    refused("a second root element", text + "<HarvestedProduction/>", after(3));
    refused("NUL bytes after the root", text + std::string(64, '\0'), after(3));
    refused("text after the root", text + "<!-- end -->\n  written by hand\n", after(4));
    refused("an end tag after the root", text + "</HarvestedProduction>\n", after(3));
    cases.push_back({"blanks, comments and instructions after the root",
                     text + "\n<!-- checked -->\n<?check done?>\n\t\n", norse});
    // One rule for the root's start tag and the prolog.
    refused("a repeated attribute on the root", Replaced(text, " version=\"3.0\">", " version=\"3.0\" version=\"4.0\">"),
            {QStringLiteral("The file gives the attribute \"version\" twice in one start tag (line 2)"),
             QString::fromUtf8("Filen anger attributet \"version\" två gånger i samma starttagg (rad 2)")}, false);
    refused("a repeated attribute further in",
            Replaced(text, "<ObjectUserID agency=\"Agency A\">", "<ObjectUserID agency=\"A\" agency=\"B\">"),
            {QStringLiteral("The file gives the attribute \"agency\" twice in one start tag (line 2)"),
             QString::fromUtf8("Filen anger attributet \"agency\" två gånger i samma starttagg (rad 2)")});
    const std::string doctype = "<!DOCTYPE HarvestedProduction [<!ENTITY sp \"FURU\">]>\n";
    for (const auto& [what, character] :
         {std::pair{"a byte-order mark between the declaration and a document type", std::string("\xEF\xBB\xBF")},
          std::pair{"a no-break space between the declaration and a document type", std::string("\xC2\xA0")}})
        refused(what, Replaced(HprFile(1, 7, 5, "&sp;", 1), "?>\n", "?>\n" + character + doctype),
                {QStringLiteral("The file holds text before the root element of its document (line 2)"),
                 QString::fromUtf8("Filen innehåller text före dokumentets rotelement (rad 2)")}, false);
    std::string many;
    for (int k = 0; k < 1001; ++k)
        many += " a" + std::to_string(k) + "=\"" + std::to_string(k) + "\"";
    refused("a root with 1 003 attributes", Replaced(text, " version=\"3.0\">", " version=\"3.0\"" + many + ">"),
            {QStringLiteral("The file has a start tag with more than 1000 attributes, more than the program reads "
                            "(line 2)"),
             QString::fromUtf8("Filen har en starttagg med fler än 1000 attribut, fler än programmet läser (rad 2)")},
            false);
    // With its namespace and version: as many as are read.
    many.resize(many.find(" a998="));
    // As the merge's template the root would take the merge's namespaces
    // too, more than are read.
    TCase thousand{"a root with 1 000 attributes",
                   Replaced(text, " version=\"3.0\">", " version=\"3.0\"" + many + ">"), norse};
    thousand.templateRefusal = QStringLiteral("with 1003 attributes, more than the 1000 the program reads");
    cases.push_back(thousand);
    // A text split by comments, instructions or CDATA sections is its
    // joined text.
    cases.push_back({"text split by a comment", HprFile(1, 7, 5, "BJ<!-- x -->ORK", 1), QStringLiteral("BJORK")});
    cases.push_back({"text split by two CDATA sections", HprFile(1, 7, 5, "<![CDATA[BJ]]><![CDATA[<RK]]>", 1),
                     QStringLiteral("BJ<RK")});
    cases.push_back({"text split by an instruction and CDATA", HprFile(1, 7, 5, "B<?note x?>J<![CDATA[ORK]]>", 1),
                     QStringLiteral("BJORK")});
    return cases;
}

class EveryReader : public ReaderLoop {};

} // namespace

TEST_F(EveryReader, ReadsTheLettersOrRefusesForOneReason)
{
    // The other file of the aggregates and merges: plain UTF-8, its own
    // species group, product and object of the same harvest object.
    other = Write(QStringLiteral("other.hpr"), QByteArray::fromStdString(HprFile(2, 8, 6, "Gran", 21)));
    for (const TCase& each : Cases()) {
        SCOPED_TRACE(each.name);
        want = {};
        want.read = each.refusal.isEmpty();
        want.letters = each.letters;
        want.windows1252 = each.windows1252;
        want.pastTheRoot = each.pastTheRoot;
        want.templateRefusal = each.templateRefusal;
        want.refusedFor = [&each](const QString& text) {
            EXPECT_TRUE(text.contains(each.refusal) || (!each.swedish.isEmpty() && text.contains(each.swedish)))
                << text.left(400).toStdString();
        };
        caseName = each.name;
        path = Write(QStringLiteral("file.hpr"), QByteArray::fromStdString(each.bytes));
        EachReader();
    }
    ExpectWrittenStems();
}

// The window names the reference and its line, in the user's language.
TEST_F(EveryReader, AReferenceIsNamedWithItsLine)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HarvestedProduction xmlns=\"" +
                             kUri.toStdString() + "\" version=\"3.0\">\n<!-- & -->\n<Machine>\n";
    struct TCase {
        std::string body;
        const char* swedish;
        const char* english;
    } cases[] = {
        {"<MachineKey>&sp;</MachineKey>",
         "rad 5: filen hänvisar till entiteten \"&sp;\", som den inte deklarerar (programmet läser bara &lt; &gt; "
         "&amp; &apos; &quot; och teckenreferenser).",
         "line 5: the file refers to the entity \"&sp;\", which it does not declare (the program reads only &lt; "
         "&gt; &amp; &apos; &quot; and character references)."},
        {"<MachineKey>&#xFFFF;</MachineKey>",
         "rad 5: filen hänvisar till tecknet \"&#xFFFF;\", som XML inte tillåter.",
         "line 5: the file refers to the character \"&#xFFFF;\", which XML does not allow."},
        {"<MachineKey>\nM &\n1</MachineKey>",
         "rad 6: filen innehåller ett \"&\" som inte inleder någon entitets- eller teckenreferens (vid \"&\"); i "
         "XML skrivs tecknet \"&amp;\".",
         "line 6: the file holds a \"&\" that begins no entity or character reference (at \"&\"); in XML the "
         "character is written \"&amp;\"."},
    };
    for (const TCase& c : cases) {
        const QString path = Write(QStringLiteral("file.hpr"),
                                   QByteArray::fromStdString(head + c.body + "\n</Machine>\n</HarvestedProduction>\n"));
        for (const bool swedish : {true, false}) {
            SCOPED_TRACE(c.body + (swedish ? " sv" : " en"));
            MainSwedish = swedish;
            const auto windows = Opened([&] {
                OpenFileList = {path};
                MainWindow().FileOpen1Accept();
            });
            EXPECT_TRUE(windows.isEmpty());
            ASSERT_EQ(messages.entries.size(), 1u);
            EXPECT_TRUE(messages.entries[0].text.endsWith(QString::fromUtf8(swedish ? c.swedish : c.english)))
                << messages.entries[0].text.toStdString();
        }
    }
    MainSwedish = true;
}

// Real harvester files joined by a copy command, with and without the
// second one's declaration: every reader refuses them at the line where the
// second starts, in the window's language; each file alone still opens.
TEST_F(EveryReader, JoinedRealFilesAreRefusedWhereTheSecondStarts)
{
    for (const char* name : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                             "HPR_V0303_SampleA_031900_20200320_MTPS.hpr", "HPR_V0306_SampleB_021015_20241119.hpr"}) {
        SCOPED_TRACE(name);
        const QByteArray one = FrameFiles::Read(CopyReal(QString::fromLatin1(name), QStringLiteral("one.hpr")));
        const int line = int(one.count('\n')) + 1;
        const qsizetype root = one.indexOf("<HarvestedProduction");
        ASSERT_GT(root, 0);
        float version = 0;
        QString reason;
        ASSERT_TRUE(LoadHprFile(Data(QStringLiteral("one.hpr")), version, reason)) << reason.toStdString();
        for (const QByteArray& second : {one, one.mid(root)}) {
            const QString joined = Write(QStringLiteral("joined.hpr"), one + second);
            for (const bool swedish : {true, false}) {
                MainSwedish = swedish;
                EXPECT_FALSE(LoadHprFile(joined, version, reason));
                EXPECT_EQ(reason, swedish ? QString::fromUtf8("Filen innehåller mer efter dokumentets slut (rad %1)").arg(line)
                                          : QStringLiteral("The file holds more after the end of its document (line %1)")
                                                .arg(line));
            }
            const THprIdentity id = ReadHprIdentity(joined);
            EXPECT_FALSE(id.readable);
            EXPECT_EQ(id.problem, QStringLiteral("The file holds more after the end of its document (line %1)").arg(line));
            QFile::remove(Out());
            EXPECT_THROW(merge::MergeHprFiles({Data(QStringLiteral("one.hpr")), joined}, Out()), ERunError);
            EXPECT_THROW(merge::MergeHprFiles({joined, Data(QStringLiteral("one.hpr"))}, Out()), ERunError);
            EXPECT_FALSE(QFile::exists(Out()));
        }
    }
}
