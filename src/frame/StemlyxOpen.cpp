// Opening .hpr files: one window each, or aggregated into one window (with
// the file table, or for delimiting only).
#include "frame/StemlyxMain.h"

#include "core/AggregateMessages.h"
#include "core/HprDocuments.h"
#include "core/OpeningBox.h"
#include "frame/HprLoading.h"
#include "frame/SplashScreen.h"
#include "core/SimpleXylocalc.h"
#include "core/StemlyxChild.h"
#include "core/StrGrdFunctions.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"
#include "widgets/PopupMenu.h"
#include "widgets/StringGrid.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace stemlyx {

namespace {

// round(i * 100 / n), halves to even.
int aggregateProgress(int i, int n)
{
    if (n <= 0)
        return 0;
    const long long num = static_cast<long long>(i) * 100;
    long long q = num / n;
    const long long twice = 2 * (num % n);
    if (twice > n || (twice == n && q % 2 != 0))
        ++q;
    return static_cast<int>(q);
}

// The gaps in the stem numbering between the sorted rows (column 10).
void fillGapColumn(TStringGrid& grid, int rows)
{
    int previous = -1;
    for (int r = 1; r <= rows; ++r) {
        bool ok = false;
        const int count = grid.cell(7, r).toInt(&ok);
        if (!ok)
            return;
        if (count <= 0)
            continue;
        const int first = grid.cell(8, r).toInt(&ok);
        if (!ok)
            return;
        const int last = grid.cell(9, r).toInt(&ok);
        if (!ok)
            return;
        if (previous >= 0 && first != previous)
            grid.setCell(10, r, QString::number(first - previous - 1));
        previous = last;
    }
}

// The line cut at a blank to `rows` rows of a box, marked " ...".
QString cutToRows(const QString& line, qsizetype rows)
{
    static const QString cut = QStringLiteral(" ...");
    const qsizetype most = rows * kBoxLineLength;
    if (line.size() <= most)
        return line;
    qsizetype end = line.lastIndexOf(QLatin1Char(' '), most - cut.size());
    if (end < most / 2)
        end = most - cut.size();
    return line.left(end) + cut;
}

// The items of the box of the files left out, from their log items
// (OpenFailureItem of each path): the box keeps to kBoxLineCount rows with
// its heading and its "and N more" line, and the items shown share them. An
// item is whole when the rows allow; else it names the file without its
// folder when that makes it whole; else it is cut at a blank. The log keeps
// every item whole.
QStringList BoxItems(const std::vector<std::pair<QString, QString>>& refused, const QStringList& logged)
{
    const qsizetype count = logged.size();
    const qsizetype shown = std::min<qsizetype>(count, kBoxItemCount);
    const qsizetype room = kBoxLineCount - 1 - (count > kBoxItemCount ? 1 : 0);
    QStringList named;
    for (qsizetype i = 0; i < shown; ++i) {
        const QString& path = refused[static_cast<size_t>(i)].first;
        named << OpenFailureText(FileNamePart(path), logged[i].mid(OpenFailureText(path, QString()).size()));
    }
    // The rows an item takes when no item may take more than `cap`.
    auto rows = [&](qsizetype i, qsizetype cap) {
        const qsizetype whole = BoxRows(logged[i]);
        if (whole <= cap)
            return whole;
        const qsizetype shorter = BoxRows(named[i]);
        return shorter <= cap ? shorter : cap;
    };
    qsizetype cap = room;
    for (; cap > 1; --cap) {
        qsizetype total = 0;
        for (qsizetype i = 0; i < shown; ++i)
            total += rows(i, cap);
        if (total <= room)
            break;
    }
    QStringList items = logged;
    for (qsizetype i = 0; i < shown; ++i)
        if (BoxRows(logged[i]) > cap)
            items[i] = BoxRows(named[i]) <= cap ? named[i] : cutToRows(logged[i], cap);
    return items;
}

// Installed while files are opened: before any message, from the open
// handlers or from the reading of a window, the busy window closes and the
// progress bar is reset and hidden, so that no message stands over a stale
// busy box or a bar left at its last step. The next file shows them again.
class TOpenMessages final : public IMessageService {
public:
    explicit TOpenMessages(TMainForm& form) : form_(form), inner_(Messages()), scope_(*this) {}

    void showMessage(const QString& text) override
    {
        clearProgress();
        inner_.showMessage(text);
    }
    TModalResult messageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            const QString& caption) override
    {
        clearProgress();
        return inner_.messageDlg(text, type, buttons, caption);
    }
    int choose(const QString& caption, const QString& text, const QStringList& choices, int defaultChoice) override
    {
        clearProgress();
        return inner_.choose(caption, text, choices, defaultChoice);
    }
    bool openFileDialog(const TFileDialogRequest& request, QStringList& files) override
    {
        clearProgress();
        return inner_.openFileDialog(request, files);
    }
    bool saveFileDialog(const TFileDialogRequest& request, QString& file) override
    {
        clearProgress();
        return inner_.saveFileDialog(request, file);
    }
    bool browseFolder(const QString& title, QString& folder) override
    {
        clearProgress();
        return inner_.browseFolder(title, folder);
    }
    int execModal(QDialog& dialog) override
    {
        clearProgress();
        return inner_.execModal(dialog);
    }

private:
    void clearProgress()
    {
        form_.hideBusy();
        form_.ProgressBar1->reset();
        form_.ProgressBar1->hide();
    }

    TMainForm& form_;
    IMessageService& inner_;
    TScopedMessages scope_;
};

} // namespace

void TMainForm::setProgress(int percent)
{
    ProgressBar1->setVisible(true);
    ProgressBar1->setValue(percent);
    ProgressBar1->repaint();
    // Exposed windows repaint while the reading goes on; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::FileOpen1Accept()
{
    CurrentFileText.clear();
    LoadedFilesMask = 0;
    StemTotal = 0;
    AggregateReading = false;
    TOpenMessages openMessages(*this);
    const QStringList files = OpenFileList;
    for (const QString& path : files) {
        const QString before = CurrentFileText;
        CurrentFileText = path;
        setProgress(20);
        setProgress(40);
        float version = 0;
        QString reason;
        if (!LoadHprFile(path, version, reason)) {
            CurrentFileText = before;
            Messages().error(OpenFailureText(path, reason));
            continue;
        }
        // A window whose reading failed has shown its message; it goes.
        auto* child = qobject_cast<TChildForm*>(CreateChild(CurrentFileText));
        // The window has taken what it shows; the document goes.
        ReleaseHprDocuments();
        if (child && !child->creationError.isEmpty()) {
            child->closeWindow();
            CurrentFileText = before;
        }
    }
    ProgressBar1->hide();
}

void TMainForm::FileOpen2Accept()
{
    CurrentFileText.clear();
    LoadedFilesMask = 0;
    StemTotal = 0;
    openAggregated(false);
}

void TMainForm::Action5Execute()
{
    CurrentFileText.clear();
    LoadedFilesMask = 0;
    StemTotal = 0;
    QStringList files;
    if (!Messages().openFileDialog(FileOpen2Dialog, files))
        return;
    OpenFileList = files;
    openAggregated(true);
}

void TMainForm::openAggregated(bool delimitOnly)
{
    // However the handler ends, no later open runs as an aggregate, the
    // last document loaded is released and the busy window goes.
    struct TEnd {
        TMainForm* form;
        ~TEnd()
        {
            AggregateReading = false;
            ReleaseHprDocuments();
            form->hideBusy();
        }
    } end{this};
    TOpenMessages openMessages(*this);
    // The readers' per-file messages: one box a kind, after the last file.
    TOpeningBox openingBox;
    const QString busyText = SelLang(QStringLiteral("Läser in filer"), QStringLiteral("Reading files"));
    showBusy(busyText);

    const QStringList files = OpenFileList;
    const int n = static_cast<int>(files.size());
    QString ErrorStr; // the reading's notes of files without stems
    // The names of the files without stems, each whole.
    QStringList withoutStems;
    // The files that could not be read, with why: one box after the loop.
    std::vector<std::pair<QString, QString>> refused;
    bool allProcessed = true;
    QPointer<TChildForm> window;
    bool tableMade = false; // the window's file table has its rows
    std::vector<QStringList> rows(static_cast<size_t>(n));

    auto writeRow = [&](int i) {
        if (!window || !tableMade)
            return;
        const QStringList& row = rows[static_cast<size_t>(i)];
        for (int c = 0; c < 10; ++c)
            window->sgFileData->setCell(c, i + 1, row.value(c));
    };
    auto closeWindow = [&] {
        if (window)
            window->closeWindow();
        window = nullptr;
    };

    for (int i = 0; i < n; ++i) {
        const QString& path = files[i];
        const QString name = FileNamePart(path);
        if (!BusyForm()->isVisible()) // closed for a message
            showBusy(busyText);
        setProgress(aggregateProgress(i, n));

        float version = 0;
        QString reason;
        if (!LoadHprFile(path, version, reason)) {
            refused.emplace_back(path, reason);
            rows[static_cast<size_t>(i)] = QStringList{name};
            writeRow(i);
            continue;
        }

        // What this file may change, restored when it cannot be read.
        const QString textBefore = CurrentFileText;
        const std::int32_t maskBefore = LoadedFilesMask;
        const std::int32_t stemsBefore = StemTotal;

        if (!CurrentFileText.isEmpty()) {
            if (i <= 31)
                LoadedFilesMask |= static_cast<std::int32_t>(std::uint32_t(1) << i);
            CurrentFileText += QStringLiteral(", \r\n") + name;
        } else if (FirstMachineStemCount(version) < 1) {
            // A first file without stems is refused as the reading refuses
            // it, before a window reads its definitions.
            withoutStems << name;
            if (!delimitOnly) {
                rows[static_cast<size_t>(i)] = FileTableRow(path, version);
                writeRow(i);
                allProcessed = allProcessed && path.contains(QLatin1String("Xylocalc"), Qt::CaseSensitive);
            }
            continue;
        } else {
            // The first accepted file makes the window; a window whose first
            // file was refused takes the next as its first.
            CurrentFileText = path;
            AggregateReading = true;
            if (window) {
                window->RetakeFirstFile();
                window->setWindowTitle(path);
                if (const int tab = tabOf(window); tab >= 0)
                    MDIChildrenTabs->setTabText(tab, TabText(path));
            } else {
                window = qobject_cast<TChildForm*>(CreateChild(path));
            }
            if (!window || !window->creationError.isEmpty()) {
                // Without a window the frame has shown why.
                if (window)
                    refused.emplace_back(path, window->creationError);
                CurrentFileText = textBefore;
                rows[static_cast<size_t>(i)] = QStringList{name};
                writeRow(i);
                continue;
            }
            CurrentFileText = name;
            if (!delimitOnly && !tableMade) {
                TStringGrid* grid = window->sgFileData;
                grid->setColCount(11);
                grid->setRowCount(n + 1);
                grid->setColWidths(0, 250);
                grid->setColWidths(1, 150);
                grid->setRowTexts(0, FileTableHeaders());
                tableMade = true;
                for (int k = 0; k < i; ++k)
                    writeRow(k);
            }
        }
        if (delimitOnly)
            window->btnBekrAvgr->hide();

        const int memoLines = window->Memo6->lineCount();
        window->Memo6->addLine(QStringLiteral("\r\n") + name + QStringLiteral(":"));
        if (!delimitOnly) {
            rows[static_cast<size_t>(i)] = FileTableRow(path, version);
            writeRow(i);
        }
        const qsizetype errorsBefore = ErrorStr.size();
        try {
            if (version < 4.0f)
                window->ReadUniqueStems(i, ErrorStr);
            else
                window->ReadUniqueStems_v4(i, ErrorStr);
            if (ErrorStr.size() != errorsBefore)
                withoutStems << name;
        } catch (...) {
            const QString why = ExceptionText(std::current_exception());
            LoadedFilesMask = maskBefore;
            CurrentFileText = textBefore;
            StemTotal = stemsBefore;
            while (window->Memo6->lineCount() > memoLines)
                window->Memo6->deleteLine(window->Memo6->lineCount() - 1);
            refused.emplace_back(path, why);
            continue;
        }
        if (!delimitOnly)
            allProcessed = allProcessed && path.contains(QLatin1String("Xylocalc"), Qt::CaseSensitive);
    }

    const bool accepted = window && !CurrentFileText.isEmpty();
    if (accepted && !delimitOnly) {
        SortGridByColumn(*window->sgFileData, 1, true);
        fillGapColumn(*window->sgFileData, n);
        if (!allProcessed)
            window->Run_SimpleXylocalc_Child();
        else
            window->ReportUnpreparedStems(
                StemsWithoutSpeciesGroup(window->aggrMachine, window->machine.spGrDef, window->spGrIndexDict), false);
    }
    AggregateReading = false;

    if (refused.size() == 1) {
        const auto& [path, why] = refused.front();
        Messages().error(OpenFailureText(path, ReasonWithoutFileLine(path, why)));
    } else if (!refused.empty()) {
        QStringList logged;
        for (const auto& [path, why] : refused)
            logged << OpenFailureItem(path, why);
        const QStringList items = BoxItems(refused, logged);
        if (window)
            window->Memo6->addLines(logged);
        Messages().error(SelLang(QStringLiteral("%1 filer kunde inte läsas in:"),
                                 QStringLiteral("%1 files could not be read:"))
                             .arg(refused.size()) +
                         QStringLiteral("\r\n") + FirstItemsText(items, QStringLiteral("\r\n"), MainSwedish));
    }

    ReportFilesWithoutStems(withoutStems, window, MainSwedish);
    openingBox.show();

    ProgressBar1->hide();
    if (accepted) {
        // The delimiting tab alone; the other pages return when a selection
        // is confirmed.
        window->PrepAggrSplit();
        if (window->AggregatesSeveralFiles()) {
            window->lblEdShpName->setText(window->lblEdShpName->text() + QStringLiteral("_mm"));
            const QString caption =
                SelLang(QStringLiteral("Aggregerad presentation - se \"Filinformation\" för ingående filer"),
                        QStringLiteral("Aggregated presentation - see \"File information\" for included files"));
            window->setWindowTitle(caption);
            const int tab = tabOf(window);
            if (tab >= 0)
                MDIChildrenTabs->setTabText(tab, caption);
        }
    } else {
        closeWindow();
        Messages().showMessage(SelLang(QStringLiteral("Ingen fil klarade valideringen!"), QStringLiteral("No valid files.")));
    }
}

} // namespace stemlyx
