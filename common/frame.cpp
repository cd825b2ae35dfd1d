/*
 * Runs the shared 80 by 25 text screen of a program: colours, frame, message row, key input, field
 * editor, boxes and the way out after a failure. Drawing goes through UseColours, which looks up
 * two slots of colours_ and sets them on the screen for the writes that follow. Boxes the user can
 * dismiss save the cells beneath them in shadow_ and put them back afterwards. Run wraps the
 * program body, so a standard exception that escapes it ends in a fatal box and then the main
 * menu. That box prints step_, and readingSettings_ changes how it is drawn.
 */
#include "common/frame.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "common/file_name.h"
#include "common/help_files.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/launcher.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace common {

using namespace plat::literals;
using plat::Fit;
using plat::Repeat;

namespace {

constexpr std::string_view kColourFile = "VKT7.INI";
constexpr std::string_view kSettingsFile = "VKT7.CFG";

// Nearest whole number of a / b, a half to the even neighbour.
int RoundDiv(int a, int b) {
    // Needs b above 0. C++ division cuts towards zero, so a negative remainder is moved up to make
    // q the floor before rounding: 5/2 gives 2, 7/2 gives 4, and -1/2 starts as floor -1 and
    // rounds to 0.
    int q = a / b, r = a % b;
    if (r < 0) {
        r += b;
        --q;
    }
    if (2 * r > b || (2 * r == b && (q & 1))) ++q;
    return q;
}

bool IsSettingsFile(std::string_view name) {
    auto upper = [](std::string_view s) {
        std::string u(s);
        for (auto &ch : u)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        return u;
    };
    return upper(name) == kSettingsFile;
}

} // namespace

plat::KeyCode FoldUpper(plat::KeyCode k) {
    if (k.ch >= 'a' && k.ch <= 'z') k.ch = static_cast<uint8_t>(k.ch - 32);
    return k;
}

int HalfToEven(int x) {
    return RoundDiv(x, 2);
}

long FieldNumber(std::string_view text) {
    std::string s;
    for (char ch : text)
        if (ch != ' ') s += ch;
    return std::strtol(s.c_str(), nullptr, 10);
}

// ---------------------------------------------------------------- Frame

Frame::Frame(plat::Platform &platform, FrameStyle style)
    : p_(platform), style_(style), colours_(DefaultColourTable()) {}

plat::Screen &Frame::Screen() {
    return p_.screen;
}

void Frame::UseColours(int fgSlot, int bgSlot) {
    p_.screen.SetColour(colours_[fgSlot], colours_[bgSlot]);
}

void Frame::Run(const std::function<void()> &body) {
    try {
        body();
    } catch (const plat::IoError &e) {
        FatalError(e);
    } catch (const std::exception &) {
        // A failure without an error number of its own (out of memory and
        // the like) still ends in the fatal box, never in a crash.
        FatalError(plat::IoError(1000, "run", ""));
    }
}

void Frame::ReadColourTable() {
    // While this is set DrawErrorBox uses fixed colours, so the missing-file message does not
    // depend on the table being read.
    readingSettings_ = true;
    SetStep(step::ReadColours);
    try {
        colours_ = ParseColourTable(p_.files.ReadLines(kColourFile));
    } catch (const plat::IoError &) {
        ShowFailure("Color Configuration File Missing: VKT7.INI");
        colours_ = DefaultColourTable();
    }
    readingSettings_ = false;
    p_.screen.SetMonochrome(!colours_.Colour());
}

void Frame::WriteColourTable() {
    SetStep(step::WriteColours);
    p_.files.WriteLines(kColourFile, FormatColourTable(colours_));
}

void Frame::ReadProjectSettings() {
    readingSettings_ = true;
    SetStep(step::ReadSettings);
    // A two-line file is rewritten through FormatProjectSettings and read once more, so settings_
    // comes from what the file now holds. The pass test stops after that one rewrite even if the
    // file still parses as two lines.
    for (int pass = 0;; ++pass) {
        ParsedSettings parsed = ParseProjectSettings(p_.files.ReadLines(kSettingsFile));
        if (parsed.form == SettingsForm::TooShort)
            throw plat::IoError(kSettingsTooShort, "read", std::string(kSettingsFile));
        settings_ = parsed.settings;
        if (parsed.form != SettingsForm::TwoLines || pass > 0) break;
        SetStep(step::WriteSettings);
        p_.files.WriteLines(kSettingsFile, FormatProjectSettings(settings_));
        // Puts the read step back so a failure of the second read is not reported as a failed
        // write.
        SetStep(step::ReadSettings);
    }
    readingSettings_ = false;
}

void Frame::WriteProjectSettings() {
    SetStep(step::WriteSettings);
    p_.files.WriteLines(kSettingsFile, FormatProjectSettings(settings_));
}

// ---------------------------------------------------------------- keys

plat::KeyCode Frame::WaitKey() {
    // Boxes and the field editor wait here and not in GetKey, so Alt-H inside them does not open
    // the help box on top.
    return p_.keyboard.Wait();
}

plat::KeyCode Frame::GetKey() {
    for (;;) {
        plat::KeyCode k = p_.keyboard.Wait();
        if (!IsExtended(k, scan::AltH)) return k;
        // ShowHelp sets no colours of its own, so they must be chosen first. Alt-H is not returned
        // to the caller, which should set its own colours again before writing.
        UseColours(slot::DialogFg, slot::DialogBg);
        ShowHelp(HelpTopic());
    }
}

// ---------------------------------------------------------------- furniture

void Frame::DrawFrame() {
    plat::Screen &s = p_.screen;
    UseColours(slot::WorkFg, slot::WorkBg);
    s.SetBorder(colours_[slot::Border]);
    s.Clear();
    UseColours(slot::BarFg, slot::BarBg);
    s.Write(1, 1, std::string(80, ' '));
    UseColours(slot::MessageFg, slot::MessageBg);
    s.Write(2, 1, std::string(80, ' '));
    UseColours(slot::FrameFg, slot::FrameBg);
    s.Write(3, 1, std::string("╔"_cp) + Repeat("═"_cp, 78) + std::string("╗"_cp));
    s.Write(3, style_.titleColumn, style_.title);
    for (int row = 4; row <= 24; ++row) {
        // Marks rows 4, 7, 10, 13, 16, 19 and 22, every third row from the first one below the top
        // edge.
        const bool rung = style_.rungMarks && (row - 1) % 3 == 0;
        s.Write(row, 1, rung ? "╟"_cp : "║"_cp);
        s.Write(row, 80, "║"_cp);
    }
    s.Write(25, 1, std::string("╚"_cp) + Repeat("═"_cp, 78) + std::string("╝"_cp));
    UseColours(slot::BannerFg, slot::BannerBg);
    for (std::size_t i = 0; i < style_.banner.size(); ++i)
        s.Write(style_.bannerRow + static_cast<int>(i), 80, style_.banner.substr(i, 1));
}

void Frame::ShowMessage(std::string_view left, std::string_view right) {
    UseColours(slot::MessageFg, slot::MessageBg);
    p_.screen.Write(2, 5, left);
    p_.screen.Write(2, 45, right);
}

void Frame::ClearMessage() {
    UseColours(slot::MessageFg, slot::MessageBg);
    // Blanks columns 5 to 28 and 45 to 68. Longer texts need ClearMessageRow, which blanks 5 to 68
    // in one run.
    p_.screen.Write(2, 5, std::string(24, ' '));
    p_.screen.Write(2, 45, std::string(24, ' '));
    UseColours(slot::BannerFg, slot::Border);
}

void Frame::ClearMessageRow() {
    UseColours(slot::MessageFg, slot::MessageBg);
    p_.screen.Write(2, 5, std::string(64, ' '));
    UseColours(slot::BannerFg, slot::Border);
}

bool Frame::RunRefusable(const std::function<void()> &action, bool wholeRow) {
    const plat::ScreenRect whole{1, 25, 1, 80};
    // Cells lie row by row, 80 to a row, so row 2 is the 80 cells from index 80; that slice puts
    // the message row back after the key.
    const std::vector<plat::Cell> before = p_.screen.CopyOut(whole);
    // Kept because the action may move step_; after a refusal the program goes on, and a later
    // fatal box must show the caller's step.
    const int step = step_;
    std::string refusal;
    try {
        action();
        return true;
    } catch (const plat::IoError &e) {
        refusal = FileRefusal(e);
        if (refusal.empty()) throw;
    }
    step_ = step;
    p_.screen.CopyIn(whole, before);
    UseColours(slot::MessageFg, slot::MessageBg);
    if (wholeRow) p_.screen.Write(2, 1, std::string(80, ' '));
    p_.screen.Write(2, 5, Fit(refusal, 64));
    p_.keyboard.DiscardTypedAhead(); // the action may have been long
    WaitKey();
    // The message row as it was: a program may keep its own marks there.
    p_.screen.CopyIn({2, 2, 1, 80}, std::span(before).subspan(80, 80));
    UseColours(slot::BannerFg, slot::Border);
    return false;
}

void Frame::SaveScreen(int top, int bottom, int left, int right) {
    shadow_.Save(p_.screen, {top, bottom, left, right});
}

void Frame::RestoreScreen(int top, int bottom, int left, int right) {
    shadow_.Restore(p_.screen, {top, bottom, left, right});
}

// ---------------------------------------------------------------- pull-down

// ---------------------------------------------------------------- field editor

FieldResult Frame::FieldEdit(int width, int row, int column, std::string_view initial,
                             int position) {
    plat::Screen &s = p_.screen;
    const int w = std::max(width, 1);
    // From here text is exactly w characters and p is 1 to w. Each edit keeps that: a deletion
    // adds a blank at the end, an insertion drops the last character. With w = 4 and p = 2,
    // inserting X into AB gives AXB and one blank.
    std::string text = Fit(initial, w);
    int p = std::clamp(position, 1, w);
    bool insert = false;
    auto deleteAt = [&](int at) {
        text.erase(static_cast<std::size_t>(at - 1), 1);
        text.push_back(' ');
    };
    for (;;) {
        s.Write(row, column, text);
        s.Locate(row, column + p - 1);
        s.ShowCursor(true);
        const plat::KeyCode k = WaitKey();
        if (k.ch == kEnter) break;
        if (k.ch == kEsc) {
            // Esc returns an empty text, while Enter on a blank field returns w blanks, which lets
            // the caller tell them apart.
            text.clear();
            break;
        }
        if (k.ch == kBackspace) {
            if (p > 1) deleteAt(--p);
        } else if (k.ch == 0) {
            switch (k.scan) {
            case scan::Right:
                p = std::min(p + 1, w);
                break;
            case scan::Left:
                p = std::max(p - 1, 1);
                break;
            case scan::Ins:
                insert = !insert;
                break;
            case scan::Del:
                deleteAt(p);
                break;
            case scan::End:
                text.assign(w, ' ');
                p = 1;
                break;
            default:
                break;
            }
        } else if (k.ch >= 32) {
            if (insert) {
                text.insert(text.begin() + (p - 1), static_cast<char>(k.ch));
                text.pop_back();
            } else {
                text[p - 1] = static_cast<char>(k.ch);
            }
            p = std::min(p + 1, w);
        }
    }
    s.ShowCursor(false);
    FieldResult r;
    r.text = text;
    // Reports the first character when the cursor ends in column 2, as it does after one character
    // typed from position 1. Esc has emptied the text and gives no key, and in a field of width 1
    // p cannot reach 2.
    if (p == 2 && !text.empty()) r.key = text.substr(0, 1);
    return r;
}

// ---------------------------------------------------------------- confirmation

bool Frame::Confirm(std::string_view message, bool wide) {
    return wide ? ConfirmBox(message, 22, 35, 36, 58) : ConfirmBox(message, 30, 18, 18, 50);
}

bool Frame::Confirm(std::string_view message, int left, int inner) {
    // Choose left and inner so that the box covers columns 37 to 42: the OK button is drawn there
    // wherever the box lies, and only the saved columns are restored.
    return ConfirmBox(message, left, inner, inner + 2, left + inner + 1);
}

// The box spans columns left .. left + inner + 1 and saves rows 10-17 up to
// column `right`; the message starts at left + h, h = (textWidth - length) / 2
// taken to the nearest whole number.
bool Frame::ConfirmBox(std::string_view message, int left, int inner, int textWidth, int right) {
    plat::Screen &s = p_.screen;
    SaveScreen(10, 17, left, right);
    UseColours(slot::ConfirmFg, slot::ConfirmBg);
    s.Write(10, left, std::string("╔"_cp) + Repeat("═"_cp, inner) + std::string("╗"_cp));
    for (int row = 11; row <= 16; ++row)
        s.Write(row, left, std::string("║"_cp) + std::string(inner, ' ') + std::string("║"_cp));
    s.Write(17, left, std::string("╚"_cp) + Repeat("═"_cp, inner) + std::string("╝"_cp));
    // In the wide box (left 22, textWidth 36) a message of 11 characters leaves 25, half of which
    // rounds to 12, so it starts at column 34; one of 13 leaves 23 and also starts at 34.
    s.Write(12, left + HalfToEven(textWidth - static_cast<int>(message.size())), message);
    auto button = [&] {
        s.Write(14, 37, "┌────┐"_cp);
        s.Write(15, 37, "│ OK │"_cp);
        s.Write(16, 37, "└────┘"_cp);
    };
    button();
    const plat::KeyCode k = WaitKey();
    const bool yes = k.ch == kEnter || k.ch == ' ';
    if (yes) button();
    RestoreScreen(10, 17, left, right);
    return yes;
}

// ---------------------------------------------------------------- help

void Frame::ShowHelp(int topic) {
    if (topic <= 0) return;
    std::vector<std::string> lines;
    try {
        const auto indexLength = p_.files.Length(kHelpIndexFile);
        if (!indexLength || *indexLength < kHelpIndexMinimum) return;
        HelpTopicEntry entry;
        {
            auto index =
                p_.files.OpenRecords(kHelpIndexFile, kHelpIndexRecord, plat::Create::Never);
            const auto record = index->Read(topic);
            if (index->PastEnd()) return;
            entry = DecodeHelpIndex(record);
        }
        if (entry.firstRecord < 1 || entry.lines < 1) return;
        auto text = p_.files.OpenRecords(kHelpTextFile, kHelpTextRecord, plat::Create::Never);
        // Cut off at the end of the text file: a topic from record 40 with 12 lines ends at 51,
        // but at 45 if the file has 45 records. A start beyond the end leaves no lines, and no box
        // is drawn.
        const int64_t last =
            std::min<int64_t>(text->RecordCount(), int64_t{entry.firstRecord} + entry.lines - 1);
        for (int64_t r = entry.firstRecord; r <= last; ++r)
            lines.push_back(DecodeHelpText(text->Read(r)));
    } catch (const plat::IoError &) {
        return; // help never ends a program
    }
    if (lines.empty()) return;

    plat::Screen &s = p_.screen;
    SaveScreen(14, 24, 20, 79);
    s.Write(14, 20, std::string("╔═╡ Help Screen ╞"_cp) + Repeat("═"_cp, 38) + std::string("╗"_cp));
    for (int row = 15; row <= 23; ++row)
        s.Write(row, 20, std::string("║"_cp) + std::string(54, ' ') + std::string("║"_cp));
    s.Write(24, 20, std::string("╚"_cp) + Repeat("═"_cp, 54) + std::string("╝"_cp));
    const int count = static_cast<int>(lines.size());
    int offset = 0;
    for (;;) {
        for (int i = 0; i < 8; ++i) {
            const int line = offset + i;
            s.Write(16 + i, 22,
                    line < count ? Fit(lines[line], kHelpTextWidth)
                                 : std::string(kHelpTextWidth, ' '));
        }
        const plat::KeyCode k = WaitKey();
        // Extended keys are compared by scan code, where H (72) is Up and P (80) is Down, so a
        // typed capital H or P scrolls too.
        const uint8_t last = k.ch == 0 ? k.scan : k.ch;
        if (last == kEsc) break;
        int next = offset;
        if (last == 'H')
            next = offset - 1;
        else if (last == 'P')
            next = offset + 1;
        // Keeps eight lines in view: 12 lines allow offsets 0 to 4. With fewer than eight, count -
        // 8 is negative and the text never moves.
        if (next >= 0 && next <= count - 8) offset = next;
    }
    RestoreScreen(14, 24, 20, 79);
}

// ---------------------------------------------------------------- failures

void Frame::DrawErrorBox() {
    plat::Screen &s = p_.screen;
    SaveScreen(20, 25, 1, 80);
    // During a settings read 15 on 0 is written into colours_ itself and stays there until the
    // table is replaced. Otherwise row 20 first closes the program frame above the box.
    if (readingSettings_) {
        colours_.slot[slot::ErrorFg] = 15;
        colours_.slot[slot::ErrorBg] = 0;
    } else {
        UseColours(slot::FrameFg, slot::FrameBg);
        s.Write(20, 1, std::string("╚"_cp) + Repeat("═"_cp, 78) + std::string("╝"_cp));
    }
    UseColours(slot::ErrorFg, slot::ErrorBg);
    s.Write(21, 1, std::string("╔"_cp) + Repeat("═"_cp, 78) + std::string("╗"_cp));
    for (int row = 22; row <= 24; ++row)
        s.Write(row, 1, std::string("║"_cp) + std::string(78, ' ') + std::string("║"_cp));
    s.Write(25, 1, std::string("╚"_cp) + Repeat("═"_cp, 78) + std::string("╝"_cp));
}

void Frame::ShowFailure(std::string_view message) {
    DrawErrorBox();
    p_.screen.Write(23, 10, message);
    WaitKey();
    RestoreScreen(20, 25, 1, 80);
}

void Frame::FatalBox() {
    plat::Screen &s = p_.screen;
    UseColours(slot::ErrorFg, slot::ErrorBg);
    // Sits in columns 60 to 77 inside the box from DrawErrorBox, so that one has to be drawn
    // first.
    s.Write(22, 60, "┌────────────────┐"_cp);
    s.Write(23, 60, "│  Fatal Error   │"_cp);
    s.Write(24, 60, "└────────────────┘"_cp);
    // An exception out of FieldEdit can leave the cursor on.
    s.ShowCursor(false);
    WaitKey();
    ExitToMainMenu();
}

void Frame::FatalError(std::string_view message) {
    DrawErrorBox();
    p_.screen.Write(23, 10, message);
    FatalBox();
}

void Frame::FatalError(std::string_view message, std::string_view wayOut) {
    DrawErrorBox();
    p_.screen.Write(23, 10, message);
    // From column 10, 49 characters end at column 58, leaving 59 blank.
    p_.screen.Write(24, 10, wayOut.substr(0, 49)); // up to the fatal box
    FatalBox();
}

void Frame::FatalError(const plat::IoError &error) {
    DrawErrorBox();
    if (IsSettingsFile(error.name))
        p_.screen.Write(22, 10,
                        error.code == kSettingsTooShort
                            ? "VKT7.CFG needs the project and library lines"
                            : "Project settings file VKT7.CFG cannot be read");
    p_.screen.Write(23, 10, "Line Error: " + std::to_string(step_));
    p_.screen.Write(23, 30, "Type: " + std::to_string(error.code));
    FatalBox();
}

void Frame::ExitToMainMenu() {
    // Fatal boxes end here without putting the saved rows back.
    p_.launcher.ReplaceWith("MAINMENU");
}

} // namespace common
