#pragma once
// The settings window, a child window of the main window: the grid
// coordinate system and whether diameter vectors are parsed. Opening it
// reads both settings into CoordSyst and ParseDiameterVector; closing it
// writes the choice back to the per-user settings and sets CoordSyst.
#include "widgets/MdiChild.h"

class QPushButton;

namespace stemlyx {

class TCheckBox;
class TRadioGroup;

class TfrmStemlyxSettings : public TMdiChild {
    Q_OBJECT
public:
    explicit TfrmStemlyxSettings(QWidget* parent = nullptr);

    TRadioGroup* RadioGroup1;
    TCheckBox* cbReadDiamVector;
    QPushButton* btnKlar;

    QString SelLang(const QString& sweStr, const QString& engStr) const;
    void SetCaptions();
    void btnKlarClick();

protected:
    void formClose() override;
};

} // namespace stemlyx
