#pragma once
// The run-time failures whose texts the program shows or logs verbatim.
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace stemlyx {

// One exception type for every conversion, list and binding failure; what()
// is the exact message (UTF-8).
class ERunError : public std::runtime_error {
public:
    enum class Kind {
        InvalidInteger,
        InvalidFloat,
        ListIndex,
        VariantConvert,
        VariantOverflow,
        InterfaceNotSupported,
        NotSingleTextNode,
        InvalidOp,
        Parse,
        Other
    };
    ERunError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    QString message() const { return QString::fromUtf8(what()); }

    // "'%s' is not a valid integer value"
    static ERunError invalidInteger(const std::string& text);
    // "'%s' is not a valid floating point value"
    static ERunError invalidFloat(const std::string& text);
    // "List index out of bounds (%d)"
    static ERunError listIndex(std::int64_t index);
    // "Could not convert variant of type (%s) into type (%s)"
    static ERunError variantConvert(const std::string& from, const std::string& to);
    // "Overflow while converting variant of type (%s) into type (%s)"
    static ERunError variantOverflow(const std::string& from, const std::string& to);
    // "Interface not supported"
    static ERunError interfaceNotSupported();
    // "Element "%s" does not contain a single text node"
    static ERunError notSingleTextNode(const std::string& elementName);
    // "Invalid floating point operation"
    static ERunError invalidOp();

private:
    Kind kind_;
};

} // namespace stemlyx
