// Number fields of the configuration screens.
#pragma once

#include <string>

namespace cfgedit {

// Right-aligned in `width` characters.
inline std::string Padded(long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// With leading zeros to `width` digits.
inline std::string Digits(long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

// The two channels of channel pair n: "01/02" for pair 1, "00/00" for none.
inline std::string PairText(int n) {
    if (n <= 0) return "00/00";
    return Digits(2 * n - 1, 2) + "/" + Digits(2 * n, 2);
}

} // namespace cfgedit
