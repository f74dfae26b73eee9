/*
 * Checks run-time errors and colour conversion, both mostly from tables of cases. An error is made
 * by a factory function and must give the expected kind and the exact same text through what() and
 * message(). A colour number holds red in its lowest byte and blue in its third; it is turned into
 * Qt's forms and packed back from its components.
 */
#include "common/Colors.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace stemlyx;

TEST(RunErrors, ExactMessagesAndKinds)
{
    // The case stores a function, not a finished error, so the error is made inside the loop,
    // where the trace already names the case.
    struct Case {
        std::function<ERunError()> make;
        ERunError::Kind kind;
        const char* message;
    };
    const Case cases[] = {
        {[] { return ERunError::invalidInteger("12x"); }, ERunError::Kind::InvalidInteger,
         "'12x' is not a valid integer value"},
        {[] { return ERunError::invalidFloat("1,5"); }, ERunError::Kind::InvalidFloat,
         "'1,5' is not a valid floating point value"},
        {[] { return ERunError::invalidFloat(""); }, ERunError::Kind::InvalidFloat,
         "'' is not a valid floating point value"},
        {[] { return ERunError::listIndex(-1); }, ERunError::Kind::ListIndex, "List index out of bounds (-1)"},
        {[] { return ERunError::listIndex(7); }, ERunError::Kind::ListIndex, "List index out of bounds (7)"},
        {[] { return ERunError::variantConvert("OleStr", "Int64"); }, ERunError::Kind::VariantConvert,
         "Could not convert variant of type (OleStr) into type (Int64)"},
        {[] { return ERunError::variantOverflow("Int64", "Integer"); }, ERunError::Kind::VariantOverflow,
         "Overflow while converting variant of type (Int64) into type (Integer)"},
        {[] { return ERunError::interfaceNotSupported(); }, ERunError::Kind::InterfaceNotSupported,
         "Interface not supported"},
        {[] { return ERunError::notSingleTextNode("StemKey"); }, ERunError::Kind::NotSingleTextNode,
         "Element \"StemKey\" does not contain a single text node"},
        {[] { return ERunError::invalidOp(); }, ERunError::Kind::InvalidOp, "Invalid floating point operation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ERunError e = c.make();
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
}

// The Ö takes two bytes in UTF-8, so message() must decode what() as UTF-8; read byte by byte it
// would become two characters.
TEST(RunErrors, MessageKeepsNonAsciiText)
{
    const ERunError e = ERunError::invalidInteger("Östra");
    EXPECT_EQ(e.message(), QStringLiteral("'Östra' is not a valid integer value"));
    // Handlers that know only std::runtime_error must still catch the error and read its text.
    try {
        throw ERunError::invalidOp();
    } catch (const std::runtime_error& base) {
        EXPECT_STREQ(base.what(), "Invalid floating point operation");
    }
}

TEST(Colors, BgrValuesBecomeQColors)
{
    struct Case {
        std::uint32_t bgr;
        int r, g, b;
    };
    // The last entry has three different bytes: 0x00123456 gives red 0x56, green 0x34 and blue
    // 0x12, so any swapped pair shows.
    const Case cases[] = {
        {clr::Red, 255, 0, 0},     {clr::Blue, 0, 0, 255},      {clr::Lime, 0, 255, 0},
        {clr::Silver, 192, 192, 192}, {clr::Maroon, 128, 0, 0}, {clr::Navy, 0, 0, 128},
        {clr::Yellow, 255, 255, 0}, {clr::Aqua, 0, 255, 255},   {clr::White, 255, 255, 255},
        {clr::Black, 0, 0, 0},     {clr::MoneyGreen, 192, 220, 192}, {clr::SkyBlue, 166, 202, 240},
        {clr::Cream, 255, 251, 240}, {clr::MedGray, 160, 160, 164}, {0x00123456, 0x56, 0x34, 0x12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bgr);
        const QColor col = ColorFromBgr(c.bgr);
        EXPECT_EQ(col.red(), c.r);
        EXPECT_EQ(col.green(), c.g);
        EXPECT_EQ(col.blue(), c.b);
        EXPECT_EQ(col.alpha(), 255);
        EXPECT_EQ(BgrToRgb(c.bgr), qRgb(c.r, c.g, c.b));
        // Packing back gives the same number only because the table's values have a zero high
        // byte.
        EXPECT_EQ(RgbToBgr(c.r, c.g, c.b), c.bgr);
    }
}

TEST(Colors, HighByteIsIgnored)
{
    EXPECT_EQ(ColorFromBgr(0xFF0000FF), QColor(255, 0, 0));
    // Evaluated at compile time, so both functions must stay constexpr.
    static_assert(BgrToRgb(0x0000FF) == qRgb(255, 0, 0));
    // Unmasked, bit 8 of 0x1FF would spill into green.
    static_assert(RgbToBgr(0x1FF, 0, 0) == 0xFF); // out-of-range components are masked
}
