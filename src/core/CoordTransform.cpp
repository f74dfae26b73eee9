/*
 * Turns latitude and longitude into metric grid coordinates with a fourth-order series, the grid
 * chosen by enum or by name. The name overload resolves its text first and then calls the enum
 * overload, which does all the arithmetic. One formula serves the three grids: only the central
 * meridian, scale and false origin differ, and they come from a constant table. Nothing here keeps
 * state between calls.
 */
#include "core/CoordTransform.h"

#include "common/Errors.h"

#include <QLatin1String>
#include <cmath>

namespace stemlyx {

namespace {

struct Projection {
    double lambda0;  // central meridian, degrees
    // Scale along the central meridian: 0.9996 draws 1000 m there as 999.6 m.
    double k0;
    double falseNorthing;
    double falseEasting;
};

// Published parameter sets; RT90 is the set for projecting SWEREF 99
// geodetic coordinates straight onto RT 90 2.5 gon V
// (lambda0 = 15 deg 48' 22.624306").
constexpr Projection kRT90{15.806284529, 1.00000561024, -667.711, 1500064.274};
// A point on longitude 15 has etaP 0, so its easting is exactly 500000.
constexpr Projection kSWEREF99{15.0, 0.9996, 0.0, 500000.0};
// The negative false northing takes 6000 km off: 6300000 m becomes 300000.
constexpr Projection kLKS92{24.0, 0.9996, -6000000.0, 500000.0};

// The reference is to a namespace constant, so it stays valid after the call.
const Projection& ParametersOf(GridSystem grid) noexcept
{
    switch (grid) {
    case GridSystem::RT90:
        return kRT90;
    case GridSystem::LKS92_Latvia:
        return kLKS92;
    case GridSystem::SWEREF99:
        break;
    }
    return kSWEREF99;
}

// Shared by both directions of the name conversion, so a grid's name always leads back to the same
// grid.
const QLatin1String kNameRT90("RT90");
const QLatin1String kNameSWEREF99("SWEREF99");
const QLatin1String kNameLKS92("LKS92_Latvia");

} // namespace

std::optional<GridSystem> GridSystemFromName(const QString& name)
{
    if (name == kNameSWEREF99)
        return GridSystem::SWEREF99;
    if (name == kNameRT90)
        return GridSystem::RT90;
    if (name == kNameLKS92)
        return GridSystem::LKS92_Latvia;
    return std::nullopt;
}

QString GridSystemName(GridSystem grid)
{
    switch (grid) {
    case GridSystem::RT90:
        return kNameRT90;
    case GridSystem::LKS92_Latvia:
        return kNameLKS92;
    case GridSystem::SWEREF99:
        break;
    }
    return kNameSWEREF99;
}

// The angles are in degrees. x and y are written only at the end, and nothing checks the range of
// the input.
void GeodeticToGrid(double lat, double lon, double& x, double& y, GridSystem grid) noexcept
{
    using std::cos;
    using std::cosh;
    using std::pow;
    using std::sin;
    using std::sinh;

    constexpr double a = 6378137;
    constexpr double f = 0.003352810681182319;  // 1/298.257222101
    constexpr double pi = 3.141592653589793;

    const Projection& p = ParametersOf(grid);
    const double phi = lat * pi / 180;
    const double lambda = lon * pi / 180;

    // Squared eccentricity, about 0.0066944; the third flattening n below is about 0.0016792.
    const double e2 = f * (2 - f);
    const double n = f / (2 - f);
    const double aRoof = a / (1 + n) * (1 + pow(n, 2) / 4 + pow(n, 4) / 64);

    // Conformal latitude.
    const double A = e2;
    const double B = (5 * pow(e2, 2) - pow(e2, 3)) * 0.16666666666666666;
    const double C = (104 * pow(e2, 3) - 45 * pow(e2, 4)) * 0.008333333333333333;
    const double D = pow(e2, 4) * 0.9817460317460317;
    const double s = sin(phi);
    // The correction vanishes at the equator and the poles; at latitude 60 it lowers the angle by
    // about 0.17 degrees.
    const double phiStar = phi - s * cos(phi)
        * (A + B * pow(s, 2) + C * pow(s, 4) + D * pow(s, 6));

    const double dLambda = lambda - p.lambda0 * pi / 180;
    // Transverse Mercator on a sphere, in radians. On the central meridian xiP equals phiStar and
    // etaP is 0.
    const double xiP = std::atan(std::tan(phiStar) / cos(dLambda));
    const double etaP = std::atanh(cos(phiStar) * sin(dLambda));

    // Weights of the harmonics that carry the sphere's result over to the ellipsoid; b1 is the
    // largest, about 0.00084.
    const double b1 = n / 2 - 2 * pow(n, 2) / 3 + 5 * pow(n, 3) / 16 + 41 * pow(n, 4) / 180;
    const double b2 = 13 * pow(n, 2) / 48 - 3 * pow(n, 3) / 5 + 557 * pow(n, 4) / 1440;
    const double b3 = 61 * pow(n, 3) / 240 - 103 * pow(n, 4) / 140;
    const double b4 = 49561 * pow(n, 4) / 161280;

    x = p.k0 * aRoof
            * (xiP + b1 * sin(2 * xiP) * cosh(2 * etaP) + b2 * sin(4 * xiP) * cosh(4 * etaP)
               + b3 * sin(6 * xiP) * cosh(6 * etaP) + b4 * sin(8 * xiP) * cosh(8 * etaP))
        + p.falseNorthing;
    y = p.k0 * aRoof
            * (etaP + b1 * cos(2 * xiP) * sinh(2 * etaP) + b2 * cos(4 * xiP) * sinh(4 * etaP)
               + b3 * cos(6 * xiP) * sinh(6 * etaP) + b4 * cos(8 * xiP) * sinh(8 * etaP))
        + p.falseEasting;
}

void GeodeticToGrid(double lat, double lon, double& x, double& y, const QString& projection)
{
    const std::optional<GridSystem> grid = GridSystemFromName(projection);
    if (!grid)
        throw ERunError(ERunError::Kind::Other,
                        "Unknown coordinate system \"" + projection.toStdString()
                            + "\" (expected RT90, SWEREF99 or LKS92_Latvia)");
    // The enum argument selects the other overload, so this is no recursion.
    GeodeticToGrid(lat, lon, x, y, *grid);
}

// "RT90" also becomes "SWEREF99" here, although GridSystemFromName accepts it.
QString ValidCoordSyst(const QString& name)
{
    if (name == kNameLKS92)
        return kNameLKS92;
    return kNameSWEREF99;
}

} // namespace stemlyx
