/*
 * Runs the LADTOOLS session: it loads colours and settings, draws the frame, and then works
 * through nested menu bars whose items prompt for parameters or start a utility. Utilities share
 * one set of parameters, one environment and one error list, so a name typed in one is still set
 * in the next. File work runs under a FileStep, which records what to show if it fails.
 * RunUtilityBar keeps the session going after a refused file, while other file errors rise to Run,
 * which shows them and leaves for the main menu.
 */
#include "ladtools/program.h"

#include <cerrno>
#include <exception>

#include "common/colour_table.h"
#include "common/file_name.h"
#include "ladtools/check.h"
#include "ladtools/ladtools.h"
#include "ladtools/text.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/launcher.h"
#include "platform/screen.h"

namespace ladtools {

using namespace plat::literals;
namespace slot = common::slot;

namespace {

constexpr std::string_view kColourFile = "VKT7.INI";
constexpr std::string_view kSettingsFile = "VKT7.CFG";

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Text of blanks only gives an empty string, which the prompts take as no answer.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// A network number as typed: 0 when no number stands there.
long NetworkAnswer(std::string_view answer) {
    // At most nine characters are converted, so a long run of digits cannot exceed a 32-bit long.
    return common::FieldNumber(answer.substr(0, std::min<std::size_t>(answer.size(), 9)));
}

} // namespace

// Keeps the enclosing step and its text for the destructor, so steps can be nested. The count of
// exceptions in flight is taken now, to tell later whether this scope ended by a throw.
Ladtools::FileStep::FileStep(Ladtools &tools, int step, std::string text)
    : tools_(tools), step_(tools.step_), text_(std::move(tools.stepText_)),
      exceptions_(std::uncaught_exceptions()) {
    tools_.step_ = step;
    tools_.stepText_ = std::move(text);
}

Ladtools::FileStep::~FileStep() {
    // More exceptions in flight than at the start means the scope is being unwound. The failing
    // step then stays in place for FileError, and enclosing FileSteps leave it alone in the same
    // way. A normal end restores the step that was set before.
    if (std::uncaught_exceptions() > exceptions_) return;
    tools_.step_ = step_;
    tools_.stepText_ = std::move(text_);
}

void Ladtools::SaveOutput(const OutputFiles &out) {
    FileStep s(*this, step::WriteOutput, std::string(out.program) + "  FILE ERROR");
    try {
        SaveWithEnvironment(p.files, out.program, out.records, out.environment,
                            out.environmentText);
    } catch (const plat::IoError &e) {
        // Both files are written in one call, so the name in the error tells which one failed. The
        // step set here survives the rethrow because FileStep's destructor does not restore during
        // unwinding.
        if (e.name == out.environment) {
            step_ = out.environmentStep;
            stepText_ = out.environmentError;
        }
        throw;
    }
}

std::string Ladtools::CopiedSourceEnvironment() {
    FileStep s(*this, step::CopyEnvironment, params.sourceEnvironment + " FILE ERROR");
    return CopiedEnvironment(p.files, params.sourceEnvironment);
}

// The error list keeps a reference to the frame's colour table, so frame must be declared before
// errors in the class. ReadColours assigns into that same table, and the list therefore sees the
// colours read later.
Ladtools::Ladtools(plat::Platform &platform)
    : p(platform), frame(platform, {}), errors(platform, frame.Colours()) {}

void Ladtools::Run() {
    try {
        // Colours come first because everything drawn afterwards uses them, and settings come
        // before the bars, which show their parameters.
        ReadColours();
        ReadSettings();
        DrawScreen();
        MainBar();
    } catch (const plat::IoError &e) {
        FileError(e);
    }
}

// The number after "ERROR IN LINE" is the step constant, such as 40 for reading the source, not a
// line of the code. The function does not return: after a key it leaves for the main menu.
void Ladtools::FileError(const plat::IoError &error) {
    const std::string text = "ERROR IN LINE " + std::to_string(step_) + "  ERROR TYPE " +
                             std::to_string(error.code) + "  " + stepText_;
    Write(25, 2, Fit(text, 78), slot::FrameFg, slot::FrameBg);
    p.screen.ShowCursor(false);
    frame.WaitKey();
    frame.ExitToMainMenu();
}

// ---------------------------------------------------------------- start

void Ladtools::ReadColours() {
    FileStep s(*this, step::ReadColours, "VKT7.INI FILE ERROR");
    frame.Colours() = common::ParseColourTable(p.files.ReadLines(kColourFile));
    p.screen.SetMonochrome(!frame.Colours().Colour());
    p.screen.SetBorder(frame.Colours()[slot::Border]);
}

// VKT7.CFG is only read: a file of two lines is completed here, in memory.
void Ladtools::ReadSettings() {
    FileStep s(*this, step::ReadSettings, "VKT7.CFG FILE ERROR");
    const common::ParsedSettings parsed =
        common::ParseProjectSettings(p.files.ReadLines(kSettingsFile));
    // A settings file that is too short is raised as an IoError, so it ends the program through
    // FileError just as a missing one does.
    if (parsed.form == common::SettingsForm::TooShort)
        throw plat::IoError(common::kSettingsTooShort, "read", std::string(kSettingsFile));
    settings = parsed.settings;
    if (parsed.form == common::SettingsForm::TwoLines) {
        settings.Line(13) = settings.ProjectBase() + ".evn";
        settings.Line(5).clear();
    }
    params.source = settings.ProjectBase();
    params.sourceEnvironment = settings.EnvironmentFile();
    params.list = settings.ListDevice();
    params.index = settings.IndexFile();
    params.mnemonics = settings.MnemonicFile();
}

// ---------------------------------------------------------------- screen

void Ladtools::Write(int row, int column, std::string_view text, int fgSlot, int bgSlot) {
    frame.UseColours(fgSlot, bgSlot);
    p.screen.Write(row, column, text);
}

void Ladtools::Display(int row, int column, std::string_view text) {
    Write(row, column, text, slot::WorkFg, slot::WorkBg);
}

void Ladtools::BlankRow(int row) {
    Write(row, 1, std::string(80, ' '), slot::MessageFg, slot::MessageBg);
}

void Ladtools::DrawScreen() {
    p.screen.ShowCursor(false);
    for (int row = 1; row <= 4; ++row)
        BlankRow(row);
    frame.UseColours(slot::FrameFg, slot::FrameBg);
    plat::Screen &s = p.screen;
    // The parts add up to the 80 columns: 1 corner, 26 bars, 20 for the title with its ends, 32
    // bars and 1 corner.
    s.Write(5, 1,
            BoxLine("╠"_cp, "═"_cp, 26, "╡ Ladder Utilities ╞"_cp) +
                BoxLine("", "═"_cp, 32, "╣"_cp));
    for (int row = 6; row <= 24; ++row)
        s.Write(row, 1, BoxLine("║"_cp, " ", 78, "║"_cp));
    s.Write(25, 1, BoxLine("╚"_cp, "═"_cp, 78, "╝"_cp));
}

// Redraws rows 20-24 as plain framed rows, which also removes the dividing line that
// ErrorList::Prepare puts on row 20.
void Ladtools::BlankErrorArea() {
    frame.UseColours(slot::FrameFg, slot::FrameBg);
    for (int row = 20; row <= 24; ++row)
        p.screen.Write(row, 1, BoxLine("║"_cp, " ", 78, "║"_cp));
}

void Ladtools::ShowOutcome(std::string_view text) {
    BlankErrorArea();
    Display(22, 18, text);
}

// ---------------------------------------------------------------- prompts

std::string Ladtools::Ask(std::string_view prompt) {
    BlankRow(4);
    frame.UseColours(slot::MessageFg, slot::MessageBg);
    p.screen.Write(4, 1, prompt);
    p.screen.Locate(4, 1 + static_cast<int>(prompt.size()));
    // The input takes what is left of the row: after the 8 characters of "SOURCE= " it starts at
    // column 9 and has 72 positions, ending at column 80.
    const int room = 80 - static_cast<int>(prompt.size());
    std::string answer = plat::LineInput(p.screen, p.keyboard, room, false);
    p.screen.ShowCursor(false);
    return Trimmed(answer);
}

void Ladtools::Refuse(std::string_view text) {
    frame.UseColours(slot::MessageFg, slot::MessageBg);
    p.screen.Write(4, 40, text);
    p.screen.Locate(4, 40 + static_cast<int>(text.size()));
    // The typed line is dropped; reading it holds the refusal on the screen until the user has
    // answered.
    plat::LineInput(p.screen, p.keyboard, 40 - static_cast<int>(text.size()), false);
    p.screen.ShowCursor(false);
    BlankRow(4);
}

bool Ladtools::Usable(std::string_view name, const std::string &fault) {
    // An empty answer is no fault: nothing is shown and the parameter keeps its value.
    if (name.empty()) return false;
    if (fault.empty()) return true;
    Refuse(fault);
    return false;
}

void Ladtools::PromptSource(std::string_view prompt) {
    const std::string answer = Ask(prompt);
    if (Usable(answer, common::BaseNameFault(answer))) {
        params.source = answer;
        // Set together with the source, so the two always name a pair. This replaces the
        // environment file taken from the settings.
        params.sourceEnvironment = EnvironmentName(answer);
    }
    BlankRow(4);
}

void Ladtools::PromptOutput(std::string_view prompt) {
    const std::string answer = Ask(prompt);
    if (Usable(answer, common::BaseNameFault(answer))) {
        params.output = answer;
        params.outputEnvironment = EnvironmentName(answer);
    }
    BlankRow(4);
}

void Ladtools::PromptList(std::string_view prompt) {
    const std::string answer = Ask(prompt);
    if (Usable(answer, common::ListNameFault(answer))) params.list = answer;
    BlankRow(4);
}

// A network number within low..high for `network`; anything else refused.
bool Ladtools::PromptNetwork(std::string_view prompt, std::string_view refusal, int &network,
                             int low, int high) {
    const std::string answer = Ask(prompt);
    bool taken = false;
    if (!answer.empty()) {
        // Text without a number gives 0, which is refused because both callers pass a lower bound
        // of at least 1.
        const long n = NetworkAnswer(answer);
        taken = n >= low && n <= high;
        if (taken)
            network = static_cast<int>(n);
        else
            Refuse(refusal);
    }
    BlankRow(4);
    return taken;
}

void Ladtools::PromptFrom(std::string_view prompt, std::string_view refusal) {
    // Each end is bounded by the other, so from never passes to. With 10 to 20 set, a FROM of 30
    // is refused until TO has been raised.
    PromptNetwork(prompt, refusal, params.from, 1, params.to);
}

void Ladtools::PromptTo(std::string_view prompt, std::string_view refusal) {
    PromptNetwork(prompt, refusal, params.to, params.from, 9999);
}

bool Ladtools::OutputIsSource() {
    return SameName(params.output, params.source);
}

bool Ladtools::SameName(std::string_view a, std::string_view b) {
    // Two empty names do not match, so an unset output is not taken for the source. Names
    // differing only in case count as one file; SameFile is asked only when the names differ.
    return !a.empty() && !b.empty() && (plat::EqualIgnoringCase(a, b) || p.files.SameFile(a, b));
}

// ---------------------------------------------------------------- main bar

void Ladtools::RunUtilityBar(const common::Menu &menu, int &chosen,
                             const std::function<bool()> &after) {
    common::MenuBar bar(frame, menu, chosen);
    for (;;) {
        common::MenuEnd end;
        // An IoError leaves the failing step in step_ and stepText_. Since the session may go on
        // after it, the values from before the item are kept for restoring.
        const int step = step_;
        const std::string text = stepText_;
        try {
            end = bar.Run();
        } catch (const plat::IoError &e) {
            // A file that may not be written is said in the error area and
            // the utility stays; a file or directory that is not there keeps
            // the program's own file error.
            const std::string refusal = common::FileRefusal(e);
            // A rethrown error passes to the bar whose item opened this one, which applies the
            // same test, and so on up to Run.
            if (refusal.empty() || e.code == ENOENT || e.code == ENOTDIR) throw;
            step_ = step;
            stepText_ = text;
            ShowOutcome(refusal);
            // Skips the after callback, so a refusal stays on the screen and does not close the
            // bar. In the Sizes bar the throw also comes before closeSizes_ is set.
            continue;
        }
        // Stored ahead of the exits below, so the next opening starts on this item even when it
        // was the one that closed the bar.
        if (bar.Chosen() > 0) chosen = bar.Chosen();
        if (end == common::MenuEnd::Escaped) return;
        if (after && !after()) return;
        // The suggestion holds for one turn: it is cleared each time round, so an item that sets
        // none leaves the highlight where it is.
        if (nextItem_ > 0) bar.Highlight(nextItem_);
        nextItem_ = 0;
    }
}

void Ladtools::MainBar() {
    // A utility draws over the shared work area, so the whole screen is redrawn when its bar
    // returns.
    RunUtilityBar(mainMenu_, mainChosen_, [this] {
        DrawScreen();
        return true;
    });
}

// ---------------------------------------------------------------- check

void Ladtools::DrawCheckDisplay() {
    Display(8, 5, "SOURCE FILE= " + Fit(params.source, 23));
    Display(10, 5,
            "FROM NETWORK= " + RightAligned(params.from, 4) +
                "    TO NETWORK= " + NetworkField(params.to));
    Display(12, 5, "LIST DEVICE= " + Fit(params.list, 25));
}

void Ladtools::CheckUtility() {
    DrawCheckDisplay();
    RunUtilityBar(checkMenu_, checkChosen_, [this] {
        DrawCheckDisplay();
        return true;
    });
}

// The environment is read again for each check, before CheckHandler is built from it. An empty
// environment file keeps the sizes that were in force. Each FileStep has its own block, so a
// failure is shown against the file being read at that moment.
void Ladtools::ProceedCheck() {
    {
        FileStep s(*this, step::ReadEnvironment, params.sourceEnvironment + " FILE ERROR");
        ReadLadderEnvironment(p.files, params.sourceEnvironment, environment);
    }
    errors.Prepare(params.list);
    CheckHandler check(environment);
    WalkEnd end;
    {
        FileStep s(*this, step::ReadSource, params.source + "  FILE ERROR");
        end = WalkNetworks(p.files, errors, environment, {params.source, params.from, params.to},
                           check);
    }
    // The outcome replaces the error area, so the processing line and the last error shown there
    // disappear.
    ShowOutcome(end == WalkEnd::Aborted ? "CHECK ABORTED" : "CHECK COMPLETED");
}

void RunLadtools(plat::Platform &platform) {
    // The menu actions hold the object's address, so it must stay in place while Run works; the
    // temporary lives until Run returns.
    Ladtools(platform).Run();
}

} // namespace ladtools
