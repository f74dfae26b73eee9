#pragma once
// Test doubles of the seams: a message service that records every modal
// interaction and answers from scripts, and a frame that records what the
// analysis windows ask of the main window. Install them with
// TScopedMessages / SetAppFrame.
#include "widgets/AppState.h"
#include "widgets/Messages.h"

#include <deque>
#include <functional>
#include <vector>

namespace stemlyx {

class TRecordingMessages : public IMessageService {
public:
    enum class Kind { Message, Dialog, Choice, OpenFile, SaveFile, Folder, Modal };
    struct Entry {
        Kind kind;
        QString text; // message text, dialog title, or the form's object name
        QString caption;
        TMsgDlgType type = TMsgDlgType::Custom;
        TMsgDlgButtons buttons = 0;
        QStringList choices;
        TFileDialogRequest request;
        int defaultChoice = -1; // the choice Enter takes
    };

    std::vector<Entry> entries;
    // Answers, taken in order; when a queue is empty the fallback applies.
    std::deque<TModalResult> answers;
    TModalResult unscriptedAnswer = TModalResult::None;
    std::deque<int> choiceAnswers;           // fallback -1 (cancelled)
    std::deque<QStringList> openFileAnswers; // fallback: cancelled
    std::deque<QString> saveFileAnswers;     // fallback: cancelled
    std::deque<QString> folderAnswers;       // fallback: cancelled
    // A script gets the form and returns its result code; fallback: the form
    // is rejected without being shown.
    std::deque<std::function<int(QDialog&)>> modalScripts;

    void showMessage(const QString& text) override;
    TModalResult messageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            const QString& caption = QString()) override;
    int choose(const QString& caption, const QString& text, const QStringList& choices, int defaultChoice) override;
    bool openFileDialog(const TFileDialogRequest& request, QStringList& files) override;
    bool saveFileDialog(const TFileDialogRequest& request, QString& file) override;
    bool browseFolder(const QString& title, QString& folder) override;
    int execModal(QDialog& dialog) override;

    // The texts of the message boxes and dialogs shown, in order.
    QStringList texts() const;
    QString lastText() const;
    void clear() { entries.clear(); }
};

class TRecordingFrame : public IApplicationFrame {
public:
    QProgressBar* progressBar() override { return bar; }
    void mdiChildCreated(QWidget* child) override { created.push_back(child); }
    void mdiChildDestroyed(QWidget* child) override { destroyed.push_back(child); }
    QWidget* createChild(const QString& caption) override;
    void showBusy(const QString& text) override
    {
        busyTexts << text;
        busyVisible = true;
    }
    void hideBusy() override { busyVisible = false; }
    bool selectStemKeys(QStringList& lines) override
    {
        lines = stemKeyLines;
        return stemKeysConfirmed;
    }

    QProgressBar* bar = nullptr; // set one to watch the positions
    std::vector<QWidget*> created;
    std::vector<QWidget*> destroyed;
    QStringList childCaptions;
    QStringList busyTexts;
    bool busyVisible = false;
    QStringList stemKeyLines;
    bool stemKeysConfirmed = false;
};

} // namespace stemlyx
