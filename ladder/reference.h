// References as the user types them (00001 coils, 10001 discrete inputs,
// 30001 input registers, 40001 holding registers) and as node values store
// them: indexes into one discrete space and one register space derived from
// the project's memory sizes.
#pragma once

#include <optional>
#include <string>

namespace ladder {

// The memory sizes of the controller and the bases derived from them.
struct ReferenceRanges {
    int coils = 8192;            // C
    int inputs = 8192;           // I
    int inputRegisters = 256;    // R
    int holdingRegisters = 9990; // H

    // Register index of 30001: (C + I) / 16 raised to a multiple of 16.
    int InputRegisterBase() const;
    // Register index of 40001: B3 + R raised to a multiple of 16.
    int HoldingRegisterBase() const;
};

enum class ReferenceKind { Coil = 0, Input = 1, InputRegister = 3, HoldingRegister = 4 };

// The stored value of reference number n (1-based) of a kind; no range check.
int EncodeReference(const ReferenceRanges &ranges, ReferenceKind kind, int n);
// Parses a five-digit reference ("00017", "40001") and encodes it; nullopt
// for any other text or a kind without a space (2, 5-9).
std::optional<int> EncodeReference(const ReferenceRanges &ranges, std::string_view text);

// Five characters for display: "0" + four digits or "1" + four digits for
// a discrete value; "?????" for a negative value.
std::string DecodeDiscrete(const ReferenceRanges &ranges, int value);
// "3xxxx" or "4xxxx" for a register value; "?????" for 0.
std::string DecodeRegister(const ReferenceRanges &ranges, int value);

// A discrete used as the upper node of a block must be the first bit of a
// register word.
constexpr bool IsWordAligned(int discreteValue) {
    return discreteValue % 16 == 0;
}

// The largest constant: 9999 for the large model class (bit 0 of the class
// set), 1000 for the small one.
constexpr int ConstantLimit(int modelClass) {
    return (modelClass & 1) ? 9999 : 1000;
}
// The largest function length: as the definition says, at most 255 in the
// small class.
constexpr int FunctionLengthLimit(int modelClass, int largestLength) {
    return (modelClass & 1) == 0 && largestLength > 255 ? 255 : largestLength;
}

} // namespace ladder
