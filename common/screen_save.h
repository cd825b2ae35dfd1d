// One shadow of the whole 80x25 screen per program.  A pop-up saves the
// rectangle it covers before it draws and restores the same rectangle when it
// closes; pop-ups open at the same time use disjoint rectangles.
#pragma once

#include <array>

#include "platform/screen.h"

namespace common {

struct Rect {
    int top, bottom, left, right; // rows 1-25, columns 1-80, all inclusive
};

class ScreenSave {
public:
    void Save(const plat::Screen &screen, const Rect &r);
    void Restore(plat::Screen &screen, const Rect &r) const;

private:
    std::array<plat::Cell, 25 * 80> shadow_{};
};

} // namespace common
