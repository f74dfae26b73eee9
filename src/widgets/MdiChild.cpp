/*
 * Carries a close request through the form's hooks once, with closed_ as the gate, and keeps the
 * form and its surrounding MDI frame closing together.
 */
#include "widgets/MdiChild.h"

#include "widgets/AppState.h"
#include "widgets/Messages.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace stemlyx {

TMdiChild::TMdiChild(QWidget* parent) : QWidget(parent) {}

QMdiSubWindow* TMdiChild::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TMdiChild::closeWindow()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void TMdiChild::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    bool canClose = true;
    InvokeHandler([&] { canClose = formCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // Set before formClose, so a close event raised from inside it is accepted above without
    // running the steps again.
    closed_ = true;
    InvokeHandler([&] { formClose(); });
    AppFrame().mdiChildDestroyed(this);
    event->accept();
    // Closed on its own (not through its frame): close the frame as well.
    QPointer<QMdiSubWindow> sub = subWindow();
    // Deferred until this event has returned; QPointer turns null if the frame is destroyed first.
    if (sub)
        QTimer::singleShot(0, sub, [sub] {
            if (sub && sub->isVisible())
                sub->close();
        });
}

} // namespace stemlyx
