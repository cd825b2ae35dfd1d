// Small routines on the texts of screens and files: CP437 bytes, one byte a
// character, padded with spaces.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// A glyph (one or more bytes) n times; nothing for n <= 0.
std::string Repeat(std::string_view glyph, int n);
// Cut or padded with spaces to width characters (none for width <= 0).
std::string Fit(std::string_view text, int width);
// Without the spaces at either end, or at the right end.
std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);
// Only spaces (or nothing).
bool IsBlank(std::string_view text);
// A decimal number right-aligned in width characters, with spaces or with
// zeros before it; a longer number is kept whole.
std::string RightAligned(long n, int width);
std::string ZeroPadded(long n, int width);

} // namespace plat
