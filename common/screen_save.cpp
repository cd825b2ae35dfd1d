#include "common/screen_save.h"

#include <algorithm>

namespace common {

namespace {
template <class F> void ForEachCell(const Rect &r, F f) {
    for (int row = std::max(r.top, 1); row <= std::min(r.bottom, 25); ++row)
        for (int col = std::max(r.left, 1); col <= std::min(r.right, 80); ++col)
            f(row, col);
}
} // namespace

void ScreenSave::Save(const plat::Screen &screen, const Rect &r) {
    ForEachCell(r,
                [&](int row, int col) { shadow_[(row - 1) * 80 + col - 1] = screen.At(row, col); });
}

void ScreenSave::Restore(plat::Screen &screen, const Rect &r) const {
    ForEachCell(
        r, [&](int row, int col) { screen.SetCell(row, col, shadow_[(row - 1) * 80 + col - 1]); });
}

} // namespace common
