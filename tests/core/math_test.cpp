#include "core/math.h"
#include <gtest/gtest.h>
TEST(MathTest, Placeholder) { EXPECT_EQ(d2::Math::Atan(1, 1), 4500); }
