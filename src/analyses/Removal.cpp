// Removal summary, removal charts, joined stems, stem-defect wood and m3sk.
#include "analyses/ForestData.h"

#include "common/Numbers.h"
#include "core/CoordTransform.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace stemlyx {

namespace {

// Turns a machine's stem list into forest figures: removal per species group as numbers and a text
// grid, totals per diameter class for charts, a table of joined stems, and m3sk volumes with notes
// on what is missing. A log's product key is looked up in keys.prodIndex, and the log counts as
// defect wood when that index is in machine.faultyKeys and its top is thick enough. That set must
// therefore be filled before the summary or charts are computed; DefaultDefectWoodSettings only
// proposes its content. The functions read the machine without changing it and hand back new
// results, so they can run in any order once the set is in place.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Whole(double v) { return WholeText(v); }

} // namespace

// Gives a 1-based group number, with 0 for a stem whose key is unknown or whose index lies outside
// spGrDef. Dictionary index 0 becomes 1, so the result can be used directly as a row number beside
// the total in row 0.
int TForestDataKeys::speciesIndex(const TMachine& m, const TStem& s) const
{
    const int k = spGrIndex.value(s.spGrKey, -1);
    return k >= 0 && k < static_cast<int>(m.spGrDef.size()) ? k + 1 : 0;
}

QString ForestDec(double value, int decimals)
{
    if (!std::isfinite(value))
        return OverflowText(value);
    const double r = RoundTo(value, decimals);
    // Zero compares equal to negative zero, so a value such as -0.04 at one decimal is shown as 0
    // and not with a minus sign.
    return FloatToStr(r == 0 ? 0.0 : r);
}

// ---- stem-defect wood ----------------------------------------------------------

TDefectWoodSettings DefaultDefectWoodSettings(const TMachine& machine, bool swedish)
{
    TDefectWoodSettings out;
    for (size_t i = 0; i < machine.prodDef.size(); ++i) {
        const TProdDef& p = machine.prodDef[i];
        TDefectWoodBox box;
        box.productIndex = static_cast<int>(i);
        // Products hold a 1-based group number too; 0 means no group, and is handled here before 1
        // is subtracted below.
        if (p.spGrIndex == 0) {
            box.caption = swedish ? U("Oklass") : U("Unclassified");
        } else {
            box.caption = p.prodInfo + " (" + p.prodName + ")";
            const size_t g = static_cast<size_t>(p.spGrIndex) - 1;
            if (g < machine.spGrDef.size())
                box.caption += " " + machine.spGrDef[g].spGrName;
        }
        // The leading character of prodInfo, or the lack of a species group, decides the starting
        // state; the user's later choice is not known here.
        box.checked = p.prodInfo.startsWith(u'1') || p.prodInfo.startsWith(u'5') || p.spGrIndex == 0;
        // The set holds positions in prodDef, not product keys, because the defect test translates
        // a log's key to such a position first.
        if (box.checked)
            out.faultyKeys.include(box.productIndex);
        out.boxes.push_back(box);
    }
    return out;
}

bool IsDefectLog(const TMachine& machine, const TForestDataKeys& keys, const TLog& log, int topLimit)
{
    // The limit itself does not qualify: with topLimit 150 a log of 150 is rejected and one of 151
    // goes on to the product test.
    if (log.diamTopUb <= topLimit)
        return false;
    // An unknown product key becomes -1, so it counts only if the set contains -1.
    return machine.faultyKeys.contains(keys.prodIndex.value(log.prodKey, -1));
}

namespace {

// IsDefectLog over many logs: each product key's flag looked up once (keys
// are small numbers in practice; others go through the dictionary).
class TDefectLogs {
public:
    // Keeps references to machine and keys, so both must outlive this object. The table is a
    // snapshot: a later change to faultyKeys would not reach the keys it covers.
    TDefectLogs(const TMachine& machine, const TForestDataKeys& keys, int topLimit)
        : machine_(machine), keys_(keys), topLimit_(topLimit)
    {
        // Each slot starts with the answer for an unknown key, so a key absent from the dictionary
        // gets the same result as in IsDefectLog.
        flags_.assign(kTableSize, machine.faultyKeys.contains(-1));
        for (auto it = keys.prodIndex.cbegin(); it != keys.prodIndex.cend(); ++it)
            if (it.key() >= 0 && it.key() < kTableSize)
                flags_[static_cast<std::size_t>(it.key())] = machine.faultyKeys.contains(it.value());
    }
    bool operator()(const TLog& log) const
    {
        if (log.diamTopUb <= topLimit_)
            return false;
        // Keys 0 to 4095 are answered from the table. Negative or larger ones must not index it
        // and take the slower lookup below.
        if (log.prodKey >= 0 && log.prodKey < kTableSize)
            return flags_[static_cast<std::size_t>(log.prodKey)] != 0;
        return machine_.faultyKeys.contains(keys_.prodIndex.value(log.prodKey, -1));
    }

private:
    static constexpr int kTableSize = 4096;
    const TMachine& machine_;
    const TForestDataKeys& keys_;
    int topLimit_;
    // One byte per key, nonzero for a defect product.
    std::vector<char> flags_;
};

} // namespace

// ---- m3sk ------------------------------------------------------------------------

TM3skResult ComputeM3sk(const TMachine& machine)
{
    TM3skResult r;
    r.m3sk.reserve(machine.stem.size());
    for (const TStem& s : machine.stem) {
        // A stem without top volume keeps its m3sob as the result, so the list has one entry per
        // stem in the order of machine.stem.
        double v = s.m3sob;
        // Top volume is added only to a stem that has a volume to add it to. For example 0.512
        // plus 0.0304 gives 0.5424, stored as 0.542.
        if (s.m3sob != 0 && s.forestFuel.toppvolym > 0) {
            v = RoundTo(s.m3sob + s.forestFuel.toppvolym, 3);
            // One such stem is enough to suppress the first note for the whole machine.
            r.hasTopVolume = true;
        }
        // A missing volume is counted by how the stem was processed, since the two kinds get
        // separate lines in the note.
        if (s.m3sob == 0)
            ++(s.mth ? r.missingMulti : r.missingSingle);
        r.m3sk.push_back(v);
    }
    // An entry of -1 stands for not ordered; either of the two entries being set counts as a
    // request and selects the second wording.
    const bool requested = machine.stamInfoIndex[6][0] != -1 || machine.stamInfoIndex[6][1] != -1;
    // The notes say why m3sk is missing; with top volumes (the module's or the
    // local completion's) it is computed and nothing is said.
    if (!r.hasTopVolume && !requested)
        r.note = U("Volym m3sk har inte beräknats då toppvolym inte har beställts från Xylocalc.");
    else if (!r.hasTopVolume)
        r.note = U("Volym m3sk har inte beräknats då toppvolym inte har lagts ut av Xylocalc på stamnivå.");
    // The line break goes in only when text is already there, so the note never starts with an
    // empty line.
    auto append = [&](const QString& line) {
        if (!r.note.isEmpty())
            r.note += QStringLiteral("\r\n");
        r.note += line;
    };
    if (r.missingSingle > 0)
        append(QString::number(r.missingSingle) +
               U(" enkelträdsupparbetade stammar saknar stamvolym fast på bark (påverkar även summeringar av m3sk)."));
    if (r.missingMulti > 0)
        append(QString::number(r.missingMulti) +
               U(" flerträdsupparbetade stammar saknar stamvolym fast på bark (påverkar även summeringar av m3sk)."));
    return r;
}

// ---- removal summary ----------------------------------------------------------------

TRemovalSummary ComputeRemovalSummary(const TMachine& machine, const TForestDataKeys& keys,
                                      const TRemovalOptions& o)
{
    const int nSp = static_cast<int>(machine.spGrDef.size());
    TRemovalSummary out;
    // Row 0 is the total and row k is species group k. The wide rows have the same layout and must
    // stay in step, as the percent cells read both.
    out.rows.assign(static_cast<size_t>(nSp) + 1, TRemovalRow{});
    out.wideRows.assign(static_cast<size_t>(nSp) + 1, TRemovalRow{});
    const TDefectLogs isDefect(machine, keys, o.defectTopLimit);

    for (const TStem& s : machine.stem) {
        const int k = keys.speciesIndex(machine, s);
        double vol = 0;
        switch (o.unitIndex) {
        case 0: vol = s.m3sub; break;
        case 1: vol = s.m3sob; break;
        case 2: vol = s.m3sk; break;
        // An unknown unit leaves the volume at zero, while counts and diameters are still summed.
        default: break;
        }
        double defect = 0, defectButt = 0;
        for (size_t j = 0; j < s.log.size(); ++j) {
            const TLog& log = s.log[j];
            if (!isDefect(log))
                continue;
            // Defect wood is measured per log, where m3sob stands in when the stem volume is shown
            // in m3sk; the unit text for the defect rows follows the same rule.
            const double v = o.unitIndex == 0 ? log.m3sub : log.m3sob;
            defect += v;
            // The first log in the list is taken as the butt log, so the butt volume is a part of
            // the defect volume and not an addition to it.
            if (j == 0)
                defectButt += v;
        }
        const double residues = s.bioAdapt > 1 ? s.forestFuel.grotKgTS : 0.0;
        const double stumps = s.dbh > o.stumpDbhLimit ? s.forestFuel.stubbeKgTS : 0.0;
        const double d = s.dbh;
        // The squared diameter in square metres, used as the weight for the mean diameter and
        // height: 300 mm gives 0.09.
        const double d2 = d * d / 1e6;
        // Adds one stem to a row. The scale applies to every sum except the count, so the wide
        // rows hold the same sums multiplied by kWideScale.
        auto add = [&](TRemovalRow& r, double scale) {
            r.count += 1;
            r.volume += vol * scale;
            r.defect += defect * scale;
            r.defectButt += defectButt * scale;
            r.residues += residues * scale;
            r.stumps += stumps * scale;
            r.d2 += d2 * scale;
            r.d3 += d2 * d * scale;
            r.d2h += d2 * scale * s.forestFuel.tradhojd;
        };
        add(out.rows[0], 1.0);
        add(out.wideRows[0], kWideScale);
        // A stem without a known species group is part of the total only, so the species columns
        // can add up to less than the total.
        if (k > 0) {
            add(out.rows[static_cast<size_t>(k)], 1.0);
            add(out.wideRows[static_cast<size_t>(k)], kWideScale);
        }
    }
    // Residues per species weighted by the species' factor; a factor below 0
    // (a group the module's settings do not name) or missing counts as none.
    for (std::vector<TRemovalRow>* rows : {&out.rows, &out.wideRows}) {
        double residueTotal = 0;
        for (int k = 1; k <= nSp; ++k) {
            TRemovalRow& r = (*rows)[static_cast<size_t>(k)];
            const size_t fi = static_cast<size_t>(k) - 1;
            if (fi < machine.inhamtArr.size() && machine.inhamtArr[fi] >= 0)
                r.residues *= machine.inhamtArr[fi];
            residueTotal += r.residues;
        }
        // The total is rebuilt from the weighted species values, which leaves out residues of
        // stems without a group. With no groups at all the plain sum stays.
        if (nSp > 0)
            (*rows)[0].residues = residueTotal;
        // The means are weighted by squared diameter, so thick stems count more. Stems of 200 and
        // 300 mm give 35 / 0.13, about 269 mm, against a plain mean of 250. The scale cancels out
        // here, and a row without diameters is skipped to avoid dividing by zero.
        for (TRemovalRow& r : *rows)
            if (r.d2 > 0) {
                r.dgv = r.d3 / r.d2;
                r.hgv = r.d2h / r.d2;
            }
    }

    TGridCells& g = out.cells;
    // Columns are the labels, the total and then one per species, which is why species k, counted
    // from 0, goes in column k + 2.
    g.resize(nSp + 2, 12);
    g.set(1, 0, o.swedish ? U("Totalt") : U("Total"));
    for (int k = 0; k < nSp; ++k)
        g.set(k + 2, 0, machine.spGrDef[static_cast<size_t>(k)].spGrName);
    const QString unit = o.unitIndex >= 0 && o.unitIndex < o.unitItems.size() ? o.unitItems[o.unitIndex] : QString();
    // Matches the choice of log volume above: with unit 2 the defect rows carry the name of unit
    // 1.
    const QString defUnit = o.unitIndex == 2 && o.unitItems.size() > 1 ? o.unitItems[1] : unit;
    auto L = [&](const char* sw, const char* en) { return o.swedish ? U(sw) : U(en); };
    const QStringList labels{QString(),
                             L("Antal stammar (st)", "No of stems"),
                             L("Stamvolym", "Stem vol") + " (" + unit + ")",
                             L("Medelstam", "Mean stem vol") + " (" + unit + ")",
                             L("Grotprognos (ton ts)", "Tops and branches (ton ds)"),
                             L("Stubbar (ton ts)", "Stumps (ton ds)"),
                             L("Stamfelsved", "Stem defect logs") + " (" + defUnit + ")",
                             L("Stamfelsved rotstock", "Stem defect butt logs") + " (" + defUnit + ")",
                             L("DGV (mm)", "Mean DBH (mm)"),
                             L("HGV (m)", "Mean H (m)"),
                             L("SI", "Site index"),
                             L("Övre höjd (m)", "Dom H")};
    for (int r = 1; r < 12; ++r)
        g.set(0, r, labels[r]);

    const double area = machine.areal.areal;
    // A missing or zero area falls back to 1, so the whole-site figures are shown. With 2.5
    // hectares, 1200 stems become 480.
    const double div = o.perHectare && area > 0 ? area : 1.0;
    const TRemovalRow& t = out.rows[0];
    const TRemovalRow& wt = out.wideRows[0];
    for (int k = 0; k <= nSp; ++k) {
        const TRemovalRow& r = out.rows[static_cast<size_t>(k)];
        const TRemovalRow& wr = out.wideRows[static_cast<size_t>(k)];
        const int col = k + 1;
        // Percent applies to the species columns; the total column keeps its absolute values as
        // the base for reading them.
        if (o.percent && k > 0) {
            // Takes the field as a member pointer so the plain and the wide rows are read from the
            // same field. A total of zero gives an empty cell, as there is nothing to divide by.
            auto pct = [&](int row, double TRemovalRow::*field) {
                g.set(col, row,
                      t.*field > 0 ? Whole(WidePercent(r.*field, t.*field, wr.*field, wt.*field)) : QString());
            };
            pct(1, &TRemovalRow::count);
            pct(2, &TRemovalRow::volume);
            // Compares the species' mean stem with the total's mean stem: 20 m3 in 50 stems
            // against 50 m3 in 100 stems is 0.4 against 0.5, or 80 percent. The product being
            // above zero means that both divisors are usable.
            g.set(col, 3,
                  r.count * t.volume > 0
                      ? Whole(WideMeanPercent(r.volume, r.count, t.volume, t.count, wr.volume, wt.volume))
                      : QString());
            pct(4, &TRemovalRow::residues);
            pct(5, &TRemovalRow::stumps);
            pct(6, &TRemovalRow::defect);
            pct(7, &TRemovalRow::defectButt);
            // These two compare means, so unlike the shares above they do not add up to 100 across
            // species.
            pct(8, &TRemovalRow::dgv);
            pct(9, &TRemovalRow::hgv);
            continue;
        }
        g.set(col, 1, Whole(r.count / div));
        g.set(col, 2, ForestDec(r.volume / div, 1));
        // Mean stem volume is not divided by area, since both volume and count would be. A species
        // without stems leaves the cell empty.
        if (r.count > 0)
            g.set(col, 3, ForestDec(r.volume / r.count, 3));
        // Residues and stumps are summed in kilograms and shown in tonnes: 3400 kg on 2 hectares
        // gives 1.7.
        g.set(col, 4, ForestDec(r.residues / 1000.0 / div, 1));
        g.set(col, 5, ForestDec(r.stumps / 1000.0 / div, 1));
        g.set(col, 6, ForestDec(r.defect / div, 1));
        g.set(col, 7, ForestDec(r.defectButt / div, 1));
        g.set(col, 8, Whole(r.dgv));
        g.set(col, 9, ForestDec(r.hgv, 1));
    }
    return out;
}

// ---- removal charts ---------------------------------------------------------------------

std::optional<long long> SecondsBetween(const QString& from, const QString& to)
{
    const QDateTime a = QDateTime::fromString(from.trimmed(), Qt::ISODateWithMs);
    const QDateTime b = QDateTime::fromString(to.trimmed(), Qt::ISODateWithMs);
    // Either time being empty or unreadable gives no result, which callers can tell apart from a
    // true zero.
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    // The difference is negative when the second time is the earlier one.
    return static_cast<long long>(Round(static_cast<double>(a.msecsTo(b)) / 1000.0));
}

QList<QPointF> TRemovalCharts::series(int which) const
{
    QList<QPointF> pts;
    pts.reserve(kDbhClasses);
    for (int c = 0; c < kDbhClasses; ++c) {
        const TRemovalClass& k = classes[static_cast<size_t>(c)];
        double y = 0;
        switch (which) {
        case 0: y = k.meanHeight(); break;
        case 1: y = k.count; break;
        case 2: y = k.m3sub; break;
        case 3: y = k.m3sob; break;
        case 4: y = k.m3sk; break;
        case 5: y = k.defectSub; break;
        case 6: y = k.defectSob; break;
        default: break;
        }
        // Places the point in the middle of a class two units wide: class 0 at 1, class 5 at 11.
        pts.append(QPointF(2 * c + 1, y));
    }
    return pts;
}

// The order is height, count, volume. The two volume series share one axis, so the larger of them
// decides it.
std::array<int, 3> TRemovalCharts::yMax() const
{
    // Only values an axis can hold count: one not finite, or beyond the int
    // range (it would be clamped), leaves the axis to the others.
    auto held = [](double v) { return std::isfinite(v) && std::ceil(v) <= static_cast<double>(INT32_MAX); };
    // Keeps the running maximum when the new value cannot be held, so one bad class does not spoil
    // the axis.
    auto larger = [&held](double m, double v) { return held(v) ? std::max(m, v) : m; };
    double count = 0, sob = 0, sk = 0;
    for (const TRemovalClass& k : classes) {
        count = larger(count, k.count);
        sob = larger(sob, k.m3sob);
        sk = larger(sk, k.m3sk);
    }
    return {CeilInt(larger(0, maxHeight)), CeilInt(count), CeilInt(std::max(std::ceil(sob), std::ceil(sk)))};
}

namespace {

// Whether stem s passes the species and processing filters.
bool RemovalCounts(const TMachine& machine, const TForestDataKeys& keys, const TRemovalOptions& o, const TStem& s)
{
    // Filter 0 lets all species through, including stems without a group, which no other filter
    // value can select.
    if (o.speciesFilter != 0 && o.speciesFilter != keys.speciesIndex(machine, s))
        return false;
    // Category 1 leaves out stems marked mth, category 2 keeps only those, and other values keep
    // both.
    return !((o.processCat == 1 && s.mth) || (o.processCat == 2 && !s.mth));
}

} // namespace

TRemovalCharts ComputeRemovalCharts(const TMachine& machine, const TForestDataKeys& keys,
                                    const TRemovalOptions& o)
{
    TRemovalCharts out;
    const int n = static_cast<int>(machine.stem.size());
    const TDefectLogs isDefect(machine, keys, o.defectTopLimit);
    for (int i = 0; i < n; ++i) {
        const TStem& s = machine.stem[static_cast<size_t>(i)];
        if (!RemovalCounts(machine, keys, o, s))
            continue;
        // The result is used as an array index without a check, so DbhClass must stay within the
        // classes.
        TRemovalClass& k = out.classes[static_cast<size_t>(DbhClass(s.dbh))];
        k.heightSum += s.forestFuel.tradhojd;
        k.count += 1;
        k.m3sub += s.m3sub;
        k.m3sob += s.m3sob;
        k.m3sk += s.m3sk;
        // With the current maximum as first argument, a height that is not a number loses the
        // comparison and leaves it unchanged.
        out.maxHeight = std::max(out.maxHeight, s.forestFuel.tradhojd);
        if (s.joinHeight > 0)
            k.joined += 1;
        for (size_t j = 0; j < s.log.size(); ++j) {
            const TLog& log = s.log[j];
            const bool def = isDefect(log);
            if (def) {
                k.defectSub += log.m3sub;
                k.defectSob += log.m3sob;
            }
            // The stem index refers to machine.stem, not to the filtered sequence. Every log of a
            // stem that passes gets an entry, defect or not.
            out.logFlags.push_back({i, static_cast<int>(j), def});
        }
    }
    return out;
}

std::vector<QStringList> JoinedStemRows(const TMachine& machine, const TForestDataKeys& keys,
                                        const TRemovalOptions& o)
{
    std::vector<QStringList> rows;
    // The headings are the first row, so the result is never empty even without joined stems.
    rows.push_back({"stemKey", "stemNumber", "joinHeight", "DiamLastCut", "Distance", "Time 1st stem part",
                    "Time 2st stem part", "Total processing time joined stems", "Time between stems (MaxiX)"});
    const QString appl = machine.MachAppl.left(4);
    // For these two applications the times run from this stem to the next ones; for others they
    // start at the stem before.
    const bool forwardTimes = appl == QLatin1String("Maxi") || appl == QLatin1String("Logs");
    const int n = static_cast<int>(machine.stem.size());
    auto time = [&](int i) -> QString { return i >= 0 && i < n ? machine.stem[static_cast<size_t>(i)].harvDate : QString(); };
    auto exists = [&](int i) { return i >= 0 && i < n; };
    // A neighbour outside the list, or an unreadable time, gives an empty cell, so callers need
    // not check for the first and last stem.
    auto duration = [&](int from, int to) -> QString {
        if (!exists(from) || !exists(to))
            return QString();
        const auto d = SecondsBetween(time(from), time(to));
        return d ? QString::number(*d) : QString();
    };
    // Grid position of stem i; joined stems in a row reuse their neighbour's.
    int gridStem = -1;
    double gridX = 0, gridY = 0;
    // Remembers the last converted stem. When stems 4 and 5 are both joined the calls are 4, 5, 5,
    // 6, and the repeated 5 needs no new conversion.
    auto grid = [&](int i, double& x, double& y) {
        if (i != gridStem) {
            const TStemCoord& c = machine.stem[static_cast<size_t>(i)].stemCoord;
            GeodeticToGrid(c.lat, c.long_, gridX, gridY, GridSystem::SWEREF99);
            gridStem = i;
        }
        x = gridX;
        y = gridY;
    };

    auto positioned = [&](int i) {
        const TStemCoord& c = machine.stem[static_cast<size_t>(i)].stemCoord;
        return HasGridPosition(c) && IsGeodetic(c.lat, c.long_);
    };

    for (int i = 0; i < n; ++i) {
        const TStem& s = machine.stem[static_cast<size_t>(i)];
        if (s.joinHeight <= 0 || !RemovalCounts(machine, keys, o, s))
            continue;
        QStringList row{QString::number(s.stemKey), QString::number(s.stemNumber), QString::number(s.joinHeight),
                        QString::number(s.diamLastCut)};
        // A stem without a usable position has no distance.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The existence test must come first, as positioned reads the stem without checking its
        // index.
        const bool both = exists(i + 1) && positioned(i) && positioned(i + 1);
        if (both) {
            grid(i, x0, y0);
            grid(i + 1, x1, y1);
        }
        // The conversion can still give values that are not finite, which would otherwise be
        // printed as a distance.
        if (both && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) {
            const float dx = static_cast<float>(std::fabs(x1 - x0));
            const float dy = static_cast<float>(std::fabs(y1 - y0));
            row << FormatFixed(std::sqrt(static_cast<double>(dx * dx + dy * dy)), 1);
        } else {
            row << QString();
        }
        // Three cells in either case: first part, second part, and the span over both. For stem 5
        // that is 5 to 6, 6 to 7 and 5 to 7, or else 4 to 5, 5 to 6 and 4 to 6.
        if (forwardTimes)
            row << duration(i, i + 1) << duration(i + 1, i + 2) << duration(i, i + 2);
        else
            row << duration(i - 1, i) << duration(i, i + 1) << duration(i - 1, i + 1);
        QString between;
        const QString last = s.LastLogStartTime.trimmed();
        // Both an empty text and "0" mean that no start time was recorded.
        if (!last.isEmpty() && last != QLatin1String("0") && exists(i + 1)) {
            const QDateTime t = QDateTime::fromString(last, Qt::ISODateWithMs);
            // 1899-12-30 is day zero of the TDateTime type, so a time at or before it is treated
            // as unset.
            if (t.isValid() && t.toMSecsSinceEpoch() > QDateTime::fromString(QStringLiteral("1899-12-30T00:00:00Z"),
                                                                              Qt::ISODate)
                                                           .toMSecsSinceEpoch()) {
                const auto d = SecondsBetween(last, time(i + 1));
                if (d)
                    between = QString::number(*d);
            }
        }
        // Added even when empty, so that each row has the same nine columns as the headings.
        row << between;
        rows.push_back(row);
    }
    return rows;
}

} // namespace stemlyx
