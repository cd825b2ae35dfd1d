// Project files loaded into the controller, and the memory image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ksim/image.h"
#include "ksim/loaders.h"
#include "tests/ksim/rig.h"
#include "tests/support/scratch_dir.h"

namespace ksimtest {
namespace {

namespace fs = std::filesystem;

class KsimFiles : public ::testing::Test {
protected:
    std::string Write(const std::string &name, const Bytes &bytes) {
        std::string path = (dir_ / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a loader opens the returned path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }
    testsupport::ScratchDir scratch_{"ksim-files"};
    // Must stay below scratch_: members are initialised in the order of declaration, and this one
    // reads scratch_.path.
    fs::path dir_ = scratch_.path;
};

// Ladder records: code, value low byte first, five spaces.
Bytes Ladder(const std::vector<std::pair<uint8_t, uint16_t>> &records) {
    Bytes b;
    for (auto [code, value] : records) {
        // One record is eight bytes: {0, 0x1345} becomes 00 45 13 and five times 20.
        Bytes r{code,
                static_cast<uint8_t>(value & 0xFF),
                static_cast<uint8_t>(value >> 8),
                ' ',
                ' ',
                ' ',
                ' ',
                ' '};
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

Bytes LogicAt(Rig &rig, int n) {
    Bytes reply = rig.Send(ReadLogic(rig.controller.layout().logicStart, n));
    // Cuts off eight leading bytes and the two check bytes, leaving three bytes a node. This needs
    // an accepted read, as a refusal is shorter than the ten bytes removed.
    return Bytes(reply.begin() + 8, reply.end() - 2);
}

// The column record 0x1345 becomes a node of type 2 with value 0x0345: bit 12 moves into the type.
// The file has three segment ends but the controller two segments, so the second {5, 1} is stored
// as the end of logic {5, 0} and the network after it does not appear in the nodes read.
TEST_F(KsimFiles, LadderColumnsUnfoldAndSegmentEndsFitTheController) {
    Rig rig({}, Unpaced(), ksim::ModelChoice{.segments = 2});
    std::string path = Write("PLANT", Ladder({{4, 0},
                                              {0, 0x1345},
                                              {12, 3},
                                              {5, 1},
                                              {4, 0},
                                              {12, 3},
                                              {5, 1},
                                              {4, 0},
                                              {5, 1},
                                              {5, 0},
                                              {5, 0}}));
    ksim::LoadLadder(path, rig.controller);
    EXPECT_EQ(Hex(LogicAt(rig, 8)), "0400000203450C0003050001040000"
                                    "0C0003040000050000");
    int usage = rig.controller.layout().coilUsage;
    // Value 3 is the fourth coil, 0x8000 >> 3 = 0x1000. The file uses it in two networks, and the
    // loader accepts that, unlike the on-line insert of a coil in use.
    EXPECT_EQ(rig.Word(usage), 0x1000) << "coil 00004 is taken";

    // Without an end of logic the missing segment end and the end are added.
    ksim::LoadLadder(Write("OPEN", Ladder({{4, 0}, {7, 0}})), rig.controller);
    EXPECT_EQ(Hex(LogicAt(rig, 4)), "040000070000050001050000");
}

TEST_F(KsimFiles, StateTableGoesToItsTables) {
    Rig rig;
    // 256/256/16/2048: coil 17 on, coil 2 disabled, 40001 = -1.
    std::vector<uint16_t> words{256, 256, 16, 2048};
    std::vector<uint16_t> coils(16, 0), inputs(16, 0), r3(16, 0), r4(2048, 0), coilOff(16, 0);
    // The highest bit comes first: word 1, bit 0x8000 is coil 16 + 1 = 17, and word 0, bit 0x4000
    // is coil 2.
    coils[1] = 0x8000, r4[0] = 0xFFFF, coilOff[0] = 0x4000;
    for (auto *t : {&coils, &inputs, &r3, &r4, &coilOff})
        words.insert(words.end(), t->begin(), t->end());
    Bytes b;
    // This file stores the low byte first; the configuration file further down stores the high
    // byte first.
    for (uint16_t w : words)
        b.push_back(w & 0xFF), b.push_back(w >> 8);
    ksim::LoadStateTable(Write("PLANT.STA", b), rig.controller);
    const ksim::Layout &l = rig.controller.layout();
    EXPECT_EQ(rig.Words(0x8000 + l.coils + 1, 1).at(0), 0x8000);
    EXPECT_EQ(rig.Words(0x8000 + l.coilDisable, 1).at(0), 0x4000);
    EXPECT_EQ(rig.Words(0x8000 + l.reg4, 1).at(0), 0xFFFF);
}

TEST_F(KsimFiles, MessagesAndExtendedRegisters) {
    Rig rig({}, Unpaced(),
            ksim::ModelChoice{.messages = 10, .messageWords = 200, .extendedRow = 2});
    Bytes asc = FromHex("8003"
                        "0001"
                        "4142"
                        "8004"
                        "0003"
                        "4344"
                        "4546");
    ksim::LoadMessages(Write("PLANT.ASC", asc), rig.controller);
    // Each record opens with 0x8000 plus its length in words, then its number. Message 1 takes 3
    // words from offset 0, so message 3 starts at offset 3, and the absent message 2 reads 0xFFFF.
    // The ten table words end at 2714, so the 3 + 4 = 7 message words run from 2715 to 2721.
    EXPECT_EQ(rig.Words(2705, 3), (std::vector<uint16_t>{0, 0xFFFF, 3}));
    EXPECT_EQ(rig.Words(158, 2), (std::vector<uint16_t>{2715 + 7 - 1, 3}));
    // Number 0x000B is message 11, one more than the ten this model has.
    EXPECT_THROW(ksim::LoadMessages(Write("BIG.ASC", FromHex("8003000B4142")), rig.controller),
                 std::runtime_error);

    Bytes ext = FromHex("00010002000300040005000600070008000900100011001220202020202020202020");
    ext.resize(40, 0x20);
    ksim::LoadExtended(Write("PLANT.EXT", ext), rig.controller);
    // Addresses count from 0, so 9 is the tenth word of the file, 0x0010.
    EXPECT_EQ(Hex(rig.Send(ReadExtended(9, 3))),
              Hex(Frame({1, 20, 8, 7, 6, 0, 0x10, 0, 0x11, 0, 0x12})));
    EXPECT_THAT(ksim::DumpListing(rig.controller, "extended"),
                ::testing::StartsWith("EXTENDED 16383 REGISTERS\n10000 1\n10001 2\n"));
}

TEST_F(KsimFiles, ConfigurationFileMustHoldTheFixedTable) {
    std::vector<uint16_t> table = ksim::BuildK12Configuration({});
    Bytes b;
    for (uint16_t w : table)
        b.push_back(w >> 8), b.push_back(w & 0xFF);
    EXPECT_EQ(ksim::ReadConfigurationWords(Write("PLANT.CFG", b)), table);
    EXPECT_THROW(
        ksim::ReadConfigurationWords(Write("SHORT.CFG", Bytes(b.begin(), b.begin() + 350))),
        std::runtime_error);
}

TEST_F(KsimFiles, FunctionDefinitionsFromAnEnvironmentFile) {
    std::string evn = " 0 \r\n 256 \r\n 256 \r\n 16 \r\n 2048 \r\n 2 \r\n"
                      " 2  4  128  16  0  63  0  0  16  \r\nMOVE \r\n"
                      " 1  4  0  30  0  0  8  \r\nTEST \r\n";
    std::vector<ksim::Descriptor> d =
        ksim::ReadFunctionDefinitions(Write("PLANT.EVN", Bytes(evn.begin(), evn.end())));
    ASSERT_EQ(d.size(), 2u);
    // The decimal numbers become one byte each, 128 as 80 and 63 as 3F. The name comes from the
    // line after them.
    EXPECT_EQ(Hex(d[0].definition), "02048010003F000010");
    EXPECT_EQ(d[1].name, "TEST");
    Rig rig;
    rig.controller.SetStandardDescriptors(d);
    Bytes reply = rig.Send(Programming(42, {2}));
    EXPECT_EQ(Hex(Bytes(reply.begin() + 4, reply.begin() + 15)), "0104001E00000854455354");
}

TEST_F(KsimFiles, ImageKeepsMemoryAndARestartIsAPowerCycle) {
    Rig rig;
    rig.Login();
    rig.Send(WriteLogic(2705, {{4, 0}, {0, 0x0101}, {12, 0}, {0, 0x0001}, {13, 1}, {5, 0}}));
    rig.controller.memory().page15[0] = 0xC000; // coils 1 and 2 on
    rig.controller.memory().extended.assign(3, 7);
    std::string path = (dir_ / "KSIM.IMG").string();
    ksim::SaveImage(path, rig.controller);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    ksim::Controller restarted({});
    ASSERT_TRUE(ksim::LoadImage(path, restarted));
    restarted.RestoreAfterPowerCycle();
    EXPECT_EQ(restarted.memory().logic[2709].type, 13);
    // Coil 1 belongs to a node of type 12 and coil 2 to one of type 13, the latched kind, so
    // 0xC000 shrinks to 0x4000. The logic is therefore needed in memory before
    // RestoreAfterPowerCycle runs.
    EXPECT_EQ(restarted.memory().page15[0], 0x4000) << "the latched coil 2 stays, coil 1 drops";
    EXPECT_EQ(restarted.memory().extended, std::vector<uint16_t>(3, 7));
    EXPECT_FALSE(restarted.loggedIn());
    EXPECT_THAT(ksim::DumpListing(restarted, "logic"),
                ::testing::HasSubstr("2705 NETWORK 1 SEGMENT 1"));
    EXPECT_THAT(ksim::DumpListing(restarted, "state"), ::testing::HasSubstr("00002 ON"));
    // A file that does not exist is an ordinary false, while one with the wrong content throws.
    EXPECT_FALSE(ksim::LoadImage((dir_ / "NONE.IMG").string(), restarted));
    EXPECT_THROW(ksim::LoadImage(Write("BAD.IMG", Bytes(100, 1)), restarted), std::runtime_error);
}

} // namespace
} // namespace ksimtest
