// The text routines the programs and codecs share.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(Text, FitTrimAndNumbers) {
    EXPECT_EQ(Fit("ABCDEF", 3), "ABC");
    EXPECT_EQ(Fit("AB", 4), "AB  ");
    EXPECT_EQ(Fit("AB", -1), "");
    EXPECT_EQ(Trim("  A B  "), "A B");
    EXPECT_EQ(Trim("    "), "");
    EXPECT_EQ(TrimRight("  A  "), "  A");
    EXPECT_EQ(TrimRight("   "), "");
    EXPECT_TRUE(IsBlank("   "));
    EXPECT_TRUE(IsBlank(""));
    EXPECT_FALSE(IsBlank("  x"));
    EXPECT_EQ(Repeat("ab", 3), "ababab");
    EXPECT_EQ(Repeat("-", 0), "");
    EXPECT_EQ(RightAligned(42, 5), "   42");
    EXPECT_EQ(RightAligned(123456, 3), "123456"); // a longer number stays whole
    EXPECT_EQ(ZeroPadded(42, 5), "00042");
    EXPECT_EQ(ZeroPadded(12345, 4), "12345");
}

} // namespace
} // namespace plat
