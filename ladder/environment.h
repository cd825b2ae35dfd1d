// The environment file (base + ".EVN"): the controller's model class, its
// reference sizes and the definitions of its DX functions.
//
// A text file of CR LF lines; every number is written as a space or a minus
// sign, the digits and one space.  Lines 1-5: model class, C, I, R, H; line 6:
// N; then N definitions of two lines each: a definition line of 2n + 5 numbers
// and a name line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ladder/reference.h"

namespace plat {
class FileSystem;
}

namespace ladder {

inline constexpr int kFunctionCount = 32;

// One DX function: its definition list of 2n + 5 numbers and its name.
struct FunctionDefinition {
    std::vector<int> values; // empty: no definition read
    std::string name;        // the name line; the first four characters are shown

    // n, the nodes of its ladder block (1-3); 0 when not defined.
    int NodeCount() const { return values.empty() ? 0 : values[0]; }
    bool Defined() const { return NodeCount() >= 1; }
    // Node j counted from the top of the block (1..n).
    int Mask(int j) const { return values[2 * j - 1]; }
    int Flags(int j) const { return values[2 * j]; }
    int NodeCode() const { return values[2 * NodeCount() + 1]; }
    int LargestLength() const {
        return 256 * values[2 * NodeCount() + 3] + values[2 * NodeCount() + 4];
    }
    // The first four characters of the name, padded with spaces.
    std::string ShortName() const;
};

// Index of a function by its node code: sub-code + 8 x (type - 28).
constexpr int FunctionIndex(int code) {
    return 8 * (code & 3) + ((code >> 5) & 7);
}

struct EnvironmentFile {
    int modelClass = 0;
    ReferenceRanges ranges;
    std::array<FunctionDefinition, kFunctionCount> functions;
    // The order of the definitions in the file, as function indices; defined
    // functions not listed follow in index order (all of them when empty).
    std::vector<int> order;

    // Adds a definition at the end of the order; one with the same index
    // is replaced and leaves its place.
    void Define(const FunctionDefinition &def);

    int ConstantLimit() const { return ladder::ConstantLimit(modelClass); }
    // The function of a node code (type 28-31, sub-code in bits 5-7).
    const FunctionDefinition &Function(int code) const { return functions[FunctionIndex(code)]; }
};

// What a reader could not take from the file, line by line.
struct EnvironmentRead {
    EnvironmentFile environment;
    std::vector<std::string> problems; // e.g. "line 4: not a number"
};

// Definitions as pairs of a definition line and a name line, the form of an
// environment file after its line 6 and of the installation's list of the
// standard functions (DXPROM).
struct DefinitionsRead {
    std::vector<FunctionDefinition> definitions; // in the order of the text
    std::vector<std::string> problems;           // e.g. "line 9: node count outside 0-3"
};

// Reads `count` pairs from the start of the text; unsound definitions are
// reported and skipped as in an environment file.
DefinitionsRead ParseDefinitions(std::string_view text, int count);

// Reads the text of an environment file.  What is missing or not a number
// keeps its default and is reported; a definition whose node count lies
// outside 0-3, whose node code lies outside 0-255 or whose line is short is
// read past and skipped; a later definition with the same index replaces an
// earlier one.
EnvironmentRead ParseEnvironment(std::string_view text);
// Lines 1-5 alone (model class, C, I, R, H), for readers that need no
// definitions: problems name only those lines.
EnvironmentRead ParseEnvironmentSizes(std::string_view text);
// The text of an environment file: lines 1-6, then every read definition.
std::string FormatEnvironment(const EnvironmentFile &environment);

// nullopt when the file cannot be opened; other failures raise plat::IoError.
std::optional<EnvironmentRead> ReadEnvironment(plat::FileSystem &files, std::string_view name);
// Replaces the file whole (written beside it and renamed into place).
void WriteEnvironment(plat::FileSystem &files, std::string_view name,
                      const EnvironmentFile &environment);

} // namespace ladder
