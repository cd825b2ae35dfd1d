#include "cfgedit/editor.h"

#include <algorithm>

#include "cfgedit/cfgedit.h"
#include "common/colour_table.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace cfgedit {

using namespace plat::literals;
namespace slot = common::slot;

namespace {
constexpr std::string_view kMainBar =
    "Config File    PLC (K12/K16)  Environment    Parameters     Return         ";
} // namespace

Answer ParseAnswer(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    const std::string_view digits = text.substr(first, last - first + 1);
    if (digits.size() > 9) return {Answer::Invalid, 0};
    long v = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return {Answer::Invalid, 0};
        v = v * 10 + (ch - '0');
    }
    return {Answer::Number, v};
}

Editor::Editor(plat::Platform &p)
    : p_(p), frame_(p, {.title = "Controller Configuration",
                        .titleColumn = 30,
                        .banner = "",
                        .bannerRow = 6,
                        .rungMarks = false}) {}

void Editor::Text(int row, int col, std::string_view text) {
    p_.screen.Write(row, col, text);
}

void Editor::Text(int row, int col, std::string_view text, int fgSlot, int bgSlot) {
    frame_.UseColours(fgSlot, bgSlot);
    p_.screen.Write(row, col, text);
}

void Editor::BlankRow(int row) {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    if (row <= 4 || row == 25) {
        p_.screen.Write(row, 1, std::string(80, ' '));
    } else {
        p_.screen.Write(row, 2, std::string(78, ' '));
    }
}

void Editor::BlankRows(int first, int last) {
    for (int r = first; r <= last; ++r)
        BlankRow(r);
}

void Editor::WaitEnter() {
    for (;;) {
        const plat::KeyCode k = frame_.WaitKey();
        if (common::IsKey(k, common::kEnter)) return;
    }
}

void Editor::DrawFrame() {
    plat::Screen &s = p_.screen;
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    s.Clear();
    std::string top = std::string("╔"_cp);
    for (int i = 0; i < 78; ++i)
        top += "═"_cp;
    top += "╗"_cp;
    s.Write(5, 1, top);
    const std::string title = " Controller Configuration ";
    s.Write(5, 41 - static_cast<int>(title.size()) / 2, title);
    for (int row = 6; row <= 24; ++row) {
        s.Write(row, 1, "║"_cp);
        s.Write(row, 80, "║"_cp);
    }
    std::string bottom = std::string("╚"_cp);
    for (int i = 0; i < 78; ++i)
        bottom += "═"_cp;
    bottom += "╝"_cp;
    s.Write(25, 1, bottom);
    s.ShowCursor(false);
}

int Editor::Bar(std::string_view text, int row, int width, int &current, int topicBase,
                std::string_view extra) {
    const int n = static_cast<int>(text.size()) / width;
    current = std::clamp(current, 1, n);
    auto draw = [&] { DrawBar(text, row, width, current); };
    draw();
    for (;;) {
        const plat::KeyCode k = common::FoldUpper(frame_.WaitKey());
        if (common::IsKey(k, common::kEnter)) return current;
        if (common::IsKey(k, common::kEsc)) return 0;
        if (k.ch == 0 && k.scan != 0) {
            // The caller's own keys come first (the traffic cop takes Left and Right).
            const size_t at = extra.find(static_cast<char>(k.scan));
            if (at != std::string_view::npos) return n + static_cast<int>(at) + 1;
        }
        if (common::IsKey(k, common::kTab) || common::IsExtended(k, common::scan::Right)) {
            current = current % n + 1;
        } else if (common::IsExtended(k, common::scan::Left) ||
                   common::IsExtended(k, common::scan::ShiftTab)) {
            current = current == 1 ? n : current - 1;
        } else if (common::IsExtended(k, common::scan::AltH)) {
            if (current < n && topicBase > 0) frame_.ShowHelp(topicBase + current - 1);
        } else if (k.ch == 0) {
            continue;
        } else {
            for (int step = 1; step <= n; ++step) {
                const int item = (current - 1 + step) % n + 1;
                if (text[(item - 1) * width] == static_cast<char>(k.ch)) {
                    current = item;
                    break;
                }
            }
        }
        draw();
    }
}

void Editor::DrawBar(std::string_view text, int row, int width, int current) {
    Text(row, 1, std::string(80, ' '), slot::BarFg, slot::BarBg);
    Text(row, 1, text, slot::BarFg, slot::BarBg);
    if (current >= 1 && current * width <= static_cast<int>(text.size()))
        Text(row, 1 + (current - 1) * width, text.substr((current - 1) * width, width),
             slot::BarHighFg, slot::BarBg);
}

Answer Editor::Ask(int row, int col, std::string_view prompt, int width) {
    Text(row, col, prompt, slot::BarFg, slot::BarBg);
    frame_.UseColours(slot::BarHighFg, slot::BarBg);
    p_.screen.ShowCursor(true);
    const common::FieldResult r =
        frame_.FieldEdit(width, row, col + static_cast<int>(prompt.size()), "", 1);
    p_.screen.ShowCursor(false);
    return ParseAnswer(r.text);
}

void Editor::Refuse(int row, int col, std::string_view message) {
    Text(row, col, message, slot::BarHighFg, slot::BarBg);
    WaitEnter();
    BlankRow(row);
}

void Editor::Run() {
    frame_.Run([&] {
        frame_.ReadColourTable();
        frame_.UseColours(slot::FrameFg, slot::FrameBg);
        p_.screen.Clear();
        Text(10, 30, "CLEARING WORK SPACE");
        frame_.ReadProjectSettings();
        const common::ProjectSettings &s = frame_.Settings();
        project_ = s.ProjectBase();
        printer_ = s.ListDevice().empty() ? "LPT1:" : s.ListDevice();
        configFile_ = s.ConfigFile().empty() ? project_ + ".cfg" : s.ConfigFile();
        environmentFile_ = s.EnvironmentFile().empty() ? project_ + ".evn" : s.EnvironmentFile();
        cfg_ = config::ControllerConfig{};
        catalogue_ = config::FunctionCatalogue{};
        for (;;) {
            DrawFrame();
            const int item = Bar(kMainBar, 1, 15, mainItem_, topic::Main);
            switch (item) {
            case 1:
                ConfigFileMenu();
                break;
            case 2:
                PlcScreen();
                break;
            case 3:
                EnvironmentMenu();
                break;
            case 4:
                ParametersMenu();
                break;
            default:
                frame_.ExitToMainMenu();
            }
        }
    });
}

void Editor::ShowMainBar() {
    DrawFrame();
    DrawBar(kMainBar, 1, 15, mainItem_);
}

void Editor::ConfigFileMenu() {
    for (;;) {
        ShowMainBar();
        const int item = Bar("Read Config    Write Config   List Config    Previous       ", 2, 15,
                             fileItem_, topic::ConfigFile);
        if (item == 0 || item == 4) {
            BlankRow(2);
            return;
        }
        ShowMainBar();
        if (item == 1) ReadConfig();
        if (item == 2) WriteConfig();
        if (item == 3) ListConfig();
    }
}

void RunCfgedit(plat::Platform &platform) {
    Editor editor(platform);
    editor.Run();
}

} // namespace cfgedit
