/*
 * Turns a settings line into its parts and back, with the baud rate held as an index into a
 * fixed-width table. Parsing walks the line from left to right, each field starting where the one
 * before it ended, and gives up at the first part it can't accept. One entry point reports that
 * failure, while the other replaces it with the default settings.
 */
#include "link/settings.h"

#include "platform/files.h"

namespace plclink {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The single character that ends the field starting at `from` (the one just
// before the next comma), and the position after that comma.
struct Field {
    char last;
    size_t next;
};

// An empty field yields the comma before it as its last character, which no caller accepts. A
// field with no comma after it counts as missing, so "COM1:9600,e,7,1" is rejected for want of a
// comma after the stop bits.
std::optional<Field> NextField(std::string_view line, size_t from) {
    size_t comma = line.find(',', from);
    if (comma == std::string_view::npos || comma == 0) return std::nullopt;
    return Field{line[comma - 1], comma + 1};
}

} // namespace

std::string_view BaudText(int baudIndex) {
    if (baudIndex < 1 || baudIndex > kBaudEntries) baudIndex = kDefaultBaudIndex;
    // Entry 15 starts at offset 70, where " 9600" is trimmed to "9600".
    return Trim(kBaudTable.substr(static_cast<size_t>(5 * baudIndex - 5), 5));
}

std::optional<int> FindBaud(std::string_view text) {
    text = Trim(text);
    for (int k = 1; k <= kBaudEntries; ++k)
        if (!text.empty() && BaudText(k) == text) return k;
    return std::nullopt;
}

std::optional<CommSettings> TryParseSettings(std::string_view line) {
    CommSettings s;
    s.text = std::string(line);

    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view port = line.substr(0, colon + 1);
    if (plat::EqualIgnoringCase(port, "COM1:"))
        s.port = "COM1:";
    else if (plat::EqualIgnoringCase(port, "COM2:"))
        s.port = "COM2:";
    else
        return std::nullopt;

    size_t comma = line.find(',', colon + 1);
    if (comma == std::string_view::npos) return std::nullopt;
    std::optional<int> baud = FindBaud(line.substr(colon + 1, comma - colon - 1));
    if (!baud) return std::nullopt;
    s.baudIndex = *baud;

    auto parity = NextField(line, comma + 1);
    if (!parity) return std::nullopt;
    switch (parity->last) {
    case 'e':
    case 'E':
        s.parity = "EVEN";
        break;
    case 'o':
    case 'O':
        s.parity = "ODD ";
        break;
    case 'n':
    case 'N':
        s.parity = "NONE";
        break;
    default:
        return std::nullopt;
    }

    auto data = NextField(line, parity->next);
    if (!data || (data->last != '7' && data->last != '8')) return std::nullopt;
    // A 7 is accepted but stored as 8, so dataBits can differ from what the text still says.
    s.dataBits = 8;

    auto stop = NextField(line, data->next);
    if (!stop || (stop->last != '1' && stop->last != '2')) return std::nullopt;
    s.stopBits = stop->last - '0';

    s.options = std::string(line.substr(stop->next));
    return s;
}

CommSettings ParseSettings(std::string_view line) {
    if (!line.empty())
        if (auto parsed = TryParseSettings(line)) return *parsed;
    // Dereferenced unchecked: kDefaultSettings must itself stay parseable.
    return *TryParseSettings(kDefaultSettings);
}

std::string BuildSettings(const CommSettings &s) {
    std::string text = s.port;
    text += BaudText(s.baudIndex);
    text += ',';
    // The first letter is enough: "ODD " gives O.
    text += s.parity.empty() ? 'E' : s.parity[0];
    text += ",8,";
    text += std::to_string(s.stopBits);
    text += ',';
    text += s.options;
    return text;
}

} // namespace plclink
