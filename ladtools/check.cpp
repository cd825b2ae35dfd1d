/*
 * Tests the nodes of a ladder block against the sizes of an environment and finds coils used more
 * than once. CheckHandler::Element takes the kind of each node from its code and value, reports a
 * kind the node does not accept and hands the node to RangeCheck. That reports the first failure
 * or, on a pass, lets MarkCoilUsage enter the node in the CoilUsageMap. The map carries over from
 * block to block, so a duplicate is reported at the node met later in the walk.
 */
#include "ladtools/check.h"

#include <algorithm>

namespace ladtools {

namespace {

using ladder::Node;

// The range check of one node on its own, without the coil-usage step.
int NodeRangeFailure(const NodeWindow &window, int position, RefKind kind, const Limits &limits) {
    const Node &node = window.at[static_cast<std::size_t>(position)].node;
    const int type = node.Type();
    if (type < ladder::kContactOpen) return 0;
    if (IsDiscreteCode(type)) {
        // Tested before the multiple of 16: -1 % 16 is -1, so an unprogrammed DISC would get the
        // wrong message.
        if (node.value < 0) return message::UnprogrammedDiscrete;
        if (type == ladder::kDiscrete && node.value % 16 != 0) return message::NotMod16;
        // With coils 0-1023 and flag 64 clear, a DISC at 1008 with extra 1 ends at 1023 and
        // passes; with extra 2 it ends at 1039 and is TooBig.
        return RangeTest(window, position, RangeOf(kind, limits));
    }
    if (type == ladder::kSkipConstant || type == ladder::kConstant)
        return RangeTest(window, position, {-1, limits.constantLimit});
    if (IsRegisterCode(type)) {
        if (node.value == 0) return message::UnprogrammedRegister;
        return RangeTest(window, position, RangeOf(kind, limits));
    }
    // A function: its length against the definition's limit.
    const long length = LengthOf(node);
    // Values 1 to 7 land here too, since the length is the value divided by 8.
    if (length == 0) return message::UnprogrammedLength;
    if (length > window.at[static_cast<std::size_t>(position)].limit) return message::TooBig;
    return 0;
}

} // namespace

bool CoilUsageMap::Mark(long v) {
    if (v < 0 || v >= kWords * 16) return false;
    uint16_t &word = words_[static_cast<std::size_t>(v / 16)];
    // The lowest value of a word takes its top bit: v = 17 is mask 0x4000 of word 1.
    const uint16_t mask = static_cast<uint16_t>(0x8000u >> (v % 16));
    const bool was = (word & mask) != 0;
    word |= mask;
    return was;
}

Limits LimitsOf(const LadderEnvironment &environment) {
    return {ComputeRanges(environment), environment.ConstantLimit()};
}

int RangeFailure(const NodeWindow &window, int position, int blockSize, RefKind kind,
                 const Limits &limits) {
    if (const int m = NodeRangeFailure(window, position, kind, limits)) return m;
    if (position != 0 || !ladder::IsFunction(window.at[0].node.Type())) return 0;
    // The function's upper nodes as part of it, the top one first.
    for (int k = std::min(blockSize, 3) - 1; k >= 1; --k) {
        const Node &upper = window.at[static_cast<std::size_t>(k)].node;
        if (const int m = NodeRangeFailure(window, k, KindOf(upper, limits.ranges), limits))
            return m;
    }
    return 0;
}

void MarkCoilUsage(WalkContext &walk, const NodeWindow &window, int position, CoilUsageMap &coils) {
    const WindowNode &n = window.at[static_cast<std::size_t>(position)];
    const int type = n.node.Type();
    long first = n.node.value, last = first;
    if (type == ladder::kDiscrete && (n.flags & 128)) {
        const Node &lowest = window.at[0].node;
        const long length = ladder::IsFunction(lowest.Type()) ? LengthOf(lowest) : 0;
        const long e = (n.flags & 64) ? std::max(0L, 16 * length - 1) : 0;
        last = first + e + (16L * n.extra - 1) + 1;
    } else if (!ladder::IsCoil(type)) {
        return;
    }
    // A long group can run past 65535, where the map has no bits.
    last = std::min(last, 65535L);
    for (long v = first; v <= last; ++v)
        if (coils.Mark(v)) walk.Report(message::MultipleCoil, position);
}

bool RangeCheck(WalkContext &walk, const NodeWindow &window, int position, RefKind kind,
                const Limits &limits, CoilUsageMap &coils) {
    if (const int m = RangeFailure(window, position, walk.BlockSize(), kind, limits)) {
        walk.Report(m, position);
        return false;
    }
    // Only coils and DISC groups mark the table.
    const int type = window.at[static_cast<std::size_t>(position)].node.Type();
    if (ladder::IsCoil(type) || type == ladder::kDiscrete)
        MarkCoilUsage(walk, window, position, coils);
    return true;
}

// A node of an unaccepted kind still gets its range check and can mark the map.
void CheckHandler::Element(WalkContext &walk, NodeWindow &window, int blockSize) {
    for (int k = 0; k < blockSize; ++k) {
        const WindowNode &n = window.at[static_cast<std::size_t>(k)];
        const RefKind kind = KindOf(n.node, limits_.ranges);
        if (const int m = KindMessage(kind, n.kinds)) walk.Report(m, k);
        RangeCheck(walk, window, k, kind, limits_, coils_);
    }
}

} // namespace ladtools
