/*
 * Checks the link's check value against known results and against a separate bit-by-bit
 * computation.
 */
#include "link/crc.h"
#include "tests/support/check_value.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using testsupport::BitwiseCrc;

TEST(Crc16, CheckStringAndWorkedFrames) {
    std::string_view digits = "123456789";
    std::vector<uint8_t> d(digits.begin(), digits.end());
    EXPECT_EQ(plclink::Crc16(d), 0x4B37);
    EXPECT_EQ(plclink::Crc16(std::vector<uint8_t>{0x01, 0x7E, 0x01, 0x19}), 0x9AA1);
    EXPECT_EQ(plclink::Crc16(std::vector<uint8_t>{0x01, 0x0E}), 0xE481);
}

// The first byte meets a fixed start value, so its 256 values reach 256 different table entries.
TEST(Crc16, TableAgreesWithBitwiseDerivation) {
    for (int i = 0; i < 256; ++i) {
        std::vector<uint8_t> one{static_cast<uint8_t>(i), 0x5A, 0xFF};
        EXPECT_EQ(plclink::Crc16(one), BitwiseCrc(one)) << i;
    }
}

} // namespace
