#pragma once
// Several files read into one aggregate window as the main window's
// aggregate opening reads them, for the benches and the merge fuzz target;
// and the whole aggregate confirmed on the delimiting tab.
#include "core/HprDocuments.h"
#include "core/StemlyxChild.h"
#include "frame/HprLoading.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace stemlyx::bench {

struct TAggregateWindow {
    QStringList files;
    std::unique_ptr<TChildForm> form; // made by the first file read
    int accepted = 0;                 // files whose stems were taken
    QString errors;                   // the reading's "files without stems"
};

// The application state an aggregate opening starts from.
inline TAggregateWindow BeginAggregate(const QStringList& files)
{
    OpenFileList = files;
    CurrentFileText.clear();
    LoadedFilesMask = 0;
    StemTotal = 0;
    TAggregateWindow w;
    w.files = files;
    return w;
}

// Loads file i and reads its stems into the window. Returns why the file
// was left out ("" when it was read): its load failure, the window's
// creation error or what the reading threw.
inline QString ReadAggregateFile(TAggregateWindow& w, int i)
{
    const QString& path = w.files[i];
    const QString name = FileNamePart(path);
    float version = 0;
    QString reason;
    if (!LoadHprFile(path, version, reason))
        return reason;
    const QString textBefore = CurrentFileText;
    const std::int32_t maskBefore = LoadedFilesMask;
    if (!w.form) {
        CurrentFileText = path;
        AggregateReading = true;
        w.form.reset(CreateShownChildWindow());
        if (!w.form->creationError.isEmpty()) {
            QString why = w.form->creationError;
            w.form.reset();
            CurrentFileText = textBefore;
            return why;
        }
        CurrentFileText = name;
    } else {
        if (i <= 31)
            LoadedFilesMask |= static_cast<std::int32_t>(std::uint32_t(1) << i);
        CurrentFileText += QStringLiteral(", \r\n") + name;
    }
    w.form->Memo6->addLine(QStringLiteral("\r\n") + name + QStringLiteral(":"));
    const QString before = CurrentFileText;
    try {
        if (version < 4.0f)
            w.form->ReadUniqueStems(i, w.errors);
        else
            w.form->ReadUniqueStems_v4(i, w.errors);
    } catch (...) {
        LoadedFilesMask = maskBefore;
        CurrentFileText = textBefore;
        return ExceptionText(std::current_exception());
    }
    if (CurrentFileText == before)
        ++w.accepted;
    return QString();
}

// Reads every file; stops at the first left out and returns "NAME: why"
// ("" when all were read).
inline QString ReadEveryAggregateFile(TAggregateWindow& w)
{
    for (int i = 0; i < w.files.size(); ++i) {
        const QString why = ReadAggregateFile(w, i);
        if (!why.isEmpty())
            return FileNamePart(w.files[i]) + QStringLiteral(": ") + why;
    }
    return QString();
}

// Ends the reading: the local completion, unless every file came from the
// calculation module, and later opens read single files again.
inline void FinishAggregateReading(TAggregateWindow& w)
{
    bool allProcessed = true;
    for (const QString& f : w.files)
        allProcessed = allProcessed && f.contains(QLatin1String("Xylocalc"));
    if (w.form && !allProcessed)
        w.form->Run_SimpleXylocalc_Child();
    if (w.form)
        w.form->TakeFileInfo();
    AggregateReading = false;
    ReleaseHprDocuments();
}

// Every point of the delimiting map selected and confirmed: the full
// refresh runs over the whole aggregate.
inline void ConfirmWholeAggregate(TChildForm& form)
{
    form.PrepAggrSplit();
    std::fill(form.delimitSelection.selected.begin(), form.delimitSelection.selected.end(), 1);
    form.ShowDelimitSelection();
    form.btnBekrAvgrClick();
}

// The processed and felled stem counts the last save of a merged file
// logged; empty when it logged none.
inline std::pair<QString, QString> SavedStemCounts(TChildForm& form)
{
    static const QRegularExpression counts(QStringLiteral("(\\d+) upparbetade stammar och (?:alla )?(\\d+) f"));
    QRegularExpressionMatch m;
    for (const QString& line : form.Memo8->lines())
        if (counts.match(line).hasMatch())
            m = counts.match(line);
    if (!m.hasMatch())
        return {};
    return {m.captured(1), m.captured(2)};
}

} // namespace stemlyx::bench
