// The copies of Clean, Merge and Cutter: networks copied record by record
// from a source program into an output, segment marks dropped or inserted
// on the way, and the map of a program's segment marks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ladder/node.h"
#include "ladtools/error_list.h"
#include "ladtools/walk.h"

namespace plat {
class FileSystem;
}

namespace ladtools {

// Where Clean inserts segment marks: network numbers 0-9999, -1 empty.
using EosLocations = std::array<int, 32>;
inline EosLocations NoEosLocations() {
    EosLocations e;
    e.fill(-1);
    return e;
}

// An output program held in memory while copies go into it and written
// whole afterwards, so that a copy that fails leaves the file as it was.
class ProgramImage {
public:
    // The file as it is (empty when missing).
    void Load(plat::FileSystem &files, std::string_view name);
    // Replaces the file (a temporary file renamed into place).
    void Save(plat::FileSystem &files, std::string_view name) const;
    void Clear() { bytes_.clear(); }
    // Room for this many records more, so that the records never move.
    void Reserve(int records);
    // The record number after which a copy writes: the last record that is
    // not the end of logic (code 5, value 0), searched from the end.
    int LastLogicRecord() const;
    void Write(int record, const ladder::Node &node);
    int Records() const { return static_cast<int>(bytes_.size() / ladder::kRecordSize); }
    const std::vector<uint8_t> &Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct CopyRequest {
    int first = 1, last = 9999;
    bool remove = false; // drop the source's segment marks
    bool insert = false; // insert marks after the networks of `locations`
    bool search = false; // start at the first network's SON, not at record 1
    EosLocations locations = NoEosLocations();
};

// Copies the source's networks first..last after the output's last logic
// record.  A missing source copies nothing.  Aborted when a key ended it.
WalkEnd CopyNetworks(plat::FileSystem &files, ErrorList &errors, std::string_view source,
                     ProgramImage &output, const CopyRequest &request);

// Whether a slot's environment file (a) and the output's (b) agree, given
// as their lines: lines 1-6 as numbers; for as many definitions as b's line 6
// gives, the name lines equal (their number lines are not compared); both
// files ending together.
bool CompareEnvironments(const std::vector<std::string> &a, const std::vector<std::string> &b);

// The map of a program's segment marks: the network after which each mark
// stands, where the end of logic stands, or where the file ends.
struct EosMap {
    std::vector<std::vector<int>> rows; // marks, a row ended early by another EOL/S value
    bool endOfLogic = false;            // the end of logic was found ...
    int end = 0;                        // ... after this network (or the file ended there)
};
EosMap MapEos(plat::FileSystem &files, std::string_view source);

} // namespace ladtools
