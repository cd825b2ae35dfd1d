/*
 * Drives plat::LineInput and plat::LineConsole with scripted keys and checks both sides of each
 * input: the text returned, and what the screen and cursor show afterwards. Keys must be queued
 * before the call that reads them.
 */
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/line_mode.h"
#include "platform/screen.h"
#include "platform/test/harness.h"

namespace {

namespace K = plat::keys;

TEST(LineInput, EditsAtTheCursorAndNeverPassesColumn80) {
    struct Case {
        int col, maxLen;
        std::vector<plat::KeyCode> keys;
        std::string text;
        std::string shown; // the row from col on, after input
    };
    auto typed = [](std::string_view s) {
        std::vector<plat::KeyCode> k;
        // Unsigned, so that codes above 127 would not turn negative.
        for (unsigned char c : s)
            k.push_back(K::Char(c));
        return k;
    };
    auto join = [](std::vector<plat::KeyCode> a, const std::vector<plat::KeyCode> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The limit is the smaller of maxLen and the cells left in the row: from column 77 only 77 to
    // 80 remain, so "abcdef" gives "abcd" although ten are allowed. Esc clears what was typed;
    // Backspace on an empty line and the F1, Up and Tab keys change nothing.
    const Case cases[] = {
        {10, 8, join(typed("abc"), {K::Enter}), "abc", "abc  "},
        {10, 3, join(typed("abcdef"), {K::Enter}), "abc", "abc  "},
        {10, 8, join(typed("abc"), {K::Backspace, K::Backspace, K::Char('x'), K::Enter}), "ax",
         "ax   "},
        {10, 8, join(typed("abc"), {K::Esc, K::Char('z'), K::Enter}), "z", "z    "},
        {10, 8, {K::Backspace, K::F1, K::Up, K::Tab, K::Char('q'), K::Enter}, "q", "q    "},
        {77, 10, join(typed("abcdef"), {K::Enter}), "abcd", "abcd"},
    };
    for (const Case &c : cases) {
        plat::test::Harness h;
        for (auto k : c.keys)
            h.keys.Type(k);
        h.screen.Locate(5, c.col);
        EXPECT_EQ(plat::LineInput(h.screen, h.keys, c.maxLen, false), c.text);
        EXPECT_EQ(h.screen.Text(5, c.col, static_cast<int>(c.shown.size())), c.shown);
        // The row below stays blank: nothing spilled over.
        EXPECT_EQ(h.screen.Text(6, 1, 1), " ");
    }
}

TEST(LineInput, LineModeMovesTheTeletypeOn) {
    plat::test::Harness h;
    // Row 25 is the last, so the line end after Enter scrolls the prompt up to row 24.
    h.screen.Locate(25, 1);
    h.screen.Print("CHOICE? ");
    h.keys.Type("12", K::Enter);
    EXPECT_EQ(plat::LineInput(h.screen, h.keys, 20, true), "12");
    EXPECT_EQ(h.screen.Text(24, 1, 10), "CHOICE? 12"); // scrolled up
    EXPECT_EQ(h.screen.CursorRow(), 25);
    EXPECT_EQ(h.screen.CursorCol(), 1);
}

TEST(LineConsole, PromptsWithAQuestionMarkAndPlacesText) {
    plat::test::Harness h;
    plat::LineConsole con(h.platform);
    // The first Enter ends AskTrimmed, the second answers Ask with an empty line.
    h.keys.Type("  pump ", K::Enter, K::Enter);
    con.PrintAt(6, 7, "File:");
    con.EndLine();
    EXPECT_EQ(h.screen.Text(6, 7, 5), "File:");
    EXPECT_EQ(h.screen.CursorRow(), 7);
    con.EndLine(); // already at the start of a line
    EXPECT_EQ(h.screen.CursorRow(), 7);
    EXPECT_EQ(con.AskTrimmed("enter file"), "pump");
    // Only the returned text is trimmed; the row keeps the blanks as typed.
    EXPECT_EQ(h.screen.Text(7, 1, 20), "enter file?   pump  ");
    EXPECT_EQ(con.Ask("enter cr to cont"), "");
    EXPECT_EQ(h.screen.Text(8, 1, 19), "enter cr to cont?  ");
    EXPECT_EQ(h.screen.CursorRow(), 9);
    // Printing starts on row 9: 80 characters fill it and the other five go to row 10.
    con.Print(std::string(85, 'x')); // wraps at column 80
    EXPECT_EQ(h.screen.Text(10, 1, 6), "xxxxx ");
    con.Clear();
    EXPECT_EQ(h.screen.Text(6, 7, 5), "     ");
    EXPECT_EQ(h.screen.CursorRow(), 1);
    EXPECT_EQ(h.keys.Pending(), 0u);
}

TEST(LineConsole, DescribesAFailureInOneLine) {
    EXPECT_EQ(plat::DescribeIoError(plat::IoError(2, "open", "PUMP.CFG")),
              "open PUMP.CFG: No such file or directory");
    // A code without a system message is shown as its number.
    EXPECT_EQ(plat::DescribeIoError(plat::IoError(1003, "read", "X")), "read X: error 1003");
}

} // namespace
