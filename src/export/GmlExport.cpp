/*
 * Gathers the values of a window into a TGmlInput and writes the GML file from it. A click on the
 * export button opens the folder and calls ExportGml, which gets the input from GmlInputOf, has
 * GmlDocumentBytes turn it into XML, shows the notes in Memo7 and writes the bytes. GmlInputOf
 * first fills the harvest figures from the stems, then replaces them with the computed forest data
 * where that fits the species list, so the second step must follow the first.
 */
#include "export/GmlExport.h"

#include "analyses/ForestData.h"
#include "common/Numbers.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "export/ExportFiles.h"
#include "export/WindowExportFolder.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/UserSettings.h"

#include <QDir>
#include <QLabel>

namespace stemlyx {

double GmlResidueVolume(const TChildForm& form); // GmlFuel.cpp

namespace {

// The Swedish name of a volume unit by its item index (the English window
// names the same units otherwise): 0 m3fub, 1 m3fpb, 2 m3sk.
QString VolumeUnitName(const TComboBox* combo)
{
    // The order must follow the items of the combo box. A missing combo box, or index -1 for no
    // selection, falls back to m3fub.
    static const char* const names[] = {"m3fub", "m3fpb", "m3sk"};
    const int i = combo ? combo->itemIndex() : 0;
    return QLatin1String(names[i >= 0 && i < 3 ? i : 0]);
}

// ok is only ever lowered, never raised, so a run of calls can share one flag that is tested once
// at the end. An unreadable cell counts as 0.
double CellNumber(const TGridCells& g, int c, int r, bool& ok)
{
    const auto v = TryStrToFloat(g.cell(c, r));
    if (!v)
        ok = false;
    return v.value_or(0);
}

// The remaining stand as the prognosis computed it; nothing when it showed
// no result (no area) or its tables are not complete.
std::optional<TGmlPrognosis> PrognosisOf(const TChildForm& form, const TForestDataResults& fd)
{
    const TPrognosisResult& r = fd.prognosis;
    const int n = static_cast<int>(form.machine.spGrDef.size());
    // Covers the highest indexes read below: row 7 and column 3 of kvar, and row n + 2 and column
    // 6 of kvarTrsl.
    if (!r.shown || r.kvar.rows < 8 || r.kvar.cols < 4 || r.kvarTrsl.rows < n + 3 || r.kvarTrsl.cols < 7)
        return std::nullopt;
    TGmlPrognosis p;
    bool ok = true;
    p.unit = VolumeUnitName(form.ComboKvarEnhet);
    // Table columns 1 to 3 become indexes 0 to 2: whole stand, removed, remaining.
    for (int i = 0; i < 3; ++i) {
        p.volume[i] = CellNumber(r.kvar, i + 1, 1, ok);
        p.volumeHa[i] = CellNumber(r.kvar, i + 1, 2, ok);
        p.basal[i] = CellNumber(r.kvar, i + 1, 3, ok);
        p.basalHa[i] = CellNumber(r.kvar, i + 1, 4, ok);
        p.dbh[i] = CellNumber(r.kvar, i + 1, 5, ok);
        p.dgv[i] = CellNumber(r.kvar, i + 1, 6, ok);
        p.hgv[i] = CellNumber(r.kvar, i + 1, 7, ok);
    }
    if (!ok)
        return std::nullopt;
    p.stemsAfter = CellNumber(r.kvarTrsl, 1, n + 2, ok);
    p.stemsAfterHa = CellNumber(r.kvarTrsl, 2, n + 2, ok);
    if (!ok)
        return std::nullopt;
    // An empty cell in this column of the total row means that the shares were not computed.
    p.sharesKnown = !r.kvarTrsl.cell(6, n + 2).isEmpty();
    for (int k = 0; k < n; ++k) {
        TGmlPrognosis::TSpeciesAfter s;
        s.name = form.machine.spGrDef[static_cast<size_t>(k)].spGrName;
        // A flag of its own that nobody tests: a bad species cell becomes 0 and does not discard
        // the whole prognosis.
        bool cellOk = true;
        s.stems = CellNumber(r.kvarTrsl, 1, k + 1, cellOk);
        s.shareStems = CellNumber(r.kvarTrsl, 3, k + 1, cellOk);
        s.shareVolume = CellNumber(r.kvarTrsl, 6, k + 1, cellOk);
        p.species.push_back(s);
    }
    // Sums the bars of the species class by class into 31 classes; bars beyond the last class are
    // dropped.
    p.distribution.assign(31, 0.0);
    for (const QList<QPointF>& bars : r.speciesBars[0])
        for (qsizetype i = 0; i < bars.size() && i < 31; ++i)
            p.distribution[static_cast<size_t>(i)] += bars[i].y();
    p.thinning = form.rbGallring && form.rbGallring->isChecked();
    p.thinningQuotient = form.ComboUttKvot ? form.ComboUttKvot->text() : QString();
    return p;
}

// Harvested stems per species group, their volumes in the removal unit,
// HGV and the 2 cm class counts, from the processed stems.
void FillHarvest(const TChildForm& form, TGmlInput& in)
{
    const TMachine& m = form.machine;
    // The volume picked for each stem follows the same index order as VolumeUnitName, so number
    // and unit name agree.
    const int unit = form.ComboUttEnhet ? form.ComboUttEnhet->itemIndex() : 0;
    in.volumeUnit = VolumeUnitName(form.ComboUttEnhet);
    in.harvestSpecies.assign(m.spGrDef.size(), TGmlSpecies{});
    for (size_t k = 0; k < m.spGrDef.size(); ++k)
        in.harvestSpecies[k].name = m.spGrDef[k].spGrName;
    in.harvestDistribution.assign(31, 0.0);
    double d2 = 0, d2h = 0;
    for (const TStem& s : m.stem) {
        const double v = unit == 1 ? s.m3sob : unit == 2 ? s.m3sk : s.m3sub;
        in.harvestStems += 1;
        in.harvestVolume += v;
        // A stem with an unknown species key still counts in the totals, but in no species.
        const int k = form.spGrIndexDict.value(s.spGrKey, -1);
        if (k >= 0 && k < static_cast<int>(in.harvestSpecies.size())) {
            in.harvestSpecies[static_cast<size_t>(k)].stems += 1;
            in.harvestSpecies[static_cast<size_t>(k)].volume += v;
        }
        // Weights each height by the squared diameter in metres. Stems of 200 mm and 15 m and of
        // 400 mm and 20 m give (0.04 * 15 + 0.16 * 20) / 0.2 = 19 m.
        const double dd = double(s.dbh) * s.dbh / 1e6;
        d2 += dd;
        d2h += dd * s.forestFuel.tradhojd;
        // Integer division picks the class: 145 mm goes to class 7, which starts at 14 cm. 700 mm
        // would be 35 and is held at 30, the last class.
        in.harvestDistribution[static_cast<size_t>(std::clamp(s.dbh / 20, 0, 30))] += 1;
    }
    if (d2 > 0)
        in.harvestHgv = d2h / d2;
}

} // namespace

TGmlInput GmlInputOf(TChildForm& form)
{
    const TMachine& m = form.machine;
    TGmlInput in;
    in.areal = m.areal;
    in.useEstimatedArea = form.cbAnvBerAreal && form.cbAnvBerAreal->isChecked();
    // The object's outline is the stand the maps show.
    const TMachine::TStand stand = MapBounds(m);
    in.hasExtent = stand.maxX > 0 && stand.minX <= stand.maxX && stand.minY <= stand.maxY;
    in.minX = stand.minX;
    in.maxX = stand.maxX;
    in.minY = stand.minY;
    in.maxY = stand.maxY;
    in.minRT90X = stand.minRT90X;
    in.minRT90Y = stand.minRT90Y;
    if (form.rbGmlRT90 && form.rbGmlRT90->isChecked())
        in.srs = TGmlSrs::RT90;
    else if (form.rbGmlSWEREF99 && form.rbGmlSWEREF99->isChecked())
        in.srs = CoordSyst == QLatin1String(kCoordLks92) ? TGmlSrs::Lks92 : TGmlSrs::Sweref99;
    else
        in.srs = TGmlSrs::None;
    in.endDate = m.endDate;
    in.today = ExportNow().date();
    in.stemCount = static_cast<int>(m.stem.size());
    in.xylocalc = m.Xylocalc;
    if (in.xylocalc)
        in.residueVolume = GmlResidueVolume(form);
    FillHarvest(form, in);
    // The machine's site-index text: a site index with an age chosen, the
    // upper height without one.
    const bool withAge = !form.ComboAlderSI || form.ComboAlderSI->itemIndex() >= 0;
    // Only one of the two is filled. A text ending in 24 gives an upper height of 24 when no age
    // is chosen, and 0 if those characters are not a number.
    in.SI = withAge ? m.SI : QString();
    if (!withAge && m.SI.size() >= 2)
        in.upperHeight = StrToFloatDef(m.SI.right(2), 0);
    if (const TForestDataResults* fd = form.forestData.get()) {
        const auto& rows = fd->removalSummary.rows;
        // Row 0 holds the totals and row k + 1 species k. With any other row count the figures
        // from the stems stay.
        if (rows.size() == m.spGrDef.size() + 1) {
            in.harvestStems = rows[0].count;
            in.harvestVolume = rows[0].volume;
            for (size_t k = 0; k < m.spGrDef.size(); ++k) {
                in.harvestSpecies[k].stems = rows[k + 1].count;
                in.harvestSpecies[k].volume = rows[k + 1].volume;
            }
            // Cleared first, so that a height computed from the stems is never paired with totals
            // from the summary.
            in.harvestHgv.reset();
            if (rows[0].d2 > 0)
                in.harvestHgv = rows[0].hgv;
        }
        in.prognosis = PrognosisOf(form, *fd);
        const THeightCurve& h = fd->heightCurve;
        if (in.prognosis && h.s >= 0 && h.pairs > 2) {
            in.heightCurve.assign(h.curve.begin(), h.curve.end());
            in.h15 = h.h15;
            in.h25 = h.h25;
        }
    }
    return in;
}

void TChildForm::ExportGml(const QString& fName)
{
    EnsureWaitingFills();
    QStringList memo;
    const QByteArray bytes = GmlDocumentBytes(GmlInputOf(*this), memo);
    // Set before the file is written, so the notes do not depend on the write.
    Memo7->setLines(memo);
    WriteExportFile(fName, bytes);
}

void TChildForm::btnExporteraGmlClick()
{
    const auto out = OpenExportFolder(*this, *lblEdGmlName);
    // Without a folder nothing is written and the label stays as it is.
    if (!out)
        return;
    ExportGml(out->FilePath(QStringLiteral(".xml")));
    // Stays visible until the sheet is pressed, when the filter set up in WireExportTab hides it.
    Label16->setVisible(true);
}

} // namespace stemlyx
