/*
 * Turns the bytes of a cross-reference file into records of four words. Bytes after the last whole
 * record are only counted, so 20 bytes give two records and partialBytes 4.
 */
#include "uselist/cross_reference.h"

#include "platform/files.h"

namespace uselist {

CrossReferenceRead ParseCrossReference(std::span<const uint8_t> bytes) {
    CrossReferenceRead out;
    const std::size_t whole = bytes.size() / kCrossReferenceRecord;
    out.records.resize(whole);
    for (std::size_t r = 0; r < whole; ++r)
        for (int w = 0; w < 4; ++w) {
            const std::size_t at = r * kCrossReferenceRecord + 2 * static_cast<std::size_t>(w);
            // Low byte first: 0x34 then 0x12 gives 0x1234.
            out.records[r].words[w] = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        }
    out.partialBytes = static_cast<int>(bytes.size() % kCrossReferenceRecord);
    return out;
}

std::optional<CrossReferenceRead> ReadCrossReference(plat::FileSystem &fs, std::string_view name) {
    if (!fs.Exists(name)) return std::nullopt;
    return ParseCrossReference(fs.ReadAll(name));
}

} // namespace uselist
