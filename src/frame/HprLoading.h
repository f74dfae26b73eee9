#pragma once
// Loading of one .hpr file as the current document of its schema family,
// and the row of the aggregate's file table read from that document.
#include <QString>
#include <QStringList>

namespace stemlyx {

namespace xml {
class EParseError;
}

// Parses the file once and, when it is a harvested-production document with
// at least one Machine, makes it HprDocV2 (version below 4.0) or HprDocV4.
// Returns the root's version (GetHprVersion's number rule, 0 without the
// attribute). On failure the documents stay as they were and reason gets
// one sentence in the frame's language: a folder, a missing, unreadable or
// empty file, the line and what was expected in text that is no well-formed
// XML, or no harvested-production document.
bool LoadHprFile(const QString& path, float& version, QString& reason);

// Why a file is not well-formed XML, in the frame's language: its line and
// what was expected there, nothing of the file's own text.
QString ParseFailureReason(const xml::EParseError& error);

// The message of a file that cannot be opened, naming it.
QString OpenFailureText(const QString& path, const QString& reason);

// A reader's reason without its own line naming the same file ("Fil: PATH"
// / "File: PATH"), for a message that names the file already.
QString ReasonWithoutFileLine(const QString& path, const QString& reason);

// OpenFailureText on one line, the file named once: the reason's lines
// joined by "; ". An item of the box and the log of the files an aggregate
// leaves out.
QString OpenFailureItem(const QString& path, const QString& reason);

// Columns 0-9 of the file table for the document just loaded (version as
// returned by LoadHprFile): file name, CreationDate, MachineApplicationVersion,
// ObjectName, ObjectKey, ContractNumber, number of ObjectDefinition, number
// of Stem, first and last StemNumber (empty without stems). Nothing is added
// to the document.
QStringList FileTableRow(const QString& path, float version);

// The number of Stem of the first Machine of the document just loaded
// (version as returned by LoadHprFile).
int FirstMachineStemCount(float version);

// Headers of the file table's 11 columns.
QStringList FileTableHeaders();

} // namespace stemlyx
