#include "export/GmlExport.h"

#include "core/StemlyxChild.h"
#include "export/ExportFiles.h"
#include "export/WindowExportFolder.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/UserSettings.h"

#include <QDir>
#include <QLabel>

namespace stemlyx {

namespace {

// Harvested stems per species group, their volumes in the removal unit,
// HGV and the 2 cm class counts, from the processed stems.
void FillHarvest(const TChildForm& form, TGmlInput& in)
{
    const TMachine& m = form.machine;
    const int unit = form.ComboUttEnhet ? form.ComboUttEnhet->itemIndex() : 0;
    in.volumeUnit = form.ComboUttEnhet ? form.ComboUttEnhet->text() : QString();
    in.harvestSpecies.assign(m.spGrDef.size(), TGmlSpecies{});
    for (size_t k = 0; k < m.spGrDef.size(); ++k)
        in.harvestSpecies[k].name = m.spGrDef[k].spGrName;
    in.harvestDistribution.assign(31, 0.0);
    double d2 = 0, d2h = 0;
    for (const TStem& s : m.stem) {
        const double v = unit == 1 ? s.m3sob : unit == 2 ? s.m3sk : s.m3sub;
        in.harvestStems += 1;
        in.harvestVolume += v;
        const int k = form.spGrIndexDict.value(s.spGrKey, -1);
        if (k >= 0 && k < static_cast<int>(in.harvestSpecies.size())) {
            in.harvestSpecies[static_cast<size_t>(k)].stems += 1;
            in.harvestSpecies[static_cast<size_t>(k)].volume += v;
        }
        const double dd = double(s.dbh) * s.dbh / 1e6;
        d2 += dd;
        d2h += dd * s.forestFuel.tradhojd;
        in.harvestDistribution[static_cast<size_t>(std::clamp(s.dbh / 20, 0, 30))] += 1;
    }
    if (d2 > 0)
        in.harvestHgv = d2h / d2;
}

// Loose volume (m3s) of the residues the forecast selects: every considered
// stem (felled ones with cbInklFalldasGrot), only fuel-adapted ones
// (bioAdapt above 1) for "Bränsleanpassat", weighted by the species'
// forwarding share for "Att skota".
double ResidueVolume(const TChildForm& form)
{
    const TMachine& m = form.machine;
    const int choice = form.ComboGrotUrval ? std::max(0, form.ComboGrotUrval->itemIndex()) : 0;
    const bool felled = form.cbInklFalldasGrot && form.cbInklFalldasGrot->isChecked();
    double total = 0;
    auto add = [&](const TStem& s) {
        if (choice != 0 && s.bioAdapt <= 1)
            return;
        double v = s.forestFuel.grotm3s;
        if (choice == 2) {
            const int k = form.spGrIndexDict.value(s.spGrKey, -1);
            v *= k >= 0 && k < static_cast<int>(m.inhamtArr.size()) ? m.inhamtArr[static_cast<size_t>(k)] : 0.0;
        }
        total += v;
    };
    for (const TStem& s : m.stem)
        add(s);
    if (felled)
        for (const TStem& s : m.felledStem)
            add(s);
    return total;
}

} // namespace

TGmlInput GmlInputOf(TChildForm& form)
{
    const TMachine& m = form.machine;
    TGmlInput in;
    in.areal = m.areal;
    in.useEstimatedArea = form.cbAnvBerAreal && form.cbAnvBerAreal->isChecked();
    in.hasExtent = m.maxX > 0 && m.minX <= m.maxX && m.minY <= m.maxY;
    in.minX = m.minX;
    in.maxX = m.maxX;
    in.minY = m.minY;
    in.maxY = m.maxY;
    in.minRT90X = m.minRT90X;
    in.minRT90Y = m.minRT90Y;
    if (form.rbGmlRT90 && form.rbGmlRT90->isChecked())
        in.srs = TGmlSrs::RT90;
    else if (form.rbGmlSWEREF99 && form.rbGmlSWEREF99->isChecked())
        in.srs = CoordSyst == QLatin1String(kCoordLks92) ? TGmlSrs::Lks92 : TGmlSrs::Sweref99;
    else
        in.srs = TGmlSrs::None;
    in.endDate = m.endDate;
    in.today = ExportNow().date();
    in.stemCount = static_cast<int>(m.stem.size());
    in.SI = m.SI;
    in.xylocalc = m.Xylocalc;
    if (in.xylocalc)
        in.residueVolume = ResidueVolume(form);
    FillHarvest(form, in);
    return in;
}

void TChildForm::ExportGml(const QString& fName)
{
    QStringList memo;
    const QByteArray bytes = GmlDocumentBytes(GmlInputOf(*this), memo);
    Memo7->setLines(memo);
    WriteExportFile(fName, bytes);
}

void TChildForm::btnExporteraGmlClick()
{
    const auto out = OpenExportFolder(*this, *lblEdGmlName);
    if (!out)
        return;
    ExportGml(out->FilePath(QStringLiteral(".xml")));
    Label16->setVisible(true);
}

} // namespace stemlyx
