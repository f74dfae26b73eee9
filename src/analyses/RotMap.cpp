// Rot-damaged spruce: the rule over the butt logs, its product boxes, the map
// and the summary.
#include "analyses/MapAnalyses.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QVBoxLayout>

namespace stemlyx {

// Finds spruce stems with rot in the butt end, marks them on a map and sums up their share.
// RotSpruce does the counting without touching the form; ShowRotSpruce feeds it from the machine
// and copies the result to the stems, chart and label. The shared state is machine.rotKeys, the
// products that count as rot, held as positions in prodDef. A rebuild creates the product boxes
// and fills that set, and each click then changes the set and recalculates without a rebuild.
int SpruceGroupIndex(const TMachine& m)
{
    // A group named just "gran" beats one that only contains it, such as
    // "TØRRGRAN" (dry spruce) beside "GRAN"; the last of each kind counts.
    int named = -1, containing = -1;
    for (int k = 0; k < int(m.spGrDef.size()); ++k) {
        const QString name = m.spGrDef[size_t(k)].spGrName.trimmed();
        if (name.compare(QLatin1String("gran"), Qt::CaseInsensitive) == 0)
            named = k;
        if (name.contains(QLatin1String("gran"), Qt::CaseInsensitive))
            containing = k;
    }
    return named >= 0 ? named : containing;
}

std::vector<TRotBox> RotProductBoxes(const TMachine& m, int spruce)
{
    std::vector<TRotBox> boxes;
    if (spruce < 0)
        return boxes;
    for (int p = 0; p < int(m.prodDef.size()); ++p) {
        const TProdDef& d = m.prodDef[size_t(p)];
        // The product's group number is 1-based and spruce is 0-based, hence the + 1. Products
        // without a group are offered too, as they may hold spruce logs.
        if (d.spGrIndex != 0 && int(d.spGrIndex) != spruce + 1)
            continue;
        TRotBox b;
        b.prodIndex = p;
        b.caption = d.prodInfo + QStringLiteral(" (") + d.prodName + QStringLiteral(")");
        b.checked = d.prodInfo.startsWith(u'1') || d.prodInfo.startsWith(u'5') || d.spGrIndex == 0;
        boxes.push_back(b);
    }
    return boxes;
}

// Adds up log lengths from the butt upwards and stops at the first log that is too thin or not a
// chosen product. Rot higher up, above a sound log, therefore does not count.
bool IsRotDamaged(const TStem& s, TIndexSet rotKeys, const QHash<int, int>& prodIndexDict)
{
    int length = 0;
    for (const TLog& l : s.log) {
        if (l.diamTopUb <= 150 || !rotKeys.contains(prodIndexDict.value(l.prodKey, -1)))
            break;
        length += l.logLength;
    }
    // Two qualifying logs of 60 and 50 give 110 and mark the stem; a length of exactly 100 does
    // not.
    return length > 100;
}

TRotResult RotSpruce(const TMachine& m, const QHash<int, int>& spGrIndexDict, const QHash<int, int>& prodIndexDict,
                     double markSize)
{
    TRotResult r;
    r.spruce = SpruceGroupIndex(m);
    r.rot.name = QStringLiteral("serRot");
    r.rot.shape = TMapShape::Triangle;
    // Sized before the early return, because the caller reads one flag per stem whatever the
    // outcome.
    r.rota.assign(m.stem.size(), 0);
    if (r.spruce < 0)
        return r;
    for (size_t i = 0; i < m.stem.size(); ++i) {
        const TStem& s = m.stem[i];
        // An unknown species key becomes -1, which cannot match since spruce is at least 0 here.
        if (spGrIndexDict.value(s.spGrKey, -1) != r.spruce)
            continue;
        ++r.spruceStems;
        const bool timber = s.dbh > 180;
        if (timber)
            ++r.timberStems;
        const bool rot = IsRotDamaged(s, m.rotKeys, prodIndexDict);
        r.rota[i] = rot;
        if (rot) {
            ++r.rotStems;
            if (timber)
                ++r.rotTimberStems;
        }
        // A stem without a position is still counted and flagged; it only lacks a mark on the map.
        // Rot is drawn black and 20 percent larger, other spruce green.
        if (HasMapPosition(s))
            AddPoint(r.rot, s.stemCoord.SW99Y, s.stemCoord.SW99X, rot ? 1.2 * markSize : markSize,
                      rot ? 0x000000 : 0x00FF00);
    }
    // Guards the division; the timber share needs its own guard, as there may be spruce but none
    // above 180. With 3 of 12 stems the text reads 3/12 (25%).
    if (r.spruceStems > 0) {
        r.summary = QString::fromUtf8("Andel granar med röta: ") + IntToStr(r.rotStems) + "/" + IntToStr(r.spruceStems) +
                    " (" + IntToStr(Round(r.rotStems * 100.0 / r.spruceStems)) + "%)\r\n\r\n";
        // Among timber only the rot stems above the timber limit count.
        if (r.timberStems > 0)
            r.summary += QString::fromUtf8("Andel granar med röta bland timmer: ") + IntToStr(r.rotTimberStems) + "/" +
                         IntToStr(r.timberStems) + " (" +
                         IntToStr(Round(r.rotTimberStems * 100.0 / r.timberStems)) + "%)";
    }
    return r;
}

QImage RotLegendPicture()
{
    QImage img(100, 90, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 20), QPoint(84, 79)));
    const QFontMetrics fm(p.font());
    // drawText places the baseline, so the font's ascent is added to get from the top of the text
    // to it.
    p.drawText(QPoint(30, 29 + fm.ascent() - 4), QStringLiteral("Gran"));
    p.drawText(QPoint(30, 49 + fm.ascent() - 4), QString::fromUtf8("Rötskadad"));
    p.drawText(QPoint(30, 60 + fm.ascent() - 4), QStringLiteral("gran"));
    // The triangles use the same shape and colours as the map marks and must be changed together
    // with them.
    p.setBrush(QColor(0, 255, 0));
    p.drawPolygon(QPolygon({QPoint(11, 40), QPoint(15, 31), QPoint(19, 40)}));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(11, 60), QPoint(15, 51), QPoint(19, 60)}));
    return img;
}

void TChildForm::ShowRotSpruce(bool rebuild)
{
    machine.granSpGrIndex = SpruceGroupIndex(machine);
    if (machine.granSpGrIndex < 0)
        return;
    if (rebuild && FlowPanelRot) {
        // Deletes the old boxes, so a rebuild must not be started from a box's own click handler.
        for (TCheckBox* b : rotBoxes)
            delete b;
        rotBoxes.clear();
        // A widget can have only one layout, so the one from an earlier rebuild is used again.
        auto* layout = qobject_cast<QVBoxLayout*>(FlowPanelRot->layout());
        if (!layout) {
            layout = new QVBoxLayout(FlowPanelRot);
            layout->setContentsMargins(2, 2, 2, 2);
        }
        // The boxes and the rule's product set are made anew together.
        machine.rotKeys = TIndexSet{};
        for (const TRotBox& rb : RotProductBoxes(machine, machine.granSpGrIndex)) {
            auto* b = new TCheckBox(rb.caption, FlowPanelRot);
            b->setObjectName(QStringLiteral("cbRot%1").arg(rb.prodIndex));
            // The product index travels with the box and is read back in cbRotClick.
            b->setProperty("Tag", rb.prodIndex);
            b->setFixedHeight(24);
            b->setCheckedSilently(rb.checked);
            // The set is filled directly here, as the click handler is not attached until
            // afterwards.
            if (rb.checked)
                machine.rotKeys.include(rb.prodIndex);
            b->onClick = [this, b] { cbRotClick(b); };
            layout->addWidget(b);
            rotBoxes.push_back(b);
        }
    }
    const TRotResult r = RotSpruce(machine, spGrIndexDict, prodIndexDict, markSize);
    // Written for all stems, so flags from an earlier product choice are cleared as well.
    for (size_t i = 0; i < machine.stem.size(); ++i)
        machine.stem[i].rota = r.rota[i] != 0;
    if (chartRot) {
        TMapBubbleSeries& s = chartRot->bubbles(QStringLiteral("serRot"));
        s.clear();
        s.shape = r.rot.shape;
        // The four lists describe the same points by position and have to be replaced together.
        s.x = r.rot.x;
        s.y = r.rot.y;
        s.radii = r.rot.radii;
        s.colors = r.rot.colors;
        chartRot->changed();
    }
    if (Label13 && r.spruceStems > 0)
        Label13->setText(r.summary);
    // The legend does not depend on the chosen products, so a click leaves it alone.
    if (rebuild && imRot) {
        const QImage img = RotLegendPicture();
        imRot->setPixmap(QPixmap::fromImage(img));
        imRot->setFixedSize(img.size());
    }
}

void TChildForm::cbRotClick(TCheckBox* box)
{
    if (!box)
        return;
    const int tag = box->property("Tag").toInt();
    if (box->isChecked())
        machine.rotKeys.include(tag);
    else
        machine.rotKeys.exclude(tag);
    // Passing false keeps the boxes, including the one whose click is being handled, and the set
    // just changed; a rebuild would reset both.
    ShowRotSpruce(false);
}

} // namespace stemlyx
