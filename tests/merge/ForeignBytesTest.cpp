// Files that say they are UTF-8 but hold Windows-1252 bytes: read the same
// wherever the byte stands and whichever reader meets it, noted once in the
// window's log, and merged into a file that is UTF-8 and opens again alike.
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"
#include "merge/MergeHpr.h"

#include "common/TextCodings.h"
#include "hprmodel/XmlDocument.h"
#include "widgets/Controls.h"

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

// What both byte forms of the name must turn into: one 0xF6 in Windows-1252, or 0xC3 0xB6 in
// UTF-8.
const QString kBjork = QString::fromUtf8("Björk");

// The group with the name under test has key 2 and stands before "Tall" with key 1, so an opened
// file lists the names in that order. The two stems get firstKey and firstKey + 1: 11 gives 11 and
// 12, which lets two sources avoid sharing stem keys.
std::string Body(const std::string& name, long long firstKey)
{
    return "<MachineKey>M1</MachineKey>" + SpeciesGroup(2, name) + SpeciesGroup(1, "Tall") +
           "<ProductDefinition><ProductKey>7</ProductKey><ClassifiedProductDefinition><ProductName>Timmer"
           "</ProductName><SpeciesGroupKey>1</SpeciesGroupKey></ClassifiedProductDefinition></ProductDefinition>"
           "<ObjectDefinition><ObjectKey>5</ObjectKey><ObjectUserID agency=\"Agency A\">OBJ</ObjectUserID>"
           "</ObjectDefinition>" +
           ProcessedStem(firstKey, 1, 58.2, 15.0) + ProcessedStem(firstKey + 1, 2, 58.2001, 15.0);
}

// The text with a comment before the root that puts its first 0xF6 byte at
// `at` (0: as it is).
std::string Placed(std::string text, std::size_t at)
{
    // 0xF6 never occurs in valid UTF-8, so the first one found is the foreign byte itself.
    const std::size_t now = text.find('\xF6');
    // The comment costs at least 8 bytes, so a nearer target can't be reached and the unsigned
    // subtraction below would wrap. The text then comes back unchanged, and a caller that needs
    // the exact place has to check it.
    if (at == 0 || now == std::string::npos || at < now + 8)
        return text;
    // The 8 bytes are "<!--" and "-->" with its line feed. With the byte at 250 and a target of
    // 300, 42 spaces make a comment of 50 bytes. It goes in after the first line, because the XML
    // declaration has to stay at the very start.
    text.insert(text.find('\n') + 1, "<!--" + std::string(at - now - 8, ' ') + "-->\n");
    return text;
}

QStringList SpeciesNames(const TMachine& m)
{
    QStringList names;
    for (const TSpGrDef& d : m.spGrDef)
        names << d.spGrName;
    return names;
}

std::vector<long long> Keys(const std::vector<TStem>& stems)
{
    std::vector<long long> keys;
    for (const TStem& s : stems)
        keys.push_back(s.stemKey);
    return keys;
}

// The log's notes of bytes read as Windows-1252.
QStringList Notes(TChildForm& form) { return form.Memo6->lines().filter(QStringLiteral("Windows-1252")); }

class ForeignBytes : public ChildFixture {
protected:
    QString Put(const char* name, const std::string& text) { return Write(QString::fromLatin1(name), text); }
};

} // namespace

// Each text goes through GetHprVersion and then through a window, in both languages. Version,
// names, stem keys and the number of notes must come out the same wherever the byte stands.
TEST_F(ForeignBytes, EveryPlaceOfTheByteReadsAlike)
{
    struct Case {
        const char* name;
        std::string text;
        // Other than 0, this is checked against the text before the file is written.
        std::size_t at; // where the byte stands (0: anywhere)
        QStringList species;
        int notes;
    };
    // The hex escapes end at the r, which is no hex digit, so the literals need no splitting.
    const std::string bad = "Bj\xF6rk";
    const std::string good = "Bj\xC3\xB6rk";
    // The first line of the built text is swapped for a declaration and a comment holding the
    // byte. The names are plain ASCII here, so the note can only come from the comment.
    const std::string commented = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Bj\xF6rk -->" +
                                  HprText(Body("Gran", 1)).substr(HprText(Body("Gran", 1)).find('\n'));
    // The same 0xF6 is correct under this declaration, so the name must read alike and no note may
    // appear.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                               HprText(Body(bad, 1)).substr(HprText(Body(bad, 1)).find('\n'));
    const Case cases[] = {
        {"comment before the root", commented, 0, {"Gran", "Tall"}, 1},
        {"name at 300", Placed(HprText(Body(bad, 1)), 300), 300, {kBjork, "Tall"}, 1},
        {"name at 20000", Placed(HprText(Body(bad, 1)), 20000), 20000, {kBjork, "Tall"}, 1},
        {"name at 300, schema 4.0", Placed(HprText(Body(bad, 1), "4.0"), 300), 300, {kBjork, "Tall"}, 1},
        {"name at 20000, schema 4.0", Placed(HprText(Body(bad, 1), "4.0"), 20000), 20000, {kBjork, "Tall"}, 1},
        // Read as they always were.
        {"valid UTF-8", HprText(Body(good, 1)), 0, {kBjork, "Tall"}, 0},
        {"declared Latin-1", latin1, 0, {kBjork, "Tall"}, 0},
    };
    // The language is set before the window opens, since the note is written to the log while the
    // file is read.
    for (const bool swedish : {true, false}) {
        SetLanguage(swedish);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Placed gives its input back when it can't reach the target, and the case would then
            // test another place than its name says.
            if (c.at != 0) {
                ASSERT_EQ(c.text.find('\xF6'), c.at);
            }
            const QString path = Put("file.hpr", c.text);
            // The search can't be misled by the XML declaration, which has version="1.0".
            const float version = c.text.find("version=\"4.0\"") != std::string::npos ? 4.0f : 3.0f;
            EXPECT_FLOAT_EQ(GetHprVersion(path), version);
            const auto form = Open(path);
            ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            EXPECT_EQ(SpeciesNames(form->machine), c.species);
            EXPECT_EQ(Keys(form->machine.stem), (std::vector<long long>{1, 2}));
            const QStringList notes = Notes(*form);
            // This one is an ASSERT because notes[0] is read below.
            ASSERT_EQ(notes.size(), c.notes) << form->Memo6->lines().join(u'|').toStdString();
            if (c.notes) {
                EXPECT_TRUE(notes[0].contains(QStringLiteral("file.hpr"))) << notes[0].toStdString();
                // The Swedish words must be there in Swedish and missing otherwise, so a note in
                // the wrong language fails either way.
                EXPECT_EQ(notes[0].contains(QStringLiteral("har lästs som")), swedish) << notes[0].toStdString();
            }
            // Names say nothing about how the comment was decoded, so for this case the document
            // is loaded once more and the comment itself compared.
            if (c.text == commented) {
                const xml::DocPtr doc = xml::Document::LoadFromFile(path);
                // The declaration may come first among the nodes, so the loop goes on to the
                // comment. If there were none, the null node would give an empty value and the
                // comparison would fail without a crash.
                pugi::xml_node comment = doc->Dom().first_child();
                while (comment && comment.type() != pugi::node_comment)
                    comment = comment.next_sibling();
                EXPECT_EQ(QString::fromUtf8(comment.value()), QStringLiteral(" ") + kBjork + QStringLiteral(" "));
            }
        }
    }
}

// The foreign byte is in the second file of the aggregate, whose names don't reach form->machine:
// the species stay those of A. The log must still have the note.
TEST_F(ForeignBytes, LaterFileOfAnAggregateAndTheMergedFile)
{
    const QString a = Put("A.hpr", HprText(Body("Gran", 1)));
    const QString b = Put("B.hpr", Placed(HprText(Body("Bj\xF6rk", 11)), 20000));
    const auto form = OpenAggregate({a, b});
    EXPECT_EQ(SpeciesNames(form->machine), (QStringList{"Gran", "Tall"}));
    EXPECT_EQ(Keys(form->aggrMachine.stem), (std::vector<long long>{1, 2, 11, 12}));
    const QStringList notes = Notes(*form);
    ASSERT_EQ(notes.size(), 1) << form->Memo6->lines().join(u'|').toStdString();
    // The whole sentence is compared, with the count of 1 and the file name without its folder.
    // The test sets no language itself, so it relies on Swedish being in force.
    EXPECT_EQ(notes[0], QStringLiteral("Filen B.hpr innehåller 1 byte som inte är UTF-8; den har lästs som Windows-1252."));

    // The merged file is UTF-8 and reads as its sources did.
    const QString out = dir.filePath(QStringLiteral("merged.hpr"));
    // B comes first and is the template, so its stems 11 and 12 precede 1 and 2. Both files define
    // species key 2, and B's name for it is the one kept.
    const merge::TMergeResult r = merge::MergeHprFiles({b, a}, out);
    EXPECT_EQ(r.stems, 4);
    const QByteArray bytes = ReadAll(out);
    // The valid length has to reach the end of the file; one byte copied over raw would cut it
    // short.
    EXPECT_EQ(ValidUtf8Length(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
              static_cast<std::size_t>(bytes.size()));
    EXPECT_TRUE(XmllintErrors(out).isEmpty()) << XmllintErrors(out).toStdString();
    EXPECT_FLOAT_EQ(GetHprVersion(out), 3.0f);
    const auto merged = Open(out);
    ASSERT_TRUE(merged->creationError.isEmpty()) << merged->creationError.toStdString();
    // Species groups come reversed at the template's place, the first read kept.
    EXPECT_EQ(SpeciesNames(merged->machine), (QStringList{"Tall", kBjork}));
    EXPECT_EQ(Keys(merged->machine.stem), (std::vector<long long>{11, 12, 1, 2}));
    // No note on reopening shows that the name was converted when written, not converted again on
    // reading.
    EXPECT_TRUE(Notes(*merged).isEmpty());
}

// Here the file with the foreign byte is not the template, so its name reaches the output through
// the definitions taken over from a later source.
TEST_F(ForeignBytes, ALaterSourceOfAMergeGivesItsNamesInUtf8)
{
    const QString a = Put("A.hpr", HprText(Body("Gran", 1)));
    std::string later = Placed(HprText(Body("Bj\xF6rk", 11)), 20000);
    const std::string key = "<SpeciesGroupKey>2</SpeciesGroupKey>";
    // Under key 2 the group would clash with Gran in A and be dropped, and the name would never be
    // written. Key 3 makes it a new group. The replacement has the same length, so the byte stays
    // at 20000.
    later.replace(later.find(key), key.size(), "<SpeciesGroupKey>3</SpeciesGroupKey>");
    const QString b = Put("B.hpr", later);
    const QString out = dir.filePath(QStringLiteral("merged.hpr"));
    EXPECT_EQ(merge::MergeHprFiles({a, b}, out).stems, 4);
    const QByteArray bytes = ReadAll(out);
    EXPECT_EQ(ValidUtf8Length(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
              static_cast<std::size_t>(bytes.size()));
    EXPECT_TRUE(XmllintErrors(out).isEmpty()) << XmllintErrors(out).toStdString();
    // Groups come reversed: the later file's first, then the template's.
    pugi::xml_document d;
    // Read with pugixml directly, so the names are checked as they stand in the file, without the
    // program's own handling of foreign bytes.
    ASSERT_TRUE(d.load_file(out.toStdString().c_str()));
    QStringList names;
    for (pugi::xml_node g : d.document_element().child("Machine").children("SpeciesGroupDefinition"))
        names << QString::fromUtf8(g.child("SpeciesGroupName").text().get());
    // B's "Tall" repeats key 1 and is dropped. That leaves Gran, Tall and the new name, written in
    // reverse.
    EXPECT_EQ(names, (QStringList{kBjork, "Tall", "Gran"}));
    const auto merged = Open(out);
    ASSERT_TRUE(merged->creationError.isEmpty()) << merged->creationError.toStdString();
    EXPECT_EQ(Keys(merged->machine.stem), (std::vector<long long>{1, 2, 11, 12}));
    EXPECT_TRUE(Notes(*merged).isEmpty());
}
