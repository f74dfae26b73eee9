#pragma once
// Forest data: the removal summary and charts, stem-defect wood, the
// prognosis of the remaining stand, the basal-area formula and thinning
// guide, the height curve and the tree heights. Every computation is a pure
// function over a TMachine and the tab's options; it returns the cells,
// series points and memo lines the tab shows. The tab code only puts these
// results on screen; exports read the same results.
#include "core/TypeDefs.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace stemlyx {

inline constexpr int kDbhClasses = 31;  // dbh div 20, at most 30

// Diameter class of a breast-height diameter (mm).
inline int DbhClass(int dbh) noexcept
{
    const int c = dbh / 20;
    return c < 0 ? 0 : (c > 30 ? 30 : c);
}

// A grid's texts, cell(col, row); cells never written stay empty.
struct TGridCells {
    int cols = 0;
    int rows = 0;
    std::vector<QString> text;

    void resize(int c, int r)
    {
        cols = c;
        rows = r;
        text.assign(static_cast<size_t>(c) * static_cast<size_t>(r), QString());
    }
    QString cell(int c, int r) const
    {
        return c >= 0 && c < cols && r >= 0 && r < rows ? text[static_cast<size_t>(r) * cols + c] : QString();
    }
    void set(int c, int r, const QString& s)
    {
        if (c >= 0 && c < cols && r >= 0 && r < rows)
            text[static_cast<size_t>(r) * cols + c] = s;
    }
    QStringList rowTexts(int r) const
    {
        QStringList out;
        for (int c = 0; c < cols; ++c)
            out << cell(c, r);
        return out;
    }
};

// The lookups every forest-data computation needs besides the machine: a
// file's species-group key and product key to the index of machine.spGrDef
// and machine.prodDef.
struct TForestDataKeys {
    const QHash<int, int>& spGrIndex;
    const QHash<int, int>& prodIndex;

    // Species index of tables and charts: 0 when the key is unknown, else k + 1.
    int speciesIndex(const TMachine& m, const TStem& s) const;
};

// Numbers as the forest-data grids write them: rounded half to even, then the
// shortest form; a non-finite value writes as "0".
QString ForestDec(double value, int decimals);

// ---- stem-defect wood --------------------------------------------------------

// One product check box of the stem-defect settings.
struct TDefectWoodBox {
    int productIndex = 0;
    QString caption;
    bool checked = false;
};

struct TDefectWoodSettings {
    std::vector<TDefectWoodBox> boxes;  // one per product of machine.prodDef
    TIndexSet faultyKeys;               // the checked products (index 0..63)
};

TDefectWoodSettings DefaultDefectWoodSettings(const TMachine& machine, bool swedish);

// A log is stem-defect wood when its top diameter under bark exceeds
// topLimit (mm) and its product is one of machine.faultyKeys.
bool IsDefectLog(const TMachine& machine, const TForestDataKeys& keys, const TLog& log, int topLimit);

// ---- m3sk --------------------------------------------------------------------

struct TM3skResult {
    std::vector<double> m3sk;  // per stem of machine.stem
    bool hasTopVolume = false;
    int missingSingle = 0;  // single-tree stems without m3sob
    int missingMulti = 0;   // multi-tree-handled stems without m3sob
    QString note;           // lines joined by CR LF; empty: no note
};

TM3skResult ComputeM3sk(const TMachine& machine);

// ---- removal summary (sgUttSum rows 0..9) ------------------------------------

struct TRemovalOptions {
    int unitIndex = 0;       // 0 m3fub, 1 m3fpb, 2 m3sk
    QStringList unitItems;   // the unit combo's texts (item 1 names the m3sk defect unit)
    bool perHectare = false;
    bool percent = false;
    int stumpDbhLimit = 250; // mm
    int defectTopLimit = 150; // mm
    int speciesFilter = 0;   // charts: 0 all, k + 1 species group k
    int processCat = 0;      // charts: 0 (or none) all, 1 single-tree, 2 multi-tree
    bool swedish = true;
};

// Accumulated values of one species row (0 all species, k + 1 group k).
struct TRemovalRow {
    double count = 0, volume = 0, residues = 0, stumps = 0, defect = 0, defectButt = 0;
    double d3 = 0, d2h = 0, d2 = 0;
    double dgv = 0, hgv = 0;
};

struct TRemovalSummary {
    std::vector<TRemovalRow> rows;  // species index
    // The same sums with every value taken at kWideScale: the shares of
    // sums beyond the largest real.
    std::vector<TRemovalRow> wideRows;
    TGridCells cells;               // sgUttSum: 12 rows, species count + 2 columns
};

TRemovalSummary ComputeRemovalSummary(const TMachine& machine, const TForestDataKeys& keys,
                                      const TRemovalOptions& options);

// ---- removal charts and joined stems ------------------------------------------

struct TRemovalClass {
    double heightSum = 0, count = 0, m3sub = 0, m3sob = 0, m3sk = 0, defectSub = 0, defectSob = 0, joined = 0;
    double meanHeight() const { return count > 0 ? heightSum / count : 0.0; }
};

struct TRemovalCharts {
    std::array<TRemovalClass, kDbhClasses> classes{};
    double maxHeight = 0;
    // sgSammanslagna: header row then one row per joined stem, 9 columns
    // (JoinedStemRows, filled with its page).
    std::vector<QStringList> joinedRows;
    // The stem-defect flag of every log of the stems that passed the
    // filters: (stem index, log index, flag).
    struct TLogFlag {
        int stem = 0, log = 0;
        bool stemdef = false;
    };
    std::vector<TLogFlag> logFlags;
    // chartUttag series, x = 2c + 1.
    QList<QPointF> series(int which) const;  // 0 height .. 6 defect m3fpb (chart order)
    // Left-axis maxima for all species: height, stem count, volume; a value
    // not finite or beyond the int range is left out (0 when none is left).
    std::array<int, 3> yMax() const;
};

TRemovalCharts ComputeRemovalCharts(const TMachine& machine, const TForestDataKeys& keys,
                                    const TRemovalOptions& options);
// The rows of sgSammanslagna for the stems ComputeRemovalCharts counts.
std::vector<QStringList> JoinedStemRows(const TMachine& machine, const TForestDataKeys& keys,
                                        const TRemovalOptions& options);

// Seconds between two xs:dateTime texts, rounded; nothing when one does not
// convert.
std::optional<long long> SecondsBetween(const QString& from, const QString& to);

// ---- prognosis of the remaining stand -----------------------------------------

// [species index][class][quantity]: 0 N, 1 G (sum d²/1e6), 2 V, 3 H (G x h), 4 D (G x d),
// 5 V at kWideScale (shares of a V beyond the largest real).
T3dDoubleArray PrognosisClassTable(const TMachine& machine, const TForestDataKeys& keys, int unitIndex);

// Fits the 31 class shares to quotient q and strength M (0..1) over row 0 of
// the class table; stemCount is the number of stems of machine.stem.
void FitThinningShares(const T3dDoubleArray& table, std::array<double, kDbhClasses>& shares, double q,
                       double M, int stemCount);

struct TPrognosisOptions {
    int unitIndex = 0;
    QString unitText;
    double quotient = 1.0;        // the selected ComboUttKvot number
    QStringList strengthItems;    // ComboUttProc texts
    int strengthIndex = 0;        // selected ComboUttProc item
    bool autoCorrect = false;
    int gyEfterMin = 15;
    int gyEfterMax = 25;
    bool swedish = true;
};

struct TPrognosisResult {
    bool shown = false;         // an area and a result to display
    int strengthIndex = 0;      // the ComboUttProc item used (after an automatic correction)
    std::vector<double> dgvEfterTrsl;  // machine.dgvEfterTrsl after the run
    std::array<double, kDbhClasses> shares{};  // fitted shares
    QStringList memo;           // Memo5
    double gha = 0;             // basal area after, m²/ha, one decimal
    bool withinLimits = false;
    TGridCells kvar;            // sgKvar, 4 x 9
    TGridCells kvarTrsl;        // sgKvarTrsl, 7 x (species count + 3)
    // Species bars (x = 2c + 1) of chartKvarSt, chartKvarG, chartKvarVol: [chart][species group].
    std::array<std::vector<QList<QPointF>>, 3> speciesBars;
    // "Uttag" stair lines (x = 2c) of chartKvarSt, chartKvarG, chartKvarVol, chartKvarH, chartKlassUtt.
    std::array<QList<QPointF>, 5> removedLine;
};

TPrognosisResult ComputePrognosis(const TMachine& machine, const TForestDataKeys& keys,
                                  const TPrognosisOptions& options);

// ---- basal-area formula and thinning guide ------------------------------------

struct TThinningFormula {
    double gym = 0, gyk = 0, interval = 0;
};

// 0 pine, 1 spruce.
TThinningFormula ThinningPreset(int preset);

// Limits round(Gym + Gyk x ÖH -/+ interval), halves to even.
std::pair<int, int> ThinningLimits(const TThinningFormula& f, int upperHeight);

struct TThinningGuide {
    QPointF point;             // (ÖH, basal area after)
    bool inside = false;       // strictly between the limits: lime, else red
    bool showBottomLabels = false;
    QList<QPointF> formula;    // serGyFunk
    QList<QPointF> lower;      // serUndreGrans, filled down to the bottom axis
    QList<QPointF> upper;      // serOvreGrans, filled from the left axis
};

TThinningGuide ComputeThinningGuide(const TThinningFormula& f, int gyEfterMin, int gyEfterMax, bool presetChecked,
                                    bool hasSiteIndex, int upperHeight, double x);

// ---- height curve ------------------------------------------------------------------

struct THeightCurve {
    int step = 1;
    int pairs = 0;
    double a = 0, b = 0, s = -1;
    double h15 = 0, h25 = 0;
    double dgv = 0;             // mm, rounded
    QList<QPointF> samples;     // serProvtrad (cm, m)
    QList<QPointF> curve;       // serHojdkurva
    struct TArrow {
        QPointF from, to;
        QString label;
    };
    std::vector<TArrow> arrows; // serHojdmark
    TGridCells cells;           // sgHojdkurva, 2 x 7
};

THeightCurve ComputeHeightCurve(const TMachine& machine, const TForestDataKeys& keys, int speciesIndex);

// ---- tree heights --------------------------------------------------------------------

struct TTreeHeights {
    QString title;
    std::array<QList<QPointF>, 4> series;
    std::array<QString, 4> seriesTitle;
    TGridCells cells;  // sgTreeHeight, 4 x (stems + 1)
};

TTreeHeights ComputeTreeHeights(const TMachine& machine, const TForestDataKeys& keys, bool swedish);

// ---- what the window shows ---------------------------------------------------------

// The results last put on the forest-data tabs of a window
// (TChildForm::forestData); exports read these, never the widgets.
struct TForestDataResults {
    TM3skResult m3sk;
    TRemovalSummary removalSummary;   // sgUttSum rows 0..9
    TRemovalCharts removalCharts;     // chartUttag, ChartSammanslagna, sgSammanslagna
    TPrognosisResult prognosis;       // sgKvar, sgKvarTrsl, Memo5, prognosis charts
    TThinningGuide thinningGuide;     // chartGyEfter
    THeightCurve heightCurve;         // chartHojdkurva, sgHojdkurva
    TTreeHeights treeHeights;         // ChartHeightCurve, sgTreeHeight
};

} // namespace stemlyx
