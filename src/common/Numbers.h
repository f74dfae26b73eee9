#pragma once
// Numbers as text, always with "." as decimal separator, whatever the
// process locale. Nothing here calls printf/strtod or the Qt locale.
#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace stemlyx {

// A 64-bit sum held in an int field: clamped to the int range, so that
// values no harvester writes never wrap.
constexpr int SaturatedInt(std::int64_t value) noexcept
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
}

// A real held in an int field, rounded up: clamped to the int range, NaN
// gives 0 (an axis maximum from a file value never wraps).
inline int CeilInt(double value) noexcept
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    const int t = static_cast<int>(value); // toward zero, in range
    return double(t) < value ? t + 1 : t;
}

// std::floor and std::ceil inline, for loops over every shape and row where
// a call into the maths library costs more than the work: the same value for
// every number, but that a zero may lose its sign.
inline double FastFloor(double x) noexcept
{
    if (!(x > -9.0e18 && x < 9.0e18))
        return std::floor(x);
    const double t = double(std::int64_t(x)); // toward zero, in range
    return t > x ? t - 1 : t;
}

inline double FastCeil(double x) noexcept
{
    if (!(x > -9.0e18 && x < 9.0e18))
        return std::ceil(x);
    const double t = double(std::int64_t(x));
    return t < x ? t + 1 : t;
}

// Round for values beyond 2^51 and those that are not finite.
std::int64_t RoundFar(double value) noexcept;

// Rounds to the nearest integer, halves to even. Non-finite input gives 0
// (use RoundChecked where that must be an error).
inline std::int64_t Round(double value) noexcept
{
    // Below 2^51 adding and taking away 1.5 * 2^52 leaves the nearest
    // integer, halves to even, as the processor rounds the sum.
    constexpr double kLimit = 2251799813685248.0, kShift = 6755399441055744.0;
    if (value > -kLimit && value < kLimit)
        return static_cast<std::int64_t>((value + kShift) - kShift);
    return RoundFar(value);
}
// As Round, but NaN, infinities and values outside the 64-bit range raise
// ERunError::invalidOp.
std::int64_t RoundChecked(double value);
// Rounds to `decimals` places, halves to even on the decimal value.
double RoundTo(double value, int decimals) noexcept;
// FloatToStr of RoundTo(value, decimals); a value that is not finite (a sum
// of file values beyond the largest real) is written as OverflowText gives it.
QString RoundedText(double value, int decimals);

// a x scale / b; where a x scale passes the largest real, a / b x scale,
// so that a finite quotient stays finite.
inline double ScaledQuotient(double a, double scale, double b) noexcept
{
    const double scaled = a * scale;
    return std::isfinite(scaled) || !std::isfinite(a) ? scaled / b : a / b * scale;
}

// 100 x part / whole, divided first where the hundredfold would overflow.
// A finite part of a whole that is not finite (a sum beyond the largest
// real) has no share these two give: NaN, shown "∞?"; see WidePercent.
inline double Percent(double part, double whole) noexcept
{
    if (!std::isfinite(whole) && std::isfinite(part) && part != 0)
        return std::numeric_limits<double>::quiet_NaN();
    return ScaledQuotient(part, 100.0, whole);
}

// Sums kept beside the plain ones with every value taken at this scale
// (an exact power of two) stay finite where the plain sums pass the
// largest real, and give the same shares.
inline constexpr double kWideScale = 0x1p-64;

// The share of part in whole, from the plain sums while both are finite,
// else from the same sums taken at kWideScale.
inline double WidePercent(double part, double whole, double widePart, double wideWhole) noexcept
{
    if (std::isfinite(part) && std::isfinite(whole))
        return Percent(part, whole);
    return Percent(widePart, wideWhole);
}

// 100 x (volume / count) / (totalVolume / totalCount): one mean of another,
// as 100 x volume x totalCount / (count x totalVolume) where that is finite.
inline double MeanPercent(double volume, double count, double totalVolume, double totalCount) noexcept
{
    const double num = volume * totalCount, den = count * totalVolume;
    if (std::isfinite(num) && std::isfinite(den) && den != 0)
        return ScaledQuotient(num, 100.0, den);
    return Percent(volume / count, totalVolume / totalCount);
}

// MeanPercent from the plain volumes while both are finite, else from the
// same volumes taken at kWideScale.
inline double WideMeanPercent(double volume, double count, double totalVolume, double totalCount, double wideVolume,
                              double wideTotalVolume) noexcept
{
    if (std::isfinite(volume) && std::isfinite(totalVolume))
        return MeanPercent(volume, count, totalVolume, totalCount);
    return MeanPercent(wideVolume, count, wideTotalVolume, totalCount);
}

// A figure that is not finite, as the pages show it: "∞", "-∞", and "∞?"
// for one that no number gives (∞ - ∞, ∞ / ∞).
QString OverflowText(double value);
// FloatToStr of a finite value, OverflowText of another.
QString FigureText(double value);
// FormatFixed of a finite value within the 64-bit range, the general form
// beyond it ("1E308"), OverflowText of a value that is not finite.
QString FixedText(double value, int decimals);
// The value rounded to a whole number, halves to even: "12", "-3"; beyond
// the 64-bit range in the general form ("1E308"), never clamped; a value
// that is not finite as OverflowText gives it.
QString WholeText(double value);

// General form: up to 15 significant digits, no trailing zeros and no
// trailing point; plain notation for 1e-4 <= |v| < 1e15, else "1.5E-7",
// "1E15". NaN "NaN", infinities "INF" and "-INF".
std::string FloatToStrA(double value);
QString FloatToStr(double value);
// General form of a single-precision value: its shortest digits that read
// back as the same single (0.235f is "0.235", not its double expansion).
QString SingleToStr(float value);

// Fixed forms: FormatFixed(1.25, 1) == "1.2" (the binary value, correctly
// rounded), FormatFixed(3, 2) == "3.00".
std::string FormatFixedA(double value, int decimals);
QString FormatFixed(double value, int decimals);

QString IntToStr(std::int64_t value);

// Parses a decimal number with "." (optional sign, digits, point, exponent,
// surrounding blanks). With acceptComma a single "," counts as the point.
std::optional<double> TryStrToFloat(std::string_view text, bool acceptComma = false);
std::optional<double> TryStrToFloat(const QString& text, bool acceptComma = false);
// Raises "'%s' is not a valid floating point value".
double StrToFloat(const QString& text);
double StrToFloatA(std::string_view text);
// A coordinate's text as StrToFloat reads it; the words NaN, INF, +INF and
// -INF (any letter case) and numbers beyond a double's range are no place
// on the earth and read as not-a-number. Other text raises as StrToFloat.
double CoordinateFromText(const QString& text);
double CoordinateFromTextA(std::string_view text);
// As CoordinateFromText, with nothing for a text that it raises on.
std::optional<double> TryCoordinateFromText(const QString& text);
std::optional<double> TryCoordinateFromTextA(std::string_view text);

// Decimal integer with optional sign and surrounding blanks.
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::optional<std::int64_t> TryStrToInt64(const QString& text);
// 32-bit forms raise "'%s' is not a valid integer value" also on overflow.
int StrToInt(const QString& text);
int StrToIntA(std::string_view text);
std::int64_t StrToInt64(const QString& text);
int StrToIntDef(const QString& text, int fallback);
double StrToFloatDef(const QString& text, double fallback);

} // namespace stemlyx
