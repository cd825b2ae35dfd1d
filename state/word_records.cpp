/*
 * Turns words into byte pairs and back, with the byte order chosen by the caller. Both directions
 * build the words by shifting, so the result does not depend on the machine's own byte order.
 */
#include "state/word_records.h"

namespace state {

Bytes EncodeWords(std::span<const uint16_t> words, ByteOrder order) {
    Bytes out;
    out.reserve(words.size() * 2);
    for (uint16_t w : words) {
        // 0x1234 splits into 0x12 and 0x34; LowFirst stores 34 12.
        const auto hi = static_cast<uint8_t>(w >> 8), lo = static_cast<uint8_t>(w & 0xFF);
        if (order == ByteOrder::LowFirst) {
            out.push_back(lo);
            out.push_back(hi);
        } else {
            out.push_back(hi);
            out.push_back(lo);
        }
    }
    return out;
}

Words DecodeWords(std::span<const uint8_t> bytes, ByteOrder order) {
    Words out;
    out.reserve(bytes.size() / 2);
    // Testing i + 1 also handles empty input, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint16_t a = bytes[i], b = bytes[i + 1];
        out.push_back(order == ByteOrder::LowFirst ? static_cast<uint16_t>(a | b << 8)
                                                   : static_cast<uint16_t>(a << 8 | b));
    }
    return out;
}

} // namespace state
