// TABED in a real terminal on the demo project: 40001 set to 40000 and coil
// 00017 on and disabled, the file bytes checked, then Esc back to MAINMENU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

uint16_t Word(const std::string &file, long record) {
    const auto lo = static_cast<uint8_t>(file.at(2 * record - 2));
    const auto hi = static_cast<uint8_t>(file.at(2 * record - 1));
    return static_cast<uint16_t>(lo | hi << 8);
}

TEST(TabedE2e, EditAHoldingRegisterAndACoilOfTheDemo) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    // The demo project as make run lays it out: every demo tool in name order.
    std::vector<fs::path> tools;
    for (const auto &tool :
         fs::directory_iterator(fs::path(e2e::TmuxSession::BinDir()) / ".." / "tools"))
        if (tool.path().filename().string().rfind("mkdemo_", 0) == 0) tools.push_back(tool.path());
    std::sort(tools.begin(), tools.end());
    for (const fs::path &tool : tools) {
        const std::string cmd =
            e2e::ShellQuote(tool.string()) + " " + e2e::ShellQuote(t.Dir()) + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << tool;
    }
    const std::string before = t.ReadFile("DEMO.STA");
    ASSERT_GE(before.size(), 8u);
    const uint16_t coils = Word(before, 1), inputs = Word(before, 2), registers = Word(before, 3);
    const long holding = 5 + coils / 16 + inputs / 16 + registers; // record of 40001

    t.Start("TABED");
    ASSERT_TRUE(t.WaitFor("Reference Editor")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("QUANTITY")) << t.Capture();

    t.Type("40001");
    t.Keys({"Enter", "Enter", "Enter", "Right"});
    t.Type("40000");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("40001:  40000")) << t.Capture();
    ASSERT_TRUE(t.WaitUntil([&] { return Word(t.ReadFile("DEMO.STA"), holding) == 40000; }));

    t.Keys({"Down"});
    t.Type("00017");
    t.Keys({"Enter", "Enter", "Enter", "Right"});
    t.Type("1D");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("00017:  ON  D")) << t.Capture();
    EXPECT_NE(t.Row(21).find("ON  DISABLE"), std::string::npos) << t.Capture();

    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("QUANTITY")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Main Menu")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");

    const std::string after = t.ReadFile("DEMO.STA");
    ASSERT_EQ(after.size(), before.size());
    const long coil17 = 6, disable17 = holding + Word(before, 4) + 1;
    for (long r = 1; 2 * r <= static_cast<long>(after.size()); ++r) {
        if (r == holding || r == coil17 || r == disable17) continue;
        ASSERT_EQ(Word(after, r), Word(before, r)) << "record " << r;
    }
    EXPECT_EQ(Word(after, coil17), 0x8000);
    EXPECT_EQ(Word(after, disable17), 0x8000);
}

// Import from a directory that is not there says so as Export does; a text
// file that is not there in the project directory is NO TEXT FILE.
TEST(TabedE2e, ImportSaysWhatIsNotThere) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.Start("TABED");
    ASSERT_TRUE(t.WaitFor("Reference Editor")) << t.Capture();
    t.Keys({"Right", "Enter"}); // Create File: a state table of the default sizes
    ASSERT_TRUE(t.WaitFor("Previous")) << t.Capture();
    t.Type("C");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("FILE CREATED")) << t.Capture();
    t.Keys({"Escape", "Right", "Enter"});
    ASSERT_TRUE(t.WaitFor("TEXT FILE NAME=")) << t.Capture();
    t.Keys({"End"});
    t.Type("NODIR\\IN.RTX");
    t.Keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Path Not Found: NODIR\\IN.RTX")) << t.Capture();
    t.Keys({"Down", "End"});
    t.Type("NONE.RTX");
    t.Keys({"Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("NO TEXT FILE")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("TEXT FILE NAME=")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Main Menu")) << t.Capture();
}

// The main menu starts TABED by name, and TABED's Return starts it again.
TEST(TabedE2e, TheMainMenuStartsTabed) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.WriteDefaultColours();
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("TABED")) << t.Capture();
    for (int i = 0; i < 7; ++i)
        t.Keys({"Down"});
    t.Keys({"s"});
    ASSERT_TRUE(t.WaitFor("Reference Editor")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "TABED");
    t.Keys({"Left", "Enter"}); // Return
    ASSERT_TRUE(t.WaitFor("Main Menu")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
}

} // namespace
