/*
 * Turns references and their values into text lines and back, passing the values through a
 * ValueFiles object. Export reads and formats one number after another. Import parses a line
 * completely before writing its value, so a rejected line changes nothing, while lines taken
 * before it stay written. The space given to import should be the one the ValueFiles object holds,
 * since that object ignores a write outside its own.
 */
#include "tabed/text_transfer.h"

#include <charconv>

#include "platform/text.h"
#include "tabed/state_table.h"

namespace tabed {

namespace {

// True for empty text too, so callers check the length themselves.
bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::optional<TextReference> ParseTextReference(std::string_view text, const ValueSpace &space) {
    if (text.size() != 5 || !AllDigits(text)) return std::nullopt;
    const int kind = text[0] - '0';
    int number = 0;
    // The type digit is left out: "40001" gives kind 4 and number 1.
    std::from_chars(text.data() + 1, text.data() + 5, number);
    if (!space.Holds(kind, number)) return std::nullopt;
    return TextReference{kind, number};
}

std::string ExportLine(int kind, int number, uint16_t value) {
    std::string line = plat::ZeroPadded(kind * 10000L + number, 5) + ",";
    if (IsDiscrete(kind)) {
        line += ' ';
        line += (value & kStateBit) ? '1' : '0';
        line += (value & kDisableBit) ? '1' : '0';
        return line;
    }
    // Taken as signed, the word 40000 prints as -25536; the wider int lets -32768 be negated.
    const int v = static_cast<int16_t>(value);
    const std::string digits = std::to_string(v < 0 ? -v : v);
    // Columns 7-9 blank, the sign position in column 10.
    line += "   ";
    line += v < 0 ? '-' : ' ';
    return line + digits + " ";
}

std::optional<ImportItem> ParseImportLine(std::string_view line, const ValueSpace &space) {
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto ref = ParseTextReference(plat::Trim(line.substr(0, comma)), space);
    const std::string value = plat::Trim(line.substr(comma + 1));
    if (!ref || value.empty()) return std::nullopt;
    if (IsDiscrete(ref->kind)) {
        if (value.find_first_not_of("01") != std::string_view::npos) return std::nullopt;
        // The first and last digits count: "10" is on and not disabled, and a lone "1" sets both
        // bits.
        const uint16_t v = static_cast<uint16_t>((value.front() == '1' ? kStateBit : 0) |
                                                 (value.back() == '1' ? kDisableBit : 0));
        return ImportItem{*ref, v};
    }
    std::string_view digits = value;
    const bool negative = digits.front() == '-';
    if (negative || digits.front() == '+') digits.remove_prefix(1);
    // At most six digits keep the conversion within a long; the range check below then rejects
    // 99999.
    if (digits.empty() || digits.size() > 6 || !AllDigits(digits)) return std::nullopt;
    long v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (negative) v = -v;
    if (v < -32768 || v > 65535) return std::nullopt;
    // Signed and unsigned spellings meet here: -25536 and 40000 store the same word.
    return ImportItem{*ref, static_cast<uint16_t>(v & 0xFFFF)};
}

int ExportText(plat::FileSystem &fs, std::string_view textName, ValueFiles &values, int kind,
               int from, int to) {
    auto out = fs.OpenReplace(textName);
    for (int n = from; n <= to; ++n)
        out->WriteLine(ExportLine(kind, n, values.Read(kind, n)));
    out->Close();
    return to - from + 1;
}

ImportCount ImportText(plat::FileSystem &fs, std::string_view textName, ValueFiles &values,
                       const ValueSpace &space) {
    auto in = fs.OpenRead(textName);
    ImportCount count;
    while (const auto line = in->ReadLine()) {
        // A blank line counts neither as taken nor as skipped.
        if (plat::IsBlank(*line)) continue;
        const auto item = ParseImportLine(*line, space);
        if (!item) {
            ++count.skipped;
            continue;
        }
        values.Write(item->ref.kind, item->ref.number, item->value);
        ++count.taken;
    }
    return count;
}

} // namespace tabed
