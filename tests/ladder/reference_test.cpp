/*
 * Checks the conversion between five-digit ladder references and the numbers stored for them. The
 * sizes of the four ranges fix the bases, encoding adds an offset to a base, and decoding takes it
 * off again. Alignment and limit checks then work on the plain numbers.
 */
#include "ladder/reference.h"

#include <gtest/gtest.h>

namespace ladder {
namespace {

TEST(ReferenceRanges, DefaultBases) {
    const ReferenceRanges r;
    EXPECT_EQ(r.InputRegisterBase(), 1024);
    EXPECT_EQ(r.HoldingRegisterBase(), 1280);
    // The offset is the last four digits less one, so 39999 gives 11022, a number that also
    // decodes as a holding register.
    EXPECT_EQ(*EncodeReference(r, "39999"), 1024 + 9998); // no range check here
    EXPECT_EQ(*EncodeReference(r, "30256"), 1279);
    EXPECT_EQ(*EncodeReference(r, "49990"), 11269);
}

TEST(ReferenceRanges, BasesRaisedToMultiplesOf16) {
    const ReferenceRanges r{1920, 1024, 100, 1000};
    EXPECT_EQ(r.InputRegisterBase(), 192);   // (1920 + 1024) / 16 = 184
    EXPECT_EQ(r.HoldingRegisterBase(), 304); // 192 + 100 = 292
    // Sums already on a multiple of 16 stay put: 4096 / 16 = 256, then 256 + 256 = 512.
    const ReferenceRanges exact{2048, 2048, 256, 100};
    EXPECT_EQ(exact.InputRegisterBase(), 256);
    EXPECT_EQ(exact.HoldingRegisterBase(), 512);
}

TEST(EncodeReference, TableWithEqualCoilsAndInputs) {
    const ReferenceRanges r{8192, 8192, 256, 9990};
    const struct {
        const char *text;
        int value;
    } cases[] = {{"00001", 0}, {"08192", 8191}, {"10001", 8192}, {"30001", 1024}, {"40001", 1280}};
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeReference(r, c.text), c.value) << c.text;
        // Discrete and register numbers overlap (1024 is both 01025 and 30001), so the first digit
        // must pick the decoder.
        const bool discrete = c.text[0] < '3';
        EXPECT_EQ(discrete ? DecodeDiscrete(r, c.value) : DecodeRegister(r, c.value), c.text);
    }
    for (const char *bad : {"20001", "50001", "9", "0001", "000011", "0a001"})
        EXPECT_FALSE(EncodeReference(r, bad).has_value()) << bad;
}

TEST(DecodeReference, UnsetAndSmallRanges) {
    const ReferenceRanges r{1920, 1024, 100, 1000};
    EXPECT_EQ(DecodeDiscrete(r, -1), "?????");
    EXPECT_EQ(DecodeRegister(r, 0), "?????");
    EXPECT_EQ(DecodeDiscrete(r, 1919), "01920");
    EXPECT_EQ(DecodeDiscrete(r, 1920), "10001");
    EXPECT_EQ(DecodeRegister(r, 192), "30001");
    EXPECT_EQ(DecodeRegister(r, 291), "30100");
    // 292 - 304 + 1 = -11, padded to four characters after the 4.
    EXPECT_EQ(DecodeRegister(r, 292), "4-011"); // between the ranges: as the numbers compute
    EXPECT_EQ(DecodeRegister(r, 304), "40001");
}

TEST(Limits, DiscGroupsAndConstants) {
    const ReferenceRanges r;
    // 00017 is stored as 16, the first bit of a word; 00018 as 17.
    EXPECT_TRUE(IsWordAligned(*EncodeReference(r, "00017")));
    EXPECT_FALSE(IsWordAligned(*EncodeReference(r, "00018")));
    EXPECT_TRUE(IsWordAligned(*EncodeReference(r, "10001")));
    EXPECT_EQ(ConstantLimit(0), 1000);
    EXPECT_EQ(ConstantLimit(1), 9999);
    EXPECT_EQ(ConstantLimit(2), 1000);
    // Class 0 caps the length at 255, while class 1 lets 300 through.
    EXPECT_EQ(FunctionLengthLimit(0, 300), 255);
    EXPECT_EQ(FunctionLengthLimit(1, 300), 300);
    EXPECT_EQ(FunctionLengthLimit(0, 100), 100);
}

} // namespace
} // namespace ladder
