// The controller's memory: page 0 (configuration table, coil-usage table,
// system areas, messages), page 15 (state RAM and system words), the logic
// nodes and the extended registers, and the layout that the configuration
// words of page 0 describe.
#pragma once

#include <cstdint>
#include <vector>

namespace ksim {

constexpr int kPage0Words = 65536;
constexpr int kPage15Words = 32768;
constexpr int kLogicNodes = 65536;
constexpr int kFixedTableWords = 176;

// Node types that structure the logic.
constexpr uint8_t kTypeSon = 4;
constexpr uint8_t kTypeEnd = 5; // value 1: end of segment, 0: end of logic
constexpr uint8_t kTypeCoil = 12;
constexpr uint8_t kTypeLatch = 13;

struct Node {
    uint8_t type = kTypeEnd;
    uint16_t value = 0;
    bool operator==(const Node &) const = default;
};

// Bits of status word 105 that the controller sets itself.
enum StatusBit : uint16_t {
    kBadConfig = 1u << 0,
    kInvalidNode = 1u << 3,
    kBadTrafficCop = 1u << 4,
    kEndMissing = 1u << 8,
    kNoSonAtSegment = 1u << 10,
    kBadSolveOrder = 1u << 11,
    kDimAwareness = 1u << 13,
    kPortStop = 1u << 15,
};

// Everything the controller derives from its configuration table.  Table
// addresses are page-15 offsets (the 0x8000 of the pointer words removed).
struct Layout {
    int q0 = 0, q1 = 0, q3 = 0, q4 = 0;
    int coils = 0, inputs = 0, coilDisable = 0, inputDisable = 0;
    int reg3 = 0, reg4 = 0, bits4a = 0, bits4b = 0, coilHistory = 0, inputHistory = 0;
    int top = 0; // T0: the first system word of page 15
    int configLength = 0;
    int logicStart = 0, logicSize = 0;
    int coilUsage = 0, coilUsageWords = 0;
    int messageSlots = 0, messageTable = 0, messageAreaSize = 0, messageArea = 0;
    int descriptors = 0;
    int segments = 1;
    int eolPointer = -1; // page-15 offset that reads as the end-of-logic address
    int extended = 0;    // registers
    int batteryCoil = 0;
    bool skips = false;
    bool dropStyle = false;
    bool k16 = false;    // scheduler entries of four words
    uint16_t errors = 0; // configuration faults: bits 0, 4, 11 of word 105

    int BitWords4() const { return (q4 + 15) / 16; }
    bool SameState(const Layout &o) const;
    bool SameLogic(const Layout &o) const {
        return logicStart == o.logicStart && logicSize == o.logicSize;
    }
    bool SameMessages(const Layout &o) const {
        return messageSlots == o.messageSlots && messageTable == o.messageTable &&
               messageAreaSize == o.messageAreaSize && messageArea == o.messageArea;
    }
};

// Reads the layout from the configuration words and validates it.
Layout DeriveLayout(const std::vector<uint16_t> &page0);

struct Memory {
    std::vector<uint16_t> page0 = std::vector<uint16_t>(kPage0Words, 0);
    std::vector<uint16_t> page15 = std::vector<uint16_t>(kPage15Words, 0);
    std::vector<Node> logic = std::vector<Node>(kLogicNodes);
    std::vector<uint16_t> extended;
};

// A discrete: coil n is index n-1, input n is index q0+n-1.  The state of
// discrete v of a table is word v div 16, bit 15 - v mod 16.
struct BitAddress {
    int word;
    uint16_t mask;
};
inline BitAddress BitOf(int tableBase, int index) {
    return {tableBase + index / 16, static_cast<uint16_t>(0x8000u >> (index % 16))};
}

} // namespace ksim
