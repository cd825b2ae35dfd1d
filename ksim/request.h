// The controller's view of one programming request, and the byte helpers
// its handlers share (controller.cpp and online.cpp).
#pragma once

#include <cstdint>
#include <span>

#include "ksim/controller.h"

namespace ksim {

// A programming request: [A, fn, cnt, sub, parameters...].
struct Controller::Request {
    std::span<const uint8_t> bytes;
    uint8_t station() const { return bytes[0]; }
    uint8_t fn() const { return bytes[1]; }
    uint8_t count() const { return bytes[2]; }
    uint8_t sub() const { return bytes[3]; }
    uint8_t at(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
    uint16_t word(size_t i) const { return static_cast<uint16_t>(at(i) << 8 | at(i + 1)); }
    // Quantity, page, high, low of sub-functions 3, 4, 6, 7 and 57.
    int quantity() const { return at(4); }
    int page() const { return at(5); }
    int high() const { return at(6); }
    int low() const { return at(7); }
    static constexpr size_t kData = 8; // first word or node of a write
    // A node address sent as 0, H, L from byte i; -1 for any other page.
    int node(size_t i) const { return at(i) == 0 ? at(i + 1) << 8 | at(i + 2) : -1; }
    Node nodeAt(size_t i) const { return {at(i), word(i + 1)}; }
};

inline uint8_t Hi(uint16_t v) {
    return static_cast<uint8_t>(v >> 8);
}
inline uint8_t Lo(uint16_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}
inline uint16_t Word(uint8_t h, uint8_t l) {
    return static_cast<uint16_t>(h << 8 | l);
}
inline void PutWord(Bytes &b, uint16_t v) {
    b.push_back(Hi(v));
    b.push_back(Lo(v));
}

// A node type the controller knows: 0-27, or a function group 28-31 with
// its sub-code in bits 5-7.
inline bool KnownNodeType(uint8_t type) {
    return type < 28 || (type & 0x1F) >= 28;
}

} // namespace ksim
