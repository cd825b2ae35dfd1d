// The check of references against the environment, shared by every
// utility that walks the networks: the kind of a node's reference, the kind
// check, the range check with its extents and the coil-usage table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ladtools/walk.h"

namespace ladtools {

enum class RefKind { None, Coil, Input, InputRegister, HoldingRegister, Constant, Length };

// The small tests below are inline: a walk makes them for every node.

constexpr bool IsDiscreteCode(int type) {
    return (type >= ladder::kContactOpen && type <= ladder::kLatchedCoil) ||
           type == ladder::kDiscrete;
}
constexpr bool IsRegisterCode(int type) {
    return type == ladder::kSkipRegister || type == ladder::kRegister ||
           (type >= ladder::kDownCounter && type <= ladder::kDivide);
}
// The length a function node holds.
constexpr long LengthOf(const ladder::Node &node) {
    return static_cast<uint16_t>(node.value) / 8;
}

// The kind of a node's reference by its code and value: discrete codes
// (8-13, 18) are 0xxxx up to C - 1 (and unprogrammed, -1), else 1xxxx;
// register codes (15, 17, 19-27) are 4xxxx for 0 and above the 3xxxx range,
// else 3xxxx; 14 and 16 constants; functions a length; None for the rest.
inline RefKind KindOf(const ladder::Node &node, const ReferenceRanges &ranges) {
    const int type = node.Type();
    if (IsDiscreteCode(type))
        return node.value == -1 || node.value <= ranges.coils.high ? RefKind::Coil : RefKind::Input;
    if (type == ladder::kSkipConstant || type == ladder::kConstant) return RefKind::Constant;
    if (IsRegisterCode(type))
        return node.value == 0 || node.value > ranges.inputRegisters.high ? RefKind::HoldingRegister
                                                                          : RefKind::InputRegister;
    if (ladder::IsFunction(type)) return RefKind::Length;
    return RefKind::None;
}

// The kind check against a node's accepted kinds: 0, or message 9-14.
inline int KindMessage(RefKind kind, int accepted) {
    switch (kind) {
    case RefKind::Coil:
        return accepted & kind::Coil ? 0 : message::No0xxxx;
    case RefKind::Input:
        return accepted & kind::Input ? 0 : message::No1xxxx;
    case RefKind::InputRegister:
        return accepted & kind::InputRegister ? 0 : message::No3xxxx;
    case RefKind::HoldingRegister:
        return accepted & kind::HoldingRegister ? 0 : message::No4xxxx;
    case RefKind::Constant:
        return accepted & kind::Constant ? 0 : message::NoConstant;
    case RefKind::Length:
        return accepted & kind::Length ? 0 : message::NoSpecial;
    case RefKind::None:
        return 0;
    }
    return 0;
}

// One bit per discrete value a node can hold (0-65535); marks beyond are
// ignored.
class CoilUsageMap {
public:
    CoilUsageMap() : words_(kWords, 0) {}
    void Clear() { words_.assign(kWords, 0); }
    // Sets the bit of v; whether it was set already.  Outside: false.
    bool Mark(long v);

private:
    static constexpr long kWords = 65536 / 16;
    std::vector<uint16_t> words_;
};

struct Limits {
    ReferenceRanges ranges;
    int constantLimit = 1000;
};
Limits LimitsOf(const LadderEnvironment &environment);

// The values of a kind: its reference range, -1 .. the limit for constants.
inline Range RangeOf(RefKind kind, const Limits &limits) {
    switch (kind) {
    case RefKind::Coil:
        return limits.ranges.coils;
    case RefKind::Input:
        return limits.ranges.inputs;
    case RefKind::InputRegister:
        return limits.ranges.inputRegisters;
    case RefKind::HoldingRegister:
        return limits.ranges.holdingRegisters;
    default:
        return {-1, limits.constantLimit};
    }
}
constexpr bool IsReference(RefKind kind) {
    return kind == RefKind::Coil || kind == RefKind::Input || kind == RefKind::InputRegister ||
           kind == RefKind::HoldingRegister;
}
// The value of a reference not given yet: -1 for discretes, 0 for registers.
constexpr int Unprogrammed(RefKind kind) {
    return kind == RefKind::Coil || kind == RefKind::Input ? -1 : 0;
}
// The node's value with its extents against a range: 0, or message 5 or 6.
inline int RangeTest(const NodeWindow &window, int position, Range range) {
    const WindowNode &n = window.at[static_cast<std::size_t>(position)];
    const bool disc = n.node.Type() == ladder::kDiscrete;
    long e = 0;
    if (n.flags & 64) {
        const ladder::Node &lowest = window.at[0].node;
        const long length = ladder::IsFunction(lowest.Type()) ? LengthOf(lowest) : 0;
        e = std::max(0L, disc ? 16 * length - 1 : length - 1);
    }
    const long x = disc ? 16L * n.extra - 1 : n.extra;
    const long v = n.node.value;
    if (v < range.low) return message::TooSmall;
    if (v + x + e > range.high) return message::TooBig;
    return 0;
}

// The range check of the node at `position` of a block.  Returns 0 or the
// failing message (1-6); kind is the node's kind as the caller found it.  A
// function node also tests its upper nodes (the top one first) and returns
// the first of their failures.
int RangeFailure(const NodeWindow &window, int position, int blockSize, RefKind kind,
                 const Limits &limits);

// The coil-usage step of a node that passed its range check: coils mark
// their bit, a DISC with flags bit 7 the bits of its group.  Every bit found
// set already is reported with message 17.
void MarkCoilUsage(WalkContext &walk, const NodeWindow &window, int position, CoilUsageMap &coils);

// The range check with the coil-usage step, failures reported.  Returns
// whether it passed.
bool RangeCheck(WalkContext &walk, const NodeWindow &window, int position, RefKind kind,
                const Limits &limits, CoilUsageMap &coils);

// Check: every node of the element from the lowest up, the kind check and
// then the range check.
class CheckHandler : public NodeHandler {
public:
    explicit CheckHandler(const LadderEnvironment &environment) : limits_(LimitsOf(environment)) {}
    void StartWalk() override { coils_.Clear(); }
    void Element(WalkContext &walk, NodeWindow &window, int blockSize) override;

private:
    Limits limits_;
    CoilUsageMap coils_;
};

} // namespace ladtools
