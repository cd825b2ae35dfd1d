// The on-line module's menus on the common menu table: row 1 holds the
// menu's text as it stands, each item is a word of it (or a name at a column
// of its own).
//
// A letter moves the highlight to the next item that begins with it (upper
// and lower case alike), cycling among items that share the letter, without
// running it; Enter runs the highlighted item; Tab moves one item right,
// wrapping; Escape runs the last item.  The arrow keys and the function keys
// go to the menu's owner (the ladder cursor), except that Left and Right move
// the highlight in a menu that asks for it.  The module has no help topics.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace vkt8 {

class Screens;

struct MenuItem {
    std::string label; // CP437, as the menu text holds it
    // Returns true when the menu is left.
    std::function<bool()> action;
    int column = 0; // 0: the label's place in the text after the previous item
};

struct Menu {
    Menu(std::string menuText, std::vector<MenuItem> menuItems)
        : text(std::move(menuText)), items(std::move(menuItems)) {}
    std::string text; // CP437, written from column 1
    std::vector<MenuItem> items;
    bool arrowsMoveHighlight = false;
    std::function<void(plat::KeyCode)> otherKey;
    // Space, with the item highlighted (0-based); a menu that gives it a use.
    std::function<void(int highlighted)> space;
    // Sees every key before the menu; true when it took the key.
    std::function<bool(plat::KeyCode)> firstKey;
};

// Draws the menu and runs its items until one leaves it.
void RunMenu(Screens &screens, const Menu &menu);

} // namespace vkt8
