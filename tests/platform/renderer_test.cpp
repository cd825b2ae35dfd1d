#include "platform/term/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/cp437.h"

using namespace plat::literals;

namespace {

// A terminal of the subset the renderer sends (CUP, CHA, CUU, CUD, CUF, CUB,
// CR, LF, BS, SGR, ED 2, EL 0, ECH, DECTCEM and UTF-8 glyphs) with autowrap off;
// erasing fills with the pen's background when `bce`.  Cells hold the CP437
// byte of the glyph and the pen it was drawn with.
class Emulator {
public:
    explicit Emulator(int rows = 25, int cols = 80, bool bce = true)
        : rows_(rows), cols_(cols), bce_(bce), cells_(rows * cols) {}

    struct Shown {
        uint8_t ch = ' ';
        plat::term::Pen pen;
    };

    void Feed(std::string_view s) {
        bytes += static_cast<int>(s.size());
        for (size_t i = 0; i < s.size();) {
            if (s[i] == '\x1b') {
                ASSERT_LT(i + 1, s.size());
                ASSERT_EQ(s[i + 1], '[') << "only CSI is sent";
                size_t j = i + 2;
                while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E))
                    ++j;
                ASSERT_LT(j, s.size());
                Csi(std::string(s.substr(i + 2, j - i - 2)), s[j]);
                i = j + 1;
                continue;
            }
            if (s[i] == '\r' || s[i] == '\n' || s[i] == '\b') {
                if (s[i] == '\r') col_ = 1;
                if (s[i] == '\b') col_ = std::max(1, col_ - 1);
                if (s[i] == '\n') {
                    ASSERT_LT(row_, rows_) << "a line feed on the last row scrolls";
                    ++row_;
                }
                ++i;
                continue;
            }
            ASSERT_GE(static_cast<unsigned char>(s[i]), 0x20) << "no other control bytes";
            const char32_t u = plat::detail::DecodeUtf8(s, i);
            const int cp = plat::UnicodeToCp437(u);
            ASSERT_GE(cp, 0);
            cells_[(row_ - 1) * cols_ + (col_ - 1)] = {static_cast<uint8_t>(cp), pen_};
            if (col_ < cols_) ++col_; // autowrap off: stays on the last column
        }
    }
    const Shown &At(int r, int c) const { return cells_[(r - 1) * cols_ + (c - 1)]; }
    int row_ = 1, col_ = 1;
    bool cursorVisible = true;
    int bytes = 0;

private:
    void Erase(int from, int to) {
        plat::term::Pen blank;
        if (bce_) blank.bg = pen_.bg;
        for (int k = from; k < to; ++k)
            cells_[k] = {' ', blank};
    }
    void Csi(const std::string &params, char final) {
        std::vector<int> p;
        if (!params.empty() && params[0] == '?') {
            ASSERT_TRUE(params == "?25" && (final == 'h' || final == 'l')) << params << final;
            cursorVisible = final == 'h';
            return;
        }
        int v = 0;
        bool any = false;
        for (char c : params) {
            ASSERT_TRUE(c == ';' || (c >= '0' && c <= '9')) << params;
            if (c == ';') {
                p.push_back(any ? v : -1);
                v = 0;
                any = false;
            } else {
                v = v * 10 + (c - '0');
                any = true;
            }
        }
        p.push_back(any ? v : -1);
        const int n = p[0] < 1 ? 1 : p[0];
        switch (final) {
        case 'H':
            row_ = n;
            col_ = p.size() > 1 && p[1] > 0 ? p[1] : 1;
            break;
        case 'G':
            col_ = n;
            break;
        case 'A':
            row_ = std::max(1, row_ - n);
            break;
        case 'B':
            row_ = std::min(rows_, row_ + n);
            break;
        case 'C':
            col_ = std::min(cols_, col_ + n);
            break;
        case 'D':
            col_ = std::max(1, col_ - n);
            break;
        case 'J':
            ASSERT_EQ(p[0], 2);
            Erase(0, rows_ * cols_);
            break;
        case 'K':
            ASSERT_LE(p[0], 0);
            Erase((row_ - 1) * cols_ + col_ - 1, row_ * cols_);
            break;
        case 'X': // the cursor stays
            Erase((row_ - 1) * cols_ + col_ - 1,
                  (row_ - 1) * cols_ + std::min(cols_, col_ + n - 1));
            break;
        case 'm':
            for (int v : p)
                Sgr(v < 0 ? 0 : v);
            break;
        default:
            FAIL() << "unexpected CSI final " << final;
        }
        ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_);
    }
    void Sgr(int v) {
        if (v == 0)
            pen_ = {};
        else if (v == 1 || v == 22)
            pen_.bold = v == 1;
        else if (v == 4 || v == 24)
            pen_.underline = v == 4;
        else if (v == 5 || v == 25)
            pen_.blink = v == 5;
        else if (v == 7 || v == 27)
            pen_.reverse = v == 7;
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
            pen_.fg = v;
        else if (v >= 40 && v <= 47)
            pen_.bg = v;
        else
            FAIL() << "unexpected SGR " << v;
    }

    int rows_, cols_;
    bool bce_;
    std::vector<Shown> cells_;
    plat::term::Pen pen_;
};

// Blanks show only their background (the foreground when reversed) and an
// underline; every other cell shows its glyph in its whole pen.
bool LooksSame(const Emulator::Shown &a, const Emulator::Shown &b) {
    if (a.ch != b.ch) return false;
    if (a.ch != ' ') return a.pen == b.pen;
    auto look = [](const plat::term::Pen &p) {
        return std::pair(p.reverse ? 1000 + p.fg : p.bg, p.underline);
    };
    return look(a.pen) == look(b.pen);
}

void ExpectSame(const plat::Screen &s, const Emulator &e) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const plat::Cell cell = s.At(r, c);
            Emulator::Shown want{plat::term::ShownChar(cell, s.Monochrome()),
                                 plat::term::PenOf(cell.attr, s.Monochrome())};
            if (want.ch == 0 || want.ch == 0xFF) want.ch = ' '; // shown as spaces
            ASSERT_TRUE(LooksSame(e.At(r, c), want))
                << "row " << r << " col " << c << ": shows " << int(e.At(r, c).ch) << " fg "
                << e.At(r, c).pen.fg << " bg " << e.At(r, c).pen.bg << ", wants " << int(want.ch)
                << " fg " << want.pen.fg << " bg " << want.pen.bg;
        }
    if (s.CursorVisible()) {
        EXPECT_EQ(e.row_, s.CursorRow());
        EXPECT_EQ(e.col_, s.CursorCol());
    }
    EXPECT_EQ(e.cursorVisible, s.CursorVisible());
}

TEST(Renderer, RandomScreensRoundTripThroughATerminal) {
    std::mt19937 rng(7);
    plat::Screen s;
    plat::term::Renderer r;
    Emulator e;
    for (int frame = 0; frame < 40; ++frame) {
        const int writes = frame == 0 ? 2000 : static_cast<int>(rng() % 60);
        for (int w = 0; w < writes; ++w) {
            const int row = 1 + static_cast<int>(rng() % 25),
                      col = 1 + static_cast<int>(rng() % 80);
            s.SetCell(row, col, {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())});
        }
        s.Locate(1 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 80));
        s.ShowCursor(rng() % 4 != 0);
        e.Feed(r.Render(s));
        ExpectSame(s, e);
        if (HasFatalFailure()) return;
    }
}

// Screens as the programs draw them: runs of text on blanks of a few colours,
// boxes, highlight bars; then small changes and cursor jumps.  In colour and
// monochrome, on terminals with and without background colour erase.
TEST(Renderer, ProgramLikeScreensRoundTripThroughATerminal) {
    for (const bool mono : {false, true})
        for (const bool bce : {true, false}) {
            SCOPED_TRACE(std::string(mono ? "mono" : "colour") + (bce ? " bce" : " no bce"));
            std::mt19937 rng(11);
            plat::Screen s;
            s.SetMonochrome(mono);
            plat::term::Renderer r;
            r.SetBackColourErase(bce);
            Emulator e(25, 80, bce);
            const uint8_t attrs[] = {0x1F, 0x17, 0x70, 0x07, 0x4E, 0x01, 0x9E, 0x00};
            auto attr = [&] { return attrs[rng() % std::size(attrs)]; };
            for (int frame = 0; frame < 60; ++frame) {
                if (frame % 20 == 0) {
                    s.SetColour(rng() % 16, rng() % 8);
                    s.Clear();
                }
                const int runs = frame % 20 == 0 ? 80 : static_cast<int>(rng() % 6);
                for (int w = 0; w < runs; ++w) {
                    const int row = 1 + static_cast<int>(rng() % 25),
                              col = 1 + static_cast<int>(rng() % 80);
                    const int len = 1 + static_cast<int>(rng() % (81 - col));
                    std::string text(static_cast<size_t>(len), ' ');
                    if (rng() % 2)
                        for (char &ch : text)
                            ch = static_cast<char>(rng() % 3 ? 'a' + rng() % 26 : 0xCD);
                    s.Write(row, col, text, attr());
                }
                s.Locate(1 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 80));
                s.ShowCursor(rng() % 4 != 0);
                if (frame == 45) r.Invalidate(); // a resize repaints everything
                e.Feed(r.Render(s));
                ExpectSame(s, e);
                if (HasFatalFailure()) return;
                // A cursor step of one column costs three bytes at most.
                if (s.CursorVisible() && s.CursorCol() < 80) {
                    s.Locate(s.CursorRow(), s.CursorCol() + 1);
                    const std::string step = r.Render(s);
                    EXPECT_LE(step.size(), 3u);
                    e.Feed(step);
                    ExpectSame(s, e);
                }
            }
        }
}

TEST(Renderer, SendsOnlyWhatChanged) {
    plat::Screen s;
    plat::term::Renderer r;
    s.Write(1, 1, "╔═╗"_cp, 0x1F);
    const std::string first = r.Render(s);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos); // a first frame repaints all
    EXPECT_EQ(r.Render(s), "");
    s.Locate(12, 34);
    EXPECT_EQ(r.Render(s), "\x1b[12;34H");
    s.SetAttr(1, 2, 0x9E); // blink, yellow on blue
    EXPECT_EQ(r.Render(s), "\x1b[1;2H\x1b[93;5m═\x1b[12;34H");
    s.ShowCursor(false);
    EXPECT_EQ(r.Render(s), "\x1b[?25l");
    // After a child program or a re-init the terminal's cursor state is
    // unknown: the repaint names it again.
    r.Invalidate();
    const std::string again = r.Render(s);
    EXPECT_NE(again.find("\x1b[?25l"), std::string::npos);
}

TEST(Renderer, GlyphsOfTheSuite) {
    struct Glyph {
        uint8_t ch;
        const char *utf8;
    };
    const Glyph glyphs[] = {
        {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xB3, "│"}, {0xC4, "─"}, {0xDB, "█"}, {0xB0, "░"},
        {0xFB, "√"}, {0x11, "◄"}, {0xBE, "╛"}, {0x10, "►"}, {0x7F, "⌂"}, {0x00, " "}, {0xFF, " "},
    };
    for (const Glyph &g : glyphs)
        EXPECT_EQ(plat::term::GlyphUtf8(g.ch), g.utf8) << int(g.ch);
}

TEST(Renderer, MonochromeFollowsTheAdapterRules) {
    struct Case {
        uint8_t attr;
        const char *sgr;
        bool hidden;
    };
    const Case cases[] = {
        {0x07, "0", false},     {0x0F, "0;1", false}, {0x01, "0;4", false},
        {0x09, "0;1;4", false}, {0x70, "0;7", false}, {0x00, "0", true},
        {0x08, "0", true},      {0x87, "0;5", false}, {0x1E, "0;1", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plat::term::SgrParameters(c.attr, true), c.sgr) << int(c.attr);
        EXPECT_EQ(plat::term::ShownChar({'X', c.attr}, true), c.hidden ? ' ' : 'X') << int(c.attr);
    }
    EXPECT_EQ(plat::term::SgrParameters(0x4F, false), "0;97;41");
    EXPECT_EQ(plat::term::SgrParameters(0x07, false), "0;37;40");
    // Switching the mode repaints everything.
    plat::Screen s;
    plat::term::Renderer r;
    Emulator e;
    for (int row = 1; row <= 25; ++row)
        s.Write(row, 1, std::string(80, 'x'), static_cast<uint8_t>(row * 9));
    e.Feed(r.Render(s));
    s.SetMonochrome(true);
    e.Feed(r.Render(s));
    ExpectSame(s, e);
}

TEST(Renderer, SmallTerminalShowsOnlyTheMessageUntilEnlarged) {
    plat::Screen s;
    plat::term::Renderer r;
    r.SetSize(24, 80);
    const std::string small = r.Render(s);
    EXPECT_NE(small.find(plat::term::kTooSmallMessage), std::string::npos);
    s.Write(1, 1, "x");
    EXPECT_EQ(r.Render(s), "");
    r.SetSize(30, 100);
    Emulator e(30, 100);
    e.Feed(r.Render(s));
    EXPECT_EQ(e.At(1, 1).ch, 'x');
}

} // namespace
