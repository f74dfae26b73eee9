// A source with one stem whose extension nests tens of thousands of
// elements (prefixed into the harvested-production namespace, unprefixed,
// or in another namespace): the merged file and the saved selection stay
// linear in their sources, and readers that did not write them find every
// stem and the nested content whole.
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"
#include "merge/MergeHpr.h"
#include "merge/SaveExtractedHpr.h"

#include "widgets/Controls.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

const QString kNs = QString::fromLatin1(merge::kStanForDNamespace);
const QString kOther = QStringLiteral("urn:example:other");
constexpr int kLevels = 30000;

enum class Nesting { HprPrefixed, Unprefixed, OtherNamespace };

struct TCase {
    Nesting nesting;
    const char* name;
};
const TCase kCases[] = {{Nesting::HprPrefixed, "prefixed into the hpr namespace"},
                        {Nesting::Unprefixed, "unprefixed"},
                        {Nesting::OtherNamespace, "in another namespace"}};

// The namespace the nested elements are in.
QString NestedUri(Nesting n)
{
    return n == Nesting::OtherNamespace ? kOther : kNs;
}

QByteArray RealFile()
{
    return ReadAll(QStringLiteral(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr"));
}

// The text with an Extension in its first stem holding `levels` elements N
// inside each other, the innermost with the text "core". The prefix h is
// declared on the root, the prefix o on the outermost N.
QByteArray WithNesting(QByteArray text, Nesting n, int levels)
{
    const QByteArray open = n == Nesting::HprPrefixed ? "<h:N>" : n == Nesting::Unprefixed ? "<N>" : "<o:N>";
    const QByteArray close = n == Nesting::HprPrefixed ? "</h:N>" : n == Nesting::Unprefixed ? "</N>" : "</o:N>";
    QByteArray nested = "<Extension>";
    nested.reserve(levels * (open.size() + close.size()) + 64);
    if (n == Nesting::OtherNamespace)
        nested += "<o:N xmlns:o=\"" + kOther.toUtf8() + "\">";
    for (int i = n == Nesting::OtherNamespace ? 1 : 0; i < levels; ++i)
        nested += open;
    nested += "core";
    for (int i = 0; i < levels; ++i)
        nested += close;
    nested += "</Extension>";
    text.insert(text.indexOf("</Stem>"), nested);
    if (n == Nesting::HprPrefixed)
        text.replace("xmlns=\"" + kNs.toUtf8() + '"', "xmlns=\"" + kNs.toUtf8() + "\" xmlns:h=\"" + kNs.toUtf8() + '"');
    return text;
}

// The first StemKey of a text.
std::uint64_t FirstKey(const QByteArray& text)
{
    const qsizetype at = text.indexOf("<StemKey>") + 9;
    return text.mid(at, text.indexOf('<', at) - at).toULongLong();
}

// What ElementTree bound to the template's namespace finds: the number of
// stems, and below the extension of the stem `key` the depth of the chain of
// single N elements in `nestedUri` and the innermost text. Empty without
// python3.
QString ElementTreeView(const QString& path, std::uint64_t key, const QString& nestedUri)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QString();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                                    "path, u, key, o = sys.argv[1:5]; ns = {'h': u}\n"
                                    "r = ET.parse(path).getroot()\n"
                                    "assert r.tag == '{%s}HarvestedProduction' % u, r.tag\n"
                                    "stems = r.findall('h:Machine/h:Stem', ns)\n"
                                    "deep = [s for s in stems if s.findtext('h:StemKey', None, ns) == key]\n"
                                    "depth, text = 0, None\n"
                                    "if len(deep) == 1:\n"
                                    "    e = deep[0].find('h:Extension', ns)\n"
                                    "    while e is not None and len(e) == 1 and e[0].tag == '{%s}N' % o:\n"
                                    "        e = e[0]; depth += 1\n"
                                    "    text = e.text if e is not None and len(e) == 0 else None\n"
                                    "print(len(stems), len(deep), depth, text)\n"),
                     path, kNs, QString::number(key), nestedUri});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

// xmllint with its depth limit lifted: its messages (empty: clean), then
// the stems in the template's namespace and the N elements in theirs.
struct TXmllint {
    QString errors, stems, nested;
};
TXmllint Xmllint(const QString& path, const QString& nestedUri)
{
    TXmllint out;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty())
        return out;
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, QStringList{QStringLiteral("--huge"), QStringLiteral("--nonet")} + args + QStringList{path});
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAll()).trimmed();
    };
    out.errors = run({QStringLiteral("--noout")});
    out.stems = run({QStringLiteral("--xpath"),
                     QStringLiteral("count(/*[namespace-uri()='%1']/*[local-name()='Machine' and namespace-uri()='%1']"
                                    "/*[local-name()='Stem' and namespace-uri()='%1'])")
                         .arg(kNs)});
    out.nested =
        run({QStringLiteral("--xpath"), QStringLiteral("count(//*[local-name()='N' and namespace-uri()='%1'])").arg(nestedUri)});
    return out;
}

class DeepNesting : public ChildFixture {
protected:
    QString Out() const { return dir.filePath(QStringLiteral("merged.hpr")); }

    // The real file's halves, the second with the nesting in its first stem.
    QStringList Halves(Nesting n, int levels = kLevels)
    {
        const QByteArray text = RealFile();
        const QByteArray second = WithNesting(StemsOnly(text, 16, 1000), n, levels);
        deepKey = FirstKey(second);
        return {WriteFile(dir.filePath(QStringLiteral("first.hpr")), StemsOnly(text, 0, 16)),
                WriteFile(dir.filePath(QStringLiteral("second.hpr")), second)};
    }

    static qint64 Bytes(const QStringList& files)
    {
        qint64 n = 0;
        for (const QString& f : files)
            n += QFileInfo(f).size();
        return n;
    }

    // The file read back by the program, ElementTree and xmllint: `stems`
    // stems, and the nesting whole when `nested`, else none of it.
    void ExpectReadBack(const QString& path, const TCase& c, int stems, bool nested)
    {
        const QString uri = NestedUri(c.nesting);
        const QString et = ElementTreeView(path, deepKey, uri);
        if (!et.isEmpty()) {
            EXPECT_EQ(et, nested ? QStringLiteral("%1 1 %2 core").arg(stems).arg(kLevels)
                                 : QStringLiteral("%1 0 0 None").arg(stems));
        }
        const TXmllint lint = Xmllint(path, uri);
        EXPECT_TRUE(lint.errors.isEmpty()) << lint.errors.toStdString();
        if (!lint.stems.isEmpty()) {
            EXPECT_EQ(lint.stems, QString::number(stems));
            EXPECT_EQ(lint.nested, QString::number(nested ? kLevels : 0));
        }
        const auto form = OpenAggregate({path});
        EXPECT_EQ(static_cast<int>(form->aggrMachine.stem.size() + form->aggrMachine.felledStem.size()), stems);
    }

    // Saves the aggregate's stems but those listed, through the button.
    void SaveWithout(TChildForm& form, const std::vector<std::uint64_t>& left)
    {
        TDelimitSelection& sel = form.delimitSelection;
        ASSERT_TRUE(sel.matches(form.aggrMachine));
        for (int i = 0; i < sel.size(); ++i) {
            const TStem* s = StemOfEntry(form.aggrMachine, form.aggrMachine.stemNumArr[static_cast<size_t>(i)]);
            sel.selected[static_cast<size_t>(i)] =
                std::find(left.begin(), left.end(), static_cast<std::uint64_t>(s->stemKey)) == left.end();
        }
        form.ShowDelimitSelection();
        messages.clear();
        messages.saveFileAnswers.push_back(Out());
        form.btnSaveExtractedHpr->click();
        for (const TRecordingMessages::Entry& e : messages.entries)
            EXPECT_NE(e.type, TMsgDlgType::Error) << e.text.toStdString();
    }

    std::uint64_t deepKey = 0;
};

} // namespace

TEST_F(DeepNesting, TheMergedFileIsLinearInItsSourcesAndReadsBackWhole)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QStringList halves = Halves(c.nesting);
        for (const bool deepFirst : {false, true}) {
            SCOPED_TRACE(deepFirst ? "the nesting in the template" : "the nesting in the later file");
            const QStringList files = deepFirst ? QStringList{halves[1], halves[0]} : halves;
            const merge::TMergeResult r = merge::MergeHprFiles(files, Out());
            EXPECT_EQ(r.stems, 31);
            EXPECT_LT(QFileInfo(Out()).size(), 10 * Bytes(halves));
            ExpectReadBack(Out(), c, 31, true);
        }
    }
}

TEST_F(DeepNesting, TheSavedSelectionIsLinearInItsSourcesAndReadsBackWhole)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const bool deepLeftOut : {false, true}) {
            SCOPED_TRACE(deepLeftOut ? "the nested stem left out" : "the nested stem kept");
            // Left out of the template, the nested stem is taken out of it.
            const QStringList halves = Halves(c.nesting);
            const QStringList files = deepLeftOut ? QStringList{halves[1], halves[0]} : halves;
            auto form = OpenAggregate(files);
            form->PrepAggrSplit();
            ASSERT_EQ(form->aggrMachine.stem.size() + form->aggrMachine.felledStem.size(), 31u);
            std::vector<std::uint64_t> left{FirstKey(ReadAll(halves[0]))};
            if (deepLeftOut)
                left.push_back(deepKey);
            SaveWithout(*form, left);
            const int kept = 31 - static_cast<int>(left.size());
            EXPECT_LT(QFileInfo(Out()).size(), 10 * Bytes(halves));
            ExpectReadBack(Out(), c, kept, !deepLeftOut);
        }
    }
}
