// What the on-line module knows of the logged-in controller: the table sizes
// and addresses of its configuration words, the reference numbering derived
// from them, the extended memory and the loadable function descriptors.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vkt8 {

// Discretes and registers carry one internal 16-bit number: coils from 0,
// inputs after the coils, the input registers from a multiple of 16 after
// the discretes, the holding registers from the next multiple of 16.
struct ReferenceNumbering {
    int coils = 256, inputs = 256, inputRegisters = 16, holdingRegisters = 1024;
    int registerBase = 32;        // first internal number of 3xxxx
    int holdingRegisterBase = 48; // first internal number of 4xxxx

    static ReferenceNumbering From(int coils, int inputs, int inputRegisters, int holdingRegisters);
    // Reference classes 0, 1, 3 and 4; nothing for another class or a number
    // outside 1 to the class's count.
    std::optional<uint16_t> Internal(int referenceClass, int number) const;
    // Discretes and registers count separately: a node's type says which
    // the number is.
    struct External {
        int referenceClass;
        int number;
    };
    std::optional<External> DiscreteOf(uint16_t internal) const;
    std::optional<External> RegisterOf(uint16_t internal) const;
    // Five digits: "00005", "10001" for discretes, "30001", "40001" for
    // registers; "?????" outside every class.
    std::string DisplayDiscrete(uint16_t internal) const;
    std::string DisplayRegister(uint16_t internal) const;
};

// The 6xxxx registers: files of 10000 records, the last one shorter.
struct ExtendedMemory {
    long size = 0; // in registers; 0 when there is none
    int files = 0;
    // The size the controller's words 171 and 172 describe; a size whose
    // successor is not a multiple of 16384 is none.
    static ExtendedMemory From(uint16_t word171, uint16_t word172);
    // The last record of file 1 to files; -1 for another file.
    long LastRecord(int file) const;
};

// A loadable function as the controller describes it (and a built-in element
// in the same layout): the node count n (1 to 3), a class mask and a flag per
// node from the top, the type, a spare byte, the largest table length (high
// byte first) and the 4-character menu name.
struct ElementDescriptor {
    std::array<uint8_t, 16> bytes{};

    // Nothing when the node count lies outside 1 to 3.
    static std::optional<ElementDescriptor> FromBytes(const uint8_t *sixteen);
    int NodeCount() const { return bytes[0]; }
    uint8_t Mask(int node) const { return bytes[1 + 2 * node]; } // node 0 is the top
    uint8_t Flag(int node) const { return bytes[2 + 2 * node]; }
    uint8_t Type() const { return bytes[1 + 2 * NodeCount()]; }
    int LargestLength() const {
        return bytes[3 + 2 * NodeCount()] * 256 + bytes[4 + 2 * NodeCount()];
    }
    std::string Name() const;
};

inline constexpr int kLoadableSlots = 32;
inline constexpr int kLoadableGroupSize = 8;
// Groups 0-3 are the Dxmove, Dxmatr, Ascii and Dxextr menus.
inline constexpr int DescriptorSlot(uint8_t type) {
    return type / 32 + 8 * (type & 3);
}

struct ControllerDescription {
    uint16_t coilCount = 256, coilTable = 0, coilTable2 = 0;
    uint16_t inputCount = 256, inputTable = 0, inputTable2 = 0;
    uint16_t inputRegisterCount = 16, inputRegisterTable = 0;
    uint16_t holdingRegisterCount = 1024, holdingRegisterTable = 0;
    uint16_t logicSize = 0, logicStart = 0;
    uint16_t messagePointerCount = 0, messagePointerTable = 0;
    uint16_t messageAreaSize = 0, messageAreaStart = 0;
    int loadableCount = 0;
    int constantLimit = 999;
    int segmentCount = 0;
    uint16_t word171 = 0, word172 = 0;
    ExtendedMemory extended;
    std::array<std::optional<ElementDescriptor>, kLoadableSlots> loadable{};
    ReferenceNumbering numbering;

    void Renumber();
    // Word 101 bit 8 set: constants up to 999, else up to 9999.
    static int ConstantLimitOf(uint16_t word101) { return (word101 & 0x100) ? 999 : 9999; }
};

} // namespace vkt8
