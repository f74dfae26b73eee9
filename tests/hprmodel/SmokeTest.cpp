/*
 * Loads one real harvested-production file through the 2.1 binding and walks from the root to its
 * single machine, that machine's operators and its stems, checking known values and counts on the
 * way.
 */
#include "hprmodel/v21/HarvestedProduction_V2p1_Int64.h"
#include <gtest/gtest.h>
using namespace stemlyx::hpr::v21;
TEST(Smoke, LoadsRealFile)
{
    auto root = LoadHarvestedProduction(STEMLYX_TEST_DATA "/HPR_V0300_SampleB_020125_20210211.hpr");
    EXPECT_EQ(root.Get_Version(), "3.0");
    ASSERT_EQ(root.Get_Machine().Count(), 1);
    auto m = root.Get_Machine().Get_Item(0);
    EXPECT_EQ(m.Get_MachineKey(), "b080cbc45a76dd9ea774e4bc00046cce");
    EXPECT_EQ(m.Get_OperatorDefinition().Count(), 3);
    EXPECT_EQ(m.Get_OperatorDefinition()[1].Get_OperatorKey(), 5u);
    EXPECT_EQ(m.Get_OperatorDefinition()[1].Get_ContactInformation().Get_FirstName(), "Halvor Reco");
    EXPECT_EQ(m.Get_Stem().Count(), 31);
}
