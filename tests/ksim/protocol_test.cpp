// Requests and replies of the programming port, on virtual time.
#include <gtest/gtest.h>

#include <map>

#include "ksim/image.h"
#include "ksim/ksim.h"
#include "tests/ksim/rig.h"

namespace ksimtest {
namespace {

using ksim::ModelChoice;

// The default model as the configuration editor lays out a K12M with 4k,
// 256/256/16/2048 and one segment: every non-zero word of the table.
const std::map<int, uint16_t> kDefaultWords = {
    {48, 0x0044},  {52, 15},     {53, 256},     {54, 0x8000},  {55, 0xB4C0},  {56, 0xB4E0},
    {58, 256},     {59, 0x8010}, {60, 0xB4D0},  {61, 0xB4F0},  {62, 16},      {63, 0x8020},
    {64, 2048},    {65, 0x8030}, {66, 0xB3C0},  {67, 0xB440},  {68, 13504},   {69, 13536},
    {71, 0x1400},  {72, 272},    {74, 1311},    {75, 2705},    {76, 16},      {77, 272},
    {80, 15},      {81, 2096},   {82, 0x8000},  {83, 32},      {84, 0xB4E0},  {89, 176},
    {90, 192},     {91, 16},     {93, 208},     {94, 64},      {95, 16},      {98, 18},
    {99, 1},       {100, 2},     {101, 0xF1E0}, {103, 0x8000}, {105, 0x8000}, {106, 1},
    {107, 0xB78A}, {108, 4},     {111, 0xF985}, {112, 2096},   {113, 288},    {114, 32},
    {115, 2416},   {116, 32},    {117, 2384},   {118, 256},    {119, 2448},   {120, 2704},
    {121, 448},    {122, 449},   {123, 1},      {125, 1},      {126, 272},    {127, 272},
    {128, 0x100},  {129, 1},     {130, 0xAE},   {131, 1},      {132, 0xAE},   {133, 10},
    {134, 0xB500}, {135, 0x100}, {136, 0xB600}, {141, 1},      {142, 2},      {143, 2},
    {144, 0x8000}, {208, 1},     {209, 0xFFFF},
};

TEST(KsimModel, DefaultTableIsTheEditorsDefault) {
    std::vector<uint16_t> table = ksim::BuildK12Configuration({});
    ASSERT_EQ(table.size(), 272u);
    for (int a = 0; a < 272; ++a) {
        // Words 176 to 207 are filled with 0x8000 and all others default to zero; an entry in the
        // map overrides either.
        uint16_t expected = a >= 176 && a < 208 ? 0x8000 : 0;
        if (auto it = kDefaultWords.find(a); it != kDefaultWords.end()) expected = it->second;
        EXPECT_EQ(table[a], expected) << "word " << a;
    }
}

TEST(KsimModel, MessagesMoveTheLogic) {
    std::vector<uint16_t> t = ksim::BuildK12Configuration({.messages = 10, .messageWords = 200});
    // The slot table takes 10 words from 2705, so message text starts at 2715. Word 158 points at
    // the last text word in use, which is 2714 while there is none. After 200 text words the logic
    // starts at 2915, and 1311 - 210 leaves it 1101 words.
    EXPECT_EQ(t[79], 2705);
    EXPECT_EQ(t[146], 2715);
    EXPECT_EQ(t[158], 2714);
    EXPECT_EQ(t[75], 2915);
    EXPECT_EQ(t[74], 1101);
}

TEST(KsimFraming, LoginFrameGetsItsReply) {
    Rig rig;
    // Station 1, function 126 (0x7E), byte count 1, sub-function 25 (0x19), then the two check
    // bytes.
    EXPECT_EQ(Hex(Programming(25)), "017E0119A19A");
    EXPECT_EQ(Hex(rig.Login()), "017E021900ABB8");
}

TEST(KsimFraming, WordsOfTheReferenceLayoutReadOverTheLine) {
    Rig rig;
    Bytes reply = rig.Send(ReadWords(53, 15));
    // Station, function, byte count and two check bytes make 5. The data repeats sub-function,
    // word count, page and a two-byte address, another 5, before 15 words of 2 bytes.
    ASSERT_EQ(reply.size(), 5u + 5 + 30);
    EXPECT_EQ(reply[2], 35); // 5 + 2n
    EXPECT_EQ(Hex(Bytes(reply.begin() + 3, reply.begin() + 8)), "030F000035");
    std::vector<uint16_t> words = ReplyWords(reply);
    // ReplyWords starts at index 0 for word 53. Words missing from the map, such as 57, are zero,
    // and at() alone would throw on them.
    for (int a = 53; a <= 67; ++a)
        EXPECT_EQ(words[a - 53], kDefaultWords.count(a) ? kDefaultWords.at(a) : 0) << a;
}

TEST(KsimFraming, FramesThatGetNoReply) {
    struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"bad check value", {0x01, 0x7E, 0x01, 0x19, 0xA1, 0x9B}},
        {"other station", Programming(25, {}, 126, 2)},
        {"cut short", {0x01, 0x7E, 0x05, 0x03, 0x01}},
        {"wrong length byte", Frame({1, 126, 4, 25})},
    };
    // A fresh rig per case keeps one bad frame from affecting the next. The first case is a log-in
    // with its last byte changed from 9A to 9B, so acting on it would show in loggedIn. The third
    // promises 5 data bytes and brings 2; the fourth promises 4 and brings 1.
    for (const Case &c : cases) {
        Rig rig;
        EXPECT_TRUE(rig.Send(c.bytes).empty()) << c.what;
        EXPECT_FALSE(rig.controller.loggedIn()) << c.what;
        // Leftover bytes of the bad frame must be discarded, or they would be joined to the front
        // of this log-in.
        EXPECT_EQ(Hex(rig.Login()), "017E021900ABB8") << c.what << ": the line recovers";
    }
}

TEST(KsimFraming, UnknownFunctionAnsweredAfterSilence) {
    Rig rig;
    // The length of an unknown function cannot be told from its bytes, so silence has to end the
    // frame. The reply is 0x41 + 0x80 = 0xC1 with exception code 1.
    Bytes reply = rig.Send(Frame({1, 0x41, 9, 9}));
    EXPECT_EQ(Hex(reply), Hex(Frame({1, 0xC1, 1})));
}

TEST(KsimFraming, TwoRequestsInOneWriteGetTwoReplies) {
    Rig rig;
    Bytes both = Programming(25);
    Bytes poll = Poll();
    both.insert(both.end(), poll.begin(), poll.end());
    // The poll reply has the logged-in bit set, which shows that the log-in was carried out before
    // the second request was looked at.
    EXPECT_EQ(Hex(rig.Send(both)), "017E021900ABB8" + Hex(Frame({1, 14, 3, 2, 0, 0})));
}

TEST(KsimRequests, LoginIsNeededForCommandsAndWritesButNotForReads) {
    struct Case {
        int sub;
        Bytes params;
    } guarded[] = {{1, {}},
                   {2, {}},
                   {43, {}},
                   {53, {}},
                   {58, {}},
                   {7, {1, 0, 0x0A, 0x91, 4, 0, 0}},
                   {57, {1, 0, 0, 200, 0, 0}}};
    Rig rig;
    // None of these may take effect without a log-in. Sub-function 7 carries a node for address
    // 0x0A91, which is 2705, and 57 carries one message word. The frame answers the general code 7
    // while the latched code gives the exact reason, 10.
    for (const Case &c : guarded) {
        EXPECT_EQ(Hex(rig.Send(Programming(c.sub, c.params))), "018D070492") << c.sub;
        EXPECT_EQ(rig.LatchedCode(), 10) << c.sub;
    }
    // These are accepted without a log-in: reading words, query 54, writing word 110 and fetching
    // a descriptor.
    EXPECT_EQ(rig.Send(ReadWords(101, 5)).size(), 5u + 5 + 10);
    EXPECT_EQ(rig.Send(Programming(54)).at(4), 0);
    EXPECT_EQ(rig.Send(WriteWords(110, {2})).size(), 5u + 5);
    EXPECT_EQ(rig.Send(Programming(42, {1})).at(1), 126);
    rig.Login();
    EXPECT_EQ(rig.Send(Programming(1)).at(1), 126);
    EXPECT_EQ(rig.LatchedCode(), 0) << "an accepted request clears the code";
    // Sub-function 26 logs out, so the Start that follows is refused again.
    rig.Send(Programming(26));
    EXPECT_EQ(rig.Send(Programming(2)).at(1), 0x8D);
}

// The on-line programmer's connection: everything but log-in, log-out,
// the dim-awareness query and Clear goes under function 13, whose replies
// echo 13 and lay their data out as under 126.
TEST(KsimOnline, ConnectionRequestsUnderFunction13) {
    Rig rig;
    EXPECT_EQ(Hex(rig.Send(Programming(1, {}, 13))), "018D070492") << "not logged in";
    EXPECT_EQ(rig.LatchedCode(), 10);
    rig.Login();
    EXPECT_EQ(Hex(rig.Send(Programming(54))), Hex(Frame({1, 126, 2, 54, 0})));
    Bytes words = rig.Send(ReadWords(53, 4, 13));
    // The byte count 13 is 5 bytes of sub-function, word count, page and address plus 4 words of 2
    // bytes.
    EXPECT_EQ(Hex(words), Hex(Frame({1, 13, 13, 3, 4, 0, 0, 53, 0x01, 0x00, 0x80, 0x00, 0xB4, 0xC0,
                                     0xB4, 0xE0})));
    Bytes descriptor = rig.Send(Programming(42, {1}, 13));
    // The byte count 0x11 is 17: the sub-function and a 16-byte descriptor, which a zero fills up
    // after the name.
    ASSERT_EQ(descriptor.size(), 4u + 16 + 2);
    EXPECT_EQ(Hex(Bytes(descriptor.begin(), descriptor.begin() + 4)), "010D112A");
    EXPECT_EQ(Hex(Bytes(descriptor.begin() + 4, descriptor.begin() + 20)),
              "038C008C0001001C0000FF" + Hex({'F', 'N', '0', '1'}) + "00");
    EXPECT_EQ(rig.Send(Programming(42, {19}, 13)).at(1), 0x8D) << "only 18 descriptors";
    EXPECT_EQ(rig.LatchedCode(), 5);
    EXPECT_EQ(Hex(rig.Send(Programming(2, {}, 13))), Hex(Frame({1, 13, 2, 2, 0})));
    EXPECT_EQ(rig.LatchedCode(), 0) << "cleared by the accepted Start";
    EXPECT_EQ(rig.Word(101) & 0x40, 0) << "running";
    EXPECT_EQ(Hex(rig.Send(Programming(1, {}, 13))), Hex(Frame({1, 13, 2, 1, 0})));
    EXPECT_EQ(rig.Word(101) & 0x40, 0x40) << "stopped";
    // A count byte that does not fit the sub-function, and an unknown one.
    Bytes miscounted = Frame({1, 13, 4, 3, 1, 0, 0});
    EXPECT_EQ(Hex(rig.Send(miscounted)), "018D070492");
    EXPECT_EQ(rig.LatchedCode(), 7);
    EXPECT_EQ(Hex(rig.Send(Programming(99, {}, 13))), "018D070492");
    EXPECT_EQ(rig.LatchedCode(), 7);
    rig.Send(Programming(26));
    EXPECT_EQ(rig.Send(ReadWords(101, 1, 13)).at(1), 13) << "reads need no log-in";
}

// Under the realistic profile Stop and Start of function 13 are answered
// busy and completed through the polls, and Start has no reset time.
TEST(KsimOnline, StopAndStartCompleteThroughPolls) {
    ksim::LineTiming timing = Unpaced();
    // Long enough to show in the test: each reply below is collected within one virtual second,
    // which a Start waiting for the reset could not meet.
    timing.resetTime = 5.0;
    Rig rig({.profile = ksim::Profile::Realistic, .deferredPolls = 1}, timing);
    rig.Login();
    // The controller begins stopped, so Start goes first and Stop then has something to stop. With
    // one deferred poll, the first poll gets 0x8E (14 + 128) with code 5, the second the completed
    // reply and the third the ordinary status.
    for (int sub : {2, 1}) {
        EXPECT_EQ(Hex(rig.Send(Programming(sub, {}, 13), 1.0)), "018D058553") << sub;
        EXPECT_EQ(Hex(rig.Send(Poll(), 1.0)), Hex(Frame({1, 0x8E, 5}))) << sub;
        EXPECT_EQ(Hex(rig.Send(Poll(), 1.0)), Hex(Frame({1, 13, 2, static_cast<uint8_t>(sub), 0})))
            << sub;
        EXPECT_EQ(rig.Send(Poll()).at(3) & 1, sub == 2 ? 1 : 0) << sub;
    }
}

// A new configuration announced while running stops the controller; Clear
// is still accepted while it waits for the configuration.
TEST(KsimLifeCycle, NewConfigurationWhileRunningStopsFirst) {
    Rig rig;
    rig.Login();
    rig.Send(Programming(2, {}, 13));
    // Guards the premise: had Start failed, the stopped state checked below would prove nothing.
    ASSERT_EQ(rig.Word(101) & 0x40, 0);
    EXPECT_EQ(rig.Send(Programming(53)).at(1), 126);
    EXPECT_EQ(rig.Word(101) & 0x40, 0x40) << "stopped";
    // 0xA000 is 0x8000 for port stop plus 0x2000 for dim awareness.
    EXPECT_EQ(rig.Word(105), 0xA000) << "port stop and dim awareness";
    EXPECT_EQ(Hex(rig.Send(Programming(43))), Hex(Frame({1, 126, 2, 43, 0})));
    EXPECT_EQ(rig.Send(Programming(54)).at(4), 0) << "ready again";
    EXPECT_EQ(rig.Send(Programming(2, {}, 13)).at(1), 13);
}

TEST(KsimRequests, StatusWordsFollowStopAndStart) {
    Rig rig;
    EXPECT_EQ(Hex(ReadWords(101, 5)), "017E0503050000659B72");
    EXPECT_EQ(rig.Words(101, 5), (std::vector<uint16_t>{0xF1E0, 0, 0x8000, 0, 0x8000}));
    rig.Login();
    rig.Send(Programming(54));
    EXPECT_EQ(Hex(rig.Send(Programming(2))), Hex(Frame({1, 126, 2, 2, 0})));
    EXPECT_EQ(rig.Word(101), 0xF1A0) << "bit 6 clear: running";
    EXPECT_EQ(rig.Word(105), 0x0000) << "no port stop";
    rig.Send(Programming(1));
    EXPECT_EQ(rig.Word(101), 0xF1E0);
    EXPECT_EQ(rig.Word(105), 0x8000);
}

TEST(KsimRequests, StartUnder126AnswersAfterTheResetAndIgnoresTheLineMeanwhile) {
    ksim::LineTiming timing = Unpaced();
    timing.resetTime = 2.0;
    Rig rig({}, timing);
    rig.Login();
    // The reset ends at 2.0 s. This wait reaches 1.0 s and the poll takes it to 1.5 s, so the
    // Start reply falls in the last window, which ends at 2.5 s. The lost poll is not answered
    // later either.
    EXPECT_TRUE(rig.Send(Programming(2), 1.0).empty());
    EXPECT_TRUE(rig.Send(Poll(), 0.5).empty()) << "a request during the reset is lost";
    EXPECT_EQ(Hex(rig.Collect(1.0)), Hex(Frame({1, 126, 2, 2, 0})));
    EXPECT_EQ(rig.Send(Poll()).at(3) & 1, 1) << "running";
    EXPECT_EQ(rig.Send(Programming(2, {}, 13)).size(), 7u) << "under 13 at once";
}

TEST(KsimRequests, AddressesOutsideTheirPageAreRefused) {
    Rig rig;
    rig.Login();
    // The parameters are count 1, page 7 and address 0. There is no such page, hence latched code
    // 2.
    Bytes badPage = Programming(3, {1, 7, 0, 0});
    EXPECT_EQ(rig.Send(badPage).at(1), 0x8D);
    EXPECT_EQ(rig.LatchedCode(), 2);
    // 0xFFFF becomes page 15, address 0x7FFF. That word exists, but a second one would lie past
    // the end of the page.
    EXPECT_EQ(rig.Send(ReadWords(0xFFFF, 2)).at(1), 0x8D) << "page 15 ends at 0x7FFF";
    EXPECT_EQ(rig.Send(ReadLogic(100, 1)).at(1), 0x8D) << "below the logic";
    // The logic covers 2705 to 4015, so 4016 is the first address beyond it.
    EXPECT_EQ(rig.Send(WriteLogic(2705 + 1311, {{5, 0}})).at(1), 0x8D) << "past the logic";
    EXPECT_EQ(rig.LatchedCode(), 2);
}

// The ladder download's own sequence: page-15 addresses for logic at
// 0x8000 and above are folded back, 110 keeps the logic, the end-of-logic
// pointer word reads the address of the end node.
TEST(KsimRequests, LadderDownloadSequenceLeavesTheNetworksInPlace) {
    Rig rig;
    rig.Login();
    rig.Send(Programming(1));
    rig.Send(Programming(54));
    rig.Send(Programming(43));
    Bytes unreduced = Frame({1, 126, 5, 3, 1, 15, 0x94, 0xEE});
    EXPECT_EQ(Hex(unreduced), "017E0503010F94EE84E6");
    // Bit 7 of 0x94 is dropped, so the address is read as 0x14EE. The 12 bytes are the 10 of
    // framing and header plus one word.
    EXPECT_EQ(rig.Send(unreduced).size(), 12u) << "page 15 ignores bit 7 of the high byte";
    rig.Send(WriteWords(110, {2}));
    std::vector<std::vector<WireNode>> writes = {
        {{4, 0}}, {{0, 0x0101}, {8, 256}}, {{0, 0x0001}, {12, 0}}, {{5, 0}}};
    int address = 2705;
    for (const auto &nodes : writes) {
        EXPECT_EQ(rig.Send(WriteLogic(address, nodes)).at(1), 126);
        address += static_cast<int>(nodes.size());
    }
    rig.Send(WriteWords(110, {0}));
    EXPECT_EQ(rig.Send(Programming(54)).at(4), 0);
    Bytes logic = rig.Send(ReadLogic(2705, 6));
    EXPECT_EQ(Hex(Bytes(logic.begin() + 8, logic.end() - 2)),
              "0400000001010801000000010C0000050000");
    // Word 107 of the table holds 0xB78A, the address of the pointer to the end of the logic.
    EXPECT_EQ(rig.Words(0xB78A, 1).at(0), 2705 + 5) << "end of logic";
    EXPECT_EQ(rig.Word(2706), 0x0101) << "page-0 words of the logic read its values";

    // Logic at 0x8000 and above travels as page 15.
    Rig big({}, Unpaced(), ModelChoice{});
    // The size and start words are patched directly so that the logic reaches up to 0x9000. The
    // dirty flag then makes sub-function 54 work out the layout again from them.
    big.controller.memory().page0[74] = 0x9000 - 2705;
    big.controller.memory().page0[75] = 2705;
    big.controller.state().configDirty = true;
    big.Login();
    big.Send(Programming(54));
    // Ten hex digits are skipped for station, function, byte count, sub-function and node count.
    // Address 0x8123 is sent as page 0x0F and 0x0123, while memory is indexed by the full address.
    EXPECT_EQ(Hex(WriteLogic(0x8123, {{7, 0}})).substr(10, 6), "0F0123");
    EXPECT_EQ(big.Send(WriteLogic(0x8123, {{7, 0}})).at(1), 126);
    EXPECT_EQ(big.controller.memory().logic[0x8123].type, 7);
}

TEST(KsimRequests, WriteLogicRefusesUnknownNodesWithCode5) {
    Rig rig;
    rig.Login();
    EXPECT_EQ(rig.Send(WriteLogic(2705, {{4, 0}, {40, 0}})).at(1), 0x8D);
    EXPECT_EQ(rig.LatchedCode(), 5);
    // The first node was valid, yet 2705 still holds the end node: the whole request is checked
    // before any of it is stored.
    EXPECT_EQ(rig.controller.memory().logic[2705].type, 5) << "nothing written";
    EXPECT_EQ(rig.Send(WriteLogic(2705, {{0x3F, 16}})).at(1), 126) << "function 31, sub-code 1";
}

TEST(KsimRequests, ClearLogicLeavesSegmentEndsAndTheBatteryCoil) {
    Rig rig({}, Unpaced(), ModelChoice{.segments = 3, .batteryCoil = 5});
    rig.Login();
    int usage = rig.controller.layout().coilUsage;
    // Marks the first 32 coils as used, so the check after Clear shows that the bits were really
    // removed.
    rig.Send(WriteWords(usage, {0xFFFF, 0xFFFF}));
    rig.Send(Programming(43));
    Bytes logic = rig.Send(ReadLogic(rig.controller.layout().logicStart, 4));
    // Three segments leave three end nodes: the first two carry 1 because another segment follows,
    // the last carries 0. The fourth node is plain end-of-logic filling.
    EXPECT_EQ(Hex(Bytes(logic.begin() + 8, logic.end() - 2)), "050001050001050000050000");
    // Coil 1 is the top bit of the first usage word, so coil 5 is bit 11, 0x0800.
    EXPECT_EQ(rig.Words(usage, 2), (std::vector<uint16_t>{0x0800, 0}));
}

// A new configuration: 53 holds the controller off, the table is written
// word by word, 54 applies it, Start runs it.
TEST(KsimLifeCycle, ConfigurationDownloadReplacesTheLayout) {
    Rig rig;
    rig.Login();
    // Old logic is put in place so that the last check can tell that the new layout begins empty.
    rig.Send(WriteLogic(2705, {{4, 0}, {5, 0}}));
    rig.Send(Programming(1));
    rig.Send(Programming(53));
    EXPECT_EQ(rig.Send(Poll()).at(3) & 4, 4) << "dim awareness";
    EXPECT_EQ(rig.Send(Programming(54)).at(4), 0) << "the old table is still valid";
    std::vector<uint16_t> table =
        ksim::BuildK12Configuration({.q0 = 512, .q1 = 512, .q3 = 64, .q4 = 1024, .segments = 2});
    // The table goes out in runs of eight words; the minimum shortens the last run if the size is
    // not a multiple of eight.
    for (size_t a = 0; a < table.size(); a += 8) {
        std::vector<uint16_t> run(table.begin() + a, table.begin() + std::min(a + 8, table.size()));
        ASSERT_EQ(rig.Send(WriteWords(static_cast<int>(a), run)).at(1), 126);
    }
    // The table memory already holds the new words, but the layout in use keeps the old 256 coils
    // until sub-function 54 applies them.
    EXPECT_EQ(rig.Word(53), 512) << "written words read back before they apply";
    EXPECT_EQ(rig.controller.layout().q0, 256);
    EXPECT_EQ(rig.Send(Programming(54)).at(4), 0);
    EXPECT_EQ(rig.Send(Programming(2)).at(1), 126);
    rig.Send(Programming(54));
    rig.Send(Programming(43));
    const ksim::Layout &l = rig.controller.layout();
    EXPECT_EQ(l.q0, 512);
    EXPECT_EQ(l.segments, 2);
    EXPECT_EQ(l.logicStart, table[75]);
    // Mask 5 picks bit 0, running, and bit 2, dim awareness, so 1 means the first without the
    // second.
    EXPECT_EQ(rig.Send(Poll()).at(3) & 5, 1) << "running, not dim";
    Bytes logic = rig.Send(ReadLogic(l.logicStart, 2));
    EXPECT_EQ(Hex(Bytes(logic.begin() + 8, logic.end() - 2)), "050001050000");
}

TEST(KsimLifeCycle, BlankControllerIsDimUntilConfigured) {
    Rig rig;
    rig.controller.PowerUpBlank();
    rig.Login();
    // Query 54 answers 1 while there is no valid table and 0 once one has been applied. Start is
    // refused in the meantime with latched code 9.
    EXPECT_EQ(rig.Send(Programming(54)).at(4), 1);
    EXPECT_EQ(rig.Words(72, 2), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(rig.Send(Programming(2)).at(1), 0x8D);
    EXPECT_EQ(rig.LatchedCode(), 9);
    EXPECT_EQ(rig.Word(105) & 0x2001, 0x2001);
    rig.Send(Programming(53));
    std::vector<uint16_t> table = ksim::BuildK12Configuration({});
    // The braces hold two iterators, which do not convert to words, so the vector takes them as a
    // range and not as two values.
    for (size_t a = 0; a < table.size(); a += 8)
        rig.Send(WriteWords(static_cast<int>(a),
                            {table.begin() + a, table.begin() + std::min(a + 8, table.size())}));
    EXPECT_EQ(rig.Send(Programming(54)).at(4), 0);
    EXPECT_EQ(rig.Send(Programming(2)).at(1), 126);
    EXPECT_EQ(rig.Word(105), 0);
}

// A configuration that does not hold together describes no tables: the
// controller is dim, and the references and listings find nothing, rather
// than reaching past the memory with the table's sizes.
TEST(KsimLifeCycle, InvalidConfigurationHasNoTables) {
    std::vector<uint16_t> table = ksim::BuildK12Configuration({});
    table[53] = 4096; // 4096 coils do not fit below the top of page 15
    Rig rig;
    rig.controller.LoadConfiguration(table);
    ASSERT_TRUE(rig.controller.state().dim);
    bool save = false, quit = false;
    // Coil 4000 lies within the 4096 that the table claims, and 17 and 40001 exist in the default
    // model, so a refusal shows that no table is described at all.
    for (const char *command : {"get 04000", "set 00017 1", "get 40001"})
        EXPECT_EQ(
            ksim::ControlCommand(command, rig.controller, rig.station, rig.trace, 0, save, quit)
                .at(0)
                .substr(0, 3),
            "ERR")
            << command;
    EXPECT_EQ(ksim::DumpListing(rig.controller, "state"), "");
    EXPECT_EQ(ksim::DumpListing(rig.controller, "messages").find("\nMESSAGE "), std::string::npos);
}

TEST(KsimLifeCycle, StartWithBrokenLogicStaysStoppedAndSaysWhy) {
    struct Case {
        const char *what;
        std::vector<WireNode> nodes;
        uint16_t bits;
    };
    // Filling all 1311 places overwrites the default end node, so a search for the end runs off
    // the logic. The first node is a valid segment start, which leaves the missing end as the one
    // error.
    std::vector<WireNode> endless(1311, {7, 0});
    endless[0] = {4, 0};
    Case cases[] = {
        {"no end of logic", endless, 0x0100},
        {"no SON at the segment start", {{8, 0}, {5, 0}}, 0x0400},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.Login();
        // Nodes are sent eight at a time: 1311 nodes make 163 full requests and a last one of 7.
        for (size_t i = 0; i < c.nodes.size(); i += 8)
            rig.Send(WriteLogic(
                2705 + static_cast<int>(i),
                {c.nodes.begin() + i, c.nodes.begin() + std::min(i + 8, c.nodes.size())}));
        // Start itself is acknowledged; the failure shows in word 105, port stop combined with the
        // reason bit, for example 0x8100 for the missing end.
        EXPECT_EQ(rig.Send(Programming(2)).at(1), 126) << c.what;
        EXPECT_EQ(rig.Word(105), 0x8000 | c.bits) << c.what;
        EXPECT_EQ(rig.Word(101) & 0x40, 0x40) << c.what;
    }
}

TEST(KsimRequests, MessagesAreWrittenAndCleared) {
    Rig rig({}, Unpaced(), ModelChoice{.messages = 10, .messageWords = 200});
    rig.Login();
    EXPECT_EQ(rig.Word(2705), 0xFFFF) << "empty slots";
    // The first slot gets offset 0 and the message fills 2715 to 2717. The test then sets word 158
    // to that last address and the next word to 1 message, because writing the text does not do so
    // here.
    rig.Send(WriteWords(2705, {0}, 57));
    rig.Send(WriteWords(2715, {0x8003, 1, 0x4142}, 57));
    rig.Send(WriteWords(158, {2717, 1}));
    EXPECT_EQ(rig.Words(2715, 3), (std::vector<uint16_t>{0x8003, 1, 0x4142}));
    // Clearing empties the slots to 0xFFFF, sets the pointer back to 2714, one before the text
    // area, and zeroes the text.
    rig.Send(Programming(58));
    EXPECT_EQ(rig.Words(2705, 2), (std::vector<uint16_t>{0xFFFF, 0xFFFF}));
    EXPECT_EQ(rig.Words(158, 2), (std::vector<uint16_t>{2714, 0}));
    EXPECT_EQ(rig.Word(2715), 0);
}

TEST(KsimRequests, ExtendedRegistersByFileAndRecord) {
    Rig rig({}, Unpaced(), ModelChoice{.extendedRow = 2});
    // Two files: a full one of 10000 registers and a second of 6383, so the last address is 16382.
    EXPECT_EQ(rig.Words(171, 2), (std::vector<uint16_t>{2, 6383}));
    Bytes written = rig.Send(WriteExtended(16380, {7, 8, 9}));
    Bytes request = WriteExtended(16380, {7, 8, 9});
    EXPECT_EQ(Hex(Bytes(written.begin(), written.end() - 2)),
              Hex(Bytes(request.begin(), request.end() - 2)));
    Bytes reply = rig.Send(ReadExtended(16380, 3));
    // The data is a byte count of 8, then a group length of 7 (one type byte, 6, and three words).
    EXPECT_EQ(Hex(reply), Hex(Frame({1, 20, 8, 7, 6, 0, 7, 0, 8, 0, 9})));
    // The three registers would run to 16383, one past the end. The exception function is 20 + 128
    // = 0x94.
    EXPECT_EQ(Hex(rig.Send(ReadExtended(16381, 3))), Hex(Frame({1, 0x94, 2})));
    // 9999 is the last record of the first file and 10000 opens the second, so the two words come
    // from different files.
    EXPECT_EQ(Hex(rig.Send(ReadExtended(9999, 2))).substr(10, 8), "00000000")
        << "across a file boundary";
}

TEST(KsimRequests, HoldingRegistersByFunctions3And16) {
    Rig rig;
    rig.controller.memory().page15[48 + 2] = 0x1234;
    // Function 3 counts registers from zero, so address 2 is 40003, kept at offset 48 + 2 of page
    // 15.
    EXPECT_EQ(Hex(rig.Send(Frame({1, 3, 0, 2, 0, 1}))), Hex(Frame({1, 3, 2, 0x12, 0x34})));
    // Starting at 2047, four registers would end at 2050, beyond the 2048 of the model: exception
    // 2. A count of zero below gives exception 3.
    EXPECT_EQ(Hex(rig.Send(Frame({1, 3, 0x07, 0xFF, 0, 4}))), Hex(Frame({1, 0x83, 2})));
    EXPECT_EQ(Hex(rig.Send(Frame({1, 3, 0, 0, 0, 0}))), Hex(Frame({1, 0x83, 3})));
    EXPECT_EQ(Hex(rig.Send(Frame({1, 16, 0, 0, 0, 1, 2, 0xFF, 0xFF}))),
              Hex(Frame({1, 16, 0, 0, 0, 1})));
    EXPECT_EQ(rig.controller.memory().page15[48], 0xFFFF);
}

TEST(KsimRequests, DescriptorsArePaddedAndCounted) {
    Rig rig;
    Bytes first = rig.Send(Programming(42, {1}));
    ASSERT_EQ(first.size(), 5u + 17);
    EXPECT_EQ(Hex(Bytes(first.begin() + 4, first.end() - 2)), "038C008C0001001C0000FF464E303100");
    Bytes last = rig.Send(Programming(42, {18}));
    EXPECT_EQ(last[11], 0x3E);
    EXPECT_EQ(std::string(last.begin() + 15, last.begin() + 19), "FN18");
    EXPECT_EQ(rig.Send(Programming(42, {19})).at(1), 0x8D);
    EXPECT_EQ(rig.LatchedCode(), 5);

    // Loadable blocks of the configuration area follow the standard ones.
    Rig loaded;
    auto &w = loaded.controller.memory().page0;
    // The first word is the block's length, 8 words including itself. The descriptor is taken from
    // the bytes after it, so its name may straddle word boundaries.
    const uint16_t block[] = {8, 0x0204, 0x8010, 0x003F, 0x0000, 0x1041, 0x4243, 0x4400};
    std::copy(std::begin(block), std::end(block), w.begin() + 176);
    // The descriptor count goes from 18 to 19 to admit the new block. AdoptLayout is needed
    // because memory was changed directly, not through requests.
    w[89] = 185, w[98] = 19;
    loaded.controller.AdoptLayout();
    Bytes d = loaded.Send(Programming(42, {19}));
    EXPECT_EQ(Hex(Bytes(d.begin() + 4, d.begin() + 17)), "02048010003F00001041424344");
}

// Besides the frames, the trace tells what the requests did to the controller.
TEST(KsimTrace, RunStateConfigurationAndClearsAreTraced) {
    Rig rig;
    rig.Login();
    rig.Send(Programming(2));
    rig.Send(Programming(43));
    rig.Send(Programming(1));
    rig.Send(Programming(53));
    rig.Send(Programming(54));
    std::string all;
    // Cuts the leading field, which may vary, so that events compare exactly. A line without a
    // space stays whole, since npos + 1 wraps to 0.
    for (const std::string &line : rig.trace.recent())
        all += line.substr(line.find(' ') + 1) + "\n";
    for (const char *event : {"STATE STOP->RUN\n", "CLEAR LOGIC\n", "STATE RUN->STOP\n",
                              "CONFIG APPLY C=272 logic=2705+1311\n"})
        EXPECT_NE(all.find(event), std::string::npos) << event << " in\n" << all;
}

TEST(KsimRequests, ProgrammingExceptionsAs141OrFnPlus128) {
    Rig fixed;
    EXPECT_EQ(Hex(fixed.Send(Programming(1))), "018D070492");
    Rig plus({.exceptions = ksim::ExceptionStyle::Plus128});
    EXPECT_EQ(Hex(plus.Send(Programming(1))), Hex(Frame({1, 0xFE, 7})));
    // Under function 13 both styles agree, because 13 + 128 is 141, or 0x8D; under 126 the second
    // style gives 254, or 0xFE.
    EXPECT_EQ(Hex(plus.Send(Programming(1, {}, 13))), Hex(Frame({1, 0x8D, 7})));
}

// Realistic profile: Stop is acknowledged busy, the poll after the busy
// polls carries its own reply, and the line is busy for anything else.
TEST(KsimRequests, DeferredCompletionThroughPolls) {
    Rig rig({.profile = ksim::Profile::Realistic, .deferredPolls = 2});
    rig.Login();
    // With two deferred polls, the busy acknowledgement is followed by two busy polls, the
    // completed Stop on the third and ordinary status from the fourth.
    EXPECT_EQ(Hex(rig.Send(Programming(1))), "018D058553");
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 0x8E, 5})));
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 0x8E, 5})));
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 126, 2, 1, 0})));
    EXPECT_EQ(Hex(rig.Send(Poll())), Hex(Frame({1, 14, 3, 2, 0, 0})));
    EXPECT_EQ(rig.Send(ReadWords(101, 1)).at(1), 126);
}

// A request that is not a poll ends the wait for a deferred reply: the reply
// is dropped, so no later poll takes it for the answer to something else.
TEST(KsimRequests, ANewRequestDropsTheDeferredReply) {
    Rig rig({.profile = ksim::Profile::Realistic, .deferredPolls = 2});
    rig.Login();
    EXPECT_EQ(Hex(rig.Send(Programming(1))), "018D058553");
    EXPECT_EQ(rig.Send(ReadWords(101, 1)).at(1), 126) << "answered, not busy";
    // Function 0x0E without the exception bit means the poll found nothing pending; otherwise it
    // would bring 0x8E for busy or the Stop reply under 126.
    EXPECT_EQ(Hex(rig.Send(Poll())).substr(0, 4), "010E") << "the idle poll reply";
}

} // namespace
} // namespace ksimtest
