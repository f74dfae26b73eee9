#include "core/HprVersion.h"

#include "common/Errors.h"
#include "common/XmlDecoder.h"

#include <QFile>
#include <QXmlStreamReader>

#include <string>

namespace stemlyx {

float HprVersionFromText(const QString& text)
{
    const QString t = text.trimmed();
    // Leading number part: sign, digits, one "." and digits, exponent.
    int i = 0;
    const int n = int(t.size());
    auto digits = [&] {
        const int from = i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        return i - from;
    };
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int mantissa = digits();
    if (i < n && t[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0.0f;
    int end = i;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (digits() > 0)
            end = i;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? static_cast<float>(v) : 0.0f;
}

float GetHprVersion(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ERunError(ERunError::Kind::Parse,
                        ("Cannot open file \"" + fileName + "\". " + file.errorString()).toStdString());
    // Read as the documents read it: by its byte-order mark or declared
    // encoding, bytes that are not UTF-8 in a UTF-8 text as Windows-1252.
    TXmlDecoderDevice text(file);
    text.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QXmlStreamReader xml(&text);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attrs = xml.attributes();
            for (const QXmlStreamAttribute& a : attrs)
                if (a.qualifiedName() == QLatin1String("version"))
                    return HprVersionFromText(a.value().toString());
            return 0.0f;
        }
    }
    // The parser stopped before the decoder: what follows may hold the
    // decoder's reason, the one every reader gives.
    text.ReadToEnd();
    text.ThrowIfRefused();
    const QString why = xml.hasError() ? xml.errorString() : QStringLiteral("no root element");
    throw ERunError(ERunError::Kind::Parse, ("Could not read \"" + fileName + "\" as XML: " + why).toStdString());
}

} // namespace stemlyx
