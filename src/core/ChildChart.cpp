#include "core/ChildChart.h"

#include <QAbstractSeries>
#include <QChart>
#include <QValueAxis>

namespace stemlyx {

TChart::TChart(QWidget* parent) : QChartView(new QChart, parent)
{
    chart()->legend()->hide();
    setRenderHint(QPainter::Antialiasing, false);
}

QString TChart::title() const { return chart()->title(); }
void TChart::setTitle(const QString& title) { chart()->setTitle(title); }

QValueAxis* TChart::axis(Qt::Alignment alignment)
{
    const QList<QAbstractAxis*> axes = chart()->axes(alignment == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
    for (QAbstractAxis* a : axes)
        if (a->alignment() == alignment)
            if (auto* v = qobject_cast<QValueAxis*>(a))
                return v;
    auto* a = new QValueAxis;
    chart()->addAxis(a, alignment);
    for (QAbstractSeries* s : chart()->series())
        s->attachAxis(a);
    return a;
}

QValueAxis* TChart::bottomAxis() { return axis(Qt::AlignBottom); }
QValueAxis* TChart::leftAxis() { return axis(Qt::AlignLeft); }

QString TChart::bottomAxisTitle() const { return const_cast<TChart*>(this)->axis(Qt::AlignBottom)->titleText(); }
void TChart::setBottomAxisTitle(const QString& title) { bottomAxis()->setTitleText(title); }
QString TChart::leftAxisTitle() const { return const_cast<TChart*>(this)->axis(Qt::AlignLeft)->titleText(); }
void TChart::setLeftAxisTitle(const QString& title) { leftAxis()->setTitleText(title); }

void TChart::addNamedSeries(QAbstractSeries* series, const QString& objectName, const QString& title)
{
    series->setObjectName(objectName);
    series->setName(title);
    chart()->addSeries(series);
    for (QAbstractAxis* a : chart()->axes())
        series->attachAxis(a);
}

QAbstractSeries* TChart::namedSeries(const QString& objectName) const
{
    for (QAbstractSeries* s : chart()->series())
        if (s->objectName() == objectName)
            return s;
    return nullptr;
}

} // namespace stemlyx
