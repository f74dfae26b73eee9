// The buttons of the INV, GML and tracking exports.
#include "core/StemlyxChild.h"
#include "widgets/Messages.h"

#include <QPushButton>

namespace stemlyx {

void TChildForm::WireClassicAndGmlExports()
{
    connect(BtnExporteraInv, &QPushButton::clicked, this, [this] { InvokeHandler([this] { BtnExporteraInvClick(); }); });
    connect(btnExporteraGml, &QPushButton::clicked, this, [this] { InvokeHandler([this] { btnExporteraGmlClick(); }); });
    connect(BtnExportTracking, &QPushButton::clicked, this,
            [this] { InvokeHandler([this] { BtnExportTrackingClick(); }); });
}

} // namespace stemlyx
