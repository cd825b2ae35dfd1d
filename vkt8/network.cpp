/*
 * Converts column headers to link nodes and back, and lays a network's nodes out in column images.
 * Load fills the images and the address table, which LastColumn and AddressAfter then search;
 * address 0 stands for a column that has no start node.
 */
#include "vkt8/network.h"

namespace vkt8 {

// Header 0x0903 gives type 1 and value 259, and HeaderOf turns these back into 0x0903. Headers
// within kHeaderMask give types 0 to 3, which is how IsColumnStart knows them.
LinkNode ColumnStart(uint16_t header) {
    return {static_cast<uint8_t>(header / 2048),
            static_cast<uint16_t>(((header / 256) & 7) * 256 + (header & 255))};
}

uint16_t HeaderOf(const LinkNode &n) {
    return static_cast<uint16_t>(((n.type * 8 + (n.value >> 8)) * 256 + (n.value & 255)) & 0xFFFF);
}

bool IsLoadable(uint8_t type) {
    return type >= 28 && (type & 31) >= 28;
}

int Column::OccupiedAbove(int row) const {
    int n = 0;
    for (int r = 1; r < row; ++r)
        n += Occupied(r);
    return n;
}

int Column::LastRow() const {
    for (int r = kRows; r >= 1; --r)
        if (Occupied(r)) return r;
    return 0;
}

void Network::ClearImages() {
    columns = {};
    address = {};
}

void Network::Load(std::span<const LinkNode> nodes) {
    ClearImages();
    int column = 0, row = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const LinkNode &n = nodes[i];
        const uint32_t at = start + static_cast<uint32_t>(i);
        if (n.type == node::NetworkStart) {
            address[0] = at;
            column = 0, row = 0;
        } else if (IsColumnStart(n)) {
            // The count stays beyond 11, so the nodes that follow an extra column are dropped as
            // well.
            if (++column > kColumns) continue;
            address[static_cast<size_t>(column)] = at;
            At(column).header = HeaderOf(n) & kHeaderMask;
            row = 0;
        } else if (column >= 1 && column <= kColumns) {
            Column &c = At(column);
            // With rows 1 and 3 occupied, the first node lands in row 1 and the second in row 3.
            do
                ++row;
            while (row <= kRows && !c.Occupied(row));
            if (row <= kRows) c.rows[static_cast<size_t>(row)] = n;
        }
    }
}

int Network::LastColumn() const {
    for (int c = kColumns; c >= 1; --c)
        if (address[static_cast<size_t>(c)]) return c;
    return 0;
}

uint32_t Network::AddressAfter(int column) const {
    // A column start at 100 with three occupied rows gives 104. Columns without a start are
    // skipped leftwards.
    for (int c = column; c >= 1; --c)
        if (address[static_cast<size_t>(c)])
            return address[static_cast<size_t>(c)] + 1 +
                   static_cast<uint32_t>(At(c).OccupiedAbove(kRows + 1));
    return address[0] + 1;
}

} // namespace vkt8
