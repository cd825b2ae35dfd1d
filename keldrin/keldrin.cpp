/*
 * Shows two full-screen pages and then hands over to another program. RunKeldrin paints the logo,
 * waits for a key, paints the notice in its four colour groups, waits again and asks the launcher
 * for MAINMENU. The texts are constant tables passed through the _cp literal, so nothing is built
 * or kept at run time. LogoLines gives callers the same table that is painted.
 */
#include "keldrin/keldrin.h"

#include <string>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/launcher.h"
#include "platform/screen.h"

namespace keldrin {

using namespace plat::literals;

namespace {

// The brand word in block letters, 68 characters a line; the last line ends
// with the parent company's mark.
constexpr std::array<std::string_view, 6> kLogo = {
    " ██   ██  ███████  ██       ██████   ██████   ██████  ██   ██       "_cp,
    " ██  ██   ██       ██       ██   ██  ██   ██    ██    ███  ██       "_cp,
    " ██▄██    █████    ██       ██   ██  ██▄▄▄█▌    ██    ██▐█ ██       "_cp,
    " ██ ▐█▌   ██       ██       ██   ██  ██ ▐█▌     ██    ██ ▐███       "_cp,
    " ██  ▐█▌  ██       ██       ██   ██  ██  ▐█▌    ██    ██  ███       "_cp,
    " ██   ██  ███████  ███████  ██████   ██   ██  ██████  ██   ██ Z.A.N."_cp,
};

// One run of notice lines in a single colour. count says how many of the nine slots are printed;
// it cannot be found by looking for the first empty slot, because an empty string is also a blank
// line, as at the start of the second group.
struct NoticeGroup {
    int colour;
    std::array<std::string_view, 9> lines;
    int count;
};

constexpr NoticeGroup kNotice[] = {
    {15,
     {"KELDRIN K12/K16 Programming Software     Z.A.N.     1992"_cp,
      "Copyright (C) 1992 Z.A.N. and the KELDRIN Controls group."_cp,
      "Portions copyright (C) 1990-1992 their respective authors."_cp},
     3},
    {14,
     {""_cp, "This software is licensed, not sold.  You may use it to program"_cp,
      "and maintain KELDRIN K12 and K16 controllers and make copies for"_cp,
      "your own backup.  You may not sell, rent or pass it on to others"_cp,
      "without written consent of the rights holders."_cp,
      "A program that controls machinery can injure people: check every"_cp,
      "change to a ladder program off line before you load it into a"_cp,
      "running controller, and never leave a changed machine unattended"_cp,
      "until it has been tested.  No warranty is given for any use."_cp},
     9},
    {10, {""_cp, "Version 2.09  off-line and on-line programming"_cp}, 2},
    {11, {""_cp, "Press Enter to accept this notice"_cp, "and begin."_cp}, 3},
};

void PrintLine(plat::Screen &s, std::string_view text) {
    s.Print(text);
    s.Print("\r\n");
}

} // namespace

const std::array<std::string_view, 6> &LogoLines() {
    return kLogo;
}

void RunKeldrin(plat::Platform &p) {
    plat::Screen &s = p.screen;
    s.ShowCursor(false);
    s.SetColour(14, 0);
    s.Clear();
    s.Print("\r\n");
    for (auto line : kLogo)
        PrintLine(s, line);
    // The wait stands between the two pages because the Clear below would otherwise wipe the logo
    // before it could be read.
    p.keyboard.Wait();

    s.SetColour(15, 0);
    s.Clear();
    for (const auto &group : kNotice) {
        s.SetColour(group.colour, 0);
        for (int i = 0; i < group.count; ++i)
            PrintLine(s, group.lines[i]);
    }
    p.keyboard.Wait();
    p.launcher.ReplaceWith("MAINMENU");
}

} // namespace keldrin
