// A real file whose first stem was moved far off by a position glitch: the
// maps, the cells, the area and the delimiting map are those of the file
// without that stem, and the log names the stem once.
#include "analyses/Delimiting.h"
#include "analyses/MapAnalyses.h"
#include "analyses/MapSetup.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "core/StandExtent.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

using namespace stemlyx;

namespace {

const char* kSample = "HPR_V0300_SampleB_020125_20210211.hpr";

// Each test writes an edited copy of a sample file, opens it like a harvest file and compares what
// the form shows with the result for the same text without the edited stem.
class GlitchedStand : public stemlyx::testing::ChildFixture {
protected:
    QString Sample()
    {
        QFile f(DataFile(kSample));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The sample with its first stem at (lat, lon), or without it.
    QString Moved(const QString& name, const char* lat, const char* lon)
    {
        QString text = Sample();
        const qsizetype a = text.indexOf("<Stem>"), b = text.indexOf("</Stem>", a);
        QString stem = text.mid(a, b - a);
        // The group keeps the opening tag with its attributes, and only the text up to the next
        // tag is replaced. The pattern has one group, so Qt reads "\161.53" as group 1 followed by
        // "61.53". Every latitude inside the stem is changed, not just the first.
        stem.replace(QRegularExpression("(<Latitude[^>]*>)[^<]*"), QStringLiteral("\\1") + lat);
        stem.replace(QRegularExpression("(<Longitude[^>]*>)[^<]*"), QStringLiteral("\\1") + lon);
        // Position b is where the closing tag starts, so the tag was never part of the edited
        // piece and comes back with the tail.
        return Write(name, text.left(a).append(stem).append(text.mid(b)).toStdString());
    }
    QString WithoutFirst()
    {
        QString text = Sample();
        // The 7 is the length of "</Stem>". The closing tag has to go with the stem, or the XML
        // would be left unbalanced.
        const qsizetype a = text.indexOf("<Stem>"), b = text.indexOf("</Stem>", a) + 7;
        return Write(QStringLiteral("without.hpr"), text.remove(a, b - a).toStdString());
    }

    // Holds copies rather than references into a form, so the results of two files can be compared
    // field by field.
    struct TMaps {
        QRectF areal, trsl, volume, delimit;
        double markSize = 0, ppm = 0;
        QSize picture;
        std::vector<double> cellX, cellY;
        std::vector<TMapColor> cellColors;
        QString volumeTop, meanStemTop;
        double area = 0;
        QStringList farLines;
        bool spreadWarning = false;
    };
    // Puts both axis ranges in one rectangle, so a single comparison covers all four limits. Its
    // top is the smallest value of the left axis, not the largest.
    static QRectF Axes(const TMapCanvas* c)
    {
        return QRectF(QPointF(c->bottomAxis().minimum, c->leftAxis().minimum),
                      QPointF(c->bottomAxis().maximum, c->leftAxis().maximum));
    }
    static QStringList FarLines(const TChildForm& f)
    {
        return f.Memo6->lines().filter(QStringLiteral("i avverkningsordningen"));
    }
    // Gathers everything the tests compare, from two forms: a normal one for the cell maps and the
    // area, and an aggregate of the same single file for the delimiting map.
    TMaps Maps(const QString& path)
    {
        TMaps m;
        auto f = Open(path);
        // Comes before the axes, the mark size and the bubbles are read, so that these belong to
        // the cell maps being shown.
        f->ShowCellMaps();
        m.areal = Axes(f->chartAreal);
        m.trsl = Axes(f->chartTrsl);
        m.volume = Axes(f->chartVolInt);
        m.markSize = f->markSize;
        m.ppm = f->xPixelsPerMeter;
        m.picture = f->imAreal->size();
        const TMapBubbleSeries& v = f->chartVolInt->bubbles(QStringLiteral("serVolInt"));
        m.cellX = v.x;
        m.cellY = v.y;
        m.cellColors = v.colors;
        const TMapExtent e = MapExtent(f->machine);
        // The cells are computed once more outside the form, with the form's own corner and the
        // extent's columns and rows, because the two top texts are taken from this result.
        const TCellMapsResult r =
            CellMaps(f->machine, f->spGrIndexDict, CellRaster(f->xMin, f->yMin, e.columns, e.rows), {});
        m.volumeTop = r.volumeTop;
        m.meanStemTop = r.meanStemTop;
        m.area = f->machine.areal.berAreal;
        m.farLines = FarLines(*f);

        auto a = OpenAggregate({path});
        a->PrepAggrSplit();
        m.delimit = Axes(a->chartAvgr);
        m.spreadWarning = DelimitCoordinateSpread(a->aggrMachine).spread > 1.0;
        return m;
    }
};

} // namespace

TEST_F(GlitchedStand, MapsCellsAndAreaAreThoseOfTheStandWithoutTheStem)
{
    const TMaps without = Maps(WithoutFirst());
    EXPECT_TRUE(without.farLines.isEmpty()) << without.farLines.join(QStringLiteral("\n")).toStdString();
    EXPECT_FALSE(without.spreadWarning);
    // Guards the comparisons below: two empty maps would also be equal and prove nothing. The same
    // goes for the area.
    ASSERT_GT(without.cellX.size(), 0u);
    ASSERT_GT(without.area, 0);

    // The last column varies on its own. A stem 170 km north still counts as a usable position and
    // raises the warning, while one on another continent or at latitude 91 is expected not to.
    struct Case {
        const char* what;
        const char* lat;
        const char* lon;
        bool spreadWarning; // of the delimiting tab: over 1 degree between usable positions
    } cases[] = {
        {"170 km north", "61.53", "10.8", true},
        {"600 km north", "65.4", "10.8", true},
        {"another continent", "-33.9", "18.4", false},
        // No place on the earth: a stem without coordinates.
        {"latitude 91, longitude -200", "91", "-200", false},
        {"latitude -91", "-91", "10.8", false},
        {"latitude 95", "95", "10.8", false},
        {"longitude 400", "60", "400", false},
    };
    for (const Case& c : cases) {
        const TMaps moved = Maps(Moved(QStringLiteral("moved.hpr"), c.lat, c.lon));
        // Qt compares rectangles with a tiny tolerance. The plain numbers and vectors below must
        // match exactly, so the moved stem may not even cause a different rounding.
        EXPECT_EQ(moved.areal, without.areal) << c.what;
        EXPECT_EQ(moved.trsl, without.trsl) << c.what;
        EXPECT_EQ(moved.volume, without.volume) << c.what;
        EXPECT_EQ(moved.delimit, without.delimit) << c.what;
        EXPECT_EQ(moved.markSize, without.markSize) << c.what;
        EXPECT_EQ(moved.ppm, without.ppm) << c.what;
        EXPECT_EQ(moved.picture, without.picture) << c.what;
        EXPECT_EQ(moved.cellX, without.cellX) << c.what;
        EXPECT_EQ(moved.cellY, without.cellY) << c.what;
        EXPECT_EQ(moved.cellColors, without.cellColors) << c.what;
        EXPECT_EQ(moved.volumeTop, without.volumeTop) << c.what;
        EXPECT_EQ(moved.meanStemTop, without.meanStemTop) << c.what;
        EXPECT_EQ(moved.area, without.area) << c.what;
        EXPECT_EQ(moved.spreadWarning, c.spreadWarning) << c.what;
        // An assertion, because the next check indexes the first line. A failure here also ends
        // the remaining cases.
        ASSERT_EQ(moved.farLines.size(), 1) << c.what << ": " << moved.farLines.join('\n').toStdString();
        EXPECT_TRUE(moved.farLines[0].contains(QStringLiteral("(nr 1 i avverkningsordningen)"))) << c.what;
    }
}

TEST_F(GlitchedStand, PositionsStayAsRecordedAndTheLogNamesTheStemOnce)
{
    auto f = Open(Moved(QStringLiteral("moved.hpr"), "61.53", "10.8"));
    const TMachine::TStand stand = MapBounds(f->machine);
    ASSERT_TRUE(stand.set);
    // The stem keeps its position: exports write it as read.
    const TStem* first = StemOfEntry(f->machine, f->machine.stemNumArr.at(0));
    ASSERT_TRUE(first);
    // SW99X is the northing. The stem was moved about 170 km north, so 150 km beyond the stand's
    // bound leaves room for the size of the stand.
    EXPECT_GT(first->stemCoord.SW99X, stand.maxX + 150000);
    // The machine's own maximum still includes the moved stem, unlike the bounds from MapBounds.
    // The two must not be mixed up.
    EXPECT_EQ(f->machine.maxX, SaturatedInt(Round(first->stemCoord.SW99X)));
    // With no matching line this gives an empty string, so the checks below fail with a message
    // instead of reading past the list.
    const QString line = FarLines(*f).value(0);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Stam %1 ").arg(first->stemKey))) << line.toStdString();
    // Accepts 160 to 179 km, with or without one decimal.
    EXPECT_TRUE(line.contains(QRegularExpression(" 1[67][0-9](\\.[0-9])? km "))) << line.toStdString();
    // A second refresh finds the stem again but does not name it again.
    f->RefreshAll();
    EXPECT_EQ(FarLines(*f).size(), 1);
}

// The first stem moved off the stand by a few kilometres, as a glitch moves
// it: dropped from the maps and the area when it lies 2.4 km or more from
// every other stem, kept at 1.5 km, in every direction.
TEST_F(GlitchedStand, AStemMovedAFewKilometresIsDroppedByItsDistance)
{
    const TMaps without = Maps(WithoutFirst());
    // The positions of all other stems, processed and felled. The list must not change after this
    // block, since edge points into it.
    std::vector<TStemCoord> rest;
    {
        auto f = Open(WithoutFirst());
        for (const TStem& s : f->machine.stem)
            if (HasGridPosition(s.stemCoord))
                rest.push_back(s.stemCoord);
        for (const TStem& s : f->machine.felledStem)
            if (HasGridPosition(s.stemCoord))
                rest.push_back(s.stemCoord);
    }
    ASSERT_GT(rest.size(), 10u);
    const double pi = std::acos(-1.0);
    for (const double km : {1.5, 2.4, 2.9, 3.8, 5.0})
        for (int dir = 0; dir < 8; dir += 3) {
            // The angle runs clockwise from north: ux is the northward part and uy the eastward.
            // The steps 0, 3 and 6 give 0, 135 and 270 degrees, which are north, south-east and
            // west.
            const double ux = std::cos(dir * pi / 4), uy = std::sin(dir * pi / 4);
            // Finds the stem lying farthest out in the chosen direction. Starting from it, no
            // other stem can be closer to the new place than the edge stem itself, so the nearest
            // distance is the intended one.
            const TStemCoord* edge = &rest.front();
            for (const TStemCoord& c : rest)
                if (ux * c.SW99X + uy * c.SW99Y > ux * edge->SW99X + uy * edge->SW99Y)
                    edge = &c;
            // Degrees of a metre north and east, near enough at this place.
            const double lat = edge->lat + ux * km * 1000 / 111400;
            // A degree of longitude shrinks with the cosine of the latitude. At 60 degrees it is
            // about 55,700 m, so 2.4 km east is about 0.043 degrees, against 0.022 for 2.4 km
            // north.
            const double lon = edge->long_ + uy * km * 1000 / (111400 * std::cos(edge->lat * pi / 180));
            const std::string what = std::to_string(km) + " km at " + std::to_string(dir * 45) + " degrees";
            // Seven decimals are about a centimetre on the ground. The temporary byte arrays live
            // until the call returns, so the pointers stay valid.
            const QString path = Moved(QStringLiteral("moved.hpr"), QByteArray::number(lat, 'f', 7).constData(),
                                       QByteArray::number(lon, 'f', 7).constData());
            {
                auto f = Open(path);
                const TStem* first = StemOfEntry(f->machine, f->machine.stemNumArr.at(0));
                ASSERT_TRUE(first && HasGridPosition(first->stemCoord)) << what;
                double nearest = 1e12;
                for (const TStemCoord& c : rest)
                    nearest = std::min(nearest, std::hypot(c.SW99X - first->stemCoord.SW99X, c.SW99Y - first->stemCoord.SW99Y));
                // Proves the file really holds the intended distance before the maps are judged.
                // The tolerance is 2 %, or 48 m at 2.4 km, for the approximate degrees.
                EXPECT_NEAR(nearest, km * 1000, km * 20) << what;
            }
            const TMaps moved = Maps(path);
            // Only 1.5 km comes here. The stem is kept, and as it lies outside the old edge it
            // must change the map's axes.
            if (km < 2) {
                EXPECT_TRUE(moved.farLines.isEmpty()) << what;
                EXPECT_NE(moved.areal, without.areal) << what;
                continue;
            }
            ASSERT_EQ(moved.farLines.size(), 1) << what;
            EXPECT_EQ(moved.areal, without.areal) << what;
            EXPECT_EQ(moved.delimit, without.delimit) << what;
            EXPECT_EQ(moved.cellX, without.cellX) << what;
            EXPECT_EQ(moved.area, without.area) << what;
        }
}

// A glitch that lasts a few stems: k consecutive stems of the 141-stem
// sample moved 3 km north together. Up to 5 % of the positioned stems they
// are left out of the maps and the area as a single glitched stem is; more
// are kept as a part of the harvest. The log names the group once either way.
TEST_F(GlitchedStand, AFewStemsMovedTogetherAreLeftOutUpToFivePercent)
{
    QFile in(DataFile("HPR_V0306_SampleB_021015_20241119.hpr"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString sample = QString::fromUtf8(in.readAll());
    // The sample with stems from..from+k-1 moved `north` degrees, or left out.
    auto edited = [&](int from, int k, double north, const QString& name) {
        QString out;
        qsizetype pos = 0;
        int index = 0;
        // Walks the stems in file order, copying the text between them unchanged. The index counts
        // from 0, so from = 60 and k = 3 edits stems 60, 61 and 62.
        for (qsizetype a; (a = sample.indexOf(QStringLiteral("<Stem>"), pos)) >= 0; ++index) {
            const qsizetype b = sample.indexOf(QStringLiteral("</Stem>"), a) + 7;
            out += sample.mid(pos, a - pos);
            QString stem = sample.mid(a, b - a);
            if (index >= from && index < from + k) {
                // A shift of exactly 0 is the signal to leave the stems out, not to move them by
                // nothing.
                if (north == 0)
                    stem.clear();
                stem = stemlyx::testing::MovedLatitudes(stem, north);
            }
            out += stem;
            pos = b;
        }
        out += sample.mid(pos);
        return Write(name, out.toStdString());
    };
    const double threeKm = 3000.0 / 111400;
    for (const int k : {1, 2, 3, 5, 7, 8}) {
        SCOPED_TRACE(k);
        const TMaps without = Maps(edited(60, k, 0, QStringLiteral("without.hpr")));
        const QString path = edited(60, k, threeKm, QStringLiteral("moved.hpr"));
        const TMaps moved = Maps(path);
        auto f = Open(path);
        int positioned = 0;
        for (const int entry : f->machine.stemNumArr)
            positioned += HasGridPosition(StemOfEntry(f->machine, entry)->stemCoord);
        ASSERT_GE(positioned, 141);
        // Multiplied out to avoid a division. With 141 positioned stems and 5 %, 7 stems give 700
        // against 705 and are left out, while 8 give 800 and are kept.
        const bool leftOut = k * 100 <= positioned * kMaxFarShare;
        // Pins the limit between 7 and 8, so the loop is sure to cover both outcomes.
        EXPECT_EQ(leftOut, k <= 7);
        const QStringList lines = f->Memo6->lines().filter(QStringLiteral("km från beståndet"));
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        // The wording with a count and stem keys is expected only for a group, so a single stem
        // skips these checks.
        if (k > 1) {
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("%1 stammar (StemKey ").arg(k))) << lines[0].toStdString();
            EXPECT_EQ(lines[0].contains(QStringLiteral("visas inte på kartorna")), leftOut) << lines[0].toStdString();
        }
        // Accepts 2.8 up to 3.9 km, as the distance to the remaining stems need not equal the 3 km
        // shift.
        EXPECT_TRUE(lines[0].contains(QRegularExpression(QStringLiteral(" (2\\.[89]|3(\\.[0-9])?) km ")))) << lines[0].toStdString();
        // A second refresh names the group no more.
        f->RefreshAll();
        EXPECT_EQ(f->Memo6->lines().filter(QStringLiteral("km från beståndet")).size(), 1);
        // The kept group must show on the map, which therefore differs from that of the file
        // lacking those stems.
        if (!leftOut) {
            EXPECT_NE(moved.areal, without.areal);
            continue;
        }
        EXPECT_EQ(moved.areal, without.areal);
        EXPECT_EQ(moved.trsl, without.trsl);
        EXPECT_EQ(moved.volume, without.volume);
        EXPECT_EQ(moved.delimit, without.delimit);
        EXPECT_EQ(moved.picture, without.picture);
        EXPECT_EQ(moved.cellX, without.cellX);
        EXPECT_EQ(moved.cellY, without.cellY);
        EXPECT_EQ(moved.area, without.area);
    }
}
