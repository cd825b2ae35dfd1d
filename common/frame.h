// The frame every full-screen program shares: colour table and project
// settings, the fixed screen furniture (menu bar row 1, message line row 2,
// double-line frame, status row 25), the one-line field editor, the confirmation box, the help
// viewer and the failure handler.
//
// A program holds one Frame for its lifetime and passes in what is its own:
// title, side banner, help topic bases, menu texts.
//
//   common::Frame f(p, {.title = "╡ Ladder Program ╞"_cp, .banner = "VKT K12/K16 OFFLINE"_cp});
//   f.Run([&] {
//       f.ReadColourTable();
//       f.ReadProjectSettings();
//       f.DrawFrame();
//       ...main loop with f.GetKey()...
//       f.ExitToMainMenu();
//   });
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/colour_table.h"
#include "common/project_settings.h"
#include "common/screen_save.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace plat {
struct IoError;
}

namespace common {

struct FrameStyle {
    std::string_view title; // CP437, written at row 3 from titleColumn
    int titleColumn = 30;
    std::string_view banner; // CP437, written downwards in column 80
    int bannerRow = 6;
    bool rungMarks = false; // "╟" in column 1 on rows 4, 7, ..., 22
};

// Failing-step numbers of the frame itself, shown after "Line Error:".
// Programs number their own steps from 100 up.
namespace step {
inline constexpr int ReadColours = 5, ReadSettings = 7, WriteColours = 90, WriteSettings = 91;
}

// Error number shown after "Type:" when VKT7.CFG has fewer than two lines.
inline constexpr int kSettingsTooShort = 1010;

// Keys by the second byte of their extended code.
namespace scan {
inline constexpr uint8_t ShiftTab = 15, AltH = 35, F1 = 59, F2 = 60, F3 = 61, F6 = 64, F7 = 65,
                         F8 = 66, F9 = 67, F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75,
                         Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83,
                         CtrlPgDn = 118, CtrlPgUp = 132;
}
inline constexpr uint8_t kEnter = 13, kEsc = 27, kTab = 9, kBackspace = 8, kCtrlO = 15;

// A letter a-z folded to upper case; every other key unchanged.
plat::KeyCode FoldUpper(plat::KeyCode k);
inline bool IsExtended(plat::KeyCode k, uint8_t scanCode) {
    return k.ch == 0 && k.scan == scanCode;
}
inline bool IsKey(plat::KeyCode k, uint8_t ch) {
    return k.ch == ch && ch != 0;
}

// Rounds x/2 to the nearest whole number, a half to the even neighbour.
int HalfToEven(int x);

// What the field editor gives back.
struct FieldResult {
    std::string text; // padded to the width; empty after Esc
    std::string key;  // the first character when the cursor ended at position 2
    bool escaped() const { return text.empty(); }
};

// Leading decimal number of a field's text (spaces ignored; none reads 0).
long FieldNumber(std::string_view text);

enum class PullDownEnd { Chosen, Escaped, Left, Right };
struct PullDownResult {
    PullDownEnd end = PullDownEnd::Escaped;
    int line = 0; // the selected line (1-based)
};

class Frame;
struct Menu;
class MenuBar;

class Frame {
public:
    Frame(plat::Platform &platform, FrameStyle style);

    plat::Platform &Platform() { return p_; }
    plat::Screen &Screen();
    ColourTable &Colours() { return colours_; }
    ProjectSettings &Settings() { return settings_; }

    // Current colours from two slots of the colour table.
    void UseColours(int fgSlot, int bgSlot);

    // Runs the program body under the failure handler: a plat::IoError that
    // escapes the body ends in the fatal box and the main menu.
    void Run(const std::function<void()> &body);

    // Start sequence.  A missing VKT7.INI shows its message, waits for a key
    // and loads the defaults; a VKT7.CFG of two lines is completed and
    // rewritten; a VKT7.CFG of fewer than two lines is fatal.
    void ReadColourTable();
    void WriteColourTable();
    void ReadProjectSettings();
    void WriteProjectSettings(); // through a work file renamed into place

    // Keys.  GetKey answers Alt-H with the help topic of the current menu
    // position and waits for another key; WaitKey offers no help.
    plat::KeyCode WaitKey();
    plat::KeyCode GetKey();
    // The help topic for Alt-H outside a pull-down (0 = none).  Menu bars set
    // it as their highlight moves; programs set 0 where no help applies.
    void SetHelpTopic(int topic) { barTopic_ = topic; }
    int HelpTopic() const { return pullTopic_ >= 0 ? pullTopic_ : barTopic_; }

    // Furniture.  DrawFrame clears the screen and draws rows 1-25; the status
    // line contents of row 25 are the program's own.
    void DrawFrame();
    void ShowMessage(std::string_view left, std::string_view right);
    void ClearMessage();

    FieldResult FieldEdit(int width, int row, int column, std::string_view initial, int position);
    bool Confirm(std::string_view message, bool wide); // Enter or Space consents
    // The same box, `inner` columns wide inside, from column `left`; the
    // message centred inside it.
    bool Confirm(std::string_view message, int left, int inner);
    void ShowHelp(int topic);

    // Runs an action that writes a file the user named or may have made
    // read-only.  A failure the user can mend (see FileRefusal) puts the
    // whole screen back as it was before the action, says so on the message
    // row until a key (then the row as it was) and returns false; any other
    // failure goes on to the failure handler.  `wholeRow` blanks the rest of
    // the row for the message, for a program that keeps a menu bar there.
    bool RunRefusable(const std::function<void()> &action, bool wholeRow = false);
    // The message row from column 5 to 68, for a message longer than its
    // left half.
    void ClearMessageRow();

    void SaveScreen(int top, int bottom, int left, int right);
    void RestoreScreen(int top, int bottom, int left, int right);

    // Failures.  SetStep names the step that runs now, shown after "Line
    // Error:" if it fails.  ShowFailure is a known case that continues: the
    // error box with the message, a key, the screen restored.  FatalError
    // shows the box with the message (or the line error and type of the
    // failure) and the fatal box, waits for a key and starts the main menu;
    // nothing is saved.
    void SetStep(int step) { step_ = step; }
    int Step() const { return step_; }
    void ShowFailure(std::string_view message);
    [[noreturn]] void FatalError(std::string_view message);
    // The same with the way out on the line below the message.
    [[noreturn]] void FatalError(std::string_view message, std::string_view wayOut);
    [[noreturn]] void FatalError(const plat::IoError &error);
    [[noreturn]] void ExitToMainMenu();

private:
    friend class MenuBar;
    friend PullDownResult RunPullDown(Frame &, const Menu &, int);
    bool ConfirmBox(std::string_view message, int left, int inner, int textWidth, int right);
    void DrawErrorBox();
    void RestoreErrorBox();
    [[noreturn]] void FatalBox();

    plat::Platform &p_;
    FrameStyle style_;
    ColourTable colours_;
    ProjectSettings settings_;
    ScreenSave shadow_;
    int step_ = 0;
    bool readingSettings_ = false;
    int barTopic_ = 0;
    int pullTopic_ = -1; // the open pull-down's topic; -1 while none is open
};

} // namespace common
