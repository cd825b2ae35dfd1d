/*
 * Draws a one-row menu bar and runs its key loop until an item, Esc or a key of the caller's ends
 * it. The highlighted item lives in the caller's bar, so a later call with the same bar starts
 * where the last one stopped. Each item's text and screen column are worked out from its number
 * and the fixed width.
 */
#include "ladtools/utility_bar.h"

#include <string>

#include "common/frame.h"
#include "platform/screen.h"

namespace ladtools {

namespace {

// Items count from 1: with width 9, item 3 starts at offset 18. The last item may be shorter than
// the width.
std::string_view ItemText(const UtilityBar &bar, int item) {
    const std::size_t from = static_cast<std::size_t>((item - 1) * bar.width);
    if (from >= bar.text.size()) return {};
    return bar.text.substr(from, static_cast<std::size_t>(bar.width));
}

void DrawItem(common::Frame &frame, const UtilityBar &bar, int item, int fgSlot) {
    frame.UseColours(fgSlot, common::slot::BarBg);
    frame.Screen().Write(bar.row, bar.column + (item - 1) * bar.width, ItemText(bar, item));
}

} // namespace

int UtilityMenuBar(common::Frame &frame, UtilityBar &bar) {
    const int n = bar.Items();
    if (n == 0) return 0;
    if (bar.current < 1 || bar.current > n) bar.current = 1;
    frame.UseColours(common::slot::BarFg, common::slot::BarBg);
    // Clears from the bar's column through column 80, so nothing older shows beyond a short text.
    frame.Screen().Write(bar.row, bar.column, std::string(81 - bar.column, ' '));
    frame.Screen().Write(bar.row, bar.column, bar.text);
    // The old item must be redrawn before current changes, or two items would stay highlighted.
    auto move = [&](int item) {
        DrawItem(frame, bar, bar.current, common::slot::BarFg);
        bar.current = item;
        DrawItem(frame, bar, bar.current, common::slot::BarHighFg);
    };
    move(bar.current);
    for (;;) {
        const plat::KeyCode key = common::FoldUpper(frame.WaitKey());
        if (key.extended()) {
            if (key.scan == common::scan::AltH) {
                frame.UseColours(common::slot::DialogFg, common::slot::DialogBg);
                frame.ShowHelp(bar.topicBase + bar.current - 1);
                DrawItem(frame, bar, bar.current, common::slot::BarHighFg);
                continue;
            }
            // The caller's keys are tested before the arrows, so "KM" takes Left and Right away
            // from the highlight. With 5 items, the second of these keys returns 7.
            const auto own = bar.ownKeys.find(static_cast<char>(key.scan));
            if (own != std::string_view::npos) return n + static_cast<int>(own) + 1;
            if (key.scan == common::scan::Right) move(bar.current % n + 1);
            if (key.scan == common::scan::Left || key.scan == common::scan::ShiftTab)
                move(bar.current == 1 ? n : bar.current - 1);
            continue;
        }
        switch (key.ch) {
        case common::kEnter:
            return bar.current;
        case common::kEsc:
            return 0;
        case common::kTab:
            move(bar.current % n + 1);
            continue;
        default:
            break;
        }
        if (key.ch <= ' ') continue;
        // The search starts after the current item and wraps round to it last, so repeating a
        // letter steps through the items that share it. With 5 items and item 4 current the order
        // is 5, 1, 2, 3, 4.
        for (int step = 1; step <= n; ++step) {
            const int item = (bar.current - 1 + step) % n + 1;
            const std::string_view text = ItemText(bar, item);
            if (!text.empty() && static_cast<uint8_t>(text[0]) == key.ch) {
                move(item);
                break;
            }
        }
    }
}

} // namespace ladtools
