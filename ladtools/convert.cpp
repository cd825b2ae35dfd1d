/*
 * Moves the references of a program from one environment's sizes to another's.
 * ConversionTable::Fill starts with equal sizes and no relocation, ConvertedEnvironment applies
 * the table's new sizes to a copy of the source, and ConvertHandler derives an offset for each
 * reference kind from both. Element then shifts the references in place and checks them against
 * the converted environment.
 */
#include "ladtools/convert.h"

namespace ladtools {

void ConversionTable::Fill(const LadderEnvironment &environment) {
    const ladder::ReferenceRanges &r = environment.file.ranges;
    old = {r.coils, r.inputs, r.inputRegisters, r.holdingRegisters};
    now = old;
    relocation = {0, 0, 0, 0};
    oldLargeConstants = newLargeConstants = (environment.Flag() & 1) != 0;
    newActive = true;
}

bool ConversionTable::NewSizeAllowed(int row, long value) {
    switch (row) {
    case 0:
    case 1:
        return value >= 16 && value <= 8192 && value % 16 == 0;
    case 2:
        return value >= 1 && value <= 256;
    default:
        return value >= 1 && value <= 9999;
    }
}

LadderEnvironment ConvertedEnvironment(const LadderEnvironment &source,
                                       const ConversionTable &table) {
    LadderEnvironment out = source;
    out.file.modelClass = table.newLargeConstants ? (source.Flag() | 1) : (source.Flag() & ~1);
    out.file.ranges = {table.now[0], table.now[1], table.now[2], table.now[3]};
    for (ladder::FunctionDefinition &f : out.file.functions)
        if (f.NodeCount() == 0) f = {};
    return out;
}

ConvertHandler::ConvertHandler(const LadderEnvironment &source, const LadderEnvironment &converted,
                               const ConversionTable &table)
    : old_(ComputeRanges(source)), new_(LimitsOf(converted)) {
    offsets_[0] = table.relocation[0];
    // Input values follow the coils, so they shift with the coil count: coils going from 1024 to
    // 2048 move input value 1030 to 2054 when the relocation is 0.
    offsets_[1] = long{table.now[0]} - table.old[0] + table.relocation[1];
    offsets_[2] = long{new_.ranges.b3} - old_.b3 + table.relocation[2];
    offsets_[3] = long{new_.ranges.b4} - old_.b4 + table.relocation[3];
}

long ConvertHandler::OffsetOf(RefKind kind) const {
    switch (kind) {
    case RefKind::Coil:
        return offsets_[0];
    case RefKind::Input:
        return offsets_[1];
    case RefKind::InputRegister:
        return offsets_[2];
    default:
        return offsets_[3];
    }
}

void ConvertHandler::Element(WalkContext &walk, NodeWindow &window, int blockSize) {
    // From the top down, because the function in node 0 tests its upper nodes against the new
    // ranges and they must be moved by then.
    for (int k = blockSize - 1; k >= 0; --k) {
        WindowNode &n = window.at[static_cast<std::size_t>(k)];
        // The value is still an old number: by new ranges with 2048 coils, input 1030 would pass
        // for a coil.
        const RefKind kind = KindOf(n.node, old_);
        if (const int m = KindMessage(kind, n.kinds)) {
            walk.Report(m, k);
            continue;
        }
        // An offset would turn an unprogrammed -1 or 0 into a real reference.
        if (IsReference(kind) && n.node.value != Unprogrammed(kind)) {
            const long moved = n.node.value + OffsetOf(kind);
            const Range range = RangeOf(kind, new_);
            // Computed wide: a value moved out of 16 bits fails the test.
            int failure = moved < range.low    ? message::TooSmall
                          : moved > range.high ? message::TooBig
                                               : 0;
            if (!failure) {
                n.node.value = static_cast<int16_t>(moved);
                failure = RangeTest(window, k, range);
            }
            if (failure) {
                n.node.value = static_cast<int16_t>(Unprogrammed(kind));
                walk.Report(failure, k);
            }
        }
        // Runs on the moved value and catches what the move did not: a DISC at 32 relocated by 8
        // becomes 40, no multiple of 16, and is reset to -1.
        if (!RangeCheck(walk, window, k, kind, new_, coils_) && IsReference(kind))
            n.node.value = static_cast<int16_t>(Unprogrammed(kind));
    }
}

} // namespace ladtools
