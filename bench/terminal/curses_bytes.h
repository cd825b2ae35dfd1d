// ncurses as the yardstick of the terminal-bytes benchmarks: the same cell
// grids drawn through newterm onto a terminal type, into a file whose growth
// is counted.
#pragma once

#include <curses.h>
#include <unistd.h>

#include <cstdio>

#include "../../tests/platform/program_screens.h"
#include "platform/cp437.h"

namespace plat::test {

// ncurses onto a terminal type, writing into a file whose growth is counted.
class CursesBytesCounter {
public:
    explicit CursesBytesCounter(const char *term) {
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        screen_ = newterm(term, out_, in_);
        start_color();
        constexpr short ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + fg + 16 * bg),
                          static_cast<short>(ansi[fg & 7] + (fg & 8)), ansi[bg]);
        doupdate();
        Count();
    }
    ~CursesBytesCounter() {
        set_term(screen_);
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    // Several counters may be open: each draws on its own terminal.
    long Draw(const ScreenSnap &snap, bool clear) {
        set_term(screen_);
        for (int r = 0; r < plat::Screen::kRows; ++r)
            for (int c = 0; c < plat::Screen::kCols; ++c) {
                const plat::Cell cell =
                    snap.cells[static_cast<size_t>(r * plat::Screen::kCols + c)];
                wchar_t text[2] = {static_cast<wchar_t>(cell.ch == 0 || cell.ch == 0xFF
                                                            ? U' '
                                                            : plat::kCp437ToUnicode[cell.ch]),
                                   0};
                cchar_t cc;
                setcchar(&cc, text, (cell.attr & 0x80) ? A_BLINK : A_NORMAL,
                         static_cast<short>(1 + (cell.attr & 15) + 16 * ((cell.attr >> 4) & 7)),
                         nullptr);
                mvwadd_wch(stdscr, r, c, &cc);
            }
        curs_set(snap.visible ? 1 : 0);
        wmove(stdscr, snap.row - 1, snap.col - 1);
        if (clear) clearok(curscr, TRUE);
        wnoutrefresh(stdscr);
        doupdate();
        return Count();
    }

private:
    long Count() {
        std::fflush(out_);
        const long at = static_cast<long>(lseek(fileno(out_), 0, SEEK_END));
        const long n = at - counted_;
        counted_ = at;
        return n;
    }
    FILE *out_, *in_;
    SCREEN *screen_;
    long counted_ = 0;
};

// A snapshot of a screen's cells and cursor.
inline ScreenSnap SnapOf(const Screen &s) {
    ScreenSnap snap;
    for (int r = 1; r <= Screen::kRows; ++r)
        for (int c = 1; c <= Screen::kCols; ++c)
            snap.cells[static_cast<size_t>((r - 1) * Screen::kCols + c - 1)] = s.At(r, c);
    snap.row = s.CursorRow();
    snap.col = s.CursorCol();
    snap.visible = s.CursorVisible();
    return snap;
}

} // namespace plat::test
