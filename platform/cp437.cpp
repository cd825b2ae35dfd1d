/*
 * Converts text between CP437 and UTF-8 at run time, one character at a time, through the header's
 * code point table and decoder.
 */
#include "platform/cp437.h"

namespace plat {

void AppendUtf8(std::string &out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        // U+00E9 (é) gives 0xC3 0xA9: top bits 3, low six bits 0x29.
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() * 3);
    // Unsigned, so that bytes from 0x80 up cannot become negative indexes.
    for (unsigned char c : cp437)
        AppendUtf8(out, kCp437ToUnicode[c]);
    return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 advances i; a malformed byte yields U+FFFD, which maps to -1 and is dropped.
        const int c = UnicodeToCp437(detail::DecodeUtf8(utf8, i));
        if (c >= 0) out += static_cast<char>(c);
    }
    return out;
}

} // namespace plat
