/*
 * Copies screen cells into a stack of saves and puts them back in the same clipped, row-by-row
 * order, so a running index is enough to match each cell to its place.
 */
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
    // Makes room before adding, so the stack never exceeds kMaxSaves.
    if (saves_.size() >= kMaxSaves) saves_.erase(saves_.begin());
    Saved &saved = saves_.emplace_back(Saved{r, {}});
    ForEachCell(r, [&](int row, int col) {
        const plat::Cell c = screen.At(row, col);
        shadow_[(row - 1) * 80 + col - 1] = c;
        saved.cells.push_back(c);
    });
}

void ScreenSave::Restore(plat::Screen &screen, const Rect &r) {
    const auto latest =
        std::find_if(saves_.rbegin(), saves_.rend(), [&](const Saved &s) { return s.rect == r; });
    if (latest == saves_.rend()) {
        ForEachCell(r, [&](int row, int col) {
            screen.SetCell(row, col, shadow_[(row - 1) * 80 + col - 1]);
        });
        return;
    }
    std::size_t i = 0;
    ForEachCell(r, [&](int row, int col) { screen.SetCell(row, col, latest->cells[i++]); });
    // base() points one past the found save, so prev() names the save itself; it and everything
    // newer go.
    saves_.erase(std::prev(latest.base()), saves_.end());
}

} // namespace common
