// LADTOOLS as the user meets it: start, screen, bars, prompts, Check.
#include <sys/stat.h>

#include "common/frame.h"
#include "ladtools_fixture.h"
#include "platform/text.h"

namespace ladtools::test {
namespace {

namespace slot = common::slot;

// Keys: open Check from the main bar.
constexpr auto kOpenCheck = K::Enter;

// The settings file is compared as a whole at the end, because a file of two lines must not be
// filled up to the complete form just by starting the program and leaving it again.
TEST_F(LadtoolsTest, StartDrawsItsOwnScreenAndLeavesTwoLineSettingsAlone) {
    const std::string settings = Text("VKT7.CFG");
    h.keys
        .Then([&] {
            // The items of the main bar stand nine columns apart, so Convert starts at column 10
            // and Return at column 73.
            EXPECT_EQ(Row(1),
                      "Check    Convert  Clean    Merge    Mnem-Ref Ref-Mnem Cutter   Ranger "
                      "  Return  ");
            EXPECT_TRUE(HasColours(1, 1, slot::BarHighFg, slot::BarBg));
            EXPECT_TRUE(HasColours(1, 10, slot::BarFg, slot::BarBg));
            EXPECT_EQ(Row(4), std::string(80, ' '));
            // The line adds up to the full 80 columns: two corners, 26 and 32 line characters, and
            // 20 for the title with its brackets.
            EXPECT_EQ(
                Row(5), "╠" + [] {
                    std::string s;
                    for (int i = 0; i < 26; ++i)
                        s += "═";
                    s += "╡ Ladder Utilities ╞";
                    for (int i = 0; i < 32; ++i)
                        s += "═";
                    return s + "╣";
                }());
            EXPECT_EQ(Row(6), "║" + std::string(78, ' ') + "║");
            // Text gives the cells as CP437 bytes and needs the _cp literals, while Row gives
            // UTF-8 and is compared with plain ones.
            EXPECT_EQ(h.screen.Text(24, 80, 1), "║"_cp);
            EXPECT_EQ(h.screen.Text(25, 1, 2), "╚═"_cp);
            EXPECT_TRUE(HasColours(6, 1, slot::FrameFg, slot::FrameBg));
        })
        .Type(kOpenCheck)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(2, 1, 60),
                      "Source    List      From Net  To Net    Proceed   Previous  ");
            EXPECT_EQ(h.screen.Text(8, 5, 36), "SOURCE FILE= PUMP                   ");
            EXPECT_EQ(h.screen.Text(10, 5, 38), "FROM NETWORK=    1    TO NETWORK= LAST");
            // A two-line VKT7.CFG names no list device.
            EXPECT_EQ(h.screen.Text(12, 5, 38), "LIST DEVICE= " + std::string(25, ' '));
            EXPECT_TRUE(HasColours(8, 5, slot::WorkFg, slot::WorkBg));
        })
        .Type(K::Esc)
        .Then([&] { EXPECT_EQ(Row(2), std::string(80, ' ')); })
        .Type(K::Esc);
    Run(Ends::MainMenu());
    EXPECT_EQ(Text("VKT7.CFG"), settings);
}

// The Check bar has its items ten columns apart, so Proceed is at 41 and Previous at 51. A letter
// goes to the next item that starts with it, in either case, which is how the second p gets from
// Proceed to Previous.
TEST_F(LadtoolsTest, BarLettersMoveTheHighlightAndTabsWrap) {
    h.keys.Type(K::ShiftTab)
        .Then([&] { EXPECT_TRUE(HasColours(1, 73, slot::BarHighFg, slot::BarBg)); })
        .Type(K::Tab)
        .Then([&] { EXPECT_TRUE(HasColours(1, 1, slot::BarHighFg, slot::BarBg)); })
        .Type(K::Enter, "P")
        .Then([&] {
            // Proceed is highlighted, not run.
            EXPECT_TRUE(HasColours(2, 41, slot::BarHighFg, slot::BarBg));
            EXPECT_EQ(h.screen.Text(21, 10, 10), std::string(10, ' '));
        })
        .Type("p")
        .Then([&] { EXPECT_TRUE(HasColours(2, 51, slot::BarHighFg, slot::BarBg)); })
        .Type(K::Enter)
        .Then([&] {
            // Enter on Previous closes the Check bar, and the main bar is back on Check.
            EXPECT_EQ(Row(2), std::string(80, ' '));
            // The bar comes back on the item chosen last.
            EXPECT_TRUE(HasColours(1, 1, slot::BarHighFg, slot::BarBg));
        })
        .Type(K::Enter)
        .Then([&] { EXPECT_TRUE(HasColours(2, 51, slot::BarHighFg, slot::BarBg)); })
        .Type(K::Right, K::Esc, K::Left, K::Left)
        .Then([&] { EXPECT_TRUE(HasColours(1, 64, slot::BarHighFg, slot::BarBg)); })
        .Type(K::Right, K::Enter);
    Run(Ends::MainMenu());
}

// The help files are not part of the fixture's directory and have to be copied in first. The topic
// follows the highlight in both bars: List in the Check bar, Return in the main bar.
TEST_F(LadtoolsTest, AltHShowsTheTopicOfTheHighlightedItem) {
    CopyHelpFiles();
    h.keys.Type(kOpenCheck, K::Tab, K::AltH)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(14, 20, 17), "╔═╡ Help Screen ╞"_cp);
            EXPECT_EQ(h.screen.Text(16, 22, 39), "LIST - where the error list is printed.");
            EXPECT_TRUE(HasColours(16, 22, slot::DialogFg, slot::DialogBg));
        })
        .Type(K::Esc)
        .Then([&] {
            // Closing the help gives back the cells it covered and leaves the highlight on List.
            EXPECT_EQ(h.screen.Text(14, 20, 1), " ");
            EXPECT_TRUE(HasColours(2, 11, slot::BarHighFg, slot::BarBg));
        })
        .Type(K::Esc, K::ShiftTab, K::AltH)
        .Then([&] { EXPECT_EQ(h.screen.Text(16, 22, 36), "RETURN - leave the ladder utilities."); })
        .Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
}

// From may not exceed To: with To at 3, a From of 5 is refused. The range goes up to 9999, which
// is shown as LAST, so 10000 is refused as well, and so is text that is no number.
TEST_F(LadtoolsTest, NetworkNumbersOutsideTheirRangeAreRefused) {
    h.keys.Type(kOpenCheck, "T", K::Enter, "3", K::Enter, "F", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(4, 1, 6), "FROM= "); })
        .Type("5", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(4, 40, 15), "BAD NET NUMBER ");
            EXPECT_TRUE(HasColours(4, 1, slot::MessageFg, slot::MessageBg));
        })
        .Type("ignored", K::Enter)
        .Then([&] {
            // What was typed while the message stood was dropped until Enter took the message
            // away, and From still has its old 1. Further on, an empty entry at the prompt also
            // keeps the number and brings no message.
            EXPECT_EQ(Row(4), std::string(80, ' '));
            EXPECT_EQ(h.screen.Text(10, 5, 38), "FROM NETWORK=    1    TO NETWORK=    3");
        })
        .Type("F", K::Enter, "x", K::Enter, K::Enter, "T", K::Enter, "10000", K::Enter, K::Enter,
              "F", K::Enter, K::Enter, "T", K::Enter, "9999", K::Enter)
        .Then(
            [&] { EXPECT_EQ(h.screen.Text(10, 5, 38), "FROM NETWORK=    1    TO NETWORK= LAST"); })
        .Type(K::Esc, K::Esc);
    Run(Ends::MainMenu());
}

// The file-name prompts of Check and Convert refuse names that cannot be used
// on the prompt line and keep the name they had; a list in a directory that
// is not there and a read-only output are said in the error area, and the
// utility stays on its bar.  (A missing source keeps the file error.)
TEST_F(LadtoolsTest, NamesAndFilesThatCannotBeUsedAreMessages) {
    WriteProgram({Son(), Boc(1), Rec(8, 300)});
    const std::pair<const char *, const char *> bad[] = {
        {"bad*na?e", "Invalid File Name"},
        {"..\\PUMP", "Outside Project Directory"},
        {"/tmp/PUMP", "Outside Project Directory"},
    };
    // Queues, for each bad name, the prompt, the name, a check of the message and the Enter that
    // takes it away, so the highlight ends on the item it started from. It works on any bar that
    // has such an item, and Convert uses it too.
    auto refuse = [&](const char *item) {
        for (const auto &[name, message] : bad)
            h.keys.Type(item, K::Enter, name, K::Enter)
                .Then([&, name = name, message = message] {
                    // This runs later, inside Run, when the loop is over. The name and message are
                    // therefore captured as copies, which still point to the literals. Fit brings
                    // the shorter text to the 25 columns read from the screen.
                    EXPECT_EQ(h.screen.Text(4, 40, 25), plat::Fit(message, 25)) << name;
                })
                .Type(K::Enter);
    };
    h.keys.Type(kOpenCheck);
    refuse("S");
    refuse("L");
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(8, 5, 18), "SOURCE FILE= PUMP ");
        EXPECT_EQ(h.screen.Text(12, 5, 14), "LIST DEVICE=  ");
    });
    // The prompt accepts this name, as it stays within the project; that the directory does not
    // exist shows when Proceed tries to open the list.
    h.keys.Type("L", K::Enter, "NODIR\\ERR.LST", K::Enter, "P", K::Enter).Then([&] {
        EXPECT_EQ(h.screen.Text(24, 2, 17), "LIST DEVICE ERROR");
    });
    // Said again when the check has ended.
    h.keys.Type(K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(h.screen.Text(22, 18, 15), "CHECK COMPLETED");
        EXPECT_EQ(h.screen.Text(2, 1, 6), "Source");
        h.files.WriteAll("NEW", {});
        // A fatal assertion needs a function that returns nothing, which this lambda is. On
        // failure it leaves the lambda and not the whole test.
        ASSERT_EQ(::chmod((h.files.Root() + "/NEW").c_str(), 0444), 0);
    });
    h.keys.Type("L", K::Enter, "NUL", K::Enter, K::Esc, "C", K::Enter);
    refuse("O");
    // The walk polls the keyboard: the outcome is read when the run waits.
    h.keys.Type("O", K::Enter, "NEW", K::Enter, "S", K::Enter, "P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 22), "File is read-only: NEW");
    EXPECT_EQ(h.screen.Text(3, 1, 5), "0XXXX"); // Sizes stays open
    // The file was created empty, so a single record written despite its mode would show here.
    EXPECT_TRUE(Bytes("NEW").empty());
    EXPECT_FALSE(h.files.Exists("ERR.LST"));
}

// ---------------------------------------------------------------- Check

// Check on a source typed at the prompt, listing to ERR.LST; the run ends
// on the Check bar after the walk.
void CheckWithList(plat::test::Harness &h, std::string_view source, std::string_view list,
                   bool open = true) {
    // Pass false for open when the test has already opened the bar. A source can be given just
    // while the highlight is on Source, the first item, because Enter is typed without its letter;
    // an empty source keeps the one shown.
    if (open) h.keys.Type(kOpenCheck);
    if (!source.empty()) h.keys.Type(K::Enter, source, K::Enter);
    h.keys.Type("L", K::Enter, list, K::Enter, "P", K::Enter);
}

// The environment is looked for under the name of the source, so MOTOR needs its own MOTOR.EVN.
// 600 is beyond the 512 discretes there are, and 0 lies below the first register value, 32.
TEST_F(LadtoolsTest, CheckListsToAFileEmptiedFirst) {
    ladder::WriteEnvironment(h.files, "MOTOR.EVN", env);
    WriteProgram({Son(), Boc(1), Rec(8, 600), Son(), Boc(3), Rec(17, 0), Rec(21, kB4)}, "MOTOR");
    h.files.WriteLines("ERR.LST", {"an older list"});
    CheckWithList(h, "MOTOR", "ERR.LST");
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 15), "CHECK COMPLETED");
    EXPECT_EQ(h.screen.Text(8, 5, 18), "SOURCE FILE= MOTOR");
    EXPECT_EQ(h.screen.Text(12, 5, 20), "LIST DEVICE= ERR.LST");
    // The list starts with a form feed and a heading, and the messages are padded to 31
    // characters, the length of the longest here. Nothing of the older list is left.
    EXPECT_EQ(Text("ERR.LST"), "\f\r\n"
                               "         NETWORK  COL     R  MESSAGE\r\n"
                               "         0001     01     1  REFERENCE TOO BIG              \r\n"
                               "         0002     01     1  UNPROGRAMMED REGISTER REFERENCE\r\n");
    // The error area is blanked for the outcome, the frame's sides kept.
    EXPECT_EQ(Row(20), "║" + std::string(78, ' ') + "║");
    EXPECT_EQ(h.screen.Text(24, 1, 1), "║"_cp);
}

// LPT1: is taken as a device, so the same lines that a file would get arrive at the printer, and
// no file of that name appears in the project.
TEST_F(LadtoolsTest, ADeviceNameGoesToTheDevice) {
    WriteProgram({Son(), Boc(1), Rec(12, -1)});
    CheckWithList(h, "", "LPT1:");
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 15), "CHECK COMPLETED");
    EXPECT_EQ(h.Printed("LPT1"), "\f\r\n"
                                 "         NETWORK  COL     R  MESSAGE\r\n"
                                 "         0001     01     1  UNPROGRAMMED DISCRETE REFERENCE\r\n");
    EXPECT_FALSE(h.files.Exists("LPT1:"));
}

// Both networks hold an error, so an empty list proves that neither was checked. The file is
// created but has no heading either, which means that the heading comes with the first error.
TEST_F(LadtoolsTest, AFromNetworkBeyondTheEndChecksNothing) {
    WriteProgram({Son(), Boc(1), Rec(8, 600), Son(), Boc(1), Rec(8, 600)});
    h.keys.Type(kOpenCheck, "F", K::Enter, "5", K::Enter);
    CheckWithList(h, "", "ERR.LST", false);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 15), "CHECK COMPLETED");
    EXPECT_EQ(h.files.Length("ERR.LST"), 0);
}

TEST_F(LadtoolsTest, AKeyDuringTheWalkEndsItAfterTheNetwork) {
    WriteProgram({Son(), Boc(1), Rec(8, 600), Son(), Boc(1), Rec(8, 600)});
    CheckWithList(h, "", "ERR.LST");
    h.keys.Type("x");
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 13), "CHECK ABORTED");
    // Both networks have the same error, and the list ends after the one in network 1: the walk
    // finishes the network it is in before it stops.
    EXPECT_EQ(ListedErrors(),
              (std::vector<std::string>{"0001 01 1 REFERENCE TOO BIG              "}));
}

TEST_F(LadtoolsTest, TheEnvironmentOfATwoLineSettingsFileIsFoundInAnyCase) {
    // The fixture has already written PUMP.EVN with 256 coils. It has to go first, so that the
    // lower-case name is the one found.
    h.files.DeleteIfExists("PUMP.EVN");
    env.ranges.coils = 1024; // makes 600 a coil
    ladder::WriteEnvironment(h.files, "pump.evn", env);
    WriteProgram({Son(), Boc(1), Rec(8, 600)});
    CheckWithList(h, "", "ERR.LST");
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 15), "CHECK COMPLETED");
    // With 256 coils the 600 would be reported, so an empty list shows that pump.evn was really
    // read.
    EXPECT_TRUE(ListedErrors().empty());
}

TEST_F(LadtoolsTest, ACompleteSettingsFileNamesEnvironmentAndListDevice) {
    common::ProjectSettings s = common::CompleteSettings("PUMP", "PUMPLIB");
    s.Line(5) = "CHECK.LST";
    s.Line(13) = "OTHER.EVN";
    h.files.WriteLines("VKT7.CFG", common::FormatProjectSettings(s));
    ladder::WriteEnvironment(h.files, "OTHER.EVN", env);
    h.files.DeleteIfExists("PUMP.EVN");
    WriteProgram({Son(), Boc(1), Rec(8, 600)});
    h.keys.Type(kOpenCheck, "P", K::Enter);
    Run(Ends::Waiting());
    EXPECT_EQ(h.screen.Text(22, 18, 15), "CHECK COMPLETED");
    EXPECT_EQ(ListedErrors("CHECK.LST").size(), 1u);
}

// The name becomes part of the test's name, so it may hold just letters and digits.
struct FileErrorCase {
    std::string name;
    std::string missing; // the file taken away
    std::string text;    // row 25 from column 2
};
// GoogleTest finds this through the namespace of the type and prints the case by its name instead
// of its bytes.
void PrintTo(const FileErrorCase &c, std::ostream *os) {
    *os << c.name;
}

class FileErrorTest : public LadtoolsTest, public ::testing::WithParamInterface<FileErrorCase> {};

// A file found missing after Proceed ends the whole program and not just Check: the error stands
// in row 25, one key acknowledges it, and the main menu follows.
TEST_P(FileErrorTest, ShowsTheFileAndEndsInTheMainMenu) {
    WriteProgram({Son(), Boc(1), Rec(8, 600)});
    h.files.DeleteIfExists(GetParam().missing);
    h.keys.Type(kOpenCheck, "P", K::Enter)
        .Then([&] {
            // The width comes from the expected text itself, so the cases can differ in length
            // without padding.
            EXPECT_EQ(h.screen.Text(25, 2, static_cast<int>(GetParam().text.size())),
                      GetParam().text);
        })
        .Type(K::Space);
    Run(Ends::MainMenu());
    // No key is left over, so the error took the space and nothing asked for more.
    EXPECT_EQ(h.keys.Pending(), 0u);
}

// The colour table missing, the program ends before any menu: the keys
// meant for the menus are left, and the first one acknowledges.
INSTANTIATE_TEST_SUITE_P(
    Start, FileErrorTest,
    ::testing::Values(FileErrorCase{"Environment", "PUMP.EVN",
                                    "ERROR IN LINE 30  ERROR TYPE 2  PUMP.evn FILE ERROR"},
                      FileErrorCase{"Source", "PUMP",
                                    "ERROR IN LINE 40  ERROR TYPE 2  PUMP  FILE ERROR"}),
    [](const auto &info) { return info.param.name; });

// The colours are read before the first bar is drawn, so no key is needed to get to the error, and
// the space that follows acknowledges it.
TEST_F(LadtoolsTest, AMissingColourTableIsAFileError) {
    h.files.DeleteIfExists("VKT7.INI");
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(25, 2, 51),
                      "ERROR IN LINE 10  ERROR TYPE 2  VKT7.INI FILE ERROR");
        })
        .Type(K::Space);
    Run(Ends::MainMenu());
}

// Two lines are the least a settings file may have. The file must still have its one line
// afterwards, so the failed start did not fill it up.
TEST_F(LadtoolsTest, ASettingsFileOfOneLineIsAFileError) {
    h.files.WriteLines("VKT7.CFG", {"PUMP"});
    h.keys.Then([&] { EXPECT_NE(Row(25).find("VKT7.CFG FILE ERROR"), std::string::npos); })
        .Type(K::Space);
    Run(Ends::MainMenu());
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG").size(), 1u);
}

} // namespace
} // namespace ladtools::test
