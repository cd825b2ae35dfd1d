// Convert: a program re-addressed for other reference sizes or shifted by
// relocation offsets, with an environment file of the new sizes.
#pragma once

#include <array>

#include "ladtools/check.h"

namespace ladtools {

// The Sizes screen: one row per reference kind (0xxxx, 1xxxx, 3xxxx, 4xxxx).
struct ConversionTable {
    std::array<int, 4> old{}, now{}, relocation{};
    bool oldLargeConstants = false, newLargeConstants = false; // 9999 or 999
    bool newActive = true;                                     // the column the prompts change

    // NEW from OLD, RELOCATION 0, NEW active.
    void Fill(const LadderEnvironment &environment);
    // Whether a new size is allowed for row 0-3.
    static bool NewSizeAllowed(int row, long value);
};

// The environment of the output: the new sizes and flag, the source's
// definitions with a node count other than 0.
LadderEnvironment ConvertedEnvironment(const LadderEnvironment &source,
                                       const ConversionTable &table);

// Each node of an element from its top down: the kind by the old ranges and
// the kind check; references moved by their kind's offset and tested against
// the new range; then the range check with the new ranges and limits.
class ConvertHandler : public NodeHandler {
public:
    ConvertHandler(const LadderEnvironment &source, const LadderEnvironment &converted,
                   const ConversionTable &table);
    void StartWalk() override { coils_.Clear(); }
    void Element(WalkContext &walk, NodeWindow &window, int blockSize) override;

private:
    long OffsetOf(RefKind kind) const;

    ReferenceRanges old_;
    Limits new_;
    std::array<long, 4> offsets_{};
    CoilUsageMap coils_;
};

} // namespace ladtools
