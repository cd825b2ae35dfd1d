// Bytes on the wire for the screen changes a user meets, the suite's renderer
// against ncurses drawing the same cells onto the same terminal types.  The
// screens are the programs' own, run headless on the demo project; ncurses
// draws each cell grid through newterm into a file, so both sides are counted
// on exactly the same frames.
//
//   build/bench/bench_terminal_bytes
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "../../tests/platform/program_screens.h"
#include "curses_bytes.h"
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

long CursesBytes(const ScreenCase &c, const char *term) {
    plat::test::CursesBytesCounter curses(term);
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
