// The product step of the definitions reader below schema 4.0: the product
// definitions are merged into machine.prodDef under their 32-bit keys.
#include "core/StemlyxChild.h"

#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "widgets/Controls.h"

namespace stemlyx {

using namespace hpr::v21;

namespace reading {

// Maps each new product key to an index in the product definitions. Several keys may end at the
// same entry.
void ReadProductDefinitions(TChildForm& f, TDefinitionIndex& index, const IXMLMachineHarvestedProductionType& mach)
{
    const IXMLProductDefinitionMachineMachineHarvestedProductionTypeList products = mach.Get_ProductDefinition();
    const int count = products.Count();
    TDefinitionKeys& keys = TDefinitionKeys::Of(f);
    QStringList replaced;
    for (int g = 0; g < count; ++g) {
        const IXMLProductDefinitionMachineMachineHarvestedProductionType pd = products.Get_Item(g);
        const int key = SignedBits(pd.Get_ProductKey());
        const bool held = f.prodIndexDict.contains(key);
        // Runs before the skip, so that repeated keys are noted as well; their definitions are not
        // read again.
        keys.NoteDefinition(f, TDefinitionKeys::Kind::Product, key, pd, false, held, replaced);
        if (held)
            continue;
        const IXMLClassifiedProductDefinitionMachineHarvestedProductionType c = pd.Get_ClassifiedProductDefinition();
        const QString userId = c.Get_ProductUserID().Text();
        // A product without a user ID has no classified definition to read and gets the entry for
        // unclassified products.
        const int h = userId.isEmpty() ? UnclassifiedProductEntry(f, index)
                                       : ReadClassifiedProduct(f, index, c, userId, false);
        // Mapped only after the entry exists, so a definition that throws while being read leaves
        // no key pointing nowhere.
        MapProductKey(f, key, h);
    }
    if (f.Memo6 && !replaced.isEmpty())
        f.Memo6->addLines(replaced);
}

} // namespace reading

} // namespace stemlyx
