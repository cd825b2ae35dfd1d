// The work area: cells of 7 columns by 3 rows, the cell cursor, the status
// line and the message line of the editor.
#include <cstdio>

#include "ladedit/editor.h"
#include "ladedit/picture.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace ladedit {

using namespace plat::literals;
using namespace ladder;
namespace slot = common::slot;

namespace {

// Row 1 starts at screen row 4 and row 7 at 22, whose three lines end at 24, the last line
// ClearWorkArea blanks.
constexpr int TopRow(int r) {
    return 3 * r + 1;
}
// Column 1 starts at screen column 2 and column 11 at 72, seven characters apart.
constexpr int LeftColumn(int c) {
    return 7 * c - 5;
}

} // namespace

// Draws the three lines of a cell and, from row 2 down, its operation name on the last line of the
// cell above. In column-11 mode it also changes the buffer, marking the free cells right of a coil
// NULL. It calls itself for those cells, which goes no deeper because a NULL cell is no coil.
void Editor::DrawCell(int r, int c) {
    const Node &node = buffer_.At(r, c);
    const bool column11 = frame_.Colours().CoilsInColumn11();
    const int mask = buffer_.ColumnMask(c);
    // A NULL cell in column 11 stands behind a coil drawn there.
    if (column11 && c == kColumns && node.Type() == kNull) return;

    frame_.UseColours(slot::WorkFg, slot::WorkBg);
    // If the flag stayed set, HideCellCursor would later put the old character back over the new
    // picture.
    if (c == column_ && r == row_) cursorShown_ = false; // the picture replaces it
    int drawColumn = c;
    if (column11 && IsCoil(node.Type()) && c < kColumns && buffer_.Occupied(r, c)) {
        // The coil moves to column 11; the cells it passes become NULL.
        const int from = LeftColumn(c);
        // A coil in column 3 starts at 16, so 56 characters fill columns 16 to 71, right up to the
        // column-11 cell at 72.
        screen_.Write(TopRow(r), from, std::string(72 - from, '-'));
        screen_.Write(TopRow(r) + 1, from, std::string(72 - from, ' '));
        screen_.Write(TopRow(r) + 2, from, std::string(72 - from, ' '));
        for (int k = c + 1; k <= kColumns; ++k)
            if (!buffer_.Occupied(r, k)) buffer_.At(r, k).code = kNull;
        drawColumn = kColumns;
    }
    CellPicture p = Picture(node, env_);
    // The mask belongs to column c, so its links are left out when the picture is drawn in column
    // 11. Bit r - 1 is the link arriving from above, bit r the one leaving below.
    if (drawColumn == c) MergeLinks(p, r > 1 && (mask & LinkBit(r - 1)), mask & LinkBit(r));
    for (int line = 0; line < 3; ++line)
        screen_.Write(TopRow(r) + line, LeftColumn(drawColumn), p.lines[line]);
    const std::string name = OperationName(node, env_);
    // Row 1 has the frame above it, not a cell.
    if (!name.empty() && r > 1) screen_.Write(TopRow(r) - 1, LeftColumn(drawColumn) + 1, name);
    // The cells the coil's line runs through show the links that end in them.
    if (drawColumn != c)
        for (int k = c + 1; k < kColumns; ++k)
            if (buffer_.At(r, k).Type() == kNull && !buffer_.Occupied(r, k)) DrawCell(r, k);
}

// Rows must go top down: the name of a cell lies on the last line of the cell above it, which
// drawing that upper cell later would overwrite.
void Editor::DrawColumn(int c, int fromRow) {
    for (int r = fromRow; r <= kRows; ++r)
        DrawCell(r, c);
}

void Editor::DrawNetwork() {
    HideCellCursor();
    for (int c = 1; c <= kColumns; ++c)
        DrawColumn(c);
    // Set directly, since the cursor is already hidden; MoveCursor has nothing to take off.
    row_ = column_ = 1;
    ShowCellCursor();
}

// Leaves the cursor hidden, so the caller has to show it again after drawing.
void Editor::ClearWorkArea() {
    HideCellCursor();
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    for (int row = 4; row <= 24; ++row)
        screen_.Write(row, 2, std::string(78, ' '));
    cursorShown_ = false;
}

// Keeps the character under the cursor and puts a solid block in its place. Without the early
// return, a second call would save the block itself as the picture.
void Editor::ShowCellCursor() {
    if (cursorShown_) return;
    const int row = TopRow(row_), col = LeftColumn(column_);
    underCursor_ = screen_.At(row, col);
    const common::ColourTable &t = frame_.Colours();
    screen_.SetCell(row, col, {0xDB, plat::MakeAttr(t[slot::CursorFg], t[slot::WorkBg])});
    cursorShown_ = true;
}

// Finds the block through row_ and column_, so it has to run before either of them changes;
// MoveCursor keeps that order.
void Editor::HideCellCursor() {
    if (!cursorShown_) return;
    screen_.SetCell(TopRow(row_), LeftColumn(column_), underCursor_);
    cursorShown_ = false;
}

void Editor::MoveCursor(int row, int column) {
    HideCellCursor();
    row_ = row;
    column_ = column;
    ShowCellCursor();
}

// After a coil nothing can follow in the row, so it counts as column 11: from a coil at row 3,
// column 4 the cursor goes to row 4, column 1. Past the last row it wraps to row 1.
void Editor::AdvanceCursor() {
    int row = row_, column = column_;
    if (IsCoil(buffer_.At(row, column).Type())) column = kColumns;
    if (++column > kColumns) {
        column = 1;
        if (++row > kRows) row = 1;
    }
    MoveCursor(row, column);
}

// Padding to 63 puts "Net #" at screen column 65 and also cuts off a longer file name. The library
// form uses the same place, and status_ remembers which form ShowStatus has to repeat.
void Editor::ShowProgramStatus() {
    status_ = StatusForm::Program;
    std::string line = "  File: " + frame_.Settings().ProjectBase();
    line.resize(63, ' ');
    line += "Net #" + plat::RightAligned(buffer_.network, 5);
    line.resize(79, ' ');
    frame_.UseColours(slot::StatusFg, slot::StatusBg);
    screen_.Write(25, 2, line);
}

void Editor::ShowLibraryStatus() {
    status_ = StatusForm::Library;
    std::string line = " Library File: " + frame_.Settings().LibraryBase();
    line.resize(43, ' ');
    line += "  Lib Net #" + plat::RightAligned(buffer_.libraryNetwork, 5);
    line.resize(63, ' ');
    line += "Net #" + plat::RightAligned(buffer_.network, 5);
    line.resize(79, ' ');
    frame_.UseColours(slot::StatusFg, slot::StatusBg);
    screen_.Write(25, 2, line);
}

void Editor::ShowStatus() {
    status_ == StatusForm::Program ? ShowProgramStatus() : ShowLibraryStatus();
}

// Written over part of the status line, where it stays until a status form is drawn again.
void Editor::ShowEndOfFile() {
    frame_.UseColours(slot::StatusFg, slot::StatusBg);
    screen_.Write(25, 30, "End-of-File");
}

// Holds the editor until a key is pressed, so a refused placement is seen before the next command.
void Editor::ShowEditMessage(std::string_view text) {
    frame_.ShowMessage("", std::string(text) + std::string("    ◄═╛"_cp));
    frame_.WaitKey();
    frame_.ClearMessage();
}

} // namespace ladedit
