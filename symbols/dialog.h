// Boxes and forms of the mnemonic editor: a double-line box in the dialog
// colours, and a form of fields and buttons that the cursor keys walk through.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame.h"
#include "platform/text.h"

namespace symbols {

struct BoxArea {
    int top, bottom, left, right;
};

// Saves the area and draws the box (title centred in the top line when given).
void OpenBox(common::Frame &f, const BoxArea &a, std::string_view title = {});
void CloseBox(common::Frame &f, const BoxArea &a);
// Text inside a box, in the dialog colours.
void BoxText(common::Frame &f, int row, int col, std::string_view text);
// A value shown in the value colours, padded or cut to its width.
void ValueText(common::Frame &f, int row, int col, int width, std::string_view text);

using plat::Fit;
using plat::Trim;
// A counter right-aligned in its width, as the progress boxes show it.
std::string Counter(long n, int width = 6);

// A form: fields that the field editor edits and buttons.  Up, Left and
// Shift-Tab move to the previous item, Down, Right and Tab to the next, with
// wrap-around.  Enter on a field, or a printable key (which becomes the
// field's first character), edits it; Enter on a button ends the form with
// it; Esc ends it with none.
class Form {
public:
    explicit Form(common::Frame &f) : f_(f) {}

    // A field: label at (row, col), value behind it.
    int AddField(int row, int col, std::string label, int width, std::string value);
    int AddButton(int row, int col, std::string text);

    std::string &Value(int item) { return items_[static_cast<std::size_t>(item)].value; }
    void Draw();
    // Runs from item `start`; returns the chosen button, or -1 after Esc.
    // After each edit onEdit (when set) sees the item edited.
    int Run(int start = 0, const std::function<void(int item)> &onEdit = {});
    int Current() const { return current_; }

private:
    struct Item {
        int row, col;
        std::string label;
        bool field;
        int width;
        std::string value;
        int ValueCol() const { return col + static_cast<int>(label.size()); }
    };
    void DrawItem(int item, bool selected);
    void Edit(int item, std::string initial, int position);

    common::Frame &f_;
    std::vector<Item> items_;
    int current_ = 0;
};

// A row of buttons chosen with Left, Right, Tab and Shift-Tab; Enter takes
// the selected one; Esc gives -1.
int ChooseButton(common::Frame &f, int row, const std::vector<std::pair<int, std::string>> &buttons,
                 int selected = 0);

// The message line: a message, a key, the line cleared.
void Report(common::Frame &f, std::string_view left, std::string_view right = {});

} // namespace symbols
