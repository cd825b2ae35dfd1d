#include "pcxfer/transfer_files.h"

#include <gtest/gtest.h>

#include "common/project_settings.h"
#include "pcxfer/project_files.h"
#include "platform/test/harness.h"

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

// An environment uploaded from a controller whose quantity word is above
// 32767 is written with the signed number and read back as the same word.
TEST(ProjectEnvironment, WhatTheUploadWritesTheDownloadReads) {
    plat::test::Harness h;
    common::ProjectSettings settings = common::CompleteSettings("PUMP", "LIB");
    DiskProjectFiles files(h.files, settings);
    const EnvironmentData sent{1, {0xFFFF, 256, 16, 0x8000}, {}};
    files.WriteEnvironment(sent);
    EXPECT_EQ(h.files.ReadLines("PUMP.EVN")[1], "-1 ");
    const auto back = files.ReadEnvironment();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->quantities.q0, 0xFFFF);
    EXPECT_EQ(back->quantities.q4, 0x8000);
}

} // namespace
} // namespace pcxfer
