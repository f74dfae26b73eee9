// The stem report tab: one stem at a time, its facts, logs and biomass, and
// the navigation between stems.
#include "common/Numbers.h"
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include "widgets/Controls.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Dec(double v, int n)
{
    return RoundedText(v, n);
}

} // namespace

// Runs its body once. A repeated connect would add a second connection, and each step of the spin
// box or slider would then draw the report twice.
void TChildForm::WireReportTabs()
{
    if (reportTabsWired)
        return;
    reportTabsWired = true;

    sgStamInfo->setColCount(2);
    // ShowStemReport writes rows 0 to 25 by number, so the row count must cover them. No row is
    // fixed, because the stem number in row 0 is typed over to jump to another stem.
    sgStamInfo->setRowCount(26);
    sgStamInfo->setFixedRows(0);
    sgStamInfo->setFixedCols(1);
    sgStamInfo->setEditable(true);
    sgStamID->setColCount(3);
    sgStamID->setRowCount(1);
    sgStamID->setFixedRows(0);
    sgStamID->setFixedCols(0);
    sgStamID->setColWidths(2, 250);
    sgStamID->setColWidths(0, 160);
    sgStamID->setColWidths(1, 160);
    sgStamInfo->setColWidths(0, 170);
    sgStamInfo->setColWidths(1, 130);
    sgStockInfo->setDefaultColWidth(110);
    sgStockInfo->setColWidths(0, 130);
    // One row for each of the eight labels that ShowStemReport writes; the columns follow the
    // number of logs.
    sgStockInfo->setRowCount(8);
    sgStamKomp->setColCount(2);
    sgStamKomp->setRowCount(4);
    sgMultiTreeControlData->setColCount(15);
    sgMultiTreeControlReject->setColCount(12);
    sgFalldaStammar->setRowCount(17);

    ComboFalldaEnhet->onChange = [this] { ComboFalldaEnhetChange(); };
    ComboFalldaGrotUrval->onChange = [this] { ComboFalldaEnhetChange(); };
    ComboStamEnhet->onChange = [this] { ComboStamEnhetChange(); };
    cbInklFalldaStamordn->onClick = [this] { cbInklFalldaStamordnClick(); };
    sgStamInfo->onKeyPress = [this](QChar& key) { sgStamInfoKeyPress(key); };
    CombobBarkTrsl->onChange = [this] { CombobBarkTrslChange(); };
    RadioGroup1->onClick = [this] { RadioGroup1Click(); };
    // valueChanged is also emitted when code sets the value, which is why the handlers block
    // signals before they move a control.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int) { UpDown1Click(); });
    connect(TrackBar4, &QSlider::valueChanged, this, [this](int) { TrackBar4Change(); });
}

// The spin box and the slider hold the same position, counted from 0. The slider is moved with its
// signals blocked, or TrackBar4Change would run and draw the report a second time.
void TChildForm::UpDown1Click()
{
    {
        const QSignalBlocker block(TrackBar4);
        TrackBar4->setValue(UpDown1->value());
    }
    ShowStemReport();
}

// The spin box has to be set before the report is drawn, because ShowStemReport reads the position
// from it and not from the slider.
void TChildForm::TrackBar4Change()
{
    {
        const QSignalBlocker block(UpDown1);
        UpDown1->setValue(TrackBar4->value());
    }
    ShowStemReport();
}

void TChildForm::ComboStamEnhetChange() { ShowStemReport(); }

// Acts on Enter alone and lets other keys through to the cell. The cell normally reads like "3 of
// 120", which toInt rejects; n is then 0 and the current number is put back.
void TChildForm::sgStamInfoKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    bool ok = false;
    int n = sgStamInfo->cell(1, 0).trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    // The user counts from 1 and the spin box from 0: typing 5 sets position 4, and with a maximum
    // of 119 the numbers 1 to 120 are accepted.
    if (n >= 1 && n <= UpDown1->maximum() + 1) {
        {
            const QSignalBlocker block(UpDown1);
            UpDown1->setValue(n - 1);
        }
        ShowStemReport();
    } else {
        sgStamInfo->setCell(1, 0, QString::number(UpDown1->value() + 1));
    }
}

// Switches between the felling order, which mixes both kinds of stem, and the plain stem list. The
// position restarts at 0, as an index in one list says nothing about the other.
void TChildForm::cbInklFalldaStamordnClick()
{
    const int last = cbInklFalldaStamordn->isChecked() ? static_cast<int>(machine.stemNumArr.size()) - 1
                                                        : static_cast<int>(machine.stem.size()) - 1;
    {
        // Setting a range can clamp the value and emit valueChanged. Both controls are blocked
        // until range and value agree, so the report is drawn once, at the end.
        const QSignalBlocker b1(UpDown1);
        const QSignalBlocker b2(TrackBar4);
        // An empty list gives last = -1 and the range -1 to -1. Setting the value to 0 is then
        // clamped to -1, which ShowStemReport turns away.
        UpDown1->setRange(std::min(0, last), last);
        TrackBar4->setRange(std::min(0, last), last);
        UpDown1->setValue(0);
        TrackBar4->setValue(0);
    }
    ShowStemReport();
}

// Finds the stem for the current position, then draws its profile and fills the tables. A position
// or entry outside its list returns before that, leaving the previous stem on show.
void TChildForm::ShowStemReport()
{
    cbInklFalldaStamordn->setText(
        SelLang(U("Inkludera fällda stammar i stamordningen"), U("Include all felled stem in felling order")));
    const int pos = UpDown1->value();
    const TStem* sp = nullptr;
    bool fromFelled = false;
    // An empty felling order falls back to the plain stem list even when the box is checked.
    if (cbInklFalldaStamordn->isChecked() && !machine.stemNumArr.empty()) {
        if (pos < 0 || pos >= static_cast<int>(machine.stemNumArr.size()))
            return;
        // An entry of the felling order points into one of two lists: felledStem after decoding
        // with FelledIndex, or stem directly. Each index is checked against its own list.
        const int e = machine.stemNumArr[static_cast<size_t>(pos)];
        if (IsFelledEntry(e)) {
            const int k = FelledIndex(e);
            if (k < 0 || k >= static_cast<int>(machine.felledStem.size()))
                return;
            sp = &machine.felledStem[static_cast<size_t>(k)];
            fromFelled = true;
        } else {
            if (e < 0 || e >= static_cast<int>(machine.stem.size()))
                return;
            sp = &machine.stem[static_cast<size_t>(e)];
        }
    } else {
        if (pos < 0 || pos >= static_cast<int>(machine.stem.size()))
            return;
        sp = &machine.stem[static_cast<size_t>(pos)];
    }
    const TStem& s = *sp;
    DrawStemProfile(s);

    auto yesNo = [this](bool b) { return b ? SelLang(U("Ja"), U("Yes")) : SelLang(U("Nej"), U("No")); };
    // A key without a species group leaves the name empty and the breast height 0 instead of
    // stopping the report.
    const int spIndex = spGrIndexDict.value(s.spGrKey, -1);
    const TSpGrDef* spGr =
        spIndex >= 0 && spIndex < static_cast<int>(machine.spGrDef.size()) ? &machine.spGrDef[static_cast<size_t>(spIndex)] : nullptr;
    const QString spName = spGr ? spGr->spGrName : QString();
    const int dbhHeight = spGr ? spGr->dbhHeight : 0;

    sgStamID->setCell(0, 0, "StemKey: " + QString::number(s.stemKey));
    sgStamID->setCell(1, 0, "StemNumber: " + QString::number(s.stemNumber));
    sgStamID->setCell(2, 0, "HarvestDate: " + s.harvDate);

    TStringGrid& g = *sgStamInfo;
    // Some rows are skipped for some stems, such as row 21 for felled ones, so the last stem's
    // values must be cleared first.
    g.clearAll();
    auto row = [&g](int r, const QString& label, const QString& value) {
        g.setCell(0, r, label);
        g.setCell(1, r, value);
    };
    row(0, SelLang(U("Stamnummer"), U("Stem number")),
        QString::number(pos + 1) + SelLang(U(" av "), U(" of ")) + QString::number(UpDown1->maximum() + 1));
    // Without a position the three rows stay blank; a "No" for added coordinates would suggest
    // that there were some.
    const bool positioned = s.stemCoord.SW99X > 0;
    row(1, U("SWEREF 99 X (m)"), positioned ? FloatToStr(s.stemCoord.SW99X) : QString());
    row(2, U("SWEREF 99 Y (m)"), positioned ? FloatToStr(s.stemCoord.SW99Y) : QString());
    row(3, SelLang(U("Tilldelade koordinater"), U("Added coordinates")), positioned ? yesNo(s.assignedCoord) : QString());
    row(5, SelLang(U("Flerträdshanterad"), U("Multi tree handled")), yesNo(s.mth));
    row(6, SelLang(U("Fälld"), U("Felled")), yesNo(s.felled));
    row(7, SelLang(U("Trädslag"), U("Species")), spName);
    QString dbh = QString::number(s.dbh);
    // A negative oldDbh means there is no earlier value. Otherwise it follows in brackets, as in
    // "182 (175)".
    if (s.oldDbh >= 0)
        dbh += " (" + QString::number(s.oldDbh) + ")";
    row(8, U("DBH (mm)"), dbh);
    row(9, SelLang(U("Brösthöjd (cm)"), U("Breast height (cm)")), QString::number(dbhHeight));
    const int mth = s.mth ? 1 : 0;
    QString ref = QString::number(s.refDiam);
    // The old DBH also belongs to the reference diameter when both are taken at the same height.
    if (dbhHeight == machine.refDiamHeight[static_cast<size_t>(mth)] && s.oldDbh >= 0)
        ref += " (" + QString::number(s.oldDbh) + ")";
    row(10, SelLang(U("Referensdiam. (mm)"), U("Reference diam. (mm)")), ref);
    // The first two heights are for ordinary stems and the next two for felled ones, each pair
    // ordered single tree, multi tree. A felled multi-tree stem reads index 3.
    row(11, SelLang(U("Ref.diam.höjd (cm)"), U("Ref. diam. height (cm)")),
        QString::number(machine.refDiamHeight[static_cast<size_t>(fromFelled ? mth + 2 : mth)]));
    row(13, SelLang(U("Toppkapsdiam. (mm)"), U("Last diam. (mm)")), fromFelled ? QString() : QString::number(s.diamLastCut));
    row(14, SelLang(U("Toppkapshöjd (cm)"), U("Height last diam. (cm)")),
        fromFelled ? QStringLiteral("0") : QString::number(s.heightLastCut));
    const TForestFuel& ff = s.forestFuel;
    row(15, SelLang(U("Skattad höjd (cm)"), U("Est. height (cm)")), FigureText(ff.tradhojd * 100));
    row(16, SelLang(U("Övre höjd (m)"), U("Dominant height (m)")), ff.ovrehojd);
    row(17, SelLang(U("Krongräns (cm)"), U("Crown base (cm)")), FigureText(ff.krongrans * 100));
    row(19, SelLang(U("Volym (m3fpb)"), U("Vol. (m3sob)")), Dec(s.m3sob, 3));
    row(20, SelLang(U("Volym (m3fub)"), U("Vol. (m3sub)")), Dec(s.m3sub, 3));
    // Only 0.9 of toppvolym is added to the volume under bark: 0.500 and 0.010 give 0.509. Without
    // a top volume the value is blank.
    if (!s.felled)
        row(21, SelLang(U("Volym m. topp (m3fub)"), U("Vol. w. top (m3sub)")),
            ff.toppvolym > 0 ? Dec(s.m3sub + 0.9 * ff.toppvolym, 3) : QString());
    row(23, SelLang(U("Bränsleanpassad"), U("Fuel adapted")), yesNo(s.bioAdapt != 0));
    row(24, SelLang(U("Topplös"), U("No top")), yesNo(ff.topplos));
    row(25, SelLang(U("Sammanslagen"), U("Merged")), yesNo(ff.sammanslagen));

    lblTrsl->setAlignment(Qt::AlignCenter);
    lblTrsl->setText(spName);
    imMth->setVisible(s.mth);
    imBio->setVisible(s.bioAdapt != 0);
    imNoTop->setVisible(ff.topplos);
    imJoined->setVisible(ff.sammanslagen);
    lblRepeatedCoordStm->setVisible(false);
    if (s.stemCoordRepeated)
        lblRepeatedCoordStm->setVisible(true);

    TStringGrid& lg = *sgStockInfo;
    lg.clearAll();
    if (!s.felled) {
        const QStringList labels{SelLang(U("Stock"), U("Log")),
                                 SelLang(U("Produkt"), U("Product")),
                                 SelLang(U("Tvångskap"), U("Manual cut")),
                                 SelLang(U("Längd"), U("Length")),
                                 SelLang(U("Toppdiam. pb (mm)"), U("Top diam. ob (mm)")),
                                 SelLang(U("Toppdiam. ub (mm)"), U("Top diam. ub (mm)")),
                                 SelLang(U("Volym (m3fpb)"), U("Vol. (m3sob)")),
                                 SelLang(U("Volym (m3fub)"), U("Vol. (m3sub)"))};
        for (int r = 0; r < labels.size(); ++r)
            lg.setCell(0, r, labels[r]);
        // One column per log after the labels, so a stem without logs keeps the label column
        // alone.
        lg.setColCount(static_cast<int>(s.log.size()) + 1);
        for (size_t j = 0; j < s.log.size(); ++j) {
            const TLog& l = s.log[j];
            const int c = static_cast<int>(j) + 1;
            lg.setCell(c, 0, QString::number(c));
            const int pi = prodIndexDict.value(l.prodKey, -1);
            if (pi >= 0 && pi < static_cast<int>(machine.prodDef.size()))
                lg.setCell(c, 1, machine.prodDef[static_cast<size_t>(pi)].prodName);
            // Only cuts with another reason than the automatic one are shown, so a filled cell
            // stands out.
            if (l.manCutReason != QLatin1String("Automatic"))
                lg.setCell(c, 2, l.manCutReason);
            lg.setCell(c, 3, QString::number(l.logLength));
            lg.setCell(c, 4, QString::number(l.diamTopOb));
            lg.setCell(c, 5, QString::number(l.diamTopUb));
            lg.setCell(c, 6, Dec(l.m3sob, 3));
            lg.setCell(c, 7, Dec(l.m3sub, 3));
        }
    }

    TStringGrid& kg = *sgStamKomp;
    kg.clearAll();
    kg.setCell(0, 0, SelLang(U("Enhet"), U("Unit")));
    kg.setCell(0, 1, SelLang(U("Grot"), U("Branch/top")));
    kg.setCell(0, 2, SelLang(U("Stubbe"), U("Stump")));
    kg.setCell(0, 3, SelLang(U("Totalt"), U("Total")));
    double B = 0, St = 0;
    // Branches and stump are read in the same unit so that they can be added. An index outside 0
    // to 5 leaves both at 0.
    switch (ComboStamEnhet->itemIndex()) {
    case 0: B = ff.grotKgTS; St = ff.stubbeKgTS; break;
    case 1: B = ff.grotKg; St = ff.stubbeKg; break;
    case 2: B = ff.grotm3s; St = ff.stubbem3s; break;
    case 3: B = ff.grotm3fub; St = ff.stubbem3fub; break;
    case 4: B = ff.grotkWhTorr; St = ff.stubbekWhTorr; break;
    case 5: B = ff.grotkWhFuktig; St = ff.stubbekWhFuktig; break;
    default: break;
    }
    kg.setCell(1, 1, Dec(B, 1));
    kg.setCell(1, 2, Dec(St, 1));
    // The sum is taken before rounding, so it can differ from the figures shown: 1.04 and 1.04
    // appear as 1.0 each but total 2.1.
    kg.setCell(1, 3, Dec(B + St, 1));
}

} // namespace stemlyx
