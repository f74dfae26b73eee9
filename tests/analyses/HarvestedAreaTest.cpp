// Harvested-area picture, island treatment and pixel count.
#include "analyses/MapFixture.h"
#include "common/Numbers.h"
#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>

#include <gtest/gtest.h>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

TMachine Grid10x10()
{
    TMachine m;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            m.stem.push_back(PlacedStem(1, kE0 + 10 * i, kN0 + 10 * j));
    Finish(m);
    return m;
}

// Two stems `apart` metres along the easting, from 10 m east of the grid's
// origin, so that they lie in neighbouring strip cells; a third stem far to
// the north fixes the origin.
TMachine Pair(double apart)
{
    TMachine m;
    m.stem = {PlacedStem(1, kE0 + 10, kN0), PlacedStem(1, kE0 + 10 + apart, kN0), PlacedStem(1, kE0, kN0 + 100)};
    Finish(m);
    return m;
}

struct Drawn {
    TAreaGeometry g;
    QImage picture;
};

Drawn Draw(const TMachine& m, TAreaOptions o = {})
{
    Drawn d{GeometryFor(m), {}};
    d.picture = NewAreaPicture(d.g);
    DrawAreaStrips(d.picture, m, d.g, o);
    DrawAreaDiscs(d.picture, m, d.g, o);
    return d;
}

QRgb At(const Drawn& d, double e, double n)
{
    const QPointF p = d.g.toPixel(e, n);
    return d.picture.pixel(int(p.x()), int(p.y())) | 0xFF000000u;
}

} // namespace

TEST(HarvestedAreaTest, HundredStemsOnATenMetreGridGiveAboutOneHectare)
{
    const Drawn d = Draw(Grid10x10());
    EXPECT_EQ(d.picture.format(), QImage::Format_RGB32);
    const TAreaResult r = AreaFromCounts(CountAreaPixels(d.picture), d.picture.size(), d.g, false, true);
    EXPECT_NEAR(r.harvestedM2, 9978.5, 9978.5 * 0.02);
    EXPECT_DOUBLE_EQ(r.harvested, 1.0);
    EXPECT_DOUBLE_EQ(r.estimate, 1.0);
    EXPECT_TRUE(r.berAreal.startsWith(QStringLiteral("Avverkad: 1 ha\r\nBehandlad: obearb.\r\n")));
    EXPECT_TRUE(r.berAreal.endsWith(QStringLiteral("Totalt: 1 ha")));
    EXPECT_EQ(r.keyFigure, QString::fromUtf8("För nyckeltal: 1 ha"));
}

TEST(HarvestedAreaTest, SingleStemIsZeroHectares)
{
    TMachine m;
    m.stem = {PlacedStem(1, kE0, kN0)};
    Finish(m);
    const Drawn d = Draw(m);
    const TAreaResult r = AreaFromCounts(CountAreaPixels(d.picture), d.picture.size(), d.g, false, false);
    EXPECT_NEAR(r.harvestedM2, 78.5, 78.5 * 0.1);
    EXPECT_EQ(HectareText(r.harvested), QStringLiteral("0"));
    EXPECT_TRUE(r.berAreal.startsWith(QStringLiteral("Harvested: 0 ha\r\nTreated: unproces.")));
    EXPECT_EQ(At(d, kE0, kN0), kAreaLime); // the 1 m square, outlined black
    EXPECT_EQ(At(d, kE0 + 0.5, kN0), 0xFF000000u);
}

TEST(HarvestedAreaTest, StripsJoinNeighboursWithinTheDistance)
{
    struct Case {
        double apart;
        QRgb midpoint;
    } cases[] = {{20, kAreaMoneyGreen}, {30, kAreaWhite}};
    for (const Case& c : cases) {
        const Drawn d = Draw(Pair(c.apart));
        EXPECT_EQ(At(d, kE0 + 10 + c.apart / 2, kN0), c.midpoint) << c.apart;
        EXPECT_EQ(At(d, kE0 + 13, kN0), kAreaGreen) << c.apart;
    }
    // Two positions in one grid cell are joined whatever their distance.
    TAreaOptions o;
    o.distance = 30;
    TMachine m;
    m.stem = {PlacedStem(1, kE0, kN0), PlacedStem(1, kE0 + 29, kN0 + 20)}; // 35 m apart, both in cell (0, 0)
    Finish(m);
    const Drawn d = Draw(m, o);
    EXPECT_EQ(At(d, kE0 + 14.5, kN0 + 10), kAreaMoneyGreen);
    // A marking distance below 1 m draws no strips.
    o.distance = 0;
    EXPECT_EQ(At(Draw(Pair(20), o), kE0 + 20, kN0), kAreaWhite);
}

TEST(HarvestedAreaTest, FelledStemsCountOnlyWhenIncluded)
{
    TMachine m;
    m.stem = {PlacedStem(1, kE0, kN0)};
    m.felledStem = {PlacedStem(1, kE0 + 50, kN0)};
    Finish(m);
    TAreaOptions o;
    EXPECT_EQ(At(Draw(m, o), kE0 + 52, kN0), kAreaGreen);
    o.inclFelled = false;
    EXPECT_EQ(At(Draw(m, o), kE0 + 52, kN0), kAreaWhite);
}

namespace {

// A ring of harvest with a white island inside: a picture drawn by hand.
QImage Ring()
{
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(kAreaWhite);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            if (x < 20 || x >= 40 || y < 20 || y >= 40)
                img.setPixel(x, y, kAreaGreen);
    return img;
}

} // namespace

TEST(HarvestedAreaTest, FloodFillStaysInItsRegion)
{
    QImage img = Ring();
    FloodFill(img, QPoint(30, 30), kAreaSkyBlue);
    EXPECT_EQ(CountAreaPixels(img).treated, 400);
    EXPECT_EQ(img.pixel(0, 0) | 0xFF000000u, kAreaWhite);
    // A C-shaped region is filled whole from one seed.
    QImage c(9, 7, QImage::Format_RGB32);
    c.fill(kAreaWhite);
    for (int y = 1; y < 6; ++y)
        c.setPixel(4, y, kAreaGreen);
    FloodFill(c, QPoint(0, 3), kAreaMaroon);
    EXPECT_EQ(CountAreaPixels(c).impediment, 9 * 7 - 5);
}

TEST(HarvestedAreaTest, EnclosedIslandsAndTheClickCycle)
{
    QImage img = Ring();
    MarkEnclosedAreas(img);
    EXPECT_EQ(img.pixel(30, 30) | 0xFF000000u, kAreaSkyBlue);
    EXPECT_EQ(img.pixel(2, 2) | 0xFF000000u, kAreaWhite);

    img = Ring();
    const QRgb cycle[] = {kAreaSkyBlue, kAreaMaroon, kAreaYellow, kAreaWhite, kAreaSkyBlue};
    for (QRgb expected : cycle) {
        EXPECT_TRUE(AreaClick(img, QPoint(30, 30)));
        EXPECT_EQ(img.pixel(25, 35) | 0xFF000000u, expected);
    }
    // A click on the outside changes nothing; one on the harvest neither.
    const QImage before = img;
    EXPECT_TRUE(AreaClick(img, QPoint(2, 2)));
    EXPECT_EQ(img, before);
    EXPECT_FALSE(AreaClick(img, QPoint(12, 12)));

    img = Ring();
    AreaClick(img, QPoint(30, 30));
    AreaClick(img, QPoint(30, 30));
    const TAreaCounts n = CountAreaPixels(img);
    EXPECT_EQ(n.harvested, 1600 - 400);
    EXPECT_EQ(n.impediment, 400);
    TAreaGeometry g{0, 60, 0, 60, 1, 1};
    const TAreaResult r = AreaFromCounts(n, img.size(), g, true, true);
    EXPECT_TRUE(r.berAreal.contains(QStringLiteral("Impediment: 0 ha")));
    EXPECT_TRUE(r.prognosis.endsWith(QString::fromUtf8("Areal för nyckeltal: 0.1 ha")));
}

TEST(HarvestedAreaTest, HectaresRoundHalfToEvenOnOneDecimal)
{
    EXPECT_DOUBLE_EQ(AreaHectares(0), 0);
    EXPECT_DOUBLE_EQ(AreaHectares(499), 0);
    EXPECT_DOUBLE_EQ(AreaHectares(1500), 0.2); // 1.5 tenths rounds to 2
    EXPECT_DOUBLE_EQ(AreaHectares(2500), 0.2); // 2.5 tenths rounds to 2
    EXPECT_DOUBLE_EQ(AreaHectares(25000), 2.5);
    EXPECT_EQ(HectareText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(HectareText(12), QStringLiteral("12"));
    const TAreaResult none = AreaFromCounts({}, QSize(0, 0), {}, false, true);
    EXPECT_DOUBLE_EQ(none.total, 0);
}

namespace {

class AreaTab : public ChildFixture {
protected:
    std::unique_ptr<TChildForm> Window()
    {
        auto f = std::make_unique<TChildForm>();
        f->machine = Grid10x10();
        f->spGrIndexDict = {{1, 0}};
        f->machine.spGrDef.resize(1);
        // The creation's defaults, which the forest-data refresh reads.
        f->edStubbdiam2->setText(QStringLiteral("250"));
        f->edStamfel->setText(QStringLiteral("150"));
        SetUpMaps(*f);
        f->RefreshMaps();
        f->DrawArealMellan();
        f->DrawArealImage();
        f->CalcArealFromImage();
        return f;
    }
    std::vector<QString> steps;
};

void Enter(TLabeledEdit* e, TChildForm& f, void (TChildForm::*handler)(QChar&))
{
    QChar key = u'\r';
    (f.*handler)(key);
    EXPECT_TRUE(key.isNull()) << e->objectName().toStdString();
}

} // namespace

TEST_F(AreaTab, RefreshCountsAndTheKeyFigureArea)
{
    auto f = Window();
    EXPECT_DOUBLE_EQ(f->machine.areal.berAreal, 1.0);
    EXPECT_DOUBLE_EQ(f->machine.areal.areal, 1.0);
    EXPECT_TRUE(f->lblBerAreal->text().startsWith(QStringLiteral("Avverkad: 1 ha")));
    EXPECT_FALSE(f->imAreal->pixmap().isNull());
    EXPECT_EQ(f->areaPicture.size(), GeometryFor(f->machine).pictureSize());

    // An own value, typed with a decimal comma.
    f->stepObserver = [this](const QString& s) { steps.push_back(s); };
    f->cbAnvBerAreal->setChecked(false);
    EXPECT_TRUE(f->lblEdErsBerAreal->isEnabled());
    EXPECT_EQ(f->lblEdErsBerAreal->text(), QStringLiteral("1"));
    f->lblEdErsBerAreal->setText(QStringLiteral("2,5"));
    Enter(f->lblEdErsBerAreal, *f, &TChildForm::lblEdErsBerArealKeyPress);
    EXPECT_EQ(f->lblEdErsBerAreal->text(), QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(f->machine.areal.areal, 2.5);
    EXPECT_EQ(f->lblPrognosAreal->text(), QString::fromUtf8("Areal för nyckeltal: 2.5 ha"));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), QStringLiteral("RefreshAfterAreaChange")), 1);
    // A recount while the own value is in use leaves the area in use alone.
    f->btnBerArealClick();
    EXPECT_DOUBLE_EQ(f->machine.areal.areal, 2.5);
    EXPECT_EQ(f->lblPrognosAreal->text(), QString::fromUtf8("Areal för nyckeltal: 2.5 ha"));
    // Not a positive number: the edit shows the area in use again.
    f->lblEdErsBerAreal->setText(QStringLiteral("x"));
    Enter(f->lblEdErsBerAreal, *f, &TChildForm::lblEdErsBerArealKeyPress);
    EXPECT_EQ(f->lblEdErsBerAreal->text(), QStringLiteral("2.5"));
    // Back to the estimate.
    f->cbAnvBerAreal->setChecked(true);
    EXPECT_DOUBLE_EQ(f->machine.areal.areal, 1.0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), QStringLiteral("RefreshAfterAreaChange")), 2);
}

// Each colour square of the legend stands beside its own line of the area
// text (harvested, treated, impediment, nature conservation), in the window
// as drawn.
TEST_F(AreaTab, EachLegendSquareStandsBesideItsLine)
{
    auto f = Window();
    f->resize(1600, 1000);
    f->show();
    f->PageControl1->setActivePageIndex(f->PageControl1->indexOf(f->TabSheet36));
    QApplication::processEvents();
    QWidget* box = f->GroupBox11;
    const QImage shot = box->grab().toImage();
    const QRect legend(f->PaintBox1->mapTo(box, QPoint(0, 0)), f->PaintBox1->size());
    const QRect text(f->lblBerAreal->mapTo(box, QPoint(0, 0)), f->lblBerAreal->size());
    ASSERT_LE(legend.right(), text.left());
    // The rows of each text line: runs of rows with dark pixels.
    std::vector<std::pair<int, int>> lines;
    for (int y = text.top(); y <= text.bottom() && y < shot.height(); ++y) {
        bool dark = false;
        for (int x = text.left(); x <= text.right() && x < shot.width() && !dark; ++x)
            dark = qGray(shot.pixel(x, y)) < 40;
        if (dark && (lines.empty() || lines.back().second < y - 1))
            lines.push_back({y, y});
        else if (dark)
            lines.back().second = y;
    }
    std::string runs;
    for (const auto& [a, b] : lines)
        runs += " " + std::to_string(a) + ".." + std::to_string(b);
    ASSERT_EQ(lines.size(), 5u) << f->lblBerAreal->text().toStdString() << runs;
    const QRgb colours[4] = {kAreaMoneyGreen, kAreaSkyBlue, kAreaMaroon, kAreaYellow};
    for (int i = 0; i < 4; ++i) {
        int top = -1, bottom = -1;
        for (int y = legend.top(); y <= legend.bottom(); ++y)
            for (int x = legend.left(); x <= legend.right(); ++x)
                if ((shot.pixel(x, y) | 0xFF000000u) == colours[i]) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << "square " << i;
        const int middle = (top + bottom) / 2;
        EXPECT_GE(middle, lines[size_t(i)].first - 2) << "square " << i;
        EXPECT_LE(middle, lines[size_t(i)].second + 2) << "square " << i;
    }
}

TEST_F(AreaTab, TreatmentRadiusAndDistanceHandlers)
{
    auto f = Window();
    // Punch an island into the harvest and treat it.
    const TAreaGeometry g = GeometryFor(f->machine);
    const QPointF c = g.toPixel(kE0 + 45, kN0 + 45);
    for (int y = int(c.y()) - 10; y <= int(c.y()) + 10; ++y)
        for (int x = int(c.x()) - 10; x <= int(c.x()) + 10; ++x)
            f->areaPicture.setPixel(x, y, kAreaWhite);
    f->cbImpediment->setChecked(true);
    EXPECT_EQ(f->areaPicture.pixel(c.toPoint()) | 0xFF000000u, kAreaSkyBlue);
    f->imArealMouseUp(c.toPoint());
    EXPECT_EQ(f->areaPicture.pixel(c.toPoint()) | 0xFF000000u, kAreaMaroon);
    f->CalcArealFromImage();
    EXPECT_TRUE(f->lblBerAreal->text().contains(QStringLiteral("Impediment: 0 ha")));
    EXPECT_FALSE(f->lblBerAreal->text().contains(QStringLiteral("obearb.")));

    // The radius unchecks the treatment and drops the island colours.
    f->TrackBar1->setValue(3);
    EXPECT_EQ(f->trackBar1Pos, 3);
    EXPECT_EQ(f->TrackBar2->value(), 6);
    EXPECT_FALSE(f->cbImpediment->isChecked());
    EXPECT_EQ(CountAreaPixels(f->areaPicture).impediment, 0);

    // The distance edit: below twice the radius, above 30.
    f->lblEdAvst->setText(QStringLiteral("4"));
    Enter(f->lblEdAvst, *f, &TChildForm::lblEdAvstKeyPress);
    EXPECT_EQ(f->lblEdAvst->text(), QStringLiteral("6"));
    f->lblEdAvst->setText(QStringLiteral("45"));
    Enter(f->lblEdAvst, *f, &TChildForm::lblEdAvstKeyPress);
    EXPECT_EQ(f->lblEdAvst->text(), QStringLiteral("30"));
    f->lblEdAvst->setText(QString());
    Enter(f->lblEdAvst, *f, &TChildForm::lblEdAvstKeyPress);
    EXPECT_EQ(f->lblEdAvst->text(), QStringLiteral("6"));
}

TEST(HarvestedAreaTest, DiscsAndSquaresAreThePixelsThePainterDrawsForEach)
{
    // Positions a fraction of a metre apart, repeated out of order and at
    // the edges of the picture, for several radii: the squares overlap, and
    // a repeated position comes again after one that covers part of it.
    TMachine m;
    for (int i = 0; i < 40; ++i)
        m.stem.push_back(PlacedStem(1, kE0 + 7.37 * i, kN0 + 3.11 * ((i * 7) % 13)));
    for (int i = 0; i < 6; ++i) {
        m.stem.push_back(PlacedStem(1, kE0 + 100.4, kN0 + 20.3));
        m.stem.push_back(PlacedStem(1, kE0 + 100.9, kN0 + 20.6));
    }
    m.stem.push_back(PlacedStem(1, kE0 + 100.4, kN0 + 20.3));
    m.stem.push_back(PlacedStem(1, kE0 - 3, kN0 + 2)); // beyond the west edge
    Finish(m);
    const TAreaGeometry g = GeometryFor(m);
    auto rect = [&g](const TStem& s, double r) {
        const QPointF a = g.toPixel(s.stemCoord.SW99Y - r, s.stemCoord.SW99X + r);
        const QPointF b = g.toPixel(s.stemCoord.SW99Y + r, s.stemCoord.SW99X - r);
        const int x0 = int(Round(a.x())), y0 = int(Round(a.y()));
        return QRect(x0, y0, std::max(0, int(Round(b.x())) - x0), std::max(0, int(Round(b.y())) - y0));
    };
    for (int radius : {1, 2, 5, 9, 14}) {
        TAreaOptions o;
        o.radius = radius;
        QImage drawn = NewAreaPicture(g);
        DrawAreaDiscs(drawn, m, g, o);

        QImage painted = NewAreaPicture(g);
        QPainter p(&painted);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor::fromRgb(kAreaGreen), 1));
        p.setBrush(QColor::fromRgb(kAreaGreen));
        for (const TStem& s : m.stem)
            p.drawEllipse(rect(s, radius));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor::fromRgb(kAreaLime));
        for (const TStem& s : m.stem)
            p.drawRect(rect(s, 0.5));
        p.end();
        EXPECT_EQ(drawn, painted) << radius;
        EXPECT_GT(CountAreaPixels(drawn).harvested, 0) << radius;
    }
}

TEST(HarvestedAreaTest, PictureDrawnAtOnceIsTheStripsThenTheDiscs)
{
    // Strips, discs and squares overlapping each other, felled stems, one
    // position beyond the west edge; several radii, distances and position
    // categories.
    TMachine m;
    for (int i = 0; i < 60; ++i)
        m.stem.push_back(PlacedStem(1, kE0 + 4.37 * i, kN0 + 6.11 * ((i * 7) % 13)));
    m.stem.push_back(PlacedStem(1, kE0 - 3, kN0 + 2));
    m.felledStem.push_back(PlacedStem(1, kE0 + 30.5, kN0 + 90.5));
    m.felledStem.back().felled = true;
    Finish(m);
    struct TCase {
        int radius, width, distance;
        bool felled;
        int category;
    };
    const TCase cases[] = {{5, 10, 24, true, 0}, {2, 4, 6, false, 0}, {9, 18, 30, true, 2}, {14, 28, 100, true, 1}};
    for (const TCase& c : cases) {
        TAreaOptions o;
        o.radius = c.radius;
        o.width = c.width;
        o.distance = c.distance;
        o.inclFelled = c.felled;
        o.coordCategory = c.category;
        const Drawn one = Draw(m, o);
        EXPECT_EQ(DrawAreaPicture(m, one.g, o), one.picture) << c.radius << " " << c.distance;
    }
}


// A machine standing still while its position drifts: positions 1 m apart,
// hundreds to a strip cell, where most strips lie on ground others cover.
// The strips not drawn would have set no pixel: the picture is that of the
// painter drawing every strip, at several widths and with the positions
// reaching beyond the picture's edge.
TEST(HarvestedAreaTest, DensePositionsGiveThePixelsOfEveryStrip)
{
    struct TCase {
        int side, width;
        double west; // easting of the first column, from the origin
    } cases[] = {{12, 10, 1}, {10, 4, 1}, {9, 20, 1}, {11, 10, -6}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.side * 100 + c.width);
        TMachine m;
        // One cell of 24 m: every pair of its positions is joined.
        for (int i = 0; i < c.side; ++i)
            for (int j = 0; j < c.side; ++j)
                m.stem.push_back(PlacedStem(1, kE0 + c.west + i, kN0 + 1 + ((i % 2) ? c.side - 1 - j : j)));
        Finish(m);
        TAreaGeometry g = GeometryFor(m);
        if (c.west < 0)
            g.xMin += 3; // the first columns lie west of the picture
        TAreaOptions o;
        o.width = c.width;
        QImage drawn = NewAreaPicture(g);
        DrawAreaStrips(drawn, m, g, o);

        QImage painted = NewAreaPicture(g);
        QPainter p(&painted);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(QColor::fromRgb(kAreaMoneyGreen));
        pen.setWidth(int(Round(c.width * g.xPixelsPerMeter)));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(QColor::fromRgb(kAreaMoneyGreen));
        std::vector<QPoint> at;
        for (const TStem& s : m.stem) {
            const QPointF q = g.toPixel(double(Round(s.stemCoord.SW99Y)), double(Round(s.stemCoord.SW99X)));
            at.push_back(QPoint(int(Round(q.x())), int(Round(q.y()))));
        }
        for (std::size_t a = 0; a < at.size(); ++a)
            for (std::size_t b = a + 1; b < at.size(); ++b)
                p.drawLine(at[a], at[b]);
        p.end();
        EXPECT_EQ(drawn, painted);
        EXPECT_GT(CountAreaPixels(drawn).harvested, 0);
    }
}
