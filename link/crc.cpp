#include "link/crc.h"

namespace plclink {

namespace {

// Entry i is the XOR of the constants j = 1..8 below for which the parity of the
// lowest j bits of i is odd.
constexpr CrcTable BuildCrcTable() {
    constexpr uint16_t seeds[8] = {0x0140, 0x0280, 0x0500, 0x0A00, 0x1400, 0x2800, 0x5000, 0xA001};
    CrcTable table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t entry = 0;
        int parity = 0;
        for (int j = 0; j < 8; ++j) {
            parity ^= (i >> j) & 1;
            if (parity) entry ^= seeds[j];
        }
        table[i] = entry;
    }
    return table;
}

constexpr CrcTable kCrcTable = BuildCrcTable();
static_assert(kCrcTable[1] == 0xC0C1 && kCrcTable[2] == 0xC181 && kCrcTable[128] == 0xA001);

} // namespace

const CrcTable &GetCrcTable() {
    return kCrcTable;
}

uint16_t Crc16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        crc = kCrcTable[crc & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

} // namespace plclink
