#pragma once
// What the decoding tests share: a text read through the decoder's device
// by a stream reader, texts in UTF-16 and UTF-32, and the decoder fed a text
// cut at every place.
#include "common/XmlDecoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QString>
#include <QXmlStreamReader>

#include <string>

namespace stemlyx::testing {

inline const std::string kUtf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// What a stream reader reads through the device: the text of the last
// element of that name.
struct TDeviceRead {
    QString text;
    bool error = false;
    std::size_t repaired = 0;
    std::string refused;
    bool failed = false; // the device refused the text
};

inline TDeviceRead ReadThroughDevice(const std::string& text, QLatin1String element)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    TXmlDecoderDevice device(source);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QXmlStreamReader xml(&device);
    TDeviceRead r;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            r.text = xml.readElementText();
    r.error = xml.hasError();
    r.repaired = device.Repaired();
    r.refused = device.Refused();
    r.failed = device.Failed();
    return r;
}

// The text in UTF-16 or UTF-32 of either byte order, with a mark or without.
inline std::string Wide(const std::string& utf8, int unit, bool little, bool mark)
{
    std::u32string chars;
    if (mark)
        chars += U'\uFEFF';
    for (const uint c : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4())
        chars += static_cast<char32_t>(c);
    std::string out;
    auto put = [&](char32_t v) {
        for (int k = 0; k < unit; ++k) {
            const int shift = 8 * (little ? k : unit - 1 - k);
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    for (const char32_t c : chars) {
        if (unit == 2 && c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

// What the decoder gives, fed whole and cut once at every place.
inline void ExpectEveryCut(const std::string& text, const std::string& expected, std::size_t repaired,
                           bool declareUtf8 = true)
{
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        TXmlDecoder d(declareUtf8);
        std::string out(d.Feed(std::string_view(text).substr(0, cut), false));
        out += d.Feed(std::string_view(text).substr(cut), true);
        EXPECT_FALSE(d.Failed());
        EXPECT_EQ(out, expected) << "cut at " << cut;
        EXPECT_EQ(d.Repaired(), repaired) << "cut at " << cut;
    }
}

} // namespace stemlyx::testing
