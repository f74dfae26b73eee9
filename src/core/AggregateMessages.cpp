/*
 * Builds the Swedish or English texts about files that an aggregated window refuses or questions,
 * and sends them on. Each message is a TBoxKind, the heading and settings shared by files with the
 * same trouble, plus one item per file; both go to AddToOpeningBox, which collects them for the
 * opening. Log lines are written separately, so box and log can word the same fact differently.
 * ReportNotProcessed alone leaves the logging to its caller and returns the line for it.
 */
#include "core/AggregateMessages.h"

#include "core/OpeningBox.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <optional>

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Beyond this the distance is taken for positions read as 0.
constexpr int kZeroPositionDistance = 500000;

} // namespace

void ReportFarFile(TChildForm& f, const QString& name, int stems, int distance)
{
    // Strictly greater: a distance of 500000 is still written out in metres, while 500001 gives
    // the text about zero coordinates and no figure.
    const bool zero = distance > kZeroPositionDistance;
    AddToOpeningLog(f.Memo9, name + QStringLiteral("(") + QString::number(stems) +
                    (zero ? U(" stammar, troligen 0-värden på koordinater")
                          : U(" stammar, avstånd:") + QString::number(distance) + QStringLiteral(" m)")));
    // The name is joined on outside arg(), so a "%1" in a file name is not taken for a place to
    // fill. With 12 stems at 3500 m the English item reads "a.hpr (12 stems, distance 3500 m)".
    const QString item =
        name + QStringLiteral(" (") +
        (zero ? f.SelLang(U("%1 stammar, troligen 0-värden på koordinater"), U("%1 stems, probably zero coordinates"))
                    .arg(stems)
              : f.SelLang(U("%1 stammar, avstånd %2 m"), U("%1 stems, distance %2 m")).arg(stems).arg(distance)) +
        QStringLiteral(")");
    // With no source file taken yet, value(0) gives an empty string instead of failing.
    const QString first = FileNamePart(f.aggrSourceFiles.value(0));
    TBoxKind kind;
    kind.heading = f.SelLang(U("För stort avstånd mellan stammar i filer som ska slås samman. Jämförda med stammarna "
                               "som redan lästs in (den första filen, %1) läses dessa filer inte in:"),
                             U("Too large distance between stems to merge files. Compared with the stems already read "
                               "(the first file, %1) these files are not parsed:"))
                       .arg(first);
    kind.swedish = f.ChildSwedish;
    const QString alone =
        f.SelLang(U("För stort avstånd mellan stammar i filer som ska slås samman. Jämförd med stammarna som redan "
                    "lästs in (den första filen, %1) läses denna fil inte in:"),
                  U("Too large distance between stems to merge files. Compared with the stems already read (the "
                    "first file, %1) this file is not parsed:"))
            .arg(first) +
        kind.afterHeading + item;
    AddToOpeningBox(kind, item, alone);
    AddToOpeningLog(f.Memo6, f.SelLang(U("Filen läses inte in, för stort avstånd till den första filen, %1: "),
                               U("File not parsed, too large distance to the first file, %1: "))
                                  .arg(first) +
                              item);
}

QString ReportNotProcessed(TChildForm& f, const QString& reported)
{
    const QString alone = f.SelLang(U("Filen ") + reported + U(" är inte bearbetad med beräkningsmodulen.") +
                                        QStringLiteral("\r\n") +
                                        U("Redovisningen blir felaktig om inte samtliga filer är bearbetade."),
                                    U("File ") + reported + U(" not processed."));
    TBoxKind kind;
    kind.heading = f.SelLang(U("Dessa filer är inte bearbetade med beräkningsmodulen som den första filen:"),
                             U("These files are not processed like the first file:"));
    kind.note = f.SelLang(U("Redovisningen blir felaktig om inte samtliga filer är bearbetade."),
                          U("The report is wrong unless every file is processed."));
    kind.swedish = f.ChildSwedish;
    AddToOpeningBox(kind, reported, alone);
    return alone;
}

void ReportFilesWithoutStems(const QStringList& names, TChildForm* f, bool swedish)
{
    if (names.isEmpty())
        return;
    TBoxKind kind;
    kind.heading = U("Filer utan stammar läses inte in:");
    kind.separator = QStringLiteral(", ");
    kind.afterHeading = QStringLiteral(" ");
    kind.swedish = swedish;
    // One box also when no opening collects.
    std::optional<TOpeningBox> local;
    // Inside an opening its current box is used and local stays empty. Otherwise local lives until
    // the function returns, so every name of the loop is added while the same box exists.
    if (!TOpeningBox::Current())
        local.emplace();
    for (const QString& name : names)
        AddToOpeningBox(kind, name);
    if (f && f->Memo6)
        f->Memo6->addLine(kind.heading + QStringLiteral(" ") + names.join(QStringLiteral(", ")));
}

} // namespace stemlyx
