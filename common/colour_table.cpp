/*
 * Converts the colour table between the one-number-per-line text of VKT7.INI and 16-bit slots, and
 * supplies a built-in table. Parsing records in slotsRead how many lines it took, and formatting
 * uses that count to decide how many lines go back out.
 */
#include "common/colour_table.h"

#include <cstdlib>

namespace common {

ColourTable DefaultColourTable() {
    static constexpr std::array<int16_t, kDefinedColourSlots> kDefaults = {
        0,  14, 1,  1, 14, 15, 0,  15, 30, 1, 4,  15, 14, 0, 14, 15, 15, 4,
        15, 0,  15, 0, 15, 15, 15, 14, 15, 9, 15, 0,  14, 0, 14, 1,  0,  1};
    ColourTable t;
    for (int i = 0; i < kDefinedColourSlots; ++i)
        t.slot[i] = kDefaults[i];
    t.slotsRead = kDefinedColourSlots;
    return t;
}

namespace {

// The leading signed decimal number of a line; 0 when there is none.  The
// value is kept as the 16-bit pattern a slot holds.
int16_t SlotValue(const std::string &line) {
    const char *s = line.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    long v = std::strtol(s, nullptr, 10);
    // Keeps the low 16 bits, so 65535 on a line is stored as -1 and 40000 as -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

} // namespace

ColourTable ParseColourTable(const std::vector<std::string> &lines) {
    ColourTable t;
    int n = 0;
    for (const auto &line : lines) {
        if (n == kColourSlots) break;
        t.slot[n++] = SlotValue(line);
    }
    t.slotsRead = n;
    return t;
}

std::vector<std::string> FormatColourTable(const ColourTable &table) {
    // A table parsed from ten lines still writes 36, with slots 10 to 35 as 0; the cap below keeps
    // a larger count inside the array.
    int count = table.slotsRead < kDefinedColourSlots ? kDefinedColourSlots : table.slotsRead;
    if (count > kColourSlots) count = kColourSlots;
    std::vector<std::string> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        int v = table.slot[i];
        lines.push_back((v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ");
    }
    return lines;
}

} // namespace common
