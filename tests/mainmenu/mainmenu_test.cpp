// The main menu: the project of VKT7.CFG, choosing another one, starting programs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "common/project_settings.h"
#include "mainmenu/mainmenu.h"
#include "platform/test/harness.h"
#include "platform/text.h"

namespace mainmenu {
namespace {

namespace K = plat::keys;
using plat::test::Ends;

std::vector<std::string> Full(std::string_view base) {
    common::ProjectSettings s = common::CompleteSettings(base, "LIB");
    s.Line(5) = "PRN";
    s.Line(12) = "COM1:9600,e,8,1";
    return common::FormatProjectSettings(s);
}

TEST(MainMenuSettings, ANewProjectDerivesTheFileNamesAgain) {
    const auto lines = WithProject(Full("PUMP"), "C:\\MIX\\MIXER");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "C:\\MIX\\MIXER");
    EXPECT_EQ(lines[1], "LIB");
    EXPECT_EQ(lines[2], "C:\\MIX\\MIXER.MNE");
    EXPECT_EQ(lines[4], "PRN");
    EXPECT_EQ(lines[11], "COM1:9600,e,8,1");
    EXPECT_EQ(lines[12], "C:\\MIX\\MIXER.EVN");
}

TEST(MainMenuSettings, ShortFilesKeepOnlyTheTwoLines) {
    EXPECT_EQ(WithProject({"PUMP", "MYLIB"}, "MIXER"),
              (std::vector<std::string>{"MIXER", "MYLIB"}));
    EXPECT_EQ(WithProject({}, "MIXER"), (std::vector<std::string>{"MIXER", "LIBRARY"}));
    EXPECT_EQ(WithLibrary({}, "LIB2"), (std::vector<std::string>{"", "LIB2"}));
    EXPECT_EQ(WithLibrary(Full("PUMP"), "LIB2")[1], "LIB2");
}

// A new project directory has no colour table: the menu says so once and
// leaves the built-in one there for the programs it starts.
TEST(MainMenuColours, AMissingColourTableIsReportedOnceAndWritten) {
    plat::test::Harness h;
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(23, 10, 42), "Color Configuration File Missing: VKT7.INI");
        })
        .Type("x", "q", K::Enter);
    h.Run(RunMainMenu, Ends::ToOs());
    EXPECT_EQ(h.files.ReadLines("VKT7.INI"),
              common::FormatColourTable(common::DefaultColourTable()));

    h.keys
        .Then([&] {
            EXPECT_NE(h.screen.Text(23, 10, 42), "Color Configuration File Missing: VKT7.INI");
        })
        .Type("q", K::Enter);
    h.Run(RunMainMenu, Ends::ToOs());
}

class MainMenuTest : public ::testing::Test {
protected:
    MainMenuTest() {
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    }
    plat::test::Harness h;
};

TEST_F(MainMenuTest, ShowsTheProjectAndStartsTheChosenProgram) {
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    h.launcher.missing = {"VKT8"};
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(5, 21, 5), "PUMP ");
            EXPECT_EQ(h.screen.Text(6, 21, 4), "LIB ");
            EXPECT_EQ(h.screen.Text(9, 6, 7), "LADEDIT");
            EXPECT_EQ(h.screen.Text(12, 62, 13), "not installed"); // VKT8
            EXPECT_EQ(h.screen.Text(11, 62, 13), std::string(13, ' '));
        })
        .Type(K::Down, K::Enter);
    h.Run(RunMainMenu, Ends::Started("CFGEDIT"));
}

TEST_F(MainMenuTest, ANewProjectIsWrittenWithDerivedNames) {
    h.files.WriteLines("VKT7.CFG", Full("PUMP"));
    h.keys.Type("p", K::End, "MIXER", K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(5, 21, 6), "MIXER "); })
        .Type("q", K::Enter);
    h.Run(RunMainMenu, Ends::ToOs());
    const auto lines = h.files.ReadLines("VKT7.CFG");
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "MIXER");
    EXPECT_EQ(lines[6], "MIXER.CFG");
    EXPECT_EQ(lines[4], "PRN");
}

TEST_F(MainMenuTest, WithoutSettingsAProjectMustBeChosenFirst) {
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(5, 21, 6), "(none)"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(2, 5, 26), "Choose a project first (P)"); })
        .Type("P", "NEWPROJ", K::Enter, K::Enter);
    h.Run(RunMainMenu, Ends::Started("LADEDIT"));
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG"), (std::vector<std::string>{"NEWPROJ", "LIBRARY"}));
}

// The next key takes every message away, also one longer than the 24
// characters of the frame's message field.
TEST_F(MainMenuTest, AMessageLeavesNothingBehind) {
    h.launcher.missing = {"LADTOOLS"};
    h.keys.Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(2, 5, 26), "Choose a project first (P)"); })
        .Type(K::Down)
        .Then([&] { EXPECT_EQ(h.screen.Text(2, 1, 80), std::string(80, ' ')); });
    h.Run(RunMainMenu, Ends::Waiting());

    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    h.keys.Type(K::Down, K::Down, K::Down, K::Down, K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(2, 5, 25), "LADTOOLS is not installed"); })
        .Type(K::Up)
        .Then([&] { EXPECT_EQ(h.screen.Text(2, 1, 80), std::string(80, ' ')); });
    h.Run(RunMainMenu, Ends::Waiting());
}

// The programs need both lines; a settings file that lost its library line
// gets the default library before a program starts.
TEST_F(MainMenuTest, AProjectWithoutALibraryGetsTheDefaultOneBeforeAStart) {
    h.files.WriteLines("VKT7.CFG", {"PUMP"});
    h.keys.Type(K::Enter);
    h.Run(RunMainMenu, Ends::Started("LADEDIT"));
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG"), (std::vector<std::string>{"PUMP", "LIBRARY"}));
}

TEST_F(MainMenuTest, EscInTheFieldKeepsTheProject) {
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    h.keys.Type("L", "X", K::Esc, K::Esc, K::Esc); // Esc on the bar asks, Esc says no
    h.Run(RunMainMenu, Ends::Waiting());
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG"), (std::vector<std::string>{"PUMP", "LIB"}));
}

TEST_F(MainMenuTest, ABaseLongerThanTheFieldSurvivesAnUnchangedEnter) {
    const std::string base = "C:\\PLANT\\LINE4\\" + std::string(50, 'X'); // longer than the field
    h.files.WriteLines("VKT7.CFG", Full(base));
    h.keys.Type("p", K::Enter, "l", K::Enter, "q", K::Enter);
    h.Run(RunMainMenu, Ends::ToOs());
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG"), Full(base));
}

// Bases that cannot name the project's files are refused with the field still
// open; a drive is taken from the project directory; a read-only settings
// file is said so and keeps the project.
TEST_F(MainMenuTest, BasesThatCannotBeUsedAreMessages) {
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    const std::pair<const char *, const char *> bad[] = {
        {"my*proj?", "Invalid File Name"},
        {"TANK.X", "Invalid File Name"},
        {"..\\PUMP", "Outside Project Directory"},
        {"\\PLANT\\PUMP", "Outside Project Directory"},
    };
    for (const char *item : {"p", "l"}) {
        h.keys.Type(item);
        for (const auto &[name, message] : bad)
            h.keys.Type(K::End, name, K::Enter).Then([&, name = name, message = message] {
                EXPECT_EQ(h.screen.Text(2, 5, 24), plat::Fit(message, 24)) << name;
                EXPECT_EQ(h.screen.Text(2, 45, 24), plat::Fit(name, 24)) << name;
            });
        h.keys.Type(K::Esc).Then([&] {
            EXPECT_EQ(h.screen.Text(2, 1, 80), std::string(80, ' '));
            EXPECT_EQ(h.screen.Text(5, 21, 5), "PUMP ");
            EXPECT_EQ(h.screen.Text(6, 21, 4), "LIB ");
        });
    }
    h.keys.Type("p", K::End, "C:\\PLANT\\TANK", K::Enter).Then([&] {
        EXPECT_EQ(h.files.ReadLines("VKT7.CFG")[0], "C:\\PLANT\\TANK");
        ASSERT_EQ(::chmod((h.files.Root() + "/VKT7.CFG").c_str(), 0444), 0);
    });
    h.keys.Type("p", K::End, "MIXER", K::Enter)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(2, 5, 27), "File is read-only: VKT7.CFG");
            EXPECT_EQ(h.screen.Text(5, 21, 6), "MIXER ");
        })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(5, 21, 14), "C:\\PLANT\\TANK "); });
    h.Run(RunMainMenu, Ends::Waiting());
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG"), (std::vector<std::string>{"C:\\PLANT\\TANK", "LIB"}));
}

TEST_F(MainMenuTest, NotInstalledAndLineModePrograms) {
    h.files.WriteLines("VKT7.CFG", {"PUMP", "LIB"});
    h.launcher.missing = {"LADEDIT"};
    h.keys.Type(K::Enter)
        .Then([&] { EXPECT_EQ(h.screen.Text(2, 5, 24), "LADEDIT is not installed"); })
        .Type(K::Up, K::Enter) // wraps to the last: DXLIB, a line-mode program
        .Then([&] {
            EXPECT_EQ(h.launcher.children, std::vector<std::string>{"DXLIB"});
            EXPECT_EQ(h.screen.Text(5, 21, 4), "PUMP"); // repainted after the child
        });
    h.Run(RunMainMenu, Ends::Waiting());
}

} // namespace
} // namespace mainmenu

namespace mainmenu {
namespace {

// A new project directory gets the installation files it lacks from the
// suite's data directory, once, and says which; a file that is there is kept.
// Work files a killed save left behind are removed.
TEST(MainMenuProject, ANewDirectoryGetsTheInstallationFilesAndLosesLeftoverWorkFiles) {
    plat::test::Harness data, h;
    for (const char *name : {"SHINX", "SHELP", "DXPROM", "DXR20", "DXR10", "DXR05", "DXK12"})
        data.files.WriteLines(name, {std::string("data of ") + name});
    h.launcher.dataDirectory = data.dir;
    h.files.WriteLines("DXK12", {"my own library"});
    h.files.WriteLines("~K0001F002.TMP", {"half a save"});
    h.files.WriteLines("~KEEP.TMP", {"not a work file"});
    h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(2, 5, 63),
                      "Installation files copied: SHINX SHELP DXPROM DXR20 DXR10 DXR05");
        })
        .Type("q", K::Enter);
    h.Run(RunMainMenu, Ends::ToOs());
    EXPECT_EQ(h.files.ReadLines("DXPROM"), std::vector<std::string>{"data of DXPROM"});
    EXPECT_EQ(h.files.ReadLines("DXK12"), std::vector<std::string>{"my own library"});
    EXPECT_FALSE(h.files.Exists("DXK16")); // the data directory has none either
    EXPECT_FALSE(h.files.Exists("~K0001F002.TMP"));
    EXPECT_TRUE(h.files.Exists("~KEEP.TMP"));

    // The next start has nothing to copy and says nothing.
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 1, 26), std::string(26, ' ')); })
        .Type("q", K::Enter);
    h.Run(RunMainMenu, Ends::ToOs());
}

} // namespace
} // namespace mainmenu
