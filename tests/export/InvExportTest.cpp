// The INV export: the file's exact bytes, species mapping and edge cases,
// and the button with its folder and failures.
#include "ExportTestSupport.h"

#include "export/ExportFolder.h"
#include "export/InvExport.h"
#include "widgets/Controls.h"

#include <QLabel>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// The part of the file that comes before the stem data, in ISO 8859-1, with variables ended by ~.
// It holds the name B and the time of FixedClock, so a test that compares against it must pass
// exactly these to InvFileBytes. The eight species names pair with the codes in variable 120 3,
// where the last one, Ek, is 9 and 8 is not used.
const QByteArray kInvHead = QByteArray("1 2 \nINV Silvanor Stemlyx\n~1 3 \nISO 8859-1\n~2 1 \nB\n~12 4 \n20240102030405\n~"
                                       "111 1 8~120 1 \nTall\nGran\nBj\xF6rk\n\xD6.L\xF6v\n\xD6.Barr\nConto.\nTorra\nEk\n~"
                                       "120 3 1 2 3 4 5 6 7 9~651 1 1~");

class InvExport : public ExportFixture {};

// The second stem has no height, so it gets 0 in variable 654 and no entry in 655 and 656, which
// hold only the stems with a height. The height 21.5 m becomes 2150 cm and 4.5 hectares become
// 45000 square metres.
TEST_F(InvExport, TwoStemWindowGivesThePartsBytes)
{
    AddSpecies(QStringLiteral("Tall"));
    AddSpecies(QStringLiteral("Gran"));
    AddStem(1, 250, 21.5);
    AddStem(2, 300);
    form->machine.areal.berAreal = 4.5;
    const QByteArray bytes = InvFileBytes(form->machine, form->spGrIndexDict, QStringLiteral("B"), FixedClock());
    EXPECT_EQ(bytes, kInvHead + "222 3 2~652 1 1 2~653 1 250 300~654 1 1 0~655 1 50~656 1 2150~670 1 45000~671 1 45000~");
    EXPECT_FALSE(bytes.endsWith('\n'));
}

// The stem variables are still written, with their type and nothing after it, and an area that was
// never set becomes 0.
TEST_F(InvExport, WindowWithoutStemsPrintsEmptyNumericVariables)
{
    AddSpecies(QStringLiteral("Tall"));
    const QByteArray bytes = InvFileBytes(form->machine, form->spGrIndexDict, QStringLiteral("B"), FixedClock());
    EXPECT_EQ(bytes, kInvHead + "222 3 0~652 1 ~653 1 ~654 1 ~655 1 ~656 1 ~670 1 0~671 1 0~");
}

// Rows are searched to the end and a later match wins: TallGran fits both Tall and Gran and gets
// 2, and Björk/Ek gets 9. A name that fits no row, such as Pine, gets 4. Rows count from 0, so the
// row has to go through InvSpeciesCode to become a code.
TEST_F(InvExport, SpeciesNamesMapToTheLastMatchingRow)
{
    struct TCase {
        const char* name;
        int code;
    };
    const TCase cases[] = {{"Tall", 1},        {"TallGran", 2}, {"gran", 2},     {"BJÖRK", 3}, {"Pine", 4},
                           {"Ö.Barr", 5},       {"Conto.", 6},   {"Torra tall", 7}, {"Ek", 9},  {"Björk/Ek", 9},
                           {"Övrigt löv", 4}, {"BJØRK", 3}, {"bjørk", 3},   {"Ø.LØV", 4},   {"Æ", 4},
                           {"TØRRGRAN", 2}};
    for (const TCase& c : cases)
        EXPECT_EQ(InvSpeciesCode(InvSpeciesRow(QString::fromUtf8(c.name))), c.code) << c.name;
    // Names of no row are told apart from those that match row 3.
    const struct {
        const char* name;
        bool listed;
    } listedCases[] = {{"FURU", false}, {"LAUV", false}, {"Ö.Löv", true}, {"Ø.Løv", true}, {"BJØRK", true}};
    for (const auto& c : listedCases) {
        // Starts as the opposite of what is expected, so the check fails if InvSpeciesRow leaves
        // the flag untouched.
        bool listed = !c.listed;
        InvSpeciesRow(QString::fromUtf8(c.name), &listed);
        EXPECT_EQ(listed, c.listed) << c.name;
    }
}

// A Norwegian file: birch by its Norwegian spelling is birch; a name of no
// row keeps the default code and is named once in the window's log.
TEST_F(InvExport, NorwegianSpeciesNamesCodedAndUnlistedLogged)
{
    AddSpecies(QString::fromUtf8("GRAN"));
    AddSpecies(QString::fromUtf8("BJØRK"));
    AddSpecies(QString::fromUtf8("LAUV"));
    AddSpecies(QString::fromUtf8("FURU")); // no stems: not logged
    // One stem of key 1 and two each of keys 2 and 3 give the codes 2, 3 3 and 4 4, in stem order.
    AddStem(1, 250);
    AddStem(2, 200);
    AddStem(2, 210);
    AddStem(3, 150);
    AddStem(3, 160);
    QStringList log;
    const QByteArray bytes = InvFileBytes(form->machine, form->spGrIndexDict, QStringLiteral("B"), FixedClock(), &log);
    EXPECT_TRUE(bytes.contains("652 1 2 3 3 4 4~")) << bytes.constData();
    ASSERT_EQ(log.size(), 1) << log.join(u'|').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("\"LAUV\""))) << log[0].toStdString();

    form->LblEdInvName->setText(QStringLiteral("n"));
    form->BtnExporteraInv->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    // The button writes its own name in the head, so only the part from variable 222 on is
    // compared. One position serves both files because the names n and B are equally long.
    EXPECT_EQ(ReadAll(Out(QStringLiteral("n"), QStringLiteral("n.inv"))).mid(bytes.indexOf("~222")), bytes.mid(bytes.indexOf("~222")));
    EXPECT_EQ(form->Memo6->lines().filter(QStringLiteral("LAUV")).size(), 1);
}

// Both heights are exact in binary, so they are true ties: 1812.5 goes down to the even 1812 and
// 1837.5 up to 1838. The area is not rounded to whole square metres: 1.23456 hectares give
// 12345.6.
TEST_F(InvExport, HeightsRoundHalfToEvenAndAreasKeepTheirFraction)
{
    AddSpecies(QStringLiteral("TallGran"));
    AddStem(1, 200, 0);
    AddStem(1, 210, 18.125); // 1812.5 cm -> 1812
    AddStem(1, 220, 18.375); // 1837.5 -> 1838
    form->machine.areal.berAreal = 1.23456;
    const QByteArray bytes = InvFileBytes(form->machine, form->spGrIndexDict, QStringLiteral("B"), FixedClock());
    EXPECT_TRUE(bytes.contains("652 1 2 2 2~")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("654 1 0 1 1~655 1 50 50~656 1 1812 1838~")) << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("670 1 12345.6~671 1 12345.6~")) << bytes.constData();
}

// A stem whose key belongs to no species group stops the export with an exception. This differs
// from a known group with an unlisted name, which gets the default code.
TEST_F(InvExport, UnknownSpeciesKeyRaises)
{
    AddSpecies(QStringLiteral("Tall"));
    AddStem(9, 250);
    EXPECT_THROW(InvFileBytes(form->machine, form->spGrIndexDict, QStringLiteral("B"), FixedClock()), ERunError);
}

TEST_F(InvExport, ButtonWritesIntoTheExportFolderAndShowsDone)
{
    AddSpecies(QStringLiteral("Tall"));
    AddStem(1, 250, 21.5);
    // The name is put in lower case, its accents are dropped and the space and dot become
    // underscores. The result is used for the folder, the file and the name inside the file.
    form->LblEdInvName->setText(QString::fromUtf8("Å ö.x"));
    form->BtnExporteraInv->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    const QByteArray bytes = ReadAll(Out(QStringLiteral("a_o_x"), QStringLiteral("a_o_x.inv")));
    EXPECT_TRUE(bytes.startsWith("1 2 \nINV Silvanor Stemlyx\n~1 3 \nISO 8859-1\n~2 1 \na_o_x\n~12 4 \n20240102030405\n~"));
    EXPECT_FALSE(form->Label24->isHidden());

    // An empty name is replaced by "test", which is also shown in the field.
    form->LblEdInvName->setText(QString());
    form->BtnExporteraInv->click();
    EXPECT_EQ(form->LblEdInvName->text(), QStringLiteral("test"));
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("test"), QStringLiteral("test.inv"))));
}

// Each character that is not allowed becomes one underscore, so the length is kept: "../" turns
// into three. Without this the separators and dots would lead out of the folder. The export itself
// works here without any stems.
TEST_F(InvExport, NamesCannotLeaveTheFilesFolder)
{
    EXPECT_EQ(MakeExportBaseName(QStringLiteral("../x/y\\z:*~")), QStringLiteral("___x_y_z___"));
    form->LblEdInvName->setText(QStringLiteral("../../up"));
    AddSpecies(QStringLiteral("Tall"));
    form->BtnExporteraInv->click();
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("______up"), QStringLiteral("______up.inv"))));
}

TEST_F(InvExport, FailedWriteShowsTheErrorAndKeepsDoneHidden)
{
    AddSpecies(QStringLiteral("Tall"));
    AddStem(1, 250);
    // A directory where the file should go: the write must fail.
    QDir(dir.path()).mkpath(QStringLiteral("blocked/blocked.inv"));
    form->LblEdInvName->setText(QStringLiteral("blocked"));
    form->BtnExporteraInv->click();
    // Exactly one message, so the failure is not reported twice, and it names the file. The
    // directory must still be there afterwards.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("blocked.inv")));
    EXPECT_TRUE(form->Label24->isHidden());
    EXPECT_TRUE(QFileInfo(Out(QStringLiteral("blocked"), QStringLiteral("blocked.inv"))).isDir());
}

} // namespace
