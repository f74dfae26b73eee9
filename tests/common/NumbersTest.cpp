/*
 * Pins down what the number routines return for known inputs: numbers to text, text to numbers,
 * rounding, shares of sums and coordinates. Where a routine has both a std::string and a QString
 * form, both are held to the same expected answer so that they cannot drift apart. The three
 * tables at the top serve two uses: the MatchesTable tests compare them with expected results, and
 * NumberFingerprint strings their results together with no expectation of its own. The locale
 * tests take that fingerprint before switching to a comma locale and again after it, so the order
 * of those calls matters. The locale is shared by the whole process, which is why those tests sit
 * in a fixture with a TearDown.
 */
#include "common/Errors.h"
#include "common/Numbers.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace stemlyx;

namespace {

// NaN compares unequal even to itself, so results expected to be NaN are checked through
// std::isnan or through their text, never with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct GeneralCase {
    double value;
    const char* text;
};

const GeneralCase kGeneralCases[] = {
    {0.5, "0.5"},
    {100, "100"},
    {0.0001, "0.0001"},
    {0.00001, "1E-5"},
    {2.5e-7, "2.5E-7"},
    {1e15, "1E15"},
    {999999999999999.0, "999999999999999"},
    {1.0 / 3.0, "0.333333333333333"},
    {-0.25, "-0.25"},
    {0, "0"},
    {-0.0, "0"},
    {0.1 + 0.2, "0.3"},              // 15 significant digits hide the binary error
    {123456.789, "123456.789"},
    {-1234.5, "-1234.5"},
    {1.5e300, "1.5E300"},
    {-3e-10, "-3E-10"},
    {12345678901234567.0, "1.23456789012346E16"},
    {kNaN, "NaN"},
    {kInf, "INF"},
    {-kInf, "-INF"},
};

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

const FixedCase kFixedCases[] = {
    {0, 1, "0.0"},
    {0, 2, "0.00"},
    {3, 2, "3.00"},
    {1.25, 1, "1.2"},   // exact tie: halves to even
    {1.35, 1, "1.4"},   // binary value lies above the tie
    {2.675, 2, "2.67"}, // binary value lies below the tie
    {0.125, 2, "0.12"},
    {-1.5, 0, "-2"},
    {2.5, 0, "2"},
    {-0.04, 1, "0.0"},  // no negative zero
    {1234567.891, 3, "1234567.891"},
    {0.0005, 3, "0.001"}, // binary value lies above the tie
};

// A row with ok false expects a refusal; its value of 0 is a filler that is not compared.
struct ParseCase {
    const char* text;
    bool acceptComma;
    bool ok;
    double value;
};

// Blanks around the number are allowed and digits may be absent on one side of the point, but the
// whole text must be used up: 12abc and 1e are refused rather than read as 12 and 1. With
// acceptComma the comma is a decimal mark, not a thousands separator, so 1,5,0 and 1.5,0 have two
// marks and fail. The words inf and nan and hexadecimal, which the C library's strtod takes, are
// refused too.
const ParseCase kParseCases[] = {
    {"1.5", false, true, 1.5},
    {"-2.25", false, true, -2.25},
    {"+3", false, true, 3},
    {"  7.5  ", false, true, 7.5},
    {".5", false, true, 0.5},
    {"5.", false, true, 5},
    {"1e3", false, true, 1000},
    {"2.5E-2", false, true, 0.025},
    {"1,5", false, false, 0},
    {"1,5", true, true, 1.5},
    {"-0,25", true, true, -0.25},
    {"1,5,0", true, false, 0},
    {"1.5,0", true, false, 0},
    {"1.2.3", false, false, 0},
    {"", false, false, 0},
    {"   ", false, false, 0},
    {"-", false, false, 0},
    {"abc", false, false, 0},
    {"12abc", false, false, 0},
    {"1e", false, false, 0},
    {"inf", false, false, 0},
    {"nan", false, false, 0},
    {"0x10", false, false, 0},
    {"--5", false, false, 0},
    {"+-5", false, false, 0},
    {"-+5", false, false, 0},
    {"1 000", false, false, 0},
};

// Everything the number routines produce, as one text, so that two runs under
// different locales can be compared in one go.
std::string NumberFingerprint()
{
    std::string out;
    for (const auto& c : kGeneralCases)
        out += FloatToStrA(c.value) + "|" + FloatToStr(c.value).toStdString() + ";";
    for (const auto& c : kFixedCases)
        out += FormatFixedA(c.value, c.decimals) + "|" + FormatFixed(c.value, c.decimals).toStdString() + ";";
    for (const auto& c : kParseCases) {
        auto v = TryStrToFloat(std::string_view(c.text), c.acceptComma);
        // A refusal is recorded as a dash, so a change in what is accepted shows as well as a
        // change in digits. The row 1,5 without acceptComma adds two dashes and a semicolon; if a
        // comma locale leaked into the parser it would add 1.51.5 instead.
        out += v ? FloatToStrA(*v) : std::string("-");
        auto q = TryStrToFloat(QString::fromLatin1(c.text), c.acceptComma);
        out += q ? FloatToStrA(*q) : std::string("-");
        out += ";";
    }
    out += std::to_string(StrToInt(QStringLiteral(" -42 "))) + ";";
    out += IntToStr(-9876543210LL).toStdString() + ";";
    out += FloatToStrA(RoundTo(2.675, 2)) + ";";
    return out;
}

} // namespace

TEST(NumbersGeneralForm, MatchesTable)
{
    for (const auto& c : kGeneralCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStrA(c.value), c.text);
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.text));
    }
}

TEST(NumbersGeneralForm, TextReadsBackToTheSameFifteenDigits)
{
    const double values[] = {0.1, 1.0 / 7.0, 123.456, 9.87654321e-12, 6.02214076e23, -42.0625};
    for (double v : values) {
        SCOPED_TRACE(v);
        auto back = TryStrToFloat(FloatToStrA(v));
        ASSERT_TRUE(back.has_value());
        // Fifteen digits do not always identify a double, so the value read back may differ
        // slightly from v. For 1/7 the text is 0.142857142857143, about 1.4e-16 away, within the
        // tolerance of about 1.4e-15. The bound is relative because the values run from 1e-11 to
        // 1e23.
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14);
    }
}

TEST(NumbersGeneralForm, SingleShowsItsOwnDigits)
{
    // A sum kept in single precision: its text is the single's shortest
    // digits, not the double expansion of the single.
    float sum = 0;
    for (float v : {0.1f, 0.125f, 0.01f})
        sum += v;
    struct C {
        float value;
        const char* text;
    } cases[] = {{0.235f, "0.235"}, {sum, "0.235"}, {117.26f, "117.26"}, {-3.5f, "-3.5"}, {0.0f, "0"},
                 {1e-5f, "1E-5"}, {16777216.0f, "16777216"}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SingleToStr(c.value), QString::fromLatin1(c.text));
        // Exact equality is right here, unlike for the fifteen-digit form: the shortest digits of
        // a single still identify it, so parsing them as a double and narrowing gives the same
        // single.
        EXPECT_EQ(static_cast<float>(StrToFloat(SingleToStr(c.value))), c.value);
    }
    // Widened to double, 0.235f is about 0.2349999994, and fifteen digits are enough to show that
    // difference.
    EXPECT_NE(FloatToStr(static_cast<double>(0.235f)), QStringLiteral("0.235")); // what it replaces
}

TEST(NumbersFixedForm, MatchesTable)
{
    for (const auto& c : kFixedCases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(FormatFixedA(c.value, c.decimals), c.text);
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.text));
    }
}

TEST(NumbersParse, MatchesTable)
{
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(std::string("'") + c.text + "' comma=" + (c.acceptComma ? "yes" : "no"));
        auto v = TryStrToFloat(std::string_view(c.text), c.acceptComma);
        auto q = TryStrToFloat(QString::fromLatin1(c.text), c.acceptComma);
        // These are fatal assertions because the optionals are dereferenced below, which is only
        // allowed when they hold a value.
        ASSERT_EQ(v.has_value(), c.ok);
        ASSERT_EQ(q.has_value(), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value);
            EXPECT_DOUBLE_EQ(*q, c.value);
        }
    }
}

TEST(NumbersParse, StrToFloatRaisesWithTheExactMessage)
{
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("x"), -1.0), -1.0);
    try {
        StrToFloat(QStringLiteral("12,5"));
        // FAIL returns from the test and throws nothing, so the handler below cannot mistake a
        // missing exception for the expected one.
        FAIL() << "no exception";
    } catch (const ERunError& e) {
        EXPECT_EQ(e.kind(), ERunError::Kind::InvalidFloat);
        EXPECT_STREQ(e.what(), "'12,5' is not a valid floating point value");
    }
}

TEST(NumbersIntegers, ParseAndRaise)
{
    struct Case {
        const char* text;
        // True when the text is an integer that fits 32 bits. Otherwise StrToInt must raise and
        // StrToIntDef must return its fallback; -99 is used for that because no row has it as a
        // real value.
        bool ok32;
        int value;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 is not an int literal and
    // the minus sign would be applied to a wider type.
    const Case cases[] = {
        {"0", true, 0},
        {"-17", true, -17},
        {"+8", true, 8},
        {" 12 ", true, 12},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"--1", false, 0},
        {"12a", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(StrToIntDef(text, -99), c.ok32 ? c.value : -99);
        if (c.ok32) {
            EXPECT_EQ(StrToInt(text), c.value);
        } else {
            try {
                StrToInt(text);
                FAIL() << "no exception";
            } catch (const ERunError& e) {
                EXPECT_EQ(e.kind(), ERunError::Kind::InvalidInteger);
                EXPECT_EQ(std::string(e.what()), std::string("'") + c.text + "' is not a valid integer value");
            }
        }
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(StrToInt64(QStringLiteral("9223372036854775808")), ERunError);
    EXPECT_EQ(IntToStr(-9876543210LL), QStringLiteral("-9876543210"));
}

TEST(NumbersRound, HalvesToEven)
{
    struct Case {
        double value;
        std::int64_t rounded;
    };
    // The sum 1e12 + 0.5 is exact in a double, so it is a true tie at a size beyond 32 bits and
    // must go down to the even 1000000000000.
    const Case cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999999, 2}, {2.5000001, 3}, {-7.6, -8}, {1e12 + 0.5, 1000000000000}, {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Round(c.value), c.rounded);
        EXPECT_EQ(RoundChecked(c.value), c.rounded);
    }
}

TEST(NumbersRound, NonFiniteGivesZeroOrRaises)
{
    // The finite entries are here because 1e19 lies beyond the 64-bit maximum of about 9.22e18, so
    // RoundChecked has no integer to return for them either.
    const double bad[] = {kNaN, kInf, -kInf, 1e19, -1e19};
    for (double v : bad) {
        SCOPED_TRACE(v);
        try {
            RoundChecked(v);
            FAIL() << "no exception";
        } catch (const ERunError& e) {
            EXPECT_EQ(e.kind(), ERunError::Kind::InvalidOp);
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
    }
    // The unchecked form never raises for these inputs, but it treats them in two ways: NaN and
    // infinity give 0, while a finite value out of range stops at the nearest end of the 64-bit
    // range.
    EXPECT_EQ(Round(kNaN), 0);
    EXPECT_EQ(Round(kInf), 0);
    EXPECT_EQ(Round(1e19), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Round(-1e19), std::numeric_limits<std::int64_t>::min());
}

TEST(NumbersRound, FastFloorAndCeilAreTheLibrarys)
{
    const double big = 9007199254740993.0; // 2^53 + 1 is no double: 2^53
    // The values sit where a shortcut through integers could go wrong: next to a whole number,
    // tiny on either side of zero, at 2^52 - 0.5, which is the largest double with a fraction, and
    // on both sides of the 64-bit range. EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign of a
    // zero result is not checked.
    const double values[] = {0.0,   -0.0,  0.5,    -0.5,   1.0,    -1.0,    2.9999999999999996, -2.0000000000000004,
                             1e-300, -1e-300, 7499999.5, -7499999.5, 4503599627370495.5, big, -big, 8.9e18,
                             -8.9e18, 9.1e18, -9.1e18, 1e300, -1e300, kInf, -kInf};
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(FastFloor(v), std::floor(v));
        EXPECT_EQ(FastCeil(v), std::ceil(v));
    }
    EXPECT_TRUE(std::isnan(FastFloor(kNaN)));
    EXPECT_TRUE(std::isnan(FastCeil(kNaN)));
}

TEST(NumbersRound, RoundIsTheLibrarysNearestEven)
{
    const double limit = 2251799813685248.0; // 2^51, where the short way ends
    // The value 0.49999999999999994 is the largest double below one half; adding 0.5 and taking
    // the floor would give 1 where 0 is right. From 2^51 up to 2^52 doubles still step by 0.5, so
    // ties exist beyond the limit too: 4503599627370495.5 must go to the even 4503599627370496.
    const double values[] = {0.0,   -0.0,  0.5,   -0.5,  1.5,   -1.5,  2.5,   -2.5,  0.49999999999999994,
                             -0.49999999999999994, 7499999.5, -7499999.5, 6500030.4999999991, 1e-300,
                             limit - 0.5, -(limit - 0.5), limit - 1.5, limit, -limit, limit + 1, -(limit + 1),
                             4503599627370495.5, -4503599627370495.5, 9007199254740993.0, 8.9e18, -8.9e18};
    for (double v : values) {
        SCOPED_TRACE(v);
        // In the default rounding mode nearbyint takes ties to even, which makes it the reference.
        // The loop further down steps by 1/16, which binary holds exactly, so no error builds up
        // and it lands on each half between -1000 and 1000.
        EXPECT_EQ(Round(v), static_cast<std::int64_t>(std::nearbyint(v)));
        EXPECT_EQ(Round(v), RoundChecked(v));
    }
    // A spread of values with fractions near the halves.
    for (double v = -1000.0; v <= 1000.0; v += 0.0625)
        EXPECT_EQ(Round(v), static_cast<std::int64_t>(std::nearbyint(v))) << v;
}

TEST(NumbersRound, RoundToDecimalPlaces)
{
    struct Case {
        double value;
        int decimals;
        double rounded;
    };
    // RoundTo decides ties on the decimal number as written, so 2.675 gives 2.68 where
    // FormatFixed, going by the stored binary value, gives 2.67. Changing one routine to match the
    // other would break one of the two tables.
    const Case cases[] = {
        {2.675, 2, 2.68}, // the decimal value 2.675 is a tie: to even
        {2.665, 2, 2.66},
        {1.25, 1, 1.2},
        {1.35, 1, 1.4},
        {-0.125, 2, -0.12},
        {123.456, 0, 123},
        {0.0449, 2, 0.04},
        // No fraction left to round: the value itself, also where scaling
        // it would overflow.
        {1e308, 3, 1e308},
        {-1.5e300, 10, -1.5e300},
        {9007199254740993.0, 1, 9007199254740993.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.decimals), c.rounded);
    }
}

// Shares and scaled figures whose result is finite stay finite, however
// near the largest real their parts are; a share of a sum beyond it comes
// from the same sums at the wide scale, or has no number.
TEST(NumbersShares, FiniteResultsOfHugePartsStayFinite)
{
    struct Case {
        const char* what;
        double got, want; // want NaN: no number
    };
    const double w = kWideScale;
    // Rows with huge parts have a finite answer although the plain formula overflows: 1e307 times
    // 100 is infinite, yet its share of 2e307 is 50. ScaledQuotient(1e306, 1000, 8) must likewise
    // divide before multiplying. A finite nonzero part of an infinite whole gives NaN rather than
    // a misleading 0. MeanPercent compares two quotients: 3/2 against 6/8 is 1.5 over 0.75, hence
    // 200. In the wide rows the parentheses scale before doubling, since 2 * 1e308 alone is
    // already infinite.
    const Case cases[] = {
        {"plain", Percent(1, 4), 25},
        {"hundredfold overflows", Percent(1e307, 2e307), 50},
        {"whole", Percent(1.5e308, 1.5e308), 100},
        {"part beyond the largest real", Percent(kInf, 10), kInf},
        {"both beyond", Percent(kInf, kInf), kNaN},
        {"a finite part of an overflowed whole", Percent(1e308, kInf), kNaN},
        {"nothing of an overflowed whole", Percent(0, kInf), 0},
        {"thousandfold", ScaledQuotient(1e305, 1000, 4), 2.5e307},
        {"thousandfold, divided first", ScaledQuotient(1e306, 1000, 8), 1.25e308},
        {"not finite at all", ScaledQuotient(1e306, 1000, 0.5), kInf},
        // Two species of 1e308: each holds half the overflowed total.
        {"wide share", WidePercent(1e308, kInf, 1e308 * w, 2 * (1e308 * w)), 50},
        {"wide share, both beyond", WidePercent(kInf, kInf, 2 * (1e308 * w), 3 * (1e308 * w)), 100.0 * 2 / 3},
        {"wide share, finite sums", WidePercent(1, 3, 7, 7), 100.0 / 3},
        {"mean stem share", MeanPercent(3, 2, 6, 8), 200},
        {"mean stem share, huge", MeanPercent(1e306, 1, 1e306, 141), 14100},
        {"mean stem share, overflowed total", MeanPercent(1e308, 1, kInf, 2), kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(c.got)) << c.got;
        else
            EXPECT_DOUBLE_EQ(c.got, c.want);
    }
    EXPECT_EQ(WholeText(Percent(1e306 * 1.5, 1e306 * 3)), QStringLiteral("50"));
    // A share without a number is shown as an infinity sign with a question mark, which keeps it
    // apart from a plain overflow and from 0.
    EXPECT_EQ(WholeText(Percent(1e308, kInf)), QString::fromUtf8("\u221E?"));
}

// Figures of sums as the pages show them: a sum beyond the largest real
// reads as overflowed, never as 0, and a huge finite sum is never clamped to
// an integer's range.
TEST(NumbersFigureText, OverflowedSumsReadAsOverflowedAndHugeOnesAreNotClamped)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const QString inf = QString::fromUtf8("\u221E");
    struct Case {
        double value;
        const char* whole;
        const char* tenths; // RoundedText(value, 1)
        const char* figure;
    };
    // The tenths column drops a trailing zero, so 0.04 reads 0 and not 0.0 as FormatFixed would
    // give. It also takes ties to even: 12.25 becomes 12.2, while the figure column keeps 12.25.
    const Case cases[] = {
        {12.25, "12", "12.2", "12.25"},
        {-2.5, "-2", "-2.5", "-2.5"},
        {0.04, "0", "0", "0.04"},
        {3e9, "3000000000", "3000000000", "3000000000"},
        // Beyond the 32- and 64-bit ranges: the number itself.
        {9.3e18, "9.3E18", "9.3E18", "9.3E18"},
        {1e308, "1E308", "1E308", "1E308"},
        {-4e20, "-4E20", "-4E20", "-4E20"},
        {kInf, "\u221E", "\u221E", "\u221E"},
        {-kInf, "-\u221E", "-\u221E", "-\u221E"},
        {kNaN, "\u221E?", "\u221E?", "\u221E?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WholeText(c.value), QString::fromUtf8(c.whole));
        EXPECT_EQ(RoundedText(c.value, 1), QString::fromUtf8(c.tenths));
        EXPECT_EQ(FigureText(c.value), QString::fromUtf8(c.figure));
        // For huge or non-finite values FixedText drops its fixed decimals and gives the same text
        // as WholeText, so the whole column serves as the expectation.
        if (!std::isfinite(c.value) || std::fabs(c.value) > 1e18)
            EXPECT_EQ(FixedText(c.value, 2), QString::fromUtf8(c.whole));
    }
    EXPECT_EQ(FixedText(12.25, 1), QStringLiteral("12.2"));
    // Sums of two 1e308: infinite; their share of each other: no number.
    const double sum = 1e308 + 1e308;
    EXPECT_EQ(RoundedText(sum, 1), inf);
    // Infinity divided by infinity is NaN, so the text gains the question mark that the sum alone
    // does not have.
    EXPECT_EQ(WholeText(100 * sum / sum), inf + u'?');
}

// The process locale (C library and Qt default) must not change any text.
class NumbersUnderCommaLocale : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        if (hadLocPath_)
            qputenv("LOCPATH", oldLocPath_);
        else
            qunsetenv("LOCPATH");
    }

    // A Swedish C-library locale: an installed one, or one compiled into a
    // temporary folder when the system has only C locales.
    bool SetSwedishCLocale()
    {
        // LOCPATH is recorded before the first return, so TearDown knows the earlier state
        // whichever way this function ends.
        hadLocPath_ = qEnvironmentVariableIsSet("LOCPATH");
        oldLocPath_ = qgetenv("LOCPATH");
        // German serves as well as Swedish, because only the decimal comma matters. A failed
        // setlocale returns null and leaves the current locale as it was, so the names can be
        // tried in turn.
        for (const char* name : {"sv_SE.UTF-8", "sv_SE.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_ALL, name))
                return true;
        if (!dir_.isValid())
            return false;
        const QString target = dir_.path() + QStringLiteral("/sv_SE.UTF-8");
        const int rc = QProcess::execute(QStringLiteral("localedef"),
                                         {QStringLiteral("-i"), QStringLiteral("sv_SE"),
                                          QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
        // A localedef that is absent or fails gives a nonzero result, which leads the caller to
        // skip the test.
        if (rc != 0)
            return false;
        // The C library looks in LOCPATH for a folder named after the locale, so the last part of
        // target and the name passed to setlocale must stay the same.
        qputenv("LOCPATH", dir_.path().toLocal8Bit());
        return std::setlocale(LC_ALL, "sv_SE.UTF-8") != nullptr;
    }

    // Holds the compiled locale and deletes it on destruction, which comes after TearDown has gone
    // back to the C locale.
    QTemporaryDir dir_;
    bool hadLocPath_ = false;
    QByteArray oldLocPath_;
};

TEST_F(NumbersUnderCommaLocale, QtSwedishDefaultChangesNothing)
{
    const std::string reference = NumberFingerprint();
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    // Without proof that the switch took effect, two equal fingerprints would show nothing.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(NumberFingerprint(), reference);
}

TEST_F(NumbersUnderCommaLocale, CLibraryCommaLocaleChangesNothing)
{
    const std::string reference = NumberFingerprint();
    // Must come after the reference is taken, since a successful call has already changed the
    // process locale.
    if (!SetSwedishCLocale())
        GTEST_SKIP() << "no locale with a decimal comma can be installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(NumberFingerprint(), reference);
}

TEST(NumbersCeilInt, RoundsUpWithinTheIntRangeAndNotANumberIsZero)
{
    struct Case {
        double value;
        int expected;
    } cases[] = {{0.0, 0},
                 {0.1, 1},
                 {-0.9, 0},
                 {-1.0, -1},
                 {-1.5, -1},
                 {2.0, 2},
                 {2147483646.5, 2147483647},
                 {2147483647.0, 2147483647},
                 {2147483648.0, 2147483647},
                 {1e300, 2147483647},
                 {std::numeric_limits<double>::infinity(), 2147483647},
                 {-2147483648.0, -2147483647 - 1},
                 {-1e300, -2147483647 - 1},
                 {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CeilInt(c.value), c.expected) << c.value;
}

TEST(CoordinateText, NoNumberWordsAndHugeNumbersAreNotANumber)
{
    // These texts are accepted without an exception and give NaN. The words count in either case
    // and with a sign, and a number too large for a double is treated like them instead of
    // becoming infinite.
    for (const char* text : {"NaN", "nan", "INF", "inf", "+INF", "-INF", " -Inf ", "1e400", "-1E400", "1.5e309"})
        EXPECT_TRUE(std::isnan(CoordinateFromTextA(text))) << text;
    // A number too small for a double becomes 0, unlike one too large. The row 91 shows that
    // parsing applies no latitude limit.
    const std::pair<const char*, double> numbers[] = {
        {"58.25", 58.25}, {" -15.5 ", -15.5}, {"1e2", 100.0}, {"91", 91.0}, {"1e-400", 0.0}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(CoordinateFromTextA(text), value) << text;
    EXPECT_TRUE(std::isnan(CoordinateFromText(QStringLiteral("-INF"))));
    // Only the exact words pass: NaNa and infinity raise, as does a decimal comma.
    for (const char* text : {"", "abc", "1,5", "NaNa", "infinity", "--1", "1e", "e400"})
        EXPECT_THROW(CoordinateFromTextA(text), ERunError) << text;
}

// The non-raising form: nothing exactly where the raising form raises, and
// the same value everywhere else.
TEST(CoordinateText, TheTryingFormAnswersNothingWhereTheOtherRaises)
{
    for (const char* text : {"", "  ", "abc", "1,5", "NaNa", "infinity", "--1", "1e", "e400", "60.5x"}) {
        EXPECT_FALSE(TryCoordinateFromTextA(text).has_value()) << text;
        EXPECT_FALSE(TryCoordinateFromText(QString::fromUtf8(text)).has_value()) << text;
    }
    EXPECT_FALSE(TryCoordinateFromText(QStringLiteral("60\u00b0 N")).has_value());
    for (const char* text : {"58.25", " -15.5 ", "91", "1e-400", "NaN", "INF", "1e400"}) {
        const std::optional<double> v = TryCoordinateFromTextA(text);
        // An accepted text such as INF gives an optional that holds NaN, which is different from
        // an empty one; callers need both checks.
        ASSERT_TRUE(v.has_value()) << text;
        const double raised = CoordinateFromTextA(text);
        // Two NaN results count as agreement here, which a plain comparison would reject.
        EXPECT_TRUE(std::isnan(raised) ? std::isnan(*v) : *v == raised) << text;
    }
}
