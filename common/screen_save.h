// Saved screen rectangles for pop-ups.  A pop-up saves the rectangle it
// covers before it draws and restores the same rectangle when it closes.
// Each save keeps its own copy, so a box that opens over another open box
// (a question over a dialog) gives back the dialog, and the dialog then gives
// back what was under it.  A restore takes the latest save of the same
// rectangle and drops any later saves that were never restored; a rectangle
// that was never saved as such comes from the shadow of the whole screen
// that every save also updates.
#pragma once

#include <array>
#include <vector>

#include "platform/screen.h"

namespace common {

struct Rect {
    int top, bottom, left, right; // rows 1-25, columns 1-80, all inclusive
    bool operator==(const Rect &) const = default;
};

class ScreenSave {
public:
    void Save(const plat::Screen &screen, const Rect &r);
    void Restore(plat::Screen &screen, const Rect &r);

private:
    struct Saved {
        Rect rect;
        std::vector<plat::Cell> cells;
    };
    // More open pop-ups than this are never on screen at once; the oldest
    // saves go first if a caller forgets its restores.
    static constexpr std::size_t kMaxSaves = 32;
    std::vector<Saved> saves_;
    std::array<plat::Cell, 25 * 80> shadow_{};
};

} // namespace common
