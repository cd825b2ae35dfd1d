// The screen buffer to terminal bytes: CP437 glyphs as UTF-8, 16-colour SGR
// with blink (or the monochrome adapter's rules), and only the cells that
// changed since the last frame.  A pure function of the buffer and what was
// sent before, so tests replay its output.
//
// Output uses a fixed xterm / ECMA-48 subset: CUP, SGR, ED 2, DECTCEM.
#pragma once

#include <array>
#include <string>

#include "platform/screen.h"

namespace plat::term {

inline constexpr std::string_view kTooSmallMessage = "Terminal too small: need 80x25";

// UTF-8 of a CP437 byte as the terminal shows it (0x00 and 0xFF as space).
std::string_view GlyphUtf8(uint8_t ch);
// Parameters of the SGR for an attribute, e.g. "0;97;44;5".
std::string SgrParameters(uint8_t attr, bool monochrome);
// The character a cell shows: a monochrome cell that is not displayed shows
// a space.
uint8_t ShownChar(Cell cell, bool monochrome);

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

private:
    void MoveTo(std::string &out, int row, int col);
    void SetSgr(std::string &out, const std::string &params);

    std::array<std::string, 256> sgrColour_, sgrMono_;
    std::array<Cell, Screen::kRows * Screen::kCols> sent_{};
    bool valid_ = false;
    bool monoSent_ = false;
    unsigned generation_ = 0;
    int termRows_ = 25, termCols_ = 80;
    bool tooSmallShown_ = false;
    // What the terminal holds now; row 0 = unknown position.
    int row_ = 0, col_ = 0;
    std::string sgr_;        // empty = unknown
    int cursorVisible_ = -1; // -1 unknown
};

} // namespace plat::term
