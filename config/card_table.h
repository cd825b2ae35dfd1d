// The I/O cards a drop's rack slots can hold: code, variant, input and
// output bytes, and the description the drop editor shows.
#pragma once

#include <span>
#include <string_view>

namespace config {

struct CardRow {
    int code;
    int variant;
    int inputBytes, outputBytes;
    std::string_view description; // 22 characters
};

// Every row, the drop's own modules first (they are not offered as cards).
std::span<const CardRow> CardTable();
// The first card row of a code from the cards on (modules skipped); nullptr
// when there is none.
const CardRow *FindCard(int code);
// The row of a code and variant, modules included; nullptr when unknown.
const CardRow *FindCardRow(int code, int variant);

// A card of b bytes covers 8b discrete points or (b + 1) / 2 registers.
inline int DiscretePoints(int bytes) {
    return 8 * bytes;
}
inline int RegisterCount(int bytes) {
    return (bytes + 1) / 2;
}

} // namespace config
