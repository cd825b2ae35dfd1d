// Number and name fields as the utilities' screens and lists show them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace ladtools {

// n right-aligned in `width` positions.
inline std::string RightAligned(long n, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%*ld", width, n);
    return text;
}

// The last `digits` digits of n with leading zeros: n + 10^digits with its
// first digit dropped.
inline std::string LowDigits(long n, int digits) {
    long scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", digits, (n % scale + scale) % scale);
    return text;
}

// Text cut or padded with blanks to `width`.
inline std::string Fit(std::string_view text, int width) {
    std::string s(text.substr(0, std::min<std::size_t>(text.size(), std::max(width, 0))));
    s.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return s;
}

// A frame line: left glyph, n times the fill, right glyph (CP437 texts).
inline std::string BoxLine(std::string_view left, std::string_view fill, int n,
                           std::string_view right) {
    std::string s(left);
    for (int i = 0; i < n; ++i)
        s += fill;
    s += right;
    return s;
}

// A network in a 4-character field: "LAST" for 9999.
inline std::string NetworkField(int network) {
    return network == 9999 ? std::string("LAST") : RightAligned(network, 4);
}

} // namespace ladtools
