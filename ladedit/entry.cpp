// Reference entry: the prompts on the message line for each node of a block,
// the classification of what was typed, the type changes it brings, the
// encoding and the range checks.
#include <cctype>

#include "ladedit/editor.h"
#include "platform/cp437.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;
namespace slot = common::slot;

namespace {

// Kinds of typed text: d = 0-9 for five digits of first digit d (0 also for
// one to four digits), and these.
constexpr int kConstantKind = 7, kLengthKind = 8, kMnemonicKind = 10, kEmptyKind = 11;

// Bits of NodeAttributes::mask. Attributes returns sums of them: 96 is 1xxxx or 0xxxx, 64 is 0xxxx
// alone, and 140 is 4xxxx, 3xxxx or a constant.
constexpr int kLengthMask = 1, kMask5 = 2, kMask4 = 4, kMask3 = 8, kMask1 = 32, kMask0 = 64,
              kConstantMask = 128;
// A bit of NodeAttributes::flags, not of the mask, although kMask0 has the same value.
constexpr int kGrowsWithLength = 64;

struct Typed {
    int kind = kEmptyKind;
    int index = 0;    // the number - 1
    std::string text; // trailing spaces removed
};

// "40001" gives kind 4, index 0; "17" and "00017" both give kind 0, index 16. A number of zero
// gives index -1, which accept has to deal with. One non-digit, even a space inside the text,
// makes it a mnemonic.
Typed Classify(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    Typed t;
    t.text = text;
    if (text.empty()) return t;
    for (unsigned char ch : text) {
        if (!std::isdigit(ch)) {
            t.kind = kMnemonicKind;
            return t;
        }
    }
    if (text.size() == 5) {
        t.kind = text[0] - '0';
        t.index = std::stoi(text.substr(1)) - 1;
    } else {
        t.kind = 0;
        t.index = std::stoi(text) - 1;
    }
    return t;
}

} // namespace

// Walks down from topRow while the node is an upper one and the cell below is occupied, stopping
// at kRows at the latest. From row 2 with upper nodes in rows 2 and 3, the result is lowestRow 4
// and nodes 3.
EntryBlock Editor::FindBlock(int topRow, int column) const {
    int lowest = topRow;
    while (lowest < kRows && IsUpperNode(buffer_.At(lowest, column).Type()) &&
           buffer_.Occupied(lowest + 1, column))
        ++lowest;
    return {column, lowest, lowest - topRow + 1};
}

// Reads block_, so FindBlock's result must be stored there first. The lowest node's type decides
// for the whole block.
NodeAttributes Editor::Attributes(int index) const {
    const Node &lowest = buffer_.At(block_.lowestRow, block_.column);
    const int type = lowest.Type();
    const int limit = env_.ConstantLimit();
    if (IsContact(type)) return {96, 0, 0};
    if (IsCoil(type)) return {64, 0, 0};
    if (type == kSkipConstant || type == kSkipRegister) return {140, 0, limit};
    // The lowest node of these blocks takes only a 4xxxx register; the nodes above it also take
    // 3xxxx or a constant.
    if (type >= kDownCounter && type <= kDivide) return {index == 0 ? 4 : 140, 0, limit};
    if (IsFunction(type)) {
        const FunctionDefinition &f = env_.Function(lowest.code);
        const int n = f.NodeCount();
        // Definitions count nodes from 1 at the top, index from 0 at the bottom: with three nodes,
        // index 2 is j 1 and index 0 is j 3. Outside the definition the empty mask lets no number
        // through.
        const int j = n - index; // counted from the top node
        if (j < 1 || j > n) return {};
        NodeAttributes a{f.Mask(j), f.Flags(j), 0};
        if (index == 0) a.largest = FunctionLengthLimit(env_.modelClass, f.LargestLength());
        return a;
    }
    return {};
}

// EnterNode compares the result with "Length: " to choose a three-character field, so that text
// must stay the same in both places.
std::string Editor::Prompt(int index) const {
    if (block_.nodes == 1) return "Reference: ";
    if (index == 0) return (Attributes(0).mask & kLengthMask) ? "Length: " : "Bottom Reference: ";
    if (index == 1 && block_.nodes == 3) return "Middle Reference: ";
    return "Top Reference: ";
}

// Blanks the two halves of the entry line, columns 5 to 38 and 45 to 78; what was entered first
// shows on the left, the prompt on the right.
void Editor::ClearEntryLine() {
    frame_.UseColours(slot::MessageFg, slot::MessageBg);
    screen_.Write(2, 5, std::string(34, ' '));
    screen_.Write(2, 45, std::string(34, ' '));
}

void Editor::ShowEntryMessage(std::string_view text) {
    frame_.UseColours(slot::MessageFg, slot::MessageBg);
    screen_.Write(2, 5, std::string(34, ' '));
    screen_.Write(2, 45, std::string(34, ' '));
    screen_.Write(2, 45, std::string(text) + std::string("    ◄═╛"_cp));
    frame_.WaitKey();
    ClearEntryLine();
}

// The field starts one blank after the prompt: "Reference: " fills columns 45 to 55, so typing
// begins at 57.
std::string Editor::ReadEntry(std::string_view prompt, int width) {
    frame_.UseColours(slot::MessageFg, slot::MessageBg);
    screen_.Write(2, 45, prompt);
    return frame_.FieldEdit(width, 2, 46 + static_cast<int>(prompt.size()), "", 1).text;
}

// Bounds by the node's type, after encoding; the extents of a table that
// starts at the node count against the end of its range.
bool Editor::InRange(int index, const Node &node, int length) const {
    const int v = node.value;
    const int type = node.Type();
    const ReferenceRanges &r = env_.ranges;
    const NodeAttributes a = Attributes(index);
    const int fixed = a.flags & 63;
    const bool grows = (a.flags & kGrowsWithLength) != 0;
    int low = 0, high = 0, extent = 0;
    if (type < kContactOpen) return true;
    // For a function node the value holds a length, not a reference, so only the length is tested;
    // 0 passes as well.
    if (IsFunction(type)) {
        if (length == 0) return true;
        return length >= 1 && length <= a.largest;
    }
    if (IsContact(type) || IsCoil(type) || type == kDiscrete) {
        if (v < 0) return true;
        if (type == kDiscrete) {
            if (!IsWordAligned(v)) return false;
            extent = (fixed > 0 ? 16 * fixed - 1 : 0) + (grows ? std::max(16 * length - 1, 0) : 0);
        }
        // The start value alone picks coils or inputs, and the whole extent must end there. With
        // 2048 coils, values 0 to 2047 are coils and 2048 is the first input, so a table cannot
        // run from coils into inputs.
        if (v <= r.coils - 1)
            low = 0, high = r.coils - 1;
        else
            low = r.coils, high = r.coils + r.inputs - 1;
    } else if (type == kSkipConstant || type == kConstant) {
        low = -1;
        high = env_.ConstantLimit() == 1000 ? 1000 : 10000;
        extent = fixed + (grows ? std::max(length - 1, 0) : 0);
    } else {
        if (v == 0) return true;
        const int b3 = r.InputRegisterBase();
        // Registers are split the same way. A table that grows to length 10 has 9 registers after
        // its first, and the last of them must still lie in the range where the table starts.
        if (v <= b3 + r.inputRegisters - 1)
            low = b3, high = b3 + r.inputRegisters - 1;
        else
            low = r.HoldingRegisterBase(), high = r.HoldingRegisterBase() + r.holdingRegisters - 1;
        extent = fixed + (grows ? std::max(length - 1, 0) : 0);
    }
    return v >= low && v + extent <= high;
}

// A function's length also bounds the tables of its other nodes: they are
// tested again, top node first.
bool Editor::BlockInRange(int index, const Node &node) const {
    // At index 0 the new node is not in the buffer yet, so its length comes from the argument.
    // Dividing by 8 drops the sub-code that encode added: 83 gives length 10.
    const Node &lowest = index == 0 ? node : buffer_.At(block_.lowestRow, block_.column);
    const int length = IsFunction(lowest.Type()) ? (lowest.value & 0xFFFF) / 8 : 0;
    if (!InRange(index, node, length)) return false;
    // Entries run from the top down, so upper nodes were tested against the length stored before;
    // a new length can make their tables too long.
    if (index != 0 || !IsFunction(node.Type())) return true;
    for (int i = block_.nodes - 1; i >= 1; --i)
        if (!InRange(i, buffer_.At(block_.lowestRow - i, block_.column), length)) return false;
    return true;
}

// The cell cursor is taken off before the column is redrawn and put back afterwards.
void Editor::StoreNode(int index, const Node &node) {
    const int row = block_.lowestRow - index;
    buffer_.At(row, block_.column) = node;
    HideCellCursor();
    DrawColumn(block_.column, std::max(1, row));
    ShowCellCursor();
}

// Asks from the top node down to index 0, so a function's length comes last. An empty entry keeps
// that node and goes on to the next.
void Editor::EnterBlock() {
    const int top = row_;
    block_ = FindBlock(row_, column_);
    for (int index = block_.nodes - 1; index >= 0; --index)
        EnterNode(index);
    MoveCursor(top, column_);
    AdvanceCursor();
}

// Asks until an entry is accepted or left empty. Reference and mnemonic may come in either order,
// and a number reaches the buffer only after both accept and BlockInRange pass it. The mask is
// read once; it stays valid when encode switches between kSkipConstant and kSkipRegister, as both
// have mask 140.
void Editor::EnterNode(int index) {
    const ReferenceRanges &ranges = env_.ranges;
    const NodeAttributes attributes = Attributes(index);
    const int m = attributes.mask;
    const std::string prompt = Prompt(index);
    const int width = prompt == "Length: " ? 3 : 5;

    // Whether the node's mask lets the typed kind through (a kind of 0 becomes a
    // length or a constant where the node takes one).
    auto accept = [&](Typed &t) {
        // The order of tests for kind 0 matters: a node that takes constants reads "00017" as the
        // constant 17, not as a coil.
        switch (t.kind) {
        case 0:
            if (m & kLengthMask)
                t.kind = kLengthKind;
            else if (m & kConstantMask)
                t.kind = kConstantKind;
            else if (!((m & kMask0) && t.index < ranges.coils))
                return false;
            // "00000" is refused as a coil, but a plain "0" passes with index -1; encode stores
            // -1, which InRange lets through for discrete values.
            return t.text.size() < 5 || t.index >= 0 || t.kind != 0;
        case 1:
            return (m & kMask1) && t.index >= 0;
        case 3:
            // The upper bound has to be tested here, as for coils above. Once encoded, a number
            // past the last input register would be judged by InRange as a holding register. For
            // 1xxxx and 4xxxx the upper end is left to InRange.
            return (m & kMask3) && t.index < ranges.inputRegisters && t.index >= 0;
        case 4:
            return (m & kMask4) && t.index >= 0;
        case 5:
            return (m & kMask5) != 0;
        case kMnemonicKind:
        case kEmptyKind:
            return true;
        // Typed five-digit numbers starting with 7 or 8 have the same kinds as constants and
        // lengths; they end here, so those two kinds arise only from kind 0 above.
        default:
            return false;
        }
    };
    // The node with the typed reference, constant or length encoded into it.
    auto encode = [&](const Typed &t, Node n) {
        const int type = n.Type();
        // Replaces the low five bits of the code, the type, and keeps the upper three.
        auto retype = [&](int to) { n.code = static_cast<uint8_t>((n.code & ~31) | to); };
        switch (t.kind) {
        case 0:
        case 1:
            // Inputs are numbered on from the coils: with 2048 coils, "10001" becomes 2048 and
            // "00017" becomes 16.
            n.value = static_cast<int16_t>(t.kind == 0 ? t.index : ranges.coils + t.index);
            if (type == kRegister || type == kConstant) retype(kDiscrete);
            break;
        case 3:
        case 4:
            n.value = static_cast<int16_t>(
                (t.kind == 3 ? ranges.InputRegisterBase() : ranges.HoldingRegisterBase()) +
                t.index);
            if (type == kDiscrete || type == kConstant) retype(kRegister);
            if (type == kSkipConstant) retype(kSkipRegister);
            break;
        case kConstantKind:
            // Adds back the 1 that Classify took off.
            n.value = static_cast<int16_t>(t.index + 1);
            if (type == kRegister || type == kDiscrete) retype(kConstant);
            if (type == kSkipRegister) retype(kSkipConstant);
            break;
        case kLengthKind:
            // Length 10 with sub-code 3 is stored as 83; BlockInRange depends on this layout.
            n.value = static_cast<int16_t>((t.index + 1) * 8 + SubCodeOf(n.code));
            break;
        default:
            break;
        }
        return n;
    };
    // Returns a fresh copy on each call, so a mnemonic or reference stored a moment ago is kept
    // when the other half is added.
    auto node = [&] { return buffer_.At(block_.lowestRow - index, block_.column); };

    for (;;) {
        ClearEntryLine();
        Typed t = Classify(ReadEntry(prompt, width));
        if (!accept(t)) {
            ShowEntryMessage("Illegal Reference ");
            continue;
        }
        if (t.kind == kEmptyKind) {
            ClearEntryLine();
            return;
        }
        if (t.kind == kMnemonicKind) {
            // A mnemonic first: then the reference for it.
            Node n = node();
            n.mnemonic = MakeMnemonic(t.text);
            // Stored before the reference is asked for: an empty answer next keeps the old
            // reference under the new mnemonic, and a bad range repeats only the reference.
            StoreNode(index, n);
            for (;;) {
                ClearEntryLine();
                frame_.UseColours(slot::MessageFg, slot::MessageBg);
                screen_.Write(2, 5, "Mnemonic: " + std::string(MnemonicText(n.mnemonic)));
                Typed r = Classify(ReadEntry(prompt, width));
                if (!accept(r)) {
                    ShowEntryMessage("Illegal Reference ");
                    continue;
                }
                if (r.kind == kEmptyKind) break;
                if (r.kind == kMnemonicKind) {
                    ShowEntryMessage("Double Mnemonic ");
                    continue;
                }
                const Node encoded = encode(r, node());
                if (!BlockInRange(index, encoded)) {
                    ShowEntryMessage("Bad Range");
                    continue;
                }
                StoreNode(index, encoded);
                break;
            }
            ClearEntryLine();
            return;
        }
        const Node encoded = encode(t, node());
        if (!BlockInRange(index, encoded)) {
            ShowEntryMessage("Bad Range");
            continue;
        }
        StoreNode(index, encoded);
        // Constants and lengths are complete without a mnemonic.
        if (t.kind == kConstantKind || t.kind == kLengthKind) {
            ClearEntryLine();
            return;
        }
        // A reference: then its mnemonic.
        std::string shown = t.text;
        // Only coil references still have kind 0 here, so "17" is shown as "00017".
        if (t.kind == 0) shown.insert(0, 5 - std::min<std::size_t>(5, shown.size()), '0');
        for (;;) {
            ClearEntryLine();
            frame_.UseColours(slot::MessageFg, slot::MessageBg);
            screen_.Write(2, 5, "Reference: " + shown);
            Typed mn = Classify(ReadEntry("Mnemonic: ", 5));
            // Digits are never taken as a mnemonic: a number the node would accept brings "Double
            // Mnemonic", any other "Illegal Reference".
            if (!accept(mn)) {
                ShowEntryMessage("Illegal Reference ");
                continue;
            }
            // An empty answer leaves the node's present mnemonic in place.
            if (mn.kind == kEmptyKind) break;
            if (mn.kind != kMnemonicKind) {
                ShowEntryMessage("Double Mnemonic ");
                continue;
            }
            Node n = node();
            n.mnemonic = MakeMnemonic(mn.text);
            StoreNode(index, n);
            break;
        }
        ClearEntryLine();
        return;
    }
}

} // namespace ladedit
