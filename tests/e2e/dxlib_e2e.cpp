// DXLIB in a real terminal on the demo project: the last function deleted
// from a copy of the installed K16 library and added back from a
// configuration that carries it leaves the library as it was, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

// A K16A-Q235 configuration file (high byte first) whose loadable area
// holds one block, with the extended functions on: word 98 = 21.
std::string ConfigWith(const std::string &block) {
    std::string words(2 * 176, '\0');
    auto set = [&](int word, int value) {
        words[2 * word] = static_cast<char>(value >> 8);
        words[2 * word + 1] = static_cast<char>(value & 0xFF);
    };
    set(48, 0x0911);
    set(98, 21);
    set(89, 176 + static_cast<int>(block.size()) / 2 + 1);
    return words + block + std::string(2, '\0') + std::string(16, '\x80');
}

TEST(DxlibE2e, DeleteAndAddBackGiveTheLibraryAsItWas) {
    e2e::TmuxSession t;
    ASSERT_TRUE(t.LayOutDemo());
    const std::string library = t.ReadFile("DXK16");
    // The blocks' byte offsets: FIFO, LIFO, SCAL, then the zero word.
    std::vector<std::size_t> at = {0};
    for (int k = 0; k < 3; ++k)
        at.push_back(at.back() + 2 * ((static_cast<unsigned char>(library[at.back()]) << 8) |
                                      static_cast<unsigned char>(library[at.back() + 1])));
    const std::string scal = library.substr(at[2], at[3] - at[2]);
    t.WriteFile("LIB16", library);
    t.WriteFile("PUMP.CFG", ConfigWith(scal));

    t.Start("DXLIB");
    ASSERT_TRUE(t.WaitFor("ENTER FILE NAME TYP.. DXK16  OR DXK12?")) << t.Capture();
    EXPECT_EQ(t.Row(1), "LOADABLE DX LIBRARY FUNCTIONS");
    t.Type("lib16");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER FILE NAME XXXXX.CFG?")) << t.Capture();
    t.Type("pump.cfg");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("enter choice?")) << t.Capture();
    EXPECT_EQ(t.Row(3), "                        pump.cfg   functions in config file");
    EXPECT_EQ(t.Row(5).substr(0, 20), "1-SCAL   2-       3-");
    EXPECT_EQ(t.Row(9), "                        lib16   functions in library file");
    EXPECT_EQ(t.Row(10).substr(0, 30), "1-FIFO   2-LIFO   3-SCAL   4- ");
    EXPECT_EQ(t.Row(14).substr(63), "40-");
    EXPECT_EQ(t.Row(20), "1- QUIT  2- VIEW CONFIG MAP  3- VIEW LIBRARY MAP");

    // Delete place 3.
    t.Type("4");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("enter index number from library to delete or 0 to quit?"))
        << t.Capture();
    t.Type("3");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("1-FIFO   2-LIFO   3-       4-")) << t.Capture();
    t.Type("0");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("1- abort   2- continue with deletion ?")) << t.Capture();
    t.Type("2");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("enter choice?")) << t.Capture();
    EXPECT_EQ(t.Row(10).substr(0, 20), "1-FIFO   2-LIFO   3-");
    // The blocks kept back to back, word for word, and the zero word after them.
    EXPECT_EQ(t.ReadFile("LIB16"), library.substr(0, at[2]) + std::string(2, '\0'));

    // Add configuration place 1 at library place 3.
    t.Type("5");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("enter index number from config or 0 to quit?")) << t.Capture();
    t.Type("1");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("enter index number for library ?")) << t.Capture();
    t.Type("3");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("LIBRARY PLACE 3 TAKES SCAL")) << t.Capture();
    t.Type("0");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("1- abort   2- continue with addition ?")) << t.Capture();
    t.Type("2");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("1-FIFO   2-LIFO   3-SCAL")) << t.Capture();
    ASSERT_TRUE(t.WaitFor("enter choice?")) << t.Capture();
    EXPECT_EQ(t.ReadFile("LIB16"), library);

    t.Type("1");
    t.Keys({"Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

// Choice 1 ends DXLIB back in the main menu that started it.
TEST(DxlibE2e, FromTheMainMenuAndBack) {
    e2e::TmuxSession t;
    ASSERT_TRUE(t.LayOutDemo());
    t.Start("MAINMENU");
    ASSERT_TRUE(t.WaitFor("Project base:    DEMO")) << t.Capture();
    t.Keys({"Up", "Enter"}); // from LADEDIT round to DXLIB, the last
    ASSERT_TRUE(t.WaitFor("ENTER FILE NAME TYP.. DXK16  OR DXK12?")) << t.Capture();
    t.Type("DXK12");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("ENTER FILE NAME XXXXX.CFG?")) << t.Capture();
    t.Type("DEMO.CFG");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("enter choice?")) << t.Capture();
    EXPECT_EQ(t.Row(10).substr(0, 20), "1-SQRT   2-AVRG   3-");
    EXPECT_EQ(t.Row(7), "DEMO.CFG: WORD 98 HOLDS 18: NO LOADABLE FUNCTIONS");
    t.Type("1");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("DXLIB      DX library utility")) << t.Capture();
    ASSERT_TRUE(t.WaitFor("Project base:    DEMO")) << t.Capture();
    EXPECT_EQ(t.CurrentCommand(), "MAINMENU");
    t.Keys({"q", "Enter"});
    EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

} // namespace
