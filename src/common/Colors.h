#pragma once
// Colours are written as $00BBGGRR values; this is the one place they turn
// into QColor.
#include <QColor>
#include <cstdint>

namespace stemlyx {

constexpr QRgb BgrToRgb(std::uint32_t bgr) noexcept
{
    return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

inline QColor ColorFromBgr(std::uint32_t bgr)
{
    return QColor(BgrToRgb(bgr));
}

constexpr std::uint32_t RgbToBgr(int r, int g, int b) noexcept
{
    return static_cast<std::uint32_t>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

// Named colours of the GUI library the texts use.
namespace clr {
constexpr std::uint32_t Black = 0x000000, Maroon = 0x000080, Green = 0x008000, Olive = 0x008080,
                        Navy = 0x800000, Purple = 0x800080, Teal = 0x808000, Gray = 0x808080,
                        Silver = 0xC0C0C0, Red = 0x0000FF, Lime = 0x00FF00, Yellow = 0x00FFFF,
                        Blue = 0xFF0000, Fuchsia = 0xFF00FF, Aqua = 0xFFFF00, White = 0xFFFFFF,
                        MoneyGreen = 0xC0DCC0, SkyBlue = 0xF0CAA6, Cream = 0xF0FBFF,
                        MedGray = 0xA4A0A0;
}

} // namespace stemlyx
