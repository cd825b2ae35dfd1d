/*
 * Packs help topic entries and text lines into fixed-width records and unpacks them again. Both
 * decoders check the record's length before they slice it, so a short record gives an empty
 * result.
 */
#include "common/help_files.h"

#include <algorithm>

namespace common {

namespace {

// A number wider than its field becomes all nines, 123456 in five bytes giving "99999"; without
// the cut the copy would start before `out`.
void PutNumber(uint8_t *out, int width, int value) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) > width) digits.assign(width, '9');
    std::fill(out, out + width, ' ');
    std::copy(digits.begin(), digits.end(), out + width - digits.size());
}

// Skips leading spaces and stops at the next byte that is no digit, so "  12 " reads 12 and a
// blank field 0.
int GetNumber(std::span<const uint8_t> field) {
    int v = 0;
    bool any = false;
    for (uint8_t b : field) {
        if (b == ' ' && !any) continue;
        if (b < '0' || b > '9') break;
        v = v * 10 + (b - '0');
        any = true;
        if (v > 99999) break;
    }
    return v;
}

} // namespace

HelpIndexRecord EncodeHelpIndex(const HelpTopicEntry &entry) {
    HelpIndexRecord r;
    PutNumber(r.data(), 5, entry.firstRecord);
    PutNumber(r.data() + 5, 5, entry.lines);
    return r;
}

HelpTopicEntry DecodeHelpIndex(std::span<const uint8_t> record) {
    if (record.size() < kHelpIndexRecord) return {};
    return {GetNumber(record.subspan(0, 5)), GetNumber(record.subspan(5, 5))};
}

HelpTextRecord EncodeHelpText(int topic, std::string_view cp437Line) {
    HelpTextRecord r;
    r.fill(' ');
    PutNumber(r.data(), 5, topic);
    const std::size_t n = std::min<std::size_t>(cp437Line.size(), kHelpTextWidth);
    std::copy(cp437Line.begin(), cp437Line.begin() + n, r.begin() + 6);
    return r;
}

std::string DecodeHelpText(std::span<const uint8_t> record) {
    if (record.size() < 6) return {};
    const std::size_t n = std::min<std::size_t>(record.size() - 6, kHelpTextWidth);
    return {record.begin() + 6, record.begin() + 6 + n};
}

} // namespace common
