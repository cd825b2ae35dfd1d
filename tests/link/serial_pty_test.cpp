// The Linux serial port against a paced controller on a pseudo-terminal, in
// real time: replies end on the line's silence, batches of bytes are
// collected into one reply, and nothing is lost at the top rate.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "link/link.h"
#include "paced_peer.h"
#include "platform/errors.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "recording_ui.h"
#include "tests/support/scratch_dir.h"

namespace {

using linktest::Bytes;
using linktest::Framed;
using linktest::PacedPeer;
using linktest::PeerReply;
using plclink::LinkStatus;
namespace fs = std::filesystem;

// A read-words reply of n words (word i = i * 257 + 1), check value included.
Bytes ReadWordsReply(int n) {
    Bytes r{1, 126, static_cast<uint8_t>(2 * n + 6), 3, static_cast<uint8_t>(n), 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        uint16_t w = static_cast<uint16_t>(i * 257 + 1);
        r.push_back(static_cast<uint8_t>(w >> 8));
        r.push_back(static_cast<uint8_t>(w));
    }
    return Framed(r);
}

PeerReply Paced(Bytes bytes, int batch = 1, int64_t batchNanos = 0) {
    PeerReply r;
    r.bytes = std::move(bytes);
    r.batch = batch;
    r.batchNanos = batchNanos;
    return r;
}

class PtyLink : public ::testing::Test {
protected:
    void Attach(PacedPeer &peer, const char *name = "COM1") {
        fs::create_symlink(peer.SlavePath(), dir.path + "/" + name);
    }
    // The port's release spacing of received bytes: 0.95 character at the line's rate.
    int64_t ReleaseSpacing() const {
        return static_cast<int64_t>(port.Format().BitsPerCharacter() * 1e9 / port.Format().baud *
                                    0.95);
    }
    void ExpectWords(int n) {
        ASSERT_EQ(link.Reply().Size(), 8u + 2u * n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(link.Reply().Word(8 + 2 * i), uint16_t(i * 257 + 1)) << i;
    }

    testsupport::ScratchDir dir{"linkpty"};
    plat::RealPollClock clock;
    plat::LinuxSerialPort port{clock, dir.path};
    linktest::RecordingUi ui;
    plclink::Link link{port, ui};
};

TEST_F(PtyLink, OpensTheEntryOfTheWorkingDirectoryInAnyCase) {
    PacedPeer peer(9600);
    Attach(peer, "com1");
    EXPECT_EQ(port.ResolveDevice(1), dir.path + "/com1");
    EXPECT_EQ(port.ResolveDevice(2), "/dev/ttyS1");
    ASSERT_TRUE(link.OpenLinkPort("COM1:19200,o,8,2,cs,ds,cd"));
    // Opened with 7 data bits and two stop bits; the line-control write makes
    // it 8 data bits, one stop bit, odd parity.
    EXPECT_EQ(port.Format().dataBits, 8);
    EXPECT_EQ(port.Format().stopBits, 1);
    EXPECT_EQ(port.Format().parity, 'O');
    EXPECT_EQ(port.Format().baud, 19200);

    // The port belongs to one program at a time.
    plat::LinuxSerialPort second(clock, dir.path);
    EXPECT_THROW(second.Open("COM1:9600,e,7,1"), plat::IoError);
}

// The port is the program's alone while open, and free again once closed,
// even while the far end keeps the line open (the simulator holds its side
// of the pseudo-terminal): a user without special rights could otherwise
// open it only once.
TEST_F(PtyLink, ClosedPortIsFreeForTheNextProgram) {
    PacedPeer peer(9600);
    Attach(peer);
    int held = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    int exclusive = -1;
    port.Open("COM1:9600,e,7,1,cs,ds,cd");
    ASSERT_EQ(ioctl(held, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    port.Close();
    ASSERT_EQ(ioctl(held, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    close(held);
}

TEST_F(PtyLink, LineControlValuesBecomeTheLineFormat) {
    PacedPeer peer(9600);
    Attach(peer);
    port.Open("COM1:9600,e,7,1,cs,ds,cd");
    struct {
        uint8_t value;
        int data, stop;
        char parity;
    } cases[] = {{0x03, 8, 1, 'N'}, {0x0B, 8, 1, 'O'}, {0x1B, 8, 1, 'E'}, {0x07, 8, 2, 'N'},
                 {0x1F, 8, 2, 'E'}, {0x02, 7, 1, 'N'}, {0x3B, 8, 1, 'S'}, {0x2B, 8, 1, 'M'}};
    for (const auto &c : cases) {
        port.PortOut(0x3FB, c.value);
        EXPECT_EQ(port.Format().dataBits, c.data) << int(c.value);
        EXPECT_EQ(port.Format().stopBits, c.stop) << int(c.value);
        EXPECT_EQ(port.Format().parity, c.parity) << int(c.value);
    }
    // The device itself, seen through a second descriptor where the system
    // lets one be opened beside the exclusive one.
    port.PortOut(0x3FB, 0x1B);
    int fd = open(peer.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios t{};
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        // A pseudo-terminal keeps no parity of its own; size and stop bits it keeps.
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
        close(fd);
    }
    port.PortOut(0x3FB, 0x2B);
    // The other port's register and any other address change nothing.
    port.PortOut(0x2FB, 0x03);
    port.PortOut(0x3F8, 0x03);
    EXPECT_EQ(port.Format().parity, 'M');
}

TEST_F(PtyLink, RatesOutsideTheStandardSetOpen) {
    PacedPeer peer(7200);
    Attach(peer);
    for (const char *s :
         {"COM1:7200,e,7,1,cs", "COM1:2000,n,8,1", "COM1:3600,o,8,1", "COM1:134.5,e,7,1"})
        EXPECT_NO_THROW(port.Open(s)) << s;
    int fd = open(peer.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios t{};
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), speed_t(B134));
        port.Open("COM1:7200,e,7,1,cs");
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        EXPECT_EQ(t.c_cflag & CBAUD, tcflag_t(0010000)); // any rate
        close(fd);
    }
}

TEST_F(PtyLink, SomethingThatIsNotATerminalDoesNotOpen) {
    std::ofstream(dir.path + "/COM1") << "not a port";
    EXPECT_FALSE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0], "Communication Port Error...  COM1:9600,e,7,1,cs,ds,cd");
    try {
        port.Open("COM1:9600,e,7,1");
        FAIL();
    } catch (const plat::IoError &e) {
        EXPECT_EQ(e.code, ENOTTY);
    }
}

TEST_F(PtyLink, ReplyEndsOnTheLineSilence) {
    PacedPeer peer(9600);
    Attach(peer);
    int served = 0;
    peer.Serve(
        [&](const Bytes &) {
            PeerReply r = Paced(ReadWordsReply(4));
            if (served++ == 0) {
                r.trailing = {0xEE, 0xEE};
                r.trailingAfterNanos = 40'000'000;
            }
            return r;
        },
        2);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    ASSERT_EQ(link.Exchange(link.Requests().ReadWords(0, 4)), LinkStatus::Ok);
    ExpectWords(4);
    // The stray bytes after the silence were no part of the reply (its exact
    // size above) and are left for the next request to discard.  How long
    // after the reply they come depends on how the two processes were
    // scheduled, so only their arrival is awaited, with a generous budget.
    auto stray = port.PollUntilChange(0, 30000);
    EXPECT_GE(stray.waiting, 1);
    ASSERT_EQ(link.Exchange(link.Requests().ReadWords(0, 4)), LinkStatus::Ok);
    ExpectWords(4);
    EXPECT_TRUE(peer.Finish());
    EXPECT_TRUE(ui.boxes.empty());
}

// Bytes that came after a reply's silence and that the port has not yet
// looked at are found by the poll before the next request, which then lets
// the line fall quiet before it sends.
TEST_F(PtyLink, BytesTheDriverHoldsAreFoundByThePollBeforeARequest) {
    PacedPeer peer(9600);
    Attach(peer);
    peer.Serve(
        [&](const Bytes &) {
            PeerReply r = Paced(ReadWordsReply(4));
            r.trailing = {0xEE, 0xEE};
            r.trailingAfterNanos = 40'000'000;
            return r;
        },
        1);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    ASSERT_EQ(link.Exchange(link.Requests().ReadWords(0, 4)), LinkStatus::Ok);
    ExpectWords(4);
    ASSERT_TRUE(peer.Finish()); // the stray bytes are written
    clock.SleepUntil(clock.Now() + 50'000'000);
    EXPECT_TRUE(port.DiscardWaiting());
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_FALSE(port.DiscardWaiting());
}

TEST_F(PtyLink, FifoBurstsAreCollectedIntoOneReply) {
    PacedPeer peer(9600);
    Attach(peer);
    peer.Serve([&](const Bytes &) { return Paced(ReadWordsReply(30), 8); }, 3);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(link.Exchange(link.Requests().ReadWords(0, 30)), LinkStatus::Ok);
        ExpectWords(30);
    }
    EXPECT_TRUE(peer.Finish());
}

TEST_F(PtyLink, NothingIsLostAtTheTopRate) {
    PacedPeer peer(19200);
    Attach(peer);
    peer.Serve([&](const Bytes &) { return Paced(ReadWordsReply(120)); }, 10);
    ASSERT_TRUE(link.OpenLinkPort("COM1:19200,e,7,1,cs,ds,cd"));
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(link.Exchange(link.Requests().ReadWords(0, 120)), LinkStatus::Ok) << i;
        ExpectWords(120);
    }
    EXPECT_TRUE(peer.Finish());
    EXPECT_TRUE(ui.boxes.empty());
}

// Bytes handed over in one burst enter the queue no sooner than 0.95
// characters apart, and the silence after them is counted from the
// last; however late the process wakes, never sooner.
TEST_F(PtyLink, ABurstLeavesTheQueueAtTheLineRate) {
    PacedPeer peer(9600);
    Attach(peer);
    const Bytes reply = ReadWordsReply(8);
    peer.Serve([&](const Bytes &) { return Paced(reply, static_cast<int>(reply.size())); }, 1);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    const int64_t spacing = ReleaseSpacing();
    const Bytes request = Framed({1, 3, 0, 0, 0, 8});
    const int64_t sent = clock.Now();
    port.Write(request);
    int waiting = 0;
    plat::SerialPort::PollResult first = port.PollUntilChange(0, 31200);
    ASSERT_GE(first.waiting, 1);
    const int64_t arrived = clock.Now();
    waiting = first.waiting;
    // A process held up may find several due at once, never one too soon.
    while (waiting < static_cast<int>(reply.size())) {
        plat::SerialPort::PollResult r = port.PollUntilChange(waiting, 31200);
        ASSERT_GT(r.waiting, waiting);
        waiting = r.waiting;
        EXPECT_GE(clock.Now(), sent + (waiting - 1) * spacing) << waiting;
    }
    // The silence of the gap comes after the last byte entered.
    const int64_t before = clock.Now();
    plat::SerialPort::PollResult quiet = port.PollUntilQuiet(waiting, 20);
    EXPECT_EQ(quiet.waiting, waiting);
    EXPECT_GE(quiet.polls, 20);
    EXPECT_GE(clock.Now() - before, 20 * plat::PollClock::kPollNanos - plat::PollClock::kPollNanos);
    EXPECT_GE(arrived, sent);
    EXPECT_TRUE(peer.Finish());
}

// Collecting a burst by its silence takes the same bytes at the same pace
// without waking for each.
TEST_F(PtyLink, ABurstCollectedByItsSilenceEndsAfterItsLastByte) {
    PacedPeer peer(9600);
    Attach(peer);
    const Bytes reply = ReadWordsReply(8);
    peer.Serve([&](const Bytes &) { return Paced(reply, static_cast<int>(reply.size())); }, 1);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    const int64_t spacing = ReleaseSpacing();
    const int64_t sent = clock.Now();
    port.Write(Framed({1, 3, 0, 0, 0, 8}));
    plat::SerialPort::PollResult first = port.PollUntilChange(0, 31200);
    ASSERT_GE(first.waiting, 1);
    plat::SerialPort::PollResult quiet = port.PollUntilQuiet(first.waiting, 20);
    EXPECT_EQ(quiet.waiting, static_cast<int>(reply.size()));
    EXPECT_GE(clock.Now(), sent + static_cast<int64_t>(reply.size() - 1) * spacing +
                               19 * plat::PollClock::kPollNanos);
    EXPECT_EQ(port.Read(quiet.waiting), reply);
    EXPECT_TRUE(peer.Finish());
}

// A wait for the silence that wakes late (the program held up) ends where the
// silence ended: a byte that came after it, the last byte of a reply the far
// end sent late, is not taken into the frame that silence ended.  It enters
// the queue at the next poll, and the silence after it is waited for in full,
// so that nothing is sent inside it.
TEST_F(PtyLink, AByteAfterTheSilenceIsNotTakenIntoTheFrameItEnds) {
    PacedPeer peer(9600);
    Attach(peer);
    const Bytes reply = ReadWordsReply(1);
    const Bytes head(reply.begin(), reply.end() - 1);
    PeerReply late = Paced(head);
    late.trailing = {reply.back()};
    late.trailingAfterNanos = 150'000'000;
    peer.Serve([&](const Bytes &) { return late; }, 1);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    constexpr int kQuiet = 500; // 50 ms, far longer than any stall of the far end
    port.Write(Framed({1, 3, 0, 0, 0, 1}));
    int waiting = port.PollUntilChange(0, 31200).waiting;
    ASSERT_GE(waiting, 1);
    waiting = port.PollUntilCount(waiting, static_cast<int>(head.size()), kQuiet).waiting;
    ASSERT_EQ(waiting, static_cast<int>(head.size()));
    clock.SleepUntil(clock.Now() + 400'000'000); // held up past the silence and the last byte
    EXPECT_EQ(port.PollUntilQuiet(waiting, kQuiet).waiting, waiting);
    EXPECT_EQ(port.Read(waiting), head);
    EXPECT_EQ(port.PollUntilChange(0, 300).waiting, 1);
    const int64_t before = clock.Now();
    EXPECT_EQ(port.PollUntilQuiet(1, kQuiet).waiting, 1);
    EXPECT_GE(clock.Now() - before, (kQuiet - 1) * plat::PollClock::kPollNanos);
    EXPECT_EQ(port.Read(1), Bytes{reply.back()});
    EXPECT_TRUE(peer.Finish());
}

// A reply whose length is known is awaited by its count: bytes handed over
// in one burst still reach the count no sooner than the line rate lets them.
TEST_F(PtyLink, ABurstAwaitedByItsCountReachesItAtTheLineRate) {
    PacedPeer peer(9600);
    Attach(peer);
    const Bytes reply = ReadWordsReply(8);
    peer.Serve([&](const Bytes &) { return Paced(reply, static_cast<int>(reply.size())); }, 1);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    const int64_t spacing = ReleaseSpacing();
    const int64_t sent = clock.Now();
    port.Write(Framed({1, 3, 0, 0, 0, 8}));
    plat::SerialPort::PollResult first = port.PollUntilChange(0, 31200);
    ASSERT_GE(first.waiting, 1);
    const int count = static_cast<int>(reply.size());
    plat::SerialPort::PollResult all = port.PollUntilCount(first.waiting, count, 20);
    EXPECT_EQ(all.waiting, count);
    EXPECT_GE(clock.Now(), sent + (count - 1) * spacing);
    EXPECT_EQ(port.Peek(2), (Bytes{1, 126}));
    EXPECT_EQ(port.Read(all.waiting), reply);
    EXPECT_TRUE(peer.Finish());
}

// The reply's first bytes tell its length: an exception reply to a request
// of a long reply ends at its own gap, not when the long reply would have.
TEST_F(PtyLink, AnExceptionReplyEndsAtItsOwnGap) {
    PacedPeer peer(9600);
    Attach(peer);
    peer.Serve([&](const Bytes &) { return Paced(Framed({1, 126 + 128, 7})); }, 1);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    const plclink::LinkRequest request = link.Requests().ReadWords(0, 120);
    const int64_t longReply = static_cast<int64_t>(request.replyLength + 2) * peer.CharacterNanos();
    const int64_t start = clock.Now();
    EXPECT_EQ(link.Exchange(request), LinkStatus::Nak);
    EXPECT_LT(clock.Now() - start, longReply / 2);
    EXPECT_EQ(link.LastInput(), Framed({1, 126 + 128, 7}));
    EXPECT_TRUE(peer.Finish());
}

// The far end going away while the link waits (for the first byte, or for
// the rest of a reply it has begun) ends the wait at once: no busy loop to
// the end of the 3.12 s budget.
TEST_F(PtyLink, AHangUpWhileWaitingEndsTheWaitAtOnce) {
    const Bytes reply = ReadWordsReply(8);
    for (const Bytes &before : {Bytes{}, Bytes(reply.begin(), reply.begin() + 3)}) {
        testsupport::ScratchDir scratch{"linkpty"};
        plat::LinuxSerialPort serial(clock, scratch.path);
        plclink::Link l(serial, ui);
        PacedPeer peer(9600);
        fs::create_symlink(peer.SlavePath(), scratch.path + "/COM1");
        // The peer hears the request, sends `before` and ends.
        peer.Serve([&](const Bytes &) { return Paced(before); }, 1);
        ASSERT_TRUE(l.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
        peer.HangUp();
        const int64_t start = clock.Now();
        EXPECT_EQ(l.Exchange(l.Requests().ReadWords(0, 8)), LinkStatus::NoResponse)
            << before.size();
        EXPECT_LT(clock.Now() - start, 1'000'000'000) << before.size();
        EXPECT_TRUE(peer.Finish());
    }
}

// A USB adapter hands over what it has every 16 ms: at 9600 baud a reply of
// 70 bytes comes as five batches with silences of 16 ms between them.
TEST_F(PtyLink, AdapterBatchesOf16msAreReceivedWhole) {
    PacedPeer peer(9600);
    Attach(peer);
    const int batch = static_cast<int>(16'000'000 / peer.CharacterNanos());
    peer.Serve([&](const Bytes &) { return Paced(ReadWordsReply(30), batch, 16'000'000); }, 3);
    ASSERT_TRUE(link.OpenLinkPort("COM1:9600,e,7,1,cs,ds,cd"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(link.Exchange(link.Requests().ReadWords(0, 30)), LinkStatus::Ok) << i;
        ExpectWords(30);
    }
    EXPECT_TRUE(peer.Finish());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PtyLink, LineThatIsGoneIsAControllerThatDoesNotAnswer) {
    auto peer = std::make_unique<PacedPeer>(19200);
    Attach(*peer);
    ASSERT_TRUE(link.OpenLinkPort("COM1:19200,e,7,1,cs,ds,cd"));
    peer->HangUp();
    EXPECT_EQ(link.Exchange(link.Requests().Login()), LinkStatus::NoResponse);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"No Response From Controller|Output   017E0119A19A"});
}

// A signal in the middle of the wait for the first byte (a resized terminal)
// must not make the port sleep through the reply to the end of the budget.
TEST_F(PtyLink, SignalDuringTheWaitDoesNotHideTheReply) {
    PacedPeer peer(19200);
    Attach(peer);
    peer.Serve(
        [&](const Bytes &) {
            PeerReply r = Paced(Framed({1, 126, 1, 25}));
            r.turnaroundNanos = 200'000'000;
            return r;
        },
        1);
    ASSERT_TRUE(link.OpenLinkPort("COM1:19200,e,7,1,cs,ds,cd"));
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};
    struct sigaction before {};
    sigaction(SIGALRM, &quiet, &before);
    itimerval once{{0, 0}, {0, 50'000}};
    setitimer(ITIMER_REAL, &once, nullptr);
    const int64_t start = clock.Now();
    EXPECT_EQ(link.Exchange(link.Requests().Login()), LinkStatus::Ok);
    // The polls counted end with the reply, not with the whole first-byte
    // budget (the count follows the clock, so a held-up test counts no more
    // than the time that passed, and the budget is the link's own limit).
    EXPECT_LT(clock.LastPoll() - start,
              int64_t{link.FirstByteBudget()} * plat::PollClock::kPollNanos);
    sigaction(SIGALRM, &before, nullptr);
    EXPECT_TRUE(peer.Finish());
}

TEST_F(PtyLink, SilentControllerEndsAfterTheFirstByteBudget) {
    PacedPeer peer(19200);
    Attach(peer);
    ASSERT_TRUE(link.OpenLinkPort("COM1:19200,e,7,1,cs,ds,cd"));
    int64_t start = clock.Now();
    EXPECT_EQ(link.Exchange(link.Requests().Poll()), LinkStatus::NoResponse);
    double seconds = double(clock.Now() - start) / 1e9;
    EXPECT_GE(seconds, 3.12);
}

TEST(PortOpenString, Parts) {
    struct {
        const char *text;
        bool valid;
        int port = 0;
        double baud = 0;
        char parity = 0;
        int data = 0, stop = 0;
        bool rts = false;
    } cases[] = {
        {"COM1:9600,e,7,1,cs,ds,cd", true, 1, 9600, 'E', 7, 1, true},
        {"com2:134.5,N,8,2,RS", true, 2, 134.5, 'N', 8, 2, false},
        {"COM1:1200", true, 1, 1200, 'E', 7, 1, true},
        {"COM1:300,s,5,1", true, 1, 300, 'S', 5, 1, true},
        {"COM3:9600,e,7,1", false},
        {"COM1:fast,e,7,1", false},
        {"COM1:0,e,7,1", false},
        {"COM1:9600,x,7,1", false},
        {"COM1:9600,e,9,1", false},
        {"COM1:9600,e,7,3", false},
        {"/dev/ttyS0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto p = plat::ParsePortOpenString(c.text);
        ASSERT_EQ(p.has_value(), c.valid);
        if (!p) continue;
        EXPECT_EQ(p->portNumber, c.port);
        EXPECT_EQ(p->format.baud, c.baud);
        EXPECT_EQ(p->format.parity, c.parity);
        EXPECT_EQ(p->format.dataBits, c.data);
        EXPECT_EQ(p->format.stopBits, c.stop);
        EXPECT_EQ(p->format.rts, c.rts);
    }
    EXPECT_EQ(plat::serial::DeviceRate(134.5), 134u);
    EXPECT_EQ(plat::serial::DeviceRate(7200), 7200u);
}

} // namespace
