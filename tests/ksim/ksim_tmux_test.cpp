// KSIM as a user runs it: in a terminal, with its trace on the screen, a
// client on COM1, and Ctrl-C to end it.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/ksim/client.h"
#include "tmux_session.h"

namespace ksimtest {
namespace {

namespace fs = std::filesystem;

// Collects the reply in up to 200 rounds of at most 10 ms waiting each, so a silent port ends it
// after about two seconds. It stops early once ReplyLength gives a length other than 0 and that
// many bytes are in; otherwise the caller gets whatever came.
Bytes ExchangeOn(int port, const Bytes &frame) {
    Bytes reply;
    if (write(port, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return reply;
    for (int i = 0; i < 200; ++i) {
        size_t want = ReplyLength(reply);
        if (want && reply.size() >= want) break;
        pollfd p{port, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        uint8_t b[300];
        ssize_t n = read(port, b, sizeof b);
        if (n > 0) reply.insert(reply.end(), b, b + n);
    }
    return reply;
}

TEST(KsimTerminal, TraceOnScreenAndCtrlCEndsItCleanly) {
    e2e::TmuxSession t;
    std::string ksim = fs::absolute(e2e::TmuxSession::BinDir() + "/KSIM").string();
    // With exec KSIM takes the place of the shell, so the exit status seen at the end is its own.
    t.WriteFile("run-ksim", "#!/bin/sh\nexec '" + ksim + "' -v --pace off\n");
    fs::permissions(t.Dir() + "/run-ksim", fs::perms::owner_all);
    t.Start(t.Dir() + "/run-ksim", 100, 30);
    ASSERT_TRUE(t.WaitFor("KSIM ready ./COM1 /dev/pts/")) << t.Capture();
    EXPECT_TRUE(t.WaitFor("CONFIG default model C=272 logic=2705+1311"));

    int port = open((t.Dir() + "/COM1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port, 0);
    termios tio;
    tcgetattr(port, &tio);
    // Raw mode stops the terminal layer from echoing or translating bytes of the binary frames.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    tcsetattr(port, TCSANOW, &tio);
    EXPECT_EQ(Hex(ExchangeOn(port, Programming(25))), "017E021900ABB8");
    EXPECT_TRUE(t.WaitFor("RX 017E0119A19A 126/25 Login")) << t.Capture();
    EXPECT_TRUE(t.WaitFor("TX 017E021900ABB8 126/25 Login ok")) << t.Capture();
    close(port);

    t.Keys({"C-c"});
    EXPECT_TRUE(t.WaitFor("EXIT")) << t.Capture();
    EXPECT_EQ(t.WaitForExit(), 0);
    // symlink_status looks at the link itself. Following it would report a leftover link to a
    // closed terminal as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.Dir() + "/COM1")));
    EXPECT_TRUE(t.Exists("KSIM.IMG"));
}

} // namespace
} // namespace ksimtest
