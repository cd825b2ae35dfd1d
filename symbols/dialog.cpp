/*
 * Draws boxes, fields and buttons on a common::Frame and runs the key loops that choose among
 * them. OpenBox saves the screen beneath a box and CloseBox puts it back, so the two belong in
 * pairs with the same area. A Form is filled with items first; Run then draws them, moves the
 * selection, and passes edits through Edit to the frame's field editor. Colours are set before
 * each piece of text, since the drawing routines change them for one another.
 */
#include "symbols/dialog.h"

#include <algorithm>

#include "common/colour_table.h"
#include "platform/cp437.h"
#include "platform/screen.h"

namespace symbols {

using namespace plat::literals;
using plat::Repeat;
namespace slot = common::slot;

std::string Counter(long n, int width) {
    std::string d = std::to_string(n);
    const auto w = static_cast<std::size_t>(width);
    // The comparison guards the unsigned subtraction, and a number longer than the width is kept
    // whole.
    return d.size() < w ? std::string(w - d.size(), ' ') + d : d;
}

void OpenBox(common::Frame &f, const BoxArea &a, std::string_view title) {
    // Has to come before any drawing, or the box itself would be saved.
    f.SaveScreen(a.top, a.bottom, a.left, a.right);
    f.UseColours(slot::DialogFg, slot::DialogBg);
    plat::Screen &s = f.Screen();
    // Columns between the two borders: left 10 and right 30 leave 19.
    const int inner = a.right - a.left - 1;
    s.Write(a.top, a.left, std::string("╔"_cp) + Repeat("═"_cp, inner) + std::string("╗"_cp));
    for (int row = a.top + 1; row < a.bottom; ++row)
        s.Write(row, a.left,
                std::string("║"_cp) + std::string(static_cast<std::size_t>(inner), ' ') +
                    std::string("║"_cp));
    s.Write(a.bottom, a.left, std::string("╚"_cp) + Repeat("═"_cp, inner) + std::string("╝"_cp));
    if (!title.empty()) {
        const std::string t = std::string("╡ "_cp) + std::string(title) + std::string(" ╞"_cp);
        // With left 10 and inner 19, the title "Save" makes t 8 bytes long and starts it at 10 + 1
        // + 5 = 16. Nothing cuts a title wider than the box.
        s.Write(a.top, a.left + 1 + (inner - static_cast<int>(t.size())) / 2, t);
    }
}

void CloseBox(common::Frame &f, const BoxArea &a) {
    f.RestoreScreen(a.top, a.bottom, a.left, a.right);
}

void BoxText(common::Frame &f, int row, int col, std::string_view text) {
    f.UseColours(slot::DialogFg, slot::DialogBg);
    f.Screen().Write(row, col, text);
}

void ValueText(common::Frame &f, int row, int col, int width, std::string_view text) {
    f.UseColours(slot::ValueFg, slot::WorkBg);
    f.Screen().Write(row, col, Fit(text, width));
}

void Report(common::Frame &f, std::string_view left, std::string_view right) {
    f.ShowMessage(left, right);
    // The message stays up until a key comes; that key is dropped.
    f.WaitKey();
    // A left text may run past its half; SYMBOLS keeps nothing else on the row.
    f.ClearMessageRow();
}

// ---------------------------------------------------------------------------

int Form::AddField(int row, int col, std::string label, int width, std::string value) {
    // The index returned is the item's handle for Value, Run and onEdit, and the order of adding
    // is also the order in which the keys walk.
    items_.push_back({row, col, std::move(label), true, width, std::move(value)});
    return static_cast<int>(items_.size()) - 1;
}

int Form::AddButton(int row, int col, std::string text) {
    items_.push_back({row, col, std::move(text), false, 0, {}});
    return static_cast<int>(items_.size()) - 1;
}

void Form::DrawItem(int item, bool selected) {
    const Item &it = items_[static_cast<std::size_t>(item)];
    // Selection swaps the two dialog colours. It shows on the label or button text only, as
    // ValueText sets its own colours for the value.
    if (selected)
        f_.UseColours(slot::DialogBg, slot::DialogFg);
    else
        f_.UseColours(slot::DialogFg, slot::DialogBg);
    f_.Screen().Write(it.row, it.col, it.label);
    if (it.field) ValueText(f_, it.row, it.ValueCol(), it.width, it.value);
}

void Form::Draw() {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        DrawItem(i, i == current_);
}

void Form::Edit(int item, std::string initial, int position) {
    Item &it = items_[static_cast<std::size_t>(item)];
    f_.UseColours(slot::ValueFg, slot::WorkBg);
    const common::FieldResult r = f_.FieldEdit(it.width, it.row, it.ValueCol(), initial, position);
    // Leaving the editor with Esc keeps the old value; otherwise the text is stored without its
    // outer spaces.
    if (!r.escaped()) it.value = Trim(r.text);
    DrawItem(item, true);
}

int Form::Run(int start, const std::function<void(int)> &onEdit) {
    const int n = static_cast<int>(items_.size());
    // The form needs at least one item, both for these bounds and for the remainder in move.
    current_ = std::clamp(start, 0, n - 1);
    Draw();
    auto move = [&](int to) {
        DrawItem(current_, false);
        // Adding n keeps the remainder from going negative: from item 0 of 4, -1 becomes 3.
        current_ = (to + n) % n;
        DrawItem(current_, true);
    };
    for (;;) {
        const plat::KeyCode k = f_.GetKey();
        Item &it = items_[static_cast<std::size_t>(current_)];
        // Keys without a character are told apart by scan code. The continue keeps unknown ones
        // away from the character tests below.
        if (k.ch == 0) {
            if (k.scan == common::scan::Up || k.scan == common::scan::Left ||
                k.scan == common::scan::ShiftTab)
                move(current_ - 1);
            else if (k.scan == common::scan::Down || k.scan == common::scan::Right)
                move(current_ + 1);
            continue;
        }
        if (k.ch == common::kEsc) return -1;
        if (k.ch == common::kTab) {
            move(current_ + 1);
        } else if (k.ch == common::kEnter) {
            if (!it.field) return current_;
            Edit(current_, it.value, 1);
            // Called after each edit, including one left with Esc, so the value may be unchanged.
            if (onEdit) onEdit(current_);
        } else if (it.field && k.ch > ' ') {
            // The typed character replaces the old text as the editor's starting content, with
            // position 2 just behind it. Esc in the editor still brings the old value back. A
            // space does not start an edit.
            Edit(current_, std::string(1, static_cast<char>(k.ch)), 2);
            if (onEdit) onEdit(current_);
        }
    }
}

int ChooseButton(common::Frame &f, int row, const std::vector<std::pair<int, std::string>> &buttons,
                 int selected) {
    const int n = static_cast<int>(buttons.size());
    auto draw = [&](int i, bool sel) {
        if (sel)
            f.UseColours(slot::DialogBg, slot::DialogFg);
        else
            f.UseColours(slot::DialogFg, slot::DialogBg);
        f.Screen().Write(row, buttons[static_cast<std::size_t>(i)].first,
                         buttons[static_cast<std::size_t>(i)].second);
    };
    for (int i = 0; i < n; ++i)
        draw(i, i == selected);
    for (;;) {
        // Works on its own copy of selected, so the caller learns the choice only from the return
        // value.
        const plat::KeyCode k = f.GetKey();
        int to = selected;
        if (k.ch == common::kEnter) return selected;
        if (k.ch == common::kEsc) return -1;
        if (k.ch == common::kTab || common::IsExtended(k, common::scan::Right))
            to = (selected + 1) % n;
        if (common::IsExtended(k, common::scan::ShiftTab) ||
            common::IsExtended(k, common::scan::Left))
            to = (selected + n - 1) % n;
        // Only the two buttons that change are redrawn; with a single button, to equals selected
        // and nothing is drawn.
        if (to != selected) {
            draw(selected, false);
            selected = to;
            draw(selected, true);
        }
    }
}

} // namespace symbols
