// A later source whose elements are all prefixed, into the template's
// namespace or into another: its stems end in the template's namespace, and
// what the merge and the save of the selection report is what the file
// reopens with, in the program, in ElementTree bound to the namespace URI
// and in xmllint.
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"
#include "merge/MergeHpr.h"
#include "merge/SaveExtractedHpr.h"

#include "hprmodel/XmlDocument.h"

#include "widgets/Controls.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

const QString kConstant = QString::fromLatin1(merge::kStanForDNamespace);

QByteArray RealFile()
{
    return ReadAll(QStringLiteral(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr"));
}

// Every element named with the prefix x, bound to uri in place of the
// default namespace.
QByteArray Prefixed(const QByteArray& text, const QString& uri)
{
    QString t = QString::fromUtf8(text);
    t.replace(QRegularExpression(QStringLiteral("<(/?)([A-Za-z_][A-Za-z0-9_.-]*)(?=[\\s/>])")), QStringLiteral("<\\1x:\\2"));
    t.replace(QStringLiteral("xmlns=\"") + kConstant + u'"', QStringLiteral("xmlns:x=\"") + uri + u'"');
    return t.toUtf8();
}

QString XmllintStems(const QString& path, const QString& uri)
{
    return XmllintXPath(path, QStringLiteral("count(/*[namespace-uri()='%1']/*[local-name()='Machine' and "
                                             "namespace-uri()='%1']/*[local-name()='Stem' and namespace-uri()='%1'])")
                                  .arg(uri));
}

class PrefixedSources : public ChildFixture {
protected:
    QString Out() const { return dir.filePath(QStringLiteral("merged.hpr")); }
    // The real file's halves, the second prefixed into uri.
    QStringList Halves(const QString& uri)
    {
        const QByteArray text = RealFile();
        return {WriteFile(dir.filePath(QStringLiteral("first.hpr")), StemsOnly(text, 0, 16)),
                WriteFile(dir.filePath(QStringLiteral("second.hpr")), Prefixed(StemsOnly(text, 16, 1000), uri))};
    }
    // Stem elements of the file's machines, whatever their namespace.
    static int StemElements(const QString& path)
    {
        pugi::xml_document d;
        d.load_file(path.toStdString().c_str());
        int n = 0;
        for (pugi::xml_node m : d.document_element().children())
            for (pugi::xml_node s : m.children())
                n += std::string_view(xml::ns::LocalOf(s.name())) == "Stem" ? 1 : 0;
        return n;
    }
    // The stems the program reads from the file, as an aggregate reads
    // them (split stems not joined).
    int Reopened(const QString& path)
    {
        const auto form = OpenAggregate({path});
        return static_cast<int>(form->aggrMachine.stem.size() + form->aggrMachine.felledStem.size());
    }
};

const QString kCases[] = {kConstant, QStringLiteral("urn:example:other")};

} // namespace

TEST_F(PrefixedSources, EveryReaderFindsEveryStemOfTheMerge)
{
    const QString whole = WriteFile(dir.filePath(QStringLiteral("whole.hpr")), RealFile());
    const std::vector<std::uint64_t> keys = StemKeysIn(whole, kConstant.toStdString());
    ASSERT_EQ(keys.size(), 31u);
    for (const QString& uri : kCases) {
        SCOPED_TRACE(uri.toStdString());
        const QStringList halves = Halves(uri);
        ASSERT_TRUE(ReadAll(halves[1]).contains("<x:Stem>"));
        ASSERT_EQ(Reopened(halves[1]), 15);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "prefixed file first" : "prefixed file later");
            // The template's namespace is the first file's.
            const QString ns = reversed ? uri : kConstant;
            const merge::TMergeResult r =
                merge::MergeHprFiles(reversed ? QStringList{halves[1], halves[0]} : halves, Out());
            EXPECT_EQ(r.stems, 31);
            EXPECT_TRUE(XmllintErrors(Out()).isEmpty()) << XmllintErrors(Out()).toStdString();
            EXPECT_EQ(ElementTreeStems(Out(), ns), 31);
            const QString lint = XmllintStems(Out(), ns);
            if (!lint.isEmpty()) {
                EXPECT_EQ(lint, QStringLiteral("31"));
            }
            EXPECT_EQ(Reopened(Out()), 31);
            std::vector<std::uint64_t> found = StemKeysIn(Out(), ns.toStdString());
            std::sort(found.begin(), found.end());
            std::vector<std::uint64_t> sorted = keys;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(found, sorted);
        }
    }
}

TEST_F(PrefixedSources, TheSavedSelectionSaysWhatItReopensWith)
{
    for (const QString& uri : kCases) {
        SCOPED_TRACE(uri.toStdString());
        auto form = OpenAggregate(Halves(uri));
        form->PrepAggrSplit();
        const int read = static_cast<int>(form->aggrMachine.stem.size() + form->aggrMachine.felledStem.size());
        ASSERT_EQ(read, 31);
        // The first points left out.
        TDelimitSelection& sel = form->delimitSelection;
        ASSERT_TRUE(sel.matches(form->aggrMachine));
        for (int i = 0; i < sel.size(); ++i)
            sel.selected[static_cast<size_t>(i)] = i >= 3;
        form->ShowDelimitSelection();
        form->Memo8->clear();
        messages.saveFileAnswers.push_back(Out());
        form->btnSaveExtractedHpr->click();
        const QString said = form->Memo8->lines().join(u' ');
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("till (\\d+) upparbetade stammar och (\\d+) fällda")).match(said);
        ASSERT_TRUE(m.hasMatch()) << said.toStdString();
        const int saidStems = m.captured(1).toInt() + m.captured(2).toInt();
        EXPECT_EQ(Reopened(Out()), saidStems);
        EXPECT_EQ(saidStems, 28);
        EXPECT_EQ(StemElements(Out()), 28);
        EXPECT_EQ(ElementTreeStems(Out(), kConstant), 28);
        const QString lint = XmllintStems(Out(), kConstant);
        if (!lint.isEmpty()) {
            EXPECT_EQ(lint, QStringLiteral("28"));
        }
    }
}
