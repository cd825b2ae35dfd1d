// PCXFER in a real terminal, talking to KSIM over its pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/ksim_process.h"
#include "tmux_session.h"

namespace {

// KSIM in the session's directory, linked there as COM1.
// Without line timing unless told `--pace real`.
struct Simulator {
    explicit Simulator(const e2e::TmuxSession &t, const char *pace = "off",
                       const std::vector<std::string> &more = {}) {
        std::vector<std::string> args{"--pace", pace, "--image", "none", "--reset-ms", "0"};
        args.insert(args.end(), more.begin(), more.end());
        ok = process.Start(t.Dir(), args);
    }
    testsupport::KsimProcess process;
    bool ok = false;
};

void LayOutDemo(e2e::TmuxSession &t) {
    t.CopyHelpFiles();
    const std::string tool = e2e::TmuxSession::BinDir() + "/../tools/mkdemo_settings";
    const std::string command = e2e::ShellQuote(tool) + " " + e2e::ShellQuote(t.Dir());
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string Base(const e2e::TmuxSession &t) {
    std::string cfg = t.ReadFile("VKT7.CFG");
    return cfg.substr(0, cfg.find_first_of("\r\n"));
}

TEST(PcxferE2e, CommandsStatusAndAnUploadAgainstKsim) {
    e2e::TmuxSession t;
    LayOutDemo(t);
    Simulator ksim(t);
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("PCXFER");
    ASSERT_TRUE(t.WaitFor("╡ Upload/Download Program ╞")) << t.Capture();
    EXPECT_EQ(t.Row(1).substr(0, 39), " Param   Upload  Dload   Commd   Return");
    EXPECT_NE(t.Row(25).find("File: " + Base(t)), std::string::npos) << t.Capture();

    // The command level: E is Exec, Envir is reached with the arrows.
    t.Type("C");
    ASSERT_TRUE(t.WaitFor(" Log     Exec    Clear   Debug   Spec    Envir   Prev")) << t.Capture();
    t.Type("E");
    ASSERT_TRUE(t.WaitFor("Start")) << t.Capture();
    EXPECT_NE(t.Row(5).find("Stop"), std::string::npos) << t.Capture();
    t.Keys({"Escape", "Right", "Right", "Right", "Right", "Enter"});
    ASSERT_TRUE(t.WaitFor("Reference Sizes")) << t.Capture();
    EXPECT_NE(t.Row(8).find("0xxxx's    256"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});

    // Stop while logged out only shows the status.
    t.Keys({"Left", "Left", "Left", "Left"});
    t.Type("E");
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("NOT LOGGED IN")) << t.Capture();
    t.Keys({"Enter"});

    // Login, then the status of a stopped controller.
    t.Type("L");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Controller:")) << t.Capture();
    EXPECT_EQ(t.Capture().find("NOT LOGGED IN"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(9).find("STOP"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});

    // Back to the first bar and upload the configuration.
    t.Type("P");
    ASSERT_TRUE(t.WaitFor(" Param   Upload")) << t.Capture();
    t.Type("U");
    ASSERT_TRUE(t.WaitFor("Environment")) << t.Capture();
    t.Keys({"Down", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Upload Complete")) << t.Capture();
    EXPECT_EQ(t.ReadFile(Base(t) + ".CFG").size(), 544u);
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Upload Complete")) << t.Capture();

    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
}

// Esc typed while a transfer runs at 4800 baud (a few seconds for the
// configuration) is dropped: the transfer ends on its completion box, which
// waits for a key typed after it appeared, and PCXFER stays.
TEST(PcxferE2e, EscTypedDuringATransferIsDropped) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\nPUMP.MNE\r\nPUMP.INX\r\n\r\nPUMP.ASC\r\n"
                            "PUMP.CFG\r\nPUMP.EXT\r\nPUMP.STA\r\nPUMP.XRG\r\nPUMP.XDS\r\n"
                            "COM1:4800,E,8,1,cs,ds,cd\r\nPUMP.EVN\r\n");
    Simulator ksim(t, "real");
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("PCXFER");
    ASSERT_TRUE(t.WaitFor("╡ Upload/Download Program ╞")) << t.Capture();
    t.Type("U");
    ASSERT_TRUE(t.WaitFor("Environment")) << t.Capture();
    t.Keys({"Down", "Down", "Down", "Down", "Down", "Enter"}); // Config
    ASSERT_TRUE(t.WaitFor("CONFIGURATION")) << t.Capture();
    t.Keys({"Escape"});
    EXPECT_EQ(t.Capture().find("Upload Complete"), std::string::npos)
        << "the Esc came after the transfer\n"
        << t.Capture();
    ASSERT_TRUE(t.WaitFor("Upload Complete")) << t.Capture();
    EXPECT_EQ(t.ReadFile("PUMP.CFG").size(), 544u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(t.Capture().find("Upload Complete"), std::string::npos) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "PCXFER");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("CONFIGURATION")) << t.Capture();
    EXPECT_EQ(t.Row(1).substr(0, 39), " Param   Upload  Dload   Commd   Return");
    EXPECT_EQ(t.CurrentCommand(), "PCXFER");

    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
}

// A configuration download whose Start the controller refuses: after the
// link's NAK the box says that the controller stayed stopped, the download
// does not end as complete, and the status screen agrees.
TEST(PcxferE2e, AConfigurationWhoseStartIsRefusedSaysTheControllerStopped) {
    e2e::TmuxSession t;
    LayOutDemo(t);
    Simulator ksim(t, "off", {"--fault", "nak@sub=2"});
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("PCXFER");
    ASSERT_TRUE(t.WaitFor("╡ Upload/Download Program ╞")) << t.Capture();
    t.Type("U");
    ASSERT_TRUE(t.WaitFor("Environment")) << t.Capture();
    t.Keys({"Down", "Down", "Down", "Down", "Down", "Enter"}); // Config
    ASSERT_TRUE(t.WaitFor("Upload Complete")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Upload Complete")) << t.Capture();

    t.Type("D");
    ASSERT_TRUE(t.WaitFor("Extended")) << t.Capture();
    t.Keys({"Down", "Down", "Down", "Down", "Down", "Enter"}); // Config
    ASSERT_TRUE(t.WaitFor("NAK to message")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CONTROLLER STOPPED")) << t.Capture();
    EXPECT_NE(t.Row(16).find("CONTROLLER STOPPED"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("CONFIGURATION")) << t.Capture();
    EXPECT_EQ(t.Capture().find("Download Complete"), std::string::npos) << t.Capture();

    t.Type("C");
    ASSERT_TRUE(t.WaitFor(" Log     Exec")) << t.Capture();
    t.Type("D");
    ASSERT_TRUE(t.WaitFor("Memory Write")) << t.Capture();
    t.Keys({"Up", "Up", "Enter"}); // Status
    ASSERT_TRUE(t.WaitFor("Controller:")) << t.Capture();
    EXPECT_NE(t.Row(9).find(" STOP"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Controller:")) << t.Capture();
    t.Type("P");
    ASSERT_TRUE(t.WaitFor(" Param   Upload")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
}

// A project name that cannot be used refuses a transfer on the message row
// before anything is sent; an upload into a read-only file says so and
// keeps it.  PCXFER stays at its bar each time.
TEST(PcxferE2e, BadNamesAndReadOnlyFilesAreMessages) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "..\\PUMP\r\nLIB\r\n");
    Simulator ksim(t);
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("PCXFER");
    ASSERT_TRUE(t.WaitFor("╡ Upload/Download Program ╞")) << t.Capture();
    t.Type("U");
    ASSERT_TRUE(t.WaitFor("Environment")) << t.Capture();
    t.Keys({"Up", "Enter"}); // Upload Environment
    ASSERT_TRUE(t.WaitFor("Outside Project Directory")) << t.Capture();
    EXPECT_NE(t.Row(2).find("..\\PUMP.EVN"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Outside Project Directory")) << t.Capture();
    EXPECT_FALSE(t.Exists("../PUMP.EVN"));
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();

    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.WriteFile("PUMP.CFG", "old");
    ASSERT_EQ(::chmod((t.Dir() + "/PUMP.CFG").c_str(), 0444), 0);
    e2e::TmuxSession again(t.Dir());
    again.Start("PCXFER");
    ASSERT_TRUE(again.WaitFor("╡ Upload/Download Program ╞")) << again.Capture();
    again.Type("U");
    ASSERT_TRUE(again.WaitFor("Environment")) << again.Capture();
    again.Keys({"Down", "Down", "Down", "Down", "Down", "Enter"}); // Config
    ASSERT_TRUE(again.WaitFor("File is read-only: PUMP.CFG")) << again.Capture();
    EXPECT_EQ(again.Capture().find("Fatal"), std::string::npos) << again.Capture();
    again.Keys({"Enter"});
    ASSERT_TRUE(again.WaitGone("File is read-only")) << again.Capture();
    EXPECT_EQ(again.ReadFile("PUMP.CFG"), "old");
    again.Keys({"Escape"});
    ASSERT_TRUE(again.WaitFor("Project base:")) << again.Capture();
}

// Ladder records as the ladder file holds them: code, value low byte first,
// five spaces.
std::string LadderRecords(std::initializer_list<std::pair<int, int>> nodes) {
    std::string bytes;
    for (const auto &[code, value] : nodes) {
        bytes += static_cast<char>(code);
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
        bytes += "     ";
    }
    return bytes;
}

// What a user does most: log in, start, read the status, and take the ladder
// program down to the controller and back up again.
TEST(PcxferE2e, LoginStatusAndTheLadderDownAndUp) {
    e2e::TmuxSession t;
    LayOutDemo(t);
    Simulator ksim(t);
    ASSERT_TRUE(ksim.ok) << ksim.process.Report();
    t.Start("PCXFER");
    ASSERT_TRUE(t.WaitFor("╡ Upload/Download Program ╞")) << t.Capture();

    // Login, then Start: the controller runs and we are logged in.
    t.Type("C");
    ASSERT_TRUE(t.WaitFor(" Log     Exec")) << t.Capture();
    t.Type("L");
    ASSERT_TRUE(t.WaitFor("Logout")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Controller:")) << t.Capture();
    EXPECT_EQ(t.Capture().find("NOT LOGGED IN"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Controller:")) << t.Capture();
    t.Type("E");
    ASSERT_TRUE(t.WaitFor("Stop")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Controller:")) << t.Capture();
    EXPECT_NE(t.Row(9).find("  RUN"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(8).find("CPU Type:"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(8).find("Logic Checksum:"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Controller:")) << t.Capture();

    // The controller's environment, then a program of two networks for it.
    t.Type("P");
    ASSERT_TRUE(t.WaitFor(" Param   Upload")) << t.Capture();
    t.Type("U");
    ASSERT_TRUE(t.WaitFor("Environment")) << t.Capture();
    t.Keys({"Up", "Enter"});
    const std::string base = Base(t);
    ASSERT_TRUE(t.WaitFor("Upload Complete")) << t.Capture();
    ASSERT_TRUE(t.Exists(base + ".EVN")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Upload Complete")) << t.Capture();
    const std::string program = LadderRecords({{4, 0},
                                               {0, 1},
                                               {8, 256},
                                               {0, 0x1345},
                                               {7, 0},
                                               {7, 0},
                                               {12, 3},
                                               {4, 0},
                                               {0, 3},
                                               {9, 300},
                                               {10, 301},
                                               {0, 1},
                                               {13, 4}});
    t.WriteFile(base, program);

    // Download the ladder: the controller is left logged in and stopped.
    t.Type("D");
    ASSERT_TRUE(t.WaitFor("Config")) << t.Capture();
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Download Complete")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Download Complete")) << t.Capture();
    t.Type("C");
    ASSERT_TRUE(t.WaitFor(" Log     Exec")) << t.Capture();
    t.Type("D");
    ASSERT_TRUE(t.WaitFor("Memory Write")) << t.Capture();
    t.Keys({"Up", "Up", "Enter"}); // Status
    ASSERT_TRUE(t.WaitFor("Controller:")) << t.Capture();
    EXPECT_NE(t.Row(9).find(" STOP"), std::string::npos) << t.Capture();
    EXPECT_EQ(t.Capture().find("NOT LOGGED IN"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Controller:")) << t.Capture();

    // Upload it again into an empty project: the same bytes.
    std::remove((t.Dir() + "/" + base).c_str());
    t.Type("P");
    ASSERT_TRUE(t.WaitFor(" Param   Upload")) << t.Capture();
    t.Type("U");
    ASSERT_TRUE(t.WaitFor("Environment")) << t.Capture();
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Upload Complete")) << t.Capture();
    EXPECT_EQ(t.ReadFile(base), program) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("Upload Complete")) << t.Capture();

    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
}

} // namespace
