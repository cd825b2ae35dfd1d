// The cross-reference files of a project: base + ".XDS" for the discretes
// and base + ".XRG" for the registers that the ladder logic uses.  Both are
// files of 8-byte records, four 16-bit words each, low byte first:
//
//   word 1   not used here
//   word 2   the index of the reference: a discrete index 0 .. C + I - 1
//            (.XDS) or a register index B3 .. B4 + H - 1 (.XRG), encoded as
//            the ladder program's node values
//   word 3   the record counts only when this word is 0 or more (signed)
//   word 4   not used here
//
// The files are made outside the suite; only these fields are relied on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace plat {
class FileSystem;
}

namespace uselist {

inline constexpr int kCrossReferenceRecord = 8;

struct CrossReferenceRecord {
    uint16_t words[4] = {};
    int Index() const { return words[1]; }
    // The third word, read as a signed number, is 0 or more.
    bool Counts() const { return (words[2] & 0x8000) == 0; }
};

struct CrossReferenceRead {
    std::vector<CrossReferenceRecord> records; // every whole record, in file order
    int partialBytes = 0;                      // bytes of a cut last record (ignored)
};

CrossReferenceRead ParseCrossReference(std::span<const uint8_t> bytes);
// nullopt when the file does not exist; other failures raise plat::IoError.
std::optional<CrossReferenceRead> ReadCrossReference(plat::FileSystem &fs, std::string_view name);

} // namespace uselist
