#pragma once
// Writing export files: whole files through a temporary file renamed into
// place (a failure leaves no half-written file and the old file intact),
// the system ANSI code page (ISO 8859-1 here), and the clock the date
// variables read (replaceable in tests).
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace stemlyx {

// Writes bytes to path atomically (WriteFileChecked); raises ERunError with
// the file name and the system's reason when the file cannot be created,
// written, flushed, closed or renamed.
void WriteExportFile(const QString& path, const QByteArray& bytes);

// The text in ISO 8859-1; characters outside it become "?".
QByteArray ToAnsi(const QString& text);

// A species name with the Norwegian and Danish letters turned into their
// Swedish twins (Ø to Ö, Æ to Ä, either case), so that BJØRK reads BJÖRK.
QString SwedishSpelling(const QString& name);

// The time the exports write ("now" unless a clock is set).
QDateTime ExportNow();
// Replaces the clock; an empty function restores the system clock.
void SetExportClock(std::function<QDateTime()> clock);

// "yyyymmddhhnnss" of a time, as the classic date variables hold it.
QString ClassicDateTime(const QDateTime& t);

// A data value made safe for a classic variable file: "~", CR, LF and TAB
// become blanks, so no value can end or split a variable.
QString ClassicValue(const QString& value);

} // namespace stemlyx
