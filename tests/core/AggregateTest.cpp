// Aggregated windows: feeding further files (refusals and their roll-back,
// merged definitions, repeated stems, the module check), the local completion
// of an aggregate and its log lines, and the real files as one aggregate.
#include "ChildTestSupport.h"
#include "core/ReaderShared.h"

#include "widgets/Controls.h"

#include <QRegularExpression>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Drives a TChildForm through the opening of several HPR files as one window and checks what each
// file adds or leaves behind. OpenAll creates the window from the first file and passes the others
// to Feed; each file is loaded, announced in the global state and the log, and then read by
// ReadUniqueStems. That state, OpenFileList, CurrentFileText, LoadedFilesMask and StemTotal, is
// shared with the window, so a refused file has to be taken out of it again. Refusals show in
// different ways: a message box, a name in errorStr or an ERunError. The later tests run the
// completion, on a window filled by hand and on real files.
class Aggregate : public ChildFixture {
protected:
    // The aggregated opening of the main window over `paths`: the first file
    // creates the window, every file is then fed in; the window.
    std::unique_ptr<TChildForm> OpenAll(const QStringList& paths)
    {
        // These globals outlive a window, and several tests open more than one in a loop. Without
        // the reset, a former window's names, mask and stem count would run into the next, and the
        // test for the first file below would fail to see it.
        OpenFileList = paths;
        CurrentFileText.clear();
        LoadedFilesMask = 0;
        StemTotal = 0;
        errorStr.clear();
        std::unique_ptr<TChildForm> form;
        for (int i = 0; i < paths.size(); ++i) {
            // Has to come before the window is created or fed, as both work on the document loaded
            // last and get no path of their own.
            Load(paths[i]);
            // True for the first file only: the text is set in this branch and stays filled from
            // then on, even when a later file is refused and its name is taken off again.
            if (CurrentFileText.isEmpty()) {
                // While the window is being created the text holds the full path. Afterwards it is
                // cut down to the file name, the form in which Feed goes on adding names.
                CurrentFileText = paths[i];
                AggregateReading = true;
                form.reset(CreateChildWindow());
                EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
                CurrentFileText = FileNamePart(paths[i]);
            } else {
                // Feed writes the log lines and reads the stems itself, so the lines after this
                // branch are for the first file alone.
                Feed(*form, i);
                continue;
            }
            form->Memo6->addLine(QString());
            form->Memo6->addLine(FileNamePart(paths[i]) + ":");
            // The first file's stems come in through the same call as the others, but no bit is
            // set for it: LoadedFilesMask stays 0 for a window of one file.
            form->ReadUniqueStems(i, errorStr);
        }
        return form;
    }
    // One further file, as the frame hands it over.
    void Feed(TChildForm& form, int i)
    {
        LoadedFilesMask |= std::int32_t(1) << i;
        CurrentFileText += ", \r\n" + FileNamePart(OpenFileList[i]);
        form.Memo6->addLine(QString());
        form.Memo6->addLine(FileNamePart(OpenFileList[i]) + ":");
        form.ReadUniqueStems(i, errorStr);
    }
    QString File(const QString& name, const std::string& body) { return Write(name, HprText(body)); }
    // Feeds a further file that the window must refuse; the refusal's text.
    QString FeedRefused(TChildForm& form, const QString& path)
    {
        OpenFileList << path;
        Load(path);
        try {
            Feed(form, static_cast<int>(OpenFileList.size()) - 1);
            ADD_FAILURE() << "the file was taken";
        } catch (const ERunError& e) {
            return QString::fromStdString(e.what());
        }
        return QString();
    }

    // Collects the names of files without stems over a whole opening, each followed by ", ".
    // OpenAll empties it first.
    QString errorStr;
};

// Consecutive keys from first on, each stem 0.0001 degrees, about 11 m, north of the one before.
// Stems(10, 2, 2, 58.0005, 15) gives keys 10 and 11 at latitudes 58.0005 and 58.0006. Keys decide
// what counts as repeated, so files meant to add stems need ranges that do not overlap.
std::string Stems(long long first, int count, int species, double lat, double lon)
{
    std::string s;
    for (int k = 0; k < count; ++k)
        s += ProcessedStem(first + k, species, lat + k * 0.0001, lon);
    return s;
}

// ---- refusals -----------------------------------------------------------------------------

// The box of one far file tells, in the window's language, the file compared
// with and the distance (or the likely zero positions), as the box of several.
TEST_F(Aggregate, FarFilesAreRefusedAndLeaveNothingBehind)
{
    struct Case {
        const char* name;
        double lat, lon;
        // Swedish in the English rows too: the line in Memo9 does not follow the window's
        // language, while the box and the line in Memo6 do.
        const char* ending; // pattern of the Memo9 line after the name
        bool swedish;
        const char* box;    // pattern of the box
    };
    // The first file lies at 58.0, 15.0. A latitude of 58.2 is some 22 km away and gives a
    // distance, while 10.5, 10.5 is thousands of kilometres away and is put down to coordinates
    // that are probably zero.
    const Case cases[] = {
        {"near limit", 58.2, 15.0, R"(\(2 stammar, avstånd:(\d+) m\))", true,
         R"(^För stort avstånd mellan stammar i filer som ska slås samman\. Jämförd med stammarna som redan lästs in )"
         R"(\(den första filen, first\.hpr\) läses denna fil inte in:\r\nfar\.hpr \(2 stammar, avstånd (\d+) m\)$)"},
        {"far away", 10.5, 10.5, R"(\(2 stammar, troligen 0-värden på koordinater)", true,
         R"(^För stort avstånd .* \(den första filen, first\.hpr\) läses denna fil inte in:\r\n)"
         R"(far\.hpr \(2 stammar, troligen 0-värden på koordinater\)$)"},
        {"near limit, English", 58.2, 15.0, R"(\(2 stammar, avstånd:(\d+) m\))", false,
         R"(^Too large distance between stems to merge files\. Compared with the stems already read \(the first )"
         R"(file, first\.hpr\) this file is not parsed:\r\nfar\.hpr \(2 stems, distance (\d+) m\)$)"},
        {"far away, English", 10.5, 10.5, R"(\(2 stammar, troligen 0-värden på koordinater)", false,
         R"(^Too large distance .* \(the first file, first\.hpr\) this file is not parsed:\r\n)"
         R"(far\.hpr \(2 stems, probably zero coordinates\)$)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLanguage(c.swedish);
        messages.clear();
        const QString first = File("first.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                    Stems(1, 3, 1, 58.0, 15.0));
        const QString far = File("far.hpr", SpeciesGroup(2, "Gran") + ObjectDefinition(false) +
                                                Stems(100, 2, 2, c.lat, c.lon));
        // Only the first file is opened here, so that the state can be noted before the far file
        // is fed in by hand.
        auto form = OpenAll({first});
        const QStringList memo6Before = form->Memo6->lines();
        const auto stemsBefore = form->aggrMachine.stem.size();
        const auto speciesBefore = form->machine.spGrDef.size();
        const int totalBefore = StemTotal;
        OpenFileList << far;
        Load(far);
        // This refusal is shown in a box and does not throw, so Feed is called directly;
        // FeedRefused would report the file as taken.
        Feed(*form, 1);

        EXPECT_EQ(messages.texts().size(), 1);
        const QString text = messages.lastText();
        const auto shown = QRegularExpression(QString::fromUtf8(c.box)).match(text);
        EXPECT_TRUE(shown.hasMatch()) << text.toStdString();
        ASSERT_EQ(form->Memo9->lineCount(), 1);
        const QRegularExpression line(QStringLiteral("^far\\.hpr") + QString::fromUtf8(c.ending) + "$");
        const auto match = line.match(form->Memo9->line(0));
        EXPECT_TRUE(match.hasMatch()) << form->Memo9->line(0).toStdString();
        // Only the patterns with a distance have a group to capture. For the rows with probable
        // zero positions the index is 0, and there is no number to check.
        if (match.lastCapturedIndex() == 1) {
            const int d = match.captured(1).toInt();
            EXPECT_GT(d, 10000);
            EXPECT_LE(d, 500000);
            // The box tells the distance the log has.
            EXPECT_EQ(shown.captured(1), match.captured(1));
        }
        EXPECT_EQ(CurrentFileText, "first.hpr");
        EXPECT_EQ(LoadedFilesMask, 0);
        // The file's own lines are gone; one line names it and its distance.
        const QStringList memo6 = form->Memo6->lines();
        // Feed had added an empty line and "far.hpr:". Both must be gone and one line added in
        // their place, hence one more than before and not three.
        ASSERT_EQ(memo6.size(), memo6Before.size() + 1);
        EXPECT_EQ(memo6.mid(0, memo6Before.size()), memo6Before);
        EXPECT_TRUE(memo6.back().contains(c.swedish ? QStringLiteral("den första filen, first.hpr: far.hpr (2 stammar, ")
                                                    : QStringLiteral("the first file, first.hpr: far.hpr (2 stems, ")))
            << memo6.back().toStdString();
        EXPECT_EQ(form->aggrMachine.stem.size(), stemsBefore);
        EXPECT_EQ(form->machine.spGrDef.size(), speciesBefore);
        // Group 2 is defined in the far file alone, so its absence shows that the definitions were
        // withdrawn along with the stems.
        EXPECT_FALSE(form->spGrIndexDict.contains(2));
        EXPECT_EQ(StemTotal, totalBefore);
    }
}

TEST_F(Aggregate, FileWithoutStemsIsNamedAndLeavesTheStateAsBefore)
{
    const QString first = File("first.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(1, 2, 1, 58, 15));
    const QString empty = File("empty.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false));
    auto form = OpenAll({first, empty});
    // A file without stems is refused quietly: its name goes into errorStr with the separator
    // behind it, and there is neither a box nor an exception.
    EXPECT_EQ(errorStr, "empty.hpr, ");
    EXPECT_EQ(CurrentFileText, "first.hpr");
    EXPECT_EQ(LoadedFilesMask, 0);
    // The log ends with the first file's own two lines, so the two that Feed wrote for the empty
    // file have been removed.
    EXPECT_EQ(form->Memo6->lines().mid(form->Memo6->lineCount() - 2), (QStringList{"", "first.hpr:"}));
    EXPECT_EQ(form->aggrMachine.stem.size(), 2u);
    EXPECT_EQ(StemTotal, 2);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Aggregate, ReaderFailureRollsBackEverythingTheFileBrought)
{
    const QString first = File("first.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(1, 2, 1, 58, 15));
    // Its second stem's DBH is no number: the stem reader fails after the
    // definitions and the first stem were read.
    const QString bad = File("bad.hpr", SpeciesGroup(9, "Björk") + ObjectDefinition(false) +
                                            ProcessedStem(50, 9, 58.0002, 15.0) +
                                            ProcessedStem(51, 9, 58.0003, 15.0, "x"));
    auto form = OpenAll({first});
    // A full copy, since equal size would not be enough. Key 50 was read before the failure; if it
    // stayed in the dictionary, a later file with that key would have its stem dropped as a repeat
    // although the aggregate does not hold it.
    const auto keysBefore = form->stemKeyDict;
    const auto speciesBefore = form->machine.spGrDef.size();
    const int comboBefore = form->ComboTrsl1->count();
    const int memoBefore = form->Memo6->lineCount();
    OpenFileList << bad;
    Load(bad);
    // The exception must reach the caller, and by then the rollback must be complete, as the lines
    // below look at the window straight away.
    EXPECT_THROW(Feed(*form, 1), ERunError);
    EXPECT_EQ(form->stemKeyDict, keysBefore);
    EXPECT_EQ(form->aggrMachine.stem.size(), 2u);
    EXPECT_EQ(form->machine.spGrDef.size(), speciesBefore);
    EXPECT_FALSE(form->spGrIndexDict.contains(9));
    EXPECT_EQ(form->ComboTrsl1->count(), comboBefore);
    EXPECT_EQ(form->Memo6->lineCount(), memoBefore);
    EXPECT_EQ(CurrentFileText, "first.hpr");
    EXPECT_EQ(LoadedFilesMask, 0);
    EXPECT_EQ(StemTotal, 2);
}

TEST_F(Aggregate, FileThatBringsMoreSpeciesGroupsThanAWindowShowsIsRolledBack)
{
    SetLanguage(false);
    const QString first = File("first.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(1, 2, 1, 58, 15));
    // Together with the first file's group one more than the window shows.
    std::string groups;
    // As many groups as a window may show, with keys from 100 on. The file keeps within the limit
    // by itself; only group 1 of the first file takes the sum over it.
    for (int i = 0; i < reading::kMaxSpeciesGroups; ++i)
        groups += SpeciesGroup(100 + i, "G" + std::to_string(i));
    const QString many = File("many.hpr", groups + ObjectDefinition(false) + ProcessedStem(50, 100, 58.0002, 15.0));
    auto form = OpenAll({first});
    const int comboBefore = form->ComboTrsl1->count();
    const QString refusal = FeedRefused(*form, many);
    EXPECT_TRUE(refusal.contains(QStringLiteral("more than %1 species groups").arg(reading::kMaxSpeciesGroups)))
        << refusal.toStdString();
    EXPECT_EQ(form->machine.spGrDef.size(), 1u);
    EXPECT_FALSE(form->spGrIndexDict.contains(100));
    // The list of groups on screen has to be rolled back together with the definitions, or it
    // would offer groups the window no longer has.
    EXPECT_EQ(form->ComboTrsl1->count(), comboBefore);
    EXPECT_EQ(form->aggrMachine.stem.size(), 2u);
    EXPECT_EQ(CurrentFileText, "first.hpr");
}

TEST_F(Aggregate, SpeciesGroupLimitNamesWhatHoldsTooMany)
{
    // Keys and names both follow from first, so two calls with separate ranges give groups that do
    // not merge and their counts add up.
    auto groups = [](int first, int count) {
        std::string g;
        for (int i = 0; i < count; ++i)
            g += SpeciesGroup(first + i, "G" + std::to_string(first + i));
        return g;
    };
    struct Case {
        bool swedish;
        int secondGroups;
        const char* expected; // %1: the file left out
        // True where each file alone is within the limit and only the sum exceeds it: 200 + 200 =
        // 400, above 250. With 251 in the second file the message speaks of the file itself and
        // gives no sum for the window.
        bool windowCount;     // the message names 200 + secondGroups
    };
    const Case cases[] = {
        {false, 200, "With the file %1 the window would hold 400 species groups", true},
        {true, 200, "Med filen %1 skulle fönstret få 400 trädslagsgrupper", true},
        // The file alone holds more than a window shows.
        {false, 251, "The file has more than 250 species groups", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondGroups);
        SetLanguage(c.swedish);
        const QString first = File("first.hpr", groups(1, 200) + ObjectDefinition(false) + Stems(1, 2, 1, 58, 15));
        // Its keys start at 1000, clear of the first file's 1 to 200, so no group is shared and
        // all of them would be added.
        const QString second =
            File("second.hpr", groups(1000, c.secondGroups) + ObjectDefinition(false) + ProcessedStem(50, 1000, 58.0002, 15.0));
        auto form = OpenAll({first});
        ASSERT_EQ(form->machine.spGrDef.size(), 200u);
        const QString text = FeedRefused(*form, second);
        // The last row has no %1, and arg() then leaves the pattern as it is, so the same line
        // serves all rows.
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected).arg(QStringLiteral("second.hpr")))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("The file has more than")), !c.windowCount && !c.swedish)
            << text.toStdString();
        // The rollback: the window as before the file.
        EXPECT_EQ(form->machine.spGrDef.size(), 200u);
        EXPECT_FALSE(form->spGrIndexDict.contains(1000));
        EXPECT_EQ(form->aggrMachine.stem.size(), 2u);
        EXPECT_EQ(CurrentFileText, "first.hpr");
        // Destroys the window before the documents are released. Left to the end of the loop body,
        // it would outlive them.
        form.reset();
        ReleaseHprDocuments();
    }
}

// ---- accepted files ------------------------------------------------------------------------

TEST_F(Aggregate, FurtherFilesBringTheirDefinitionsAndNewStems)
{
    const QString a = File("a.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(1, 3, 1, 58, 15));
    const QString b = File("b.hpr", SpeciesGroup(1, "Tall") + SpeciesGroup(2, "Gran") + ObjectDefinition(false) +
                                        Stems(10, 2, 2, 58.0005, 15));
    // The same stem keys again: accepted, counted, no stem added.
    const QString again = File("again.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                Stems(1, 3, 1, 58, 15));
    auto form = OpenAll({a, b, again});
    EXPECT_EQ(form->aggrMachine.stem.size(), 5u);
    // StemTotal counts what was read, 3 + 2 + 3, while the aggregate holds the 3 + 2 stems with
    // different keys. A file that repeats only known stems is still an accepted file.
    EXPECT_EQ(StemTotal, 8);
    // Bits 1 and 2 stand for b.hpr and again.hpr; the first file has no bit.
    EXPECT_EQ(LoadedFilesMask, 0b110);
    EXPECT_EQ(CurrentFileText, "a.hpr, \r\nb.hpr, \r\nagain.hpr");
    EXPECT_TRUE(form->spGrIndexDict.contains(2));
    EXPECT_EQ(form->machine.spGrDef.size(), 2u);
    // Stems go to aggrMachine while the merged definitions stay in machine, so the stem list of
    // machine must be empty after the opening.
    EXPECT_TRUE(form->machine.stem.empty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Aggregate, DefinitionsReplacedByAFormerFilesAreNamedOnceInTheLog)
{
    // A product definition with only a key and a name. Two calls with the same key and another
    // name make the conflict this test needs.
    auto product = [](int key, const std::string& name) {
        return "<ProductDefinition>" + Tag("ProductKey", std::to_string(key)) +
               "<UnclassifiedProductDefinition>" + Tag("ProductName", name) +
               "</UnclassifiedProductDefinition></ProductDefinition>";
    };
    SetLanguage(false);
    const QString a = File("a.hpr", SpeciesGroup(1, "Tall") + SpeciesGroup(2, "Gran") + product(7, "Massa") +
                                        ObjectDefinition(false) + Stems(1, 2, 1, 58, 15));
    // Group 1 as in a.hpr; group 2 and product 7 with other content.
    const QString b = File("b.hpr", SpeciesGroup(1, "Tall") + SpeciesGroup(2, "Spruce") + product(7, "Pulp") +
                                        ObjectDefinition(false) + Stems(10, 2, 2, 58.0005, 15));
    // The same again: named once more, for this file.
    const QString c = File("c.hpr", SpeciesGroup(2, "Spruce") + ObjectDefinition(false) + Stems(20, 1, 2, 58.0006, 15));
    auto form = OpenAll({a, b, c});
    EXPECT_EQ(form->machine.spGrDef.size(), 2u);
    // The first definition read wins: b.hpr's "Spruce" for group 2 does not replace "Gran".
    EXPECT_EQ(form->machine.spGrDef[1].spGrName, QStringLiteral("Gran"));
    const QStringList log = form->Memo6->lines();
    const QString head = QStringLiteral("Same key but different content; the one read first was kept: ");
    // Two conflicts in b.hpr, group 2 and product 7, and one in c.hpr. The definition in c.hpr
    // equals b.hpr's, but it is compared with the one kept, so a.hpr is named there as well.
    EXPECT_EQ(log.filter(head).size(), 3) << log.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(log.filter(head + QStringLiteral("SpeciesGroupDefinition 2: b.hpr (kept: a.hpr)")).size(), 1);
    EXPECT_EQ(log.filter(head + QStringLiteral("ProductDefinition 7: b.hpr (kept: a.hpr)")).size(), 1);
    EXPECT_EQ(log.filter(head + QStringLiteral("SpeciesGroupDefinition 2: c.hpr (kept: a.hpr)")).size(), 1);
    EXPECT_TRUE(log.filter(QStringLiteral("SpeciesGroupDefinition 1:")).isEmpty());
}

TEST_F(Aggregate, StemsDroppedAsRepeatedKeysAreCountedOncePerFile)
{
    SetLanguage(false);
    const QString a = File("a.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(1, 3, 1, 58, 15));
    // Two of a.hpr's keys and one key twice of its own.
    const QString b = File("b.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(2, 4, 1, 58, 15) +
                                        ProcessedStem(5, 1, 58.001, 15.0));
    auto form = OpenAll({a, b});
    // b.hpr has keys 2, 3, 4 and 5 and then 5 again. Keys 2 and 3 are known from a.hpr and the
    // second 5 from the file itself, so three stems are dropped and keys 1 to 5 remain.
    EXPECT_EQ(form->aggrMachine.stem.size(), 5u);
    const QStringList log = form->Memo6->lines();
    const QStringList dropped = log.filter(QStringLiteral("were dropped: their StemKey had already been read."));
    ASSERT_EQ(dropped.size(), 1) << log.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dropped[0].startsWith(QStringLiteral("3 stems"))) << dropped[0].toStdString();
    // After the file's own line in the log.
    EXPECT_GT(log.indexOf(dropped[0]), log.indexOf(QStringLiteral("b.hpr:")));
}

TEST_F(Aggregate, DefinitionsAreReadAfterFilesOfOnlyFelledStems)
{
    const QString felled = File("felled.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                  FelledStem(1, 1, 58, 15) + FelledStem(2, 1, 58.0001, 15));
    const QString next = File("next.hpr", SpeciesGroup(7, "Ek") + ObjectDefinition(false) + Stems(20, 2, 7, 58, 15));
    // After the first file the aggregate has felled stems but no processed ones. An empty stem
    // list must therefore not be taken to mean that no file has been read yet, or the definitions
    // of the second file would be missed.
    auto form = OpenAll({felled, next});
    EXPECT_TRUE(form->spGrIndexDict.contains(7));
    EXPECT_EQ(form->aggrMachine.felledStem.size(), 2u);
    EXPECT_EQ(form->aggrMachine.stem.size(), 2u);
    // The first file's definitions were read once, at the creation.
    EXPECT_EQ(form->machine.spGrDef.size(), 2u);
    // One entry more than the two groups. Reading the first file's definitions a second time would
    // make it longer.
    EXPECT_EQ(form->ComboTrsl1->count(), 3);
}

TEST_F(Aggregate, ModuleCheckComparesWithTheFirstFile)
{
    struct Case {
        const char* name;
        // One flag for each file, in the order of opening. The flag goes to ObjectDefinition and
        // decides whether the file counts as processed with the module.
        std::vector<bool> processed;
        QStringList reported;
    };
    const QString notProcessed = QString::fromUtf8(" är inte bearbetad med beräkningsmodulen.\r\n"
                                                   "Redovisningen blir felaktig om inte samtliga filer är bearbetade.");
    // The file named is the unprocessed one, whichever of the two came later. In the third row f1
    // differs from the unprocessed f0, which gives one report, while f2 is like f0 and adds none.
    const Case cases[] = {
        {"processed first", {true, false}, {QString::fromUtf8("Filen f1.hpr") + notProcessed}},
        {"unprocessed first", {false, true}, {QString::fromUtf8("Filen f0.hpr") + notProcessed}},
        {"like the first", {false, true, false}, {QString::fromUtf8("Filen f0.hpr") + notProcessed}},
        {"all processed", {true, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QStringList paths;
        // The keys start at 1, 11 and 21, so no stem is a repeat and each file adds its two. That
        // is what the count at the end of the loop relies on.
        for (size_t k = 0; k < c.processed.size(); ++k)
            paths << File(QStringLiteral("f%1.hpr").arg(k),
                          SpeciesGroup(1, "Tall") + ObjectDefinition(c.processed[k]) +
                              Stems(1 + 10 * static_cast<long long>(k), 2, 1, 58, 15));
        auto form = OpenAll(paths);
        // Compares the whole list, so a box too many fails the test as much as a missing one. The
        // warning must stand in the log as well.
        EXPECT_EQ(messages.texts(), c.reported);
        for (const QString& r : c.reported)
            EXPECT_TRUE(form->Memo6->text().contains(r));
        EXPECT_EQ(form->aggrMachine.stem.size(), 2 * c.processed.size());
    }
}

TEST_F(Aggregate, EnglishModuleWarningNamesTheFile)
{
    SetLanguage(false);
    const QString a = File("a.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(true) + Stems(1, 2, 1, 58, 15));
    const QString b = File("b.hpr", SpeciesGroup(1, "Tall") + ObjectDefinition(false) + Stems(5, 2, 1, 58, 15));
    auto form = OpenAll({a, b});
    // The list has exactly one entry, so the difference between the two files is reported once and
    // only the unprocessed one is named.
    EXPECT_EQ(messages.texts(), QStringList{"File b.hpr not processed."});
}

// ---- completion of an aggregate ------------------------------------------------------------------

TEST_F(Aggregate, CompletionReportsCorrectedAndJoinedStems)
{
    struct Case {
        const char* name;
        bool swedish;
        // As shown in the log, where counting starts at 1: position 3 is stem[2].
        std::vector<int> corrected, joined; // 1-based positions
        QStringList lines;
    };
    const Case cases[] = {
        {"corrected only, English",
         false,
         {3, 17},
         {},
         {"2 DBH-values have been corrected. DBH corrected for stems with index 3, 17."}},
        {"joined only, Swedish",
         true,
         {},
         {5},
         {QString::fromUtf8("1 sammanslagning(ar) av stammar har gjorts. Sammanslagning har skett för stam med index 5.")}},
        {"both, Swedish",
         true,
         {1},
         {2, 4},
         {QString::fromUtf8("1 DBH-värde(n) har korrigerats. DBH-värde har korrigerats för stam med index 1."),
          QString::fromUtf8("2 sammanslagning(ar) av stammar har gjorts. Sammanslagning har skett för stam med index "
                            "2, 4.")}},
        {"neither", true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is filled by hand and reads no file. Its language is therefore set on the
        // window itself and not through SetLanguage.
        TChildForm form;
        form.ChildSwedish = c.swedish;
        // Multi-tree stems without logs: the completion leaves their
        // corrections and joins as they are.
        form.aggrMachine.stem.resize(200);
        for (TStem& s : form.aggrMachine.stem) {
            s.mth = true;
            s.spGrKey = 1;
            s.dbh = 150;
        }
        form.machine.spGrDef.resize(1);
        // Links key 1 to the one definition at index 0, so that the group of every stem can be
        // looked up.
        form.spGrIndexDict.insert(1, 0);
        // An old diameter of 190 beside the present 150 makes a stem count as corrected, and a
        // join height of 420 makes it count as joined. The two marks are independent, and each has
        // its own line in the log.
        for (int p : c.corrected)
            form.aggrMachine.stem[static_cast<size_t>(p - 1)].oldDbh = 190;
        for (int p : c.joined)
            form.aggrMachine.stem[static_cast<size_t>(p - 1)].joinHeight = 420;
        form.Run_SimpleXylocalc_Child();
        // The exact list: corrections come before joins, and a kind without stems gives no line,
        // so the last row expects an empty log.
        EXPECT_EQ(form.Memo6->lines(), c.lines);
    }
}

// ---- real files -------------------------------------------------------------------------------

TEST_F(Aggregate, RealFilesAsOneAggregate)
{
    const QStringList paths{DataFile("HPR_V0201_SampleA_0310_20170309.hpr"),
                            DataFile("HPR_V0300_SampleB_020125_20210211.hpr"),
                            DataFile("HPR_V0303_SampleA_031900_20200320_MTPS.hpr")};
    auto form = OpenAll(paths);
    ASSERT_TRUE(form);
    // Every file is either in the aggregate or named in the refused list;
    // nothing of a refused file stays.
    const QStringList accepted = CurrentFileText.split(", \r\n");
    EXPECT_EQ(accepted.first(), FileNamePart(paths[0]));
    // Holds only if each refused file left exactly one line in Memo9, so none can vanish without
    // being named.
    EXPECT_EQ(accepted.size() + form->Memo9->lineCount(), paths.size());
    // Starts at 1 because the first file never gets a bit in the mask.
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_EQ(bool(LoadedFilesMask & (1 << i)), accepted.contains(FileNamePart(paths[i])));
    int stemsInAccepted = 0;
    for (const QString& p : paths)
        if (accepted.contains(FileNamePart(p))) {
            // Loads each accepted file again to count its stems independently of the window. The
            // plain sum is right even if files share keys, since StemTotal includes repeated
            // stems.
            Load(p);
            stemsInAccepted += HprDocV2.Get_Machine()[0].Get_Stem().Count();
        }
    EXPECT_EQ(StemTotal, stemsInAccepted);
    EXPECT_GT(form->aggrMachine.stem.size(), 0u);
    form->Run_SimpleXylocalc_Child();
    // OpenAll switched this global on and does not switch it off, so it is put back once the
    // completion has run.
    AggregateReading = false;
    // Covers the boxes from the opening too, which may well appear for these files; only one that
    // mentions SimpleXylocalc counts as a failure.
    for (const QString& t : messages.texts())
        EXPECT_FALSE(t.contains("SimpleXylocalc")) << t.toStdString();
}

} // namespace
