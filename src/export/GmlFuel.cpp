// The residue volume the GML export reports, from the fuel forecast. Kept
// apart: the fuel forecast's header and the forest-data header both declare
// a grid-cell type of their own.
#include "analyses/FuelForecast.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

namespace stemlyx {

// Loose volume (m3s) of the residues the forecast selects with the window's
// selection and felled-stem option, never per hectare or in per cent.
double GmlResidueVolume(const TChildForm& form)
{
    TGrotOptions o;
    o.urval = form.ComboGrotUrval ? std::max(0, form.ComboGrotUrval->itemIndex()) : 0;
    o.inklFallda = form.cbInklFalldasGrot && form.cbInklFalldasGrot->isChecked();
    o.swedish = true;
    const TGrotForecast f = ComputeGrotForecast(form.machine, form.spGrIndexDict, o);
    return f.sums.empty() ? 0.0 : f.sums[0][3];
}

} // namespace stemlyx
