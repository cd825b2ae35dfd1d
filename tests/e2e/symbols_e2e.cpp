// SYMBOLS in a real terminal: a new mnemonic file, 00001 named PUMP1, the
// index built, then back to the main menu.
#include <gtest/gtest.h>

#include <thread>

#include "tmux_session.h"

namespace {

// Waits until row `row` no longer shows `text`.
bool WaitUntilGone(const e2e::TmuxSession& t, int row, std::string_view text) {
    for (int i = 0; i < 300; ++i) {
        if (t.Row(row).find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
}

TEST(SymbolsE2e, CreateNameACoilAndIndex) {
    e2e::TmuxSession t;
    t.WriteFile("VKT7.CFG", "PUMP\r\nLIB\r\n");
    std::string ini;
    for (int v : {0, 14, 1, 1, 14, 15, 0, 15, 30, 1, 4, 15, 14, 0, 14, 15, 15, 4,
                  15, 0, 15, 0, 15, 15, 15, 14, 15, 9, 15, 0, 14, 0, 14, 1, 0, 1})
        ini += " " + std::to_string(v) + " \r\n";
    t.WriteFile("VKT7.INI", ini);
    t.CopyHelpFiles();
    t.Start("SYMBOLS");
    ASSERT_TRUE(t.WaitFor("Mnemonic Editor Program")) << t.Capture();
    EXPECT_NE(t.Row(25).find("File: PUMP.MNE"), std::string::npos) << t.Capture();

    // Create: 16 coils, 16 inputs, 4 and 8 registers, 2 networks.
    t.Type("c");
    ASSERT_TRUE(t.WaitFor("Create File")) << t.Capture();
    for (const char* count : {"16", "16", "4", "8", "2"}) {
        t.Keys({"Down"});
        t.Type(count);
        t.Keys({"Enter"});
    }
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("Task Completed")) << t.Capture();
    EXPECT_NE(t.Capture().find("Records:    55"), std::string::npos) << t.Capture();
    t.Keys({"Enter"});

    // Edit, Mnemn: 00001 becomes PUMP1.
    t.Type("e");
    ASSERT_TRUE(t.WaitFor("Mnemn   NetCm")) << t.Capture();
    t.Type("m");
    ASSERT_TRUE(t.WaitFor("Reference (Q to Quit)")) << t.Capture();
    t.Type("00001");
    t.Keys({"Enter"});
    t.Type("PUMP1");
    t.Keys({"Enter"});
    t.Type("feed pump");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("00002")) << t.Capture();
    t.Keys({"Escape"});
    ASSERT_TRUE(WaitUntilGone(t, 15, "00002")) << t.Capture();
    t.Type("q");
    t.Keys({"Enter"});
    ASSERT_TRUE(WaitUntilGone(t, 13, "Ref    Mnemonic")) << t.Capture();
    t.Type("p");
    ASSERT_TRUE(t.WaitFor(" Create  Edit")) << t.Capture();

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

    const std::string mne = t.ReadFile("PUMP.MNE");
    ASSERT_EQ(mne.size(), 55u * 53u);
    EXPECT_EQ(mne.substr(53, 14), "PUMP1feed pump");
    const std::string inx = t.ReadFile("PUMP.INX");
    ASSERT_EQ(inx.size(), 5u * 7u);
    EXPECT_EQ(inx.substr(28), std::string("PUMP1\x02\x00", 7));
}

}  // namespace
