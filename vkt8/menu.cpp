/*
 * Turns a vkt8 menu into a common::Menu table and runs a key loop on it until an item's action
 * returns true. Columns are settled first, then the rows, then the bar built from them. The row
 * actions and the Escape handler share the local leave flag and bar pointer with the loop.
 */
#include "vkt8/menu.h"

#include "common/menu.h"
#include "vkt8/screens.h"

namespace vkt8 {

namespace {

// The column of each item: given, or found in the text after the one before.
std::vector<int> ItemColumns(const Menu &menu) {
    std::vector<int> columns;
    size_t from = 0;
    for (const MenuItem &item : menu.items) {
        if (item.column > 0) {
            columns.push_back(item.column);
            continue;
        }
        size_t at = menu.text.find(item.label, from);
        // A label missing from the text takes the place where the search began. In "Rdmsg  Wrmsg",
        // Rdmsg is found at 0 and gets column 1, then Wrmsg is sought from 5, found at 7 and gets
        // column 8.
        if (at == std::string::npos) at = from;
        columns.push_back(static_cast<int>(at) + 1);
        from = at + item.label.size();
    }
    return columns;
}

} // namespace

void RunMenu(Screens &screens, const Menu &menu) {
    bool leave = false;
    common::MenuBar *bar = nullptr;
    common::Menu table{.form = common::MenuForm::Line, .row = 1};
    std::vector<int> columns = ItemColumns(menu);
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem &item = menu.items[i];
        common::MenuItem row{.label = item.label, .column = columns[i]};
        // The index is captured by value because the loop variable is gone when the action runs.
        row.action = [&, i] {
            leave = menu.items[i].action();
            if (!leave) bar->Draw();
        };
        table.items.push_back(std::move(row));
    }
    table.escape = [&] {
        bar->Highlight(static_cast<int>(table.items.size()));
        table.items.back().action();
    };
    auto passOn = [&](plat::KeyCode key) {
        return [&menu, key] {
            if (menu.otherKey) menu.otherKey(key);
        };
    };
    if (!menu.arrowsMoveHighlight)
        table.keys = {{plat::keys::Left, passOn(plat::keys::Left)},
                      {plat::keys::Right, passOn(plat::keys::Right)}};

    common::MenuBar menuBar(screens.Frame(), table);
    // The bar is built from the finished table, so the actions reach it through this pointer,
    // which must be set before the first key.
    bar = &menuBar;
    menuBar.Draw();
    while (!leave) {
        plat::KeyCode key = screens.WaitKey();
        if (menu.firstKey && menu.firstKey(key)) continue;
        if (menu.space && key.ch == ' ') {
            menu.space(menuBar.Highlighted() - 1);
            continue;
        }
        // Shift-Tab and Alt-H are kept from the owner even when the bar returns None.
        if (menuBar.Handle(key) == common::MenuEnd::None && key.extended() &&
            key != plat::keys::ShiftTab && key != plat::keys::AltH && menu.otherKey)
            menu.otherKey(key);
    }
}

} // namespace vkt8
