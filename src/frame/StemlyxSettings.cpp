/*
 * Lets the user edit two per-user settings and stores them when the window closes. The constructor
 * builds the controls, reads the stored values and shows them. The button handler only closes the
 * window; the writing is done in formClose.
 */
#include "frame/StemlyxSettings.h"

#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/UserSettings.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace stemlyx {

TfrmStemlyxSettings::TfrmStemlyxSettings(QWidget* parent) : TMdiChild(parent)
{
    setObjectName(QStringLiteral("frmStemlyxSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    // Without automatic filling the white palette colour would not be painted by the widget
    // itself.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(238, 278);

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // The order matters: index 0 and index 1 are matched to the two coordinate constants both here
    // in the constructor and in formClose.
    RadioGroup1->setItems({QStringLiteral("SWEREF 99 TM"), QStringLiteral("LKS92_Latvia TM")});
    cbReadDiamVector = new TCheckBox(this);
    cbReadDiamVector->setObjectName(QStringLiteral("cbReadDiamVector"));
    btnKlar = new QPushButton(this);
    btnKlar->setObjectName(QStringLiteral("btnKlar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(cbReadDiamVector);
    layout->addWidget(btnKlar, 0, Qt::AlignLeft);
    layout->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(RadioGroup1), static_cast<QWidget*>(cbReadDiamVector)})
        w->setMaximumWidth(238);
    connect(btnKlar, &QPushButton::clicked, this, &TfrmStemlyxSettings::btnKlarClick);

    // FormCreate
    CoordSyst = ReadCoordSystSetting();
    ParseDiameterVector = ReadParseDiameterVectorSetting();
    if (CoordSyst == QLatin1String(kCoordSweref99))
        RadioGroup1->setItemIndex(0);
    else if (CoordSyst == QLatin1String(kCoordLks92))
        RadioGroup1->setItemIndex(1);
    SetCaptions();
    cbReadDiamVector->setChecked(ParseDiameterVector);
}

QString TfrmStemlyxSettings::SelLang(const QString& sweStr, const QString& engStr) const
{
    // The qualified name is needed, since the member of the same name hides the namespace
    // function.
    return stemlyx::SelLang(MainSwedish, sweStr, engStr);
}

void TfrmStemlyxSettings::SetCaptions()
{
    RadioGroup1->setTitle(SelLang(QStringLiteral("Koordinatsystem"), QStringLiteral("Coordinate system")));
    cbReadDiamVector->setText(SelLang(QStringLiteral("Läs in diameter vektor"), QStringLiteral("Parse diameter vector")));
    btnKlar->setText(SelLang(QStringLiteral("Spara och avsluta"), QStringLiteral("Save and exit")));
}

void TfrmStemlyxSettings::btnKlarClick()
{
    closeWindow();
}

void TfrmStemlyxSettings::formClose()
{
    // With neither item selected, CoordSyst keeps the value read on opening, so a stored name that
    // matches neither constant is written back unchanged.
    if (RadioGroup1->itemIndex() == 0)
        CoordSyst = QString::fromLatin1(kCoordSweref99);
    else if (RadioGroup1->itemIndex() == 1)
        CoordSyst = QString::fromLatin1(kCoordLks92);
    WriteCoordSystSetting(CoordSyst);
    WriteParseDiameterVectorSetting(cbReadDiamVector->isChecked());
}

} // namespace stemlyx
