// The link against the controller simulator over its pseudo-terminal, at the
// line rate: a conversation of the transfer program, and damaged, split and
// refused replies made by the simulator's faults.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "link/link.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "recording_ui.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using plclink::LinkStatus;

class Simulator {
public:
    explicit Simulator(std::vector<std::string> faults) {
        char name[] = "/tmp/linkksim.XXXXXX";
        dir = mkdtemp(name);
        const char *bin = getenv("KELDRIN_BIN");
        std::string ksim = std::string(bin ? bin : "build/bin") + "/KSIM";
        if (!fs::exists(ksim)) return;
        std::vector<std::string> args{ksim, "--dir", dir, "--image", "none", "--reply-delay-ms",
                                      "2"};
        for (const std::string &f : faults) {
            args.push_back("--fault");
            args.push_back(f);
        }
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ksim.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        // Wait for it to link COM1.
        for (int i = 0; pid_ && i < 500 && !fs::is_symlink(dir + "/COM1"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Simulator() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir);
    }
    bool Running() const { return pid_ > 0 && fs::is_symlink(dir + "/COM1"); }

    std::string dir;

private:
    pid_t pid_ = 0;
};

struct Session {
    explicit Session(const std::string &dir) : port(clock, dir) {}
    plat::RealPollClock clock;
    plat::LinuxSerialPort port;
    linktest::RecordingUi ui;
    plclink::Link link{port, ui};
};

TEST(LinkWithSimulator, ConversationOfTheTransferProgram) {
    Simulator ksim({});
    ASSERT_TRUE(ksim.Running()) << "KSIM did not link COM1 in " << ksim.dir;
    Session s(ksim.dir);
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
    Simulator ksim({"badcrc@sub=3,nth=1", "split:6,20@sub=3,nth=2", "nak@sub=43"});
    ASSERT_TRUE(ksim.Running()) << "KSIM did not link COM1 in " << ksim.dir;
    Session s(ksim.dir);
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
