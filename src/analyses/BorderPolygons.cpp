// Border polygons from shapefiles and the map picture behind the delimiting
// map.
#include "analyses/MapAnalyses.h"
#include "analyses/Delimiting.h"

#include "common/Numbers.h"
#include "core/CoordTransform.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextStream>

#include <shapefil.h>

#include <cmath>
#include <memory>

namespace stemlyx {

namespace {

// Larger pictures are refused instead of decoded (4 bytes a pixel).

struct TShpCloser {
    // The deleters let unique_ptr release the file handle and the object on every way out of
    // ReadBorderFile, including the early returns in the middle of the loop.
    void operator()(SHPInfo* h) const
    {
        if (h)
            SHPClose(h);
    }
};
struct TShpObjectDeleter {
    void operator()(SHPObject* o) const
    {
        if (o)
            SHPDestroyObject(o);
    }
};

} // namespace

// Returns an empty string when there is nothing to report, otherwise a text for the caller to
// show. The RT 90 text is returned after the borders have been stored and drawn, the others
// before. Object i of the file, item i of rdgrpPolygons and borderPolygon[i] belong together.
QString TChildForm::ReadBorderFile(const QString& path)
{
    rdgrpPolygons->setItems({});
    rdgrpPolygons->setVisible(true);
    rdgrpPolygons->setEnabled(true);

    const QString noShx = QStringLiteral("Motsvarande .shx-fil saknas! Ingen inläsning kan ske.");
    if (!QFileInfo::exists(path))
        return noShx;
    // SHPOpen opens the .shp together with its .shx index, so a missing index shows up here as a
    // null handle.
    std::unique_ptr<SHPInfo, TShpCloser> h(SHPOpen(QFile::encodeName(path).constData(), "rb"));
    if (!h)
        return noShx;
    int count = 0, type = 0;
    double lo[4] = {}, hi[4] = {};
    SHPGetInfo(h.get(), &count, &type, lo, hi);
    if (type != SHPT_POLYGON)
        return QStringLiteral("Programmet hanterar endast gränser som polygonlager.");

    // Everything is read and checked first; a damaged file draws nothing.
    auto damaged = [&](int i) {
        return QStringLiteral("Gränsfilen är skadad (objekt %1 kan inte läsas). Ingen inläsning kan ske.").arg(i + 1);
    };
    QVector<TBorderShape> polygons;
    bool rt90 = false;
    polygons.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<SHPObject, TShpObjectDeleter> obj(SHPReadObject(h.get(), i));
        if (!obj)
            return damaged(i);
        const int nv = obj->nVertices;
        const int np = obj->nParts;
        // The pointers are checked against the counts before they are indexed: only an object
        // without parts may lack panPartStart, and only one without vertices may lack coordinates.
        if (nv < 0 || np < 0 || (np > 0 && !obj->panPartStart) || (nv > 0 && (!obj->padfX || !obj->padfY)))
            return damaged(i);
        TBorderShape rings;
        const int partCount = std::max(1, np);
        for (int p = 0; p < partCount; ++p) {
            const int first = (p == 0 || np == 0) ? 0 : obj->panPartStart[p];
            // A part ends just before the next one starts, the last part at the last vertex. With
            // 10 vertices and part starts 0 and 5 the rings take vertices 0 to 4 and 5 to 9. An
            // object without parts becomes one ring of all its vertices.
            const int last = (p + 1 < np) ? obj->panPartStart[p + 1] - 1 : nv - 1;
            // A last equal to first - 1 passes as an empty ring; anything lower would give reserve
            // a negative size.
            if (first < 0 || first > nv || last >= nv || last < first - 1)
                return damaged(i);
            TBorderRing ring;
            ring.reserve(last - first + 1);
            for (int v = first; v <= last; ++v) {
                const double X = obj->padfX[v], Y = obj->padfY[v];
                // Has to come before the range tests: NaN fails both comparisons below and would
                // land in the RT 90 branch.
                if (!std::isfinite(X) || !std::isfinite(Y))
                    return damaged(i);
                if (X < 100) {
                    // Degrees: X longitude, Y latitude, stored projected.
                    double north = 0, east = 0;
                    GeodeticToGrid(Y, X, north, east, CoordSyst);
                    ring.push_back(QPoint(SaturatedInt(Round(north)), SaturatedInt(Round(east))));
                } else if (X < 1000000) {
                    // Grid metres, with easting in X and northing in Y, are stored the other way
                    // round: X 560123.4 and Y 6612345.6 become QPoint(6612346, 560123). Code that
                    // reads borderPolygon depends on northing being in x.
                    ring.push_back(QPoint(SaturatedInt(Round(Y)), SaturatedInt(Round(X))));
                } else {
                    rt90 = true;
                }
            }
            rings.push_back(std::move(ring));
        }
        polygons.push_back(std::move(rings));
    }

    // Assigned after the last check that can fail, so a damaged file leaves the polygons read
    // earlier untouched.
    borderPolygon = std::move(polygons);
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("No ") + QString::number(i + 1);
    rdgrpPolygons->setItems(items);
    // Each ring drawn as the test reads it: closed on its first vertex.
    for (const TBorderShape& shape : borderPolygon)
        for (const TBorderRing& ring : shape) {
            TMapLineSeries& line = chartAvgr->lines(QStringLiteral("serBorder%1").arg(++borderSeriesCount));
            line.color = kDelimitYellow;
            line.width = 8;
            line.x.reserve(std::size_t(ring.size()) + 1);
            line.y.reserve(std::size_t(ring.size()) + 1);
            for (const QPoint& p : ring) {
                line.x.push_back(p.y());
                line.y.push_back(p.x());
            }
            // The closing point is added only when the file has not repeated the first vertex
            // itself. Rings of one or two points enclose nothing and are left open.
            if (ring.size() > 2 && ring.front() != ring.back()) {
                line.x.push_back(ring.front().y());
                line.y.push_back(ring.front().x());
            }
        }
    chartAvgr->changed();
    if (rt90)
        return QStringLiteral("Objektsgränsernas kooordinater i RT 90 matchar inte objektets koordinater som är i "
                              "SWEREF 99 TM.");
    return QString();
}

void TChildForm::BtnLaddaGranserAvgrClick()
{
    OpenDialog2.title = SelLang(QStringLiteral("Välj shapefil som innehåller objektsgränser"),
                                QStringLiteral("Choose shape file containing object boundaries"));
    OpenDialog2.filter = SelLang(QStringLiteral("shapefiler (*.shp)|*.shp"), QStringLiteral("shape files (*.shp)|*.shp"));
    QStringList files;
    if (!Messages().openFileDialog(OpenDialog2, files) || files.isEmpty())
        return;
    const QString message = ReadBorderFile(files.first());
    if (!message.isEmpty())
        Messages().showMessage(message);
}

void TChildForm::rdgrpPolygonsClick()
{
    const int k = rdgrpPolygons->itemIndex();
    if (k < 0 || k >= borderPolygon.size())
        return;
    SelectPolygon(delimitSelection, aggrMachine, spGrIndexDict, cbInklMissingCoord->isChecked(), borderPolygon[k]);
    ShowDelimitSelection();
}

QString TChildForm::LoadDelimitMapPicture(const QString& path)
{
    const TMachine::TStand stand = MapBounds(aggrMachine);
    TMapPictureFile file = LoadMapPictureFile(path, stand.minX, stand.maxX, stand.minY, stand.maxY);
    if (!file.error.isEmpty())
        return file.error;
    const QImage& picture = file.picture;
    const double xs = file.world.xScale, ys = file.world.yScale;
    const double upperY = file.world.upperY, upperX = file.world.upperX;
    xScaleMap = xs;
    yScaleMap = ys;
    upperSW99Y = upperY;
    upperSW99X = upperX;

    // Cut to the axis range once; the cut keeps its own world rectangle.
    const TMapAxis& b = chartAvgr->bottomAxis();
    const TMapAxis& l = chartAvgr->leftAxis();
    // World coordinates to pixels, rows counted downwards from upperX. With upperY 500000, xs 2
    // and a bottom axis from 500100 to 500300, the columns run from 50 to 149. The - 1 is there
    // because a QRect built from two points includes its second corner.
    const QRect wanted(QPoint(SaturatedInt(Round((b.minimum - upperY) / xs)), SaturatedInt(Round((upperX - l.maximum) / ys))),
                       QPoint(SaturatedInt(Round((b.maximum - upperY) / xs) - 1), SaturatedInt(Round((upperX - l.minimum) / ys) - 1)));
    const QRect cut = wanted.intersected(picture.rect());
    if (cut.isEmpty())
        return QStringLiteral("Avverkningen ligger inte på kartan. Ingen kartbild laddas.");
    MapPicture = std::make_shared<QImage>(picture.copy(cut));
    // The rectangle starts at the lower left corner in world units, hence bottom() + 1, the lower
    // edge of the last pixel row. Columns 50 to 149 from the example above give left 500100 and
    // width 200. It is computed from the cut, not from the wanted range, because the picture may
    // cover only part of the axes.
    const QRectF world(upperY + cut.left() * xs, upperX - (cut.bottom() + 1) * ys, cut.width() * xs,
                       cut.height() * ys);
    chartAvgr->setBackImage(MapPicture, world);
    chartAvgr->changed();
    return QString();
}

void TChildForm::btnLaddaKartaAvgrClick()
{
    OpenDialog1.title = SelLang(QStringLiteral("Välj kartbild"), QStringLiteral("Select background map"));
    OpenDialog1.filter = QStringLiteral("JPEG (*.jpg)|*.jpg");
    QStringList files;
    if (Messages().openFileDialog(OpenDialog1, files) && !files.isEmpty()) {
        const QString message = LoadDelimitMapPicture(files.first());
        if (!message.isEmpty())
            Messages().showMessage(message);
    }
    QCoreApplication::processEvents();
    // Reached after a cancelled dialog or a refused picture too, so this button puts the stem
    // selection back to its starting state in each case.
    btnAterstallValClick();
}

} // namespace stemlyx
