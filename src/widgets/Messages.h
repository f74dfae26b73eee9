#pragma once
// Every modal interaction of the program goes through one service: message
// boxes, questions, choice (task) dialogs, file and folder dialogs and modal
// forms. The program uses the Qt implementation; tests install a recording
// fake (widgets/RecordingFakes.h) so that nothing blocks.
//
// Handlers of controls run through InvokeHandler: an exception that leaves a
// handler is shown as an error message instead of crossing the event loop.
#include <QString>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>

class QDialog;

namespace stemlyx {

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message dialog, combined with |.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbClose = 1u << 10,
};
using TMsgDlgButtons = unsigned;

// The button that closed a dialog; None when it was closed otherwise.
enum class TModalResult { None, OK, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll, Close };

// A file dialog's settings. `filter` is written as pairs "description|patterns"
// joined by "|", e.g. "hpr-filer (*.hpr)|*.hpr" or "Text|*.txt;*.csv".
struct TFileDialogRequest {
    QString title;
    QString filter;
    int filterIndex = 1; // 1-based, as the pairs are counted
    QString initialDir;
    QString fileName;
    QString defaultExt; // without the dot
    bool multiSelect = false;
    bool overwritePrompt = true; // save dialogs
};

class IMessageService {
public:
    virtual ~IMessageService() = default;

    // The text in a box with the application's title and an OK button.
    virtual void showMessage(const QString& text) = 0;
    // A box with the type's icon and caption (or `caption` when given) and the
    // buttons; returns the button pressed.
    virtual TModalResult messageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                    const QString& caption = QString()) = 0;
    // A dialog with one command button per choice; the index chosen, -1 when
    // the user cancelled (Escape or closing the dialog). A choice is its
    // title, optionally followed by "\n" and a line that explains it; Enter
    // takes the choice `defaultChoice`.
    virtual int choose(const QString& caption, const QString& text, const QStringList& choices,
                       int defaultChoice = 0) = 0;
    // File and folder dialogs: true and the chosen path(s), false on cancel.
    virtual bool openFileDialog(const TFileDialogRequest& request, QStringList& files) = 0;
    virtual bool saveFileDialog(const TFileDialogRequest& request, QString& file) = 0;
    virtual bool browseFolder(const QString& title, QString& folder) = 0;
    // Runs a form modally; returns its result code (QDialog::Accepted, ...).
    virtual int execModal(QDialog& dialog) = 0;

    // Short forms.
    void error(const QString& text) { messageDlg(text, TMsgDlgType::Error, mbOK); }
    void warning(const QString& text) { messageDlg(text, TMsgDlgType::Warning, mbOK); }
    void information(const QString& text) { messageDlg(text, TMsgDlgType::Information, mbOK); }
    TModalResult question(const QString& text, TMsgDlgButtons buttons = mbYes | mbNo)
    {
        return messageDlg(text, TMsgDlgType::Confirmation, buttons);
    }
};

// The service in use: the one installed, else the Qt dialogs.
IMessageService& Messages();
// Installs a service (not owned); nullptr returns to the Qt dialogs.
void SetMessages(IMessageService* service);

// Installs a service for the lifetime of the guard and restores the previous.
class TScopedMessages {
public:
    explicit TScopedMessages(IMessageService& service);
    ~TScopedMessages();
    TScopedMessages(const TScopedMessages&) = delete;
    TScopedMessages& operator=(const TScopedMessages&) = delete;

private:
    IMessageService* previous_;
};

// The text shown for an exception: the run-time message itself for
// ERunError and std::exception (UTF-8), a fixed text otherwise.
QString ExceptionText(std::exception_ptr error);
// Inside a catch block: shows the current exception as an error message.
void HandleException();

// Runs a handler; an exception that leaves it is shown by HandleException.
template <class F>
void InvokeHandler(F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        try {
            HandleException();
        } catch (...) {
        }
    }
}

// Items found in a loop reach one box: at most the first kBoxItemCount of
// them joined by `separator`, then, when there are more, "and N more: see the
// log" (every item goes to the log).
inline constexpr int kBoxItemCount = 10;
QString FirstItemsText(const QStringList& items, const QString& separator, bool swedish);

// The text as a box shows it: at most kBoxLineCount rows, a line longer than
// kBoxLineLength characters counting as the rows it wraps into, so that the
// box fits a 1366 x 768 screen; a cut text ends with "...".
inline constexpr int kBoxLineCount = 24;
inline constexpr int kBoxLineLength = 100;
QString FittedBoxText(const QString& text);
// The rows of a box a line takes, as FittedBoxText counts them.
inline qsizetype BoxRows(const QString& line)
{
    return std::max<qsizetype>(1, (line.size() + kBoxLineLength - 1) / kBoxLineLength);
}

// "desc|*.a;*.b|desc2|*.c" -> "desc (*.a *.b);;desc2 (*.c)" for Qt's dialogs.
QString QtFilterFromPairs(const QString& pairs);

} // namespace stemlyx
