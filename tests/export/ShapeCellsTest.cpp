// The square and residue shapefile sets bin the stems into the occupied 20 m
// cells only. What they write must be what the dense rasters over the whole
// extent wrote: the dense binning is kept here as the reference, and the sets
// written for the real sample files and for a generated object of many stems
// are read back with shapelib and compared record by record.
#include "core/ChildTestSupport.h"
#include "export/ShapeExport.h"

#include "analyses/MapAnalyses.h"
#include "analyses/MapSetup.h"
#include "common/Numbers.h"

#include <QTemporaryDir>

#include <shapefil.h>

#include <cmath>
#include <random>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Both sides of the comparison take this shape: the reference computed by the Dense functions and
// the set read back by ReadSet. Values are matched by position, so the order in which a Dense
// function fills numbers and texts must be that of the field names given to ReadSet.
struct TRecord {
    double x = 0, y = 0;           // first vertex, or the point
    std::vector<double> numbers;   // the numeric fields in order
    std::vector<QString> texts;    // the text fields in order
};

// A unit outside 0 to 5 falls back to entry 0, the dry mass. The kilogram and kWh values are
// divided by 1000, so 2500 kg gives 2.5; the two volumes are taken as they are.
double ResidueInUnit(const TForestFuel& ff, int unit)
{
    const double v[6] = {ff.grotKgTS / 1000, ff.grotKg / 1000, ff.grotm3s, ff.grotm3fub, ff.grotkWhTorr / 1000,
                         ff.grotkWhFuktig / 1000};
    return v[unit >= 0 && unit < 6 ? unit : 0];
}

// The key leads through dict to a group index, and the index to the factor. An unknown key, an
// index beyond either array or a negative entry gives 1.0. In the generated object keys 1, 2 and 3
// give 0.7, 1.0 (entry -1) and 0.5.
double Factor(const TMachine& m, const QHash<int, int>& dict, const TStem& s)
{
    const int k = dict.value(s.spGrKey, -1);
    if (k < 0 || k >= int(m.spGrDef.size()) || k >= int(m.inhamtArr.size()) || m.inhamtArr[size_t(k)] < 0)
        return 1.0;
    return m.inhamtArr[size_t(k)];
}

// Reads the last two characters: "T24" gives 24, "T2x" or a text shorter than two gives false. On
// false v is left untouched, so the caller must set it first.
bool TwoDigits(const QString& t, int& v)
{
    if (t.size() < 2 || !t.at(t.size() - 2).isDigit() || !t.at(t.size() - 1).isDigit())
        return false;
    v = t.right(2).toInt();
    return true;
}

// The squares as the dense raster wrote them: every cell, column by column.
std::vector<TRecord> DenseSquares(const TMachine& m, const QHash<int, int>& dict, const TShapeExportOptions& o)
{
    const TFuelRaster r = FuelRaster(m);
    const size_t n = size_t(r.columns) * size_t(r.rows);
    std::vector<double> count(n), vol(n), grot(n), ovre(n);
    for (const TStem& s : m.stem) {
        int c = 0, w = 0;
        if (!HasGridPosition(s.stemCoord) || !r.Cell(s.stemCoord.SW99X, s.stemCoord.SW99Y, c, w))
            continue;
        // Cells are numbered column by column: with 6 rows, cell (2, 1) is 2 * 6 + 1 = 13. The
        // loop that writes the records must use the same formula.
        const size_t i = size_t(c) * size_t(r.rows) + size_t(w);
        count[i] += 1;
        vol[i] += s.m3sub;
        // Choice 0 adds the residue of every placed stem, 1 and 2 add that of stems with bioAdapt
        // above 1, and 2 also applies the group's factor. An adapted stem of 2000 kg with factor
        // 0.5 adds 2.0, 2.0 and 1.0 in unit 0.
        if (o.grotUrval == 0 || s.bioAdapt > 1)
            grot[i] += ResidueInUnit(s.forestFuel, o.grotKvUnit) * (o.grotUrval == 2 ? Factor(m, dict, s) : 1.0);
        int h = 0;
        // A stem without a readable height adds nothing here but is still in count, by which the
        // sum is divided later. The mean is thus over all stems of the cell: T24 and one empty
        // text give 12.
        if (TwoDigits(s.forestFuel.ovrehojd, h))
            ovre[i] += h;
    }
    double x0 = 0, y0 = 0;
    ShapeGridOrigin(m, r, o.grid, x0, y0);
    std::vector<TRecord> out;
    for (int c = 0; c < r.columns; ++c)
        for (int w = 0; w < r.rows; ++w) {
            const size_t i = size_t(c) * size_t(r.rows) + size_t(w);
            // A cell whose stems have no volume gives no record, and the test on count keeps the
            // divisions below away from zero.
            if (!(count[i] > 0 && vol[i] > 0))
                continue;
            TRecord rec;
            rec.x = x0 + c * 20;
            rec.y = y0 + w * 20;
            // The order is STAMVOL, MEDELSTAM, GROT, OVREHOJD, as the test reads them. The residue
            // is rounded to one decimal before it is compared: 12.34 becomes 123 and then 12.3.
            rec.numbers = {vol[i], vol[i] / count[i], Round(grot[i] * 10) / 10.0, double(Round(ovre[i] / count[i]))};
            QString si;
            // The first number of the entry chooses the letter, G when it is not zero and T
            // otherwise; the second is the index itself. No entry, or an index of 0 or less,
            // leaves the text empty.
            if (const auto* v = m.SIArr.find(c, w); v && (*v)[1] > 0)
                si = ((*v)[0] != 0 ? QStringLiteral("G") : QStringLiteral("T")) + IntToStr((*v)[1]);
            rec.texts = {si};
            out.push_back(rec);
        }
    return out;
}

// The residue points as the dense raster wrote them.
std::vector<TRecord> DenseResidues(const TMachine& m, const QHash<int, int>& dict, const TShapeExportOptions& o)
{
    const TFuelRaster r = FuelRaster(m);
    const size_t n = size_t(r.columns) * size_t(r.rows);
    std::vector<double> total(n), adapted(n);
    for (const TStem& s : m.stem) {
        int c = 0, w = 0;
        if (!HasGridPosition(s.stemCoord) || !r.Cell(s.stemCoord.SW99X, s.stemCoord.SW99Y, c, w))
            continue;
        const size_t i = size_t(c) * size_t(r.rows) + size_t(w);
        // Unlike the squares, the residue points do not look at grotUrval: the factor is applied
        // to every placed stem, and total and adapted are both kept.
        const double v = ResidueInUnit(s.forestFuel, o.grotskotningUnit) * Factor(m, dict, s);
        total[i] += v;
        if (s.bioAdapt > 1)
            adapted[i] += v;
    }
    // The largest adapted amount of any cell is the scale of the classes below, so it must be
    // known before the first record is made.
    double M = 0;
    for (double a : adapted)
        M = std::max(M, a);
    double x0 = 0, y0 = 0;
    ShapeGridOrigin(m, r, o.grid, x0, y0);
    std::vector<TRecord> out;
    for (int c = 0; c < r.columns; ++c)
        for (int w = 0; w < r.rows; ++w) {
            const size_t i = size_t(c) * size_t(r.rows) + size_t(w);
            // The test is on total, so a cell with residue but no adapted stem still gives a
            // point, with amount 0 and class 0.
            if (!(total[i] > 0))
                continue;
            const double a = Round(adapted[i] * 10) / 10.0;
            TRecord rec;
            rec.x = x0 + (c + 0.5) * 20;
            rec.y = y0 + (w + 0.5) * 20;
            rec.numbers = {a};
            // The class is the share of the largest cell in fifths, rounded up and taken from the
            // unrounded sum: with M = 5 an amount of 1 gives 1 and 5 gives 5. The smallest
            // positive amount gives class 1. M is above zero whenever the division is reached.
            rec.texts = {adapted[i] > 0 ? IntToStr(std::int64_t(std::ceil(5 * adapted[i] / M))) : QStringLiteral("0"),
                         FloatToStr(a)};
            out.push_back(rec);
        }
    return out;
}

// Opens the shapes and the table from one base name and pairs shape i with row i. Fields are
// looked up by name, so this does not check their order in the table.
std::vector<TRecord> ReadSet(const QString& base, const QStringList& numbers, const QStringList& texts)
{
    std::vector<TRecord> out;
    const QByteArray name = QFile::encodeName(base);
    SHPHandle shp = SHPOpen(name.constData(), "rb");
    DBFHandle dbf = DBFOpen(name.constData(), "rb");
    EXPECT_TRUE(shp && dbf) << base.toStdString();
    // EXPECT_TRUE does not leave the function, so a set that did not open ends here. The handle
    // that did open must still be closed.
    if (!shp || !dbf) {
        if (shp)
            SHPClose(shp);
        if (dbf)
            DBFClose(dbf);
        return out;
    }
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), count);
    for (int i = 0; i < count; ++i) {
        TRecord r;
        // The object belongs to the caller and must be destroyed. One that cannot be read leaves x
        // and y at 0, and the comparison then fails.
        if (SHPObject* o = SHPReadObject(shp, i)) {
            if (o->nVertices > 0) {
                r.x = o->padfX[0];
                r.y = o->padfY[0];
            }
            SHPDestroyObject(o);
        }
        for (const QString& f : numbers)
            r.numbers.push_back(DBFReadDoubleAttribute(dbf, i, DBFGetFieldIndex(dbf, f.toLatin1().constData())));
        for (const QString& f : texts)
            r.texts.push_back(
                QString::fromLatin1(DBFReadStringAttribute(dbf, i, DBFGetFieldIndex(dbf, f.toLatin1().constData())))
                    .trimmed());
        out.push_back(r);
    }
    SHPClose(shp);
    DBFClose(dbf);
    return out;
}

// Records are compared by position, so their order is checked too. A failed ASSERT leaves this
// function but not the test that called it; the sizes are checked first so that no index runs past
// the end.
void ExpectSameRecords(const std::vector<TRecord>& got, const std::vector<TRecord>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << what << " record " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << what << " record " << i;
        ASSERT_EQ(got[i].numbers.size(), want[i].numbers.size());
        // The fixed part of the tolerance is half a unit of the third decimal. The relative part
        // leaves room for the floating-point sums of large values.
        for (size_t k = 0; k < got[i].numbers.size(); ++k)
            EXPECT_NEAR(got[i].numbers[k], want[i].numbers[k], 0.0005 + 1e-9 * std::fabs(want[i].numbers[k]))
                << what << " record " << i << " field " << k;
        EXPECT_EQ(got[i].texts, want[i].texts) << what << " record " << i;
    }
}

// A normal object of many stems: about 500 by 300 m, shared cells, fuel
// values, bio-fuel adaption and dominant heights.
TMachine GeneratedObject(QHash<int, int>& dict)
{
    TMachine m;
    m.spGrDef.resize(3);
    m.inhamtArr = {0.7, -1, 0.5};
    dict = {{1, 0}, {2, 1}, {3, 2}};
    // The fixed seed makes a run repeatable with the same standard library; the distributions may
    // give other numbers with another one.
    std::mt19937 rng(27);
    std::uniform_real_distribution<double> east(0, 500), north(0, 300), vol(0, 0.9), grot(0, 60);
    std::uniform_int_distribution<int> species(1, 3), bio(0, 3), height(14, 30), pick(0, 9);
    m.minX = m.minY = TMachine::NoExtentMin;
    m.maxX = m.maxY = 0;
    // The area is about 25 by 15 cells of 20 m, 375 in all, so 1500 stems give about four to a
    // cell.
    for (int i = 0; i < 1500; ++i) {
        TStem s;
        s.stemKey = i + 1;
        s.spGrKey = species(rng);
        s.stemCoord.SW99Y = 500000 + east(rng);
        s.stemCoord.SW99X = 6500000 + north(rng);
        s.m3sub = vol(rng);
        s.bioAdapt = std::uint8_t(bio(rng));
        s.forestFuel.grotKgTS = grot(rng);
        if (pick(rng) < 6)
            s.forestFuel.ovrehojd = (pick(rng) < 5 ? QStringLiteral("T") : QStringLiteral("G")) + IntToStr(height(rng));
        m.minX = std::min(m.minX, int(s.stemCoord.SW99X));
        m.maxX = std::max(m.maxX, int(s.stemCoord.SW99X));
        m.minY = std::min(m.minY, int(s.stemCoord.SW99Y));
        m.maxY = std::max(m.maxY, int(s.stemCoord.SW99Y));
        // The index is taken before the stem is added, so it is the place the stem is about to
        // get.
        m.stemNumArr.push_back(int(m.stem.size()));
        m.stem.push_back(s);
    }
    // The site index map needs all the stems and the final extent, so it is made after the loop.
    const TMapExtent e = MapExtent(m);
    m.SIArr = SiteIndexMap(m, CellRaster(e.bottomMin, e.leftMin, e.columns, e.rows), 100).SIArr;
    return m;
}

class ShapeCells : public ChildFixture {};

} // namespace

TEST_F(ShapeCells, SquareAndResidueSetsAreThoseOfTheDenseRaster)
{
    int squares = 0;
    // The three values of grotUrval take different branches in DenseSquares, so each object goes
    // through all of them. An ASSERT that fails in this lambda ends the current call, not the
    // test.
    auto compare = [&](const TMachine& m, const QHash<int, int>& dict, const std::string& name) {
        for (int urval = 0; urval < 3; ++urval) {
            TShapeExportOptions o;
            o.stamvolKv = o.medelstam = o.grotKv = o.ovreHojd = o.si = true;
            o.grotUrval = urval;
            const std::string what = name + " urval " + std::to_string(urval);
            // A new folder for each run, so that no set of an earlier run can be read by mistake.
            QTemporaryDir out;
            const TShapeSetResult sq = ExportSquareShape(m, dict, o, out.path(), QStringLiteral("c"));
            ASSERT_TRUE(sq.ok) << what << " " << sq.error.toStdString();
            const TShapeSetResult gr = ExportGrotShape(m, dict, o, out.path(), QStringLiteral("c"));
            ASSERT_TRUE(gr.ok) << what << " " << gr.error.toStdString();
            const auto wantSquares = DenseSquares(m, dict, o);
            ExpectSameRecords(ReadSet(out.filePath(QStringLiteral("c_polygon")),
                                      {"STAMVOL", "MEDELSTAM", "GROT", "OVREHOJD"}, {"SI"}),
                              wantSquares, what + " squares");
            ExpectSameRecords(ReadSet(out.filePath(QStringLiteral("c_grot")), {"GROT"}, {"FORMAT", "GROTKVANT"}),
                              DenseResidues(m, dict, o), what + " residues");
            squares += int(wantSquares.size());
        }
    };
    for (const char* name : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                             "HPR_V0303_SampleA_031900_20200320_MTPS.hpr", "xylocalc_results_3_0.hpr"}) {
        auto form = Open(DataFile(name));
        ASSERT_TRUE(form->creationError.isEmpty()) << name;
        compare(form->machine, form->spGrIndexDict, name);
    }
    QHash<int, int> dict;
    const TMachine m = GeneratedObject(dict);
    // With an empty map every SI text would be blank on both sides and the comparison would say
    // nothing about it.
    ASSERT_FALSE(m.SIArr.empty());
    compare(m, dict, "generated");
    // Two empty sets also compare equal. The sum over all objects and choices shows that squares
    // were in fact compared.
    EXPECT_GT(squares, 300);
}
