/*
 * Runs each upload of Transfers against a controller held in memory and checks what reaches the
 * project files. A test first fills the controller's words, descriptors, logic nodes or extended
 * registers, then calls one upload, which reads them through plc, passes the result to files and
 * reports progress to view. Afterwards the test decodes the stored file and often looks at the
 * logged requests too. A fault hook on the controller makes chosen requests fail and stays in
 * place until it is replaced or cleared. The failure tests rely on files still holding what was
 * there before.
 */
#include <gtest/gtest.h>

#include "fake_controller.h"

namespace pcxfer::test {
namespace {

// Starts every test with a controller that can answer an environment upload; tests add the tables
// they need.
struct UploadFixture : ::testing::Test {
    FakeController plc;
    RecordingView view;
    MemoryFiles files;
    // Declared last because members are built in order and this one is given the three above.
    Transfers xfer{plc, view, files};

    UploadFixture() {
        plc.words[101] = 0x0100; // bit 8: line 1 is 0
        plc.SetQuantities(256, 256, 16, 2048);
        plc.words[98] = 0x1102; // two descriptors
        // The first byte n of a descriptor goes with a length of 2n + 5 bytes: 1 with 7 and 2 with
        // 9.
        plc.descriptors = {{{1, 4, 0, 0x3E, 0, 0, 255}, "BLKM"},
                           {{2, 4, 0, 4, 0x41, 0x5F, 0, 1, 0}, "SRCH"}};
    }
    // Makes every matching request go unanswered. Values below 1000 are matched against the
    // sub-function; from 1000 on, the value less 1000 is also matched against the function code,
    // so 1020 means function 20.
    void FailRequest(int sub) {
        plc.fault = [sub](int, const SentRequest &r) -> std::optional<LinkStatus> {
            if (r.Sub() == sub || (sub >= 1000 && r.Function() == sub - 1000))
                return LinkStatus::NoResponse;
            // An empty result lets the controller answer as usual.
            return std::nullopt;
        };
    }
};

TEST_F(UploadFixture, EnvironmentFromTheControllerWords) {
    ASSERT_TRUE(xfer.UploadEnvironment());
    ASSERT_TRUE(files.environment);
    const EnvironmentData &env = *files.environment;
    EXPECT_EQ(env.modelClass, 0);
    EXPECT_EQ(env.quantities.q0, 256);
    EXPECT_EQ(env.quantities.q4, 2048);
    ASSERT_EQ(env.functions.size(), 2u);
    EXPECT_EQ(env.functions[0].numbers, (std::vector<int>{1, 4, 0, 0x3E, 0, 0, 255}));
    EXPECT_EQ(env.functions[1].name, "SRCH");
    EXPECT_EQ(view.begins, (std::vector<std::string>{"UPLOAD  /ENVIRONMENT  "}));
    EXPECT_EQ(plc.opens, 1);
    EXPECT_EQ(plc.closes, 1);
    // Words 101, 53, 58, 62, 64, 98 one at a time, then the descriptors.
    std::vector<uint32_t> reads;
    for (auto *r : plc.WithSub(3))
        reads.push_back(r->Address());
    EXPECT_EQ(reads, (std::vector<uint32_t>{101, 53, 58, 62, 64, 98}));
    EXPECT_EQ(plc.WithSub(42).size(), 2u);
    // With bit 8 clear the class becomes 1. This second upload comes after the checks on opens,
    // closes and requests because it would add to them.
    plc.words[101] = 0;
    ASSERT_TRUE(xfer.UploadEnvironment());
    EXPECT_EQ(files.environment->modelClass, 1);
}

TEST_F(UploadFixture, DescriptorsTooLongForADefinitionAreSkipped) {
    // First byte 6 gives 2 * 6 + 5 = 17 bytes, more than a definition takes. The descriptor is
    // left out, yet the upload succeeds and the next one is kept.
    plc.descriptors[0].bytes = std::vector<uint8_t>(2 * 6 + 5, 0);
    plc.descriptors[0].bytes[0] = 6;
    ASSERT_TRUE(xfer.UploadEnvironment());
    ASSERT_EQ(files.environment->functions.size(), 1u);
    EXPECT_EQ(files.environment->functions[0].name, "SRCH");
}

TEST_F(UploadFixture, LadderStopsAtEndOfLogicAndFoldsColumns) {
    plc.words[74] = 100; // more logic than is used
    plc.words[75] = 0x200;
    // The node {5, 0x0001} ends a segment only, since its low byte is not zero. {5, 0x0100} at
    // index 9 ends the logic, so indexes 0 to 8 are kept and the rest is dropped.
    const std::vector<plclink::LinkNode> program = {
        {4, 0},      {2, 0x0345}, {8, 0x0100}, {0, 0x0001}, {12, 0x0003},
        {5, 0x0001}, {4, 7},      {0, 1},      {13, 0},     {5, 0x0100} /* end of logic */,
        {4, 0}};
    std::copy(program.begin(), program.end(), plc.logic.begin() + 0x200);
    ASSERT_TRUE(xfer.UploadLadder());
    ASSERT_TRUE(files.ladder);
    const std::vector<FileNode> &got = *files.ladder;
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[1].code, 0);
    // Code 2 moves into the mask above its low 11 bits: 2 * 0x800 + 0x0345 = 0x1345.
    EXPECT_EQ(got[1].value, 0x1345);
    EXPECT_EQ(got[5].code, 5);
    EXPECT_EQ(got[5].value, 1);
    EXPECT_EQ(got[8].code, 13);
    // Reads of 8 nodes from word 75's address onward; the second block held the end.
    const auto reads = plc.WithSub(6);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0]->Address(), 0x200u);
    EXPECT_EQ(reads[1]->Address(), 0x208u);
    EXPECT_EQ(reads[1]->Count(), 8);
    EXPECT_EQ(view.begins.back(), "UPLOAD  /LADDER       ");
}

TEST_F(UploadFixture, StateTablesInFileOrderWithTheirSizes) {
    plc.SetQuantities(20, 32, 2, 20);
    const uint16_t addr[] = {0x8000, 0x9000, 0x8100, 0x9100, 0x1000, 0x2000, 0x3000, 0x3100};
    // Each of these words holds the start address of one table, paired by position with addr: word
    // 54 points to 0x8000 and word 65 to 0x2000.
    const int wordAt[] = {54, 56, 59, 61, 63, 65, 66, 67};
    for (int i = 0; i < 8; ++i)
        plc.words[wordAt[i]] = addr[i];
    plc.words[0x8000] = 0xA001; // coils
    plc.words[0x9000] = 0x4000; // coil disables
    plc.words[0x8101] = 0x0002; // inputs, second word
    // Rising values show that the separate reads were joined in the right order.
    for (int i = 0; i < 20; ++i)
        plc.words[0x2000 + i] = static_cast<uint16_t>(i + 1);
    plc.words[0x3001] = 0xF000; // second word of a bit table
    ASSERT_TRUE(xfer.UploadState());
    const auto sta = DecodeStateFile(files.files.at(WordFile::State));
    ASSERT_TRUE(sta);
    EXPECT_EQ(sta->coils, (Words{0xA001}));
    EXPECT_EQ(sta->coilDisables, (Words{0x4000}));
    EXPECT_EQ(sta->inputs, (Words{0, 2}));
    EXPECT_EQ(sta->holdingRegisters.size(), 20u);
    EXPECT_EQ(sta->holdingRegisters[19], 20);
    EXPECT_EQ(sta->holdingBitsA, (Words{0, 0xF000}));
    // 36 words in all, four of them ahead of the tables, which makes 72 bytes.
    EXPECT_EQ(files.files.at(WordFile::State).size(), 2u * (4 + 1 + 2 + 2 + 20 + 1 + 2 + 2 + 2));
    // 20 registers are read as 8, 8 and 4, the count shown before each.
    std::vector<int> counts;
    for (auto *r : plc.WithSub(3))
        if (r->Address() >= 0x2000 && r->Address() < 0x2014) counts.push_back(r->Count());
    EXPECT_EQ(counts, (std::vector<int>{8, 8, 4}));
}

TEST_F(UploadFixture, AsciiBlocksOfExistingMessagesOnly) {
    plc.words[78] = 3;
    plc.words[79] = 0x500;
    plc.words[146] = 0x600;
    plc.words[0x500] = 0;      // message 1 at offset 0
    plc.words[0x501] = 0xFFFF; // message 2 does not exist
    plc.words[0x502] = 12;     // message 3 at offset 12
    // The low byte of a block's first word equals its length in words: 3 here, and 0x0A for the
    // ten words of m3.
    const Words m1{0x8003, 1, 0x4142};
    Words m3{0x800A, 3};
    for (int i = 0; i < 8; ++i)
        m3.push_back(static_cast<uint16_t>(0x3030 + i));
    std::copy(m1.begin(), m1.end(), plc.words.begin() + 0x600);
    std::copy(m3.begin(), m3.end(), plc.words.begin() + 0x600 + 12);
    ASSERT_TRUE(xfer.UploadAscii());
    // The blocks are stored back to back, so the unused words between offsets 3 and 12 do not
    // reach the file.
    Words expected = m1;
    expected.insert(expected.end(), m3.begin(), m3.end());
    EXPECT_EQ(DecodeWords(files.files.at(WordFile::Ascii), ByteOrder::HighFirst), expected);
}

TEST_F(UploadFixture, ExtendedRegistersTenPerRecord) {
    plc.words[171] = 0x0001;
    plc.words[172] = 13; // 13 registers
    plc.extended.resize(13);
    for (int i = 0; i < 13; ++i)
        plc.extended[i] = static_cast<uint16_t>(0x1000 + i);
    ASSERT_TRUE(xfer.UploadExtended());
    const Bytes &ext = files.files.at(WordFile::Extended);
    // A record is ten registers of two bytes, so 13 registers take two records. The second holds
    // three registers, and its last byte is a space as filler.
    ASSERT_EQ(ext.size(), 40u);
    EXPECT_EQ(ExtendedRecordRegisters(ext, 2, 3), (Words{0x100A, 0x100B, 0x100C}));
    EXPECT_EQ(ext[39], ' ');
    EXPECT_EQ(plc.sent.back().bytes[9], 3); // the last read asks for 3 registers

    // The size read still succeeds, so this counts as a completed upload: it returns true and
    // replaces the earlier file with an empty one.
    plc.words[171] = 0; // a negative count: nothing is read
    plc.sent.clear();
    ASSERT_TRUE(xfer.UploadExtended());
    EXPECT_TRUE(files.files.at(WordFile::Extended).empty());
    EXPECT_EQ(plc.sent.size(), 1u);
}

TEST_F(UploadFixture, ConfigurationWordsHighByteFirst) {
    plc.words[72] = 10;
    plc.words[73] = 0x400;
    for (int i = 0; i < 10; ++i)
        plc.words[0x400 + i] = static_cast<uint16_t>(0x8020 + i);
    ASSERT_TRUE(xfer.UploadConfig());
    const Bytes &cfg = files.files.at(WordFile::Config);
    ASSERT_EQ(cfg.size(), 20u);
    EXPECT_EQ(cfg[0], 0x80);
    EXPECT_EQ(cfg[1], 0x20);
}

// A failed upload keeps the old file and says so; no record of a failed read
// is ever written.
TEST_F(UploadFixture, FailuresKeepTheOldFile) {
    struct Case {
        const char *what;
        int failing;
        std::function<bool(Transfers &)> run;
        WordFile file;
    };
    // A size of 30 registers gives the register read something to ask for, so the case failing
    // function 20 gets past the size read first.
    plc.words[171] = 1;
    plc.words[172] = 30;
    plc.words[72] = 20;
    const Case cases[] = {
        {"state", 3, [](Transfers &t) { return t.UploadState(); }, WordFile::State},
        {"ascii", 3, [](Transfers &t) { return t.UploadAscii(); }, WordFile::Ascii},
        {"extended size", 3, [](Transfers &t) { return t.UploadExtended(); }, WordFile::Extended},
        {"extended registers", 1020, [](Transfers &t) { return t.UploadExtended(); },
         WordFile::Extended},
        {"config", 3, [](Transfers &t) { return t.UploadConfig(); }, WordFile::Config},
    };
    for (const auto &c : cases) {
        files.files[c.file] = Bytes{1, 2, 3, 4};
        view.messages.clear();
        FailRequest(c.failing);
        EXPECT_FALSE(c.run(xfer)) << c.what;
        EXPECT_EQ(files.files[c.file], (Bytes{1, 2, 3, 4})) << c.what;
        EXPECT_EQ(view.messages, (std::vector<std::string>{"Upload Failed: Old File Kept    "}))
            << c.what;
        // The link must be closed on the failure path as well.
        EXPECT_FALSE(plc.open) << c.what;
    }
}

TEST_F(UploadFixture, LadderFailureMidwayKeepsTheProgram) {
    plc.words[74] = 40;
    // None of these nodes ends the logic, so only the fault can stop the reading.
    for (int i = 0; i < 40; ++i)
        plc.logic[i] = {7, 0};
    files.ladder = std::vector<FileNode>{{4, 0}};
    int reads = 0;
    plc.fault = [&](int, const SentRequest &r) -> std::optional<LinkStatus> {
        // The counter moves only on logic reads, because the sub-function is tested first. The 40
        // nodes need five reads of 8, and the third fails when 16 nodes have already arrived.
        if (r.Sub() == 6 && ++reads == 3) return LinkStatus::NoResponse;
        return std::nullopt;
    };
    EXPECT_FALSE(xfer.UploadLadder());
    EXPECT_EQ(files.ladder->size(), 1u);
}

TEST_F(UploadFixture, CompleteStopsAtTheFirstFailure) {
    FailRequest(42); // the environment, and so the ladder, fails
    EXPECT_FALSE(xfer.UploadComplete());
    EXPECT_EQ(view.messages.back(), "Upload Aborted...");
    EXPECT_FALSE(files.ladder);
    // No later step runs once one has failed, so none of the word files is written.
    EXPECT_TRUE(files.files.empty());

    plc.fault = nullptr;
    view.messages.clear();
    EXPECT_TRUE(xfer.UploadComplete());
    // Success leaves no message here; only failures are expected to add one.
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(files.ladder);
    EXPECT_EQ(files.files.size(), 3u); // state, ascii, config; never extended
}

} // namespace
} // namespace pcxfer::test
