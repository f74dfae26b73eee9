/*
 * Builds press and release event pairs and hands them to a widget with sendEvent, so both have
 * been handled before the helper returns. Strings go through keyClick one character at a time, and
 * the short mouseClick aims at the widget's centre.
 */
#pragma once
// Simulated user input for widget tests (events sent directly, no event
// loop needed).
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace guitest {

inline void mouseClick(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // Qt leaves the released button out of the held buttons, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

inline void mouseClick(QWidget* w)
{
    mouseClick(w, w->rect().center());
}

inline void keyClick(QWidget* w, int key, const QString& text = QString(),
                     Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

inline void typeText(QWidget* w, const QString& text)
{
    // Letter keys use the capital's code: 'a' sends 65 (Qt::Key_A) with text "a".
    for (QChar c : text)
        keyClick(w, c.toUpper().unicode(), QString(c));
}

} // namespace guitest
