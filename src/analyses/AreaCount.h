#pragma once
// The exact count of the harvested area on tiles: what it is counted from (the
// options, the picture's geometry and colours) and what it gives.
#include "core/TypeDefs.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <vector>

namespace stemlyx {

// Colours of the area picture (QRgb).
inline constexpr QRgb kAreaGreen = 0xFF008000;
inline constexpr QRgb kAreaLime = 0xFF00FF00;
inline constexpr QRgb kAreaMoneyGreen = 0xFFC0DCC0;
inline constexpr QRgb kAreaSkyBlue = 0xFFA6CAF0;
inline constexpr QRgb kAreaMaroon = 0xFF800000;
inline constexpr QRgb kAreaYellow = 0xFFFFFF00;
inline constexpr QRgb kAreaWhite = 0xFFFFFFFF;

struct TAreaGeometry {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0; // world extent of the picture
    double xPixelsPerMeter = 0, yPixelsPerMeter = 0;

    QSize pictureSize() const;
    QPointF toPixel(double easting, double northing) const
    {
        return {(easting - xMin) * xPixelsPerMeter, (yMax - northing) * yPixelsPerMeter};
    }
};

struct TAreaOptions {
    int radius = 5;          // TrackBar1, m
    int width = 10;          // TrackBar2, m
    int distance = 24;       // lblEdAvst, m
    bool inclFelled = true;  // cbInklFalldasAreal
    int coordCategory = 0;   // cmbbxCoordCategory
};

// Square metres of each kind of the area picture.
struct TAreaSquareMetres {
    double harvested = 0, treated = 0, impediment = 0, nature = 0;
};

// The treated, impediment and nature-care pixels of an area picture, as runs
// along its rows (kind 1 treated, 2 impediment, 3 nature care).
struct TAreaIslands {
    struct TRun {
        int y, x0, x1, kind;
    };
    std::vector<TRun> runs;
};
TAreaIslands FindAreaIslands(const QImage& picture);

// Side of a counting tile, pixels.
inline constexpr int kAreaTileSide = 512;

// The counting raster's pixels per metre: fine enough for the disc.
double AreaCountScale(const TAreaOptions& o);

// The discs, strips and squares of the area picture counted at
// `pixelsPerMeter` on square tiles of the plane, only on the tiles they
// reach, whatever the extent: the harvested square metres of their union.
// With the picture and its geometry, the island colours (treated,
// impediment, nature care) count too: on those tiles the points the harvest
// does not cover take the picture's colour under them, elsewhere the
// picture's pixels count as they are (`islands`: the picture's, when already
// found).
TAreaSquareMetres CountAreaOnTiles(const TMachine& m, const TAreaOptions& o, double pixelsPerMeter,
                                   const QImage* picture = nullptr, const TAreaGeometry* g = nullptr,
                                   int tileSide = kAreaTileSide, const TAreaIslands* islands = nullptr);
// The harvested square metres of CountAreaOnTiles.
double HarvestedAreaOnTiles(const TMachine& m, const TAreaOptions& o, double pixelsPerMeter);

} // namespace stemlyx
