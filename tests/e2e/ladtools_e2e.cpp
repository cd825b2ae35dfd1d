// LADTOOLS in a real terminal: Check with a list file, started from the
// main menu and ending there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tmux_session.h"

namespace {

// An 8-byte program record: code, value low byte first, five blanks.
std::string Record(int code, int value) {
    std::string r(8, ' ');
    r[0] = static_cast<char>(code);
    r[1] = static_cast<char>(value & 0xFF);
    r[2] = static_cast<char>((value >> 8) & 0xFF);
    return r;
}

// From the main menu's list of programs to LADTOOLS, the fifth.
void StartFromMainMenu(e2e::TmuxSession &t) {
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    t.Keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("╡ Ladder Utilities ╞")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "LADTOOLS");
}

void CheckTo(e2e::TmuxSession &t, std::string_view list) {
    t.Keys({"Enter"}); // Check
    ASSERT_TRUE(t.WaitFor("Source    List      From Net")) << t.Capture();
    t.Type("L");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("LIST  =")) << t.Capture();
    t.Type(list);
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("LIST DEVICE= " + std::string(list))) << t.Capture();
    t.Type("P");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CHECK COMPLETED")) << t.Capture();
}

void LeaveToMainMenu(e2e::TmuxSession &t) {
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Source    List      From Net", 2)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
}

TEST(LadtoolsE2e, CheckListsTheErrorsOfAProgram) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    // C = I = 256, R = 16, H = 2048, no functions.
    t.WriteFile("PUMP.EVN", " 0 \r\n 256 \r\n 256 \r\n 16 \r\n 2048 \r\n 0 \r\n");
    // Network 1: a contact of 600 (beyond the inputs) and a coil of 5;
    // network 2: the coil of 5 again and a timer with a preset of 0.
    t.WriteFile("PUMP", Record(4, 0) + Record(0, 1) + Record(8, 600) + Record(0, 1) +
                            Record(12, 5) + Record(4, 0) + Record(0, 3) + Record(12, 5) +
                            Record(0, 3) + Record(17, 0) + Record(21, 48) + Record(5, 0));
    StartFromMainMenu(t);
    CheckTo(t, "CHECK.LST");
    EXPECT_EQ(t.ReadFile("CHECK.LST"),
              "\f\r\n"
              "         NETWORK  COL     R  MESSAGE\r\n"
              "         0001     01     1  REFERENCE TOO BIG              \r\n"
              "         0002     01     1  WARNING MULTIPLE COIL USE   \r\n"
              "         0002     02     1  UNPROGRAMMED REGISTER REFERENCE\r\n");
    EXPECT_EQ(t.ReadFile("VKT7.CFG"), "PUMP\r\nLIB\r\n");
    LeaveToMainMenu(t);
}

TEST(LadtoolsE2e, TheDemoProgramChecksWithoutAnError) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    const std::string tools = e2e::TmuxSession::BinDir() + "/../tools/";
    for (const char *tool : {"mkdemo_cfgedit", "mkdemo_ksim", "mkdemo_settings", "mkdemo_ladder"}) {
        const std::string command = e2e::ShellQuote(tools + tool) + " " + e2e::ShellQuote(t.Dir());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    StartFromMainMenu(t);
    CheckTo(t, "DEMO.LST");
    EXPECT_TRUE(t.Exists("DEMO.LST"));
    EXPECT_EQ(t.ReadFile("DEMO.LST"), "");
    LeaveToMainMenu(t);
}

} // namespace
