// Feeding a further file into an aggregated window, and the local completion
// of the aggregate.
#include "common/Numbers.h"
#include "core/AggregateMessages.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/SimpleXylocalc.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"

#include "widgets/AppState.h"
#include "widgets/Controls.h"

namespace stemlyx {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Takes the file through three gates: it must hold stems, lie near enough to those already read,
// and be read without an exception. Each way out before AcceptAggregateFile undoes the frame
// bookkeeping for fileNo. An empty file is told through ErrorStr, a distant one through
// ReportFarFile, a failing one by the exception passed on.
void TChildForm::ReadUniqueStems(int fileNo, QString& ErrorStr)
{
    // The checks and readers below read the document of this file, whatever
    // schema the window's first file had.
    const QVariant version = HprDocV2.GetAttribute("version");
    // A missing version attribute, or one that is no number, counts as 0. The scope object must
    // live through the whole function, as the readers are called under it.
    reading::TVersionScope scope(*this, version.isValid() ? static_cast<float>(StrToFloatDef(version.toString(), 0)) : 0.0f);
    const QString name = FileNamePart(OpenFileList.value(fileNo));
    const auto machineNode = HprDocV2.Get_Machine()[0];
    const int count = machineNode.Get_Stem().Count();
    if (count < 1) {
        ErrorStr += name + QStringLiteral(", ");
        reading::UndoFrameBookkeeping(*this, fileNo);
        return;
    }

    int distance = 0;
    // Checked before the snapshot and before StemTotal is touched, so a refusal here needs only
    // the bookkeeping undone.
    if (!CheckMergeDistance(distance)) {
        reading::UndoFrameBookkeeping(*this, fileNo);
        ReportFarFile(*this, name, count, distance);
        return;
    }

    // A reader that fails leaves the window as it was before the file.
    const reading::TWindowSnapshot before(*this);
    try {
        // Every further file's definitions are read (also after files that
        // held only felled stems), the first file's once, at the creation.
        const std::shared_ptr<xml::Document> doc = HprDocV2.OwnerDocument();
        // Compares with the document whose definitions were read last; lock() gives null once that
        // one is gone, which differs from the live document. The mark is set only after
        // ReadDefinitions returns, so a failed reading is not remembered as done.
        if (doc != definitionsDocument.lock()) {
            ReadDefinitions();
            definitionsDocument = doc;
        }
        // Both bounds are inclusive: 40 stems are read as 0 to 39.
        StemTotal += count;
        ReadStems(aggrMachine, 0, count - 1);
    } catch (...) {
        before.Restore(*this);
        reading::UndoFrameBookkeeping(*this, fileNo);
        throw;
    }
    AcceptAggregateFile(fileNo, HprDocV2.OwnerDocument().get());
    QStringList lines;
    if (aggrStand.distance >= 0)
        lines << MergedFileText(aggrStand.distance, ChildSwedish);
    if (const QString bytes = reading::Windows1252BytesLine(*this, HprDocV2.OwnerDocument().get()); !bytes.isEmpty())
        lines << bytes;

    const auto objectDef = machineNode.FindChild("ObjectDefinition");
    const auto extension = objectDef ? objectDef.FindChild("Extension") : xml::IXMLNode();
    const bool processed = extension && extension.FindChild("Xylocalc");
    QString reported;
    // A line is due only when this file and the first one differ, and it names whichever of them
    // lacks the processing, which can be the first file although this one was just read. When both
    // have it or both lack it, reported stays null.
    if (firstFileXylocalc && !processed)
        reported = name;
    else if (!firstFileXylocalc && processed)
        reported = FileNamePart(aggrSourceFiles.value(0));
    if (!reported.isNull())
        lines << ReportNotProcessed(*this, reported);
    if (!lines.isEmpty())
        Memo6->addLines(lines);
}

// Call it only after the file's stems are in: it copies StemTotal and takes the stand from
// aggrMachine as they are now. Names and stamps grow together, so the same index finds both; a
// null doc still adds an empty stamp to keep them in step.
void TChildForm::AcceptAggregateFile(int fileNo, const xml::Document* doc)
{
    aggrSourceFiles << OpenFileList.value(fileNo);
    aggrSourceStamps.push_back(doc ? doc->SourceStamp() : TFileStamp());
    aggrStemTotal = StemTotal;
    aggrStand.take(aggrMachine);
    // The header shown is that of the last file taken: a later file that is
    // refused must not put its own under these names.
    TakeFileInfo();
}

void TChildForm::ReportUnpreparedStems(const std::vector<TUnpreparedStem>& stems, bool completed)
{
    if (stems.empty())
        return;
    const QString head =
        (completed ? SelLang(U("%1 stammar har en trädslagsgrupp utan definition i filen och har inte beräknats:"),
                             U("%1 stems have a species group without a definition in the file and were not "
                               "completed:"))
                   : SelLang(U("%1 stammar har en trädslagsgrupp utan definition i filen och ingår inte i någon "
                               "trädslagskolumn:"),
                             U("%1 stems have a species group without a definition in the file and are in no "
                               "species column:")))
            .arg(stems.size());
    QStringList items;
    items.reserve(static_cast<qsizetype>(stems.size()));
    for (const TUnpreparedStem& s : stems)
        items << SelLang(U("Stam"), U("Stem")) + QString::number(s.index) + QStringLiteral(" (StemKey ") +
                     QString::number(s.stemKey) + u')';
    // The log gets every stem, the box only what FirstItemsText makes of the list.
    if (Memo6)
        Memo6->addLines(QStringList{head} + items);
    Messages().showMessage(head + QStringLiteral("\r\n") +
                           FirstItemsText(items, QStringLiteral("\r\n"), ChildSwedish));
}

void TChildForm::Run_SimpleXylocalc_Child()
{
    try {
        ReportUnpreparedStems(Run_SimpleXylocalc(aggrMachine, machine.spGrDef, spGrIndexDict));
    } catch (...) {
        // The exception ends here, so the summaries below are still made from whatever the stems
        // hold.
        Messages().showMessage(SelLang(U("Fel vid bearbetning i SimpleXylocalc-funktion! Kontrollera för fil-fel!"),
                                       U("Error when processing in SimpleXylocalc function. Check for file error!")));
    }
    QStringList corrected, joined;
    for (size_t k = 0; k < aggrMachine.stem.size(); ++k) {
        const TStem& s = aggrMachine.stem[k];
        // Stems are numbered from 1 in the log: k = 0 is written as 1.
        if (s.oldDbh >= 1)
            corrected << QString::number(k + 1);
        if (s.joinHeight > 0)
            joined << QString::number(k + 1);
    }
    if (!corrected.isEmpty())
        Memo6->addLine(QString::number(corrected.size()) +
                       SelLang(U(" DBH-värde(n) har korrigerats. "), U(" DBH-values have been corrected.")) +
                       SelLang(U("DBH-värde har korrigerats för stam med index "), U(" DBH corrected for stems with index ")) +
                       corrected.join(QStringLiteral(", ")) + QStringLiteral("."));
    if (!joined.isEmpty())
        Memo6->addLine(QString::number(joined.size()) +
                       SelLang(U(" sammanslagning(ar) av stammar har gjorts. "), U(" stems have been merged. ")) +
                       SelLang(U("Sammanslagning har skett för stam med index "), U("Stem indexes have been merged ")) +
                       joined.join(QStringLiteral(", ")) + QStringLiteral("."));
}

} // namespace stemlyx
