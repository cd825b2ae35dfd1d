#include "pcxfer/transfer_files.h"

#include <gtest/gtest.h>

namespace pcxfer {
namespace {

TEST(NodeFolding, ColumnCodesCarryTheTopMaskBits) {
    // Code 2 with value bytes 03 45 is the column mask 0x1345.
    EXPECT_EQ(FoldNode({2, 0x0345}).code, 0);
    EXPECT_EQ(FoldNode({2, 0x0345}).value, 0x1345);
    const LinkNode back = UnfoldNode({0, 0x1345});
    EXPECT_EQ(back.type, 2);
    EXPECT_EQ(back.value, 0x0345);

    // Every 13-bit mask survives the round trip.
    for (int mask = 0; mask < 0x2000; ++mask) {
        const LinkNode wire = UnfoldNode({0, static_cast<uint16_t>(mask)});
        ASSERT_LT(wire.type, 4);
        ASSERT_LT(wire.value >> 8, 8);
        ASSERT_EQ(FoldNode(wire).value, mask);
        ASSERT_EQ(FoldNode(wire).code, 0);
    }
}

TEST(NodeFolding, OtherNodesPassUnchanged) {
    for (uint8_t code : {4, 5, 12, 18, 63, 255}) {
        EXPECT_EQ(FoldNode({code, 0xABCD}).value, 0xABCD);
        EXPECT_EQ(FoldNode({code, 0xABCD}).code, code);
        EXPECT_EQ(UnfoldNode({code, 0xABCD}).type, code);
    }
}

TEST(NodeFolding, EndOfLogicIsCodeFiveWithLowByteZero) {
    EXPECT_TRUE(IsEndOfLogic({5, 0x0000}));
    EXPECT_TRUE(IsEndOfLogic({5, 0x0100}));
    EXPECT_FALSE(IsEndOfLogic({5, 0x0001})); // segment end
    EXPECT_FALSE(IsEndOfLogic({4, 0x0000}));
}

} // namespace
} // namespace pcxfer
