#pragma once
// Helpers for moving the controls of a tab page into their final layout.
#include <QLayout>
#include <QWidget>

namespace stemlyx::arrange {

// Takes a widget out of the layout it stands in; a widget of an unnamed
// control bar moves up to the bar's parent, so the emptied bar can go. The
// widget keeps whether it was hidden.
inline void Take(QWidget* w)
{
    QWidget* p = w ? w->parentWidget() : nullptr;
    if (!p)
        return;
    if (QLayout* l = p->layout())
        l->removeWidget(w);
    if (p->objectName().isEmpty() && p->parentWidget()) {
        const bool hidden = w->isHidden();
        w->setParent(p->parentWidget());
        w->setHidden(hidden);
    }
}

// Drops a page's layout and the control bars it left empty.
inline void Clear(QWidget* page)
{
    for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->objectName().isEmpty() && child->layout() && child->layout()->count() == 0)
            delete child;
    delete page->layout();
}

// A new layout of kind L for the page, in place of what it had.
template <class L>
L* Fresh(QWidget* page)
{
    Clear(page);
    auto* l = new L(page);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(6);
    return l;
}

} // namespace stemlyx::arrange
