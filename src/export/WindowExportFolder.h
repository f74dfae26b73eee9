#pragma once
// The export folder rule as the INV, GML and tracking buttons apply it:
// the name edit gets "test" when empty; a folder that cannot be made is
// shown as a message and ends the export (nothing is written).
#include "core/StemlyxChild.h"
#include "export/ExportFolder.h"
#include "widgets/Controls.h"
#include "widgets/Messages.h"

#include <optional>

namespace stemlyx {

inline std::optional<ExportFolder> OpenExportFolder(TChildForm& form, TLabeledEdit& nameEdit)
{
    ExportFolder f = ExportFolderRule(form.machine.filePath, nameEdit.text(), form.ChildSwedish);
    if (nameEdit.text().isEmpty())
        nameEdit.setText(f.exportName);
    if (!f.ok) {
        Messages().showMessage(f.error);
        return std::nullopt;
    }
    return f;
}

} // namespace stemlyx
