// Definitions of a schema 4.0 document: machine texts, cutting windows,
// species groups and products merged into the window, object information,
// tracking points and the module's settings.
#include "reading40/Reading40.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StemlyxChild.h"
#include "widgets/Controls.h"

#include <algorithm>

namespace stemlyx {

using namespace hpr::v40;
using reading::Child;
using reading::Children;
using reading::LowKey;
using reading::SignedBits;
using reading::TDefinitionKeys;
using reading::TextOf;

namespace {

// Merges the first machine of the current document into the window. Machine texts and object
// information are overwritten, while species groups and products already held under the same key
// are noted but not merged again. One index, built from the window's machine, goes through both
// definition readers, and TDefinitionKeys checks each key before it is used. Tracking points
// follow, and the module's settings come last, only while the machine's Xylocalc flag is unset.
IXMLMachineHarvestedProductionType FirstMachine40()
{
    if (HprDocV4.IsNull())
        throw ERunError::listIndex(0);
    return HprDocV4.Get_Machine().Get_Item(0);
}

void ReadSpeciesGroups(TChildForm& f, reading::TDefinitionIndex& index, const IXMLMachineHarvestedProductionType& mach)
{
    TDefinitionKeys& keys = TDefinitionKeys::Of(f);
    QStringList replaced;
    const IXMLSpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyTypeList list = mach.Get_SpeciesGroupDefinition();
    const int count = list.Count();
    for (int g = 0; g < count; ++g) {
        const IXMLSpeciesGroupDefinitionWithDetailsAndBarkFunctionAndKeyType sg = list.Get_Item(g);
        const std::uint64_t full = sg.Get_SpeciesGroupKey();
        // The dictionary is keyed by an int, the document by 64 bits, so two different full keys
        // can end in the same int. That is why Check gets the full key together with the held
        // flag.
        const int key = LowKey(full);
        const bool held = f.spGrIndexDict.contains(key);
        if (!keys.Check(f, TDefinitionKeys::Kind::SpeciesGroup, full, held))
            continue;
        // Called for held groups too, so it has to stand before the skip below; it is also what
        // can fill the replaced list.
        keys.NoteDefinition(f, TDefinitionKeys::Kind::SpeciesGroup, key, sg, true, held, replaced);
        if (held)
            continue;

        // Read whole before anything is written.
        TSpGrDef read;
        read.spGrModDate = sg.Get_SpeciesGroupModificationDate().Text();
        read.spGrUserID = sg.Get_SpeciesGroupUserID();
        read.spGrName = sg.Get_SpeciesGroupName();
        read.spGrInfo = sg.Get_SpeciesGroupInfo().Text();
        read.dbhHeight = StrToInt(sg.Get_DBHHeight().Text());
        // A group without a bark function has an empty one.
        const IXMLBarkFunctionWithKeyTypeList bark = sg.Get_BarkFunction();
        if (bark.Count() > 0) {
            const IXMLBarkFunctionWithKeyType b = bark.Get_Item(0);
            read.barkFunc = b.Get_BarkFunctionCategory();
            read.barkFuncName = b.Get_BarkFunctionName();
        }
        reading::MergeSpeciesGroup(f, index, key, std::move(read));
    }
    // Runs once after the loop, when the groups of this document have all been merged into the
    // index.
    reading::CheckSpeciesGroupLimit(f, index, reading::FileOf(mach));
    if (f.Memo6 && !replaced.isEmpty())
        f.Memo6->addLines(replaced);
}

void ReadProducts(TChildForm& f, reading::TDefinitionIndex& index, const IXMLMachineHarvestedProductionType& mach)
{
    TDefinitionKeys& keys = TDefinitionKeys::Of(f);
    QStringList replaced;
    const IXMLProductDefinitionMachineHarvestedProductionTypeList products = mach.Get_ProductDefinition();
    const int count = products.Count();
    for (int g = 0; g < count; ++g) {
        const IXMLProductDefinitionMachineHarvestedProductionType pd = products.Get_Item(g);
        const std::uint64_t full = pd.Get_ProductKey();
        const int key = LowKey(full);
        const bool held = f.prodIndexDict.contains(key);
        if (!keys.Check(f, TDefinitionKeys::Kind::Product, full, held))
            continue;
        keys.NoteDefinition(f, TDefinitionKeys::Kind::Product, key, pd, true, held, replaced);
        if (held)
            continue;
        const xml::IXMLNode classified = pd.FindChild("ClassifiedProductDefinition");
        const QString userId = TextOf(Child(classified, "ProductUserID"));
        const IXMLClassifiedProductDefinitionMachineHarvestedProductionType c(classified);
        // A product with no user id shares the entry for unclassified products; any other gets its
        // entry from its classified definition. Either way h is the entry that the document's
        // product key is mapped to, so several keys can lead to one entry.
        const int h = userId.isEmpty() ? reading::UnclassifiedProductEntry(f, index)
                                       : reading::ReadClassifiedProduct(f, index, c, userId, true);
        reading::MapProductKey(f, key, h);
    }
    if (f.Memo6 && !replaced.isEmpty())
        f.Memo6->addLines(replaced);
}

// The points stand directly under "Machine"; those of the older layout,
// inside a "Tracking" element, are read as well.
void ReadTracking(TChildForm& f, const IXMLMachineHarvestedProductionType& mach)
{
    TMachine& m = f.machine;
    // Has to come before both passes over the points, since a reset after either would drop what
    // that pass had added to the extent.
    reading::ResetTrackExtent(m);
    for (const xml::IXMLNode& p : Children(mach, "TrackCoordinates"))
        reading::AddTrackPoint(m, p);
    reading::AddTrackingPoints(m, mach);
}

} // namespace

void ReadDefinitions_v4(TChildForm& f)
{
    const IXMLMachineHarvestedProductionType mach = FirstMachine40();
    f.machine.machineKey = mach.Get_MachineKey();
    f.machine.MachAppl = mach.Get_MachineApplicationVersion();
    reading::LowerLengthClasses(mach, true);
    reading::TDefinitionIndex index(f.machine);
    ReadSpeciesGroups(f, index, mach);
    ReadProducts(f, index, mach);
    // Assigned whole, not merged: a second call replaces the object information of the first.
    f.machine.oaiInfo = reading::ReadObjectInformation(mach);
    ReadTracking(f, mach);

    if (!f.machine.Xylocalc) {
        // The module's settings of this document, also in a window whose
        // first file is of an older schema.
        const reading::TVersionScope version(f, std::max(f.HprVersion, 4.0f));
        // Both readers must run while version is in scope. With a window version of 3.0 they work
        // under max(3.0, 4.0) = 4.0, and a higher version such as 4.1 is kept.
        f.ReadXylocalcSettings();
        f.ReadStemDefaultValues();
        // Puts the extent back to its empty state, with the minima at the NoExtentMin mark and the
        // maxima at 0. A minimum of 0 would instead pass for a real coordinate.
        f.machine.minX = TMachine::NoExtentMin;
        f.machine.maxX = 0;
        f.machine.minY = TMachine::NoExtentMin;
        f.machine.maxY = 0;
    }
}

} // namespace stemlyx
