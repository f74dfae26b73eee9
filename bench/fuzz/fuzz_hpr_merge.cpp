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

#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QRegularExpression>

#include <pugixml.hpp>

using namespace stemlyx;
using namespace stemlyx::fuzz;

namespace {

QString halfFile;

// Reads file i of the aggregate into the window (made by the first file);
// false when the file is left out.
bool ReadInto(std::unique_ptr<TChildForm>& form, const QStringList& files, int i, QString& errors)
{
    float version = 0;
    QString reason;
    if (!LoadHprFile(files[i], version, reason))
        return false;
    const QString name = FileNamePart(files[i]);
    if (!form) {
        CurrentFileText = files[i];
        AggregateReading = true;
        form.reset(CreateChildWindow());
        if (!form->creationError.isEmpty()) {
            form.reset();
            CurrentFileText.clear();
            return false;
        }
        CurrentFileText = name;
    } else {
        LoadedFilesMask |= std::int32_t(1) << i;
        CurrentFileText += QStringLiteral(", \r\n") + name;
    }
    form->Memo6->addLine(QStringLiteral("\r\n") + name + QStringLiteral(":"));
    try {
        if (version < 4.0f)
            form->ReadUniqueStems(i, errors);
        else
            form->ReadUniqueStems_v4(i, errors);
    } catch (...) {
        return false;
    }
    return true;
}

void CheckMerged(const QString& merged, TChildForm& form)
{
    static const QRegularExpression counts(QStringLiteral("(\\d+) upparbetade stammar och (?:alla )?(\\d+) f"));
    QRegularExpressionMatch m;
    for (const QString& line : form.Memo8->lines())
        if (counts.match(line).hasMatch())
            m = counts.match(line);
    if (!QFile::exists(merged)) {
        if (m.hasMatch())
            Finding(QStringLiteral("the save reported stems but wrote no file"));
        return;
    }
    pugi::xml_document doc;
    if (!doc.load_file(merged.toLocal8Bit().constData()))
        Finding(QStringLiteral("the merged file does not parse"));
    if (!m.hasMatch())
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
    const qsizetype processed = qsizetype(again->aggrMachine.stem.size());
    const qsizetype felled = qsizetype(again->aggrMachine.felledStem.size());
    if (processed != m.captured(1).toLongLong() || felled != m.captured(2).toLongLong())
        Finding(QStringLiteral("the merged file holds %1 and %2 stems, the save reported %3 and %4")
                    .arg(processed)
                    .arg(felled)
                    .arg(m.captured(1), m.captured(2)));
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
    const QStringList files{halfFile, World()->path};
    OpenFileList = files;
    CurrentFileText.clear();
    LoadedFilesMask = 0;
    StemTotal = 0;
    QString errors;
    std::unique_ptr<TChildForm> form;
    for (int i = 0; i < files.size(); ++i)
        ReadInto(form, files, i, errors);
    if (form) {
        InvokeHandler([&] { form->Run_SimpleXylocalc_Child(); });
        AggregateReading = false;
        InvokeHandler([&] {
            form->PrepAggrSplit();
            std::fill(form->delimitSelection.selected.begin(), form->delimitSelection.selected.end(), 1);
            form->ShowDelimitSelection();
            form->btnBekrAvgrClick();
        });
        const QString merged = FreshFolder(QStringLiteral("merged")) + QStringLiteral("/Merged.hpr");
        World()->messages.saveFileAnswers.push_back(merged);
        InvokeHandler([&] { form->btnSaveExtractedHprClick(); });
        CheckMerged(merged, *form);
    }
    AggregateReading = false;
    EndRun();
    return 0;
}
