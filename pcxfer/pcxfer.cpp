/*
 * Runs a menu-driven screen program that moves project files between disk and a controller and
 * sends it single commands over a serial link. RunPcxfer builds one Program, which loads the
 * settings and colours and then loops on keys, passing them to a menu bar. File transfers go
 * through transfers_ and report in view_, while commands build a request and send it with
 * link_.Exchange. Both paths share link_, whose trace mode also feeds the diagnostic window. The
 * settings must be read before the menus run, because opening the port for commands uses
 * comm_.text.
 */
#include "pcxfer/pcxfer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/file_name.h"
#include "common/frame.h"
#include "common/menu.h"
#include "link/link.h"
#include "link/screen_ui.h"
#include "link/settings.h"
#include "pcxfer/project_files.h"
#include "pcxfer/screens.h"
#include "pcxfer/transfers.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace pcxfer {

using namespace plat::literals;
namespace slot = common::slot;
using plclink::TraceMode;

namespace {

constexpr std::string_view kDefaultProject = "LADDMP";
constexpr std::string_view kColourFile = "VKT7.INI";
constexpr std::string_view kSettingsFile = "VKT7.CFG";

// Failing steps after "Line Error:".
constexpr int kStepStart = 100, kStepParameters = 120;
// The steps of the pull-downs' commands.
constexpr int kStepUpload = 111, kStepDload = 112, kStepLog = 113, kStepExec = 114,
              kStepClear = 115, kStepDebug = 116;

// Cuts the text to width first; otherwise the unsigned subtraction below would wrap to a huge
// count for a longer text. "AB" in width 5 becomes three blanks and "AB".
std::string RightAligned(std::string_view text, int width) {
    std::string s(text.substr(0, width));
    return std::string(width - s.size(), ' ') + s;
}

// A framed box: top and bottom rules, sides of spaces.
void DrawBox(plat::Screen &s, int top, int bottom, int left, int inner) {
    // inner counts the columns between the sides, so the right side stands at left + inner + 1:
    // left 10 with inner 58 puts it in column 69.
    s.Write(top, left, std::string("╔"_cp) + plat::Repeat("═"_cp, inner) + std::string("╗"_cp));
    for (int row = top + 1; row < bottom; ++row)
        s.Write(row, left, std::string("║"_cp) + std::string(inner, ' ') + std::string("║"_cp));
    s.Write(bottom, left, std::string("╚"_cp) + plat::Repeat("═"_cp, inner) + std::string("╝"_cp));
}

// One two-state line of the status box. bit counts from 0 at the low end of the chosen word, and
// the texts for both states are five characters wide, so the values line up.
struct StatusLine {
    int row, labelColumn;
    const char *label;
    int word; // 1 for word 101, 5 for word 105
    int bit;
    const char *set;
    const char *clear;
};

// labelColumn also selects where the value goes: StatusScreen writes it at column 31 for labels in
// column 12 and at column 61 for the others. A new label column would need a change there too.
constexpr StatusLine kStatusLines[] = {
    {8, 12, "CPU Type:", 1, 8, "   16", "   24"},
    {9, 12, "Controller:", 1, 6, " STOP", "  RUN"},
    {10, 12, "Memory Protect:", 1, 5, "  OFF", "   ON"},
    {12, 12, "Battery:", 1, 4, "  BAD", "   OK"},
    {13, 12, "Real Time Clock:", 5, 6, "  BAD", "   OK"},
    {14, 12, "Watch Dog Timer:", 5, 7, "  BAD", "   OK"},
    {15, 12, "State RAM:", 5, 9, "  BAD", "   OK"},
    {17, 12, "CPU Condition:", 5, 5, " FAIL", "   OK"},
    {18, 12, "Port Command:", 5, 15, " STOP", "  RUN"},
    {19, 12, "Single Sweep:", 1, 9, "   ON", "  OFF"},
    {8, 41, "Logic Checksum:", 5, 2, "  BAD", "   OK"},
    {9, 41, "Backup Checksum:", 5, 1, "  BAD", "   OK"},
    {11, 41, "Configuration:", 5, 0, "  BAD", "   OK"},
    {12, 41, "Traffic Cop:", 5, 4, "  BAD", "   OK"},
};

struct StopState {
    int row, bit;
    const char *text;
};

// Bits of word 105 that are shown only when set. Their rows 14-19 at column 41 lie below the
// right-hand status labels, which end at row 12, so several can be shown at once without covering
// anything.
constexpr StopState kStopStates[] = {
    {14, 13, "Dim-Awareness Stage"},  {15, 12, "Confused Pc - stop states"},
    {16, 11, "Bad Order of Solve"},   {17, 10, "No SON at Start of Segment"},
    {18, 8, "No End-of-Logic Found"}, {19, 3, "Invalid Node"},
};

// Holds the whole session: the frame, the link, the transfer objects and the diagnostic window's
// state. The commands are private methods reached from the menu actions that MenuLoop builds, so
// they run one at a time and each puts back the part of the screen it covered.
class Program {
public:
    // screenUi_ starts with empty colours because the colour table has not been read yet;
    // StartSequence sets them.
    explicit Program(plat::Platform &p)
        : p_(p), frame_(p, {.title = "╡ Upload/Download Program ╞"_cp,
                            .titleColumn = 26,
                            .banner = "VKT K12/K16 OFFLINE"_cp,
                            .bannerRow = 5}),
          screenUi_(p, {}), ui_(screenUi_, screenUi_.Printer()), link_(p.serial, ui_),
          view_(frame_, screenUi_.Printer()), channel_(link_, comm_.text),
          files_(p.files, frame_.Settings()), transfers_(channel_, view_, files_) {}

    // MenuLoop has no exit of its own: the session ends through ExitToMainMenu, called inside this
    // frame_.Run.
    void Run() {
        frame_.Run([&] {
            StartSequence();
            MenuLoop();
        });
    }

private:
    void StartSequence();
    void DrawScreen();
    void DrawStatusLine();
    void MenuLoop();

    // A line of VKT7.CFG that names a project file.
    using FileLine = const std::string &(common::ProjectSettings::*)() const;
    using Files = std::vector<FileLine>;
    void Transfer(std::string_view completed, const Files &files, const std::function<bool()> &run);
    void LogCommand(bool login);
    void ControllerCommand(const std::function<LinkStatus()> &command);
    void StatusScreen();
    void ReferenceSizes();
    void OpenDiagnosticWindow();
    void CloseDiagnosticWindow();
    void MemoryDump();
    void MemoryRead();
    void MemoryWrite();
    void TypedRequest();
    void CommParameters();
    void DrawParameter(int field, bool current);

    // Functions that show their frames switch the trace on while they run.
    struct TraceOn {
        plclink::Link &link;
        TraceMode was;
        explicit TraceOn(plclink::Link &l) : link(l), was(l.Trace()) {
            // A mode the user has already chosen, Screen or Dual, is kept; only Off is raised to
            // Screen.
            if (was == TraceMode::Off) link.SetTrace(TraceMode::Screen);
        }
        // Restoring in the destructor covers the early returns too, such as the Esc inside
        // MemoryRead's inner loop.
        ~TraceOn() { link.SetTrace(was); }
    };

    // The order of these members matters, since C++ constructs them as declared and not as the
    // constructor lists them. link_ takes ui_, channel_ takes link_ and comm_, and transfers_
    // takes channel_, view_ and files_, so each must stay below what it is built from.
    plat::Platform &p_;
    common::Frame frame_;
    plclink::CommSettings comm_;
    plclink::ScreenLinkUi screenUi_;
    TransferLinkUi ui_;
    plclink::Link link_;
    ScreenTransferView view_;
    LinkChannel channel_;
    DiskProjectFiles files_;
    Transfers transfers_;
    // True while the screen under the diagnostic window is held saved; it pairs each save with one
    // restore.
    bool diagnosticShown_ = false;
};

// ---------------------------------------------------------------------------
// Start

void Program::StartSequence() {
    frame_.SetStep(kStepStart);
    // Set before VKT7.CFG is looked for, so a project name is in place even on the failure path
    // below.
    frame_.Settings().Line(1) = std::string(kDefaultProject);
    if (!p_.files.Exists(kSettingsFile)) {
        frame_.ShowFailure("File Configuration Missing");
        // The steps that follow need the file, so they count on this call not returning.
        frame_.ExitToMainMenu();
    }
    const bool twoLines = p_.files.ReadLines(kSettingsFile).size() == 2;
    frame_.ReadProjectSettings();
    if (twoLines) {
        // Completed here, the list device and the serial settings stay empty.
        frame_.Settings().Line(5).clear();
        frame_.Settings().Line(12).clear();
        frame_.WriteProjectSettings();
    }
    if (!p_.files.Exists(kColourFile)) {
        frame_.ShowFailure("Color Configuration File Missing: VKT7.INI");
        frame_.ExitToMainMenu();
    }
    frame_.ReadColourTable();
    const common::ColourTable &c = frame_.Colours();
    // Needs the colour table read just above. The three pairs are given in the order message,
    // frame, error.
    screenUi_.SetColours({plat::MakeAttr(c[slot::MessageFg], c[slot::MessageBg]),
                          plat::MakeAttr(c[slot::FrameFg], c[slot::FrameBg]),
                          plat::MakeAttr(c[slot::ErrorFg], c[slot::ErrorBg])});
    // Fills comm_ before any menu can open the port with comm_.text or show the parameters.
    comm_ = plclink::ParseSettings(frame_.Settings().SerialSettings());
    DrawScreen();
}

void Program::DrawScreen() {
    p_.screen.SetBorder(frame_.Colours()[slot::Border]);
    frame_.DrawFrame();
    DrawStatusLine();
}

void Program::DrawStatusLine() {
    plat::Screen &s = p_.screen;
    frame_.UseColours(slot::StatusFg, slot::StatusBg);
    std::string line = "  File: " + frame_.Settings().ProjectBase();
    // Padding to 78 columns wipes whatever stood there, including a DEBUG mark from a trace that
    // is now off. The name starts at column 10, so with a trace on, anything past its 30th
    // character is overwritten by the mark at column 40.
    line.resize(78, ' ');
    s.Write(25, 2, line);
    if (link_.Trace() == TraceMode::Screen) s.Write(25, 40, "DEBUG: SCRN");
    if (link_.Trace() == TraceMode::Dual) s.Write(25, 40, "DEBUG: DUAL");
}

// ---------------------------------------------------------------------------
// Menus

void Program::MenuLoop() {
    // The menus below are locals that point to one another, and their actions refer to t and bar.
    // That holds because the key loop at the end never returns normally, so they stay alive as
    // long as a key can reach them.
    Transfers &t = transfers_;
    // A pull-down line's action, run under the step of its pull-down.
    auto at = [this](int step, std::function<void()> command) {
        // step and command are captured by value, because the parameters of at are gone by the
        // time the menu calls the action. The step is set first, so that a failure inside the
        // command is reported under the right number.
        return [this, step, command] {
            frame_.SetStep(step);
            command();
        };
    };
    // Each transfer with the files it works on, by their lines of VKT7.CFG.
    using S = common::ProjectSettings;
    auto upload = [&](Files files, std::function<bool()> run) {
        // Copies files and run for the same reason: both are parameters that end with this call.
        return at(kStepUpload, [=, this] { Transfer("Upload Complete", files, run); });
    };
    auto dload = [&](Files files, std::function<bool()> run) {
        return at(kStepDload, [=, this] { Transfer("Download Complete", files, run); });
    };
    // The lists hold accessors instead of names, so Transfer reads the names from the settings
    // when the item is chosen and not when the menu is built.
    const Files ladder{&S::EnvironmentFile, &S::ProjectBase};
    // The five names checked for a complete transfer. The extension file is not among them; only
    // the Extended items check it.
    const Files all{&S::ConfigFile, &S::EnvironmentFile, &S::ProjectBase, &S::StateTableFile,
                    &S::MessageFile};
    const common::Menu uploads{
        .items = {{"Complete", 0, 207, upload(all, [&t] { return t.UploadComplete(); })},
                  {"Ladder", 0, 208, upload(ladder, [&t] { return t.UploadLadder(); })},
                  {"State", 0, 209, upload({&S::StateTableFile}, [&t] { return t.UploadState(); })},
                  {"Ascii", 0, 210, upload({&S::MessageFile}, [&t] { return t.UploadAscii(); })},
                  {"Extended", 0, 211,
                   upload({&S::ExtensionFile}, [&t] { return t.UploadExtended(); })},
                  {"Config", 0, 212, upload({&S::ConfigFile}, [&t] { return t.UploadConfig(); })},
                  {"Environment", 0, 213,
                   upload({&S::EnvironmentFile}, [&t] { return t.UploadEnvironment(); })}},
        .left = 10,
        .width = 20};
    // For Config, the && asks ConfigFileRefused only after DownloadConfig has run and returned
    // true, so the answer belongs to this download.
    const common::Menu dloads{
        .items = {{"Complete", 0, 216, dload(all, [&t] { return t.DownloadComplete(); })},
                  {"Ladder", 0, 217, dload(ladder, [&t] { return t.DownloadLadder(); })},
                  {"State", 0, 218,
                   dload({&S::StateTableFile}, [&t] { return t.DownloadState(); })},
                  {"Ascii", 0, 219, dload({&S::MessageFile}, [&t] { return t.DownloadAscii(); })},
                  {"Extended", 0, 220,
                   dload({&S::ExtensionFile}, [&t] { return t.DownloadExtended(); })},
                  // A file too short to be a configuration is said so and sent
                  // no further: the download did not complete.
                  {"Config", 0, 221,
                   dload({&S::ConfigFile},
                         [&t] { return t.DownloadConfig() && !t.ConfigFileRefused(); })}},
        .left = 18,
        .width = 20};
    const common::Menu log{
        .items = {{"Login", 0, 231, at(kStepLog, [this] { LogCommand(true); })},
                  {"Logout", 0, 232, at(kStepLog, [this] { LogCommand(false); })}},
        .left = 2,
        .width = 18};
    const common::Menu exec{.items = {{"Start", 0, 234,
                                       at(kStepExec,
                                          [this] {
                                              ControllerCommand([this] {
                                                  const LinkStatus s = transfers_.StartController();
                                                  // Clears the message line only on success, before
                                                  // ControllerCommand opens the status box; after a
                                                  // failure the line is left alone.
                                                  if (s == LinkStatus::Ok) view_.ClearMessageLine();
                                                  return s;
                                              });
                                          })},
                                      {"Stop", 0, 235,
                                       at(kStepExec,
                                          [this] {
                                              ControllerCommand([this] {
                                                  LinkStatus s =
                                                      link_.Exchange(link_.Requests().Stop());
                                                  // Busy is not yet a failure: the controller is
                                                  // polled, and the result of the polling decides
                                                  // whether the status box follows.
                                                  if (s == LinkStatus::Busy)
                                                      s = link_.PollUntilReady();
                                                  return s;
                                              });
                                          })}},
                            .left = 10,
                            .width = 18};
    const common::Menu clear{
        .items = {{"Logic", 0, 238,
                   at(kStepClear,
                      [this] {
                          ControllerCommand(
                              [this] { return link_.Exchange(link_.Requests().ClearLogic()); });
                      })},
                  {"Ascii", 0, 239,
                   at(kStepClear,
                      [this] {
                          ControllerCommand(
                              [this] { return link_.Exchange(link_.Requests().ClearAscii()); });
                      })}},
        .left = 18,
        .width = 18};
    // The three trace items only store a mode in link_. The bottom line shows it when MenuLoop
    // comes round again and redraws it, and it lasts until another item changes it. The memory
    // commands turn the trace on by themselves if it is off.
    const common::Menu debug{
        .items =
            {{"Memory 1000", 0, 241, at(kStepDebug, [this] { MemoryDump(); })},
             {"Scrn Debug", 0, 242, at(kStepDebug, [this] { link_.SetTrace(TraceMode::Screen); })},
             {"Dual Debug", 0, 243, at(kStepDebug, [this] { link_.SetTrace(TraceMode::Dual); })},
             {"Reset Debug", 0, 244, at(kStepDebug, [this] { link_.SetTrace(TraceMode::Off); })},
             {"Memory Read", 0, 245, at(kStepDebug, [this] { MemoryRead(); })},
             {"Status", 0, 246, at(kStepDebug, [this] { StatusScreen(); })},
             {"Memory Write", 0, 247, at(kStepDebug, [this] { MemoryWrite(); })}},
        .left = 26,
        .width = 26};

    // The first bar works off line; Commd opens the port and changes to the
    // command bar, whose Prev closes it again.
    common::Menu offLine, command;
    // The menu actions refer to bar, and bar is given offLine, so all three are declared before
    // the menus are filled. Nothing may be shown until both are complete, which is why bar.Show()
    // comes last.
    common::MenuBar bar(frame_, offLine);
    // Shared by Return and by Esc on the first bar, so the port is closed whichever way the user
    // leaves.
    auto leave = [this] {
        link_.CloseLinkPort();
        frame_.ExitToMainMenu();
    };
    auto back = [&] {
        link_.CloseLinkPort();
        bar.Show(offLine);
    };
    offLine = {.items = {{"Param", 0, 199, [this] { CommParameters(); }},
                         {"Upload", 0, 200, {}, &uploads},
                         {"Dload", 0, 201, {}, &dloads},
                         {"Commd", 0, 202,
                          [&] {
                              // If the port does not open, the first bar stays, so the command
                              // bar's items are reached only with an open port.
                              if (link_.OpenLinkPort(comm_.text)) bar.Show(command);
                          }},
                         {"Return", 0, 203, leave}},
               .escape = leave,
               .highlightChosen = true};
    command = {.items = {{"Log", 0, 224, {}, &log},
                         {"Exec", 0, 225, {}, &exec},
                         {"Clear", 0, 226, {}, &clear},
                         {"Debug", 0, 227, {}, &debug},
                         {"Spec", 0, 228, [this] { TypedRequest(); }},
                         {"Envir", 0, 229, [this] { ReferenceSizes(); }},
                         {.label = "Prev", .topic = 230, .closes = true}},
               .escape = back,
               .highlightChosen = true};
    bar.Show();
    for (;;) {
        // Each turn first removes what the last command may have left, the transfer box and then
        // the diagnostic window, and redraws the bottom line in case the trace mode or the project
        // name changed. Both closing calls are also made when nothing is open.
        view_.Close();
        CloseDiagnosticWindow();
        DrawStatusLine();
        const plat::KeyCode key = frame_.GetKey();
        if (common::IsExtended(key, common::scan::Right)) {
            bar.Next();
            continue;
        }
        if (common::IsExtended(key, common::scan::Left)) {
            bar.Previous();
            continue;
        }
        if (key.extended()) continue; // Shift-Tab and the rest do nothing here
        // Handles the keys that are not extended: letters, Enter and Esc. Left and Right were used
        // above to move along the bar.
        bar.Handle(key);
    }
}

// ---------------------------------------------------------------------------
// Transfers

// A transfer starts only when every file it works on has a name that can be
// used inside the project directory; otherwise the message row says which
// and why, and nothing goes to the controller.  A file the user may not
// write (read-only) is said so on the message row, the screen as before.
// Keys pressed while a transfer runs are dropped at its end, whatever the
// end: the transfer reads none, so they answer nothing.  A transfer that
// completes says so in the box until a key.
void Program::Transfer(std::string_view completed, const Files &files,
                       const std::function<bool()> &run) {
    // All names are checked before run is called, so a bad last name cannot stop a transfer
    // halfway. An empty fault means the name can be used.
    for (const FileLine line : files) {
        const std::string &name = (frame_.Settings().*line)();
        if (const std::string fault = common::FileNameFault(name); !fault.empty()) {
            frame_.ShowMessage(fault, plat::Fit(name, 24));
            frame_.WaitKey();
            frame_.ClearMessageRow();
            return;
        }
    }
    // Stays false unless run itself returns true, so a transfer that ends early is never announced
    // as complete.
    bool done = false;
    if (!frame_.RunRefusable([&] { done = run(); })) {
        link_.CloseLinkPort(); // a refusal may come while the port is open
        return;
    }
    // Must come before the completion message, which waits for a key: a key typed during the
    // transfer would otherwise dismiss it unread.
    p_.keyboard.DiscardTypedAhead();
    if (done) view_.ShowMessage(completed);
}

// ---------------------------------------------------------------------------
// Commands

void Program::LogCommand(bool login) {
    // Login and logout both end in the status box when the controller accepts them; after a logout
    // the box is where NOT LOGGED IN appears.
    const plclink::RequestBuilder req = link_.Requests();
    if (link_.Exchange(login ? req.Login() : req.Logout()) == LinkStatus::Ok) StatusScreen();
}

// Stop, Start and Clear only when logged in; otherwise the status shows why.
void Program::ControllerCommand(const std::function<LinkStatus()> &command) {
    // Without a login, command is never called, so its request is not sent. StatusScreen still
    // reads the status words from the controller.
    if (!link_.LoggedIn()) {
        StatusScreen();
        return;
    }
    // The status is read again after the command, so the box shows the state the command led to.
    if (command() == LinkStatus::Ok) StatusScreen();
}

void Program::StatusScreen() {
    plat::Screen &s = p_.screen;
    Words words;
    // The exchange comes before any drawing, so a failed read returns with the screen untouched
    // and nothing to restore.
    if (link_.Exchange(link_.Requests().ReadWords(word::kStatus, 5)) != LinkStatus::Ok) return;
    words = link_.Reply().Words(plclink::kReadWordsDataOffset, 5);
    // Five consecutive words were read, so index 0 is word 101 and index 4 is word 105.
    const uint16_t s1 = words[0], s5 = words[4];
    frame_.SaveScreen(5, 21, 10, 70);
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    DrawBox(s, 5, 21, 10, 58);
    s.Write(6, 37, "Status");
    for (const StatusLine &l : kStatusLines)
        s.Write(l.row, l.labelColumn, l.label);
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    for (const StatusLine &l : kStatusLines) {
        const uint16_t w = l.word == 1 ? s1 : s5;
        // Shifts the line's bit down to position 0 and tests it. With s1 = 0x0040 only bit 6 is
        // set: Controller shows STOP, while CPU Type (bit 8) shows 24 and Memory Protect (bit 5)
        // shows ON.
        s.Write(l.row, l.labelColumn == 12 ? 31 : 61, (w >> l.bit) & 1 ? l.set : l.clear);
    }
    for (const StopState &st : kStopStates)
        if ((s5 >> st.bit) & 1) s.Write(st.row, 41, st.text);
    if (!link_.LoggedIn()) s.Write(20, 14, "NOT LOGGED IN");
    frame_.WaitKey();
    // Must name the same rectangle as the save above.
    frame_.RestoreScreen(5, 21, 10, 70);
}

void Program::ReferenceSizes() {
    plat::Screen &s = p_.screen;
    ReferenceLayout layout;
    // As in StatusScreen, reading first means that a failure leaves no half-drawn box.
    if (transfers_.ReadReferenceLayout(layout) != LinkStatus::Ok) return;
    frame_.SaveScreen(5, 13, 15, 35);
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    DrawBox(s, 5, 13, 15, 18);
    s.Write(6, 17, "Reference Sizes");
    const char *labels[] = {"0xxxx's", "1xxxx's", "3xxxx's", "4xxxx's"};
    const uint16_t values[] = {layout.quantities.q0, layout.quantities.q1, layout.quantities.q3,
                               layout.quantities.q4};
    for (int i = 0; i < 4; ++i)
        s.Write(8 + i, 17, labels[i]);
    frame_.UseColours(slot::ValueFg, slot::WorkBg);
    // Five columns hold the largest 16-bit value, 65535. The labels and values are drawn in
    // separate loops so that each colour pair is set only once.
    for (int i = 0; i < 4; ++i)
        s.Write(8 + i, 26, plat::RightAligned(values[i], 5));
    frame_.WaitKey();
    frame_.RestoreScreen(5, 13, 15, 35);
}

// ---------------------------------------------------------------------------
// Diagnostics

void Program::OpenDiagnosticWindow() {
    // Saves only on the first opening. A second save would take the window itself as the
    // background, and closing would then bring the window back. The box is redrawn either way,
    // which empties it.
    if (!diagnosticShown_) frame_.SaveScreen(7, 14, 5, 75);
    diagnosticShown_ = true;
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    DrawBox(p_.screen, 7, 14, 5, 68);
}

void Program::CloseDiagnosticWindow() {
    // Does nothing when the window is not open, so MenuLoop can call it on every turn.
    if (diagnosticShown_) frame_.RestoreScreen(7, 14, 5, 75);
    diagnosticShown_ = false;
}

// Four holding registers at a time from 0 to 256, always from station 1.
void Program::MemoryDump() {
    TraceOn trace(link_);
    OpenDiagnosticWindow();
    p_.screen.Write(13, 7, "[ESC] - Cancel   [F1] - Pause");
    // Built for station 1 directly and not taken from link_.Requests(), so the address set in the
    // parameters box has no effect here.
    const plclink::RequestBuilder station1(1, plclink::kPcxferProgramming);
    for (int start = 0; start <= 256; ++start) {
        // Neither the status nor the reply is used: what the user sees comes from the trace, and a
        // failed exchange simply moves on to the next start.
        link_.Exchange(station1.ReadHoldingRegisters(start, 4));
        // Polling does not wait, so the dump runs on until a key is there. Esc ends it, F1 holds
        // it until another key, and other keys are ignored.
        const auto key = p_.keyboard.Poll();
        if (!key) continue;
        if (key->ch == common::kEsc) break;
        if (common::IsExtended(*key, common::scan::F1)) frame_.WaitKey();
    }
    // Keeps the last frames on screen, after Esc as well as after a full run, until a key is
    // pressed.
    frame_.WaitKey();
    CloseDiagnosticWindow();
}

void Program::MemoryRead() {
    TraceOn trace(link_);
    OpenDiagnosticWindow();
    plat::Screen &s = p_.screen;
    s.Write(13, 7, "[ESC] - Cancel   [A]ddress");
    s.Write(13, 40, "Addr:       Quan: ");
    // Each round asks for an address and a quantity, reads, and then waits. Esc in either field
    // leaves the loop.
    for (;;) {
        const common::FieldResult addr = frame_.FieldEdit(3, 13, 47, "", 1);
        if (addr.escaped()) break;
        const common::FieldResult quan = frame_.FieldEdit(3, 13, 59, "", 1);
        if (quan.escaped()) break;
        // A reply holds at most 46 words.
        const long n = common::FieldNumber(quan.text);
        // A quantity outside 1-46 sends nothing, yet the wait below still applies, so A is needed
        // to try again. The range also means that the cast to uint8_t loses nothing.
        if (n >= 1 && n <= 46) {
            link_.SetTraceRow(6);
            link_.Exchange(link_.Requests().ReadWords(common::FieldNumber(addr.text),
                                                      static_cast<uint8_t>(n)));
        }
        bool again = false;
        while (!again) {
            const plat::KeyCode k = frame_.WaitKey();
            if (k.ch == common::kEsc) {
                CloseDiagnosticWindow();
                // Closes and returns from here because a break would leave only the inner loop.
                // Keys other than Esc and A are swallowed.
                return;
            }
            again = k.ch == 'A' || k.ch == 'a';
        }
    }
    CloseDiagnosticWindow();
}

void Program::MemoryWrite() {
    TraceOn trace(link_);
    OpenDiagnosticWindow();
    plat::Screen &s = p_.screen;
    s.Write(13, 7, "[ESC] - Cancel");
    s.Write(13, 40, "Addr: ");
    for (;;) {
        const common::FieldResult addr = frame_.FieldEdit(4, 13, 46, "", 1);
        if (addr.escaped()) break;
        const common::FieldResult value = frame_.FieldEdit(65, 11, 7, "", 1);
        if (value.escaped()) break;
        const long v = common::FieldNumber(value.text);
        // Values are typed as signed 16-bit numbers; one outside that range writes nothing and the
        // address is asked for again. A register pattern above 32767 is entered as its negative:
        // 40000 as -25536.
        if (v < -32768 || v > 32767) continue; // not a word
        // The mask gives the two's complement word: -1 becomes 0xFFFF.
        const uint16_t w[] = {static_cast<uint16_t>(v & 0xFFFF)};
        link_.Exchange(link_.Requests().WriteWords(common::FieldNumber(addr.text), w));
    }
    CloseDiagnosticWindow();
}

// The user types the request byte by byte, station and function included.
void Program::TypedRequest() {
    plat::Screen &s = p_.screen;
    frame_.SaveScreen(1, 25, 5, 20);
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    DrawBox(s, 1, 25, 5, 13);
    s.Write(24, 6, "  -1 = QUIT");
    std::vector<uint8_t> bytes;
    // i numbers the byte being asked for and advances only when one is accepted, so it stays one
    // ahead of bytes.size(). The list closes by itself two bytes short of kMaxRequestBytes.
    for (int i = 1; bytes.size() < plclink::kMaxRequestBytes - 2;) {
        // Cycles through rows 2 to 23, inside the box and above the hint on row 24: byte 1 is
        // asked on row 3, byte 21 on row 23, byte 22 on row 2, and byte 23 on row 3 again.
        const int row = (i % 22) + 2;
        frame_.UseColours(slot::DialogFg, slot::DialogBg);
        s.Write(row, 6, plat::RightAligned(i, 3));
        const common::FieldResult r = frame_.FieldEdit(4, row, 10, "", 1);
        // Esc drops everything typed and sends nothing, unlike -1, which ends the list and sends
        // what it holds.
        if (r.escaped()) {
            frame_.RestoreScreen(1, 25, 5, 20);
            return;
        }
        const long v = common::FieldNumber(r.text);
        if (v == -1) break;
        if (v < 0 || v > 255) continue; // not a byte: asked again
        bytes.push_back(static_cast<uint8_t>(v));
        ++i;
    }
    // Restored before the diagnostic window opens, because the two areas overlap. Otherwise the
    // window would save part of this list as its background and bring it back on closing.
    frame_.RestoreScreen(1, 25, 5, 20);
    TraceOn trace(link_);
    OpenDiagnosticWindow();
    link_.SetTraceRow(8);
    // A request needs at least its station and function bytes; with fewer, the window still opens
    // but nothing is sent.
    if (bytes.size() >= 2) link_.Exchange(plclink::LinkRequest{bytes});
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    s.Write(13, 7, "Any Key to Return");
    frame_.WaitKey();
    CloseDiagnosticWindow();
}

// ---------------------------------------------------------------------------
// Communication parameters

void Program::DrawParameter(int field, bool current) {
    // Draws one of the seven fields, highlighted when current. Field n stands on row 9 + n, and
    // the options text takes row 17 as well.
    plat::Screen &s = p_.screen;
    if (current)
        frame_.UseColours(slot::ValueFg, slot::WorkBg);
    else
        frame_.UseColours(slot::DialogFg, slot::DialogBg);
    // The table holds five characters for each rate and baudIndex counts from 1: index 1 starts at
    // offset 0, index 3 at offset 10. An index of 0 would point before the table.
    const std::string baud(plclink::kBaudTable.substr(5 * comm_.baudIndex - 5, 5));
    switch (field) {
    case 1:
        s.Write(10, 27, "Port:               " + RightAligned(comm_.port, 5));
        break;
    case 2:
        s.Write(11, 27, "Baud:               " + baud);
        break;
    case 3:
        // The address is kept in link_; the other six fields come from comm_.
        s.Write(12, 27, "Pc Address:           " + plat::RightAligned(link_.Station(), 3));
        break;
    case 4:
        s.Write(13, 27, "Data Bits:            " + plat::RightAligned(comm_.dataBits, 3));
        break;
    case 5:
        s.Write(14, 27, "Stop Bits:            " + plat::RightAligned(comm_.stopBits, 3));
        break;
    case 6:
        s.Write(15, 27, "Parity:              " + comm_.parity);
        break;
    case 7: {
        s.Write(16, 27, "Options:");
        const std::string &o = comm_.options;
        // Only the last 28 characters fit between the box's sides, so a text of 30 shows its
        // characters 3 to 30. Padding a shorter one erases what was there before.
        std::string tail = o.size() > 28 ? o.substr(o.size() - 28) : o;
        tail.resize(28, ' ');
        s.Write(17, 26, tail);
        break;
    }
    }
}

void Program::CommParameters() {
    plat::Screen &s = p_.screen;
    frame_.SaveScreen(7, 18, 25, 55);
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    DrawBox(s, 7, 18, 25, 28);
    s.Write(8, 32, "Comm. Parameters");
    int field = 1;
    for (int f = 1; f <= 7; ++f)
        DrawParameter(f, f == field);
    for (;;) {
        const plat::KeyCode k = frame_.WaitKey();
        if (common::IsExtended(k, common::scan::Up) || common::IsExtended(k, common::scan::Down)) {
            DrawParameter(field, false);
            // Wraps at both ends: Up from 1 goes to 7, and Down from 7 goes to 1.
            field = common::IsExtended(k, common::scan::Up) ? (field == 1 ? 7 : field - 1)
                                                            : (field == 7 ? 1 : field + 1);
            DrawParameter(field, true);
            continue;
        }
        if (k.ch == common::kEnter) {
            frame_.RestoreScreen(7, 18, 25, 55);
            frame_.SetStep(kStepParameters);
            comm_.text = plclink::BuildSettings(comm_);
            frame_.Settings().Line(12) = comm_.text;
            frame_.WriteProjectSettings();
            return;
        }
        if (k.ch == common::kEsc) {
            frame_.RestoreScreen(7, 18, 25, 55);
            return;
        }
        // Only printable characters act on a field. On port, baud and parity any of them steps to
        // the next choice; on the number fields it becomes the first character of the entry.
        if (k.ch < 32 || k.ch > 126) continue;
        frame_.UseColours(slot::ValueFg, slot::WorkBg);
        const std::string typed(1, static_cast<char>(k.ch));
        switch (field) {
        case 1:
            // Any port other than COM1:, not just COM2:, changes to COM1:.
            comm_.port = comm_.port == "COM1:" ? "COM2:" : "COM1:";
            break;
        case 2:
            // Steps a 1-based index round the table: the last entry gives remainder 0 and so
            // returns to 1.
            comm_.baudIndex = comm_.baudIndex % plclink::kBaudEntries + 1;
            break;
        case 3: {
            const auto r = frame_.FieldEdit(3, 12, 49, typed, 2);
            if (!r.escaped()) link_.SetStation(static_cast<int>(common::FieldNumber(r.text)));
            break;
        }
        case 4:
            frame_.FieldEdit(3, 13, 49, typed, 2);
            break; // always 8
        case 5: {
            const auto r = frame_.FieldEdit(3, 14, 49, typed, 2);
            if (!r.escaped()) comm_.stopBits = static_cast<int>(common::FieldNumber(r.text));
            break;
        }
        case 6:
            // The cycle is EVEN, ODD, NONE, and an unknown value becomes EVEN. The blank in "ODD "
            // belongs to the value: the comparison needs it, and the equal length lets a redraw
            // cover the old word.
            comm_.parity = comm_.parity == "EVEN"   ? "ODD "
                           : comm_.parity == "ODD " ? "NONE"
                                                    : "EVEN";
            break;
        case 7: {
            // Starts from the present options instead of the typed key, which here only opens the
            // field.
            const auto r = frame_.FieldEdit(28, 17, 26, comm_.options, 1);
            if (!r.escaped()) comm_.options = r.text;
            break;
        }
        }
        p_.screen.ShowCursor(false);
        // Redrawn from the stored value, so after an Esc in the field the old value is shown
        // again.
        DrawParameter(field, true);
    }
}

} // namespace

void RunPcxfer(plat::Platform &platform) {
    Program program(platform);
    program.Run();
}

} // namespace pcxfer
