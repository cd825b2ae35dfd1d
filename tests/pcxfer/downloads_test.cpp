/*
 * Runs ladder, state, ASCII, extended and configuration downloads against a simulated controller
 * and checks the requests sent, the words left in it and the messages shown. The base fixture
 * joins one Transfers object to a FakeController, a RecordingView and MemoryFiles, and two further
 * fixtures add the addresses that state and ASCII downloads read. A test sets controller words and
 * files, calls a download, then reads the records. Requests and messages pile up over several
 * calls, so tests clear them where a later check needs a fresh record. Faults come from plc.fault,
 * which picks requests by index, sub-code or function.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_controller.h"

namespace pcxfer::test {
namespace {

// Stored in word 75 by the fixture and used by Written as the offset into plc.logic, so both
// places must agree.
constexpr int kLogicStart = 0x300;

struct DownloadFixture : ::testing::Test {
    FakeController plc;
    RecordingView view;
    MemoryFiles files;
    // Declared last because members are built in order of declaration and this one takes the three
    // above. Tests change plc and files later and expect the next download to see it.
    Transfers xfer{plc, view, files};

    DownloadFixture() {
        // These quantities must equal those of the environment file below: a ladder download
        // compares them and ends before the login when they differ.
        plc.SetQuantities(256, 256, 16, 2048);
        plc.words[74] = 1000;
        plc.words[75] = kLogicStart;
        plc.words[76] = 17; // coil-usage table length
        plc.words[77] = 0x7000;
        plc.words[106] = 1; // segments
        files.environment = EnvironmentData{1, {256, 256, 16, 2048}, {}};
        // Two networks: a contact and a coil; a column mask using the top bits
        // (rows 1 and 7, a link below row 6).
        files.ladder = std::vector<FileNode>{{4, 0}, {0, 1}, {8, 256}, {0, 0x1341}, {6, 0}, {12, 4},
                                             {4, 0}, {0, 1}, {9, 300}, {0, 1},      {13, 5}};
    }

    // Returns the logic from kLogicStart up to and including the first {5, 0}. That node must lie
    // within the 64 copied here, because erase starts one place after it.
    std::vector<plclink::LinkNode> Written() const {
        std::vector<plclink::LinkNode> out(plc.logic.begin() + kLogicStart,
                                           plc.logic.begin() + kLogicStart + 64);
        auto end = std::find_if(out.begin(), out.end(),
                                [](auto n) { return n.type == 5 && n.value == 0; });
        out.erase(end + 1, out.end());
        return out;
    }
    // Gives the node count of each logic write (sub-code 7) in order of sending, which shows where
    // the download cuts the stream of nodes.
    std::vector<int> WriteSizes() const {
        std::vector<int> out;
        for (auto *r : plc.WithSub(7))
            out.push_back(r->Count());
        return out;
    }
    // True once a login (25), a Clear Logic (43) or a logic write (7) has been sent. Other
    // sub-codes do not count, so a refused file may still have caused reads.
    bool ChangedController() const {
        const auto subs = plc.Subs();
        return std::any_of(subs.begin(), subs.end(),
                           [](int s) { return s == 25 || s == 43 || s == 7; });
    }
};

// Fixes the order of the steps. Six reads come ahead of the login, so a wrong environment or file
// can end the download with the controller unchanged; the stop and sub-code 54 precede Clear
// Logic, and the logic writes follow it.
TEST_F(DownloadFixture, LadderRequestSequence) {
    ASSERT_TRUE(xfer.DownloadLadder());
    const std::vector<int> subs = plc.Subs();
    // read 57, the four quantities, 74-75 (file check), Login, Stop, 48, 106,
    // 74-75, 54, Clear Logic, the page-15 read, 112-113, the writes, the
    // coil-usage table, the closing reads and 54.
    const std::vector<int> head(subs.begin(), subs.begin() + 17);
    EXPECT_EQ(head, (std::vector<int>{3, 3, 3, 3, 3, 3, 25, 1, 3, 3, 3, 54, 43, 3, 3, 7, 7}));
    EXPECT_EQ(plc.sent[13].bytes, (std::vector<uint8_t>{1, 126, 5, 3, 1, 15, 0x94, 0xEE}));
    EXPECT_EQ(plc.sent.back().Sub(), 54);
    // The last three requests are this page-15 read, a read of word 169 and sub-code 54. The test
    // of a refused write looks for the same read in the same place.
    const auto &closing = plc.sent[plc.sent.size() - 3];
    EXPECT_EQ(closing.bytes, (std::vector<uint8_t>{1, 126, 5, 3, 1, 15, 0xC0, 0x10}));
    EXPECT_EQ(plc.sent[plc.sent.size() - 2].Address(), 169u);
    EXPECT_TRUE(plc.loggedIn);
    EXPECT_TRUE(plc.stopped);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(plc.opens, 1);
    EXPECT_EQ(plc.closes, 1);
}

// Eleven file nodes become twelve written ones, since {5, 0} is added. File node {0, 0x1341}
// arrives as {2, 0x0341}: the 0x1000 bit leaves the value and shows up in the type, as 2 * 0x800 +
// 0x341 = 0x1341.
TEST_F(DownloadFixture, NodesTravelOnePerColumnWithSonAlone) {
    ASSERT_TRUE(xfer.DownloadLadder());
    // SON alone, each column with its nodes, the end of logic alone (G = 1).
    EXPECT_EQ(WriteSizes(), (std::vector<int>{1, 2, 3, 1, 2, 2, 1}));
    const std::vector<plclink::LinkNode> expected = {{4, 0},   {0, 1},  {8, 256}, {2, 0x0341},
                                                     {6, 0},   {12, 4}, {4, 0},   {0, 1},
                                                     {9, 300}, {0, 1},  {13, 5},  {5, 0}};
    EXPECT_EQ(Written(), expected);
    // Before each write the record count minus the next record number (the
    // box shows no negative count), then the coil-usage table's groups.
    EXPECT_EQ(view.remaining, (std::vector<int>{9, 6, 3, 3, 0, -1, -1, 17, 9, 1}));
    // The column 0x1341 as the node bytes 02 03 41.
    const auto &third = *plc.WithSub(7)[2];
    EXPECT_EQ(std::vector<uint8_t>(third.bytes.begin() + 8, third.bytes.begin() + 11),
              (std::vector<uint8_t>{2, 3, 0x41}));
    // The coil-usage table: coil values 4 and 5 are bits 11 and 10 of group 0.
    EXPECT_EQ(plc.words[0x7000], 0x0C00);
    // Offset 16 is the last of the 17 table words. Both coils lie in group 0, so it stays 0.
    EXPECT_EQ(plc.words[0x7000 + 16], 0);
    std::vector<int> sizes;
    // Sub-code 4 serves other word writes as well, such as those to word 110, so the address picks
    // out the table.
    for (auto *r : plc.WithSub(4))
        if (r->Address() >= 0x7000) sizes.push_back(r->Count());
    EXPECT_EQ(sizes, (std::vector<int>{8, 8, 1}));
}

// With G segments in word 106 the written logic holds G - 1 nodes {5, 1} and closes with {5, 0}.
// For G = 2 the file's three {5, 1} come down to one; for G = 3 and a file with none, two are
// added, each in a write of its own.
TEST_F(DownloadFixture, SegmentEndsUpToGMinusOne) {
    plc.words[106] = 2;
    files.ladder =
        std::vector<FileNode>{{4, 0}, {0, 0}, {5, 1}, {4, 0}, {5, 1}, {4, 0}, {5, 1}, {4, 0}};
    ASSERT_TRUE(xfer.DownloadLadder());
    const auto w = Written();
    EXPECT_EQ(std::count(w.begin(), w.end(), plclink::LinkNode{5, 1}), 1);
    EXPECT_EQ(w.back(), (plclink::LinkNode{5, 0}));

    // Without any end in the file the end procedure adds them.
    plc.words[106] = 3;
    plc.sent.clear();
    files.ladder = std::vector<FileNode>{{4, 0}, {0, 0}};
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(Written(), (std::vector<plclink::LinkNode>{{4, 0}, {0, 0}, {5, 1}, {5, 1}, {5, 0}}));
    EXPECT_EQ(WriteSizes(), (std::vector<int>{1, 1, 1, 1, 1}));
}

// The file brings its own {5, 0} as its fourth node, and the logic is expected to close there.
TEST_F(DownloadFixture, EndOfLogicRecordEndsTheFile) {
    files.ladder = std::vector<FileNode>{{4, 0}, {0, 1}, {7, 0}, {5, 0}, {4, 0}, {0, 1}, {7, 0}};
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(Written(), (std::vector<plclink::LinkNode>{{4, 0}, {0, 1}, {7, 0}, {5, 0}}));
}

// A second use of a coil gives one message and sets MultipleCoilFound, but the download still
// succeeds. The three extra nodes raise the written total from 12 to 15, and the table word keeps
// its value because the bit was already set.
TEST_F(DownloadFixture, MultipleCoilsAreReportedButSent) {
    files.ladder->push_back({4, 0});
    files.ladder->push_back({0, 1});
    files.ladder->push_back({12, 4}); // coil 00005 a second time
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Multiple Coil Use...    "}));
    EXPECT_TRUE(xfer.MultipleCoilFound());
    EXPECT_EQ(Written().size(), 15u);
    EXPECT_EQ(plc.words[0x7000], 0x0C00);

    // The battery coil of word 57 counts as used.
    files.ladder = std::vector<FileNode>{{4, 0}, {0, 1}, {12, 9}};
    // Word 57 counts coils from 1 while node values count from 0, so 10 here is the coil of node
    // {12, 9}.
    plc.words[57] = 10;
    view.messages.clear();
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Multiple Coil Use...    "}));
}

TEST_F(DownloadFixture, FunctionCoilGroups) {
    // A two-node function driving coils: attribute 128 + 64 + 1 in the DISC
    // node's flags; length 2 takes groups g .. g + 1 + 1.
    EnvironmentData env = *files.environment;
    // The 0x3E in this entry is the code of the function node used in the ladders below.
    env.functions.push_back({{2, 64, 128 + 64 + 1, 4, 0, 0x3E, 0, 0, 255}, "MOVE"});
    files.environment = env;
    // Reference 32 lies in group 32 / 16 = 2, and the value 2 * 8 + 1 carries length 2, so groups
    // 2, 3 and 4 are taken whole. The checks on groups 1 and 5 guard both edges.
    files.ladder = std::vector<FileNode>{{4, 0}, {0, 3}, {18, 32}, {0x3E, 2 * 8 + 1}};
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(xfer.CoilUsage().Group(1), 0);
    EXPECT_EQ(xfer.CoilUsage().Group(2), 0xFFFF);
    EXPECT_EQ(xfer.CoilUsage().Group(4), 0xFFFF);
    EXPECT_EQ(xfer.CoilUsage().Group(5), 0);

    // A coil inside a taken group.
    files.ladder->push_back({4, 0});
    files.ladder->push_back({0, 1});
    // Value 50 falls in group 50 / 16 = 3, the middle one of the three taken.
    files.ladder->push_back({12, 16 * 3 + 2});
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Multiple Coil Use...    "}));

    // A DISC without a reference takes nothing.
    view.messages.clear();
    // Taken as a plain reference, 0xFFFF would fall in group 65535 / 16 = 4095, so that is the
    // group checked.
    files.ladder = std::vector<FileNode>{{4, 0}, {0, 3}, {18, 0xFFFF}, {0x3E, 17}};
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(xfer.CoilUsage().Group(4095), 0);
}

// Each row is a ladder file that must be refused while the controller is still untouched. The
// expected result is the row's own message followed by the general abort text, with the port
// closed again.
TEST_F(DownloadFixture, BadFilesStopBeforeLogin) {
    struct Case {
        const char *what;
        std::optional<std::vector<FileNode>> file;
        uint16_t logicSize;
        std::string message;
    };
    // The number in a message is the network being walked, counted by {4, 0} nodes from 1. A
    // column's mask announces its nodes: 0x7F announces seven, and the eight that follow make the
    // column too long, while {0, 3} with one node behind it is damaged.
    const Case cases[] = {
        {"missing", std::nullopt, 1000, "Ladder Program File Missing     "},
        {"too big", std::vector<FileNode>(11, FileNode{7, 0}), 10,
         "File Exceed Ladder Memory       "},
        {"unprogrammed contact", std::vector<FileNode>{{4, 0}, {4, 0}, {0, 1}, {8, 0xFFFF}}, 1000,
         "Unprogrammed Element In Network 2"},
        {"unprogrammed coil", std::vector<FileNode>{{4, 0}, {0, 1}, {13, 0xFFFF}}, 1000,
         "Unprogrammed Element In Network 1"},
        {"long column",
         std::vector<FileNode>{
             {4, 0}, {0, 0x7F}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 0}},
         1000, "Column Too Long In Network      1"},
        // Whatever the walk of the networks cannot account for.
        {"cut inside a network",
         std::vector<FileNode>{{4, 0}, {0, 1}, {8, 1}, {4, 0}, {0, 3}, {8, 2}}, 1000,
         "Damaged Network In File         2"},
        {"a column short of its nodes", std::vector<FileNode>{{4, 0}, {0, 3}, {8, 1}, {4, 0}}, 1000,
         "Damaged Network In File         1"},
        {"a node no row announced", std::vector<FileNode>{{4, 0}, {0, 1}, {8, 1}, {12, 2}}, 1000,
         "Damaged Network In File         1"},
        {"a column before any network", std::vector<FileNode>{{0, 1}, {8, 1}}, 1000,
         "Damaged Network In File         1"},
        {"an unknown code", std::vector<FileNode>{{4, 0}, {2, 1}}, 1000,
         "Damaged Network In File         1"},
        {"a sub-code on a contact", std::vector<FileNode>{{4, 0}, {0, 1}, {0x28, 1}}, 1000,
         "Damaged Network In File         1"},
        {"a timer without its preset", std::vector<FileNode>{{4, 0}, {0, 2}, {21, 1}}, 1000,
         "Damaged Network In File         1"},
        {"an addition with one register", std::vector<FileNode>{{4, 0}, {0, 6}, {17, 1}, {24, 2}},
         1000, "Damaged Network In File         1"},
        {"a twelfth column",
         [] {
             // Builds one network of twelve columns, each a mask for row 1 and its single node, so
             // the number of columns is its sole fault.
             std::vector<FileNode> f{{4, 0}};
             for (int c = 0; c < 12; ++c)
                 f.insert(f.end(), {{0, 1}, {7, 0}});
             return f;
         }(),
         1000, "Damaged Network In File         1"},
        {"a mark that is no mark", std::vector<FileNode>{{4, 0}, {0, 1}, {12, 1}, {5, 7}}, 1000,
         "Damaged Network In File         1"},
    };
    for (const auto &c : cases) {
        // The requests must be cleared for each row, or ChangedController would judge those of
        // earlier rows as well.
        plc.sent.clear();
        view.messages.clear();
        files.ladder = c.file;
        plc.words[74] = c.logicSize;
        EXPECT_FALSE(xfer.DownloadLadder()) << c.what;
        EXPECT_FALSE(ChangedController()) << c.what;
        EXPECT_EQ(view.messages,
                  (std::vector<std::string>{c.message, "Download Aborted...                   "}))
            << c.what;
        EXPECT_FALSE(plc.open) << c.what;
    }
}

// An empty file is valid, unlike a missing one: Clear Logic goes out once, and not even the
// closing {5, 0} is written.
TEST_F(DownloadFixture, EmptyFileClearsTheLogicOnly) {
    files.ladder = std::vector<FileNode>{};
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(plc.WithSub(43).size(), 1u);
    EXPECT_TRUE(plc.WithSub(7).empty());
}

// A mismatch shows one message of its own without the general abort text. An environment that
// cannot be read is reported through the view's environmentErrors count instead.
TEST_F(DownloadFixture, EnvironmentMismatchOrUnreadable) {
    files.environment->quantities.q0 = 512;
    EXPECT_FALSE(xfer.DownloadLadder());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Environment mismatch, Download aborted"}));
    EXPECT_FALSE(ChangedController());
    EXPECT_FALSE(plc.open);

    files.environment.reset();
    view.messages.clear();
    plc.sent.clear();
    EXPECT_FALSE(xfer.DownloadLadder());
    EXPECT_EQ(view.environmentErrors, 1);
    EXPECT_FALSE(ChangedController());
}

TEST_F(DownloadFixture, NakOnAWriteRunsTheClosingSteps) {
    int writes = 0;
    plc.faultReply = {1, 141, 7};
    // Returning nullopt lets the fake answer normally. The counter is captured by reference, so
    // the third logic write fails; it carries the second column of network 1, hence the number in
    // the message.
    plc.fault = [&](int, const SentRequest &r) -> std::optional<LinkStatus> {
        if (r.Sub() == 7 && ++writes == 3) return LinkStatus::Nak;
        return std::nullopt;
    };
    EXPECT_FALSE(xfer.DownloadLadder());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"NAK Recieved in Network:  1",
                                                       "Download Aborted...                   "}));
    // The refused write is itself on record, so three sizes mean that no logic write followed it.
    EXPECT_EQ(WriteSizes().size(), 3u);
    EXPECT_EQ(plc.sent.back().Sub(), 54);
    EXPECT_EQ(plc.sent[plc.sent.size() - 3].bytes[6], 0xC0);
    EXPECT_EQ(plc.WithSub(4).size(), 0u); // no coil-usage table

    // Another failure of a write is a port error.
    writes = 0;
    view.messages.clear();
    plc.faultReply = {};
    plc.fault = [&](int, const SentRequest &r) -> std::optional<LinkStatus> {
        if (r.Sub() == 7 && ++writes == 2) return LinkStatus::NoResponse;
        return std::nullopt;
    };
    EXPECT_FALSE(xfer.DownloadLadder());
    EXPECT_EQ(view.messages.front(), "Port Error...                   ");
}

TEST_F(DownloadFixture, BusyStopIsPolled) {
    // Polls appear as 1014 in Subs. Three busy answers and the ready one make the four polls
    // expected below.
    plc.busyPolls = 3;
    plc.fault = [](int, const SentRequest &r) -> std::optional<LinkStatus> {
        if (r.Sub() == 1) return LinkStatus::Busy;
        return std::nullopt;
    };
    ASSERT_TRUE(xfer.DownloadLadder());
    const auto subs = plc.Subs();
    EXPECT_EQ(std::count(subs.begin(), subs.end(), 1014), 4);

    plc.busyPolls = 100; // never ready: 30 polls, then the download ends
    plc.sent.clear();
    view.messages.clear();
    EXPECT_FALSE(xfer.DownloadLadder());
    const auto again = plc.Subs();
    EXPECT_EQ(std::count(again.begin(), again.end(), 1014), 30);
    // Clear Logic must not be sent when the stop was never confirmed, so the old logic stays in
    // place.
    EXPECT_TRUE(plc.WithSub(43).empty());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Download Aborted...                   "}));
}

// The high byte of word 48 decides: 0x0805 causes writes of 2 and then 0 to word 110, and 0x0900
// causes none.
TEST_F(DownloadFixture, Model08WritesWord110AroundTheTransfer) {
    plc.words[48] = 0x0805;
    ASSERT_TRUE(xfer.DownloadLadder());
    // The written word is put together from request bytes 8 and 9, high byte first.
    std::vector<uint16_t> values;
    for (auto *r : plc.WithSub(4))
        if (r->Address() == 110)
            values.push_back(static_cast<uint16_t>(r->bytes[8] << 8 | r->bytes[9]));
    EXPECT_EQ(values, (std::vector<uint16_t>{2, 0}));
    plc.words[48] = 0x0900;
    plc.sent.clear();
    ASSERT_TRUE(xfer.DownloadLadder());
    for (auto *r : plc.WithSub(4))
        EXPECT_NE(r->Address(), 110u);
}

// The first number is the node's place within its write, so it starts again at 1 with each write.
// Values print as signed 16-bit numbers: 0xFFFE becomes -2. It also passes as programmed, where
// 0xFFFF would be refused.
TEST_F(DownloadFixture, DualTracePrintsEveryQueuedNode) {
    plc.dual = true;
    files.ladder = std::vector<FileNode>{{4, 0}, {0, 1}, {8, 0xFFFE}};
    ASSERT_TRUE(xfer.DownloadLadder());
    EXPECT_EQ(view.printed, (std::vector<std::string>{"1 4 0", "1 0 1", "2 8 -2", "1 5 0"}));
}

// ---------------------------------------------------------------------------

struct StateFixture : DownloadFixture {
    // Smaller quantities than in the base fixture make the controller the limit when a larger
    // state file is sent.
    StateFixture() {
        plc.SetQuantities(32, 16, 2, 20);
        // Entry i is the start address of one state table and goes into the controller word
        // wordAt[i], so the two arrays must keep the same order and length.
        const uint16_t addr[] = {0x8000, 0x9000, 0x8100, 0x9100, 0x1000, 0x2000, 0x3000, 0x3100};
        const int wordAt[] = {54, 56, 59, 61, 63, 65, 66, 67};
        for (int i = 0; i < 8; ++i)
            plc.words[wordAt[i]] = addr[i];
    }
};

// Unlike a ladder download, a state download accepts a file of another size and cuts each table to
// fit. The file's 48 coils fill three words and the controller's 32 fill two, so the third word is
// dropped.
TEST_F(StateFixture, WritesTheSmallerOfFileAndController) {
    // A file for a larger controller: 48 coils, 40 holding registers.
    StateFile f = StateFile::Empty({48, 16, 2, 40});
    f.coils = {0x8000, 0x0001, 0xFFFF};
    f.coilDisables = {0x4000, 0, 0xFFFF};
    f.inputs = {0x1234};
    f.inputRegisters = {7, 8};
    // The values show their own position: register 19 holds 119 and is the last one the controller
    // has room for.
    for (int i = 0; i < 40; ++i)
        f.holdingRegisters[i] = static_cast<uint16_t>(100 + i);
    f.holdingBitsA = {0xAAAA, 0xBBBB, 0xCCCC};
    files.files[WordFile::State] = EncodeStateFile(f);
    ASSERT_TRUE(xfer.DownloadState());
    EXPECT_EQ(plc.words[0x8000], 0x8000);
    EXPECT_EQ(plc.words[0x8001], 0x0001);
    EXPECT_EQ(plc.words[0x8002], 0); // beyond the controller's 32 coils
    EXPECT_EQ(plc.words[0x9000], 0x4000);
    EXPECT_EQ(plc.words[0x8100], 0x1234);
    EXPECT_EQ(plc.words[0x1001], 8);
    EXPECT_EQ(plc.words[0x2000 + 19], 119);
    EXPECT_EQ(plc.words[0x2000 + 20], 0);
    EXPECT_EQ(plc.words[0x3001], 0xBBBB);
    EXPECT_EQ(plc.words[0x3002], 0);
    // The login and the stop come first here, with the reads after them.
    const auto subs = plc.Subs();
    EXPECT_EQ(std::vector<int>(subs.begin(), subs.begin() + 4), (std::vector<int>{25, 1, 3, 3}));
    // Writes in order 0xxxx, second 0xxxx, 1xxxx, second 1xxxx, 3xxxx, 4xxxx, bits.
    std::vector<uint32_t> starts;
    for (auto *r : plc.WithSub(4))
        starts.push_back(r->Address());
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x8000, 0x9000, 0x8100, 0x9100, 0x1000, 0x2000, 0x2008,
                                             0x2010, 0x3000, 0x3100}));
    // The remaining count is shown only while 8 or more words remain.
    EXPECT_EQ(view.remaining, (std::vector<int>{20, 12}));
}

// An empty file counts as success and is removed without a request. A file one word short is
// refused, also before the controller is contacted.
TEST_F(StateFixture, EmptyOrShortFiles) {
    files.files[WordFile::State] = {};
    ASSERT_TRUE(xfer.DownloadState());
    EXPECT_FALSE(files.files.count(WordFile::State)); // deleted
    EXPECT_TRUE(plc.sent.empty());

    Bytes shortFile = EncodeStateFile(StateFile::Empty({32, 16, 2, 20}));
    shortFile.resize(shortFile.size() - 2);
    files.files[WordFile::State] = shortFile;
    EXPECT_FALSE(xfer.DownloadState());
    EXPECT_TRUE(plc.sent.empty());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"State File Incomplete, Download aborted"}));
}

// ---------------------------------------------------------------------------

struct AsciiFixture : DownloadFixture {
    // Word 78 is the highest message number, 79 the start of the pointer table, 145 the size of
    // the message area and 146 its start.
    AsciiFixture() {
        plc.words[78] = 10;
        plc.words[79] = 0x500;
        plc.words[145] = 200;
        plc.words[146] = 0x600;
    }
    void File(const Words &w) {
        files.files[WordFile::Ascii] = EncodeWords(w, ByteOrder::HighFirst);
    }
};

// Message 3 has a header word, its number and nine text words, which makes the 0x0B in 0x800B.
// With the four words of message 1 the area receives 15 words.
TEST_F(AsciiFixture, BlocksPointersAndLastMessage) {
    Words m3{0x800B, 3};
    for (int i = 0; i < 9; ++i)
        m3.push_back(static_cast<uint16_t>(0x4100 + i));
    Words w{0x8004, 1, 0x4142, 0x4344};
    w.insert(w.end(), m3.begin(), m3.end());
    File(w);
    ASSERT_TRUE(xfer.DownloadAscii());
    // The pointer of message n sits at 0x500 + n - 1 and is an offset into the message area, not
    // an address: message 3 starts right after four words, so its pointer is 4.
    EXPECT_EQ(plc.words[0x500], 0);
    EXPECT_EQ(plc.words[0x501], 0xFFFF); // cleared, never written
    EXPECT_EQ(plc.words[0x502], 4);
    EXPECT_EQ(std::vector<uint16_t>(plc.words.begin() + 0x600, plc.words.begin() + 0x600 + 15), w);
    // Word 158 receives the address of the last word used, 0x60E, and word 159 the number of the
    // last message.
    EXPECT_EQ(plc.words[158], 0x600 + 15 - 1);
    EXPECT_EQ(plc.words[159], 3);
    // Message 3's eleven words travel as 8 and 3.
    std::vector<int> sizes;
    for (auto *r : plc.WithSub(57))
        sizes.push_back(r->Count());
    // Each message sends its one-word pointer first and then its block.
    EXPECT_EQ(sizes, (std::vector<int>{1, 4, 1, 8, 3}));
}

// A file the controller cannot take, or a damaged one, is refused before the
// log-in: the controller keeps its messages.
TEST_F(AsciiFixture, RefusalsAndMalformedBlocks) {
    struct Case {
        const char *what;
        Words file;
        std::string message;
        int blocksWritten;
    };
    // In the second row 0x80C8 announces 200 words, but two are there. The valid single block
    // proves that the refusals come from the rows' faults and not from the setup.
    const Case cases[] = {
        {"number beyond word 78",
         {0x8003, 1, 0, 0x8003, 11, 0},
         "CONTROLLER DID NOT HAVE MESSAGES      ",
         0},
        {"block past the end", {0x8003, 1, 0, 0x80C8, 2}, " ASCII load aborted...   ", 0},
        {"one block", Words{0x8003, 1, 0}, "", 1},
        {"length 0", {0x8003, 1, 0, 0x8000, 2, 0}, " ASCII load aborted...   ", 0},
        {"number 0", {0x8003, 0, 0}, " ASCII load aborted...   ", 0},
    };
    for (const auto &c : cases) {
        view.messages.clear();
        plc.sent.clear();
        File(c.file);
        const bool ok = xfer.DownloadAscii();
        EXPECT_EQ(ok, c.message.empty()) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(view.messages, (std::vector<std::string>{c.message})) << c.what;
        }
        // Word 158 is written once by a successful load, so counting writes to it shows whether
        // the load reached its end.
        int lastWrites = 0;
        for (auto *r : plc.WithSub(4))
            lastWrites += r->Address() == 158;
        EXPECT_EQ(lastWrites, c.blocksWritten) << c.what;
        EXPECT_EQ(plc.WithSub(25).empty(), !c.message.empty()) << c.what << ": the log-in";
        EXPECT_FALSE(plc.open) << c.what;
    }
    // The message area of word 145 bounds the blocks.
    plc.words[145] = 4;
    // Two blocks of three words need 6, and the area now has 4.
    File({0x8003, 1, 0, 0x8003, 2, 0});
    view.messages.clear();
    plc.sent.clear();
    EXPECT_FALSE(xfer.DownloadAscii());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"CONTROLLER DID NOT HAVE ENOUGH MEMORY "}));
    EXPECT_TRUE(plc.WithSub(25).empty());
}

// An empty file succeeds and is deleted, as with state files. After a refused login the port must
// still be closed, which equal open and close counts show.
TEST_F(AsciiFixture, EmptyFileIsDeletedAndARefusedLoginEndsWithoutAWord) {
    File({});
    ASSERT_TRUE(xfer.DownloadAscii());
    EXPECT_FALSE(files.files.count(WordFile::Ascii));
    EXPECT_TRUE(plc.sent.empty());

    File({0x8003, 1, 0});
    plc.fault = [](int, const SentRequest &r) -> std::optional<LinkStatus> {
        if (r.Sub() == 25) return LinkStatus::NoResponse;
        return std::nullopt;
    };
    EXPECT_FALSE(xfer.DownloadAscii());
    EXPECT_TRUE(view.messages.empty()); // the link has said why
    EXPECT_EQ(plc.closes, plc.opens);
    // The message slots and area are read first; nothing follows the log-in.
    ASSERT_EQ(plc.sent.size(), 3u);
    EXPECT_EQ(plc.sent.back().Sub(), 25);
}

// ---------------------------------------------------------------------------

TEST_F(DownloadFixture, ExtendedWithoutLogin) {
    // Word 172 sets the limit: 13 of the file's 30 registers are sent, in two requests, and the
    // second carries the last 3.
    plc.words[171] = 1;
    plc.words[172] = 13;
    Words regs(30);
    for (int i = 0; i < 30; ++i)
        regs[i] = static_cast<uint16_t>(i + 1);
    files.files[WordFile::Extended] = EncodeExtendedFile(regs);
    ASSERT_TRUE(xfer.DownloadExtended());
    ASSERT_GE(plc.extended.size(), 13u);
    EXPECT_EQ(plc.extended[12], 13);
    const auto subs = plc.Subs();
    // One read and two writes make up the whole download, with no login (25) or stop (1) among
    // them.
    EXPECT_EQ(subs, (std::vector<int>{3, 1021, 1021}));
    EXPECT_EQ(plc.sent.back().bytes[9], 3);

    plc.fault = [](int, const SentRequest &r) -> std::optional<LinkStatus> {
        if (r.Function() == 21) return LinkStatus::NoResponse;
        return std::nullopt;
    };
    EXPECT_FALSE(xfer.DownloadExtended());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Communications Error"}));
}

// ---------------------------------------------------------------------------

Bytes ConfigFile(int words, int count) {
    Words w(words, 0);
    // Word 72 holds the table's count, and the guard keeps shorter files from being written past
    // their end. The other words hold 0x100 plus their index, so a misplaced word shows.
    if (words > 72) w[72] = static_cast<uint16_t>(count);
    for (int i = 0; i < words; ++i)
        if (i != 72) w[i] = static_cast<uint16_t>(0x100 + i);
    return EncodeWords(w, ByteOrder::HighFirst);
}

// The count must not exceed the words in the file, and 176 words is the smallest table accepted. A
// refused file still returns true, so the message and the absence of requests are what tell the
// cases apart.
TEST_F(DownloadFixture, ConfigLengthRules) {
    struct Case {
        const char *what;
        Bytes file;
        bool accepted;
    };
    const Case cases[] = {
        {"340 bytes, count 170", ConfigFile(170, 170), false}, // a table is 176 words at least
        {"338 bytes", ConfigFile(169, 169), false},
        {"count beyond the file", ConfigFile(180, 181), false},
        {"176 words", ConfigFile(176, 176), true},
    };
    for (const auto &c : cases) {
        plc.sent.clear();
        view.messages.clear();
        files.files[WordFile::Config] = c.file;
        EXPECT_TRUE(xfer.DownloadConfig()) << c.what; // never a failure
        EXPECT_EQ(plc.sent.empty(), !c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(view.messages, (std::vector<std::string>{"Illegal Config File"})) << c.what;
        }
    }
}

TEST_F(DownloadFixture, ConfigSequenceEndsWithStart) {
    // The file has 180 words but counts 178, so word 177 is the last one written and word 178
    // keeps its 0.
    files.files[WordFile::Config] = ConfigFile(180, 178);
    ASSERT_TRUE(xfer.DownloadConfig());
    std::vector<int> subs = plc.Subs();
    const std::vector<int> head(subs.begin(), subs.begin() + 6);
    EXPECT_EQ(head, (std::vector<int>{25, 1, 3, 1, 53, 54}));
    const std::vector<int> tail(subs.end() - 4, subs.end());
    EXPECT_EQ(tail, (std::vector<int>{54, 2, 54, 43}));
    EXPECT_EQ(plc.resetPeriods, 10);
    EXPECT_EQ(plc.words[0], 0x100);
    EXPECT_EQ(plc.words[72], 178);
    EXPECT_EQ(plc.words[177], 0x100 + 177);
    EXPECT_EQ(plc.words[178], 0);
    EXPECT_EQ(plc.WithSub(4).size(), 23u); // 178 words, 8 at a time
}

// A step before the table that fails (login, stop, the read of 171-172,
// the second stop, 53, 54) ends the download with no word of its own and
// nothing written; a failed table write says Communication Error.
TEST_F(DownloadFixture, ConfigRefusedBeforeTheTableSaysNothingOfItsOwn) {
    files.files[WordFile::Config] = ConfigFile(180, 178);
    // Request n fails and must be the last one sent: n + 1 requests on record mean that no closing
    // steps follow, unlike after a refused ladder write.
    for (int n = 0; n < 6; ++n) {
        plc.sent.clear();
        view.messages.clear();
        plc.fault = [n](int index, const SentRequest &) -> std::optional<LinkStatus> {
            if (index == n) return LinkStatus::Nak;
            return std::nullopt;
        };
        EXPECT_FALSE(xfer.DownloadConfig()) << "step " << n;
        EXPECT_TRUE(view.messages.empty()) << "step " << n;
        EXPECT_EQ(plc.sent.size(), static_cast<std::size_t>(n + 1)) << "step " << n;
        EXPECT_FALSE(plc.open) << "step " << n;
    }
    plc.sent.clear();
    plc.fault = [](int, const SentRequest &r) -> std::optional<LinkStatus> {
        if (r.Sub() == 4) return LinkStatus::Nak;
        return std::nullopt;
    };
    EXPECT_FALSE(xfer.DownloadConfig());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Communication Error..."}));
}

TEST_F(DownloadFixture, CompleteStopsAfterMultipleCoils) {
    // A configuration of the controller's own words, so that the ladder's
    // environment still matches after it.
    Words cfg(plc.words.begin(), plc.words.begin() + 180);
    // The count must cover the 180 words copied, as word 72 of the simulated controller is not a
    // table count.
    cfg[72] = 180;
    files.files[WordFile::Config] = EncodeWords(cfg, ByteOrder::HighFirst);
    files.ladder->push_back({4, 0});
    files.ladder->push_back({0, 1});
    files.ladder->push_back({12, 4});
    files.files[WordFile::State] = EncodeStateFile(StateFile::Empty({256, 256, 16, 2048}));
    // Multiple coils do not fail a ladder download on its own, but they end the complete one: the
    // ladder is the last step begun, and the state file is not sent.
    EXPECT_FALSE(xfer.DownloadComplete());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Multiple Coil Use...    ",
                                                       "Download Aborted...                   "}));
    EXPECT_EQ(view.begins.back(), "DOWNLOAD/LADDER       ");

    // Takes off the three nodes added above, which removes the second use of coil value 4 and lets
    // all the steps run.
    files.ladder->resize(files.ladder->size() - 3);
    view.messages.clear();
    view.begins.clear();
    EXPECT_TRUE(xfer.DownloadComplete());
    EXPECT_TRUE(view.messages.empty());
    // No ASCII file is stored here, yet that step still begins and the whole download succeeds.
    EXPECT_EQ(view.begins,
              (std::vector<std::string>{"DOWNLOAD/CONFIGURATION", "DOWNLOAD/CONFIGURATION",
                                        "DOWNLOAD/LADDER       ", "DOWNLOAD/STATE        ",
                                        "DOWNLOAD/ASCII        "}));
}

} // namespace
} // namespace pcxfer::test
