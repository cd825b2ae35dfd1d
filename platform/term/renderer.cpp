#include "platform/term/renderer.h"

#include <cstring>

#include "platform/cp437.h"

namespace plat::term {

namespace {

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

const GlyphTable &Glyphs() {
    static const GlyphTable table;
    return table;
}

// DOS colour number to ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool MonoHidden(uint8_t attr) {
    return (attr & 7) == 0 && AttrBackground(attr) == 0;
}

void AppendNumber(std::string &out, int n) {
    out += std::to_string(n);
}

} // namespace

std::string_view GlyphUtf8(uint8_t ch) {
    const GlyphTable &g = Glyphs();
    return {g.bytes[ch].data(), g.size[ch]};
}

uint8_t ShownChar(Cell cell, bool monochrome) {
    return monochrome && MonoHidden(cell.attr) ? ' ' : cell.ch;
}

std::string SgrParameters(uint8_t attr, bool monochrome) {
    std::string p = "0";
    const int fg = AttrForeground(attr), bg = AttrBackground(attr);
    if (!monochrome) {
        p += ';';
        AppendNumber(p, (fg < 8 ? 30 : 90) + kAnsiColour[fg & 7]);
        p += ';';
        AppendNumber(p, 40 + kAnsiColour[bg]);
        if (AttrBlink(attr)) p += ";5";
        return p;
    }
    if (MonoHidden(attr)) return p;
    if (fg & 8) p += ";1";
    if ((fg & 7) == 1) p += ";4";
    if (bg == 7 && (fg & 7) == 0) p += ";7";
    if (AttrBlink(attr)) p += ";5";
    return p;
}

Renderer::Renderer() {
    for (int a = 0; a < 256; ++a) {
        sgrColour_[a] = SgrParameters(static_cast<uint8_t>(a), false);
        sgrMono_[a] = SgrParameters(static_cast<uint8_t>(a), true);
    }
}

void Renderer::SetSize(int rows, int cols) {
    if (rows != termRows_ || cols != termCols_) valid_ = false;
    termRows_ = rows;
    termCols_ = cols;
}

void Renderer::MoveTo(std::string &out, int row, int col) {
    if (row == row_ && col == col_) return;
    out += "\x1b[";
    if (row != 1 || col != 1) {
        AppendNumber(out, row);
        if (col != 1) {
            out += ';';
            AppendNumber(out, col);
        }
    }
    out += 'H';
    row_ = row;
    col_ = col;
}

void Renderer::SetSgr(std::string &out, const std::string &params) {
    if (params == sgr_) return;
    out += "\x1b[";
    out += params;
    out += 'm';
    sgr_ = params;
}

std::string Renderer::Render(const Screen &screen) {
    std::string out;
    if (termRows_ < Screen::kRows || termCols_ < Screen::kCols) {
        if (!tooSmallShown_) {
            out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
            out += kTooSmallMessage;
            tooSmallShown_ = true;
            valid_ = false;
            sgr_ = "0";
            row_ = 0;
            cursorVisible_ = 0;
        }
        return out;
    }
    tooSmallShown_ = false;

    const bool mono = screen.Monochrome();
    const bool full = !valid_ || mono != monoSent_ || screen.RepaintGeneration() != generation_;
    if (full) {
        out += "\x1b[0m\x1b[2J";
        sgr_ = "0";
        row_ = 0;
    }
    const auto &cells = screen.Cells();
    const auto &sgrOf = mono ? sgrMono_ : sgrColour_;
    const bool unchanged = !full && std::memcmp(cells.data(), sent_.data(), sizeof sent_) == 0;
    for (int r = 1; r <= Screen::kRows && !unchanged; ++r) {
        for (int c = 1; c <= Screen::kCols; ++c) {
            const size_t i = static_cast<size_t>((r - 1) * Screen::kCols + (c - 1));
            const Cell cell = cells[i];
            if (!full && cell == sent_[i]) continue;
            // A short gap on the same row is cheaper re-sent than jumped.
            if (row_ == r && c > col_ && c - col_ <= 3) {
                bool same = true;
                for (int g = col_; g < c && same; ++g)
                    same =
                        sgrOf[cells[static_cast<size_t>((r - 1) * Screen::kCols + (g - 1))].attr] ==
                        sgr_;
                if (same)
                    for (int g = col_; g < c; ++g) {
                        const Cell gc =
                            cells[static_cast<size_t>((r - 1) * Screen::kCols + (g - 1))];
                        out += GlyphUtf8(ShownChar(gc, mono));
                        ++col_;
                    }
            }
            MoveTo(out, r, c);
            SetSgr(out, sgrOf[cell.attr]);
            out += GlyphUtf8(ShownChar(cell, mono));
            sent_[i] = cell;
            // Without autowrap the cursor stays on column 80.
            if (++col_ > Screen::kCols) row_ = 0;
        }
    }
    const bool visible = screen.CursorVisible();
    if (visible) MoveTo(out, screen.CursorRow(), screen.CursorCol());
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
