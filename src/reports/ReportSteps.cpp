// Steps of the refresh that belong to the production-report tabs. Until a
// tab is built its step leaves the tab as it is; the refresh keeps calling
// them in their order.
#include "core/ChildChart.h"
#include "core/StemlyxChild.h"

#include <QValueAxis>

namespace stemlyx {

void TChildForm::FillSpeciesAndProductGrids() {}
void TChildForm::RefreshRoundwoodSummaries() {}
void TChildForm::ComboProcCatChange() {}
void TChildForm::ShowStemReport() {}
void TChildForm::FillFelledStemsGrid() {}
void TChildForm::FillMultiTreeControlGrids() {}

// Height 0..3600 cm in steps of 300, diameter 0..600 mm in steps of 50.
void TChildForm::SetStemProfileAxes()
{
    QValueAxis* x = chartStamvis->bottomAxis();
    x->setRange(0, 3600);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(300);
    QValueAxis* y = chartStamvis->leftAxis();
    y->setRange(0, 600);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(50);
}

} // namespace stemlyx
