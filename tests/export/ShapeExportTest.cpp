// The point, square and residue shapefile sets, read back by shapelib's
// own tools and by GDAL where they are installed.
#include "common/CheckedFile.h"
#include "core/ChildTestSupport.h"
#include "export/ShapeExport.h"
#include "widgets/Controls.h"

#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QMap>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Decodes as UTF-8, which the literals with Swedish letters, the euro sign and dashes depend on.
QString U(const char* s) { return QString::fromUtf8(s); }

// Gives nullopt when the tool is not installed, so that a caller can leave out that check and
// still run the others. Otherwise the text holds standard output followed by standard error. The
// exit code is not looked at, so an error shows up as missing text.
std::optional<QString> Tool(const QString& tool, const QStringList& args)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The "NAME: Type (W.D)" lines of ogrinfo's summary, in order.
QStringList OgrFields(const QString& summary)
{
    QStringList out;
    // MultilineOption lets ^ and $ match at every line, so each field line is found within the
    // whole summary. "GROT: Real (4.1)" becomes "GROT Real 4.1"; lines without a width and
    // decimals in brackets are passed over.
    static const QRegularExpression re(QStringLiteral("^(\\w+): (\\w+) \\((\\d+)\\.(\\d+)\\)$"),
                                       QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(summary); it.hasNext();) {
        const auto m = it.next();
        out << m.captured(1) + U(" ") + m.captured(2) + U(" ") + m.captured(3) + U(".") + m.captured(4);
    }
    return out;
}

// An object of 100 by 100 m with two species groups and no stems; each test adds its own. X is the
// northing and Y the easting. The extent is fixed here and does not follow the stems, so stems a
// test adds should lie within it for the cell numbers in the comments to hold.
TMachine Machine()
{
    TMachine m;
    m.machineKey = U("Harv-1");
    m.spGrDef.resize(2);
    m.spGrDef[0].spGrName = U("Tall");
    m.spGrDef[1].spGrName = U("Gran");
    m.granSpGrIndex = 1;
    m.minX = 6500000;
    m.maxX = 6500100;
    m.minY = 500000;
    m.maxY = 500100;
    return m;
}

// Takes the northing before the easting, the reverse of the order in the shapefile. The defaults,
// 0.3 m3 and species key 1, are what the expected sums below are built on. A northing of 0 makes a
// stem without a position.
TStem Stem(std::int64_t key, double north, double east, int bio = 0, double grotKg = 0)
{
    TStem s;
    s.stemKey = key;
    s.objKey = 5;
    s.spGrKey = 1;
    s.dbh = 250;
    s.m3sub = 0.3;
    s.bioAdapt = std::uint8_t(bio);
    s.forestFuel.grotKgTS = grotKg;
    s.stemCoord.SW99X = north;
    s.stemCoord.SW99Y = east;
    // Plain offsets and a fixed latitude and longitude, not a conversion of the grid position. The
    // sets tested with these stems are read back in SWEREF 99 coordinates.
    s.stemCoord.RT90X = int(north) + 1000;
    s.stemCoord.RT90Y = int(east) + 2000;
    s.stemCoord.lat = 58.5;
    s.stemCoord.long_ = 15.25;
    return s;
}

// Species keys 1 and 2 lead to places 0 and 1 of the groups in Machine(), Tall and Gran.
const QHash<int, int> kSpecies{{1, 0}, {2, 1}};

// Calls the export functions directly, without a window. Each test has a temporary folder of its
// own, which goes away with the fixture.
class ShapeSets : public ::testing::Test {
protected:
    // The b_ in front is the base name the tests pass to the export functions, so the set "point"
    // gives b_point.shp.
    QString Shp(const QString& set, const char* ext = ".shp") const { return dir.filePath(U("b_") + set + U(ext)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ShapeSets, PointSetFieldsInOrderOneFeaturePerPlacedStemXIsEasting)
{
    TMachine m = Machine();
    // The second stem has no northing and must be left out, hence two records from three stems.
    // The first key does not fit in 32 bits, and the quarter metres of the third show that
    // decimals survive.
    m.stem = {Stem(5000000000123LL, 6500010, 500020), Stem(2, 0, 500030), Stem(3, 6500050.25, 500060.75)};
    m.stem[0].spGrKey = 2;
    m.stem[0].rota = true;
    TShapeExportOptions o;
    // These options bring in the optional fields of the list below. An option left out here would
    // shorten the table and fail the comparison of field count.
    o.bio = o.grot = o.bioStubbe = o.stubbe = o.rota = o.toppDiam = o.toppHojd = o.harvDate = o.refDiam = true;
    o.boomPos = o.stemCode = o.stumpTreatment = true;
    o.stump.species = {true, true, true};
    const TShapeSetResult r = ExportPointShape(m, kSpecies, o, dir.path(), U("b"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.records, 2);
    EXPECT_TRUE(QFile::exists(Shp(U("point"), ".shx")));
    EXPECT_TRUE(QFile::exists(Shp(U("point"), ".dbf")));
    // Hidden files are listed as well, and the filter matches anywhere in a name, so a temporary
    // file is found whatever stands before or after the mark.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(U("~tmp_")).isEmpty());

    if (const auto s = Tool(U("ogrinfo"), {U("-ro"), U("-so"), U("-al"), Shp(U("point"))})) {
        EXPECT_TRUE(s->contains(U("Feature Count: 2"))) << s->toStdString();
        const QStringList f = OgrFields(*s);
        const QStringList expected{
            U("STEMKEY Real 20.0"),   U("OBJECTKEY Integer 4.0"), U("MACHINEKEY String 50.0"),
            U("TRSL String 15.0"),    U("DBH Integer 4.0"),       U("STAMVOL Real 7.3"),
            U("BIOANPASSN String 1.0"), U("GROTKVANT Real 9.3"),  U("STUBBUTTAG Integer 1.0"),
            U("STUBBKVANT Real 9.3"), U("ROTA Integer 2.0"),      U("ANTSTAMFEL Integer 3.0"),
            U("MTH Integer 1.0"),     U("TRADHOJD Integer 7.0"),  U("TOPPLOS Integer 1.0"),
            U("SAMMANSLAG Integer 1.0"), U("TOPPDIAM Integer 3.0"), U("TOPPHOJD Integer 4.0"),
            U("TIDPUNKT String 30.0"), U("REFDIAM Integer 3.0"),  U("KRANVINKEL Integer 4.0"),
            U("MASKINRIKT Integer 4.0"), U("STAMKOD String 30.0"), U("STUMPTREAT String 30.0")};
        // The count must stop the test on a difference, since the loop indexes both lists.
        ASSERT_EQ(f.size(), expected.size()) << f.join(U(", ")).toStdString();
        for (int i = 0; i < f.size(); ++i) {
            // GDAL may read the 20-digit key as Integer64 or Real; the width is what counts.
            if (i == 0)
                EXPECT_TRUE(f[i].endsWith(U(" 20.0"))) << f[i].toStdString();
            else
                EXPECT_EQ(f[i], expected[i]);
        }
    }
    if (const auto d = Tool(U("dbfdump"), {Shp(U("point"), ".dbf")})) {
        EXPECT_TRUE(d->contains(U("5000000000123"))) << d->toStdString();  // the full 64-bit key
        EXPECT_TRUE(d->contains(U("Gran")));
    }
    if (const auto p = Tool(U("shpdump"), {Shp(U("point"))})) {
        EXPECT_TRUE(p->contains(U("500020"))) << p->toStdString();
        // Comparing the places of the two numbers shows which is written first. "500020" is not a
        // part of "6500010", so the search cannot hit inside the northing.
        EXPECT_LT(p->indexOf(U("500020")), p->indexOf(U("6500010")));  // X easting, then Y northing
        EXPECT_TRUE(p->contains(U("500060.75")));
    }
}

// A set that is written over must survive a failed export. The first export makes the set, the
// second fails on one value, and the table must then be the same byte for byte.
TEST_F(ShapeSets, ValueThatDoesNotFitIsReportedAndThePreviousSetKept)
{
    TMachine m = Machine();
    m.stem = {Stem(1, 6500010, 500020)};
    TShapeExportOptions o;
    ASSERT_TRUE(ExportPointShape(m, kSpecies, o, dir.path(), U("b")).ok);
    const QByteArray before = [&] {
        QFile f(Shp(U("point"), ".dbf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The whole part has five digits, and the seven characters of the field leave room for three
    // beside the point and three decimals.
    m.stem[0].m3sub = 12345.5;  // STAMVOL N(7,3) holds at most 999.999
    const TShapeSetResult r = ExportPointShape(m, kSpecies, o, dir.path(), U("b"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(U("STAMVOL"))) << r.error.toStdString();
    QFile f(Shp(U("point"), ".dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(U("~tmp_")).isEmpty());

    // The volume must fit again, or the next export would fail on STAMVOL and say nothing about
    // DBH.
    m.stem[0].m3sub = 1;
    m.stem[0].dbh = 1000;  // fits the widened DBH N(4,0)
    EXPECT_TRUE(ExportPointShape(m, kSpecies, o, dir.path(), U("b")).ok);
    // The folder does not exist and the export function is not expected to make it; the system's
    // reason must reach the message.
    const TShapeSetResult bad = ExportPointShape(m, kSpecies, o, dir.path() + U("/missing"), U("b"));
    EXPECT_FALSE(bad.ok);
    // The message, then the file and the system's reason.
    EXPECT_TRUE(bad.error.startsWith(U("Kunde inte generera shapefil. Prova att korta filnamnet.\n"))) << bad.error.toStdString();
    EXPECT_TRUE(bad.error.contains(dir.path() + U("/missing/"))) << bad.error.toStdString();
    EXPECT_TRUE(bad.error.contains(U("No such file or directory"))) << bad.error.toStdString();
}

// The quantity fields hold every value a real file gives: kg of a large
// stem and the volume of a full 20 m cell.
TEST_F(ShapeSets, QuantityFieldsHoldLargeValues)
{
    // A field of 9 characters with 3 decimals has room for five digits before the point. 99999.999
    // fills it exactly, while 100000.000 would need ten characters.
    struct {
        const char* name;
        double grotKgTS, stubbeKgTS;
        bool fits;
    } cases[] = {{"module stem", 242.223, 131.5, true},
                 {"largest", 99999.999, 99999.999, true},
                 {"too large", 100000, 10, false}};
    for (const auto& c : cases) {
        TMachine m = Machine();
        m.stem = {Stem(1, 6500010, 500020, 2, c.grotKgTS)};
        m.stem[0].forestFuel.stubbeKgTS = c.stubbeKgTS;
        TShapeExportOptions o;
        o.grot = o.stubbe = true;
        const TShapeSetResult r = ExportPointShape(m, kSpecies, o, dir.path(), U("b"));
        EXPECT_EQ(r.ok, c.fits) << c.name << ": " << r.error.toStdString();
        if (!c.fits) {
            // The message must name the field at fault. The stump value of this case fits, so
            // GROTKVANT is the field that can fail.
            EXPECT_TRUE(r.error.contains(U("GROTKVANT"))) << r.error.toStdString();
            continue;
        }
        if (const auto d = Tool(U("ogrinfo"), {U("-ro"), U("-al"), Shp(U("point"))})) {
            // The expected number is written with three decimals and its trailing zeros are then
            // cut, as ogrinfo prints it: 131.500 becomes 131.5, while 242.223 stays.
            EXPECT_TRUE(d->contains(U("GROTKVANT (Real) = %1").arg(c.grotKgTS, 0, 'f', 3).remove(QRegularExpression(U("\\.?0+$")))))
                << c.name << d->toStdString();
            EXPECT_TRUE(d->contains(U("STUBBKVANT (Real) = %1").arg(c.stubbeKgTS, 0, 'f', 3).remove(QRegularExpression(U("\\.?0+$")))))
                << c.name << d->toStdString();
        }
    }
    // 1 200 m3 in one cell.
    TMachine m = Machine();
    // Both stems fall in column 2, row 1 of the raster, so their volumes are added: 1000 + 200.125
    // = 1200.125. The sum needs four digits before the point, more than the point set's STAMVOL of
    // width 7 can hold.
    m.stem = {Stem(1, 6500010, 500030), Stem(2, 6500012, 500032)};
    m.stem[0].m3sub = 1000;
    m.stem[1].m3sub = 200.125;
    TShapeExportOptions o;
    o.stamvolKv = true;
    const TShapeSetResult r = ExportSquareShape(m, kSpecies, o, dir.path(), U("b"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    if (const auto d = Tool(U("ogrinfo"), {U("-ro"), U("-al"), Shp(U("polygon"))})) {
        EXPECT_TRUE(d->contains(U("STAMVOL (Real) = 1200.125"))) << d->toStdString();
        EXPECT_TRUE(d->contains(U("STAMVOL: Real (9.3)"))) << d->toStdString();
    }
}

#ifdef Q_OS_UNIX
// A write, flush or close that fails part way (here the process's file size
// limit, as a full disk does) leaves the earlier set as it was, no
// temporary file, and names the file and the reason.
TEST_F(ShapeSets, FailedWriteKeepsTheEarlierSet)
{
    TMachine m = Machine();
    // Spreads 200 stems over 50 northings and 4 eastings, one metre apart, to make the files large
    // enough for the limits below.
    for (int i = 0; i < 200; ++i)
        m.stem.push_back(Stem(i + 1, 6500010 + i % 50, 500020 + i / 50));
    TShapeExportOptions o;
    // Two text fields of 30 characters add 60 bytes to each row, which helps to bring the table
    // above the largest limit.
    o.harvDate = o.stemCode = true;
    ASSERT_TRUE(ExportPointShape(m, kSpecies, o, dir.path(), U("b")).ok);
    QMap<QString, QByteArray> before;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
        QFile f(Shp(U("point"), ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before[U(ext)] = f.readAll();
    }
    // Each limit stops a different stage. 50 bytes is less than the 100-byte header of a
    // shapefile. 3000 lets the index through (100 + 200 * 8 = 1700) but not the points (100 + 200
    // * 28 = 5700). 20000 holds both, so the table is what fails.
    for (const rlim_t limit : {rlim_t(50), rlim_t(3000), rlim_t(20000)}) {
        // Makes the new set differ from the earlier one, so that a table replaced in spite of the
        // failure would show in the byte comparison.
        m.stem[0].stemcode = U("changed");
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write return an error that the export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit r = old;
        // The soft limit alone is lowered. The hard limit stays, so the old value can be set again
        // without special rights.
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
        const TShapeSetResult res = ExportPointShape(m, kSpecies, o, dir.path(), U("b"));
        // Restored before anything is checked, because the limit holds for every file the process
        // writes, a test report included.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(res.ok) << limit;
        EXPECT_TRUE(res.error.startsWith(U("Kunde inte generera shapefil. Prova att korta filnamnet.\n"))) << res.error.toStdString();
        EXPECT_TRUE(res.error.contains(dir.path() + U("/b_point."))) << res.error.toStdString();
        // The message must name the file the user knows and not the temporary one that was being
        // written.
        EXPECT_FALSE(res.error.contains(U("~tmp_"))) << res.error.toStdString();
        EXPECT_TRUE(res.error.contains(U("too large"))) << res.error.toStdString();
        for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
            QFile f(Shp(U("point"), ext));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before[U(ext)]) << ext << " " << limit;
        }
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(U("~tmp_")).isEmpty()) << limit;
    }
}
#endif

TEST_F(ShapeSets, SetNamesUpToTheSystemsLimit)
{
    TMachine m = Machine();
    m.stem = {Stem(1, 6500010, 500020), Stem(2, 6500050, 500060)};
    const TShapeExportOptions o;
    const QString suffix = U("_point.shp");
    // The number is the length of the whole file name, as _point.shp takes 10 bytes and each b
    // one. Common file systems allow 255 bytes, so 256 is the first that fails. At 255 a temporary
    // name made by adding to the final one would not fit either.
    for (const int bytes : {240, 250, 255, 256}) {
        SCOPED_TRACE(bytes);
        QTemporaryDir folder;
        const QString base = QString(bytes - suffix.size(), u'b');
        const TShapeSetResult r = ExportPointShape(m, kSpecies, o, folder.path(), base);
        // Stays empty for the name that is too long, so the last check then demands an empty
        // folder, hidden files included. For the others the names stand in the sorted order that
        // entryList gives.
        QStringList expected;
        if (bytes <= 255) {
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.records, 2);
            for (const char* ext : {".cpg", ".dbf", ".shp", ".shx"})
                expected << base + U("_point") + U(ext);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.error.startsWith(U("Kunde inte generera shapefil. Prova att korta filnamnet.\n")))
                << r.error.toStdString();
            EXPECT_TRUE(r.error.contains(U("File name too long"))) << r.error.toStdString();
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }
}

TEST_F(ShapeSets, SquareVerticesClockwiseFromTheCellCorner)
{
    TMachine m = Machine();
    // The first two stems share a cell and the third lies in another. Their sums are 0.6 m3 over
    // two stems, a mean of 0.3.
    m.stem = {Stem(1, 6500010, 500030), Stem(2, 6500012, 500032), Stem(3, 6500070, 500070)};
    m.stem[0].forestFuel.ovrehojd = U("T24");
    m.stem[2].m3sub = 0;  // a cell of no volume gives no square
    TShapeExportOptions o;
    o.stamvolKv = o.medelstam = o.ovreHojd = o.si = true;
    const TShapeSetResult r = ExportSquareShape(m, kSpecies, o, dir.path(), U("b"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.records, 1);
    // Raster origin (499990, 6499990): the stems lie in column 2, row 1.
    if (const auto p = Tool(U("shpdump"), {Shp(U("polygon"))})) {
        // Takes the first two numbers after an opening bracket, x and y, and leaves any that
        // follow.
        static const QRegularExpression re(QStringLiteral("\\(\\s*([0-9.]+),\\s*([0-9.]+)"));
        QStringList v;
        for (auto it = re.globalMatch(p->section(U("Shape:0"), 1)); it.hasNext();) {
            const auto mm = it.next();
            v << QString::number(mm.captured(1).toDouble(), 'f', 0) + U(",") +
                     QString::number(mm.captured(2).toDouble(), 'f', 0);
        }
        // A square has five vertices, as the ring ends where it began. Taking the last five drops
        // the bounds, which are printed in brackets before them.
        v = v.mid(v.size() - 5);  // after the bounds
        // Column 2 starts at 499990 + 2 * 20 = 500030 and row 1 at 6499990 + 20 = 6500010. From
        // that corner the ring goes north, east, south and back; clockwise is how the shapefile
        // format marks an outer ring.
        EXPECT_EQ(v, (QStringList{U("500030,6500010"), U("500030,6500030"), U("500050,6500030"),
                                  U("500050,6500010"), U("500030,6500010")}))
            << p->toStdString();
    }
    if (const auto d = Tool(U("ogrinfo"), {U("-ro"), U("-al"), Shp(U("polygon"))})) {
        EXPECT_TRUE(d->contains(U("OVREHOJD (Integer) = 12"))) << d->toStdString();  // Round(24 / 2)
        EXPECT_TRUE(d->contains(U("MEDELSTAM (Real) = 0.3")));
        EXPECT_TRUE(d->contains(U("STAMVOL (Real) = 0.6")));
    }
    // A height without two digits at the end must be reported by the check of the options. The
    // check is asked with square set, which the direct export above did not need, so a copy of the
    // options is changed.
    m.stem[1].forestFuel.ovrehojd = U("T2x");
    EXPECT_FALSE(CheckShapeExportOptions(m, [&] {
                     TShapeExportOptions q = o;
                     q.square = true;
                     return q;
                 }())
                     .isEmpty());
}

TEST_F(ShapeSets, ResidueFormatClasses)
{
    TMachine m = Machine();
    // The stems have species key 1, which leads to place 0 and the factor 0.5: 10000 kg gives 10 t
    // and then 5 t.
    m.inhamtArr = {0.5, -1};
    m.stem = {Stem(1, 6500010, 500010, 2, 10000), // adapted 5 t after the factor: class 5
              Stem(2, 6500010, 500050, 3, 2000),  // 1 t: one fifth, class 1
              Stem(3, 6500010, 500090, 0, 4000)}; // not adapted: 0
    TShapeExportOptions o;
    const TShapeSetResult r = ExportGrotShape(m, kSpecies, o, dir.path(), U("b"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The third stem is not adapted, but its cell has residue and still gives a point. The stems
    // lie in columns 1, 3 and 5, so the records come in the order of the stems and the classes can
    // be compared as a list.
    EXPECT_EQ(r.records, 3);
    if (const auto d = Tool(U("ogrinfo"), {U("-ro"), U("-al"), Shp(U("grot"))})) {
        static const QRegularExpression re(QStringLiteral("FORMAT \\(String\\) = (\\d)"));
        QStringList classes;
        for (auto it = re.globalMatch(*d); it.hasNext();)
            classes << it.next().captured(1);
        EXPECT_EQ(classes, (QStringList{U("5"), U("1"), U("0")})) << d->toStdString();
        EXPECT_TRUE(d->contains(U("GROTKVANT (String) = 5")));
        EXPECT_TRUE(d->contains(U("POINT (500020 6500020)")));  // centre of cell (1, 1)
        // The result can be used without a test here, because the branch is entered when ogrinfo
        // is installed.
        const QStringList f = OgrFields(*Tool(U("ogrinfo"), {U("-ro"), U("-so"), U("-al"), Shp(U("grot"))}));
        EXPECT_EQ(f, (QStringList{U("GROT Real 4.1"), U("FORMAT String 1.0"), U("GROTKVANT String 5.0")}));
    }
}

// Every set's table comes with a code page file naming Windows-1252, the
// code page of its text bytes: GDAL reads the letters, the euro sign too;
// the table's bytes and language driver stay as they were.
TEST_F(ShapeSets, CodePageFileBesideEveryTableReadsTheLetters)
{
    TMachine m = Machine();
    // The euro sign is byte 0x80 in Windows-1252 and a control character in ISO 8859-1, so it
    // tells the two code pages apart where the letter Å cannot.
    m.machineKey = U("Maskin Å€");
    m.spGrDef[0].spGrName = U("BJ€RK");
    m.spGrDef[1].spGrName = U("BJÖRK æøå");
    m.stem = {Stem(1, 6500010, 500020), Stem(2, 6500050, 500060, 3, 2000)};
    m.stem[1].spGrKey = 2;
    // The dash and the per mille sign also have bytes between 0x80 and 0x9F, 0x96 and 0x89, where
    // the two code pages differ.
    m.stem[0].stemcode = U("Töppel – ‰");
    TShapeExportOptions o;
    o.stemCode = true;
    o.stamvolKv = true;
    // The three exports share folder and base name; the set's own name keeps their files apart.
    // None may remove what the others wrote, as the full listing below shows.
    ASSERT_TRUE(ExportPointShape(m, kSpecies, o, dir.path(), U("b")).ok);
    ASSERT_TRUE(ExportSquareShape(m, kSpecies, o, dir.path(), U("b")).ok);
    ASSERT_TRUE(ExportGrotShape(m, kSpecies, o, dir.path(), U("b")).ok);
    for (const char* set : {"point", "polygon", "grot"}) {
        QFile cpg(Shp(U(set), ".cpg"));
        ASSERT_TRUE(cpg.open(QIODevice::ReadOnly)) << set;
        // The whole content is compared, so a line end after the number would fail.
        EXPECT_EQ(cpg.readAll(), QByteArray("1252")) << set;
    }
    // The listing is complete: four files for each set and no projection file, which these
    // functions do not write by themselves. Exports made through the window do have one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{U("b_grot.cpg"), U("b_grot.dbf"), U("b_grot.shp"), U("b_grot.shx"), U("b_point.cpg"),
                           U("b_point.dbf"), U("b_point.shp"), U("b_point.shx"), U("b_polygon.cpg"),
                           U("b_polygon.dbf"), U("b_polygon.shp"), U("b_polygon.shx")}));

    // The table: language driver 87 (byte 29) and the Windows-1252 bytes.
    QFile dbf(Shp(U("point"), ".dbf"));
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
    const QByteArray table = dbf.readAll();
    // The header of a dBASE table begins with 32 bytes. The length is checked before byte 29 is
    // read, so that an empty file fails here.
    ASSERT_GT(table.size(), 32);
    EXPECT_EQ(static_cast<unsigned char>(table[29]), 87);
    EXPECT_TRUE(table.contains(QByteArray("BJ\x80RK"))) << table.toHex().toStdString();
    EXPECT_TRUE(table.contains(QByteArray("BJ\xD6RK \xE6\xF8\xE5")));
    EXPECT_TRUE(table.contains(QByteArray("T\xF6ppel \x96 \x89")));
    EXPECT_FALSE(table.contains(QByteArray("\xE2\x82\xAC"))) << "no UTF-8 in the table";

    if (const auto d = Tool(U("ogrinfo"), {U("-ro"), U("-al"), Shp(U("point"))})) {
        EXPECT_TRUE(d->contains(U("TRSL (String) = BJ€RK"))) << d->toStdString();
        EXPECT_TRUE(d->contains(U("TRSL (String) = BJÖRK æøå"))) << d->toStdString();
        EXPECT_TRUE(d->contains(U("MACHINEKEY (String) = Maskin Å€"))) << d->toStdString();
        EXPECT_TRUE(d->contains(U("STAMKOD (String) = Töppel – ‰"))) << d->toStdString();
        // U+0080 would turn up if the euro byte had been read as ISO 8859-1.
        EXPECT_FALSE(d->contains(QChar(0x80))) << "no C1 control";
    }
}

// The code page file is written as every file is: a failed write leaves
// the earlier set as it was and nothing of the new one.
TEST_F(ShapeSets, CodePageFileThatCannotBeWrittenKeepsTheEarlierSet)
{
    TMachine m = Machine();
    m.stem = {Stem(1, 6500010, 500020)};
    const TShapeExportOptions o;
    ASSERT_TRUE(ExportPointShape(m, kSpecies, o, dir.path(), U("b")).ok);
    // All four files are kept, not just the code page file, because the set must be left as a
    // whole.
    QMap<QString, QByteArray> before;
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
        QFile f(Shp(U("point"), ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext;
        before[U(ext)] = f.readAll();
    }
    // A device that takes no byte, as a full disk.
    class Full : public QIODevice {
    public:
        // Opens itself, so the device is ready for writing as soon as it is made.
        Full() { open(QIODevice::WriteOnly); }

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        // Returning -1 is how a QIODevice reports a failed write. The text set here is looked for
        // in the export's message below, which shows that the device's own reason is passed on.
        qint64 writeData(const char*, qint64) override
        {
            setErrorString(U("device full"));
            return -1;
        }
    };
    // Puts the failing device in place of the file the export would write to. The message is
    // expected to name b_point.cpg, so the failure is met at the code page file.
    SetWriteDeviceWrapper([](QFile&) { return std::make_unique<Full>(); });
    // With one stem more the new set would differ from the earlier one, so files replaced by
    // mistake are noticed.
    m.stem.push_back(Stem(2, 6500050, 500060));
    const TShapeSetResult r = ExportPointShape(m, kSpecies, o, dir.path(), U("b"));
    // Removed right after the export. A failing ASSERT below would leave the test, and later tests
    // would inherit the failing device.
    SetWriteDeviceWrapper({});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(U("Kunde inte generera shapefil. Prova att korta filnamnet.\n"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(dir.path() + U("/b_point.cpg"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(U("device full"))) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(U("~tmp_"))) << r.error.toStdString();
    for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"}) {
        QFile f(Shp(U("point"), ext));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext;
        EXPECT_EQ(f.readAll(), before[U(ext)]) << ext;
    }
    // Exactly the four earlier files: neither a temporary file nor a part of the new set is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(U(" ")).toStdString();
}

namespace {

// Runs the export through the window: a sample file is opened, boxes are set, a name is entered
// and the button is clicked. The files land in a folder of that name beside the opened file.
class ShapeButton : public ChildFixture {
protected:
    std::unique_ptr<TChildForm> OpenCopy(const QString& src)
    {
        // The export folder is made beside the source file, so a copy keeps the sample data folder
        // free of output. QFile::copy does not write over an existing file; a second call for the
        // same file in one test opens the copy already there.
        const QString copy = dir.filePath(QFileInfo(src).fileName());
        QFile::copy(src, copy);
        return Open(copy);
    }
    QStringList Files(const QString& sub) const
    {
        // The names come sorted and without hidden files, so they can be compared with a written
        // list. A folder that does not exist gives an empty list.
        return QDir(dir.filePath(sub)).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

TEST_F(ShapeButton, WgsModeWritesOnlyThePointSetWithLongitudeAsX)
{
    SetLanguage(true);
    auto form = OpenCopy(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    form->rbShape->setChecked(true);
    // Both boxes ask for sets that are not written in WGS 84. The listing below must hold the
    // point set alone, and the export still counts as done.
    form->cbInklStamvolKv->setChecked(true);
    form->cbInklGrotskotning->setChecked(true);
    form->rbWGS84->setChecked(true);
    form->lblEdShpName->setText(U("w"));
    form->btnExportera->click();
    EXPECT_TRUE(form->exportOk) << messages.texts().join(U("; ")).toStdString();
    EXPECT_EQ(Files(U("w")), (QStringList{U("w_point.cpg"), U("w_point.dbf"), U("w_point.prj"), U("w_point.shp"),
                                          U("w_point.shx")}));
    const TStem* first = nullptr;
    // Stems without a position get no record, so the first placed stem is feature 0, the one
    // ogrinfo is asked for.
    for (const TStem& s : form->machine.stem)
        if (s.stemCoord.SW99X > 0 && s.stemCoord.SW99Y > 0) {
            first = &s;
            break;
        }
    ASSERT_NE(first, nullptr);
    if (const auto d = Tool(U("ogrinfo"), {U("-ro"), U("-al"), U("-fid"), U("0"), dir.filePath(U("w/w_point.shp"))})) {
        static const QRegularExpression re(QStringLiteral("POINT \\(([-0-9.]+) ([-0-9.]+)\\)"));
        const auto mm = re.match(*d);
        ASSERT_TRUE(mm.hasMatch()) << d->toStdString();
        // Longitude is X and latitude is Y. The tolerance of 1e-7 degrees is about a centimetre on
        // the ground.
        EXPECT_NEAR(mm.captured(1).toDouble(), first->stemCoord.long_, 1e-7);
        EXPECT_NEAR(mm.captured(2).toDouble(), first->stemCoord.lat, 1e-7);
    }
}

// FURU, GRAN, LAUV and TØRRGRAN (dry spruce, no stems): ROTA is the rot
// judgement of the GRAN stems and -1 for all others.
TEST_F(ShapeButton, RotaOfTheGranStemsBesideADrySpruceGroup)
{
    if (QStandardPaths::findExecutable(U("ogrinfo")).isEmpty())
        GTEST_SKIP() << "ogrinfo not installed";
    SetLanguage(true);
    auto form = OpenCopy(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
    // The group is looked up by its exact name, independent of the index the program keeps for
    // spruce. TØRRGRAN does not match.
    int gran = -1;
    for (size_t k = 0; k < form->machine.spGrDef.size(); ++k)
        if (form->machine.spGrDef[k].spGrName == U("GRAN"))
            gran = int(k);
    ASSERT_GE(gran, 0);
    form->rbShape->setChecked(true);
    form->rbSWEREF99->setChecked(true);
    form->cbInklRota->setChecked(true);
    form->lblEdShpName->setText(U("rot"));
    form->btnExportera->click();
    ASSERT_TRUE(form->exportOk) << messages.texts().join(U("; ")).toStdString();
    const QString out = *Tool(U("ogrinfo"), {U("-ro"), U("-al"), U("-q"), dir.filePath(U("rot/rot_point.shp"))});
    static const QRegularExpression re(QStringLiteral("ROTA \\(Integer\\) = (-?\\d+)"));
    QStringList rota;
    for (auto it = re.globalMatch(out); it.hasNext();)
        rota << it.next().captured(1);
    // The expected list is built from the stems in file order, with the same test for a position
    // as the export. One unplaced stem counted here would shift all that follow.
    QStringList expected;
    int granStems = 0;
    for (const TStem& s : form->machine.stem) {
        if (!(s.stemCoord.SW99X > 0 && s.stemCoord.SW99Y > 0))
            continue;
        const bool isGran = form->spGrIndexDict.value(s.spGrKey, -1) == gran;
        granStems += isGran;
        expected << (isGran ? U(s.rota ? "1" : "0") : U("-1"));
    }
    // There must be stems of both kinds. With GRAN alone, or none at all, a column filled the
    // wrong way could still match.
    EXPECT_GT(granStems, 0);
    EXPECT_LT(granStems, expected.size());
    EXPECT_EQ(rota, expected);
}

TEST_F(ShapeButton, RealFilesInEveryGridReadBackWithinAMillimetre)
{
    const QString fixtures = QStringLiteral("/work/shared/fixtures/hpr");
    // When the shared folder is missing or empty, the three sample files are used instead, so the
    // test runs in either case. entryList gives bare names, which is why the folder is put in
    // front of them below.
    QStringList files = QDir(fixtures).entryList({U("*.hpr")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        for (const char* f : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                              "HPR_V0303_SampleA_031900_20200320_MTPS.hpr"})
            files << DataFile(f);
    } else {
        for (QString& f : files)
            f = fixtures + U("/") + f;
    }
    if (QStandardPaths::findExecutable(U("ogrinfo")).isEmpty())
        GTEST_SKIP() << "ogrinfo not installed";
    SetLanguage(true);
    int n = 0;
    for (const QString& path : files) {
        auto form = OpenCopy(path);
        // A file without any position has nothing to place on a map and is passed over; the last
        // check makes sure that not all were.
        if (form->machine.maxX <= 0)
            continue;
        form->rbShape->setChecked(true);
        form->cbInklStamvolKv->setChecked(true);
        form->cbInklGrotskotning->setChecked(true);
        for (TRadioButton* grid : {form->rbSWEREF99, form->rbRT90, form->rbWGS84}) {
            messages.clear();
            grid->setChecked(true);
            // A new name for each export gives each its own folder, so that files from an earlier
            // grid are not counted.
            const QString name = U("r") + QString::number(n++);
            form->lblEdShpName->setText(name);
            form->btnExportera->click();
            ASSERT_TRUE(form->exportOk) << path.toStdString() << messages.texts().join(U("; ")).toStdString();
            const QStringList sets = Files(name).filter(U(".shp"));
            // The point, polygon and residue sets are written in the two plane grids, and the
            // point set alone in WGS 84.
            EXPECT_EQ(sets.size(), grid == form->rbWGS84 ? 1 : 3) << sets.join(U(",")).toStdString();
            // The positions are compared for SWEREF 99; for the other two grids the test stops at
            // the number of sets.
            if (grid != form->rbSWEREF99)
                continue;
            // Every placed stem in order, X easting and Y northing, within 1 mm.
            const QString out = *Tool(U("ogrinfo"), {U("-ro"), U("-al"), U("-q"), dir.filePath(name + U("/") + name + U("_point.shp"))});
            // The number pattern also takes an exponent, in case a coordinate is printed as
            // 6.5e+06.
            static const QRegularExpression re(QStringLiteral("POINT \\(([-0-9.e+]+) ([-0-9.e+]+)\\)"));
            std::vector<std::pair<double, double>> pts;
            for (auto it = re.globalMatch(out); it.hasNext();) {
                const auto mm = it.next();
                pts.emplace_back(mm.captured(1).toDouble(), mm.captured(2).toDouble());
            }
            // Moves on with placed stems only, since the others have no record. It must stay below
            // the number of points read before it is used as an index.
            std::size_t i = 0;
            for (const TStem& s : form->machine.stem) {
                if (!(s.stemCoord.SW99X > 0 && s.stemCoord.SW99Y > 0))
                    continue;
                ASSERT_LT(i, pts.size());
                EXPECT_NEAR(pts[i].first, s.stemCoord.SW99Y, 0.001);
                EXPECT_NEAR(pts[i].second, s.stemCoord.SW99X, 0.001);
                ++i;
            }
            // Catches points left over after the last placed stem, which the loop itself would not
            // notice.
            EXPECT_EQ(i, pts.size());
            EXPECT_GT(i, 0u);
        }
    }
    EXPECT_GT(n, 0);
}

TEST_F(ShapeButton, LayerAndCompanionFilesFollowTheirBoxes)
{
    SetLanguage(true);
    auto form = OpenCopy(DataFile("HPR_V0303_SampleA_031900_20200320_MTPS.hpr"));
    form->rbShape->setChecked(true);
    form->cbInklBio->setChecked(true);
    form->cbApl->setChecked(true);
    form->cbInklStamvolKv->setChecked(true);
    form->lblEdShpName->setText(U("c"));
    form->btnExportera->click();
    EXPECT_TRUE(form->exportOk);
    // The layer file goes with the point set alone, while each set has a projection file. The
    // residue box is not checked, so no residue set appears.
    EXPECT_EQ(Files(U("c")), (QStringList{U("c_point.apl"), U("c_point.cpg"), U("c_point.dbf"), U("c_point.prj"),
                                          U("c_point.shp"), U("c_point.shx"), U("c_polygon.cpg"),
                                          U("c_polygon.dbf"), U("c_polygon.prj"), U("c_polygon.shp"),
                                          U("c_polygon.shx")}));
    if (const auto s = Tool(U("ogrinfo"), {U("-ro"), U("-so"), U("-al"), dir.filePath(U("c/c_point.shp"))}))
        EXPECT_TRUE(s->contains(U("BIOANPASSN: String (1.0)"))) << s->toStdString();
}

// A module-processed file: every stem's residue and stump quantity in the
// point set as the program computes it.
TEST_F(ShapeButton, ModuleResultsReadBackForEveryStem)
{
    if (QStandardPaths::findExecutable(U("ogrinfo")).isEmpty())
        GTEST_SKIP() << "ogrinfo not installed";
    SetLanguage(true);
    auto form = OpenCopy(DataFile("xylocalc_results_3_0.hpr"));
    form->rbShape->setChecked(true);
    form->cbInklGrot->setChecked(true);
    form->cbInklStubbe->setChecked(true);
    form->lblEdShpName->setText(U("m"));
    form->btnExportera->click();
    ASSERT_TRUE(form->exportOk) << messages.texts().join(U("; ")).toStdString();
    const QString out = *Tool(U("ogrinfo"), {U("-ro"), U("-al"), U("-q"), dir.filePath(U("m/m_point.shp"))});
    static const QRegularExpression grot(QStringLiteral("GROTKVANT \\(Real\\) = ([-0-9.e+]+)"));
    static const QRegularExpression stubbe(QStringLiteral("STUBBKVANT \\(Real\\) = ([-0-9.e+]+)"));
    // The two columns are collected in record order, one value for each feature, so index i means
    // the same stem in both and in the expected lists.
    QList<double> g, st;
    for (auto it = grot.globalMatch(out); it.hasNext();)
        g << it.next().captured(1).toDouble();
    for (auto it = stubbe.globalMatch(out); it.hasNext();)
        st << it.next().captured(1).toDouble();
    QList<double> wantG, wantSt;
    for (const TStem& s : form->machine.stem)
        if (s.stemCoord.SW99X > 0 && s.stemCoord.SW99Y > 0) {
            // Rounded to the three decimals of the field, so that what is compared is the value
            // the table can hold.
            wantG << std::round(s.forestFuel.grotKgTS * 1000) / 1000;
            wantSt << std::round(s.forestFuel.stubbeKgTS * 1000) / 1000;
        }
    ASSERT_FALSE(wantG.isEmpty());
    // A value the pattern did not match would make the list shorter and shift the rest, so the
    // sizes are checked before the loop indexes the lists.
    ASSERT_EQ(g.size(), wantG.size()) << out.toStdString();
    ASSERT_EQ(st.size(), wantSt.size()) << out.toStdString();
    bool over = false;
    for (int i = 0; i < g.size(); ++i) {
        EXPECT_NEAR(g[i], wantG[i], 5e-4) << i;
        EXPECT_NEAR(st[i], wantSt[i], 5e-4) << i;
        // 99.999 is the largest value with two digits before the point. At least one stem must
        // exceed it, or the file would not show that larger amounts are written.
        over = over || wantG[i] > 99.999;
    }
    EXPECT_TRUE(over) << "the fixture should hold a stem over the old field width";
}

// The square and residue sets are not written in WGS 84; the window says so.
TEST_F(ShapeButton, SetsSkippedInWgs84AreReported)
{
    for (const bool swedish : {false, true}) {
        SetLanguage(swedish);
        messages.clear();
        auto form = OpenCopy(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
        form->rbShape->setChecked(true);
        form->rbWGS84->setChecked(true);
        form->lblEdShpName->setText(U("s"));
        // The first export asks for the point set alone. Nothing is left out, so there must be no
        // message.
        form->btnExportera->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << "nothing was skipped: " << messages.texts().join(U("; ")).toStdString();
        form->cbInklStamvolKv->setChecked(true);
        // The same name is exported again, now with the square set asked for. One message must say
        // what was not written, and the export still succeeds because the point set was.
        form->btnExportera->click();
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts()[0].contains(swedish ? U("skrevs inte") : U("were not written")))
            << messages.texts()[0].toStdString();
        EXPECT_TRUE(form->exportOk);
    }
}

TEST_F(ShapeButton, ANameTooLongForOneSetRefusesTheWholeExport)
{
    // With a base of 244 bytes the point set's names fit (254 bytes) and the
    // polygon set's do not (256): nothing is written, and no "Klar!".
    for (const bool swedish : {true, false}) {
        SCOPED_TRACE(swedish ? "sv" : "en");
        SetLanguage(swedish);
        messages.clear();
        auto form = OpenCopy(DataFile("HPR_V0300_SampleB_020125_20210211.hpr"));
        form->rbShape->setChecked(true);
        form->cbInklStamvolKv->setChecked(true);
        form->cbInklGrotskotning->setChecked(true);
        form->rbSWEREF99->setChecked(true);
        // One letter is one byte, so the base is 244 bytes. The folder takes the same name and
        // fits, which leaves the file names to cause the refusal.
        const QString base(244, u'n');
        form->lblEdShpName->setText(base);
        form->btnExportera->click();
        EXPECT_FALSE(form->exportOk);
        // The label stays hidden after a refused export, in line with exportOk being false.
        EXPECT_TRUE(form->Label17->isHidden());
        // The residue set was asked for as well, but the refusal is told once for the whole export
        // and not for each set.
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(U("; ")).toStdString();
        const QString text = messages.texts()[0];
        EXPECT_TRUE(text.startsWith(swedish ? U("Kunde inte generera shapefil. Prova att korta filnamnet.")
                                            : U("Could not generate shape file. Try shorter file name.")))
            << text.toStdString();
        // The message names the set that does not fit, although the point set would have fitted.
        EXPECT_TRUE(text.contains(base + U("_polygon.shp"))) << text.toStdString();
        EXPECT_TRUE(text.contains(U("File name too long"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(swedish ? U("Inget exporterades.") : U("Nothing was exported."))) << text.toStdString();
        // The folder itself must be absent as well, so the refusal leaves no empty folder behind.
        EXPECT_FALSE(QDir(dir.filePath(base)).exists())
            << QDir(dir.filePath(base)).entryList(QDir::Files | QDir::Hidden).join(U(" ")).toStdString();
        // A base that fits every set writes them all.
        messages.clear();
        // With 240 letters the longest of these shapefile names, ending in _polygon.shp, has 252
        // bytes and fits. The same window is used, so the refusal must not stand in the way of the
        // next export.
        form->lblEdShpName->setText(QString(240, u'm'));
        form->btnExportera->click();
        EXPECT_TRUE(form->exportOk) << messages.texts().join(U("; ")).toStdString();
        // Five files belong to the polygon set here: the shapes, the index, the table, the code
        // page and the projection.
        EXPECT_EQ(QDir(dir.filePath(QString(240, u'm'))).entryList(QDir::Files).filter(U("_polygon.")).size(), 5);
    }
}
