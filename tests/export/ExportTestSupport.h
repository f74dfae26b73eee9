#pragma once
// A window whose machine the tests fill by hand, in a folder of their own,
// with the settings, message and clock seams redirected.
#include "core/StemlyxChild.h"
#include "export/ExportFiles.h"
#include "widgets/AppState.h"
#include "widgets/RecordingFakes.h"
#include "widgets/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace stemlyx::testing {

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Runs a tool; its standard output and error, or an empty optional when
// the tool is not installed.
inline std::optional<QString> RunTool(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

inline QDateTime FixedClock()
{
    return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
}

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppState();
        SetUserSettingsFolder(dir.filePath(QStringLiteral("settings")));
        SetExportClock(&FixedClock);
        form = std::make_unique<TChildForm>();
        form->machine.filePath = dir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        form.reset();
        SetExportClock({});
        SetUserSettingsFolder(QString());
        ResetAppState();
        QDir::setCurrent(QDir::tempPath());
    }

    // A species group with one file key equal to its index + 1.
    void AddSpecies(const QString& name)
    {
        TSpGrDef g;
        g.spGrName = name;
        const int key = static_cast<int>(form->machine.spGrDef.size()) + 1;
        g.spGrKeyArr = {key};
        form->spGrIndexDict.insert(key, static_cast<int>(form->machine.spGrDef.size()));
        form->machine.spGrDef.push_back(g);
    }
    TStem& AddStem(int speciesKey, int dbh, double height = 0)
    {
        TStem s;
        s.spGrKey = speciesKey;
        s.dbh = dbh;
        s.forestFuel.tradhojd = height;
        form->machine.stem.push_back(s);
        return form->machine.stem.back();
    }
    QString Out(const QString& base, const QString& file) const
    {
        return dir.filePath(base + QLatin1Char('/') + file);
    }

    QTemporaryDir dir;
    TRecordingMessages messages;
    TScopedMessages scoped{messages};
    std::unique_ptr<TChildForm> form;
};

} // namespace stemlyx::testing
