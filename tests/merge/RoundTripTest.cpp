// A real harvester file split into two files of one object, aggregated, a
// selection with a joined stem saved, and the saved file opened again.
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"
#include "merge/SaveExtractedHpr.h"

#include "widgets/Controls.h"

#include <QPushButton>

#include <set>

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

// Takes a real harvester file through the whole chain: split in two, aggregated, partly selected,
// confirmed, saved and opened again. Split cuts the text into head, stems and tail, from which two
// complete files of the same object are put together. The selection is made to include a joined
// stem, because one stem in memory then stands for several elements in the file. SumsOf condenses
// a machine into counts and totals, taken once after the confirmation and once after reopening,
// and the two have to agree.
struct TSums {
    std::size_t stems = 0, felled = 0, logs = 0;
    double m3sob = 0, m3sub = 0;
};

// Logs and the two totals come from the stems in stem only; felled stems are just counted.
TSums SumsOf(const TMachine& m)
{
    TSums t;
    t.stems = m.stem.size();
    t.felled = m.felledStem.size();
    for (const TStem& s : m.stem) {
        t.logs += s.log.size();
        for (const TLog& l : s.log) {
            t.m3sob += l.m3sob;
            t.m3sub += l.m3sub;
        }
    }
    return t;
}

// The file's head (through the last element before the first stem), its
// stems, and its tail.
struct TSplit {
    QByteArray head, tail;
    std::vector<QByteArray> stems;
};

// Works on the raw bytes, so the stems keep their exact text. It needs at least one stem, written
// as a plain <Stem> tag without prefix or attributes.
TSplit Split(const QByteArray& src)
{
    TSplit s;
    const qsizetype first = src.indexOf("<Stem>");
    // 7 is the length of the closing tag, so the position lies just behind it.
    const qsizetype lastEnd = src.lastIndexOf("</Stem>") + 7;
    s.head = src.left(first);
    s.tail = src.mid(lastEnd);
    // Each round searches from the end of the previous stem. Text between two stems is dropped,
    // which is why the caller adds a line break after each one.
    for (qsizetype pos = first; (pos = src.indexOf("<Stem>", pos)) >= 0 && pos < lastEnd;) {
        const qsizetype end = src.indexOf("</Stem>", pos) + 7;
        s.stems.push_back(src.mid(pos, end - pos));
        pos = end;
    }
    return s;
}

class RoundTrip : public ChildFixture {
protected:
    std::unique_ptr<TChildForm> OpenAll(const QStringList& paths)
    {
        auto form = OpenAggregate(paths);
        form->Run_SimpleXylocalc_Child();
        return form;
    }
};

} // namespace

TEST_F(RoundTrip, RealFileSplitInTwoSavedAndReopened)
{
    const QByteArray src = ReadAll(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    const TSplit parts = Split(src);
    ASSERT_GT(parts.stems.size(), 10u);
    // With an odd number the second file gets the extra stem: 31 stems are divided into 15 and 16.
    const std::size_t half = parts.stems.size() / 2;
    // Both files start with the same head and therefore carry the same object and definitions,
    // which the merge needs to accept the second one.
    QByteArray one = parts.head, two = parts.head;
    for (std::size_t k = 0; k < parts.stems.size(); ++k)
        (k < half ? one : two) += parts.stems[k] + "\n";
    one += parts.tail;
    two += parts.tail;
    const QString a = WriteFile(dir.filePath("part1.hpr"), one);
    const QString b = WriteFile(dir.filePath("part2.hpr"), two);

    auto form = OpenAll({a, b});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->aggrSourceFiles, (QStringList{a, b}));
    const TMachine& aggr = form->aggrMachine;
    // The selection: a run of the felling order that holds a joined stem.
    std::size_t joined = aggr.stemNumArr.size();
    for (std::size_t p = 0; p < aggr.stemNumArr.size(); ++p) {
        // An entry may refer to a felled stem, so this is tested before the value is used as an
        // index into stem.
        const int e = aggr.stemNumArr[p];
        if (!IsFelledEntry(e) && !aggr.stem[static_cast<size_t>(e)].joinedKeys.empty()) {
            joined = p;
            break;
        }
    }
    ASSERT_LT(joined, aggr.stemNumArr.size()) << "no joined stem in the aggregate";
    form->PrepAggrSplit();
    TDelimitSelection& sel = form->delimitSelection;
    ASSERT_TRUE(sel.matches(aggr));
    // Starts up to three places before the joined stem, but not below 0, and takes two thirds of
    // the order. With the joined stem at 10 of 30 entries, this selects 7 up to but not including
    // 27.
    const std::size_t from = joined >= 3 ? joined - 3 : 0;
    const std::size_t to = std::min(aggr.stemNumArr.size(), from + aggr.stemNumArr.size() * 2 / 3);
    for (std::size_t p = 0; p < sel.selected.size(); ++p)
        sel.selected[p] = p >= from && p < to;
    form->ShowDelimitSelection();
    // The confirmation copies the selection into machine.
    form->btnBekrAvgrClick();
    const TMachine& m = form->machine;
    // Holds plain numbers, so it remains usable after the form is destroyed further down; the
    // reference m does not.
    const TSums confirmed = SumsOf(m);
    ASSERT_GT(confirmed.stems, 0u);

    const QString out = dir.filePath("saved.hpr");
    // The answer has to be queued before the click, which asks for the file name while it runs.
    messages.saveFileAnswers.push_back(out);
    form->btnSaveExtractedHpr->click();
    ASSERT_TRUE(QFile::exists(out)) << messages.lastText().toStdString();
    EXPECT_TRUE(XmllintErrors(out).isEmpty()) << XmllintErrors(out).toStdString();

    // Every key the stems and logs name has its definition.
    pugi::xml_document d;
    ASSERT_TRUE(d.load_file(out.toStdString().c_str()));
    const pugi::xml_node machine = d.document_element().child("Machine");
    std::set<std::string> species, products, objects;
    for (pugi::xml_node n : machine.children("SpeciesGroupDefinition"))
        species.insert(n.child("SpeciesGroupKey").text().get());
    for (pugi::xml_node n : machine.children("ProductDefinition"))
        products.insert(n.child("ProductKey").text().get());
    for (pugi::xml_node n : machine.children("ObjectDefinition"))
        objects.insert(n.child("ObjectKey").text().get());
    int stemElements = 0;
    for (pugi::xml_node s : machine.children("Stem")) {
        ++stemElements;
        // A stem without the key reads as an empty string, which is normally in no set, so a
        // missing reference fails too.
        EXPECT_TRUE(species.count(s.child("SpeciesGroupKey").text().get())) << s.child("StemKey").text().get();
        EXPECT_TRUE(objects.count(s.child("ObjectKey").text().get())) << s.child("StemKey").text().get();
        for (pugi::xml_node body : s.children())
            for (pugi::xml_node log : body.children("Log"))
                EXPECT_TRUE(products.count(log.child("ProductKey").text().get())) << s.child("StemKey").text().get();
    }
    // The upper parts of joined stems are written with them.
    std::size_t joinedParts = 0;
    for (const TStem& s : m.stem)
        joinedParts += s.joinedKeys.size();
    EXPECT_GE(joinedParts, 1u);
    // A joined stem is one entry in memory but is written as separate elements. One with a single
    // joined key accounts for two of them.
    EXPECT_EQ(static_cast<std::size_t>(stemElements), confirmed.stems + confirmed.felled + joinedParts);

    // Opened again alone, the file gives the confirmed selection.
    form.reset();
    auto again = Open(out);
    ASSERT_TRUE(again->creationError.isEmpty()) << again->creationError.toStdString();
    const TSums reopened = SumsOf(again->machine);
    EXPECT_EQ(reopened.stems, confirmed.stems);
    EXPECT_EQ(reopened.felled, confirmed.felled);
    EXPECT_EQ(reopened.logs, confirmed.logs);
    // The totals are sums of floating-point values, so they are compared with a small tolerance,
    // while the counts must match exactly.
    EXPECT_NEAR(reopened.m3sob, confirmed.m3sob, 1e-9);
    EXPECT_NEAR(reopened.m3sub, confirmed.m3sub, 1e-9);
}
