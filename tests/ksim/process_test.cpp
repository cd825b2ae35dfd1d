// KSIM as a process: the link in the project directory, the pseudo-terminal
// as a client opens it, the control socket, the image between runs, signals.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ksim/model.h"
#include "platform/serial_line.h"
#include "tests/ksim/client.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace ksimtest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testsupport::KsimPath;

// KSIM started through the shared launcher, with a client's end of its port
// and of its control socket.
class Ksim {
public:
    explicit Ksim(const fs::path &dir) : dir_(dir) {}
    // The body runs before process_ is destroyed, so the client's end of the line is closed before
    // the launcher object goes.
    ~Ksim() { ClosePort(); }

    // Starts KSIM in the directory and waits for its "KSIM ready" line.
    bool Start(const std::vector<std::string> &args) { return process_.Start(dir_, args); }
    int Terminate(int signal = SIGTERM) { return process_.Terminate(signal); }
    int Wait() { return process_.Wait(); }
    std::string Report() { return process_.Report(); }

    // Opens the link in the directory and makes the terminal raw, so that echo, line editing and
    // CR/NL translation cannot alter binary frames. O_NOCTTY keeps it from becoming the test's
    // controlling terminal; O_NONBLOCK leaves the waiting to poll in Exchange. An open port must
    // go through ClosePort first, because port_ is overwritten.
    bool OpenPort(const std::string &name = "COM1", speed_t speed = B9600) {
        port_ = open((dir_ / name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (port_ < 0) return false;
        termios t;
        tcgetattr(port_, &t);
        cfmakeraw(&t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        return tcsetattr(port_, TCSANOW, &t) == 0;
    }
    // Sets the client's end of the line as the suite's port layer does, any
    // rate included.
    void SetLine(double baud) {
        // A speed_t constant cannot name a rate such as 7200, so the rate goes through the port
        // layer instead. The port must already be open.
        plat::serial::LineFormat f;
        f.baud = baud;
        f.parity = 'E';
        plat::serial::ApplyLineFormat(port_, f);
    }
    // Resetting port_ to -1 makes a second call do nothing, so a test may close the port and the
    // destructor can still call this.
    void ClosePort() {
        if (port_ >= 0) close(port_);
        port_ = -1;
    }

    // Writes a frame and reads one reply by its length; empty on time-out.
    Bytes Exchange(const Bytes &frame, int timeoutMs = 20000) {
        // The descriptor is non-blocking, so write may take less than the whole frame; that counts
        // as a failure and ends the exchange without waiting for a reply.
        if (write(port_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
            return {};
        Bytes reply;
        auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Whatever has arrived by the deadline is returned. Silence costs the full time-out, which
        // is why tests that expect no reply pass 300 ms instead of the 20 s default.
        while (Clock::now() < until) {
            size_t want = ReplyLength(reply);
            if (want && reply.size() >= want) break;
            pollfd p{port_, POLLIN, 0};
            // Short waits of 10 ms bring the loop back to the deadline check; a time-out and an
            // interrupted poll are both simply tried again.
            if (poll(&p, 1, 10) <= 0) continue;
            uint8_t b[300];
            // Up to three bytes are read first, since the length is worked out from the start of
            // the reply; after that just the missing bytes are asked for. For 017E021900ABB8 that
            // is 3 bytes, then the other 4 of 7, so bytes of a following reply stay in the
            // terminal.
            ssize_t n =
                read(port_, b, want ? std::min(sizeof b, want - reply.size()) : 3 - reply.size());
            if (n > 0) reply.insert(reply.end(), b, b + n);
        }
        return reply;
    }

    // One control command; all lines up to the OK or ERR line.
    std::string Control(const std::string &command) {
        return testsupport::ControlCommand((dir_ / "ksim.sock").string(), command);
    }

private:
    fs::path dir_;
    testsupport::KsimProcess process_;
    int port_ = -1;
};

class KsimProcessTest : public ::testing::Test {
protected:
    // Pacing off and a zero reset time keep the tests from waiting on simulated delays. Extra
    // arguments go last, and a test may repeat an option there: the pacing test adds --pace real
    // after --pace off and relies on the later value counting.
    std::vector<std::string> Fast(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--dir",      ".", "--pace",    "off",
                                      "--reset-ms", "0", "--control", "ksim.sock"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    testsupport::ScratchDir scratch_{"ksim-proc"};
    // Initialised from scratch_, so it must stay declared after it.
    fs::path dir_ = scratch_.path;
};

TEST_F(KsimProcessTest, LinksThePortAnswersAndCleansUpOnSigterm) {
    Ksim ksim(dir_);
    ASSERT_TRUE(ksim.Start(Fast())) << ksim.Report();
    ASSERT_TRUE(fs::is_symlink(dir_ / "COM1"));
    EXPECT_THAT(fs::read_symlink(dir_ / "COM1").string(), ::testing::StartsWith("/dev/pts/"));
    ASSERT_TRUE(ksim.OpenPort());
    EXPECT_EQ(Hex(ksim.Exchange(Programming(25))), "017E021900ABB8");
    // The suite closes the port around every transfer.
    ksim.ClosePort();
    ASSERT_TRUE(ksim.OpenPort());
    // Status byte 2 is the logged-in bit without the running bit: the log-in made before the port
    // was closed is still in force after it is reopened.
    EXPECT_EQ(Hex(ksim.Exchange(Poll())), Hex(Frame({1, 14, 3, 2, 0, 0})));
    EXPECT_EQ(ksim.Terminate(SIGTERM), 0);
    // symlink_status looks at the link itself. Plain exists would follow it to the closed
    // pseudo-terminal and report a link left behind as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM1")));
    EXPECT_FALSE(fs::exists(dir_ / "ksim.sock"));
    EXPECT_TRUE(fs::exists(dir_ / "KSIM.IMG"));
}

// COM1 is the user's when it leads to a real port: the simulator leaves such
// an entry alone and does not start; a link left behind by an earlier
// simulator (to a pseudo-terminal) is taken over.
TEST_F(KsimProcessTest, KeepsAPortEntryThatIsNotASimulators) {
    // The device need not exist on the test machine; the link's target text is what is compared
    // afterwards.
    fs::create_symlink("/dev/ttyUSB0", dir_ / "COM1");
    {
        Ksim ksim(dir_);
        EXPECT_FALSE(ksim.Start(Fast()));
        EXPECT_EQ(ksim.Wait(), 2);
    }
    EXPECT_EQ(fs::read_symlink(dir_ / "COM1"), "/dev/ttyUSB0");

    fs::remove(dir_ / "COM1");
    // A pseudo-terminal number this high stands for one that is gone, as after a simulator that
    // ended without removing its link.
    fs::create_symlink("/dev/pts/99999", dir_ / "COM1");
    Ksim ksim(dir_);
    ASSERT_TRUE(ksim.Start(Fast())) << ksim.Report();
    EXPECT_NE(fs::read_symlink(dir_ / "COM1"), "/dev/pts/99999");
    EXPECT_EQ(ksim.Terminate(), 0);
}

// A second simulator in the same directory would take over the live link
// and save the same image: it says who is running and ends.
TEST_F(KsimProcessTest, OneSimulatorPerDirectory) {
    Ksim first(dir_);
    ASSERT_TRUE(first.Start(Fast())) << first.Report();
    {
        Ksim second(dir_);
        // Port name and control socket both differ from the first simulator's, so the refusal can
        // come from nothing but the shared directory.
        EXPECT_FALSE(second.Start(Fast({"--port", "COM2", "--control", "other.sock"})));
        EXPECT_EQ(second.Wait(), 2);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM2")));
    ASSERT_TRUE(first.OpenPort());
    EXPECT_EQ(Hex(first.Exchange(Programming(25))), "017E021900ABB8") << "the first still answers";
    // A simulator that was killed leaves nothing that stops the next one.
    EXPECT_EQ(first.Terminate(SIGKILL), 128 + SIGKILL);
    Ksim next(dir_);
    ASSERT_TRUE(next.Start(Fast())) << next.Report();
    EXPECT_EQ(next.Terminate(), 0);
}

// The on-line programmer's log-in and Stop/Start over the line.
TEST_F(KsimProcessTest, OnlineConnectionOverTheLine) {
    Ksim ksim(dir_);
    ASSERT_TRUE(ksim.Start(Fast({"--profile", "realistic"}))) << ksim.Report();
    ASSERT_TRUE(ksim.OpenPort());
    EXPECT_EQ(Hex(ksim.Exchange(Programming(25))), "017E021900ABB8");
    EXPECT_EQ(Hex(ksim.Exchange(Programming(54))), Hex(Frame({1, 126, 2, 54, 0})));
    // Word 98 holds the number of function descriptors; the next request fetches the last of them,
    // number 18.
    EXPECT_EQ(ReplyWords(ksim.Exchange(ReadWords(98, 1, 13))), std::vector<uint16_t>{18});
    EXPECT_EQ(ksim.Exchange(Programming(42, {18}, 13)).size(), 22u);
    // The realistic profile answers Start with exception code 5, busy, and the real reply has to
    // be fetched by polling.
    EXPECT_EQ(Hex(ksim.Exchange(Programming(2, {}, 13))), "018D058553");
    Bytes reply;
    // The number of busy polls is left to the profile, so up to five are sent until one comes back
    // under function 13. The size test comes first because a timed-out exchange may return fewer
    // than two bytes.
    for (int i = 0; i < 5 && (reply.size() < 2 || reply[1] != 13); ++i)
        reply = ksim.Exchange(Poll());
    EXPECT_EQ(Hex(reply), Hex(Frame({1, 13, 2, 2, 0})));
    // The stopped value of word 101 is 0xF1E0; with bit 6 (0x40) cleared for running it becomes
    // 0xF1A0.
    EXPECT_EQ(ReplyWords(ksim.Exchange(ReadWords(101, 1, 13))), std::vector<uint16_t>{0xF1A0});
    EXPECT_EQ(ksim.Terminate(), 0);
}

// The scan on the virtual clock through the control socket, and on the
// real clock while running.
TEST_F(KsimProcessTest, ScansSolveTheLogic) {
    // Operand 256 is input 10001, since the inputs follow the 256 coils in the state table, and
    // operand 0 is coil 00001. The rung therefore copies the input to the coil; node 4 starts the
    // network and node 5 ends the logic.
    const std::vector<WireNode> rung{{4, 0}, {0, 1}, {8, 256}, {0, 1}, {12, 0}, {5, 0}};
    for (bool virtualClock : {true, false}) {
        Ksim ksim(dir_);
        // Both passes share the directory, so without --reset the second would start from the
        // image saved by the first.
        std::vector<std::string> more{"--reset"};
        if (virtualClock) more.push_back("--virtual-clock");
        ASSERT_TRUE(ksim.Start(Fast(more))) << ksim.Report();
        ASSERT_TRUE(ksim.OpenPort());
        ksim.Exchange(Programming(25));
        // Here at() throws on a reply that is too short, which fails the test where operator[]
        // would read past the end.
        ASSERT_EQ(ksim.Exchange(WriteLogic(2705, rung)).at(1), 126);
        ASSERT_EQ(ksim.Exchange(Programming(2, {}, 13)).at(1), 13);
        EXPECT_EQ(ksim.Control("set 10001 1"), "OK\n");
        if (virtualClock) {
            // On the virtual clock time stands still between commands, so setting the input alone
            // cannot change the coil.
            EXPECT_EQ(ksim.Control("get 00001"), "OK 0\n") << "no scan yet";
            EXPECT_EQ(ksim.Control("clock +1000"), "OK t=1.000\n");
            // Two scans move the clock from 1.000 to 1.020 s, so one scan takes 10 ms of virtual
            // time.
            EXPECT_EQ(ksim.Control("scan 2"), "OK t=1.020\n");
        } else {
            EXPECT_THAT(ksim.Control("scan 1"), ::testing::StartsWith("ERR"));
            // Real scans run on their own, so the coil is polled every 10 ms for at least 2 s
            // before the check below decides.
            for (int i = 0; i < 200 && ksim.Control("get 00001") != "OK 1\n"; ++i)
                usleep(10000);
        }
        EXPECT_EQ(ksim.Control("get 00001"), "OK 1\n") << virtualClock;
        EXPECT_EQ(ksim.Control("flow 1"), "OK FE 80 80 00 00 00 00 00 00 00 00\n");
        // The line must give the same eleven flow bytes as the control socket. The byte count 13
        // covers them plus the sub-function and one more byte.
        Bytes flow = ksim.Exchange(Programming(33, {0, 1}, 13));
        EXPECT_EQ(Hex(flow),
                  Hex(Frame({1, 13, 13, 33, 1, 0xFE, 0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0})));
        // The logic holds a single network, so there is no second one to report on.
        EXPECT_THAT(ksim.Control("flow 2"), ::testing::StartsWith("ERR"));
        EXPECT_EQ(ksim.Terminate(), 0);
    }
}

TEST_F(KsimProcessTest, SecondPortAndAnotherStation) {
    Ksim ksim(dir_);
    ASSERT_TRUE(ksim.Start(Fast({"--port", "COM2", "--station", "2"}))) << ksim.Report();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM1")));
    ASSERT_TRUE(ksim.OpenPort("COM2"));
    // The short time-out matters because silence is the expected result and is waited out in full.
    EXPECT_TRUE(ksim.Exchange(Programming(25), 300).empty()) << "station 1 is not this controller";
    EXPECT_EQ(Hex(ksim.Exchange(Programming(25, {}, 126, 2))), Hex(Frame({2, 126, 2, 25, 0})));
    EXPECT_EQ(ksim.Terminate(SIGINT), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM2")));
}

TEST_F(KsimProcessTest, ControlSocketReadsWritesArmsAndQuits) {
    Ksim ksim(dir_);
    ASSERT_TRUE(ksim.Start(Fast())) << ksim.Report();
    ASSERT_TRUE(ksim.OpenPort());
    EXPECT_EQ(ksim.Control("set 10001 1"), "OK\n");
    EXPECT_EQ(ksim.Control("get 10001"), "OK 1\n");
    EXPECT_EQ(ksim.Control("set 40001 -1"), "OK\n");
    // Holding registers start at offset 48 of page 15, whose addresses begin at 0x8000, so this
    // reads 40001. The -1 set above comes back as 0xFFFF.
    EXPECT_EQ(ReplyWords(ksim.Exchange(ReadWords(0x8000 + 48, 1))), std::vector<uint16_t>{0xFFFF});
    EXPECT_EQ(ksim.Control("word 0 53"), "OK 256\n");
    EXPECT_EQ(ksim.Control("word 15 16"), "OK 32768\n") << "input 10001 is bit 15 of state word 16";
    EXPECT_THAT(ksim.Control("state"),
                ::testing::StartsWith("OK running=0 portstop=1 login=0 dim=0"));
    // The rule applies once: the next log-in gets no reply and the one after it is answered
    // normally.
    EXPECT_THAT(ksim.Control("fault drop@once"), ::testing::StartsWith("OK rule#1 drop@once"));
    EXPECT_TRUE(ksim.Exchange(Programming(25), 300).empty());
    EXPECT_EQ(Hex(ksim.Exchange(Programming(25))), "017E021900ABB8");
    EXPECT_THAT(ksim.Control("trace 20"), ::testing::HasSubstr("RX 017E0119A19A 126/25 Login"));
    // No logic was loaded, so the end node stands at the very first logic address, 2705.
    EXPECT_THAT(ksim.Control("dump logic"), ::testing::HasSubstr(" 2705 END OF LOGIC"));
    // The default model has 256 coils, so 00999 is outside the table.
    EXPECT_THAT(ksim.Control("get 00999"), ::testing::StartsWith("ERR"));
    EXPECT_THAT(ksim.Control("bogus"), ::testing::StartsWith("ERR"));
    EXPECT_EQ(ksim.Control("quit"), "OK\n");
    EXPECT_EQ(ksim.Wait(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM1")));
}

TEST_F(KsimProcessTest, ImageCarriesTheControllerAcrossRestartsUnlessReset) {
    {
        Ksim ksim(dir_);
        ASSERT_TRUE(ksim.Start(Fast())) << ksim.Report();
        ASSERT_TRUE(ksim.OpenPort());
        ksim.Exchange(Programming(25));
        EXPECT_EQ(ksim.Exchange(WriteLogic(2705, {{4, 0}, {0, 0x0101}, {8, 256}, {5, 0}})).at(1),
                  126);
        // The controller is left running and logged in when KSIM quits, so that the next start
        // shows which of the two the image keeps.
        ksim.Exchange(Programming(2));
        EXPECT_EQ(ksim.Control("quit"), "OK\n");
        EXPECT_EQ(ksim.Wait(), 0);
    }
    {
        Ksim ksim(dir_);
        ASSERT_TRUE(ksim.Start(Fast())) << ksim.Report();
        ASSERT_TRUE(ksim.OpenPort());
        Bytes logic = ksim.Exchange(ReadLogic(2705, 4));
        // Eight header bytes and two check bytes are cut off, leaving three bytes per node: the
        // type, then the value with its high byte first. Value 256 thus reads 080100.
        EXPECT_EQ(Hex(Bytes(logic.begin() + 8, logic.end() - 2)), "040000000101080100050000");
        // Bit 0 of the status byte is running and bit 1 is logged in, so 1 means that the run
        // state was restored and the log-in was not.
        EXPECT_EQ(ksim.Exchange(Poll()).at(3), 1) << "running again, not logged in";
        EXPECT_EQ(ksim.Terminate(), 0);
    }
    {
        Ksim dump(dir_);
        // --dump prints and ends without opening a port.
        ASSERT_FALSE(dump.Start({"--dump", "KSIM.IMG", "logic"}));
    }
    {
        Ksim ksim(dir_);
        ASSERT_TRUE(ksim.Start(Fast({"--reset"}))) << ksim.Report();
        ASSERT_TRUE(ksim.OpenPort());
        Bytes logic = ksim.Exchange(ReadLogic(2705, 1));
        // A reset controller has just the end node at the start of its logic, although the image
        // still held the rung.
        EXPECT_EQ(Hex(Bytes(logic.begin() + 8, logic.end() - 2)), "050000");
        EXPECT_EQ(ksim.Terminate(), 0);
    }
}

TEST_F(KsimProcessTest, DumpListsTheImage) {
    {
        Ksim ksim(dir_);
        ASSERT_TRUE(ksim.Start(Fast())) << ksim.Report();
        EXPECT_EQ(ksim.Control("set 00017 1"), "OK\n");
        EXPECT_EQ(ksim.Terminate(), 0);
    }
    // The && chain makes the exit status non-zero if the directory change or either listing fails.
    std::string command = "cd " + dir_.string() + " && " + KsimPath() +
                          " --dump KSIM.IMG state > state.txt && " + KsimPath() +
                          " --dump KSIM.IMG config > config.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream state(dir_ / "state.txt");
    std::string first;
    std::getline(state, first);
    EXPECT_EQ(first, "00017 ON");
    std::ifstream config(dir_ / "config.txt");
    std::string text((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
    // A row gives the address, then the word in hexadecimal and decimal: 0x8020 is 32800.
    EXPECT_THAT(text, ::testing::HasSubstr("   63 8020 32800"));
}

TEST_F(KsimProcessTest, ConfigurationAndLadderFromFiles) {
    std::vector<uint16_t> table =
        ksim::BuildK12Configuration({.messages = 10, .messageWords = 200});
    std::ofstream cfg(dir_ / "PLANT.CFG", std::ios::binary);
    // Configuration words are stored with the high byte first.
    for (uint16_t w : table)
        cfg.put(static_cast<char>(w >> 8)), cfg.put(static_cast<char>(w & 0xFF));
    cfg.close();
    std::ofstream ladder(dir_ / "PLANT", std::ios::binary);
    // The explicit length is needed because the literal contains zero bytes: 3 nodes of 8 bytes,
    // each 3 bytes of data and 5 spaces. Values here have the low byte first, so 08 00 01 is node
    // 8 with 0x0100, read back below as 080100. The end node is absent from the file and added on
    // loading.
    ladder.write("\x04\x00\x00     \x00\x01\x01     \x08\x00\x01     ", 24);
    // Closing flushes the file, which must be complete before KSIM reads it at start.
    ladder.close();
    Ksim ksim(dir_);
    ASSERT_TRUE(ksim.Start(Fast({"--cfg", "PLANT.CFG", "--ladder", "PLANT"}))) << ksim.Report();
    ASSERT_TRUE(ksim.OpenPort());
    // Ten message slots and 200 message words push the logic start from 2705 to 2915 and shrink
    // its size from 1311 to 1101.
    EXPECT_EQ(ReplyWords(ksim.Exchange(ReadWords(74, 2))), (std::vector<uint16_t>{1101, 2915}));
    Bytes logic = ksim.Exchange(ReadLogic(2915, 4));
    EXPECT_EQ(Hex(Bytes(logic.begin() + 8, logic.end() - 2)), "040000000101080100050000");
    EXPECT_EQ(ksim.Terminate(), 0);
}

TEST_F(KsimProcessTest, RepliesTakeTheirLineTime) {
    Ksim ksim(dir_);
    ASSERT_TRUE(ksim.Start({"--dir", ".", "--pace", "real", "--reply-delay-ms", "5"}))
        << ksim.Report();
    ASSERT_TRUE(ksim.OpenPort("COM1", B9600));
    // Taken before the write, so the request's own line time is part of the measurement.
    auto start = Clock::now();
    Bytes reply = ksim.Exchange(ReadWords(53, 15));
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_EQ(reply.size(), 40u);
    // 10 request bytes and 40 reply bytes of 11 bits at 9600 baud, plus 5 ms.
    EXPECT_GE(ms, (10 + 40) * 11.0 / 9.6 + 5 - 1);
    EXPECT_EQ(ksim.Terminate(), 0);
}

// The rates of the table that have no standard setting (2000, 3600, 7200)
// reach the simulator too, and its replies are paced at them.
TEST_F(KsimProcessTest, RepliesArePacedAtTheRateTheClientSet) {
    for (int baud : {7200, 2000, 19200}) {
        Ksim ksim(dir_);
        ASSERT_TRUE(ksim.Start(Fast({"--pace", "real"}))) << ksim.Report();
        ASSERT_TRUE(ksim.OpenPort());
        ksim.SetLine(baud);
        EXPECT_EQ(Hex(ksim.Exchange(Programming(25))), "017E021900ABB8");
        EXPECT_THAT(ksim.Control("trace 1"), ::testing::HasSubstr("7B@" + std::to_string(baud)))
            << baud;
        EXPECT_EQ(ksim.Terminate(), 0);
    }
}

TEST_F(KsimProcessTest, BadOptionsAreRefused) {
    // The first element is spelled out as a vector so that the element type of the list can be
    // deduced; the others are converted to it.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--port", "COM3"},
                                         {"--fault", "explode"},
                                         {"--pace", "fast"},
                                         {"--frobnicate"}}) {
        Ksim ksim(dir_);
        EXPECT_FALSE(ksim.Start(bad)) << bad[0];
        EXPECT_EQ(ksim.Wait(), 2) << bad[0];
    }
}

// The launcher every test starts KSIM with: a start that fails says why in
// KSIM's own words, and a peer that goes out of scope has ended KSIM, which
// removes its link as it ends.
TEST(KsimLauncher, ReportsARefusedStartAndWaitsForTheEnd) {
    testsupport::ScratchDir dir("ksim-launcher");
    {
        testsupport::KsimProcess refused;
        EXPECT_FALSE(refused.Start(dir.path, {"--frobnicate"}));
        EXPECT_EQ(refused.Wait(), 2);
        EXPECT_THAT(refused.Report(), ::testing::HasSubstr("unknown option --frobnicate"));
    }
    {
        testsupport::KsimPeer peer(dir.path, {"--pace", "off"});
        ASSERT_TRUE(peer.Ready()) << peer.Output();
        EXPECT_EQ(peer.Command("set 10001 1"), "OK\n");
        // Without this check the one after the block would also pass if the link had never been
        // made.
        ASSERT_TRUE(fs::exists(fs::symlink_status(dir / "COM1")));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "COM1")));
}

} // namespace
} // namespace ksimtest
