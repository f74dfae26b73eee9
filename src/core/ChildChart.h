#pragma once
// A chart of the analysis window: a Qt Charts view with the titles the
// window's captions set (chart, bottom and left axis) and named series. The
// tabs that draw into a chart add their series and axes themselves.
#include <QChartView>
#include <QString>

class QAbstractSeries;
class QValueAxis;

namespace stemlyx {

class TChart : public QChartView {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // Axis titles; the axes are created on first use.
    QString bottomAxisTitle() const;
    void setBottomAxisTitle(const QString& title);
    QString leftAxisTitle() const;
    void setLeftAxisTitle(const QString& title);
    QValueAxis* bottomAxis();
    QValueAxis* leftAxis();

    // Adds a series (owned by the chart) under an object name and title.
    void addNamedSeries(QAbstractSeries* series, const QString& objectName, const QString& title);
    // The series of that object name, null when none.
    QAbstractSeries* namedSeries(const QString& objectName) const;

private:
    QValueAxis* axis(Qt::Alignment alignment);
};

} // namespace stemlyx
