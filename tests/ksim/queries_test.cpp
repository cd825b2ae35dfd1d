// Locating, searching, forcing, function 16 and message frames, against
// values worked out by hand.
#include <gtest/gtest.h>

#include "tests/ksim/rig.h"

namespace ksimtest {
namespace {

// Sends programming requests (function 13) and register writes (function 16) to a controller on
// the test rig and compares the raw replies, and for writes the memory behind them, with
// hand-worked values. Small builders pack each request, Ask drops the check value from the reply,
// and LatchedCode fetches the reason after a refusal. Each test makes its own rig, so nothing
// carries over between tests, but within one test requests build on each other and their order
// matters.
constexpr int kStart = 2705;

// Two segments of three networks: contact-coil rungs, the third a normally
// closed contact of coil 00001 driving coil 00003.
const std::vector<WireNode> kTwoSegments = {
    {4, 0}, {0, 1}, {8, 256}, {0, 1}, {12, 0}, {5, 1}, // 2705-2710
    {4, 0}, {0, 1}, {8, 257}, {0, 1}, {12, 1},         // 2711-2715
    {4, 0}, {0, 1}, {9, 0},   {0, 1}, {12, 2}, {5, 0}, // 2716-2721
};

// Logs in on construction, so a test can start with programming requests at once; MessageRig
// inherits this.
struct QueryRig : Rig {
    explicit QueryRig(const ksim::ModelChoice &model = {}) : Rig({}, Unpaced(), model) { Login(); }
    // Returns void because ASSERT_EQ leaves through a bare return, so a refused write ends Load
    // but not the calling test.
    void Load(const std::vector<WireNode> &nodes) {
        ASSERT_EQ(Send(WriteLogic(kStart, nodes)).at(1), 126);
    }
    // The reply without its check value, as hex.
    std::string Ask(const Bytes &request) {
        Bytes r = Send(request);
        // The size test keeps end() - 2 from running before begin() when no reply came within the
        // horizon.
        return r.size() < 2 ? "none" : Hex(Bytes(r.begin(), r.end() - 2));
    }
};

// Hex written in groups for reading: "010D0B17 01 0001".
std::string Packed(const char *groups) {
    std::string s(groups);
    std::erase(s, ' ');
    return s;
}

Bytes Locate(int net) {
    return Programming(23, {static_cast<uint8_t>(net >> 8), static_cast<uint8_t>(net)}, 13);
}
Bytes SegmentEnd(int segment) {
    return Programming(24, {static_cast<uint8_t>(segment)}, 13);
}
// The mask has one byte for each byte of the node, type first and then the value: FF 00 00
// compares the type alone.
Bytes SearchNode(int from, WireNode node, Bytes mask) {
    Bytes p;
    PutNodeAddress(p, from);
    PutNodes(p, {node});
    p.insert(p.end(), mask.begin(), mask.end());
    return Programming(20, p, 13);
}
// Class 0 stands for coils and 1 for inputs, and ref counts from 1: class 1, ref 2 finds the node
// {8, 257}, since inputs start at index 256.
Bytes SearchReference(int from, int cls, int ref) {
    Bytes p;
    PutNodeAddress(p, from);
    p.push_back(static_cast<uint8_t>(cls));
    p.push_back(static_cast<uint8_t>(ref >> 8)), p.push_back(ref & 0xFF);
    return Programming(45, p, 13);
}

TEST(KsimQueries, LocateOnEmptyLogic) {
    QueryRig rig;
    // 97 is sub-function 23 (0x17) with its top bit set, the same form a search returns when it
    // finds nothing.
    EXPECT_EQ(Hex(rig.Send(Locate(1))), "010D02970CD499");
    EXPECT_EQ(rig.LatchedCode(), 0) << "an answer, not a refusal";
}

TEST(KsimQueries, NetworksAndSegmentEnds) {
    QueryRig rig;
    rig.Load(kTwoSegments);
    // Status 1 means the requested network exists; with 2 another one is returned: 7 falls back to
    // the last network, 3, and 0 to the first. Network 3 runs from 2716 (0A9C) to 2720 (0AA0), so
    // the closing node at 2721 is reported as the segment's end and not as part of the network.
    struct Case {
        Bytes request;
        const char *reply;
    } cases[] = {
        // st, network, 0, start, 0, end, segment
        {Locate(1), "010D0B17 01 0001 00 0A91 00 0A95 01"},
        {Locate(2), "010D0B17 01 0002 00 0A97 00 0A9B 02"},
        {Locate(3), "010D0B17 01 0003 00 0A9C 00 0AA0 02"},
        {Locate(7), "010D0B17 02 0003 00 0A9C 00 0AA0 02"},
        {Locate(0), "010D0B17 02 0001 00 0A91 00 0A95 01"},
        // 1, segment, last network, 0, end address
        {SegmentEnd(1), "010D0818 01 01 0001 00 0A96"},
        {SegmentEnd(2), "010D0818 01 02 0003 00 0AA1"},
        {SegmentEnd(3), "010D029800"},
        {SegmentEnd(0), "010D029800"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rig.Ask(c.request), Packed(c.reply)) << Hex(c.request);
}

// Found: the address in bytes 6-7 and the SON nodes from the search
// address to the found node in bytes 14-15; not found: count 2.
TEST(KsimQueries, SearchesCountNetworksFromTheirStart) {
    QueryRig rig;
    rig.Load(kTwoSegments);
    const Bytes all{0xFF, 0xFF, 0xFF}, typeOnly{0xFF, 0, 0};
    // From 2705 to 2713 (0A99) the walk passes the {4, 0} nodes at 2705 and 2711, hence 2; from
    // 2712 it passes none. A start on such a node counts it, so 2716 to 2720 gives 1. The closing
    // {5, 0} is not matched even when the search starts on it.
    struct Case {
        Bytes request;
        const char *reply;
    } cases[] = {
        {SearchNode(kStart, {8, 257}, all), "010D0D14 0100 0A99 080101 000000 0002"},
        {SearchNode(2712, {8, 257}, all), "010D0D14 0100 0A99 080101 000000 0000"},
        {SearchNode(2716, {12, 0}, typeOnly), "010D0D14 0100 0AA0 0C0002 000000 0001"},
        {SearchNode(kStart, {24, 0}, typeOnly), "010D029400"},
        {SearchNode(2721, {5, 0}, typeOnly), "010D029400"},
        {SearchReference(kStart, 0, 1), "010D0D2D 0100 0A95 0C0000 000000 0001"},
        {SearchReference(2710, 0, 1), "010D0D2D 0100 0A9E 090000 000000 0002"},
        {SearchReference(kStart, 1, 2), "010D0D2D 0100 0A99 080101 000000 0002"},
        {SearchReference(kStart, 4, 1), "010D02AD00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rig.Ask(c.request), Packed(c.reply)) << Hex(c.request);
    // Bad arguments get an exception and latch a code, unlike a search without a match: an
    // unsupported class, reference 0, one past the last coil, and a start address below the logic.
    for (const Bytes &bad : {SearchReference(kStart, 2, 1), SearchReference(kStart, 0, 0),
                             SearchReference(kStart, 0, 257), SearchNode(100, {8, 0}, all)}) {
        EXPECT_EQ(rig.Ask(bad), "018D07") << Hex(bad);
        EXPECT_NE(rig.LatchedCode(), 0) << Hex(bad);
    }
}

// Sub-function 28 sets a disable flag and 27 clears it; 31 sets a state bit and 30 clears it.
Bytes DiscreteCommand(int sub, int cls, int ref) {
    return Programming(
        sub, {static_cast<uint8_t>(cls), static_cast<uint8_t>(ref >> 8), static_cast<uint8_t>(ref)},
        13);
}

// Default model: coil states from state word 0, inputs from 16, coil
// disable flags from 0x34E0, input disable flags from 0x34F0.
TEST(KsimForcing, DisableAndForceSetTheirBits) {
    QueryRig rig;
    // Bits count from the top of a word: reference 5 is 0x8000 >> 4 = 0x0800, 17 opens the next
    // word with 0x8000, and 256 is the lowest bit of the sixteenth. The rows share one rig, so
    // rows 27 and 30 clear what earlier rows set.
    struct Case {
        int sub, cls, ref, word;
        uint16_t after;
    } cases[] = {
        {28, 0, 5, 0x34E0, 0x0800}, {27, 0, 5, 0x34E0, 0},    {28, 1, 17, 0x34F1, 0x8000},
        {31, 1, 3, 16, 0x2000},     {31, 0, 256, 15, 0x0001}, {30, 1, 3, 16, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rig.Ask(DiscreteCommand(c.sub, c.cls, c.ref)),
                  Hex(Bytes{1, 13, 2, static_cast<uint8_t>(c.sub), 0}))
            << c.sub << " " << c.ref;
        EXPECT_EQ(rig.Word(0x8000 + c.word), c.after) << c.sub << " " << c.ref;
    }
    for (const Bytes &bad : {DiscreteCommand(31, 2, 1), DiscreteCommand(31, 0, 0),
                             DiscreteCommand(28, 0, 257), DiscreteCommand(31, 1, 257)}) {
        EXPECT_EQ(rig.Ask(bad), "018D07") << Hex(bad);
        EXPECT_EQ(rig.LatchedCode(), 5) << Hex(bad);
    }
    // After sub-function 26 even a force within range is refused, with code 10 in place of 5.
    rig.Send(Programming(26));
    EXPECT_EQ(rig.Ask(DiscreteCommand(31, 0, 1)), "018D07");
    EXPECT_EQ(rig.LatchedCode(), 10);
}

// Function 16 from the frame layout: [A, 16, start, N, 2N, values], start =
// reference - 1 into the 4xxxx table (state word 48 on).
TEST(KsimRegisters, Function16WritesAndRefuses) {
    QueryRig rig;
    // Start 9 is reference 40010, so the two values land in state words 57 and 58.
    Bytes write = Frame({1, 16, 0x00, 0x09, 0x00, 0x02, 0x04, 0x12, 0x34, 0xFF, 0xFF});
    EXPECT_EQ(Hex(rig.Send(write)), Hex(Frame({1, 16, 0x00, 0x09, 0x00, 0x02})));
    EXPECT_EQ(rig.Words(0x8000 + 48 + 9, 2), (std::vector<uint16_t>{0x1234, 0xFFFF}));
    Bytes beyond = Frame({1, 16, 0x07, 0xFF, 0x00, 0x02, 0x04, 0, 1, 0, 2});
    EXPECT_EQ(Hex(rig.Send(beyond)), Hex(Frame({1, 0x90, 2})));
    rig.controller.SetMemoryProtect(true);
    Bytes one = Frame({1, 16, 0x00, 0x00, 0x00, 0x01, 0x02, 0, 7});
    EXPECT_EQ(Hex(rig.Send(one)), Hex(Frame({1, 0x90, 4})));
    // Still 0, so the write refused under memory protect stored nothing.
    EXPECT_EQ(rig.Word(0x8000 + 48), 0);
}

// ------------------------------------------------------------- messages

// Ten messages in 200 words: pointer table at word 2705, area at 2715.
constexpr int kTable = 2705, kArea = 2715;

// The count byte gives words, not bytes; each word follows high byte first.
Bytes Frame55(int m, int flag, const std::vector<uint16_t> &words) {
    Bytes p{static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m), static_cast<uint8_t>(flag),
            static_cast<uint8_t>(words.size())};
    for (uint16_t w : words)
        p.push_back(w >> 8), p.push_back(w & 0xFF);
    return Programming(55, p, 13);
}

// A message of n words as the editor sends it: header length 0, word 1 the
// number, then n - 2 data words.
std::vector<uint16_t> Message(int m, int n) {
    // The length bits stay clear here and the controller fills them in: 17 words are stored with
    // the header 0x8011.
    std::vector<uint16_t> w{0x8000, static_cast<uint16_t>(m)};
    for (int i = 2; i < n; ++i)
        w.push_back(static_cast<uint16_t>(0x4100 + i));
    return w;
}

struct MessageRig : QueryRig {
    MessageRig() : QueryRig({.messages = 10, .messageWords = 200}) {}
    // In frames of at most 17 words; the code of the last refusal or 0.
    int Write(int m, const std::vector<uint16_t> &words) {
        int code = 0;
        for (size_t at = 0; at < words.size(); at += 17) {
            size_t end = std::min(words.size(), at + 17);
            // Flag 1 carries a whole message, 0 opens one, 2 continues it and 255 closes it. 18
            // words go out as 17 with flag 0 and 1 with flag 255.
            int flag = words.size() < 18 ? 1 : at == 0 ? 0 : end == words.size() ? 255 : 2;
            Bytes r = Send(
                Frame55(m, flag, std::vector<uint16_t>(words.begin() + at, words.begin() + end)));
            if (r.at(1) != 13) code = LatchedCode();
        }
        return code;
    }
    int Delete(int m) {
        Bytes r =
            Send(Programming(56, {static_cast<uint8_t>(m >> 8), static_cast<uint8_t>(m)}, 13));
        return r.at(1) == 13 ? 0 : LatchedCode();
    }
    // Slots of messages 1 to 4, each an offset from kArea; 0xFFFF marks an empty slot.
    std::vector<uint16_t> Pointers() { return Words(kTable, 4); }
};

TEST(KsimMessages, FramesMakeMessagesWithTheirHeaders) {
    MessageRig rig;
    EXPECT_EQ(rig.Write(1, Message(1, 17)), 0);
    EXPECT_EQ(rig.Write(2, Message(2, 18)), 0);
    EXPECT_EQ(rig.Write(3, Message(3, 40)), 0);
    EXPECT_EQ(rig.Pointers(), (std::vector<uint16_t>{0, 17, 35, 0xFFFF}));
    EXPECT_EQ(rig.Words(kArea, 2), (std::vector<uint16_t>{0x8011, 1}));
    EXPECT_EQ(rig.Words(kArea + 17, 2), (std::vector<uint16_t>{0x8012, 2}));
    std::vector<uint16_t> third = rig.Words(kArea + 35, 40);
    std::vector<uint16_t> sent = Message(3, 40);
    sent[0] = 0x8028;
    EXPECT_EQ(third, sent) << "a 40-word message in frames 0, 2, 255";
    // Word 158 holds the address of the last used area word and 159 the highest message in use: 17
    // + 18 + 40 = 75 words end at 2789.
    EXPECT_EQ(rig.Words(158, 2), (std::vector<uint16_t>{kArea + 75 - 1, 3}));

    EXPECT_EQ(rig.Delete(2), 0);
    // Message 3 moves down by the 18 deleted words, from offset 35 to 17, but keeps its number and
    // slot.
    EXPECT_EQ(rig.Pointers(), (std::vector<uint16_t>{0, 0xFFFF, 17, 0xFFFF}));
    EXPECT_EQ(rig.Words(kArea + 17, 40), sent) << "the gap closed";
    // 17 + 40 = 57 words remain, and the first word behind them is cleared.
    EXPECT_EQ(rig.Words(kArea + 57, 1), std::vector<uint16_t>{0});
    EXPECT_EQ(rig.Words(158, 2), (std::vector<uint16_t>{kArea + 57 - 1, 3}));
    EXPECT_EQ(rig.Delete(2), 0) << "an empty slot";
    EXPECT_EQ(rig.Delete(3), 0);
    // The highest number drops from 3 to 1 because slot 2 is already empty.
    EXPECT_EQ(rig.Words(158, 2), (std::vector<uint16_t>{kArea + 17 - 1, 1}));
    // Rewriting a number replaces its message.
    EXPECT_EQ(rig.Write(1, Message(1, 5)), 0);
    EXPECT_EQ(rig.Words(kArea, 1), std::vector<uint16_t>{0x8005});
    EXPECT_EQ(rig.Words(158, 2), (std::vector<uint16_t>{kArea + 5 - 1, 1}));
}

TEST(KsimMessages, RefusedFramesAndFullArea) {
    MessageRig rig;
    EXPECT_EQ(rig.Write(1, Message(1, 57)), 0);
    // The total of 201 is one word more than the area holds, while 143 words fit exactly.
    EXPECT_EQ(rig.Write(2, Message(2, 144)), 3) << "57 + 144 words";
    EXPECT_EQ(rig.Pointers()[1], 0xFFFF);
    EXPECT_EQ(rig.Write(2, Message(2, 143)), 0) << "fills the area";
    EXPECT_EQ(rig.Words(158, 1), std::vector<uint16_t>{kArea + 200 - 1});
    for (int m : {0, 11, 65535})
        EXPECT_EQ(rig.Write(m, Message(m, 3)), 8) << m;
    ksim::Memory before = rig.controller.memory();
    std::vector<uint16_t> piece(17, 0x4141);
    EXPECT_EQ(rig.Ask(Frame55(3, 2, piece)), "018D07") << "a following frame first";
    EXPECT_EQ(rig.LatchedCode(), 7);
    EXPECT_EQ(rig.Ask(Frame55(3, 0, piece)), "010D023700");
    EXPECT_EQ(rig.Ask(Frame55(4, 2, piece)), "018D07") << "another number in the middle";
    EXPECT_EQ(rig.Ask(Frame55(3, 255, piece)), "018D07") << "the collection was dropped";
    EXPECT_EQ(rig.Ask(Frame55(3, 1, std::vector<uint16_t>(18, 0))), "018D07") << "18 words";
    // The opening frame for message 3 was accepted, yet page0 equals the snapshot: a message
    // collected only in part leaves no trace there.
    EXPECT_EQ(rig.controller.memory().page0, before.page0);
}

} // namespace
} // namespace ksimtest
