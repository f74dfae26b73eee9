#pragma once
// Site index: the height a stand reaches at the reference age of its target
// species, from a dominant-height text such as "T24", and the conversion of a
// site index between pine and spruce.
#include <QString>

namespace stemlyx {

struct TMachine;

// Species codes of the site-index functions.
inline constexpr int SiPine = 0;    // "T"
inline constexpr int SiSpruce = 1;  // "G"
inline constexpr int SiThird = 2;   // third coefficient row

// Species code of a dominant-height text: 0 for "T...", 1 for "G...", -1
// otherwise.
int SISpeciesCode(const QString& upperHeight);

// Converts a height (m) from source species code to target species code:
// spruce -> pine and pine -> spruce; any other pair returns x unchanged.
double ConvertSI(double x, int source, int target);

// Height at the reference age of target species f (0..2) for the dominant
// height in the last two characters of `upperHeight` (converted from source
// code g to f), measured at `age` years. A text without a number gives 0; f
// outside 0..2 gives 0.
double SIHeightAtAge(const QString& upperHeight, int g, int f, int age = 100);

// As above for stem `stemIndex` of `machine` (its forestFuel.ovrehojd).
double SIHeightAtAge(const TMachine& machine, int stemIndex, int g, int f, int age = 100);

} // namespace stemlyx
