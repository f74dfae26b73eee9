#include "export/ExportFiles.h"

#include "common/Errors.h"

#include <QSaveFile>

namespace stemlyx {

namespace {
std::function<QDateTime()>& Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

void WriteExportFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        throw ERunError(ERunError::Kind::Other,
                        QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit())
        fail(file.errorString());
}

QByteArray ToAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
    return out;
}

QDateTime ExportNow()
{
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

void SetExportClock(std::function<QDateTime()> clock)
{
    Clock() = std::move(clock);
}

QString ClassicDateTime(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString ClassicValue(const QString& value)
{
    QString v = value;
    for (QChar& c : v)
        if (c == u'~' || c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return v;
}

} // namespace stemlyx
