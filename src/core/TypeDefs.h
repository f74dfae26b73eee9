#pragma once
// Analysis data model: plain value records for everything read from one .hpr
// file or an aggregate of files. Assigning a record copies it with all its
// strings and arrays.
//
// Units: diameters mm; log lengths, log positions and measuring heights cm;
// tree heights and crown base m; volumes m3; masses kg; energies kWh; grid
// coordinates m (X northing, Y easting); latitude and longitude in decimal
// degrees.
//
// Default construction gives the state before reading: everything 0, empty or
// false, except the sentinels documented at the field (extent, tracking
// extent, module result positions, oldDbh, MTPControlRejectReason).
#include "common/CellTable.h"

#include <QChar>
#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace stemlyx {

using T2dIntArray = std::vector<std::vector<int>>;
using T2dDoubleArray = std::vector<std::vector<double>>;
using T3dDoubleArray = std::vector<std::vector<std::vector<double>>>;

// Felling order (TMachine::stemNumArr): an entry below FelledStemOffset is an
// index into `stem`; an entry e >= FelledStemOffset denotes
// felledStem[e - FelledStemOffset]. The offset lies beyond any stem count a
// window can hold (aggregates pass 50000 processed stems); always go through
// the helpers below.
inline constexpr int FelledStemOffset = 1000000000;

constexpr bool IsFelledEntry(int entry) noexcept { return entry >= FelledStemOffset; }
constexpr int FelledIndex(int entry) noexcept { return entry - FelledStemOffset; }
constexpr int FelledEntry(int felledIndex) noexcept { return felledIndex + FelledStemOffset; }

// Species index of tables and charts: 0 = all species, k + 1 = spGrDef[k].
// Category index of a stem: 0 single-tree processed, 1 multi-tree processed
// and every felled stem (column of stamInfoIndex, slot of missingCoord).

// A set of small numbers 0..63 (bit n = member n). Numbers outside that range
// are never members; including them does nothing.
struct TIndexSet {
    std::uint64_t bits = 0;

    bool contains(int n) const noexcept
    {
        return n >= 0 && n < 64 && ((bits >> n) & 1u) != 0;
    }
    void include(int n) noexcept
    {
        if (n >= 0 && n < 64)
            bits |= std::uint64_t{1} << n;
    }
    void exclude(int n) noexcept
    {
        if (n >= 0 && n < 64)
            bits &= ~(std::uint64_t{1} << n);
    }
    bool empty() const noexcept { return bits == 0; }
    friend bool operator==(TIndexSet, TIndexSet) = default;
};

// One position of a stem, a log or a crane tip. A position the file does not
// give stays all zero; SW99X or SW99Y not above 0 means "no position".
struct TStemCoord {
    double lat = 0.0;
    double long_ = 0.0;  // `long` (a C++ keyword): longitude
    double alt = 0.0;
    int RT90X = 0;       // RT90 2.5 gon V northing, whole metres
    int RT90Y = 0;       // RT90 2.5 gon V easting, whole metres
    double SW99X = 0.0;  // northing in the chosen grid (CoordSyst)
    double SW99Y = 0.0;  // easting in the chosen grid
    bool altitudeNoNumber = false;  // the altitude was no number: no position
    int machineDirection = 0;
    int craneAngle = 0;
    QString coordDate;
    QString QualityIndicator;
    int NoOfSatellites = 0;
    float AccuracyCoordinate = 0.0f;
    QString QualityIndicatorBearing;
    float AccuracyMachineBearing = 0.0f;
    float BearingAsDecimal = 0.0f;
};

// Whether a latitude and a longitude can be a place on the earth: finite,
// latitude within -90..90 and longitude within -180..180 degrees. Others
// are no position and get no grid position.
inline bool IsGeodetic(double lat, double lon) noexcept
{
    return std::isfinite(lat) && std::isfinite(lon) && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

// Whether a position was projected: both SWEREF 99 coordinates finite and
// above 0.
inline bool HasGridPosition(const TStemCoord& c) noexcept
{
    return c.SW99X > 0 && c.SW99Y > 0 && std::isfinite(c.SW99X) && std::isfinite(c.SW99Y);
}

// One log of a processed stem, in file order.
struct TLog {
    int logKey = 0;
    int prodKey = 0;  // file key; translate through the product dictionary
    double m3sob = 0.0;
    double m3sub = 0.0;
    QString manCutReason;
    double price = 0.0;
    int diamTopOb = 0;
    int diamTopUb = 0;
    int diamMidOb = 0;
    int diamMidUb = 0;
    int diamButtOb = 0;
    int diamButtUb = 0;
    int logLength = 0;
    int logPos = 0;  // top end, cm from the butt: running sum of the lengths
    double m3price = 0.0;
    bool stemdef = false;  // product is one of faultyKeys
    TStemCoord logCoord;
    QString LogCutStartTime;  // the reader stores "0" when the file has none
    QString LogCutEndTime;
};

// Fuel and tree values of one stem.
struct TForestFuel {
    double grotKgTS = 0.0;  // logging residues: dry weight
    double grotKg = 0.0;    // fresh weight
    double grotm3fub = 0.0; // solid volume
    double grotm3s = 0.0;   // loose volume
    double grotkWhTorr = 0.0;
    double grotkWhFuktig = 0.0;
    double stubbeKgTS = 0.0;  // stump, same six values
    double stubbeKg = 0.0;
    double stubbem3fub = 0.0;
    double stubbem3s = 0.0;
    double stubbekWhTorr = 0.0;
    double stubbekWhFuktig = 0.0;
    double tradhojd = 0.0;  // tree height, m
    QString ovrehojd;       // dominant height text, e.g. "T24"
    double krongrans = 0.0; // crown base, m
    bool topplos = false;
    bool sammanslagen = false;  // joined from two harvester records
    double toppvolym = 0.0;
};

// The base position of a part joined onto a stem, and the part's key.
struct TJoinedPosition {
    std::int64_t stemKey = 0;
    TStemCoord coord;
};

// One stem, processed (with logs, in TMachine::stem) or only felled (no logs,
// in TMachine::felledStem).
struct TStem {
    std::int64_t stemKey = 0;
    std::int64_t stemNumber = 0;
    int objKey = 0;
    int spGrKey = 0;  // file key; spGrIndexDict gives the spGrDef index
    QString harvDate;
    std::uint8_t bioAdapt = 0;  // 0 none, 1 stumps, 2 residues, 3 both
    int dbh = 0;
    int oldDbh = -1;  // DBH before a correction; -1 when not corrected
    int bh = 0;       // breast height of the species group, cm
    QString spcsgrpInfo;
    int refDiam = 0;
    int refH = 0;
    TForestFuel forestFuel;
    TStemCoord stemCoord;          // base machine at felling
    TStemCoord stemCoordCraneTip;  // crane tip at felling
    bool stemCoordRepeated = false;
    int stemCoordRepeatedNo = 0;
    int stemCoordRepeated_BatchNo = 0;
    // Its base position lies far from the stand (FindStand): no map draws
    // or counts the stem's positions.
    bool farFromStand = false;
    bool mth = false;  // multi-tree handled
    double m3sob = 0.0;
    double m3sub = 0.0;
    int boomAngFell = 0;
    int boomExtFell = 0;
    int BearingFell = 0;
    int boomAngLastLog = 0;
    int boomExtLastLog = 0;
    int BearingLastLog = 0;
    int CabinBoomDistance = 0;
    QString stemcode;
    bool StumpTreatment = false;
    std::vector<int> GradeValue;
    std::vector<int> GradeStart;
    std::vector<int> IndicatorType;
    std::vector<int> IndicatorStart;
    std::vector<int> IndicatorEnd;
    std::vector<TLog> log;  // butt log first
    std::vector<int> diaVector;
    QString LastLogStartTime;
    QString FirstLogStartTime;
    int StemCountInBunch = 0;
    int MTPControlRejectReason = -1;  // -1 when absent
    bool felled = false;

    // Felled stems only.
    double m3sobXylocalc = 0.0;
    double m3subXylocalc = 0.0;

    // Processed stems only.
    bool assignedCoord = false;
    int heightLastCut = 0;  // sum of the log lengths, cm
    int diamLastCut = 0;
    double m3sk = 0.0;
    bool rota = false;
    double m3price = 0.0;
    int joinHeight = 0;  // > 0: a continuation was joined on at this height
    std::vector<std::int64_t> joinedKeys;  // stem keys of the parts joined on
    // Base positions of the parts the local completion joined on: no map
    // shows them; the stand rule names one far from the stand.
    std::vector<TJoinedPosition> joinedPositions;
};

// Whether the maps show position c of stem s: a grid position of a stem not
// far from the stand.
inline bool HasMapPosition(const TStem& s, const TStemCoord& c) noexcept
{
    return !s.farFromStand && HasGridPosition(c);
}
inline bool HasMapPosition(const TStem& s) noexcept { return HasMapPosition(s, s.stemCoord); }

// One species-group definition, merged over the files of a window.
struct TSpGrDef {
    QString spGrModDate;
    QString spGrUserID;
    QString spGrName;
    QString spGrInfo;
    int dbhHeight = 0;
    std::vector<int> spGrKeyArr;  // every file key merged into this entry
    QString barkFunc;
    QString barkFuncName;
};

struct TDiamDef {
    std::vector<int> diamCl;  // lower class limits, ascending
    int diamClMax = 0;        // upper limit of the last class
};

struct TLengthDef {
    std::vector<int> lengthCl;
    int lengthClMax = 0;
};

// One product definition, merged over the files of a window. Matrices are
// [diameter class][length class].
struct TProdDef {
    std::vector<int> prodKeyArr;  // every file key merged into this entry
    QString prodName;
    QString modDate;
    QString prodInfo;
    QString prodVersion;
    QString prodGrName;
    QString prodDestination;
    QString prodGrade;
    QString prodUserID;
    std::uint8_t spGrIndex = 0;  // 0 none, k + 1 = spGrDef[k]
    TDiamDef diamDef;
    TLengthDef lengthDef;
    T2dIntArray distribution;
    bool volOfLogs = false;
    std::vector<std::vector<QChar>> buckingCriteria;  // 'F', 'V', 'M' or null
    T2dIntArray limitation;
    T2dIntArray price;
    QString limitCat;
    QString limitRes;
    QString priceDef;

    // Resets every field to its empty value.
    void Clear();
};

// The harvest object's information.
struct TOai {
    QString StartDate;
    QString ObjectUserID;
    QString ForestCertification;
    QString LoggingFormCode;
    QString LoggingFormDescription;
    QString ObjectArea;
    QString LoggingOrganisationName;
    QString LoggingOrganisationBusinessId;
    QString ForestOwnerName;
    QString ForestOwnerBusinessID;
    QString ContractNo;
    QString RealEstateIDObject;
};

// Area figures, hectares.
struct TAreal {
    double berAreal = 0.0;
    double areal = 0.0;
    double grotAreal = 0.0;
    double impAreal = 0.0;
    double naturAreal = 0.0;
    double totAreal = 0.0;
};

// One machine tracking point.
struct TTrackData {
    QString ReceiverPosition;
    QString CoordinateReferenceSystem;
    double Latitude = 0.0;
    QString LatitudeCategory;
    double Longitude = 0.0;
    QString LongitudeCategory;
    double Altitude = 0.0;
    double X = 0.0;  // northing in the chosen grid
    double Y = 0.0;  // easting in the chosen grid
    QString CoordinateDateStr;
    double CoordinateDate = 0.0;  // day count
    double Distance = 0.0;
    double Seconds = 0.0;
    double Velocity = 0.0;
    double SumDistance = 0.0;
    double SumHours = 0.0;
    int ObjectKey = 0;
    int TrackingKey = 0;
    QString ContractNo;
    QString OpKey;
    // The file's coordinate texts of a point without a position, quoted by
    // the log line that names it; a point with a position keeps none.
    QString LatitudeText;
    QString LongitudeText;
    QString AltitudeText;
    bool LatitudeAbsent = false;
    bool LongitudeAbsent = false;
};

// Whether a tracking point has a position: a latitude and longitude on the
// earth, an altitude that is a number and a finite grid position. Others
// are left out of the tracking maps and the tracking export.
inline bool HasTrackPosition(const TTrackData& t) noexcept
{
    return IsGeodetic(t.Latitude, t.Longitude) && std::isfinite(t.Altitude) && std::isfinite(t.X) &&
           std::isfinite(t.Y);
}

namespace detail {
template <class A>
constexpr A Filled(typename A::value_type v)
{
    A a{};
    a.fill(v);
    return a;
}
} // namespace detail

// Everything read for one file or one aggregate of files.
struct TMachine {
    static constexpr int NoExtentMin = 10000000;
    static constexpr int NoTrackMin = 999999999;

    std::vector<TSpGrDef> spGrDef;
    std::vector<TProdDef> prodDef;
    std::vector<TStem> stem;  // processed stems
    TIndexSet rotKeys;        // prodDef indexes
    TIndexSet faultyKeys;     // prodDef indexes
    std::vector<double> inhamtArr;  // -1: no factor for that species group
    TAreal areal;
    // Extent of the base-machine positions; maxX == 0 after reading means
    // that no stem has a position.
    int minX = NoExtentMin;
    int maxX = 0;
    int minY = NoExtentMin;
    int maxY = 0;
    int minRT90X = 0;
    int minRT90Y = 0;
    // The stand on the maps: the extent above without the positions far
    // from the rest (FindStand); `set` false: the extent above stands.
    struct TStand {
        bool set = false;
        int minX = NoExtentMin, maxX = 0, minY = NoExtentMin, maxY = 0;
        int minRT90X = 0, minRT90Y = 0;
    } stand;
    // Declared only; nothing fills them.
    int minLat = 0;
    int maxLat = 0;
    int minLong = 0;
    int maxLong = 0;
    // Positions of the module's results; -1 when the file does not carry one.
    // 0..5 residues, 6..11 stumps: dry, fresh, chip volume, solid volume,
    // energy dry, energy fresh.
    std::array<int, 12> bransleIndex = detail::Filled<std::array<int, 12>>(-1);
    // The "ResultTitle" of the request behind each position; empty when the
    // request names none.
    std::array<QString, 12> bransleTitle;
    // [slot][category]: TreeHeight, DominantHeight, HeightToCrown, StemJoined,
    // NoTop, DBHCorrected, EstimatedTop ob, EstimatedStem ub, EstimatedStem ob.
    std::array<std::array<int, 2>, 9> stamInfoIndex =
        detail::Filled<std::array<std::array<int, 2>, 9>>({-1, -1});
    std::vector<double> dgvEfterTrsl;
    QString SI;
    std::array<int, 2> missingCoord{};  // [category]
    int granSpGrIndex = 0;              // -1 when no spruce group
    QString filePath;                   // with trailing separator
    // Site index of each 20 m cell that has one: {species 0 pine / 1 spruce, value}.
    TCellTable<std::array<int, 2>> SIArr;
    bool Xylocalc = false;
    TOai oaiInfo;
    std::vector<TStem> felledStem;
    std::vector<int> stemNumArr;  // felling order, see FelledStemOffset
    // Where the stems and felling-order entries of each file read into the
    // machine begin, in reading order (one entry per reading; empty for a
    // machine put together otherwise).
    struct TReadPart {
        int firstStem = 0;   // index into stem
        int firstEntry = 0;  // index into stemNumArr
    };
    std::vector<TReadPart> readParts;
    // The read parts in the order a file written from the machine takes
    // their stems, so that a tree joined across files stands whole there
    // (set by the joining of split stems; empty: the reading order).
    std::vector<int> partWriteOrder;
    std::vector<int> stemKeyArr;  // declared only
    // Reference-diameter height by kind: [mth + 2 * felled].
    std::array<std::int64_t, 4> refDiamHeight{};
    QString endDate;
    T2dIntArray stemDefaults;  // rows: DBH lower limit, last-cut height,
                               // last-cut diameter, tree height
    QString machineKey;
    QString MachAppl;
    std::vector<int> trslArr;  // stems per species index
    std::vector<TTrackData> TrackData;
    int TrackMaxX = 0;
    int TrackMinX = NoTrackMin;
    int TrackMaxY = 0;
    int TrackMinY = NoTrackMin;
};

// The stem of felling-order entry e of m (processed or felled); null when the
// entry points outside the arrays.
inline const TStem* StemOfEntry(const TMachine& m, int entry) noexcept
{
    if (IsFelledEntry(entry)) {
        const int i = FelledIndex(entry);
        return i >= 0 && i < static_cast<int>(m.felledStem.size()) ? &m.felledStem[static_cast<size_t>(i)] : nullptr;
    }
    return entry >= 0 && entry < static_cast<int>(m.stem.size()) ? &m.stem[static_cast<size_t>(entry)] : nullptr;
}

} // namespace stemlyx
