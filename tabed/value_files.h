// The values TABED edits, where the files keep them: coils, inputs and
// registers in the state table file (.STA), extended registers in the
// extension file (.EXT) under the current extension file number.
//
// Every write changes only the records of its own reference: a register's
// word, or a discrete's state word and disable word.  A reference outside its
// table is never read from or written to the file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "state/record_access.h"
#include "state/state_file.h"

namespace tabed {

// Sizes before a state table file is read.
inline constexpr state::ReferenceQuantities kDefaultSizes{256, 256, 16, 2048};
// A file shorter than its four quantities counts as missing.
inline constexpr int64_t kMinimumStateBytes = 8;

struct ValueSpace {
    state::ReferenceQuantities sizes = kDefaultSizes;
    int extensionFile = 1; // 1-10

    // The highest number of a kind: whole words of discretes only, for 6xxxx
    // the last register of the current extension file; -1 for other kinds.
    int Last(int kind) const;
    // The lowest number: 0 for 6xxxx, 1 for the others.
    static int First(int kind) { return kind == 6 ? 0 : 1; }
    bool Holds(int kind, int n) const { return n >= First(kind) && n <= Last(kind); }
};

// The two files, opened for one operation and closed with the object.
class ValueFiles {
public:
    ValueFiles(plat::FileSystem &fs, std::string stateName, std::string extensionName,
               const ValueSpace &space);

    // The sizes in records 1-4 of the state table file; nullopt when it is
    // missing or shorter than 8 bytes.
    static std::optional<state::ReferenceQuantities> ReadSizes(plat::FileSystem &fs,
                                                               const std::string &stateName);

    // A reference the space does not hold reads 0 and is never written.
    uint16_t Read(int kind, int n);
    void Write(int kind, int n, uint16_t value);

    long BytesWritten() const;

private:
    state::StateRecords &State();
    state::ExtendedRecords *Extension(bool forWrite);

    plat::FileSystem &fs_;
    std::string stateName_, extensionName_;
    ValueSpace space_;
    std::unique_ptr<state::StateRecords> state_;
    std::unique_ptr<state::ExtendedRecords> extension_;
};

} // namespace tabed
