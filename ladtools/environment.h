// The environment a utility works against: the reference sizes, the
// constant limit and the function definitions of the source's environment
// file, and the reference ranges derived from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ladder/environment.h"

namespace plat {
class FileSystem;
}

namespace ladtools {

struct LadderEnvironment {
    ladder::EnvironmentFile file = Defaults();
    bool read = false; // a file was read into it at least once

    int Flag() const { return file.modelClass; }
    // Bit 0 of the flag line: constants up to 10000, else up to 1000.
    int ConstantLimit() const { return (file.modelClass & 1) ? 10000 : 1000; }
    const ladder::FunctionDefinition &Function(int code) const { return file.Function(code); }

    // C = I = 256, R = 16, H = 2048 until an environment file is read.
    static ladder::EnvironmentFile Defaults();
};

// Node values of each kind of reference, low and high ends inclusive.
struct Range {
    int low = 0, high = -1;
};
struct ReferenceRanges {
    Range coils, inputs, inputRegisters, holdingRegisters;
    int b3 = 0, b4 = 0;
};

// Reads the named environment file through the environment codec.  An empty
// file is not read: the environment stays as it was.  A file that cannot be
// opened raises plat::IoError.
void ReadLadderEnvironment(plat::FileSystem &files, std::string_view name,
                           LadderEnvironment &environment);
ReferenceRanges ComputeRanges(const LadderEnvironment &environment);

// The text of a copy of an environment file: the file's lines, each with
// its leading blanks dropped.  A missing source raises plat::IoError.
std::string CopiedEnvironment(plat::FileSystem &files, std::string_view from);

// Replaces an output program (its records) and its environment file (its
// text) together; without records the environment file is replaced and the
// program deleted.
void SaveWithEnvironment(plat::FileSystem &files, std::string_view program,
                         const std::vector<uint8_t> *records, std::string_view environment,
                         std::string_view environmentText);

// A name with its extension: "PUMP" gives "PUMP.EVN".
std::string EnvironmentName(std::string_view program);

} // namespace ladtools
