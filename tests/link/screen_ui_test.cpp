// The link's messages, boxes and trace as the user sees them, on the
// headless platform.
#include "link/screen_ui.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/test/harness.h"
#include "scripted_serial.h"

namespace {

using namespace plat::literals;
namespace K = plat::keys;
using linktest::Framed;
using plclink::LinkStatus;

// The members depend on each other in order: `ui` takes the harness's platform, and `link` takes
// the harness's serial port and `ui`, so `h` must stay declared first and `link` last.
class LinkOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Both rows start with known text, so a test can tell a row left blank from one whose old
        // contents came back.
        h.screen.Write(2, 1, std::string(80, 'x'));
        h.screen.Write(23, 1, "under the box");
        ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    }
    void Answer(std::vector<uint8_t> reply) {
        // The reply is captured by value because the handler outlives this call; it answers each
        // later frame alike until Answer is called again.
        h.serial.respond = [reply](std::span<const uint8_t>) { return reply; };
    }

    plat::test::Harness h;
    // Three different colour pairs, so a check against one of them fails if another was used.
    plclink::LinkColours colours{plat::MakeAttr(0, 7), plat::MakeAttr(1, 2), plat::MakeAttr(15, 4)};
    plclink::ScreenLinkUi ui{h.platform, colours};
    plclink::Link link{h.serial, ui};
};

TEST_F(LinkOnScreen, NakIsShownOnTheMessageLineUntilAKey) {
    // 0xFE is 126 + 128: the login's function code, 0x7E in the trace below, with the high bit
    // set, which marks a refusal.
    Answer(Framed({1, 0xFE, 7}));
    // The checks are queued ahead of the key, so they see the screen while Exchange is still
    // waiting for Enter.
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(2, 1, 14), "NAK to message");
            // The message fills columns 1 to 14 and the trace starts at 40, so the 25 columns
            // between must have lost their x's.
            EXPECT_EQ(h.screen.Text(2, 15, 25), std::string(25, ' '));
            EXPECT_EQ(h.screen.Text(2, 40, 21), "Output   017E0119A19A");
            EXPECT_EQ(h.screen.At(2, 1).attr, colours.message);
            EXPECT_EQ(h.screen.At(2, 80).attr, colours.message);
        })
        .Type(K::Enter);
    EXPECT_EQ(link.Exchange(link.Requests().Login()), LinkStatus::Nak);
    // The message line is blanked after the key; the x's do not return.
    EXPECT_EQ(h.screen.Text(2, 1, 80), std::string(80, ' '));
}

TEST_F(LinkOnScreen, PortErrorBoxAndItsAnswers) {
    std::vector<uint8_t> damaged = Framed({1, 126, 1, 25});
    // One flipped bit in the last check byte keeps the length right but makes the check fail.
    damaged.back() ^= 1;
    Answer(damaged);
    auto boxShown = [&] {
        EXPECT_EQ(h.screen.Text(23, 10, 43), "Port Error:   [Any Key]-Retry [ESC]-Cancel ");
        EXPECT_EQ(h.screen.Text(21, 1, 1), "╔"_cp);
        EXPECT_EQ(h.screen.Text(20, 1, 2), "╚═"_cp);
        EXPECT_EQ(h.screen.At(23, 10).attr, colours.error);
    };
    h.keys.Then(boxShown).Type(K::Esc);
    EXPECT_EQ(link.Exchange(link.Requests().Login()), LinkStatus::PortErrorCancelled);
    // The box text began at column 10, so the end of these 13 characters had been covered and must
    // be restored.
    EXPECT_EQ(h.screen.Text(23, 1, 13), "under the box");
    EXPECT_EQ(h.serial.frames.size(), 1u);

    h.keys.Then(boxShown).Type("r");
    EXPECT_EQ(link.Exchange(link.Requests().Login()), LinkStatus::PortErrorRetried);
    // One frame came from the cancelled exchange and two from this one. The second reply is
    // damaged too, yet the call returns after a single answered box.
    EXPECT_EQ(h.serial.frames.size(), 3u);
}

TEST_F(LinkOnScreen, DualTraceShowsAndPrintsEachPair) {
    link.SetTrace(plclink::TraceMode::Dual);
    Answer(Framed({1, 126, 1, 25}));
    link.Exchange(link.Requests().Login());
    const std::string in = "Input    " + plclink::HexBytes(Framed({1, 126, 1, 25}));
    EXPECT_EQ(h.screen.Text(8, 7, 21), "Output   017E0119A19A");
    EXPECT_EQ(h.screen.Text(9, 7, 21), in);
    EXPECT_EQ(h.Printed("LPT1"), "Output   017E0119A19A\r\n" + in + "\r\n");
    // A shorter pair in the same rows leaves nothing of the longer one behind.
    link.SetTraceRow(6);
    // An empty reply is silence, so the input row must end up blank, label included.
    Answer({});
    link.Exchange(link.Requests().Poll());
    // 9 characters of label and 8 hex digits make 17, and 48 blanks fill the 65 columns checked.
    EXPECT_EQ(h.screen.Text(8, 7, 65), "Output   010E81E4" + std::string(48, ' '));
    EXPECT_EQ(h.screen.Text(9, 7, 65), std::string(65, ' '));
}

// The printed trace of a transfer is one print job: the printer stays open
// while the port is, and the job ends when the port is closed or the trace
// leaves Dual.
TEST_F(LinkOnScreen, DualTraceOfATransferIsOnePrintJob) {
    link.SetTrace(plclink::TraceMode::Dual);
    Answer(Framed({1, 126, 1, 25}));
    for (int i = 0; i < 3; ++i)
        link.Exchange(link.Requests().Login());
    EXPECT_EQ(h.lists.opens, 1);
    link.CloseLinkPort();
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    link.Exchange(link.Requests().Login());
    EXPECT_EQ(h.lists.opens, 2);
    link.SetTrace(plclink::TraceMode::Screen);
    link.SetTrace(plclink::TraceMode::Dual);
    link.Exchange(link.Requests().Login());
    EXPECT_EQ(h.lists.opens, 3);
    // The program's own lines of the transfer go into the same job, in order.
    ui.Printer().PrintLine({"node line"});
    link.Exchange(link.Requests().Login());
    EXPECT_EQ(h.lists.opens, 3);
    const std::string pair =
        "Output   017E0119A19A\r\nInput    " + plclink::HexBytes(Framed({1, 126, 1, 25})) + "\r\n";
    // Five pairs precede the node line: three from the loop, one after reopening and one after
    // returning to Dual. The printed text accumulates over all three jobs.
    EXPECT_EQ(h.Printed("LPT1"), pair + pair + pair + pair + pair + "node line\r\n" + pair);
}

// This test builds its own harness because the fixture's SetUp requires the port to open.
TEST(LinkOnScreenOpen, PortThatDoesNotOpenShowsTheSettings) {
    plat::test::Harness h;
    h.serial.openError = 2;
    plclink::ScreenLinkUi ui{h.platform, {}};
    plclink::Link link{h.serial, ui};
    // The key must be queued before OpenLinkPort, which shows the box and waits inside the call.
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(23, 10, 53),
                      "Communication Port Error...  COM2:1200,n,8,1,cs,ds,cd");
        })
        .Type(K::Enter);
    EXPECT_FALSE(link.OpenLinkPort("COM2:1200,n,8,1,cs,ds,cd"));
}

} // namespace
