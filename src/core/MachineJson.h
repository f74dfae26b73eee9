#pragma once
// A TMachine as JSON: every field of the machine, its definitions, stems,
// logs, positions and tracking points, under the data model's field names
// (TStemCoord::long_ as "long"). Reals are written with up to 17 significant
// digits, so that equal values give equal texts.
#include "core/TypeDefs.h"

#include <QByteArray>

namespace stemlyx {

QByteArray MachineToJson(const TMachine& machine);

} // namespace stemlyx
