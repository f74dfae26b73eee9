// The "Exportera" button of the sheet "Shape/text": the text file with the
// diameter-vector file, or the shapefile sets with their companion files.
#include "common/Errors.h"
#include "core/StemlyxChild.h"
#include "export/ExportFiles.h"
#include "export/ExportFolder.h"
#include "export/ShapeExport.h"
#include "export/TextExport.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/UserSettings.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>

namespace stemlyx {

namespace {

// A box without a selection gets its first item selected, so index -1 with three items becomes 0
// both on screen and in the result. An empty box also gives 0. The change to the box is relied on
// by TextExportOptionsOf, which reads the unit texts afterwards.
int UnitOf(TComboBox* box)
{
    if (box->itemIndex() < 0 && box->count() > 0)
        box->setItemIndex(0);
    return std::max(box->itemIndex(), 0);
}

// SWEREF99 is the fallback when neither of the other buttons is checked, unlike CompanionGridOf,
// which then returns None. Here the buttons are also used without a null test, so they must exist.
TExportGrid GridOf(const TChildForm& f)
{
    if (f.rbRT90->isChecked())
        return TExportGrid::RT90;
    if (f.rbWGS84->isChecked())
        return TExportGrid::Wgs84;
    return TExportGrid::Sweref99;
}

TStumpOptions StumpOptionsOf(const TChildForm& f)
{
    TStumpOptions o;
    o.urval = f.ComboStubbUrval->itemIndex();
    // One entry is added per row, ticked or not, so the position in species equals the row in
    // clbTrsl. Adding just the ticked rows would lose that link.
    for (int i = 0; i < f.clbTrsl->count(); ++i)
        o.species.push_back(f.clbTrsl->checked(i));
    // The limit is passed on as typed; nothing is parsed or checked here.
    o.minDbhText = f.edStubbdiam1->text();
    o.swedish = f.ChildSwedish;
    return o;
}

// Rethrowing is the standard way to get at the object behind an exception_ptr. The pointer must
// not be null, which holds for the callers here because they pass current_exception from inside a
// catch block.
QString ErrorText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace

// Fills the part that the text and the shape options have in common, so both exports read these
// boxes alike. The form is not const because UnitOf may select an item.
static void ReadStemAttributeOptions(TChildForm& f, TStemAttributeOptions& o)
{
    o.swedish = f.ChildSwedish;
    o.grid = GridOf(f);
    o.trsl = f.cbInklTrsl->isChecked();
    o.dbh = f.cbInklDbh->isChecked();
    o.stamvol = f.cbInklStamvolPkt->isChecked();
    o.stamvolUnit = UnitOf(f.ComboShpStamPktEnhet);
    o.bio = f.cbInklBio->isChecked();
    o.grot = f.cbInklGrot->isChecked();
    o.grotUnit = UnitOf(f.ComboShpGrotEnhet);
    o.bioStubbe = f.cbInklBioStubbe->isChecked();
    o.stump = StumpOptionsOf(f);
    o.stubbe = f.cbInklStubbe->isChecked();
    o.stubbeUnit = UnitOf(f.ComboShpStubbeEnhet);
    o.rota = f.cbInklRota->isChecked();
    o.mth = f.cbInklMTH->isChecked();
    o.tradhojd = f.cbInklTradhojd->isChecked();
    o.topplos = f.cbInklTopplos->isChecked();
    o.sammanslagen = f.cbInklSammanslagen->isChecked();
    o.toppDiam = f.cbInklToppDiam->isChecked();
    o.toppHojd = f.CBInklToppHojd->isChecked();
    o.harvDate = f.cbInklHarvDate->isChecked();
    o.stemCode = f.cbInklStemCode->isChecked();
    o.stumpTreatment = f.cbInklStumpTreatment->isChecked();
    o.refDiam = f.cbInklRefDiam->isChecked();
    o.boomPos = f.cbInklBoomPos->isChecked();
    o.ovreHojd = f.cbInklOvreHojd->isChecked();
}

TTextExportOptions TextExportOptionsOf(TChildForm& f)
{
    TTextExportOptions o;
    ReadStemAttributeOptions(f, o);
    o.koord = f.cbInklKoord->isChecked();
    o.coordAttr = f.cbCoordAttr->isChecked();
    // The unit texts must be read after ReadStemAttributeOptions: its UnitOf calls select the
    // first item in a box that had no selection, and before that the text need not match the unit
    // index already stored.
    o.stamvolUnitText = f.ComboShpStamPktEnhet->text();
    o.grotUnitText = f.ComboShpGrotEnhet->text();
    o.stubbeUnitText = f.ComboShpStubbeEnhet->text();
    o.repeatedCoord = f.cbInklRepeatedCoord->isChecked();
    o.stockdata = f.cbInklStockdata->isChecked();
    o.upprepa = f.CBUpprepaStamdata->isChecked();
    o.felled = f.cbInklFelledStems->isChecked();
    o.langd = f.cbLangd->isChecked();
    o.tvangskap = f.cbTvangskap->isChecked();
    o.toppPb = f.cbToppPb->isChecked();
    o.toppUb = f.cbToppUb->isChecked();
    o.mittPb = f.cbMittPb->isChecked();
    o.mittUb = f.cbMittUb->isChecked();
    o.rotPb = f.cbRotPb->isChecked();
    o.rotUb = f.cbRotUb->isChecked();
    o.m3fpb = f.cbM3fpb->isChecked();
    o.m3fub = f.cbM3fub->isChecked();
    o.prodInfo = f.cbProdInfo->isChecked();
    o.prodNamn = f.cbProdNamn->isChecked();
    o.stemDef = f.cbStemDef->isChecked();
    o.logCoord = f.cbLogCoord->isChecked();
    o.diamVector = f.cbDiamVector->isChecked();
    return o;
}

// Besides copying the boxes it decides which of the point, square and residue sets are asked for.
// btnExporteraClick starts a writer just for those flags.
TShapeExportOptions ShapeExportOptionsOf(TChildForm& f)
{
    TShapeExportOptions o;
    ReadStemAttributeOptions(f, o);
    o.stamvolKv = f.cbInklStamvolKv->isChecked();
    o.stamvolKvUnit = UnitOf(f.ComboShpStamKvEnhet);
    o.medelstam = f.cbInklMedelstam->isChecked();
    o.grotKv = f.cbInklGrotKv->isChecked();
    o.grotKvUnit = UnitOf(f.ComboShpGrotKvEnhet);
    // The index is passed on unchanged, so a box with no selection is not moved to its first item
    // as UnitOf would do.
    o.grotUrval = f.ComboGrotUrval->itemIndex();
    o.si = f.cbInklSI->isChecked();
    o.grotskotningUnit = UnitOf(f.ComboShpGrotskotningEnhet);
    o.apl = f.cbApl->isChecked();
    o.ghd = f.cbGhd->isChecked();
    // The boxes that ask for each set.
    for (TCheckBox* b : {f.cbInklTrsl, f.cbInklDbh, f.cbInklStamvolPkt, f.cbInklBio, f.cbInklGrot, f.cbInklBioStubbe,
                         f.cbInklStubbe, f.cbInklRota, f.cbInklMTH, f.cbInklTradhojd, f.cbInklTopplos,
                         f.cbInklSammanslagen, f.cbInklToppDiam, f.cbInklHarvDate, f.cbInklRefDiam})
        o.point = o.point || b->isChecked();
    // One ticked box is enough to ask for a set, and no box stands in both lists. Ticking just
    // cbInklSI gives square true and point false; adding cbInklDbh turns both on. A new attribute
    // box has to be entered in a list, or ticking it alone exports nothing.
    for (TCheckBox* b : {f.cbInklStamvolKv, f.cbInklMedelstam, f.cbInklGrotKv, f.cbInklOvreHojd, f.cbInklSI,
                         f.CBInklToppHojd, f.cbInklBoomPos, f.cbInklStemCode, f.cbInklStumpTreatment,
                         f.cbInklRepeatedCoord, f.cbCoordAttr, f.cbDiamVector})
        o.square = o.square || b->isChecked();
    // isVisibleTo asks whether the box would show if GroupBox17 were shown, so the answer does not
    // depend on which sheet is in front. A tick left in a hidden box does not count.
    o.residue = f.cbInklGrotskotning->isVisibleTo(f.GroupBox17) && f.cbInklGrotskotning->isChecked();
    if (o.grid == TExportGrid::Wgs84) {
        // The flag is taken before the next line clears the two sets; in the other order it would
        // stay false and the user would get no notice. With cbInklDbh and cbInklSI ticked in WGS
        // 84, the point set is written, the square set is dropped and skippedInWgs84 is true.
        o.skippedInWgs84 = o.square || o.residue;
        o.square = o.residue = false;
    }
    return o;
}

// Works in stages, each of which can end the export with a message: options are read and checked,
// the folder is prepared, shape names are checked, and then files are written. The options are
// checked before the folder is prepared, so a refused choice creates nothing on disk.
void TChildForm::btnExporteraClick()
{
    EnsureWaitingFills();
    // The result of the previous export is cleared before the first possible return, so an export
    // refused below does not leave the label showing.
    exportOk = false;
    Label17->hide();
    const bool text = rbTextfil->isChecked();
    TTextExportOptions to;
    TShapeExportOptions so;
    // The assignments inside the calls fill the options that the later stages use. Just one branch
    // runs, so the other structure keeps its default values and must not be read.
    const QString invalid = text ? CheckTextExportOptions(to = TextExportOptionsOf(*this))
                                 : CheckShapeExportOptions(machine, so = ShapeExportOptionsOf(*this));
    if (!invalid.isEmpty()) {
        Messages().showMessage(invalid);
        return;
    }
    const ExportFolder out = ExportFolderRule(*this, *lblEdShpName);
    if (!out.ok) {
        Messages().showMessage(out.error);
        return;
    }
    // The shape names can be checked only now because they build on the folder and base name from
    // ExportFolderRule; a text export gives an empty string and passes. rmdir removes just an
    // empty directory, and a folder that existed before is left alone because created is false.
    if (const QString names = text ? QString() : CheckShapeExportNames(so, out.folder, out.baseName);
        !names.isEmpty()) {
        // Nothing is left of a refused export: a folder made for it goes too.
        if (out.created)
            QDir().rmdir(out.folder);
        Messages().showMessage(names);
        return;
    }
    if (text) {
        const QString path = out.FilePath(QStringLiteral("_Stemlyx.txt"));
        try {
            // All lines are built in memory before the file is written, so a failure while they
            // are built also ends in the catch below with no new file.
            WriteExportFile(path, TextFileBytes(StemTextLines(machine, spGrIndexDict, prodIndexDict, to)));
        } catch (...) {
            Messages().showMessage(SelLang(QStringLiteral("Kunde inte generera textfil. Prova att korta filnamnet."),
                                           QStringLiteral("Could not generate text file. Try shorter file name.")) +
                                   QStringLiteral("\n") + ErrorText(std::current_exception()));
            return;
        }
        // The main text file decides the result. A diameter vector that was not read in leaves
        // this true and adds a message, while a failed write of the vector file sets it back to
        // false.
        exportOk = true;
        if (to.diamVector) {
            // ParseDiameterVector is the setting in force, while ReadParseDiameterVectorSetting
            // gives the stored one. Comparing them tells a user who has ticked the setting too
            // late apart from one who has not ticked it, and the two need different advice.
            if (!ParseDiameterVector) {
                // The readers parse diameter vectors by the setting in force
                // when the file was opened: a tick made since then does not
                // reach this window's stems.
                if (ReadParseDiameterVectorSetting())
                    Messages().showMessage(SelLang(
                        QStringLiteral("Kunde inte generera textfil för dia-vektor. \"Läs in diameter vektor\" är "
                                       "ikryssad men gäller ännu inte: den börjar gälla när inställningsfönstret "
                                       "öppnas igen eller programmet startas om. Dia-vektorn läses när filen "
                                       "öppnas: öppna sedan filen igen."),
                        QStringLiteral("Could not generate text file with dia vector. \"Parse diameter vector\" is "
                                       "ticked but not yet in force: it takes effect when the settings window is "
                                       "opened again or the program is restarted. The dia vector is read when the "
                                       "file is opened: then open the file again.")));
                else
                    Messages().showMessage(SelLang(
                        QStringLiteral("Kunde inte generera textfil för dia-vektor. Kontrollera inställningarna så "
                                       "att Dia-vektorn läses in! Dia-vektorn läses när filen öppnas: öppna filen "
                                       "igen när inställningen är ändrad."),
                        QStringLiteral("Could not generate text file with dia vector. Check settings so that the dia "
                                       "vector is parsed! The dia vector is read when the file is opened: open the "
                                       "file again after changing the setting.")));
            } else {
                try {
                    WriteExportFile(out.FilePath(QStringLiteral("_DiaVector_Stemlyx.txt")),
                                    TextFileBytes(DiaVectorLines(machine)));
                } catch (...) {
                    // The first text file stays on disk; just the success label is withheld.
                    exportOk = false;
                    Messages().showMessage(SelLang(QStringLiteral("Kunde inte generera textfil för dia-vektor."),
                                                   QStringLiteral("Could not generate text file with dia vector.")) +
                                           QStringLiteral("\n") + ErrorText(std::current_exception()));
                }
            }
        }
        // The text is read back from the finished file, so the clipboard gets what was written,
        // including any character replaced during encoding. This also happens when the vector file
        // failed, since the main file exists by then.
        if (chkbxCopyToClipboard->isChecked()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                QGuiApplication::clipboard()->setText(FromWindows1252(f.readAll()));
            else
                Messages().showMessage(f.errorString());
        }
    } else {
        // Runs one writer and then its companion files. A return here leaves just the lambda, so a
        // set that fails shows its message and the next set is still tried.
        const auto run = [&](auto writer, const char* kind, bool layerFiles) {
            const TShapeSetResult r = writer(machine, spGrIndexDict, so, out.folder, out.baseName);
            if (!r.ok) {
                Messages().showMessage(r.error);
                return;
            }
            try {
                // The companions follow the shapefile because they take their name from r.setName,
                // which the writer returns. The ".prj" is written for each successful set, the
                // layer files just where layerFiles allows them.
                WritePrjFile(r.setName, out.folder);
                if (layerFiles && so.apl)
                    WriteAplFile(r.setName, QString::fromLatin1(kind), out.folder);
                if (layerFiles && so.ghd)
                    WriteGhdOaiFiles(r.setName, QString::fromLatin1(kind), out.folder);
            } catch (...) {
                Messages().showMessage(ErrorText(std::current_exception()));
                return;
            }
            // Reached just when a set and its requested companions were written without an
            // exception. It is not reset by a later failure, so one complete set is enough to show
            // the label.
            exportOk = true;
        };
        // The "bio" layer files look up the field BIOANPASSN, so they are tied to so.bio: a point
        // set asked for by cbInklDbh alone gets its ".prj" but no ".apl" or ".ghd".
        if (so.point)
            run(ExportPointShape, "bio", so.bio);
        // The square set has no layer files; with layerFiles false the empty kind is not used.
        if (so.square)
            run(ExportSquareShape, "", false);
        if (so.residue)
            run(ExportGrotShape, "grot", true);
        // This notice comes after the writers, so a point set asked for at the same time has
        // already been handled.
        if (so.skippedInWgs84)
            Messages().showMessage(
                SelLang(QStringLiteral("Koordinatsystemet WGS 84 är valt: kvadrat- och grotshapefilerna skrivs "
                                       "bara i RT90 eller SWEREF99 och skrevs inte."),
                        QStringLiteral("WGS 84 is chosen as coordinate system: the square and residue shape files "
                                       "are written only in RT90 or SWEREF99 and were not written.")));
    }
    Label17->setVisible(exportOk);
}

} // namespace stemlyx
