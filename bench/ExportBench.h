#pragma once
// stemlyx-bench --export KIND DIR FILE.hpr...: each file opened in a window
// and exported as KIND into DIR (the export folder rule then makes
// DIR/<base name>/). This part: the INV, GML and tracking exports.
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QPushButton>
#include <QString>

namespace stemlyx::bench {

// Presses the export button of kind "inv", "gml" or "tracking" (text mode);
// false for another kind.
inline bool RunClassicExport(const QString& kind, TChildForm& form)
{
    if (kind == QLatin1String("inv"))
        form.BtnExporteraInv->click();
    else if (kind == QLatin1String("gml"))
        form.btnExporteraGml->click();
    else if (kind == QLatin1String("tracking")) {
        form.rbTextfil->setChecked(true);
        form.BtnExportTracking->click();
    } else
        return false;
    return true;
}

} // namespace stemlyx::bench
