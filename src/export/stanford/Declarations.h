#pragma once
// Shared pieces of the StanForD classic variable-file model.
#include "common/Errors.h"

#include <QString>

namespace stemlyx {

// The text without backspace, tab, line feed, carriage return or blank.
QString RemoveBlanks(const QString& text);

// A model operation used on a variable of the wrong kind.
class tStanFordException : public ERunError {
public:
    explicit tStanFordException(const QString& message)
        : ERunError(Kind::Other, message.toStdString()) {}
};

} // namespace stemlyx
