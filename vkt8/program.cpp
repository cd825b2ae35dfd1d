/*
 * Runs the on-line module from start-up through its menus to the exit. StartUp loads colours and
 * settings and draws the editor, then RunMenu calls the item methods, which return false to stay
 * in the menu. The items share settings_, controller_, mnemonicFile_ and controllerStopped_; the
 * last is refreshed by ShowStatus and decides which controller commands are accepted. Many steps
 * record themselves with SetStep, and Fail puts the latest one into its error text, so a new step
 * should set its own before work that can throw.
 */
#include "vkt8/program.h"

#include <cctype>
#include <cstdlib>

#include "common/file_name.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/launcher.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "vkt8/texts.h"
#include "vkt8/vkt8.h"

namespace vkt8 {

using namespace plat::literals;

namespace {

constexpr std::string_view kColourFile = "VKT7.INI";
constexpr std::string_view kSettingsFile = "VKT7.CFG";

// A whole number typed at a prompt: blanks around digits, at most 9 digits.

} // namespace

Program::Program(plat::Platform &platform)
    : p_(platform),
      frame_(platform, {.title = "╡ Ladder Editor ╞"_cp, .banner = "VKT K12/K16 ONLINE"}),
      screens_(frame_), link_(platform.serial, screens_), references_(screens_, link_, controller_),
      messages_(screens_, link_, controller_),
      editor_({screens_, link_, controller_, mnemonicFile_, platform.files, controllerStopped_,
               [this] { references_.Run(); },
               [this] {
                   // The idle callback set below can still reach PowerFlowPass while the message
                   // editor waits for keys, so power flow is disallowed for that time and allowed
                   // again once Run returns.
                   editor_.SetPowerFlowAllowed(false);
                   messages_.Run();
                   editor_.SetPowerFlowAllowed(true);
               }}) {
    screens_.SetIdle(
        [this] { return references_.Shown() ? references_.IdlePass() : editor_.PowerFlowPass(); });
}

void Program::EndModule(std::string_view message) {
    // Both messages come before the link is closed and control is handed to the launcher.
    screens_.Message(message);
    screens_.Message(msg::MustBeRestarted);
    link_.Close();
    p_.launcher.EndToOs();
}

void Program::StartUp() {
    frame_.SetStep(where::StartUp);
    // The colour file is required, unlike the settings file. Without it there is no colour table
    // yet, so the text is written straight to the screen, and keys other than Enter are discarded.
    if (!p_.files.Exists(kColourFile)) {
        p_.screen.Write(2, 1, msg::ColourFileMissing);
        while (frame_.WaitKey().ch != common::kEnter) {
        }
        p_.launcher.EndToOs();
    }
    frame_.Colours() = common::ParseColourTable(p_.files.ReadLines(kColourFile));
    // Follows the colour table, which says whether the display is in colour.
    p_.screen.SetMonochrome(!frame_.Colours().Colour());
    std::vector<std::string> lines;
    try {
        lines = p_.files.ReadLines(kSettingsFile);
    } catch (const plat::IoError &) {
        // No settings: every connection setting keeps its default.
    }
    // From an empty list this yields the defaults. It has to precede OpenMnemonicFile, which takes
    // its name from the settings.
    settings_ = SettingsFromConfig(lines);
    controller_.Renumber();
    OpenMnemonicFile(settings_.mnemonicFile);
    DrawEditor();
}

void Program::DrawEditor() {
    screens_.DrawEditorScreen();
    editor_.Draw();
}

void Program::OpenMnemonicFile(const std::string &name) {
    frame_.SetStep(where::Mnemonics);
    // An empty or unusable name leaves no file open and shows nothing; a caller that wants to tell
    // the user tests mnemonicFile_ afterwards. The name may be mnemonicFile_ itself, because the
    // conditional makes a new string before the assignment.
    mnemonicFile_ = !name.empty() && mnemonic::IsUsable(p_.files, name) ? name : std::string();
}

void Program::Run() {
    try {
        StartUp();
        RunMenu(screens_, TopMenu());
    } catch (const plat::IoError &e) {
        // An I/O error is reported with its own code, other standard exceptions with 1000.
        Fail(e.code);
    } catch (const std::exception &) {
        Fail(1000);
    }
}

void Program::Fail(int code) {
    // The number shown as the line is the step last set on the frame.
    EndModule(std::string(msg::ErrorInLine) + NumberText(frame_.Step()) +
              std::string(msg::ErrorType) + std::to_string(code));
}

Menu Program::TopMenu() {
    auto item = [this](std::string label, bool (Program::*action)()) {
        return MenuItem{std::move(label), [this, action] { return (this->*action)(); }};
    };
    // Labels must be spelt as in the text and listed in its order, because the column search for
    // each one starts after the one before. Quit has to stay last, since Escape runs the last
    // item.
    return Menu{"Login  Logout Editer  Stop  Start  Clear  Status Ports  Mnfile Quit",
                {item("Login", &Program::LoginItem),
                 item("Logout", &Program::LogoutItem),
                 item("Editer", &Program::EditorItem),
                 item("Stop", &Program::StopItem),
                 item("Start", &Program::StartItem),
                 item("Clear", &Program::ClearItem),
                 item("Status", &Program::StatusItem),
                 {"Ports",
                  [this] {
                      // The port menu runs inside this action. Its Prev ends the inner loop, and
                      // the false below keeps the top menu running.
                      RunMenu(screens_, PortMenu());
                      return false;
                  }},
                 item("Mnfile", &Program::MnemonicFileItem),
                 item("Quit", &Program::QuitItem)}};
}

// ---------------------------------------------------------------- connection

bool Program::LoginItem() {
    frame_.SetStep(where::Login);
    if (link_.LoggedIn()) {
        screens_.Message(msg::LoginAlreadyActivated);
        return false;
    }
    screens_.Show(msg::LoginActive);
    switch (Login(link_, settings_, controller_)) {
    case LoginOutcome::PortError:
        // No break follows, so this case counts on EndModule not returning.
        EndModule(msg::SerialPortError);
    case LoginOutcome::CommunicationError:
        screens_.Message(msg::CommunicationError);
        return false;
    case LoginOutcome::DimAwareness:
        screens_.Message(msg::DimAwareness);
        return false;
    case LoginOutcome::AlreadyActive:
        screens_.Message(msg::LoginAlreadyActivated);
        return false;
    case LoginOutcome::Done:
        break;
    }
    // Checks the current mnemonic file again, so a name that is no longer usable is dropped before
    // the status screen shows it.
    OpenMnemonicFile(mnemonicFile_);
    screens_.ClearRow2();
    ShowStatus();
    return false;
}

bool Program::LogoutItem() {
    frame_.SetStep(where::Login);
    if (!link_.LoggedIn()) {
        screens_.Message(msg::NotLoggedIn);
        return false;
    }
    Logout(link_);
    screens_.Message(msg::LogoutCompleted);
    return false;
}

bool Program::EditorItem() {
    frame_.SetStep(where::Editor);
    if (!link_.LoggedIn()) {
        screens_.Message(msg::NotLoggedIn);
        return false;
    }
    editor_.RunEditorMenu();
    return false;
}

// ---------------------------------------------------------------- commands

void Program::ShowStatus() {
    frame_.SetStep(where::Status);
    std::optional<StatusWords> status = ReadStatus(link_);
    if (!status) {
        // While logged out, Send has its own message for the refusal, so a second one is held
        // back.
        if (link_.LoggedIn()) screens_.Message(msg::CommunicationError);
        return;
    }
    // ControllerCommand compares against this flag, not against a fresh reading, which is why the
    // commands end by showing the status again.
    controllerStopped_ = status->Stopped();
    screens_.StatusScreen(controller_, *status, mnemonicFile_);
}

bool Program::StatusItem() {
    if (!link_.LoggedIn()) {
        screens_.Message(msg::NotLoggedInCommand);
        return false;
    }
    ShowStatus();
    return false;
}

bool Program::ControllerCommand(bool wantStopped, std::string_view request,
                                const plclink::LinkRequest &command) {
    frame_.SetStep(where::Commands);
    if (!link_.LoggedIn()) {
        screens_.Message(msg::NotLoggedInCommand);
        return false;
    }
    // Stop passes false and is refused with the not-running message if the controller is already
    // stopped. Start and Clear pass true and are refused with the not-stopped message while it
    // runs.
    if (controllerStopped_ != wantStopped) {
        screens_.Message(wantStopped ? msg::ControllerNotStopped : msg::ControllerNotRunning);
        return false;
    }
    if (!screens_.Confirm(request)) return false;
    // The result of Send is not passed on: true means that the user confirmed and the command was
    // tried. The callers then read the status to show the state the controller is really in.
    link_.Send(command);
    return true;
}

bool Program::StopItem() {
    // Building the request sends nothing; it goes out only after the login, state and confirmation
    // checks in ControllerCommand.
    plclink::LinkRequest stop = link_.Programming().Stop();
    stop.acknowledgePolling = true;
    if (ControllerCommand(false, "STOP CONTROLLER", stop)) ShowStatus();
    return false;
}

bool Program::StartItem() {
    plclink::LinkRequest start = link_.Programming().Start();
    start.acknowledgePolling = true;
    if (ControllerCommand(true, "START CONTROLLER", start)) ShowStatus();
    return false;
}

bool Program::ClearItem() {
    if (ControllerCommand(true, "CLEAR CONTROLLER", link_.Connection().ClearLogic())) {
        // The editor must forget its network before the redraw, or the cleared logic would be
        // drawn again. The status is read last so that its screen comes after the editor's.
        editor_.Forget();
        DrawEditor();
        ShowStatus();
    }
    return false;
}

// ---------------------------------------------------------------- ports

Menu Program::PortMenu() {
    // Items made here pass through ChangePort and its login check. Viewp and Monitr go round it,
    // as they leave the connection settings alone.
    auto change = [this](std::string label, void (Program::*action)()) {
        return MenuItem{std::move(label), [this, action] { return ChangePort(action); }};
    };
    return Menu{"Viewp  Addrss  Baud  Parity Stbits Monitr Prev",
                {{"Viewp", [this] { return ViewPorts(); }},
                 change("Addrss", &Program::AskAddress),
                 change("Baud", &Program::NextBaud),
                 change("Parity", &Program::NextParity),
                 change("Stbits", &Program::ToggleStopBits),
                 {"Monitr", [this] { return ToggleMonitor(); }},
                 {"Prev", [this] {
                      screens_.ClearRow2();
                      return true;
                  }}}};
}

bool Program::ViewPorts() {
    frame_.SetStep(where::Ports);
    screens_.Message(ViewSettings(settings_));
    return false;
}

bool Program::ChangePort(void (Program::*change)()) {
    frame_.SetStep(where::Ports);
    // Settings stay fixed during a session; Login is handed settings_, so changes are made while
    // logged out.
    if (link_.LoggedIn()) {
        screens_.Message(msg::InvalidWhileLoggedIn);
        return false;
    }
    (this->*change)();
    return false;
}

void Program::AskAddress() {
    std::optional<long> address = TypedNumber(screens_.Prompt(msg::EnterPcAddress));
    // An empty answer, one that is no number and one outside 1 to 247 get the same message, and
    // the old address stays.
    if (!address || *address < 1 || *address > 247) {
        screens_.Message(msg::BadAddress);
        return;
    }
    settings_.pcAddress = static_cast<int>(*address);
    ViewPorts();
}

void Program::NextBaud() {
    // The step after the last entry wraps to index 0, so repeated choices cycle through the table.
    settings_.baudIndex = (settings_.baudIndex + 1) % kBaudEntries;
    ViewPorts();
}

void Program::NextParity() {
    settings_.parityIndex = (settings_.parityIndex + 1) % 3;
    ViewPorts();
}

void Program::ToggleStopBits() {
    // Swaps 0 and 1, and relies on the index being one of the two.
    settings_.stopBitIndex = 1 - settings_.stopBitIndex;
    ViewPorts();
}

bool Program::ToggleMonitor() {
    common::ColourTable &colours = frame_.Colours();
    // The new mode is worked out before the slot is overwritten, because Colour() reads the
    // current table.
    bool colour = !colours.Colour();
    colours.slot[common::slot::Adapter] = colour ? 1 : 0;
    p_.screen.SetMonochrome(!colour);
    // The names lie in one string as 9-character fields, the monochrome one at 0 and the colour
    // one at 9.
    screens_.Message(std::string(msg::MonitorType) +
                     std::string(kMonitorNames.substr(colour ? 9 : 0, 9)));
    return false;
}

// ---------------------------------------------------------------- mnemonics, exit

bool Program::MnemonicFileItem() {
    frame_.SetStep(where::Mnemonics);
    screens_.ClearRow2();
    std::string name = plat::Trim(screens_.Prompt(msg::EnterMnemonicFile));
    // A name that cannot be used is refused and the open file stays open.
    if (const std::string fault = common::FileNameFault(name); !name.empty() && !fault.empty()) {
        screens_.Message(fault + ": " + name);
        return false;
    }
    // From here the old file is given up. An empty answer therefore just closes it, and a
    // well-formed name that cannot be used leaves none open and is reported as not found.
    mnemonicFile_.clear();
    if (name.empty()) return false;
    OpenMnemonicFile(name);
    if (mnemonicFile_.empty()) screens_.Message(msg::FileNotFound);
    return false;
}

bool Program::QuitItem() {
    frame_.SetStep(where::Exit);
    switch (screens_.ExitBox()) {
    case Screens::ExitChoice::Cancel:
        return false;
    case Screens::ExitChoice::Dos:
        // The link is closed before control leaves the module. As with the login port error, no
        // break follows, so the case counts on EndToOs not returning.
        link_.Close();
        p_.screen.SetColour(7, 0);
        p_.screen.Clear();
        p_.launcher.EndToOs();
    case Screens::ExitChoice::Offline:
        link_.Close();
        // Tested before the replacement is tried, so a missing off-line module ends with a
        // message. The link is already closed by then, and EndModule closes it once more.
        if (!p_.launcher.CanStart("MAINMENU")) EndModule(msg::OfflineModuleNotFound);
        p_.launcher.ReplaceWith("MAINMENU");
    }
    return false;
}

// ---------------------------------------------------------------- entry

void RunVkt8(plat::Platform &platform) {
    // The program object lives for this one statement, so its link, screens and editors last
    // exactly as long as Run.
    Program(platform).Run();
}

} // namespace vkt8
