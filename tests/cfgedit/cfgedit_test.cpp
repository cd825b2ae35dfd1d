// CFGEDIT's menus and parameter screens driven by keys.
#include "cfgedit_fixture.h"

#include <sys/stat.h>

#include <memory>

#include "common/project_settings.h"
#include "platform/text.h"

namespace cfgedit {
namespace {

using plat::test::Ending;
using namespace plat::literals;

TEST_F(CfgeditTest, EscOnTheMainBarStartsTheMainMenu) {
    h.keys.Type(K::Esc);
    Run(Ends::MainMenu());
    EXPECT_FALSE(h.files.Exists("PUMP.CFG"));
}

TEST_F(CfgeditTest, ALetterMovesTheHighlightOnly) {
    const auto colours = common::DefaultColourTable();
    const uint8_t high =
        plat::MakeAttr(colours[common::slot::BarHighFg], colours[common::slot::BarBg]);
    h.keys.Type("p").Then([&] {
        EXPECT_EQ(h.screen.At(1, 16).attr, high);
        EXPECT_NE(h.screen.At(1, 1).attr, high);
        EXPECT_EQ(Row(2), "");
    });
    h.keys.Type(K::Enter).Then([&] { EXPECT_EQ(Row(2).substr(0, 5), "Style"); });
    Run(Ends::Waiting());
}

TEST_F(CfgeditTest, SizesPromptsRefuseBadValues) {
    struct Case {
        int item;
        const char *typed;
        bool refused;
        const char *line; // the summary text that must show afterwards
    } cases[] = {
        {1, "24", true, "0XXXX=  256"},       {1, "8192", false, "0XXXX= 8192"},
        {1, "0", true, "0XXXX= 8192"},        {2, "12a", true, "1XXXX=  256"},
        {2, "-16", true, "1XXXX=  256"},      {3, "4097", true, "3XXXX=   16"},
        {3, "4096", false, "3XXXX= 4096"},    {4, "0", true, "4XXXX= 2048"},
        {5, "9999", false, "MESSAGES= 9999"}, {6, "32768", true, "ASCII=     0"},
        {7, "3", true, "PORTS=  0"},          {7, "4", false, "PORTS=  4"},
        {8, "20", true, "SEGMENTS=   0"},     {8, "0", true, "SEGMENTS=   0"},
        {8, "16", false, "SEGMENTS=  16"},
    };
    Parameters(2);
    for (const Case &c : cases) {
        Pick(sizeAt, c.item, 9);
        h.keys.Type(c.typed, K::Enter).Then([&, c] {
            EXPECT_EQ(ScreenHas("BAD SIZE"), c.refused) << c.item << " " << c.typed;
        });
        if (c.refused) h.keys.Type(K::Enter);
        h.keys.Then([&, c] { EXPECT_TRUE(ScreenHas(c.line)) << c.item << " " << c.typed; });
    }
    Run(Ends::Waiting());
}

// Sizes beyond 8K of state RAM are warned of after a state size, and after
// an empty answer to the messages and ASCII words; never after the ports.
TEST_F(CfgeditTest, SizesWarnBeyondTheStateRam) {
    struct Case {
        int item;
        const char *typed;
        bool warns;
    } cases[] = {
        {4, "9999", true}, {4, "", true},  {5, "", true},  {5, "10", false},
        {6, "", true},     {7, "", false}, {8, "", false},
    };
    Parameters(2);
    for (const Case &c : cases) {
        Pick(sizeAt, c.item, 9);
        h.keys.Type(c.typed, K::Enter).Then([&, c] {
            EXPECT_EQ(ScreenHas("Warning! Sizes exceed 8K"), c.warns) << c.item << " " << c.typed;
        });
        if (c.warns) h.keys.Type(K::Enter);
    }
    h.keys.Type(K::Esc, K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

TEST_F(CfgeditTest, K12FamilyCapsTheSegments) {
    ChooseModel(3);
    Parameters(2);
    Pick(sizeAt, 8, 9);
    h.keys.Type("20", K::Enter, K::Esc, K::Esc);
    Main(2);
    for (int step = 0; step < 9; ++step)
        h.keys.Type(K::Enter); // K16A-Q227 .. K12M
    h.keys.Type(K::Esc);
    WriteConfig();
    Run(Ends::Waiting());
    const auto c = ReadBack();
    EXPECT_EQ(c.model, config::kK12M);
    EXPECT_EQ(c.segments, 16);
}

TEST_F(CfgeditTest, PortPromptsAndDefault) {
    Parameters(1);
    h.keys.Type(K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter, "21", K::Enter)
        .Then([&] { EXPECT_TRUE(ScreenHas("ILLEGAL VALUE")); })
        .Type(K::Enter, K::Enter, "20", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(9, 58, 3), " 20"); });
    // Mode on port 2 turns it to ASCII; Ctrl-PgDn steps its baud down.
    h.keys.Type(K::Down, K::Tab, K::Tab, K::Tab, K::Enter, K::CtrlPgDn).Then([&] {
        EXPECT_EQ(h.screen.Text(10, 12, 5), "ASCII");
        EXPECT_EQ(h.screen.Text(10, 39, 4), "7200");
    });
    Run(Ends::Waiting());
}

TEST_F(CfgeditTest, SpecialsPromptsRefuseBadReferences) {
    struct Case {
        int item;
        const char *typed;
        bool refused;
    } cases[] = {
        {2, "42049", true},  {2, "42048", false}, {2, "30001", true},
        {2, "4000a", true},  {2, "40000", false}, {3, "42043", true},
        {3, "42042", false}, {4, "257", true},    {4, "256", false},
    };
    ChooseModel(config::kK16AQ227); // a K12 holds no clock registers
    Parameters(4);
    for (const Case &c : cases) {
        Pick(specAt, c.item, 7);
        h.keys.Type(c.typed, K::Enter).Then([&, c] {
            EXPECT_EQ(ScreenHas("BAD REFERENCE"), c.refused) << c.item << " " << c.typed;
        });
        if (c.refused) h.keys.Type(K::Enter);
    }
    h.keys.Then([&] {
        EXPECT_FALSE(ScreenHas("TIMER REGISTER=  4"));
        EXPECT_TRUE(ScreenHas("CLOCK REGISTERS=  42042-42048"));
        EXPECT_TRUE(ScreenHas("BATTERY COIL=  00256"));
    });
    Run(Ends::Waiting());
}

// A special is taken only on a model whose configuration holds its word:
// the clock registers and the ASCII port and registers on the K16 family,
// the ASCII input register on the K16B models.  One kept from another model
// shows as none.
TEST_F(CfgeditTest, SpecialsTheModelHoldsNoWordForAreRefused) {
    int asciiAt = 1;
    for (int model = 1; model <= config::kModelCount; ++model) {
        const bool k12 = config::IsK12Family(model), k16b = config::IsK16B(model);
        const std::string name(config::ModelName(model));
        if (model > 1) {
            Main(2);
            h.keys.Type(K::Enter, K::Esc);
        }
        Parameters(4);
        Pick(specAt, 3, 7);
        h.keys.Type("40020", K::Enter).Then([&, k12, name] {
            EXPECT_EQ(ScreenHas("BAD REFERENCE"), k12) << name;
            EXPECT_EQ(ScreenHas("CLOCK REGISTERS=  40020-40026"), !k12) << name;
        });
        if (k12) h.keys.Type(K::Enter);
        Pick(specAt, 6, 7);
        if (k12) {
            h.keys.Then([&, name] { EXPECT_TRUE(ScreenHas("K12 HAS NO ASCII PORT")) << name; })
                .Type(K::Enter);
        } else {
            Pick(asciiAt, 6, 7);
            h.keys.Type("40100", K::Enter).Then([&, k16b, name] {
                EXPECT_EQ(ScreenHas("BAD REFERENCE"), !k16b) << name;
                EXPECT_EQ(h.screen.Text(14, 65, 5), k16b ? "40100" : "     ") << name;
            });
            if (!k16b) h.keys.Type(K::Enter);
            h.keys.Type(K::Esc);
        }
        h.keys.Type(K::Esc, K::Esc);
    }
    // Back to the K12M: the K16B's clock and input registers are not shown.
    Main(2);
    h.keys.Type(K::Enter, K::Esc);
    Parameters(4);
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(10, 20, 29), "CLOCK REGISTERS=             ");
        EXPECT_EQ(h.screen.Text(14, 65, 5), "     ");
    });
    Run(Ends::Waiting());
}

TEST_F(CfgeditTest, SolveTableEntries) {
    Parameters(2);
    Pick(sizeAt, 8, 9);
    h.keys.Type("2", K::Enter, K::Esc, K::Esc);
    Parameters(5);
    // Ref Num does nothing on a CONTINUOUS entry.
    h.keys.Type(K::Tab, K::Enter).Then([&] { EXPECT_EQ(Row(4), ""); });
    // Mode twice: CONTINUOUS -> CONTROLLED -> NULL; then Del moves entry 2 up.
    h.keys.Type(K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter, K::Enter)
        .Then([&] { EXPECT_TRUE(Row(7).find("NULL") != std::string::npos); })
        .Type(K::Del)
        .Then([&] {
            EXPECT_TRUE(Row(7).find("CONTINUOUS") != std::string::npos);
            EXPECT_TRUE(Row(8).find("EOL") != std::string::npos);
        });
    Run(Ends::Waiting());
}

TEST_F(CfgeditTest, WrittenConfigurationIsReadBack) {
    ChooseModel(config::kK16BQ235);
    WriteConfig();
    h.keys.Type(K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(ReadBack().model, config::kK16BQ235);

    plat::test::Harness again(h.dir);
    again.keys.Type(K::Enter, K::Enter).Then([&] {
        EXPECT_TRUE(plat::Cp437ToUtf8(again.screen.Text(10, 20, 40)).find("COMPLETED") !=
                    std::string::npos);
    });
    again.keys.Type(K::Enter, K::Esc, K::Tab, K::Enter).Then([&] {
        EXPECT_EQ(plat::Cp437ToUtf8(again.screen.Text(14, 6, 11)), "K16B-Q235  ");
    });
    again.Run(RunCfgedit, Ends::Waiting());
}

TEST_F(CfgeditTest, FailedAllocationLeavesTheFile) {
    WriteConfig();
    Parameters(2);
    Pick(sizeAt, 1, 9);
    h.keys.Type("2048", K::Enter, K::Esc, K::Esc);
    Main(1);
    Pick(fileAt, 2, 4);
    h.keys.Then([&] { EXPECT_TRUE(ScreenHas("ILLEGAL SIZE OF 0X,1X,3X,4X")); })
        .Type(K::Enter)
        .Then([&] { EXPECT_TRUE(ScreenHas("MEMORY ALLOCATION FAILED")); })
        .Type(K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(ReadBack().size0, 256);
}

TEST_F(CfgeditTest, ListingGoesToThePrinter) {
    Main(1);
    Pick(fileAt, 3, 4);
    // The confirmation box is wide enough for its text, inside its borders.
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(10, 29, 22), "╔════════════════════╗"_cp);
        EXPECT_EQ(h.screen.Text(12, 29, 22), "║List File to Printer║"_cp);
    });
    h.keys.Type(K::Enter, "PUMP STATION 4", K::Enter);
    Run(Ends::Waiting());
    const std::string printed = h.Printed("LPT1");
    EXPECT_NE(printed.find("PUMP STATION 4"), std::string::npos);
    EXPECT_NE(printed.find("CONFIGURATION LISTING"), std::string::npos);
    EXPECT_NE(printed.find("K12M"), std::string::npos);
    EXPECT_NE(printed.find("0XXXX=  256"), std::string::npos);
    EXPECT_NE(printed.find("POSITION  MODE"), std::string::npos);
}

TEST_F(CfgeditTest, APrinterNotReadyKeepsTheProgram) {
    h.lists.printerError = 5;
    ChooseModel(config::kK16AQ227);
    Main(1);
    Pick(fileAt, 3, 4);
    h.keys.Type(K::Enter, "T", K::Enter).Then([&] { EXPECT_TRUE(ScreenHas("PRINTER NOT READY")); });
    h.keys.Type(K::Enter, K::Esc);
    WriteConfig();
    const auto r = Run(Ends::Waiting());
    EXPECT_EQ(ReadBack().model, config::kK16AQ227);
    EXPECT_NE(r.ending, Ending::Chained);
}

// The file names CFGEDIT is given (lines 7 and 13 of VKT7.CFG) are checked
// before Read Config, Write Config and Init Evironment touch a file: a name
// that breaks the DOS rules or leaves the project directory is said on the
// message row, over the menu bar there, which comes back after the key.
struct BadName {
    const char *what, *name, *fault;
};
void PrintTo(const BadName &b, std::ostream *os) {
    *os << b.what;
}
class CfgeditBadName : public CfgeditTest, public ::testing::WithParamInterface<BadName> {
protected:
    void UseNames(const std::string &config, const std::string &environment) {
        common::ProjectSettings s = common::CompleteSettings("PUMP", "PUMPLIB");
        s.Line(7) = config;
        s.Line(13) = environment;
        h.files.WriteLines("VKT7.CFG", common::FormatProjectSettings(s));
    }
    // Chooses the highlighted item and expects `message` on the message row,
    // the rest of the screen as it was, and row 2 back after the key.
    void Refused(const std::string &left, const std::string &right = {}) {
        auto before = std::make_shared<std::vector<plat::Cell>>();
        h.keys.Then([&, before] { *before = h.screen.CopyOut({2, 25, 1, 80}); });
        h.keys.Type(K::Enter).Then([&, before, left, right] {
            EXPECT_EQ(plat::TrimRight(h.screen.Text(2, 5, 40)), left);
            if (!right.empty()) {
                EXPECT_EQ(plat::TrimRight(h.screen.Text(2, 45, 24)), right);
            }
            EXPECT_TRUE(h.screen.CopyOut({3, 25, 1, 80}) ==
                        std::vector<plat::Cell>(before->begin() + 80, before->end()))
                << left;
        });
        h.keys.Type(K::Enter).Then([&, before, left] {
            EXPECT_TRUE(h.screen.CopyOut({2, 25, 1, 80}) == *before) << left;
        });
    }
    // Moves a line bar's highlight like Pick, without choosing.
    void Move(int &at, int item, int n) {
        for (int k = 0; k < (item - at + n) % n; ++k)
            h.keys.Type(K::Tab);
        at = item;
    }
};

TEST_P(CfgeditBadName, IsRefusedAtEveryFileItem) {
    const BadName &b = GetParam();
    UseNames(b.name, b.name);
    const std::vector<std::string> files = h.files.FileNames();
    Main(1);
    Move(fileAt, 1, 4); // Read Config
    Refused(b.fault, b.name);
    Move(fileAt, 2, 4); // Write Config
    Refused(b.fault, b.name);
    h.keys.Type(K::Esc);
    Main(3);
    Move(envAt, 2, 3); // Init Evironment
    Refused(b.fault, b.name);
    Run(Ends::Waiting());
    EXPECT_EQ(h.files.FileNames(), files);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CfgeditBadName,
    ::testing::Values(BadName{"Wildcards", "bad*na?e.CFG", "Invalid File Name"},
                      BadName{"WildcardBase", "my*proj?", "Invalid File Name"},
                      BadName{"LongBase", "CONFIGURATION.CFG", "Invalid File Name"},
                      BadName{"UpOut", "..\\PUMP.CFG", "Outside Project Directory"},
                      BadName{"DriveThenUp", "C:\\..\\PUMP.CFG", "Outside Project Directory"},
                      BadName{"Rooted", "\\ETC\\PUMP.CFG", "Outside Project Directory"}),
    [](const ::testing::TestParamInfo<BadName> &info) { return std::string(info.param.what); });

// A write the user can make fail is a message on the message row, and the
// program goes on: a read-only configuration file, a directory that is not
// there for the configuration and for the environment.
TEST_F(CfgeditBadName, AWriteThatCannotBeDoneIsAMessage) {
    UseNames("PUMP.CFG", "NODIR\\PUMP.EVN");
    h.files.WriteAll("PUMP.CFG", std::vector<uint8_t>(10, 0));
    ASSERT_EQ(::chmod((h.files.Root() + "/PUMP.CFG").c_str(), 0444), 0);
    Main(1);
    Move(fileAt, 2, 4);
    Refused("File is read-only: PUMP.CFG");
    h.keys.Type(K::Esc);
    Main(3);
    Move(envAt, 2, 3);
    h.keys.Type(K::Enter, "Y", K::Enter).Then([&] {
        EXPECT_EQ(plat::TrimRight(h.screen.Text(2, 5, 64)), "Path Not Found: NODIR\\PUMP.EVN");
        EXPECT_FALSE(ScreenHas("CREATING ENVIRONMENT FILE"));
    });
    h.keys.Type(K::Enter, K::Esc);
    // Still CFGEDIT: the configuration is written once it may be.
    h.keys.Then([&] { ASSERT_EQ(::chmod((h.files.Root() + "/PUMP.CFG").c_str(), 0644), 0); });
    WriteConfig();
    Run(Ends::Waiting());
    EXPECT_GT(config::ReadWordFile(h.files, "PUMP.CFG").size(), 176u);
}

} // namespace
} // namespace cfgedit
