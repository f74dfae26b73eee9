/*
 * Gives the exporters one place for writing bytes, encoding text, cleaning values and reading the
 * time. The clock is the one piece of shared state: SetExportClock changes it for every later
 * ExportNow call.
 */
#include "export/ExportFiles.h"

#include "common/CheckedFile.h"


namespace stemlyx {

namespace {
// The function-local static is constructed on first use and starts empty, which makes ExportNow
// fall back to the system clock.
std::function<QDateTime()>& Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

void WriteExportFile(const QString& path, const QByteArray& bytes)
{
    WriteFileChecked(path, bytes);
}

QByteArray ToAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Works per UTF-16 unit: "Ö" (U+00D6) becomes byte D6, and a character stored as a surrogate
    // pair becomes two question marks.
    for (QChar c : text)
        out.append(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
    return out;
}

QString SwedishSpelling(const QString& name)
{
    QString s = name;
    for (QChar& c : s)
        switch (c.unicode()) {
        case 0x00D8: c = QChar(0x00D6); break; // Ø -> Ö
        case 0x00F8: c = QChar(0x00F6); break; // ø -> ö
        case 0x00C6: c = QChar(0x00C4); break; // Æ -> Ä
        case 0x00E6: c = QChar(0x00E4); break; // æ -> ä
        default: break;
        }
    return s;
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
