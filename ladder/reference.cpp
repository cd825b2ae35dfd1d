/*
 * Converts between five-character references and the zero-based values stored in nodes. Coils come
 * first and inputs follow them in one numbering; input registers and holding registers share
 * another, each starting at a base derived from the ranges. Encoding and decoding must use the
 * same ranges, because a change in one count shifts what comes after it.
 */
#include "ladder/reference.h"

#include <cstdio>

namespace ladder {

namespace {

constexpr int RaiseTo16(int v) {
    // Rounds up to a multiple of 16: 187 gives 192, and 192 stays 192.
    return (v + 15) / 16 * 16;
}

// "d" followed by n as four digits with leading zeros (more when n > 9999).
std::string FiveDigits(char kind, int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%04d", kind, n);
    return text;
}

} // namespace

int ReferenceRanges::InputRegisterBase() const {
    // With 2000 coils and 1000 inputs, 3000 / 16 is 187 and the base 192. With 20 input registers
    // the holding registers then start at 212 raised to 224.
    return RaiseTo16((coils + inputs) / 16);
}

int ReferenceRanges::HoldingRegisterBase() const {
    return RaiseTo16(InputRegisterBase() + inputRegisters);
}

int EncodeReference(const ReferenceRanges &ranges, ReferenceKind kind, int n) {
    switch (kind) {
    case ReferenceKind::Coil:
        return n - 1;
    case ReferenceKind::Input:
        return ranges.coils + n - 1;
    case ReferenceKind::InputRegister:
        return ranges.InputRegisterBase() + n - 1;
    case ReferenceKind::HoldingRegister:
        return ranges.HoldingRegisterBase() + n - 1;
    }
    return 0;
}

std::optional<int> EncodeReference(const ReferenceRanges &ranges, std::string_view text) {
    // The first character picks the kind and the other four must be digits. With 2000 coils,
    // "00001" gives 0 and "10001" gives 2000.
    if (text.size() != 5) return std::nullopt;
    int n = 0;
    for (char ch : text.substr(1)) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    switch (text[0]) {
    case '0':
        return EncodeReference(ranges, ReferenceKind::Coil, n);
    case '1':
        return EncodeReference(ranges, ReferenceKind::Input, n);
    case '3':
        return EncodeReference(ranges, ReferenceKind::InputRegister, n);
    case '4':
        return EncodeReference(ranges, ReferenceKind::HoldingRegister, n);
    default:
        return std::nullopt;
    }
}

std::string DecodeDiscrete(const ReferenceRanges &ranges, int value) {
    if (value < 0) return "?????";
    // With 2000 coils, value 1999 is still "02000" and value 2000 becomes "10001".
    if (value + 1 <= ranges.coils) return FiveDigits('0', value + 1);
    return FiveDigits('1', value + 1 - ranges.coils);
}

std::string DecodeRegister(const ReferenceRanges &ranges, int value) {
    // In a register-valued node 0 means that no reference has been entered yet.
    if (value == 0) return "?????";
    if (value >= ranges.InputRegisterBase() + ranges.inputRegisters)
        return FiveDigits('4', value + 1 - ranges.HoldingRegisterBase());
    return FiveDigits('3', value + 1 - ranges.InputRegisterBase());
}

} // namespace ladder
