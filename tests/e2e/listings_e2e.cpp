// SYMLIST and USELIST in a real terminal on the demo project, alone and
// started from the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

// Cross-reference records: four words low byte first, the index second.
std::string Records(std::initializer_list<int> indexes) {
    std::string bytes;
    for (int index : indexes) {
        const int w[4] = {0, index, 0, 0};
        for (int x : w) {
            bytes += static_cast<char>(x & 0xFF);
            bytes += static_cast<char>(x >> 8);
        }
    }
    return bytes;
}

// Sends Enter `n` times, each after the program shows a new prompt.
void Continue(e2e::TmuxSession &t, int n) {
    for (int k = 0; k < n; ++k)
        t.Keys({"Enter"});
}

// The demo's mnemonics: coils 1, 2 and 10, inputs 1-3, registers 40001-2,
// comments on networks 1-3; 2048 coils and inputs, 256 and 1920 registers
// and 100 networks.
TEST(ListingsE2e, SymlistShowsTheDemoMnemonicMap) {
    e2e::TmuxSession t;
    ASSERT_TRUE(t.LayOutDemo());
    t.Start("SYMLIST");
    ASSERT_TRUE(t.WaitFor("enter file?")) << t.Capture();
    t.Type("demo");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("File:      demo.mne")) << t.Capture();
    EXPECT_EQ(t.Row(8), "      0xxxx's:  2048");
    EXPECT_EQ(t.Row(13), "      Networks: 100");
    EXPECT_EQ(t.Row(15), "enter cr to cont?");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("00001  xxooooooox")) << t.Capture();
    EXPECT_EQ(t.Row(2), "       12345678901234567890123456789012345678901234567890");
    EXPECT_EQ(t.Row(12), "00451  " + std::string(50, 'o'));
    EXPECT_EQ(t.Row(13), "enter cr to cont?");
    // The rest of the coils (2048: pauses at 501, 1001, 1501, 2001, the end).
    Continue(t, 5);
    ASSERT_TRUE(t.WaitFor("10001  xxxooo")) << t.Capture();
    Continue(t, 5 + 1 + 4); // inputs, 3xxxx, 4xxxx
    ASSERT_TRUE(t.WaitFor("N0001  xxxooo")) << t.Capture();
    EXPECT_EQ(t.Row(4), "N0051  " + std::string(50, 'o'));
    Continue(t, 2); // the end of the map; once more before the form feed
    ASSERT_TRUE(t.WaitFor("N0050")) << t.Capture();
    EXPECT_EQ(t.Row(25), "enter cr to cont?");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("N0100")) << t.Capture();
    EXPECT_EQ(t.Row(1), "N0077"); // 50 lines and the prompt on 25 rows
    EXPECT_EQ(t.Row(24), "N0100");
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

TEST(ListingsE2e, UselistPrintsIntoTheLpt1FileOfTheProject) {
    e2e::TmuxSession t;
    ASSERT_TRUE(t.LayOutDemo());
    t.WriteFile("LPT1", "");
    // Coil 00017 and input 10002 (index 2048 + 1); 30001 and 40100 (B3 =
    // 256, B4 = 512).
    t.WriteFile("DEMO.XDS", Records({16, 2049}));
    t.WriteFile("DEMO.XRG", Records({256, 512 + 99}));
    t.Start("USELIST");
    ASSERT_TRUE(t.WaitFor("enter root file name ?")) << t.Capture();
    t.Type("Demo");
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
    const std::string printed = t.ReadFile("LPT1");
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = printed.find("\r\n", at)) != std::string::npos;
         at = end + 2)
        lines.push_back(printed.substr(at, end - at));
    auto lineOf = [&](std::string_view label) {
        for (const std::string &l : lines)
            if (l.rfind(label, 0) == 0) return l.substr(0, 44);
        return std::string("no line ") + std::string(label);
    };
    EXPECT_EQ(lines.at(2), std::string(19, ' ') + "Reference Used Listing");
    EXPECT_EQ(lines.at(4), std::string(23, ' ') + "0xxxx Type");
    EXPECT_EQ(lineOf("00001"), "00001     o o o o o o o o o o o o o o o o x ");
    EXPECT_EQ(lineOf("10001"), "10001     o x o o o o o o o o o o o o o o o ");
    EXPECT_EQ(lineOf("30001"), "30001     x o o o o o o o o o o o o o o o o ");
    EXPECT_EQ(lineOf("40001").substr(10, 6), "o o o ");
    EXPECT_EQ(lines.back().substr(0, 5), "41901");
    for (const std::string &l : lines)
        if (l.rfind("40001", 0) == 0) {
            EXPECT_EQ(l.substr(l.size() - 2), "x ");
        }
}

// The main menu starts both as child programs and takes the terminal back.
TEST(ListingsE2e, FromTheMainMenuAndBack) {
    e2e::TmuxSession t;
    ASSERT_TRUE(t.LayOutDemo());
    t.WriteFile("LPT1", "");
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("Project base:    DEMO")) << t.Capture();
    t.Keys({"Up", "Up", "Up"}); // from LADEDIT round to SYMLIST
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("enter file?")) << t.Capture();
    t.Type("DEMO");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Networks: 100")) << t.Capture();
    Continue(t, 1 + 5 + 5 + 1 + 4 + 1 + 3);
    ASSERT_TRUE(t.WaitFor("Project base:    DEMO")) << t.Capture();
    ASSERT_TRUE(t.WaitFor("SYMLIST    Mnemonic map")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");

    t.Keys({"Down", "Enter"}); // USELIST
    ASSERT_TRUE(t.WaitFor("enter root file name ?")) << t.Capture();
    t.Type("DEMO");
    t.Keys({"Enter"});
    // No cross-reference files: said, then a pause.
    ASSERT_TRUE(t.WaitFor("DEMO.xrg: file not found; nothing is marked from it")) << t.Capture();
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("USELIST    Reference-use listing")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    EXPECT_NE(t.ReadFile("LPT1").find("4xxxx Type"), std::string::npos);
    t.Keys({"q", "Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

} // namespace
