// DX function selection and the environment file made from the configuration.
#include "cfgedit_fixture.h"

namespace cfgedit {
namespace {

// Scripts key strokes through the Select Dx screen and the creation prompt, then checks the
// screen, PUMP.EVN and the written configuration. The helpers and the Then callbacks queue work on
// the key script, and Run plays it, so checks on files stand after Run, or inside a Then when a
// later step would change the result. Callbacks capture locals by reference, so those must live
// until Run returns. SelectDx has to come before Dx, whereas Create needs just the environment bar
// to be open.
class EnvironmentTest : public CfgeditTest {
protected:
    void SelectDx() {
        Main(3);
        Pick(envAt, 1, 3);
    }
    void Dx(int item) { Pick(dxAt, item, 6); }
    // Leaves Select Dx and answers the creation question.
    void Create(const char *answer = "Y") {
        Pick(envAt, 2, 3);
        h.keys.Type(answer, K::Enter);
    }
    // Two lines describe one function, so 36 lines cover eighteen functions and 40 cover twenty.
    // If the file is shorter, resize pads it with empty lines.
    std::vector<std::string> Dxprom(size_t lines) {
        auto all = h.files.ReadLines("DXPROM");
        all.resize(lines);
        return all;
    }
    std::vector<std::string> Environment() { return h.files.ReadLines("PUMP.EVN"); }
    // The cell attribute of a library place or a slot on the Select Dx screen.
    uint8_t PlaceAttr(int k) { return h.screen.At(9 + k / 8, 8 + 8 * (k % 8)).attr; }
    uint8_t High() {
        const auto c = common::DefaultColourTable();
        return plat::MakeAttr(c[common::slot::BarHighFg], c[common::slot::BarBg]);
    }
};

TEST_F(EnvironmentTest, DefaultK12MHasTheEighteenStandardFunctions) {
    Main(3);
    Create();
    h.keys.Then([&] { EXPECT_TRUE(ScreenHas("CREATION OF ENVIRONMENT FILE COMPLETED")); })
        .Type(K::Enter);
    Run(Ends::Waiting());
    // The last of the six header values is the function count: 18 functions give the 36 lines
    // appended below. Comparing whole vectors also shows that nothing follows them.
    std::vector<std::string> expected = {" 0 ", " 256 ", " 256 ", " 16 ", " 2048 ", " 18 "};
    for (const auto &line : Dxprom(36))
        expected.push_back(line);
    EXPECT_EQ(Environment(), expected);
}

TEST_F(EnvironmentTest, ExtendedAndALibraryFunctionInSlot9) {
    ChooseModel(config::kK16AQ235);
    SelectDx();
    Dx(5); // Select: FIFO (op code 3F) goes to slot 9 and the extended set is switched on
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(22, 16, 4), "FIFO");
        EXPECT_EQ(h.screen.Text(19, 32, 4), "EMTH");
        EXPECT_TRUE(ScreenHas("K16 LOADABLE FILE SELECTED"));
    });
    Dx(6);
    Create();
    h.keys.Type(K::Enter, K::Esc);
    WriteConfig();
    Run(Ends::Waiting());
    const auto env = Environment();
    // Six header lines, twenty functions of two lines each, and FIFO with its own two. The count
    // in env[5] is therefore 20 + 1 = 21.
    ASSERT_EQ(env.size(), 6u + 40 + 2);
    EXPECT_EQ(env[0], " 1 ");
    EXPECT_EQ(env[5], " 21 ");
    const auto prom = Dxprom(40);
    EXPECT_TRUE(std::equal(prom.begin(), prom.end(), env.begin() + 6));
    EXPECT_EQ(env[46], " 3  12  0  4  65  1  0  63  0  3  231 ");
    EXPECT_EQ(env[47], "FIFO");
    const auto words = config::ReadWordFile(h.files, "PUMP.CFG");
    ASSERT_GT(words.size(), 176u);
    EXPECT_EQ(words[98], 21);
}

// The codes used here agree with the upper three bits choosing the slot: DE is 110 11110 and goes
// to slot 6. FIFO's 3F is 001 11111 and goes to slot 9, which is 1 plus 8. The slot cursor plays
// no part, so slot 2 must stay empty.
TEST_F(EnvironmentTest, SelectPutsAFunctionInTheSlotOfItsOpCode) {
    ChooseModel(config::kK16AQ227);
    SelectDx();
    Dx(1); // library cursor: Right twice to place 7 (SCAL, op code DE), Enter
    h.keys.Type(K::Right, K::Right, K::Enter, K::Esc).Then([&] {
        EXPECT_EQ(h.screen.Text(19, 56, 4), "SCAL"); // slot 6
        EXPECT_EQ(h.screen.Text(19, 24, 4), "    "); // slot 2, under the slot cursor
    });
    // Controller: Del on slot 2 leaves slot 6 alone; Right moves to slot 3.
    Dx(2);
    h.keys.Type(K::Del, K::Right).Then([&] {
        EXPECT_EQ(h.screen.Text(19, 56, 4), "SCAL");
        EXPECT_EQ(h.screen.At(19, 32).attr, High());
    });
    Run(Ends::Waiting());
}

TEST_F(EnvironmentTest, LibraryCursorBounds) {
    SelectDx();
    Dx(1);
    // The cursor starts at place 5. Right gives 6, and Up leaves it there because 6 - 8 is outside
    // the library.
    h.keys.Type(K::Right, K::Up).Then([&] { EXPECT_EQ(PlaceAttr(6), High()); });
    // From 6 the first Left reaches 5 and the second wraps to the last place, 39.
    h.keys.Type(K::Left, K::Left).Then([&] { EXPECT_EQ(PlaceAttr(39), High()); });
    for (int k = 0; k < 4; ++k)
        h.keys.Type(K::Left); // 35
    // Down from 35 would be 43, past the last place, so the cursor must stay where it is and not
    // be moved to 39.
    h.keys.Type(K::Down).Then([&] {
        EXPECT_EQ(PlaceAttr(35), High());
        EXPECT_NE(PlaceAttr(39), High());
    });
    Run(Ends::Waiting());
}

TEST_F(EnvironmentTest, RModelTakesItsListFile) {
    ChooseModel(config::kK16R10);
    Main(3);
    Create();
    h.keys.Type(K::Enter);
    Run(Ends::Waiting());
    const auto env = Environment();
    ASSERT_EQ(env.size(), 6u + 36 + 6);
    EXPECT_EQ(env[5], " 21 ");
    const auto list = h.files.ReadLines("DXR10");
    // The first line of DXR10 is not copied. Its second line is matched with env[42], the line
    // after 6 header and 36 standard lines; the six lines from there are three functions, which
    // makes the count 18 + 3 = 21.
    EXPECT_TRUE(std::equal(list.begin() + 1, list.end(), env.begin() + 42));
}

TEST_F(EnvironmentTest, AnExistingLadderProgramBlocksCreationUnlessMkevn) {
    h.files.WriteAll("PUMP", std::vector<uint8_t>(64, 1));
    Main(3);
    Create();
    h.keys.Then([&] { EXPECT_TRUE(ScreenHas("LADDER FILE EXISTS. CAN NOT CREATE .EVN")); })
        .Type(K::Enter)
        .Then([&] { EXPECT_FALSE(h.files.Exists("PUMP.EVN")); });
    Create("MKEVN");
    h.keys.Type(K::Enter);
    Run(Ends::Waiting());
    EXPECT_TRUE(h.files.Exists("PUMP.EVN"));
}

TEST_F(EnvironmentTest, AFunctionFromTheConfigurationKeepsTheOldEnvironment) {
    // A configuration that carries FIFO itself, read back with nothing else.
    ChooseModel(config::kK16AQ235);
    SelectDx();
    Dx(5);
    Dx(6);
    h.keys.Type(K::Esc);
    WriteConfig();
    Run(Ends::Waiting());
    // With the library file gone, the configuration is left as the source for FIFO. The OLD line
    // shows whether the environment file was touched.
    h.files.DeleteIfExists("DXK16");
    h.files.WriteLines("PUMP.EVN", {"OLD"});

    // A second harness on the same directory sees the same files but starts the editor afresh. The
    // fixture's helpers type into h, so the keys are spelled out here.
    plat::test::Harness again(h.dir);
    again.keys
        .Type(K::Enter, K::Enter, K::Enter, K::Esc) // Read Config
        .Type(K::Tab, K::Tab, K::Enter, K::Tab, K::Enter, "Y", K::Enter)
        .Then([&] {
            EXPECT_NE(plat::Cp437ToUtf8(again.screen.Text(23, 5, 70)).find("Creation aborted"),
                      std::string::npos);
        })
        .Type(K::Enter);
    again.Run(RunCfgedit, Ends::Waiting());
    EXPECT_EQ(h.files.ReadLines("PUMP.EVN"), std::vector<std::string>{"OLD"});
}

TEST_F(EnvironmentTest, UnsoundInstallationFilesStopCreation) {
    struct Case {
        const char *what;
        // The last two cases have 40 lines, more than the 36 needed, so that the malformed numbers
        // and not the length cause the refusal.
        std::vector<std::string> dxprom;
    } cases[] = {
        {"too few lines", {" 3  12  64  4  64  1  0  28  0  0  100 ", "BLKM"}},
        {"letters", std::vector<std::string>(40, " 3  x  64 ")},
        {"too many digits",
         std::vector<std::string>(40, " 3  12345  64  4  64  1  0  28  0  0  1 ")},
    };
    for (const Case &c : cases) {
        plat::test::Harness run;
        run.files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
        run.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        run.files.WriteLines("DXPROM", c.dxprom);
        run.keys.Type(K::Tab, K::Tab, K::Enter, K::Tab, K::Enter, "Y", K::Enter).Then([&] {
            EXPECT_NE(plat::Cp437ToUtf8(run.screen.Text(23, 5, 60)).find("DXPROM"),
                      std::string::npos)
                << c.what;
        });
        run.Run(RunCfgedit, Ends::Waiting());
        EXPECT_FALSE(run.files.Exists("PUMP.EVN")) << c.what;
    }
}

TEST_F(EnvironmentTest, AStandardOpCodeInTheLibraryIsNotSelected) {
    config::LoadableBlockContents block{"BAD7", 0x7E, 10, {{4, 0}}, {0x1234, 0x5678, 0xF000}};
    auto words = config::EncodeLoadableBlock(block);
    words.push_back(0);
    h.files.WriteAll("DXK12", config::BytesFromWords(words));
    SelectDx();
    Dx(5);
    // By its upper three bits, 011, op code 7E belongs to slot 3, at row 19, column 32. The
    // refusal must leave that slot blank.
    h.keys.Then([&] { EXPECT_TRUE(ScreenHas("OP CODE OF A STANDARD FUNCTION")); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(19, 32, 4), "    "); });
    Run(Ends::Waiting());
}

TEST_F(EnvironmentTest, ADamagedLibraryIsReportedAndReadAsFarAsItIsSound) {
    struct Case {
        const char *what;
        // A block starts with its length in words. 40 promises more than the two words left; a 0
        // with data after it is not a closing zero; 0x0410 has node count 4 where the sound 0x0110
        // has 1.
        std::vector<uint16_t> tail; // after one sound block
        const char *message;
        int catalogued;
    } cases[] = {
        {"block longer than the file", {40, 0x0110}, "RUNS PAST THE FILE", 1},
        {"zero-length block in the middle",
         {0, 8, 0x0110, 0x403F, 0, 0x2041, 0x4243, 0x4400, 0},
         "ZERO-LENGTH BLOCK",
         1},
        {"node count outside 1-3",
         {8, 0x0410, 0x403F, 0, 0x2041, 0x4243, 0x4400, 0, 0},
         "SKIPPED",
         1},
    };
    for (const Case &c : cases) {
        auto words = config::EncodeLoadableBlock({"GOOD", 0x3F, 10, {{4, 0}}, {1, 2, 3}});
        words.insert(words.end(), c.tail.begin(), c.tail.end());
        plat::test::Harness run;
        run.files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
        run.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        run.files.WriteAll("DXK12", config::BytesFromWords(words));
        run.keys.Type(K::Tab, K::Tab, K::Enter, K::Enter).Then([&] {
            EXPECT_NE(plat::Cp437ToUtf8(run.screen.Text(4, 1, 80)).find(c.message),
                      std::string::npos)
                << c.what;
        });
        run.keys.Type(K::Enter).Then([&] {
            EXPECT_EQ(run.screen.Text(9, 48, 4), "GOOD") << c.what;
            // In the zero-length case a well-formed block follows the zero. It must not be listed,
            // because reading stops at the zero.
            EXPECT_EQ(run.screen.Text(9, 56, 4), "    ") << c.what;
        });
        run.Run(RunCfgedit, Ends::Waiting());
    }
    // More than 35 blocks: the first 35 are shown.
    std::vector<uint16_t> many;
    // The names run from B10 to B45. With the first block in place 5, the 35th, B44, fills place
    // 39, and B45 finds no place.
    for (int k = 0; k < 36; ++k) {
        const auto b =
            config::EncodeLoadableBlock({"B" + std::to_string(10 + k), 0x3F, 1, {{4, 0}}, {}});
        many.insert(many.end(), b.begin(), b.end());
    }
    h.files.WriteAll("DXK12", config::BytesFromWords(many));
    SelectDx();
    h.keys.Then([&] { EXPECT_TRUE(ScreenHas("MORE THAN 35 BLOCKS")); }).Type(K::Enter).Then([&] {
        EXPECT_EQ(h.screen.Text(13, 64, 4), "B44 ");
    });
    Run(Ends::Waiting());
}

} // namespace
} // namespace cfgedit
