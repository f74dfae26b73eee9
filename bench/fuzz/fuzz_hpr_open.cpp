// libFuzzer targets of the reading path: the bytes are written to a file and
// loaded by the loaders of both schema families, then
// - fuzz_hpr_open: opened as the main window opens a file of its own (an
//   analysis window that reads definitions, stems, the module's settings and
//   results, completes the stem values and fills its tabs);
// - fuzz_hpr_read (STEMLYX_FUZZ_AGGREGATE): read as the first file of an
//   aggregate (definitions, stems, completion; no tabs), a few times faster.
// Any crash, sanitizer report or hang is a finding; a file that cannot be
// read must end in a message.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSTEMLYX_FUZZ=ON \
//         -DSTEMLYX_BUILD_TESTS=OFF -DSTEMLYX_BUILD_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_hpr_open fuzz_hpr_read
//   build-fuzz/bench/fuzz/fuzz_hpr_read -max_len=16384 -timeout=10 -dict=bench/fuzz/hpr.dict \
//         work-corpus bench/fuzz/corpus
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "frame/HprLoading.h"
#include "widgets/AppState.h"
#include "widgets/RecordingFakes.h"
#include "widgets/UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct TFuzzWorld {
    QTemporaryDir dir;
    stemlyx::TRecordingMessages messages;
    std::unique_ptr<stemlyx::TScopedMessages> scope;
    stemlyx::TRecordingFrame frame;
    QString path;
};

TFuzzWorld* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    world = new TFuzzWorld;
    stemlyx::SetUserSettingsFolder(world->dir.filePath(QStringLiteral("settings")));
    world->scope = std::make_unique<stemlyx::TScopedMessages>(world->messages);
    world->path = world->dir.filePath(QStringLiteral("input.hpr"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace stemlyx;
    ResetAppState();
    SetAppFrame(&world->frame);
    {
        QFile f(world->path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    float version = 0;
    QString reason;
    if (LoadHprFile(world->path, version, reason)) {
        CurrentFileText = world->path;
#ifdef STEMLYX_FUZZ_AGGREGATE
        AggregateReading = true;
        std::unique_ptr<TChildForm> form(CreateChildWindow());
        if (form->creationError.isEmpty()) {
            QString errors;
            try {
                if (version < 4.0f)
                    form->ReadUniqueStems(0, errors);
                else
                    form->ReadUniqueStems_v4(0, errors);
                form->Run_SimpleXylocalc_Child();
            } catch (...) {
                // A reading error: the frame shows it and leaves the file out.
            }
        }
        AggregateReading = false;
#else
        AggregateReading = false;
        std::unique_ptr<TChildForm> form(CreateChildWindow());
#endif
    }
    ReleaseHprDocuments();
    SetAppFrame(nullptr);
    world->messages.clear();
    world->frame.created.clear();
    world->frame.destroyed.clear();
    return 0;
}
