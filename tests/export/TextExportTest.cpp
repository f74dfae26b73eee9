// The stem and log text export: lines over small data models, and the
// export button of a window with a real file.
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "export/ExportFolder.h"
#include "export/TextExport.h"
#include "widgets/Controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <limits>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// The literals hold å, ä, ö and the euro sign as UTF-8, so they must be decoded as such; a Latin-1
// conversion would turn each of those letters into two characters.
QString U(const char* s) { return QString::fromUtf8(s); }

// A machine without stems. The TAB inside machineKey is deliberate: written through unchanged it
// would add a cell and shift the rest of the line. granSpGrIndex points at the second species
// group, so stems mapped to index 0 count as pine.
TMachine Machine()
{
    TMachine m;
    m.machineKey = U("M\t1");
    m.oaiInfo.ContractNo = U("VO7");
    m.spGrDef.resize(2);
    m.spGrDef[0].spGrName = U("Tall");
    m.spGrDef[1].spGrName = U("Gran");
    m.granSpGrIndex = 1;
    return m;
}

// The key serves as stem number too, so a stem is easy to find in the output. spGrKey 1 leads
// through kSpecies to index 0, "Tall". Logs, diameter vector, crane tip and latitude/longitude are
// left for the tests that need them.
TStem Stem(std::int64_t key, double x, double y, int repeatedNo = 0, bool repeated = false)
{
    TStem s;
    s.stemKey = key;
    s.stemNumber = key;
    s.objKey = 5;
    s.spGrKey = 1;
    s.dbh = 200;
    s.m3sub = 0.25;
    s.stemCoord.SW99X = x;
    s.stemCoord.SW99Y = y;
    s.stemCoord.alt = 12.5;
    s.stemCoordRepeated = repeated;
    s.stemCoordRepeatedNo = repeatedNo;
    return s;
}

// Species group key to index in spGrDef, not to another key: 1 gives "Tall" and 2 gives "Gran".
const QHash<int, int> kSpecies{{1, 0}, {2, 1}};

} // namespace

TEST(StemTextLines, RepeatedCoordinatesAndNoTrailingTabs)
{
    TMachine m = Machine();
    // Three stems share one position and are numbered 0, 1 and 2; the fourth stands alone.
    m.stem = {Stem(1, 6500000, 500000, 0, true), Stem(2, 6500000, 500000, 1, true),
              Stem(3, 6500000, 500000, 2, true), Stem(4, 6500100, 500100)};
    TTextExportOptions o;
    o.repeatedCoord = true;
    o.rota = true;  // Tall is no spruce: one blank
    // With these columns off, the two columns for repeated coordinates come last, which the checks
    // counting from the end of the line depend on.
    o.mth = o.tradhojd = o.topplos = o.sammanslagen = false;
    const QStringList lines = StemTextLines(m, kSpecies, {}, o);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith(U("Upprepad koordinat\tAntal upprepad koordinat")));
    // Only the last stem of the group carries the count: numbers 0, 1, 2 give the cells 0, 0, 2.
    // The lone stem gets 0.
    const QStringList counts{U("0"), U("0"), U("2"), U("0")};
    for (int i = 1; i <= 4; ++i) {
        const QStringList cells = lines[i].split(u'\t');
        EXPECT_EQ(cells.size(), lines[0].split(u'\t').size());
        EXPECT_EQ(cells.at(cells.size() - 2), i < 4 ? U("Ja-") : U("Nej-"));
        EXPECT_EQ(cells.last(), counts[i - 1]);
        EXPECT_FALSE(lines[i].endsWith(u'\t'));
        EXPECT_EQ(cells[0], U("M 1"));  // a TAB in a value becomes a blank
        // The cell holds one blank rather than nothing, so it differs from a missing value.
        EXPECT_EQ(cells.at(cells.size() - 4), U(" "));  // root rot of a pine
    }
}

TEST(StemTextLines, LogLinesLineUpWithTheHeaderAndFelledStemsLeaveMissingValuesEmpty)
{
    TMachine m = Machine();
    TProdDef p;
    p.prodName = U("Timmer");
    p.prodInfo = U("T1");
    m.prodDef.push_back(p);
    TStem s = Stem(1, 6500000.5, 500000.25);
    for (int i = 0; i < 3; ++i) {
        TLog g;
        g.prodKey = 9;
        g.logLength = 430 + i;
        // CR and LF are replaced one by one, so the expected cell has two blanks between a and b.
        g.manCutReason = U("a\r\nb");
        s.log.push_back(g);
    }
    // With stockdata on, the lines of an ordinary stem come from its logs, so this one adds none.
    // The felled stem below has no logs either but still gets its line.
    TStem bare = Stem(2, 6500001, 500001);
    m.stem = {s, bare};
    TStem felled = Stem(3, 6500002.5, 500003.5);
    felled.felled = true;
    m.felledStem = {felled};
    TTextExportOptions o;
    o.stockdata = true;
    o.upprepa = false;
    o.felled = true;
    o.toppDiam = true;
    // The third argument maps product key 9 to index 0 in prodDef, the way kSpecies does for
    // species.
    const QStringList lines = StemTextLines(m, kSpecies, {{9, 0}}, o);
    ASSERT_EQ(lines.size(), 5);  // header, three logs, no line for the stem without logs, one felled
    const QStringList header = lines[0].split(u'\t');
    const int logKey = int(header.indexOf(U("LogKey")));
    // indexOf gives -1 for a missing column; stopping here keeps the cell lookups below from
    // indexing with it.
    ASSERT_GT(logKey, 0);
    for (const char* h : {"ProdInfo", "Fällda", "Diameter sista kap (mm)"})
        ASSERT_TRUE(header.contains(U(h))) << h << " in " << lines[0].toStdString();
    for (int i = 1; i <= 3; ++i) {
        const QStringList cells = lines[i].split(u'\t');
        EXPECT_EQ(cells.size(), header.size()) << i;
        // No key is set on the logs here; the expected 1, 2, 3 follow their order in the stem.
        EXPECT_EQ(cells[logKey], QString::number(i));
        // The machine key stands only on the first log line of a stem; the following lines leave
        // that cell empty but keep its TAB, so the columns still line up.
        EXPECT_EQ(cells[0].isEmpty(), i > 1);
        EXPECT_EQ(cells[logKey + 2], U("a  b"));
        EXPECT_EQ(cells[int(header.indexOf(U("ProdInfo")))], U("\"T1\""));
        EXPECT_EQ(cells.last(), U("FALSE"));
    }
    const QStringList f = lines[4].split(u'\t');
    // Both coordinates end in .5 and go different ways: 6500002.5 down to 6500002 and 500003.5 up
    // to 500004. Rounding halves upwards would give 6500003 for the first.
    EXPECT_EQ(f[5], U("6500002"));  // half metres to the even neighbour
    EXPECT_EQ(f[6], U("500004"));
    EXPECT_EQ(f[int(header.indexOf(U("Fällda")))], U("Ja"));
    // value() returns an empty string past the end of the list, where operator[] would be out of
    // range. The felled line is shorter than the header, so this column is not there.
    EXPECT_EQ(f.value(int(header.indexOf(U("Diameter sista kap (mm)")))), U(""));  // cut with the trailing blanks
    EXPECT_LT(f.size(), logKey + 1);
}

TEST(StemTextLines, CoordinateAttributesOnlyFromTheFirstStemsAndEmptyCraneTriples)
{
    TMachine m = Machine();
    for (int i = 0; i < 103; ++i)
        m.stem.push_back(Stem(i + 1, 6500000, 500000));
    // Index 102 is the 103rd stem. Its date must not bring a CoordDate column into the header,
    // while the satellite count on index 3 lies early enough to add one.
    m.stem[102].stemCoordCraneTip.coordDate = U("2020-01-01");  // beyond the scan
    m.stem[3].stemCoordCraneTip.NoOfSatellites = 7;
    m.stem[3].stemCoordCraneTip.SW99X = 6500001;
    m.stem[3].stemCoordCraneTip.SW99Y = 500001;
    TTextExportOptions o;
    o.coordAttr = true;
    const QStringList lines = StemTextLines(m, kSpecies, {}, o);
    const QStringList header = lines[0].split(u'\t');
    EXPECT_FALSE(header.contains(U("CoordDate")));
    EXPECT_EQ(header[11], U("NoOfSatellites"));
    // Cells 8 to 10 are the crane tip position and 11 the satellite count. An unset position gives
    // three empty cells, but an unset count is written as 0.
    EXPECT_EQ(lines[1].split(u'\t').mid(8, 4), (QStringList{U(""), U(""), U(""), U("0")}));
    EXPECT_EQ(lines[4].split(u'\t').mid(8, 4), (QStringList{U("6500001"), U("500001"), U("0"), U("7")}));
    // No stem in this model has a log, so asking for log data must not bring Log_ columns into the
    // header.
    o.stockdata = true;
    EXPECT_FALSE(StemTextLines(m, kSpecies, {}, o)[0].contains(U("Log_")));
}

TEST(StemTextLines, Wgs84LeavesImpossiblePositionsEmpty)
{
    // As the grid exports do: a latitude or longitude off the earth is no
    // position, and its cells stay empty.
    struct TCase {
        double lat, lon;
        bool written;
    };
    // The limits themselves, 90 and 180, are valid; 180.000001 is just outside. One bad value is
    // enough to reject the pair. NaN needs its own case because every ordered comparison with it
    // is false, so a test for "greater than 90" would let it through.
    const TCase cases[] = {{60.0, 15.0, true},       {90.0, 180.0, true},     {95.0, 400.0, false},
                           {91.0, 15.0, false},      {60.0, -200.0, false},   {60.0, 180.000001, false},
                           {-91.0, 15.0, false},     {std::numeric_limits<double>::quiet_NaN(), 15.0, false}};
    TMachine m = Machine();
    for (const TCase& c : cases) {
        // The SWEREF coordinates and the altitude stay valid in each case, so an empty cell can
        // only come from the latitude or longitude.
        TStem s = Stem(std::int64_t(m.stem.size()) + 1, 6500000, 500000);
        s.stemCoord.lat = c.lat;
        s.stemCoord.long_ = c.lon;
        m.stem.push_back(s);
    }
    TTextExportOptions o;
    o.grid = TExportGrid::Wgs84;
    const QStringList lines = StemTextLines(m, kSpecies, {}, o);
    ASSERT_EQ(lines.size(), int(std::size(cases)) + 1);
    EXPECT_EQ(lines[0].split(u'\t').mid(5, 3), (QStringList{U("Latitud"), U("Longitud"), U("Altitude")}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const QStringList triple = lines[int(i) + 1].split(u'\t').mid(5, 3);
        if (cases[i].written) {
            EXPECT_EQ(triple, (QStringList{FloatToStr(cases[i].lat), FloatToStr(cases[i].lon), U("12.5")}));
        } else {
            // The altitude goes with the position: 12.5 is set on these stems too, but the triple
            // is written whole or not at all.
            EXPECT_EQ(triple, (QStringList{U(""), U(""), U("")}));
        }
    }
}

TEST(StemTextLines, DiameterVectorLinesAndWindows1252)
{
    TMachine m = Machine();
    m.stem = {Stem(1, 0, 0), Stem(2, 0, 0)};
    // Only the second stem gets a vector, so the first has no line in the result. Each diameter
    // takes a cell of its own, so data lines run past the single Diameters heading.
    m.stem[1].diaVector = {310, 305, 290};
    EXPECT_EQ(DiaVectorLines(m), (QStringList{U("MachineKey\tObjectKey\tVO\tStemKey\tStemNumber\tDiameters"),
                                              U("M 1\t5\tVO7\t2\t2\t310\t305\t290")}));
    // The euro sign and the dash have places in Windows-1252 (0x80 and 0x96) that Latin-1 lacks.
    // The Chinese character has none and becomes a question mark.
    EXPECT_EQ(ToWindows1252(U("åÄö€–x\u4e00")), QByteArray("\xe5\xc4\xf6\x80\x96x?"));
    EXPECT_EQ(FromWindows1252(QByteArray("\xe5\x80\x96")), U("å€–"));
    // Each line ends in CR LF, the last one included, and a trailing TAB is kept: trimming belongs
    // to the building of the lines, not to this step.
    EXPECT_EQ(TextFileBytes({U("a\t"), U("b")}), QByteArray("a\t\r\nb\r\n"));
    TTextExportOptions o;
    o.bioStubbe = true;
    o.stump.minDbhText = U("2a");
    // The check returns the message text, so an empty string means the options are accepted. "2a"
    // begins with a digit but must be refused as a whole.
    EXPECT_FALSE(CheckTextExportOptions(o).isEmpty());
    o.stump.minDbhText = U("250");
    EXPECT_TRUE(CheckTextExportOptions(o).isEmpty());
}

namespace {

class TextExportButton : public ChildFixture {
protected:
    // Works on a copy in the test's folder, where the exports are read back. QFile::copy does not
    // overwrite, so a second call in the same test opens the copy already there.
    std::unique_ptr<TChildForm> OpenReal()
    {
        const QString src = DataFile("HPR_V0300_SampleB_020125_20210211.hpr");
        const QString copy = dir.filePath(QStringLiteral("real.hpr"));
        QFile::copy(src, copy);
        return Open(copy);
    }
    // A file that cannot be opened gives the same empty array as an empty file, so callers that
    // expect content check for that first.
    QByteArray Read(const QString& rel) const
    {
        QFile f(dir.filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(TextExportButton, DefaultExportNamesHeaderBytesAndDone)
{
    SetLanguage(true);
    auto form = OpenReal();
    const QString cwd = QDir::currentPath();
    // An empty name is replaced by "test", which is shown in the field and used for both the
    // folder and the start of the file name.
    form->lblEdShpName->setText(QString());
    form->btnExportera->click();
    EXPECT_EQ(form->lblEdShpName->text(), U("test"));
    const QByteArray bytes = Read(QStringLiteral("test/test_Stemlyx.txt"));
    ASSERT_FALSE(bytes.isEmpty()) << messages.texts().join(U("; ")).toStdString();
    EXPECT_TRUE(form->exportOk);
    EXPECT_FALSE(form->Label17->isHidden());
    EXPECT_EQ(QDir::currentPath(), cwd);
    const QByteArray header = bytes.left(bytes.indexOf("\r\n") + 2);
    // The literal is split after \xe4 where a d follows: d is a hex digit and would otherwise be
    // read as part of the escape.
    EXPECT_EQ(header, QByteArray("MachineKey\tObjectKey\tVO\tStemKey\tStemNumber\tSWEREF99X (m)\tSWEREF99Y (m)\t"
                                 "Altitude\tCraneTip SWEREF99X (m)\tCraneTip SWEREF99Y (m)\tCraneTip Altitude\t"
                                 "Tr\xe4" "dslag\tDBH (mm)\tStamvolym (m3fub)\tFlertr\xe4" "dshanterad\tF\xe4llda\t"
                                 "Tr\xe4" "dh\xf6jd (cm)\tToppl\xf6s\tSammanslagen\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    EXPECT_EQ(lines.size() - 2, int(form->machine.stem.size()));  // header + stems, last split empty
    for (const QByteArray& l : lines) {
        if (l.isEmpty())
            continue;
        // Splitting at LF leaves the CR at the end of each piece, so the check for trailing TABs
        // has to look for TAB and CR together.
        EXPECT_TRUE(l.endsWith('\r'));
        EXPECT_FALSE(l.endsWith("\t\r"));
    }
    // iconv reads the file as Windows-1252.
    if (!QStandardPaths::findExecutable(U("iconv")).isEmpty()) {
        QProcess p;
        p.start(U("iconv"), {U("-f"), U("WINDOWS-1252"), U("-t"), U("UTF-8"), dir.filePath(U("test/test_Stemlyx.txt"))});
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(U("Trädslag\tDBH (mm)")));
    }

    // The blank and the dot become underscores and å becomes a, in the folder name as well as in
    // the file name.
    form->lblEdShpName->setText(U("Skog å.1"));
    form->chkbxCopyToClipboard->setChecked(true);
    form->btnExportera->click();
    const QByteArray skog = Read(QStringLiteral("Skog_a_1/Skog_a_1_Stemlyx.txt"));
    EXPECT_FALSE(skog.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), FromWindows1252(skog));

    // A file that cannot be written: the message, no "Klar!", the old export kept.
    messages.clear();
    form->lblEdShpName->setText(U("test"));
    // The file from the first export has to go first, since mkpath cannot make a folder where a
    // file of that name exists.
    QFile::remove(dir.filePath(U("test/test_Stemlyx.txt")));
    QDir(dir.path()).mkpath(U("test/test_Stemlyx.txt"));  // a folder in the file's place
    form->chkbxCopyToClipboard->setChecked(false);
    form->btnExportera->click();
    EXPECT_FALSE(form->exportOk);
    EXPECT_TRUE(form->Label17->isHidden());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(U("Kunde inte generera textfil. Prova att korta filnamnet.")));
    EXPECT_EQ(Read(QStringLiteral("Skog_a_1/Skog_a_1_Stemlyx.txt")), skog);
}

TEST_F(TextExportButton, DiameterVectorSettingAndInvalidStumpDiameter)
{
    SetLanguage(false);
    auto form = OpenReal();
    form->lblEdShpName->setText(U("dv"));
    form->cbDiamVector->setChecked(true);
    // The missing vectors stop only the vector file: the ordinary text file is still written and
    // exportOk stays true, with one message for the part left out.
    ParseDiameterVector = false;
    form->btnExportera->click();
    EXPECT_TRUE(form->exportOk);  // the text file is written
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(U("Could not generate text file with dia vector.")));
    EXPECT_FALSE(QFile::exists(dir.filePath(U("dv/dv_DiaVector_Stemlyx.txt"))));
    // The same window is used again without reopening, so this shows that the flag is read at each
    // click. Only the heading of the new file is compared, not any diameters.
    ParseDiameterVector = true;
    form->btnExportera->click();
    EXPECT_TRUE(QFile::exists(dir.filePath(U("dv/dv_DiaVector_Stemlyx.txt"))));
    EXPECT_TRUE(Read(U("dv/dv_DiaVector_Stemlyx.txt")).startsWith("MachineKey\tObjectKey\tVO\tStemKey\tStemNumber\tDiameters\r\n"));

    // A stump diameter that is no whole number: refused before any folder or file.
    messages.clear();
    form->cbInklBioStubbe->setChecked(true);
    form->edStubbdiam1->setText(U("2 5"));
    form->lblEdShpName->setText(U("refused"));
    form->btnExportera->click();
    EXPECT_FALSE(form->exportOk);
    // The diameter vector box is still ticked, yet there is a single message: the refusal ends the
    // export before that part is reached.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(U("refused"))));
    EXPECT_TRUE(form->Label17->isHidden());
}

TEST_F(TextExportButton, DiameterVectorMessageSaysTheFileMustBeOpenedAgain)
{
    // The readers parse diameter vectors by the setting in force when the
    // file was opened; the stored tick alone does not reach the window.
    struct C {
        bool swedish;
        // What the settings hold, as opposed to ParseDiameterVector, which is the value in force.
        // The two differ when the box has been ticked but has not taken effect, and the message
        // then has other words.
        bool storedTick;
        const char* says;
    } cases[] = {
        {true, false, "Kontrollera inställningarna så att Dia-vektorn läses in! Dia-vektorn läses när filen öppnas: "
                      "öppna filen igen när inställningen är ändrad."},
        {false, false, "Check settings so that the dia vector is parsed! The dia vector is read when the file is "
                       "opened: open the file again after changing the setting."},
        {true, true, "\"Läs in diameter vektor\" är ikryssad men gäller ännu inte"},
        {false, true, "\"Parse diameter vector\" is ticked but not yet in force"},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.says);
        SetLanguage(c.swedish);
        WriteParseDiameterVectorSetting(c.storedTick);
        // Set after the setting is stored and before the file is opened, so the window is opened
        // with parsing off whatever the stored tick says.
        ParseDiameterVector = false;
        auto form = OpenReal();
        form->lblEdShpName->setText(U("dv"));
        form->cbDiamVector->setChecked(true);
        messages.clear();
        form->btnExportera->click();
        ASSERT_EQ(messages.texts().size(), 1);
        const QString text = messages.texts()[0];
        EXPECT_TRUE(text.contains(U(c.says))) << text.toStdString();
        // The closing words are required only where the tick is stored; for the other two cases
        // the second half of the condition makes this pass.
        EXPECT_TRUE(text.endsWith(c.swedish ? U("öppna sedan filen igen.") : U("then open the file again.")) ||
                    !c.storedTick)
            << text.toStdString();
        EXPECT_TRUE(form->exportOk);
        EXPECT_FALSE(QFile::exists(dir.filePath(U("dv/dv_DiaVector_Stemlyx.txt"))));
    }
}

TEST_F(TextExportButton, ExportFolderThatCannotBeMadeIsReportedAndNothingWritten)
{
    SetLanguage(true);
    auto form = OpenReal();
    // An ordinary file takes the name the export folder needs, so the folder cannot be created.
    QFile blocker(dir.filePath(U("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form->lblEdShpName->setText(U("taken"));
    form->btnExportera->click();
    EXPECT_FALSE(form->exportOk);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(U("Kunde inte skapa exportkatalogen")));
    // The export must not fall back to writing beside the folder it failed to make.
    EXPECT_FALSE(QFile::exists(dir.filePath(U("taken_Stemlyx.txt"))));
}

TEST_F(TextExportButton, FileNamesUpToTheSystemsLimit)
{
    SetLanguage(true);
    auto form = OpenReal();
    const QString suffix = QStringLiteral("_Stemlyx.txt");
    // Lengths of the whole file name in bytes; common file systems allow 255 for one name. The
    // suffix takes 12, so 255 means a base of 243 letters. At 250 and 255 there is little or no
    // room for a longer temporary name.
    for (const int bytes : {240, 250, 255, 256}) {
        SCOPED_TRACE(bytes);
        messages.clear();
        const QString base = QString(bytes - suffix.size(), u'a');
        form->lblEdShpName->setText(base);
        form->btnExportera->click();
        // Hidden files are listed too, so a leftover working file would show. At 256 the folder
        // name is only 244 bytes and can be made; it is the file name that is too long.
        const QStringList left = QDir(dir.filePath(base)).entryList(QDir::Files | QDir::Hidden);
        if (bytes <= 255) {
            EXPECT_TRUE(form->exportOk) << messages.texts().join(U("; ")).toStdString();
            EXPECT_EQ(left, QStringList{base + suffix});
            EXPECT_EQ(Read(base + u'/' + base + suffix).count('\n'), qsizetype(form->machine.stem.size()) + 1);
        } else {
            EXPECT_FALSE(form->exportOk);
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts()[0].startsWith(U("Kunde inte generera textfil. Prova att korta filnamnet.")));
            // The system's own reason must follow the Swedish message, so the user can tell a long
            // name from other write errors.
            EXPECT_TRUE(messages.texts()[0].contains(U("File name too long"))) << messages.texts()[0].toStdString();
            EXPECT_TRUE(left.isEmpty()) << left.join(U(", ")).toStdString();
        }
    }
}
