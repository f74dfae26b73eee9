/*
 * Computes the height a stand reaches at its species' reference age. The text's last two digits
 * are read as metres, ConvertSI carries them from species g to f, and a growth curve with the
 * coefficients of row f moves that height from the given age to the reference age. Unusable input
 * and non-finite results come out as 0.
 */
#include "analyses/SiteIndex.h"

#include "common/Numbers.h"
#include "core/TypeDefs.h"

#include <cmath>

namespace stemlyx {

namespace {

struct SiRow {
    double b1, b2, b3;
    double r0;
    double ageOffset;
    double heightOffset;
};

constexpr SiRow kSiRows[3] = {
    {23.8, 29582.0, -1.7829, 100.0, 0.0, 0.0},
    {37.75, 5981.2, -1.5978, 97.0, -3.0, 0.0},
    {26.51, 1576.0, -1.387, 95.0, -5.0, 1.3},
};

} // namespace

int SISpeciesCode(const QString& upperHeight)
{
    if (upperHeight.startsWith(u'T'))
        return SiPine;
    if (upperHeight.startsWith(u'G'))
        return SiSpruce;
    return -1;
}

double ConvertSI(double x, int source, int target)
{
    // The logarithm below needs a positive x. The formulas work in decimetres, hence 10.0 * x and
    // the final / 10.0: spruce 24 becomes about 24.9 for pine.
    if (x <= 0.0)
        return x;
    if (source == SiSpruce && target == SiPine)
        return std::exp(1.6967 * std::log(10.0 * x) - 2.5397 - 0.05179 * x) / 10.0;
    if (source == SiPine && target == SiSpruce)
        return std::exp(7.9209 - 0.9596 * std::log(10.0 * x) + 0.1171 * x) / 10.0;
    return x;
}

double SIHeightAtAge(const QString& upperHeight, int g, int f, int age)
{
    if (f < 0 || f > 2 || upperHeight.size() < 2)
        return 0.0;
    const auto h = TryStrToInt64(upperHeight.right(2));
    if (!h || *h <= 0)
        return 0.0;
    const SiRow& r = kSiRows[f];
    double x = ConvertSI(static_cast<double>(*h), g, f);
    // An age of 0 or less counts as 100. At 100, t equals r0 in every row, so the curve returns
    // the converted height unchanged.
    const double t = static_cast<double>(age > 0 ? age : 100) + r.ageOffset;
    x -= r.heightOffset;
    const double d = x - r.b1;
    const double rr = std::sqrt(d * d + r.b2 * x * std::pow(t, r.b3));
    const double denom = r.b2 * std::pow(r.r0, r.b3) / (x + rr - r.b1) + 2.0;
    const double result = (x + rr + r.b1) / denom + r.heightOffset;
    // Ages at or below the row's offset, such as 3 in row 1, make t zero or negative; pow then
    // yields infinity or NaN, which ends here as 0.
    return std::isfinite(result) ? result : 0.0;
}

double SIHeightAtAge(const TMachine& machine, int stemIndex, int g, int f, int age)
{
    if (stemIndex < 0 || stemIndex >= static_cast<int>(machine.stem.size()))
        return 0.0;
    return SIHeightAtAge(machine.stem[stemIndex].forestFuel.ovrehojd, g, f, age);
}

} // namespace stemlyx
