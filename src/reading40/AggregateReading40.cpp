// A further schema 4.0 file of an aggregated window.
#include "reading40/Reading40.h"

#include "core/AggregateMessages.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <algorithm>

namespace stemlyx {

namespace {

bool CarriesModuleData(const xml::IXMLNode& machine)
{
    const xml::IXMLNode object = reading::Child(machine, "ObjectDefinition");
    const xml::IXMLNode extension = reading::Child(object, "Extension");
    return bool(reading::Child(extension, "Xylocalc"));
}

} // namespace

void ReadUniqueStems_v4(TChildForm& f, int fileNo, QString& ErrorStr)
{
    const QString name = FileNamePart(OpenFileList.value(fileNo));
    xml::IXMLNode machineNode;
    int count = 0;
    try {
        machineNode = reading::FirstMachine(HprDocV4);
        count = HprDocV4.Get_Machine().Get_Item(0).Get_Stem().Count();
    } catch (...) {
        reading::UndoFrameBookkeeping(f, fileNo);
        throw;
    }
    if (count < 1) {
        ErrorStr += name + QStringLiteral(", ");
        reading::UndoFrameBookkeeping(f, fileNo);
        return;
    }

    // The checks read this file's document, whatever the window's first file
    // was.
    const reading::TVersionScope version(f, std::max(f.HprVersion, 4.0f));

    int distance = 0;
    if (!f.CheckMergeDistance(distance)) {
        reading::UndoFrameBookkeeping(f, fileNo);
        ReportFarFile(f, name, count, distance);
        return;
    }

    // A reader that fails leaves the window as it was before the file.
    const reading::TWindowSnapshot before(f);
    try {
        // Every further file's definitions are read (also after files that
        // held only felled stems), the first file's once, by the creation.
        const std::shared_ptr<xml::Document> doc = HprDocV4.OwnerDocument();
        if (doc != f.definitionsDocument.lock()) {
            ReadDefinitions_v4(f);
            f.definitionsDocument = doc;
        }
        StemTotal += count;
        ReadStems_v4(f, f.aggrMachine, 0, count - 1);
    } catch (...) {
        before.Restore(f);
        reading::UndoFrameBookkeeping(f, fileNo);
        throw;
    }
    f.AcceptAggregateFile(fileNo, HprDocV4.OwnerDocument().get());
    QStringList lines;
    if (f.aggrStand.distance >= 0)
        lines << MergedFileText(f.aggrStand.distance, f.ChildSwedish);
    if (const QString bytes = reading::Windows1252BytesLine(f, HprDocV4.OwnerDocument().get()); !bytes.isEmpty())
        lines << bytes;

    // Told against the window's first file, so that a first file without the
    // module's data is named when a later one has it.
    const bool processed = CarriesModuleData(machineNode);
    QString reported;
    if (f.firstFileXylocalc && !processed)
        reported = name;
    else if (!f.firstFileXylocalc && processed && f.aggrSourceFiles.size() > 1)
        reported = FileNamePart(f.aggrSourceFiles.value(0));
    if (!reported.isEmpty())
        lines << ReportNotProcessed(f, reported);
    if (f.Memo6 && !lines.isEmpty())
        f.Memo6->addLines(lines);
}

} // namespace stemlyx
