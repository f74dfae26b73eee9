// Schema 4.0 files fed into an aggregated window: mixed with older files,
// turned away (no stems, too far) with the frame's bookkeeping undone, a
// failing file rolled back completely, the module check, and the checks
// reading the document of the file being merged.
#include "reading40/Reading40Support.h"

#include "common/Errors.h"
#include "core/ReaderShared.h"
#include "core/SampleStems.h"
#include "core/SimpleXylocalc.h"
#include "core/StandExtent.h"
#include "support/JoinedFigures.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Fixture for feeding files one by one into a single window. The file list, the name text, the
// loaded-files mask and the stem total are globals shared with the readers, so a test calls Begin
// first and then Feed with rising indexes from 0. The window stays in form and the names of files
// without stems gather in errorStr, where the tests inspect them after each step.
class Aggregate40 : public Reading40Fixture {
protected:
    void Begin(const QStringList& paths)
    {
        OpenFileList = paths;
        // The empty text is what makes the next Feed create a window instead of adding to the held
        // one. The old window itself is not released here; Feed replaces it.
        CurrentFileText.clear();
        LoadedFilesMask = 0;
        StemTotal = 0;
        errorStr.clear();
    }

    // File i as the main window's aggregated opening hands it over: the first
    // one creates the window (an older file; a 4.0 file when the window's
    // creation is made as it reads a 4.0 first file), each then goes to the
    // reader of its family.
    void Feed(int i)
    {
        const QString path = OpenFileList[i];
        const QString name = FileNamePart(path);
        const float version = GetHprVersion(path);
        Load(path);
        // The emptiness of this text, not the index, decides whether a window is created, so a
        // test that skips Begin would add its first file to the window of an earlier sequence.
        if (CurrentFileText.isEmpty()) {
            // The full path stands here only while the window is being created, because
            // CreatedFor40 takes the schema version from the file it names. Afterwards the bare
            // name replaces it, which is what later names are appended to.
            CurrentFileText = path;
            AggregateReading = true;
            if (version < 4.0f) {
                form.reset(CreateChildWindow());
                // A fatal assertion in a helper returns from the helper alone. The calling test
                // goes on, so the first failure reported here is the one to look at.
                ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            } else {
                form = CreatedFor40();
            }
            CurrentFileText = name;
        } else {
            // A mask of 32 bits has no place for index 32 and above, and a shift that wide is
            // undefined. The file that creates the window takes the other branch and gets no bit,
            // so two accepted files leave the mask at 2, not 3.
            if (i <= 31)
                LoadedFilesMask |= std::int32_t(1) << i;
            // The name is added before the reader runs. A reader that turns the file away
            // therefore has to take it out again, together with the mask bit and the two log lines
            // below.
            CurrentFileText += QStringLiteral(", \r\n") + name;
        }
        form->Memo6->addLine(QString());
        form->Memo6->addLine(name + QStringLiteral(":"));
        // The reader is chosen by the version of this file, not by that of the window, which is
        // how a 3.0 window comes to receive 4.0 stems.
        if (version < 4.0f)
            form->ReadUniqueStems(i, errorStr);
        else
            ReadUniqueStems_v4(*form, i, errorStr);
    }

    void OpenAll(const QStringList& paths)
    {
        Begin(paths);
        for (int i = 0; i < paths.size(); ++i)
            Feed(i);
    }

    // The aggregated creation of a window whose first file is of schema 4.0:
    // its definitions, no stems, an empty extent.
    std::unique_ptr<TChildForm> CreatedFor40()
    {
        // Depends on CurrentFileText still holding the full path that Feed put there.
        auto f = NewWindow(GetHprVersion(CurrentFileText));
        ReadDefinitions_v4(*f);
        f->definitionsDocument = HprDocV4.OwnerDocument();
        // Copied after the definitions are read, since reading them is what sets Xylocalc. Taken
        // earlier, the value would be that of a fresh window and the comparison with later files
        // would start from a wrong base.
        f->firstFileXylocalc = f->machine.Xylocalc;
        f->aggrMachine.minX = TMachine::NoExtentMin;
        f->aggrMachine.maxX = 0;
        f->aggrMachine.minY = TMachine::NoExtentMin;
        f->aggrMachine.maxY = 0;
        return f;
    }

    // Writes an older sample file in the 4.0 layout under the given name and returns its path. The
    // options can shift keys, so the copy can count either as new stems or as the same ones.
    QString Rewritten(const QString& name, const TRewriteOptions& options,
                      const char* source = "HPR_V0300_SampleB_020125_20210211.hpr")
    {
        return Write(name, RewriteFileTo40(DataFile(source), options));
    }

    std::unique_ptr<TChildForm> form;
    QString errorStr;
};

// Options for a copy whose stems count as new. Without the offset each stem would meet its own key
// from the sample and be skipped, leaving 29 stems in the window instead of 58.
TRewriteOptions NewStemKeys()
{
    TRewriteOptions o;
    o.stemKeyOffset = 1000000;
    return o;
}

// A 4.0 file of processed stems 0.0001 degrees apart from lat, 15.0.
std::string Near40(const std::vector<std::string>& keys, double lat, const std::string& more = "")
{
    // std::to_string writes six decimals, so the steps survive as text: from 58.0 the stems lie at
    // 58.000000, 58.000100, 58.000200. One step is about 11 m northwards, close enough for the
    // stems to be merged.
    std::string stems;
    for (size_t k = 0; k < keys.size(); ++k)
        stems += Processed40(keys[k], SimpleLog40(1), "", Base40(std::to_string(lat + 0.0001 * static_cast<double>(k)), "15.0"));
    // The extra definitions go ahead of the stems, so that a species group or object passed in
    // more stands before the stems in the file.
    return Hpr40(Species40("1", "U1", "Tall") + more + stems);
}

// ---- mixed aggregates -----------------------------------------------------------------------

TEST_F(Aggregate40, OlderAnd40FileOpenAsOneWindowWithTheStemsOfBoth)
{
    const QString older = DataFile("HPR_V0300_SampleB_020125_20210211.hpr");
    const QString v4 = Rewritten("copy40.hpr", NewStemKeys());
    Begin({older, v4});
    Feed(0);
    // A copy, not a reference: the second Feed extends the same aggrMachine, and the loop below
    // compares its new half with this earlier state.
    const TMachine first = form->aggrMachine;
    const size_t species = form->machine.spGrDef.size();
    const size_t products = form->machine.prodDef.size();
    ASSERT_EQ(first.stem.size(), 29u);
    Feed(1);

    const TMachine& a = form->aggrMachine;
    // Each file brings 29 stems, 2 felled stems and 31 entries of the felling order, so the sums
    // are 58, 4 and 62. The stem total counts both kinds.
    ASSERT_EQ(a.stem.size(), 58u);
    ASSERT_EQ(a.felledStem.size(), 4u);
    ASSERT_EQ(a.stemNumArr.size(), 62u);
    EXPECT_EQ(StemTotal, 62);
    for (size_t k = 0; k < 29; ++k) {
        // The second file's stems are appended in their own order, so stem 29 + k is the copy of
        // stem k with only its key shifted.
        EXPECT_EQ(a.stem[29 + k].stemKey, first.stem[k].stemKey + 1000000);
        EXPECT_EQ(a.stem[29 + k].stemCoord.SW99X, first.stem[k].stemCoord.SW99X);
        EXPECT_EQ(a.stem[29 + k].log.size(), first.stem[k].log.size());
        // Both files' stems translate through the one set of definitions.
        EXPECT_TRUE(form->spGrIndexDict.contains(a.stem[29 + k].spGrKey));
    }
    // The felling order goes on after the first file's.
    for (size_t k = 0; k < first.stemNumArr.size(); ++k) {
        const int e = first.stemNumArr[k];
        // An entry is either an index into stem or a marked index into felledStem, and each kind
        // moves by the length of its own list. Entry 5 becomes 34, while felled index 1 becomes
        // felled index 3. Shifting both by the same number would point into the wrong list.
        EXPECT_EQ(a.stemNumArr[31 + k], IsFelledEntry(e) ? FelledEntry(FelledIndex(e) + 2) : e + 29);
    }
    // Only stem keys were offset, so the definition keys of the copy are already known and add no
    // group or product.
    EXPECT_EQ(form->machine.spGrDef.size(), species);
    EXPECT_EQ(form->machine.prodDef.size(), products);
    EXPECT_EQ(LoadedFilesMask, 2);
    EXPECT_EQ(CurrentFileText, "HPR_V0300_SampleB_020125_20210211.hpr, \r\ncopy40.hpr");
    EXPECT_TRUE(errorStr.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(form->Memo6->lines().contains("copy40.hpr:"));
    // The same definitions in the two layouts are not named as replaced.
    for (const QString& line : form->Memo6->lines())
        EXPECT_FALSE(line.startsWith("Samma nyckel")) << line.toStdString();
}

TEST_F(Aggregate40, AggregateOf40FilesOnly)
{
    // The second file starts 0.001 degrees further north, roughly 111 m, which is within the
    // merging distance. Its group 1 is known already and its group 2 is new, hence two groups in
    // the end.
    const QString one = Write("one.hpr", Near40({"1", "2", "3"}, 58.0, Object40()));
    const QString two = Write("two.hpr", Near40({"4", "5"}, 58.001, Species40("2", "U2", "Gran")));
    OpenAll({one, two});
    EXPECT_EQ(form->aggrMachine.stem.size(), 5u);
    EXPECT_EQ(form->machine.spGrDef.size(), 2u);
    EXPECT_EQ(StemTotal, 5);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Aggregate40, LaterFileWithWindows1252BytesReadsAsTheOthersAndIsNotedOnce)
{
    const QString one = Write("one.hpr", Near40({"1", "2"}, 58.0, Object40()));
    // Byte F6 is ö in Windows-1252 but cannot stand before an r in UTF-8, so the file fails as
    // UTF-8. The hex escape ends by itself at the r, which is no hex digit.
    std::string text = Near40({"3", "4"}, 58.001, Species40("2", "U2", "Bj\xF6rk"));
    // The byte well past the start of the file.
    text.insert(text.find("?>") + 2, "<!--" + std::string(20000, ' ') + "-->");
    const QString two = Write("two.hpr", text);
    OpenAll({one, two});
    EXPECT_EQ(form->aggrMachine.stem.size(), 4u);
    QStringList names;
    for (const TSpGrDef& d : form->machine.spGrDef)
        names << d.spGrName;
    EXPECT_TRUE(names.contains(QString::fromUtf8("Björk"))) << names.join(u',').toStdString();
    // Exactly one log line may mention the encoding, and it has to name the second file, as the
    // first one is plain ASCII here.
    const QStringList notes = form->Memo6->lines().filter(QStringLiteral("Windows-1252"));
    ASSERT_EQ(notes.size(), 1) << form->Memo6->lines().join(u'|').toStdString();
    EXPECT_TRUE(notes[0].contains(QStringLiteral("two.hpr"))) << notes[0].toStdString();
}

TEST_F(Aggregate40, StemsReadBeforeAreSkippedButCounted)
{
    const QString older = DataFile("HPR_V0300_SampleB_020125_20210211.hpr");
    // With default options the copy keeps its keys, so no stem is new. The total still grows from
    // 31 to 62 and the file keeps its mask bit: a file of nothing but known stems is accepted,
    // unlike one without stems.
    OpenAll({older, Rewritten("same40.hpr", {})});
    EXPECT_EQ(form->aggrMachine.stem.size(), 29u);
    EXPECT_EQ(form->aggrMachine.felledStem.size(), 2u);
    EXPECT_EQ(StemTotal, 62);
    EXPECT_EQ(LoadedFilesMask, 2);
}

TEST_F(Aggregate40, WideKeysOfA40FileThatMeetOlderKeysAreReported)
{
    TRewriteOptions options = NewStemKeys();
    // Adding 2 to the power 32 leaves the low 32 bits as they were, so each shifted definition key
    // meets the older key with the same low half. The stem keys are shifted too, or the stems
    // would be skipped as already read.
    options.definitionKeyOffset = std::uint64_t{1} << 32;
    OpenAll({DataFile("HPR_V0300_SampleB_020125_20210211.hpr"), Rewritten("wide40.hpr", options)});
    const QStringList lines = form->Memo6->lines();
    // The first capture is the wide key, the second the kind of definition and the third the older
    // key it is read as. The anchors make sure the whole log line is matched.
    const QRegularExpression report(QString::fromUtf8("^Nyckeln (\\d+) \\((trädslag|produkt)\\) har samma låga 32 bitar "
                                                      "som nyckeln (\\d+) och läses som den\\.$"));
    int reported = 0;
    for (const QString& line : lines)
        if (const auto m = report.match(line); m.hasMatch()) {
            ++reported;
            EXPECT_EQ(m.captured(1).toULongLong(), m.captured(3).toULongLong() + (1ull << 32));
        }
    // Species groups and products are counted together. One report for each colliding definition
    // is expected, not one for each stem that uses it.
    EXPECT_EQ(reported, 4 + 20);
    // All stems are kept in spite of the collisions, because their wide keys translate through the
    // same low bits.
    EXPECT_EQ(form->aggrMachine.stem.size(), 58u);
}

// ---- files turned away ------------------------------------------------------------------------

TEST_F(Aggregate40, FilesWithoutStemsOrTooFarAwayAreTurnedAway)
{
    // Expected outcome of a late file that is refused. An empty message stands for no box at all,
    // and an empty memo9 also means that the main log gains no line.
    struct Case {
        const char* name;
        bool swedish;
        std::string file;
        QString errorStr, message, memo9; // message: pattern of the one box
    };
    // The two refusals are told in different ways: a file without stems only has its name added to
    // errorStr, while one too far away gives a box, a log line and a line in Memo9. One degree of
    // latitude is about 111 km. The Memo9 line is Swedish in both languages.
    const Case cases[] = {
        {"no stems", true, Hpr40(Species40("9", "U9", "Ek") + Object40()), "late.hpr, ", "", ""},
        {"too far, Swedish", true, Near40({"10", "11"}, 59.0), "",
         QString::fromUtf8("^För stort avstånd mellan stammar i filer som ska slås samman\\. Jämförd med stammarna som "
                           "redan lästs in \\(den första filen, first\\.hpr\\) läses denna fil inte in:\r\n"
                           "late\\.hpr \\(2 stammar, avstånd (\\d+) m\\)$"),
         QString::fromUtf8("^late\\.hpr\\(2 stammar, avstånd:\\d+ m\\)$")},
        {"too far, English", false, Near40({"10", "11"}, 59.0), "",
         "^Too large distance between stems to merge files\\. Compared with the stems already read \\(the first "
         "file, first\\.hpr\\) this file is not parsed:\r\nlate\\.hpr \\(2 stems, distance (\\d+) m\\)$",
         QString::fromUtf8("^late\\.hpr\\(2 stammar, avstånd:\\d+ m\\)$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLanguage(c.swedish);
        // The recorded boxes outlive a round of the loop, so the count of one below would fail in
        // the later case without this.
        messages.clear();
        const QString first = Write("first.hpr", Near40({"1", "2", "3"}, 58.0));
        const QString late = Write("late.hpr", c.file);
        Begin({first, late});
        Feed(0);
        // Taken after the first file, so that it holds that file's heading and notes but nothing
        // of the late one.
        const QStringList memo6 = form->Memo6->lines();
        const size_t species = form->machine.spGrDef.size();
        Feed(1);
        EXPECT_EQ(errorStr, c.errorStr);
        EXPECT_EQ(CurrentFileText, "first.hpr");
        EXPECT_EQ(LoadedFilesMask, 0);
        // The three stems of the first file. Those of a file turned away for its distance were
        // found but must not stay in the total.
        EXPECT_EQ(StemTotal, 3);
        // The file's own lines are gone; a file too far is named in one line.
        const QStringList log = form->Memo6->lines();
        ASSERT_EQ(log.size(), memo6.size() + (c.memo9.isEmpty() ? 0 : 1));
        EXPECT_EQ(log.mid(0, memo6.size()), memo6);
        if (!c.memo9.isEmpty())
            EXPECT_TRUE(log.back().contains(c.swedish ? QStringLiteral("first.hpr: late.hpr (2 stammar, avstånd ")
                                                      : QStringLiteral("first.hpr: late.hpr (2 stems, distance ")))
                << log.back().toStdString();
        EXPECT_EQ(form->aggrMachine.stem.size(), 3u);
        EXPECT_EQ(form->machine.spGrDef.size(), species);
        // Key 9 comes from the file without stems. Its definitions must not remain in the window
        // even though nothing else in the file was of use.
        EXPECT_FALSE(form->spGrIndexDict.contains(9));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
        } else {
            // Fatal, because the next lines index the first message and would read past an empty
            // list.
            ASSERT_EQ(messages.texts().size(), 1);
            const auto box = QRegularExpression(c.message).match(messages.texts()[0]);
            EXPECT_TRUE(box.hasMatch()) << messages.texts()[0].toStdString();
            // The distance the log line tells.
            EXPECT_TRUE(log.back().endsWith(QStringLiteral(" ") + box.captured(1) + QStringLiteral(" m)")))
                << log.back().toStdString();
        }
        if (c.memo9.isEmpty()) {
            EXPECT_EQ(form->Memo9->lineCount(), 0);
        } else {
            ASSERT_EQ(form->Memo9->lineCount(), 1);
            EXPECT_TRUE(QRegularExpression(c.memo9).match(form->Memo9->line(0)).hasMatch())
                << form->Memo9->line(0).toStdString();
        }
    }
}

TEST_F(Aggregate40, FileAtIndex32KeepsTheMaskAlone)
{
    // 33 paths are needed to reach index 32. Those from 1 to 31 merely fill the list and are not
    // fed.
    QStringList paths{Write("first.hpr", Near40({"1"}, 58.0))};
    for (int i = 1; i <= 32; ++i)
        paths << paths.front();
    paths[32] = Write("empty.hpr", Hpr40(Object40()));
    Begin(paths);
    Feed(0);
    // An arbitrary bit that no Feed in this test sets. Feed leaves the mask alone at index 32, so
    // the undoing must do so as well; clearing a bit by a shift of 32 could hit one that belongs
    // to another file.
    LoadedFilesMask = 0x40;
    // Stands in for a second accepted file, together with the two log lines below. The undoing
    // then has to drop the last name only and not everything after the first.
    CurrentFileText += ", \r\nsomething";
    form->Memo6->addLine(QString());
    form->Memo6->addLine("something:");
    Feed(32);
    EXPECT_EQ(LoadedFilesMask, 0x40);
    EXPECT_EQ(CurrentFileText, "first.hpr, \r\nsomething");
}

TEST_F(Aggregate40, DocumentWithoutMachineIsAnErrorWithTheBookkeepingUndone)
{
    const QString first = Write("first.hpr", Near40({"1"}, 58.0));
    const QString bare = Write("bare.hpr", "<?xml version=\"1.0\"?>\n<HarvestedProduction xmlns=\"urn:silvanor:"
                                           "stanford2010\" version=\"4.0\"/>\n");
    Begin({first, bare});
    Feed(0);
    const QStringList memo6 = form->Memo6->lines();
    // The exception reaches the caller, but the name, the mask bit and the heading that Feed had
    // added are already taken back by then.
    EXPECT_THROW(Feed(1), ERunError);
    EXPECT_EQ(CurrentFileText, "first.hpr");
    EXPECT_EQ(LoadedFilesMask, 0);
    EXPECT_EQ(form->Memo6->lines(), memo6);
}

TEST_F(Aggregate40, FailingFileIsRolledBackCompletely)
{
    const QString first = Write("first.hpr", Near40({"1", "2"}, 58.0));
    TProduct40 p;
    p.speciesKey = "9";
    // The failure comes late on purpose. New species group 9, products 7 and 30 and a sound stem
    // 20 stand ahead of stem 21, whose DBH is no number, so there is something of every kind to
    // roll back.
    const std::string bad = Hpr40(Species40("9", "U9", "Ek") + Product40(p) + Unclassified40("30") +
                                  Processed40("20", SimpleLog40(1), "", Base40("58.0003", "15.0")) +
                                  Stem40("21", "SingleTreeProcessing", Base40("58.0004", "15.0"), "",
                                         "<DBH>x</DBH>" + SimpleLog40(1), "9"));
    const QString late = Write("bad.hpr", bad);
    Begin({first, late});
    Feed(0);
    // Full copies of both machines, since the reader changes them in place before it fails.
    const TMachine machine = form->machine;
    const TMachine aggr = form->aggrMachine;
    const QStringList memo6 = form->Memo6->lines();
    // New definitions also add entries to the lists of the window. Counting these shows leftovers
    // that the machine data alone would not reveal.
    const int species = form->ComboTrsl1->count(), checks = form->clbTrsl->count(), prod = form->ComboProd->count();
    const auto keys = form->stemKeyDict;
    EXPECT_THROW(Feed(1), ERunError);

    EXPECT_EQ(form->machine.spGrDef.size(), machine.spGrDef.size());
    EXPECT_EQ(form->machine.prodDef.size(), machine.prodDef.size());
    EXPECT_EQ(form->aggrMachine.stem.size(), aggr.stem.size());
    EXPECT_EQ(form->aggrMachine.stemNumArr, aggr.stemNumArr);
    EXPECT_EQ(form->aggrMachine.maxX, aggr.maxX);
    EXPECT_FALSE(form->spGrIndexDict.contains(9));
    EXPECT_FALSE(form->prodIndexDict.contains(7));
    EXPECT_FALSE(form->prodIndexDict.contains(30));
    // Stem 20 had been read when the file failed. If its key stayed among the known ones, the
    // window would claim a stem it does not hold.
    EXPECT_EQ(form->stemKeyDict, keys);
    EXPECT_EQ(form->ComboTrsl1->count(), species);
    EXPECT_EQ(form->clbTrsl->count(), checks);
    EXPECT_EQ(form->ComboProd->count(), prod);
    EXPECT_EQ(form->Memo6->lines(), memo6);
    EXPECT_EQ(StemTotal, 2);
    EXPECT_EQ(LoadedFilesMask, 0);
    EXPECT_EQ(CurrentFileText, "first.hpr");
    // The same key read again later is then no collision.
    EXPECT_TRUE(reading::TDefinitionKeys::Of(*form).species.contains(1));
    // The full 64-bit keys are kept apart from spGrIndexDict and need their own rollback.
    EXPECT_FALSE(reading::TDefinitionKeys::Of(*form).species.contains(9));
}

// ---- the module check and the documents read ----------------------------------------------

std::string Older(bool processed, const std::string& stems)
{
    return HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(processed) + stems);
}

std::string Processed40Object()
{
    // The settings sit in an extension of the object definition, and their presence is what makes
    // a 4.0 file count as processed.
    return Object40("<Extension><Xylocalc><XylocalcSettings><ResultRequest><StemBiomass><N/><Trees>Harvested</Trees>"
                    "<C/><Q>Fresh weight</Q></StemBiomass></ResultRequest></XylocalcSettings></Xylocalc></Extension>");
}

TEST_F(Aggregate40, ModuleCheckNamesTheFileThatDiffersFromTheFirst)
{
    struct Case {
        bool firstProcessed, laterProcessed;
        QString named; // empty: no message
    };
    // Only a mixed pair gives a message, and it names the unprocessed file whichever place that
    // has. Two unprocessed files agree with each other and pass in silence.
    const Case cases[] = {
        {true, false, "later.hpr"}, {false, true, "first.hpr"}, {true, true, ""}, {false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first processed " << c.firstProcessed << ", later " << c.laterProcessed);
        messages.clear();
        const QString first = Write("first.hpr", Older(c.firstProcessed, ProcessedStem(1, 1, 58.0, 15.0)));
        const QString later =
            Write("later.hpr", Hpr40(Species40("1", "U1", "Tall") + (c.laterProcessed ? Processed40Object() : Object40()) +
                                     Processed40("2", SimpleLog40(1), "", Base40("58.0001", "15.0"))));
        OpenAll({first, later});
        EXPECT_EQ(form->aggrMachine.stem.size(), 2u);
        // One processed file is enough to set this, also when it is the later one, because a
        // window without settings takes them from the next file that has them.
        EXPECT_EQ(form->machine.Xylocalc, c.firstProcessed || c.laterProcessed);
        if (c.named.isEmpty()) {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        } else {
            const QString text = QString::fromUtf8("Filen ") + c.named +
                                 QString::fromUtf8(" är inte bearbetad med beräkningsmodulen.\r\nRedovisningen blir "
                                                   "felaktig om inte samtliga filer är bearbetade.");
            // The box holds both sentences in one text parted by a line break, while the log has
            // them as two separate lines at its end.
            EXPECT_EQ(messages.texts(), QStringList{text});
            const QStringList lines = form->Memo6->lines();
            EXPECT_EQ(lines.mid(lines.size() - 2),
                      (QStringList{QString::fromUtf8("Filen ") + c.named + QString::fromUtf8(" är inte bearbetad med beräkningsmodulen."),
                                   QString::fromUtf8("Redovisningen blir felaktig om inte samtliga filer är bearbetade.")}));
        }
    }
}

// Names that hold ", ": a file without stems between two accepted ones goes
// whole, the module check names the first file whole, and the file
// information lists each accepted file once.
TEST_F(Aggregate40, NamesWithCommasStayWhole)
{
    // The names contain the same comma and space that part the names in CurrentFileText. Code that
    // split the text at ", " would take "c" and "001.hpr" for two files.
    const QString first = Write("c, 001.hpr", Older(false, ProcessedStem(1, 1, 58.0, 15.0)));
    const QString empty = Write("c, 002.hpr", Hpr40(Species40("1", "U1", "Tall") + Object40()));
    const QString third =
        Write("c, 003.hpr", Hpr40(Species40("1", "U1", "Tall") + Processed40Object() +
                                  Processed40("2", SimpleLog40(1), "", Base40("58.0001", "15.0"))));
    messages.clear();
    OpenAll({first, empty, third});
    EXPECT_EQ(errorStr, QStringLiteral("c, 002.hpr, "));
    // The full paths of the accepted files are kept as a list, which does not depend on parting
    // any text.
    EXPECT_EQ(form->aggrSourceFiles, (QStringList{first, third}));
    EXPECT_EQ(CurrentFileText, QStringLiteral("c, 001.hpr, \r\nc, 003.hpr"));
    // Index 1 was refused and its bit cleared, index 2 stays, and index 0 never has one.
    EXPECT_EQ(LoadedFilesMask, 1 << 2);
    const QString named = QString::fromUtf8("Filen c, 001.hpr är inte bearbetad med beräkningsmodulen.");
    EXPECT_EQ(messages.texts(),
              QStringList{named + QString::fromUtf8("\r\nRedovisningen blir felaktig om inte samtliga filer är bearbetade.")});
    EXPECT_EQ(form->Memo6->lines().filter(QStringLiteral("bearbetad med")), QStringList{named});
    form->ShowFileInfo();
    const QStringList memo1 = form->Memo1->lines();
    ASSERT_GE(memo1.size(), 4);
    // The name text breaks at its line ends, so the first name keeps the trailing comma and space
    // and the second stands on a line of its own, followed by an empty one.
    EXPECT_EQ(memo1.mid(1, 3), (QStringList{"Filnamn: c, 001.hpr, ", "c, 003.hpr", ""})) << memo1.join('|').toStdString();
}

TEST_F(Aggregate40, ChecksReadTheDocumentOfTheFileBeingMerged)
{
    // The older first file stays the current older document; the 4.0 file
    // lies far from it and carries the module's settings.
    const QString first = Write("first.hpr", Older(false, ProcessedStem(1, 1, 58.0, 15.0)));
    // Two degrees of latitude are about 222 km, so this file is turned away although it is
    // processed. The near file then has to be judged by its own document and not by this one or
    // the first.
    const QString far = Write("far.hpr", Near40({"2"}, 60.0, Processed40Object()));
    const QString near = Write("near.hpr", Hpr40(Species40("1", "U1", "Tall") + Processed40Object() +
                                                 Processed40("3", SimpleLog40(1), "", Base40("58.0002", "15.0"))));
    OpenAll({first, far, near});
    EXPECT_EQ(form->aggrMachine.stem.size(), 2u);
    ASSERT_EQ(form->Memo9->lineCount(), 1);
    EXPECT_TRUE(form->Memo9->line(0).startsWith("far.hpr(1 stammar"));
    // The module's settings of the 4.0 file were read from its document.
    EXPECT_TRUE(form->machine.Xylocalc);
    // Entries of this table are -1 in a window without settings, so 0 shows that a request was
    // really read.
    EXPECT_EQ(form->machine.bransleIndex[1], 0);
    // The window keeps the version of its first file, even after two files of schema 4.0.
    EXPECT_FLOAT_EQ(form->HprVersion, 3.0f);
}

} // namespace

// ---- continuation stems ---------------------------------------------------------------------

// The real 3.0 file in the 4.0 layout, split so that a tree's butt part ends
// the second part and its continuation starts the third: in all six orders
// the aggregate holds the file's own stems, volumes and joins.
TEST_F(Aggregate40, ATreeSplitOverTwoFilesIsJoinedInEveryOrder)
{
    const QString whole = Rewritten(QStringLiteral("whole.hpr"), {});
    Load(whole);
    auto own = Read40();
    Run_SimpleXylocalc(own->machine, own->machine.spGrDef, own->spGrIndexDict);
    const TJoinedFigures ownFigures = JoinedFigures(own->machine);
    ASSERT_FALSE(ownFigures.joined.empty());
    // The last joined tree is taken, so that enough stems lie before it to fill two parts. The key
    // is that of the butt part and the value lists its continuations.
    const auto& [buttKey, continued] = *ownFigures.joined.rbegin();

    TSampleStems sample(whole);
    const qsizetype butt = sample.ElementWithKey(buttKey);
    // The cut is at half this index, so anything above 2 leaves both the first and the second part
    // with stems.
    ASSERT_GT(butt, 2);
    ASSERT_EQ(sample.ElementWithKey(continued.front()), butt + 1);
    // With the butt part at index 10 the cut is 5: the first file gets stems 0 to 4, the second 5
    // to 10 and the third the rest from 11, which is the continuation.
    const qsizetype cut = butt / 2;
    const QString parts[3] = {
        Write(QStringLiteral("a.hpr"), sample.File(sample.stems.mid(0, cut)).toStdString()),
        Write(QStringLiteral("b.hpr"), sample.File(sample.stems.mid(cut, butt + 1 - cut)).toStdString()),
        Write(QStringLiteral("c.hpr"), sample.File(sample.stems.mid(butt + 1)).toStdString()),
    };
    // std::next_permutation visits all six orders only when it starts from the sorted one. It
    // returns false after the last, which ends the loop.
    std::vector<int> order{0, 1, 2};
    do {
        const std::string what = "order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        OpenAll({parts[order[0]], parts[order[1]], parts[order[2]]});
        // If one part were turned away, the figures would differ for a reason that has nothing to
        // do with joining.
        ASSERT_EQ(form->aggrSourceFiles.size(), 3) << what;
        form->Run_SimpleXylocalc_Child();
        EXPECT_TRUE(JoinedFigures(form->aggrMachine) == ownFigures) << what;
        // Releases the window before the next one is created. Left to Feed, the new window would
        // be built while the old one still existed.
        form.reset();
    } while (std::next_permutation(order.begin(), order.end()));
}

// The continuation's positions moved 18 km north in the 4.0 layout: the
// extent is the unmoved file's and the stand rule names the position.
TEST_F(Aggregate40, AFarContinuationIsLeftOutOfTheExtent)
{
    const QString whole = Rewritten(QStringLiteral("whole.hpr"), {});
    // Loads a file, reads it and runs the module, which is where the joins and the stand are
    // worked out. Both the unmoved and the moved file go through the same steps.
    auto completed = [&](const QString& path) {
        Load(path);
        auto f = Read40();
        Run_SimpleXylocalc(f->machine, f->machine.spGrDef, f->spGrIndexDict);
        return f;
    };
    auto own = completed(whole);
    const TJoinedFigures ownFigures = JoinedFigures(own->machine);
    ASSERT_FALSE(ownFigures.joined.empty());
    const auto& [buttKey, continued] = *ownFigures.joined.begin();

    TSampleStems sample(whole);
    QStringList body = sample.stems;
    bool found = false;
    for (QString& s : body)
        if (s.contains(QStringLiteral("<StemKey>%1</StemKey>").arg(continued.front()))) {
            // The shift in metres is turned into degrees at the stem's own latitude. Only the
            // first of the two values is used, so the longitude stays put.
            s = TSampleStems::Moved(s, TSampleStems::Degrees(18000, 0, TSampleStems::Latitude(s)).first, 0);
            found = true;
        }
    // Without a moved stem the file would be compared with itself and the extent checks would pass
    // for nothing.
    ASSERT_TRUE(found);
    auto moved = completed(Write(QStringLiteral("moved.hpr"), sample.File(body).toStdString()));
    // The join goes by the stems themselves and not by their distance, so the volumes and joins
    // are the same after the move.
    EXPECT_TRUE(JoinedFigures(moved->machine) == ownFigures);
    for (auto [a, b] : {std::pair{moved->machine.minX, own->machine.minX}, std::pair{moved->machine.maxX, own->machine.maxX},
                        std::pair{moved->machine.minY, own->machine.minY}, std::pair{moved->machine.maxY, own->machine.maxY},
                        std::pair{moved->machine.minRT90X, own->machine.minRT90X}})
        EXPECT_EQ(a, b);
    const std::vector<TFarPosition> far = FindStand(moved->machine), ownFar = FindStand(own->machine);
    EXPECT_TRUE(ownFar.empty());
    ASSERT_EQ(far.size(), 1u);
    EXPECT_TRUE(far[0].continuation);
    EXPECT_EQ(far[0].stemKey, continued.front());
    EXPECT_EQ(far[0].continues, buttKey);
    // The stem was moved 18000 m. The bound is 1000 m lower, as the distance need not be counted
    // from the stem's old place.
    EXPECT_GT(far[0].distance, 17000);
    EXPECT_EQ(moved->machine.stand.minX, own->machine.stand.minX);
    EXPECT_EQ(moved->machine.stand.maxX, own->machine.stand.maxX);
    EXPECT_EQ(moved->machine.stand.minY, own->machine.stand.minY);
    EXPECT_EQ(moved->machine.stand.maxY, own->machine.stand.maxY);
}
