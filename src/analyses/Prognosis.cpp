// Prognosis of the remaining stand, the share fit, the basal-area formula and
// the thinning guide.
#include "analyses/ForestData.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <numbers>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Whole(double v) { return WholeText(v); }

constexpr double kQuarterPi = std::numbers::pi / 4.0;

bool Differ(double a, double b, double e) { return std::fabs(a - b) > e; }

// Sums of row 0 with the current shares: removed and remaining D and G,
// basal area before.
struct ShareSums {
    // Ending r is removed, a is after, b is before; G is basal area and D is basal area times
    // diameter.
    double gr = 0, dr = 0, ga = 0, da = 0, gb = 0;
};

// The table holds removed stems only, and the share s says what part of the class they were. The
// rest follows from it: G = 2 at s = 0.25 means 8 before and 6 remaining. A class with share 0
// cannot be scaled up, so it adds to the removed sums alone.
ShareSums Sums(const std::vector<std::vector<double>>& row, const std::array<double, kDbhClasses>& s)
{
    ShareSums r;
    for (int c = 0; c < kDbhClasses; ++c) {
        const double sc = s[static_cast<size_t>(c)];
        const double G = row[static_cast<size_t>(c)][1], D = row[static_cast<size_t>(c)][4];
        r.gr += G;
        r.dr += D;
        if (sc > 0) {
            r.gb += G / sc;
            r.ga += (1 - sc) * G / sc;
            r.da += (1 - sc) * D / sc;
        }
    }
    return r;
}

// Quotient of the removed to the remaining DGV; nothing when one of them is
// not defined.
std::optional<double> Quotient(const ShareSums& z)
{
    if (!(z.gr > 0 && z.ga > 0 && z.da > 0))
        return std::nullopt;
    // Below 1 the removed trees are thinner on average than those left, above 1 they are thicker.
    return (z.dr / z.gr) / (z.da / z.ga);
}

} // namespace

// Builds the table the whole prognosis rests on, as t[row][class][sum]. Row 0 holds all stems, row
// k those of species k; a stem with no species index above 0 counts in row 0 only, so the species
// rows may add up to less than row 0.
T3dDoubleArray PrognosisClassTable(const TMachine& machine, const TForestDataKeys& keys, int unitIndex)
{
    const size_t nSp = machine.spGrDef.size();
    T3dDoubleArray t(nSp + 1, std::vector<std::vector<double>>(kDbhClasses, std::vector<double>(6, 0.0)));
    for (const TStem& s : machine.stem) {
        const int k = keys.speciesIndex(machine, s);
        const int c = DbhClass(s.dbh);
        const double d = s.dbh;
        // Diameter squared in square metres, without the factor pi / 4: 200 mm gives 0.04. The
        // factor cancels in weighted means and is applied as kQuarterPi where a real basal area is
        // shown.
        const double g = d * d / 1e6;
        double v = 0;
        switch (unitIndex) {
        case 0: v = s.m3sub; break;
        case 1: v = s.m3sob; break;
        case 2: v = s.m3sk; break;
        default: break;
        }
        auto add = [&](std::vector<double>& q) {
            // In order: stems, basal area, volume, height weighted by basal area, diameter
            // weighted by basal area, and volume at kWideScale. Every reader addresses them by
            // these numbers, so the order must not change.
            q[0] += 1;
            q[1] += g;
            q[2] += v;
            q[3] += g * s.forestFuel.tradhojd;
            q[4] += g * d;
            q[5] += v * kWideScale;
        };
        add(t[0][static_cast<size_t>(c)]);
        if (k > 0)
            add(t[static_cast<size_t>(k)][static_cast<size_t>(c)]);
    }
    return t;
}

// Finds one share per diameter class so that the quotient of removed to remaining mean diameter
// comes near q and the removed part of the basal area near M. It works in three bounded stages:
// tilt the shares around a pivot class, slide the tilted profile along the classes, then raise or
// lower all shares together. An empty table or no stems leaves the uniform share M, and an
// undefined quotient ends the fit with the shares reached so far.
void FitThinningShares(const T3dDoubleArray& table, std::array<double, kDbhClasses>& s, double q, double M,
                       int stemCount)
{
    s.fill(M);
    if (table.empty() || stemCount <= 0)
        return;
    const auto& row = table[0];
    int p = 30;  // no class qualifies: the last class
    for (int k = 6; k <= 29; ++k) {
        // The stand is taken to end at the first class that, like the next one, holds under 1 % of
        // the stems. The pivot lies halfway between class 3 and that end: k = 21 gives p = 12.
        if (row[static_cast<size_t>(k)][0] / stemCount < 0.01 && row[static_cast<size_t>(k) + 1][0] / stemCount < 0.01) {
            p = static_cast<int>(Round((k - 3) / 2.0 + 3));
            break;
        }
    }
    ShareSums z = Sums(row, s);
    // With equal shares the removed and remaining trees have the same mean diameter, so the
    // quotient starts at exactly 1. A target within 0.02 of 1 therefore skips the tilt.
    double P = 1.0;
    for (int round = 0; round < 50; ++round) {
        // Also stops once the step between the pivot and the class below it reaches 0.2, which
        // keeps the profile from turning into a cliff.
        if (!Differ(P, q, 0.02) || !(std::fabs(s[static_cast<size_t>(p) - 1] - s[static_cast<size_t>(p)]) < 0.2))
            break;
        for (int c = 0; c < kDbhClasses; ++c) {
            double& sc = s[static_cast<size_t>(c)];
            // The change grows with the distance from the pivot, which itself keeps M: a class 5
            // steps away moves by 0.025 a round.
            const double y = 0.005 * std::abs(c - p);
            // To lower the quotient, more must be taken among the thin trees, so classes below the
            // pivot go up and those above go down; to raise it, the reverse.
            const bool up = (q < P) == (c < p);  // this class gets a larger share
            if (c == p)
                continue;
            sc = up ? std::min(sc + y, 0.9) : std::max(sc - y, 0.1);
        }
        z = Sums(row, s);
        const auto r = Quotient(z);
        if (!r)
            return;
        P = *r;
    }
    for (int round = 0; round < 10; ++round) {
        // Reached with work to do only when the tilt stopped short; the tolerance is twice as wide
        // here, since sliding by a whole class is a coarse step.
        if (!Differ(P, q, 0.04))
            break;
        if (q < P)
            for (int c = 30; c >= 1; --c)
                s[static_cast<size_t>(c)] = s[static_cast<size_t>(c) - 1];
        else
            for (int c = 0; c <= 29; ++c)
                s[static_cast<size_t>(c)] = s[static_cast<size_t>(c) + 1];
        z = Sums(row, s);
        const auto r = Quotient(z);
        if (!r)
            return;
        P = *r;
    }
    for (int round = 0; round < 50; ++round) {
        if (!(z.gb > 0))
            break;
        // Removed over original basal area, the strength actually reached. All shares move by 0.01
        // a round until it is within 0.004 of M, and a share that would leave 0.1..0.9 stays put.
        // The quotient is not checked again, so this stage may shift it somewhat.
        const double ratio = z.gr / z.gb;
        if (!Differ(ratio, M, 0.004))
            break;
        for (double& sc : s) {
            if (M > ratio && sc + 0.01 <= 0.9)
                sc += 0.01;
            else if (M < ratio && sc - 0.01 >= 0.1)
                sc -= 0.01;
        }
        z = Sums(row, s);
    }
}

namespace {

// The 128-bit type is a compiler extension, and the marker keeps pedantic builds quiet about it.
// It is needed because a numerator times a common denominator can pass 64 bits.
__extension__ typedef __int128 Int128;

// Whole a / b rounded half to even (b > 0).
std::int64_t RoundQuotient(Int128 a, Int128 b)
{
    Int128 q = a / b, r = a % b;
    // Division truncates towards zero, so a negative remainder is turned into a floor first. Only
    // then does the test for a half hold on both sides of zero: -7 / 2 becomes -4 with remainder
    // 1, a tie, and the even -4 stays.
    if (r < 0) {
        q -= 1;
        r += b;
    }
    if (2 * r > b || (2 * r == b && (q & 1) != 0))
        q += 1;
    return static_cast<std::int64_t>(q);
}

// A sum of fractions a / d with whole a and small whole d (the shares in
// thousandths), kept exact so that a half rounds as a half in any build.
class TExactSum {
public:
    // Numerators are gathered per denominator, so the map grows only with the number of different
    // shares. The denominator must be above 0.
    void add(std::int64_t a, int d) { parts_[d] += a; }
    double value() const
    {
        double v = 0;
        for (const auto& [d, a] : parts_)
            v += static_cast<double>(a) / d;
        return v;
    }
    // The sum divided by the whole `divisor` (> 0), rounded half to even.
    // Falls back to the real value when the common denominator grows past
    // 64 bits (many different shares).
    std::int64_t rounded(std::int64_t divisor = 1) const
    {
        Int128 lcm = 1;
        for (const auto& [d, a] : parts_) {
            // Reducing by lcm % d first lets the gcd run in 64 bits with the same result, and
            // dividing before multiplying keeps the product small: 250 and then 300 give 250 / 50
            // * 300 = 1500.
            lcm = lcm / std::gcd(static_cast<std::int64_t>(lcm % d), static_cast<std::int64_t>(d)) * d;
            if (lcm > (Int128(1) << 62))
                return Round(value() / static_cast<double>(divisor));
        }
        Int128 num = 0;
        for (const auto& [d, a] : parts_)
            num += Int128(a) * (lcm / d);
        // The divisor joins the denominator instead of being applied afterwards, so there is a
        // single rounding. With the common denominator held to 2^62, the product still fits 128
        // bits.
        return RoundQuotient(num, lcm * divisor);
    }

private:
    std::map<int, std::int64_t> parts_;
};

// Sums over all diameter classes, ending in b for before, r for removed and a for after. V is
// volume, G basal area, D and H diameter and height weighted by basal area, M class-middle
// diameter times stems, N stems. In the vectors, index 0 is the whole stand and the species follow
// from 1.
struct Totals {
    double Vb = 0, Gb = 0, Db = 0, Hb = 0, Mb = 0, Nb = 0;
    double Vr = 0, Gr = 0, Dr = 0, Hr = 0, Mr = 0, Nr = 0;
    double Ga = 0, Da = 0, Ha = 0, Ma = 0, Na = 0;
    std::vector<double> stemsAfter, volAfter, d3After, d2After;  // species index
    std::vector<double> wideVolAfter; // volAfter at kWideScale: shares of a sum beyond the largest real
    double wideVb = 0, wideVr = 0;    // Vb and Vr at kWideScale: mean stems of sums beyond it
    // Exact stem figures, when every share is a whole thousandth.
    bool exact = false;
    TExactSum MbX, MaX;
    std::vector<TExactSum> stemsAfterX;
};

// The share in whole thousandths, when it is one (the strengths of the lists
// and the steps of the share fit all are).
std::optional<int> Thousandths(double share)
{
    // The tolerance takes up the error left by repeated steps of 0.005 or 0.01: 0.225 gives 225,
    // while 0.3333 gives nothing. So do shares of 0 or less and above 1.
    const double k = std::nearbyint(share * 1000.0);
    if (!(k > 0 && k <= 1000) || std::fabs(share * 1000.0 - k) > 1e-6)
        return std::nullopt;
    return static_cast<int>(k);
}

// Turns the removed stems in the table into figures before, removed and after by means of the
// class shares. Row 0 must exist, since the stand totals are read from it.
Totals Accumulate(const T3dDoubleArray& t, const std::array<double, kDbhClasses>& s)
{
    Totals r;
    const size_t nRows = t.size();
    r.stemsAfter.assign(nRows, 0);
    r.volAfter.assign(nRows, 0);
    r.wideVolAfter.assign(nRows, 0);
    r.d3After.assign(nRows, 0);
    r.d2After.assign(nRows, 0);
    r.stemsAfterX.assign(nRows, TExactSum{});
    // Settled before any summing, because one class with an uneven share would leave the exact
    // sums incomplete. Classes with share 0 do not matter here, as they are skipped below.
    r.exact = true;
    for (int c = 0; c < kDbhClasses; ++c)
        if (s[static_cast<size_t>(c)] > 0 && !Thousandths(s[static_cast<size_t>(c)]))
            r.exact = false;
    for (int c = 0; c < kDbhClasses; ++c) {
        const double sc = s[static_cast<size_t>(c)];
        const auto& q = t[0][static_cast<size_t>(c)];
        const double N = q[0], G = q[1], V = q[2], H = q[3], D = q[4];
        // Middle of the 20 mm class: class 12 counts as 250 mm.
        const double m = 20.0 * c + 10.0;
        r.Vr += V;
        r.wideVr += t[0][static_cast<size_t>(c)][5];
        r.Gr += G;
        r.Dr += D;
        r.Hr += H;
        r.Mr += m * N;
        r.Nr += static_cast<double>(Round(N));
        if (!(sc > 0))
            continue;
        r.Vb += V / sc;
        r.wideVb += t[0][static_cast<size_t>(c)][5] / sc;
        r.Gb += G / sc;
        r.Db += D / sc;
        r.Hb += H / sc;
        r.Mb += m * N / sc;
        // Remaining trees for each removed one: at a share of 0.25 it is 3, so 10 removed stems
        // mean 30 left and 40 before.
        const double a = (1 - sc) / sc;
        r.Ga += a * G;
        r.Da += a * D;
        r.Ha += a * H;
        r.Ma += a * m * N;
        if (r.exact) {
            // Stems before N / s and after (1 - s) N / s, with s = k / 1000:
            // whole fractions, rounded exactly.
            const int k = *Thousandths(sc);
            const std::int64_t n = Round(N), mid = 20 * c + 10;
            // Stem counts are rounded class by class: 7 stems at share 0.3 give 7000 / 300 = 23
            // before and 4900 / 300 = 16 after. The diameter sums and the species counts below
            // keep their fractions and are rounded only at the end.
            r.Nb += static_cast<double>(RoundQuotient(Int128(n) * 1000, k));
            r.Na += static_cast<double>(RoundQuotient(Int128(n) * (1000 - k), k));
            r.MbX.add(mid * n * 1000, k);
            r.MaX.add(mid * n * (1000 - k), k);
            for (size_t i = 0; i < nRows; ++i)
                r.stemsAfterX[i].add(Round(t[i][static_cast<size_t>(c)][0]) * (1000 - k), k);
        } else {
            r.Nb += static_cast<double>(Round(N / sc));
            r.Na += static_cast<double>(Round(a * N));
        }
        for (size_t i = 0; i < nRows; ++i) {
            const auto& qi = t[i][static_cast<size_t>(c)];
            r.stemsAfter[i] += a * qi[0];
            r.volAfter[i] += a * qi[2];
            r.wideVolAfter[i] += a * qi[5];
            r.d3After[i] += a * qi[4];
            r.d2After[i] += a * qi[1];
        }
    }
    return r;
}

double Ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

// v / n; where the sum v is not finite, its form at kWideScale divided and
// scaled back, so that a finite mean stays finite.
double MeanOf(double v, double wide, double n)
{
    return std::isfinite(v) ? v / n : wide / n / kWideScale;
}

QString StrengthText(double v) { return ForestDec(v, 1); }

} // namespace

// Builds the table, settles the shares, sums them up and compares the remaining basal area per
// hectare with the limits. If it misses them and correction is allowed, a new strength is picked
// and everything is computed once more; otherwise the memo, both grids and the chart series are
// filled. The result's strengthIndex is the one finally used, which may differ from the one asked
// for.
TPrognosisResult ComputePrognosis(const TMachine& machine, const TForestDataKeys& keys, const TPrognosisOptions& o)
{
    TPrognosisResult out;
    out.strengthIndex = o.strengthIndex;
    const int nSp = static_cast<int>(machine.spGrDef.size());
    const T3dDoubleArray table = PrognosisClassTable(machine, keys, o.unitIndex);
    const double area = machine.areal.areal;

    // A corrected strength is computed once; the second pass uses it without
    // correcting again.
    for (int pass = 0; pass < 2; ++pass) {
        const bool autoCorrect = o.autoCorrect && pass == 0;
        const QString strengthText =
            out.strengthIndex >= 0 && out.strengthIndex < o.strengthItems.size() ? o.strengthItems[out.strengthIndex] : QString();
        // An index outside the list or a text that is not a number gives strength 0.
        const double strength = TryStrToFloat(strengthText).value_or(0.0);
        std::array<double, kDbhClasses>& s = out.shares;
        // A quotient of exactly 1 asks for the same share in every class, so no fit is needed.
        if (o.quotient != 1.0)
            FitThinningShares(table, s, o.quotient, strength / 100.0, static_cast<int>(machine.stem.size()));
        else
            s.fill(strength / 100.0);

        const Totals t = Accumulate(table, s);
        // Means weighted by basal area; the missing pi / 4 is in both sums and cancels.
        const double dgvB = Ratio(t.Db, t.Gb), dgvR = Ratio(t.Dr, t.Gr), dgvA = t.Ga != 0 ? t.Da / t.Ga : t.Da;
        const double hgvB = Ratio(t.Hb, t.Gb), hgvR = Ratio(t.Hr, t.Gr), hgvA = t.Ga != 0 ? t.Ha / t.Ga : t.Ha;
        const double dbhB = Ratio(t.Mb, t.Nb), dbhR = Ratio(t.Mr, static_cast<double>(machine.stem.size()));
        const double dbhA = t.Na != 0 ? t.Ma / t.Na : t.Ma;
        // Starts from the machine's own values, so a species with nothing left after thinning
        // keeps the one it had.
        out.dgvEfterTrsl = machine.dgvEfterTrsl;
        out.dgvEfterTrsl.resize(static_cast<size_t>(nSp) + 1, 0.0);
        for (size_t i = 0; i < out.dgvEfterTrsl.size() && i < t.d2After.size(); ++i)
            if (t.d2After[i] > 0)
                out.dgvEfterTrsl[i] = t.d3After[i] / t.d2After[i];

        out.memo.clear();
        out.shown = false;
        // Without an area nothing per hectare can be formed. The caller still gets the shares and
        // the mean diameters, but an empty memo and shown = false.
        if (!(area > 0))
            return out;

        const double gha = t.Ga * kQuarterPi / area;
        const double Q = dgvA > 0 ? 100.0 * dgvR / dgvA : 0.0;
        const QString firstLine = U("I beräkningarna har gallringskvot ") + FloatToStr(RoundTo(Round(Q) / 100.0, 2)) +
                                  U(" och gallringsstyrka ") + Whole(100.0 * Ratio(t.Gr, t.Gb)) + U("% använts.");
        const QString ghaText = ForestDec(gha, 1);
        // Limits of 0..0 are no limits (the upper height was not known): never met.
        const bool limits = o.gyEfterMin != 0 || o.gyEfterMax != 0;
        if (limits && o.gyEfterMin <= gha && gha <= o.gyEfterMax) {
            if (dgvA > 0)
                out.memo << firstLine << QString();
            out.memo << U("Aktuell gallringsstyrka ger grundyta efter gallring ") + ghaText +
                            U(" m2/ha, vilken ligger inom angivna gränser.");
            out.withinLimits = true;
        } else if (limits && autoCorrect && (gha < o.gyEfterMin || gha > o.gyEfterMax)) {
            // With w removed per hectare and a wanted remainder L, the strength is w / (w + L). It
            // is then moved to a step of 2.5 on the side that respects the limit: w = 8 and L = 20
            // give F = 29, which becomes 27.5 when too little is left (about 21 m2/ha remain) and
            // 30 when too much is left (about 19 remain).
            const double w = t.Gr * kQuarterPi / area;
            const bool tooLittleLeft = gha < o.gyEfterMin;
            const int F = static_cast<int>(Round(100.0 * w / (w + (tooLittleLeft ? o.gyEfterMin : o.gyEfterMax))));
            const int base = F - F % 5;
            double ns = 0;
            if (tooLittleLeft)
                ns = F % 5 <= 2 ? base : base + 2.5;
            else
                ns = F % 5 >= 3 ? base + 5 : base + 2.5;
            const int found = static_cast<int>(o.strengthItems.indexOf(StrengthText(ns)));
            // A strength missing from the list falls back to the last entry when too little is
            // left, else to the first.
            out.strengthIndex = found >= 0 ? found : (tooLittleLeft ? static_cast<int>(o.strengthItems.size()) - 1 : 0);
            // The second pass has autoCorrect off, so it cannot come here again and always ends in
            // a return.
            continue;
        } else {
            if (dgvA > 0 && t.Gb > 0)
                out.memo << firstLine;
            out.memo << QString()
                     << U("Aktuell gallringsstyrka ger grundyta efter gallring ") + ghaText +
                            U(" m2/ha, vilken inte har kunnats korrigeras till angivna gränser.");
        }
        out.shown = true;
        out.gha = RoundTo(gha, 1);

        // sgKvar
        auto L = [&](const char* sw, const char* en) { return o.swedish ? U(sw) : U(en); };
        const QString& unit = o.unitText;
        TGridCells& g = out.kvar;
        g.resize(4, 9);
        g.set(1, 0, L("Prognos före avverkning", "Prognosis before harvesting"));
        g.set(2, 0, L("Uttag", "Extracted"));
        g.set(3, 0, L("Prognos efter avverkning", "Prognosis after harvesting"));
        g.set(0, 1, L("Volym totalt", "Volume total") + " (" + unit + ")");
        g.set(0, 2, L("Volym per hektar", "Volume per ha") + " (" + unit + "/ha)");
        g.set(0, 3, L("Grundyta totalt (m2)", "Basal area total (m2)"));
        g.set(0, 4, L("Grundyta per hektar (m2/ha)", "Basal area per ha (m2/ha)"));
        g.set(0, 5, QStringLiteral("DBH (mm)"));
        g.set(0, 6, L("DGV (mm)", "Mean DBH, (mm)"));
        g.set(0, 7, L("HGV (m)", "Mean H (m)"));
        g.set(0, 8, L("Medelstam", "Mean stem vol") + " (" + unit + ")");
        // After = rounded before - rounded removed; where one of them per
        // hectare passes the largest real, the difference per hectare.
        auto three = [&](int row, double before, double removed, double per, int dec) {
            // Subtracting the rounded figures makes the columns agree on screen: 100.26 before and
            // 30.14 removed show as 100.3, 30.1 and 70.2, although the true difference would round
            // to 70.1.
            const double rb = RoundTo(before / per, dec), rr = RoundTo(removed / per, dec);
            g.set(1, row, ForestDec(rb, dec));
            g.set(2, row, ForestDec(rr, dec));
            g.set(3, row,
                  ForestDec(std::isfinite(rb) && std::isfinite(rr) ? rb - rr : RoundTo((before - removed) / per, dec),
                            dec));
        };
        three(1, t.Vb, t.Vr, 1, 1);
        three(2, t.Vb, t.Vr, area, 1);
        three(3, t.Gb * kQuarterPi, t.Gr * kQuarterPi, 1, 1);
        three(4, t.Gb * kQuarterPi, t.Gr * kQuarterPi, area, 1);
        // With exact sums a mean that falls on a half rounds the same way in every build;
        // otherwise the real quotients are used. With no stems left the divisor is 1, matching
        // dbhA.
        if (t.exact) {
            g.set(1, 5, t.Nb > 0 ? IntToStr(t.MbX.rounded(static_cast<std::int64_t>(t.Nb))) : Whole(0));
            g.set(3, 5, IntToStr(t.MaX.rounded(t.Na > 0 ? static_cast<std::int64_t>(t.Na) : 1)));
        } else {
            g.set(1, 5, Whole(dbhB));
            g.set(3, 5, Whole(dbhA));
        }
        g.set(2, 5, Whole(dbhR));
        g.set(1, 6, Whole(dgvB));
        g.set(2, 6, Whole(dgvR));
        g.set(3, 6, Whole(dgvA));
        g.set(1, 7, ForestDec(hgvB, 1));
        g.set(2, 7, ForestDec(hgvR, 1));
        g.set(3, 7, ForestDec(hgvA, 1));
        // Cells without stems to divide by stay empty rather than showing a zero.
        if (t.Nb > 0) {
            g.set(1, 8, ForestDec(MeanOf(t.Vb, t.wideVb, t.Nb), 3));
            if (t.Nr > 0)
                g.set(2, 8, ForestDec(MeanOf(t.Vr, t.wideVr, t.Nr), 3));
        }
        if (t.Na > 0)
            g.set(3, 8, ForestDec(MeanOf(t.Vb - t.Vr, t.wideVb - t.wideVr, t.Na), 3));

        // sgKvarTrsl
        TGridCells& h = out.kvarTrsl;
        // One header row, one row per species, an empty row and the sum in row nSp + 2.
        h.resize(7, nSp + 3);
        h.set(1, 0, L("Antal (st)", "No of stems"));
        h.set(2, 0, L("Antal (st/ha)", "No of stems per ha"));
        h.set(3, 0, L("Del av total (%)", "Rel no (%)"));
        h.set(4, 0, L("Volym", "Volume") + " (" + unit + ")");
        h.set(5, 0, L("Volym", "Volume") + " (" + unit + "/ha)");
        h.set(6, 0, L("Del av volym (%)", "Rel vol (%)"));
        const double stemsAll = t.stemsAfter[0], volAll = t.volAfter[0];
        // Fills one row from the figures after thinning; index 0 gives the whole stand, which is
        // how the sum row is made. The two percentage columns stay empty when no volume remains.
        auto speciesRow = [&](int row, size_t idx) {
            h.set(1, row, t.exact ? IntToStr(t.stemsAfterX[idx].rounded()) : Whole(t.stemsAfter[idx]));
            h.set(2, row, Whole(t.stemsAfter[idx] / area));
            h.set(4, row, ForestDec(t.volAfter[idx], 1));
            h.set(5, row, ForestDec(t.volAfter[idx] / area, 1));
            if (volAll > 0) {
                h.set(3, row, Whole(stemsAll > 0 ? Percent(t.stemsAfter[idx], stemsAll) : 0.0));
                h.set(6, row, Whole(WidePercent(t.volAfter[idx], volAll, t.wideVolAfter[idx], t.wideVolAfter[0])));
            }
        };
        for (int k = 0; k < nSp; ++k) {
            h.set(0, k + 1, machine.spGrDef[static_cast<size_t>(k)].spGrName);
            speciesRow(k + 1, static_cast<size_t>(k) + 1);
        }
        h.set(0, nSp + 2, L("Summa", "Sum"));
        speciesRow(nSp + 2, 0);

        // Charts
        for (auto& chart : out.speciesBars)
            chart.assign(static_cast<size_t>(nSp), QList<QPointF>());
        for (auto& line : out.removedLine)
            line.clear();
        for (int c = 0; c < kDbhClasses; ++c) {
            const size_t ci = static_cast<size_t>(c);
            const double sc = s[ci];
            const double a = sc > 0 ? (1 - sc) / sc : 0.0;
            for (int k = 0; k < nSp; ++k) {
                const auto& q = table[static_cast<size_t>(k) + 1][ci];
                // Bars stand at the middle of the class in centimetres, the lines below at its
                // lower edge: class 12 gives 25 and 24. The bars show what remains, the lines what
                // was removed, then mean height and share in percent.
                const double x = 2 * c + 1;
                out.speciesBars[0][static_cast<size_t>(k)].append(QPointF(x, a * q[0]));
                out.speciesBars[1][static_cast<size_t>(k)].append(QPointF(x, a * kQuarterPi * q[1] / area));
                out.speciesBars[2][static_cast<size_t>(k)].append(QPointF(x, a * q[2]));
            }
            const auto& q0 = table[0][ci];
            const double x = 2 * c;
            out.removedLine[0].append(QPointF(x, q0[0]));
            out.removedLine[1].append(QPointF(x, q0[1] * kQuarterPi / area));
            out.removedLine[2].append(QPointF(x, q0[2]));
            out.removedLine[3].append(QPointF(x, q0[1] > 0 ? q0[3] / q0[1] : 0.0));
            out.removedLine[4].append(QPointF(x, q0[1] > 0 ? 100.0 * sc : 0.0));
        }
        // Classes without removed trees report share 0. This must come last: s refers to
        // out.shares, and the sums and charts above still need the fitted values.
        for (int c = 0; c < kDbhClasses; ++c)
            if (!(table[0][static_cast<size_t>(c)][1] > 0))
                s[static_cast<size_t>(c)] = 0;
        return out;
    }
    return out;
}

// ---- basal-area formula and guide -----------------------------------------------------

TThinningFormula ThinningPreset(int preset)
{
    // Intercept, slope per metre of upper height and half width of the band, in that order. Any
    // preset other than 0 takes the second line.
    if (preset == 0)
        return {4.60431, 0.7955, 2.5};
    return {0.93604, 1.095, 2.5};
}

std::pair<int, int> ThinningLimits(const TThinningFormula& f, int oh)
{
    // Preset 0 at an upper height of 20 gives 20.51 as the middle and whole limits of 18 and 23.
    const double mid = f.gym + f.gyk * oh;
    return {static_cast<int>(Round(mid - f.interval)), static_cast<int>(Round(mid + f.interval))};
}

TThinningGuide ComputeThinningGuide(const TThinningFormula& f, int gyEfterMin, int gyEfterMax, bool presetChecked,
                                    bool hasSiteIndex, int upperHeight, double x)
{
    TThinningGuide g;
    // Strict on both sides, unlike the test in ComputePrognosis, which accepts a value equal to a
    // limit.
    g.inside = gyEfterMin < x && x < gyEfterMax;
    // Without a site index the upper height is unknown, so 10 stands in to place the point, and
    // the bottom labels are switched off.
    const int oh = hasSiteIndex ? upperHeight : 10;
    g.showBottomLabels = hasSiteIndex;
    g.point = QPointF(oh, x);
    const int last = oh + 10;
    for (int c = 0; c <= last; ++c) {
        if (presetChecked) {
            // With a preset the guide is a straight line over upper height with parallel borders,
            // drawn to 10 beyond the point.
            const double y = f.gym + f.gyk * c;
            g.formula.append(QPointF(c, y));
            g.lower.append(QPointF(c, y - f.interval));
            g.upper.append(QPointF(c, y + f.interval));
        } else {
            g.lower.append(QPointF(c, gyEfterMin));
            g.upper.append(QPointF(last, gyEfterMax + static_cast<double>(c * (40 - gyEfterMax)) / last));
        }
    }
    return g;
}

} // namespace stemlyx
