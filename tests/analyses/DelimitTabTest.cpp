// The delimiting tab of a real aggregate (a sample file split in two),
// border shapefiles, the map picture, and the map set-up of the refresh
// (proportional zoom, tracking tab).
#include "../core/ChildTestSupport.h"
#include "../support/ShownBox.h"

#include "analyses/MapSetup.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include "common/Colors.h"
#include "common/Numbers.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <shapefil.h>

#include <algorithm>
#include <numeric>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Drives the delimiting tab as a user would: the sample is cut into two files, opened as one
// aggregate, and its stems are selected by rubber band, key list or border before the selection is
// confirmed. The aggregate stays in aggrMachine, delimitSelection holds one flag for each
// felling-order entry, and confirming fills machine with the chosen stems. Throughout, SW99X is
// the northing and SW99Y the easting, so the charts put SW99Y on the horizontal axis. Later tests
// open the sample directly to check zooming, panning and the tracking tab.
const char* kSample = "HPR_V0300_SampleB_020125_20210211.hpr";

double SumM3sub(const std::vector<TStem>& stems)
{
    return std::accumulate(stems.begin(), stems.end(), 0.0, [](double a, const TStem& s) { return a + s.m3sub; });
}

// Sorted, so that two stem lists can be compared by content whatever order they were built in.
std::vector<std::int64_t> Keys(const std::vector<TStem>& stems)
{
    std::vector<std::int64_t> k;
    for (const TStem& s : stems)
        k.push_back(s.stemKey);
    std::sort(k.begin(), k.end());
    return k;
}

// Builds the aggregate for the tests and offers helpers that read the tab's state. OpenHalves
// relies on Part to count the stem elements before it can divide them.
class DelimitTab : public ChildFixture {
protected:
    // The sample with only the stems of [from, to) of its <Stem> elements.
    QString Part(const QString& name, int from, int to)
    {
        QFile f(DataFile(kSample));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray src = f.readAll();
        QByteArray out;
        qsizetype pos = 0;
        int k = 0;
        for (;;) {
            // The closing bracket is part of the pattern, so tags such as <StemKey> are not taken
            // for the start of a stem.
            const qsizetype a = src.indexOf("<Stem>", pos);
            if (a < 0)
                break;
            // 7 is the length of "</Stem>", which puts b just past the end of the element.
            const qsizetype b = src.indexOf("</Stem>", a) + 7;
            // Text between the stems is kept whichever stems are dropped, so each part still has
            // the header and the closing tags of the whole file.
            out += src.mid(pos, a - pos);
            if (k >= from && k < to)
                out += src.mid(a, b - a);
            pos = b;
            ++k;
        }
        out += src.mid(pos);
        // Counts dropped stems too, so every call leaves the total of the whole sample here,
        // whatever range was asked for.
        stemElements = k;
        return Write(name, out.toStdString());
    }

    // The aggregated opening over the two halves of the sample.
    std::unique_ptr<TChildForm> OpenHalves()
    {
        // An empty range writes a file without stems; the call is made for the count it leaves in
        // stemElements.
        Part(QStringLiteral("probe.hpr"), 0, 0);
        // With an odd count the second file gets the extra stem: 7 elements split into [0, 3) and
        // [3, 7).
        const int half = stemElements / 2;
        const QStringList paths{Part(QStringLiteral("first.hpr"), 0, half),
                                Part(QStringLiteral("second.hpr"), half, stemElements)};
        auto form = OpenAggregate(paths);
        // The calculation runs on the opened aggregate before PrepAggrSplit prepares the tab, the
        // same order as in the other aggregate tests.
        form->Run_SimpleXylocalc_Child();
        form->PrepAggrSplit();
        return form;
    }

    static const TMapBubbleSeries& Points(TChildForm& f) { return f.chartAvgr->bubbles(QStringLiteral("serAvgr")); }

    static bool OnlyDelimitingTab(TChildForm& f)
    {
        for (int k = 0; k < f.PageControl1->count(); ++k)
            if (f.PageControl1->isTabVisible(k) != (f.PageControl1->widget(k) == f.TabSheet42))
                return false;
        return true;
    }
    static bool EveryTabButDelimiting(TChildForm& f)
    {
        // The multi-tree control tab shows only for files with bunches.
        for (int k = 0; k < f.PageControl1->count(); ++k)
            if (f.PageControl1->widget(k) != f.TabSheet63
                && f.PageControl1->isTabVisible(k) != (f.PageControl1->widget(k) != f.TabSheet42))
                return false;
        return true;
    }

    // A left drag on the delimiting chart between two world positions.
    static void Drag(TMapCanvas* c, QPointF fromWorld, QPointF toWorld)
    {
        // Both ends are converted before the first event is sent, so nothing the chart does during
        // the drag can shift the target.
        const QPointF a = c->worldToPixel(fromWorld.x(), fromWorld.y());
        const QPointF b = c->worldToPixel(toWorld.x(), toWorld.y());
        // Qt tells the button that caused the event from the buttons held down: the press has left
        // in both, the move has only the held one, and the release has left as its cause with
        // nothing held any more.
        QMouseEvent press(QEvent::MouseButtonPress, a, c->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, {});
        // sendEvent delivers at once, so the events can live on the stack and the chart has
        // handled the whole drag when the function returns.
        QApplication::sendEvent(c, &press);
        QMouseEvent move(QEvent::MouseMove, b, c->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(c, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, b, c->mapToGlobal(b), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(c, &release);
    }

    // Felling-order entries whose base-machine (or drawn) position is known
    // (positioned) or not.
    static int Count(const TMachine& a, bool positioned, bool drawn)
    {
        int n = 0;
        for (int e : a.stemNumArr) {
            const TStem* s = StemOfEntry(a, e);
            // The comparison is made before the addition, so each matching entry adds 1.
            n += HasGridPosition(drawn ? DelimitDrawnPosition(*s) : s->stemCoord) == positioned;
        }
        return n;
    }

    int stemElements = 0;
};

// ---- the aggregate of the two halves --------------------------------------------------------

TEST_F(DelimitTab, ConfirmingEveryPointGivesTheWholeFile)
{
    // The undivided file, opened the ordinary way, is the reference for everything the confirmed
    // aggregate should contain.
    auto whole = Open(DataFile(kSample));
    ASSERT_TRUE(whole->creationError.isEmpty());
    auto form = OpenHalves();
    const TMachine& a = form->aggrMachine;
    ASSERT_GT(a.stem.size(), 10u);

    // One point per felling-order entry, felled stems included, all selected.
    EXPECT_TRUE(OnlyDelimitingTab(*form));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet42);
    ASSERT_EQ(Points(*form).count(), int(a.stemNumArr.size()));
    EXPECT_EQ(a.stemNumArr.size(), whole->machine.stemNumArr.size());
    EXPECT_EQ(form->delimitSelection.selectedCount(), int(a.stemNumArr.size()));
    for (int i = 0; i < Points(*form).count(); ++i)
        EXPECT_NE(Points(*form).colorAt(i), kDelimitSilver) << i;
    // The marks on this tab are twice the size that the extent alone would give.
    EXPECT_DOUBLE_EQ(form->markSize, 2 * MarkSizeForExtent(a.maxX - a.minX, a.maxY - a.minY));
    EXPECT_NE(form->lblColorSpecies1->text(), QStringLiteral("-"));

    form->btnBekrAvgrClick();
    EXPECT_TRUE(EveryTabButDelimiting(*form));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet36);
    const TMachine& m = form->machine;
    EXPECT_EQ(Keys(m.stem), Keys(whole->machine.stem));
    EXPECT_EQ(Keys(m.felledStem), Keys(whole->machine.felledStem));
    // A small tolerance is allowed because the same volumes may be added in another order, which
    // can change the last digits of a sum of doubles.
    EXPECT_NEAR(SumM3sub(m.stem), SumM3sub(whole->machine.stem), 1e-9);
    EXPECT_EQ(m.minX, whole->machine.minX);
    EXPECT_EQ(m.maxY, whole->machine.maxY);
    // The choice to include felled stems is open only when the confirmed selection has some.
    EXPECT_EQ(form->cbInklFalldaStamordn->isEnabled(), !m.felledStem.empty());
    const QStringList log = form->Memo6->lines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& l) {
        return l.contains(QStringLiteral("Filerna ovan har slagits samman/avgränsats till "));
    }));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const QString& l) { return l.startsWith(QStringLiteral("First and last StemNumber: ")); }));
    // The refresh ran over the selection: the maps are set up from it.
    EXPECT_EQ(form->chartAreal->bottomAxis().minimum, MapExtent(m).bottomMin);
}

TEST_F(DelimitTab, RubberBandKeepsTheStemsOutsideIt)
{
    auto form = OpenHalves();
    const TMachine& a = form->aggrMachine;
    // West of the median processed stem's easting, the whole northing range.
    std::vector<double> east;
    for (const TStem& s : a.stem)
        east.push_back(s.stemCoord.SW99Y);
    std::sort(east.begin(), east.end());
    // The extra centimetre puts the median stem itself on the western side of the edge, so that it
    // is not exactly on the limit.
    const double midEast = east[east.size() / 2] + 0.01;
    // From the north-west corner to the south-east one, with 5 m to spare on the three sides that
    // should not cut off a stem.
    const QPointF from(a.minY - 5.0, a.maxX + 5.0), to(midEast, a.minX - 5.0);

    // The drag, as the chart turns it into a world rectangle.
    QRectF band;
    // The signal is emitted while Drag sends its events, so band is filled when Drag returns.
    QObject::connect(form->chartAvgr, &TMapCanvas::rubberBandSelected, [&](const QRectF& w) { band = w; });
    const QImage before = form->chartAvgr->render();
    Drag(form->chartAvgr, from, to);
    EXPECT_NE(form->chartAvgr->render(), before);
    ASSERT_TRUE(band.isValid());
    // The mouse works in pixels, so the edge comes back only roughly where it was aimed. The
    // expected stems are therefore worked out from the band received and not from midEast.
    EXPECT_NEAR(band.right(), midEast, 0.5);

    std::vector<std::int64_t> keep;
    double keepM3 = 0;
    for (const TStem& s : a.stem) {
        const QPointF p(s.stemCoord.SW99Y, s.stemCoord.SW99X);
        // In this world rectangle y is the northing and grows upwards, so top() is the southern
        // edge and bottom() the northern one. A stem exactly on an edge counts as outside.
        const bool inside = p.x() > band.left() && p.x() < band.right() && p.y() > band.top() && p.y() < band.bottom();
        if (!inside) {
            keep.push_back(s.stemKey);
            keepM3 += s.m3sub;
        }
    }
    std::sort(keep.begin(), keep.end());
    // Both sides of the band must hold stems, or the comparisons after the confirmation would
    // prove little.
    ASSERT_FALSE(keep.empty());
    ASSERT_LT(keep.size(), a.stem.size());
    int silver = 0;
    for (int i = 0; i < Points(*form).count(); ++i)
        silver += Points(*form).colorAt(i) == kDelimitSilver;
    // Silver and unselected must agree point for point in number, felled stems included, while
    // keep holds processed stems only.
    EXPECT_EQ(silver, Points(*form).count() - form->delimitSelection.selectedCount());
    EXPECT_GT(silver, 0);

    form->btnBekrAvgrClick();
    EXPECT_TRUE(EveryTabButDelimiting(*form));
    EXPECT_EQ(Keys(form->machine.stem), keep);
    EXPECT_NEAR(SumM3sub(form->machine.stem), keepM3, 1e-9);
}

TEST_F(DelimitTab, StemKeyListsAndAnEmptySelection)
{
    auto form = OpenHalves();
    const TMachine& a = form->aggrMachine;

    // Stands for a key dialog that is cancelled: a message is shown and the earlier selection is
    // left as it was.
    frame.stemKeysConfirmed = false;
    form->bttnSelectStemClick();
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Ingen selektion!"));
    EXPECT_EQ(form->delimitSelection.selectedCount(), int(a.stemNumArr.size()));

    frame.stemKeysConfirmed = true;
    // The line that is not a number is passed over, and the two keys replace the full selection
    // instead of adding to it.
    frame.stemKeyLines = {IntToStr(a.stem[1].stemKey), QStringLiteral("x"), IntToStr(a.stem[3].stemKey)};
    form->bttnSelectStemClick();
    EXPECT_EQ(form->delimitSelection.selectedCount(), 2);

    // A list in which no key matches a stem empties the selection, which sets up the refusal when
    // confirming.
    frame.stemKeyLines = {QStringLiteral("123456789012")};
    form->bttnSelectStemClick();
    EXPECT_EQ(form->delimitSelection.selectedCount(), 0);

    // A QPointer becomes null when its object is destroyed, so it can tell afterwards whether the
    // window is gone.
    QPointer<TChildForm> watch(form.get());
    // Ownership is given up here because a unique_ptr would delete the window a second time.
    TChildForm* raw = form.release(); // the window deletes itself on closing
    raw->btnBekrAvgrClick();
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Inga stammar har valts från kartan!"));
    EXPECT_TRUE(raw->isClosed());
    // No event loop runs in the test, so the deferred deletion has to be carried out by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

// ---- border shapefiles ----------------------------------------------------------------------

// Writes a shapefile of the given type; each shape is a list of rings of
// (x, y) vertices.
QString WriteShapefile(const QString& base, int type, const std::vector<std::vector<std::vector<QPointF>>>& shapes)
{
    // The library takes the name without extension and creates the .shp and its .shx index
    // together.
    SHPHandle h = SHPCreate(QFile::encodeName(base).constData(), type);
    for (const auto& rings : shapes) {
        std::vector<double> x, y;
        std::vector<int> starts;
        for (const auto& ring : rings) {
            // Each ring is given by the index of its first vertex in the joined arrays: two boxes
            // of 5 vertices each give the starts 0 and 5.
            starts.push_back(int(x.size()));
            for (const QPointF& p : ring) {
                x.push_back(p.x());
                y.push_back(p.y());
            }
        }
        // The id -1 marks a new shape, and the null part types leave the rings as ordinary ones.
        // The object takes copies of the arrays, so they may go out of scope after each shape.
        SHPObject* o = SHPCreateObject(type, -1, int(starts.size()), starts.data(), nullptr, int(x.size()), x.data(),
                                       y.data(), nullptr, nullptr);
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
    }
    // Closing writes the final headers, so the file must not be read before this.
    SHPClose(h);
    return base + QStringLiteral(".shp");
}

std::vector<QPointF> Box(double x0, double y0, double x1, double y1)
{
    // Up, right, down and left, which is clockwise with y pointing north, as shapefiles want outer
    // rings. The first corner is repeated to close the ring, hence 5 vertices.
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

TEST_F(DelimitTab, BorderKeepsTheStemsInsideAndSilversThoseOutside)
{
    auto form = OpenHalves();
    const TMachine& a = form->aggrMachine;
    const double midEast = (a.minY + a.maxY) / 2.0;
    // Shape 1: the eastern half (x = easting, y = northing); shape 2: two rings.
    const QString shp = WriteShapefile(dir.filePath(QStringLiteral("borders")), SHPT_POLYGON,
                                       {{Box(midEast, a.minX - 20.0, a.maxY + 20.0, a.maxX + 20.0)},
                                        {Box(a.minY - 50.0, a.minX - 50.0, a.minY - 40.0, a.minX - 40.0),
                                         Box(a.maxY + 40.0, a.maxX + 40.0, a.maxY + 50.0, a.maxX + 50.0)}});
    // A rectangle first removes everything; the border selects again.
    form->chartAvgrRubberBand(QRectF(QPointF(a.minY - 100.0, a.minX - 100.0), QPointF(a.maxY + 100.0, a.maxX + 100.0)));
    // What stays selected is the entries without a base-machine position, since a rectangle cannot
    // reach them.
    EXPECT_EQ(form->delimitSelection.selectedCount(), Count(a, false, false));

    EXPECT_EQ(form->ReadBorderFile(shp), QString());
    EXPECT_EQ(form->rdgrpPolygons->items(), (QStringList{QStringLiteral("No 1"), QStringLiteral("No 2")}));
    // isVisibleTo asks whether the group would show inside its window, so the answer does not
    // depend on the window being on the screen.
    EXPECT_TRUE(form->rdgrpPolygons->isVisibleTo(form.get()));
    ASSERT_EQ(form->borderPolygon.size(), 2);
    ASSERT_EQ(form->borderPolygon[0].size(), 1);
    EXPECT_EQ(form->borderPolygon[0][0].size(), 5);
    ASSERT_EQ(form->borderPolygon[1].size(), 2); // one list per ring
    EXPECT_EQ(form->borderPolygon[1][0].size(), 5);
    EXPECT_EQ(form->borderPolygon[1][1].size(), 5);
    // Vertices are stored as whole metres with the axes swapped: x holds the northing and y the
    // easting. Vertex 1 of the box is its north-west corner, so it has the northern limit first
    // and midEast second.
    EXPECT_EQ(form->borderPolygon[0][0][1], QPoint(int(a.maxX + 20.0), int(std::lround(midEast))));
    int lines = 0;
    for (const auto& l : form->chartAvgr->allLines())
        lines += l->name.startsWith(QStringLiteral("serBorder"));
    // One line for each ring, not for each shape: 1 + 2.
    EXPECT_EQ(lines, 3);

    // Choosing an item applies the border at once; no further call is needed.
    form->rdgrpPolygons->setItemIndex(0);
    int inside = 0;
    for (int i = 0; i < Points(*form).count(); ++i) {
        const TStem* s = StemOfEntry(a, a.stemNumArr[std::size_t(i)]);
        const TStemCoord& c = DelimitDrawnPosition(*s);
        if (!HasGridPosition(c))
            continue;
        // The box reaches 20 m past the extent to the north, south and east, so the easting alone
        // decides.
        const bool in = c.SW99Y > midEast;
        inside += in;
        EXPECT_EQ(Points(*form).colorAt(i) != kDelimitSilver, in) << i;
    }
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, Points(*form).count());

    // The two-ring border holds no stem.
    form->rdgrpPolygons->setItemIndex(1);
    // Choosing another border replaces the selection of the former one, so nothing is left over
    // from the eastern half.
    EXPECT_EQ(form->delimitSelection.selectedCount(), 0);
}

namespace {

// A ring of n vertices round (cx, cy), clockwise or not.
std::vector<QPointF> Ring(double cx, double cy, double rx, double ry, int n, bool clockwise)
{
    std::vector<QPointF> r;
    for (int k = 0; k <= n; ++k) {
        // k % n gives the last vertex exactly the angle of the first, so the ring closes without a
        // rounding gap.
        const double t = (clockwise ? -1 : 1) * (k % n) * 2 * M_PI / n + M_PI / 4;
        r.push_back(QPointF(cx + rx * std::cos(t), cy + ry * std::sin(t)));
    }
    return r;
}

// An area of the plane as a GIS reads a shapefile: outer rings with their
// holes; an island in a hole is an outer ring of its own.
struct TGisPart {
    QPolygonF outer;
    std::vector<QPolygonF> holes;
};

// The reference answer, worked out from the stated outer rings and holes instead of from ring
// crossings. A point in one part's hole may still lie in another part, which is how an island is
// found.
bool GisInside(const std::vector<TGisPart>& parts, QPointF p)
{
    for (const TGisPart& part : parts) {
        if (!part.outer.containsPoint(p, Qt::OddEvenFill))
            continue;
        if (std::none_of(part.holes.begin(), part.holes.end(),
                         [&](const QPolygonF& h) { return h.containsPoint(p, Qt::OddEvenFill); }))
            return true;
    }
    return false;
}

// Within a metre of an edge a point may go either way.
bool NearAnEdge(const std::vector<std::vector<QPointF>>& rings, QPointF p)
{
    for (const auto& ring : rings)
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
            const QPointF a = ring[k], b = ring[k + 1], ab = b - a;
            // The share of the way along the edge where the nearest point lies. It is clamped so
            // that the distance is to the edge and not to its extension, and the lower bound of
            // the divisor guards against two equal vertices. For an edge from (0,0) to (10,0) and
            // a point (4,0.5) it is 40 / 100 = 0.4, at a distance of 0.5 m.
            const double t = std::clamp(QPointF::dotProduct(p - a, ab) / std::max(1e-9, QPointF::dotProduct(ab, ab)),
                                        0.0, 1.0);
            const QPointF d = p - (a + t * ab);
            if (std::hypot(d.x(), d.y()) < 1.0)
                return true;
        }
    return false;
}

} // namespace

// Borders of one to four rings (holes, islands, two outer rings; rings wound
// either way) select exactly the stems that lie inside them as a GIS reads
// the rings; the chart draws each ring closed, as it is tested.
TEST_F(DelimitTab, RingsOfABorderSelectWhatLiesInsideThem)
{
    auto form = OpenHalves();
    const TMachine& a = form->aggrMachine;
    // Rings laid out in shares of the stems (0.5: the median position), so
    // that stems fall in every hole, island and gap.
    std::vector<double> east, north;
    for (int e : a.stemNumArr) {
        const TStemCoord& c = DelimitDrawnPosition(*StemOfEntry(a, e));
        if (HasGridPosition(c)) {
            east.push_back(c.SW99Y);
            north.push_back(c.SW99X);
        }
    }
    std::sort(east.begin(), east.end());
    std::sort(north.begin(), north.end());
    // Turns a share into a coordinate by interpolating between sorted positions: with 11 values,
    // 0.25 gives k = 2.5, halfway between v[2] and v[3]. Shares outside 0 to 1 run on past the
    // ends in proportion to the span, and the added 20 m keeps that span from being zero.
    auto share = [](const std::vector<double>& v, double f) {
        const double span = v.back() - v.front() + 20;
        if (f <= 0)
            return v.front() + f * span;
        if (f >= 1)
            return v.back() + (f - 1) * span;
        const double k = f * double(v.size() - 1);
        const std::size_t i = std::size_t(k);
        return v[i] + (k - double(i)) * (v[std::min(i + 1, v.size() - 1)] - v[i]);
    };
    auto ring = [&](double fe, double fn, double re, double rn, int n, bool cw) {
        std::vector<QPointF> r = Ring(fe, fn, re, rn, n, cw);
        // The axes are mapped one at a time and in rising order, so the ring keeps its winding.
        // Rounding to whole metres makes the vertices equal to those stored by the form.
        for (QPointF& p : r)
            p = QPointF(std::round(share(east, p.x())), std::round(share(north, p.y())));
        return r;
    };
    // A small ring round the stem nearest to shares (fe, fn): a hole that
    // holds a stem.
    auto shareOf = [](const std::vector<double>& v, double x) {
        // The number of smaller values over the highest index, the rough inverse of share for a
        // position taken from the list.
        return double(std::lower_bound(v.begin(), v.end(), x) - v.begin()) / double(v.size() - 1);
    };
    auto holeAt = [&](double fe, double fn) {
        QPointF best;
        double bestDist = 1e9;
        for (int e : a.stemNumArr) {
            const TStemCoord& c = DelimitDrawnPosition(*StemOfEntry(a, e));
            const double d = std::hypot(shareOf(east, c.SW99Y) - fe, shareOf(north, c.SW99X) - fn);
            // Nearest is measured in shares, not metres. An entry without a position still gets a
            // distance, so it has to be excluded here.
            if (HasGridPosition(c) && d < bestDist) {
                bestDist = d;
                best = QPointF(double(Round(c.SW99Y)), double(Round(c.SW99X)));
            }
        }
        // The centre is the rounded stem itself, and the sides of a hexagon of radius 4 m are
        // about 3.5 m from it. The stem is therefore beyond the one-metre limit of NearAnEdge and
        // is sure to be tested.
        return Ring(best.x(), best.y(), 4, 4, 6, false);
    };
    auto poly = [](const std::vector<QPointF>& r) { return QPolygonF(QList<QPointF>(r.begin(), r.end())); };
    struct Case {
        const char* name;
        std::vector<std::vector<QPointF>> rings;
        std::vector<std::vector<int>> parts; // ring indexes: outer, then its holes
    };
    // Used by three cases, in one as a ring wound the same way as its hole, so that winding alone
    // cannot tell hole from outer ring.
    const auto outer = ring(0.5, 0.5, 0.62, 0.62, 4, true);
    const Case cases[] = {
        {"one ring", {ring(0.4, 0.5, 0.35, 0.45, 7, true)}, {{0}}},
        {"outer and hole wound alike", {outer, ring(0.45, 0.5, 0.25, 0.3, 6, true)}, {{0, 1}}},
        {"outer, hole, island", {outer, ring(0.5, 0.5, 0.35, 0.35, 8, false), ring(0.55, 0.45, 0.12, 0.15, 5, true)},
         {{0, 1}, {2}}},
        {"outer, two holes, island in one",
         {ring(0.5, 0.5, 0.62, 0.62, 4, false), ring(0.28, 0.5, 0.2, 0.35, 6, false),
          ring(0.72, 0.55, 0.18, 0.3, 5, true), ring(0.28, 0.5, 0.08, 0.15, 4, true)},
         {{0, 1, 2}, {3}}},
        {"two outer rings with a hole each",
         {ring(0.2, 0.5, 0.28, 0.62, 4, true), holeAt(0.2, 0.5), ring(0.8, 0.5, 0.28, 0.62, 4, false),
          ring(0.8, 0.5, 0.16, 0.4, 5, false)},
         {{0, 1}, {2, 3}}},
    };
    std::vector<std::vector<std::vector<QPointF>>> shapes;
    for (const Case& c : cases)
        shapes.push_back(c.rings);
    // Each case becomes one shape, so item c of the radio group belongs to cases[c].
    const QString shp = WriteShapefile(dir.filePath(QStringLiteral("rings")), SHPT_POLYGON, shapes);
    ASSERT_EQ(form->ReadBorderFile(shp), QString());
    ASSERT_EQ(form->borderPolygon.size(), int(std::size(cases)));

    // Every ring drawn closed, vertex for vertex as stored.
    std::vector<const TMapLineSeries*> lines;
    for (const auto& l : form->chartAvgr->allLines())
        if (l->name.startsWith(QStringLiteral("serBorder")))
            lines.push_back(l.get());
    std::size_t k = 0;
    for (const TBorderShape& shape : form->borderPolygon)
        for (const TBorderRing& r : shape) {
            ASSERT_LT(k, lines.size());
            // The lines are expected in the order of the stored shapes and, within a shape, of its
            // rings.
            const TMapLineSeries& l = *lines[k++];
            ASSERT_EQ(l.x.size(), std::size_t(r.size()));
            for (qsizetype v = 0; v < r.size(); ++v)
                EXPECT_EQ(QPointF(l.x[std::size_t(v)], l.y[std::size_t(v)]), QPointF(r[v].y(), r[v].x()));
            EXPECT_EQ(l.x.front(), l.x.back());
            EXPECT_EQ(l.y.front(), l.y.back());
        }
    EXPECT_EQ(k, lines.size());

    for (std::size_t c = 0; c < std::size(cases); ++c) {
        std::vector<TGisPart> gis;
        for (const auto& part : cases[c].parts) {
            TGisPart g{poly(cases[c].rings[std::size_t(part[0])]), {}};
            for (std::size_t i = 1; i < part.size(); ++i)
                g.holes.push_back(poly(cases[c].rings[std::size_t(part[i])]));
            gis.push_back(g);
        }
        // The choice is cleared first, so each case begins with no border chosen.
        form->rdgrpPolygons->setItemIndex(-1);
        form->rdgrpPolygons->setItemIndex(int(c));
        int inside = 0, outside = 0, inHoleOrBetween = 0;
        for (int i = 0; i < Points(*form).count(); ++i) {
            const TStemCoord& pos = DelimitDrawnPosition(*StemOfEntry(a, a.stemNumArr[std::size_t(i)]));
            if (!HasGridPosition(pos))
                continue;
            // Rounded to whole metres like the border vertices, so both sides of the comparison
            // use the same grid.
            const QPointF p(double(Round(pos.SW99Y)), double(Round(pos.SW99X)));
            if (NearAnEdge(cases[c].rings, p))
                continue;
            const bool in = GisInside(gis, p);
            inside += in;
            outside += !in;
            // Inside some outer ring, yet not inside the area: in a hole.
            if (!in && std::any_of(gis.begin(), gis.end(),
                                   [&](const TGisPart& g) { return g.outer.containsPoint(p, Qt::OddEvenFill); }))
                ++inHoleOrBetween;
            EXPECT_EQ(form->delimitSelection.isSelected(i), in) << cases[c].name << ": point " << i;
        }
        // These counts keep a case from passing because all the stems happened to lie on one side
        // or near an edge.
        EXPECT_GT(inside, 0) << cases[c].name;
        EXPECT_GT(outside, 0) << cases[c].name;
        if (cases[c].rings.size() > 1) {
            EXPECT_GT(inHoleOrBetween, 0) << cases[c].name;
        }
    }
    // Between the two outer rings of the last border nothing is selected.
    int between = 0;
    for (int i = 0; i < Points(*form).count(); ++i) {
        const TStemCoord& pos = DelimitDrawnPosition(*StemOfEntry(a, a.stemNumArr[std::size_t(i)]));
        const QPointF p(double(Round(pos.SW99Y)), double(Round(pos.SW99X)));
        // The outer rings are centred at 0.2 and 0.8 with half sides of 0.28 * 0.707, about 0.2,
        // so they end near 0.4 and begin again near 0.6. Shares from 0.42 to 0.58 are in the gap.
        if (HasGridPosition(pos) && pos.SW99Y > share(east, 0.42) && pos.SW99Y < share(east, 0.58) &&
            !NearAnEdge(cases[std::size(cases) - 1].rings, p)) {
            ++between;
            EXPECT_FALSE(form->delimitSelection.isSelected(i)) << i;
        }
    }
    EXPECT_GT(between, 0);
}

TEST_F(DelimitTab, BorderFilesThatCannotBeUsed)
{
    auto form = OpenHalves();
    const TMachine& a = form->aggrMachine;
    const QString points =
        WriteShapefile(dir.filePath(QStringLiteral("points")), SHPT_POINT, {{{QPointF(a.minY + 1.0, a.minX + 1.0)}}});
    EXPECT_EQ(form->ReadBorderFile(points), QStringLiteral("Programmet hanterar endast gränser som polygonlager."));

    const QString noShx = WriteShapefile(dir.filePath(QStringLiteral("noshx")), SHPT_POLYGON,
                                         {{Box(a.minY - 1.0, a.minX - 1.0, a.maxY + 1.0, a.maxX + 1.0)}});
    // SHPClose has written the index as well, so it is removed to leave the .shp alone.
    QFile::remove(dir.filePath(QStringLiteral("noshx.shx")));
    EXPECT_EQ(form->ReadBorderFile(noShx), QStringLiteral("Motsvarande .shx-fil saknas! Ingen inläsning kan ske."));
    EXPECT_TRUE(form->borderPolygon.isEmpty());
    EXPECT_TRUE(form->rdgrpPolygons->items().isEmpty());

    // A .shp cut short: its object cannot be read; nothing is drawn from it.
    const QString cut = WriteShapefile(dir.filePath(QStringLiteral("cut")), SHPT_POLYGON,
                                       {{Box(a.minY - 1.0, a.minX - 1.0, a.maxY + 1.0, a.maxX + 1.0)}});
    {
        // The inner scope closes the file before it is read again. A polygon vertex takes 16
        // bytes, so losing 40 bytes cuts off the last two and a half, while the untouched index
        // still describes the full record.
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.resize(f.size() - 40);
    }
    EXPECT_TRUE(form->ReadBorderFile(cut).startsWith(QStringLiteral("Gränsfilen är skadad")));
    EXPECT_TRUE(form->borderPolygon.isEmpty());
    EXPECT_TRUE(form->chartAvgr->allLines().empty());

    // RT 90 vertices: read, neither drawn nor stored, reported.
    const QString rt90 = WriteShapefile(dir.filePath(QStringLiteral("rt90")), SHPT_POLYGON,
                                        {{Box(1300000, 6500000, 1400000, 6600000)}});
    EXPECT_EQ(form->ReadBorderFile(rt90), QStringLiteral("Objektsgränsernas kooordinater i RT 90 matchar inte "
                                                         "objektets koordinater som är i SWEREF 99 TM."));
    // The shape and its ring keep their places in the list; only the vertices are missing.
    ASSERT_EQ(form->borderPolygon.size(), 1);
    ASSERT_EQ(form->borderPolygon[0].size(), 1);
    EXPECT_TRUE(form->borderPolygon[0][0].isEmpty());

    // Degrees: drawn and stored projected, so the border selects.
    double latMin = 90, latMax = 0, lonMin = 180, lonMax = 0;
    for (int e : a.stemNumArr) {
        const TStemCoord& c = DelimitDrawnPosition(*StemOfEntry(a, e));
        if (HasGridPosition(c)) {
            latMin = std::min(latMin, c.lat);
            latMax = std::max(latMax, c.lat);
            lonMin = std::min(lonMin, c.long_);
            lonMax = std::max(lonMax, c.long_);
        }
    }
    // A shapefile has x first, so the longitude goes before the latitude. The margin of 0.01
    // degrees keeps the outermost stems inside even though the box is no longer quite upright once
    // projected.
    const QString deg = WriteShapefile(dir.filePath(QStringLiteral("deg")), SHPT_POLYGON,
                                       {{Box(lonMin - 0.01, latMin - 0.01, lonMax + 0.01, latMax + 0.01)}});
    EXPECT_EQ(form->ReadBorderFile(deg), QString());
    ASSERT_EQ(form->borderPolygon.size(), 1);
    ASSERT_EQ(form->borderPolygon[0].size(), 1);
    EXPECT_EQ(form->borderPolygon[0][0].size(), 5);
    // Deselects what has a position, so the stems selected afterwards can only come from the
    // border.
    form->chartAvgrRubberBand(QRectF(QPointF(a.minY - 100.0, a.minX - 100.0), QPointF(a.maxY + 100.0, a.maxX + 100.0)));
    form->rdgrpPolygons->setItemIndex(0);
    // Every entry with a drawn position is back, and those without one are not selected by a
    // border.
    EXPECT_EQ(form->delimitSelection.selectedCount(), Count(a, true, true));
}

// ---- the map picture ------------------------------------------------------------------------

TEST_F(DelimitTab, MapPictureWithItsWorldFile)
{
    auto form = OpenHalves();
    const TMachine& a = form->aggrMachine;
    QImage pic(200, 200, QImage::Format_RGB32);
    pic.fill(QColor(40, 160, 40));
    const QString jpg = dir.filePath(QStringLiteral("map.jpg"));
    ASSERT_TRUE(pic.save(jpg, "JPEG"));
    // The six lines of a world file: pixel width, two rotations, pixel height, then the easting
    // and northing of the upper-left corner. Each call overwrites the file, so the picture is
    // tried with one placement at a time.
    auto world = [&](double scale, double ys, double upperEast, double upperNorth) {
        QFile f(dir.filePath(QStringLiteral("map.jgw")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The fixed format with one decimal keeps a northing in the millions from being written
        // with an exponent.
        f.write(QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n").arg(scale).arg(ys).arg(upperEast, 0, 'f', 1).arg(upperNorth, 0, 'f', 1).toUtf8());
    };
    const QString noCover = QStringLiteral("Avverkningen ligger inte på kartan. Ingen kartbild laddas.");

    // Has to come before the first call of world, while there is still no .jgw file.
    EXPECT_EQ(form->LoadDelimitMapPicture(jpg), QStringLiteral("Motsvarande .jgw-fil saknas. Ingen kartbild laddas."));
    // A scale of 0 gets its own message, not the one about the picture missing the stand.
    world(0, -1, a.minY - 50.0, a.maxX + 50.0);
    EXPECT_TRUE(form->LoadDelimitMapPicture(jpg).contains(QStringLiteral("skalan 0")));
    // The upper-left corner exactly on the westernmost stem: refused.
    world(2, -2, a.minY, a.maxX + 50.0);
    EXPECT_EQ(form->LoadDelimitMapPicture(jpg), noCover);
    world(0.1, -0.1, a.minY - 5.0, a.maxX + 5.0); // 20 m: too small
    EXPECT_EQ(form->LoadDelimitMapPicture(jpg), noCover);
    EXPECT_FALSE(form->chartAvgr->hasBackImage());

    // A positive line 4 reads as a negative one.
    world(2, 2, a.minY - 50.0, a.maxX + 50.0);
    EXPECT_EQ(form->LoadDelimitMapPicture(jpg), QString());
    ASSERT_TRUE(form->chartAvgr->hasBackImage());
    EXPECT_DOUBLE_EQ(form->yScaleMap, 2);
    EXPECT_DOUBLE_EQ(form->upperSW99X, a.maxX + 50.0);
    ASSERT_TRUE(form->MapPicture);
    // Cut to the axis range at load time.
    const TMapAxis& b = form->chartAvgr->bottomAxis();
    // The cut can only follow whole pixels, and one pixel is 2 m.
    EXPECT_NEAR(form->chartAvgr->backImageWorld().left(), b.minimum, 2.0);
    EXPECT_NEAR(form->chartAvgr->backImageWorld().right(), b.maximum, 2.0);
    const QImage shown = form->chartAvgr->render();
    const QPointF centre =
        form->chartAvgr->worldToPixel(b.minimum + 2.7, form->chartAvgr->leftAxis().minimum + 2.3);
    // JPEG is lossy, so the green value is compared with some tolerance.
    EXPECT_LT(std::abs(shown.pixelColor(centre.toPoint()).green() - 160), 20);

    // Loading, even cancelled, resets the selection.
    form->chartAvgrRubberBand(QRectF(QPointF(a.minY - 100.0, a.minX - 100.0), QPointF(a.maxY + 100.0, a.maxX + 100.0)));
    form->btnLaddaKartaAvgrClick();
    EXPECT_EQ(form->delimitSelection.selectedCount(), int(a.stemNumArr.size()));
}

// ---- map set-up of the refresh ------------------------------------------------------------

TEST_F(DelimitTab, ZoomingTwiceReturnsToTheWholeMap)
{
    auto form = Open(DataFile(kSample));
    TMapCanvas* c = form->chartVolInt;
    const TMapExtent e = MapExtent(form->machine);
    ASSERT_TRUE(e.valid);
    EXPECT_EQ(c->bottomAxis().minimum, e.bottomMin);
    EXPECT_EQ(c->leftAxis().maximum, e.leftMax);
    // The map keeps the extent's proportions in whatever room it has.
    const QRect plot = c->plotRect();
    // Plot sides are whole pixels, so the tolerance follows the shorter side: 300 pixels allow a
    // difference of about 0.007.
    EXPECT_NEAR(double(plot.width()) / plot.height(), double(e.chartSize.width()) / e.chartSize.height(),
                2.0 / std::min(plot.width(), plot.height()));
    const QSize full = c->size();

    // A zoom to a flat strip is widened to the whole map's proportions.
    c->zoomTo(QRectF(e.bottomMin + 10, e.leftMin + 10, 40, 10));
    // The tag tells the state of the map: 1 while zoomed in, 0 when the whole map is shown.
    EXPECT_EQ(c->tag, 1);
    const double ratio = (c->bottomAxis().maximum - c->bottomAxis().minimum) /
                         (c->leftAxis().maximum - c->leftAxis().minimum);
    EXPECT_NEAR(ratio, (form->xMax - form->xMin) / (form->yMax - form->yMin), 1e-9);
    // The width asked for is kept, so it is the height that has grown.
    EXPECT_DOUBLE_EQ(c->bottomAxis().maximum - c->bottomAxis().minimum, 40);

    // The second rectangle is not used as a zoom: while the map is zoomed in, the next gesture
    // returns to the full axes.
    c->zoomTo(QRectF(e.bottomMin + 20, e.leftMin + 20, 10, 10));
    EXPECT_EQ(c->tag, 0);
    EXPECT_EQ(c->bottomAxis().minimum, e.bottomMin);
    EXPECT_EQ(c->bottomAxis().maximum, e.bottomMax);
    EXPECT_EQ(c->leftAxis().minimum, e.leftMin);
    EXPECT_EQ(c->leftAxis().maximum, e.leftMax);
    EXPECT_EQ(c->size(), full);
}

TEST_F(DelimitTab, TrackingTableMapAndLimits)
{
    auto form = Open(DataFile(kSample));
    form->machine.TrackData.clear();
    form->SetupMapCharts();
    // Only the heading row is left, with the label shown and the export switched off.
    EXPECT_EQ(form->sgTracking->rowCount(), 1);
    EXPECT_FALSE(form->Label35->isHidden());
    EXPECT_FALSE(form->BtnExportTracking->isEnabled());

    for (int k = 0; k < 3; ++k) {
        TTrackData t;
        t.TrackingKey = k + 1;
        // The second point has no object key, which the table shows as an empty cell.
        t.ObjectKey = k == 1 ? -1 : 5;
        t.X = 6658800.25 + 100 * k;
        t.Y = 512340.5 + 150 * k;
        t.Latitude = 60.1;
        t.Longitude = 15.2;
        t.Altitude = 101.6;
        t.CoordinateDateStr = QStringLiteral("2021-02-11");
        form->machine.TrackData.push_back(t);
    }
    form->machine.TrackMinX = 6658800, form->machine.TrackMaxX = 6659000;
    form->machine.TrackMinY = 512340, form->machine.TrackMaxY = 512641;
    // Set without a signal, so the stems are added by the set-up call and not by the click
    // handler.
    form->chkbxAddStemsToTracking->setCheckedSilently(true);
    form->SetupMapCharts();
    EXPECT_EQ(form->sgTracking->rowCount(), 4);
    EXPECT_EQ(form->sgTracking->cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(form->sgTracking->cell(1, 2), QString());
    EXPECT_EQ(form->sgTracking->cell(2, 1), QStringLiteral("6658800.25"));
    EXPECT_EQ(form->sgTracking->cell(3, 1), QStringLiteral("512340.5"));
    EXPECT_EQ(form->sgTracking->cell(6, 1), QStringLiteral("102"));
    EXPECT_TRUE(form->Label35->isHidden());
    EXPECT_TRUE(form->BtnExportTracking->isEnabled());
    const TMapBubbleSeries& red = form->chartTrack->bubbles(QStringLiteral("serTrack"));
    ASSERT_EQ(red.count(), 3);
    EXPECT_DOUBLE_EQ(red.x[2], 512640.5);
    // The mark size comes from the stored limits: 6659000 - 6658800 = 200 and 512641 - 512340 =
    // 301.
    EXPECT_DOUBLE_EQ(red.radiusAt(0), MarkSizeForExtent(200, 301));
    EXPECT_GT(form->chartTrack->bubbles(QStringLiteral("serTrack2")).count(), 0);
    // The controls name their limits after the chart's axes, so XMax is the largest easting
    // although the track points hold the easting in Y.
    EXPECT_EQ(form->lblXMax->text(), QStringLiteral("512640"));
    EXPECT_EQ(form->SpinEdt_XMax->value(), 512600);
    EXPECT_EQ(form->SpinEdt_YMin->value(), 6658800);

    // Equal limits: the message, and the spin edits back from the labels.
    form->SpinEdt_XMin->setValue(512600);
    form->bttnUpdateChart->click();
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Max måste > min!"));
    EXPECT_EQ(form->SpinEdt_XMin->value(), 512340);

    form->SpinEdt_XMin->setValue(512000);
    form->SpinEdt_XMax->setValue(514000);
    form->bttnUpdateChart->click();
    EXPECT_EQ(form->machine.TrackMinX, 512000);
    EXPECT_FALSE(form->chartTrack->bottomAxis().automatic);
    EXPECT_EQ(form->chartTrack->bottomAxis().maximum, 514000);
    EXPECT_EQ(form->chartTrack->bubbles(QStringLiteral("serTrack")).count(), 3);
}

} // namespace

// Selected points are drawn over the silver ones, whatever their place in
// the felling order; the series itself keeps one point per entry.
TEST_F(DelimitTab, SelectedPointsAreDrawnOverSilverOnes)
{
    auto form = OpenHalves();
    TMapBubbleSeries& ser = form->chartAvgr->bubbles(QStringLiteral("serAvgr"));
    const int n = ser.count();
    ASSERT_EQ(n, form->delimitSelection.size());
    // Every second point unselected; the points are made large so that each
    // overlaps its neighbours in the felling order.
    for (int i = 0; i < n; ++i)
        form->delimitSelection.selected[size_t(i)] = i % 2 == 0;
    ser.radius = 3 * ser.radius;
    form->ShowDelimitSelection();
    ASSERT_EQ(ser.count(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ser.colorAt(i) == kDelimitSilver, i % 2 == 1);

    TMapCanvas* c = form->chartAvgr;
    const QImage img = c->render();
    const QRect plot = c->plotRect();
    int covered = 0;
    for (int i = 0; i < n; i += 2) {
        const QPointF at = c->worldToPixel(ser.x[size_t(i)], ser.y[size_t(i)]);
        // Points outside the plot have no pixel to read, and an easting of 0 or less means that
        // there is no position.
        if (!plot.contains(at.toPoint()) || ser.x[size_t(i)] <= 0)
            continue;
        // A later silver point whose disc holds this centre.
        bool under = false;
        // Silver points have the odd indexes. The factor 0.8 asks for a centre well within the
        // disc, away from its blended rim.
        for (int j = i + 1; j < n && !under; j += 2)
            under = std::hypot(ser.x[size_t(j)] - ser.x[size_t(i)], ser.y[size_t(j)] - ser.y[size_t(i)]) <
                    0.8 * ser.radiusAt(j);
        // A later selected point drawn over it decides the pixel instead.
        bool overdrawn = false;
        // The extra metre also rules out later selected discs that only just touch the centre.
        for (int j = i + 2; j < n && !overdrawn; j += 2)
            overdrawn = std::hypot(ser.x[size_t(j)] - ser.x[size_t(i)], ser.y[size_t(j)] - ser.y[size_t(i)]) <
                        ser.radiusAt(j) + 1;
        if (!under || overdrawn)
            continue;
        ++covered;
        // In plain felling order the later silver disc would have covered this centre, so the
        // point's own colour shows that the selected points were drawn last.
        EXPECT_EQ(img.pixelColor(at.toPoint()), ColorFromBgr(ser.colorAt(i))) << "point " << i;
    }
    // At least one such overlap must have been found, or no pixel was compared.
    EXPECT_GT(covered, 0);
}

// Every map keeps one metre equally long both ways after a zoom to a flat or
// a tall rectangle and after panning.
TEST_F(DelimitTab, EveryMapKeepsEqualScaleAfterZoomAndPan)
{
    auto form = Open(DataFile(kSample));
    const TMapExtent e = MapExtent(form->machine);
    ASSERT_TRUE(e.valid);
    // Pixels per metre across divided by pixels per metre upwards: 400 pixels for 200 m and 300
    // pixels for 150 m are both 2, which gives 1.
    auto ratio = [](const TMapCanvas* c) {
        const QRectF w = c->visibleWorld();
        const QRect p = c->plotRect();
        return (p.width() / w.width()) / (p.height() / w.height());
    };
    const QRectF rects[] = {QRectF(e.bottomMin + 10, e.leftMin + 10, 60, 10),
                            QRectF(e.bottomMin + 10, e.leftMin + 10, 10, 60)};
    for (TMapCanvas* c : {form->chartGrot, form->chartGrotInt, form->chartStubbe, form->chartTrsl, form->chartVolInt,
                          form->chartMedelInt, form->chartSIInt, form->chartRot, form->ChartStumpTreatm}) {
        // Names the chart in the message of a failure inside the loop.
        SCOPED_TRACE(c->objectName().toStdString());
        for (const QRectF& r : rects) {
            c->zoomTo(r);
            EXPECT_NEAR(ratio(c), 1.0, 0.02);
            // The right button pans, here by 25 pixels to the right and 15 upwards.
            const QPointF a = c->plotRect().center(), b = a + QPointF(25, -15);
            QMouseEvent press(QEvent::MouseButtonPress, a, c->mapToGlobal(a), Qt::RightButton, Qt::RightButton, {});
            QApplication::sendEvent(c, &press);
            QMouseEvent move(QEvent::MouseMove, b, c->mapToGlobal(b), Qt::NoButton, Qt::RightButton, {});
            QApplication::sendEvent(c, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, b, c->mapToGlobal(b), Qt::RightButton, Qt::NoButton, {});
            QApplication::sendEvent(c, &release);
            EXPECT_NEAR(ratio(c), 1.0, 0.02);
            c->zoomTo(r);  // the second gesture returns to the whole map
            EXPECT_EQ(c->tag, 0);
        }
    }
}

TEST_F(DelimitTab, SpreadWarningOfManySuspectKeysIsOneBoxThatFitsTheScreen)
{
    // Every stem a degree and a half of latitude from the one before.
    const int suspects = 5000;
    std::string stems;
    // The loop makes one stem more than there are suspects: key 1000 comes first and has none
    // before it, so keys 1001 to 6000 are the 5000 suspects.
    for (int k = 0; k <= suspects; ++k)
        stems += ProcessedStem(1000 + k, 1, k % 2 ? 59.5 : 58.0, 15.0);
    const QString path =
        Write(QStringLiteral("spread.hpr"), HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) + stems));
    // The expected texts are English, so the language is set before the window is opened.
    SetLanguage(false);
    auto form = OpenAggregate({path});
    form->Run_SimpleXylocalc_Child();
    // Drops the messages from opening and calculating, so the count covers PrepAggrSplit alone.
    messages.clear();
    form->PrepAggrSplit();

    QStringList boxes;
    for (const auto& e : messages.entries)
        if (e.text.contains(QStringLiteral("Probably a some positioning errors!")))
            boxes << e.text;
    ASSERT_EQ(boxes.size(), 1);
    const QString& box = boxes[0];
    // The first ten keys and the count of the others; the log has them all.
    EXPECT_TRUE(box.contains(QStringLiteral("following StemKeys: 1001, 1002, ")));
    // The ten keys 1001 to 1010 are written out and 5000 - 10 = 4990 are only counted.
    EXPECT_TRUE(box.contains(QStringLiteral(", 1010, and 4990 more: see the log"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("1011")));
    // value(0) gives an empty string if no line matches, so the checks that follow fail without
    // reading past the list.
    const QString logged = form->Memo10->lines().filter(QStringLiteral("following StemKeys: ")).value(0);
    // Samples keys from 1001 to 5991 in steps of 499; the count of commas then covers the full
    // number.
    for (int k = 1; k <= suspects; k += 499)
        EXPECT_TRUE(logged.contains(QString::number(1000 + k) + QStringLiteral(", "))) << k;
    EXPECT_EQ(logged.count(QStringLiteral(", ")), suspects);

    // As the Qt service shows it.
    const TShownBox shown = ShowThroughQt(box);
    // The frame and button positions mean something only if the box was really shown.
    ASSERT_TRUE(shown.seen);
    EXPECT_LE(shown.frame.height(), 768);
    EXPECT_LE(shown.frame.width(), 1366);
    // The button must be within the box and also on the screen, or the message could not be closed
    // by mouse.
    EXPECT_TRUE(shown.frame.contains(shown.ok)) << shown.ok.y() << " " << shown.frame.bottom();
    EXPECT_TRUE(shown.screen.contains(shown.ok));
}
