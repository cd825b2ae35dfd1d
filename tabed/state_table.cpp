/*
 * Turns 16-bit values into display text and typed keys back into values, and lays runs of
 * references out over the table's lines. CellText gives the text of one table cell, while a
 * ValueEntry starts from a value, takes one key at a time through Type and gives the result
 * through Value. StateTable changes only the lines in memory and reads no file, so the caller has
 * to fetch the values after SetQuantity.
 */
#include "tabed/state_table.h"

#include <cctype>
#include <vector>

namespace tabed {

namespace {

// Info indexes this table by the enum's value, so the rows must stay in the order of Format.
constexpr std::array<FormatInfo, 7> kFormats = {{
    {"NONE   ", 0, 0},
    {"DECIMAL", 7, 10},
    {"OCTAL  ", 7, 8},
    {"HEX    ", 7, 10},
    {"ASCII  ", 2, 32},
    {"BINARY ", 35, 2},
    {"STATE  ", 7, 10},
}};

// Fills from the right and stops once the value is used up: 10 in base 2 and width 16 gives twelve
// zeros and then 1010. Digits beyond the width would be lost.
std::string Digits(unsigned value, int base, int width) {
    static constexpr char kDigit[] = "0123456789ABCDEF";
    std::string s(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= base)
        s[static_cast<std::size_t>(i)] = kDigit[value % base];
    return s;
}

// How many characters the value field keeps, and of which base.
struct EntryShape {
    int keep;
    int base; // 0: any character
};

EntryShape Shape(Format f) {
    switch (f) {
    case Format::Decimal:
        return {5, 10};
    case Format::Octal:
        return {6, 8};
    case Format::Hex:
        return {4, 16};
    case Format::Ascii:
        return {2, 0};
    case Format::Binary:
        return {20, 2};
    default:
        return {0, 0};
    }
}

// Expects upper case. The 99 lies above each base in use, so one comparison in Type refuses such a
// character.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

} // namespace

const FormatInfo &Info(Format f) {
    return kFormats.at(static_cast<std::size_t>(f));
}

std::optional<Format> FormatOfLetter(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'D':
        return Format::Decimal;
    case 'O':
        return Format::Octal;
    case 'H':
        return Format::Hex;
    case 'A':
        return Format::Ascii;
    case 'B':
        return Format::Binary;
    case 'S':
        return Format::State;
    default:
        return std::nullopt;
    }
}

std::string CellText(Format f, uint16_t value) {
    switch (f) {
    case Format::None:
        return "";
    case Format::Decimal:
        return Digits(value, 10, 5);
    case Format::Octal:
        return Digits(value, 8, 6);
    case Format::Hex:
        return Digits(value, 16, 4);
    case Format::Ascii:
        return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    case Format::Binary: {
        const std::string bits = Digits(value, 2, 16);
        std::string s;
        for (int g = 0; g < 4; ++g)
            s += bits.substr(static_cast<std::size_t>(4 * g), 4) + " ";
        return s;
    }
    case Format::State:
        return std::string((value & kStateBit) ? "ON " : "OFF") +
               ((value & kDisableBit) ? " D" : " E");
    }
    return "";
}

std::vector<int> StateTable::SetQuantity(int k, int q) {
    TableLine &first = Line(k);
    const int per = Info(first.format).perLine;
    std::vector<int> set{k};
    if (per <= 0 || q <= per) {
        first.quantity = q;
        return set;
    }
    // A copy, because the loop rewrites line k, which first refers to. A DECIMAL line with start 1
    // and q 25 becomes three lines with starts 1, 11 and 21 and quantities 10, 10 and 5.
    const TableLine model = first;
    int line = k, done = 0;
    while (done < q) {
        TableLine &l = Line(line);
        if (line != k) {
            l = model;
            // The values copied from line k belong to other references, so the new line starts
            // from zeros.
            l.values = {};
            set.push_back(line);
        }
        l.start = model.start + done;
        l.quantity = std::min(per, q - done);
        done += l.quantity;
        line = Next(line);
    }
    return set;
}

void StateTable::InsertAt(int k) {
    int empty = k - 1;
    while (empty >= 1 && !Line(empty).Empty())
        --empty;
    if (empty < 1) return;
    for (int line = empty; line < k; ++line)
        Line(line) = Line(line + 1);
    Line(k) = {};
}

// digits_ gets exactly the length that Shape gives as keep; the shift in Type relies on this and
// preserves it.
ValueEntry::ValueEntry(Format format, uint16_t value) : format_(format) {
    switch (format) {
    case Format::Ascii:
        digits_ = CellText(format, value);
        break;
    case Format::Binary:
        digits_ = Digits(value, 2, 20);
        break;
    case Format::State:
        on_ = (value & kStateBit) != 0;
        disabled_ = (value & kDisableBit) != 0;
        break;
    case Format::None:
        break;
    default:
        digits_ = CellText(format, value);
        break;
    }
}

bool ValueEntry::Type(char c) {
    if (format_ == Format::State) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
        case '0':
            on_ = false;
            return true;
        case '1':
            on_ = true;
            return true;
        case 'D':
            disabled_ = true;
            return true;
        case 'E':
            disabled_ = false;
            return true;
        default:
            return false;
        }
    }
    const EntryShape shape = Shape(format_);
    // Leaves before the shift below, where substr(1) would throw on the empty text of NONE.
    if (shape.keep == 0) return false;
    if (shape.base == 0) {
        if (static_cast<unsigned char>(c) < 32) return false;
    } else {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (DigitValue(c) >= shape.base) return false;
    }
    digits_ = digits_.substr(1) + c;
    return true;
}

std::string ValueEntry::Text() const {
    if (format_ == Format::State)
        return std::string(on_ ? "ON " : "OFF") + (disabled_ ? " DISABLE" : " ENABLE ");
    return digits_;
}

std::optional<uint16_t> ValueEntry::Value() const {
    if (format_ == Format::State)
        return static_cast<uint16_t>((on_ ? kStateBit : 0) | (disabled_ ? kDisableBit : 0));
    // The casts to uint8_t keep a character above 127 from being sign-extended over the high byte.
    if (format_ == Format::Ascii)
        return static_cast<uint16_t>(static_cast<uint8_t>(digits_[0]) << 8 |
                                     static_cast<uint8_t>(digits_[1]));
    const EntryShape shape = Shape(format_);
    if (shape.keep == 0) return std::nullopt;
    unsigned long v = 0;
    for (char c : digits_) {
        v = v * static_cast<unsigned>(shape.base) + static_cast<unsigned>(DigitValue(c));
        // Tested after each digit: 65535 passes, 65536 does not, and neither does a BINARY entry
        // with a 1 among its four leftmost places.
        if (v > 0xFFFF) return std::nullopt;
    }
    return static_cast<uint16_t>(v);
}

} // namespace tabed
