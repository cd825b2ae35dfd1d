// The extended registers file (.EXT): 20-byte records of ten registers, high
// byte first.  A file written whole has its last record filled up with spaces.
#pragma once

#include <cstdint>
#include <span>

#include "state/word_records.h"

namespace state {

inline constexpr int kExtendedRecordBytes = 20;
inline constexpr int kRegistersPerRecord = 10;

// The controller's extended memory comes in files of 10000 registers; file f
// (1-10) lies in records 1000 (f - 1) + 1 .. 1000 f.  The tenth is shorter.
inline constexpr int kExtendedFiles = 10;
inline constexpr int kRecordsPerExtendedFile = 1000;
// The highest register number (from 0) of file f: 9999, or 8304 for file 10.
int ExtendedRegisterLimit(int file);

// Where register n (from 0) of file f lies: its record (from 1) and its word
// in the record (0-9, bytes 2k + 1 and 2k + 2).
struct ExtendedAddress {
    long record = 1;
    int word = 0;
};
ExtendedAddress ExtendedRegisterAddress(int file, int n);

Bytes EncodeExtendedRecord(std::span<const uint16_t> registers); // 1 to 10 registers
Bytes EncodeExtendedFile(std::span<const uint16_t> registers);
// The first `count` registers of record r (from 1) of the file image.
Words ExtendedRecordRegisters(std::span<const uint8_t> file, int record, int count);

} // namespace state
