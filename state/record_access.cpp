/*
 * Gives access to single values through a record file that each object opens in its constructor
 * and owns. An address becomes one record read or written, and bytesWritten adds up the bytes of
 * whole records handed over.
 */
#include "state/record_access.h"

#include <array>

namespace state {

StateRecords::StateRecords(plat::FileSystem &fs, std::string_view name, plat::Create create)
    : file_(fs.OpenRecords(name, 2, create)) {}

uint16_t StateRecords::Read(long record) {
    // Starting from zeros means that bytes the read does not fill count as zero.
    std::array<uint8_t, 2> b{};
    file_->ReadInto(record, b);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void StateRecords::Write(long record, uint16_t word) {
    const std::array<uint8_t, 2> b{static_cast<uint8_t>(word & 0xFF),
                                   static_cast<uint8_t>(word >> 8)};
    file_->Write(record, b);
    bytesWritten += 2;
}

ExtendedRecords::ExtendedRecords(plat::FileSystem &fs, std::string_view name, plat::Create create)
    : file_(fs.OpenRecords(name, kExtendedRecordBytes, create)) {}

uint16_t ExtendedRecords::Read(ExtendedAddress at) {
    std::array<uint8_t, kExtendedRecordBytes> rec{};
    file_->ReadInto(at.record, rec);
    // Word 3 lies in bytes 6 and 7, the high one first.
    return static_cast<uint16_t>(rec[2 * at.word] << 8 | rec[2 * at.word + 1]);
}

void ExtendedRecords::Write(ExtendedAddress at, uint16_t value) {
    std::array<uint8_t, kExtendedRecordBytes> rec{};
    // The whole record is fetched first so that its other nine registers survive the write.
    file_->ReadInto(at.record, rec);
    rec[2 * at.word] = static_cast<uint8_t>(value >> 8);
    rec[2 * at.word + 1] = static_cast<uint8_t>(value & 0xFF);
    file_->Write(at.record, rec);
    bytesWritten += kExtendedRecordBytes;
}

} // namespace state
