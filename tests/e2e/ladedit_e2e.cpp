// LADEDIT in a real terminal on the demo project.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tmux_session.h"

namespace {

// The demo project as `make run` lays it out: help, installation data, the
// controller's configuration, settings, ladder files (the ladder environments
// are derived from the configuration).
void LayOutDemo(e2e::TmuxSession &t) {
    t.CopyHelpFiles();
    const std::string tools = e2e::TmuxSession::BinDir() + "/../tools/";
    for (const char *tool : {"mkdemo_cfgedit", "mkdemo_ksim", "mkdemo_settings", "mkdemo_ladder"}) {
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

TEST(LadeditE2e, BuildsARungOfContactTimerCoilAndLink) {
    e2e::TmuxSession t;
    LayOutDemo(t);
    t.Start("LADEDIT");
    ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
    // Row 5 of network 1 is free: the cursor goes down four rows.
    t.Keys({"Down", "Down", "Down", "Down", "f", "r", "Enter"});
    ASSERT_TRUE(t.WaitFor("Reference:")) << t.Capture();
    t.Type("10005");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Mnemonic:")) << t.Capture();
    t.Type("LEVEL");
    // Esc and a letter at once would read as Alt and the letter: wait between.
    t.Keys({"Enter", "Escape"});
    ASSERT_TRUE(t.WaitFor(" Relays  Tr/Ctr")) << t.Capture();
    t.Keys({"t", "Tab", "Enter"}); // Tr/Ctr, T0.1
    ASSERT_TRUE(t.WaitFor("Top Reference:")) << t.Capture();
    t.Type("20");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Bottom Reference:")) << t.Capture();
    t.Type("40010");
    t.Keys({"Enter", "Enter", "Escape"});
    ASSERT_TRUE(t.WaitFor(" Relays  Tr/Ctr")) << t.Capture();
    t.Keys({"r", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Reference:")) << t.Capture();
    t.Type("20");
    t.Keys({"Enter", "Enter", "Up", "v"}); // back to row 5, column 1: a link to row 6
    ASSERT_TRUE(t.WaitFor("─┤ ├─╥┤0020├─")) << t.Capture();
    const std::string rung = t.Row(16);
    EXPECT_NE(rung.find("──( )──"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(17).find("10005 ║"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(18).find("LEVEL ║│T0.1│"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(19).find("┤40010─"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(17).find("00020"), std::string::npos) << t.Capture();
}

TEST(LadeditE2e, DeletesACoilShownInColumn11AndEditsATimerWithF9) {
    e2e::TmuxSession t;
    LayOutDemo(t);
    t.Start("LADEDIT");
    ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
    // Network 1, row 1: the motor coil stands in column 3 and is shown in
    // column 11 at the end of a dashed line.
    EXPECT_NE(t.Row(4).find("─┤/├──-----"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(4).find("──( )──"), std::string::npos) << t.Capture();
    t.Keys({"Left", "DC", "PPage"}); // column 11 of row 1; Del; on to network 2
    ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
    // The preset of the timer, then its register, each by F9.
    t.Keys({"Right", "F9"});
    ASSERT_TRUE(t.WaitFor("Top Reference:")) << t.Capture();
    t.Type("40005");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Mnemonic:")) << t.Capture();
    t.Keys({"Enter", "Down", "F9"});
    ASSERT_TRUE(t.WaitFor("Bottom Reference:")) << t.Capture();
    t.Type("40006");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Mnemonic:")) << t.Capture();
    t.Type("TMR2");
    t.Keys({"Enter"});
    // Row 2 echoes the name as it is typed: wait for the register drawn with it.
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(8).find("TMR2") != std::string::npos; }))
        << t.Capture();
    EXPECT_NE(t.Row(4).find("┤40005─"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(6).find("│T0.1│"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(7).find("40006─"), std::string::npos) << t.Capture(); // under the cursor
    // Back to network 1 (network 2 is written on the way): the coil is gone
    // from the file, with its line.
    t.Keys({"NPage"});
    ASSERT_TRUE(t.WaitFor("Net #    1")) << t.Capture();
    EXPECT_EQ(t.Row(4).find("( )"), std::string::npos) << t.Capture();
    EXPECT_EQ(t.Row(4).find("---"), std::string::npos) << t.Capture();
    t.Keys({"PPage"});
    ASSERT_TRUE(t.WaitFor("Net #    2")) << t.Capture();
    EXPECT_NE(t.Row(7).find("┤40006─"), std::string::npos) << t.Capture();
    EXPECT_NE(t.Row(8).find("TMR2"), std::string::npos) << t.Capture();
}

} // namespace
