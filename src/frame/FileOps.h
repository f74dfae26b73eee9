#pragma once
// File moves of the frame. None of them ever overwrites silently except
// ReplaceFile, which swaps the target in one step (the old target stays
// when the move fails).
#include <QString>

namespace stemlyx {

// Renames or moves a file; false (and nothing changed) when the target
// exists or the move fails. errorText, when given, gets the reason.
bool RenameFile(const QString& from, const QString& to, QString* errorText = nullptr);
// Renames a file onto the target, replacing it in one step when it exists.
bool ReplaceFile(const QString& from, const QString& to, QString* errorText = nullptr);

// The name with "_Xylocalc" before its ".hpr": base + "_Xylocalc.hpr", base
// being the path less its last four characters.
QString XylocalcTaggedPath(const QString& hprPath);

} // namespace stemlyx
