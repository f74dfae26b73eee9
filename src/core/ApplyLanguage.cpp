// The captions of the analysis window in its language.
#include "core/ChildCaptions.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QAbstractButton>
#include <QAbstractSeries>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QTabWidget>

namespace stemlyx {

// The captions that ApplyLanguage writes in a Swedish window. The table has a second use:
// ApplyDesignedCaptions skips each control named here, so an added row changes both. Every control
// in it also has a row in the English table, and the english field stays null because neither
// reader looks at it. The control field is the widget's object name.
const std::vector<TCaptionRow>& SwedishCaptionTable()
{
    // Built at the first call and kept to the program's end, so the reference returned, and string
    // views made over its literals, stay valid.
    static const std::vector<TCaptionRow> rows{
        {"GroupBox1", "Filinformation", nullptr},
        {"GroupBox2", "Maskininformation", nullptr},
        {"GroupBox3", "Förarinformation", nullptr},
        {"GroupBox4", "Objektinformation", nullptr},
        {"rbAbs1", "Absoluta värden", nullptr},
        {"rbAbs2", "Absoluta värden", nullptr},
        {"rbRel1", "Relativa värden per diameterklass (%)", nullptr},
        {"rbRel2", "Relativa värden per diameterklass (%)", nullptr},
        {"cbBarr", "Barr", nullptr},
        {"cbGrenar", "Grenar", nullptr},
        {"cbToppar4", "Toppar <5 cm", nullptr},
        {"cbToppar6", "Toppar >5 cm", nullptr},
        {"cbInklProd", "Inkl. prod.", nullptr},
        {"cbStubbe", "Stubbe", nullptr},
        {"cbRotter", "Rötter", nullptr},
        {"lblRot", "Vid toppdiameter över 15 cm för minst 1 m utmatad längd indikeras rötskadad gran av följande produkter:", nullptr},
        {"cbUttHa", "Per hektar", nullptr},
    };
    return rows;
}

// Both languages are needed here: ApplyLanguage takes the english field for an English window, and
// ApplyDesignedCaptions takes the swedish field of the same rows. A Swedish window thus depends on
// this table too, for controls missing from the Swedish one. TabSheet8, for instance, becomes
// "Bränsle" by the one and "Bio-fuel (residues)" by the other.
const std::vector<TCaptionRow>& EnglishCaptionTable()
{
    // Control names are matched with their case: CBInklToppHojd and CBUpprepaStamdata begin in
    // capitals, unlike rows such as cbLangd, and would not be found as cb. The TabSheet rows name
    // pages, whose caption is the text of their tab. Should a control get two rows, the later one
    // wins, as the rows are applied in order.
    static const std::vector<TCaptionRow> rows{
        {"TabSheet49", "Fällda stammar", "Felled stems"},
        {"TabSheet3", "Stamredovisning", "Stem presentation"},
        {"TabSheet1", "Rundvirke", "Round wood"},
        {"TabSheet8", "Bränsle", "Bio-fuel (residues)"},
        {"TabSheet10", "Skogsdata", "Forest data"},
        {"TabSheet36", "Areal", "Area"},
        {"TabSheet22", "Kartor", "Maps"},
        {"TabSheet41", "Filinformation", "File info"},
        {"Logg", "Logg", "Log"},
        {"TabSheet37", "Exportera data", "Exporting data"},
        {"TabSheet42", "Geografisk avgränsning", "Geographic delimitation"},
        {"GroupBox1", "Filinformation", "File information"},
        {"GroupBox2", "Maskininformation", "Machine information"},
        {"GroupBox3", "Förarinformation", "Operator information"},
        {"GroupBox4", "Objektinformation", "Object information"},
        {"rbAbs1", "Absoluta värden", "Absolute values"},
        {"rbAbs2", "Absoluta värden", "Absolute values"},
        {"rbRel1", "Relativa värden per diameterklass (%)", "Relative values per diameter class (%)"},
        {"rbRel2", "Relativa värden per diameterklass (%)", "Relative values per diameter class (%)"},
        {"TabSheet4", "Per trädslag", "Per species"},
        {"TabSheet5", "Per produktgrupp", "Per product group"},
        {"TabSheet6", "Per produkt", "Per product"},
        {"TabSheet20", "Stampris", "Stem price"},
        {"TabSheet52", "Toppdiameter", "Top diameter"},
        {"TabSheet57", "Barkandel", "Proportion of bark"},
        {"TabSheet14", "Totalt", "Total"},
        {"TabSheet15", "Antal", "No of logs"},
        {"TabSheet16", "Volym (m3fub)", "Volume (m3sub)"},
        {"TabSheet17", "Totalt", "Total"},
        {"TabSheet18", "Antal", "No of logs"},
        {"TabSheet33", "Fördelningsmatris", "Distribution matrix"},
        {"TabSheet46", "Avvikelsematris", "Deviation matrix"},
        {"TabSheet47", "Fördelningsgrad", "Degree of distribution"},
        {"TabSheet48", "Begränsningsmatris", "Limitation matrix"},
        {"TabSheet54", "Produkt-lista", "Product list"},
        {"TabSheet55", "Fix matris volym (m3fub)", "Fix volume matrix (m3sub)"},
        {"TabSheet56", "Prismatris", "Price matrix"},
        {"TabSheet59", "Värdematris", "Value matrix"},
        {"cbBarr", "Barr", "Needles"},
        {"cbGrenar", "Grenar", "Branches"},
        {"cbToppar4", "Toppar <5 cm", "Tops <5 cm"},
        {"cbToppar6", "Toppar >5 cm", "Tops >5 cm"},
        {"cbStubbe", "Stubbe", "Stump"},
        {"cbRotter", "Rötter", "Roots"},
        {"TabSheet7", "Grotprognos", "Branches/Tops"},
        {"TabSheetStubbe", "Stubbprognos", "Stump"},
        {"lblRot", "Vid toppdiameter över 15 cm för minst 1 m utmatad längd indikeras rötskadad gran av följande produkter:", "With a top diameter over 15 cm for at least 1 m feeded length, rot on spruce is indicated by the following products:"},
        {"GroupBox15", "Alternativ", "Alternative"},
        {"cbInklFalldasAreal", "Inkludera fällda stammars koordinater", "Include coordinated from felled stems"},
        {"cbImpediment", "Behandla ej avverkad areal", "Handle not harvested area"},
        {"GroupBox11", "Beräknad areal", "Calculated area"},
        {"lblBerAreal", "Beräknar...", "Beräknar..."},
        {"btnBerAreal", "Beräkna på nytt", "Re-calculate"},
        {"cbAnvBerAreal", "Använd skattning för nyckeltal", "Used for calc key figures"},
        {"lblEdErsBerAreal", "Använd eget värde: ", "User own value:"},
        {"GroupBox7", "Area runt avverkningspositioner", "Area surounding harvesting positions"},
        {"Label3", "Radie", "Radius"},
        {"GroupBox10", "Area mellan avverkningspositioner", "Area between harvesting positions"},
        {"cbArealMellan", "Räknas med", "Calculated with"},
        {"Label11", "Bredd", "Width"},
        {"lblEdAvst", "Största avst. för markering", "Max distance for marking:"},
        {"cbUttHa", "Per hektar", "Per hectare"},
        {"TabSheet21", "Inställningar för prognos", "Settings for prognosis"},
        {"TabSheet2", "Prognos kvarvarande skog", "Prognosis remaining forest"},
        {"TabSheet39", "Uttag", "Extracted"},
        {"GroupBox12", "Min. DBH för brytning", "Min DBH for stump extraction"},
        {"TabSheet61", "Trädhöjder", "Tree height plot"},
        {"CategoryPanel1", "Inställningar för stamfelsved", "Settings for stem defect logs"},
        {"TabSheet62", "Sammanslagna stammar", "Merged stems"},
        {"TabSheet35", "Sammanställning", "Summary"},
        {"TabSheet9", "Stammar", "Stems"},
        {"TabSheet24", "Grundyta", "Basal area"},
        {"TabSheet26", "Volym", "Volume"},
        {"TabSheet27", "Trädhöjd", "Tree heights"},
        {"TabSheet30", "H15/H25", "H15/H25"},
        {"TabSheet28", "Gallringsstyrka", "Thinning strength"},
        {"GroupBox13", "För toppdiameter större än", "Top diameter larger than"},
        {"GroupBox14", "Avverkningstyp", "Harvesting type"},
        {"rbGallring", "Gallring", "Thinning"},
        {"rbSlutavv", "Slutavverkning", "Final felling"},
        {"lblAlder", "Ålder:", "Age"},
        {"lblUttKvot", "Gallringskvot:", "Thinning quotient"},
        {"lblUttProc", "Gallringsstyrka:", "Thinning strength"},
        {"cbAutoGallringskvot", "Automatisk justering av gallringskvot", "Auto adjustment of thinnign quotient"},
        {"TabSheet51", "Avverkningsordning", "Order of harvesting"},
        {"TabSheet23", "Trädslag", "Species groups"},
        {"TabSheet31", "Volym", "Volume"},
        {"TabSheet32", "Medelstam", "Mean stem volume"},
        {"TabSheet25", "Ståndortsindex", "Site index"},
        {"TabSheet29", "Rötskadad gran", "Spruce with root rot"},
        {"TabSheet11", "Grundinfo", "Basic info"},
        {"TabSheet12", "Trädslag", "Species groups"},
        {"TabSheet13", "Produkter", "Products"},
        {"TabSheet50", "Inställningsdokument för Xylocalc", "Settings for Xylocalc"},
        {"TabSheet38", "Enligt standard för data om skog och brukande av skog", "According to Forestand (Swedish gml)"},
        {"rbTextfil", "Skapa en textfil med valda fält på stamnivå", "Create text file with fields per stem"},
        {"rbShape", "Skapa shapefil(er) där valda attribut samsas", "Create shape file(s) with selected fields"},
        {"Label17", "Klar!", "Done!"},
        {"cbInklFelledStems", "inkludera fällda stammar", "Include felled stems"},
        {"cbInklStockdata", "inkludera stockdata", "Include log data"},
        {"btnExportera", "Exportera", "Export"},
        {"lblEdShpName", "Filnamn:", "File name:"},
        {"GroupBox17", "Attribut/fält att inkludera", "Include following fields"},
        {"btnKryssaSamtliga", "Kryssa i/ur samtliga", "Activate/deactivate all fields"},
        {"cbInklBio", "Bränsleanpassning på/av", "Fuel adaption on/off"},
        {"cbInklBioStubbe", "Prognos stubbuttag", "Prognosis stump extraction"},
        {"cbInklDbh", "DBH (mm)", "DBH"},
        {"cbInklGrot", "Grotkvantitet", "Quant. branches/tops"},
        {"cbInklGrotKv", "Grot", "Branches and tops"},
        {"cbInklGrotskotning", "Stöd för grotskotning", "Support forwarding branches and tops"},
        {"cbInklHarvDate", "Avverkningstidpunkt", "Harvest date"},
        {"cbInklBoomPos", "Kran-vinklar", "Boom angles"},
        {"cbInklStemCode", "Stamkod", "StemCodes"},
        {"cbInklStumpTreatment", "Stubbbehandling (rotröta)", "StumpTreatment"},
        {"cbInklKoord", "Koordinater:", "Coordinates"},
        {"cbInklMedelstam", "Medelstam", "Mean stem vol"},
        {"cbInklMTH", "Flerträdshanterad", "Multi tree processed"},
        {"cbInklOvreHojd", "Övre höjd (m)", "Dom height"},
        {"cbInklRefDiam", "Referensdiameter (mm)", "Ref diameter"},
        {"cbInklRota", "Bedömd rötskada för gran", "Root rot"},
        {"cbInklSammanslagen", "Sammanslagen", "Merged"},
        {"cbInklSI", "Ståndortsindex", "Site index"},
        {"cbInklStamvolKv", "Stamvolym", "Stem vol"},
        {"cbInklStamvolPkt", "Stamvolym", "Stem volume"},
        {"cbInklStubbe", "Stubbkvantitet", "Stump quantity"},
        {"cbInklToppDiam", "Toppdiameter (mm)", "Top diam"},
        {"CBInklToppHojd", "Toppkapshöjd (cm)", "Height top cut"},
        {"cbInklTopplos", "Topplös", "Without top"},
        {"cbInklTradhojd", "Trädhöjd (cm) ", "Tree height (cm)"},
        {"cbInklTrsl", "Trädslag", "Species"},
        {"cbInklRepeatedCoord", "Upprepade koordinater", "Repeated koordinater"},
        {"cbCoordAttr", "Koordinat-attribut", "Coordinate attributes"},
        {"cbDiamVector", "Diameter-vektor (separat txt-fil)", "Diameter vector (separate txt-file)"},
        {"Label18", "Data knutna till stammar:", "Attributes per stem"},
        {"Label22", "Data summerade kring punkter:", "Data summed per point:"},
        {"Label19", "Data summerade på kvadrater om           m:", "Data summed per squares       m"},
        {"gbStockdataFalt", "Fält att inkludera", "Fields to include per log"},
        {"cbLangd", "Längd", "Length"},
        {"cbM3fpb", "m3fpb", "m3sob"},
        {"cbM3fub", "m3fub", "m3sub"},
        {"cbRotPb", "RotDiaPb", "Butt diam ob"},
        {"cbRotUb", "RotDiaUb", "Butt diam ub"},
        {"cbMittPb", "MittDiaPb", "Mid diam ob"},
        {"cbMittUb", "MittDiaUb", "Mid diam ub"},
        {"cbToppPb", "ToppDiaPb", "Top diam ob"},
        {"cbToppUb", "ToppDiaUb", "Top diam ub"},
        {"cbProdInfo", "ProdInfo", "ProductInfo"},
        {"cbProdNamn", "ProdNamn", "ProductName"},
        {"cbStemDef", "Stamfelsved", "Stemdefect"},
        {"cbTvangskap", "Tvångskap", "Manual cut"},
        {"CBUpprepaStamdata", "Upprepa stamdata för varje stock", "Repeat stem data per log"},
        {"cbLogCoord", "Stock koord.", "Log coord."},
        {"btnBekrAvgr", "Bekräfta geografi", "Confirm geography"},
        {"btnAvbrAvgr", "Avbryt", "Cancel"},
        {"cbInklMissingCoord", "Inkludera stammar utan koordinater", "Include stems without coordinates"},
        {"btnAterstallVal", "Återställ stamval", "Reset stem selection"},
        {"btnLaddaKartaAvgr", "Laddda kartbild", "Load map"},
        {"BtnLaddaGranser", "Laddda urval gränser...", "Load borders"},
        {"cbInklProd", "Inkl. prod.", "Incl. prod."},
    };
    return rows;
}

// The column is the row's place in the table: ApplyLanguage counts the rows and does not read the
// numbers in the first field, so the rows must stay in column order. Columns 2 and 3 exchange
// their axis letters between the languages: column 2 is headed Y in Swedish and X in English.
const std::vector<TCaptionRow>& TrackingHeaderTable()
{
    static const std::vector<TCaptionRow> rows{
        {"0", "TrackingKey", "TrackingKey"},
        {"1", "ObjectKey", "ObjectKey"},
        {"2", "Y (SweRef99)", "X (SweRef99)"},
        {"3", "X (SweRef99)", "Y (SweRef99)"},
        {"4", "Long (WGS84)", "Long (WGS84)"},
        {"5", "Lat (WGS84)", "Lat (WGS84)"},
        {"6", "Altitude", "Altitude"},
        {"7", "CoordinateDate", "CoordinateDate"},
    };
    return rows;
}

namespace {

// Climbs two levels, since QTabWidget puts its pages in an inner stacked widget and not directly
// under itself. Gives null for a widget without a parent, and also when the grandparent is missing
// or of another class, as qobject_cast passes null through. Callers take this null to mean that
// the widget is no tab page.
QTabWidget* TabOwner(const QWidget* page)
{
    // A page sits in the tab widget's stack.
    const QWidget* stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

} // namespace

// The first class that matches decides where the text goes, and the tab test comes last because it
// looks at the parents and not at the widget itself. A group box placed directly as a tab page
// would therefore get its own title set and leave the tab alone. A null control is accepted, so
// the result of a failed findChild can be passed straight in; a widget that matches no test is
// left unchanged.
void SetControlCaption(QWidget* control, const QString& caption)
{
    if (!control)
        return;
    // For a labelled edit the caption is its separate label; the text typed in the field is not
    // touched.
    if (auto* e = qobject_cast<TLabeledEdit*>(control))
        e->editLabel()->setText(caption);
    else if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setText(caption);
    else if (auto* g = qobject_cast<QGroupBox*>(control))
        g->setTitle(caption);
    else if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(caption);
    else if (QTabWidget* tabs = TabOwner(control))
        tabs->setTabText(tabs->indexOf(control), caption);
}

// Must test the classes in the same order as SetControlCaption, or a widget matching two tests
// would be read from another place than it was written to. An empty result can mean an empty
// caption, a null control or a widget that has none.
QString ControlCaption(const QWidget* control)
{
    if (!control)
        return QString();
    if (auto* e = qobject_cast<const TLabeledEdit*>(control))
        return e->editLabel()->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control))
        return g->title();
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    // The const_cast only suits the lookup by indexOf; the page is not changed.
    if (QTabWidget* tabs = TabOwner(control))
        return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(control)));
    return QString();
}

// Takes one of two branches by ChildSwedish. The Swedish one writes the captions of its short
// table and the tracking headings and leaves everything else as it stands, chart titles included.
// The English one goes through the long table and then sets texts that have no row there, such as
// axis titles, series names and a tooltip. The Swedish branch does not undo what the English one
// sets, so the language has to be settled before the first call.
void TChildForm::ApplyLanguage()
{
    // Names are plain ASCII and go through QLatin1String, while texts need fromUtf8 for letters
    // such as å and ö. findChild searches all levels below the window and gives null when nothing
    // matches, which SetControlCaption ignores: a misspelt name in a table shows only as a caption
    // that stays unchanged.
    auto set = [this](const char* name, const char* text) {
        SetControlCaption(findChild<QWidget*>(QLatin1String(name)), QString::fromUtf8(text));
    };
    const auto& header = TrackingHeaderTable();
    if (ChildSwedish) {
        for (const TCaptionRow& r : SwedishCaptionTable())
            set(r.control, r.swedish);
        // Row 0 of the grid holds the headings; with the eight rows of the table, c runs from 0 to
        // 7.
        for (int c = 0; c < static_cast<int>(header.size()); ++c)
            sgTracking->setCell(c, 0, QString::fromUtf8(header[static_cast<size_t>(c)].swedish));
    } else {
        // A row whose english field is null falls back to its Swedish text, so an untranslated
        // caption can be listed without repeating it.
        for (const TCaptionRow& r : EnglishCaptionTable())
            set(r.control, r.english ? r.english : r.swedish);
        cbDiamVector->setToolTip(QStringLiteral("Enabled in Stemlyxis settings."));
        // Not a caption: this changes which button is chosen. It does so on each English call,
        // replacing a choice made earlier, and if the state changes the button emits toggled, so
        // slots connected by then will run.
        rbWGS84->setChecked(true);
        Label20->hide();
        for (int c = 0; c < static_cast<int>(header.size()); ++c)
            sgTracking->setCell(c, 0, QString::fromUtf8(header[static_cast<size_t>(c)].english));
        chartProcCat->setBottomAxisTitle(QStringLiteral("No of stems"));
        const char* series[][2] = {{"serProcCat", "Total number of stems"},
                                   {"serProcCat2", "Single-tree-processed"},
                                   {"serProcCat3", "Multi-tree-processed"}};
        // The first string is the key the chart finds the series by, the second the name given to
        // it. A series the chart does not have is skipped.
        for (const auto& s : series)
            if (QAbstractSeries* ser = chartProcCat->namedSeries(QLatin1String(s[0])))
                ser->setName(QLatin1String(s[1]));
        chartTrslCirkel->setTitle(SelLang(QString::fromUtf8("Andel av volym"), QStringLiteral("Proportion of volume")));
        chartStamvis->setBottomAxisTitle(QStringLiteral("Height (cm)"));
        chartStamvis->setLeftAxisTitle(QStringLiteral("Diameter ob (mm)"));
        ChartStockDim->setBottomAxisTitle(QStringLiteral("Top diameter ub (mm)"));
        ChartStockDim->setLeftAxisTitle(QStringLiteral("Log length (cm)"));
        ChartToppdia->setLeftAxisTitle(QStringLiteral("Diameter at top cut ub (mm)"));
        ChartHeightCurve->setLeftAxisTitle(QStringLiteral("Tree height (cm)"));
        ChartHeightCurve->setBottomAxisTitle(QStringLiteral("Dbh (mm)"));
    }
    // Done for both languages: the narrow column is Altitude and the wide one CoordinateDate,
    // columns 6 and 7 of the heading table.
    sgTracking->setColWidths(6, 50);
    sgTracking->setColWidths(7, 200);
}

// The designed captions: the Swedish texts of the English table, except the
// placeholders that a Swedish window replaces.
void ApplyDesignedCaptions(TChildForm& form)
{
    // The set holds views of the names and no copies, which works because the table is static and
    // outlives it.
    QSet<QLatin1String> placeholders;
    for (const TCaptionRow& r : SwedishCaptionTable())
        placeholders.insert(QLatin1String(r.control));
    // cbBarr is in both tables and is skipped here, while TabSheet2 is only in the English one and
    // gets "Prognos kvarvarande skog". Skipped controls keep the text they have until
    // ApplyLanguage fills them.
    for (const TCaptionRow& r : EnglishCaptionTable())
        if (!placeholders.contains(QLatin1String(r.control)) && r.swedish)
            SetControlCaption(form.findChild<QWidget*>(QLatin1String(r.control)), QString::fromUtf8(r.swedish));
}

} // namespace stemlyx
