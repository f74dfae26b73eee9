// The analysis window's language: captions set at creation, the combo-box
// items and defaults of both languages, and each window keeping the
// language it was created with.
#include "ChildTestSupport.h"

#include "core/ChildCaptions.h"
#include "core/ChildChart.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QAbstractSeries>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>

using namespace stemlyx;
using namespace stemlyx::testing;

namespace {

// Tests that need a finished window with data go through Window(). The others build a bare
// TChildForm and call one method on it, such as InitComboBoxes() or ReadLanguageSetting(), so they
// need no file.
class ChildLanguage : public ChildFixture {
protected:
    // A window created on a small file with the language setting given.
    std::unique_ptr<TChildForm> Window(bool swedish)
    {
        // The setting has to be in place before Open(), because a window takes its language at
        // creation and does not follow later changes.
        SetLanguage(swedish);
        const QString path = Write("w.hpr", HprText(SpeciesGroup(1, "Tall") + ObjectDefinition(false) +
                                                    ProcessedStem(1, 1, 58.5, 15.5)));
        auto form = Open(path);
        // EXPECT is used since the ASSERT macros only work in functions returning void. A failed
        // creation is therefore reported with its message, but the form is still returned and the
        // calling test goes on.
        EXPECT_TRUE(form->creationError.isEmpty()) << form->creationError.toStdString();
        return form;
    }
};

QStringList Items(const TComboBox* box) { return box->items(); }

// Boxes that start somewhere other than on their first item are checked by name. The loop then
// covers the remaining filled boxes, which must all start on index 0.
TEST_F(ChildLanguage, EnglishWindowStartsEveryBoxOnItsDefault)
{
    auto form = Window(false);
    EXPECT_EQ(form->ComboRundvirkeProcCat->itemText(0), "All proc. categories");
    EXPECT_EQ(form->ComboFalldaEnhet->itemText(1), "m3sob Xylocalc");
    // Index and text are checked together, so the test pins both the position and the wording:
    // item 1 of "Total (harvested)", "Selection", "Selection + fuel adapted" is "Selection".
    EXPECT_EQ(form->ComboStubbUrval->itemIndex(), 1);
    EXPECT_EQ(form->ComboStubbUrval->text(), "Selection");
    EXPECT_EQ(form->ComboUttFig->itemIndex(), 1);
    EXPECT_EQ(form->ComboUttFig->text(), "Stems");
    // Counts the boxes that really reach the index check. Empty boxes are skipped, so without the
    // count the loop would also pass if the boxes had never been filled.
    int filled = 0;
    for (TComboBox* box : form->findChildren<TComboBox*>()) {
        // The removal chart's process filter starts with nothing chosen.
        if (box->count() == 0 || box == form->ComboUttProcessCat || box == form->ComboStubbUrval ||
            box == form->ComboUttFig || box == form->ComboAlder || box == form->ComboAlderSI ||
            box == form->ComboUttKvot)
            continue;
        // The age boxes start on 100 years.
        if (box == form->ComboAlderSI || box == form->ComboAlder) {
            EXPECT_EQ(box->text(), "100") << box->objectName().toStdString();
            continue;
        }
        EXPECT_EQ(box->itemIndex(), 0) << box->objectName().toStdString();
        ++filled;
    }
    // A lower bound, so new boxes can be added without touching the test, while a window that
    // leaves many boxes empty fails.
    EXPECT_GE(filled, 25);
    // An index of -1 means no item is selected, which is why this box is left out of the loop
    // above.
    EXPECT_EQ(form->ComboUttProcessCat->itemIndex(), -1);
    // The prognosis starts at age 100 and quotient 1.
    EXPECT_EQ(form->ComboAlder->text(), "100");
    EXPECT_EQ(form->ComboAlderSI->text(), "100");
    EXPECT_EQ(form->ComboUttKvot->text(), "1");
}

TEST_F(ChildLanguage, BoxItemsInBothLanguages)
{
    // One row per box: its object name and the complete item list in each language. Lists are
    // compared whole, so a missing, extra or reordered item fails as well as a changed text.
    struct Case {
        const char* box;
        QStringList swedish;
        QStringList english;
    };
    // Decodes literals holding Swedish letters as UTF-8. Entries in plain ASCII rely on the
    // implicit conversion to QString.
    const auto U = [](const char* s) { return QString::fromUtf8(s); };
    const Case cases[] = {
        {"ComboRundvirkeEnhet", {"m3fub", "m3fpb", "m3 price"}, {"m3sub", "m3sob", "m3 price"}},
        {"ComboTrslCirkel",
         {"Alla proc.kategorier", "Enskilt upparbetade", U("Flerträdshanterade")},
         {"All proc. categories", "Single tree", "Multi tree"}},
        {"ComboStamEnhet",
         {"Torrvikt (kg)", U("Råvikt (kg)"), "Volym (m3s)", "Volym (m3fub)", "Energi, torr (kWh)",
          "Energi, fuktig (kWh)"},
         {"Dry weight (kg)", "Raw weight (kg)", "Vol. (m3loose)", "Vol. (m3sub)", "Energy dry (kg)",
          "Energy fresh (kg)"}},
        {"ComboStubbUrval",
         {"Totalt (avverkat)", "Urval", U("Urval + bränsleanpassat")},
         {"Total (harvested)", "Selection", "Selection + fuel adapted"}},
        {"ComboGrotUrval",
         {"Totalt (avverkat)", U("Bränsleanpassat"), "Att skota"},
         {"Total harvested", "Fuel adapted harvesting", "To forward"}},
        {"ComboUttFig",
         {U("Höjd"), "Stamantal", "Stamvolym", "Stamfelsved"},
         {"Height", "Stems", "Stem vol.", "Defect wood"}},
        {"ComboKvarEnhet", {"m3fub", "m3fpb", "m3sk"}, {"m3sub", "m3sob", "m3sob tree"}},
        {"ComboShpGrotKvEnhet",
         {"Torrvikt (ton)", U("Råvikt (ton)"), "Volym (m3s)", "Volym (m3fub)", "Energi, torr (MWh)",
          "Energi, fuktig (MWh)"},
         {"Dry weight", "Raw weight", "Vol. (m3 loose)", "Vol (m3sub)", "Energy, dry (kWh)", "Energy, raw (kWh)"}},
        {"ComboFalldaEnhet",
         {U("m3fpb skördare"), "m3fpb Xylocalc", U("m3fub skördare"), "m3fub Xylocalc"},
         {"m3sob harvester", "m3sob Xylocalc", "m3sub harvester", "m3sub Xylocalc"}},
        {"ComboProd", {U("Välj produkt")}, {"Choose product"}},
        {"ComboProd2", {"Alla produkter"}, {"All products"}},
        {"ComboProdGr", {U("Välj produktgrupper")}, {"Choose product group"}},
    };
    for (bool swedish : {true, false}) {
        // A new form for each language, so that items filled in by the Swedish pass cannot affect
        // the English one.
        TChildForm form;
        // The language is set directly on the form and must be set before InitComboBoxes(), which
        // picks the item texts by it.
        form.ChildSwedish = swedish;
        form.InitComboBoxes();
        for (const Case& c : cases) {
            auto* box = form.findChild<TComboBox*>(QLatin1String(c.box));
            // Stops the test when no box has this object name, since the pointer is used on the
            // next line.
            ASSERT_TRUE(box) << c.box;
            EXPECT_EQ(Items(box), swedish ? c.swedish : c.english) << c.box;
        }
        // The first item of these two product boxes carries the value -1, in both languages, in
        // addition to its text.
        EXPECT_EQ(form.ComboProd->itemObject(0), -1);
        EXPECT_EQ(form.ComboProd2->itemObject(0), -1);
        // Species boxes: the fixed first item only, before any definition.
        for (TComboBox* box : {form.ComboProcCat, form.ComboTrsl3, form.ComboTrsl4, form.ComboUttTrsl,
                               form.CombobToppdiaTrsl, form.CombobBarkTrsl})
            EXPECT_EQ(Items(box), QStringList{swedish ? QString::fromUtf8("Alla trädslag") : "All species"});
        // These two species boxes open with a prompt to choose a species, unlike the group above,
        // which opens with an item for all species.
        for (TComboBox* box : {form.ComboTrsl1, form.ComboTrsl2})
            EXPECT_EQ(Items(box), QStringList{swedish ? QString::fromUtf8("Välj trädslag") : "Choose species"});
        // The row count is asserted first because the next check reads row 0.
        ASSERT_EQ(form.clbTrsl->count(), 1);
        EXPECT_TRUE(form.clbTrsl->checked(0));
    }
}

// InitComboBoxes() also resets state outside the combo boxes. The memo and the missing-coordinate
// counters are given other values beforehand, so finding them empty and zero shows that the call
// cleared them.
TEST_F(ChildLanguage, OtherStartingStatesOfTheBoxPass)
{
    // Must be set before InitComboBoxes(), which builds the caption of rbSWEREF99 from it. This
    // name is shown unchanged, while "SWEREF99" further down becomes "SWEREF 99 TM".
    CoordSyst = "LKS92_Latvia";
    TChildForm form;
    form.Memo6->addLine("old");
    form.machine.missingCoord = {3, 4};
    form.InitComboBoxes();
    EXPECT_TRUE(form.rbAbs1->isChecked());
    EXPECT_TRUE(form.rbAbs2->isChecked());
    EXPECT_EQ(form.chartFordelningsgrad->bottomAxis()->min(), 0);
    EXPECT_EQ(form.chartFordelningsgrad->leftAxis()->min(), 0);
    EXPECT_EQ(form.sgStamID->colWidths(2), 250);
    EXPECT_EQ(form.edStubbdiam1->text(), "250");
    EXPECT_EQ(form.edStubbdiam2->text(), "250");
    EXPECT_EQ(form.edStamfel->text(), "150");
    EXPECT_EQ(form.Memo6->lineCount(), 0);
    EXPECT_EQ(form.machine.missingCoord, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(form.rbSWEREF99->text(), "LKS92_Latvia");
    EXPECT_EQ(form.rbWGS84->text(), "WGS 84/\r\nSWEREF 99 lat long");
    EXPECT_EQ(form.rbGmlWGS84->text(), "WGS 84/\r\nSWEREF 99 lat long");
    EXPECT_EQ(form.lblExportfakta->text(),
              QString::fromUtf8("Biomassa kopieras från fliken:\r\nBränsle/Grotprognos\r\n\r\nUttaget kopieras "
                                "främst från:\r\nSkogsdata/Uttag\r\n\r\nPrognos för kvarvarande skog kopieras "
                                "från:\r\nSkogsdata/Prognos kvarvarande skog\r\n\r\nKontrollera inställningar "
                                "under respektive flik."));

    CoordSyst = "SWEREF99";
    TChildForm sweref;
    sweref.InitComboBoxes();
    EXPECT_EQ(sweref.rbSWEREF99->text(), "SWEREF 99 TM");
}

// The caption tests below hand the result of findChild() straight to ControlCaption(). Here each
// row's name is looked up on its own, so a row that matches no widget is reported by name.
TEST_F(ChildLanguage, CaptionTablesNameExistingControls)
{
    TChildForm form;
    for (const auto* table : {&SwedishCaptionTable(), &EnglishCaptionTable()})
        for (const TCaptionRow& r : *table)
            EXPECT_TRUE(form.findChild<QWidget*>(QLatin1String(r.control))) << r.control;
}

TEST_F(ChildLanguage, SwedishWindowReplacesThePlaceholders)
{
    auto form = Window(true);
    // The refresh has replaced the area label's first text by the estimate.
    EXPECT_TRUE(form->lblBerAreal->text().startsWith(QString::fromUtf8("Avverkad: ")));
    // Puts the first text back so that the comparison with the caption tables does not meet the
    // estimate instead.
    form->lblBerAreal->setText(QString::fromUtf8("Beräknar..."));
    for (const TCaptionRow& r : SwedishCaptionTable())
        EXPECT_EQ(ControlCaption(form->findChild<QWidget*>(QLatin1String(r.control))), QString::fromUtf8(r.swedish))
            << r.control;
    // Every other caption keeps its designed Swedish text.
    for (const TCaptionRow& r : EnglishCaptionTable()) {
        // Rows in the English table may lack a Swedish text; those have nothing to compare here.
        if (r.swedish) {
            EXPECT_EQ(ControlCaption(form->findChild<QWidget*>(QLatin1String(r.control))),
                      QString::fromUtf8(r.swedish))
                << r.control;
        }
    }
    EXPECT_TRUE(form->rbSWEREF99->isChecked());
    EXPECT_FALSE(form->rbWGS84->isChecked());
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false merely
    // because the window is not shown.
    EXPECT_FALSE(form->Label20->isHidden());
    EXPECT_EQ(form->Label20->text(), QString::fromUtf8("Exporten omfattar endast data för upparbetade stammar. "));
    EXPECT_EQ(form->sgTracking->rowTexts(0), (QStringList{"TrackingKey", "ObjectKey", "Y (SweRef99)", "X (SweRef99)",
                                                         "Long (WGS84)", "Lat (WGS84)", "Altitude", "CoordinateDate"}));
    EXPECT_EQ(form->chartProcCat->bottomAxisTitle(), "Antal stammar");
}

TEST_F(ChildLanguage, EnglishWindowSetsTheEnglishCaptions)
{
    auto form = Window(false);
    EXPECT_TRUE(form->lblBerAreal->text().startsWith(QStringLiteral("Harvested: ")));
    form->lblBerAreal->setText(QString::fromUtf8("Beräknar..."));
    // A row without an English text is expected to show its Swedish one.
    for (const TCaptionRow& r : EnglishCaptionTable())
        EXPECT_EQ(ControlCaption(form->findChild<QWidget*>(QLatin1String(r.control))),
                  QString::fromUtf8(r.english ? r.english : r.swedish))
            << r.control;
    // Listed in tab order, since the position in the list is used as the tab index.
    const QStringList tabs{"Felled stems", "Stem presentation", "Round wood", "Bio-fuel (residues)", "Forest data",
                           "Area", "Maps", "File info", "Log", "Exporting data", "Geographic delimitation",
                           "Control MultiTree data"};
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(form->PageControl1->tabText(i), tabs[i]);
    EXPECT_EQ(ControlCaption(form->TabSheet7), "Branches/Tops");
    EXPECT_EQ(ControlCaption(form->TabSheetStubbe), "Stump");
    EXPECT_EQ(form->lblBerAreal->text(), QString::fromUtf8("Beräknar..."));
    // The preselected coordinate system depends on the language: WGS84 here, SWEREF99 in the
    // Swedish window.
    EXPECT_TRUE(form->rbWGS84->isChecked());
    EXPECT_TRUE(form->Label20->isHidden());
    EXPECT_EQ(form->cbDiamVector->toolTip(), "Enabled in Stemlyxis settings.");
    // Only columns 2 and 3 differ from the Swedish headings: X comes before Y here, Y before X
    // there.
    EXPECT_EQ(form->sgTracking->rowTexts(0), (QStringList{"TrackingKey", "ObjectKey", "X (SweRef99)", "Y (SweRef99)",
                                                         "Long (WGS84)", "Lat (WGS84)", "Altitude", "CoordinateDate"}));
    EXPECT_EQ(form->sgTracking->colWidths(6), 50);
    EXPECT_EQ(form->sgTracking->colWidths(7), 200);
    EXPECT_EQ(form->chartProcCat->bottomAxisTitle(), "No of stems");
    // The series is found by its fixed internal name, while name() returns the translated text.
    EXPECT_EQ(form->chartProcCat->namedSeries("serProcCat2")->name(), "Single-tree-processed");
    EXPECT_EQ(form->chartTrslCirkel->title(), "Proportion of volume");
    EXPECT_EQ(form->chartStamvis->leftAxisTitle(), "Diameter ob (mm)");
    EXPECT_EQ(form->ChartHeightCurve->bottomAxisTitle(), "Dbh (mm)");
    // Texts the tabs keep in both languages.
    EXPECT_EQ(ControlCaption(form->TabSheet58), "Tracking");
    EXPECT_EQ(ControlCaption(form->TabSheet19), "Volym (m3fub)");
    EXPECT_EQ(form->btnLaddaKarta->text(), "Load background map");
    EXPECT_EQ(form->OpenDialog2.title, "Choose shape file containing object boundaries");
}

TEST_F(ChildLanguage, AbsentSettingMeansSwedish)
{
    TChildForm form;
    // Starts from the opposite value, so that true afterwards can only come from
    // ReadLanguageSetting().
    form.ChildSwedish = false;
    form.ReadLanguageSetting();
    EXPECT_TRUE(form.ChildSwedish);
    EXPECT_EQ(form.SelLang(QString::fromUtf8("Max måste > min!"), "Max must > min"),
              QString::fromUtf8("Max måste > min!"));
}

// Both windows are open at once and the setting changes between their creation. The Swedish one
// must still answer in Swedish while the setting is English, which fails if the language is shared
// between windows.
TEST_F(ChildLanguage, EachWindowKeepsTheLanguageItWasCreatedWith)
{
    auto swedish = Window(true);
    auto english = Window(false);
    EXPECT_TRUE(swedish->ChildSwedish);
    EXPECT_FALSE(english->ChildSwedish);
    EXPECT_EQ(swedish->PageControl1->tabText(3), QString::fromUtf8("Bränsle"));
    EXPECT_EQ(english->PageControl1->tabText(3), "Bio-fuel (residues)");
    EXPECT_EQ(swedish->ComboRundvirkeProcCat->itemText(0), "Alla proc.kategorier");
    EXPECT_EQ(swedish->SelLang("sv", "en"), "sv");
    EXPECT_EQ(english->SelLang("sv", "en"), "en");
    // Switching the setting later changes neither.
    SetLanguage(true);
    // The setting is Swedish by now, so a window that read it on each call would return "sv".
    EXPECT_EQ(english->SelLang("sv", "en"), "en");
}

} // namespace
