/*
 * Runs the main window against three temporary folders, so a test can open, convert and move files
 * and then look at what came out. SetUp redirects the program's global state before it builds the
 * window, and TearDown takes the window down before it puts that state back. Tests place input
 * with CopyReal or Write, add the doubles with InstallConverter and InstallRunner, and drive
 * MainWindow. Results are read from the open windows, the tabs, the folder listings and the
 * runner's log.
 */
#pragma once
// Fixture of the frame's file tests: settings, program folder and data in
// temporary folders, the analysis window registered, a recording message
// service, and helpers that install the conversion library and the
// module's runner (the test doubles) into the program folder.
#include "core/StemlyxChild.h"
#include "frame/StemlyxMain.h"
#include "frame/XylocalcRunner.h"
#include "widgets/Controls.h"
#include "widgets/Platform.h"
#include "widgets/RecordingFakes.h"
#include "widgets/UserSettings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace stemlyx::test {

inline const QString kV21 = QStringLiteral("HPR_V0201_SampleA_0310_20170309.hpr");
inline const QString kV30 = QStringLiteral("HPR_V0300_SampleB_020125_20210211.hpr");
inline const QString kV33 = QStringLiteral("HPR_V0303_SampleA_031900_20200320_MTPS.hpr");

// Gives an empty array for a file that cannot be opened, the same as for an empty file.
inline QByteArray RealFileBytes(const QString& name)
{
    QFile f(QStringLiteral(STEMLYX_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// processEvents alone leaves deleteLater requests pending, so they are sent explicitly. Several
// rounds are run because handling one event may post another or schedule a further deletion.
inline void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class FrameFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but gtest still calls TearDown, which
        // therefore has to cope with form and scope being null.
        ASSERT_TRUE(settingsDir.isValid() && programDir.isValid() && dataDir.isValid());
        SetUserSettingsFolder(settingsDir.path());
        SetProgramFolder(programDir.path());
        ResetAppState();
        RegisterChildWindow();
        // Installed before the form is built, so messages shown during its construction are
        // recorded too.
        scope = std::make_unique<TScopedMessages>(messages);
        qputenv("STEMLYX_TEST_RUNNER_STORE", RunnerStorePath().toLocal8Bit());
        qputenv("STEMLYX_TEST_RUNNER_LOG", RunnerLogPath().toLocal8Bit());
        // Made first: its start empties OpenFileList.
        form = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        // The window goes first, while its folders and the recorder are still in place, and Settle
        // finishes its deferred deletions before the hooks are removed.
        form.reset();
        Settle();
        scope.reset();
        qunsetenv("STEMLYX_TEST_RUNNER_STORE");
        qunsetenv("STEMLYX_TEST_RUNNER_LOG");
        SetChildFactory(nullptr);
        SetProgramFolder(QString());
        SetUserSettingsFolder(QString());
        ResetAppState();
    }

    TMainForm& MainWindow() { return *form; }

    QString Data(const QString& name) const { return dataDir.filePath(name); }
    // A real file of tests/data copied into the data folder under `as`.
    QString CopyReal(const QString& name, const QString& as = QString())
    {
        const QString to = Data(as.isEmpty() ? name : as);
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy refuses to overwrite, so an earlier copy is removed first.
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(QStringLiteral(STEMLYX_TEST_DATA "/") + name, to)) << to.toStdString();
        // The copy takes over the source's permissions, which may be read-only; tests need to
        // change it.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString to = Data(name);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile f(to);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return to;
    }
    // A missing file reads as empty, so RunnerCalls gives an empty list before the first run.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every file below a folder, relative, sorted.
    static QStringList Listing(const QString& folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    void InstallConverter()
    {
        const QString to = programDir.filePath(QStringLiteral("libStanForDConvert.so"));
        QFile::remove(to);
        // The assertion leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(QFile::copy(QStringLiteral(STEMLYX_TEST_CONVERT_LIB), to));
    }
    // The runner under `name` (the plain name by default) and the settings
    // documents of the drop and the sorter, both choosing `mode`.
    void InstallRunner(const QString& mode, const QString& name = QString::fromLatin1(kRunnerName))
    {
        QDir(programDir.path()).mkpath(QStringLiteral("Xylocalc"));
        const QString to = programDir.filePath(QStringLiteral("Xylocalc/") + name);
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(QStringLiteral(STEMLYX_TEST_RUNNER), to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetRunnerMode(mode);
    }
    void SetRunnerMode(const QString& mode)
    {
        for (const QString& doc : {QStringLiteral("Silvanor_default_Redurori_191017.xml"),
                                   QStringLiteral("Xylocalc/Silvanor_default_Redurori_240505.xml")}) {
            QDir(programDir.path()).mkpath(QStringLiteral("Xylocalc"));
            QFile f(programDir.filePath(doc));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(mode.toUtf8());
        }
    }
    QString RunnerStorePath() const { return settingsDir.filePath(QStringLiteral("Silvanor/Run_Xylocalc.ini")); }
    QString RunnerLogPath() const { return settingsDir.filePath(QStringLiteral("runner.log")); }
    // The argument lists of the runner's calls, in order.
    QList<QStringList> RunnerCalls() const
    {
        // The log holds one argument per line and "--" closes a call: "a", "b", "--" gives one
        // call {a, b}. Empty lines are skipped, and arguments without a closing "--" are dropped.
        QList<QStringList> calls;
        QStringList current;
        for (const QString& line : QString::fromUtf8(Read(RunnerLogPath())).split(QLatin1Char('\n'))) {
            if (line == QLatin1String("--")) {
                calls << current;
                current.clear();
            } else if (!line.isEmpty()) {
                current << line;
            }
        }
        return calls;
    }

    QList<TChildForm*> AnalysisWindows()
    {
        // Windows already closed but awaiting deletion must go before the list is taken.
        Settle();
        QList<TChildForm*> out;
        for (QWidget* w : MainWindow().ChildForms())
            if (auto* c = qobject_cast<TChildForm*>(w); c && !c->isClosed())
                out << c;
        return out;
    }
    QStringList TabTexts()
    {
        QStringList out;
        for (int i = 0; i < MainWindow().MDIChildrenTabs->count(); ++i)
            out << MainWindow().MDIChildrenTabs->tabText(i);
        return out;
    }

    // Members are destroyed in reverse order, so messages outlives the scope built on it, and the
    // folders outlive both.
    QTemporaryDir settingsDir, programDir, dataDir;
    TRecordingMessages messages;
    std::unique_ptr<TScopedMessages> scope;
    std::unique_ptr<TMainForm> form;
};

} // namespace stemlyx::test
