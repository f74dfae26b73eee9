#pragma once
// The INV export: species, breast-height diameter and tree height of every
// processed stem, with the estimated area, as a StanForD classic INV file.
#include "core/TypeDefs.h"
#include "export/stanford/InvObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

namespace stemlyx {

// The INV species table row of a species-group name: row 3 ("Ö.Löv") by
// default, else the last row whose name the group's name contains (case
// ignored). The code of a row: 1 2 3 4 5 6 7 9.
int InvSpeciesRow(const QString& spGrName);
int InvSpeciesCode(int row);

// The sixteen variables for a window; baseName is written into 2/1. Raises
// ERunError when a stem's species-group key is not in spGrIndexDict.
std::unique_ptr<tinvobj> BuildInvFile(const TMachine& machine, const QHash<int, int>& spGrIndexDict,
                                      const QString& baseName, const QDateTime& now);
// The printed file (ISO 8859-1, no line break between variables).
QByteArray InvFileBytes(const TMachine& machine, const QHash<int, int>& spGrIndexDict, const QString& baseName,
                        const QDateTime& now);

} // namespace stemlyx
