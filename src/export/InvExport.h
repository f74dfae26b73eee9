#pragma once
// The INV export: species, breast-height diameter and tree height of every
// processed stem, with the estimated area, as a StanForD classic INV file.
#include "core/TypeDefs.h"
#include "export/stanford/InvObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace stemlyx {

// The INV species table row of a species-group name: row 3 ("Ö.Löv") by
// default, else the last row whose name the group's name contains (case
// ignored, Norwegian and Danish spellings read as Swedish). listed, when
// given, tells whether any row matched. The code of a row: 1 2 3 4 5 6 7 9.
int InvSpeciesRow(const QString& spGrName, bool* listed = nullptr);
int InvSpeciesCode(int row);

// The sixteen variables for a window; baseName is written into 2/1. Raises
// ERunError when a stem's species-group key is not in spGrIndexDict. A
// species group with stems whose name no table row matches gets one line
// in log, when given.
std::unique_ptr<tinvobj> BuildInvFile(const TMachine& machine, const QHash<int, int>& spGrIndexDict,
                                      const QString& baseName, const QDateTime& now, QStringList* log = nullptr);
// The printed file (ISO 8859-1, no line break between variables).
QByteArray InvFileBytes(const TMachine& machine, const QHash<int, int>& spGrIndexDict, const QString& baseName,
                        const QDateTime& now, QStringList* log = nullptr);

} // namespace stemlyx
