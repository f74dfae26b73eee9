#pragma once
// stemlyx-bench --export KIND DIR FILE.hpr...: each file opened in a window
// and exported as KIND into DIR (the export folder rule then makes
// DIR/<base name>/). This part: the INV, GML and tracking exports.
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <QPushButton>
#include <QString>

#include <functional>

namespace stemlyx::bench {

// Runs the button handler of kind "inv", "gml" or "tracking" (text mode;
// also when the window has no tracking points and the button is disabled)
// as a press does; false for another kind. ready, when given, runs just
// before the handler; when it returns false the handler is not run.
inline bool RunClassicExport(const QString& kind, TChildForm& form, const std::function<bool()>& ready = {})
{
    const bool known = kind == QLatin1String("inv") || kind == QLatin1String("gml") ||
                       kind == QLatin1String("tracking");
    if (!known)
        return false;
    if (kind == QLatin1String("tracking"))
        form.rbTextfil->setChecked(true);
    if (ready && !ready())
        return true;
    if (kind == QLatin1String("inv"))
        InvokeHandler([&] { form.BtnExporteraInvClick(); });
    else if (kind == QLatin1String("gml"))
        InvokeHandler([&] { form.btnExporteraGmlClick(); });
    else
        InvokeHandler([&] { form.BtnExportTrackingClick(); });
    return true;
}

} // namespace stemlyx::bench
