// The save of a merge, which prints the stems from their files a batch at a
// time: the same text as the merged document built in memory, and the same
// errors.
#include "merge/MergeHpr.h"
#include "merge/MergeFixtures.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <string>

using namespace stemlyx;
using namespace stemlyx::test;
using merge::MergeHprFiles;
using merge::TMergeResult;
using merge::TStemKeySet;

namespace {

// Each test sends the same input files down two paths: BuildMergedDocument, whose document is
// turned into a string, and MergeHprFiles, which writes a file. For good input ExpectSameAsBuilt
// compares the two texts and the counts of the two results. For bad input the message thrown by
// the first path is the one required of the second, and the earlier target and the directory
// listing must be unchanged. Both paths get the same fixed time, so the clock can't make them
// differ.
TFixtureFile File(const char* tag, std::vector<TFixtureStem> stems)
{
    TFixtureFile f;
    f.tag = QString::fromLatin1(tag);
    f.stems = std::move(stems);
    return f;
}

// Works on its own copy, since QString::replace edits in place and the callers derive several
// faulty texts from one good text. All occurrences are replaced; where there is none, the text
// comes back as it was.
QString Replaced(QString text, const QString& what, const QString& with)
{
    return text.replace(what, with);
}

class StreamedSave : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so tests don't share a directory.
    // Within one test the cases reuse the same names, and each write replaces the file of the case
    // before.
    QTemporaryDir dir;
    QString out() const { return dir.filePath(QStringLiteral("out.hpr")); }
    const QDateTime now{QDate(2024, 1, 15), QTime(13, 4, 5, 123)};

    // Encodes as UTF-8 whatever the XML declaration in the text says, so a text declared in
    // another encoding has to be written by other means.
    QString Put(const char* name, const QString& text) { return WriteFile(dir.filePath(name), text.toUtf8()); }

    // The file written holds the text of the document built in memory, and
    // the counts agree.
    void ExpectSameAsBuilt(const QStringList& files, const TStemKeySet* keep = nullptr)
    {
        // Filled through the last argument of BuildMergedDocument. A null `keep` means all stems,
        // while an empty set means none, so the two must not be confused when passed on.
        TMergeResult built;
        const std::string expected = merge::BuildMergedDocument(files, keep, now, built)->SaveToString();
        const TMergeResult written = MergeHprFiles(files, out(), keep, now);
        const QByteArray text = ReadAll(out());
        // The size is given explicitly so that a zero byte in the written file would be compared
        // too and not end the string early.
        EXPECT_EQ(std::string(text.constData(), std::size_t(text.size())), expected);
        EXPECT_EQ(written.stems, built.stems);
        EXPECT_EQ(written.processedStems, built.processedStems);
        EXPECT_EQ(written.felledStems, built.felledStems);
        EXPECT_EQ(written.repeatedStems, built.repeatedStems);
        EXPECT_EQ(written.writtenKeys, built.writtenKeys);
        EXPECT_EQ(written.mergedFiles, built.mergedFiles);
        EXPECT_EQ(written.otherObject, built.otherObject);
        // Conflicts are compared by their number, not by their contents.
        EXPECT_EQ(written.conflicts.size(), built.conflicts.size());
    }
};

} // namespace

TEST_F(StreamedSave, EdgeCasesGiveTheTextOfTheBuiltDocument)
{
    const QString xylo = QStringLiteral("xmlns:xc=\"urn:example:xylo\"");
    const QString prefixedStem = QStringLiteral("<xc:Result xc:kind=\"v\">7</xc:Result>");
    // 2 and 21 pick stems from different files, and 31 is a key that no case contains, so a
    // selected key without a stem is covered as well.
    const TStemKeySet some{2, 21, 31};
    const TStemKeySet none;

    struct TCase {
        const char* name;
        QString template_, source; // texts of the two files
    };
    std::vector<TCase> cases;
    auto text = [](const TFixtureFile& f) { return FixtureText(f); };
    {
        // Stem 2 uses the prefix xc, which is declared on the root through rootExtra and not in
        // the stem. The stem's own text is therefore not enough to resolve the prefix.
        TFixtureFile a = File("A", {{1}, {2, false, QStringLiteral("<xc:Result>1</xc:Result>")}, {3}});
        a.rootExtra = xylo;
        cases.push_back({"template stems with a prefix declared on the root", text(a),
                         text(File("B", {{21}, {22}}))});
        // Here the root that declares xc belongs to the second file. With A as the template, the
        // stem moves under a root that lacks the declaration, and both its element and its
        // attribute need it.
        TFixtureFile b = File("B", {{21, false, prefixedStem}, {22}});
        b.rootExtra = xylo;
        cases.push_back({"source stems with a prefix declared on the root", text(File("A", {{1}, {2}})), text(b)});
    }
    {
        // Comments, CDATA and instructions between and inside stems.
        auto decorated = [](const TFixtureFile& f) {
            // Relies on the fixture writing consecutive stems as an end tag, a newline and a start
            // tag. The CDATA section holds the characters of a stem's end tag, so looking for that
            // tag without regard to CDATA would end the stem too early.
            return Replaced(Replaced(FixtureText(f), QStringLiteral("</Stem>\n<Stem>"),
                                     QStringLiteral("</Stem>\n<!-- between -->\n<?step between?>\n<Stem>")),
                            QStringLiteral("<Extension>"),
                            QStringLiteral("<Extension><!-- inside --><![CDATA[a </Stem> in text]]><?step in?>"));
        };
        cases.push_back({"comments, CDATA and instructions", decorated(File("A", {{1}, {2}, {3}})),
                         decorated(File("B", {{21}, {22, true}}))});
    }
    {
        TFixtureFile a = File("A", {{1}, {2}});
        // In this tail a stem stands behind two definitions and before a MachineNote, so the stems
        // can't be taken as one block with nothing else after the first definition. The tail of B
        // below ends with its stem instead.
        a.machineTail = QStringLiteral("<OperatorDefinition><OperatorKey>9</OperatorKey></OperatorDefinition>"
                                       "<ProductDefinition><ProductKey>19</ProductKey></ProductDefinition>\n"
                                       "<Stem><StemKey>3</StemKey></Stem>\n<MachineNote>n</MachineNote>\n");
        TFixtureFile b = File("B", {{21}});
        b.machineTail = QStringLiteral("<ProductDefinition><ProductKey>29</ProductKey></ProductDefinition>"
                                       "<Stem><StemKey>22</StemKey></Stem>");
        cases.push_back({"stems after other machine children", text(a), text(b)});
    }
    cases.push_back({"a source whose first machine has no stems", text(File("A", {{1}, {2}})),
                     text(File("B", {}))});
    cases.push_back({"a template whose first machine has no stems", text(File("A", {})),
                     text(File("B", {{21}, {22}}))});
    {
        TFixtureFile b = File("B", {{21}, {22}});
        // The second machine repeats key 2, which A has in its first machine and which the set
        // `some` selects. A mix-up of the two machines would thus show in the text or in the
        // counts.
        b.secondMachine = QStringLiteral("<Machine><MachineKey>M2</MachineKey><Stem><StemKey>2</StemKey></Stem></Machine>\n");
        cases.push_back({"stems of a second machine", text(File("A", {{1}, {2}})), text(b)});
    }
    // Written by hand because the machine must hold nothing but stems: there is no other child
    // before or after them to mark where merged stems go.
    cases.push_back({"a first machine of only stems",
                     QStringLiteral("<HarvestedProduction xmlns=\"urn:silvanor:stanford2010\" version=\"3.3\">"
                                    "<Machine><Stem><StemKey>1</StemKey></Stem><Stem><StemKey>2</StemKey></Stem>"
                                    "</Machine></HarvestedProduction>"),
                     text(File("B", {{21}}))});
    {
        // Stems in the namespace of the file given by a prefix, and a Stem
        // of another namespace, which is no stem and stays in its place.
        TFixtureFile a = File("A", {{1}});
        a.rootExtra = QStringLiteral("xmlns:sfd=\"urn:silvanor:stanford2010\"");
        // sfd is bound to the same URI as the default namespace, so sfd:Stem is a stem like the
        // others, and its key 2 must be found through the prefixed StemKey for the set `some` to
        // select it.
        a.machineTail = QStringLiteral("<sfd:Stem><sfd:StemKey>2</sfd:StemKey></sfd:Stem>"
                                       "<o:Stem xmlns:o=\"urn:example:other\"><StemKey>3</StemKey></o:Stem>"
                                       "<MachineNote>n</MachineNote>");
        cases.push_back({"prefixed stems and a Stem of another namespace", text(a), text(File("B", {{21}}))});
    }
    {
        // A first Machine of another namespace: its stems are not the
        // file's.
        QString a = FixtureText(File("A", {{1}, {2}}));
        // The stem inside o:Machine has no prefix and so still has the file's own namespace; what
        // rules it out is the namespace of its parent. The real machine becomes the second element
        // with the local name Machine.
        a.replace(QStringLiteral("<Machine machineCategory"),
                  QStringLiteral("<o:Machine xmlns:o=\"urn:example:other\"><Stem><StemKey>8</StemKey></Stem>"
                                 "</o:Machine>\n<Machine machineCategory"));
        cases.push_back({"a Machine of another namespace first", a, text(File("B", {{21}}))});
    }
    {
        TFixtureFile a = File("A", {{1}, {2}});
        a.prolog = QStringLiteral("<!-- before the root -->\n<?step before?>\n");
        QString t = FixtureText(a);
        t.replace(QStringLiteral("encoding=\"utf-8\""), QStringLiteral("encoding=\"UTF-8\""));
        // The mark is put in as the single character U+FEFF, which Put turns into the three bytes
        // EF BB BF at the very start of the file, ahead of the XML declaration.
        cases.push_back({"a byte order mark and a prolog", QStringLiteral("\xFEFF") + t, text(File("B", {{21}}))});
    }
    {
        QString b = FixtureText(File("B", {{21}, {22}}));
        b.replace(QStringLiteral("encoding=\"utf-8\""), QStringLiteral("encoding=\"ISO-8859-1\""));
        cases.push_back({"a source in Latin-1", text(File("A", {{1}})), b});
    }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pa = Put("A.hpr", c.template_);
        QString pb = dir.filePath("B.hpr");
        // The encoding is chosen by the name of the case. If the name lost "Latin-1", the file
        // would be written as UTF-8 under a declaration of ISO-8859-1.
        if (QString(c.name).contains("Latin-1"))
            WriteFile(pb, c.source.toLatin1());
        else
            Put("B.hpr", c.source);
        // The cast gives the braced list one element type; a bare nullptr next to the two pointers
        // would not compile.
        for (const TStemKeySet* keep : {static_cast<const TStemKeySet*>(nullptr), &some, &none}) {
            SCOPED_TRACE(keep == nullptr ? "every stem" : keep == &none ? "no stem" : "some stems");
            ExpectSameAsBuilt({pa, pb}, keep);
            // With the order swapped, each text of a case serves both as the template and as the
            // later source.
            ExpectSameAsBuilt({pb, pa}, keep);
            ExpectSameAsBuilt({pa}, keep);
        }
    }
}

TEST_F(StreamedSave, RealFilesAndManyBatches)
{
    const QString data = QStringLiteral(STEMLYX_TEST_DATA "/");
    const QString v21 = data + "HPR_V0201_SampleA_0310_20170309.hpr";
    const QString v30 = data + "HPR_V0300_SampleB_020125_20210211.hpr";
    const QString v33 = data + "HPR_V0303_SampleA_031900_20200320_MTPS.hpr";
    // Every other stem key of the files.
    TStemKeySet half;
    // `take` starts again at true for each file, so the first, third and fifth stems are taken,
    // and so on. Keys are read from the first Machine alone. A key skipped in one file is still
    // selected there if another file put it into the set.
    for (const QString& f : {v21, v30, v33}) {
        pugi::xml_document d;
        d.load_file(f.toStdString().c_str());
        bool take = true;
        for (pugi::xml_node s : d.document_element().child("Machine").children("Stem")) {
            if (take)
                half.insert(std::stoull(s.child("StemKey").text().get()));
            take = !take;
        }
    }
    // Two files of one object, several megabytes of stems each: many
    // batches, and stems of the second repeating keys of the first.
    std::vector<TFixtureStem> stemsA, stemsB;
    // One filler is 913 characters (900 plus 13 for the tags), so 6000 stems carry about 5.48
    // million, above the 5242880 bytes that the assertion below asks for. A shorter filler would
    // need more stems.
    const QString filler = QStringLiteral("<Note>%1</Note>").arg(QString(900, u'x'));
    for (std::uint64_t k = 1; k <= 6000; ++k)
        stemsA.push_back({k, k % 7 == 0, filler});
    // Keys 5001 to 6000 occur in both files, which makes 1000 repeats. The flags follow different
    // divisors, so a repeated pair can disagree: 5010 has the flag set in B alone, 5012 in A
    // alone.
    for (std::uint64_t k = 5001; k <= 12000; ++k)
        stemsB.push_back({k, k % 5 == 0, filler});
    const QString bigA = WriteFixture(dir, "bigA.hpr", File("A", stemsA));
    const QString bigB = WriteFixture(dir, "bigB.hpr", File("B", stemsB));
    ASSERT_GT(QFileInfo(bigA).size(), 5 << 20);
    TStemKeySet someBig;
    // Takes 1, 4, 7 and so on up to 11998, which is 4000 keys; some, such as 5002, lie in the
    // range that both files share.
    for (std::uint64_t k = 1; k <= 12000; k += 3)
        someBig.insert(k);

    const struct {
        const char* name;
        QStringList files;
    } cases[] = {{"one file", {v30}},
                 {"two files", {v21, v33}},
                 {"three files", {v30, v21, v33}},
                 {"the same file twice", {v33, v33}},
                 {"large files", {bigA, bigB}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsBuilt(c.files);
        // `half` holds keys of the real files, so the large fixtures get their own selection. The
        // name is wrapped in a QString because comparing two char pointers would compare
        // addresses.
        ExpectSameAsBuilt(c.files, QString(c.name) == "large files" ? &someBig : &half);
    }
}

TEST_F(StreamedSave, MalformedStemDeepInASourceWritesNothing)
{
    std::vector<TFixtureStem> stems;
    // 600 stems with keys of four digits. Key 1500 is the 501st of them, so many good stems come
    // before the fault.
    for (std::uint64_t k = 1000; k < 1600; ++k)
        stems.push_back({k});
    const QString good = FixtureText(File("B", stems));
    const QString a = WriteFixture(dir, "A.hpr", File("A", {{1}, {2}}));
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"an end tag of another element",
         Replaced(good, QStringLiteral("<StemKey>1500</StemKey>"), QStringLiteral("<StemKey>1500</Key>"))},
        {"a name the parser refuses",
         Replaced(good, QStringLiteral("<StemKey>1500</StemKey>"), QStringLiteral("<StemKey>1500</StemKey><1x/>"))},
        {"an attribute without its value",
         Replaced(good, QStringLiteral("<Stem><StemKey>1500<"), QStringLiteral("<Stem a><StemKey>1500<"))},
        {"cut off", good.left(good.size() - 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString b = Put("B.hpr", c.text);
        QString expected;
        // The built document runs first, because its message is the expectation for the save
        // below. Should it not throw, the test fails here and `expected` stays empty.
        try {
            TMergeResult r;
            merge::BuildMergedDocument({a, b}, nullptr, now, r);
            ADD_FAILURE() << "the built document has no error";
        } catch (const ERunError& e) {
            expected = e.message();
        }
        // The target exists before the save, so opening it directly for writing would already
        // destroy its contents, even if the error came later.
        const QString target = WriteFile(dir.filePath("target.hpr"), "earlier contents\n");
        // Taken after the target is written and with hidden files included, so that a leftover
        // working file with a leading dot would change the listing as well.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        try {
            MergeHprFiles({a, b}, target, nullptr, now);
            ADD_FAILURE() << "no error";
        } catch (const ERunError& e) {
            EXPECT_EQ(e.message(), expected);
            EXPECT_TRUE(e.message().contains("B.hpr")) << e.what();
        }
        EXPECT_EQ(ReadAll(target), "earlier contents\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    }
}

// A reference that no declaration defines, far past the first part of a
// large source read a part at a time (or cut by a part's end): the save
// refuses it as the built document does, and writes nothing.
TEST_F(StreamedSave, AnUndeclaredReferenceDeepInALargeSourceWritesNothing)
{
    constexpr qsizetype kPart = qsizetype(4) << 20; // as the save reads a file
    std::vector<TFixtureStem> stems;
    for (std::uint64_t k = 1000; k < 1500; ++k)
        stems.push_back({k});
    // Kept as bytes, not as a QString, because the offsets below are compared with a part's size
    // in bytes.
    QByteArray good = FixtureText(File("B", stems)).toUtf8();
    // Over two parts: the stems again under other keys.
    const qsizetype stemsAt = good.indexOf("<Stem>"), stemsEnd = good.lastIndexOf("</Stem>") + 7;
    const QByteArray block = good.mid(stemsAt, stemsEnd - stemsAt);
    QByteArray more;
    // All keys of the block start with 1, and that digit is replaced by copy + 1: the first copy
    // has 2000 to 2499, the ninth 10000 to 10499. No key repeats, so the added stems don't count
    // as duplicates. The loop stops once the file would reach five quarters of a part.
    for (int copy = 1; good.size() + more.size() < kPart + kPart / 4; ++copy)
        more += QByteArray(block).replace("<StemKey>1", "<StemKey>" + QByteArray::number(copy + 1));
    good.insert(stemsEnd, more);
    ASSERT_GT(good.size(), kPart);
    const QString a = WriteFixture(dir, "A.hpr", File("A", {{1}, {2}}));
    // The reference in the last stem key, and one whose '&' ends the first
    // part (a comment before the root moves it there).
    const qsizetype last = good.lastIndexOf("</StemKey>");
    // Starts 4000 bytes before the part's end, which leaves room for the comment that pushes the
    // reference forward.
    const qsizetype early = good.indexOf("</StemKey>", kPart - 4000);
    const qsizetype root = good.indexOf("<HarvestedProduction");
    // The reference goes in first, since inserting at the root shifts all later offsets. The
    // comment is kPart - 1 - early bytes long, 7 of them its delimiters. With early at kPart -
    // 3900 it has 3892 spaces, 3899 bytes in all, and moves the '&' to kPart - 1, so "sp;" opens
    // the next part.
    const QByteArray atTheCut =
        QByteArray(good).insert(early, "&sp;").insert(root, "<!--" + QByteArray(kPart - 1 - early - 7, ' ') + "-->");
    ASSERT_EQ(atTheCut.indexOf('&'), kPart - 1);
    const struct {
        const char* name;
        QByteArray text;
        const char* reference;
    } cases[] = {
        {"an undeclared entity in the last stem", QByteArray(good).insert(last, "&sp;"), "\"&sp;\""},
        {"a bare '&' in the last stem", QByteArray(good).insert(last, " & "), "(at \"&\")"},
        {"an undeclared entity cut by the part's end", atTheCut, "\"&sp;\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString b = WriteFile(dir.filePath("B.hpr"), c.text);
        // The faulty file is tried in both roles, as a later source and as the template.
        for (const bool later : {true, false}) {
            SCOPED_TRACE(later ? "later" : "template");
            const QStringList files = later ? QStringList{a, b} : QStringList{b, a};
            QString expected;
            try {
                TMergeResult r;
                merge::BuildMergedDocument(files, nullptr, now, r);
                ADD_FAILURE() << "the built document has no error";
            } catch (const ERunError& e) {
                expected = e.message();
            }
            // Makes sure that the shared message is about the reference; otherwise two equal
            // messages about some other error would pass.
            EXPECT_TRUE(expected.contains(QString::fromLatin1(c.reference))) << expected.toStdString();
            const QString target = WriteFile(dir.filePath("target.hpr"), "earlier contents\n");
            const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            try {
                MergeHprFiles(files, target, nullptr, now);
                ADD_FAILURE() << "no error";
            } catch (const ERunError& e) {
                EXPECT_EQ(e.message(), expected);
            }
            EXPECT_EQ(ReadAll(target), "earlier contents\n");
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
        }
    }
    // The same file without the reference is merged a part at a time.
    const QString b = WriteFile(dir.filePath("B.hpr"), good);
    // The control for the cases above: it shows that their errors come from the reference and not
    // from the size or the repeated blocks.
    ExpectSameAsBuilt({a, b});
}
