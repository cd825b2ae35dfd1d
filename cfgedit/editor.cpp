/*
 * Runs a full-screen, menu-driven editor for a controller configuration. One pass of Run loads
 * colours and project settings, resets the configuration held in memory, then redraws the frame
 * and runs the main bar in an endless loop. A chosen item calls a lambda that opens a second bar
 * on row 2 or a screen, and these draw over the same 80 by 25 display, so each redraws what it
 * needs through ShowMainBar or RunLine. The loop has no exit of its own: Return and Escape on the
 * main bar leave through ExitToMainMenu.
 */
#include "cfgedit/editor.h"

#include <algorithm>

#include "cfgedit/cfgedit.h"
#include "common/colour_table.h"
#include "common/file_name.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace cfgedit {

using namespace plat::literals;
namespace slot = common::slot;

// Spaces around the number are dropped, so " 42 " gives 42. Blank input returns a default Answer,
// while a sign, a letter or a space between digits gives Invalid.
Answer ParseAnswer(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    const std::string_view digits = text.substr(first, last - first + 1);
    // At most nine digits keeps the value at or below 999999999, which fits even a 32-bit long.
    // Leading zeros count towards the nine.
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
                        .rungMarks = false}) {
    BuildMenus();
}

// The lambdas capture this, so the Editor must stay at the same address for as long as its menus
// are used.
void Editor::BuildMenus() {
    using common::MenuForm;
    auto leave = [this] { frame_.ExitToMainMenu(); };
    mainMenu_ = {.items = {{"Config File", 0, topic::Main, [this] { ConfigFileMenu(); }},
                           {"PLC (K12/K16)", 0, topic::Main + 1, [this] { PlcScreen(); }},
                           {"Environment", 0, topic::Main + 2, [this] { EnvironmentMenu(); }},
                           {"Parameters", 0, topic::Main + 3, [this] { ParametersMenu(); }},
                           {"Return", 0, 0, leave}},
                 .form = MenuForm::Line,
                 .row = 1,
                 .cell = 15,
                 .escape = leave};
    envMenu_ = {.items = {{"Select Dx", 0, topic::Environment, [this] { SelectDx(); }},
                          {"Init Evironment", 0, topic::Environment + 1,
                           [this] {
                               // The name is checked before anything is redrawn, so a refused name
                               // leaves the bars as they were.
                               WithFile(environmentFile_, [this] {
                                   ShowMainBar();
                                   envBar_.Draw();
                                   CreateEnvironment();
                               });
                           }},
                          {.label = "Previous", .closes = true}},
                .form = MenuForm::Line,
                .row = 2,
                .cell = 17};
    parametersMenu_ = {
        .items = {{"Ports", 0, topic::Parameters, [this] { PortsScreen(); }},
                  {"Sizes", 0, topic::Parameters + 1, [this] { SizesScreen(); }},
                  {"Tcop", 0, topic::Parameters + 2, [this] { TrafficCopScreen(); }},
                  {"Specials", 0, topic::Parameters + 3, [this] { SpecialsScreen(); }},
                  {"Solve Tb", 0, topic::Parameters + 4, [this] { SolveScreen(); }},
                  {"RS-232", 0, topic::Parameters + 5, [this] { Rs232Screen(); }},
                  {.label = "Previous", .closes = true}},
        .form = MenuForm::Line,
        .row = 2,
        .cell = 10};
    BuildSpecialsMenu();
}

void Editor::Text(int row, int col, std::string_view text) {
    p_.screen.Write(row, col, text);
}

void Editor::Text(int row, int col, std::string_view text, int fgSlot, int bgSlot) {
    frame_.UseColours(fgSlot, bgSlot);
    p_.screen.Write(row, col, text);
}

// Rows 6 to 24 are blanked from column 2 to 79, which keeps the side borders in columns 1 and 80.
// Rows 1 to 4 lie above the frame and are cleared across the full width; on row 25 this takes the
// bottom border too.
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
    // The title has 26 characters, so it starts at 41 - 13 = 28 and ends at 53, with 27 columns on
    // either side.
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

// Draws before every pass because the screen an item opened may have overwritten the display. Any
// end other than Escaped goes round again; on leaving, the bar's own row is blanked.
void Editor::RunLine(common::MenuBar &bar, const std::function<void()> &draw) {
    do
        draw();
    while (bar.Run() != common::MenuEnd::Escaped);
    BlankRow(bar.Table().row);
}

// The bar lives only for this call, so the highlighted item is handed back through kept and the
// next call starts on it.
void Editor::RunLine(const common::Menu &line, int &kept, const std::function<void()> &draw) {
    common::MenuBar bar(frame_, line, kept);
    RunLine(bar, draw);
    kept = bar.Highlighted();
}

// The field begins right after the prompt: a prompt of 8 characters at column 10 puts it at column
// 18. The cursor shows only while the field is edited.
Answer Editor::Ask(int row, int col, std::string_view prompt, int width) {
    Text(row, col, prompt, slot::BarFg, slot::BarBg);
    frame_.UseColours(slot::BarHighFg, slot::BarBg);
    p_.screen.ShowCursor(true);
    const common::FieldResult r =
        frame_.FieldEdit(width, row, col + static_cast<int>(prompt.size()), "", 1);
    p_.screen.ShowCursor(false);
    return ParseAnswer(r.text);
}

// Clears the whole row after Enter, not just the message, so a prompt on the same row goes with
// it.
void Editor::Refuse(int row, int col, std::string_view message) {
    Text(row, col, message, slot::BarHighFg, slot::BarBg);
    WaitEnter();
    BlankRow(row);
}

void Editor::WithFile(const std::string &name, const std::function<void()> &action) {
    if (const std::string fault = common::FileNameFault(name); !fault.empty()) {
        // The message row holds a menu bar here: it comes back after the key.
        const plat::ScreenRect row{2, 2, 1, 80};
        // Must be copied before the row is overwritten below, or the bar could not be put back.
        const std::vector<plat::Cell> before = p_.screen.CopyOut(row);
        Text(2, 1, std::string(80, ' '), slot::MessageFg, slot::MessageBg);
        frame_.ShowMessage(fault, plat::Fit(name, 24));
        frame_.WaitKey();
        p_.screen.CopyIn(row, before);
        return;
    }
    frame_.RunRefusable(action, true);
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
        // Names absent from the settings are derived from the project: base PLANT gives PLANT.cfg
        // and PLANT.evn.
        configFile_ = s.ConfigFile().empty() ? project_ + ".cfg" : s.ConfigFile();
        environmentFile_ = s.EnvironmentFile().empty() ? project_ + ".evn" : s.EnvironmentFile();
        cfg_ = config::ControllerConfig{};
        catalogue_ = config::FunctionCatalogue{};
        for (;;) {
            DrawFrame();
            mainBar_.Run();
        }
    });
}

void Editor::ShowMainBar() {
    DrawFrame();
    mainBar_.Draw();
}

void Editor::ConfigFileMenu() {
    auto then = [this](void (Editor::*screen)()) {
        return [this, screen] {
            ShowMainBar();
            (this->*screen)();
        };
    };
    // The screen is wrapped once, when the menu is built, but configFile_ is read through this
    // when the item is chosen, so the current name is the one checked.
    auto onFile = [this, then](void (Editor::*screen)()) {
        return [this, screen = then(screen)] { WithFile(configFile_, screen); };
    };
    const common::Menu file{
        .items = {{"Read Config", 0, topic::ConfigFile, onFile(&Editor::ReadConfig)},
                  {"Write Config", 0, topic::ConfigFile + 1, onFile(&Editor::WriteConfig)},
                  {"List Config", 0, topic::ConfigFile + 2, then(&Editor::ListConfig)},
                  {.label = "Previous", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 2,
        .cell = 15};
    RunLine(file, fileItem_, [this] { ShowMainBar(); });
}

void RunCfgedit(plat::Platform &platform) {
    Editor editor(platform);
    editor.Run();
}

} // namespace cfgedit
