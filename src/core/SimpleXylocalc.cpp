/*
 * Turns the harvested stems of a machine into estimates of tree height, crown base and top volume,
 * working in place on the stem list. Run_SimpleXylocalc drives the steps in a fixed order, since
 * each reads fields the steps before it wrote: group data, then corrected diameters, joined stems,
 * the topless flag, heights and crown base. Stems handled one at a time get their values from
 * their own logs. Multi-tree stems are overwritten last with class means gathered from the single
 * ones. Diameters are in mm, log lengths and cut heights in cm, and the stored tree height and
 * crown base in metres.
 */
#include "core/SimpleXylocalc.h"

#include "common/Numbers.h"
#include "core/ReaderShared.h"
#include "core/SplitTrees.h"
#include "core/StandExtent.h"
#include "widgets/Messages.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace stemlyx {

namespace {

// A processed-stem entry of the felling order that names an existing stem.
bool RefersToStem(int entry, int stemCount) noexcept
{
    return entry >= 0 && !IsFelledEntry(entry) && entry < stemCount;
}

// The definition of a stem's species group, null when it has none.
const TSpGrDef* SpeciesGroupOf(const TStem& s, const std::vector<TSpGrDef>& spGrDef,
                               const QHash<int, int>& spGrIndexDict)
{
    const auto it = spGrIndexDict.constFind(s.spGrKey);
    // An index outside the definitions counts as no group, so callers need only test for null.
    if (it == spGrIndexDict.constEnd() || *it < 0 || static_cast<std::size_t>(*it) >= spGrDef.size())
        return nullptr;
    return &spGrDef[static_cast<std::size_t>(*it)];
}

// A stem without a group is reported and skipped, so it keeps its earlier field values and still
// passes through the later steps. The index recorded is the one before JoinSplitStems closes the
// gaps; after that only the key identifies the stem.
std::vector<TUnpreparedStem> PrepareStems(TMachine& machine, const std::vector<TSpGrDef>& spGrDef,
                                          const QHash<int, int>& spGrIndexDict)
{
    std::vector<TUnpreparedStem> unprepared;
    for (std::size_t i = 0; i < machine.stem.size(); ++i) {
        TStem& s = machine.stem[i];
        const TSpGrDef* group = SpeciesGroupOf(s, spGrDef, spGrIndexDict);
        if (!group) {
            unprepared.push_back({static_cast<int>(i), s.stemKey});
            continue;
        }
        const TSpGrDef& def = *group;
        s.spcsgrpInfo = def.spGrInfo;
        s.bh = def.dbhHeight;
        s.forestFuel.tradhojd = 0.0;
        s.forestFuel.krongrans = 0.0;
        // Must be cleared here because EstimateTreeHeights writes the top volume only for some
        // stems; a repeated run would otherwise keep the old figure.
        s.forestFuel.toppvolym = 0.0;
        s.forestFuel.topplos = false;
        s.forestFuel.sammanslagen = false;
    }
    return unprepared;
}

// Straight line from the butt log's top end through a second point, at
// height h cm above the butt.
double ButtLogDiameterAt(const TStem& stem, double h)
{
    if (stem.log.empty())
        return 0.0;
    const TLog& butt = stem.log.front();
    const double b = butt.logLength;
    const double t = butt.diamTopOb;
    double h2 = 0.0;
    double d2 = 0.0;
    // The second point is breast height if the group gives one, else the measured middle of the
    // log, else the top diameter itself, which makes the line flat. With b = 500, t = 200, bh =
    // 130 and dbh = 300, the diameter at 200 cm is 200 + 100 / 370 * 300, about 281.
    if (stem.bh > 0) {
        h2 = stem.bh;
        d2 = stem.dbh;
    } else if (butt.diamMidOb > 0) {
        h2 = b / 2.0;
        d2 = butt.diamMidOb;
    } else {
        h2 = b / 2.0;
        d2 = t;
    }
    // Both points lie at the same height, so no line exists. The 0 makes TreeHeight skip its
    // regression.
    if (b - h2 == 0.0)
        return 0.0;
    return t + (d2 - t) / (b - h2) * (b - h);
}

enum class THeightModel { Pine, Spruce, Other };

// Any code not listed, the empty one included, falls to Other.
THeightModel ModelOf(const QString& spcsgrpInfo)
{
    if (spcsgrpInfo == QLatin1String("1"))
        return THeightModel::Pine;
    if (spcsgrpInfo == QLatin1String("2") || spcsgrpInfo == QLatin1String("M"))
        return THeightModel::Spruce;
    return THeightModel::Other;
}

// Regression value corrected by the taper at the last cut, dm.
double TreeHeight(const TStem& stem, THeightModel model)
{
    const double a = model == THeightModel::Pine ? DiameterAt200(stem) : DiameterAt100(stem);
    const double l = SumLogLengthDm(stem);
    const double t = LastLogTopDiameter(stem);
    const double e = DiameterBelowLastCut(stem);

    // Taper in mm per cm, as e is the diameter 100 cm below the cut. The floor of 0.15 also covers
    // e = 0 or e below t, and keeps the division by f further down away from zero.
    double f = (e - t) / 100.0;
    if (f <= 0.15)
        f = 0.15;

    double h = 0.0;
    // The logarithm and the division by e need positive values. If one is missing, h stays 0, and
    // a stem with any log length then gets its height from the taper rule below.
    if (a > 0.0 && l > 0.0 && t > 0.0 && e > 0.0) {
        const double lnA = std::log(a);
        switch (model) {
        case THeightModel::Pine:
            h = 93.78 - 24.579 * lnA + 1.093 * l + 25.374 * t / e + 0.507 * t;
            break;
        case THeightModel::Spruce:
            h = 69.244 - 20.755 * lnA + 0.686 * t + 1.086 * l + 21.651 * t / e;
            break;
        case THeightModel::Other:
            h = 160.388 - 37.517 * lnA + 1.151 * l + 0.832 * t + 10.533 * t / e;
            break;
        }
    }
    if (h < 0.0)
        h = 0.0;

    // The top diameter cannot run out beyond the estimated top at taper f.
    const double d = 10.0 * h - 10.0 * l;
    // Here d is the length in cm between last cut and estimated top. With l = 150 dm, t = 80 and f
    // = 0.4 the stem runs out 200 cm above the cut, so an estimate of 180 dm becomes 170, while
    // 165 dm stands. An estimate below the last cut is replaced the same way.
    if ((d > 0.0 && f > t / d) || d < 0.0)
        h = (10.0 * l + t / f) / 10.0;
    return h;
}

// Running means of single-tree stems per diameter class.
struct TMthClassMeans {
    // Lower bound of the class in mm; the upper bound is the next row's dbhFrom.
    int dbhFrom = 0;
    int count = 0;
    double height = 0.0; // cm
    int heightLastCut = 0;
    int diamLastCut = 0;
    float taper = 0.0f;
    int taperCount = 0; // stems whose taper has a divisor
};

// Computes the row directly instead of searching, so it depends on the reference table starting at
// 0 and 30 and then rising in steps of 10. A dbh of 125 gives 12 - 2 = row 10, which starts at
// 120; anything under 30 goes to row 0.
int AccumulationClass(int dbh)
{
    const int tenths = dbh / 10;
    if (tenths < 3)
        return 0;
    return std::min(tenths - 2, MthClassCount - 1);
}

// Needs tradhojd from EstimateTreeHeights. It is in metres and the row's height in cm, hence the
// factor 100: a mean of 1500 over two stems and a third stem of 18 m give 1000 + 600 = 1600.
void Accumulate(TMthClassMeans& row, const TStem& s)
{
    // mean := mean * (n - 1) / n + value / n
    const int n = ++row.count;
    row.height = row.height * (n - 1) / n + s.forestFuel.tradhojd * 100.0 / n;
    // The integer means are rounded after each stem, so the result can depend slightly on the
    // order of the stems.
    row.heightLastCut = static_cast<int>(
        Round(static_cast<double>(row.heightLastCut) * (n - 1) / n + static_cast<double>(s.heightLastCut) / n));
    row.diamLastCut = static_cast<int>(
        Round(static_cast<double>(row.diamLastCut) * (n - 1) / n + static_cast<double>(s.diamLastCut) / n));

    // A stem whose breast height equals its reference height has no taper.
    const std::int64_t divisor = std::int64_t(s.bh) - s.refH;
    if (divisor == 0)
        return;
    // Diameter lost per cm of height between the reference point and breast height: refDiam 320 at
    // 50 cm and dbh 300 at 130 cm give 20 / 80 = 0.25. Its mean has a divisor of its own, since
    // stems without a taper are in count but not in taperCount.
    const double taper = static_cast<double>(std::int64_t(s.refDiam) - s.dbh) / static_cast<double>(divisor);
    const int nt = ++row.taperCount;
    row.taper = static_cast<float>(static_cast<double>(row.taper) * (nt - 1) / nt + taper / nt);
}

// Row p with limit(p) <= value < limit(p + 1); the last row is open upwards.
bool InRow(const std::array<TMthClassMeans, MthClassCount>& rows, int p, double value)
{
    if (value < rows[p].dbhFrom)
        return false;
    // The last row is tested first so that rows[p + 1] is not read past the end.
    return p == MthClassCount - 1 || value < rows[p + 1].dbhFrom;
}

} // namespace

// Joining has to precede the topless test and the heights, because both look at the last log, and
// the butt part of a split tree ends in a thick cut. The crown base needs the topless flag and the
// height. The list returned dates from before the join.
std::vector<TUnpreparedStem> Run_SimpleXylocalc(TMachine& machine, const std::vector<TSpGrDef>& spGrDef,
                                                const QHash<int, int>& spGrIndexDict)
{
    std::vector<TUnpreparedStem> unprepared = PrepareStems(machine, spGrDef, spGrIndexDict);
    CorrectDbhAndLogPositions(machine);
    JoinSplitStems(machine);
    SetTopless(machine);
    EstimateTreeHeights(machine);
    EstimateCrownBase(machine);
    FillMultiTreeStems(machine);
    return unprepared;
}

// Applies the same test as PrepareStems but changes nothing, and its indexes refer to the stem
// list as it stands at the call.
std::vector<TUnpreparedStem> StemsWithoutSpeciesGroup(const TMachine& machine, const std::vector<TSpGrDef>& spGrDef,
                                                      const QHash<int, int>& spGrIndexDict)
{
    std::vector<TUnpreparedStem> stems;
    for (std::size_t i = 0; i < machine.stem.size(); ++i)
        if (!SpeciesGroupOf(machine.stem[i], spGrDef, spGrIndexDict))
            stems.push_back({static_cast<int>(i), machine.stem[i].stemKey});
    return stems;
}

// Uses bh, so PrepareStems must have run. Multi-tree stems get log positions and the cap at
// refDiam, but not the taper check.
void CorrectDbhAndLogPositions(TMachine& machine)
{
    for (TStem& s : machine.stem) {
        if (s.refDiam > 0 && s.dbh > s.refDiam)
            s.dbh = s.refDiam;

        // Summed in 64 bits and narrowed only when stored, so a very long sum saturates instead of
        // wrapping.
        std::int64_t pos = 0;
        for (TLog& l : s.log) {
            pos += l.logLength;
            l.logPos = SaturatedInt(pos);
        }

        if (s.mth)
            continue;
        for (const TLog& l : s.log) {
            // Only the first log that ends above breast height is used; the break below ends the
            // search even when that log has no top diameter.
            if (l.logPos <= s.bh)
                continue;
            if (l.diamTopOb > 0) {
                // 0.2 mm of diameter per cm of height above breast height.
                const double limit = l.diamTopOb + (static_cast<double>(l.logPos) - s.bh) / 5.0;
                if (s.dbh > limit) {
                    s.oldDbh = s.dbh;
                    s.dbh = SaturatedInt(Round(limit));
                }
            }
            break;
        }
    }
}

namespace {

// Whether the reader counted the stem as one without a position.
bool CountedWithoutPosition(const TStemCoord& c) noexcept
{
    return (c.lat == 0.0 && c.long_ == 0.0) || !IsGeodetic(c.lat, c.long_);
}

} // namespace

// Works on original stem indexes throughout, marking upper parts as removed while their logs move
// to the butt part. Only at the end are the stem list, felling order, read parts and extent
// brought into line with the stems left.
void JoinSplitStems(TMachine& machine)
{
    std::vector<TStem>& stems = machine.stem;
    std::vector<int>& order = machine.stemNumArr;
    const int n = static_cast<int>(stems.size());
    const int m = static_cast<int>(order.size());

    // Entries are kept as read (original stem indexes) until the end; the
    // positions of each stem's entries are chained, and removed positions
    // are unlinked from a list so that the neighbour of an entry stays O(1).
    std::vector<int> firstPos(static_cast<std::size_t>(n), -1);
    std::vector<int> nextSame(static_cast<std::size_t>(m), -1);
    // Going backwards and inserting at the head leaves each stem's chain in rising position order.
    for (int p = m - 1; p >= 0; --p) {
        const int e = order[p];
        if (RefersToStem(e, n)) {
            nextSame[p] = firstPos[e];
            firstPos[e] = p;
        }
    }
    std::vector<int> nextLive(static_cast<std::size_t>(m));
    std::vector<int> prevLive(static_cast<std::size_t>(m));
    std::vector<char> live(static_cast<std::size_t>(m), 1);
    for (int p = 0; p < m; ++p) {
        nextLive[p] = p + 1;
        prevLive[p] = p - 1;
    }
    // The position's nextSame link is left intact, so a loop along a stem's chain can unlink
    // entries as it goes.
    auto unlink = [&](int p) {
        live[p] = 0;
        if (prevLive[p] >= 0)
            nextLive[prevLive[p]] = nextLive[p];
        if (nextLive[p] < m)
            prevLive[nextLive[p]] = prevLive[p];
    };
    // No entry of stem o is directly followed by anything but stem o + 1.
    auto inOrder = [&](int o) {
        // With order 4, 5 stem 4 passes; with 4, 9, 5 it does not. A stem with no live entry, or
        // whose entry is the last one, passes too.
        for (int p = firstPos[o]; p >= 0; p = nextSame[p]) {
            if (!live[p])
                continue;
            const int q = nextLive[p];
            if (q < m && order[q] != o + 1)
                return false;
        }
        return true;
    };

    // The stem that may continue each stem (SplitTrees.h).
    const TContinuations continuations = ContinuationsOf(machine);
    const TReadSpans& spans = continuations.spans;
    const std::vector<int>& next = continuations.next;
    const std::vector<char>& acrossFiles = continuations.acrossFiles;
    std::vector<int> previous(static_cast<std::size_t>(n), -1);
    for (int o = 0; o < n; ++o)
        if (next[o] >= 0)
            previous[next[o]] = o;

    // Files read one after the other whose last and first stems look like
    // one tree without being one here: written one after the other, they
    // would be read back joined.
    std::vector<int> boundaryButts;
    machine.partWriteOrder.clear();
    if (spans.valid) {
        int last = -1; // the last stem of the part before, last in its felling order
        for (std::size_t k = 0; k < spans.stems.size(); ++k) {
            const auto [from, to] = spans.stems[k];
            const auto [entryFrom, entryTo] = spans.entries[k];
            // A part without entries leaves last untouched, so the parts on either side of it are
            // compared with each other.
            if (entryFrom == entryTo)
                continue;
            if (last >= 0 && from < to && order[entryFrom] == from && next[last] != from &&
                LooksLikeOneTree(stems[last], stems[from]))
                boundaryButts.push_back(last);
            last = from < to && order[entryTo - 1] == to - 1 ? to - 1 : -1;
        }
    }

    std::vector<char> seen(static_cast<std::size_t>(n), 0), removed(static_cast<std::size_t>(n), 0);
    bool joined = false, joinedAcross = false;
    // A chain of stems, each joined with the one that continues it when
    // they look like one tree cut in two; a joined stem is not examined
    // again.
    auto walk = [&](int o) {
        // The seen marks end the walk on a circular chain and keep the second pass below from
        // repeating work.
        while (o >= 0 && !seen[o]) {
            seen[o] = 1;
            TStem& butt = stems[o];
            butt.forestFuel.sammanslagen = false;
            const int u = next[o];
            bool join = false;
            // Parts in different files cannot be neighbours in the felling order in the usual way,
            // so the order test applies only within a file.
            if (u >= 0 && !seen[u] && (acrossFiles[o] || inOrder(o)))
                join = LooksLikeOneTree(butt, stems[u]);
            if (!join) {
                o = u;
                continue;
            }
            TStem& upper = stems[u];
            // Marking the upper part as seen limits a join to two stems. In a chain 3, 4, 5, 6
            // where 3 and 4 join, the walk goes on by testing 5 against 6.
            seen[u] = removed[u] = 1;
            joined = true;
            joinedAcross = joinedAcross || acrossFiles[o];
            butt.forestFuel.sammanslagen = true;
            // Has to be saved before heightLastCut is replaced by the length of both parts.
            butt.joinHeight = butt.heightLastCut;
            butt.joinedKeys.push_back(upper.stemKey);
            butt.joinedKeys.insert(butt.joinedKeys.end(), upper.joinedKeys.begin(), upper.joinedKeys.end());
            // The part's position goes with it: no extent or map reads it.
            butt.joinedPositions.push_back({upper.stemKey, upper.stemCoord});
            butt.joinedPositions.insert(butt.joinedPositions.end(), upper.joinedPositions.begin(),
                                        upper.joinedPositions.end());
            if (CountedWithoutPosition(upper.stemCoord)) {
                // The count is kept separately for single and multi-tree stems, and the removed
                // part no longer belongs in it.
                int& missing = machine.missingCoord[upper.mth ? 1 : 0];
                missing = std::max(0, missing - 1);
            }
            butt.diamLastCut = upper.diamLastCut;
            butt.log.insert(butt.log.end(), upper.log.begin(), upper.log.end());
            // Volumes and length are summed anew from the combined logs, so the butt part's
            // earlier totals do not enter.
            double sob = 0.0;
            double sub = 0.0;
            std::int64_t length = 0;
            for (const TLog& l : butt.log) {
                sob += l.m3sob;
                sub += l.m3sub;
                length += l.logLength;
            }
            butt.m3sob = sob;
            butt.m3sub = sub;
            butt.heightLastCut = SaturatedInt(length);
            // Once unlinked, the upper part's entries no longer stand between neighbours when
            // inOrder tests later stems.
            for (int p = firstPos[u]; p >= 0; p = nextSame[p])
                if (live[p])
                    unlink(p);
            o = next[u];
        }
    };
    for (int o = 0; o < n; ++o)
        if (previous[o] < 0)
            walk(o);
    // Chains without a first stem (keys running against the files).
    for (int o = 0; o < n; ++o)
        walk(o);
    // A file written from the machine takes the files' stems so that each
    // tree joined across files stands whole, when the reading order would
    // not be read back with these joins.
    bool boundaryJoins = false;
    // A stem since joined into another no longer ends its part as a tree of its own, so it is left
    // out.
    for (int o : boundaryButts)
        boundaryJoins = boundaryJoins || !removed[o];
    if (joinedAcross || boundaryJoins) {
        std::vector<int> partOrder = SplitTreePartOrder(continuations);
        bool reordered = false;
        for (std::size_t k = 0; k < partOrder.size(); ++k)
            reordered = reordered || partOrder[k] != int(k);
        if (reordered)
            machine.partWriteOrder = std::move(partOrder);
    }
    // Comes after the write order is settled, because boundaryJoins can call for one even when
    // nothing was joined.
    if (!joined)
        return;

    std::vector<int> newIndex(static_cast<std::size_t>(n), -1);
    int w = 0;
    for (int o = 0; o < n; ++o) {
        if (removed[o])
            continue;
        newIndex[o] = w;
        // w never exceeds o, so a move cannot overwrite a stem not yet handled; the test avoids
        // moving a stem onto itself.
        if (w != o)
            stems[w] = std::move(stems[o]);
        ++w;
    }
    stems.resize(static_cast<std::size_t>(w));

    std::vector<int> rebuilt;
    rebuilt.reserve(static_cast<std::size_t>(m));
    std::vector<int> liveBefore(static_cast<std::size_t>(m) + 1, 0);
    for (int p = 0; p < m; ++p) {
        // Counts the live entries before each position, to translate part starts. Live flags 1, 1,
        // 0, 1 give 0, 1, 2, 2, 3, so a part starting at entry 3 now starts at 2. The extra last
        // element serves a part that starts at the very end.
        liveBefore[std::size_t(p) + 1] = liveBefore[std::size_t(p)] + (live[p] ? 1 : 0);
        if (!live[p])
            continue;
        const int e = order[p];
        // Entries that name no stem are carried over unchanged. Those of removed stems were
        // unlinked, so no -1 from newIndex gets in.
        rebuilt.push_back(RefersToStem(e, n) ? newIndex[e] : e);
    }
    order = std::move(rebuilt);

    // The files' parts and the extent follow the stems left.
    if (spans.valid) {
        std::vector<int> keptBefore(static_cast<std::size_t>(n) + 1, 0);
        for (int o = 0; o < n; ++o)
            keptBefore[std::size_t(o) + 1] = keptBefore[std::size_t(o)] + (removed[o] ? 0 : 1);
        for (TMachine::TReadPart& part : machine.readParts) {
            part.firstStem = keptBefore[std::size_t(part.firstStem)];
            part.firstEntry = liveBefore[std::size_t(part.firstEntry)];
        }
    }
    // The extent is rebuilt from its empty values so that positions of removed upper parts no
    // longer count.
    machine.minX = TMachine::NoExtentMin;
    machine.maxX = 0;
    machine.minY = TMachine::NoExtentMin;
    machine.maxY = 0;
    machine.minRT90X = machine.minRT90Y = 0;
    // In felling order, as the reader widened it, then any stem it lacks.
    for (const TStem* s : StandPointsOf(machine).stems)
        reading::WidenExtent(machine, s->stemCoord);
}

void SetTopless(TMachine& machine)
{
    // The limit is strict: a last top diameter of exactly 200 mm is not topless. A stem without
    // logs keeps its flag.
    for (TStem& s : machine.stem)
        if (!s.log.empty())
            s.forestFuel.topplos = s.log.back().diamTopOb > 200;
}

double DiameterAt200(const TStem& stem)
{
    // For a butt log shorter than 200 cm the line is extended past its top end.
    return ButtLogDiameterAt(stem, 200.0);
}

double DiameterAt100(const TStem& stem)
{
    return ButtLogDiameterAt(stem, 100.0);
}

double LastLogTopDiameter(const TStem& stem)
{
    return stem.log.empty() ? 0.0 : stem.log.back().diamTopOb;
}

// Estimates the diameter 100 cm below the last cut from the first usable lower point: the log's
// middle, its butt end, then breast height for a single log or the previous log's top. A return of
// 0 means no point was usable, and TreeHeight then skips its regression.
double DiameterBelowLastCut(const TStem& stem)
{
    if (stem.log.empty())
        return 0.0;
    const TLog& last = stem.log.back();
    const double len = last.logLength;
    const double t = last.diamTopOb;
    const double mid = last.diamMidOb;
    const double butt = last.diamButtOb;
    if (len <= 0.0)
        return 0.0;
    // With length 400, top 100 and middle 140 the result is 100 + 40 / 200 * 100 = 120.
    if (mid > 0.0 && t < mid)
        return t + (mid - t) / (len / 2.0) * 100.0;
    if (butt > 0.0 && t < butt)
        return t + (butt - t) / len * 100.0;
    if (stem.log.size() == 1) {
        // bh < len keeps the divisor positive. Unlike the other cases dbh may be below t here; the
        // taper floor in TreeHeight takes care of the result.
        if (stem.bh < len && stem.dbh > 0)
            return t + (stem.dbh - t) / (len - stem.bh) * 100.0;
        return 0.0;
    }
    const double prevTop = stem.log[stem.log.size() - 2].diamTopOb;
    if (prevTop > 0.0 && t < prevTop)
        return t + (prevTop - t) / len * 100.0;
    return 0.0;
}

double SumLogLengthDm(const TStem& stem)
{
    long long sum = 0;
    for (const TLog& l : stem.log)
        sum += l.logLength;
    return static_cast<double>(sum) / 10.0;
}

double TreeHeightPine(const TStem& stem)
{
    return TreeHeight(stem, THeightModel::Pine);
}

double TreeHeightSpruce(const TStem& stem)
{
    return TreeHeight(stem, THeightModel::Spruce);
}

double TreeHeightOther(const TStem& stem)
{
    return TreeHeight(stem, THeightModel::Other);
}

void EstimateTreeHeights(TMachine& machine)
{
    for (TStem& s : machine.stem) {
        const double h = TreeHeight(s, ModelOf(s.spcsgrpInfo));
        // From dm to metres, rounded to whole cm, plus 0.1 m: 187.34 dm becomes 18.73 + 0.1 =
        // 18.83. Even a height of 0 is stored as 0.1.
        s.forestFuel.tradhojd = static_cast<double>(Round(h * 10.0)) / 100.0 + 0.1;

        if (s.diamLastCut > 0) {
            const float above = static_cast<float>(s.forestFuel.tradhojd - s.heightLastCut / 100.0);
            if (above > 0.0f && s.diamLastCut < 200) {
                const double d = s.diamLastCut / 1000.0;
                // Volume of a cone standing on the last cut, pi * d * d / 4 * height / 3. A cut of
                // 80 mm with 3.83 m above it gives about 0.0064 cubic metres.
                s.forestFuel.toppvolym = d * d * 3.14159 / 12.0 * above;
            }
        }
    }
}

void EstimateCrownBase(TMachine& machine)
{
    for (TStem& s : machine.stem) {
        if (s.forestFuel.topplos)
            continue;
        const bool pine = s.spcsgrpInfo == QLatin1String("1");
        // Only code 1 takes the first pair of coefficients; all other groups share the second,
        // unlike the three height models.
        const double k1 = pine ? 2.396 : 2.5694;
        const double k2 = pine ? 19.2 : 37.53;
        const double h = s.forestFuel.tradhojd;
        // A stem of group 1 with dbh 250 and height 20 m gives 20 - (599 + 384) / 100 = 10.17 m.
        double crown = static_cast<double>(Round((h - (k1 * s.dbh + k2 * h) / 100.0) * 100.0)) / 100.0;
        if (crown < 0.0)
            crown = 0.0;
        s.forestFuel.krongrans = crown;
    }
}

// Rows must stay sorted by dbhFrom, starting at 0, because the class searches and
// AccumulationClass rely on it. Heights are in cm.
void InitMthReferenceTable(TMthReferenceTable& table)
{
    // dbhFrom, height, heightLastCut, diamLastCut, taper
    static constexpr TMthReferenceRow rows[MthClassCount] = {
        {0, 100, 100, 15, 20},     {30, 300, 200, 20, 20},    {40, 600, 300, 30, 20},
        {50, 700, 375, 48, 20},    {60, 800, 446, 55, 20},    {70, 900, 516, 61, 20},
        {80, 1016, 585, 62, 20},   {90, 1066, 653, 64, 20},   {100, 1118, 719, 65, 30},
        {110, 1172, 784, 67, 30},  {120, 1226, 848, 69, 30},  {130, 1282, 911, 70, 30},
        {140, 1340, 973, 72, 30},  {150, 1398, 1033, 74, 40}, {160, 1458, 1092, 76, 40},
        {170, 1518, 1150, 78, 40}, {180, 1580, 1207, 80, 40}, {190, 1642, 1262, 82, 40},
        {200, 1705, 1316, 84, 50}, {210, 1768, 1369, 86, 50}, {220, 1832, 1421, 88, 50},
        {230, 1897, 1472, 91, 50}, {240, 1962, 1521, 93, 50}, {250, 2027, 1569, 95, 50},
        {260, 2092, 1616, 98, 50}, {270, 2158, 1662, 100, 50}, {280, 2223, 1706, 103, 50},
        {290, 2289, 1749, 105, 50}, {300, 2354, 1791, 108, 50}, {310, 2419, 1832, 111, 50},
        {320, 2484, 1872, 114, 50}, {330, 2548, 1910, 117, 50}, {340, 2612, 1947, 119, 50},
        {350, 2676, 1983, 123, 50}, {360, 2738, 2018, 126, 50}, {370, 2801, 2051, 129, 50},
        {380, 2862, 2084, 132, 50}, {390, 2922, 2115, 135, 50}, {400, 2981, 2144, 139, 50},
        {410, 3040, 2173, 142, 50}, {420, 3097, 2200, 146, 50}, {430, 3152, 2226, 150, 50},
        {440, 3207, 2251, 154, 50}, {450, 3260, 2275, 157, 50}, {460, 3312, 2297, 161, 50},
        {470, 3362, 2319, 166, 50}, {480, 3410, 2339, 170, 50}, {490, 3457, 2358, 174, 50},
        {500, 3501, 2375, 178, 50}, {510, 3544, 2391, 183, 50}, {520, 3585, 2407, 188, 50},
        {530, 3624, 2420, 192, 50}, {540, 3660, 2433, 197, 50}, {550, 3694, 2445, 202, 50},
        {560, 3726, 2455, 207, 50}, {570, 3756, 2464, 213, 50}, {580, 3783, 2472, 218, 50},
        {590, 3807, 2478, 224, 50}, {600, 3829, 2484, 229, 50},
    };
    for (int r = 0; r < MthClassCount; ++r)
        table[r] = rows[r];
}

void FillMultiTreeStems(TMachine& machine)
{
    // Declared outside the try block so that the handler can report the stem being worked on.
    std::size_t current = 0;
    try {
        TMthReferenceTable reference;
        InitMthReferenceTable(reference);
        std::array<TMthClassMeans, MthClassCount> rows{};
        for (int r = 0; r < MthClassCount; ++r)
            rows[r].dbhFrom = reference[r].dbhFrom;

        // Accumulation starts after the first multi-tree-handled stem or the
        // first stem that follows a felled one by key.
        std::unordered_set<std::int64_t> afterFelled;
        afterFelled.reserve(machine.felledStem.size());
        for (const TStem& f : machine.felledStem)
            afterFelled.insert(f.stemKey + 1);

        bool on = false;
        for (current = 0; current < machine.stem.size(); ++current) {
            const TStem& s = machine.stem[current];
            // The stem that switches accumulation on is not itself counted, as it takes the other
            // branch.
            if (on) {
                if (!s.mth)
                    Accumulate(rows[AccumulationClass(s.dbh)], s);
            } else if (s.mth || afterFelled.count(s.stemKey) != 0) {
                on = true;
            }
        }

        for (int r = 0; r < MthClassCount; ++r) {
            TMthClassMeans& row = rows[r];
            // With fewer than three stems the whole row is taken from the reference table; the
            // means gathered are dropped, not blended.
            if (row.count < 3) {
                row.height = reference[r].height;
                row.heightLastCut = reference[r].heightLastCut;
                row.diamLastCut = reference[r].diamLastCut;
                row.taper = reference[r].taper;
            } else if (row.taperCount == 0) {
                row.taper = reference[r].taper;
            }
        }

        for (current = 0; current < machine.stem.size(); ++current) {
            TStem& s = machine.stem[current];
            if (!s.mth)
                continue;
            int p = -1;
            // A dbh of 0 or 1 is treated as not measured. Searching from the top finds the highest
            // class start not above the dbh, so 125 lands in the row from 120.
            if (s.dbh > 1) {
                for (int r = MthClassCount - 1; r >= 0; --r) {
                    if (s.dbh >= rows[r].dbhFrom) {
                        p = r;
                        break;
                    }
                }
            } else if (s.refDiam > 0) {
                const double rise = static_cast<double>(std::int64_t(s.refH) - s.bh);
                for (int r = 0; r < MthClassCount; ++r) {
                    // The class is not known yet, so each row's taper is tried, and a row is
                    // accepted only if its own estimate falls inside it. With refDiam 320 at 50
                    // cm, bh 130 and taper 0.25 the estimate is 320 - 80 * 0.25 = 300, which only
                    // the row from 300 accepts. Estimates thicker than refDiam are refused.
                    const double estimate = s.refDiam + rise * static_cast<double>(rows[r].taper);
                    if (estimate <= s.refDiam && InRow(rows, r, estimate)) {
                        p = r;
                        s.dbh = SaturatedInt(std::int64_t(s.refDiam) +
                                             SaturatedInt(Round(rise * static_cast<double>(rows[r].taper))));
                        break;
                    }
                }
            }
            // No diameter, or none that falls into a class: left as it is.
            if (p < 0)
                continue;
            // The row's height is in cm and tradhojd in metres.
            s.forestFuel.tradhojd = static_cast<double>(Round(rows[p].height)) / 100.0;
            s.heightLastCut = rows[p].heightLastCut;
            s.diamLastCut = rows[p].diamLastCut;
            // EstimateCrownBase has already run over these stems too, so its value is cleared
            // here.
            s.forestFuel.krongrans = 0.0;
        }
    } catch (...) {
        // The exception stops here, so Run_SimpleXylocalc still returns its list. Stems filled
        // before the failure keep their new values.
        Messages().showMessage(
            QStringLiteral("Problem kopplat till Flerträdshanterade stammar i SimpleXylocalc.") +
            QString::number(current));
    }
}

} // namespace stemlyx
