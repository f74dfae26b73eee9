#include "common/Numbers.h"
#include <gtest/gtest.h>
TEST(Numbers, Smoke) { EXPECT_EQ(stemlyx::FloatToStrA(0.5), "0.5"); }
