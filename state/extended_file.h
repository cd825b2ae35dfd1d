// The extended registers file (.EXT): 20-byte records of ten registers, high
// byte first.  A file written whole has its last record filled up with spaces.
#pragma once

#include <cstdint>
#include <span>

#include "state/word_records.h"

namespace state {

inline constexpr int kExtendedRecordBytes = 20;
inline constexpr int kRegistersPerRecord = 10;

Bytes EncodeExtendedRecord(std::span<const uint16_t> registers); // 1 to 10 registers
Bytes EncodeExtendedFile(std::span<const uint16_t> registers);
// The first `count` registers of record r (from 1) of the file image.
Words ExtendedRecordRegisters(std::span<const uint8_t> file, int record, int count);

} // namespace state
