#pragma once
// Reading harvested-production files of schema 4.0 and above into an
// analysis window: definitions, stems with their logs, extensions and the
// module's results, and a further file of an aggregate. Each reader works on
// the first "Machine" of the current 4.0 document (HprDocV4).
//
// These are the bodies of the window's TChildForm::ReadDefinitions_v4,
// ReadStems_v4 and ReadUniqueStems_v4; the step functions are the stem
// reader's steps, callable on their own.
#include "core/TypeDefs.h"
#include "hprmodel/v40/HarvestedProduction_V4p0.h"

#include <QString>

#include <cstdint>

namespace stemlyx {

class TChildForm;

// Definitions of HprDocV4 merged into f.machine: machine texts, species
// groups, products (after the cutting windows), object information,
// tracking points, and the module's settings while the window holds none.
void ReadDefinitions_v4(TChildForm& f);

// Stems first..last of HprDocV4 into target (f.machine or f.aggrMachine).
void ReadStems_v4(TChildForm& f, TMachine& target, int first, int last);

// The log step: the logs of the processed stem S (of category pc) appended
// to P, with the stem's totals, last cut and cutting times.
void ReadLogs_v4(TChildForm& f, const hpr::v40::IXMLStemHarvestedProductionType& S, const QString& pc, TStem& P);

// The extension step of a processed stem: direction and crane angle,
// cabin-boom distance, user-defined defects, diameter vector.
void ReadStemExtension_v4(TChildForm& f, const hpr::v40::IXMLStemHarvestedProductionType& S, TStem& P);

// The result step: the module's results of S into R. category: 0 single-tree
// processed, 1 multi-tree processed and felled; kindHeight: the reference
// height of R's kind in the machine being filled. Whether a corrected DBH was
// taken (the caller lists the stem). A requested biomass value the stem
// does not carry stays 0 and counts in *missing.
bool ReadModuleResults_v4(TChildForm& f, const hpr::v40::IXMLStemHarvestedProductionType& S, TStem& R, int category,
                          bool felled, std::int64_t kindHeight, int* missing = nullptr);

// A further file of an aggregate, loaded as HprDocV4: turned away when it has
// no stems or lies too far from the stems held (the frame's bookkeeping for
// it undone), otherwise its definitions merged into f.machine and its stems
// added to f.aggrMachine. A reader that fails leaves the window as before the
// file and the error goes on to the caller.
void ReadUniqueStems_v4(TChildForm& f, int fileNo, QString& ErrorStr);

} // namespace stemlyx
