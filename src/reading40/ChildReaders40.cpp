// The analysis window's readers for files of schema 4.0 and above.
#include "core/HprDocuments.h"
#include "core/ReaderShared.h"
#include "core/StemlyxChild.h"
#include "reading40/Reading40.h"

namespace stemlyx {

// Forwards the window's reader methods to the free functions of the same names, and for the
// definitions hands any error on with the file of the document it came from.
void TChildForm::ReadDefinitions_v4()
{
    xml::ForgetLastRead();
    try {
        stemlyx::ReadDefinitions_v4(*this);
    } catch (...) {
        // Without a document there is no file to name, so the context stays empty.
        reading::RethrowWithContext(*this, HprDocV4.IsNull() ? QString() : reading::FileOf(HprDocV4), QString());
    }
}

void TChildForm::ReadStems_v4(TMachine& target, int first, int last)
{
    stemlyx::ReadStems_v4(*this, target, first, last);
}

void TChildForm::ReadUniqueStems_v4(int fileNo, QString& ErrorStr)
{
    stemlyx::ReadUniqueStems_v4(*this, fileNo, ErrorStr);
}

} // namespace stemlyx
