#pragma once
// Every map picture of a window drawn at one size, with the area picture,
// the area and the extent the maps use, for comparing two windows.
#include "core/StandExtent.h"
#include "core/StemlyxChild.h"
#include "maps/MapCanvas.h"
#include "widgets/Controls.h"

#include <QImage>
#include <QLabel>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace stemlyx::testing {

struct TPictures {
    QStringList names;
    std::vector<QImage> maps;
    QImage area;
    double squareMetres = 0;
    TMachine::TStand bounds;
};

// The maps of the window's machine but those named in `leftOut`.
inline TPictures Pictures(TChildForm& f, const QStringList& leftOut)
{
    f.ShowStumpTreatment();
    f.ShowRotSpruce(true);
    f.ShowCellMaps();
    f.ShowSiteIndexMap();
    f.FillHarvestOrderSeries();
    f.FillFuelForecasts();
    TPictures p;
    const std::pair<const char*, TMapCanvas*> canvases[] = {
        {"species", f.chartTrsl},          {"stump treatment", f.ChartStumpTreatm}, {"rot", f.chartRot},
        {"volume", f.chartVolInt},         {"mean stem", f.chartMedelInt},          {"residues", f.chartGrotInt},
        {"site index", f.chartSIInt},      {"residue forecast", f.chartGrot},       {"stump forecast", f.chartStubbe},
        {"harvest order", f.chartAreal}};
    for (const auto& [name, c] : canvases) {
        if (leftOut.contains(QString::fromLatin1(name)))
            continue;
        c->resize(480, 480);
        p.names << QString::fromLatin1(name);
        p.maps.push_back(c->render());
    }
    p.area = f.imAreal->pixmap().toImage();
    p.squareMetres = f.machine.areal.berAreal;
    p.bounds = MapBounds(f.machine);
    return p;
}

// The maps of the window's machine; `withOrder` false leaves out the
// harvest-order map (its marks follow the felling order).
inline TPictures Pictures(TChildForm& f, bool withOrder = true)
{
    return Pictures(f, withOrder ? QStringList() : QStringList{QStringLiteral("harvest order")});
}

// `withArea` false: a stand too small to have an area (both 0).
inline void ExpectSamePictures(const TPictures& a, const TPictures& b, const std::string& what, bool withArea = true)
{
    ASSERT_EQ(a.names, b.names) << what;
    for (qsizetype k = 0; k < a.names.size(); ++k) {
        EXPECT_FALSE(a.maps[std::size_t(k)].isNull()) << what << ": " << a.names[k].toStdString();
        EXPECT_EQ(a.maps[std::size_t(k)], b.maps[std::size_t(k)]) << what << ": " << a.names[k].toStdString();
    }
    EXPECT_FALSE(a.area.isNull()) << what;
    EXPECT_EQ(a.area, b.area) << what;
    if (withArea)
        EXPECT_GT(a.squareMetres, 0) << what;
    EXPECT_EQ(a.squareMetres, b.squareMetres) << what;
    EXPECT_EQ(a.bounds.minX, b.bounds.minX) << what;
    EXPECT_EQ(a.bounds.maxX, b.bounds.maxX) << what;
    EXPECT_EQ(a.bounds.minY, b.bounds.minY) << what;
    EXPECT_EQ(a.bounds.maxY, b.bounds.maxY) << what;
    EXPECT_EQ(a.bounds.minRT90X, b.bounds.minRT90X) << what;
    EXPECT_EQ(a.bounds.minRT90Y, b.bounds.minRT90Y) << what;
}

} // namespace stemlyx::testing
