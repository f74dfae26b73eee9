#pragma once
// The GML export: the harvest of a window as one SS 637009 document (GML
// 3.2 geometry), built from the values of the forest-data, fuel and area
// results, never from what a grid shows. Display options (per hectare,
// percent) and the window's language do not change the document.
#include "core/TypeDefs.h"

#include <QByteArray>
#include <QDate>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace stemlyx {

class TChildForm;

// Namespaces and CRS URIs the document uses.
inline constexpr const char* kGmlNsSS637009 = "http://www.sis.se/standard/ss637009";
inline constexpr const char* kGmlNsGml = "http://www.opengis.net/gml/3.2";
inline constexpr const char* kGmlNsXlink = "http://www.w3.org/1999/xlink";
inline constexpr const char* kGmlNsXsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kGmlNsGmd = "http://www.isotc211.org/2005/gmd";

enum class TGmlSrs { None, RT90, Sweref99, Lks92 };
// "http://www.opengis.net/def/crs/EPSG/0/3021" (RT90), 3006, 3059; empty for None.
QString GmlSrsUri(TGmlSrs srs);

// SS 637009 species code of a species-group name: "11" pine ("tall"), "12"
// spruce ("gran"), "31" birch ("björk", "bjork"), first match wins, case
// ignored, Norwegian and Danish spellings read as Swedish (SwedishSpelling);
// empty when none matches.
QString GmlSpeciesCode(const QString& spGrName);

struct TGmlSpecies {
    QString name;
    double stems = 0;  // whole stems
    double volume = 0; // in the unit of the table
};

// The remaining stand after the harvest (the prognosis; present only with
// an area). "Before", "removed", "after" as the prognosis computes them.
struct TGmlPrognosis {
    QString unit;            // volume unit of the prognosis
    double volume[3] = {};   // total
    double volumeHa[3] = {}; // per hectare
    double basal[3] = {};    // m2
    double basalHa[3] = {};  // m2/ha
    double dbh[3] = {};      // mean DBH, mm
    double dgv[3] = {};      // mm
    double hgv[3] = {};      // m
    struct TSpeciesAfter {
        QString name;
        double stems = 0;
        double shareStems = 0;  // whole per cent of all remaining stems
        double shareVolume = 0; // whole per cent of the remaining volume
    };
    std::vector<TSpeciesAfter> species; // species-group order
    bool sharesKnown = false;           // the remaining volume is above 0
    double stemsAfter = 0;              // all species, whole
    double stemsAfterHa = 0;            // per hectare, whole
    std::vector<double> distribution;   // remaining stems per 2 cm class (31)
    bool thinning = false;              // harvest type thinning
    QString thinningQuotient;           // the chosen quotient as shown
};

struct TGmlInput {
    // Place, extent and occasion.
    TAreal areal;
    bool useEstimatedArea = false; // cbAnvBerAreal
    bool hasExtent = false;        // a stem with a position
    int minX = 0, maxX = 0, minY = 0, maxY = 0, minRT90X = 0, minRT90Y = 0;
    TGmlSrs srs = TGmlSrs::Sweref99;
    QString endDate;
    QDate today;
    // Harvested trees.
    int stemCount = 0; // processed stems
    QString volumeUnit; // unit of the removal volumes
    double harvestStems = 0, harvestVolume = 0;
    std::vector<TGmlSpecies> harvestSpecies; // species-group order
    std::optional<double> harvestHgv;        // m
    std::optional<double> upperHeight;       // dominant height, m
    QString SI;                              // machine.SI
    std::vector<double> harvestDistribution; // harvested stems per 2 cm class (31)
    // Height curve and H15/H25.
    std::vector<QPointF> heightCurve; // diameter (cm), height (m)
    std::optional<double> h15, h25;
    // Residues.
    bool xylocalc = false;
    std::optional<double> residueVolume; // loose m3 of the selected residues
    // The remaining stand.
    std::optional<TGmlPrognosis> prognosis;
};

// The document (UTF-8 with declaration); memo gets one line per
// observation left out.
QByteArray GmlDocumentBytes(const TGmlInput& in, QStringList& memo);

// The input of a window: its machine, the results of its forest-data,
// fuel and area tabs, its GML options.
TGmlInput GmlInputOf(TChildForm& form);

} // namespace stemlyx
