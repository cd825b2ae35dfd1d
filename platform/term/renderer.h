// The screen buffer to terminal bytes: CP437 glyphs as UTF-8, 16-colour SGR
// with blink (or the monochrome adapter's rules), and only the cells that
// changed since the last frame.  A pure function of the buffer and what was
// sent before, so tests replay its output.
//
// Output uses a fixed xterm / ECMA-48 subset: CUP, CHA, CUU, CUD, CUF, CUB,
// CR, LF, BS, SGR, ED 2, EL 0, ECH and DECTCEM.  Each frame sends the least it
// can: cells the terminal already shows are skipped (after a clear, the blank
// cells of the clear's colour), a row's blank tail and long blank runs are
// erased rather than printed, a colour change names only the parameters that differ, and every
// jump takes the shortest of the cursor movements, printing the cells in
// between when they are already right.
#pragma once

#include <array>
#include <string>

#include "platform/screen.h"

namespace plat::term {

inline constexpr std::string_view kTooSmallMessage = "Terminal too small: need 80x25";

// UTF-8 of a CP437 byte as the terminal shows it (0x00 and 0xFF as space).
std::string_view GlyphUtf8(uint8_t ch);
// Parameters of the SGR for an attribute from the reset state, e.g. "0;97;44;5".
std::string SgrParameters(uint8_t attr, bool monochrome);
// The character a cell shows: a monochrome cell that is not displayed shows
// a space.
uint8_t ShownChar(Cell cell, bool monochrome);

// The rendition of the terminal's pen: what SGR has set.
struct Pen {
    int fg = 39, bg = 49; // SGR colour numbers; 39 and 49 the terminal's own
    bool bold = false, underline = false, blink = false, reverse = false;
    bool operator==(const Pen &) const = default;
};
// The pen that shows an attribute.
Pen PenOf(uint8_t attr, bool monochrome);

class Renderer {
public:
    Renderer();
    // The bytes that bring the terminal from the last frame to this one.
    // Empty when nothing changed.
    std::string Render(const Screen &screen);
    // The next Render repaints everything and names the cursor state again
    // (new program, resize, re-init, a child program that had the terminal).
    void Invalidate() {
        valid_ = false;
        cursorVisible_ = -1;
    }
    // Terminal size in rows and columns; smaller than 80x25 shows only the
    // message until it grows.
    void SetSize(int rows, int cols);
    // Whether erasing fills with the pen's background colour (xterm, VTE,
    // konsole, tmux) or with the terminal's own (screen without bce).  Without
    // it a clear or an erase only ever stands for blanks of the plain pen.
    void SetBackColourErase(bool on) {
        bce_ = on;
        valid_ = false;
    }

private:
    struct Frame; // one Render's view of the buffer
    void Repaint(std::string &out, Frame &f);
    void PaintRow(std::string &out, Frame &f, int row);
    void MoveTo(std::string &out, Frame &f, int row, int col);
    void UsePen(std::string &out, const Pen &pen);
    void Print(std::string &out, Frame &f, size_t index);
    // The look of a blank cell: equal looks show the same; -1 for a cell that
    // is not blank.
    int BlankLook(Cell cell, bool mono) const;
    int LookOfPen(const Pen &pen) const;
    bool Shows(const Frame &f, size_t index) const;

    std::array<Pen, 256> penColour_, penMono_;
    std::array<Cell, Screen::kRows * Screen::kCols> sent_{};
    std::array<bool, Screen::kRows * Screen::kCols> known_{};
    bool valid_ = false;
    bool monoSent_ = false;
    bool bce_ = true;
    unsigned generation_ = 0;
    int termRows_ = 25, termCols_ = 80;
    bool tooSmallShown_ = false;
    // What the terminal holds now: row 0 = unknown position, column 0 = an
    // unknown column on a known row.
    int row_ = 0, col_ = 0;
    Pen pen_;
    bool penKnown_ = false;
    int cursorVisible_ = -1; // -1 unknown
};

} // namespace plat::term
