/*
 * Checks the screen buffer alone, without a terminal: colour values, direct writes, rectangle
 * copies, printing at the cursor and clearing. Write and Print are deliberately held apart. Write
 * places bytes as glyphs at a given position and clips them, while Print moves the cursor, wraps,
 * scrolls and obeys control bytes.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

using namespace plat::literals;

namespace {

// The foreground keeps five bits, the fifth becoming blink, and the background three. So 47 over
// 15 becomes 15 over 7, 0x7F, and -1 over 8 becomes 31 over 0, which is 0x8F.
TEST(Screen, ColourValuesAreMaskedNeverRejected) {
    struct Case {
        int fg, bg;
        uint8_t attr;
    };
    const Case cases[] = {
        {15, 1, 0x1F}, {30, 0, 0x8E}, {47, 15, 0x7F}, {63, 2, 0xAF}, {7, 15, 0x77}, {-1, 8, 0x8F},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat::MakeAttr(c.fg, c.bg), c.attr) << c.fg << "/" << c.bg;
}

TEST(Screen, WriteClipsAtColumn80AndKeepsControlBytesAsGlyphs) {
    plat::Screen s;
    // Four bytes from column 78: the first three fill columns 78 to 80, and the 0x0D is cut off
    // instead of wrapping or acting as a return.
    s.Write(3, 78, "AB\x01\x0D"_cp, 0x1E);
    EXPECT_EQ(s.Text(3, 78, 3), "AB\x01");
    EXPECT_EQ(s.At(3, 80).attr, 0x1E);
    EXPECT_EQ(s.Text(4, 1, 1), " ");
    s.Write(0, 1, "X");
    s.Write(26, 1, "X");
    // X and Y would fall in columns -1 and 0 and are dropped, so Z lands in column 1.
    s.Write(5, -1, "XYZ");
    EXPECT_EQ(s.Text(5, 1, 2), "Z ");
}

TEST(Screen, CopyOutAndInRestoreARectangle) {
    plat::Screen s;
    s.Write(10, 10, "╔══╗"_cp, 0x1F);
    const plat::ScreenRect r{10, 11, 10, 13};
    const auto saved = s.CopyOut(r);
    // Overwrites both character and attribute, so a cell that CopyIn failed to restore would show.
    s.Fill(r, 'x', 0x70);
    s.CopyIn(r, saved);
    EXPECT_EQ(s.Text(10, 10, 4), "╔══╗"_cp);
    EXPECT_EQ(s.At(10, 13).attr, 0x1F);
    EXPECT_EQ(s.At(11, 10).ch, ' ');
}

TEST(Screen, PrintWrapsScrollsAndObeysControls) {
    plat::Screen s;
    // On the last row a wrap must also scroll, which makes it visible whether the wrap happens
    // early.
    s.Locate(25, 79);
    s.Print("ab"); // b fills column 80: no scroll yet
    EXPECT_EQ(s.Text(25, 79, 2), "ab");
    s.Print("c"); // the next glyph wraps and scrolls
    EXPECT_EQ(s.Text(24, 79, 2), "ab");
    EXPECT_EQ(s.Text(25, 1, 1), "c");
    s.Locate(10, 1);
    s.Print(std::string(80, '=') + "\r\nnext"); // a full line ended by CR LF takes one line
    EXPECT_EQ(s.Text(11, 1, 4), "next");

    // The form feed clears and homes. The tab moves from column 2 to column 9, CR LF counts as one
    // line end, but LF CR counts as two, so w ends up on row 4.
    s.Print("\x0C"
            "x\ty\r\nz\n\rw");
    EXPECT_EQ(s.Text(1, 1, 10), "x       y ");
    EXPECT_EQ(s.Text(2, 1, 1), "z");
    EXPECT_EQ(s.Text(3, 1, 1), " "); // LF then CR: two newlines
    EXPECT_EQ(s.Text(4, 1, 1), "w");

    // 0x0B homes the cursor, 0x1F moves it down and 0x1C right, so q lands at row 2, column 2.
    s.Print("\x0B"
            "\x1F\x1C"
            "q");
    EXPECT_EQ(s.Text(2, 2, 1), "q");
}

TEST(Screen, ClearUsesCurrentAttributeAndHomesCursor) {
    plat::Screen s;
    s.Locate(5, 5);
    s.SetColour(14, 1);
    s.Clear();
    // Colour 14 on 1 gives 0x1E. The extra parentheses keep the macro from splitting the braces at
    // the comma.
    EXPECT_EQ(s.At(25, 80), (plat::Cell{' ', 0x1E}));
    EXPECT_EQ(s.CursorRow(), 1);
    EXPECT_EQ(s.RowUtf8(1), std::string(80, ' '));
}

} // namespace
