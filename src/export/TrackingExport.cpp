/*
 * Turns tracking points into tab-separated text, encodes it and writes it when the export button
 * is clicked. Data passes one way: TrackingText builds the whole text, TrackingFileBytes encodes
 * it, and the click handler writes those bytes into the folder that OpenExportFolder gave. The
 * clipboard copy is made from the same bytes after the write has succeeded.
 */
#include "export/TrackingExport.h"

#include "common/Numbers.h"
#include "core/StemlyxChild.h"
#include "export/ExportFiles.h"
#include "export/WindowExportFolder.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/UserSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>

namespace stemlyx {

namespace {
// Removes every trailing tab, blank or other control character.
void TrimEnd(QString& line)
{
    // Codes 0 to 32 count as blank, and a line made up of nothing else ends up empty.
    qsizetype n = line.size();
    while (n > 0 && line[n - 1].unicode() <= 32)
        --n;
    line.truncate(n);
}
} // namespace

QString TrackingText(const std::vector<TTrackData>& points, bool lks92)
{
    const QString grid = lks92 ? QStringLiteral("LKS-92") : QStringLiteral("SweRef99");
    QString head = QStringLiteral("TrackingKey\tObjectKey\tY_(%1)\tX_(%1)\tLong_(WGS84)\tLat_(WGS84)\tAltitude\t"
                                  "CoordinateDate\t")
                       .arg(grid);
    // The heading is built with a tab after its last column; the cut takes it off again.
    TrimEnd(head);
    QString text = head + QStringLiteral("\r\n");
    // 96 characters per point is an estimate that saves regrowing; longer lines still fit.
    text.reserve(static_cast<qsizetype>(points.size()) * 96 + text.size());
    for (const TTrackData& p : points) {
        // A point without a position is left out (the log names it).
        if (!HasTrackPosition(p))
            continue;
        QString line;
        // A negative key is shown as "-", so the column is still filled.
        line += (p.TrackingKey < 0 ? QStringLiteral("-") : QString::number(p.TrackingKey)) + u'\t';
        line += QString::number(p.ObjectKey) + u'\t';
        line += FloatToStr(p.X) + u'\t';
        line += FloatToStr(p.Y) + u'\t';
        line += FloatToStr(p.Longitude) + u'\t';
        line += FloatToStr(p.Latitude) + u'\t';
        line += QString::number(Round(p.Altitude)) + u'\t';
        line += p.CoordinateDateStr + u'\t';
        // With an empty date the line ends in two tabs and both are cut, so it stops at the
        // altitude and has one field less than the heading.
        TrimEnd(line);
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

QByteArray TrackingFileBytes(const std::vector<TTrackData>& points, bool lks92)
{
    return ToAnsi(TrackingText(points, lks92));
}

void TChildForm::BtnExportTrackingClick()
{
    EnsureWaitingFills();
    const auto out = OpenExportFolder(*this, *lblEdShpName);
    if (!out)
        return;
    // The folder step has already run here, so the name edit may have been filled even when no
    // text file is wanted.
    if (!rbTextfil->isChecked())
        return;
    try {
        const QByteArray bytes = TrackingFileBytes(machine.TrackData, CoordSyst == QLatin1String(kCoordLks92));
        WriteExportFile(out->FilePath(QStringLiteral("_Tracking.txt")), bytes);
        // Reached when the write did not throw, so the label stands for a written file.
        Label34->setVisible(true);
        // Decoding the bytes again gives the clipboard the text as the file holds it, after the
        // conversion to ANSI.
        if (chkbxCopyToClipboard->isChecked())
            QApplication::clipboard()->setText(QString::fromLatin1(bytes));
    } catch (const std::exception& e) {
        // The reason carried by the exception follows the general text; the branch below has no
        // reason to add.
        Messages().showMessage(SelLang(QStringLiteral("Kunde inte generera textfil. Prova att korta filnamnet."),
                                       QStringLiteral("Could not generate text file. Try shorter file name.")) +
                               QStringLiteral("\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        Messages().showMessage(SelLang(QStringLiteral("Kunde inte generera textfil. Prova att korta filnamnet."),
                                       QStringLiteral("Could not generate text file. Try shorter file name.")));
    }
}

} // namespace stemlyx
