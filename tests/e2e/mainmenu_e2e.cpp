// MAINMENU in a real terminal: help, choosing a project, leaving to the shell.
#include <gtest/gtest.h>

#include "tmux_session.h"

namespace {

TEST(MainMenuE2e, HelpProjectAndQuit) {
    e2e::TmuxSession t;
    t.CopyHelpFiles(); // no VKT7.INI: the main menu says so once and goes on
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("Color Configuration File Missing: VKT7.INI")) << t.Capture();
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitFor("Project base:    (none)")) << t.Capture();

    t.Keys({"Tab", "M-h"});
    ASSERT_TRUE(t.WaitFor("PROJECT - choose the project.")) << t.Capture();
    EXPECT_NE(t.Row(14).find("╔═╡ Help Screen ╞"), std::string::npos) << t.Capture();
    // Esc and a key sent at once would read as an Alt key: wait for a line
    // the help window covered to show again.
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("USELIST    Reference-use listing")) << t.Capture();
    t.Keys({"p"});
    t.Type("PUMP");
    t.Keys({"Enter"});
    // The field shows PUMP while it is typed: wait for the file itself.
    EXPECT_TRUE(t.WaitUntil([&] { return t.ReadFile("VKT7.CFG") == "PUMP\r\nLIBRARY\r\n"; }))
        << t.ReadFile("VKT7.CFG");
    ASSERT_TRUE(t.WaitFor("Library base:    LIBRARY")) << t.Capture();

    t.Keys({"q"});
    ASSERT_TRUE(t.WaitFor("Leave Main Menu?")) << t.Capture();
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

} // namespace

namespace {

TEST(MainMenuE2e, SmallTerminalShowsAMessageUntilEnlarged) {
    e2e::TmuxSession t;
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.Start("MAINMENU", 60, 20);
    ASSERT_TRUE(t.WaitFor("Terminal too small: need 80x25")) << t.Capture();
    t.Resize(80, 25);
    ASSERT_TRUE(t.WaitFor("Project base:    PUMP")) << t.Capture();
    EXPECT_EQ(t.ReadFile("VKT7.CFG"), "PUMP\r\nLIB\r\n");
}

} // namespace

namespace {

// A project of one's own: an empty directory and the main menu, which lays
// in the installation files the programs read from there.
TEST(MainMenuE2e, AnEmptyDirectoryGetsTheInstallationFiles) {
    e2e::TmuxSession t;
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("Color Configuration File Missing: VKT7.INI")) << t.Capture();
    t.Keys({"Space"});
    ASSERT_TRUE(t.WaitFor("Installation files copied: SHINX SHELP DXPROM")) << t.Capture();
    for (const char *name :
         {"SHINX", "SHELP", "DXPROM", "DXR20", "DXR10", "DXR05", "DXK12", "DXK16"})
        EXPECT_TRUE(t.Exists(name)) << name;
    t.Keys({"q"});
    ASSERT_TRUE(t.WaitFor("Leave Main Menu?")) << t.Capture();
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

// A project base that cannot be used is refused on the message row in a real
// terminal; the field stays open, Esc keeps the project and VKT7.CFG.
TEST(MainMenuE2e, ABadProjectBaseIsRefused) {
    e2e::TmuxSession t;
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("Project base:    PUMP")) << t.Capture();
    t.Keys({"p", "End"});
    t.Type("my*proj?");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Invalid File Name")) << t.Capture();
    EXPECT_NE(t.Row(2).find("my*proj?"), std::string::npos) << t.Capture();
    t.Keys({"End"});
    t.Type("..\\PUMP");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Outside Project Directory")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(2).find("Outside") == std::string::npos; }))
        << t.Capture();
    EXPECT_NE(t.Row(5).find("Project base:    PUMP "), std::string::npos) << t.Capture();
    EXPECT_EQ(t.ReadFile("VKT7.CFG"), "PUMP\r\nLIB\r\n");
    t.Keys({"q"});
    ASSERT_TRUE(t.WaitFor("Leave Main Menu?")) << t.Capture();
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}
} // namespace
