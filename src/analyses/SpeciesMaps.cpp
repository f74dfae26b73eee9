// Species map and stump-treatment map with their legends and table.
#include "analyses/MapAnalyses.h"
#include "common/Colors.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "widgets/StringGrid.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace stemlyx {

namespace {

// Look of one species class, shared by the map series and the legend so that both show the same
// fill. The colours are in BGR order, so 0x000080 is dark red.
struct ClassStyle {
    const char* species;
    const char* stump;
    TMapShape shape;
    TMapColor fill;
    bool blackOutline;
};

// Symbols as the legends draw them: down triangle, triangle, diamond, square.
constexpr ClassStyle kClasses[4] = {
    {"serTrsl1", "serStumptreatmTrsl1", TMapShape::DownTriangle, 0x000080, false},
    {"serTrsl2", "serStumptreatmTrsl2", TMapShape::Triangle, 0x00FF00, false},
    {"serTrsl3", "serStumptreatmTrsl3", TMapShape::Diamond, 0x00FFFF, true},
    {"serTrsl4", "serStumptreatmTrsl4", TMapShape::Square, 0x008080, false},
};

// Replaces the data and style of the chart's series of the same name. The assignment copies the
// whole struct, name included, so the chart's own name is saved first and put back.
void putSeries(TMapCanvas* chart, const TMapBubbleSeries& from)
{
    if (!chart)
        return;
    TMapBubbleSeries& to = chart->bubbles(from.name);
    const QString name = to.name;
    to = from;
    to.name = name;
}

} // namespace

int SpeciesClass(const QHash<int, int>& spGrIndexDict, const TStem& s)
{
    // A key missing from the dictionary gives -1 and joins the groups with index 3 and above in
    // the last class: index 1 stays 1, index 5 becomes 3.
    const int k = spGrIndexDict.value(s.spGrKey, -1);
    return k >= 0 && k < 3 ? k : 3;
}

// Builds both maps, the table and the legend texts in one pass over the stems, without touching
// any widget; ShowStumpTreatment puts the result on screen.
TStumpTreatmentResult StumpTreatmentMaps(const TMachine& m, const QHash<int, int>& spGrIndexDict, double markSize)
{
    TStumpTreatmentResult r;
    for (int k = 0; k < 4; ++k) {
        for (TMapBubbleSeries* s : {&r.species[size_t(k)], &r.stumpSpecies[size_t(k)]}) {
            s->shape = kClasses[k].shape;
            s->color = kClasses[k].fill;
            s->pen = kClasses[k].blackOutline;
        }
        r.species[size_t(k)].name = QString::fromLatin1(kClasses[k].species);
        r.stumpSpecies[size_t(k)].name = QString::fromLatin1(kClasses[k].stump);
        r.species[size_t(k)].radius = markSize;
        // The three radii keep the marks apart when they share a position: with markSize 4 the
        // species symbols get 4, the stump symbols 3 and the treated circles 6.8, so a circle
        // shows as a rim around its stump symbol.
        r.stumpSpecies[size_t(k)].radius = 0.75 * markSize;
    }
    r.treated.name = QStringLiteral("serStumpTreatm");
    r.treated.shape = TMapShape::Circle;
    r.treated.pen = false;
    r.treated.color = 0x0000FF;
    r.treated.radius = 1.7 * markSize;
    std::array<int, 4> count{}, treated{};
    std::array<double, 4> dbhSum{};
    for (const TStem& s : m.stem) {
        const int k = SpeciesClass(spGrIndexDict, s);
        // The axes are swapped on purpose: SW99Y goes to the chart's x and SW99X to its y.
        const double e = s.stemCoord.SW99Y, n = s.stemCoord.SW99X;
        // A stem without a position, or far from the stand, is counted but
        // not drawn.
        const bool at = !s.farFromStand && e > 0 && n > 0;
        if (at) {
            r.species[size_t(k)].x.push_back(e);
            r.species[size_t(k)].y.push_back(n);
            r.stumpSpecies[size_t(k)].x.push_back(e);
            r.stumpSpecies[size_t(k)].y.push_back(n);
        }
        // Counting stays outside the position test, so the table's totals can exceed the number of
        // symbols on the map.
        ++count[size_t(k)];
        if (s.StumpTreatment) {
            if (at) {
                r.treated.x.push_back(e);
                r.treated.y.push_back(n);
            }
            ++treated[size_t(k)];
            dbhSum[size_t(k)] += s.dbh;
        }
    }
    TGridCells& t = r.table;
    // One heading row and one row per class; column 0 holds the group names, so class k is written
    // to row k + 1.
    t.resize(5, 5);
    t.set(0, 1, QStringLiteral("Tot antal"));
    t.set(0, 2, QStringLiteral("Antal behandlade"));
    t.set(0, 3, QStringLiteral("Andel behandlade"));
    t.set(0, 4, QStringLiteral("DBH behandlade"));
    const int groups = int(m.spGrDef.size());
    for (int k = 0; k < 4; ++k) {
        if (k < groups)
            t.set(k + 1, 0, m.spGrDef[size_t(k)].spGrName);
        t.set(k + 1, 1, IntToStr(count[size_t(k)]));
        t.set(k + 1, 2, IntToStr(treated[size_t(k)]));
        // A treated stem has also been counted, so this test keeps both divisions from a zero
        // divisor. Classes without treated stems leave the two cells blank. Example: 1 treated of
        // 4 gives 25%, and treated diameters of 200 and 260 give 230 mm.
        if (treated[size_t(k)] > 0) {
            t.set(k + 1, 3, IntToStr(Round(treated[size_t(k)] * 100.0 / count[size_t(k)])) + "%");
            t.set(k + 1, 4, IntToStr(Round(dbhSum[size_t(k)] / treated[size_t(k)])) + " mm");
        }
    }
    // A missing group adds an empty name rather than none, which keeps each later name beside its
    // own symbol.
    for (int k = 0; k < 3; ++k)
        r.speciesLegend << (k < groups ? m.spGrDef[size_t(k)].spGrName : QString());
    r.stumpLegend = r.speciesLegend;
    r.speciesLegend << QString::fromUtf8("Övriga");
    // Only the stump legend names the fourth group when there is one; the species legend ends with
    // the collective name in either case.
    r.stumpLegend << (groups >= 4 ? m.spGrDef[3].spGrName : QString::fromUtf8("Övriga"));
    return r;
}

QImage SpeciesLegendPicture(const QStringList& names, bool stumpTreatment)
{
    QImage img(stumpTreatment ? 140 : 120, stumpTreatment ? 160 : 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // QRect takes both corners as inclusive, so the frame's rectangle is 80 by 90, or 130 by 130
    // with the extra row for treated stumps.
    p.drawRect(QRect(QPoint(0, 20), stumpTreatment ? QPoint(129, 149) : QPoint(79, 109)));
    const QFontMetrics fm(p.font());
    const int ys[4] = {28, 49, 69, 90};
    // An empty name skips only the text; all four symbols are drawn below regardless. drawText
    // places the baseline, so the ascent is added to make ys the top of each line.
    for (int i = 0; i < 4 && i < names.size(); ++i)
        if (!names[i].isEmpty())
            p.drawText(QPoint(30, ys[i] + fm.ascent()), names[i]);
    auto symbol = [&](const QPolygon& poly, TMapColor fill) {
        p.setPen(Qt::black);
        p.setBrush(ColorFromBgr(fill));
        p.drawPolygon(poly);
    };
    symbol(QPolygon({QPoint(11, 30), QPoint(19, 30), QPoint(15, 39)}), kClasses[0].fill);
    symbol(QPolygon({QPoint(11, 60), QPoint(15, 51), QPoint(19, 60)}), kClasses[1].fill);
    symbol(QPolygon({QPoint(10, 75), QPoint(15, 70), QPoint(20, 75), QPoint(15, 80)}), kClasses[2].fill);
    symbol(QPolygon({QPoint(11, 92), QPoint(19, 92), QPoint(19, 100), QPoint(11, 100)}), kClasses[3].fill);
    if (stumpTreatment) {
        p.setPen(Qt::black);
        p.drawText(QPoint(30, 120 + fm.ascent()), QStringLiteral("Stump treatment"));
        p.setPen(Qt::NoPen);
        // The same red as the treated series, whose 0x0000FF is in BGR order, and likewise without
        // an outline.
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QRect(QPoint(10, 120), QPoint(19, 129)));
    }
    return img;
}

// Recomputes everything from the machine's stems and refreshes whichever of the charts, legends
// and grid exist; each pointer is tested on its own, so a form with only some of them still works.
void TChildForm::ShowStumpTreatment()
{
    const TStumpTreatmentResult r = StumpTreatmentMaps(machine, spGrIndexDict, markSize);
    if (chartTrsl) {
        for (const TMapBubbleSeries& s : r.species)
            putSeries(chartTrsl, s);
        // Called once after all four series are in place, not after each one.
        chartTrsl->changed();
    }
    if (ChartStumpTreatm) {
        // The treated circles lie under the stems.
        putSeries(ChartStumpTreatm, r.treated);
        for (const TMapBubbleSeries& s : r.stumpSpecies)
            putSeries(ChartStumpTreatm, s);
        ChartStumpTreatm->changed();
    }
    if (imTrsl) {
        const QImage img = SpeciesLegendPicture(r.speciesLegend, false);
        imTrsl->setPixmap(QPixmap::fromImage(img));
        imTrsl->setFixedSize(img.size());
    }
    if (IMStumptreatm) {
        const QImage img = SpeciesLegendPicture(r.stumpLegend, true);
        IMStumptreatm->setPixmap(QPixmap::fromImage(img));
        IMStumptreatm->setFixedSize(img.size());
    }
    if (sgStumpTreatment) {
        TStringGrid& g = *sgStumpTreatment;
        // Old contents go first, then the grid takes the table's size before rows are filled, with
        // the heading row and name column fixed.
        g.clearAll();
        g.setColCount(r.table.cols);
        g.setRowCount(r.table.rows);
        g.setFixedCols(1);
        g.setFixedRows(1);
        for (int row = 0; row < r.table.rows; ++row)
            g.setRowTexts(row, r.table.rowTexts(row));
        g.setColWidths(0, 100);
    }
}

} // namespace stemlyx
