// The menu bars of the ladder utilities: a bar text of items of a fixed
// width, each item's hot letter its first character, one help topic per
// item from the bar's base.  A letter moves the highlight without running
// the item; Enter runs it.
#pragma once

#include <string_view>

namespace common {
class Frame;
}

namespace ladtools {

struct UtilityBar {
    std::string_view text; // items of `width` characters
    int row = 1, column = 1, width = 9;
    int topicBase = 0;
    // Scan codes of extended keys the caller takes for itself ("KM" for Left
    // and Right, "HP" for Up and Down).
    std::string_view ownKeys = {};
    int current = 1; // the item chosen last

    int Items() const {
        return width > 0 ? static_cast<int>((text.size() + width - 1) / width) : 0;
    }
};

// Draws the bar and reads keys until an item is chosen (1..Items()), Esc (0)
// or one of the caller's keys (Items() + its position in ownKeys).
int UtilityMenuBar(common::Frame &frame, UtilityBar &bar);

} // namespace ladtools
