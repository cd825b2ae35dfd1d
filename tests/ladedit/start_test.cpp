// LADEDIT's start and exit.
#include "project_fixture.h"

namespace ladedit::test {
namespace {

TEST_F(LadeditTest, StartsWithFrameMenuBarAndNetworkOne) {
    // The column record's value is a row mask: 0 leaves column 1 empty, and 4 sets bit 2, so the
    // contact stands in row 3 of column 2. Its value 16 shows as reference 00017, and record 5
    // with value 0 ends the logic.
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 4), Rec(8, 16, "PUMP1"), Rec(5, 0)});
    // The checks run between keys, while the editor is on the screen; after Run it has already
    // been left.
    h.keys.Then([&] {
        EXPECT_EQ(Row(1).substr(0, 56), " Edit    Spec    Work    Lib     View    Func    Return ");
        EXPECT_EQ(h.screen.Text(3, 30, 18), "╡ Ladder Program ╞"_cp);
        EXPECT_EQ(h.screen.Text(4, 1, 1), "╟"_cp);
        EXPECT_EQ(h.screen.Text(5, 1, 1), "║"_cp);
        std::string banner;
        // The banner runs down column 80, one character a row, so its 19 characters are gathered
        // from rows 6 to 24.
        for (int row = 6; row < 6 + 19; ++row)
            banner += h.screen.Text(row, 80, 1);
        EXPECT_EQ(banner, "VKT K12/K16 OFFLINE");
        EXPECT_EQ(h.screen.Text(25, 1, 13), "╚  File: PUMP"_cp);
        EXPECT_EQ(h.screen.Text(25, 65, 10), "Net #    1");
        // The contact of row 3, column 2 under its reference and mnemonic.
        EXPECT_EQ(CellLine(3, 2, 0), "──┤ ├──");
        EXPECT_EQ(CellLine(3, 2, 1), "00017  ");
        EXPECT_EQ(CellLine(3, 2, 2), "PUMP1  ");
        // The blinking cell cursor on cell (1, 1).
        EXPECT_EQ(h.screen.At(4, 2).ch, 0xDB);
        EXPECT_TRUE(plat::AttrBlink(h.screen.At(4, 2).attr));
    });
    h.keys.Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
    EXPECT_EQ(h.files.ReadLines("VKT7.CFG").size(), 13u);
}

TEST_F(LadeditTest, ExitAsksAndAnyOtherKeyStays) {
    h.keys.Type(K::Esc).Then([&] {
        EXPECT_EQ(h.screen.Text(10, 22, 1), "╔"_cp);
        EXPECT_EQ(h.screen.Text(12, 22 + 2, 33), "Exiting Editor Are Changes Saved?");
    });
    // N refuses, the question disappears and the editor goes on, which lets the next keys leave by
    // the menu.
    h.keys.Type("N").Then(
        [&] { EXPECT_NE(h.screen.Text(12, 24, 33), "Exiting Editor Are Changes Saved?"); });
    h.keys.Type("R", " "); // the Return item, then Space consents
    Run(Ends::MainMenu());
}

TEST_F(LadeditTest, MissingEnvironmentIsFatal) {
    // Deleted before Run starts the editor, which then stops at the error box and goes to the main
    // menu after Enter.
    h.files.DeleteIfExists("PUMP.EVN");
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(23, 10, 31), "Ladder Environment File Missing");
        EXPECT_EQ(h.screen.Text(24, 10, 46), "CFGEDIT makes it: Environment, Init Evironment");
        EXPECT_EQ(h.screen.Text(23, 60, 18), "│  Fatal Error   │"_cp);
    });
    h.keys.Type(K::Enter);
    Run(Ends::MainMenu());
}

// A network of twelve columns loads its first eleven and says what it left
// out on the message row, beside the Enter symbol, the menu bar kept.
TEST_F(LadeditTest, ADamagedNetworkIsReportedOnTheMessageRow) {
    std::vector<ladder::Node> net = {Rec(4, 0)};
    // Each column takes two records, its row mask and one contact. The twelfth is over the limit,
    // so the 2 in the message counts both of its records.
    for (int c = 1; c <= 12; ++c) {
        net.push_back(Rec(0, 1));
        net.push_back(Rec(8, c));
    }
    WriteProgram(net);
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(2, 45, 36), "Damaged net: 2 left out    ◄═╛      "_cp);
        EXPECT_EQ(h.screen.Text(1, 1, 80), std::string(80, ' ')) << "nothing runs into row 1";
        EXPECT_EQ(h.screen.Text(3, 1, 1), "╔"_cp);
    });
    h.keys.Type(K::Enter).Then(
        [&] { EXPECT_NE(h.screen.Text(1, 1, 80).find("Edit"), std::string::npos); });
    h.keys.Type(K::Esc, "R", " ");
    Run(Ends::Waiting());
}

TEST_F(LadeditTest, EmptyProgramShowsEndOfFile) {
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(25, 30, 11), "End-of-File");
        EXPECT_EQ(h.screen.Text(25, 65, 10), "Net #    0");
    });
    h.keys.Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
    // The test wrote no program, yet the file is there after the exit.
    EXPECT_TRUE(h.files.Exists("PUMP"));
}

} // namespace
} // namespace ladedit::test
