// Ladder node records: the 8-byte records of a ladder program file and the
// cells of the network buffer.
//
// Record layout: byte 0 the node code (bits 0-4 the node type, bits 5-7 the
// sub-code of a function), bytes 1-2 the node value as a signed 16-bit word,
// low byte first, bytes 3-7 the mnemonic, five CP437 characters padded with
// spaces.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace ladder {

inline constexpr int kRecordSize = 8;
inline constexpr int kMnemonicSize = 5;

using Mnemonic = std::array<char, kMnemonicSize>;
inline constexpr Mnemonic kBlankMnemonic = {' ', ' ', ' ', ' ', ' '};

// Node types, bits 0-4 of a node code.
enum NodeType : int {
    kColumn = 0, // BOC: the column record (only code 0 is one)
    kStartOfNetwork = 4,
    kEndOfLogic = 5, // value 0: fill after the last network; 1: end of segment
    kNull = 6,
    kHorizontal = 7,
    kContactOpen = 8,
    kContactClosed = 9,
    kContactPositive = 10,
    kContactNegative = 11,
    kCoil = 12,
    kLatchedCoil = 13,
    kSkipConstant = 14,
    kSkipRegister = 15,
    kConstant = 16,
    kRegister = 17,
    kDiscrete = 18,
    kDownCounter = 19,
    kUpCounter = 20,
    kTimer1s = 21,
    kTimer01s = 22,
    kTimer001s = 23,
    kAdd = 24,
    kSubtract = 25,
    kMultiply = 26,
    kDivide = 27,
    kFunction1 = 28,
    kFunction2 = 29,
    kFunction3 = 30,
    kFunction4 = 31,
};

inline constexpr int kSegmentEnd = 1; // value of an end-of-segment mark

constexpr int TypeOf(int code) {
    return code & 31;
}
constexpr int SubCodeOf(int code) {
    return (code >> 5) & 7;
}

constexpr bool IsContact(int type) {
    return type >= kContactOpen && type <= kContactNegative;
}
constexpr bool IsCoil(int type) {
    return type == kCoil || type == kLatchedCoil;
}
constexpr bool IsUpperNode(int type) {
    return type >= kConstant && type <= kDiscrete;
}
constexpr bool IsFunction(int type) {
    return type >= kFunction1;
}
// Register-valued nodes: 0 there means "no reference yet".
constexpr bool HoldsRegister(int type) {
    return type == kSkipRegister || type == kRegister || (type >= kDownCounter && type <= kDivide);
}

// The five-character name of a node type ("BOC  ", "-] [-", " DX1 " ...).
std::string_view NodeTypeName(int type);

// One node: a record of the program file or a cell of the network buffer.
struct Node {
    uint8_t code = 0;
    int16_t value = 0;
    Mnemonic mnemonic = kBlankMnemonic;

    int Type() const { return TypeOf(code); }
    bool operator==(const Node &) const = default;
};

inline constexpr Node kStartNode{kStartOfNetwork, 0, kBlankMnemonic};
inline constexpr Node kFillNode{kEndOfLogic, 0, kBlankMnemonic};

constexpr bool IsColumnRecord(const Node &n) {
    return n.code == kColumn;
}
constexpr bool IsStart(const Node &n) {
    return TypeOf(n.code) == kStartOfNetwork;
}
constexpr bool IsEndOfLogic(const Node &n) {
    return TypeOf(n.code) == kEndOfLogic;
}
// EOL/S with value 0: the fill after the last network.
constexpr bool IsFill(const Node &n) {
    return IsEndOfLogic(n) && n.value == 0;
}
// Code 0 and value 0: what an extension of the file leaves; after the last
// network it counts as fill.
constexpr bool IsBlankRecord(const Node &n) {
    return n.code == 0 && n.value == 0;
}

// Inline: the walks over whole programs decode and encode every record.
// DecodeRecordInto fills a node where it stays, so that a walk need not copy
// a node it has just put together.
inline void DecodeRecordInto(std::span<const uint8_t, kRecordSize> b, Node &n) {
    n.code = b[0];
    // The node value is stored low byte first.
    n.value = static_cast<int16_t>(static_cast<uint16_t>(b[1] | (b[2] << 8)));
    std::memcpy(n.mnemonic.data(), b.data() + 3, kMnemonicSize);
}
inline Node DecodeRecord(std::span<const uint8_t, kRecordSize> b) {
    Node n;
    DecodeRecordInto(b, n);
    return n;
}

inline void EncodeRecord(const Node &n, std::span<uint8_t, kRecordSize> b) {
    const auto v = static_cast<uint16_t>(n.value);
    b[0] = n.code;
    b[1] = static_cast<uint8_t>(v & 0xFF);
    b[2] = static_cast<uint8_t>(v >> 8);
    std::memcpy(b.data() + 3, n.mnemonic.data(), kMnemonicSize);
}

Mnemonic MakeMnemonic(std::string_view text); // padded with spaces or cut
std::string_view MnemonicText(const Mnemonic &m);

} // namespace ladder
