// The LADTOOLS program object: its settings, the parameters every utility
// shares, the environment, the screen and its prompts, and the failure
// handler that ends the program on a file error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/menu.h"
#include "ladtools/convert.h"
#include "ladtools/environment.h"
#include "ladtools/error_list.h"
#include "ladtools/ranger.h"
#include "ladtools/segments.h"
#include "ladtools/walk.h"

namespace ladtools {

// Failing-step numbers shown after "ERROR IN LINE ".
namespace step {
inline constexpr int ReadColours = 10, ReadSettings = 20, ReadEnvironment = 30, ReadSource = 40,
                     WriteOutput = 50, CopyEnvironment = 60;
}

// Colour slots of a current slot or entry and of an active column (5/4).
inline constexpr int kCurrentFg = 5, kCurrentBg = 4;

// Held for the program's lifetime and shared by every utility.
struct UtilityParameters {
    std::string source, sourceEnvironment;
    std::string output, outputEnvironment;
    std::string list;
    int from = 1, to = 9999;
    std::string index, mnemonics; // the mnemonic index and file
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

    // Runs a utility's bar until Esc or its Previous item: it starts on the
    // item chosen last (`chosen`, kept by the caller); `after` runs after
    // every item and returns false to close the bar.  An item's action may
    // set nextItem_ to move the highlight to the item that usually follows.
    void RunUtilityBar(const common::Menu &menu, int &chosen, const std::function<bool()> &after);
    int nextItem_ = 0;

    // The parameter prompts.
    void PromptSource(std::string_view prompt = "SOURCE= ");
    void PromptOutput(std::string_view prompt = "OUTPUT= ");
    void PromptList(std::string_view prompt = "LIST  = ");
    void PromptFrom(std::string_view prompt = "FROM= ",
                    std::string_view refusal = "BAD NET NUMBER ");
    void PromptTo(std::string_view prompt = "TO NET= ",
                  std::string_view refusal = "BAD NET NUMBER ");
    // Whether a typed name is taken: not empty, and without a fault (which
    // is refused on the prompt line).
    bool Usable(std::string_view name, const std::string &fault);
    // Whether a number was taken.
    bool PromptNetwork(std::string_view prompt, std::string_view refusal, int &network, int low,
                       int high);
    // Whether the output would be the source: the same name, or one file.
    bool OutputIsSource();
    // Two names that are one file (either empty: not).
    bool SameName(std::string_view a, std::string_view b);

    // The files a utility writes: its output program and the environment
    // file beside it, saved by SaveWithEnvironment.  A failure at the
    // environment file is shown as environmentStep with environmentError, one
    // at the program as its write.
    struct OutputFiles {
        std::string_view program;
        const std::vector<uint8_t> *records;
        std::string_view environment, environmentText;
        int environmentStep;
        std::string environmentError;
    };
    void SaveOutput(const OutputFiles &out);
    // The text of the source's environment file as a utility copies it
    // beside its output; a failure is the copy's.
    std::string CopiedSourceEnvironment();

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

    // Convert.
    void ConvertUtility();
    void DrawConvertDisplay();
    void DrawSizesTable();
    void SizesBar();
    void PromptSize(int row);
    void ProceedConvert();
    ConversionTable conversion_;
    bool closeSizes_ = false;

    // Clean and Map EOS.
    void CleanUtility();
    void DrawCleanDisplay();
    void PromptCleanOutput();
    void EnterEosLocations();
    void ProceedClean();
    void MapEosUtility();
    void DrawNetHeading();
    EosLocations eosLocations_ = NoEosLocations();
    bool removeEos_ = false, insertEos_ = false;

    // Merge and Cutter.
    struct ProgramSlot {
        std::string name, environment;
        bool append = false;     // Cutter
        int first = 0, last = 0; // Cutter: 0 = not set
    };
    void MergeUtility();
    void DrawMergeDisplay();
    void MergeSource();
    void MergeOutput();
    void ProceedMerge();
    std::array<ProgramSlot, 8> mergeSlots_{};
    bool mergeAppend_ = false;
    int mergeSlot_ = 1;
    void CutterUtility();
    void DrawCutterDisplay();
    void CutterSource();
    void CutterOutput();
    void CutterFrom();
    void CutterTo();
    void ProceedCutter();
    std::array<ProgramSlot, 8> cutterSlots_{};
    int cutterSlot_ = 1;
    // A name typed in place: `width` positions blanked at (row, column)
    // and edited there; the text up to its first blank.
    std::string EditName(int row, int column, int blank, int width);
    void MoveSlot(int &slot, int by) { slot = (slot - 1 + by + 8) % 8 + 1; }

    // Ranger.
    void RangerUtility();
    void DrawRangerDisplay();
    void RangerReference(bool from);
    void RangerOffset();
    void ProceedRanger();
    RangeTable ranges_{};
    int rangeEntry_ = 1;

    // Mnem-Ref (references from mnemonics) and Ref-Mnem.
    void TransferUtility(bool toReferences);
    void DrawTransferDisplay(bool toReferences);
    void PromptTransferFile(bool toReferences);
    void ProceedTransfer(bool toReferences);

    common::Menu mainMenu_{.items = {{"Check", 0, 250, [this] { CheckUtility(); }},
                                     {"Convert", 0, 251, [this] { ConvertUtility(); }},
                                     {"Clean", 0, 252, [this] { CleanUtility(); }},
                                     {"Merge", 0, 253, [this] { MergeUtility(); }},
                                     {"Mnem-Ref", 0, 254, [this] { TransferUtility(true); }},
                                     {"Ref-Mnem", 0, 255, [this] { TransferUtility(false); }},
                                     {"Cutter", 0, 256, [this] { CutterUtility(); }},
                                     {"Ranger", 0, 257, [this] { RangerUtility(); }},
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
    common::Menu convertMenu_{
        .items = {{"Source", 0, 267, [this] { PromptSource("SOURCE FILE "); }},
                  {"Output", 0, 268, [this] { PromptOutput("OUTPUT FILE "); }},
                  {"List", 0, 269, [this] { PromptList("LIST DEVICE "); }},
                  {"From Net", 0, 270, [this] { PromptFrom("FROM NETWORK ", " BAD NETWORK "); }},
                  {"To Net", 0, 271, [this] { PromptTo("TO NETWORK ", " BAD NETWORK "); }},
                  {"Sizes", 0, 272, [this] { SizesBar(); }},
                  {.label = "Previous", .topic = 273, .closes = true}},
        .form = common::MenuForm::Line,
        .row = 2,
        .cell = 10,
        .escape = [this] { BlankRow(2); }};
    int convertChosen_ = 1;
    common::Menu sizesMenu_{
        .items = {{"0XXXX", 0, 365, [this] { PromptSize(0); }},
                  {"1XXXX", 0, 366, [this] { PromptSize(1); }},
                  {"3XXXX", 0, 367, [this] { PromptSize(2); }},
                  {"4XXXX", 0, 368, [this] { PromptSize(3); }},
                  {"CONST", 0, 369,
                   [this] { conversion_.newLargeConstants = !conversion_.newLargeConstants; }},
                  {"Proceed", 0, 370,
                   [this] {
                       ProceedConvert();
                       closeSizes_ = true;
                   }},
                  {.label = "Previous", .topic = 371, .closes = true}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 10,
        .keys = {{plat::keys::Left, [this] { conversion_.newActive = !conversion_.newActive; }},
                 {plat::keys::Right, [this] { conversion_.newActive = !conversion_.newActive; }}},
        .escape = [this] { BlankRow(3); }};
    int sizesChosen_ = 1;
    common::Menu mnemRefMenu_{.items = {{"Source", 0, 291, [this] { PromptSource(); }},
                                        {"List", 0, 292, [this] { PromptList(); }},
                                        {"From", 0, 293, [this] { PromptFrom(); }},
                                        {"To", 0, 294, [this] { PromptTo(); }},
                                        {"Output", 0, 295, [this] { PromptOutput(); }},
                                        {"Index", 0, 296, [this] { PromptTransferFile(true); }},
                                        {"Proceed", 0, 297, [this] { ProceedTransfer(true); }},
                                        {.label = "Previous", .topic = 298, .closes = true}},
                              .form = common::MenuForm::Line,
                              .row = 2,
                              .cell = 9,
                              .escape = [this] { BlankRow(2); }};
    int mnemRefChosen_ = 1;
    common::Menu refMnemMenu_{.items = {{"Source", 0, 300, [this] { PromptSource(); }},
                                        {"List", 0, 301, [this] { PromptList(); }},
                                        {"From", 0, 302, [this] { PromptFrom(); }},
                                        {"To", 0, 303, [this] { PromptTo(); }},
                                        {"Output", 0, 304, [this] { PromptOutput(); }},
                                        {"Mnemonic", 0, 305, [this] { PromptTransferFile(false); }},
                                        {"Proceed", 0, 306, [this] { ProceedTransfer(false); }},
                                        {.label = "Previous", .topic = 307, .closes = true}},
                              .form = common::MenuForm::Line,
                              .row = 2,
                              .cell = 9,
                              .escape = [this] { BlankRow(2); }};
    int refMnemChosen_ = 1;
    common::Menu cleanMenu_{.items = {{"Source", 0, 275, [this] { PromptSource("SOURCE "); }},
                                      {"Output", 0, 276, [this] { PromptCleanOutput(); }},
                                      {"Remove", 0, 277, [this] { removeEos_ = !removeEos_; }},
                                      {"Insert", 0, 278, [this] { insertEos_ = !insertEos_; }},
                                      {"Proceed", 0, 279, [this] { ProceedClean(); }},
                                      {"EOS-LOC", 0, 280, [this] { EnterEosLocations(); }},
                                      {"Map EOS", 0, 281, [this] { MapEosUtility(); }},
                                      {.label = "Previous", .topic = 282, .closes = true}},
                            .form = common::MenuForm::Line,
                            .row = 2,
                            .cell = 10,
                            .escape = [this] { BlankRow(2); }};
    int cleanChosen_ = 1;
    common::Menu mergeMenu_{.items = {{"Source", 0, 284, [this] { MergeSource(); }},
                                      {"Output", 0, 285, [this] { MergeOutput(); }},
                                      {"Append", 0, 286, [this] { mergeAppend_ = !mergeAppend_; }},
                                      {"Proceed", 0, 287, [this] { ProceedMerge(); }},
                                      {"Clear", 0, 288,
                                       [this] {
                                           mergeSlots_ = {};
                                           mergeSlot_ = 1;
                                       }},
                                      {.label = "Previous", .topic = 289, .closes = true}},
                            .form = common::MenuForm::Line,
                            .row = 2,
                            .cell = 10,
                            .keys = {{plat::keys::Up, [this] { MoveSlot(mergeSlot_, -1); }},
                                     {plat::keys::Down, [this] { MoveSlot(mergeSlot_, 1); }}},
                            .escape = [this] { BlankRow(2); }};
    int mergeChosen_ = 1;
    common::Menu cutterMenu_{
        .items = {{"Source", 0, 309, [this] { CutterSource(); }},
                  {"Output", 0, 310, [this] { CutterOutput(); }},
                  {"Append", 0, 311,
                   [this] {
                       auto &slot = cutterSlots_[static_cast<std::size_t>(cutterSlot_ - 1)];
                       slot.append = !slot.append;
                   }},
                  {"From", 0, 312, [this] { CutterFrom(); }},
                  {"To", 0, 313, [this] { CutterTo(); }},
                  {"Proceed", 0, 314, [this] { ProceedCutter(); }},
                  {"Clear", 0, 315,
                   [this] {
                       cutterSlots_ = {};
                       cutterSlot_ = 1;
                   }},
                  {.label = "Previous", .topic = 316, .closes = true}},
        .form = common::MenuForm::Line,
        .row = 2,
        .cell = 9,
        .keys = {{plat::keys::Up, [this] { MoveSlot(cutterSlot_, -1); }},
                 {plat::keys::Down, [this] { MoveSlot(cutterSlot_, 1); }}},
        .escape = [this] { BlankRow(2); }};
    int cutterChosen_ = 1;
    common::Menu rangerMenu_{.items = {{"Source", 0, 318,
                                        [this] {
                                            PromptSource("Enter Source ");
                                            nextItem_ = 2;
                                        }},
                                       {"Output", 0, 319,
                                        [this] {
                                            PromptOutput("Enter Output ");
                                            nextItem_ = 3;
                                        }},
                                       {"From", 0, 320, [this] { RangerReference(true); }},
                                       {"To", 0, 321, [this] { RangerReference(false); }},
                                       {"Offset", 0, 322, [this] { RangerOffset(); }},
                                       {"Proceed", 0, 323, [this] { ProceedRanger(); }},
                                       {.label = "Previous", .topic = 324, .closes = true}},
                             .form = common::MenuForm::Line,
                             .row = 2,
                             .cell = 9,
                             .keys = {{plat::keys::Up, [this] { MoveEntry(-1); }},
                                      {plat::keys::Down, [this] { MoveEntry(1); }},
                                      {plat::keys::Left, [this] { MoveEntry(10); }},
                                      {plat::keys::Right, [this] { MoveEntry(10); }}},
                             .escape = [this] { BlankRow(2); }};
    int rangerChosen_ = 1;
    void MoveEntry(int by) {
        rangeEntry_ = (rangeEntry_ - 1 + by + 20) % 20 + 1;
        nextItem_ = 3;
    }
};

} // namespace ladtools
