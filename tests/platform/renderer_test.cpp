/*
 * Feeds the renderer's output to a terminal model and compares the result with the screen buffer,
 * first for random contents and then for screens like those the programs draw. The screen,
 * renderer and model live on across frames, because each Render sends only the difference from the
 * one before and the model must receive every byte of it. Other tests pin down exact byte strings,
 * the glyph table, the monochrome attributes and the behaviour on a terminal that is too small.
 */
#include "platform/term/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/cp437.h"
#include "terminal_model.h"

using namespace plat::literals;

namespace {

// The fixed seed makes a failure repeatable. Character and attribute take any byte value, so
// control codes and every attribute bit turn up as well.
TEST(Renderer, RandomScreensRoundTripThroughATerminal) {
    std::mt19937 rng(7);
    plat::Screen s;
    plat::term::Renderer r;
    plat::test::TerminalModel e;
    for (int frame = 0; frame < 40; ++frame) {
        // The first frame makes as many writes as the screen has cells, though some hit the same
        // cell twice. Later frames change 0 to 59 cells and so test the incremental path.
        const int writes = frame == 0 ? 2000 : static_cast<int>(rng() % 60);
        for (int w = 0; w < writes; ++w) {
            const int row = 1 + static_cast<int>(rng() % 25),
                      col = 1 + static_cast<int>(rng() % 80);
            s.SetCell(row, col, {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())});
        }
        s.Locate(1 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 80));
        s.ShowCursor(rng() % 4 != 0);
        e.Feed(r.Render(s));
        plat::test::ExpectSame(s, e);
        // ExpectSame uses ASSERT, which leaves only that function. Without this check the loop
        // would go on and report the same mismatch in each later frame.
        if (HasFatalFailure()) return;
    }
}

// Screens as the programs draw them: runs of text on blanks of a few colours,
// boxes, highlight bars; then small changes and cursor jumps.  In colour and
// monochrome, on terminals with and without background colour erase.
TEST(Renderer, ProgramLikeScreensRoundTripThroughATerminal) {
    for (const bool mono : {false, true})
        for (const bool bce : {true, false}) {
            SCOPED_TRACE(std::string(mono ? "mono" : "colour") + (bce ? " bce" : " no bce"));
            std::mt19937 rng(11);
            plat::Screen s;
            s.SetMonochrome(mono);
            plat::term::Renderer r;
            r.SetBackColourErase(bce);
            plat::test::TerminalModel e(25, 80, bce);
            // The mix includes attributes that matter in monochrome: 0x01 is underlined, 0x70
            // reversed and 0x00 hidden. 0x9E adds blink.
            const uint8_t attrs[] = {0x1F, 0x17, 0x70, 0x07, 0x4E, 0x01, 0x9E, 0x00};
            auto attr = [&] { return attrs[rng() % std::size(attrs)]; };
            for (int frame = 0; frame < 60; ++frame) {
                // Frames 0, 20 and 40 start from a cleared screen with 80 runs of text; those
                // between make 0 to 5 runs.
                if (frame % 20 == 0) {
                    s.SetColour(rng() % 16, rng() % 8);
                    s.Clear();
                }
                const int runs = frame % 20 == 0 ? 80 : static_cast<int>(rng() % 6);
                for (int w = 0; w < runs; ++w) {
                    const int row = 1 + static_cast<int>(rng() % 25),
                              col = 1 + static_cast<int>(rng() % 80);
                    // The length never passes the right edge: column 80 allows 1, column 1 up to
                    // 80.
                    const int len = 1 + static_cast<int>(rng() % (81 - col));
                    std::string text(static_cast<size_t>(len), ' ');
                    // Half the runs stay blank, which gives the renderer stretches it may erase
                    // instead of writing. The others are about two thirds letters and one third
                    // the box character 0xCD.
                    if (rng() % 2)
                        for (char &ch : text)
                            ch = static_cast<char>(rng() % 3 ? 'a' + rng() % 26 : 0xCD);
                    s.Write(row, col, text, attr());
                }
                s.Locate(1 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 80));
                s.ShowCursor(rng() % 4 != 0);
                if (frame == 45) r.Invalidate(); // a resize repaints everything
                e.Feed(r.Render(s));
                plat::test::ExpectSame(s, e);
                if (HasFatalFailure()) return;
                // A cursor step of one column costs three bytes at most.
                if (s.CursorVisible() && s.CursorCol() < 80) {
                    s.Locate(s.CursorRow(), s.CursorCol() + 1);
                    const std::string step = r.Render(s);
                    // ESC [ C is exactly three bytes, where a full position such as ESC [12;34H
                    // takes eight.
                    EXPECT_LE(step.size(), 3u);
                    // The step has to reach the model too, or its cursor would lag behind what the
                    // renderer believes it sent.
                    e.Feed(step);
                    plat::test::ExpectSame(s, e);
                }
            }
        }
}

// Each expectation depends on the renders before it, so the order of the steps matters.
TEST(Renderer, SendsOnlyWhatChanged) {
    plat::Screen s;
    plat::term::Renderer r;
    s.Write(1, 1, "╔═╗"_cp, 0x1F);
    const std::string first = r.Render(s);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos); // a first frame repaints all
    // Nothing changed since the last render, so not even a cursor position is sent.
    EXPECT_EQ(r.Render(s), "");
    s.Locate(12, 34);
    EXPECT_EQ(r.Render(s), "\x1b[12;34H");
    s.SetAttr(1, 2, 0x9E); // blink, yellow on blue
    // Only the changed cell is sent: move there, set the pen, write the glyph, return the cursor.
    // 0x9E is blink, background 1 and foreground 14, hence 93 and 5. No background code appears,
    // because the pen is already on blue from the first frame.
    EXPECT_EQ(r.Render(s), "\x1b[1;2H\x1b[93;5m═\x1b[12;34H");
    s.ShowCursor(false);
    EXPECT_EQ(r.Render(s), "\x1b[?25l");
    // After a child program or a re-init the terminal's cursor state is
    // unknown: the repaint names it again.
    r.Invalidate();
    const std::string again = r.Render(s);
    EXPECT_NE(again.find("\x1b[?25l"), std::string::npos);
}

// Codes below 0x20 and 0x7F have glyphs of their own, while 0x00 and 0xFF both come out as spaces.
TEST(Renderer, GlyphsOfTheSuite) {
    struct Glyph {
        uint8_t ch;
        const char *utf8;
    };
    const Glyph glyphs[] = {
        {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xB3, "│"}, {0xC4, "─"}, {0xDB, "█"}, {0xB0, "░"},
        {0xFB, "√"}, {0x11, "◄"}, {0xBE, "╛"}, {0x10, "►"}, {0x7F, "⌂"}, {0x00, " "}, {0xFF, " "},
    };
    for (const Glyph &g : glyphs)
        EXPECT_EQ(plat::term::GlyphUtf8(g.ch), g.utf8) << int(g.ch);
}

// Foreground 1 and 9 mean underline, 0x70 reverse, bit 3 bold and bit 7 blink. Other colours are
// dropped: 0x1E is just bold. 0x00 and 0x08 are hidden, which is done by showing a space and not
// by an SGR code.
TEST(Renderer, MonochromeFollowsTheAdapterRules) {
    struct Case {
        uint8_t attr;
        const char *sgr;
        bool hidden;
    };
    const Case cases[] = {
        {0x07, "0", false},     {0x0F, "0;1", false}, {0x01, "0;4", false},
        {0x09, "0;1;4", false}, {0x70, "0;7", false}, {0x00, "0", true},
        {0x08, "0", true},      {0x87, "0;5", false}, {0x1E, "0;1", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plat::term::SgrParameters(c.attr, true), c.sgr) << int(c.attr);
        EXPECT_EQ(plat::term::ShownChar({'X', c.attr}, true), c.hidden ? ' ' : 'X') << int(c.attr);
    }
    // The attribute's colour order differs from the terminal's: background 4 is red, which SGR
    // numbers 41. Foreground 15 is bright white, 97.
    EXPECT_EQ(plat::term::SgrParameters(0x4F, false), "0;97;41");
    EXPECT_EQ(plat::term::SgrParameters(0x07, false), "0;37;40");
    // Switching the mode repaints everything.
    plat::Screen s;
    plat::term::Renderer r;
    plat::test::TerminalModel e;
    // Gives each row another attribute, from 9 up to 225, which still fits in a byte.
    for (int row = 1; row <= 25; ++row)
        s.Write(row, 1, std::string(80, 'x'), static_cast<uint8_t>(row * 9));
    e.Feed(r.Render(s));
    // No cell changes here, so the renderer has to notice the mode itself; a comparison of cells
    // alone would send nothing.
    s.SetMonochrome(true);
    e.Feed(r.Render(s));
    plat::test::ExpectSame(s, e);
}

TEST(Renderer, SmallTerminalShowsOnlyTheMessageUntilEnlarged) {
    plat::Screen s;
    plat::term::Renderer r;
    // One row short of the 25 that the screen needs.
    r.SetSize(24, 80);
    const std::string small = r.Render(s);
    EXPECT_NE(small.find(plat::term::kTooSmallMessage), std::string::npos);
    s.Write(1, 1, "x");
    // The message already stands, so a change in the buffer sends nothing while the terminal is
    // too small.
    EXPECT_EQ(r.Render(s), "");
    r.SetSize(30, 100);
    // This model starts empty and has seen none of the earlier output, so the x shows only if
    // enlarging repaints what was written meanwhile.
    plat::test::TerminalModel e(30, 100);
    e.Feed(r.Render(s));
    EXPECT_EQ(e.At(1, 1).ch, 'x');
}

} // namespace
