// KELDRIN in a real terminal: the logo, the notice, then the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tmux_session.h"

namespace {

TEST(KeldrinE2e, BannerScreensThenTheMainMenuRuns) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.WriteDefaultColours();
    t.CopyHelpFiles();
    t.Start("KELDRIN");
    ASSERT_TRUE(t.WaitFor("Z.A.N.")) << t.Capture();
    EXPECT_NE(t.Row(2).find("██   ██"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Version 2.09")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "KELDRIN");
    t.Keys({"F10"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    EXPECT_NE(t.Row(5).find("PUMP"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(3).find("╡ Main Menu ╞"), std::string::npos) << t.Capture();
    t.Keys({"q", "Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

} // namespace

namespace {

// The whole road of a session on the demo project: banner, main menu, the
// ladder editor (which completes VKT7.CFG), and back to the main menu.
TEST(KeldrinE2e, DemoProjectFromTheBannerToTheEditorAndBack) {
    e2e::TmuxSession t;
    ASSERT_TRUE(std::filesystem::exists(e2e::TmuxSession::BinDir() + "/LADEDIT"));
    ASSERT_TRUE(t.LayOutDemo());
    t.Start("KELDRIN");
    ASSERT_TRUE(t.WaitFor("Z.A.N.")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Version 2.09")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Project base:    DEMO")) << t.Capture();
    t.Keys({"Enter"}); // LADEDIT is the first program of the list
    ASSERT_TRUE(t.WaitFor("╡ Ladder Program ╞")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "LADEDIT");
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Exiting Editor Are Changes Saved?")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Project base:    DEMO")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    const std::string cfg = t.ReadFile("VKT7.CFG");
    EXPECT_EQ(std::count(cfg.begin(), cfg.end(), '\n'), 13) << cfg;
}

} // namespace
