// The map refresh and the wiring of the area and map tabs.
#include "analyses/MapAnalyses.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

namespace stemlyx {

QImage AreaLegendPicture(int lineSpacing);

namespace {

// Mouse releases on the area picture, in picture pixels.
class TAreaClickFilter : public QObject {
public:
    TAreaClickFilter(QLabel* target, TChildForm* form) : QObject(target), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* label = static_cast<QLabel*>(watched);
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint() -
                             QPoint(label->frameWidth(), label->frameWidth());
            InvokeHandler([&] { form_->imArealMouseUp(p); });
        }
        return false;
    }

private:
    TChildForm* form_;
};

// Keeps a slider's ticks apart when it is resized.
class TTickSpacing : public QObject {
public:
    explicit TTickSpacing(QSlider* slider) : QObject(slider) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* slider = static_cast<QSlider*>(watched);
            slider->setTickInterval(SliderTickInterval(slider->maximum(), slider->width()));
        }
        return false;
    }
};

} // namespace

void TChildForm::WireMapTabs()
{
    if (mapTabsWired)
        return;
    mapTabsWired = true;
    // Design-time values of the area tab.
    if (TrackBar1) {
        const QSignalBlocker b(TrackBar1);
        TrackBar1->setRange(0, 10);
        TrackBar1->setValue(5);
        connect(TrackBar1, &QSlider::valueChanged, this, [this] { InvokeHandler([this] { TrackBar1Change(); }); });
    }
    if (TrackBar2) {
        TrackBar2->setRange(0, 20);
        TrackBar2->setValue(10);
        TrackBar2->setEnabled(false);
    }
    if (cbInklFalldasAreal) {
        cbInklFalldasAreal->setCheckedSilently(true);
        cbInklFalldasAreal->onClick = [this] { cbInklFalldasArealClick(); };
    }
    if (cbImpediment) {
        cbImpediment->setCheckedSilently(false);
        cbImpediment->onClick = [this] { cbImpedimentClick(); };
    }
    if (cbAnvBerAreal) {
        cbAnvBerAreal->setCheckedSilently(true);
        cbAnvBerAreal->onClick = [this] { cbAnvBerArealClick(); };
    }
    if (cbArealMellan) {
        cbArealMellan->setCheckedSilently(true);
        cbArealMellan->onClick = [this] { cbArealMellanClick(); };
    }
    if (lblEdAvst) {
        lblEdAvst->edit()->setValidator(new QIntValidator(0, 99, lblEdAvst->edit()));
        lblEdAvst->edit()->setMaxLength(2);
        lblEdAvst->setText(QStringLiteral("24"));
        lblEdAvst->edit()->onKeyPress = [this](QChar& key) { lblEdAvstKeyPress(key); };
    }
    if (lblEdErsBerAreal) {
        lblEdErsBerAreal->setText(QString());
        lblEdErsBerAreal->setEnabled(false);
        lblEdErsBerAreal->edit()->onKeyPress = [this](QChar& key) { lblEdErsBerArealKeyPress(key); };
    }
    if (Label12) {
        Label12->setText(QStringLiteral("ha"));
        Label12->setEnabled(false);
    }
    if (lblArealNyckeltal) {
        QFont f = lblArealNyckeltal->font();
        f.setBold(true);
        lblArealNyckeltal->setFont(f);
    }
    if (btnBerAreal)
        connect(btnBerAreal, &QPushButton::clicked, this, [this] { InvokeHandler([this] { btnBerArealClick(); }); });
    if (PaintBox1 && lblBerAreal) {
        // The squares line up with the lines of the area text beside them.
        PaintBox1->setPixmap(QPixmap::fromImage(AreaLegendPicture(lblBerAreal->fontMetrics().lineSpacing())));
        PaintBox1->setAlignment(Qt::AlignTop);
        lblBerAreal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblBerAreal->setContentsMargins(0, PaintBox1->frameWidth(), 0, 0);
        if (auto* grid = qobject_cast<QGridLayout*>(PaintBox1->parentWidget()->layout())) {
            grid->setAlignment(PaintBox1, Qt::AlignRight | Qt::AlignTop);
            grid->setAlignment(lblBerAreal, Qt::AlignLeft | Qt::AlignTop);
        }
    }
    if (imAreal) {
        imAreal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        imAreal->installEventFilter(new TAreaClickFilter(imAreal, this));
    }

    // The harvest-order map: series in drawing order.
    if (chartAreal) {
        TMapArrowSeries& strips = chartAreal->arrows(QStringLiteral("serAreal3"));
        strips.visible = !cbArealMellan || cbArealMellan->isChecked();
        chartAreal->bubbles(QStringLiteral("serArealTracking")).color = 0x00FF00;
        // Stems not yet passed have radius 1, passed ones grow to 2: the
        // growth on a large object keeps that difference.
        chartAreal->bubbles(QStringLiteral("serAreal")).smallestRadius = 1;
        TMapBubbleSeries& codes = chartAreal->bubbles(QStringLiteral("serAreal2"));
        codes.color = 0xFF0000;
        codes.marksVisible = true;
        TMapBubbleSeries& bio = chartAreal->bubbles(QStringLiteral("serBioFuel"));
        bio.color = 0x0000FF;
        bio.marksVisible = true;
        chartAreal->bubbles(QStringLiteral("serRuttLabel")).marksVisible = true;
        TMapArrowSeries& rutt = chartAreal->arrows(QStringLiteral("serRutt"));
        // Pen of 1 m, head 5 m long and 3 m wide, at the scale drawn.
        rutt.widthMeters = 1;
        rutt.headLengthMeters = 5;
        rutt.headWidthMeters = 3;
        // Zoom and panning only once a map picture is loaded; after each the
        // chart is refitted (one metre equally long both ways) and the
        // picture cut to the new range.
        chartAreal->zoomEnabled = false;
        chartAreal->panEnabled = false;
        for (auto signal : {&TMapCanvas::zoomed, &TMapCanvas::undoZoomed, &TMapCanvas::panned})
            connect(chartAreal, signal, this, [this] {
                InvokeHandler([this] {
                    chartArealBeforeDrawSeries();
                    DrawFellingMapBackground();
                });
            });
    }
    if (TrackBar3) {
        TrackBar3->setMaximum(0);
        TrackBar3->setTickPosition(QSlider::TicksBothSides);
        TrackBar3->installEventFilter(new TTickSpacing(TrackBar3));
        connect(TrackBar3, &QSlider::valueChanged, this, [this] { InvokeHandler([this] { TrackBar3Change(); }); });
    }
    if (btnLaddaKarta)
        connect(btnLaddaKarta, &QPushButton::clicked, this, [this] { InvokeHandler([this] { btnLaddaKartaClick(); }); });
    if (cmbbxCoordCategory) {
        cmbbxCoordCategory->setItems({QStringLiteral("Base machine (felling)"), QStringLiteral("Attachment center (log)"),
                                      QStringLiteral("Product position (log)")});
        cmbbxCoordCategory->setItemIndex(0);
        cmbbxCoordCategory->onChange = [this] { cmbbxCoordCategoryChange(); };
    }
    if (ComboAlderSI && ComboAlderSI->count() == 0) {
        // Ages 150 down to 20, 100 chosen.
        QStringList ages;
        for (int a = 150; a >= 20; a -= 5)
            ages << QString::number(a);
        ComboAlderSI->setItems(ages);
        ComboAlderSI->setItemIndex(10);
    }
    for (TCheckBox* c : {chkbxShowTracking, CheckBox1, CheckBox2})
        if (c)
            c->onClick = [this] { HarvestOrderVisibility(); };
    if (lblRepeatedCoord) {
        lblRepeatedCoord->setText(QStringLiteral("Repeated coordinate"));
        lblRepeatedCoord->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
        lblRepeatedCoord->hide();
    }
}

void TChildForm::RefreshMaps()
{
    WireMapTabs();
    // Each map fills on its page's first show (the site index at once: the
    // forest data reads it).
    FillWhenShown(TabSheet23, [this] { ShowStumpTreatment(); }, {TabSheet60});
    FillWhenShown(TabSheet29, [this] { ShowRotSpruce(true); });
    FillWhenShown(TabSheet31, [this] { ShowCellMaps(); }, {TabSheet32, TabSheet45});
    ShowSiteIndexMap();
}

} // namespace stemlyx
