// The 80x25 text screen, exactly a colour text adapter's memory: every cell is
// a CP437 character byte and an attribute byte.  The buffer is the only copy
// of the screen; the terminal renderer sends what changed, tests read it back.
//
// Attribute = foreground 0-15 + 16 x background 0-7 + 128 for blink.
// Rows count 1-25 from the top, columns 1-80 from the left; anything outside
// is clipped and ignored, never a failure.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const Cell &, const Cell &) = default;
};

// Inclusive rectangle of rows top..bottom and columns left..right.
struct ScreenRect {
    int top = 1, bottom = 25, left = 1, right = 80;
    int Rows() const { return bottom - top + 1; }
    int Cols() const { return right - left + 1; }
};

// The attribute of a colour pair as the colour table gives it: fg is taken
// & 31 (16-31 are colour fg-16 blinking), bg & 7.
constexpr uint8_t MakeAttr(int fg, int bg) {
    const int f = fg & 31;
    return static_cast<uint8_t>((f & 15) | ((bg & 7) << 4) | (f >= 16 ? 0x80 : 0));
}
constexpr int AttrForeground(uint8_t attr) {
    return attr & 15;
}
constexpr int AttrBackground(uint8_t attr) {
    return (attr >> 4) & 7;
}
constexpr bool AttrBlink(uint8_t attr) {
    return (attr & 0x80) != 0;
}

// Told about every change so that a renderer can flush during long work.
class ScreenObserver {
public:
    virtual ~ScreenObserver() = default;
    virtual void ScreenChanged() = 0; // after any write; may flush when due
    virtual void FlushScreen() = 0;   // an explicit flush point
    virtual void Bell() {}
};

class Screen {
public:
    static constexpr int kRows = 25;
    static constexpr int kCols = 80;

    Screen();

    // Current attribute, used by Clear, Write without attribute and Print.
    void SetColour(int fg, int bg) { attr_ = MakeAttr(fg, bg); }
    void SetAttribute(uint8_t attr) { attr_ = attr; }
    uint8_t Attribute() const { return attr_; }
    // The border colour is kept but never shown.
    void SetBorder(int colour) { border_ = colour & 15; }
    int Border() const { return border_; }

    // Spaces in the current attribute; cursor to (1,1).
    void Clear();
    // Fills a rectangle with one character in one attribute.
    void Fill(const ScreenRect &r, uint8_t ch, uint8_t attr);
    // Raw glyphs from (row, col): bytes 0-31 are glyphs, nothing wraps, the
    // text is clipped at column 80.  The cursor does not move.
    void Write(int row, int col, std::string_view cp437);
    void Write(int row, int col, std::string_view cp437, uint8_t attr);

    Cell At(int row, int col) const; // a blank cell outside the screen
    void SetCell(int row, int col, Cell cell);
    void SetAttr(int row, int col, uint8_t attr);

    // Row by row, top to bottom.  CopyIn takes the cells CopyOut gave.
    std::vector<Cell> CopyOut(const ScreenRect &r) const;
    void CopyIn(const ScreenRect &r, std::span<const Cell> cells);

    // Hardware cursor.
    void Locate(int row, int col);
    int CursorRow() const { return cursorRow_; }
    int CursorCol() const { return cursorCol_; }
    void ShowCursor(bool visible);
    bool CursorVisible() const { return cursorVisible_; }

    // Teletype output at the cursor in the current attribute: wraps at
    // column 80 (when the next glyph comes) and scrolls rows 1-25.  Control bytes: 7 bell, 9 tab to
    // the next 8-column stop, 10 and 13 newline (CR LF counts once), 11 home, 12 clear and home,
    // 28-31 cursor right, left, up, down.  Any other byte is a glyph.
    void Print(std::string_view cp437);

    // Monochrome adapter rendering; the buffer is unchanged.
    void SetMonochrome(bool mono);
    bool Monochrome() const { return mono_; }

    // Test helpers: n characters of a row from col (CP437), a whole row as
    // UTF-8 with trailing spaces kept.
    std::string Text(int row, int col, int n) const;
    std::string RowUtf8(int row) const;

    // The renderer's view.
    const std::array<Cell, kRows * kCols> &Cells() const { return cells_; }
    // Counts SetMonochrome and other changes that need a full repaint.
    unsigned RepaintGeneration() const { return repaint_; }

    // Flush point (key waits, port polls): renders now in a terminal.
    void Flush();
    void SetObserver(ScreenObserver *observer) { observer_ = observer; }

private:
    static bool Inside(int row, int col) {
        return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
    }
    Cell &CellAt(int row, int col) { return cells_[(row - 1) * kCols + (col - 1)]; }
    void Changed() {
        if (observer_) observer_->ScreenChanged();
    }
    void NewLine();
    void ScrollUp();
    void PutGlyph(uint8_t ch);

    std::array<Cell, kRows * kCols> cells_{};
    uint8_t attr_ = 0x07;
    int border_ = 0;
    int cursorRow_ = 1, cursorCol_ = 1;
    bool cursorVisible_ = true;
    bool mono_ = false;
    bool lastWasCr_ = false;
    bool wrapPending_ = false;
    unsigned repaint_ = 0;
    ScreenObserver *observer_ = nullptr;
};

} // namespace plat
