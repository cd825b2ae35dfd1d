#include "platform/term/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/cp437.h"

using namespace plat::literals;

namespace {

// A terminal of the subset the renderer sends: CUP, SGR, ED 2, DECTCEM and
// UTF-8 glyphs, with autowrap off.  Cells hold the CP437 byte of the glyph
// and the attribute decoded back from the SGR.
class Emulator {
public:
    explicit Emulator(int rows = 25, int cols = 80)
        : rows_(rows), cols_(cols), cells_(rows * cols) {}

    void Feed(std::string_view s) {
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
            ASSERT_GE(static_cast<unsigned char>(s[i]), 0x20) << "no control bytes in glyph runs";
            const char32_t u = plat::detail::DecodeUtf8(s, i);
            const int cp = plat::UnicodeToCp437(u);
            ASSERT_GE(cp, 0);
            if (col_ > cols_) col_ = cols_;
            cells_[(row_ - 1) * cols_ + (col_ - 1)] = {static_cast<uint8_t>(cp), attr_};
            if (col_ < cols_)
                ++col_;
            else
                wrapPending_ = true; // autowrap off: stays on the last column
        }
    }
    plat::Cell At(int r, int c) const { return cells_[(r - 1) * cols_ + (c - 1)]; }
    int row_ = 1, col_ = 1;
    bool cursorVisible = true;
    int bytes = 0;

private:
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
            if (c == ';') {
                p.push_back(any ? v : 0);
                v = 0;
                any = false;
            } else {
                v = v * 10 + (c - '0');
                any = true;
            }
        }
        p.push_back(any ? v : 0);
        switch (final) {
        case 'H':
            row_ = p[0] ? p[0] : 1;
            col_ = p.size() > 1 && p[1] ? p[1] : 1;
            break;
        case 'J':
            ASSERT_EQ(p[0], 2);
            for (auto &c : cells_)
                c = {' ', 0x07};
            break;
        case 'm':
            Sgr(p);
            break;
        default:
            FAIL() << "unexpected CSI final " << final;
        }
    }
    void Sgr(const std::vector<int> &p) {
        // Every SGR starts from 0 and names foreground and background.
        ASSERT_EQ(p[0], 0);
        static constexpr int dos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        int fg = 7, bg = 0;
        bool blink = false;
        for (size_t i = 1; i < p.size(); ++i) {
            const int v = p[i];
            if (v >= 30 && v <= 37)
                fg = dos[v - 30];
            else if (v >= 90 && v <= 97)
                fg = 8 + dos[v - 90];
            else if (v >= 40 && v <= 47)
                bg = dos[v - 40];
            else if (v == 5)
                blink = true;
            else
                mono_.push_back(v);
        }
        attr_ = static_cast<uint8_t>(fg | bg << 4 | (blink ? 0x80 : 0));
    }

    int rows_, cols_;
    std::vector<plat::Cell> cells_;
    uint8_t attr_ = 0x07;
    bool wrapPending_ = false;
    std::vector<int> mono_;
};

void ExpectSame(const plat::Screen &s, const Emulator &e) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            plat::Cell want = s.At(r, c);
            if (want.ch == 0 || want.ch == 0xFF) want.ch = ' '; // shown as spaces
            ASSERT_EQ(e.At(r, c), want) << "row " << r << " col " << c;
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

TEST(Renderer, SendsOnlyWhatChanged) {
    plat::Screen s;
    plat::term::Renderer r;
    s.Write(1, 1, "╔═╗"_cp, 0x1F);
    const std::string first = r.Render(s);
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u); // a first frame repaints all
    EXPECT_EQ(r.Render(s), "");
    s.Locate(12, 34);
    EXPECT_EQ(r.Render(s), "\x1b[12;34H");
    s.SetAttr(1, 2, 0x9E); // blink, yellow on blue
    EXPECT_EQ(r.Render(s), "\x1b[1;2H\x1b[0;93;44;5m═\x1b[12;34H");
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
    r.Render(s);
    s.SetMonochrome(true);
    EXPECT_GT(r.Render(s).size(), 2000u);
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
