// The save action of the delimiting tab on aggregated windows: the kept
// stems, the log, the files merged, and what happens when saving fails.
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"
#include "merge/SaveExtractedHpr.h"

#include "widgets/Controls.h"

#include <QPushButton>

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

// The object key is 5 whatever the user ID, so tests tell harvest objects apart by the user ID
// alone: two files given "OBJ" merge, while one given "OTHER" is left out. The ID goes into the
// XML unescaped, so it must not contain markup characters.
std::string ObjectWithUserID(const std::string& userId)
{
    return "<ObjectDefinition><ObjectKey>5</ObjectKey><ObjectUserID agency=\"Other\">" + userId +
           "</ObjectUserID></ObjectDefinition>";
}

// The species group key 1 written here refers to the group that Machine adds with SpeciesGroup(1,
// "Tall"); change the two together.
std::string Product(int key)
{
    return "<ProductDefinition><ProductKey>" + std::to_string(key) +
           "</ProductKey><ClassifiedProductDefinition><ProductName>Timmer</ProductName>"
           "<SpeciesGroupKey>1</SpeciesGroupKey></ClassifiedProductDefinition></ProductDefinition>";
}

// The stems come last and as ready XML text, so callers join several of them with +. The species
// group and product are the same in each file built here, which leaves the object and the stems as
// the differences between sources.
std::string Machine(const std::string& userId, const std::string& stems)
{
    return "<MachineKey>M1</MachineKey>" + SpeciesGroup(1, "Tall") + Product(7) + ObjectWithUserID(userId) + stems;
}

// Keys come back in document order, with processed and felled stems mixed, since both are written
// as Stem elements. The load result is not checked, so a missing file gives an empty list, and a
// stem without a key makes stoull throw. Element names are matched as written, so a prefixed file
// would yield nothing.
std::vector<std::uint64_t> StemKeys(const QString& path)
{
    pugi::xml_document d;
    d.load_file(path.toStdString().c_str());
    std::vector<std::uint64_t> keys;
    for (pugi::xml_node s : d.document_element().child("Machine").children("Stem"))
        keys.push_back(std::stoull(s.child("StemKey").text().get()));
    return keys;
}

// Each test writes its sources, opens them as one aggregate, sets the selection, queues an answer
// for the save dialog and clicks the button. The outcome is then read from the saved file, the log
// in Memo8, the recorded messages and the busy display.
class SaveAction : public ChildFixture {
protected:
    // The aggregated opening of the main window over `paths`.
    std::unique_ptr<TChildForm> OpenAll(const QStringList& paths)
    {
        auto form = OpenAggregate(paths);
        // This must come before Select, which first asserts that the delimiting selection matches
        // the aggregated machine.
        form->PrepAggrSplit();
        return form;
    }

    // The delimiting map with every point selected but the stems listed.
    static void Select(TChildForm& form, const std::vector<std::uint64_t>& deselected)
    {
        TDelimitSelection& sel = form.delimitSelection;
        // A failed ASSERT here returns from Select only, not from the calling test, which then
        // goes on with the selection unchanged.
        ASSERT_TRUE(sel.matches(form.aggrMachine));
        for (int i = 0; i < sel.size(); ++i) {
            // Point i of the selection belongs to entry i of stemNumArr, not to stem i.
            // StemOfEntry turns the entry into the processed or felled stem it stands for, so both
            // kinds can be deselected by key.
            const TStem* s = StemOfEntry(form.aggrMachine, form.aggrMachine.stemNumArr[static_cast<size_t>(i)]);
            // A stem stays selected when its key is not in the list, so an empty list selects all
            // of them, and a listed key that no stem has changes nothing. The comparison is made
            // in 64 bits, or the large key would not be found.
            sel.selected[static_cast<size_t>(i)] =
                std::find(deselected.begin(), deselected.end(), static_cast<std::uint64_t>(s->stemKey)) ==
                deselected.end();
        }
        // The flags were written straight into the selection, so the window has to be told to show
        // them afterwards.
        form.ShowDelimitSelection();
    }

    // The path is the same throughout a test, so several saves in one test aim at the same file,
    // and its absence shows that none of them wrote anything.
    QString Out() const { return dir.filePath(QStringLiteral("saved.hpr")); }

    // Two files of one object: 5 processed and 2 felled stems, one key
    // above 32 bits.
    std::unique_ptr<TChildForm> TwoFiles(QString* first = nullptr, QString* second = nullptr)
    {
        // Keys 1 to 4 go into A. The first key of B, 4294967301, is 2^32 + 5, so a cut to 32 bits
        // anywhere on the way would show up as 5, a key no stem here has.
        const QString a = Write("A.hpr", HprText(Machine("OBJ", ProcessedStem(1, 1, 58.2, 15.0) +
                                                                   ProcessedStem(2, 1, 58.2001, 15.0) +
                                                                   FelledStem(3, 1, 58.2002, 15.0) +
                                                                   ProcessedStem(4, 1, 58.2003, 15.0))));
        const QString b = Write("B.hpr", HprText(Machine("OBJ", ProcessedStem(4294967301ll, 1, 58.2004, 15.0) +
                                                                   ProcessedStem(6, 1, 58.2005, 15.0) +
                                                                   FelledStem(7, 1, 58.2006, 15.0))));
        if (first)
            *first = a;
        if (second)
            *second = b;
        return OpenAll({a, b});
    }
};

} // namespace

TEST_F(SaveAction, TwoFileAggregateWithDeselectedStems)
{
    auto form = TwoFiles();
    ASSERT_EQ(form->aggrMachine.stem.size(), 5u);
    ASSERT_EQ(form->aggrMachine.felledStem.size(), 2u);
    // Dropping 2, 6 and 3 from the seven stems leaves 1, 4 and 4294967301 as processed and 7 as
    // felled, which are the 3 and 1 the log must report.
    Select(*form, {2, 6, 3});
    // Entries left from opening the window would otherwise come before the dialog, which is read
    // as the front entry below.
    messages.clear();
    // The answer is queued before the click because the dialog is answered while the click is
    // being handled.
    messages.saveFileAnswers.push_back(Out());
    form->btnSaveExtractedHpr->click();

    // Stems keep the order of the source files, A before B, with the felled stem 7 in its own
    // place rather than in a separate group.
    EXPECT_EQ(StemKeys(Out()), (std::vector<std::uint64_t>{1, 4, 4294967301ull, 7}));
    EXPECT_EQ(form->Memo8->lines(),
              (QStringList{"** Ny Export **", "",
                           QString::fromUtf8("Filerna ovan har slagits samman/avgränsats till 3 upparbetade stammar och "
                                             "1 fällda stammar av totalt 7 stammar.")}));
    // This has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_FALSE(messages.entries.empty());
    const TFileDialogRequest& dialog = messages.entries.front().request;
    EXPECT_EQ(dialog.title, "Spara i hpr-fil");
    EXPECT_EQ(dialog.filter, "hpr-fil (*.hpr)|*.hpr");
    EXPECT_EQ(dialog.defaultExt, "hpr");
    EXPECT_TRUE(dialog.overwritePrompt);
    // The dialog is the sole entry, so a successful save shows no message; if one does appear, its
    // text is printed with the failure.
    EXPECT_EQ(messages.entries.size(), 1u) << messages.lastText().toStdString();
    EXPECT_EQ(frame.busyTexts, (QStringList{QString::fromUtf8("Bearbetar avgränsning"), "Sparar ny fil"}));
    EXPECT_FALSE(frame.busyVisible);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(XmllintErrors(Out()).isEmpty()) << XmllintErrors(Out()).toStdString();

    // The window itself is as it was.
    EXPECT_EQ(form->aggrMachine.stem.size(), 5u);
    EXPECT_EQ(form->delimitSelection.selectedCount(), 4);
    // This window has not had its delimitation confirmed, so its own machine has no stems, and
    // saving must not fill it.
    EXPECT_TRUE(form->machine.stem.empty());
}

TEST_F(SaveAction, LogLinesOfTheCases)
{
    using merge::TSaveCounts;
    const QString noCoord = QString::fromUtf8("Stammar utan koordinater har uteslutits.");
    struct Case {
        const char* name;
        // The values are, in order, kept processed, kept felled, whether several files were
        // merged, all processed, all felled, the total, and whether stems without coordinates are
        // included. The total is a count of its own and not a sum: the last case has 5 and 2 but a
        // total of 9.
        TSaveCounts counts;
        // An empty list expects no lines at all, not even the blank one that opens the other
        // cases.
        QStringList lines;
    } cases[] = {
        {"one file, part of it", {3, 1, false, 5, 2, 7, false},
         {"", QString::fromUtf8("Filen ovan har geografiskt avgränsats till 3 upparbetade stammar och 1 fällda av "
                                "totalt 7 stammar."),
          noCoord}},
        {"one file, all of it", {5, 2, false, 5, 2, 7, true},
         {"", QString::fromUtf8("Alla 5 upparbetade stammar och alla 2 fällda  stammar inkluderade.")}},
        {"one file, every processed stem, not every felled one", {5, 1, false, 5, 2, 7, true}, {}},
        {"several files, stems without coordinates left out", {4, 0, true, 5, 2, 9, false},
         {"", QString::fromUtf8("Filerna ovan har slagits samman/avgränsats till 4 upparbetade stammar och 0 fällda "
                                "stammar av totalt 9 stammar."),
          noCoord}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merge::SaveLogLines(c.counts), c.lines) << c.name;
}

TEST_F(SaveAction, KeptStemsFollowTheSelection)
{
    TMachine a;
    a.stem.resize(3);
    a.felledStem.resize(1);
    a.stem[0].stemKey = 10;
    a.stem[1].stemKey = 11;
    // A joined stem carries the keys of its other parts. Keeping stem 11 must therefore also keep
    // 12 and 5000000000, or the saved file would hold only a part of the tree.
    a.stem[1].joinedKeys = {12, 5000000000ll};
    a.stem[2].stemKey = 13;
    a.felledStem[0].stemKey = 20;
    // The felled stem stands second in the felling order, so a selection read as plain indexes
    // into the processed stems would pick the wrong ones.
    a.stemNumArr = {0, FelledEntry(0), 1, 2};
    // The flags run alongside stemNumArr: the first drops stem 10, the second keeps felled stem
    // 20, the third keeps stem 11 with its joined keys, and the last drops 13.
    const merge::TKeptStems kept = merge::KeptStems(a, {false, true, true, false});
    EXPECT_EQ(kept.keys, (merge::TStemKeySet{20, 11, 12, 5000000000ull}));
    // Here and for the felled stems the lists hold indexes into the machine's arrays, not keys: 1
    // is the stem with key 11.
    EXPECT_EQ(kept.processed, std::vector<int>{1});
    EXPECT_EQ(kept.felled, std::vector<int>{0});
    // A selection of another length keeps nothing.
    EXPECT_TRUE(merge::KeptStems(a, {true, true, true}).keys.empty());
    EXPECT_TRUE(merge::KeptStems(a, {true, true, true, true, true}).keys.empty());
}

TEST_F(SaveAction, NothingSavedWithoutNameOrSelection)
{
    auto form = TwoFiles();
    Select(*form, {});

    // Cancelled: nothing written, nothing logged.
    form->btnSaveExtractedHpr->click();
    EXPECT_FALSE(QFile::exists(Out()));
    // Even the heading is missing, so the log is not touched until a file name has been given.
    EXPECT_EQ(form->Memo8->lineCount(), 0);

    // Nothing selected: the message, the log's first line, no file.
    Select(*form, {1, 2, 3, 4, 4294967301ull, 6, 7});
    messages.clear();
    messages.saveFileAnswers.push_back(Out());
    form->btnSaveExtractedHpr->click();
    EXPECT_FALSE(QFile::exists(Out()));
    // The heading is logged once a name is given and before the selection is found empty, so it
    // stays without a summary below it.
    EXPECT_EQ(form->Memo8->lines(), QStringList{"** Ny Export **"});
    EXPECT_EQ(messages.lastText(), QString::fromUtf8("Inga stammar har valts från kartan!"));
    EXPECT_FALSE(frame.busyVisible);

    // A map with one point more than the felling order: nothing counts as
    // selected.
    Select(*form, {});
    form->delimitSelection.selected.push_back(1);
    // The colour is added along with the flag so that the two lists stay equally long; the
    // mismatch under test is 8 points against 7 stems in the felling order.
    form->delimitSelection.color.push_back(kDelimitLime);
    messages.clear();
    messages.saveFileAnswers.push_back(Out());
    form->btnSaveExtractedHpr->click();
    EXPECT_FALSE(QFile::exists(Out()));
    EXPECT_EQ(messages.lastText(), QString::fromUtf8("Inga stammar har valts från kartan!"));
}

TEST_F(SaveAction, FailuresLeaveFilesAsTheyWere)
{
    QString a, b;
    auto form = TwoFiles(&a, &b);
    Select(*form, {2});
    // The bytes are taken before the save, so that the comparison afterwards shows any change to
    // the source, however small.
    const QByteArray aBytes = ReadAll(a);

    // A source chosen as the new file: refused, the source unchanged.
    messages.saveFileAnswers.push_back(a);
    form->btnSaveExtractedHpr->click();
    EXPECT_EQ(ReadAll(a), aBytes);
    EXPECT_TRUE(messages.lastText().startsWith("Den nya filen kunde inte sparas:")) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(QString::fromUtf8("får inte ersätta"))) << messages.lastText().toStdString();
    EXPECT_FALSE(frame.busyVisible);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(form->Memo8->lines(), QStringList{"** Ny Export **"});

    // The second source turned malformed: an existing target stays.
    const QString target = WriteFile(Out(), "earlier\n");
    // The window was opened while B was still well-formed, so this failure arises when the save
    // reads the sources again.
    WriteFile(b, "<HarvestedProduction><Machine>");
    messages.clear();
    messages.saveFileAnswers.push_back(target);
    form->btnSaveExtractedHpr->click();
    // The old content survives only if the target is left alone until the merge has succeeded.
    EXPECT_EQ(ReadAll(target), "earlier\n");
    EXPECT_TRUE(messages.lastText().contains("B.hpr")) << messages.lastText().toStdString();
    EXPECT_FALSE(frame.busyVisible);
}

TEST_F(SaveAction, TheWindowsOwnFilesAreMergedAndOtherObjectsNamed)
{
    const QString a = Write("A.hpr", HprText(Machine("OBJ", ProcessedStem(1, 1, 58.2, 15.0) +
                                                               ProcessedStem(2, 1, 58.2001, 15.0))));
    const QString b = Write("B.hpr", HprText(Machine("OTHER", ProcessedStem(3, 1, 58.2002, 15.0))));
    const QString c = Write("C.hpr", HprText(Machine("OBJ", ProcessedStem(4, 1, 58.2003, 15.0))));
    auto form = OpenAll({a, b, c});
    // With the box cleared, the log ends with the line saying that stems without coordinates were
    // left out.
    form->cbInklMissingCoord->setChecked(false);
    // This switches the dialog and the messages to English, while the log lines expected below are
    // still Swedish.
    form->ChildSwedish = false;
    // The flag brings up the Xylocalc warning, which must come before the message about other
    // objects.
    form->machine.Xylocalc = true;
    Select(*form, {});
    // A later open elsewhere does not change what this window saves.
    OpenFileList = QStringList{c};
    messages.clear();
    messages.saveFileAnswers.push_back(Out());
    form->btnSaveExtractedHpr->click();

    // Stem 3 is missing although it was selected, because B belongs to another object. The log
    // still counts it: 3 stems kept of a total of 4.
    EXPECT_EQ(StemKeys(Out()), (std::vector<std::uint64_t>{1, 2, 4}));
    EXPECT_EQ(form->Memo8->lines(),
              (QStringList{"** Ny Export **", "",
                           QString::fromUtf8("Filerna ovan har slagits samman/avgränsats till 3 upparbetade stammar och "
                                             "0 fällda stammar av totalt 4 stammar."),
                           QString::fromUtf8("Stammar utan koordinater har uteslutits.")}));
    ASSERT_FALSE(messages.entries.empty());
    EXPECT_EQ(messages.entries[0].request.title, "Save in Hpr-files");
    EXPECT_EQ(messages.entries[0].request.filter, "hpr-file (*.hpr)|*.hpr");
    const QStringList texts = messages.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[0], "Process this file again with Xylocalc!\rErrors may occur in Xylocalc data!");
    EXPECT_TRUE(texts[1].contains("B.hpr")) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].startsWith("Files of another harvest object")) << texts[1].toStdString();
}

TEST_F(SaveAction, TheSavedSelectionKeepsTheSourcesNamespace)
{
    const std::string uri = "urn:example:harvest";
    // Only the first occurrence of the namespace is replaced. If the text did not contain it, find
    // would return npos and replace would throw, so a changed fixture cannot pass unnoticed.
    auto inExample = [&](const std::string& text) {
        std::string t = text;
        const std::string from = merge::kStanForDNamespace;
        t.replace(t.find(from), from.size(), uri);
        return t;
    };
    const QString a = Write("A.hpr", inExample(HprText(Machine("OBJ", ProcessedStem(1, 1, 58.2, 15.0) +
                                                                         ProcessedStem(2, 1, 58.2001, 15.0) +
                                                                         FelledStem(3, 1, 58.2002, 15.0)))));
    const QString b = Write("B.hpr", inExample(HprText(Machine("OBJ", ProcessedStem(4, 1, 58.2003, 15.0) +
                                                                         ProcessedStem(5, 1, 58.2004, 15.0)))));
    auto form = OpenAll({a, b});
    ASSERT_EQ(form->aggrMachine.stem.size(), 4u);
    // One stem is dropped from each file, so both contribute to the result: 1 and 3 from A, 4 from
    // B.
    Select(*form, {2, 5});
    messages.saveFileAnswers.push_back(Out());
    form->btnSaveExtractedHpr->click();

    pugi::xml_document d;
    d.load_file(Out().toStdString().c_str());
    const pugi::xml_node root = d.document_element();
    EXPECT_EQ(std::string(root.attribute("xmlns").value()), uri);
    EXPECT_EQ(std::string(root.attribute("xmlns:sfd").value()), uri);
    EXPECT_EQ(std::string(root.attribute("xsi:schemaLocation").value()), uri + " HarvestedProduction_V3p5.xsd");
    EXPECT_EQ(StemKeysIn(Out(), uri), (std::vector<std::uint64_t>{1, 3, 4}));
    // The count covers the whole document and requires the namespace, so a stem written under
    // another one would bring it below 3.
    EXPECT_EQ(XmllintXPath(Out(), QStringLiteral("count(//*[local-name()='Stem' and namespace-uri()='%1'])")
                                      .arg(QString::fromStdString(uri))),
              QStringLiteral("3"));
}
