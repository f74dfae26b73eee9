// The order of the stems in a merged file: the files' stems in the order
// given, whichever way the save prints them; the definitions in the order
// of the list.
#include "merge/MergeHpr.h"
#include "merge/MergeFixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace stemlyx;
using namespace stemlyx::test;
using merge::MergeHprFiles;
using merge::TMergeResult;
using merge::TStemKeySet;

namespace {

// StemKeysIn looks stems up by this namespace, so it has to be the one the fixture files are
// written in.
const std::string kUri = "urn:silvanor:stanford2010";

// An empty product list leaves the fixture's default product keys in place rather than writing a
// file without products.
TFixtureFile File(const char* tag, std::vector<TFixtureStem> stems, std::vector<QString> products = {})
{
    TFixtureFile f;
    f.tag = QString::fromLatin1(tag);
    f.stems = std::move(stems);
    if (!products.empty())
        f.productKeys = std::move(products);
    return f;
}

// WrittenKeys sends each merge down two routes, straight to a file and through a built document,
// and requires the same bytes from both. The order tests thereby cover both ways of printing.
class StemOrder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out() const { return dir.filePath(QStringLiteral("out.hpr")); }
    // Both routes get this fixed time, so the clock can never be the reason their texts differ.
    const QDateTime now{QDate(2024, 1, 15), QTime(13, 4, 5, 123)};

    QString Put(const char* name, const QByteArray& bytes) { return WriteFile(dir.filePath(name), bytes); }

    // The keys of the written stems, as a reader of its own finds them; the
    // built document gives the same text.
    std::vector<std::uint64_t> WrittenKeys(const QStringList& files, const std::vector<int>* order,
                                           const TStemKeySet* keep = nullptr)
    {
        MergeHprFiles(files, out(), keep, now, nullptr, order);
        EXPECT_TRUE(XmllintErrors(out()).isEmpty()) << XmllintErrors(out()).toStdString();
        TMergeResult built;
        const std::string text = merge::BuildMergedDocument(files, keep, now, built, order)->SaveToString();
        const QByteArray written = ReadAll(out());
        // The length is passed explicitly so that the whole file is compared, even if it held a
        // NUL byte.
        EXPECT_EQ(std::string(written.constData(), std::size_t(written.size())), text);
        return StemKeysIn(out(), kUri);
    }
};

} // namespace

TEST_F(StemOrder, StemsComeInTheOrderGivenAndDefinitionsInTheListsOrder)
{
    const QString a = Put("a.hpr", FixtureText(File("A", {1, 2}, {QStringLiteral("10")})).toUtf8());
    const QString b = Put("b.hpr", FixtureText(File("B", {3, 4}, {QStringLiteral("20")})).toUtf8());
    const QString c = Put("c.hpr", FixtureText(File("C", {5}, {QStringLiteral("30")})).toUtf8());
    TFixtureFile otherObject = File("D", {6});
    // The differing user ID is what makes the merge leave this file out, along with its stem 6 and
    // its product.
    otherObject.objectUserID = QStringLiteral("OBJ-2");
    const QString d = Put("d.hpr", FixtureText(otherObject).toUtf8());
    // A source declared in another encoding is printed from its document.
    QString latin = FixtureText(File("E", {7, 8}, {QStringLiteral("40")}));
    // If the fixture's declaration were spelled differently, nothing would be replaced and the
    // cases with this file would quietly take the ordinary route. The declared encoding must also
    // agree with the toLatin1 call below.
    latin.replace(QStringLiteral("encoding=\"utf-8\""), QStringLiteral("encoding=\"ISO-8859-1\""));
    const QString e = Put("e.hpr", latin.toLatin1());
    using TKeys = std::vector<std::uint64_t>;
    struct TCase {
        const char* what;
        QStringList files;
        // These are indexes into files, not stem keys.
        std::vector<int> order;
        TKeys keys;
        QString products; // the product definitions, in their order
        bool keepSome = false;
    };
    const QString abc = QStringLiteral("10,20,30");
    // In the repeated-path case, {2, 3, 1} over {a, b, a, c} gives a's stems 1 and 2, then c's 5,
    // then b's 3 and 4; index 0 is a again and adds nothing. The products stay 10,20,30 whatever
    // the order of the stems, since definitions follow the list.
    const TCase cases[] = {
        {"no order", {a, b, c}, {}, {1, 2, 3, 4, 5}, abc},
        {"the list's order", {a, b, c}, {0, 1, 2}, {1, 2, 3, 4, 5}, abc},
        {"last file first", {a, b, c}, {2, 0, 1}, {5, 1, 2, 3, 4}, abc},
        {"template last", {a, b, c}, {1, 2, 0}, {3, 4, 5, 1, 2}, abc},
        {"files left out follow in the list's order", {a, b, c}, {2}, {5, 1, 2, 3, 4}, abc},
        {"indexes out of the list are passed over", {a, b, c}, {7, -1, 1}, {3, 4, 1, 2, 5}, abc},
        {"a repeated path takes its first place", {a, b, a, c}, {2, 3, 1}, {1, 2, 5, 3, 4}, abc},
        {"another object is left out", {a, d, b}, {2, 1, 0}, {3, 4, 1, 2}, QStringLiteral("10,20")},
        {"a source printed from its document", {a, e, b}, {2, 1, 0}, {3, 4, 7, 8, 1, 2}, QStringLiteral("10,40,20")},
        {"the template printed from its document", {e, a, b}, {2, 1, 0}, {3, 4, 1, 2, 7, 8},
         QStringLiteral("40,10,20")},
        {"only the kept stems", {a, b, c}, {2, 1, 0}, {5, 4, 1}, abc, true},
    };
    // Stems 2 and 3 are dropped, so the order c, b, a leaves 5, 4, 1.
    const TStemKeySet keep{1, 4, 5};
    for (const TCase& k : cases) {
        // An empty order is passed as a null pointer, so the first case covers a call without any
        // order, not one with an empty list.
        const TKeys got = WrittenKeys(k.files, k.order.empty() ? nullptr : &k.order, k.keepSome ? &keep : nullptr);
        EXPECT_EQ(got, k.keys) << k.what;
        QStringList products;
        // The layout is read from the file the latest WrittenKeys call wrote, so this must follow
        // that call. The prefix is 18 characters long, and what remains of the item is the product
        // key.
        for (const QString& item : MachineLayout(out()))
            if (item.startsWith(QLatin1String("ProductDefinition:")))
                products << item.mid(18);
        EXPECT_EQ(products.join(u','), k.products) << k.what;
    }
}
