// Volume, mean-stem, residue and site-index cell maps on 20 m cells.
#include "analyses/MapAnalyses.h"
#include "analyses/MapSetup.h"
#include "analyses/SiteIndex.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace stemlyx {

namespace {

QImage legendPicture()
{
    QImage img(110, 250, QImage::Format_RGB32);
    // A QImage created from a size and a format has uninitialised pixels, so the fill is needed
    // before a legend is drawn on it.
    img.fill(Qt::white);
    return img;
}

} // namespace

// ---- raster --------------------------------------------------------------------------

TCellRaster CellRaster(double xMin, double yMin, int columns10, int rows10)
{
    // The arguments count 10 m steps, two to a cell, and an odd count is rounded up so that the
    // last half cell is kept: 7 steps give 4 cells, 8 steps also 4. Zero or negative counts give a
    // raster without cells, in which cellOf finds nothing.
    TCellRaster r;
    r.xMin = xMin;
    r.yMin = yMin;
    r.columns = columns10 > 0 ? (columns10 + columns10 % 2) / 2 : 0;
    r.rows = rows10 > 0 ? (rows10 + rows10 % 2) / 2 : 0;
    return r;
}

// Gives the cell of a position, or false outside the raster, in which case column and row are left
// unchanged. An offset of 39.6 m is rounded to 40 and falls in column 2, whereas dividing it
// unrounded would give column 1.
bool TCellRaster::cellOf(double easting, double northing, int& column, int& row) const
{
    // The offset is rounded first, then divided.
    const std::int64_t e = Round(easting - xMin);
    const std::int64_t n = Round(northing - yMin);
    // Tested before the division, because integer division truncates towards zero and an offset of
    // -5 would otherwise count as column 0.
    if (e < 0 || n < 0)
        return false;
    if (e / kCellSize >= columns || n / kCellSize >= rows)
        return false;
    column = int(e / kCellSize);
    row = int(n / kCellSize);
    return true;
}

QPointF TCellRaster::centre(int column, int row) const
{
    return {xMin + (column + 0.5) * kCellSize, yMin + (row + 0.5) * kCellSize};
}

void AddPoint(TMapBubbleSeries& series, double x, double y, double radius, TMapColor color, const QString& label)
{
    const size_t n = series.x.size();
    // Points added without their own radius or colour leave these lists shorter than x. They are
    // first filled up to n with the series defaults, so that the new values get the index of the
    // new point. This must happen before x grows.
    series.radii.resize(n, series.radius);
    series.colors.resize(n, series.color);
    series.radii.push_back(radius);
    series.colors.push_back(color);
    // Labels stay an empty list until a point brings one; then the earlier points get empty
    // labels. If the third point is the first with a label, the list becomes two empty strings and
    // that label. From then on unlabelled points add an empty string too.
    if (!label.isEmpty() || !series.labels.empty()) {
        series.labels.resize(n);
        series.labels.push_back(label);
    }
    series.x.push_back(x);
    series.y.push_back(y);
}

void CellsToSeries(const TCellRaster& raster, const std::vector<TMapCell>& cells, TMapBubbleSeries& series)
{
    series.clear();
    series.shape = TMapShape::Square;
    series.pen = false;
    series.reserve(cells.size());
    bool labels = false;
    // Labels are stored for all cells or for none, so that a label always has the same index as
    // its point.
    for (const TMapCell& c : cells)
        labels = labels || !c.label.isEmpty();
    for (const TMapCell& c : cells) {
        const QPointF p = raster.centre(c.column, c.row);
        series.x.push_back(p.x());
        series.y.push_back(p.y());
        series.radii.push_back(kCellSize / 2.0);
        series.colors.push_back(c.color);
        if (labels)
            series.labels.push_back(c.label);
    }
}

// ---- volume, mean stem, residues ------------------------------------------------------------

TCellMapsResult CellMaps(const TMachine& m, const QHash<int, int>& spGrIndexDict, const TCellRaster& raster,
                         const TCellMapOptions& options)
{
    // Works in passes: the stems are summed per cell, the largest cell values are found, and only
    // then can the cells be coloured, since a colour is the cell's share of the maximum. The
    // results hold figures per cell; only the legend texts are per hectare.
    TCellMapsResult r;
    r.raster = raster;
    struct Sums {
        int count = 0;
        double vol = 0, grot = 0;
    };
    TCellTable<Sums> sums;
    for (int entry : m.stemNumArr) {
        const TStem* s = StemOfEntry(m, entry);
        if (!s || !HasMapPosition(*s))
            continue;
        int c = 0, row = 0;
        if (!raster.cellOf(s->stemCoord.SW99Y, s->stemCoord.SW99X, c, row))
            continue;
        const bool felled = IsFelledEntry(entry);
        // A felled entry can contribute residues but never volume or stem count, and only when the
        // option includes it. Choice 0 takes the residues of all such stems; the other choices
        // require bioAdapt above 1.
        const bool residue = (!felled || options.inclFelledResidues) && (options.residueChoice == 0 || s->bioAdapt > 1);
        // Skipped before the table is touched, so that a stem which contributes nothing does not
        // bring a cell into being.
        if (felled && !residue)
            continue;
        Sums& k = sums.at(c, row);
        if (!felled) {
            ++k.count;
            k.vol += s->m3sub;
        }
        if (residue) {
            double factor = 1.0;
            if (options.residueChoice == 2) {
                // A species group without a forwarding factor keeps its residues.
                const int sp = spGrIndexDict.value(s->spGrKey, -1);
                // A species group that is not found has index -1, and a negative stored factor
                // counts as no factor; both leave 1.0. With a factor of 0.7, residues of 50 add 35
                // to the cell.
                if (sp >= 0 && sp < int(m.inhamtArr.size()) && m.inhamtArr[size_t(sp)] >= 0)
                    factor = m.inhamtArr[size_t(sp)];
            }
            k.grot += factor * s->forestFuel.grotKgTS;
        }
    }
    sums.sortByRow();
    for (const auto& e : sums) {
        r.vMax = std::max(r.vMax, e.value.vol);
        // A cell with only felled stems has count 0 and must not reach the division.
        if (e.value.count > 0)
            r.mMax = std::max(r.mMax, e.value.vol / e.value.count);
        r.gMax = std::max(r.gMax, e.value.grot);
    }
    for (const auto& e : sums) {
        const int c = e.column, row = e.row;
        const double vol = e.value.vol, grot = e.value.grot;
        const int count = e.value.count;
        // The cell with the largest volume gets ramp value 1; with vMax 12 a cell of 3 gets 0.25.
        // Cells without volume are left out, which also keeps the division away from a zero
        // maximum.
        if (vol > 0 && r.vMax > 0)
            r.volume.push_back({c, row, vol, ColorRamp(vol / r.vMax, 1), {}});
        if (count > 0 && vol > 0 && r.mMax > 0) {
            const double mean = vol / count;
            r.meanStem.push_back({c, row, mean, ColorRamp(mean / r.mMax, 1), {}});
        }
        if (grot > 0 && r.gMax > 0)
            r.residue.push_back({c, row, grot, ColorRamp(grot / r.gMax, 1), {}});
    }
    // A cell is 0.04 ha: per-cell figures to per-hectare ones.
    r.volumeTop = WholeText(r.vMax / 0.04) + QStringLiteral("  ");
    r.meanStemTop = FigureText(RoundTo(r.mMax, 3));
    // Kilograms per cell to tonnes per hectare: dividing by 0.04 ha and by 1000 is dividing by 40,
    // so 800 kg in a cell becomes 20.
    r.residueTop = WholeText(r.gMax / 40) + QStringLiteral("  ");
    return r;
}

// ---- site index -------------------------------------------------------------------------

TSiteIndexResult SiteIndexMap(const TMachine& m, const TCellRaster& raster, int age)
{
    // Each cell gets the species with the most votes and a mean value for that species. The cell
    // values then give the figures per species and one for the whole object.
    TSiteIndexResult r;
    r.raster = raster;
    struct Votes {
        std::vector<int> stems;
        std::array<int, 2> votes{0, 0};
    };
    TCellTable<Votes> table;
    for (int i = 0; i < int(m.stem.size()); ++i) {
        const TStem& s = m.stem[size_t(i)];
        if (!HasMapPosition(s) || s.forestFuel.ovrehojd.isEmpty())
            continue;
        int c = 0, row = 0;
        if (!raster.cellOf(s.stemCoord.SW99Y, s.stemCoord.SW99X, c, row))
            continue;
        Votes& k = table.at(c, row);
        k.stems.push_back(i);
        const int code = SISpeciesCode(s.forestFuel.ovrehojd);
        // Only pine and spruce vote, and their codes are used as array indexes. Stems of other
        // species are still in k.stems and take part in the cell's mean.
        if (code == SiPine || code == SiSpruce)
            ++k.votes[size_t(code)];
    }
    table.sortByRow();
    // Zero or a negative age means that none was chosen, and 100 is used.
    const int useAge = age > 0 ? age : 100;
    std::array<int, 2> cellsOf{0, 0};
    std::array<double, 2> sumOf{0, 0};
    struct Cell {
        int c, row, species, value;
    };
    std::vector<Cell> cells;
    for (const auto& e : table) {
        const Votes& k = e.value;
        if (std::max(k.votes[0], k.votes[1]) <= 0)
            continue;
        // A tie goes to spruce, here and in the choice of species for the whole object. Cells
        // without a vote were dropped above, so k.stems is not empty when the mean is taken.
        const int species = k.votes[0] > k.votes[1] ? SiPine : SiSpruce;
        double sum = 0;
        for (int i : k.stems) {
            const int g = SISpeciesCode(m.stem[size_t(i)].forestFuel.ovrehojd);
            sum += SIHeightAtAge(m, i, g, species, useAge);
        }
        int value = SaturatedInt(Round(sum / double(k.stems.size())));
        // The cap comes after averaging and rounding: a pine cell with mean 35.6 becomes 36 and
        // then 34. The maxima, means and colours below all use the capped value.
        value = std::min(value, species == SiPine ? 34 : 40);
        r.SIArr.at(e.column, e.row) = {species, value};
        ++cellsOf[size_t(species)];
        sumOf[size_t(species)] += value;
        r.maximum[size_t(species)] = std::max(r.maximum[size_t(species)], value);
        cells.push_back({e.column, e.row, species, value});
    }
    for (int sp = 0; sp < 2; ++sp) {
        r.hasSpecies[size_t(sp)] = cellsOf[size_t(sp)] > 0;
        if (cellsOf[size_t(sp)] > 0)
            r.mean[size_t(sp)] = SaturatedInt(Round(sumOf[size_t(sp)] / cellsOf[size_t(sp)]));
    }
    r.pineTop = r.hasSpecies[0] ? QStringLiteral("T") + IntToStr(r.maximum[0]) : QString();
    r.spruceTop = r.hasSpecies[1] ? QStringLiteral("G") + IntToStr(r.maximum[1]) : QString();
    if (cellsOf[0] + cellsOf[1] == 0)
        return r;
    r.hasObject = true;
    const int object = cellsOf[0] > cellsOf[1] ? SiPine : SiSpruce;
    double mean = 0;
    for (const Cell& c : cells) {
        // Values of different species cannot be averaged directly, so each is converted to the
        // object's species first. Cells with value 0 count in this mean but are not drawn. The
        // drawn cells keep their own species and value.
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

int SiteIndexColumn(const TMachine& m, int species)
{
    if (species == SiSpruce) {
        const int g = SpruceGroupIndex(m);
        // Group 0 has its figures in column 2, since column 0 holds the row titles and column 1
        // the whole object. Spruce is sought by group index first and by name only if that fails;
        // -1 means that the species has no column.
        if (g >= 0)
            return g + 2;
    }
    const QStringList names = species == SiPine ? QStringList{"tall", "pine", "furu"} : QStringList{"spruce"};
    for (int k = 0; k < int(m.spGrDef.size()); ++k) {
        const QString name = m.spGrDef[size_t(k)].spGrName.toLower();
        for (const QString& w : names)
            if (name.contains(w))
                return k + 2;
    }
    return -1;
}

// ---- the tabs ---------------------------------------------------------------------------

void TChildForm::ShowCellMaps()
{
    for (TMapCanvas* c : {chartVolInt, chartMedelInt, chartGrotInt})
        if (!c)
            return;
    TMapBubbleSeries& vol = chartVolInt->bubbles(QStringLiteral("serVolInt"));
    TMapBubbleSeries& mean = chartMedelInt->bubbles(QStringLiteral("serMedelInt"));
    TMapBubbleSeries& grot = chartGrotInt->bubbles(QStringLiteral("serGrotInt"));
    vol.clear();
    mean.clear();
    grot.clear();
    int c10 = 0, r10 = 0;
    // Fills c10 and r10, so it has to run before CellRaster. The one raster serves all three maps,
    // which makes their cells comparable.
    FitChartToExtent(chartVolInt, c10, r10);
    TCellMapOptions o;
    o.inclFelledResidues = cbInklFalldasGrot && cbInklFalldasGrot->isChecked();
    // A combo box without a choice has index -1, which is raised to 0, the choice that takes all
    // residues.
    o.residueChoice = ComboGrotUrval ? std::max(0, ComboGrotUrval->itemIndex()) : 0;
    const TCellMapsResult r = CellMaps(machine, spGrIndexDict, CellRaster(xMin, yMin, c10, r10), o);
    CellsToSeries(r.raster, r.volume, vol);
    CellsToSeries(r.raster, r.meanStem, mean);
    CellsToSeries(r.raster, r.residue, grot);
    for (TMapCanvas* c : {chartVolInt, chartMedelInt, chartGrotInt})
        c->changed();
    auto legend = [this](QLabel* pic, const QString& title, const QString& top) {
        if (!pic)
            return;
        QImage img = legendPicture();
        stemlyx::DrawColorLegend(img, title, QStringLiteral("0"), top, 1);
        pic->setPixmap(QPixmap::fromImage(img));
        pic->setFixedSize(img.size());
    };
    legend(imVolInt, SelLang("m3fub/ ha", "m3sub/ ha"), r.volumeTop);
    legend(imMedelInt, SelLang("m3fub", "m3sub"), r.meanStemTop);
    legend(imGrotInt, SelLang("tonTS/ ha", "tonDS/ ha"), r.residueTop);
}

void TChildForm::ShowSiteIndexMap()
{
    if (!chartSIInt)
        return;
    TMapBubbleSeries& series = chartSIInt->bubbles(QStringLiteral("serSIInt"));
    series.clear();
    int c10 = 0, r10 = 0;
    FitChartToExtent(chartSIInt, c10, r10);
    const int index = ComboAlderSI ? ComboAlderSI->itemIndex() : -1;
    // No chosen item gives age 0, which SiteIndexMap reads as 100; an item text that is not a
    // number gives 100 directly.
    const int age = index >= 0 ? StrToIntDef(ComboAlderSI->itemText(index), 100) : 0;
    const TSiteIndexResult r = SiteIndexMap(machine, CellRaster(xMin, yMin, c10, r10), age);
    machine.SIArr = r.SIArr;
    CellsToSeries(r.raster, r.cells, series);
    series.marksVisible = true;
    chartSIInt->changed();
    if (r.hasObject) {
        machine.SI = r.SI;
        if (sgUttSum) {
            if (sgUttSum->rowCount() < 12)
                sgUttSum->setRowCount(12);
            // The grid is only ever widened. A species without a column gives -1 + 1 = 0 and does
            // not affect the maximum.
            const int cols = std::max({sgUttSum->colCount(), SiteIndexColumn(machine, 0) + 1,
                                       SiteIndexColumn(machine, 1) + 1, 4});
            if (sgUttSum->colCount() < cols)
                sgUttSum->setColCount(cols);
            sgUttSum->setCell(0, 10, SelLang("SI", "Site index"));
            sgUttSum->setCell(0, 11, SelLang("Övre höjd (m)", "Dom H"));
            // Row 10: the site index at the chosen age, with letters (empty
            // without an age); row 11: the upper height itself, bare numbers,
            // whatever the age, since the thinning limits follow it.
            auto write = [&](int row, const TSiteIndexResult& x, bool letters) {
                sgUttSum->setCell(1, row, letters ? x.SI : x.SI.right(2));
                for (int sp = 0; sp < 2; ++sp) {
                    const int col = SiteIndexColumn(machine, sp);
                    if (col < 0)
                        continue;
                    // Stays empty for a species without cells, so that a figure from an earlier
                    // run is cleared.
                    QString text;
                    if (x.hasSpecies[size_t(sp)])
                        text = (letters ? QString(sp == 0 ? "T" : "G") : QString()) + IntToStr(x.mean[size_t(sp)]);
                    sgUttSum->setCell(col, row, text);
                }
            };
            if (index >= 0) {
                write(10, r, true);
                // r holds the figures at the chosen age, so a second run with age 0 is needed for
                // this row.
                write(11, SiteIndexMap(machine, CellRaster(xMin, yMin, c10, r10), 0), false);
            } else {
                for (int c = 1; c < cols; ++c)
                    sgUttSum->setCell(c, 10, QString());
                write(11, r, false);
            }
        }
    }
    if (imSIInt) {
        QImage img = legendPicture();
        stemlyx::DrawColorLegend(img, QStringLiteral("SI Tall"), QString(), r.pineTop, 1);
        // Drawn on the same picture as the pine legend. Ramp 2 matches the spruce cells and ramp 1
        // the pine cells.
        stemlyx::DrawColorLegend(img, QStringLiteral("SI Gran"), QString(), r.spruceTop, 2);
        imSIInt->setPixmap(QPixmap::fromImage(img));
        imSIInt->setFixedSize(img.size());
    }
}

} // namespace stemlyx
