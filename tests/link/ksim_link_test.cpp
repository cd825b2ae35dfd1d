// The link against the controller simulator over its pseudo-terminal, at the
// line rate: a conversation of the transfer program, and damaged, split and
// refused replies made by the simulator's faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "recording_ui.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using plclink::LinkStatus;

// KSIM with its line faults, paced, replying 2 ms after a request.
struct Simulator {
    explicit Simulator(const std::vector<std::string> &faults) : ksim(dir.path, Args(faults)) {}
    static std::vector<std::string> Args(const std::vector<std::string> &faults) {
        std::vector<std::string> args{"--reply-delay-ms", "2"};
        for (const std::string &f : faults) {
            args.push_back("--fault");
            args.push_back(f);
        }
        return args;
    }
    testsupport::ScratchDir dir;
    testsupport::KsimPeer ksim;
};

struct Session {
    explicit Session(const std::string &dir) : port(clock, dir) {}
    plat::RealPollClock clock;
    plat::LinuxSerialPort port;
    linktest::RecordingUi ui;
    plclink::Link link{port, ui};
};

TEST(LinkWithSimulator, ConversationOfTheTransferProgram) {
    Simulator sim({});
    ASSERT_TRUE(sim.ksim.Ready()) << sim.ksim.Output();
    Session s(sim.dir.path);
    ASSERT_TRUE(s.link.OpenLinkPort("COM1:19200,e,7,1,cs,ds,cd"));
    auto r = s.link.Requests();
    EXPECT_EQ(s.link.Exchange(r.Login()), LinkStatus::Ok);
    EXPECT_TRUE(s.link.LoggedIn());
    ASSERT_EQ(s.link.Exchange(r.ReadWords(101, 5)), LinkStatus::Ok);
    EXPECT_EQ(s.link.Reply().Size(), 8u + 10u);
    const uint16_t words[] = {0x1234, 0xFEDC};
    EXPECT_EQ(s.link.Exchange(r.WriteWords(200, words)), LinkStatus::Ok);
    ASSERT_EQ(s.link.Exchange(r.ReadWords(200, 2)), LinkStatus::Ok);
    EXPECT_EQ(s.link.Reply().Words(plclink::kReadWordsDataOffset, 2),
              (std::vector<uint16_t>{0x1234, 0xFEDC}));
    EXPECT_EQ(s.link.Exchange(r.Logout()), LinkStatus::Ok);
    EXPECT_FALSE(s.link.LoggedIn());
    EXPECT_TRUE(s.ui.messages.empty());
    EXPECT_TRUE(s.ui.boxes.empty());
}

TEST(LinkWithSimulator, DamagedSplitAndRefusedReplies) {
    Simulator sim({"badcrc@sub=3,nth=1", "split:6,20@sub=3,nth=2", "nak@sub=43"});
    ASSERT_TRUE(sim.ksim.Ready()) << sim.ksim.Output();
    Session s(sim.dir.path);
    ASSERT_TRUE(s.link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    auto r = s.link.Requests();
    ASSERT_EQ(s.link.Exchange(r.Login()), LinkStatus::Ok);
    // The damaged reply brings the port error box; the key asks again.
    EXPECT_EQ(s.link.Exchange(r.ReadWords(101, 5)), LinkStatus::Ok);
    EXPECT_EQ(s.ui.boxes.size(), 1u);
    // A reply with a silence of 20 ms inside it arrives whole.
    EXPECT_EQ(s.link.Exchange(r.ReadWords(101, 5)), LinkStatus::Ok);
    EXPECT_EQ(s.ui.boxes.size(), 1u);
    EXPECT_EQ(s.link.Exchange(r.ClearLogic()), LinkStatus::Nak);
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].substr(0, 14), "NAK to message");
}

} // namespace
