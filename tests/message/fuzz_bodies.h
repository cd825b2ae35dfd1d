// Checks run on arbitrary input, by the libFuzzer targets under fuzz/message
// and by a bounded random run in the tests.  Each returns an empty string, or
// what went wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace message::fuzz {

// The bytes as a message and as a message file: decoding, the scan, lookups,
// writes, deletes and the copy never read outside the file, and a write or a
// delete either succeeds with a readable result or changes nothing.
std::string CheckMessageFile(std::span<const uint8_t> bytes);

// The bytes as a text: a successful translation decodes into a text that
// translates into the same words, and decoding that text again gives it back.
std::string CheckTranslation(std::span<const uint8_t> bytes);

} // namespace message::fuzz
