// The on-line editing commands, their refusals and the coil-usage table,
// against values worked out by hand on the default model (logic from node
// 2705, 1311 nodes; 256 coils, inputs from index 256; coil-usage table of
// 16 words at page-0 word 272).
#include <gtest/gtest.h>

#include <random>

#include "tests/ksim/rig.h"

namespace ksimtest {
namespace {

constexpr int kStart = 2705, kSize = 1311, kCoilTable = 272;
constexpr uint16_t kInput1 = 256; // 10001

// Logs in on construction, because edits are otherwise refused with code 10.
struct OnlineRig : Rig {
    OnlineRig() { Login(); }
    // Nodes from the address as hex in groups of nodes, read back over the line.
    std::string Logic(int at, int n) {
        Bytes r = Send(ReadLogic(at, n));
        // A refusal is too short to hold a node; returning it as text makes a failed comparison
        // show the bytes.
        if (r.size() <= 10) return "refused " + Hex(r);
        std::string out;
        // Node data starts at byte 8 and two check bytes follow it. For one node the reply has 13
        // bytes: i = 8 passes, and i = 11 stops because 11 + 2 is not below 13.
        for (size_t i = 8; i + 2 < r.size(); i += 3)
            out += (out.empty() ? "" : " ") + Hex(Bytes(r.begin() + i, r.begin() + i + 3));
        return out;
    }
    // The reply's function byte, and the code a refusal latched.
    int Code(const Bytes &request) {
        // Gives 0 for a reply of function 13, the latched code for the refusal 0x8D 7, -1 for no
        // usable reply and -2 for anything else. Requests must therefore use function 13: an
        // accepted one of function 126 would also give -2.
        Bytes r = Send(request);
        if (r.size() < 3) return -1;
        return r[1] == 13 ? 0 : r[1] == 0x8D && r[2] == 7 ? LatchedCode() : -2;
    }
    uint16_t CoilWord(int group) { return controller.memory().page0[kCoilTable + group]; }
    // The network of the worked example: contact 10001 driving coil 00001.
    void ContactCoil() {
        // The column goes in with header 0, and inserting its element then sets the header to 1. A
        // failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_EQ(Code(InsertNodes(kStart, {{4, 0}})), 0);
        ASSERT_EQ(Code(InsertNodes(kStart + 1, {{0, 0}})), 0);
        ASSERT_EQ(Code(InsertElement(kStart + 1, 1, kStart + 2, {{8, kInput1}})), 0);
        ASSERT_EQ(Code(InsertNodes(kStart + 3, {{0, 0}})), 0);
        ASSERT_EQ(Code(InsertCoil(kStart + 3, 1, kStart + 4, {12, 0})), 0);
    }
    // Returns a copy, so that it keeps the state before an edit for SameMemory to compare.
    ksim::Memory Snapshot() const { return controller.memory(); }
};

bool SameMemory(const ksim::Memory &a, const ksim::Memory &b) {
    return a.page0 == b.page0 && a.page15 == b.page15 && a.logic == b.logic;
}

TEST(KsimEdits, ContactAndCoilNetworkBuiltNodeByNode) {
    OnlineRig rig;
    rig.ContactCoil();
    EXPECT_EQ(rig.Logic(kStart, 6), "040000 000001 080100 000001 0C0000 050000");
    EXPECT_EQ(rig.CoilWord(0), 0x8000) << "coil 00001 taken";
    EXPECT_EQ(rig.Word(0x8000 + 0x378A), kStart + 5) << "end-of-logic address for USED=";
    ksim::Memory before = rig.Snapshot();
    EXPECT_EQ(Hex(rig.Send(InsertCoil(kStart + 3, 3, kStart + 5, {12, 0}))), "018D070492");
    EXPECT_EQ(rig.LatchedCode(), 6);
    EXPECT_TRUE(SameMemory(before, rig.Snapshot()));
    // Code 6 stays latched until a request is accepted; this plain read is enough to clear it.
    EXPECT_EQ(rig.Code(ReadWords(101, 1, 13)), 0);
    EXPECT_EQ(rig.LatchedCode(), 0) << "cleared by the next accepted request";
    // Deleting the coil frees it; a coil can then take its number again.
    EXPECT_EQ(rig.Code(DeleteCoil(kStart + 3, 0, kStart + 4)), 0);
    EXPECT_EQ(rig.CoilWord(0), 0);
    EXPECT_EQ(rig.Logic(kStart, 5), "040000 000001 080100 000000 050000");
    EXPECT_EQ(rig.Code(InsertCoil(kStart + 3, 1, kStart + 4, {13, 0})), 0) << "latched coil";
    EXPECT_EQ(rig.CoilWord(0), 0x8000);
    // Coil values count from 0: 17 is word 17 / 16 = 1, bit 0x8000 >> 1 = 0x4000. The bit of the
    // old coil must go at the same time.
    EXPECT_EQ(rig.Code(ReplaceCoil(kStart + 4, {12, 17})), 0) << "coil 00018";
    EXPECT_EQ(rig.CoilWord(0), 0);
    EXPECT_EQ(rig.CoilWord(1), 0x4000);
    // The coil is marked as taken by this very node, which must not count as a clash.
    EXPECT_EQ(rig.Code(ReplaceCoil(kStart + 4, {12, 17})), 0) << "its own number again";
    // The names below begin with a space and end with the line break, so each must close a trace
    // line.
    std::string trace;
    for (const std::string &line : rig.trace.recent())
        trace += line + "\n";
    for (const char *name :
         {" 13/8 insert nodes\n", " 13/12 insert element\n", " 13/17 insert coil\n",
          " 13/18 delete coil\n", " 13/15 replace coil\n"})
        EXPECT_NE(trace.find(name), std::string::npos) << name;
}

TEST(KsimEdits, InsertsAndDeletesMoveTheRestOfTheLogic) {
    OnlineRig rig;
    rig.ContactCoil();
    // Before the first node, in the middle, and just before the end of logic.
    EXPECT_EQ(rig.Code(InsertNodes(kStart, {{4, 0}})), 0);
    EXPECT_EQ(rig.Logic(kStart, 3), "040000 040000 000001");
    EXPECT_EQ(rig.Code(DeleteNodes(kStart, 1)), 0);
    EXPECT_EQ(rig.Code(InsertNodes(kStart + 3, {{0, 0}, {0, 0}})), 0);
    EXPECT_EQ(rig.Logic(kStart + 2, 4), "080100 000000 000000 000001");
    EXPECT_EQ(rig.Code(DeleteNodes(kStart + 3, 2)), 0);
    // Reading one node past the end shows that the place freed by the delete holds 050000 again.
    EXPECT_EQ(rig.Logic(kStart, 7), "040000 000001 080100 000001 0C0000 050000 050000");
    EXPECT_EQ(rig.Code(InsertNodes(kStart + 5, {{4, 0}})), 0) << "a new network at the end";
    EXPECT_EQ(rig.Code(DeleteNodes(kStart + 5, 1)), 0) << "the node just before the end";
    EXPECT_EQ(rig.Logic(kStart + 4, 2), "0C0000 050000");
    // Elements of one, two and three nodes in a new column.
    EXPECT_EQ(rig.Code(InsertNodes(kStart + 3, {{0, 0}})), 0);
    const std::vector<WireNode> timer{{17, 0}, {21, 0}}, add{{17, 0}, {17, 0}, {24, 0}};
    // Each element goes in behind the previous one: two nodes from +4, three from +6, one at +9.
    // The header passed along replaces the column's, so the last one, 0x3F, is what is read back.
    EXPECT_EQ(rig.Code(InsertElement(kStart + 3, 0x03, kStart + 4, timer)), 0);
    EXPECT_EQ(rig.Code(InsertElement(kStart + 3, 0x1F, kStart + 6, add)), 0);
    EXPECT_EQ(rig.Code(InsertElement(kStart + 3, 0x3F, kStart + 9, {{7, 0}})), 0);
    EXPECT_EQ(rig.Logic(kStart + 3, 8), "00003F 110000 150000 110000 110000 180000 070000 000001");
    // Deleting from the last element backwards keeps the addresses of the earlier ones valid,
    // while the header shrinks through 0x1F and 0x03 to 0.
    EXPECT_EQ(rig.Code(DeleteElement(kStart + 3, 0x1F, 1, kStart + 9)), 0);
    EXPECT_EQ(rig.Code(DeleteElement(kStart + 3, 0x03, 3, kStart + 6)), 0);
    EXPECT_EQ(rig.Code(DeleteElement(kStart + 3, 0, 2, kStart + 4)), 0);
    EXPECT_EQ(rig.Logic(kStart + 3, 3), "000000 000001 0C0000");
    EXPECT_EQ(rig.Code(DeleteNodes(kStart + 3, 1)), 0);
    EXPECT_EQ(rig.Logic(kStart, 6), "040000 000001 080100 000001 0C0000 050000");
}

TEST(KsimEdits, RefusedEditsChangeNothing) {
    OnlineRig rig;
    rig.ContactCoil();
    const int col = kStart + 3, coil = kStart + 4, eol = kStart + 5;
    // In these cases code 2 goes with addresses outside the logic or network, 5 with a node type,
    // header or number not allowed there, 6 with a coil in use, and 7 with a wrong count or a
    // position that does not fit. Coil values run from 0 to 255, so 256 is the first one refused.
    struct Case {
        const char *what;
        Bytes request;
        int code;
    } cases[] = {
        {"insert past the end of logic", InsertNodes(eol + 1, {{4, 0}}), 2},
        {"insert before the logic", InsertNodes(kStart - 1, {{4, 0}}), 2},
        {"delete the end of logic", DeleteNodes(eol, 1), 2},
        {"delete across the end", DeleteNodes(coil, 2), 2},
        {"delete of 0 nodes", DeleteNodes(coil, 0), 7},
        {"unknown node type", InsertNodes(kStart, {{0x3B, 0}}), 5},
        {"coil by insert", InsertNodes(kStart, {{12, 5}}), 5},
        {"end of logic by insert", InsertNodes(kStart, {{5, 0}}), 5},
        {"column start by 12", InsertElement(kStart + 1, 3, kStart + 3, {{0, 0}}), 5},
        {"coil by 12", InsertElement(kStart + 1, 3, kStart + 3, {{12, 5}}), 5},
        {"header bits 13-15", InsertElement(kStart + 1, 0x2003, kStart + 3, {{8, 1}}), 5},
        {"address 1 not a column start", InsertElement(kStart + 2, 3, kStart + 3, {{8, 1}}), 7},
        {"address 2 before address 1", InsertElement(col, 3, kStart + 2, {{8, 1}}), 7},
        {"address 2 in the next network", InsertCoil(kStart + 1, 3, eol + 1, {12, 9}), 2},
        {"coil beyond the coils", InsertCoil(col, 3, eol, {12, 256}), 5},
        {"coil in use", InsertCoil(col, 3, eol, {12, 0}), 6},
        {"18 on a contact", DeleteCoil(kStart + 1, 0, kStart + 2), 5},
        {"13 over a column start", DeleteElement(kStart + 1, 0, 2, kStart + 2), 7},
        {"15 on a contact", ReplaceCoil(kStart + 2, {12, 9}), 5},
        {"15 with a contact", ReplaceCoil(coil, {8, 9}), 5},
        {"page 15 node address", Programming(9, {1, 15, 0x0A, 0x91}, 13), 2},
        {"count byte of another layout", Programming(9, {1, 0, 0x0A, 0x91, 0}, 13), 7},
        {"19 block beyond the coils", ReplaceElement(1, 257, 0, 0, kStart + 2, {{8, 1}}), 5},
        {"19 over a column start", ReplaceElement(0, 0, 0, 0, kStart + 1, {{8, 1}}), 7},
    };
    // The cases share one rig and its addresses, so an edit accepted by mistake would also upset
    // the cases after it.
    for (const Case &c : cases) {
        ksim::Memory before = rig.Snapshot();
        EXPECT_EQ(rig.Code(c.request), c.code) << c.what;
        EXPECT_TRUE(SameMemory(before, rig.Snapshot())) << c.what;
    }
}

TEST(KsimEdits, FullLogicAreaRefusesInsertsWithCode1) {
    OnlineRig rig;
    auto &logic = rig.controller.memory().logic;
    logic[kStart] = {4, 0};
    // The last node is 2705 + 1311 - 1 = 4015. Filling stops at 4013, which leaves 4014 for the
    // end of logic and one node free, so two nodes do not fit and one does.
    for (int a = kStart + 1; a < kStart + kSize - 2; ++a)
        logic[a] = {7, 0};
    rig.controller.MarkLogicWritten(); // end of logic now at the last node but one
    ksim::Memory before = rig.Snapshot();
    EXPECT_EQ(rig.Code(InsertNodes(kStart + 1, {{7, 0}, {7, 0}})), 1);
    EXPECT_TRUE(SameMemory(before, rig.Snapshot()));
    EXPECT_EQ(rig.Code(InsertNodes(kStart + 1, {{6, 0}})), 0) << "one node still fits";
    EXPECT_EQ(rig.Code(InsertNodes(kStart + 1, {{6, 0}})), 1);
    EXPECT_EQ(logic[kStart + kSize - 1], (ksim::Node{5, 0}));
}

TEST(KsimEdits, CommandsNeedLogInAndNoMemoryProtect) {
    Rig rig;
    EXPECT_EQ(rig.Send(InsertNodes(kStart, {{4, 0}})).at(1), 0x8D);
    EXPECT_EQ(rig.LatchedCode(), 10);
    rig.Login();
    rig.controller.SetMemoryProtect(true);
    EXPECT_EQ(rig.Word(101) & 0x20, 0) << "bit 5 clear: memory protect on";
    // Protection covers both routes into the logic, the edit by function 13 and the direct write
    // by function 126.
    for (const Bytes &edit : {InsertNodes(kStart, {{4, 0}}), WriteLogic(kStart, {{4, 0}})}) {
        EXPECT_EQ(rig.Send(edit).at(1), 0x8D);
        EXPECT_EQ(rig.LatchedCode(), 4);
    }
    EXPECT_EQ(rig.Send(ReadLogic(kStart, 1)).at(1), 126) << "reads go on";
    rig.controller.SetMemoryProtect(false);
    EXPECT_EQ(rig.Send(InsertNodes(kStart, {{4, 0}})).at(1), 13);
}

// The commands answered through polls under the realistic profile leave
// the same memory as when they are answered at once.
TEST(KsimEdits, RealisticProfileEndsInTheSameMemory) {
    OnlineRig immediate;
    Rig realistic({.profile = ksim::Profile::Realistic, .deferredPolls = 2});
    realistic.Login();
    const Bytes forceOn = Programming(31, {1, 0, 3}, 13);
    const Bytes requests[] = {
        InsertNodes(kStart, {{4, 0}}),
        InsertNodes(kStart + 1, {{0, 0}}),
        InsertElement(kStart + 1, 1, kStart + 2, {{8, kInput1}}),
        InsertNodes(kStart + 3, {{0, 0}}),
        InsertCoil(kStart + 3, 1, kStart + 4, {12, 0}),
        InsertElement(kStart + 1, 3, kStart + 3, {{9, 3}}),
        DeleteElement(kStart + 1, 1, 1, kStart + 3),
        DeleteCoil(kStart + 3, 0, kStart + 4),
        DeleteNodes(kStart + 3, 1),
        forceOn,
    };
    for (const Bytes &request : requests) {
        ASSERT_EQ(immediate.Send(request).at(1), 13) << Hex(request);
        ASSERT_EQ(Hex(realistic.Send(request)), "018D058553") << Hex(request);
        Bytes reply;
        // Two polls are set to be deferred, so four leave room for the final reply. The size test
        // comes first because reply starts empty.
        for (int i = 0; i < 4 && (reply.size() < 2 || reply[1] != 13); ++i)
            reply = realistic.Send(Poll());
        ASSERT_EQ(reply.at(1), 13) << Hex(request);
    }
    EXPECT_TRUE(SameMemory(immediate.Snapshot(), realistic.controller.memory()));
}

// A destination block of a function moves with 19: its groups are taken
// whole; a block onto a taken group is refused and the old block kept.
TEST(KsimEdits, DestinationBlocksMoveOrStay) {
    OnlineRig rig;
    rig.ContactCoil(); // coil 00001 holds group 0
    const std::vector<WireNode> fn{{18, 32}, {17, 48}, {0x3C, 8}};
    ASSERT_EQ(rig.Code(InsertNodes(kStart + 3, {{0, 0}})), 0);
    ASSERT_EQ(rig.Code(InsertElement(kStart + 3, 7, kStart + 4, fn)), 0);
    // The first pair of arguments is the new block and the second the old one, each as groups of
    // 16 coils and first coil. Two groups from coil 33 are table words 2 and 3; 0, 0 means there
    // is no old block.
    EXPECT_EQ(rig.Code(ReplaceElement(2, 33, 0, 0, kStart + 4, fn)), 0) << "coils 33-64";
    EXPECT_EQ(rig.CoilWord(2), 0xFFFF);
    EXPECT_EQ(rig.CoilWord(3), 0xFFFF);
    ksim::Memory before = rig.Snapshot();
    const std::vector<WireNode> moved{{18, 0}, {17, 48}, {0x3C, 8}};
    EXPECT_EQ(rig.Code(ReplaceElement(2, 1, 2, 33, kStart + 4, moved)), 6) << "group 0 is taken";
    EXPECT_TRUE(SameMemory(before, rig.Snapshot()));
    // The new block, one group from coil 49, is word 3 and lies inside the old block of words 2
    // and 3. Its own groups must not count as taken; afterwards only word 2 is free.
    EXPECT_EQ(rig.Code(ReplaceElement(1, 49, 2, 33, kStart + 4, moved)), 0) << "onto its own";
    EXPECT_EQ(rig.CoilWord(2), 0);
    EXPECT_EQ(rig.CoilWord(3), 0xFFFF);
    // The node holds the value sent in the request, type 18 and 0, not one derived from the block.
    EXPECT_EQ(rig.Logic(kStart + 4, 1), "120000");
    EXPECT_EQ(rig.Code(ReplaceElement(0, 0, 1, 49, kStart + 4, moved)), 0) << "released";
    EXPECT_EQ(rig.CoilWord(3), 0);
}

// The coil-usage table as the ladder download builds it from the logic:
// one bit per coil node, and the battery coil.
std::vector<uint16_t> CoilsOfLogic(const ksim::Memory &m) {
    std::vector<uint16_t> table(16, 0);
    for (int a = kStart; a < kStart + kSize; ++a) {
        const ksim::Node &n = m.logic[a];
        // Only {5, 0} ends the walk; {5, 1} is a segment end with more logic behind it.
        if (n.type == 5 && n.value == 0) break;
        if ((n.type == 12 || n.type == 13) && n.value < 256)
            table[n.value / 16] |= static_cast<uint16_t>(0x8000 >> (n.value % 16));
    }
    return table;
}

// Random edits, valid and not: the table always matches the logic, a
// refused edit leaves memory as it was, and the logic stays walkable.
TEST(KsimEdits, RandomEditsKeepTheCoilTableTrue) {
    OnlineRig rig;
    rig.ContactCoil();
    // The fixed seed gives the same sequence of edits in each run, so a reported step can be
    // repeated.
    std::mt19937 random(7);
    auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    int accepted = 0;
    for (int step = 0; step < 400; ++step) {
        const auto &logic = rig.controller.memory().logic;
        int eol = kStart;
        // There is no bound here: the search relies on accepted edits leaving an end of logic in
        // place.
        while (!(logic[eol].type == 5 && logic[eol].value == 0))
            ++eol;
        // The + 1 lets the address fall on the end of logic itself. Walking back stops at a type
        // from 0 to 3, a column start, or at the first node, and may cross into an earlier
        // network, which yields some invalid pairs on purpose of the mix.
        int at = kStart + pick(eol - kStart + 1), column = at;
        while (column > kStart && logic[column].type > 3)
            --column;
        int header = pick(128);
        // Only 40 coil numbers are drawn, so that clashes with coils already in use turn up.
        WireNode coil{static_cast<uint8_t>(12 + pick(2)), static_cast<uint16_t>(pick(40))};
        Bytes request;
        switch (pick(7)) {
        case 0:
            request = InsertNodes(at, {{static_cast<uint8_t>(pick(2) ? 0 : 4), 0}});
            break;
        case 1:
            request = DeleteNodes(at, 1 + pick(2));
            break;
        case 2:
            request = InsertElement(column, header, at, {{8, kInput1}});
            break;
        case 3:
            request = DeleteElement(column, header, 1, at);
            break;
        case 4:
            request = InsertCoil(column, header, at, coil);
            break;
        case 5:
            request = DeleteCoil(column, header, at);
            break;
        default:
            request = ReplaceCoil(at, coil);
            break;
        }
        ksim::Memory before = rig.Snapshot();
        int code = rig.Code(request);
        // A negative code means no usable reply or an unexpected one, which is a failure even for
        // an invalid edit.
        ASSERT_GE(code, 0) << "step " << step;
        if (code == 0)
            ++accepted;
        else
            ASSERT_TRUE(SameMemory(before, rig.Snapshot())) << "step " << step;
        const ksim::Memory &m = rig.controller.memory();
        ASSERT_EQ(
            std::vector<uint16_t>(m.page0.begin() + kCoilTable, m.page0.begin() + kCoilTable + 16),
            CoilsOfLogic(m))
            << "step " << step;
    }
    // Without this count the test would also pass if each edit were refused.
    EXPECT_GT(accepted, 50) << "the sequence must mostly edit";
}

} // namespace
} // namespace ksimtest
