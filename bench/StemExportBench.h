#pragma once
// stemlyx-bench --export KIND: the stem text export ("text"), the same with
// the diameter-vector file ("diam") and the shapefile sets ("shape"), each
// with the sheet's default options.
#include "core/StemlyxChild.h"
#include "widgets/AppState.h"
#include "widgets/Controls.h"

#include <QPushButton>
#include <QString>

#include <functional>

namespace stemlyx::bench {

inline bool IsStemExport(const QString& kind)
{
    return kind == QLatin1String("text") || kind == QLatin1String("diam") || kind == QLatin1String("shape");
}

// Before the files are read: the diameter vectors are read only on request.
inline void PrepareStemExport(const QString& kind)
{
    if (kind == QLatin1String("diam"))
        ParseDiameterVector = true;
}

// ready, when given, runs after the mode is set and just before the
// button press; when it returns false the button is not pressed.
inline bool RunStemExport(const QString& kind, TChildForm& form, const std::function<bool()>& ready = {})
{
    if (!IsStemExport(kind))
        return false;
    if (kind == QLatin1String("shape"))
        form.rbShape->setChecked(true);
    else
        form.rbTextfil->setChecked(true);
    form.cbDiamVector->setChecked(kind == QLatin1String("diam"));
    if (ready && !ready())
        return true;
    form.btnExportera->click();
    return true;
}

} // namespace stemlyx::bench
