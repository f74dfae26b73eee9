#pragma once
// The part of the map set-up that the map fillers read (axes, chart sizes,
// area-picture scale, bubble size), for the map bench and the screenshots;
// applied only where the window's own set-up has left it undone.
#include "analyses/MapSetup.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"

namespace stemlyx::bench {

inline void EnsureMapSetup(TChildForm& f)
{
    const TMapExtent e = MapExtent(f.machine);
    if (!e.valid)
        return;
    if (f.xPixelsPerMeter == 0 || f.yPixelsPerMeter == 0) {
        f.xMin = e.bottomMin;
        f.xMax = e.bottomMax;
        f.yMin = e.leftMin;
        f.yMax = e.leftMax;
        f.xPixelsPerMeter = e.chartSize.width() / (f.xMax - f.xMin);
        f.yPixelsPerMeter = e.chartSize.height() / (f.yMax - f.yMin);
    }
    if (f.markSize == 0)
        f.MarkSizeFromStems(f.machine, false);
    for (TMapCanvas* c : {f.chartTrsl, f.ChartStumpTreatm, f.chartRot, f.chartAreal, f.chartVolInt, f.chartMedelInt,
                          f.chartGrotInt, f.chartSIInt}) {
        if (!c || !c->bottomAxis().automatic)
            continue;
        f.SetMapAxes(f.machine, c);
        int cols = 0, rows = 0;
        f.FitChartToExtent(c, cols, rows);
    }
}

// Every map filler and the area estimate, as the refresh runs them.
inline void RunMapSteps(TChildForm& f)
{
    f.RefreshMaps();
    if (f.chartAreal)
        for (const char* n : {"serAreal", "serAreal2", "serBioFuel"})
            f.chartAreal->bubbles(QString::fromLatin1(n)).clear();
    f.DrawArealMellan();
    f.DrawArealImage();
    f.CalcArealFromImage();
    f.TrackBar3Change();
}

} // namespace stemlyx::bench
