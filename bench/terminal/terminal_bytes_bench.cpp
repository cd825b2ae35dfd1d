// Bytes on the wire for the screen changes a user meets, the suite's renderer
// against ncurses drawing the same cells onto the same terminal types.  The
// screens are the programs' own, run headless on the demo project; ncurses
// draws each cell grid through newterm into a file, so both sides are counted
// on exactly the same frames.
//
//   build/bench/bench_terminal_bytes
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "../../tests/platform/program_screens.h"
#include "platform/cp437.h"
#include "platform/term/renderer.h"

namespace {

using plat::test::ScreenCase;
using plat::test::ScreenSnap;

long RendererBytes(const ScreenCase &c) {
    plat::Screen s;
    plat::term::Renderer r;
    long bytes = 0;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        plat::test::ShowSnap(s, c.frames[i]);
        if (c.repaint && i + 1 == c.frames.size()) r.Invalidate();
        const long n = static_cast<long>(r.Render(s).size());
        if (i > 0 || c.fromClear) bytes += n;
    }
    return bytes;
}

// ncurses onto a terminal type, writing into a file whose growth is counted.
class Curses {
public:
    explicit Curses(const char *term) {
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
    ~Curses() {
        endwin();
        delscreen(screen_);
        std::fclose(out_);
        std::fclose(in_);
    }
    long Draw(const ScreenSnap &snap, bool clear) {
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

long CursesBytes(const ScreenCase &c, const char *term) {
    Curses curses(term);
    long bytes = 0;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        const bool last = i + 1 == c.frames.size();
        const long n = curses.Draw(c.frames[i], (i == 0 && c.fromClear) || (c.repaint && last));
        if (i > 0 || c.fromClear) bytes += n;
    }
    return bytes;
}

} // namespace

int main() {
    std::setlocale(LC_ALL, "C.UTF-8");
    const std::vector<ScreenCase> cases = plat::test::UserScreenCases(KELDRIN_BUILD_DIR);
    std::printf("%-34s %9s %16s %8s %16s %8s\n", "case", "renderer", "xterm-256color", "ratio",
                "screen-256color", "ratio");
    bool allBelow = true;
    for (const ScreenCase &c : cases) {
        const long ours = RendererBytes(c);
        const long xterm = CursesBytes(c, "xterm-256color");
        const long screen = CursesBytes(c, "screen-256color");
        allBelow = allBelow && ours <= xterm && ours <= screen;
        std::printf("%-34s %9ld %16ld %8.2f %16ld %8.2f\n", c.name.c_str(), ours, xterm,
                    xterm ? double(ours) / double(xterm) : 0.0, screen,
                    screen ? double(ours) / double(screen) : 0.0);
    }
    std::printf("%s\n", allBelow ? "every case at or below ncurses" : "SOME CASES ABOVE NCURSES");
    return 0;
}
