/*
 * Pins down the site index arithmetic: the height in a text such as T24 is carried from one
 * species row to another and adjusted for the age, while SISpeciesCode reads the leading letter
 * alone. Expected figures carry tolerances, but input that can't be used must give exactly 0.
 */
#include "analyses/SiteIndex.h"
#include "core/TypeDefs.h"

#include <gtest/gtest.h>

using namespace stemlyx;

TEST(SiteIndex, HeightAtReferenceAgeIsTheDominantHeight)
{
    EXPECT_NEAR(SIHeightAtAge(QStringLiteral("T24"), SiPine, SiPine, 100), 24.0, 1e-9);
    // Spruce: reference age 97 less the offset 3 is reached at 100.
    EXPECT_NEAR(SIHeightAtAge(QStringLiteral("G28"), SiSpruce, SiSpruce, 100), 28.0, 1e-9);
    // Third row: height offset 1.3, reference 95 reached at 100.
    EXPECT_NEAR(SIHeightAtAge(QStringLiteral("T20"), SiPine, SiThird, 100), 20.0, 1e-9);
}

TEST(SiteIndex, YoungerStandReachesAHigherIndex)
{
    const double h50 = SIHeightAtAge(QStringLiteral("T24"), SiPine, SiPine, 50);
    // For the same text the result falls with age: 31.85 at 50, less at 80, 24 at 100 and below
    // that at 150.
    EXPECT_NEAR(h50, 31.85, 0.005);
    EXPECT_GT(SIHeightAtAge(QStringLiteral("T24"), SiPine, SiPine, 80), 24.0);
    EXPECT_LT(SIHeightAtAge(QStringLiteral("T24"), SiPine, SiPine, 80), h50);
    EXPECT_LT(SIHeightAtAge(QStringLiteral("T24"), SiPine, SiPine, 150), 24.0);
}

TEST(SiteIndex, ConvertBetweenPineAndSpruce)
{
    const double spruce = ConvertSI(24.0, SiPine, SiSpruce);
    EXPECT_NEAR(spruce, 23.80, 0.005);
    // The two directions are not inverses: 24 becomes 23.80 and comes back as 24.77, so the
    // starting height can't be regained by converting back.
    EXPECT_NEAR(ConvertSI(spruce, SiSpruce, SiPine), 24.77, 0.005);
    EXPECT_DOUBLE_EQ(ConvertSI(24.0, SiPine, SiPine), 24.0);
    // Where no conversion applies, an unknown code or the third row, the height comes back
    // unchanged and not as 0.
    EXPECT_DOUBLE_EQ(ConvertSI(24.0, -1, SiSpruce), 24.0);
    EXPECT_DOUBLE_EQ(ConvertSI(24.0, SiPine, SiThird), 24.0);
    // The index of a converted text is the converted height at the reference age.
    EXPECT_NEAR(SIHeightAtAge(QStringLiteral("T24"), SiPine, SiSpruce, 100), spruce, 1e-9);
}

TEST(SiteIndex, InputsOutsideTheDomainGiveZero)
{
    EXPECT_EQ(SIHeightAtAge(QString(), SiPine, SiPine, 100), 0.0);
    EXPECT_EQ(SIHeightAtAge(QStringLiteral("Txx"), SiPine, SiPine, 100), 0.0);
    EXPECT_EQ(SIHeightAtAge(QStringLiteral("T24"), SiPine, 3, 100), 0.0);
    EXPECT_EQ(SISpeciesCode(QStringLiteral("T24")), SiPine);
    EXPECT_EQ(SISpeciesCode(QStringLiteral("G30")), SiSpruce);
    EXPECT_EQ(SISpeciesCode(QStringLiteral("B20")), -1);

    TMachine m;
    m.stem.resize(1);
    m.stem[0].forestFuel.ovrehojd = QStringLiteral("T24");
    EXPECT_NEAR(SIHeightAtAge(m, 0, SiPine, SiPine, 50), 31.85, 0.005);
    // The machine holds one stem, so index 1 is past the end and must give 0.
    EXPECT_EQ(SIHeightAtAge(m, 1, SiPine, SiPine, 50), 0.0);
}
