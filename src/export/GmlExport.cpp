#include "core/StemlyxChild.h"

namespace stemlyx {
void TChildForm::btnExporteraGmlClick() {}
void TChildForm::ExportGml(const QString&) {}
} // namespace stemlyx
