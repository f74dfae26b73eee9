#pragma once
// The world the fuzz targets share: an offscreen application, the message
// and frame seams recorded, the settings in a folder of their own and the
// input written to a file there.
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
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace stemlyx::fuzz {

struct TFuzzWorld {
    QTemporaryDir dir;
    TRecordingMessages messages;
    std::unique_ptr<TScopedMessages> scope;
    TRecordingFrame frame;
    QString path;
};

inline TFuzzWorld*& World()
{
    static TFuzzWorld* world = nullptr;
    return world;
}

inline void Initialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    TFuzzWorld*& world = World();
    world = new TFuzzWorld;
    SetUserSettingsFolder(world->dir.filePath(QStringLiteral("settings")));
    world->scope = std::make_unique<TScopedMessages>(world->messages);
    world->path = world->dir.filePath(QStringLiteral("input.hpr"));
}

// Starts a run: a clean state, the bytes written as the input file.
inline bool BeginRun(const std::uint8_t* data, std::size_t size)
{
    ResetAppState();
    SetAppFrame(&World()->frame);
    QFile f(World()->path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return true;
}

inline void EndRun()
{
    ReleaseHprDocuments();
    SetAppFrame(nullptr);
    World()->messages.clear();
    World()->messages.saveFileAnswers.clear();
    World()->frame.created.clear();
    World()->frame.destroyed.clear();
}

// A finding: what was wrong, then an abort for the fuzzer to record.
[[noreturn]] inline void Finding(const QString& what)
{
    std::fprintf(stderr, "finding: %s\n", what.toLocal8Bit().constData());
    std::abort();
}

// An empty folder of the world's, made anew.
inline QString FreshFolder(const QString& name)
{
    const QString path = World()->dir.filePath(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace stemlyx::fuzz
