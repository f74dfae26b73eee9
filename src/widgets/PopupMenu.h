#pragma once
// A context menu shared by several controls: it remembers the control it was
// opened on, so that one item handler serves them all.
#include <QMenu>
#include <QPointer>

#include <functional>

namespace stemlyx {

class TStringGrid;

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent = nullptr);

    // The control the menu was last opened on (null once it is destroyed).
    QWidget* popupComponent() const { return component_; }
    // Opens the menu for a control at a global position (does not block).
    void popupFor(QWidget* component, const QPoint& globalPos);
    // Records the control without showing the menu (for item handlers run
    // from code).
    void setPopupComponent(QWidget* component) { component_ = component; }

private:
    QPointer<QWidget> component_;
};

// Opens `menu` on a right-click into the control (any widget; for scroll
// areas the click into the viewport counts).
void AttachPopupMenu(QWidget* control, TPopupMenu* menu);

// A menu with the one item "Kopiera tabell" (object name miKopieraTabell);
// the item runs `copy` with the grid the menu was opened on, and nothing
// when it was opened on another control.
TPopupMenu* CreateCopyTableMenu(QWidget* parent, std::function<void(TStringGrid& grid)> copy);

} // namespace stemlyx
