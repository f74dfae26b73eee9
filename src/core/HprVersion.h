#pragma once
// The schema version of an .hpr file, from the "version" attribute of its
// root element. Only the root element's start tag is read.
#include <QString>

namespace stemlyx {

// The number in the root element's "version" attribute ("." as decimal
// point; a text that does not convert gives its leading number part, 0 when
// there is none); 0 when the attribute is absent. Raises ERunError when the
// file cannot be read or holds no XML element.
float GetHprVersion(const QString& fileName);

// The number rule of GetHprVersion applied to a text.
float HprVersionFromText(const QString& text);

} // namespace stemlyx
