// The network's references and the project's mnemonic files: references
// from mnemonics through the index, mnemonics from references, editing the
// mnemonic entries of the network's references and the network's comment
// lines in place.  A missing or too short mnemonic or index file makes these
// functions do nothing.
#include <cstdio>

#include "ladedit/editor.h"
#include "mnemonic/mnemonic_io.h"

namespace ladedit {

using namespace ladder;
namespace slot = common::slot;
using mnemonic::Section;

namespace {

// Accepted-kind mask bits of the four reference kinds.
constexpr int kCoilKind = 64, kInputKind = 32, kInputRegisterKind = 8, kHoldingRegisterKind = 4;
// The four bits add up to 108; MnemonicRefer passes over a node whose mask has none of them.
constexpr int kReferenceKinds = kCoilKind | kInputKind | kInputRegisterKind | kHoldingRegisterKind;

bool HoldsDiscrete(int type) {
    return IsContact(type) || IsCoil(type) || type == kDiscrete;
}

// Other sections give 0, which meets no mask, so the caller treats such a reference as not
// accepted.
int KindBit(Section s) {
    switch (s) {
    case Section::Coils:
        return kCoilKind;
    case Section::Inputs:
        return kInputKind;
    case Section::InputRegisters:
        return kInputRegisterKind;
    case Section::HoldingRegisters:
        return kHoldingRegisterKind;
    default:
        return 0;
    }
}

// Discrete values count from 0, so 0 is coil 1 and an empty node needs -1; register values use 0
// for empty. The choice goes by the type the node has now, so a change of type must come first.
void RemoveReference(Node &n) {
    n.value = HoldsDiscrete(n.Type()) ? -1 : 0;
}

// The type is the low five bits of the code and the upper three stay as they are. The new type
// must lie in 0 to 31, or it would spill into them.
void Retype(Node &n, int type) {
    n.code = static_cast<uint8_t>((n.code & ~31) | type);
}

// The reference a node holds, decoded as the display shows it; nullopt for a
// node without one (or a value below its kind's first reference).
std::optional<mnemonic::Reference> ReferenceOfNode(const Node &n, const ReferenceRanges &r) {
    const int v = n.value;
    if (HoldsDiscrete(n.Type())) {
        if (v < 0) return std::nullopt;
        // Inputs follow straight after the coils: with 256 coils, value 255 is coil 256 and value
        // 256 is input 1.
        if (v + 1 <= r.coils) return mnemonic::Reference{Section::Coils, v + 1};
        return mnemonic::Reference{Section::Inputs, v + 1 - r.coils};
    }
    if (!HoldsRegister(n.Type()) || v == 0) return std::nullopt;
    const int b3 = r.InputRegisterBase();
    // A base is the value of register 1 of its kind, hence the + 1: a value equal to b3 gives
    // input register 1.
    mnemonic::Reference ref =
        v >= b3 + r.inputRegisters
            ? mnemonic::Reference{Section::HoldingRegisters, v + 1 - r.HoldingRegisterBase()}
            : mnemonic::Reference{Section::InputRegisters, v + 1 - b3};
    // A value under the base of its kind ends here: b3 - 1 gives number 0, which names no
    // register.
    if (ref.number < 1) return std::nullopt;
    return ref;
}

// Callers ask this before they use the text, so what was typed in a field left this way is
// dropped.
bool IsQuit(const common::FieldResult &f) {
    return f.escaped() || f.key == "Q" || f.key == "q";
}
bool IsErase(const common::FieldResult &f) {
    return f.key == "E" || f.key == "e";
}

} // namespace

void Editor::MnemonicRefer() {
    const mnemonic::Index index =
        mnemonic::LoadIndex(platform_.files, frame_.Settings().IndexFile());
    if (!index.Usable()) return;
    const mnemonic::Header counts = index.Counts();
    const ReferenceRanges &r = env_.ranges;
    // ForEachBlockNode sets block_ before it visits a block's nodes; i is the node's distance from
    // the block's lowest row, so the lowest node comes last, with 0.
    ForEachBlockNode([&](Node &node, int i) {
        const int mask = Attributes(i).mask;
        if (!(mask & kReferenceKinds)) return;
        const std::optional<long> record = index.FindRecord(MnemonicText(node.mnemonic));
        // A mnemonic that the index does not know leaves the node as it is; a known one whose
        // reference cannot be used here takes the node's reference away.
        if (!record) return;
        const auto ref = mnemonic::ReferenceOfRecord(counts, *record);
        // The number must also exist in the controller: a coil beyond the
        // last coil would otherwise encode as an input, an input register
        // beyond the last as a holding register.
        const bool exists =
            ref &&
            ((ref->section == Section::Coils && ref->number <= r.coils) ||
             (ref->section == Section::Inputs && ref->number <= r.inputs) ||
             (ref->section == Section::InputRegisters && ref->number <= r.inputRegisters) ||
             (ref->section == Section::HoldingRegisters && ref->number <= r.holdingRegisters));
        if (!exists || !(mask & KindBit(ref->section))) {
            RemoveReference(node);
            return;
        }
        // The change is made on a copy, so that BlockInRange gets the new value and type together
        // before the node in the buffer is touched.
        Node n = node;
        const int type = n.Type();
        switch (ref->section) {
        case Section::Coils:
        case Section::Inputs:
            n.value = static_cast<int16_t>(EncodeReference(
                r, ref->section == Section::Coils ? ReferenceKind::Coil : ReferenceKind::Input,
                ref->number));
            // Contacts, coils and discretes keep their type. A register or constant must turn
            // discrete, or its value would be read as a register or a plain number.
            if (type == kRegister || type == kConstant) Retype(n, kDiscrete);
            break;
        default:
            n.value = static_cast<int16_t>(EncodeReference(r,
                                                           ref->section == Section::InputRegisters
                                                               ? ReferenceKind::InputRegister
                                                               : ReferenceKind::HoldingRegister,
                                                           ref->number));
            if (type == kDiscrete || type == kConstant) Retype(n, kRegister);
            if (type == kSkipConstant) Retype(n, kSkipRegister);
            break;
        }
        // The copy goes into the buffer even when the range check fails: the node keeps its new
        // type and is left with that type's empty value.
        if (!BlockInRange(i, n)) RemoveReference(n);
        node = n;
    });
    DrawNetwork(); // the cursor goes to (1, 1)
}

void Editor::ReferenceMnem() {
    const std::string name = frame_.Settings().MnemonicFile();
    if (!mnemonic::IsUsable(platform_.files, name)) return;
    const mnemonic::Image file = mnemonic::LoadMnemonicFile(platform_.files, name);
    HideCellCursor();
    for (int c = 1; c <= kColumns; ++c) {
        for (int row = 1; row <= kRows; ++row) {
            if (!buffer_.Occupied(row, c)) continue;
            Node &node = buffer_.At(row, c);
            const auto ref = ReferenceOfNode(node, env_.ranges);
            if (!ref) continue;
            const mnemonic::Record *entry = file.Find(*ref);
            // An entry without a name must not wipe the mnemonic the node already has.
            if (!entry || !entry->HasName()) continue;
            node.mnemonic = MakeMnemonic(entry->Name());
            DrawCell(row, c);
        }
    }
    cursorShown_ = false;
    MoveCursor(1, 1);
}

// From the cell cursor on, column by column, the entry of each reference:
// its name, then its text, each written back when changed.
void Editor::EditMnemonics() {
    ClearMessageRow();
    plat::FileSystem &fs = platform_.files;
    const std::string name = frame_.Settings().MnemonicFile();
    if (!mnemonic::IsUsable(fs, name)) return;
    auto say = [&](std::string_view text) {
        frame_.UseColours(slot::MessageFg, slot::MessageBg);
        screen_.Write(2, 6, text);
        frame_.WaitKey();
        ClearMessageRow();
    };
    // The walk moves the cell cursor, so its starting cell is kept first.
    const int startColumn = column_, startRow = row_;
    for (int c = startColumn; c <= kColumns; ++c) {
        // Only the first column starts at the cursor's row: from column 3, row 5, the walk
        // finishes column 3 and then takes column 4 from row 1.
        for (int row = c == startColumn ? startRow : 1; row <= kRows; ++row) {
            if (!buffer_.Occupied(row, c)) continue;
            const Node &node = buffer_.At(row, c);
            const int type = node.Type();
            // Constants lie inside this range of types but hold a plain number, so there is no
            // entry to look up for them.
            if (type < kContactOpen || type > kDivide || type == kConstant || type == kSkipConstant)
                continue;
            MoveCursor(row, c);
            // Tested apart from ReferenceOfNode, which also gives nullopt for a value below its
            // kind's first register; that case gets the other message.
            const bool unprogrammed = HoldsDiscrete(type) ? node.value < 0 : node.value == 0;
            if (unprogrammed) {
                say("Unprogramed Reference ");
                continue;
            }
            const auto ref = ReferenceOfNode(node, env_.ranges);
            // The entry is read anew for each node, so a reference used twice comes up the second
            // time with the changes made the first time.
            const std::optional<mnemonic::Record> old =
                ref ? mnemonic::ReadReference(fs, name, *ref) : std::nullopt;
            if (!old) {
                say("Not in mnemonic file  ");
                continue;
            }
            frame_.UseColours(slot::MessageFg, slot::MessageBg);
            screen_.Write(2, 6, mnemonic::FormatReference(*ref));
            screen_.Write(2, 16, old->Name());
            screen_.Write(2, 26, std::string(old->Comment()) + "|");
            mnemonic::Record entry = *old;
            // Shared by the normal end and by quitting in the text field, so a name already
            // changed is still stored then. Quitting in the name field bypasses it and writes
            // nothing for this node.
            auto finish = [&] {
                if (entry != *old) mnemonic::WriteReference(fs, name, *ref, entry);
                ClearMessageRow();
            };
            const common::FieldResult n = frame_.FieldEdit(5, 2, 16, old->Name(), 1);
            if (IsQuit(n)) {
                ClearMessageRow();
                return;
            }
            if (n.text != old->Name()) entry.SetName(IsErase(n) ? "" : n.text);
            const common::FieldResult t = frame_.FieldEdit(48, 2, 26, old->Comment(), 1);
            if (IsQuit(t)) {
                finish();
                return;
            }
            if (t.text != old->Comment()) entry.SetComment(IsErase(t) ? "" : t.text);
            finish();
        }
    }
    ClearMessageRow();
}

void Editor::EditNetComments() {
    const int network = buffer_.network;
    // Number 0 means that the buffer has no place in the program file, so there are no comment
    // lines to edit.
    if (network < 1) return;
    ClearMessageRow();
    plat::FileSystem &fs = platform_.files;
    const std::string name = frame_.Settings().MnemonicFile();
    if (!mnemonic::IsUsable(fs, name)) return;
    if (mnemonic::LoadHeader(fs, name).networks < network) return;
    std::optional<mnemonic::NetworkComment> lines = mnemonic::ReadNetworkComment(fs, name, network);
    if (!lines) return;
    for (int line = 1; line <= mnemonic::kLinesPerNetwork; ++line) {
        mnemonic::Record &record = (*lines)[static_cast<std::size_t>(line - 1)];
        char label[32];
        std::snprintf(label, sizeof label, "NET= %4d:%d", network, line);
        frame_.UseColours(slot::MessageFg, slot::MessageBg);
        screen_.Write(2, 1, label);
        const common::FieldResult f =
            frame_.FieldEdit(mnemonic::kRecordLength, 2, 16, record.Line(), 1);
        if (IsQuit(f)) break;
        // The network's whole set of lines is written after each changed line, so lines changed
        // earlier stay stored when a later one is quit.
        if (f.text != record.Line()) {
            record.SetLine(f.text);
            mnemonic::WriteNetworkComment(fs, name, network, *lines);
        }
    }
    ClearMessageRow();
}

} // namespace ladedit
