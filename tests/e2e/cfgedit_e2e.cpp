// CFGEDIT in a real terminal: a project configured from nothing, then edited
// by LADEDIT for exactly that controller.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "tmux_session.h"

namespace {

// A fresh project in the terminal: CFGEDIT's installation data and settings.
void LayOut(e2e::TmuxSession &t) {
    t.WriteFile("VKT7.CFG", "PUMP\r\nPUMPLIB\r\n");
    t.CopyHelpFiles();
    t.WriteDefaultColours();
    const std::string tool = e2e::TmuxSession::BinDir() + "/../tools/mkdemo_cfgedit";
    ASSERT_EQ(std::system((e2e::ShellQuote(tool) + " " + e2e::ShellQuote(t.Dir())).c_str()), 0);
}

// CFGEDIT started, and on the PLC screen three steps of Style from K12M to
// a K16A-Q235; back on the main bar.
void StartOnAK16AQ235(e2e::TmuxSession &t) {
    t.Start("CFGEDIT");
    ASSERT_TRUE(t.WaitFor("Controller Configuration")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("CONTROLLER     MEMORY")) << t.Capture();
    t.Keys({"Enter", "Enter", "Enter"});
    ASSERT_TRUE(t.WaitFor("K16A-Q235")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Style", 2)) << t.Capture();
}

TEST(CfgeditE2e, ConfiguresAK16WithALibraryFunctionThatLadeditOffers) {
    e2e::TmuxSession t;
    LayOut(t);
    StartOnAK16AQ235(t);
    if (testing::Test::HasFatalFailure()) return;

    // Environment, Select Dx: Select takes FIFO (op code 3F) and the extended set.
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Init Evironment")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("K16 LOADABLE FILE SELECTED")) << t.Capture();
    t.Keys({"Tab", "Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("EMTH")) << t.Capture();
    EXPECT_NE(t.Row(22).find("FIFO"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Library", 3)) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER Y TO BEGIN")) << t.Capture();
    t.Type("Y");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("CREATION OF ENVIRONMENT FILE COMPLETED")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("CREATION", 10)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Select Dx", 2)) << t.Capture();

    // Config File, Write Config.
    t.Keys({"BTab", "BTab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Read Config")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("WRITING OF CONFIGURATION FILE COMPLETED")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("WRITING", 10)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Read Config", 2)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    EXPECT_TRUE(t.Exists("PUMP.CFG"));
    const std::string env = t.ReadFile("PUMP.EVN");
    EXPECT_EQ(env.substr(0, 4), " 1 \r");
    EXPECT_NE(env.find(" 63  0  3  231 \r\nFIFO"), std::string::npos) << env;

    // LADEDIT on the same project: the Func menus offer FIFO under Extdx, Moredx.
    e2e::TmuxSession l(t.Dir());
    l.Start("LADEDIT");
    ASSERT_TRUE(l.WaitFor("Ladder Program")) << l.Capture();
    ASSERT_TRUE(l.WaitFor("Net #")) << l.Capture();
    l.Keys({"f"});
    ASSERT_TRUE(l.WaitFor("Extdx")) << l.Capture();
    l.Keys({"e"});
    ASSERT_TRUE(l.WaitFor("Moredx")) << l.Capture();
    l.Keys({"m"});
    ASSERT_TRUE(l.WaitFor("FIFO")) << l.Capture();
    EXPECT_NE(l.Row(1).find("FIFO"), std::string::npos) << l.Capture();
}

TEST(CfgeditE2e, ARackFilledInTheDropEditorComesBackFromTheFile) {
    e2e::TmuxSession t;
    LayOut(t);
    StartOnAK16AQ235(t);
    if (testing::Test::HasFatalFailure()) return;

    // Sizes: one segment (one drop) and room for 11 cards.
    t.Keys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Ports     Sizes")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("0XXXX  1XXXX")) << t.Capture();
    t.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("# OF SEGMENTS")) << t.Capture();
    t.Type("1");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("SEGMENTS=   1")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("DROPS    CARDS")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("# OF CARDS")) << t.Capture();
    t.Type("11");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("NUMBER OF CARDS=   11")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("DROPS", 4)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("0XXXX", 3)) << t.Capture();

    // Tcop: a 16-point input card in slot 1 of rack 1, copied into slots 2-11.
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("RACK/SLOT")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER CARD TYPE?")) << t.Capture();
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
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Card   Input", 3)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Ports", 2)) << t.Capture();

    // Write Config, then leave.
    t.Keys({"BTab", "BTab", "BTab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Read Config")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("WRITING OF CONFIGURATION FILE COMPLETED")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("WRITING", 10)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Read Config", 2)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();

    // A new start reads the file and finds the rack again.
    e2e::TmuxSession r(t.Dir());
    r.Start("CFGEDIT");
    ASSERT_TRUE(r.WaitFor("Controller Configuration")) << r.Capture();
    r.Keys({"Enter"});
    ASSERT_TRUE(r.WaitFor("Read Config")) << r.Capture();
    r.Keys({"Enter"});
    ASSERT_TRUE(r.WaitFor("READING OF CONFIGURATION FILE COMPLETED")) << r.Capture();
    r.Keys({"Enter"});
    ASSERT_TRUE(r.WaitGone("READING", 10)) << r.Capture();
    r.Keys({"Escape"});
    ASSERT_TRUE(r.WaitGone("Read Config", 2)) << r.Capture();
    r.Keys({"Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(r.WaitFor("Ports     Sizes")) << r.Capture();
    r.Keys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(r.WaitFor("RACK/SLOT")) << r.Capture();
    for (int slot = 1; slot <= 11; ++slot) {
        const int first = 10001 + 16 * (slot - 1);
        const std::string row = std::to_string(100 + slot) + "       W405     " +
                                std::to_string(first) + "-" + std::to_string(first + 15);
        EXPECT_NE(r.Row(8 + slot).find(row), std::string::npos) << r.Capture();
        EXPECT_NE(r.Row(8 + slot).find("DISC  110 VAC 16 PNT INPUT"), std::string::npos)
            << r.Capture();
    }
    EXPECT_NE(r.Row(25).find("DROP  1   RACK  1"), std::string::npos) << r.Capture();
    // The other racks of the drop stay empty.
    r.Keys({"PPage"});
    ASSERT_TRUE(r.WaitFor("RACK  2")) << r.Capture();
    EXPECT_EQ(r.Capture().find("W405"), std::string::npos) << r.Capture();
}

// What a K12M does not hold is refused, and a file that may not be written
// is a message: the user stays in CFGEDIT and leaves it to the main menu.
TEST(CfgeditE2e, AK12ClockAndAReadOnlyConfigurationAreRefusedNotFatal) {
    e2e::TmuxSession t;
    LayOut(t);
    t.WriteFile("PUMP.CFG", std::string(352, '\0'));
    ASSERT_EQ(::chmod((t.Dir() + "/PUMP.CFG").c_str(), 0444), 0);
    t.Start("CFGEDIT");
    ASSERT_TRUE(t.WaitFor("Controller Configuration")) << t.Capture();

    // Parameters, Specials, CLOCK on the K12M.
    t.Keys({"Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Ports     Sizes")) << t.Capture();
    t.Keys({"Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("SKIPS=")) << t.Capture();
    t.Keys({"Tab", "Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("CLOCK REG #")) << t.Capture();
    t.Type("40020");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("BAD REFERENCE")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitGone("BAD REFERENCE", 23)) << t.Capture();
    EXPECT_EQ(t.Row(10).find("40020"), std::string::npos) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("SKIPS=", 8)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Ports     Sizes", 2)) << t.Capture();

    // Config File, Write Config over the read-only file.
    t.Keys({"BTab", "BTab", "BTab", "Enter"});
    ASSERT_TRUE(t.WaitFor("Read Config")) << t.Capture();
    t.Keys({"Tab", "Enter"});
    ASSERT_TRUE(t.WaitFor("File is read-only: PUMP.CFG")) << t.Capture();
    EXPECT_EQ(t.Capture().find("Line Error"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Write Config")) << t.Capture();
    ASSERT_TRUE(t.WaitGone("read-only", 2)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitGone("Read Config", 2)) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(t.WaitFor("Project base:")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    EXPECT_EQ(t.ReadFile("PUMP.CFG"), std::string(352, '\0'));
}

} // namespace
