/*
 * Keeps the character cells and the cursor in memory and tells an observer, if one is set, after
 * changes. Write, Fill and the cell methods address cells directly, while Print interprets control
 * bytes and moves the cursor through PutGlyph, NewLine and ScrollUp. Those three private steps do
 * not notify; Print does so once at its end.
 */
#include "platform/screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace plat {

Screen::Screen() {
    cells_.fill(Cell{' ', 0x07});
}

void Screen::Clear() {
    cells_.fill(Cell{' ', attr_});
    cursorRow_ = 1;
    cursorCol_ = 1;
    Changed();
}

void Screen::Fill(const ScreenRect &r, uint8_t ch, uint8_t attr) {
    // The bounds are clipped before the loops, so a rectangle wholly off the screen or with its
    // edges reversed writes nothing.
    for (int row = std::max(r.top, 1); row <= std::min(r.bottom, kRows); ++row)
        for (int col = std::max(r.left, 1); col <= std::min(r.right, kCols); ++col)
            CellAt(row, col) = Cell{ch, attr};
    Changed();
}

void Screen::Write(int row, int col, std::string_view cp437) {
    Write(row, col, cp437, attr_);
}

void Screen::Write(int row, int col, std::string_view cp437, uint8_t attr) {
    if (row < 1 || row > kRows) return;
    for (unsigned char c : cp437) {
        if (col > kCols) break;
        // Characters left of column 1 are skipped but still counted: "ABCD" from column -1 shows C
        // in column 1 and D in column 2.
        if (col >= 1) CellAt(row, col) = Cell{c, attr};
        ++col;
    }
    Changed();
}

Cell Screen::At(int row, int col) const {
    if (!Inside(row, col)) return Cell{};
    return cells_[(row - 1) * kCols + (col - 1)];
}

void Screen::SetCell(int row, int col, Cell cell) {
    if (!Inside(row, col)) return;
    CellAt(row, col) = cell;
    Changed();
}

void Screen::SetAttr(int row, int col, uint8_t attr) {
    if (!Inside(row, col)) return;
    CellAt(row, col).attr = attr;
    Changed();
}

std::vector<Cell> Screen::CopyOut(const ScreenRect &r) const {
    std::vector<Cell> out;
    if (r.bottom < r.top || r.right < r.left) return out;
    out.reserve(static_cast<size_t>(r.Rows()) * r.Cols());
    // Positions off the screen are copied as blank cells, so the result always has Rows() x Cols()
    // entries and CopyIn can match them by position.
    for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col)
            out.push_back(At(row, col));
    return out;
}

void Screen::CopyIn(const ScreenRect &r, std::span<const Cell> cells) {
    size_t i = 0;
    for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col, ++i) {
            // A span shorter than the rectangle ends the copy and leaves the remaining cells as
            // they were.
            if (i >= cells.size()) goto done;
            if (Inside(row, col)) CellAt(row, col) = cells[i];
        }
done:
    Changed();
}

void Screen::Locate(int row, int col) {
    // Drops a wrap still owed from column 80; otherwise the next glyph would go to the following
    // line instead of the position set here.
    wrapPending_ = false;
    cursorRow_ = std::clamp(row, 1, kRows);
    cursorCol_ = std::clamp(col, 1, kCols);
    Changed();
}

void Screen::ShowCursor(bool visible) {
    cursorVisible_ = visible;
    Changed();
}

void Screen::SetMonochrome(bool mono) {
    mono_ = mono;
    // The cells stay the same, so a renderer comparing them would see no difference; the count
    // tells it to repaint everything.
    ++repaint_;
    Changed();
}

void Screen::ScrollUp() {
    // The source and target overlap, which std::copy allows here because the target starts before
    // the source.
    std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', attr_});
}

void Screen::NewLine() {
    wrapPending_ = false;
    cursorCol_ = 1;
    if (cursorRow_ == kRows)
        ScrollUp();
    else
        ++cursorRow_;
}

// A glyph in column 80 leaves the cursor there; the next glyph goes to the
// next line.  So a full 80-column line ended by CR LF takes one line, and
// the last cell of row 25 is written without scrolling.
void Screen::PutGlyph(uint8_t ch) {
    if (wrapPending_) NewLine();
    CellAt(cursorRow_, cursorCol_) = Cell{ch, attr_};
    if (cursorCol_ == kCols)
        wrapPending_ = true;
    else
        ++cursorCol_;
}

void Screen::Print(std::string_view cp437) {
    for (unsigned char c : cp437) {
        const bool cr = c == 13;
        switch (c) {
        case 7:
            if (observer_) observer_->Bell();
            break;
        case 9: {
            if (wrapPending_) NewLine();
            // Stops are columns 1, 9, 17 and so on: column 1 goes to 9, and column 9 goes to 17.
            // From column 75 the result is 81, past the edge, so spaces fill up to column 79 and
            // the cursor moves to the next line.
            const int stop = ((cursorCol_ - 1) / 8 + 1) * 8 + 1;
            while (cursorCol_ < stop && cursorCol_ < kCols)
                PutGlyph(' ');
            if (stop > kCols) NewLine();
            break;
        }
        case 10:
            // CR has already moved to the next line, so an LF directly after it is dropped, even
            // when it arrives in a later Print call. Any byte between the two makes the LF count.
            if (!lastWasCr_) NewLine();
            break;
        case 13:
            NewLine();
            break;
        case 11:
            wrapPending_ = false;
            cursorRow_ = 1;
            cursorCol_ = 1;
            break;
        case 12:
            wrapPending_ = false;
            cells_.fill(Cell{' ', attr_});
            cursorRow_ = 1;
            cursorCol_ = 1;
            break;
        case 28:
            wrapPending_ = false;
            // Cursor moves stop at the screen edges; they neither wrap nor scroll.
            cursorCol_ = std::min(cursorCol_ + 1, kCols);
            break;
        case 29:
            wrapPending_ = false;
            cursorCol_ = std::max(cursorCol_ - 1, 1);
            break;
        case 30:
            wrapPending_ = false;
            cursorRow_ = std::max(cursorRow_ - 1, 1);
            break;
        case 31:
            wrapPending_ = false;
            cursorRow_ = std::min(cursorRow_ + 1, kRows);
            break;
        default:
            PutGlyph(c);
            break;
        }
        lastWasCr_ = cr;
    }
    Changed();
}

std::string Screen::Text(int row, int col, int n) const {
    std::string out;
    // Positions past column 80 read as spaces, so the result has n characters even when the range
    // runs off the row.
    for (int i = 0; i < n; ++i)
        out += static_cast<char>(At(row, col + i).ch);
    return out;
}

std::string Screen::RowUtf8(int row) const {
    return Cp437ToUtf8(Text(row, 1, kCols));
}

void Screen::Flush() {
    if (observer_) observer_->FlushScreen();
}

} // namespace plat
