// The on-line editing commands: nodes inserted and deleted in the running
// logic, element and coil edits that rewrite their column start, and the
// coil-usage table kept true through each of them.  Every command checks
// all it needs before it changes anything, so a refused edit leaves memory
// as it was.
#include <algorithm>

#include "ksim/controller.h"
#include "ksim/request.h"

namespace ksim {
namespace {

bool IsStructure(uint8_t type) {
    return type <= kTypeEnd;
}
bool IsCoil(uint8_t type) {
    return type == kTypeCoil || type == kTypeLatch;
}
// A node of an element other than a coil: operands, contacts, blocks.
bool IsElementNode(uint8_t type) {
    return KnownNodeType(type) && !IsStructure(type) && !IsCoil(type);
}

} // namespace

// The two addresses and the new column start of 12, 13, 17 and 18.
struct Controller::Edit {
    int column = -1, at = -1;
    Node header;
};

void Controller::LogicEdited() {
    eolKnown_ = false;
    changed_ = true;
    scanner_.Forget(); // its per-node state is keyed by node address
}

bool Controller::CoilTaken(int v) const {
    BitAddress bit = BitOf(layout_.coilUsage, v);
    return (mem_.page0[bit.word] & bit.mask) != 0;
}

void Controller::TakeCoil(int v, bool taken) {
    BitAddress bit = BitOf(layout_.coilUsage, v);
    if (taken)
        mem_.page0[bit.word] |= bit.mask;
    else
        mem_.page0[bit.word] &= ~bit.mask;
}

// Frees the coils among the nodes that are about to go.
void Controller::ReleaseCoils(int at, int n) {
    for (int a = at; a < at + n; ++a)
        if (IsCoil(mem_.logic[a].type) && mem_.logic[a].value < layout_.q0)
            TakeCoil(mem_.logic[a].value, false);
}

// Moves the nodes from the address to the end of logic up by n; 0 when
// done, else the refusal code (nothing moved).
uint8_t Controller::ShiftUp(int at, int n) {
    int eol = EndOfLogic();
    if (at < layout_.logicStart || at > eol) return kErrAddress;
    if (mem_.logic[eol].type != kTypeEnd || eol + n >= layout_.logicStart + layout_.logicSize)
        return kErrLogicFull;
    std::copy_backward(mem_.logic.begin() + at, mem_.logic.begin() + eol + 1,
                       mem_.logic.begin() + eol + 1 + n);
    return 0;
}

// Moves the nodes behind [at, at+n) down over them; the freed top becomes
// end-of-logic fill.
void Controller::ShiftDown(int at, int n) {
    int eol = EndOfLogic();
    std::copy(mem_.logic.begin() + at + n, mem_.logic.begin() + eol + 1, mem_.logic.begin() + at);
    std::fill(mem_.logic.begin() + eol + 1 - n, mem_.logic.begin() + eol + 1, Node{kTypeEnd, 0});
}

// Address 1 must hold a column start, address 2 lie after it in the same
// network, and the new column start be one.  For a delete the caller then
// checks what lies at address 2.
uint8_t Controller::CheckColumnEdit(const Request &r, size_t first, size_t second, Edit &e) {
    e.column = r.node(first);
    e.at = r.node(second);
    e.header = r.nodeAt(first + 3);
    int start = layout_.logicStart, eol = EndOfLogic();
    if (e.column < start || e.column >= eol || e.at < start || e.at > eol) return kErrAddress;
    if (e.header.type > 3 || (e.header.value >> 8) > 7) return kErrBadNode;
    if (mem_.logic[e.column].type > 3 || e.at <= e.column) return kErrMalformed;
    for (int a = e.column + 1; a < e.at; ++a)
        if (mem_.logic[a].type == kTypeSon || mem_.logic[a].type == kTypeEnd) return kErrMalformed;
    return 0;
}

// 8: [3N+5, 8, N, 0, H, L, nodes] inserts before the address.
Bytes Controller::InsertNodes(const Request &r) {
    int n = r.quantity(), at = r.node(5);
    if (n < 1 || r.count() != 3 * n + 5) return Nak(r, kErrMalformed);
    for (int i = 0; i < n; ++i) {
        uint8_t type = r.at(Request::kData + 3 * i);
        if (!KnownNodeType(type) || type == kTypeEnd || IsCoil(type)) return Nak(r, kErrBadNode);
    }
    if (uint8_t code = ShiftUp(at, n)) return Nak(r, code);
    for (int i = 0; i < n; ++i)
        mem_.logic[at + i] = r.nodeAt(Request::kData + 3 * i);
    LogicEdited();
    return Ok(r, std::array<uint8_t, 4>{r.at(4), r.at(5), r.at(6), r.at(7)});
}

// 9: [5, 9, N, 0, H, L] deletes at the address; the end of logic and the
// segment ends stay.
Bytes Controller::DeleteNodes(const Request &r) {
    int n = r.quantity(), at = r.node(5);
    if (n < 1 || r.count() != 5) return Nak(r, kErrMalformed);
    int eol = EndOfLogic();
    if (at < layout_.logicStart || at + n > eol) return Nak(r, kErrAddress);
    for (int a = at; a < at + n; ++a)
        if (mem_.logic[a].type == kTypeEnd) return Nak(r, kErrMalformed);
    ReleaseCoils(at, n);
    ShiftDown(at, n);
    LogicEdited();
    return Ok(r, std::array<uint8_t, 4>{r.at(4), r.at(5), r.at(6), r.at(7)});
}

// 12: [3N+11, 12, column, c1 c2 c3, N, address, nodes].
Bytes Controller::InsertElement(const Request &r) {
    int n = r.at(10);
    if (n < 1 || r.count() != 3 * n + 11) return Nak(r, kErrMalformed);
    Edit e;
    if (uint8_t code = CheckColumnEdit(r, 4, 11, e)) return Nak(r, code);
    for (int i = 0; i < n; ++i)
        if (!IsElementNode(r.at(14 + 3 * i))) return Nak(r, kErrBadNode);
    if (uint8_t code = ShiftUp(e.at, n)) return Nak(r, code);
    for (int i = 0; i < n; ++i)
        mem_.logic[e.at + i] = r.nodeAt(14 + 3 * i);
    mem_.logic[e.column] = e.header;
    LogicEdited();
    return Ok(r, std::array<uint8_t, 1>{0});
}

// 13: [11, 13, column, c1 c2 c3, N, address].
Bytes Controller::DeleteElement(const Request &r) {
    int n = r.at(10);
    if (n < 1 || r.count() != 11) return Nak(r, kErrMalformed);
    Edit e;
    if (uint8_t code = CheckColumnEdit(r, 4, 11, e)) return Nak(r, code);
    if (e.at + n > EndOfLogic()) return Nak(r, kErrAddress);
    for (int a = e.at; a < e.at + n; ++a)
        if (IsStructure(mem_.logic[a].type)) return Nak(r, kErrMalformed);
    ReleaseCoils(e.at, n);
    ShiftDown(e.at, n);
    mem_.logic[e.column] = e.header;
    LogicEdited();
    return Ok(r, std::array<uint8_t, 1>{0});
}

// 15: [7, 15, address, coil node]; the old coil is freed first, so that a
// coil may be rewritten with its own number.
Bytes Controller::ReplaceCoil(const Request &r) {
    int at = r.node(4);
    Node coil = r.nodeAt(7);
    if (r.count() != 7) return Nak(r, kErrMalformed);
    if (at < layout_.logicStart || at >= EndOfLogic()) return Nak(r, kErrAddress);
    const Node old = mem_.logic[at];
    if (!IsCoil(old.type) || !IsCoil(coil.type) || coil.value >= layout_.q0)
        return Nak(r, kErrBadNode);
    bool oldCounted = old.value < layout_.q0;
    if (oldCounted) TakeCoil(old.value, false);
    if (CoilTaken(coil.value)) {
        if (oldCounted) TakeCoil(old.value, true);
        return Nak(r, kErrCoilUsed);
    }
    TakeCoil(coil.value, true);
    mem_.logic[at] = coil;
    LogicEdited();
    return Ok(r, std::array<uint8_t, 1>{0});
}

// 17: [13, 17, column, c1 c2 c3, address, coil node].
Bytes Controller::InsertCoil(const Request &r) {
    if (r.count() != 13) return Nak(r, kErrMalformed);
    Edit e;
    if (uint8_t code = CheckColumnEdit(r, 4, 10, e)) return Nak(r, code);
    Node coil = r.nodeAt(13);
    if (!IsCoil(coil.type) || coil.value >= layout_.q0) return Nak(r, kErrBadNode);
    if (CoilTaken(coil.value)) return Nak(r, kErrCoilUsed);
    if (uint8_t code = ShiftUp(e.at, 1)) return Nak(r, code);
    mem_.logic[e.at] = coil;
    mem_.logic[e.column] = e.header;
    TakeCoil(coil.value, true);
    LogicEdited();
    return Ok(r, std::array<uint8_t, 1>{0});
}

// 18: [10, 18, column, c1 c2 c3, address].
Bytes Controller::DeleteCoil(const Request &r) {
    if (r.count() != 10) return Nak(r, kErrMalformed);
    Edit e;
    if (uint8_t code = CheckColumnEdit(r, 4, 10, e)) return Nak(r, code);
    if (e.at >= EndOfLogic()) return Nak(r, kErrAddress);
    if (!IsCoil(mem_.logic[e.at].type)) return Nak(r, kErrBadNode);
    ReleaseCoils(e.at, 1);
    ShiftDown(e.at, 1);
    mem_.logic[e.column] = e.header;
    LogicEdited();
    return Ok(r, std::array<uint8_t, 1>{0});
}

// 19: [3N+13, 19, new count, new start, old count, old start, N, address,
// nodes]: the element's nodes are rewritten in place and its destination
// block moves.  Counts are groups of 16 coils, starts coil numbers from 1.
Bytes Controller::ReplaceElement(const Request &r) {
    int n = r.at(12), at = r.node(13);
    if (n < 1 || r.count() != 3 * n + 13) return Nak(r, kErrMalformed);
    struct Block {
        int first, count;
    };
    auto block = [&](size_t i, Block &b) {
        int count = r.word(i), start = r.word(i + 2);
        b = {count > 0 ? (start - 1) / 16 : 0, count};
        return count == 0 || (start >= 1 && b.first + count <= layout_.coilUsageWords &&
                              (b.first + count) * 16 <= layout_.q0 + 15);
    };
    Block next{}, old{};
    if (!block(4, next) || !block(8, old)) return Nak(r, kErrBadNode);
    if (at < layout_.logicStart || at + n > EndOfLogic()) return Nak(r, kErrAddress);
    for (int i = 0; i < n; ++i) {
        if (!IsElementNode(mem_.logic[at + i].type)) return Nak(r, kErrMalformed);
        if (!IsElementNode(r.at(16 + 3 * i))) return Nak(r, kErrBadNode);
    }
    uint16_t *table = &mem_.page0[layout_.coilUsage];
    std::vector<uint16_t> kept(table, table + layout_.coilUsageWords);
    for (int g = old.first; g < old.first + old.count; ++g)
        if (table[g] == 0xFFFF) table[g] = 0;
    for (int g = next.first; g < next.first + next.count; ++g)
        if (table[g] != 0) {
            std::copy(kept.begin(), kept.end(), table);
            return Nak(r, kErrCoilUsed);
        }
    for (int g = next.first; g < next.first + next.count; ++g)
        table[g] = 0xFFFF;
    for (int i = 0; i < n; ++i)
        mem_.logic[at + i] = r.nodeAt(16 + 3 * i);
    LogicEdited();
    return Ok(r, std::array<uint8_t, 1>{0});
}

} // namespace ksim
