#pragma once
// A message box as the Qt message service shows it: its geometry, taken
// while it is open, after which its OK button is clicked.
#include "widgets/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace stemlyx::testing {

struct TShownBox {
    QRect frame, ok, screen;
    bool seen = false;
};

// Shows the text in a warning box through the Qt service (whatever service
// is installed meanwhile).
inline TShownBox ShowThroughQt(const QString& text)
{
    TShownBox shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        shown.seen = ok != nullptr;
        shown.frame = box->frameGeometry();
        shown.screen = box->screen()->availableGeometry();
        if (ok) {
            shown.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            ok->click();
        } else {
            box->reject();
        }
    });
    IMessageService& installed = Messages();
    SetMessages(nullptr);
    Messages().messageDlg(text, TMsgDlgType::Warning, mbOK);
    SetMessages(&installed);
    return shown;
}

} // namespace stemlyx::testing
