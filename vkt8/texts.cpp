/*
 * Converts between typed or stored numbers and the fixed-width text of the screens. FormatUsing
 * walks its pattern once, taking values in order as it meets fields.
 */
#include "vkt8/texts.h"

#include <cctype>
#include <cstdlib>

#include "platform/text.h"

namespace vkt8 {

std::optional<long> TypedNumber(std::string_view text) {
    const std::string digits = plat::Trim(text);
    // Nine digits at most keep the value within a 32-bit long, so atol cannot overflow.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::atol(digits.c_str());
}

std::string NumberText(long n) {
    return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string FormatUsing(std::string_view pattern, std::initializer_list<UsingValue> values) {
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '#') {
            size_t width = pattern.find_first_not_of('#', i);
            width = (width == std::string_view::npos ? pattern.size() : width) - i;
            long n = 0;
            // When the values run out the field shows 0; a text given here also shows 0 but is
            // used up.
            if (next != values.end()) {
                if (auto *v = std::get_if<long>(&*next)) n = *v;
                ++next;
            }
            // In a field of four, 12 gives two blanks and 12, while 12345 gives %12345.
            std::string digits = std::to_string(n);
            if (digits.size() > width)
                out += "%" + digits;
            else
                out += std::string(width - digits.size(), ' ') + digits;
            i += width;
        } else if (c == '\\' && pattern.find('\\', i + 1) != std::string_view::npos) {
            // Both backslashes count towards the width, so a pair with one blank between them
            // holds three characters, enough for YES.
            size_t width = pattern.find('\\', i + 1) - i + 1;
            std::string text;
            if (next != values.end()) {
                if (auto *v = std::get_if<std::string_view>(&*next)) text = std::string(*v);
                ++next;
            }
            text.resize(width, ' ');
            out += text;
            i += width;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace vkt8
