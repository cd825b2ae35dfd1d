/*
 * Draws menus from their tables and turns keys into actions. Run passes each key to Handle, which
 * moves the highlight or goes through Choose to an item's action or, by way of Open, to
 * RunPullDown. The pull-down in turn reads its own keys until it closes. Both levels record the
 * current help topic in the Frame, where an open pull-down's topic hides the bar's.
 */
#include "common/menu.h"

#include <algorithm>

#include "common/colour_table.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace common {

using namespace plat::literals;
using plat::Fit;
using plat::Repeat;

namespace {

uint8_t HotLetter(const MenuItem &item) {
    if (item.hot != 0) return item.hot;
    return item.label.empty() ? 0 : static_cast<uint8_t>(item.label[0]);
}

} // namespace

// ---------------------------------------------------------------- pull-down

PullDownResult RunPullDown(Frame &frame, const Menu &menu, int selected) {
    plat::Screen &s = frame.Screen();
    const int n = static_cast<int>(menu.items.size());
    const int w = menu.width, left = menu.left;
    // Leaves before anything is saved or drawn: the clamp below needs n of at least 1, and the
    // letter search divides by n.
    if (n == 0) return {PullDownEnd::Escaped, 0};
    int sel = std::clamp(selected, 1, n);
    // The four columns taken off are a border and a space on each side, so a width of 18 leaves 14
    // for the label.
    auto label = [&](int line) { return Fit(menu.items[line - 1].label, w - 4); };
    frame.SaveScreen(3, 4 + n, left, left + w);
    frame.UseColours(slot::PullFg, slot::PullBg);
    s.Write(3, left, std::string("╒"_cp) + Repeat("═"_cp, w - 2) + std::string("╕"_cp));
    for (int i = 1; i <= n; ++i)
        s.Write(3 + i, left, std::string("│ "_cp) + label(i) + std::string(" │"_cp));
    s.Write(4 + n, left, std::string("└"_cp) + Repeat("─"_cp, w - 2) + std::string("┘"_cp));

    auto drawLine = [&](int line, bool selectedColours) {
        if (selectedColours)
            frame.UseColours(slot::PullSelFg, slot::PullSelBg);
        else
            frame.UseColours(slot::PullFg, slot::PullBg);
        s.Write(3 + line, left + 2, label(line));
    };
    // The old line is redrawn in plain colours while `sel` still names it. A topic of 0 counts as
    // set too, so the bar's topic does not show through.
    auto select = [&](int line) {
        drawLine(sel, false);
        sel = line;
        drawLine(sel, true);
        frame.pullTopic_ = menu.items[sel - 1].topic;
    };
    select(sel);

    // The screen and the help topic are put back before the action runs; restoring afterwards
    // would wipe out what the action drew in that area.
    auto close = [&](PullDownEnd end) {
        frame.RestoreScreen(3, 4 + n, left, left + w);
        frame.pullTopic_ = -1;
        if (end == PullDownEnd::Chosen && menu.items[sel - 1].action) menu.items[sel - 1].action();
        return PullDownResult{end, sel};
    };
    for (;;) {
        const plat::KeyCode k = FoldUpper(frame.GetKey());
        if (k.ch == 0) {
            if (k.scan == scan::Up) select(sel == 1 ? n : sel - 1);
            if (k.scan == scan::Down) select(sel == n ? 1 : sel + 1);
            if (k.scan == scan::Left) return close(PullDownEnd::Left);
            if (k.scan == scan::Right) return close(PullDownEnd::Right);
            continue;
        }
        if (k.ch == kEsc) return close(PullDownEnd::Escaped);
        if (k.ch == kEnter) return close(PullDownEnd::Chosen);
        if (k.ch > 32) {
            for (int step = 1; step <= n; ++step) {
                // The search starts below the selected line and reaches that line last: with n = 4
                // and sel = 3 it tries 4, 1, 2, 3. Pressing a letter again thus steps through the
                // items that share it.
                const int line = (sel - 1 + step) % n + 1;
                if (FoldUpper({HotLetter(menu.items[line - 1]), 0}).ch == k.ch) {
                    select(line);
                    break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- bar

MenuBar::MenuBar(Frame &frame, const Menu &menu, int highlighted)
    : frame_(frame), menu_(&menu), highlighted_(highlighted) {}

// An item number out of range draws nothing, which lets Draw call this for an empty table.
void MenuBar::DrawItem(int item, bool high) {
    if (item < 1 || item > Items()) return;
    const MenuItem &it = menu_->items[item - 1];
    plat::Screen &s = frame_.Screen();
    frame_.UseColours(high ? slot::BarHighFg : slot::BarFg, slot::BarBg);
    if (menu_->form == MenuForm::Line) {
        if (it.column > 0)
            s.Write(menu_->row, it.column, it.label);
        else
            s.Write(menu_->row, 1 + (item - 1) * menu_->cell, Fit(it.label, menu_->cell));
        return;
    }
    std::string word = " " + Fit(it.label, 7);
    // Without its trailing spaces the highlight ends with the word instead of filling the cell.
    if (high) word.erase(word.find_last_not_of(' ') + 1);
    // Cells are 8 columns wide, so item 3 starts at column 17 and item 10 is the last that fits in
    // 80.
    s.Write(1, 8 * item - 7, word);
}

// Indexes the table with the highlight unchecked, so callers bring it into range first. The Line
// form leaves the Frame's topic alone because Handle answers its Alt-H.
void MenuBar::UpdateHelp() {
    if (menu_->form == MenuForm::Bar)
        frame_.barTopic_ = Items() > 0 ? menu_->items[highlighted_ - 1].topic : 0;
}

void MenuBar::Draw() {
    plat::Screen &s = frame_.Screen();
    frame_.UseColours(slot::BarFg, slot::BarBg);
    const int row = menu_->form == MenuForm::Line ? menu_->row : 1;
    s.Write(row, 1, std::string(80, ' '));
    for (int item = 1; item <= Items(); ++item)
        DrawItem(item, false);
    if (menu_->form == MenuForm::Bar) {
        frame_.UseColours(slot::MessageFg, slot::MessageBg);
        s.Write(2, 1, std::string(80, ' '));
    }
    // A new table may be shorter than the old one. The inner max keeps the bounds in order when it
    // is empty.
    highlighted_ = std::clamp(highlighted_, 1, std::max(Items(), 1));
    DrawItem(highlighted_, true);
    UpdateHelp();
}

void MenuBar::Show() {
    highlighted_ = 1;
    Draw();
}

// Only the address is kept, so the table must live as long as the bar uses it.
void MenuBar::Show(const Menu &menu) {
    menu_ = &menu;
    Show();
}

// Ignoring numbers out of range also covers Next and Previous on an empty bar, which ask for items
// 2 and 0.
void MenuBar::Highlight(int item) {
    if (item < 1 || item > Items()) return;
    DrawItem(highlighted_, false);
    highlighted_ = item;
    DrawItem(highlighted_, true);
    UpdateHelp();
}

void MenuBar::Next() {
    Highlight(highlighted_ == Items() ? 1 : highlighted_ + 1);
}

void MenuBar::Previous() {
    Highlight(highlighted_ == 1 ? Items() : highlighted_ - 1);
}

// `item` must be within 1..Items(), as the table is indexed without a check.
MenuEnd MenuBar::Choose(int item) {
    chosen_ = item;
    if (menu_->highlightChosen) Highlight(item);
    // This comes before the pull-down and the action, so neither runs for a closing item.
    if (menu_->items[item - 1].closes) return Escape();
    // The action may change the bar's table: nothing of the old one is
    // touched after it.
    const MenuItem &it = menu_->items[item - 1];
    if (it.pullDown)
        Open(item);
    else if (it.action)
        it.action();
    // Also the result when the pull-down was left with Esc or the item had nothing to run, so Run
    // returns to its caller then too.
    return MenuEnd::Item;
}

MenuEnd MenuBar::Escape() {
    if (menu_->escape) menu_->escape();
    return MenuEnd::Escaped;
}

MenuEnd MenuBar::Handle(plat::KeyCode key) {
    key = FoldUpper(key);
    // Looked up first, so a menu can give Esc, Enter or a hot letter a meaning of its own.
    // Returning right after the action keeps the loop off a table the action may have replaced.
    for (const MenuKey &own : menu_->keys) {
        if (FoldUpper(own.key) == key) {
            if (own.action) own.action();
            return MenuEnd::Key;
        }
    }
    const int n = Items();
    if (IsKey(key, kEsc)) return Escape();
    if (IsKey(key, kEnter)) return n > 0 ? Choose(highlighted_) : MenuEnd::None;

    if (menu_->form == MenuForm::Line) {
        if (IsKey(key, kTab) || IsExtended(key, scan::Right)) {
            Next();
        } else if (IsExtended(key, scan::Left) || IsExtended(key, scan::ShiftTab)) {
            Previous();
        } else if (IsExtended(key, scan::AltH)) {
            if (n > 0) {
                frame_.UseColours(slot::DialogFg, slot::DialogBg);
                frame_.ShowHelp(menu_->items[highlighted_ - 1].topic);
            }
        } else if (key.ch == 0) {
            return MenuEnd::None;
        } else {
            // A letter only moves the highlight here. The search wraps from the item after the
            // highlight, and the Draw below shows the result.
            for (int step = 1; step <= n; ++step) {
                const int item = (highlighted_ - 1 + step) % n + 1;
                if (HotLetter(menu_->items[item - 1]) == key.ch) {
                    highlighted_ = item;
                    break;
                }
            }
        }
        Draw();
        return MenuEnd::None;
    }

    if (key.ch == 0) {
        if (key.scan == scan::ShiftTab) Previous();
        return MenuEnd::None;
    }
    // On a bar a letter chooses at once and the first match wins, so a later item with the same
    // letter needs the highlight and Enter.
    for (int item = 1; item <= n; ++item)
        if (HotLetter(menu_->items[item - 1]) == key.ch) return Choose(item);
    if (IsKey(key, kTab))
        Next();
    else if (IsKey(key, kCtrlO))
        Previous();
    return MenuEnd::None;
}

MenuEnd MenuBar::Run() {
    if (menu_->form == MenuForm::Line) Draw();
    for (;;) {
        // WaitKey lets Alt-H through to Handle for the Line form, while GetKey answers it itself
        // for the Bar form.
        const plat::KeyCode key =
            menu_->form == MenuForm::Line ? frame_.WaitKey() : frame_.GetKey();
        const MenuEnd end = Handle(key);
        if (end != MenuEnd::None) return end;
    }
}

void MenuBar::Open(int item) {
    // Held for the whole call, since `menu_` may point elsewhere once a pull-down's action has
    // run.
    const Menu &bar = *menu_;
    std::vector<int> withPullDown;
    for (int k = 1; k <= Items(); ++k)
        if (bar.items[k - 1].pullDown) withPullDown.push_back(k);
    auto at = std::find(withPullDown.begin(), withPullDown.end(), item);
    if (at == withPullDown.end()) return;
    for (;;) {
        Highlight(*at);
        const PullDownResult r = RunPullDown(frame_, *bar.items[*at - 1].pullDown);
        if (r.end == PullDownEnd::Chosen || r.end == PullDownEnd::Escaped) return;
        // With pull-downs on items 1, 2 and 4, Left from 1 opens 4 and Right from 2 skips to 4.
        // Chosen() still gives the item that Choose was called with.
        if (r.end == PullDownEnd::Left)
            at = at == withPullDown.begin() ? withPullDown.end() - 1 : at - 1;
        else
            at = at + 1 == withPullDown.end() ? withPullDown.begin() : at + 1;
    }
}

} // namespace common
