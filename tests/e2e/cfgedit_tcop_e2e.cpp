// CFGEDIT's drop editor in a real terminal: one rack of a drop filled by a
// card and its copies, written to the configuration file, and found again
// by a new CFGEDIT that reads the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tmux_session.h"

namespace {

// Waits until row `row` no longer shows `text` (a key has been taken).
bool WaitGone(const e2e::TmuxSession& t, int row, std::string_view text) {
    for (int i = 0; i < 200; ++i) {
        if (t.Row(row).find(text) == std::string::npos) return true;
        t.WaitFor("\x01", std::chrono::milliseconds(50));
    }
    return false;
}

// The rack rows 9-19 as a user reads them: rack/slot, card, input range.
void ExpectFilledRack(const e2e::TmuxSession& t) {
    for (int slot = 1; slot <= 11; ++slot) {
        const std::string row = t.Row(8 + slot);
        const int first = 10001 + 16 * (slot - 1);
        const std::string range = std::to_string(first) + "-" + std::to_string(first + 15);
        EXPECT_NE(row.find(std::to_string(100 + slot)), std::string::npos) << t.Capture();
        EXPECT_NE(row.find("W405"), std::string::npos) << t.Capture();
        EXPECT_NE(row.find(range), std::string::npos) << t.Capture();
        EXPECT_NE(row.find("DISC"), std::string::npos) << t.Capture();
        EXPECT_NE(row.find("110 VAC 16 PNT INPUT"), std::string::npos) << t.Capture();
    }
}

TEST(CfgeditTcopE2e, ARackOfADropSurvivesWritingAndReading) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nPUMPLIB\r\n");
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    const std::string tool = e2e::TmuxSession::BinDir() + "/../tools/mkdemo_cfgedit";
    ASSERT_EQ(std::system((e2e::ShellQuote(tool) + " " + e2e::ShellQuote(t.Dir())).c_str()), 0);

    t.Start("CFGEDIT");
    ASSERT_TRUE(t.WaitFor("Controller Configuration")) << t.Capture();
    // PLC: K16A-Q235, three steps of Style from K12M.
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("CONTROLLER     MEMORY")) << t.Capture();
    t.Keys({"Enter", "Enter", "Enter"});
    ASSERT_TRUE(t.WaitFor("K16A-Q235")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(t, 2, "Style")) << t.Capture();

    // Parameters, Sizes, Q235: one drop and twenty cards.
    t.Keys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Specials")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Q235")) << t.Capture();
    t.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("DROPS    CARDS")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("# OF DROPS")) << t.Capture();
    t.Type("1");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("DROPS=  1")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("# OF CARDS")) << t.Capture();
    t.Type("20");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("NUMBER OF CARDS=   20")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(t, 4, "DROPS    CARDS")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(t, 3, "0XXXX")) << t.Capture();

    // Tcop: a 16-point input card at 10001 in slot 101, copied into 102-111.
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("RACK/SLOT  CARD")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER CARD TYPE?  W4")) << t.Capture();
    t.Type("5");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("W405")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER INPUT REF")) << t.Capture();
    t.Type("10001");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("10001-10016")) << t.Capture();
    t.Keys({"Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("HOW MANY SLOTS")) << t.Capture();
    t.Type("10");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("10161-10176")) << t.Capture();
    ExpectFilledRack(t);
    t.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(t, 7, "RACK/SLOT")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(t, 2, "Specials")) << t.Capture();

    // Config File, Write Config; then leave.
    t.Keys({"BTab", "BTab", "BTab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Read Config")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("WRITING OF CONFIGURATION FILE COMPLETED")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(WaitGone(t, 10, "WRITING")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(t, 2, "Read Config")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    ASSERT_TRUE(t.Exists("PUMP.CFG"));

    // A new CFGEDIT reads the file and shows the same rack.
    e2e::TmuxSession r(t.Dir());
    r.Start("CFGEDIT");
    ASSERT_TRUE(r.WaitFor("Controller Configuration")) << r.Capture();
    r.Keys({"Enter"});
    ASSERT_TRUE(r.WaitFor("Read Config")) << r.Capture();
    r.Keys({"Enter"});
    ASSERT_TRUE(r.WaitFor("READING OF CONFIGURATION FILE COMPLETED")) << r.Capture();
    r.Keys({"Enter"});
    ASSERT_TRUE(WaitGone(r, 10, "READING")) << r.Capture();
    r.Keys({"Escape"});
    ASSERT_TRUE(WaitGone(r, 2, "Read Config")) << r.Capture();
    r.Keys({"Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(r.WaitFor("Specials")) << r.Capture();
    r.Keys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(r.WaitFor("RACK/SLOT  CARD")) << r.Capture();
    ASSERT_TRUE(r.WaitFor("10161-10176")) << r.Capture();
    ExpectFilledRack(r);
    EXPECT_NE(r.Row(25).find("DROP  1   RACK  1"), std::string::npos) << r.Capture();
    // The other racks of the drop stay empty.
    r.Keys({"PPage"});
    ASSERT_TRUE(r.WaitFor("RACK  2")) << r.Capture();
    EXPECT_EQ(r.Capture().find("W405"), std::string::npos) << r.Capture();
}

}  // namespace
