/*
 * Maps register numbers to records and converts between registers and record bytes. Encoding a
 * file goes record by record through EncodeExtendedRecord; reading a record back works on a byte
 * image in memory.
 */
#include "state/extended_file.h"

#include <algorithm>

namespace state {

int ExtendedRegisterLimit(int file) {
    return file == kExtendedFiles ? 8304 : 9999;
}

ExtendedAddress ExtendedRegisterAddress(int file, int n) {
    // File 2, register 25 gives record 1000 * 1 + 2 + 1 = 1003 and word 5.
    return {long{kRecordsPerExtendedFile} * (file - 1) + n / kRegistersPerRecord + 1,
            n % kRegistersPerRecord};
}

Bytes EncodeExtendedRecord(std::span<const uint16_t> registers) {
    Bytes rec = EncodeWords(registers.first(std::min<std::size_t>(registers.size(), 10)),
                            ByteOrder::HighFirst);
    // Missing registers become pairs of spaces, which decode as 0x2020 and not as zero.
    rec.resize(kExtendedRecordBytes, ' ');
    return rec;
}

Bytes EncodeExtendedFile(std::span<const uint16_t> registers) {
    Bytes out;
    for (std::size_t i = 0; i < registers.size(); i += kRegistersPerRecord) {
        const auto rec = EncodeExtendedRecord(
            registers.subspan(i, std::min<std::size_t>(kRegistersPerRecord, registers.size() - i)));
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

Words ExtendedRecordRegisters(std::span<const uint8_t> file, int record, int count) {
    const std::size_t start = static_cast<std::size_t>(record - 1) * kExtendedRecordBytes;
    // A record below 1 makes start meaningless, so it is refused here before start is used.
    if (record < 1 || start >= file.size()) return Words(count, 0);
    const auto rec =
        file.subspan(start, std::min<std::size_t>(kExtendedRecordBytes, file.size() - start));
    Words regs = DecodeWords(rec, ByteOrder::HighFirst);
    // Cuts to count, or adds zeros where the file ended inside the record.
    regs.resize(count, 0);
    return regs;
}

} // namespace state
