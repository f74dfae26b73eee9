/*
 * Fills the machine's definitions from the 2.1 view of the document: machine key, species groups,
 * products, object information and tracking points, in that order. One definition index is shared
 * by the species and product steps, and keys that are already held are noted but not read again. A
 * failure in any step is passed on with the file as context.
 */
#include "core/StemlyxChild.h"

#include "common/Numbers.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "widgets/Controls.h"

namespace stemlyx {

using namespace hpr::v21;

namespace reading {
// ReadProductDefinitions.cpp
void ReadProductDefinitions(TChildForm& f, TDefinitionIndex& index, const IXMLMachineHarvestedProductionType& mach);
} // namespace reading

namespace {

IXMLMachineHarvestedProductionType FirstMachine()
{
    return HprDocV2.Get_Machine().Get_Item(0);
}

// A definition is read whole before anything is written, so that one that
// fails leaves neither an entry nor a key behind.
void ReadSpeciesGroups(TChildForm& f, reading::TDefinitionIndex& index, const IXMLMachineHarvestedProductionType& mach)
{
    const IXMLSpeciesGroupDefinitionMachineTypeList list = mach.Get_SpeciesGroupDefinition();
    const int count = list.Count();
    reading::TDefinitionKeys& keys = reading::TDefinitionKeys::Of(f);
    QStringList replaced;
    for (int g = 0; g < count; ++g) {
        const IXMLSpeciesGroupDefinitionMachineType sg = list.Get_Item(g);
        const int key = reading::SignedBits(sg.Get_SpeciesGroupKey());
        const bool held = f.spGrIndexDict.contains(key);
        // Called for held keys too, before they are skipped, so that a repeated definition can
        // still be noted in `replaced`.
        keys.NoteDefinition(f, reading::TDefinitionKeys::Kind::SpeciesGroup, key, sg, false, held, replaced);
        // The first definition of a key stays; a later one does not overwrite it.
        if (held)
            continue;

        TSpGrDef read;
        read.spGrUserID = sg.Get_SpeciesGroupUserID().Text();
        read.barkFunc = sg.Get_BarkFunction().Get_BarkFunctionCategory();
        read.spGrModDate = sg.Get_SpeciesGroupModificationDate().Text();
        read.spGrName = sg.Get_SpeciesGroupName();
        read.spGrInfo = sg.Get_SpeciesGroupInfo();
        read.dbhHeight = StrToInt(sg.Get_DBHHeight().Text());

        reading::MergeSpeciesGroup(f, index, key, std::move(read));
    }
    reading::CheckSpeciesGroupLimit(f, index, reading::FileOf(mach));
    if (f.Memo6 && !replaced.isEmpty())
        f.Memo6->addLines(replaced);
}

void ReadTracking(TChildForm& f, const IXMLMachineHarvestedProductionType& mach)
{
    // Must come before the points are added, or the extent would still include those of an earlier
    // reading.
    reading::ResetTrackExtent(f.machine);
    reading::AddTrackingPoints(f.machine, mach);
}

} // namespace

void TChildForm::ReadDefinitions()
{
    // The message of a value that does not convert names the file and the
    // element.
    xml::ForgetLastRead();
    // Clears what was remembered of earlier reads, so that an error here cannot name an element
    // from another step.
    try {
        {
            const IXMLMachineHarvestedProductionType mach = FirstMachine();
            machine.machineKey = mach.Get_MachineKey();
            machine.MachAppl = mach.Get_MachineApplicationVersion();
        }
        // A length class is never lowered below 0.
        reading::LowerLengthClasses(FirstMachine(), false);
        // Created once and passed to both steps below, so they work on the same view of the
        // entries the machine already has.
        reading::TDefinitionIndex index(machine);
        ReadSpeciesGroups(*this, index, FirstMachine());
        reading::ReadProductDefinitions(*this, index, FirstMachine());
        machine.oaiInfo = reading::ReadObjectInformation(FirstMachine());
        ReadTracking(*this, FirstMachine());

        if (!machine.Xylocalc) {
            ReadXylocalcSettings();
            ReadStemDefaultValues();
            // Puts the extent back to empty. CheckMergeDistance relies on this: it takes a maxX of
            // 0 or less as a machine without positions and skips its check.
            machine.minX = TMachine::NoExtentMin;
            machine.maxX = 0;
            machine.minY = TMachine::NoExtentMin;
            machine.maxY = 0;
        }
    } catch (...) {
        // The failure may be that no document is loaded, so the file name is asked for only when
        // there is one.
        reading::RethrowWithContext(*this, HprDocV2.IsNull() ? QString() : reading::FileOf(HprDocV2), QString());
    }
}

} // namespace stemlyx
