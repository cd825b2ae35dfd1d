// The network buffer: one network as a grid of 8 rows (0-7) by 12 columns
// (0-11).  Cell (0,0) holds the SON record, cells (0,c) the column records,
// cells (r,c) with r, c >= 1 the nodes.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "ladder/node.h"

namespace ladder {

inline constexpr int kRows = 7;
inline constexpr int kColumns = 11;
inline constexpr int kColumnMaskBits = 0x1FFF; // the 13 bits a column record may hold

// Row r = 1..7 of a column record.
constexpr int RowBit(int r) {
    return 1 << (r - 1);
}
// The vertical link from row r to row r + 1 at the right edge of the column;
// row 7 has none.
constexpr int LinkBit(int r) {
    return r < kRows ? 1 << (r + 6) : 0;
}
// Everything but row r's own bit and its link below.
constexpr int ClearMask(int r) {
    return kColumnMaskBits & ~(RowBit(r) | LinkBit(r));
}
constexpr int RowBits(int mask) {
    return mask & 0x7F;
}

// What a load had to leave out of a damaged network.
struct LoadReport {
    int columnsDropped = 0;  // column records beyond column 11
    int nodesDropped = 0;    // nodes with no row bit left for them (or beyond column 11)
    int rowsWithoutNode = 0; // row bits set with no node record; cleared
    int masksCut = 0;        // column records with bits above bit 12; cut to 13 bits

    bool Clean() const {
        return columnsDropped == 0 && nodesDropped == 0 && rowsWithoutNode == 0 && masksCut == 0;
    }
};

class NetworkBuffer {
public:
    NetworkBuffer() { Clear(); }

    // An empty network: code 4 in cell (0,0), empty cells elsewhere.
    void Clear();

    Node &At(int row, int column) { return cells_[row][column]; }
    const Node &At(int row, int column) const { return cells_[row][column]; }
    Node &Start() { return cells_[0][0]; }
    int ColumnMask(int column) const { return cells_[0][column].value; }
    void SetColumnMask(int column, int mask);
    bool Occupied(int row, int column) const { return (ColumnMask(column) & RowBit(row)) != 0; }

    // The last column holding a node or a vertical link, 0 for none.
    int LastUsedColumn() const;
    // 1 + u + the nodes of columns 1..u: the records Records() produces.
    int RecordCount() const;
    // The network as file records: SON, then for each column 1..u its
    // column record and the nodes of its set rows from the top down.
    std::vector<Node> Records() const;

    // Replaces the buffer with a network's records (SON first).  Whatever
    // does not fit the grid is left out and counted in the report.
    LoadReport Load(std::span<const Node> records);

    // Beside the grid: the current network of the program file and of the
    // library file, 0 when none has been read, with their SON records.
    int network = 0;
    int networkRecord = 0;
    int libraryNetwork = 0;
    int libraryRecord = 0;

private:
    std::array<std::array<Node, kColumns + 1>, kRows + 1> cells_;
};

} // namespace ladder
