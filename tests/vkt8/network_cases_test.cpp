// The placing, link and reading cases of the network editor against KSIM:
// the message, the sub-functions KSIM received and the network KSIM holds
// afterwards, node for node, with the editor showing it.
#include <gtest/gtest.h>

#include <functional>

#include "ksim_editor.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"

namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plclink::LinkNode;
using vkt8::test::KsimEditor;

// A zero header means a column with no occupied rows and no links, which is what the editor leaves
// in the columns it has to create on the way to a later one.
std::vector<LinkNode> EmptyColumns(std::vector<LinkNode> n, int count) {
    for (int i = 0; i < count; ++i)
        n.push_back({0, 0});
    return n;
}

// An empty `sent` is not compared at all, so a refusal is judged by its message and by the
// unchanged network.
struct Case {
    const char *what;
    std::vector<plat::KeyCode> keys; // after network 1 was read
    std::string message;             // then on row 2 ("" none)
    std::vector<LinkNode> expected;  // network 1 at the end (empty: as it was)
    std::vector<int> sent = {};      // the sub-functions of 13 sent by the keys, when given
    std::function<void(KsimEditor &)> check = {};
};

TEST(Vkt8NetworkCases, PlacingLinksAndRefusalsOnKsim) {
    using V = std::vector<plat::KeyCode>;
    const auto relay = V{K::Char('l'), K::Enter, K::Enter};
    const auto math = V{K::Char('l'), K::Enter, K::Char('m'), K::Enter};
    // Joins key sequences into one script, so a case reads as moves, menu choices and entries.
    auto join = [](std::initializer_list<V> parts) {
        V all;
        for (const V &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const V down4 = {K::Down, K::Down, K::Down, K::Down};
    const V tabs5 = {K::Tab, K::Tab, K::Tab, K::Tab, K::Tab};
    // The closing Enter is part of the sequence, so a case must not add its own after a text.
    auto text = [](std::string_view t) {
        V keys;
        for (char ch : t)
            keys.push_back(K::Char(static_cast<uint8_t>(ch)));
        keys.push_back(K::Enter);
        return keys;
    };
    // Each case starts from a network of one start node with the cursor at row 1, column 1. Left
    // wraps to column 11, and four Downs lead to row 5. A three-node block there fills rows 5 to
    // 7, header 0x70; from row 6 it would need an eighth row and is refused.
    const Case cases[] = {
        {"a 3-node ADD at row 6", join({down4, {K::Down}, math, {K::Enter}}), "ROW BLOCK", {}},
        {"a 3-node ADD at row 5",
         join({down4, math, {K::Enter, K::Enter, K::Enter, K::Enter}}),
         "",
         {{4, 0}, {0, 0x70}, {17, 0}, {17, 0}, {24, 0}},
         {8, 12}},
        {"a contact in column 11",
         join({{K::Left}, relay, {K::Enter}}),
         "NOT ALLOWED IN COLUMN 11",
         {}},
        // Column starts made from the left, each after the one before, then
        // the coil by 17.
        {"a coil in column 11 with nothing to its right",
         join({{K::Left}, relay, tabs5, {K::Enter}, text("00001")}),
         "",
         [] {
             // Ten empty columns, then column 11 with row 1 occupied and the coil, 00001 held as
             // 0. That makes eleven column starts, hence eleven times 8 before the 17.
             auto n = EmptyColumns({{4, 0}}, 10);
             n.push_back({0, 1});
             n.push_back({12, 0});
             return n;
         }(),
         {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 17}},
        {"a coil whose row a link to its right touches",
         join({{K::Right, K::Right, K::Right, K::Right},
               relay,
               {K::Char('v'), K::Enter, K::Esc, K::Left, K::Left, K::Enter},
               tabs5,
               {K::Enter}}),
         "ROW BLOCK",
         [] {
             // Four Rights put the link in column 5, behind four empty columns. The refused coil
             // adds nothing.
             auto n = EmptyColumns({{4, 0}}, 4);
             n.push_back({0, 0x80});
             return n;
         }()},
        {"a link under row 7",
         join({{K::Down, K::Down, K::Down, K::Down, K::Down, K::Down},
               relay,
               {K::Char('v'), K::Enter}}),
         "VERTICAL SHORT BLOCKED",
         {}},
        {"a link under row 1",
         join({relay, {K::Char('v'), K::Enter}}),
         "",
         {{4, 0}, {0, 0x80}},
         {8, 7},
         [](KsimEditor &k) {
             EXPECT_EQ(k.h.screen.Text(4, 8, 1), "┬"_cp);
             EXPECT_EQ(k.h.screen.Text(5, 8, 1), "│"_cp);
             EXPECT_EQ(k.h.screen.Text(7, 8, 1), "┴"_cp);
         }},
        // The block keeps its name when its top node is drawn again.
        {"a T0.1 timer with its references",
         join({{K::Char('l'), K::Enter, K::Char('t'), K::Enter, K::Tab, K::Enter},
               text("100"),
               text("40001")}),
         "",
         {{4, 0}, {0, 3}, {16, 100}, {22, 48}},
         {8, 12, 7, 7},
         [](KsimEditor &k) { EXPECT_EQ(k.h.screen.Text(6, 3, 4), "T0.1"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The ladder needs a directory of its own, because its file must be there before
        // KsimEditor and its own directory are constructed.
        testsupport::ScratchDir ladder;
        KsimEditor k({"--ladder", vkt8::test::WriteLadder(ladder.path, {{4, 0}})});
        ASSERT_TRUE(k.LogIn());
        size_t mark = 0;
        k.h.keys.Type("r", K::Enter, "1", K::Enter);
        // The mark is set once the network has been read, so the requests of log-in and reading
        // stay out of the comparison with `sent`.
        k.h.keys.Then([&] { mark = k.Requests().size(); });
        for (plat::KeyCode key : c.keys)
            k.h.keys.Type(key);
        // Message and screen have to be checked at this point of the script, before the Enter and
        // the Escapes below change them.
        k.h.keys.Then([&] {
            EXPECT_EQ(k.Row2(), c.message);
            if (c.check) c.check(k);
        });
        // Typed only when there is a message to take off; otherwise it would be one more key to
        // the editor.
        if (!c.message.empty()) k.h.keys.Type(K::Enter);
        k.Leave();
        // Everything typed above is only queued; it runs here, and KSIM's state is worth reading
        // only afterwards.
        k.RunEditorMenu();

        if (!c.sent.empty()) {
            EXPECT_EQ(k.SubFunctionsSince(mark), c.sent);
        }
        const vkt8::test::KsimLogic logic = k.Logic();
        EXPECT_TRUE(logic.faults.empty());
        // Exactly one network may remain, and the next lines index it, so a different count ends
        // the test.
        ASSERT_EQ(logic.networks.size(), 1u);
        const std::vector<LinkNode> unchanged = {{4, 0}};
        EXPECT_EQ(logic.networks[0].nodes, c.expected.empty() ? unchanged : c.expected);
        vkt8::test::ExpectShownAsKsim(k, logic);
    }
}

// Clearing a network whose second column holds only a link, and deleting it:
// no column start is left behind to join the network before.
TEST(Vkt8NetworkCases, ClearingANetworkWithALinkOnlyColumn) {
    testsupport::ScratchDir ladder;
    KsimEditor k(
        {"--ladder",
         vkt8::test::WriteLadder(ladder.path,
                                 {{4, 0}, {0, 1}, {8, 256}, {0, 0x80}, {4, 0}, {0, 1}, {8, 257}})});
    ASSERT_TRUE(k.LogIn());
    // Reads network 1, clears it and confirms with y.
    k.h.keys.Type("r", K::Enter, "1", K::Enter, "c", K::Enter, K::Enter, "y");
    k.Leave();
    k.RunEditorMenu();
    const vkt8::test::KsimLogic logic = k.Logic();
    EXPECT_TRUE(logic.faults.empty()) << ::testing::PrintToString(logic.faults);
    ASSERT_EQ(logic.networks.size(), 1u);
    // The contact value 257 shows that the survivor is the former second network; the first one
    // held 256.
    EXPECT_EQ(logic.networks[0].nodes, (std::vector<LinkNode>{{4, 0}, {0, 1}, {8, 257}}));
    vkt8::test::ExpectShownAsKsim(k, logic);
}

// A network of 20 nodes is read in reads of 8, 8 and 4; PgDn on network 1
// locates network 1 again.
TEST(Vkt8NetworkCases, ATwentyNodeNetworkAndPagingDownFromOne) {
    // Four nodes here and two for each of columns 2 to 9 make 4 + 16 = 20.
    std::vector<LinkNode> net = {{4, 0}, {0, 3}, {8, 256}, {9, 4}};
    for (int c = 2; c <= 9; ++c)
        net.push_back({0, 1}), net.push_back({7, 0});
    testsupport::ScratchDir ladder;
    KsimEditor k({"--ladder", vkt8::test::WriteLadder(ladder.path, net)});
    ASSERT_TRUE(k.LogIn());
    // Taken after the log-in, whose requests would otherwise head the list. Read and EditorKey are
    // called directly, without a key script.
    const size_t mark = k.Requests().size();
    ASSERT_TRUE(k.editor.Read(1));
    k.editor.EditorKey(K::PgDn);
    std::vector<std::string> requests = k.Requests();
    requests.erase(requests.begin(), requests.begin() + static_cast<long>(mark));
    // 17 hex is the locate, with network number 1. In each read, sub-function 6, the count comes
    // before the address, which moves on by the nodes already read: A91, A99, AA1. The second half
    // repeats the first because PgDn reads the same network again.
    EXPECT_EQ(requests,
              (std::vector<std::string>{"010D03170001", "010D050608000A91", "010D050608000A99",
                                        "010D050604000AA1", "010D03170001", "010D050608000A91",
                                        "010D050608000A99", "010D050604000AA1"}));
    EXPECT_EQ(k.editor.Shown().NodeCount(), 20);
    vkt8::test::ExpectShownAsKsim(k, k.Logic());
}

} // namespace
