/*
 * Checks what is worked out from a controller's configuration: where each kind of reference starts
 * in the internal numbering, how large the extended memory is, how an element descriptor is laid
 * out and which text belongs to an error code. The tests share no state and each runs a list of
 * cases or reads one sample, with results at and just beyond the limits.
 */
#include <gtest/gtest.h>

#include "vkt8/controller_description.h"
#include "vkt8/online_link.h"

namespace {

using vkt8::ReferenceNumbering;

TEST(ReferenceNumbering, BasesAndDisplay) {
    struct Case {
        int q0, q1, q3, q4, r3, r4;
    };
    const Case cases[] = {
        {256, 256, 16, 1024, 32, 48},
        {8, 0, 1, 1, 0, 16},     // a half rounds to the even 0, a multiple of 16
        {24, 0, 16, 16, 16, 32}, // 1.5 rounds to 2, raised to 16
        {40, 0, 20, 16, 16, 48}, // 2.5 rounds to 2; 16 + 20 raised to 48
        {512, 512, 32, 1024, 64, 96},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.q0);
        // The register base is (q0 + q1) / 16, rounded and raised to a multiple of 16; the holding
        // base adds q3 and is raised again. For 512, 512 and 32 that is 64, then 96.
        ReferenceNumbering r = ReferenceNumbering::From(c.q0, c.q1, c.q3, c.q4);
        EXPECT_EQ(r.registerBase, c.r3);
        EXPECT_EQ(r.holdingRegisterBase, c.r4);
    }
    ReferenceNumbering r = ReferenceNumbering::From(256, 256, 16, 1024);
    // Discretes count from 0 with the inputs after the coils, so input 1 is 256; registers count
    // from their own bases, so 30016 is 32 + 15 = 47.
    EXPECT_EQ(r.Internal(0, 5), 4);
    EXPECT_EQ(r.Internal(1, 1), 256);
    EXPECT_EQ(r.Internal(3, 16), 47);
    EXPECT_EQ(r.Internal(4, 1), 48);
    EXPECT_EQ(r.Internal(0, 257), std::nullopt);
    EXPECT_EQ(r.Internal(0, 0), std::nullopt);
    EXPECT_EQ(r.Internal(2, 1), std::nullopt);
    EXPECT_EQ(r.DisplayDiscrete(4), "00005");
    EXPECT_EQ(r.DisplayDiscrete(256), "10001");
    EXPECT_EQ(r.DisplayDiscrete(512), "?????");
    EXPECT_EQ(r.DisplayRegister(32), "30001");
    EXPECT_EQ(r.DisplayRegister(31), "?????");
    EXPECT_EQ(r.DisplayRegister(48 + 1023), "41024");
    EXPECT_EQ(r.DisplayRegister(48 + 1024), "?????");
}

TEST(ExtendedMemory, SizesAndFileLimits) {
    struct Case {
        uint16_t w171, w172;
        long size;
        int files;
        long lastOfLast;
    };
    // The size is (low byte of the first word - 1) * 10000 plus the second word: 3 * 10000 + 2767
    // = 32767. The last file then ends at record 2766, as records count from 0.
    const Case cases[] = {
        {4, 2767, 32767, 4, 2766}, {2, 6383, 16383, 2, 6382},
        {4, 2000, 0, 0, -1}, // 32000: not a whole number of 16k blocks
        {0, 0, 0, 0, -1},          {0xFF04, 2767, 32767, 4, 2766}, // only the low byte counts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        vkt8::ExtendedMemory m = vkt8::ExtendedMemory::From(c.w171, c.w172);
        EXPECT_EQ(m.size, c.size);
        EXPECT_EQ(m.files, c.files);
        EXPECT_EQ(m.LastRecord(c.files), c.lastOfLast);
        // A file before the last one is full and ends at record 9999.
        if (c.files > 1) {
            EXPECT_EQ(m.LastRecord(1), 9999);
        }
        EXPECT_EQ(m.LastRecord(c.files + 1), -1);
    }
}

TEST(ElementDescriptor, LayoutSlotAndBadNodeCount) {
    const uint8_t bytes[16] = {2, 0x8C, 0x00, 0x04, 0x81, 0x3D, 0, 0x01, 0x00, 'M', 'O', 'V', 'E'};
    auto d = vkt8::ElementDescriptor::FromBytes(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Mask(1), 0x04);
    EXPECT_EQ(d->Flag(1), 0x81);
    EXPECT_EQ(d->Type(), 0x3D);
    EXPECT_EQ(d->LargestLength(), 256);
    EXPECT_EQ(d->Name(), "MOVE");
    EXPECT_EQ(vkt8::DescriptorSlot(0x3D), 1 + 8 * 1);
    EXPECT_EQ(vkt8::DescriptorSlot(0xFF), 7 + 24);
    for (uint8_t n : {0, 4, 255}) {
        // The remaining bytes are zero; 0 and 4 lie on either side of the accepted counts.
        uint8_t bad[16] = {n};
        EXPECT_FALSE(vkt8::ElementDescriptor::FromBytes(bad));
    }
}

TEST(ControllerError, MessagePerCode) {
    const std::pair<std::optional<int>, std::string> cases[] = {
        {5, "BAD TYPE OR NUMBER"},   {7, "BAD TYPE OR NUMBER"},
        {6, "COIL USED "},           {10, "NOT LOGGED IN"},
        {12, "ERROR CODE  12"},      {1, "ERROR CODE  1"},
        {15, "ERROR CODE  15"},      {0, "COMMUNICATION ERROR"},
        {16, "COMMUNICATION ERROR"}, {std::nullopt, "COMMUNICATION ERROR"},
    };
    // An absent code is shown as -1 in the failure message only.
    for (const auto &[code, text] : cases)
        EXPECT_EQ(vkt8::ControllerErrorText(code), text) << code.value_or(-1);
}

} // namespace
