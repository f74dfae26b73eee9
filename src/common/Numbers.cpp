/*
 * Rounds doubles and turns numbers into text and back without regard to the locale, by way of
 * std::to_chars and std::from_chars. The parsers work on UTF-8 views; the QString forms reach them
 * through WithUtf8 or a neighbouring overload. Failure travels as an empty optional from the Try
 * functions, and their callers turn it into an ERunError or a fallback value. Values that are not
 * finite take two ways: the display functions write them with the infinity sign, the general and
 * fixed forms as the words NaN, INF and -INF. No state is kept between calls.
 */
#include "common/Numbers.h"

#include "common/Errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace stemlyx {

std::int64_t RoundFar(double value) noexcept
{
    if (!std::isfinite(value))
        return 0;
    // The bound is 2^63 as a double, one more than the largest int64. Clamping has to come before
    // the cast, which is undefined for a value out of range.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(value)); // FE_TONEAREST: halves to even
}

std::int64_t RoundChecked(double value)
{
    // -2^63 passes because int64 holds it exactly, while +2^63 is refused: hence < on one side and
    // >= on the other.
    if (!std::isfinite(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18)
        throw ERunError::invalidOp();
    return static_cast<std::int64_t>(std::nearbyint(value));
}

double RoundTo(double value, int decimals) noexcept
{
    if (!std::isfinite(value))
        return value;
    // Powers of ten up to 1e22 are exact doubles, as std::pow gives them.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Negative decimals round to the left of the point: 1234 with -2 scales to 12.34, rounds to 12
    // and gives 1200.
    const double p = decimals >= 0 && decimals <= 22 ? kPowers[decimals] : std::pow(10.0, decimals);
    // The scaling rounds 2.675 (2.67499...) to 267.5: a tie, to even.
    const double x = value * p;
    // Beyond 2^53 a double has no fraction left to round; its scaled form
    // may not even be finite.
    if (!std::isfinite(x) || std::fabs(x) >= 9007199254740992.0)
        return value;
    // For 2.675 to two places x is 267.5; half of it, 133.75, rounds to 134, so rx becomes 268 and
    // the result 2.68.
    double rx = std::nearbyint(x);
    if (std::fabs(x - rx) == 0.5) // exact tie after scaling
        rx = 2.0 * std::nearbyint(x / 2.0);
    return rx / p;
}

QString RoundedText(double value, int decimals)
{
    return std::isfinite(value) ? FloatToStr(RoundTo(value, decimals)) : OverflowText(value);
}

QString OverflowText(double value)
{
    // NaN is tested first: it compares false with 0 and would otherwise be shown as plain
    // infinity.
    if (std::isnan(value))
        return QString::fromUtf8("\u221E?");
    return value < 0 ? QString::fromUtf8("-\u221E") : QString::fromUtf8("\u221E");
}

QString FigureText(double value) { return std::isfinite(value) ? FloatToStr(value) : OverflowText(value); }

QString FixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return OverflowText(value);
    // Beyond the 64-bit range fixed digits would run to hundreds: the general form.
    if (std::fabs(value) >= 9.2e18)
        return FloatToStr(value);
    return FormatFixed(value, decimals);
}

QString WholeText(double value)
{
    if (!std::isfinite(value))
        return OverflowText(value);
    // Beyond 2^53 a double is whole already.
    if (std::fabs(value) >= 9007199254740992.0)
        return FloatToStr(value);
    // Going through an integer drops the sign of a small negative value: -0.4 gives "0", not "-0".
    return IntToStr(Round(value));
}

std::string FloatToStrA(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Catches -0.0 as well, so no sign is written for it.
    if (value == 0)
        return "0";
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    // buf: [-]d.ddddddddddddddde[+-]xx
    std::string s(buf, r.ptr);
    if (std::fabs(value) > 1.797693134862315e308) {
        // Rounding up would pass the largest double and not read back.
        s = value < 0 ? "-1.79769313486231e+308" : "1.79769313486231e+308";
    }
    bool neg = s[0] == '-';
    if (neg)
        s.erase(0, 1);
    auto epos = s.find('e');
    // The exponent's text has a sign and at least two digits, such as "+03" or "-07"; stoi reads
    // both.
    int exp10 = std::stoi(s.substr(epos + 1));
    std::string digits;
    for (char c : s.substr(0, epos))
        if (c != '.')
            digits += c;
    // At least one digit stays, which the layouts below need.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // value = 0.d1d2... x 10^e with e = exp10 + 1
    const int e = exp10 + 1;
    std::string out;
    // 0.0001 has digits "1" and e = -3: "0." with three zeros and "1". 1200 has "12" and e = 4, so
    // two zeros follow. 1234.5 has "12345" and e = 4, which puts the point after "1234". 1e15 has
    // e = 16 and goes to the exponent form.
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            out = "0." + std::string(static_cast<size_t>(-e), '0') + digits;
        } else if (static_cast<int>(digits.size()) <= e) {
            out = digits + std::string(static_cast<size_t>(e) - digits.size(), '0');
        } else {
            out = digits.substr(0, static_cast<size_t>(e)) + "." + digits.substr(static_cast<size_t>(e));
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E";
        // A positive exponent gets no "+", and to_string pads no zeros: 1.5e-7 becomes "1.5E-7",
        // 1e20 becomes "1E20".
        if (exp10 < 0)
            out += "-";
        out += std::to_string(std::abs(exp10));
    }
    return neg ? "-" + out : out;
}

QString FloatToStr(double value)
{
    return QString::fromLatin1(FloatToStrA(value));
}

QString SingleToStr(float value)
{
    if (!std::isfinite(value))
        return FloatToStr(static_cast<double>(value));
    char buf[64];
    // Without a precision to_chars gives the fewest digits that read back as the same float. These
    // are at most nine, so they survive the 15-digit form after being read again as a double.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    double shortest = 0;
    std::from_chars(buf, r.ptr, shortest);
    return FloatToStr(shortest);
}

// Rounds the exact binary value, unlike RoundTo: 2.675 lies just below its decimal form and gives
// "2.67" here, while RoundTo gives 2.68.
std::string FormatFixedA(double value, int decimals)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; decimals must stay within that for such values.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // No "-0.0".
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

QString FormatFixed(double value, int decimals)
{
    return QString::fromLatin1(FormatFixedA(value, decimals));
}

QString IntToStr(std::int64_t value)
{
    return QString::fromLatin1(std::to_string(value));
}

namespace {

// Returns a view into the caller's text, so nothing is copied and the result lives no longer than
// that text. Only these four ASCII characters count as blanks.
std::string_view trimBlanks(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

} // namespace

std::optional<double> TryStrToFloat(std::string_view text, bool acceptComma)
{
    std::string_view t = trimBlanks(text);
    if (t.empty())
        return std::nullopt;
    std::string s(t);
    // "1,5" becomes "1.5". A text with both marks, such as "1,234.5", or with two commas is
    // refused, not read as digit grouping.
    if (acceptComma) {
        auto c = s.find(',');
        if (c != std::string::npos) {
            if (s.find('.') != std::string::npos || s.find(',', c + 1) != std::string::npos)
                return std::nullopt;
            s[c] = '.';
        }
    }
    // The sign is skipped here because from_chars takes no "+"; the return puts a minus back from
    // s[0].
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    // One sign only: from_chars would take a second "-" itself.
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        return std::nullopt;
    // from_chars takes no "+" and no "inf"/"nan" words here.
    bool sawDigit = false;
    for (size_t j = i; j < s.size(); ++j) {
        char c = s[j];
        if (c >= '0' && c <= '9')
            sawDigit = true;
        else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return std::nullopt;
    }
    // Refuses texts such as "." or "-e" that pass the character test without a digit.
    if (!sawDigit)
        return std::nullopt;
    double v = 0;
    const char* b = s.data() + i;
    const char* e = s.data() + s.size();
    // Stopping early is a failure too: "1.2.3" leaves ".3" and "1e" leaves "e". A number out of
    // range, such as "1e400", sets ec and also gives nothing.
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e)
        return std::nullopt;
    return s[0] == '-' ? -v : v;
}

namespace {

// The text as UTF-8 for the parsers; a short ASCII text without an
// allocation.
template <class F>
auto WithUtf8(const QString& text, F&& f)
{
    // Texts under 64 characters, all ASCII, go through the stack buffer; others take the string
    // below. Either way the view ends with the call, so f must not return anything that points
    // into it.
    constexpr qsizetype kRoom = 64;
    const qsizetype n = text.size();
    if (n < kRoom) {
        char buf[kRoom];
        const QChar* u = text.constData();
        qsizetype i = 0;
        for (; i < n && u[i].unicode() < 0x80; ++i)
            buf[i] = static_cast<char>(u[i].unicode());
        if (i == n)
            return f(std::string_view(buf, static_cast<size_t>(n)));
    }
    const std::string s = text.toStdString();
    return f(std::string_view(s));
}

} // namespace

std::optional<double> TryStrToFloat(const QString& text, bool acceptComma)
{
    return WithUtf8(text, [acceptComma](std::string_view t) { return TryStrToFloat(t, acceptComma); });
}

double StrToFloatA(std::string_view text)
{
    if (auto v = TryStrToFloat(text))
        return *v;
    throw ERunError::invalidFloat(std::string(text));
}

double StrToFloat(const QString& text)
{
    return WithUtf8(text, [](std::string_view t) { return StrToFloatA(t); });
}

std::optional<double> TryCoordinateFromTextA(std::string_view text)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // An empty result covers both malformed text and numbers out of range, so the steps below have
    // to tell the two apart.
    if (const std::optional<double> v = TryStrToFloat(text))
        return std::isfinite(*v) ? *v : kNaN;
    std::string t(trimBlanks(text));
    for (char& c : t)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (t == "nan" || t == "inf" || t == "+inf" || t == "-inf")
        return kNaN;
    // A number of the form read above that a double cannot hold.
    const std::size_t sign = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    // Repeats the character, digit and single-sign tests of TryStrToFloat; t is in lower case by
    // now, so "e" alone covers both letters.
    const bool numberForm = t.size() > sign && t.find_first_not_of("0123456789.e+-", sign) == std::string::npos &&
                            t.find_first_of("0123456789", sign) != std::string::npos &&
                            t[sign] != '+' && t[sign] != '-';
    if (numberForm) {
        double v = 0;
        const auto r = std::from_chars(t.data() + sign, t.data() + t.size(), v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range && r.ptr == t.data() + t.size()) {
            // Beyond the range, or so small that it is 0.
            const std::size_t e = t.find('e');
            // from_chars reports too large and too small with the same code, so the exponent's
            // sign decides: "1e-999" reads as 0, "1e999" as NaN.
            const bool tiny = e != std::string::npos && e + 1 < t.size() && t[e + 1] == '-';
            return tiny ? 0.0 : kNaN;
        }
    }
    return std::nullopt;
}

// A NaN result is a successful reading, so callers have to test for it; only text that is no
// number raises.
double CoordinateFromTextA(std::string_view text)
{
    if (const std::optional<double> v = TryCoordinateFromTextA(text))
        return *v;
    throw ERunError::invalidFloat(std::string(text));
}

double CoordinateFromText(const QString& text)
{
    return WithUtf8(text, [](std::string_view t) { return CoordinateFromTextA(t); });
}

std::optional<double> TryCoordinateFromText(const QString& text)
{
    return WithUtf8(text, [](std::string_view t) { return TryCoordinateFromTextA(t); });
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text)
{
    std::string_view t = trimBlanks(text);
    if (t.empty())
        return std::nullopt;
    bool neg = false;
    if (t.front() == '+' || t.front() == '-') {
        neg = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.front() == '+' || t.front() == '-')
        return std::nullopt;
    // The magnitude is read unsigned because that of the smallest int64, 9223372036854775808, does
    // not fit the signed type.
    std::uint64_t mag = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), mag, 10);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return std::nullopt;
    if (neg) {
        if (mag > 9223372036854775808ull)
            return std::nullopt;
        // The subtraction wraps in unsigned arithmetic and the cast brings it back: 5 becomes 2^64
        // - 5, then -5. Negating a signed value would overflow for the smallest int64.
        return static_cast<std::int64_t>(0 - mag);
    }
    if (mag > 9223372036854775807ull)
        return std::nullopt;
    return static_cast<std::int64_t>(mag);
}

std::optional<std::int64_t> TryStrToInt64(const QString& text)
{
    return WithUtf8(text, [](std::string_view t) { return TryStrToInt64(t); });
}

int StrToIntA(std::string_view text)
{
    auto v = TryStrToInt64(text);
    // The text is read in 64 bits first, so "3000000000" parses and is then refused by the range
    // test instead of being cut to 32 bits.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw ERunError::invalidInteger(std::string(text));
    return static_cast<int>(*v);
}

int StrToInt(const QString& text)
{
    return WithUtf8(text, [](std::string_view t) { return StrToIntA(t); });
}

std::int64_t StrToInt64(const QString& text)
{
    auto v = TryStrToInt64(text);
    if (!v)
        throw ERunError::invalidInteger(text.toStdString());
    return *v;
}

// The fallback also stands in for a valid integer outside the int range, so the result does not
// tell bad text from a large number.
int StrToIntDef(const QString& text, int fallback)
{
    auto v = TryStrToInt64(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*v);
}

double StrToFloatDef(const QString& text, double fallback)
{
    // A comma is not accepted here: "1,5" gives the fallback.
    auto v = TryStrToFloat(text);
    return v ? *v : fallback;
}

} // namespace stemlyx
