/*
 * Turns the processed stems of a window into a StanForD classic INV file in the export folder.
 * BuildInvFile first gives the species groups their codes from a fixed table, then walks the stems
 * once, growing parallel lists of blank-separated numbers, and finally adds the lists as numbered
 * variables. The button handler has the complete bytes in hand before it writes, so a stem with an
 * unknown species group key raises before the file is touched.
 */
#include "export/InvExport.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "export/ExportFiles.h"
#include "export/WindowExportFolder.h"
#include "widgets/Controls.h"

#include <QDir>
#include <QLabel>

#include <array>

namespace stemlyx {

namespace {
struct TInvSpecies {
    const char* name; // UTF-8
    int code;
};
// Row order matters: InvSpeciesRow falls back to row 3 by number, and the names and codes are
// written in this order as 120/1 and 120/3. A code is not simply the row plus one, since row 7 has
// code 9.
const std::array<TInvSpecies, 8> kInvSpecies = {{{"Tall", 1},
                                                 {"Gran", 2},
                                                 {"Björk", 3},
                                                 {"Ö.Löv", 4},
                                                 {"Ö.Barr", 5},
                                                 {"Conto.", 6},
                                                 {"Torra", 7},
                                                 {"Ek", 9}}};
} // namespace

int InvSpeciesRow(const QString& spGrName, bool* listed)
{
    const QString name = SwedishSpelling(spGrName);
    int row = 3;
    bool found = false;
    // There is no break at a match, so a later row overrides an earlier one: a name holding both
    // "Gran" and "Torra" ends at row 6, code 7.
    for (int r = 0; r < static_cast<int>(kInvSpecies.size()); ++r)
        if (name.contains(QString::fromUtf8(kInvSpecies[static_cast<size_t>(r)].name), Qt::CaseInsensitive)) {
            row = r;
            found = true;
        }
    if (listed)
        *listed = found;
    return row;
}

int InvSpeciesCode(int row)
{
    // at() throws std::out_of_range for a row outside 0 to 7; a negative row becomes a huge index
    // in the cast and throws as well.
    return kInvSpecies.at(static_cast<size_t>(row)).code;
}

std::unique_ptr<tinvobj> BuildInvFile(const TMachine& machine, const QHash<int, int>& spGrIndexDict,
                                      const QString& baseName, const QDateTime& now, QStringList* log)
{
    auto inv = std::make_unique<tinvobj>();
    const QString lf = QStringLiteral("\n");
    auto blank = [](qint64 v) { return u' ' + QString::number(v); };

    std::vector<int> groupCodes;
    // Runs parallel to groupCodes. 1 marks a group that matched no row and is not yet logged; the
    // stem loop clears it at the group's first stem.
    std::vector<char> unlisted;
    groupCodes.reserve(machine.spGrDef.size());
    for (const TSpGrDef& g : machine.spGrDef) {
        bool listed = false;
        groupCodes.push_back(InvSpeciesCode(InvSpeciesRow(g.spGrName, &listed)));
        unlisted.push_back(listed ? 0 : 1);
    }

    QString names, codes, species, dbh, hasHeight, heightKinds, heights;
    for (const TInvSpecies& s : kInvSpecies) {
        names += lf + QString::fromUtf8(s.name);
        codes += blank(s.code);
    }
    for (const TStem& stem : machine.stem) {
        const auto it = spGrIndexDict.constFind(stem.spGrKey);
        // The index must lie within groupCodes, which has one entry per species group, so an
        // out-of-range dictionary value is refused like a missing key.
        if (it == spGrIndexDict.constEnd() || it.value() < 0 || it.value() >= static_cast<int>(groupCodes.size()))
            throw ERunError(ERunError::Kind::Other,
                            QStringLiteral("Species group key %1 not found").arg(stem.spGrKey).toStdString());
        const size_t k = static_cast<size_t>(it.value());
        species += blank(groupCodes[k]);
        if (unlisted[k] && log) {
            unlisted[k] = 0;
            log->append(QString::fromUtf8("INV: trädslaget \"%1\" finns inte i trädslagstabellen; det exporteras "
                                          "med koden %2 (Ö.Löv).")
                            .arg(machine.spGrDef[k].spGrName)
                            .arg(groupCodes[k]));
        }
        dbh += blank(stem.dbh);
        const double h = stem.forestFuel.tradhojd;
        hasHeight += h > 0 ? QStringLiteral(" 1") : QStringLiteral(" 0");
        // A stem without a height adds nothing to the two height lists, which are then shorter
        // than the stem list and pair up with the 1s in hasHeight. Heights 18.5, 0 and 21 give " 1
        // 0 1" and " 1850 2100".
        if (h > 0) {
            heightKinds += QStringLiteral(" 50");
            heights += blank(Round(h * 100));
        }
    }
    // A berAreal of 2.5 is written as 25000, and the same text serves both 670 and 671.
    const QString area = u' ' + FloatToStr(machine.areal.berAreal * 10000);

    // In these calls the last argument is true exactly where the value starts with a line feed.
    inv->addStanfordVar(1, 2, lf + QStringLiteral("INV Silvanor Stemlyx"), true);
    inv->addStanfordVar(1, 3, lf + QStringLiteral("ISO 8859-1"), true);
    inv->addStanfordVar(2, 1, lf + ClassicValue(baseName), true);
    inv->addStanfordVar(12, 4, lf + ClassicDateTime(now), true);
    // Must equal the number of rows in kInvSpecies, whose names and codes go into 120/1 and 120/3.
    inv->addStanfordVar(111, 1, QStringLiteral("8"), false);
    inv->addStanfordVar(120, 1, names, true);
    inv->addStanfordVar(120, 3, codes, false);
    inv->addStanfordVar(651, 1, QStringLiteral(" 1"), false);
    inv->addStanfordVar(222, 3, blank(static_cast<qint64>(machine.stem.size())), false);
    inv->addStanfordVar(652, 1, species, false);
    inv->addStanfordVar(653, 1, dbh, false);
    inv->addStanfordVar(654, 1, hasHeight, false);
    inv->addStanfordVar(655, 1, heightKinds, false);
    inv->addStanfordVar(656, 1, heights, false);
    inv->addStanfordVar(670, 1, area, false);
    inv->addStanfordVar(671, 1, area, false);
    return inv;
}

QByteArray InvFileBytes(const TMachine& machine, const QHash<int, int>& spGrIndexDict, const QString& baseName,
                        const QDateTime& now, QStringList* log)
{
    return BuildInvFile(machine, spGrIndexDict, baseName, now, log)->printToBytes();
}

void TChildForm::BtnExporteraInvClick()
{
    EnsureWaitingFills();
    const auto out = OpenExportFolder(*this, *LblEdInvName);
    if (!out)
        return;
    QStringList log;
    const QByteArray bytes = InvFileBytes(machine, spGrIndexDict, out->baseName, ExportNow(), &log);
    WriteExportFile(out->FilePath(QStringLiteral(".inv")), bytes);
    // Shown after the write, so an exception from building or writing the file leaves the memo as
    // it was.
    if (Memo6)
        Memo6->addLines(log);
    Label24->setVisible(true);
}

} // namespace stemlyx
