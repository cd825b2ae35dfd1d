// One network of the controller's logic as the on-line editor holds it: 11
// column images of a header and seven rows, the controller addresses of the
// network and of each column start, and the network's number and segment.
//
// In the controller a network is a start-of-network node (type 4) and its
// columns; a column is a column-start node carrying the column header,
// followed by the nodes of its occupied rows from the top.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "link/frame.h"

namespace vkt8 {

using plclink::LinkNode;

inline constexpr int kColumns = 11;
inline constexpr int kRows = 7;
// A network of 11 full columns: its start node, 11 column starts, 77 nodes.
inline constexpr int kMaxNetworkNodes = 1 + kColumns * (kRows + 1);

namespace node {
inline constexpr uint8_t NetworkStart = 4, Null = 6, Short = 7, NoContact = 8, NcContact = 9,
                         PosContact = 10, NegContact = 11, Coil = 12, LatchedCoil = 13,
                         SkipConstant = 14, SkipRegister = 15, Constant = 16, Register = 17,
                         Discrete = 18, DownCounter = 19, UpCounter = 20, Timer1 = 21, Timer01 = 22,
                         Timer001 = 23, Add = 24, Sub = 25, Mul = 26, Div = 27;
}

// Bits 0-6 of a header: rows 1-7 occupied; bits 7-12: a vertical link below
// rows 1-6.
inline constexpr uint16_t kHeaderMask = 0x1FFF;
inline constexpr uint16_t kRowBits = 0x7F;
inline constexpr uint16_t RowBit(int row) {
    return static_cast<uint16_t>(1u << (row - 1));
}
inline constexpr uint16_t LinkBit(int row) {
    return static_cast<uint16_t>(1u << (6 + row));
}

// The column-start node of a header and back: type = header / 2048, second
// byte = (header / 256) AND 7, third byte = header AND 255.
LinkNode ColumnStart(uint16_t header);
uint16_t HeaderOf(const LinkNode &columnStart);
inline bool IsColumnStart(const LinkNode &n) {
    return n.type < node::NetworkStart;
}
bool IsLoadable(uint8_t type);
inline bool IsCoil(uint8_t type) {
    return type == node::Coil || type == node::LatchedCoil;
}
inline bool IsOperand(uint8_t type) {
    return type >= node::Constant && type <= node::Discrete;
}

struct Column {
    uint16_t header = 0;
    std::array<LinkNode, kRows + 1> rows{}; // rows[1..7]; rows[0] unused
    bool Occupied(int row) const { return header & RowBit(row); }
    bool LinkBelow(int row) const { return row >= 1 && row <= 6 && (header & LinkBit(row)); }
    // The number of occupied rows from row 1 to `row` - 1.
    int OccupiedAbove(int row) const;
    // The last occupied row, 0 when none.
    int LastRow() const;
};

struct Network {
    int number = 0; // 0: no network shown
    int segment = 0;
    uint32_t start = 0, end = 0;
    std::array<Column, kColumns + 1> columns{};   // [1..11]
    std::array<uint32_t, kColumns + 1> address{}; // [0] the network's start node, then columns
    int cursorRow = 1, cursorColumn = 1;

    bool Shown() const { return number != 0; }
    int NodeCount() const { return number ? static_cast<int>(end - start + 1) : 0; }
    Column &At(int column) { return columns[static_cast<size_t>(column)]; }
    const Column &At(int column) const { return columns[static_cast<size_t>(column)]; }
    const LinkNode &NodeAt(int column, int row) const {
        return At(column).rows[static_cast<size_t>(row)];
    }
    // Empties the images and the addresses, keeping number, segment and range.
    void ClearImages();
    // Lays out the nodes read from the network's start address: a network
    // start resets the place, a column start opens the next column, every
    // other node takes the next occupied row of the column.  Column starts
    // beyond 11 and nodes without a row left are passed over.
    void Load(std::span<const LinkNode> nodes);
    // The last column that has a start node (0: none).
    int LastColumn() const;
    // The address after the last node of columns 1 to `column` (the
    // network's start node when none of them exists).
    uint32_t AddressAfter(int column) const;
};

} // namespace vkt8
