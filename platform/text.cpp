/*
 * Builds and trims padded text by bytes, not by code points, handing back new strings and leaving
 * the caller's view untouched.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdio>

namespace plat {

std::string Repeat(std::string_view glyph, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += glyph;
    return s;
}

std::string Fit(std::string_view text, int width) {
    // A negative width has to become 0 before the cast, which would otherwise turn it into a huge
    // size.
    const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    std::string s(text.substr(0, std::min(text.size(), w)));
    s.resize(w, ' ');
    return s;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // For "  ab " first is 2 and last is 3, so the length is 3 - 2 + 1 = 2.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string TrimRight(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string RightAligned(long n, int width) {
    char text[32];
    // The clamp to 20 keeps the padding well inside the 32-byte buffer.
    std::snprintf(text, sizeof text, "%*ld", std::clamp(width, 0, 20), n);
    return text;
}

std::string ZeroPadded(long n, int width) {
    char text[32];
    // The sign counts in the width and precedes the zeros: -5 in width 4 gives -005.
    std::snprintf(text, sizeof text, "%0*ld", std::clamp(width, 0, 20), n);
    return text;
}

} // namespace plat
