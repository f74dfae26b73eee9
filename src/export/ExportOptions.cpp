// Options of the export sheet "Shape/text": text file or shapefiles, select
// all, companion files and the log-field group.
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace stemlyx {

namespace {

// Hides a "Done!" label when its sheet is pressed.
class HideOnPress : public QObject {
public:
    // The sheet is both the watched object and the QObject parent, so the filter is deleted
    // together with the sheet and nobody has to keep the pointer. The label is only borrowed.
    HideOnPress(QWidget* sheet, QLabel* label) : QObject(sheet), label_(label) { sheet->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            label_->hide();
        // False passes the press on; true would swallow it before the sheet saw it.
        return false;
    }

private:
    QLabel* label_;
};

} // namespace

void TChildForm::WireExportTab()
{
    // rbTextfilClick comes through here on every click. A second pass would connect the buttons
    // twice, and one press of btnKryssaSamtliga would then flip its tag 0 to 1 to 0 and change
    // nothing in the end.
    if (exportTabWired)
        return;
    exportTabWired = true;
    rbTextfil->onClick = [this] { rbTextfilClick(rbTextfil); };
    rbShape->onClick = [this] { rbTextfilClick(rbShape); };
    cbInklBio->onClick = [this] { cbInklBioClick(); };
    cbInklGrotskotning->onClick = [this] { cbInklBioClick(); };
    cbInklStockdata->onClick = [this] { cbInklStockdataClick(); };
    CBUpprepaStamdata->onClick = [this] { cbInklStockdataClick(); };
    connect(btnKryssaSamtliga, &QPushButton::clicked, this, [this] { InvokeHandler([this] { btnKryssaSamtligaClick(); }); });
    connect(btnExportera, &QPushButton::clicked, this, [this] { InvokeHandler([this] { btnExporteraClick(); }); });
    new HideOnPress(TabSheet34, Label17);
    new HideOnPress(TabSheet38, Label16);
    Label17->hide();
}

void TChildForm::rbTextfilClick(QObject* sender)
{
    WireExportTab();
    // Any sender but rbTextfil counts as the shapefile choice.
    const bool T = sender == rbTextfil;
    if (T) {
        lblShpExt->setText(QStringLiteral(".txt"));
        for (TCheckBox* b : {cbInklGrotskotning, cbInklStamvolKv, cbInklMedelstam, cbInklGrotKv, cbInklSI})
            b->setChecked(false);
        cbDiamVector->show();
    } else {
        lblShpExt->setText(QStringLiteral(".shp, .shx, .dbf, .prj"));
        cbInklKoord->setChecked(true);
        cbInklStockdata->setChecked(false);
        cbDiamVector->hide();
        cbDiamVector->setChecked(false);
    }
    gbStockdataFalt->setVisible(T);
    // Shapefiles force coordinates on, and disabling the box keeps the user from clearing it. With
    // maxX at 0 or below, the enabled state is left as it was.
    if (machine.maxX > 0)
        cbInklKoord->setEnabled(T);
    for (QWidget* w : std::initializer_list<QWidget*>{cbInklGrotskotning, ComboShpGrotskotningEnhet, cbInklStamvolKv,
                                                      cbInklMedelstam, ComboShpStamKvEnhet, cbInklGrotKv,
                                                      ComboShpGrotKvEnhet})
        w->setEnabled(!T);
    // An index of -1 keeps this box disabled even for shapefiles.
    cbInklSI->setEnabled(!T && machine.stamInfoIndex[1][0] != -1);
    for (QWidget* w : std::initializer_list<QWidget*>{cbGhd, cbApl, Label22, Label19, Edit1})
        w->setVisible(!T);
    cbInklStockdata->setVisible(T);
    cbInklFelledStems->setVisible(T);
}

void TChildForm::btnKryssaSamtligaClick()
{
    // An unset property reads as 0, so the first press checks the boxes and the next one clears
    // them.
    const int tag = btnKryssaSamtliga->property("Tag").toInt() == 0 ? 1 : 0;
    btnKryssaSamtliga->setProperty("Tag", tag);
    for (TCheckBox* b : GroupBox17->findChildren<TCheckBox*>())
        if (b->isEnabled())
            b->setChecked(tag == 1);
}

void TChildForm::cbInklBioClick()
{
    // Either source box is enough to keep these two usable. With both off they are cleared as well
    // as disabled, so no hidden choice stays set.
    if (!cbInklBio->isChecked() && !cbInklGrotskotning->isChecked()) {
        cbGhd->setChecked(false);
        cbApl->setChecked(false);
        cbGhd->setEnabled(false);
        cbApl->setEnabled(false);
    } else {
        cbGhd->setEnabled(true);
        cbApl->setEnabled(true);
    }
}

void TChildForm::cbInklStockdataClick() { gbStockdataFalt->setVisible(cbInklStockdata->isChecked()); }

} // namespace stemlyx
