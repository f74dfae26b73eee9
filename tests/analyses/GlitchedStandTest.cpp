// A real file whose first stem was moved far off by a position glitch: the
// maps, the cells, the area and the delimiting map are those of the file
// without that stem, and the log names the stem once.
#include "analyses/MapAnalyses.h"
#include "analyses/MapSetup.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "core/StandExtent.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace stemlyx;

namespace {

const char* kSample = "HPR_V0300_SampleB_020125_20210211.hpr";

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
        stem.replace(QRegularExpression("(<Latitude[^>]*>)[^<]*"), QStringLiteral("\\1") + lat);
        stem.replace(QRegularExpression("(<Longitude[^>]*>)[^<]*"), QStringLiteral("\\1") + lon);
        return Write(name, text.left(a).append(stem).append(text.mid(b)).toStdString());
    }
    QString WithoutFirst()
    {
        QString text = Sample();
        const qsizetype a = text.indexOf("<Stem>"), b = text.indexOf("</Stem>", a) + 7;
        return Write(QStringLiteral("without.hpr"), text.remove(a, b - a).toStdString());
    }

    struct TMaps {
        QRectF areal, trsl, volume, delimit;
        double markSize = 0, ppm = 0;
        QSize picture;
        std::vector<double> cellX, cellY;
        std::vector<TMapColor> cellColors;
        QString volumeTop, meanStemTop;
        double area = 0;
        QStringList farLines;
    };
    static QRectF Axes(const TMapCanvas* c)
    {
        return QRectF(QPointF(c->bottomAxis().minimum, c->leftAxis().minimum),
                      QPointF(c->bottomAxis().maximum, c->leftAxis().maximum));
    }
    static QStringList FarLines(const TChildForm& f)
    {
        return f.Memo6->lines().filter(QStringLiteral("i avverkningsordningen"));
    }
    TMaps Maps(const QString& path)
    {
        TMaps m;
        auto f = Open(path);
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
        const TCellMapsResult r =
            CellMaps(f->machine, f->spGrIndexDict, CellRaster(f->xMin, f->yMin, e.columns, e.rows), {});
        m.volumeTop = r.volumeTop;
        m.meanStemTop = r.meanStemTop;
        m.area = f->machine.areal.berAreal;
        m.farLines = FarLines(*f);

        auto a = OpenAggregate({path});
        a->PrepAggrSplit();
        m.delimit = Axes(a->chartAvgr);
        return m;
    }
};

} // namespace

TEST_F(GlitchedStand, MapsCellsAndAreaAreThoseOfTheStandWithoutTheStem)
{
    const TMaps without = Maps(WithoutFirst());
    EXPECT_TRUE(without.farLines.isEmpty()) << without.farLines.join(QStringLiteral("\n")).toStdString();
    ASSERT_GT(without.cellX.size(), 0u);
    ASSERT_GT(without.area, 0);

    struct Case {
        const char* what;
        const char* lat;
        const char* lon;
    } cases[] = {
        {"170 km north", "61.53", "10.8"},
        {"600 km north", "65.4", "10.8"},
        {"another continent", "-33.9", "18.4"},
    };
    for (const Case& c : cases) {
        const TMaps moved = Maps(Moved(QStringLiteral("moved.hpr"), c.lat, c.lon));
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
    EXPECT_GT(first->stemCoord.SW99X, stand.maxX + 150000);
    EXPECT_EQ(f->machine.maxX, SaturatedInt(Round(first->stemCoord.SW99X)));
    const QString line = FarLines(*f).value(0);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Stam %1 ").arg(first->stemKey))) << line.toStdString();
    EXPECT_TRUE(line.contains(QRegularExpression(" 1[67][0-9](\\.[0-9])? km "))) << line.toStdString();
    // A second refresh finds the stem again but does not name it again.
    f->RefreshAll();
    EXPECT_EQ(FarLines(*f).size(), 1);
}
