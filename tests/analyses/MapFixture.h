#pragma once
// Small machines with positioned stems for the map tests, and the map set-up
// the window does before its fillers run.
#include "analyses/MapAnalyses.h"
#include "analyses/MapSetup.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"

#include <QHash>
#include <algorithm>

namespace stemlyx::testing {

inline constexpr double kE0 = 500000; // easting of the test objects
inline constexpr double kN0 = 6500000;

inline TStem PlacedStem(int spGrKey, double east, double north, double m3sub = 0.5)
{
    TStem s;
    s.spGrKey = spGrKey;
    s.stemCoord.SW99Y = east;
    s.stemCoord.SW99X = north;
    s.m3sub = m3sub;
    s.dbh = 250;
    return s;
}

// Extent and felling order of every stem (processed first, then felled).
inline void Finish(TMachine& m)
{
    m.minX = TMachine::NoExtentMin;
    m.minY = TMachine::NoExtentMin;
    m.maxX = m.maxY = 0;
    m.stemNumArr.clear();
    auto extend = [&](const TStem& s) {
        if (s.stemCoord.SW99X <= 0 || s.stemCoord.SW99Y <= 0)
            return;
        m.minX = std::min(m.minX, int(s.stemCoord.SW99X));
        m.maxX = std::max(m.maxX, int(s.stemCoord.SW99X));
        m.minY = std::min(m.minY, int(s.stemCoord.SW99Y));
        m.maxY = std::max(m.maxY, int(s.stemCoord.SW99Y));
    };
    for (size_t i = 0; i < m.stem.size(); ++i) {
        extend(m.stem[i]);
        m.stemNumArr.push_back(int(i));
    }
    for (size_t i = 0; i < m.felledStem.size(); ++i) {
        m.felledStem[i].felled = true;
        extend(m.felledStem[i]);
        m.stemNumArr.push_back(FelledEntry(int(i)));
    }
}

// The area geometry the map set-up gives chartAreal for machine m.
inline TAreaGeometry GeometryFor(const TMachine& m)
{
    const TMapExtent e = MapExtent(m);
    TAreaGeometry g;
    g.xMin = e.bottomMin;
    g.xMax = e.bottomMax;
    g.yMin = e.leftMin;
    g.yMax = e.leftMax;
    g.xPixelsPerMeter = e.chartSize.width() / (g.xMax - g.xMin);
    g.yPixelsPerMeter = e.chartSize.height() / (g.yMax - g.yMin);
    return g;
}

// The part of the map set-up the fillers read.
inline void SetUpMaps(TChildForm& f)
{
    const TAreaGeometry g = GeometryFor(f.machine);
    f.xMin = g.xMin;
    f.xMax = g.xMax;
    f.yMin = g.yMin;
    f.yMax = g.yMax;
    f.xPixelsPerMeter = g.xPixelsPerMeter;
    f.yPixelsPerMeter = g.yPixelsPerMeter;
    f.MarkSizeFromStems(f.machine, false);
    for (TMapCanvas* c : {f.chartTrsl, f.ChartStumpTreatm, f.chartRot, f.chartAreal, f.chartVolInt, f.chartMedelInt,
                          f.chartGrotInt, f.chartSIInt}) {
        f.SetMapAxes(f.machine, c);
        int cols = 0, rows = 0;
        f.FitChartToExtent(c, cols, rows);
    }
}

inline int Red(TMapColor c) { return int(c & 0xFF); }
inline int Green(TMapColor c) { return int((c >> 8) & 0xFF); }
inline int Blue(TMapColor c) { return int((c >> 16) & 0xFF); }

} // namespace stemlyx::testing
