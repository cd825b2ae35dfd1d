// A small terminal for tests: applies the renderer's bytes to a cell grid,
// so that a test can hold what a terminal would show against the screen
// buffer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/term/renderer.h"

namespace plat::test {

// A terminal of the subset the renderer sends (CUP, CHA, CUU, CUD, CUF, CUB,
// CR, LF, BS, SGR, ED 2, EL 0, ECH, DECTCEM and UTF-8 glyphs) with autowrap off;
// erasing fills with the pen's background when `bce`.  Cells hold the CP437
// byte of the glyph and the pen it was drawn with.
class TerminalModel {
public:
    // Starts with blank cells in the default pen and the cursor at the top left.
    explicit TerminalModel(int rows = 25, int cols = 80, bool bce = true)
        : rows_(rows), cols_(cols), bce_(bce), cells_(rows * cols) {}

    struct Shown {
        uint8_t ch = ' ';
        plat::term::Pen pen;
    };

    // Applies the bytes in order; cursor, pen and cells carry over to the next call. An escape
    // sequence must be complete within one call, since its end is looked for only in s. It returns
    // void because the ASSERT macros need that.
    void Feed(std::string_view s) {
        bytes += static_cast<int>(s.size());
        for (size_t i = 0; i < s.size();) {
            if (s[i] == '\x1b') {
                ASSERT_LT(i + 1, s.size());
                ASSERT_EQ(s[i + 1], '[') << "only CSI is sent";
                size_t j = i + 2;
                // Parameters run up to the first byte from 0x40 to 0x7E, the final byte. ESC
                // [12;34H gives the parameters "12;34" and the final H.
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E))
                    ++j;
                ASSERT_LT(j, s.size());
                Csi(std::string(s.substr(i + 2, j - i - 2)), s[j]);
                i = j + 1;
                continue;
            }
            if (s[i] == '\r' || s[i] == '\n' || s[i] == '\b') {
                if (s[i] == '\r') col_ = 1;
                if (s[i] == '\b') col_ = std::max(1, col_ - 1);
                // A line feed moves down and keeps the column. Scrolling is not modelled, so one
                // on the last row fails the test.
                if (s[i] == '\n') {
                    ASSERT_LT(row_, rows_) << "a line feed on the last row scrolls";
                    ++row_;
                }
                ++i;
                continue;
            }
            ASSERT_GE(static_cast<unsigned char>(s[i]), 0x20) << "no other control bytes";
            // Moves i past the whole character; nothing else advances the loop on this path.
            const char32_t u = plat::detail::DecodeUtf8(s, i);
            const int cp = plat::UnicodeToCp437(u);
            // A negative value means the character has no CP437 byte, so the renderer could not
            // have meant it.
            ASSERT_GE(cp, 0);
            cells_[(row_ - 1) * cols_ + (col_ - 1)] = {static_cast<uint8_t>(cp), pen_};
            if (col_ < cols_) ++col_; // autowrap off: stays on the last column
        }
    }
    // Row and column count from 1 and are not checked.
    const Shown &At(int r, int c) const { return cells_[(r - 1) * cols_ + (c - 1)]; }
    // The cursor counts from 1, as in the escape sequences.
    int row_ = 1, col_ = 1;
    bool cursorVisible = true;
    // Total bytes fed so far, never reset here.
    int bytes = 0;

private:
    // Blanks the cells from `from` up to but not including `to`. They take at most the pen's
    // background: underline, reverse and foreground are not carried into erased cells.
    void Erase(int from, int to) {
        plat::term::Pen blank;
        if (bce_) blank.bg = pen_.bg;
        for (int k = from; k < to; ++k)
            cells_[k] = {' ', blank};
    }
    void Csi(const std::string &params, char final) {
        std::vector<int> p;
        if (!params.empty() && params[0] == '?') {
            ASSERT_TRUE(params == "?25" && (final == 'h' || final == 'l')) << params << final;
            cursorVisible = final == 'h';
            return;
        }
        // Splits the parameters at the semicolons and stores -1 for one left out: ";5" becomes -1
        // and 5.
        int v = 0;
        bool any = false;
        for (char c : params) {
            ASSERT_TRUE(c == ';' || (c >= '0' && c <= '9')) << params;
            if (c == ';') {
                p.push_back(any ? v : -1);
                v = 0;
                any = false;
            } else {
                v = v * 10 + (c - '0');
                any = true;
            }
        }
        // The last parameter is stored even when empty, so p[0] exists for a bare sequence too.
        p.push_back(any ? v : -1);
        // For moves and counts, a missing or zero parameter means 1.
        const int n = p[0] < 1 ? 1 : p[0];
        switch (final) {
        case 'H':
            // Taken as sent, unlike the relative moves, which stop at the edges. A position
            // outside the grid is caught by the check at the end.
            row_ = n;
            col_ = p.size() > 1 && p[1] > 0 ? p[1] : 1;
            break;
        case 'G':
            col_ = n;
            break;
        case 'A':
            row_ = std::max(1, row_ - n);
            break;
        case 'B':
            row_ = std::min(rows_, row_ + n);
            break;
        case 'C':
            col_ = std::min(cols_, col_ + n);
            break;
        case 'D':
            col_ = std::max(1, col_ - n);
            break;
        case 'J':
            ASSERT_EQ(p[0], 2);
            Erase(0, rows_ * cols_);
            break;
        case 'K':
            // Passes for 0 or a missing parameter, the forms that erase from the cursor to the end
            // of the row.
            ASSERT_LE(p[0], 0);
            Erase((row_ - 1) * cols_ + col_ - 1, row_ * cols_);
            break;
        case 'X': // the cursor stays
            // The count stops at the row's end: at column 79 of 80, a count of 5 clears columns 79
            // and 80 only.
            Erase((row_ - 1) * cols_ + col_ - 1,
                  (row_ - 1) * cols_ + std::min(cols_, col_ + n - 1));
            break;
        case 'm':
            // Parameters act from left to right, so in "0;97;41" the reset comes before the
            // colours. A missing one counts as 0, which makes a bare m a reset.
            for (int v : p)
                Sgr(v < 0 ? 0 : v);
            break;
        default:
            FAIL() << "unexpected CSI final " << final;
        }
        ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_);
    }
    // Changes one property of the pen. Colours are kept as their SGR numbers, 30 to 37 or 90 to 97
    // for the foreground and 40 to 47 for the background. Any other code fails, so a renderer that
    // starts to send a new one needs it added here.
    void Sgr(int v) {
        if (v == 0)
            pen_ = {};
        else if (v == 1 || v == 22)
            pen_.bold = v == 1;
        else if (v == 4 || v == 24)
            pen_.underline = v == 4;
        else if (v == 5 || v == 25)
            pen_.blink = v == 5;
        else if (v == 7 || v == 27)
            pen_.reverse = v == 7;
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
            pen_.fg = v;
        else if (v >= 40 && v <= 47)
            pen_.bg = v;
        else
            FAIL() << "unexpected SGR " << v;
    }

    int rows_, cols_;
    bool bce_;
    // Row by row: row r, column c is at (r - 1) * cols_ + c - 1.
    std::vector<Shown> cells_;
    // Stays in force between calls, as on a real terminal, which lets the renderer leave out codes
    // that are already set.
    plat::term::Pen pen_;
};

// Blanks show only their background (the foreground when reversed) and an
// underline; every other cell shows its glyph in its whole pen.
inline bool LooksSame(const TerminalModel::Shown &a, const TerminalModel::Shown &b) {
    if (a.ch != b.ch) return false;
    if (a.ch != ' ') return a.pen == b.pen;
    auto look = [](const plat::term::Pen &p) {
        // A reversed blank shows its foreground. Adding 1000 keeps that number apart from the
        // backgrounds: 37 reversed is 1037, which no plain background equals.
        return std::pair(p.reverse ? 1000 + p.fg : p.bg, p.underline);
    };
    return look(a.pen) == look(b.pen);
}

// Compares the 25 by 80 area, so the model must be at least that large. It stops at the first cell
// that differs, and callers must check HasFatalFailure to stop as well.
inline void ExpectSame(const plat::Screen &s, const TerminalModel &e) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const plat::Cell cell = s.At(r, c);
            // The expected cell comes from the renderer's own mapping functions, so this checks
            // what was transmitted and not the mapping itself.
            TerminalModel::Shown want{plat::term::ShownChar(cell, s.Monochrome()),
                                      plat::term::PenOf(cell.attr, s.Monochrome())};
            if (want.ch == 0 || want.ch == 0xFF) want.ch = ' '; // shown as spaces
            ASSERT_TRUE(LooksSame(e.At(r, c), want))
                << "row " << r << " col " << c << ": shows " << int(e.At(r, c).ch) << " fg "
                << e.At(r, c).pen.fg << " bg " << e.At(r, c).pen.bg << ", wants " << int(want.ch)
                << " fg " << want.pen.fg << " bg " << want.pen.bg;
        }
    // A hidden cursor may stand anywhere, so its position counts only while it is visible.
    if (s.CursorVisible()) {
        EXPECT_EQ(e.row_, s.CursorRow());
        EXPECT_EQ(e.col_, s.CursorCol());
    }
    EXPECT_EQ(e.cursorVisible, s.CursorVisible());
}

} // namespace plat::test
