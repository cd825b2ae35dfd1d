// Placing, deleting and editing elements, vertical links, inserting and
// deleting rows and columns, and the coil display option.
#include "ladedit/editor.h"

namespace ladedit {

using namespace ladder;

namespace {

// Row bit and link-below bit of every row in from..to.
constexpr int RowsBits(int from, int to) {
    // An empty range gives 0, as for rows 1 to 0 when a row is inserted or deleted at row 1.
    int bits = 0;
    for (int r = from; r <= to; ++r)
        bits |= RowBit(r) | LinkBit(r);
    return bits;
}

} // namespace

// Looks at columns 1 to toColumn inclusive. Only occupied cells count, so the NULL cells of a
// coil's line are not taken for coils.
bool Editor::CoilInRow(int r, int toColumn) const {
    for (int c = 1; c <= toColumn; ++c)
        if (buffer_.Occupied(r, c) && IsCoil(buffer_.At(r, c).Type())) return true;
    return false;
}

// Tells whether a one-row element may stand at the cursor; the first rule broken shows its message
// and ends the test. Nothing is changed, so a caller can simply return on false.
bool Editor::CheckOneRow(int type) {
    const int r = row_, c = column_;
    if (IsCoil(type)) {
        // A coil ends its row, so every cell from the cursor to column 11 must be free and have no
        // link going down from this row. A coil at column 4 tests columns 4 to 11.
        for (int k = c; k <= kColumns; ++k) {
            if (buffer_.Occupied(r, k) || (buffer_.ColumnMask(k) & LinkBit(r))) {
                ShowEditMessage("Node Blockage");
                return false;
            }
        }
    }
    if (buffer_.Occupied(r, c)) {
        ShowEditMessage("Node Full");
        return false;
    }
    // The cursor cell is known to be free by now, so this finds a coil further left.
    if (CoilInRow(r, c)) {
        ShowEditMessage("Coil Blockage");
        return false;
    }
    if (c == kColumns && !IsCoil(type)) {
        ShowEditMessage("Illegal Column");
        return false;
    }
    return true;
}

// The same test for a block of several rows, which must fit above the bottom edge and have every
// cell free.
bool Editor::CheckBlock(int nodes) {
    const int r = row_, c = column_;
    // Three nodes from row 6 would end in row 8, past row 7, and are refused as full. Setting full
    // here also keeps the loop from looking below the last row.
    bool full = r + nodes - 1 > kRows;
    for (int k = r; k < r + nodes && !full; ++k)
        full = buffer_.Occupied(k, c);
    if (full) {
        ShowEditMessage("Node Full");
        return false;
    }
    for (int k = r + nodes - 1; k >= r; --k) {
        if (CoilInRow(k, c)) {
            ShowEditMessage("Coil Blockage");
            return false;
        }
    }
    if (c == kColumns) {
        ShowEditMessage("Illegal Column");
        return false;
    }
    return true;
}

// Places nodes top first at the cursor column, rows row_.., and sets their
// row bits.
void Editor::PlaceRelay(int type) {
    if (!CheckOneRow(type)) return;
    const int value = type == kSkipRegister ? 0 : -1;
    buffer_.At(row_, column_) = Node{static_cast<uint8_t>(type), static_cast<int16_t>(value)};
    // The row bit has to be set before drawing, because DrawCell moves a coil to column 11 only
    // when its cell is occupied.
    buffer_.SetColumnMask(column_, buffer_.ColumnMask(column_) | RowBit(row_));
    DrawCell(row_, column_);
    EnterBlock();
}

// A horizontal line has no value to enter, so the cursor goes straight on to the next column
// instead of starting an entry.
void Editor::PlaceShort() {
    if (!CheckOneRow(kHorizontal)) return;
    buffer_.At(row_, column_) = Node{kHorizontal, 0};
    buffer_.SetColumnMask(column_, buffer_.ColumnMask(column_) | RowBit(row_));
    DrawCell(row_, column_);
    MoveCursor(row_, std::min(column_ + 1, kColumns));
}

// Fills the rows from the cursor down with register nodes of value 0 and puts the element's own
// type in the lowest. An Add at row 2 gives registers in rows 2 and 3 and kAdd in row 4.
// DeleteElement and EditElement find a block again by this layout.
void Editor::PlaceBlock(int lowest, int nodes) {
    if (nodes == 1 ? !CheckOneRow(lowest) : !CheckBlock(nodes)) return;
    const int c = column_;
    for (int i = 0; i < nodes; ++i) {
        const int r = row_ + i;
        const bool last = i == nodes - 1;
        // The lowest node of a function carries its sub-code as value; the other block types start
        // at 0.
        const int value = last && IsFunction(lowest) ? SubCodeOf(lowest) : 0;
        buffer_.At(r, c) =
            Node{static_cast<uint8_t>(last ? lowest : kRegister), static_cast<int16_t>(value)};
        buffer_.SetColumnMask(c, buffer_.ColumnMask(c) | RowBit(r));
    }
    DrawColumn(c, row_);
    EnterBlock();
}

// The environment decides how tall a function is; with a node count outside 1 to 3 nothing is
// placed.
void Editor::PlaceFunction(int code) {
    const int n = env_.Function(code).NodeCount();
    if (n < 1 || n > 3) return;
    PlaceBlock(code, n);
}

// The link joins the cursor cell to the one below, so it needs a row beneath and neither row may
// have a coil at or left of the cursor. Refusal is silent. The exclusive or sets a missing link
// and removes an existing one.
void Editor::ToggleVerticalLink() {
    const int r = row_, c = column_;
    if (r == kRows || c == kColumns || CoilInRow(r, c) || CoilInRow(r + 1, c)) return;
    buffer_.SetColumnMask(c, buffer_.ColumnMask(c) ^ LinkBit(r));
    HideCellCursor();
    DrawColumn(c, r);
    ShowCellCursor();
}

// The heights must agree with those BuildMenus passes to PlaceBlock, since DeleteElement clears
// this many rows. The range tests depend on the numeric order of the type constants.
int Editor::BlockNodes(const Node &lowest) const {
    const int type = lowest.Type();
    if (type >= kDownCounter && type <= kTimer001s) return 2;
    if (type >= kAdd && type <= kDivide) return 3;
    if (IsFunction(type)) return std::clamp(env_.Function(lowest.code).NodeCount(), 1, 3);
    return 1;
}

// Node and mask are cleared together, so that the mask doesn't go on calling an empty cell
// occupied.
void Editor::ClearCell(int r, int c) {
    buffer_.At(r, c) = Node{};
    buffer_.SetColumnMask(c, buffer_.ColumnMask(c) & ClearMask(r));
}

// NULL cells that a coil in column-11 mode left in its row become empty
// again.  Cells holding a node keep it: their records must stay what the row
// bits say.
void Editor::ClearToRowEnd(int r, int fromColumn) {
    for (int k = fromColumn; k <= kColumns; ++k)
        if (!buffer_.Occupied(r, k)) buffer_.At(r, k).code = 0;
}

// In column-11 mode the cursor may stand on a coil's picture or line while the node is stored
// further left. The walk passes over free NULL cells, for example from column 11 to a coil in
// column 4, and moves the cursor only if it ends on a coil.
void Editor::ReturnToCoil() {
    if (!frame_.Colours().CoilsInColumn11()) return;
    int c = column_;
    while (c > 1 && buffer_.At(row_, c).Type() == kNull && !buffer_.Occupied(row_, c))
        --c;
    if (c != column_ && buffer_.Occupied(row_, c) && IsCoil(buffer_.At(row_, c).Type()))
        MoveCursor(row_, c);
}

// The NULL cells of column-11 mode stand for the line of a coil in their row;
// after rows moved, drawing the coils marks them again where they belong.
void Editor::ForgetNullCells() {
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (buffer_.At(r, c).Type() == kNull && !buffer_.Occupied(r, c))
                buffer_.At(r, c).code = 0;
}

void Editor::DeleteElement() {
    // ReturnToCoil may move the cursor, so the user's own place is kept for the end.
    const int homeRow = row_, homeColumn = column_;
    ReturnToCoil();
    const int c = column_;
    int r = row_;
    // Taken before anything is cleared; the test for a coil or a NULL cell below still needs it.
    const int type = buffer_.At(r, c).Type();
    HideCellCursor();
    if (buffer_.Occupied(r, c)) {
        // From any node of a block, goes down to the lowest, which alone tells the kind and
        // height. For an Add in rows 2 to 4 this stops at 4, and the count of 3 then clears rows
        // 4, 3 and 2.
        while (r < kRows && IsUpperNode(buffer_.At(r, c).Type()) && buffer_.Occupied(r + 1, c))
            ++r;
        // The lowest node and the upper nodes directly above it, never
        // above row 1 whatever the environment now says of a function.
        const int count = BlockNodes(buffer_.At(r, c));
        // Read before ClearCell wipes the type. A function clears upward for as long as upper
        // nodes follow, without regard to the count.
        const bool function = IsFunction(buffer_.At(r, c).Type());
        ClearCell(r, c);
        for (int k = r - 1; k >= 1 && (function || k > r - count) && buffer_.Occupied(k, c) &&
                            IsUpperNode(buffer_.At(k, c).Type());
             --k)
            ClearCell(k, c);
    } else {
        buffer_.At(r, c).code = 0;
    }
    if (IsCoil(type) || type == kNull) {
        // The coil is gone first, so that redrawing its row shows neither
        // its dashed line nor its picture in column 11 any more.
        ClearToRowEnd(r, c);
        for (int k = c + 1; k <= kColumns; ++k)
            DrawCell(r, k);
    }
    DrawColumn(c);
    row_ = homeRow;
    column_ = homeColumn;
    ShowCellCursor();
}

// Finds the whole block around the cursor, so that entry can begin at the node pointed at and not
// at the top.
void Editor::EditElement() {
    ReturnToCoil();
    const int r = row_, c = column_;
    if (!buffer_.Occupied(r, c) || buffer_.At(r, c).Type() < kContactOpen) return;
    int lowest = r;
    while (lowest < kRows && IsUpperNode(buffer_.At(lowest, c).Type()) &&
           buffer_.Occupied(lowest + 1, c))
        ++lowest;
    // The block is the lowest node and the upper nodes directly above it.
    int top = lowest;
    while (top > 1 && lowest - top < 2 && buffer_.Occupied(top - 1, c) &&
           IsUpperNode(buffer_.At(top - 1, c).Type()))
        --top;
    block_ = {c, lowest, lowest - top + 1};
    // Nodes are counted from the bottom here: with the cursor on the top row of a block in rows 2
    // to 4, block_ gets row 4 and 3 nodes, and the entry starts at node 2.
    EnterNode(lowest - r);
    const bool coil = IsCoil(buffer_.At(r, c).Type());
    // In column-11 mode the cursor returns to where the coil is seen, not to where it is stored.
    MoveCursor(r, coil && frame_.Colours().CoilsInColumn11() ? kColumns : c);
}

void Editor::InsertColumn() {
    const int c = column_;
    if (c > kColumns - 1) return;
    const bool column11 = frame_.Colours().CoilsInColumn11();
    if (column11) {
        // A free NULL cell means the column is crossed by the line of a coil further left, so no
        // column is opened there.
        for (int r = 1; r <= kRows; ++r)
            if (buffer_.At(r, c).Type() == kNull && !buffer_.Occupied(r, c)) return;
    }
    HideCellCursor();
    // Column 10 moves to column 11, where only coils may stand.
    constexpr int ten = kColumns - 1;
    for (int r = 1; r <= kRows; ++r)
        if (buffer_.Occupied(r, ten) && !IsCoil(buffer_.At(r, ten).Type())) ClearCell(r, ten);
    buffer_.SetColumnMask(ten, RowBits(buffer_.ColumnMask(ten)));
    // Goes from right to left, so each column is copied before it is overwritten: with the cursor
    // in 4, 10 goes to 11, then 9 to 10, down to 4 to 5. Row 0 moves along with the nodes of its
    // column.
    for (int k = kColumns; k > c; --k)
        for (int r = 0; r <= kRows; ++r)
            buffer_.At(r, k) = buffer_.At(r, k - 1);
    for (int r = 0; r <= kRows; ++r)
        buffer_.At(r, c) = Node{};
    for (int k = c; k <= kColumns; ++k)
        DrawColumn(k);
    ShowCellCursor();
}

// Closes the gap from left to right, the reverse of InsertColumn, and redraws everything, since
// coil lines may reach across columns.
void Editor::DeleteColumn() {
    const int c = column_;
    if (c > kColumns - 1) return;
    const bool column11 = frame_.Colours().CoilsInColumn11();
    HideCellCursor();
    if (!column11) {
        for (int r = 1; r <= kRows; ++r)
            if (IsCoil(buffer_.At(r, c).Type())) ClearToRowEnd(r, c);
    }
    for (int k = c; k < kColumns; ++k) {
        for (int r = 0; r <= kRows; ++r) {
            const int type = buffer_.At(r, k).Type();
            // The NULL cells behind a coil are cleared before the coil is overwritten, or they
            // would move left as the remains of a line. Row 0 holds no cell and is passed over.
            if (r > 0 && (type == kCoil || (column11 && type == kLatchedCoil))) ClearToRowEnd(r, k);
            buffer_.At(r, k) = buffer_.At(r, k + 1);
        }
    }
    for (int r = 0; r <= kRows; ++r) {
        // In column-11 mode a free NULL cell in the last column stays, as it stands behind a coil
        // drawn there.
        const bool keepNull = column11 && r > 0 && buffer_.At(r, kColumns).Type() == kNull &&
                              !buffer_.Occupied(r, kColumns);
        if (!keepNull) buffer_.At(r, kColumns) = Node{};
    }
    ClearWorkArea();
    for (int k = 1; k <= kColumns; ++k)
        DrawColumn(k);
    ShowCellCursor();
}

void Editor::InsertRow() {
    const int r = row_;
    if (r > kRows - 1) return;
    for (int c = 1; c <= kColumns; ++c) {
        // Each column moves on its own. One whose last row is occupied stays as it is, so no node
        // is pushed out at the bottom.
        if (buffer_.Occupied(kRows, c)) continue;
        // A block is never split.
        if (r > 1 && buffer_.Occupied(r, c) && buffer_.At(r, c).Type() >= kConstant &&
            IsUpperNode(buffer_.At(r - 1, c).Type()) && buffer_.Occupied(r - 1, c))
            continue;
        for (int k = kRows; k > r; --k)
            buffer_.At(k, c) = buffer_.At(k - 1, c);
        buffer_.At(r, c) = Node{};
        // Shifting by one moves a row bit and its link bit to the next row together. Inserting at
        // row 3 keeps the bits of rows 1 and 2 and moves rows 3 to 6 to 4 to 7, leaving row 3
        // without any.
        const int mask = buffer_.ColumnMask(c);
        // The link of row 6 would move to bit 13, which no column record holds.
        buffer_.SetColumnMask(
            c, ((mask & RowsBits(1, r - 1)) | ((mask & RowsBits(r, kRows - 1)) << 1)) &
                   kColumnMaskBits);
    }
    const int row = row_, column = column_;
    ForgetNullCells();
    ClearWorkArea();
    for (int c = 1; c <= kColumns; ++c)
        DrawColumn(c);
    MoveCursor(row, column);
}

void Editor::DeleteRow() {
    const int r = row_;
    if (r > kRows - 1) return;
    for (int c = 1; c <= kColumns; ++c) {
        // Only columns that are free in this row move up; an occupied cell keeps its whole column
        // in place.
        if (buffer_.Occupied(r, c)) continue;
        for (int k = r; k < kRows; ++k)
            buffer_.At(k, c) = buffer_.At(k + 1, c);
        buffer_.At(kRows, c) = Node{};
        // Deleting at row 3 keeps the bits of rows 1 and 2 and moves rows 4 to 7 to 3 to 6. The
        // bits of row 3, its link included, are dropped.
        const int mask = buffer_.ColumnMask(c);
        buffer_.SetColumnMask(c,
                              (mask & RowsBits(1, r - 1)) | ((mask & RowsBits(r + 1, kRows)) >> 1));
    }
    const int row = row_, column = column_;
    ForgetNullCells();
    ClearWorkArea();
    for (int c = 1; c <= kColumns; ++c)
        DrawColumn(c);
    MoveCursor(row, column);
}

void Editor::SetCoilDisplay(bool column11) {
    common::ColourTable &t = frame_.Colours();
    if (t.CoilsInColumn11() == column11) return;
    // The option lives in a slot of the colour table, so the changed flag is what makes Exit save
    // it.
    t.slot[common::slot::CoilDisplay] = column11 ? 1 : 0;
    MarkCoilDisplay();
    coloursChanged_ = true;
    ClearWorkArea();
    // Without column 11 the NULL cells have no line to stand for and must go before drawing. In
    // the other direction DrawCell marks them itself.
    if (!column11) ForgetNullCells();
    DrawNetwork();
}

} // namespace ladedit
