// Network edits against KSIM when the controller refuses, stays silent or
// answers wrongly, through KSIM's own refusals and its fault rules: the
// message, what was sent, and the editor showing what KSIM then holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include "ksim_editor.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/test/harness.h"

namespace {

namespace K = plat::keys;
using plclink::LinkNode;
using vkt8::test::KsimEditor;

// Network 1: a contact on 10001 in column 1, empty columns 2-10 and a coil on
// 00001 in column 11.
std::vector<LinkNode> Rung() {
    std::vector<LinkNode> n = {{4, 0}, {0, 1}, {8, 256}};
    for (int c = 2; c <= 10; ++c)
        n.push_back({0, 0});
    n.push_back({0, 1});
    n.push_back({12, 0});
    return n;
}

struct FaultCase {
    const char *what;
    std::string rule; // armed once network 1 is shown ("" none)
    std::vector<plat::KeyCode> keys;
    std::string answer; // typed at the prompt the keys lead to ("" none)
    std::string message;
    std::vector<int> sent; // the sub-functions sent after the rule, in order
};

TEST(Vkt8NetworkFaults, RefusalsSilenceAndWrongAnswers) {
    using V = std::vector<plat::KeyCode>;
    const FaultCase cases[] = {
        // The coil is driven already: KSIM refuses the insert, the network is
        // read again.
        {"a refused coil",
         "",
         V{K::Down, K::Left, K::Char('l'), K::Enter, K::Enter, K::Tab, K::Tab, K::Tab, K::Tab,
           K::Tab, K::Enter},
         "00001",
         "COIL USED",
         {17, 23, 6, 6}},
        {"a refused element with code 12",
         "nak:12@sub=12",
         V{K::Down, K::Char('l'), K::Enter, K::Enter, K::Enter},
         "10002",
         "ERROR CODE  12",
         {12, 23, 6, 6}},
        // Nothing is inserted when the locate of a new network's place gets no
        // reply.
        {"no reply to the locate of Newnet",
         "drop@sub=23",
         V{K::Char('n'), K::Enter},
         "1",
         "COMMUNICATION ERROR",
         {23}},
        // A controller that answers every locate with an adjusted number is
        // asked once more.
        {"a locate that keeps adjusting",
         "reply:010D0C17020005000A91000A9101@sub=23",
         V{K::Char('r'), K::Enter},
         "3",
         "BAD NETWORK NUMBER",
         {23, 23}},
        // A network that ends before it starts is not read.
        {"a locate whose end lies before its start",
         "reply:010D0C1701000100"
         "0A91000A9001@sub=23",
         V{K::Char('r'), K::Enter},
         "1",
         "COMMUNICATION ERROR",
         {23}},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir ladder;
        KsimEditor k({"--ladder", vkt8::test::WriteLadder(ladder.path, Rung())});
        ASSERT_TRUE(k.LogIn());
        const vkt8::test::KsimLogic before = k.Logic();
        size_t mark = 0;
        k.h.keys.Type("r", K::Enter, "1", K::Enter);
        k.h.keys.Then([&] {
            mark = k.Requests().size();
            if (!c.rule.empty()) {
                EXPECT_EQ(k.ksim.Command("fault " + c.rule).substr(0, 2), "OK");
            }
        });
        for (plat::KeyCode key : c.keys)
            k.h.keys.Type(key);
        k.h.keys.Type(c.answer, K::Enter);
        k.h.keys.Then([&] {
            EXPECT_EQ(k.Row2(), c.message);
            k.ksim.Command("fault clear");
        });
        k.h.keys.Type(K::Enter);
        k.Leave();
        k.RunEditorMenu();

        EXPECT_EQ(k.SubFunctionsSince(mark), c.sent);
        const vkt8::test::KsimLogic after = k.Logic();
        EXPECT_TRUE(after.faults.empty());
        ASSERT_EQ(after.networks.size(), 1u);
        EXPECT_EQ(after.networks[0].nodes, before.networks[0].nodes);
        vkt8::test::ExpectShownAsKsim(k, after);
        EXPECT_EQ(k.editor.Shown().number, 1);
    }
}

// Replies that describe more than a network holds: a locate whose end lies
// 500 nodes on is read for one network's 89 nodes at the most, and a network
// of twelve columns shows the first eleven.
TEST(Vkt8NetworkFaults, RepliesBeyondOneNetwork) {
    std::vector<LinkNode> twelve = {{4, 0}};
    for (int c = 1; c <= 12; ++c)
        twelve.push_back({0, 1}), twelve.push_back({8, static_cast<uint16_t>(255 + c)});
    testsupport::ScratchDir ladder;
    KsimEditor k({"--ladder", vkt8::test::WriteLadder(ladder.path, twelve)});
    ASSERT_TRUE(k.LogIn());
    ASSERT_TRUE(k.editor.Read(1));
    const vkt8::Network &net = k.editor.Shown();
    EXPECT_EQ(net.LastColumn(), 11);
    EXPECT_EQ(net.NodeAt(11, 1), (LinkNode{8, 266}));
    EXPECT_EQ(net.NodeCount(), 25);

    const size_t mark = k.Requests().size();
    ASSERT_EQ(k.ksim
                  .Command("fault reply:010D0C1701000100"
                           "0A91000C8501@sub=23")
                  .substr(0, 2),
              "OK");
    ASSERT_TRUE(k.editor.Read(1));
    const std::vector<std::string> requests = k.Requests();
    std::vector<int> counts;
    for (size_t i = mark; i < requests.size(); ++i)
        if (vkt8::test::SubFunctionOf(requests[i]) == 6)
            counts.push_back(std::stoi(requests[i].substr(8, 2), nullptr, 16));
    EXPECT_EQ(counts, (std::vector<int>{8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 1}));
    EXPECT_EQ(net.LastColumn(), 11);
    EXPECT_EQ(net.NodeAt(11, 1), (LinkNode{8, 266}));
}

// A mnemonic file that shrinks or goes away while the network is shown gives
// blank mnemonics on the next drawing, and F1 (to the coil) a record without
// them.
TEST(Vkt8NetworkFaults, AMnemonicFileThatGoesAway) {
    testsupport::ScratchDir ladder;
    KsimEditor k({"--ladder", vkt8::test::WriteLadder(ladder.path, Rung())});
    ASSERT_TRUE(k.LogIn());
    mnemonic::Image file(mnemonic::Header{8, 8, 0, 8, 2});
    file.Find({mnemonic::Section::Inputs, 1})->SetName("START");
    file.Find({mnemonic::Section::Coils, 1})->SetName("VALVE");
    mnemonic::SaveMnemonicFile(k.h.files, "PUMP.MNE", file);
    k.mnemonicFile = "PUMP.MNE";
    ASSERT_TRUE(k.editor.Read(1));
    EXPECT_EQ(k.h.screen.Text(6, 3, 5), "START");
    EXPECT_EQ(k.h.screen.Text(6, 73, 5), "VALVE");
    const std::vector<uint8_t> whole = k.h.files.ReadAll("PUMP.MNE");
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "shrunk");
        if (gone)
            k.h.files.DeleteIfExists("PUMP.MNE");
        else
            k.h.files.WriteAll("PUMP.MNE", {whole.begin(), whole.begin() + 40});
        ASSERT_TRUE(k.editor.Read(1));
        EXPECT_EQ(k.h.screen.Text(6, 3, 5), "     ");
        EXPECT_EQ(k.h.screen.Text(6, 73, 5), "     ");
        k.h.keys.Then([&] { EXPECT_EQ(k.Row2(), "REF=00001 MNE=      COMMENT="); }).Type(K::Enter);
        k.editor.EditorKey(K::F1);
    }
}

// A power-flow reply with a damaged check value is not taken: the colours
// stay until a sound reply comes.
TEST(Vkt8NetworkFaults, ADamagedPowerFlowReplyLeavesTheColours) {
    testsupport::ScratchDir ladder;
    KsimEditor k({"--ladder", vkt8::test::WriteLadder(ladder.path, Rung())});
    ASSERT_TRUE(k.LogIn());
    plclink::LinkRequest start = k.link.Programming().Start();
    start.acknowledgePolling = true;
    ASSERT_TRUE(k.link.Send(start));
    k.stopped = false;
    ASSERT_TRUE(k.editor.Read(1));
    const uint8_t powered = 28, unpowered = 23;
    ASSERT_TRUE(k.editor.PowerFlowPass());
    EXPECT_EQ(k.h.screen.At(4, 1).attr, powered); // the rail
    EXPECT_EQ(k.h.screen.At(4, 8).attr, unpowered);

    ASSERT_EQ(k.ksim.Command("set 10001 1"), "OK\n");
    // The next scans solve the rung with the input on.
    bool solved = false;
    for (int i = 0; i < 200 && !solved; ++i) {
        solved = k.ksim.Command("flow 1").substr(0, 8) == "OK FE 80"; // the contact's edge
        if (!solved) usleep(10000);
    }
    ASSERT_TRUE(solved) << k.ksim.Command("flow 1");
    ASSERT_EQ(k.ksim.Command("fault badcrc@sub=33").substr(0, 2), "OK");
    k.editor.PowerFlowPass();
    EXPECT_EQ(k.h.screen.At(4, 8).attr, unpowered);
    k.ksim.Command("fault clear");
    k.editor.PowerFlowPass();
    EXPECT_EQ(k.h.screen.At(4, 8).attr, powered);
}

} // namespace
