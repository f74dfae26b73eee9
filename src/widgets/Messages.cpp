/*
 * Shows the program's modal dialogs with Qt and turns exceptions into error boxes. Messages()
 * picks the service on each call: the one g_service points to, else a static Qt implementation
 * built on first use. An exception caught by InvokeHandler travels through HandleException and
 * ExceptionText to that service's error box. The message boxes shorten their text with
 * FittedBoxText, and the open and save dialogs translate their filter with QtFilterFromPairs.
 * g_service is a plain global without a lock, and Qt's dialogs belong on the GUI thread.
 */
#include "widgets/Messages.h"

#include "common/Errors.h"
#include "widgets/AppState.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace stemlyx {

namespace {

// Custom leaves the switch and takes the application's name as its caption.
QString typeCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::Custom:
        break;
    }
    return QApplication::applicationDisplayName();
}

QMessageBox::Icon typeIcon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ties one request bit to Qt's button and to the result reported for it.
struct ButtonMap {
    TMsgDlgBtn button;
    QMessageBox::StandardButton qt;
    TModalResult result;
};

// mbAll carries NoButton because QMessageBox has YesToAll and NoToAll but no plain All; messageDlg
// tests for that value and builds the button itself. Buttons are added in row order, but Qt places
// them by role and platform layout.
const ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, TModalResult::Yes},
    {mbNo, QMessageBox::No, TModalResult::No},
    {mbOK, QMessageBox::Ok, TModalResult::OK},
    {mbCancel, QMessageBox::Cancel, TModalResult::Cancel},
    {mbAbort, QMessageBox::Abort, TModalResult::Abort},
    {mbRetry, QMessageBox::Retry, TModalResult::Retry},
    {mbIgnore, QMessageBox::Ignore, TModalResult::Ignore},
    {mbAll, QMessageBox::NoButton, TModalResult::All},
    {mbNoToAll, QMessageBox::NoToAll, TModalResult::NoToAll},
    {mbYesToAll, QMessageBox::YesToAll, TModalResult::YesToAll},
    {mbClose, QMessageBox::Close, TModalResult::Close},
};

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// The button of one choice: its title, and the explanation after the first
// "\n" as the button's description, which wraps.
QCommandLinkButton* commandLink(const QString& choice, QWidget* parent)
{
    // For "Save\nWrites the file" cut is 4, giving the title "Save" and the description "Writes
    // the file". Later newlines stay in the description.
    const qsizetype cut = choice.indexOf(QLatin1Char('\n'));
    if (cut < 0)
        return new QCommandLinkButton(choice, parent);
    return new QCommandLinkButton(choice.left(cut), choice.mid(cut + 1), parent);
}

class TQtMessageService final : public IMessageService {
public:
    void showMessage(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), FittedBoxText(text), QMessageBox::Ok,
                        dialogParent());
        // By default Qt guesses the format, and a message that contains something like <b> could
        // be shown as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    TModalResult messageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            const QString& caption) override
    {
        QMessageBox box(typeIcon(type), caption.isEmpty() ? typeCaption(type) : caption, FittedBoxText(text),
                        QMessageBox::NoButton, dialogParent());
        box.setTextFormat(Qt::PlainText);
        // Remembers the result beside each button pointer, since the custom All button has no
        // standard button value to look up after the box closes.
        std::vector<std::pair<QAbstractButton*, TModalResult>> added;
        for (const auto& b : kButtons) {
            if ((buttons & b.button) == 0)
                continue;
            if (b.qt == QMessageBox::NoButton)
                added.emplace_back(box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole), b.result);
            else
                added.emplace_back(box.addButton(b.qt), b.result);
        }
        // A mask that matches no row, such as 0, still gets an OK button and its result.
        if (added.empty())
            added.emplace_back(box.addButton(QMessageBox::Ok), TModalResult::OK);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const auto& [button, result] : added)
            if (button == clicked)
                return result;
        // Qt reports the box's escape button, where it finds one, as the clicked one, so Escape
        // usually returns in the loop above. This line covers the case where no added button was
        // reported.
        return (buttons & mbCancel) ? TModalResult::Cancel : TModalResult::None;
    }

    int choose(const QString& caption, const QString& text, const QStringList& choices, int defaultChoice) override
    {
        QDialog dlg(dialogParent());
        dlg.setWindowTitle(caption);
        auto* layout = new QVBoxLayout(&dlg);
        auto* label = new QLabel(text, &dlg);
        label->setWordWrap(true);
        layout->addWidget(label);
        int chosen = -1;
        for (int i = 0; i < choices.size(); ++i) {
            auto* b = commandLink(choices[i], &dlg);
            // dlg and chosen are captured by reference, which holds because exec() below returns
            // before they go out of scope; i is copied because the loop changes it. Without a
            // click chosen stays -1.
            QObject::connect(b, &QAbstractButton::clicked, &dlg, [&dlg, &chosen, i] {
                chosen = i;
                dlg.accept();
            });
            layout->addWidget(b);
            if (i == defaultChoice) {
                b->setDefault(true);
                b->setFocus();
            }
        }
        // Wide enough for an explanation on a line or two; the buttons take
        // the height their wrapped text needs.
        const QScreen* screen = dlg.screen();
        // On a screen 1366 pixels wide room is 1229. With an average character width of 7 the text
        // asks for 448, and the smaller of the two becomes the minimum width.
        const int room = screen ? screen->availableGeometry().width() * 9 / 10 : 1024;
        dlg.setMinimumWidth(std::min(room, dlg.fontMetrics().averageCharWidth() * 64));
        dlg.exec();
        return chosen;
    }

    bool openFileDialog(const TFileDialogRequest& r, QStringList& files) override
    {
        QFileDialog dlg(dialogParent(), r.title, r.initialDir, QtFilterFromPairs(r.filter));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        applyCommon(dlg, r);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        files = dlg.selectedFiles();
        return !files.isEmpty();
    }

    bool saveFileDialog(const TFileDialogRequest& r, QString& file) override
    {
        QFileDialog dlg(dialogParent(), r.title, r.initialDir, QtFilterFromPairs(r.filter));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before overwriting unless told not to, so only the opposite wish needs an
        // option.
        if (!r.overwritePrompt)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
        applyCommon(dlg, r);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        file = dlg.selectedFiles().first();
        return true;
    }

    bool browseFolder(const QString& title, QString& folder) override
    {
        // The incoming folder is where browsing starts. Cancelling gives an empty string, and
        // folder then keeps the caller's value.
        const QString chosen = QFileDialog::getExistingDirectory(dialogParent(), title, folder);
        if (chosen.isEmpty())
            return false;
        folder = chosen;
        return true;
    }

    int execModal(QDialog& dialog) override { return dialog.exec(); }

private:
    static void applyCommon(QFileDialog& dlg, const TFileDialogRequest& r)
    {
        if (!r.defaultExt.isEmpty())
            dlg.setDefaultSuffix(r.defaultExt);
        if (!r.fileName.isEmpty())
            dlg.selectFile(r.fileName);
        const QStringList filters = dlg.nameFilters();
        // The index counts from 1, so 2 selects filters[1]; 0 or a number past the list leaves the
        // dialog's own selection.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
            dlg.selectNameFilter(filters[r.filterIndex - 1]);
    }
};

// Not owned: an installed service must stay alive until another one, or nullptr, takes its place.
IMessageService* g_service = nullptr;

} // namespace

IMessageService& Messages()
{
    static TQtMessageService qtService;
    return g_service ? *g_service : qtService;
}

void SetMessages(IMessageService* service)
{
    g_service = service;
}

// previous_ takes the old pointer before the body overwrites it, so guards can nest. They must end
// in reverse order of creation, or an outdated pointer is put back.
TScopedMessages::TScopedMessages(IMessageService& service) : previous_(g_service)
{
    g_service = &service;
}

TScopedMessages::~TScopedMessages()
{
    g_service = previous_;
}

// Rethrows the exception to sort it by type. ERunError is caught first so that its own message()
// is used even if it can also be caught as std::exception. A null pointer throws nothing and ends
// at the fixed text.
QString ExceptionText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ERunError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return SelLang(MainSwedish, QStringLiteral("Ett okänt fel inträffade."),
                   QStringLiteral("An unknown error occurred."));
}

void HandleException()
{
    Messages().error(ExceptionText(std::current_exception()));
}

// With 13 items and the separator ", " the first ten are joined and ", and 3 more: see the log"
// follows; exactly ten items get no tail.
QString FirstItemsText(const QStringList& items, const QString& separator, bool swedish)
{
    QString text = items.mid(0, kBoxItemCount).join(separator);
    if (items.size() > kBoxItemCount) {
        const QString more = QString::number(items.size() - kBoxItemCount);
        // arg() applies to the phrase alone, so a "%1" inside an item is left as it is.
        text += separator + (swedish ? QStringLiteral("och %1 till: se loggen") : QStringLiteral("and %1 more: see the log"))
                                .arg(more);
    }
    return text;
}

// The first pass adds up the rows and the second keeps lines while rows remain. A text that fits
// is returned as it came, with its own line ends; a cut one is joined with "\n".
QString FittedBoxText(const QString& text)
{
    QString normal = text;
    // The pairs must go first: replacing single CRs first would make two line breaks of each CR
    // LF.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normal.split(QLatin1Char('\n'));
    // A line longer than kBoxLineLength wraps into several.
    qsizetype total = 0;
    for (const QString& line : lines)
        total += BoxRows(line);
    if (total <= kBoxLineCount)
        return text;
    static const QString cut = QStringLiteral("...");
    QStringList shown;
    qsizetype left = kBoxLineCount - 1; // one row for the mark of the cut
    for (const QString& line : lines) {
        if (left <= 0)
            break;
        const qsizetype n = BoxRows(line);
        // Take 22 short lines and then one of 300 characters, 25 rows in all. At the long line
        // left is 1 and n is 3, so its first 100 characters are kept; with the mark that makes 24
        // rows.
        shown << (n <= left ? line : line.left(left * kBoxLineLength));
        left -= n;
    }
    shown << cut;
    return shown.join(QLatin1Char('\n'));
}

// Reads the parts two at a time, description then patterns, and joins the results with the ";;" Qt
// expects between filters.
QString QtFilterFromPairs(const QString& pairs)
{
    if (pairs.isEmpty())
        return QString();
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    for (int i = 0; i < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        // A last description without a patterns part gets "*".
        QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QStringLiteral("*");
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        const auto m = trailingPatterns.match(desc);
        // A description that already ends with its own patterns, as in "hpr-filer (*.hpr)|*.hpr",
        // is used unchanged; otherwise the list would appear twice.
        if (m.hasMatch() && m.captured(1).simplified().replace(QLatin1Char(';'), QLatin1Char(' ')) == patterns)
            filters << desc;
        else
            filters << (desc.isEmpty() ? patterns : desc) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace stemlyx
