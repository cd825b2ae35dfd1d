// Editing a network by keys as a user types them: placing elements with
// their checks, reference entry, deleting, rows and columns, the display.
#include "project_fixture.h"

namespace ladedit::test {
namespace {

using ladder::Node;

constexpr int kContact = 8, kCoil = 12;

// Keys that open a level from the top menu bar and leave it again.
const char *const kRelays = "FR"; // Func, Relays
std::vector<plat::KeyCode> Tabs(int n) {
    return std::vector<plat::KeyCode>(n, K::Tab);
}

class EditingTest : public LadeditTest {
protected:
    // PgUp writes the network back; then the script runs out.
    std::vector<Node> RunAndSave() {
        h.keys.Type(K::PgUp);
        Run(Ends::Waiting());
        std::vector<Node> records = ReadProgram(); // without the fill a shorter network leaves
        while (!records.empty() && ladder::IsFill(records.back()))
            records.pop_back();
        return records;
    }
    void Move(int rows, int columns) {
        for (int i = 0; i < rows; ++i)
            h.keys.Type(K::Down);
        for (int i = 0; i < columns; ++i)
            h.keys.Type(K::Right);
    }
    // The message of a refused placement, then a key clears it.
    void ExpectMessage(const std::string &text) {
        h.keys.Then([this, text] {
            EXPECT_EQ(h.screen.Text(2, 45, static_cast<int>(text.size()) + 7),
                      text + std::string("    ◄═╛"_cp));
        });
        h.keys.Type(K::Enter);
    }
    void ExpectPrompt(const std::string &prompt) {
        h.keys.Then([this, prompt] {
            EXPECT_EQ(h.screen.Text(2, 45, static_cast<int>(prompt.size())), prompt);
        });
    }
};

// An empty program shows its cell cursor at once, and the rung typed into
// it is stored as the first network when the user pages, never lost.
TEST_F(EditingTest, TheFirstRungOfAnEmptyProgramIsKept) {
    h.files.DeleteIfExists("PUMP");
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.At(4, 2).ch, 0xDB) << "the cell cursor";
        EXPECT_EQ(h.screen.Text(25, 30, 11), "End-of-File");
    });
    h.keys.Type(kRelays, K::Enter, "17", K::Enter, K::Enter);
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0), Rec(0, 1), Rec(kContact, 16)}));
}

TEST_F(EditingTest, ContactWithReferenceAndMnemonicIsSaved) {
    WriteProgram({Rec(4, 0)});
    h.keys.Type(kRelays, K::Enter);
    ExpectPrompt("Reference: ");
    h.keys.Type("17", K::Enter);
    ExpectPrompt("Mnemonic: ");
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(2, 5, 16), "Reference: 00017"); });
    h.keys.Type("pump1", K::Enter).Then([&] {
        EXPECT_EQ(CellLine(1, 1, 1), "00017  ");
        EXPECT_EQ(CellLine(1, 1, 2), "pump1  ");
        EXPECT_EQ(h.screen.At(4, 9).ch, 0xDB); // advanced to (1, 2)
    });
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0), Rec(0, 1), Rec(kContact, 16, "pump1")}));
}

TEST_F(EditingTest, PlacementChecks) {
    struct Case {
        const char *what;
        std::vector<Node> network;
        int rows, columns; // cursor moves from (1, 1)
        std::vector<plat::KeyCode> keys;
        std::string message;
    };
    const std::vector<plat::KeyCode> contact = {K::Enter};
    const std::vector<plat::KeyCode> coil = {K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter};
    const Case cases[] = {
        {"contact in column 11", {Rec(4, 0)}, 0, 10, contact, "Illegal Column"},
        {"contact right of a coil",
         {Rec(4, 0), Rec(0, 1), Rec(kCoil, 1)},
         0,
         1,
         contact,
         "Coil Blockage"},
        {"coil left of a contact",
         {Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0),
          Rec(0, 1), Rec(kContact, 1)},
         0,
         4,
         coil,
         "Node Blockage"},
        {"coil left of a vertical link",
         {Rec(4, 0), Rec(0, 0), Rec(0, 128)},
         0,
         0,
         coil,
         "Node Blockage"},
        {"contact on a contact",
         {Rec(4, 0), Rec(0, 1), Rec(kContact, 1)},
         0,
         0,
         contact,
         "Node Full"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteProgram(c.network);
        Move(c.rows, c.columns);
        h.keys.Type(kRelays);
        for (auto k : c.keys)
            h.keys.Type(k);
        ExpectMessage(c.message);
        EXPECT_EQ(RunAndSave(), c.network);
        h.keys = plat::test::ScriptedKeyboard();
    }
}

TEST_F(EditingTest, CoilInColumn11IsAcceptedAndShownThere) {
    WriteProgram({Rec(4, 0)});
    Move(1, 2); // row 2, column 3
    h.keys.Type(kRelays, Tabs(5)[0], K::Tab, K::Tab, K::Tab, K::Tab, K::Enter, "5", K::Enter,
                K::Enter);
    h.keys.Then([&] {
        // Column-11 mode: a dashed line from the coil's cell to column 71.
        EXPECT_EQ(plat::Cp437ToUtf8(h.screen.Text(7, 16, 56)), std::string(56, '-'));
        EXPECT_EQ(CellLine(2, 11, 0), "──( )──");
        EXPECT_EQ(CellLine(2, 11, 1), "00005  ");
    });
    // Saved where it stands, with no NULL records.
    EXPECT_EQ(RunAndSave(),
              (std::vector<Node>{Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 2), Rec(kCoil, 4)}));
}

TEST_F(EditingTest, TimerBlockEntryAndDelete) {
    WriteProgram({Rec(4, 0)});
    Move(0, 1);
    h.keys.Type("FT", K::Tab, K::Enter); // T0.1
    ExpectPrompt("Top Reference: ");
    h.keys.Type("100", K::Enter); // a constant ends the entry of the node
    ExpectPrompt("Bottom Reference: ");
    h.keys.Type("40001", K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(CellLine(1, 2, 0), "┤0100├─");
        EXPECT_EQ(CellLine(2, 2, 0), "┤40001─");
        EXPECT_EQ(h.screen.Text(6, 10, 4), "T0.1");
    });
    const auto saved = [&] {
        return std::vector<Node>{Rec(4, 0), Rec(0, 0), Rec(0, 3), Rec(16, 100), Rec(22, 1280)};
    }();
    EXPECT_EQ(RunAndSave(), saved);

    // Deleting the preset deletes the whole block.
    h.keys = plat::test::ScriptedKeyboard();
    Move(0, 1);
    h.keys.Type(K::Del);
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0)}));
}

TEST_F(EditingTest, TimerOnRow7IsNodeFull) {
    WriteProgram({Rec(4, 0)});
    Move(6, 0);
    h.keys.Type("FT", K::Enter);
    ExpectMessage("Node Full");
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0)}));
}

TEST_F(EditingTest, VerticalLinksDrawnAndRemovedWithTheirContact) {
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 32), Rec(kContact, 3)});
    Move(5, 3); // row 6, column 4
    h.keys.Type(kRelays, "V").Then([&] {
        EXPECT_EQ(h.screen.Text(19, 29, 1), "╥"_cp);
        EXPECT_EQ(h.screen.Text(20, 29, 1), "║"_cp);
        EXPECT_EQ(h.screen.Text(22, 29, 1), "╨"_cp);
    });
    h.keys.Type(K::Del).Then([&] { EXPECT_EQ(h.screen.Text(19, 29, 1), " "); });
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0)}));
}

// References typed for nodes of each kind: what is stored, or the message.
TEST_F(EditingTest, ReferenceEntryCases) {
    env.modelClass = 0; // constant limit 1000, lengths at most 255
    env.functions[1] = {{2, 68, 64, 1, 0, 28 + 32, 0, 1, 44}, "BLKM"}; // largest length 300
    WriteEnvironment();
    struct Case {
        const char *what;
        std::vector<std::variant<plat::KeyCode, std::string>> place; // from the top bar
        std::vector<std::string> typed;
        std::string message; // "" = accepted
        Node stored;         // the top node after the entry
    };
    const auto contact = std::vector<std::variant<plat::KeyCode, std::string>>{"FR", K::Enter};
    const auto coil = std::vector<std::variant<plat::KeyCode, std::string>>{
        "FR", K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter};
    const auto timer = std::vector<std::variant<plat::KeyCode, std::string>>{"FT", K::Enter};
    const auto blkm = std::vector<std::variant<plat::KeyCode, std::string>>{"FD", K::Tab, K::Enter};
    const Case cases[] = {
        {"contact 17", contact, {"17", ""}, "", Rec(8, 16)},
        {"contact 10017", contact, {"10017", ""}, "", Rec(8, 8192 + 16)},
        {"contact 30001", contact, {"30001"}, "Illegal Reference ", Rec(8, -1)},
        {"contact 00000", contact, {"00000"}, "Illegal Reference ", Rec(8, -1)},
        {"contact 10000", contact, {"10000"}, "Illegal Reference ", Rec(8, -1)},
        {"coil 9000", coil, {"9000"}, "Illegal Reference ", Rec(12, -1)},
        {"coil 09000", coil, {"09000"}, "Illegal Reference ", Rec(12, -1)},
        {"timer preset 00100", timer, {"00100", ""}, "", Rec(16, 100)},
        {"timer preset 40001", timer, {"40001", "", ""}, "", Rec(17, 1280)},
        {"timer preset 10017", timer, {"10017"}, "Illegal Reference ", Rec(17, 0)},
        {"constant 1001", timer, {"1001"}, "Bad Range", Rec(17, 0)},
        {"constant 1000", timer, {"1000", ""}, "", Rec(16, 1000)},
        {"function operand 00017", blkm, {"00017", "", ""}, "", Rec(18, 16)},
        {"function operand 00018", blkm, {"00018"}, "Bad Range", Rec(17, 0)},
        {"mnemonic then reference", contact, {"PUMP1", "00005"}, "", Rec(8, 4, "PUMP1")},
        {"reference then mnemonic", contact, {"00005", "PUMP1"}, "", Rec(8, 4, "PUMP1")},
        {"two mnemonics", contact, {"PUMP1", "PUMP2"}, "Double Mnemonic ", Rec(8, -1, "PUMP1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        h.keys = plat::test::ScriptedKeyboard();
        WriteProgram({Rec(4, 0)});
        for (const auto &k : c.place)
            std::visit([&](const auto &key) { h.keys.Type(key); }, k);
        for (const auto &t : c.typed)
            h.keys.Type(t, K::Enter);
        if (!c.message.empty()) {
            ExpectMessage(c.message);
            h.keys.Type(K::Esc); // then leave the repeated prompt empty
        }
        h.keys.Type(K::Esc, K::Esc); // empty entries for what remains of the block
        const std::vector<Node> saved = RunAndSave();
        ASSERT_GE(saved.size(), 3u);
        EXPECT_EQ(saved[2], c.stored);
    }
}

TEST_F(EditingTest, FunctionLengthLimitedTo255InTheSmallClass) {
    env.modelClass = 0;
    env.functions[1] = {{2, 68, 64, 1, 0, 28 + 32, 0, 1, 44}, "BLKM"};
    WriteEnvironment();
    WriteProgram({Rec(4, 0)});
    h.keys.Type("FD", K::Tab, K::Enter, K::Esc); // BLKM, no operand yet
    ExpectPrompt("Length: ");
    h.keys.Type("256", K::Enter);
    ExpectMessage("Bad Range");
    h.keys.Type("255", K::Enter);
    const auto saved = RunAndSave();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[3], Rec(28 + 32, 255 * 8 + 1));
}

TEST_F(EditingTest, InsertAndDeleteRowKeepBlocksWhole) {
    // Column 1: contact in row 2; column 2: a timer in rows 3-4.
    const std::vector<Node> net = {Rec(4, 0),  Rec(0, 2),  Rec(8, 1),
                                   Rec(0, 12), Rec(16, 5), Rec(22, 1280)};
    WriteProgram(net);
    Move(3, 0);          // row 4: the timer's lower node with its preset above
    h.keys.Type(K::Esc); // nothing to do with the menu: back on the top bar
    h.keys.Type("E", K::Down, K::Down, K::Enter); // Edit, Insert Row
    // Column 1 moves down from row 4 (nothing there); column 2 is not split.
    EXPECT_EQ(RunAndSave(), net);

    h.keys = plat::test::ScriptedKeyboard();
    Move(2, 0); // row 3
    h.keys.Type("E", K::Down, K::Down, K::Enter);
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0), Rec(0, 2), Rec(8, 1), Rec(0, 24),
                                               Rec(16, 5), Rec(22, 1280)}));

    h.keys = plat::test::ScriptedKeyboard();
    Move(1, 0); // row 2: the contact's row; column 2's row 2 is empty
    h.keys.Type("E", K::Down, K::Down, K::Down, K::Enter); // Delete Row
    EXPECT_EQ(RunAndSave(), net);
}

TEST_F(EditingTest, InsertRowMasksTheLinkOfRow6) {
    WriteProgram({Rec(4, 0), Rec(0, 1 | 2048 | 4096), Rec(8, 1)});
    h.keys.Type("E", K::Down, K::Down, K::Enter); // Insert Row at row 1
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0), Rec(0, 2 | 4096), Rec(8, 1)}));
}

TEST_F(EditingTest, InsertColumnMovesLatchedCoilFromColumn10To11) {
    std::vector<Node> net = {Rec(4, 0)};
    for (int c = 1; c <= 9; ++c)
        net.push_back(Rec(0, 0));
    net.push_back(Rec(0, 1 | 2 | 128));
    net.push_back(Rec(13, 3));
    net.push_back(Rec(8, 4));
    WriteProgram(net);
    Move(0, 4);
    h.keys.Type("E", K::Enter); // Insert Column at column 5
    std::vector<Node> expected = {Rec(4, 0)};
    for (int c = 1; c <= 10; ++c)
        expected.push_back(Rec(0, 0));
    expected.push_back(Rec(0, 1));
    expected.push_back(Rec(13, 3));
    EXPECT_EQ(RunAndSave(), expected);
}

TEST_F(EditingTest, ViewSwitchesCoilDisplayAndWritesTheColoursAtExit) {
    WriteProgram({Rec(4, 0), Rec(0, 2), Rec(12, 1)});
    h.keys.Type("V").Then([&] { EXPECT_EQ(h.screen.Text(4, 36, 17), "Column 11       √"_cp); });
    h.keys.Type(K::Down, K::Enter).Then([&] {
        EXPECT_EQ(CellLine(2, 1, 0), "──( )──");
        EXPECT_EQ(CellLine(2, 11, 0), "       ");
    });
    h.keys.Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
    EXPECT_EQ(h.files.ReadLines("VKT7.INI")[33], " 0 ");
}

} // namespace
} // namespace ladedit::test

namespace ladedit::test {
namespace {

class EditElementTest : public EditingTest {};

// F9 works on the block under the cursor, whatever block was entered last.
TEST_F(EditElementTest, F9PromptsByThePositionInTheBlockUnderTheCursor) {
    // A contact in (1, 1); a timer in rows 1-2 of column 2.
    WriteProgram({Rec(4, 0), Rec(0, 1), Rec(8, 0), Rec(0, 3), Rec(16, 5), Rec(22, 1280)});
    Move(0, 1);
    h.keys.Type(K::F9);
    ExpectPrompt("Top Reference: ");
    h.keys.Type("40002", K::Enter, K::Esc);
    Move(1, 0);
    h.keys.Type(K::F9);
    ExpectPrompt("Bottom Reference: ");
    h.keys.Type("40003", K::Enter, "TMR", K::Enter);
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0), Rec(0, 1), Rec(8, 0), Rec(0, 3),
                                               Rec(17, 1281), Rec(22, 1282, "TMR")}));
}

TEST_F(EditElementTest, F9AfterPlacingAContactEditsTheTimerNotTheContact) {
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 3), Rec(16, 5), Rec(22, 1280)});
    h.keys.Type(kRelays, K::Enter, "1", K::Enter, K::Esc); // contact 00001 in (1, 1)
    h.keys.Type(K::Esc);                                   // back to level 2
    // The cursor advanced to (1, 2): the timer's preset.
    h.keys.Type(K::F9);
    ExpectPrompt("Top Reference: ");
    h.keys.Type("7", K::Enter);
    EXPECT_EQ(RunAndSave(), (std::vector<Node>{Rec(4, 0), Rec(0, 1), Rec(8, 0), Rec(0, 3),
                                               Rec(16, 7), Rec(22, 1280)}));
}

// Column-11 mode: deleting a coil takes its dashed line and its picture in
// column 11 with it.
TEST_F(EditElementTest, DeletingACoilDrawnInColumn11ClearsItsRow) {
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 2), Rec(kCoil, 4)});
    Move(1, 10); // (2, 11), where the coil is shown
    h.keys.Type(K::Del).Then([&] {
        EXPECT_EQ(h.screen.Text(7, 16, 56), std::string(56, ' '));
        EXPECT_EQ(h.screen.At(7, 72).ch, 0xDB); // the cursor stays where it was
        EXPECT_EQ(h.screen.Text(7, 73, 6), std::string(6, ' '));
        EXPECT_EQ(h.screen.Text(8, 72, 7), std::string(7, ' '));
    });
    // A contact can take the cells the coil's line held.
    for (int i = 0; i < 8; ++i)
        h.keys.Type(K::Left);
    h.keys.Type(kRelays, K::Enter, "2", K::Enter, K::Esc);
    EXPECT_EQ(RunAndSave(),
              (std::vector<Node>{Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 2), Rec(kContact, 1)}));
}

} // namespace
} // namespace ladedit::test

namespace ladedit::test {
namespace {

// Column-11 mode: a row move that skips some columns must not leave the
// dashed cells of a coil behind in the row the coil left.
TEST_F(EditingTest, RowMovesLeaveNoDashedCellsBehindACoil) {
    // A coil in (2, 3); column 5 has its row 7 occupied, so Insert Row skips it.
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 2), Rec(kCoil, 4), Rec(0, 0), Rec(0, 64),
                  Rec(kContact, 5)});
    h.keys.Type("E", K::Down, K::Down, K::Enter).Then([&] { // Insert Row at row 1
        EXPECT_EQ(CellLine(2, 5, 0), "       ");
        EXPECT_EQ(plat::Cp437ToUtf8(h.screen.Text(10, 16, 56)), std::string(56, '-'));
        EXPECT_EQ(CellLine(3, 11, 0), "──( )──");
    });
    // Del on the dashes of row 2 finds no coil there and changes nothing.
    Move(1, 4);
    h.keys.Type(K::Del);
    EXPECT_EQ(RunAndSave(),
              (std::vector<Node>{Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 4), Rec(kCoil, 4),
                                 Rec(0, 0), Rec(0, 64), Rec(kContact, 5)}));
}

} // namespace
} // namespace ladedit::test

namespace ladedit::test {
namespace {

// The function's length extends the operand's table: it must fit before the
// end of the holding registers (40001-49990).
TEST_F(EditingTest, LengthThatRunsAnOperandTablePastItsRangeIsBadRange) {
    WriteProgram({Rec(4, 0)});
    h.keys.Type("FD", K::Tab, K::Enter); // BLKM: operand growing with the length
    ExpectPrompt("Top Reference: ");
    h.keys.Type("49985", K::Enter, K::Esc); // six registers to the end
    ExpectPrompt("Length: ");
    h.keys.Type("10", K::Enter);
    ExpectMessage("Bad Range");
    h.keys.Type("6", K::Enter);
    const auto saved = RunAndSave();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[2], Rec(17, 1280 + 9984));
    EXPECT_EQ(saved[3], Rec(28 + 32, 6 * 8 + 1));
}

} // namespace
} // namespace ladedit::test

namespace ladedit::test {
namespace {

// Delete Column in both coil display modes: the columns right of the cursor
// move left, the coil with them, and the row keeps no NULL records.
TEST_F(EditingTest, DeleteColumnMovesTheRestLeftInBothModes) {
    for (const bool column11 : {true, false}) {
        SCOPED_TRACE(column11 ? "column 11" : "actual positions");
        h.keys = plat::test::ScriptedKeyboard();
        common::ColourTable t = common::DefaultColourTable();
        t.slot[common::slot::CoilDisplay] = column11 ? 1 : 0;
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(t));
        // Row 1: contacts in columns 1-3, a coil in column 4.
        WriteProgram({Rec(4, 0), Rec(0, 1), Rec(kContact, 0), Rec(0, 1), Rec(kContact, 1),
                      Rec(0, 1), Rec(kContact, 2), Rec(0, 1), Rec(kCoil, 9)});
        Move(0, 1);
        h.keys.Type("E", K::Down, K::Enter).Then([&] { // Delete Column at column 2
            EXPECT_EQ(CellLine(1, 2, 1), "00003  ");
            EXPECT_EQ(CellLine(1, column11 ? 11 : 3, 0), "──( )──");
        });
        EXPECT_EQ(RunAndSave(),
                  (std::vector<Node>{Rec(4, 0), Rec(0, 1), Rec(kContact, 0), Rec(0, 1),
                                     Rec(kContact, 2), Rec(0, 1), Rec(kCoil, 9)}));
    }
}

} // namespace
} // namespace ladedit::test
