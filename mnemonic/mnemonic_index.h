// The mnemonic index (.INX): the mnemonics of a mnemonic file sorted by name,
// so that a program finds a reference from its mnemonic by binary search.
// Fixed records of 7 bytes:
//
//   bytes 0-4  the mnemonic in upper case (letters a-z only)
//   bytes 5-6  the record number of the mnemonic in the mnemonic file,
//              least significant byte first
//
// Besides one record per named reference it holds four markers "!!!!0",
// "!!!!1", "!!!!3", "!!!!4" whose numbers are the section sizes C0, C1, C3 and
// C4; "!" sorts before letters and digits, so they come first.  The order is
// ascending byte order of the name, and equal names keep the order they were
// written in (markers first, then ascending record number).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mnemonic/mnemonic_file.h"

namespace mnemonic {

inline constexpr int kIndexRecordLength = 7;

struct IndexRecord {
    std::array<char, kNameLength> name;
    uint16_t record = 0;
    bool operator==(const IndexRecord &) const = default;
};

// A name as the index holds it: cut or padded with spaces to 5 characters,
// the letters a-z in upper case.
std::array<char, kNameLength> IndexName(std::string_view name);

// Called with the number of index bytes written so far.
using IndexProgress = std::function<void(long bytes)>;

class Index {
public:
    Index() = default;
    // Builds the index of a mnemonic file: the markers, then every reference
    // record with a mnemonic, sorted.  Only records that the file really holds
    // are read, whatever its header says.
    static Index Build(const Image &file, const IndexProgress &progress = {});
    // An index file as read; a partial last record is dropped.  The records
    // are taken in the order of the file.
    static Index FromBytes(std::string_view bytes);
    std::string ToBytes() const;

    const std::vector<IndexRecord> &Records() const { return records_; }
    // An index with at least one name besides the four markers.
    bool Usable() const { return records_.size() >= 5; }

    // The mnemonic file record of a name (case-blind for a-z); the first of
    // equal names.  Binary search: the index must be sorted, as Build leaves it.
    std::optional<long> FindRecord(std::string_view name) const;
    // The reference of a name, through the section sizes of the markers.
    std::optional<Reference> FindReference(std::string_view name) const;
    // The section sizes the markers give (0 for a missing marker).
    Header Counts() const;

private:
    std::vector<IndexRecord> records_;
};

// Stable sort in ascending byte order of the name.
void SortIndex(std::vector<IndexRecord> &records);

} // namespace mnemonic
