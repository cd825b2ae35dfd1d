/*
 * Turns the screen buffer into terminal bytes by comparing it with a record of what the terminal
 * already shows. Render decides between a full repaint, which clears first, and a plain diff; both
 * then walk the rows, and each wrong cell goes through a cursor move, a pen change and a print or
 * an erase. The record (sent_, known_, pen_, row_, col_) must change together with each sequence
 * appended, because every later shortcut relies on it. Looks, small integers for how a blank
 * appears, let cells with different contents count as equal.
 */
#include "platform/term/renderer.h"

#include <cstring>
#include <map>
#include <optional>

#include "platform/cp437.h"

namespace plat::term {

namespace {

// Four bytes hold the longest UTF-8 sequence; the length is kept apart because the entries have no
// terminator.
struct GlyphTable {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> size{};
    GlyphTable() {
        for (int i = 0; i < 256; ++i) {
            std::string s;
            AppendUtf8(s, (i == 0 || i == 0xFF) ? U' ' : kCp437ToUnicode[i]);
            size[i] = static_cast<uint8_t>(s.size());
            for (size_t k = 0; k < s.size(); ++k)
                bytes[i][k] = s[k];
        }
    }
};

// Built on first use and kept until the program ends, so the views GlyphUtf8 returns stay valid.
const GlyphTable &Glyphs() {
    static const GlyphTable table;
    return table;
}

// DOS colour number to ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The intensity bit is not tested, so on background 0 the attribute 0x08 is as hidden as 0x00.
bool MonoHidden(uint8_t attr) {
    return (attr & 7) == 0 && AttrBackground(attr) == 0;
}

// SGR parameters that set a pen from the reset state.
std::string FullSgr(const Pen &p) {
    // The leading 0 resets everything, so only departures from the plain pen need naming.
    std::string s = "0";
    if (p.bold) s += ";1";
    if (p.underline) s += ";4";
    if (p.reverse) s += ";7";
    if (p.fg != 39) s += ';' + std::to_string(p.fg);
    if (p.bg != 49) s += ';' + std::to_string(p.bg);
    if (p.blink) s += ";5";
    return s;
}

// SGR parameters that turn one pen into another without a reset.
std::string SgrStep(const Pen &from, const Pen &to) {
    // Equal pens give an empty string, which as an SGR would mean a reset; UsePen returns before
    // that can happen.
    std::string s;
    auto add = [&s](int n) {
        if (!s.empty()) s += ';';
        s += std::to_string(n);
    };
    if (from.bold != to.bold) add(to.bold ? 1 : 22);
    if (from.underline != to.underline) add(to.underline ? 4 : 24);
    if (from.reverse != to.reverse) add(to.reverse ? 7 : 27);
    if (from.fg != to.fg) add(to.fg);
    if (from.bg != to.bg) add(to.bg);
    if (from.blink != to.blink) add(to.blink ? 5 : 25);
    return s;
}

} // namespace

std::string_view GlyphUtf8(uint8_t ch) {
    const GlyphTable &g = Glyphs();
    return {g.bytes[ch].data(), g.size[ch]};
}

uint8_t ShownChar(Cell cell, bool monochrome) {
    return monochrome && MonoHidden(cell.attr) ? ' ' : cell.ch;
}

Pen PenOf(uint8_t attr, bool monochrome) {
    Pen p;
    const int fg = AttrForeground(attr), bg = AttrBackground(attr);
    p.blink = AttrBlink(attr);
    if (!monochrome) {
        // Foreground 15 gives 90 + 7 = 97 and background 1 gives 40 + 4 = 44. Bright colours use
        // the 90 range and leave bold unset.
        p.fg = (fg < 8 ? 30 : 90) + kAnsiColour[fg & 7];
        p.bg = 40 + kAnsiColour[bg];
        return p;
    }
    // Returns a fresh pen so that the blink stored above is dropped too. Monochrome pens keep
    // colours 39 and 49 throughout.
    if (MonoHidden(attr)) return Pen{};
    p.bold = (fg & 8) != 0;
    p.underline = (fg & 7) == 1;
    p.reverse = bg == 7 && (fg & 7) == 0;
    return p;
}

std::string SgrParameters(uint8_t attr, bool monochrome) {
    return FullSgr(PenOf(attr, monochrome));
}

Renderer::Renderer() {
    // The pen of an attribute depends only on the mode, so both tables are filled once and
    // painting just indexes them.
    for (int a = 0; a < 256; ++a) {
        penColour_[a] = PenOf(static_cast<uint8_t>(a), false);
        penMono_[a] = PenOf(static_cast<uint8_t>(a), true);
    }
}

void Renderer::SetSize(int rows, int cols) {
    // A changed size makes the next Render repaint in full; setting the same size again costs
    // nothing.
    if (rows != termRows_ || cols != termCols_) valid_ = false;
    termRows_ = rows;
    termCols_ = cols;
}

struct Renderer::Frame {
    const std::array<Cell, Screen::kRows * Screen::kCols> &cells;
    const std::array<Pen, 256> &pens;
    bool mono;
    const Pen &PenAt(size_t i) const { return pens[cells[i].attr]; }
};

// Colour numbers stay below 1000, so the offsets cannot collide: a blank on background 44 is 44, a
// reversed monochrome blank 1039, an underlined one 10049. Bold and blink are left out because a
// blank does not show them.
int Renderer::LookOfPen(const Pen &pen) const {
    // A blank shows only its background (the foreground when reversed) and
    // an underline.
    return (pen.reverse ? 1000 + pen.fg : pen.bg) + (pen.underline ? 10000 : 0);
}

int Renderer::BlankLook(Cell cell, bool mono) const {
    const uint8_t ch = ShownChar(cell, mono);
    if (ch != ' ' && ch != 0 && ch != 0xFF) return -1;
    return LookOfPen(mono ? penMono_[cell.attr] : penColour_[cell.attr]);
}

// What an erase with this pen leaves: blanks of its background with bce,
// of the terminal's own background without.
static int EraseLook(const Pen &pen, bool bce) {
    // Colour pens have backgrounds 40 to 47, so without bce no colour blank matches 49 and all are
    // printed. Monochrome pens always have 49, so there bce makes no difference.
    return bce ? pen.bg : 49;
}

bool Renderer::Shows(const Frame &f, size_t i) const {
    // An unknown cell must be sent even if sent_ matches, since Repaint fills sent_ before the
    // cells are printed.
    if (!known_[i]) return false;
    const Cell want = f.cells[i], has = sent_[i];
    if (want == has) return true;
    // A space in 0x1F and a zero byte in 0x17 both look like 44, so one may stand for the other
    // and nothing is sent.
    const int look = BlankLook(want, f.mono);
    return look >= 0 && look == BlankLook(has, f.mono);
}

void Renderer::UsePen(std::string &out, const Pen &pen) {
    if (penKnown_ && pen == pen_) return;
    std::string params = FullSgr(pen);
    if (penKnown_) {
        const std::string step = SgrStep(pen_, pen);
        // From 37 on 44 to 97 on 44 the step "97" beats "0;97;44"; going back to the plain pen,
        // "0" beats "39;49".
        if (step.size() < params.size()) params = step;
    }
    out += "\x1b[";
    out += params;
    out += 'm';
    pen_ = pen;
    penKnown_ = true;
}

// Expects the cursor on cell i and a fitting pen already set; it only records the cell and
// advances the column.
void Renderer::Print(std::string &out, Frame &f, size_t i) {
    out += GlyphUtf8(ShownChar(f.cells[i], f.mono));
    sent_[i] = f.cells[i];
    known_[i] = true;
    // Without autowrap the cursor stays on column 80; which column a
    // terminal then reports is left unknown.
    col_ = col_ >= Screen::kCols ? 0 : col_ + 1;
}

namespace {

// A count of 1 is the default and is left out: ESC [ C moves one column, ESC [ 3 C three. Callers
// pass 1 or more.
std::string Csi(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) s += std::to_string(n);
    s += final;
    return s;
}

// Leaves out coordinates equal to 1: row 1, column 1 gives ESC [ H and row 5, column 1 gives ESC [
// 5 H.
std::string CursorPosition(int row, int col) {
    std::string s = "\x1b[";
    if (row != 1 || col != 1) {
        s += std::to_string(row);
        if (col != 1) s += ';' + std::to_string(col);
    }
    return s + 'H';
}

// Ties keep the earlier candidate. The run travels with its string so that MoveTo knows whether
// the winner prints cells.
void KeepShorter(std::string &best, int &bestRun, std::string candidate, int run) {
    if (candidate.size() < best.size()) {
        best = std::move(candidate);
        bestRun = run;
    }
}

} // namespace

void Renderer::MoveTo(std::string &out, Frame &f, int row, int col) {
    if (row == row_ && col == col_) return;
    // The absolute move works from any state, so it is the starting candidate and the only one
    // while row_ is 0.
    std::string best = CursorPosition(row, col);
    int bestFrom = 0; // > 0: print the cells from this column up to col
    if (row_ > 0) {
        // Up to three line feeds take one byte each, against four for ESC [ 3 B. They count on LF
        // keeping the column, as the horizontal part is worked out from col_.
        std::string vertical;
        if (row > row_)
            vertical = row - row_ <= 3 ? std::string(static_cast<size_t>(row - row_), '\n')
                                       : Csi(row - row_, 'B');
        else if (row < row_)
            vertical = Csi(row_ - row, 'A');
        // Printing the cells in between, when each shows right with the pen
        // in use.
        auto through = [&](int from) -> std::optional<std::string> {
            std::string s;
            if (!penKnown_) return std::nullopt;
            for (int c = from; c < col; ++c) {
                const size_t i = static_cast<size_t>((row - 1) * Screen::kCols + c - 1);
                const Cell cell = f.cells[i];
                const int look = BlankLook(cell, f.mono);
                if (!(f.PenAt(i) == pen_ || (look >= 0 && look == LookOfPen(pen_))))
                    return std::nullopt;
                s += GlyphUtf8(ShownChar(cell, f.mono));
                // The limit is in bytes. A jump right takes at most 5 (ESC [ 7 9 C), so a longer
                // run could not win and the scan stops early.
                if (s.size() > 6) return std::nullopt;
            }
            return s;
        };
        // An absolute column and the carriage returns below do not depend on col_, so they serve
        // even when the column is unknown.
        KeepShorter(best, bestFrom, vertical + Csi(col, 'G'), 0);
        if (col_ > 0) {
            if (col == col_)
                KeepShorter(best, bestFrom, vertical, 0);
            else if (col > col_) {
                KeepShorter(best, bestFrom, vertical + Csi(col - col_, 'C'), 0);
                if (auto s = through(col_)) KeepShorter(best, bestFrom, vertical + *s, col_);
            } else {
                KeepShorter(best, bestFrom, vertical + Csi(col_ - col, 'D'), 0);
                if (col_ - col <= 3)
                    KeepShorter(best, bestFrom,
                                vertical + std::string(static_cast<size_t>(col_ - col), '\b'), 0);
            }
        }
        if (col == 1)
            KeepShorter(best, bestFrom, vertical + "\r", 0);
        else {
            KeepShorter(best, bestFrom, vertical + "\r" + Csi(col - 1, 'C'), 0);
            if (auto s = through(1)) KeepShorter(best, bestFrom, vertical + "\r" + *s, 1);
        }
    }
    out += best;
    // Cells printed on the way now show this frame, so they are recorded as if Print had sent
    // them.
    if (bestFrom > 0)
        for (int c = bestFrom; c < col; ++c) {
            const size_t i = static_cast<size_t>((row - 1) * Screen::kCols + c - 1);
            sent_[i] = f.cells[i];
            known_[i] = true;
        }
    row_ = row;
    col_ = col;
}

void Renderer::PaintRow(std::string &out, Frame &f, int row) {
    const size_t first = static_cast<size_t>((row - 1) * Screen::kCols);
    // The row's blank tail: blanks of one look that an erase can make.
    const Cell last = f.cells[first + Screen::kCols - 1];
    const int tailLook = BlankLook(last, f.mono);
    // Column 81 means no tail. For "AB" followed by 78 matching blanks the loop stops at 3, the
    // first column of the tail.
    int tail = Screen::kCols + 1;
    if (tailLook >= 0 && tailLook == EraseLook(f.pens[last.attr], bce_))
        while (tail > 1 &&
               BlankLook(f.cells[first + static_cast<size_t>(tail - 2)], f.mono) == tailLook)
            --tail;
    for (int c = 1; c <= Screen::kCols; ++c) {
        const size_t i = first + static_cast<size_t>(c - 1);
        if (Shows(f, i)) continue;
        if (c >= tail) {
            int wrong = 0;
            for (int k = c; k <= Screen::kCols; ++k)
                wrong += Shows(f, first + static_cast<size_t>(k - 1)) ? 0 : 1;
            // The erase takes 3 bytes, as much as printing three blanks, so it pays only from the
            // fourth wrong cell.
            if (wrong > 3) {
                MoveTo(out, f, row, c);
                // Any pen whose erase leaves the wanted look will do, which often saves a colour
                // change.
                if (!(penKnown_ && EraseLook(pen_, bce_) == tailLook))
                    UsePen(out, f.pens[last.attr]);
                // Neither this erase nor the ECH below moves the cursor, so row_ and col_ stay as
                // MoveTo set them.
                out += "\x1b[K";
                for (int k = c; k <= Screen::kCols; ++k) {
                    sent_[first + static_cast<size_t>(k - 1)] =
                        f.cells[first + static_cast<size_t>(k - 1)];
                    known_[first + static_cast<size_t>(k - 1)] = true;
                }
                return;
            }
        }
        const int look = BlankLook(f.cells[i], f.mono);
        // A long run of blanks inside the row is erased, not printed.
        if (look >= 0 && look == EraseLook(f.PenAt(i), bce_)) {
            int end = c, wrong = 0;
            while (end <= Screen::kCols &&
                   BlankLook(f.cells[first + static_cast<size_t>(end - 1)], f.mono) == look)
                wrong += Shows(f, first + static_cast<size_t>(end++ - 1)) ? 0 : 1;
            // Erasing 20 cells takes 5 bytes and the jump past them up to 5 more, so ten or fewer
            // wrong blanks are printed instead.
            if (wrong > 10) {
                MoveTo(out, f, row, c);
                if (!(penKnown_ && EraseLook(pen_, bce_) == look)) UsePen(out, f.PenAt(i));
                out += "\x1b[" + std::to_string(end - c) + 'X';
                for (int k = c; k < end; ++k) {
                    sent_[first + static_cast<size_t>(k - 1)] =
                        f.cells[first + static_cast<size_t>(k - 1)];
                    known_[first + static_cast<size_t>(k - 1)] = true;
                }
                // The loop's increment then lands on the first cell after the run.
                c = end - 1;
                continue;
            }
        }
        MoveTo(out, f, row, c);
        // A blank keeps the current pen if the look agrees: a space in 0x17 after text in 0x1F
        // needs no SGR.
        if (!(look >= 0 && penKnown_ && look == LookOfPen(pen_))) UsePen(out, f.PenAt(i));
        Print(out, f, i);
    }
}

void Renderer::Repaint(std::string &out, Frame &f) {
    // Clear with the pen whose erase makes the most blank cells right.
    std::array<int, 256> count{};
    for (const Cell &cell : f.cells) {
        const int look = BlankLook(cell, f.mono);
        if (look >= 0 && look == EraseLook(f.pens[cell.attr], bce_)) ++count[cell.attr];
    }
    int clearAttr = -1;
    // Attributes with one erase look are added up: 600 blanks in 0x1F and 500 in 0x17 together
    // beat 700 in 0x07. The most frequent attribute of the winning look then supplies the pen.
    std::map<int, int> perLook;
    for (int a = 0; a < 256; ++a)
        if (count[a]) perLook[EraseLook(f.pens[a], bce_)] += count[a];
    int bestLook = -1, bestCount = 0;
    for (const auto &[look, n] : perLook)
        if (n > bestCount) bestLook = look, bestCount = n;
    for (int a = 0; a < 256 && bestLook >= 0; ++a)
        if (count[a] && EraseLook(f.pens[a], bce_) == bestLook &&
            (clearAttr < 0 || count[a] > count[clearAttr]))
            clearAttr = a;
    // Forgetting the pen forces the full form with its reset, whatever rendition the terminal was
    // left in.
    penKnown_ = false;
    UsePen(out, clearAttr >= 0 ? f.pens[clearAttr] : Pen{});
    out += "\x1b[2J";
    const int cleared = EraseLook(pen_, bce_);
    for (size_t i = 0; i < f.cells.size(); ++i) {
        sent_[i] = f.cells[i];
        // Only blanks matching the clear count as shown; PaintRow prints the rest.
        known_[i] = BlankLook(f.cells[i], f.mono) == cleared;
    }
    row_ = 0;
    col_ = 0;
}

std::string Renderer::Render(const Screen &screen) {
    std::string out;
    if (termRows_ < Screen::kRows || termCols_ < Screen::kCols) {
        if (!tooSmallShown_) {
            out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
            out += kTooSmallMessage;
            tooSmallShown_ = true;
            // The message has replaced the picture, so growing back needs a full repaint. Pen and
            // cursor state follow from the sequences just sent, while the position after the text
            // is treated as unknown.
            valid_ = false;
            pen_ = Pen{};
            penKnown_ = true;
            row_ = 0;
            cursorVisible_ = 0;
        }
        return out;
    }
    tooSmallShown_ = false;

    const bool mono = screen.Monochrome();
    Frame f{screen.Cells(), mono ? penMono_ : penColour_, mono};
    // A mode switch changes the pens of cells whose bytes stay the same, so comparing cells alone
    // would miss it.
    const bool full = !valid_ || mono != monoSent_ || screen.RepaintGeneration() != generation_;
    if (full) Repaint(out, f);
    // After Repaint sent_ equals the frame, so full has to force the walk that prints the cells
    // still unknown.
    if (full || std::memcmp(f.cells.data(), sent_.data(), sizeof sent_) != 0)
        for (int r = 1; r <= Screen::kRows; ++r)
            PaintRow(out, f, r);
    const bool visible = screen.CursorVisible();
    if (visible) MoveTo(out, f, screen.CursorRow(), screen.CursorCol());
    // After Invalidate the state is -1, which matches neither value, so the sequence is sent
    // again.
    if (cursorVisible_ != (visible ? 1 : 0)) {
        out += visible ? "\x1b[?25h" : "\x1b[?25l";
        cursorVisible_ = visible ? 1 : 0;
    }
    valid_ = true;
    monoSent_ = mono;
    generation_ = screen.RepaintGeneration();
    return out;
}

} // namespace plat::term
