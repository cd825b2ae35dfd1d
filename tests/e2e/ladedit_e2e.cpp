// LADEDIT in a real terminal on the demo project.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tmux_session.h"

namespace {

// The demo project as `make run` lays it out: settings, help, ladder files.
void LayOutDemo(e2e::TmuxSession& t) {
    t.CopyHelpFiles();
    const std::string tools = e2e::TmuxSession::BinDir() + "/../tools/";
    for (const char* tool : {"mkdemo_settings", "mkdemo_ladder"}) {
        const std::string command = e2e::ShellQuote(tools + tool) + " " + e2e::ShellQuote(t.Dir());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
}

TEST(LadeditE2e, StartsOnTheDemoProjectAndReturnsToTheMainMenu) {
    e2e::TmuxSession t;
    LayOutDemo(t);
    t.Start("LADEDIT");
    ASSERT_TRUE(t.WaitFor("╡ Ladder Program ╞")) << t.Capture();
    EXPECT_EQ(t.Row(1).substr(0, 55), " Edit    Spec    Work    Lib     View    Func    Return");
    ASSERT_TRUE(t.WaitFor("File: DEMO")) << t.Capture();
    // Network 1: the start contact with its seal-in below, linked at the right.
    EXPECT_NE(t.Row(4).find("─┤ ├─╥──┤/├──"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(5).find("10001"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(25).find("Net #    1"), std::string::npos) << t.Capture();
    t.Keys({"PPage"});
    ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
    EXPECT_NE(t.Row(6).find("T0.1"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Exiting Editor Are Changes Saved?")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
}

}  // namespace
