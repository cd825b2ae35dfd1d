/*
 * Pins the layout of two file formats by encoding small tables and checking exact sizes, words and
 * bytes. The state file tests encode a StateFile built from its quantities, read the bytes back as
 * words, low byte first, and decode them again. The extended file tests do the same for records of
 * registers, which are stored high byte first.
 */
#include "state/extended_file.h"
#include "state/state_file.h"

#include <gtest/gtest.h>

namespace state {
namespace {

TEST(WordRecords, ByteOrderIsExplicit) {
    const Words w{0x1234, 0xFFFE};
    EXPECT_EQ(EncodeWords(w, ByteOrder::LowFirst), (Bytes{0x34, 0x12, 0xFE, 0xFF}));
    EXPECT_EQ(EncodeWords(w, ByteOrder::HighFirst), (Bytes{0x12, 0x34, 0xFF, 0xFE}));
    // The odd byte 0x99 has no partner and is dropped.
    EXPECT_EQ(DecodeWords(Bytes{0x34, 0x12, 0x99}, ByteOrder::LowFirst), (Words{0x1234}));
}

TEST(StateFileCodec, TableSizesFollowTheQuantities) {
    // 20 coils: one word per coil table (remainder dropped); 20 holding
    // registers: two words per bit table (taken upward).
    const ReferenceQuantities q{20, 32, 1, 20};
    EXPECT_EQ(q.DiscreteWords0(), 1);
    EXPECT_EQ(q.DiscreteWords1(), 2);
    EXPECT_EQ(q.HoldingBitWords(), 2);
    // An exact multiple of 16 must not be rounded up to a second word.
    EXPECT_EQ(ReferenceQuantities({0, 0, 0, 16}).HoldingBitWords(), 1);

    StateFile f = StateFile::Empty(q);
    f.coils[0] = 0x8001;
    f.inputs = {0x0102, 0x0304};
    f.inputRegisters[0] = 0xFFFF;
    f.holdingRegisters[19] = 0x1234;
    f.coilDisables[0] = 0x4000;
    f.inputDisables = {5, 6};
    f.holdingBitsA = {7, 8};
    f.holdingBitsB = {9, 10};
    const Bytes b = EncodeStateFile(f);
    // The sum follows the order in the file: four quantities, then the tables, 35 words or 70
    // bytes in all.
    ASSERT_EQ(b.size(), 2u * (4 + 1 + 2 + 1 + 20 + 1 + 2 + 2 + 2));
    const Words w = DecodeWords(b, ByteOrder::LowFirst);
    EXPECT_EQ(Words(w.begin(), w.begin() + 8),
              (Words{20, 32, 1, 20, 0x8001, 0x0102, 0x0304, 0xFFFF}));
    EXPECT_EQ(b[0], 20); // low byte first
    // The holding registers start at word 8, after 4 quantities and 1 + 2 + 1 words of tables.
    EXPECT_EQ(w[8 + 19], 0x1234);
    EXPECT_EQ(Words(w.begin() + 28, w.end()), (Words{0x4000, 5, 6, 7, 8, 9, 10}));

    const auto back = DecodeStateFile(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(EncodeStateFile(*back), b);
}

TEST(StateFileCodec, ShortFilesAreRefusedAndTrailingWordsIgnored) {
    const StateFile f = StateFile::Empty({32, 16, 2, 5});
    Bytes b = EncodeStateFile(f);
    Bytes longer = b;
    longer.insert(longer.end(), 10, 0);
    EXPECT_TRUE(DecodeStateFile(longer));
    // Losing a single byte leaves the last word incomplete, which is enough for a refusal.
    b.pop_back();
    EXPECT_FALSE(DecodeStateFile(b));
    // Three words cannot hold the four quantities.
    EXPECT_FALSE(DecodeStateFile(Bytes{1, 0, 2, 0, 3, 0}));
    EXPECT_TRUE(DecodeStateFile(Bytes(8, 0))); // all quantities 0
}

TEST(StateFileCodec, FirstDiscreteIsTheMostSignificantBit) {
    // Discretes count from 1: number 1 is bit 15 of the first word, 16 its bit 0, and 17 is bit 15
    // of the second.
    Words t(2, 0);
    SetDiscrete(t, 1, true);
    SetDiscrete(t, 16, true);
    SetDiscrete(t, 17, true);
    EXPECT_EQ(t, (Words{0x8001, 0x8000}));
    EXPECT_TRUE(GetDiscrete(t, 16));
    EXPECT_FALSE(GetDiscrete(t, 2));
    SetDiscrete(t, 1, false);
    EXPECT_EQ(t[0], 0x0001);
    SetDiscrete(t, 33, true); // beyond the table: ignored
    EXPECT_FALSE(GetDiscrete(t, 33));
}

TEST(ExtendedFileCodec, LastRecordIsFilledWithSpaces) {
    Words regs(13);
    for (int i = 0; i < 13; ++i)
        regs[i] = static_cast<uint16_t>(0x0100 + i);
    const Bytes b = EncodeExtendedFile(regs);
    // Ten registers make a record of 20 bytes, so 13 registers take two records; their 26 bytes
    // leave 14 to fill.
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(b[0], 0x01); // high byte first
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[20], 0x01);
    EXPECT_EQ(b[21], 0x0A);
    for (int i = 26; i < 40; ++i)
        EXPECT_EQ(b[i], ' ') << i;
    // Records count from 1, so record 2 starts at regs[10].
    EXPECT_EQ(ExtendedRecordRegisters(b, 2, 3), (Words{0x010A, 0x010B, 0x010C}));
    EXPECT_EQ(ExtendedRecordRegisters(b, 1, 10)[9], 0x0109);
    EXPECT_TRUE(EncodeExtendedFile(Words{}).empty());
}

} // namespace
} // namespace state
