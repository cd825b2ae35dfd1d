// The configuration file on disk: acceptance, replacement, loadable copies.
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "platform/test/harness.h"

namespace config {
namespace {

class ConfigFile : public ::testing::Test {
protected:
    plat::test::Harness h;
    FunctionCatalogue cat;
};

TEST_F(ConfigFile, DefaultWrittenAndReadBack) {
    ControllerConfig c;
    ASSERT_EQ(WriteConfiguration(h.files, "PUMP.cfg", c, cat).error, kAllocated);
    // Written as PUMP.cfg and read as pump.CFG: file names are matched without regard to case,
    // which the rewrite of P.CFG as p.cfg relies on too.
    const std::vector<uint16_t> words = ReadWordFile(h.files, "pump.CFG");
    ASSERT_EQ(words.size(), 240u); // no segments: fixed table and the scheduler
    EXPECT_EQ(words[72], 240);
    EXPECT_EQ(words[53], 256);
    EXPECT_EQ(words[58], 256);
    EXPECT_EQ(words[62], 16);
    EXPECT_EQ(words[64], 2048);
    // 0x8000 plus a word address: input registers start at word 32 = 256 / 16 + 256 / 16, holding
    // registers 16 words on at 48.
    EXPECT_EQ(words[63], 0x8020);
    EXPECT_EQ(words[65], 0x8030);
    const auto bytes = h.files.ReadAll("PUMP.CFG");
    EXPECT_EQ(bytes[2 * 63], 0x80); // high byte first
    EXPECT_EQ(bytes[2 * 63 + 1], 0x20);

    ControllerConfig back;
    // Values other than the defaults, so that a read which left them alone would show.
    back.model = kK16R10;
    back.size0 = 16;
    const ConfigRead read = ReadConfiguration(h.files, "PUMP.cfg", back, cat);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(back.model, kK12M);
    EXPECT_EQ(back.memory, 1);
    EXPECT_EQ(back.size0, 256);
    EXPECT_EQ(back.size4, 2048);
    EXPECT_EQ(back.oldFileName, "PUMP.cfg");
}

TEST_F(ConfigFile, AcceptsOnlyTheFixedTableOrMore) {
    ControllerConfig c;
    WriteConfiguration(h.files, "A.CFG", c, cat);
    auto bytes = h.files.ReadAll("A.CFG");
    // 352 bytes are the 176 words of the fixed table, 350 bytes are one word short. A refused file
    // must leave `back` as it was, hence a starting model that the file does not hold.
    for (const auto &[length, found] : {std::pair{352, true}, {350, false}, {0, false}}) {
        h.files.WriteAll("B.CFG", std::span(bytes).first(length));
        ControllerConfig back;
        back.model = kK16AQ235;
        EXPECT_EQ(ReadConfiguration(h.files, "B.CFG", back, cat).found, found) << length;
        EXPECT_EQ(back.model, found ? kK12M : kK16AQ235) << length;
    }
    ControllerConfig back;
    EXPECT_FALSE(ReadConfiguration(h.files, "MISSING.CFG", back, cat).found);
    EXPECT_FALSE(h.files.Exists("MISSING.CFG"));
}

TEST_F(ConfigFile, FailedAllocationLeavesTheOldFile) {
    ControllerConfig c;
    WriteConfiguration(h.files, "A.CFG", c, cat);
    const auto before = h.files.ReadAll("A.CFG");
    c.size0 = 2048; // with 256 inputs: discretes too large
    EXPECT_EQ(WriteConfiguration(h.files, "A.CFG", c, cat).error, kDiscretesTooLarge);
    EXPECT_EQ(h.files.ReadAll("A.CFG"), before);
}

// Library of two blocks: 'SQRT' (op code 0x5E, slot 2) and 'FIFO' (0x3F, slot 9).
std::vector<uint16_t> Library() {
    // Packs two bytes with the high one first. Seven words of header and name come before a body
    // of one word in the first block and two in the second, giving lengths 8 and 9.
    auto pair = [](int high, int low) { return static_cast<uint16_t>(high << 8 | low); };
    return {8,
            pair(1, 0x10),
            pair(0x40, 0x5E),
            0,
            pair(0x20, 'S'),
            pair('Q', 'R'),
            pair('T', 0),
            0x1111,
            9,
            pair(1, 0x10),
            pair(0x40, 0x3F),
            0,
            pair(0x20, 'F'),
            pair('I', 'F'),
            pair('O', 0),
            0x2222,
            0x3333};
}

TEST_F(ConfigFile, LoadablesFromTheLibraryAndFromTheFileRead) {
    h.files.WriteAll("DXK16", BytesFromWords(Library()));
    ControllerConfig c;
    SelectModel(c, kK16AQ235);
    SetSegments(c, 1);
    // A library shorter than one block counts as none.
    const std::vector<uint16_t> shortLibrary(9, 0x1111);
    CatalogueLibrary(shortLibrary, cat, c.model);
    EXPECT_EQ(cat.libraryModel, 0);
    CatalogueLibrary(ReadWordFile(h.files, "DXK16"), cat, c.model);
    EXPECT_EQ(cat.libraryModel, c.model);
    // Place 5 is the library's first block; the op code follows the name as a fifth character.
    EXPECT_EQ(cat.places[5].name, std::string("SQRT") + '\x5E');
    c.dxSlots[2] = 5;
    c.dxSlots[9] = 6;
    ASSERT_EQ(WriteConfiguration(h.files, "P.CFG", c, cat).error, kAllocated);
    auto words = ReadWordFile(h.files, "P.CFG");
    // 18 standard functions plus the two loadables. The first block starts behind the fixed table
    // at 176, the second 8 words on at 184.
    EXPECT_EQ(words[98], 20);
    EXPECT_EQ(words[176 + 7], 0x1111);
    EXPECT_EQ(words[176 + 8 + 8], 0x3333);

    // Read back: both now come from the configuration file itself.
    ControllerConfig back;
    FunctionCatalogue fresh;
    ASSERT_TRUE(ReadConfiguration(h.files, "P.CFG", back, fresh).found);
    EXPECT_EQ(back.dxSlots[2], 41);
    EXPECT_EQ(back.dxSlots[9], 42);
    // With the library gone, the blocks can come just from P.CFG, the very file being replaced, so
    // they have to be read before its old words are lost.
    h.files.DeleteIfExists("DXK16");
    ASSERT_EQ(WriteConfiguration(h.files, "p.cfg", back, fresh).error, kAllocated);
    EXPECT_EQ(ReadWordFile(h.files, "P.CFG"), words);

    // Into another file they cannot be copied, and are not counted.
    const ConfigWrite other = WriteConfiguration(h.files, "Q.CFG", back, fresh);
    EXPECT_EQ(other.oldCopiesRefused, 2);
    const auto q = ReadWordFile(h.files, "Q.CFG");
    // Without loadables the count is back at 18, and the traffic cop follows the fixed table at
    // 176 with no end mark between them.
    EXPECT_EQ(q[98], 18);
    EXPECT_EQ(q[89], 176);
}

TEST_F(ConfigFile, RModelsCountTheirListFile) {
    h.files.WriteLines("DXR10", {" 3 "});
    ControllerConfig c;
    SelectModel(c, kK16R10);
    ASSERT_EQ(WriteConfiguration(h.files, "R.CFG", c, cat).error, kAllocated);
    // 18 standard functions plus the 3 promised by the list's first line; the count needs no
    // definition lines.
    EXPECT_EQ(ReadWordFile(h.files, "R.CFG")[98], 21);
    h.files.WriteLines("DXR10", {"x3"});
    EXPECT_FALSE(ReadListedFunctionCount(h.files, kK16R10));
}

} // namespace
} // namespace config
