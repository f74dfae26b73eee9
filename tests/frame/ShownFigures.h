#pragma once
// What a window shows, scanned for figures that give away a fault: the
// texts of its grids, labels, edits, memos and charts, and the values its
// charts are given.
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/StringGrid.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>
#include <QAbstractSeries>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QRegularExpression>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>
#include <functional>
#include <utility>

namespace stemlyx::test {

// A decimal part with a run of six 9s, or six 0s and then a digit.
inline const QRegularExpression kNoise(QStringLiteral("\\d\\.\\d*(?:9{6}|0{6}[1-9])"));
// The limits of the integer types and of a double, and their texts.
inline const QRegularExpression kSentinel(QStringLiteral(
    "(?<![\\d.])-?(?:2147483647|2147483648|4294967295|9223372036854775807|9223372036854775808)(?![\\d.])|"
    "1\\.79769|\\bNaN\\b|\\bINF\\b|\\binf\\b|\\bnan\\b"));

inline bool Offends(const QString& text)
{
    return kNoise.match(text).hasMatch() || kSentinel.match(text).hasMatch();
}

// What the window shows now: the cells of its grids, its labels, edits,
// memos and chart texts; each offending text with the place it stands.
inline QStringList OffendingTexts(const QWidget& window)
{
    QStringList out;
    for (const TStringGrid* g : window.findChildren<TStringGrid*>())
        for (int c = 0; c < g->colCount(); ++c)
            for (int r = 0; r < g->rowCount(); ++r)
                if (const QString t = g->cell(c, r); Offends(t))
                    out << QStringLiteral("%1[%2,%3] %4").arg(g->objectName()).arg(c).arg(r).arg(t);
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (Offends(l->text()))
            out << l->objectName() + QStringLiteral(" ") + l->text();
    for (const QLineEdit* e : window.findChildren<QLineEdit*>())
        if (Offends(e->text()))
            out << e->objectName() + QStringLiteral(" ") + e->text();
    for (const TMemo* m : window.findChildren<TMemo*>())
        for (const QString& line : m->lines())
            if (Offends(line))
                out << m->objectName() + QStringLiteral(" ") + line;
    // Chart titles, axis titles and category labels, series names and the
    // labels of bars and slices.
    for (const TChart* view : window.findChildren<TChart*>()) {
        const QChart* chart = view->chart();
        QStringList texts{chart->title()};
        for (QAbstractAxis* axis : chart->axes()) {
            texts << axis->titleText();
            if (auto* bars = qobject_cast<QBarCategoryAxis*>(axis))
                texts << bars->categories();
            if (auto* cats = qobject_cast<QCategoryAxis*>(axis))
                texts << cats->categoriesLabels();
        }
        for (const QAbstractSeries* series : chart->series()) {
            texts << series->name();
            if (const auto* bars = qobject_cast<const QAbstractBarSeries*>(series))
                for (const QBarSet* set : bars->barSets())
                    texts << set->label();
            if (const auto* pie = qobject_cast<const QPieSeries*>(series))
                for (const QPieSlice* slice : pie->slices())
                    texts << slice->label();
        }
        for (const QString& t : texts)
            if (Offends(t))
                out << view->objectName() + QStringLiteral(" ") + t;
    }
    return out;
}

// Every value the window's charts are given that is not a finite number:
// points of line, area and point series, slices and their sum, bars, axis
// ranges and ticks, and arrows; each with its chart.
inline QStringList NonFiniteChartValues(const QWidget& window)
{
    QStringList out;
    auto check = [&](const TChart* view, const QString& what, double v) {
        if (!std::isfinite(v))
            out << QStringLiteral("%1 %2 %3").arg(view->objectName(), what).arg(v);
    };
    auto points = [&](const TChart* view, const QXYSeries* s) {
        if (!s)
            return;
        for (const QPointF& p : s->points()) {
            check(view, s->objectName() + QStringLiteral(" x"), p.x());
            check(view, s->objectName() + QStringLiteral(" y"), p.y());
        }
    };
    for (const TChart* view : window.findChildren<TChart*>()) {
        for (QAbstractSeries* series : view->allSeries()) {
            if (const auto* xy = qobject_cast<const QXYSeries*>(series))
                points(view, xy);
            if (const auto* area = qobject_cast<const QAreaSeries*>(series)) {
                points(view, area->upperSeries());
                points(view, area->lowerSeries());
            }
            if (const auto* pie = qobject_cast<const QPieSeries*>(series)) {
                check(view, series->objectName() + QStringLiteral(" sum"), pie->sum());
                for (const QPieSlice* slice : pie->slices())
                    check(view, slice->label(), slice->value());
            }
            if (const auto* bars = qobject_cast<const QAbstractBarSeries*>(series))
                for (const QBarSet* set : bars->barSets())
                    for (int i = 0; i < set->count(); ++i)
                        check(view, set->label(), set->at(i));
        }
        for (QAbstractAxis* axis : view->chart()->axes())
            if (const auto* v = qobject_cast<const QValueAxis*>(axis)) {
                check(view, QStringLiteral("axis min"), v->min());
                check(view, QStringLiteral("axis max"), v->max());
                check(view, QStringLiteral("tick interval"), v->tickInterval());
                check(view, QStringLiteral("tick anchor"), v->tickAnchor());
            }
        for (const TChartArrow& a : view->arrows())
            for (double v : {a.from.x(), a.from.y(), a.to.x(), a.to.y()})
                check(view, QStringLiteral("arrow ") + a.label, v);
    }
    return out;
}

// Brings a page to the front of its page control and of every page control
// it stands in, so that what fills on first show is filled.
inline void ShowPage(QWidget* page)
{
    for (QWidget* w = page; w && w->parentWidget(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    QApplication::processEvents();
}

// Calls `shown` after each page of every page control of the window has
// been brought to the front.
inline void EveryPage(QWidget& window, const std::function<void(const QString& page)>& shown)
{
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) {
            ShowPage(tabs->widget(i));
            shown(tabs->objectName() + QStringLiteral(" page ") + tabs->tabText(i));
        }
}

// Calls `shown` as the window opened, then after every choice of every
// selection box with a handler (one at a time, each box put back after), and
// after every product or product group of every species.
inline void EveryChoice(TChildForm& w, const std::function<void(const QString& choice)>& shown)
{
    auto choose = [](TComboBox* box, int i) {
        box->setItemIndex(i);
        InvokeHandler([&] { box->onChange(); });
    };
    shown(QStringLiteral("as opened"));
    for (TComboBox* box : w.findChildren<TComboBox*>()) {
        if (!box->onChange)
            continue;
        const int before = box->itemIndex();
        for (int i = 0; i < box->count(); ++i) {
            choose(box, i);
            shown(box->objectName() + QStringLiteral("=") + box->itemText(i));
        }
        choose(box, before);
    }
    // The product and product-group lists follow the chosen species.
    const std::pair<TComboBox*, TComboBox*> nested[] = {
        {w.ComboTrsl1, w.ComboProdGr}, {w.ComboTrsl2, w.ComboProd}, {w.ComboTrsl3, w.ComboProd2}};
    for (const auto& [species, items] : nested) {
        for (int s = 0; s < species->count(); ++s) {
            choose(species, s);
            for (int i = 0; i < items->count(); ++i) {
                choose(items, i);
                shown(species->itemText(s) + QStringLiteral(" / ") + items->itemText(i));
            }
        }
    }
}

} // namespace stemlyx::test
