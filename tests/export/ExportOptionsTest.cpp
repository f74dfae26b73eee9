// The options of the sheet "Shape/text": text or shapefiles, select all,
// companion files, the log-field group and the missing-result switch.
#include "core/ChildTestSupport.h"
#include "widgets/Controls.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Each test opens its own window on a small file written into the fixture's folder, so the boxes
// start from the state that creation gives them.
class ExportOptions : public ChildFixture {
protected:
    // A file without the module's results, with one positioned stem.
    std::unique_ptr<TChildForm> Plain()
    {
        const QString path = Write(QStringLiteral("plain.hpr"),
                                   HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                           ProcessedStem(1, 1, 58.5, 15.5)));
        return Open(path);
    }
};

} // namespace

// Follows one window through three states: as created in text mode, after the switch to
// shapefiles, and back in text mode.
TEST_F(ExportOptions, ShapeModeEnablesTheSquareBoxesWithoutModuleResultsButNotSiteIndex)
{
    auto form = Plain();
    // The stem's position was read, so the states below are those of a file with coordinates.
    ASSERT_GT(form->machine.maxX, 0);
    // After creation: the missing-result switch ran, then the text preset.
    for (TCheckBox* b : {form->cbInklGrot, form->cbInklBioStubbe, form->cbInklStubbe, form->cbInklTradhojd,
                         form->cbInklTopplos, form->cbInklSammanslagen, form->cbInklOvreHojd, form->cbInklSI})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Disabled does not mean unchecked: these three of the eight boxes above are checked although
    // the user cannot change them.
    for (TCheckBox* b : {form->cbInklTradhojd, form->cbInklTopplos, form->cbInklSammanslagen})
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(form->cbInklKoord->isEnabled());
    // isHidden tells whether the widget itself was hidden. isVisible would also be false when only
    // a parent is not shown.
    EXPECT_FALSE(form->gbStockdataFalt->isHidden());
    EXPECT_TRUE(form->Label17->isHidden());

    // Checking the radio button from code emits its toggled signal just as a click does, so the
    // mode switch runs here.
    form->rbShape->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{form->cbInklGrotskotning, form->ComboShpGrotskotningEnhet,
                                                      form->cbInklStamvolKv, form->cbInklMedelstam,
                                                      form->ComboShpStamKvEnhet, form->cbInklGrotKv,
                                                      form->ComboShpGrotKvEnhet})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(form->cbInklSI->isEnabled());
    // Coordinates are optional in a text file but fixed in shape mode: the box is locked in its
    // checked state.
    EXPECT_FALSE(form->cbInklKoord->isEnabled());
    EXPECT_TRUE(form->cbInklKoord->isChecked());
    EXPECT_EQ(form->lblShpExt->text(), QStringLiteral(".shp, .shx, .dbf, .prj"));
    EXPECT_TRUE(form->gbStockdataFalt->isHidden());
    EXPECT_TRUE(form->cbDiamVector->isHidden());
    EXPECT_FALSE(form->cbGhd->isHidden());
    EXPECT_TRUE(form->cbInklStockdata->isHidden());

    // A choice that exists only for shapefiles must not survive the return to text, so the box is
    // checked first to give the switch something to clear.
    form->cbInklStamvolKv->setChecked(true);
    form->rbTextfil->setChecked(true);
    EXPECT_FALSE(form->cbInklStamvolKv->isChecked());
    EXPECT_FALSE(form->cbInklStamvolKv->isEnabled());
    EXPECT_TRUE(form->cbInklKoord->isChecked());
    EXPECT_TRUE(form->cbInklKoord->isEnabled());
    EXPECT_EQ(form->lblShpExt->text(), QStringLiteral(".txt"));
    EXPECT_TRUE(form->cbGhd->isHidden());
}

TEST_F(ExportOptions, SelectAllTwiceLeavesTheCompanionBoxesUncheckedAndDisabled)
{
    auto form = Plain();
    // Shape mode comes first because cbInklStamvolKv is disabled and cbGhd hidden in text mode.
    form->rbShape->setChecked(true);
    form->btnKryssaSamtliga->click();
    EXPECT_TRUE(form->cbInklBio->isChecked());
    EXPECT_TRUE(form->cbInklStamvolKv->isChecked());
    EXPECT_FALSE(form->cbInklGrot->isChecked());  // disabled boxes keep their state
    // The companion boxes become available once the first click has checked the boxes they depend
    // on.
    EXPECT_TRUE(form->cbGhd->isEnabled());
    EXPECT_TRUE(form->cbApl->isEnabled());
    // Checked by hand, so that the second click has to clear it as well as disable it.
    form->cbGhd->setChecked(true);
    form->btnKryssaSamtliga->click();
    EXPECT_FALSE(form->cbInklBio->isChecked());
    EXPECT_FALSE(form->cbGhd->isChecked());
    EXPECT_FALSE(form->cbGhd->isEnabled());
    EXPECT_FALSE(form->cbApl->isChecked());
    EXPECT_FALSE(form->cbApl->isEnabled());
    EXPECT_TRUE(form->cbInklTradhojd->isChecked());  // disabled: untouched
}

TEST_F(ExportOptions, LogFieldGroupFollowsTheLogBoxAndAPressHidesDone)
{
    auto form = Plain();
    EXPECT_FALSE(form->gbStockdataFalt->isHidden());  // right after the switch
    // The group can be shown for more than one reason: clearing this box hides it, and checking
    // cbInklStockdata brings it back while this box stays cleared.
    form->CBUpprepaStamdata->setChecked(false);
    EXPECT_TRUE(form->gbStockdataFalt->isHidden());
    form->cbInklStockdata->setChecked(true);
    EXPECT_FALSE(form->gbStockdataFalt->isHidden());

    // The label is shown by hand, so the press is tested without running an export.
    form->Label17->show();
    // sendEvent delivers at once and does not take ownership, so one event on the stack serves
    // both sheets.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(form->TabSheet34, &press);
    EXPECT_TRUE(form->Label17->isHidden());
    form->Label16->show();
    QCoreApplication::sendEvent(form->TabSheet38, &press);
    EXPECT_TRUE(form->Label16->isHidden());
}
