/*
 * Builds the text export as lines of TAB-separated cells and turns lines into Windows-1252 bytes.
 * StemTextLines first samples the stems to learn which coordinate attributes occur, then builds
 * the header, then one row per stem or per log, and last the felled stems. The header and the rows
 * are made by separate methods of Context that test the same options in the same order, and only
 * that agreement keeps values under their headings. DiaVectorLines is a simpler table of its own.
 * Nothing here touches the disk.
 */
#include "export/TextExport.h"

#include "common/Numbers.h"
#include "common/TextCodings.h"
#include "core/TypeDefs.h"

#include <array>

namespace stemlyx {

namespace {

// The literals hold Swedish letters, so they are decoded as UTF-8.
QString S(const char* s) { return QString::fromUtf8(s); }

// One row under construction. The cells stay separate until text() joins them, so a stem's cells
// can be built once and reused on several log rows.
class Line {
public:
    explicit Line(int reserve = 32) { cells_.reserve(reserve); }
    void add(QString v)
    {
        // A TAB or line break inside a value would start a new cell or row, so each becomes a
        // blank.
        for (QChar& c : v)
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        cells_.push_back(std::move(v));
    }
    void add(const char* v) { add(S(v)); }
    void addInt(std::int64_t v) { add(IntToStr(v)); }
    void addReal(double v) { add(FloatToStr(v)); }
    void empty(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            cells_.push_back(QString());
    }
    // Copies the cells as they are; they were already cleaned when added to the other line.
    void append(const Line& other) { cells_.insert(cells_.end(), other.cells_.begin(), other.cells_.end()); }
    int size() const { return int(cells_.size()); }
    // Cells joined by TAB; trailing blanks, TABs and control characters cut.
    QString text() const
    {
        QString t = cells_.empty() ? QString() : cells_.front();
        for (std::size_t i = 1; i < cells_.size(); ++i) {
            t += u'\t';
            t += cells_[i];
        }
        qsizetype n = t.size();
        // Empty cells at the end disappear with their TABs, so a row can have fewer cells than the
        // header: "7", "" and "" give just "7". Empty cells before the last filled one stay, which
        // keeps the columns aligned.
        while (n > 0 && t.at(n - 1).unicode() <= 32)
            --n;
        t.truncate(n);
        return t;
    }

private:
    std::vector<QString> cells_;
};

// Coordinate attributes in column order: whether a record has each.
std::array<bool, 7> AttributesPresent(const TStemCoord& c)
{
    // Texts count as present when not empty, numbers when above zero. The order is shared with
    // kAttrNames and AddAttributes, which use the same index.
    return {!c.coordDate.isEmpty(),       !c.QualityIndicator.isEmpty(),       c.NoOfSatellites > 0,
            c.AccuracyCoordinate > 0,     !c.QualityIndicatorBearing.isEmpty(), c.AccuracyMachineBearing > 0,
            c.BearingAsDecimal > 0};
}
const char* const kAttrNames[7] = {"CoordDate",  "QualityIndicator", "NoOfSatellites", "AccuracyCoordinate",
                                   "QualityIndicatorBearing", "AccuracyMachineBearing", "BearingAsDecimal"};

// The flags belong to the whole table, not to this record: a flagged attribute is written even
// when this record lacks it, since skipping it would shift the cells after it.
void AddAttributes(Line& l, const TStemCoord& c, const std::array<bool, 7>& flags)
{
    if (flags[0]) l.add(c.coordDate);
    if (flags[1]) l.add(c.QualityIndicator);
    if (flags[2]) l.addInt(c.NoOfSatellites);
    if (flags[3]) l.addReal(double(c.AccuracyCoordinate));
    if (flags[4]) l.add(c.QualityIndicatorBearing);
    if (flags[5]) l.addReal(double(c.AccuracyMachineBearing));
    if (flags[6]) l.addReal(double(c.BearingAsDecimal));
}

// What the header and the rows share during one export. It holds references, so the machine, the
// dictionaries and the options must outlive it. The flags and minDbh have to be filled in before
// Header and StemCells are called.
struct Context {
    const TMachine& m;
    const QHash<int, int>& sp;
    const QHash<int, int>& prod;
    const TTextExportOptions& o;
    std::array<bool, 7> stemFlags{}, logFlags{};
    int minDbh = 0;

    QString YesNo(bool v) const { return o.swedish ? (v ? S("Ja") : S("Nej")) : (v ? S("true") : S("false")); }
    QString L(const char* sv, const char* en) const { return S(o.swedish ? sv : en); }
    // Index into spGrDef, or -1 when the key is unknown or its index is out of range; callers must
    // test for -1 before indexing.
    int Species(const TStem& s) const
    {
        const auto it = sp.constFind(s.spGrKey);
        return it == sp.constEnd() || *it < 0 || *it >= int(m.spGrDef.size()) ? -1 : *it;
    }

    // Adds exactly three cells on every path, to match TripleHeaders. With test set, a first
    // coordinate that is missing blanks all three, altitude included; without it, RT90 and SWEREF
    // 99 values are written even when zero. With roundBase, SWEREF 99 coordinates become whole
    // metres.
    void Triple(Line& l, const TStemCoord& c, bool test, bool roundBase) const
    {
        switch (o.grid) {
        case TExportGrid::RT90:
            if (test && c.RT90X < 1)
                return l.empty(3);
            l.addInt(c.RT90X);
            l.addInt(c.RT90Y);
            break;
        case TExportGrid::Sweref99:
            // Written as a negated comparison so that NaN, which fails every comparison, also
            // counts as missing.
            if (test && !(c.SW99X > 0))
                return l.empty(3);
            if (roundBase) {
                l.addInt(Round(c.SW99X));
                l.addInt(Round(c.SW99Y));
            } else {
                l.addReal(c.SW99X);
                l.addReal(c.SW99Y);
            }
            break;
        case TExportGrid::Wgs84:
            // A latitude or longitude off the earth is no position.
            if ((test && !(c.lat > 0)) || !IsGeodetic(c.lat, c.long_))
                return l.empty(3);
            l.addReal(c.lat);
            l.addReal(c.long_);
            break;
        }
        l.addReal(c.alt);
    }

    void TripleHeaders(Line& l, const char* prefix) const
    {
        static const char* const names[3][3] = {{"RT90X (m)", "RT90Y (m)", "Altitude"},
                                                {"SWEREF99X (m)", "SWEREF99Y (m)", "Altitude"},
                                                {"Latitud", "Longitud", "Altitude"}};
        // The enum value picks the row of names, so the rows must stay in the order of
        // TExportGrid.
        const int g = int(o.grid);
        for (const char* n : names[g])
            l.add(S(prefix) + S(n));
    }

    // Each condition here has its twin in StemCells or LogCells. A column added, moved or made
    // conditional in one place must be changed in the other too, or the later cells land under the
    // wrong headings.
    Line Header() const
    {
        Line l;
        for (const char* k : {"MachineKey", "ObjectKey", "VO", "StemKey", "StemNumber"})
            l.add(k);
        if (o.koord) {
            TripleHeaders(l, "");
            TripleHeaders(l, "CraneTip ");
            // Only attributes found in the sample get a column; AddAttributes applies the same
            // flags to the rows.
            if (o.coordAttr)
                for (int i = 0; i < 7; ++i)
                    if (stemFlags[std::size_t(i)])
                        l.add(kAttrNames[i]);
        }
        if (o.trsl) l.add(L("Trädslag", "Species"));
        if (o.dbh) l.add("DBH (mm)");
        if (o.stamvol) l.add(L("Stamvolym (", "Stem vol (") + o.stamvolUnitText + S(")"));
        if (o.bio) l.add(L("Bioanpassad", "Bio-fuel adapted"));
        if (o.grot) l.add(L("Grot (", "Bio-energy (") + o.grotUnitText + S(")"));
        if (o.bioStubbe) l.add(L("Stubbuttag", "Stump extraction"));
        if (o.stubbe) l.add(L("Stubbe (", "Stump (") + o.stubbeUnitText + S(")"));
        if (o.rota) l.add(L("Rötrisk gran", "Root rot"));
        if (o.mth) l.add(L("Flerträdshanterad", "MTP"));
        l.add(L("Fällda", "Felled"));
        if (o.tradhojd) l.add(L("Trädhöjd (cm)", "Tree height c(m)"));
        if (o.topplos) l.add(L("Topplös", "No top calc"));
        if (o.sammanslagen) l.add(L("Sammanslagen", "Merged"));
        if (o.toppDiam) l.add(L("Diameter sista kap (mm)", "Diam last cut(mm)"));
        if (o.toppHojd) l.add(L("Toppkapshöjd (cm)", "Height last cut (cm)"));
        if (o.harvDate) l.add(L("Avverkningstidpunkt", "Harvest date"));
        if (o.stemCode) l.add(L("Stamkod", "Stem code"));
        if (o.stumpTreatment) l.add(L("Stubb-behandling", "Stump treatment"));
        if (o.refDiam) l.add(L("Referensdiameter (mm)", "Reference diameter (mm)"));
        if (o.boomPos) {
            static const char* const sv[] = {"Kranvinkel fälln", "Kranlängd fälln", "Maskinriktn fälln",
                                             "Kranvinkel sista stock", "Kranlängd sista stock",
                                             "Maskinriktn sista stock", "CabinBoomDistance"};
            static const char* const en[] = {"Boom angle felling", "Boom extension felling",
                                             "Machine bearing felling", "Boom angle Kranvinkel last log",
                                             "Boom extension last log", "Machine bearing last log",
                                             "CabinBoomDistance"};
            for (int i = 0; i < 7; ++i)
                l.add(o.swedish ? sv[i] : en[i]);
        }
        if (o.ovreHojd) l.add(L("Övre höjd (m)", "Dominant height"));
        if (o.repeatedCoord) {
            l.add(L("Upprepad koordinat", "Repeated coordinate"));
            l.add(L("Antal upprepad koordinat", "No of repeated coordinate"));
        }
        // Log columns come after all stem columns, so felled stems, which have no log cells, can
        // simply end early.
        if (o.stockdata) {
            l.add("LogKey");
            if (o.langd) l.add(L("Längd (cm)", "Length (cm)"));
            if (o.tvangskap) l.add(L("Tvångskap", "Manual cut"));
            if (o.toppPb) l.add(L("ToppDiaPb (mm)", "Top diam ob (mm)"));
            if (o.toppUb) l.add(L("ToppDiaUb (mm)", "Top dia ub (mm)"));
            if (o.mittPb) l.add(L("MittDiaPb (mm)", "Mid dia ob (mm)"));
            if (o.mittUb) l.add(L("MittDiaUb (mm)", "Mid dia ub (mm)"));
            if (o.rotPb) l.add(L("RotDiaPb (mm)", "Butt dia ob (mm)"));
            if (o.rotUb) l.add(L("RotDiaUb (mm)", "Butt dia ub (mm)"));
            if (o.m3fpb) l.add(L("Volym (m3fpb)", "Volume (m3sob)"));
            if (o.m3fub) l.add(L("Volym (m3fub)", "Volume (m3sub)"));
            if (o.prodInfo) l.add("ProdInfo");
            if (o.prodNamn) l.add("ProdName");
            if (o.stemDef) l.add(L("Stamfelsved", "Stem defect log"));
            if (o.logCoord) {
                TripleHeaders(l, "Log_");
                if (o.coordAttr)
                    for (int i = 0; i < 7; ++i)
                        if (logFlags[std::size_t(i)])
                            l.add(S("Log_") + S(kAttrNames[i]));
            }
        }
        return l;
    }

    // Chooses by the index of the unit list, in the order dry kg, kg, m3s, m3fub, dry kWh, moist
    // kWh as the callers pass them. An index outside 1 to 5 gives the first.
    static double Pick(int unit, double a, double b, double c, double d, double e, double f)
    {
        switch (unit) {
        case 1: return b;
        case 2: return c;
        case 3: return d;
        case 4: return e;
        case 5: return f;
        default: return a;
        }
    }

    // The stem cells; next is the following processed stem (null: none).
    Line StemCells(const TStem& s, bool felled, const TStem* next) const
    {
        Line l;
        l.add(m.machineKey);
        l.addInt(s.objKey);
        l.add(m.oaiInfo.ContractNo);
        l.addInt(s.stemKey);
        l.addInt(s.stemNumber);
        if (o.koord) {
            // Only felled stems in SWEREF 99 get a rounded base position; the crane tip position
            // below is never rounded.
            Triple(l, s.stemCoord, true, felled && o.grid == TExportGrid::Sweref99);
            Triple(l, s.stemCoordCraneTip, true, false);
            if (o.coordAttr)
                AddAttributes(l, s.stemCoordCraneTip, stemFlags);
        }
        const int k = Species(s);
        const TForestFuel& ff = s.forestFuel;
        if (o.trsl) l.add(k >= 0 ? m.spGrDef[std::size_t(k)].spGrName : QString());
        if (o.dbh) {
            if (s.dbh < 1) l.empty();
            else l.addInt(s.dbh);
        }
        if (o.stamvol) {
            // Felled stems get an empty cell for m3sk. Any unit other than 1 or 2 falls back to
            // m3sub.
            if (felled && o.stamvolUnit == 2) l.empty();
            else l.addReal(o.stamvolUnit == 1 ? s.m3sob : o.stamvolUnit == 2 ? s.m3sk : s.m3sub);
        }
        if (o.bio) l.add(YesNo(s.bioAdapt != 0));
        // Scaling, rounding and dividing keeps three decimals: 12.34567 becomes 12345.67, then
        // 12346, then 12.346. The divisor is 1000.0 so that the division is not done in integers.
        if (o.grot)
            l.addReal(Round(Pick(o.grotUnit, ff.grotKgTS, ff.grotKg, ff.grotm3s, ff.grotm3fub, ff.grotkWhTorr,
                                 ff.grotkWhFuktig) * 1000) / 1000.0);
        // The minimum diameter is used only here, which is why it needs checking only when
        // bioStubbe is set.
        if (o.bioStubbe) l.add(YesNo(StumpIncluded(s, k, o.stump, minDbh)));
        if (o.stubbe)
            l.addReal(Round(Pick(o.stubbeUnit, ff.stubbeKgTS, ff.stubbeKg, ff.stubbem3s, ff.stubbem3fub,
                                 ff.stubbekWhTorr, ff.stubbekWhFuktig) * 1000) / 1000.0);
        // Yes or no is given only for the species group at granSpGrIndex; other species get a
        // blank. Testing k >= 0 first keeps an unknown species (-1) from matching a granSpGrIndex
        // of -1.
        if (o.rota) {
            if (felled) l.empty();
            else if (k >= 0 && k == m.granSpGrIndex) l.add(YesNo(s.rota));
            else l.add(" ");
        }
        if (o.mth) l.add(YesNo(s.mth));
        l.add(YesNo(felled));
        // The height is multiplied by 100 to fit the cm heading, so 21.37 is written as 2137.
        if (o.tradhojd) l.addInt(Round(ff.tradhojd * 100));
        if (o.topplos) l.add(YesNo(ff.topplos));
        if (o.sammanslagen) l.add(YesNo(ff.sammanslagen));
        if (o.toppDiam) {
            if (felled) l.empty();
            else l.addInt(s.diamLastCut);
        }
        if (o.toppHojd) {
            if (felled) l.empty();
            else l.addInt(s.heightLastCut);
        }
        if (o.harvDate) l.add(s.harvDate);
        if (o.stemCode) l.add(s.stemcode);
        if (o.stumpTreatment) l.add(YesNo(s.StumpTreatment));
        if (o.refDiam) l.addInt(s.refDiam);
        // The seven values follow the order of the heading arrays in Header.
        if (o.boomPos)
            for (int v : {s.boomAngFell, s.boomExtFell, s.BearingFell, s.boomAngLastLog, s.boomExtLastLog,
                          s.BearingLastLog, s.CabinBoomDistance})
                l.addInt(v);
        if (o.ovreHojd) l.add(ff.ovrehojd);
        if (o.repeatedCoord) {
            if (felled)
                l.empty(2);
            else {
                l.add(o.swedish ? (s.stemCoordRepeated ? S("Ja-") : S("Nej-"))
                                : (s.stemCoordRepeated ? S("true") : S("false")));
                // The count is held back while the next stem also has one, so only the end of a
                // run shows it: counts 1, 2, 3, 0 are written as 0, 0, 3, 0. The last stem has no
                // next and shows its own.
                l.addInt(next && next->stemCoordRepeatedNo != 0 ? 0 : s.stemCoordRepeatedNo);
            }
        }
        return l;
    }

    // The first cell, under LogKey, is the position passed in, which the caller counts from 1
    // within the stem.
    Line LogCells(const TLog& g, int position) const
    {
        Line l;
        l.addInt(position);
        if (o.langd) l.addInt(g.logLength);
        if (o.tvangskap) l.add(g.manCutReason);
        if (o.toppPb) l.addInt(g.diamTopOb);
        if (o.toppUb) l.addInt(g.diamTopUb);
        if (o.mittPb) l.addInt(g.diamMidOb);
        if (o.mittUb) l.addInt(g.diamMidUb);
        if (o.rotPb) l.addInt(g.diamButtOb);
        if (o.rotUb) l.addInt(g.diamButtUb);
        if (o.m3fpb) l.addReal(g.m3sob);
        if (o.m3fub) l.addReal(g.m3sub);
        const auto it = prod.constFind(g.prodKey);
        // Null when the product key is unknown or its index is out of range. The row is still
        // written, with a pair of quotes for the info and an empty name.
        const TProdDef* p =
            it != prod.constEnd() && *it >= 0 && *it < int(m.prodDef.size()) ? &m.prodDef[std::size_t(*it)] : nullptr;
        if (o.prodInfo) l.add(S("\"") + (p ? p->prodInfo : QString()) + S("\""));
        if (o.prodNamn) l.add(p ? p->prodName : QString());
        // TRUE or FALSE in both languages, unlike the cells made by YesNo.
        if (o.stemDef) l.add(g.stemdef ? "TRUE" : "FALSE");
        if (o.logCoord) {
            // No test for a missing position here, so zero coordinates are written as zeros in
            // RT90 and SWEREF 99; in WGS 84 the range check still applies.
            Triple(l, g.logCoord, false, false);
            if (o.coordAttr)
                AddAttributes(l, g.logCoord, logFlags);
        }
        return l;
    }
};

} // namespace

// A bad diameter text matters only when the stump column is asked for; otherwise it is let
// through. The parsed number is dropped, and StemTextLines parses the text again.
QString CheckTextExportOptions(const TTextExportOptions& o)
{
    int d = 0;
    if (o.bioStubbe && !ParseMinDbh(o.stump.minDbhText, d))
        return o.swedish ? S("Minsta diameter för stubbrytning (Bränsle/Stubbprognos) är inget heltal: '%1'. Inget exporterades.")
                               .arg(o.stump.minDbhText)
                         : S("The minimum diameter for stump extraction (Bio-fuel/Stump) is not a whole number: '%1'. Nothing was exported.")
                               .arg(o.stump.minDbhText);
    return QString();
}

QStringList StemTextLines(const TMachine& m, const QHash<int, int>& sp, const QHash<int, int>& prod,
                          const TTextExportOptions& o)
{
    Context c{m, sp, prod, o};
    // The result is not looked at, so callers that want the stump column should run
    // CheckTextExportOptions first.
    ParseMinDbh(o.stump.minDbhText, c.minDbh);
    // Only the start of the list decides the columns: indexes 0 to 101 for stems and 0 to 100 for
    // logs. An attribute that first occurs at index 150 gets no column, and its values are left
    // out.
    for (std::size_t i = 0; i < m.stem.size() && i <= 101; ++i) {
        const TStem& s = m.stem[i];
        const auto f = AttributesPresent(s.stemCoordCraneTip);
        for (int j = 0; j < 7; ++j)
            c.stemFlags[std::size_t(j)] = c.stemFlags[std::size_t(j)] || f[std::size_t(j)];
        // Only the first log of a stem is sampled.
        if (i <= 100 && !s.log.empty()) {
            const auto g = AttributesPresent(s.log.front().logCoord);
            for (int j = 0; j < 7; ++j)
                c.logFlags[std::size_t(j)] = c.logFlags[std::size_t(j)] || g[std::size_t(j)];
        }
    }
    QStringList lines;
    // Enough for one row per stem; with log data the list grows beyond it as needed.
    lines.reserve(qsizetype(m.stem.size()) + qsizetype(m.felledStem.size()) + 1);
    // Must come after the sampling, since the header reads the flags.
    const Line header = c.Header();
    lines << header.text();
    for (std::size_t i = 0; i < m.stem.size(); ++i) {
        const TStem& s = m.stem[i];
        const Line stem = c.StemCells(s, false, i + 1 < m.stem.size() ? &m.stem[i + 1] : nullptr);
        if (!o.stockdata) {
            lines << stem.text();
            continue;
        }
        // With log data each log gives a row, so a stem without logs gives none.
        for (std::size_t j = 0; j < s.log.size(); ++j) {
            Line l;
            // Without upprepa only the first log row carries the stem values. The others get as
            // many empty cells as the stem has, so that the log cells stay in their columns.
            if (j == 0 || o.upprepa)
                l.append(stem);
            else
                l.empty(stem.size());
            l.append(c.LogCells(s.log[j], int(j) + 1));
            lines << l.text();
        }
    }
    // Felled stems come last, with one row of stem cells each, even when log data is on.
    if (o.felled)
        for (const TStem& s : m.felledStem)
            lines << c.StemCells(s, true, nullptr).text();
    return lines;
}

// One row per processed stem that has diameters, each in its own cell. The header names only the
// first of these cells, so rows are usually wider than it: three diameters give eight cells under
// six headings.
QStringList DiaVectorLines(const TMachine& m)
{
    QStringList lines;
    Line h;
    for (const char* k : {"MachineKey", "ObjectKey", "VO", "StemKey", "StemNumber", "Diameters"})
        h.add(k);
    lines << h.text();
    for (const TStem& s : m.stem) {
        if (s.diaVector.empty())
            continue;
        Line l(int(s.diaVector.size()) + 5);
        l.add(m.machineKey);
        l.addInt(s.objKey);
        l.add(m.oaiInfo.ContractNo);
        l.addInt(s.stemKey);
        l.addInt(s.stemNumber);
        for (int d : s.diaVector)
            l.addInt(d);
        lines << l.text();
    }
    return lines;
}

// Each QChar gives exactly one byte, so the result is as long as the text; TextFileBytes relies on
// this for its size.
QByteArray ToWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text)
        out.append(static_cast<char>(Windows1252Byte(ch.unicode()).value_or('?')));
    return out;
}

QString FromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // The cast to unsigned char matters where char is signed: the byte 0xE4 would otherwise be
    // passed on as -28 instead of 228.
    for (const char c : bytes)
        out.append(QChar(Windows1252Char(static_cast<unsigned char>(c))));
    return out;
}

QByteArray TextFileBytes(const QStringList& lines)
{
    QByteArray out;
    qsizetype n = 0;
    // The exact final size, two bytes per line being CR LF: "abc" and "de" need 5 + 4 = 9. An
    // empty list gives no bytes at all.
    for (const QString& l : lines)
        n += l.size() + 2;
    out.reserve(n);
    for (const QString& l : lines) {
        out += ToWindows1252(l);
        out += "\r\n";
    }
    return out;
}

} // namespace stemlyx
