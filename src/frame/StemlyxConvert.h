#pragma once
// The conversion window, a child window of the main window: (1) the kind
// of input, (2) .pri files converted to .hpr or .hpr files chosen, (3) the
// calculation module's settings document, (4) the module run over the
// chosen .hpr files. Reports go into the log memo; conversion errors into
// the collapsible error panel. Texts follow MainSwedish.
#include "widgets/MdiChild.h"
#include "widgets/Messages.h"

#include <QStringList>

class QPushButton;
class QToolButton;

namespace stemlyx {

class TCheckBox;
class TMemo;
class TRadioButton;

class TConvertForm : public TMdiChild {
    Q_OBJECT
public:
    explicit TConvertForm(QWidget* parent = nullptr);

    QString SelLang(const QString& sweStr, const QString& engStr) const;

    // Handlers.
    void FormCreate();
    void btnShiftPriClick();
    void rbHprClick();
    void btnLoadPriHprClick();
    void btnLoadSettingsDocClick();
    void btnProcessFilesClick();
    void btnInstClick();
    void btnKlarClick();
    void CategoryPanel1Expand();
    void CategoryPanel1Collapse();
    bool CategoryPanel1Collapsed() const { return collapsed_; }

    // The .hpr paths collected by step 2, in the order chosen.
    QStringList hprFiles;

    QWidget* Panel1;
    QPushButton* btnShiftPri;
    TRadioButton* rbPri;
    TRadioButton* rbHpr;
    QPushButton* btnLoadPriHpr;
    QPushButton* btnLoadSettingsDoc;
    QPushButton* btnProcessFiles;
    QPushButton* btnKlar;
    QPushButton* btnInst;
    TCheckBox* cbExtendFilename;
    QWidget* CategoryPanelGroup1;
    QWidget* CategoryPanel1;
    QToolButton* CategoryPanel1Header;
    TMemo* Memo1; // the log
    TMemo* Memo2; // error details
    TFileDialogRequest OpenDialog1; // input files
    TFileDialogRequest OpenDialog2; // settings document
    // The files of OpenDialog1's latest choice, and the document chosen.
    QStringList OpenDialog1Files;
    QString OpenDialog2File;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setDialogTexts();
    void convertPriFiles(const QStringList& files);
    int headerHeight() const;
    bool collapsed_ = true;
};

} // namespace stemlyx
