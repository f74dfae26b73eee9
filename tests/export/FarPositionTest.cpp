// A real file whose first stem has a wrong position far away (a wrong
// hemisphere, a fix hundreds or thousands of kilometres off): it opens,
// aggregates with the file as it was, and exports every kind, counting the
// stems as the file as it was does; the maps show the stand without the far
// stem.
#include "ExportTestSupport.h"
#include "core/ChildTestSupport.h"

#include "analyses/MapAnalyses.h"
#include "core/StandExtent.h"
#include "analyses/MapSetup.h"
#include "export/stanford/StanfordObject.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <shapefil.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

constexpr const char* kSample = "HPR_V0300_SampleB_020125_20210211.hpr";

struct TFar {
    const char* name;
    const char* latitude;
    const char* longitude;
};

void PrintTo(const TFar& f, std::ostream* os) { *os << f.name; }

// Every latitude and longitude of the file's first stem replaced.
QByteArray MovedFirstStem(const QByteArray& file, const char* latitude, const char* longitude)
{
    QString text = QString::fromUtf8(file);
    const qsizetype a = text.indexOf(QStringLiteral("<Stem>"));
    const qsizetype b = text.indexOf(QStringLiteral("</Stem>"), a);
    if (a < 0 || b < 0)
        return {};
    QString stem = text.mid(a, b - a);
    static const QRegularExpression lat(QStringLiteral("(<Latitude[^>]*>)[^<]*(</Latitude>)"));
    static const QRegularExpression lon(QStringLiteral("(<Longitude[^>]*>)[^<]*(</Longitude>)"));
    stem.replace(lat, QStringLiteral("\\1") + QLatin1String(latitude) + QStringLiteral("\\2"));
    stem.replace(lon, QStringLiteral("\\1") + QLatin1String(longitude) + QStringLiteral("\\2"));
    return (text.left(a) + stem + text.mid(b)).toUtf8();
}

struct TCounts {
    size_t stems = 0, felled = 0, order = 0;
    bool operator==(const TCounts&) const = default;
};

TCounts CountsOf(const TMachine& m) { return {m.stem.size(), m.felledStem.size(), m.stemNumArr.size()}; }

struct TShapeSet {
    int shapes = -1, records = -1;
    double sum = 0; // of the named field
};

TShapeSet ReadShapeSet(const QString& base, const char* field)
{
    TShapeSet r;
    if (SHPHandle shp = SHPOpen(base.toLocal8Bit().constData(), "rb")) {
        int type = 0;
        SHPGetInfo(shp, &r.shapes, &type, nullptr, nullptr);
        SHPClose(shp);
    }
    if (DBFHandle dbf = DBFOpen(base.toLocal8Bit().constData(), "rb")) {
        r.records = DBFGetRecordCount(dbf);
        const int f = field ? DBFGetFieldIndex(dbf, field) : -1;
        for (int i = 0; f >= 0 && i < r.records; ++i)
            r.sum += DBFReadDoubleAttribute(dbf, i, f);
        DBFClose(dbf);
    }
    return r;
}

// What the exports of one window wrote, as read back.
struct TExported {
    QStringList messages;
    int invStems = -1;
    bool gmlParses = false;
    QString gmlStems;
    int trackingLines = -1;
    int textLines = -1, diamLines = -1;
    TShapeSet point, polygon, grot;
};

class FarPosition : public ChildFixture, public ::testing::WithParamInterface<TFar> {
protected:
    void SetUp() override
    {
        ChildFixture::SetUp();
        SetExportClock(&FixedClock);
        ParseDiameterVector = true; // for the diameter-vector file
        original = dir.filePath(QStringLiteral("Asis_") + QLatin1String(kSample));
        ASSERT_TRUE(QFile::copy(DataFile(kSample), original));
        moved = dir.filePath(QStringLiteral("Moved_") + QLatin1String(kSample));
        const QByteArray bytes = MovedFirstStem(ReadAll(original), GetParam().latitude, GetParam().longitude);
        ASSERT_FALSE(bytes.isEmpty());
        QFile f(moved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void TearDown() override
    {
        SetExportClock({});
        ChildFixture::TearDown();
        QDir::setCurrent(QDir::tempPath());
    }

    // Every export kind of the window, each set read back.
    TExported ExportAll(TChildForm& form)
    {
        TExported out;
        messages.clear();
        const QString base = form.LblEdInvName->text();
        const QString folder = dir.filePath(base) + QLatin1Char('/');
        const QString gmlBase = form.lblEdGmlName->text();
        const QString shapes = form.lblEdShpName->text();
        const QString shapeFolder = dir.filePath(shapes) + QLatin1Char('/');
        form.BtnExporteraInv->click();
        form.btnExporteraGml->click();
        form.rbTextfil->setChecked(true);
        form.BtnExportTrackingClick();
        form.cbDiamVector->setChecked(true);
        form.btnExportera->click();
        form.rbShape->setChecked(true);
        form.rbSWEREF99->setChecked(true);
        form.cbInklStamvolKv->setChecked(true);
        form.cbInklGrotskotning->setChecked(true);
        form.btnExportera->click();
        out.messages = messages.texts();

        tStanfordFile inv;
        inv.readFromFile(folder + base + QStringLiteral(".inv"));
        if (tStanfordVar* v = inv.getVar(222, 3))
            out.invStems = v->FilteredDataStr().toInt();
        pugi::xml_document gml;
        out.gmlParses = bool(gml.load_file((dir.filePath(gmlBase) + QLatin1Char('/') + gmlBase + QStringLiteral(".xml")).toLocal8Bit().constData()));
        if (out.gmlParses)
            out.gmlStems = QString::fromUtf8(
                gml.select_node("//*[local-name()='Obs_028a']/*[local-name()='result']").node().text().get());
        out.trackingLines = int(ReadAll(shapeFolder + shapes + QStringLiteral("_Tracking.txt")).count("\r\n"));
        out.point = ReadShapeSet(dir.filePath(shapes + QLatin1Char('/') + shapes + QStringLiteral("_point")), nullptr);
        out.polygon =
            ReadShapeSet(dir.filePath(shapes + QLatin1Char('/') + shapes + QStringLiteral("_polygon")), "STAMVOL");
        out.grot = ReadShapeSet(dir.filePath(shapes + QLatin1Char('/') + shapes + QStringLiteral("_grot")), "GROT");
        for (const QString& f : QDir(shapeFolder).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            const int lines = int(ReadAll(shapeFolder + f).count("\r\n"));
            if (f.endsWith(QLatin1String("_DiaVector_Stemlyx.txt")))
                out.diamLines = lines;
            else if (f.endsWith(QLatin1String("_Stemlyx.txt")))
                out.textLines = lines;
        }
        return out;
    }

    std::unique_ptr<TChildForm> Confirmed(const QStringList& files)
    {
        auto form = OpenAggregate(files);
        if (!form)
            return form;
        form->Run_SimpleXylocalc_Child();
        form->PrepAggrSplit();
        if (form->delimitSelection.selectedCount() > 0)
            form->btnBekrAvgrClick();
        return form;
    }

    QString original, moved;
};

TEST_P(FarPosition, OpensAggregatesAndExportsWithTheCountsOfTheFileAsItWas)
{
    const TFar far = GetParam();
    auto asIs = Open(original);
    ASSERT_TRUE(asIs->creationError.isEmpty());
    const TCounts counts = CountsOf(asIs->machine);
    ASSERT_GT(counts.stems, 0u);
    const TExported expected = ExportAll(*asIs);
    ASSERT_TRUE(expected.messages.isEmpty()) << expected.messages.join(u'|').toUtf8().toStdString();
    const QStringList asIsLog = asIs->Memo6->lines();
    const double asIsArea = asIs->machine.areal.berAreal;
    asIs.reset();

    QElapsedTimer timer;
    timer.start();
    auto form = Open(moved);
    ASSERT_TRUE(form->creationError.isEmpty()) << far.name;
    EXPECT_EQ(CountsOf(form->machine), counts) << far.name;
    // The moved stem, by the key of the file's first stem.
    const QString file = QString::fromUtf8(ReadAll(moved));
    static const QRegularExpression key(QStringLiteral("<StemKey>(\\d+)</StemKey>"));
    const std::int64_t firstKey = key.match(file, file.indexOf(QStringLiteral("<Stem>"))).captured(1).toLongLong();
    const TStem* found = nullptr;
    for (const auto* list : {&form->machine.stem, &form->machine.felledStem})
        for (const TStem& s : *list)
            if (s.stemKey == firstKey)
                found = &s;
    ASSERT_TRUE(found) << far.name;
    const TStem& first = *found;
    const bool firstProcessed = !first.felled;

    // The far stem has no point on the harvest-order map, as a stem without
    // grid coordinates has none; the maps are drawn over the stand without
    // it, and the log names it once.
    const TMapBubbleSeries* order = form->chartAreal->findBubbles(QStringLiteral("serAreal"));
    ASSERT_TRUE(order);
    EXPECT_FALSE(HasMapPosition(first)) << far.name;
    EXPECT_EQ(size_t(order->count()), counts.order - 1) << far.name;
    const TMapExtent e = MapExtent(form->machine);
    EXPECT_FALSE(e.bottomMin <= first.stemCoord.SW99Y && first.stemCoord.SW99Y <= e.bottomMax &&
                 e.leftMin <= first.stemCoord.SW99X && first.stemCoord.SW99X <= e.leftMax)
        << far.name;
    EXPECT_LE(form->areaPicture.width(), kMaxAreaPictureSide);
    EXPECT_LE(form->areaPicture.height(), kMaxAreaPictureSide);
    EXPECT_EQ(form->Memo6->lines().filter(QStringLiteral("Stam %1 (nr ").arg(firstKey)).size(), 1) << far.name;

    // The area estimate: the far stem adds nothing, nor the land between.
    EXPECT_GT(asIsArea, 0);
    EXPECT_NEAR(form->machine.areal.berAreal, asIsArea, 0.1 + 0.1 * asIsArea) << far.name;

    // Every export counts the stems as before.
    const TExported got = ExportAll(*form);
    EXPECT_TRUE(got.messages.isEmpty()) << far.name << got.messages.join(u'|').toStdString();
    EXPECT_EQ(got.invStems, expected.invStems) << far.name;
    EXPECT_TRUE(got.gmlParses) << far.name;
    EXPECT_EQ(got.gmlStems, expected.gmlStems) << far.name;
    EXPECT_EQ(got.trackingLines, expected.trackingLines) << far.name;
    EXPECT_EQ(got.textLines, expected.textLines) << far.name;
    EXPECT_EQ(got.diamLines, expected.diamLines) << far.name;
    EXPECT_EQ(got.point.shapes, got.point.records);
    EXPECT_EQ(got.polygon.shapes, got.polygon.records);
    EXPECT_EQ(got.grot.shapes, got.grot.records);
    // A stem without a usable grid position is left out of the point set, as
    // every such stem is; one with a position is there.
    EXPECT_EQ(got.point.records,
              expected.point.records - (firstProcessed && !HasGridPosition(first.stemCoord) ? 1 : 0))
        << far.name;
    // The squares hold the same volume but the far stem's: the squares
    // cover the stand.
    const double firstVolume = firstProcessed ? first.m3sub : 0.0;
    EXPECT_NEAR(got.polygon.sum, expected.polygon.sum - firstVolume, 0.01) << far.name;
    EXPECT_GE(got.polygon.records, 1);
    form.reset();

    // Aggregated with the file as it was, in either order: the stems of
    // the file are read once.
    for (const QStringList& files : {QStringList{moved, original}, QStringList{original, moved}}) {
        auto aggregate = Confirmed(files);
        ASSERT_TRUE(aggregate) << far.name;
        EXPECT_EQ(CountsOf(aggregate->machine), counts) << far.name;
    }
    EXPECT_LT(timer.elapsed(), 60000) << far.name; // the bench measures the bound itself
    EXPECT_FALSE(asIsLog.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FourPositions, FarPosition,
                         ::testing::Values(TFar{"South80East46", "-79.99", "46.5"}, TFar{"North30East15", "30", "15"},
                                           TFar{"North50East15", "50", "15"}, TFar{"North63East25", "63.8", "25"}),
                         [](const ::testing::TestParamInfo<TFar>& i) { return std::string(i.param.name); });

// Latitudes and longitudes that are no place on the earth: the stem counts
// as one without coordinates.
INSTANTIATE_TEST_SUITE_P(ImpossiblePositions, FarPosition,
                         ::testing::Values(TFar{"Lat91LonMinus200", "91", "-200"}, TFar{"LatMinus91", "-91", "10.8"},
                                           TFar{"Lat95", "95", "10.8"}, TFar{"Lon400", "60", "400"}),
                         [](const ::testing::TestParamInfo<TFar>& i) { return std::string(i.param.name); });

// The GML object of a file whose first stem was moved 33 km north: its
// polygon is that of the file without the stem, in both grids.
class GlitchedGml : public ChildFixture {
protected:
    void TearDown() override
    {
        SetExportClock({});
        ChildFixture::TearDown();
        QDir::setCurrent(QDir::tempPath());
    }
    // The file in a folder of its own.
    QString Place(const QString& folder, const QByteArray& bytes)
    {
        QDir(dir.path()).mkpath(folder);
        const QString path = dir.filePath(folder + QLatin1Char('/') + QLatin1String(kSample));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    std::vector<std::string> Polygon(const QString& path, bool rt90)
    {
        auto form = Open(path);
        EXPECT_TRUE(form->creationError.isEmpty());
        form->rbGmlRT90->setChecked(rt90);
        form->rbGmlSWEREF99->setChecked(!rt90);
        form->btnExporteraGml->click();
        const QString base = form->lblEdGmlName->text();
        pugi::xml_document gml;
        const QString file = QFileInfo(path).path() + QLatin1Char('/') + base + QLatin1Char('/') + base +
                             QStringLiteral(".xml");
        EXPECT_TRUE(gml.load_file(file.toLocal8Bit().constData())) << file.toStdString();
        std::vector<std::string> pos;
        for (const pugi::xpath_node& n : gml.select_nodes("//*[local-name()='Polygon']//*[local-name()='pos']"))
            pos.push_back(n.node().text().get());
        return pos;
    }
};

TEST_F(GlitchedGml, TheObjectIsTheStandWithoutTheMovedStem)
{
    SetExportClock(&FixedClock);
    const QByteArray sample = ReadAll(DataFile(kSample));
    QString text = QString::fromUtf8(sample);
    const qsizetype a = text.indexOf(QStringLiteral("<Stem>")), b = text.indexOf(QStringLiteral("</Stem>"), a) + 7;
    const QString without = Place(QStringLiteral("without"), text.remove(a, b - a).toUtf8());
    const QString moved = Place(QStringLiteral("moved"), MovedFirstStem(sample, "60.29936", "10.79785"));
    for (const bool rt90 : {false, true}) {
        const std::vector<std::string> expected = Polygon(without, rt90);
        ASSERT_EQ(expected.size(), 5u);
        EXPECT_EQ(Polygon(moved, rt90), expected) << rt90;
    }
    // The moved stem keeps its recorded position, which the point and text
    // exports write.
    auto form = Open(moved);
    const TStem* first = StemOfEntry(form->machine, form->machine.stemNumArr.at(0));
    ASSERT_TRUE(first);
    EXPECT_GT(first->stemCoord.SW99X, MapBounds(form->machine).maxX + 30000);
}

} // namespace
