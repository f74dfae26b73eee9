// The cell maps, site-index map, fuel cells and area strips keep only the
// occupied cells. Their results must be those of the dense rasters over the
// whole extent that they replace: the dense forms are kept here as the
// reference and both are run on the real sample files and on a generated
// object of many stems.
#include "analyses/FuelForecast.h"
#include "analyses/MapFixture.h"
#include "analyses/SiteIndex.h"
#include "common/CellTable.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "core/StandExtent.h"

#include <QElapsedTimer>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace reference {

// ---- the dense forms ---------------------------------------------------------------

TCellMapsResult CellMaps(const TMachine& m, const QHash<int, int>& spGrIndexDict, const TCellRaster& raster,
                         const TCellMapOptions& options)
{
    TCellMapsResult r;
    r.raster = raster;
    // A negative raster count becomes 0 here. Converted to size_t unclamped, it would turn into an
    // enormous size for the three vectors.
    const size_t n = size_t(std::max<std::int64_t>(0, raster.count()));
    std::vector<int> count(n, 0);
    std::vector<double> vol(n, 0.0), grot(n, 0.0);
    for (int entry : m.stemNumArr) {
        const TStem* s = StemOfEntry(m, entry);
        if (!s || !HasGridPosition(s->stemCoord))
            continue;
        int c = 0, row = 0;
        // The axes follow the Swedish grid, where Y runs east and X runs north, so Y is passed
        // first to get the column. The raster in FuelCells takes the same two values in the
        // opposite order.
        if (!raster.cellOf(s->stemCoord.SW99Y, s->stemCoord.SW99X, c, row))
            continue;
        // Cells are numbered row by row: with 30 columns, row 2 and column 5 is index 65. The
        // output loop undoes this with % and /, so the lists come out in row order, which the
        // comparison depends on.
        const size_t k = size_t(row) * size_t(raster.columns) + size_t(c);
        const bool felled = IsFelledEntry(entry);
        // Felled entries never reach the count or the volume; at most they add residue, and only
        // with inclFelledResidues. A cell can therefore have residue while its count is 0.
        if (!felled) {
            ++count[k];
            vol[k] += s->m3sub;
        }
        // Choice 0 takes the residue of every stem let through. The other choices take only stems
        // with bioAdapt above 1.
        if ((!felled || options.inclFelledResidues) && (options.residueChoice == 0 || s->bioAdapt > 1)) {
            double factor = 1.0;
            if (options.residueChoice == 2) {
                const int sp = spGrIndexDict.value(s->spGrKey, -1);
                // A species missing from the dictionary, an index past the end of inhamtArr or a
                // negative share leaves the factor at 1, so the full weight is counted instead of
                // none.
                if (sp >= 0 && sp < int(m.inhamtArr.size()) && m.inhamtArr[size_t(sp)] >= 0)
                    factor = m.inhamtArr[size_t(sp)];
            }
            grot[k] += factor * s->forestFuel.grotKgTS;
        }
    }
    // The maxima need a pass of their own, because each colour is a cell's value relative to the
    // largest one and that is known only after the last cell.
    for (size_t k = 0; k < n; ++k) {
        r.vMax = std::max(r.vMax, vol[k]);
        if (count[k] > 0)
            r.mMax = std::max(r.mMax, vol[k] / count[k]);
        r.gMax = std::max(r.gMax, grot[k]);
    }
    for (size_t k = 0; k < n; ++k) {
        const int c = int(k % size_t(raster.columns));
        const int row = int(k / size_t(raster.columns));
        if (vol[k] > 0 && r.vMax > 0)
            r.volume.push_back({c, row, vol[k], ColorRamp(vol[k] / r.vMax, 1), {}});
        // The count is tested before dividing, since a cell reached only by felled stems has no
        // stem to average over.
        if (count[k] > 0 && vol[k] > 0 && r.mMax > 0) {
            const double mean = vol[k] / count[k];
            r.meanStem.push_back({c, row, mean, ColorRamp(mean / r.mMax, 1), {}});
        }
        if (grot[k] > 0 && r.gMax > 0)
            r.residue.push_back({c, row, grot[k], ColorRamp(grot[k] / r.gMax, 1), {}});
    }
    // Worked numbers for the three scale tops: a vMax of 12 gives 300, an mMax of 0.2346 is
    // rounded at the third decimal to 0.235, and a gMax of 800 gives 20. With no stems all three
    // are made from 0.
    r.volumeTop = IntToStr(Round(r.vMax / 0.04)) + QStringLiteral("  ");
    r.meanStemTop = FloatToStr(double(Round(r.mMax * 1000)) / 1000.0);
    r.residueTop = IntToStr(Round(r.gMax / 40)) + QStringLiteral("  ");
    return r;
}

// Result of the dense site-index map. The pairs in SIArr hold species code and value, and stay {0,
// 0} where no value was worked out. mean and maximum are indexed by species code.
struct TDenseSiteIndex {
    std::vector<std::vector<std::vector<int>>> SIArr; // columns x rows x 2
    std::vector<TMapCell> cells;
    QString SI;
    std::array<int, 2> mean{}, maximum{};
};

// Each cell takes the species with the most votes, then the mean of its stems' heights converted
// to that species at the given age. The object's own index is the mean of the cell values
// converted to the species that has the most cells.
TDenseSiteIndex SiteIndexMap(const TMachine& m, const TCellRaster& raster, int age)
{
    TDenseSiteIndex r;
    const int C = std::max(0, raster.columns), R = std::max(0, raster.rows);
    r.SIArr.assign(size_t(C), std::vector<std::vector<int>>(size_t(R), std::vector<int>(2, 0)));
    const size_t n = size_t(C) * size_t(R);
    std::vector<std::vector<int>> stems(n);
    std::vector<std::array<int, 2>> votes(n, {0, 0});
    for (int i = 0; i < int(m.stem.size()); ++i) {
        const TStem& s = m.stem[size_t(i)];
        if (!HasGridPosition(s.stemCoord) || s.forestFuel.ovrehojd.isEmpty())
            continue;
        int c = 0, row = 0;
        if (!raster.cellOf(s.stemCoord.SW99Y, s.stemCoord.SW99X, c, row))
            continue;
        const size_t k = size_t(row) * size_t(C) + size_t(c);
        // The stem joins the cell's list before its species code is checked. A stem with another
        // code casts no vote, yet it still counts in both the sum and the divisor of the cell's
        // mean.
        stems[k].push_back(i);
        const int code = SISpeciesCode(s.forestFuel.ovrehojd);
        if (code == SiPine || code == SiSpruce)
            ++votes[k][size_t(code)];
    }
    // An age of 0 or less means 100, so the test's ages 0 and 100 take the same path from here on.
    const int useAge = age > 0 ? age : 100;
    std::array<int, 2> cellsOf{0, 0};
    std::array<double, 2> sumOf{0, 0};
    struct Cell {
        int c, row, species, value;
    };
    std::vector<Cell> cells;
    for (size_t k = 0; k < n; ++k) {
        // A cell without a pine or spruce vote gets no value. A cell that passes has at least one
        // stem in its list, which keeps the division by stems[k].size() below from being by zero.
        if (std::max(votes[k][0], votes[k][1]) <= 0)
            continue;
        // A tie goes to spruce, as does the choice of the object's species further down.
        const int species = votes[k][0] > votes[k][1] ? SiPine : SiSpruce;
        double sum = 0;
        for (int i : stems[k])
            sum += SIHeightAtAge(m, i, SISpeciesCode(m.stem[size_t(i)].forestFuel.ovrehojd), species, useAge);
        int value = int(Round(sum / double(stems[k].size())));
        // The cap is applied after rounding and depends on the cell's species: a mean of 37
        // becomes 34 in a pine cell and stays 37 in a spruce cell. The means and maxima below use
        // the capped value.
        value = std::min(value, species == SiPine ? 34 : 40);
        const int c = int(k % size_t(C)), row = int(k / size_t(C));
        r.SIArr[size_t(c)][size_t(row)] = {species, value};
        ++cellsOf[size_t(species)];
        sumOf[size_t(species)] += value;
        r.maximum[size_t(species)] = std::max(r.maximum[size_t(species)], value);
        cells.push_back({c, row, species, value});
    }
    for (int sp = 0; sp < 2; ++sp)
        if (cellsOf[size_t(sp)] > 0)
            r.mean[size_t(sp)] = int(Round(sumOf[size_t(sp)] / cellsOf[size_t(sp)]));
    // Leaving here keeps SI empty and the cell list without entries, and avoids dividing by zero
    // cells below. The test reads an empty SI as an object without a site index.
    if (cellsOf[0] + cellsOf[1] == 0)
        return r;
    const int object = cellsOf[0] > cellsOf[1] ? SiPine : SiSpruce;
    double mean = 0;
    // The colours need the final maximum of each species, so drawing waits for this second loop. A
    // cell with value 0 is not drawn but still weighs in the object's mean.
    for (const Cell& c : cells) {
        mean += ConvertSI(c.value, c.species, object);
        if (c.value > 0 && r.maximum[size_t(c.species)] > 0)
            r.cells.push_back({c.c, c.row, double(c.value),
                               ColorRamp(double(c.value) / r.maximum[size_t(c.species)], c.species == SiPine ? 1 : 2),
                               IntToStr(c.value)});
    }
    mean /= double(cellsOf[0] + cellsOf[1]);
    r.SI = (object == SiPine ? QStringLiteral("T") : QStringLiteral("G")) + IntToStr(Round(mean));
    return r;
}

// The residue forecast's cell squares: states over every cell, drawn column
// by column.
TMapBubbleSeries FuelCells(const TMachine& m, const TGrotOptions& o)
{
    const TFuelRaster r = FuelRaster(m);
    // -1 is a cell without a counted stem, 0 one with only excluded stems and 1 one with at least
    // one included stem.
    std::vector<int> state(std::size_t(r.columns) * std::size_t(r.rows), -1);
    auto mark = [&](const TStem& s, int v) {
        int c = 0, w = 0;
        if (!r.Cell(s.stemCoord.SW99X, s.stemCoord.SW99Y, c, w))
            return;
        // Cells are numbered column by column here, unlike in the cell maps: the column is
        // multiplied by the number of rows. The output loop reads them with the same formula.
        int& st = state[std::size_t(c) * r.rows + w];
        // Keeping the larger state makes the result independent of stem order: an excluded stem
        // that comes after an included one cannot take the cell back to 0.
        st = std::max(st, v);
    };
    for (const int e : m.stemNumArr) {
        const bool felled = IsFelledEntry(e);
        if (felled && !o.inklFallda)
            continue;
        const TStem* s = StemOfEntry(m, e);
        if (!s)
            continue;
        const bool pos = HasGridPosition(s->stemCoord);
        if (pos)
            mark(*s, 0);
        if ((o.urval == 0 || s->bioAdapt > 1) && pos)
            mark(*s, 1);
    }
    TMapBubbleSeries out;
    for (int c = 0; c < r.columns; ++c)
        for (int w = 0; w < r.rows; ++w) {
            const int st = state[std::size_t(c) * r.rows + w];
            if (st < 0)
                continue;
            // The point is the middle of a 20 m cell, so column 3 lies at xMin + 70, and the
            // radius of 10 reaches its edges.
            out.x.push_back(r.xMin + c * 20 + 10);
            out.y.push_back(r.yMin + w * 20 + 10);
            out.radii.push_back(10);
            out.colors.push_back(st == 0 ? kFuelExcluded : kFuelCellIncluded);
        }
    return out;
}

// The strips between neighbouring positions over cells of the whole extent.
void DrawAreaStrips(QImage& picture, const TMachine& m, const TAreaGeometry& g, const TAreaOptions& o)
{
    // The picture is filled before the checks, so an object without an extent still yields a plain
    // white picture and not uninitialised pixels.
    picture.fill(kAreaWhite);
    // A distance below 1 has to stop here, because it is the divisor of the grid below.
    if (m.maxX <= 0 || picture.isNull() || o.distance < 1)
        return;
    const int d = o.distance;
    // The added 1 makes room for the last, partly covered cell: 95 m at a distance of 10 gives 9 +
    // 1 = 10 rows, and a stem at offset 95 falls in row 9.
    const int rows = (m.maxY - m.minY) / d + 1;
    const int cols = (m.maxX - m.minX) / d + 1;
    std::vector<std::vector<QPoint>> cells(size_t(rows) * size_t(cols));
    std::unordered_set<std::int64_t> seen;
    auto place = [&](const TStem& s) {
        if (!HasGridPosition(s.stemCoord))
            return;
        const int e = int(Round(s.stemCoord.SW99Y));
        const int n = int(Round(s.stemCoord.SW99X));
        // This must be tested before the division. Integer division truncates towards zero, so a
        // stem 5 m outside the minimum would otherwise land in cell 0 at a distance of 10.
        if (e < m.minY || n < m.minX)
            return;
        const int r = (e - m.minY) / d, c = (n - m.minX) / d;
        if (r >= rows || c >= cols)
            return;
        // Stems that round to the same whole metre count as one position, so no line is drawn from
        // a point to itself. The key joins both coordinates and is unique while the north value
        // lies from 0 to 99999999.
        if (seen.insert(std::int64_t(e) * 100000000 + n).second)
            cells[size_t(r) * size_t(cols) + size_t(c)].push_back(QPoint(e, n));
    };
    for (const TStem& s : m.stem)
        place(s);
    if (o.inclFelled)
        for (const TStem& s : m.felledStem)
            place(s);
    QPainter p(&picture);
    // Without antialiasing no blended edge colours arise, so a pixel is either strip or
    // background.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor::fromRgb(kAreaMoneyGreen));
    // A product below 0.5 rounds to a width of 0, which Qt draws as a line one pixel wide, so
    // narrow strips at a coarse scale do not vanish.
    pen.setWidth(int(Round(o.width * g.xPixelsPerMeter)));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(QColor::fromRgb(kAreaMoneyGreen));
    auto pix = [&](QPoint a) {
        const QPointF f = g.toPixel(a.x(), a.y());
        return QPoint(int(Round(f.x())), int(Round(f.y())));
    };
    // Four of the eight neighbours are enough: the other four are their opposites, and those pairs
    // are met when the loop stands in the other cell. Positions are whole metres and cells are d
    // wide, so two positions within the distance are never more than one cell apart.
    static constexpr int kNeighbours[4][2] = {{-1, 1}, {0, 1}, {1, 0}, {1, 1}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const auto& here = cells[size_t(r) * size_t(cols) + size_t(c)];
            for (size_t i = 0; i < here.size(); ++i) {
                // Pairs within one cell are joined without a distance check. At a distance of 10
                // two corners can be 9 m apart both ways, 12.7 m in all, and still get a strip.
                for (size_t j = i + 1; j < here.size(); ++j)
                    p.drawLine(pix(here[i]), pix(here[j]));
                for (const auto& nb : kNeighbours) {
                    const int rr = r + nb[0], cc = c + nb[1];
                    if (rr < 0 || rr >= rows || cc < 0 || cc >= cols)
                        continue;
                    for (const QPoint& q : cells[size_t(rr) * size_t(cols) + size_t(cc)]) {
                        const double dx = q.x() - here[i].x(), dy = q.y() - here[i].y();
                        // The distance is rounded before it is compared: at a limit of 10, offsets
                        // of 10 and 3 m give 10.44 and are joined, while 10 and 4 m give 10.77,
                        // which rounds to 11, and are not.
                        if (Round(std::sqrt(dx * dx + dy * dy)) <= d)
                            p.drawLine(pix(here[i]), pix(q));
                    }
                }
            }
        }
}

} // namespace reference

namespace {

// Species keys count from 1 and indices into spGrDef from 0, so key 1 leads to index 0. The
// generated object draws its species from 1 to 3 to match its three definitions.
QHash<int, int> SpeciesDict(const TMachine& m)
{
    QHash<int, int> dict;
    for (int k = 0; k < int(m.spGrDef.size()); ++k)
        dict.insert(k + 1, k);
    return dict;
}

// A normal object of many stems: about 600 by 400 m, positions with decimals,
// stems that share cells, felled stems, fuel values, bio-fuel adaption and
// dominant heights of both species.
TMachine GeneratedObject()
{
    TMachine m;
    m.spGrDef.resize(3);
    m.spGrDef[0].spGrName = QStringLiteral("Tall");
    m.spGrDef[1].spGrName = QStringLiteral("Gran");
    m.spGrDef[2].spGrName = QStringLiteral("Björk");
    // The negative share of the second species sends its stems through the branch of the residue
    // weighting that keeps the factor at 1.
    m.inhamtArr = {0.7, -1, 0.5};
    // The fixed seed gives the same object on each run of a build. Other standard libraries may
    // draw other numbers from it, which does no harm to the comparisons, as both forms get the
    // same object.
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> east(0, 600), north(0, 400), vol(0, 1.2), grot(0, 90);
    std::uniform_int_distribution<int> species(1, 3), bio(0, 3), height(14, 30), pick(0, 9);
    for (int i = 0; i < 2500; ++i) {
        TStem s = PlacedStem(species(rng), kE0 + east(rng), kN0 + north(rng), vol(rng));
        s.stemKey = i + 1;
        s.bioAdapt = std::uint8_t(bio(rng));
        s.forestFuel.grotKgTS = grot(rng);
        // About six in ten stems get a height, split evenly between T and G. The rest keep an
        // empty text, which the site-index map passes over.
        if (pick(rng) < 6)
            s.forestFuel.ovrehojd = (pick(rng) < 5 ? QStringLiteral("T") : QStringLiteral("G")) + IntToStr(height(rng));
        if (pick(rng) == 0)
            s.stemCoord.SW99X = 0; // no position
        (pick(rng) < 2 ? m.felledStem : m.stem).push_back(s);
    }
    Finish(m);
    return m;
}

// Fixture that hands the same machines to each comparison, so a new test only has to supply the
// lambda that runs both forms.
class OccupiedCells : public ChildFixture {
protected:
    // The machines compared: every real sample file as the window reads it,
    // and the generated object.
    void ForEachMachine(const std::function<void(const TMachine&, const QHash<int, int>&, const std::string&)>& test)
    {
        for (const char* name : {"HPR_V0201_SampleA_0310_20170309.hpr", "HPR_V0300_SampleB_020125_20210211.hpr",
                                 "HPR_V0303_SampleA_031900_20200320_MTPS.hpr", "xylocalc_results_3_0.hpr",
                                 "xylocalc_results_4_0.hpr"}) {
            auto form = Open(DataFile(name));
            // An ASSERT leaves only the function it stands in. A failure here skips the remaining
            // files and the generated object, but the calling test goes on to its closing checks.
            ASSERT_TRUE(form->creationError.isEmpty()) << name;
            // Without a positive maxX the strip drawing returns at once, and two blank pictures
            // would compare as equal.
            ASSERT_GT(form->machine.maxX, 0) << name;
            test(form->machine, form->spGrIndexDict, name);
        }
        const TMachine m = GeneratedObject();
        test(m, SpeciesDict(m), "generated");
    }
};

// Both forms are given this one raster, so a difference between them comes from how cells are
// filled and not from where they lie.
TCellRaster RasterOf(const TMachine& m)
{
    const TMapExtent e = MapExtent(m);
    return CellRaster(e.bottomMin, e.leftMin, e.columns, e.rows);
}

// Compares the lists position by position, so order counts as well as content. Values must be
// equal to the last bit, which for sums requires adding the stems in the same order.
void ExpectSameCells(const std::vector<TMapCell>& a, const std::vector<TMapCell>& b, const std::string& what)
{
    // The sizes are asserted first because the loop runs over a and indexes b with the same
    // number.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].column, b[i].column) << what << " cell " << i;
        EXPECT_EQ(a[i].row, b[i].row) << what << " cell " << i;
        EXPECT_EQ(a[i].value, b[i].value) << what << " cell " << i;
        EXPECT_EQ(a[i].color, b[i].color) << what << " cell " << i;
        EXPECT_EQ(a[i].label, b[i].label) << what << " cell " << i;
    }
}

} // namespace

TEST_F(OccupiedCells, CellMapsAreThoseOfTheDenseRaster)
{
    int compared = 0;
    ForEachMachine([&](const TMachine& m, const QHash<int, int>& dict, const std::string& name) {
        const TCellRaster raster = RasterOf(m);
        for (int choice = 0; choice < 3; ++choice)
            for (bool felled : {false, true}) {
                TCellMapOptions o;
                o.residueChoice = choice;
                o.inclFelledResidues = felled;
                const std::string what = name + " choice " + std::to_string(choice) + (felled ? " felled" : "");
                // The unqualified name is the function under test; the dense form is reached only
                // through the reference namespace.
                const TCellMapsResult now = CellMaps(m, dict, raster, o);
                const TCellMapsResult before = reference::CellMaps(m, dict, raster, o);
                ExpectSameCells(now.volume, before.volume, what + " volume");
                ExpectSameCells(now.meanStem, before.meanStem, what + " mean stem");
                ExpectSameCells(now.residue, before.residue, what + " residue");
                EXPECT_EQ(now.volumeTop, before.volumeTop) << what;
                EXPECT_EQ(now.meanStemTop, before.meanStemTop) << what;
                EXPECT_EQ(now.residueTop, before.residueTop) << what;
                compared += int(before.volume.size());
            }
    });
    EXPECT_GT(compared, 1000); // the generated object fills many cells
}

TEST_F(OccupiedCells, SiteIndexMapIsThatOfTheDenseRaster)
{
    int withSiteIndex = 0;
    ForEachMachine([&](const TMachine& m, const QHash<int, int>&, const std::string& name) {
        const TCellRaster raster = RasterOf(m);
        for (int age : {0, 60, 100}) {
            const std::string what = name + " age " + std::to_string(age);
            const TSiteIndexResult now = SiteIndexMap(m, raster, age);
            const reference::TDenseSiteIndex before = reference::SiteIndexMap(m, raster, age);
            ExpectSameCells(now.cells, before.cells, what);
            EXPECT_EQ(now.SI, before.SI) << what;
            EXPECT_EQ(now.mean, before.mean) << what;
            EXPECT_EQ(now.maximum, before.maximum) << what;
            // Every cell of the dense table that has a value is kept, and no other.
            size_t valued = 0;
            for (int c = 0; c < raster.columns; ++c)
                for (int r = 0; r < raster.rows; ++r) {
                    const auto& d = before.SIArr[size_t(c)][size_t(r)];
                    // find returns a pointer that is null for a cell not in the table, so each use
                    // below is preceded by a check.
                    const auto* s = now.SIArr.find(c, r);
                    if (d[0] == 0 && d[1] == 0) {
                        // The table may hold an entry whose pair is still {0, 0}; that counts as
                        // no value, just as in the dense array. For this reason the size below is
                        // only required to be at least the number of valued cells.
                        if (s)
                            EXPECT_EQ(*s, (std::array<int, 2>{0, 0})) << what;
                        continue;
                    }
                    ++valued;
                    ASSERT_TRUE(s) << what << " cell " << c << "," << r;
                    EXPECT_EQ((*s)[0], d[0]) << what;
                    EXPECT_EQ((*s)[1], d[1]) << what;
                }
            EXPECT_GE(now.SIArr.size(), valued) << what;
            withSiteIndex += before.SI.isEmpty() ? 0 : 1;
        }
    });
    EXPECT_GT(withSiteIndex, 0);
}

TEST_F(OccupiedCells, ResidueForecastCellsAreThoseOfTheDenseRaster)
{
    ForEachMachine([&](const TMachine& machine, const QHash<int, int>& dict, const std::string& name) {
        // The machine is copied because the lambda receives it as const and the forecast needs an
        // area to share out.
        TMachine m = machine;
        m.areal.areal = 12.5;
        for (int urval = 0; urval < 3; ++urval)
            for (bool felled : {false, true}) {
                TGrotOptions o;
                o.urval = urval;
                o.inklFallda = felled;
                const std::string what = name + " urval " + std::to_string(urval) + (felled ? " felled" : "");
                const TGrotForecast now = ComputeGrotForecast(m, dict, o);
                const TMapBubbleSeries before = reference::FuelCells(m, o);
                EXPECT_EQ(now.serGrotAreal.x, before.x) << what;
                EXPECT_EQ(now.serGrotAreal.y, before.y) << what;
                EXPECT_EQ(now.serGrotAreal.radii, before.radii) << what;
                EXPECT_EQ(now.serGrotAreal.colors, before.colors) << what;
                int included = 0;
                for (TMapColor c : before.colors)
                    included += c == kFuelCellIncluded ? 1 : 0;
                // The included area is the object's area times the share of included cells, to one
                // decimal: 3 of 8 cells give 46.875, rounded to 47, so 4.7. An empty series is
                // left out, as the share would divide by zero.
                if (!before.x.empty())
                    EXPECT_EQ(now.grotAreal, Round(12.5 * 10 * included / double(before.x.size())) / 10.0) << what;
            }
    });
}

TEST_F(OccupiedCells, AreaStripsAndEstimateAreThoseOfTheDenseGrid)
{
    ForEachMachine([&](const TMachine& m, const QHash<int, int>&, const std::string& name) {
        const TAreaGeometry g = GeometryFor(m);
        for (int distance : {10, 24, 30})
            for (bool felled : {false, true}) {
                TAreaOptions o;
                o.distance = distance;
                o.inclFelled = felled;
                const std::string what = name + " distance " + std::to_string(distance);
                QImage now = NewAreaPicture(g), before = NewAreaPicture(g);
                DrawAreaStrips(now, m, g, o);
                reference::DrawAreaStrips(before, m, g, o);
                ASSERT_EQ(now.size(), before.size()) << what;
                EXPECT_TRUE(now == before) << what;
                // The discs are drawn over the strips by the same function in both pictures, so
                // the areas compared below differ only if the strips do.
                DrawAreaDiscs(now, m, g, o);
                DrawAreaDiscs(before, m, g, o);
                const TAreaResult a = AreaFromCounts(CountAreaPixels(now), now.size(), g, false, true);
                const TAreaResult b = AreaFromCounts(CountAreaPixels(before), before.size(), g, false, true);
                EXPECT_EQ(a.harvestedM2, b.harvestedM2) << what;
                // Guards against two pictures without a harvested pixel agreeing at 0.
                EXPECT_GT(a.harvestedM2, 0) << what;
            }
    });
}

TEST_F(OccupiedCells, AreaStripsAreThePaintersLinesAtEveryScaleWidthAndEdge)
{
    std::int64_t drawn = 0;
    ForEachMachine([&](const TMachine& m, const QHash<int, int>&, const std::string& name) {
        const TAreaGeometry whole = GeometryFor(m);
        // The middle half of the extent at twice the scale: strips run out
        // of the picture on every side.
        TAreaGeometry middle = whole;
        // Half the width at twice the scale comes to as many pixels as before: 600 m at 1 pixel
        // per metre become 300 m at 2. The machine keeps its full extent, so stems outside the
        // picture still take part and their lines are clipped at its edges.
        const double w = whole.xMax - whole.xMin, h = whole.yMax - whole.yMin;
        middle.xMin += w / 4;
        middle.xMax -= w / 4;
        middle.yMin += h / 4;
        middle.yMax -= h / 4;
        middle.xPixelsPerMeter *= 2;
        middle.yPixelsPerMeter *= 2;
        // And a quarter of the scale: many positions share a pixel.
        TAreaGeometry coarse = whole;
        coarse.xPixelsPerMeter /= 4;
        coarse.yPixelsPerMeter /= 4;
        const std::pair<const char*, TAreaGeometry> geometries[] = {
            {"whole", whole}, {"middle", middle}, {"coarse", coarse}};
        for (const auto& [where, g] : geometries)
            for (int width : {1, 10, 20})
                for (int distance : {10, 24}) {
                    TAreaOptions o;
                    o.width = width;
                    o.distance = distance;
                    const std::string what = name + " " + where + " width " + std::to_string(width) + " distance " +
                                             std::to_string(distance);
                    QImage now = NewAreaPicture(g), before = NewAreaPicture(g);
                    DrawAreaStrips(now, m, g, o);
                    reference::DrawAreaStrips(before, m, g, o);
                    ASSERT_EQ(now.size(), before.size()) << what;
                    EXPECT_TRUE(now == before) << what;
                    // The harvested pixels are summed over all the pictures, so a single empty one
                    // is allowed but not a run in which nothing was drawn.
                    drawn += CountAreaPixels(now).harvested;
                }
    });
    EXPECT_GT(drawn, 0); // not only empty pictures
}

TEST(CellTable, KeepsOneEntryPerCellInEitherOrder)
{
    TCellTable<int> t;
    // {0, 2} comes twice, so six writes must give five entries with a count of 2 in that one. The
    // negative column and the largest int test the ends of the key range.
    const int cells[][2] = {{3, 1}, {0, 2}, {3, 0}, {0, 2}, {-1, 5}, {2147483647, 0}};
    for (const auto& c : cells)
        t.at(c[0], c[1]) += 1;
    EXPECT_EQ(t.size(), 5u);
    ASSERT_TRUE(t.find(0, 2));
    EXPECT_EQ(*t.find(0, 2), 2);
    // {2, 0} is {0, 2} with its numbers swapped. Finding it would mean that column and row are
    // mixed up in the key.
    EXPECT_FALSE(t.find(2, 0));
    // Sorting by row puts the row first and breaks ties by column: 3 comes before 2147483647 in
    // row 0. Sorting by column does the reverse, and -1 must come first there, so the comparison
    // has to be signed.
    t.sortByRow();
    std::vector<std::pair<int, int>> order;
    for (const auto& e : t)
        order.emplace_back(e.column, e.row);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{3, 0}, {2147483647, 0}, {3, 1}, {0, 2}, {-1, 5}}));
    t.sortByColumn();
    order.clear();
    for (const auto& e : t)
        order.emplace_back(e.column, e.row);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{-1, 5}, {0, 2}, {3, 0}, {3, 1}, {2147483647, 0}}));
    // The index follows the sorting.
    EXPECT_EQ(*t.find(0, 2), 2);
    EXPECT_EQ(*t.find(3, 1), 1);
}

TEST_F(OccupiedCells, AreaOnTilesDoesNotDependOnTheTilesAndAFarStemAddsOneDiscOrNone)
{
    ForEachMachine([&](const TMachine& m, const QHash<int, int>&, const std::string& name) {
        TAreaOptions o;
        const double scale = AreaCountScale(o);
        // The tiles share one raster of pixel centres: any tiling counts alike.
        const double tiles = CountAreaOnTiles(m, o, scale).harvested;
        EXPECT_GT(tiles, 0) << name;
        // A side of 37 puts the tile borders at other places than the powers of two do, so a pixel
        // counted twice or missed at a border would change the sum.
        for (int side : {37, 128, 2048})
            EXPECT_DOUBLE_EQ(CountAreaOnTiles(m, o, scale, nullptr, nullptr, side).harvested, tiles) << name << side;

        // A stem 600 km east of the object, on the recorded extent: one disc
        // of 5 m and its square more (and the strips of stems east of the
        // extent the stem widens).
        TMachine far = m;
        TStem s = PlacedStem(1, m.maxY + 600000.0, m.minX + 10.0);
        far.stem.push_back(s);
        // A standing stem's entry is its index in the stem list, counted from 0, so the number is
        // taken after the push.
        far.stemNumArr.push_back(int(far.stem.size()) - 1);
        // Only the eastern limit is moved, since the new stem lies within the northern range.
        // Clearing the stand on the next line makes the count go by this recorded extent.
        far.maxY = int(s.stemCoord.SW99Y);
        far.stand = {};
        QElapsedTimer timer;
        timer.start();
        const double added = HarvestedAreaOnTiles(far, o, scale) - tiles;
        // A disc of 5 m has an area of 78.5 m2, so the gain must lie between about 76 and 118 m2.
        // The lower margin allows for counting in pixels, the upper one also for the extra area
        // named above.
        EXPECT_GT(added, 0.97 * 3.14159 * 25) << name;
        EXPECT_LT(added, 1.5 * 3.14159 * 25) << name;
        // The limit is in milliseconds and covers only the count with the far stem. It catches
        // work that grows with the 600 km of empty ground in place of the occupied part.
        EXPECT_LT(timer.elapsed(), 2000) << name;
        // Once the stand is found, the stem is far from it and counts nothing
        // (against the same stand, whose extent places the strip grid).
        FindStand(far);
        // The copy is made after FindStand, so both machines share the same stand. The stem and
        // its entry are then removed together, as an entry left behind would point past the end of
        // the list.
        TMachine without = far;
        without.stem.pop_back();
        without.stemNumArr.pop_back();
        EXPECT_DOUBLE_EQ(HarvestedAreaOnTiles(far, o, scale), HarvestedAreaOnTiles(without, o, scale)) << name;
    });
}
