#pragma once
// Local completion of stem values for files the calculation module has not
// processed: DBH correction, log positions, joining of split stems, no-top
// flag, tree height, top volume, crown base and the values of multi-tree-
// handled stems. Everything works in place on the TMachine given.
//
// Stems whose species group has no definition are returned, for one box and
// the log; the multi-tree step's failure goes to Messages().
#include "core/TypeDefs.h"

#include <QHash>

#include <array>
#include <cstdint>
#include <vector>

namespace stemlyx {

// A stem left unprepared: its index in machine.stem before the joining of
// split stems, and its key.
struct TUnpreparedStem {
    int index = 0;
    std::int64_t stemKey = 0;
};

// Runs every step over the processed stems of `machine`. `spGrDef` are the
// window's species-group definitions, `spGrIndexDict` maps a file's
// SpeciesGroupKey to an index into them. A stem whose key is unknown is left
// unprepared and returned, in stem order; any other failure leaves the
// routine.
std::vector<TUnpreparedStem> Run_SimpleXylocalc(TMachine& machine, const std::vector<TSpGrDef>& spGrDef,
                                                const QHash<int, int>& spGrIndexDict);

// The stems of `machine` whose SpeciesGroupKey has no definition, in stem
// order: they fall in no species column, whether completed or not.
std::vector<TUnpreparedStem> StemsWithoutSpeciesGroup(const TMachine& machine, const std::vector<TSpGrDef>& spGrDef,
                                                      const QHash<int, int>& spGrIndexDict);

// Caps dbh at refDiam (when refDiam > 0), sets logPos of every log and, for
// single-tree stems, lowers dbh to the top diameter of the first log above
// breast height plus 2 cm per metre.
void CorrectDbhAndLogPositions(TMachine& machine);

// Joins a butt part with the stem that follows it when they look like one
// tree cut in two; shrinks `stem` and rewrites `stemNumArr`. In a machine
// read from several files (readParts) the stem that follows is the next one
// of the same file, or, for the last stem of a file, the first stem of
// another file that follows it by StemKey, whatever the order of the files.
// The extent is then that of the stems left; the part joined on keeps its
// position in joinedPositions only. When a tree is joined across files, or
// files read one after the other end and begin with stems that would be
// read back as one tree, partWriteOrder gets the order in which a file
// written from the machine takes the files' stems (SplitTrees.h).
void JoinSplitStems(TMachine& machine);

// topplos := last log's top diameter over bark > 200 mm (stems with logs).
void SetTopless(TMachine& machine);

// tradhojd (m) and toppvolym (m3) of every processed stem.
void EstimateTreeHeights(TMachine& machine);

// krongrans (m) of every processed stem that kept its top.
void EstimateCrownBase(TMachine& machine);

// Height functions, dm.
double TreeHeightPine(const TStem& stem);
double TreeHeightSpruce(const TStem& stem);
double TreeHeightOther(const TStem& stem);

// Auxiliary values of a stem; each is 0 for a stem without logs.
double DiameterAt200(const TStem& stem);        // mm over bark, 200 cm above the butt
double DiameterAt100(const TStem& stem);        // mm over bark, 100 cm above the butt
double LastLogTopDiameter(const TStem& stem);   // mm
double DiameterBelowLastCut(const TStem& stem); // mm, 100 cm below the last cut
double SumLogLengthDm(const TStem& stem);       // dm

// Diameter classes of multi-tree-handled stems: 0 (0-29 mm), 30, 40, ... 600.
inline constexpr int MthClassCount = 59;

struct TMthReferenceRow {
    int dbhFrom = 0;       // lower class limit, mm
    int height = 0;        // tree height, cm
    int heightLastCut = 0; // cm
    int diamLastCut = 0;   // mm
    float taper = 0.0f;
};
using TMthReferenceTable = std::array<TMthReferenceRow, MthClassCount>;

// Built-in values for classes with too few single-tree stems.
void InitMthReferenceTable(TMthReferenceTable& table);

// Gives multi-tree-handled stems the typical values of single-tree stems of
// their diameter class (running means, or the reference table).
void FillMultiTreeStems(TMachine& machine);

} // namespace stemlyx
