/*
 * Works out how a stand is laid out on its maps: coordinate bounds become axes on a 10 m raster,
 * cell counts and a chart size, and the longer side decides the bubble size. The free functions do
 * the arithmetic and draw the colour scale onto an image; the TChildForm methods feed them a
 * machine's bounds and apply the results to canvases, series, labels and markSize. A largest X of
 * 0 or less counts as no coordinates, and canvases, series and markSize then stay as they were.
 */
#include "analyses/MapSetup.h"
#include "common/Colors.h"

#include "common/Numbers.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "core/TypeDefs.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <utility>

namespace stemlyx {

namespace {

// Rounds towards zero, not down: 47 gives 40, but -7 gives 0 and -13 gives -10. The margins in
// MapExtent, 10 below and 20 above, keep such bounds inside the axes.
std::int64_t down10(std::int64_t v) { return v - v % 10; }

// Parts must lie in 0..255: they are joined unmasked, so a larger one would spill into the next
// byte.
TMapColor rgb(int r, int g, int b) { return TMapColor(r) | (TMapColor(g) << 8) | (TMapColor(b) << 16); }

} // namespace

TMapExtent MapExtent(int minX, int maxX, int minY, int maxY)
{
    TMapExtent e;
    if (maxX <= 0)
        return e;
    e.valid = true;
    // X 3..47 and Y 12..95 give a left axis of -10..60 and a bottom axis of 0..110, hence 7 rows,
    // 11 columns and a chart of 800 by 509 pixels.
    e.leftMin = down10(minX) - 10;
    e.leftMax = down10(maxX) + 20;
    e.bottomMin = down10(minY) - 10;
    e.bottomMax = down10(maxY) + 20;
    // In 64 bits: the counts of an extent of int metres fit an int, their
    // intermediate sums may not.
    e.columns = SaturatedInt(((down10(maxY) + 20) - (down10(minY) - 10)) / 10);
    e.rows = SaturatedInt(((down10(maxX) + 20) - (down10(minX) - 10)) / 10);
    if (e.columns > 0 && e.rows > 0) {
        if (e.columns > e.rows)
            e.chartSize = QSize(kMapSide, SaturatedInt(Round(double(kMapSide) * e.rows / e.columns)));
        else
            e.chartSize = QSize(SaturatedInt(Round(double(kMapSide) * e.columns / e.rows)), kMapSide);
    }
    return e;
}

TMapExtent MapExtent(const TMachine& m)
{
    const TMachine::TStand s = MapBounds(m);
    return MapExtent(s.minX, s.maxX, s.minY, s.maxY);
}

// The larger side of the stand in tens of metres.
static std::int64_t standTens(const TMachine& m)
{
    const TMachine::TStand s = MapBounds(m);
    return std::max((std::int64_t(s.maxX) - s.minX) / 10, (std::int64_t(s.maxY) - s.minY) / 10);
}

double MarkSizeForExtent(int dx, int dy)
{
    // Whole tens of metres: 250 by 80 m gives e = 25 and a radius of 1.25 m. At e = 10 both
    // branches give 0.5, so the size grows without a jump.
    const int e = std::max(dx / 10, dy / 10);
    return e <= 10 ? 0.5 : e / 20.0;
}

TMapColor ColorRamp(double x, int scheme)
{
    // The lower half fades from white to the full colour, the upper half darkens it: in scheme 1,
    // x = 0.2 gives (255, 153, 153), 0.5 gives (255, 0, 0) and 0.9 gives (153, 0, 0). Each value
    // is used only in its own half, where it stays within a byte.
    const int a = SaturatedInt(Round(255 - 510 * x));
    const int b = SaturatedInt(Round(255 - 255 * (x - 0.5)));
    const bool low = x < 0.5;
    switch (scheme) {
    case 2:
        return low ? rgb(a, 255, a) : rgb(0, b, 0);
    case 3:
        return low ? rgb(a, a, 255) : rgb(0, 0, b);
    default:
        return low ? rgb(255, a, a) : rgb(b, 0, 0);
    }
}

void DrawColorLegend(QImage& picture, const QString& title, const QString& bottom, const QString& top, int scheme)
{
    if (picture.isNull())
        return;
    const int o = 115 * (scheme - 1);
    QPainter p(&picture);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const QFontMetrics fm(p.font());
    // Outline of the pixels 10..89 by o + 35..o + 129 (a stroke adds one
    // pixel), wider where a text would cross it, within the picture.
    int right = 89;
    for (const auto& [x, t] : {std::pair{30, title}, std::pair{50, top}, std::pair{50, bottom}})
        if (!t.isEmpty())
            right = std::max(right, x + fm.horizontalAdvance(t) + 3);
    // A narrow picture cuts the outline at its edge, but never to less than the basic right side
    // of 89.
    right = std::min(right, std::max(89, picture.width() - 1));
    p.drawRect(QRect(10, o + 35, right - 10, 94));
    p.setBrush(Qt::white);
    auto text = [&](int x, int y, const QString& t) {
        if (t.isEmpty())
            return;
        p.fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), Qt::white);
        p.drawText(QPoint(x, y + fm.ascent()), t);
    };
    text(30, o + 45, title);
    for (int i = 0; i <= 60; ++i) {
        p.setPen(ColorFromBgr(ColorRamp(i / 60.0, scheme)));
        // One line per step from the bottom up: share 0 at o + 125, share 1 at o + 65.
        p.drawLine(30, o + 125 - i, 45, o + 125 - i);
    }
    p.setPen(Qt::black);
    text(50, o + 63, top);
    text(50, o + 113, bottom);
}

// ---- the window's side ----------------------------------------------------------

void TChildForm::SetMapAxes(const TMachine& m, TMapCanvas* chart)
{
    const TMapExtent e = MapExtent(m);
    if (!e.valid || !chart)
        return;
    chart->setAxes(e.bottomMin, e.bottomMax, e.leftMin, e.leftMax, 10);
    chart->setBottomAxisTitle(QStringLiteral("Y (m)"));
    chart->setLeftAxisTitle(QStringLiteral("X (m)"));
}

// The canvas takes the room of its page and fits the extent into it with
// one scale for both axes; a size fixed earlier is released.
static void sizeCanvas(TMapCanvas* chart, const TMapExtent& e)
{
    if (!chart || !e.chartSize.isValid())
        return;
    chart->setMinimumSize(200, 200);
    chart->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TChildForm::FitChartToExtent(TMapCanvas* chart, int& columns, int& rows)
{
    // The counts are handed back even without a canvas, and are 0 when there are no coordinates.
    const TMapExtent e = MapExtent(machine);
    columns = e.columns;
    rows = e.rows;
    sizeCanvas(chart, e);
}

void TChildForm::FitDelimitChartToExtent() { sizeCanvas(chartAvgr, MapExtent(aggrMachine)); }

void TChildForm::MarkSizeFromStems(const TMachine& m, bool doubled)
{
    const TMachine::TStand s = MapBounds(m);
    if (s.maxX <= 0)
        return;
    markSize = MarkSizeForExtent(SaturatedInt(std::int64_t(s.maxX) - s.minX), SaturatedInt(std::int64_t(s.maxY) - s.minY));
    if (doubled)
        markSize *= 2;
}

void TChildForm::MarkSizeFromTrack(const TMachine& m)
{
    if (m.TrackMaxX <= 0)
        return;
    markSize = MarkSizeForExtent(SaturatedInt(std::int64_t(m.TrackMaxX) - m.TrackMinX),
                                 SaturatedInt(std::int64_t(m.TrackMaxY) - m.TrackMinY));
}

void TChildForm::StyleBubbleSeries(TMapBubbleSeries& series)
{
    if (MapBounds(machine).maxX <= 0)
        return;
    series.shape = TMapShape::Square;
    // Whole tens again, so this starts at a side of 110 m, the same point at which
    // MarkSizeForExtent begins to enlarge the bubbles.
    if (standTens(machine) > 10) {
        series.pen = false;
        series.shadow = true;
    }
}

void TChildForm::DrawColorLegend(QLabel* picture, const QString& title, const QString& bottom, const QString& top,
                                 int scheme)
{
    if (!picture)
        return;
    // Starts from the picture already shown, so that scales drawn earlier in other slots survive;
    // a white one is made only when the label has none.
    QImage img = picture->pixmap().toImage();
    if (img.isNull()) {
        img = QImage(std::max(100, picture->width()), std::max(250, picture->height()), QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    stemlyx::DrawColorLegend(img, title, bottom, top, scheme);
    picture->setPixmap(QPixmap::fromImage(img));
}

} // namespace stemlyx
