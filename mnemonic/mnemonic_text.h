// The text form of a mnemonic file, for export and import (lines end CR LF
// when written; the reader takes CR LF and LF alike).
//
// One line per reference that has a mnemonic or a comment, in section order:
//   "40017 VALVE MAIN..."   the reference as five digits, a blank, the 5-
//                           character mnemonic, a blank, the 48-character comment
// then for each network with a comment, its five lines:
//   "N0003:2 ..."           "N", the network as four digits, ":", the line
//                           number 1-5, a blank, the 53 characters of the line
#pragma once

#include <string>
#include <vector>

#include "mnemonic/mnemonic_file.h"

namespace mnemonic {

std::vector<std::string> ExportLines(const Image &file);

// A line of an import that was skipped: its number (from 1) and why.
struct ImportProblem {
    int line = 0;
    std::string reason; // screen text
};

struct ImportResult {
    int applied = 0;                    // lines that changed a record
    std::vector<ImportProblem> skipped; // bad lines, in line order
};

// Applies the lines of a text file to a mnemonic file.  A bad line is
// reported and skipped and leaves the file as it was: a reference outside its
// section (number 0 included), an unknown type digit, a mnemonic or comment
// longer than its field, a line that ends after the reference, a mnemonic that
// another reference already has, a second line for the same reference or
// network line.  Blank lines and lines that begin with anything but a digit or
// "N" are ignored.
ImportResult ImportLines(Image &file, const std::vector<std::string> &lines);

} // namespace mnemonic
