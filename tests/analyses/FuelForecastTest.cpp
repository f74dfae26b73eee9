// Residue and stump forecasts over small data models.
#include "analyses/FuelForecast.h"
#include "core/TypeDefs.h"

#include <gtest/gtest.h>

using namespace stemlyx;

namespace {

// Starts without stems. X is the northing and Y the easting, so the extent is a square of 100 m,
// and stems are placed inside it by small offsets from 6500000 and 500000.
TMachine TwoSpecies()
{
    TMachine m;
    m.spGrDef.resize(2);
    m.spGrDef[0].spGrName = QStringLiteral("Tall");
    m.spGrDef[1].spGrName = QStringLiteral("Gran");
    m.minX = 6500000;
    m.maxX = 6500100;
    m.minY = 500000;
    m.maxY = 500100;
    return m;
}

// Maps the species key of a stem to its position in spGrDef. In the result tables the species at
// position p stands in row p + 2, below the heading in row 0 and the total in row 1.
QHash<int, int> Dict() { return {{1, 0}, {2, 1}}; }

// Takes the northing first, then the easting. With bio left at 0 the stem is not fuel-adapted,
// which matters only to tests that select on it.
TStem Stem(int species, double x, double y, int bio = 0)
{
    TStem s;
    s.spGrKey = species;
    s.stemCoord.SW99X = x;
    s.stemCoord.SW99Y = y;
    s.bioAdapt = std::uint8_t(bio);
    return s;
}

void Add(TMachine& m, const TStem& s)
{
    // The index is taken before the stem is appended, so size() is still the position the stem is
    // about to get. Swapping the two lines would make each entry point one past its stem.
    m.stemNumArr.push_back(int(m.stem.size()));
    m.stem.push_back(s);
}

} // namespace

TEST(GrotForecast, WholeTonnesPrintWithoutDecimalsAndTheShareOfAll)
{
    TMachine m = TwoSpecies();
    TStem s = Stem(1, 6500010, 500010, 3);
    s.forestFuel.grotKgTS = 10000;
    s.forestFuel.grotKg = 20000;
    s.m3sub = 1.5;
    Add(m, s);
    const TGrotForecast f = ComputeGrotForecast(m, Dict(), TGrotOptions{});
    EXPECT_EQ(f.uttag.at(1, 1), QStringLiteral("10 (100%)"));
    // Moisture is the water's share of the raw weight: (20000 - 10000) / 20000 = 50 %.
    EXPECT_EQ(f.uttag.at(1, 2), QStringLiteral("50"));
    EXPECT_EQ(f.uttag.at(1, 3), QStringLiteral("20"));
    EXPECT_EQ(f.uttag.at(2, 1), QStringLiteral("10"));  // Tall
    EXPECT_EQ(f.uttag.at(3, 1), QStringLiteral("0"));   // Gran
    EXPECT_EQ(f.uttag.at(2, 0), QStringLiteral("Tall"));
    EXPECT_EQ(f.uttag.at(0, 3), QString::fromUtf8("Råvikt (ton)"));
    EXPECT_EQ(f.trslStamredov.at(1, 1), QStringLiteral("1 (100%)"));
    // The mean stem is the volume over the number of stems, here 1.5 / 1.
    EXPECT_EQ(f.trslStamredov.at(1, 3), QStringLiteral("1.5"));
}

TEST(GrotForecast, FuelAdaptedSelectionColoursStemsAndCellsAndScalesTheArea)
{
    TMachine m = TwoSpecies();
    m.areal.areal = 4.5;
    Add(m, Stem(1, 6500010, 500010, 2));  // selected, cell (0,0)
    Add(m, Stem(1, 6500050, 500050, 1));  // not selected, another cell
    Add(m, Stem(2, 6500012, 500012, 0));  // not selected, same cell as the first
    TGrotOptions o;
    o.urval = 1;
    const TGrotForecast f = ComputeGrotForecast(m, Dict(), o);
    ASSERT_EQ(f.serGrot.count(), 3);
    // Selection 1 takes the stem with bioAdapt 2 and leaves out those with 1 and 0. Colours follow
    // the order in which the stems were added.
    EXPECT_EQ(f.serGrot.colors, (std::vector<TMapColor>{kFuelIncluded, kFuelExcluded, kFuelExcluded}));
    EXPECT_EQ(f.serGrot.x[0], 500010);  // easting on the bottom axis
    // Three stems occupy two cells. One selected stem is enough to colour a cell as included, so
    // the third stem does not turn the first one's cell orange. One cell of two then counts
    // towards the area.
    ASSERT_EQ(f.serGrotAreal.count(), 2);
    int orange = 0;
    for (TMapColor c : f.serGrotAreal.colors)
        orange += c == kFuelExcluded;
    EXPECT_EQ(orange, 1);
    EXPECT_DOUBLE_EQ(f.grotAreal, 2.2);  // Round(4.5 * 10 * 1 / 2) / 10, half to even
    EXPECT_EQ(f.arealLabel, QStringLiteral("Grotareal: 2.2 ha"));
}

TEST(GrotForecast, ToForwardWeightsEachSpeciesAndANegativeFactorIsNone)
{
    TMachine m = TwoSpecies();
    // One forwarding factor for each position in spGrDef. Selection 2 below multiplies the
    // residues by it, while a negative value leaves the weight whole instead of making it negative
    // or zero.
    m.inhamtArr = {0.7, -1.0};
    TStem a = Stem(1, 6500010, 500010, 3);
    a.forestFuel.grotKgTS = 10000;
    TStem b = Stem(2, 6500010, 500010, 3);
    b.forestFuel.grotKgTS = 5000;
    Add(m, a);
    Add(m, b);
    TGrotOptions o;
    o.urval = 2;
    const TGrotForecast f = ComputeGrotForecast(m, Dict(), o);
    EXPECT_EQ(f.uttag.at(2, 1), QStringLiteral("7"));  // 70 % of Tall's 10 t
    EXPECT_EQ(f.uttag.at(3, 1), QStringLiteral("5"));  // no factor
    // The total is the sum of the weighted rows, 7 + 5 = 12, not the 15 t before weighting.
    EXPECT_TRUE(f.uttag.at(1, 1).startsWith(QStringLiteral("12 (")));
    o.procent = true;
    const TGrotForecast p = ComputeGrotForecast(m, Dict(), o);
    EXPECT_EQ(p.uttag.at(2, 1), QStringLiteral("58"));  // 7 / 12
}

TEST(GrotForecast, PerHectareWithoutAreaStaysAbsoluteAndFelledStemsCountOnRequest)
{
    TMachine m = TwoSpecies();
    TStem a = Stem(1, 6500010, 500010);
    a.forestFuel.grotKgTS = 2000;
    Add(m, a);
    TStem felled = Stem(1, 6500030, 500030);
    felled.felled = true;
    felled.forestFuel.grotKgTS = 3000;
    m.felledStem.push_back(felled);
    // The felled stem lies in a list of its own, so its entry in stemNumArr is made by FelledEntry
    // from its position in felledStem, not pushed as a plain index into stem.
    m.stemNumArr.push_back(FelledEntry(0));
    TGrotOptions o;
    o.perHa = true;
    // The machine has no area to divide by, so 2000 kg stays 2 t. The 3 t of the felled stem are
    // left out although it is listed in stemNumArr.
    EXPECT_EQ(ComputeGrotForecast(m, Dict(), o).uttag.at(1, 1), QStringLiteral("2"));
    o.inklFallda = true;
    const TGrotForecast f = ComputeGrotForecast(m, Dict(), o);
    // With felled stems included the weight is 2 + 3 = 5 t, and the stem count below rises to 2.
    EXPECT_EQ(f.uttag.at(1, 1), QStringLiteral("5"));
    EXPECT_EQ(f.trslStamredov.at(1, 1), QStringLiteral("2"));
}

TEST(StumpForecast, SelectionExcludesTheMinimumDiameterButBothEnterTheHistogram)
{
    TMachine m = TwoSpecies();
    TStem a = Stem(1, 6500010, 500010);
    // Exactly at the default limit of 250 mm, and the next stem is 1 mm above it: a stem must be
    // thicker than the limit to be selected.
    a.dbh = 250;
    a.forestFuel.stubbeKgTS = 100;
    TStem b = Stem(1, 6500050, 500050);
    b.dbh = 251;
    b.forestFuel.stubbeKgTS = 300;
    b.forestFuel.stubbeKg = 600;
    Add(m, a);
    Add(m, b);
    TStumpOptions o;
    o.species = {true, true, true};
    const TStumpForecast f = ComputeStumpForecast(m, Dict(), o);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.serStubbe.colors, (std::vector<TMapColor>{kFuelExcluded, kFuelIncluded}));
    ASSERT_EQ(f.antal.size(), 1u);
    // Classes are whole centimetres, so 250 and 251 mm both fall in class 25. The histogram counts
    // both stems, and its weight is (100 + 300) / 1000 = 0.4 t.
    EXPECT_EQ(f.antal[0], (std::pair<double, double>(25, 2)));
    EXPECT_DOUBLE_EQ(f.vikt[0].second, 0.4);
    EXPECT_DOUBLE_EQ(f.markX, 25);
    EXPECT_EQ(f.stubbe.at(1, 1), QStringLiteral("1 (50%)"));
    // The selected 300 kg are 0.3 t, and 300 of 400 kg is 75 %. The share is taken of all stumps,
    // not just those above the limit.
    EXPECT_EQ(f.stubbe.at(1, 2), QStringLiteral("0.3 (75%)"));
    EXPECT_EQ(f.stubbe.at(1, 3), QStringLiteral("50"));

    // Everything with "Totalt"; a 640 mm stem counts in the last class.
    TStem big = Stem(2, 6500010, 500010);
    big.dbh = 640;
    Add(m, big);
    // Selection 0 ignores the diameter limit, so the 250 mm stem counts again and the total is 3.
    o.urval = 0;
    const TStumpForecast all = ComputeStumpForecast(m, Dict(), o);
    EXPECT_EQ(all.stubbe.at(1, 1), QStringLiteral("3 (100%)"));
    // 640 mm would be class 64, but the histogram ends at 61, which collects the thicker stems
    // too.
    EXPECT_EQ(all.antal.back().first, 61);
}

TEST(StumpForecast, SpeciesAndFuelAdaptationRules)
{
    TMachine m = TwoSpecies();
    TStem a = Stem(1, 6500010, 500010, 2);
    a.dbh = 300;
    TStem b = Stem(2, 6500010, 500010, 0);
    b.dbh = 300;
    Add(m, a);
    Add(m, b);
    TStumpOptions o;
    // Selection 2 goes by fuel adaptation: the stem with bioAdapt 2 is in and the one with 0 is
    // out, though both are above the limit and both species are marked.
    o.urval = 2;
    o.species = {true, true, true};
    EXPECT_EQ(ComputeStumpForecast(m, Dict(), o).serStubbe.colors,
              (std::vector<TMapColor>{kFuelIncluded, kFuelExcluded}));
    EXPECT_TRUE(StumpIncluded(a, 0, o, 250));
    EXPECT_FALSE(StumpIncluded(b, 1, o, 250));
    o.urval = 1;
    // Entry 0 belongs to the item for all species, so the species at position p is read from entry
    // p + 1. Selection 1 goes by these marks, and b is taken despite its bioAdapt of 0.
    o.species = {false, false, true};  // only Gran
    EXPECT_FALSE(StumpIncluded(a, 0, o, 250));
    EXPECT_TRUE(StumpIncluded(b, 1, o, 250));
    // The same stem fails once the limit equals its 300 mm, as the comparison is strict.
    EXPECT_FALSE(StumpIncluded(b, 1, o, 300));
}

TEST(StumpForecast, MinimumDiameterThatIsNoWholeNumberIsRefused)
{
    TMachine m = TwoSpecies();
    // Empty text, a letter among digits, a sign and a leading space: each must give an error text
    // and ok = false rather than be read as some number.
    for (const char* bad : {"", "2x0", "-5", " 25"}) {
        TStumpOptions o;
        o.minDbhText = QString::fromLatin1(bad);
        const TStumpForecast f = ComputeStumpForecast(m, Dict(), o);
        EXPECT_FALSE(f.ok) << bad;
        EXPECT_FALSE(f.error.isEmpty());
    }
}

TEST(FuelRaster, CellsOfTwentyMetresFromTheMapExtent)
{
    TMachine m = TwoSpecies();
    const TFuelRaster r = FuelRaster(m);
    ASSERT_TRUE(r.valid);
    // The raster's x is the easting, so xMin comes from minY: 500000 less a margin of 10 m.
    EXPECT_EQ(r.xMin, 499990);
    EXPECT_EQ(r.yMin, 6499990);
    // 130 / 10 = 13 cells, raised to 14 so that they pair up into 7 columns of 20 m.
    EXPECT_EQ(r.columns, 7);  // 130 m of 10 m cells, made even and halved
    int c = 0, w = 0;
    // Cell takes the northing first but returns the column first. Column: (500029.4 - 499990) / 20
    // = 1.97, cut to 1. Row: (6500010 - 6499990) / 20 = 1.
    ASSERT_TRUE(r.Cell(6500010, 500029.4, c, w));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(w, 1);
    // A northing far outside the extent has no cell, and a machine without an extent gives an
    // invalid raster.
    EXPECT_FALSE(r.Cell(0, 500010, c, w));
    EXPECT_FALSE(FuelRaster(TMachine{}).valid);
}

// Residues whose dry weight passes the 64-bit range show their tonnes, not
// a clamped integer; one beyond the largest real reads as overflowed, its
// moisture and share as no number, never as 0.
TEST(GrotForecast, HugeAndOverflowedSumsAreNeitherClampedNorZero)
{
    const QString inf = QString::fromUtf8("\u221E");
    struct Case {
        double dry, raw;
        const char* total, *tall, *moisture;
    } cases[] = {
        {4e21, 8e21, "4E18 (100%)", "4E18", "50"},
        {1e308, 1.25e308, "1E305 (100%)", "1E305", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dry);
        TMachine m = TwoSpecies();
        TStem s = Stem(1, 6500010, 500010, 3);
        s.forestFuel.grotKgTS = c.dry;
        s.forestFuel.grotKg = c.raw;
        s.m3sub = 1;
        Add(m, s);
        const TGrotForecast f = ComputeGrotForecast(m, Dict(), TGrotOptions{});
        EXPECT_EQ(f.uttag.at(1, 1), QString::fromUtf8(c.total));
        EXPECT_EQ(f.uttag.at(2, 1), QString::fromUtf8(c.tall));
        EXPECT_EQ(f.uttag.at(1, 2), QString::fromUtf8(c.moisture));
    }
    // Two stems of 1e308 kg: the sums overflow.
    TMachine m = TwoSpecies();
    for (int i = 0; i < 2; ++i) {
        TStem s = Stem(1, 6500010 + 30 * i, 500010, 3);
        // One such weight still fits a double, whose largest value is about 1.8e308, but the sum
        // of two does not.
        s.forestFuel.grotKgTS = 1e308;
        s.forestFuel.grotKg = 1e308;
        s.forestFuel.stubbeKgTS = 1e308;
        s.dbh = 300;
        Add(m, s);
    }
    const TGrotForecast f = ComputeGrotForecast(m, Dict(), TGrotOptions{});
    // Their shares come from the wide sums: the selection is all of it.
    EXPECT_EQ(f.uttag.at(1, 1), inf + QStringLiteral(" (100%)"));
    // A moisture worked out from two overflowed sums has no value, which is printed as the
    // infinity sign with a question mark.
    EXPECT_EQ(f.uttag.at(1, 2), inf + u'?');
    EXPECT_EQ(f.uttag.at(1, 3), inf);
    TGrotOptions percent;
    percent.procent = true;
    // Percentages stay exact here: Tall holds all of the overflowed total and Gran none of it.
    EXPECT_EQ(ComputeGrotForecast(m, Dict(), percent).uttag.at(2, 1), QStringLiteral("100"));
    EXPECT_EQ(ComputeGrotForecast(m, Dict(), percent).uttag.at(3, 1), QStringLiteral("0"));
    TStumpOptions so;
    so.species = {true, true, true};
    const TStumpForecast st = ComputeStumpForecast(m, Dict(), so);
    ASSERT_TRUE(st.ok);
    EXPECT_EQ(st.stubbe.at(1, 2), inf + QStringLiteral(" (100%)"));
}

// Figures whose result is finite read as numbers, however near the largest
// real their sums are: the volume and the mean stem (once worked out as
// volume x 1000 before dividing), and the shares of two species of 1e308
// each, whose total alone passes the largest real.
TEST(GrotForecast, FiguresOfHugeSumsAreTheirNumbersAndSharesOfOverflowedTotalsToo)
{
    const QString inf = QString::fromUtf8("\u221E");
    struct Case {
        const char* what;
        double tall, gran; // m3sub and residue kg of one stem of each
        const char* volume, *mean, *tallShare, *granShare, *dry;
    } cases[] = {
        {"a stem of 1e306", 1e306, 1, "1E306", "5E305", "100", "0", "1E303 (100%)"},
        {"a stem of 1.7e308", 1.7e308, 0, "1.7E308", "8.5E307", "100", "0", "1.7E305 (100%)"},
        {"two species of 1e308", 1e308, 1e308, "\u221E", "\u221E", "50", "50", "\u221E (100%)"},
        {"small", 3, 1, "4", "2", "75", "25", "0 (100%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMachine m = TwoSpecies();
        TStem a = Stem(1, 6500010, 500010, 3), b = Stem(2, 6500040, 500010, 3);
        // Volume and residues get the same number, so one pair of expected shares serves both
        // tables.
        a.m3sub = a.forestFuel.grotKgTS = a.forestFuel.grotKg = c.tall;
        b.m3sub = b.forestFuel.grotKgTS = b.forestFuel.grotKg = c.gran;
        Add(m, a);
        Add(m, b);
        TGrotForecast f = ComputeGrotForecast(m, Dict(), TGrotOptions{});
        EXPECT_EQ(f.trslStamredov.at(1, 2), QString::fromUtf8(c.volume));
        EXPECT_EQ(f.trslStamredov.at(1, 3), QString::fromUtf8(c.mean));
        EXPECT_EQ(f.uttag.at(1, 1), QString::fromUtf8(c.dry));
        TGrotOptions percent;
        percent.procent = true;
        f = ComputeGrotForecast(m, Dict(), percent);
        EXPECT_EQ(f.trslStamredov.at(2, 2), QString::fromUtf8(c.tallShare));
        EXPECT_EQ(f.trslStamredov.at(3, 2), QString::fromUtf8(c.granShare));
        EXPECT_EQ(f.uttag.at(2, 1), QString::fromUtf8(c.tallShare));
        EXPECT_EQ(f.uttag.at(3, 1), QString::fromUtf8(c.granShare));
        // Tall's own volume is finite in each case, so its mean stem must not show infinity even
        // where the total of both species does.
        EXPECT_FALSE(f.trslStamredov.at(2, 3).contains(inf)) << f.trslStamredov.at(2, 3).toStdString();
    }
}
