// The transfers against KSIM over its pseudo-terminal: the real link, the
// Linux serial port and the project files in a scratch directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "common/frame.h"
#include "common/project_settings.h"
#include "ksim_config.h"
#include "ksim_station.h"
#include "ladder/program.h"
#include "link/link.h"
#include "link/screen_ui.h"
#include "message/message_file.h"
#include "pcxfer/project_files.h"
#include "pcxfer/screens.h"
#include "pcxfer/transfers.h"
#include "platform/cp437.h"
#include "platform/poll_clock.h"
#include "platform/serial_linux.h"
#include "platform/test/harness.h"
#include "tests/ksim/client.h"
#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace pcxfer::test {
namespace {

using testsupport::KsimPeer;
using testsupport::ScratchDir;

using namespace plat::literals;

// Two networks with a column whose mask needs the code byte, and a segment end.
std::vector<ladder::Node> Program() {
    using ladder::Node;
    const auto blank = ladder::kBlankMnemonic;
    return {Node{4, 0, blank}, Node{0, 1, blank},      Node{8, 256, blank}, Node{0, 0x1345, blank},
            Node{7, 0, blank}, Node{7, 0, blank},      Node{12, 3, blank},  Node{5, 1, blank},
            Node{4, 0, blank}, Node{0, 0x0003, blank}, Node{9, 300, blank}, Node{10, 301, blank},
            Node{0, 1, blank}, Node{13, 4, blank}};
}

Bytes ProgramBytes() {
    const auto nodes = Program();
    return ladder::MemoryRecords(std::span<const ladder::Node>(nodes)).Bytes();
}

const std::vector<std::string> kUnpaced{"--pace", "off", "--reset-ms", "0"};

// A link that gives up on a silent controller after one second instead of
// three: the tests that silence KSIM are about what the transfer says then.
plclink::LinkParams QuickToGiveUp() {
    plclink::LinkParams params = plclink::LinkParams::Transfer();
    params.firstByteBudget = 10000;
    return params;
}

TEST(KsimTransfers, DownloadsAndUploadsGiveTheSameFiles) {
    ScratchDir dir;
    Station st(dir.path, kUnpaced, Line::Fast);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    // The controller's own environment, then the project's files.
    ASSERT_TRUE(st.xfer.UploadEnvironment());
    const auto env = st.files.ReadEnvironment();
    ASSERT_TRUE(env);
    EXPECT_EQ(env->quantities.q0, st.ksim.Word(0, 53));

    st.Put("PUMP", ProgramBytes());
    StateFile sta = StateFile::Empty(env->quantities);
    SetDiscrete(sta.coils, 17, true);
    SetDiscrete(sta.coilDisables, 2, true);
    sta.holdingRegisters[0] = 0xFFFF;
    sta.inputRegisters[1] = 1234;
    st.Put("PUMP.STA", EncodeStateFile(sta));
    // Messages need message slots: 10 slots and 200 words.
    st.ksim.Command("word 0 78 10");
    st.ksim.Command("word 0 79 30000");
    st.ksim.Command("word 0 145 200");
    st.ksim.Command("word 0 146 30100");
    st.ksim.Command("word 0 106 2"); // two segments: the segment end travels
    const Words asc{0x8004, 1, 0x4142, 0x4300, 0x8003, 3, 0x5800};
    st.Put("PUMP.ASC", EncodeWords(asc, ByteOrder::HighFirst));

    ASSERT_TRUE(st.xfer.DownloadLadder());
    EXPECT_FALSE(st.xfer.MultipleCoilFound());
    ASSERT_TRUE(st.xfer.DownloadState());
    ASSERT_TRUE(st.xfer.DownloadAscii());
    EXPECT_NE(st.ksim.Command("get 00017").find("OK 1"), std::string::npos);
    EXPECT_NE(st.ksim.Command("get 40001").find("OK 65535"), std::string::npos);
    EXPECT_EQ(st.ksim.Word(0, 30002), 4); // message 3 after message 1's four words
    EXPECT_EQ(st.ksim.Word(0, 30001), 0xFFFF);
    EXPECT_EQ(st.ksim.Word(0, 159), 3);
    EXPECT_NE(st.ksim.Command("state").find("login=1"), std::string::npos);

    // Back from the controller: the same bytes.
    const Bytes ladderSent = st.File("PUMP"), staSent = st.File("PUMP.STA"),
                ascSent = st.File("PUMP.ASC");
    st.h.files.DeleteIfExists("PUMP");
    st.h.files.DeleteIfExists("PUMP.STA");
    st.h.files.DeleteIfExists("PUMP.ASC");
    ASSERT_TRUE(st.xfer.UploadComplete());
    EXPECT_EQ(st.File("PUMP"), ladderSent);
    EXPECT_EQ(st.File("PUMP.STA"), staSent);
    EXPECT_EQ(st.File("PUMP.ASC"), ascSent);

    // The configuration goes down and comes back unchanged.
    const Bytes cfg = st.File("PUMP.CFG");
    ASSERT_GE(cfg.size(), 352u);
    ASSERT_TRUE(st.xfer.DownloadConfig()); // asks nothing: a key wait would end the test
    st.h.files.DeleteIfExists("PUMP.CFG");
    ASSERT_TRUE(st.xfer.UploadConfig());
    // Words 101-105 are the live status (the Start left the controller running).
    auto withoutStatus = [](Bytes b) {
        std::fill(b.begin() + 2 * 101, b.begin() + 2 * 106, 0);
        return b;
    };
    EXPECT_EQ(withoutStatus(st.File("PUMP.CFG")), withoutStatus(cfg));
    EXPECT_NE(st.ksim.Command("state").find("running=1"), std::string::npos);
}

// A message file as the message editor leaves it after its writes and a
// Clean goes down and comes back byte for byte.
TEST(KsimTransfers, ACleanedMessageFileComesBackTheSame) {
    ScratchDir dir;
    Station st(dir.path);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    st.ksim.Command("word 0 78 10");
    st.ksim.Command("word 0 79 30000");
    st.ksim.Command("word 0 145 200");
    st.ksim.Command("word 0 146 30100");
    // The message area takes effect when the controller starts, at the end
    // of a ladder download.
    ASSERT_TRUE(st.xfer.UploadEnvironment());
    st.Put("PUMP", ProgramBytes());
    ASSERT_TRUE(st.xfer.DownloadLadder());
    message::MemoryRecords edited;
    message::MessageFile file(edited);
    const std::pair<int, const char *> writes[] = {
        {9, "'PRESS',3X,2I4,/,[0D],"}, {2, "3(I5,),A,"}, {5, "'X',"}, {5, "'LEVEL ',2F3,/,"}};
    for (const auto &[number, text] : writes) {
        const message::Translation t = message::Translate(text, message::Checks::File);
        ASSERT_TRUE(t.ok()) << text;
        ASSERT_EQ(file.Write(file.Find(number), static_cast<uint16_t>(number), t.words),
                  message::FileStatus::Ok);
    }
    message::MemoryRecords cleaned;
    ASSERT_EQ(file.CopyTo(cleaned, nullptr), message::FileStatus::Ok);
    ASSERT_EQ(message::ScanMessages(cleaned.bytes()).blocks.size(), 3u);
    st.Put("PUMP.ASC", cleaned.bytes());
    ASSERT_TRUE(st.xfer.DownloadAscii());
    st.h.files.DeleteIfExists("PUMP.ASC");
    ASSERT_TRUE(st.xfer.UploadAscii());
    EXPECT_EQ(st.File("PUMP.ASC"), cleaned.bytes());
}

// Download Complete of a whole project, the project directory cleared, and
// Upload Complete: the same ladder, state, message and configuration files.
TEST(KsimTransfers, CompleteRoundTrip) {
    ScratchDir dir;
    Station st(dir.path, kUnpaced, Line::Fast);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    // Message slots and two segments, taken into the project's configuration.
    for (const char *w :
         {"word 0 78 10", "word 0 79 30000", "word 0 145 200", "word 0 146 30100", "word 0 106 2"})
        ASSERT_EQ(st.ksim.Command(w).rfind("OK", 0), 0u) << w;
    ASSERT_TRUE(st.xfer.UploadEnvironment());
    ASSERT_TRUE(st.xfer.UploadConfig());
    const auto env = st.files.ReadEnvironment();
    ASSERT_TRUE(env);
    st.Put("PUMP", ProgramBytes());
    StateFile sta = StateFile::Empty(env->quantities);
    SetDiscrete(sta.coils, 5, true);
    SetDiscrete(sta.inputDisables, 3, true);
    sta.holdingRegisters[2] = 0x8001;
    st.Put("PUMP.STA", EncodeStateFile(sta));
    st.Put("PUMP.ASC", EncodeWords(Words{0x8005, 2, 0x4849, 0x2121, 0x0000}, ByteOrder::HighFirst));
    const std::vector<std::string> names{"PUMP", "PUMP.STA", "PUMP.ASC", "PUMP.CFG"};
    std::vector<Bytes> sent;
    for (const auto &n : names)
        sent.push_back(st.File(n));

    ASSERT_TRUE(st.xfer.DownloadComplete());
    EXPECT_EQ(st.h.keys.Pending(), 0u);
    EXPECT_NE(st.ksim.Command("get 00005").find("OK 1"), std::string::npos);
    EXPECT_NE(st.ksim.Command("get 40003").find("OK 32769"), std::string::npos);
    EXPECT_EQ(st.ksim.Word(0, 30001), 0); // message 2 at offset 0
    EXPECT_NE(st.ksim.Command("state").find("running=0"), std::string::npos);

    for (const auto &n : names)
        st.h.files.DeleteIfExists(n);
    ASSERT_TRUE(st.xfer.UploadComplete());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(st.File(names[i]), sent[i]) << names[i];
    // Words 101-105 of the configuration table are the live status; the ASCII
    // download wrote its last message into words 158-159.
    auto withoutLive = [](Bytes b) {
        if (b.size() >= 2 * 160) {
            std::fill(b.begin() + 2 * 101, b.begin() + 2 * 106, 0);
            std::fill(b.begin() + 2 * 158, b.begin() + 2 * 160, 0);
        }
        return b;
    };
    EXPECT_EQ(withoutLive(st.File("PUMP.CFG")), withoutLive(sent[3]));
    EXPECT_EQ(st.ksim.Word(0, 158), 30100 + 5 - 1);
}

TEST(KsimTransfers, NoReplyMidUploadKeepsTheOldFile) {
    ScratchDir dir;
    Station st(dir.path, kUnpaced, Line::AtItsRate, QuickToGiveUp());
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    st.Put("PUMP.CFG", Bytes{1, 2, 3, 4});
    ASSERT_NE(st.ksim.Command("fault drop@sub=3,nth=5").find("OK"), std::string::npos);
    st.h.keys.Type(plat::keys::Enter, plat::keys::Enter); // the link's message, the kept file
    EXPECT_FALSE(st.xfer.UploadConfig());
    EXPECT_EQ(st.File("PUMP.CFG"), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(st.h.screen.Text(16, 20, 28), "Upload Failed: Old File Kept");
}

// A download that the link breaks off, before anything was written or half
// way, ends on its own failure line in the box, never as a quiet success.
TEST(KsimTransfers, DownloadBrokenOffOnTheLinkSaysSo) {
    ScratchDir dir;
    Station st(dir.path, kUnpaced, Line::Fast, QuickToGiveUp());
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    for (const char *w : {"word 0 78 10", "word 0 79 30000", "word 0 145 200", "word 0 146 30100"})
        ASSERT_EQ(st.ksim.Command(w).rfind("OK", 0), 0u) << w;
    ASSERT_TRUE(st.xfer.UploadConfig());
    auto word = [&](int address) { return static_cast<uint16_t>(st.ksim.Word(0, address)); };
    const ReferenceQuantities q{word(53), word(58), word(62), word(64)};
    StateFile sta = StateFile::Empty(q);
    for (auto &r : sta.holdingRegisters)
        r = 0x5A5A;
    const Bytes staFile = EncodeStateFile(sta);
    const Words asc{0x8004, 1, 0x4142, 0x4300, 0x8003, 3, 0x5800};

    // Where nothing has changed yet (a refused login, a configuration
    // refused before its table) the link's message is the only word.  A
    // controller that stays busy the link has no message for (nothing on
    // row 2): there the download says it stopped.
    struct Case {
        const char *what;
        const char *fault;
        bool (Transfers::*download)();
        bool linkSays;
        std::string message;
    };
    const Case cases[] = {
        {"state, login", "drop@sub=25,once", &Transfers::DownloadState, true,
         "Download Failed: State Unchanged"},
        {"state, third table write", "drop@sub=4,nth=3", &Transfers::DownloadState, true,
         "Download Failed: State Table Incomplete"},
        {"state, busy until the polls run out", "busyforever@sub=1,once", &Transfers::DownloadState,
         false, "Download Failed: State Unchanged"},
        {"ascii, login", "drop@sub=25,once", &Transfers::DownloadAscii, true, ""},
        {"ascii, second block word", "drop@sub=57,nth=2", &Transfers::DownloadAscii, true,
         " ASCII load aborted..."},
        {"ascii, busy login", "busyforever@sub=25,once", &Transfers::DownloadAscii, false,
         " ASCII load aborted..."},
        {"config, before the table", "drop@sub=53,once", &Transfers::DownloadConfig, true, ""},
        {"config, table write", "drop@sub=4,nth=2", &Transfers::DownloadConfig, true,
         "Communication Error..."},
        {"config, busy until the polls run out", "busyforever@sub=1,once",
         &Transfers::DownloadConfig, false, "Download Aborted..."},
        {"config, second stop busy until the polls run out", "busyforever@sub=1,nth=2",
         &Transfers::DownloadConfig, false, "Download Aborted..."},
    };
    for (const Case &c : cases) {
        st.Put("PUMP.STA", staFile);
        st.Put("PUMP.ASC", EncodeWords(asc, ByteOrder::HighFirst));
        ASSERT_EQ(st.ksim.Command("fault clear").rfind("OK", 0), 0u);
        ASSERT_EQ(st.ksim.Command(std::string("fault ") + c.fault).rfind("OK", 0), 0u) << c.what;
        // The link's message, then the download's if it has one.
        st.h.keys.Clear();
        if (c.linkSays) st.h.keys.Type(plat::keys::Enter);
        if (!c.message.empty()) st.h.keys.Type(plat::keys::Enter);
        EXPECT_FALSE((st.xfer.*c.download)()) << c.what;
        EXPECT_EQ(st.h.keys.Pending(), 0u) << c.what;
        std::string shown = st.h.screen.Text(16, 20, 44);
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, c.message) << c.what;
        st.view.Close();
    }
}

// A configuration whose Start the controller refuses is in the controller
// all the same (the download is not undone), but the controller stays
// stopped: after the link's word the box says so, and the download does not
// end as done.  A complete download goes on with the ladder and the rest.
TEST(KsimTransfers, AConfigurationWhoseStartIsRefusedSaysTheControllerStopped) {
    ScratchDir dir;
    Station st(dir.path, kUnpaced, Line::Fast);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_TRUE(st.xfer.UploadEnvironment());
    ASSERT_TRUE(st.xfer.UploadConfig());
    const long table = st.ksim.Word(0, 200);
    // The ladder as it comes back from the controller (the configuration
    // download clears it again).
    st.Put("PUMP", ProgramBytes());
    ASSERT_TRUE(st.xfer.DownloadLadder());
    ASSERT_TRUE(st.xfer.UploadLadder());
    const Bytes ladderBack = st.File("PUMP");
    st.Put("PUMP", ProgramBytes());
    auto expectRefusedStart = [&](const char *what) {
        st.h.keys.Then([&] { EXPECT_EQ(st.Row(2).substr(0, 14), "NAK to message") << what; })
            .Type(plat::keys::Enter)
            .Then([&] { EXPECT_EQ(st.h.screen.Text(16, 20, 18), "CONTROLLER STOPPED") << what; })
            .Type(plat::keys::Enter);
    };

    ASSERT_EQ(st.ksim.Command("word 0 200 4321").rfind("OK", 0), 0u);
    ASSERT_EQ(st.ksim.Command("fault nak@sub=2").rfind("OK", 0), 0u);
    expectRefusedStart("config");
    EXPECT_FALSE(st.xfer.DownloadConfig());
    EXPECT_EQ(st.h.keys.Pending(), 0u);
    EXPECT_EQ(st.ksim.Word(0, 200), table); // the table went in
    EXPECT_NE(st.ksim.Command("state").find("running=0"), std::string::npos);
    EXPECT_EQ(st.ksim.Command("dump logic").find("NETWORK"), std::string::npos); // cleared
    st.view.Close();

    ASSERT_EQ(st.ksim.Command("word 0 200 4321").rfind("OK", 0), 0u);
    expectRefusedStart("complete");
    EXPECT_TRUE(st.xfer.DownloadComplete());
    EXPECT_EQ(st.h.keys.Pending(), 0u);
    EXPECT_EQ(st.ksim.Word(0, 200), table);
    ASSERT_TRUE(st.xfer.UploadLadder());
    EXPECT_EQ(st.File("PUMP"), ladderBack); // the ladder step ran

    // Started, the same download asks nothing.
    ASSERT_EQ(st.ksim.Command("fault clear").rfind("OK", 0), 0u);
    EXPECT_TRUE(st.xfer.DownloadConfig());
    EXPECT_NE(st.ksim.Command("state").find("running=1"), std::string::npos);
}

TEST(KsimTransfers, CompleteUploadAbortShowsOnlyItsOwnMessage) {
    ScratchDir dir;
    Station st(dir.path, kUnpaced, Line::AtItsRate, QuickToGiveUp());
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_NE(st.ksim.Command("fault drop@sub=3,nth=2").find("OK"), std::string::npos);
    // The link's message, the kept file, then the abort over it.
    st.h.keys.Type(plat::keys::Enter, plat::keys::Enter)
        .Then([&] {
            EXPECT_EQ(st.h.screen.Text(16, 20, 44), "Upload Aborted..." + std::string(27, ' '));
        })
        .Type(plat::keys::Enter);
    EXPECT_FALSE(st.xfer.UploadComplete());
    EXPECT_EQ(st.h.keys.Pending(), 0u);
}

// Dual trace: the trace pairs and the queued nodes of one download go to the
// printer as one listing in the order they happened; a printer that fails
// never breaks off the download.
TEST(KsimTransfers, DualTraceIsOneListingAndAFailingPrinterIsNoFailure) {
    ScratchDir dir;
    Station st(dir.path);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_TRUE(st.xfer.UploadEnvironment());
    st.Put("PUMP", ProgramBytes());
    st.link.SetTrace(plclink::TraceMode::Dual);
    const int opensBefore = st.h.lists.opens;
    ASSERT_TRUE(st.xfer.DownloadLadder());
    st.view.Close();
    EXPECT_EQ(st.h.lists.opens - opensBefore, 1);
    const std::string printed = st.h.Printed("LPT1");
    // The SON is queued, then its write-logic request (one node at address A) goes out.
    const auto son = printed.find("1             4             0\r\n");
    ASSERT_NE(son, std::string::npos) << printed;
    EXPECT_LT(printed.find("Output   017E012B"), son); // the logic was cleared first
    const auto write = printed.find("Output   017E0807", son);
    ASSERT_NE(write, std::string::npos) << printed;
    EXPECT_EQ(printed.find("Input    ", write), printed.find("\r\n", write) + 2);
    // The column of mask 0x1345 goes out as type 2, value 0x0345.
    EXPECT_NE(printed.find("1             2             837\r\n", write), std::string::npos)
        << printed;

    st.h.lists.printerError = EIO;
    EXPECT_TRUE(st.xfer.DownloadLadder());
    EXPECT_EQ(st.h.keys.Pending(), 0u);
}

TEST(KsimTransfers, BusyStopIsPolledAndNakEndsTheLadder) {
    ScratchDir dir;
    Station st(dir.path);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_TRUE(st.xfer.UploadEnvironment());
    st.Put("PUMP", ProgramBytes());
    st.ksim.Command("fault busy:2@sub=1,once");
    ASSERT_TRUE(st.xfer.DownloadLadder());
    EXPECT_NE(st.ksim.Command("state").find("running=0"), std::string::npos);

    st.ksim.Command("fault clear");
    st.ksim.Command("fault nak@sub=7,nth=3");
    // "NAK to message", then the network message, then the abort.
    st.h.keys.Type(plat::keys::Enter)
        .Then([&] { EXPECT_EQ(st.h.screen.Text(16, 20, 27), "NAK Recieved in Network:  1"); })
        .Type(plat::keys::Enter)
        .Then([&] { EXPECT_EQ(st.h.screen.Text(16, 20, 19), "Download Aborted..."); })
        .Type(plat::keys::Enter);
    EXPECT_FALSE(st.xfer.DownloadLadder());
    EXPECT_EQ(st.h.keys.Pending(), 0u);
}

// A controller that answers busy and is then given up on must not have its
// late answer taken for the data of a later request: every upload that
// reports success has exactly the clean result, every one that fails keeps
// the file it had.
TEST(KsimTransfers, AStaleReplyIsNeverTakenForData) {
    ScratchDir dir;
    Station st(dir.path);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_TRUE(st.xfer.UploadEnvironment());
    st.Put("PUMP", ProgramBytes());
    ASSERT_TRUE(st.xfer.DownloadLadder());
    ASSERT_TRUE(st.xfer.UploadLadder());
    const Bytes evn = st.File("PUMP.EVN"), program = st.File("PUMP");
    ASSERT_EQ(st.ksim.Command("fault busy:2@nth=20").rfind("OK", 0), 0u);
    for (int i = 0; i < 20; ++i)
        st.h.keys.Type(plat::keys::Enter); // whatever messages the busy replies bring
    int failed = 0;
    for (int round = 0; round < 3; ++round) {
        failed += st.xfer.UploadEnvironment() ? 0 : 1;
        EXPECT_EQ(st.File("PUMP.EVN"), evn) << round;
        failed += st.xfer.UploadLadder() ? 0 : 1;
        EXPECT_EQ(st.File("PUMP"), program) << round;
    }
    EXPECT_GT(failed, 0) << "the busy replies were never met";
    EXPECT_LT(st.h.keys.Pending(), 20u); // a failed transfer said so
    st.h.keys.Clear();                   // the keys its messages did not take
}

// On a strict line, paced at the line rate, every request of a transfer
// comes after the silence that ends the reply before it: none is heard as
// line noise, so the transfers pass as they do on the lenient line.
TEST(KsimTransfers, TheLinkWaitsTheGapOfAStrictLine) {
    ScratchDir dir;
    Station st(dir.path, {"--reset-ms", "0", "--line", "strict"});
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    EXPECT_TRUE(st.xfer.UploadEnvironment());
    EXPECT_TRUE(st.xfer.UploadConfig());
    EXPECT_EQ(st.ksim.Command("trace 100000").find("inside the gap"), std::string::npos);
}

TEST(KsimTransfers, DamagedCheckValueIsNeverData) {
    ScratchDir dir;
    Station st(dir.path);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_TRUE(st.xfer.UploadConfig());
    const Bytes good = st.File("PUMP.CFG");
    st.ksim.Command("fault badcrc@sub=3,nth=4,once");
    st.h.keys.Type(plat::keys::Enter); // the port error box: retry
    ASSERT_TRUE(st.xfer.UploadConfig());
    EXPECT_EQ(st.File("PUMP.CFG"), good);
}

TEST(KsimTransfers, ExtendedRegistersDownAndUp) {
    ScratchDir dir;
    Station st(dir.path, {"--pace", "off", "--reply-delay-ms", "0", "--cfg",
                          ExtendedConfiguration(dir.path)});
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_GT((st.ksim.Word(0, 171) & 0xFF) * 10000 + st.ksim.Word(0, 172) - 10000, 10000);
    // The transfers size the memory by words 171-172 alone: one file of 43
    // registers keeps the upload short.
    st.ksim.Command("word 0 171 1");
    st.ksim.Command("word 0 172 43");
    const long count = (st.ksim.Word(0, 171) & 0xFF) * 10000 + st.ksim.Word(0, 172) - 10000;
    ASSERT_EQ(count, 43);
    // A file of 25 registers writes only those.
    Words regs(25);
    for (std::size_t i = 0; i < regs.size(); ++i)
        regs[i] = static_cast<uint16_t>(i * 7 + 1);
    st.Put("PUMP.EXT", EncodeExtendedFile(regs));
    ASSERT_TRUE(st.xfer.DownloadExtended());
    EXPECT_NE(st.ksim.Command("state").find("login=0"), std::string::npos); // no login
    st.h.files.DeleteIfExists("PUMP.EXT");
    ASSERT_TRUE(st.xfer.UploadExtended());
    const Bytes up = st.File("PUMP.EXT");
    EXPECT_EQ(static_cast<long>(up.size()), (count + 9) / 10 * 20);
    Words back;
    for (int r = 1; r <= 3; ++r) {
        const Words part = ExtendedRecordRegisters(up, r, 10);
        back.insert(back.end(), part.begin(), part.end());
    }
    back.resize(25);
    EXPECT_EQ(back, regs);
}

// The on-line editor's request frames, sent on KSIM's line between two
// transfers (PCXFER holds the port only during a transfer).
ksimtest::Bytes Exchange(const std::string &dir, const ksimtest::Bytes &frame) {
    int fd = open((dir + "/COM1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    termios t;
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    ksimtest::Bytes reply;
    if (write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size())) {
        for (int waits = 0; waits < 200; ++waits) {
            size_t want = ksimtest::ReplyLength(reply);
            if (want && reply.size() >= want) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            uint8_t b[300];
            ssize_t n = read(fd, b, sizeof b);
            if (n > 0) reply.insert(reply.end(), b, b + n);
        }
    }
    close(fd);
    return reply;
}

// Messages written by the on-line message frames come back byte for byte
// through Upload Ascii, and a deleted one is gone from the upload.
TEST(KsimTransfers, OnlineMessagesComeBackThroughUploadAscii) {
    using ksimtest::Programming;
    ScratchDir dir;
    Station st(dir.path);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    st.ksim.Command("word 0 78 10");
    st.ksim.Command("word 0 79 30000");
    st.ksim.Command("word 0 145 200");
    st.ksim.Command("word 0 146 30100");
    ASSERT_EQ(Exchange(dir.path, Programming(25)).size(), 7u);
    ASSERT_EQ(Exchange(dir.path, Programming(54)).at(4), 0) << "the message area is laid out";
    // As the editor sends them: header length 0, word 1 the number.
    auto frame = [](int m, const Words &words) {
        ksimtest::Bytes p{0, static_cast<uint8_t>(m), 1, static_cast<uint8_t>(words.size())};
        for (uint16_t w : words)
            p.push_back(static_cast<uint8_t>(w >> 8)), p.push_back(w & 0xFF);
        return Programming(55, p, 13);
    };
    ASSERT_EQ(Exchange(dir.path, frame(1, {0x8000, 1, 0x4142, 0x4300})).at(1), 13);
    ASSERT_EQ(Exchange(dir.path, frame(2, {0x8000, 2, 0x5100})).at(1), 13);
    ASSERT_EQ(Exchange(dir.path, frame(3, {0x8000, 3, 0x5800})).at(1), 13);
    ASSERT_EQ(Exchange(dir.path, Programming(56, {0, 2}, 13)).at(1), 13);
    ASSERT_TRUE(st.xfer.UploadAscii());
    const Words asc{0x8004, 1, 0x4142, 0x4300, 0x8003, 3, 0x5800};
    EXPECT_EQ(st.File("PUMP.ASC"), EncodeWords(asc, ByteOrder::HighFirst));
    // The same file downloaded: the pointers the on-line editor reads.
    ASSERT_TRUE(st.xfer.DownloadAscii());
    EXPECT_EQ(st.ksim.Word(0, 30000), 0);
    EXPECT_EQ(st.ksim.Word(0, 30002), 4);
    EXPECT_EQ(st.ksim.Word(0, 30100 + 4), 0x8003);
}

} // namespace
} // namespace pcxfer::test
