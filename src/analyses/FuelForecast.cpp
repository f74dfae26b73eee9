/*
 * Turns the fuel figures stored on each stem into two forecasts, one for residues and one for
 * stumps, each with map points, sums and tables of finished text. Both go through the stems once:
 * a stem with a position marks its 20 by 20 map cell as excluded, is tested against the options,
 * and if it passes adds to the sums and marks the cell again as included. The share of included
 * cells then scales the stand area, and that area divides the figures for output per hectare. So
 * cells come before area, and area before text. Weight sums are also kept at kWideScale for the
 * percentages.
 */
#include "analyses/FuelForecast.h"

#include "analyses/MapSetup.h"
#include "common/CellTable.h"
#include "common/Numbers.h"
#include "core/TypeDefs.h"

#include <algorithm>
#include <cmath>

namespace stemlyx {

namespace {

// Figures of sums: rounded halves to even without passing through an
// integer (a huge sum is never clamped), one that is not finite shown so.
QString Num(double v) { return FigureText(v); }
// Kilograms to tonnes with one decimal: 12 345 kg gives 123.45, rounded to 123, shown as 12.3. The
// tables also use it for kWh to MWh, as the factor is the same.
QString Tonnes(double kg) { return Num(RoundTo(kg / 100, 0) / 10.0); }
QString Tenth(double v) { return Num(RoundTo(v, 1)); }
QString Pct(double part, double whole) { return WholeText(Percent(part, whole)); }
// The share from the plain sums, or from the wide ones where a plain sum is
// not finite.
QString WidePct(double part, double whole, double widePart, double wideWhole)
{
    return WholeText(WidePercent(part, whole, widePart, wideWhole));
}
QString S(const char* s) { return QString::fromUtf8(s); }

// Gives the place in spGrDef, or -1 when the key is unknown or its entry points outside the list.
// Callers add 1 to it, because slot 0 stands for the total or for all species.
int SpeciesIndex(const QHash<int, int>& dict, const TMachine& m, int spGrKey)
{
    const auto it = dict.constFind(spGrKey);
    if (it == dict.constEnd() || *it < 0 || *it >= int(m.spGrDef.size()))
        return -1;
    return *it;
}

// Every point with its own radius and colour.
void AddPoint(TMapBubbleSeries& series, double x, double y, double r, TMapColor c)
{
    series.x.push_back(x);
    series.y.push_back(y);
    series.radii.push_back(r);
    series.colors.push_back(c);
}

// Room for n points with their own radius and colour.
void ReservePoints(TMapBubbleSeries& series, std::size_t n)
{
    series.x.reserve(n);
    series.y.reserve(n);
    series.radii.reserve(n);
    series.colors.reserve(n);
}

// Cell states: 0 only excluded stems, 1 at least one included; a cell
// without stems is not kept.
struct CellStates {
    TFuelRaster r;
    TCellTable<int> state;
    explicit CellStates(const TFuelRaster& raster) : r(raster) {}
    // Only raises a state: a cell that holds 1 keeps it when an excluded stem follows, so the
    // order of the stems does not matter. Stems outside the raster leave no mark.
    void Mark(const TStem& s, int value)
    {
        int c = 0, w = 0;
        if (!r.Cell(s.stemCoord.SW99X, s.stemCoord.SW99Y, c, w))
            return;
        // Stems follow each other on the ground: mostly in the cell marked
        // last. The pointer lasts until the table's next new cell.
        if (!last_ || c != lastC_ || w != lastW_) {
            last_ = &state.at(c, w);
            lastC_ = c;
            lastW_ = w;
        }
        *last_ = std::max(*last_, value);
    }
    // Points into state, and is null until the first mark and again after Draw. lastC_ and lastW_
    // mean something only while it is set.
    int* last_ = nullptr;
    int lastC_ = 0, lastW_ = 0;
    // Orange and light green squares at the cell centres, column by column;
    // counts of both.
    void Draw(TMapBubbleSeries& series, int& excluded, int& included)
    {
        excluded = included = 0;
        last_ = nullptr; // the sort moves the cells
        state.sortByColumn();
        for (const auto& e : state) {
            const int st = e.value;
            // Cells are 20 wide, so +10 is the centre and radius 10 reaches the edges: with xMin
            // 1000, column 3 is drawn at x 1070.
            AddPoint(series, r.xMin + e.column * 20 + 10, r.yMin + e.row * 20 + 10, 10,
                     st == 0 ? kFuelExcluded : kFuelCellIncluded);
            (st == 0 ? excluded : included)++;
        }
    }
};

} // namespace

// SW99X runs along the rows and SW99Y along the columns, so each is paired with the minimum of the
// other letter. On false, col and row are left as they were.
bool TFuelRaster::Cell(double sw99x, double sw99y, int& col, int& row) const
{
    if (!valid || sw99x <= 0 || sw99y <= 0)
        return false;
    // The offset is rounded to a whole number before it is divided: 39.6 becomes 40 and falls in
    // column 2, not 1.
    const std::int64_t c = Round(sw99y - xMin), w = Round(sw99x - yMin);
    // Must come before the division, which cuts towards zero: -5 / 20 is 0 and would put an
    // outside stem in the first column.
    if (c < 0 || w < 0)
        return false;
    if (c / 20 >= columns || w / 20 >= rows)
        return false;
    col = int(c / 20);
    row = int(w / 20);
    return true;
}

// An extent without area gives an invalid raster. Cell then refuses each position, no cells are
// kept, and the forecasts fall back on the whole stand area.
TFuelRaster FuelRaster(const TMachine& m)
{
    const TMapExtent e = MapExtent(m);
    TFuelRaster r;
    if (!e.valid || e.columns <= 0 || e.rows <= 0)
        return r;
    r.valid = true;
    r.xMin = e.bottomMin;
    r.yMin = e.leftMin;
    // Two columns of the extent make one here, rounded up so that an odd last one is still
    // covered: 7 gives (7 + 1) / 2 = 4, and 8 also gives 4.
    r.columns = (e.columns + e.columns % 2) / 2;
    r.rows = (e.rows + e.rows % 2) / 2;
    return r;
}

// A missing or negative entry means no reduction. Zero is a valid factor and removes the residue
// of that species.
double ResidueFactor(const TMachine& m, int spIndex)
{
    if (spIndex < 0 || spIndex >= int(m.inhamtArr.size()) || m.inhamtArr[std::size_t(spIndex)] < 0)
        return 1.0;
    return m.inhamtArr[std::size_t(spIndex)];
}

// Clears all earlier texts, so a cell that is not written afterwards shows as empty.
void TFuelGrid::Resize(int c, int r)
{
    cols = c;
    rows = r;
    cells.assign(std::size_t(c) * r, QString());
}

TGrotForecast ComputeGrotForecast(const TMachine& m, const QHash<int, int>& dict, const TGrotOptions& o)
{
    TGrotForecast f;
    f.serGrot.name = QStringLiteral("serGrot");
    f.serGrotAreal.name = QStringLiteral("serGrotAreal");
    const int nsp = int(m.spGrDef.size());
    // Slot 0 is the total and slot k + 1 is species k, in all of these lists. A stem of unknown
    // species is added to slot 0 only.
    f.sums.assign(std::size_t(nsp) + 1, {});
    f.count.assign(std::size_t(nsp) + 1, 0.0);
    f.volume.assign(std::size_t(nsp) + 1, 0.0);
    f.wideSums.assign(std::size_t(nsp) + 1, {});
    f.wideVolume.assign(std::size_t(nsp) + 1, 0.0);
    CellStates cells(FuelRaster(m));
    double R = 0, wideR = 0;
    ReservePoints(f.serGrot, m.stemNumArr.size());

    for (const int e : m.stemNumArr) {
        const bool felledEntry = IsFelledEntry(e);
        if (felledEntry && !o.inklFallda)
            continue;
        // A negative index turns into a huge one in this cast, so the single size check below
        // catches both ends.
        const std::size_t i = std::size_t(felledEntry ? FelledIndex(e) : e);
        const std::vector<TStem>& arr = felledEntry ? m.felledStem : m.stem;
        if (i >= arr.size())
            continue;
        const TStem& s = arr[i];
        const bool pos = HasMapPosition(s);
        if (pos)
            cells.Mark(s, 0);
        const TForestFuel& ff = s.forestFuel;
        // Summed before the selection, so the percentage in the total column compares the selected
        // residue with that of all stems gone through.
        R += ff.grotKgTS;
        wideR += ff.grotKgTS * kWideScale;
        const bool selected = o.urval == 0 || s.bioAdapt > 1;
        if (!selected) {
            if (pos)
                AddPoint(f.serGrot, s.stemCoord.SW99Y, s.stemCoord.SW99X, o.markSize, kFuelExcluded);
            continue;
        }
        const int k = SpeciesIndex(dict, m, s.spGrKey);
        // In the order of the table rows: q[j] ends up in row j + 1. Slot 1 is moisture, which
        // cannot be summed and is worked out later from dry and raw weight.
        const double q[7] = {ff.grotKgTS, 0, ff.grotKg, ff.grotm3s, ff.grotm3fub, ff.grotkWhTorr, ff.grotkWhFuktig};
        const auto add = [&](int idx) {
            f.count[std::size_t(idx)] += 1;
            f.volume[std::size_t(idx)] += s.m3sub;
            f.wideVolume[std::size_t(idx)] += s.m3sub * kWideScale;
            for (int j = 0; j < 7; ++j) {
                f.sums[std::size_t(idx)][std::size_t(j)] += q[j];
                f.wideSums[std::size_t(idx)][std::size_t(j)] += q[j] * kWideScale;
            }
        };
        add(0);
        if (k >= 0)
            add(k + 1);
        if (pos) {
            AddPoint(f.serGrot, s.stemCoord.SW99Y, s.stemCoord.SW99X, o.markSize, kFuelIncluded);
            cells.Mark(s, 1);
        }
    }

    int a0 = 0, a1 = 0;
    cells.Draw(f.serGrotAreal, a0, a1);
    double area = 0;
    // Without any marked cell there is no share to form, so the whole stand area is used, and it
    // counts as known only if positive.
    if (a0 + a1 == 0) {
        area = m.areal.areal;
        f.arealKnown = area > 0;
    } else {
        // Area times the included share, to one decimal: 12.5 ha with 3 of 4 cells included gives
        // 93.75, rounded to 94, so 9.4 ha.
        area = Round(m.areal.areal * 10 * a1 / (a0 + a1)) / 10.0;
        f.arealKnown = true;
    }
    f.grotAreal = area;
    if (f.arealKnown)
        f.arealLabel = (o.swedish ? S("Grotareal: ") : S("Area: ")) + Num(area) + S(" ha");

    double N = o.inklFallda ? double(m.stemNumArr.size()) : double(m.stem.size());
    // An area of 0, as when no cell is included, turns the division off, and the figures stay
    // plain sums.
    const bool perHa = o.perHa && area > 0;
    if (perHa) {
        R /= area;
        wideR /= area;
        N /= area;
    }

    // Each species is weighted by its factor and the total is built anew from them: 1000 and 500
    // with factors 0.8 and 1 give 1300. Plain and wide sums must get the same weights, or their
    // shares would differ. Stem counts and volumes are not weighted.
    if (o.urval == 2) {
        for (auto* sums : {&f.sums, &f.wideSums}) {
            (*sums)[0] = {};
            for (int k = 0; k < nsp; ++k) {
                const double w = ResidueFactor(m, k);
                for (int j = 0; j < 7; ++j) {
                    (*sums)[std::size_t(k) + 1][std::size_t(j)] *= w;
                    (*sums)[0][std::size_t(j)] += (*sums)[std::size_t(k) + 1][std::size_t(j)];
                }
            }
        }
    }

    static const char* const labelsSv[] = {"Torrvikt (ton)", "Fukthalt (%)", "Råvikt (ton)", "Volym (m3s)",
                                           "Volym (m3fub)", "Energi, torr (MWh)", "Energi, fuktig (MWh)"};
    static const char* const labelsEn[] = {"Dry weight (ton)", "Moisture content", "Raw wieght (ton)",
                                           "Vol (m3 loose)", "Vol (m3sub)", "Energy, dry (MWh)",
                                           "Energy, raw (MWh)"};
    TFuelGrid& u = f.uttag;
    u.Resize(nsp + 2, 8);
    u.at(1, 0) = S("Totalt");
    for (int k = 0; k < nsp; ++k)
        u.at(k + 2, 0) = m.spGrDef[std::size_t(k)].spGrName;
    for (int r = 0; r < 7; ++r)
        u.at(0, r + 1) = S(o.swedish ? labelsSv[r] : labelsEn[r]);
    const auto& tot = f.sums[0];
    const auto& wideTot = f.wideSums[0];
    for (int idx = 0; idx <= nsp; ++idx) {
        const int col = idx + 1;
        const auto& v = f.sums[std::size_t(idx)];
        const auto& wv = f.wideSums[std::size_t(idx)];
        // The total column shows amounts even in percent mode; only the species columns change to
        // shares.
        if (idx == 0 || !o.procent) {
            const double d = perHa ? area : 1.0;
            const double dry = v[0] / d, raw = v[2] / d;
            u.at(col, 1) = Tonnes(dry);
            if (idx == 0 && R > 0 && !o.perHa)
                u.at(col, 1) += S(" (") + WidePct(dry, R, wv[0] / d, wideR) + S("%)");
            // Moisture is the water's part of the raw weight, to one decimal: 550 dry of 1000 raw
            // gives 45 %.
            if (raw > 0)
                u.at(col, 2) = Num(RoundTo((1 - dry / raw) * 1000, 0) / 10.0);
            u.at(col, 3) = Tonnes(raw);
            u.at(col, 4) = Tenth(v[3] / d);
            u.at(col, 5) = Tenth(v[4] / d);
            u.at(col, 6) = Tonnes(v[5] / d);
            u.at(col, 7) = Tonnes(v[6] / d);
        } else {
            if (tot[0] > 0)
                u.at(col, 1) = WidePct(v[0], tot[0], wv[0], wideTot[0]);
            if (v[2] > 0 && tot[2] > 0) {
                // Here the species' moisture is given relative to the total's: 60 % against 50 %
                // shows as 120. If the total holds no water, the cell stays empty.
                const double den = (tot[2] - tot[0]) / tot[2];
                if (den > 0)
                    u.at(col, 2) = WholeText(((v[2] - v[0]) / v[2]) / den * 100);
            }
            // Starts at 2 because dry weight and moisture have their own lines above.
            for (int j = 2; j < 7; ++j)
                if (tot[std::size_t(j)] > 0)
                    u.at(col, j + 1) = WidePct(v[std::size_t(j)], tot[std::size_t(j)], wv[std::size_t(j)],
                                               wideTot[std::size_t(j)]);
        }
    }

    TFuelGrid& t = f.trslStamredov;
    t.Resize(nsp + 2, 4);
    t.at(0, 1) = o.swedish ? S("Antal stammar (st)") : S("No of stems");
    t.at(0, 2) = o.swedish ? S("Volym (m3fub)") : S("Vol (m3sub)");
    t.at(0, 3) = o.swedish ? S("Medelstam (m3fub)") : S("Mean stem (m3sub)");
    t.at(1, 0) = o.swedish ? S("Totalt") : S("Total");
    for (int k = 0; k < nsp; ++k)
        t.at(k + 2, 0) = m.spGrDef[std::size_t(k)].spGrName;
    for (int idx = 0; idx <= nsp; ++idx) {
        const int col = idx + 1;
        double cnt = f.count[std::size_t(idx)], vol = f.volume[std::size_t(idx)];
        const double wvol = f.wideVolume[std::size_t(idx)];
        if (idx == 0 || !o.procent) {
            // Mean stem to three decimals: 10 over 30 stems gives 333.33, then 0.333. If the
            // volume times 1000 is no longer finite, the division is done first. This must precede
            // the division by area, since it needs the true stem count.
            if (cnt > 0) {
                const double stems = double(Round(cnt)), thousandfold = vol * 1000;
                t.at(col, 3) = std::isfinite(thousandfold) ? Num(RoundTo(thousandfold / stems, 0) / 1000.0)
                                                           : Num(RoundTo(vol / stems, 3));
            }
            if (perHa) {
                cnt /= area;
                vol /= area;
            }
            t.at(col, 1) = WholeText(cnt);
            if (idx == 0 && !o.perHa && N > 0)
                t.at(col, 1) += S(" (") + Pct(double(Round(cnt)), N) + S("%)");
            t.at(col, 2) = Tenth(vol);
        } else {
            const double tc = f.count[0], tv = f.volume[0], wtv = f.wideVolume[0];
            if (tc > 0)
                t.at(col, 1) = Pct(cnt, tc);
            if (tv > 0)
                t.at(col, 2) = WidePct(vol, tv, wvol, wtv);
            // The species' mean stem against the mean of all: 0.5 against 0.25 is 200 %. tc needs
            // no test, as each stem counted for a species is also counted in the total.
            if (cnt > 0 && tv > 0)
                t.at(col, 3) = WholeText(WideMeanPercent(vol, cnt, tv, tc, wvol, wtv));
        }
    }
    return f;
}

// Takes plain digits only, so signs, spaces and decimals fail. Nine digits at most always fit in
// an int. On false, value is unchanged.
bool ParseMinDbh(const QString& text, int& value)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = text.toInt();
    return true;
}

// With urval 0 all stems pass, whatever their diameter. Otherwise item 0 of the species list
// admits all species, and an unknown one (-1) can pass only through it. A stem exactly at minDbh
// is left out. ComputeStumpForecast spells out the same test, so change both together.
bool StumpIncluded(const TStem& s, int spIndex, const TStumpOptions& o, int minDbh)
{
    if (o.urval == 0)
        return true;
    const auto checked = [&o](int item) { return item >= 0 && item < int(o.species.size()) && o.species[std::size_t(item)]; };
    if (!checked(0) && !checked(spIndex + 1))
        return false;
    if (o.urval == 2 && s.bioAdapt == 0)
        return false;
    return s.dbh > minDbh;
}

TStumpForecast ComputeStumpForecast(const TMachine& m, const QHash<int, int>& dict, const TStumpOptions& o)
{
    TStumpForecast f;
    f.groupCaption = o.swedish ? S("Min. DBH för stubb-brytning") : S("Min. DBH for stump extraction");
    // An unreadable diameter ends the forecast here, before ok is set, with only the caption and
    // the error filled in.
    if (!ParseMinDbh(o.minDbhText, f.minDbh)) {
        f.error = (o.swedish ? S("Minsta diameter för stubbrytning är inget heltal: '%1'")
                             : S("The minimum diameter for stump extraction is not a whole number: '%1'"))
                      .arg(o.minDbhText);
        return f;
    }
    f.ok = true;
    f.serStubbe.name = QStringLiteral("serStubbe");
    f.serStubbAreal.name = QStringLiteral("serStubbAreal");
    CellStates cells(FuelRaster(m));
    std::array<double, 31> histCount{}, histDry{};
    double tot[8] = {}; // count, dry, moisture, raw, loose, solid, kWh dry, kWh raw
    double S_ = 0, wideS = 0, wideDry = 0; // wide: at kWideScale
    ReservePoints(f.serStubbe, m.stem.size());
    for (const TStem& s : m.stem) {
        const bool pos = HasMapPosition(s);
        if (pos)
            cells.Mark(s, 0);
        const TForestFuel& ff = s.forestFuel;
        S_ += ff.stubbeKgTS;
        wideS += ff.stubbeKgTS * kWideScale;
        const int k = SpeciesIndex(dict, m, s.spGrKey);
        // Leaves the diameter limit out on purpose of the histogram: it also counts stems below
        // the limit, which markX shows as a line position on the same axis.
        bool passed = true;
        if (o.urval != 0) {
            const auto checked = [&o](int item) {
                return item >= 0 && item < int(o.species.size()) && o.species[std::size_t(item)];
            };
            if ((!checked(k + 1) && !checked(0)) || (o.urval == 2 && s.bioAdapt == 0))
                passed = false;
        }
        if (passed) {
            // Classes of 20 in dbh: 257 gives class 12, placed at 2 * 12 + 1 = 25. From 600
            // upwards all stems share the last class, at 61.
            const int c = std::clamp(s.dbh / 20, 0, 30);
            histCount[std::size_t(c)] += 1;
            histDry[std::size_t(c)] += ff.stubbeKgTS;
        }
        const bool included = passed && !(o.urval != 0 && s.dbh <= f.minDbh);
        if (!included) {
            if (pos)
                AddPoint(f.serStubbe, s.stemCoord.SW99Y, s.stemCoord.SW99X, o.markSize, kFuelExcluded);
            continue;
        }
        tot[0] += 1;
        tot[1] += ff.stubbeKgTS;
        wideDry += ff.stubbeKgTS * kWideScale;
        tot[3] += ff.stubbeKg;
        tot[4] += ff.stubbem3s;
        tot[5] += ff.stubbem3fub;
        tot[6] += ff.stubbekWhTorr;
        tot[7] += ff.stubbekWhFuktig;
        if (pos) {
            AddPoint(f.serStubbe, s.stemCoord.SW99Y, s.stemCoord.SW99X, o.markSize, kFuelIncluded);
            cells.Mark(s, 1);
        }
    }
    for (int c = 0; c <= 30; ++c) {
        if (histCount[std::size_t(c)] > 0) {
            f.antal.emplace_back(2 * c + 1, histCount[std::size_t(c)]);
            f.antalMax = std::max(f.antalMax, histCount[std::size_t(c)]);
        }
        // Tested apart from the count, as a class may hold stems without any stump weight. Weights
        // are in tonnes here.
        if (histDry[std::size_t(c)] > 0) {
            f.vikt.emplace_back(2 * c + 1, histDry[std::size_t(c)] / 1000);
            f.viktMax = std::max(f.viktMax, histDry[std::size_t(c)] / 1000);
        }
    }
    // Divided by 10 to match the class positions: a limit of 150 lies at 15.
    f.markX = f.minDbh / 10.0;

    int b0 = 0, b1 = 0;
    cells.Draw(f.serStubbAreal, b0, b1);
    double area = 0;
    if (b0 + b1 == 0) {
        area = m.areal.areal > 0 ? m.areal.areal : 0;
        f.arealKnown = area > 0;
    } else {
        // As for residues but to two decimals: 3.47 ha with 2 of 3 cells included gives 231.33,
        // rounded to 231, so 2.31 ha.
        area = Round(m.areal.areal * 100 * b1 / (b0 + b1)) / 100.0;
        f.arealKnown = true;
    }
    f.stubbAreal = area;
    if (f.arealKnown)
        f.arealLabel = S("Stubbareal: ") + Num(area) + S(" ha");

    double P = double(m.stem.size());
    // Sums and their references are divided alike, so the percentages keep their value; only P is
    // also rounded to whole stems.
    if (o.perHa && area > 0) {
        for (double& v : tot)
            v /= area;
        S_ /= area;
        wideS /= area;
        wideDry /= area;
        P = double(Round(P / area));
    }
    static const char* const labelsSv[] = {"Antal (st)", "Torrvikt (ton)", "Fukthalt (%)", "Råvikt (ton)",
                                           "Volym (m3s)", "Volym (m3fub)", "Energi, torr (MWh)",
                                           "Energi, fuktig (MWh)"};
    static const char* const labelsEn[] = {"No stumps", "Dry weight (ton)", "Moisture content", "Raw wieght (ton)",
                                           "Vol (m3 loose)", "Vol (m3sub)", "Energy, dry (MWh)", "Energy, raw (MWh)"};
    TFuelGrid& g = f.stubbe;
    g.Resize(2, 9);
    g.at(1, 0) = o.swedish ? S("Totalt") : S("Total");
    for (int r = 0; r < 8; ++r)
        g.at(0, r + 1) = S(o.swedish ? labelsSv[r] : labelsEn[r]);
    if (P > 0)
        g.at(1, 1) = WholeText(tot[0]) + S(" (") + Pct(tot[0], P) + S("%)");
    if (S_ > 0)
        g.at(1, 2) = Tonnes(tot[1]) + S(" (") + WidePct(tot[1], S_, wideDry, wideS) + S("%)");
    // tot[2] is never filled; moisture comes from dry and raw weight, and the area cancels out:
    // 900 dry of 2000 raw gives 55 %.
    if (tot[3] > 0)
        g.at(1, 3) = Num(RoundTo((1 - tot[1] / tot[3]) * 1000, 0) / 10.0);
    g.at(1, 4) = Tonnes(tot[3]);
    g.at(1, 5) = Tenth(tot[4]);
    g.at(1, 6) = Tenth(tot[5]);
    g.at(1, 7) = Tonnes(tot[6]);
    g.at(1, 8) = Tonnes(tot[7]);
    return f;
}

} // namespace stemlyx
