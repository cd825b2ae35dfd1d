// Changing the networks of a program or library file: inserting, replacing,
// deleting and copying networks, and the whole-file image the changes are
// made in.
//
// A change never works on the file in place.  ProgramImage loads the file
// whole, the change moves and writes records in memory, and Commit() writes
// the result beside the file under a temporary name and renames it into
// place.  A failure before the rename (a full disk, a missing directory)
// leaves the old file untouched; after it the file is the new one.  So the
// file on disk always holds either the old or the new network sequence.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ladder/program.h"

namespace plat {
class FileSystem;
}

namespace ladder {

class ProgramImage {
public:
    // Loads the file, creating it empty when it does not exist.  A partial
    // record at the end of the file is not a record: it is left out, and a
    // committed change drops it from the file.
    ProgramImage(plat::FileSystem &files, std::string name);

    MemoryRecords &Records() { return records_; }
    // Writes the records back when they differ from what was loaded (the
    // partial record aside); returns whether the file was written.
    bool Commit();

private:
    plat::FileSystem &files_;
    std::string name_;
    std::vector<uint8_t> loaded_; // the whole records as loaded
    bool partial_ = false;        // the file ended in a partial record
    MemoryRecords records_;
};

// Inserts the records as network k (k >= 1), searching from `from`.  When
// network k exists, it and everything after it move towards the end of the
// file to make room; when the file ends first, the records go after the last
// network (after an end-of-segment mark that follows it).  Returns where the
// inserted network now stands, nullopt when nothing was written.
std::optional<NetworkPosition> InsertNetwork(RecordStore &file, NetworkPosition from, int k,
                                             std::span<const Node> records);

// Replaces network k with the records, moving what follows when the lengths
// differ.  nullopt (nothing written) when network k does not exist.
std::optional<NetworkPosition> ReplaceNetwork(RecordStore &file, NetworkPosition from, int k,
                                              std::span<const Node> records);

// Deletes `count` networks from network `first` on (both >= 1): the records
// after them move up and the freed end of logic becomes fill.  End-of-segment
// marks between the deleted networks go with them; the marks before the first
// and after the last stay.  False (nothing changed) when either end of the
// range does not exist.
bool DeleteNetworks(RecordStore &file, NetworkPosition from, int first, int count);

enum class BlockCopyOutcome {
    Copied,
    Refused, // a number below 1, or the destination inside the block
    Missing, // network first, first + amount or destination does not exist
};

struct BlockCopyResult {
    BlockCopyOutcome outcome = BlockCopyOutcome::Refused;
    NetworkPosition copy; // the first network of the copy (Copied only)
};

// Inserts a copy of networks first .. first + amount - 1 before network
// `destination`.  The network after the block and the destination must exist,
// so the block never includes the last network.
BlockCopyResult CopyBlock(RecordStore &file, int first, int amount, int destination);

} // namespace ladder
