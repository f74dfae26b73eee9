// The log step of schema 4.0: lengths, volumes and the stem's totals,
// diameters and the last cut, cutting times, log positions, and the logs of
// a joined continuation.
#include "reading40/Reading40Support.h"

#include "common/Numbers.h"
#include "core/CoordTransform.h"

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Each test writes a document with one machine, runs ReadLogs_v4 on its first stem and checks the
// TStem that was filled. No definitions are read first, so the product and species keys in the
// logs have no definitions behind them here.
class Logs40 : public Reading40Fixture {
protected:
    // Runs the log step of stem 0 of a document into P.
    void Step(const std::string& stem, TStem& P)
    {
        // Binding comes first because S below is fetched from the global HprDocV4, which Bind40
        // replaces.
        Bind40(Hpr40(stem));
        auto f = NewWindow();
        const hpr::v40::IXMLStemHarvestedProductionType S = HprDocV4.Get_Machine().Get_Item(0).Get_Stem().Get_Item(0);
        // The category is the stem's own, so the logs are looked for in the body element that
        // Stem40 wrote for that category.
        ReadLogs_v4(*f, S, S.Get_ProcessingCategory(), P);
    }
    TStem Step(const std::string& stem)
    {
        // A new TStem makes sums and times start from their defaults. Tests that continue from
        // earlier values use the form above that takes P.
        TStem P;
        Step(stem, P);
        return P;
    }
};

TEST_F(Logs40, LengthsAreRoundedHalvesToEven)
{
    // 430.5 and 431.5 are exact ties: to even they give 430 and 432, while rounding halves up
    // would give 431 for the first. The blanks around 250 must not stop it from being read.
    const TStem P = Step(Processed40("1", SimpleLog40(1, "430.4") + SimpleLog40(2, "430.5") + SimpleLog40(3, "431.5") +
                                              SimpleLog40(4, " 250 ")));
    std::vector<int> lengths;
    for (const TLog& l : P.log)
        lengths.push_back(l.logLength);
    EXPECT_EQ(lengths, (std::vector<int>{430, 430, 432, 250}));
    // The height is the sum of the rounded lengths: 430 + 430 + 432 + 250 = 1542.
    EXPECT_EQ(P.heightLastCut, 1542);
}

TEST_F(Logs40, VolumesByCategoryAndTheStemTotals)
{
    struct Case {
        const char* name;
        std::string volumes;
        double sob, sub, price; // of the log
    };
    // In the first and fourth cases the Operator item stands after the Machine item, so a reader
    // that ignored the measurement category and kept the last value would return 0.30 or 0.5.
    // Empty text counts as 0 and leaves the other volume of the log intact.
    const Case cases[] = {
        {"machine volumes", Vol40("m3sob", "0.25") + Vol40("m3sub", "0.21") + Vol40("m3sob", "0.30", "Operator"), 0.25,
         0.21, 0.0},
        {"estimated volumes", Vol40("m3sobEstimated", "0.12") + Vol40("m3subEstimated", "0.1"), 0.12, 0.1, 0.0},
        {"empty text", Vol40("m3sob", "") + Vol40("m3sub", "0.2"), 0.0, 0.2, 0.0},
        {"price volume", Vol40("m3 (price)", "0.23") + Vol40("m3 (price)", "0.5", "Operator"), 0.0, 0.0, 0.23},
        {"two items of one kind: the last one, counted once", Vol40("m3sob", "0.1") + Vol40("m3sob", "0.15"), 0.15, 0.0,
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStem P;
        P.m3sob = 1.0; // totals go on from what the stem holds
        P.m3sub = 2.0;
        P.m3price = 3.0;
        // Both logs carry the same volumes, so a total grows by twice the log's value. With two
        // items of one kind m3sob goes from 1.0 to 1.3; adding both items would give 1.5.
        Step(Processed40("1", Log40(1, "400", c.volumes) + Log40(2, "300", c.volumes)), P);
        ASSERT_EQ(P.log.size(), 2u);
        EXPECT_DOUBLE_EQ(P.log[0].m3sob, c.sob);
        EXPECT_DOUBLE_EQ(P.log[0].m3sub, c.sub);
        EXPECT_DOUBLE_EQ(P.log[0].m3price, c.price);
        EXPECT_DOUBLE_EQ(P.m3sob, 1.0 + 2 * c.sob);
        EXPECT_DOUBLE_EQ(P.m3sub, 2.0 + 2 * c.sub);
        EXPECT_DOUBLE_EQ(P.m3price, 3.0 + 2 * c.price);
    }
}

TEST_F(Logs40, KeysDiametersReasonAndPrice)
{
    // The lower-case "top ob" comes last with 999, so it would show up in diamTopOb if categories
    // were compared without regard to case.
    const std::string diameters = Dia40("Top ob", 240) + Dia40("Top ub", 230) + Dia40("Mid ob", 260) +
                                  Dia40("Mid ub", 250) + Dia40("Butt ob", 280) + Dia40("Butt ub", 270) +
                                  Dia40("top ob", 999);
    // Both keys are too large for a signed 32-bit integer, and their low 32 bits are kept: (3 <<
    // 32) + 7 is 12884901895, which becomes 7. The cutting reason is a direct child of Log, while
    // the price sits in its Extension.
    const TStem P = Step(Processed40(
        "1", Log40(4294967295, "400", Vol40("m3sob", "0.3"), diameters,
                   "<CuttingCategory><CuttingReason>Manual</CuttingReason></CuttingCategory>",
                   "<LogPrice>88.5</LogPrice>", std::to_string((std::uint64_t{3} << 32) + 7))));
    ASSERT_EQ(P.log.size(), 1u);
    const TLog& l = P.log[0];
    EXPECT_EQ(l.logKey, -1); // the bits of 4294967295
    EXPECT_EQ(l.prodKey, 7);
    EXPECT_EQ(l.diamTopOb, 240);
    EXPECT_EQ(l.diamTopUb, 230);
    EXPECT_EQ(l.diamMidOb, 260);
    EXPECT_EQ(l.diamMidUb, 250);
    EXPECT_EQ(l.diamButtOb, 280);
    EXPECT_EQ(l.diamButtUb, 270);
    EXPECT_EQ(l.manCutReason, "Manual");
    EXPECT_DOUBLE_EQ(l.price, 88.5);
    // The last cut takes the top diameter over bark of the last log, here the single one.
    EXPECT_EQ(P.diamLastCut, 240);
}

TEST_F(Logs40, LastCutDiameterAndAStemWithoutLogs)
{
    // The last log decides. Its Top ob is 0, so its Mid ob of 212 is used, not the Top ob of 150
    // that log 1 gets by default.
    const TStem P = Step(Processed40("1", SimpleLog40(1) + Log40(2, "300", "", Dia40("Top ob", 0) + Dia40("Mid ob", 212))));
    EXPECT_EQ(P.diamLastCut, 212);

    TStem none;
    // Marker values: a stem without logs must leave both fields as they were, not reset them.
    none.diamLastCut = 55;
    none.FirstLogStartTime = "x";
    Step(Processed40("1", ""), none);
    EXPECT_TRUE(none.log.empty());
    EXPECT_EQ(none.diamLastCut, 55);
    EXPECT_EQ(none.FirstLogStartTime, "x");
    EXPECT_EQ(none.heightLastCut, 0);
}

TEST_F(Logs40, CuttingTimes)
{
    const std::string start = "<CuttingStartTime>2021-02-03T10:00:01</CuttingStartTime>";
    // The times are passed as extension content of log 1. Logs 2 and 3 have none: their own times
    // become "0", but they do not overwrite LastLogStartTime.
    const TStem P = Step(Processed40("1", Log40(1, "400", "", Dia40("Top ob", 1), "",
                                                start + "<CuttingEndTime>2021-02-03T10:00:04</CuttingEndTime>") +
                                              SimpleLog40(2) + SimpleLog40(3)));
    EXPECT_EQ(P.FirstLogStartTime, "2021-02-03T10:00:01");
    EXPECT_EQ(P.LastLogStartTime, "2021-02-03T10:00:01");
    EXPECT_EQ(P.log[0].LogCutStartTime, "2021-02-03T10:00:01");
    EXPECT_EQ(P.log[0].LogCutEndTime, "2021-02-03T10:00:04");
    for (size_t k : {1u, 2u}) {
        EXPECT_EQ(P.log[k].LogCutStartTime, "0");
        EXPECT_EQ(P.log[k].LogCutEndTime, "0");
    }
    const TStem Q = Step(Processed40("1", SimpleLog40(1) + SimpleLog40(2)));
    EXPECT_EQ(Q.FirstLogStartTime, "0");
    EXPECT_EQ(Q.LastLogStartTime, "0");
}

TEST_F(Logs40, UpperPartOfAJoinedStemFollowsTheLowerPart)
{
    TStem P = Step(Processed40("1", SimpleLog40(1, "430") + SimpleLog40(2, "490") + SimpleLog40(3, "370") +
                                        SimpleLog40(4, "300")));
    // The lower part has no cutting times, so a marker is set to show that the upper part replaces
    // the first start time as well.
    P.FirstLogStartTime = "lower";
    const std::string start = "<CuttingStartTime>upper</CuttingStartTime>";
    // Passing the same P joins the parts: the new logs go after the four present, the height grows
    // from 1590 to 2190 and m3sob from 0.4 to 0.6.
    Step(Processed40("2", Log40(5, "400", Vol40("m3sob", "0.1"), Dia40("Top ob", 90), "", start) +
                              Log40(6, "200", Vol40("m3sob", "0.1"), Dia40("Top ob", 70))),
         P);
    ASSERT_EQ(P.log.size(), 6u);
    EXPECT_EQ(P.log[4].logKey, 5);
    EXPECT_EQ(P.heightLastCut, 430 + 490 + 370 + 300 + 400 + 200);
    EXPECT_EQ(P.FirstLogStartTime, "upper");
    // Log 6 has no start time, so the value from log 5 stays.
    EXPECT_EQ(P.LastLogStartTime, "upper");
    EXPECT_EQ(P.diamLastCut, 70);
    EXPECT_DOUBLE_EQ(P.m3sob, 4 * 0.1 + 0.2);
}

TEST_F(Logs40, MultiTreeLogsComeFromTheirOwnBody)
{
    // The logs sit in MultiTreeProcessedStem here, so they are found only if the reader follows
    // the stem's category.
    const TStem P = Step(Stem40("1", "MultiTreeProcessing", "", "",
                                "<ReferenceDiameter referenceDiameterHeight=\"130\">200</ReferenceDiameter>" +
                                    SimpleLog40(1, "310") + SimpleLog40(2, "320")));
    EXPECT_EQ(P.log.size(), 2u);
    EXPECT_EQ(P.heightLastCut, 630);
}

// The result goes in as the extra argument of Log40. The attribute values are fixed, and
// LogPositions checks them as RTK, 9 and 1.5.
std::string LogPosition(const std::string& receiver, const std::string& inner)
{
    return "<LogCoordinates receiverPosition=\"" + receiver +
           "\" qualityIndicatorGNSS=\"RTK\" noOfSatellitesInUseGNSS=\"9\" accuracyCoordinate=\"1.5\">" + inner +
           "</LogCoordinates>";
}

TEST_F(Logs40, LogPositions)
{
    const std::string inner = "<Latitude>60.1001</Latitude><Longitude>15.2002</Longitude><Altitude>101.5</Altitude>"
                              "<CoordinateDate>2021-02-03T10:00:02</CoordinateDate>"
                              "<LogBearing accuracyMachineBearing=\"2.5\">181.5</LogBearing>"
                              "<Extension><QualityIndicatorBearing>good</QualityIndicatorBearing></Extension>";
    // Logs 1 and 2 differ in the receiver alone, so any difference in the result comes from
    // receiverPosition. Log 3 has no position element.
    const TStem P = Step(Processed40(
        "1", Log40(1, "400", "", Dia40("Top ob", 1), LogPosition("Product position", inner)) +
                 Log40(2, "400", "", Dia40("Top ob", 1), LogPosition("Base machine position", inner)) + SimpleLog40(3)));
    const TStemCoord& c = P.log.at(0).logCoord;
    EXPECT_DOUBLE_EQ(c.lat, 60.1001);
    EXPECT_DOUBLE_EQ(c.long_, 15.2002);
    EXPECT_DOUBLE_EQ(c.alt, 101.5);
    EXPECT_EQ(c.coordDate, "2021-02-03T10:00:02");
    EXPECT_EQ(c.QualityIndicator, "RTK");
    EXPECT_EQ(c.NoOfSatellites, 9);
    EXPECT_FLOAT_EQ(c.AccuracyCoordinate, 1.5f);
    EXPECT_FLOAT_EQ(c.BearingAsDecimal, 181.5f);
    EXPECT_FLOAT_EQ(c.AccuracyMachineBearing, 2.5f);
    EXPECT_EQ(c.QualityIndicatorBearing, "good");
    double x = 0, y = 0;
    // The expected values come from the same projection function, so this checks which coordinates
    // and grid the reader passes on, not the projection itself.
    GeodeticToGrid(60.1001, 15.2002, x, y, CoordSyst);
    EXPECT_DOUBLE_EQ(c.SW99X, x);
    GeodeticToGrid(60.1001, 15.2002, x, y, GridSystem::RT90);
    EXPECT_EQ(c.RT90X, static_cast<int>(Round(x)));

    // Another receiver: no values, the origin projected as for older files.
    const TStemCoord& b = P.log.at(1).logCoord;
    EXPECT_DOUBLE_EQ(b.lat, 0.0);
    EXPECT_EQ(b.QualityIndicator, QString());
    // Latitude and longitude stay 0, yet RT90X holds the projection of that point, unlike log 3,
    // where it stays 0.
    GeodeticToGrid(0.0, 0.0, x, y, GridSystem::RT90);
    EXPECT_EQ(b.RT90X, static_cast<int>(Round(x)));
    // No position element: nothing.
    EXPECT_EQ(P.log.at(2).logCoord.RT90X, 0);
}

} // namespace
