// The pictures of the node types in the work area, links, names of
// operations and the cell cursor.
#include "project_fixture.h"

namespace ladedit::test {
namespace {

using ladder::Node;

class DisplayTest : public LadeditTest {
protected:
    void ActualPositions() {
        common::ColourTable t = common::DefaultColourTable();
        t.slot[common::slot::CoilDisplay] = 0;
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(t));
    }
};

TEST_F(DisplayTest, EveryNodeTypeHasItsPicture) {
    ActualPositions();
    // Column 1 rows 1-7; column 2 rows 1-4; column 3 rows 1-6: two blocks of
    // two nodes and a DISC operand; column 4: ADD and SUB; column 5: a
    // two-node function with length 10, a one-node function without length.
    WriteProgram({Rec(4, 0),
                  Rec(0, 127),
                  Rec(6, 0),
                  Rec(7, 0),
                  Rec(8, 16, "PUMP1"),
                  Rec(9, -1),
                  Rec(10, 8192),
                  Rec(11, 8191),
                  Rec(3, 0),
                  Rec(0, 15),
                  Rec(12, 0, "OUT"),
                  Rec(13, 1),
                  Rec(14, 25),
                  Rec(15, 0),
                  Rec(0, 63),
                  Rec(16, 100),
                  Rec(19, 1280, "CNT"),
                  Rec(17, 1024, "IN"),
                  Rec(20, 11269),
                  Rec(18, 16, "BITS"),
                  Rec(21, 0),
                  Rec(0, 63),
                  Rec(17, 1281),
                  Rec(17, 1282),
                  Rec(24, 1283),
                  Rec(16, 7),
                  Rec(16, 8),
                  Rec(25, 1284),
                  Rec(0, 7),
                  Rec(17, 1300),
                  Rec(28 + 32, 10 * 8 + 1),
                  Rec(29, 0)});
    struct Case {
        int r, c;
        const char *top, *middle, *bottom;
    };
    const Case cases[] = {
        {1, 1, "-------", "       ", "       "}, {2, 1, "───────", "       ", "       "},
        {3, 1, "──┤ ├──", "00017  ", "PUMP1  "}, {4, 1, "──┤/├──", "?????  ", "       "},
        {5, 1, "──┤p├──", "10001  ", "       "}, {6, 1, "──┤n├──", "08192  ", "       "},
        {7, 1, "       ", "       ", "       "}, // code 3: no node
        {1, 2, "──( )──", "00001  ", "OUT    "}, {2, 2, "──(L)──", "00002  ", "       "},
        {3, 2, "┤0025├─", "│SKIP│ ", "└────┘ "}, {4, 2, "┤?????─", "│SKIP│ ", "└────┘ "},
        {1, 3, "┤0100├─", "│    │ ", "│DCTR│ "}, // the name over the bottom line
        {2, 3, "┤40001─", "│CNT   ", "└────┘ "}, {3, 3, "┤30001─", "│IN    ", "│UCTR│ "},
        {4, 3, "┤49990─", "│      ", "└────┘ "}, {5, 3, "┤00017─", "│BITS  ", "│T1.0│ "},
        {6, 3, "┤?????─", "│      ", "└────┘ "}, {3, 4, "┤40004─", "│      ", "└────┘ "},
        {6, 4, "┤40005─", "│      ", "└────┘ "}, {2, 4, "┤40003─", "│      ", "│ADD │ "},
        {5, 4, "┤0008├─", "│    │ ", "│SUB │ "}, {1, 5, "┤40021─", "│      ", "│BLKM│ "},
        {2, 5, "┤010 ├─", "│    │ ", "└────┘ "}, {3, 5, "┤??? ├─", "│CHK │ ", "└────┘ "},
    };
    h.keys.Then([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "cell " << c.r << "," << c.c);
            if (c.r != 1 || c.c != 1) {
                EXPECT_EQ(CellLine(c.r, c.c, 0), c.top);
            }
            EXPECT_EQ(CellLine(c.r, c.c, 1), c.middle);
            EXPECT_EQ(CellLine(c.r, c.c, 2), c.bottom);
        }
    });
    h.keys.Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
}

TEST_F(DisplayTest, VerticalLinksMergeIntoTheLastCharacter) {
    // Column 2: contacts in rows 1-3, linked 1-2 and 2-3.
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 7 | 128 | 256), Rec(8, 0), Rec(8, 1), Rec(8, 2)});
    h.keys.Then([&] {
        EXPECT_EQ(CellLine(1, 2, 0), "──┤ ├─╥");
        EXPECT_EQ(CellLine(1, 2, 1), "00001 ║");
        EXPECT_EQ(CellLine(1, 2, 2), "      ║");
        EXPECT_EQ(CellLine(2, 2, 0), "──┤ ├─╫");
        EXPECT_EQ(CellLine(3, 2, 0), "──┤ ├─╨");
        EXPECT_EQ(CellLine(3, 2, 1), "00003  ");
    });
    h.keys.Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
}

// A lowest node in row 1 (as a damaged file may hold) has no row above it
// inside the work area: the frame keeps its line and title.
TEST_F(DisplayTest, NameOfABlockInRow1LeavesTheFrameAlone) {
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 1), Rec(22, 1280)});
    h.keys.Then([&] { EXPECT_EQ(h.screen.Text(3, 23, 4), "════"_cp); });
    h.keys.Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
}

TEST_F(DisplayTest, CursorWrapsAndPutsBackWhatItCovered) {
    WriteProgram({Rec(4, 0), Rec(0, 1), Rec(8, 0)});
    h.keys.Type(K::Left).Then([&] {
        EXPECT_EQ(h.screen.At(4, 72).ch, 0xDB);
        EXPECT_EQ(h.screen.Text(4, 2, 7), "──┤ ├──"_cp);
    });
    h.keys.Type(K::Up).Then([&] { EXPECT_EQ(h.screen.At(22, 72).ch, 0xDB); });
    h.keys.Type(K::Right).Then([&] { EXPECT_EQ(h.screen.At(22, 2).ch, 0xDB); });
    h.keys.Type(K::Esc, K::Enter);
    Run(Ends::MainMenu());
}

} // namespace
} // namespace ladedit::test

namespace ladedit::test {
namespace {

// A coil drawn in column 11 runs its line through the lower end of a link.
TEST_F(DisplayTest, CoilLineKeepsTheEndOfALinkFromTheRowAbove) {
    WriteProgram({Rec(4, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 0), Rec(0, 128)});
    h.keys.Type(K::Down, K::Right, K::Right); // (2, 3)
    h.keys.Type("FR", K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter).Then([&] {
        EXPECT_EQ(CellLine(2, 5, 0), "------╨");
        EXPECT_EQ(CellLine(2, 11, 0), "──( )──");
    });
    h.keys.Type("5", K::Enter, K::Enter, K::Esc, K::Esc, K::Esc, K::Enter);
    Run(Ends::MainMenu());
}

} // namespace
} // namespace ladedit::test
