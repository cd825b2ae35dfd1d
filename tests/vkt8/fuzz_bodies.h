// Checks run on arbitrary input, by the libFuzzer targets under fuzz/vkt8 and
// by a bounded random run in the tests.  Each returns an empty string, or
// what went wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vkt8::fuzz {

// The bytes as a text typed into the on-line message editor (its first 1120
// characters): the translation holds at most 252 words, a header that counts
// them and, once translated without errors, decodes into a text that
// translates and decodes to itself.
std::string CheckOnlineTranslation(std::span<const uint8_t> bytes);

// The bytes as the controller's side of a session: its message area and
// tables, and for each request either the controller's own answer or bytes
// of the input in its place.  The reference editor refreshes lines of every
// class and writes a few values, the message editor reads messages; VKT8
// must write nothing but what was typed, inside the controller's tables,
// and end each session as a program ends.
std::string CheckControllerReplies(std::span<const uint8_t> bytes);

} // namespace vkt8::fuzz
