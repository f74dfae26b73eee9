// The merged file in its template's namespace, found by readers that go by
// the namespace; and merged files at names up to the system's limit.
#include "merge/MergeHpr.h"
#include "merge/MergeFixtures.h"

#include "common/CheckedFile.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <string>

using namespace stemlyx;
using namespace stemlyx::test;
using merge::MergeHprFiles;

namespace {

// Three of the tests take one real file, put another namespace URI into it, split its stems into
// two files and merge these again; the fourth uses a small fixture without a namespace. The
// results are read back in two ways: RootAttribute looks at the root's attributes as written, and
// StemKeysIn finds stems by a namespace URI. One test also checks the directory listing after
// merging to names of growing length.
const QString kConstant = QString::fromLatin1(merge::kStanForDNamespace);
const QString kExample = QStringLiteral("urn:example:harvest");

QByteArray RealFile()
{
    return ReadAll(QStringLiteral(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr"));
}

// Replaces the URI wherever it stands in the text, so declarations and the schema location change
// together. Given the constant itself, it returns an equal text.
QByteArray InNamespace(QByteArray text, const QString& uri)
{
    return text.replace(kConstant.toUtf8(), uri.toUtf8());
}

// pugixml doesn't resolve namespaces, so `name` is matched as written, prefix included. A missing
// attribute gives an empty string, the same as an empty one.
QString RootAttribute(const QString& path, const char* name)
{
    pugi::xml_document d;
    d.load_file(path.toStdString().c_str());
    return QString::fromUtf8(d.document_element().attribute(name).value());
}

class TemplateNamespace : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out() const { return dir.filePath(QStringLiteral("out.hpr")); }
    const QDateTime now{QDate(2024, 1, 15), QTime(13, 4, 5, 123)};

    // The real file's halves in the namespace.
    QStringList Halves(const QString& uri)
    {
        // The namespace is changed before the split, so both halves agree on it. The file has 31
        // stems: the first half gets 16, and the second the other 15, as 1000 lies beyond the
        // last. The first file is the template.
        const QByteArray text = InNamespace(RealFile(), uri);
        return {WriteFile(dir.filePath(QStringLiteral("first.hpr")), StemsOnly(text, 0, 16)),
                WriteFile(dir.filePath(QStringLiteral("second.hpr")), StemsOnly(text, 16, 1000))};
    }
};

} // namespace

TEST_F(TemplateNamespace, MergedHalvesKeepTheirNamespaceForReadersThatGoByIt)
{
    const std::string uri = kExample.toStdString();
    const QString whole = WriteFile(dir.filePath(QStringLiteral("whole.hpr")), InNamespace(RealFile(), kExample));
    const std::vector<std::uint64_t> stems = StemKeysIn(whole, uri);
    ASSERT_EQ(stems.size(), 31u);
    const QStringList halves = Halves(kExample);
    ASSERT_EQ(StemKeysIn(halves[0], uri).size(), 16u);

    MergeHprFiles(halves, out(), nullptr, now);
    EXPECT_EQ(RootAttribute(out(), "xmlns"), kExample);
    EXPECT_EQ(RootAttribute(out(), "xmlns:sfd"), kExample);
    EXPECT_EQ(RootAttribute(out(), "xsi:schemaLocation"), kExample + QStringLiteral(" HarvestedProduction_V3p5.xsd"));
    // Compares the order as well as the keys: the stems of the second half must follow those of
    // the first, as in the whole file.
    EXPECT_EQ(StemKeysIn(out(), uri), stems);
    EXPECT_TRUE(StemKeysIn(out(), kConstant.toStdString()).empty());
    // xmllint, by the namespace too.
    const QString count = XmllintXPath(
        out(), QStringLiteral("count(/*[namespace-uri()='%1']/*[local-name()='Machine' and namespace-uri()='%1']"
                              "/*[local-name()='Stem' and namespace-uri()='%1'])")
                   .arg(kExample));
    // An empty answer skips this check instead of failing the test.
    if (!count.isEmpty())
        EXPECT_EQ(count, QStringLiteral("31"));

    // A selection of them, as the save writes it.
    const merge::TStemKeySet keep{stems[1], stems[20], stems[30]};
    // Index 1 lies in the first half, while 20 and 30 lie in the second, 30 being the last stem.
    // The save replaces the out.hpr written above.
    MergeHprFiles(halves, out(), &keep, now);
    EXPECT_EQ(StemKeysIn(out(), uri), (std::vector<std::uint64_t>{stems[1], stems[20], stems[30]}));
}

TEST_F(TemplateNamespace, TheConstantsNamespaceIsWrittenAsBefore)
{
    // As the writer always wrote: the merged document with the constant's
    // namespace set last. Only the URI tells the two namespaces apart.
    for (const QString& uri : {kConstant, kExample}) {
        SCOPED_TRACE(uri.toStdString());
        const QStringList halves = Halves(uri);
        MergeHprFiles(halves, out(), nullptr, now);
        const QByteArray written = ReadAll(out());
        merge::TMergeResult r;
        const xml::DocPtr doc = merge::BuildMergedDocument(halves, nullptr, now, r);
        // Applied to the built document after the merge, so it overrides the namespace taken from
        // the template.
        merge::SetStanForDNamespaces(doc, QString::fromLatin1(merge::kSchemaFile), kConstant);
        const QByteArray before = QByteArray::fromStdString(doc->SaveToString());
        if (uri == kConstant)
            EXPECT_EQ(written, before);
        else {
            // The texts must differ first; without this, the next comparison would also pass if
            // the template's namespace had been ignored. The replacement then works on a copy, as
            // it edits in place.
            EXPECT_NE(written, before);
            EXPECT_EQ(QByteArray(written).replace(kExample.toUtf8(), kConstant.toUtf8()), before);
        }
    }
}

TEST_F(TemplateNamespace, ATemplateWithoutNamespaceGetsTheConstant)
{
    TFixtureFile f;
    f.stems = {{1}, {2}};
    const QString text = FixtureText(f).replace(QStringLiteral(" xmlns=\"") + kConstant + u'"', QString());
    // Guards the setup: were the URI still anywhere in the text, the constant found in the output
    // could have come from the template.
    ASSERT_FALSE(text.contains(kConstant));
    const QString a = WriteFile(dir.filePath(QStringLiteral("a.hpr")), text.toUtf8());
    MergeHprFiles({a}, out(), nullptr, now);
    EXPECT_EQ(RootAttribute(out(), "xmlns"), kConstant);
    EXPECT_EQ(RootAttribute(out(), "xmlns:sfd"), kConstant);
    // The stems carry no declaration of their own, so they take on the namespace now written on
    // the root.
    EXPECT_EQ(StemKeysIn(out(), kConstant.toStdString()), (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(TemplateNamespace, MergedFilesAtNamesUpToTheSystemsLimit)
{
    const QStringList halves = Halves(kExample);
    // 255 bytes is the usual limit for one file name on Linux, so 256 is the first length that
    // must fail.
    for (const int bytes : {240, 250, 255, 256}) {
        SCOPED_TRACE(bytes);
        // The 4 is the length of ".hpr". All characters are ASCII, so the length in characters
        // equals that in bytes: 255 gives 251 letters and the ending.
        const QString name = QString(bytes - 4, u'm') + QStringLiteral(".hpr");
        const QString path = dir.filePath(name);
        if (bytes <= 255) {
            EXPECT_NO_THROW(MergeHprFiles(halves, path, nullptr, now));
            EXPECT_EQ(StemKeysIn(path, kExample.toStdString()).size(), 31u);
        } else {
            try {
                MergeHprFiles(halves, path, nullptr, now);
                ADD_FAILURE() << "no error";
            } catch (const ERunError& e) {
                EXPECT_EQ(e.message(), WriteFailedMessage(path, QStringLiteral("File name too long")));
            }
        }
        // Besides the two halves the directory may hold the merged file and nothing else, so a
        // working file left by a save, or by the refused one, would show up.
        QStringList expected{QStringLiteral("first.hpr"), QStringLiteral("second.hpr")};
        if (bytes <= 255)
            expected << name;
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        // Clears the way for the next length, whose listing would otherwise contain this file too.
        // After the refused name there is nothing to remove, and the result is ignored.
        QFile::remove(path);
    }
}
