// The controller link's check value derived once more for tests: shift and
// XOR bit by bit, no table (reflected CRC-16, polynomial 0xA001, start
// 0xFFFF), kept apart from link/'s own code so that each holds the other.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace testsupport {

inline uint16_t BitwiseCrc(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// The bytes followed by their check value, low byte first.
inline std::vector<uint8_t> Framed(std::vector<uint8_t> bytes) {
    const uint16_t crc = BitwiseCrc(bytes);
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

} // namespace testsupport
