// The help files of the working directory.  SHINX holds one 10-byte record per
// topic (topic n is record n): bytes 0-4 the number of the topic's first text
// record, bytes 5-9 its number of lines, both ASCII decimal, right-aligned in
// spaces.  SHELP holds 64-byte text records: bytes 0-5 the topic number
// (right-aligned, then a space), bytes 6-57 the line shown, bytes 58-63 spaces.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::string_view kHelpIndexFile = "SHINX";
inline constexpr std::string_view kHelpTextFile = "SHELP";
inline constexpr int kHelpIndexRecord = 10;
inline constexpr int kHelpTextRecord = 64;
inline constexpr int kHelpTextWidth = 52;     // bytes 6-57
inline constexpr int kHelpIndexMinimum = 100; // a shorter index holds no help

struct HelpTopicEntry {
    int firstRecord = 0; // 1-based record of SHELP
    int lines = 0;
};

using HelpIndexRecord = std::array<uint8_t, kHelpIndexRecord>;
using HelpTextRecord = std::array<uint8_t, kHelpTextRecord>;

HelpIndexRecord EncodeHelpIndex(const HelpTopicEntry &entry);
HelpTopicEntry DecodeHelpIndex(std::span<const uint8_t> record);      // blanks read 0
HelpTextRecord EncodeHelpText(int topic, std::string_view cp437Line); // cut to 52
std::string DecodeHelpText(std::span<const uint8_t> record);          // the 52 shown bytes

} // namespace common
