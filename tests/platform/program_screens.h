// The screen changes a user meets in the programs, taken headless from the
// programs themselves on the demo project: first screens, a cursor step, a
// pull-down opened and closed, paging, a help box and a repaint after a
// resize.  The renderer's tests replay them through the terminal model and
// the terminal benchmark counts their bytes against ncurses.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace plat::test {

struct ScreenSnap {
    std::array<Cell, Screen::kRows * Screen::kCols> cells{};
    int row = 1, col = 1;
    bool visible = true;
};

// Puts a snapshot on a screen.
void ShowSnap(Screen &screen, const ScreenSnap &snap);

struct ScreenCase {
    std::string name;
    std::vector<ScreenSnap> frames; // the frames before the change, then the change
    bool fromClear = false;         // the first frame counts, drawn after a clear
    bool repaint = false;           // the last frame is drawn whole (a resize)
};

// Lays the demo project out in a fresh directory from the build's data and
// demo tools, and takes the cases; the directory is removed again.
std::vector<ScreenCase> UserScreenCases(const std::string &buildDir);

} // namespace plat::test
