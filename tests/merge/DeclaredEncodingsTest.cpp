// Files read as they declare themselves: the single-byte encodings a Windows
// program writes, UTF-8 and UTF-16 with their marks, each letter in a
// species name, a product name or a contract number; opened, exported as
// text and merged into a file that is UTF-8 for every tool that reads it.
#include "core/ChildTestSupport.h"
#include "merge/MergeFixtures.h"
#include "merge/MergeHpr.h"

#include "common/TextCodings.h"
#include "hprmodel/XmlDocument.h"
#include "export/TextExport.h"
#include "widgets/Controls.h"

#include <QProcess>
#include <QStandardPaths>

using namespace stemlyx;
using namespace stemlyx::testing;
using namespace stemlyx::test;

namespace {

// One way a file can reach the reader. `letters` is pasted into the text before `whole` runs on
// it, so with AsIs it holds the bytes of the declared encoding, and with the other converters it
// must be UTF-8.
struct TEncoding {
    const char* declared;
    std::string letters; // "BJØRK FU€RU" (or what the encoding holds) in its bytes
    QString expected;
    // The whole text in the encoding (single-byte texts are written as they are).
    std::string (*whole)(const std::string& utf8);
};

std::string AsIs(const std::string& text) { return text; }

std::string Utf8WithMark(const std::string& text) { return "\xEF\xBB\xBF" + text; }

std::string Utf16WithMark(const std::string& text)
{
    // Works on UTF-16 units, low byte first after the mark FF FE: the euro sign, U+20AC, is
    // written as AC 20.
    const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string out = "\xFF\xFE";
    for (const QChar c : t) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out;
}

// Big-endian, without a mark: known by its first bytes.
std::string Utf16BigEndian(const std::string& text)
{
    // High byte first, so the "<" that opens the declaration is written as 00 3C and the euro sign
    // as 20 AC.
    const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string out;
    for (const QChar c : t) {
        out += static_cast<char>(c.unicode() >> 8);
        out += static_cast<char>(c.unicode() & 0xFF);
    }
    return out;
}

const QString kNorse = QString::fromUtf8("BJØRK FU€RU");

// The byte A4 is the euro sign in ISO-8859-15 but the currency sign in ISO-8859-1, so those two
// rows fail if one encoding is read as the other. In the last row, following the declaration would
// turn C3 98 into two characters instead of Ø.
const TEncoding kEncodings[] = {
    {"windows-1252", "BJ\xD8RK FU\x80RU", kNorse, AsIs},
    {"ISO-8859-15", "BJ\xD8RK FU\xA4RU", kNorse, AsIs},
    {"ISO-8859-1", "BJ\xD8RK FU\xA4RU", QString::fromUtf8("BJØRK FU¤RU"), AsIs},
    {"UTF-8", "BJ\xC3\x98RK FU\xE2\x82\xAC" "RU", kNorse, Utf8WithMark},
    {"UTF-16", "BJ\xC3\x98RK FU\xE2\x82\xAC" "RU", kNorse, Utf16WithMark},
    {"UTF-16", "BJ\xC3\x98RK FU\xE2\x82\xAC" "RU", kNorse, Utf16BigEndian},
    // Re-saved by an editor as UTF-8, the declaration left as it was: the
    // mark decides.
    {"windows-1252", "BJ\xC3\x98RK FU\xE2\x82\xAC" "RU", kNorse, Utf8WithMark},
};

enum class TPlace { Species, Product, Contract };
const std::pair<TPlace, const char*> kPlaces[] = {
    {TPlace::Species, "species name"}, {TPlace::Product, "product name"}, {TPlace::Contract, "contract number"}};

// Puts the letters in one place and plain ASCII in the other two, so a failure points to a single
// element. The two stems take firstKey and firstKey + 1; files that are merged together need first
// keys at least two apart to stay distinct.
std::string Body(TPlace place, const std::string& letters, long long firstKey)
{
    auto at = [&](TPlace p, const char* plain) { return p == place ? letters : std::string(plain); };
    return "<MachineKey>M1</MachineKey>" + SpeciesGroup(1, at(TPlace::Species, "Tall")) +
           "<ProductDefinition><ProductKey>7</ProductKey><ClassifiedProductDefinition>"
           "<ProductUserID agency=\"Agency A\">P7</ProductUserID><ProductName>" +
           at(TPlace::Product, "Timmer") +
           "</ProductName><SpeciesGroupKey>1</SpeciesGroupKey></ClassifiedProductDefinition></ProductDefinition>"
           "<ObjectDefinition><ObjectKey>5</ObjectKey><ObjectUserID agency=\"Agency A\">OBJ</ObjectUserID>"
           "<ContractNumber>" +
           at(TPlace::Contract, "K-1") + "</ContractNumber></ObjectDefinition>" +
           ProcessedStem(firstKey, 1, 58.2, 15.0) + ProcessedStem(firstKey + 1, 1, 58.2001, 15.0);
}

// Changes only the first match, the declaration. It has to run before a UTF-16 conversion, because
// the pattern is not found between the zero bytes; `find` then gives npos and `replace` throws.
std::string Declared(const std::string& text, const char* encoding)
{
    const std::string from = "encoding=\"utf-8\"";
    std::string t = text;
    t.replace(t.find(from), from.size(), std::string("encoding=\"") + encoding + "\"");
    return t;
}

// Looks up the keys that Body writes, species group 1 and product 7. A key that was not read gives
// an empty string, so the comparison fails instead of indexing out of range.
QString Value(const TChildForm& f, TPlace place)
{
    const TMachine& m = f.machine;
    switch (place) {
    case TPlace::Species: {
        const int k = f.spGrIndexDict.value(1, -1);
        return k >= 0 && k < int(m.spGrDef.size()) ? m.spGrDef[std::size_t(k)].spGrName : QString();
    }
    case TPlace::Product: {
        const int k = f.prodIndexDict.value(7, -1);
        return k >= 0 && k < int(m.prodDef.size()) ? m.prodDef[std::size_t(k)].prodName : QString();
    }
    // Contract lands here, and so would a new place without its own case.
    default: return m.oaiInfo.ContractNo;
    }
}

// Keys in the order the machine holds them, so comparing with a list checks the order as well.
// Stems in felledStem are not included.
std::vector<long long> Keys(const TMachine& m)
{
    std::vector<long long> keys;
    for (const TStem& s : m.stem)
        keys.push_back(s.stemKey);
    return keys;
}

class DeclaredEncodings : public ChildFixture {};

} // namespace

// Seven encodings times three places, 21 rounds. Each round writes file.hpr and merged.hpr under
// the same names, while later.hpr is written once and shared.
TEST_F(DeclaredEncodings, EveryEncodingAndPlaceKeepsItsLetters)
{
    // Keys 21 and 22, clear of the 1 and 2 in the file under test. The names are plain under the
    // same species and product keys.
    const QString later = Write(QStringLiteral("later.hpr"), HprText(Body(TPlace::Species, "Tall", 21)));
    for (const TEncoding& e : kEncodings) {
        for (const auto& [place, where] : kPlaces) {
            SCOPED_TRACE(std::string(e.declared) + ", " + where);
            const QString path =
                Write(QStringLiteral("file.hpr"), e.whole(Declared(HprText(Body(place, e.letters, 1)), e.declared)));
            // The version is read from the encoded file too, so it depends on the same choice of
            // encoding as opening does.
            EXPECT_FLOAT_EQ(GetHprVersion(path), 3.0f);
            const auto form = Open(path);
            ASSERT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
            EXPECT_EQ(Value(*form, place), e.expected);
            EXPECT_EQ(Keys(form->machine), (std::vector<long long>{1, 2}));

            // The text export carries the letters, in its Windows-1252 too.
            TTextExportOptions o;
            o.stockdata = true; // the log lines, with the product names
            const QStringList lines = StemTextLines(form->machine, form->spGrIndexDict, form->prodIndexDict, o);
            EXPECT_TRUE(lines.join(u'\n').contains(e.expected)) << lines.value(1).toStdString();
            // Both the euro sign and the currency sign exist in Windows-1252, at 80 and A4, so
            // every expected text can survive this round trip.
            EXPECT_TRUE(FromWindows1252(TextFileBytes(lines)).contains(e.expected));

            // The merged file, this file its template.
            const QString out = dir.filePath(QStringLiteral("merged.hpr"));
            const merge::TMergeResult r = merge::MergeHprFiles({path, later}, out);
            EXPECT_EQ(r.stems, 4);
            EXPECT_TRUE(IconvErrors(out).isEmpty()) << IconvErrors(out).toStdString();
            EXPECT_TRUE(XmllintErrors(out).isEmpty()) << XmllintErrors(out).toStdString();
            // The declaration has to be rewritten: the template may say windows-1252 or UTF-16,
            // but the merged bytes are UTF-8.
            EXPECT_TRUE(ReadAll(out).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
            const auto merged = Open(out);
            ASSERT_TRUE(merged->creationError.isEmpty()) << merged->creationError.toStdString();
            // The later file has plain text for the same keys, so this also fails if its
            // definitions replace those of the first file.
            EXPECT_EQ(Value(*merged, place), e.expected);
            EXPECT_EQ(Keys(merged->machine), (std::vector<long long>{1, 2, 21, 22}));
        }
    }
}

// Opening, reading the version and merging each have to refuse the file; none may fall back to
// another encoding and return wrong letters.
TEST_F(DeclaredEncodings, AnEncodingThatCannotBeReadIsRefusedByName)
{
    const QString path = Write(QStringLiteral("file.hpr"),
                               Declared(HprText(Body(TPlace::Species, "BJ\xD8RK", 1)), "Shift_JIS"));
    EXPECT_THROW(xml::Document::LoadFromFile(path), EUnknownEncoding);
    EXPECT_THROW(GetHprVersion(path), EUnknownEncoding);
    // The merge says so before anything is written.
    const QString later = Write(QStringLiteral("later.hpr"), HprText(Body(TPlace::Species, "Tall", 21)));
    const QString out = dir.filePath(QStringLiteral("merged.hpr"));
    // Both orders, because the first file is the template and the second only adds to it: the
    // refusal must not depend on which role the unreadable file has.
    for (const QStringList& files : {QStringList{path, later}, QStringList{later, path}}) {
        try {
            merge::MergeHprFiles(files, out);
            ADD_FAILURE() << "merged";
        } catch (const ERunError& e) {
            // The message must quote the encoding as the file declares it. An exception of an
            // unrelated type is not caught here and fails the test.
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"Shift_JIS\""))) << e.what();
        }
        // No round may create the output, so nothing has to be removed between the two orders.
        EXPECT_FALSE(QFile::exists(out));
    }
}
