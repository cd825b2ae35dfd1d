/*
 * Produces the screen sequences that the renderer is exercised with by running the real programs
 * without a terminal. The demo project is laid out once, and each run gets its own copy of it,
 * driven by scripted keys. A snapshot is taken at each key wait, and UserScreenCases pairs
 * neighbouring snapshots into before and after frames. ShowSnap does the reverse and puts a
 * snapshot back on a screen. Failures while preparing or running are thrown, so a caller never
 * gets a shortened list.
 */
#include "program_screens.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "cfgedit/cfgedit.h"
#include "ladedit/ladedit.h"
#include "mainmenu/mainmenu.h"
#include "pcxfer/pcxfer.h"
#include "platform/keyboard.h"
#include "platform/test/harness.h"
#include "symbols/symbols.h"
#include "tests/support/scratch_dir.h"

namespace plat::test {

namespace {

namespace fs = std::filesystem;
namespace K = keys;

ScreenSnap Take(const Screen &s) {
    return {s.Cells(), s.CursorRow(), s.CursorCol(), s.CursorVisible()};
}

// Fills dir with the shared data files and then with whatever the mkdemo_ tools write into it. A
// tool that exits with a non-zero status stops the layout with an exception.
void LayOutDemo(const fs::path &build, const fs::path &dir) {
    for (const char *f : {"SHINX", "SHELP"})
        fs::copy_file(build / "data" / f, dir / f);
    // The demo tools in name order, as the demo script runs them.
    std::vector<fs::path> tools;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (const auto &tool : fs::directory_iterator(build / "tools"))
        if (tool.path().filename().string().rfind("mkdemo_", 0) == 0) tools.push_back(tool.path());
    // directory_iterator gives no particular order, so the sort is what makes the layout
    // repeatable.
    std::sort(tools.begin(), tools.end());
    for (const fs::path &tool : tools) {
        const std::string cmd = tool.string() + " " + dir.string() + " >/dev/null";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error(cmd + " failed");
    }
}

// Runs a program on a copy of the demo and takes the screen at its first key
// wait and after each key.
template <class... Keys>
std::vector<ScreenSnap> Screens(const fs::path &demo, const ProgramEntry &entry,
                                const Keys &...keys) {
    // A fresh copy for each run keeps files that one program changes out of the next program's
    // screens. Declared before the harness, it also outlives it.
    testsupport::ScratchDir dir("keldrin-screens-run");
    fs::copy(demo, dir.path, fs::copy_options::recursive);
    std::vector<ScreenSnap> snaps;
    {
        Harness h(dir.path);
        auto take = [&] { snaps.push_back(Take(h.screen)); };
        // The first snapshot is queued ahead of any key. The fold below then queues each key
        // followed by a snapshot, in argument order.
        h.keys.Then(take);
        (h.keys.Type(keys).Then(take), ...);
        h.Run(entry, plat::test::Ends::Waiting());
    }
    // One snapshot for the first wait plus one per key: six keys must give seven. Fewer would make
    // the indexing in UserScreenCases run past the end.
    if (snaps.size() != sizeof...(keys) + 1)
        throw std::runtime_error("a program ended before its screens were taken");
    return snaps;
}

} // namespace

// Cells are stored row by row while rows and columns count from 1: with 80 columns, row 2 column 1
// is index 80.
void ShowSnap(Screen &s, const ScreenSnap &snap) {
    for (int r = 1; r <= Screen::kRows; ++r)
        for (int c = 1; c <= Screen::kCols; ++c)
            s.SetCell(r, c, snap.cells[static_cast<size_t>((r - 1) * Screen::kCols + c - 1)]);
    s.Locate(snap.row, snap.col);
    s.ShowCursor(snap.visible);
}

std::vector<ScreenCase> UserScreenCases(const std::string &buildDir) {
    const testsupport::ScratchDir demoDir("keldrin-screens");
    const fs::path demo = demoDir.path;
    LayOutDemo(buildDir, demo);
    std::vector<ScreenCase> cases;
    // A first screen is a single frame marked fromClear, since there is no earlier frame to
    // compare it with.
    auto first = [&](const char *name, const ProgramEntry &entry) {
        cases.push_back({std::string("first screen of ") + name, Screens(demo, entry), true});
    };
    first("MAINMENU", mainmenu::RunMainMenu);
    first("SYMBOLS", symbols::RunSymbols);
    first("CFGEDIT", cfgedit::RunCfgedit);
    first("LADEDIT", ladedit::RunLadedit);
    first("PCXFER", pcxfer::RunPcxfer);

    // editor[0] is the first wait, 1 follows E, 2 Esc, 3 and 4 the two PgUp, 5 Alt-H and 6 the
    // last Esc. Adding or removing a key shifts the indices used below.
    const std::vector<ScreenSnap> editor =
        Screens(demo, ladedit::RunLadedit, "E", K::Esc, K::PgUp, K::PgUp, K::AltH, K::Esc);
    // Both frames are the same screen with the cursor forced visible, so the one difference
    // between them is the cursor's column.
    ScreenSnap start = editor[0], right = editor[0];
    start.visible = right.visible = true;
    ++right.col;
    cases.push_back({"cursor one column right", {start, right}});
    cases.push_back({"open a pull-down (LADEDIT Edit)", {editor[0], editor[1]}});
    cases.push_back({"close the pull-down", {editor[1], editor[2]}});
    cases.push_back({"page to the next network", {editor[2], editor[3]}});
    cases.push_back({"page once more", {editor[3], editor[4]}});
    cases.push_back({"help box", {editor[4], editor[5]}});
    // The two frames are equal, so an ordinary update would have nothing to send; the repaint flag
    // is what makes the second one be drawn whole.
    cases.push_back({"full redraw after a resize", {editor[0], editor[0]}, false, true});
    return cases;
}

} // namespace plat::test
