// The check value of every frame on the controller link: the reflected CRC-16
// with polynomial 0xA001, initial value 0xFFFF and no final exclusion.  On the
// wire the low byte of the check value comes first.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace plclink {

using CrcTable = std::array<uint16_t, 256>;

// The byte table: entry 1 = 0xC0C1, entry 2 = 0xC181, entry 128 = 0xA001.
const CrcTable &GetCrcTable();

uint16_t Crc16(std::span<const uint8_t> bytes);

} // namespace plclink
