#pragma once
// The tracking export: the machine's tracking points as a tab-separated
// text file, CR LF line ends, ISO 8859-1.
#include "core/TypeDefs.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace stemlyx {

// The heading and one line per point, each ended by CR LF, trailing tabs,
// blanks and control characters cut. lks92: the grid columns are named
// after LKS-92 instead of SWEREF 99.
QString TrackingText(const std::vector<TTrackData>& points, bool lks92 = false);
QByteArray TrackingFileBytes(const std::vector<TTrackData>& points, bool lks92 = false);

} // namespace stemlyx
