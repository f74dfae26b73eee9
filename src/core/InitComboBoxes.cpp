// Fixed items of the unit, selection and species boxes, their defaults and
// the other starting states of a new analysis window.
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"
#include "widgets/UserSettings.h"

#include <QLabel>
#include <QValueAxis>

namespace stemlyx {

namespace {

// The literals hold Swedish letters, so the source must be compiled with UTF-8 strings.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Every control and the chart must exist before this runs, since they are used without a null
// check. It belongs before a file is read: it reduces the species and product boxes to one entry
// each, empties Memo6 and zeroes the missing-position counts.
void TChildForm::InitComboBoxes()
{
    // Items as Swedish/English pairs; the default is selected at the end.
    auto fill = [this](TComboBox* box, std::initializer_list<std::pair<const char*, const char*>> items, int def) {
        // Clearing first keeps a second run from doubling the items.
        box->clearItems();
        for (const auto& [swe, eng] : items)
            box->addItem(SelLang(U(swe), U(eng)));
        // def counts from 0 and must be below the number of items; for instance, 1 in ComboUttFig
        // selects "Stamantal".
        box->setItemIndex(def);
    };
    // The named lists keep their arrays alive until the method returns, so several fill calls can
    // share one list.
    const std::initializer_list<std::pair<const char*, const char*>> procCats = {
        {"Alla proc.kategorier", "All proc. categories"},
        {"Enskilt upparbetade", "Single tree"},
        {"Flerträdshanterade", "Multi tree"}};
    // An entry that is itself a valid choice, unlike chooseSpecies, which only prompts for one.
    const std::pair<const char*, const char*> allSpecies{"Alla trädslag", "All species"};
    const std::pair<const char*, const char*> chooseSpecies{"Välj trädslag", "Choose species"};
    const std::initializer_list<std::pair<const char*, const char*>> stemUnits = {
        {"m3fub", "m3sub"}, {"m3fpb", "m3sob"}, {"m3sk", "m3sob tree"}};
    const std::initializer_list<std::pair<const char*, const char*>> residuesPerStem = {
        {"Torrvikt (kg)", "Dry weight"},      {"Råvikt (kg)", "Raw weight"},
        {"Volym (m3s)", "Vol. (m3 loose)"},   {"Volym (m3fub)", "Vol (m3sub)"},
        {"Energi, torr (kWh)", "Energy, dry (kWh)"}, {"Energi, fuktig (kWh)", "Energy, raw (kWh)"}};
    // The same six quantities in the same order as residuesPerStem, so an item index means the
    // same quantity in both lists.
    const std::initializer_list<std::pair<const char*, const char*>> residuesPerSquare = {
        {"Torrvikt (ton)", "Dry weight"},     {"Råvikt (ton)", "Raw weight"},
        {"Volym (m3s)", "Vol. (m3 loose)"},   {"Volym (m3fub)", "Vol (m3sub)"},
        {"Energi, torr (MWh)", "Energy, dry (kWh)"}, {"Energi, fuktig (MWh)", "Energy, raw (kWh)"}};
    const std::initializer_list<std::pair<const char*, const char*>> residueChoice = {
        {"Totalt (avverkat)", "Total harvested"},
        {"Bränsleanpassat", "Fuel adapted harvesting"},
        {"Att skota", "To forward"}};

    // Not stemUnits, because the third item here is a price volume instead of "m3sk".
    fill(ComboRundvirkeEnhet, {{"m3fub", "m3sub"}, {"m3fpb", "m3sob"}, {"m3 price", "m3 price"}}, 0);
    fill(ComboRundvirkeProcCat, procCats, 0);
    fill(ComboTrslCirkel, procCats, 0);
    fill(ComboProcCat, {allSpecies}, 0);
    fill(ComboTrsl1, {chooseSpecies}, 0);
    fill(ComboTrsl2, {chooseSpecies}, 0);
    fill(ComboTrsl3, {allSpecies}, 0);
    fill(CombobToppdiaTrsl, {allSpecies}, 0);
    fill(CombobBarkTrsl, {allSpecies}, 0);
    ComboProd->clearItems();
    // The entry carries -1 as its attached value, and its row names no single product. ComboProd2
    // attaches the same -1 to "all products", so the value alone does not tell a prompt from a
    // choice of everything.
    ComboProd->addItemObject(SelLang(U("Välj produkt"), U("Choose product")), -1);
    ComboProd->setItemIndex(0);
    ComboProd2->clearItems();
    ComboProd2->addItemObject(SelLang(U("Alla produkter"), U("All products")), -1);
    ComboProd2->setItemIndex(0);
    fill(ComboProdGr, {{"Välj produktgrupper", "Choose product group"}}, 0);

    // Both buttons stay checked only when they belong to different exclusive groups; within one
    // group the second call would uncheck the first.
    rbAbs1->setChecked(true);
    rbAbs2->setChecked(true);
    // Only the lower ends are fixed at 0; the upper ends are left to whatever sets the chart's
    // data range.
    for (QValueAxis* axis : {chartFordelningsgrad->bottomAxis(), chartFordelningsgrad->leftAxis()})
        axis->setMin(0);
    sgStamID->setColWidths(2, 250);

    fill(ComboStamEnhet,
         {{"Torrvikt (kg)", "Dry weight (kg)"},
          {"Råvikt (kg)", "Raw weight (kg)"},
          {"Volym (m3s)", "Vol. (m3loose)"},
          {"Volym (m3fub)", "Vol. (m3sub)"},
          {"Energi, torr (kWh)", "Energy dry (kg)"},
          {"Energi, fuktig (kWh)", "Energy fresh (kg)"}},
         0);
    fill(ComboGrotUrval, residueChoice, 0);
    // Starts on "Urval" (index 1), not on the total as ComboGrotUrval does.
    fill(ComboStubbUrval,
         {{"Totalt (avverkat)", "Total (harvested)"},
          {"Urval", "Selection"},
          {"Urval + bränsleanpassat", "Selection + fuel adapted"}},
         1);
    clbTrsl->clear();
    clbTrsl->addItemText(SelLang(U(allSpecies.first), U(allSpecies.second)), true);

    edStubbdiam1->setText(QStringLiteral("250"));
    lblZoomTips->setText(SelLang(U("Tips: gör motsatt rörelse för att zooma ut; förflyttning kan göras med höger "
                                   "musknapp nedtryckt. Yellow=stam, Lime-grön = tracking"),
                                 U("Note: do the opposit movement in order to zoom out; panning by pressing the "
                                   "right mouse button. Yellow=stem, Lime-green = tracking")));
    edStubbdiam2->setText(QStringLiteral("250"));

    fill(ComboUttEnhet, stemUnits, 0);
    edStamfel->setText(QStringLiteral("150"));
    fill(ComboUttTrsl, {allSpecies}, 0);
    // Starts on the stem count, index 1, not on the height that leads the list.
    fill(ComboUttFig,
         {{"Höjd", "Height"}, {"Stamantal", "Stems"}, {"Stamvolym", "Stem vol."}, {"Stamfelsved", "Defect wood"}},
         1);
    fill(ComboKvarEnhet, stemUnits, 0);
    fill(ComboTrsl4, {allSpecies}, 0);
    // CheckStemCoordinates and its helpers append their reports to this memo, so clearing it after
    // they have run would lose those lines.
    Memo6->clearLines();
    // Index 0 counts single-tree stems and index 1 multi-tree-handled ones, as
    // CheckStemCoordinates reports them. AssignMthCoordinates later subtracts the stems it gave a
    // position from index 1, so a reset between counting and that step would leave a negative
    // number.
    machine.missingCoord = {0, 0};

    fill(ComboShpGrotEnhet, residuesPerStem, 0);
    fill(ComboShpStubbeEnhet, residuesPerStem, 0);
    fill(ComboShpStamPktEnhet, stemUnits, 0);
    fill(ComboShpStamKvEnhet, stemUnits, 0);
    fill(ComboShpGrotKvEnhet, residuesPerSquare, 0);
    fill(ComboShpGrotskotningEnhet, residuesPerSquare, 0);
    // Only the caption changes; the button is the same object for both grids. With any other
    // setting the caption is left as it is, so a second run does not turn an LKS-92 caption back.
    if (CoordSyst == QLatin1String(kCoordLks92))
        rbSWEREF99->setText(QString::fromLatin1(kCoordLks92));
    const QString wgs = QStringLiteral("WGS 84/\r\nSWEREF 99 lat long");
    rbWGS84->setText(wgs);
    rbGmlWGS84->setText(wgs);
    const QString nl = QStringLiteral("\r\n");
    lblExportfakta->setText(U("Biomassa kopieras från fliken:") + nl + U("Bränsle/Grotprognos") + nl + nl +
                            U("Uttaget kopieras främst från:") + nl + U("Skogsdata/Uttag") + nl + nl +
                            U("Prognos för kvarvarande skog kopieras från:") + nl +
                            U("Skogsdata/Prognos kvarvarande skog") + nl + nl +
                            U("Kontrollera inställningar under respektive flik."));

    // Two volume measures times two sources: indexes 0 and 1 are over bark, 2 and 3 under bark,
    // while even indexes are the harvester and odd ones Xylocalc. Index 2 is thus the harvester's
    // volume under bark.
    fill(ComboFalldaEnhet,
         {{"m3fpb skördare", "m3sob harvester"},
          {"m3fpb Xylocalc", "m3sob Xylocalc"},
          {"m3fub skördare", "m3sub harvester"},
          {"m3fub Xylocalc", "m3sub Xylocalc"}},
         0);
    // Shares its list with ComboGrotUrval, so an index means the same selection in both boxes.
    fill(ComboFalldaGrotUrval, residueChoice, 0);
}

} // namespace stemlyx
