/*
 * Stands in for the dialogs and the main window, so that code which asks the user something runs
 * through without anyone at the screen. Each dialog call is first logged in `entries` and then
 * answered from the front of its queue, which loses that answer. Because the log comes first, a
 * call without a prepared answer is recorded too. The order of the answers must therefore match
 * the order of the calls of the same kind.
 */
#include "widgets/RecordingFakes.h"

#include <QDialog>

namespace stemlyx {

void TRecordingMessages::showMessage(const QString& text)
{
    entries.push_back({Kind::Message, text, QString(), TMsgDlgType::Custom, mbOK, {}, {}});
}

TModalResult TRecordingMessages::messageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                            const QString& caption)
{
    entries.push_back({Kind::Dialog, text, caption, type, buttons, {}, {}});
    if (answers.empty())
        return unscriptedAnswer;
    const TModalResult r = answers.front();
    answers.pop_front();
    return r;
}

int TRecordingMessages::choose(const QString& caption, const QString& text, const QStringList& choices,
                               int defaultChoice)
{
    // The default choice is just recorded; an empty queue answers -1 and not the default.
    entries.push_back({Kind::Choice, text, caption, TMsgDlgType::Custom, 0, choices, {}, defaultChoice});
    if (choiceAnswers.empty())
        return -1;
    const int r = choiceAnswers.front();
    choiceAnswers.pop_front();
    return r;
}

bool TRecordingMessages::openFileDialog(const TFileDialogRequest& request, QStringList& files)
{
    entries.push_back({Kind::OpenFile, request.title, QString(), TMsgDlgType::Custom, 0, {}, request});
    if (openFileAnswers.empty())
        return false;
    // An empty scripted list also means cancelled, but it overwrites `files`; without a script
    // `files` keeps the caller's value.
    files = openFileAnswers.front();
    openFileAnswers.pop_front();
    return !files.isEmpty();
}

bool TRecordingMessages::saveFileDialog(const TFileDialogRequest& request, QString& file)
{
    entries.push_back({Kind::SaveFile, request.title, QString(), TMsgDlgType::Custom, 0, {}, request});
    if (saveFileAnswers.empty())
        return false;
    file = saveFileAnswers.front();
    saveFileAnswers.pop_front();
    return !file.isEmpty();
}

bool TRecordingMessages::browseFolder(const QString& title, QString& folder)
{
    entries.push_back({Kind::Folder, title, QString(), TMsgDlgType::Custom, 0, {}, {}});
    if (folderAnswers.empty())
        return false;
    folder = folderAnswers.front();
    folderAnswers.pop_front();
    return !folder.isEmpty();
}

int TRecordingMessages::execModal(QDialog& dialog)
{
    entries.push_back({Kind::Modal, dialog.objectName(), dialog.windowTitle(), TMsgDlgType::Custom, 0, {}, {}});
    if (modalScripts.empty()) {
        // The form was not executed, so its result is set by hand for callers that read result()
        // later.
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // The script leaves the queue before it runs, so a form opened from inside it takes the next
    // script.
    auto script = std::move(modalScripts.front());
    modalScripts.pop_front();
    const int r = script(dialog);
    dialog.setResult(r);
    return r;
}

QStringList TRecordingMessages::texts() const
{
    QStringList out;
    // Entries for files, folders and forms hold a title or object name in `text`, so they are left
    // out.
    for (const auto& e : entries)
        if (e.kind == Kind::Message || e.kind == Kind::Dialog || e.kind == Kind::Choice)
            out << e.text;
    return out;
}

QString TRecordingMessages::lastText() const
{
    const QStringList t = texts();
    return t.isEmpty() ? QString() : t.last();
}

QWidget* TRecordingFrame::createChild(const QString& caption)
{
    childCaptions << caption;
    return nullptr;
}

} // namespace stemlyx
