/*
 * Resets a product definition by assigning a default-constructed record over it.
 */
#include "core/TypeDefs.h"

namespace stemlyx {

void TProdDef::Clear()
{
    *this = TProdDef{};
}

} // namespace stemlyx
