/*
 * Copies a text character by character, dropping codes 8, 9, 10, 13 and 32 and keeping the rest in
 * order.
 */
#include "export/stanford/Declarations.h"

namespace stemlyx {

QString RemoveBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u != 8 && u != 9 && u != 10 && u != 13 && u != 32)
            out.append(c);
    }
    return out;
}

} // namespace stemlyx
