#pragma once
// Map extent, bubble size and the colour ramp, as pure functions over the
// data model; the window's map set-up applies them to its canvases.
#include "maps/MapCanvas.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace stemlyx {

struct TMachine;

// Width or height of a map chart's longer side, pixels.
inline constexpr int kMapSide = 800;

// Axes on a 10 m raster around an extent (X = northing on the left axis,
// Y = easting on the bottom axis), the raster size in 10 m cells and the
// chart size that gives one metre the same pixels both ways.
struct TMapExtent {
    bool valid = false; // false: no coordinates (maxX not above 0)
    double leftMin = 0, leftMax = 0;     // northing
    double bottomMin = 0, bottomMax = 0; // easting
    int columns = 0; // 10 m cells along the bottom axis
    int rows = 0;    // 10 m cells along the left axis
    QSize chartSize; // plot area in pixels; invalid when a count is not above 0
};

TMapExtent MapExtent(int minX, int maxX, int minY, int maxY);
TMapExtent MapExtent(const TMachine& m);

// Bubble radius in metres for an extent of dx by dy metres.
double MarkSizeForExtent(int dx, int dy);

// Share 0..1 of the maximum to a colour of scheme 1 (red), 2 (green) or
// 3 (blue), $00BBGGRR.
TMapColor ColorRamp(double x, int scheme);

// Draws a colour scale in slot `scheme` (115 pixels a slot) onto picture.
void DrawColorLegend(QImage& picture, const QString& title, const QString& bottom, const QString& top, int scheme);

} // namespace stemlyx
