/*
 * Converts between a flat list of node records and a grid whose row 0 holds the start node and the
 * column masks, with the nodes in the rows below. A mask decides which cells of its column count,
 * so loading brings masks and nodes into agreement before the grid can be packed again.
 */
#include "ladder/network.h"

namespace ladder {

void NetworkBuffer::Clear() {
    for (auto &row : cells_)
        row.fill(Node{});
    cells_[0][0] = kStartNode;
}

// Column 0 must not be passed, since its cell holds the start node. The node cells below the mask
// stay as they are.
void NetworkBuffer::SetColumnMask(int column, int mask) {
    cells_[0][column].code = kColumn;
    cells_[0][column].value = static_cast<int16_t>(mask & kColumnMaskBits);
}

int NetworkBuffer::LastUsedColumn() const {
    for (int c = kColumns; c >= 1; --c)
        if ((ColumnMask(c) & kColumnMaskBits) != 0) return c;
    return 0;
}

// Empty columns left of the last used one still need a record to keep the later ones in place:
// three nodes spread over columns 1 and 3 give 1 + 3 + 3 = 7.
int NetworkBuffer::RecordCount() const {
    const int u = LastUsedColumn();
    int count = 1 + u;
    for (int c = 1; c <= u; ++c)
        for (int r = 1; r <= kRows; ++r)
            count += Occupied(r, c) ? 1 : 0;
    return count;
}

std::vector<Node> NetworkBuffer::Records() const {
    std::vector<Node> out;
    out.reserve(RecordCount());
    out.push_back(cells_[0][0]);
    const int u = LastUsedColumn();
    for (int c = 1; c <= u; ++c) {
        Node column = cells_[0][c];
        column.code = kColumn;
        column.value = static_cast<int16_t>(ColumnMask(c) & kColumnMaskBits);
        out.push_back(column);
        for (int r = 1; r <= kRows; ++r)
            if (Occupied(r, c)) out.push_back(cells_[r][c]);
    }
    return out;
}

LoadReport NetworkBuffer::Load(std::span<const Node> records) {
    Clear();
    LoadReport report;
    int c = 0;
    int r = 0;
    auto finishColumn = [&] {
        // Row bits that found no node record would write a code-0 cell back,
        // which reads as a column record: clear them.
        for (int row = r + 1; row <= kRows; ++row) {
            if (c >= 1 && Occupied(row, c)) {
                cells_[0][c].value = static_cast<int16_t>(ColumnMask(c) & ~RowBit(row));
                ++report.rowsWithoutNode;
            }
        }
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Node &rec = records[i];
        if (IsStart(rec) || IsEndOfLogic(rec)) {
            // Only the first record may start the network; a later start or
            // end mark in the middle would split it when written back.
            if (i == 0 && IsStart(rec))
                cells_[0][0] = rec;
            else
                ++report.nodesDropped;
        } else if (IsColumnRecord(rec)) {
            if (c == kColumns) {
                // A network of more than 11 columns keeps its first 11.
                for (std::size_t j = i; j < records.size(); ++j)
                    (IsColumnRecord(records[j]) ? report.columnsDropped : report.nodesDropped)++;
                break;
            }
            // Must run while c and r still describe the old column; before the first column c is 0
            // and nothing is cleared.
            finishColumn();
            ++c;
            r = 0;
            cells_[0][c] = rec;
            if ((rec.value & ~kColumnMaskBits) != 0) {
                cells_[0][c].value = static_cast<int16_t>(rec.value & kColumnMaskBits);
                ++report.masksCut;
            }
        } else {
            // With rows 2 and 5 in the mask, the first node lands in row 2, the second in row 5,
            // and a third is dropped.
            do
                ++r;
            while (r <= kRows && !Occupied(r, c));
            if (c == 0 || r > kRows) {
                r = kRows;
                ++report.nodesDropped;
                continue;
            }
            cells_[r][c] = rec;
        }
    }
    // No column record follows the last column, so its unfilled row bits are cleared here.
    finishColumn();
    return report;
}

} // namespace ladder
