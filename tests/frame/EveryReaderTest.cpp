// Every reader of a file reads it by one rule, whatever wrote it: an
// editor's byte-order mark over another declaration (with or without single
// bytes after it), UTF-16 of either byte order, a declaration that names
// less than the text holds. A document type with declarations of its own,
// a reference to an entity no declaration defines, a bare '&' and a declared
// name too long to show are refused, by each reader for the same reason;
// so is a text that is not one document (two joined, more after the root)
// or whose start tags repeat an attribute or hold too many. A text split
// by comments or CDATA sections is read joined. The readers: a window of its own, an aggregate with the file
// first and later, the version probe, the folder sorter, the merge with the
// file as its template and as a later file, and the selection save.
#include "FrameFiles.h"
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"

#include "core/HprVersion.h"
#include "frame/FolderSorter.h"
#include "frame/HprLoading.h"
#include "merge/MergeHpr.h"
#include "widgets/Controls.h"

#include <QPushButton>

#include <functional>

using namespace stemlyx;
using namespace stemlyx::test;

namespace {

const QString kUri = QStringLiteral("urn:silvanor:stanford2010");
const std::string kNorse = "BJ\xC3\x98RK FU\xE2\x82\xAC" "RU";

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Two stems of object `object`, species group and product of their own.
std::string Stems(long long firstKey, int object, int species, int product)
{
    std::string s;
    for (long long k = firstKey; k < firstKey + 2; ++k)
        s += stemlyx::testing::ProcessedStem(k, species, 58.2 + 1e-4 * double(k), 15.0);
    s = Replaced(s, "<ObjectKey>5</ObjectKey>", "<ObjectKey>" + std::to_string(object) + "</ObjectKey>");
    return Replaced(s, "<ProductKey>7</ProductKey>", "<ProductKey>" + std::to_string(product) + "</ProductKey>");
}

// A file of the object "OBJ": its species group, product and object
// definition, two stems. The letters (in the file's own bytes) name the
// species group and the contract.
std::string HprFile(int species, int product, int object, const std::string& letters, long long firstKey)
{
    const std::string s = std::to_string(species), p = std::to_string(product), o = std::to_string(object);
    return stemlyx::testing::HprText(
        "<MachineKey>M1</MachineKey>" + stemlyx::testing::SpeciesGroup(species, letters) +
        "<ProductDefinition><ProductKey>" + p +
        "</ProductKey><ClassifiedProductDefinition><ProductUserID agency=\"Agency A\">P" + p +
        "</ProductUserID><ProductName>Timmer</ProductName><SpeciesGroupKey>" + s +
        "</SpeciesGroupKey></ClassifiedProductDefinition></ProductDefinition><ObjectDefinition><ObjectKey>" + o +
        "</ObjectKey><ObjectUserID agency=\"Agency A\">OBJ</ObjectUserID><ContractNumber>" + letters +
        "</ContractNumber></ObjectDefinition>" + Stems(firstKey, object, species, product));
}

std::string Declared(const std::string& text, const std::string& encoding)
{
    return Replaced(text, "encoding=\"utf-8\"", "encoding=\"" + encoding + "\"");
}

std::string Utf16(const std::string& utf8, bool little, bool mark)
{
    const QString t = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const QChar c : t) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}

const std::string kMark = "\xEF\xBB\xBF";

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
    cases.push_back({"a root with 1 000 attributes", Replaced(text, " version=\"3.0\">", " version=\"3.0\"" + many + ">"),
                     norse});
    // A text split by comments, instructions or CDATA sections is its
    // joined text.
    cases.push_back({"text split by a comment", HprFile(1, 7, 5, "BJ<!-- x -->ORK", 1), QStringLiteral("BJORK")});
    cases.push_back({"text split by two CDATA sections", HprFile(1, 7, 5, "<![CDATA[BJ]]><![CDATA[<RK]]>", 1),
                     QStringLiteral("BJ<RK")});
    cases.push_back({"text split by an instruction and CDATA", HprFile(1, 7, 5, "B<?note x?>J<![CDATA[ORK]]>", 1),
                     QStringLiteral("BJORK")});
    return cases;
}

class EveryReader : public FrameFiles {
protected:
    QString Out() const { return Data(QStringLiteral("out.hpr")); }

    // The window's name of species group 1 and contract number.
    static QString Species(const TChildForm& w)
    {
        const int k = w.spGrIndexDict.value(1, -1);
        return k >= 0 && k < int(w.machine.spGrDef.size()) ? w.machine.spGrDef[std::size_t(k)].spGrName : QString();
    }

    // The windows the open made, after their message boxes.
    QList<TChildForm*> Opened(const std::function<void()>& open)
    {
        MainWindow().CloseAllExecute();
        Settle();
        messages.clear();
        open();
        return AnalysisWindows();
    }

    QList<TChildForm*> OpenAggregate(const QStringList& paths)
    {
        return Opened([&] {
            OpenFileList = paths;
            MainWindow().FileOpen2Accept();
        });
    }

    // A merged or saved file: UTF-8 for every tool, every stem found bound
    // to the template's namespace, the letters where the file had them.
    void ExpectWritten(const QString& path, int stems, const QString& letters)
    {
        EXPECT_TRUE(IconvErrors(path).isEmpty()) << IconvErrors(path).toStdString();
        EXPECT_TRUE(XmllintErrors(path).isEmpty()) << XmllintErrors(path).toStdString();
        EXPECT_EQ(ElementTreeStems(path, kUri), stems);
        EXPECT_TRUE(ReadAll(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        pugi::xml_document d;
        ASSERT_TRUE(d.load_file(path.toStdString().c_str()));
        const pugi::xml_node m = d.document_element().child("Machine");
        QString species, contract;
        for (const pugi::xml_node g : m.children("SpeciesGroupDefinition"))
            if (std::string(g.child("SpeciesGroupKey").text().get()) == "1")
                species = QString::fromUtf8(g.child("SpeciesGroupName").text().get());
        for (const pugi::xml_node o : m.children("ObjectDefinition"))
            if (std::string(o.child("ObjectKey").text().get()) == "5")
                contract = QString::fromUtf8(o.child("ContractNumber").text().get());
        EXPECT_EQ(species, letters);
        EXPECT_EQ(contract, letters);
    }

    // Each reader: the letters, or the reason.
    QString path, other;
    const TCase* c = nullptr;
    bool Read() const { return c->refusal.isEmpty(); }
    void ExpectRefusedFor(const QString& text) const
    {
        EXPECT_TRUE(text.contains(c->refusal) || (!c->swedish.isEmpty() && text.contains(c->swedish)))
            << text.left(400).toStdString();
    }
    void ExpectLogNamesTheBytes(const TChildForm& w) const
    {
        const QString line = w.Memo6->lines().filter(QStringLiteral("Windows-1252")).join(u'|');
        if (c->windows1252 == 0)
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
        else
            EXPECT_TRUE(line.contains(QStringLiteral("file.hpr")) &&
                        line.contains(QStringLiteral(" %1 byte").arg(c->windows1252)))
                << line.toStdString();
    }

    void Window()
    {
        SCOPED_TRACE("window");
        const auto windows = Opened([&] {
            OpenFileList = {path};
            MainWindow().FileOpen1Accept();
        });
        if (Read()) {
            ASSERT_EQ(windows.size(), 1) << messages.texts().join(u'|').toStdString();
            EXPECT_EQ(Species(*windows[0]), c->letters);
            EXPECT_EQ(windows[0]->machine.oaiInfo.ContractNo, c->letters);
            EXPECT_EQ(windows[0]->machine.stem.size(), 2u);
            ExpectLogNamesTheBytes(*windows[0]);
        } else {
            EXPECT_TRUE(windows.isEmpty());
            ASSERT_EQ(messages.entries.size(), 1u);
            ExpectRefusedFor(messages.entries[0].text);
        }
    }

    // The file first or later; a later one is saved from, all stems but one.
    void Aggregate(bool first)
    {
        SCOPED_TRACE(first ? "aggregate, first" : "aggregate, later");
        const auto windows = OpenAggregate(first ? QStringList{path, other} : QStringList{other, path});
        ASSERT_EQ(windows.size(), 1) << messages.texts().join(u'|').toStdString();
        TChildForm& w = *windows[0];
        if (!Read()) {
            EXPECT_EQ(w.aggrSourceFiles, QStringList{other});
            EXPECT_EQ(w.aggrMachine.stem.size(), 2u);
            ASSERT_FALSE(messages.entries.empty());
            ExpectRefusedFor(messages.entries[0].text);
            return;
        }
        EXPECT_EQ(Species(w), c->letters);
        EXPECT_EQ(w.aggrMachine.stem.size(), 4u);
        ExpectLogNamesTheBytes(w);
        if (first)
            return;
        SCOPED_TRACE("selection save");
        TDelimitSelection& sel = w.delimitSelection;
        ASSERT_TRUE(sel.matches(w.aggrMachine));
        for (int i = 0; i < sel.size(); ++i)
            sel.selected[std::size_t(i)] =
                StemOfEntry(w.aggrMachine, w.aggrMachine.stemNumArr[std::size_t(i)])->stemKey != 21;
        w.ShowDelimitSelection();
        QFile::remove(Out());
        messages.clear();
        messages.saveFileAnswers.push_back(Out());
        w.btnSaveExtractedHpr->click();
        EXPECT_EQ(messages.entries.size(), 1u) << messages.texts().join(u'|').toStdString();
        ExpectWritten(Out(), 3, c->letters);
    }

    void Probe()
    {
        SCOPED_TRACE("version probe");
        try {
            EXPECT_FLOAT_EQ(GetHprVersion(path), 3.0f);
            EXPECT_TRUE(Read() || c->pastTheRoot) << "probed";
        } catch (const ERunError& e) {
            EXPECT_FALSE(Read() || c->pastTheRoot) << e.what();
            ExpectRefusedFor(e.message());
        }
    }

    void Sorter()
    {
        SCOPED_TRACE("folder sorter");
        const THprIdentity id = ReadHprIdentity(path);
        EXPECT_EQ(id.readable, Read()) << id.problem.toStdString();
        if (Read()) {
            EXPECT_EQ(id.contract, c->letters);
            EXPECT_EQ(id.objectKey, 5u);
            EXPECT_TRUE(ObjectFolderName(id).startsWith(QStringLiteral("VO") + SanitiseFolderPart(c->letters) + u'_'))
                << ObjectFolderName(id).toStdString();
        } else {
            ExpectRefusedFor(id.problem);
        }
    }

    void Merge(bool asTemplate)
    {
        SCOPED_TRACE(asTemplate ? "merge, template" : "merge, later");
        QFile::remove(Out());
        try {
            const merge::TMergeResult r =
                merge::MergeHprFiles(asTemplate ? QStringList{path, other} : QStringList{other, path}, Out());
            EXPECT_TRUE(Read()) << "merged";
            EXPECT_EQ(r.stems, 4);
            EXPECT_TRUE(r.conflicts.empty());
            ExpectWritten(Out(), 4, c->letters);
        } catch (const ERunError& e) {
            EXPECT_FALSE(Read()) << e.what();
            ExpectRefusedFor(e.message());
            EXPECT_FALSE(QFile::exists(Out()));
        }
    }
};

} // namespace

TEST_F(EveryReader, ReadsTheLettersOrRefusesForOneReason)
{
    // The other file of the aggregates and merges: plain UTF-8, its own
    // species group, product and object of the same harvest object.
    other = Write(QStringLiteral("other.hpr"), QByteArray::fromStdString(HprFile(2, 8, 6, "Gran", 21)));
    for (const TCase& each : Cases()) {
        SCOPED_TRACE(each.name);
        c = &each;
        path = Write(QStringLiteral("file.hpr"), QByteArray::fromStdString(each.bytes));
        Window();
        Aggregate(true);
        Aggregate(false);
        MainWindow().CloseAllExecute();
        Settle();
        Probe();
        Sorter();
        Merge(true);
        Merge(false);
    }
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
