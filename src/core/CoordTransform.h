#pragma once
// Gauss-Krueger projection of GRS 80 latitude/longitude onto the grids the
// program uses: RT 90 2.5 gon V (direct from SWEREF 99), SWEREF 99 TM and
// LKS-92 Latvia TM.
#include <QString>
#include <optional>

namespace stemlyx {

enum class GridSystem { RT90, SWEREF99, LKS92_Latvia };

// "RT90", "SWEREF99" or "LKS92_Latvia", compared exactly; nothing otherwise.
std::optional<GridSystem> GridSystemFromName(const QString& name);
QString GridSystemName(GridSystem grid);

// x := northing, y := easting, metres, false northing/easting included.
void GeodeticToGrid(double lat, double lon, double& x, double& y, GridSystem grid) noexcept;

// As above with the grid given by name. An unknown name raises ERunError
// (Kind::Other) "Unknown coordinate system "<name>" (expected RT90, SWEREF99
// or LKS92_Latvia)" and leaves x and y unchanged.
void GeodeticToGrid(double lat, double lon, double& x, double& y, const QString& projection);

// The "CoordSyst" setting as stored: "SWEREF99" or "LKS92_Latvia" are kept,
// any other text gives "SWEREF99".
QString ValidCoordSyst(const QString& name);

} // namespace stemlyx
