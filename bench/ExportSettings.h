#pragma once
// stemlyx-bench --export KIND DIR --set NAME=VALUE: sets a control of the
// export tab as a user would before the export runs: a check box is
// clicked when its state differs from VALUE (0 or 1), a radio button is
// clicked (VALUE 1), an edit gets VALUE typed over its text and a combo box
// gets the item whose text is VALUE chosen. A control that is disabled or
// hidden on its sheet takes no input.
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>

namespace stemlyx::bench {

struct TControlSetting {
    QString name, value;
};

// "NAME=VALUE" into a setting; false when there is no "=" or no name.
inline bool ParseControlSetting(const QString& text, TControlSetting& s)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return false;
    s.name = text.left(eq);
    s.value = text.mid(eq + 1);
    return true;
}

namespace detail {

// The sheet of the export page control that holds w, or the control itself.
inline QWidget* SheetOf(QWidget* w, QWidget* pages)
{
    for (QWidget* p = w; p && p != pages; p = p->parentWidget())
        if (qobject_cast<QStackedWidget*>(p->parentWidget()))
            return p;
    return pages;
}

inline QString Refused(const TControlSetting& s, const QString& why)
{
    return QStringLiteral("%1=%2: %3").arg(s.name, s.value, why);
}

} // namespace detail

// Applies one setting to the export tab of form; empty when done, else why not.
inline QString ApplyControlSetting(TChildForm& form, const TControlSetting& s)
{
    QWidget* pages = form.PageControl8;
    QWidget* w = nullptr;
    if (pages) {
        if (pages->objectName() == s.name)
            w = pages;
        else
            w = pages->findChild<QWidget*>(s.name);
    }
    if (!w)
        return detail::Refused(s, QStringLiteral("no control of that name on the export tab"));
    if (auto* labeled = qobject_cast<TLabeledEdit*>(w))
        w = labeled->edit();
    if (!w->isEnabled() || !w->isVisibleTo(detail::SheetOf(w, pages)))
        return detail::Refused(s, QStringLiteral("the control is disabled or hidden"));

    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        if (s.value != QLatin1String("0") && s.value != QLatin1String("1"))
            return detail::Refused(s, QStringLiteral("a check box takes 0 or 1"));
        const bool want = s.value == QLatin1String("1");
        if (box->isChecked() != want)
            box->click();
        if (box->isChecked() != want)
            return detail::Refused(s, QStringLiteral("the check box did not change"));
        return QString();
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        if (s.value != QLatin1String("1"))
            return detail::Refused(s, QStringLiteral("a radio button takes 1"));
        radio->click();
        if (!radio->isChecked())
            return detail::Refused(s, QStringLiteral("the radio button did not change"));
        return QString();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->isReadOnly())
            return detail::Refused(s, QStringLiteral("the edit is read-only"));
        edit->setFocus();
        edit->selectAll();
        edit->insert(s.value);
        if (edit->text() != s.value)
            return detail::Refused(s, QStringLiteral("the edit does not take that text"));
        return QString();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int i = combo->findText(s.value);
        if (i < 0)
            return detail::Refused(s, QStringLiteral("no item of that text"));
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        return QString();
    }
    return detail::Refused(s, QStringLiteral("the control takes no value"));
}

// Applies every setting in order; empty when all were taken.
inline QString ApplyControlSettings(TChildForm& form, const std::vector<TControlSetting>& settings)
{
    for (const TControlSetting& s : settings) {
        const QString why = ApplyControlSetting(form, s);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

} // namespace stemlyx::bench
