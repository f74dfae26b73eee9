/*
 * Ties right-clicks on controls to a shared menu, which notes the clicked control before it opens,
 * so that an item triggered later can look the control up and act on it.
 */
#include "widgets/PopupMenu.h"

#include "widgets/Messages.h"
#include "widgets/StringGrid.h"

#include <QAbstractScrollArea>

namespace stemlyx {

TPopupMenu::TPopupMenu(QWidget* parent) : QMenu(parent) {}

void TPopupMenu::popupFor(QWidget* component, const QPoint& globalPos)
{
    component_ = component;
    popup(globalPos);
}

void AttachPopupMenu(QWidget* control, TPopupMenu* menu)
{
    if (!control || !menu)
        return;
    // The grid takes the menu itself, because its own event filter also answers clicks on the
    // headers and the corner.
    if (auto* grid = qobject_cast<TStringGrid*>(control)) {
        grid->setPopupMenu(menu);
        return;
    }
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The connection lives as long as the control, which may outlast the menu; a click after that
    // finds the guard null and does nothing.
    QPointer<TPopupMenu> guard(menu);
    QObject::connect(control, &QWidget::customContextMenuRequested, control, [control, guard](const QPoint& pos) {
        if (!guard)
            return;
        QWidget* ref = control;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            ref = area->viewport();
        guard->popupFor(control, ref->mapToGlobal(pos));
    });
}

TPopupMenu* CreateCopyTableMenu(QWidget* parent, std::function<void(TStringGrid& grid)> copy)
{
    auto* menu = new TPopupMenu(parent);
    QAction* item = menu->addAction(QStringLiteral("Kopiera tabell"));
    item->setObjectName(QStringLiteral("miKopieraTabell"));
    QObject::connect(item, &QAction::triggered, menu, [menu, copy = std::move(copy)] {
        // The cast gives null both for a control of another type and for one that is gone, so
        // `copy` gets a live grid.
        auto* grid = qobject_cast<TStringGrid*>(menu->popupComponent());
        if (grid && copy)
            InvokeHandler([&] { copy(*grid); });
    });
    return menu;
}

} // namespace stemlyx
