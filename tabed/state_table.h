// The editing table of TABED: 15 lines, each a run of consecutive references
// of one kind shown in one format, and what the formats look like.
//
// A line's kind is the reference's type digit (0 coils, 1 inputs, 3 input
// registers, 4 holding registers, 6 extended registers); its start counts
// from 1, for extended registers from 0.  A discrete's value holds its state
// in bit 0 and its disable flag in bit 1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabed {

enum class Format { None, Decimal, Octal, Hex, Ascii, Binary, State };

struct FormatInfo {
    std::string_view name; // as the MODE field shows it, 7 characters
    int cellWidth;         // columns from one cell to the next
    int perLine;           // most values on one line
};
const FormatInfo &Info(Format f);
// D, O, H, A, B or S in either case.
std::optional<Format> FormatOfLetter(char c);

// What a cell shows: DECIMAL five digits (unsigned), OCTAL six, HEX four,
// ASCII the two bytes high first, BINARY "sbbb bbbb bbbb bbbb ", STATE "ON  E"
// or "OFF D".  NONE shows nothing.
std::string CellText(Format f, uint16_t value);

inline constexpr int kLines = 15;
inline constexpr int kMaxValues = 33;
inline constexpr int kNoKind = -1;
inline constexpr uint16_t kStateBit = 1, kDisableBit = 2;

inline bool IsDiscrete(int kind) {
    return kind == 0 || kind == 1;
}

struct TableLine {
    int kind = kNoKind;
    int start = 0;
    Format format = Format::None;
    int quantity = 0;
    std::array<uint16_t, kMaxValues> values{};

    bool Empty() const { return kind == kNoKind; }
    // The reference number of cell c (1-based); cell 0 stands for the first.
    int Number(int cell) const { return start + (cell > 0 ? cell - 1 : 0); }
    // The five-digit reference of cell c: kind x 10000 + its number.
    long Reference(int cell) const { return kind * 10000L + Number(cell); }
};

struct StateTable {
    std::array<TableLine, kLines> lines; // lines[0] is line 1

    TableLine &Line(int k) { return lines.at(static_cast<std::size_t>(k - 1)); }
    const TableLine &Line(int k) const { return lines.at(static_cast<std::size_t>(k - 1)); }
    void Clear() { lines = {}; }
    // Lines 1-15 around: the next and the previous line, wrapping.
    static int Next(int k) { return k % kLines + 1; }
    static int Previous(int k) { return (k + kLines - 2) % kLines + 1; }

    // Gives line k the quantity q; more than the format shows on one line
    // continue on the following lines (wrapping after line 15) with the same
    // kind and format, the start moved on.  Returns the lines set, in order.
    std::vector<int> SetQuantity(int k, int q);
    // Moves the lines after the nearest empty line above k, up to k, up by
    // one and empties line k.  Nothing happens when no line above is empty.
    void InsertAt(int k);
};

// The text of the value field while a value is typed, and the keys it takes.
// DECIMAL keeps five digits, OCTAL six, HEX four, ASCII two characters,
// BINARY twenty binary digits (spaces are skipped), STATE the state and the
// disable flag as "ON  DISABLE" / "OFF ENABLE ".
class ValueEntry {
public:
    ValueEntry(Format format, uint16_t value);
    // Takes a typed character; false when the format does not take it.
    bool Type(char c);
    std::string Text() const; // as the value field shows it
    // The value the entry stands for; nullopt when it does not fit 16 bits.
    std::optional<uint16_t> Value() const;

private:
    Format format_;
    std::string digits_; // the kept characters, shifted in from the right
    bool on_ = false, disabled_ = false;
};

} // namespace tabed
