// The LADTOOLS program object: its settings, the parameters every utility
// shares, the environment, the screen and its prompts, and the failure
// handler that ends the program on a file error.
#pragma once

#include <string>
#include <string_view>

#include <functional>

#include "common/menu.h"
#include "ladtools/environment.h"
#include "ladtools/error_list.h"
#include "ladtools/walk.h"

namespace ladtools {

// Failing-step numbers shown after "ERROR IN LINE ".
namespace step {
inline constexpr int ReadColours = 10, ReadSettings = 20, ReadEnvironment = 30, ReadSource = 40,
                     WriteOutput = 50, CopyEnvironment = 60;
}

// Held for the program's lifetime and shared by every utility.
struct UtilityParameters {
    std::string source, sourceEnvironment;
    std::string output, outputEnvironment;
    std::string list;
    int from = 1, to = 9999;
};

class Ladtools {
public:
    explicit Ladtools(plat::Platform &platform);
    void Run();

    // Screen.
    void DrawScreen();
    void BlankRow(int row);                  // in the prompt-line colours
    void BlankErrorArea();                   // rows 20-24 inside the frame
    void ShowOutcome(std::string_view text); // the error area blanked, text at row 22
    void Write(int row, int column, std::string_view text, int fgSlot, int bgSlot);
    void Display(int row, int column, std::string_view text); // colours 4/3

    // The one line input of every prompt: row 4 blanked, the prompt text at
    // column 1, a line typed after it.
    std::string Ask(std::string_view prompt);
    // Text at row 4, column 40, a line read and ignored, row 4 blanked.
    void Refuse(std::string_view text);

    // The parameter prompts.
    void PromptSource();
    void PromptOutput();
    void PromptList();
    void PromptFrom();
    void PromptTo();
    void PromptNetwork(std::string_view prompt, int &network, int low, int high);

    // Failures: the step and the file text shown if a file operation fails.
    class FileStep {
    public:
        FileStep(Ladtools &tools, int step, std::string text);
        ~FileStep();

    private:
        Ladtools &tools_;
        int step_;
        std::string text_;
        int exceptions_; // a failure leaves its step for the failure handler
    };

    plat::Platform &p;
    common::Frame frame;
    common::ProjectSettings settings;
    UtilityParameters params;
    LadderEnvironment environment;
    ErrorList errors;

private:
    void ReadColours();
    void ReadSettings();
    void MainBar();
    [[noreturn]] void FileError(const plat::IoError &error);
    void CheckUtility();
    void DrawCheckDisplay();
    void ProceedCheck();

    int step_ = 0;
    std::string stepText_;
    void NotBuilt();

    common::Menu mainMenu_{.items = {{"Check", 0, 250, [this] { CheckUtility(); }},
                                     {"Convert", 0, 251, [this] { NotBuilt(); }},
                                     {"Clean", 0, 252, [this] { NotBuilt(); }},
                                     {"Merge", 0, 253, [this] { NotBuilt(); }},
                                     {"Mnem-Ref", 0, 254, [this] { NotBuilt(); }},
                                     {"Ref-Mnem", 0, 255, [this] { NotBuilt(); }},
                                     {"Cutter", 0, 256, [this] { NotBuilt(); }},
                                     {"Ranger", 0, 257, [this] { NotBuilt(); }},
                                     {.label = "Return", .topic = 258, .closes = true}},
                           .form = common::MenuForm::Line,
                           .row = 1,
                           .cell = 9,
                           .escape = [this] { frame.ExitToMainMenu(); }};
    int mainChosen_ = 1;
    common::Menu checkMenu_{.items = {{"Source", 0, 260, [this] { PromptSource(); }},
                                      {"List", 0, 261, [this] { PromptList(); }},
                                      {"From Net", 0, 262, [this] { PromptFrom(); }},
                                      {"To Net", 0, 263, [this] { PromptTo(); }},
                                      {"Proceed", 0, 264, [this] { ProceedCheck(); }},
                                      {.label = "Previous", .topic = 265, .closes = true}},
                            .form = common::MenuForm::Line,
                            .row = 2,
                            .cell = 10,
                            .escape = [this] { BlankRow(2); }};
    int checkChosen_ = 1;
};

// Runs a utility's bar until Esc or its Previous item: it starts on the item
// chosen last (`chosen`, kept by the caller) and `after` runs after every
// item.
void RunUtilityBar(common::Frame &frame, const common::Menu &menu, int &chosen,
                   const std::function<void()> &after);

} // namespace ladtools
