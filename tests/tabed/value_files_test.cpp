#include "tabed/value_files.h"

#include <gtest/gtest.h>

#include "platform/test/harness.h"
#include "state/extended_file.h"
#include "tabed/state_table.h"

namespace tabed {
namespace {

using state::Bytes;

class ValueFilesTest : public ::testing::Test {
protected:
    plat::test::Harness h;
    ValueSpace space;

    // A state file of 32 coils, 32 inputs, 2 input and 3 holding registers,
    // every word numbered so that a write shows where it landed.
    void WriteState(state::ReferenceQuantities q = {32, 32, 2, 3}) {
        state::StateFile f = state::StateFile::Empty(q);
        h.files.WriteAll("T.STA", state::EncodeStateFile(f));
        space.sizes = q;
    }
    Bytes State() { return h.files.ReadAll("T.STA"); }
    ValueFiles Files() { return ValueFiles(h.files, "T.STA", "T.EXT", space); }
    // The records (from 1) whose bytes differ.
    static std::vector<long> Changed(const Bytes &a, const Bytes &b, int recordLength) {
        std::vector<long> out;
        const std::size_t n = std::max(a.size(), b.size());
        for (std::size_t i = 0; i < n; i += recordLength)
            for (int j = 0; j < recordLength; ++j) {
                const uint8_t x = i + j < a.size() ? a[i + j] : 0;
                const uint8_t y = i + j < b.size() ? b[i + j] : 0;
                if (x != y) {
                    out.push_back(static_cast<long>(i / recordLength) + 1);
                    break;
                }
            }
        return out;
    }
};

// Records: 1-4 sizes, 5-6 coils, 7-8 inputs, 9-10 input registers, 11-13
// holding registers, 14-15 coil disables, 16-17 input disables.
TEST_F(ValueFilesTest, EachWriteChangesOnlyTheRecordsOfItsReference) {
    WriteState();
    struct Case {
        int kind, n;
        uint16_t value;
        std::vector<long> records;
        Bytes bytesOfFirst; // low byte first
    };
    const Case cases[] = {
        {0, 17, kStateBit, {6}, {0x00, 0x80}},                  // second word, top bit
        {0, 16, kStateBit, {5}, {0x01, 0x00}},                  // first word, bottom bit
        {0, 1, kStateBit | kDisableBit, {5, 14}, {0x00, 0x80}}, // state and disable
        {1, 32, kDisableBit, {17}, {0x01, 0x00}},
        {3, 2, 0xABCD, {10}, {0xCD, 0xAB}},
        {4, 1, static_cast<uint16_t>(-25536), {11}, {0x40, 0x9C}},
        {4, 3, 7, {13}, {0x07, 0x00}},
    };
    for (const Case &c : cases) {
        WriteState();
        const Bytes before = State();
        Files().Write(c.kind, c.n, c.value);
        const Bytes after = State();
        EXPECT_EQ(Changed(before, after, 2), c.records) << c.kind << " " << c.n;
        const std::size_t at = 2 * (c.records.front() - 1);
        EXPECT_EQ(Bytes(after.begin() + at, after.begin() + at + 2), c.bytesOfFirst)
            << c.kind << " " << c.n;
        EXPECT_EQ(Files().Read(c.kind, c.n), c.value) << c.kind << " " << c.n;
    }
}

// Sizes that are not whole words of discretes, or that the file is too short
// for: nothing lands in another table, a read past the end gives 0.
TEST_F(ValueFilesTest, ReferencesOutsideTheirTableAreNeverWritten) {
    WriteState({20, 16, 2, 3}); // coil table of one word: coils 17-20 do not exist
    EXPECT_EQ(space.Last(0), 16);
    const Bytes before = State();
    {
        ValueFiles f = Files();
        f.Write(0, 17, 3);
        f.Write(1, 17, 3);
        f.Write(3, 3, 9);
        f.Write(4, 0, 9);
        f.Write(2, 1, 9);
    }
    EXPECT_EQ(State(), before);

    // A file that ends before its holding registers.
    Bytes cut = before;
    cut.resize(2 * 9);
    h.files.WriteAll("T.STA", cut);
    EXPECT_EQ(Files().Read(4, 2), 0);
    EXPECT_EQ(ValueFiles::ReadSizes(h.files, "T.STA")->q0, 20);
}

TEST_F(ValueFilesTest, AStateFileShorterThanEightBytesCountsAsMissing) {
    EXPECT_FALSE(ValueFiles::ReadSizes(h.files, "T.STA"));
    h.files.WriteAll("T.STA", Bytes(7, 0));
    EXPECT_FALSE(ValueFiles::ReadSizes(h.files, "T.STA"));
    h.files.WriteAll("T.STA", Bytes{16, 0, 0, 0, 1, 0, 2, 0});
    EXPECT_EQ(ValueFiles::ReadSizes(h.files, "T.STA")->q4, 2);
}

TEST(ExtendedAddress, RecordAndWordOfARegister) {
    struct Case {
        int file, n;
        long record;
        int word;
    };
    const Case cases[] = {{1, 0, 1, 0}, {2, 13, 1002, 3}, {10, 8304, 9831, 4}, {1, 9999, 1000, 9}};
    for (const Case &c : cases) {
        const auto at = state::ExtendedRegisterAddress(c.file, c.n);
        EXPECT_EQ(at.record, c.record) << c.file << " " << c.n;
        EXPECT_EQ(at.word, c.word) << c.file << " " << c.n;
    }
    ValueSpace s;
    s.extensionFile = 9;
    EXPECT_TRUE(s.Holds(6, 9999));
    s.extensionFile = 10;
    EXPECT_TRUE(s.Holds(6, 8304));
    EXPECT_FALSE(s.Holds(6, 8305));
    EXPECT_TRUE(s.Holds(6, 0));
}

TEST_F(ValueFilesTest, ExtendedRegistersReadZeroPastTheEndAndAWriteFillsTheGapWithZeros) {
    WriteState();
    EXPECT_EQ(Files().Read(6, 5), 0); // no file at all
    h.files.WriteAll("T.EXT", state::EncodeExtendedFile(state::Words{0x1111, 0x2222}));
    EXPECT_EQ(Files().Read(6, 1), 0x2222);
    EXPECT_EQ(Files().Read(6, 25), 0);

    space.extensionFile = 2;
    Files().Write(6, 13, 0xBEEF);
    const Bytes ext = h.files.ReadAll("T.EXT");
    ASSERT_EQ(ext.size(), 1002u * 20);
    const std::size_t at = 1001 * 20 + 6; // record 1002, bytes 7-8
    EXPECT_EQ(ext[at], 0xBE);
    EXPECT_EQ(ext[at + 1], 0xEF);
    // The first record is as it was (its unused registers the spaces of a
    // whole-file write); every record between holds zeros.
    EXPECT_EQ(ext[0], 0x11);
    EXPECT_EQ(ext[19], ' ');
    for (std::size_t i = 20; i < ext.size(); ++i) {
        if (i == at || i == at + 1) continue;
        ASSERT_EQ(ext[i], 0) << i;
    }
}

} // namespace
} // namespace tabed
