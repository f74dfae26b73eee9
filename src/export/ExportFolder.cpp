#include "export/ExportFolder.h"

#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <QDir>

namespace stemlyx {

QString SafeExportName(const QString& baseName)
{
    QString name = baseName;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                        u == u'-' || u == u'_';
        if (!ok)
            c = u'_';
    }
    return name.isEmpty() ? QStringLiteral("test") : name;
}

TExportFolder ExportFolderRule(TChildForm& form, TLabeledEdit& nameEdit)
{
    QDir base = form.machine.filePath.isEmpty() ? QDir::current() : QDir(form.machine.filePath);
    QDir::setCurrent(base.absolutePath());
    if (nameEdit.text().isEmpty())
        nameEdit.setText(QStringLiteral("test"));
    TExportFolder result;
    result.baseName = SafeExportName(form.MakeExportBaseName(nameEdit.text()));
    result.folder = base.absoluteFilePath(result.baseName);
    base.mkpath(result.baseName);
    QDir::setCurrent(result.folder);
    return result;
}

} // namespace stemlyx
