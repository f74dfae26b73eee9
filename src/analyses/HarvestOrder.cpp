// Harvest-order map: the stems in felling order, the slider's route, the
// machine and crane arrows, the position categories and the map picture.
#include "analyses/MapAnalyses.h"
#include "common/Numbers.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace stemlyx {

namespace {

// Entries from FelledStemOffset up index felledStem after the offset is taken off, so
// FelledStemOffset + 3 is felledStem[3]; lower ones index stem directly. HarvestRoute gets its
// entries by parsing label text, so a negative or too large one gives null.
const TStem* entryStem(const TMachine& m, std::int64_t entry)
{
    if (entry >= FelledStemOffset) {
        const std::int64_t i = entry - FelledStemOffset;
        return i < std::int64_t(m.felledStem.size()) ? &m.felledStem[size_t(i)] : nullptr;
    }
    return entry >= 0 && entry < std::int64_t(m.stem.size()) ? &m.stem[size_t(entry)] : nullptr;
}

double rad(double deg) { return deg * std::numbers::pi / 180.0; }

} // namespace

// Builds the points in felling order, with easting (SW99Y) as x and northing (SW99X) as y.
// Category 1 places a stem at the crane tip, 2 at each of its logs, and other values at the stem
// position. Entries without a position are left out, so a point's index can differ from its index
// in stemNumArr; r.entries holds the entry of each point.
THarvestOrderSeries HarvestOrderSeries(const TMachine& m, int coordCategory)
{
    THarvestOrderSeries r;
    r.serAreal.name = QStringLiteral("serAreal");
    r.serAreal.shape = TMapShape::Circle;
    r.serAreal2.name = QStringLiteral("serAreal2");
    r.serAreal2.marksVisible = true;
    r.serBioFuel.name = QStringLiteral("serBioFuel");
    r.serBioFuel.marksVisible = true;
    r.serAreal.reserve(m.stemNumArr.size());
    // The label is the entry, not the stem number: HarvestRoute parses it to find the stem again
    // and to tell felled stems from processed ones.
    auto order = [&](const TStemCoord& c, int entry, TMapColor color) {
        AddPoint(r.serAreal, c.SW99Y, c.SW99X, 1, color, IntToStr(entry));
        r.entries.push_back(entry);
    };
    for (int entry : m.stemNumArr) {
        const TStem* stem = StemOfEntry(m, entry);
        if (!stem || !HasMapPosition(*stem))
            continue;
        const TStem& s = *stem;
        // Felled stems use their stem position whatever the category, and get neither a fuel mark
        // nor a stem code.
        if (IsFelledEntry(entry)) {
            order(s.stemCoord, entry, kFelledOlive);
            continue;
        }
        // The fuel mark stays at the stem position even when the point itself is drawn at the
        // crane tip or the logs.
        if (s.bioAdapt != 0)
            AddPoint(r.serBioFuel, s.stemCoord.SW99Y, s.stemCoord.SW99X, 2, 0x0000FF, QStringLiteral("Bio"));
        // One point per log, all with the stem's entry, so a stem with three placed logs takes
        // three steps of the slider. Stem codes are not marked in this category.
        if (coordCategory == 2) {
            for (const TLog& l : s.log)
                if (HasGridPosition(l.logCoord))
                    order(l.logCoord, entry, kProcessedYellow);
            continue;
        }
        const TStemCoord& c = coordCategory == 1 ? s.stemCoordCraneTip : s.stemCoord;
        // A stem that passed the check above can still lack the position of the chosen category.
        if (!HasGridPosition(c))
            continue;
        if (!s.stemcode.isEmpty())
            AddPoint(r.serAreal2, c.SW99Y, c.SW99X, 2, 0xFF0000, s.stemcode);
        order(c, entry, kProcessedYellow);
    }
    return r;
}

// Only positions are filled in; colour and radius hold for the series as a whole, so there are no
// lists per point.
TMapBubbleSeries TrackingSeries(const TMachine& m)
{
    TMapBubbleSeries s;
    s.name = QStringLiteral("serArealTracking");
    s.color = 0x00FF00;
    s.radius = 1;
    s.reserve(m.TrackData.size());
    for (const TTrackData& t : m.TrackData) {
        if (!HasTrackPosition(t))
            continue;
        s.x.push_back(t.Y);
        s.y.push_back(t.X);
    }
    return s;
}

// Picks the first step of the series 1, 2, 5, 10, ... that gives each tick at least
// kMinTickPixels: if 13 units are needed, the step is 20. The search also stops at a step that
// reaches the maximum, so a maximum of 0 gives 1. A width of 0 counts as one pixel.
int SliderTickInterval(int maximum, int pixels)
{
    const double wanted = double(std::max(0, maximum)) * kMinTickPixels / std::max(1, pixels);
    // 1, 2, 5, 10, 20, 50, ...
    for (std::int64_t step = 1;; step *= 10)
        for (int k : {1, 2, 5})
            if (step * k >= wanted || step * k >= std::max(1, maximum))
                return SaturatedInt(step * k);
}

// The bearing runs clockwise from north, with x to the east and y to the north. Each quadrant
// works out length times sin and cos of the bearing from an angle within 0 to 90: 90 with length
// 14 gives (14, 0), and 200 gives (-14 sin 20, -14 cos 20), to the south-west.
QPointF BearingToOffset(double bearing, double length)
{
    // A bearing outside 0..360, negative ones too, is taken modulo 360.
    double b = std::fmod(bearing, 360.0);
    // fmod keeps the sign, so -30 stays -30 and becomes 330 here.
    if (b < 0)
        b += 360.0;
    if (b > 270)
        return {-length * std::cos(rad(b - 270)), length * std::sin(rad(b - 270))};
    if (b > 180)
        return {-length * std::sin(rad(b - 180)), -length * std::cos(rad(b - 180))};
    if (b > 90)
        return {length * std::cos(rad(b - 90)), -length * std::sin(rad(b - 90))};
    return {length * std::sin(rad(b)), length * std::cos(rad(b))};
}

// Both arrows start at the stem position: one 14 long in the machine's direction, one 7 long for
// the crane. The crane angle counts from the machine's direction, so direction 350 and angle 30
// make 380, which BearingToOffset takes as 20.
std::vector<TMapArrow> CraneArrows(const TStem& s)
{
    const double e = s.stemCoord.SW99Y, n = s.stemCoord.SW99X;
    const QPointF machine = BearingToOffset(s.stemCoord.machineDirection, 14);
    const QPointF crane = BearingToOffset(double(s.stemCoord.machineDirection) + s.stemCoord.craneAngle, 7);
    return {TMapArrow{e, n, e + machine.x(), n + machine.y(), kCraneBlue},
            TMapArrow{e, n, e + crane.x(), n + crane.y(), kCraneFuchsia}};
}

// Works out the look of the map at slider position p, an index into the points of serAreal. Points
// up to p get radius 2 and later ones 1; p itself is red and the others take the colour of their
// kind. The series is not changed here; TrackBar3Change puts the result on the chart.
TRouteResult HarvestRoute(const TMachine& m, const TMapBubbleSeries& serAreal, int p)
{
    TRouteResult r;
    const int n = serAreal.count();
    r.radii.resize(size_t(n));
    r.colors.resize(size_t(n));
    for (int v = 0; v < n; ++v) {
        r.radii[size_t(v)] = v <= p ? 2 : 1;
        const QString label = v < int(serAreal.labels.size()) ? serAreal.labels[size_t(v)] : QString();
        // A label that is missing or not a number counts as entry 0, hence as processed.
        const bool felled = TryStrToInt64(label).value_or(0) >= FelledStemOffset;
        r.colors[size_t(v)] = v == p ? kRouteRed : (felled ? kFelledOlive : kProcessedYellow);
    }
    // Outside the points there is no current stem, so only radii and colours are returned.
    if (p < 0 || p >= n)
        return r;
    const QString label = p < int(serAreal.labels.size()) ? serAreal.labels[size_t(p)] : QString();
    const std::int64_t e = TryStrToInt64(label).value_or(0);
    const TStem* s = entryStem(m, e);
    // The route shows just the last step, from the previous point to this one. The first point has
    // no previous one, so it gets neither this arrow nor a stem number.
    if (p > 0)
        r.arrows.push_back({serAreal.x[size_t(p - 1)], serAreal.y[size_t(p - 1)], serAreal.x[size_t(p)],
                            serAreal.y[size_t(p)], kRouteRed});
    if (s) {
        if (p > 0) {
            r.hasStemLabel = true;
            r.stemLabelAt = QPointF(serAreal.x[size_t(p)], serAreal.y[size_t(p)]);
            r.stemLabel = IntToStr(s->stemNumber);
        }
        // The arrows start at the stem position, which is not the drawn point when the category is
        // crane tip or logs. Without a positive crane angle both are left out, the machine's too.
        if (s->stemCoord.craneAngle > 0)
            for (const TMapArrow& a : CraneArrows(*s))
                r.arrows.push_back(a);
        r.repeatedCoord = e > 0 && e < FelledStemOffset && s->stemCoordRepeated;
    }
    return r;
}

// Replaces what follows the last dot, so karta.jpg gives karta.jgw; a name without a dot gets the
// ending added.
QString WorldFileName(const QString& picture)
{
    const int dot = picture.lastIndexOf(u'.');
    return (dot >= 0 ? picture.left(dot + 1) : picture + u'.') + QStringLiteral("jgw");
}

// A world file holds six numbers, one to a line: x scale, two rotation terms, y scale, then
// easting and northing of the upper left. Blank lines are skipped and lines after the sixth number
// are not read. w is written only when all six are there, so a failure leaves it as it was.
bool ReadWorldFile(const QString& path, TWorldFile& w)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    std::vector<double> v;
    while (!f.atEnd() && v.size() < 6) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        const auto d = TryStrToFloat(line);
        if (!d)
            return false;
        v.push_back(*d);
    }
    if (v.size() < 6)
        return false;
    w.xScale = v[0];
    // The y scale is normally negative, since picture rows run southwards. The size is kept here,
    // and users of it subtract the height from the northing.
    w.yScale = std::abs(v[3]);
    w.upperY = v[4];
    w.upperX = v[5];
    return true;
}

// minY and maxY are eastings, minX and maxX northings. From easting 500000, 2000 pixels at 0.5 m
// reach 501000; from northing 6600000, 1000 pixels at 0.5 m reach down to 6599500. The felling
// must lie strictly inside, so one that touches an edge is refused.
bool PictureCovers(const TWorldFile& w, int width, int height, int minX, int maxX, int minY, int maxY)
{
    return w.upperY < minY && w.upperY + width * w.xScale > maxY && minX > w.upperX - height * w.yScale &&
           w.upperX > maxX;
}

// The checks run from cheap to costly, and the picture is decoded only after all have passed. On
// failure error holds the message to show, so callers must test it before using the picture.
TMapPictureFile LoadMapPictureFile(const QString& path, int minX, int maxX, int minY, int maxY)
{
    // Pictures above this many pixels are refused before decoding.
    constexpr qint64 kMaxMapPixels = 64LL * 1024 * 1024;
    TMapPictureFile r;
    const QString worldFile = WorldFileName(path);
    if (!QFileInfo::exists(worldFile)) {
        r.error = QString::fromUtf8("Motsvarande .jgw-fil saknas. Ingen kartbild laddas.");
        return r;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        r.error = QString::fromUtf8("Kartbilden kan inte läsas. Ingen kartbild laddas.");
        return r;
    }
    // Multiplied in 64 bits, so that a huge size cannot overflow int and slip under the limit.
    // 9000 × 9000 is 81 million pixels and is refused, the limit being about 67 million.
    if (qint64(size.width()) * size.height() > kMaxMapPixels) {
        r.error = QString::fromUtf8("Kartbilden är för stor (%1 × %2 bildpunkter). Ingen kartbild laddas.")
                      .arg(size.width())
                      .arg(size.height());
        return r;
    }
    if (!ReadWorldFile(worldFile, r.world) || !std::isfinite(r.world.xScale) || !std::isfinite(r.world.yScale)
        || !std::isfinite(r.world.upperX) || !std::isfinite(r.world.upperY)) {
        r.error = QString::fromUtf8("Världsfilen %1 har inte sex tal. Ingen kartbild laddas.").arg(worldFile);
        return r;
    }
    // Needs the finite check above, because NaN would pass this comparison. yScale is already an
    // absolute value, so for it only 0 is caught; a negative xScale is refused too.
    if (r.world.xScale <= 0 || r.world.yScale <= 0) {
        r.error = QString::fromUtf8("Världsfilen %1 har skalan 0. Ingen kartbild laddas.").arg(worldFile);
        return r;
    }
    if (!PictureCovers(r.world, size.width(), size.height(), minX, maxX, minY, maxY)) {
        r.error = QString::fromUtf8("Avverkningen ligger inte på kartan. Ingen kartbild laddas.");
        return r;
    }
    r.picture = reader.read();
    // Decoding can fail even though the size was readable.
    if (r.picture.isNull())
        r.error = QString::fromUtf8("Kartbilden kan inte läsas. Ingen kartbild laddas.");
    return r;
}

// ---- the tab ----------------------------------------------------------------------------

void TChildForm::FillHarvestOrderSeries()
{
    if (!chartAreal)
        return;
    TMapBubbleSeries& areal = chartAreal->bubbles(QStringLiteral("serAreal"));
    // The stem points are built only when the series is empty. Whoever wants them rebuilt, as
    // after a change of category, must clear it first; the tracking below is renewed on every
    // call.
    const bool anew = areal.count() == 0;
    if (anew) {
        const int category = cmbbxCoordCategory ? std::max(0, cmbbxCoordCategory->itemIndex()) : 0;
        THarvestOrderSeries r = HarvestOrderSeries(machine, category);
        // Moves field by field instead of assigning the whole series, so that visible keeps what
        // HarvestOrderVisibility has set.
        auto put = [this](TMapBubbleSeries& from) {
            TMapBubbleSeries& to = chartAreal->bubbles(from.name);
            to.x = std::move(from.x);
            to.y = std::move(from.y);
            to.radii = std::move(from.radii);
            to.colors = std::move(from.colors);
            to.labels = std::move(from.labels);
            to.radius = from.radius;
            to.color = from.color;
            to.marksVisible = from.marksVisible;
        };
        put(r.serAreal);
        put(r.serAreal2);
        put(r.serBioFuel);
        areal.shape = TMapShape::Circle;
    }
    TMapBubbleSeries tracking = TrackingSeries(machine);
    TMapBubbleSeries& t = chartAreal->bubbles(QStringLiteral("serArealTracking"));
    t.clear();
    t.x = std::move(tracking.x);
    t.y = std::move(tracking.y);
    t.color = tracking.color;
    t.radius = tracking.radius;
    if (anew && TrackBar3) {
        // Blocked so that the slider sends no change signals while its range is being set. The
        // route is therefore not drawn from here, and the caller runs TrackBar3Change itself.
        const QSignalBlocker block(TrackBar3);
        // The slider's value is a point index, so it ends at count - 1, or at 0 when there are no
        // points.
        TrackBar3->setMaximum(std::max(0, areal.count() - 1));
        TrackBar3->setValue(0);
        TrackBar3->setTickInterval(SliderTickInterval(TrackBar3->maximum(), TrackBar3->width()));
    }
    chartAreal->changed();
}

void TChildForm::TrackBar3Change()
{
    if (!chartAreal || !TrackBar3)
        return;
    TMapBubbleSeries& areal = chartAreal->bubbles(QStringLiteral("serAreal"));
    const TRouteResult r = HarvestRoute(machine, areal, TrackBar3->value());
    areal.radii = r.radii;
    areal.colors = r.colors;
    TMapArrowSeries& rutt = chartAreal->arrows(QStringLiteral("serRutt"));
    rutt.clear();
    rutt.arrows = r.arrows;
    TMapBubbleSeries& label = chartAreal->bubbles(QStringLiteral("serRuttLabel"));
    // Cleared on each move, so the old number also goes when the new position has none, as at the
    // first point.
    label.clear();
    label.marksVisible = true;
    // Drawn as the current point itself, so that the number stands beside it.
    label.radius = 2;
    if (r.hasStemLabel)
        AddPoint(label, r.stemLabelAt.x(), r.stemLabelAt.y(), 2, kRouteRed, r.stemLabel);
    if (lblRepeatedCoord)
        lblRepeatedCoord->setVisible(r.repeatedCoord);
    chartAreal->changed();
}

void TChildForm::cmbbxCoordCategoryChange()
{
    // The second stem speaks for the whole file: if it has no crane tip position, the choice goes
    // back to category 0, whichever category was picked.
    if (machine.stem.size() >= 2 && HasGridPosition(machine.stem[1].stemCoordCraneTip)) {
        // FillHarvestOrderSeries rebuilds only an empty series, so the points of the previous
        // category must go first.
        for (const char* n : {"serAreal", "serAreal2", "serBioFuel"})
            chartAreal->bubbles(QString::fromLatin1(n)).clear();
        DrawArealImage();
        // The route is worked out from the points, so while the page still waits for its fill, the
        // slider update is queued behind the fill.
        if (FillIsWaiting(TabSheet51))
            FillWhenShown(TabSheet51, [this] {
                FillHarvestOrderSeries();
                TrackBar3Change();
            });
        else
            TrackBar3Change();
        return;
    }
    cmbbxCoordCategory->setItemIndex(0);
    Messages().showMessage(QStringLiteral("No \"Crane tip when felling\" coordinates exists in this file!"));
}

// Only switches visibility; the points stay, so nothing has to be computed again.
void TChildForm::HarvestOrderVisibility()
{
    if (!chartAreal)
        return;
    chartAreal->bubbles(QStringLiteral("serArealTracking")).visible = chkbxShowTracking->isChecked();
    chartAreal->bubbles(QStringLiteral("serAreal2")).visible = CheckBox1->isChecked();
    chartAreal->bubbles(QStringLiteral("serBioFuel")).visible = CheckBox2->isChecked();
    chartAreal->changed();
}

void TChildForm::btnLaddaKartaClick()
{
    QStringList files;
    OpenDialog1.title = SelLang(QString::fromUtf8("Välj kartbild"), QStringLiteral("Select background map"));
    OpenDialog1.filter = QStringLiteral("JPEG (*.jpg)|*.jpg");
    if (!Messages().openFileDialog(OpenDialog1, files) || files.isEmpty())
        return;
    const TMachine::TStand stand = MapBounds(machine);
    TMapPictureFile file = LoadMapPictureFile(files.first(), stand.minX, stand.maxX, stand.minY, stand.maxY);
    // Returns before any field is changed, so a refused picture leaves the map shown before in
    // place.
    if (!file.error.isEmpty()) {
        Messages().showMessage(file.error);
        return;
    }
    const TWorldFile& w = file.world;
    auto picture = std::make_shared<QImage>(std::move(file.picture));
    xScaleMap = w.xScale;
    yScaleMap = w.yScale;
    upperSW99Y = w.upperY;
    upperSW99X = w.upperX;
    MapPicture = picture;
    chartAreal->zoomEnabled = true;
    chartAreal->panEnabled = true;
    chartAreal->setCursor(Qt::CrossCursor);
    if (lblZoomTips)
        lblZoomTips->show();
    // The corners make the automatic axes span the whole picture.
    TMapBubbleSeries& corner = chartAreal->bubbles(QStringLiteral("serCorner"));
    corner.clear();
    corner.color = 0x808080;
    corner.radius = 0;
    // Upper left and lower right corner, with radius 0. The northing falls by the picture's
    // height, as its rows run southwards.
    AddPoint(corner, upperSW99Y, upperSW99X, 0, 0x808080);
    AddPoint(corner, upperSW99Y + picture->width() * xScaleMap, upperSW99X - picture->height() * yScaleMap, 0, 0x808080);
    chartAreal->bottomAxis().automatic = true;
    chartAreal->leftAxis().automatic = true;
    chartArealBeforeDrawSeries();
    DrawFellingMapBackground();
}

void TChildForm::chartArealBeforeDrawSeries()
{
    if (!chartAreal)
        return;
    // With an empty visible range there is nothing to scale to, and the arrow sizes stay as they
    // are.
    const QRectF w = chartAreal->visibleWorld();
    const double e = w.width(), n = w.height();
    if (e <= 0 || n <= 0)
        return;
    // The canvas takes its page and fits the extent itself; route arrows:
    // pen 1 m, head 5 m by 3 m, converted at the scale drawn.
    chartAreal->setMinimumSize(200, 200);
    chartAreal->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    TMapArrowSeries& rutt = chartAreal->arrows(QStringLiteral("serRutt"));
    rutt.widthMeters = 1;
    rutt.headLengthMeters = 5;
    rutt.headWidthMeters = 3;
    chartAreal->changed();
}

void TChildForm::DrawFellingMapBackground()
{
    if (!chartAreal || !MapPicture || MapPicture->isNull() || xScaleMap == 0 || yScaleMap == 0)
        return;
    // The canvas cuts the picture to the visible range itself.
    const double w = MapPicture->width() * xScaleMap, h = MapPicture->height() * yScaleMap;
    // The rectangle starts at the lowest northing: with upperSW99X 6600000 and h 500 it spans
    // 6599500 to 6600000.
    chartAreal->setBackImage(MapPicture, QRectF(upperSW99Y, upperSW99X - h, w, h));
    chartAreal->changed();
}

} // namespace stemlyx
