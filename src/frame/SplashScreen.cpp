/*
 * Shows a status text in a small window while the program is busy. showStatus does the whole job
 * in one call: text, position, painting and a short run of the event loop; hideStatus hides the
 * window for later use.
 */
#include "frame/SplashScreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace stemlyx {

// The window has no parent, so centreOn does not own it; the pointer must stay valid for as long
// as the window can be shown.
TSplashScreenForm::TSplashScreenForm(QWidget* centreOn)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), centreOn_(centreOn)
{
    setObjectName(QStringLiteral("SplashScreenForm"));
    setFixedSize(400, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new QLabel(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setAlignment(Qt::AlignCenter);
    panel_->setWordWrap(true);
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Raised);
    panel_->setAutoFillBackground(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(19);
    panel_->setFont(f);
    layout->addWidget(panel_);
}

QString TSplashScreenForm::statusText() const
{
    return panel_->text();
}

void TSplashScreenForm::setStatusText(const QString& text)
{
    panel_->setText(text);
}

void TSplashScreenForm::centre()
{
    // Without a visible reference window the screen's free area is used.
    const QRect ref = centreOn_ && centreOn_->isVisible() ? centreOn_->frameGeometry()
                                                          : (screen() ? screen()->availableGeometry() : QRect());
    if (ref.isValid())
        move(ref.center() - QPoint(width() / 2, height() / 2));
}

void TSplashScreenForm::showStatus(const QString& text)
{
    setStatusText(text);
    // Centred only when it appears, so a visible window stays put when its text changes.
    if (!isVisible())
        centre();
    show();
    raise();
    // Paints now; a plain update would wait for an event loop that the long operation holds up.
    repaint();
    // Let the window system map and expose the window; user input waits.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashScreenForm::hideStatus()
{
    hide();
}

void TSplashScreenForm::closeEvent(QCloseEvent* event)
{
    // Only a close deletes the object, after which pointers to it are invalid.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

} // namespace stemlyx
