// Words of 2-byte file records, with the order of the two bytes named.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace state {

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// Order of the two bytes of a word inside a 2-byte file record.
enum class ByteOrder { LowFirst, HighFirst };

Bytes EncodeWords(std::span<const uint16_t> words, ByteOrder order);
// A trailing odd byte is not a word and is dropped.
Words DecodeWords(std::span<const uint8_t> bytes, ByteOrder order);

} // namespace state
