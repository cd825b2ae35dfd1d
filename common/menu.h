// Menus as tables.  A menu bar or a pull-down is one Menu: a list of items,
// each with its label, hot letter, help topic and action.  MenuBar draws a
// bar from its table, reads its keys, opens the pull-downs of its items and
// runs the actions; RunPullDown does the same for a pull-down on its own.
//
//   common::Menu file{.items = {{"Read", 0, 310, [&] { Read(); }},
//                               {"Write", 0, 311, [&] { Write(); }}},
//                     .left = 2, .width = 18};
//   common::Menu top{.items = {{"File", 0, 300, {}, &file},
//                              {"Quit", 0, 301, [&] { Quit(); }}},
//                    .escape = [&] { Quit(); }};
//   common::MenuBar bar(frame, top);
//   bar.Show();
//   for (;;)
//       bar.Run();
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/frame.h"
#include "platform/keyboard.h"

namespace common {

struct Menu;

struct MenuItem {
    std::string label{}; // CP437, as drawn
    // The letter that chooses the item on a bar (or moves to it in a
    // pull-down and on a selection line); 0 takes the label's first
    // character.
    uint8_t hot = 0;
    int topic = 0;                  // help topic for Alt-H; 0 = none
    std::function<void()> action{}; // run when the item is chosen; may be empty
    const Menu *pullDown = nullptr; // a bar item's pull-down, opened when chosen
    // Line form: the column the label stands at, drawn as it is; 0 places it
    // in its cell.
    int column = 0;
    // Choosing it does what Esc does (a Prev or Previous item): the menu's
    // escape runs and the bar ends as Escaped.
    bool closes = false;
};

// A key of the menu's own, looked up before the items' keys.
struct MenuKey {
    plat::KeyCode key;
    std::function<void()> action;
};

enum class MenuForm {
    // The menu bar of row 1: items of 8 characters, the label from the second
    // one; a hot letter or Enter chooses, Tab and Shift-Tab or Ctrl-O move,
    // Alt-H answers through Frame::GetKey.
    Bar,
    // A selection line: items of `cell` characters from column 1 of `row`,
    // the highlighted one drawn whole; a letter or Left/Right, Tab and
    // Shift-Tab move, Enter chooses, Alt-H shows the highlighted item's topic.
    Line,
};

struct Menu {
    std::vector<MenuItem> items{};
    // A pull-down's box spans columns left .. left + width from row 3.
    int left = 2;
    int width = 20;
    // A bar.
    MenuForm form = MenuForm::Bar;
    int row = 1;  // Line form
    int cell = 8; // Line form: characters an item
    std::vector<MenuKey> keys{};
    std::function<void()> escape{}; // what Esc does; may be empty
    bool highlightChosen = false;   // a chosen item takes the highlight first
};

// How a key ended for a bar.
enum class MenuEnd {
    None,    // the bar is still open (the highlight moved, or the key is not the bar's)
    Item,    // an item was chosen and its action (or its pull-down) has run
    Key,     // a key of the menu's own ran
    Escaped, // Esc or a closing item, after the menu's escape action
};

class MenuBar {
public:
    // `highlighted` is the item highlighted at first (a bar that keeps its
    // highlight between uses).
    MenuBar(Frame &frame, const Menu &menu, int highlighted = 1);

    // Draws the bar with item 1 highlighted; the Bar form blanks row 2.
    void Show();
    // Changes to another table and shows it.
    void Show(const Menu &menu);
    // Draws the bar again keeping the highlight.
    void Draw();

    const Menu &Table() const { return *menu_; }
    int Items() const { return static_cast<int>(menu_->items.size()); }
    int Highlighted() const { return highlighted_; }
    int Chosen() const { return chosen_; } // the item chosen last (0: none yet)
    void Highlight(int item);              // 1..Items()
    void Next();
    void Previous();

    // One key.  A chosen item's action or pull-down runs before it returns.
    MenuEnd Handle(plat::KeyCode key);
    // Reads keys until the bar ends (Item, Key or Escaped).  The Line form
    // draws the bar first.
    MenuEnd Run();
    // Opens the pull-down of an item and runs the chosen line's action; Left
    // and Right go to the neighbouring items that have pull-downs (wrapping),
    // moving the highlight.
    void Open(int item);

private:
    MenuEnd Choose(int item);
    MenuEnd Escape();
    void DrawItem(int item, bool high);
    void UpdateHelp();

    Frame &frame_;
    const Menu *menu_;
    int highlighted_ = 1;
    int chosen_ = 0;
};

// Draws a pull-down, reads its keys (Up, Down, a letter moves; Enter chooses;
// Esc, Left and Right close), restores the screen under it and runs the
// chosen item's action.
PullDownResult RunPullDown(Frame &frame, const Menu &menu, int selected = 1);

} // namespace common
