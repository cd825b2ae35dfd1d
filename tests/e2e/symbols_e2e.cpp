// SYMBOLS in a real terminal: a new mnemonic file, 00001 named PUMP1, the
// index built, then back to the main menu.
#include <gtest/gtest.h>

#include "symbols_keys.h"
#include "tmux_session.h"

namespace {

// Walks one session by keys and then checks the bytes on disk. Each step waits for its screen
// before the next key goes out, since keys sent too early could reach the wrong prompt.
TEST(SymbolsE2e, CreateNameACoilAndIndex) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    t.WriteDefaultColours();
    t.CopyHelpFiles();
    t.Start("SYMBOLS");
    ASSERT_TRUE(t.WaitFor("Mnemonic Editor Program")) << t.Capture();
    EXPECT_NE(t.Row(25).find("File: PUMP.MNE"), std::string::npos) << t.Capture();

    // Create: 16 coils, 16 inputs, 4 and 8 registers, 2 networks.
    t.Type("c");
    ASSERT_TRUE(t.WaitFor("Create File")) << t.Capture();
    for (const char *count : {"16", "16", "4", "8", "2"}) {
        t.Keys({"Down"});
        t.Type(count);
        t.Keys({"Enter"});
    }
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Task Completed")) << t.Capture();
    EXPECT_NE(t.Capture().find("Records:    55"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});

    // Edit, Mnemn: 00001 becomes PUMP1.
    e2e::NameCoil1Pump1(t);
    // An ASSERT inside the helper returns only from the helper, so its failure has to be passed on
    // here.
    if (testing::Test::HasFatalFailure()) return;

    // Index.
    t.Type("i");
    ASSERT_TRUE(t.WaitFor("Creating Index")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Task Completed")) << t.Capture();
    EXPECT_NE(t.Capture().find("Storage:    35"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});
    t.Type("r");
    ASSERT_TRUE(t.WaitFor("Main Menu")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");

    // The files are read once MAINMENU has taken over the pane. Record 2 starts at byte 53, with
    // the five-character name directly before its description.
    const std::string mne = t.ReadFile("PUMP.MNE");
    ASSERT_EQ(mne.size(), 55u * 53u);
    EXPECT_EQ(mne.substr(53, 14), "PUMP1feed pump");
    const std::string inx = t.ReadFile("PUMP.INX");
    ASSERT_EQ(inx.size(), 5u * 7u);
    // Entry 5 starts at 4 * 7 = 28. The explicit length 7 keeps the trailing zero byte, which a
    // plain C string would drop.
    EXPECT_EQ(inx.substr(28), std::string("PUMP1\x02\x00", 7));
}

} // namespace
