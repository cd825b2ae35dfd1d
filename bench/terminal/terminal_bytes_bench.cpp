// Bytes on the wire for the screen changes a user meets, the suite's renderer
// against ncurses drawing the same cells onto the same terminal types.  The
// screens are the programs' own, run headless on the demo project; ncurses
// draws each cell grid through newterm into a file, so both sides are counted
// on exactly the same frames.
//
//   build/bench/bench_terminal_bytes
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cfgedit/cfgedit.h"
#include "ladedit/ladedit.h"
#include "mainmenu/mainmenu.h"
#include "pcxfer/pcxfer.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/term/renderer.h"
#include "platform/test/harness.h"
#include "symbols/symbols.h"

namespace {

namespace fs = std::filesystem;
namespace K = plat::keys;

struct Snap {
    std::array<plat::Cell, plat::Screen::kRows * plat::Screen::kCols> cells;
    int row = 1, col = 1;
    bool visible = true;
};

Snap Take(const plat::Screen &s) {
    return {s.Cells(), s.CursorRow(), s.CursorCol(), s.CursorVisible()};
}

void Show(plat::Screen &s, const Snap &snap) {
    for (int r = 1; r <= plat::Screen::kRows; ++r)
        for (int c = 1; c <= plat::Screen::kCols; ++c)
            s.SetCell(r, c, snap.cells[static_cast<size_t>((r - 1) * plat::Screen::kCols + c - 1)]);
    s.Locate(snap.row, snap.col);
    s.ShowCursor(snap.visible);
}

// A change a user meets: the frames before it, then the frames it sends.
struct Case {
    std::string name;
    std::vector<Snap> frames;
    bool fromClear = false; // the first frame counts, drawn after a clear
    bool repaint = false;   // the last frame is a full redraw (a resize)
};

std::string LayOutDemo() {
    const fs::path dir = fs::temp_directory_path() / ("keldrin-bytes-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path build = KELDRIN_BUILD_DIR;
    for (const char *f : {"SHINX", "SHELP"})
        fs::copy_file(build / "data" / f, dir / f);
    // The tools in name order, as the demo script runs them.
    std::vector<fs::path> tools;
    for (const auto &tool : fs::directory_iterator(build / "tools"))
        if (tool.path().filename().string().rfind("mkdemo_", 0) == 0) tools.push_back(tool.path());
    std::sort(tools.begin(), tools.end());
    for (const fs::path &tool : tools) {
        const std::string cmd = tool.string() + " " + dir.string() + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "%s failed\n", cmd.c_str());
            std::exit(1);
        }
    }
    return dir.string();
}

// Runs a program on a copy of the demo and takes the screen at every key
// wait of the script.
template <class... Keys>
std::vector<Snap> Screens(const std::string &demo, const plat::test::ProgramEntry &entry,
                          int waits, const Keys &...keys) {
    const fs::path dir = demo + "-run";
    fs::remove_all(dir);
    fs::copy(demo, dir, fs::copy_options::recursive);
    std::vector<Snap> snaps;
    {
        plat::test::Harness h(dir.string());
        auto take = [&] { snaps.push_back(Take(h.screen)); };
        h.keys.Then(take);
        (h.keys.Type(keys).Then(take), ...);
        (void)waits;
        h.Run(entry);
    }
    fs::remove_all(dir);
    return snaps;
}

long RendererBytes(const Case &c) {
    plat::Screen s;
    plat::term::Renderer r;
    long bytes = 0;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        Show(s, c.frames[i]);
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
    long Draw(const Snap &snap, bool clear) {
        for (int r = 0; r < plat::Screen::kRows; ++r)
            for (int c = 0; c < plat::Screen::kCols; ++c) {
                const plat::Cell cell =
                    snap.cells[static_cast<size_t>(r * plat::Screen::kCols + c)];
                wchar_t text[2] = {static_cast<wchar_t>(
                                       cell.ch == 0 || cell.ch == 0xFF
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

long CursesBytes(const Case &c, const char *term) {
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
    const std::string demo = LayOutDemo();
    std::vector<Case> cases;
    auto first = [&](const char *name, const plat::test::ProgramEntry &entry) {
        cases.push_back({std::string("first screen of ") + name,
                         {Screens(demo, entry, 1).front()},
                         true});
    };
    first("MAINMENU", mainmenu::RunMainMenu);
    first("SYMBOLS", symbols::RunSymbols);
    first("CFGEDIT", cfgedit::RunCfgedit);
    first("LADEDIT", ladedit::RunLadedit);
    first("PCXFER", pcxfer::RunPcxfer);

    const std::vector<Snap> editor =
        Screens(demo, ladedit::RunLadedit, 0, "E", K::Esc, K::PgUp, K::PgUp, K::AltH, K::Esc);
    Snap right = editor[0];
    ++right.col;
    right.visible = true;
    Snap start = editor[0];
    start.visible = true;
    cases.push_back({"cursor one column right", {start, right}});
    cases.push_back({"open a pull-down (LADEDIT Edit)", {editor[0], editor[1]}});
    cases.push_back({"close the pull-down", {editor[1], editor[2]}});
    cases.push_back({"page to the next network", {editor[2], editor[3]}});
    cases.push_back({"page once more", {editor[3], editor[4]}});
    cases.push_back({"help box", {editor[4], editor[5]}});
    cases.push_back({"full redraw after a resize", {editor[0], editor[0]}, false, true});

    std::printf("%-34s %9s %16s %8s %16s %8s\n", "case", "renderer", "xterm-256color", "ratio",
                "screen-256color", "ratio");
    bool allBelow = true;
    for (const Case &c : cases) {
        const long ours = RendererBytes(c);
        const long xterm = CursesBytes(c, "xterm-256color");
        const long screen = CursesBytes(c, "screen-256color");
        allBelow = allBelow && ours <= xterm && ours <= screen;
        std::printf("%-34s %9ld %16ld %8.2f %16ld %8.2f\n", c.name.c_str(), ours, xterm,
                    xterm ? double(ours) / double(xterm) : 0.0, screen,
                    screen ? double(ours) / double(screen) : 0.0);
    }
    std::printf("%s\n", allBelow ? "every case at or below ncurses"
                                 : "SOME CASES ABOVE NCURSES");
    fs::remove_all(demo);
    return 0;
}
