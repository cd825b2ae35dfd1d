/*
 * Shows one ladder network of the controller and edits it over the link. Read locates a network
 * and loads its nodes into net_, the image that the drawing, the cursor and the edits share. An
 * edit changes net_, sends the matching command through Command and shifts the stored addresses,
 * so the image has to follow the controller node for node; after a failed edit of elements or
 * columns the network is read again. RunEditorMenu leads to the placing, column and row, and
 * search menus, whose unclaimed keys end in EditorKey. PowerFlowPass paints live state over the
 * drawing, and powerShown_ tells whether that paint still stands.
 */
#include "vkt8/editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/colour_table.h"
#include "common/file_name.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "vkt8/line_editor.h"
#include "vkt8/texts.h"

namespace vkt8 {

using namespace plat::literals;
namespace slot = common::slot;

namespace {

// What a failed write of the mnemonic file says: a file that may not be
// written says so, any other failure FILE NOT FOUND.
std::string MnemonicFailure(const plat::IoError &e) {
    const std::string readOnly = common::ReadOnlyRefusal(e);
    return readOnly.empty() ? std::string(msg::FileNotFound) : readOnly;
}

// Sub-functions of the on-line programming function that work on logic.
enum LogicCommand : uint8_t {
    kReadNodes = 6,
    kOverwriteNodes = 7,
    kInsertNodes = 8,
    kDeleteNodes = 9,
    kInsertElement = 12,
    kDeleteElement = 13,
    kReplaceCoil = 15,
    kInsertCoil = 17,
    kDeleteCoil = 18,
    kReplaceElement = 19,
    kSearchNode = 20,
    kLocateNetwork = 23,
    kLocateSegmentEnd = 24,
    kPowerFlow = 33,
    kSearchReference = 45,
};

// ReadNodes fetches a network in portions of this size: 20 nodes take reads of 8, 8 and 4.
constexpr int kNodesPerRead = 8;
constexpr int kLastNetwork = 9999;
// A locate answered with this sub-function and state 12 is what Locate reports as Empty.
constexpr uint8_t kEmptyLocate = kLocateNetwork + 128; // 151

// Reply fields of the locate command, from byte 0.
constexpr size_t kLocateSub = 3, kLocateState = 4, kLocateNumber = 5, kLocateStart = 8,
                 kLocateEnd = 11, kLocateSegment = 13;
constexpr size_t kSegmentNumber = 5, kSegmentLastNetwork = 6, kSegmentEnd = 9;
constexpr size_t kPowerBits = 5;

// A node address as the node commands carry it: page 0 and the full high byte.
void PutAddress(std::vector<uint8_t> &bytes, uint32_t address) {
    // The low 16 bits of the address are what goes out: 0x1234 becomes 0, 0x12, 0x34.
    bytes.push_back(0);
    bytes.push_back(static_cast<uint8_t>((address >> 8) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(address & 0xFF));
}

void PutNode(std::vector<uint8_t> &bytes, const LinkNode &n) {
    bytes.push_back(n.type);
    bytes.push_back(static_cast<uint8_t>(n.value >> 8));
    bytes.push_back(static_cast<uint8_t>(n.value & 0xFF));
}

void PutWord(std::vector<uint8_t> &bytes, int value) {
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
}

void PutHeader(std::vector<uint8_t> &bytes, uint16_t header) {
    // The top five bits go first, then bits 8 to 10, then the low byte, three bytes like a node:
    // 0x1060 goes out as 2, 0, 96.
    bytes.push_back(static_cast<uint8_t>(header / 2048));
    bytes.push_back(static_cast<uint8_t>((header / 256) & 7));
    bytes.push_back(static_cast<uint8_t>(header & 255));
}

// The range test relies on the contacts and coils having consecutive type numbers; a type added
// between them would count as discrete here and in drawing, checking and searching.
bool IsDiscreteNode(uint8_t type) {
    return (type >= node::NoContact && type <= node::LatchedCoil) || type == node::Discrete;
}
bool IsRegisterNode(uint8_t type) {
    return type == node::SkipRegister || type == node::Register ||
           (type >= node::DownCounter && type <= node::Div);
}
bool IsConstantNode(uint8_t type) {
    return type == node::SkipConstant || type == node::Constant;
}

// The mask bit of a reference class typed in five digits.
uint8_t ClassMask(int referenceClass) {
    static constexpr uint8_t kMasks[] = {
        accepts::Coils,          accepts::Inputs,           accepts::Class2,
        accepts::InputRegisters, accepts::HoldingRegisters, accepts::Class5};
    // An unknown class gives 0, which matches no mask, so AskReference turns the answer down
    // without a test of its own.
    return referenceClass >= 0 && referenceClass <= 5 ? kMasks[referenceClass] : 0;
}

// The cell pictures: blank, the rung pieces and the four pieces of blocks.
struct Picture {
    std::string_view lines[3];
};
constexpr std::string_view kBlank = "       ";

// One cell of a block's box. The function node is the bottom one, so its piece closes the box;
// output means that a node stands to the right in the same row, and gives the right wall its tee.
Picture BlockPiece(bool functionNode, bool output) {
    if (!functionNode && !output) return {{"┤     ─"_cp, "│      "_cp, "│    │ "_cp}};
    if (!functionNode) return {{"┤    ├─"_cp, "│    │ "_cp, "│    │ "_cp}};
    if (!output) return {{"┤     ─"_cp, "│      "_cp, "└────┘ "_cp}};
    return {{"┤    ├─"_cp, "│    │ "_cp, "└────┘ "_cp}};
}

Picture RungPicture(uint8_t type) {
    switch (type) {
    case node::Null:
        return {{"-------", kBlank, kBlank}};
    case node::Short:
        return {{"───────"_cp, kBlank, kBlank}};
    case node::NoContact:
        return {{"──┤ ├──"_cp, kBlank, kBlank}};
    case node::NcContact:
        return {{"──┤/├──"_cp, kBlank, kBlank}};
    case node::PosContact:
        return {{"──┤P├──"_cp, kBlank, kBlank}};
    case node::NegContact:
        return {{"──┤N├──"_cp, kBlank, kBlank}};
    case node::Coil:
        return {{"──( )──"_cp, kBlank, kBlank}};
    case node::LatchedCoil:
        return {{"──(L)──"_cp, kBlank, kBlank}};
    default:
        // Operands and block functions come out blank here; DrawCell puts a BlockPiece in their
        // place.
        return {{kBlank, kBlank, kBlank}};
    }
}

} // namespace

// The length of the trimmed text decides how it is read. "12" and "0012" are short forms with
// class 0 and number 12, which AskReference may take as a constant, a table length or a coil.
// "40012" is class 4, number 12. Longer texts are refused.
std::optional<TypedReference> ParseTypedReference(std::string_view answer) {
    std::string text = plat::Trim(answer);
    std::optional<long> whole = TypedNumber(text);
    if (!whole) return std::nullopt;
    if (text.size() < 5) return TypedReference{0, *whole, true};
    if (text.size() > 5) return std::nullopt;
    long number = *whole % 10000;
    // References count from 1, so "40000" names nothing.
    if (number == 0) return std::nullopt;
    return TypedReference{text[0] - '0', number, false};
}

NetworkEditor::NetworkEditor(EditorContext context) : ctx_(context) {}

// ---------------------------------------------------------------- commands

bool NetworkEditor::Command(uint8_t sub, std::vector<uint8_t> parameters, bool polls) {
    // During DeleteWhole's rehearsal each command counts as done without being sent, so the steps
    // run to their end on the image alone.
    if (rehearsing_) return true;
    plclink::LinkRequest r = ctx_.link.Programming().Programming(sub, parameters);
    r.acknowledgePolling = polls;
    // An insert or delete carried out twice would change the logic twice. The callers therefore
    // look at what the controller holds after a failure instead of having the command repeated.
    r.repeatable = false;
    if (ctx_.link.Send(r)) return true;
    // A refusal shows the controller's own error. When the login itself has gone, no message is
    // given here.
    if (ctx_.link.Status() == kLinkNak)
        ctx_.link.ReportControllerError();
    else if (ctx_.link.LoggedIn())
        ctx_.screens.Message(msg::CommunicationError);
    return false;
}

// Asks the controller where a network lies and writes the answer into net_, so a caller that may
// have to go back must copy net_ first. Found fills number, start, end and segment. Adjusted fills
// the number alone, the one that the controller offers instead, and the caller has to locate that
// one before it uses any address.
NetworkEditor::Located NetworkEditor::Locate(int number) {
    std::vector<uint8_t> p;
    PutWord(p, number);
    plclink::LinkRequest r = ctx_.link.Programming().Programming(kLocateNetwork, p);
    r.acknowledgePolling = true;
    // The length asked for ends at the state byte. The addresses and the segment are read further
    // down, after the state has been seen to be 1 and the reply to reach the segment byte.
    r.replyLength = kLocateState + 1;
    if (!ctx_.link.Send(r)) {
        if (ctx_.link.Status() == kLinkNak) return Located::Refused;
        return Located::NoReply;
    }
    const plclink::LinkReply &reply = ctx_.link.Reply();
    if (reply.Byte(kLocateSub) == kEmptyLocate && reply.Byte(kLocateState) == 12)
        return Located::Empty;
    if (reply.Byte(kLocateState) == 2) {
        net_.number = reply.Word(kLocateNumber);
        return Located::Adjusted;
    }
    if (reply.Byte(kLocateState) != 1 || reply.Size() <= kLocateSegment) return Located::NoReply;
    net_.number = reply.Word(kLocateNumber);
    net_.start = reply.Word(kLocateStart);
    net_.end = reply.Word(kLocateEnd);
    net_.segment = reply.Byte(kLocateSegment);
    return Located::Found;
}

// Gives the address at which a segment ends and, when lastNetwork is not null, the number of its
// last network. NewNetwork derives insertion points from the address, and DeleteNetworkStart
// compares it before and after a delete.
std::optional<uint32_t> NetworkEditor::SegmentEnd(int segment, int *lastNetwork) {
    plclink::LinkRequest r = ctx_.link.Programming().Programming(
        kLocateSegmentEnd, std::vector<uint8_t>{static_cast<uint8_t>(segment)});
    r.acknowledgePolling = true;
    r.replyLength = kSegmentEnd + 2;
    if (!ctx_.link.Send(r)) return std::nullopt;
    const plclink::LinkReply &reply = ctx_.link.Reply();
    // The reply has to repeat both the sub-function and the segment; otherwise its address might
    // belong to another request and an insert would go to the wrong place.
    if (reply.Byte(kLocateSub) != kLocateSegmentEnd ||
        reply.Byte(kSegmentNumber) != static_cast<uint8_t>(segment))
        return std::nullopt;
    if (lastNetwork) *lastNetwork = reply.Word(kSegmentLastNetwork);
    return reply.Word(kSegmentEnd);
}

bool NetworkEditor::ReadNodes() {
    // The addresses are unsigned: without this test an end before the start would wrap to a huge
    // count.
    if (net_.end < net_.start) return false;
    uint32_t count = std::min<uint32_t>(net_.end - net_.start + 1, kMaxNetworkNodes);
    std::vector<LinkNode> nodes;
    for (uint32_t done = 0; done < count;) {
        uint8_t n = static_cast<uint8_t>(std::min<uint32_t>(kNodesPerRead, count - done));
        // net_ is loaded after the last portion has arrived, so a read that breaks off leaves the
        // old nodes in the image.
        if (!ctx_.link.Send(ctx_.link.Programming().ReadLogic(net_.start + done, n))) return false;
        std::vector<LinkNode> part = ctx_.link.Reply().Nodes(plclink::kReadWordsDataOffset, n);
        nodes.insert(nodes.end(), part.begin(), part.end());
        done += n;
    }
    net_.Load(nodes);
    return true;
}

// Shows another network, or the same one afresh. It locates the network, loads its nodes, puts the
// cursor at row 1, column 1 and draws. An edit that wants to keep the cursor has to set it again
// afterwards. False means that the wanted network is not on the screen.
bool NetworkEditor::Read(int number) {
    Network before = net_;
    Located found = Locate(number);
    // The controller offered another number, for instance its last network when a higher one was
    // asked for. That number is located once more for its addresses; a second adjustment ends the
    // attempt and brings the old network back.
    if (found == Located::Adjusted) {
        found = Locate(net_.number);
        if (found == Located::Adjusted) {
            net_ = before;
            ctx_.screens.Message(msg::BadNetworkNumber);
            return false;
        }
    }
    switch (found) {
    case Located::Empty:
    case Located::Refused:
        // No logic, or a refused locate: the old image is dropped, since its addresses can no
        // longer be relied on for edits.
        Forget();
        Draw();
        ctx_.screens.Message(msg::EmptyController);
        return false;
    case Located::NoReply:
        net_ = before;
        if (ctx_.link.LoggedIn()) ctx_.screens.Message(msg::CommunicationError);
        return false;
    default:
        break;
    }
    if (!ReadNodes()) {
        // Locate has already written the new number and addresses, so the whole image goes back.
        // Keeping the new addresses with the old nodes would send later edits to the wrong
        // network.
        net_ = before;
        ctx_.screens.Message(msg::CommunicationError);
        Draw();
        return false;
    }
    net_.cursorRow = net_.cursorColumn = 1;
    powerShown_ = false;
    Draw();
    return true;
}

void NetworkEditor::Forget() {
    net_ = Network{};
    powerShown_ = false;
}

// ---------------------------------------------------------------- drawing

std::string NetworkEditor::Mnemonic(const LinkNode &n) const {
    // Each way out gives five characters, because DrawCell writes the result over a field of that
    // width.
    if (ctx_.mnemonicFile.empty()) return std::string(5, ' ');
    std::optional<ReferenceNumbering::External> e;
    if (IsDiscreteNode(n.type)) e = ctx_.controller.numbering.DiscreteOf(n.value);
    // Value 0 in a register node means that no register has been entered yet; taken as a number it
    // would be looked up as a reference.
    if (IsRegisterNode(n.type) && n.value != 0) e = ctx_.controller.numbering.RegisterOf(n.value);
    if (!e) return std::string(5, ' ');
    // Indexed by reference class. Entry 2 is a filler: DiscreteOf and RegisterOf give classes 0,
    // 1, 3 and 4.
    static constexpr mnemonic::Section kSections[] = {
        mnemonic::Section::Coils, mnemonic::Section::Inputs, mnemonic::Section::Coils,
        mnemonic::Section::InputRegisters, mnemonic::Section::HoldingRegisters};
    try {
        auto record =
            mnemonic::ReadReference(ctx_.files, ctx_.mnemonicFile,
                                    {kSections[static_cast<size_t>(e->referenceClass)], e->number});
        if (record && record->HasName()) return std::string(record->Name());
    } catch (const plat::IoError &) {
        // A mnemonic file that went away shows no mnemonics.
    }
    return std::string(5, ' ');
}

// Draws one cell of three lines by seven characters from the image. This also wipes the cursor and
// the power flow colours there, which the callers have to restore.
void NetworkEditor::DrawCell(int column, int row) {
    plat::Screen &s = ctx_.screens.Screen();
    ctx_.screens.Frame().UseColours(slot::WorkFg, slot::WorkBg);
    const int top = 3 * row + 1, left = 7 * column - 5;
    const Column &col = net_.At(column);
    const LinkNode &n = net_.NodeAt(column, row);
    std::string lines[3] = {std::string(kBlank), std::string(kBlank), std::string(kBlank)};
    if (net_.Shown() && col.Occupied(row)) {
        Picture p = RungPicture(n.type);
        bool output = column < kColumns && net_.At(column + 1).Occupied(row);
        if (n.type == node::SkipConstant || n.type == node::SkipRegister ||
            n.type >= node::DownCounter)
            p = BlockPiece(true, output);
        else if (IsOperand(n.type))
            p = BlockPiece(false, output);
        // A Null node in the last column keeps its blank cell.
        if (!(column == kColumns && n.type == node::Null))
            for (int i = 0; i < 3; ++i)
                lines[i] = std::string(p.lines[i]);
        std::string reference;
        if (IsDiscreteNode(n.type)) {
            reference = ctx_.controller.numbering.DisplayDiscrete(n.value);
        } else if (IsRegisterNode(n.type)) {
            reference = n.value ? ctx_.controller.numbering.DisplayRegister(n.value) : "?????";
        } else if (IsConstantNode(n.type)) {
            reference = plat::ZeroPadded(n.value, 4);
        } else if (IsLoadable(n.type)) {
            // The bottom node of a loadable holds its table length times 8 plus the upper three
            // bits of its type: 161 is length 20 with 1 in the low bits, and shows as "020".
            reference = plat::ZeroPadded(n.value / 8, 3);
        }
        if (!reference.empty()) {
            // The reference starts at the second character of the middle line and the mnemonic
            // stands under it, which keeps a block's left wall in place.
            lines[1].replace(1, reference.size(), reference);
            lines[2].replace(1, 5, Mnemonic(n));
        }
    }
    // A vertical link below the row, and one coming from the row above.
    const bool above = row > 1 && col.LinkBelow(row - 1), below = col.LinkBelow(row);
    auto put = [](std::string &line, std::string_view glyph) { line.replace(6, 1, glyph); };
    if (net_.Shown() && (above || below))
        put(lines[0], below && above ? "┼"_cp : below ? "┬"_cp : "┴"_cp);
    if (net_.Shown() && below) {
        put(lines[1], "│"_cp);
        put(lines[2], "│"_cp);
    }
    for (int i = 0; i < 3; ++i)
        s.Write(top + i, left, lines[i]);
    // A block's name stands on the line above its function node: the
    // function node's own, and the one below whose line this cell just
    // wrote over.
    for (int r = row; r <= std::min(row + 1, kRows); ++r) {
        const LinkNode &f = net_.NodeAt(column, r);
        if (net_.Shown() && col.Occupied(r) && f.type >= node::DownCounter)
            if (auto d = DescriptorOf(f.type, ctx_.controller); d && d->NodeCount() > 1)
                s.Write(3 * r, left + 1, d->Name());
    }
}

void NetworkEditor::DrawCursor() {
    plat::Screen &s = ctx_.screens.Screen();
    const int row = 3 * net_.cursorRow + 1, column = 7 * net_.cursorColumn - 5;
    const common::ColourTable &colours = ctx_.screens.Frame().Colours();
    uint8_t reversed = plat::MakeAttr(colours[slot::WorkBg], colours[slot::WorkFg]);
    // The cell on the screen is changed in place and the old contents are not kept; DrawCell
    // brings them back from the image when the cursor leaves.
    plat::Cell cell = s.At(row, column);
    if (cell.ch == ' ') cell.ch = 0xB1; // ▒
    cell.attr = reversed;
    s.SetCell(row, column, cell);
    s.Locate(row, column);
}

void NetworkEditor::DrawStatus() {
    ctx_.screens.DrawStatusLine(net_.number, net_.NodeCount(), net_.segment);
}

// The cells come first and the cursor last, since drawing the cell under it would wipe it out.
void NetworkEditor::Draw() {
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            DrawCell(column, row);
    DrawStatus();
    DrawCursor();
}

void NetworkEditor::MoveCursor(int row, int column) {
    int oldRow = net_.cursorRow, oldColumn = net_.cursorColumn;
    net_.cursorRow = row, net_.cursorColumn = column;
    DrawCell(oldColumn, oldRow);
    DrawCursor();
    // Redrawing the old cell took its power flow colours away, so the next pass has to paint again
    // even if the bits have not changed.
    powerShown_ = false;
}

// ---------------------------------------------------------------- keys

void NetworkEditor::EditorKey(plat::KeyCode key) {
    // Up, down and left wrap within their row or column, while right at the last column goes on to
    // the first column of the next row. Plain characters are left alone.
    if (!key.extended()) return;
    int row = net_.cursorRow, column = net_.cursorColumn;
    switch (key.scan) {
    case common::scan::Up:
        MoveCursor(row == 1 ? kRows : row - 1, column);
        break;
    case common::scan::Down:
        MoveCursor(row == kRows ? 1 : row + 1, column);
        break;
    case common::scan::Left:
        MoveCursor(row, column == 1 ? kColumns : column - 1);
        break;
    case common::scan::Right:
        if (column < kColumns)
            MoveCursor(row, column + 1);
        else
            MoveCursor(row == kRows ? 1 : row + 1, 1);
        break;
    case common::scan::PgUp:
        // PgUp goes to the higher network number and PgDn to the lower, held between 1 and
        // kLastNetwork.
        Read(std::min(net_.number + 1, kLastNetwork));
        break;
    case common::scan::PgDn:
        Read(std::max(net_.number - 1, 1));
        break;
    case common::scan::F9:
        ChangeReference();
        break;
    case common::scan::F1:
        StepReferences();
        break;
    case common::scan::F2:
        NextCommentLine();
        break;
    case common::scan::F10:
        DeleteUnderCursor();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- references

bool NetworkEditor::AskReference(std::string_view prompt, std::vector<LinkNode> &element, int index,
                                 uint8_t functionType) {
    std::optional<ElementDescriptor> d = DescriptorOf(functionType, ctx_.controller);
    if (!d) return false;
    const int n = d->NodeCount();
    const uint8_t mask = d->Mask(index);
    const ReferenceNumbering &numbering = ctx_.controller.numbering;
    for (;;) {
        std::string answer = plat::Trim(ctx_.screens.Prompt(prompt));
        if (answer.empty()) return false;
        std::optional<TypedReference> typed = ParseTypedReference(answer);
        LinkNode node = element[static_cast<size_t>(index)];
        const bool upper = index < n - 1;
        bool ok = typed.has_value();
        // A short form is tried as a constant, then as a table length, and last as a coil number,
        // depending on what the node accepts. "12" at a node that takes coils but neither
        // constants nor lengths becomes internal number 11.
        if (ok && typed->shortForm && (mask & accepts::Constant)) {
            node.value = static_cast<uint16_t>(typed->number & 0xFFFF);
            if (typed->number > 0xFFFF) ok = false;
            // Operand nodes take their type from the answer. The bottom node keeps its own,
            // because that type is the function.
            if (upper) node.type = node::Constant;
        } else if (ok && typed->shortForm && (mask & accepts::Length)) {
            // Length 20 for function type 60 gives 20 * 8 + 1 = 161. The largest length that fits
            // 16 bits is 8191, as 8191 * 8 + 7 = 65535.
            long value = typed->number * 8 + (functionType >> 5);
            ok = value <= 0xFFFF;
            node.value = static_cast<uint16_t>(value & 0xFFFF);
        } else if (ok) {
            int cls = typed->referenceClass;
            ok = (mask & ClassMask(cls)) != 0;
            // Classes 2 and 5 have no place in the reference numbering, so their number is stored
            // as typed.
            if (ok && (cls == 2 || cls == 5)) {
                node.value = static_cast<uint16_t>(typed->number);
            } else if (ok) {
                std::optional<uint16_t> internal =
                    numbering.Internal(cls, static_cast<int>(typed->number));
                ok = internal.has_value();
                if (ok) node.value = *internal;
            }
            if (ok && upper) node.type = cls <= 2 ? node::Discrete : node::Register;
        }
        if (!ok) {
            ctx_.screens.Message(msg::BadTypeOrNumber);
            continue;
        }
        // The check runs on a copy of the whole element, because a new length can push another
        // node's table beyond its class. A refused answer leaves the caller's element alone.
        std::vector<LinkNode> trial = element;
        trial[static_cast<size_t>(index)] = node;
        if (!ElementValid(trial, functionType, nullptr)) {
            ctx_.screens.Message(msg::BadReference);
            continue;
        }
        element = trial;
        return true;
    }
}

// Tells whether each node of an element, with the table that starts at it, stays inside its
// reference class. Through destination it also gives the discretes that the function writes, as
// first number and count of 16-discrete blocks, or nothing when there are none. Place, SendNode
// and DeleteElement need that pair, since the controller is told of a changed block.
bool NetworkEditor::ElementValid(const std::vector<LinkNode> &element, uint8_t functionType,
                                 std::optional<std::pair<int, int>> *destination) const {
    std::optional<ElementDescriptor> d = DescriptorOf(functionType, ctx_.controller);
    if (!d) return false;
    const ReferenceNumbering &num = ctx_.controller.numbering;
    const int n = static_cast<int>(element.size());
    // Only loadables carry a table length, in the upper 13 bits of their bottom node; for other
    // functions it counts as 0.
    const int length = IsLoadable(functionType) ? element.back().value / 8 : 0;
    if (destination) destination->reset();
    for (int i = n - 1; i >= 0; --i) {
        const LinkNode &node = element[static_cast<size_t>(i)];
        const uint8_t f = d->Flag(i);
        if (i == n - 1 && IsLoadable(functionType)) {
            long largest = d->LargestLength();
            // With constants limited to 999, a descriptor that allows more than 255 is held to
            // 255.
            if (largest > 255 && ctx_.controller.constantLimit == 999) largest = 255;
            if (length > largest) return false;
        } else if (IsDiscreteNode(node.type)) {
            auto first = num.DiscreteOf(node.value);
            if (!first) return false;
            // k counts blocks of 16 discretes. With 256 coils, a table of k = 2 at internal number
            // 240 would end at 240 + 32 - 1 = 271, which is an input, so it is refused.
            int k = (f & flag::Blocks) + ((f & flag::AddsLength) && length > 0 ? length : 0);
            if (k > 0) {
                auto last = num.DiscreteOf(
                    static_cast<uint16_t>(std::min<long>(long{node.value} + 16L * k - 1, 0xFFFF)));
                if (!last || last->referenceClass != first->referenceClass ||
                    long{node.value} + 16L * k - 1 > 0xFFFF)
                    return false;
                // The first discrete is counted from 1 here: internal number 16 with three blocks
                // gives the pair 17 and 3.
                if ((f & flag::Destination) && destination)
                    *destination = std::make_pair(node.value + 1, k);
            }
            // A discrete operand stands for whole groups of 16: coil 00017, internal 16, is
            // accepted, and 00018 is not.
            if (node.type == node::Discrete && node.value % 16 != 0) return false;
        } else if (IsRegisterNode(node.type)) {
            // A register not yet entered passes. Place inserts a block with such operands and
            // fills them in one at a time, so a half-filled element has to count as valid.
            if (node.value == 0) continue;
            auto first = num.RegisterOf(node.value);
            if (!first) return false;
            // The first register is part of the length, hence the 1 less: length 10 from internal
            // number 48 ends at 57.
            int k = (f & flag::Blocks) + ((f & flag::AddsLength) && length > 0 ? length - 1 : 0);
            if (k > 0) {
                long lastValue = long{node.value} + k;
                auto last = lastValue <= 0xFFFF ? num.RegisterOf(static_cast<uint16_t>(lastValue))
                                                : std::nullopt;
                if (!last || last->referenceClass != first->referenceClass) return false;
            }
        } else if (IsConstantNode(node.type)) {
            if (node.value > ctx_.controller.constantLimit) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- placing

bool NetworkEditor::CreateColumnStarts(int column) {
    for (int c = 1; c <= column; ++c) {
        if (net_.address[static_cast<size_t>(c)]) continue;
        uint32_t at = net_.AddressAfter(c - 1);
        std::vector<uint8_t> p{1};
        PutAddress(p, at);
        PutNode(p, ColumnStart(0));
        if (!Command(kInsertNodes, p, true)) return false;
        // The address is noted once the controller has taken the start, and the network's end
        // moves with it. When a later column fails, the image still matches what went in.
        net_.address[static_cast<size_t>(c)] = at;
        ++net_.end;
    }
    return true;
}

// After an edit that failed on the way: the network as the controller holds
// it, without the empty column starts the edit put in at its end, so that an
// edit that did not go in is taken back whole.  A column start that was
// there before stays, and so does every one before a column that carries
// nodes (the edit may have gone in after all, its reply lost).
void NetworkEditor::TakeBackColumnStarts(const Network &before) {
    if (!Read(before.number)) return;
    bool taken = false;
    for (int c = kColumns; c >= 1; --c) {
        if (!net_.address[static_cast<size_t>(c)]) continue;
        // Working from the right, the loop stops at the first column that had a start before the
        // edit or now carries nodes or links. Starts to its left are needed to reach it.
        if (before.address[static_cast<size_t>(c)] || net_.At(c).header != 0) break;
        if (!DeleteColumnStart(c)) return;
        taken = true;
    }
    // Read has drawn the network already; a second drawing is needed only when starts were removed
    // after it.
    if (taken) Draw();
}

// Puts an element with its top at the cursor. A single node gets its reference first and goes in
// complete. A block of two or three nodes goes in with empty operands, and then each node is asked
// for and sent by itself, so breaking off the questions leaves the block in the controller.
void NetworkEditor::Place(uint8_t type) {
    std::optional<ElementDescriptor> d = DescriptorOf(type, ctx_.controller);
    if (!d) {
        ctx_.screens.Message(msg::NoFunction);
        return;
    }
    const int n = d->NodeCount(), r = net_.cursorRow, c = net_.cursorColumn;
    const bool coil = IsCoil(type);
    if (c == kColumns && !coil) {
        ctx_.screens.Message(msg::NotAllowedInColumn11);
        return;
    }
    // A block of three nodes from row 6 would need row 8 and does not fit. The rows also have to
    // be free in this column and must hold no coil in the columns to the left, since a coil ends
    // its row.
    bool fits = r + n - 1 <= kRows;
    for (int row = r; fits && row < r + n; ++row) {
        if (net_.At(c).Occupied(row)) fits = false;
        for (int col = 1; fits && col <= c; ++col)
            if (net_.At(col).Occupied(row) && IsCoil(net_.NodeAt(col, row).type)) fits = false;
    }
    // A coil ends its row, so from this column to the last nothing may stand in the row and no
    // vertical link may touch it from above or below.
    if (fits && coil)
        for (int col = c; fits && col <= kColumns; ++col)
            if (net_.At(col).Occupied(r) || net_.At(col).LinkBelow(r) ||
                net_.At(col).LinkBelow(r - 1))
                fits = false;
    if (!fits) {
        ctx_.screens.Message(msg::RowBlock);
        return;
    }
    std::vector<LinkNode> element(static_cast<size_t>(n), LinkNode{node::Register, 0});
    // The function node starts with length 0: type 60 gives the value 60 / 32 = 1, the type bits
    // alone.
    element.back() = {type, static_cast<uint16_t>(IsLoadable(type) ? type / 32 : 0)};
    // An empty answer leaves before the image or the controller has been touched.
    if (n == 1 && type != node::Short && !AskReference(msg::EnterReference, element, 0, type))
        return;

    // The copy has to be taken before the header and rows change; TakeBackColumnStarts compares
    // against it to find the starts that this edit added.
    Network before = net_;
    Column &col = net_.At(c);
    for (int i = 0; i < n; ++i) {
        col.header |= RowBit(r + i);
        col.rows[static_cast<size_t>(r + i)] = element[static_cast<size_t>(i)];
    }
    if (!CreateColumnStarts(c)) {
        TakeBackColumnStarts(before);
        return;
    }
    // A column lies in memory as its start node followed by its occupied rows from the top. With
    // the start at 100 and two occupied rows above, the new node goes to 103.
    const uint32_t at = net_.address[static_cast<size_t>(c)] + 1 + col.OccupiedAbove(r);
    std::vector<uint8_t> p;
    PutAddress(p, net_.address[static_cast<size_t>(c)]);
    // The controller gets the column's new header together with the nodes, so that the two agree
    // once the command is done.
    PutHeader(p, col.header);
    if (coil) {
        PutAddress(p, at);
        PutNode(p, element[0]);
    } else {
        // The insert for coils carries no node count, as a coil is a single node.
        p.push_back(static_cast<uint8_t>(n));
        PutAddress(p, at);
        for (const LinkNode &e : element)
            PutNode(p, e);
    }
    if (!Command(coil ? kInsertCoil : kInsertElement, p, true)) {
        TakeBackColumnStarts(before);
        return;
    }
    for (int k = c + 1; k <= kColumns; ++k)
        if (net_.address[static_cast<size_t>(k)]) net_.address[static_cast<size_t>(k)] += n;
    net_.end += static_cast<uint32_t>(n);
    Draw();
    if (n > 1) {
        std::optional<std::pair<int, int>> block;
        // Holds the destination block as the controller knows it. It is worked out again after
        // each node sent, because SendNode compares it with the block of the changed element.
        ElementValid(element, type, &block);
        for (int i = 0; i < n; ++i) {
            std::string_view prompt = i == n - 1 ? msg::BottomReference
                                      : i == 0   ? msg::TopReference
                                                 : msg::MiddleReference;
            // An empty answer skips this node and goes on to the next; the node keeps the value it
            // was inserted with.
            if (!AskReference(prompt, element, i, type)) continue;
            col.rows[static_cast<size_t>(r + i)] = element[static_cast<size_t>(i)];
            // SendNode has read the network again by now, so this element's place in the image may
            // no longer hold and the remaining questions are dropped.
            if (!SendNode(c, r + i, element, r, block)) return;
            ElementValid(element, type, &block);
            DrawCell(c, r + i);
        }
    }
    MoveCursor(r, c < kColumns ? c + 1 : c);
}

// Sends one changed node that is already in the image. Element is the whole element with the
// change, top its first row, and oldBlock the destination block before the change. The comparison
// of old and new block picks the command.
bool NetworkEditor::SendNode(int column, int row, const std::vector<LinkNode> &element, int top,
                             std::optional<std::pair<int, int>> oldBlock) {
    const Column &col = net_.At(column);
    const uint32_t first = net_.address[static_cast<size_t>(column)] + 1 + col.OccupiedAbove(top);
    const uint32_t at = net_.address[static_cast<size_t>(column)] + 1 + col.OccupiedAbove(row);
    const LinkNode &node = col.rows[static_cast<size_t>(row)];
    const uint8_t type = element.back().type;
    std::optional<std::pair<int, int>> newBlock;
    ElementValid(element, type, &newBlock);
    std::vector<uint8_t> p;
    bool ok;
    if (IsCoil(node.type)) {
        PutAddress(p, at);
        PutNode(p, node);
        ok = Command(kReplaceCoil, p, false);
    } else if (newBlock == oldBlock) {
        p.push_back(1);
        PutAddress(p, at);
        PutNode(p, node);
        ok = Command(kOverwriteNodes, p, false);
    } else {
        // The destination changed: the controller gets the new block and the old one, each as
        // count and then start, with zeros for none, followed by the whole element rather than the
        // single node.
        PutWord(p, newBlock ? newBlock->second : 0);
        PutWord(p, newBlock ? newBlock->first : 0);
        PutWord(p, oldBlock ? oldBlock->second : 0);
        PutWord(p, oldBlock ? oldBlock->first : 0);
        p.push_back(static_cast<uint8_t>(element.size()));
        PutAddress(p, first);
        for (const LinkNode &e : element)
            PutNode(p, e);
        ok = Command(kReplaceElement, p, false);
    }
    // The image already holds the new node, so after a failure it is replaced by what the
    // controller has.
    if (!ok) Read(net_.number);
    return ok;
}

// Finds the element that covers a cell, whichever of its nodes the cell holds. It goes down over
// operands to the function node, whose descriptor gives the height. From an operand in row 3 with
// a three-node function in row 4, the top is 4 - 3 + 1 = 2.
std::optional<NetworkEditor::Found> NetworkEditor::FindElement(int column, int row) const {
    const Column &col = net_.At(column);
    if (!col.Occupied(row)) return std::nullopt;
    int r = row;
    while (r <= kRows && col.Occupied(r) && IsOperand(col.rows[static_cast<size_t>(r)].type))
        ++r;
    if (r > kRows || !col.Occupied(r)) return std::nullopt;
    const uint8_t type = col.rows[static_cast<size_t>(r)].type;
    if (type < node::Short) return std::nullopt;
    std::optional<ElementDescriptor> d = DescriptorOf(type, ctx_.controller);
    if (!d) return std::nullopt;
    int top = r - d->NodeCount() + 1;
    // An operand above the computed top does not belong to this function, so the cell counts as
    // having no element.
    if (top < 1 || top > row) return std::nullopt;
    return Found{top, d->NodeCount(), type};
}

void NetworkEditor::ChangeReference() {
    const int c = net_.cursorColumn, r = net_.cursorRow;
    std::optional<Found> f = FindElement(c, r);
    if (!f) {
        ctx_.screens.Message(msg::NoElement);
        return;
    }
    if (f->type == node::Short) return;
    std::vector<LinkNode> element;
    for (int i = 0; i < f->count; ++i)
        element.push_back(net_.NodeAt(c, f->top + i));
    std::optional<std::pair<int, int>> block;
    // The old destination has to be worked out before AskReference changes the element; SendNode
    // tells the controller about both.
    ElementValid(element, f->type, &block);
    const int index = r - f->top;
    std::string_view prompt = f->count == 1           ? msg::EnterReference
                              : index == f->count - 1 ? msg::BottomReference
                              : index == 0            ? msg::TopReference
                                                      : msg::MiddleReference;
    if (!AskReference(prompt, element, index, f->type)) return;
    net_.At(c).rows[static_cast<size_t>(r)] = element[static_cast<size_t>(index)];
    if (SendNode(c, r, element, f->top, block)) DrawCell(c, r), DrawCursor();
}

// Removes the element at a cell from the controller and the image. A cell without an element
// counts as done, which DeleteWhole relies on: when the steps run a second time, what has already
// gone is passed over.
bool NetworkEditor::DeleteElement(int c, int r) {
    std::optional<Found> f = FindElement(c, r);
    if (!f) return true;
    Column &col = net_.At(c);
    const uint32_t at = net_.address[static_cast<size_t>(c)] + 1 + col.OccupiedAbove(f->top);
    std::vector<LinkNode> element;
    for (int i = 0; i < f->count; ++i)
        element.push_back(net_.NodeAt(c, f->top + i));
    std::optional<std::pair<int, int>> block;
    ElementValid(element, f->type, &block);
    // A loadable that writes discretes is first replaced by itself with length 0 and empty
    // operands. That command names the old block with none in its place, which the plain delete
    // below has no fields for.
    if (IsLoadable(f->type) && block) {
        std::vector<uint8_t> p;
        PutWord(p, 0);
        PutWord(p, 0);
        PutWord(p, block->second);
        PutWord(p, block->first);
        p.push_back(static_cast<uint8_t>(f->count));
        PutAddress(p, at);
        for (int i = 0; i < f->count - 1; ++i)
            PutNode(p, {node::Register, 0});
        PutNode(p, {f->type, static_cast<uint16_t>(f->type / 32)});
        if (!Command(kReplaceElement, p, false)) return false;
    }
    for (int i = 0; i < f->count; ++i) {
        col.header &= static_cast<uint16_t>(~RowBit(f->top + i));
        // Links exist below rows 1 to 6. Those below the element's rows go with it, and row 7 has
        // no such bit.
        if (f->top + i <= 6) col.header &= static_cast<uint16_t>(~LinkBit(f->top + i));
        col.rows[static_cast<size_t>(f->top + i)] = {};
    }
    std::vector<uint8_t> p;
    PutAddress(p, net_.address[static_cast<size_t>(c)]);
    // The header goes out without the element's rows and links, together with the address and the
    // count of the nodes to drop.
    PutHeader(p, col.header);
    const bool coil = f->count == 1 && IsCoil(f->type);
    if (!coil) p.push_back(static_cast<uint8_t>(f->count));
    PutAddress(p, at);
    if (!Command(coil ? kDeleteCoil : kDeleteElement, p, true)) return false;
    for (int k = c + 1; k <= kColumns; ++k)
        if (net_.address[static_cast<size_t>(k)]) net_.address[static_cast<size_t>(k)] -= f->count;
    net_.end -= static_cast<uint32_t>(f->count);
    // While rows or links remain, the column keeps its start. Otherwise it may have become an
    // empty column at the right end, which has to go.
    return col.header != 0 || RemoveEmptyEndColumns(c);
}

// A column left empty at the right end of the network loses its start, and
// so do the empty columns directly to its left.
bool NetworkEditor::RemoveEmptyEndColumns(int column) {
    for (int k = column + 1; k <= kColumns; ++k)
        if (net_.At(k).header) return true;
    for (int k = column; k >= 1 && net_.At(k).header == 0; --k)
        if (!DeleteColumnStart(k)) return false;
    return true;
}

bool NetworkEditor::DeleteUnderCursor() {
    const int c = net_.cursorColumn, r = net_.cursorRow;
    if (!FindElement(c, r)) {
        ctx_.screens.Message(msg::NoElement);
        return false;
    }
    // DeleteElement clears end columns itself, but it returns early when the element is already
    // gone. On a second run the separate call still removes the starts that were left.
    if (!DeleteWhole([this, c, r] { return DeleteElement(c, r) && RemoveEmptyEndColumns(c); }))
        return false;
    // DeleteWhole may have put the cursor back after a fresh read, so the drawing is brought in
    // line with it.
    Draw();
    return true;
}

// The deletes of one edit go in whole: when one fails (refused, or its reply
// lost after the controller carried it out), the network is read again, and
// when the controller holds it part way the edit is carried on from there,
// once.  The edit is rehearsed first on the image, nothing sent, for the
// node count it is to leave.
bool NetworkEditor::DeleteWhole(const std::function<bool()> &steps) {
    const Network before = net_;
    // The rehearsal changes net_ like the real run, and its node count is the goal. Both the flag
    // and the image have to be reset before the real steps, or nothing would be sent and the
    // addresses would be off.
    rehearsing_ = true;
    steps();
    rehearsing_ = false;
    const int whole = net_.NodeCount();
    net_ = before;
    if (steps()) return true;
    // Example: 12 nodes before and 8 wanted. If the fresh read shows 8, only the reply was lost.
    // With 10, the steps run again for the rest. With 12, nothing went in and the edit has failed.
    if (!Read(before.number)) return false;
    // Read puts the cursor at the top left; the user is to find it where it was.
    net_.cursorRow = before.cursorRow, net_.cursorColumn = before.cursorColumn;
    const int now = net_.NodeCount();
    if (now == whole) return true;
    if (now >= before.NodeCount() || now < whole) return false;
    if (steps()) return true;
    Read(before.number);
    return false;
}

void NetworkEditor::ToggleVertical() {
    const int c = net_.cursorColumn, r = net_.cursorRow;
    // The link joins the cursor row to the one below at the right edge of the column, so the last
    // row and the last column cannot have one. A coil or Null node in either row, here or further
    // left, blocks it too.
    bool blocked = c == kColumns || r == kRows;
    for (int col = 1; !blocked && col <= c; ++col)
        for (int row = r; row <= r + 1; ++row)
            if (net_.At(col).Occupied(row)) {
                uint8_t t = net_.NodeAt(col, row).type;
                if (IsCoil(t) || t == node::Null) blocked = true;
            }
    if (blocked) {
        ctx_.screens.Message(msg::VerticalShortBlocked);
        return;
    }
    const Network before = net_;
    if (!CreateColumnStarts(c)) {
        TakeBackColumnStarts(before);
        return;
    }
    Column &col = net_.At(c);
    // The same key sets the link or takes it away. No node is added, so overwriting the start node
    // with the new header is enough and no address moves.
    col.header ^= LinkBit(r);
    std::vector<uint8_t> p{1};
    PutAddress(p, net_.address[static_cast<size_t>(c)]);
    PutNode(p, ColumnStart(col.header));
    if (!Command(kOverwriteNodes, p, false)) {
        TakeBackColumnStarts(before);
        return;
    }
    Draw();
}

// ---------------------------------------------------------------- new network

void NetworkEditor::NewNetwork() {
    std::string answer = plat::Trim(ctx_.screens.Prompt(msg::EnterNetwork));
    uint32_t at = ctx_.controller.logicStart;
    int number = 1;
    bool startOfLogic = false;
    if (!answer.empty() && (std::toupper(static_cast<unsigned char>(answer[0])) == 'S' ||
                            std::toupper(static_cast<unsigned char>(answer[0])) == 'E')) {
        const bool atStart = std::toupper(static_cast<unsigned char>(answer[0])) == 'S';
        std::optional<long> n = TypedNumber(plat::Trim(answer.substr(1)));
        if (!n) n = 0;
        // S, S0 and S1 all mean the start of the logic, which needs no question to the controller.
        if (atStart && *n <= 1) {
            startOfLogic = true;
        } else {
            if (*n < 1 || *n > ctx_.controller.segmentCount) {
                ctx_.screens.Message(msg::BadSegmentNumber);
                return;
            }
            int last = 0;
            std::optional<uint32_t> end =
                SegmentEnd(static_cast<int>(atStart ? *n - 1 : *n), &last);
            if (!end) {
                ctx_.screens.Message(msg::CommunicationError);
                return;
            }
            // If segment 2 ends at address 500 with network 12, S3 inserts at 501, behind that
            // end, and E2 at 500, still before it; the new network is number 13 in both cases.
            at = atStart ? *end + 1 : *end;
            number = last + 1;
        }
    } else {
        std::optional<long> n =
            answer.empty() ? std::optional<long>(net_.number + 1) : TypedNumber(answer);
        if (!n || *n > kLastNetwork) {
            ctx_.screens.Message(msg::BadNetworkNumber);
            return;
        }
        if (*n == 0) {
            startOfLogic = true;
        } else {
            // Locate writes into net_, but the old network stays on the screen until the new one
            // has gone in, so the image is put back on each path.
            Network before = net_;
            Located found = Locate(static_cast<int>(*n));
            // A number beyond the last network is answered with the last one:
            // the new network goes after it.
            bool beyond = false;
            if (found == Located::Adjusted) {
                // Asked for 20 with 12 as the last network, the controller offers 12. As 12 is
                // less than 20, the new network goes behind its end as number 13.
                beyond = net_.number < *n;
                found = Locate(net_.number);
            }
            if (found == Located::Found) {
                at = beyond ? net_.end + 1 : net_.start;
                number = beyond ? net_.number + 1 : net_.number;
            } else if (found == Located::Empty) {
                startOfLogic = true;
            } else {
                net_ = before;
                ctx_.screens.Message(found == Located::Adjusted ? msg::BadNetworkNumber
                                                                : msg::CommunicationError);
                return;
            }
            net_ = before;
        }
    }
    if (startOfLogic) at = ctx_.controller.logicStart, number = 1;
    std::vector<uint8_t> p{1};
    PutAddress(p, at);
    PutNode(p, {node::NetworkStart, 0});
    // When the insert fails, the network shown before is still the one in the image, and nothing
    // is read.
    if (!Command(kInsertNodes, p, true)) return;
    Read(number);
}

// ---------------------------------------------------------------- power flow

bool NetworkEditor::PowerFlowPass() {
    if (!powerFlowAllowed_ || !ctx_.link.LoggedIn() || !net_.Shown() || ctx_.controllerStopped)
        return false;
    std::vector<uint8_t> p;
    PutWord(p, net_.number);
    plclink::LinkRequest r = ctx_.link.Programming().Programming(kPowerFlow, p);
    r.replyLength = kPowerBits + kColumns;
    if (!ctx_.link.Send(r)) return true;
    std::array<uint8_t, kColumns> bits{};
    for (int e = 0; e < kColumns; ++e)
        bits[static_cast<size_t>(e)] = ctx_.link.Reply().Byte(kPowerBits + static_cast<size_t>(e));
    // The same bits with the paint still in place need no work. After a cursor move or a new
    // network powerShown_ is false and the pass paints regardless.
    if (powerShown_ && bits == power_) return true;
    power_ = bits;
    powerShown_ = true;

    const common::ColourTable &colours = ctx_.screens.Frame().Colours();
    auto entry = [&](int i, int fallback) {
        // A colour table that was read with too few slots gets the fallback attribute.
        return static_cast<uint8_t>(colours.slotsRead > i ? colours[i] : fallback);
    };
    const uint8_t powered = entry(36, 28), unpowered = entry(37, 23);
    plat::Screen &s = ctx_.screens.Screen();
    const int cursorRow = 3 * net_.cursorRow + 1, cursorColumn = 7 * net_.cursorColumn - 5;
    for (int e = 0; e < kColumns; ++e) {
        bool present[kRows + 2] = {};
        for (int row = 1; row <= kRows; ++row)
            present[row] = bits[static_cast<size_t>(e)] & (0x80 >> (row - 1));
        if (e > 0)
            for (int pass = 0; pass < 6; ++pass)
                for (int row = 1; row < kRows; ++row)
                    if (net_.At(e).LinkBelow(row) && (present[row] || present[row + 1]))
                        present[row] = present[row + 1] = true;
        // Junction e is the right edge of column e: for 3 it is position 22, the last character of
        // the cell that starts at 16. Junction 0 is the left rail.
        const int junction = e == 0 ? 1 : 7 * e + 1;
        for (int row = 1; row <= kRows; ++row) {
            uint8_t attr = present[row] ? powered : unpowered;
            auto paint = [&](int y, int x) {
                // The cursor's cell keeps its reversed colours, or the cursor would vanish with
                // each pass.
                if (y == cursorRow && x == cursorColumn) return;
                if (s.At(y, x).attr != attr) s.SetAttr(y, x, attr);
            };
            const int y = 3 * row + 1;
            paint(y, junction);
            paint(y, junction + 1);
            // The two lines below the row belong to the vertical link, which the last row does not
            // have.
            if (row <= 6) {
                paint(y + 1, junction);
                paint(y + 2, junction);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- menus

void NetworkEditor::RunEditorMenu() {
    // Wraps a menu action so that it runs only with a network on the screen. The action is held by
    // value, since this function's argument is gone by the time the item is chosen. Items return
    // false to stay in the menu, and Prev returns true to leave it.
    auto needsNetwork = [this](std::function<void()> then) {
        return [this, then] {
            if (!net_.Shown())
                ctx_.screens.Message(msg::NoNetwork);
            else
                then();
            return false;
        };
    };
    Menu m("Rd/net Newnet Ins/dl Clear  Asced  Tabed  Ledit  Prev",
           {{"Rd/net",
             [this] {
                 std::string answer = plat::Trim(ctx_.screens.Prompt(msg::EnterNetwork));
                 // An empty answer asks for the network after the one shown.
                 std::optional<long> n =
                     answer.empty() ? std::optional<long>(net_.number + 1) : TypedNumber(answer);
                 if (!n || *n < 1 || *n > kLastNetwork)
                     ctx_.screens.Message(msg::BadNetworkNumber);
                 else
                     Read(static_cast<int>(*n));
                 return false;
             }},
            {"Newnet",
             [this] {
                 NewNetwork();
                 return false;
             }},
            {"Ins/dl", needsNetwork([this] { ColumnRowMenu(); })},
            {"Clear", needsNetwork([this] { ClearNetwork(); })},
            {"Asced",
             [this] {
                 OpenOther(ctx_.openMessages);
                 return false;
             }},
            {"Tabed",
             [this] {
                 OpenOther(ctx_.openReferences);
                 return false;
             }},
            {"Ledit", needsNetwork([this] { ElementMenus(); })},
            {"Prev", [] { return true; }}});
    // Keys that the menu does not use itself move the cursor, change networks or edit, so the
    // editing keys work while the menu is up.
    m.otherKey = [this](plat::KeyCode k) { EditorKey(k); };
    RunMenu(ctx_.screens, m);
}

// Builds the menu from which elements are placed. Groups -1 to -3 are the fixed relay, timer and
// counter, and math menus; 0 to 3 list the controller's loadable functions. The text depends on
// the descriptors of the moment, so the menu is built anew each time it is opened.
Menu NetworkEditor::GroupMenu(int group) {
    std::vector<MenuItem> items;
    auto place = [this](uint8_t type) {
        return [this, type] {
            Place(type);
            return false;
        };
    };
    auto verts = [this] {
        ToggleVertical();
        return false;
    };
    std::string text;
    if (group < 0) {
        // The numbers are the node types handed to Place.
        static const std::array<std::pair<const char *, std::vector<std::pair<const char *, int>>>,
                                3>
            kMenus = {{
                {"─┤ ├─  ─┤/├─  ─┤p├─  ─┤N├─  ─────  ─( )─  ─(L)─  Verts  Prev",
                 {{"─┤ ├─", 8},
                  {"─┤/├─", 9},
                  {"─┤p├─", 10},
                  {"─┤N├─", 11},
                  {"─────", 7},
                  {"─( )─", 12},
                  {"─(L)─", 13}}},
                {"Tmr.01 Tmr0.1 Tmr1.0  Uctr   Dctr  Verts  Prev",
                 {{"Tmr.01", 23}, {"Tmr0.1", 22}, {"Tmr1.0", 21}, {"Uctr", 20}, {"Dctr", 19}}},
                {" Add    Sub    Mul    Div   Skipr  Skipc  Verts  Prev",
                 {{"Add", 24},
                  {"Sub", 25},
                  {"Mul", 26},
                  {"Div", 27},
                  {"Skipr", 15},
                  {"Skipc", 14}}},
            }};
        // Group -1 takes entry 0, and -3 entry 2.
        const auto &menu = kMenus[static_cast<size_t>(-group - 1)];
        text = plat::Utf8ToCp437(menu.first);
        for (const auto &[label, type] : menu.second)
            items.push_back({plat::Utf8ToCp437(label), place(static_cast<uint8_t>(type))});
    } else {
        text = std::string(80, ' ');
        for (int i = 0; i < kLoadableGroupSize; ++i) {
            const auto &d = ctx_.controller.loadable[static_cast<size_t>(8 * group + i)];
            std::string name = d ? d->Name() : std::string(4, ' ');
            text.replace(static_cast<size_t>(7 * i), 4, name);
            // An empty slot still gets the type that belongs there, and Place then answers that
            // there is no such function. Slot 2 of group 1 is 64 + 28 + 1 = 93, which
            // DescriptorSlot leads back to 2 + 8 = 10.
            uint8_t type = d ? d->Type() : static_cast<uint8_t>(i * 32 + 28 + group);
            // The item's position counts from 1 and the text offset from 0, hence the 1 added. It
            // has to move together with the offset in the line that writes the name.
            items.push_back({name, place(type), 7 * i + 1});
        }
        text.replace(56, 11, "Verts  Prev");
        items.push_back({"Verts", verts, 57});
        items.push_back({"Prev", [] { return true; }, 64});
        Menu m(text, items);
        m.otherKey = [this](plat::KeyCode k) { ElementMenuKey(k); };
        return m;
    }
    items.push_back({"Verts", verts});
    items.push_back({"Prev", [] { return true; }});
    Menu m(text, items);
    m.otherKey = [this](plat::KeyCode k) { ElementMenuKey(k); };
    return m;
}

// ---------------------------------------------------------------- columns and rows

bool NetworkEditor::EmptyColumn(int column) {
    // From the bottom up, the function node of a block is met first and takes its operands along,
    // so the rows above are already free when the loop reaches them.
    for (int row = kRows; row >= 1; --row)
        if (net_.At(column).Occupied(row) && !DeleteElement(column, row)) return false;
    return true;
}

// Drops a column's start node; the column has to be empty by then. A column without one counts as
// done. The later addresses move down by one, but the columns keep their numbers in the image, so
// DeleteColumn reads the network again afterwards.
bool NetworkEditor::DeleteColumnStart(int column) {
    const uint32_t start = net_.address[static_cast<size_t>(column)];
    if (!start) return true;
    std::vector<uint8_t> p{1};
    PutAddress(p, start);
    if (!Command(kDeleteNodes, p, true)) return false;
    net_.address[static_cast<size_t>(column)] = 0;
    for (int k = column + 1; k <= kColumns; ++k)
        if (net_.address[static_cast<size_t>(k)]) --net_.address[static_cast<size_t>(k)];
    --net_.end;
    return true;
}

void NetworkEditor::InsertColumn() {
    const int c = net_.cursorColumn;
    // With a start in the last column there is no room to move the columns to the right.
    if (net_.address[kColumns]) return;
    // Only where the column to the left has a start to insert after.
    if (c > 1 && !net_.address[static_cast<size_t>(c - 1)]) return;
    std::vector<uint8_t> p{1};
    PutAddress(p, net_.AddressAfter(c - 1));
    PutNode(p, ColumnStart(0));
    Command(kInsertNodes, p, true);
    // The columns from the cursor on have new numbers now. A fresh read sorts that out and also
    // shows the true state if the insert failed.
    Read(net_.number);
}

void NetworkEditor::DeleteColumn() {
    const int c = net_.cursorColumn, r = net_.cursorRow;
    DeleteWhole([this, c] { return EmptyColumn(c) && DeleteColumnStart(c); });
    // Needed after success as well, since the columns to the right have moved one to the left.
    // Read resets the cursor, which is then put back.
    Read(net_.number);
    MoveCursor(r, c);
}

// Moves the rows from the cursor row down by one (Insrow) or up by one over
// the cursor row (Delrow) in every column that allows it.
void NetworkEditor::ShiftRows(bool insert) {
    // Bits 0 to 6 of a header are rows 1 to 7, and bits 7 to 12 the links below rows 1 to 6. Each
    // mask picks the rows and links from the cursor row down. Only headers are rewritten: the
    // nodes lie packed in row order, so they follow their bits to the new rows.
    static constexpr uint16_t kInsertMasks[] = {0x1FFF, 0x1F7E, 0x1E7C, 0x1C78, 0x1870, 0x1060};
    static constexpr std::pair<uint16_t, uint16_t> kDeleteMasks[] = {
        {0x1FFF, 0x1F7E}, {0x1F7E, 0x1E7C}, {0x1E7C, 0x1C78}, {0x1C78, 0x1870},
        {0x1870, 0x1060}, {0x1060, 64},     {64, 0}};
    const int r = net_.cursorRow;
    if (insert && r == kRows) return;
    int last = kColumns;
    if (insert) {
        for (int c = 1; c <= kColumns; ++c)
            if (net_.At(c).Occupied(kRows)) return;
    } else {
        bool elementInRow = false;
        for (int c = 1; c <= kColumns; ++c)
            elementInRow |= net_.At(c).Occupied(r) && net_.NodeAt(c, r).type >= node::Short;
        if (elementInRow)
            for (int c = kColumns; c >= 1; --c)
                for (int row = 1; row <= kRows; ++row)
                    if (net_.At(c).Occupied(row) && IsCoil(net_.NodeAt(c, row).type)) last = c;
    }
    for (int c = 1; c <= last; ++c) {
        const Column &col = net_.At(c);
        if (!net_.address[static_cast<size_t>(c)] || col.header == 0) continue;
        const uint8_t here = col.Occupied(r) ? net_.NodeAt(c, r).type : 0;
        const bool above = r > 1 && col.Occupied(r - 1) && IsOperand(net_.NodeAt(c, r - 1).type);
        // An operand right above means that the cursor row lies inside a block, which the shift
        // would tear apart.
        if (above) continue;
        if (insert &&
            (here == node::SkipConstant || here == node::SkipRegister || here >= node::DownCounter))
            continue;
        // Delrow leaves a column alone when an element stands in the cursor row, as clearing its
        // row bit would leave the node without a row.
        if (!insert && here >= node::Short) continue;
        uint16_t h = col.header;
        if (insert) {
            const uint16_t m = kInsertMasks[r - 1];
            // Rows 2 and 4 (0x0A) with a row inserted at 3: bit 3 moves to bit 4 and row 2 stays,
            // giving 0x12, rows 2 and 5.
            h = static_cast<uint16_t>((((h & m) << 1) | (h & ~m)) & kHeaderMask);
        } else {
            const auto [m, m2] = kDeleteMasks[r - 1];
            // Rows 2 and 4 with row 3 deleted: the first mask clears rows 3 and below, the second
            // brings row 4 up, giving 0x06, rows 2 and 3.
            h = static_cast<uint16_t>((h & ~m) | ((h & m2) >> 1));
        }
        std::vector<uint8_t> p{1};
        PutAddress(p, net_.address[static_cast<size_t>(c)]);
        PutNode(p, ColumnStart(h));
        // Columns already rewritten stay as they are when one fails; the read below shows how far
        // it got.
        if (!Command(kOverwriteNodes, p, false)) break;
    }
    Read(net_.number);
    if (insert) MoveCursor(r, 1);
}

void NetworkEditor::ColumnRowMenu() {
    Menu m("Inscol Delcol Insrow Delrow Prev", {{"Inscol",
                                                 [this] {
                                                     InsertColumn();
                                                     return false;
                                                 }},
                                                {"Delcol",
                                                 [this] {
                                                     DeleteColumn();
                                                     return false;
                                                 }},
                                                {"Insrow",
                                                 [this] {
                                                     ShiftRows(true);
                                                     return false;
                                                 }},
                                                {"Delrow",
                                                 [this] {
                                                     ShiftRows(false);
                                                     return false;
                                                 }},
                                                {"Prev", [] { return true; }}});
    m.otherKey = [this](plat::KeyCode k) { EditorKey(k); };
    RunMenu(ctx_.screens, m);
}

// Deletes all elements after one confirmation and the network itself after a second. The columns
// go from the right, so that each emptied one is at the end of the network and its start can be
// removed too.
void NetworkEditor::ClearNetwork() {
    if (!ctx_.screens.Confirm("CLEAR NETWORK")) return;
    const int number = net_.number;
    // A column left with links only goes too: its links went with the
    // elements they joined, and a column start left behind a deleted
    // network start would join the network before it.
    const bool cleared = DeleteWhole([this] {
        for (int c = kColumns; c >= 1; --c) {
            if (!EmptyColumn(c)) return false;
            if ((net_.At(c).header & kRowBits) == 0 && net_.LastColumn() <= c &&
                !DeleteColumnStart(c))
                return false;
        }
        return true;
    });
    // Asked only when no column is left, since a network start may not go while columns still hang
    // on it.
    if (cleared && net_.LastColumn() == 0 && ctx_.screens.Confirm("DELETE NETWORK"))
        DeleteNetworkStart();
    // Read under the old number. After a deletion that may be the network that followed, or the
    // controller offers another one.
    Read(number);
}

// The start node of the network shown, which is empty.  A delete whose reply
// is lost is told from one that did not go in by the end of the network's
// segment (the next network may be empty too); one that did not go in is
// sent once more.
void NetworkEditor::DeleteNetworkStart() {
    std::vector<uint8_t> p{1};
    PutAddress(p, net_.address[0] ? net_.address[0] : net_.start);
    const std::optional<uint32_t> end = SegmentEnd(net_.segment, nullptr);
    // Without the first segment end there is nothing to compare with, so a failed delete is not
    // tried again.
    if (Command(kDeleteNodes, p, true) || !end) return;
    const std::optional<uint32_t> now = SegmentEnd(net_.segment, nullptr);
    // If the end was 500 and is still 500, the start node is still there and the delete goes out
    // again. At 499 only the reply was lost, and a repeat would hit the next network.
    if (now && *now == *end) Command(kDeleteNodes, p, true);
}

// ---------------------------------------------------------------- search

std::optional<ReferenceNumbering::External> NetworkEditor::ReferenceOf(const LinkNode &n) const {
    if (IsDiscreteNode(n.type)) return ctx_.controller.numbering.DiscreteOf(n.value);
    // A register node still at 0 has no reference, and neither do constants and loadable function
    // nodes.
    if (IsRegisterNode(n.type) && n.value) return ctx_.controller.numbering.RegisterOf(n.value);
    return std::nullopt;
}

std::string NetworkEditor::MnemonicLine(const ReferenceNumbering::External &ref) const {
    static constexpr mnemonic::Section kSections[] = {
        mnemonic::Section::Coils, mnemonic::Section::Inputs, mnemonic::Section::Coils,
        mnemonic::Section::InputRegisters, mnemonic::Section::HoldingRegisters};
    mnemonic::Record record;
    try {
        if (!ctx_.mnemonicFile.empty())
            if (auto r = mnemonic::ReadReference(
                    ctx_.files, ctx_.mnemonicFile,
                    {kSections[static_cast<size_t>(ref.referenceClass)], ref.number}))
                record = *r;
    } catch (const plat::IoError &) {
        // A mnemonic file that went away shows blanks.
    }
    const std::string number = plat::ZeroPadded(ref.referenceClass * 10000 + ref.number, 5);
    // The fields are 5, 5 and 48 characters wide, so the name starts at position 15 and the
    // comment at 29; EditMnemonic edits at these very places.
    return FormatUsing("REF=\\   \\ MNE=\\   \\ COMMENT=\\" + std::string(46, ' ') + "\\",
                       {number, record.Name(), record.Comment()});
}

void NetworkEditor::ShowKey() {
    std::string reference = "     ";
    // A class below 0 marks a bare value taken from a constant or a loadable, shown as it stands:
    // 120 gives "00120".
    if (key_.hasReference)
        reference = key_.referenceClass < 0
                        ? plat::ZeroPadded(key_.value, 5)
                        : plat::ZeroPadded(key_.referenceClass * 10000 + key_.number, 5);
    const std::string name = SearchName(key_.type, ctx_.controller);
    ctx_.screens.Message(FormatUsing("REFERENCE= \\   \\  FUNCTION= \\  \\ ", {reference, name}));
}

// Sets the reference half of the search key and leaves the function half, so the two can be
// combined. A short form is a coil here: "12" means 00012. A bad answer keeps the old key.
void NetworkEditor::SearchReference() {
    std::optional<TypedReference> typed =
        ParseTypedReference(ctx_.screens.Prompt(msg::EnterReference));
    std::optional<uint16_t> internal;
    if (typed)
        internal = ctx_.controller.numbering.Internal(typed->referenceClass,
                                                      static_cast<int>(typed->number));
    if (!internal) {
        ctx_.screens.Message(msg::BadReference);
        return;
    }
    key_.hasReference = true;
    key_.referenceClass = typed->referenceClass, key_.number = static_cast<int>(typed->number);
    key_.value = *internal;
    // Sends the next search back to the start of the logic, because the last find belongs to
    // another key.
    key_.fromStart = true;
    ShowKey();
}

// Steps through the function types, one at a time up to Div and then through the loadables, which
// lie 32 apart. Forward from Div it goes 28, 60, up to 252, then 29, 61, up to 253, and after 255
// back to Short. Going back takes the same path in reverse: 60, 28, Div; and 29 leads to 252.
void NetworkEditor::StepFunction(bool back) {
    int t = key_.type;
    if (!back) {
        if (t < node::Short)
            t = node::Short;
        else if (t < node::Div)
            ++t;
        else if (t == node::Div)
            t = 28;
        else if (t + 32 <= 255)
            t += 32;
        else
            t = (t & 3) < 3 ? 28 + (t & 3) + 1 : node::Short;
    } else {
        if (t <= node::Short)
            t = 255;
        else if (t <= 28)
            --t;
        else if (t - 32 >= 28)
            t -= 32;
        else
            t = 224 + 28 + (t & 3) - 1;
    }
    key_.type = static_cast<uint8_t>(t);
    key_.fromStart = true;
    ShowKey();
}

void NetworkEditor::EditMnemonic() {
    if (ctx_.mnemonicFile.empty()) return;
    std::optional<TypedReference> typed =
        ParseTypedReference(ctx_.screens.Prompt(msg::EnterReference));
    // The reference has to be typed in full and exist in the controller; this also keeps classes 2
    // and 5 out of the section table below.
    if (!typed || typed->shortForm ||
        !ctx_.controller.numbering.Internal(typed->referenceClass,
                                            static_cast<int>(typed->number))) {
        ctx_.screens.Message(msg::BadReference);
        return;
    }
    static constexpr mnemonic::Section kSections[] = {
        mnemonic::Section::Coils, mnemonic::Section::Inputs, mnemonic::Section::Coils,
        mnemonic::Section::InputRegisters, mnemonic::Section::HoldingRegisters};
    const mnemonic::Reference ref{kSections[static_cast<size_t>(typed->referenceClass)],
                                  static_cast<int>(typed->number)};
    try {
        std::optional<mnemonic::Record> record =
            mnemonic::ReadReference(ctx_.files, ctx_.mnemonicFile, ref);
        if (!record) {
            ctx_.screens.Message(msg::BadReference);
            return;
        }
        ctx_.screens.Show(MnemonicLine({typed->referenceClass, static_cast<int>(typed->number)}));
        // The positions follow from the line that MnemonicLine has just shown; a change to its
        // layout has to be made here too.
        record->SetName(EditLine(ctx_.screens, record->Name(), 5, 2, 15));
        record->SetComment(EditLine(ctx_.screens, record->Comment(), 48, 2, 29));
        mnemonic::WriteReference(ctx_.files, ctx_.mnemonicFile, ref, *record);
    } catch (const plat::IoError &e) {
        ctx_.screens.Message(MnemonicFailure(e));
    }
    ctx_.screens.ClearRow2();
    // The cells show the mnemonics, so the drawing is renewed to bring in the new name.
    Draw();
}

void NetworkEditor::EditNetworkComment() {
    std::string answer = plat::Trim(ctx_.screens.Prompt(msg::EnterNetwork));
    std::optional<long> n = TypedNumber(answer);
    std::optional<mnemonic::NetworkComment> lines;
    try {
        if (n && *n >= 1 && *n <= kLastNetwork && !ctx_.mnemonicFile.empty())
            lines =
                mnemonic::ReadNetworkComment(ctx_.files, ctx_.mnemonicFile, static_cast<int>(*n));
    } catch (const plat::IoError &) {
    }
    // A bad number, no mnemonic file and a failed read all end here, as each leaves lines empty.
    if (!lines) {
        ctx_.screens.Message(msg::BadNetworkNumber);
        return;
    }
    bool changed = false;
    for (int i = 0; i < mnemonic::kLinesPerNetwork; ++i) {
        mnemonic::Record &line = (*lines)[static_cast<size_t>(i)];
        // The heading is 24 characters long, so the comment starts at position 25, where EditLine
        // works.
        ctx_.screens.Show(FormatUsing("NETWORK #### COMMENT #  ", {*n, long{i + 1}}) +
                          std::string(line.Line()));
        std::string edited = EditLine(ctx_.screens, line.Line(), 53, 2, 25);
        // Padded to the full 53 characters, so that trailing blanks lost in the editing do not
        // count as a change.
        edited.resize(53, ' ');
        if (edited != line.Line()) line.SetLine(edited), changed = true;
    }
    try {
        // The file is written once for all lines, and not at all when none was changed.
        if (changed)
            mnemonic::WriteNetworkComment(ctx_.files, ctx_.mnemonicFile, static_cast<int>(*n),
                                          *lines);
    } catch (const plat::IoError &e) {
        ctx_.screens.Message(MnemonicFailure(e));
    }
    ctx_.screens.ClearRow2();
}

// Looks for the next node that fits the search key and puts the cursor on it. The search goes on
// behind the last find, or from the start of the logic when the key is new or the last search
// found nothing.
void NetworkEditor::NextFound() {
    // A key with neither reference nor function would match nothing in particular, so no search is
    // sent.
    if (!key_.hasReference && key_.type == node::Short) return;
    const uint32_t from = key_.fromStart ? ctx_.controller.logicStart : key_.lastFound + 1;
    std::vector<uint8_t> p;
    PutAddress(p, from);
    uint8_t sub;
    // A reference alone is searched by class and number. With a function, or for a bare value, the
    // node itself is compared: type and value, then a byte for each of their three bytes, 255
    // where it counts and 0 where the value is left open.
    if (key_.hasReference && key_.type == node::Short && key_.referenceClass >= 0) {
        sub = kSearchReference;
        p.push_back(static_cast<uint8_t>(key_.referenceClass));
        PutWord(p, key_.number);
    } else {
        sub = kSearchNode;
        p.push_back(key_.type);
        PutWord(p, key_.hasReference ? key_.value : 0);
        p.push_back(255);
        p.push_back(key_.hasReference ? 255 : 0);
        p.push_back(key_.hasReference ? 255 : 0);
    }
    plclink::LinkRequest r = ctx_.link.Programming().Programming(sub, p);
    r.acknowledgePolling = true;
    r.replyLength = 3;
    const bool answered = ctx_.link.Send(r);
    const plclink::LinkReply &reply = ctx_.link.Reply();
    if (!answered && ctx_.link.Status() != kLinkNak) {
        ctx_.screens.Message(msg::CommunicationError);
        return;
    }
    if (!answered || reply.Byte(2) == 2 || reply.Size() < 16) {
        // The next search starts again at the top, so repeated use goes round the logic.
        key_.fromStart = true;
        ctx_.screens.Message(msg::NotFound);
        return;
    }
    const uint32_t found = reply.Word(6);
    const int networks = reply.Word(14);
    // The reply counts networks from where the search began. From the start of the logic that is
    // the number itself; otherwise it is added to the number shown: network 5 and a count of 2
    // give 7.
    const int number = key_.fromStart ? networks : net_.number + networks;
    key_.lastFound = found;
    key_.fromStart = false;
    if (!Read(std::clamp(number, 1, kLastNetwork))) return;
    int column = 1;
    // The node lies in the last column whose start is not beyond it. The addresses are those of
    // the network just read.
    for (int c = 1; c <= kColumns; ++c)
        if (net_.address[static_cast<size_t>(c)] && net_.address[static_cast<size_t>(c)] <= found)
            column = c;
    // The k-th node after the column start is the k-th occupied row. Start 100 and found 103 give
    // the third occupied row from the top.
    const uint32_t k = found - net_.address[static_cast<size_t>(column)];
    int row = kRows;
    for (int r = 1, seen = 0; r <= kRows; ++r)
        if (net_.At(column).Occupied(r) && ++seen == static_cast<int>(k)) {
            row = r;
            break;
        }
    MoveCursor(row, column);
}

void NetworkEditor::KeyFromNode() {
    const LinkNode &n = net_.NodeAt(net_.cursorColumn, net_.cursorRow);
    // Empty cells and types below the contacts leave the key as it was.
    if (!net_.At(net_.cursorColumn).Occupied(net_.cursorRow) || n.type < node::NoContact) return;
    key_ = SearchKey{};
    key_.type = n.type;
    if (auto ref = ReferenceOf(n)) {
        key_.hasReference = true;
        key_.referenceClass = ref->referenceClass, key_.number = ref->number;
        key_.value = n.value;
    } else if (IsConstantNode(n.type) || IsLoadable(n.type)) {
        key_.hasReference = true;
        // There is no reference behind the value, so class -1 makes NextFound compare the node's
        // raw value. For a loadable that value holds the table length too.
        key_.referenceClass = -1;
        key_.value = n.value;
    }
    ShowKey();
}

void NetworkEditor::SearchMenu() {
    // Turns a member function into a menu action that leaves the menu open.
    auto item = [this](void (NetworkEditor::*action)()) {
        return [this, action] {
            (this->*action)();
            return false;
        };
    };
    Menu m(" Sref  Sfunc  Mnedit Netcom ClearS NextS  Snode  Prev",
           {{"Sref", item(&NetworkEditor::SearchReference)},
            {"Sfunc",
             [this] {
                 StepFunction(false);
                 return false;
             }},
            {"Mnedit", item(&NetworkEditor::EditMnemonic)},
            {"Netcom", item(&NetworkEditor::EditNetworkComment)},
            {"ClearS",
             [this] {
                 key_ = SearchKey{};
                 ShowKey();
                 return false;
             }},
            {"NextS", item(&NetworkEditor::NextFound)},
            {"Snode", item(&NetworkEditor::KeyFromNode)},
            {"Prev", [] { return true; }}});
    m.otherKey = [this](plat::KeyCode k) { ElementMenuKey(k); };
    m.space = [this](int highlighted) {
        // Item 1 is Sfunc, counted from 0: choosing it steps forward through the functions, and
        // the space bar steps back.
        if (highlighted == 1) StepFunction(true);
    };
    RunMenu(ctx_.screens, m);
}

// ---------------------------------------------------------------- F1, F2

void NetworkEditor::StepReferences() {
    if (!net_.Shown()) return;
    int column = net_.cursorColumn, row = net_.cursorRow;
    for (;;) {
        // The next cell down the column, then on to the next column.
        if (++row > kRows) row = 1, ++column;
        if (column > kColumns) {
            MoveCursor(1, 1);
            return;
        }
        const LinkNode &n = net_.NodeAt(column, row);
        // Constants and loadable function nodes have no reference to show and are passed over,
        // like empty cells, Null nodes and shorts.
        if (!net_.At(column).Occupied(row) || n.type < node::NoContact ||
            n.type == node::SkipConstant || n.type == node::Constant || n.type > node::Div)
            continue;
        MoveCursor(row, column);
        if (auto ref = ReferenceOf(n))
            ctx_.screens.Show(MnemonicLine(*ref));
        else
            ctx_.screens.ClearRow2();
        plat::KeyCode k = ctx_.screens.Frame().WaitKey();
        // F1 goes on to the next reference. Another key ends the walk and is used up by that, with
        // the cursor left where it is.
        if (!common::IsExtended(k, common::scan::F1)) {
            ctx_.screens.ClearRow2();
            return;
        }
    }
}

void NetworkEditor::NextCommentLine() {
    if (!net_.Shown()) return;
    if (commentNetwork_ != net_.number) commentNetwork_ = net_.number, commentLine_ = 0;
    commentLine_ = commentLine_ % mnemonic::kLinesPerNetwork + 1;
    std::string text(53, ' ');
    try {
        if (!ctx_.mnemonicFile.empty())
            if (auto lines =
                    mnemonic::ReadNetworkComment(ctx_.files, ctx_.mnemonicFile, net_.number))
                text = std::string((*lines)[static_cast<size_t>(commentLine_ - 1)].Line());
    } catch (const plat::IoError &) {
    }
    ctx_.screens.Show(
        FormatUsing("NETWORK #### COMMENT #  ", {long{net_.number}, long{commentLine_}}) + text);
}

void NetworkEditor::OpenOther(const std::function<void()> &editor) {
    // An editor that was not supplied makes the menu item do nothing.
    if (!editor) return;
    editor();
    // The other editor has used the screen, so the frame comes first and the network is drawn into
    // it from the image, without asking the controller.
    ctx_.screens.DrawEditorScreen();
    Draw();
}

// The first menu level for elements. Its numbers are the groups of GroupMenu: negative for the
// fixed menus, 0 to 3 for the loadables.
void NetworkEditor::ElementMenus() {
    auto open = [this](int group) {
        return [this, group] {
            RunMenu(ctx_.screens, GroupMenu(group));
            return false;
        };
    };
    Menu m("Relay  Tmrctr  Math  Dxmove Dxmatr Ascii  Dxextr Specil  Prev",
           {{"Relay", open(-1)},
            {"Tmrctr", open(-2)},
            {"Math", open(-3)},
            {"Dxmove", open(0)},
            {"Dxmatr", open(1)},
            {"Ascii", open(2)},
            {"Dxextr", open(3)},
            {"Specil",
             [this] {
                 SearchMenu();
                 return false;
             }},
            {"Prev", [] { return true; }}});
    m.otherKey = [this](plat::KeyCode k) { ElementMenuKey(k); };
    RunMenu(ctx_.screens, m);
}

// Adds F6, which opens the reference editor, to the editing keys; RunEditorMenu has its own item
// for that and passes its keys to EditorKey directly.
void NetworkEditor::ElementMenuKey(plat::KeyCode key) {
    if (common::IsExtended(key, common::scan::F6))
        OpenOther(ctx_.openReferences);
    else
        EditorKey(key);
}

} // namespace vkt8
