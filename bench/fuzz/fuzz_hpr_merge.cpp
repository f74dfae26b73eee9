// libFuzzer target of the aggregate and merge path: a fixed small real
// half-file (half the stems of a real 3.0 file, with the definitions those
// stems use) and the bytes are read into one aggregate as the main window
// does, every point of the delimiting map is selected and confirmed (the
// whole refresh runs over the selection), the selection is saved as a merged
// file through the delimiting tab's save action, and the merged file is read
// again: it must parse, load and hold the processed and felled stems that
// the save action reported. A mismatch, crash, sanitizer report or hang is a
// finding; a file that cannot be read is left out with a message.
//
//   build-fuzz/bench/fuzz/fuzz_hpr_merge -max_len=262144 -timeout=30 -dict=bench/fuzz/hpr.dict \
//         work-corpus bench/fuzz/corpus_merge
#include "FuzzWorld.h"
#include "../AggregateWindow.h"

#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <pugixml.hpp>

using namespace stemlyx;
using namespace stemlyx::fuzz;
using namespace stemlyx::bench;

namespace {

QString halfFile;

void CheckMerged(const QString& merged, TChildForm& form)
{
    const auto [processed, felled] = SavedStemCounts(form);
    if (!QFile::exists(merged)) {
        if (!processed.isEmpty())
            Finding(QStringLiteral("the save reported stems but wrote no file"));
        return;
    }
    pugi::xml_document doc;
    if (!doc.load_file(merged.toLocal8Bit().constData()))
        Finding(QStringLiteral("the merged file does not parse"));
    if (processed.isEmpty())
        Finding(QStringLiteral("a merged file without counts: ") + form.Memo8->lines().join(u' '));
    ReleaseHprDocuments();
    ResetAppState();
    SetAppFrame(&World()->frame);
    float version = 0;
    QString reason;
    if (!LoadHprFile(merged, version, reason))
        Finding(QStringLiteral("the merged file does not load: ") + reason);
    CurrentFileText = merged;
    AggregateReading = true;
    std::unique_ptr<TChildForm> again(CreateChildWindow());
    if (!again->creationError.isEmpty())
        Finding(QStringLiteral("the merged file makes no window: ") + again->creationError);
    QString errors;
    try {
        if (version < 4.0f)
            again->ReadUniqueStems(0, errors);
        else
            again->ReadUniqueStems_v4(0, errors);
        // The local completion joins the stems that the harvester split in
        // two, as it did in the aggregate whose counts the save reported.
        again->Run_SimpleXylocalc_Child();
    } catch (...) {
        Finding(QStringLiteral("the merged file cannot be read: ") + ExceptionText(std::current_exception()));
    }
    AggregateReading = false;
    const qsizetype read = qsizetype(again->aggrMachine.stem.size());
    const qsizetype readFelled = qsizetype(again->aggrMachine.felledStem.size());
    if (read != processed.toLongLong() || readFelled != felled.toLongLong())
        Finding(QStringLiteral("the merged file holds %1 and %2 stems, the save reported %3 and %4")
                    .arg(read)
                    .arg(readFelled)
                    .arg(processed, felled));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Initialize(argc, argv);
    halfFile = World()->dir.filePath(QStringLiteral("Half_3_0.hpr"));
    if (!QFile::copy(QStringLiteral(STEMLYX_FUZZ_HALF_FILE), halfFile))
        Finding(QStringLiteral("no half-file at " STEMLYX_FUZZ_HALF_FILE));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!BeginRun(data, size))
        return 0;
    TAggregateWindow w = BeginAggregate({halfFile, World()->path});
    for (int i = 0; i < w.files.size(); ++i)
        ReadAggregateFile(w, i);
    if (w.form) {
        TChildForm* form = w.form.get();
        InvokeHandler([&] { FinishAggregateReading(w); });
        InvokeHandler([&] { ConfirmWholeAggregate(*form); });
        const QString merged = FreshFolder(QStringLiteral("merged")) + QStringLiteral("/Merged.hpr");
        World()->messages.saveFileAnswers.push_back(merged);
        InvokeHandler([&] { form->btnSaveExtractedHprClick(); });
        CheckMerged(merged, *form);
    }
    AggregateReading = false;
    EndRun();
    return 0;
}
