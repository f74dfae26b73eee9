// stemlyx-bench --set: the export tab's controls set by name as a user
// would, and the values a control refuses.
#include "../../bench/ExportSettings.h"
#include "core/ChildTestSupport.h"

#include <QFile>

using namespace stemlyx;
using namespace stemlyx::bench;
using namespace stemlyx::testing;

namespace {

class ExportSettings : public ChildFixture {};

} // namespace

TEST_F(ExportSettings, ControlsTakeTheirValuesOrSayWhyNot)
{
    SetLanguage(true);
    // The window works on a copy in the test's folder, which leaves the shared data file alone.
    const QString copy = dir.filePath(QStringLiteral("m.hpr"));
    ASSERT_TRUE(QFile::copy(DataFile("xylocalc_results_3_0.hpr"), copy));
    auto form = Open(copy);
    // Shape mode is set before the loop because a disabled or hidden control refuses its setting.
    form->rbShape->setChecked(true);
    // The text is read from the control, so the test depends on no unit name; index 1 is the
    // second item.
    const QString raw = form->ComboShpGrotEnhet->itemText(1);
    // The cases run in order on one window and their effects add up. A refused value must change
    // nothing: cbInklGrot=2 comes after cbInklGrot=1, and the box is still expected to be checked
    // after the loop.
    const struct {
        const char* setting;
        const char* refusal; // empty: taken
    } cases[] = {{"cbInklGrot=1", ""},
                 {"cbInklGrot=1", ""}, // already checked: stays checked
                 {"cbInklStubbe=1", ""},
                 {"cbInklTrsl=0", ""},
                 {"cbInklGrot=2", "a check box takes 0 or 1"},
                 {"rbRT90=1", ""},
                 {"rbRT90=0", "a radio button takes 1"},
                 {"ComboShpGrotEnhet=no such unit", "no item of that text"},
                 {"lblEdShpName=abc", ""},
                 {"Edit1=30", "the control is disabled or hidden"},
                 {"cbNoSuchBox=1", "no control of that name on the export tab"},
                 {"Memo6=x", "no control of that name on the export tab"}}; // not on the export tab
    for (const auto& c : cases) {
        TControlSetting s;
        // Parsing only splits the text, so even unknown names and bad values pass here and are
        // refused by ApplyControlSetting.
        ASSERT_TRUE(ParseControlSetting(QString::fromUtf8(c.setting), s)) << c.setting;
        const QString why = ApplyControlSetting(*form, s);
        if (*c.refusal)
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.refusal))) << c.setting << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << c.setting << ": " << why.toStdString();
    }
    TControlSetting unit{QStringLiteral("ComboShpGrotEnhet"), raw};
    EXPECT_TRUE(ApplyControlSetting(*form, unit).isEmpty());
    EXPECT_EQ(form->ComboShpGrotEnhet->itemIndex(), 1);
    EXPECT_TRUE(form->cbInklGrot->isChecked());
    EXPECT_TRUE(form->cbInklStubbe->isChecked());
    EXPECT_FALSE(form->cbInklTrsl->isChecked());
    EXPECT_TRUE(form->rbRT90->isChecked());
    // The two grids exclude each other, so choosing RT90 has cleared this one.
    EXPECT_FALSE(form->rbSWEREF99->isChecked());
    EXPECT_EQ(form->lblEdShpName->text(), QStringLiteral("abc"));

    TControlSetting bad;
    // The parser itself refuses an empty name and a text without an equals sign.
    EXPECT_FALSE(ParseControlSetting(QStringLiteral("=1"), bad));
    EXPECT_FALSE(ParseControlSetting(QStringLiteral("cbInklGrot"), bad));
    // Settings stop at the first refusal.
    form->cbInklMTH->setChecked(false);
    // The box was cleared just above, so a check mark afterwards would show that the second
    // setting ran despite the refusal of the first.
    EXPECT_FALSE(ApplyControlSettings(*form, {{QStringLiteral("nope"), QStringLiteral("1")},
                                              {QStringLiteral("cbInklMTH"), QStringLiteral("1")}})
                     .isEmpty());
    EXPECT_FALSE(form->cbInklMTH->isChecked());
}
