// A small full-screen program for the terminal smoke test: glyphs, the colour
// grid, the last key's code, printing, line input, program start and a child.
#include <string>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/launcher.h"
#include "platform/list_device.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/term/run_program.h"

using namespace plat::literals;

namespace {

// Shows each byte of the key code as two hex digits and a blank: byte 0x61 gives "61 ". The loop
// variable is unsigned so that bytes from 0x80 up give an index of 8 to 15, not a negative one.
std::string Hex(const plat::KeyCode &k) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : k.str()) {
        s += digits[c >> 4];
        s += digits[c & 15];
        s += ' ';
    }
    return s;
}

// Paints the whole fixed screen once per program start. RunDemo later overwrites only rows 20, 22
// and 23.
void Draw(plat::Platform &p, int starts) {
    plat::Screen &s = p.screen;
    s.SetColour(7, 0);
    s.Clear();
    s.Write(1, 1, "╔═╡ Platform demo ╞═╗ █ √ ◄═╛ ░▒▓"_cp, 0x1F);
    s.Write(1, 40, "start " + std::to_string(starts), 0x0E);
    // Backgrounds 0 to 7 take rows 3 to 10, and each foreground takes three columns, so colour 15
    // starts at column 46.
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
            s.Write(3 + bg, 1 + fg * 3, " A ", plat::MakeAttr(fg, bg));
    // Foreground 30 is 14 plus 16, and the 16 turns into the blink bit: the attribute is 0x9E.
    s.Write(12, 1, "blink", plat::MakeAttr(30, 1));
    s.Write(20, 1, "Last key: ");
    s.Write(25, 1, "q quit  x restart  p print  m mono  l line  c child"_cp, 0x70);
    // "Last key: " fills columns 1 to 10, so the cursor waits where the code will appear.
    s.Locate(20, 11);
}

// Counts its starts in DEMO.CNT, so a restart shows up as a higher number on row 1. The loop has
// no exit of its own: the program leaves through the launcher.
void RunDemo(plat::Platform &p) {
    int starts = 1;
    // Without the file this is start 1. If it exists, its first line must be a number, since stoi
    // throws otherwise.
    if (p.files.Exists("DEMO.CNT")) starts = std::stoi(p.files.ReadLines("DEMO.CNT").at(0)) + 1;
    p.files.WriteLines("DEMO.CNT", {std::to_string(starts)});
    Draw(p, starts);
    for (;;) {
        const plat::KeyCode k = p.keyboard.Wait();
        // Blanks the old code first, because a shorter one would leave the tail of a longer one
        // standing.
        p.screen.Write(20, 11, std::string(30, ' '));
        p.screen.Write(20, 11, Hex(k));
        p.screen.Locate(20, 11);
        if (k.ch == 'q') p.launcher.EndToOs();
        if (k.ch == 'x') p.launcher.ReplaceWith("PLATDEMO");
        // This key works but is not on the key line in row 25.
        if (k.ch == 'n') p.launcher.ReplaceWith("NOSUCHPROGRAM");
        if (k.ch == 'p') {
            auto lst = p.lists.Open("LPT1:", plat::ListMode::Output);
            lst->WriteLine("printed ╔═╗"_cp);
            lst->Close();
        }
        if (k.ch == 'm') p.screen.SetMonochrome(!p.screen.Monochrome());
        if (k.ch == 'l') {
            p.screen.Write(22, 1, "Name? ");
            // "Name? " is six characters long, so input begins in column 7.
            p.screen.Locate(22, 7);
            const std::string text = plat::LineInput(p.screen, p.keyboard, 8, false);
            p.screen.Write(23, 1, "Read [" + text + "]");
        }
        if (k.ch == 'c') {
            // Starts the demo under its own name; the status goes to row 23, the row that the line
            // input result also uses.
            const int status = p.launcher.RunChild("PLATDEMO");
            p.screen.Write(23, 1, "child ended " + std::to_string(status));
        }
    }
}

} // namespace

int main() {
    return plat::term::RunProgram("PLATDEMO", RunDemo);
}
