/*
 * Builds the program's runtime errors, pairing a Kind with a message text so that the wording of
 * each sort of error stays in one place. The functions return the error and do not throw it, so
 * the caller has to write the throw.
 */
#include "common/Errors.h"

namespace stemlyx {

ERunError ERunError::invalidInteger(const std::string& text)
{
    return ERunError(Kind::InvalidInteger, "'" + text + "' is not a valid integer value");
}

ERunError ERunError::invalidFloat(const std::string& text)
{
    return ERunError(Kind::InvalidFloat, "'" + text + "' is not a valid floating point value");
}

// The index is quoted as passed, negative values included: -1 gives "List index out of bounds
// (-1)".
ERunError ERunError::listIndex(std::int64_t index)
{
    return ERunError(Kind::ListIndex, "List index out of bounds (" + std::to_string(index) + ")");
}

ERunError ERunError::variantConvert(const std::string& from, const std::string& to)
{
    return ERunError(Kind::VariantConvert,
                     "Could not convert variant of type (" + from + ") into type (" + to + ")");
}

// Takes the same type names as variantConvert but has its own Kind.
ERunError ERunError::variantOverflow(const std::string& from, const std::string& to)
{
    return ERunError(Kind::VariantOverflow,
                     "Overflow while converting variant of type (" + from + ") into type (" + to + ")");
}

ERunError ERunError::interfaceNotSupported()
{
    return ERunError(Kind::InterfaceNotSupported, "Interface not supported");
}

ERunError ERunError::notSingleTextNode(const std::string& elementName)
{
    return ERunError(Kind::NotSingleTextNode,
                     "Element \"" + elementName + "\" does not contain a single text node");
}

ERunError ERunError::invalidOp()
{
    return ERunError(Kind::InvalidOp, "Invalid floating point operation");
}

} // namespace stemlyx
