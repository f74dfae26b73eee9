// The felled-stems grid and the two multi-tree control grids.
#include "common/Numbers.h"
#include "core/StemlyxChild.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace stemlyx {

namespace {

// Fills three grids from the machine's felled and processed stems. FillFelledStemsGrid sums
// counts, volumes and forest fuel per species group under the chosen selection and unit, then
// writes a total column and one column per group. FillMultiTreeControlGrids puts felled bunches
// beside the processed stems whose numbers follow theirs, and lists rejected and processed bunch
// stems in a second grid. In all three grids a cell is addressed by column first and row second.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Rounded halves to even to n decimals, shortest form.
QString Dec(double v, int n)
{
    return RoundedText(v, n);
}

} // namespace

void TChildForm::ComboFalldaEnhetChange() { FillFelledStemsGrid(); }

void TChildForm::FillFelledStemsGrid()
{
    const int groups = static_cast<int>(machine.spGrDef.size());
    // Index 0 holds the total and index k + 1 species group k. The inner pair of counts and
    // volumes is single-tree first, multi-tree second.
    const int rows = groups + 1;
    std::vector<std::array<int, 2>> counts(static_cast<size_t>(rows), {0, 0});
    std::vector<std::array<double, 2>> volumes(static_cast<size_t>(rows), {0.0, 0.0});
    std::vector<std::array<double, 7>> fuel(static_cast<size_t>(rows));
    for (auto& f : fuel)
        f.fill(0.0);
    // S: the dry weight of every felled stem; wide: the selected ones' and
    // S taken at kWideScale, for the share when a sum passes the largest real.
    double S = 0, wideS = 0, wideDry = 0;
    // 0 takes every felled stem, any other choice only those with bioAdapt above 1; 2 also applies
    // the forwarding factors to the fuel figures.
    const int selection = ComboFalldaGrotUrval->itemIndex();
    const int unit = ComboFalldaEnhet->itemIndex();

    for (const TStem& s : machine.felledStem) {
        // A stem of an unknown species group gets -1 + 1 = 0 and so counts in the total alone.
        const int r = spGrIndexDict.value(s.spGrKey, -1) + 1;
        const int m = s.mth ? 1 : 0;
        const TForestFuel& ff = s.forestFuel;
        // Added before the selection is tested, because the share shown later is measured against
        // all felled stems.
        S += ff.grotKgTS;
        wideS += ff.grotKgTS * kWideScale;
        if (selection != 0 && s.bioAdapt <= 1)
            continue;
        // Under selection 2 each weight still needs its group's factor, so this sum is left to the
        // second pass below.
        if (selection != 2)
            wideDry += ff.grotKgTS * kWideScale;
        double v = 0;
        switch (unit) {
        case 0: v = s.m3sob; break;
        case 1: v = s.m3sobXylocalc; break;
        case 2: v = s.m3sub; break;
        case 3: v = s.m3subXylocalc; break;
        default: break;
        }
        // The order is fixed by the rows written at the end, which read the dry weight at 0, the
        // raw weight at 2, the volumes at 3 and 4 and the energies at 5 and 6.
        const double q[7] = {ff.grotKgTS, 0.0, ff.grotKg, ff.grotm3s, ff.grotm3fub, ff.grotkWhTorr, ff.grotkWhFuktig};
        auto add = [&](size_t row) {
            counts[row][static_cast<size_t>(m)] += 1;
            volumes[row][static_cast<size_t>(m)] += v;
            for (size_t k = 0; k < 7; ++k)
                fuel[row][k] += q[k];
        };
        add(0);
        if (r >= 1)
            add(static_cast<size_t>(r));
    }
    if (selection == 2) {
        // The fuel total is built again from the scaled groups, since each group has its own
        // factor. Stems of unknown species groups thereby leave the fuel total, while counts and
        // volumes keep them.
        fuel[0].fill(0.0);
        for (int r = 1; r < rows; ++r) {
            // A species group without a forwarding factor keeps its figures.
            const size_t k = static_cast<size_t>(r - 1);
            // A group beyond the end of inhamtArr, or with a negative entry, gets 1.0. An entry of
            // 0 is a real factor and clears the group: 1000 kg gives 800 at 0.8 and 0 at 0.
            const double factor = k < machine.inhamtArr.size() && machine.inhamtArr[k] >= 0 ? machine.inhamtArr[k] : 1.0;
            for (size_t q = 0; q < 7; ++q) {
                fuel[static_cast<size_t>(r)][q] *= factor;
                fuel[0][q] += fuel[static_cast<size_t>(r)][q];
            }
        }
        // Repeats the scaling stem by stem for the wide sum, as it cannot be had from the plain
        // one once that has passed the largest real. It skips stems without a group, to match the
        // rebuilt total. Here r is the group's own index, without the shift by one used above.
        for (const TStem& s : machine.felledStem) {
            const int r = spGrIndexDict.value(s.spGrKey, -1);
            if (r < 0 || s.bioAdapt <= 1)
                continue;
            const size_t k = static_cast<size_t>(r);
            const double factor = k < machine.inhamtArr.size() && machine.inhamtArr[k] >= 0 ? machine.inhamtArr[k] : 1.0;
            wideDry += s.forestFuel.grotKgTS * kWideScale * factor;
        }
    }

    TStringGrid& g = *sgFalldaStammar;
    // Rows 4 and 8 get no text and separate the single-tree, multi-tree and fuel blocks.
    g.setRowCount(17);
    g.setColCount(groups + 2);
    g.clearAll();
    g.setDefaultColWidth(100);
    g.setColWidths(0, 150);
    g.setCell(1, 0, SelLang(U("Totalt"), U("Total")));
    for (int k = 0; k < groups; ++k)
        g.setCell(k + 2, 0, machine.spGrDef[static_cast<size_t>(k)].spGrName);
    const QString u = ComboFalldaEnhet->text();
    const QString vol = SelLang(U("Volym "), U("Vol ")) + "(" + u + ")";
    const QString mean = SelLang(U("Medelstam "), U("Mean stem ")) + "(" + u + ")";
    g.setCell(0, 1, SelLang(U("Antal enskilt fällda (st)"), U("No of Single tree felled")));
    g.setCell(0, 2, vol);
    g.setCell(0, 3, mean);
    g.setCell(0, 5, SelLang(U("Antal flerträdsfällda (st)"), U("No of Multi tree felled")));
    g.setCell(0, 6, vol);
    g.setCell(0, 7, mean);
    g.setCell(0, 9, SelLang(U("Grotprognos"), U("Branches and tops")));
    g.setCell(0, 10, SelLang(U("Torrvikt (ton)"), U("Dry weight (ton)")));
    g.setCell(0, 11, SelLang(U("Fukthalt (%)"), U("Moisture content")));
    g.setCell(0, 12, SelLang(U("Råvikt (ton)"), U("Raw wieght (ton)")));
    g.setCell(0, 13, SelLang(U("Volym (m3s)"), U("Vol (m3 loose)")));
    g.setCell(0, 14, SelLang(U("Volym (m3fub)"), U("Vol (m3sub)")));
    g.setCell(0, 15, SelLang(U("Energi, torr (MWh)"), U("Energy, dry (MWh)")));
    g.setCell(0, 16, SelLang(U("Energi, fuktig (MWh)"), U("Energy, raw (MWh)")));

    for (int r = 0; r < rows; ++r) {
        const int col = r + 1;
        const auto& c = counts[static_cast<size_t>(r)];
        const auto& v = volumes[static_cast<size_t>(r)];
        const auto& f = fuel[static_cast<size_t>(r)];
        g.setCell(col, 1, QString::number(c[0]));
        g.setCell(col, 5, QString::number(c[1]));
        g.setCell(col, 2, Dec(v[0], 1));
        g.setCell(col, 6, Dec(v[1], 1));
        // With no stems the mean cell stays empty, which also avoids a division by zero.
        if (c[0] > 0)
            g.setCell(col, 3, Dec(v[0] / c[0], 3));
        if (c[1] > 0)
            g.setCell(col, 7, Dec(v[1] / c[1], 3));
        QString dry = Dec(f[0] / 1000, 1);
        // The share goes in the total column only: 600 kg selected out of 1000 kg felled gives
        // 60%.
        if (r == 0 && S > 0)
            dry += " (" + WholeText(WidePercent(fuel[0][0], S, wideDry, wideS)) + "%)";
        g.setCell(col, 10, dry);
        // Moisture is the part of the raw weight that is not dry matter: 500 kg dry of 1000 kg raw
        // gives 50. Without raw weight the cell stays empty.
        if (f[2] > 0)
            g.setCell(col, 11, Dec((1 - f[0] / f[2]) * 100, 1));
        g.setCell(col, 12, Dec(f[2] / 1000, 1));
        g.setCell(col, 13, Dec(f[3], 1));
        g.setCell(col, 14, Dec(f[4], 1));
        g.setCell(col, 15, Dec(f[5] / 1000, 1));
        g.setCell(col, 16, Dec(f[6] / 1000, 1));
    }
}

// In the data grid, columns 0 to 6 describe the felled bunch and columns 7 to 11 the processed
// stems, both starting at the bunch's first row. A line across the two halves therefore does not
// mean that its stems are the same tree.
void TChildForm::FillMultiTreeControlGrids()
{
    TStringGrid& d = *sgMultiTreeControlData;
    TStringGrid& j = *sgMultiTreeControlReject;
    d.setColCount(15);
    j.setColCount(12);
    const QStringList dataHead{"MachineKey", "ObjectUserID", "MTF StemKey", "MTF StemCountInBunch", "MTF dbh",
                               "MTF m3sob",  "MTF m3sub",    "STP StemKey", "STP dbh",              "STP m3sob",
                               "STP m3sub",  "StartDate"};
    const QStringList rejectHead{"No",       "MachineKey",   "ObjectUserID", "StemKey",
                                 "StemCountInBunch", "RejectReason", "Processed", "StartDate"};
    for (int c = 0; c < dataHead.size(); ++c)
        d.setCell(c, 0, dataHead[c]);
    for (int c = 0; c < rejectHead.size(); ++c)
        j.setCell(c, 0, rejectHead[c]);
    d.setRowCount(1000);

    const QString mk = machine.machineKey;
    const QString ouid = machine.oaiInfo.ObjectUserID;
    const QString start = machine.oaiInfo.StartDate;
    auto felledRow = [&](int row, const TStem& s) {
        d.setCell(0, row, mk);
        d.setCell(1, row, ouid);
        d.setCell(2, row, QString::number(s.stemKey));
        d.setCell(3, row, QString::number(s.StemCountInBunch));
        d.setCell(4, row, QString::number(s.dbh));
        d.setCell(5, row, FloatToStr(s.m3sob));
        d.setCell(6, row, FloatToStr(s.m3sub));
    };
    // The row number doubles as the running number in column 0, so the caller must raise c before
    // the call.
    auto rejectRow = [&](int c, const TStem& s, const QString& reason, const char* processed) {
        j.setCell(0, c, QString::number(c));
        j.setCell(1, c, mk);
        j.setCell(2, c, ouid);
        j.setCell(3, c, QString::number(s.stemKey));
        j.setCell(4, c, QString::number(s.StemCountInBunch));
        j.setCell(5, c, reason);
        j.setCell(6, c, QLatin1String(processed));
        j.setCell(7, c, start);
    };

    // a is the last row used by felled stems, b the row being filled, and c the last row of the
    // reject grid.
    int a = 0, b = 0, c = 0;
    const std::vector<TStem>& felled = machine.felledStem;
    // The processed stems of each stem number, in file order.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> byNumber;
    // The index is built only if some bunch will need it, and once is enough as it covers all
    // processed stems; hence the break.
    for (const TStem& s : felled)
        if (s.StemCountInBunch > 0 && s.MTPControlRejectReason < 0) {
            for (std::size_t i = 0; i < machine.stem.size(); ++i)
                byNumber[machine.stem[i].stemNumber].push_back(i);
            break;
        }
    for (size_t i = 0; i < felled.size(); ++i) {
        const TStem& s = felled[i];
        // A negative reject reason means the bunch was not rejected.
        if (s.StemCountInBunch > 0 && s.MTPControlRejectReason < 0) {
            b = a + 1;
            felledRow(b, s);
            a = b;
            // The other members are taken to stand directly before the bunch stem: a count of 3 at
            // index 10 takes 9 and then 8, and fills three rows with the bunch stem.
            for (int k = 1; k <= s.StemCountInBunch - 1; ++k) {
                // Members the file does not hold before the bunch stem get no row.
                if (static_cast<int>(i) - k < 0)
                    break;
                felledRow(b + k, felled[i - static_cast<size_t>(k)]);
                a = b + k;
            }
            for (int k = 1; k <= s.StemCountInBunch; ++k) {
                // Processed stems are found by the numbers that follow the bunch stem's: number 40
                // with a count of 3 looks for 41, 42 and 43. A number without a processed stem is
                // passed over and uses no row.
                const auto found = byNumber.find(s.stemNumber + k);
                if (found == byNumber.end())
                    continue;
                for (const std::size_t at : found->second) {
                    const TStem& p = machine.stem[at];
                    // Summed and printed in single precision; adding in double could change the
                    // last digits shown.
                    float sob = 0, sub = 0;
                    for (const TLog& l : p.log) {
                        sob += static_cast<float>(l.m3sob);
                        sub += static_cast<float>(l.m3sub);
                    }
                    d.setCell(7, b, QString::number(p.stemKey));
                    d.setCell(8, b, QString::number(p.dbh));
                    d.setCell(9, b, SingleToStr(sob));
                    d.setCell(10, b, SingleToStr(sub));
                    d.setCell(11, b, start);
                    ++b;
                }
            }
        } else if (s.MTPControlRejectReason >= 0) {
            ++c;
            rejectRow(c, s, QString::number(s.MTPControlRejectReason), "FALSE");
        }
        d.setRowCount(b + 2);
    }
    // The loop above sets the row count itself, but with no felled stems it never runs and the
    // 1000 rows would remain.
    if (felled.empty())
        d.setRowCount(b + 2);

    j.setRowCount(1000);
    // Goes on with the same c, so processed stems are numbered after the felled rejects. A reject
    // reason takes precedence; a stem with a bunch count but no reason is listed with a dash.
    for (const TStem& p : machine.stem) {
        if (p.MTPControlRejectReason >= 0) {
            ++c;
            rejectRow(c, p, QString::number(p.MTPControlRejectReason), "TRUE");
        } else if (p.StemCountInBunch >= 1) {
            ++c;
            rejectRow(c, p, QStringLiteral("-"), "TRUE");
        }
    }
    // The heading, c stems and one empty row, so an empty list still has a row below its heading.
    j.setRowCount(c + 2);

    // The tab is there only for files with multi-tree bunches.
    bool bunches = false;
    // Both lists are searched, since a bunch count on either a felled or a processed stem is
    // enough to show the tab.
    for (const auto* list : {&machine.felledStem, &machine.stem})
        for (const TStem& x : *list)
            bunches = bunches || x.StemCountInBunch > 0;
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet63), bunches);
}

} // namespace stemlyx
