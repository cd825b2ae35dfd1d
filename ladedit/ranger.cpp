// The ranger ("Offset"): a table of 20 reference ranges, each with an offset,
// that re-addresses the references of the current network.  The table stays
// as the user left it until the editor ends.
#include <cstdio>
#include <cstdlib>

#include "ladedit/editor.h"
#include "platform/cp437.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;
namespace slot = common::slot;

namespace {

constexpr int kFirstRow = 4; // row of table line 0
constexpr int kFromColumn = 10, kToColumn = 17, kOffsetColumn = 24;

std::string LineText(const RangerLine &l) {
    char text[40];
    std::snprintf(text, sizeof text, "%05d  %05d  %c%03d", l.from, l.to, l.offset < 0 ? '-' : ' ',
                  std::abs(l.offset));
    return text;
}

// The offset of the first line whose range holds the number; 0 when none does.
int OffsetFor(const std::array<RangerLine, kRangerLines> &table, int number) {
    for (const RangerLine &l : table)
        if (l.from <= number && number <= l.to) return l.offset;
    return 0;
}

} // namespace

void Editor::DrawRangerLine(int line, bool selected) {
    selected ? frame_.UseColours(slot::DialogFg, slot::DialogBg)
             : frame_.UseColours(slot::ValueFg, slot::WorkBg);
    screen_.Write(kFirstRow + line, kFromColumn, LineText(ranger_[line]));
}

// Edits From, To and Offset of one line in turn; a field left at 0 (or
// empty) keeps the line's value.  Esc in a field ends the editing there.
// False when the editing was left with Esc.
bool Editor::EditRangerLine(int line, std::string_view typed) {
    RangerLine &l = ranger_[line];
    const int row = kFirstRow + line;
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    std::string initial(typed);
    auto edit = [&](int width, int column, int &value) {
        const common::FieldResult r =
            frame_.FieldEdit(width, row, column, initial, static_cast<int>(initial.size()) + 1);
        initial.clear();
        if (r.escaped()) return false;
        const long n = common::FieldNumber(r.text);
        if (n != 0) value = static_cast<int>(n);
        return true;
    };
    const bool done = edit(5, kFromColumn, l.from) && edit(5, kToColumn, l.to) &&
                      edit(4, kOffsetColumn, l.offset);
    DrawRangerLine(line, true);
    return done;
}

void Editor::RunRanger() {
    HideCellCursor();
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    screen_.Clear();
    const std::string rule(78, "═"_cp[0]);
    screen_.Write(1, 1, std::string("╔"_cp) + rule + std::string("╗"_cp));
    screen_.Write(25, 1, std::string("╚"_cp) + rule + std::string("╝"_cp));
    for (int row = 2; row <= 24; ++row) {
        screen_.Write(row, 1, "║"_cp);
        screen_.Write(row, 80, "║"_cp);
    }
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    screen_.Write(3, 35, "V K T  K 1 2 / K 1 6  R a n g e r");
    screen_.Write(3, 10, "From   To   Offset");
    screen_.Write(6, 42, "[Esc] - Cancel ");
    screen_.Write(8, 42, "[Del] - Reset  ");
    screen_.Write(10, 42, "[End] - Proceed");
    for (int i = 0; i < kRangerLines; ++i)
        DrawRangerLine(i, i == 0);

    namespace sc = common::scan;
    int selected = 0;
    auto select = [&](int line) {
        DrawRangerLine(selected, false);
        selected = line;
        DrawRangerLine(selected, true);
    };
    for (;;) {
        const plat::KeyCode k = frame_.WaitKey();
        if (k.ch == common::kEsc) break;
        if (k.extended()) {
            if (k.scan == sc::Up && selected > 0) select(selected - 1);
            if (k.scan == sc::Down && selected < kRangerLines - 1) select(selected + 1);
            if (k.scan == sc::Del) {
                ranger_[selected] = {};
                DrawRangerLine(selected, true);
            }
            if (k.scan == sc::End) {
                ApplyRanger();
                break;
            }
            continue;
        }
        const bool starts = (k.ch >= '0' && k.ch <= '9') || k.ch == '+' || k.ch == '-';
        if (!starts && k.ch != common::kEnter) continue;
        const std::string typed = starts ? std::string(1, static_cast<char>(k.ch)) : "";
        if (EditRangerLine(selected, typed)) select((selected + 1) % kRangerLines);
    }
    status_ = StatusForm::Program;
    RedrawScreen();
}

// Every node with a reference gets the offset of its range.  A reference
// that leaves its own kind's space, or fails the node's range check, is
// removed.
void Editor::ForEachBlockNode(const std::function<void(Node &node, int index)> &visit) {
    for (int c = 1; c <= kColumns; ++c) {
        for (int top = 1; top <= kRows;) {
            if (!buffer_.Occupied(top, c)) {
                ++top;
                continue;
            }
            block_ = FindBlock(top, c);
            for (int index = block_.nodes - 1; index >= 0; --index)
                visit(buffer_.At(block_.lowestRow - index, c), index);
            top = block_.lowestRow + 1;
        }
    }
}

void Editor::ApplyRanger() {
    const ReferenceRanges &r = env_.ranges;
    const int b3 = r.InputRegisterBase(), b4 = r.HoldingRegisterBase();
    ForEachBlockNode([&](Node &node, int index) {
        const int type = node.Type();
        const int v = node.value;
        const bool discrete = IsContact(type) || IsCoil(type) || type == kDiscrete;
        int number = 0, low = 0, high = 0;
        if (discrete) {
            if (v < 0) return;
            if (v < r.coils)
                number = v + 1, low = 0, high = r.coils - 1;
            else
                number = 10001 + (v - r.coils), low = r.coils, high = r.coils + r.inputs - 1;
        } else if (HoldsRegister(type)) {
            if (v == 0) return;
            if (v < b3 + r.inputRegisters)
                number = 30001 + (v - b3), low = b3, high = b3 + r.inputRegisters - 1;
            else
                number = 40001 + (v - b4), low = b4, high = b4 + r.holdingRegisters - 1;
        } else {
            return;
        }
        const int moved = v + OffsetFor(ranger_, number);
        Node candidate = node;
        candidate.value = static_cast<int16_t>(moved);
        if (moved >= low && moved <= high && BlockInRange(index, candidate))
            node = candidate;
        else
            node.value = discrete ? -1 : 0;
    });
}

void Editor::RedrawScreen() {
    cursorShown_ = false;
    frame_.DrawFrame();
    bar_.Show();
    DrawNetwork();
    ShowStatus();
}

void Editor::ClearMessageRow() {
    frame_.UseColours(slot::MessageFg, slot::MessageBg);
    screen_.Write(2, 1, std::string(80, ' '));
}

} // namespace ladedit
