// Files of schema 4.0 and above: their readers are not part of the program
// yet. Opening such a file ends the window's creation with this message.
#include "common/Errors.h"
#include "core/StemlyxChild.h"

namespace stemlyx {

namespace {

[[noreturn]] void Unavailable()
{
    throw ERunError(ERunError::Kind::Other, "Files of schema version 4.0 and above cannot be read yet.");
}

} // namespace

void TChildForm::ReadDefinitions_v4() { Unavailable(); }
void TChildForm::ReadStems_v4(TMachine&, int, int) { Unavailable(); }
void TChildForm::ReadUniqueStems_v4(int, QString&) { Unavailable(); }

} // namespace stemlyx
