// The text form of a range of references, one line per reference:
//
//   00002, 11          a discrete: its state digit, then its disable digit
//   40001,   -25536    a register: the value as a signed decimal number whose
//                      sign position is column 10, followed by one space
//
// Import takes the two comma-separated fields of each line without their
// surrounding blanks and skips a line whose reference is not five digits of
// a kind and number the value space holds, or whose value does not read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "tabed/value_files.h"

namespace tabed {

// A five-digit reference: its kind (type digit) and number.
struct TextReference {
    int kind = 0;
    int number = 0;
};
// Exactly five digits of kind 0, 1, 3, 4 or 6 that the space holds.
std::optional<TextReference> ParseTextReference(std::string_view text, const ValueSpace &space);

std::string ExportLine(int kind, int number, uint16_t value);
// The reference and value of one line; nullopt for a line to skip.
struct ImportItem {
    TextReference ref;
    uint16_t value = 0;
};
std::optional<ImportItem> ParseImportLine(std::string_view line, const ValueSpace &space);

// Writes the references from..to (one kind) to the text file, replacing it.
// Returns the lines written.
int ExportText(plat::FileSystem &fs, std::string_view textName, ValueFiles &values, int kind,
               int from, int to);

struct ImportCount {
    int taken = 0, skipped = 0;
};
// Writes every value of the text file at once.
ImportCount ImportText(plat::FileSystem &fs, std::string_view textName, ValueFiles &values,
                       const ValueSpace &space);

} // namespace tabed
