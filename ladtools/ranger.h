// The Ranger: references that lie in one of up to twenty ranges moved by
// that range's offset, in a copy of the whole source program.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ladtools/environment.h"
#include "ladtools/error_list.h"
#include "ladtools/walk.h"

namespace plat {
class FileSystem;
}

namespace ladtools {

struct RangeEntry {
    std::string from, to, offset; // the texts as shown; empty when not given
};
using RangeTable = std::array<RangeEntry, 20>;

// An active range: node values low..high of discrete or register nodes.
struct ParsedRange {
    bool discrete = true;
    long low = 0, high = -1, offset = 0;
};
// The active entries in entry order; invalid ones are left out.
std::vector<ParsedRange> ParseRanges(const RangeTable &table, const ReferenceRanges &ranges);

// The text a typed answer leaves in an entry: the last five characters of
// "00000" + answer for a reference, of five blanks + answer for an offset.
std::string ReferenceText(std::string_view answer);
std::string OffsetText(std::string_view answer);

// Copies every record of the source to the output, moving the references
// of the ranges.  Each SON updates the processing line.
void RangeCopy(plat::FileSystem &files, ErrorList &errors, std::string_view source,
               RecordBuffer &output, const std::vector<ParsedRange> &ranges);

} // namespace ladtools
